#include <benchmark/benchmark.h>

#include <string>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

constexpr int kAnimators = 100;
constexpr int kBones = 10;

// Ten bones, each with a four-key smooth curve: a body clip turns them, an upper clip lifts them.
std::string RigClip(const char* property, float amplitude) {
    std::string curves;
    for (int b = 0; b < kBones; ++b) {
        if (b) curves += ",";
        const std::string a = std::to_string(amplitude * (1 + b * 0.1f));
        curves += R"({"path":"Bone)" + std::to_string(b) + R"(","property":")" + property +
                  R"(","keys":[[0,0],[0.25,)" + a + "],[0.5,-" + a + "],[1,0]]}";
    }
    return R"({"length":1,"loop":true,"curves":[)" + curves + "]}";
}

struct Scene {
    engine::World world;
    std::vector<engine::Animator*> animators;

    Scene() {
        engine::LogCapture::SetEcho(false);
        world.MakeCurrent();
        engine::AssetDatabase::Add(
            "anim", "bench/turn",
            engine::AnimationClip::FromJsonText(RigClip("localEulerAngles.z", 20), "turn"));
        engine::AssetDatabase::Add(
            "anim", "bench/lift",
            engine::AnimationClip::FromJsonText(RigClip("localPosition.y", 0.2f), "lift"));
        auto controller = engine::AnimatorController::FromJsonText(R"({
            "parameters": [{"name": "DragPowerHorizontal", "type": "float"}],
            "layers": [{"name": "Body", "states": [{"name": "Idle", "clip": "bench/turn"}]},
                       {"name": "Drag", "weight": 0.5, "states": [{"name": "Lift", "clip": "bench/lift"}]}]
        })",
                                                                   "bench");
        for (int i = 0; i < kAnimators; ++i) {
            engine::SceneObject* o = world.CreateObject("Doll" + std::to_string(i));
            for (int b = 0; b < kBones; ++b)
                world.CreateObject("Bone" + std::to_string(b), o);
            auto* a = o->AddComponent<engine::Animator>();
            a->SetController(controller);
            a->SetPlaybackSpeed(0.9f + 0.002f * i); // out of step, as the dolls are
            animators.push_back(a);
        }
        world.Step(1 / 60.f); // binds
    }
};

// A floor full of dolls: 100 animators, two layers of ten curves each, every frame.
void BM_Animators100TwoLayers(benchmark::State& state) {
    Scene s;
    for (auto _ : state)
        s.world.Step(1 / 60.f);
    state.SetItemsProcessed(state.iterations() * kAnimators);
}
BENCHMARK(BM_Animators100TwoLayers);

// The same dolls at rest: their animators switched off cost the frame nothing.
void BM_Animators100Disabled(benchmark::State& state) {
    Scene s;
    for (auto* a : s.animators)
        a->SetEnabled(false);
    for (auto _ : state)
        s.world.Step(1 / 60.f);
    state.SetItemsProcessed(state.iterations() * kAnimators);
}
BENCHMARK(BM_Animators100Disabled);

} // namespace
