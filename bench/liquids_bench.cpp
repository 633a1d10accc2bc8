// The café on floor 0 of the real "Game" scene with two bottles held pouring into two glasses (the
// levels refilled as they run out, so the pours never stop): the update half of a frame, against the
// same café at rest. build/kivo_bench --benchmark_filter=Liquids
#include <benchmark/benchmark.h>

#include "house_floor.h"

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/platform/headless.h"
#include "engine/render/render_module.h"
#include "engine/scene/scene_manager.h"
#include "game/frontend/main_menu.h"
#include "game/props/liquids.h"

namespace {

using namespace engine;
using kivo::FillWaterToGlass;

constexpr float kFrame = 1.0f / 60.0f;
/// Where a pouring bottle is held from its glass: beside it and a little above.
constexpr glm::vec3 kHeldFromGlass{-0.18f, 0.15f, 0};

struct Cafe : bench::HouseFloor {
    std::vector<std::pair<FillWaterToGlass*, FillWaterToGlass*>> pours; // giver, receiver


    bool Enter(benchmark::State& state) {
        if (!HouseFloor::Enter(state, 0, false)) return false;
        return true;
    }

    bool HoldPours(benchmark::State& state) {
        const char* pairs[][2] = {{"BottleJuice", "Glass"}, {"BottleMilk", "Glass2"}};
        // Each glass held up in the café's open air, well apart, with its bottle beside it.
        float x = -5.6f;
        for (const auto& p : pairs) {
            SceneObject* giver = W().Find(std::string("House/Floor0/Props/") + p[0]);
            SceneObject* glass = W().Find(std::string("House/Floor0/Props/") + p[1]);
            auto* g = giver ? giver->GetComponent<FillWaterToGlass>() : nullptr;
            auto* r = glass ? glass->GetComponent<FillWaterToGlass>() : nullptr;
            if (!g || !r) {
                state.SkipWithError("no café vessels on floor 0");
                return false;
            }
            glass->SetPosition({x, 3.2f, glass->Position().z});
            giver->SetPosition(glass->Position() + kHeldFromGlass);
            pours.emplace_back(g, r);
            x += 2;
        }
        // The contacts begin; one that began while the bottle still touched what it stood by is looked at
        // again a second later.
        runtime->StepSeconds(FillWaterToGlass::kRecheckSeconds + 0.2f);
        for (auto& [g, r] : pours)
            if (g->m_Glass.Get() != r) {
                state.SkipWithError("a bottle does not touch its glass");
                return false;
            }
        return true;
    }

    /// What the finger's hold does each frame, with the levels topped up so the pour goes on.
    void Pour() {
        for (auto& [g, r] : pours) {
            if (r->IsFull() || g->IsEmpty()) {
                g->SetWaterLevel(1);
                r->SetWaterLevel(-1);
                g->m_Distance = false; // begins again, tilt and sound and all
            }
            g->PourStep(kFrame);
        }
    }
};

void BM_LiquidsCafeFrame_Update(benchmark::State& state) {
    Cafe c;
    if (!c.Enter(state)) return;
    const bool pouring = state.range(0) != 0; // 0: the café at rest, for comparison
    if (pouring && !c.HoldPours(state)) return;
    World& w = c.W();
    for (auto _ : state) {
        if (pouring) c.Pour();
        w.Step(kFrame);
    }
    state.counters["pours"] = double(c.pours.size());
}

} // namespace

BENCHMARK(BM_LiquidsCafeFrame_Update)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
