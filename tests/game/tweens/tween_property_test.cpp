/*
 * Checks the tweens that animate one property: a number in a text, colours, trail width, texture
 * offset, material alpha, local height and drag offset. A typical test puts the target component
 * on an object, begins a tween, steps frames at 60 a second and compares the property at half time
 * or just past the end. Several cases leave the target component out and expect a fixed fallback
 * value instead of a failure. The last test runs a table of begins without a duration, which must
 * take effect before any frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/render/material.h"
#include "engine/render/renderers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/interaction/moving_object.h"
#include "game/tweens/tween_position_x.h"
#include "game/tweens/tween_position_y_no_order.h"
#include "game/tweens/tween_sprite_color.h"
#include "game/tweens/tween_sprite_fill.h"
#include "game/tweens/tween_start_drag_offset.h"
#include "game/tweens/tween_text_color.h"
#include "game/tweens/tween_text_number.h"
#include "game/tweens/tween_trail_witdth.h"
#include "game/tweens/tween_ui_array_color.h"
#include "game/tweens/tween_uv_offset.h"
#include "support/headless_fixture.h"

using namespace engine;
using namespace kivo;

namespace {
using TweenGameTest = HeadlessTest;

// Compares channel by channel with a small tolerance, since blended colours need not be exact. The
// text in what goes into the failure trace, to tell several calls in one test apart.
void ExpectColor(const Color& got, const Color& want, const char* what = "") {
    SCOPED_TRACE(what);
    EXPECT_NEAR(got.r, want.r, 1e-5f);
    EXPECT_NEAR(got.g, want.g, 1e-5f);
    EXPECT_NEAR(got.b, want.b, 1e-5f);
    EXPECT_NEAR(got.a, want.a, 1e-5f);
}
} // namespace

TEST_F(TweenGameTest, CountingTextShowsRoundedNumberAndPostfix) {
    SceneObject* o = W().CreateObject("Price");
    auto* text = o->AddComponent<Text>();
    auto* t = Tween::Begin<TweenTextNumber>(o, 1);
    t->from = 0;
    t->to = 100;
    t->m_Postfix = " $";
    // Thirty frames are half of the one second, so the count stands at 50. currentNumber keeps the
    // unrounded value while the text shows a whole number.
    Frames(30);
    EXPECT_EQ(text->GetText(), "50 $");
    EXPECT_NEAR(t->currentNumber, 50, 1e-3f);
    Frames(31);
    EXPECT_EQ(text->GetText(), "100 $");
    EXPECT_FALSE(t->Enabled());
}

TEST(TweenGameFormatTest, NumberFormatRoundsHalfAwayFromZero) {
    struct Case {
        float number;
        const char* shown;
    };
    // The case -2.5 decides the rule: rounding half to even, or adding 0.5 and taking the floor,
    // would give -2. 49.5 comes out as 50 under each of these.
    const Case cases[] = {{49.5f, "50%"}, {2.4f, "2%"}, {-2.5f, "-3%"}, {0.4f, "0%"}, {1234.6f, "1235%"}};
    for (const Case& c : cases)
        EXPECT_EQ(TweenTextNumber::Format(c.number, "%"), c.shown) << c.number;
}

TEST_F(TweenGameTest, ColourTweensStartFromTheCurrentColour) {
    SceneObject* sprite = W().CreateObject("Dough");
    auto* sr = sprite->AddComponent<SpriteRenderer>();
    sr->m_Color = Color(1, 0, 0, 1);
    auto* sc = TweenSpriteColor::Begin(sprite, 1, Color(0, 0, 1, 1));
    ExpectColor(sc->from, Color(1, 0, 0, 1));

    SceneObject* overlay = W().CreateObject("White");
    overlay->AddComponent<Canvas>();
    auto* image = overlay->AddComponent<UIImage>();
    auto* label = overlay->AddComponent<Text>();
    image->SetColor(Color(1, 1, 1, 1));
    label->SetColor(Color(0, 1, 0, 1));
    // Begin takes only the end colour and reads the start from the object. With an image and a
    // text present the image supplies it, so the label's green is lost: both receive the same
    // blended value from then on.
    auto* tc = TweenTextColor::Begin(overlay, 1, Color(1, 1, 1, 0));
    ExpectColor(tc->from, Color(1, 1, 1, 1), "the image is read before the text");

    Frames(30);
    ExpectColor(sr->m_Color, Color(0.5f, 0, 0.5f, 1));
    ExpectColor(image->GetColor(), Color(1, 1, 1, 0.5f));
    ExpectColor(label->GetColor(), Color(1, 1, 1, 0.5f), "text and image move together");
}

TEST_F(TweenGameTest, ColourTweensWithoutTheirGraphicDoNothing) {
    SceneObject* bare = W().CreateObject("Bare");
    // Begin still returns a tween when there is nothing to colour, and its start reads as black.
    // The ten frames at the end outlast the 0.1 second duration, so the finish is covered as well.
    auto* sc = TweenSpriteColor::Begin(bare, 0.1f, Color(0, 0, 1, 1));
    auto* tc = TweenTextColor::Begin(bare, 0.1f, Color(0, 0, 1, 1));
    ExpectColor(sc->from, Color::Black());
    ExpectColor(tc->from, Color::Black());
    auto* arr = bare->AddComponent<TweenUIArrayColor>();
    EXPECT_EQ(arr->mImage.size(), 1u) << "one empty slot by default";
    ExpectColor(arr->Value(), Color::Black());
    Frames(10); // and running on nothing is harmless
}

TEST_F(TweenGameTest, ArrayColourSkipsEmptySlots) {
    SceneObject* panel = W().CreateObject("Panel");
    panel->AddComponent<Canvas>();
    auto* a = W().CreateObject("A", panel)->AddComponent<UIImage>();
    auto* b = W().CreateObject("B", panel)->AddComponent<UIImage>();
    auto* t = Tween::Begin<TweenUIArrayColor>(panel, 0.5f);
    // The gap sits between two images, so that b shows the empty slot being passed over and not
    // ending the loop.
    t->mImage = {Ref<UIImage>(a), Ref<UIImage>(), Ref<UIImage>(b)};
    t->from = Color(1, 1, 1, 1);
    t->to = Color(0, 0, 0, 1);
    Frames(31);
    ExpectColor(a->GetColor(), Color(0, 0, 0, 1));
    ExpectColor(b->GetColor(), Color(0, 0, 0, 1));
    ExpectColor(t->Value(), Color(0, 0, 0, 1));
}

TEST_F(TweenGameTest, TrailEndWidthIsATenthOfItsStart) {
    SceneObject* o = W().CreateObject("Rocket");
    auto* trail = o->AddComponent<TrailRenderer>();
    TweenTrailWitdth::Begin(o, 1, 0.4f, 0.2f);
    Frames(30);
    // Halfway from 0.4 to 0.2 is 0.3, and the end width follows as 0.3 * 0.1 = 0.03.
    EXPECT_NEAR(trail->m_StartWidth, 0.3f, 1e-5f);
    EXPECT_NEAR(trail->m_EndWidth, 0.03f, 1e-5f);
    // With no trail to read, the value is a fixed 0.1, unrelated to the 0 and 1 passed in.
    EXPECT_EQ(TweenTrailWitdth::Begin(W().CreateObject("NoTrail"), 1, 0, 1)->Value(), 0.1f);
}

TEST_F(TweenGameTest, UvOffsetScrollsTheSharedMaterialKeepingY) {
    auto belt = Material::Create("Sprite", "Belt");
    belt->SetMainTextureOffset({0, 0.25f});
    SceneObject* a = W().CreateObject("Shirts");
    SceneObject* b = W().CreateObject("Shirts2");
    a->AddComponent<SpriteRenderer>()->SetSharedMaterial(belt);
    b->AddComponent<SpriteRenderer>()->SetSharedMaterial(belt);
    // This Begin takes the end before the start, the reverse of TweenTrailWitdth: -1 becomes to
    // and 0 becomes from.
    auto* t = TweenUVOffset::Begin(a, 0.5f, -1, 0);
    EXPECT_EQ(t->from, 0);
    EXPECT_EQ(t->to, -1);
    Frames(15);
    // Read from the material itself, because the tween writes there. Both renderers use it, so the
    // second object scrolls along with the first.
    EXPECT_NEAR(belt->MainTextureOffset().x, -0.5f, 1e-5f);
    EXPECT_EQ(belt->MainTextureOffset().y, 0.25f);
    EXPECT_EQ(b->GetComponent<SpriteRenderer>()->GetSharedMaterial(), belt.get()) << "shared, not copied";
    EXPECT_EQ(TweenUVOffset::Begin(W().CreateObject("Plain"), 1, 1, 0)->Value(), 0);
}

TEST_F(TweenGameTest, FillFadesTheRenderersOwnAlphaAndLeavesWhenDone) {
    auto shared = Material::Create("Sprite", "Glass");
    shared->SetFloat("_Alpha", 1);
    SceneObject* o = W().CreateObject("Glass");
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->SetSharedMaterial(shared);
    int done = 0;
    // Unlike the uv tween, this one changes the material that GetMaterial returns for the one
    // renderer, so other users of the shared glass keep their alpha of 1. Halfway from 1 to 0.2 is
    // 0.6.
    TweenSpriteFill::Begin(o, 0.5f, 1, 0.2f, [&] { ++done; });
    Frames(15);
    EXPECT_NEAR(sr->GetMaterial()->GetFloat("_Alpha"), 0.6f, 1e-5f);
    EXPECT_EQ(shared->GetFloat("_Alpha"), 1) << "the renderer's own copy changes";
    // This makes 32 frames in all: 30 for the fade, the rest for the callback and the removal
    // after it.
    Frames(17);
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(sr->GetMaterial()->GetFloat("_Alpha"), 0.2f, 1e-6f);
    EXPECT_EQ(o->GetComponent<TweenSpriteFill>(), nullptr);
}

TEST_F(TweenGameTest, LocalYTweenMovesOnlyLocalY) {
    SceneObject* rig = W().CreateObject("Rig");
    // The parent's height tells local from world: writing -1 as a world height would leave a local
    // y of -11.
    rig->SetPosition({0, 10, 0});
    SceneObject* cam = W().CreateObject("Camera", rig);
    cam->SetLocalPosition({1, 2, -10});
    auto* t = Tween::Begin<TweenPositionY_NoOrder>(cam, 0.5f);
    t->from = 2;
    t->to = -1;
    Frames(31);
    EXPECT_EQ(cam->LocalPosition(), glm::vec3(1, -1, -10));
}

TEST_F(TweenGameTest, DragOffsetMovesEveryMoverOfTheObjectAndReadsTheFirst) {
    SceneObject* o = W().CreateObject("Hat");
    EXPECT_EQ(TweenStartDragOffset::Begin(o, 1, glm::vec3(1))->from, glm::vec3(0)) << "no mover reads as 0";
    auto* first = o->AddComponent<MovingObject>();
    auto* second = o->AddComponent<MovingObject>();
    first->m_StartDragOffset = {1, 2, 0};
    second->m_StartDragOffset = {9, 9, 9};

    // The first mover alone gives the start, but both are written, so the second leaves its 9s for
    // the blended offset. After 30 of 60 frames x is halfway from 1 to 3.
    auto* t = TweenStartDragOffset::Begin(o, 1, glm::vec3(3, 2, 0));
    EXPECT_EQ(t->from, glm::vec3(1, 2, 0)) << "from the first mover";
    EXPECT_EQ(t->method, TweenMethod::Linear);
    Frames(30);
    EXPECT_NEAR(first->m_StartDragOffset.x, 2, 1e-4f);
    EXPECT_EQ(first->m_StartDragOffset, second->m_StartDragOffset);

    // The two-value begin eases out: past the middle of the offsets at half time.
    t = TweenStartDragOffset::Begin(o, 1, glm::vec3(0), glm::vec3(0, 1, 0));
    EXPECT_EQ(t->method, TweenMethod::EaseOut);
    Frames(30);
    // The ease-out follows a quarter of a sine wave: sin(45 degrees) = 0.7071 at half time,
    // against 0.5 for a linear tween.
    EXPECT_NEAR(second->m_StartDragOffset.y, 0.707107f, 1e-4f);
    Frames(31);
    EXPECT_EQ(first->m_StartDragOffset, glm::vec3(0, 1, 0));
    EXPECT_EQ(second->m_StartDragOffset, glm::vec3(0, 1, 0));
}

TEST_F(TweenGameTest, ZeroDurationBeginsApplyTheEndAtOnce) {
    struct Case {
        const char* name;
        // Adds the component the tween needs; null when the bare object will do, so it is tested
        // before the call.
        std::function<void(SceneObject*)> setup;
        std::function<Tween*(SceneObject*)> begin;
        std::function<void(SceneObject*)> check;
    };
    auto belt = Material::Create("Sprite", "Belt0");
    // The text colour case passes -1, so a negative duration must act like zero. The uv case gives
    // its end value first, the trail and fill cases give it last.
    const Case cases[] = {
        {"TweenPositionX", nullptr,
         [](SceneObject* o) { return TweenPositionX::Begin(o, 0, 1, 4, false, TweenMethod::EaseIn); },
         [](SceneObject* o) { EXPECT_EQ(o->Position().x, 4); }},
        {"TweenSpriteColor", [](SceneObject* o) { o->AddComponent<SpriteRenderer>(); },
         [](SceneObject* o) { return TweenSpriteColor::Begin(o, 0, Color(0, 1, 0, 1)); },
         [](SceneObject* o) { EXPECT_EQ(o->GetComponent<SpriteRenderer>()->m_Color, Color(0, 1, 0, 1)); }},
        {"TweenTextColor", [](SceneObject* o) { o->AddComponent<Text>(); },
         [](SceneObject* o) { return TweenTextColor::Begin(o, -1, Color(0, 0, 0, 0)); },
         [](SceneObject* o) { EXPECT_EQ(o->GetComponent<Text>()->GetColor(), Color(0, 0, 0, 0)); }},
        {"TweenTrailWitdth", [](SceneObject* o) { o->AddComponent<TrailRenderer>(); },
         [](SceneObject* o) { return TweenTrailWitdth::Begin(o, 0, 1, 0.5f); },
         [](SceneObject* o) { EXPECT_EQ(o->GetComponent<TrailRenderer>()->m_StartWidth, 0.5f); }},
        {"TweenUVOffset", [&](SceneObject* o) { o->AddComponent<SpriteRenderer>()->SetSharedMaterial(belt); },
         [](SceneObject* o) { return TweenUVOffset::Begin(o, 0, 1, 0); },
         [&](SceneObject*) { EXPECT_EQ(belt->MainTextureOffset().x, 1); }},
        {"TweenSpriteFill", [](SceneObject* o) { o->AddComponent<SpriteRenderer>(); },
         [](SceneObject* o) { return TweenSpriteFill::Begin(o, 0, 1, 0.25f); },
         [](SceneObject* o) {
             EXPECT_EQ(o->GetComponent<SpriteRenderer>()->GetMaterial()->GetFloat("_Alpha"), 0.25f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = W().CreateObject(c.name);
        if (c.setup) c.setup(o);
        Tween* t = c.begin(o);
        ASSERT_NE(t, nullptr);
        c.check(o);
        // Read before the frames below run: some of these tweens remove themselves from the object
        // soon after ending, and t must not be used after that.
        EXPECT_FALSE(t->Enabled());
        // Two frames give a tween that had not really finished the chance to move the value again.
        Frames(2);
        c.check(o); // and it stays there
    }
}
