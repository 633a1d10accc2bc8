#include "game/characters/char_selection.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "game/core/app.h"

namespace kivo {
KIVO_COMPONENT(CharSelectionRefactor);
KIVO_COMPONENT(CharRepositioning);

void CharSelectionRefactor::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Opened);
    KIVO_FIELD(v, m_Camera);
    KIVO_FIELD(v, m_CharactersInGUI);
}

void CharSelectionRefactor::MoveCharactersToGame(Character* character, const glm::vec3&) {
    if (!character) return;
    if (App* app = App::_Instance)
        if (CameraControll* cam = app->m_Camera.Get()) {
            character->SetFloor(cam->m_CurrentFloor);
            if (engine::SceneObject* floor = cam->GetCurrentFloorObject())
                character->Owner()->SetParent(floor);
        }
    character->m_StartDragOffset.z = 0;
    character->EnableGravity(true);
    character->EnableOrder(true);
    character->m_InGUI = false;
    character->m_CanOrderWhileDragging = true;
    std::erase_if(m_CharactersInGUI,
                  [character](const engine::Ref<Character>& c) { return c.Get() == character; });
}

void CharSelectionRefactor::MoveCharacterToGUI(Character* character, const glm::vec3&) {
    if (!character) return;
    character->m_StartDragOffset.z = 0;
    character->EnableGravity(false);
    character->EnableOrder(false);
    character->m_InGUI = true;
    character->m_CanOrderWhileDragging = false;
    if (std::find(m_CharactersInGUI.begin(), m_CharactersInGUI.end(), character) == m_CharactersInGUI.end())
        m_CharactersInGUI.emplace_back(character);
    character->RemoveAllEvents();
}

void CharSelectionRefactor::FindPosition(Character*, const glm::vec3&) {
    std::erase_if(m_CharactersInGUI, [](const engine::Ref<Character>& c) { return !c; });
    std::stable_sort(m_CharactersInGUI.begin(), m_CharactersInGUI.end(),
                     [](const engine::Ref<Character>& a, const engine::Ref<Character>& b) {
                         return a->Owner()->Position().x < b->Owner()->Position().x;
                     });
}

void CharRepositioning::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Characters);
}

void CharRepositioning::RegisterCharacter(Character* character) {
    if (character && std::find(m_Characters.begin(), m_Characters.end(), character) == m_Characters.end())
        m_Characters.emplace_back(character);
}

} // namespace kivo
