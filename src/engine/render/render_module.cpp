/*
 * Draws a frame in three stages: cameras that film into textures, cameras on the screen, then
 * overlays. Render decides whether to draw and present, DrawFrame runs the stages, and DrawCamera
 * culls, sorts and draws the renderers for one camera. Screenshot goes through DrawFrame, while
 * DrawToTexture calls DrawCamera directly for a single camera. Cameras and renderers are held as
 * raw pointers with a pointer back to the module, so both sides must be updated together. Overlays
 * live in a shared list that their handles refer to weakly.
 */
#include "engine/render/render_module.h"

#include "engine/core/log.h"

#include <algorithm>
#include <filesystem>

namespace engine {

namespace detail {
// Overlays in drawing order. While Run walks `entries`, that vector must neither grow nor shrink,
// because the callable being executed lives inside it; additions and removals are therefore put
// off until the walk ends.
struct OverlayList {
    struct Entry {
        int id;
        int order;
        std::function<void(GfxDevice&)> draw;
        bool removed = false;
    };
    std::vector<Entry> entries; // sorted by order, then by when added
    std::vector<Entry> pending; // added while the overlays run
    // Starts at 1 because 0 marks an empty OverlayHandle.
    int nextId = 1;
    bool running = false;

    void Insert(Entry e) {
        // upper_bound finds the place after all equal orders, so ties keep the order of adding:
        // with orders 0, 0, 5 a new 0 goes in at index 2.
        auto at = std::upper_bound(entries.begin(), entries.end(), e.order,
                                   [](int o, const Entry& x) { return o < x.order; });
        entries.insert(at, std::move(e));
    }
    int Add(std::function<void(GfxDevice&)> draw, int order) {
        Entry e{nextId++, order, std::move(draw)};
        const int id = e.id;
        if (running)
            pending.push_back(std::move(e));
        else
            Insert(std::move(e));
        return id;
    }
    void Remove(int id) {
        // An overlay added and dropped during the same run is still waiting here, and so never
        // draws.
        std::erase_if(pending, [id](const Entry& e) { return e.id == id; });
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->id == id) {
                // An overlay may remove itself while it runs: keep its callable alive until after.
                if (running)
                    it->removed = true;
                else
                    entries.erase(it);
                return;
            }
    }
    // An overlay added during the run first draws on the next one, whatever its order. One flagged
    // as removed before its turn is skipped at once.
    void Run(GfxDevice& dev) {
        running = true;
        for (Entry& e : entries)
            if (!e.removed && e.draw) e.draw(dev);
        running = false;
        std::erase_if(entries, [](const Entry& e) { return e.removed; });
        for (Entry& e : pending)
            Insert(std::move(e));
        pending.clear();
    }
};
} // namespace detail

// ---- OverlayHandle --------------------------------------------------------------------------------

OverlayHandle::OverlayHandle(OverlayHandle&& o) noexcept : m_List(std::move(o.m_List)), m_Id(o.m_Id) {
    // Moving a weak_ptr empties it, but the id is only copied, so it is zeroed by hand to leave
    // the source fully empty.
    o.m_Id = 0;
}

OverlayHandle& OverlayHandle::operator=(OverlayHandle&& o) noexcept {
    if (this != &o) {
        // Drops the overlay this handle already held, which would otherwise stay registered with
        // nothing left to remove it.
        Reset();
        m_List = std::move(o.m_List);
        m_Id = o.m_Id;
        o.m_Id = 0;
    }
    return *this;
}

// The lock fails once the list is gone, and then there is nothing to remove. Calling this again
// does nothing, as the id is 0 by then.
void OverlayHandle::Reset() {
    if (m_Id != 0)
        if (auto list = m_List.lock()) list->Remove(m_Id);
    m_List.reset();
    m_Id = 0;
}

// ---- RenderModule ---------------------------------------------------------------------------------

RenderModule::RenderModule() : m_Overlays(std::make_shared<detail::OverlayList>()) {}

RenderModule::~RenderModule() {
    Detach();
}

// Clears the back pointers before forgetting the objects, so a later RemoveCamera or
// RemoveRenderer from one of them returns at its first check. Overlays are not touched and survive
// a scene clear.
void RenderModule::Detach() {
    for (Renderer* r : m_Renderers) {
        r->m_Module = nullptr;
        r->m_Slot = -1;
    }
    for (Camera* c : m_Cameras)
        c->m_Module = nullptr;
    m_Renderers.clear();
    m_Cameras.clear();
}

void RenderModule::OnSceneClear(World&) {
    Detach();
}

// A camera belongs to one module at a time: adding it again here changes nothing, and adding it
// from another module removes it there first.
void RenderModule::AddCamera(Camera* c) {
    if (c->m_Module == this) return;
    if (c->m_Module) c->m_Module->RemoveCamera(c);
    c->m_Module = this;
    c->m_Sequence = m_NextSequence++;
    m_Cameras.push_back(c);
}

void RenderModule::RemoveCamera(Camera* c) {
    if (c->m_Module != this) return;
    c->m_Module = nullptr;
    // Keeps the remaining order, unlike the swap in RemoveRenderer: MainCamera falls back to the
    // first entry, and cameras of equal depth draw in this order.
    m_Cameras.erase(std::remove(m_Cameras.begin(), m_Cameras.end(), c), m_Cameras.end());
}

void RenderModule::AddRenderer(Renderer* r) {
    if (r->m_Module == this) return;
    if (r->m_Module) r->m_Module->RemoveRenderer(r);
    r->m_Module = this;
    r->m_Sequence = m_NextSequence++;
    r->m_Slot = int(m_Renderers.size());
    m_Renderers.push_back(r);
}

void RenderModule::RemoveRenderer(Renderer* r) {
    if (r->m_Module != this) return;
    // Swap-remove: the list is unordered, draw order comes from the sort key.
    const int slot = r->m_Slot;
    // With A, B, C in slots 0 to 2, removing A moves C to slot 0 and leaves C, B. When `r` is
    // itself last it is swapped with itself, which is why its slot is reset only afterwards.
    if (slot >= 0 && slot < int(m_Renderers.size()) && m_Renderers[size_t(slot)] == r) {
        Renderer* last = m_Renderers.back();
        m_Renderers[size_t(slot)] = last;
        last->m_Slot = slot;
        m_Renderers.pop_back();
    }
    r->m_Module = nullptr;
    r->m_Slot = -1;
}

Camera* RenderModule::MainCamera() const {
    for (Camera* c : m_Cameras)
        if (c->Owner()->CompareTag("MainCamera")) return c;
    return m_Cameras.empty() ? nullptr : m_Cameras.front();
}

OverlayHandle RenderModule::AddOverlay(std::function<void(GfxDevice&)> draw, int order) {
    return OverlayHandle(m_Overlays, m_Overlays->Add(std::move(draw), order));
}

void RenderModule::Render(World&) {
    if (!m_Device || !m_DrawEachFrame) return;
    DrawFrame();
    if (m_Present) m_Device->Present();
}

void RenderModule::DrawFrame() {
    if (!m_Device) return;
    GfxDevice& dev = *m_Device;
    m_Stats = {};
    const SDL_Color savedClear = dev.ClearColor();

    // Sorts a copy, leaving m_Cameras in the order of enabling. The stable sort keeps that order
    // among cameras of equal depth.
    m_SortedCameras.assign(m_Cameras.begin(), m_Cameras.end());
    std::stable_sort(m_SortedCameras.begin(), m_SortedCameras.end(),
                     [](const Camera* a, const Camera* b) { return a->m_Depth < b->m_Depth; });

    // Cameras filming into textures first, so the screen cameras see this frame's pictures.
    for (Camera* cam : m_SortedCameras) {
        RenderTexture* rt = cam->TargetTexture();
        if (!rt) continue;
        Texture* target = rt->Bind(dev);
        if (!target->IsRenderTarget()) continue; // could not be made; reported once when it was
        dev.SetTarget(target);
        if (dev.Target() != target) continue; // refused and reported by the device
        DrawCamera(*cam, {target->Width(), target->Height()});
    }
    dev.SetTarget(nullptr);

    // Start from black unless the first screen camera paints the whole screen anyway.
    const glm::ivec2 screen = dev.OutputSize();
    // Only the first screen camera counts, since later ones draw over it. On a 1280 x 720 screen a
    // solid-colour camera filling 1280 x 720 makes the black clear needless; one 640 wide does
    // not, nor does having no screen camera.
    bool covered = false;
    for (Camera* cam : m_SortedCameras) {
        if (cam->TargetTexture()) continue;
        const Rect r = cam->PixelRectFor(screen);
        covered = cam->m_ClearFlags == CameraClearFlags::SolidColor && r.x <= 0 && r.y <= 0 &&
                  r.width >= float(screen.x) && r.height >= float(screen.y);
        break;
    }
    if (!covered) {
        dev.SetClearColor({0, 0, 0, 255});
        dev.Clear();
    }
    for (Camera* cam : m_SortedCameras)
        if (!cam->TargetTexture()) DrawCamera(*cam, screen);

    // DrawCamera leaves its own viewport and clear colour on the device, so both are put back
    // before the overlays draw over the whole screen.
    dev.SetViewport(std::nullopt);
    dev.SetClipRect(std::nullopt);
    dev.SetClearColor(savedClear);

    m_Overlays->Run(dev);
    dev.SetTarget(nullptr);
    dev.SetViewport(std::nullopt);
    dev.Flush();
}

// Draws into whatever target is current, so the caller sets it first and passes its size. A
// rectangle under one pixel or a size of zero or less draws nothing and is not counted.
void RenderModule::DrawCamera(Camera& cam, glm::ivec2 targetSize) {
    GfxDevice& dev = *m_Device;
    const Rect pr = cam.PixelRectFor(targetSize);
    if (pr.width < 1 || pr.height < 1 || cam.m_OrthographicSize <= 0) return;
    ++m_Stats.cameras;

    const bool whole =
        pr.x <= 0 && pr.y <= 0 && pr.width >= float(targetSize.x) && pr.height >= float(targetSize.y);
    // Device viewports count from the top.
    const SDL_Rect vp{int(pr.x), int(float(targetSize.y) - pr.y - pr.height), int(pr.width), int(pr.height)};
    dev.SetViewport(whole ? std::nullopt : std::optional<SDL_Rect>(vp));
    dev.SetClipRect(std::nullopt);

    if (cam.m_ClearFlags == CameraClearFlags::SolidColor) {
        const SDL_Color bg = ToSdlColor(cam.m_BackgroundColor);
        if (whole) {
            dev.SetClearColor(bg);
            dev.Clear();
        } else {
            // A camera covering part of the target fills just its own rectangle, with corners
            // relative to the viewport set above.
            const glm::vec2 c[4] = {{0, 0}, {pr.width, 0}, {pr.width, pr.height}, {0, pr.height}};
            dev.DrawQuad(nullptr, c, SDL_FRect{0, 0, 1, 1}, bg, BlendMode::Opaque);
        }
    }

    DrawContext& ctx = m_Context;
    ctx.device = &dev;
    ctx.proj = cam.Projection(targetSize);
    ctx.viewportSize = {pr.width, pr.height};

    m_Items.clear();
    for (Renderer* r : m_Renderers) {
        if (!cam.DrawsLayer(r->Owner()->Layer())) {
            ++m_Stats.culled;
            continue;
        }
        // One point stands for the whole renderer, both for the clip planes and for sorting.
        const float depth = ctx.proj.Depth(r->SortPoint());
        if (depth < cam.m_NearClipPlane || depth > cam.m_FarClipPlane) {
            ++m_Stats.culled;
            continue;
        }
        m_Items.push_back({r->DrawMaterial().RenderQueue(), depth, r->m_SortingOrder,
                           r->Owner()->DepthTieOrder(), r->m_Sequence, r});
    }
    // Queue outranks depth: queue 2000 at depth 1 draws before queue 3000 at depth 5, which draws
    // before queue 3000 at depth 2. The sequence is unique within the module, so the result does
    // not depend on the unordered renderer list.
    std::sort(m_Items.begin(), m_Items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.depth != b.depth) return a.depth > b.depth; // far first
        if (a.order != b.order) return a.order < b.order;
        // On a depth tie the one in front is drawn last (the camera-ray pick agrees).
        if (SceneObject::InFrontOnTie(b.tie, a.tie)) return true;
        if (SceneObject::InFrontOnTie(a.tie, b.tie)) return false;
        return a.sequence < b.sequence;
    });
    for (const DrawItem& item : m_Items)
        item.renderer->Draw(ctx);
    m_Stats.renderers += int(m_Items.size());
    dev.Flush();
}

bool RenderModule::DrawToTexture(Camera& cam) {
    RenderTexture* rt = cam.TargetTexture();
    if (!m_Device || !rt) return false;
    GfxDevice& dev = *m_Device;
    // Remembered so that a call made while another target is in use can hand it back.
    Texture* before = dev.Target();
    Texture* target = rt->Bind(dev);
    if (!target->IsRenderTarget()) {
        LogWarning("camera \"" + cam.Owner()->Name() + "\": its picture cannot be drawn (no render target)");
        return false;
    }
    const SDL_Color savedClear = dev.ClearColor();
    dev.SetTarget(target);
    // The device may refuse the target; drawing anyway would land in the previous one.
    const bool drawn = dev.Target() == target;
    if (drawn) DrawCamera(cam, {target->Width(), target->Height()});
    dev.SetTarget(before);
    dev.SetViewport(std::nullopt);
    dev.SetClipRect(std::nullopt);
    dev.SetClearColor(savedClear);
    return drawn;
}

bool RenderModule::Screenshot(const std::string& path) {
    if (!m_Device) {
        LogWarning("screenshot " + path + " not taken: the render module has no graphics device");
        return false;
    }
    // Always drawn again: what was presented may be gone (windowed), and the scene may have changed
    // since the frame was drawn. Drawing changes nothing in the world.
    DrawFrame();
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        // The error code keeps this from throwing on failure. It is not examined: the result of
        // SavePng is what the caller gets.
        std::filesystem::create_directories(parent, ec);
    }
    m_Device->SetTarget(nullptr);
    return m_Device->SavePng(path);
}

} // namespace engine
