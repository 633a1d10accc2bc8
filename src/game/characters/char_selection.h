#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/render/camera.h"
#include "game/characters/character.h"

namespace kivo {

/// The character selection strip at the bottom of the screen (App::m_CharSelectionR). Only what a doll's
/// drag asks of it so far: taking a doll in and letting it out, and its order along the strip.
class CharSelectionRefactor : public engine::Component {
public:
    bool m_Opened = false;
    bool m_ButtonEnabled = true;
    /// The strip's own camera.
    engine::Ref<engine::Camera> m_Camera;
    /// The dolls in the strip, left to right.
    std::vector<engine::Ref<Character>> m_CharactersInGUI;

    void TogglePanel() {}
    void ToggleSelection() { TogglePanel(); }
    void EnableButton(bool value) { m_ButtonEnabled = value; }
    /// Scrolls the strip with the first finger's states.
    void CameraProcess(bool, bool, bool) {}

    /// A doll dragged out of the strip joins the current floor: gravity and depth ordering on.
    void MoveCharactersToGame(Character* character, const glm::vec3& pointer);
    /// A doll dragged into the strip leaves the house: gravity, ordering and pending offers off.
    void MoveCharacterToGUI(Character* character, const glm::vec3& pointer);
    /// Re-sorts the strip by world x (the arguments are not used).
    void FindPosition(Character* character, const glm::vec3& pointer);

    void Fields(engine::FieldVisitor& v) override;
};

/// Spreads the characters of the house in depth (App::m_Reposition).
class CharRepositioning : public engine::Component {
public:
    std::vector<engine::Ref<Character>> m_Characters;

    /// Adds a doll to the list once.
    void RegisterCharacter(Character* character);

    void Fields(engine::FieldVisitor& v) override;
};

} // namespace kivo
