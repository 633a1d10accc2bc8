// A floor full of sprites through the scene renderer (sort + transform + batched draw) against the
// same quads handed straight to SDL_RenderGeometry. Software renderer always; a window when a display
// exists (xvfb-run -a -s "-screen 0 1280x720x24" build/kivo_bench --benchmark_filter=Render).
#include "bench_support.h"

#include "engine/core/world.h"
#include "engine/render/render_module.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using namespace engine;
using bench::kSprites;

// 720 px / (2 * 3.6) = 100 px per unit, and the atlas cells are 100 px per unit: 64 px on screen.
constexpr float kOrtho = 3.6f;
constexpr float kPpu = 100.0f;

// What one timed frame does: the Module kinds go through the scene renderer, at rest or with the
// sprites shifted first; the bare kinds hand over the precomputed quads.
enum class Path { Module, ModuleMoving, BarePerQuad, BareOneCall };

// The stage is built on the device in dev, so dev is declared first: members die in reverse order,
// and the stage goes before its device.
struct Bench {
    bench::BenchDevice dev;
    std::unique_ptr<bench::SpriteStage> stage;
    World* world = nullptr;
    RenderModule* module = nullptr;
    std::vector<SpriteRenderer*> sprites;
    // Matches sprites index for index. The moving path offsets from these, so no drift builds up
    // over a long run.
    std::vector<glm::vec3> basePositions;
    // The bare path: the very quads the module draws, in its draw order, precomputed once.
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    Texture* atlasTexture = nullptr;

    // Fills the scene and then, from the sprites as placed, the bare quads, so the quads must come
    // last. After false the scene is not built and the caller must not draw.
    bool Open(benchmark::State& state, bool windowed) {
        if (!dev.Open(state, windowed, "render bench")) return false;
        const glm::ivec2 size = dev.device->OutputSize();
        stage = std::make_unique<bench::SpriteStage>(*dev.device, glm::vec2(0, 0), kOrtho);
        world = stage->world.get();
        module = stage->render;

        auto atlas = Texture2D::FromImage("atlas", bench::MakeAtlasImage());
        const auto cells = bench::MakeAtlasSprites(atlas, kPpu);
        std::mt19937 rng(1234);
        // kOrtho is half the view's height in units, so this is half its width: at 1280 x 720, 3.6
        // * 1280 / 720 = 6.4. Sprite centres thus fall inside the view.
        const float hw = kOrtho * float(size.x) / float(size.y);
        std::uniform_real_distribution<float> px(-hw, hw), py(-kOrtho, kOrtho), pz(0, 10);
        for (int i = 0; i < kSprites; ++i) {
            // Braces evaluate left to right, so x, y and z take their random numbers in a fixed
            // order; as plain function arguments the order would be up to the compiler.
            const glm::vec3 p{px(rng), py(rng), pz(rng)};
            sprites.push_back(bench::AddAtlasSprite(*world, cells, p, bench::RandomLook(rng)));
            basePositions.push_back(p);
        }
        module->DrawFrame(); // binds the atlas, warms the caches
        atlasTexture = atlas->Bind(*dev.device);
        BuildBareQuads(*stage->camera, size);
        state.SetLabel(dev.Label());
        return true;
    }

    void BuildBareQuads(const Camera& cam, glm::ivec2 size) {
        const ViewProjection proj = cam.Projection(size);
        std::vector<SpriteRenderer*> order = sprites;
        // Larger z is drawn first, so a sprite at z 2 covers one at z 9. The stable sort leaves
        // equal depths in creation order.
        std::stable_sort(order.begin(), order.end(), [](SpriteRenderer* a, SpriteRenderer* b) {
            return a->Owner()->Position().z > b->Owner()->Position().z;
        });
        for (SpriteRenderer* r : order)
            bench::AppendSpriteQuad(proj, *r, verts, indices);
    }

    void Frame(Path path, int64_t tick) {
        switch (path) {
        case Path::ModuleMoving:
            // Every sprite moves each frame: every cached quad is rebuilt.
            for (size_t i = 0; i < sprites.size(); ++i)
                sprites[i]->Owner()->SetLocalPosition(basePositions[i] +
                                                      glm::vec3(0.001f * float(tick % 100), 0, 0));
            [[fallthrough]];
        case Path::Module:
            module->Render(*world);
            return;
        case Path::BarePerQuad:
        case Path::BareOneCall:
            bench::DrawBareQuads(dev, atlasTexture->Handle(), verts, indices, path == Path::BarePerQuad);
            return;
        }
    }
};

// One untimed frame runs first and the device's counts are reset after it, so first-use work stays
// out of the loop's figures.
void RunRender(benchmark::State& state, bool windowed, Path path) {
    Bench b;
    if (!b.Open(state, windowed)) return;
    b.Frame(path, 0);
    b.dev.device->ResetStats();
    int64_t tick = 0;
    for (auto _ : state)
        b.Frame(path, ++tick);
    if (path == Path::Module || path == Path::ModuleMoving) {
        state.counters["draw_calls/frame"] =
            benchmark::Counter(double(b.dev.device->Stats().drawCalls) / double(state.iterations()));
        state.counters["sprites_drawn"] = double(b.module->Stats().renderers);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
}

// Google Benchmark names a benchmark after its function, so each pairing of renderer and path has
// its own for the filter to select.
void BM_RenderSoftware_Module(benchmark::State& s) {
    RunRender(s, false, Path::Module);
}
void BM_RenderSoftware_ModuleMoving(benchmark::State& s) {
    RunRender(s, false, Path::ModuleMoving);
}
void BM_RenderSoftware_BarePerQuad(benchmark::State& s) {
    RunRender(s, false, Path::BarePerQuad);
}
void BM_RenderSoftware_BareOneCall(benchmark::State& s) {
    RunRender(s, false, Path::BareOneCall);
}
void BM_RenderWindow_Module(benchmark::State& s) {
    RunRender(s, true, Path::Module);
}
void BM_RenderWindow_ModuleMoving(benchmark::State& s) {
    RunRender(s, true, Path::ModuleMoving);
}
void BM_RenderWindow_BarePerQuad(benchmark::State& s) {
    RunRender(s, true, Path::BarePerQuad);
}
void BM_RenderWindow_BareOneCall(benchmark::State& s) {
    RunRender(s, true, Path::BareOneCall);
}

BENCHMARK(BM_RenderSoftware_Module)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderSoftware_ModuleMoving)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderSoftware_BarePerQuad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderSoftware_BareOneCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWindow_Module)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWindow_ModuleMoving)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWindow_BarePerQuad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWindow_BareOneCall)->Unit(benchmark::kMillisecond);

} // namespace
