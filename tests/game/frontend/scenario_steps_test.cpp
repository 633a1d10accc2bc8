// Scenario steps that need the real play scene: tapping UI by path, and the wall clock the game reads.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/platform/scenario.h"
#include "engine/scene/state_dump.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/rate_and_review.h"
#include "support/game_scene_fixture.h"

namespace kivo {
namespace {

using nlohmann::json;

class ScenarioOnGame : public GameSceneTest {
protected:
    // The host can only report object state. That is enough here, because a UI tap finds its point
    // from the element's path and needs no camera.
    engine::ScenarioResult Run(const char* script) {
        engine::ScenarioHost host;
        host.objectState = [](engine::SceneObject& o) { return engine::DumpObject(o); };
        engine::ScenarioRunner runner(R(), host);
        return runner.Run(json::parse(script));
    }
};

TEST_F(ScenarioOnGame, TapPressesAButtonByItsPath) {
    // The press is followed from end to end: the flag on the menu, exactly one log line, then up
    // to two seconds for the level select to become active.
    auto r = Run(R"([{"tap": {"ui": "Menu/GUI/Play"}},
                     {"expect": {"object": "Menu", "field": "components.Intro.m_PlayClicked", "equals": true}},
                     {"expectLog": {"contains": "play button", "count": 1}},
                     {"until": {"object": "Menu/GUI/Levels", "field": "activeInHierarchy", "equals": true}, "timeout": 2}])");
    EXPECT_TRUE(r.ok) << r.error;
}

TEST_F(ScenarioOnGame, TapRefusesWhatAFingerCouldNotPress) {
    struct Case {
        const char* script;
        const char* expect;
        bool covered = false; // under a sheet over the whole menu, drawn last: it takes every pointer
    } cases[] = {
        {R"([{"tap": {"ui": "Menu/GUI/Levels"}}])", "\"Menu/GUI/Levels\" is inactive"},
        {R"([{"tap": {"ui": "Menu/GUI/Nowhere"}}])", "no object at"},
        {R"([{"tap": {"ui": "House"}}])", "is inactive"},
        {R"([{"tap": {"ui": "Menu"}}])", "not a UI element"},
        {R"([{"tap": {"ui": "Menu/GUI/Play", "at": [1, 2]}}])", "unknown key \"at\""},
        {R"([{"tap": {"ui": "Menu/GUI/Play"}, "finger": 9}])", "\"finger\" must be from 0 to 4"},
        {R"([{"tap": {"ui": "Menu/GUI/Background"}}])", "nothing of the UI takes a pointer at the centre"},
        // waits above the screen until the level select comes
        {R"([{"tap": {"ui": "Menu/GUI/Reload"}}])", "off the screen"},
        {R"([{"tap": {"ui": "Menu/GUI/Play"}}])", "\"Menu/GUI/Cover\" lies over \"Menu/GUI/Play\"", true},
    };
    // All cases share one scene. That works because a refused tap runs no frames and leaves the
    // menu as it was for the next case.
    for (const Case& c : cases) {
        // The cover is added only when its case comes up, since it would change the outcome of the
        // earlier ones. Anchors from 0 to 1 stretch it over the whole menu.
        if (c.covered && !W().Find("Menu/GUI/Cover")) {
            engine::SceneObject* cover = W().CreateObject("Cover", W().Find("Menu/GUI"));
            cover->AddComponent<engine::RectTransform>()->SetAnchors({0, 0}, {1, 1});
            cover->AddComponent<engine::UIImage>();
        }
        auto r = Run(c.script);
        EXPECT_FALSE(r.ok) << c.script;
        // The message must name the step, counted from 1, and its kind, so the author of a long
        // script can find the failing line.
        EXPECT_NE(r.error.find("step 1 (tap): "), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.expect), std::string::npos) << c.script << " -> " << r.error;
        EXPECT_EQ(r.framesRun, 0) << c.script;
    }
}

TEST_F(ScenarioOnGame, TheRatePromptReadsThePinnedClock) {
    engine::PinWallClock(*engine::ParseUtcTime("2026-12-24T10:00:00Z"));
    // A pinned clock still moves with the frames: 60 frames make one second, so the prompt reads
    // 10:00:01.
    Frames(60);
    EXPECT_EQ(engine::FormatUtcTime(RateAndReview::Now()), "2026-12-24T10:00:01Z");
    // The pin is global and would otherwise carry over into later tests.
    engine::UnpinWallClock();
}

TEST(RunSeed, TheMenuCarsFollowIt) {
    // Twelve draws are compared as a whole, because two different seeds could easily agree on a
    // single wait.
    const auto waits = [] {
        std::vector<int> v;
        for (int i = 0; i < 12; ++i)
            v.push_back(BackgroundCars::NextWait());
        return v;
    };
    engine::SeedRandomStreams(11);
    const std::vector<int> first = waits();
    // Seeding again with the same number must restart the stream. Without it the second list would
    // continue where the first one ended.
    engine::SeedRandomStreams(11);
    EXPECT_EQ(waits(), first);
    engine::SeedRandomStreams(12);
    EXPECT_NE(waits(), first);
    engine::UnseedRandomStreams();
}

} // namespace
} // namespace kivo
