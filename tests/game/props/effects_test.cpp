/*
 * Runs the prop effect components inside a headless world and checks the transforms, materials and
 * tweens they leave behind. A test builds objects, adds a component, sets its public fields, steps
 * whole frames through the EffectsTest helpers and compares the result with a value worked out by
 * hand. Parameterised fixtures derive from EffectsTest and feed tables of named cases to a single
 * test body. Random streams and the time scale outlive a single object, so the seed is dropped in
 * TearDown and the time scale is put back by the tests that change it. The last test loads the
 * same components from JSON and checks fields before and after frames run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderers.h"
#include "engine/scene/scene_loader.h"
#include "engine/tween/tween_transform.h"
#include "game/props/effects.h"
#include "support/headless_fixture.h"

using namespace engine;
using namespace kivo;

namespace {

// Must match the step the fixture gives each frame: the expected values below, such as 0.25 after
// half a second at speed 0.5, hold only when 60 frames make one second.
constexpr int kFps = 60;

class EffectsTest : public HeadlessTest {
protected:
    // Drops any seed a test has set, so its number sequence does not carry over into the next
    // test. The override has to call the base TearDown itself.
    void TearDown() override {
        UnseedRandomStreams();
        HeadlessTest::TearDown();
    }
    // Rounds to the nearest whole frame instead of truncating. An argument like 10 - 1/60 may come
    // out just under 599 frames in float, and truncation would then lose a frame.
    void Seconds(float s) { Frames(int(std::lround(s * kFps))); }
    SceneObject* Object(const std::string& name) { return W().CreateObject(name); }
};

/// The angle in degrees between two rotations.
float DegreesBetween(const glm::quat& a, const glm::quat& b) {
    // The absolute value is needed because q and -q are the same rotation. The clamp to 1 keeps
    // rounding error from pushing acos out of its domain, where it would return NaN.
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    // The dot product of unit quaternions is the cosine of half the angle, hence the doubling: a
    // dot of about 0.7071 gives 45 degrees, so the rotations are 90 apart.
    return glm::degrees(2.0f * std::acos(d));
}

// ---- texture scrolling -----------------------------------------------------------------------------

struct ScrollCase {
    const char* name;
    glm::vec2 speed;
    glm::vec2 startOffset;
    float seconds;
    glm::vec2 expected; // the material's offset then
    friend void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }
};

class ScrollTest : public EffectsTest, public ::testing::WithParamInterface<ScrollCase> {};

// Steps one frame at a time so that the bound on the offset is checked after every update, not
// just at the end.
TEST_P(ScrollTest, OffsetAdvancesBySpeedAndStaysWithinOneWidth) {
    const ScrollCase& c = GetParam();
    SceneObject* belt = Object("Track");
    auto* r = belt->AddComponent<SpriteRenderer>();
    // Set before the animation component is added, so the scroll has a non-zero offset to pick up
    // and continue from.
    r->GetMaterial()->SetMainTextureOffset(c.startOffset);
    auto* a = belt->AddComponent<MaterialOffsetAnimation>();
    a->m_XSpeed = c.speed.x;
    a->m_YSpeed = c.speed.y;

    for (int f = 0; f < int(std::lround(c.seconds * kFps)); ++f) {
        Frames(1);
        const glm::vec2 o = r->GetMaterial()->MainTextureOffset();
        ASSERT_LT(std::abs(o.x), 1.0f) << "frame " << f;
        ASSERT_LT(std::abs(o.y), 1.0f) << "frame " << f;
    }
    const glm::vec2 o = r->GetMaterial()->MainTextureOffset();
    // A whole width further on is the same picture: compare modulo 1.
    EXPECT_NEAR(std::remainder(o.x - c.expected.x, 1.0f), 0, 2e-3f);
    // std::remainder gives the signed distance to the nearest whole number, so 0.9999 against 0
    // counts as -0.0001 and not as almost a full width. The sign of a wrapped offset is pinned by
    // WrapKeepsTheSign instead.
    EXPECT_NEAR(std::remainder(o.y - c.expected.y, 1.0f), 0, 2e-3f);
    EXPECT_EQ(a->offset, o) << "the field is the offset given to the material";
}

// Expected offsets are start + speed * seconds with whole widths dropped: 3 * 10 = 30 and -0.2 *
// 10 = -2 both leave 0, and 0.5 * 3600.5 = 1800.25 leaves 0.25. The hour-long case runs 216030
// frames, enough for accumulated rounding drift to show.
INSTANTIATE_TEST_SUITE_P(
    Effects, ScrollTest,
    ::testing::Values(ScrollCase{"HalfSpeedOneWidthInTwoSeconds", {0.5f, 0}, {0, 0}, 2, {0, 0}},
                      ScrollCase{"HalfSpeedHalfWidthInOneSecond", {0.5f, 0}, {0, 0}, 1, {0.5f, 0}},
                      ScrollCase{"StartsFromTheMaterialsOffset", {0.5f, 0}, {0.25f, 0.1f}, 1, {0.75f, 0.1f}},
                      ScrollCase{"BackwardKeepsItsSign", {-0.5f, 0}, {0, 0}, 1.5f, {-0.75f, 0}},
                      ScrollCase{"BothAxesFast", {3, -0.2f}, {0, 0}, 10, {0, -0.0f}},
                      ScrollCase{"AnHourLongKeepsItsPace", {0.5f, 0}, {0, 0}, 3600.5f, {0.25f, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Wrapping drops whole widths toward zero, so -1.25 becomes -0.25 and not 0.75. The float
// comparison treats -0 and 0 as equal, so either is accepted for -3.
TEST(EffectsWrapTest, WrapKeepsTheSign) {
    struct Case {
        float in, out;
    };
    for (const Case& c : {Case{1.25f, 0.25f}, Case{-1.25f, -0.25f}, Case{0.5f, 0.5f}, Case{-0.5f, -0.5f},
                          Case{2.0f, 0.0f}, Case{-3.0f, 0.0f}})
        EXPECT_FLOAT_EQ(MaterialOffsetAnimation::Wrap(c.in), c.out) << c.in;
}

// Two enabled half seconds at speed 0.5 add 0.25 each. The disabled second in between must neither
// move the offset nor be caught up afterwards, which would add another 0.5.
TEST_F(EffectsTest, ScrollingStopsWhileDisabledAndGoesOnWhenEnabled) {
    SceneObject* belt = Object("Track");
    auto* r = belt->AddComponent<SpriteRenderer>();
    auto* a = belt->AddComponent<MaterialOffsetAnimation>();
    a->m_XSpeed = 0.5f;
    Seconds(0.5f);
    a->SetEnabled(false);
    Seconds(1);
    EXPECT_NEAR(r->GetMaterial()->MainTextureOffset().x, 0.25f, 1e-4f);
    a->SetEnabled(true);
    Seconds(0.5f);
    EXPECT_NEAR(r->GetMaterial()->MainTextureOffset().x, 0.5f, 1e-4f);
}

// Thirty frames pass, so a count of one shows that the warning is not repeated per frame. The
// offset has to stay at zero even though a speed is set.
TEST_F(EffectsTest, ScrollingWithoutRendererWarnsOnceAndDoesNothing) {
    LogCapture::Clear();
    auto* a = Object("Bare")->AddComponent<MaterialOffsetAnimation>();
    a->m_XSpeed = 1;
    Seconds(0.5f);
    EXPECT_EQ(LogCapture::Count("no renderer"), 1);
    EXPECT_EQ(a->offset, glm::vec2(0));
    EXPECT_EQ(a->GetMaterial(), nullptr);
}

// ---- scaling by viewing angle ------------------------------------------------------------------

struct AngleCase {
    const char* name;
    float yaw;    // object's turn about the vertical axis, degrees
    float offset; // m_Offset
    float scale;
    friend void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.name; }
};

class ScaleByAngleTest : public EffectsTest, public ::testing::WithParamInterface<AngleCase> {};

// The scale is 1 / (angle / 2), with the divisor held at 1 or more. Ten degrees off gives 1/5; two
// degrees off gives a divisor of exactly 1 and so full size.
TEST_P(ScaleByAngleTest, ScaleIsUnitOverHalfTheAngleClamped) {
    const AngleCase& c = GetParam();
    SceneObject* cam = Object("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    cam->SetPosition({0, 0, -10});

    SceneObject* o = Object("Leaf");
    o->SetEulerAngles({0, c.yaw, 0});
    auto* s = o->AddComponent<ScaleByAngle>();
    Frames(1); // Start draws the offset; the test sets its own
    s->m_Offset = c.offset;
    Frames(1);
    const glm::vec3 got = o->LocalScale();
    EXPECT_NEAR(got.x, c.scale, 1e-4f);
    // Exact equality is intended: the effect scales uniformly, so the three axes must hold the
    // same value, not merely close ones.
    EXPECT_EQ(got.x, got.y);
    EXPECT_EQ(got.x, got.z);
}

// The offset is added to the turn before halving: 70 + 20 = 90 gives 1/45, and 20 - 20 = 0 gives
// full size. Turning by -2 matches turning by 2, so the direction of the turn does not matter.
INSTANTIATE_TEST_SUITE_P(
    Effects, ScaleByAngleTest,
    ::testing::Values(AngleCase{"FacingTheCamera", 0, 0, 1}, AngleCase{"TwoDegreesOff", 2, 0, 1},
                      AngleCase{"TwoDegreesTheOtherWay", -2, 0, 1}, AngleCase{"TenDegrees", 10, 0, 1.0f / 5},
                      AngleCase{"RightAngle", 90, 0, 1.0f / 45}, AngleCase{"TurnedAway", 180, 0, 1.0f / 90},
                      AngleCase{"OffsetAddsToTheTurn", 70, 20, 1.0f / 45},
                      AngleCase{"OffsetCancelsTheTurn", 20, -20, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The divisor is half the angle, limited to 1 through 180. Zero degrees therefore gives 1 and no
// division by zero, 4 gives 1/2, and 400 would give 200 but is held at 180.
TEST(EffectsScaleForAngleTest, ClampsTheDivisor) {
    struct Case {
        float degrees, scale;
    };
    for (const Case& c :
         {Case{0, 1}, Case{2, 1}, Case{4, 0.5f}, Case{360, 1.0f / 180}, Case{400, 1.0f / 180}})
        EXPECT_FLOAT_EQ(ScaleByAngle::ScaleForAngle(c.degrees), c.scale) << c.degrees;
}

TEST_F(EffectsTest, ScaleByAngleDrawsAWholeOffsetFromMinusTwentyToNineteen) {
    // The offsets are drawn in Start, during the frame below, so seeding has to come first for the
    // draw to be repeatable.
    SeedRandomStreams(7);
    std::vector<ScaleByAngle*> all;
    for (int i = 0; i < 400; ++i)
        all.push_back(Object("Leaf")->AddComponent<ScaleByAngle>());
    Frames(1);
    std::set<int> seen;
    for (ScaleByAngle* s : all) {
        ASSERT_EQ(s->m_Offset, std::round(s->m_Offset));
        ASSERT_GE(s->m_Offset, -20);
        ASSERT_LE(s->m_Offset, 19);
        seen.insert(int(s->m_Offset));
    }
    // The range -20 to 19 holds 40 whole numbers, and 400 draws give about ten for each. A range
    // that is one short at either end would leave the set too small.
    EXPECT_EQ(seen.size(), 40u) << "every whole number of the range comes up";
}

// With a camera, a 90 degree turn and an offset from -20 to 19 would give a scale between about
// 1/35 and 1/55. An unchanged 0.3 therefore shows that nothing was written.
TEST_F(EffectsTest, ScaleByAngleWithoutCameraLeavesTheScale) {
    SceneObject* o = Object("Leaf");
    o->SetLocalScale(glm::vec3(0.3f));
    o->SetEulerAngles({0, 90, 0});
    o->AddComponent<ScaleByAngle>();
    Frames(3);
    EXPECT_EQ(o->LocalScale(), glm::vec3(0.3f));
}

// ---- wandering -----------------------------------------------------------------------------------

TEST_F(EffectsTest, WanderingNeverPicksTheSamePositionTwiceInARow) {
    SeedRandomStreams(11);
    for (size_t count : {2u, 3u, 5u}) {
        SCOPED_TRACE(count);
        auto* w = Object("Fish")->AddComponent<RandomLocalTween>();
        w->SetEnabled(false); // picks are driven by hand here
        // Each position is distinct, so comparing the returned vector with the list entry also
        // confirms which index was chosen.
        for (size_t i = 0; i < count; ++i)
            w->m_Positions.push_back({float(i), float(i * 10), 0});
        std::set<int> used;
        // Starting from the component's own initial index means the very first pick is also held
        // to the rule of not repeating.
        int last = w->m_LastIndex;
        for (int pick = 0; pick < 300; ++pick) {
            const glm::vec3 p = w->GetPosition();
            ASSERT_NE(w->m_LastIndex, last) << "pick " << pick;
            ASSERT_EQ(p, w->m_Positions[size_t(w->m_LastIndex)]);
            last = w->m_LastIndex;
            used.insert(last);
        }
        // Every index has to turn up, so avoiding repeats must not shut any position out. With two
        // positions the picks simply alternate.
        EXPECT_EQ(used.size(), count);
    }
}

// Thirty seeds make a lucky pass unlikely: an even choice among all three positions would miss
// index 0 each time with a chance of (2/3)^30, about 5 in a million.
TEST_F(EffectsTest, WanderingFirstTargetIsNeverTheFirstListed) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SeedRandomStreams(seed);
        auto* w = Object("Cloud")->AddComponent<RandomLocalTween>();
        w->SetEnabled(false);
        w->m_Positions = {{0, 0, 0}, {0, 100, 0}, {0, 200, 0}};
        w->GetPosition();
        EXPECT_NE(w->m_LastIndex, 0) << "seed " << seed;
    }
}

TEST_F(EffectsTest, WanderingTweensToEachTargetAtAHundredUnitsOfHeightPerSecond) {
    SeedRandomStreams(3);
    SceneObject* o = Object("Fish");
    o->SetLocalPosition({0, 0, 0});
    auto* w = o->AddComponent<RandomLocalTween>();
    // Only height sets the duration: 0 to 100 takes 1 s, 100 to 250 takes 1.5 s and 0 to 250 takes
    // 2.5 s. The differing x values show that sideways distance is ignored.
    w->m_Positions = {{0, 0, 0}, {10, 100, 0}, {-10, 250, 0}};
    Frames(1); // Start: the first move begins
    ASSERT_TRUE(w->m_Tween);
    // The same tween is reused for each leg, so this pointer stays good for the whole test while
    // its from, to and duration are rewritten.
    TweenLocalPosition* t = w->m_Tween.Get();

    glm::vec3 target = w->m_Positions[size_t(w->m_LastIndex)];
    EXPECT_EQ(t->from, glm::vec3(0));
    EXPECT_EQ(t->to, target);
    EXPECT_FLOAT_EQ(t->duration, target.y / 100);

    int previous = w->m_LastIndex;
    for (int leg = 0; leg < 6; ++leg) {
        SCOPED_TRACE(leg);
        // Copied before stepping, because arrival starts the next leg and overwrites the tween's
        // duration.
        const float seconds = t->duration;
        Seconds(seconds * 0.5f);
        EXPECT_TRUE(t->Enabled()) << "still on its way";
        // The two extra frames absorb rounding in the arrival time. Over six legs the overrun adds
        // up to at most about 12 frames, well short of the shortest leg of 60, so no leg is
        // skipped unseen.
        Seconds(seconds * 0.5f + 2.0f / kFps);
        // Arrived, and already off to another target.
        EXPECT_NE(w->m_LastIndex, previous);
        EXPECT_EQ(t->from, target);
        target = w->m_Positions[size_t(w->m_LastIndex)];
        EXPECT_EQ(t->to, target);
        EXPECT_NEAR(t->duration, std::abs(target.y - t->from.y) / 100, 1e-5f);
        previous = w->m_LastIndex;
    }
}

// StopAnimation lets the current leg finish and only keeps the next one from starting. Legs from
// height 0 last 1 or 2 s, so 3 s covers either first target.
TEST_F(EffectsTest, WanderingStopsAtTheNextTargetAfterStopAnimation) {
    SceneObject* o = Object("Cloud");
    auto* w = o->AddComponent<RandomLocalTween>();
    w->m_Positions = {{0, 0, 0}, {5, 100, 0}, {-5, 200, 0}};
    Frames(1);
    const glm::vec3 target = w->m_Positions[size_t(w->m_LastIndex)];
    w->StopAnimation();
    Seconds(3);
    EXPECT_EQ(o->LocalPosition(), target);
    EXPECT_FALSE(w->m_Tween->Enabled());
    // Moving again starts a new leg from where it stopped.
    w->StartMoving();
    EXPECT_TRUE(w->m_Tween->Enabled());
    EXPECT_EQ(w->m_Tween->from, target);
}

TEST_F(EffectsTest, WanderingUsesTheSceneTweenAndKeepsItsEasing) {
    SceneObject* o = Object("Cloud");
    auto* t = o->AddComponent<TweenLocalPosition>();
    t->method = TweenMethod::EaseInOut;
    t->SetEnabled(false);
    auto* w = o->AddComponent<RandomLocalTween>();
    // With two positions the first pick is always the second one, so the leg runs from height 0 to
    // 100 in 1 s. A linear tween would be at about 25 after a quarter of that.
    w->m_Positions = {{0, 0, 0}, {0, 100, 0}};
    Frames(1);
    EXPECT_EQ(w->m_Tween.Get(), t);
    // The component must adopt the tween already on the object. A second one would compete for the
    // same local position and lose the easing set in the scene.
    EXPECT_EQ(o->GetComponents<TweenLocalPosition>().size(), 1u);
    EXPECT_EQ(t->method, TweenMethod::EaseInOut);
    Seconds(0.25f);
    EXPECT_LT(o->LocalPosition().y, 25.0f) << "eased, slower than linear at first";
}

// With nothing to choose between, GetPosition falls back to the object's current local position.
// The lone entry (7, 7, 7) differs from it, so moving there would be noticed.
TEST_F(EffectsTest, WanderingWithFewerThanTwoPositionsWarnsAndStays) {
    for (size_t count : {0u, 1u}) {
        SCOPED_TRACE(count);
        LogCapture::Clear();
        SceneObject* o = Object("Fish");
        o->SetLocalPosition({1, 2, 3});
        auto* w = o->AddComponent<RandomLocalTween>();
        w->m_Positions.assign(count, glm::vec3(7, 7, 7));
        Seconds(1);
        EXPECT_EQ(o->LocalPosition(), glm::vec3(1, 2, 3));
        EXPECT_EQ(w->GetPosition(), glm::vec3(1, 2, 3));
        // Still one warning after 60 frames and a direct GetPosition call. The log is cleared on
        // each pass so the counts do not add up.
        EXPECT_EQ(LogCapture::Count("needs at least two positions"), 1);
    }
}

TEST_F(EffectsTest, WanderingTweenOutlivingItsComponentStopsAtItsTarget) {
    SceneObject* o = Object("Fish");
    auto* w = o->AddComponent<RandomLocalTween>();
    w->m_Positions = {{0, 0, 0}, {0, 100, 0}, {0, 50, 0}};
    Frames(1);
    // A Ref to the tween and a copy of its target are kept because the component that holds
    // m_Tween is about to be destroyed.
    Ref<TweenLocalPosition> t = w->m_Tween;
    const glm::vec3 target = t->to;
    Destroy(w);
    // The longest possible first leg is 1 s, so a second leg would have time to begin if the
    // finished tween could still trigger one.
    Seconds(2);
    ASSERT_TRUE(t);
    EXPECT_EQ(o->LocalPosition(), target);
    EXPECT_FALSE(t->Enabled());
}

// ---- replaying tweens --------------------------------------------------------------------------

struct ReplayCase {
    const char* name;
    float hiddenAfter;     // seconds of play before the object is hidden
    bool disableComponent; // hide by disabling the ResetTween itself instead of the object
    friend void PrintTo(const ReplayCase& c, std::ostream* os) { *os << c.name; }
};

class ResetTweenTest : public EffectsTest, public ::testing::WithParamInterface<ReplayCase> {};

// The rewind happens on hiding, not on showing: the scale is checked while the object or component
// is still off. Both ways of switching off must lead to the same reset.
TEST_P(ResetTweenTest, TweensReplayFromTheStartWhenShownAgain) {
    const ReplayCase& c = GetParam();
    SceneObject* o = Object("Star");
    auto* grow = TweenScale::Begin(o, 1, glm::vec3(2));
    // The start values are set by hand after Begin so that the replay has a known origin: scale 1
    // to 2 and 0 to 90 degrees, each over 1 s.
    grow->from = glm::vec3(1);
    auto* turn = TweenRotation::Begin(o, 1, {0, 0, 90});
    turn->from = glm::vec3(0);
    auto* reset = o->AddComponent<ResetTween>();
    Seconds(c.hiddenAfter);

    if (c.disableComponent)
        reset->SetEnabled(false);
    else
        o->SetActive(false);
    EXPECT_EQ(o->LocalScale(), glm::vec3(1)) << "back at the start";
    // In the cases that play for 2 s the tweens have already ended and switched themselves off, so
    // being enabled here shows that the reset turned them on again.
    EXPECT_TRUE(grow->Enabled());
    EXPECT_TRUE(turn->Enabled());

    if (c.disableComponent)
        reset->SetEnabled(true);
    else
        o->SetActive(true);
    Seconds(0.5f);
    // Half of the 1 s replay gives scale 1.5 and 45 degrees. The tolerances allow for about one
    // frame of difference, which is 0.017 in scale and 1.5 degrees.
    EXPECT_NEAR(o->LocalScale().x, 1.5f, 0.02f) << "replaying from the start";
    EXPECT_NEAR(o->LocalEulerAngles().z, 45, 2.0f);
    Seconds(0.6f);
    EXPECT_EQ(o->LocalScale(), glm::vec3(2));
    EXPECT_FALSE(grow->Enabled()) << "a replayed Once tween ends as before";
}

INSTANTIATE_TEST_SUITE_P(Effects, ResetTweenTest,
                         ::testing::Values(ReplayCase{"HiddenMidway", 0.5f, false},
                                           ReplayCase{"HiddenAfterTheEnd", 2, false},
                                           ReplayCase{"ComponentSwitchedOff", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- turning -------------------------------------------------------------------------------------

TEST_F(EffectsTest, RotateSpinsTheWorldRotationFromWhereItStarts) {
    SceneObject* parent = Object("Ceiling");
    parent->SetEulerAngles({0, 0, 10});
    SceneObject* ball = W().CreateObject("DiscoBall", parent);
    // This sets the world rotation under a parent tilted by 10, so the local z is 20. Starting
    // from the local angle would end 10 degrees away from the expected 230.
    ball->SetEulerAngles({0, 0, 30});
    auto* r = ball->AddComponent<Rotate>();
    r->m_SpeedX = 0;
    r->m_SpeedZ = 20;
    Frames(1);
    // Together with the single frame above this makes 600 frames, exactly 10 s.
    Seconds(10 - 1.0f / kFps);
    // 10 s: y 500 -> 140, z 30 + 200 = 230.
    EXPECT_LT(DegreesBetween(ball->Rotation(), QuatFromEuler({0, 140, 230})), 0.05f);
    // The stored angles are kept within 0 to 360, so they do not grow without limit and lose float
    // precision on a long-running prop.
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(r->m_Angle[i], 0);
        EXPECT_LT(r->m_Angle[i], 360);
    }
    r->SetEnabled(false);
    const glm::quat held = ball->Rotation();
    Seconds(1);
    EXPECT_EQ(ball->Rotation(), held) << "switched off, the ball stands still";
}

TEST_F(EffectsTest, RotatingElementTurnsAboutItsOwnZInGameTime) {
    SceneObject* mobile = Object("Mobile");
    mobile->SetLocalEulerAngles({30, 0, 0}); // tilted: its own z is not the world's
    auto* e = mobile->AddComponent<RotatingElement>();
    // 90 degrees per second over 2 s at half time scale is 1 s of game time, so a quarter turn is
    // expected.
    e->m_Speed = 90;
    Time::SetTimeScale(0.5f);
    Seconds(2);
    Time::SetTimeScale(1);
    // Multiplying the spin on the right turns about the object's own tilted z. Putting it on the
    // left would turn about the parent's z.
    const glm::quat want =
        QuatFromEuler({30, 0, 0}) * glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    EXPECT_LT(DegreesBetween(mobile->LocalRotation(), want), 0.05f);
}

struct RotatorCase {
    const char* name;
    glm::vec3 axis;
    float timeScale;
    friend void PrintTo(const RotatorCase& c, std::ostream* os) { *os << c.name; }
};

class RotatorTest : public EffectsTest, public ::testing::WithParamInterface<RotatorCase> {};

// 45 degrees per second for 2 s must give 90 degrees at any time scale, including 0, where scaled
// time would not move it at all.
TEST_P(RotatorTest, TurnsInRealTimeWhateverTheTimeScale) {
    const RotatorCase& c = GetParam();
    SceneObject* o = Object("Fan");
    o->SetLocalEulerAngles({0, 20, 0});
    auto* r = o->AddComponent<Rotator>();
    r->rotataionSpeed = 45;
    r->rotationAxis = c.axis;
    Time::SetTimeScale(c.timeScale);
    Seconds(2);
    // The time scale is global, so it is restored before the checks to keep it from affecting
    // later tests.
    Time::SetTimeScale(1);
    // The test never assigns myTransform; the component has to fill it with its own object.
    EXPECT_EQ(r->myTransform.Get(), o);
    // glm::angleAxis expects a unit axis. The axis {0, 3, 0} must act as a plain direction, with
    // its length changing neither the speed nor the result.
    const glm::quat want =
        QuatFromEuler({0, 20, 0}) * glm::angleAxis(glm::radians(90.0f), glm::normalize(c.axis));
    EXPECT_LT(DegreesBetween(o->LocalRotation(), want), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Effects, RotatorTest,
                         ::testing::Values(RotatorCase{"NormalTime", {0, 0, 1}, 1},
                                           RotatorCase{"SlowedGame", {0, 0, 1}, 0.25f},
                                           RotatorCase{"PausedGame", {0, 0, 1}, 0},
                                           RotatorCase{"LongAxisIsADirection", {0, 3, 0}, 1},
                                           RotatorCase{"SlantedAxis", {1, 1, 0}, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Normalising a zero vector divides by zero and would put NaN into the rotation, so the expected
// result is the untouched identity, written with w first.
TEST_F(EffectsTest, RotatorWithoutAxisStaysPut) {
    SceneObject* o = Object("Fan");
    auto* r = o->AddComponent<Rotator>();
    r->rotataionSpeed = 45;
    r->rotationAxis = glm::vec3(0);
    Seconds(1);
    EXPECT_EQ(o->LocalRotation(), glm::quat(1, 0, 0, 0));
}

// ---- scaling toward a target ---------------------------------------------------------------------

struct GrowCase {
    const char* name;
    glm::vec3 start;
    float target;
    float speed;
    float seconds; // to arrive
    friend void PrintTo(const GrowCase& c, std::ostream* os) { *os << c.name; }
};

class ScaleTargetTest : public EffectsTest, public ::testing::WithParamInterface<GrowCase> {};

// Checks two frames before the computed arrival and one frame after it: for 0.5 s, at frames 28
// and 31. Exact equality shows that the scale lands on the target without overshooting or
// jittering around it.
TEST_P(ScaleTargetTest, ArrivesAfterDistanceOverSpeedAndStays) {
    const GrowCase& c = GetParam();
    SceneObject* o = Object("Balloon");
    o->SetLocalScale(c.start);
    auto* s = o->AddComponent<ScaleTarget>();
    s->m_Target = c.target;
    s->m_Speed = c.speed;
    Seconds(c.seconds - 2.0f / kFps);
    EXPECT_NE(o->LocalScale(), glm::vec3(c.target)) << "not there yet";
    Seconds(3.0f / kFps); // within a frame of the time, whichever way the float steps round
    EXPECT_EQ(o->LocalScale(), glm::vec3(c.target));
    Seconds(1);
    EXPECT_EQ(o->LocalScale(), glm::vec3(c.target));
}

// Time is distance over speed, for instance 1 / 4 = 0.25 s for shrinking to nothing. In the
// per-axis case x grows, z shrinks and y is already there, so axes must move independently.
INSTANTIATE_TEST_SUITE_P(Effects, ScaleTargetTest,
                         ::testing::Values(GrowCase{"GrowsHalfToOneInHalfASecond", glm::vec3(0.5f), 1, 1,
                                                    0.5f},
                                           GrowCase{"Shrinks", glm::vec3(2), 1, 2, 0.5f},
                                           GrowCase{"EachAxisAtItsOwnPace", {0.5f, 1, 1.5f}, 1, 1, 0.5f},
                                           GrowCase{"ToNothing", glm::vec3(1), 0, 4, 0.25f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Progress is linear: 0.5 + 1 * 0.25 = 0.75. The target keeps its default here.
TEST_F(EffectsTest, ScaleTargetHalfwayAfterHalfTheTime) {
    SceneObject* o = Object("Balloon");
    o->SetLocalScale(glm::vec3(0.5f));
    o->AddComponent<ScaleTarget>()->m_Speed = 1;
    Seconds(0.25f);
    EXPECT_NEAR(o->LocalScale().x, 0.75f, 1e-4f);
}

// ---- render queue and material set-up ------------------------------------------------------------

TEST_F(EffectsTest, RenderQueueGoesToEveryRendererBelowOnItsOwnMaterial) {
    auto shared = Material::Create("Sprite", "Shared");
    SceneObject* root = Object("Lamp");
    SceneObject* child = W().CreateObject("Shade", root);
    SceneObject* hidden = W().CreateObject("Glow", child);
    // An inactive grandchild is included on purpose: the search has to reach hidden objects and
    // more than one level down.
    hidden->SetActive(false);
    SceneObject* other = Object("Elsewhere");
    std::vector<Renderer*> below;
    for (SceneObject* o : {root, child, hidden}) {
        auto* r = o->AddComponent<SpriteRenderer>();
        r->SetSharedMaterial(shared);
        below.push_back(r);
    }
    auto* outside = other->AddComponent<SpriteRenderer>();
    outside->SetSharedMaterial(shared);

    // Added after the renderers because the queue is applied on enable, which happens here without
    // a frame being run.
    auto* q = root->AddComponent<SetRenderQueue>();
    EXPECT_EQ(q->queue, 2002);
    for (Renderer* r : below)
        EXPECT_EQ(r->DrawMaterial().RenderQueue(), 2002) << r->Owner()->Path();
    EXPECT_EQ(outside->DrawMaterial().RenderQueue(), kDefaultRenderQueue) << "the shared material is kept";
    EXPECT_EQ(shared->RenderQueue(), kDefaultRenderQueue);

    q->SetEnabled(false);
    // The queue is changed while the component is off, so the new value can only arrive through
    // the enable that follows.
    q->queue = 3100;
    q->SetEnabled(true);
    for (Renderer* r : below)
        EXPECT_EQ(r->DrawMaterial().RenderQueue(), 3100) << "again on each enable";
}

TEST_F(EffectsTest, SetQueueSkipsMissingRenderers) {
    auto* r = Object("Vase")->AddComponent<SpriteRenderer>();
    SetRenderQueue::SetQueue({nullptr, r}, 2500);
    EXPECT_EQ(r->DrawMaterial().RenderQueue(), 2500);
}

// The colour must go to the sprite's own material instance. Writing it to the shared material
// would tint every other object that uses it.
TEST_F(EffectsTest, MaterialInstanceGetsTheColourUnderTheSpriteOnly) {
    auto shared = Material::Create("Sprite", "Shared");
    SceneObject* o = Object("Cup");
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->SetSharedMaterial(shared);
    auto* m = o->AddComponent<CreateMaterialInstance>();
    m->m_Color = Color(0.2f, 0.4f, 0.6f, 1);
    Frames(1);
    EXPECT_TRUE(sr->DrawMaterial().HasColorUnder());
    EXPECT_EQ(sr->DrawMaterial().GetColor("_ColorUnder"), m->m_Color);
    EXPECT_FALSE(shared->HasColorUnder()) << "other cups keep their own colour";
}

TEST_F(EffectsTest, MaterialInstanceWithoutSpriteWarns) {
    LogCapture::Clear();
    Object("Cup")->AddComponent<CreateMaterialInstance>();
    Frames(2);
    EXPECT_EQ(LogCapture::Count("no sprite renderer"), 1);
}

// ---- loading from a scene file -------------------------------------------------------------------

constexpr const char* kEffectsScene = R"({ "objects": [
  { "name": "Props", "children": [
    { "name": "Apple", "components": [ { "type": "ObjectColor", "m_Color": [1, 0, 0, 1] } ] },
    { "name": "Track", "components": [ { "type": "SpriteRenderer" },
        { "type": "MaterialOffsetAnimation", "m_XSpeed": 0.5, "m_YSpeed": -0.25 } ] },
    { "name": "Fish", "components": [ { "type": "TweenLocalPosition", "enabled": false },
        { "type": "RandomLocalTween", "m_Positions": [[0, 0, 0], [30, 40, 0], [-30, 80, 0]] } ] },
    { "name": "Star", "components": [ { "type": "ResetTween" } ] },
    { "name": "Ball", "components": [ { "type": "Rotate", "m_SpeedX": 1, "m_SpeedY": 2, "m_SpeedZ": 3 } ] },
    { "name": "Mobile", "components": [ { "type": "RotatingElement", "m_Speed": 12 } ] },
    { "name": "Fan", "components": [ { "type": "Rotator", "rotataionSpeed": 30, "rotationAxis": [0, 1, 0] } ] },
    { "name": "Leaf", "components": [ { "type": "ScaleByAngle", "m_Offset": 5 } ] },
    { "name": "Balloon", "components": [ { "type": "ScaleTarget", "m_Target": 1.5, "m_Speed": 0.5 } ] },
    { "name": "Lamp", "components": [ { "type": "SpriteRenderer" }, { "type": "SetRenderQueue", "queue": 2100 } ] },
    { "name": "Cup", "components": [ { "type": "SpriteRenderer" },
        { "type": "CreateMaterialInstance", "m_Color": [0, 1, 0, 1] } ] } ] } ] })";

// The field checks run before any frame and the behaviour checks after one second, which shows
// both that the values were read and that the loaded components work.
TEST_F(EffectsTest, EveryEffectLoadsItsFieldsByName) {
    LoadResult r = SceneLoader::LoadString(W(), kEffectsScene, "effects.json");
    ASSERT_TRUE(r.Ok()) << r.error;
    auto get = [&](const char* path) { return W().Find(std::string("Props/") + path); };
    EXPECT_EQ(get("Apple")->GetComponent<ObjectColor>()->m_Color, Color(1, 0, 0, 1));
    auto* track = get("Track")->GetComponent<MaterialOffsetAnimation>();
    EXPECT_EQ(track->m_XSpeed, 0.5f);
    EXPECT_EQ(track->m_YSpeed, -0.25f);
    EXPECT_EQ(get("Fish")->GetComponent<RandomLocalTween>()->m_Positions.size(), 3u);
    EXPECT_NE(get("Star")->GetComponent<ResetTween>(), nullptr);
    auto* ball = get("Ball")->GetComponent<Rotate>();
    EXPECT_EQ(glm::vec3(ball->m_SpeedX, ball->m_SpeedY, ball->m_SpeedZ), glm::vec3(1, 2, 3));
    EXPECT_EQ(get("Mobile")->GetComponent<RotatingElement>()->m_Speed, 12);
    auto* fan = get("Fan")->GetComponent<Rotator>();
    EXPECT_EQ(fan->rotataionSpeed, 30);
    EXPECT_EQ(fan->rotationAxis, glm::vec3(0, 1, 0));
    // Has to be read before frames run, since Start replaces m_Offset with a random draw.
    EXPECT_EQ(get("Leaf")->GetComponent<ScaleByAngle>()->m_Offset, 5);
    auto* balloon = get("Balloon")->GetComponent<ScaleTarget>();
    EXPECT_EQ(balloon->m_Target, 1.5f);
    EXPECT_EQ(balloon->m_Speed, 0.5f);
    // Already in place without a frame, because the queue is applied when the loaded component is
    // enabled.
    EXPECT_EQ(get("Lamp")->GetComponent<SpriteRenderer>()->DrawMaterial().RenderQueue(), 2100);
    EXPECT_EQ(get("Cup")->GetComponent<CreateMaterialInstance>()->m_Color, Color(0, 1, 0, 1));

    Seconds(1);
    EXPECT_NEAR(get("Track")->GetComponent<SpriteRenderer>()->DrawMaterial().MainTextureOffset().x, 0.5f,
                1e-4f);
    // The scene file stores this tween disabled, so it can only be running because
    // RandomLocalTween switched it on.
    EXPECT_TRUE(get("Fish")->GetComponent<TweenLocalPosition>()->Enabled()) << "wandering";
    EXPECT_EQ(get("Cup")->GetComponent<SpriteRenderer>()->DrawMaterial().GetColor("_ColorUnder"),
              Color(0, 1, 0, 1));
}

} // namespace
