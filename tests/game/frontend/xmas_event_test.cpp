// The end-of-year presents: the calendar (any year), the button, and which positions get a box.
#include "game/frontend/xmas_event.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/clock.h"
#include "engine/platform/scenario.h"
#include "engine/render/camera.h"
#include "engine/render/render_module.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/state_dump.h"
#include "engine/ui/graphic.h"
#include "game/core/app.h"
#include "game/world/gravity_object.h"
#include "support/headless_fixture.h"

using namespace kivo;
using namespace std::chrono;

namespace {

/// Notes the boxes it is asked for instead of cloning them.
class CountingXmasEvent : public XmasEvent {
public:
    // Position indices in the order the boxes were requested, so a test can check both which
    // positions were served and how many.
    std::vector<int> made;
    void InstantiateGift(int index) override { made.push_back(index); }
};

class XmasTest : public HeadlessTest {
protected:
    void TearDown() override {
        // The pinned clock and the remote switch are global, so they are undone here even when a
        // test stops at a failed assertion.
        engine::UnpinWallClock();
        XmasEvent::RemoteSwitch = nullptr;
        HeadlessTest::TearDown();
    }
    /// The event as the house carries it, started at noon of the given local day.
    CountingXmasEvent* Make(int y, unsigned m, unsigned d, int32_t countBefore = 0, size_t positions = 9) {
        std::tm local{};
        // tm counts years from 1900 and months from 0, so 24 December 2026 is stored as 126, 11
        // and 24. Noon keeps the date clear of the day's edges.
        local.tm_year = y - 1900, local.tm_mon = int(m) - 1, local.tm_mday = int(d), local.tm_hour = 12;
        // A value of -1 lets mktime work out whether summer time applies on that day; a fixed
        // value could shift the hour.
        local.tm_isdst = -1;
        engine::PinWallClock(system_clock::from_time_t(std::mktime(&local)));
        engine::SceneObject* button = W().CreateObject("GiftButton");
        button->AddComponent<engine::UIImage>();
        auto* b = button->AddComponent<engine::Button>();
        auto* text = W().CreateObject("Text", button)->AddComponent<engine::Text>();
        auto* e = W().CreateObject("Xmas")->AddComponent<CountingXmasEvent>();
        e->m_ButtonObject = b;
        e->m_ButtonText = text;
        // The count is set before the first frame, when the event looks up the day. In the season
        // the calendar replaces it, and outside the season it stays.
        e->m_GiftCount = countBefore;
        e->m_GiftPositions.assign(positions, glm::vec3(0));
        Frames(1);
        return e;
    }
};

struct DayCase {
    const char* name;
    int year;
    unsigned month, day;
    int32_t count; // with 5 before the day is looked up
};

// Joins the shared fixture with a table of days, so each row becomes a test of its own with a
// fresh world and clock.
class XmasCalendar : public XmasTest, public ::testing::WithParamInterface<DayCase> {};

TEST_P(XmasCalendar, GivesTheDaysBoxesInAnyYear) {
    const DayCase& c = GetParam();
    // From 24 to 31 December the count is the day less 23: the 24th gives 1, the 25th gives 2 and
    // the 31st gives 8. Any January day gives 9. On other days the 5 passed in comes back
    // unchanged.
    XmasEvent* e = Make(c.year, c.month, c.day, 5);
    EXPECT_EQ(e->m_GiftCount, c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Xmas, XmasCalendar,
    ::testing::Values(DayCase{"christmas_eve_2018", 2018, 12, 24, 1},
                      DayCase{"christmas_eve_2031", 2031, 12, 24, 1},
                      DayCase{"christmas_day", 2026, 12, 25, 2}, DayCase{"new_years_eve", 2027, 12, 31, 8},
                      DayCase{"new_years_day", 2019, 1, 1, 9}, DayCase{"mid_january", 2030, 1, 17, 9},
                      DayCase{"last_of_january", 2027, 1, 31, 9},
                      DayCase{"the_day_before_the_season", 2026, 12, 23, 5},
                      DayCase{"february", 2027, 2, 1, 5}, DayCase{"summer", 2026, 7, 14, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(XmasTest, TheButtonShowsOnlyInTheSeasonAndWithTheSwitchOn) {
    EXPECT_FALSE(Make(2026, 7, 14)->m_ButtonObject->Owner()->ActiveSelf());
    // The first button and event are removed, so the second event starts in a world without them.
    W().Clear();
    XmasEvent* e = Make(2026, 12, 28);
    EXPECT_TRUE(e->m_ButtonObject->Owner()->ActiveSelf());
    // 28 December less 23 gives 5.
    EXPECT_EQ(e->m_ButtonText->GetText(), "5");
    XmasEvent::RemoteSwitch = [] { return false; };
    // The switch is changed after the event has started, so Init has to run again before the
    // button reacts to it.
    e->Init(true);
    EXPECT_FALSE(e->m_ButtonObject->Owner()->ActiveSelf());
}

struct PressCase {
    const char* name;
    int32_t count;
    size_t positions;
    std::string text;       // on the button after the press
    std::vector<int> boxes; // positions that got a box
};

class XmasPress : public XmasTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(XmasPress, SummonsOneBoxPerPositionWhileTheCountLasts) {
    const PressCase& c = GetParam();
    // A July day keeps the calendar from replacing the count, so each case controls it directly.
    CountingXmasEvent* e = Make(2026, 7, 14, c.count, c.positions);
    e->OnButtonPressed();
    // The wait allows the longest gap for each position and one more, so every box that is due has
    // arrived whatever gaps were drawn.
    R().StepSeconds(XmasEvent::kMaxGap * float(c.positions + 1));
    // The number of boxes is the smaller of count and positions: a count of 3 with 6 positions
    // gives three, and 9 with 2 positions gives two.
    EXPECT_EQ(e->made, c.boxes);
    // After the press the button shows the count plus one, but at most 9: 3 turns into "4", while
    // 8 and 9 both show "9".
    EXPECT_EQ(e->m_ButtonText->GetText(), c.text);
    // The button is locked after one press, even when the count was 0 and no box came.
    EXPECT_FALSE(e->m_ButtonObject->Interactable());
}

INSTANTIATE_TEST_SUITE_P(Xmas, XmasPress,
                         ::testing::Values(PressCase{"more_positions_than_boxes", 3, 6, "4", {0, 1, 2}},
                                           PressCase{"more_boxes_than_positions", 9, 2, "9", {0, 1}},
                                           PressCase{"eight_shows_nine", 8, 9, "9", {0, 1, 2, 3, 4, 5, 6, 7}},
                                           PressCase{
                                               "nine_stays_nine", 9, 9, "9", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
                                           PressCase{"nothing_computed", 0, 4, "1", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(XmasTest, BoxesComeOneAfterAnotherWithAGap) {
    // A January day gives 9 boxes for the 9 default positions, so there are plenty left when the
    // second one is due.
    CountingXmasEvent* e = Make(2027, 1, 5);
    e->OnButtonPressed();
    // The first box comes without a gap, within one frame of the press.
    Frames(1);
    EXPECT_EQ(e->made.size(), 1u);
    R().StepSeconds(XmasEvent::kMinGap * 0.9f);
    EXPECT_EQ(e->made.size(), 1u) << "no second box before the shortest gap";
    R().StepSeconds(XmasEvent::kMaxGap);
    // By now more than the longest gap has passed since the first box, so a second must exist.
    // Short gaps may have let in a third, hence no exact number.
    EXPECT_GE(e->made.size(), 2u);
}

} // namespace

namespace {

// The play scene on a January day: the gift button, the boxes and a box that opens.
TEST(XmasScene, TheGiftButtonOnAJanuaryDayBringsBoxesThatOpen) {
    engine::LogCapture::SetEcho(false);
    App::_CanReload = false;
    engine::HeadlessRuntime rt;
    // The clock is pinned before the scene loads, because the event looks up the day when it
    // starts.
    engine::PinWallClock(*engine::ParseUtcTime("2027-01-10T12:00:00Z"));
    engine::AudioModule::Of(rt.GetWorld());
    engine::RenderModule& render = engine::RenderModule::Of(rt.GetWorld());
    ASSERT_TRUE(engine::SceneManager::Of(rt.GetWorld()).LoadSceneNow("Game"));
    rt.StepFrame();
    engine::ScenarioHost host;
    // Gives the script a way from an object's place in the world to a point on the screen. Without
    // a main camera there is no such point, and the empty result says so.
    host.screenPointOf = [&](engine::SceneObject& o) -> std::optional<glm::vec2> {
        engine::Camera* cam = render.MainCamera();
        if (!cam) return std::nullopt;
        const glm::vec3 p = cam->WorldToScreenPoint(o.Position());
        return glm::vec2(p.x, p.y);
    };
    host.objectState = [](engine::SceneObject& o) { return engine::DumpObject(o); };
    engine::ScenarioRunner runner(rt, host);
    const engine::ScenarioResult r =
        runner.RunFile(std::string(KIVO_TEST_DIR) + "/data/scripts/xmas_january.json");
    // Unpinned before the assertion, which leaves the test at once when the script has failed.
    engine::UnpinWallClock();
    ASSERT_TRUE(r.ok) << r.error;
    engine::SceneObject* floor = rt.GetWorld().Find("House/Floor0");
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->Find("Box1"), nullptr) << "the opened box is gone";
    ASSERT_NE(floor->Find("Block"), nullptr) << "its toy is on the floor";
    EXPECT_TRUE(floor->Find("Block")->ActiveSelf());
    // Boxes the script did not open must still be there, so opening one does not take others with
    // it.
    for (const char* box : {"Box0", "Box2", "Box8"})
        EXPECT_NE(floor->Find(box), nullptr) << box;

    // A box opened high in the air lets its toy drop instead of leaving it hanging there.
    engine::SceneObject* box = floor->Find("Box2");
    ASSERT_NE(box, nullptr);
    // The box is raised by 3 units and its height noted afterwards, so the drop is measured from
    // the raised place.
    box->SetPosition(box->Position() + glm::vec3(0, 3, 0));
    const float high = box->Position().y;
    // The box is opened by a direct call, so the script's tapping and the camera play no part in
    // this half.
    box->GetComponent<XmasGiftOpen>()->ActionClick(glm::vec3(0));
    rt.StepSeconds(3);
    engine::SceneObject* toy = floor->Find("ToyCar");
    ASSERT_NE(toy, nullptr);
    // The toy must fall at least 2.5 of the 3 units. The rest allows for a resting height that
    // differs from the box's.
    EXPECT_LT(toy->Position().y, high - 2.5f);
    // Three seconds are enough for the toy to land, and the falling state must have ended by then.
    EXPECT_FALSE(toy->GetComponent<GravityObject>()->m_IsFalling);
    App::_CanReload = false;
}

} // namespace
