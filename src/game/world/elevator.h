#pragma once
#include "engine/render/renderers.h"
#include "engine/tween/tween_transform.h"
#include "game/interaction/interactable_object.h"

namespace kivo {

/// A floor button inside the elevator cabin.
class ElevatorButton : public InteractableObject {
public:
    int m_FloorNumber = 0;
    /// Resting local position, taken before the first frame.
    glm::vec3 m_OffPosition{0};
    /// Pressed local position.
    glm::vec3 m_OnPosition{0};
    /// The sprite of the child "ElevatorOutline".
    engine::Ref<engine::SpriteRenderer> m_Outline;

    void Fields(engine::FieldVisitor& v) override;

    void ActionDown(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;
    void ActionClick(const glm::vec3& mousePosition) override;

    /// Rides to m_FloorNumber with the elevator sound, unless it is the current floor.
    void SwitchFloor();

protected:
    void OnStartup() override;
};

/// A door that opens and closes on touch by turning through m_OpenRotation.
class ToggleDoors : public InteractableObject {
public:
    /// Euler angles of the turned position.
    glm::vec3 m_OpenRotation{0};
    bool m_IsOpened = true;
    engine::Ref<engine::TweenRotation> m_OpenTween;

    void Fields(engine::FieldVisitor& v) override;

    void ActionDown(const glm::vec3& mousePosition) override;
    /// true: back from m_OpenRotation to (0, 0, 0) with Doors1; false: out to m_OpenRotation with Doors2.
    void ToggleDoor(bool open);

protected:
    void OnStartup() override;
};

} // namespace kivo
