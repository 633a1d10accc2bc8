#pragma once
// The engine's transform tweens. Each Begin fetches or adds the tween on the object, takes the
// current value as `from`, and with a duration of 0 or less applies the end at once and stops.
#include "engine/tween/tween.h"

namespace engine {

/// World position by default; local position when `worldSpace` is false.
class TweenPosition : public Tween {
public:
    glm::vec3 from{0};
    glm::vec3 to{0};
    bool worldSpace = true;

    glm::vec3 Value() const;
    void SetValue(const glm::vec3& p);

    static TweenPosition* Begin(SceneObject* go, float duration, const glm::vec3& pos);
    static TweenPosition* Begin(SceneObject* go, float duration, const glm::vec3& pos, bool worldSpace);

    void Fields(FieldVisitor& v) override;

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

class TweenLocalPosition : public Tween {
public:
    glm::vec3 from{0};
    glm::vec3 to{0};

    glm::vec3 Value() const;
    void SetValue(const glm::vec3& p);

    static TweenLocalPosition* Begin(SceneObject* go, float duration, const glm::vec3& pos);

    void Fields(FieldVisitor& v) override;

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

/// Local scale.
class TweenScale : public Tween {
public:
    glm::vec3 from{1};
    glm::vec3 to{1};

    glm::vec3 Value() const;
    void SetValue(const glm::vec3& s);

    static TweenScale* Begin(SceneObject* go, float duration, const glm::vec3& scale);

    void Fields(FieldVisitor& v) override;

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

/// Local rotation, as Euler degrees blended per component (so 0 -> 360 makes a full turn).
class TweenRotation : public Tween {
public:
    glm::vec3 from{0};
    glm::vec3 to{0};

    /// The current local rotation in Euler degrees, each in [0, 360).
    glm::vec3 Value() const;
    void SetValue(const glm::vec3& degrees);

    static TweenRotation* Begin(SceneObject* go, float duration, const glm::vec3& degrees);

    void Fields(FieldVisitor& v) override;

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

} // namespace engine
