/*
 * Checks how a doll character starts up, runs its body animator, reacts to being dragged and
 * changes its place in the scene tree. A doll from MakeDoll has already had its first frame, so
 * start-up results can be read at once, while later effects need frames or seconds stepped by
 * hand. Drags come in two ways: as touches fed to the runner and followed by a frame, or as direct
 * ActionDown, ActionStay and ActionUp calls with screen points. The direct calls take effect
 * without a frame, which suits the strip tests, where a finger position is read by one of two
 * cameras. Parameterized tables cover the animator rules, drag speeds, layers and rehoming.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.h"
#include "engine/scene/instantiate.h"
#include "game/characters/character_rig.h"

namespace kivo {
namespace {

using engine::SceneObject;
using test::CharacterTest;

// ---- start-up --------------------------------------------------------------------------------------

TEST_F(CharacterTest, StartUpFindsEveryPartOfTheRigAndHandsItselfToZonesMouthAndRepositioning) {
    Character* doll = MakeDoll();
    SceneObject* o = doll->Owner();
    // Pairs a member pointer with the path it must resolve to. Full paths matter because names
    // repeat in the rig: RightSprite1 sits under both RightLeg1 1 and RightArm1 1, so a lookup by
    // bare name could return the wrong limb.
    const struct {
        engine::Ref<SceneObject> Character::*member;
        const char* path;
    } parts[] = {
        {&Character::m_BodySkin, "Body0"},
        {&Character::m_LegRightSprite1, "Body1/RightLeg1 1/RightSprite1"},
        {&Character::m_LegRightSprite2, "Body1/RightLeg1 1/RightLeg2 1/RightSprite2"},
        {&Character::m_LegLeftSprite1, "Body1/LeftLeg1 1/LeftSprite1"},
        {&Character::m_LegLeftSprite2, "Body1/LeftLeg1 1/LeftLeg2 1/LeftSprite2"},
        {&Character::m_ArmLeftSprite1, "Body1/Spine1/Spine2/Spine3/LeftArm1 1/LeftSprite1"},
        {&Character::m_ArmLeftSprite2, "Body1/Spine1/Spine2/Spine3/LeftArm1 1/LeftArm2 1/LeftSprite2"},
        {&Character::m_ArmRightSprite1, "Body1/Spine1/Spine2/Spine3/RightArm1 1/RightSprite1"},
        {&Character::m_ArmRightSprite2, "Body1/Spine1/Spine2/Spine3/RightArm1 1/RightArm2 1/RightSprite2"},
        {&Character::m_Logos, "Body1/Spine1/Spine2/LogoPositions"},
        {&Character::m_BodySprite, "Body1/BodySprite"},
        {&Character::m_BodySprite2, "Body1/BodySprite2"},
        {&Character::m_Skirt, "Skirt"},
        {&Character::m_SkirtBone, "Body1/BodySkirt"},
    };
    for (const auto& p : parts) {
        SCOPED_TRACE(p.path);
        // Asserted first, since a mistyped path would give null on both sides of the next
        // comparison and pass.
        ASSERT_NE(o->Find(p.path), nullptr);
        EXPECT_EQ((doll->*p.member).Get(), o->Find(p.path));
    }
    const std::string arms = "Body1/Spine1/Spine2/Spine3/";
    EXPECT_EQ(doll->m_RightTrigger->Owner(), o->Find(arms + "RightArm1 1/RightArm2 1/RightArm3 1"));
    EXPECT_EQ(doll->m_LeftTrigger->Owner(), o->Find(arms + "LeftArm1 1/LeftArm2 1/LeftArm3 1"));
    EXPECT_EQ(doll->m_BodyTrigger->Owner(), o->Find("BodyTrigger"));
    // The loop reaches the body trigger and both hand triggers, so a zone that start-up found but
    // did not link back to the doll fails here.
    for (CharacterTrigger* t : o->GetComponentsInChildren<CharacterTrigger>(true))
        EXPECT_EQ(t->m_Parent.Get(), doll) << t->Owner()->Name();
    EXPECT_EQ(doll->m_EmotionsPlayer->Owner(), o->Find(arms + "Head 1/Mouth"));
    EXPECT_EQ(doll->m_MouthParticle->Owner(), o->Find(arms + "Head 1/Mouth/Particle_eating"));
    EXPECT_EQ(o->Find(arms + "Head 1/Mouth")->GetComponent<CharacterMouth>()->m_Character.Get(), doll);
    // The rig holds one doll, so a second entry would mean it registered itself twice.
    ASSERT_EQ(m_Reposition->m_Characters.size(), 1u);
    EXPECT_EQ(m_Reposition->m_Characters[0].Get(), doll);
    EXPECT_EQ(doll->cc.Get(), m_House.camera);

    engine::Animator* body = Body(doll);
    ASSERT_EQ(body, o->GetComponent<engine::Animator>());
    // 2 and 3 are the values in the rig's JSON. The idle index is drawn at random, so it is
    // compared with the field instead of a constant.
    EXPECT_EQ(body->GetInteger("SingingIndex"), 2);
    EXPECT_EQ(body->GetInteger("JumpingIndex"), 3);
    EXPECT_EQ(body->GetInteger("IdleIndex"), doll->m_IdleIndex);
    // A line fails the test when it has both words, so messages about missing things that do not
    // name the doll are let through.
    for (const auto& line : engine::LogCapture::Lines())
        EXPECT_FALSE(line.text.find("Doll") != std::string::npos &&
                     line.text.find("missing") != std::string::npos)
            << line.text;
}

TEST_F(CharacterTest, ACloneKeepsTheScenesValuesAndItsPartsPointAtTheClone) {
    // The sounds are set before the first frame, as a scene would set them, so the test also shows
    // that start-up does not clear them.
    Character* doll = MakeDoll(-4, "Mia", true, [](Character& c) {
        c.m_EmotionSound.resize(2);
        c.m_EmotionSound[1].m_Sounds.resize(1);
        c.m_EmotionSound[1].m_Sounds[0].SetAsset(test::Clip("Giggle", 0.2f));
    });
    // The source doll has already started, so its part references are filled in when it is copied.
    // The clone must end up with references to its own children, not to the source's.
    SceneObject* copy = engine::Instantiate(*doll->Owner(), m_House.floors[0]);
    copy->SetPosition({4, 1.8f, 0});
    Frames(1);
    Character* twin = copy->GetComponent<Character>();
    ASSERT_NE(twin, doll);
    EXPECT_EQ(twin->m_SinginAnimationIndex, 2);
    EXPECT_EQ(twin->m_JumpinAnimationIndex, 3);
    ASSERT_EQ(twin->m_EmotionSound.size(), 2u);
    // Entry 1 holds a single clip, so GetSound can return nothing but "Giggle", however it picks.
    EXPECT_EQ(twin->m_EmotionSound[1].GetSound()->Name(), "Giggle");
    EXPECT_EQ(twin->m_Animator.Get(), copy->GetComponent<engine::Animator>());
    EXPECT_EQ(twin->m_BodySkin.Get(), copy->Find("Body0"));
    EXPECT_EQ(twin->m_BodyTrigger->Owner(), copy->Find("BodyTrigger"));
    // Checked in both directions: the clone's zone must not report to the source, and cloning must
    // not have taken over the source's zone.
    EXPECT_EQ(twin->m_BodyTrigger->m_Parent.Get(), twin);
    EXPECT_EQ(doll->m_BodyTrigger->m_Parent.Get(), doll);
    EXPECT_EQ(m_Reposition->m_Characters.size(), 2u);
}

TEST_F(CharacterTest, TheIdleVariantComesFromTheSeededStreamAndCoversAllFour) {
    std::vector<int> first, again;
    std::set<int> seen;
    for (std::vector<int>* run : {&first, &again}) {
        // Seeding again with the same number restarts the stream, so both runs must draw the same
        // sixteen idle indices.
        engine::SeedRandomStreams(77);
        for (int i = 0; i < 16; ++i) {
            // Places the dolls from x = -15 to x = 15, two units apart, which keeps them on the
            // boards that span -18 to 18.
            const int idle = MakeDoll(-15 + 2.0f * i, "Doll" + std::to_string(i))->m_IdleIndex;
            run->push_back(idle);
            seen.insert(idle);
        }
        // Blink pauses use random draws too. One left pending from the first run would take a
        // number from the reseeded stream and shift the second run's idle indices.
        Frames(60); // every blink start has drawn by now
    }
    // Puts the streams back to unseeded so that the fixed seed does not carry over into other
    // tests.
    engine::UnseedRandomStreams();
    EXPECT_EQ(first, again);
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(CharacterTest, AHatStandSkipsTheDollStartUpButStillFindsTheCamera) {
    const engine::LoadResult r = engine::SceneLoader::LoadString(W(), test::kDollRig, "doll rig");
    ASSERT_TRUE(r.Ok()) << r.error;
    SceneObject* o = r.roots[0];
    o->SetParent(m_House.floors[0]);
    // Has to be added before the first frame, because that is when the character's start-up
    // decides whether it is a doll. MakeDoll cannot be used here, as it would have run that frame
    // already.
    o->AddComponent<HatTrigger>()->m_CanOrder = false;
    Frames(1);
    Character* stand = o->GetComponent<Character>();
    EXPECT_FALSE(stand->m_Animator);
    EXPECT_FALSE(stand->m_BodySkin);
    // The zone exists in the rig but stays unlinked, and the stand does not register for
    // repositioning either. The camera is the one reference that is still filled in.
    EXPECT_FALSE(o->Find("BodyTrigger")->GetComponent<CharacterTrigger>()->m_Parent);
    EXPECT_TRUE(m_Reposition->m_Characters.empty());
    EXPECT_EQ(stand->cc.Get(), m_House.camera);
}

TEST_F(CharacterTest, EyesStartBlinkingAfterARandomPauseAtTheirOwnSpeed) {
    Character* doll = MakeDoll();
    engine::Animator* eyes = doll->EyesAnimator();
    ASSERT_NE(eyes, nullptr);
    EXPECT_FALSE(eyes->Enabled());
    EXPECT_TRUE(Body(doll)->Enabled()); // forced on once at start
    // Steps just past the longest possible pause, so the check holds whatever pause was drawn. The
    // speed is random as well, hence a range and not a value.
    R().StepSeconds(Character::kBlinkStartMax + 0.05f);
    EXPECT_TRUE(eyes->Enabled());
    EXPECT_GE(eyes->PlaybackSpeed(), Character::kBlinkSpeedMin);
    EXPECT_LE(eyes->PlaybackSpeed(), Character::kBlinkSpeedMax);
}

TEST_F(CharacterTest, ADollWithoutEyesOrBodyControllerStillStartsAndDrags) {
    Character* doll = MakeDoll(0, "Plain", false);
    // Detaches the eyes after the first frame. Switching the doll off and on then makes it wake
    // with that child gone.
    doll->Owner()->Find("Body1/Spine1/Spine2/Spine3/Head 1/Eyes")->SetParent(nullptr);
    doll->Owner()->SetActive(false);
    doll->Owner()->SetActive(true);
    const glm::vec2 at = m_House.Screen(doll->Owner()->Position());
    R().TouchDown(0, at);
    Frames(1);
    R().TouchMove(0, at + glm::vec2(30, 30));
    Frames(3);
    R().TouchUp(0, at + glm::vec2(30, 30));
    Frames(30);
    // With no body controller there is no drag animation to feed, so the power stays at zero, yet
    // the doll itself must still follow the finger.
    EXPECT_EQ(doll->m_AnimationDragPower, glm::vec2(0));
    EXPECT_GT(doll->Owner()->Position().x, 0.1f);
}

// ---- the body controller ---------------------------------------------------------------------------

struct RecalculateCase {
    const char* name;
    bool force;
    int weightedLayer; // -1: none
    // Written straight into m_AnimationStateName, so SetAnimatorState and its side effects stay
    // out of the case.
    const char* stateName;
    bool enabled;
};

class RecalculateAnimatorTest : public CharacterTest,
                                public ::testing::WithParamInterface<RecalculateCase> {};

TEST_P(RecalculateAnimatorTest, RunsOnlyWhileSomethingNeedsIt) {
    const RecalculateCase& c = GetParam();
    Character* doll = MakeDoll();
    engine::Animator* body = Body(doll);
    if (c.weightedLayer >= 0) body->SetLayerWeight(c.weightedLayer, 0.2f);
    doll->m_AnimationStateName = c.stateName;
    // Starts the animator in the opposite of the expected state, so a RecalculateAnimator that did
    // nothing would fail in each row. For "StateRemembered" the body begins disabled and has to be
    // switched on.
    body->SetEnabled(!c.enabled);
    doll->RecalculateAnimator(c.force);
    EXPECT_EQ(body->Enabled(), c.enabled);
}

// Weight on layers 1, 2 or 3 keeps the controller running, while weight on layer 4, a hand layer,
// does not. The base layer has weight in all rows, and "NothingNeedsIt" shows that it does not
// count.
INSTANTIATE_TEST_SUITE_P(Character, RecalculateAnimatorTest,
                         ::testing::Values(RecalculateCase{"Forced", true, -1, "", true},
                                           RecalculateCase{"IdleLayerWeighted", false, 1, "", true},
                                           RecalculateCase{"Layer2Weighted", false, 2, "", true},
                                           RecalculateCase{"DragLayerWeighted", false, 3, "", true},
                                           RecalculateCase{"HandLayerDoesNotCount", false, 4, "", false},
                                           RecalculateCase{"StateRemembered", false, -1, "SkateRide", true},
                                           RecalculateCase{"NothingNeedsIt", false, -1, "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterTest, AStateSetThroughTheDollIsSetAgainWhenItWakes) {
    Character* doll = MakeDoll();
    doll->SetAnimatorState("SkateRide", true);
    EXPECT_EQ(doll->m_AnimationStateName, "SkateRide");
    EXPECT_TRUE(doll->m_AnimationStateValue);
    EXPECT_TRUE(Body(doll)->Enabled());
    // Whatever is read after waking was therefore written again by the doll: the remembered state
    // as well as the indices set at start-up.
    doll->Owner()->SetActive(false); // the controller starts over from its defaults
    doll->Owner()->SetActive(true);
    EXPECT_TRUE(Body(doll)->GetBool("SkateRide"));
    EXPECT_EQ(Body(doll)->GetInteger("JumpingIndex"), 3);
    EXPECT_EQ(Body(doll)->GetInteger("IdleIndex"), doll->m_IdleIndex);
}

// ---- drag sample windows ---------------------------------------------------------------------------

TEST(CharacterDragWindow, HoldsTheLastTenSamplesOldestFirst) {
    // Eleven samples go into a window of ten, so the 1 drops off the front. The rest, 2 to 11, add
    // up to 65 and average 6.5.
    std::vector<float> window;
    for (int i = 1; i <= 11; ++i)
        Character::AddDragSpeed(float(i), window);
    EXPECT_EQ(window, (std::vector<float>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_FLOAT_EQ(Character::GetAvarageDragPower(window), 6.5f);
    // Filling replaces the whole window with ten copies of the value. An empty window must average
    // to 0 and not divide by its size of zero.
    Character::FillDragSpeed(0, window);
    EXPECT_EQ(window, std::vector<float>(10, 0.0f));
    EXPECT_EQ(Character::GetAvarageDragPower({}), 0.0f);
}

// ---- the drag animation ----------------------------------------------------------------------------

struct DragCase {
    const char* name;
    glm::vec2 pixelsPerFrame;
    // The expected change after one frame is this value divided by 60: 5 gives about 0.0833 and 2
    // gives about 0.0333. The sign follows the direction of the drag.
    glm::vec2 firstStep; // per second: how fast the power follows
};

class DragPowerTest : public CharacterTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragPowerTest, ThePowerFollowsBriskDragsFasterThanSlowOnes) {
    const DragCase& c = GetParam();
    Character* doll = MakeDoll();
    // The drag animation runs while the idle layer plays "Idle", so that state is set explicitly
    // before the finger goes down.
    Body(doll)->Play("Idle", Character::kIdleLayer);
    glm::vec2 finger = m_House.Screen(doll->Owner()->Position());
    R().TouchDown(0, finger);
    // The press gets a frame of its own, so the next frame's movement is exactly one step of
    // pixelsPerFrame and the power starts from zero.
    Frames(1);
    const glm::vec2 before = doll->m_AnimationDragPower;
    EXPECT_EQ(before, glm::vec2(0));
    finger += c.pixelsPerFrame;
    R().TouchMove(0, finger);
    Frames(1);
    const float dt = 1.0f / 60;
    EXPECT_NEAR(doll->m_AnimationDragPower.x, c.firstStep.x * dt, 1e-4f);
    EXPECT_NEAR(doll->m_AnimationDragPower.y, c.firstStep.y * dt, 1e-4f);
    // The newest sample is at the back of the window: pixels moved times 1.5, clamped to -1..1. A
    // move of 0.25 pixels stores 0.375 and one of 0.1 stores 0.15. Sideways cases store 0 here.
    EXPECT_NEAR(doll->m_VertivalValues.back(), std::clamp(c.pixelsPerFrame.y * 1.5f, -1.0f, 1.0f), 1e-3f);
    EXPECT_FLOAT_EQ(Body(doll)->GetFloat("DragPowerHorizontal"), doll->m_AnimationDragPower.x);
    EXPECT_FLOAT_EQ(Body(doll)->GetFloat("DragPowerVertical"), doll->m_AnimationDragPower.y);
    // Makes fifteen moves in all, more than the window holds, so its size shows the cap. It also
    // gives the drag layer time to reach full weight.
    for (int i = 0; i < 14; ++i) {
        finger += c.pixelsPerFrame;
        R().TouchMove(0, finger);
        Frames(1);
    }
    EXPECT_EQ(doll->m_HorizontalValues.size(), Character::kDragWindow);
    EXPECT_EQ(doll->m_VertivalValues.size(), Character::kDragWindow);
    EXPECT_FLOAT_EQ(doll->m_DragLayerWeight, 1.0f);
    EXPECT_FLOAT_EQ(Body(doll)->GetLayerWeight(Character::kDragAnimLayer), 1.0f);
    R().TouchUp(0, finger);
    Frames(1);
}

INSTANTIATE_TEST_SUITE_P(Character, DragPowerTest,
                         ::testing::Values(DragCase{"QuarterPixelUpIsBrisk", {0, 0.25f}, {0, 5}},
                                           DragCase{"TenthPixelUpIsSlow", {0, 0.1f}, {0, 2}},
                                           DragCase{"QuarterPixelLeftIsBrisk", {-0.25f, 0}, {-5, 0}},
                                           DragCase{"TenthPixelRightIsSlow", {0.1f, 0}, {2, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterTest, NoDragAnimationWhileTheIdleLayerPlaysSomethingElse) {
    Character* doll = MakeDoll();
    // "Jump" is on the idle layer but is not the idle state, which is what blocks the drag
    // animation. Not even samples are collected, while the doll's position still follows the
    // finger.
    Body(doll)->Play("Jump", Character::kIdleLayer);
    glm::vec2 finger = m_House.Screen(doll->Owner()->Position());
    R().TouchDown(0, finger);
    Frames(1);
    for (int i = 0; i < 5; ++i) {
        finger += glm::vec2(3, 3);
        R().TouchMove(0, finger);
        Frames(1);
    }
    EXPECT_EQ(doll->m_AnimationDragPower, glm::vec2(0));
    EXPECT_EQ(doll->m_DragLayerWeight, 0.0f);
    EXPECT_TRUE(doll->m_HorizontalValues.empty());
    EXPECT_GT(doll->Owner()->Position().x, 0.05f); // it still follows the finger
    R().TouchUp(0, finger);
    Frames(1);
}

TEST_F(CharacterTest, AfterTheReleaseTheDragLayerFadesAndTheControllerRests) {
    Character* doll = MakeDoll();
    // Start-up forces the controller on once after the blink pause. Without waiting that out, this
    // could happen during the fade and spoil the final check that the controller is off.
    Settle();
    Body(doll)->Play("Idle", Character::kIdleLayer);
    glm::vec2 finger = m_House.Screen(doll->Owner()->Position());
    R().TouchDown(0, finger);
    Frames(1);
    for (int i = 0; i < 15; ++i) {
        finger += glm::vec2(2, 0);
        R().TouchMove(0, finger);
        Frames(1);
    }
    // The fade figures below start from full weight, so the test stops here if the drag did not
    // reach it.
    ASSERT_FLOAT_EQ(doll->m_DragLayerWeight, 1.0f);
    R().TouchUp(0, finger);
    Frames(1);
    // The weight falls by 5/60 a frame, to about 0.9167 after the first. The release also
    // overwrites the drag samples with ten zeros.
    EXPECT_NEAR(doll->m_DragLayerWeight, 1 - 5.0f / 60, 1e-4f);
    EXPECT_EQ(doll->m_HorizontalValues, std::vector<float>(10, 0.0f));
    EXPECT_TRUE(Body(doll)->Enabled());
    // At 5/60 a frame a full layer is empty after twelve frames. This makes fourteen since the
    // release, leaving a small margin.
    Frames(13);
    EXPECT_EQ(doll->m_DragLayerWeight, 0.0f);
    Frames(2);
    EXPECT_FALSE(Body(doll)->Enabled());
    // Once the controller is off, its parameter must still agree with the doll's own value, so the
    // two do not drift apart at rest.
    EXPECT_FLOAT_EQ(Body(doll)->GetFloat("DragPowerHorizontal"), doll->m_AnimationDragPower.x);
}

TEST_F(CharacterTest, AQuickTapInTheStripLeavesTheDragLayerAtRest) {
    Character* doll = MakeDoll();
    // Needed for the last check: the one-time forced start of the controller has to be over before
    // it can be expected to stay off.
    Settle();
    PutInStrip(doll, 0, 1.5f);
    const glm::vec3 at = StripScreen(doll->Owner()->Position());
    // The frames between down and up let the doll update while pressed. A still finger must not
    // leave any weight on the drag layer, since that would keep the controller running.
    doll->ActionDown(at);
    Frames(2);
    doll->ActionUp(at);
    Frames(30);
    EXPECT_EQ(doll->m_DragLayerWeight, 0.0f);
    EXPECT_EQ(Body(doll)->GetLayerWeight(Character::kDragAnimLayer), 0.0f);
    EXPECT_FALSE(Body(doll)->Enabled());
}

// ---- layers through a drag -------------------------------------------------------------------------

struct LayerCase {
    // Layer of the probe child before the press, while the doll is held and after the release.
    int before, during, after;
};

class DragLayerTest : public CharacterTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(DragLayerTest, PartsOfTheDollChangeLayerOnlyFromTheDollsOwnLayers) {
    const LayerCase& c = GetParam();
    Character* doll = MakeDoll();
    SceneObject* probe = doll->Owner()->Find("Probe");
    probe->SetLayer(c.before);
    const glm::vec2 finger = m_House.Screen(doll->Owner()->Position());
    R().TouchDown(0, finger);
    Frames(1);
    EXPECT_EQ(doll->Owner()->Layer(), Character::kDragLayer);
    EXPECT_EQ(probe->Layer(), c.during);
    R().TouchUp(0, finger);
    Frames(1);
    EXPECT_EQ(doll->Owner()->Layer(), Character::kRestLayer);
    EXPECT_EQ(probe->Layer(), c.after);
    EXPECT_TRUE(doll->m_MountObjects.empty());
}

// Parts on 0, 14 or 21 move to 21 and come to rest on 14, so their first layer is not restored. A
// part on 22 joins the drag but gets 22 back. Parts on 5, 8 and 31 are left alone throughout.
INSTANTIATE_TEST_SUITE_P(Character, DragLayerTest,
                         ::testing::Values(LayerCase{0, 21, 14}, LayerCase{14, 21, 14}, LayerCase{21, 21, 14},
                                           LayerCase{22, 21, 22}, LayerCase{5, 5, 5}, LayerCase{8, 8, 8},
                                           LayerCase{31, 31, 31}),
                         [](const auto& info) {
                             // GoogleTest wants unique names of letters, digits and underscores,
                             // so the numbers are joined by words, as in "From22To21Then22".
                             return "From" + std::to_string(info.param.before) + "To" +
                                    std::to_string(info.param.during) + "Then" +
                                    std::to_string(info.param.after);
                         });

// ---- the strip ---------------------------------------------------------------------------------------

TEST_F(CharacterTest, AStripDragMovesTheDollOnlyOnceItIsPulledUpThenFollowsAllTheWay) {
    Character* doll = MakeDoll();
    PutInStrip(doll, 0, 1.5f);
    const glm::vec3 start = doll->Owner()->Position();
    const glm::vec3 at = StripScreen(start);
    // The orthographic size is half the height of the view, so twice that size in world units
    // fills the screen height. This turns the world distances below into finger pixels.
    const float pxPerUnit = float(engine::Input::ScreenHeight()) / (2 * test::kOrthoSize);
    doll->ActionDown(at);
    EXPECT_FALSE(doll->m_MovedToGame);
    EXPECT_FALSE(engine::LogCapture::Contains("可以被拖拽"));
    // Large sideways moves with a rise of 0.05 units must not shift the doll at all. The offsets
    // count from the first touch and do not add up.
    for (const float dx : {40.0f, 120.0f, -200.0f}) {
        doll->ActionStay(at + glm::vec3(dx, 0.05f * pxPerUnit, 0));
        EXPECT_EQ(doll->Owner()->Position(), start) << dx;
    }
    // A rise of 0.15 units does free the doll, so the threshold lies between 0.05 and 0.15. It
    // then jumps to the finger's full offset, without subtracting the threshold.
    doll->ActionStay(at + glm::vec3(0, 0.15f * pxPerUnit, 0));
    EXPECT_TRUE(doll->m_MovedToGame);
    EXPECT_NEAR(doll->Owner()->Position().y, start.y + 0.15f, 1e-3f);
    doll->ActionStay(at + glm::vec3(60, 0, 0)); // sideways, even down again: it follows now
    EXPECT_NEAR(doll->Owner()->Position().x, start.x + 60 / pxPerUnit, 1e-3f);
    EXPECT_NEAR(doll->Owner()->Position().y, start.y, 1e-3f);
    // Being free to move is separate from having left the strip: m_MovedToGame is set while the
    // doll still belongs to the panel.
    EXPECT_TRUE(doll->m_InGUI);
    doll->ActionUp(at);
}

TEST_F(CharacterTest, ThePickUpLiftInTheStripKeepsTheDollUnderTheFinger) {
    Character* doll = MakeDoll();
    doll->m_PickOffset = {0, 0.2f, 0};
    PutInStrip(doll, 0, 1.5f);
    const glm::vec3 start = doll->Owner()->Position();
    const glm::vec3 at = StripScreen(start);
    doll->ActionDown(at);
    // The finger stays still while frames run, so any sideways drift comes from the lift itself.
    // Reading the finger through the house camera would show up clearly, as the strip lies around
    // x = 100.
    for (int i = 0; i < 20; ++i) {
        doll->ActionStay(at);
        Frames(1);
    }
    EXPECT_NEAR(doll->Owner()->Position().x, start.x, 1e-3f);
    EXPECT_TRUE(doll->m_InGUI);
    doll->ActionUp(at);
}

TEST_F(CharacterTest, DraggedAboveTheStripTheDollJoinsTheHouseUnderTheFinger) {
    Character* doll = MakeDoll();
    PutInStrip(doll, 0, 1.5f);
    const glm::vec3 at = StripScreen(doll->Owner()->Position());
    doll->ActionDown(at);
    // High enough to leave the strip in a single step, so the change of owner, parent and camera
    // all happens inside this one ActionStay.
    const glm::vec3 up = at + glm::vec3(0, 400, 0);
    doll->ActionStay(up);
    EXPECT_FALSE(doll->m_InGUI);
    EXPECT_TRUE(doll->m_MovedToGame);
    EXPECT_TRUE(m_House.panel->m_CharactersInGUI.empty());
    EXPECT_EQ(doll->Owner()->Parent(), m_House.floors[0]);
    // The expected spot is the finger seen by the house camera, less the grab offset kept by the
    // doll. The strip camera would put the same finger at about x = 100.
    const glm::vec3 main = m_House.mainCamera->ScreenToWorldPoint(up) - doll->m_StartDragOffset;
    EXPECT_NEAR(doll->Owner()->Position().x, main.x, 1e-3f); // read by the house camera, not the strip's
    doll->ActionUp(up);
}

TEST_F(CharacterTest, DraggedDownIntoTheStripTheDollLeavesTheHouse) {
    m_House.panel->m_Opened = true;
    Character* doll = MakeDoll();
    doll->Owner()->SetPosition({0, 4, 0});
    const glm::vec3 at = glm::vec3(m_House.Screen(doll->Owner()->Position()), 0);
    doll->ActionDown(at);
    // A doll picked up in the house is free from the press on, with no upward pull needed as in
    // the strip.
    EXPECT_TRUE(doll->m_MovedToGame);
    EXPECT_TRUE(engine::LogCapture::Contains("当前物体Doll可以被拖拽"));
    const glm::vec3 low = glm::vec3(at.x, 20, 0);
    doll->ActionStay(low);
    EXPECT_TRUE(doll->m_InGUI);
    ASSERT_EQ(m_House.panel->m_CharactersInGUI.size(), 1u);
    EXPECT_EQ(m_House.panel->m_CharactersInGUI[0].Get(), doll);
    // The reverse of the move into the house: in the same call that hands the doll to the panel,
    // its position must switch to the strip camera's reading.
    const glm::vec3 strip = m_StripCamera->ScreenToWorldPoint(low) - doll->m_StartDragOffset;
    EXPECT_NEAR(doll->Owner()->Position().x, strip.x, 1e-3f);
    doll->ActionUp(low);
}

TEST_F(CharacterTest, AClosedStripNeverTakesTheDoll) {
    m_House.panel->m_Opened = false;
    Character* doll = MakeDoll();
    const glm::vec3 at = glm::vec3(m_House.Screen(doll->Owner()->Position()), 0);
    doll->ActionDown(at);
    // The same low point of 20 pixels puts a doll into an open strip in the test above, so
    // m_Opened makes the difference here.
    doll->ActionStay(glm::vec3(at.x, 20, 0));
    EXPECT_FALSE(doll->m_InGUI);
    doll->ActionUp(glm::vec3(at.x, 20, 0));
}

// ---- sliding shoes -----------------------------------------------------------------------------------

TEST_F(CharacterTest, SlidingShoesSlideUnlessAHolderIsAboutToTakeTheDoll) {
    for (const bool holderNear : {false, true}) {
        SCOPED_TRACE(holderNear ? "holder in reach" : "nothing in reach");
        // The two dolls stand ten units apart, so the first one and its holder stay well away from
        // the second.
        Character* doll = MakeDoll(holderNear ? 5.0f : -5.0f, holderNear ? "Held" : "Free");
        doll->m_SlidingShoes = true;
        SceneObject* holder = W().CreateObject("Holder", m_House.floors[0]);
        holder->SetPosition(doll->Owner()->Position() + glm::vec3(0.3f, 0, 0));
        // A holder object is placed 0.3 units away in both rounds, but just one round registers an
        // Up event for it. The doll must slide past an object with no event and stay put for one
        // that is about to take it.
        if (holderNear)
            doll->AddEvent(
                ActionType::Up, holder, [] {}, 1);
        const glm::vec3 at = glm::vec3(m_House.Screen(doll->Owner()->Position()), 0);
        doll->ActionDown(at);
        doll->ActionUp(at);
        EXPECT_EQ(doll->m_CanSlide, !holderNear);
    }
}

// ---- leaving the ground ------------------------------------------------------------------------------

struct RehomeCase {
    const char* name;
    int otherLayer;
    // Puts the doll into a condition that should prevent rehoming. It may be null, and the test
    // checks for that because calling an empty std::function throws.
    std::function<void(Character&, test::House&)> hold;
    bool rehomed;
};

class RehomeTest : public CharacterTest, public ::testing::WithParamInterface<RehomeCase> {};

TEST_P(RehomeTest, LeavingGroundPutsAFreeDollUnderItsOwnFloorTwoSecondsLater) {
    const RehomeCase& c = GetParam();
    Character* doll = MakeDoll();
    m_House.camera->m_CurrentFloor = 2; // its own floor is 0, whatever the view shows
    SceneObject* shelf = W().CreateObject("Shelf", m_House.floors[0]);
    // Under the shelf the doll is not a direct child of its floor, so a later move to the floor
    // can be seen.
    doll->Owner()->SetParent(shelf);
    if (c.hold) c.hold(*doll, m_House);
    // Read after the hold, because the cabin case changes the parent. Reading it earlier would
    // make that row compare with the shelf.
    SceneObject* parent = doll->Owner()->Parent();
    SceneObject* ground = test::GroundBox(W(), "Step", -2, 0, 2, 0.3f, m_House.floors[0]);
    ground->SetLayer(c.otherLayer);
    auto* collider = ground->GetComponent<engine::Collider2D>();
    // Calls the handler directly, so no real contact has to be set up. The hold is in place now
    // and still there when the delay ends, so these rows do not tell which of the two moments is
    // checked.
    static_cast<engine::Component*>(doll)->OnTriggerEnd(*collider);
    // Looks 0.1 seconds before the delay ends and again 0.1 seconds after it, which catches a move
    // that comes too early as well as one that never comes.
    R().StepSeconds(Character::kRehomeDelay - 0.1f);
    EXPECT_EQ(doll->Owner()->Parent(), parent);
    R().StepSeconds(0.2f);
    EXPECT_EQ(doll->Owner()->Parent(), c.rehomed ? m_House.floors[0] : parent);
}

// Layer 8 is the one that counts as ground here. "NotGround" differs from "Free" in the layer
// alone, and the rows after it keep layer 8 and change the doll's condition instead.
INSTANTIATE_TEST_SUITE_P(
    Character, RehomeTest,
    ::testing::Values(
        RehomeCase{"Free", 8, nullptr, true}, RehomeCase{"NotGround", 9, nullptr, false},
        RehomeCase{"InTheStrip", 8, [](Character& d, test::House&) { d.m_InGUI = true; }, false},
        RehomeCase{"Pressed", 8, [](Character& d, test::House&) { d.SetPressed(true); }, false},
        RehomeCase{"OnAHolder", 8, [](Character& d, test::House&) { d.m_IsHolding = true; }, false},
        RehomeCase{"AtAStation", 8, [](Character& d, test::House&) { d.EnableGravity(false); }, false},
        RehomeCase{"InTheCabin", 8, [](Character& d, test::House& h) { d.Owner()->SetParent(h.cabin); },
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kivo
