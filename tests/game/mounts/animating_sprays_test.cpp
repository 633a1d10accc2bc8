/*
 * Tests what a mount does to the doll that carries it, and what a spray does to the doll in front
 * of it. The mount tests put a toy on the doll's body or hand and read the doll's animation state
 * and lock before and after release. The spray tests place a perfume or dryer beside the doll,
 * call Spray by hand and step frames, because the repeat depends on elapsed time. Some results are
 * read from the doll or the spray's m_LastTarget, others by counting captured log lines.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/characters/zones_rig.h"
#include "game/mounts/animating_mount.h"
#include "game/mounts/spray_mounts.h"

namespace kivo {
namespace {

using test::ZoneTest;

// The whole text must match, so "play" does not count a longer line that merely contains it. Each
// match adds 1, since the comparison yields a bool.
int CountLogged(const std::string& line) {
    int n = 0;
    for (const engine::LogLine& l : engine::LogCapture::Lines())
        n += l.text == line;
    return n;
}

// One row of the lock test: locking is the flag set on the mount, locks is what the doll must show
// once it is mounted. They differ when the state name is empty: true goes in, false is expected.
struct StateCase {
    const char* name;
    const char* state;
    bool locking;
    bool locks;
};

class AnimatingMountTest : public ZoneTest, public ::testing::WithParamInterface<StateCase> {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        m_Doll = MakeZonedDoll(0);
        Settle();
    }
    Zones m_Doll;
};

TEST_P(AnimatingMountTest, TheMountHoldsItsStateAndItsLockExactlyWhileItIsOn) {
    const StateCase& c = GetParam();
    auto* toy = MakeMount<AnimatingMount>("Toy", 3, MountType::Body);
    toy->m_AnimationStateName = c.state;
    toy->m_LockingAnimation = c.locking;
    Frames(1);
    m_Doll.body->MountStep(toy);
    EXPECT_EQ(m_Doll.doll->m_LockedAnimation, c.locks);
    EXPECT_EQ(m_Doll.doll->m_AnimationStateName, c.state);
    // The std::string makes this a comparison of text; two const char pointers would be compared
    // by address.
    EXPECT_EQ(m_Doll.doll->m_AnimationStateValue, std::string(c.state) != "");
    m_Doll.body->ReleaseObject(toy, false);
    EXPECT_FALSE(m_Doll.doll->m_LockedAnimation);
    EXPECT_FALSE(m_Doll.doll->m_AnimationStateValue);
}

INSTANTIATE_TEST_SUITE_P(Mounts, AnimatingMountTest,
                         ::testing::Values(StateCase{"EmptyStateNeverLocks", "", true, false},
                                           StateCase{"NamedLockingState", "SkateRide", true, true},
                                           StateCase{"NamedFreeState", "SkateRide", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST_F on the parameterized fixture runs once and has no parameter, so GetParam must not
// be called here.
TEST_F(AnimatingMountTest, AMountWithoutAStateDoesNotLiftAnotherOnesLock) {
    auto* rope = MakeMount<AnimatingMount>("Rope", 3, MountType::Body);
    rope->m_AnimationStateName = "SkateRide";
    rope->m_LockingAnimation = true;
    auto* ball = MakeMount<AnimatingMount>("Ball", -3, MountType::RightHand);
    ball->m_LockingAnimation = true;
    Frames(1);
    m_Doll.body->MountStep(rope);
    // The visual calls are made directly, so the ball touches the doll without a full mount and
    // release. It asks for a lock but names no state, and its reset must leave the rope's lock
    // alone.
    ball->ApplyMountVisual(m_Doll.right);
    ball->ResetVisual(m_Doll.right);
    EXPECT_TRUE(m_Doll.doll->m_LockedAnimation);
}

TEST_F(AnimatingMountTest, AJumpRopeRunsItsOwnControllerOnTheBodyBoneWhileMounted) {
    auto* rope = MakeMount<RopeJump>("Rope", 3, MountType::Body);
    auto* controller = rope->Owner()->AddComponent<engine::Animator>();
    controller->SetController(engine::AnimatorController::FromJsonText(
        R"({"parameters": [{"name": "InHands", "type": "bool"}, {"name": "OnGround", "type": "bool"}],
            "layers": [{"name": "Base", "states": [{"name": "Lie"}]}]})",
        "rope"));
    engine::SceneObject* sparkle = W().CreateObject("Particle1", rope->Owner());
    // Hidden first, so that being active after the mount can only come from the mount.
    sparkle->SetActive(false);
    Frames(2);
    EXPECT_FALSE(controller->Enabled());
    m_Doll.body->MountStep(rope);
    EXPECT_EQ(rope->Owner()->Parent(), m_Doll.doll->Owner()->Find("Body1"));
    EXPECT_TRUE(controller->Enabled());
    EXPECT_TRUE(controller->GetBool("InHands"));
    EXPECT_TRUE(sparkle->ActiveSelf());
    m_Doll.body->ReleaseObject(rope, false);
    EXPECT_FALSE(controller->Enabled());
    EXPECT_FALSE(controller->GetBool("InHands"));
    EXPECT_FALSE(sparkle->ActiveSelf());
}

// ---- perfume and dryer ---------------------------------------------------------------------------------

class PerfumeTest : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        m_Doll = MakeZonedDoll(0);
        Settle();
    }
    /// A perfume held 0.3 left of the doll's side, spraying to the right.
    template <class T> T* Hold(const std::string& name) {
        T* p = MakeMount<T>(name, -3, MountType::RightHand, {0.2f, 0.2f});
        // The layer is a bit mask, hence the shift of the layer index.
        p->m_CharacterLayer = 1 << Character::kRestLayer;
        p->m_SprayEmotion = ExpressionType::Laugh;
        p->m_Loop = true;
        Frames(1);
        p->Owner()->SetPosition({-0.8f, 1.8f, 0});
        return p;
    }
    Zones m_Doll;
};

TEST_F(PerfumeTest, ADollInTheSprayPullsItsFaceAgainEveryOneAndAHalfSeconds) {
    auto* perfume = Hold<Parfume>("Perfume");
    perfume->Spray();
    EXPECT_EQ(perfume->m_LastTarget.Get(), m_Doll.doll);
    for (int frame = 0; frame < 100; ++frame) { // 1.67 s of spraying
        perfume->Spray();
        Frames(1);
    }
    // The Spray before the loop accounts for the first play. The second follows the 1.5 s mark,
    // about frame 90 of 100, and a third would need 3 s. For the same reason only one end is
    // logged.
    EXPECT_EQ(CountLogged("play"), 2);
    EXPECT_EQ(CountLogged("end anim"), 1);
}

TEST_F(PerfumeTest, APerfumePutAwayMidSprayForgetsItsTargetSoItWorksAgainLater) {
    auto* perfume = Hold<Parfume>("Perfume");
    perfume->Spray();
    ASSERT_EQ(perfume->m_LastTarget.Get(), m_Doll.doll);
    perfume->Owner()->SetActive(false); // the clearing routine stops with it
    // No frame has run since the deactivation, so the target is cleared at once. Were it kept, the
    // later Spray would meet the same target and the play count would stay at 1.
    EXPECT_EQ(perfume->m_LastTarget.Get(), nullptr);
    R().StepSeconds(2);
    perfume->Owner()->SetActive(true);
    perfume->Spray();
    EXPECT_EQ(CountLogged("play"), 2);
}

TEST_F(PerfumeTest, TheSprayForgetsADollItNoLongerReaches) {
    auto* perfume = Hold<Parfume>("Perfume");
    perfume->m_Loop = false;
    perfume->Spray();
    // No frame passes between the two Spray calls, so the timed clearing cannot be what empties
    // the target; the second Spray does it by finding nobody.
    perfume->Owner()->SetPosition({-3, 1.8f, 0});
    perfume->Spray();
    EXPECT_EQ(perfume->m_LastTarget.Get(), nullptr);
}

TEST_F(PerfumeTest, TheDryerClosesTheEyesOnTheHairAndOpensThemWhenItLeaves) {
    engine::SceneObject* hairTrigger = W().CreateObject("HairTrigger", m_Doll.head->Owner());
    // The dryer reaches the hair's own layer, not the doll's body in front of it.
    constexpr int kHairLayer = 23;
    hairTrigger->SetLayer(kHairLayer);
    hairTrigger->SetPosition({0, 2.9f, 0});
    hairTrigger->AddComponent<engine::BoxCollider2D>()->SetSize({0.6f, 0.6f});
    auto* dryer = Hold<HairDryerMovable>("Dryer");
    dryer->m_CharacterLayer = 1 << kHairLayer;
    dryer->Owner()->SetPosition({-1.5f, 2.9f, 0});
    Frames(1);
    engine::Animator* eyes = m_Doll.doll->EyesAnimator();
    dryer->Spray();
    // The collider hit belongs to a child of the head, yet the recorded target is the doll itself.
    EXPECT_EQ(dryer->m_LastTarget.Get(), m_Doll.doll);
    EXPECT_TRUE(eyes->GetBool("Close"));
    for (int frame = 0; frame < 100; ++frame) {
        dryer->Spray();
        Frames(1);
    }
    // Once every 1.5 s, not once a frame after the first 1.5 s.
    EXPECT_EQ(CountLogged("end anim"), 1);
    dryer->Owner()->SetPosition({-5, 2.9f, 0});
    dryer->Spray();
    EXPECT_EQ(dryer->m_LastTarget.Get(), nullptr);
    EXPECT_FALSE(eyes->GetBool("Close"));
}

} // namespace
} // namespace kivo
