#pragma once
// A prop that makes a doll pull a face as soon as it is brought near the doll's head.
#include "engine/core/component.h"
#include "game/characters/character.h"

namespace kivo {

/// On a draggable prop: while the player drags it onto a doll's head zone, the doll shows m_Emotion at
/// once (unless its expression sound is still playing) and, with m_CloseEyes, shuts its eyes until the
/// prop leaves the head again.
class EmotionOnTrigger : public engine::Component {
public:
    bool m_CloseEyes = false;
    ExpressionType m_Emotion = ExpressionType::Neutral;

    void Fields(engine::FieldVisitor& v) override;

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

private:
    /// The doll whose head zone `other` is, or null.
    static Character* HeadOf(engine::Collider2D& other);
    /// Whether the player is dragging this prop now.
    bool IsDragged() const;
};

} // namespace kivo
