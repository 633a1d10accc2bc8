/*
 * Runs the input dispatcher on a small house with one recording toy and checks which object
 * receives a finger's actions. When a finger goes down, the object under it is stored in the
 * finger's slot; it then normally gets one stay per frame and one up, wherever the finger moves. A
 * finger that finds nothing interactable drives the camera. A parameterized test works through
 * ways a hold can end and checks that the toy gets one up and nothing after it. Simulated touches
 * take effect in the next frame, so Frames runs before their results are read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/frontend/parental_gate.h"
#include "game/frontend/rate_and_review.h"
#include "game/interaction/input_process.h"
#include "game/interaction/test_house.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;

/// Counts the actions it receives and keeps the last position.
class TouchRecorder : public InteractableObject {
public:
    int downs = 0, stays = 0, ups = 0;
    glm::vec3 last{-1};
    void ActionDown(const glm::vec3& p) override {
        ++downs;
        last = p;
        // The base class is still called, so pressing and receivers work as on an ordinary
        // interactable object.
        InteractableObject::ActionDown(p);
    }
    void ActionStay(const glm::vec3& p) override {
        ++stays;
        last = p;
        InteractableObject::ActionStay(p);
    }
    void ActionUp(const glm::vec3& p) override {
        ++ups;
        last = p;
        InteractableObject::ActionUp(p);
    }
};

// The accessors and members are public because the LetGo actions are free lambdas, not members,
// and reach into the fixture through a reference.
class InputProcessTest : public HeadlessTest {
public:
    using HeadlessTest::R;
    using HeadlessTest::W;

protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_House = test::BuildHouse(W(), test::HouseOptions().WithoutGui());
        m_Toy = test::MakeProp<TouchRecorder>(W(), "Toy", {2, 2, -5}, m_House.floors[0]);
        Frames(2);
        // A screen point taken once: after the camera scrolls, the toy is no longer under it.
        m_ToyScreen = m_House.Screen(m_Toy->Owner()->Position());
    }
    float CamX() const { return m_House.CameraPos().x; }

public:
    InputProcess& In() { return *m_House.inputs; }
    test::House m_House;
    TouchRecorder* m_Toy = nullptr;
    glm::vec2 m_ToyScreen{0};
};

TEST_F(InputProcessTest, TheObjectUnderAFingerIsFixedForTheWholeTouch) {
    R().TouchDown(0, m_ToyScreen);
    Frames(1);
    EXPECT_EQ(m_Toy->downs, 1);
    EXPECT_EQ(m_Toy->last, glm::vec3(m_ToyScreen, 0));
    EXPECT_TRUE(In().down[0]);
    EXPECT_EQ(In().m_CurrentObject[0].Get(), m_Toy->Owner());

    // Far off the toy: it still gets the stay and the up, with the finger's position.
    const glm::vec2 away = m_ToyScreen + glm::vec2(300, 150);
    R().TouchMove(0, away);
    Frames(3);
    // One stay per frame although the finger moved once: a finger that rests still counts as held.
    EXPECT_EQ(m_Toy->stays, 3);
    EXPECT_TRUE(In().hold[0]);
    EXPECT_EQ(m_Toy->last, glm::vec3(away, 0));
    R().TouchUp(0, away);
    Frames(1);
    EXPECT_EQ(m_Toy->ups, 1);
    EXPECT_TRUE(In().up[0]);
    EXPECT_FALSE(In().IsHolding(0));
    // The slot is emptied in the same frame that delivers the up, while the up flag lasts until
    // the next frame.
    EXPECT_EQ(In().m_CurrentObject[0].Get(), nullptr);
    Frames(1);
    EXPECT_FALSE(In().up[0]);
}

TEST_F(InputProcessTest, ADisabledComponentGetsNothingWhileTheOthersDo) {
    auto* quiet = m_Toy->Owner()->AddComponent<TouchRecorder>();
    quiet->SetEnabled(false);
    R().TouchDown(0, m_ToyScreen);
    Frames(2);
    R().TouchUp(0, m_ToyScreen);
    Frames(1);
    // The two frames after the press give a down and a stay, and the lift gives the up: 1 + 1 + 1
    // = 3.
    EXPECT_EQ(m_Toy->downs + m_Toy->stays + m_Toy->ups, 3);
    EXPECT_EQ(quiet->downs + quiet->stays + quiet->ups, 0);
}

TEST_F(InputProcessTest, ACancelledTouchEndsLikeALiftButLeavesUpClear) {
    R().TouchDown(0, m_ToyScreen);
    Frames(2);
    W().GetInput().tracker.Push({engine::RawTouchEvent::Cancel, 0, m_ToyScreen});
    Frames(1);
    EXPECT_EQ(m_Toy->ups, 1);
    EXPECT_FALSE(m_Toy->m_Pressed);
    // The object gets its ActionUp, but the flag stays false, so code that polls the flags does
    // not take a cancel for a lift.
    EXPECT_FALSE(In().up[0]);
    EXPECT_FALSE(In().hold[0]);
    EXPECT_FALSE(In().down[0]);
    EXPECT_FALSE(In().IsHolding(0));
}

TEST_F(InputProcessTest, OverTheUIOverlayNothingIsCapturedAndTheFlagsStay) {
    R().TouchDown(0, m_ToyScreen);
    Frames(1);
    R().TouchMove(0, m_ToyScreen + glm::vec2(40, 0));
    Frames(1);
    ASSERT_EQ(m_Toy->stays, 1);
    // The overlay freezes the slot: no stay is sent, hold stays true and the stored position
    // remains at +40 while the finger goes to +80. Once the overlay is gone, the same hold
    // continues.
    W().GetInput().pointerOverUI = true;
    R().TouchMove(0, m_ToyScreen + glm::vec2(80, 0));
    Frames(3);
    EXPECT_EQ(m_Toy->stays, 1);
    EXPECT_TRUE(In().hold[0]);
    EXPECT_EQ(In().m_MousePos[0], glm::vec3(m_ToyScreen + glm::vec2(40, 0), 0));
    W().GetInput().pointerOverUI = false;
    Frames(1);
    EXPECT_EQ(m_Toy->stays, 2);
}

TEST_F(InputProcessTest, AFingerOnAnObjectWithoutInteractablesScrollsTheCamera) {
    SceneObject* wall = W().CreateObject("Wall", m_House.floors[0]);
    wall->SetPosition({-2, 2, -1});
    // A collider without an interactable component: the finger is over something, yet its slot
    // stays empty, which leaves the finger to the camera.
    wall->AddComponent<engine::BoxCollider2D>()->SetSize({2, 2});
    Frames(1);
    const glm::vec2 p = m_House.Screen(wall->Position());
    const float x0 = CamX();
    R().TouchDown(0, p);
    Frames(1);
    EXPECT_EQ(In().m_CurrentObject[0].Get(), nullptr);
    R().TouchMove(0, p - glm::vec2(100, 0));
    Frames(20);
    EXPECT_GT(CamX(), x0 + 0.5f);
}

TEST_F(InputProcessTest, OneFingerDragsWhileAnotherSwipes) {
    engine::LogCapture::Clear();
    R().TouchDown(0, m_ToyScreen);
    R().TouchDown(1, {300, 500});
    Frames(1);
    const float x0 = CamX();
    R().TouchMove(0, m_ToyScreen + glm::vec2(10, 0));
    R().TouchMove(1, {200, 500});
    Frames(1);
    // The dragging slot runs the edge check (and says so once per drag), the free finger moves the view.
    EXPECT_EQ(engine::LogCapture::Count("拖拽！！"), 1);
    EXPECT_TRUE(m_House.camera->m_WasDown);
    EXPECT_EQ(m_Toy->stays, 1);
    Frames(10);
    // One stay so far plus one for each of the 10 frames. The log count below does not grow with
    // them.
    EXPECT_EQ(m_Toy->stays, 11);
    EXPECT_EQ(engine::LogCapture::Count("拖拽！！"), 1);
    EXPECT_GT(CamX(), x0 + 0.3f);
    EXPECT_EQ(In().m_CurrentObject[1].Get(), nullptr);
}

TEST_F(InputProcessTest, TheGUIBandIsTheBottomThirtyPercent) {
    const float h = (float)engine::Input::ScreenHeight();
    // The limit itself is outside the band: 0.29 of the height counts as inside, 0.3 does not.
    R().TouchDown(0, {500, 0.29f * h});
    Frames(1);
    EXPECT_TRUE(In().IsInGUIArea());
    R().TouchMove(0, {500, 0.3f * h});
    Frames(1);
    EXPECT_FALSE(In().IsInGUIArea());
    // A world point: the main camera's bottom edge sits on floor 0's bottom.
    EXPECT_TRUE(In().IsInGUIArea({0, 1, 0}, false));
    // With 7 world units over the screen height the band is 2.1 units high, so y = 1 is inside and
    // y = 3 is outside.
    EXPECT_FALSE(In().IsInGUIArea({0, 3, 0}, false));
}

TEST_F(InputProcessTest, WithThePanelOpenTheBottomBandHitsWhatThePanelCameraSees) {
    SceneObject* rig = W().CreateObject("PanelCamera");
    rig->SetPosition({100, 0, -10});
    auto* panelCam = rig->AddComponent<engine::Camera>();
    panelCam->m_OrthographicSize = 3.5f;
    m_House.panel->m_Camera = panelCam;
    // One screen point serves both cameras: the house camera shows Chair there and the panel
    // camera shows Strip.
    const glm::vec2 bottom = m_House.Screen({0, 0.5f, -5});
    auto* inHouse = test::MakeProp<TouchRecorder>(W(), "Chair", {0, 0.5f, -5});
    auto* inPanel = test::MakeProp<TouchRecorder>(W(), "Strip", {100, -3, 0});
    Frames(1);

    m_House.panel->m_Opened = true;
    R().TouchDown(0, bottom);
    Frames(1);
    EXPECT_EQ(inPanel->downs, 1);
    EXPECT_EQ(inHouse->downs, 0);
    R().TouchUp(0, bottom);
    Frames(2);

    m_House.panel->m_Opened = false;
    R().TouchDown(0, bottom);
    Frames(1);
    EXPECT_EQ(inHouse->downs, 1);
    EXPECT_EQ(inPanel->downs, 1);
}

TEST_F(InputProcessTest, ForceObjectDownHandsTheFingerOver) {
    auto* garment = test::MakeProp<TouchRecorder>(W(), "Shirt", {-4, 2, -5});
    Frames(1);
    R().TouchDown(0, m_ToyScreen);
    Frames(2);
    const int toyStays = m_Toy->stays;
    In().ForceObjectDown(garment->Owner());
    EXPECT_EQ(m_Toy->stays, toyStays + 1); // once more, from the hand-over's own capture
    EXPECT_EQ(garment->downs, 1);
    EXPECT_EQ(In().m_CurrentObject[0].Get(), garment->Owner());
    Frames(2);
    EXPECT_EQ(garment->stays, 2);
    EXPECT_EQ(m_Toy->stays, toyStays + 1);
    R().TouchUp(0, m_ToyScreen);
    Frames(1);
    EXPECT_EQ(garment->ups, 1);
    // The hand-over sends the toy no up, and the later lift does not either; the garment gets the
    // finger's remaining stays and its up.
    EXPECT_EQ(m_Toy->ups, 0);
}

TEST_F(InputProcessTest, ForceUpAllEndsEveryTouch) {
    auto* other = test::MakeProp<TouchRecorder>(W(), "Ball", {-4, 2, -5});
    Frames(1);
    R().TouchDown(0, m_ToyScreen);
    R().TouchDown(3, m_House.Screen(other->Owner()->Position()));
    Frames(2);
    // The ups are sent inside the call: no frame runs before the checks.
    In().ForceUpAll();
    EXPECT_EQ(m_Toy->ups, 1);
    EXPECT_EQ(other->ups, 1);
    EXPECT_FALSE(In().IsHolding(0));
    EXPECT_FALSE(In().IsHolding(3));
    EXPECT_FALSE(In().hold[3]);
}

TEST_F(InputProcessTest, GetDraggIDIsTheTouchIndexOverTheObject) {
    R().TouchDown(2, {50, 650});
    // Fingers 2 and 4 become entries 0 and 1 of the touch list, so the toy's answer is 1.
    R().TouchDown(4, m_ToyScreen);
    Frames(1);
    EXPECT_EQ(In().GetDraggID(m_Toy->Owner()), 1); // list index, not finger id
    EXPECT_EQ(In().GetDraggID(m_House.floors[1]), 0);
}

TEST_F(InputProcessTest, DisabledInputsFreezeEverything) {
    In().EnableInputs(false);
    R().TouchDown(0, m_ToyScreen);
    Frames(3);
    EXPECT_EQ(m_Toy->downs, 0);
    EXPECT_FALSE(In().down[0]);
    In().EnableInputs(true);
    R().TouchMove(0, m_ToyScreen + glm::vec2(5, 0));
    Frames(1);
    EXPECT_EQ(m_Toy->downs, 0); // the touch began while frozen: nothing is attached
    // hold follows the finger itself, whereas the object is looked up at the moment the finger
    // goes down.
    EXPECT_TRUE(In().hold[0]);
}

TEST_F(InputProcessTest, FingersBeyondTheFiveSlotsAreIgnored) {
    R().TouchDown(5, m_ToyScreen);
    Frames(2);
    EXPECT_EQ(m_Toy->downs, 0);
}

// ---- every hold ends ---------------------------------------------------------------------------

struct LetGo {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    /// Ends the hold of finger 0 on the toy somehow.
    std::function<void(InputProcessTest&)> act;
    /// The finger is still down afterwards (its later moves must not reach the toy).
    bool fingerStaysDown;
};

// GoogleTest finds this through argument-dependent lookup; without it a failing case would print
// its parameter as raw bytes.
void PrintTo(const LetGo& c, std::ostream* os) {
    *os << c.name;
}

class InputLetGoTest : public InputProcessTest, public ::testing::WithParamInterface<LetGo> {};

// The toy is let go exactly once, whatever ends the hold, and nothing later reaches it: not the same
// finger moving on, not the next touch somewhere else.
TEST_P(InputLetGoTest, TheHeldToyIsLetGoOnceAndNothingLaterReachesIt) {
    R().TouchDown(0, m_ToyScreen);
    Frames(1);
    R().TouchMove(0, m_ToyScreen + glm::vec2(40, 0));
    Frames(2);
    ASSERT_TRUE(m_Toy->m_Pressed);
    GetParam().act(*this);
    Frames(1);
    // Undoes the flag that two of the cases set. Left on, the overlay would keep the later touches
    // from the toy, and the checks would pass without proving anything.
    W().GetInput().pointerOverUI = false;
    EXPECT_EQ(m_Toy->ups, 1);
    EXPECT_FALSE(m_Toy->m_Pressed);
    EXPECT_FALSE(In().IsHolding(0));
    // Read after the hold has ended, so the number of stays delivered before that does not matter.
    const int stays = m_Toy->stays;
    if (GetParam().fingerStaysDown) {
        R().TouchMove(0, m_ToyScreen + glm::vec2(200, 60));
        Frames(3);
        // Finger 0 has to be lifted before it can begin the next touch below.
        R().TouchUp(0, m_ToyScreen + glm::vec2(200, 60));
        Frames(1);
    }
    R().TouchDown(0, m_ToyScreen + glm::vec2(300, 100));
    Frames(2);
    R().TouchUp(0, m_ToyScreen + glm::vec2(300, 100));
    Frames(1);
    EXPECT_EQ(m_Toy->stays, stays);
    EXPECT_EQ(m_Toy->downs, 1);
    EXPECT_EQ(m_Toy->ups, 1);
}

const LetGo kLetGoes[] = {
    {"LiftedOverTheUI",
     [](InputProcessTest& t) {
         // Over the overlay a moving finger is ignored, but its end must still get through, or the
         // toy would stay held.
         t.W().GetInput().pointerOverUI = true;
         t.R().TouchUp(0, t.m_ToyScreen + glm::vec2(40, 0));
     },
     false},
    {"CancelledOverTheUI",
     [](InputProcessTest& t) {
         t.W().GetInput().pointerOverUI = true;
         t.W().GetInput().tracker.Push({engine::RawTouchEvent::Cancel, 0, t.m_ToyScreen});
     },
     false},
    {"VanishedWithoutAnEnd", [](InputProcessTest& t) { t.W().GetInput().tracker.Reset(); }, false},
    {"LeavingTheHouse", [](InputProcessTest& t) { t.m_House.app->LoadMenu(); }, true},
    {"BackKey", [](InputProcessTest& t) { t.R().PressKey(engine::Key::Escape); }, true},
    {"ParentalGateOpens",
     [](InputProcessTest& t) { t.W().CreateObject("Gate")->AddComponent<KidLock>()->EnableDialog(true); },
     true},
    {"RatePromptOpens",
     [](InputProcessTest& t) {
         t.W().CreateObject("Rate")->AddComponent<RateAndReview>()->OpenPart(RatePopUps::Init, false);
     },
     true},
    {"FloorSwitchStarts", [](InputProcessTest& t) { t.In().ForceUpAll(); }, true},
};

INSTANTIATE_TEST_SUITE_P(Ends, InputLetGoTest, ::testing::ValuesIn(kLetGoes),
                         [](const ::testing::TestParamInfo<LetGo>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace kivo
