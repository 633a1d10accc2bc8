// The kitchen with every supply taken to its limit (the real "Game" scene, floor 0): the update half of
// a frame with all taken items lying about, and one more take from the bowl at its limit (the copy,
// the limiter's choice, the oldest item's removal). build/kivo_bench --benchmark_filter=Supplies
#include <benchmark/benchmark.h>

#include "house_floor.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/platform/headless.h"
#include "engine/render/render_module.h"
#include "engine/scene/scene_manager.h"
#include "game/frontend/main_menu.h"
#include "game/props/supplies.h"
#include "game/world/gravity_object.h"

namespace {
using namespace engine;
using kivo::ObjectInstanceCreator;
using kivo::ObjectInstanceLimiter;

constexpr float kFrame = 1.0f / 60.0f;

struct Kitchen : bench::HouseFloor {
    bool Enter(benchmark::State& state) {
        if (!HouseFloor::Enter(state, 0, false)) return false;
        FindLimiters("House/Floor0/Props");
        if (limiters.empty()) {
            state.SkipWithError("no supplies on floor 0");
            return false;
        }
        return true;
    }

    void FillToLimit() {
        TakeAllToLimit();
        runtime->StepSeconds(1); // everything has landed
    }

    int Taken() const {
        int n = 0;
        for (const ObjectInstanceLimiter* l : limiters)
            n += l->LiveCount();
        return n;
    }
};

void BM_SuppliesKitchenFrame_Update(benchmark::State& state) {
    Kitchen k;
    if (!k.Enter(state)) return;
    if (state.range(0)) k.FillToLimit(); // 0: the kitchen as it starts, for comparison
    World& w = k.W();
    for (auto _ : state)
        w.Step(kFrame);
    state.counters["taken_items"] = k.Taken();
}

void BM_SuppliesTakeAtTheLimit(benchmark::State& state) {
    Kitchen k;
    if (!k.Enter(state)) return;
    k.FillToLimit();
    ObjectInstanceLimiter* bowl = k.limiters.front();
    World& w = k.W();
    for (auto _ : state) {
        k.TakeOne(bowl);
        w.Step(kFrame); // the oldest goes at the end of this frame
    }
    state.counters["bowl_items"] = bowl->LiveCount();
}

} // namespace

BENCHMARK(BM_SuppliesKitchenFrame_Update)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
BENCHMARK(BM_SuppliesTakeAtTheLimit)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly();
