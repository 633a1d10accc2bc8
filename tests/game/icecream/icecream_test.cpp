// The cone, the cone stack and the scoop on the small parlour.
#include <gtest/gtest.h>

#include "game/characters/character_mouth.h"
#include "game/icecream/parlour_rig.h"

namespace kivo {
namespace {

using engine::Color;
using engine::SceneObject;

// Gives the rig's fixture an unqualified name here: TEST_F builds a class name out of the suite
// name, so test::ParlourTest cannot be passed to it directly.
class ParlourTest : public test::ParlourTest {};

// Compares channel by channel with a small tolerance, so float rounding passes. EXPECT lets the
// other channels still be reported when one is off.
void ExpectColor(Color got, Color want, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
    EXPECT_NEAR(got.a, want.a, 1e-5f) << what;
}

// ---- the scoop in a tub --------------------------------------------------------------------------

struct DwellCase {
    // Ends up in the gtest name through the generator below, so it must be unique and made of
    // letters and digits without spaces.
    const char* name;
    // Counted from the finger's arrival in the tub. Hold turns it into frames at 60 a second, so
    // 0.5 is 30 frames and 0.75 is 45, one on either side of the pick time.
    float seconds;
    bool picks;
};

class ScoopDwell : public ParlourTest, public ::testing::WithParamInterface<DwellCase> {};

TEST_P(ScoopDwell, PicksABallOfTheTubsColourOnlyAfterMoreThanSixTenthsOfASecond) {
    Dwell(kPinkTub, GetParam().seconds);
    EXPECT_EQ(m_Scoop->m_Picked, GetParam().picks);
    engine::Animator* anim = m_Scoop->m_Animator.Get();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->GetCurrentStateName(0), GetParam().picks ? "Full" : "Empty");
    if (GetParam().picks) {
        ExpectColor(m_Scoop->m_IceSprite->m_Color, kPink, "the ball in the scoop");
        EXPECT_TRUE(m_Scoop->m_Triggers.empty()) << "the tub it picked from is forgotten";
    } else {
        // An assert, since indexing an empty list on the next line would be undefined. The tub
        // must still be listed here because its wait has not run out.
        ASSERT_EQ(m_Scoop->m_Triggers.size(), 1u);
        EXPECT_LT(m_Scoop->m_Triggers[0].m_Time, IceCreamPicker::kPickSeconds);
    }
}

INSTANTIATE_TEST_SUITE_P(Seconds, ScoopDwell,
                         ::testing::Values(DwellCase{"HalfASecondPicksNothing", 0.5f, false},
                                           DwellCase{"ThreeQuartersOfASecondPicks", 0.75f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParlourTest, AfterAPickTheScoopLagsBehindTheFingerForOneSecondThenKeepsUp) {
    FillScoop();
    const glm::vec3 start = m_Scoop->Owner()->Position();
    // A quick move away: the heavy scoop creeps after the finger at half a unit per second.
    const glm::vec3 away = kPinkTub + glm::vec3(-2, 0, 0);
    MoveTo(away);
    Hold(0.5f);
    // Measured in x and y alone, so a change of depth while the scoop is carried does not count as
    // creeping.
    const float crept = glm::distance(glm::vec2(m_Scoop->Owner()->Position()), glm::vec2(start));
    // MoveTo's 8 frames and the 30 held ones make 38, about 0.63 s. At half a unit per second that
    // is about 0.32, under the bound of 0.5 * 0.75 + 0.01 = 0.385; a scoop that kept up would be 2
    // units away.
    EXPECT_LT(crept, IceCreamPicker::kSlowSpeed * 0.75f + 0.01f);
    EXPECT_GT(crept, 0.1f);
    Hold(0.5f);
    EXPECT_FLOAT_EQ(m_Scoop->m_Speed, IceCreamPicker::kFollowSpeed);
    Hold(0.1f);
    EXPECT_NEAR(m_Scoop->Owner()->Position().x, away.x, 1e-3f) << "back under the finger";
}

TEST_F(ParlourTest, ASlowDownCutShortByLeavingTheFloorDoesNotKeepTheScoopSlow) {
    FillScoop();
    ASSERT_FLOAT_EQ(m_Scoop->m_Speed, IceCreamPicker::kSlowSpeed);
    LetGo();
    Floor()->SetActive(false);
    R().StepSeconds(1.5f);
    Floor()->SetActive(true);
    // One frame awake is far too short to finish a countdown, so a slow-down that was merely
    // paused by the sleep would still show kSlowSpeed here.
    Frames(1);
    EXPECT_FLOAT_EQ(m_Scoop->m_Speed, IceCreamPicker::kFollowSpeed);
}

TEST_F(ParlourTest, AFullScoopPutsItsBallOnTheConeItTouches) {
    FillScoop();
    Hold(IceCreamPicker::kSlowSeconds); // the heavy scoop catches up first
    // The cone's take area is 0.2 high around 0.46, so it covers 0.36 to 0.56 above the cone; 0.5
    // brings the scoop inside it.
    MoveTo(kConeAt + glm::vec3(0, 0.5f, 0));
    Frames(2);
    EXPECT_FALSE(m_Scoop->m_Picked);
    EXPECT_EQ(m_Scoop->m_Animator->GetCurrentStateName(0), "Empty");
    EXPECT_EQ(m_Cone->m_Count, 1);
    SceneObject* ball = Slot(m_Cone, 1);
    EXPECT_TRUE(ball->ActiveSelf());
    ExpectColor(ColorOf(ball), kPink, "the first ball");
    EXPECT_FALSE(Slot(m_Cone, 2)->ActiveSelf());
}

TEST_F(ParlourTest, AFullScoopSpendsNoTimeInTheNextTubSoItsNextBallTakesAFreshWait) {
    FillScoop();
    MoveTo(kGreenTub);
    // Longer than the pick time on purpose: if a full scoop timed this tub, the whole wait would
    // be saved up for when it comes back empty.
    Hold(0.8f);
    ASSERT_EQ(m_Scoop->m_Triggers.size(), 0u) << "a full scoop lists no tub";
    // Empty again over the cone, then back into the green tub: 0.5 s is not enough.
    MoveTo(kConeAt + glm::vec3(0, 0.5f, 0));
    Frames(2);
    ASSERT_FALSE(m_Scoop->m_Picked);
    MoveTo(kGreenTub);
    // 27 held frames plus the 8 of the move are 35, about 0.58 s, still short of 0.6 even if the
    // whole move counted. The next Hold adds 18, making 45 since the arrival, which is enough.
    Hold(0.45f);
    EXPECT_FALSE(m_Scoop->m_Picked);
    Hold(0.3f);
    EXPECT_TRUE(m_Scoop->m_Picked);
    ExpectColor(m_Scoop->m_IceSprite->m_Color, kGreen, "the second ball");
}

TEST_F(ParlourTest, ATubTheScoopFellOutOfIsForgottenAndFillsNoScoopPickedUpElsewhere) {
    Dwell(kPinkTub, 0.3f);
    LetGo();
    R().StepSeconds(1.0f);
    ASSERT_FALSE(m_Scoop->m_IsFalling);
    EXPECT_TRUE(m_Scoop->m_Triggers.empty());
    // Picked up again on the counter, far from every tub.
    Press(m_Scoop);
    MoveTo(glm::vec3(-3, 3, 0));
    // Long enough for a tub still on the list to reach its pick time, so a stale entry would show
    // up as a picked ball.
    Hold(1.0f);
    EXPECT_FALSE(m_Scoop->m_Picked);
}

// ---- the cone ------------------------------------------------------------------------------------

TEST_F(ParlourTest, TheSixthBallSlidesOffAndSplatsOnTheGroundWhileTheConeKeepsFive) {
    Stack(m_Cone, IceCream::kStackSize, kPink);
    const glm::vec2 full = m_Cone->m_Collider->Size();
    // Size and offset grow by their own step per ball, here five times from the bare cone's 0.2
    // and 0.46.
    EXPECT_NEAR(full.y, kTakeSize.y + 5 * IceCream::kGrowHeight, 1e-5f);
    EXPECT_NEAR(m_Cone->m_Collider->Offset().y, kTakeOffset + 5 * IceCream::kGrowOffset, 1e-5f);

    // One ball too many is still accepted: the call returns true, but the ball is counted as
    // falling and not as stacked.
    ASSERT_TRUE(m_Cone->AddIceCream(kGreen));
    EXPECT_EQ(m_Cone->m_Count, IceCream::kStackSize);
    EXPECT_EQ(m_Cone->FallingCount(), 1);
    EXPECT_EQ(m_Cone->m_Collider->Size(), full) << "the take area stops growing";
    R().StepSeconds(IceCream::kSlideSeconds + IceCream::kDropSeconds + 0.1f);

    EXPECT_EQ(m_Cone->FallingCount(), 0);
    const auto splats = Splats();
    ASSERT_EQ(splats.size(), 1u);
    EXPECT_NEAR(splats[0]->Position().y, kCounterTop, 1e-3f) << "on the counter under the cone";
    ExpectColor(ColorOf(splats[0]), kGreen, "the splat is the colour of the ball");
    for (int n = 1; n <= IceCream::kStackSize; ++n) {
        EXPECT_TRUE(Slot(m_Cone, n)->ActiveSelf()) << "ball " << n;
        ExpectColor(ColorOf(Slot(m_Cone, n)), kPink, "ball " + std::to_string(n));
    }
    EXPECT_FALSE(Slot(m_Cone, 6)->ActiveSelf());
    EXPECT_EQ(m_Cone->Owner()->Find(IceCream::kFallingName), nullptr);
}

TEST_F(ParlourTest, ABallSlidingOffAConeHeldHighDropsOntoTheGroundUnderIt) {
    // x -4 is left of the counter, which starts at -1, so the ground below is the boards at 0.5.
    // With its gravity off the cone stays at 3.2, well apart from where the splat must lie.
    IceCream* high = MakeCone("HighCone", {-4, 3.2f, 0}, Floor());
    high->Owner()->GetComponent<GravityObject>()->m_UseGravity = false;
    Frames(1);
    Stack(high, IceCream::kStackSize + 1, kPink);
    R().StepSeconds(1.0f);
    const auto splats = Splats();
    ASSERT_EQ(splats.size(), 1u);
    EXPECT_NEAR(splats[0]->Position().y, kBoardsTop, 1e-3f) << "on the boards, not in the air by the cone";
}

TEST_F(ParlourTest, ABallOnItsWayDownWhenTheFloorGoesToSleepLandsAtOnce) {
    Stack(m_Cone, IceCream::kStackSize + 1, kPink);
    R().StepSeconds(0.2f);
    Floor()->SetActive(false);
    // Read before any frame runs, so the landing has to happen within the deactivation itself and
    // cannot wait for an update.
    EXPECT_EQ(m_Cone->FallingCount(), 0);
    Frames(1);
    Floor()->SetActive(true);
    // Gives a leftover fall time to go on after waking; it would show as a second splat or as a
    // child still named kFallingName.
    R().StepSeconds(1.0f);
    EXPECT_EQ(m_Cone->Owner()->Find(IceCream::kFallingName), nullptr) << "no ball left hanging";
    const auto splats = Splats();
    ASSERT_EQ(splats.size(), 1u);
    EXPECT_NEAR(splats[0]->Position().y, kCounterTop, 1e-3f);
    EXPECT_EQ(m_Cone->m_Count, IceCream::kStackSize);
}

struct SiftCase {
    const char* name;
    // Color::Clear() stands for no single colour: the sprinkles then take their colours from the
    // cone's own palette.
    Color color;
};

class ConeSprinkles : public ParlourTest, public ::testing::WithParamInterface<SiftCase> {};

TEST_P(ConeSprinkles, ShowOnTheStackedBallsOnlyInTheShakersColourOrEachFromThePalette) {
    Stack(m_Cone, 2, kPink);
    m_Cone->AddSift(GetParam().color);
    // Stops at 6 because the rig gives slot 7 no sprinkles. With two balls stacked, slots 1 and 2
    // must show theirs and 3 to 6 must not.
    for (int n = 1; n <= 6; ++n) {
        SceneObject* slot = Slot(m_Cone, n);
        for (int i = 0; i < slot->ChildCount(); ++i) {
            SceneObject* s = slot->Child(i);
            const std::string what = "ball " + std::to_string(n) + " sprinkle " + std::to_string(i);
            EXPECT_EQ(s->ActiveSelf(), n <= 2) << what;
            if (n > 2) continue;
            const Color c = ColorOf(s);
            if (GetParam().color == Color::Clear()) {
                // Accepts any palette entry without asking which one. The comparison is exact, so
                // the colour must be taken over unchanged.
                EXPECT_NE(std::find(m_Cone->m_Colors.begin(), m_Cone->m_Colors.end(), c),
                          m_Cone->m_Colors.end())
                    << what;
            } else {
                ExpectColor(c, GetParam().color, what);
            }
        }
    }
    m_Cone->RemoveSift();
    for (int i = 0; i < Slot(m_Cone, 1)->ChildCount(); ++i)
        EXPECT_FALSE(Slot(m_Cone, 1)->Child(i)->ActiveSelf());
    EXPECT_EQ(m_Cone->m_Count, 2);
}

INSTANTIATE_TEST_SUITE_P(Shakers, ConeSprinkles,
                         ::testing::Values(SiftCase{"Chocolate", Color(0.48f, 0.29f, 0.18f, 1)},
                                           SiftCase{"Multicoloured", Color::Clear()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParlourTest, AThreeBallIceCreamGivenToADollIsEaten) {
    const Zones z = MakeZonedDoll(-4.5f);
    SceneObject* mouthZone =
        W().CreateObject("MouthZone", z.doll->Owner()->Find("Body1/Spine1/Spine2/Spine3/Head 1/Mouth"));
    // Set in world space after parenting, so the zone sits 0.95 above the doll's position whatever
    // the pose of the mouth bone.
    mouthZone->SetPosition(z.doll->Owner()->Position() + glm::vec3(0, 0.95f, 0));
    TriggerBox(mouthZone, {0.3f, 0.2f});
    mouthZone->AddComponent<MouthOpen>()->m_CanOrder = false;
    Frames(2);
    Stack(m_Cone, 3, kPink);
    // Held as a Ref because the cone is expected to be destroyed: the Ref then tests false, while
    // m_Cone is a plain pointer that must not be used after the meal.
    const engine::Ref<SceneObject> cone(m_Cone->Owner());

    // The touch box reaches from 0 to 0.44 above the cone's position, so 0.2 presses well inside
    // it and not on its lower edge.
    Press(m_Cone, {0, 0.2f, 0});
    MoveTo(mouthZone->Position());
    Frames(2);
    LetGo();
    R().StepSeconds(0.6f);
    EXPECT_FALSE(cone) << "eaten";
    EXPECT_EQ(z.doll->m_CurrentEmotion, ExpressionType::Eat);
}

// ---- the cone stack ------------------------------------------------------------------------------

TEST_F(ParlourTest, TakingTheTopConeLeavesAnEmptyConeEvenWhenTheTopOneHadBalls) {
    SceneObject* stack = W().CreateObject("ConeStack", Floor());
    stack->AddComponent<ObjectInstanceLimiter>();
    IceCream* top = MakeCone("Cone", {-2, kCounterTop + 0.5f, 0}, stack);
    // x -2 is beyond the counter's left end, so nothing holds the cone up at this height; with
    // gravity it would drop during the test.
    top->Owner()->GetComponent<GravityObject>()->m_UseGravity = false;
    // The stack's creator comes first on the cone, as in the house.
    auto* creator = top->Owner()->AddComponent<IceCreamInstanceCreator>();
    creator->m_CanOrder = false;
    Frames(1);
    Stack(top, 2, kPink);
    top->AddSift(kGreen);
    Stack(top, 4, kGreen); // a full top cone, with a ball on its way down
    // 2 + 4 = 6 balls on a stack of five leave one falling. No frame runs between this check and
    // CreateInstance, so the copy is made while that ball is still under the cone.
    ASSERT_EQ(top->FallingCount(), 1);

    SceneObject* copy = creator->CreateInstance();
    ASSERT_NE(copy, nullptr);
    Frames(1);
    EXPECT_EQ(copy->Name(), IceCreamInstanceCreator::kStayName);
    EXPECT_EQ(copy->Parent(), stack);
    IceCream* fresh = copy->GetComponent<IceCream>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_Count, 0);
    for (int n = 1; n <= IceCream::kSlotNames; ++n) {
        SceneObject* slot = Slot(fresh, n);
        EXPECT_FALSE(slot->ActiveSelf()) << "ball " << n;
        for (int i = 0; i < slot->ChildCount(); ++i)
            EXPECT_FALSE(slot->Child(i)->ActiveSelf()) << "ball " << n << " sprinkle " << i;
    }
    // The source's take area had grown by five steps; the copy must be back at the bare cone's
    // size and not inherit the growth.
    EXPECT_NEAR(fresh->m_Collider->Size().y, kTakeSize.y, 1e-5f);
    EXPECT_NEAR(fresh->m_Collider->Offset().y, kTakeOffset, 1e-5f);
    EXPECT_EQ(copy->Find(IceCream::kFallingName), nullptr) << "the copy carries no copy of the falling ball";
    // A copied reference could still point at the source's child, and balls added to the copy
    // would then appear on the taken cone.
    EXPECT_EQ(fresh->m_IceCreamSift[0].m_Slot.Get(), Slot(fresh, 1)) << "its slots are its own";

    // The taken cone keeps what was put on it; a ball on the new top goes to the new top alone.
    EXPECT_EQ(top->m_Count, IceCream::kStackSize);
    EXPECT_EQ(fresh->m_Collider->Owner(), copy) << "the copy's take area is its own";
    EXPECT_NEAR(top->m_Collider->Size().y, kTakeSize.y + 5 * IceCream::kGrowHeight, 1e-5f);
    ASSERT_TRUE(fresh->AddIceCream(kGreen));
    EXPECT_TRUE(Slot(fresh, 1)->ActiveSelf());
    EXPECT_EQ(top->m_Count, IceCream::kStackSize);
}

} // namespace
} // namespace kivo
