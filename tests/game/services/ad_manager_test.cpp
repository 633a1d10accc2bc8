/*
 * Calls AdManager's methods one at a time and checks the log line, the host method reached and the
 * outcome when that host fails. Where a test uses both, the FakeHost is declared before the
 * AdManager, so the bridge is destroyed first. The fake records calls in order even when told to
 * throw, which lets failure tests still check what was attempted. Results are read from shared
 * state: the log capture, the quit request, the scene roots and the parental gate.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/host_services.h"
#include "engine/ui/text.h"
#include "game/frontend/consent.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/parental_gate.h"
#include "game/services/ad_manager.h"
#include "game/services/fake_host.h"
#include "support/game_scene_fixture.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

class AdManagerTest : public HeadlessTest {
protected:
    void SetUp() override {
        // The base start-up comes first and the log is cleared last, so lines written while
        // starting up cannot satisfy a later Contains check.
        HeadlessTest::SetUp();
        engine::LogCapture::SetEcho(false);
        engine::LogCapture::Clear();
    }
};

// Each bridge call writes its line and calls its activity method.
struct BridgeCall {
    // Becomes the test-case suffix, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::function<void(AdManager&)> call;
    const char* logLine;
    const char* method; // "" when the call reaches no host
};

// ShowYuanSheng has two rows because its flag picks the host method: true gives ChaPing, false
// gives OnPanelCha. Both write the same log line, so only the recorded host call tells them apart.
std::vector<BridgeCall> BridgeCalls() {
    return {
        {"ShowVideo", [](AdManager& a) { a.ShowVideo([] {}); }, "弹出了视频广告!!", "GameVideo"},
        {"KeFu", [](AdManager& a) { a.KeFu(); }, "联系客服", "KeFu"},
        {"More", [](AdManager& a) { a.More(); }, "更多精彩", "More"},
        {"YinSi", [](AdManager& a) { a.YinSi(); }, "隐私政策", "YinSi"},
        {"ShowYuanShengOnPlay", [](AdManager& a) { a.ShowYuanSheng(true); }, "原生广告", "ChaPing"},
        {"ShowYuanShengOnTheStrip", [](AdManager& a) { a.ShowYuanSheng(false); }, "原生广告", "OnPanelCha"},
        {"ShowBanner", [](AdManager& a) { a.ShowBanner(); }, "Banner", ""},
    };
}

class BridgeCallTest : public AdManagerTest, public ::testing::WithParamInterface<BridgeCall> {};

TEST_P(BridgeCallTest, LogsItsLineAndCallsItsMethod) {
    test::FakeHost host;
    AdManager bridge;
    GetParam().call(bridge);
    EXPECT_TRUE(engine::LogCapture::Contains(GetParam().logLine));
    // Tests the first character: an empty method string starts with its terminator, so the
    // ShowBanner row takes the else branch and expects no host call.
    if (*GetParam().method)
        EXPECT_EQ(host.calls, std::vector<std::string>{GetParam().method});
    else
        EXPECT_TRUE(host.calls.empty());
}

// A broken host (or none that works) never throws out of a click: the call logs and returns.
TEST_P(BridgeCallTest, AFailingHostNeverReachesTheCaller) {
    test::FakeHost host;
    host.throws = true;
    AdManager bridge;
    EXPECT_NO_THROW(GetParam().call(bridge));
    // A call that reaches no host has no failure to log, so the ShowBanner row checks just that
    // nothing is thrown.
    if (*GetParam().method) {
        EXPECT_TRUE(engine::LogCapture::Contains(std::string("host call ") + GetParam().method + " failed"));
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, BridgeCallTest, ::testing::ValuesIn(BridgeCalls()),
                         [](const ::testing::TestParamInfo<BridgeCall>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(AdManagerTest, TheMenuHooksGoThroughTheBridgeAndSurviveABrokenHost) {
    for (bool wired : {bool(MenuBridge::ShowBanner), bool(MenuBridge::ShowYuanSheng), bool(MenuBridge::YinSi),
                       bool(MenuBridge::QuitGame)})
        EXPECT_TRUE(wired) << "wired at start-up";
    test::FakeHost host;
    host.throws = true;
    // Stops the test if the hook is empty, because the next line calls it.
    ASSERT_TRUE(MenuBridge::ShowYuanSheng);
    EXPECT_NO_THROW(MenuBridge::ShowYuanSheng(true));
    EXPECT_NO_THROW(MenuBridge::ShowBanner());
    EXPECT_NO_THROW(MenuBridge::YinSi());
    // ShowBanner is missing because it reaches no host. The other two appear although both threw.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"ChaPing", "YinSi"}));
}

TEST_F(AdManagerTest, ThisBuildsVideoRewardsAtOnce) {
    AdManager bridge; // the newest "AndroidObj": it gets the local host's answer
    int rewards = 0;
    // The reward is checked with no frame stepped and no message sent, so it must arrive before
    // ShowVideo returns.
    bridge.ShowVideo([&] { ++rewards; });
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdManagerTest, AHostVideoRewardsWhenTheHostSaysItFinished) {
    test::FakeHost host;
    AdManager bridge;
    int rewards = 0;
    bridge.ShowVideo([&] { ++rewards; });
    EXPECT_EQ(rewards, 0) << "the video is still playing";
    engine::SendHostMessage(AdManager::kObjectName, "GameVideoCallBack");
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdManagerTest, AVideoTheHostCannotShowRewardsAtOnce) {
    // Covers a host that merely has no screens and one that also throws. The count must be exactly
    // 1: rewarding in both the fallback and the error path would give 2.
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws);
        test::FakeHost host;
        host.hasScreens = false;
        host.throws = throws;
        AdManager bridge;
        int rewards = 0;
        bridge.ShowVideo([&] { ++rewards; });
        EXPECT_EQ(rewards, 1);
    }
}

TEST_F(AdManagerTest, QuitGameLeavesWithCodeZero) {
    AdManager bridge;
    bridge.QuitGame();
    // Must hold before the next line dereferences the result.
    ASSERT_TRUE(engine::QuitRequested());
    EXPECT_EQ(*engine::QuitRequested(), 0);
}

TEST_F(AdManagerTest, QuitGameLeavesEvenWhenTheHostFails) {
    test::FakeHost host;
    host.throws = true;
    AdManager bridge;
    EXPECT_NO_THROW(bridge.QuitGame());
    EXPECT_EQ(engine::QuitRequested(), 0);
}

TEST_F(AdManagerTest, ThePolicyCallShowsTheBundledTextForReading) {
    AdManager bridge;
    bridge.YinSi();
    Frames(1);
    Privacy* panel = nullptr;
    for (int i = 0; i < W().RootCount() && !panel; ++i)
        panel = W().Root(i)->GetComponentInChildren<Privacy>(true);
    ASSERT_NE(panel, nullptr) << "made from the prefab";
    EXPECT_TRUE(panel->Owner()->ActiveInHierarchy());
    // Opened for reading, the panel offers Close alone; the agree and disagree buttons belong to
    // asking for consent.
    EXPECT_TRUE(panel->Owner()->Find(Privacy::kClosePath)->ActiveSelf());
    EXPECT_FALSE(panel->Owner()->Find(Privacy::kAgreePath)->ActiveSelf());
    EXPECT_FALSE(panel->Owner()->Find(Privacy::kDisagreePath)->ActiveSelf());
    ASSERT_NE(panel->txt.Get(), nullptr);
    EXPECT_EQ(panel->txt->GetText(), Privacy::PolicyText());
    // Closing deactivates the panel without destroying it, so the pointer stays usable for the
    // second YinSi call below.
    panel->PanelButton(Privacy::kClosePath)->Press();
    EXPECT_FALSE(panel->Owner()->ActiveSelf());
    bridge.YinSi();
    EXPECT_TRUE(panel->Owner()->ActiveSelf()) << "the same panel again, not a second one";
}

// Support and more apps: the game's own page, and only through the parental gate.
class BridgePageTest : public GameSceneTest {};

TEST_F(BridgePageTest, APageOpensOnlyWhenTheGateIsAnswered) {
    AdManager bridge;
    int opened = 0;
    bridge.SetPage(HostPage::MoreApps, [&] { ++opened; });
    bridge.More();
    KidLock* gate = KidLock::_Instance;
    ASSERT_NE(gate, nullptr);
    Frames(1);
    EXPECT_TRUE(gate->m_Opened);
    EXPECT_EQ(opened, 0);
    // The answer is looked up by the current question's index, so the test works whichever
    // question the gate picked.
    const std::string answer = gate->m_Answers[size_t(gate->m_QuestionID)];
    for (char digit : answer)
        gate->AddNumber(std::string(1, digit));
    // No frame is stepped after the last digit: the page opens inside that AddNumber call.
    EXPECT_EQ(opened, 1);
}

// This fixture is the plain headless one and the test creates no gate, so the page set for Support
// is refused with a log line.
TEST_F(AdManagerTest, APageNeverOpensWithoutAGate) {
    AdManager bridge;
    int opened = 0;
    bridge.SetPage(HostPage::Support, [&] { ++opened; });
    bridge.KeFu();
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(engine::LogCapture::Contains("needs the parental gate"));
}

} // namespace
} // namespace kivo
