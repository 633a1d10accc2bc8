// The family's zones watching a mount: eight real doll prefabs standing in one spot of the small test
// house, and a held-up thing (a RightHand ArmsUpMount, the kind that makes hands rise) dragged about
// over all of them, so that every zone of every doll (two hands, the body, four head zones, the feet)
// is in contact with it every frame: the contacts, the offers and re-offers, and the hand-raise
// weights of the sixteen hands. Against the same frame with the mount lying far off, so that the
// difference is what the watching costs. Argument 1: the dolls animate (the whole frame a player
// has); 0: their body, eyes and mouth controllers are taken out, which leaves the update part of the
// zones (contacts, offers, raise weights) with the physics step and the dolls' other components.
// Run with --benchmark_filter=Zones --benchmark_repetitions=9 and read the median rows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/platform/headless.h"
#include "engine/scene/prefab.h"
#include "game/characters/character.h"
#include "game/mounts/arms_up_mount.h"
#include "game/world/gravity_test_scene.h"

using namespace kivo;

namespace {

constexpr const char* kFamily[] = {"Otto", "Rosa", "Kofi", "Mei", "Lina", "Sami", "Ivy", "Bo"};
/// Where the dolls stand (their feet) and how big the dragged thing's box is: enough to cover a
/// grown-up from the feet to the hat.
constexpr glm::vec3 kSpot{0, 0.5f, 0};
constexpr glm::vec2 kMountBox{2.6f, 4.0f};
/// The dragged thing's middle above the feet: about the children's hands, so that theirs rise.
constexpr float kHeldAt = 1.2f;
/// The drag: small circles about the dolls' middle, so the hands' distances change every frame.
constexpr float kCircle = 0.3f;
constexpr float kCircleStep = 0.15f; // radians a frame

struct DressingRoom {
    std::unique_ptr<engine::HeadlessRuntime> runtime = std::make_unique<engine::HeadlessRuntime>();
    test::House house;
    std::vector<Character*> dolls;
    ArmsUpMount* mount = nullptr;
    int zones = 0;
    float angle = 0;

    DressingRoom(benchmark::State& state, bool animate) {
        engine::LogCapture::SetEcho(false);
        engine::World& w = runtime->GetWorld();
        house = test::BuildHouse(w, test::HouseOptions().WithoutGui());
        test::GroundBox(w, "Boards", -18, -0.5f, 18, 0.5f, house.floors[0]);
        for (const char* name : kFamily) {
            const auto prefab = engine::Prefab::FromName(std::string("Doll_") + name);
            if (!prefab->Valid()) {
                state.SkipWithError(("no doll prefab " + std::string(name)).c_str());
                return;
            }
            engine::SceneObject* o = engine::Instantiate(*prefab, house.floors[0]);
            o->SetPosition(kSpot);
            dolls.push_back(o->GetComponent<Character>());
            if (!animate)
                for (engine::Animator* a : o->GetComponentsInChildren<engine::Animator>())
                    a->SetController(nullptr);
            zones += int(o->GetComponentsInChildren<CharacterTrigger>().size());
        }
        mount = test::BoxProp<ArmsUpMount>(w, "Spray", Far(), house.floors[0], kMountBox);
        mount->m_Type = MountType::RightHand;
        runtime->StepSeconds(1); // past the dolls' start-up and blink pause
    }

    static glm::vec3 Far() { return {14, 3, 0}; }
    glm::vec3 Middle() const { return kSpot + glm::vec3(0, kHeldAt, 0); }

    /// Picks the mount up (as a finger would) and puts it over the dolls.
    void Hold() {
        mount->m_Pressed = true;
        mount->Owner()->SetPosition(Middle());
        runtime->StepSeconds(1.2f); // every zone has offered at least once
    }

    /// One frame; with the mount held it moves on along its circle first.
    void Frame() {
        if (mount->m_Pressed) {
            angle += kCircleStep;
            mount->Owner()->SetPosition(Middle() + kCircle * glm::vec3(std::cos(angle), std::sin(angle), 0));
        }
        runtime->StepFrame();
    }

    int RaisedHands() const {
        int n = 0;
        for (const Character* d : dolls)
            for (const CharacterTrigger* hand : {d->m_RightTrigger.Get(), d->m_LeftTrigger.Get()})
                n += hand && hand->m_CurrentHandWeight > 0 ? 1 : 0;
        return n;
    }
};

void Report(benchmark::State& state, const DressingRoom& room) {
    state.counters["dolls"] = double(room.dolls.size());
    state.counters["zones"] = room.zones;
    state.counters["raised_hands"] = room.RaisedHands();
}

void BM_Zones_EightDollsWatchingADraggedMount(benchmark::State& state) {
    DressingRoom room(state, state.range(0) != 0);
    if (state.error_occurred()) return;
    room.Hold();
    for (auto _ : state)
        room.Frame();
    Report(state, room);
}
BENCHMARK(BM_Zones_EightDollsWatchingADraggedMount)
    ->ArgName("animate")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

void BM_Zones_EightDollsNothingNear(benchmark::State& state) {
    DressingRoom room(state, state.range(0) != 0);
    if (state.error_occurred()) return;
    for (auto _ : state)
        room.Frame();
    Report(state, room);
}
BENCHMARK(BM_Zones_EightDollsNothingNear)->ArgName("animate")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
