#pragma once
// The parlour's tools: the shaker that tilts and pours while held, the sprinkles shaker that
// decorates the cone under it, and the broom that sweeps away what fell.
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/particles/particle_system.h"
#include "game/icecream/icecream.h"

namespace kivo {

/// A shaker: held, it tilts and pours its particles; let go, it stops and stands up again (unless a
/// receiver took it).
class Tomato : public GravityObject {
public:
    /// Seconds of the tilt and of the way back.
    static constexpr float kTiltSeconds = 0.2f;

    /// Degrees of the tilt while held, about the view axis.
    float m_Angle = 35;
    /// On "Particle": the pour.
    engine::Ref<engine::ParticleSystem> m_Particles;

    void Fields(engine::FieldVisitor& v) override;

    void ActionDown(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;

protected:
    void OnStartup() override;
};

/// A sprinkles shaker: held over a cone it decorates the balls once per visit; the ray under the
/// pour looks for the cone.
class Sift : public Tomato {
public:
    /// The ray starts this far under the pour and reaches this far down (world units).
    static constexpr float kRayBelow = 0.25f;
    static constexpr float kRayLength = 0.5f;
    /// Layer 4 only: the cones.
    static constexpr int kConeMask = 1 << 4;

    /// The cone under it has had its sprinkles on this visit.
    bool m_SiftAdded = false;
    engine::Ref<IceCream> m_LastHit;
    /// Fully transparent black: every sprinkle its own colour.
    engine::Color m_Color = engine::Color::Clear();
    /// The layers the ray sees.
    int m_MaskWater = kConeMask;

    void Fields(engine::FieldVisitor& v) override;

    /// The drag, then the look under the pour.
    void ActionStay(const glm::vec3& mousePosition) override;
    /// The cone under the pour now, or null.
    IceCream* ConeUnderPour() const;
};

/// The broom: sweeps louder the faster it moves, and five strokes over a splat wipe it away. It sits
/// next to the mover that carries it.
class Broom : public InteractableObject {
public:
    /// World units per second of a sweep at full volume.
    static constexpr float kFullVolumeSpeed = 10;
    /// The volume goes this share of the way to its target each frame.
    static constexpr float kVolumeEase = 0.5f;
    /// A splat loses this much opacity per stroke and goes at the kStrokesToWipe-th.
    static constexpr float kAlphaPerStroke = 0.2f;
    static constexpr int kStrokesToWipe = 5;

    struct Stroke {
        engine::Ref<engine::SceneObject> m_Fallen;
        int m_Count = 0;
        void Fields(engine::FieldVisitor& v);
    };

    /// 0..1.
    float m_Volume = 0;
    glm::vec3 m_LastPosition{0};
    /// The looping sweep; the object's own source when empty.
    engine::Ref<engine::AudioSource> m_AudioSource;
    /// Strokes given to each splat so far.
    std::vector<Stroke> m_Strokes;

    void Fields(engine::FieldVisitor& v) override;

    void ActionDown(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;
    void ActionStay(const glm::vec3& mousePosition) override;
    void OnTriggerBegin(engine::Collider2D& other) override;

    /// One stroke over `fallen`: fainter, and gone at the fifth.
    void Sweep(engine::SceneObject* fallen);
    /// The sweep volume after one held frame that moved `distance` in `deltaTime` seconds, from
    /// `volume`. A frame of no time leaves the volume as it was.
    static float NextVolume(float volume, float distance, float deltaTime);

protected:
    void OnStartup() override;
    void OnDisable() override;
};

} // namespace kivo
