#pragma once
// Small timing components of the application core and the particle-system helpers.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/particles/particle_system.h"
#include "engine/render/renderers.h"
#include "engine/render/sprite.h"

namespace engine {
class Text;
}

namespace kivo {

/// Switches its object off `m_Delay` seconds after start.
class DeactivateAfterDelay : public engine::Component {
public:
    float m_Delay = 0;

    void Fields(engine::FieldVisitor& v) override;
    /// Switches the object off now.
    void Deactivate();

protected:
    void Start() override;

private:
    engine::Routine Run();
};

/// Destroys its object `m_Delay` seconds after start (unless it is switched off first).
class DestroyAfterDelay : public engine::Component {
public:
    float m_Delay = 1;

    void Fields(engine::FieldVisitor& v) override;

protected:
    void Start() override;

private:
    engine::Routine Run();
};

/// Calls m_Action each time it is enabled. Set by whoever adds the component (the first enable,
/// during AddComponent, comes before that and calls nothing).
class ActionOnEnable : public engine::Component {
public:
    std::function<void()> m_Action;

    void ManualCall();

protected:
    void OnEnable() override;
};

/// The same as ActionOnEnable: calls m_Action each time it is enabled.
class ActionOnUpdate : public engine::Component {
public:
    std::function<void()> m_Action;

protected:
    void OnEnable() override;
};

/// Development overlay: the smoothed frame time and rate in red, top-left, in a 100 x 30 pixel
/// label. Draws through a canvas of its own made under its object ("FPS Canvas/Label").
class ShowFPS : public engine::Component {
public:
    float m_DeltaTime = 0;
    float m_MiliSec = 0;
    float m_FPS = 0;

    void Fields(engine::FieldVisitor& v) override;

    /// "{0:0.0} ms ({1:0.} fps)": one decimal for the milliseconds, none for the rate.
    static std::string Format(float miliSec, float fps);
    /// The label it draws with (made at creation).
    engine::Text* Label() const { return m_Label.Get(); }

protected:
    void OnCreate() override;
    void Update() override;

private:
    engine::Ref<engine::Text> m_Label;
    engine::Ref<engine::SceneObject> m_Canvas;
    float m_ScreenHeight = 0;
};

/// Particle-system helpers the props call; a null system does nothing.
class Extensions {
public:
    static void EnableEmission(engine::ParticleSystem* ps, bool value);
    static void SetStartColor(engine::ParticleSystem* ps, const engine::Color& color);
    static void SetStartSize(engine::ParticleSystem* ps, float min, float max);
    /// Kept for the callers; sprites need no optimising here.
    static void SetOptimizedSprite(engine::SpriteRenderer* renderer,
                                   const std::shared_ptr<engine::Sprite>& sprite);
};

} // namespace kivo
