#pragma once
// Tools a doll can hold that work while the player holds them: the hair spray tints hair and beards,
// the perfume makes a face, the hand dryer blows the hair about.
#include "engine/audio/audio_source.h"
#include "engine/particles/particle_system.h"
#include "game/mounts/arms_up_mount.h"

namespace kivo {

class Character;

class HairSpray : public ArmsUpMount {
public:
    /// The spray reaches this far to the right, from this far above the can.
    static constexpr float kReach = 1;
    static constexpr float kNozzleHeight = 0.2f;
    /// Seconds of spraying one child to reach the full tint.
    static constexpr float kFullTintSeconds = 50;

    /// How far the tint has come (0..1 and on).
    float m_Delta = 0;
    engine::Ref<engine::AudioSource> m_AudioSource;
    engine::Color m_Color = engine::Color::White();
    /// The layers the spray reaches (the dolls' hair and beards).
    int m_CharacterLayer = 0;
    /// Child "Particle_spray", found before the first frame when empty.
    engine::Ref<engine::ParticleSystem> m_Particle;

    void Fields(engine::FieldVisitor& v) override;
    void ActionDown(const glm::vec3& mousePosition) override;
    void ActionStay(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;

protected:
    void OnStartup() override;

private:
    void Tint(engine::SceneObject* child);
};

class Parfume : public ArmsUpMount {
public:
    static constexpr float kReach = 1;
    /// Seconds before a doll still in the spray pulls its face again.
    static constexpr float kLoopSeconds = 1.5f;

    bool m_Loop = false;
    engine::Ref<Character> m_LastTarget;
    ExpressionType m_SprayEmotion{};
    int m_CharacterLayer = 0;
    engine::Ref<engine::AudioSource> m_Audio;
    /// Child "Particle_flow", found before the first frame when empty.
    engine::Ref<engine::ParticleSystem> m_Particle;

    void Fields(engine::FieldVisitor& v) override;
    void ActionDown(const glm::vec3& mousePosition) override;
    void ActionStay(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;
    virtual void Spray();

protected:
    void OnStartup() override;
    /// The clearing routine stops with the object; so must what it would have cleared.
    void OnDisable() override;
    /// Clears m_LastTarget after kLoopSeconds (one pending at a time).
    void StartClearing();
    engine::RoutineId m_ClearRoutine = 0;

private:
    engine::Routine ClearTarget();
    void PlayWith(bool on);
    /// The name of the particle child.
    virtual const char* ParticleChild() const { return "Particle_flow"; }
};

class HairDryerMovable : public Parfume {
public:
    static constexpr float kDryerReach = 2;

    void Spray() override;
    void ActionUp(const glm::vec3& mousePosition) override;
    /// The remembered doll's hair rests and its eyes open; no target.
    void Stop();

protected:
    void OnDisable() override;
};

} // namespace kivo
