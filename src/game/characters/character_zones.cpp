#include "game/characters/character_zones.h"

#include "engine/core/registry.h"

namespace kivo {
KIVO_COMPONENT(CharacterTrigger);
KIVO_COMPONENT(HatTrigger);
KIVO_COMPONENT(CharacterMouth);

void CharacterTrigger::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Parent);
}

void CharacterMouth::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Character);
}

} // namespace kivo
