/*
 * Steps a small world at 60 frames a second and compares the value a tween delivers with one
 * worked out by hand. A probe tween stores what the base passes to OnUpdate, so easing, curves,
 * delay, direction and finishing can be read without a real property; the later tests drive
 * position, scale and rotation of scene objects. A tween moves when a test calls Frames, and also
 * once inside PlayForward and PlayReverse, so some expected values are one frame further along
 * than the frame count suggests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_transform.h"

using namespace engine;

namespace {

// Sixty steps make one second, so a linear tween of duration 1 stands at n/60 after n frames.
constexpr float kFrame = 1 / 60.f;
// Leaves room for the rounding that builds up when 1/60 is added many times, yet is far below one
// frame's movement of about 0.0167.
constexpr float kTol = 1e-4f;

// Records what the base hands to its kind.
class ProbeTween : public Tween {
public:
    // Starts outside the range 0 to 1, so a probe that was not sampled can be told from one
    // sampled at factor 0.
    float value = -1;
    bool finished = false;
    // Must stay 0 while a delay holds the tween; the delay test reads it for that.
    int samples = 0;

protected:
    // Receives the factor after easing and the animation curve have been applied to it.
    void OnUpdate(float factor, bool isFinished) override {
        value = factor;
        finished = isFinished;
        ++samples;
    }
};

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        LogCapture::SetEcho(false);
        // The captured log is reached through static calls, not through the fixture, so an old
        // warning could satisfy a later Contains check if it were not emptied here.
        LogCapture::Clear();
        m_World.MakeCurrent();
        m_Object = m_World.CreateObject("Tweened");
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            m_World.Step(kFrame);
    }

    // Begin returns the object's existing probe if it has one, so a second call restarts the same
    // tween. The lambda keeps the counter's pointer, so the int must outlive the last finish of
    // the tween.
    ProbeTween* BeginProbe(float duration, int* finishedCalls = nullptr) {
        auto* t = Tween::Begin<ProbeTween>(m_Object, duration);
        if (finishedCalls) t->onFinished = [finishedCalls] { ++*finishedCalls; };
        return t;
    }

    World m_World;
    SceneObject* m_Object = nullptr;
};

// ---- easing ---------------------------------------------------------------------------------------

struct EaseCase {
    TweenMethod method;
    bool steeper;
    float t;
    float expected;
};

class TweenEaseTest : public TweenTest, public ::testing::WithParamInterface<EaseCase> {};

// Calls Sample directly, with no frame step, so the result depends on the method, the steeper flag
// and the given factor alone.
TEST_P(TweenEaseTest, SampleGivesTheEasedValue) {
    const EaseCase& c = GetParam();
    auto* t = BeginProbe(1);
    t->method = c.method;
    t->steeperCurves = c.steeper;
    t->Sample(c.t, false);
    EXPECT_NEAR(t->value, c.expected, kTol);
}

using M = TweenMethod;
// The steeper EaseInOut values follow from the plain ones. At t = 0.25 the plain value v is
// 0.090845 and 2v^2 = 0.016506; at 0.75 the mirror image 1 - 2(1 - v)^2 gives 0.983494. The middle
// stays at 0.5.
INSTANTIATE_TEST_SUITE_P(
    TweenEasing, TweenEaseTest,
    ::testing::Values(
        // Linear, with the factor clamped to [0, 1] first.
        EaseCase{M::Linear, false, 0, 0}, EaseCase{M::Linear, false, 0.5f, 0.5f},
        EaseCase{M::Linear, false, 1, 1}, EaseCase{M::Linear, false, -0.5f, 0},
        EaseCase{M::Linear, false, 1.5f, 1},
        // EaseIn: 1 - sin(pi/2 (1 - t)); steeper squares it.
        EaseCase{M::EaseIn, false, 0, 0}, EaseCase{M::EaseIn, false, 0.5f, 0.292893f},
        EaseCase{M::EaseIn, false, 1, 1}, EaseCase{M::EaseIn, true, 0, 0},
        EaseCase{M::EaseIn, true, 0.5f, 0.085786f}, EaseCase{M::EaseIn, true, 1, 1},
        // EaseOut: sin(pi/2 t); steeper 1 - (1 - v)^2.
        EaseCase{M::EaseOut, false, 0, 0}, EaseCase{M::EaseOut, false, 0.5f, 0.707107f},
        EaseCase{M::EaseOut, false, 1, 1}, EaseCase{M::EaseOut, true, 0, 0},
        EaseCase{M::EaseOut, true, 0.5f, 0.914214f}, EaseCase{M::EaseOut, true, 1, 1},
        // EaseInOut: t - sin(2 pi t) / (2 pi); steeper pushes both halves away from the middle.
        EaseCase{M::EaseInOut, false, 0, 0}, EaseCase{M::EaseInOut, false, 0.25f, 0.090845f},
        EaseCase{M::EaseInOut, false, 0.5f, 0.5f}, EaseCase{M::EaseInOut, false, 1, 1},
        EaseCase{M::EaseInOut, true, 0, 0}, EaseCase{M::EaseInOut, true, 0.25f, 0.016506f},
        EaseCase{M::EaseInOut, true, 0.5f, 0.5f}, EaseCase{M::EaseInOut, true, 0.75f, 0.983494f},
        EaseCase{M::EaseInOut, true, 1, 1},
        // BounceIn: B(t). 0.3 is in the first segment, whose factor is 7.5685 (7.5625 would give 0.680625).
        EaseCase{M::BounceIn, false, 0, 0}, EaseCase{M::BounceIn, false, 0.3f, 0.681165f},
        EaseCase{M::BounceIn, false, 0.5f, 0.765625f}, EaseCase{M::BounceIn, false, 0.8f, 0.940000f},
        EaseCase{M::BounceIn, false, 1, 1},
        // BounceOut: 1 - B(1 - t).
        EaseCase{M::BounceOut, false, 0, 0}, EaseCase{M::BounceOut, false, 0.5f, 0.234375f},
        EaseCase{M::BounceOut, false, 0.7f, 0.318835f}, EaseCase{M::BounceOut, false, 1, 1},
        // Steeper curves leave the bounces alone.
        EaseCase{M::BounceIn, true, 0.5f, 0.765625f}, EaseCase{M::Linear, true, 0.25f, 0.25f}));

TEST_F(TweenTest, BounceOutEndsExactlyAtOne) {
    // Compared exactly, unlike the table above: a tween has to land on its end value and not a
    // rounding error beside it.
    EXPECT_EQ(TweenEase(TweenMethod::BounceOut, false, 1), 1.0f);
    // NaN compares false with both bounds of a clamp, so it needs a defined result of its own,
    // which is 0.
    EXPECT_EQ(TweenEase(TweenMethod::Linear, false, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

// ---- animation curve --------------------------------------------------------------------------------

TEST_F(TweenTest, CurveReshapesTheEasedValue) {
    auto* t = BeginProbe(1);
    t->method = TweenMethod::EaseIn;
    // A straight line from 0 to 2: doubles whatever the easing gives.
    t->animationCurve.keys = {{0, 0, 2, 2}, {1, 2, 2, 2}};
    // Easing comes first and the curve second: EaseIn(0.5) = 0.292893, doubled to 0.585786. The
    // other order would give EaseIn(1) = 1.
    t->Sample(0.5f, false);
    EXPECT_NEAR(t->value, 2 * 0.292893f, kTol);

    // Flat tangents: smoothstep, 3s^2 - 2s^3.
    t->method = TweenMethod::Linear;
    // A key is time, value, in-tangent, out-tangent. For s = 0.25 the curve gives 3 * 0.0625 - 2 *
    // 0.015625 = 0.15625.
    t->animationCurve.keys = {{0, 0, 0, 0}, {1, 1, 0, 0}};
    t->Sample(0.25f, false);
    EXPECT_NEAR(t->value, 0.15625f, kTol);

    // No keys: no curve.
    t->animationCurve.keys.clear();
    t->Sample(0.25f, false);
    EXPECT_NEAR(t->value, 0.25f, kTol);
}

TEST_F(TweenTest, CurveClampsOutsideItsKeysAndStepsOnInfiniteTangents) {
    const float inf = std::numeric_limits<float>::infinity();
    AnimationCurve c;
    // The infinite out-tangent at 0.6 turns the stretch up to 0.8 into a step. Before the first
    // key and after the last one the end values 5 and 9 are held, not extrapolated.
    c.keys = {{0.2f, 5, 0, 0}, {0.6f, 7, 0, inf}, {0.8f, 9, 0, 0}};
    EXPECT_FLOAT_EQ(c.Evaluate(0), 5);
    EXPECT_FLOAT_EQ(c.Evaluate(0.4f), 6); // flat tangents: midway
    EXPECT_FLOAT_EQ(c.Evaluate(0.7f), 7); // held until the next key
    EXPECT_FLOAT_EQ(c.Evaluate(1), 9);
    EXPECT_FLOAT_EQ(AnimationCurve::Linear().Evaluate(0.3f), 0.3f);
}

// ---- advancing ---------------------------------------------------------------------------------------

TEST_F(TweenTest, OnceForwardEndsAtOneOnceAndDisablesItself) {
    int calls = 0;
    auto* t = BeginProbe(1, &calls);
    Frames(30);
    EXPECT_NEAR(t->value, 0.5f, kTol);
    EXPECT_FALSE(t->finished);
    // Makes 61 frames in all, so the end is passed whatever rounding sixty additions of 1/60
    // leave. The overshoot is cut off, which is why the value can be compared exactly with 1.
    Frames(31);
    EXPECT_EQ(t->value, 1.0f);
    EXPECT_TRUE(t->finished);
    EXPECT_EQ(t->TweenFactor(), 1.0f);
    EXPECT_FALSE(t->Enabled());
    EXPECT_EQ(calls, 1);
    Frames(30);
    EXPECT_EQ(calls, 1) << "a disabled tween does not finish again";
}

// The tween rests at factor 1 after its first pass. PlayReverse moves it to 59/60 at once, 30
// frames bring it to 29/60 and 31 more take it past 0. Each pass reports its finish once, hence
// two calls.
TEST_F(TweenTest, OncePlayedBackwardAfterItsEndEndsAtZeroAndDisablesItself) {
    int calls = 0;
    auto* t = BeginProbe(1, &calls);
    Frames(61);
    ASSERT_FALSE(t->Enabled());

    t->PlayReverse();
    EXPECT_TRUE(t->Enabled());
    EXPECT_EQ(t->Direction(), TweenDirection::Reverse);
    EXPECT_NEAR(t->value, 1 - 1 / 60.f, kTol) << "playing advances once at once, by the frame time";
    Frames(30);
    EXPECT_NEAR(t->value, 0.5f - 1 / 60.f, kTol);
    Frames(31);
    EXPECT_EQ(t->value, 0.0f);
    EXPECT_TRUE(t->finished);
    EXPECT_FALSE(t->Enabled());
    EXPECT_EQ(calls, 2);
}

TEST_F(TweenTest, LoopWrapsWithoutFinishing) {
    int calls = 0;
    auto* t = BeginProbe(1, &calls);
    t->style = TweenStyle::Loop;
    // 90 frames are 1.5 durations; the wrap drops the whole pass and keeps 0.5.
    Frames(90);
    EXPECT_NEAR(t->value, 0.5f, kTol);
    EXPECT_FALSE(t->finished);
    EXPECT_TRUE(t->Enabled());
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, PingPongReachesOneThenReturnsToZeroWithoutFinishing) {
    int calls = 0;
    auto* t = BeginProbe(1, &calls);
    t->style = TweenStyle::PingPong;
    // Frames 60, 90, 120 and 150 meet 1, 0.5, 0 and 0.5. The value 0.5 occurs on the way down and
    // on the way up, so the direction is checked as well.
    Frames(60);
    EXPECT_NEAR(t->value, 1.0f, kTol);
    Frames(30);
    EXPECT_NEAR(t->value, 0.5f, kTol);
    EXPECT_EQ(t->Direction(), TweenDirection::Reverse);
    Frames(30);
    EXPECT_NEAR(t->value, 0.0f, kTol);
    Frames(30);
    EXPECT_NEAR(t->value, 0.5f, kTol);
    EXPECT_EQ(t->Direction(), TweenDirection::Forward) << "bounced off 0";
    EXPECT_TRUE(t->Enabled());
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, DelayHoldsTheValueFromTheFirstStepAndCountsAgainAfterARestart) {
    auto* t = BeginProbe(1);
    t->delay = 0.51f;
    Frames(31); // started at t = 1/60, so it moves from t = 0.5267 (frame 32)
    EXPECT_EQ(t->samples, 0);
    // Frames 32 to 45 add 1/60 each. The first move is one plain frame step; the time by which the
    // delay was overshot is not added.
    Frames(14);
    EXPECT_NEAR(t->value, 14 / 60.f, kTol);

    // Frame 46, at t = 0.7667, starts the delay anew, so it ends at 1.2767: frame 76 (1.2667)
    // still waits and frame 77 (1.2833) makes the first move.
    Tween::Begin<ProbeTween>(m_Object, 1); // keeps the delay
    t->samples = 0;
    Frames(31);
    EXPECT_EQ(t->samples, 0);
    Frames(1);
    EXPECT_NEAR(t->value, 1 / 60.f, kTol);
}

TEST_F(TweenTest, DurationZeroFinishesOnTheFirstStep) {
    int calls = 0;
    // Begin leaves a probe of duration zero running, so the callback set after Begin is in place
    // when the first step finishes it.
    auto* t = BeginProbe(0, &calls);
    Frames(1);
    EXPECT_EQ(t->value, 1.0f);
    EXPECT_TRUE(t->finished);
    EXPECT_FALSE(t->Enabled());
    EXPECT_EQ(calls, 1);
    // A zero duration gives a large finite rate, not the infinity of a division by zero.
    EXPECT_FLOAT_EQ(t->AmountPerDelta(), 1000);
}

TEST_F(TweenTest, BeginWithDurationZeroAppliesTheEndAtOnce) {
    m_Object->SetPosition({1, 2, 3});
    auto* t = TweenPosition::Begin(m_Object, 0, {4, 5, 6});
    // Checked before a frame has run: this Begin applies the end value and disables the tween
    // itself, after taking from out of the current position.
    EXPECT_EQ(m_Object->Position(), glm::vec3(4, 5, 6));
    EXPECT_EQ(t->from, glm::vec3(1, 2, 3));
    EXPECT_FALSE(t->Enabled());
    Frames(3);
    EXPECT_EQ(m_Object->Position(), glm::vec3(4, 5, 6));
}

TEST_F(TweenTest, TimeScaleZeroStopsGameTimeTweensOnly) {
    auto* game = BeginProbe(1);
    auto* real = Tween::Begin<ProbeTween>(m_World.CreateObject("Real"), 1);
    real->ignoreTimeScale = true;
    m_World.GetTime().timeScale = 0;
    Frames(30);
    // The value is 0 and no longer the probe's initial -1, so a stopped clock still lets the tween
    // sample; it just adds nothing to the factor.
    EXPECT_EQ(game->value, 0.0f);
    EXPECT_TRUE(game->Enabled());
    EXPECT_NEAR(real->value, 0.5f, kTol);
    m_World.GetTime().timeScale = 0.5f;
    // 30 frames at half speed add 0.25 to the game tween, while the other one gets its full 0.5
    // and reaches 1.
    Frames(30);
    EXPECT_NEAR(game->value, 0.25f, kTol);
    EXPECT_NEAR(real->value, 1.0f, kTol);
}

// ---- operations ---------------------------------------------------------------------------------------

TEST_F(TweenTest, BeginRestartsTheSameTweenButKeepsMethodDelayAndValues) {
    auto* pos = TweenPosition::Begin(m_Object, 2, {10, 0, 0});
    pos->method = TweenMethod::EaseOut;
    pos->delay = 0.25f;
    pos->steeperCurves = true;
    pos->style = TweenStyle::PingPong;
    // A single key makes the curve 0.5 everywhere, so the later reading of 0.3 at 0.3 proves that
    // Begin put a linear curve in its place.
    pos->animationCurve.keys = {{0, 0.5f, 0, 0}};
    pos->onFinished = [] {};
    pos->AddOnFinished([] {});
    Frames(40);
    pos->PlayReverse();
    pos->SetEnabled(false);

    // Restarts the existing component. Factor, direction, style, timer, curve and onFinished are
    // reset and the tween is enabled, while method, steeperCurves, delay and the end value stay. A
    // caller who needs another style or callback must set it after Begin.
    auto* again = Tween::Begin<TweenPosition>(m_Object, 3);
    EXPECT_EQ(again, pos);
    EXPECT_EQ(m_Object->Components().size(), 1u);
    EXPECT_FLOAT_EQ(again->duration, 3);
    EXPECT_EQ(again->TweenFactor(), 0.0f);
    EXPECT_EQ(again->Direction(), TweenDirection::Forward);
    EXPECT_EQ(again->style, TweenStyle::Once);
    EXPECT_FALSE(again->IsTimerStarted());
    EXPECT_TRUE(again->Enabled());
    EXPECT_FALSE(again->onFinished);
    EXPECT_FALSE(again->animationCurve.Empty());
    EXPECT_FLOAT_EQ(again->animationCurve.Evaluate(0.3f), 0.3f);
    EXPECT_EQ(again->method, TweenMethod::EaseOut);
    EXPECT_FLOAT_EQ(again->delay, 0.25f);
    EXPECT_TRUE(again->steeperCurves);
    EXPECT_EQ(again->to, glm::vec3(10, 0, 0));

    // The kind is exact: a local-position tween is another component.
    auto* local = Tween::Begin<TweenLocalPosition>(m_Object, 1);
    EXPECT_NE(static_cast<Tween*>(local), static_cast<Tween*>(pos));
    EXPECT_EQ(Tween::Begin<TweenPosition>(m_Object, 1), pos);
}

TEST_F(TweenTest, ResetToBeginningSamplesTheStartOfTheCurrentDirection) {
    auto* t = BeginProbe(1);
    Frames(20);
    t->ResetToBeginning();
    EXPECT_EQ(t->value, 0.0f);
    EXPECT_EQ(t->TweenFactor(), 0.0f);
    EXPECT_FALSE(t->IsTimerStarted());

    // In reverse the start is factor 1, so the same call now samples the other end.
    t->SetDirection(TweenDirection::Reverse);
    t->ResetToBeginning();
    EXPECT_EQ(t->value, 1.0f);
    EXPECT_EQ(t->TweenFactor(), 1.0f);
}

TEST_F(TweenTest, PlayForwardAdvancesAtOnce) {
    auto* t = BeginProbe(1);
    Frames(10);
    t->SetEnabled(false);
    // The factor is kept while the tween is disabled: play goes on from 10/60 and adds one frame
    // step before it returns.
    t->PlayForward();
    EXPECT_TRUE(t->Enabled());
    EXPECT_NEAR(t->value, 11 / 60.f, kTol);
}

TEST_F(TweenTest, FinishedCallbackMayChainOrReplaceTheTween) {
    auto* t = BeginProbe(0);
    Tween* seen = nullptr;
    int extra = 0;
    t->AddOnFinished([&] { ++extra; });
    t->onFinished = [&] {
        seen = Tween::Current();
        // Restarts the tween from inside its own finish. Begin clears onFinished, yet the callback
        // added beside it must still run for the ended pass, and ending that pass must not disable
        // the tween that was just restarted.
        Tween::Begin<ProbeTween>(m_Object, 1); // run a second pass
    };
    Frames(1);
    EXPECT_EQ(seen, t);
    EXPECT_EQ(extra, 1) << "callbacks of the ended pass all run";
    EXPECT_TRUE(t->Enabled()) << "restarted from its callback";
    EXPECT_EQ(t->TweenFactor(), 0.0f);
    EXPECT_EQ(Tween::Current(), nullptr);

    // A tween removed by its own callback is gone afterwards; the next begin adds a fresh one.
    t->onFinished = [] { Destroy(Tween::Current()); };
    // The restarted pass lasts one second, so 61 frames take it past its end and into the callback
    // that destroys it. The pointer t must not be used after this.
    Frames(61);
    EXPECT_EQ(m_Object->GetComponent<ProbeTween>(), nullptr);
    auto* next = Tween::Begin<ProbeTween>(m_Object, 1);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->Enabled());
    Frames(30);
    EXPECT_NEAR(next->value, 0.5f, kTol);
}

TEST_F(TweenTest, UnknownMethodWarnsNamingTheFieldAndRunsLinear) {
    auto* t = BeginProbe(1);
    // A value outside the enum, as bad data could hold. The first use logs a warning with the
    // field and object name and writes Linear back to the field.
    t->method = static_cast<TweenMethod>(9);
    Frames(30);
    EXPECT_TRUE(LogCapture::Contains("\"method\"")) << "warning names the field";
    EXPECT_TRUE(LogCapture::Contains("Tweened"));
    EXPECT_EQ(t->method, TweenMethod::Linear);
    EXPECT_NEAR(t->value, 0.5f, kTol);
}

// ---- the engine's kinds --------------------------------------------------------------------------------

TEST_F(TweenTest, TransformTweensBlendTheirProperty) {
    SceneObject* parent = m_World.CreateObject("Parent");
    parent->SetPosition({100, 0, 0});
    parent->SetLocalScale({2, 2, 2});
    SceneObject* child = m_World.CreateObject("Child", parent);
    SceneObject* scaled = m_World.CreateObject("Scaled");

    // The child starts at the parent's origin, world (100, 0, 0). Halfway it stands at world x =
    // 105, which is (105 - 100) / 2 = 2.5 in the parent's doubled local space.
    TweenPosition::Begin(child, 1, {110, 20, 0}); // world space, under a scaled parent
    TweenLocalPosition::Begin(m_Object, 1, {0, 0, 8});
    TweenScale::Begin(scaled, 1, {3, 3, 3});
    auto* rot = TweenRotation::Begin(m_World.CreateObject("Spinner"), 1, {0, 0, 90});
    Frames(30);
    EXPECT_NEAR(child->Position().x, 105, 1e-3);
    EXPECT_NEAR(child->Position().y, 10, 1e-3);
    EXPECT_NEAR(child->LocalPosition().x, 2.5f, 1e-3);
    EXPECT_NEAR(m_Object->LocalPosition().z, 4, 1e-3);
    EXPECT_NEAR(scaled->LocalScale().x, 2, 1e-3);
    const glm::quat expected = QuatFromEuler({0, 0, 45});
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(std::fabs(glm::dot(rot->Owner()->LocalRotation(), expected)), 1, 1e-5);
}

TEST_F(TweenTest, EngineTweensAreRegisteredWithReadableFields) {
    // Collects field names and leaves the values alone. Arrays and structs record their own name
    // and then go on into their contents, which is how the names inside a curve key reach the set.
    struct Names : FieldVisitorBase {
        std::set<std::string> seen;
        void Visit(std::string_view n, bool&) override { seen.insert(std::string(n)); }
        void Visit(std::string_view n, int&) override { seen.insert(std::string(n)); }
        void Visit(std::string_view n, float&) override { seen.insert(std::string(n)); }
        void Visit(std::string_view n, glm::vec3&) override { seen.insert(std::string(n)); }
        void VisitArray(std::string_view n, ArrayAdapter& a) override {
            seen.insert(std::string(n));
            FieldVisitorBase::VisitArray(n, a);
        }
        void VisitStruct(std::string_view n, StructAdapter& s) override {
            seen.insert(std::string(n));
            s.VisitFields(*this);
        }
    };
    for (const char* kind : {"TweenPosition", "TweenLocalPosition", "TweenScale", "TweenRotation"})
        EXPECT_NE(ComponentRegistry::Find(kind), nullptr) << kind;

    auto* t = m_Object->AddComponent<TweenPosition>();
    Names names;
    t->Fields(names);
    for (const char* f :
         {"duration", "delay", "method", "style", "animationCurve", "keys", "time", "value", "inTangent",
          "outTangent", "steeperCurves", "ignoreTimeScale", "from", "to", "worldSpace"})
        EXPECT_TRUE(names.seen.count(f)) << f;
}

} // namespace
