/*
 * Checks the host layer and the scenario runner in a headless world, with receiver callbacks and
 * captured log text as evidence. A call goes out through CurrentHost(), and its answer comes back
 * to a HostReceiver registered under a name before the call returns. A quit is a stored request,
 * not an immediate exit: ScenarioRunner stops on it and reports its code. Log and quit request are
 * shared state, so SetUp clears the log, and a new runtime starts with no quit pending.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/host_services.h"
#include "engine/platform/scenario.h"
#include "support/headless_fixture.h"

using namespace engine;
using nlohmann::json;

namespace {

class HostServicesTest : public HeadlessTest {
protected:
    // The base set-up runs first, so the clear also drops whatever starting the runtime logged,
    // and a later Contains can match only lines from the test itself.
    void SetUp() override {
        HeadlessTest::SetUp();
        LogCapture::SetEcho(false);
        LogCapture::Clear();
    }
};

struct Heard {
    std::string method, argument;
};

TEST_F(HostServicesTest, TheLocalVideoReportsItselfFinishedAtOnce) {
    std::vector<Heard> heard;
    HostReceiver bridge("AndroidObj", [&](const std::string& m, const std::string& a) {
        heard.push_back({m, a});
    });
    EXPECT_TRUE(CurrentHost().CallActivity("GameVideo"));
    ASSERT_EQ(heard.size(), 1u) << "answered inside the call";
    EXPECT_EQ(heard[0].method, "GameVideoCallBack");
    EXPECT_TRUE(LogCapture::Contains("host: GameVideo"));
}

TEST_F(HostServicesTest, TheLocalHostHasNoPublisherScreens) {
    for (const char* method : {"KeFu", "More", "YinSi", "ChaPing", "OnPanelCha"}) {
        SCOPED_TRACE(method);
        EXPECT_FALSE(CurrentHost().CallActivity(method));
        EXPECT_TRUE(LogCapture::Contains(std::string("host: ") + method)) << "each call is logged";
    }
}

TEST_F(HostServicesTest, TheNewestReceiverOfANameGetsTheMessageAndAnEndedOneNothing) {
    int older = 0, newer = 0;
    HostReceiver first("NoodlePermissionGranter", [&](const std::string&, const std::string&) { ++older; });
    {
        // While both live, only the newer one counts. The end of the block destroys it and the
        // next send reaches the older one, so both end at 1; sending to both would leave `older`
        // at 2.
        HostReceiver second("NoodlePermissionGranter",
                            [&](const std::string&, const std::string&) { ++newer; });
        EXPECT_TRUE(SendHostMessage("NoodlePermissionGranter", "x"));
    }
    EXPECT_TRUE(SendHostMessage("NoodlePermissionGranter", "x"));
    EXPECT_EQ(newer, 1);
    EXPECT_EQ(older, 1);
}

TEST_F(HostServicesTest, AMessageNobodyListensForIsAWarningAndNothingElse) {
    EXPECT_FALSE(SendHostMessage("Nobody", "GameVideoCallBack"));
    EXPECT_TRUE(LogCapture::Contains("nobody listens"));
}

TEST_F(HostServicesTest, TheDesktopGrantsThePermissionToWhoeverAsked) {
    std::vector<Heard> heard;
    HostReceiver granter("NoodlePermissionGranter", [&](const std::string& m, const std::string& a) {
        heard.push_back({m, a});
    });
    // The second argument names the receiver to answer. No frame is stepped before the check, so
    // the grant has to arrive inside this call.
    CurrentHost().RequestPermission("WRITE_EXTERNAL_STORAGE", "NoodlePermissionGranter");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].method, "permissionRequestCallbackInternal");
    EXPECT_EQ(heard[0].argument, "PERMISSION_GRANTED");
}

TEST_F(HostServicesTest, TheFirstQuitWinsAndANewRunStartsWithout) {
    EXPECT_FALSE(QuitRequested());
    // Both calls set the same request, and the later 3 must not replace the 0. Since 0 is a real
    // code, whether a quit was asked for is tested apart from its value.
    CurrentHost().Quit(0);
    RequestQuit(3);
    ASSERT_TRUE(QuitRequested());
    EXPECT_EQ(*QuitRequested(), 0);
    m_Runtime = std::make_unique<HeadlessRuntime>();
    EXPECT_FALSE(QuitRequested());
}

// A script stops where the game leaves; only a script that expects the exit passes then.
struct ExitCase {
    const char* name;
    const char* script;
    bool ok;
    const char* error;
};
class ScenarioExitTest : public HostServicesTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ScenarioExitTest, TheRunStopsAtTheQuit) {
    const ExitCase& c = GetParam();
    // The object's field is what a quit mid-wait would be waited for.
    W().CreateObject("Panel");
    // The field reader reports active for whatever object it is given, so a wait for `active` to
    // become false can end only through the quit.
    ScenarioRunner runner(R(), {nullptr, nullptr, [](SceneObject&) { return json{{"active", true}}; }});
    // A quit asked for in the third frame, as a button's click would.
    int frames = 0;
    // A local struct cannot capture the counter, so it gets a pointer, which must be set before
    // the first frame calls Update.
    struct Quitter : Component {
        int* frames;
        void Update() override {
            if (++*frames == 3) RequestQuit(0);
        }
    };
    W().CreateObject("Quitter")->AddComponent<Quitter>()->frames = &frames;
    const ScenarioResult r = runner.Run(json::parse(c.script));
    EXPECT_EQ(r.ok, c.ok) << r.error;
    if (!c.ok) {
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
    EXPECT_LE(frames, 4) << "no frame runs after the quit";
    ASSERT_TRUE(r.exitCode);
    EXPECT_EQ(*r.exitCode, 0);
}

// A bare array of steps has nowhere to name an expected exit, so the quit fails it. The object
// form passes only when the code matches, as 2 against 0 shows.
INSTANTIATE_TEST_SUITE_P(
    Exits, ScenarioExitTest,
    ::testing::Values(
        ExitCase{"Expected", R"({"expectExit": 0, "steps": [{"wait": 5}, {"frames": 100}]})", true, ""},
        ExitCase{
            "ExpectedMidWait",
            R"({"expectExit": 0, "steps": [{"until": {"object": "Panel", "field": "active", "equals": false}}]})",
            true, ""},
        ExitCase{"Unexpected", R"([{"wait": 5}])", false, "the game left with exit code 0 after step 1"},
        ExitCase{"AnotherCode", R"({"expectExit": 2, "steps": [{"wait": 5}]})", false,
                 "expected the game to leave with exit code 2, it left with 0"}),
    [](const ::testing::TestParamInfo<ExitCase>& i) { return std::string(i.param.name); });

TEST_F(HostServicesTest, AScriptThatExpectsAnExitFailsWhenTheGameStays) {
    ScenarioRunner runner(R(), {});
    const ScenarioResult r = runner.Run(json::parse(R"({"expectExit": 0, "steps": [{"frames": 2}]})"));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("it did not leave"), std::string::npos) << r.error;
}

TEST_F(HostServicesTest, TheStartKeysOfAScriptAreReadOrRefused) {
    ScenarioStart start;
    // A true result means refused, so false is the good outcome here. The bad scripts below have a
    // scene that is no string, settings that are no object, and a misspelt key, which is refused
    // rather than ignored.
    EXPECT_FALSE(ReadScenarioStart(
        json::parse(R"({"scene": "Consent", "settings": {"同意隐私": 1}, "steps": []})"), start));
    EXPECT_EQ(start.scene, "Consent");
    EXPECT_EQ(start.settings["同意隐私"], 1);
    for (const char* bad : {R"({"scene": 3, "steps": []})", R"({"settings": [1], "steps": []})",
                            R"({"scen": "Consent", "steps": []})"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(ReadScenarioStart(json::parse(bad), start));
    }
}

} // namespace
