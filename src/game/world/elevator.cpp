/*
 * Handles two things the player can press: an elevator button that asks CameraControll for a ride,
 * and a door that flips between its two states. The button moves and hides its outline while
 * pressed, but only a completed click starts the ride. The door acts on the press itself and turns
 * by restarting its rotation tween.
 */
#include "game/world/elevator.h"

#include "engine/core/registry.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/core/sound_manager.h"

namespace kivo {

KIVO_COMPONENT(ElevatorButton);
KIVO_COMPONENT(ToggleDoors);

namespace {
void PlaySound(SoundType type) {
    if (App::_Instance)
        if (SoundManager* s = App::_Instance->m_Sounds.Get()) s->PlayOneShot(type);
}
} // namespace

// ---- ElevatorButton ------------------------------------------------------------------------------

void ElevatorButton::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_FloorNumber);
    KIVO_FIELD(v, m_OffPosition);
    KIVO_FIELD(v, m_OnPosition);
    KIVO_FIELD(v, m_Outline);
}

void ElevatorButton::OnStartup() {
    InteractableObject::OnStartup();
    // The resting place is read from the scene at startup, replacing any stored value, so that
    // ActionUp can put the button back.
    m_OffPosition = Owner()->LocalPosition();
    if (!m_Outline)
        m_Outline =
            FindChildComponentOnce<engine::SpriteRenderer>(Owner(), "ElevatorOutline", "SpriteRenderer");
}

void ElevatorButton::ActionDown(const glm::vec3& mousePosition) {
    InteractableObject::ActionDown(mousePosition);
    Owner()->SetLocalPosition(m_OnPosition);
    if (engine::SpriteRenderer* r = m_Outline.Get()) r->SetEnabled(false);
}

void ElevatorButton::ActionUp(const glm::vec3& mousePosition) {
    InteractableObject::ActionUp(mousePosition);
    Owner()->SetLocalPosition(m_OffPosition);
    if (engine::SpriteRenderer* r = m_Outline.Get()) r->SetEnabled(true);
}

void ElevatorButton::ActionClick(const glm::vec3& mousePosition) {
    SwitchFloor();
    InteractableObject::ActionClick(mousePosition);
}

void ElevatorButton::SwitchFloor() {
    App* app = App::_Instance;
    CameraControll* cam = app ? app->m_Camera.Get() : nullptr;
    // CameraControll changes its floor when a ride starts, so a second click for the same
    // destination is ignored too, without a sound.
    if (!cam || m_FloorNumber == cam->m_CurrentFloor) return;
    PlaySound(SoundType::Elevator);
    // Any value other than 0 asks for the hold with closing doors; -1 is not a time.
    cam->ElevatorSwitchFloor(m_FloorNumber, -1);
    app->ReactivateButtons();
}

// ---- ToggleDoors ---------------------------------------------------------------------------------

void ToggleDoors::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_OpenRotation);
    KIVO_FIELD(v, m_IsOpened);
    KIVO_FIELD(v, m_OpenTween);
}

void ToggleDoors::OnStartup() {
    InteractableObject::OnStartup();
    if (!m_OpenTween) m_OpenTween = Owner()->GetComponent<engine::TweenRotation>();
}

void ToggleDoors::ActionDown(const glm::vec3& mousePosition) {
    m_IsOpened = !m_IsOpened;
    ToggleDoor(m_IsOpened);
    // Extra click receivers hear about the door; the press itself is not recorded.
    InteractableObject::ActionClick(mousePosition);
}

void ToggleDoors::ToggleDoor(bool open) {
    if (!m_OpenTween) m_OpenTween = Owner()->GetComponent<engine::TweenRotation>();
    if (engine::TweenRotation* t = m_OpenTween.Get()) {
        // Both ways play forward with the end points swapped, so the reset always starts the turn
        // from the state being left.
        t->from = open ? m_OpenRotation : glm::vec3(0);
        t->to = open ? glm::vec3(0) : m_OpenRotation;
        t->SetDirection(engine::TweenDirection::Forward);
        t->ResetToBeginning();
        t->SetEnabled(true);
    } else {
        // A missing tween only stops the turn: m_IsOpened has already flipped and the sound below
        // still plays.
        WarnOnce(this, "no tween",
                 "'" + Owner()->Path() + "': ToggleDoors has no TweenRotation; the door cannot turn");
    }
    PlaySound(open ? SoundType::Doors1 : SoundType::Doors2);
}

} // namespace kivo
