#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/platform/scenario.h"
#include "engine/scene/state_dump.h"
#include "support/headless_fixture.h"
#include "support/scratch_dir.h"

using namespace engine;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {
class ScenarioTest : public HeadlessTest {
protected:
    ScenarioHost Host() {
        ScenarioHost h;
        h.screenPointOf = [](SceneObject& o) { return std::optional<glm::vec2>(glm::vec2(o.Position()) * 100.f); };
        h.objectState = [](SceneObject& o) { return DumpObject(o); };
        return h;
    }
};

struct KivoRun {
    int exitCode;
    std::string output;
};

KivoRun RunKivo(const std::string& args) {
    std::string cmd = std::string(KIVO_EXE) + " " + args + " 2>&1";
    KivoRun r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) r.output += buf;
    int st = pclose(p);
    r.exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}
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
    EXPECT_EQ(r.framesRun, 30 + 3 + 3 + 1);
}

TEST_F(ScenarioTest, BadStepsNameTheStep) {
    W().CreateObject("Ball");
    struct Case {
        const char* script;
        const char* expect;
    } cases[] = {
        {R"([{"frames": 1}, {"jump": 3}])", "step 2"},
        {R"([{"touch": "down", "object": "Nowhere"}])", "no object at \"Nowhere\""},
        {R"([{"touch": "sideways", "at": [1, 2]}])", "unknown touch phase"},
        {R"([{"key": "Tab"}])", "unknown key"},
        {R"([{"until": {"object": "Ball", "field": "active", "equals": false}, "timeout": 0.1}])", "timed out"},
        {R"([{"expect": {"object": "Ball", "field": "nothing.here"}}])", "has no field"},
        // a misspelt condition must not pass as "no condition"
        {R"([{"expect": {"object": "Ball", "field": "active", "equal": false}}])", "unknown condition key \"equal\""},
        {R"([{"expect": {"object": "Ball", "field": "active", "notEquals": true}}])", "check failed"},
        {R"({"notsteps": 1})", "a list of steps"},
    };
    for (auto& c : cases) {
        ScenarioRunner runner(R(), Host());
        auto r = runner.Run(json::parse(c.script));
        EXPECT_FALSE(r.ok) << c.script;
        EXPECT_NE(r.error.find(c.expect), std::string::npos) << c.script << " -> " << r.error;
    }
}

TEST(ScenarioCommand, BadScriptExitsNonZeroNamingTheStep) {
    fs::path dir = MakeScratchDir("kivo-scenario-test");
    std::ofstream(dir / "bad.json") << R"([{"wait": 0.1}, {"touch": "down", "object": "Nope"}])";
    std::string scene = std::string(KIVO_TEST_DIR) + "/data/scenes/tiny.json";
    KivoRun r = RunKivo("--headless --scene " + scene + " --script " + (dir / "bad.json").string());
    EXPECT_NE(r.exitCode, 0);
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
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(out);
    json state = json::parse(in);
    std::string text = state.dump();
    EXPECT_NE(text.find("Main Camera"), std::string::npos);
    EXPECT_NE(text.find("Ball"), std::string::npos);
    EXPECT_NE(text.find("hello from the script"), std::string::npos);
}

TEST(ScenarioCommand, UnknownOptionAndMissingSceneFail) {
    EXPECT_EQ(RunKivo("--headless --bogus").exitCode, 2);
    KivoRun r = RunKivo("--headless --scene /nonexistent/scene.json");
    EXPECT_NE(r.exitCode, 0);
}
