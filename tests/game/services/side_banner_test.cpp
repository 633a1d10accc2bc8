/*
 * Opens the side banner in a real house and checks its cards, sizes, screenshot cycle and store
 * link. Most tests put a JSON list and a version into the settings store and write matching
 * pictures to the version's folder, then enter the house and open the banner, which builds one
 * card for each usable entry. Pictures are found by app name, not by the URLs in the JSON: the
 * icon is the name plus .png, and the screenshots add an index from 0. List and pictures must
 * therefore agree on both name and version.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/url_opener.h"
#include "engine/platform/user_files.h"
#include "engine/render/image_io.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/rect_transform.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/parental_gate.h"
#include "game/services/side_banner.h"
#include "support/game_scene_fixture.h"

using kivo::SideBanner;

namespace {

constexpr int kShotW = 120, kShotH = 180;

/// The banner of the real house, with content stored the way a download leaves it.
class SideBannerTest : public GameSceneTest {
protected:
    SideBanner* Banner() { return W().Find("House/App/GUI/SideBanner")->GetComponent<SideBanner>(); }

    void Enter() {
        W().Find("Menu")->GetComponent<kivo::Intro>()->LoadLevel(3, false);
        R().StepSeconds(2);
    }
    void Store(const std::string& json, const std::string& version = "0") {
        engine::SettingsStore::Instance().SetString(SideBanner::kInfoKey, json);
        engine::SettingsStore::Instance().SetString(SideBanner::kVersionKey, version);
    }
    /// A plain picture under the stored version's folder, named as the banner looks for it.
    void Picture(const std::string& name, const std::string& version = "0", int w = kShotW, int h = kShotH) {
        engine::Image image;
        image.width = w;
        image.height = h;
        // Four bytes per pixel, 120 * 180 * 4 = 86400 for the default size. The cast comes first
        // so that the product is computed as size_t.
        image.pixels.assign(size_t(w) * h * 4, 200);
        const std::string path = engine::UserFilePath(
            std::string(SideBanner::kFolder) + "/" + engine::SafeFileName(version), name);
        // A failed ASSERT leaves just this helper, and the calling test goes on without the
        // picture.
        ASSERT_FALSE(path.empty());
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(engine::SaveImagePng(image, path));
    }
    /// One card named `name` with `shots` screenshots, all stored.
    std::string Card(const std::string& name, int shots) {
        Picture(name + ".png");
        std::string urls;
        for (int i = 0; i < shots; ++i) {
            Picture(name + std::to_string(i) + ".png");
            // The entries are placeholders whose number matters: three shots give "u","u","u",
            // with the comma put before all but the first.
            urls += (i ? ",\"u\"" : "\"u\"");
        }
        // The name goes into the JSON as it is, so it must not contain quotes or backslashes.
        return R"({"AppName":")" + name + R"(","IconURL":"i","ImageURL":[)" + urls +
               R"(],"Link":"https://example.org/)" + name + "\"}";
    }
    void OpenBanner() {
        Banner()->Open();
        Frames(3);
    }
    // The tween sits on the screenshot's own object, so its owner's x tells where that picture is;
    // the one on show rests at 0.
    float ShotX(const kivo::BannerComponents& card, size_t i) {
        return engine::RectTransform::Of(card.m_Tweens[i]->Owner())->AnchoredPosition().x;
    }
};

struct CycleCase {
    const char* name;
    int shots;
    // Screenshot 0 is on show at the start and is not listed, so three shots read 1, 2, 0, 1.
    std::vector<int> showing; // after each cycle of 5 s
};

class SideBannerCycle : public SideBannerTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(SideBannerCycle, ShowsTheScreenshotsInTurnEveryFiveSeconds) {
    const CycleCase& c = GetParam();
    Store("[" + Card("Boats", c.shots) + "]");
    Enter();
    OpenBanner();
    ASSERT_EQ(Banner()->m_Components.size(), 1u);
    // Held by reference while time passes, so m_Components must not be rebuilt during the cycles.
    const kivo::BannerComponents& card = Banner()->m_Components.front();
    ASSERT_EQ(card.m_Tweens.size(), size_t(c.shots));
    // This offset carries through the loop, which steps by whole cycles: the checks fall about
    // 5.9, 10.9 and 15.9 seconds after opening. Without it they would land at the start of a
    // slide, when no picture is at rest.
    R().StepSeconds(0.9f); // each cycle is checked once its slide has ended
    for (size_t k = 0; k < c.showing.size(); ++k) {
        R().StepSeconds(SideBanner::kCycleSeconds);
        EXPECT_EQ(card.m_TweenIndex, c.showing[k]) << "after cycle " << k + 1;
        EXPECT_FLOAT_EQ(ShotX(card, size_t(card.m_TweenIndex)), 0) << "after cycle " << k + 1;
        // The others must be out of the middle; with a single screenshot there are none to check.
        for (int i = 0; i < c.shots; ++i)
            if (i != card.m_TweenIndex) EXPECT_NE(ShotX(card, size_t(i)), 0) << "screenshot " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, SideBannerCycle,
                         ::testing::Values(CycleCase{"one_screenshot_never_cycles", 1, {0, 0, 0}},
                                           CycleCase{"three_cycle_0_1_2_0", 3, {1, 2, 0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WidthCase {
    const char* name;
    int screenW, screenH;
};

class SideBannerWidth : public SideBannerTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(SideBannerWidth, FollowsTheScreenShapeAndNeverPasses1920) {
    const WidthCase& c = GetParam();
    Enter();
    // Set after the house has started and before the banner opens, so the width has to come from
    // the screen as it is at opening.
    W().GetInput().screenWidth = c.screenW;
    W().GetInput().screenHeight = c.screenH;
    OpenBanner();
    auto* rt = engine::RectTransform::Of(Banner()->Owner());
    // Multiplying by the float height first keeps the division from being done in integers, where
    // 1280 / 720 would be 1. At a height of 1080, for example, 1024x768 gives 1440, while 5000x720
    // gives 7500 and is cut to kMaxWidth.
    const float expected = std::min(rt->Size().y * c.screenW / c.screenH, SideBanner::kMaxWidth);
    EXPECT_NEAR(rt->Size().x, expected, 0.01f);
    EXPECT_LE(rt->Size().x, SideBanner::kMaxWidth);
}

INSTANTIATE_TEST_SUITE_P(Screens, SideBannerWidth,
                         ::testing::Values(WidthCase{"wide_phone", 1280, 720}, WidthCase{"tablet", 1024, 768},
                                           WidthCase{"very_wide_screen", 5000, 720},
                                           WidthCase{"upright", 720, 1280}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SideBannerTest, CardsWithoutAnIconOrWithoutScreenshotsAreSkippedWithAWarningAndTheOthersShow) {
    // NoIcon gets a screenshot but no icon, and NoShots an icon but no screenshots, so each card
    // fails for one reason.
    Picture("NoIcon0.png");
    Picture("NoShots.png");
    Store("[" + Card("First", 1) + R"(,{"AppName":"NoIcon","IconURL":"i","ImageURL":["u"]},)" +
          R"({"AppName":"NoShots","IconURL":"i","ImageURL":["u","u"]},)" + Card("Last", 2) + "]");
    Enter();
    OpenBanner();
    std::vector<std::string> names;
    for (const auto& card : Banner()->m_Components)
        names.push_back(card.m_AppName);
    // The two bad cards lie between the good ones, so this also shows that a skip neither ends the
    // loop nor changes the order.
    EXPECT_EQ(names, (std::vector<std::string>{"First", "Last"}));
    EXPECT_TRUE(engine::LogCapture::Contains("card 'NoIcon' has no icon; skipped"));
    EXPECT_TRUE(engine::LogCapture::Contains("card 'NoShots' has no screenshot; skipped"));
    EXPECT_TRUE(Banner()->m_IsCreated);
}

TEST_F(SideBannerTest, ServerNamesAndTheStoredVersionOnlyNameFilesInsideTheBannerFolder) {
    const std::string version = "../../outside";
    const std::string name = "../Sneaky/App";
    // Picture() builds its path with SafeFileName and UserFilePath, so the card can appear only if
    // the banner arrives at the same file for these names.
    Picture(name + ".png", version);
    Picture(name + "0.png", version);
    Store(R"([{"AppName":")" + name + R"(","IconURL":"i","ImageURL":["u"]}])", version);
    Enter();
    EXPECT_EQ(Banner()->PictureFolder().find(".."), std::string::npos);
    // rfind with position 0 can match only at the start, so the folder has to begin with
    // SideBanner/.
    EXPECT_EQ(Banner()->PictureFolder().rfind("SideBanner/", 0), 0u);
    OpenBanner();
    ASSERT_EQ(Banner()->m_Components.size(), 1u);
    // The name is changed for the file lookup alone; the card keeps it as the server sent it.
    EXPECT_EQ(Banner()->m_Components.front().m_AppName, name);
}

TEST_F(SideBannerTest, WithNothingStoredTheBundledSeedShowsItsThreeApps) {
    Enter();
    OpenBanner();
    ASSERT_EQ(Banner()->m_Components.size(), 3u);
    const auto& boats = Banner()->m_Components.front();
    EXPECT_EQ(boats.m_ScreenShots.size(), 3u);
    // The card's object carries the app name, which is why the name can be used in the scene path.
    auto* outline = W().Find("House/App/GUI/SideBanner/Panel/Layout/" + boats.m_AppName + "/Outline");
    ASSERT_NE(outline, nullptr);
    const glm::vec2 shot{boats.m_ScreenShots[0]->Width(), boats.m_ScreenShots[0]->Height()};
    EXPECT_EQ(engine::RectTransform::Of(outline)->SizeDelta(),
              shot + glm::vec2(SideBanner::kOutlineExtraW, SideBanner::kOutlineExtraH));
}

TEST_F(SideBannerTest, AStoreButtonAsksTheGateAndOnlyARightAnswerOpensTheLink) {
    engine::RecordingUrlOpener opener;
    // The call returns the opener it replaces, which is kept to be put back at the end because the
    // recorder lives on this test's stack.
    engine::UrlOpener* before = engine::SetUrlOpener(&opener);
    Store("[" + Card("Boats", 1) + "]");
    Enter();
    OpenBanner();
    Tap(W().Find("House/App/GUI/SideBanner/Panel/Layout/Boats/Outline/Button"));
    kivo::KidLock* gate = kivo::KidLock::_Instance;
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->m_Opened);
    // The tap alone opens nothing; the link has to wait for the gate.
    EXPECT_TRUE(opener.Opened().empty());
    // Calls the unlock callback directly in place of a right answer, so the test needs no
    // knowledge of the question.
    gate->m_DelegateUnlock();
    EXPECT_EQ(opener.Opened(), (std::vector<std::string>{"https://example.org/Boats"}));
    engine::SetUrlOpener(before);
}

} // namespace
