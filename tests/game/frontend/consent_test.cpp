/*
 * Plays the consent scene both for a player who agreed earlier and for one who has not, and
 * follows it to the next scene or to the end of the program. The stored consent decides at the
 * start whether the panel opens; agreeing saves it and begins a two-second wait for the loader,
 * while disagreeing asks the program to quit. Most tests run in process on the headless fixture,
 * and the last one starts the real program to see its exit code.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>

#include "engine/core/log.h"
#include "engine/platform/host_services.h"
#include "engine/scene/scene_manager.h"
#include "engine/settings/settings_store.h"
#include "game/frontend/consent.h"
#include "game/services/ad_manager.h"
#include "support/headless_fixture.h"
#include "support/run_kivo.h"
#include "support/scratch_dir.h"

namespace kivo {
namespace {

class ConsentTest : public HeadlessTest {
protected:
    // Call this first in a test, as it fills m_Health. The consent has to be stored before the
    // scene loads, because the scene acts on it when it starts.
    void Start(bool agreedBefore) {
        engine::LogCapture::SetEcho(false);
        if (agreedBefore) engine::SettingsStore::Instance().SetInt(Health::kAgreedKey, 1);
        ASSERT_TRUE(Scenes().LoadSceneNow("Consent"));
        Frames(1);
        m_Health = W().Find("Consent")->GetComponent<Health>();
        ASSERT_NE(m_Health, nullptr);
        ASSERT_NE(m_Health->privacy.Get(), nullptr);
    }
    engine::SceneManager& Scenes() { return engine::SceneManager::Of(W()); }
    engine::SceneObject* Panel() { return m_Health->privacy->Owner(); }
    engine::Button* PanelButton(const char* path) { return m_Health->privacy->PanelButton(path); }
    /// Seconds (counted in frames: a scene load restarts the clock) until the active scene is `name`;
    /// -1 when it does not come within `limit`.
    float SecondsUntilScene(const std::string& name, float limit) {
        int frames = 0;
        // The predicate counts its own calls, so a scene found on the first one gives 1/60 and not
        // 0. A limit of 1 allows 60 frames.
        const bool came = R().StepUntil(
            [&] {
                ++frames;
                return Scenes().ActiveSceneName() == name;
            },
            int(limit * 60));
        return came ? frames / 60.0f : -1;
    }

    // Belongs to the Consent scene; use it, and Panel() and PanelButton() which go through it,
    // only while that scene is loaded.
    Health* m_Health = nullptr;
};

TEST_F(ConsentTest, AnAgreedPlayerReachesTheGameTwoSecondsAfterStartWithoutThePanel) {
    Start(true);
    EXPECT_FALSE(Panel()->ActiveSelf());
    // Stops just short of the 2 s; the loader then has one more second to appear.
    R().StepSeconds(1.9f);
    EXPECT_EQ(Scenes().ActiveSceneName(), "Consent") << "not before its 2 s";
    const float toLoader = SecondsUntilScene("Loader", 1);
    // A miss is -1, so "not negative" means that the scene came.
    EXPECT_GE(toLoader, 0) << "the loader comes at 2 s";
    EXPECT_GE(SecondsUntilScene("Game", 10), 0);
}

TEST_F(ConsentTest, AFirstStartAsksAndWaits) {
    Start(false);
    EXPECT_TRUE(Panel()->ActiveSelf());
    EXPECT_TRUE(Panel()->Find(Privacy::kAgreePath)->ActiveSelf());
    EXPECT_TRUE(Panel()->Find(Privacy::kDisagreePath)->ActiveSelf());
    EXPECT_FALSE(Panel()->Find(Privacy::kClosePath)->ActiveSelf());
    EXPECT_EQ(m_Health->privacy->txt->GetText(), Privacy::PolicyText());
    // Well past the 2 s an agreed player waits, so no timer is running behind the open panel.
    R().StepSeconds(5);
    EXPECT_EQ(Scenes().ActiveSceneName(), "Consent");
    EXPECT_FALSE(engine::SettingsStore::Instance().HasKey(Health::kAgreedKey));
}

TEST_F(ConsentTest, AgreeKeepsTheConsentOnDiskAndGoesOnAfterTwoSeconds) {
    Start(false);
    PanelButton(Privacy::kAgreePath)->Press();
    m_Health->Agree(); // a second press goes nowhere new
    // A second store opened on the same path reads the file itself, not the values the running one
    // holds in memory.
    engine::SettingsStore onDisk;
    onDisk.Open(engine::SettingsStore::Instance().Path());
    EXPECT_EQ(onDisk.GetInt(Health::kAgreedKey), 1) << "saved at once: a crash keeps it";
    EXPECT_FALSE(Panel()->ActiveSelf());
    R().StepSeconds(1.9f);
    EXPECT_EQ(Scenes().ActiveSceneName(), "Consent");
    EXPECT_GE(SecondsUntilScene("Loader", 1), 0);
    int agreed = 0;
    // The comparison adds 1 for each matching line, so the total shows whether the second Agree
    // was acted on.
    for (const engine::LogLine& l : engine::LogCapture::Lines())
        agreed += l.text == "privacy policy agreed";
    EXPECT_EQ(agreed, 1);
}

TEST_F(ConsentTest, DisagreeLeavesTheProgramAndStoresNothing) {
    Start(false);
    PanelButton(Privacy::kDisagreePath)->Press();
    // Must hold before the next line reads the code, which exists only once a quit was requested.
    ASSERT_TRUE(engine::QuitRequested());
    EXPECT_EQ(*engine::QuitRequested(), 0);
    EXPECT_FALSE(engine::SettingsStore::Instance().HasKey(Health::kAgreedKey));
}

TEST(PolicyText, IsTheFivePiecesInOrderAndSaysWhatTheGameDoes) {
    const std::string text = Privacy::PolicyText();
    // Each search starts behind the previous hit, so a piece that stands too early in the text is
    // not found and fails the test.
    size_t at = 0;
    for (const std::string& piece :
         {std::string("更新日期：2023年7月25日"), std::string("生效日期：2023年7月25日"),
          std::string("发布日期：2023年7月25日"), AdManager::Company, std::string("不收集任何个人信息"),
          std::string("不向任何服务器发送任何数据"), AdManager::Email,
          std::string("联系我们，我们将尽快答复您。")}) {
        const size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece;
        at = found + piece.size();
    }
    EXPECT_TRUE(text.ends_with("联系我们，我们将尽快答复您。"));
}

// The program itself: Disagree ends the run at once with exit code 0, however many frames were asked for.
TEST(ConsentCommandLine, DisagreeEndsTheProgramWithCodeZero) {
    const std::filesystem::path dir = MakeScratchDir("kivo-consent");
    const std::string dump = (dir / "state.json").string();
    // 216000 frames are an hour at 60 frames a second; the script's Disagree has to end the run
    // long before that.
    const test::KivoRun run = test::RunKivo("--headless --data " + (dir / "data").string() + " --script " +
                                            KIVO_TEST_DIR + "/scenarios/consent_disagree.json --frames 216000" +
                                            " --dump-state " + dump);
    const std::string& out = run.output;
    EXPECT_EQ(run.exitCode, 0) << out;
    std::ifstream in(dump);
    // The last argument turns exceptions off: a missing or broken dump gives a value that is no
    // object, and the next line fails with the program's output.
    const nlohmann::json state = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(state.is_object()) << out;
    EXPECT_EQ(state["scene"], "Consent");
    EXPECT_NE(out.find("leaving with exit code 0"), std::string::npos) << out;
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kivo
