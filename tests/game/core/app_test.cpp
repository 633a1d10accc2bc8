/*
 * Drives the house's App through its GUI buttons, the back key and direct calls, and checks the
 * floor, button and menu state that results. The first test builds its own runtime to watch how
 * the services start; the others share a fixture with a house on floor 1 and a 0.5 s fader.
 * Leaving for the menu goes through that fader, so those tests step time past the fade before they
 * look at the menu. App, Fader and ParentalGate are reached through statics, which the fixture
 * resets around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/tween/tween_ui.h"
#include "engine/ui/rect_transform.h"
#include "game/core/app.h"
#include "game/core/fader.h"
#include "game/frontend/parental_gate.h"
#include "game/interaction/test_house.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;

// Null means that the noting services record nothing. The test that sets it points it at a local
// vector.
std::vector<std::string>* g_InitLog = nullptr;

// Each service notes its start; App must start them in the fixed order.
#define KIVO_NOTING_SERVICE(Base)                                                                            \
    class Noting##Base : public Base {                                                                       \
    public:                                                                                                  \
        void Init() override {                                                                               \
            if (g_InitLog) g_InitLog->push_back(#Base);                                                      \
            Base::Init();                                                                                    \
        }                                                                                                    \
    };
KIVO_NOTING_SERVICE(Zorder)
KIVO_NOTING_SERVICE(CameraControll)
KIVO_NOTING_SERVICE(InputProcess)
KIVO_NOTING_SERVICE(ClothesManager)
KIVO_NOTING_SERVICE(SoundManager)
KIVO_NOTING_SERVICE(GravityManager)
#undef KIVO_NOTING_SERVICE

int Played(engine::World& w, const std::string& clip) {
    // Matches by substring, so a record whose clip name merely contains the given text counts as
    // well.
    const auto& started = engine::AudioModule::Of(w).Started();
    return (int)std::count_if(started.begin(), started.end(), [&](const engine::PlayRecord& r) {
        return r.clip.find(clip) != std::string::npos;
    });
}

class AppTest : public HeadlessTest {
protected:
    // The statics outlive a world, so they are cleared before the house is built. The Image child
    // and its tween exist before the Fader component is added. The 40 frames, about 0.67 s,
    // outlast the 0.5 s opening fade, so a test starts with the fader idle.
    void SetUp() override {
        HeadlessTest::SetUp();
        App::_CanReload = false;
        ParentalGate::_Instance = nullptr;
        m_House = test::BuildHouse(W(), test::HouseOptions().StartFloor(1));
        SceneObject* faderObj = W().CreateObject("Fader");
        W().CreateObject("Image", faderObj)->AddComponent<TweenTextColor>()->duration = 0.5f;
        m_Fader = faderObj->AddComponent<Fader>();
        Frames(40);
    }
    void TearDown() override {
        ParentalGate::_Instance = nullptr;
        App::_CanReload = false;
        HeadlessTest::TearDown();
    }
    App& Root() { return *m_House.app; }
    engine::Button* HomeButton() { return m_House.Gui("Home")->GetComponent<engine::Button>(); }
    float AnchoredX(const char* path) {
        return engine::RectTransform::Of(m_House.Gui(path))->AnchoredPosition().x;
    }
    // Both halves matter: the house must be off and the intro on, so a half-done switch does not
    // count as being in the menu.
    bool InMenu() const { return !m_House.house->ActiveSelf() && m_House.intro->ActiveSelf(); }

    test::House m_House;
    Fader* m_Fader = nullptr;
};

// The components are added in a different order from the expected one, sounds first and depth
// last. The log can therefore only match if App itself decides the order of the Init calls.
TEST(AppStartTest, ServicesStartOnceInTheFixedOrderAtCreation) {
    engine::HeadlessRuntime rt;
    std::vector<std::string> log;
    g_InitLog = &log;
    test::House h = test::BuildHouse(rt.GetWorld(), test::HouseOptions().BeforeWake([](test::House& house) {
        SceneObject* s = house.root->Find("Services");
        house.app->m_Sounds = s->AddComponent<NotingSoundManager>();
        house.app->m_Inputs = s->AddComponent<NotingInputProcess>();
        house.app->m_Gravity = s->AddComponent<NotingGravityManager>();
        house.app->m_Clothes = s->AddComponent<NotingClothesManager>();
        house.app->m_Camera = s->AddComponent<NotingCameraControll>();
        house.app->m_Zorder = s->AddComponent<NotingZorder>();
        // The noting camera replaces the one BuildHouse made, so it takes over that camera's floor
        // rects and objects before anything wakes.
        auto* cam = house.app->m_Camera.Get();
        cam->m_FloorRects = house.camera->m_FloorRects;
        cam->m_FloorObjects = house.camera->m_FloorObjects;
    }));
    EXPECT_EQ(App::_Instance, h.app);
    EXPECT_EQ(log, (std::vector<std::string>{"Zorder", "CameraControll", "InputProcess", "ClothesManager",
                                             "SoundManager", "GravityManager"}));
    // The depth service already sees the camera service it was started after.
    EXPECT_EQ(h.app->m_Zorder->m_CameraControll.Get(), h.app->m_Camera.Get());
    // Switching the house off and on again must not run Init a second time, so the log stays at
    // six entries.
    h.house->SetActive(false);
    h.house->SetActive(true);
    rt.StepFrames(2);
    EXPECT_EQ(log.size(), 6u);
    // The vector is local to this test; a service started later would otherwise write through a
    // dangling pointer.
    g_InitLog = nullptr;
}

TEST_F(AppTest, FloorButtonsShowTheirGreyedTwinOnTheTopAndBottomFloors) {
    // The floor is set directly on the camera, so ReactivateButtons has to read it from there. On
    // floor 3 Up gives way to its twin while Down stays live; on floor 0 it is the reverse; on
    // floors 1 and 2 both buttons are live.
    for (int f = 0; f < test::kFloors; ++f) {
        SCOPED_TRACE(f);
        m_House.camera->m_CurrentFloor = f;
        Root().ReactivateButtons();
        EXPECT_EQ(m_House.Gui("Up/Up")->ActiveSelf(), f != 3);
        EXPECT_EQ(m_House.Gui("Up/Up_Deactivated")->ActiveSelf(), f == 3);
        EXPECT_EQ(m_House.Gui("Down/Down")->ActiveSelf(), f != 0);
        EXPECT_EQ(m_House.Gui("Down/Down_Deactivated")->ActiveSelf(), f == 0);
        EXPECT_EQ(Root().GetCurrentFloor(), f);
    }
}

TEST_F(AppTest, TheFloorButtonsStepTheCamera) {
    // The fixture starts on floor 1, so Down leads to 0. No frame runs between the press and the
    // checks: the floor number and the buttons must change within the press itself.
    m_House.Gui("Down/Down")->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(Root().GetCurrentFloor(), 0);
    EXPECT_TRUE(m_House.Gui("Down/Down_Deactivated")->ActiveSelf());
    R().StepSeconds(1.2f);
    m_House.Gui("Up/Up")->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(Root().GetCurrentFloor(), 1);
    EXPECT_TRUE(m_House.Gui("Down/Down")->ActiveSelf());
}

TEST_F(AppTest, PressingAGuiButtonPlaysThePlasticSoundAndSwellsIt) {
    for (const char* path : {"Home", "Down/Down", "Up/Up", "Selection/Button"}) {
        SCOPED_TRACE(path);
        SceneObject* button = m_House.Gui(path);
        auto* trigger = button->GetComponent<engine::EventTrigger>();
        // Clearing the records for each button keeps the expected count at 1 instead of adding up
        // over the four paths.
        engine::AudioModule::Of(W()).ClearStarted();
        engine::PointerEventData data;
        trigger->OnPointerEvent(engine::PointerEventType::PointerDown, data);
        R().StepSeconds(0.3f);
        EXPECT_EQ(Played(W(), "PickPlastic"), 1);
        EXPECT_EQ(button->LocalScale(), glm::vec3(1.2f));
        // Letting go only shrinks the button back to scale 1. The count is still 1 afterwards, so
        // the sound belongs to the press alone.
        trigger->OnPointerEvent(engine::PointerEventType::PointerUp, data);
        R().StepSeconds(0.3f);
        EXPECT_EQ(button->LocalScale(), glm::vec3(1));
        EXPECT_EQ(Played(W(), "PickPlastic"), 1);
    }
}

TEST_F(AppTest, HomeLeavesForTheMenuOnceAndWorksAgainAfterTheHouseIsBack) {
    HomeButton()->Press();
    // The flag is up as soon as Home is pressed, long before the fade ends and the menu shows.
    EXPECT_TRUE(App::_CanReload);
    Frames(5);
    const float factor = m_Fader->m_Tween->TweenFactor();
    // The first press removed the listener, so this one reaches nobody. The tween factor checked a
    // frame later must have gone on rising; a restarted fade would have dropped it.
    HomeButton()->Press(); // before the fade has finished: no second return
    EXPECT_EQ(HomeButton()->OnClick().ListenerCount(), 0);
    Frames(1);
    EXPECT_GT(m_Fader->m_Tween->TweenFactor(), factor);
    R().StepSeconds(0.6f);
    EXPECT_TRUE(InMenu());
    EXPECT_FALSE(m_House.floors[1]->ActiveSelf());
    EXPECT_TRUE(m_House.camera->m_EnabledMovement);
    // Faded back in over the menu.
    EXPECT_EQ(m_Fader->m_Tween->to, engine::Color(0, 0, 0, 0));

    // The menu shows the house again: one listener, and Home works again.
    m_House.intro->SetActive(false);
    // Showing the house must put Home's listener back, exactly once. The flag is lowered by hand
    // so that the next press can be seen to raise it again.
    m_House.house->SetActive(true);
    m_House.floors[1]->SetActive(true);
    EXPECT_EQ(HomeButton()->OnClick().ListenerCount(), 1);
    App::_CanReload = false;
    HomeButton()->Press();
    EXPECT_TRUE(App::_CanReload);
    R().StepSeconds(0.6f);
    EXPECT_TRUE(InMenu());
}

TEST_F(AppTest, TheBackKeyLeavesUnlessTheParentalGateIsOpen) {
    SceneObject* gateObj = W().CreateObject("KidLock");
    auto* gate = gateObj->AddComponent<ParentalGate>();
    ParentalGate::_Instance = gate;

    // With the gate open the key must do nothing at all: 0.7 s is longer than the fade, so a
    // return that had started would be visible by now.
    gate->m_Opened = true;
    R().PressKey(engine::Key::Escape);
    R().StepSeconds(0.7f);
    EXPECT_FALSE(App::_CanReload);
    EXPECT_FALSE(InMenu());

    gate->m_Opened = false;
    R().PressKey(engine::Key::Escape);
    R().StepSeconds(0.7f);
    EXPECT_TRUE(App::_CanReload);
    EXPECT_TRUE(InMenu());
}

// Leaving by the back key leaves Home's listener in place; showing the house again must not add a
// second one, or one Home click would start several returns.
TEST_F(AppTest, HomeKeepsOneListenerAfterLeavingByTheBackKey) {
    // Two visits are needed to show that listeners do not pile up: each return shows the house
    // again, and the count must still be 1 both times.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        R().PressKey(engine::Key::Escape);
        R().StepSeconds(0.7f);
        ASSERT_TRUE(InMenu());
        m_House.intro->SetActive(false);
        m_House.house->SetActive(true);
        m_House.floors[1]->SetActive(true);
        EXPECT_EQ(HomeButton()->OnClick().ListenerCount(), 1);
    }
    HomeButton()->Press();
    EXPECT_EQ(HomeButton()->OnClick().ListenerCount(), 0);
    R().StepSeconds(0.6f);
    EXPECT_TRUE(InMenu());
}

TEST_F(AppTest, TheElevatorButtonsSlideOutAndLoadMenuBringsThemBack) {
    // Sliding out moves x from -80 to 80 and leaves the heights of 216 and 94 alone. The 1.2 s
    // wait lets the slide end.
    Root().EnableElevatorButton(false);
    R().StepSeconds(1.2f);
    EXPECT_FLOAT_EQ(AnchoredX("Up"), 80);
    EXPECT_FLOAT_EQ(AnchoredX("Down"), 80);
    EXPECT_FLOAT_EQ(engine::RectTransform::Of(m_House.Gui("Up"))->AnchoredPosition().y, 216);
    EXPECT_FLOAT_EQ(engine::RectTransform::Of(m_House.Gui("Down"))->AnchoredPosition().y, 94);

    Root().LoadMenu();
    auto* upTween = m_House.Gui("Up")->GetComponent<engine::TweenAnchoredPosition>();
    // The way back starts at the position the button has now, not at a stored one, and ends at x =
    // -80.
    EXPECT_EQ(upTween->from, glm::vec3(80, 216, 0));
    EXPECT_EQ(upTween->to, glm::vec3(-80, 216, 0));
    R().StepSeconds(1.2f);
    EXPECT_FLOAT_EQ(AnchoredX("Up"), -80);
    EXPECT_FLOAT_EQ(AnchoredX("Down"), -80);
}

TEST_F(AppTest, WithoutAFaderTheMenuIsShownAtOnce) {
    // The frame after Destroy lets the removal take effect and clear Fader's instance. With no
    // fader to wait for, LoadMenu must switch to the menu inside the call.
    engine::Destroy(m_Fader->Owner());
    Frames(1);
    ASSERT_EQ(Fader::_Instance, nullptr);
    Root().LoadMenu();
    EXPECT_TRUE(InMenu());
}

} // namespace
} // namespace kivo
