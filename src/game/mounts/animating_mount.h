#pragma once
// Mounts that animate the doll or themselves: a named body state while mounted (with an optional lock
// that keeps stations from replacing it), things drawn in the other hand, and toys with their own
// controller that the whole body uses (the jump rope, the hoop).
#include <string>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "game/mounts/mount_refactor.h"

namespace kivo {

class AnimatingMount : public MountRefactor {
public:
    /// The doll's bool state while this is mounted; empty: none (and no lock).
    std::string m_AnimationStateName;
    bool m_LockingAnimation = false;

    void Fields(engine::FieldVisitor& v) override;
    void ApplyMountVisual(CharacterTrigger* zone) override;
    void ResetVisual(CharacterTrigger* zone) override;
};

enum class HandType : int { Both = 0, Left = 1, Right = 2 };

/// Held in a given hand whichever hand zone took it; the zone that took it still keeps track of it.
class MountToOtherHand : public AnimatingMount {
public:
    HandType m_HandType = HandType::Both;
    /// The hand zone it is drawn in when that is not the zone that took it.
    engine::Ref<engine::SceneObject> m_OtherHand;

    void Fields(engine::FieldVisitor& v) override;
    void SetParent(engine::SceneObject* t) override;
};

/// A toy with its own controller, drawn on the doll's body bone, that runs while it is mounted.
class SelfAnimating : public AnimatingMount {
public:
    bool m_LockAnimation = false;
    /// Its controller runs only while it is mounted.
    bool m_DisablinAnimator = true;
    engine::Ref<engine::Animator> m_Animator;

    void Fields(engine::FieldVisitor& v) override;
    void SetParent(engine::SceneObject* t) override;
    void ApplyMountVisual(CharacterTrigger* zone) override;
    void ResetVisual(CharacterTrigger* zone) override;

protected:
    void OnStartup() override;
};

/// The jump rope: swishes and sparkles while the doll jumps; its controller knows when it lies down.
class RopeJump : public SelfAnimating {
public:
    void ApplyMountVisual(CharacterTrigger* zone) override;
    void ResetVisual(CharacterTrigger* zone) override;
    void ActionDown(const glm::vec3& mousePosition) override;

protected:
    void OnStartup() override;

private:
    void ShowParticles(bool shown);
};

/// The hula hoop: hums while it turns; it lies squashed flat on the floor.
class Circle : public SelfAnimating {
public:
    /// The hoop seen lying on the floor.
    static constexpr glm::vec3 kLyingScale{1, 0.6f, 1};

    void ApplyMountVisual(CharacterTrigger* zone) override;
    void ResetVisual(CharacterTrigger* zone) override;
    void ActionDown(const glm::vec3& mousePosition) override;
    void DropSound() override;
};

/// The object's own audio source, or null.
engine::AudioSource* OwnSource(engine::Component& c);

} // namespace kivo
