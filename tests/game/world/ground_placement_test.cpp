/*
 * Checks how props take their pose from the ground under them. The fixture lays three kinds of
 * ground side by side with level tops, so the x a prop is given decides which ground it meets.
 * Props get their fields first and are then stepped, dragged or dropped, after which their angle,
 * bottom edge and falling state are compared. The last test needs no house and checks that random
 * positions keep to their area.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/world/gravity_test_scene.h"
#include "game/world/ground_placement.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;

// These are masks, not layer numbers: layer 8 is bit 8, so boards and rug together make 256 | 512
// = 768.
constexpr int kBoards = 1 << 8;
constexpr int kRug = 1 << 9;  // a second ground layer, e.g. a rug
constexpr int kIce = 1 << 10; // the hockey rink

/// A worn prop for the pose: a mount that says a character wears it.
class WornMount : public MovingObject {
public:
    bool worn = true;
    bool IsMountable() const override { return true; }
    bool IsMounted() const override { return worn; }
};

// Folds the engine's angle into the range above -180 up to 180, so a turn of -90 that reads back
// as 270 compares as -90. Exactly 180 stays 180.
float AngleZ(const SceneObject* o) {
    float z = o->EulerAngles().z;
    return z > 180 ? z - 360 : z;
}

// Boards (layer 8) over x < 4, a rug (layer 9) over 4..8 and ice (layer 10) over 8..12, all with
// their top at y = 0.5.
class GroundPlacementTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        engine::LogCapture::SetEcho(false);
        m_House = test::BuildHouse(W(), test::HouseOptions().WithoutGui());
        test::SeeAllDepths(m_House);
        test::GroundBox(W(), "Boards", -18, -0.5f, 4, 0.5f, Floor());
        test::GroundBox(W(), "Rug", 4, -0.5f, 8, 0.5f, Floor())->SetLayer(9);
        test::GroundBox(W(), "Ice", 8, -0.5f, 12, 0.5f, Floor())->SetLayer(10);
        // One frame runs with all the ground in place before a test adds its first prop.
        Frames(1);
    }
    SceneObject* Floor() const { return m_House.floors[0]; }
    glm::vec3 ScreenOf(glm::vec3 world) const { return glm::vec3(m_House.Screen(world), 0); }

    // The prop is 1 high and centred at y 1, so its bottom starts at 0.5, right on the ground.
    // Mask and rotations must be set before the frame, since that frame picks the target pose the
    // tests read.
    AngleDependingOnGround* Tilting(float x, std::vector<GroundTypeAndRotation> rotations) {
        auto* p = test::BoxProp<AngleDependingOnGround>(W(), "Bottle", {x, 1, 0}, Floor());
        p->m_Mask = kBoards | kRug;
        p->m_Rotations = std::move(rotations);
        Frames(1);
        return p;
    }

    test::House m_House;
};

TEST_F(GroundPlacementTest, AngleTheLastMatchingEntryWins) {
    // At x 0 only the boards are below. Entries one and two both contain the boards bit, entry
    // three does not, so the second supplies angle, centre and width together.
    auto* p = Tilting(0, {{kBoards, {0, 0, 30}, {0, -0.4f, 0}, 0.7f},
                          {kBoards | kRug, {0, 0, -90}, {0, -0.2f, 0}, 0.8f},
                          {kRug, {0, 0, 45}, {0, -0.1f, 0}, 0.2f}});
    EXPECT_EQ(p->m_TargetAngle, glm::vec3(0, 0, -90));
    EXPECT_EQ(p->m_TargetCenter, glm::vec3(0, -0.2f, 0));
    EXPECT_FLOAT_EQ(p->m_TargetWidth, 0.8f);
    EXPECT_TRUE(p->LiesFlat());
}

TEST_F(GroundPlacementTest, AngleWithoutAMatchingEntryKeepsTheScenePose) {
    // The only entry is for the rug while the prop stands on boards. The targets then equal what
    // BoxProp gave it: no turn, bottom at -0.5 and width 1, and half a second of stepping changes
    // nothing.
    auto* p = Tilting(0, {{kRug, {0, 0, 45}, {0, -0.1f, 0}, 0.2f}});
    EXPECT_EQ(p->m_TargetAngle, glm::vec3(0));
    EXPECT_EQ(p->m_TargetCenter, glm::vec3(0, -0.5f, 0));
    EXPECT_FLOAT_EQ(p->m_TargetWidth, 1.0f);
    R().StepSeconds(0.5f);
    EXPECT_NEAR(AngleZ(p->Owner()), 0, 1e-3f);
    EXPECT_FLOAT_EQ(p->Owner()->GetComponent<ObjectBottom>()->m_Width, 1.0f);
}

TEST_F(GroundPlacementTest, AngleANinetyDegreeTiltTakesThreeTenthsOfASecond) {
    auto* p = Tilting(0, {{kBoards, {0, 0, -90}, {0, -0.2f, 0}, 0.6f}});
    auto* bottom = p->Owner()->GetComponent<ObjectBottom>();
    // Tilting has already run a frame, so the turn has begun. Putting the start pose back by hand
    // makes the frame counts below start from zero.
    p->Owner()->SetLocalEulerAngles(glm::vec3(0));
    bottom->m_Center = {0, -0.5f, 0};
    bottom->m_Width = 1;
    Frames(9);                                     // 0.15 s
    EXPECT_NEAR(AngleZ(p->Owner()), -45, 1e-2f);   // 300 degrees a second
    EXPECT_NEAR(bottom->m_Center.y, -0.2f, 1e-4f); // 0.3 at 2 units a second
    EXPECT_NEAR(bottom->m_Width, 0.7f, 1e-4f);     // 0.4 to go: halfway
    // After 17 frames the turn is at about -85 degrees, so the check above -89 shows that it does
    // not arrive early. Frame 18 completes it.
    Frames(8);
    EXPECT_GT(AngleZ(p->Owner()), -90 + 1);
    Frames(1); // 0.3 s
    EXPECT_NEAR(AngleZ(p->Owner()), -90, 1e-2f);
    EXPECT_NEAR(bottom->m_Width, 0.6f, 1e-4f);
}

TEST_F(GroundPlacementTest, AngleDraggedOverOtherGroundTheTargetFollows) {
    // Boards end at x 4, so dragging from 2 to 6 crosses onto the rug and dragging to 0 comes
    // back. No frame runs between the calls: ActionStay itself has to pick the new target, and
    // ActionUp has to keep it.
    auto* p = Tilting(2, {{kBoards, {0, 0, 0}, {0, -0.5f, 0}, 1}, {kRug, {0, 0, -90}, {0, -0.2f, 0}, 0.6f}});
    EXPECT_EQ(p->m_TargetAngle, glm::vec3(0));
    p->ActionDown(ScreenOf(p->Owner()->Position()));
    p->ActionStay(ScreenOf({6, 3, 0}));
    EXPECT_EQ(p->m_TargetAngle, glm::vec3(0, 0, -90));
    p->ActionStay(ScreenOf({0, 3, 0}));
    EXPECT_EQ(p->m_TargetAngle, glm::vec3(0));
    p->ActionStay(ScreenOf({6, 3, 0}));
    p->ActionUp(ScreenOf({6, 3, 0}));
    EXPECT_EQ(p->m_TargetAngle, glm::vec3(0, 0, -90));
    EXPECT_TRUE(p->m_CanOrder);
}

struct PoseBottomCase {
    const char* name;
    float centerY; // the bottom offset the new pose takes; the scene's is -0.5, on the boards
};

// Joins the ground fixture with gtest's parameter interface, so each pose case runs on a freshly
// built house.
class PoseBottomTest : public GroundPlacementTest, public ::testing::WithParamInterface<PoseBottomCase> {};

TEST_P(PoseBottomTest, APoseThatMovesTheBottomLandsTheObjectOnItsGroundAgain) {
    // The prop's centre starts at y 1. With an offset of -0.2 its bottom would hang at 0.8, so the
    // centre must sink to 0.7; with -0.8 it would be at 0.2, so the centre must rise to 1.3.
    auto* p = Tilting(0, {{kBoards, {0, 0, -90}, {0, GetParam().centerY, 0}, 0.6f}});
    R().StepSeconds(1.0f);
    EXPECT_NEAR(AngleZ(p->Owner()), -90, 1e-2f);
    EXPECT_FALSE(p->m_IsFalling);
    EXPECT_NEAR(test::BottomY(*p), 0.5f, 1e-3f);
}

TEST_P(PoseBottomTest, TheBottomIsOnTheBoardsEveryFrameItRestsWhileThePoseChanges) {
    // The first round changes the pose while the prop stands on the boards, the second while it
    // falls from 3 units up.
    for (const float dropFrom : {0.0f, 3.0f}) {
        SCOPED_TRACE("let go " + std::to_string(dropFrom) + " above the boards");
        auto* p = Tilting(0, {{kBoards, {0, 0, -90}, {0, GetParam().centerY, 0}, 0.6f}});
        if (dropFrom > 0) { // the pose changes during the fall
            p->Owner()->SetPosition(p->Owner()->Position() + glm::vec3(0, dropFrom, 0));
            p->ApplyGravity(false);
        }
        for (int frame = 0; frame < 60; ++frame) {
            Frames(1);
            // Frames spent falling are skipped, because the bottom is rightly above the boards
            // then. In every other frame it must touch them, not just at the end of the turn.
            if (!p->m_IsFalling) ASSERT_NEAR(test::BottomY(*p), 0.5f, 1e-3f) << "frame " << frame;
        }
        // The next round uses the same x, so the old prop has to be gone before another is placed
        // there.
        engine::Destroy(p->Owner());
        Frames(1);
    }
}

// The last case puts the bottom at 1 - 1.8 = -0.8, below the boards' underside at -0.5. The case
// names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(GroundPlacement, PoseBottomTest,
                         ::testing::Values(PoseBottomCase{"RaisedBottomFallsBackOntoTheBoards", -0.2f},
                                           PoseBottomCase{"LoweredBottomComesUpOutOfTheBoards", -0.8f},
                                           PoseBottomCase{"BottomSunkThroughTheBoardsComesBackOnTop", -1.8f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroundPlacementTest, AngleAWornObjectKeepsItsPose) {
    // Built by hand instead of with Tilting, which would run a frame before the mount could be
    // added.
    auto* p = test::BoxProp<AngleDependingOnGround>(W(), "Glasses", {0, 1, 0}, Floor());
    auto* mount = p->Owner()->AddComponent<WornMount>();
    p->m_Rotations = {{kBoards, {0, 0, -90}, {0, -0.2f, 0}, 0.6f}};
    Frames(1);
    EXPECT_EQ(p->m_Mount.Get(), mount);
    R().StepSeconds(0.5f);
    EXPECT_NEAR(AngleZ(p->Owner()), 0, 1e-3f);
    // Once the mount stops reporting worn, the same prop turns without further setup; half a
    // second is more than the 0.3 s the turn needs.
    mount->worn = false;
    R().StepSeconds(0.5f);
    EXPECT_NEAR(AngleZ(p->Owner()), -90, 1e-2f);
}

class RotateOnGroundTest : public GroundPlacementTest {
protected:
    // Hangs a pot in the air, tilted by 10 degrees so that its standing pose can be told from an
    // unrotated one. R's fields are filled in before the first frame, and the gravity mask covers
    // all three grounds so the pot can land on any of them.
    template <class R = RotateOnGround> R* Lying(float x, bool rotateBack) {
        SceneObject* o = W().CreateObject("Pot", Floor());
        o->SetPosition({x, 3, 0});
        o->SetEulerAngles({0, 0, 10});
        o->AddComponent<engine::BoxCollider2D>();
        o->AddComponent<ObjectBottom>()->m_Center = {0, -0.5f, 0};
        auto* g = o->AddComponent<GravityObject>();
        g->m_Mask = kBoards | kRug | kIce;
        auto* r = o->AddComponent<R>();
        r->m_RotateBack = rotateBack;
        r->m_Rotation = {0, 0, 90};
        Frames(1);
        return r;
    }
    // The release goes to every interactable component on the pot, as gravity and rotation are
    // separate components. The 0.4 s cover a fall of 2 units, from bottom height 2.5 to 0.5.
    void Drop(RotateOnGround* r) {
        for (InteractableObject* c : r->Owner()->GetComponents<InteractableObject>())
            c->ActionUp(ScreenOf(r->Owner()->Position()));
        R().StepSeconds(0.4f);
    }
    // No frame runs after the touch, so a pot that stands up must do so within ActionDown.
    void Touch(RotateOnGround* r) {
        for (InteractableObject* c : r->Owner()->GetComponents<InteractableObject>())
            c->ActionDown(ScreenOf(r->Owner()->Position()));
    }
};

TEST_F(RotateOnGroundTest, APropLandsLyingAndStandsUpTheMomentItIsTouched) {
    for (const bool back : {true, false}) {
        SCOPED_TRACE(back ? "rotates back" : "stays lying");
        // The first pot is not destroyed, so the second gets its own x.
        auto* r = Lying(back ? -3 : 0, back);
        EXPECT_NEAR(AngleZ(r->Owner()), 10, 1e-3f);
        if (back) {
            EXPECT_NEAR(r->m_InitRotation.z, 10, 1e-3f);
        }
        Drop(r);
        EXPECT_NEAR(AngleZ(r->Owner()), 90, 1e-3f);
        Touch(r);
        EXPECT_NEAR(AngleZ(r->Owner()), back ? 10 : 90, 1e-3f);
    }
}

TEST_F(RotateOnGroundTest, HockeyKeepsItsStandingPoseOnItsOwnGround) {
    struct Case {
        float x;
        float angle;
    };
    // Only the ice is in m_LayerMask: at x 0 and 6 the pot lands on boards and rug and turns to
    // 90, at x 10 it lands on ice and stays at 10.
    for (const Case c : {Case{0, 90}, Case{6, 90}, Case{10, 10}}) {
        SCOPED_TRACE(c.x);
        auto* r = Lying<RotateOnGroundHockey>(c.x, true);
        r->m_LayerMask = kIce;
        Drop(r);
        EXPECT_NEAR(AngleZ(r->Owner()), c.angle, 1e-3f);
    }
}

TEST_F(RotateOnGroundTest, HockeyOverNoGroundDoesNothing) {
    auto* r = Lying<RotateOnGroundHockey>(14, true); // past the ice: no ground at all
    r->Rotate();
    EXPECT_NEAR(AngleZ(r->Owner()), 10, 1e-3f);
}

TEST(RandomGroundPositionTest, DrawsStayInsideTheAreaBoundsIncluded) {
    engine::World w;
    SceneObject* o = w.CreateObject("Spawn");
    o->SetPosition({2, 1, 0});
    auto* area = o->AddComponent<RandomGroundPosition>();
    // The centre is an offset from the object: (2, 1) + (1, 0.5) = (3, 1.5). A width of 4 gives x
    // from 1 to 5, and the default height gives y from 1.25 to 1.75.
    area->m_Center = {1, 0.5f, 0};
    area->m_Width = 4;
    // A fixed seed makes the draws repeat from run to run.
    RandomGroundPosition::Seed(7);
    float minX = 100, maxX = -100, minY = 100, maxY = -100;
    for (int i = 0; i < 400; ++i) {
        // The argument caps the upper bound, so 1.6 replaces 1.75 here.
        const float x = area->GetRandomWidth(), y = area->GetRandomHeight(),
                    capped = area->GetRandomHeight(1.6f);
        ASSERT_GE(x, 1.0f);
        ASSERT_LE(x, 5.0f);
        ASSERT_GE(y, 1.25f);
        ASSERT_LE(y, 1.75f);
        ASSERT_GE(capped, 1.25f);
        ASSERT_LE(capped, 1.6f);
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    // Spread over the whole area, not stuck at one place.
    EXPECT_LT(minX, 1.5f);
    EXPECT_GT(maxX, 4.5f);
    EXPECT_LT(minY, 1.35f);
    EXPECT_GT(maxY, 1.65f);

    // A hit point below the area: any value between the two bounds.
    for (int i = 0; i < 50; ++i) {
        // With 0.5 the cap lies below the lower bound 1.25, so the range runs from 0.5 up to 1.25
        // instead of being empty.
        const float y = area->GetRandomHeight(0.5f);
        ASSERT_GE(y, 0.5f);
        ASSERT_LE(y, 1.25f);
    }
    // A zero width leaves only the area's centre, x 3.
    area->m_Width = 0;
    EXPECT_FLOAT_EQ(area->GetRandomWidth(), 3.0f);
}

} // namespace
} // namespace kivo
