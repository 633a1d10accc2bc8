/*
 * Drives the title menu in the real play scene and checks what ends up on screen: the slide to the
 * level select and back, the choice of a floor and side, the return from the house and the reload.
 * Helpers find objects by path, press buttons and step simulated time so that tweens finish before
 * a check. A second fixture builds three cars and a destination by hand to test the background
 * drives without the menu. The last tests put single components on bare objects or load the
 * consent scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/render/renderers.h"
#include "engine/scene/scene_manager.h"
#include "engine/settings/settings_store.h"
#include "engine/tween/tween_transform.h"
#include "engine/tween/tween_ui.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/core/app.h"
#include "game/frontend/consent.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/main_menu_extras.h"
#include "game/services/ad_manager.h"
#include "support/game_scene_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;

// LoadLevel logs this text followed by the floor index, counted from 0, when it accepts a choice.
// Counting it therefore tells how many choices were taken: 0 for refused floors, 1 for a hurried
// double choice. It has to match the logged text exactly.
constexpr const char* kChoiceLog = "加载关卡！！ 当前层级序号：";

/// The real play scene, as the player meets it: the menu on, the house off.
class MenuTest : public GameSceneTest {
protected:
    // The base SetUp has to run first, since the lookup needs the scene it brings up. m_Intro
    // belongs to that scene: a test that loads the scene again must look it up anew.
    void SetUp() override {
        GameSceneTest::SetUp();
        m_Intro = W().Find("Menu")->GetComponent<Intro>();
        ASSERT_NE(m_Intro, nullptr);
    }

    // A missing path is recorded as a failure with its name, but null still comes back: EXPECT_NE
    // goes on, and gtest's ASSERT macros cannot be used in a function that returns a value.
    SceneObject* Obj(const std::string& path) {
        SceneObject* o = W().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    SceneObject* Gui(const std::string& path) { return Obj("Menu/GUI/" + path); }
    void Press(const std::string& path) { Gui(path)->GetComponent<engine::Button>()->Press(); }
    void Seconds(float s) { R().StepSeconds(s); }
    CameraControll* Control() { return Obj("House/App/CameraControll")->GetComponent<CameraControll>(); }
    SceneObject* MainCamera() { return Obj("House/Main Camera"); }
    glm::vec2 Anchored(const std::string& path) {
        return engine::RectTransform::Of(Gui(path))->AnchoredPosition();
    }

    void ToLevelSelect() {
        Press("Play");
        Seconds(1);
        ASSERT_TRUE(Gui("Levels")->ActiveInHierarchy());
    }
    void ReturnToMenu() {
        ASSERT_NE(App::_Instance, nullptr);
        App::_Instance->LoadMenu();
        Seconds(1);
        ASSERT_TRUE(Obj("Menu")->ActiveInHierarchy());
    }

    Intro* m_Intro = nullptr;
};

TEST_F(MenuTest, OpensOnTheTitleWithTheHouseHidden) {
    EXPECT_TRUE(Gui("Play")->ActiveInHierarchy());
    EXPECT_FALSE(Gui("Levels")->ActiveSelf());
    EXPECT_FALSE(Gui("Back")->ActiveSelf());
    EXPECT_FALSE(Obj("House")->ActiveSelf());
    EXPECT_FLOAT_EQ(Anchored("Reload").y, 100) << "Reload waits above the screen";
    EXPECT_FLOAT_EQ(Anchored("GrownUps").y, -100);
    // Taken from the background's scale tween before the first frame.
    auto* bg = Gui("Background")->GetComponent<engine::TweenScale>();
    EXPECT_EQ(m_Intro->m_BackgroundScaleOff, bg->from);
    EXPECT_EQ(m_Intro->m_BackgroundScaleOn, bg->to);
    EXPECT_NE(m_Intro->m_BackgroundScaleOff, m_Intro->m_BackgroundScaleOn);
    EXPECT_EQ(m_Intro->m_Source.Get(), Obj("Menu")->GetComponent<engine::AudioSource>());
}

TEST_F(MenuTest, PlayTurnsTheTitleIntoTheLevelSelect) {
    Tap(Gui("Play"));
    EXPECT_TRUE(m_Intro->m_PlayClicked);
    EXPECT_EQ(engine::LogCapture::Count("play button"), 1);
    Seconds(1);
    EXPECT_FALSE(Gui("Play")->ActiveSelf());
    EXPECT_TRUE(Gui("Levels")->ActiveInHierarchy());
    EXPECT_TRUE(Gui("Back")->ActiveInHierarchy());
    EXPECT_FLOAT_EQ(Anchored("Back").y, -100);
    EXPECT_FLOAT_EQ(Anchored("GrownUps").y, 100);
    for (const char* car : BackgroundCars::kCarNames)
        EXPECT_FALSE(Gui(std::string("Background/") + car)->ActiveSelf());
    EXPECT_EQ(Gui("Background/Logo")->LocalPosition(), glm::vec3(32, 692, 0));
    EXPECT_EQ(Gui("Background/Free")->LocalPosition(), glm::vec3(822, 296, 0));
    EXPECT_EQ(Gui("Background")->LocalScale(), m_Intro->m_BackgroundScaleOn);
}

TEST_F(MenuTest, PlayThenBackRestoresTheTitle) {
    ToLevelSelect();
    Tap(Gui("Back"));
    EXPECT_FALSE(m_Intro->m_PlayClicked);
    Seconds(1);
    EXPECT_FALSE(Gui("Levels")->ActiveSelf());
    EXPECT_FALSE(Gui("Back")->ActiveSelf()) << "Back goes away when its slide ends";
    EXPECT_TRUE(Gui("Play")->ActiveInHierarchy());
    EXPECT_EQ(Gui("Play")->LocalScale(), glm::vec3(1));
    for (const char* car : BackgroundCars::kCarNames)
        EXPECT_TRUE(Gui(std::string("Background/") + car)->ActiveSelf());
    // The return undoes the moves checked in the Play test: Logo goes back by 350, from y 692 to
    // 342, and Free by 263, from x 822 to 559.
    EXPECT_FLOAT_EQ(Gui("Background/Logo")->LocalPosition().y, 342);
    EXPECT_FLOAT_EQ(Gui("Background/Free")->LocalPosition().x, 559);
    EXPECT_FLOAT_EQ(Anchored("GrownUps").y, -100);
    EXPECT_EQ(Gui("Background")->LocalScale(), m_Intro->m_BackgroundScaleOff);
    // Play works again, once per click.
    Tap(Gui("Play"));
    EXPECT_EQ(engine::LogCapture::Count("play button"), 2);
}

// Back arrives three frames into the shrink of Play, which otherwise ends by bringing up the level
// select. The second of waiting gives that ending time to run, so the test fails if Back did not
// cancel it.
TEST_F(MenuTest, BackBeforeTheShrinkEndsKeepsTheLevelSelectAway) {
    Press("Play");
    Frames(3);
    Press("Back");
    Seconds(1);
    EXPECT_FALSE(Gui("Levels")->ActiveSelf());
    EXPECT_TRUE(Gui("Play")->ActiveSelf());
    EXPECT_EQ(Gui("Play")->LocalScale(), glm::vec3(1));
}

TEST_F(MenuTest, PressFeedbackSwellsAndPlaysTheClip) {
    // All three buttons swell by a factor of 1.2. MoreApps rests at scale 2, hence 2 * 1.2 = 2.4
    // while pressed.
    struct Case {
        const char* path;
        float pressed;
        float normal;
    } cases[] = {{"Play", 1.2f, 1}, {"GrownUps", 1.2f, 1}, {"MoreApps", 2.4f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SceneObject* o = Gui(c.path);
        // Clearing inside the loop lets the count of 1 hold for each button; without it the second
        // pass would also see the clip of the first.
        engine::AudioModule::Of(W()).ClearStarted();
        const engine::Rect r = engine::RectTransform::Of(o)->ScreenRect();
        const glm::vec2 p(r.x + r.width / 2, r.y + r.height / 2);
        R().TouchDown(0, p);
        Seconds(0.5f);
        EXPECT_NEAR(o->LocalScale().x, c.pressed, 1e-4);
        const auto& started = engine::AudioModule::Of(W()).Started();
        ASSERT_EQ(started.size(), 1u);
        EXPECT_NE(started[0].clip.find("UI_Click"), std::string::npos);
        // Slide off before lifting: no click, just the release.
        R().TouchMove(0, {5, 5});
        // A frame between the move and the lift lets the button notice that the finger has left
        // before the touch ends.
        Frames(1);
        R().TouchUp(0, {5, 5});
        Seconds(0.5f);
        EXPECT_NEAR(o->LocalScale().x, c.normal, 1e-4);
    }
    EXPECT_FALSE(m_Intro->m_PlayClicked);
}

// The listeners follow the state of the menu: in the level select Back has one and Play none, and
// after Back is pressed Play has one again. Three visits to the house in between must not pile up
// more.
TEST_F(MenuTest, OneClickListenerEachAcrossVisits) {
    ToLevelSelect();
    for (int visit = 0; visit < 3; ++visit) {
        m_Intro->LoadLevel(visit, visit % 2 == 1);
        Seconds(1);
        ReturnToMenu();
    }
    EXPECT_EQ(Gui("Back")->GetComponent<engine::Button>()->OnClick().ListenerCount(), 1);
    EXPECT_EQ(Gui("Play")->GetComponent<engine::Button>()->OnClick().ListenerCount(), 0);
    Press("Back");
    EXPECT_EQ(Gui("Play")->GetComponent<engine::Button>()->OnClick().ListenerCount(), 1);
}

TEST_F(MenuTest, PrivacyHooks) {
    int quits = 0, policies = 0;
    // Both lambdas refer to local counters, and the hooks outlive this function, so they have to
    // be replaced before it returns.
    MenuBridge::QuitGame = [&] { ++quits; };
    MenuBridge::YinSi = [&] { ++policies; };
    m_Intro->YinSi();
    m_Intro->NoPolicy();
    EXPECT_EQ(engine::SettingsStore::Instance().GetInt(Intro::kPrivacyTermsKey, 0), 0);
    m_Intro->YesPolicy();
    EXPECT_EQ(engine::SettingsStore::Instance().GetInt(Intro::kPrivacyTermsKey, 0), 1);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(policies, 1);
    MenuBridge::QuitGame = nullptr;
    MenuBridge::YinSi = nullptr;
    m_Intro->NoPolicy(); // no host: nothing happens
    WireMenuBridge();    // the hooks go back to the regional bridge for the tests after this one
}

// ---- level select ---------------------------------------------------------------------------------

using LevelSelectTest = MenuTest;

TEST_F(LevelSelectTest, EveryEntryOpensItsFloorOnItsSide) {
    for (int floor = 0; floor < Intro::kFloors; ++floor) {
        for (const bool right : {false, true}) {
            // Entries are numbered from 1 and floors from 0, and the suffix marks the right side.
            // For floor 2 and right this gives Levels/Floor3a, which must open m_CurrentFloor 2
            // with the camera at x 6 and y 2 * 7.5 + 3.5 = 18.5.
            const std::string entry = "Levels/Floor" + std::to_string(floor + 1) + (right ? "a" : "");
            SCOPED_TRACE(entry);
            // A pass needs a fresh title, since the previous one ended in the house. The load
            // replaces the menu, so m_Intro is fetched again.
            ASSERT_TRUE(engine::SceneManager::Of(W()).LoadSceneNow("Game"));
            Frames(2);
            m_Intro = W().Find("Menu")->GetComponent<Intro>();
            ToLevelSelect();
            Tap(Gui(entry));
            Seconds(1);
            EXPECT_TRUE(Obj("House")->ActiveInHierarchy());
            EXPECT_FALSE(Obj("Menu")->ActiveSelf());
            EXPECT_EQ(Control()->m_CurrentFloor, floor);
            EXPECT_FLOAT_EQ(MainCamera()->LocalPosition().x, right ? 6.0f : -6.0f);
            EXPECT_FLOAT_EQ(MainCamera()->Position().y, floor * 7.5f + 3.5f);
            for (int f = 0; f < Intro::kFloors; ++f)
                EXPECT_EQ(Obj("House/Floor" + std::to_string(f))->ActiveSelf(), f == floor) << "floor " << f;
            // The up and down buttons suit the floor the house opens on.
            EXPECT_EQ(Obj("House/App/GUI/Up/Up")->ActiveSelf(), floor != 3);
            EXPECT_EQ(Obj("House/App/GUI/Down/Down")->ActiveSelf(), floor != 0);
        }
    }
}

TEST_F(LevelSelectTest, ChoosingTwiceQuicklyEntersOnce) {
    ToLevelSelect();
    Tap(Gui("Levels/Floor1a"));
    Tap(Gui("Levels/Floor4"));
    // Called directly, without a button, so the refusal has to come from LoadLevel itself and not
    // from a menu that has stopped taking touches.
    m_Intro->LoadLevel(2, false);
    EXPECT_EQ(engine::LogCapture::Count(kChoiceLog), 1);
    EXPECT_TRUE(engine::LogCapture::Contains(std::string(kChoiceLog) + "0"));
    Seconds(1);
    EXPECT_EQ(Control()->m_CurrentFloor, 0);
    EXPECT_FLOAT_EQ(MainCamera()->LocalPosition().x, 6);
    EXPECT_TRUE(Obj("House")->ActiveInHierarchy());
}

TEST_F(LevelSelectTest, AFloorOutsideTheHouseIsRefused) {
    ToLevelSelect();
    m_Intro->LoadLevel(4, false);
    m_Intro->LoadLevel(-1, true);
    Seconds(1);
    EXPECT_EQ(engine::LogCapture::Count(kChoiceLog), 0);
    // A refused floor must not use up the choice; otherwise the player could not pick another one.
    EXPECT_TRUE(m_Intro->m_CanLoadLevel);
    EXPECT_FALSE(Obj("House")->ActiveSelf());
    EXPECT_TRUE(engine::LogCapture::Contains("no floor 4 in the house"));
}

TEST_F(LevelSelectTest, TheHouseKeepsItsFloorForTheNextVisit) {
    ToLevelSelect();
    m_Intro->LoadLevel(1, true);
    Seconds(1);
    // The house is left on a floor reached by climbing and not by a choice in the menu, so the
    // next LoadLevel has to clear floor 2 although it did not open it.
    App::_Instance->UpperFloor();
    Seconds(2.5f);
    ASSERT_EQ(Control()->m_CurrentFloor, 2);
    ReturnToMenu();
    EXPECT_TRUE(Gui("Levels")->ActiveInHierarchy()) << "the menu comes back as it was left";
    EXPECT_TRUE(Gui("Back")->ActiveInHierarchy());
    EXPECT_TRUE(m_Intro->m_CanLoadLevel);
    m_Intro->LoadLevel(0, false);
    Seconds(1);
    EXPECT_EQ(Control()->m_CurrentFloor, 0);
    EXPECT_FLOAT_EQ(MainCamera()->Position().y, 3.5f);
    EXPECT_FLOAT_EQ(MainCamera()->LocalPosition().x, -6);
    EXPECT_FALSE(Obj("House/Floor2")->ActiveSelf());
}

TEST_F(LevelSelectTest, ReloadShowsOnlyAfterAVisitAndGoesWithTheReload) {
    EXPECT_FLOAT_EQ(Anchored("Reload").y, 100);
    ToLevelSelect();
    m_Intro->LoadLevel(3, false);
    Seconds(1);
    ReturnToMenu();
    EXPECT_TRUE(App::_CanReload);
    EXPECT_FLOAT_EQ(Anchored("Reload").y, -100);

    Tap(Gui("Reload"));
    ASSERT_TRUE(
        R().StepUntil([&] { return engine::SceneManager::Of(W()).ActiveSceneName() == "Loader"; }, 120));
    EXPECT_FALSE(App::_CanReload);
    ASSERT_TRUE(
        R().StepUntil([&] { return engine::SceneManager::Of(W()).ActiveSceneName() == "Game"; }, 600));
    // From here objects are found by path, because m_Intro still points into the scene that was
    // left.
    Frames(2);
    EXPECT_FLOAT_EQ(Anchored("Reload").y, 100);
    EXPECT_TRUE(Gui("Play")->ActiveInHierarchy());
    EXPECT_FALSE(Obj("House")->ActiveSelf());
}

// ---- background cars, in a small scene ---------------------------------------------------------------

class MenuCarsTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        engine::LogCapture::SetEcho(false);
        BackgroundCars::Seed(7);
        SceneObject* bg = W().CreateObject("Background");
        for (int i = 0; i < 3; ++i) {
            SceneObject* car = W().CreateObject(BackgroundCars::kCarNames[i], bg);
            car->SetPosition({-10.0f, float(i), 0});
            car->AddComponent<engine::TweenPosition>()->SetEnabled(false);
            car->GetComponent<engine::TweenPosition>()->duration = 4;
            m_Cars.push_back(car);
        }
        W().CreateObject("Destination", bg)->SetPosition({10, 0, 0});
        // Added last, when the cars and Destination exist, because it records where the cars
        // stand: car 2 must appear in m_StartPositions as (-10, 2, 0). The frame that follows lets
        // it start.
        m_Component = bg->AddComponent<BackgroundCars>();
        Frames(1);
    }
    std::vector<SceneObject*> Driving() {
        std::vector<SceneObject*> out;
        for (SceneObject* c : m_Cars)
            if (c->ActiveSelf()) out.push_back(c);
        return out;
    }
    std::vector<SceneObject*> m_Cars;
    BackgroundCars* m_Component = nullptr;
};

TEST_F(MenuCarsTest, CarsWaitThenOneDrivesToTheDestinationAndParks) {
    ASSERT_EQ(m_Component->m_Cars.size(), 3u);
    EXPECT_EQ(m_Component->m_StartPositions[2], glm::vec3(-10, 2, 0));
    EXPECT_TRUE(Driving().empty());
    R().StepSeconds(1.9f);
    EXPECT_TRUE(Driving().empty()) << "the first drive comes 2 to 6 s after start";
    ASSERT_TRUE(R().StepUntil([&] { return !Driving().empty(); }, 60 * 5));
    ASSERT_EQ(Driving().size(), 1u);
    SceneObject* car = Driving()[0];
    // The tween lasts 4 s, so 4.1 s is just past arrival. The car stays for 2 s, until about 6 s;
    // the next step reaches 6.1 s, when it must be gone.
    R().StepSeconds(4.1f);
    EXPECT_EQ(car->Position(), glm::vec3(10, 0, 0));
    EXPECT_TRUE(car->ActiveSelf()) << "a car waits 2 s at the destination";
    R().StepSeconds(2.0f);
    EXPECT_FALSE(car->ActiveSelf());
}

TEST_F(MenuCarsTest, ACarDrawnAgainWhileDrivingStartsOver) {
    m_Component->RandomCarDrive();
    Frames(60);
    ASSERT_EQ(Driving().size(), 1u);
    SceneObject* first = Driving()[0];
    ASSERT_GT(first->Position().x, -10);
    bool again = false;
    // The draw is random, so other cars may come up first. No frame passes in the loop, and the
    // first car had already moved, so a tween factor of 0 can only mean that it was drawn again
    // and restarted.
    for (int i = 0; i < 30 && !again; ++i) {
        m_Component->RandomCarDrive();
        if (first->GetComponent<engine::TweenPosition>()->TweenFactor() == 0) again = true;
    }
    ASSERT_TRUE(again);
    EXPECT_FLOAT_EQ(first->Position().x, -10);
}

TEST_F(MenuCarsTest, WaitsAreWholeSecondsFromTwoToSix) {
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        const int w = BackgroundCars::NextWait();
        ASSERT_GE(w, BackgroundCars::kMinWait);
        ASSERT_LE(w, BackgroundCars::kMaxWait);
        seen.insert(w);
    }
    // Both ends count, so the values are 2, 3, 4, 5 and 6. With 200 draws a missing value points
    // to a wrong range, not to chance.
    EXPECT_EQ(seen.size(), 5u);
}

// ---- the small scene pieces ---------------------------------------------------------------------------

using MenuExtrasTest = HeadlessTest;

TEST_F(MenuExtrasTest, F1TogglesTheFrameRate) {
    SceneObject* fps = W().CreateObject("FPS");
    fps->SetActive(false);
    W().CreateObject("Debug")->AddComponent<FPSToggle>()->m_Target = fps;
    Frames(1);
    R().PressKey(engine::Key::F1);
    Frames(1);
    EXPECT_TRUE(fps->ActiveSelf());
    Frames(5);
    EXPECT_TRUE(fps->ActiveSelf()) << "once per key press";
    R().PressKey(engine::Key::F1);
    Frames(1);
    EXPECT_FALSE(fps->ActiveSelf());
}

TEST_F(MenuExtrasTest, TexturePlacementShowsAWindowOfThePicture) {
    SceneObject* o = W().CreateObject("Piece");
    auto* r = o->AddComponent<engine::SpriteRenderer>();
    auto* p = o->AddComponent<TexturePlacement>();
    // The four numbers differ, so a mix-up of offset and scale would show. With the usual uv *
    // scale + offset, they select u from 0.25 to 0.35 and v from 0.5 to 0.9.
    p->m_Offset = {0.25f, 0.5f};
    p->m_Scale = {0.1f, 0.4f};
    p->Apply();
    ASSERT_NE(r->GetSharedMaterial(), nullptr);
    EXPECT_EQ(r->GetSharedMaterial()->MainTextureOffset(), glm::vec2(0.25f, 0.5f));
    EXPECT_EQ(r->GetSharedMaterial()->MainTextureScale(), glm::vec2(0.1f, 0.4f));
}

// The start scene goes straight on to the loader once the policy was agreed, and keeps asking until then;
// it never changes the key by itself.
TEST_F(MenuExtrasTest, TheStartSceneGoesStraightOnToTheLoaderOnceAgreed) {
    engine::LogCapture::SetEcho(false);
    for (const int agreed : {1, 0}) {
        SCOPED_TRACE(agreed);
        engine::SettingsStore::Instance().SetInt(Health::kAgreedKey, agreed);
        ASSERT_TRUE(engine::SceneManager::Of(W()).LoadSceneNow("Consent"));
        engine::SceneManager& scenes = engine::SceneManager::Of(W());
        // With 0 the wait is meant to run to its limit and return false; with 1 it ends as soon as
        // another scene is active.
        const bool left = R().StepUntil([&] { return scenes.ActiveSceneName() != "Consent"; }, 3 * 60);
        EXPECT_EQ(left, agreed == 1);
        EXPECT_EQ(scenes.ActiveSceneName(), agreed == 1 ? "Loader" : "Consent");
        // The default of -1 is neither answer, so a key that was removed would fail here too.
        EXPECT_EQ(engine::SettingsStore::Instance().GetInt(Health::kAgreedKey, -1), agreed);
    }
}

} // namespace
} // namespace kivo
