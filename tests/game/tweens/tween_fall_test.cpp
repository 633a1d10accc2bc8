/*
 * Drops and slides a cup in a small two-floor house and checks where the tweens end, which depth
 * they set, when they call back and when their component leaves the object. The fixture wires the
 * camera and depth service into the app, then each test calls a static Begin and counts frames. At
 * 60 frames a second a duration of 0.5 lasts 30 frames, so the tests step slightly further to see
 * the landing, and further still to see the removal.
 */
#include <gtest/gtest.h>

#include "engine/tween/tween_transform.h"
#include "game/core/app.h"
#include "game/interaction/ordered_object.h"
#include "game/interaction/zorder.h"
#include "game/tweens/tween_position_x.h"
#include "game/tweens/tween_position_y.h"
#include "game/world/camera_controll.h"
#include "support/headless_fixture.h"

using namespace engine;
using kivo::TweenPositionX;
using kivo::TweenPositionY;

namespace {

/// A house of two floors (36 x 7 units, the second 0.5 above the first) with its depth service, and a
/// cup on the ground floor whose bottom is 0.25 below its position.
class TweenFallTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        SceneObject* house = W().CreateObject("House");
        // The house stays inactive until the app has its camera and depth service, so its
        // components come alive with both references set.
        house->SetActive(false);
        auto* app = house->AddComponent<kivo::App>();
        auto* cam = W().CreateObject("CameraControll", house)->AddComponent<kivo::CameraControll>();
        cam->m_FloorRects = {{-18, 0, 36, 7}, {-18, 7.5f, 36, 7}};
        app->m_Camera = cam;
        app->m_Zorder = W().CreateObject("Zorder", house)->AddComponent<kivo::Zorder>();
        house->SetActive(true);

        m_Cup = W().CreateObject("Cup");
        m_Cup->SetPosition({3, 5, 0});
        m_Cup->AddComponent<kivo::ObjectBottom>()->m_Center = {0, -0.25f, 0};
        m_Cup->AddComponent<kivo::OrderedObject>()->m_Floor = 0;
        m_Cup->GetComponent<kivo::OrderedObject>()->m_DontUseGravityOnStart = false;
        Frames(1);
    }

    /// Depth of the cup resting with its position at (x, y) on the ground floor.
    static float RestingZ(float x, float y) {
        // Turns the position into fractions of the ground floor's rectangle, with height taken at
        // the cup's bottom: (3, 1.3) gives 21 / 36 = 0.583 across and 1.05 / 7 = 0.15 up. The 0.25
        // must match the ObjectBottom offset in SetUp.
        return kivo::DepthOf((x + 18) / 36, (y - 0.25f) / 7, kivo::ZLayer::Idle);
    }

    SceneObject* m_Cup = nullptr;
};

} // namespace

TEST_F(TweenFallTest, FallEndsExactlyAtItsTargetAtTheLandingDepthAndLeaves) {
    int landed = 0;
    auto* t = TweenPositionY::Begin(
        m_Cup, 0.5f, 5, 1.3f, 0.5f, true, TweenMethod::EaseIn, [&] { ++landed; }, 0);
    ASSERT_NE(t, nullptr);
    // Begin's fifth argument, 0.5 here, is added to the resting depth.
    const float finalZ = RestingZ(3, 1.3f) + 0.5f;
    EXPECT_FLOAT_EQ(t->FinalZ, finalZ);
    EXPECT_FALSE(t->ignoreTimeScale);

    Frames(15);
    EXPECT_LT(m_Cup->Position().y, 5);
    EXPECT_GT(m_Cup->Position().y, 1.3f);
    EXPECT_FLOAT_EQ(m_Cup->Position().z, finalZ) << "the landing depth holds for the whole fall";
    EXPECT_EQ(landed, 0);

    Frames(16);
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(m_Cup->Position(), glm::vec3(3, 1.3f, finalZ));
    // Removal follows the landing by a frame. The pointer t must not be used from then on, so the
    // component is looked up afresh.
    Frames(1);
    EXPECT_EQ(m_Cup->GetComponent<TweenPositionY>(), nullptr) << "the tween is gone once it has landed";

    TweenPositionY::Begin(m_Cup, 0.2f, 1.3f, 0.8f, 0, true, TweenMethod::Linear, nullptr, 0);
    ASSERT_NE(m_Cup->GetComponent<TweenPositionY>(), nullptr) << "a later fall begins a new tween";
    Frames(15);
    EXPECT_EQ(m_Cup->Position(), glm::vec3(3, 0.8f, RestingZ(3, 0.8f)));
    EXPECT_EQ(m_Cup->GetComponent<TweenPositionY>(), nullptr);
}

TEST_F(TweenFallTest, SecondFallBegunFromTheLandingKeepsRunning) {
    int landings = 0;
    // Begins another fall from inside the landing callback, while the first tween is just
    // finishing on the same object. The counter limits this to one restart.
    std::function<void()> land = [&] {
        if (++landings == 1)
            TweenPositionY::Begin(m_Cup, 0.25f, m_Cup->Position().y, 0.5f, 0, false, TweenMethod::Linear,
                                  land, 0);
    };
    TweenPositionY::Begin(m_Cup, 0.25f, 5, 2, 0, false, TweenMethod::Linear, land, 0);
    Frames(17);
    ASSERT_EQ(landings, 1);
    Frames(2);
    ASSERT_NE(m_Cup->GetComponent<TweenPositionY>(), nullptr) << "the second fall was not removed";
    EXPECT_LT(m_Cup->Position().y, 2);
    Frames(16);
    EXPECT_EQ(landings, 2);
    EXPECT_EQ(m_Cup->Position().y, 0.5f);
    Frames(1);
    EXPECT_EQ(m_Cup->GetComponent<TweenPositionY>(), nullptr);
}

TEST_F(TweenFallTest, FallIsKeptInsideItsFloor) {
    m_Cup->SetPosition({17.5f, 5, 0});
    // The target of -2 lies below the ground floor's rectangle, which starts at y = 0. It is the
    // cup's position that stops at that edge, not its bottom 0.25 lower.
    TweenPositionY::Begin(m_Cup, 0.1f, 5, -2, 0, false, TweenMethod::Linear, nullptr, 0);
    Frames(8);
    EXPECT_EQ(m_Cup->Position().y, 0) << "the floor's lower edge";
}

TEST_F(TweenFallTest, FallRunsInGameTime) {
    TweenPositionY::Begin(m_Cup, 1, 5, 1, 0, false, TweenMethod::Linear, nullptr, 0);
    Time::SetTimeScale(0.5f);
    // Sixty frames are one real second but half a second of game time: 5 - 4 * 0.5 = 3.
    Frames(60);
    EXPECT_NEAR(m_Cup->Position().y, 3, 0.15f) << "half the fall at half speed";
    // The time scale is global, so leaving it at 0.5 would slow the tests that run afterwards.
    Time::SetTimeScale(1);
}

TEST_F(TweenFallTest, SlideRemovesItselfWithOrWithoutCallback) {
    auto* t = TweenPositionX::Begin(m_Cup, 0.25f, 3, 2, false, TweenMethod::EaseIn);
    EXPECT_EQ(t->method, TweenMethod::EaseIn);
    Frames(16);
    EXPECT_EQ(m_Cup->Position().x, 2);
    EXPECT_EQ(m_Cup->Position().y, 5) << "only x moves";
    Frames(1);
    EXPECT_EQ(m_Cup->GetComponent<TweenPositionX>(), nullptr);
}

TEST_F(TweenFallTest, ZeroDurationFallLandsAtOnceAndStillCallsBack) {
    int landed = 0;
    auto* t = TweenPositionY::Begin(
        m_Cup, 0, 5, 2, 0, true, TweenMethod::BounceIn, [&] { ++landed; }, 0);
    // Begin itself has applied the end and called back before any frame ran. The tween stays
    // attached but disabled until the next frame, which is why t may still be read here.
    EXPECT_EQ(m_Cup->Position(), glm::vec3(3, 2, RestingZ(3, 2)));
    EXPECT_FALSE(t->Enabled());
    EXPECT_EQ(landed, 1);
    Frames(1);
    EXPECT_EQ(m_Cup->GetComponent<TweenPositionY>(), nullptr);
}
