// Drawing a floor's worth of sprites: our batched DrawQuad path against bare SDL_RenderGeometry.
#include "engine/core/log.h"
#include "engine/render/gfx.h"

#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using engine::GfxDevice;
using engine::Texture;

constexpr int kScreenW = 1280;
constexpr int kScreenH = 720;
constexpr int kSprites = 1000;
constexpr int kAtlasSize = 512;
// 512 / 64 gives 8 cells a row and 64 in all; the 0..63 range and the 8s in MakeSprites depend on
// this.
constexpr int kCell = 64; // sprite size on screen and in the atlas

struct Sprite {
    glm::vec2 centre;
    float angle;
    SDL_FRect uv;
    SDL_Color color;
};


// The fixed seed gives every path the same sprites, so their timings compare. Alpha starts at 128
// and mostly stays below 255, so blending has real work to do.
std::vector<Sprite> MakeSprites() {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> px(0, kScreenW), py(0, kScreenH), turn(0, 6.2831853f);
    std::uniform_int_distribution<int> cell(0, 63), alpha(128, 255);
    std::vector<Sprite> sprites(kSprites);
    for (Sprite& s : sprites) {
        // The cell number splits into column and row: 19 is column 3, row 2, giving a uv origin of
        // (0.375, 0.25) and a size of 0.125.
        const int c = cell(rng);
        const float uvCell = float(kCell) / kAtlasSize;
        s = Sprite{{px(rng), py(rng)},
                   turn(rng),
                   {float(c % 8) * uvCell, float(c / 8) * uvCell, uvCell, uvCell},
                   {255, 255, 255, uint8_t(alpha(rng))}};
    }
    return sprites;
}

// What the camera layer will do per sprite: turn a 64 px square about its centre.
inline void Corners(const Sprite& s, glm::vec2 out[4]) {
    const float h = kCell / 2.0f;
    // ax is half the turned width and ay the same vector a quarter turn on. At angle 0 they are
    // (32, 0) and (0, 32), so the corners run top left, top right, bottom right, bottom left; the
    // uv order in SdlQuad must match.
    const glm::vec2 ax{std::cos(s.angle) * h, std::sin(s.angle) * h};
    const glm::vec2 ay{-ax.y, ax.x};
    out[0] = s.centre - ax - ay;
    out[1] = s.centre + ax - ay;
    out[2] = s.centre + ax + ay;
    out[3] = s.centre - ax + ay;
}

inline void SdlQuad(const Sprite& s, SDL_Vertex out[4]) {
    glm::vec2 c[4];
    Corners(s, c);
    const float u0 = s.uv.x, v0 = s.uv.y, u1 = s.uv.x + s.uv.w, v1 = s.uv.y + s.uv.h;
    out[0] = {{c[0].x, c[0].y}, s.color, {u0, v0}};
    out[1] = {{c[1].x, c[1].y}, s.color, {u1, v0}};
    out[2] = {{c[2].x, c[2].y}, s.color, {u1, v1}};
    out[3] = {{c[3].x, c[3].y}, s.color, {u0, v1}};
}

// Two triangles sharing the diagonal from corner 0 to corner 2.
constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

enum class Path { DrawQuad, BarePerQuad, BareOneCall };

// Owns the window (when windowed), device and atlas for one benchmark run.
struct Scene {
    SDL_Window* window = nullptr;
    std::unique_ptr<GfxDevice> device;
    std::unique_ptr<Texture> atlas;
    std::vector<Sprite> sprites = MakeSprites();
    std::vector<SDL_Vertex> bigVerts;
    std::vector<int> bigIndices;

    // The order matters: the texture belongs to the renderer and the renderer to the window, so
    // each goes before what it depends on. Left to the member destructors, the device would
    // outlive its window.
    ~Scene() {
        atlas.reset();
        device.reset();
        if (window) SDL_DestroyWindow(window);
    }

    // On failure the benchmark is already marked as skipped, and the caller must return without
    // drawing; the destructor releases whatever was made so far.
    bool Open(benchmark::State& state, bool windowed) {
        engine::LogCapture::SetEcho(false);
        if (!engine::EnsureSdlInitialised(windowed)) {
            state.SkipWithError("no display: run under xvfb-run for the windowed case");
            return false;
        }
        if (windowed) {
            window = SDL_CreateWindow("gfx bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kScreenW,
                                      kScreenH, SDL_WINDOW_SHOWN);
            if (!window) {
                state.SkipWithError("cannot open a window");
                return false;
            }
            // With vsync on, presenting would wait for the display and the timing would show its
            // refresh rate.
            device = GfxDevice::CreateWindowed(window, /*vsync=*/false);
            SDL_RendererInfo info{};
            // A software renderer is refused here, so that its timings cannot pass for accelerated
            // ones.
            if (!device || SDL_GetRendererInfo(device->Renderer(), &info) != 0 ||
                !(info.flags & SDL_RENDERER_ACCELERATED)) {
                state.SkipWithError("no accelerated renderer for the window");
                return false;
            }
        } else {
            device = GfxDevice::CreateHeadless(kScreenW, kScreenH);
            if (!device) {
                state.SkipWithError("cannot make a headless device");
                return false;
            }
        }
        atlas = Texture::FromImage(*device, "atlas", bench::MakeAtlasImage());
        // SDL_RenderGeometry takes its blend mode from the texture, so the bare paths need it set
        // here to match the Alpha mode passed to DrawQuad.
        SDL_SetTextureBlendMode(atlas->Handle(), SDL_BLENDMODE_BLEND);
        // Room for 4000 vertices and 6000 indices up front, so the vectors do not reallocate while
        // being timed.
        bigVerts.reserve(kSprites * 4);
        bigIndices.reserve(kSprites * 6);
        const char* driver = SDL_GetCurrentVideoDriver();
        state.SetLabel(device->RendererName() +
                       (windowed && driver ? std::string(" on ") + driver : std::string()));
        return true;
    }

    void Frame(Path path) {
        SDL_Renderer* r = device->Renderer();
        device->SetClearColor({247, 230, 196, 255});
        device->Clear();
        switch (path) {
        case Path::DrawQuad:
            // Corners are worked out afresh in every path and frame, so that cost is part of all
            // three timings.
            for (const Sprite& s : sprites) {
                glm::vec2 c[4];
                Corners(s, c);
                device->DrawQuad(atlas.get(), c, s.uv, s.color, engine::BlendMode::Alpha);
            }
            device->Present();
            // Returns early because the device has presented its own frame; the bare paths break
            // out to the flush or present below.
            return;
        case Path::BarePerQuad:
            for (const Sprite& s : sprites) {
                SDL_Vertex v[4];
                SdlQuad(s, v);
                SDL_RenderGeometry(r, atlas->Handle(), v, 4, kQuadIndices, 6);
            }
            break;
        case Path::BareOneCall:
            bigVerts.clear();
            bigIndices.clear();
            for (const Sprite& s : sprites) {
                // Taken before the resize, this is the index of the sprite's first vertex: the
                // third sprite starts at 8 and gets indices 8, 9, 10, 8, 10, 11.
                const int base = int(bigVerts.size());
                bigVerts.resize(bigVerts.size() + 4);
                SdlQuad(s, &bigVerts[size_t(base)]);
                for (int i : kQuadIndices)
                    bigIndices.push_back(base + i);
            }
            SDL_RenderGeometry(r, atlas->Handle(), bigVerts.data(), int(bigVerts.size()), bigIndices.data(),
                               int(bigIndices.size()));
            break;
        }
        // SDL queues render commands, so without a window to present, the flush makes the drawing
        // happen inside the timed frame.
        if (device->IsHeadless())
            SDL_RenderFlush(r);
        else
            SDL_RenderPresent(r);
    }
};

void RunGfx(benchmark::State& state, bool windowed, Path path) {
    Scene scene;
    if (!scene.Open(state, windowed)) return;
    scene.Frame(path); // warm caches and driver state
    // Drops the warm-up frame's counts, since the total is later divided by the timed iterations
    // alone.
    scene.device->ResetStats();
    for (auto _ : state)
        scene.Frame(path);
    // The bare paths call SDL directly, so the device's draw call count is reported just for
    // DrawQuad.
    if (path == Path::DrawQuad)
        state.counters["draw_calls/frame"] =
            benchmark::Counter(double(scene.device->Stats().drawCalls) / double(state.iterations()));
    // Reports sprites per second: a 2 ms frame gives 500,000.
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
}

void BM_GfxSoftware_DrawQuad(benchmark::State& state) {
    RunGfx(state, false, Path::DrawQuad);
}
void BM_GfxSoftware_BarePerQuad(benchmark::State& state) {
    RunGfx(state, false, Path::BarePerQuad);
}
void BM_GfxSoftware_BareOneCall(benchmark::State& state) {
    RunGfx(state, false, Path::BareOneCall);
}
// The windowed cases need a display and an accelerated renderer; without them Open skips the run
// with an error.
void BM_GfxWindowed_DrawQuad(benchmark::State& state) {
    RunGfx(state, true, Path::DrawQuad);
}
void BM_GfxWindowed_BarePerQuad(benchmark::State& state) {
    RunGfx(state, true, Path::BarePerQuad);
}
void BM_GfxWindowed_BareOneCall(benchmark::State& state) {
    RunGfx(state, true, Path::BareOneCall);
}

// Wall time: the accelerated renderer does its work on other threads.
BENCHMARK(BM_GfxSoftware_DrawQuad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GfxSoftware_BarePerQuad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GfxSoftware_BareOneCall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GfxWindowed_DrawQuad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GfxWindowed_BarePerQuad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GfxWindowed_BareOneCall)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
