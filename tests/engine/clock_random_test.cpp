// The wall clock, the random streams and the server base a scripted run can pin.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/platform/deployment.h"
#include "support/headless_fixture.h"

using namespace engine;

namespace {
// One row feeds text to ParseUtcTime; utc is the exact string FormatUtcTime must give back for the
// parsed time.
struct TimeCase {
    const char* text;
    const char* utc; // nullptr: refused
};
// gtest finds this through argument-dependent lookup, so it has to stay in the namespace of
// TimeCase to be used in failure messages.
void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << c.text;
}
class UtcTimes : public ::testing::TestWithParam<TimeCase> {};

// An offset is taken off to reach UTC: 10:00 at +01:00 is 09:00Z, while 23:30 at -05:30 gains five
// and a half hours and lands at 05:00 in the next year.
const TimeCase kTimes[] = {
    {"2026-12-24T10:00:00Z", "2026-12-24T10:00:00Z"},
    {"2024-02-29T23:59:59Z", "2024-02-29T23:59:59Z"},
    {"2026-12-24T10:00:00+01:00", "2026-12-24T09:00:00Z"},
    {"2026-12-31T23:30:00-05:30", "2027-01-01T05:00:00Z"},
    {"2026-02-29T10:00:00Z", nullptr},
    {"2026-13-01T10:00:00Z", nullptr},
    {"2026-12-24T24:00:00Z", nullptr},
    {"2026-12-24 10:00:00Z", nullptr},
    {"2026-12-24T10:00:00", nullptr},
    {"2026-12-24T10:00:00+1:00", nullptr},
    {"1969-12-31T23:59:59Z", nullptr},
    {"", nullptr},
};
// Test names may hold only letters, digits and underscores, so the index stands in for the time
// text and keeps the names unique.
INSTANTIATE_TEST_SUITE_P(Clock, UtcTimes, ::testing::ValuesIn(kTimes), [](const auto& info) {
    return "Case" + std::to_string(info.index) + (info.param.utc ? "Read" : "Refused");
});
} // namespace

TEST_P(UtcTimes, ParseStrictly) {
    const auto t = ParseUtcTime(GetParam().text);
    if (!GetParam().utc) {
        EXPECT_FALSE(t);
        return;
    }
    // Has to be fatal, since the next line dereferences the result.
    ASSERT_TRUE(t);
    EXPECT_EQ(FormatUtcTime(*t), GetParam().utc);
}

TEST(WallClock, APinnedClockMovesOnlyWithTheFrames) {
    HeadlessOptions opts;
    opts.now = ParseUtcTime("2026-12-24T10:00:00Z");
    {
        // The pin lasts as long as this runtime, so the inner block must end before the system
        // clock is checked again.
        HeadlessRuntime rt(opts);
        EXPECT_TRUE(WallClockPinned());
        EXPECT_EQ(WallClockNow(), *opts.now);
        // 1/60 s is no whole number of clock ticks: cut to 16666 us a frame, 5400 frames would
        // give 89.9964 s instead of 90.
        rt.StepFrames(60 * 90); // 90 s of 1/60 s frames must add up without drifting
        EXPECT_EQ(FormatUtcTime(WallClockNow()), "2026-12-24T10:01:30Z");
        AdvanceWallClock(-5);
        EXPECT_EQ(FormatUtcTime(WallClockNow()), "2026-12-24T10:01:30Z") << "never runs backwards";
    }
    EXPECT_FALSE(WallClockPinned()) << "the runtime gives the system clock back";
    // The two clocks may be read in either order, so the gap can have either sign.
    const auto gap = std::chrono::abs(WallClockNow() - std::chrono::system_clock::now());
    EXPECT_LT(gap, std::chrono::seconds(5));
}

namespace {
// Takes the stream by reference and uses up n values, so a second call carries on where the first
// stopped unless the stream is reseeded between them.
std::vector<uint32_t> Draw(RandomStream& s, int n = 4) {
    std::vector<uint32_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back(s.Engine()());
    return v;
}
} // namespace

TEST(RandomStreams, OneRunSeedRepeatsEveryStreamAndKeepsThemApart) {
    RandomStream a("a", RandomStream::Unseeded::Entropy), b("b", RandomStream::Unseeded::Entropy);
    // Both streams exist before this call, so the run seed has to reach streams that were already
    // built.
    SeedRandomStreams(42);
    const auto first = Draw(a);
    const auto other = Draw(b);
    // Stream a is four values in by now; without a restart the next draw would give values five to
    // eight.
    SeedRandomStreams(42);
    EXPECT_EQ(Draw(a), first) << "the same seed restarts a stream already in use";
    EXPECT_NE(other, first) << "streams with different names differ";
    SeedRandomStreams(43);
    EXPECT_NE(Draw(a), first);
    EXPECT_EQ(StreamSeed("particles", 5), StreamSeed("particles", 5));
    EXPECT_NE(StreamSeed("particles", 5), StreamSeed("particles", 6)) << "each system keeps its own seed";
    // The run seed is shared by the whole process and would otherwise leak into later tests.
    UnseedRandomStreams();
}

TEST(RandomStreams, WithoutARunSeedEachKeepsItsOwnStart) {
    UnseedRandomStreams();
    RandomStream fixed("cars", RandomStream::Unseeded::Fixed);
    // A default-built std::mt19937 has a seed set by the standard, so it can serve as the
    // reference for a Fixed stream.
    std::mt19937 reference;
    EXPECT_EQ(fixed.Engine()(), reference());
    EXPECT_EQ(StreamSeed("particles", 5), 5u) << "a particle system's own seed is used as it stands";
    // One value has already been drawn, so this also shows that Seed starts the sequence afresh.
    fixed.Seed(9);
    std::mt19937 nine(9);
    EXPECT_EQ(fixed.Engine()(), nine()) << "a test's own seed holds";
}

TEST(RandomStreams, TheRuntimeSeedsAndUnseeds) {
    HeadlessOptions opts;
    opts.seed = 7;
    {
        HeadlessRuntime rt(opts);
        EXPECT_EQ(RandomStreamsSeed(), 7u);
    }
    EXPECT_FALSE(RandomStreamsSeed());
}

TEST(ServerBase, TakesPlainHttpAddressesOnly) {
    struct Case {
        const char* url;
        const char* base; // nullptr: refused
    } cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://test.example/api/", "https://test.example/api"},
        {"https://test.example", "https://test.example"},
        {"ftp://test.example", nullptr},
        {"http://", nullptr},
        {"https://evil.example\\@good.example/", nullptr},
        {"https://user@good.example/", nullptr},
        {"http://[]/", nullptr},
        {"http://host:99999999/", nullptr},
        {"http://host:0/", nullptr},
        {"http://host:/", nullptr},
        {"http://host/a?key=1", nullptr},
        {"http://host/a#top", nullptr},
        {"http://host/a b", nullptr},
        {"http://.host/", nullptr},
        {"HTTP://host/", nullptr},
    };
    ClearServerBase();
    for (const Case& c : cases) {
        // SetServerBase returns an error or nothing. Setting a known base before each row shows
        // whether a refusal left it alone, and stops a row from passing on the previous row's
        // result.
        ASSERT_FALSE(SetServerBase("http://before.example"));
        const auto err = SetServerBase(c.url);
        if (c.base) {
            // The message, and with it *err, is evaluated only when the check fails, which is when
            // err holds a value.
            EXPECT_FALSE(err) << c.url << ": " << *err;
            EXPECT_EQ(ServerBase(), c.base);
        } else {
            EXPECT_TRUE(err) << c.url;
            EXPECT_EQ(ServerBase(), "http://before.example")
                << "a refused address changes nothing: " << c.url;
        }
    }
    ClearServerBase();
    EXPECT_EQ(ServerBase(), "");
}
