/*
 * Checks the gift calendar on a bare XmasEvent, then in a loaded house, and last through a
 * scripted scenario on its own runtime. The bare tests set m_Today and call CalculateGiftCount
 * after FillDates; the house tests pin the clock, enter a floor and follow the count from the
 * badge to the boxes a tap puts out. The pinned clock, the remote values and the listeners of
 * m_OnDataFetched are not tied to one scene, so what a test changes there has to be undone.
 */
#include "game/services/seasonal.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/clock.h"
#include "engine/platform/headless.h"
#include "engine/platform/scenario.h"
#include "engine/render/camera.h"
#include "engine/render/render_module.h"
#include "engine/scene/state_dump.h"
#include "game/frontend/main_menu.h"
#include "support/game_scene_fixture.h"

namespace kivo::test {
namespace {

using C = InitRemoteConfigBase;

struct DayCase {
    const char* name;
    CalendarDate date;
    int32_t expected; // -1: the count stays as it was
};

// The rows sit on the edges of the season. The count is 1 on 24 December and rises by one a day,
// so the 31st, the eighth day, gives 8; 1 January reaches 9 and the count stays there up to the
// 31st. The years differ to show that they play no part.
const DayCase kDays[] = {
    {"ChristmasEve2018", {2018, 12, 24}, 1}, {"ChristmasEve2031", {2031, 12, 24}, 1},
    {"ChristmasDay", {2026, 12, 25}, 2},     {"NewYearsEve2018", {2018, 12, 31}, 8},
    {"NewYearsEve2027", {2027, 12, 31}, 8},  {"NewYearsDay", {2019, 1, 1}, 9},
    {"MidJanuary", {2030, 1, 17}, 9},        {"LastOfJanuary", {2026, 1, 31}, 9},
    {"FirstOfFebruary", {2026, 2, 1}, -1},   {"DayBeforeChristmasEve", {2026, 12, 23}, -1},
    {"Midsummer", {2026, 6, 21}, -1},        {"LeapDay", {2028, 2, 29}, -1},
};

class GiftCalendar : public ::testing::TestWithParam<DayCase> {};

TEST_P(GiftCalendar, CountsBoxesByMonthAndDayInAnyYear) {
    XmasEvent e;
    e.FillDates("", "");
    e.m_Today = GetParam().date;
    e.m_GiftCount = 5; // what an earlier count left
    e.CalculateGiftCount();
    // A day outside the season must leave the 5 alone, not reset it to 0.
    EXPECT_EQ(e.m_GiftCount, GetParam().expected < 0 ? 5 : GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Days, GiftCalendar, ::testing::ValuesIn(kDays),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GiftCalendar, ASeasonFromRemoteValuesMovesTheCalendarAndABadDayFallsBackToTheDefault) {
    XmasEvent e;
    e.FillDates("12-01", "12-15");
    e.m_Today = {2026, 12, 3};
    e.CalculateGiftCount();
    // 3 December is the third day of this season. The 15th is the fifteenth, but the count is held
    // at 9.
    EXPECT_EQ(e.m_GiftCount, 3);
    e.m_Today = {2026, 12, 15};
    e.CalculateGiftCount();
    EXPECT_EQ(e.m_GiftCount, 9);
    // Cleared first, so that a day past the end that was still counted would show up as 9.
    e.m_GiftCount = 0;
    e.m_Today = {2026, 12, 16};
    e.CalculateGiftCount();
    EXPECT_EQ(e.m_GiftCount, 0);

    // Covers a month and a day out of range, a day February lacks, a missing leading zero, a wrong
    // separator and a plain word.
    for (const char* bad : {"13-01", "12-32", "2-30", "12/24", "soon", "02-30"}) {
        e.FillDates(bad, "01-31");
        ASSERT_FALSE(e.m_Dates.empty());
        EXPECT_EQ(e.m_Dates.front().date, (MonthDay{12, 24})) << bad;
    }
}

// ---- in the house ----------------------------------------------------------------------------------------

class SeasonalHouse : public GameSceneTest {
protected:
    void TearDown() override {
        engine::UnpinWallClock();
        C::ResetValues();
        GameSceneTest::TearDown();
    }
    /// Enters floor `floor` on `date` (the event reads the date when the house first starts).
    void EnterOn(const char* date, int floor = 1) {
        // The text must parse, since the result is dereferenced, and the pin has to be in place
        // before the house starts.
        engine::PinWallClock(*engine::ParseUtcTime(date));
        W().Find("Menu")->GetComponent<Intro>()->LoadLevel(floor, false);
        R().StepSeconds(2);
    }
    engine::SceneObject* Button() { return W().Find("House/App/GUI/Gift"); }
    std::string Count() {
        return W().Find("House/App/GUI/Gift/Badge/Count")->GetComponent<engine::Text>()->GetText();
    }
    int BoxesOn(int floor) {
        int n = 0;
        // Nine names are tried, Gift0 to Gift8, to fit the calendar's top count of 9.
        for (int i = 0; i < 9; ++i)
            n += W().Find("House/Floor" + std::to_string(floor) + "/Gift" + std::to_string(i)) != nullptr;
        return n;
    }
};

TEST_F(SeasonalHouse, WithMorePositionsThanBoxesOnlyTheFirstGetOneAndTheButtonShowsOneMore) {
    EnterOn("2026-12-26T12:00:00Z");
    ASSERT_TRUE(Button()->ActiveInHierarchy());
    // 26 December is the third day, so the badge offers 3; after the tap it moves on to 4.
    EXPECT_EQ(Count(), "3");
    Tap(Button());
    R().StepSeconds(4);
    EXPECT_EQ(BoxesOn(1), 3);
    // A total of 3 could also come from Gift0, Gift4 and Gift7, so the names are checked too.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(W().Find("House/Floor1/Gift" + std::to_string(i)), nullptr) << i;
    EXPECT_EQ(Count(), "4");
    auto* button = Button()->GetComponent<engine::Button>();
    EXPECT_FALSE(button->Interactable());
    EXPECT_EQ(Button()->GetComponent<engine::UIImage>()->GetColor(), XmasEvent::kSpentImage);
    Tap(Button());
    R().StepSeconds(2);
    EXPECT_EQ(BoxesOn(1), 3); // a spent button brings no more
}

TEST_F(SeasonalHouse, OutsideTheSeasonTheButtonStaysHidden) {
    EnterOn("2027-03-10T12:00:00Z");
    EXPECT_FALSE(Button()->ActiveInHierarchy());
}

TEST_F(SeasonalHouse, TheRemoteSwitchTurnsTheEventOffWhenTheValuesArrive) {
    EnterOn("2026-12-30T12:00:00Z");
    ASSERT_TRUE(Button()->ActiveInHierarchy());
    RemoteValues v = RemoteValues::Defaults();
    v.Set(C::XMAS, int32_t(-1));
    // The event carries just a flag, so the new values have to be in use before it is raised.
    C::UseValues(v);
    C::m_OnDataFetched.Raise(true);
    EXPECT_FALSE(Button()->ActiveInHierarchy());
}

TEST_F(SeasonalHouse, AfterASceneReloadOnlyTheNewSceneHearsTheRemoteValues) {
    const size_t before = C::m_OnDataFetched.Count();
    EnterOn("2026-12-27T12:00:00Z");
    // the event and the four content owners listen while their scene lives
    EXPECT_GT(C::m_OnDataFetched.Count(), before);
    const size_t listening = C::m_OnDataFetched.Count();
    ASSERT_TRUE(engine::SceneManager::Of(W()).LoadSceneNow("Game"));
    Frames(2);
    // No house has been entered in the new scene yet, so the count drops once the old listeners
    // have left.
    EXPECT_LT(C::m_OnDataFetched.Count(), listening);
    C::m_OnDataFetched.Raise(true); // would reach destroyed components if any were still registered
    W().Find("Menu")->GetComponent<Intro>()->LoadLevel(1, false);
    R().StepSeconds(2);
    // The clock is still pinned to 27 December, the fourth day, so the new house counts 4.
    EXPECT_EQ(Count(), "4");
    C::m_OnDataFetched.Raise(true);
    EXPECT_TRUE(Button()->ActiveInHierarchy());
}

TEST(SeasonalScenario, OnAJanuaryDayTheGiftsComeAndATappedBoxBurstsIntoItsToys) {
    engine::LogCapture::SetEcho(false);
    App::_CanReload = false;
    engine::HeadlessOptions opts;
    // Without the house fixture, the date goes in through the runtime's options and the clock is
    // unpinned by hand at the end.
    opts.now = engine::ParseUtcTime("2027-01-10T10:00:00Z");
    engine::HeadlessRuntime rt(opts);
    engine::World& w = rt.GetWorld();
    engine::AudioModule::Of(w);
    engine::RenderModule& render = engine::RenderModule::Of(w);
    ASSERT_TRUE(engine::SceneManager::Of(w).LoadSceneNow("Game"));
    rt.StepFrame();
    engine::ScenarioHost host = engine::MainCameraHost(render);
    engine::ScenarioRunner runner(rt, host);
    const auto script =
        std::filesystem::path(KIVO_SOURCE_ASSETS).parent_path() / "tools/scene/seasonal_gifts.json";
    const engine::ScenarioResult r = runner.RunFile(script.string());
    EXPECT_TRUE(r.ok) << r.error;
    engine::UnpinWallClock();
    App::_CanReload = false;
}

} // namespace
} // namespace kivo::test
