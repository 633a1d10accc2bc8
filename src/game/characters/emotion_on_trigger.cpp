/*
 * Reacts to a prop's trigger contacts with a doll's head: entering plays a facial expression and
 * may shut the eyes, leaving opens them again.
 */
#include "game/characters/emotion_on_trigger.h"

#include "engine/core/registry.h"
#include "engine/physics/collider2d.h"

namespace kivo {
KIVO_COMPONENT(EmotionOnTrigger);

void EmotionOnTrigger::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_CloseEyes);
    KIVO_FIELD(v, m_Emotion);
}

Character* EmotionOnTrigger::HeadOf(engine::Collider2D& other) {
    engine::SceneObject* o = other.Owner();
    HatTrigger* head = o ? o->GetComponent<HatTrigger>() : nullptr;
    return head ? head->m_Parent.Get() : nullptr;
}

bool EmotionOnTrigger::IsDragged() const {
    for (const MovingObject* m : Owner()->GetComponents<MovingObject>())
        if (m->m_IsDraggable) return true;
    return false;
}

void EmotionOnTrigger::OnTriggerBegin(engine::Collider2D& other) {
    Character* doll = HeadOf(other);
    if (!doll || !IsDragged()) return;
    // A sound that is still playing holds back only the expression; the eyes close either way.
    if (!doll->IsPlayingSound()) doll->PlayFacialExpressionFast(m_Emotion, engine::Color(0, 0, 0, 0));
    if (m_CloseEyes) doll->CloseEyes();
}

// The drag flag is not checked here, so a prop let go inside the zone still opens the eyes when it
// leaves.
void EmotionOnTrigger::OnTriggerEnd(engine::Collider2D& other) {
    if (!m_CloseEyes) return;
    if (Character* doll = HeadOf(other)) doll->OpenEyes();
}

} // namespace kivo
