#pragma once
#include <cstdint>
#include <vector>

#include "game/world/gravity_object.h"

namespace kivo {

/// One pose entry: on ground of the layers in m_Mask the object takes this rotation and bottom edge.
struct GroundTypeAndRotation {
    int m_Mask = 0;
    /// Euler angles in degrees.
    glm::vec3 m_Angle{0};
    /// The ObjectBottom m_Center the object takes on such ground.
    glm::vec3 m_GroundCenter{0};
    /// The ObjectBottom m_Width it takes on such ground.
    float m_GroundWidth = 0;

    void Fields(engine::FieldVisitor& v);
};

/// Tilts an object, and reshapes its bottom edge, by the layer of the ground beneath it.
class AngleDependingOnGround : public GravityObject {
public:
    /// Degrees per second of the turn toward the target angle.
    static constexpr float kTurnSpeed = 300;
    /// World units per second of the bottom edge's change.
    static constexpr float kBottomSpeed = 2;
    static constexpr float kRayLength = 100;

    /// The object's own mount component, if any.
    engine::Ref<MovingObject> m_Mount;
    /// The pose to turn to. A target width of 0 or less before the first frame means "not set": the
    /// targets start from the pose the scene gave the object.
    glm::vec3 m_TargetAngle{0};
    glm::vec3 m_TargetCenter{0};
    float m_TargetWidth = 0;
    std::vector<GroundTypeAndRotation> m_Rotations;

    void Fields(engine::FieldVisitor& v) override;

    /// Chooses the targets from the ground beneath: the last matching entry wins; none keeps them.
    void CalculateRotation();

    void ActionStay(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;

    /// The pose is held by something else: a character wears it, or its station holds a doll.
    virtual bool IsPoseHeld() const;
    /// Lying flat: the pose that lets a sliding object slide.
    bool LiesFlat() const;

protected:
    void OnStartup() override;
    void Update() override;

private:
    /// Lands the object again once a pose change that moved its bottom is complete and nothing holds it.
    void SettleAfterPoseChange(const ObjectBottom& bottom);
    /// The bottom moved since the object last came to rest on it.
    bool m_PoseChanging = false;
    /// The bottom's offset height when it last rested on its ground.
    float m_RestCenterY = 0;
};

/// Turns an object to a lying pose when it lands and (with m_RotateBack) back to its standing pose when
/// it is picked up. Lives on an object that also has a GravityObject.
class RotateOnGround : public InteractableObject {
public:
    /// The standing pose (local Euler angles), taken before the first frame.
    glm::vec3 m_InitRotation{0};
    bool m_RotateBack = false;
    /// The lying pose, world Euler angles.
    glm::vec3 m_Rotation{0};

    void Fields(engine::FieldVisitor& v) override;

    void ActionDown(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;

    virtual void Rotate();
    virtual void RotateBack();

protected:
    void OnStartup() override;
    GravityObject* Gravity() const;
};

/// Like RotateOnGround, but keeps its standing pose on ground of the layers in m_LayerMask.
class RotateOnGroundHockey : public RotateOnGround {
public:
    static constexpr float kRayLength = 100;

    int m_LayerMask = 0;

    void Fields(engine::FieldVisitor& v) override;

    void Rotate() override;
};

/// A rectangular area (around the object's position + m_Center) to draw random places from.
class RandomGroundPosition : public engine::Component {
public:
    glm::vec3 m_Center{0};
    float m_Height = 0.5f;
    float m_Width = 0;

    void Fields(engine::FieldVisitor& v) override;

    /// Uniform in [x0 - m_Width / 2, x0 + m_Width / 2].
    float GetRandomWidth() const;
    /// Uniform in [y0 - m_Height / 2, y0 + m_Height / 2].
    float GetRandomHeight() const;
    /// Uniform from y0 - m_Height / 2 up to min(hitpointY, y0 + m_Height / 2); a hit point below the
    /// area gives a value between the two bounds.
    float GetRandomHeight(float hitpointY) const;

    /// Restarts the draws (tests and replays).
    static void Seed(uint32_t seed);
};

} // namespace kivo
