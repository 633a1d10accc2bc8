/*
 * Breaks the real house on purpose and checks that the matching fault comes back under the right
 * object's path. A fixture taps its way from the title into the house, then two tables drive
 * CheckProps and CheckLog one row at a time, while single tests cover the held prop, the finished
 * fall, the cabin ride, the plate and the supplies. Expected faults are matched as parts of the
 * joined fault text, and an empty text means no fault. The last test leaves the fixture aside and
 * plays whole soak sessions to compare their records by seed.
 */
#include "house_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/instantiate.h"
#include "game/core/app.h"
#include "game/props/supplies.h"
#include "game/world/gravity_object.h"
#include "soak_driver.h"
#include "support/game_scene_fixture.h"

namespace kivo {
namespace {

/// The real house entered from the title by floor 0's left entry, every prop at rest.
class HouseChecksTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        Tap(W().Find("Menu/GUI/Play"));
        R().StepSeconds(1);
        Tap(W().Find("Menu/GUI/Levels/Floor1"));
        R().StepSeconds(2);
        // A fatal failure in SetUp makes gtest skip the test body, so no rule is judged against a
        // house that never opened.
        ASSERT_TRUE(W().Find("House")->ActiveInHierarchy());
        // CheckLog counts whatever was captured since the last clear; lines written on the way in
        // would otherwise fall into a test's first window.
        engine::LogCapture::Clear();
    }
    GravityObject* Book() { return W().Find("House/Floor0/Props/BookRed")->GetComponent<GravityObject>(); }
    // One described fault per line, so a failing comparison prints them all and "" stands for a
    // clean result.
    static std::string All(const std::vector<SoakFault>& faults) {
        std::string out;
        for (const SoakFault& f : faults)
            out += Describe(f) + "\n";
        return out;
    }
};

// One way to disturb the resting book. `fault` is matched from the start of the description, right
// after the book's path, so a leading part such as "in the air" is enough.
struct PropCase {
    const char* name;
    std::function<void(GravityObject&)> change;
    /// Empty: no fault expected.
    const char* fault;
};

// gtest finds this through the parameter's namespace when it prints a failing row; without it the
// struct would show as raw bytes.
void PrintTo(const PropCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring a second testing::Test
// base beside the fixture's own.
class PropRule : public HouseChecksTest, public ::testing::WithParamInterface<PropCase> {};

TEST_P(PropRule, FindsTheBrokenPropByName) {
    HouseChecks checks(W());
    ASSERT_EQ(All(checks.CheckProps(false)), "") << "the house at rest breaks no rule";
    GravityObject& book = *Book();
    GetParam().change(book);
    // No frame runs between the change and this check, so the game cannot settle or correct the
    // book first.
    const std::string faults = All(checks.CheckProps(false));
    if (!*GetParam().fault) {
        EXPECT_EQ(faults, "");
        return;
    }
    // Other faults may stand beside the expected one: a book moved past the floor's end can also
    // lack ground below.
    EXPECT_NE(faults.find("House/Floor0/Props/BookRed: " + std::string(GetParam().fault)), std::string::npos)
        << faults;
}

void Shift(GravityObject& g, float dx, float dy) {
    g.Owner()->SetPosition(g.Owner()->Position() + glm::vec3(dx, dy, 0));
}

// The rows use the default tolerance of 0.05, which is also the height the ground rays start above
// the bottom. Raised 0.08, a ray travels 0.13 and leaves a gap of 0.08: in the air. Raised 0.03,
// the gap is 0.03: resting. Sunk 0.03, the ray still starts 0.02 above the boards and the gap is
// clamped to 0. Sunk 0.375, it starts inside them, hits at distance 0 and counts as inside.
INSTANTIATE_TEST_SUITE_P(
    HouseChecks, PropRule,
    ::testing::Values(
        PropCase{"PressedWithNoFinger", [](GravityObject& g) { g.SetPressed(true); },
                 "pressed with no finger down"},
        PropCase{"HangingInTheAir", [](GravityObject& g) { Shift(g, 0, 1); },
                 "in the air (1.000 above ground)"},
        PropCase{"JustAboveTolerance", [](GravityObject& g) { Shift(g, 0, 0.08f); }, "in the air"},
        PropCase{"WithinTolerance", [](GravityObject& g) { Shift(g, 0, 0.03f); }, ""},
        PropCase{"SunkWithinTolerance", [](GravityObject& g) { Shift(g, 0, -0.03f); }, ""},
        PropCase{"SunkIntoTheBoards", [](GravityObject& g) { Shift(g, 0, -0.375f); },
                 "inside its ground (more than 0.050 deep)"},
        PropCase{"FallingWithNoFall", [](GravityObject& g) { g.SetFalling(true); },
                 "falling with no fall running"},
        PropCase{"FallingForReal",
                 [](GravityObject& g) {
                     // A falling prop passes only with its fall tween running and ground somewhere
                     // below, so the book is lifted first and then really let go.
                     Shift(g, 0, 2);
                     g.ApplyGravity(false);
                 },
                 ""},
        PropCase{"PastTheFloorsEnd", [](GravityObject& g) { Shift(g, 60, 0); }, "outside floor 0"},
        PropCase{"LostItsFloor", [](GravityObject& g) { g.m_PFloor = -1; }, "has no floor (m_PFloor -1)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The same state is judged twice. With a finger down the ground check is skipped, though the floor
// check still runs; with none, the press is a fault itself and no longer excuses the height.
TEST_F(HouseChecksTest, AHeldPropIsNotAskedToRest) {
    HouseChecks checks(W());
    Book()->SetPressed(true);
    Shift(*Book(), 0, 1);
    EXPECT_EQ(All(checks.CheckProps(true)), "");
    EXPECT_NE(All(checks.CheckProps(false)), "");
}

TEST_F(HouseChecksTest, AFallEndsOnTheGround) {
    HouseChecks checks(W());
    Shift(*Book(), 0, 2);
    Book()->ApplyGravity(false);
    // Long enough for the fall to end, so this check sees the landed book where the table's row
    // sees it still falling.
    R().StepSeconds(1);
    EXPECT_FALSE(Book()->m_IsFalling);
    EXPECT_EQ(All(checks.CheckProps(false)), "");
}

TEST_F(HouseChecksTest, ACabinRiderOnItsWayBelongsToTheFloorTheCabinIsGoingTo) {
    HouseChecks checks(W());
    engine::SceneObject* cabin = W().Find("House/Elevator/CabinRail/Cabin");
    ASSERT_NE(cabin, nullptr);
    GravityObject& book = *Book();
    const glm::vec3 c = cabin->Position();
    book.Owner()->SetPosition({c.x, c.y + 3, book.Owner()->Position().z});
    book.ApplyGravity(false);
    R().StepSeconds(1.5f);
    // The rider rule applies only to objects under the cabin, so the rest proves nothing unless
    // landing made the book its child.
    ASSERT_EQ(book.Owner()->Parent(), cabin) << "the book landed in the cabin";
    App::_Instance->UpperFloor();
    R().StepSeconds(1.3f); // the camera has arrived, the cabin is between the floors
    ASSERT_GT(cabin->Position().y, c.y);
    EXPECT_EQ(All(checks.CheckProps(false)), "");
    // The clean result above means the book's floor already matched the camera's, now 1. Setting
    // it back to 0 names the floor the cabin left.
    book.m_PFloor = 0;
    EXPECT_NE(All(checks.CheckProps(false)).find("rides the cabin to floor 1 but belongs to floor 0"),
              std::string::npos);
}

TEST_F(HouseChecksTest, APlateOverTheShelfsEndCarriesItsCookieAndACookieAboveItIsInTheAir) {
    HouseChecks checks(W());
    engine::SceneObject* plate = W().Find("House/Floor0/Props/Plate");
    engine::SceneObject* cookie = W().Find("House/Floor0/Props/Plate/Cookie (1)");
    ASSERT_TRUE(plate && cookie);
    // The shelf ends at x -9.95: the plate's right foot still stands on it, the cookie reaches past.
    plate->SetPosition({-10.15f, 2.95f, plate->Position().z});
    // The cookie passes because its bottom lies within 0.05 of the plate's bottom; its own ground
    // rays are not consulted.
    EXPECT_EQ(All(checks.CheckProps(false)), "");
    // Off the plate's bottom by more than the tolerance, the cookie loses that exemption and is
    // judged by its own rays.
    cookie->SetLocalPosition(cookie->LocalPosition() + glm::vec3(0, 0.5f, 0));
    EXPECT_NE(All(checks.CheckProps(false)).find("Plate/Cookie (1): in the air"), std::string::npos);
}

TEST_F(HouseChecksTest, SuppliesThatPileUpAreFound) {
    HouseChecks checks(W());
    engine::SceneObject* bowl = W().Find("House/Floor0/Props/FruitBowl");
    ASSERT_NE(bowl, nullptr);
    engine::SceneObject* apple = bowl->Find("Apple");
    ASSERT_NE(apple, nullptr);
    ASSERT_EQ(All(checks.CheckProps(false)), "");

    // A second supply in the same place.
    engine::SceneObject* twin = engine::Instantiate(*apple, apple->Position(), apple->Rotation(), bowl);
    // Supplies are keyed by path and by x and y to three decimals, so the twin is caught because
    // it shares both with the apple.
    EXPECT_NE(All(checks.CheckProps(false)).find("FruitBowl/Apple: two supplies at one place"),
              std::string::npos);
    engine::Destroy(twin);
    R().StepFrame();

    // More free taken fruits listed than the bowl keeps: each lies on the boards, so only the count is wrong.
    auto* limiter = bowl->GetComponent<ObjectInstanceLimiter>();
    ASSERT_NE(limiter, nullptr);
    // `<=` makes one more than the limit: with 10, i runs from 0 to 10 and eleven apples lie from
    // x -12 to -8.
    for (int i = 0; i <= limiter->m_MaxCount; ++i) {
        engine::SceneObject* taken =
            engine::Instantiate(*apple, {-12.0f + 0.4f * float(i), 0.6f, 0}, apple->Rotation(), bowl);
        // Marked this way, a copy is left out of the one-supply-per-place check.
        taken->GetComponent<ObjectInstanceCreator>()->m_Dublicated = true;
        taken->GetComponent<GravityObject>()->EnableGravity(true);
        // With gravity on, CheckProps also asks for a valid floor; without one each copy would add
        // a fault of its own.
        taken->GetComponent<GravityObject>()->m_PFloor = 0;
        limiter->m_FruitList.emplace_back(taken);
    }
    EXPECT_NE(All(checks.CheckProps(false)).find("FruitBowl: keeps 11 free taken items, more than its 10"),
              std::string::npos)
        << All(checks.CheckProps(false));
}

struct LogCase {
    const char* name;
    /// "drag Ball" written this many times in a window of `frames` frames.
    int repeats;
    // Scales the limit only in a busy window; a quiet one keeps its fixed limit and just reports
    // this number.
    int frames;
    bool quiet;
    const char* warning;
    /// Empty: no fault expected.
    const char* fault;
};

void PrintTo(const LogCase& c, std::ostream* os) {
    *os << c.name;
}

class LogRule : public HouseChecksTest, public ::testing::WithParamInterface<LogCase> {};

TEST_P(LogRule, NamesTheLine) {
    // Limits are spelled out here so the table's numbers hold whatever the defaults are.
    HouseCheckOptions options;
    options.m_QuietFloodLimit = 3;
    options.m_BusyLinesPerFrame = 6;
    options.m_ExpectedWarnings = {"a known warning"};
    HouseChecks checks(W(), options);
    const LogCase& c = GetParam();
    for (int i = 0; i < c.repeats; ++i)
        engine::Log("drag Ball");
    if (*c.warning) engine::LogWarning(c.warning);
    const std::string faults = All(checks.CheckLog(c.frames, c.quiet));
    if (!*c.fault)
        EXPECT_EQ(faults, "");
    else
        EXPECT_NE(faults.find(c.fault), std::string::npos) << faults;
    EXPECT_TRUE(engine::LogCapture::Lines().empty()) << "each window starts empty";
}

// The fault comes at the count just past the limit, and once per text. Quiet: 3 lines pass, the
// 4th is a flood. Busy: 60 frames allow 6 * 60 = 360, so five fingers' 300 lines pass and the
// 361st does not.
INSTANTIATE_TEST_SUITE_P(
    HouseChecks, LogRule,
    ::testing::Values(LogCase{"QuietAtTheLimit", 3, 30, true, "", ""},
                      LogCase{"QuietPastTheLimit", 4, 30, true, "",
                              "log: flood: repeated more than 3 times in 30 quiet frames: drag Ball"},
                      LogCase{"FiveFingersDraggingEveryFrame", 5 * 60, 60, false, "", ""},
                      LogCase{"BusyPastTheLimit", 6 * 60 + 1, 60, false, "",
                              "log: flood: repeated more than 360 times in 60 frames"},
                      LogCase{"UnexpectedWarning", 1, 30, true, "Ball: no ground",
                              "log: unexpected warning: Ball: no ground"},
                      LogCase{"ExpectedWarning", 1, 30, true, "here is a known warning", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoakDriverTest, TheSameSeedPlaysTheSameSession) {
    // Each run gets its own runtime and returns the final frame, the remembered gestures and one
    // further draw as a single comparable text.
    auto run = [](uint32_t seed) {
        engine::HeadlessRuntime runtime;
        engine::LogCapture::SetEcho(false);
        SoakOptions options;
        options.m_Seed = seed;
        options.m_Frames = 900;
        options.m_CheckEvery = 300;
        SoakDriver driver(runtime, options);
        const SoakResult r = driver.Run();
        std::string out = std::to_string(r.m_Frame);
        for (const std::string& g : r.m_RecentGestures)
            out += "\n" + g;
        // The house's own chances replay too: the next draw of a stream is the same.
        out += "\nnext draw " +
               std::to_string(
                   engine::RandomStream("soak.replay", engine::RandomStream::Unseeded::Entropy).Engine()());
        return out;
    };
    const std::string first = run(7);
    // Replayed in the same process, so state left behind by the first run would show up as a
    // difference too.
    EXPECT_EQ(first, run(7));
    // Guards against a record that ignores the seed. The two sessions even head for different
    // entries: 7 % 8 picks Floor4a, 8 % 8 picks Floor1.
    EXPECT_NE(first, run(8));
}

} // namespace
} // namespace kivo
