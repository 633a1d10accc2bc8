#pragma once
// Play props with a trick of their own: the basketball hoop that sinks small balls, the skateboard that
// rides its doll while it rolls, the microphone stand that bounces when tapped empty, the keyboard
// whose pitch rises from left to right, and the fire extinguisher that sprays and goes back to its
// wall holder.
#include <vector>

#include "engine/particles/particle_system.h"
#include "engine/tween/tween_transform.h"
#include "game/core/sound_components.h"
#include "game/world/gravity_object.h"

namespace kivo {

class Character;
class PushOutInstrument;

/// The basketball hoop: a small ball let go over it flies into the hoop and drops through the net.
class BacketBall : public engine::Component {
public:
    /// Balls this narrow or wider (world units) pass over the hoop.
    static constexpr float kFitWidth = 0.6f;
    /// The second sound follows the first as the ball drops through the net (s).
    static constexpr float kNetSoundDelay = 0.15f;
    /// Reach of the drop over the hoop.
    static constexpr float kReach = 1;

    /// The last fitting object that entered the hoop's area.
    engine::Ref<GravityObject> m_TargetBall;
    engine::Ref<engine::SceneObject> m_Target;
    engine::Ref<engine::TweenScale> m_Net;
    engine::Ref<engine::TweenScale> m_Basket;
    float animDur = 0.4f;

    void Fields(engine::FieldVisitor& v) override;

    /// Its own sprite (or its first child's) is narrower than kFitWidth.
    static bool CanFitInBasketBall(const GravityObject* g);

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

protected:
    void Start() override;
    /// A ball still flying in arrives at once (its fall follows when the floor wakes).
    void OnDisable() override;
    void OnEnable() override;

private:
    void Sink(GravityObject* ball);
    void Arrive(GravityObject* ball, bool fall);
    /// Every fitting ball inside the area, each with its own drop event.
    std::vector<engine::Ref<GravityObject>> m_Inside;
    std::vector<engine::Ref<GravityObject>> m_Flying;
    std::vector<engine::Ref<GravityObject>> m_FallLater;
};

/// The skateboard (next to its AnimationSnapper and InertableObject): the doll standing on it rides
/// ("SkateRide") for as long as it rolls.
class SkateRide : public InteractableObject {
public:
    static constexpr const char* kRideState = "SkateRide";

    void ActionUp(const glm::vec3& mousePosition) override;

    /// The doll riding now, or null.
    Character* Rider() const { return m_Rider.Get(); }

protected:
    void Update() override;
    /// A ride in progress ends with the board where it is.
    void OnDisable() override;

private:
    void StartRide(Character* doll);
    void StopRide(Character* doll);
    bool Holds(const Character* doll) const;
    void Dust(bool on);
    engine::Ref<Character> m_Rider;
};

/// The microphone stand (next to its PushOutInstrument): tapped with nobody singing, it bounces and
/// sparkles.
class Microphone2 : public InteractableObject {
public:
    /// Seconds the sparkles run.
    static constexpr float kSparkleSeconds = 0.2f;

    engine::Ref<engine::TweenScale> m_Tween;
    engine::Ref<PushOutInstrument> m_MountObject;
    engine::Ref<engine::ParticleSystem> m_Particle;

    void Fields(engine::FieldVisitor& v) override;
    void ActionClick(const glm::vec3& mousePosition) override;
    bool OnlyAnswersTaps() const override { return true; }

protected:
    void OnStartup() override;
    /// A bounce or sparkle in progress is put back to rest.
    void OnDisable() override;

private:
    engine::Routine EnableParticles();
};

/// The keyboard: a tap plays its note an octave down at the lowest key, an octave up at the highest.
class Synthesizer : public SoundObject {
public:
    static constexpr float kLowestPitch = 0.5f;
    static constexpr float kHighestPitch = 2;

    engine::Ref<engine::SceneObject> m_Lowest;
    engine::Ref<engine::SceneObject> m_Highest;

    void Fields(engine::FieldVisitor& v) override;
    void ActionClick(const glm::vec3& mousePosition) override;

    /// Where P lies along A..B in the x-y plane, clamped to [0, 1] (0 when A and B coincide).
    static float GetPointFactor(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p);
};

/// Marks the keyboard's touch area.
class SynthesizerCollider : public engine::Component {};

/// The fire extinguisher: hisses and sprays while held; let go over its holder it slides back to
/// where it hangs. Hanging on the holder its gravity is off (nothing makes it fall from the hook).
class FireExtinguisher : public GravityObject {
public:
    static constexpr const char* kTag = "FireExtinguisher";
    /// The body tilts this far (degrees about the view axis) to spray.
    static constexpr float kSprayTilt = -45;

    bool m_InTrigger = false;
    glm::vec3 m_StartPosition{0};
    engine::Ref<engine::ParticleSystem> m_Particles;
    engine::Ref<engine::TweenRotation> m_TweenRotation;
    engine::Ref<engine::TweenPosition> m_TweenReturn;

    void Fields(engine::FieldVisitor& v) override;
    void ActionDown(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;

    void EnableTweenRotation(bool open);
    void EnableTweenReturn();
    bool Returning() const { return m_Returning; }

protected:
    void OnStartup() override;
    /// A slide back in progress ends on the holder.
    void OnDisable() override;

private:
    void Hiss(bool on);
    void FinishReturn();
    bool m_Returning = false;
};

/// The extinguisher's wall holder.
class FireExtinguisherHolder : public engine::Component {
public:
    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;
};

} // namespace kivo
