/*
 * Scrolls a texture sideways by moving the x of its main offset between two values. The material
 * is fetched from the renderer at each read and write, so one assigned during the tween is used
 * from the next update.
 */
#include "game/tweens/tween_uv_offset.h"

#include "engine/core/registry.h"
#include "engine/render/material.h"
#include "engine/render/renderers.h"
#include "game/tweens/tween_finish.h"

namespace kivo {
namespace {
engine::Material* SharedMaterial(const engine::Component& c) {
    auto* r = c.GetComponent<engine::Renderer>();
    return r ? r->GetSharedMaterial() : nullptr;
}
} // namespace

void TweenUVOffset::Fields(engine::FieldVisitor& v) {
    Tween::Fields(v);
    KIVO_FIELD(v, from);
    KIVO_FIELD(v, to);
}

float TweenUVOffset::Value() const {
    auto* m = SharedMaterial(*this);
    return m ? m->MainTextureOffset().x : 0.0f;
}

void TweenUVOffset::SetValue(float x) {
    // The present y is written back with the new x, which leaves a vertical offset untouched.
    if (auto* m = SharedMaterial(*this)) m->SetMainTextureOffset({x, m->MainTextureOffset().y});
}

// The target comes before the start: Begin(go, 2, 1, 0) runs from 0 to 1.
TweenUVOffset* TweenUVOffset::Begin(engine::SceneObject* go, float duration, float target, float start) {
    auto* t = engine::Tween::Begin<TweenUVOffset>(go, duration);
    if (!t) return nullptr;
    t->from = start;
    t->to = target;
    if (duration <= 0) EndNow(*t);
    return t;
}

void TweenUVOffset::OnUpdate(float factor, bool) {
    SetValue(from + (to - from) * factor);
}

KIVO_COMPONENT(TweenUVOffset);

} // namespace kivo
