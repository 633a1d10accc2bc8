#pragma once
#include "engine/tween/tween.h"

namespace kivo {

/// x of the main texture offset of the object's shared renderer material (the washing machine's
/// shirt belt): every renderer sharing the material scrolls with it.
class TweenUVOffset : public engine::Tween {
public:
    float from = 0;
    float to = 1;

    void Fields(engine::FieldVisitor& v) override;

    /// The offset's x; 0 without a material.
    float Value() const;
    void SetValue(float x);

    static TweenUVOffset* Begin(engine::SceneObject* go, float duration, float target, float start);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

} // namespace kivo
