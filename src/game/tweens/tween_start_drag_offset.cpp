/*
 * Interpolates the drag offset of the MovingObjects on an object. Value reads one of them while
 * SetValue writes them all, so from the first update on they share the same offset, whatever they
 * held before.
 */
#include "game/tweens/tween_start_drag_offset.h"

#include "engine/core/registry.h"
#include "game/interaction/moving_object.h"
#include "game/tweens/tween_finish.h"

namespace kivo {

void TweenStartDragOffset::Fields(engine::FieldVisitor& v) {
    Tween::Fields(v);
    KIVO_FIELD(v, from);
    KIVO_FIELD(v, to);
}

glm::vec3 TweenStartDragOffset::Value() const {
    const MovingObject* m = Owner()->GetComponent<MovingObject>();
    return m ? m->m_StartDragOffset : glm::vec3(0);
}

void TweenStartDragOffset::SetValue(const glm::vec3& offset) {
    for (MovingObject* m : Owner()->GetComponents<MovingObject>())
        m->m_StartDragOffset = offset;
}

TweenStartDragOffset* TweenStartDragOffset::Begin(engine::SceneObject* go, float duration,
                                                  const glm::vec3& to) {
    auto* t = engine::Tween::Begin<TweenStartDragOffset>(go, duration);
    if (!t) return nullptr;
    // Read from the component as it stands, so a start in the middle of a lift goes on from the
    // offset reached so far.
    t->from = t->Value();
    t->to = to;
    if (duration <= 0) EndNow(*t);
    return t;
}

TweenStartDragOffset* TweenStartDragOffset::Begin(engine::SceneObject* go, float duration,
                                                  const glm::vec3& from, const glm::vec3& to) {
    auto* t = engine::Tween::Begin<TweenStartDragOffset>(go, duration);
    if (!t) return nullptr;
    t->from = from;
    t->to = to;
    // The overload without `from` leaves the method as the tween already has it.
    t->method = engine::TweenMethod::EaseOut;
    if (duration <= 0) EndNow(*t);
    return t;
}

void TweenStartDragOffset::OnUpdate(float factor, bool) {
    // From (0, 0, 0) to (0, 2, 0), factor 0.5 gives (0, 1, 0).
    SetValue(from * (1 - factor) + to * factor);
}

KIVO_COMPONENT(TweenStartDragOffset);

} // namespace kivo
