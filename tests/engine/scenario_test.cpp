/*
 * Tests JSON scripts that drive a headless world, at two levels. The fixture tests fill a world,
 * hand a ScenarioRunner the callbacks from Host(), run a list of steps in this process and check
 * the result's ok, error and framesRun. The ScenarioCommand tests start the program through
 * RunKivo instead and judge its exit code, output or dumped state. Tables of cases feed the
 * parameterized suites, and a failing script is expected to explain itself in the error text.
 * Objects a script refers to must be created before it runs, and script files must be closed
 * before they are read.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/platform/scenario.h"
#include "engine/scene/state_dump.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "support/headless_fixture.h"
#include "support/run_kivo.h"
#include "support/scratch_dir.h"

using namespace engine;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {
// Base of the in-process tests. The parameterized fixtures further down derive from it too, so
// they share the world helpers and Host().
class ScenarioTest : public HeadlessTest {
protected:
    // Builds a new host on each call. The lambdas capture nothing, so the runner may keep them
    // without depending on the fixture.
    ScenarioHost Host() {
        ScenarioHost h;
        // Replaces a camera with plain arithmetic: x and y times 100, z dropped. An object at (2,
        // 1, 0) is therefore touched at (200, 100).
        h.screenPointOf = [](SceneObject& o) {
            return std::optional<glm::vec2>(glm::vec2(o.Position()) * 100.f);
        };
        // Script conditions read an object through its dump, so a field path such as "position.x"
        // follows the layout that DumpObject writes.
        h.objectState = [](SceneObject& o) { return DumpObject(o); };
        return h;
    }
};

using test::KivoRun;
using test::RunKivo;
} // namespace

TEST_F(ScenarioTest, StepsDriveTouchesWaitsAndChecks) {
    SceneObject* ball = W().CreateObject("Ball");
    ball->SetPosition({2, 1, 0});
    ScenarioRunner runner(R(), Host());
    auto r = runner.Run(json::parse(R"([
        {"wait": 0.5},
        {"frames": 3},
        {"touch": "down", "object": "Ball"},
        {"touch": "move", "at": [10, 20]},
        {"touch": "up"},
        {"key": "Escape"},
        {"until": {"object": "Ball", "field": "position.x", "equals": 2}, "timeout": 1},
        {"expect": {"object": "Ball", "field": "active", "equals": true}}
    ])"));
    EXPECT_TRUE(r.ok) << r.error;
    // The 0.5 s wait is 30 frames at 1/60 s, the frames step adds 3, and the three touches add one
    // each. The last 1 is what the key, until and expect steps add together: both conditions
    // already hold, so neither has to wait.
    EXPECT_EQ(r.framesRun, 30 + 3 + 3 + 1);
}

TEST_F(ScenarioTest, BadStepsNameTheStep) {
    W().CreateObject("Ball");
    // expect is a piece of the error text, not the whole of it, so the wording around it can
    // change without touching the table.
    struct Case {
        const char* script;
        const char* expect;
    } cases[] = {
        {R"([{"frames": 1}, {"jump": 3}])", "step 2"},
        {R"([{"touch": "down", "object": "Nowhere"}])", "no object at \"Nowhere\""},
        {R"([{"touch": "sideways", "at": [1, 2]}])", "unknown touch phase"},
        {R"([{"key": "Tab"}])", "unknown key"},
        {R"([{"until": {"object": "Ball", "field": "active", "equals": false}, "timeout": 0.1}])",
         "timed out"},
        {R"([{"expect": {"object": "Ball", "field": "nothing.here"}}])", "has no field"},
        // a misspelt condition must not pass as "no condition"
        {R"([{"expect": {"object": "Ball", "field": "active", "equal": false}}])",
         "unknown condition key \"equal\""},
        {R"([{"expect": {"object": "Ball", "field": "active", "notEquals": true}}])", "check failed"},
        {R"({"notsteps": 1})", "a list of steps"},
    };
    // A new runner per case keeps one script's failure out of the next, while the world and its
    // Ball are shared by the whole loop. Steps count from 1, which is why the bad second entry of
    // the first case is reported as "step 2".
    for (auto& c : cases) {
        ScenarioRunner runner(R(), Host());
        auto r = runner.Run(json::parse(c.script));
        EXPECT_FALSE(r.ok) << c.script;
        EXPECT_NE(r.error.find(c.expect), std::string::npos) << c.script << " -> " << r.error;
    }
}

TEST(ScenarioCommand, BadScriptExitsNonZeroNamingTheStep) {
    fs::path dir = MakeScratchDir("kivo-scenario-test");
    // The stream is a temporary, so it is flushed and closed at the end of this statement. A named
    // stream still open at the RunKivo call could leave the program reading an empty or partial
    // file.
    std::ofstream(dir / "bad.json") << R"([{"wait": 0.1}, {"touch": "down", "object": "Nope"}])";
    std::string scene = std::string(KIVO_TEST_DIR) + "/data/scenes/tiny.json";
    KivoRun r = RunKivo("--headless --scene " + scene + " --script " + (dir / "bad.json").string());
    EXPECT_NE(r.exitCode, 0);
    // The wait in step 1 is valid, so the error has to name step 2, and also the object path that
    // was not found.
    EXPECT_NE(r.output.find("step 2"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Nope"), std::string::npos) << r.output;
}

TEST(ScenarioCommand, DumpsEveryObjectAndTheLog) {
    fs::path dir = MakeScratchDir("kivo-scenario-test");
    std::ofstream(dir / "ok.json") << R"([{"log": "hello from the script"}, {"frames": 2}])";
    std::string scene = std::string(KIVO_TEST_DIR) + "/data/scenes/tiny.json";
    fs::path out = dir / "state.json";
    KivoRun r = RunKivo("--headless --scene " + scene + " --script " + (dir / "ok.json").string() +
                        " --frames 3 --dump-state " + out.string());
    // ASSERT rather than EXPECT: after a failed run there may be no state file, and parsing it
    // would only hide the program's own output.
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(out);
    json state = json::parse(in);
    // Searches the serialized text as a whole, so the test depends on the names and the log line
    // being present and not on where in the dump they sit.
    std::string text = state.dump();
    EXPECT_NE(text.find("Main Camera"), std::string::npos);
    EXPECT_NE(text.find("Ball"), std::string::npos);
    EXPECT_NE(text.find("hello from the script"), std::string::npos);
}

TEST(ScenarioCommand, UnknownOptionAndMissingSceneFail) {
    // 2 is the exit code for a command line that cannot be understood. A scene that cannot be
    // loaded is only required to give something other than 0.
    EXPECT_EQ(RunKivo("--headless --bogus").exitCode, 2);
    KivoRun r = RunKivo("--headless --scene /nonexistent/scene.json");
    EXPECT_NE(r.exitCode, 0);
}

// ---- steps that must be refused -------------------------------------------------------------------

namespace {
// One script that has to be refused. name becomes part of the test's name, and expect is a piece
// of the error text.
struct RefusedScript {
    const char* name;
    const char* script; // a file under tests/data/scripts when it ends in .json
    const char* expect;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RefusedScript. Without it a failing case would be printed as raw bytes of the struct.
void PrintTo(const RefusedScript& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds GetParam() to a fixture that already has a test base class;
// TestWithParam would bring in a second one.
class ScenarioRefuses : public ScenarioTest, public ::testing::WithParamInterface<RefusedScript> {};

// Entries fall into two groups: paths relative to data/scripts, and scripts written inline. Where
// the expected text begins with "step 1 (kind)", the prefix is checked as well as the reason.
// NumberOverflow expects a line and column instead, since a number too large for a double already
// fails in the JSON parser, before there are steps to name.
const RefusedScript kRefused[] = {
    // files found by testing from outside
    {"FingerOutOfRange", "repro/drag_finger_out_of_range.json",
     "step 1 (drag): \"finger\" must be from 0 to 4, got 12"},
    {"FingerFarOutOfRange", "repro/drag_finger_far_out_of_range.json",
     "step 1 (drag): \"finger\" must be from 0 to 4"},
    {"DragWithoutFrom", "repro/drag_without_from.json", "step 1 (drag): \"drag\" needs \"from\""},
    {"EmptyOffset", "repro/touch_offset_empty.json", "step 1 (touch): \"offset\" must be [x, y]"},
    {"HugeFloatFrames", "repro/frames_huge_float.json",
     "step 1 (frames): \"frames\" must be from 0 to 216000"},
    {"HugeWait", "repro/wait_huge.json", "step 1 (wait): \"wait\" must be from 0 to 3600"},
    {"NumberOverflow", "repro/number_overflow_script.json", "line 1, column"},
    // wrong types and keys
    {"WaitAsText", R"([{"wait": "soon"}])", "step 1 (wait): \"wait\" takes a number, got \"soon\""},
    {"NegativeWait", R"([{"wait": -1}])", "\"wait\" must be from 0"},
    {"FractionOfFrames", R"([{"frames": 2.5}])", "step 1 (frames): \"frames\" takes a whole number"},
    {"FingerAsText", R"([{"touch": "down", "finger": "one", "at": [1, 2]}])", "\"finger\" takes a number"},
    {"NegativeFinger", R"([{"touch": "down", "finger": -1, "at": [1, 2]}])",
     "\"finger\" must be from 0 to 4"},
    {"FingerOnTouchUp", R"([{"touch": "up", "finger": 5}])", "\"finger\" must be from 0 to 4"},
    {"MisspeltKey", R"([{"touch": "down", "fingr": 1, "at": [1, 2]}])",
     "unknown key \"fingr\" for a touch step"},
    {"TwoKinds", R"([{"wait": 1, "frames": 2}])", "a step has one kind"},
    {"StepNotObject", R"([{"log": "first"}, 7])", "step 2: a step is an object"},
    {"PhaseAsNumber", R"([{"touch": 3, "at": [1, 2]}])", "\"touch\" takes a text"},
    {"AtWithOneNumber", R"([{"touch": "down", "at": [1]}])", "\"at\" must be [x, y]"},
    {"AtFarOff", R"([{"touch": "down", "at": [1e30, 0]}])", "too far off the screen"},
    {"ObjectAsNumber", R"([{"touch": "down", "object": 5}])", "\"object\" takes a text"},
    {"AtAndObject", R"([{"touch": "down", "at": [1, 2], "object": "Ball"}])", "not both"},
    {"OffsetWithAt", R"([{"touch": "down", "at": [1, 2], "offset": [3, 4]}])",
     "\"offset\" goes with \"object\""},
    {"DragPointMisspelt", R"([{"drag": {"from": {"att": [1, 2]}, "to": {"at": [1, 2]}}}])",
     "unknown key \"att\" in from"},
    {"DragToMissing", R"([{"drag": {"from": {"at": [1, 2]}}}])", "\"drag\" needs \"to\""},
    {"DragPointNotObject", R"([{"drag": {"from": 3, "to": {"at": [1, 2]}}}])", "from: a point is"},
    {"DragSecondsText", R"([{"drag": {"from": {"at": [1, 2]}, "to": {"at": [3, 4]}}, "seconds": "x"}])",
     "\"seconds\" takes a number"},
    {"DragHugeSeconds", R"([{"drag": {"from": {"at": [1, 2]}, "to": {"at": [3, 4]}}, "seconds": 1e12}])",
     "\"seconds\" must be from 0 to 3600"},
    {"HoldAsNumber", R"([{"drag": {"from": {"at": [1, 2]}, "to": {"at": [3, 4]}}, "hold": 1}])",
     "\"hold\" takes true or false"},
    {"HugeTimeout", R"([{"until": {"object": "Ball", "field": "active", "equals": true}, "timeout": 1e10}])",
     "\"timeout\" must be from 0 to 3600"},
    {"AboveAsText", R"([{"expect": {"object": "Ball", "field": "position.x", "above": "x"}}])",
     "\"above\" takes a number"},
    {"ConditionWithoutField", R"([{"expect": {"object": "Ball"}}])", "step 1 (expect): needs \"field\""},
    {"ConditionNotObject", R"([{"until": 3}])", "\"until\" takes an object"},
    {"KeyAsNumber", R"([{"key": 4}])", "\"key\" takes a text"},
    {"LogAsNumber", R"([{"log": 4}])", "step 1 (log): \"log\" takes a text"},
    {"ScreenshotAsList", R"([{"screenshot": []}])", "\"screenshot\" takes a text"},
};

// The generator uses the name field as the test suffix. GoogleTest requires these to be unique and
// made of letters, digits and underscores, so a new row needs a name such as "HugeWait" and not
// "huge wait".
INSTANTIATE_TEST_SUITE_P(Scripts, ScenarioRefuses, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace

TEST_P(ScenarioRefuses, NamingTheStepAndRunningNothing) {
    // Ball exists so that scripts naming it are refused for the mistake they contain and not for a
    // missing object.
    SceneObject* ball = W().CreateObject("Ball");
    ball->SetPosition({1, 1, 0});
    const RefusedScript& c = GetParam();
    ScenarioRunner runner(R(), Host());
    const std::string text = c.script;
    // An inline script ends in a bracket, so the ".json" ending is enough to tell the two kinds of
    // row apart.
    const bool isFile = text.ends_with(".json");
    // RunFile reads and parses the file itself, so a syntax error comes back as a result. In the
    // inline branch json::parse runs here in the test and would throw, so inline rows must be
    // valid JSON.
    ScenarioResult r = isFile ? runner.RunFile(std::string(KIVO_TEST_DIR) + "/data/scripts/" + text)
                              : runner.Run(json::parse(text));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.expect), std::string::npos) << r.error;
    // An error from a file must also carry its path, here for example "repro/wait_huge.json",
    // because a step number alone does not say which script to open.
    if (isFile) {
        EXPECT_NE(r.error.find(text), std::string::npos) << "the file is named: " << r.error;
    }
    // Not one frame may have run by the time the script is refused, even where the step at fault
    // would have waited or moved a touch.
    EXPECT_EQ(r.framesRun, 0);
}

TEST_F(ScenarioTest, AScriptNestedTooDeepIsRefusedWithoutRecursing) {
    const fs::path dir = MakeScratchDir("kivo-scenario-test");
    constexpr int kDepth = 100000;
    // Opening and closing brackets balance, so the text is well-formed JSON and its depth of
    // 100000 is the one thing to refuse. The text is written directly, without building a nested
    // json value first.
    std::ofstream(dir / "deep.json") << "[{\"log\": " << std::string(kDepth, '[') << std::string(kDepth, ']')
                                     << "}]";
    ScenarioRunner runner(R(), Host());
    ScenarioResult r = runner.RunFile((dir / "deep.json").string());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("deeper than"), std::string::npos) << r.error;
}

TEST_F(ScenarioTest, LimitsAreInclusive) {
    ScenarioRunner runner(R(), Host());
    // Takes values at the edge of what the refusal table rejects: zero for wait and frames, and
    // finger 4, where 5 is refused. 2.0 passes as a whole number although it is written as a
    // float, while 2.5 does not.
    auto r =
        runner.Run(json::parse(R"([{"wait": 0}, {"frames": 0}, {"touch": "down", "finger": 4, "at": [1, 2]},
                                        {"touch": "up", "finger": 4}, {"frames": 2.0}])"));
    EXPECT_TRUE(r.ok) << r.error;
    // The zero steps add nothing, the two touches add one frame each and the last step adds 2,
    // which makes 4.
    EXPECT_EQ(r.framesRun, 4);
}

// ---- set, enabled, records -------------------------------------------------------------------------

namespace {
// One write and the read that checks it. value and expect hold JSON text, so a string would need
// its own quotes inside the C string. readBack may differ from field, to see what the write did to
// its neighbours.
struct SetCase {
    const char* name;
    const char* field;
    const char* value;
    const char* readBack; // the field read after the set
    const char* expect;   // its JSON
};
void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.name;
}

class ScenarioSets : public ScenarioTest, public ::testing::WithParamInterface<SetCase> {
protected:
    // Objects for the set tests: Radio has three different coordinates, so a write to the wrong
    // axis shows, and an AudioSource with default fields. List and Content give a ScrollRect
    // reference something to point to.
    void SetUp() override {
        // The base set-up has to come first, since the lines below already use the world through
        // W().
        ScenarioTest::SetUp();
        SceneObject* radio = W().CreateObject("Radio");
        radio->SetPosition({1, 2, 3});
        radio->AddComponent<AudioSource>();
        SceneObject* list = W().CreateObject("List");
        list->AddComponent<RectTransform>();
        list->AddComponent<ScrollRect>();
        W().CreateObject("Content")->AddComponent<RectTransform>();
    }
};

// Two rows read more than they write. WorldPosition sets [4, 5] on an object at (1, 2, 3) and
// expects [4, 5, 3], so a missing z is kept. OtherFieldsKept changes m_Pitch and expects m_Volume
// to be 1 still.
const SetCase kSets[] = {
    {"WorldPosition", "position", "[4, 5]", "position", "[4, 5, 3]"},
    {"OneAxis", "position.y", "-7.5", "position", "[1, -7.5, 3]"},
    {"Active", "active", "false", "active", "false"},
    {"FloatField", "components.AudioSource.m_Volume", "0.25", "components.AudioSource.m_Volume", "0.25"},
    {"BoolField", "components.AudioSource.m_Loop", "true", "components.AudioSource.m_Loop", "true"},
    {"ComponentEnabled", "components.AudioSource.enabled", "false", "components.AudioSource.enabled",
     "false"},
    {"OtherFieldsKept", "components.AudioSource.m_Pitch", "2", "components.AudioSource.m_Volume", "1"},
};

INSTANTIATE_TEST_SUITE_P(Fields, ScenarioSets, ::testing::ValuesIn(kSets),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace

TEST_P(ScenarioSets, WritesWhatTheDumpThenReads) {
    const SetCase& c = GetParam();
    ScenarioRunner runner(R(), Host());
    // Starts as an explicit array so that push_back appends steps. In the nested braces, a list of
    // two-element lists that each begin with a string becomes an object, which gives {"set":
    // {"object": ..., "field": ..., "value": ...}}.
    json script = json::array();
    script.push_back({{"set", {{"object", "Radio"}, {"field", c.field}, {"value", json::parse(c.value)}}}});
    script.push_back(
        {{"expect", {{"object", "Radio"}, {"field", c.readBack}, {"equals", json::parse(c.expect)}}}});
    auto r = runner.Run(script);
    EXPECT_TRUE(r.ok) << r.error;
    // Set and expect both finish without a frame, so the new value has to be readable at once,
    // before any update could touch it.
    EXPECT_EQ(r.framesRun, 0) << "a set runs no frame";
}

// Uses the parameterized fixture for its objects alone. With TEST_F there is no parameter, so
// GetParam() must not be called here.
TEST_F(ScenarioSets, RefsArePathsAsInASceneFile) {
    SceneObject* list = W().Find("List");
    // SetValue returns the error, if there is one, so a false result means success.
    ASSERT_FALSE(ScenarioRunner::SetValue(*list, "components.ScrollRect.m_Content", "Content"));
    // Dumps List again on each call. A dump taken once would go on showing the reference as it was
    // before the later write.
    const auto content = [&] {
        return ScenarioRunner::Lookup(DumpObject(*list), "components.ScrollRect.m_Content");
    };
    // The script gives just the object path, and the dump adds the type of the component that was
    // found: "Content" comes back as "Content#RectTransform".
    EXPECT_EQ(content(), json("Content#RectTransform"));
    // A null value clears the reference, and the dump shows null in its place.
    ASSERT_FALSE(ScenarioRunner::SetValue(*list, "components.ScrollRect.m_Content", nullptr));
    EXPECT_EQ(content(), json(nullptr));
}

// Goes through the ways a set can fail: a missing object, component or field, a value of the wrong
// type or size, a field that cannot be set, and a reference that does not resolve or does not fit.
// 1e300 is a valid double but beyond the float range. Radio exists but has no RectTransform, so
// m_Content cannot hold it.
TEST_F(ScenarioSets, RefusesWhatCannotBeWrittenAndChangesNothing) {
    struct Case {
        const char* object;
        const char* field;
        const char* value;
        const char* expect;
    } cases[] = {
        {"Nowhere", "active", "true", "no object at \"Nowhere\""},
        {"Radio", "components.Light.m_Range", "1", "has no Light"},
        {"Radio", "components.AudioSource.m_Loudness", "1", "m_Loudness"},
        {"Radio", "components.AudioSource.m_Volume", "\"loud\"", "m_Volume"},
        {"Radio", "components.AudioSource.enabled", "1", "takes true or false"},
        {"Radio", "active", "\"yes\"", "takes true or false"},
        {"Radio", "position", "[1]", "takes [x, y] or [x, y, z]"},
        {"Radio", "position.w", "1", "a position has x, y and z"},
        {"Radio", "position.x", "1e300", "does not fit a float"},
        {"Radio", "scale", "[1, 1, 1]", "cannot be set"},
        {"List", "components.ScrollRect.m_Content", "\"Nowhere\"", "no object at \"Nowhere\""},
        {"List", "components.ScrollRect.m_Content", "\"Radio\"", "not something this field can hold"},
    };
    for (const Case& c : cases) {
        ScenarioRunner runner(R(), Host());
        json script = json::array();
        script.push_back(
            {{"set", {{"object", c.object}, {"field", c.field}, {"value", json::parse(c.value)}}}});
        auto r = runner.Run(script);
        EXPECT_FALSE(r.ok) << c.field;
        EXPECT_NE(r.error.find("step 1 (set)"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.expect), std::string::npos) << c.field << " -> " << r.error;
    }
    // Checked once after the loop. The cases share one world, so a partial write by one of them,
    // such as the x of the short position [1], would still show here.
    SceneObject* radio = W().Find("Radio");
    EXPECT_EQ(radio->Position(), glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(radio->GetComponent<AudioSource>()->m_Volume, 1);
    EXPECT_TRUE(radio->GetComponent<AudioSource>()->Enabled());
}

TEST_F(ScenarioTest, LookupReadsAComponentsEnabledBesideItsFields) {
    // A hand-written state, so Lookup is tested without a world. Components form a list with their
    // type inside, while the path names the type directly.
    const json state = json::parse(R"({"components": [
        {"type": "AudioSource", "enabled": false, "fields": {"m_Volume": 0.5, "m_Pos": [1, 2]}}]})");
    EXPECT_EQ(ScenarioRunner::Lookup(state, "components.AudioSource.enabled"), json(false));
    EXPECT_EQ(ScenarioRunner::Lookup(state, "components.AudioSource.m_Volume"), json(0.5));
    EXPECT_EQ(ScenarioRunner::Lookup(state, "components.AudioSource.m_Pos.y"), json(2));
    // Without a field name the result is the "fields" object alone; "enabled" sits beside it and
    // is left out.
    EXPECT_EQ(ScenarioRunner::Lookup(state, "components.AudioSource"),
              json::parse(R"({"m_Volume": 0.5, "m_Pos": [1, 2]})"));
    EXPECT_FALSE(ScenarioRunner::Lookup(state, "components.AudioSource.m_Nothing"));
}

TEST_F(ScenarioTest, LookupCountsTheEntriesOfAListField) {
    const json state = json::parse(R"({"components": [
        {"type": "Limiter", "enabled": true, "fields": {"m_List": ["A", null, "C"], "m_Empty": []}}]})");
    // The null entry counts too, which gives 3 and not 2. An empty list gives 0, unlike a missing
    // field, which gives no value.
    EXPECT_EQ(ScenarioRunner::Lookup(state, "components.Limiter.m_List.length"), json(3));
    EXPECT_EQ(ScenarioRunner::Lookup(state, "components.Limiter.m_Empty.length"), json(0));
    // Only a list has a length, and only as the last step.
    EXPECT_FALSE(ScenarioRunner::Lookup(state, "components.Limiter.enabled.length"));
    EXPECT_FALSE(ScenarioRunner::Lookup(state, "components.Limiter.m_List.length.x"));
}

TEST_F(ScenarioTest, RecordsOneValuePerFrameAfterTheStep) {
    SceneObject* ball = W().CreateObject("Ball");
    ScenarioRunner runner(R(), Host());
    // A record samples once per frame from the step that adds it. The first two frames are
    // therefore not in it, and the values for position.x are 3, 4, 4 and 4: one from each of the
    // three later frames steps and one from RunFrames.
    auto r = runner.Run(json::parse(R"([{"frames": 2}, {"record": {"object": "Ball", "field": "position.x"}},
        {"set": {"object": "Ball", "field": "position.x", "value": 3}}, {"frames": 1},
        {"set": {"object": "Ball", "field": "position.x", "value": 4}}, {"frames": 1},
        {"record": {"object": "Gone", "field": "active"}}, {"frames": 1}])"));
    ASSERT_TRUE(r.ok) << r.error;
    // Frames run outside a script are recorded as well, so this adds one more value to both
    // records.
    runner.RunFrames(1);
    const json rec = runner.Records();
    ASSERT_EQ(rec.size(), 2u);
    EXPECT_EQ(rec[0]["object"], "Ball");
    EXPECT_EQ(rec[0]["field"], "position.x");
    const json& v = rec[0]["values"];
    // The sizes are asserted before indexing, because reading past the end of a const json array
    // is undefined.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0]["value"], 3);
    EXPECT_EQ(v[1]["value"], 4);
    EXPECT_EQ(v[1]["frame"].get<int>(), v[0]["frame"].get<int>() + 1);
    EXPECT_GT(v[1]["time"].get<double>(), v[0]["time"].get<double>());
    // This record began before the last frames step, so it has one value from that and one from
    // RunFrames. No object named Gone exists, yet the record goes on and the script still
    // succeeds.
    ASSERT_EQ(rec[1]["values"].size(), 2u);
    EXPECT_TRUE(rec[1]["values"][0]["value"].is_null()) << "a missing object records null";
    (void)ball;
}

// ---- the log ---------------------------------------------------------------------------------------

namespace {
// check is the JSON body of an expectLog step, and passes says whether the step should hold.
struct LogCase {
    const char* name;
    const char* check;
    bool passes;
};
void PrintTo(const LogCase& c, std::ostream* os) {
    *os << c.name;
}
class ScenarioLog : public ScenarioTest, public ::testing::WithParamInterface<LogCase> {};

// Counts follow from the three lines the test logs: "door" is in three, "door opens" in two, and
// one of the three is a warning. Without a number at least one match is needed. atMost on its own
// also accepts none, which is why "window" with atMost 1 passes.
const LogCase kLogCases[] = {
    {"AnyLine", R"({"contains": "door opens"})", true},
    {"NoLine", R"({"contains": "door slams"})", false},
    {"ExactCount", R"({"contains": "door opens", "count": 2})", true},
    {"WrongCount", R"({"contains": "door opens", "count": 1})", false},
    {"CountZero", R"({"contains": "door slams", "count": 0})", true},
    {"AtLeast", R"({"contains": "door", "atLeast": 3})", true},
    {"AtLeastTooMany", R"({"contains": "door", "atLeast": 4})", false},
    {"AtMostAloneAllowsNone", R"({"contains": "window", "atMost": 1})", true},
    {"AtMostExceeded", R"({"contains": "door opens", "atMost": 1})", false},
    {"Range", R"({"contains": "door", "atLeast": 2, "atMost": 3})", true},
    {"WarningsOnly", R"({"contains": "door", "level": "warning", "count": 1})", true},
    {"PlainOnly", R"({"contains": "door", "level": "plain", "count": 2})", true},
};
INSTANTIATE_TEST_SUITE_P(Checks, ScenarioLog, ::testing::ValuesIn(kLogCases),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace

TEST_P(ScenarioLog, CountsMatchingLines) {
    // Lines captured earlier would count as well, so the capture is emptied before the three known
    // lines are logged.
    LogCapture::Clear();
    Log("the door opens");
    Log("the door opens");
    LogWarning("the door is stuck");
    ScenarioRunner runner(R(), Host());
    json script = json::array();
    script.push_back({{"expectLog", json::parse(GetParam().check)}});
    auto r = runner.Run(script);
    EXPECT_EQ(r.ok, GetParam().passes) << r.error;
    if (!r.ok) {
        // "the log has" marks a check that was carried out and did not hold. The refusal test
        // below relies on the same words being absent.
        EXPECT_NE(r.error.find("step 1 (expectLog): the log has"), std::string::npos) << r.error;
    }
}

// These checks are malformed, so they must fail before anything is counted: an empty, non-text or
// missing "contains", count together with atMost, a level that is not known, a negative count and
// a misspelt key.
TEST_F(ScenarioTest, ExpectLogRefusesBadChecks) {
    for (const char* check :
         {R"({"contains": ""})", R"({"contains": 3})", R"({"count": 1})",
          R"({"contains": "a", "count": 1, "atMost": 2})", R"({"contains": "a", "level": "error"})",
          R"({"contains": "a", "count": -1})", R"({"contains": "a", "times": 1})"}) {
        ScenarioRunner runner(R(), Host());
        json script = json::array();
        script.push_back({{"expectLog", json::parse(check)}});
        auto r = runner.Run(script);
        EXPECT_FALSE(r.ok) << check;
        EXPECT_EQ(r.error.find("the log has"), std::string::npos)
            << check << " is refused, not counted: " << r.error;
    }
}

// ---- sounds, settings ------------------------------------------------------------------------------

namespace {
// Same shape as LogCase, with check as the body of an expectSound step.
struct SoundCase {
    const char* name;
    const char* check;
    bool passes;
};
void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.name;
}
class ScenarioSound : public ScenarioTest, public ::testing::WithParamInterface<SoundCase> {};

// Started: Voice_Lina_Smile1, Voice_Lina_Smile2, Voice_Rosa_Laugh1.
const SoundCase kSoundCases[] = {
    {"EitherTake", R"({"clip": "Voice_Lina_Smile"})", true},
    {"BothTakes", R"({"clip": "Voice_Lina_", "count": 2})", true},
    {"NeverStarted", R"({"clip": "Voice_Bo_Smile"})", false},
    {"AnotherDollSilent", R"({"clip": "Voice_Mei_", "count": 0})", true},
    {"AnotherDollHeard", R"({"clip": "Voice_Rosa_", "count": 0})", false},
    {"AtMostExceeded", R"({"clip": "Voice_", "atMost": 2})", false},
    {"Range", R"({"clip": "Voice_", "atLeast": 2, "atMost": 3})", true},
};
INSTANTIATE_TEST_SUITE_P(Checks, ScenarioSound, ::testing::ValuesIn(kSoundCases),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace

TEST_P(ScenarioSound, CountsStartedClipsByName) {
    // The list of started sounds belongs to this world's audio module. Clearing it leaves the
    // three clips below as the ones to count.
    AudioModule::Of(W()).ClearStarted();
    for (const char* clip : {"Voice_Lina_Smile1", "Voice_Lina_Smile2", "Voice_Rosa_Laugh1"}) {
        auto* src = W().CreateObject(clip)->AddComponent<AudioSource>();
        // Silent clips need no sound file, and the name given here is what the check matches.
        // "Voice_Lina_" fits two of them and "Voice_" all three.
        src->SetClip(AudioClip::Silent(clip, 0.5f));
        src->Play();
    }
    Frames(1);
    ScenarioRunner runner(R(), Host());
    json script = json::array();
    script.push_back({{"expectSound", json::parse(GetParam().check)}});
    auto r = runner.Run(script);
    EXPECT_EQ(r.ok, GetParam().passes) << r.error;
    if (!r.ok) {
        EXPECT_NE(r.error.find("step 1 (expectSound): the started sounds have"), std::string::npos)
            << r.error;
        // The bracket after the name shows that the message closes its list of sounds with the
        // clip that was started last.
        EXPECT_NE(r.error.find("Voice_Rosa_Laugh1)"), std::string::npos) << "names what played: " << r.error;
    }
}

TEST_F(ScenarioTest, ExpectSoundRefusesBadChecks) {
    // As with the log, an exact count cannot be combined with a bound, and an unknown key such as
    // "volume" is an error and not ignored.
    for (const char* check :
         {R"({"clip": ""})", R"({"clip": 3})", R"({"count": 1})",
          R"({"clip": "a", "count": 1, "atLeast": 1})", R"({"clip": "a", "volume": 1})"}) {
        ScenarioRunner runner(R(), Host());
        json script = json::array();
        script.push_back({{"expectSound", json::parse(check)}});
        auto r = runner.Run(script);
        EXPECT_FALSE(r.ok) << check;
        EXPECT_EQ(r.error.find("the started sounds have"), std::string::npos)
            << check << " is refused, not counted: " << r.error;
    }
}

TEST_F(ScenarioTest, TheDumpListsSourcesPlayingNow) {
    auto* radio = W().CreateObject("Radio")->AddComponent<AudioSource>();
    radio->SetClip(AudioClip::Silent("hum", 2.0f));
    radio->m_Volume = 0.5f;
    radio->m_Loop = true;
    // Has a clip but is not played, so it must stay out of the dump. This shows that a loaded
    // source is not taken for a playing one.
    auto* quiet = W().CreateObject("Quiet")->AddComponent<AudioSource>();
    quiet->SetClip(AudioClip::Silent("never", 2.0f));
    radio->Play();
    Frames(30);
    const json sounds = DumpState(W())["sounds"];
    ASSERT_EQ(sounds.size(), 1u) << sounds.dump();
    EXPECT_EQ(sounds[0]["clip"], "hum");
    EXPECT_EQ(sounds[0]["object"], "Radio");
    // 0.5 has an exact binary form, so the float survives the conversion to JSON and can be
    // compared without a tolerance.
    EXPECT_EQ(sounds[0]["volume"], 0.5);
    EXPECT_EQ(sounds[0]["loop"], true);
    // 30 frames at 1/60 s make 0.5 s of playback. The tolerance of 0.05 s is three frames wide.
    EXPECT_NEAR(sounds[0]["time"].get<double>(), 0.5, 0.05);
    radio->Stop();
    // Stop takes the source off the list at once; no frame is run in between.
    EXPECT_TRUE(DumpSounds(W()).empty());
}

TEST_F(ScenarioTest, SettingsFileSeedsTheStoreOrNothing) {
    const fs::path dir = MakeScratchDir("kivo-scenario-test");
    std::ofstream(dir / "good.json") << R"({"Language": "de", "Launches": 3, "Volume": 0.5})";
    // Returns an error text on failure, so false here means the file was accepted.
    ASSERT_FALSE(SeedSettingsFile((dir / "good.json").string()));
    SettingsStore& store = SettingsStore::Instance();
    EXPECT_EQ(store.GetString("Language"), "de");
    EXPECT_EQ(store.GetInt("Launches"), 3);
    EXPECT_FLOAT_EQ(store.GetFloat("Volume"), 0.5f);

    // Values that JSON allows but the store does not: 1e39 is above the float range, 3000000000 is
    // above the 32-bit int maximum of 2147483647, and booleans and lists have no matching type.
    // The last row is too large even for a double, so the parser reports a line and not a key.
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {R"({"Rated": 1, "Big": 1e39})", "key \"Big\""},
        {R"({"Rated": 1, "Huge": 3000000000})", "key \"Huge\""},
        {R"({"Rated": 1, "Flag": true})", "key \"Flag\""},
        {R"({"Rated": 1, "List": [1]})", "key \"List\""},
        {R"([1, 2])", "must hold an object"},
        {R"({"Rated": 1e400})", "line 1"},
    };
    for (const Case& c : cases) {
        // Opening the file again truncates it, so each case replaces the text of the one before.
        std::ofstream(dir / "bad.json") << c.text;
        auto err = SeedSettingsFile((dir / "bad.json").string());
        // ASSERT guards the lines below, which dereference err.
        ASSERT_TRUE(err) << c.text;
        EXPECT_NE(err->find(c.expect), std::string::npos) << *err;
        EXPECT_NE(err->find("bad.json"), std::string::npos) << *err;
        EXPECT_FALSE(store.HasKey("Rated")) << "nothing written from a file with a bad entry: " << c.text;
    }
    EXPECT_TRUE(SeedSettingsFile((dir / "missing.json").string()));
}

// ---- the command line ------------------------------------------------------------------------------

TEST(ScenarioCommand, RecordsSeedsAndClockReachTheRun) {
    fs::path dir = MakeScratchDir("kivo-scenario-test");
    std::ofstream(dir / "settings.json") << R"({"Language": "de"})";
    // The set comes after two frames, so position.y has its starting value in the first two
    // samples and 2 from the third on.
    std::ofstream(dir / "s.json") << R"([{"record": {"object": "Ball", "field": "position.y"}}, {"frames": 2},
        {"set": {"object": "Ball", "field": "position.y", "value": 2}}, {"frames": 1}])";
    const std::string scene = std::string(KIVO_TEST_DIR) + "/data/scenes/tiny.json";
    const fs::path out = dir / "state.json";
    // Adds a second record on the command line and two frames after the script. Exit code 0 shows
    // that the clock, seed, server and settings options are accepted together in this form.
    KivoRun r = RunKivo("--headless --scene " + scene + " --script " + (dir / "s.json").string() +
                        " --frames 2 --record Ball:active --now 2026-12-24T10:00:00Z --seed 7 --server "
                        "http://127.0.0.1:9 --settings " +
                        (dir / "settings.json").string() + " --dump-state " + out.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(out);
    const json state = json::parse(in);
    ASSERT_TRUE(state["sounds"].is_array());
    const json& records = state["records"];
    ASSERT_EQ(records.size(), 2u) << records.dump();
    EXPECT_EQ(records[0]["field"], "active") << "the command line's records come first";
    // The script runs 2 + 1 frames and --frames adds 2, which makes 5. The script's own record
    // starts before its first frame, so it has 5 values too.
    EXPECT_EQ(records[0]["values"].size(), 5u) << "every frame of the script and of --frames";
    const json& y = records[1]["values"];
    ASSERT_EQ(y.size(), 5u);
    // 0.5 is the height of Ball in the scene file, so this value changes if tiny.json does.
    EXPECT_EQ(y[0]["value"], 0.5);
    EXPECT_EQ(y[2]["value"], 2);
}

TEST(ScenarioCommand, BadOptionsAreRefusedBeforeAnythingRuns) {
    fs::path dir = MakeScratchDir("kivo-scenario-test");
    std::ofstream(dir / "bad_settings.json") << R"({"Volume": 1e39})";
    // Begins with a space so that it can be appended directly to an option.
    const std::string scene = " --scene " + std::string(KIVO_TEST_DIR) + "/data/scenes/tiny.json";
    // Malformed options give exit code 2, while a well-formed command whose settings file is bad
    // or missing gives 1. "12abc" checks that trailing characters are not dropped, and 4294967296
    // is one more than a 32-bit unsigned number can hold.
    struct Case {
        std::string args;
        int exitCode;
        const char* expect;
    } cases[] = {
        {"--headless --frames 1e20", 2, "--frames takes a whole number from 0 to 216000"},
        {"--headless --frames -3", 2, "--frames takes"},
        {"--headless --frames 12abc", 2, "--frames takes"},
        {"--headless --seed -1", 2, "--seed takes"},
        {"--headless --seed 4294967296", 2, "--seed takes"},
        {"--headless --now 2026-12-24", 2, "--now takes a UTC time"},
        {"--headless --record Ball", 2, "--record takes PATH:FIELD"},
        {"--headless --record :active", 2, "--record takes PATH:FIELD"},
        {"--headless --server ftp://host", 2, "--server: "},
        {"--seed 3", 2, "need --headless"},
        {"--headless" + scene + " --settings " + (dir / "bad_settings.json").string(), 1, "key \"Volume\""},
        {"--headless" + scene + " --settings " + (dir / "none.json").string(), 1, "none.json"},
    };
    for (const Case& c : cases) {
        KivoRun r = RunKivo(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.expect), std::string::npos) << c.args << "\n" << r.output;
    }
}

TEST(ScenarioCommand, AReproducerScriptExitsWithOneNamingFileAndStep) {
    const std::string scene = std::string(KIVO_TEST_DIR) + "/data/scenes/tiny.json";
    const std::string script = std::string(KIVO_TEST_DIR) + "/data/scripts/repro/wait_huge.json";
    KivoRun r = RunKivo("--headless --scene " + scene + " --script " + script);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    // The message joins the file name and the step, so the same refusal that RunFile reports in
    // process also reaches the user of the command line.
    EXPECT_NE(r.output.find("wait_huge.json: step 1 (wait)"), std::string::npos) << r.output;
}
