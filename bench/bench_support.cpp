/*
 * Builds the scenes the benchmarks draw and step, and does the same work again in bare SDL and
 * bare Box2D for comparison. Sprites cut from a generated atlas go into a world whose camera draws
 * onto a BenchDevice; their quads are then worked out as SDL vertices, either one sprite at a time
 * or by capturing a whole frame, and replayed with SDL_RenderGeometry. Moving points come from a
 * fixed-seed drift that can also place the sensor boxes. A device must be opened before a stage is
 * built on it, and must outlive that stage.
 */
#include "bench_support.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bench {

using namespace engine;

Image MakeAtlasImage() {
    Image atlas = Image::Filled(kAtlasSize, kAtlasSize, {0, 0, 0, 0});
    const SDL_Color palette[] = {{239, 111, 108, 255},
                                 {247, 178, 103, 255},
                                 {127, 179, 213, 255},
                                 {143, 209, 158, 255},
                                 {179, 157, 219, 255}};
    for (int y = 0; y < kAtlasSize; ++y)
        for (int x = 0; x < kAtlasSize; ++x) {
            // Cells count along a row, then down: pixel (70, 130) is in column 1 of row 2, so cell
            // 2 * 8 + 1 = 17, which takes palette entry 17 % 5 = 2.
            const int cell = (y / kAtlasCell) * (kAtlasSize / kAtlasCell) + x / kAtlasCell;
            const float dx = float(x % kAtlasCell) - kAtlasCell / 2.0f + 0.5f,
                        dy = float(y % kAtlasCell) - kAtlasCell / 2.0f + 0.5f;
            SDL_Color c = palette[cell % 5];
            // Alpha falls from 255 to 0 between about 26 and 30 pixels from the cell's centre: at
            // 28 it is (30 - 28) * 64 = 128. The disc so ends short of the cell's border, and
            // clear pixels keep the palette colour, with only their alpha at zero.
            c.a = uint8_t(
                std::clamp((kAtlasCell / 2.0f - 2.0f - std::sqrt(dx * dx + dy * dy)) * 64.0f, 0.0f, 255.0f));
            atlas.Set(x, y, c);
        }
    return atlas;
}

std::vector<std::shared_ptr<Sprite>> MakeAtlasSprites(const std::shared_ptr<Texture2D>& atlas,
                                                      float pixelsPerUnit) {
    constexpr int perRow = kAtlasSize / kAtlasCell;
    std::vector<std::shared_ptr<Sprite>> cells;
    for (int c = 0; c < kAtlasCells; ++c) {
        const Rect r{float(c % perRow * kAtlasCell), float(c / perRow * kAtlasCell), float(kAtlasCell),
                     float(kAtlasCell)};
        cells.push_back(Sprite::Create("cell" + std::to_string(c), atlas, r, {0.5f, 0.5f}, pixelsPerUnit));
    }
    return cells;
}

// The order of the four draws is part of the result: swapping two of them, or adding one, changes
// every later look made from the same seed.
SpriteLook RandomLook(std::mt19937& rng) {
    std::uniform_real_distribution<float> turn(0, 360);
    std::uniform_int_distribution<int> cell(0, kAtlasCells - 1), alpha(128, 255), coin(0, 3);
    SpriteLook look;
    look.mirrored = coin(rng) == 0;
    look.turnDegrees = turn(rng);
    look.cell = cell(rng);
    look.alpha = uint8_t(alpha(rng));
    return look;
}

SpriteRenderer* AddAtlasSprite(World& world, const std::vector<std::shared_ptr<Sprite>>& cells,
                               glm::vec3 position, const SpriteLook& look) {
    SceneObject* o = world.CreateObject("Sprite");
    o->SetPosition(position);
    o->SetEulerAngles(look.EulerAngles());
    auto* r = o->AddComponent<SpriteRenderer>();
    r->SetSprite(cells[size_t(look.cell)]);
    r->m_Color = Color(1, 1, 1, float(look.alpha) / 255.0f);
    return r;
}

// Uses only the transform, sprite and m_Color, so it matches the renderer just for sprites without
// flips or material tint. The sprite must be set, as it is dereferenced unchecked.
void AppendSpriteQuad(const ViewProjection& proj, const SpriteRenderer& r, std::vector<SDL_Vertex>& verts,
                      std::vector<int>& indices) {
    const Sprite& s = *r.GetSprite();
    glm::vec2 local[4];
    s.LocalCorners(local);
    const glm::vec4 uv = s.UvBox();
    const float us[4] = {uv.x, uv.z, uv.z, uv.x};
    // V is turned over because SDL measures it from the top: a box with y 0.875 and w 1 gives 0
    // for the top corners and 0.125 for the bottom ones.
    const float vs[4] = {1 - uv.w, 1 - uv.w, 1 - uv.y, 1 - uv.y};
    const SDL_Color c = ToSdlColor(r.m_Color);
    const int base = int(verts.size());
    for (int k = 0; k < 4; ++k) {
        const glm::vec2 p = proj.Project(glm::vec3(r.Owner()->LocalToWorld() * glm::vec4(local[k], 0, 1)));
        verts.push_back(SDL_Vertex{{p.x, p.y}, c, {us[k], vs[k]}});
    }
    for (int i : kQuadIndices)
        indices.push_back(base + i);
}

BenchDevice::~BenchDevice() {
    // Members are destroyed only after this body has run, so without the reset the device would
    // outlive the window it draws to.
    device.reset();
    if (window) SDL_DestroyWindow(window);
}

bool BenchDevice::Open(benchmark::State& state, bool windowed, const char* title) {
    LogCapture::SetEcho(false);
    if (!EnsureSdlInitialised(windowed)) {
        state.SkipWithError("no display: run under xvfb-run for the windowed case");
        return false;
    }
    if (windowed) {
        window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kScreenW, kScreenH,
                                  SDL_WINDOW_SHOWN);
        if (!window) {
            state.SkipWithError("cannot open a window");
            return false;
        }
        // With vsync on, each present could wait for the display, and the benchmark would time the
        // refresh rate.
        device = GfxDevice::CreateWindowed(window, /*vsync=*/false);
    } else {
        device = GfxDevice::CreateHeadless(kScreenW, kScreenH);
    }
    if (!device) {
        state.SkipWithError("no renderer");
        return false;
    }
    return true;
}

std::string BenchDevice::Label() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return device->RendererName() + (window && driver ? std::string(" on ") + driver : "");
}

bool BenchDevice::OnDisplay() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return window && driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

void BenchDevice::EndBareFrame() const {
    // SDL may queue draw calls, so a headless frame has to be flushed for its drawing to fall
    // inside the timed frame.
    if (device->IsHeadless())
        SDL_RenderFlush(device->Renderer());
    else
        SDL_RenderPresent(device->Renderer());
}

SpriteStage::SpriteStage(GfxDevice& device, glm::vec2 cameraAt, float orthographicSize) {
    const glm::ivec2 size = device.OutputSize();
    world = std::make_unique<World>();
    world->MakeCurrent();
    world->GetInput().screenWidth = size.x;
    world->GetInput().screenHeight = size.y;
    render = &RenderModule::Of(*world);
    render->SetDevice(&device);
    SceneObject* camObj = world->CreateObject("Main Camera");
    camObj->SetPosition({cameraAt, -10});
    camera = camObj->AddComponent<Camera>();
    camera->m_OrthographicSize = orthographicSize;
    camera->m_BackgroundColor = Color(0.97f, 0.9f, 0.77f, 1);
}

SpriteStage::~SpriteStage() {
    world.reset();
    AssetDatabase::ClearCache();
}

void DrawBareQuads(const BenchDevice& dev, SDL_Texture* atlas, std::span<const SDL_Vertex> verts,
                   std::span<const int> indices, bool perQuad) {
    SDL_Renderer* sdl = dev.device->Renderer();
    SDL_SetRenderDrawColor(sdl, kBareClear.r, kBareClear.g, kBareClear.b, kBareClear.a);
    SDL_RenderClear(sdl);
    SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
    if (perQuad) {
        // Each call gets a pointer to its own first vertex, so the plain kQuadIndices fit every
        // quad and `indices` goes unused. For 1,000 quads this is 1,000 calls, against one call
        // with 4,000 vertices and 6,000 indices below.
        for (size_t q = 0; q + 4 <= verts.size(); q += 4)
            SDL_RenderGeometry(sdl, atlas, &verts[q], 4, kQuadIndices, 6);
    } else {
        SDL_RenderGeometry(sdl, atlas, verts.data(), int(verts.size()), indices.data(), int(indices.size()));
    }
    dev.EndBareFrame();
}

void DrawBareRuns(const BenchDevice& dev, std::span<const BareRun> runs, std::span<const SDL_Vertex> verts,
                  std::span<const int> indices) {
    SDL_Renderer* sdl = dev.device->Renderer();
    SDL_SetRenderDrawColor(sdl, kBareClear.r, kBareClear.g, kBareClear.b, kBareClear.a);
    SDL_RenderClear(sdl);
    for (const BareRun& run : runs) {
        if (run.texture) SDL_SetTextureBlendMode(run.texture, run.blend);
        // Moving the vertex pointer to the run's start lets all runs share one index list that
        // begins at 0. A run with firstQuad 3 and quads 2 starts at vertex 12 and uses 8 vertices
        // and 12 indices.
        SDL_RenderGeometry(sdl, run.texture, &verts[size_t(run.firstQuad) * 4], run.quads * 4, indices.data(),
                           run.quads * 6);
    }
    dev.EndBareFrame();
}

namespace {

void AppendSprite(GfxDevice& device, const ViewProjection& proj, glm::vec2 vp, const SpriteRenderer& r,
                  CapturedQuads& out) {
    const Sprite* s = r.GetSprite();
    if (!s || !s->GetTexture()) return;
    const Material& m = r.DrawMaterial();
    const Color mc = m.GetColor();
    Color c(r.m_Color.r * mc.r, r.m_Color.g * mc.g, r.m_Color.b * mc.b, r.m_Color.a * mc.a);
    c.a *= m.Alpha();
    const SDL_Color color = ToSdlColor(c);
    const BlendMode blend = m.Blend();
    // Tested after conversion to 8 bits, so an alpha that becomes 0 there counts as invisible.
    // Opaque sprites stay, since they cover what is behind them whatever their alpha.
    if (color.a == 0 && blend != BlendMode::Opaque && !m.HasColorUnder()) return;
    glm::vec2 local[4], p[4];
    s->LocalCorners(local);
    for (int k = 0; k < 4; ++k) {
        if (r.m_FlipX) local[k].x = -local[k].x;
        if (r.m_FlipY) local[k].y = -local[k].y;
        p[k] = proj.Project(glm::vec3(r.Owner()->LocalToWorld() * glm::vec4(local[k], 0, 1)));
    }
    const float x0 = std::min({p[0].x, p[1].x, p[2].x, p[3].x}),
                x1 = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
    const float y0 = std::min({p[0].y, p[1].y, p[2].y, p[3].y}),
                y1 = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
    // Tests the bounding box, so a turned quad may be kept though only its box reaches the screen.
    // Culled sprites return before they can add to `uncaptured`.
    if (x1 < 0 || y1 < 0 || x0 > vp.x || y0 > vp.y) return;
    if (m.HasColorUnder() || m.Shader() == ShaderKind::TwoTexture)
        ++out.uncaptured; // extra layers not copied

    glm::vec4 uv = s->UvBox();
    if (const MaterialTexture* t = m.MainSlot()) {
        uv = {uv.x * t->scale.x + t->offset.x, uv.y * t->scale.y + t->offset.y,
              uv.z * t->scale.x + t->offset.x, uv.w * t->scale.y + t->offset.y};
        // A scale of 2 turns a 0 to 1 box into 0 to 2: it is counted here, then clamped back to
        // one plain quad. The margin forgives rounding. A sprite that also has extra layers is
        // counted twice.
        if (std::min({uv.x, uv.y, uv.z, uv.w}) < -1e-4f || std::max({uv.x, uv.y, uv.z, uv.w}) > 1 + 1e-4f)
            ++out.uncaptured; // repeated textures are drawn as several tiles; one quad here
        for (int k = 0; k < 4; ++k)
            uv[k] = std::clamp(uv[k], 0.0f, 1.0f);
    }
    const float us[4] = {uv.x, uv.z, uv.z, uv.x};
    const float vs[4] = {1 - uv.w, 1 - uv.w, 1 - uv.y, 1 - uv.y};
    SDL_Texture* tex = s->GetTexture()->Bind(device)->Handle();
    const SDL_BlendMode sdlBlend = ToSdlBlendMode(blend);
    // Only the last run can grow, which keeps the draw order: textures A, A, B, A give three runs,
    // not two.
    if (out.runs.empty() || out.runs.back().texture != tex || out.runs.back().blend != sdlBlend)
        out.runs.push_back({tex, sdlBlend, int(out.verts.size() / 4), 0});
    ++out.runs.back().quads;
    for (int k = 0; k < 4; ++k)
        out.verts.push_back(SDL_Vertex{{p[k].x, p[k].y}, color, {us[k], vs[k]}});
}

} // namespace

CapturedQuads CaptureMainCameraQuads(RenderModule& module, GfxDevice& device, glm::ivec2 size) {
    CapturedQuads out;
    Camera* cam = module.MainCamera();
    if (!cam) return out;
    const ViewProjection proj = cam->Projection(size);
    struct Item {
        int queue;
        float depth;
        int order;
        Renderer* r;
    };
    std::vector<Item> items;
    for (Renderer* r : module.Renderers()) {
        if (!cam->DrawsLayer(r->Owner()->Layer())) continue;
        items.push_back(
            {r->DrawMaterial().RenderQueue(), proj.Depth(r->Owner()->Position()), r->SortingOrder(), r});
    }
    // Depth comes before sorting order: within one queue, depth 12 with order 5 is drawn before
    // depth 10 with order 0. The stable sort leaves full ties as the module listed them.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.order < b.order;
    });
    // Walks the sorted copy, not the module's own list, which switching renderers may change. It
    // covers every item, including those skipped below.
    for (const Item& it : items) {
        it.r->SetEnabled(false);
        it.r->SetEnabled(true);
    }
    const glm::vec2 vp{float(size.x), float(size.y)};
    for (const Item& it : items) {
        if (it.depth < cam->m_NearClipPlane || it.depth > cam->m_FarClipPlane) continue;
        auto* sr = dynamic_cast<SpriteRenderer*>(it.r);
        if (!sr) {
            ++out.uncaptured;
            continue;
        }
        AppendSprite(device, proj, vp, *sr, out);
    }
    size_t longest = 0;
    for (const BareRun& r : out.runs)
        longest = std::max(longest, size_t(r.quads));
    // Sized for the longest run, not the whole frame: a longest run of 5 quads gives 30 indices,
    // the last six being 16, 17, 18, 16, 18, 19.
    for (size_t q = 0; q < longest; ++q)
        for (int i : kQuadIndices)
            out.indices.push_back(int(q) * 4 + i);
    return out;
}

Drift::Drift(int n) {
    uint32_t seed = 12345;
    auto next = [&seed] {
        // Unsigned overflow wraps, which the generator relies on. The upper 24 bits divided by
        // 2^24 fit a float exactly, so the result is at least 0 and below 1.
        seed = seed * 1664525u + 1013904223u;
        return (float)(seed >> 8) / (float)(1u << 24);
    };
    for (int i = 0; i < n; ++i) {
        pos.push_back({next() * kRoomWidth, next() * kRoomHeight});
        const float a = next() * 6.2831853f, speed = 0.05f + 0.1f * next(); // units per step
        vel.push_back({speed * std::cos(a), speed * std::sin(a)});
    }
}

void Drift::Advance() {
    for (size_t i = 0; i < pos.size(); ++i) {
        glm::vec2& p = pos[i];
        glm::vec2& v = vel[i];
        // The step comes before the wall test, so a point may stand just outside for one step: x
        // 39.95 with speed 0.1 goes to 40.05, turns, and comes back to 39.95.
        p += v;
        if (p.x < 0 || p.x > kRoomWidth) v.x = -v.x;
        if (p.y < 0 || p.y > kRoomHeight) v.y = -v.y;
    }
}

BareTriggers::BareTriggers(std::span<const glm::vec2> positions, float timeStep, std::vector<float> turns)
    : angles(std::move(turns)), dt(timeStep) {
    // Missing angles become 0, so MoveTo can index `angles` for every body.
    angles.resize(positions.size(), 0.0f);
    world.SetAllowSleeping(false);
    world.SetContactFilter(this);
    world.SetContactListener(this);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    for (size_t i = 0; i < positions.size(); ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.gravityScale = 0;
        def.fixedRotation = true;
        def.allowSleep = false;
        def.position = {positions[i].x, positions[i].y};
        def.angle = angles[i];
        b2Body* b = world.CreateBody(&def);
        b2FixtureDef fd;
        fd.shape = &box;
        // Sensors report contacts but never push, so only MoveTo moves the boxes. The bodies are
        // dynamic because Box2D makes no contact between two bodies when neither is dynamic.
        fd.isSensor = true;
        b->CreateFixture(&fd);
        bodies.push_back(b);
    }
    // Finds the starting overlaps, so `begins` may already be above zero when the constructor
    // returns.
    world.Step(dt, 1, 1);
}

// Needs a position for every body. SetTransform replaces the angle too, so the stored one is
// passed again; begins and ends are reported at the next Step, not here.
void BareTriggers::MoveTo(std::span<const glm::vec2> positions) {
    for (size_t i = 0; i < bodies.size(); ++i)
        bodies[i]->SetTransform({positions[i].x, positions[i].y}, angles[i]);
}

} // namespace bench
