#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"

using namespace engine;

namespace {

// 1,000 one-unit trigger boxes drifting over a 40 x 22.5 room (about four neighbours each), every one
// moved every step and bouncing off the walls. Both sides run the very same motion.
constexpr int kObjects = 1000;

// Our layer: scene objects with a trigger box and a component counting the calls.
struct OurScene {
    World world;
    PhysicsWorld* physics;
    std::vector<SceneObject*> objects;
    bench::Drift drift{kObjects};
    int64_t begins = 0, ends = 0;

    OurScene() {
        LogCapture::SetEcho(false);
        world.MakeCurrent();
        physics = &PhysicsWorld::Of(world);
        for (int i = 0; i < kObjects; ++i) {
            SceneObject* o = world.CreateObject("T");
            o->SetPosition({drift.pos[i], 0});
            o->AddComponent<BoxCollider2D>()->SetTrigger(true);
            auto* c = o->AddComponent<bench::TriggerCounter>();
            c->begins = &begins;
            c->ends = &ends;
            objects.push_back(o);
        }
        physics->AfterFixedUpdate(world);
    }
    void Move() {
        drift.Advance();
        for (size_t i = 0; i < objects.size(); ++i)
            objects[i]->SetPosition({drift.pos[i], 0});
    }
    void Step() { physics->AfterFixedUpdate(world); }
};

// Bare Box2D doing the same job, on the same motion.
struct BareScene : bench::BareTriggers {
    bench::Drift drift;

    explicit BareScene(float timeStep) : BareScene(timeStep, bench::Drift(kObjects)) {}
    void Move() {
        drift.Advance();
        MoveTo(drift.pos);
    }

private:
    BareScene(float timeStep, bench::Drift start)
        : BareTriggers(start.pos, timeStep), drift(std::move(start)) {}
};

template <class Scene> void Report(benchmark::State& state, const Scene& s) {
    const double steps = (double)state.iterations();
    state.counters["begins_per_step"] = (double)s.begins / steps;
    state.counters["ends_per_step"] = (double)s.ends / steps;
}

void BM_PhysicsStepMoving_Ours(benchmark::State& state) {
    OurScene s;
    s.begins = s.ends = 0;
    for (auto _ : state) {
        s.Move();
        s.Step();
    }
    Report(state, s);
    state.counters["touching_pairs"] = s.physics->TouchingPairCount();
}
BENCHMARK(BM_PhysicsStepMoving_Ours)->Unit(benchmark::kMicrosecond);

// Arg: 1 = Box2D's full step of 0.02 s, 0 = a zero step (pairs and contacts only, no solver).
void BM_PhysicsStepMoving_BareBox2D(benchmark::State& state) {
    BareScene s(state.range(0) ? kFixedDeltaTime : 0.f);
    s.begins = s.ends = 0;
    for (auto _ : state) {
        s.Move();
        s.Step();
    }
    Report(state, s);
}
BENCHMARK(BM_PhysicsStepMoving_BareBox2D)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The two side by side in one loop, so the ratio comes from one run. Arg as above for the bare side.
void BM_PhysicsStepMoving_Ratio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    OurScene ours;
    BareScene bare(state.range(0) ? kFixedDeltaTime : 0.f);
    double tOurs = 0, tBare = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours.Move();
        ours.Step();
        const auto t1 = Clock::now();
        bare.Move();
        bare.Step();
        const auto t2 = Clock::now();
        tOurs += std::chrono::duration<double, std::micro>(t1 - t0).count();
        tBare += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    const double n = (double)state.iterations();
    state.counters["ours_us"] = tOurs / n;
    state.counters["bare_us"] = tBare / n;
    state.counters["ratio"] = tBare > 0 ? tOurs / tBare : 0;
    // Each of our pairs calls a counter on both of its objects.
    state.counters["same_events"] = ours.begins == 2 * bare.begins && ours.ends == 2 * bare.ends;
}
BENCHMARK(BM_PhysicsStepMoving_Ratio)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The same 1,000 triggers at rest. Arg 1: spread as above, so ~2,000 pairs keep touching and each gets
// its stay calls; arg 0: laid out apart, so nothing touches.
void BM_PhysicsStepResting_Ours(benchmark::State& state) {
    OurScene s;
    if (!state.range(0)) {
        for (int i = 0; i < kObjects; ++i)
            s.objects[(size_t)i]->SetPosition({(i % 40) * 2.f, (i / 40) * 2.f, 0});
        s.Step();
    }
    s.Step();
    for (auto _ : state)
        s.Step();
    state.counters["touching_pairs"] = s.physics->TouchingPairCount();
    state.counters["pushed_per_step"] = s.physics->LastStep().pushed;
}
BENCHMARK(BM_PhysicsStepResting_Ours)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepResting_BareBox2D(benchmark::State& state) {
    BareScene s(kFixedDeltaTime);
    for (auto _ : state)
        s.Step();
}
BENCHMARK(BM_PhysicsStepResting_BareBox2D)->Unit(benchmark::kMicrosecond);

} // namespace
