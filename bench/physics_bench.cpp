#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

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
constexpr float kWidth = 40, kHeight = 22.5f;

struct Drift {
    std::vector<glm::vec2> pos, vel;
    explicit Drift(int n) {
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return (float)(seed >> 8) / (float)(1u << 24);
        };
        for (int i = 0; i < n; ++i) {
            pos.push_back({next() * kWidth, next() * kHeight});
            const float a = next() * 6.2831853f, speed = 0.05f + 0.1f * next(); // units per step
            vel.push_back({speed * std::cos(a), speed * std::sin(a)});
        }
    }
    void Advance() {
        for (size_t i = 0; i < pos.size(); ++i) {
            glm::vec2& p = pos[i];
            glm::vec2& v = vel[i];
            p += v;
            if (p.x < 0 || p.x > kWidth) v.x = -v.x;
            if (p.y < 0 || p.y > kHeight) v.y = -v.y;
        }
    }
};

class Counter : public Component {
public:
    int64_t* begins = nullptr;
    int64_t* ends = nullptr;
    void OnTriggerBegin(Collider2D&) override { ++*begins; }
    void OnTriggerEnd(Collider2D&) override { ++*ends; }
};

// Our layer: scene objects with a trigger box and a component counting the calls.
struct OurScene {
    World world;
    PhysicsWorld* physics;
    std::vector<SceneObject*> objects;
    Drift drift{kObjects};
    int64_t begins = 0, ends = 0;

    OurScene() {
        LogCapture::SetEcho(false);
        world.MakeCurrent();
        physics = &PhysicsWorld::Of(world);
        for (int i = 0; i < kObjects; ++i) {
            SceneObject* o = world.CreateObject("T");
            o->SetPosition({drift.pos[i], 0});
            o->AddComponent<BoxCollider2D>()->SetTrigger(true);
            auto* c = o->AddComponent<Counter>();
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

// Bare Box2D doing the same job: dynamic bodies, gravity scale 0, no sleeping, a filter admitting only
// pairs with a sensor, moved with SetTransform, a listener counting.
struct BareScene : b2ContactFilter, b2ContactListener {
    b2World world{b2Vec2(0, 0)};
    std::vector<b2Body*> bodies;
    Drift drift{kObjects};
    float dt;
    int64_t begins = 0, ends = 0;

    explicit BareScene(float timeStep) : dt(timeStep) {
        world.SetAllowSleeping(false);
        world.SetContactFilter(this);
        world.SetContactListener(this);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        for (int i = 0; i < kObjects; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.gravityScale = 0;
            def.fixedRotation = true;
            def.allowSleep = false;
            def.position = {drift.pos[i].x, drift.pos[i].y};
            b2Body* b = world.CreateBody(&def);
            b2FixtureDef fd;
            fd.shape = &box;
            fd.isSensor = true;
            b->CreateFixture(&fd);
            bodies.push_back(b);
        }
        world.Step(dt, 1, 1);
    }
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return a->IsSensor() || b->IsSensor(); }
    void BeginContact(b2Contact*) override { ++begins; }
    void EndContact(b2Contact*) override { ++ends; }
    void Move() {
        drift.Advance();
        for (size_t i = 0; i < bodies.size(); ++i)
            bodies[i]->SetTransform({drift.pos[i].x, drift.pos[i].y}, 0);
    }
    void Step() { world.Step(dt, 1, 1); }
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
