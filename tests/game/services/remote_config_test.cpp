/*
 * Checks how remote values are layered: the defaults, then the file kept from an earlier fetch,
 * then the server's answer, with a bad value dropped alone and the one beneath it left in use. The
 * table tests merge texts into RemoteValues directly, while the fetch tests put an
 * InitRemoteConfig into a headless world and step frames until it has fetched or logged its
 * failure. The values, the fetched flag and the notification are static and shared between tests,
 * so ContentTest calls ResetValues before and after each of its tests.
 */
#include "game/services/remote_config.h"

#include <gtest/gtest.h>

#include "content_fixture.h"

namespace kivo::test {
namespace {

using C = InitRemoteConfigBase;

// Writes the file of kept values as if an earlier run had fetched them. It has to be called before
// StartConfig, so that the component finds the file when it starts.
void KeepFile(const std::string& json) {
    ASSERT_TRUE(engine::WriteUserFile("", C::kStoreFile,
                                      std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size())));
}

// Counts since the last LogCapture::Clear(), so a test that compares the count must clear the log
// first.
int Warnings() {
    int n = 0;
    for (const engine::LogLine& l : engine::LogCapture::Lines())
        n += l.level == engine::LogLevel::Warning;
    return n;
}

} // namespace

TEST(RemoteValuesTable, HoldsTheDefaultsAndNoRetryCountSoRequestsKeepTheRunnersDefault) {
    // The values are static, and an earlier test in the same process may have changed them.
    C::ResetValues();
    const RemoteValues& v = C::Values();
    EXPECT_EQ(v.FindInt("PushNotificationVesion"), 0);
    EXPECT_EQ(v.FindInt("SideBanerVersion"), 0);
    EXPECT_EQ(v.FindInt("MoreAppsIconVersion"), 0);
    EXPECT_EQ(v.FindInt("ActivateXmasEvent"), 0);
    EXPECT_EQ(v.FindInt("CrossPromoteUnlockTime"), 20);
    EXPECT_EQ(v.FindBool("CanWatchAds"), false);
    EXPECT_EQ(v.FindText("AdsPriority"),
              R"({"m_Data":[{"m_Name":"IRONSOURCE","m_Count":2},{"m_Name":"CROSSPROMO","m_Count":1}]})");
    // The table has no entry for the retry count, which is what makes RequestRetryTimes() fall
    // back to DefaultTries.
    EXPECT_FALSE(v.FindInt("RequestRetryTimes"));
    EXPECT_EQ(C::RequestRetryTimes(), ServerRequestConstant::DefaultTries);
}

struct MergeCase {
    const char* name;
    const char* document;
    const char* value;
    std::optional<RemoteValue> expected; // nullopt: the default stays
    // The exact number of warnings; a null or an unknown name is passed over silently.
    int warnings;
};

// Texts that spell a number or a bool are converted, but nothing is rounded or clamped: 2.5 is
// refused, and so are 1e10 and 3000000000, both above the int32 limit of 2147483647. The retry
// count has a narrower range of its own, which refuses -1 and 100000. A document given for a text
// value is stored as compact JSON, so the space after the colon is gone from AdsPriority.
const MergeCase kMergeCases[] = {
    {"IntFromNumber", R"({"MoreAppsVersion": 7})", "MoreAppsVersion", RemoteValue(int32_t(7)), 0},
    {"IntFromText", R"({"MoreAppsVersion": "12"})", "MoreAppsVersion", RemoteValue(int32_t(12)), 0},
    {"IntNotANumber", R"({"MoreAppsVersion": "seven"})", "MoreAppsVersion", std::nullopt, 1},
    {"IntTooLarge", R"({"MoreAppsVersion": 1e10})", "MoreAppsVersion", std::nullopt, 1},
    {"IntBeyondInt32", R"({"MoreAppsVersion": 3000000000})", "MoreAppsVersion", std::nullopt, 1},
    {"IntWithAFraction", R"({"CrossPromoteUnlockTime": 2.5})", "CrossPromoteUnlockTime", std::nullopt, 1},
    {"BoolFromText", R"({"CanWatchAds": "true"})", "CanWatchAds", RemoteValue(true), 0},
    {"BoolFromOne", R"({"CanWatchAds": 1})", "CanWatchAds", RemoteValue(true), 0},
    {"BoolFromTwo", R"({"CanWatchAds": 2})", "CanWatchAds", std::nullopt, 1},
    {"TextFromDocument", R"({"AdsPriority": {"m_Data": []}})", "AdsPriority",
     RemoteValue(std::string(R"({"m_Data":[]})")), 0},
    {"RetryCountInRange", R"({"RequestRetryTimes": 2})", "RequestRetryTimes", RemoteValue(int32_t(2)), 0},
    {"RetryCountNegative", R"({"RequestRetryTimes": -1})", "RequestRetryTimes", std::nullopt, 1},
    {"RetryCountHuge", R"({"RequestRetryTimes": 100000})", "RequestRetryTimes", std::nullopt, 1},
    {"NullKeepsTheDefault", R"({"CrossPromoteUnlockTime": null})", "CrossPromoteUnlockTime", std::nullopt, 0},
    {"UnknownNamesAreIgnored", R"({"SomethingElse": {"deep": [1]}})", "CrossPromoteUnlockTime", std::nullopt,
     0},
};

class RemoteValueMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(RemoteValueMerge, TakesAGoodValueAndDropsABadOneAloneWithAWarning) {
    engine::LogCapture::SetEcho(false);
    engine::LogCapture::Clear();
    const MergeCase& c = GetParam();
    RemoteValues v = RemoteValues::Defaults();
    RemoteValues untouched = RemoteValues::Defaults();
    // A good value next to the one under test always gets through.
    std::string doc = c.document;
    // Position 1 is just behind the opening brace: {"CanWatchAds": 2} becomes {"SideBanerVersion":
    // 3, "CanWatchAds": 2}. The trailing comma needs a member after it, so a case's document must
    // not be an empty object.
    doc.insert(1, R"("SideBanerVersion": 3, )");
    ASSERT_TRUE(v.Merge(doc, "answer.json"));
    EXPECT_EQ(v.FindInt("SideBanerVersion"), 3);
    // The type of the value under test differs by case, so the three finders are tried in turn.
    // Nothing comes back for a name without a value, such as the retry count in the defaults.
    const auto read = [&](const RemoteValues& r) -> std::optional<RemoteValue> {
        if (auto i = r.FindInt(c.value)) return RemoteValue(*i);
        if (auto b = r.FindBool(c.value)) return RemoteValue(*b);
        if (auto t = r.FindText(c.value)) return RemoteValue(*t);
        return std::nullopt;
    };
    // A dropped value is compared with the defaults and not with nothing: CrossPromoteUnlockTime
    // must still read 20 after 2.5 was refused.
    EXPECT_EQ(read(v), c.expected ? c.expected : read(untouched));
    EXPECT_EQ(Warnings(), c.warnings);
    // The warning has to name the value it dropped, and it must be the last line logged.
    if (c.warnings) EXPECT_NE(engine::LogCapture::Lines().back().text.find(c.value), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoteValueMerge, ::testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RemoteValueMerge, TextThatIsNotAnObjectOfValuesTakesNothing) {
    for (const char* text : {"", "[1, 2]", "42", "{\"MoreAppsVersion\": ", "<html></html>"}) {
        RemoteValues v = RemoteValues::Defaults();
        std::string error;
        EXPECT_FALSE(v.Merge(text, "x", &error)) << text;
        EXPECT_FALSE(error.empty());
        // Comparing the whole table shows that a refused text changes no value at all.
        EXPECT_EQ(v.ToJson(), RemoteValues::Defaults().ToJson());
    }
}

// ---- the fetch at start ---------------------------------------------------------------------------------

class RemoteConfigFetch : public ContentTest {
protected:
    InitRemoteConfig* StartConfig() {
        auto* c = W().CreateObject("RemoteConfig")->AddComponent<InitRemoteConfig>();
        // Keeps the case of the held answer short. It is set before any frame is stepped.
        c->m_TimeoutSeconds = 0.5f;
        return c;
    }
    // A failed fetch leaves m_DataFetched false, just as one still under way does, so failure is
    // recognised by its log line. The prefix must match the component's message, or failing cases
    // wait until StepUntil gives up.
    bool Settled() {
        return StepUntil(
            [&] { return C::m_DataFetched || CountLines("the remote values could not be fetched") > 0; });
    }
};

TEST_F(RemoteConfigFetch, AGoodAnswerOverridesTheKeptValuesIsKeptAndRaisesTheNotificationOnce) {
    KeepFile(R"({"MoreAppsVersion": 2, "CrossPromoteUnlockTime": 40})");
    m_Server.Set("/RemoteConfig", {.body = R"({"MoreAppsVersion": 3, "ActivateXmasEvent": "oops"})"});
    std::vector<bool> raised;
    // Subscribed before the start so that the notification cannot be missed. The handle must live
    // as long as the test, since losing it removes the handler.
    RemoteConfigSubscription sub = C::m_OnDataFetched.Add([&](bool fresh) { raised.push_back(fresh); });
    StartConfig();
    ASSERT_TRUE(Settled());

    EXPECT_TRUE(C::m_DataFetched);
    EXPECT_EQ(raised, std::vector<bool>{true});
    EXPECT_EQ(C::Values().GetInt("MoreAppsVersion"), 3);
    EXPECT_EQ(C::Values().GetInt("CrossPromoteUnlockTime"), 40); // from the kept file
    EXPECT_EQ(C::Values().GetInt("ActivateXmasEvent"), 0);       // the bad one alone dropped
    // Merging the file into fresh defaults shows that the 3 was written to disk and is not just in
    // the values in use.
    RemoteValues kept = RemoteValues::Defaults();
    auto bytes = engine::ReadUserFile("", C::kStoreFile);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(kept.Merge(std::string(bytes->begin(), bytes->end()), "kept"));
    EXPECT_EQ(kept.GetInt("MoreAppsVersion"), 3);
}

struct SilentServer {
    const char* name;
    Route route;
};

// Where a body carries MoreAppsVersion it says 9, so a value taken from a refused answer would
// show against the expected 0. CutOff sends 10 bytes of a longer announced body. Huge is valid
// JSON with 102400 bytes of filler, so its size alone can be the reason for refusing it.
const SilentServer kSilentServers[] = {
    {"NotFound", {.status = 404, .body = "{}"}},
    {"BrokenJson", {.body = R"({"MoreAppsVersion": 9,)"}},
    {"NotAnObject", {.body = "[9]"}},
    {"AWebPage", {.body = "<html>hello</html>", .contentType = "text/html"}},
    {"CutOff", {.body = R"({"MoreAppsVersion": 9, "CrossPromoteUnlockTime": 99})", .cutAfter = 10}},
    {"Huge", {.body = "{\"MoreAppsVersion\": 9, \"x\": \"" + std::string(100 << 10, 'x') + "\"}"}},
    {"TimesOut", {.body = R"({"MoreAppsVersion": 9})", .held = true}},
};

class SilentRemoteConfig : public RemoteConfigFetch, public ::testing::WithParamInterface<SilentServer> {};

TEST_P(SilentRemoteConfig, LeavesTheDefaultsAndTheKeptValuesInUseAndNothingFetched) {
    // The retry count in the file already applies to this fetch: 1 retry makes 2 hits on the
    // server. It also keeps the failing cases short.
    KeepFile(R"({"RequestRetryTimes": 1, "CrossPromoteUnlockTime": 30})");
    m_Server.Set("/RemoteConfig", GetParam().route);
    int raised = 0;
    RemoteConfigSubscription sub = C::m_OnDataFetched.Add([&](bool) { ++raised; });
    StartConfig();
    ASSERT_TRUE(Settled());
    EXPECT_FALSE(C::m_DataFetched);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(m_Server.Hits("/RemoteConfig"), 2); // the kept retry count: one retry
    EXPECT_EQ(C::Values().GetInt("MoreAppsVersion"), 0);
    EXPECT_EQ(C::Values().GetInt("CrossPromoteUnlockTime"), 30);
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentRemoteConfig, ::testing::ValuesIn(kSilentServers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteConfigFetch, WithoutAServerNothingIsSentAndTheKeptFileStillCounts) {
    // Takes back the base address that SetUp has set.
    engine::ClearServerBase();
    KeepFile(R"({"CrossPromoteUnlockTime": 31, "CanWatchAds": "maybe"})");
    StartConfig();
    // There is no outcome to wait for here, so a few frames give a request the chance to show up.
    Frames(5);
    EXPECT_EQ(m_Server.Seen().size(), 0u);
    EXPECT_EQ(C::Values().GetInt("CrossPromoteUnlockTime"), 31);
    EXPECT_EQ(C::Values().GetBool("CanWatchAds"), false);
    EXPECT_FALSE(C::m_DataFetched);
}

TEST(RemoteConfigNotification, AHandlerWhoseHandleIsGoneIsNeverCalledAndOneMayDropAnother) {
    int first = 0, second = 0;
    RemoteConfigSubscription a, b;
    a = C::m_OnDataFetched.Add([&](bool) {
        // Runs in the middle of Raise and drops a handler that is still to be called. That one
        // must be skipped in the same round, so second stays 0.
        ++first;
        b.Reset();
    });
    b = C::m_OnDataFetched.Add([&](bool) { ++second; });
    // Counted with a and b in place. It is compared relatively, because the notification is static
    // and may hold other handlers.
    const size_t before = C::m_OnDataFetched.Count();
    C::m_OnDataFetched.Raise(true);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    {
        // The handle dies at the end of this block and takes its handler along; the second Raise
        // would otherwise count it in second.
        RemoteConfigSubscription scoped = C::m_OnDataFetched.Add([&](bool) { ++second; });
    }
    a.Reset();
    C::m_OnDataFetched.Raise(true);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    // b was dropped during the first Raise, a by Reset(), and the scoped handler came and went
    // after the count, which leaves two fewer.
    EXPECT_EQ(C::m_OnDataFetched.Count(), before - 2);
}

} // namespace kivo::test
