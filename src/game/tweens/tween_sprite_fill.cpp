/*
 * Drives one float property of an object's material between two values. GetMaterial looks the
 * material up on the first update that needs it and keeps the result, found or not, for the ones
 * after.
 */
#include "game/tweens/tween_sprite_fill.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/render/renderers.h"
#include "game/tweens/tween_finish.h"

namespace kivo {

void TweenSpriteFill::Fields(engine::FieldVisitor& v) {
    Tween::Fields(v);
    KIVO_FIELD(v, from);
    KIVO_FIELD(v, to);
}

engine::Material* TweenSpriteFill::GetMaterial() {
    if (!m_Fetched) {
        // Set before the lookup, so a missing renderer is logged once and not at each update; a
        // renderer added later goes unnoticed.
        m_Fetched = true;
        if (auto* r = GetComponent<engine::Renderer>())
            m_Material = r->GetMaterial();
        else
            engine::LogWarning("TweenSpriteFill on '" + Owner()->Path() + "': no renderer; \"_Alpha\" stays");
    }
    return m_Material;
}

TweenSpriteFill* TweenSpriteFill::Begin(engine::SceneObject* go, float duration, float from, float to,
                                        std::function<void()> onFinished) {
    auto* t = engine::Tween::Begin<TweenSpriteFill>(go, duration);
    if (!t) return nullptr;
    t->from = from;
    t->to = to;
    FinishThenRemove(*t, t->m_BeginSerial, std::move(onFinished));
    if (duration <= 0) EndNow(*t);
    return t;
}

void TweenSpriteFill::OnUpdate(float factor, bool) {
    // From 1 to 0 at factor 0.25 writes 0.75.
    if (auto* m = GetMaterial()) m->SetFloat(kProperty, from * (1 - factor) + to * factor);
}

KIVO_COMPONENT(TweenSpriteFill);

} // namespace kivo
