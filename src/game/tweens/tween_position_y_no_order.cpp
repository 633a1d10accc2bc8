/*
 * Interpolates an object's local y between two values, reading the local position anew at each
 * update so that x and z keep what they hold then.
 */
#include "game/tweens/tween_position_y_no_order.h"

#include "engine/core/registry.h"

namespace kivo {

void TweenPositionY_NoOrder::Fields(engine::FieldVisitor& v) {
    Tween::Fields(v);
    KIVO_FIELD(v, from);
    KIVO_FIELD(v, to);
}

void TweenPositionY_NoOrder::OnUpdate(float factor, bool) {
    glm::vec3 p = Owner()->LocalPosition();
    p.y = from * (1 - factor) + to * factor;
    Owner()->SetLocalPosition(p);
}

KIVO_COMPONENT(TweenPositionY_NoOrder);

} // namespace kivo
