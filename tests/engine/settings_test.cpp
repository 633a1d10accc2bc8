#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/core/log.h"
#include "engine/settings/settings_store.h"
#include "support/headless_fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
class SettingsTest : public HeadlessTest {
protected:
    std::string File() { return (fs::path(R().DataFolderPath()) / "prefs.json").string(); }
};

// Runs `body` in a child process and waits for it; the child's exit code is returned.
template <class F> int InChild(F body) {
    pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST_F(SettingsTest, EveryValueTypeSurvivesASaveAndANewProcess) {
    const std::string path = File();
    ASSERT_EQ(InChild([&] {
                  SettingsStore s;
                  s.Open(path);
                  s.SetInt("同意隐私", 1);
                  s.SetInt("RateShowedCount", -7);
                  s.SetFloat("TimeShowedRate", 123.25f);
                  s.SetString("MailChimpService", "{\"queue\":[\"a@b.c\"]} ünï");
                  s.SetString("Empty", "");
                  _exit(s.Save() ? 0 : 1);
              }),
              0);
    SettingsStore s;
    s.Open(path);
    EXPECT_EQ(s.GetInt("同意隐私"), 1);
    EXPECT_EQ(s.GetInt("RateShowedCount"), -7);
    EXPECT_FLOAT_EQ(s.GetFloat("TimeShowedRate"), 123.25f);
    EXPECT_EQ(s.GetString("MailChimpService"), "{\"queue\":[\"a@b.c\"]} ünï");
    EXPECT_TRUE(s.HasKey("Empty"));
    EXPECT_EQ(s.GetString("Empty", "x"), "");
    EXPECT_FALSE(s.HasKey("YinSi"));
    EXPECT_EQ(s.GetInt("YinSi", 5), 5);
    // A key holds one type: asking for another type gives the fallback.
    EXPECT_EQ(s.GetString("同意隐私", "none"), "none");
    s.DeleteKey("同意隐私");
    EXPECT_FALSE(s.HasKey("同意隐私"));
}

TEST_F(SettingsTest, UnsavedChangesAreNotOnDisk) {
    const std::string path = File();
    SettingsStore a;
    a.Open(path);
    a.SetInt("Rated", 1);
    SettingsStore b;
    b.Open(path);
    EXPECT_FALSE(b.HasKey("Rated"));
}

TEST_F(SettingsTest, CorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
    const std::string path = File();
    const std::string garbage = "{\"version\":1,\"values\":{\"Rated\":{\"type\":\"int\",\"val";
    std::ofstream(path) << garbage;
    LogCapture::Clear();
    SettingsStore s;
    s.Open(path);
    EXPECT_FALSE(s.HasKey("Rated"));
    EXPECT_EQ(LogCapture::Count("could not be read"), 1);
    int aside = 0;
    for (auto& e : fs::directory_iterator(fs::path(path).parent_path())) {
        std::string name = e.path().filename().string();
        if (name.rfind("prefs.json.corrupt-", 0) == 0) {
            ++aside;
            std::ifstream in(e.path());
            std::string content((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(content, garbage) << "the broken file is kept as it was";
        }
    }
    EXPECT_EQ(aside, 1);
    // Saving now writes a fresh file without touching the kept one.
    s.SetInt("Rated", 1);
    EXPECT_TRUE(s.Save());
    SettingsStore again;
    again.Open(path);
    EXPECT_EQ(again.GetInt("Rated"), 1);
}

TEST_F(SettingsTest, KillingSaveMidwayNeverLeavesATornFile) {
    const std::string path = File();
    // Two recognisable versions, large enough that a write takes a while.
    auto fill = [](SettingsStore& s, int version) {
        for (int i = 0; i < 400; ++i) s.SetString("key" + std::to_string(i), std::string(64, char('a' + version)));
        s.SetInt("version", version);
    };
    {
        SettingsStore s;
        s.Open(path);
        fill(s, 0);
        ASSERT_TRUE(s.Save());
    }
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        pid_t pid = fork();
        if (pid == 0) {
            SettingsStore s;
            s.Open(path);
            for (int v = 1;; v = 1 - v) {
                fill(s, v);
                s.Save();
            }
        }
        usleep(200 + rng() % 3000);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        ASSERT_NO_THROW({
            auto j = nlohmann::json::parse(text);
            int v = j["values"]["version"]["value"];
            EXPECT_TRUE(v == 0 || v == 1);
            EXPECT_EQ(j["values"].size(), 401u);
        }) << "round " << round;
    }
}
