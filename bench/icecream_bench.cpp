// The ice-cream parlour in full use (the real "Game" scene, floor 1): the update half of a frame with
// every cone the stack keeps taken, each with five sprinkled balls, and a splat from each on the
// counter. build/kivo_bench --benchmark_filter=Parlour
#include <benchmark/benchmark.h>

#include "house_floor.h"

#include <memory>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/platform/headless.h"
#include "engine/render/render_module.h"
#include "engine/scene/scene_manager.h"
#include "game/frontend/main_menu.h"
#include "game/icecream/icecream.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;
/// Where the taken cones are let go: along the counter's top, above it.
constexpr float kDropLeft = 5.4f, kDropStep = 0.55f, kDropHeight = 10.5f;

struct Parlour : bench::HouseFloor {
    kivo::ObjectInstanceLimiter* stack = nullptr;


    bool Enter(benchmark::State& state) {
        if (!HouseFloor::Enter(state, 1, false)) return false;
        SceneObject* group = W().Find("House/Floor1/Props/ConeStack");
        stack = group ? group->GetComponent<kivo::ObjectInstanceLimiter>() : nullptr;
        if (!stack) state.SkipWithError("no cone stack on floor 1");
        return stack != nullptr;
    }

    /// Every cone the stack keeps taken and let fall onto the counter, each with five sprinkled balls
    /// and one more that slides off.
    void FillTheCounter() {
        SceneObject* group = stack->Owner();
        for (int n = 0; n < stack->m_MaxCount; ++n) {
            kivo::IceCreamInstanceCreator* top = nullptr;
            for (int i = 0; i < group->ChildCount() && !top; ++i)
                if (auto* c = group->Child(i)->GetComponent<kivo::IceCreamInstanceCreator>();
                    c && !c->m_Dublicated)
                    top = c;
            if (!top) return;
            top->CreateInstance();
            SceneObject* cone = top->Owner();
            cone->SetPosition({kDropLeft + kDropStep * float(n), kDropHeight, 0});
            if (auto* g = cone->GetComponent<kivo::GravityObject>()) {
                g->FindFloor(cone->Position());
                g->ApplyGravity(false);
            }
            runtime->StepSeconds(0.5f);
            auto* ice = cone->GetComponent<kivo::IceCream>();
            for (int b = 0; b <= kivo::IceCream::kStackSize; ++b)
                ice->AddIceCream(Color(0.95f, 0.7f, 0.8f, 1));
            ice->AddSift(Color::Clear());
        }
        runtime->StepSeconds(1); // everything has landed
    }
};

void BM_ParlourFrame_Update(benchmark::State& state) {
    Parlour p;
    if (!p.Enter(state)) return;
    if (state.range(0)) p.FillTheCounter(); // 0: the parlour as it starts, for comparison
    World& w = p.W();
    for (auto _ : state)
        w.Step(kFrame);
    state.counters["cones"] = p.stack->LiveCount();
}

} // namespace

BENCHMARK(BM_ParlourFrame_Update)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
