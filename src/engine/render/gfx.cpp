/*
 * Collects triangles into one pending batch and hands them to an SDL renderer that draws to a
 * window, a memory surface or a texture. Draw calls pass through BeginBatch, which sends the old
 * batch when the texture or blend changes, and then append to the shared vertex and index lists.
 * Changes of target, viewport or clip flush first, because queued triangles must be drawn under
 * the state they were queued with. Reading or clearing another texture borrows the current target
 * and then restores it together with its viewport and clip.
 */
#include "engine/render/gfx.h"

#include "engine/core/log.h"

#include <cstddef>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {
namespace {

// Flush passes SDL raw pointers into these fields and reads r as the start of an SDL_Color, so r,
// g, b and a must stay adjacent and in that order.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex), "Vertex must match SDL_Vertex");
static_assert(offsetof(Vertex, x) == offsetof(SDL_Vertex, position));
static_assert(offsetof(Vertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord));

// SDL's multiply adds dst * (1 - a) to src * dst, which is only right for premultiplied colour;
// folding the vertex alpha into its colour makes a faded multiply fade towards "no change".
void PremultiplyColor(Vertex& v) {
    // Adding 127 rounds to the nearest value instead of down: 10 at alpha 100 is 1127 / 255 = 4,
    // where plain division would give 3. The products are computed as int, so they cannot overflow
    // a byte.
    v.r = uint8_t((v.r * v.a + 127) / 255);
    v.g = uint8_t((v.g * v.a + 127) / 255);
    v.b = uint8_t((v.b * v.a + 127) / 255);
}

std::string RectText(const SDL_Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
           std::to_string(r.h);
}

// glibc's starting mmap threshold (bytes). Left to itself glibc raises the threshold to the size of
// the biggest block freed so far (up to 32 MiB), so after the first big picture's pixels are let go
// the next ones are carved from the heap and stay resident after they are freed (15 MiB of the whole
// house in a window). Fixed here, every picture buffer is its own mapping and goes back when freed.
constexpr int kMmapThreshold = 128 * 1024;

// Once per process, before the first picture reaches a device.
void ReturnFreedPicturesToTheSystem() {
#if defined(__GLIBC__)
    // The static initialiser runs the call once however many devices are made. A refusal is
    // ignored, since it affects memory use and not drawing.
    static const bool done = [] { return mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1; }();
    (void)done;
#endif
}

} // namespace

SDL_BlendMode ToSdlBlendMode(BlendMode blend) {
    switch (blend) {
    case BlendMode::Alpha:
        return SDL_BLENDMODE_BLEND;
    case BlendMode::Additive:
        return SDL_BLENDMODE_ADD;
    case BlendMode::Multiply:
        return SDL_BLENDMODE_MUL;
    case BlendMode::Opaque:
        return SDL_BLENDMODE_NONE;
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return SDL_BLENDMODE_BLEND;
}

// A failed core start is tried again on the next call, while a failed video start is remembered
// and not retried. SDL itself is asked whether video runs, so video started elsewhere counts too,
// even after a failure here.
bool EnsureSdlInitialised(bool video) {
    static bool coreDone = false;
    static bool videoFailed = false;
    if (!coreDone) {
        if (SDL_Init(0) != 0) {
            LogWarning(std::string("SDL could not start: ") + SDL_GetError());
            return false;
        }
        coreDone = true;
    }
    if (!video || SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (videoFailed) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        videoFailed = true;
        LogWarning(std::string("SDL video could not start (no display?): ") + SDL_GetError());
        return false;
    }
    return true;
}

std::unique_ptr<GfxDevice> GfxDevice::CreateWindowed(SDL_Window* window, bool vsync) {
    ReturnFreedPicturesToTheSystem();
    if (!window) {
        LogWarning("GfxDevice::CreateWindowed was given no window");
        return nullptr;
    }
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer) {
        LogWarning(std::string("no accelerated renderer (") + SDL_GetError() +
                   "); using the slow software renderer");
        // The fallback does not ask for vsync, so Present may return without waiting for the
        // display.
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer) {
        LogWarning(std::string("no renderer at all for the window: ") + SDL_GetError());
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<GfxDevice> device(new GfxDevice());
    device->m_Renderer = renderer;
    device->m_Window = window;
    return device;
}

std::unique_ptr<GfxDevice> GfxDevice::CreateHeadless(int width, int height) {
    ReturnFreedPicturesToTheSystem();
    if (width <= 0 || height <= 0) {
        LogWarning("headless screen size " + std::to_string(width) + "x" + std::to_string(height) +
                   " is not valid; both must be positive");
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        LogWarning(std::string("cannot make the headless screen surface: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        LogWarning(std::string("cannot make the headless software renderer: ") + SDL_GetError());
        // No device owns the surface yet, so it has to be freed by hand on this path.
        SDL_FreeSurface(surface);
        return nullptr;
    }
    std::unique_ptr<GfxDevice> device(new GfxDevice());
    device->m_Renderer = renderer;
    device->m_Surface = surface;
    return device;
}

// The order matters. Queued triangles are dropped first so nothing tries to draw them during
// teardown, textures are detached while the renderer still exists, and the surface goes last
// because the software renderer draws into it.
GfxDevice::~GfxDevice() {
    m_Vertices.clear();
    m_Indices.clear();
    m_White.reset();
    // Textures may outlive us; they become inert instead of dangling.
    for (Texture* tex : m_Textures)
        tex->Orphan();
    m_Textures.clear();
    if (m_Renderer) SDL_DestroyRenderer(m_Renderer);
    if (m_Surface) SDL_FreeSurface(m_Surface);
}

// Must run while the texture's handle is still valid, since queued triangles may need it for their
// last flush. Clearing m_BatchTexture also keeps a later texture at the same address from being
// taken for the old one.
void GfxDevice::Unregister(Texture* tex) {
    if (m_BatchTexture == tex) {
        Flush();
        m_BatchTexture = nullptr;
    }
    if (m_Target == tex) SetTarget(nullptr);
    m_Textures.erase(tex);
}

std::string GfxDevice::RendererName() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(m_Renderer, &info) != 0 || !info.name) return "unknown";
    return info.name;
}

// A failed size query for a window leaves 0 x 0.
glm::ivec2 GfxDevice::OutputSize() const {
    int w = 0, h = 0;
    if (m_Surface) return {m_Surface->w, m_Surface->h};
    SDL_GetRendererOutputSize(m_Renderer, &w, &h);
    return {w, h};
}

glm::ivec2 GfxDevice::TargetSize() const {
    if (m_Target) return {m_Target->Width(), m_Target->Height()};
    return OutputSize();
}

void GfxDevice::Clear() {
    // Without this, triangles queued before the clear would be drawn on top of it.
    Flush();
    SDL_SetRenderDrawColor(m_Renderer, m_ClearColor.r, m_ClearColor.g, m_ClearColor.b, m_ClearColor.a);
    SDL_RenderClear(m_Renderer);
}

// A surface has nothing to swap, so headless it is enough to make SDL carry out its own queued
// commands.
void GfxDevice::Present() {
    Flush();
    if (m_Surface)
        SDL_RenderFlush(m_Renderer);
    else
        SDL_RenderPresent(m_Renderer);
}

// Setting the current target again returns early and keeps the viewport and clip; only a real
// change resets them.
void GfxDevice::SetTarget(Texture* target) {
    if (target == m_Target) return;
    if (target && (!target->IsRenderTarget() || target->Device() != this || !target->Handle())) {
        LogWarning("texture '" + target->Name() +
                   "' is not a render target of this device; drawing stays on " +
                   (m_Target ? "'" + m_Target->Name() + "'" : std::string("the screen")));
        return;
    }
    // The queued triangles belong to the old target and must reach it before SDL switches.
    Flush();
    if (SDL_SetRenderTarget(m_Renderer, target ? target->Handle() : nullptr) != 0) {
        LogWarning("cannot draw into '" + (target ? target->Name() : std::string("the screen")) +
                   "': " + SDL_GetError());
        return;
    }
    // Members change only after SDL has accepted the switch, so a refusal leaves them describing
    // the target still in use.
    m_Target = target;
    m_Viewport.reset();
    m_Clip.reset();
    // SDL brings back an old screen viewport on its own; ours says whole target.
    ApplyViewportAndClip();
    ++m_Stats.targetSwitches;
}

void GfxDevice::ApplyViewportAndClip() {
    SDL_RenderSetViewport(m_Renderer, m_Viewport ? &*m_Viewport : nullptr);
    SDL_RenderSetClipRect(m_Renderer, m_Clip ? &*m_Clip : nullptr);
}

// An empty rect is refused before the flush, so the pending batch carries on undisturbed.
void GfxDevice::SetViewport(std::optional<SDL_Rect> rect) {
    if (rect && (rect->w <= 0 || rect->h <= 0)) {
        LogWarning("viewport " + RectText(*rect) + " is empty; keeping the previous one");
        return;
    }
    Flush();
    m_Viewport = rect;
    SDL_RenderSetViewport(m_Renderer, m_Viewport ? &*m_Viewport : nullptr);
}

// Each call ends the pending batch, even when the rect is the same as before, so frequent calls
// cost draw calls.
void GfxDevice::SetClipRect(std::optional<SDL_Rect> rect) {
    Flush();
    m_Clip = rect;
    SDL_RenderSetClipRect(m_Renderer, m_Clip ? &*m_Clip : nullptr);
}

Texture* GfxDevice::WhiteTexture() {
    if (!m_White) m_White = Texture::FromImage(*this, "white", Image::Filled(1, 1, {255, 255, 255, 255}));
    return m_White.get();
}

// Callers must stop when this returns null. They must also read the size of m_Vertices only
// afterwards, because a flush in here empties it.
Texture* GfxDevice::BeginBatch(Texture* tex, BlendMode blend) {
    // Flat colour is drawn with a white texel: SDL's software renderer ignores the blend mode of
    // untextured axis-aligned quads.
    if (!tex) tex = WhiteTexture();
    if (tex->Device() != this || !tex->Handle()) {
        // The prefixes give each reason its own key, so one texture name can warn once for a
        // foreign device and once for drawing into itself.
        if (FirstFailure("draw:" + tex->Name()))
            LogWarning("texture '" + tex->Name() + "' does not belong to this device; its draws are skipped");
        return nullptr;
    }
    if (tex == m_Target) {
        if (FirstFailure("self:" + tex->Name()))
            LogWarning("render target '" + tex->Name() +
                       "' cannot be drawn into itself; its draws are skipped");
        return nullptr;
    }
    if (tex != m_BatchTexture || blend != m_BatchBlend) {
        // The flush comes before the assignments because it draws the old vertices with the old
        // texture and blend.
        Flush();
        m_BatchTexture = tex;
        m_BatchBlend = blend;
    }
    return tex;
}

// All checks come before BeginBatch, so a dropped submission neither adds vertices nor breaks up
// the pending batch. One bad index drops the whole call, not just its triangle.
void GfxDevice::DrawTriangles(Texture* tex, std::span<const Vertex> verts, std::span<const int> indices,
                              BlendMode blend) {
    if (verts.empty()) return;
    if (indices.empty() && verts.size() % 3 != 0) {
        LogWarning("DrawTriangles: " + std::to_string(verts.size()) +
                   " vertices without indices is not a whole number of triangles; dropped");
        return;
    }
    if (indices.size() % 3 != 0) {
        LogWarning("DrawTriangles: " + std::to_string(indices.size()) +
                   " indices is not a whole number of triangles; dropped");
        return;
    }
    for (int i : indices) {
        if (i < 0 || size_t(i) >= verts.size()) {
            LogWarning("DrawTriangles: index " + std::to_string(i) + " is outside the " +
                       std::to_string(verts.size()) + " vertices given; dropped");
            return;
        }
    }
    if (!BeginBatch(tex, blend)) return;

    // Indices are relative to the caller's vertices and are shifted past those already queued:
    // with 4 vertices waiting, 0, 1, 2 become 4, 5, 6.
    const int base = int(m_Vertices.size());
    m_Vertices.insert(m_Vertices.end(), verts.begin(), verts.end());
    // Only the newly copied vertices are touched. Earlier ones in a multiply batch are already
    // folded, and doing it twice would darken them.
    if (blend == BlendMode::Multiply)
        for (size_t k = size_t(base); k < m_Vertices.size(); ++k)
            PremultiplyColor(m_Vertices[k]);
    if (indices.empty()) {
        for (int k = 0; k < int(verts.size()); ++k)
            m_Indices.push_back(base + k);
    } else {
        for (int i : indices)
            m_Indices.push_back(base + i);
    }
    ++m_Stats.submissions;
}

void GfxDevice::DrawQuad(Texture* tex, const glm::vec2 corners[4], const SDL_FRect& uv, SDL_Color color,
                         BlendMode blend) {
    if (!BeginBatch(tex, blend)) return;
    const float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.w, v1 = uv.y + uv.h;
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    // SDL's software renderer turns axis-aligned quads into blits and gets mirrored ones wrong at
    // quarter turns. Listing the same corners in the other winding draws the same picture and avoids it.
    const glm::vec2 e1 = corners[1] - corners[0];
    // The sign of the cross product of e1 and e2 tells the winding. Corners (0,0), (10,0),
    // (10,10), (0,10) give +100 and keep their order. The mirrored (10,0), (0,0), (0,10), (10,10)
    // give -100 and are listed as 1, 0, 3, 2, which starts at (0,0) again.
    const glm::vec2 e2 = corners[2] - corners[0];
    static constexpr int kOrder[2][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}};
    const int* order = kOrder[e1.x * e2.y - e1.y * e2.x < 0.0f ? 1 : 0];
    const int base = int(m_Vertices.size());
    for (int n = 0; n < 4; ++n) {
        // Position and UV are both picked by k, so each corner keeps its own part of the picture
        // whichever order is used.
        const int k = order[n];
        Vertex v{corners[k].x, corners[k].y, color.r, color.g, color.b, color.a, us[k], vs[k]};
        if (blend == BlendMode::Multiply) PremultiplyColor(v);
        m_Vertices.push_back(v);
    }
    // Two triangles that share the diagonal from the first listed vertex to the third.
    const int quad[6] = {0, 1, 2, 0, 2, 3};
    for (int i : quad)
        m_Indices.push_back(base + i);
    ++m_Stats.submissions;
}

void GfxDevice::DrawQuad(Texture* tex, const glm::vec2 corners[4], const SDL_FRect& uv, SDL_Color color) {
    DrawQuad(tex, corners, uv, color, tex ? tex->DefaultBlend() : BlendMode::Alpha);
}

// With nothing queued this returns before the counters, so extra calls are cheap and do not show
// up as draw calls.
void GfxDevice::Flush() {
    if (m_Indices.empty()) {
        m_Vertices.clear();
        return;
    }
    SDL_Texture* handle = m_BatchTexture ? m_BatchTexture->Handle() : nullptr;
    // SDL stores the blend mode on the texture, so it is set for each batch; the same texture may
    // have been drawn with another mode before.
    if (handle) SDL_SetTextureBlendMode(handle, ToSdlBlendMode(m_BatchBlend));
    const Vertex* v = m_Vertices.data();
    const int rc = SDL_RenderGeometryRaw(
        m_Renderer, handle, &v->x, sizeof(Vertex), reinterpret_cast<const SDL_Color*>(&v->r), sizeof(Vertex),
        &v->u, sizeof(Vertex), int(m_Vertices.size()), m_Indices.data(), int(m_Indices.size()), sizeof(int));
    // Only the first failure on a device is logged. A failed batch is still counted and discarded
    // like any other, so the queue cannot grow while SDL keeps refusing.
    if (rc != 0 && !m_GeometryErrorLogged) {
        m_GeometryErrorLogged = true;
        LogWarning(std::string("SDL could not draw a batch of triangles: ") + SDL_GetError());
    }
    ++m_Stats.drawCalls;
    m_Stats.vertices += int(m_Vertices.size());
    m_Stats.triangles += int(m_Indices.size() / 3);
    m_Vertices.clear();
    m_Indices.clear();
}

// A rect that sticks out is cut to the target, so the image can be smaller than asked: 20x20 at
// (90,90) of a 100x100 target gives 10x10. Callers should use the size in the image.
Image GfxDevice::ReadPixels(std::optional<SDL_Rect> rect) {
    Flush();
    const glm::ivec2 size = TargetSize();
    SDL_Rect full{0, 0, size.x, size.y};
    SDL_Rect area = full;
    if (rect && !SDL_IntersectRect(&*rect, &full, &area)) {
        LogWarning("ReadPixels: rect " + RectText(*rect) + " lies outside the " + std::to_string(size.x) +
                   "x" + std::to_string(size.y) + " target");
        return {};
    }
    // SDL reads relative to the viewport; callers think in target pixels.
    if (m_Viewport) SDL_RenderSetViewport(m_Renderer, nullptr);
    Image image;
    image.width = area.w;
    image.height = area.h;
    image.pixels.resize(size_t(area.w) * area.h * 4);
    const int rc =
        SDL_RenderReadPixels(m_Renderer, &area, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), area.w * 4);
    // Put back before the result is checked, so a failed read also leaves the viewport as it was.
    if (m_Viewport) SDL_RenderSetViewport(m_Renderer, &*m_Viewport);
    if (rc != 0) {
        LogWarning(std::string("cannot read pixels back: ") + SDL_GetError());
        return {};
    }
    return image;
}

// Draws still waiting in the batch are included, because ReadPixels flushes before it reads.
bool GfxDevice::SavePng(const std::string& path) {
    Image image = ReadPixels();
    std::string error;
    if (!SaveImagePng(image, path, &error)) {
        LogWarning("screenshot not saved: " + error);
        return false;
    }
    return true;
}

// The cast is needed only because SetTarget takes a non-const texture; the target's own pixels
// change only if draws for it were still queued.
Image GfxDevice::ReadTarget(const Texture& target) {
    Texture* previous = m_Target;
    const auto viewport = m_Viewport;
    const auto clip = m_Clip;
    const GfxStats stats = m_Stats; // a read is not a frame's target switch
    SetTarget(const_cast<Texture*>(&target));
    // If the switch was refused, reading would return the pixels of some other target, so the
    // result is an empty image.
    Image image = m_Target == &target ? ReadPixels() : Image{};
    SetTarget(previous);
    // SetTarget resets both to the whole target when it switches, so they can be restored only
    // after the switch back.
    m_Viewport = viewport;
    m_Clip = clip;
    ApplyViewportAndClip();
    m_Stats.targetSwitches = stats.targetSwitches;
    return image;
}

// Clear takes its colour from m_ClearColor, so the wanted colour is swapped in for one call and
// the old one restored even when the target was refused.
void GfxDevice::ClearTarget(Texture& target, SDL_Color color) {
    Texture* previous = m_Target;
    const auto viewport = m_Viewport;
    const auto clip = m_Clip;
    const SDL_Color saved = m_ClearColor;
    const int switches = m_Stats.targetSwitches;
    SetTarget(&target);
    if (m_Target == &target) {
        m_ClearColor = color;
        Clear();
    }
    m_ClearColor = saved;
    SetTarget(previous);
    m_Viewport = viewport;
    m_Clip = clip;
    ApplyViewportAndClip();
    // Only the switch count is rolled back. Draw calls made by flushes along the way stay counted,
    // since those triangles were really sent.
    m_Stats.targetSwitches = switches;
}

} // namespace engine
