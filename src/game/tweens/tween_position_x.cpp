/*
 * Slides an object along world x. OnUpdate reads the position afresh and replaces x alone, so y
 * and z keep whatever they hold at that moment.
 */
#include "game/tweens/tween_position_x.h"

#include "engine/core/registry.h"
#include "game/tweens/tween_finish.h"

namespace kivo {

void TweenPositionX::Fields(engine::FieldVisitor& v) {
    Tween::Fields(v);
    KIVO_FIELD(v, from);
    KIVO_FIELD(v, to);
}

TweenPositionX* TweenPositionX::Begin(engine::SceneObject* go, float duration, float from, float to, bool,
                                      engine::TweenMethod method, std::function<void()> onFinished) {
    auto* t = engine::Tween::Begin<TweenPositionX>(go, duration);
    if (!t) return nullptr;
    t->from = from;
    t->to = to;
    t->method = method;
    FinishThenRemove(*t, t->m_BeginSerial, std::move(onFinished));
    // EndNow comes after the end points and the callback are in place, so a zero or negative
    // duration ends with both set.
    if (duration <= 0) EndNow(*t);
    return t;
}

void TweenPositionX::OnUpdate(float factor, bool) {
    glm::vec3 p = Owner()->Position();
    // From 2 to 10 at factor 0.25: 2 * 0.75 + 10 * 0.25 = 4.
    p.x = from * (1 - factor) + to * factor;
    Owner()->SetPosition(p);
}

KIVO_COMPONENT(TweenPositionX);

} // namespace kivo
