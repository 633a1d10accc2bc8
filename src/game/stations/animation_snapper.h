#pragma once
// Stations: holders that take a doll instead of a thing (a chair, a sofa seat, a trampoline, the
// music stage's instruments). A doll dropped on one is pulled into place and starts the station's
// named body state; picking it up ends the state and puts the doll back on its floor.
#include <string>

#include "engine/animation/animator.h"
#include "game/attachments/snapper.h"
#include "game/characters/character.h"

namespace kivo {

class AnimationSnapper : public SnapperHolder {
public:
    /// Shown (after the doll's usual expression delay) when a doll arrives; Neutral shows nothing.
    ExpressionType m_Emotion = ExpressionType::Neutral;
    /// While a doll is here no other locking station or animated mount can take it.
    bool m_LockAnimation = false;
    /// The doll's bool body state while it is here; empty: none.
    std::string m_StateName;
    /// Reach of the offer: a doll let go within this of the station is taken.
    float m_MinDistance = 1;

    void Fields(engine::FieldVisitor& v) override;

    void AddSnappEvent(Snapper* snapper) override;
    void SnapDelegate(Snapper* snapper, bool withSound) override;
    /// The holder's move (always with its sound), then the station's state on the doll.
    void MoveToHolder(engine::SceneObject* obj, const glm::vec3& offset, bool withSound) override;

    /// The doll held now, or null.
    Character* HeldDoll() const;

protected:
    float OfferReach() const override { return m_MinDistance; }
    /// The touch on the held doll: its pose ends, the hooks run, it goes back to its floor with gravity,
    /// and it is offered again (it is in the finger and may be dropped straight back).
    void ReleaseStep(Snapper* snapper) override;
    /// Whether `doll` may be taken now (a doll locked by another station or a mount may not).
    virtual bool CanTake(const Character* doll) const;
    /// Takes the doll: lock, expression, gravity and ordering off, into place, the release touch.
    void TakeDoll(Snapper* snapper, bool lock, bool logLock);
    /// Ends the doll's pose here: unlock (when `unlock`) and the station's state off.
    void EndPose(Character* doll, bool unlock, bool logUnlock);
};

/// The trampoline: the doll jumps on it with the trampoline's own controller ("Jumping"), sparkles
/// at its sides, and it always holds the doll's pose while jumping.
class Trampoline : public AnimationSnapper {
public:
    /// A doll is taken when let go this near (it is a big thing to land on).
    static constexpr float kTrampolineReach = 10;
    static constexpr const char* kJumping = "Jumping";

    bool m_Animating = false;

    void Fields(engine::FieldVisitor& v) override;
    void SnapDelegate(Snapper* snapper, bool withSound) override;

protected:
    void OnStartup() override;
    void OnEnable() override;
    float OfferReach() const override { return kTrampolineReach; }
    void ReleaseStep(Snapper* snapper) override;

private:
    void ShowParticles(bool shown);
    engine::Ref<engine::Animator> m_Animator;
};

/// The salon chair: the tools of the salon work on the doll seated in it.
class ChairDryer : public AnimationSnapper {
public:
    engine::Ref<Character> m_Character;

    void Fields(engine::FieldVisitor& v) override;
    void OnSnapped(engine::SceneObject* obj) override;
    void OnReleased(engine::SceneObject* obj) override;
};

} // namespace kivo
