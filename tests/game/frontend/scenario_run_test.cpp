// Runs every script of tests/scenarios on the real play scene, through the same runner as
// `kivo --headless --script`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/platform/headless.h"
#include "engine/platform/scenario.h"
#include "engine/render/camera.h"
#include "engine/render/render_module.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/state_dump.h"
#include "game/core/app.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

// The folder is found from the assets path fixed at build time, as a sibling of the assets:
// /src/assets leads to /src/tests/scenarios.
fs::path ScenarioFolder() {
    return fs::path(KIVO_SOURCE_ASSETS).parent_path() / "tests" / "scenarios";
}

/// Scripts by their path under the folder without ".json": "house_props", "repro/release_over_up_arrow".
std::vector<std::string> Scripts() {
    std::vector<std::string> names;
    // The list is built while tests are being registered. Iterating over a missing folder would
    // throw there, so it gives an empty list instead.
    if (fs::is_directory(ScenarioFolder()))
        for (const auto& e : fs::recursive_directory_iterator(ScenarioFolder()))
            if (e.is_regular_file() && e.path().extension() == ".json") {
                fs::path rel = fs::relative(e.path(), ScenarioFolder());
                names.push_back(rel.replace_extension().generic_string());
            }
    // Directory order is unspecified; sorting keeps the order of the tests the same on every
    // machine.
    std::sort(names.begin(), names.end());
    return names;
}

/// A test name may hold only letters, digits and '_'.
std::string TestName(const std::string& script) {
    // "repro/release_over_up_arrow" becomes "repro_release_over_up_arrow". The cast in the loop
    // matters because isalnum is undefined for negative char values.
    std::string name = script;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class ScenarioRun : public ::testing::TestWithParam<std::string> {};

TEST_P(ScenarioRun, Passes) {
    engine::LogCapture::SetEcho(false);
    // The flag is static and shared by all tests in the process, so it is cleared both before the
    // scene loads and at the end.
    App::_CanReload = false;
    engine::HeadlessRuntime rt;
    engine::World& w = rt.GetWorld();
    // The audio and render modules are requested before the scene loads, so they are in place when
    // its objects start.
    engine::AudioModule::Of(w);
    engine::RenderModule& render = engine::RenderModule::Of(w);
    // A script starts in the play scene unless it names another ("scene") and the settings it needs.
    const std::string file = (ScenarioFolder() / (GetParam() + ".json")).string();
    engine::ScenarioStart start;
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        nlohmann::json script;
        std::string error;
        ASSERT_TRUE(engine::ReadJson(text.str(), script, error)) << file << ": " << error;
        const auto bad = engine::ReadScenarioStart(script, start);
        ASSERT_FALSE(bad) << file << ": " << *bad;
        // Settings are seeded before the scene loads, so that objects reading them at start see
        // the script's values.
        const auto badSettings = engine::SeedSettings(start.settings, file);
        ASSERT_FALSE(badSettings) << *badSettings;
    }
    ASSERT_TRUE(engine::SceneManager::Of(w).LoadSceneNow(start.scene.empty() ? "Game" : start.scene));
    rt.StepFrame();

    engine::ScenarioHost host = engine::MainCameraHost(render);
    engine::ScenarioRunner runner(rt, host);
    const engine::ScenarioResult r = runner.RunFile(file);
    EXPECT_TRUE(r.ok) << GetParam() << ": " << r.error;
    // A script that runs no frames would pass without having tested anything.
    EXPECT_GT(r.framesRun, 0);
    App::_CanReload = false;
}

INSTANTIATE_TEST_SUITE_P(Scenario, ScenarioRun, ::testing::ValuesIn(Scripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return TestName(info.param);
                         });

// With no scripts found, ScenarioRun would have no instances and could not fail, so the empty list
// is checked on its own.
TEST(ScenarioRunFiles, TheScriptsAreThere) {
    EXPECT_FALSE(Scripts().empty()) << "no scenario scripts under " << ScenarioFolder();
}

} // namespace
} // namespace kivo
