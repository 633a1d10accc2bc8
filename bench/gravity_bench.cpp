// Gravity on the busiest floor: every prop let go in the same frame, the frames of the falls, and the
// downward ray casts a fall is made of. Run with --benchmark_filter=Gravity; medians of 9 repetitions.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/physics2d.h"
#include "engine/platform/headless.h"
#include "game/world/gravity_test_scene.h"

using namespace kivo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kProps = 90;

// Floor 0 furnished like the fullest room of the house: boards with a raised step, three table tops,
// four shelves, a sofa and a bath as concave outlines; 90 props of mixed sizes in the air above them,
// a quarter of them bouncing and one in eight sliding off after a throw.
struct BusyFloor {
    std::unique_ptr<engine::HeadlessRuntime> runtime = std::make_unique<engine::HeadlessRuntime>();
    test::House house;
    std::vector<GravityObject*> props;
    std::vector<glm::vec3> starts;
    std::vector<float> powers;

    BusyFloor() {
        engine::LogCapture::SetEcho(false);
        engine::World& w = runtime->GetWorld();
        house = test::BuildHouse(w, test::HouseOptions().WithoutGui());
        engine::SceneObject* floor = house.floors[0];
        test::GroundBox(w, "Boards", -18, -0.5f, 18, 0.5f, floor);
        test::GroundBox(w, "Step", 12, -0.5f, 18, 0.9f, floor);
        for (float x : {-14.0f, -4.0f, 6.0f})
            test::GroundBox(w, "TableTop", x, 1.8f, x + 3, 2.0f, floor);
        for (float x : {-17.0f, -9.0f, 0.0f, 9.0f})
            test::GroundBox(w, "Shelf", x, 4.2f, x + 2.5f, 4.35f, floor);
        auto outline = [&](const char* name, std::vector<glm::vec2> points) {
            engine::SceneObject* g = w.CreateObject(name, floor);
            g->SetLayer(test::kGroundLayer);
            g->AddComponent<engine::PolygonCollider2D>()->SetPoints(std::move(points));
        };
        outline("Sofa", {{-8, 0.5f},
                         {-5, 0.5f},
                         {-5, 1.6f},
                         {-5.4f, 1.6f},
                         {-5.4f, 1.0f},
                         {-7.6f, 1.0f},
                         {-7.6f, 1.6f},
                         {-8, 1.6f}});
        outline("Bath", {{1, 0.5f},
                         {4, 0.5f},
                         {4, 1.4f},
                         {3.8f, 1.4f},
                         {3.6f, 0.8f},
                         {1.4f, 0.8f},
                         {1.2f, 1.4f},
                         {1, 1.4f}});

        uint32_t seed = 2024;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        for (int i = 0; i < kProps; ++i) {
            const glm::vec2 size(0.4f + 0.6f * next(), 0.3f + 0.5f * next());
            const glm::vec3 pos(-17 + 34 * next(), 1.5f + 5 * next(), 0);
            GravityObject* p = nullptr;
            if (i % 8 == 0) {
                auto* car = test::BoxProp<InertableObject>(w, "ToyCar", pos, floor, size);
                car->m_CanSlide = true;
                p = car;
            } else {
                p = test::BoxProp<GravityObject>(w, "Book", pos, floor, size);
            }
            if (i % 4 == 1) p->m_FallMethod = engine::TweenMethod::BounceIn;
            props.push_back(p);
            powers.push_back(i % 8 == 0 ? (i % 16 == 0 ? 0.6f : -0.6f) : 0.0f);
        }
        runtime->StepFrames(2);
        for (GravityObject* p : props)
            starts.push_back(p->Owner()->Position());
    }

    void Settle() { runtime->StepSeconds(2.5f); }
    void Lift() {
        for (size_t i = 0; i < props.size(); ++i) {
            props[i]->Owner()->SetPosition(starts[i]);
            if (auto* car = dynamic_cast<InertableObject*>(props[i])) car->m_DragPower = powers[i];
        }
        // The drag frames before the release have pushed the poses to the physics world already.
        engine::Physics2D::SyncTransforms();
    }
    /// The finger lifts off every prop in one frame.
    void ReleaseAll() {
        for (GravityObject* p : props)
            p->ActionUp(glm::vec3(house.Screen(p->Owner()->Position()), 0));
    }
};

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The releases themselves: ordering on Idle, three rays each, the step check and the tweens begun.
void BM_GravityReleaseEveryProp(benchmark::State& state) {
    BusyFloor f;
    for (auto _ : state) {
        f.Lift();
        const auto t0 = Clock::now();
        f.ReleaseAll();
        state.SetIterationTime(Seconds(Clock::now() - t0));
        f.Settle();
    }
    state.counters["props"] = kProps;
}
BENCHMARK(BM_GravityReleaseEveryProp)
    ->UseManualTime()
    ->Iterations(10)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The release frame and the frames after it, with every prop falling: a whole frame each (fall
// tweens, slides, depth, the physics step that follows the moving colliders).
void BM_GravityFramesWhileEveryPropFalls(benchmark::State& state) {
    BusyFloor f;
    constexpr int kFrames = 12; // 0.2 s: every fall is still running
    for (auto _ : state) {
        f.Lift();
        f.ReleaseAll();
        const auto t0 = Clock::now();
        f.runtime->StepFrames(kFrames);
        state.SetIterationTime(Seconds(Clock::now() - t0) / kFrames);
        f.Settle();
    }
}
BENCHMARK(BM_GravityFramesWhileEveryPropFalls)
    ->UseManualTime()
    ->Iterations(10)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// One downward ground ray from a prop's bottom corner, against the furnished floor.
void BM_GravityGroundRay(benchmark::State& state) {
    BusyFloor f;
    f.Lift();
    std::vector<glm::vec2> origins;
    for (GravityObject* p : f.props)
        for (int i = 0; i < 3; ++i) {
            const glm::vec3 o = p->GetBottom()->GetPointByIndex(i);
            origins.push_back({o.x, o.y});
        }
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GravityManager::CastRay(origins[k], {0, -1}, GravityObject::kGroundMask));
        k = (k + 1) % origins.size();
    }
}
BENCHMARK(BM_GravityGroundRay)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kNanosecond);

// The three rays of one fall and the choice of the nearest.
void BM_GravityFallRays(benchmark::State& state) {
    BusyFloor f;
    f.Lift();
    size_t k = 0;
    for (auto _ : state) {
        const GroundHits hits = GravityManager::CastGroundRays(*f.props[k], glm::vec3(0));
        float d = 0;
        glm::vec2 target(0);
        benchmark::DoNotOptimize(&GravityManager::CalcDistanceAndTarget(hits, d, target));
        k = (k + 1) % f.props.size();
    }
    state.counters["rays"] = 3;
}
BENCHMARK(BM_GravityFallRays)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kNanosecond);

// The same for props at rest: each ray starts on the surface it stands on (a release where it lies,
// the checks a slide makes each frame).
void BM_GravityFallRaysAtRest(benchmark::State& state) {
    BusyFloor f;
    f.Lift();
    f.ReleaseAll();
    f.Settle();
    size_t k = 0;
    for (auto _ : state) {
        const GroundHits hits = GravityManager::CastGroundRays(*f.props[k], glm::vec3(0));
        float d = 0;
        glm::vec2 target(0);
        benchmark::DoNotOptimize(&GravityManager::CalcDistanceAndTarget(hits, d, target));
        k = (k + 1) % f.props.size();
    }
    state.counters["rays"] = 3;
}
BENCHMARK(BM_GravityFallRaysAtRest)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kNanosecond);

} // namespace
