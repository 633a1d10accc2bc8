/*
 * Fades the colour of an object's sprite renderer between two values, with reads and writes going
 * through one cached reference.
 */
#include "game/tweens/tween_sprite_color.h"

#include "engine/core/registry.h"
#include "game/tweens/tween_finish.h"

namespace kivo {

void TweenSpriteColor::Fields(engine::FieldVisitor& v) {
    Tween::Fields(v);
    KIVO_FIELD(v, from);
    KIVO_FIELD(v, to);
}

engine::SpriteRenderer* TweenSpriteColor::Renderer() {
    // The lookup is repeated while the reference is empty, so a renderer added after the tween
    // began is still picked up.
    if (!m_Renderer) m_Renderer = GetComponent<engine::SpriteRenderer>();
    return m_Renderer.Get();
}

engine::Color TweenSpriteColor::Value() {
    auto* r = Renderer();
    return r ? r->m_Color : engine::Color::Black();
}

void TweenSpriteColor::SetValue(const engine::Color& c) {
    if (auto* r = Renderer()) r->m_Color = c;
}

TweenSpriteColor* TweenSpriteColor::Begin(engine::SceneObject* go, float duration,
                                          const engine::Color& color) {
    return BeginFromCurrent<TweenSpriteColor>(go, duration, color);
}

void TweenSpriteColor::OnUpdate(float factor, bool) {
    SetValue(engine::Color::Lerp(from, to, factor));
}

KIVO_COMPONENT(TweenSpriteColor);

} // namespace kivo
