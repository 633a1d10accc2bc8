#pragma once
#include "engine/render/renderers.h"
#include "engine/tween/tween.h"

namespace kivo {

/// Colour of the object's sprite renderer (nothing happens without one).
class TweenSpriteColor : public engine::Tween {
public:
    engine::Color from = engine::Color::White();
    engine::Color to = engine::Color::White();

    void Fields(engine::FieldVisitor& v) override;

    /// The renderer's colour; black without a sprite renderer.
    engine::Color Value();
    void SetValue(const engine::Color& c);

    /// From the current colour to `color`.
    static TweenSpriteColor* Begin(engine::SceneObject* go, float duration, const engine::Color& color);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    engine::SpriteRenderer* Renderer();
    engine::Ref<engine::SpriteRenderer> m_Renderer;
};

} // namespace kivo
