/*
 * Drags props by simulated touches and by direct action calls, and checks where they end up. A
 * press records the offset between finger and object and starts a 0.2 lift, stays move the object
 * with the finger inside the floor and on the Selected layer, and the release puts it on the Idle
 * layer and clears the offset. Flags on the mover switch parts of this off. Direct ActionDown,
 * ActionStay and ActionUp calls bypass the input dispatcher and act at once, while simulated
 * touches need a frame to take effect.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/tweens/tween_start_drag_offset.h"
#include "game/world/gravity_test_scene.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;

class DragTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        engine::LogCapture::SetEcho(false);
        m_House = test::BuildHouse(W(), test::HouseOptions().WithoutGui());
        test::SeeAllDepths(m_House);
        test::GroundBox(W(), "Boards", -18, -0.5f, 18, 0.5f, m_House.floors[0]);
        Frames(1);
    }

    template <class T = MovingObject> T* Prop(glm::vec3 pos, const char* name = "Cushion") {
        T* p = test::BoxProp<T>(W(), name, pos, m_House.floors[0]);
        // Lets the new component start before a test touches it.
        Frames(1);
        return p;
    }

    glm::vec3 ScreenOf(glm::vec3 world) const { return glm::vec3(m_House.Screen(world), 0); }
    /// Where a resting object at `pos` is drawn on `layer` of floor 0.
    static float DepthAt(glm::vec3 pos, ZLayer layer) {
        const engine::Rect r = test::FloorRect(0);
        // Depth is taken at the object's bottom, so 0.5, half the height of a 1-unit prop, comes
        // off y: a prop at y = 2 is sorted by 1.5.
        return DepthOf((pos.x - r.x) / r.width, (pos.y - 0.5f - r.y) / r.height, layer);
    }

    test::House m_House;
};

TEST_F(DragTest, PickingUpLiftsByTwoTenthsOverTwoTenthsOfASecondWithoutAJump) {
    auto* p = Prop({0, 2, 0});
    const glm::vec3 start = p->Owner()->Position();
    const glm::vec2 finger = m_House.Screen(start + glm::vec3(0.3f, -0.2f, 0)); // off-centre grab
    R().TouchDown(0, finger);
    Frames(1);
    ASSERT_TRUE(p->m_IsDraggable);
    EXPECT_TRUE(p->m_Pressed);
    float lastY = p->Owner()->Position().y;
    // The press itself must not move the object. The grab is off-centre by (0.3, -0.2), so a mover
    // that snapped its centre to the finger would shift.
    EXPECT_NEAR(lastY, start.y, 1e-4f);
    for (int frame = 0; frame < 14; ++frame) { // 0.23 s
        Frames(1);
        const glm::vec3 now = p->Owner()->Position();
        EXPECT_GE(now.y, lastY - 1e-5f) << frame;
        // The lift averages 0.2 / 12 = 0.017 per frame at 60 frames a second, so 0.05 leaves room
        // for easing but catches a jump.
        EXPECT_LT(now.y - lastY, 0.05f) << frame; // rises smoothly
        EXPECT_NEAR(now.x, start.x, 1e-4f) << frame;
        lastY = now.y;
    }
    EXPECT_NEAR(lastY - start.y, 0.2f, 1e-4f);
    EXPECT_FLOAT_EQ(p->Owner()->Position().z, DepthAt(p->Owner()->Position(), ZLayer::Selected));

    // Then it follows the finger, keeping the lifted grab point.
    const glm::vec3 before = p->Owner()->Position();
    R().TouchMove(0, finger + glm::vec2(144, 72)); // 1.4 and 0.7 world units at 720 px per 7 units
    Frames(1);
    EXPECT_NEAR(p->Owner()->Position().x - before.x, 1.4f, 1e-3f);
    EXPECT_NEAR(p->Owner()->Position().y - before.y, 0.7f, 1e-3f);
}

TEST_F(DragTest, ALockedPickPositionBringsTheObjectToItsPickOffsetFromTheFinger) {
    auto* p = Prop({0, 2, 0});
    p->m_LockPickPosition = true;
    // The object goes to the finger minus this offset: with the finger at (0.4, 2.3) it ends at
    // (0.4, 2.9), and the point where it was grabbed does not count.
    p->m_PickOffset = {0, -0.6f, 0};
    const glm::vec3 finger = p->Owner()->Position() + glm::vec3(0.4f, 0.3f, 0);
    p->ActionDown(ScreenOf(finger));
    // Longer than the 0.2 s lift, so the stay sees the settled offset.
    R().StepSeconds(0.25f);
    p->ActionStay(ScreenOf(finger));
    EXPECT_NEAR(p->Owner()->Position().x, finger.x, 1e-3f);
    EXPECT_NEAR(p->Owner()->Position().y, finger.y + 0.6f, 1e-3f);
}

TEST_F(DragTest, DraggedPastTheRightEdgeTheColliderStaysInsideTheFloor) {
    auto* p = Prop({15, 2, 0});
    p->ActionDown(ScreenOf(p->Owner()->Position()));
    p->ActionStay(ScreenOf({25, 3, 0}));
    const engine::Rect bounds = p->Owner()->GetComponent<engine::Collider2D>()->Bounds();
    EXPECT_NEAR(bounds.x + bounds.width, 18.0f, 1e-4f);
    // The finger asks for x = 25, but the collider's right side may reach 18 and half its width is
    // 0.5, so the centre stops at 17.5. The height of 3 is inside the floor and passes unchanged.
    EXPECT_NEAR(p->Owner()->Position().x, 17.5f, 1e-4f);
    EXPECT_NEAR(p->Owner()->Position().y, 3.0f, 1e-4f);
}

TEST_F(DragTest, ReleasingPutsTheObjectBackOnTheIdleLayerWhereItWasLetGo) {
    auto* mover = Prop({-3, 2, 0});
    auto* book = Prop<GravityObject>({3, 1, 0}, "Book");
    // The cast gives both entries one type, which the braced list needs for its element type to be
    // deduced.
    for (MovingObject* p : {mover, static_cast<MovingObject*>(book)}) {
        SCOPED_TRACE(p->Owner()->Name());
        p->ActionDown(ScreenOf(p->Owner()->Position()));
        // Three frames end well inside the lift, so the release comes while the offset is still
        // changing.
        Frames(3);
        const glm::vec3 at = p->Owner()->Position() + glm::vec3(1, 2.5f, 0);
        p->ActionStay(ScreenOf(at));
        const glm::vec3 held = p->Owner()->Position();
        EXPECT_FLOAT_EQ(held.z, DepthAt(held, ZLayer::Selected));
        p->ActionUp(ScreenOf(at));
        const glm::vec3 let = p->Owner()->Position();
        EXPECT_FLOAT_EQ(let.x, held.x);
        EXPECT_FLOAT_EQ(let.y, held.y);
        EXPECT_FLOAT_EQ(let.z, DepthAt(let, ZLayer::Idle));
        EXPECT_FALSE(p->m_IsDraggable);
        EXPECT_EQ(p->m_StartDragOffset, glm::vec3(0));
    }
    // Only the gravity object goes on to fall.
    EXPECT_TRUE(book->m_IsFalling);
}

TEST_F(DragTest, AQuickTapLeavesNoOffsetBehind) {
    auto* p = Prop({0, 2, 0});
    const glm::vec3 start = p->Owner()->Position();
    p->ActionDown(ScreenOf(start + glm::vec3(0.2f, 0.2f, 0)));
    Frames(1);
    p->ActionUp(ScreenOf(start));
    // 20 frames are about 0.33 s, longer than the lift; a tween left running would have written a
    // new offset by then.
    Frames(20);
    EXPECT_EQ(p->m_StartDragOffset, glm::vec3(0));
    EXPECT_FALSE(p->Owner()->GetComponent<TweenStartDragOffset>()->Enabled());
}

TEST_F(DragTest, AGravityObjectJumpsByItsPickOffsetAndPlaysItsPickSound) {
    engine::AudioModule::Of(W());
    auto* book = Prop<GravityObject>({0, 1, 0}, "Book");
    book->m_PickSound = SoundType::PickWood;
    const float y0 = book->Owner()->Position().y;
    const glm::vec3 finger = book->Owner()->Position();
    book->ActionDown(ScreenOf(finger));
    // Two parts add up: the pick offset of 0.2 is applied inside ActionDown, and the lift brings
    // another 0.2 over time, 0.4 in total.
    EXPECT_NEAR(book->Owner()->Position().y - y0, 0.2f, 1e-5f);
    R().StepSeconds(0.25f);
    book->ActionStay(ScreenOf(finger));
    EXPECT_NEAR(book->Owner()->Position().y - y0, 0.4f, 1e-4f); // and the lift on top
    Frames(1);
    EXPECT_EQ(test::CountClip(W(), "PickWood"), 1);
}

TEST_F(DragTest, AnObjectThatMayNotBeDraggedStaysPut) {
    auto* p = Prop({0, 2, 0});
    p->m_CanDrag = false;
    const glm::vec3 start = p->Owner()->Position();
    p->ActionDown(ScreenOf(start));
    p->ActionStay(ScreenOf(start + glm::vec3(2, 1, 0)));
    EXPECT_FALSE(p->m_IsDraggable);
    EXPECT_EQ(p->Owner()->Position(), start);
}

TEST_F(DragTest, WithoutOrderingWhileDraggedItGoesExactlyUnderTheFinger) {
    auto* p = Prop({15, 2, 0});
    // This turns off both the floor limit and the depth change: x reaches 25 although the floor
    // ends at 18, and z keeps its value.
    p->m_CanOrderWhileDragging = false;
    p->m_PickOffset = glm::vec3(0);
    const glm::vec3 start = p->Owner()->Position();
    p->ActionDown(ScreenOf(start));
    p->ActionStay(ScreenOf({25, 3, 0}));
    EXPECT_NEAR(p->Owner()->Position().x, 25, 1e-3f);
    EXPECT_FLOAT_EQ(p->Owner()->Position().z, start.z);
}

TEST_F(DragTest, DraggingByTriggersIsSwitchedOnEveryMover) {
    auto* p = Prop({0, 2, 0});
    auto* second = p->Owner()->AddComponent<GravityObject>();
    second->EnableDraggingByTriggers(false);
    EXPECT_FALSE(p->m_CanBeDraggingByTriggers);
    EXPECT_FALSE(second->m_CanBeDraggingByTriggers);
}

/// Forwards touches from a handle to its parent.
TEST_F(DragTest, AChildColliderHandsEveryTouchToItsParent) {
    auto* p = Prop({0, 2, 0});
    SceneObject* handle = W().CreateObject("Handle", p->Owner());
    // The handle spans x = 1.25 to 1.75 while the prop's own box ends at 0.5, so the touch below
    // can hit the handle alone.
    handle->SetLocalPosition({1.5f, 0, 0});
    handle->AddComponent<engine::BoxCollider2D>()->SetSize({0.5f, 0.5f});
    handle->AddComponent<ObjectBottom>()->m_Center = {0, -0.25f, 0};
    auto* child = handle->AddComponent<ChildCollider>();
    Frames(1);
    ASSERT_EQ(child->m_Parent.size(), 1u);
    EXPECT_EQ(child->m_Parent[0].Get(), p);
    // Put in depth at start like any ordered object.
    const glm::vec3 at = handle->Position();
    EXPECT_NEAR(at.x, p->Owner()->Position().x + 1.5f, 1e-5f);
    EXPECT_NEAR(at.y, p->Owner()->Position().y, 1e-5f);
    const engine::Rect r = test::FloorRect(0);
    // The handle's depth comes from its ObjectBottom centre, 0.25 below its position, not from the
    // parent's bottom.
    EXPECT_FLOAT_EQ(at.z, DepthOf((at.x - r.x) / r.width, (at.y - 0.25f - r.y) / r.height, ZLayer::Idle));

    const glm::vec2 finger = m_House.Screen(handle->Position());
    R().TouchDown(0, finger);
    Frames(1);
    EXPECT_TRUE(p->m_IsDraggable);
    EXPECT_TRUE(p->m_Pressed);
    EXPECT_FALSE(child->m_Pressed);
    const float x0 = p->Owner()->Position().x;
    R().TouchMove(0, finger + glm::vec2(-216, 0)); // 2.1 units left
    Frames(1);
    EXPECT_NEAR(p->Owner()->Position().x - x0, -2.1f, 1e-3f);
    R().TouchUp(0, finger + glm::vec2(-216, 0));
    Frames(1);
    EXPECT_FALSE(p->m_IsDraggable);
    EXPECT_FALSE(p->m_Pressed);
}

// Two props let go over one spot land at one depth: the one landed last is in front, and a touch on
// the spot picks that one, not the one hidden behind it.
TEST_F(DragTest, OfTwoPropsDroppedOnOneSpotTheLastLandedIsPicked) {
    const glm::vec2 spot = m_House.Screen({0, 3, 0});
    // The drop order is swapped between the rounds while the creation order stays the same, so
    // creation order cannot explain which prop is picked.
    for (const bool leftLast : {false, true}) {
        SCOPED_TRACE(leftLast ? "left one dropped last" : "right one dropped last");
        auto* left = Prop<GravityObject>({-4, 2, 0}, "Left");
        auto* right = Prop<GravityObject>({4, 2, 0}, "Right");
        Frames(60); // both rest on the boards
        const auto drop = [&](GravityObject* p) {
            R().TouchDown(0, m_House.Screen(p->Owner()->Position()));
            Frames(1);
            R().TouchMove(0, spot);
            // Enough frames for the lift to finish, so both props are let go from the same
            // position.
            Frames(20);
            R().TouchUp(0, spot);
            Frames(90);
        };
        GravityObject* first = leftLast ? right : left;
        GravityObject* last = leftLast ? left : right;
        drop(first);
        drop(last);
        ASSERT_FALSE(first->m_IsFalling);
        ASSERT_FALSE(last->m_IsFalling);
        const glm::vec3 a = first->Owner()->Position(), b = last->Owner()->Position();
        ASSERT_NEAR(glm::distance(glm::vec2(a), glm::vec2(b)), 0, 1e-4f);
        ASSERT_EQ(a.z, b.z); // one depth: only the tie rule tells them apart

        R().TouchDown(0, m_House.Screen(last->Owner()->Position()));
        Frames(1);
        EXPECT_TRUE(last->m_Pressed);
        EXPECT_FALSE(first->m_Pressed);
        R().TouchUp(0, m_House.Screen(last->Owner()->Position()));
        Frames(60);
        // Both go before the next round, or four props would share the spot.
        engine::Destroy(left->Owner());
        engine::Destroy(right->Owner());
        Frames(1);
    }
}

} // namespace
} // namespace kivo
