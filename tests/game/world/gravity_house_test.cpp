#include <gtest/gtest.h>

#include "game/world/gravity_test_scene.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;

// The test house with floor boards on floors 0 and 1, a table on floor 0 and a floor in the elevator
// cabin (the cabin's own collider, top 0.5 above the cabin).
class GravityHouseTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        engine::LogCapture::SetEcho(false);
        engine::AudioModule::Of(W());
        m_House = test::BuildHouse(W(), test::HouseOptions().WithoutGui());
        test::SeeAllDepths(m_House);
        for (int f = 0; f < 2; ++f) {
            const float base = test::kFloorStep * float(f);
            test::GroundBox(W(), "Boards", -18, base - 0.5f, 15, base + 0.5f, m_House.floors[size_t(f)]);
        }
        test::GroundBox(W(), "TableTop", 2, 1.8f, 5, 2.0f, m_House.floors[0]);
        m_House.cabin->SetLayer(test::kGroundLayer);
        auto* cabinFloor = m_House.cabin->AddComponent<engine::BoxCollider2D>();
        cabinFloor->SetSize({2, 0.4f});
        cabinFloor->SetOffset({0, 0.3f});
        Frames(1);
    }

    /// Drags `p` with finger 0 to the world point `to` in `steps` moves and lets go.
    void DragTo(MovingObject* p, glm::vec3 to, int steps = 10) {
        const glm::vec3 from = p->Owner()->Position();
        R().TouchDown(0, m_House.Screen(from));
        Frames(1);
        for (int i = 1; i <= steps; ++i) {
            R().TouchMove(0, m_House.Screen(from + (to - from) * (float(i) / float(steps))));
            Frames(1);
        }
        R().TouchUp(0, m_House.Screen(to));
        Frames(1);
    }

    test::House m_House;
};

TEST_F(GravityHouseTest, ABookDraggedFromTheFloorOntoTheTableLandsThere) {
    auto* book = test::BoxProp<GravityObject>(W(), "Book", {-2, 1, 0}, m_House.floors[0]);
    book->m_DropSound = SoundType::DropWood;
    int landings = 0;
    book->m_HitGroundDelegate = [&landings] { ++landings; };
    Frames(1);
    DragTo(book, {3.5f, 3.5f, 0});
    EXPECT_TRUE(book->m_IsFalling);
    R().StepSeconds(0.5f);
    EXPECT_EQ(landings, 1);
    EXPECT_NEAR(test::BottomY(*book), 2.0f, 1e-4f);
    EXPECT_EQ(book->GetGroundObject()->Name(), "TableTop");
    EXPECT_EQ(test::CountClip(W(), "DropWood"), 1);
    EXPECT_EQ(test::CountClip(W(), "Pick"), 1);
}

TEST_F(GravityHouseTest, AnObjectLandingInTheCabinRidesWithTheElevatorUntilTouched) {
    auto* ball = test::BoxProp<GravityObject>(W(), "Ball", {12, 1, 0}, m_House.floors[0]);
    Frames(1);
    // The cabin stands off screen to the right: handed the finger points directly.
    const glm::vec3 grab = ball->Owner()->Position();
    ball->ActionDown(glm::vec3(m_House.Screen(grab), 0));
    ball->ActionStay(glm::vec3(m_House.Screen({16, 3, 0}), 0));
    ball->ActionUp(glm::vec3(m_House.Screen({16, 3, 0}), 0));
    R().StepSeconds(0.5f);
    ASSERT_EQ(ball->Owner()->Parent(), m_House.cabin);
    EXPECT_NEAR(test::BottomY(*ball), 0.5f, 1e-4f);
    EXPECT_TRUE(ball->IsKeyExists(ActionType::Down, ball->Owner()));

    m_House.camera->ElevatorSwitchFloor(1, 0);
    EXPECT_EQ(ball->m_Floor, 1);
    R().StepSeconds(2.5f);
    const float ride = m_House.camera->CabinHeight(1) - m_House.camera->CabinHeight(0);
    EXPECT_NEAR(test::BottomY(*ball), 0.5f + ride, 1e-3f);

    // Touched again on floor 1: back under that floor's root, and the event is gone.
    ball->ActionDown(glm::vec3(m_House.Screen(ball->Owner()->Position()), 0));
    EXPECT_EQ(ball->Owner()->Parent(), m_House.floors[1]);
    EXPECT_FALSE(ball->IsKeyExists(ActionType::Down, ball->Owner()));
    const glm::vec3 out = ball->Owner()->Position() - glm::vec3(4, 0, 0);
    ball->ActionStay(glm::vec3(m_House.Screen(out), 0));
    ball->ActionUp(glm::vec3(m_House.Screen(out), 0));
    R().StepSeconds(0.5f);
    EXPECT_EQ(ball->Owner()->Parent(), m_House.floors[1]);
    EXPECT_NEAR(test::BottomY(*ball), test::kFloorStep + 0.5f, 1e-3f);
}

} // namespace
} // namespace kivo
