/*
 * Checks the fade overlay frame by frame, then the loader scene that hands over to the game. The
 * fader drives the colour tween on its "Image" child, and the tests read the result as the image's
 * alpha, where 1 is black. A frame is 1/60 s, so a 0.5 s fade takes 30 frames and moves alpha by
 * 1/30 each time. The loader test writes a small scene to a temporary folder and follows the
 * progress bar until that scene replaces the loader.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/core/fader.h"
#include "game/core/level_loader.h"
#include "support/headless_fixture.h"

using namespace engine;
using kivo::Fader;
using kivo::TweenTextColor;

namespace {

/// The fade overlay as the scenes carry it: a canvas with the fader and a black full-screen "Image"
/// whose colour tween lasts 0.5 s.
class FaderTest : public HeadlessTest {
protected:
    // The Image is added after the Fader, so the fader cannot look for it when it is added, only
    // when it starts. The tween begins switched off, and it is up to the fader to turn it on.
    void SetUp() override {
        HeadlessTest::SetUp();
        SceneObject* overlay = W().CreateObject("Fader");
        overlay->AddComponent<Canvas>();
        m_Fader = overlay->AddComponent<Fader>();
        SceneObject* image = W().CreateObject("Image", overlay);
        m_Image = image->AddComponent<UIImage>();
        m_Image->SetColor(Color::Black());
        m_Tween = image->AddComponent<TweenTextColor>();
        m_Tween->duration = 0.5f;
        m_Tween->SetEnabled(false);
    }
    void TearDown() override {
        // The instance pointer is static and would otherwise still point into this world when the
        // next test begins.
        Fader::_Instance = nullptr;
        HeadlessTest::TearDown();
    }
    float Alpha() const { return m_Image->GetColor().a; }

    Fader* m_Fader = nullptr;
    UIImage* m_Image = nullptr;
    TweenTextColor* m_Tween = nullptr;
};

} // namespace

TEST_F(FaderTest, SceneOpensBlackAndFadesInFromTheEndOfItsFirstFrame) {
    Fader::_Instance = nullptr;
    EXPECT_EQ(Fader::_Instance, nullptr) << "registers itself only when it starts";
    Frames(1);
    EXPECT_EQ(Fader::_Instance, m_Fader);
    EXPECT_EQ(m_Fader->m_Tween.Get(), m_Tween);
    EXPECT_TRUE(m_Tween->Enabled());
    EXPECT_NEAR(Alpha(), 1 - 1 / 30.f, 1e-4f) << "black, one frame into the fade";
    EXPECT_EQ(m_Image->GetColor().r, 0);
    // Together with the first frame this makes 30, exactly the length of the fade: alpha reaches 0
    // and the tween switches itself off.
    Frames(29);
    EXPECT_EQ(Alpha(), 0);
    EXPECT_FALSE(m_Tween->Enabled());
}

TEST_F(FaderTest, SecondFadeReplacesTheFirstCallback) {
    // 31 frames carry the scene past its opening fade, so the next fade starts from an idle,
    // transparent overlay.
    Frames(31);
    int first = 0, second = 0;
    m_Fader->FadeToBlack([&] { ++first; });
    Frames(10);
    // Ten frames into the first fade the alpha is far above 1/30. It is read here with no frame in
    // between, so the call itself goes back to transparent and applies one step.
    m_Fader->FadeToBlack([&] { ++second; });
    EXPECT_NEAR(Alpha(), 1 / 30.f, 1e-4f) << "the second fade starts again from transparent";
    Frames(40);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(Alpha(), 1);
}

TEST_F(FaderTest, SceneSwitchChainedIntoTheBlackFadeFadesBackIn) {
    Frames(31);
    int switched = 0;
    m_Fader->FadeToBlack([&] {
        ++switched;
        // Starting a fade from inside the callback of another must work. The new fade carries no
        // callback, and the old one must not run again when it ends, so the count stays at 1.
        Fader::_Instance->FadeToAlpha();
    });
    Frames(31);
    EXPECT_EQ(switched, 1);
    EXPECT_GT(Alpha(), 0.8f) << "back at black, fading in again";
    Frames(31);
    EXPECT_EQ(Alpha(), 0);
    EXPECT_EQ(switched, 1);
}

TEST_F(FaderTest, DestroyedFaderIsNoLongerTheInstance) {
    Frames(1);
    Destroy(m_Fader->Owner());
    Frames(1);
    EXPECT_EQ(Fader::_Instance, nullptr);
}

TEST(FaderMissingImageTest, FadeWithoutImageStillRunsTheCallbackAndWarnsOnce) {
    HeadlessRuntime rt;
    auto* fader = rt.GetWorld().CreateObject("Fader")->AddComponent<Fader>();
    rt.StepFrames(2);
    int calls = 0;
    // No frame runs between these calls and the check, so without an image both callbacks must
    // fire at once; a caller waiting on a fade never hangs. The warning is shared by the two
    // calls.
    fader->FadeToBlack([&] { ++calls; });
    fader->FadeToAlpha([&] { ++calls; });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(LogCapture::Count("missing child \"Image\""), 1);
    Fader::_Instance = nullptr;
}

// ---- the loader scene ------------------------------------------------------------------------------

using FaderSceneLoaderTest = HeadlessTest;

TEST_F(FaderSceneLoaderTest, ShowsTheLoadOfGameThenGivesWayToIt) {
    namespace fs = std::filesystem;
    std::string dir = (fs::temp_directory_path() / "kivo-loader-XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside the string's own buffer, so dir holds the real folder
    // name afterwards.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const auto savedRoots = AssetDatabase::Roots();
    AssetDatabase::SetRoots({dir});
    fs::create_directories(fs::path(dir) / "scenes");
    std::string game = R"({"objects": [{"name": "House", "children": [)";
    for (int i = 0; i < 24; ++i)
        game += std::string(i ? "," : "") + R"({"name": "Room)" + std::to_string(i) + "\"}";
    game += "]}]}";
    std::ofstream(fs::path(dir) / "scenes" / "Game.json") << game;
    // House and its 24 rooms make 25 objects. At 5 per frame the load spreads over several frames,
    // which gives the bar something to show.
    SceneManager::Of(W()).SetObjectsPerFrame(5);

    SceneObject* canvas = W().CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    auto* bar = W().CreateObject("Fill", canvas)->AddComponent<UIImage>();
    bar->SetType(UIImage::Type::Filled);
    auto* label = W().CreateObject("Percent", canvas)->AddComponent<Text>();
    auto* loader = W().CreateObject("Loader")->AddComponent<kivo::LevelLoader>();
    loader->m_Progress = bar;
    loader->m_Percentage = label;

    std::vector<float> fills;
    std::vector<std::string> texts;
    // The limit of 30 frames ends the loop if the load never finishes.
    for (int i = 0; i < 30 && !W().Find("House"); ++i) {
        Frames(1);
        // The bar and label belong to the loader scene, so they are only read while that scene
        // still exists.
        if (W().Find("Loader")) {
            fills.push_back(bar->FillAmount());
            texts.push_back(label->GetText());
        }
    }
    ASSERT_NE(W().Find("House/Room23"), nullptr) << "the game scene replaced the loader";
    EXPECT_EQ(W().Find("Loader"), nullptr);
    ASSERT_GE(fills.size(), 3u) << "the load took several frames";
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
    EXPECT_GT(fills[fills.size() / 2], 0.0f);
    EXPECT_LT(fills.front(), 1.0f);
    // The label is the rounded fill: a fill of 0.4 reads "40%".
    EXPECT_EQ(texts.back(), std::to_string(int(std::lround(fills.back() * 100))) + "%");

    // The roots and the cache are shared by the whole process, so they are put back before the
    // folder goes.
    AssetDatabase::SetRoots(savedRoots);
    AssetDatabase::ClearCache();
    fs::remove_all(dir);
}
