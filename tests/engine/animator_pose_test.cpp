// What an animator's pose keeps true while it reuses work between frames: bones that other code moves
// are put back, a bone moved to another parent is still driven, and a blend's length follows its
// parameter from the frame it changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// A sixteenth of a second is exact in binary, so adding up steps brings in no rounding and the
// blend test can compare normalized times to within 1e-6.
constexpr float kDt = 1.0f / 16;
constexpr float kTol = 1e-3f;

// Puts a clip parsed from text into the asset database under the name that a controller's JSON
// refers to. SetUp clears that database first, so clips are added after the clearing and before
// the frames that play them.
void AddClip(const std::string& name, const std::string& json) {
    AssetDatabase::Add(AnimationClip::kAssetKind, name, AnimationClip::FromJsonText(json, name));
}

// Builds a doll with an arm that the playing state drives and a leg that it leaves alone, then
// runs a few frames. Each test therefore starts from a pose that is already in place, not from the
// animator's first frame.
class AnimatorPoseTest : public ::testing::Test {
protected:
    void SetUp() override {
        LogCapture::SetEcho(false);
        AssetDatabase::ClearCache();
        m_World.MakeCurrent();
        m_Doll = m_World.CreateObject("Doll");
        m_Arm = m_World.CreateObject("Arm", m_Doll);
        m_Leg = m_World.CreateObject("Leg", m_Doll);
        // Set before the animator exists, so 12 is the leg's rest angle. Being non-zero, it tells
        // a bone put back to rest from one merely reset to zero.
        m_Leg->SetLocalEulerAngles({0, 0, 12});
        // The arm holds one pose; the leg is in the controller's clips but no state plays it.
        AddClip("hold", R"({"curves":[{"path":"Arm","property":"localEulerAngles.z","keys":[[0,30]]},
                                      {"path":"Arm","property":"localPosition.x","keys":[[0,0.5]]},
                                      {"path":"Arm","property":"localScale.y","keys":[[0,2]]}]})");
        AddClip("kick", R"({"curves":[{"path":"Leg","property":"localEulerAngles.z","keys":[[0,80]]}]})");
        m_Animator = m_Doll->AddComponent<Animator>();
        m_Animator->SetController(AnimatorController::FromJsonText(
            R"({"layers": [{"states": [{"name": "Hold", "clip": "hold"}, {"name": "Kick", "clip": "kick"}]}]})",
            "pose.controller.json"));
        // Applies the same pose several times before a test touches a bone, so that the tests meet
        // work carried over from earlier frames.
        Frames(3);
    }
    // The database is static and outlives the fixture, so clips such as "hold" would otherwise
    // still be there for the next test.
    void TearDown() override { AssetDatabase::ClearCache(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            m_World.Step(kDt);
    }

    World m_World;
    // The world creates these objects and the component hangs on one of them; the fixture only
    // borrows the pointers and never deletes them.
    SceneObject* m_Doll = nullptr;
    SceneObject* m_Arm = nullptr;
    SceneObject* m_Leg = nullptr;
    Animator* m_Animator = nullptr;
};

// One way for other code to disturb a bone, paired with the check that has to hold one frame
// later. Both functions get both bones so that all rows share a signature, and a row ignores the
// one it doesn't need.
struct Meddling {
    const char* name;
    std::function<void(SceneObject& arm, SceneObject& leg)> meddle;
    std::function<void(const SceneObject& arm, const SceneObject& leg)> expectRestored;
};

// The result becomes part of the test's name, so each row's name must be unique and made of
// letters, digits or underscores.
std::string NameOf(const ::testing::TestParamInfo<Meddling>& info) {
    return info.param.name;
}

class AnimatorPoseMeddling : public AnimatorPoseTest, public ::testing::WithParamInterface<Meddling> {};

// The pose stays the same frame after frame, so nothing but the live values can tell that code
// changed a bone in between.
TEST_P(AnimatorPoseMeddling, WhatOtherCodeChangesIsPutBackNextFrame) {
    GetParam().meddle(*m_Arm, *m_Leg);
    // A single frame: the bone has to be back on the very next step, not after some later refresh.
    Frames(1);
    GetParam().expectRestored(*m_Arm, *m_Leg);
}

INSTANTIATE_TEST_SUITE_P(Animator, AnimatorPoseMeddling,
                         ::testing::Values(Meddling{"HeldAngleTurnedByCode",
                                                    [](SceneObject& arm, SceneObject&) {
                                                        arm.SetLocalEulerAngles({0, 0, -40});
                                                    },
                                                    [](const SceneObject& arm, const SceneObject&) {
                                                        EXPECT_NEAR(arm.LocalEulerAngles().z, 30, kTol);
                                                    }},
                                           Meddling{"HeldPositionMovedByCode",
                                                    [](SceneObject& arm, SceneObject&) {
                                                        arm.SetLocalPosition({3, 0, 0});
                                                    },
                                                    [](const SceneObject& arm, const SceneObject&) {
                                                        EXPECT_NEAR(arm.LocalPosition().x, 0.5f, kTol);
                                                    }},
                                           Meddling{"HeldScaleChangedByCode",
                                                    [](SceneObject& arm, SceneObject&) {
                                                        // Only y has a scale curve, so only y is checked: 1
                                                        // has to become 2 again.
                                                        arm.SetLocalScale({1, 1, 1});
                                                    },
                                                    [](const SceneObject& arm, const SceneObject&) {
                                                        EXPECT_NEAR(arm.LocalScale().y, 2, kTol);
                                                    }},
                                           Meddling{"RestingBoneTurnedByCode",
                                                    [](SceneObject&, SceneObject& leg) {
                                                        // No playing state drives the leg, yet it must
                                                        // return to its rest angle of 12, because the "kick"
                                                        // clip of the same controller has a curve for it.
                                                        leg.SetLocalEulerAngles({0, 0, 45});
                                                    },
                                                    [](const SceneObject&, const SceneObject& leg) {
                                                        EXPECT_NEAR(leg.LocalEulerAngles().z, 12, kTol);
                                                    }},
                                           Meddling{"HeldAngleTurnedBackAndForth",
                                                    [](SceneObject& arm, SceneObject&) {
                                                        // Two writes within one frame that end close to the
                                                        // held angle. The remaining half degree is far above
                                                        // kTol, so treating 30.5 as near enough to 30 would
                                                        // fail here.
                                                        arm.SetLocalEulerAngles({0, 0, 10});
                                                        arm.SetLocalEulerAngles({0, 0, 30.5f});
                                                    },
                                                    [](const SceneObject& arm, const SceneObject&) {
                                                        EXPECT_NEAR(arm.LocalEulerAngles().z, 30, kTol);
                                                    }}),
                         NameOf);

TEST_F(AnimatorPoseTest, ABoneMovedToAnotherParentIsStillDriven) {
    SceneObject* shelf = m_World.CreateObject("Shelf");
    // The arm leaves the doll's hierarchy, so the clip's path "Arm" can no longer be found by
    // walking down from the animator.
    m_Arm->SetParent(shelf, /*keepWorldPose=*/false);
    m_Arm->SetLocalEulerAngles({0, 0, -5});
    Frames(1);
    EXPECT_EQ(m_Arm->Parent(), shelf);
    EXPECT_NEAR(m_Arm->LocalEulerAngles().z, 30, kTol) << "the binding follows the object, not its path";
    // "Kick" has no curve for the arm, so the arm goes from the held 30 to its rest angle 0 while
    // the leg goes from 12 to 80, both within one frame.
    m_Animator->Play("Kick");
    Frames(1);
    EXPECT_NEAR(m_Arm->LocalEulerAngles().z, 0, kTol) << "and puts it back to rest when its state ends";
    EXPECT_NEAR(m_Leg->LocalEulerAngles().z, 80, kTol);
}

TEST_F(AnimatorPoseTest, ABlendsLengthFollowsItsParameterFromTheFrameItChanges) {
    AddClip("short",
            R"({"length":1,"loop":true,"curves":[{"property":"localPosition.y","keys":[[0,0],[1,1]]}]})");
    AddClip("long",
            R"({"length":2,"loop":true,"curves":[{"property":"localPosition.y","keys":[[0,0],[2,1]]}]})");
    // The new controller starts its state at time zero, so the frames run in SetUp don't count
    // towards the times below. Pace is still 0 here, which gives "short" the whole weight.
    m_Animator->SetController(AnimatorController::FromJsonText(R"({
        "parameters": [{"name": "Pace", "type": "float"}],
        "layers": [{"states": [{"name": "Walk", "blendTree": {"type": "1D", "parameter": "Pace", "children": [
            {"clip": "short", "threshold": 0}, {"clip": "long", "threshold": 1}]}}]}]})",
                                                               "pace.controller.json"));
    Frames(2); // a second long: 2/16 of a loop
    EXPECT_NEAR(m_Animator->GetCurrentStateNormalizedTime(0), 2 * kDt, 1e-6f);
    // The new length has to count from the next step on: 2/16 + 4/32 = 0.25. Using the old length
    // for one more frame would give 2/16 + 1/16 + 3/32 = 0.28125.
    m_Animator->SetFloat("Pace", 1);
    Frames(4); // two seconds long now: 4/32 more
    EXPECT_NEAR(m_Animator->GetCurrentStateNormalizedTime(0), 2 * kDt + 4 * kDt / 2, 1e-6f);
    // Halfway between the thresholds both clips weigh the same, so the three steps add 3/16 / 1.5
    // = 0.125 and the total is 0.375. The part of the loop already played is kept, not rescaled to
    // the new length.
    m_Animator->SetFloat("Pace", 0.5f);
    Frames(3); // half and half: 1.5 s
    EXPECT_NEAR(m_Animator->GetCurrentStateNormalizedTime(0), 2 * kDt + 2 * kDt + 3 * kDt / 1.5f, 1e-6f);
}

} // namespace
