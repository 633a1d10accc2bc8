#include "game/characters/character_zones.h"

#include "engine/core/registry.h"

namespace kivo {
KIVO_COMPONENT(CharacterTrigger);
KIVO_COMPONENT(HatTrigger);
KIVO_COMPONENT(CharacterMouth);

void CharacterTrigger::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    v.Field("m_Parent", m_Parent);
}

void CharacterMouth::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    v.Field("m_Character", m_Character);
}

} // namespace kivo
