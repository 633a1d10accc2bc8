/*
 * Shows a mounted thing on a doll through animator states, and runs toys that carry a controller
 * of their own. SetParent may swap the zone that took the thing for another hand or the body bone,
 * while ApplyMountVisual and ResetVisual still get the zone and find the doll from it. What the
 * first turns on (doll state, lock, toy controller, sound, particles) the second turns off, and
 * the overrides pass the call on to their base class. The doll's m_LockedAnimation is shared by
 * two flags, one here in AnimatingMount and one in SelfAnimating.
 */
#include "game/mounts/animating_mount.h"

#include "engine/core/registry.h"
#include "game/characters/character.h"
#include "game/core/scene_paths.h"

namespace kivo {

KIVO_COMPONENT(AnimatingMount);
KIVO_COMPONENT(MountToOtherHand);
KIVO_COMPONENT(SelfAnimating);
KIVO_COMPONENT(RopeJump);
KIVO_COMPONENT(Circle);

namespace {
// Both paths start at the object that owns the Character. The last part of the left one is the
// same name that ArmsUpMount::kLeftHandName tests for, so a renamed bone has to change in both
// places.
constexpr const char* kRightHandPath = "Body1/Spine1/Spine2/Spine3/RightArm1 1/RightArm2 1/RightArm3 1";
constexpr const char* kLeftHandPath = "Body1/Spine1/Spine2/Spine3/LeftArm1 1/LeftArm2 1/LeftArm3 1";
} // namespace

engine::AudioSource* OwnSource(engine::Component& c) {
    return c.GetComponent<engine::AudioSource>();
}

// ---- AnimatingMount --------------------------------------------------------------------------------

void AnimatingMount::Fields(engine::FieldVisitor& v) {
    MountRefactor::Fields(v);
    KIVO_FIELD(v, m_AnimationStateName);
    KIVO_FIELD(v, m_LockingAnimation);
}

// The state is set before the lock and, in ResetVisual, cleared after the lock is lifted, so
// m_LockingAnimation never has its own lock in force around either change. Without a state name
// the lock flag has no effect.
void AnimatingMount::ApplyMountVisual(CharacterTrigger* zone) {
    MountRefactor::ApplyMountVisual(zone);
    if (m_AnimationStateName.empty()) return;
    if (Character* doll = DollOf(zone)) {
        doll->SetAnimatorState(m_AnimationStateName, true);
        if (m_LockingAnimation) doll->m_LockedAnimation = true;
    }
}

void AnimatingMount::ResetVisual(CharacterTrigger* zone) {
    MountRefactor::ResetVisual(zone);
    // Without a state it never locked; another mount's or station's lock is not its to lift.
    if (m_AnimationStateName.empty()) return;
    if (Character* doll = DollOf(zone)) {
        if (m_LockingAnimation) doll->m_LockedAnimation = false;
        doll->SetAnimatorState(m_AnimationStateName, false);
    }
}

// ---- MountToOtherHand ------------------------------------------------------------------------------

void MountToOtherHand::Fields(engine::FieldVisitor& v) {
    AnimatingMount::Fields(v);
    KIVO_FIELD(v, m_HandType);
    KIVO_FIELD(v, m_OtherHand);
}

void MountToOtherHand::SetParent(engine::SceneObject* t) {
    // For Both the word and path fall to the left-hand values, but the first test below returns
    // before they matter.
    const char* word = m_HandType == HandType::Right ? "Right" : "Left";
    const char* path = m_HandType == HandType::Right ? kRightHandPath : kLeftHandPath;
    // Both hands: it stays on the zone that took it.
    if (m_HandType == HandType::Both || !t || t->Name().find(word) != std::string::npos) {
        AnimatingMount::SetParent(t);
        return;
    }
    // A Right item taken by "LeftArm3 1" gets here because that name lacks "Right", and is hung
    // from the doll's right hand instead. A parent outside a doll gives no hand, so the item goes
    // to `t` itself and m_OtherHand becomes null.
    const Character* doll = t->GetComponentInParent<Character>();
    engine::SceneObject* hand = doll ? FindChildOnce(doll->Owner(), path) : nullptr;
    m_OtherHand = hand;
    AnimatingMount::SetParent(hand ? hand : t);
}

// ---- SelfAnimating ---------------------------------------------------------------------------------

void SelfAnimating::Fields(engine::FieldVisitor& v) {
    AnimatingMount::Fields(v);
    KIVO_FIELD(v, m_LockAnimation);
    KIVO_FIELD(v, m_DisablinAnimator);
    KIVO_FIELD(v, m_Animator);
}

void SelfAnimating::OnStartup() {
    AnimatingMount::OnStartup();
    // An animator set in the scene wins over the one on the object itself.
    if (!m_Animator) m_Animator = GetComponent<engine::Animator>();
    if (m_DisablinAnimator)
        if (engine::Animator* a = m_Animator.Get()) a->SetEnabled(false);
}

// Whichever zone took the toy, it hangs from Body1 of that doll. Off a doll, or with no such bone,
// the given parent is used, null included.
void SelfAnimating::SetParent(engine::SceneObject* t) {
    const Character* doll = t ? t->GetComponentInParent<Character>() : nullptr;
    engine::SceneObject* body = doll ? FindChildOnce(doll->Owner(), "Body1") : nullptr;
    AnimatingMount::SetParent(body ? body : t);
}

void SelfAnimating::ApplyMountVisual(CharacterTrigger* zone) {
    AnimatingMount::ApplyMountVisual(zone);
    Character* doll = DollOf(zone);
    // Unlike m_LockingAnimation this lock needs no state name, so a toy can hold the doll's
    // animation without setting a state on it.
    if (m_LockAnimation && doll) doll->m_LockedAnimation = true;
    if (engine::Animator* a = m_Animator.Get()) {
        // With m_DisablinAnimator off the controller runs all the time, and "InHands" alone tells
        // it whether the toy is mounted.
        if (m_DisablinAnimator) a->SetEnabled(true);
        a->SetBool("InHands", true);
    }
}

void SelfAnimating::ResetVisual(CharacterTrigger* zone) {
    AnimatingMount::ResetVisual(zone);
    if (engine::Animator* a = m_Animator.Get()) {
        if (m_DisablinAnimator) a->SetEnabled(false);
        a->SetBool("InHands", false);
    }
    if (m_LockAnimation)
        if (Character* doll = DollOf(zone)) doll->m_LockedAnimation = false;
}

// ---- RopeJump --------------------------------------------------------------------------------------

void RopeJump::OnStartup() {
    SelfAnimating::OnStartup();
    // The delegate holds a Ref instead of `this`, so a call after the rope is gone finds null and
    // does nothing. It sets "OnGround", which ActionDown clears when the rope is picked up again.
    const engine::Ref<RopeJump> self(this);
    m_HitGroundDelegate = [self] {
        if (RopeJump* r = self.Get())
            if (engine::Animator* a = r->m_Animator.Get()) a->SetBool("OnGround", true);
    };
}

// A rope without one of these children just shows fewer sparkles.
void RopeJump::ShowParticles(bool shown) {
    for (const char* name : {"Particle1", "Particle2"})
        if (engine::SceneObject* p = Owner()->Find(name)) p->SetActive(shown);
}

void RopeJump::ApplyMountVisual(CharacterTrigger* zone) {
    if (engine::AudioSource* s = OwnSource(*this)) s->Play();
    SelfAnimating::ApplyMountVisual(zone);
    ShowParticles(true);
}

void RopeJump::ResetVisual(CharacterTrigger* zone) {
    if (engine::AudioSource* s = OwnSource(*this)) s->Stop();
    SelfAnimating::ResetVisual(zone);
    ShowParticles(false);
}

void RopeJump::ActionDown(const glm::vec3& mousePosition) {
    if (engine::Animator* a = m_Animator.Get()) a->SetBool("OnGround", false);
    SelfAnimating::ActionDown(mousePosition);
}

// ---- Circle ----------------------------------------------------------------------------------------

void Circle::ApplyMountVisual(CharacterTrigger* zone) {
    SelfAnimating::ApplyMountVisual(zone);
    if (engine::AudioSource* s = OwnSource(*this)) s->Play();
}

void Circle::ResetVisual(CharacterTrigger* zone) {
    SelfAnimating::ResetVisual(zone);
    if (engine::AudioSource* s = OwnSource(*this)) s->Stop();
}

void Circle::ActionDown(const glm::vec3& mousePosition) {
    // Undoes the squash from DropSound before the base class handles the touch.
    Owner()->SetLocalScale(glm::vec3(1));
    SelfAnimating::ActionDown(mousePosition);
}

void Circle::DropSound() {
    SelfAnimating::DropSound();
    // The scale is replaced, not multiplied, so repeated drops leave y at 0.6 and do not shrink
    // the hoop further.
    Owner()->SetLocalScale(kLyingScale);
}

} // namespace kivo
