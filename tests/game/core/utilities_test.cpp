/*
 * Drives the small timed and callback components, the frame-rate label and the particle helpers on
 * a headless world, one frame at a time, and then looks at what is left of the objects. The waits
 * are counted in frames of 1/60 s, with checks a little before and a little after the moment
 * something is due. Where an object may be destroyed, the test holds a Ref to it, which turns
 * false when the object is gone, because a raw pointer could no longer be asked.
 */
#include <gtest/gtest.h>

#include "engine/particles/particle_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/particles.h"
#include "game/core/utilities.h"
#include "support/headless_fixture.h"

using namespace engine;

using UtilTest = HeadlessTest;

TEST_F(UtilTest, DestroyAfterDelayRemovesItsObjectOneSecondAfterStart) {
    SceneObject* o = W().CreateObject("Puff");
    auto* d = o->AddComponent<kivo::DestroyAfterDelay>();
    EXPECT_EQ(d->m_Delay, 1.0f);
    Ref<SceneObject> ref = o;
    // The delay counts from this first frame. One second is 60 frames, so the object must still be
    // there after 59 and be gone after 61; the gap absorbs rounding.
    Frames(1); // start
    Frames(58);
    EXPECT_TRUE(ref);
    Frames(2);
    EXPECT_FALSE(ref);
}

TEST_F(UtilTest, DestroyAfterDelayWaitsWhileSwitchedOffBeforeStart) {
    SceneObject* o = W().CreateObject("Puff");
    o->SetActive(false);
    o->AddComponent<kivo::DestroyAfterDelay>()->m_Delay = 0.1f;
    Ref<SceneObject> ref = o;
    // Thirty frames are 0.5 s, five times the delay, so a count begun at AddComponent would have
    // removed the object by now.
    Frames(30);
    EXPECT_TRUE(ref) << "the delay counts from its start";
    o->SetActive(true);
    Frames(8);
    EXPECT_FALSE(ref);
}

TEST_F(UtilTest, DeactivateAfterDelaySwitchesItsObjectOff) {
    SceneObject* o = W().CreateObject("Hint");
    o->AddComponent<kivo::DeactivateAfterDelay>()->m_Delay = 0.5f;
    // 0.5 s is 30 frames: still on after 29, off after 32.
    Frames(29);
    EXPECT_TRUE(o->ActiveSelf());
    Frames(3);
    EXPECT_FALSE(o->ActiveSelf());

    SceneObject* p = W().CreateObject("Other");
    auto* now = p->AddComponent<kivo::DeactivateAfterDelay>();
    // With 10 s to wait and no frame stepped, only the direct call can have switched the object
    // off.
    now->m_Delay = 10;
    now->Deactivate();
    EXPECT_FALSE(p->ActiveSelf());
}

TEST_F(UtilTest, ActionComponentsCallTheirActionOnEveryEnable) {
    SceneObject* o = W().CreateObject("Panel");
    auto* onEnable = o->AddComponent<kivo::ActionOnEnable>();
    auto* onUpdate = o->AddComponent<kivo::ActionOnUpdate>();
    int enables = 0, updates = 0;
    onEnable->m_Action = [&] { ++enables; };
    onUpdate->m_Action = [&] { ++updates; };
    Frames(3);
    EXPECT_EQ(enables, 0) << "set after the first enable; frames alone call nothing";
    EXPECT_EQ(updates, 0);
    o->SetActive(false);
    o->SetActive(true);
    // Toggling the object enabled both components; toggling this one alone adds an enable for it
    // only, hence 2 against 1.
    onEnable->SetEnabled(false);
    onEnable->SetEnabled(true);
    EXPECT_EQ(enables, 2);
    EXPECT_EQ(updates, 1);
    onEnable->ManualCall();
    EXPECT_EQ(enables, 3);

    onEnable->m_Action = nullptr;
    onEnable->ManualCall(); // nothing set: nothing happens
    EXPECT_EQ(enables, 3);
}

TEST_F(UtilTest, ShowFpsSmoothsTheFrameTimeIntoARedTopLeftLabel) {
    auto* fps = W().CreateObject("Debug")->AddComponent<kivo::ShowFPS>();
    // The frame time is smoothed, so it needs many equal frames to settle at 1/60 s, which is
    // 16.67 ms.
    Frames(200);
    EXPECT_NEAR(fps->m_DeltaTime, 1 / 60.f, 1e-4f);
    EXPECT_NEAR(fps->m_MiliSec, 16.67f, 0.1f);
    EXPECT_NEAR(fps->m_FPS, 60, 0.5f);
    Text* label = fps->Label();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "16.7 ms (60 fps)");
    EXPECT_EQ(label->GetColor(), Color(1, 0, 0, 1));
    // Screen y grows upwards: on a screen 720 high the label spans y 690 to 720.
    const Rect r = RectTransform::Of(label->Owner())->ScreenRect();
    EXPECT_NEAR(r.x, 0, 0.01f);
    EXPECT_NEAR(r.yMax(), 720, 0.01f) << "the top-left corner of the screen";
    EXPECT_NEAR(r.width, 100, 0.01f);
    EXPECT_NEAR(r.height, 30, 0.01f);
}

TEST(UtilFormatTest, FpsLabelHasOneDecimalForTimeAndNoneForRate) {
    struct Case {
        float ms, fps;
        const char* text;
    };
    // The values are rounded, not cut: 16.66 gives 16.7 and 197.6 gives 198.
    const Case cases[] = {{16.66f, 60.02f, "16.7 ms (60 fps)"},
                          {33.333f, 30.0f, "33.3 ms (30 fps)"},
                          {5.06f, 197.6f, "5.1 ms (198 fps)"}};
    for (const Case& c : cases)
        EXPECT_EQ(kivo::ShowFPS::Format(c.ms, c.fps), c.text);
}

TEST(UtilExtensionsTest, ParticleHelpersSetTheSystemAndIgnoreNull) {
    World w;
    w.MakeCurrent();
    auto* ps = w.CreateObject("Fx")->AddComponent<ParticleSystem>();
    kivo::Extensions::EnableEmission(ps, false);
    EXPECT_FALSE(ps->EmissionEnabled());
    kivo::Extensions::EnableEmission(ps, true);
    EXPECT_TRUE(ps->EmissionEnabled());
    kivo::Extensions::SetStartColor(ps, Color(1, 0, 0, 1));
    EXPECT_EQ(ps->main.startColor.mode, ParticleColorMode::Constant);
    EXPECT_EQ(ps->main.startColor.color, Color(1, 0, 0, 1));
    kivo::Extensions::SetStartSize(ps, 0.2f, 0.6f);
    EXPECT_EQ(ps->main.startSize.min, 0.2f);
    EXPECT_EQ(ps->main.startSize.max, 0.6f);

    // Nothing can be read back from a null system; these calls pass by returning without a crash.
    kivo::Extensions::EnableEmission(nullptr, true);
    kivo::Extensions::SetStartColor(nullptr, Color());
    kivo::Extensions::SetStartSize(nullptr, 1, 2);
    kivo::Extensions::SetOptimizedSprite(nullptr, nullptr);
}

// ---- Particles ---------------------------------------------------------------------------------------

using ParticlesTest = HeadlessTest;

TEST_F(ParticlesTest, EffectIsMadeAtThePointAndLeavesNothingBehind) {
    SceneObject* root = W().CreateObject("House");
    auto* factory = root->AddComponent<kivo::Particles>();
    // The order matters, since the particle type is the index into m_Particles: GiftOpen takes the
    // second template.
    for (const char* name : {"WearFx", "GiftFx"}) {
        SceneObject* t = W().CreateObject(name, root);
        t->AddComponent<ParticleSystem>();
        // The template is turned and switched off so that the checks below prove the effect is
        // neither.
        t->SetLocalEulerAngles({0, 0, 45});
        t->SetActive(false);
        factory->m_Particles.emplace_back(t);
    }
    // Counted after the templates are made; they hang under the house and add no root.
    const int roots = W().RootCount();

    Ref<SceneObject> fx = factory->CreateParticle(kivo::ParticleType::GiftOpen, {3, -2, 1}, 2);
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->Name(), "GiftFx");
    EXPECT_TRUE(fx->ActiveInHierarchy());
    EXPECT_TRUE(fx->GetComponent<ParticleSystem>()->IsPlaying());
    EXPECT_EQ(fx->Position(), glm::vec3(3, -2, 1));
    EXPECT_NEAR(fx->EulerAngles().z, 0, 1e-4) << "no rotation";

    // The effect lives 2 s, or 120 frames: present after 115, gone after 122.
    Frames(115);
    EXPECT_TRUE(fx);
    Frames(7);
    EXPECT_FALSE(fx);
    EXPECT_EQ(W().RootCount(), roots);
}

TEST_F(ParticlesTest, MissingTemplateShowsNothingAndIsReportedOnce) {
    auto* factory = W().CreateObject("House")->AddComponent<kivo::Particles>();
    const int roots = W().RootCount();
    EXPECT_EQ(factory->CreateParticle(kivo::ParticleType::ClothesWear, {0, 0, 0}, 2), nullptr);
    EXPECT_EQ(factory->CreateParticle(kivo::ParticleType::ClothesWear, {0, 0, 0}, 2), nullptr);
    // A failed call must not leave an empty object in the scene.
    EXPECT_EQ(W().RootCount(), roots);
    EXPECT_EQ(LogCapture::Count("\"m_Particles\" has no template 0"), 1);
}
