// The music stage with four dolls playing (the real "Game" scene, floor 1): a doll at each of the
// guitar stand, the drums, the microphone and the keyboard, every instrument looping in time. The
// update half of a frame, with the stage empty (0) and in play (1).
// build/kivo_bench --benchmark_filter=Stations
#include <benchmark/benchmark.h>

#include "house_floor.h"

#include <memory>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/platform/headless.h"
#include "engine/render/render_module.h"
#include "engine/scene/prefab.h"
#include "engine/scene/scene_manager.h"
#include "game/frontend/main_menu.h"
#include "game/stations/instrument_snapper.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kStage[] = {"GuitarStand", "Drums", "MicStand", "Keyboard"};
constexpr const char* kPlayers[] = {"Doll_Kofi", "Doll_Rosa", "Doll_Lina", "Doll_Mei"};

struct Stage : bench::HouseFloor {
    int playing = 0;


    bool Enter(benchmark::State& state, bool play) {
        if (!HouseFloor::Enter(state, 1, false)) return false;
        if (!play) return true;
        SceneObject* props = W().Find("House/Floor1/Props");
        for (int i = 0; i < 4 && props; ++i) {
            SceneObject* st = props->Find(kStage[i]);
            auto* station = st ? st->GetComponent<kivo::InstrumentSnapper>() : nullptr;
            auto prefab =
                std::dynamic_pointer_cast<Prefab>(AssetDatabase::Load(Prefab::kAssetKind, kPlayers[i]));
            SceneObject* doll = prefab && prefab->Valid() ? Instantiate(*prefab) : nullptr;
            if (!station || !doll) {
                state.SkipWithError((std::string("no station or doll for ") + kStage[i]).c_str());
                return false;
            }
            doll->SetParent(props->Parent());
            doll->SetPosition(st->Position());
            runtime->StepFrames(1);
            auto* snapper = doll->GetComponent<kivo::Snapper>();
            station->SnapDelegate(snapper, true);
            station->OnSnapped(doll);
        }
        runtime->StepSeconds(1); // every player in place and playing
        for (const char* name : kStage)
            if (const SceneObject* st = props->Find(name))
                if (const auto* s = st->GetComponent<kivo::InstrumentSnapper>(); s && s->HeldDoll())
                    ++playing;
        return true;
    }
};

void BM_StationsStageFrame_Update(benchmark::State& state) {
    Stage s;
    if (!s.Enter(state, state.range(0) != 0)) return;
    World& w = s.W();
    for (auto _ : state)
        w.Step(kFrame);
    state.counters["players"] = s.playing;
}

} // namespace

BENCHMARK(BM_StationsStageFrame_Update)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
