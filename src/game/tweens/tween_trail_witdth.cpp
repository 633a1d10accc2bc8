/*
 * Animates the width of an object's trail between two values, tapering it from start to end.
 */
#include "game/tweens/tween_trail_witdth.h"

#include "engine/core/registry.h"
#include "game/tweens/tween_finish.h"

namespace kivo {

void TweenTrailWitdth::Fields(engine::FieldVisitor& v) {
    Tween::Fields(v);
    KIVO_FIELD(v, from);
    KIVO_FIELD(v, to);
}

engine::TrailRenderer* TweenTrailWitdth::Trail() {
    // Looked up again while the reference is empty, so a trail added later is found.
    if (!m_Trail) m_Trail = GetComponent<engine::TrailRenderer>();
    return m_Trail.Get();
}

float TweenTrailWitdth::Value() {
    auto* t = Trail();
    return t ? t->m_StartWidth : 0.1f;
}

void TweenTrailWitdth::SetValue(float width) {
    if (auto* t = Trail()) {
        t->m_StartWidth = width;
        // Written together with the start width to keep the ratio: a start of 0.5 gives an end of
        // 0.05.
        t->m_EndWidth = width / 10;
    }
}

TweenTrailWitdth* TweenTrailWitdth::Begin(engine::SceneObject* go, float duration, float start,
                                          float target) {
    auto* t = engine::Tween::Begin<TweenTrailWitdth>(go, duration);
    if (!t) return nullptr;
    t->from = start;
    t->to = target;
    // Needs both end points, so it stays after their assignment.
    if (duration <= 0) EndNow(*t);
    return t;
}

void TweenTrailWitdth::OnUpdate(float factor, bool) {
    SetValue(from + (to - from) * factor);
}

KIVO_COMPONENT(TweenTrailWitdth);

} // namespace kivo
