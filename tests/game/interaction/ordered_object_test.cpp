/*
 * Checks how a spot on a floor turns into a depth, and how an ordered object finds its floor,
 * camera and bottom point. The fixture builds the house without its GUI and hangs one lamp in it
 * with ordering switched off, so the tests decide when the lamp is ordered. Most tests go through
 * the lamp's OrderedObject, while the last one asks Zorder directly and skips the bottom point and
 * collider. The expected values rest on the floor rectangles of the test house: 36 by 7 units, one
 * every 7.5 units.
 */
#include <gtest/gtest.h>

#include "engine/physics/collider2d.h"
#include "game/interaction/ordered_object.h"
#include "game/interaction/test_house.h"
#include "game/interaction/zorder.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;

class OrderedObjectTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_House = test::BuildHouse(W(), test::HouseOptions().WithoutGui());
        m_Obj = W().CreateObject("Lamp");
        m_Bottom = m_Obj->AddComponent<ObjectBottom>();
        m_Bottom->m_Center = {0, -0.5f, 0};
        m_Ordered = m_Obj->AddComponent<OrderedObject>();
        // Off before the first frame runs, otherwise the start-up step could give the lamp a new
        // depth before a test has placed it.
        m_Ordered->m_CanOrder = false;
        // The start-up step runs in this frame and fills the cached camera and bottom references,
        // even though ordering is off.
        Frames(1);
    }

    /// z of the object ordered with its bottom point at `bottom`.
    float DepthAt(glm::vec2 bottom, ZLayer layer, int floor) {
        m_Ordered->m_Floor = floor;
        // The bottom point lies 0.5 below the position, so the 0.5 added here cancels m_Center and
        // the depth is computed for exactly `bottom`.
        return m_Ordered->GetOrderedPosition({bottom.x, bottom.y + 0.5f, 0}, layer, floor).z;
    }

    test::House m_House;
    SceneObject* m_Obj = nullptr;
    ObjectBottom* m_Bottom = nullptr;
    OrderedObject* m_Ordered = nullptr;
};

// The idle depths fit -14 + 4 * (fraction across) + 10 * (fraction up). The corner (18, 0) gives
// -14 + 4 = -10, (-18, 7) gives -14 + 10 = -4, and the middle gives -14 + 2 + 5 = -7. Height
// therefore weighs more than sideways position.
TEST_F(OrderedObjectTest, DepthRunsFromTheFrontLeftCornerToTheBackRightCorner) {
    struct Case {
        glm::vec2 bottom;
        int floor;
        float idle;
    };
    // Floor 2 starts at y 15. Its rows expect the same depths as floor 0, because the fractions
    // are measured from the floor's own corner and not from the world origin.
    const float y2 = test::kFloorStep * 2;
    for (const Case c :
         {Case{{-18, 0}, 0, -14}, Case{{18, 7}, 0, 0}, Case{{0, 3.5f}, 0, -7}, Case{{18, 0}, 0, -10},
          Case{{-18, 7}, 0, -4}, Case{{-18, y2}, 2, -14}, Case{{0, y2 + 3.5f}, 2, -7}}) {
        SCOPED_TRACE(testing::Message() << c.bottom.x << "," << c.bottom.y << " floor " << c.floor);
        EXPECT_FLOAT_EQ(DepthAt(c.bottom, ZLayer::Idle, c.floor), c.idle);
        EXPECT_FLOAT_EQ(DepthAt(c.bottom, ZLayer::Selected, c.floor), c.idle - 5);
        EXPECT_FLOAT_EQ(DepthAt(c.bottom, ZLayer::ForeGround, c.floor), c.idle - 10);
    }
}

TEST_F(OrderedObjectTest, OrderObjectKeepsXAndYAndSetsTheDepth) {
    m_Obj->SetPosition({0, 4, 3});
    m_Ordered->m_Floor = 0;
    m_Ordered->OrderObject(ZLayer::Idle);
    // The bottom point is at y 3.5, the middle of floor 0, hence -7. The old z of 3 has no part in
    // the result.
    EXPECT_EQ(m_Obj->Position(), glm::vec3(0, 4, -7));
}

TEST_F(OrderedObjectTest, TheColliderIsPulledBackInsideTheFloor) {
    auto* box = m_Obj->AddComponent<engine::BoxCollider2D>();
    // With the offset below, the box reaches 0.5 to either side of the position and from 0 to 1
    // above it.
    box->SetSize({1, 1});
    box->SetOffset({0, 0.5f}); // stands on its position
    m_Obj->SetPosition({20, 3, 0});
    m_Ordered->m_Floor = 0;
    const glm::vec3 right = m_Ordered->GetOrderedPosition(m_Obj->Position(), ZLayer::Idle, 0);
    // At x 20 the right side would be at 20.5, which is 2.5 past the edge, so x goes back to 17.5.
    EXPECT_FLOAT_EQ(right.x, 17.5f); // its right side on the edge at 18

    // Below the floor: the collider's bottom comes up to the floor's bottom edge.
    m_Obj->SetPosition({0, -3, 0});
    const glm::vec3 low = m_Ordered->GetOrderedPosition(m_Obj->Position(), ZLayer::Idle, 0);
    EXPECT_FLOAT_EQ(low.y, 0);
    // Above the top: the collider's top comes down to the top edge at 7.
    m_Obj->SetPosition({0, 9, 0});
    const glm::vec3 high = m_Ordered->GetOrderedPosition(m_Obj->Position(), ZLayer::Idle, 0);
    // The box is 1 high and stands on the position, so a top at 7 puts the position at 6.
    EXPECT_FLOAT_EQ(high.y, 6);
}

// Floors are 7 high but 7.5 apart, which leaves a strip of 0.5 belonging to no floor. Floor 2
// covers y from 15 up to but not including 22, so 21.9 is found and 22 is not.
TEST_F(OrderedObjectTest, FindFloorTakesTheFirstRectangleHoldingThePoint) {
    struct Case {
        glm::vec2 p;
        int start;
        int found;
    };
    for (const Case c :
         {Case{{0, 0}, -1, 0}, Case{{-18, 7.5f}, -1, 1}, Case{{17.9f, 21.9f}, -1, 2}, Case{{0, 22}, -1, -1},
          // upper and right edges are outside; nothing found keeps what was there
          Case{{0, 7.0f}, 3, 3}, Case{{18, 3}, -1, -1}, Case{{0, 40}, 2, 2}}) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        // Starting values other than -1 show that a failed search leaves the old floor in place: y
        // 7 lies in the strip between floors 0 and 1, and the 3 survives.
        m_Ordered->m_Floor = c.start;
        m_Ordered->FindFloor({c.p.x, c.p.y, 0});
        EXPECT_EQ(int(m_Ordered->m_Floor), c.found);
    }
}

TEST_F(OrderedObjectTest, AnUnknownFloorIsSearchedFirstAndOutsideEveryFloorNothingMoves) {
    m_Ordered->m_Floor = -1;
    m_Obj->SetPosition({0, test::kFloorStep + 1, 2});
    m_Ordered->OrderObject(ZLayer::Idle);
    EXPECT_EQ(int(m_Ordered->m_Floor), 1);
    // The position is y 8.5 and the bottom point 8.0, which is 0.5 above the start of floor 1 at
    // 7.5. That makes the fractions 0.5 across and 0.5 / 7 up.
    EXPECT_FLOAT_EQ(m_Obj->Position().z, DepthOf(0.5f, 0.5f / 7, ZLayer::Idle));

    m_Ordered->m_Floor = -1;
    m_Obj->SetPosition({0, 50, 2});
    m_Ordered->OrderObject(ZLayer::Idle);
    EXPECT_EQ(int(m_Ordered->m_Floor), -1);
    // With no floor to measure against, even z keeps its old value of 2.
    EXPECT_EQ(m_Obj->Position(), glm::vec3(0, 50, 2));
}

TEST_F(OrderedObjectTest, FloorAndOrderFlagsAreSharedByEveryOrderedComponent) {
    auto* second = m_Obj->AddComponent<OrderedObject>();
    second->m_Floor = 2;
    // m_PFloor is read through the first component although the second one was written, so the
    // number is held in one place for both.
    EXPECT_EQ(m_Ordered->m_PFloor, 2);
    m_Ordered->m_Floor = second->m_Floor; // assigning one property to another copies the value
    EXPECT_EQ(int(second->m_Floor), 2);
    m_Ordered->EnableOrder(true);
    EXPECT_TRUE(second->m_CanOrder);
    second->EnableOrder(false);
    EXPECT_FALSE(m_Ordered->m_CanOrder);
}

// Both flags must be set for a depth to be given at start. The chair's bottom point is (-18, 0),
// the front left corner, so an ordered chair lands on -14 and the others keep their z of 9.
TEST_F(OrderedObjectTest, TheStartUpStepOrdersOnlyObjectsThatStayWhereTheScenePutThem) {
    struct Case {
        bool canOrder, dontUseGravity;
        bool ordered;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SceneObject* o = W().CreateObject("Chair");
        o->SetPosition({-18, 0.5f, 9});
        o->AddComponent<ObjectBottom>()->m_Center = {0, -0.5f, 0};
        auto* ordered = o->AddComponent<OrderedObject>();
        ordered->m_CanOrder = c.canOrder;
        ordered->m_DontUseGravityOnStart = c.dontUseGravity;
        Frames(1);
        // The references are filled in all three cases, so finding them does not depend on the
        // ordering flags.
        EXPECT_EQ(ordered->m_PrivateCameraControll.Get(), m_House.camera);
        EXPECT_EQ(ordered->m_PrivateBottom.Get(), o->GetComponent<ObjectBottom>());
        EXPECT_FLOAT_EQ(o->Position().z, c.ordered ? -14.0f : 9.0f);
    }
}

TEST_F(OrderedObjectTest, TheCameraAndTheBottomAreTakenOnFirstUse) {
    SceneObject* o = W().CreateObject("Vase");
    auto* ordered = o->AddComponent<OrderedObject>();
    auto* bottom = o->AddComponent<ObjectBottom>();
    // No frame has run since the component was added, so both caches are still empty. The reads
    // through m_Bottom and m_CameraControll below are what fill them.
    ASSERT_FALSE(ordered->m_PrivateBottom);
    ASSERT_FALSE(ordered->m_PrivateCameraControll);
    EXPECT_FLOAT_EQ(ordered->m_Bottom->m_Width, 0.5f);
    EXPECT_EQ(ordered->m_PrivateBottom.Get(), bottom);
    const CameraControll* cam = ordered->m_CameraControll;
    EXPECT_EQ(cam, m_House.camera);
    EXPECT_EQ(ordered->m_PrivateCameraControll.Get(), m_House.camera);
}

// The points lie half a width to either side of the centre: with x 1 and width 2 they are at 0, 1
// and 2, all at y 2 - 0.5 = 1.5. An index outside 0 to 2 gives the zero vector.
TEST_F(OrderedObjectTest, BottomPointsAreTheEdgesEndsAndMiddle) {
    m_Obj->SetPosition({1, 2, 3});
    m_Bottom->m_Width = 2;
    EXPECT_EQ(m_Bottom->GetPointByIndex(0), glm::vec3(0, 1.5f, 3));
    EXPECT_EQ(m_Bottom->GetPointByIndex(1), glm::vec3(1, 1.5f, 3));
    EXPECT_EQ(m_Bottom->GetPointByIndex(2), glm::vec3(2, 1.5f, 3));
    EXPECT_EQ(m_Bottom->GetPointByIndex(3), glm::vec3(0));
    EXPECT_EQ(m_Bottom->GetPointByIndex(-1), glm::vec3(0));
}

TEST_F(OrderedObjectTest, ZorderClampsAPlainPositionIntoTheFloor) {
    Zorder* z = m_House.zorder;
    ASSERT_EQ(z->m_CameraControll.Get(), m_House.camera);
    EXPECT_EQ(z->GetOrderedPosition({-30, -2, 5}, ZLayer::Idle, 0), glm::vec3(-18, 0, -14));
    // Clamped to the back right corner of floor 1, whose top is 7.5 + 7 = 14.5. The idle depth
    // there is 0 and Selected takes off 5. The z passed in is ignored.
    EXPECT_EQ(z->GetOrderedPosition({30, 99, 5}, ZLayer::Selected, 1), glm::vec3(18, 14.5f, -5));
    EXPECT_EQ(z->GetOrderedPosition({0, 3.5f, 5}, ZLayer::Idle, 0), glm::vec3(0, 3.5f, -7));
    const FloorCorners c = z->GetCorners(glm::vec3(0), 3);
    EXPECT_EQ(c[0], glm::vec3(-18, 22.5f, 0));
    EXPECT_EQ(c[1], glm::vec3(18, 29.5f, 0));
    // An unknown floor leaves the position alone.
    EXPECT_EQ(z->GetOrderedPosition({1, 2, 3}, ZLayer::Idle, 7), glm::vec3(1, 2, 3));
}

} // namespace
} // namespace kivo
