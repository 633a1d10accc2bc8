/*
 * Drives the house camera with scripted touches and checks where it ends up: swipes, glides after
 * a flick, soft and hard limits, edge scrolling with a held toy, and the helpers that align to or
 * blend the camera. Most tests share a fixture that builds a fresh house without its GUI, and the
 * control flow is the same throughout: queue a touch, step frames so the camera can react, then
 * compare the camera's x with the pixels the finger moved. State is read only after a frame has
 * run, because a queued touch has no effect before that. A few tests write the controller's fields
 * directly to reach a state that a gesture would reach slowly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/interaction/test_house.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;

// Builds a new house for each test, so drag power, floor and camera position never leak from one
// test into the next.
class CameraTest : public HeadlessTest {
protected:
    // The base set-up comes first, since the house is built in the world it provides. The two
    // frames let the components start before a test reads them.
    void SetUp() override {
        HeadlessTest::SetUp();
        m_House = test::BuildHouse(W(), test::HouseOptions().WithoutGui());
        Frames(2);
    }
    CameraControll& Cam() { return *m_House.camera; }
    float CamX() const { return m_House.CameraPos().x; }
    /// Half the view width: orthographic size times the screen's aspect.
    float HalfWidth() const { return test::kOrthoSize * 1280.0f / 720.0f; }
    // The 720 pixel high screen shows twice the orthographic size in world units, so a swipe given
    // in units times this value is a swipe in pixels.
    float PixelsPerUnit() const { return 720.0f / (2 * test::kOrthoSize); }

    test::House m_House;
};

TEST_F(CameraTest, InitPlacesTheCameraOnTheStartFloorAndSleepsTheOthers) {
    EXPECT_FLOAT_EQ(Cam().m_CameraRatio, 1280.0f / 720.0f);
    EXPECT_EQ(Cam().m_Camera.Get(), m_House.mainCamera);
    EXPECT_FLOAT_EQ(m_House.CameraPos().y, test::kOrthoSize);
    for (int f = 0; f < test::kFloors; ++f)
        EXPECT_EQ(m_House.floors[f]->ActiveSelf(), f == 0) << f;
}

// Runs outside the fixture because the fixture has already built a house that starts on floor 0.
// Forty frames are enough for the doors of floor 2 to open fully, while the doors of floor 0 stay
// at factor 0.
TEST(CameraStartTest, AnotherStartFloorIsShownAtOnceWithItsDoorsOpening) {
    engine::HeadlessRuntime rt;
    test::House h = test::BuildHouse(rt.GetWorld(), test::HouseOptions().StartFloor(2).WithoutGui());
    rt.StepFrames(40);
    EXPECT_FLOAT_EQ(h.CameraPos().y, 2 * test::kFloorStep + test::kOrthoSize);
    EXPECT_FLOAT_EQ(h.cabin->LocalPosition().y, 2 * test::kFloorStep);
    for (int f = 0; f < test::kFloors; ++f)
        EXPECT_EQ(h.floors[f]->ActiveSelf(), f == 2) << f;
    const DoorTweens& d = h.camera->m_DoorTweens[2];
    EXPECT_FLOAT_EQ(d.d1->TweenFactor(), 1);
    EXPECT_FLOAT_EQ(d.d2->TweenFactor(), 1);
    EXPECT_FLOAT_EQ(h.camera->m_DoorTweens[0].d1->TweenFactor(), 0);
}

// A finger moving left moves the camera right by the same distance, so the point of the house
// under the finger stays under it.
TEST_F(CameraTest, TheHouseFollowsTheFingerOfASwipe) {
    const glm::vec2 start(640, 400);
    R().TouchDown(0, start);
    Frames(1);
    // Two world units to the left, in a few moves.
    for (int i = 1; i <= 4; ++i) {
        // Each move adds half a unit, so the fourth one ends 4 * 0.5 = 2 units left of the start,
        // which is the distance checked below.
        R().TouchMove(0, start - glm::vec2(PixelsPerUnit() * 0.5f * i, 0));
        Frames(1);
    }
    // The view may lag behind the finger, so it gets time to catch up while the finger is still
    // down.
    Frames(80);
    EXPECT_NEAR(CamX(), 2.0f, 0.01f);
    EXPECT_TRUE(Cam().m_WasDown);
    R().TouchUp(0, start - glm::vec2(2 * PixelsPerUnit(), 0));
    Frames(1);
    EXPECT_FALSE(Cam().m_WasDown);
}

// Measures the glide frame by frame. The power is noted before a frame and the distance after it,
// so powers[i] is the power that frame started with.
TEST_F(CameraTest, AFlickGlidesOnAndEachStepShrinksByTheGlideFactor) {
    const glm::vec2 start(640, 400);
    R().TouchDown(0, start);
    Frames(1);
    for (int i = 1; i <= 5; ++i) {
        R().TouchMove(0, start - glm::vec2(40.0f * i, 0));
        Frames(1);
    }
    R().TouchUp(0, start - glm::vec2(200, 0));
    Frames(1);
    // Without this the loop below could end at once and the ratios would never be checked.
    ASSERT_GT(Cam().m_DragPower, 0.01f);
    std::vector<float> steps;
    std::vector<float> powers;
    float last = CamX();
    // The cap of 60 frames keeps a glide that never decays from hanging the test; the check after
    // the loop then fails instead.
    for (int i = 0; i < 60 && Cam().m_DragPower > CameraControll::kGlideStop; ++i) {
        powers.push_back(Cam().m_DragPower);
        Frames(1);
        steps.push_back(CamX() - last);
        last = CamX();
    }
    ASSERT_GE(steps.size(), 4u);
    EXPECT_GT(steps[0], 0); // on in the swipe's direction
    for (size_t i = 1; i < steps.size(); ++i) {
        // Both the stored power and the distance travelled must shrink by 1.15 each frame: a power
        // of 0.23 would be 0.2 on the next frame.
        EXPECT_NEAR(powers[i], powers[i - 1] / 1.15f, 1e-6f);
        EXPECT_NEAR(steps[i] / steps[i - 1], 1 / 1.15f, 0.01f) << i;
    }
    // At or below 0.01 the glide stops.
    EXPECT_LE(Cam().m_DragPower, CameraControll::kGlideStop);
    const float stopped = CamX();
    Frames(10);
    EXPECT_FLOAT_EQ(CamX(), stopped);
}

// The floor spans x -18 to 18 and the view must stay inside it, so the camera's centre is held
// half a view width away from either end. While soft, it may go one unit further. The last two
// cases show the difference: -12.5 lies between the two left limits, so it is kept when soft and
// pulled in when hard.
TEST_F(CameraTest, LimitsAreSoftWhileTheFingerIsDownAndHardAfterwards) {
    struct Case {
        float x;
        bool soft;
        float expected;
    };
    const float hw = HalfWidth();
    for (const Case c : {Case{-30, true, -18 + hw - 1}, Case{-30, false, -18 + hw},
                         Case{30, true, 18 - hw + 1}, Case{30, false, 18 - hw}, Case{3, true, 3},
                         Case{-12.5f, true, -12.5f}, Case{-12.5f, false, -18 + hw}}) {
        SCOPED_TRACE(testing::Message() << c.x << (c.soft ? " soft" : " hard"));
        const glm::vec3 p = Cam().LimitPosition({c.x, 7, -10}, c.soft);
        EXPECT_NEAR(p.x, c.expected, 1e-4f);
        EXPECT_EQ(p.y, 7);
        EXPECT_EQ(p.z, -10);
    }
    // The limit itself still counts as inside; only a position beyond it is out of the screen.
    EXPECT_TRUE(Cam().IsOutOfScreen({-18 + hw - 0.01f, 0, 0}));
    EXPECT_FALSE(Cam().IsOutOfScreen({-18 + hw, 0, 0}));
    EXPECT_TRUE(Cam().IsOutOfScreen({18 - hw + 0.01f, 0, 0}));
}

// Starts near the left limit and drags hard against it, so the soft limit has to hold during the
// drag and the hard one has to win after the finger lifts.
TEST_F(CameraTest, SwipingPastTheLeftLimitOvershootsBySoftOffsetThenSpringsBack) {
    m_House.mainCamera->Owner()->SetPosition({-8, test::kOrthoSize, -10});
    glm::vec2 finger(50, 400);
    R().TouchDown(0, finger);
    Frames(1);
    float leftmost = 1e9f;
    // Eleven units to the right, past the limit, still moving when it lets go.
    for (int i = 0; i < 55; ++i) {
        // 25 fast moves of 36 pixels and 30 slow ones of 8 add up to 1140 pixels, so the finger
        // ends at x 1190, still on the screen. The slow moves keep recent drag values above zero
        // up to the release.
        finger.x += i < 25 ? 36.0f : 8.0f;
        R().TouchMove(0, finger);
        Frames(1);
        leftmost = std::min(leftmost, CamX() - HalfWidth());
    }
    EXPECT_GE(leftmost, -18 - Cam().m_SoftOffset - 1e-4f);
    EXPECT_NEAR(CamX() - HalfWidth(), -18 - Cam().m_SoftOffset, 0.01f);
    R().TouchUp(0, finger);
    Frames(1);
    // The spring back has to work against a running glide, so the release must leave enough power
    // for one.
    ASSERT_GT(Cam().m_DragPower, CameraControll::kGlideStop);
    Frames(120);
    EXPECT_NEAR(CamX() - HalfWidth(), -18, 0.01f);
}

TEST_F(CameraTest, WithThePanelOpenASwipeInItsBandLeavesTheViewAlone) {
    const float h = (float)engine::Input::ScreenHeight();
    // Swipes 160 pixels left at height y and returns how far the view moved and whether the drag
    // was taken. Both are read before the finger lifts, since lifting clears m_WasDown; the 30
    // frames afterwards let any glide play out before the next swipe.
    auto swipe = [&](float y) {
        const float x0 = CamX();
        R().TouchDown(0, {640, y});
        Frames(1);
        for (int i = 1; i <= 4; ++i) {
            R().TouchMove(0, {640 - 40.0f * i, y});
            Frames(1);
        }
        const bool wasDown = Cam().m_WasDown;
        const float moved = CamX() - x0;
        R().TouchUp(0, {480, y});
        Frames(30);
        return std::make_pair(moved, wasDown);
    };
    m_House.panel->m_Opened = true;
    const auto [inBand, downInBand] = swipe(0.2f * h);
    EXPECT_FLOAT_EQ(inBand, 0);
    EXPECT_FALSE(downInBand);
    EXPECT_FLOAT_EQ(Cam().m_DragPower, 0) << "no glide either";
    // Above the band, or with the panel closed, the same swipe scrolls.
    const auto [aboveBand, downAbove] = swipe(0.6f * h);
    EXPECT_GT(aboveBand, 0);
    EXPECT_TRUE(downAbove);
    m_House.panel->m_Opened = false;
    const float x = CamX();
    swipe(0.2f * h);
    EXPECT_GT(CamX(), x);
}

// An empty history averages to 0. Adding 1 to 31 pushes out the 1, leaving 2 to 31, whose average
// is (2 + 31) / 2 = 16.5.
TEST_F(CameraTest, TheDragHistoryKeepsTheLastThirtyValues) {
    EXPECT_EQ(Cam().GetAvarageDragPower(), 0);
    for (int i = 1; i <= 31; ++i)
        Cam().AddDragPower((float)i);
    ASSERT_EQ(Cam().m_DragPowerList.size(), 30u);
    EXPECT_EQ(Cam().m_DragPowerList.front(), 2);
    EXPECT_EQ(Cam().m_DragPowerList.back(), 31);
    EXPECT_FLOAT_EQ(Cam().GetAvarageDragPower(), 16.5f);
}

class DragRecorder : public InteractableObject {};

// Picks up a toy in the middle of the view and holds it at three places. Each move is followed by
// one frame before the starting x is read, so only scrolling from the new finger position is
// measured.
TEST_F(CameraTest, HoldingADraggedObjectNearAnEdgeScrollsTheView) {
    auto* toy = test::MakeProp<DragRecorder>(W(), "Toy", {0, 2, -5}, m_House.floors[0]);
    Frames(1);
    const float w = (float)engine::Input::ScreenWidth();
    R().TouchDown(0, m_House.Screen(toy->Owner()->Position()));
    Frames(1);
    // A thirtieth of the width from the right edge: half speed, m_MoveSpeed / 3 / 2 per second.
    R().TouchMove(0, {w - w / 30, 300});
    Frames(1);
    const float x0 = CamX();
    Frames(30);
    // The two halves mean different things: the first is the half speed at this distance from the
    // edge, the last is the half second that 30 frames take.
    EXPECT_NEAR(CamX() - x0, 0.5f * Cam().m_MoveSpeed / 3 * 0.5f, 1e-3f);
    // At the very left edge: full speed to the left.
    R().TouchMove(0, {0, 300});
    Frames(1);
    const float x1 = CamX();
    Frames(30);
    EXPECT_NEAR(CamX() - x1, -Cam().m_MoveSpeed / 3 * 0.5f, 1e-3f);
    // In the middle: nothing.
    R().TouchMove(0, {w / 2, 300});
    Frames(1);
    const float x2 = CamX();
    Frames(10);
    EXPECT_FLOAT_EQ(CamX(), x2);
}

TEST_F(CameraTest, EdgeScrollStopsAtTheLimit) {
    // Starts a tenth of a unit before the right limit, so the scroll reaches it early and then has
    // most of the 60 frames in which to overrun it. Edge scrolling ends on the hard limit, with no
    // soft overshoot.
    m_House.mainCamera->Owner()->SetPosition({18 - HalfWidth() - 0.1f, test::kOrthoSize, -10});
    auto* toy = test::MakeProp<DragRecorder>(W(), "Toy", {CamX(), 2, -5}, m_House.floors[0]);
    Frames(1);
    R().TouchDown(0, m_House.Screen(toy->Owner()->Position()));
    Frames(1);
    R().TouchMove(0, {1279, 300});
    Frames(60);
    EXPECT_NEAR(CamX() + HalfWidth(), 18, 1e-4f);
}

// A held finger past the screen's edge (a mouse outside the window, a scripted touch off the screen)
// scrolls at the band's full speed and no faster.
struct PastTheEdge {
    const char* name;
    float screenX; // pixels; the screen is 1280 wide
    // 1 scrolls the view to the right, -1 to the left.
    float direction;
};

class EdgeScrollPastTheScreen : public CameraTest, public ::testing::WithParamInterface<PastTheEdge> {};

TEST_P(EdgeScrollPastTheScreen, ScrollsAtTheFullSpeedOfTheEdge) {
    auto* toy = test::MakeProp<DragRecorder>(W(), "Toy", {0, 2, -5}, m_House.floors[0]);
    Frames(1);
    R().TouchDown(0, m_House.Screen(toy->Owner()->Position()));
    Frames(1);
    R().TouchMove(0, {GetParam().screenX, 300});
    Frames(1);
    const float x0 = CamX();
    Frames(30);
    EXPECT_NEAR(CamX() - x0, GetParam().direction * Cam().m_MoveSpeed / 3 * 0.5f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Camera, EdgeScrollPastTheScreen,
                         ::testing::Values(PastTheEdge{"FarPastTheLeftEdge", -900, -1},
                                           PastTheEdge{"JustPastTheLeftEdge", -1, -1},
                                           PastTheEdge{"FarPastTheRightEdge", 1280 + 900, 1},
                                           PastTheEdge{"AtTheRightEdge", 1280, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// With two fingers each holding a toy, the finger near an edge scrolls the view, whichever finger
// went down first; a finger that holds its toy in the middle scrolls nothing.
struct TwoFingers {
    const char* name;
    float finger0X, finger1X; // where each finger holds its toy, in pixels
    float direction;
};

class EdgeScrollWithTwoFingers : public CameraTest, public ::testing::WithParamInterface<TwoFingers> {};

// The expected distance is that of one finger at full speed. With both fingers at the right edge,
// adding up their scrolls would give twice that and fail.
TEST_P(EdgeScrollWithTwoFingers, TheFingerAtTheEdgeLeads) {
    auto* a = test::MakeProp<DragRecorder>(W(), "ToyA", {-2, 2, -5}, m_House.floors[0]);
    auto* b = test::MakeProp<DragRecorder>(W(), "ToyB", {2, 2, -5}, m_House.floors[0]);
    Frames(1);
    R().TouchDown(0, m_House.Screen(a->Owner()->Position()));
    R().TouchDown(1, m_House.Screen(b->Owner()->Position()));
    Frames(1);
    R().TouchMove(0, {GetParam().finger0X, 300});
    R().TouchMove(1, {GetParam().finger1X, 300});
    Frames(1);
    const float x0 = CamX();
    Frames(30);
    EXPECT_NEAR(CamX() - x0, GetParam().direction * Cam().m_MoveSpeed / 3 * 0.5f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Camera, EdgeScrollWithTwoFingers,
                         ::testing::Values(TwoFingers{"SecondFingerAtTheRightEdge", 640, 1280, 1},
                                           TwoFingers{"FirstFingerAtTheLeftEdge", 0, 700, -1},
                                           TwoFingers{"BothAtTheRightEdgeScrollOnce", 1280, 1280, 1},
                                           TwoFingers{"BothInTheMiddle", 600, 700, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers both ways to scroll: first a real swipe, then a glide forced by writing the power and
// direction directly, as a swipe cannot start one here.
TEST_F(CameraTest, WithMovementDisabledNothingScrolls) {
    Cam().m_EnabledMovement = false;
    R().TouchDown(0, {640, 400});
    Frames(1);
    R().TouchMove(0, {400, 400});
    Frames(20);
    EXPECT_FLOAT_EQ(CamX(), 0);
    Cam().m_DragPower = 1;
    Cam().m_Diference = {-1, 0, 0};
    Frames(5);
    EXPECT_FLOAT_EQ(CamX(), 0);
}

// Only the local x changes, to 6 or -6; y and z must come through exactly. Clearing m_Camera first
// makes the call find the camera again.
TEST_F(CameraTest, SetFloorSidePutsTheCameraLeftOrRight) {
    const glm::vec3 before = m_House.mainCamera->Owner()->LocalPosition();
    Cam().m_Camera = nullptr; // found again as "Main Camera" next to the root
    Cam().SetFloorSide(true);
    EXPECT_EQ(m_House.mainCamera->Owner()->LocalPosition(), glm::vec3(6, before.y, before.z));
    Cam().SetFloorSide(false);
    EXPECT_EQ(m_House.mainCamera->Owner()->LocalPosition(), glm::vec3(-6, before.y, before.z));
}

TEST_F(CameraTest, CameraAlignFollowsInsideTheFloor) {
    SceneObject* sign = W().CreateObject("Sign");
    sign->SetPosition({0, 5, 4});
    auto* align = sign->AddComponent<CameraAlign>();
    align->m_OffsetX = 2;
    Frames(1);
    m_House.mainCamera->Owner()->SetPosition({5, test::kOrthoSize, -10});
    Frames(1);
    EXPECT_EQ(sign->Position(), glm::vec3(7, 5, 4));
    m_House.mainCamera->Owner()->SetPosition({17.5f, test::kOrthoSize, -10});
    Frames(1);
    EXPECT_EQ(sign->Position(), glm::vec3(18, 5, 4)); // clamped to the floor's right edge
    Cam().m_EnabledMovement = false;
    m_House.mainCamera->Owner()->SetPosition({0, test::kOrthoSize, -10});
    Frames(1);
    EXPECT_EQ(sign->Position(), glm::vec3(18, 5, 4));
    Cam().m_EnabledMovement = true;
    align->m_AllignType = CameraAlign::AllignType::All;
    align->m_OffsetY = 1;
    Frames(1);
    EXPECT_EQ(sign->Position(), glm::vec3(2, test::kOrthoSize + 1, 4));
}

// Halfway between the two rects, y is between 0.2 and 0, so 0.1, and the height is between 0.8 and
// 1, so 0.9. With a duration of 0 the rect passed first is in place as soon as Begin returns, and
// the tween is left disabled.
TEST_F(CameraTest, TweenCameraRectBlendsTheViewport) {
    auto* tween = TweenCameraRect::Begin(m_House.mainCamera->Owner(), 1, {0, 0.2f, 1, 0.8f}, {0, 0, 1, 1});
    ASSERT_NE(tween, nullptr);
    tween->Sample(0.5f, false);
    EXPECT_FLOAT_EQ(m_House.mainCamera->m_Rect.y, 0.1f);
    EXPECT_FLOAT_EQ(m_House.mainCamera->m_Rect.height, 0.9f);
    TweenCameraRect::Begin(m_House.mainCamera->Owner(), 0, {0.5f, 0, 0.5f, 1}, {0, 0, 1, 1});
    EXPECT_EQ(m_House.mainCamera->m_Rect, (engine::Rect{0.5f, 0, 0.5f, 1}));
    EXPECT_FALSE(tween->Enabled());
}

} // namespace
} // namespace kivo
