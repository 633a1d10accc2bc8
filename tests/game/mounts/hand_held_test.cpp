/*
 * Tests items that are dropped onto a target and stay there: jewellery on stands, toppings on
 * pizza dough, and an older kind of mount posed by direct calls. The helpers build an item on the
 * boards and a stand with a holder; a test then drops the item at a chosen point, lets it come to
 * rest and reads its parent, pose and flags. An item that finds no target must end up on the
 * boards, with its bottom at y = 0.5.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/attachments/snapper.h"
#include "game/kitchen/kitchen_rig.h"
#include "game/kitchen/pizza.h"
#include "game/mounts/hand_held.h"

namespace kivo {
namespace {

using test::KitchenTest;

class HandHeldTest : public KitchenTest {
protected:
    /// An item of kind T (put before its GravityObject) lying on the boards at x.
    template <class T>
    T* MakeItem(const std::string& name, float x, glm::vec2 size) {
        engine::SceneObject* o = W().CreateObject(name, Floor0());
        // The centre is half a height above the boards at 0.5: an item 0.2 tall is placed at y =
        // 0.6, and its bottom offset of -0.1 leads back to 0.5.
        o->SetPosition({x, 0.5f + size.y / 2, 0});
        o->AddComponent<engine::BoxCollider2D>()->SetSize(size);
        auto* bottom = o->AddComponent<ObjectBottom>();
        bottom->m_Center = {0, -size.y / 2, 0};
        bottom->m_Width = size.x;
        T* item = o->AddComponent<T>();
        o->AddComponent<GravityObject>()->m_PickOffset = glm::vec3(0);
        return item;
    }
    engine::SceneObject* MakeStand(const std::string& name, glm::vec3 at, glm::vec2 size) {
        engine::SceneObject* s = W().CreateObject(name, Floor0());
        s->SetPosition(at);
        Area(s, size);
        s->AddComponent<SnapperHolder>()->m_CanOrder = false;
        return s;
    }
};

// ---- jewellery -------------------------------------------------------------------------------------

// Two stands beside the drop point (0, 1.5): the left one 0.6 away, the right one 0.75 away. The ring
// is a metre wide, so it overlaps both.
struct StandCase {
    // Shown as the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    bool wallBeforeLeft;
    bool leftOccupied;
    const char* takenBy;
};

class JewelleryStandTest : public HandHeldTest, public ::testing::WithParamInterface<StandCase> {};

TEST_P(JewelleryStandTest, TheNearestFreeStandNothingCoversTakesTheRing) {
    const StandCase& c = GetParam();
    engine::SceneObject* left = MakeStand("Stand", {-0.6f, 1.5f, 0}, {0.4f, 0.4f});
    // Dropped at x = 0, the ring spans -0.5 to 0.5. The left stand spans -0.8 to -0.4 and the
    // right one 0.45 to 1.05, so the ring overlaps both and the choice between them is a real one.
    engine::SceneObject* right = MakeStand("Stand", {0.75f, 1.5f, 0}, {0.6f, 0.4f});
    // This object is 0.2 from the drop point, nearer than both stands, but it has neither an area
    // nor a SnapperHolder. A search by name and distance alone would pick it.
    W().CreateObject("Stand", Floor0())->SetPosition({0.2f, 1.5f, 0}); // the right name, but far and no area
    if (c.wallBeforeLeft) {
        engine::SceneObject* wall = W().CreateObject("Wall", Floor0());
        // The wall lies between the drop point and the left stand, at x = -0.3, so it is in the
        // way of that stand only.
        wall->SetPosition({-0.3f, 1.5f, 0});
        wall->AddComponent<engine::BoxCollider2D>()->SetSize({0.05f, 1});
    }
    if (c.leftOccupied) {
        // An earring already hangs on it.
        engine::SceneObject* earring = W().CreateObject("Earring", left);
        auto* held = earring->AddComponent<Snapper>();
        held->m_CanOrder = false;
        auto* stand = left->GetComponent<SnapperHolder>();
        // The holder's flag and its object are set together by hand, as no drop takes place to
        // fill them.
        stand->m_HoldingObject = true;
        stand->m_SnapObject = held;
    }
    auto* ring = MakeItem<JeweleryMountOnly>("Ring", 4, {1.0f, 0.2f});
    ring->m_TargetName = "Stand";
    ring->m_Position = {0, 0.1f, -0.01f};
    Frames(1);
    Drop(ring->GetComponent<GravityObject>(), {0, 1.5f, 0});
    Rest();
    engine::SceneObject* expected = std::string(c.takenBy) == "left" ? left : right;
    EXPECT_TRUE(ring->m_IsMounted);
    EXPECT_EQ(ring->m_CurrentMount.Get(), expected);
    EXPECT_EQ(ring->Owner()->Parent(), expected);
    EXPECT_EQ(ring->Owner()->LocalPosition(), ring->m_Position);
    EXPECT_FALSE(ring->GetComponent<GravityObject>()->m_UseGravity);
    EXPECT_EQ(test::CountClip(W(), "WearClothes"), 1);
    EXPECT_TRUE(expected->GetComponent<SnapperHolder>()->m_HoldingObject) << "the stand holds it, also a frame later";
}

INSTANTIATE_TEST_SUITE_P(Cases, JewelleryStandTest,
                         ::testing::Values(StandCase{"NearerWins", false, false, "left"},
                                           StandCase{"CoveredOneIsSkipped", true, false, "right"},
                                           StandCase{"OccupiedStandIsNoTarget", false, true, "right"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandHeldTest, AnUnmountableRingComesOffItsStandIntoItsFloorAndTheStandIsFreeAgain) {
    engine::SceneObject* stand = MakeStand("Stand", {0, 1.5f, 0}, {0.6f, 0.4f});
    auto* ring = MakeItem<JeweleryMountOnly>("Ring", 4, {0.3f, 0.2f});
    ring->m_TargetName = "Stand";
    ring->m_IsUnmountable = true;
    Frames(1);
    Drop(ring->GetComponent<GravityObject>(), {0, 1.5f, 0});
    Rest();
    ASSERT_TRUE(ring->m_IsMounted);
    // The second drop is far from the stand, so the ring cannot snap back. It must return to the
    // floor as its parent and clear the holder's flag, or the stand would refuse the next item.
    Drop(ring->GetComponent<GravityObject>(), {-4, 1.5f, 0});
    Rest();
    EXPECT_FALSE(ring->m_IsMounted);
    EXPECT_EQ(ring->Owner()->Parent(), Floor0());
    EXPECT_FALSE(stand->GetComponent<SnapperHolder>()->m_HoldingObject);
    EXPECT_NEAR(test::BottomY(*ring->GetComponent<GravityObject>()), 0.5f, 1e-3f);
}

// ---- pizza toppings --------------------------------------------------------------------------------

class ToppingTest : public HandHeldTest {
protected:
    static constexpr glm::vec3 kDoughAt{0, 2.0f, 0};
    void SetUp() override {
        HandHeldTest::SetUp();
        engine::SceneObject* d = W().CreateObject("Dough", Floor0());
        d->SetPosition(kDoughAt);
        // The area is 5 wide, reaching 2.5 to each side, so the drop 2.0 from the centre still
        // lands on the dough.
        Area(d, {5, 1.5f});
        m_Dough = d->AddComponent<Dough>();
        m_Dough->m_Rolled = true;
        Frames(1);
    }
    PizzaPart* DropTopping(const std::string& name, glm::vec3 at) {
        auto* part = MakeItem<PizzaPart>(name, 5, {0.2f, 0.2f});
        // The reach of 3 is more than the 2.0 of the farthest drop onto the dough.
        part->m_MinDistance = 3;
        Frames(1);
        Drop(part->GetComponent<GravityObject>(), at);
        Rest();
        return part;
    }
    Dough* m_Dough = nullptr;
};

TEST_F(ToppingTest, AToppingNearTheRimIsPulledInsideBeforeTheStretchAndLaterOnesLieInFront) {
    PizzaPart* rim = DropTopping("Tomato", kDoughAt + glm::vec3(2.0f, 0, 0));
    ASSERT_TRUE(rim->m_IsMounted);
    EXPECT_EQ(rim->Owner()->Parent(), m_Dough->Owner());
    const glm::vec3 p = rim->Owner()->LocalPosition();
    // The drop at 2.0 is first cut back to kRimRadius and only then multiplied by kStretchX. In
    // the other order the result would not be this product.
    EXPECT_NEAR(p.x, PizzaPart::kRimRadius * PizzaPart::kStretchX, 1e-3f);
    EXPECT_NEAR(p.y, 0, 1e-3f);
    EXPECT_NEAR(p.z, -0.001f, 1e-6f);
    EXPECT_FALSE(rim->GetComponent<engine::BoxCollider2D>()->Enabled());

    PizzaPart* inner = DropTopping("Mushroom", kDoughAt + glm::vec3(0.5f, 0.3f, 0));
    const glm::vec3 q = inner->Owner()->LocalPosition();
    // This drop is inside the rim, so it is not pulled in: x is only stretched, and y stays at
    // 0.3.
    EXPECT_NEAR(q.x, 0.5f * PizzaPart::kStretchX, 1e-3f);
    EXPECT_NEAR(q.y, 0.3f, 1e-3f);
    // The second topping lies 0.005 nearer the viewer than the first, -0.006 against -0.001,
    // because a smaller z is drawn in front.
    EXPECT_NEAR(q.z, -0.006f, 1e-6f);
    EXPECT_EQ(m_Dough->m_ProductCount, 2);
}

TEST_F(ToppingTest, AnUnrolledDoughTakesNoTopping) {
    m_Dough->m_Rolled = false;
    // Dropped on the very centre of the dough, so distance cannot be the reason it is turned down;
    // only the cleared m_Rolled can.
    PizzaPart* part = DropTopping("Tomato", kDoughAt);
    EXPECT_FALSE(part->m_IsMounted);
    EXPECT_EQ(part->Owner()->Parent(), Floor0());
    EXPECT_NEAR(test::BottomY(*part->GetComponent<GravityObject>()), 0.5f, 1e-3f);
}

// ---- the older mount kind --------------------------------------------------------------------------

TEST_F(HandHeldTest, TheOlderMountKindRemembersItsStartPoseAndPosesMirrored) {
    auto* m = test::BoxProp<Mount>(W(), "OldHat", {3, 0.7f, 0}, Floor0(), {0.4f, 0.4f});
    // The scale has to be set before the first frame, since the start scale checked below is taken
    // by then.
    m->Owner()->SetLocalScale({2, 2, 1});
    m->m_Position = {0.1f, 0.2f, 0.3f};
    m->m_Rotation = {0, 10, 20};
    Frames(1);
    EXPECT_EQ(m->m_StartScale, glm::vec3(2, 2, 1));
    m->ApplyReversedMountVisual(nullptr);
    EXPECT_TRUE(m->m_IsMounted);
    // The mirrored pose flips the sign of x and z: 0.1 becomes -0.1 and 0.3 becomes -0.3.
    EXPECT_NEAR(m->Owner()->LocalPosition().x, -0.1f, 1e-5f);
    EXPECT_NEAR(m->Owner()->LocalPosition().z, -0.3f, 1e-5f);
    EXPECT_EQ(test::CountClip(W(), "PickHand"), 1);
    m->ResetVisual(nullptr);
    EXPECT_FALSE(m->m_IsMounted);
    EXPECT_EQ(m->Owner()->LocalScale(), glm::vec3(2, 2, 1));
}

} // namespace
} // namespace kivo
