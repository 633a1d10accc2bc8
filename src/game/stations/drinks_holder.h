#pragma once
// The cup holder under a drinks machine: a cup put on it is filled from the machine's stream.
#include "engine/core/routine.h"
#include "engine/particles/particle_system.h"
#include "game/attachments/snapper.h"
#include "game/core/sound_type.h"

namespace kivo {

class FillWaterToGlass;

class DrinksMashineSnapperHolder : public SnapperHolder {
public:
    /// The coffee machine grinds and heats before it pours; the others pour almost at once (s).
    static constexpr float kCoffeeWait = 1.9f;
    static constexpr float kOtherWait = 0.5f;
    static constexpr const char* kCoffeeMachine = "CoffeMashine";
    /// Seconds of the tween that brings the cup under the spout.
    static constexpr float kCupMoveSeconds = 0.3f;
    /// The level rises this much a frame, for kFillFrames frames (from empty to full and a last drop).
    static constexpr float kFillStep = 0.01f;
    static constexpr int kFillFrames = 101;

    /// The machine has its own animation ("CoffeMashine" on the holder's parent) and sound.
    bool m_Animate = false;
    SoundType m_AnimationSound = SoundType::None;
    SoundType m_FillSound = SoundType::None;
    /// The stream.
    engine::Ref<engine::ParticleSystem> m_Particle;

    void Fields(engine::FieldVisitor& v) override;
    /// The cup is parented at once and tweened under the spout (no sound), then filled.
    void MoveToHolder(engine::SceneObject* obj, const glm::vec3& offset, bool withSound) override;
    bool Filling() const { return m_FillRoutine != 0; }

protected:
    void OnStartup() override;
    /// A fill under way is completed at once: the cup ends as full as the whole fill makes it.
    void OnDisable() override;

private:
    engine::Routine Fill(engine::Ref<engine::SceneObject> cup);
    /// The cup is still this holder's, under it.
    bool StillHolds(const engine::SceneObject* cup) const;
    void EndFill(bool withSound);
    engine::RoutineId m_FillRoutine = 0;
    engine::Ref<FillWaterToGlass> m_Cup;
    int m_FramesLeft = 0;
    engine::Ref<engine::SceneObject> m_FillShot;
};

} // namespace kivo
