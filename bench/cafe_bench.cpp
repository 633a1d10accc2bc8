// Floor 0 of the real "Game" scene with every supply taken to its limit, two vessels pouring and the
// cafe's machines kept running (the press squeezing, the coffee machine filling, the drinks machine
// delivering, the exchanger exchanging, food in the oven): the update half of a frame (no drawing).
// build/kivo_bench --benchmark_filter=Cafe
#include <benchmark/benchmark.h>

#include "house_floor.h"

#include <memory>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/platform/headless.h"
#include "engine/render/render_module.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/scene_manager.h"
#include "game/frontend/main_menu.h"
#include "game/props/cafe_fill.h"
#include "game/props/cafe_machines.h"
#include "game/props/liquids.h"
#include "game/props/supplies.h"
#include "game/world/gravity_object.h"

namespace {
using namespace engine;
using namespace kivo;

constexpr float kFrame = 1.0f / 60.0f;
/// Frames between the fruits put into the press and between the coffee clicks.
constexpr int kPressEvery = 150, kCoffeeEvery = 300;

struct Cafe : bench::HouseFloor {
    JuiceMashine* press = nullptr;
    CoffeBoxButton* coffee = nullptr;
    DrinkBoxGroup* drinks = nullptr;
    FoodExchanger* exchanger = nullptr;
    SceneObject* cupcake = nullptr;
    SceneObject* apple = nullptr;
    std::vector<std::pair<FillWaterToGlass*, FillWaterToGlass*>> pours;
    int frame = 0;

    template <class T> T* Find(const char* path) {
        SceneObject* o = W().Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }

    bool Enter(benchmark::State& state) {
        if (!HouseFloor::Enter(state, 0, false)) return false;
        FindLimiters("House/Floor0/Props");
        press = Find<JuiceMashine>("House/Floor0/Props/JuicePress");
        coffee = Find<CoffeBoxButton>("House/Floor0/Props/CoffeeMachine/Button");
        drinks = Find<DrinkBoxGroup>("House/Floor0/Props/DrinksMachine/Queue");
        exchanger = Find<FoodExchanger>("House/Floor0/Props/FoodExchanger");
        cupcake = W().Find("House/Floor0/Props/CakePlate/Cupcake");
        apple = W().Find("House/Floor0/Props/FruitBowl/Apple");
        if (!press || !coffee || !drinks || !exchanger || !cupcake || !apple || limiters.empty()) {
            state.SkipWithError("the cafe's machines or the supplies are missing on floor 0");
            return false;
        }
        return true;
    }

    /// Two glasses, each with a full jug-like giver touching it.
    void StartPours() {
        const SceneObject* glass = W().Find("House/Floor0/Props/JuiceGlass");
        for (int i = 0; i < 2; ++i) {
            const glm::vec3 at(-4.2f + 3.8f * float(i), 1.75f, 0); // on the two cafe tables
            SceneObject* to = Instantiate(*glass, at, glm::quat(1, 0, 0, 0), glass->Parent());
            SceneObject* from =
                Instantiate(*glass, at + glm::vec3(0.2f, 0.1f, 0), glm::quat(1, 0, 0, 0), glass->Parent());
            auto* giver = from->GetComponent<FillWaterToGlass>();
            auto* receiver = to->GetComponent<FillWaterToGlass>();
            giver->m_CanGiveWater = true;
            giver->m_Glass = receiver;
            giver->m_Entered = true;
            pours.emplace_back(giver, receiver);
        }
        runtime->StepFrames(2);
    }

    void Fill() {
        TakeAllToLimit();
        StartPours();
        runtime->StepSeconds(1);
    }

    /// One frame of play: the pours go on, and each machine is given something to do when it is free.
    void Drive() {
        for (auto& [giver, receiver] : pours) {
            if (giver->IsEmpty() || receiver->IsFull()) {
                giver->m_Value = 1;
                receiver->m_Value = 0;
            }
            giver->PourStep(kFrame);
        }
        if (drinks->m_CanCreate) drinks->ActionClick(glm::vec3(0));
        if (exchanger->m_CanChange) {
            SceneObject* cake =
                Instantiate(*cupcake, cupcake->Position(), glm::quat(1, 0, 0, 0), cupcake->Parent());
            exchanger->Accept(cake);
        }
        if (frame % kPressEvery == 0) {
            SceneObject* fruit = Instantiate(*apple, press->Owner()->Position(), glm::quat(1, 0, 0, 0),
                                             press->Owner()->Parent());
            press->Accept(fruit);
        }
        if (frame % kCoffeeEvery == 0) coffee->ActionClick(glm::vec3(0));
        ++frame;
    }
};

void BM_CafeKitchenFloorFrame_Update(benchmark::State& state) {
    Cafe c;
    if (!c.Enter(state)) return;
    c.Fill();
    World& w = c.W();
    for (auto _ : state) {
        c.Drive();
        w.Step(kFrame);
    }
    state.counters["frames"] = double(c.frame);
    state.counters["juice"] = double(c.pours.empty() ? 0 : c.press->Streams());
    if (auto* cups = c.coffee->m_Cups.Get()) state.counters["cups"] = double(cups->LiveCount());
    if (auto* made = c.exchanger->GetComponent<ObjectInstanceLimiter>())
        state.counters["products"] = made->LiveCount();
}

} // namespace

BENCHMARK(BM_CafeKitchenFloorFrame_Update)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
