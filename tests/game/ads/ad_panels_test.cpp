/*
 * Plays the advertising panels in the real game scene: the billboard that opens a side banner, and
 * the picture carousel of the title menu. The billboard tests go to floor 3, press the board and
 * check that camera movement, character selection and elevator buttons are locked and given back
 * together. Enter() has to come before Press(), since it brings the house and its floor into play.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/camera.h"
#include "engine/tween/tween_ui.h"
#include "engine/ui/rect_transform.h"
#include "game/ads/ad_panels.h"
#include "game/core/app.h"
#include "game/frontend/main_menu.h"
#include "game/services/side_banner.h"
#include "support/game_scene_fixture.h"

namespace {

/// The billboard on floor 3 of the real house and the side banner it opens.
class BillboardTest : public GameSceneTest {
protected:
    void Enter() {
        W().Find("Menu")->GetComponent<kivo::Intro>()->LoadLevel(3, false);
        R().StepSeconds(2);
    }
    engine::SceneObject* Board() { return W().Find("House/Floor3/AdBillboard"); }
    engine::SceneObject* Panel() { return W().Find("House/App/GUI/SideBanner/Panel"); }
    kivo::App* App() { return kivo::App::_Instance; }
    void Press() {
        // Calls the board's handler directly, so the press does not depend on where the camera
        // stands or what covers the board.
        Board()->GetComponent<kivo::ShowAdBanner>()->ActionDown({640, 360, 0});
        Frames(3);
    }
    /// Where the elevator buttons were last sent (anchored x).
    float LiftTarget() {
        // Reads the tween's end value, not the present position, so the check holds while the
        // buttons are still sliding.
        return W().Find("House/App/GUI/Up")->GetComponent<engine::TweenAnchoredPosition>()->to.x;
    }
    void ExpectLocked(bool locked, const char* when) {
        EXPECT_EQ(App()->m_Camera->m_EnabledMovement, !locked) << when;
        EXPECT_EQ(App()->m_CharSelectionR->m_ButtonEnabled, !locked) << when;
        EXPECT_EQ(LiftTarget(), locked ? kivo::App::kButtonHiddenX : kivo::App::kButtonShownX) << when;
    }
};

TEST_F(BillboardTest, APressBringsTheViewToTheBoardAndLocksTheHouseUntilTheBannerCloses) {
    Enter();
    ASSERT_NE(Board(), nullptr);
    engine::SceneObject* view = engine::Camera::Main()->Owner();
    // Taken before the press, because the view may travel to TargetCamera in x only and must keep
    // its height.
    const float y = view->Position().y;
    Press();
    ASSERT_TRUE(Panel()->ActiveInHierarchy());
    ExpectLocked(true, "after the press");
    R().StepSeconds(12); // nothing but the close gives the house back
    ExpectLocked(true, "while the banner is open");
    EXPECT_NEAR(view->Position().x, Board()->Find("TargetCamera")->Position().x, 1e-3f);
    EXPECT_NEAR(view->Position().y, y, 1e-3f);
    Tap(W().Find("House/App/GUI/SideBanner/Panel/Close"));
    EXPECT_FALSE(Panel()->ActiveInHierarchy());
    ExpectLocked(false, "after the close");
}

TEST_F(BillboardTest, LeavingTheHouseWithTheBannerOpenGivesTheControlsBack) {
    Enter();
    Press();
    // Close is never tapped here, so the controls must come back through leaving and entering the
    // house.
    App()->LoadMenu();
    R().StepSeconds(2);
    Enter();
    EXPECT_FALSE(Panel()->ActiveInHierarchy());
    ExpectLocked(false, "back in the house");
}

TEST_F(BillboardTest, TheTitleCarouselSlidesToItsNextPictureEveryFiveSecondsAndItsCloseHidesIt) {
    engine::SceneObject* panel = W().Find("Menu/GUI/MenuAd");
    ASSERT_NE(panel, nullptr);
    auto* carousel = panel->GetComponent<kivo::AdBanner>();
    ASSERT_EQ(carousel->m_Tweens.size(), 3u);
    const float w = carousel->m_SlideDistance;
    auto x = [&](int i) {
        return engine::RectTransform::Of(carousel->m_Tweens[i]->Owner())->AnchoredPosition().x;
    };
    // The extra second gives the slide time to finish. Picture 0 then rests one slide distance to
    // the left and picture 1 in the middle.
    R().StepSeconds(kivo::AdBanner::kSlideSeconds + 1);
    EXPECT_EQ(carousel->m_TweenIndex, 1);
    EXPECT_FLOAT_EQ(x(0), -w);
    EXPECT_FLOAT_EQ(x(1), 0);
    Tap(W().Find("Menu/GUI/MenuAd/Close"));
    EXPECT_FALSE(panel->ActiveSelf());
}

} // namespace
