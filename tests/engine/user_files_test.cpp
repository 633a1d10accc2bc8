/*
 * Checks how names from outside become file names and how file content reaches the disk.
 * SafeFileName is run over a table of fixed inputs, groups of similar names and seeded random
 * text, with ExpectSafe applying the shared rules. The write tests run WriteFileAtomic on a real
 * folder, twice from a forked child whose limits or user make the write fail, and compare the old
 * content and the exact list of entries left behind. The last group goes through the user file
 * calls, which join a checked folder with a reduced name inside the data folder of the running
 * fixture.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>

#include "engine/core/log.h"
#include "engine/platform/user_files.h"
#include "engine/settings/settings_store.h"
#include "support/headless_fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// "#" in an expectation stands for the eight hex digits of the hash.
bool MatchesPattern(const std::string& name, const std::string& pattern) {
    // Builds a regex one byte at a time: each '#' becomes one lowercase hex digit, so an
    // expectation spells out eight of them, and regex signs are escaped to stand for themselves.
    // "a_b-########.png" accepts "a_b-0f3c9a71.png" but not the same name with uppercase digits.
    std::string re;
    for (char c : pattern) {
        if (c == '#')
            re += "[0-9a-f]";
        else if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            re += std::string("\\") + c;
        else
            re += c;
    }
    // regex_match has to cover the whole name, so stray text before or after the pattern is a
    // mismatch too.
    return std::regex_match(name, std::regex(re));
}

// Walks the text one sequence at a time: the lead byte gives the length, and the bytes after it
// must have the form 10xxxxxx. For "é", 0xC3 >> 5 is 6, so two bytes are expected, and 0xA9 & 0xC0
// gives 0x80, so the second one fits. Empty text passes.
bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = (unsigned char)s[i];
        // The top bits of the lead byte decide: 0 means one byte, 110 two, 1110 three, 11110 four.
        // A continuation byte in lead position, such as 0x80, fits none of them and gives 0.
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length is checked against the end first, since the loop below reads s[i + k] without
        // looking. This also rejects a character cut off at the end of the name.
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if (((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// What every reduced name must be, whatever went in.
void ExpectSafe(const std::string& out, std::string_view in) {
    // The input may hold control or broken bytes; PrintToString escapes them so that the trace
    // stays readable.
    SCOPED_TRACE("input: " + ::testing::PrintToString(std::string(in)) + " -> " + out);
    EXPECT_FALSE(out.empty());
    EXPECT_LE(out.size(), kMaxSafeFileNameBytes);
    EXPECT_EQ(out.find('/'), std::string::npos);
    EXPECT_EQ(out.find('\\'), std::string::npos);
    EXPECT_EQ(out.find(".."), std::string::npos);
    // A leading dot would hide the file on Unix, and Windows drops trailing dots and spaces, so
    // two names could end up as one file there.
    EXPECT_NE(out.front(), '.');
    EXPECT_NE(out.front(), ' ');
    EXPECT_NE(out.back(), '.');
    EXPECT_NE(out.back(), ' ');
    for (unsigned char c : out)
        EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "control byte " << int(c);
    EXPECT_TRUE(ValidUtf8(out));
    // A name that is already reduced must pass through untouched, so one that carries a hash does
    // not gain a second one.
    EXPECT_EQ(SafeFileName(out), out) << "reducing twice changes nothing";
    // Nothing random or counted may enter the result, or a file written under an outside name
    // could not be found by that name later.
    EXPECT_EQ(SafeFileName(in), out) << "the same name gives the same file";
}

struct NameCase {
    const char* what;
    std::string in;
    std::string expected; // '#' = a hash digit
};

class SafeFileNameCases : public ::testing::TestWithParam<NameCase> {};

// The pattern checks the exact spelling for this row; ExpectSafe then checks the general rules, so
// a careless expectation in the table cannot hide a result that breaks them.
TEST_P(SafeFileNameCases, ReducesToTheExpectedName) {
    const NameCase& c = GetParam();
    const std::string out = SafeFileName(c.in);
    EXPECT_TRUE(MatchesPattern(out, c.expected))
        << c.what << ": got \"" << out << "\", expected " << c.expected;
    ExpectSafe(out, c.in);
}

// A name that needs no change keeps its spelling; a changed one gains "-" and eight hash digits,
// placed before a short extension. In "../../etc/passwd" the slashes become "_", each dot pair
// becomes one dot and the leading dot goes, leaving "_._etc_passwd". Broken bytes give one "_"
// each, an invisible character of three bytes only one in all. Literals are split after \x01 and
// \xaf because the "b" that follows would be read as another hex digit, and the nul row passes its
// length, 7, because the text would otherwise end at the nul.
INSTANTIATE_TEST_SUITE_P(
    Table, SafeFileNameCases,
    ::testing::Values(
        NameCase{"plain name stays", "Main.png", "Main.png"},
        NameCase{"spaces and brackets stay", "Kivo Farm (2)+.png", "Kivo Farm (2)+.png"},
        NameCase{"slash", "a/b.png", "a_b-########.png"},
        NameCase{"backslash", "a\\b.png", "a_b-########.png"}, NameCase{"dot dot", "..", "unnamed-########"},
        NameCase{"single dot", ".", "unnamed-########"},
        NameCase{"climbing out", "../../etc/passwd", "_._etc_passwd-########"},
        NameCase{"absolute path", "/etc/passwd", "_etc_passwd-########"},
        NameCase{"empty", "", "unnamed-########"}, NameCase{"only separators", "///", "___-########"},
        NameCase{"hidden file", ".bashrc", "bashrc-########"},
        NameCase{"trailing dot and space", "Icon. ", "Icon-########"},
        NameCase{"inner dot run", "a..b.png", "a.b-########.png"},
        NameCase{"control characters",
                 std::string("a\x01"
                             "b\n\t.png"),
                 "a_b__-########.png"},
        NameCase{"nul byte", std::string("a\0b.png", 7), "a_b-########.png"},
        NameCase{"delete", "\x7f", "_-########"},
        NameCase{"windows reserved", "a:b*c?\"<>|.png", "a_b_c_____-########.png"},
        NameCase{"device name", "CON.png", "_CON-########.png"},
        NameCase{"device name with number", "lpt3", "_lpt3-########"},
        NameCase{"CJK stays", "小熊农场.png", "小熊农场.png"},
        NameCase{"Cyrillic and accents stay", "Ферма Café.png", "Ферма Café.png"},
        NameCase{"emoji stays", "🐻.png", "🐻.png"},
        NameCase{"right-to-left override", "evil\u202Egnp.exe", "evil_gnp-########.exe"},
        NameCase{"zero-width space", "a\u200Bb", "a_b-########"},
        NameCase{"fullwidth slash", "a\uFF0Fb", "a_b-########"},
        NameCase{"broken UTF-8", "\xff\xfe.png", "__-########.png"},
        NameCase{"overlong UTF-8 slash",
                 "a\xc0\xaf"
                 "b",
                 "a__b-########"},
        NameCase{"C1 control", "a\u0085b", "a_b-########"},
        NameCase{"long extension is not kept apart", "a?.verylongextension", "a_.verylongextension-########"},
        NameCase{"very long", std::string(300, 'x') + ".png", std::string(107, 'x') + "-########.png"}));

// The last table row leaves 107 bytes before the 13 bytes of "-", hash and ".png". That is no
// multiple of three, so at most 35 of these characters (105 bytes) fit; a cut by bytes alone would
// split the 36th and fail ValidUtf8.
TEST(SafeFileName, LongNamesAreCutOnCharacterBoundaries) {
    std::string bears;
    for (int i = 0; i < 100; ++i)
        bears += "熊"; // three bytes each
    const std::string out = SafeFileName(bears + ".png");
    ExpectSafe(out, bears + ".png");
    EXPECT_TRUE(out.starts_with("熊熊熊"));
    EXPECT_TRUE(MatchesPattern(out.substr(out.size() - 13), "-########.png")) << out;
}

// The inputs of a group come down to much the same visible name, so the hash has to keep them
// apart. In the group of long names the first 200 bytes are equal, and the difference lies beyond
// the cut.
TEST(SafeFileName, NamesThatReduceAlikeStayApart) {
    const std::vector<std::vector<std::string>> groups = {
        {"a/b.png", "a\\b.png", "a?b.png", "a:b.png", "a_b.png", "a\nb.png"},
        {"..", ".", "", "unnamed", "..."},
        {".hidden", "hidden", "..hidden"},
        {std::string(200, 'x') + "1.png", std::string(200, 'x') + "2.png", std::string(201, 'x') + ".png"},
        {"CON", "_CON", "con"},
        {"a..b", "a.b", "a...b"},
    };
    for (const auto& group : groups) {
        std::set<std::string> outs;
        for (const auto& in : group)
            outs.insert(SafeFileName(in));
        // The set drops repeats, so a single shared result leaves it smaller than the group.
        EXPECT_EQ(outs.size(), group.size()) << "collision in the group starting " << group.front();
    }
}

TEST(SafeFileName, AnyTextGivesASafeName) {
    // Pieces that each break something somewhere: separators, dots, controls, invisible and broken UTF-8.
    const std::vector<std::string> pieces = {
        "/", "\\",     ".",      "..",     " ",      "\x01",         "\n",   "a",    "Z",
        "9", "-",      "_",      ":",      "*",      "\xff",         "\xc3", "é",    "熊",
        "🐻", "\u202E", "\u200B", "\uFF0F", "\u2028", "\xed\xa0\x80", "CON",  ".png", std::string(1, '\0')};
    // A fixed seed and plain % make a failing round come back on each run; the standard
    // distributions may give other values in another library.
    std::mt19937 rng(12345);
    for (int round = 0; round < 2000; ++round) {
        std::string in;
        // Between 0 and 59 pieces, so that empty input and names past the length limit can both
        // turn up.
        const int n = int(rng() % 60);
        for (int k = 0; k < n; ++k)
            in += pieces[rng() % pieces.size()];
        ExpectSafe(SafeFileName(in), in);
        // The checks in ExpectSafe do not end the test, so it leaves at the first bad input
        // instead of reporting through the rest of the 2000 rounds.
        if (HasFailure()) return;
    }
}

// ---- atomic writes ------------------------------------------------------------------------------

class AtomicWriteTest : public HeadlessTest {
protected:
    fs::path Folder() const { return m_Runtime->DataFolderPath(); }
    // Binary mode and the iterator pair keep zero bytes and line ends as they are. A file that
    // cannot be opened reads as empty text, so a comparison with real content fails.
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // Lists files and folders directly in dir, not deeper. The tests compare the whole set, so a
    // leftover temporary shows up without the test knowing what it is called.
    std::set<std::string> Entries(const fs::path& dir) const {
        std::set<std::string> names;
        for (auto& e : fs::directory_iterator(dir))
            names.insert(e.path().filename().string());
        return names;
    }
};

TEST_F(AtomicWriteTest, ReplacesTheWholeFileAndLeavesNoTemporary) {
    const fs::path target = Folder() / "doc.bin";
    const std::string first(10000, 'a');
    const std::string second("b\0c", 3); // shorter, with a zero byte: nothing of the old file may remain
    std::string error;
    ASSERT_TRUE(WriteFileAtomic(target.string(), first, &error)) << error;
    ASSERT_TRUE(WriteFileAtomic(target.string(), second, &error)) << error;
    EXPECT_EQ(Read(target), second);
    EXPECT_EQ(Entries(Folder()), std::set<std::string>{"doc.bin"});
}

TEST_F(AtomicWriteTest, ANameThatIsADirectoryIsLeftAlone) {
    const fs::path target = Folder() / "taken";
    fs::create_directories(target);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the write is tried.
    std::ofstream(target / "inside.txt") << "keep";
    std::string error;
    EXPECT_FALSE(WriteFileAtomic(target.string(), std::string_view("new"), &error));
    EXPECT_NE(error.find(target.string()), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(Read(target / "inside.txt"), "keep");
    EXPECT_EQ(Entries(Folder()), std::set<std::string>{"taken"}) << "the temporary is removed";
}

TEST_F(AtomicWriteTest, ADiskThatFillsUpMidwayKeepsTheOldContent) {
    const fs::path target = Folder() / "Main.png";
    ASSERT_TRUE(WriteFileAtomic(target.string(), std::string_view("old picture")));
    // A child process with a small file-size limit: the write stops partway, as on a full disk.
    pid_t pid = fork();
    // The limit is set in the child and ends with it, so the test process can go on writing. The
    // child reports through its exit code, since a gtest failure recorded there would stay in its
    // own copy of the memory.
    if (pid == 0) {
        // By default SIGXFSZ kills a process that writes past the limit. When it is ignored, the
        // write call returns an error instead, which is the path under test.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Of the 65536 bytes written below, no more than 4096 fit into a file, so the write can
        // get partway and then fail.
        limit.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool ok = WriteFileAtomic(target.string(), std::string(64 * 1024, 'n'), &error);
        // _exit leaves at once, without the fixture's teardown or exit handlers, which could
        // otherwise act on the folder the parent is still using.
        _exit(!ok && error.find("cannot write") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit code, so this is settled before WEXITSTATUS is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write must fail and say so";
    EXPECT_EQ(Read(target), "old picture");
    EXPECT_EQ(Entries(Folder()), std::set<std::string>{"Main.png"}) << "the torn temporary is removed";
}

TEST_F(AtomicWriteTest, AReadOnlyFolderKeepsTheOldContent) {
    const fs::path dir = Folder() / "ro";
    fs::create_directories(dir);
    ASSERT_TRUE(WriteFileAtomic((dir / "a.json").string(), std::string_view("old")));
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    // Other users must be able to enter the outer folder, or the child could not reach "ro" and
    // would fail for a different reason.
    fs::permissions(Folder(), readOnly | fs::perms::owner_write);
    // The folder's mode, 0555, is what stops the write: a temporary needs a new entry in the
    // folder, whatever the rights of a.json itself are.
    fs::permissions(dir, readOnly);
    // Root writes into read-only folders, so the write is tried by an ordinary user in a child.
    pid_t pid = fork();
    if (pid == 0) {
        // The group goes first, because after setuid the process has lost the right to change it.
        // Code 2 means that the user could not be switched, and the parent turns that into a skip.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        std::string error;
        const bool ok = WriteFileAtomic((dir / "a.json").string(), std::string_view("new"), &error);
        _exit(!ok && error.find("cannot create") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Restored before the checks below, since ASSERT and SKIP return from the test and would leave
    // the folder locked.
    fs::permissions(dir, fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no ordinary user to write as";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write must fail and say so";
    EXPECT_EQ(Read(dir / "a.json"), "old");
    EXPECT_EQ(Entries(dir), std::set<std::string>{"a.json"});
}

// ---- files under the data folder ----------------------------------------------------------------

class UserFilesTest : public AtomicWriteTest {
protected:
    // Gives a view of the string's bytes without copying them, so the string must outlive the use.
    // A temporary as in Bytes("x") lives until the full expression ends, which covers the call it
    // is passed to.
    static std::span<const uint8_t> Bytes(const std::string& s) {
        return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
    }
};

TEST_F(UserFilesTest, AFileGoesInReadsBackAndGoesAway) {
    // The length 7 keeps the zero byte in the middle; content treated as C text would come back as
    // 4 bytes.
    const std::string content("\x89PNG\0\x01\x02", 7);
    std::string error;
    ASSERT_TRUE(WriteUserFile("MoreApps", "小熊农场.png", Bytes(content), &error)) << error;
    EXPECT_TRUE(fs::is_regular_file(Folder() / "MoreApps" / "小熊农场.png"));
    EXPECT_TRUE(UserFileExists("MoreApps", "小熊农场.png"));
    auto back = ReadUserFile("MoreApps", "小熊农场.png", &error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ(std::string(back->begin(), back->end()), content);
    EXPECT_EQ(UserFilePath("MoreApps", "小熊农场.png"), (Folder() / "MoreApps" / "小熊农场.png").string());

    EXPECT_TRUE(DeleteUserFile("MoreApps", "小熊农场.png"));
    EXPECT_FALSE(UserFileExists("MoreApps", "小熊农场.png"));
    EXPECT_TRUE(DeleteUserFile("MoreApps", "小熊农场.png")) << "already gone counts as gone";
    EXPECT_FALSE(ReadUserFile("MoreApps", "小熊农场.png", &error).has_value());
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

TEST_F(UserFilesTest, AnOutsideNameCannotLeaveItsFolder) {
    const std::string evil = "../../escaped.png";
    ASSERT_TRUE(WriteUserFile("SideBanner/3", evil, Bytes("x")));
    // The only file written is the reduced name, inside the game's folder.
    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(Folder()))
        if (e.is_regular_file()) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], Folder() / "SideBanner" / "3" / SafeFileName(evil));
    // Followed literally from SideBanner/3, the name would land at escaped.png in the data folder
    // itself, which the count of one file rules out. This looks one level higher, outside the data
    // folder.
    EXPECT_FALSE(fs::exists(Folder().parent_path() / "escaped.png"));
    EXPECT_TRUE(UserFileExists("SideBanner/3/", evil)) << "a trailing separator names the same folder";
}

TEST_F(UserFilesTest, FoldersMustBeTheGamesOwnRelativeNames) {
    // Folders are refused, not repaired as file names are. Each of these has a part that is empty,
    // as in "/abs" and "a//b", or one that SafeFileName would change, as in "..", ".hidden" and
    // "y?".
    for (const std::string folder : {"../up", "/abs", "a//b", "a/../b", ".", "a/.hidden", "a\\b", "x/y?"}) {
        SCOPED_TRACE(folder);
        // Cleared for each folder, so that the count of 1 belongs to this write alone. The path
        // and read calls come after the count and cannot add to it.
        LogCapture::Clear();
        std::string error;
        EXPECT_FALSE(WriteUserFile(folder, "f.png", Bytes("x"), &error));
        EXPECT_EQ(LogCapture::Count("is not a relative folder of safe names"), 1);
        if (folder == "../up") {
            EXPECT_TRUE(LogCapture::Contains("folder \"../up\"")) << "the game's words, readable";
        }
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(UserFilePath(folder, "f.png"), "");
        EXPECT_FALSE(ReadUserFile(folder, "f.png").has_value());
    }
    EXPECT_EQ(Entries(Folder()), std::set<std::string>{}) << "nothing was written anywhere";
    // The empty name stands for the data folder itself. Nested parts, spaces and CJK letters are
    // accepted as they are.
    for (const std::string folder : {"", "MoreApps", "SideBanner/3", "Cross Promo/小熊"})
        EXPECT_TRUE(WriteUserFile(folder, "f.png", Bytes("x"))) << folder;
}

TEST_F(UserFilesTest, AFileInTheWayOfTheFolderFailsCleanly) {
    std::ofstream(Folder() / "MoreApps") << "a file, not a folder";
    std::string error;
    EXPECT_FALSE(WriteUserFile("MoreApps", "Main.png", Bytes("x"), &error));
    EXPECT_NE(error.find("MoreApps"), std::string::npos) << error;
    EXPECT_EQ(Read(Folder() / "MoreApps"), "a file, not a folder");
}

TEST_F(UserFilesTest, ADirectoryIsNotAFile) {
    fs::create_directories(Folder() / "Main.png");
    EXPECT_FALSE(UserFileExists("", "Main.png"));
    EXPECT_FALSE(ReadUserFile("", "Main.png").has_value());
    // The directory is empty, so a plain remove would succeed on it; the delete has to look at the
    // kind of entry first.
    EXPECT_FALSE(DeleteUserFile("", "Main.png"));
    EXPECT_TRUE(fs::is_directory(Folder() / "Main.png"));
}

TEST_F(UserFilesTest, TheDataFolderIsTheOneTheSettingsUse) {
    EXPECT_EQ(DataFolder(), m_Runtime->DataFolderPath());
    // The settings file lies directly in the data folder, so its parent has to be the folder that
    // user files go to.
    EXPECT_EQ(fs::path(SettingsStore::Instance().Path()).parent_path(), fs::path(DataFolder()));
}

} // namespace
