#pragma once
#include "engine/render/renderers.h"
#include "engine/tween/tween.h"

namespace kivo {

/// Width of the object's trail: the start width moves, the end width stays a tenth of it.
class TweenTrailWitdth : public engine::Tween {
public:
    float from = 0;
    float to = 0;

    void Fields(engine::FieldVisitor& v) override;

    /// The trail's start width; 0.1 without a trail.
    float Value();
    void SetValue(float width);

    static TweenTrailWitdth* Begin(engine::SceneObject* go, float duration, float start, float target);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    engine::TrailRenderer* Trail();
    engine::Ref<engine::TrailRenderer> m_Trail;
};

} // namespace kivo
