/*
 * Exercises clips, animator controllers, events and legacy clip playback, mostly by stepping a
 * small world and reading back what the animated object shows. Tests write clips and controllers
 * as inline JSON; clips go into the asset database under a name, and the controller's states refer
 * to them by that name. Time moves in fixed steps of a sixteenth of a second, so expected values
 * can be worked out by counting frames. Warnings are read from the captured log, which is shared
 * between tests and therefore cleared before use. The asset cache is shared too, so the fixture
 * empties it before and after each of its tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/animation_events.h"
#include "engine/animation/animator.h"
#include "engine/animation/legacy_animation.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/renderers.h"

using namespace engine;

namespace {

// A power of two, so normalised times land exactly on clip boundaries.
constexpr float kDt = 1.0f / 16;
// Absorbs float rounding in interpolated values; the smallest steps the tests tell apart are far
// larger.
constexpr float kTol = 1e-4f;

// Must run before frames that play the clip, since controllers refer to it by name alone. The name
// also serves as the file name in any warning about the text.
void AddClip(const std::string& name, const std::string& json) {
    AssetDatabase::Add(AnimationClip::kAssetKind, name, AnimationClip::FromJsonText(json, name));
}

// A clip holding localPosition.x of `path` at `x`.
std::string HoldX(float x, float length = 1, bool loop = true, const std::string& path = "") {
    // A single key is held before and after itself, so x is constant for the whole clip and shows
    // directly which state is playing, or how far two are blended. HoldX(1, 0.5f, false) gives a
    // half-second clip that does not loop, with the one key [0,1.000000]. An empty path means the
    // animator's own object.
    return R"({"length":)" + std::to_string(length) + R"(,"loop":)" + (loop ? "true" : "false") +
           R"(,"curves":[{"path":")" + path + R"(","property":"localPosition.x","keys":[[0,)" +
           std::to_string(x) + "]]}]}";
}

// Records the events its object receives, through the handler registry.
class StepCounter : public Component {
public:
    // In order of arrival, with the arguments kept so that tests can check what the clip passed.
    std::vector<AnimationEventArg> calls;

protected:
    // The handler captures this component, so it must not be called once the component is gone;
    // DestroyedReceiversAreNotCalledAndMissingOnesReportedOnce checks that.
    void OnCreate() override {
        AnimationEvents::Register(this, "OnStep", [this](const AnimationEventArg& a) { calls.push_back(a); });
    }
};

// Answers events itself.
class MouthReceiver : public Component, public AnimationEventReceiver {
public:
    // The int argument of each SetMouthSprite event, in order of arrival.
    std::vector<int> sprites;
    bool OnAnimationEvent(std::string_view function, const AnimationEventArg& arg) override {
        // False tells the caller that the event was not handled here. This matters when a
        // StepCounter sits on the same object and the event is OnStep.
        if (function != "SetMouthSprite") return false;
        sprites.push_back(arg.intValue);
        return true;
    }
};

// A fresh world with one object, "Doll", for each test. GoogleTest builds a new fixture per test,
// so objects and animators do not carry over; the log and the asset cache are static and have to
// be reset by hand.
class AnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        LogCapture::SetEcho(false);
        LogCapture::Clear();
        AssetDatabase::ClearCache();
        // Made current before the first object is created, so that whatever looks up the current
        // world finds this one.
        m_World.MakeCurrent();
        m_Object = m_World.CreateObject("Doll");
    }
    void TearDown() override { AssetDatabase::ClearCache(); }

    // Clips the controller names should be added first, and an object's rest pose set first,
    // because tests read the animator right after this call.
    Animator* MakeAnimator(const std::string& controllerJson) {
        auto* a = m_Object->AddComponent<Animator>();
        a->SetController(AnimatorController::FromJsonText(controllerJson, "test.controller.json"));
        return a;
    }
    // Sixteen frames are one second. A one-second clip therefore advances by 0.0625 per frame, and
    // a half-second clip by 0.125.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            m_World.Step(kDt);
    }
    // Local x of the animated object, the value HoldX clips write.
    float X() const { return m_Object->LocalPosition().x; }

    World m_World;
    SceneObject* m_Object = nullptr;
};

// ---- curves and clip files ------------------------------------------------------------------------

TEST(AnimationClipTest, CurvesInterpolateAsTheirKeysSay) {
    struct Case {
        const char* keys;
        float t;
        float expected;
    };
    // The two worked values: a smoothstep at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625, times 10
    // gives 1.5625. For the short keys at 1.5 the middle key has slope 10 and the last is flat, so
    // the curve gives 5 + 1.25 + 10 = 16.25, above the straight line's 15.
    const Case cases[] = {
        {R"([{"time":0,"value":0,"interpolation":"linear"},{"time":1,"value":10}])", 0.25f, 2.5f},
        {R"([{"time":0,"value":0,"interpolation":"step"},{"time":1,"value":10}])", 0.99f, 0.f},
        {R"([{"time":0,"value":0,"interpolation":"step"},{"time":1,"value":10}])", 1.f, 10.f},
        // Flat tangents: a smoothstep, half way at the middle, a quarter point at 0.15625.
        {R"([{"time":0,"value":0,"tangent":0},{"time":1,"value":10,"tangent":0}])", 0.5f, 5.f},
        {R"([{"time":0,"value":0,"tangent":0},{"time":1,"value":10,"tangent":0}])", 0.25f, 1.5625f},
        // Unit tangents on a unit ramp reproduce the line.
        {R"([{"time":0,"value":0,"tangent":1},{"time":1,"value":1,"tangent":1}])", 0.3f, 0.3f},
        // Held before the first and after the last key.
        {R"([{"time":0.5,"value":3,"interpolation":"linear"},{"time":1,"value":4}])", 0.f, 3.f},
        {R"([{"time":0.5,"value":3,"interpolation":"linear"},{"time":1,"value":4}])", 7.f, 4.f},
        // Keys may come in any order; short keys get smooth tangents: the neighbours' slope in between,
        // flat at the ends.
        {R"([[1, 10], [0, 0], [2, 20]])", 1.f, 10.f},
        {R"([[1, 10], [0, 0], [2, 20]])", 1.5f, 16.25f},
    };
    for (const Case& c : cases) {
        auto clip = AnimationClip::FromJsonText(
            std::string(R"({"curves":[{"property":"localPosition.x","keys":)") + c.keys + "}]}", "case");
        // An ASSERT leaves the test on failure, so the next line never indexes an empty list.
        ASSERT_EQ(clip->m_Curves.size(), 1u) << c.keys;
        EXPECT_NEAR(clip->m_Curves[0].Evaluate(c.t), c.expected, kTol) << c.keys << " at " << c.t;
    }
}

// One bad entry must cost no more than itself: a curve with an unknown property goes as a whole, a
// bad key goes alone, and an event without a function goes alone.
TEST(AnimationClipTest, FaultyPartsAreReportedAndSkippedTheRestLoads) {
    LogCapture::SetEcho(false);
    LogCapture::Clear();
    auto clip = AnimationClip::FromJsonText(R"({
        "length": 2,
        "curves": [
            {"path": "Arm", "property": "localPosition.w", "keys": [[0, 1]]},
            {"path": "Arm", "property": "localScale.y", "keys": [[0, 1], ["late", 2], [1, 3]]},
            {"path": "Eyes", "property": "active", "keys": [[0, true], [0.5, false]]}
        ],
        "events": [{"time": 0.5}, {"time": 3, "function": "Late"}]
    })",
                                            "animations/bad.json");
    // The first curve is dropped, so the "Arm" scale curve moves to index 0 here, while the
    // warnings below still count positions as in the file (curves[1].keys[1]).
    ASSERT_EQ(clip->m_Curves.size(), 2u);
    EXPECT_EQ(clip->m_Curves[0].keys.size(), 2u);
    EXPECT_EQ(clip->m_Curves[1].property, AnimProperty::Active);
    // True and false have nothing in between, so keys given as booleans are stepped without the
    // file asking for it.
    EXPECT_EQ(clip->m_Curves[1].keys[0].interpolation, KeyInterpolation::Step);
    EXPECT_TRUE(LogCapture::Contains(
        "animations/bad.json: curves[0].property: unknown property \"localPosition.w\""));
    EXPECT_TRUE(LogCapture::Contains("animations/bad.json: curves[1].keys[1]"));
    EXPECT_TRUE(LogCapture::Contains("animations/bad.json: events[0].function: missing"));
    ASSERT_EQ(clip->m_Events.size(), 1u);
    EXPECT_FLOAT_EQ(clip->m_Events[0].time, 2.f) << "an event past the end moves to the end";

    LogCapture::Clear();
    // Even text that cannot be parsed yields a clip object, only an empty one, so the result can
    // be used without a null check.
    auto broken = AnimationClip::FromJsonText("{ not json", "animations/broken.json");
    EXPECT_TRUE(broken->m_Curves.empty());
    EXPECT_TRUE(LogCapture::Contains("animations/broken.json: not valid JSON"));
}

TEST(AnimationClipTest, EventsFireOncePerPassAcrossLoopWraps) {
    auto clip = AnimationClip::FromJsonText(
        R"({"length":1,"loop":true,"events":[{"time":0,"function":"A"},{"time":0.5,"function":"B"}]})", "c");
    // Joins the names of the events passed between two normalised times, in the order they fire.
    // `first` marks the start of a play, when an event lying exactly on `from` counts as well.
    auto names = [&](double from, double to, bool first, bool loop = true) {
        std::vector<const ClipEvent*> out;
        clip->EventsPassed(from, to, first, loop, out);
        std::string s;
        for (auto* e : out)
            s += e->function;
        return s;
    };
    EXPECT_EQ(names(0, 0.25, true), "A") << "the start of a play counts";
    EXPECT_EQ(names(0, 0.25, false), "");
    // The end of a step belongs to it and the start does not. An event on a step boundary is thus
    // fired by one of the two steps that meet there, neither missed nor doubled.
    EXPECT_EQ(names(0.25, 0.5, false), "B");
    EXPECT_EQ(names(0.5, 0.75, false), "")
        << "an event at the end of one step is not fired again by the next";
    EXPECT_EQ(names(0.75, 1.25, false), "A");
    // From 0.25 to 2.25 the step passes B at 0.5, A at 1, B at 1.5 and A at 2. A long step over
    // several loops must report each pass.
    EXPECT_EQ(names(0.25, 2.25, false), "BABA");
    EXPECT_EQ(names(0.75, 0.25, false), "B") << "backwards";
    EXPECT_EQ(names(0.25, 1.75, false, false), "B") << "without looping the clip ends at its length";
}

// ---- state machine --------------------------------------------------------------------------------

const char* kJumpController = R"({
    "parameters": [{"name": "Jump", "type": "trigger"}, {"name": "Grounded", "type": "bool", "default": true}],
    "layers": [{"name": "Base", "defaultState": "Idle",
        "states": [{"name": "Idle", "clip": "idle"}, {"name": "Jump", "clip": "jump"}],
        "transitions": [
            {"from": "Idle", "to": "Jump", "duration": 0.25, "conditions": [{"parameter": "Jump", "mode": "If"}]},
            {"from": "Jump", "to": "Idle", "hasExitTime": true, "exitTime": 1,
             "conditions": [{"parameter": "Grounded", "mode": "If"}]}]}]
})";

// Idle holds x at 0 and Jump at 1, so x reads as the weight of the fade.
TEST_F(AnimTest, TriggerCrossFadesAndIsConsumed) {
    AddClip("idle", HoldX(0));
    AddClip("jump", HoldX(1, 0.5f, false));
    Animator* a = MakeAnimator(kJumpController);
    Frames(2);
    EXPECT_TRUE(a->IsInState(0, "Idle"));
    EXPECT_FALSE(a->IsInTransition(0));

    a->SetTrigger("Jump");
    // The frame that takes the transition only starts the fade, at weight 0. The 0.25 s fade then
    // needs four more frames: 0.25, 0.5, 0.75 and done.
    Frames(1);
    EXPECT_TRUE(a->IsInTransition(0));
    EXPECT_EQ(a->GetCurrentStateName(0), "Idle") << "the source stays current while fading";
    EXPECT_EQ(a->GetNextStateName(0), "Jump");
    // If the trigger stayed set, the same jump would be taken again as soon as the state machine
    // came back to Idle.
    EXPECT_FALSE(a->GetBool("Jump")) << "taking the transition consumes the trigger";

    const float expected[] = {0.25f, 0.5f, 0.75f};
    for (float x : expected) {
        Frames(1);
        EXPECT_NEAR(X(), x, kTol);
        EXPECT_TRUE(a->IsInTransition(0));
    }
    Frames(1);
    EXPECT_FALSE(a->IsInTransition(0));
    // Jump has run for about half of its eight frames here, so its own transition back to Idle is
    // not due yet although Grounded is true by default.
    EXPECT_TRUE(a->IsInState(0, "Jump"));
    EXPECT_NEAR(X(), 1, kTol);
}

TEST_F(AnimTest, ExitTimeTransitionWaitsForTheEndOfTheClip) {
    AddClip("idle", HoldX(0));
    AddClip("jump", HoldX(1, 0.5f, false)); // 8 frames long
    Animator* a = MakeAnimator(kJumpController);
    // Enters Jump without the trigger or a fade, so frames can be counted from normalised time 0.
    a->Play("Jump");
    Frames(7);
    EXPECT_TRUE(a->IsInState(0, "Jump"));
    EXPECT_NEAR(a->GetCurrentStateNormalizedTime(0), 7.f / 8, kTol);
    Frames(1);
    // The eighth frame reaches the exit time of 1. The transition has no duration, so Idle is
    // current and its pose is shown within that same frame.
    EXPECT_TRUE(a->IsInState(0, "Idle"));
    EXPECT_NEAR(X(), 0, kTol);
}

// An exit time below one is a point in each loop, not a threshold that stays passed. The condition
// turns true at 0.75, after this loop's point at 0.5, so the change has to wait for 1.5.
TEST_F(AnimTest, ExitTimeBelowOneComesRoundOncePerLoop) {
    AddClip("walk", HoldX(0, 1, true));
    AddClip("stop", HoldX(1));
    Animator* a = MakeAnimator(R"({
        "parameters": [{"name": "Stop", "type": "bool"}],
        "layers": [{"states": [{"name": "Walk", "clip": "walk"}, {"name": "Stop", "clip": "stop"}],
            "transitions": [{"from": "Walk", "to": "Stop", "hasExitTime": true, "exitTime": 0.5,
                             "conditions": [{"parameter": "Stop", "mode": "If"}]}]}]
    })");
    Frames(12); // normalised 0.75: past this loop's exit point
    a->SetBool("Stop", true);
    Frames(11); // 1.4375
    EXPECT_TRUE(a->IsInState(0, "Walk"));
    Frames(1); // 1.5
    EXPECT_TRUE(a->IsInState(0, "Stop"));
}

TEST_F(AnimTest, ConditionsOnBoolIntAndFloatParameters) {
    AddClip("a", HoldX(0));
    AddClip("b", HoldX(1));
    struct Case {
        const char* condition;
        const char* set; // parameter to change
        float value;
        bool moves;
    };
    // Comparisons are tried on both sides of the threshold, and bools both set and unset, so that
    // a condition which always or never holds would fail a row.
    const Case cases[] = {
        {R"({"parameter": "Power", "mode": "Greater", "threshold": 0.5})", "Power", 0.4f, false},
        {R"({"parameter": "Power", "mode": "Greater", "threshold": 0.5})", "Power", 0.6f, true},
        {R"({"parameter": "Power", "mode": "Less", "threshold": -0.5})", "Power", -0.6f, true},
        {R"({"parameter": "Index", "mode": "Equals", "threshold": 2})", "Index", 2, true},
        {R"({"parameter": "Index", "mode": "Equals", "threshold": 2})", "Index", 3, false},
        {R"({"parameter": "Index", "mode": "NotEqual", "threshold": 0})", "Index", 0, false},
        {R"({"parameter": "Close", "mode": "If"})", "Close", 1, true},
        {R"({"parameter": "Close", "mode": "IfNot"})", "Close", 1, false},
        {R"({"parameter": "Close", "mode": "IfNot"})", "Close", 0, true},
    };
    // A new object and animator for each row, so no parameter or state is left over from the row
    // before. The older ones stay in the world and are stepped along.
    for (const Case& c : cases) {
        SceneObject* o = m_World.CreateObject("Case");
        auto* a = o->AddComponent<Animator>();
        a->SetController(AnimatorController::FromJsonText(
            std::string(
                R"({"parameters": [{"name": "Power", "type": "float"}, {"name": "Index", "type": "int"},
                                          {"name": "Close", "type": "bool"}],
                           "layers": [{"states": [{"name": "A", "clip": "a"}, {"name": "B", "clip": "b"}],
                                       "transitions": [{"from": "A", "to": "B", "conditions": [)") +
                c.condition + "]}]}]}",
            "case"));
        // Calls the setter that matches the parameter's declared type; a setter of another type
        // would be refused with a warning and the log check at the end would fail.
        const std::string p = c.set;
        if (p == "Power") a->SetFloat(p, c.value);
        if (p == "Index") a->SetInteger(p, (int)c.value);
        if (p == "Close") a->SetBool(p, c.value != 0);
        // One step is enough: the transition has neither an exit time nor a duration, so it is
        // taken and completed at once.
        m_World.Step(kDt);
        EXPECT_EQ(a->IsInState(0, "B"), c.moves) << c.condition << " with " << c.value;
        EXPECT_NEAR(o->LocalPosition().x, c.moves ? 1 : 0, kTol)
            << "an instant transition shows the new state";
    }
    EXPECT_EQ(LogCapture::Count("Animator"), 0);
}

// Both transitions are open in the same frame, and the one from Any State wins although it is
// listed second. Its condition names no mode, which for a trigger works like If.
TEST_F(AnimTest, AnyStateComesFirstAndDoesNotRestartItsTarget) {
    AddClip("idle", HoldX(0));
    AddClip("walk", HoldX(1));
    AddClip("hurt", HoldX(2, 2));
    Animator* a = MakeAnimator(R"({
        "parameters": [{"name": "Walk", "type": "bool"}, {"name": "Hurt", "type": "trigger"}],
        "layers": [{"states": [{"name": "Idle", "clip": "idle"}, {"name": "Walk", "clip": "walk"}, {"name": "Hurt", "clip": "hurt"}],
            "transitions": [{"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Walk", "mode": "If"}]},
                            {"from": "Any State", "to": "Hurt", "conditions": [{"parameter": "Hurt"}]}]}]
    })");
    a->SetBool("Walk", true);
    a->SetTrigger("Hurt");
    Frames(1);
    EXPECT_TRUE(a->IsInState(0, "Hurt"));
    Frames(3);
    a->SetTrigger("Hurt");
    Frames(1);
    // Hurt is entered at time 0 on the first frame and runs for four more. With a two-second clip
    // that is 4/16/2 = 0.125; a restart would have put it back to 0.
    EXPECT_NEAR(a->GetCurrentStateNormalizedTime(0), 4 * kDt / 2, kTol) << "Hurt was not started over";
    EXPECT_TRUE(a->GetBool("Hurt")) << "an untaken trigger stays set";
}

// The clip's active curve switches off the very object the animator sits on, in the middle of the
// animator's own update. That must neither lose the event of the frame nor leave the animator in
// the module's list.
TEST_F(AnimTest, AnimatorThatSwitchesItsObjectOffStopsCleanly) {
    AddClip(
        "vanish",
        R"({"curves":[{"property":"active","keys":[[0,false]]}],"events":[{"time":0,"function":"OnStep"}]})");
    auto* steps = m_Object->AddComponent<StepCounter>();
    Animator* a = MakeAnimator(R"({"parameters": [{"name": "Go", "type": "bool"}],
                                   "layers": [{"states": [{"name": "Vanish", "clip": "vanish"}]}]})");
    // Set away from its default, so that the reset caused by switching off can be seen.
    a->SetBool("Go", true);
    // The first frame already switches the object off. The other two show that nothing runs on:
    // the event count stays at one.
    Frames(3);
    EXPECT_FALSE(m_Object->ActiveSelf());
    EXPECT_EQ(m_World.GetModule<AnimationModule>()->ActiveCount(), 0);
    EXPECT_FALSE(a->GetBool("Go")) << "switched off: back to the defaults";
    EXPECT_EQ(steps->calls.size(), 1u) << "the events of that last frame still arrive";
}

// The upper layer pulls the value towards its own by its weight: 2 + (4 - 2) * w, so 2.5 at weight
// 0.25 and 4 at weight 1.
TEST_F(AnimTest, LayerWeightBlendsOverTheLayerBelow) {
    AddClip("base", HoldX(2));
    AddClip("upper", HoldX(4));
    AddClip("other", HoldX(7, 1, true, "Other"));
    // The "other" clip needs a child of this name to act on, since curve paths are child names
    // below the animator's object.
    m_World.CreateObject("Other", m_Object);
    Animator* a = MakeAnimator(R"({
        "layers": [{"name": "Base", "states": [{"name": "Idle", "clip": "base"}]},
                   {"name": "Upper", "states": [{"name": "Raise", "clip": "upper"}, {"name": "Elsewhere", "clip": "other"}]}]
    })");
    EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 0) << "added layers start at weight 0";
    const float weights[] = {0, 0.25f, 0.5f, 1};
    for (float w : weights) {
        a->SetLayerWeight(1, w);
        Frames(1);
        EXPECT_NEAR(X(), 2 + 2 * w, kTol) << "weight " << w;
    }
    // The layer still has weight 1 from the loop. Its new state moves only the child, so the
    // parent's x must fall back to the base layer's 2, not stay at 4.
    a->Play("Elsewhere", 1);
    Frames(1);
    EXPECT_NEAR(X(), 2, kTol) << "a layer leaves alone what its state does not animate";
    EXPECT_EQ(a->GetLayerIndex("Upper"), 1);
}

// An additive layer adds the distance between its value and the rest pose, scaled by its weight:
// (1.5 - 1) * 0.5 = 0.25 on top of the base layer's 3, giving 3.25.
TEST_F(AnimTest, AdditiveLayerAddsItsOffsetFromRest) {
    AddClip("base", HoldX(3));
    AddClip("nudge", HoldX(1.5f));
    // Set before the animator is made, so that 1 is the rest value the offset is measured from.
    m_Object->SetLocalPosition({1, 0, 0}); // the rest pose
    MakeAnimator(R"({"layers": [{"states": [{"name": "Idle", "clip": "base"}]},
                                {"blending": "additive", "weight": 0.5, "states": [{"name": "Nudge", "clip": "nudge"}]}]})");
    Frames(1);
    EXPECT_NEAR(X(), 3 + (1.5f - 1) * 0.5f, kTol);
}

// The base layer has no states at all, which must neither disturb the layer above nor make its own
// queries fail: its state name is just empty.
TEST_F(AnimTest, StateQueriesOnAnUpperLayer) {
    AddClip("idle", HoldX(0));
    AddClip("wave", HoldX(1));
    Animator* a = MakeAnimator(R"({
        "parameters": [{"name": "Wave", "type": "bool"}],
        "layers": [{"name": "Base", "states": []},
                   {"name": "Body", "weight": 1, "states": [{"name": "Idle", "clip": "idle"}, {"name": "Wave", "clip": "wave"}],
                    "transitions": [{"from": "Idle", "to": "Wave", "duration": 0.5,
                                     "conditions": [{"parameter": "Wave", "mode": "If"}]}]}]
    })");
    // What the drag asks each frame: "is layer 1 in 'Idle' or in a transition".
    auto dragMayDrive = [&] { return a->IsInState(1, "Idle") || a->IsInTransition(1); };
    EXPECT_TRUE(dragMayDrive()) << "queries answer before the first frame";
    a->SetBool("Wave", true);
    // The first of these frames starts the fade and the other three bring it to 3/8 of its eight
    // frames.
    Frames(4);
    EXPECT_TRUE(dragMayDrive());
    EXPECT_TRUE(a->IsInTransition(1));
    Frames(5); // the half second fade ends
    EXPECT_FALSE(dragMayDrive());
    EXPECT_EQ(a->GetCurrentStateName(1), "Wave");
    EXPECT_EQ(a->GetCurrentStateName(0), "");
    // An index past the last layer answers false and leaves a warning.
    EXPECT_FALSE(a->IsInState(7, "Idle"));
    EXPECT_TRUE(LogCapture::Contains("IsInState: no layer 7"));
}

// The 1D children are listed out of order on purpose: neighbours are found by threshold, not by
// position in the list.
TEST_F(AnimTest, BlendTreesFollowTheirParameters) {
    AddClip("left", HoldX(-2));
    AddClip("still", HoldX(0));
    AddClip("right", HoldX(4));
    AddClip("up", R"({"curves":[{"property":"localPosition.y","keys":[[0,10]]}]})");
    Animator* a = MakeAnimator(R"({
        "parameters": [{"name": "DragPowerHorizontal", "type": "float"}, {"name": "DragPowerVertical", "type": "float"}],
        "layers": [{"states": [
            {"name": "Drag1D", "blendTree": {"type": "1D", "parameter": "DragPowerHorizontal", "children": [
                {"clip": "right", "threshold": 1}, {"clip": "left", "threshold": -1}, {"clip": "still", "threshold": 0}]}},
            {"name": "Drag2D", "blendTree": {"type": "2D", "parameter": "DragPowerHorizontal",
                                             "parameterY": "DragPowerVertical", "children": [
                {"clip": "still", "position": [0, 0]}, {"clip": "right", "position": [1, 0]},
                {"clip": "left", "position": [-1, 0]}, {"clip": "up", "position": [0, 1]}]}}]}]
    })");
    struct Case {
        float h;
        float expected;
    };
    // Between two thresholds the neighbours are mixed: at -0.5 half of -2 and half of 0 gives -1,
    // and at 0.25 a quarter of 4 gives 1. Past the last threshold the end clip is held, so 3 still
    // gives 4.
    for (const Case& c :
         {Case{-1, -2}, Case{-0.5f, -1}, Case{0, 0}, Case{0.25f, 1}, Case{1, 4}, Case{3, 4}}) {
        a->SetFloat("DragPowerHorizontal", c.h);
        Frames(1);
        EXPECT_NEAR(X(), c.expected, kTol) << "1D at " << c.h;
    }

    a->Play("Drag2D");
    struct Case2 {
        float h, v, x, y;
    };
    // Halfway between the centre and one child those two share the weight, so (0.5, 0) gives x = 2
    // with nothing from "left" or "up". A clip that does not animate an axis contributes its rest
    // value, 0 here.
    for (const Case2& c :
         {Case2{1, 0, 4, 0}, Case2{0, 1, 0, 10}, Case2{0.5f, 0, 2, 0}, Case2{0, 0.5f, 0, 5}}) {
        a->SetFloat("DragPowerHorizontal", c.h);
        a->SetFloat("DragPowerVertical", c.v);
        Frames(1);
        EXPECT_NEAR(X(), c.x, kTol) << "2D at " << c.h << "," << c.v;
        EXPECT_NEAR(m_Object->LocalPosition().y, c.y, kTol) << "2D at " << c.h << "," << c.v;
    }
}

TEST_F(AnimTest, PlayJumpsStraightToAStateAndTime) {
    AddClip("idle", HoldX(0));
    AddClip("slide", R"({"length":1,"curves":[{"property":"localPosition.x",
                          "keys":[{"time":0,"value":0,"interpolation":"linear"},{"time":1,"value":8}]}]})");
    Animator* a = MakeAnimator(R"({
        "layers": [{"states": [{"name": "Idle", "clip": "idle"}]},
                   {"weight": 1, "states": [{"name": "Rest"}, {"name": "Slide", "clip": "slide"}]}]
    })");
    // The last argument is a normalised start time. State queries answer with the new state at
    // once, before a frame has run.
    a->Play("Slide", -1, 0.5f);
    EXPECT_TRUE(a->IsInState(1, "Slide")) << "layer -1 finds the layer that has the state";
    EXPECT_FLOAT_EQ(a->GetCurrentStateNormalizedTime(1), 0.5f);
    Frames(1);
    // The frame after Play advances the clip before showing it: 8 * (0.5 + 0.0625) = 4.5.
    EXPECT_NEAR(X(), 8 * (0.5f + kDt), kTol);

    // An unknown state name changes nothing, so the layer goes on with Slide.
    a->Play("Fly");
    EXPECT_TRUE(a->IsInState(1, "Slide"));
    EXPECT_TRUE(LogCapture::Contains("Play(\"Fly\"): no layer has such a state"));

    // The fade starts with the call itself, so 0.125 s is over after two frames. A transition
    // taken by its conditions spends one more frame, the one that takes it.
    a->CrossFade("Rest", 0.125f, 1);
    EXPECT_TRUE(a->IsInTransition(1));
    Frames(2);
    EXPECT_TRUE(a->IsInState(1, "Rest"));
    EXPECT_FALSE(a->IsInTransition(1));
}

TEST_F(AnimTest, PlaybackSpeedAndStateSpeedParameter) {
    AddClip("run", HoldX(0, 1));
    Animator* a = MakeAnimator(R"({
        "parameters": [{"name": "RunSpeed", "type": "float", "default": 1}],
        "layers": [{"states": [{"name": "Run", "clip": "run", "speed": 2, "speedParameter": "RunSpeed"}]}]
    })");
    Frames(2);
    // The state's speed and its parameter multiply: 2 * 1 over two frames is four frames' worth of
    // a one-second clip.
    EXPECT_NEAR(a->GetCurrentStateNormalizedTime(0), 4 * kDt, kTol);
    a->SetPlaybackSpeed(0.5f);
    a->SetFloat("RunSpeed", 3);
    Frames(1);
    // Playback speed multiplies in as well: 2 * 3 * 0.5 = 3 frames' worth in one frame. The new
    // factors apply from now on and do not rescale the time already played.
    EXPECT_NEAR(a->GetCurrentStateNormalizedTime(0), 4 * kDt + 3 * kDt, kTol);
}

// Idle has no curve for the arm's z angle or for the hand, so after Wave both must return to what
// they were before the animator touched them, not keep Wave's last values.
TEST_F(AnimTest, PropertyGoesBackToRestWhenNoStateAnimatesIt) {
    AddClip("idle", R"({"curves":[{"path":"Arm","property":"localEulerAngles.y","keys":[[0,0]]}]})");
    AddClip("wave", R"({"curves":[{"path":"Arm","property":"localEulerAngles.z","keys":[[0,90]]},
                                  {"path":"Arm/Hand","property":"active","keys":[[0,false]]}]})");
    SceneObject* arm = m_World.CreateObject("Arm", m_Object);
    SceneObject* hand = m_World.CreateObject("Hand", arm);
    // The rest angles. They differ from what the clips write, so a restored 5 cannot be confused
    // with a default of 0.
    arm->SetLocalEulerAngles({10, 0, 5});
    Animator* a = MakeAnimator(
        R"({"layers": [{"states": [{"name": "Idle", "clip": "idle"}, {"name": "Wave", "clip": "wave"}]}]})");
    Frames(1);
    a->Play("Wave");
    Frames(1);
    EXPECT_NEAR(arm->LocalEulerAngles().z, 90, 1e-3f);
    EXPECT_NEAR(arm->LocalEulerAngles().x, 10, 1e-3f) << "axes without curves keep their rest angle";
    EXPECT_FALSE(hand->ActiveSelf());
    a->Play("Idle");
    Frames(1);
    EXPECT_NEAR(arm->LocalEulerAngles().z, 5, 1e-3f);
    EXPECT_TRUE(hand->ActiveSelf());
}

TEST_F(AnimTest, SpriteAndColourCurvesDriveTheChildsRenderer) {
    // Sprite keys hold asset names, so the sprites have to be in the database before the clip
    // plays.
    auto sprite = [](const char* name) {
        auto s = Sprite::Create(name, Image::Filled(2, 2, {255, 255, 255, 255}));
        AssetDatabase::Add(Sprite::kAssetKind, name, s);
        return s;
    };
    auto open = sprite("mouth/open");
    auto closed = sprite("mouth/closed");
    auto own = sprite("mouth/own");
    auto* r = m_World.CreateObject("Mouth", m_Object)->AddComponent<SpriteRenderer>();
    // The sprite to come back to; set before the animator starts so that it counts as the rest
    // value.
    r->SetSprite(own);
    AddClip("talk", R"({"length":0.5,"loop":true,"curves":[
        {"path":"Mouth","property":"sprite","keys":[{"time":0,"value":"mouth/open"},{"time":0.25,"value":"mouth/closed"}]},
        {"path":"Mouth","property":"color.a","keys":[{"time":0,"value":0,"interpolation":"linear"},{"time":0.5,"value":1}]}]})");
    Animator* a =
        MakeAnimator(R"({"layers": [{"states": [{"name": "Quiet"}, {"name": "Talk", "clip": "talk"}]}]})");
    Frames(1);
    EXPECT_EQ(r->GetSprite(), own.get());
    a->Play("Talk");
    Frames(1);
    EXPECT_EQ(r->GetSprite(), open.get());
    // One frame is 0.0625 s of a 0.5 s ramp, so alpha is 0.125. After three more frames the time
    // is exactly 0.25: the second sprite key applies and alpha is 0.5.
    EXPECT_NEAR(r->m_Color.a, 0.125f, kTol);
    Frames(3);
    EXPECT_EQ(r->GetSprite(), closed.get());
    EXPECT_NEAR(r->m_Color.a, 0.5f, kTol);
    a->Play("Quiet");
    Frames(1);
    EXPECT_EQ(r->GetSprite(), own.get()) << "the renderer's own sprite comes back";
    EXPECT_FLOAT_EQ(r->m_Color.a, 1);
}

// Sets two ways of stopping side by side: a disabled component pauses and keeps time and
// parameters, while an object switched off and on starts over.
TEST_F(AnimTest, DisabledAnimatorCostsNothingAndKeepsItsState) {
    AddClip("slide", R"({"length":1,"loop":true,"curves":[{"property":"localPosition.x",
                          "keys":[{"time":0,"value":0,"interpolation":"linear"},{"time":1,"value":1}]}]})");
    Animator* a = MakeAnimator(R"({"parameters": [{"name": "Close", "type": "bool"}],
                                   "layers": [{"states": [{"name": "Slide", "clip": "slide"}]}]})");
    auto* module = m_World.GetModule<AnimationModule>();
    ASSERT_NE(module, nullptr);
    Frames(2);
    const float x = X();
    a->SetBool("Close", true);
    a->SetEnabled(false);
    // A disabled animator leaves the module's list, so it is not visited at all while paused.
    EXPECT_EQ(module->ActiveCount(), 0);
    Frames(5);
    EXPECT_FLOAT_EQ(X(), x);
    EXPECT_NEAR(a->GetCurrentStateNormalizedTime(0), 2 * kDt, kTol);
    a->SetEnabled(true);
    Frames(1);
    // Two frames before the pause and one after it; the five in between do not count.
    EXPECT_NEAR(a->GetCurrentStateNormalizedTime(0), 3 * kDt, kTol) << "a disabled animator only pauses";
    EXPECT_TRUE(a->GetBool("Close"));

    m_Object->SetActive(false);
    m_Object->SetActive(true);
    EXPECT_FALSE(a->GetBool("Close")) << "an object switched off starts over from the defaults";
    EXPECT_FLOAT_EQ(a->GetCurrentStateNormalizedTime(0), 0);
}

TEST_F(AnimTest, UnknownParametersAreReportedOnce) {
    AddClip("idle", HoldX(0));
    Animator* a = MakeAnimator(R"({"parameters": [{"name": "Close", "type": "bool"}],
                                   "layers": [{"states": [{"name": "Idle", "clip": "idle"}]}]})");
    // Game code may set a parameter every frame, so a name the controller lacks is reported once,
    // not once per call.
    for (int i = 0; i < 3; ++i)
        a->SetBool("SkateRide", true);
    a->SetFloat("Close", 1);
    EXPECT_EQ(LogCapture::Count("SetBool(\"SkateRide\"): the controller has no such parameter"), 1);
    EXPECT_TRUE(LogCapture::Contains("SetFloat(\"Close\"): the parameter has another type"));
    // The SetFloat call with the wrong type was refused and did not turn the bool on.
    EXPECT_FALSE(a->GetBool("Close"));

    auto* bare = m_World.CreateObject("Bare")->AddComponent<Animator>();
    // Without a controller, setters and queries must still return normally; the missing controller
    // shows up as a warning.
    bare->SetTrigger("Play");
    EXPECT_FALSE(bare->IsInTransition(0));
    m_World.Step(kDt);
    EXPECT_TRUE(LogCapture::Contains("Animator on \"Bare\" has no controller"));
}

// ---- events ---------------------------------------------------------------------------------------

TEST_F(AnimTest, ClipEventsCallNamedOperationsOncePerPass) {
    // The later event is listed first, and the two are received in different ways: OnStep through
    // the handler registry, SetMouthSprite through the receiver interface on the same object.
    AddClip("walk", R"({"length":1,"loop":true,"curves":[{"property":"localPosition.x","keys":[[0,0]]}],
                        "events":[{"time":0.5,"function":"OnStep","int":3,"float":0.5,"string":"left"},
                                  {"time":0,"function":"SetMouthSprite","int":1}]})");
    auto* steps = m_Object->AddComponent<StepCounter>();
    auto* mouth = m_Object->AddComponent<MouthReceiver>();
    MakeAnimator(R"({"layers": [{"states": [{"name": "Walk", "clip": "walk"}]}]})");

    Frames(8); // normalised 0.5
    // The eighth frame ends exactly on 0.5, and an event at the end of a step belongs to that
    // step.
    ASSERT_EQ(steps->calls.size(), 1u);
    EXPECT_EQ(steps->calls[0].intValue, 3);
    EXPECT_FLOAT_EQ(steps->calls[0].floatValue, 0.5f);
    EXPECT_EQ(steps->calls[0].stringValue, "left");
    EXPECT_EQ(mouth->sprites, std::vector<int>{1}) << "an event at 0 fires as the state starts";
    Frames(8); // 1.0: the wrap
    // The wrap at 1.0 brings the event at time 0 round again but not the one at 0.5, so only the
    // mouth's count grows. By 2.0 each event has had one more pass.
    EXPECT_EQ(steps->calls.size(), 1u);
    EXPECT_EQ(mouth->sprites.size(), 2u);
    Frames(16); // 2.0
    EXPECT_EQ(steps->calls.size(), 2u);
    EXPECT_EQ(mouth->sprites.size(), 3u);
}

TEST_F(AnimTest, DestroyedReceiversAreNotCalledAndMissingOnesReportedOnce) {
    AddClip("blink", R"({"length":0.25,"loop":true,"events":[{"time":0.125,"function":"OnStep"}]})");
    auto* steps = m_Object->AddComponent<StepCounter>();
    MakeAnimator(R"({"layers": [{"states": [{"name": "Blink", "clip": "blink"}]}]})");
    Frames(4);
    EXPECT_EQ(steps->calls.size(), 1u);
    Destroy(steps);
    // Three more loops of four frames, so the event comes up three times with nobody to take it,
    // yet is reported once.
    Frames(12);
    EXPECT_EQ(LogCapture::Count("animation event \"OnStep\" has no receiver"), 1);
}

// ---- files ----------------------------------------------------------------------------------------

TEST(AnimationAssetTest, ControllerAndClipsLoadFromTheAssetFolders) {
    LogCapture::SetEcho(false);
    LogCapture::Clear();
    // The roots are global to the program, so they are kept here and put back at the end;
    // otherwise later tests would load from the test folder.
    const auto roots = AssetDatabase::Roots();
    AssetDatabase::SetRoots({std::string(KIVO_TEST_DIR) + "/data/animation"});
    AssetDatabase::ClearCache();
    {
        // The world lives in an inner scope, so it and its animator are gone before the roots
        // change back and the cache is emptied.
        World w;
        w.MakeCurrent();
        SceneObject* o = w.CreateObject("Mouth");
        auto* a = o->AddComponent<Animator>();
        a->m_Controller.SetName("mouth");
        // Asked before any frame has run, so setting the name has to be enough to get the
        // controller loaded.
        EXPECT_TRUE(a->HasState(0, "Smile"));
        a->Play("Smile");
        w.Step(0.5f);
        EXPECT_NEAR(o->LocalScale().y, 1.5f, kTol);
        EXPECT_EQ(LogCapture::Count("mouth"), 0) << "the test files load cleanly";

        // The object keeps its animator while the controller is exchanged for one that does not
        // exist. The pose written by the old controller must not remain.
        a->m_Controller.SetName("nowhere");
        w.Step(kDt);
        EXPECT_TRUE(
            LogCapture::Contains("Animator controller animations/nowhere.controller.json is missing"));
        EXPECT_NEAR(o->LocalScale().y, 1, kTol) << "swapping controllers puts the rest pose back";
    }
    AssetDatabase::SetRoots(roots);
    AssetDatabase::ClearCache();
}

TEST(AnimationAssetTest, FaultyTransitionsAreDroppedWhole) {
    LogCapture::SetEcho(false);
    LogCapture::Clear();
    AssetDatabase::ClearCache();
    // An empty clip under the name both states use, so that the states themselves are sound and
    // the faults lie elsewhere in the text.
    AssetDatabase::Add(AnimationClip::kAssetKind, "c", std::make_shared<AnimationClip>());
    // A transition with one bad condition goes entirely. Keeping the second one with just its good
    // condition would let it fire on Go alone, more readily than the file says.
    auto c = AnimatorController::FromJsonText(R"({
        "parameters": [{"name": "Go", "type": "bool"}, {"name": "Speed", "type": "float"}, {"name": "Go", "type": "int"}],
        "layers": [{"states": [{"name": "A", "clip": "c"}, {"name": "B", "clip": "c"}],
            "transitions": [
                {"from": "A", "to": "Nowhere", "conditions": [{"parameter": "Go"}]},
                {"from": "A", "to": "B", "conditions": [{"parameter": "Go"}, {"parameter": "Gone"}]},
                {"from": "A", "to": "B", "conditions": [{"parameter": "Speed", "mode": "If"}]},
                {"from": "A", "to": "B"},
                {"from": "Any State", "to": "B", "conditions": [{"parameter": "Go"}]}]}]
    })",
                                              "animations/faulty.controller.json");
    ASSERT_EQ(c->m_Layers.size(), 1u);
    // The second "Go" is dropped and the first keeps its type, so the bool conditions on it stay
    // valid.
    EXPECT_EQ(c->m_Parameters.size(), 2u);
    // The surviving transition from Any State is counted in both lists.
    EXPECT_EQ(c->m_Layers[0].transitions.size(), 1u) << "only the Any State transition is sound";
    EXPECT_EQ(c->m_Layers[0].anyStateTransitions.size(), 1u);
    // Faults in parameters are reported from the top of the file and faults in transitions under
    // layers[0], so each line is looked for with either prefix.
    for (const char* line :
         {"parameters[2].name: \"Go\" is listed twice", "transitions[0].to: no state \"Nowhere\"",
          "transitions[1].conditions[1].parameter: no parameter \"Gone\"",
          "transitions[2].conditions[0].mode: If does not apply to the float \"Speed\"",
          "transitions[3]: transition A -> B has neither conditions nor an exit time"})
        EXPECT_TRUE(
            LogCapture::Contains(std::string("animations/faulty.controller.json: layers[0].") + line) ||
            LogCapture::Contains(std::string("animations/faulty.controller.json: ") + line))
            << line;
}

// ---- legacy clip animation ------------------------------------------------------------------------

class AnimationLegacyTest : public AnimTest {
protected:
    // An object with a default clip that runs x from 0 to 4 in eight frames (0.5 a frame) and a
    // second, looping clip on another property. The clip names contain a folder; Play and
    // IsPlaying also take the last part alone.
    LegacyAnimation* MakeLegacy(bool playAutomatically = false) {
        AddClip("machines/Exchanger", R"({"length":0.5,"curves":[{"property":"localPosition.x",
            "keys":[{"time":0,"value":0,"interpolation":"linear"},{"time":0.5,"value":4}]}],
            "events":[{"time":0.5,"function":"OnStep"}]})");
        AddClip("machines/Wobble", R"({"length":0.5,"loop":true,"curves":[{"property":"localScale.x",
            "keys":[{"time":0,"value":1,"interpolation":"linear"},{"time":0.5,"value":2}]}]})");
        auto* l = m_Object->AddComponent<LegacyAnimation>();
        // Kept disabled while the fields are filled: automatic play happens on enabling, and by
        // then the default clip and the flag have to be in place.
        l->SetEnabled(false);
        l->m_Clip.SetName("machines/Exchanger");
        l->m_Clips.resize(1);
        l->m_Clips[0].SetName("machines/Wobble");
        l->m_PlayAutomatically = playAutomatically;
        l->SetEnabled(true);
        return l;
    }
};

TEST_F(AnimationLegacyTest, PlayRunsTheDefaultClipOnceAndStops) {
    auto* steps = m_Object->AddComponent<StepCounter>();
    LegacyAnimation* l = MakeLegacy();
    // Without m_PlayAutomatically nothing moves until Play is called.
    Frames(2);
    EXPECT_FALSE(l->IsPlaying());
    EXPECT_FLOAT_EQ(X(), 0);
    ASSERT_TRUE(l->Play());
    EXPECT_TRUE(l->IsPlaying("Exchanger"));
    Frames(4);
    EXPECT_NEAR(X(), 2, kTol);
    l->Play(); // already playing: goes on
    m_Object->SetLocalScale({3, 3, 3});
    // Four frames before the second Play and three after it make seven of eight, so the clip is
    // still running. Had Play started over, the next frame would not end it.
    Frames(3);
    EXPECT_TRUE(l->IsPlaying());
    EXPECT_EQ(m_Object->LocalScale().x, 3) << "what the playing clip does not animate is left alone";
    Frames(1);
    EXPECT_FALSE(l->IsPlaying());
    EXPECT_NEAR(X(), 4, kTol) << "the last frame is shown";
    // The event lies exactly at the clip's end, which the last frame must still reach before
    // playback stops.
    EXPECT_EQ(steps->calls.size(), 1u);
}

TEST_F(AnimationLegacyTest, StopAndReplayStartsOverOtherClipsByName) {
    LegacyAnimation* l = MakeLegacy();
    l->Play();
    Frames(4);
    l->Stop();
    EXPECT_FALSE(l->IsPlaying());
    Frames(2);
    EXPECT_NEAR(X(), 2, kTol) << "stopping leaves the pose";
    l->Play();
    Frames(1);
    // One frame from the start gives 0.5. Resuming from the stopped position would have given 2.5,
    // so Play after Stop begins anew.
    EXPECT_NEAR(X(), 0.5f, kTol);

    ASSERT_TRUE(l->Play("Wobble"));
    EXPECT_EQ(l->CurrentClipName(), "machines/Wobble");
    Frames(12); // 1.5 loops
    EXPECT_TRUE(l->IsPlaying());
    // Twelve frames are 0.75 s of a 0.5 s loop, halfway through the second pass, where the scale
    // from 1 to 2 stands at 1.5. The clip's own loop flag keeps it going.
    EXPECT_NEAR(m_Object->LocalScale().x, 1.5f, kTol);
    EXPECT_FALSE(l->Play("Missing"));
    EXPECT_TRUE(LogCapture::Contains("Play(\"Missing\"): no such clip"));
}

TEST_F(AnimationLegacyTest, WrapModesAndPlayAutomatically) {
    LegacyAnimation* l = MakeLegacy(true);
    EXPECT_TRUE(l->IsPlaying()) << "plays the default clip when enabled";
    struct Case {
        WrapMode mode;
        int frames;
        float x;
        bool playing;
    };
    // After 12 frames Loop and PingPong both stand at 2, one going up and the other down. The
    // 14-frame row tells them apart: PingPong is back down to 1, where Loop would be at 3.
    const Case cases[] = {
        {WrapMode::Loop, 12, 2, true},     // 0.75 s: a quarter into the second loop
        {WrapMode::PingPong, 12, 2, true}, // back down to the middle
        {WrapMode::PingPong, 14, 1, true}, {WrapMode::ClampForever, 12, 4, true}, // held at the end
        {WrapMode::Once, 12, 4, false},
    };
    for (const Case& c : cases) {
        // Play goes on with a clip that is already playing, so without Stop a row would begin
        // where the last one left off.
        l->Stop();
        l->m_WrapMode = c.mode;
        l->Play();
        Frames(c.frames);
        EXPECT_NEAR(X(), c.x, kTol) << "mode " << (int)c.mode;
        EXPECT_EQ(l->IsPlaying(), c.playing) << "mode " << (int)c.mode;
    }
}

} // namespace
