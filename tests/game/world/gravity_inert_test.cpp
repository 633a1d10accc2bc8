#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "game/world/gravity_test_scene.h"
#include "game/world/ground_placement.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;

/// A toy car on wheels: slides after a throw, with a looping rolling sound on its own source.
class InertTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        engine::LogCapture::SetEcho(false);
        engine::AudioModule::Of(W());
        m_House = test::BuildHouse(W(), test::HouseOptions().WithoutGui());
        test::SeeAllDepths(m_House);
        test::GroundBox(W(), "Boards", -18, -0.5f, 18, 0.5f, m_House.floors[0]);
        m_Car = test::BoxProp<InertableObject>(W(), "ToyCar", {0, 1, 0}, m_House.floors[0]);
        m_Car->m_CanSlide = true;
        auto* rolling = m_Car->Owner()->AddComponent<engine::AudioSource>();
        rolling->SetClip(engine::AudioClip::FromSamples("Rolling", std::vector<float>(4410, 0.2f), 1, 44100));
        rolling->SetLoop(true);
        m_Car->m_StartRide = [this] { ++m_Starts; };
        m_Car->m_StopRide = [this] { ++m_Stops; };
        Frames(2);
    }

    engine::AudioSource* Rolling() const { return m_Car->m_Source.Get(); }
    float X() const { return m_Car->Owner()->Position().x; }

    /// Drags the car sideways `pixelsPerFrame` for six frames and lets go.
    void Throw(float pixelsPerFrame) {
        glm::vec2 finger = m_House.Screen(m_Car->Owner()->Position());
        R().TouchDown(0, finger);
        Frames(1);
        for (int i = 0; i < 6; ++i) {
            finger.x += pixelsPerFrame;
            R().TouchMove(0, finger);
            Frames(1);
        }
        R().TouchUp(0, finger);
        Frames(1);
    }

    test::House m_House;
    InertableObject* m_Car = nullptr;
    int m_Starts = 0, m_Stops = 0;
};

TEST_F(InertTest, TheRollingSoundIsTheCarsOwnSource) {
    EXPECT_EQ(Rolling(), m_Car->Owner()->GetComponent<engine::AudioSource>());
}

TEST_F(InertTest, AThrownToySlidesOnSlowsByTheDecayAndCallsItsStopOnce) {
    for (const float dir : {1.0f, -1.0f}) {
        SCOPED_TRACE(dir > 0 ? "to the right" : "to the left");
        m_Starts = m_Stops = 0;
        m_Car->m_StartRide = [this] { ++m_Starts; };
        m_Car->m_StopRide = [this] { ++m_Stops; };
        Throw(dir * 30); // 1.5 axis units a frame: full power
        EXPECT_FLOAT_EQ(m_Car->m_InitialDragPower * dir, 1.0f);
        EXPECT_EQ(m_Car->m_DragPowerList.size(), InertableObject::kDragHistory);

        std::vector<float> steps;
        float last = X();
        for (int frame = 0; frame < 150; ++frame) {
            Frames(1);
            steps.push_back((X() - last) * dir);
            last = X();
            if (frame == 10) {
                EXPECT_TRUE(Rolling()->IsPlaying());
                EXPECT_NEAR(Rolling()->m_Volume, std::abs(2 * m_Car->m_DragPower * 1.05f), 1e-4f);
            }
        }
        EXPECT_EQ(m_Starts, 1);
        // Each frame goes 1.05 times less far than the one before, always forward.
        for (size_t k = 1; k + 1 < 60; ++k) {
            EXPECT_GT(steps[k], 0) << k;
            EXPECT_NEAR(steps[k + 1] * InertableObject::kSlideDecay, steps[k], 1e-4f) << k;
        }
        EXPECT_FLOAT_EQ(steps.back(), 0);
        EXPECT_LE(std::abs(m_Car->m_DragPower), InertableObject::kSlideStop);
        EXPECT_FALSE(Rolling()->IsPlaying());
        EXPECT_EQ(m_Stops, 1);
        EXPECT_FALSE(m_Car->m_StopRide);
        EXPECT_NEAR(test::BottomY(*m_Car), 0.5f, 1e-4f);
    }
}

TEST_F(InertTest, CatchingARollingToyStopsItAndItsSound) {
    Throw(30);
    Frames(10);
    ASSERT_TRUE(Rolling()->IsPlaying());
    R().TouchDown(0, m_House.Screen(m_Car->Owner()->Position()));
    Frames(1);
    EXPECT_FLOAT_EQ(m_Car->m_DragPower, 0);
    EXPECT_TRUE(m_Car->m_DragPowerList.empty());
    EXPECT_FALSE(Rolling()->IsPlaying());
}

TEST_F(InertTest, AGentleReleaseDoesNotSlideAndDropsWithTheDropSound) {
    const int drops = test::CountClip(W(), "Drop");
    Throw(0);
    Frames(30);
    EXPECT_EQ(m_Starts, 0);
    EXPECT_EQ(test::CountClip(W(), "Drop"), drops + 1);
    EXPECT_FALSE(Rolling()->IsPlaying());
}

TEST_F(InertTest, AToyThatCannotSlideFallsStraightDown) {
    m_Car->m_CanSlide = false;
    const float x0 = X();
    Throw(30);
    Frames(60);
    EXPECT_NEAR(X(), x0 + 6 * 30 * 7.0f / 720, 1e-3f); // where the finger left it
    EXPECT_FLOAT_EQ(m_Car->m_DragPower, 0);
}

TEST_F(InertTest, TheFallIsAimedWhereTheSlideReallyEnds) {
    const float x0 = X();
    const float end = InertableObject::PredictSlideEnd(x0, 1, 1.0f / 60);
    EXPECT_NEAR(end - x0, 3.3f, 0.02f); // 10 x frame time x the decaying power, summed
    m_Car->m_DragPower = 1;
    m_Car->ApplyGravity(true);
    Frames(150);
    EXPECT_NEAR(X(), end, 1e-3f);
    EXPECT_NEAR(test::BottomY(*m_Car), 0.5f, 1e-4f);
}

TEST_F(InertTest, AThrownToyAlwaysEndsOnTheGroundUnderIt) {
    // Thrown to the right at full power from x = 0, where a slide on the boards ends at 3.3. Ground
    // on layer 9 is of the car's own layer only: what the boards do not reach.
    struct Ground {
        float x0, y0, x1, y1;
        int layer;
    };
    struct Case {
        const char* name;
        float startBottom; // above the boards' top at 0.5
        std::vector<Ground> grounds;
        int mask;
        float restBottom;
        float restXMin, restXMax;
        int landings; // a fall that ends where its ground is not under the car is no landing
    };
    // clang-format off
    const Case cases[] = {
        // The fall is aimed at the shelf over the slide's end; the car comes down before it gets
        // there (no landing in the air) and rolls on along the boards under the shelf.
        {"high over the boards, a shelf over the end", 3.5f, {{2.3f, 1.9f, 4.3f, 2.0f, 8}},
         GravityObject::kGroundMask, 0.5f, 3.28f, 3.32f, 1},
        {"off a table's end onto the boards", 1.5f, {{-5, 1.9f, 1, 2.0f, 8}}, GravityObject::kGroundMask,
         0.5f, 3.28f, 3.32f, 2},
        // The ledge is all the ground there is: the car stops with its leading corner at the end.
        {"to the floor's end", 1.5f, {{-5, 1.9f, 2, 2.0f, 9}}, 1 << 9, 2.0f, 1.45f, 1.5f, 1},
        {"into a higher step", 0, {{2, -0.5f, 5, 1.5f, 8}}, GravityObject::kGroundMask, 0.5f, 1.3f, 1.5f, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SceneObject*> made;
        for (const Ground& g : c.grounds) {
            made.push_back(test::GroundBox(W(), "Ground", g.x0, g.y0, g.x1, g.y1, m_House.floors[0]));
            made.back()->SetLayer(g.layer);
        }
        m_Car->m_Mask = c.mask;
        m_Car->Owner()->SetPosition({0, 1 + c.startBottom, 0});
        Frames(1);
        int landings = 0;
        m_Car->m_HitGroundDelegate = [&landings] { ++landings; };
        m_Car->m_DragPower = 1;
        m_Car->ApplyGravity(true);
        Frames(200);
        EXPECT_EQ(landings, c.landings);
        EXPECT_FALSE(m_Car->m_IsFalling);
        EXPECT_LE(std::abs(m_Car->m_DragPower), InertableObject::kSlideStop);
        EXPECT_NEAR(test::BottomY(*m_Car), c.restBottom, 1e-3f);
        EXPECT_GE(X(), c.restXMin);
        EXPECT_LE(X(), c.restXMax);
        for (SceneObject* g : made)
            engine::Destroy(g);
        Frames(1);
    }
}

TEST_F(InertTest, AThrowUsesOnePowerForTheAimAndTheSlide) {
    // Two frames of drag only: the history is padded before the fall is aimed, not after.
    glm::vec2 finger = m_House.Screen(m_Car->Owner()->Position());
    R().TouchDown(0, finger);
    Frames(1);
    finger.x += 30;
    R().TouchMove(0, finger);
    Frames(1);
    R().TouchUp(0, finger);
    Frames(1);
    EXPECT_FLOAT_EQ(m_Car->m_InitialDragPower, m_Car->GetAvarageDragPower());
    EXPECT_EQ(m_Starts, 1);
}

TEST_F(InertTest, ItSlidesOnlyWhileItsGroundPoseLiesFlat) {
    auto* pose = m_Car->Owner()->AddComponent<AngleDependingOnGround>();
    pose->m_Rotations.push_back({GravityObject::kGroundMask, {0, 0, 0}, {0, -0.5f, 0}, 1});
    Frames(1);
    Throw(30);
    Frames(20);
    const float held = X();
    EXPECT_GT(std::abs(m_Car->m_DragPower), 0.5f); // the power waits
    Frames(20);
    EXPECT_FLOAT_EQ(X(), held);

    pose->m_TargetAngle = {0, 0, -90};
    Frames(20);
    EXPECT_GT(X(), held + 0.5f);
}

} // namespace
} // namespace kivo
