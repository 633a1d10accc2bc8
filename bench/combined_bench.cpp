// A whole frame: 1,000 turned, alpha-blended sprites from one atlas, each with a one-unit trigger box,
// all drifting over a 40 x 22.5 room, drawn and stepped once per frame by World::Step; against the same
// quads through bare SDL_RenderGeometry plus the same boxes in bare Box2D, timed side by side in one
// loop. Software renderer always; a window when a display exists
// (xvfb-run -a -s "-screen 0 1280x720x24" build/kivo_bench --benchmark_filter=Combined).
#include "bench_support.h"

#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_module.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace {

using namespace engine;
using bench::kScreenH;
using bench::kScreenW;
using bench::kSprites;

// The camera sees the whole room: 720 px / 22.5 units = 32 px per unit. The cells are drawn at 32 px
// per unit too, so a sprite is two units and still 64 px on screen, its trigger box one unit.
constexpr float kOrtho = bench::kRoomHeight / 2;
constexpr float kScreenPpu = float(kScreenH) / bench::kRoomHeight;
constexpr glm::vec2 kCameraAt{bench::kRoomWidth / 2, bench::kRoomHeight / 2};
// Exactly one fixed step per frame.
constexpr float kFrameTime = kFixedDeltaTime;
// How far the bare quads may stand from ours, in pixels, and still be the same quads.
constexpr float kSameQuadTolerance = 0.01f;

glm::vec2 ToScreen(glm::vec2 world) {
    return {kScreenW / 2.0f + (world.x - kCameraAt.x) * kScreenPpu,
            kScreenH / 2.0f - (world.y - kCameraAt.y) * kScreenPpu};
}

struct Combined {
    bench::BenchDevice dev;
    std::unique_ptr<bench::SpriteStage> stage;
    World* world = nullptr;
    RenderModule* render = nullptr;
    PhysicsWorld* physics = nullptr;
    std::vector<SceneObject*> objects;
    std::vector<float> depths;
    bench::Drift ourDrift{kSprites};
    int64_t begins = 0, ends = 0;

    // The bare side: its own drift of the same motion, its Box2D world, and its quads in draw order
    // (far first), each as fixed corner offsets in pixels around the moving centre.
    bench::Drift bareDrift{kSprites};
    std::unique_ptr<bench::BareTriggers> bare;
    std::vector<int> drawOrder;
    std::vector<std::array<glm::vec2, 4>> cornerOffsets;
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    Texture* atlasTexture = nullptr;

    // bareTimeStep: Box2D's full step of 0.02 s, or 0 (pairs and contacts only, as our layer steps).
    bool Open(benchmark::State& state, bool windowed, float bareTimeStep) {
        if (!dev.Open(state, windowed, "combined bench")) return false;
        if (windowed && !dev.OnDisplay()) {
            state.SkipWithError("no display: run under xvfb-run for the windowed case");
            return false;
        }
        stage = std::make_unique<bench::SpriteStage>(*dev.device, kCameraAt, kOrtho);
        world = stage->world.get();
        render = stage->render;
        physics = &PhysicsWorld::Of(*world);

        auto atlas = Texture2D::FromImage("atlas", bench::MakeAtlasImage());
        const auto cells = bench::MakeAtlasSprites(atlas, kScreenPpu);
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> pz(0, 10);
        std::vector<bench::SpriteLook> looks;
        std::vector<float> bodyAngles;
        for (int i = 0; i < kSprites; ++i) {
            const bench::SpriteLook look = bench::RandomLook(rng);
            const float z = pz(rng);
            SpriteRenderer* r = bench::AddAtlasSprite(*world, cells, {ourDrift.pos[size_t(i)], z}, look);
            SceneObject* o = r->Owner();
            o->AddComponent<BoxCollider2D>()->SetTrigger(true);
            auto* counter = o->AddComponent<bench::TriggerCounter>();
            counter->begins = &begins;
            counter->ends = &ends;
            objects.push_back(o);
            depths.push_back(z);
            looks.push_back(look);
            // A box mirrored about y is the same box turned the other way.
            const float turn = glm::radians(look.turnDegrees);
            bodyAngles.push_back(look.mirrored ? -turn : turn);
        }
        bare = std::make_unique<bench::BareTriggers>(bareDrift.pos, bareTimeStep, std::move(bodyAngles));

        drawOrder.resize(kSprites);
        std::iota(drawOrder.begin(), drawOrder.end(), 0);
        std::stable_sort(drawOrder.begin(), drawOrder.end(),
                         [&](int a, int b) { return depths[size_t(a)] > depths[size_t(b)]; });
        const ViewProjection proj = stage->camera->Projection(dev.device->OutputSize());
        const float half = bench::kAtlasCell / 2.0f;
        const glm::vec2 corners[4] = {{-half, half}, {half, half}, {half, -half}, {-half, -half}};
        for (int i : drawOrder) {
            // Ours as the renderer projects it gives the UVs and colours; the positions are worked
            // out here and must agree with it.
            bench::AppendSpriteQuad(proj, *objects[size_t(i)]->GetComponent<SpriteRenderer>(), verts,
                                    indices);
            const bench::SpriteLook& look = looks[size_t(i)];
            const float turn = glm::radians(look.turnDegrees), cs = std::cos(turn), sn = std::sin(turn);
            std::array<glm::vec2, 4> offsets;
            for (int k = 0; k < 4; ++k) {
                glm::vec2 p{corners[k].x * cs - corners[k].y * sn, corners[k].x * sn + corners[k].y * cs};
                if (look.mirrored) p.x = -p.x;
                offsets[size_t(k)] = {p.x, -p.y};
            }
            cornerOffsets.push_back(offsets);
        }
        const std::vector<SDL_Vertex> ours = verts;
        PlaceBareQuads();
        for (size_t v = 0; v < verts.size(); ++v)
            if (std::abs(ours[v].position.x - verts[v].position.x) > kSameQuadTolerance ||
                std::abs(ours[v].position.y - verts[v].position.y) > kSameQuadTolerance) {
                state.SkipWithError("the bare quads are not the ones the renderer draws");
                return false;
            }
        render->DrawFrame(); // binds the atlas
        atlasTexture = atlas->Bind(*dev.device);
        state.SetLabel(dev.Label());
        return true;
    }

    void PlaceBareQuads() {
        for (size_t s = 0; s < drawOrder.size(); ++s) {
            const glm::vec2 c = ToScreen(bareDrift.pos[size_t(drawOrder[s])]);
            for (size_t k = 0; k < 4; ++k) {
                SDL_FPoint& p = verts[4 * s + k].position;
                p.x = c.x + cornerOffsets[s][k].x;
                p.y = c.y + cornerOffsets[s][k].y;
            }
        }
    }

    void OurFrame() {
        ourDrift.Advance();
        for (size_t i = 0; i < objects.size(); ++i)
            objects[i]->SetPosition({ourDrift.pos[i], depths[i]});
        world->Step(kFrameTime);
    }
    void BarePhysics() {
        bareDrift.Advance();
        bare->MoveTo(bareDrift.pos);
        bare->Step();
    }
    void BareDraw() {
        PlaceBareQuads();
        bench::DrawBareQuads(dev, atlasTexture->Handle(), verts, indices, /*perQuad=*/false);
    }
};

void RunCombined(benchmark::State& state, bool windowed) {
    using Clock = std::chrono::steady_clock;
    Combined c;
    if (!c.Open(state, windowed, state.range(0) ? kFixedDeltaTime : 0.0f)) return;
    // One frame of each untimed: starts, first contacts, caches.
    c.OurFrame();
    c.BarePhysics();
    c.BareDraw();
    c.begins = c.ends = c.bare->begins = c.bare->ends = 0;
    c.dev.device->ResetStats();
    const double fixedBefore = c.world->GetTime().fixedTime;

    double tOurs = 0, tDraw = 0, tPhysics = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        c.OurFrame();
        const auto t1 = Clock::now();
        c.BarePhysics();
        const auto t2 = Clock::now();
        c.BareDraw();
        const auto t3 = Clock::now();
        tOurs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        tPhysics += std::chrono::duration<double, std::milli>(t2 - t1).count();
        tDraw += std::chrono::duration<double, std::milli>(t3 - t2).count();
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = tOurs / n;
    state.counters["bare_draw_ms"] = tDraw / n;
    state.counters["bare_physics_ms"] = tPhysics / n;
    state.counters["ratio"] = tDraw + tPhysics > 0 ? tOurs / (tDraw + tPhysics) : 0;
    state.counters["fixed_steps/frame"] = (c.world->GetTime().fixedTime - fixedBefore) / kFixedDeltaTime / n;
    state.counters["draw_calls/frame"] = double(c.dev.device->Stats().drawCalls) / n;
    state.counters["sprites_drawn"] = double(c.render->Stats().renderers);
    state.counters["touching_pairs"] = double(c.physics->TouchingPairCount());
    state.counters["pair_begins/frame"] = double(c.bare->begins) / n;
    // Each of our pairs calls a counter on both of its objects.
    state.counters["same_events"] = c.begins == 2 * c.bare->begins && c.ends == 2 * c.bare->ends;
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
}

void BM_CombinedSoftware(benchmark::State& s) {
    RunCombined(s, false);
}
void BM_CombinedWindow(benchmark::State& s) {
    RunCombined(s, true);
}

// Arg: the bare Box2D step, 1 = a full step of 0.02 s, 0 = a zero step (pairs only, as ours).
// Wall time: the windowed renderer works on other threads too. The software frame is slow, so give it
// enough frames for a steady mean.
BENCHMARK(BM_CombinedSoftware)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CombinedWindow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
