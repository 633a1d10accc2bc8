/*
 * Runs the content owners against a local server and checks what ends up in the settings file, in
 * the content folder, in memory and in the log. A test sets the routes first, then starts a
 * download by calling DownloadMainJson or raising the remote-values event, and steps frames until
 * the owner is idle or loaded. The central rule is that document, picture folder and version
 * change together or not at all, so a failed, replaced or killed download must leave a complete
 * set behind. Links from a downloaded document are then followed through the KidLock gate.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "content_fixture.h"
#include "engine/platform/headless.h"
#include "game/frontend/parental_gate.h"
#include "game/services/content_owners.h"

// POSIX leaves this declaration to the program. The kill test reads it to copy the parent's
// environment to its child.
extern char** environ;

namespace kivo::test {
namespace {

using engine::SettingsStore;

// Sets "a" and "b" use different colours, so a single pixel shows which set a picture came from.
constexpr SDL_Color kColourA{239, 111, 108, 255};
constexpr SDL_Color kColourB{127, 179, 213, 255};

/// A cross-promotion list of two apps whose pictures live under /img/<tag>/.
std::string List(const ContentServer& server, const std::string& tag) {
    // The JSON is assembled as text because tests compare the stored document with it character by
    // character. The tag goes into the picture addresses, the store link and the video field: tag
    // "a" gives VideoUrl "va".
    auto app = [&](const std::string& name) {
        return R"({"AppName":")" + name + R"(","IconURL":")" +
               server.Url("/img/" + tag + "/" + name + "_icon.png") + R"(","BackgroundUrl":")" +
               server.Url("/img/" + tag + "/" + name + "_back.png") +
               R"(","DownloadUrl":"https://store.example.com/)" + tag + R"(","VideoUrl":"v)" + tag + R"("})";
    };
    return "[" + app("Ducks") + "," + app("Trains") + "]";
}

// Calling this again with another tag replaces the document at /CrossPromote, while the pictures
// of the earlier tag stay available under their own paths.
void ServeSet(ContentServer& server, const std::string& tag, SDL_Color colour) {
    server.Set("/CrossPromote", {.body = List(server, tag), .contentType = "application/json"});
    for (const char* name : {"Ducks", "Trains"})
        for (const char* part : {"_icon.png", "_back.png"})
            server.Set("/img/" + tag + "/" + name + part,
                       {.body = PngBytes(8, 6, colour), .contentType = "image/png"});
}

// The three settings that must move together. The defaulted comparison lets a test check all of
// them before and after in one step.
struct Stored {
    std::string document, folder, version;
    bool operator==(const Stored&) const = default;
};

// Opens a second store on the same path, so the values come from the saved file and not from the
// running store's memory.
Stored StoredOnDisk() {
    SettingsStore disk;
    disk.Open(SettingsStore::Instance().Path());
    return {disk.GetString("CrossPromoteInfo"), disk.GetString("CrossPromoteInfoFolder"),
            disk.GetString("CrossPromoteVersion")};
}

class CrossPromoteTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        // With no retries, one bad response is enough to end a download, which keeps the failure
        // tests short.
        RetryTimes(0);
        m_Owner = W().CreateObject("CrossPromote")->AddComponent<CrossPromoteVideo>();
        Frames(2);
    }
    // True means the owner became idle before StepUntil gave up, not that the download succeeded.
    // The failure tests assert it too and then check that nothing changed.
    bool Download(const std::string& version) {
        m_Owner->DownloadMainJson(version);
        return StepUntil([&] { return !m_Owner->Busy(); });
    }

    CrossPromoteVideo* m_Owner = nullptr;
};

} // namespace

TEST_F(CrossPromoteTest, AFullDownloadSwitchesDocumentFolderAndVersionInOneSaveAndMakesEveryEntryReady) {
    ServeSet(m_Server, "a", kColourA);
    ASSERT_TRUE(Download("1"));

    const Stored stored = StoredOnDisk();
    // The served list is a bare array, and it is stored wrapped in an object under "Array", the
    // field that m_Document exposes after loading.
    EXPECT_EQ(stored.document, "{ \"Array\": " + List(m_Server, "a") + "}");
    EXPECT_EQ(stored.version, "1");
    // The rest of the folder name is generated, so the test takes it from the settings and checks
    // only the prefix.
    ASSERT_TRUE(stored.folder.starts_with("Content/CrossPromoteInfo/set-")) << stored.folder;
    const auto files = FilesUnder("Content");
    // Two apps with two pictures each. A leftover temporary file or an older set would raise the
    // count.
    EXPECT_EQ(files.size(), 4u);
    for (const char* name :
         {"DucksIcon.png", "DucksBackground.png", "TrainsIcon.png", "TrainsBackground.png"})
        EXPECT_TRUE(files.contains(stored.folder + "/" + name)) << name;

    // Asserted before the entries are indexed, since the lines below read m_Components[1].
    ASSERT_TRUE(m_Owner->IsReady());
    ASSERT_EQ(m_Owner->m_Components.size(), 2u);
    EXPECT_EQ(m_Owner->m_Components[1].m_AppName, "Trains");
    EXPECT_EQ(m_Owner->m_Components[1].m_Applink, "https://store.example.com/a");
    EXPECT_EQ(m_Owner->m_Components[1].m_VideoLink, "va");
    ASSERT_TRUE(m_Owner->m_Components[1].m_Icon);
    EXPECT_EQ(m_Owner->m_Components[1].m_Icon->Width(), 8);
    // Each line must appear once; a second copy would mean a stage ran twice for one download.
    for (const char* line : {"PNGS CrossPromote", "FULL OK CrossPromote",
                             "FINISHED CrossPromote CrossPromoteInfo", "LOAD OK CrossPromote"})
        EXPECT_EQ(CountLines(line), 1) << line;
}

TEST_F(CrossPromoteTest, AStoredWrappedListParsesBackToTheSameEntriesAtTheNextStart) {
    ServeSet(m_Server, "a", kColourA);
    ASSERT_TRUE(Download("1"));
    const auto served = JsonHelper::getJsonArray<CrossPromoteData>(List(m_Server, "a"));

    // A second owner in the same world stands in for the next start: it finds the stored set by
    // itself, without a DownloadMainJson call.
    auto* later = W().CreateObject("CrossPromoteLater")->AddComponent<CrossPromoteVideo>();
    Frames(2);
    ASSERT_TRUE(later->m_Document);
    EXPECT_EQ(later->m_Document->Array, served);
    EXPECT_TRUE(later->IsReady());
    EXPECT_EQ(m_Server.Hits("/CrossPromote"), 1); // loaded from the device, nothing asked
}

TEST_F(CrossPromoteTest, ACachedDocumentStillFetchesItsPicturesFresh) {
    ServeSet(m_Server, "a", kColourA);
    ASSERT_TRUE(Download("4"));
    // Repeating version "4" reuses the stored document, so /CrossPromote stays at one hit, but
    // each picture is requested again and a second set is finished.
    ASSERT_TRUE(Download("4"));
    EXPECT_EQ(m_Server.Hits("/CrossPromote"), 1);
    EXPECT_EQ(CountLines("USE CACHE "), 1);
    EXPECT_EQ(m_Server.Hits("/img/a/Ducks_icon.png"), 2);
    EXPECT_EQ(CountLines("FINISHED "), 2);
    EXPECT_EQ(FilesUnder("Content").size(), 4u); // the first set's folder is gone
}

TEST_F(CrossPromoteTest, ANewDownloadReplacesTheWatchOfTheOneBefore) {
    ServeSet(m_Server, "a", kColourA);
    // Holding one of the four pictures keeps the first download unfinished for as long as the test
    // needs.
    m_Server.Set("/img/a/Trains_back.png", {.body = PngBytes(8, 6, kColourA), .held = true});
    m_Owner->DownloadMainJson("1");
    // Waits until the held request has reached the server, so the first download is really under
    // way when the second replaces it.
    ASSERT_TRUE(StepUntil([&] { return m_Server.HeldNow() == 1; }));

    ServeSet(m_Server, "b", kColourB);
    ASSERT_TRUE(Download("2"));
    // The late picture is let go only after version 2 is stored. The frames that follow give the
    // old download a chance to finish wrongly, which would show as a second FINISHED line or as
    // version 1 on disk.
    m_Server.ReleaseHeld();
    Frames(30);

    EXPECT_EQ(StoredOnDisk().version, "2");
    EXPECT_EQ(StoredOnDisk().document, "{ \"Array\": " + List(m_Server, "b") + "}");
    EXPECT_EQ(CountLines("FINISHED "), 1);
}

TEST_F(CrossPromoteTest, PicturesComeAFewAtATimeAndAllOfThemArrive) {
    nlohmann::json list = nlohmann::json::array();
    // Ten apps with two pictures each make 20 requests, all held, so the test decides when each
    // batch moves on.
    for (int i = 0; i < 10; ++i) {
        const std::string n = std::to_string(i);
        list.push_back({{"AppName", "App" + n},
                        {"IconURL", m_Server.Url("/p/i" + n)},
                        {"BackgroundUrl", m_Server.Url("/p/b" + n)}});
        m_Server.Set("/p/i" + n, {.body = PngBytes(2, 2, kColourA), .held = true});
        m_Server.Set("/p/b" + n, {.body = PngBytes(2, 2, kColourB), .held = true});
    }
    m_Server.Set("/CrossPromote", {.body = list.dump()});
    m_Owner->DownloadMainJson("1");
    ASSERT_TRUE(
        StepUntil([&] { return m_Server.HeldNow() == int(UniversalServerAdvertsBase::kPicturesInFlight); }));
    // Reaching the limit once could be a passing value. Twenty more frames with nothing released
    // show that it is a ceiling.
    Frames(20);
    EXPECT_EQ(m_Server.HeldNow(), int(UniversalServerAdvertsBase::kPicturesInFlight));
    // Each pass releases the waiting batch, then steps until new requests are held or the owner is
    // idle. HeldTotal keeps counting released requests, so the loop ends once all 20 have arrived.
    while (m_Owner->Busy() && m_Server.HeldTotal() < 20) {
        m_Server.ReleaseHeld();
        StepUntil([&] { return m_Server.HeldNow() > 0 || !m_Owner->Busy(); }, 5);
    }
    // The loop stops as soon as the twentieth request is held, so that last batch still has to be
    // released.
    m_Server.ReleaseHeld();
    ASSERT_TRUE(StepUntil([&] { return !m_Owner->Busy(); }));
    // Exactly 20 means no picture was skipped and none was asked for twice.
    EXPECT_EQ(m_Server.HeldTotal(), 20);
    EXPECT_TRUE(m_Owner->IsReady());
    EXPECT_EQ(m_Owner->m_Components.size(), 10u);
}

// ---- every way a download can fail leaves the set in use as it was --------------------------------------

struct Breakage {
    const char* name;
    bool picture; // else the document
    // Replaces the good response on one path, leaving the rest of the new set intact.
    Route route;
};

/// A PNG whose chunks are all well formed (lengths and checksums) but whose pixel data does not inflate:
/// only decoding finds out.
std::string PngThatDoesNotDecode() {
    std::string png = PngBytes(16, 16, kColourB);
    // A PNG chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so the length
    // sits just before the type name. It is big-endian: bytes 0, 0, 1, 2 mean 258. The uint8_t
    // casts stop a signed char from spreading its sign bit over the result.
    const size_t idat = png.find("IDAT");
    const uint32_t len = uint32_t(uint8_t(png[idat - 4])) << 24 | uint32_t(uint8_t(png[idat - 3])) << 16 |
                         uint32_t(uint8_t(png[idat - 2])) << 8 | uint8_t(png[idat - 1]);
    // Data starts 4 bytes after the type name, and 2 more skip the zlib header. Deflate reads the
    // low bits first, so 0xFF announces a final block of type 3, which is reserved, and inflating
    // fails at once.
    for (size_t i = idat + 4 + 2; i < idat + 4 + len; ++i)
        png[i] = char(0xFF); // past the zlib header: not a valid deflate stream
    uint32_t crc = 0xFFFFFFFFu;
    // The PNG checksum covers the type name and the data but not the length, so the loop starts at
    // the type name. Without a new checksum the file would already be rejected before decoding.
    for (size_t i = idat; i < idat + 4 + len; ++i) {
        crc ^= uint8_t(png[i]);
        // Subtracting the low bit from zero gives all ones when it is 1 and zero when it is 0, so
        // the polynomial is applied only when a set bit is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    // Stored big-endian right after the data: k = 0 writes the top byte (shift 24) and k = 3 the
    // lowest (shift 0).
    for (int k = 0; k < 4; ++k)
        png[idat + 4 + len + size_t(k)] = char(crc >> (24 - 8 * k));
    return png;
}

// 200,000 characters of balanced brackets: correct JSON syntax and far smaller than the 2 MiB
// document case, so nesting depth is what sets this case apart.
std::string Deep() {
    return std::string(100000, '[') + std::string(100000, ']');
}

// Held routes never answer and must run into the timeout, while cutAfter ends a body early.
// DocumentCutOff starts with 300 spaces and is cut at 100, so no JSON arrives at all.
// DocumentWithNoApps is valid JSON, yet an empty list must not replace a working set.
const Breakage kBreakages[] = {
    {"PictureNotFound", true, {.status = 404, .body = "not here"}},
    {"PictureTimesOut", true, {.body = "x", .held = true}},
    {"PictureIsAWebPage", true, {.body = "<html><body>Sale!</body></html>", .contentType = "text/html"}},
    {"PictureCutOff", true, {.body = PngBytes(64, 64, kColourB), .cutAfter = 40}},
    {"PictureTooLarge", true, {.body = std::string(5 << 20, 'x')}},
    {"PictureEmpty", true, {.body = ""}},
    {"PictureThatDoesNotDecode", true, {.body = PngThatDoesNotDecode()}},
    {"DocumentNotFound", false, {.status = 404, .body = "[]"}},
    {"DocumentTimesOut", false, {.body = "[]", .held = true}},
    {"DocumentIsNotJson", false, {.body = "[{\"AppName\": \"Ducks\",", .contentType = "application/json"}},
    {"DocumentIsAWebPage", false, {.body = "<html>Sorry</html>", .contentType = "text/html"}},
    {"DocumentCutOff", false, {.body = std::string(300, ' ') + "[]", .cutAfter = 100}},
    {"DocumentTooLarge", false, {.body = "[" + std::string(2 << 20, ' ') + "]"}},
    {"DocumentNestedTooDeep", false, {.body = Deep()}},
    {"DocumentWithNoApps", false, {.body = "[]"}},
};

class BrokenDownload : public CrossPromoteTest, public ::testing::WithParamInterface<Breakage> {};

TEST_P(BrokenDownload, LeavesTheDocumentThePicturesAndTheVersionAsTheyWere) {
    ServeSet(m_Server, "a", kColourA);
    ASSERT_TRUE(Download("1"));
    const Stored before = StoredOnDisk();
    const auto filesBefore = FilesUnder("Content");

    ServeSet(m_Server, "b", kColourB);
    const Breakage& b = GetParam();
    // Set "b" is complete except for this one path. In the picture cases the document and three
    // pictures are good, so the owner has to discard parts that did arrive.
    m_Server.Set(b.picture ? "/img/b/Trains_back.png" : "/CrossPromote", b.route);
    // Shortened only after the first download, so the held routes fail quickly without putting the
    // good set at risk.
    m_Owner->m_TimeoutSeconds = 0.5f;
    ASSERT_TRUE(Download("2"));

    EXPECT_EQ(StoredOnDisk(), before);
    EXPECT_EQ(FilesUnder("Content"), filesBefore);
    // The one FINISHED line belongs to version 1.
    EXPECT_EQ(CountLines("FINISHED "), 1);
    EXPECT_TRUE(m_Owner->IsReady());
    // The entries in memory must also still be those of set "a", not just the files.
    EXPECT_EQ(m_Owner->m_Components[0].m_Applink, "https://store.example.com/a");
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenDownload, ::testing::ValuesIn(kBreakages),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- names from the server -------------------------------------------------------------------------------

struct HostileName {
    // Names the test case, because the app names contain characters that a test name may not have.
    const char* label;
    const char* appName;
};

// Picture files are named after the app, so these names would alter the path if used unchanged:
// "../../evil" climbs two folders, "a/b\\c" adds levels, and "CON" is a reserved device name on
// Windows.
const HostileName kHostileNames[] = {
    {"ParentFolder", "../../evil"}, {"Separators", "a/b\\c"}, {"DeviceName", "CON"}, {"Dots", ".."},
    {"Absolute", "/etc/passwd"},
};

class ServerName : public CrossPromoteTest, public ::testing::WithParamInterface<HostileName> {};

TEST_P(ServerName, StaysInsideTheSetFolderAndReadsBack) {
    const std::string name = GetParam().appName;
    nlohmann::json list = nlohmann::json::array();
    list.push_back({{"AppName", name},
                    {"IconURL", m_Server.Url("/img/i.png")},
                    {"BackgroundUrl", m_Server.Url("/img/b.png")}});
    m_Server.Set("/CrossPromote", {.body = list.dump()});
    m_Server.Set("/img/i.png", {.body = PngBytes(4, 4, kColourA)});
    m_Server.Set("/img/b.png", {.body = PngBytes(4, 4, kColourB)});
    ASSERT_TRUE(Download("1"));

    const std::string folder = StoredOnDisk().folder;
    // Lists the whole data folder, not just Content, so a picture written elsewhere in it is
    // noticed.
    const auto files = FilesUnder("");
    int inside = 0;
    for (const auto& [path, bytes] : files) {
        if (path == "settings.json" || path.starts_with("settings")) continue;
        EXPECT_TRUE(path.starts_with(folder + "/")) << path;
        // The prefix check alone would accept a file in a sub-folder of the set, such as one made
        // from "a/b". Comparing the parent folder rules that out.
        EXPECT_EQ(std::filesystem::path(path).parent_path().string(), folder) << path;
        ++inside;
    }
    // Two files also show that icon and background received different names and did not overwrite
    // each other.
    EXPECT_EQ(inside, 2);
    EXPECT_TRUE(m_Owner->IsReady());
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerName, ::testing::ValuesIn(kHostileNames),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- other owners -------------------------------------------------------------------------------------

TEST_F(ContentTest, TheIconOwnerHasNoPictureRequestsAndStoresItsBase64IconAtTheNextStep) {
    RetryTimes(0);
    auto* icon = W().CreateObject("Icon")->AddComponent<MoreAppsIconBase>();
    Frames(2);
    const std::string png = PngBytes(5, 5, kColourA);
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    // Base64 turns 3 bytes into 4 digits of 6 bits, with '=' for missing bytes. A lone last byte
    // 0xFF gives n = 0xFF0000, so the digits are 63 and 48 and the output is "/w==".
    for (size_t i = 0; i < png.size(); i += 3) {
        uint32_t n = uint8_t(png[i]) << 16;
        if (i + 1 < png.size()) n |= uint8_t(png[i + 1]) << 8;
        if (i + 2 < png.size()) n |= uint8_t(png[i + 2]);
        b64 += kDigits[(n >> 18) & 63];
        b64 += kDigits[(n >> 12) & 63];
        b64 += i + 1 < png.size() ? kDigits[(n >> 6) & 63] : '=';
        b64 += i + 2 < png.size() ? kDigits[n & 63] : '=';
    }
    m_Server.Set("/MoreAppsV2", {.body = R"({"IconBinary":")" + b64 + R"("})"});
    icon->DownloadMainJson("2");
    ASSERT_TRUE(StepUntil([&] { return !icon->Busy(); }));

    const std::string folder = SettingsStore::Instance().GetString("MoreAppsIconInfoFolder");
    const auto files = FilesUnder("Content");
    ASSERT_TRUE(files.contains(folder + "/Icon.png"));
    // The decoded file must match the original bytes exactly, so the picture is stored as it was
    // sent and not encoded anew.
    EXPECT_EQ(files.at(folder + "/Icon.png"), png);
    EXPECT_EQ(SettingsStore::Instance().GetString("MoreAppsIconInfoVersion"), "2");
    EXPECT_EQ(m_Server.Seen().size(), 1u); // the document only
}

TEST_F(ContentTest, TheMoreAppsDocumentWithoutAnAppListIsAbandoned) {
    RetryTimes(0);
    auto* more = W().CreateObject("MoreApps")->AddComponent<MoreAppsBase>();
    Frames(2);
    // Valid JSON that names a banner picture but has no app list. The owner must give up before
    // storing anything, hence the missing key below.
    m_Server.Set("/MoreAppsV2", {.body = R"({"MainBannerImageUrl":"http://127.0.0.1:1/x.png"})"});
    more->DownloadMainJson("1");
    ASSERT_TRUE(StepUntil([&] { return !more->Busy(); }));
    EXPECT_EQ(CountLines("Json not containing applist MoreApps"), 1);
    EXPECT_FALSE(SettingsStore::Instance().HasKey("MoreAppsInfo"));
}

TEST_F(ContentTest, ThePushBannerLoadsItsPictureAndDocumentIntoAReadyBanner) {
    RetryTimes(0);
    auto* banner = W().CreateObject("Push")->AddComponent<CustomPushNotificationOpen>();
    Frames(2);
    m_Server.Set("/CustomPushNotification", {.body = R"({"ImageUrl":")" + m_Server.Url("/push.png") +
                                                     R"(","ClickUrl":"https://x","PosX":0.5})"});
    m_Server.Set("/push.png", {.body = PngBytes(12, 4, kColourB)});
    banner->DownloadMainJson("7");
    ASSERT_TRUE(StepUntil([&] { return !banner->Busy(); }));
    // Asserted first because the next lines dereference the picture and the document.
    ASSERT_TRUE(banner->m_FullLoaded);
    EXPECT_EQ(banner->m_BannerImage->Width(), 12);
    EXPECT_FLOAT_EQ(banner->m_Document->PosX, 0.5f);
}

TEST_F(ContentTest, RemoteValuesNamingANewVersionStartTheDownloadAndTheSameVersionDoesNot) {
    RetryTimes(0);
    m_Server.Set("/CustomPushNotification",
                 {.body = R"({"ImageUrl":")" + m_Server.Url("/push.png") + R"("})"});
    m_Server.Set("/push.png", {.body = PngBytes(3, 3, kColourA)});
    auto* banner = W().CreateObject("Push")->AddComponent<CustomPushNotificationOpen>();
    Frames(2);
    // Starts from a copy of the current values and changes one. UseValues has to come before
    // Raise, since the raised event makes owners look at the version in use.
    RemoteValues v = InitRemoteConfigBase::Values();
    v.Set(InitRemoteConfigBase::PUSH_NOTIFICATION_VERSION, int32_t(5));
    InitRemoteConfigBase::UseValues(v);
    InitRemoteConfigBase::m_OnDataFetched.Raise(true);
    ASSERT_TRUE(StepUntil([&] { return banner->m_FullLoaded; }));
    EXPECT_EQ(SettingsStore::Instance().GetString("PushNotificationVesion"), "5");

    // Version 5 is now stored, so the same announcement must start no second download and the hit
    // count stays at 1.
    InitRemoteConfigBase::m_OnDataFetched.Raise(true);
    Frames(5);
    EXPECT_EQ(m_Server.Hits("/CustomPushNotification"), 1);
}

TEST_F(ContentTest, AnOwnerGoneBeforeTheRemoteValuesArriveIsNotCalledAndAsksNothing) {
    RetryTimes(0);
    m_Server.Set("/CustomPushNotification",
                 {.body = R"({"ImageUrl":")" + m_Server.Url("/push.png") + R"("})"});
    auto* banner = W().CreateObject("Push")->AddComponent<CustomPushNotificationOpen>();
    Frames(2);
    // The owner is destroyed and a frame stepped before the event is raised, so a subscription
    // that outlived it would be called here. The route is served, so a stray request would count
    // as a hit.
    W().Destroy(banner->Owner());
    Frames(1);
    RemoteValues v = InitRemoteConfigBase::Values();
    v.Set(InitRemoteConfigBase::PUSH_NOTIFICATION_VERSION, int32_t(5));
    InitRemoteConfigBase::UseValues(v);
    InitRemoteConfigBase::m_OnDataFetched.Raise(true);
    Frames(5);
    EXPECT_EQ(m_Server.Hits("/CustomPushNotification"), 0);
}

// ---- links from the server open through the gate, and only web links ------------------------------------

struct ServerLink {
    const char* name;
    std::string url;
    // Also the expected return value of Open and the expected state of the gate right after it.
    bool opens; // else refused without asking the gate
};

// Only http and https count as web links. The first entry carries a query string so that the test
// can search the log for it.
const ServerLink kServerLinks[] = {
    {"Https", "https://store.example.com/app?ref=child-42", true},
    {"Http", "http://store.example.com/app", true},
    {"Script", "javascript:alert(1)", false},
    {"AppIntent", "intent://scan/#Intent;scheme=zxing;end", false},
    {"LocalFile", "file:///data/data/app/settings.json", false},
    {"StoreScheme", "market://details?id=com.example", false},
    {"NoScheme", "store.example.com/app", false},
    {"Empty", "", false},
};

class ServerLinkOpen : public ContentTest, public ::testing::WithParamInterface<ServerLink> {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        RetryTimes(0);
        m_Gate = W().CreateObject("Gate")->AddComponent<KidLock>();
        // One question with one answer leaves the gate no choice, so "47" is right each time and
        // "12" is wrong.
        m_Gate->m_Questions = {"To continue, tap the number forty-seven"};
        m_Gate->m_Answers = {"47"};
        // Both owners get the same link, so one table row tests the list entry and the banner
        // alike.
        const std::string& link = GetParam().url;
        m_Server.Set("/CrossPromote",
                     {.body = nlohmann::json::array({{{"AppName", "Ducks"},
                                                      {"IconURL", m_Server.Url("/i.png")},
                                                      {"BackgroundUrl", m_Server.Url("/b.png")},
                                                      {"DownloadUrl", link}}})
                                  .dump()});
        m_Server.Set(
            "/CustomPushNotification",
            {.body = nlohmann::json{{"ImageUrl", m_Server.Url("/i.png")}, {"ClickUrl", link}}.dump()});
        m_Server.Set("/i.png", {.body = PngBytes(4, 4, kColourA)});
        m_Server.Set("/b.png", {.body = PngBytes(4, 4, kColourB)});
        m_Promo = W().CreateObject("CrossPromote")->AddComponent<CrossPromoteVideo>();
        m_Banner = W().CreateObject("Push")->AddComponent<CustomPushNotificationOpen>();
        Frames(2);
        m_Promo->DownloadMainJson("1");
        m_Banner->DownloadMainJson("1");
        // Both downloads must succeed even for refused links: a link is judged when it is opened,
        // not when its document is loaded.
        ASSERT_TRUE(StepUntil([&] { return !m_Promo->Busy() && !m_Banner->Busy(); }));
        ASSERT_TRUE(m_Promo->IsReady());
        ASSERT_TRUE(m_Banner->m_FullLoaded);
    }
    void Answer(const char* digits) {
        for (const char* d = digits; *d; ++d)
            m_Gate->AddNumber(std::string(1, *d));
    }
    /// Opens the link with `open`, answers the gate with `digits` when it asks; the links that got out.
    std::vector<std::string> OpenWith(const std::function<bool()>& open, const char* digits) {
        // Cleared first, so the returned list holds only what this call let out.
        R().Links().Clear();
        const bool asked = open();
        // Open reports whether the gate was asked, not whether a link opened. That happens later,
        // when the last correct digit is entered.
        EXPECT_EQ(asked, GetParam().opens);
        EXPECT_EQ(m_Gate->m_Opened, GetParam().opens) << "the gate is asked for web links only";
        if (m_Gate->m_Opened) Answer(digits);
        return R().Links().Opened();
    }

    KidLock* m_Gate = nullptr;
    CrossPromoteVideo* m_Promo = nullptr;
    CustomPushNotificationOpen* m_Banner = nullptr;
};

TEST_P(ServerLinkOpen, OpensOnlyAWebLinkAndOnlyOnceTheGateIsAnswered) {
    const std::vector<std::string> none;
    const std::vector<std::string> link = GetParam().opens ? std::vector{GetParam().url} : none;
    const std::function<bool()> opens[] = {[&] { return m_Promo->Open(0); },
                                           [&] { return m_Banner->Open(); }};
    for (const auto& open : opens) {
        // The wrong answer goes first, so the next line also shows that a failed attempt does not
        // block asking again.
        EXPECT_EQ(OpenWith(open, "12"), none) << "a wrong answer opens nothing";
        EXPECT_EQ(OpenWith(open, "47"), link);
    }
    // Runs after all four attempts, so it covers the log lines for wrong and right answers from
    // both owners. Just the first table entry contains the query.
    for (const engine::LogLine& line : engine::LogCapture::Lines())
        EXPECT_EQ(line.text.find("ref=child-42"), std::string::npos) << "a query stays out of the log";
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerLinkOpen, ::testing::ValuesIn(kServerLinks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContentTest, AServerLinkStaysClosedWithoutAGateOrOnceItsOwnerIsGone) {
    RetryTimes(0);
    m_Server.Set("/CustomPushNotification", {.body = nlohmann::json{{"ImageUrl", m_Server.Url("/i.png")},
                                                                    {"ClickUrl", "https://example.com/sale"}}
                                                         .dump()});
    m_Server.Set("/i.png", {.body = PngBytes(4, 4, kColourA)});
    auto* banner = W().CreateObject("Push")->AddComponent<CustomPushNotificationOpen>();
    Frames(2);
    EXPECT_FALSE(banner->Open()) << "nothing loaded yet";
    banner->DownloadMainJson("1");
    ASSERT_TRUE(StepUntil([&] { return !banner->Busy(); }));
    // The banner is loaded now, so the missing gate is the reason for the refusal, as the log line
    // confirms.
    EXPECT_FALSE(banner->Open());
    EXPECT_TRUE(engine::LogCapture::Contains("no parental gate"));

    auto* gate = W().CreateObject("Gate")->AddComponent<KidLock>();
    gate->m_Questions = {"To continue, tap the number forty-seven"};
    gate->m_Answers = {"47"};
    ASSERT_TRUE(banner->Open());
    // The owner disappears while its question is still waiting. The correct answer then reaches
    // the gate, and the pending link must not open.
    W().Destroy(banner->Owner());
    Frames(1);
    gate->AddNumber("4");
    gate->AddNumber("7");
    EXPECT_TRUE(R().Links().Opened().empty());
}

// ---- a kill during a download ----------------------------------------------------------------------------

// Run by the test below in a child process: downloads new sets one after another until it is killed.
TEST(ContentChild, DownloadsUntilKilled) {
    const char* dir = std::getenv("KIVO_CONTENT_CHILD_DIR");
    const char* url = std::getenv("KIVO_CONTENT_CHILD_URL");
    // In an ordinary run of the test program these variables are not set, so this test skips
    // itself at once.
    if (!dir || !url) GTEST_SKIP() << "run by KillDuringADownloadNeverLeavesAMixedSet";
    engine::HeadlessOptions opts;
    opts.dataFolder = dir;
    engine::HeadlessRuntime runtime(opts);
    // An empty result means the address was accepted; a value would be the error.
    ASSERT_FALSE(engine::SetServerBase(url).has_value());
    RemoteValues v = RemoteValues::Defaults();
    v.Set(InitRemoteConfigBase::REQUEST_RETRY_TIMES, int32_t(0));
    InitRemoteConfigBase::UseValues(v);
    auto* owner = runtime.GetWorld().CreateObject("CrossPromote")->AddComponent<CrossPromoteVideo>();
    runtime.StepFrames(2);
    // Bounded, in case the parent is gone before it kills this process.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Each pass asks for a new version number, since repeating one would reuse the stored
    // document. The parent starts round 2 at 2000, well apart from the numbers of round 1.
    for (int version = std::atoi(std::getenv("KIVO_CONTENT_CHILD_START"));
         std::chrono::steady_clock::now() < giveUp; ++version) {
        owner->DownloadMainJson(std::to_string(version));
        while (owner->Busy() && std::chrono::steady_clock::now() < giveUp) {
            runtime.StepFrames(1);
            // A short pause between frames keeps the loop from using a full processor core while
            // responses are on their way.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
}

TEST_F(ContentTest, KillDuringADownloadNeverLeavesAMixedSet) {
    ServeSet(m_Server, "a", kColourA);
    ServeSet(m_Server, "b", kColourB);
    // Successive requests get lists "a" and "b" in turn, so consecutive downloads have different
    // colours and a mixture of two sets becomes visible.
    m_Server.Set("/CrossPromote",
                 {.body = List(m_Server, "a"), .cycle = {List(m_Server, "a"), List(m_Server, "b")}});
    const std::filesystem::path dir = MakeScratchDir("kivo-kill");
    const std::string filter = "--gtest_filter=ContentChild.DownloadsUntilKilled";
    // On Linux this link points to the running program, so the child is the same test binary with
    // a filter that selects just the download loop.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

    int storedRounds = 0;
    // Ends after six rounds that found a stored set, or after 30 rounds if fewer do. The data
    // folder is shared, so later rounds start from what earlier ones left.
    for (int round = 0; round < 30 && storedRounds < 6; ++round) {
        std::vector<std::string> env = {"KIVO_CONTENT_CHILD_DIR=" + dir.string(),
                                        "KIVO_CONTENT_CHILD_URL=" + m_Server.Url(""),
                                        "KIVO_CONTENT_CHILD_START=" + std::to_string(round * 1000)};
        // Adds the parent's environment but leaves out its KIVO_ entries, which could otherwise
        // duplicate the three set above.
        for (char** e = environ; *e; ++e)
            if (!std::string_view(*e).starts_with("KIVO_")) env.emplace_back(*e);
        std::vector<char*> envp, argv{self.data(), const_cast<char*>(filter.c_str()), nullptr};
        // The pointers refer into the strings of env, so env must not change from here until the
        // child is spawned. Both arrays end in a null pointer, as posix_spawn requires.
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
        // Different moments of a download: starting up, fetching, writing, switching.
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + 37 * round));
        // The wait before this grows by 37 ms a round, from 150 ms to at most 1223 ms. SIGKILL
        // cannot be caught, so the child gets no chance to tidy up.
        kill(pid, SIGKILL);
        int status = 0;
        // Collects the child and makes sure it has ended before its files are read.
        waitpid(pid, &status, 0);

        SettingsStore disk;
        disk.Open((dir / "settings.json").string());
        // The child was killed before it stored a first set, so there is nothing to compare in
        // this round.
        if (!disk.HasKey("CrossPromoteInfo")) continue;
        ++storedRounds;
        const std::string doc = disk.GetString("CrossPromoteInfo");
        const std::string folder = disk.GetString("CrossPromoteInfoFolder");
        // The picture addresses in the stored document reveal which set it belongs to, and so
        // which colour the files must have.
        const SDL_Color want = doc.find("/img/a/") != std::string::npos ? kColourA : kColourB;
        for (const char* name :
             {"DucksIcon.png", "DucksBackground.png", "TrainsIcon.png", "TrainsBackground.png"}) {
            auto image = engine::LoadImageFile((dir / folder / name).string());
            // A half-written file fails to load and is caught here, before the pixel is read.
            ASSERT_TRUE(image) << "round " << round << ": " << folder << "/" << name
                               << " is missing or broken";
            // The red channel is enough to tell the sets apart: 239 in "a" and 127 in "b". PNG is
            // lossless, so the values can be compared exactly.
            EXPECT_EQ(image->At(0, 0).r, want.r) << "round " << round << ": a picture of another set";
        }
    }
    EXPECT_GT(storedRounds, 0); // some rounds got as far as a stored set
    std::filesystem::remove_all(dir);
}

} // namespace kivo::test
