/*
 * Drives SettingsStore through its public calls and checks what a later reader of the same file
 * gets. The usual path is Open, some setters, Save, sometimes Flush, then a second store or
 * another process opening that path and comparing values. Save hands back a number that
 * SaveOutcome takes, while Flush tells whether the write got to disk. Expected warnings are
 * counted through LogCapture, which is cleared just before the step under test so earlier messages
 * don't count. Two tables of bad input, one for file entries and one for setter calls, feed the
 * parameterised suites.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/core/log.h"
#include "engine/settings/settings_store.h"
#include "support/headless_fixture.h"
#include "support/run_kivo.h"
#include "support/scratch_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
class SettingsTest : public HeadlessTest {
protected:
    // The file name matters beyond this helper: the corrupt-file test looks for siblings that
    // begin with the same "prefs.json".
    std::string File() { return (fs::path(R().DataFolderPath()) / "prefs.json").string(); }
};

// Runs `body` in a child process and waits for it; the child's exit code is returned.
template <class F> int InChild(F body) {
    pid_t pid = fork();
    if (pid == 0) {
        body();
        // Reached only if the body returns. _exit skips static destructors and atexit handlers, so
        // the forked copy of the test runner never reports results or goes on to run further
        // tests.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which no real exit code can equal because those lie
    // between 0 and 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST_F(SettingsTest, EveryValueTypeSurvivesASaveAndANewProcess) {
    const std::string path = File();
    // A separate process proves the values come from the file and not from memory shared between
    // stores. _exit doesn't run the destructor of s, so Flush has to confirm the write before the
    // child ends. Exit code 1 makes the assertion fail here, ahead of the less telling value
    // checks below.
    ASSERT_EQ(InChild([&] {
                  SettingsStore s;
                  s.Open(path);
                  s.SetInt("同意隐私", 1);
                  s.SetInt("RateShowedCount", -7);
                  s.SetFloat("TimeShowedRate", 123.25f);
                  s.SetString("MailChimpService", "{\"queue\":[\"a@b.c\"]} ünï");
                  s.SetString("Empty", "");
                  _exit(s.Save() && s.Flush() ? 0 : 1);
              }),
              0);
    SettingsStore s;
    s.Open(path);
    EXPECT_EQ(s.GetInt("同意隐私"), 1);
    EXPECT_EQ(s.GetInt("RateShowedCount"), -7);
    EXPECT_FLOAT_EQ(s.GetFloat("TimeShowedRate"), 123.25f);
    EXPECT_EQ(s.GetString("MailChimpService"), "{\"queue\":[\"a@b.c\"]} ünï");
    EXPECT_TRUE(s.HasKey("Empty"));
    // The fallback "x" tells a stored empty text from a missing key; without it both would read as
    // "".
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
    // Store a is still alive and has not saved, so b sees only what is on disk.
    b.Open(path);
    EXPECT_FALSE(b.HasKey("Rated"));
}

TEST_F(SettingsTest, CorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
    const std::string path = File();
    // Cut off inside a member name, so it can't parse as JSON. It already mentions "Rated", which
    // would show up in the HasKey check if a partial read were kept.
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
        // rfind with position 0 can match only at the start, which makes this a prefix test. The
        // rest of the name is left open.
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
    // Save returns a number, and anything but 0 means the save was accepted. No Flush follows, so
    // the next Open also has to see a save that was only just handed over.
    EXPECT_TRUE(s.Save());
    SettingsStore again;
    again.Open(path);
    EXPECT_EQ(again.GetInt("Rated"), 1);
}

TEST_F(SettingsTest, KillingSaveMidwayNeverLeavesATornFile) {
    const std::string path = File();
    // Two recognisable versions, large enough that a write takes a while.
    auto fill = [](SettingsStore& s, int version) {
        // 400 text entries plus "version" give the 401 entries checked after each kill. Version 0
        // fills the texts with 'a' and version 1 with 'b'.
        for (int i = 0; i < 400; ++i)
            s.SetString("key" + std::to_string(i), std::string(64, char('a' + version)));
        s.SetInt("version", version);
    };
    {
        SettingsStore s;
        s.Open(path);
        fill(s, 0);
        ASSERT_TRUE(s.Save());
        ASSERT_TRUE(s.Flush()); // on disk before the first child starts
    }
    // A fixed seed repeats the same sequence of delays on each run, though the moment the kill
    // lands still depends on scheduling.
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        pid_t pid = fork();
        if (pid == 0) {
            SettingsStore s;
            s.Open(path);
            // Alternates 1, 0, 1, 0 without end, so the child leaves this loop only when it is
            // killed. It must not return, or it would carry on as a second test runner.
            for (int v = 1;; v = 1 - v) {
                fill(s, v);
                // No Flush here, so the kill may land before, during or after a write.
                s.Save();
            }
        }
        // Waits between 200 and 3199 microseconds, which spreads the kills over opening, filling
        // and saving.
        usleep(200 + rng() % 3000);
        kill(pid, SIGKILL);
        // Reaps the child and makes sure it is gone before the file is read; otherwise it could
        // still be writing during the check.
        waitpid(pid, nullptr, 0);
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        // A torn file would make parse throw. Either version is acceptable, since the kill may
        // come before or after a save lands, but the entry count must be complete.
        ASSERT_NO_THROW({
            auto j = nlohmann::json::parse(text);
            int v = j["values"]["version"]["value"];
            EXPECT_TRUE(v == 0 || v == 1);
            EXPECT_EQ(j["values"].size(), 401u);
        }) << "round "
           << round;
    }
}

TEST_F(SettingsTest, SavesLandInOrderAndTheLastOneWins) {
    const std::string path = File();
    SettingsStore s;
    s.Open(path);
    uint64_t last = 0;
    for (int i = 1; i <= 200; ++i) {
        s.SetInt("count", i);
        // Seven keys are overwritten in turn. Since 200 % 7 is 4, the last round writes 200
        // characters to "text4", the length checked at the end.
        s.SetString("text" + std::to_string(i % 7), std::string(size_t(i), 'x'));
        const uint64_t n = s.Save();
        // Save numbers must grow strictly, because SaveOutcome uses them to tell which saves a
        // later file covers.
        EXPECT_GT(n, last);
        last = n;
    }
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(s.SaveOutcome(last), true);
    EXPECT_EQ(s.SaveOutcome(1), true) << "an earlier save is held by the later file";
    SettingsStore again;
    again.Open(path);
    EXPECT_EQ(again.GetInt("count"), 200);
    EXPECT_EQ(again.GetString("text4").size(), 200u);
}

TEST_F(SettingsTest, AnotherStoreOpeningTheFileReadsTheSaveJustHandedOver) {
    const std::string path = File();
    SettingsStore a;
    a.Open(path);
    std::string big(200000, 'q'); // a write that takes a while
    a.SetString("doc", big);
    a.SetInt("version", 3);
    a.Save();
    // Opened while a is still alive and without a Flush, so neither a destructor nor an explicit
    // wait can have finished the write first.
    SettingsStore b;
    b.Open(path);
    EXPECT_EQ(b.GetInt("version"), 3);
    EXPECT_EQ(b.GetString("doc"), big);
}

TEST_F(SettingsTest, ARefusedWriteIsReportedAsRefusedAndLoggedOnTheMainThread) {
    // The "gone" folder does not exist yet, so the first write has nowhere to go.
    const std::string path = (fs::path(R().DataFolderPath()) / "gone" / "prefs.json").string();
    LogCapture::Clear();
    SettingsStore s;
    s.Open(path);
    s.SetInt("Rated", 1);
    const uint64_t n = s.Save();
    // The save still gets a number: the failure shows only once the write has been tried, through
    // Flush and SaveOutcome.
    ASSERT_NE(n, 0u);
    EXPECT_FALSE(s.Flush());
    EXPECT_EQ(s.SaveOutcome(n), false);
    EXPECT_EQ(LogCapture::Count("Settings could not be saved"), 1);

    fs::create_directories(fs::path(path).parent_path());
    // Nothing was set since the refused save. The store writes all its values again, which is why
    // the outcome of n turns from false to true.
    const uint64_t again = s.Save();
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(s.SaveOutcome(again), true);
    EXPECT_EQ(s.SaveOutcome(n), true) << "the later file holds the refused save's values too";
}

TEST_F(SettingsTest, AStoreWithoutAFileHasNothingToSave) {
    SettingsStore s;
    s.SetInt("Rated", 1);
    // 0 stands for no save at all, which is what lets other tests use the result of Save as a
    // condition.
    EXPECT_EQ(s.Save(), 0u);
    EXPECT_EQ(s.SaveOutcome(0), false);
}

namespace {
// The entry is raw JSON pasted into a file, so it can hold values no setter would accept.
struct BadEntry {
    const char* name;
    std::string entry; // the value of "Bad" in the file
    const char* why;   // part of the warning
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of BadEntry. Failures then show the case name instead of the raw bytes of the struct.
void PrintTo(const BadEntry& c, std::ostream* os) {
    *os << c.name;
}

// Range cases sit just beyond a type. 1e39 fits a double but not a float, whose largest value is
// about 3.4e38. 4294967296 is 2^32 and would become 0 if cut to 32 bits. -1e400 fits no double, so
// its warning gives a position in the text instead of a value.
const BadEntry kBadEntries[] = {
    {"ReproFloatOutOfRange", R"({"type":"float","value":1e39})",
     "expected a number within float range, got 1e+39"},
    {"ReproIntOutOfRange", R"({"type":"int","value":1e30})",
     "expected an integer in the int range, got 1e+30"},
    {"IntBeyondInt32", R"({"type":"int","value":4294967296})", "expected an integer in the int range"},
    {"IntFraction", R"({"type":"int","value":2.5})", "expected an integer in the int range, got 2.5"},
    {"NumberNoDoubleHolds", R"({"type":"float","value":-1e400})", "got line 1, column"},
    {"NullValue", R"({"type":"int","value":null})", "got null"},
    {"NullEntry", "null", "expected {\"type\": ..., \"value\": ...}, got null"},
    {"WrongKind", R"({"type":"string","value":7})", "expected a text, got 7"},
    {"UnknownType", R"({"type":"bool","value":true})", "unknown type \"bool\""},
    {"NoValue", R"({"type":"float"})", "it has no \"value\""},
    {"TypeNotAString", R"({"type":3,"value":3})", "expected {\"type\""},
};

// SettingsTest is a plain fixture, so the parameter interface has to be added beside it for TEST_P
// to work.
class SettingsBadEntry : public SettingsTest, public ::testing::WithParamInterface<BadEntry> {};
} // namespace

TEST_P(SettingsBadEntry, IsDroppedAloneAndTheNextStartFindsAGoodFile) {
    // The bad entry is written ahead of three good ones, so a reader that gave up at the first
    // problem would lose them.
    const std::string path = File();
    std::ofstream(path) << R"({"version":1,"values":{"Bad":)" << GetParam().entry
                        << R"(,"同意隐私":{"type":"int","value":1},"Rated":{"type":"int","value":1},)"
                        << R"("Volume":{"type":"float","value":0.5}}})";
    LogCapture::Clear();
    SettingsStore s;
    s.Open(path);
    EXPECT_FALSE(s.HasKey("Bad"));
    EXPECT_EQ(s.GetInt("同意隐私"), 1) << "consent survives a bad neighbour";
    EXPECT_EQ(s.GetInt("Rated"), 1);
    EXPECT_FLOAT_EQ(s.GetFloat("Volume"), 0.5f);
    EXPECT_EQ(LogCapture::Count("the entry \"Bad\" is left out"), 1);
    EXPECT_TRUE(LogCapture::Contains(GetParam().why));
    EXPECT_EQ(LogCapture::Count("could not be read"), 0) << "the file is not called corrupt";
    for (auto& e : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos);

    ASSERT_TRUE(s.Save());
    // Cleared after the save so that the last check sees only messages from reopening.
    LogCapture::Clear();
    SettingsStore again;
    again.Open(path);
    EXPECT_EQ(again.GetInt("同意隐私"), 1);
    EXPECT_EQ(LogCapture::Count("Settings"), 0) << "the saved file reads cleanly";
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsBadEntry, ::testing::ValuesIn(kBadEntries),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
// Here key is the text expected in the log, not always the key passed to the setter: a byte that
// is not UTF-8 appears escaped, as in the four characters \xfe.
struct RefusedSet {
    const char* name;
    std::function<void(SettingsStore&)> set;
    const char* key;
    const char* why;
};
void PrintTo(const RefusedSet& c, std::ostream* os) {
    *os << c.name;
}

// The setters touch "Volume" and "Name", which the test fills beforehand, so a refused call that
// still changed something would be noticed. StringPastUnicode encodes 0x110000, one past the last
// code point.
const RefusedSet kRefusedSets[] = {
    {"FloatNaN", [](SettingsStore& s) { s.SetFloat("Volume", std::nanf("")); }, "Volume", "NaN"},
    {"FloatInfinite", [](SettingsStore& s) { s.SetFloat("Volume", INFINITY); }, "Volume",
     "an infinite value"},
    {"FloatMinusInfinite", [](SettingsStore& s) { s.SetFloat("Volume", -INFINITY); }, "Volume",
     "an infinite"},
    {"StringLoneByte", [](SettingsStore& s) { s.SetString("Name", "Kivo\xff"); }, "Name", "not UTF-8"},
    {"StringOverlong", [](SettingsStore& s) { s.SetString("Name", "\xc0\xaf"); }, "Name", "not UTF-8"},
    {"StringSurrogate", [](SettingsStore& s) { s.SetString("Name", "\xed\xa0\x80"); }, "Name", "not UTF-8"},
    {"StringCutShort", [](SettingsStore& s) { s.SetString("Name", "\xe2\x82"); }, "Name", "not UTF-8"},
    {"StringPastUnicode", [](SettingsStore& s) { s.SetString("Name", "\xf4\x90\x80\x80"); }, "Name",
     "not UTF-8"},
    {"IntKeyNotUtf8", [](SettingsStore& s) { s.SetInt("Rated\xfe", 2); }, "Rated\\xfe",
     "key that is not UTF-8"},
    {"FloatKeyNotUtf8", [](SettingsStore& s) { s.SetFloat("\x80", 2); }, "\\x80", "key that is not UTF-8"},
};

class SettingsRefusedSet : public SettingsTest, public ::testing::WithParamInterface<RefusedSet> {};
} // namespace

TEST_P(SettingsRefusedSet, WarnsOnceKeepsTheOldValueAndSaveStillWorks) {
    const std::string path = File();
    SettingsStore s;
    s.Open(path);
    s.SetFloat("Volume", 0.25f);
    s.SetString("Name", "Kivo ünï 同意 🏠");
    s.SetInt("同意隐私", 1);
    LogCapture::Clear();
    GetParam().set(s);
    EXPECT_EQ(LogCapture::Count("is refused"), 1);
    // Together with the total count above, this shows that the single warning names the right key.
    EXPECT_EQ(LogCapture::Count(std::string("\"") + GetParam().key + "\" is refused"), 1);
    EXPECT_TRUE(LogCapture::Contains(GetParam().why));
    EXPECT_FLOAT_EQ(s.GetFloat("Volume"), 0.25f);
    EXPECT_EQ(s.GetString("Name"), "Kivo ünï 同意 🏠");
    ASSERT_TRUE(s.Save());
    SettingsStore again;
    again.Open(path);
    EXPECT_EQ(again.GetInt("同意隐私"), 1);
    EXPECT_FLOAT_EQ(again.GetFloat("Volume"), 0.25f);
    EXPECT_EQ(again.GetString("Name"), "Kivo ünï 同意 🏠");
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsRefusedSet, ::testing::ValuesIn(kRefusedSets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, ExtremeValuesThatFitRoundTripExactly) {
    const std::string path = File();
    SettingsStore s;
    s.Open(path);
    s.SetInt("Min", INT32_MIN);
    s.SetInt("Max", INT32_MAX);
    s.SetFloat("Big", FLT_MAX);
    s.SetFloat("Tiny", -FLT_TRUE_MIN);
    ASSERT_TRUE(s.Save());
    SettingsStore again;
    again.Open(path);
    EXPECT_EQ(again.GetInt("Min"), INT32_MIN);
    EXPECT_EQ(again.GetInt("Max"), INT32_MAX);
    // Exact comparison is needed. EXPECT_FLOAT_EQ allows a few representable steps of difference,
    // so it would accept 0 in place of the smallest denormal below.
    EXPECT_EQ(again.GetFloat("Big"), FLT_MAX);
    EXPECT_EQ(again.GetFloat("Tiny"), -FLT_TRUE_MIN);
}

TEST_F(SettingsTest, TextThatIsNoSettingsDocumentIsRefusedWhole) {
    // In turn: an array at the top, no "values", "values" of the wrong kind, very deep unclosed
    // nesting, and a byte that is not UTF-8.
    for (const std::string text :
         {std::string("[1]"), std::string(R"({"version":1})"), std::string(R"({"values":[]})"),
          std::string(200000, '['), std::string("\xff")}) {
        SettingsStore s;
        // Set before loading so the test can tell an emptied store from one the failed load left
        // as it was.
        s.SetInt("Left", 1);
        std::string error;
        EXPECT_FALSE(s.LoadText(text, "test", &error)) << text.substr(0, 20);
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(s.HasKey("Left")) << "the store starts empty";
    }
}

TEST(SettingsStart, AHeadlessRunReadsItsSettingsOnceAndKeepsTheGoodEntries) {
    const fs::path dir = MakeScratchDir("kivo-settings-start");
    std::ofstream(dir / "settings.json")
        << R"({"version":1,"values":{"Volume":{"type":"float","value":1e39},"同意隐私":{"type":"int","value":1}}})";
    const std::string out = test::RunKivo("--headless --frames 1 --data " + dir.string()).output;
    // Counts occurrences by searching again from one past the last hit. A second warning would
    // mean the program had read the settings twice.
    size_t warnings = 0;
    for (size_t at = out.find("the entry \"Volume\" is left out"); at != std::string::npos;
         at = out.find("the entry \"Volume\" is left out", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << out;
    EXPECT_EQ(out.find("could not be read"), std::string::npos) << out;
    SettingsStore s;
    // Opened after the program has ended, so this reads whatever the run left on disk.
    s.Open((dir / "settings.json").string());
    EXPECT_EQ(s.GetInt("同意隐私"), 1) << "consent is never lost to a bad neighbour";
    fs::remove_all(dir);
}
