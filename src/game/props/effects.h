#pragma once
// Small components props carry for looks: a colour tag, texture scrolling, spinning, wandering between
// points, scaling by viewing angle or toward a target, and material set-up. None of them is
// interactable; each works on its own object every frame, or once when it starts or is enabled.
#include <vector>

#include "engine/core/component.h"
#include "engine/render/renderers.h"
#include "engine/tween/tween_transform.h"

namespace kivo {

/// A colour other components read (the juice press, the ice-cream scoop, crumbs).
class ObjectColor : public engine::Component {
public:
    engine::Color m_Color = engine::Color::White();

    void Fields(engine::FieldVisitor& v) override;
};

/// Scrolls its renderer's main texture while enabled (the gift machine's belt).
class MaterialOffsetAnimation : public engine::Component {
public:
    /// The offset last given to the material; each component kept within (-1, 1).
    glm::vec2 offset{0};
    /// Texture widths (heights) per second.
    float m_XSpeed = 0;
    float m_YSpeed = 0;

    void Fields(engine::FieldVisitor& v) override;

    /// The renderer's own material taken at start; null before start or without a renderer.
    engine::Material* GetMaterial() const;
    /// `value` modulo 1 keeping its sign (-1.25 gives -0.25).
    static float Wrap(float value);

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Renderer> m_Renderer;
};

/// Wanders its object between local positions, one tween after another.
class RandomLocalTween : public engine::Component {
public:
    int m_LastIndex = 0;
    /// Local positions to wander between; fewer than two leaves the object where it is.
    std::vector<glm::vec3> m_Positions;
    engine::Ref<engine::TweenLocalPosition> m_Tween;

    void Fields(engine::FieldVisitor& v) override;

    /// Tweens from the current local position to a new target and, when there, on to the next.
    void StartMoving();
    /// A random listed position other than the last one (remembered); the current local position
    /// when fewer than two are listed.
    glm::vec3 GetPosition();
    /// Seconds to reach `target`: its height difference from the current local position / 100.
    float GetDuration(const glm::vec3& target) const;
    /// Stops at the next target.
    void StopAnimation();

protected:
    void Start() override;
};

/// Replays every tween on its object from the start when the object shows again.
class ResetTween : public engine::Component {
protected:
    void OnDisable() override;
};

/// Spins the world rotation about the world axes (the disco ball), while enabled.
class Rotate : public engine::Component {
public:
    /// The world rotation in Euler degrees, each kept within [0, 360).
    glm::vec3 m_Angle{0};
    /// Degrees per second about each axis.
    float m_SpeedY = 50;
    float m_SpeedX = 0;
    float m_SpeedZ = 0;

    void Fields(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;
};

/// Turns about its own z axis by `m_Speed` degrees per second of game time.
class RotatingElement : public engine::Component {
public:
    float m_Speed = 0;

    void Fields(engine::FieldVisitor& v) override;

protected:
    void Update() override;
};

/// Turns about `rotationAxis` (own axes) in real time, so it keeps turning while the game is slowed.
class Rotator : public engine::Component {
public:
    /// Degrees per real second.
    float rotataionSpeed = 0;
    glm::vec3 rotationAxis{0, 0, 1};
    engine::Ref<engine::SceneObject> myTransform;

    void Fields(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;
};

/// Shrinks its object the more its forward direction turns away from the camera's.
class ScaleByAngle : public engine::Component {
public:
    /// Degrees the forward direction is turned about the vertical axis before it is compared.
    float m_Offset = 0;

    void Fields(engine::FieldVisitor& v) override;

    /// The uniform scale for an angle of `degrees` between the two directions.
    static float ScaleForAngle(float degrees);

protected:
    void Start() override;
    void Update() override;
};

/// Grows or shrinks its uniform local scale toward `m_Target`.
class ScaleTarget : public engine::Component {
public:
    float m_Target = 1;
    /// Scale units per second, on each axis.
    float m_Speed = 1;

    void Fields(engine::FieldVisitor& v) override;

protected:
    void Update() override;
};

/// Gives the materials of every renderer on its object and below one render queue when enabled.
class SetRenderQueue : public engine::Component {
public:
    int queue = 2002;

    void Fields(engine::FieldVisitor& v) override;

    /// Sets `queue` on each renderer's own material (others sharing the material keep theirs).
    static void SetQueue(const std::vector<engine::Renderer*>& renderers, int queue);

protected:
    void OnEnable() override;
};

/// Lays `m_Color` under its sprite's picture, on the sprite renderer's own material.
class CreateMaterialInstance : public engine::Component {
public:
    engine::Color m_Color = engine::Color::White();

    void Fields(engine::FieldVisitor& v) override;

protected:
    void Start() override;
};

} // namespace kivo
