/*
 * Checks when a holder takes a prop that is let go on it, and when it gives the prop back. The
 * tests build holders and props on the fixture's floor, move the props by simulated touch, let the
 * fall or the placing finish with Rest(), and then look at the links between the two with Holds().
 * The cases cover matching by tag and name, reach, a holder that is already full, a prop that lay
 * inside from the start, and a hold that ends without the holder's own touch event.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/attachments/snapper.h"
#include "game/characters/zones_rig.h"

namespace kivo {
namespace {

using test::ZoneTest;

// A holder hanging in the air at (0, 3) with a 3 x 3 trigger, and props lying on the boards that carry
// a Snapper next to their GravityObject.
class SnapperTest : public ZoneTest {
protected:
    static constexpr glm::vec3 kHolderAt{0, 3, 0};

    // H selects the kind of holder. Tests that need other tags or a distance change them on the
    // returned holder before they run the first frame.
    template <class H = SnapperHolder>
    H* MakeHolder(const std::string& name = "Hook", glm::vec3 at = kHolderAt) {
        engine::SceneObject* o = W().CreateObject(name, m_House.floors[0]);
        o->SetPosition(at);
        TriggerBox(o, {3, 3});
        H* h = o->AddComponent<H>();
        h->m_CanOrder = false;
        h->m_SnapTags = {"Hat"};
        return h;
    }
    /// A 0.6 x 0.4 prop on the boards at x with a Snapper; it hangs right under the finger.
    Snapper* MakeSnappable(const std::string& name, float x, const std::string& tag = "Hat", float y = 0.7f) {
        // The default y of 0.7 puts the prop at rest: the boards' top is at 0.5, and half of its
        // height of 0.4 is 0.2. The zero pick offset keeps the prop at the finger, so the point
        // given to Drop is where it is let go.
        auto* g = test::BoxProp<GravityObject>(W(), name, {x, y, 0}, m_House.floors[0], {0.6f, 0.4f});
        g->m_PickOffset = glm::vec3(0);
        g->Owner()->SetTag(tag);
        return g->Owner()->AddComponent<Snapper>();
    }
    // The link has to agree from both ends: the holder points to the snapper, the snapper points
    // back, and the object is the holder's child in the scene. A hold that is only half made or
    // half undone counts as not held.
    static bool Holds(const SnapperHolder* h, const Snapper* s) {
        return h->m_HoldingObject && h->m_SnapObject.Get() == s && s->m_Parent.Get() == h &&
               s->Owner()->Parent() == h->Owner();
    }
    static GravityObject* Gravity(const Snapper* s) { return s->Owner()->GetComponent<GravityObject>(); }
    /// Lets the fall or the placing tween finish.
    void Rest() { R().StepSeconds(1.5f); }
};

struct MatchCase {
    const char* name;
    std::vector<std::string> tags;
    std::string snapName;
    std::string objectTag;
    bool taken;
};

class SnapperMatchTest : public SnapperTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(SnapperMatchTest, OnlyAMatchingObjectIsTakenWhenLetGoOnTheHolder) {
    const MatchCase& c = GetParam();
    SnapperHolder* hook = MakeHolder();
    hook->m_SnapTags = c.tags;
    hook->m_SnapName = c.snapName;
    Snapper* cap = MakeSnappable("Cap", 3, c.objectTag);
    // Gives the new objects a frame to start before the prop is touched.
    Frames(1);
    Drop(Gravity(cap), kHolderAt);
    Rest();
    EXPECT_EQ(Holds(hook, cap), c.taken);
    if (c.taken) {
        EXPECT_FALSE(Gravity(cap)->m_UseGravity);
        // The expected place is asked of the holder, because the held object need not sit at the
        // holder's own position. Rest() has already let the placing tween end.
        const glm::vec3 held = hook->HeldPosition(cap->Owner(), glm::vec3(0));
        EXPECT_NEAR(cap->Owner()->Position().x, held.x, 1e-4f);
        EXPECT_NEAR(cap->Owner()->Position().y, held.y, 1e-4f);
        EXPECT_EQ(test::CountClip(W(), "WearClothes"), 1);
    } else {
        // 0.5 is the height of the boards' top, so the prop lies on them and does not hang where
        // it was let go.
        EXPECT_NEAR(test::BottomY(*Gravity(cap)), 0.5f, 1e-3f) << "it falls onto the boards";
    }
}

// A tag list that is not empty decides alone: with {"Hat"} in the list, a prop named "Cap" but
// tagged "Toy" is refused even though the name fits. The name counts only when there are no tags,
// and a holder with neither takes nothing.
INSTANTIATE_TEST_SUITE_P(Cases, SnapperMatchTest,
                         ::testing::Values(MatchCase{"TagInTheList", {"Toy", "Hat"}, "", "Hat", true},
                                           MatchCase{"TagListBeforeName", {"Hat"}, "Cap", "Toy", false},
                                           MatchCase{"NoTagsNameMatches", {}, "Cap", "Toy", true},
                                           MatchCase{"NoTagsOtherName", {}, "Bag", "Hat", false},
                                           MatchCase{"NoTagsNoName", {}, "", "Hat", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SnapperTest, TheNextTouchGivesTheHeldObjectBackIntoTheFingerAndItCanGoStraightBack) {
    SnapperHolder* hook = MakeHolder();
    Snapper* cap = MakeSnappable("Cap", 3);
    Frames(1);
    Drop(Gravity(cap), kHolderAt);
    Rest();
    ASSERT_TRUE(Holds(hook, cap));
    // Picked off and dropped away: it falls, the holder is empty.
    Drop(Gravity(cap), {-4, 3, 0});
    Rest();
    EXPECT_FALSE(hook->m_HoldingObject);
    EXPECT_EQ(cap->m_Parent.Get(), nullptr);
    // Giving back also means putting the object under the floor again; left as the holder's child,
    // it would move and hide with the holder.
    EXPECT_EQ(cap->Owner()->Parent(), m_House.floors[0]);
    EXPECT_NEAR(test::BottomY(*Gravity(cap)), 0.5f, 1e-3f);
    // Picked off and put straight back in one touch.
    Drop(Gravity(cap), kHolderAt);
    Rest();
    ASSERT_TRUE(Holds(hook, cap));
    const glm::vec3 from = cap->Owner()->Position();
    // The finger goes down and up at the same point, so the prop is picked off and let go without
    // being carried out of the trigger. The holder has to offer itself again for a prop that never
    // left.
    R().TouchDown(0, ScreenOf(from));
    Frames(2);
    LetGo(from);
    Rest();
    EXPECT_TRUE(Holds(hook, cap)) << "let go where it was taken from, it is taken again";
}

TEST_F(SnapperTest, AFullHolderTakesNothingElseEvenWhatItOfferedItselfToBefore) {
    SnapperHolder* hook = MakeHolder();
    Snapper* first = MakeSnappable("First", 3);
    Snapper* second = MakeSnappable("Second", -3);
    Frames(1);
    Drop(Gravity(first), kHolderAt);
    Rest();
    ASSERT_TRUE(Holds(hook, first));
    // An offset of 0.3 is well within reach, so the refusal can only come from the holder being
    // full.
    Drop(Gravity(second), kHolderAt + glm::vec3(0.3f, 0, 0));
    Rest();
    EXPECT_TRUE(Holds(hook, first));
    EXPECT_EQ(second->m_Parent.Get(), nullptr);
    EXPECT_NEAR(test::BottomY(*Gravity(second)), 0.5f, 1e-3f);

    // An offer made while the holder was empty is not taken up once it is full.
    Drop(Gravity(first), {-6, 3, 0});
    Rest();
    ASSERT_FALSE(hook->m_HoldingObject);
    // Carry keeps the finger down, so the empty holder can offer itself to the second prop before
    // anything is let go.
    Carry(Gravity(second), kHolderAt);
    // Fills the holder directly while the second prop is still in the finger. The earlier offer is
    // now out of date, and letting go must not push out the first prop or leave two in one holder.
    hook->SnapDelegate(first, false);
    LetGo(kHolderAt);
    Rest();
    EXPECT_TRUE(Holds(hook, first));
    EXPECT_EQ(second->m_Parent.Get(), nullptr);
    EXPECT_NE(second->Owner()->Parent(), hook->Owner());
}

struct LyingCase {
    const char* name;
    bool otherMadeFirst;
};

class SnapperLyingTest : public SnapperTest, public ::testing::WithParamInterface<LyingCase> {};

TEST_P(SnapperLyingTest, AnObjectLyingInsideWhenPickedIsOfferedWithinTheReofferTime) {
    // Behind the props, so that the finger finds the prop and not the shelf.
    SnapperHolder* hook = MakeHolder("Shelf", {0, 1.5f, 1});
    // Another matching object lies in the trigger too: whichever the holder meets first, it must not
    // starve the offer to the one that is picked up.
    Snapper* cap = nullptr;
    // Swaps the order in which the props are made, since that can decide which one the holder
    // meets first in its trigger.
    if (GetParam().otherMadeFirst) MakeSnappable("Other", -1);
    cap = MakeSnappable("Cap", 0.5f);
    if (!GetParam().otherMadeFirst) MakeSnappable("Other", -1);
    Frames(3);
    const glm::vec3 at = cap->Owner()->Position();
    R().TouchDown(0, ScreenOf(at));
    Frames(1);
    // Waits just past one reoffer interval. The prop already lay in the trigger when it was
    // picked, so no new entry can be counted on to start the offer.
    R().StepSeconds(SnapperHolder::kReofferSeconds + 0.05f);
    LetGo(at);
    Rest();
    EXPECT_TRUE(Holds(hook, cap));
}

INSTANTIATE_TEST_SUITE_P(Cases, SnapperLyingTest,
                         ::testing::Values(LyingCase{"OtherMadeFirst", true},
                                           LyingCase{"OtherMadeLast", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReachCase {
    const char* name;
    bool distanceHolder;
    float dx;
    bool taken;
};

class SnapperReachTest : public SnapperTest, public ::testing::WithParamInterface<ReachCase> {};

// The trigger reaches 1.5 to each side, so even the drop at 1.2 is inside it; the distance to the
// holder decides, not the trigger.
TEST_P(SnapperReachTest, WhatIsLetGoTooFarFromTheHolderFalls) {
    const ReachCase& c = GetParam();
    SnapperHolder* hook = nullptr;
    if (c.distanceHolder) {
        auto* d = MakeHolder<SnapperHolderDistance>();
        // Despite its name this works as an upper limit: with 0.5, a prop let go at 0.3 is taken
        // and one at 0.8 is not.
        d->m_MinDistance = 0.5f;
        hook = d;
    } else {
        hook = MakeHolder();
    }
    Snapper* cap = MakeSnappable("Cap", 3);
    Frames(1);
    Drop(Gravity(cap), kHolderAt + glm::vec3(c.dx, 0, 0));
    Rest();
    EXPECT_EQ(Holds(hook, cap), c.taken);
    EXPECT_EQ(Gravity(cap)->m_UseGravity, !c.taken);
}

// The offset 0.8 appears for both kinds: the plain holder takes the prop there, while the distance
// holder refuses it. The plain limit is only pinned to lie between 0.8 and 1.2.
INSTANTIATE_TEST_SUITE_P(Cases, SnapperReachTest,
                         ::testing::Values(ReachCase{"PlainWithinReach", false, 0.8f, true},
                                           ReachCase{"PlainBeyondReach", false, 1.2f, false},
                                           ReachCase{"DistanceWithinItsMinimum", true, 0.3f, true},
                                           ReachCase{"DistanceBeyondItsMinimum", true, 0.8f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SnapperTest, AHolderLetsGoWhenACloserReceiverTakesItsObjectOnTouch) {
    SnapperHolder* hook = MakeHolder();
    Snapper* cap = MakeSnappable("Cap", 3);
    Frames(1);
    Drop(Gravity(cap), kHolderAt);
    Rest();
    ASSERT_TRUE(Holds(hook, cap));
    // A stale touch event of another receiver, nearer than the holder, runs instead of the holder's.
    engine::SceneObject* other = W().CreateObject("OldZone", m_House.floors[0]);
    // Put exactly at the prop, so that this receiver is nearer than the holder and its event wins
    // the touch.
    other->SetPosition(cap->Owner()->Position());
    const engine::Ref<engine::SceneObject> taken(cap->Owner());
    const engine::Ref<engine::SceneObject> floor(m_House.floors[0]);
    // This handler only moves the prop back under the floor and tells the holder nothing, so the
    // holder has to notice by itself that its object is gone. The Refs are captured by value
    // because the event runs after this statement, on a later touch.
    cap->AddEvent(
        ActionType::Down, other, [taken, floor] { taken->SetParent(floor.Get(), true); }, 3);
    Drop(Gravity(cap), {-4, 3, 0});
    Rest();
    EXPECT_FALSE(hook->m_HoldingObject);
    EXPECT_EQ(hook->m_SnapObject.Get(), nullptr);
    EXPECT_EQ(cap->m_Parent.Get(), nullptr);
    EXPECT_NEAR(test::BottomY(*Gravity(cap)), 0.5f, 1e-3f) << "it falls instead of hanging in the air";
    Snapper* next = MakeSnappable("Next", 5);
    Frames(1);
    Drop(Gravity(next), kHolderAt);
    Rest();
    EXPECT_TRUE(Holds(hook, next)) << "the holder is free for the next object";
}

TEST_F(SnapperTest, AHolderThatStartsFilledHoldsItsObjectSilentlyAndGivesItBack) {
    Snapper* cap = MakeSnappable("Cap", 3);
    engine::SceneObject* o = W().CreateObject("Peg", m_House.floors[0]);
    o->SetPosition(kHolderAt);
    TriggerBox(o, {3, 3});
    // Kept inactive while it is set up, so that the holder starts with m_SnapObject already filled
    // in and has to treat the prop as held from the beginning.
    o->SetActive(false);
    auto* peg = o->AddComponent<SnapperHolder>();
    peg->m_CanOrder = false;
    peg->m_SnapTags = {"Hat"};
    peg->m_SnapObject = cap;
    o->SetActive(true);
    Rest();
    ASSERT_TRUE(Holds(peg, cap));
    // The sound belongs to a prop being put on by hand; starting filled must not play it.
    EXPECT_EQ(test::CountClip(W(), "WearClothes"), 0);
    Drop(Gravity(cap), {-4, 3, 0});
    Rest();
    EXPECT_FALSE(peg->m_HoldingObject);
    EXPECT_NEAR(test::BottomY(*Gravity(cap)), 0.5f, 1e-3f);
}

TEST_F(SnapperTest, AHolderNeverTakesTheObjectThatCarriesIt) {
    Snapper* cart = MakeSnappable("Cart", 3);
    // The holder is a child of the cart and sits 0.2 above it, so the cart is inside the trigger
    // wherever it is carried, and its tag matches as well. Only the check for its own carrier can
    // refuse it.
    engine::SceneObject* o = W().CreateObject("CartHook", cart->Owner());
    o->SetPosition(cart->Owner()->Position() + glm::vec3(0, 0.2f, 0));
    TriggerBox(o, {3, 3});
    auto* hook = o->AddComponent<SnapperHolder>();
    hook->m_CanOrder = false;
    hook->m_SnapTags = {"Hat"};
    Frames(1);
    Drop(Gravity(cart), {-3, 3, 0});
    Rest();
    EXPECT_FALSE(hook->m_HoldingObject);
    // Taking the cart would make it a child of its own child, a loop in the scene tree.
    EXPECT_EQ(cart->Owner()->Parent(), m_House.floors[0]);
}

} // namespace
} // namespace kivo
