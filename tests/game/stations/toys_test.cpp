/*
 * Exercises the arithmetic behind the keyboard's pitch, then the hoop, skateboard, microphone and
 * fire extinguisher inside a simulated house. The props are assembled from bare components under
 * the house's first floor object, and at least one frame runs before anything is touched. The
 * tests then act through simulated fingers or a direct click, step time forward, and read the
 * outcome from component fields and the log of started sounds. Since the props belong to the
 * floor, switching it off and on puts them to sleep in mid-action, which several tests use to
 * check that nothing is left half done.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/render/image_io.h"
#include "engine/render/renderers.h"
#include "engine/render/sprite.h"
#include "game/characters/zones_rig.h"
#include "game/props/toys.h"
#include "game/stations/instrument_snapper.h"
#include "game/world/gravity_test_scene.h"

namespace kivo {
namespace {

using test::ZoneTest;

// ---- the keyboard's pitch ---------------------------------------------------------------------------

struct PitchCase {
    const char* name;
    glm::vec3 tap;
    float pitch;
};

class KeyboardPitchTest : public ::testing::TestWithParam<PitchCase> {};

// GetPointFactor turns the tap into a fraction of the way from the lowest key to the highest, and
// the test maps that onto the pitch range itself. A tap at x = 1 between keys at -1 and 3 gives (1
// + 1) / 4 = 0.5, so 0.5 + 1.5 * 0.5 = 1.25.
TEST_P(KeyboardPitchTest, PitchRisesLinearlyFromTheLowestToTheHighestKey) {
    const glm::vec3 lowest{-1, 2, 0}, highest{3, 2, 0};
    const float f = Synthesizer::GetPointFactor(lowest, highest, GetParam().tap);
    const float pitch =
        Synthesizer::kLowestPitch + (Synthesizer::kHighestPitch - Synthesizer::kLowestPitch) * f;
    EXPECT_NEAR(pitch, GetParam().pitch, 1e-5f);
}

// The tap's height and depth do not count, as the case at y 2.4, z -3 shows. Taps beyond the ends
// are held at 0 and 1: x = -4 would otherwise give a factor of -0.75, and x = 9 one of 2.5.
INSTANTIATE_TEST_SUITE_P(Cases, KeyboardPitchTest,
                         ::testing::Values(PitchCase{"LowestKeyOctaveDown", {-1, 2, 0}, 0.5f},
                                           PitchCase{"HighestKeyOctaveUp", {3, 2, 0}, 2.0f},
                                           PitchCase{"Halfway", {1, 2, 0}, 1.25f},
                                           PitchCase{"HalfwayAboveTheKeys", {1, 2.4f, -3}, 1.25f},
                                           PitchCase{"LeftOfTheKeyboardStaysLowest", {-4, 2, 0}, 0.5f},
                                           PitchCase{"RightOfTheKeyboardStaysHighest", {9, 2, 0}, 2.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// With both keys at one point the span is zero, and a plain division by it would yield infinity or
// NaN. The exact comparison pins the answer to 0.
TEST(KeyboardPitch, KeysInOnePlaceGiveTheLowestNote) {
    EXPECT_EQ(Synthesizer::GetPointFactor({1, 1, 0}, {1, 1, 0}, {5, 1, 0}), 0.0f);
}

// ---- toys in the house -----------------------------------------------------------------------------

class ToyTest : public ZoneTest {
protected:
    /// A ball of `width` on the boards at x, drawn by a sprite renderer of that width.
    GravityObject* MakeBall(const std::string& name, float x, float width) {
        // Half the width above the boards' top at 0.5 makes the ball rest on them: a width of 0.4
        // puts its centre at 0.7.
        auto* g = test::BoxProp<GravityObject>(W(), name, {x, 0.5f + width / 2, 0}, m_House.floors[0],
                                               {width, width});
        g->m_PickOffset = glm::vec3(0);
        auto* r = g->Owner()->AddComponent<engine::SpriteRenderer>();
        engine::Image img;
        // At 100 pixels per unit the square image makes the sprite as wide as the box: 0.4 becomes
        // 40 pixels. The factor here and the 100 handed to Sprite::Create have to change together.
        img.width = img.height = int(width * 100);
        img.pixels.assign(size_t(img.width * img.height * 4), 255);
        r->SetSprite(engine::Sprite::Create(name, img, engine::Sprite::kDefaultPivot, 100));
        return g;
    }
    /// A hoop at (0, 4) with a 1.5 x 1 trigger, its target 0.5 below, and its two wobbles.
    BacketBall* MakeHoop() {
        engine::SceneObject* o = W().CreateObject("Hoop", m_House.floors[0]);
        o->SetPosition({0, 4, 0});
        TriggerBox(o, {1.5f, 1});
        W().CreateObject("Target", o)->SetLocalPosition({0, -0.5f, 0});
        engine::SceneObject* basket = W().CreateObject("Basketball2", o);
        engine::SceneObject* net = W().CreateObject("BasketballNet", basket);
        for (engine::SceneObject* w : {basket, net}) {
            auto* t = w->AddComponent<engine::TweenScale>();
            t->from = glm::vec3(1);
            t->to = glm::vec3(1.1f);
            t->duration = 0.2f;
            // Left enabled, the wobbles would play as soon as the hoop appears, with no ball near
            // it.
            t->SetEnabled(false);
        }
        // The hoop component goes on last, when its target and both tweens are already in place
        // beneath it.
        return o->AddComponent<BacketBall>();
    }
    // Gives the time of the first logged start of the clip, or -1 if it never played. A difference
    // of two results only means something once both clips are known to have started.
    static double StartOf(engine::World& w, const std::string& clip) {
        for (const auto& r : engine::AudioModule::Of(w).Started())
            if (r.clip == clip) return r.time;
        return -1;
    }
};

struct HoopCase {
    const char* name;
    float width;
    bool sinks;
};

// The parameter is mixed in through WithParamInterface because the house fixture already derives
// from testing::Test; TestWithParam would bring in a second copy of that base.
class HoopTest : public ToyTest, public ::testing::WithParamInterface<HoopCase> {};

// The two widths lie on either side of what the hoop lets through. Both balls are released at the
// hoop's own centre, so width alone decides between sinking and passing.
TEST_P(HoopTest, ASmallBallLetGoOverTheHoopSinksAndDropsThroughTheNet) {
    BacketBall* hoop = MakeHoop();
    GravityObject* ball = MakeBall("Ball", 4, GetParam().width);
    Frames(1);
    Drop(ball, {0, 4, 0});
    R().StepSeconds(0.1f);
    // Checked shortly after the release and again 1.5 seconds later, so that a late capture on the
    // way down would show too.
    if (!GetParam().sinks) {
        EXPECT_EQ(test::CountClip(W(), "BallIn"), 0);
        R().StepSeconds(1.5f);
        EXPECT_EQ(test::CountClip(W(), "BallIn"), 0) << "it passes over the hoop";
        return;
    }
    // Gravity is off while the ball is moved into the hoop, otherwise falling would compete with
    // that flight. It has to be back on for the landing checked at the end.
    EXPECT_FALSE(ball->m_UseGravity) << "flying into the hoop";
    R().StepSeconds(hoop->animDur + 0.3f);
    // These are asserts because StartOf returns -1 for a silent clip, and the delay below would
    // then be computed from that.
    ASSERT_EQ(test::CountClip(W(), "BallIn"), 1);
    ASSERT_EQ(test::CountClip(W(), "Ball3"), 1);
    EXPECT_NEAR(StartOf(W(), "Ball3") - StartOf(W(), "BallIn"), BacketBall::kNetSoundDelay, 0.02);
    R().StepSeconds(1.5f);
    EXPECT_TRUE(ball->m_UseGravity);
    EXPECT_NEAR(test::BottomY(*ball), 0.5f, 1e-3f) << "and lands on the boards below";
}

INSTANTIATE_TEST_SUITE_P(Cases, HoopTest,
                         ::testing::Values(HoopCase{"SmallBall", 0.4f, true},
                                           HoopCase{"WideBall", 0.7f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToyTest, ABallLeavingTheHoopTakesNothingFromAnotherBallStillOverIt) {
    BacketBall* hoop = MakeHoop();
    GravityObject* first = MakeBall("First", 4, 0.4f);
    GravityObject* second = MakeBall("Second", 6, 0.4f);
    Frames(1);
    // The first ball sinks once here, which accounts for one of the two BallIn sounds counted at
    // the end. The extra 1.5 seconds let it drop to the boards, where finger 1 picks it up.
    Carry(first, {0, 4, 0});
    LetGo({0, 4, 0});
    R().StepSeconds(hoop->animDur + 1.5f);
    // Held 0.3 off centre, inside a trigger that reaches 0.75 to each side. Finger 0 keeps holding
    // this ball while finger 1 moves the other one.
    Carry(second, {0.3f, 4, 0});
    // The first ball is carried over and away again while the second still waits over the hoop.
    R().TouchDown(1, ScreenOf(first->Owner()->Position()));
    Frames(1);
    R().TouchMove(1, ScreenOf({0, 4, 0}));
    Frames(3);
    R().TouchMove(1, ScreenOf({8, 4, 0}));
    Frames(3);
    R().TouchUp(1, ScreenOf({8, 4, 0}));
    Frames(1);
    // A ball over the hoop carries the hoop's entry in its release event. When the first ball
    // leaves, only its own entry may go; losing the second ball's would make the release below do
    // nothing.
    EXPECT_TRUE(second->m_ExtraUpEvent.Contains(hoop->Owner()));
    LetGo({0.3f, 4, 0});
    R().StepSeconds(hoop->animDur + 0.3f);
    EXPECT_EQ(test::CountClip(W(), "BallIn"), 2);
}

TEST_F(ToyTest, ABallFlyingInWhenTheFloorSleepsArrivesAndFalls) {
    BacketBall* hoop = MakeHoop();
    GravityObject* ball = MakeBall("Ball", 4, 0.4f);
    Frames(1);
    // Two frames after the drop the ball is still on its way into the hoop. A flight simply
    // abandoned when the floor sleeps would leave gravity off and the ball hanging in the air
    // after waking.
    Drop(ball, {0, 4, 0});
    Frames(2);
    m_House.floors[0]->SetActive(false);
    Frames(1);
    m_House.floors[0]->SetActive(true);
    R().StepSeconds(1.5f);
    EXPECT_TRUE(ball->m_UseGravity);
    EXPECT_NEAR(test::BottomY(*ball), 0.5f, 1e-3f);
    (void)hoop;
}

// ---- the skateboard --------------------------------------------------------------------------------

class SkateTest : public ToyTest {
protected:
    // The base set-up runs first, since everything here is placed in the house it provides. The
    // doll starts at x = -6, eight units from the board, so it gets on only when a test drops it
    // there.
    void SetUp() override {
        ToyTest::SetUp();
        m_Doll = MakeZonedDoll(-6, "Lina");
        m_Doll.doll->Owner()->SetTag("Character");
        m_Doll.doll->Owner()->AddComponent<Snapper>();
        Settle();
        m_Board =
            test::BoxProp<InertableObject>(W(), "Skateboard", {2, 0.6f, 0}, m_House.floors[0], {1.2f, 0.2f});
        m_Board->m_PickOffset = glm::vec3(0);
        m_Board->m_CanSlide = true;
        engine::SceneObject* o = m_Board->Owner();
        // The trigger reaches 0.8 above the board's centre, the height from which the tests drop
        // the doll, although the board itself is only 0.2 thick.
        TriggerBox(o, {1.4f, 1.6f});
        m_Station = o->AddComponent<AnimationSnapper>();
        m_Station->m_CanOrder = false;
        // Has to match the tag given to the doll above, or the station would not accept it.
        m_Station->m_SnapTags = {"Character"};
        m_Station->m_StateName = "SkateStand";
        m_Station->m_MyOffset = {0, 0.2f, 0};
        m_Ride = o->AddComponent<SkateRide>();
        auto* dust = W().CreateObject("Particle2", o)->AddComponent<engine::ParticleSystem>();
        dust->SetEmissionEnabled(false);
        m_Dust = dust;
        Frames(1);
    }
    /// Picks the board up by its right end and throws it to the right.
    void Push() {
        const glm::vec3 at = m_Board->Owner()->Position() + glm::vec3(0.5f, 0, 0);
        R().TouchDown(0, ScreenOf(at));
        Frames(1);
        // Four moves of 0.5 on successive frames give the release a steady speed. The finger lifts
        // where the last move left it, so the drag itself accounts for 2 units of travel.
        for (int i = 1; i <= 4; ++i) {
            R().TouchMove(0, ScreenOf(at + glm::vec3(0.5f * i, 0.05f, 0)));
            Frames(1);
        }
        R().TouchUp(0, ScreenOf(at + glm::vec3(2, 0.05f, 0)));
        Frames(1);
    }
    bool Riding() const {
        // The state name alone is not enough: the ride counts as on only while the value kept
        // beside the name is set as well.
        return m_Doll.doll->m_AnimationStateName == SkateRide::kRideState &&
               m_Doll.doll->m_AnimationStateValue;
    }
    Zones m_Doll;
    InertableObject* m_Board = nullptr;
    AnimationSnapper* m_Station = nullptr;
    SkateRide* m_Ride = nullptr;
    engine::ParticleSystem* m_Dust = nullptr;
};

TEST_F(SkateTest, AnEmptyBoardRollsWithoutAnyRide) {
    const float x = m_Board->Owner()->Position().x;
    Push();
    R().StepSeconds(0.2f);
    // The drag covers 2 units, so getting past 2.1 takes the board's own roll after the release.
    EXPECT_GT(m_Board->Owner()->Position().x, x + 2.1f) << "it rolls on";
    EXPECT_EQ(m_Ride->Rider(), nullptr);
    EXPECT_FALSE(m_Dust->EmissionEnabled());
}

TEST_F(SkateTest, TheDollOnTheBoardRidesForAsLongAsItRolls) {
    Drop(m_Doll.doll, m_Board->Owner()->Position() + glm::vec3(0, 0.8f, 0));
    R().StepSeconds(0.6f);
    // Stops the test if 0.6 seconds did not seat the doll, because the ride checks below would
    // then be about an empty board.
    ASSERT_EQ(m_Station->HeldDoll(), m_Doll.doll);
    Push();
    R().StepSeconds(0.1f);
    EXPECT_TRUE(Riding());
    EXPECT_TRUE(m_Dust->EmissionEnabled());
    R().StepSeconds(4.0f);
    EXPECT_FALSE(Riding()) << "stopped";
    EXPECT_FALSE(m_Dust->EmissionEnabled());
}

TEST_F(SkateTest, ADollTakenOffMidRideStopsRidingAndAnEmptyPushDoesNotRideItAgain) {
    Drop(m_Doll.doll, m_Board->Owner()->Position() + glm::vec3(0, 0.8f, 0));
    R().StepSeconds(0.6f);
    Push();
    R().StepSeconds(0.1f);
    ASSERT_TRUE(Riding());
    // Off the board while it still rolls.
    const glm::vec3 at = m_Doll.doll->Owner()->Position();
    R().TouchDown(0, ScreenOf(at));
    Frames(1);
    R().TouchMove(0, ScreenOf({-8, 3, 0}));
    Frames(2);
    LetGo({-8, 3, 0});
    EXPECT_FALSE(Riding());
    // Four seconds let the board roll out before the next push. That push must find no rider: one
    // remembered from the earlier release would set the removed doll riding from afar.
    R().StepSeconds(4.0f);
    Push();
    R().StepSeconds(0.1f);
    EXPECT_FALSE(Riding()) << "the earlier release's rider is not on the board any more";
    EXPECT_EQ(m_Ride->Rider(), nullptr);
}

TEST_F(SkateTest, ARideInProgressWhenTheFloorSleepsEndsThere) {
    Drop(m_Doll.doll, m_Board->Owner()->Position() + glm::vec3(0, 0.8f, 0));
    R().StepSeconds(0.6f);
    Push();
    R().StepSeconds(0.1f);
    ASSERT_TRUE(Riding());
    m_House.floors[0]->SetActive(false);
    Frames(1);
    m_House.floors[0]->SetActive(true);
    // Read after the floor wakes, so the comparison covers only what happens from then on: the
    // roll must be over, not resumed.
    const float x = m_Board->Owner()->Position().x;
    R().StepSeconds(1.0f);
    EXPECT_FALSE(Riding());
    EXPECT_NEAR(m_Board->Owner()->Position().x, x, 1e-4f);
}

// ---- the microphone stand --------------------------------------------------------------------------

TEST_F(ToyTest, TheEmptyMicrophoneBouncesAndSparklesAndAnOccupiedOneDoesNothing) {
    engine::SceneObject* o = W().CreateObject("Mic", m_House.floors[0]);
    o->SetPosition({0, 0.5f, 0});
    auto* stand = o->AddComponent<PushOutInstrument>();
    stand->m_CanOrder = false;
    auto* bounce = o->AddComponent<engine::TweenScale>();
    bounce->from = glm::vec3(1);
    bounce->to = glm::vec3(1.2f);
    bounce->duration = 0.3f;
    bounce->SetEnabled(false);
    auto* sparkle = W().CreateObject("Particle System", o)->AddComponent<engine::ParticleSystem>();
    auto* mic = o->AddComponent<Microphone2>();
    mic->m_CanOrder = false;
    Frames(1);
    // Clicked directly, with no finger involved. The stand's m_LastObject is still empty, which is
    // what lets the microphone respond.
    mic->ActionClick(glm::vec3(0));
    EXPECT_TRUE(bounce->Enabled());
    EXPECT_TRUE(sparkle->EmissionEnabled());
    R().StepSeconds(Microphone2::kSparkleSeconds + 0.05f);
    EXPECT_FALSE(sparkle->EmissionEnabled());
    // Lets the 0.3 second bounce run out, so that it cannot reach into the second half of the
    // test.
    R().StepSeconds(0.5f);

    // A bare object in m_LastObject is enough to make the stand occupied.
    stand->m_LastObject.emplace_back(W().CreateObject("Singer", m_House.floors[0]));
    // The scale is put at exactly 1 so that a bounce begun by the next click would show as a
    // difference within three frames.
    o->SetLocalScale(glm::vec3(1));
    mic->ActionClick(glm::vec3(0));
    Frames(3);
    EXPECT_EQ(o->LocalScale(), glm::vec3(1));
    EXPECT_FALSE(sparkle->EmissionEnabled());
}

// ---- the fire extinguisher -------------------------------------------------------------------------

class ExtinguisherTest : public ToyTest {
protected:
    void SetUp() override {
        ToyTest::SetUp();
        engine::SceneObject* holder = W().CreateObject("Holder", m_House.floors[0]);
        holder->SetPosition({0, 3, 0});
        TriggerBox(holder, {1, 1.2f});
        holder->AddComponent<FireExtinguisherHolder>();
        // Placed at the holder's own position, so each test begins with the extinguisher hanging.
        m_Ext =
            test::BoxProp<FireExtinguisher>(W(), "Extinguisher", {0, 3, 0}, m_House.floors[0], {0.4f, 0.8f});
        m_Ext->m_PickOffset = glm::vec3(0);
        m_Ext->Owner()->SetTag(FireExtinguisher::kTag);
        m_Ext->Owner()->AddComponent<engine::AudioSource>()->SetClip(test::Clip("Hiss", 1));
        engine::SceneObject* body = W().CreateObject("Fire_Extinguisher1", m_Ext->Owner());
        m_Tilt = body->AddComponent<engine::TweenRotation>();
        m_Tilt->duration = 0.2f;
        m_Tilt->SetEnabled(false);
        m_Spray = W().CreateObject("Particles", body)->AddComponent<engine::ParticleSystem>();
        auto* back = m_Ext->Owner()->AddComponent<engine::TweenPosition>();
        // Both tweens get only a duration here. The extinguisher fills in the end values itself,
        // as the tilt check and the return to (0, 3) show.
        back->duration = 0.5f;
        back->SetEnabled(false);
        Frames(2);
    }
    FireExtinguisher* m_Ext = nullptr;
    engine::TweenRotation* m_Tilt = nullptr;
    engine::ParticleSystem* m_Spray = nullptr;
};

TEST_F(ExtinguisherTest, ItHangsOnItsHolderAndSpraysWhileHeld) {
    R().StepSeconds(1.0f);
    EXPECT_NEAR(m_Ext->Owner()->Position().y, 3, 1e-4f) << "it hangs instead of falling";
    EXPECT_FALSE(m_Spray->EmissionEnabled());
    Carry(m_Ext, {4, 3, 0});
    EXPECT_TRUE(m_Spray->EmissionEnabled());
    EXPECT_TRUE(m_Ext->GetComponent<engine::AudioSource>()->IsPlaying());
    EXPECT_NEAR(m_Tilt->to.z, FireExtinguisher::kSprayTilt, 1e-4f);
    // The holder's trigger ends 0.5 from its centre, so a release at x = 4 means falling, not
    // returning.
    LetGo({4, 3, 0});
    EXPECT_FALSE(m_Spray->EmissionEnabled());
    EXPECT_FALSE(m_Ext->GetComponent<engine::AudioSource>()->IsPlaying());
    R().StepSeconds(1.5f);
    EXPECT_NEAR(test::BottomY(*m_Ext), 0.5f, 1e-3f) << "away from its holder it falls";
}

TEST_F(ExtinguisherTest, LetGoOverItsHolderItSlidesBackToItsHangingPlace) {
    Carry(m_Ext, {4, 3, 0});
    // This first trip drops the extinguisher to the floor, so the hanging checked at the end has
    // been regained and is not left over from the start.
    LetGo({4, 3, 0});
    R().StepSeconds(1.5f);
    // Off by 0.3 and 0.2 from the holder but still inside its 1 by 1.2 trigger. The slide lasts
    // 0.5 seconds, so the second stepped below covers it.
    Carry(m_Ext, {0.3f, 2.8f, 0});
    LetGo({0.3f, 2.8f, 0});
    EXPECT_TRUE(m_Ext->Returning());
    R().StepSeconds(1.0f);
    EXPECT_NEAR(m_Ext->Owner()->Position().x, 0, 1e-4f);
    EXPECT_NEAR(m_Ext->Owner()->Position().y, 3, 1e-4f);
    EXPECT_FALSE(m_Ext->m_UseGravity) << "it hangs on the hook again";
    R().StepSeconds(1.0f);
    EXPECT_NEAR(m_Ext->Owner()->Position().y, 3, 1e-4f) << "and stays there";
}

TEST_F(ExtinguisherTest, ASlideBackInProgressWhenTheFloorSleepsEndsOnTheHolder) {
    Carry(m_Ext, {0.3f, 2.6f, 0});
    LetGo({0.3f, 2.6f, 0});
    ASSERT_TRUE(m_Ext->Returning());
    m_House.floors[0]->SetActive(false);
    Frames(1);
    // Checked while the floor is still asleep: the return must be completed by the sleep itself,
    // taking y from about 2.6 to 3, and not wait for the tween to go on after waking.
    EXPECT_FALSE(m_Ext->Returning());
    EXPECT_NEAR(m_Ext->Owner()->Position().y, 3, 1e-4f);
    m_House.floors[0]->SetActive(true);
    R().StepSeconds(1.0f);
    EXPECT_NEAR(m_Ext->Owner()->Position().y, 3, 1e-4f);
}

} // namespace
} // namespace kivo
