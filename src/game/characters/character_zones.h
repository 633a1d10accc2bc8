#pragma once
// The parts of a doll that other objects reach it through: the trigger zones on its hands, body and
// head, and its mouth. Only what the character itself sets on them so far; taking props, eating and
// emotions on contact come with the zones and the mouth.
#include "engine/core/handle.h"
#include "game/interaction/interactable_object.h"

namespace kivo {

class Character;

/// A trigger zone of a character (a hand, the body, the head, the feet).
class CharacterTrigger : public InteractableObject {
public:
    /// The character the zone belongs to; set by the character before its first frame.
    engine::Ref<Character> m_Parent;

    void Fields(engine::FieldVisitor& v) override;
};

/// The head zone. A character object that carries one is a hat stand, not a doll: it skips the doll's
/// own start-up.
class HatTrigger : public CharacterTrigger {};

/// The mouth of a character: where food and drink are taken.
class CharacterMouth : public engine::Component {
public:
    /// Set by the character before its first frame.
    engine::Ref<Character> m_Character;

    void Fields(engine::FieldVisitor& v) override;
};

} // namespace kivo

// A zone's character is always a complete type where the zones are used.
#include "game/characters/character.h"
