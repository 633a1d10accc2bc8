/*
 * Turns a tap into a small change of scenery: a swapped sprite, a shown object, a played tween or
 * a light going on or off. Each tap handler gives up when m_CanInteract is false, then runs the
 * base click, then changes its own state. The two timed components keep the id of their waiting
 * routine in m_Pending, where 0 means that nothing is due; a new tap, the end of the wait and
 * OnDisable all clear it. Of the two free functions, PlayHouseSound gives the lights their sounds
 * and CompleteTween brings an interrupted tween to its end pose.
 */
#include "game/props/switches.h"

#include "engine/core/registry.h"
#include "engine/tween/tween_transform.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/core/sound_manager.h"
#include "game/props/effects.h"

namespace kivo {

KIVO_COMPONENT(SwitchSpriteOnClick);
KIVO_COMPONENT(EnableObjectOnClick);
KIVO_COMPONENT(EnableTweenOnClick);
KIVO_COMPONENT(ToggleLamp);
KIVO_COMPONENT(LightsClick);
KIVO_COMPONENT(DiscoBallClick);

// Stays silent when there is no App or it has no SoundManager, so callers need no check of their
// own.
void PlayHouseSound(SoundType type) {
    if (App::_Instance)
        if (SoundManager* s = App::_Instance->m_Sounds.Get()) s->PlayOneShot(type);
}

bool CompleteTween(engine::Tween* tween) {
    // Enabled stands for "still running" here. A looping tween has no end to jump to, so only the
    // Once style goes on. Null is accepted, so a caller can pass the result of a lookup directly.
    if (!tween || !tween->Enabled() || tween->style != engine::TweenStyle::Once) return false;
    // The end depends on the way the tween runs: caught at factor 0.3, a forward pass goes to 1
    // and a backward one to 0. That factor is sampled before the tween is switched off.
    const bool forward = tween->Direction() == engine::TweenDirection::Forward;
    tween->SetTweenFactor(forward ? 1.0f : 0.0f);
    tween->Sample(tween->TweenFactor(), true);
    tween->SetEnabled(false);
    return true;
}

// ---- SwitchSpriteOnClick -------------------------------------------------------------------------

void SwitchSpriteOnClick::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Renderer);
    KIVO_FIELD(v, m_IdleSprite);
    KIVO_FIELD(v, m_ClickedSprite);
    KIVO_FIELD(v, m_DeactivateTime);
}

void SwitchSpriteOnClick::OnStartup() {
    InteractableObject::OnStartup();
    // The lookup replaces whatever was loaded into the field. Without a renderer Show does
    // nothing, while the base click and the timer still run.
    m_Renderer = GetComponent<engine::SpriteRenderer>();
    if (!m_Renderer)
        WarnOnce(this, "no sprite", Describe() + ": no SpriteRenderer on the object; a tap changes nothing");
}

void SwitchSpriteOnClick::Show(const engine::AssetRef<engine::Sprite>& sprite) {
    if (engine::SpriteRenderer* r = m_Renderer.Get()) r->m_Sprite = sprite;
}

void SwitchSpriteOnClick::ActionClick(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    InteractableObject::ActionClick(mousePosition);
    // The old wait is dropped first, or it would bring the idle sprite back too early: with a time
    // of 2, taps at 0 and 1.5 seconds keep the clicked sprite until 3.5, not 2.
    StopRoutine(m_Pending);
    m_Pending = 0;
    Show(m_ClickedSprite);
    if (m_DeactivateTime > 0) m_Pending = StartRoutine(ResetSprite());
}

engine::Routine SwitchSpriteOnClick::ResetSprite() {
    co_await engine::WaitForSeconds(m_DeactivateTime);
    // The wait is over, so the id is cleared here; OnDisable then has nothing to stop and
    // IsPending turns false.
    m_Pending = 0;
    Show(m_IdleSprite);
}

void SwitchSpriteOnClick::OnDisable() {
    // With no return due the sprite is left alone, so a clicked sprite that is meant to stay
    // outlasts being disabled.
    if (!m_Pending) return;
    StopRoutine(m_Pending);
    m_Pending = 0;
    Show(m_IdleSprite);
}

// ---- EnableObjectOnClick -------------------------------------------------------------------------

void EnableObjectOnClick::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Target);
    KIVO_FIELD(v, m_DeactivateTime);
}

void EnableObjectOnClick::ActionClick(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    InteractableObject::ActionClick(mousePosition);
    engine::SceneObject* target = m_Target.Get();
    // The base click has already run, so its part of the tap happens even without a target.
    if (!target) {
        WarnOnce(this, "no target", Describe() + ": m_Target is not set; a tap shows nothing");
        return;
    }
    // Off and on again: what the target does when it shows (a pop-up tween, a call) starts over.
    target->SetActive(false);
    // The hide due from an earlier tap must not cut the new showing short; the full time counts
    // from this tap.
    StopRoutine(m_Pending);
    m_Pending = 0;
    target->SetActive(true);
    if (m_DeactivateTime > 0) m_Pending = StartRoutine(DeactivateObject());
}

engine::Routine EnableObjectOnClick::DeactivateObject() {
    co_await engine::WaitForSeconds(m_DeactivateTime);
    m_Pending = 0;
    // The target is looked up again after the wait, as it may have been destroyed in the meantime.
    if (engine::SceneObject* target = m_Target.Get()) target->SetActive(false);
}

void EnableObjectOnClick::OnDisable() {
    // Only a timed showing is ended early; with m_DeactivateTime at 0 nothing is pending and the
    // target stays shown.
    if (!m_Pending) return;
    StopRoutine(m_Pending);
    m_Pending = 0;
    if (engine::SceneObject* target = m_Target.Get()) target->SetActive(false);
}

// ---- EnableTweenOnClick --------------------------------------------------------------------------

engine::Tween* EnableTweenOnClick::FirstTween() {
    engine::Tween* t = GetComponent<engine::Tween>();
    if (!t) WarnOnce(this, "no tween", Describe() + ": no tween on the object; a tap plays nothing");
    return t;
}

void EnableTweenOnClick::ActionClick(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    InteractableObject::ActionClick(mousePosition);
    if (engine::Tween* t = FirstTween()) {
        // A tap in the middle of a swing starts the whole pass over instead of carrying on from
        // the current pose.
        t->SetDirection(engine::TweenDirection::Forward);
        t->ResetToBeginning();
        t->PlayForward();
    }
}

void EnableTweenOnClick::OnDisable() {
    // When the object is going away its tween is left untouched; only one that may be enabled
    // again needs a finished pose.
    if (IsDestroying() || Owner()->IsDestroying()) return;
    CompleteTween(GetComponent<engine::Tween>());
}

// ---- ToggleLamp ----------------------------------------------------------------------------------

void ToggleLamp::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Enabled);
    KIVO_FIELD(v, m_Target);
}

void ToggleLamp::ActionClick(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    InteractableObject::ActionClick(mousePosition);
    m_Enabled = !m_Enabled;
    // The light is set from the flag, not flipped by itself, so both agree after any tap. Without
    // a target the flag still changes and the sound still plays.
    if (engine::SceneObject* light = m_Target.Get())
        light->SetActive(m_Enabled);
    else
        WarnOnce(this, "no target", Describe() + ": m_Target is not set; the lamp has no light to switch");
    PlayHouseSound(m_Enabled ? SoundType::LightOn : SoundType::LightOff);
}

// ---- LightsClick ---------------------------------------------------------------------------------

void LightsClick::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Light);
    KIVO_FIELD(v, m_Ray);
}

void LightsClick::OnStartup() {
    InteractableObject::OnStartup();
    engine::SceneObject* head = m_Light.Get();
    // The head's first child replaces a saved m_Ray; the saved one counts only when the head is
    // missing or has no children.
    if (head && head->ChildCount() > 0) m_Ray = head->Child(0);
    if (!m_Ray)
        WarnOnce(this, "no beam",
                 Describe() + ": m_Light " + (head ? "has no child for the beam" : "is not set") +
                     "; a tap switches nothing");
    // The beam may be left on in the scene for editing: the light starts off.
    ToggleLight(false);
}

void LightsClick::ToggleLight(bool withSound) {
    engine::SceneObject* beam = m_Ray.Get();
    if (!beam) return;
    // The beam's own active flag is the only record of on or off. ActiveSelf ignores hidden
    // parents, so the answer is the same while the floor is asleep.
    const bool on = !beam->ActiveSelf();
    beam->SetActive(on);
    if (engine::SceneObject* head = m_Light.Get())
        if (auto* sweep = head->GetComponent<engine::TweenRotation>()) sweep->SetEnabled(on);
    if (withSound) PlayHouseSound(on ? SoundType::Light2On : SoundType::Light2Off);
}

void LightsClick::ActionClick(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    InteractableObject::ActionClick(mousePosition);
    ToggleLight(true);
}

// ---- DiscoBallClick ------------------------------------------------------------------------------

void DiscoBallClick::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_EnabledColor);
    KIVO_FIELD(v, m_DisabledColor);
    KIVO_FIELD(v, m_Enabled);
    KIVO_FIELD(v, m_Light);
}

void DiscoBallClick::OnStartup() {
    // ToggleSound flips the flag, so it is set to true first: the flip below makes it false and
    // shows the ball dark and still, whatever value was loaded.
    m_Enabled = true;
    InteractableObject::OnStartup();
    if (!m_Light) WarnOnce(this, "no ball", Describe() + ": m_Light is not set; a tap lights nothing");
    ToggleSound(false);
}

void DiscoBallClick::ToggleSound(bool withSound) {
    m_Enabled = !m_Enabled;
    if (engine::SceneObject* ball = m_Light.Get()) {
        // Set, not flipped: a spin left off in the scene must not turn while the ball is dark.
        if (auto* spin = ball->GetComponent<Rotate>()) spin->SetEnabled(m_Enabled);
        // Spin, colour and spots are handled separately, so a ball that lacks one of them still
        // switches the others.
        if (auto* r = ball->GetComponent<engine::Renderer>())
            r->GetMaterial()->SetColor(m_Enabled ? m_EnabledColor : m_DisabledColor);
        for (int i = 0; i < ball->ChildCount(); ++i)
            ball->Child(i)->SetActive(m_Enabled);
    }
    if (withSound) PlayHouseSound(m_Enabled ? SoundType::DiscoOn : SoundType::DiscoOff);
}

void DiscoBallClick::ActionClick(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    InteractableObject::ActionClick(mousePosition);
    ToggleSound(true);
}

} // namespace kivo
