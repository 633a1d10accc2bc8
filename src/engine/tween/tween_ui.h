#pragma once
// Tweens of UI values: a rect transform's anchored position and an image's fill amount.
#include "engine/tween/tween.h"

namespace engine {

class TweenAnchoredPosition : public Tween {
public:
    glm::vec3 from{0};
    glm::vec3 to{0};

    glm::vec3 Value() const;
    void SetValue(const glm::vec3& p);

    static TweenAnchoredPosition* Begin(SceneObject* go, float duration, const glm::vec3& pos);

    void Fields(FieldVisitor& v) override;

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

/// The fill amount (0..1) of the object's UI image.
class TweenFill : public Tween {
public:
    float from = 0;
    float to = 1;

    float Value() const;
    void SetValue(float f);

    static TweenFill* Begin(SceneObject* go, float duration, float fill);

    void Fields(FieldVisitor& v) override;

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

} // namespace engine
