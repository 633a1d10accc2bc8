/*
 * Checks how a doll's zones offer, take, swap and release mounts, and how a hand rises towards
 * what is carried to it. A finger carries a mount over a zone, which registers an Up action on the
 * mount under the zone's own object; letting go close enough mounts it. The zone then tracks it in
 * m_MountedObject and a Down action stands on it, so the next touch takes it off. Some tests call
 * MountStep, ReleaseObject or ActionDown directly, or set doll state by hand, to reach one rule
 * without the finger. Frames are stepped after objects are made or moved, before the result is
 * judged.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/characters/zones_rig.h"
#include "game/mounts/animating_mount.h"
#include "game/mounts/arms_up_mount.h"
#include "game/mounts/shop_cart.h"

namespace kivo {
namespace {

using test::ZoneTest;

// Compares the whole text of a line, so a message with anything added before or after it does not
// count.
bool Logged(const std::string& line) {
    for (const engine::LogLine& l : engine::LogCapture::Lines())
        if (l.text == line) return true;
    return false;
}

class ZonesTest : public ZoneTest {
protected:
    // The base fixture comes first because the doll is built in its world and parented to its
    // house; Settle runs before the tests add mounts.
    void SetUp() override {
        ZoneTest::SetUp();
        m_Doll = MakeZonedDoll(0);
        Settle();
    }
    Zones m_Doll;
};

TEST_F(ZonesTest, AHatLetGoOnTheHeadGoesOnAndTheNextTouchTakesItOff) {
    auto* hat = MakeMount<MountRefactor>("Hat", 3, MountType::Hat);
    Frames(2);
    Drop(hat, At(m_Doll.head));
    ASSERT_TRUE(OnZone(hat, m_Doll.head));
    EXPECT_FALSE(hat->m_UseGravity);
    EXPECT_FALSE(hat->m_CanOrder);
    EXPECT_EQ(hat->m_Trigger.Get(), m_Doll.head);
    // The depth comes from m_Position, which MakeMount sets to -0.5 for a plain mount, so the zone
    // must apply the mount's own pose.
    EXPECT_NEAR(hat->Owner()->LocalPosition().z, kMountedDepth, 1e-4f);

    // Off into the finger, carried away and let go: it falls onto the boards.
    const glm::vec3 away = At(m_Doll.head, {3, 0, 0});
    Drop(hat, away);
    EXPECT_FALSE(hat->m_IsMounted);
    EXPECT_EQ(m_Doll.head->m_MountedObject.Get(), nullptr);
    EXPECT_EQ(hat->Owner()->Parent(), m_House.floors[0]);
    R().StepSeconds(1);
    // The boards lie at y 0.5, so the bottom of the box has to come to rest there, straight below
    // the point of release.
    EXPECT_NEAR(test::BottomY(*hat), 0.5f, 1e-3f);
    EXPECT_NEAR(hat->Owner()->Position().x, away.x, 1e-3f);
}

struct ReachCase {
    const char* name;
    float dx; // from the head zone, where the finger lets go
    bool mounts;
};

class HatReachTest : public ZonesTest, public ::testing::WithParamInterface<ReachCase> {};

// Separates reach from overlap. The hat is 3 wide and the zone 0.8, so they overlap up to an
// offset of 1.5 + 0.4 = 1.9, and at the farthest case of 1.3 the offer still stands. Only the
// distance at release can then refuse the hat.
TEST_P(HatReachTest, OnlyAReleaseWithinOneUnitOfTheZoneMounts) {
    // A wide hat still overlaps the head zone where it is let go.
    auto* hat = MakeMount<MountRefactor>("Hat", 3, MountType::Hat, {3, 0.4f});
    Frames(2);
    const glm::vec3 at = At(m_Doll.head, {GetParam().dx, 0, 0});
    Carry(hat, at);
    // Without a standing offer the refused cases would pass for the wrong reason.
    ASSERT_TRUE(hat->IsKeyExists(ActionType::Up, m_Doll.head->Owner()));
    LetGo(at);
    EXPECT_EQ(OnZone(hat, m_Doll.head), GetParam().mounts);
    // A mounted hat must not fall and a refused one must, so gravity is the opposite of mounting.
    EXPECT_EQ(hat->m_UseGravity, !GetParam().mounts);
}

INSTANTIATE_TEST_SUITE_P(Zones, HatReachTest,
                         ::testing::Values(ReachCase{"Within", 0.9f, true},
                                           ReachCase{"JustBeyond", 1.05f, false},
                                           ReachCase{"Farther", 1.3f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A swap has to undo the whole link to the old hat: its trigger, its Down action, its parent and
// its lack of gravity. The new hat then has the zone to itself.
TEST_F(ZonesTest, ANewHatWithinReachReplacesTheOldOneWhichLandsBesideTheDoll) {
    auto* first = MakeMount<MountRefactor>("Hat1", 3, MountType::Hat);
    auto* second = MakeMount<MountRefactor>("Hat2", -3, MountType::Hat);
    Frames(2);
    Drop(first, At(m_Doll.head));
    ASSERT_TRUE(OnZone(first, m_Doll.head));
    Drop(second, At(m_Doll.head));
    EXPECT_TRUE(OnZone(second, m_Doll.head));
    EXPECT_FALSE(first->m_IsMounted);
    EXPECT_EQ(first->m_Trigger.Get(), nullptr);
    // A leftover Down action would still tie a touch on the fallen hat to a zone that now holds
    // the other one.
    EXPECT_FALSE(first->IsKeyExists(ActionType::Down, m_Doll.head->Owner()));
    EXPECT_EQ(first->Owner()->Parent(), m_House.floors[0]);
    EXPECT_TRUE(first->m_UseGravity);
    R().StepSeconds(1);
    EXPECT_NEAR(test::BottomY(*first), 0.5f, 1e-3f);
    EXPECT_NEAR(first->Owner()->Position().x, At(m_Doll.head).x, 1e-3f);
    // Smaller z is nearer the viewer, so the dropped hat lies in front of the doll and not hidden
    // behind it.
    EXPECT_LT(first->Owner()->Position().z, m_Doll.doll->Owner()->Position().z);
}

// The head accepts hats, glasses and beards but tracks a single mount, so a beard pushes out a hat
// although their types differ.
TEST_F(ZonesTest, AMountOfAnotherTypeDropsWhatTheZoneHeldInsteadOfLosingTrackOfIt) {
    auto* hat = MakeMount<MountRefactor>("Hat", 3, MountType::Hat);
    auto* beard = MakeMount<BeardMount>("Beard", -3, MountType::Beard);
    Frames(2);
    Drop(hat, At(m_Doll.head));
    ASSERT_TRUE(OnZone(hat, m_Doll.head));
    Drop(beard, At(m_Doll.head));
    EXPECT_EQ(m_Doll.head->m_MountedObject.Get(), beard);
    EXPECT_TRUE(beard->Owner()->IsChildOf(m_Doll.head->Owner()));
    // The hat is not left parented on the head with nothing tracking it.
    EXPECT_FALSE(hat->m_IsMounted);
    EXPECT_FALSE(hat->Owner()->IsChildOf(m_Doll.doll->Owner()));
    EXPECT_TRUE(hat->m_UseGravity);
}

TEST_F(ZonesTest, AHatPutOnSoundsTheWearAndShowsTheFaceItBrings) {
    auto* hat = MakeMount<MountRefactor>("PartyHat", 3, MountType::Hat);
    hat->m_Emotion = ExpressionType::Laugh;
    Frames(2);
    Drop(hat, At(m_Doll.head));
    ASSERT_TRUE(OnZone(hat, m_Doll.head));
    // The sound is counted right after the drop, while the face is checked only once
    // kExpressionDelay has passed.
    EXPECT_EQ(test::CountClip(W(), "WearClothes"), 1);
    R().StepSeconds(Character::kExpressionDelay + 0.05f);
    EXPECT_EQ(m_Doll.doll->m_CurrentEmotion, ExpressionType::Laugh);
}

// Here the Character and the HatTrigger sit on one object with no limbs or face, so mounting a hat
// must not depend on the rest of a doll's rig.
TEST_F(ZonesTest, AHatStandTakesAHatOnItsOwnHeadZone) {
    engine::SceneObject* stand = W().CreateObject("HatStand", m_House.floors[0]);
    stand->SetPosition({-4, 1.5f, 0});
    TriggerBox(stand, {0.6f, 0.6f});
    stand->AddComponent<ObjectBottom>();
    stand->AddComponent<Character>()->m_CanOrder = false;
    auto* zone = stand->AddComponent<HatTrigger>();
    zone->m_CanOrder = false;
    zone->m_AvailableTypes = {MountType::Hat};
    auto* hat = MakeMount<MountRefactor>("Hat", 3, MountType::Hat);
    Frames(2);
    Drop(hat, At(zone));
    EXPECT_TRUE(OnZone(hat, zone));
}

// MakeZonedDoll creates BeardParent under the head; a beard must hang there, not directly on the
// zone as its child.
TEST_F(ZonesTest, ABeardHangsUnderTheHeadsBeardParent) {
    auto* beard = MakeMount<BeardMount>("Beard", -3, MountType::Beard);
    Frames(2);
    Drop(beard, At(m_Doll.head));
    EXPECT_EQ(beard->Owner()->Parent(), m_Doll.head->Owner()->Find("BeardParent"));
}

// The same hat goes from one doll's head to another's in one drag: the touch releases it from the
// first zone and letting go mounts it on the second. Actions are keyed by the zone's object, so
// each zone's can be checked apart.
TEST_F(ZonesTest, AMountTakenToAnotherDollCanNoLongerBeReleasedByTheFirstDollsZone) {
    Zones other = MakeZonedDoll(-5, "Other");
    auto* hat = MakeMount<MountRefactor>("Hat", 3, MountType::Hat);
    Frames(2);
    Drop(hat, At(m_Doll.head));
    ASSERT_TRUE(OnZone(hat, m_Doll.head));
    Drop(hat, At(other.head));
    ASSERT_TRUE(OnZone(hat, other.head));
    // The first zone's touch event went with the release: only the wearer's is left.
    EXPECT_FALSE(hat->IsKeyExists(ActionType::Down, m_Doll.head->Owner()));
    EXPECT_TRUE(hat->IsKeyExists(ActionType::Down, other.head->Owner()));
    // Even called directly, a zone releases only its own mount.
    m_Doll.head->ReleaseObject(hat, true);
    EXPECT_TRUE(OnZone(hat, other.head));
    // The wearer's touch still takes it off.
    Drop(hat, At(other.head, {-3, 0, 0}));
    EXPECT_FALSE(hat->m_IsMounted);
    EXPECT_EQ(other.head->m_MountedObject.Get(), nullptr);
}

struct SiblingCase {
    const char* name;
    bool onBody; // the newcomer goes on the body (else in the right hand)
};

class SiblingZonesTest : public ZonesTest, public ::testing::WithParamInterface<SiblingCase> {};

// Both hands and the body exclude each other. The mounts go on through MountStep, which leaves
// finger, offer and reach out of the test. In the hand case the fork goes into the left hand, and
// that alone must empty the body.
TEST_P(SiblingZonesTest, ABodyMountEmptiesTheHandsAndAHandMountEmptiesTheBody) {
    auto* rightThing = MakeMount<MountRefactor>("Spoon", 2, MountType::RightHand);
    auto* leftThing = MakeMount<MountRefactor>("Fork", 3, MountType::LeftHand);
    auto* bodyThing = MakeMount<MountRefactor>("Box", -3, MountType::BothHands);
    Frames(2);
    if (GetParam().onBody) {
        m_Doll.right->MountStep(rightThing);
        m_Doll.left->MountStep(leftThing);
        m_Doll.body->MountStep(bodyThing);
        EXPECT_TRUE(OnZone(bodyThing, m_Doll.body));
        // What is pushed out must also get gravity back, or it would hang in the air.
        for (auto* dropped : {rightThing, leftThing}) {
            EXPECT_FALSE(dropped->m_IsMounted) << dropped->Owner()->Name();
            EXPECT_TRUE(dropped->m_UseGravity) << dropped->Owner()->Name();
        }
        EXPECT_EQ(m_Doll.right->m_MountedObject.Get(), nullptr);
        EXPECT_EQ(m_Doll.left->m_MountedObject.Get(), nullptr);
    } else {
        m_Doll.body->MountStep(bodyThing);
        m_Doll.left->MountStep(leftThing);
        EXPECT_TRUE(OnZone(leftThing, m_Doll.left));
        EXPECT_FALSE(bodyThing->m_IsMounted);
        EXPECT_TRUE(bodyThing->m_UseGravity);
        EXPECT_EQ(m_Doll.body->m_MountedObject.Get(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, SiblingZonesTest,
                         ::testing::Values(SiblingCase{"BodyMount", true}, SiblingCase{"HandMount", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// While the doll is pressed its zones neither add nor remove offers. The cap's offer from before
// therefore outlives its leaving the zone, and the hat brought afterwards gets none, so letting go
// does not mount it.
TEST_F(ZonesTest, NothingIsOfferedToOrWithdrawnFromADollWhileItIsDragged) {
    auto* hat = MakeMount<MountRefactor>("Hat", 3, MountType::Hat);
    auto* other = MakeMount<MountRefactor>("Cap", -3, MountType::Hat);
    Frames(2);
    // Offered while the doll rests, then the doll is picked up.
    Carry(other, At(m_Doll.head));
    ASSERT_TRUE(other->IsKeyExists(ActionType::Up, m_Doll.head->Owner()));
    // Set directly because the test's one finger is still holding the cap.
    m_Doll.doll->SetPressed(true);
    LetGo(At(m_Doll.head, {3, 0.5f, 0})); // released away: it does not mount, and leaves the zone
    Frames(3);
    EXPECT_TRUE(other->IsKeyExists(ActionType::Up, m_Doll.head->Owner()));
    Carry(hat, At(m_Doll.head));
    EXPECT_FALSE(hat->IsKeyExists(ActionType::Up, m_Doll.head->Owner()));
    LetGo(At(m_Doll.head));
    EXPECT_FALSE(hat->m_IsMounted);
}

// An offer is no promise: the doll's state is looked at again on release. The offer was made while
// the doll stood in the house, yet with m_InGUI set the hat is refused and falls.
TEST_F(ZonesTest, AnOfferStandingWhenTheDollWentToTheStripIsNotTakenUpThere) {
    auto* hat = MakeMount<MountRefactor>("Hat", 3, MountType::Hat);
    Frames(2);
    Carry(hat, At(m_Doll.head));
    ASSERT_TRUE(hat->IsKeyExists(ActionType::Up, m_Doll.head->Owner()));
    m_Doll.doll->m_InGUI = true; // carried into the strip by another finger meanwhile
    LetGo(At(m_Doll.head));
    EXPECT_FALSE(hat->m_IsMounted);
    EXPECT_TRUE(hat->m_UseGravity);
}

// The shoes enter the zone unpressed, which brings no offer, and picking them up where they lie is
// no new entry. The zone has to look again on its own, at most kReofferSeconds later.
TEST_F(ZonesTest, AMountThatEnteredBeforeItWasPickedUpIsOfferedWithinASecond) {
    // Lying across the feet zone before anyone touches it.
    auto* shoes = MakeMount<MountRefactor>("Shoes", 0, MountType::Shoes, {1.2f, 0.4f});
    shoes->Owner()->SetPosition(At(m_Doll.feet));
    Frames(3);
    ASSERT_FALSE(shoes->IsKeyExists(ActionType::Up, m_Doll.feet->Owner()));
    R().TouchDown(0, ScreenOf(At(m_Doll.feet)));
    Frames(1);
    ASSERT_TRUE(shoes->m_Pressed);
    // The limit is the wait in steps of 1/60 s plus six to spare; a wait of 1 second would give 66
    // steps.
    const bool offered =
        R().StepUntil([&] { return shoes->IsKeyExists(ActionType::Up, m_Doll.feet->Owner()); },
                      int(CharacterTrigger::kReofferSeconds * 60) + 6);
    EXPECT_TRUE(offered);
}

// Two hats lie in one zone and only the second is pressed. The waiting one that nobody holds must
// not use up the zone's repeated looks.
TEST_F(ZonesTest, AMountLyingInTheZoneDoesNotStarveAnotherPickedUpInThere) {
    // A hat left lying on the head zone, and then a second one put down there and picked up.
    auto* lying = MakeMount<MountRefactor>("Cap", 3, MountType::Hat);
    auto* hat = MakeMount<MountRefactor>("Crown", 4, MountType::Hat);
    Frames(2);
    // The boxes are 0.6 wide, so at -0.3 and +0.3 they meet at the zone's centre without covering
    // each other. Both overlap the zone, and a touch at +0.3 picks up the second.
    lying->Owner()->SetPosition(At(m_Doll.head) + glm::vec3(-0.3f, 0, 0));
    Frames(3);
    hat->Owner()->SetPosition(At(m_Doll.head) + glm::vec3(0.3f, 0, 0));
    Frames(3);
    ASSERT_FALSE(hat->IsKeyExists(ActionType::Up, m_Doll.head->Owner()));
    R().TouchDown(0, ScreenOf(hat->Owner()->Position()));
    Frames(1);
    ASSERT_TRUE(hat->m_Pressed);
    ASSERT_FALSE(lying->m_Pressed);
    const bool offered = R().StepUntil([&] { return hat->IsKeyExists(ActionType::Up, m_Doll.head->Owner()); },
                                       int(CharacterTrigger::kReofferSeconds * 60) + 6);
    EXPECT_TRUE(offered);
}

TEST_F(ZonesTest, AMountPutWhereAGoneOneLayIsOfferedWithinASecond) {
    // The cap lying in the zone is destroyed; the crown made next may take over its slot in the
    // handle table, but it waits on its own countdown, not the cap's.
    auto* lying = MakeMount<MountRefactor>("Cap", 3, MountType::Hat);
    Frames(2);
    lying->Owner()->SetPosition(At(m_Doll.head) + glm::vec3(-0.3f, 0, 0));
    Frames(3);
    // Destroyed and stepped before the crown is made, so that the cap's slot can be free to be
    // used again.
    W().Destroy(lying->Owner());
    Frames(2);
    auto* hat = MakeMount<MountRefactor>("Crown", 4, MountType::Hat);
    Frames(2);
    hat->Owner()->SetPosition(At(m_Doll.head) + glm::vec3(0.3f, 0, 0));
    Frames(3);
    R().TouchDown(0, ScreenOf(hat->Owner()->Position()));
    Frames(1);
    ASSERT_TRUE(hat->m_Pressed);
    // The limit holds one wait only, so a crown made to sit through more than its own countdown
    // fails.
    const bool offered = R().StepUntil([&] { return hat->IsKeyExists(ActionType::Up, m_Doll.head->Owner()); },
                                       int(CharacterTrigger::kReofferSeconds * 60) + 6);
    EXPECT_TRUE(offered);
}

// m_CanUnmount blocks the release that a touch asks for, but not ReleaseObject with its force
// argument set to true.
TEST_F(ZonesTest, AMountThatCannotBeUnmountedIgnoresTheTouchButComesOffWhenForced) {
    auto* hat = MakeMount<MountRefactor>("Crown", 3, MountType::Hat);
    hat->m_CanUnmount = false;
    Frames(2);
    Drop(hat, At(m_Doll.head));
    ASSERT_TRUE(OnZone(hat, m_Doll.head));
    hat->ActionDown(glm::vec3(ScreenOf(At(m_Doll.head)), 0));
    EXPECT_TRUE(OnZone(hat, m_Doll.head));
    m_Doll.head->ReleaseObject(hat, true);
    EXPECT_FALSE(hat->m_IsMounted);
    EXPECT_EQ(m_Doll.head->m_MountedObject.Get(), nullptr);
}

// The refusal comes at the offer, before letting go, and is logged. The lock is set by hand, so no
// animation has to be running.
TEST_F(ZonesTest, AnAnimatingMountIsRefusedWhileTheDollsAnimationIsLocked) {
    auto* rope = MakeMount<AnimatingMount>("Rope", 3, MountType::Body);
    Frames(2);
    m_Doll.doll->m_LockedAnimation = true;
    Carry(rope, At(m_Doll.body));
    EXPECT_FALSE(rope->IsKeyExists(ActionType::Up, m_Doll.body->Owner()));
    EXPECT_TRUE(Logged("cant add on locked"));
    LetGo(At(m_Doll.body));
    EXPECT_FALSE(rope->m_IsMounted);
}

// The shoes are carried right onto the head zone, so only the list of accepted types can keep the
// offer away.
TEST_F(ZonesTest, ATypeTheZoneDoesNotAcceptIsNeverOffered) {
    auto* shoes = MakeMount<MountRefactor>("Shoes", 3, MountType::Shoes);
    Frames(2);
    Carry(shoes, At(m_Doll.head));
    EXPECT_FALSE(shoes->IsKeyExists(ActionType::Up, m_Doll.head->Owner()));
}

// The apple fits the hand and would normally replace what is there. With a ShopCart on the held
// mount it goes to the HoldingObject below the bag instead: held, not mounted, and without gravity
// so that it stays inside.
TEST_F(ZonesTest, AShoppingBagInTheHandSwallowsWhatIsDroppedOnTheHand) {
    auto* bag = MakeMount<ArmsUpMount>("Bag", 3, MountType::RightHand);
    bag->Owner()->AddComponent<ShopCart>();
    engine::SceneObject* inside = W().CreateObject("HoldParent", bag->Owner());
    auto* holder = inside->AddComponent<HoldingObject>();
    auto* apple = MakeMount<MountRefactor>("Apple", -3, MountType::RightHand);
    Frames(2);
    Drop(bag, At(m_Doll.right));
    ASSERT_TRUE(OnZone(bag, m_Doll.right));
    Drop(apple, At(m_Doll.right));
    EXPECT_TRUE(OnZone(bag, m_Doll.right)) << "the bag is not replaced";
    EXPECT_FALSE(apple->m_IsMounted);
    EXPECT_TRUE(apple->m_IsHolding);
    EXPECT_FALSE(apple->m_UseGravity);
    EXPECT_EQ(apple->Owner()->Parent(), inside);
    EXPECT_TRUE(holder->IsHolding(apple));
}

// The sprite is the Hand child that MakeZonedDoll puts under each hand zone. The flip belongs to
// the mounted state, so taking the spray off has to undo it.
TEST_F(ZonesTest, AHandHoldingSomethingUpFlipsTheDrawnHandUntilItComesOff) {
    auto* spray = MakeMount<ArmsUpMount>("Spray", 3, MountType::RightHand);
    Frames(2);
    auto* hand = m_Doll.right->Owner()->Find("Hand")->GetComponent<engine::SpriteRenderer>();
    Drop(spray, At(m_Doll.right));
    ASSERT_TRUE(OnZone(spray, m_Doll.right));
    EXPECT_TRUE(hand->m_FlipY);
    Drop(spray, At(m_Doll.right, {3, 0, 0}));
    EXPECT_FALSE(hand->m_FlipY);
}

// A mount assigned in the scene must get the same state as one dropped by a finger, including the
// Down action that lets a touch remove it.
TEST_F(ZonesTest, AMountTheSceneGaveTheZoneIsOnFromTheStartAndTheFirstTouchTakesItOff) {
    auto* hat = MakeMount<MountRefactor>("Hat", 3, MountType::Hat);
    // The rig is loaded directly because MakeZonedDoll steps a frame before it returns, and
    // m_MountedObject has to be set before the zone's first frame.
    const engine::LoadResult r = engine::SceneLoader::LoadString(W(), ZonedRig(), "preset");
    ASSERT_TRUE(r.Ok()) << r.error;
    r.roots.at(0)->SetParent(m_House.floors[0]);
    r.roots.at(0)->SetPosition({5, 1.8f, 0});
    engine::SceneObject* head = r.roots.at(0)->Find("Body1/Spine1/Spine2/Spine3/Head 1");
    auto* zone = head->AddComponent<HatTrigger>();
    zone->m_MountedObject = hat;
    Frames(2);
    EXPECT_TRUE(OnZone(hat, zone));
    EXPECT_TRUE(hat->IsKeyExists(ActionType::Down, head));
    hat->ActionDown(glm::vec3(0));
    EXPECT_FALSE(hat->m_IsMounted);
    EXPECT_FALSE(hat->IsKeyExists(ActionType::Down, head));
}

// ---- the hand raise ----------------------------------------------------------------------------------

class HandRaiseTest : public ZonesTest {
protected:
    // Layer 4 of the body animator is the right hand's; the left hand uses layer 5.
    float Weight() const { return Body(m_Doll.doll)->GetLayerWeight(4); }
    // The half second lets the layer weight reach its target, so the tests can compare exact
    // values.
    void MoveFinger(glm::vec3 to) {
        R().TouchMove(0, ScreenOf(to));
        R().StepSeconds(0.5f);
    }
};

// The two distances form a dead band that stops the hand from flickering at one edge. From 0.2 it
// is half up, at 0.7 it stays up, at 0.9 it drops, and back at 0.7 it stays down; only coming
// nearer raises it again.
TEST_F(HandRaiseTest, TheHandRisesHalfwayWithinHalfAUnitFallsOnlyBeyondPointEightAndFullyWhenMounted) {
    auto* spray = MakeMount<ArmsUpMount>("Spray", 3, MountType::RightHand, {0.3f, 0.3f});
    Frames(2);
    // Copied once before the arm moves, so the finger distances below keep one origin.
    const glm::vec3 hand = At(m_Doll.right);
    Carry(spray, hand + glm::vec3(0.2f, 0, 0)); // offered inside the zone
    ASSERT_EQ(m_Doll.right->m_HandTarget.Get(), spray);
    R().StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(Weight(), CharacterTrigger::kHalfRaise);
    MoveFinger(hand + glm::vec3(0.7f, 0, 0)); // between: it stays
    EXPECT_FLOAT_EQ(Weight(), CharacterTrigger::kHalfRaise);
    MoveFinger(hand + glm::vec3(0.9f, 0, 0)); // beyond 0.8: down
    EXPECT_FLOAT_EQ(Weight(), 0);
    MoveFinger(hand + glm::vec3(0.7f, 0, 0)); // back between: stays down
    EXPECT_FLOAT_EQ(Weight(), 0);
    MoveFinger(hand + glm::vec3(0.3f, 0, 0));
    // 0.3 is inside the half-unit raise distance and the one-unit reach, so the release mounts the
    // spray and the half raise becomes a full one.
    LetGo(hand + glm::vec3(0.3f, 0, 0));
    ASSERT_TRUE(OnZone(spray, m_Doll.right));
    R().StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(Weight(), CharacterTrigger::kFullRaise);
    EXPECT_TRUE(Body(m_Doll.doll)->Enabled());

    // A named state takes the arms, also from a hand already up; the arm comes back when it ends.
    m_Doll.doll->SetAnimatorState("SkateRide", true);
    R().StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(Weight(), 0);
    m_Doll.doll->SetAnimatorState("SkateRide", false);
    R().StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(Weight(), CharacterTrigger::kFullRaise);
}

TEST_F(HandRaiseTest, TheLeftHandDrivesItsOwnLayer) {
    auto* spray = MakeMount<ArmsUpMount>("Spray", -3, MountType::LeftHand, {0.3f, 0.3f});
    Frames(2);
    Drop(spray, At(m_Doll.left));
    R().StepSeconds(0.5f);
    EXPECT_EQ(m_Doll.left->m_HandLayer, CharacterTrigger::kLeftHandLayer);
    EXPECT_FLOAT_EQ(Body(m_Doll.doll)->GetLayerWeight(5), CharacterTrigger::kFullRaise);
    // The right hand's layer has to stay at 0, so a mix-up of the two layers shows.
    EXPECT_FLOAT_EQ(Weight(), 0);
}

} // namespace
} // namespace kivo
