// The wobble a tap-only prop shows, and a swipe that starts on such a prop.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "game/core/sound_components.h"
#include "game/core/tap_feedback.h"
#include "game/interaction/test_house.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;

// How a touch reaches the prop's own sound component.
struct TapKind {
    // Also becomes the suffix of the test name, so it may hold only letters, digits and
    // underscores.
    std::string name;
    // Adds the component to the prop and returns it as its base type, so the fixture can set it up
    // without knowing which kind it got.
    std::function<InteractableObject*(SceneObject*)> add;
};

void PrintTo(const TapKind& k, std::ostream* os) {
    *os << k.name;
}

// Runs each test once per TapKind, as the wobble must not depend on whether the prop sounds on the
// click or on the touch.
class TapFeedbackTest : public HeadlessTest, public ::testing::WithParamInterface<TapKind> {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        engine::LogCapture::SetEcho(false);
        engine::AudioModule::Of(W());
        m_House = test::BuildHouse(W(), test::HouseOptions().WithoutGui());
        m_Prop = W().CreateObject("Bell", m_House.floors[0]);
        m_Prop->SetPosition({2, 2, -5});
        // The rest scale is uneven and the prop is turned by 30 degrees. A wobble that ended at
        // scale 1 or at no rotation would then be noticed.
        m_Prop->SetLocalScale(kRestScale);
        m_Prop->SetLocalEulerAngles({0, 0, 30});
        m_Prop->AddComponent<engine::BoxCollider2D>()->SetSize({1, 1});
        m_Prop->AddComponent<engine::AudioSource>();
        m_Prop->AddComponent<ObjectBottom>();
        m_Sound = GetParam().add(m_Prop);
        m_Sound->m_CanOrder = false;
        m_Feedback = m_Prop->AddComponent<TapFeedback>();
        Frames(2);
        // Taken after two frames, once the components have started and before any touch, so these
        // are the values that each wobble must return to.
        m_RestRotation = m_Prop->LocalRotation();
        m_Screen = m_House.Screen(m_Prop->Position());
    }

    // The touch is held for two frames and released at the same point, so it counts as a tap and
    // not as a swipe. The last frame lets the release be handled.
    void Tap() {
        R().TouchDown(0, m_Screen);
        Frames(2);
        R().TouchUp(0, m_Screen);
        Frames(1);
    }
    // Compares exactly, without a tolerance: a small error left by each wobble would add up over
    // many taps.
    void ExpectAtRest() const {
        EXPECT_EQ(m_Prop->LocalScale(), kRestScale);
        EXPECT_EQ(m_Prop->LocalRotation(), m_RestRotation); // a squash never turns it
        EXPECT_FALSE(m_Feedback->IsPlaying());
    }

    static constexpr glm::vec3 kRestScale{2, 3, 1};
    test::House m_House;
    SceneObject* m_Prop = nullptr;
    InteractableObject* m_Sound = nullptr;
    TapFeedback* m_Feedback = nullptr;
    glm::quat m_RestRotation{1, 0, 0, 0};
    glm::vec2 m_Screen{0};
};

TEST_P(TapFeedbackTest, ATapWobblesThePropAndItEndsExactlyAtRest) {
    Tap();
    EXPECT_TRUE(m_Feedback->IsPlaying());
    Frames(4);
    EXPECT_NE(m_Prop->LocalScale(), kRestScale);
    // Squash and stretch: one way wider, the other lower, the depth untouched.
    const glm::vec3 s = m_Prop->LocalScale() / kRestScale;
    // Dividing by the rest scale leaves the pure squash. With a squash of 0.1 the factors are 1.1
    // and 0.9, so the prop's scale would be 2.2 by 2.7.
    EXPECT_NEAR(s.x - 1, 1 - s.y, 1e-5f);
    EXPECT_EQ(s.z, 1);
    // Some frames of the wobble have already passed, so a further full duration is sure to reach
    // its end.
    R().StepSeconds(m_Feedback->m_Duration);
    ExpectAtRest();
}

TEST_P(TapFeedbackTest, ATapDuringAWobbleStartsAgainFromTheSameRest) {
    Tap();
    Frames(5);
    // The second tap lands while the scale is off its rest. If the restart took that scale as the
    // new rest, the prop would end up deformed.
    Tap();
    EXPECT_TRUE(m_Feedback->IsPlaying());
    R().StepSeconds(m_Feedback->m_Duration);
    ExpectAtRest();
}

TEST_P(TapFeedbackTest, APropHiddenMidWobbleComesBackAtRest) {
    Tap();
    Frames(4);
    m_House.floors[0]->SetActive(false);
    // No frame runs after the floor is hidden, so the rest pose must be restored by the switch-off
    // itself.
    ExpectAtRest();
    m_House.floors[0]->SetActive(true);
    // Half a second after the floor is back the prop is still at rest: the broken-off wobble does
    // not resume.
    Frames(30);
    ExpectAtRest();
}

TEST_P(TapFeedbackTest, ASwipeThatStartsOnThePropMovesTheView) {
    const float x0 = m_House.CameraPos().x;
    R().TouchDown(0, m_Screen);
    Frames(1);
    // Ten steps of 30 pixels pull the finger 300 pixels to the left, which moves the view to the
    // right. The prop must let the swipe through to the camera rather than take it as a drag of
    // its own.
    for (int i = 1; i <= 10; ++i) {
        R().TouchMove(0, m_Screen - glm::vec2(30.0f * float(i), 0));
        Frames(1);
    }
    Frames(10);
    EXPECT_GT(m_House.CameraPos().x, x0 + 0.5f);
    EXPECT_EQ(engine::LogCapture::Count("拖拽！！"), 0);
    R().TouchUp(0, m_Screen - glm::vec2(300, 0));
    Frames(1);
}

INSTANTIATE_TEST_SUITE_P(Tap, TapFeedbackTest,
                         ::testing::Values(TapKind{"SoundOnClick",
                                                   [](SceneObject* o) -> InteractableObject* {
                                                       return o->AddComponent<SoundObject>();
                                                   }},
                                           TapKind{"SoundOnDown",
                                                   [](SceneObject* o) -> InteractableObject* {
                                                       return o->AddComponent<SoundDownObject>();
                                                   }}),
                         [](const ::testing::TestParamInfo<TapKind>& info) { return info.param.name; });

// The squash of a wobble, at its ends and with values a scene should not hold.
struct SquashCase {
    std::string name;
    float squash;
    float u;
    float expected;
};

void PrintTo(const SquashCase& c, std::ostream* os) {
    *os << c.name;
}

class TapFeedbackSquash : public ::testing::TestWithParam<SquashCase> {};

// The component is used on its own, with no scene object, as the squash depends only on m_Squash
// and u. A NaN that got through would fail the comparison, since NaN is never near anything.
TEST_P(TapFeedbackSquash, IsAsExpected) {
    TapFeedback f;
    f.m_Squash = GetParam().squash;
    EXPECT_NEAR(f.SquashAt(GetParam().u), GetParam().expected, 1e-6f);
}

// At u = 1/6 the squash is at its first peak, faded by 5/6.
INSTANTIATE_TEST_SUITE_P(
    Wobble, TapFeedbackSquash,
    ::testing::Values(SquashCase{"RestAtTheStart", 0.16f, 0, 0}, SquashCase{"RestAtTheEnd", 0.16f, 1, 0},
                      SquashCase{"RestPastTheEnd", 0.16f, 3, 0},
                      SquashCase{"FirstPeak", 0.16f, 1.0f / 6, 0.16f * 5 / 6},
                      SquashCase{"Stretch", 0.16f, 0.5f, -0.16f * 0.5f},
                      SquashCase{"TooMuchIsCapped", 3.0f, 1.0f / 6, TapFeedback::kMaxSquash * 5 / 6},
                      SquashCase{"NegativeIsNone", -1.0f, 1.0f / 6, 0},
                      SquashCase{"NotANumberIsNone", std::nanf(""), 1.0f / 6, 0}),
    [](const ::testing::TestParamInfo<SquashCase>& info) { return info.param.name; });

} // namespace
} // namespace kivo
