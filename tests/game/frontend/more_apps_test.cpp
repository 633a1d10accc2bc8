// The more-apps page and the title's more-apps button in the real play scene: the shipped seed, a stored
// set replacing it, all-or-nothing pictures, and every link going through the gate to the browser.
#include "game/frontend/more_apps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/url_opener.h"
#include "engine/platform/user_files.h"
#include "engine/settings/settings_store.h"
#include "game/frontend/parental_gate.h"
#include "game/services/ad_manager.h"
#include "game/services/content_fixture.h"
#include "support/game_scene_fixture.h"

using namespace kivo;

namespace {

constexpr const char* kContent = "MoreApps/UI/Panel/Scroll View/Content/";
constexpr const char* kApps = "MoreApps/UI/Panel/Scroll View/Content/Apps/";
// StoreSet writes the pictures here and stores the same path as the set's folder, so the two
// cannot differ.
constexpr const char* kSetFolder = "Content/MoreAppsInfo/set-test";

// Name does three jobs: it is the entry's object name under Apps, the name of its picture file
// without the extension, and the quoted text in the log lines. A test that stores an app must
// therefore list the same name among its pictures.
ClickBanner App(const std::string& name, const std::string& link, const std::string& video = "") {
    ClickBanner a;
    a.Name = name;
    a.Description = name + " is fun";
    a.ClickUrl = link;
    a.VideoUrl = video;
    a.ButtonText = "Get";
    return a;
}

// The banner's pictures are looked up as Main and MainIcon, whatever MainBannerAppName says.
MoreAppsInfo Document(std::vector<ClickBanner> apps) {
    MoreAppsInfo doc;
    doc.MainBannerAppName = "Moon Rocket";
    doc.MainBannerAppDescription = "Fly to the moon";
    doc.MainBannerClickUrl = "https://store.example.com/moon";
    doc.ButtonText = "Get";
    doc.AppList = std::move(apps);
    return doc;
}

class MoreAppsTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        // From here links are recorded and no browser opens. The previous opener is kept because
        // TearDown must put it back: m_Opener is a member of this fixture and dies with it.
        m_Previous = engine::SetUrlOpener(&m_Opener);
        ASSERT_NE(Page(), nullptr);
        ASSERT_NE(KidLock::_Instance, nullptr);
    }
    void TearDown() override {
        engine::SetUrlOpener(m_Previous);
        GameSceneTest::TearDown();
    }
    MoreAppsIOS* Page() { return MoreAppsIOS::m_Instance; }
    KidLock& Gate() { return *KidLock::_Instance; }
    /// Opens the page as a granted gate would (its buttons only answer while it shows).
    void Open() {
        Page()->OpenStore();
        Frames(40);
        ASSERT_TRUE(Page()->m_IsOpened);
    }
    engine::Button* ButtonAt(const std::string& path) {
        engine::SceneObject* o = W().Find(path);
        return o ? o->GetComponent<engine::Button>() : nullptr;
    }
    // Types the stored answer digit by digit. For a wrong answer each digit goes up by one and 9
    // becomes 1, so 19 is typed as 21: the length stays the same, and no digit is right.
    void AnswerGate(bool right) {
        ASSERT_TRUE(Gate().m_Opened);
        const std::string answer = Gate().m_Answers[size_t(Gate().m_QuestionID)];
        for (char c : answer)
            Gate().AddNumber(std::string(1, right ? c : (c == '9' ? '1' : char(c + 1))));
        Frames(30);
    }
    /// Lets `owner`'s start-up sweep of old set folders finish (a worker thread), so it cannot take a
    /// folder written after it began; the wall-clock bound only keeps a broken build from hanging.
    void WaitIdle(UniversalServerAdvertsBase& owner) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (owner.Busy() && std::chrono::steady_clock::now() < giveUp) {
            Frames(1);
            // The sweep runs on a real thread while frames are simulated, so the loop gives it
            // real time as well.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(owner.Busy());
    }
    /// Stores `doc` as the downloaded set with a picture for each name in `pictures`, then loads it.
    void StoreSet(const MoreAppsInfo& doc, const std::vector<std::string>& pictures) {
        WaitIdle(*Page());
        const std::string png = test::PngBytes(8, 8, SDL_Color{200, 80, 60, 255});
        for (const std::string& name : pictures) {
            std::string error;
            ASSERT_TRUE(engine::WriteUserFile(
                kSetFolder, name + ".png",
                std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()), &error))
                << error;
        }
        // The load comes last, since it needs the pictures, the document and the folder name in
        // place.
        engine::SettingsStore& store = engine::SettingsStore::Instance();
        nlohmann::json j = doc;
        store.SetString("MoreAppsInfo", j.dump());
        store.SetString("MoreAppsInfoFolder", kSetFolder);
        Page()->LoadFromPersistentIfPossible();
        Frames(90); // the layout waits a second
    }
    // A missing Apps object gives -1, which keeps it apart from an empty list, expected as 0 when
    // no set can be shown.
    int Entries() {
        engine::SceneObject* apps = W().Find(std::string(kContent) + "Apps");
        return apps ? apps->ChildCount() : -1;
    }

    engine::RecordingUrlOpener m_Opener;
    engine::UrlOpener* m_Previous = nullptr;
};

TEST_F(MoreAppsTest, TheSeedFillsThePageWithVideoButtonsOnlyWhereThereIsAVideo) {
    Frames(90);
    EXPECT_TRUE(Page()->m_AppsLoaded);
    EXPECT_TRUE(Page()->m_UseLocal);
    EXPECT_FALSE(Page()->m_Preloader->ActiveSelf());
    EXPECT_EQ(Page()->m_MainBannerName->GetText(), "Bubble Bakery");
    ASSERT_EQ(Entries(), 3);
    struct Row {
        const char* name;
        bool video;
    };
    for (const Row& r :
         {Row{"Bubble Bakery", true}, Row{"Star Garden", false}, Row{"Paper Harbour", false}}) {
        engine::SceneObject* entry = W().Find(std::string(kApps) + r.name);
        ASSERT_NE(entry, nullptr) << r.name;
        EXPECT_EQ(entry->Find("Video")->ActiveSelf(), r.video) << r.name;
        EXPECT_EQ(entry->Find("Open/Text")->GetComponent<engine::Text>()->GetText(), "Get it");
    }
    EXPECT_TRUE(m_Opener.Opened().empty()) << "nothing is asked for a video before its button is pressed";

    // The footer sits under the last entry, and the scroll content reaches down to the footer's end.
    const float list = 3 * MoreAppsIOS::kEntryHeight + MoreAppsIOS::kListMargin;
    // The y value falls going down, so the footer's y is the list's top less its height. With a
    // top of -200, a list of 900 and a footer of 150, the footer would stand at -1100 and the
    // content would be 900 + 200 + 150 = 1250 high.
    const float top = Page()->m_BannerParent->AnchoredPosition().y;
    EXPECT_NEAR(Page()->m_BannerParent->GetRect().height, list, 0.01);
    EXPECT_NEAR(Page()->m_Footer->AnchoredPosition().y, top - list, 0.01);
    EXPECT_NEAR(Page()->m_ScrollContent->GetRect().height, list - top + Page()->m_Footer->GetRect().height,
                0.01);
}

TEST_F(MoreAppsTest, AStoredSetReplacesTheSeedEntirely) {
    Frames(90);
    StoreSet(Document({App("Kite Day", "https://store.example.com/kite")}), {"Main", "MainIcon", "Kite Day"});
    EXPECT_FALSE(Page()->m_UseLocal);
    EXPECT_EQ(Page()->m_MainBannerName->GetText(), "Moon Rocket");
    EXPECT_EQ(Entries(), 1) << "the seed's entries are gone, not kept beside the new ones";
    EXPECT_NE(W().Find(std::string(kApps) + "Kite Day"), nullptr);
}

// The name becomes part of the test's name, where gtest takes letters, digits and underscores;
// missing is the one picture that is not written.
struct MissingCase {
    const char* name;
    const char* missing;
};

class MoreAppsMissingPicture : public MoreAppsTest, public ::testing::WithParamInterface<MissingCase> {};

// The same incomplete set is loaded twice. With the seed present the page falls back to its 3
// entries; with the seed emptied there is nothing to fall back to, and the page must stay empty
// instead of showing a part of the set.
TEST_P(MoreAppsMissingPicture, LeavesThePageEmptyWithItsPreloader) {
    Frames(90);
    std::vector<std::string> pictures;
    for (const char* p : {"Main", "MainIcon", "Kite Day", "Sand Castle"})
        if (std::string(p) != GetParam().missing) pictures.push_back(p);
    const MoreAppsInfo doc = Document({App("Kite Day", "https://store.example.com/kite"),
                                       App("Sand Castle", "https://store.example.com/sand")});

    StoreSet(doc, pictures);
    EXPECT_TRUE(Page()->m_UseLocal) << "with a seed, the seed stands in";
    EXPECT_EQ(Entries(), 3);

    Page()->m_SeedDocument = {};
    Page()->LoadFromPersistentIfPossible();
    Frames(90);
    EXPECT_FALSE(Page()->m_AppsLoaded);
    EXPECT_EQ(Entries(), 0) << "all or nothing";
    EXPECT_NE(engine::LogCapture::Count(std::string("no picture \"") + GetParam().missing + "\""), 0);
    // An empty page can still be opened; it then shows its preloader and notes that a load was
    // requested.
    Page()->OpenStore();
    Frames(60);
    EXPECT_TRUE(Page()->m_IsOpened);
    EXPECT_TRUE(Page()->m_Preloader->ActiveSelf());
    EXPECT_TRUE(Page()->m_RequestedLoading);
}

// The cases cover both banner pictures and the icon of one app. Sand Castle is the second of two
// apps, so Kite Day has its picture and must still not appear.
INSTANTIATE_TEST_SUITE_P(MoreApps, MoreAppsMissingPicture,
                         ::testing::Values(MissingCase{"main_image", "Main"},
                                           MissingCase{"main_icon", "MainIcon"},
                                           MissingCase{"one_app_icon", "Sand Castle"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StoreButtonCase {
    const char* name;
    const char* path; // under the content
    const char* link;
};

class MoreAppsStoreButtons : public MoreAppsTest, public ::testing::WithParamInterface<StoreButtonCase> {};

// The button is pressed twice: a wrong answer must open nothing, and must also leave the gate able
// to ask again. The final comparison takes in the whole record, so the link has to be opened
// exactly once.
TEST_P(MoreAppsStoreButtons, AskTheGateAndOpenTheirLinkOnlyWhenGranted) {
    Frames(90);
    Open();
    engine::Button* button = ButtonAt(std::string(kContent) + GetParam().path);
    ASSERT_NE(button, nullptr);
    button->Press();
    Frames(1);
    AnswerGate(false);
    EXPECT_TRUE(m_Opener.Opened().empty()) << "a wrong answer opens nothing";
    button->Press();
    Frames(1);
    AnswerGate(true);
    EXPECT_EQ(m_Opener.Opened(), std::vector<std::string>{GetParam().link});
}

// Names and links come from the seed. The banner's button and icon share one link, and the video
// case uses Bubble Bakery because it is the seed entry that has a video.
INSTANTIATE_TEST_SUITE_P(MoreApps, MoreAppsStoreButtons,
                         ::testing::Values(StoreButtonCase{"main_button", "MainBanner/Button",
                                                           "https://kivo.example.com/games/bubble-bakery"},
                                           StoreButtonCase{"main_icon", "MainBanner/Icon",
                                                           "https://kivo.example.com/games/bubble-bakery"},
                                           StoreButtonCase{"entry_button", "Apps/Star Garden/Open",
                                                           "https://kivo.example.com/games/star-garden"},
                                           StoreButtonCase{"entry_icon", "Apps/Paper Harbour/Icon",
                                                           "https://kivo.example.com/games/paper-harbour"},
                                           StoreButtonCase{"video_button", "Apps/Bubble Bakery/Video",
                                                           "https://www.youtube.com/watch?v=kivoBakery01"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LinkCase {
    const char* name;
    const char* link;
};

class MoreAppsForeignLinks : public MoreAppsTest, public ::testing::WithParamInterface<LinkCase> {};

// The set is complete, pictures included, so the entry does appear and the link alone decides
// whether its button works.
TEST_P(MoreAppsForeignLinks, SwitchTheirButtonOffWithAWarning) {
    Frames(90);
    StoreSet(Document({App("Kite Day", GetParam().link)}), {"Main", "MainIcon", "Kite Day"});
    Open();
    engine::Button* open = ButtonAt(std::string(kApps) + "Kite Day/Open");
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->Interactable());
    EXPECT_EQ(engine::LogCapture::Count("the store link of \"Kite Day\""), 1);
    open->Press();
    Frames(1);
    EXPECT_FALSE(Gate().m_Opened);
}

INSTANTIATE_TEST_SUITE_P(MoreApps, MoreAppsForeignLinks,
                         ::testing::Values(LinkCase{"store_scheme", "market://details?id=kite"},
                                           LinkCase{"script", "javascript:alert(1)"},
                                           LinkCase{"file", "file:///etc/passwd"}, LinkCase{"empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoreAppsTest, AStoreLinkIsLoggedWithoutItsQuery) {
    Frames(90);
    StoreSet(Document({App("Kite Day", "https://store.example.com/kite?ref=child-42&token=s3cret")}),
             {"Main", "MainIcon", "Kite Day"});
    Open();
    ButtonAt(std::string(kApps) + "Kite Day/Open")->Press();
    Frames(1);
    AnswerGate(true);
    ASSERT_EQ(m_Opener.Opened().size(), 1u);
    // The query must not reach the log, so both of its values are searched for. The last check
    // makes sure that the opening was logged at all, without which the two zeros would prove
    // nothing.
    EXPECT_EQ(engine::LogCapture::Count("s3cret"), 0);
    EXPECT_EQ(engine::LogCapture::Count("child-42"), 0);
    EXPECT_NE(engine::LogCapture::Count("https://store.example.com"), 0);
}

TEST_F(MoreAppsTest, AVideoIdCannotAddToTheWatchPageAddress) {
    EXPECT_EQ(MoreAppsIOS::WatchPageUrl("abc_-9"), "https://www.youtube.com/watch?v=abc_-9");
    // Unescaped, & would start a second parameter and # would cut the address off, so they become
    // %26 and %23 and stay part of the id. Letters, digits, underscore, hyphen and dot pass
    // unchanged; a slash turns into %2F.
    EXPECT_EQ(MoreAppsIOS::WatchPageUrl("a&list=b#t"), "https://www.youtube.com/watch?v=a%26list%3Db%23t");
    EXPECT_EQ(MoreAppsIOS::WatchPageUrl("a b/../c"), "https://www.youtube.com/watch?v=a%20b%2F..%2Fc");
}

TEST_F(MoreAppsTest, TheTitleButtonOpensThePageThroughTheBridgeAndTheGate) {
    Frames(90);
    // The press goes to the host through the bridge, the gate comes up, and a right answer opens
    // the page. After a wrong answer the test calls AdManager directly, which has to lead to the
    // same gate.
    ButtonAt("Menu/GUI/MoreApps")->Press();
    Frames(1);
    EXPECT_EQ(engine::LogCapture::Count("host: More"), 1) << "the host is asked first";
    AnswerGate(false);
    EXPECT_FALSE(Page()->m_IsOpened);
    AdManager::instance().More();
    Frames(1);
    AnswerGate(true);
    EXPECT_TRUE(Page()->m_IsOpened);
    EXPECT_TRUE(W().Find("MoreApps/Camera")->GetComponent<engine::Camera>()->Enabled());
    Page()->CloseDialog();
    Frames(40);
    EXPECT_FALSE(W().Find("MoreApps/UI/Panel")->ActiveSelf());
}

TEST_F(MoreAppsTest, ALoadOfThePlaySceneBringsAWorkingPageAgain) {
    const MoreAppsIOS* before = Page();
    ASSERT_TRUE(engine::SceneManager::Of(W()).LoadSceneNow("Game"));
    Frames(90);
    ASSERT_NE(Page(), nullptr);
    EXPECT_NE(Page(), before);
    EXPECT_TRUE(Page()->m_AppsLoaded);
    // Goes through the bridge because it must have moved on to the new page and not keep hold of
    // the one that is gone.
    AdManager::instance().More();
    Frames(1);
    AnswerGate(true);
    EXPECT_TRUE(Page()->m_IsOpened) << "the bridge opens the new page";
}

TEST_F(MoreAppsTest, TheTitleButtonShowsTheStoredIconAndKeepsItsOwnOtherwise) {
    engine::UIImage* image = W().Find("Menu/GUI/MoreApps")->GetComponent<engine::UIImage>();
    EXPECT_EQ(image->GetSprite()->m_Name, "title/button_moreapps");
    auto* icon = W().Find("Menu/GUI/MoreApps")->GetComponent<MoreAppsIcon>();
    ASSERT_NE(icon, nullptr);
    // The icon has a sweep of old folders of its own, apart from the page's, so it is waited for
    // before the folder is written.
    WaitIdle(*icon);
    const std::string png = test::PngBytes(8, 8, SDL_Color{10, 200, 60, 255});
    ASSERT_TRUE(engine::WriteUserFile("Content/MoreAppsIconInfo/set-test", "Icon.png",
                                      std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size())));
    // An empty document is enough here: the picture is found by the folder and the file name
    // Icon.png.
    engine::SettingsStore::Instance().SetString("MoreAppsIconInfo", "{}");
    engine::SettingsStore::Instance().SetString("MoreAppsIconInfoFolder",
                                                "Content/MoreAppsIconInfo/set-test");
    // The sprite changes during this call; no frame passes before the check.
    icon->LoadFromPersistentIfPossible();
    EXPECT_EQ(image->GetSprite()->m_Name, "MoreAppsIcon");
}

} // namespace
