/*
 * Tests the doll strip at the bottom of the game screen: opening and closing, slots, scrolling,
 * pulling dolls in and out, depth spacing and the tip that points at its button. The fixture
 * builds a camera rig and the GUI inside the test house, and the tests then drive the panel
 * through its own calls, through simulated touches, or by setting its fields. Time passes only
 * through the frame and second stepping calls, so a test changes something, steps past the slide
 * or timer concerned, and reads positions back. Slot positions are local to the rig, while camera
 * x and the scroll limits are world values. The settings store and the bridge hook are shared
 * statics that outlive a single call, so tests that touch them must mind what they leave there.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/input/input.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/characters/char_selection.h"
#include "game/characters/character_rig.h"
#include "game/characters/ui_tip.h"

namespace kivo {
namespace {

using engine::SceneObject;

/// The doll test house with a strip as the game scene has one: "Rig" far below the house with its
/// camera, and the teddy button, the elevator buttons and the tip in the GUI.
class StripTest : public test::CharacterTest {
protected:
    // The rig's x turns slot positions into world ones: the first slot at local -5 stands at world
    // x 1.
    static constexpr float kRigX = 6, kRigY = -60;
    // Local heights of the strip camera. Lowering it from 6 to 3.2 makes the dolls rise into view,
    // so the open height is the smaller one.
    static constexpr float kOpened = 3.2f, kClosed = 6;

    // Builds the rig and the GUI by the names the tests look up later, then runs one frame. Parts
    // must exist before that frame, because the strip looks for them when it starts.
    void SetUp() override {
        CharacterTest::SetUp();
        m_Panel = m_House.panel;
        SceneObject* services = m_Panel->Owner();
        m_Rig = W().CreateObject("Rig", services);
        m_Rig->SetPosition({kRigX, kRigY, 0});
        SceneObject* cam = W().CreateObject("Camera", m_Rig);
        // The camera begins at the closed height, which fits the inactive rig and the unopened
        // panel.
        cam->SetLocalPosition({0, kClosed, -10});
        m_Cam = cam->AddComponent<engine::Camera>();
        m_Cam->m_OrthographicSize = test::kOrthoSize;
        // With a negative near plane an orthographic camera also takes in what lies behind it,
        // here up to 50 units, so dolls moved towards negative z are not clipped.
        m_Cam->m_NearClipPlane = -50;
        auto* slide = cam->AddComponent<TweenPositionY_NoOrder>();
        slide->duration = 0.5f;
        // Tweens start disabled so that nothing slides until the panel or the tip asks for it.
        // Tests also read the enabled flag to tell whether a move was started.
        slide->SetEnabled(false);
        m_Panel->m_OpenedHeight = kOpened;
        m_Panel->m_ClosedHeight = kClosed;
        // A closed strip has its whole rig switched off; opening has to switch it on again.
        m_Rig->SetActive(false);
        m_StripCamera = m_Cam;
        m_Panel->m_Camera = m_Cam;

        SceneObject* gui = W().CreateObject("GUI", m_House.root);
        for (const char* name : {"Up", "Down"}) {
            SceneObject* b = W().CreateObject(name, gui);
            engine::RectTransform::Of(b);
            b->AddComponent<engine::TweenAnchoredPosition>()->SetEnabled(false);
        }
        SceneObject* selection = W().CreateObject("Selection", gui);
        m_Button = W().CreateObject("Button", selection);
        // This is the button's place while the strip is closed. Opening adds 372 to y, and hiding
        // the button mirrors x to -94.5.
        engine::RectTransform::Of(m_Button)->SetAnchoredPosition({94.5f, 87.5f});
        auto* slideButton = m_Button->AddComponent<engine::TweenAnchoredPosition>();
        slideButton->duration = 0.3f;
        slideButton->SetEnabled(false);
        m_Button->AddComponent<engine::Button>();
        m_Tip = MakeTip(m_Button);
        Frames(1); // the strip starts and finds its parts
    }

    // Makes a tip with its image and both tweens off, so it is invisible until its own timer shows
    // it. The UITip goes on last, when the components it works with are already there. Also used
    // to make a second tip, as after a restart.
    UITip* MakeTip(SceneObject* parent) {
        SceneObject* tip = W().CreateObject("Tip", parent);
        engine::RectTransform::Of(tip);
        tip->AddComponent<engine::UIImage>()->SetEnabled(false);
        auto* pulse = tip->AddComponent<engine::TweenScale>();
        pulse->style = engine::TweenStyle::PingPong;
        pulse->from = glm::vec3(1.8f);
        pulse->to = glm::vec3(2);
        pulse->SetEnabled(false);
        tip->AddComponent<engine::TweenAnchoredPosition>()->SetEnabled(false);
        return tip->AddComponent<UITip>();
    }

    /// Dolls put straight into the strip, in slot order.
    std::vector<Character*> StripDolls(int n) {
        // The loop index doubles as the slot number, so the strip must be empty when this is
        // called.
        std::vector<Character*> dolls;
        for (int i = 0; i < n; ++i) {
            Character* d = MakeDoll(0, "Strip" + std::to_string(i));
            m_Panel->MoveCharacterToGUI(d, glm::vec3(0));
            // Placed in the slot at once, so tests need not wait for the doll to slide there.
            d->Owner()->SetLocalPosition(m_Panel->SlotPosition(size_t(i)));
            dolls.push_back(d);
        }
        return dolls;
    }

    // The path starts below the house root, as in "GUI/Up", and has to name an existing object.
    glm::vec2 Anchored(const char* path) {
        return engine::RectTransform::Of(m_House.root->Find(path))->AnchoredPosition();
    }
    // Half the width of the strip's view in world units: the orthographic size is half the height,
    // and the ratio turns it into width. It comes to about 6.2222 here.
    float HalfView() const { return m_Cam->m_OrthographicSize * m_Panel->m_CameraRatio; }
    // World x rather than local, to compare directly with m_MinX and m_MaxX.
    float CamX() const { return m_Cam->Owner()->Position().x; }
    /// A screen point in the strip's band at the bottom.
    static glm::vec2 InBand(float x) { return {x, 0.15f * (float)engine::Input::ScreenHeight()}; }

    CharSelectionRefactor* m_Panel = nullptr;
    SceneObject* m_Rig = nullptr;
    engine::Camera* m_Cam = nullptr;
    SceneObject* m_Button = nullptr;
    UITip* m_Tip = nullptr;
};

// ---- opening and closing ---------------------------------------------------------------------------

TEST_F(StripTest, OpeningSlidesTheStripInAndMovesTheButtonsAndTheHouseViewUp) {
    // Taken before the toggle because the house camera is checked by how far it moves, not by an
    // absolute height.
    const float houseY = m_House.CameraPos().y;
    m_Panel->TogglePanel();
    EXPECT_TRUE(m_Panel->m_Opened);
    EXPECT_TRUE(m_Rig->ActiveSelf());
    EXPECT_TRUE(engine::LogCapture::Contains("ShowYuanSheng"));
    EXPECT_TRUE(engine::LogCapture::Contains("原生广告")) << "the regional bridge was asked";
    // One second outlasts both the 0.5 s camera slide and the 0.3 s button slide.
    R().StepSeconds(1);
    EXPECT_NEAR(m_Cam->Owner()->LocalPosition().y, kOpened, 1e-4f);
    // The button and both elevator buttons rise by the same 372: 87.5 to 459.5, 216 to 588 and 94
    // to 466.
    EXPECT_EQ(Anchored("GUI/Selection/Button"), glm::vec2(94.5f, 459.5f));
    EXPECT_EQ(Anchored("GUI/Up"), glm::vec2(-80, 588));
    EXPECT_EQ(Anchored("GUI/Down"), glm::vec2(-80, 466));
    // The camera goes down by 2, which makes the house appear higher on the screen.
    EXPECT_NEAR(m_House.CameraPos().y, houseY - 2, 1e-4f);

    m_Panel->TogglePanel();
    EXPECT_TRUE(m_Rig->ActiveSelf()) << "the strip slides away before it goes";
    R().StepSeconds(1);
    EXPECT_FALSE(m_Rig->ActiveSelf());
    EXPECT_NEAR(m_Cam->Owner()->LocalPosition().y, kClosed, 1e-4f);
    EXPECT_EQ(Anchored("GUI/Selection/Button"), glm::vec2(94.5f, 87.5f));
    EXPECT_EQ(Anchored("GUI/Up"), glm::vec2(-80, 216));
    EXPECT_EQ(Anchored("GUI/Down"), glm::vec2(-80, 94));
    EXPECT_NEAR(m_House.CameraPos().y, houseY, 1e-4f);
}

TEST_F(StripTest, TheTeddyButtonOpensTheStripAndRemembersThePressForGood) {
    // Goes through the button's click instead of TogglePanel, since the press must both open the
    // panel and be recorded for the tip.
    m_Button->GetComponent<engine::Button>()->OnClick().Invoke();
    EXPECT_TRUE(m_Panel->m_Opened);
    EXPECT_EQ(engine::SettingsStore::Instance().GetInt(UITip::kClickedKey), 1);
    // A second store reads the file itself, so a value held only in the shared store's memory
    // would not pass.
    engine::SettingsStore fromDisk;
    fromDisk.Open(engine::SettingsStore::Instance().Path());
    EXPECT_TRUE(fromDisk.HasKey(UITip::kClickedKey)) << "saved at once";
    R().StepSeconds(1);
    EXPECT_FALSE(m_Tip->Owner()->ActiveSelf());
}

TEST_F(StripTest, AHiddenButtonStaysHiddenWhileTheStripOpens) {
    m_Panel->EnableButton(false);
    R().StepSeconds(0.5f);
    // Hiding slides the button from x 94.5 to -94.5 and leaves y alone. Opening then changes only
    // y, so the two moves must not overwrite each other.
    EXPECT_EQ(Anchored("GUI/Selection/Button"), glm::vec2(-94.5f, 87.5f));
    m_Panel->TogglePanel();
    R().StepSeconds(0.5f);
    EXPECT_EQ(Anchored("GUI/Selection/Button"), glm::vec2(-94.5f, 459.5f));
    m_Panel->EnableButton(false); // already so: nothing moves
    EXPECT_FALSE(m_Button->GetComponent<engine::TweenAnchoredPosition>()->Enabled());
}

TEST_F(StripTest, AFailingAdvertNeverTakesTheButtonDown) {
    // The hook is static, so it is put back below or it would throw in later tests too.
    // EXPECT_NO_THROW does not leave the test on failure, so the reset is reached either way.
    StripBridge::ShowYuanSheng = [](bool) { throw std::runtime_error("host gone"); };
    EXPECT_NO_THROW(m_Panel->TogglePanel());
    StripBridge::ShowYuanSheng = nullptr;
    EXPECT_TRUE(m_Panel->m_Opened);
    EXPECT_TRUE(engine::LogCapture::Contains("ShowYuanSheng failed: host gone"));
}

TEST_F(StripTest, TheStripClosesItselfTenSecondsAfterItWasLastUsed) {
    std::vector<Character*> dolls = StripDolls(1);
    m_Panel->TogglePanel();
    // The timer is followed in parts: 9.5 s is still open, 3 s more with a held doll passes the
    // ten without closing, and after the release the full ten count again, open at 9.9 s and
    // closed at 10.1 s.
    R().StepSeconds(9.5f);
    EXPECT_TRUE(m_Panel->m_Opened);
    // A doll held in the strip keeps it open.
    dolls[0]->m_Pressed = true;
    R().StepSeconds(3);
    EXPECT_TRUE(m_Panel->m_Opened);
    dolls[0]->m_Pressed = false;
    R().StepSeconds(9.9f);
    EXPECT_TRUE(m_Panel->m_Opened);
    R().StepSeconds(0.2f);
    EXPECT_FALSE(m_Panel->m_Opened);
}

// ---- slots and scrolling ---------------------------------------------------------------------------

TEST_F(StripTest, ThreeDollsStandInTheFirstThreeSlotsAndScrollToSixAndAHalf) {
    std::vector<Character*> dolls = StripDolls(3);
    for (Character* d : dolls)
        d->Owner()->SetLocalPosition({3, 1, 0}); // thrown together: the slots pull them apart
    m_Panel->TogglePanel();
    // Long enough for the dolls to settle, yet well under the ten seconds after which the strip
    // closes itself.
    R().StepSeconds(3);
    // Slots start at -5 and go on by the spacing of 1.5.
    const float expected[] = {-5, -3.5f, -2};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_Panel->m_CharactersInGUI[i].Get(), dolls[i]);
        EXPECT_NEAR(dolls[i]->Owner()->LocalPosition().x, expected[i], 1e-4f);
        EXPECT_NEAR(dolls[i]->Owner()->LocalPosition().y, -0.1f, 1e-4f);
    }
    // The returned position is not needed; the limits are read after the call. The right limit of
    // 6.5 agrees with three dolls times 1.5 plus 2, as 18 does with four dolls times 4 plus 2.
    m_Panel->LimitPosition(glm::vec3(0));
    EXPECT_FLOAT_EQ(m_Panel->m_MaxX, 6.5f);
    EXPECT_FLOAT_EQ(m_Panel->m_MinX, 0);
}

struct LimitCase {
    const char* name;
    float spacing;
    int dolls;
    /// Camera x asked for, and where it may go, in half views from the left limit.
    float askedInViews;
    // One half view is the leftmost allowed camera x, because the view's left edge then lies on
    // m_MinX, which is 0.
    float expectedInViews;
};

class StripLimitTest : public StripTest, public ::testing::WithParamInterface<LimitCase> {};

// Asks for a camera x and checks the one granted. Past the right end, the view's right edge stops
// at 18, so the camera stops at 18 - 6.2222, about 11.78. With three dolls at 1.5 the strip is
// narrower than the view and both limits cannot hold; the left one wins. The 6.2222 in the cases
// is written out and has to agree with HalfView().
TEST_P(StripLimitTest, TheViewStaysInsideTheStrip) {
    const LimitCase& c = GetParam();
    m_Panel->m_CharacterPlacementSpace = c.spacing;
    StripDolls(c.dolls);
    const float h = HalfView();
    const glm::vec3 p = m_Panel->LimitPosition({c.askedInViews * h, kRigY, -10});
    EXPECT_NEAR(p.x, c.expectedInViews * h, 1e-3f);
    EXPECT_FLOAT_EQ(p.y, kRigY) << "only x is limited";
}

// With spacing 4 and four dolls the strip runs to x 18: the view (two half views of about 6.2) fits
// inside it. With three dolls at 1.5 it runs to 6.5, narrower than the view.
INSTANTIATE_TEST_SUITE_P(Strip, StripLimitTest,
                         ::testing::Values(LimitCase{"PastTheLeftEnd", 4, 4, -3, 1},
                                           LimitCase{"Inside", 4, 4, 1.5f, 1.5f},
                                           LimitCase{"PastTheRightEnd", 4, 4, 9, 18 / 6.2222f - 1},
                                           LimitCase{"FewDollsPastTheLeftEnd", 1.5f, 3, -2, 1},
                                           LimitCase{"FewDollsStayAtTheLeftLimit", 1.5f, 3, 1.8f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StripTest, AFlickGlidesOnWithAStrengthThatDecaysByOnePointOneFivePerFrame) {
    // Wide spacing gives the strip room to scroll: it ends at 18 while the view is about 12.4
    // wide. At 1.5, four dolls would not fill the view and the camera would stay at the left
    // limit.
    m_Panel->m_CharacterPlacementSpace = 4;
    StripDolls(4);
    m_Panel->TogglePanel();
    R().StepSeconds(1);
    const float x0 = CamX();
    glm::vec2 finger = InBand(1000);
    R().TouchDown(0, finger);
    Frames(1);
    for (int i = 0; i < 6; ++i) {
        // The finger moves left and the camera right, so the dolls seem to follow the finger.
        finger.x -= 60;
        R().TouchMove(0, finger);
        Frames(1);
    }
    R().TouchUp(0, finger);
    Frames(1);
    const float released = CamX();
    EXPECT_GT(released, x0);
    const float power = m_Panel->m_DragPower;
    // Fatal on failure, because the decay checked next means nothing if the flick was too weak to
    // glide.
    ASSERT_GT(power, CharSelectionRefactor::kFlingStop);
    Frames(1);
    // Dividing by 1.15 per frame roughly halves the strength in five frames, since 1.15 to the
    // fifth is about 2.01.
    EXPECT_NEAR(m_Panel->m_DragPower, power / 1.15f, 1e-5f);
    EXPECT_GT(CamX(), released) << "it glides on after the finger is gone";
    R().StepSeconds(2);
    EXPECT_LE(m_Panel->m_DragPower, CharSelectionRefactor::kFlingStop);
    // The glide obeys the same limit as a drag: the right edge of the view may not pass m_MaxX.
    EXPECT_LE(CamX() + HalfView(), m_Panel->m_MaxX + 1e-3f);
}

TEST_F(StripTest, AReleaseWithoutMovementDoesNotGlide) {
    m_Panel->m_CharacterPlacementSpace = 4;
    StripDolls(4);
    m_Panel->TogglePanel();
    R().StepSeconds(1);
    // Two units right of the left limit there is room both ways, so an unwanted glide in either
    // direction would show instead of being stopped by a limit.
    m_Cam->Owner()->SetPosition({HalfView() + 2, m_Cam->Owner()->Position().y, -10});
    const float x0 = CamX();
    R().TouchDown(0, InBand(1000));
    Frames(5);
    R().TouchUp(0, InBand(1000));
    Frames(30);
    EXPECT_FLOAT_EQ(m_Panel->m_DragPower, 0);
    EXPECT_FLOAT_EQ(CamX(), x0);
}

TEST_F(StripTest, TheFlingWindowKeepsTheLastTenMovements) {
    m_Panel->TogglePanel();
    R().StepSeconds(1);
    glm::vec2 finger = InBand(1000);
    R().TouchDown(0, finger);
    Frames(1);
    // Fourteen movements are more than the window holds, so the oldest have to drop out. The size
    // is checked after each one, and the release must empty the list so that the next flick starts
    // fresh.
    for (int i = 0; i < 14; ++i) {
        finger.x -= 10;
        R().TouchMove(0, finger);
        Frames(1);
        EXPECT_LE(m_Panel->m_DragPowerList.size(), CharSelectionRefactor::kFlingWindow);
    }
    EXPECT_EQ(m_Panel->m_DragPowerList.size(), CharSelectionRefactor::kFlingWindow);
    R().TouchUp(0, finger);
    Frames(1);
    EXPECT_TRUE(m_Panel->m_DragPowerList.empty());
}

// Makes the same finger movement as the flick test, with the same dolls and spacing, but never
// opens the strip. The press must not even be noted, or it could count as a drag later on.
TEST_F(StripTest, AClosedStripDoesNotScroll) {
    m_Panel->m_CharacterPlacementSpace = 4;
    StripDolls(4);
    const float x0 = CamX();
    glm::vec2 finger = InBand(1000);
    R().TouchDown(0, finger);
    Frames(1);
    for (int i = 0; i < 6; ++i) {
        finger.x -= 60;
        R().TouchMove(0, finger);
        Frames(1);
    }
    R().TouchUp(0, finger);
    Frames(10);
    EXPECT_FLOAT_EQ(CamX(), x0);
    EXPECT_FALSE(m_Panel->m_WasPressed);
}

// ---- dolls in and out --------------------------------------------------------------------------------

TEST_F(StripTest, ADollThatLeavesTheStripGrowsAndTheOthersCloseUp) {
    std::vector<Character*> dolls = StripDolls(3);
    m_Panel->TogglePanel();
    R().StepSeconds(0.5f);
    // The doll taken out was in the first slot, so both others have to move one slot to the left:
    // -3.5 to -5 and -2 to -3.5.
    m_Panel->MoveCharactersToGame(dolls[0], glm::vec3(0));
    EXPECT_EQ(dolls[0]->Owner()->Parent(), m_House.floors[0]);
    EXPECT_EQ(m_Panel->m_LastChar.Get(), nullptr);
    EXPECT_TRUE(m_Panel->m_NeedToMakeSpace);
    // The growth is checked first, after 0.35 s; the others get another second to close up.
    R().StepSeconds(0.35f);
    EXPECT_EQ(dolls[0]->Owner()->LocalScale(), glm::vec3(CharSelectionRefactor::kHouseScale));
    R().StepSeconds(1);
    ASSERT_EQ(m_Panel->m_CharactersInGUI.size(), 2u);
    EXPECT_NEAR(dolls[1]->Owner()->LocalPosition().x, -5, 1e-4f);
    EXPECT_NEAR(dolls[2]->Owner()->LocalPosition().x, -3.5f, 1e-4f);
}

TEST_F(StripTest, ADollDraggedAlongTheStripTakesTheSlotItIsOver) {
    std::vector<Character*> dolls = StripDolls(2);
    Character* newcomer = MakeDoll(0, "Newcomer");
    m_Panel->TogglePanel();
    m_Panel->MoveCharacterToGUI(newcomer, glm::vec3(0));
    EXPECT_EQ(newcomer->Owner()->Parent(), m_Rig);
    EXPECT_EQ(m_Panel->m_LastChar.Get(), newcomer);
    EXPECT_TRUE(newcomer->m_InGUI);
    // Set by hand, without a touch. A pressed doll still takes part in the slot order but is not
    // drawn to its slot until the flag is cleared.
    newcomer->m_Pressed = true;
    // Held between the first two slots: it becomes the second, and the doll there makes room.
    newcomer->Owner()->SetLocalPosition({-4.2f, 0.5f, 0});
    R().StepSeconds(1);
    // Fatal on failure, since the next line indexes the list.
    ASSERT_EQ(m_Panel->m_CharactersInGUI.size(), 3u);
    EXPECT_EQ(m_Panel->m_CharactersInGUI[1].Get(), newcomer);
    EXPECT_NEAR(dolls[1]->Owner()->LocalPosition().x, -2, 1e-4f);
    EXPECT_NEAR(newcomer->Owner()->LocalPosition().x, -4.2f, 1e-4f) << "the held doll stays under the finger";
    newcomer->m_Pressed = false;
    R().StepSeconds(1);
    EXPECT_NEAR(newcomer->Owner()->LocalPosition().x, -3.5f, 1e-4f);
    EXPECT_EQ(newcomer->Owner()->LocalScale(), glm::vec3(CharSelectionRefactor::kStripScale));
}

TEST_F(StripTest, ADestroyedDollLeavesItsSlotAndTheRepositioningList) {
    std::vector<Character*> dolls = StripDolls(3);
    m_Panel->TogglePanel();
    // Raised by hand so that the remaining dolls close up, as leaving the strip through
    // MoveCharactersToGame would do.
    m_Panel->m_NeedToMakeSpace = true;
    engine::Destroy(dolls[0]->Owner());
    R().StepSeconds(1);
    ASSERT_EQ(m_Panel->m_CharactersInGUI.size(), 2u);
    EXPECT_NEAR(dolls[1]->Owner()->LocalPosition().x, -5, 1e-4f);
    // The house-wide depth list is separate from the strip's own list and has to lose the
    // destroyed doll as well.
    m_Reposition->RepositionCharacters();
    EXPECT_EQ(m_Reposition->m_Characters.size(), 2u);
}

// ---- the pull out of the strip -------------------------------------------------------------------------

struct PullCase {
    const char* name;
    float dx, dy; // world units of finger movement under the strip camera
    bool follows;
};

class StripPullTest : public StripTest, public ::testing::WithParamInterface<PullCase> {};

TEST_P(StripPullTest, ADollFollowsOnlyOncePulledUpMoreThanATenth) {
    const PullCase& c = GetParam();
    std::vector<Character*> dolls = StripDolls(1);
    Character* doll = dolls[0];
    m_Panel->TogglePanel();
    R().StepSeconds(1);
    const glm::vec3 start = doll->Owner()->Position();
    const glm::vec3 at = StripScreen(start + glm::vec3(0, 0.5f, 0));
    doll->ActionDown(at);
    doll->ActionStay(StripScreen(start + glm::vec3(c.dx, 0.5f + c.dy, 0)));
    // Compared exactly: a doll that does not follow must not have moved at all.
    EXPECT_EQ(doll->Owner()->Position() != start, c.follows);
    doll->ActionUp(at);
}

INSTANTIATE_TEST_SUITE_P(Strip, StripPullTest,
                         ::testing::Values(PullCase{"Sideways", 1.5f, 0, false},
                                           PullCase{"SidewaysAndAHairUp", 1.5f, 0.08f, false},
                                           PullCase{"UpByMoreThanATenth", 0, 0.12f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- depth -------------------------------------------------------------------------------------------

struct DepthCase {
    const char* name;
    // Starting depths, one per doll; inStrip has to be of the same length.
    std::vector<float> z;
    std::vector<bool> inStrip;
};

class RepositionTest : public StripTest, public ::testing::WithParamInterface<DepthCase> {};

// Runs the repositioning once and compares every pair of house dolls, not just neighbours, because
// a doll moved away from one may land on another. Dolls may only go to smaller z, so four starting
// at -3 need one to end at least three steps nearer.
TEST_P(RepositionTest, EveryTwoDollsOfTheHouseEndAtLeastAStepApart) {
    const DepthCase& c = GetParam();
    std::vector<Character*> dolls;
    for (size_t i = 0; i < c.z.size(); ++i) {
        Character* d = MakeDoll(-6 + 2.0f * float(i), "D" + std::to_string(i));
        // Only the flag is set; the doll keeps its place in the house. That is enough to have it
        // skipped, both as a doll to move and as one to keep clear of.
        d->m_InGUI = c.inStrip[i];
        glm::vec3 p = d->Owner()->Position();
        p.z = c.z[i];
        d->Owner()->SetPosition(p);
        dolls.push_back(d);
    }
    m_Reposition->RepositionCharacters();
    for (size_t i = 0; i < dolls.size(); ++i) {
        if (c.inStrip[i]) {
            EXPECT_FLOAT_EQ(dolls[i]->Owner()->Position().z, c.z[i]) << "a doll in the strip stays";
            continue;
        }
        EXPECT_LE(dolls[i]->Owner()->Position().z, c.z[i]) << "dolls only come nearer";
        for (size_t j = i + 1; j < dolls.size(); ++j) {
            if (c.inStrip[j]) continue;
            // The small tolerance allows for rounding when steps are added to a depth.
            EXPECT_GE(std::abs(dolls[i]->Owner()->Position().z - dolls[j]->Owner()->Position().z),
                      CharRepositioning::kStep - 1e-4f)
                << i << " and " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Strip, RepositionTest,
    ::testing::Values(DepthCase{"TwoLandingsAtOneDepth", {-3, -3.05f}, {false, false}},
                      DepthCase{"AlreadyApart", {-3, -3.5f}, {false, false}},
                      // The second doll steps onto the first one's depth while it makes room for the third.
                      DepthCase{"AMoveOntoTheFirstDollsDepth", {-3.125f, -3, -3}, {false, false, false}},
                      DepthCase{"FourAtOneDepth", {-3, -3, -3, -3}, {false, false, false, false}},
                      DepthCase{"TheStripDoesNotCount", {-3, -3, -3}, {false, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the tip -------------------------------------------------------------------------------------------

TEST_F(StripTest, TheTipPointsAfterFiveSecondsAndShrinksAwayFiveSecondsLater) {
    auto* image = m_Tip->GetComponent<engine::UIImage>();
    // The frame run in SetUp already counts towards the five seconds, so the checks at 4.9 s and
    // 5.1 s leave a margin on both sides.
    R().StepSeconds(4.9f);
    EXPECT_FALSE(image->Enabled());
    R().StepSeconds(0.2f);
    EXPECT_TRUE(image->Enabled());
    EXPECT_TRUE(m_Tip->GetComponent<engine::TweenAnchoredPosition>()->Enabled());
    R().StepSeconds(5);
    // The second five seconds only start the shrinking; the object is switched off once
    // kHideSeconds have passed too.
    R().StepSeconds(UITip::kHideSeconds + 0.1f);
    EXPECT_FALSE(m_Tip->Owner()->ActiveSelf());
    EXPECT_FALSE(engine::SettingsStore::Instance().HasKey(UITip::kClickedKey)) << "only a press counts";
}

// Records the press without the button, reloads the store from its file and makes a new tip. That
// tip must switch itself off in its first frame and still be off after six seconds, past the five
// at which an unpressed one would show.
TEST_F(StripTest, OncePressedTheTipNeverReturnsAfterARestart) {
    m_Tip->SetClicked();
    // The game started anew: the store read back from the disk, a fresh tip.
    engine::SettingsStore::Instance().Open(engine::SettingsStore::Instance().Path());
    UITip* again = MakeTip(m_Button);
    Frames(1);
    EXPECT_FALSE(again->Owner()->ActiveSelf());
    R().StepSeconds(6);
    EXPECT_FALSE(again->Owner()->ActiveSelf());
    EXPECT_FALSE(again->GetComponent<engine::UIImage>()->Enabled());
}

} // namespace
} // namespace kivo
