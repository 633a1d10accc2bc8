/*
 * Runs the anchored-position and fill tweens side by side on one button under the headless
 * fixture, checking the start value taken by Begin, the midpoint, the exact end and a zero
 * duration.
 */
#include <gtest/gtest.h>

#include "engine/tween/tween_ui.h"
#include "engine/ui/ui.h"
#include "support/headless_fixture.h"

using namespace engine;

namespace {
using TweenUITest = HeadlessTest;
}

TEST_F(TweenUITest, AnchoredPositionAndFillMoveOverTheirDuration) {
    SceneObject* canvas = W().CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* button = W().CreateObject("Up", canvas);
    RectTransform* rt = RectTransform::Of(button);
    rt->SetAnchoredPosition({80, 216});
    UIImage* img = button->AddComponent<UIImage>();
    img->SetType(UIImage::Type::Filled);
    img->SetFillAmount(0);

    auto* slide = TweenAnchoredPosition::Begin(button, 0.5f, {-80, 216, 0});
    auto* fill = TweenFill::Begin(button, 0.5f, 1.0f);
    ASSERT_TRUE(slide && fill);
    EXPECT_EQ(slide->from, glm::vec3(80, 216, 0)) << "from is where it stands";
    // Half the duration: the slide from 80 to -80 passes 0 here. It moves 320 units a second, so
    // the tolerance of 3 allows about 0.01 s of frame rounding.
    R().StepSeconds(0.25f);
    EXPECT_NEAR(rt->AnchoredPosition().x, 0, 3);
    EXPECT_NEAR(img->FillAmount(), 0.5f, 0.04f);
    R().StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(rt->AnchoredPosition().x, -80);
    EXPECT_FLOAT_EQ(img->FillAmount(), 1);
    EXPECT_FALSE(slide->Enabled());

    TweenAnchoredPosition::Begin(button, 0, {40, 94, 0});
    EXPECT_EQ(rt->AnchoredPosition(), glm::vec2(40, 94)) << "duration 0 lands at once";
}
