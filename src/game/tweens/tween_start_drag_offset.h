#pragma once
#include "engine/tween/tween.h"

namespace kivo {

/// m_StartDragOffset of every MovingObject on its object: the pick-up lift.
class TweenStartDragOffset : public engine::Tween {
public:
    glm::vec3 from{0};
    glm::vec3 to{0};

    void Fields(engine::FieldVisitor& v) override;

    /// The offset of the object's first MovingObject; (0, 0, 0) without one.
    glm::vec3 Value() const;
    void SetValue(const glm::vec3& offset);

    /// From the current offset to `to`.
    static TweenStartDragOffset* Begin(engine::SceneObject* go, float duration, const glm::vec3& to);
    /// From `from` to `to`, easing out.
    static TweenStartDragOffset* Begin(engine::SceneObject* go, float duration, const glm::vec3& from,
                                       const glm::vec3& to);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

} // namespace kivo
