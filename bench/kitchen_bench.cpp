// The kitchen cooking (the real "Game" scene, floor 0): the update half of a frame with the fire high,
// the oven baking a rolled pizza with its toppings, and a full stack of cookies on the plate.
// build/kivo_bench --benchmark_filter=Kitchen
#include <benchmark/benchmark.h>

#include "house_floor.h"

#include <memory>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/platform/headless.h"
#include "engine/render/render_module.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/scene_manager.h"
#include "game/attachments/snapper.h"
#include "game/frontend/main_menu.h"
#include "game/kitchen/kitchen_food.h"
#include "game/kitchen/pizza.h"
#include "game/props/supplies.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;
/// Cookies in the full stack, the plate's two included.
constexpr int kStack = 12;
constexpr const char* kProps = "House/Floor0/Props/";

struct Kitchen : bench::HouseFloor {
    kivo::FlameResizer* fire = nullptr;
    kivo::PicaBake* oven = nullptr;

    SceneObject* Prop(const std::string& path) { return W().Find(std::string(kProps) + path); }

    bool Enter(benchmark::State& state) {
        if (!HouseFloor::Enter(state, 0, false)) return false;
        SceneObject* f = Prop("PizzaOven/Fire");
        SceneObject* o = Prop("PizzaOven");
        fire = f ? f->GetComponent<kivo::FlameResizer>() : nullptr;
        oven = o ? o->GetComponent<kivo::PicaBake>() : nullptr;
        if (!fire || !oven) {
            state.SkipWithError("no pizza oven on floor 0");
            return false;
        }
        return true;
    }

    /// A dough taken, rolled, topped and put in the oven; the fire fed to its highest.
    bool Bake(benchmark::State& state) {
        SceneObject* pile = Prop("DoughPile/Dough");
        auto* creator = pile ? pile->GetComponent<kivo::ObjectInstanceCreator>() : nullptr;
        SceneObject* slot = Prop("PizzaOven/Slot");
        auto* holder = slot ? slot->GetComponent<kivo::SnapperHolder>() : nullptr;
        if (!creator || !holder) {
            state.SkipWithError("no dough pile or oven slot");
            return false;
        }
        creator->CreateInstance(); // `pile` is the taken dough now
        pile->GetComponent<kivo::Dough>()->Roll();
        for (const char* topping : {"Tomato", "Mushroom", "Cheese"})
            if (SceneObject* t = Prop(std::string("Toppings/") + topping))
                if (SceneObject* copy = Instantiate(*t, pile)) copy->SetLocalPosition({0.2f, 0.1f, -0.01f});
        holder->SnapDelegate(pile->GetComponent<kivo::Snapper>(), false);
        for (int i = 0; i < 3; ++i)
            fire->IncreaseFlames();
        runtime->StepSeconds(1);
        if (!oven->ShouldBake()) {
            state.SkipWithError("the oven does not bake");
            return false;
        }
        return true;
    }

    /// Cookies stacked one on another on the plate's two, each through the stacking tween.
    bool FullStack(benchmark::State& state) {
        SceneObject* first = Prop("Plate/Cookie (1)/Cookie (2)");
        auto* top = first ? first->GetComponent<kivo::PlaceSameObjetOnAnother>() : nullptr;
        if (!top) {
            state.SkipWithError("no cookies on the plate");
            return false;
        }
        for (int i = 3; i <= kStack; ++i) {
            SceneObject* c = Instantiate(*first, first->Position() + glm::vec3(0, 0.5f, 0), glm::quat(1, 0, 0, 0),
                                         W().Find("House/Floor0/Props"));
            c->SetName("Cookie (" + std::to_string(i) + ")");
            // The clone of the top carries no piece of its own above it.
            for (int k = c->ChildCount() - 1; k >= 0; --k)
                if (c->Child(k)->GetComponent<kivo::PlaceSameObjetOnAnother>()) Destroy(c->Child(k));
            auto* piece = c->GetComponent<kivo::PlaceSameObjetOnAnother>();
            piece->m_SnappedTop = nullptr;
            piece->m_SnappedBelow = nullptr;
            runtime->StepFrames(1);
            piece->m_InTrigger = 1;
            piece->SnapToObject(top);
            runtime->StepSeconds(0.5f);
            top = piece;
        }
        return true;
    }

    /// Keeps the fire at its highest between iterations, as a child feeding it would.
    void Feed() {
        if (fire->m_Timer < 1) fire->IncreaseFlames();
    }
};

void BM_KitchenCookingFrame_Update(benchmark::State& state) {
    Kitchen k;
    if (!k.Enter(state)) return;
    if (state.range(0) && !(k.Bake(state) && k.FullStack(state))) return; // 0: the kitchen at rest
    World& w = k.W();
    for (auto _ : state) {
        k.Feed();
        w.Step(kFrame);
    }
    state.counters["baking"] = k.oven->ShouldBake() ? 1 : 0;
}

} // namespace

BENCHMARK(BM_KitchenCookingFrame_Update)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
