/*
 * Holds a doll in an animated pose at a station. AddSnappEvent leaves an Up event on a snapper,
 * and letting the doll go there leads through SnapDelegate to TakeDoll, which locks, places and
 * poses it. ReleaseStep runs the reverse and then offers the object on. The trampoline adds its
 * own bounce and particles around the same steps, and the chair dryer remembers which doll it
 * holds.
 */
#include "game/stations/animation_snapper.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "game/core/scene_paths.h"
#include "game/stations/station_util.h"

namespace kivo {

KIVO_COMPONENT(AnimationSnapper);
KIVO_COMPONENT(Trampoline);
KIVO_COMPONENT(ChairDryer);

// ---- AnimationSnapper ------------------------------------------------------------------------------

void AnimationSnapper::Fields(engine::FieldVisitor& v) {
    SnapperHolder::Fields(v);
    KIVO_FIELD(v, m_Emotion);
    KIVO_FIELD(v, m_LockAnimation);
    KIVO_FIELD(v, m_StateName);
    KIVO_FIELD(v, m_MinDistance);
}

// Null when nothing is held, when the snapper no longer exists, or when the held object has no
// Character.
Character* AnimationSnapper::HeldDoll() const {
    if (!m_HoldingObject) return nullptr;
    const Snapper* s = m_SnapObject.Get();
    return s ? s->Owner()->GetComponent<Character>() : nullptr;
}

bool AnimationSnapper::CanTake(const Character* doll) const {
    // The lock is how stations keep off each other's dolls: TakeDoll sets it and EndPose clears
    // it.
    return doll && !doll->m_LockedAnimation;
}

void AnimationSnapper::AddSnappEvent(Snapper* snapper) {
    // The event can fire long after it was added, so it holds Refs and checks both before use.
    const engine::Ref<AnimationSnapper> self(this);
    const engine::Ref<Snapper> ref(snapper);
    snapper->AddEvent(
        ActionType::Up, Owner(),
        [self, ref] {
            AnimationSnapper* st = self.Get();
            Snapper* s = ref.Get();
            if (!st || !s || !st->Owner()->ActiveInHierarchy()) return;
            engine::Log("action up");
            // Busy with another pose, or offered before another doll sat down: it falls instead.
            if (!st->CanTake(s->Owner()->GetComponent<Character>())) return;
            if (st->m_HoldingObject && st->m_SnapObject.Get() != s) return;
            st->SnapDelegate(s, true);
            // SnapDelegate may decline, so OnSnapped runs only if this snapper really became the
            // held one.
            if (st->m_SnapObject.Get() == s) st->OnSnapped(s->Owner());
        },
        OfferReach());
}

void AnimationSnapper::SnapDelegate(Snapper* snapper, bool withSound) {
    (void)withSound; // a doll always arrives with the holder's sound
    TakeDoll(snapper, m_LockAnimation, true);
}

// Shared by the plain station, which locks as m_LockAnimation says, and the trampoline, which
// always locks. Objects without a Character are still placed and held, only without lock,
// expression or pose.
void AnimationSnapper::TakeDoll(Snapper* snapper, bool lock, bool logLock) {
    if (!snapper) return;
    engine::SceneObject* obj = snapper->Owner();
    Character* doll = obj->GetComponent<Character>();
    if (doll && lock) {
        if (logLock) engine::Log("locking");
        doll->m_LockedAnimation = true;
    }
    if (doll && m_Emotion != ExpressionType::Neutral)
        doll->PlayFacialExpression(m_Emotion, engine::Color{0, 0, 0, 0});
    // A doll thrown onto the station stops where it is taken, not somewhere down the floor.
    if (auto* inert = obj->GetComponent<InertableObject>()) inert->StopSlide();
    station::EnableGravity(obj, false);
    station::EnableOrder(obj, false);
    m_HoldingObject = true;
    // The doll's own offset and the station's add up to the final place.
    MoveToHolder(obj, snapper->m_Offset + m_MyOffset, true);
    AddReleaseEvent(snapper);
    m_SnapObject = snapper;
    snapper->m_Parent = this;
}

void AnimationSnapper::MoveToHolder(engine::SceneObject* obj, const glm::vec3& offset, bool withSound) {
    (void)withSound;
    SnapperHolder::MoveToHolder(obj, offset, true);
    // Switches on the state that EndPose switches off again. With an empty m_StateName the doll is
    // held without a special pose.
    if (Character* doll = obj ? obj->GetComponent<Character>() : nullptr; doll && !m_StateName.empty())
        doll->SetAnimatorState(m_StateName, true);
}

void AnimationSnapper::EndPose(Character* doll, bool unlock, bool logUnlock) {
    if (!doll) return;
    // Unlocks only when asked, so a station that does not lock leaves a lock set elsewhere alone.
    if (unlock) {
        doll->m_LockedAnimation = false;
        if (logUnlock) engine::Log("unlocking");
    }
    if (!m_StateName.empty()) doll->SetAnimatorState(m_StateName, false);
}

void AnimationSnapper::ReleaseStep(Snapper* snapper) {
    engine::SceneObject* obj = snapper->Owner();
    EndPose(obj->GetComponent<Character>(), m_LockAnimation, true);
    OnReleased(obj);
    // Out from under the station and onto its floor, with gravity and ordering on again.
    RemoveSnapDelegate(snapper);
    // Comes last, when this station has already let go of the object.
    OfferTo(obj);
}

// ---- Trampoline ------------------------------------------------------------------------------------

void Trampoline::Fields(engine::FieldVisitor& v) {
    AnimationSnapper::Fields(v);
    KIVO_FIELD(v, m_Animating);
}

void Trampoline::OnStartup() {
    AnimationSnapper::OnStartup();
    m_Animator = GetComponent<engine::Animator>();
    // The trampoline still takes and poses dolls without an Animator; each use of the reference is
    // guarded.
    if (!m_Animator)
        WarnOnce(this, "no animator",
                 "'" + Owner()->Path() + "': no Animator; the trampoline does not bounce");
}

void Trampoline::OnEnable() {
    AnimationSnapper::OnEnable();
    // Back from a floor switch with a doll still on it: it goes on jumping.
    if (m_Animating)
        if (engine::Animator* a = GetComponent<engine::Animator>()) a->SetBool(kJumping, true);
}

void Trampoline::ShowParticles(bool shown) {
    for (const char* name : {"Particle1", "Particle2"})
        if (engine::SceneObject* p = FindChildOnce(Owner(), name)) p->SetActive(shown);
}

void Trampoline::SnapDelegate(Snapper* snapper, bool withSound) {
    (void)withSound;
    if (!snapper) return;
    ShowParticles(true);
    // The Animator's flag makes it bounce, while m_Animating remembers it so that OnEnable can set
    // the flag again.
    if (engine::Animator* a = m_Animator.Get()) a->SetBool(kJumping, true);
    m_Animating = true;
    // Jumping always holds the pose: no chair or mount takes a jumping doll.
    TakeDoll(snapper, true, false);
}

void Trampoline::ReleaseStep(Snapper* snapper) {
    engine::SceneObject* obj = snapper->Owner();
    if (engine::Animator* a = m_Animator.Get()) a->SetBool(kJumping, false);
    ShowParticles(false);
    // Always unlocks, whatever m_LockAnimation says, to match the forced lock in SnapDelegate.
    // Otherwise CanTake would go on refusing this doll.
    EndPose(obj->GetComponent<Character>(), true, false);
    OnReleased(obj);
    RemoveSnapDelegate(snapper);
    // Cleared so that a later OnEnable does not start an empty trampoline.
    m_Animating = false;
    OfferTo(obj);
}

// ---- ChairDryer ------------------------------------------------------------------------------------

void ChairDryer::Fields(engine::FieldVisitor& v) {
    AnimationSnapper::Fields(v);
    KIVO_FIELD(v, m_Character);
}

void ChairDryer::OnSnapped(engine::SceneObject* obj) {
    AnimationSnapper::OnSnapped(obj);
    // Set after a successful snap and cleared in OnReleased, so m_Character is null between dolls
    // and for a held object without a Character.
    m_Character = obj ? obj->GetComponent<Character>() : nullptr;
}

void ChairDryer::OnReleased(engine::SceneObject* obj) {
    AnimationSnapper::OnReleased(obj);
    m_Character = nullptr;
}

} // namespace kivo
