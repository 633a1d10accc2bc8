/*
 * Attaches a dragged item to a nearby object on release and takes it off again on a later touch.
 * Trigger calls collect candidates in m_Targets while the item is pressed; ActionUp picks one into
 * m_CurrentMount, parents the item to it and calls ApplyMountVisual, which works in the target's
 * local space. ActionDown reverses this for items that may be unmounted. Jewellery and pizza
 * toppings change which candidates count and what happens on attachment. Mount stands apart: it
 * poses itself for a character zone and restores its starting rotation and scale.
 */
#include "game/mounts/hand_held.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "game/attachments/snapper.h"
#include "game/characters/character.h"
#include "game/characters/character_zones.h"
#include "game/core/app.h"
#include "game/core/particles.h"
#include "game/kitchen/kitchen_food.h"
#include "game/kitchen/pizza.h"

namespace kivo {

KIVO_COMPONENT(MountOnly);
KIVO_COMPONENT(JeweleryMountOnly);
KIVO_COMPONENT(PizzaPart);
KIVO_COMPONENT(Mount);

namespace {

// Silent when there is no App or no sound manager, so mounting does not depend on either.
void PlaySound(SoundType type) {
    if (App* app = App::_Instance)
        if (SoundManager* s = app->m_Sounds.Get()) s->PlayOneShot(type);
}

void Sparkle(const glm::vec3& at, float seconds) {
    if (App* app = App::_Instance)
        if (Particles* p = app->m_Particles.Get()) p->CreateParticle(ParticleType::ClothesWear, at, seconds);
}

bool BelongsTo(const engine::SceneObject* o, const engine::SceneObject* root) {
    return o && root && (o == root || o->IsChildOf(root));
}

} // namespace

// ---- MountOnly -----------------------------------------------------------------------------------

void MountOnly::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Timer);
    KIVO_FIELD(v, m_IsUnmountable);
    KIVO_FIELD(v, m_CurrentMount);
    KIVO_FIELD(v, m_MinDistance);
    KIVO_FIELD(v, m_AvailableTags);
    KIVO_FIELD(v, m_IsMounted);
    KIVO_FIELD(v, m_Targets);
    KIVO_FIELD(v, m_Position);
    KIVO_FIELD(v, m_Rotation);
    KIVO_FIELD(v, m_Scale);
}

bool MountOnly::IsCandidate(const engine::SceneObject* obj) const {
    return std::any_of(m_Targets.begin(), m_Targets.end(),
                       [obj](const engine::Ref<engine::SceneObject>& r) { return r.Get() == obj; });
}

bool MountOnly::CanAddToTarget(const engine::SceneObject* obj) {
    if (!obj || !m_Pressed || m_IsMounted || IsCandidate(obj)) return false;
    return std::find(m_AvailableTags.begin(), m_AvailableTags.end(), obj->Tag()) != m_AvailableTags.end();
}

void MountOnly::OnTriggerBegin(engine::Collider2D& other) {
    engine::SceneObject* obj = other.Owner();
    if (!CanAddToTarget(obj)) return;
    m_Targets.emplace_back(obj);
    RemoveEvent(ActionType::Up, Owner());
}

// An item picked up while already over a target was refused by OnTriggerBegin, as it was not
// pressed then; this repeats the offer. The timer is shared by whatever the item overlaps, and the
// call that finds it above kRecheckSeconds makes the offer and resets it.
void MountOnly::OnTriggerStay(engine::Collider2D& other) {
    if (m_Timer > kRecheckSeconds) {
        OnTriggerBegin(other);
        m_Timer = 0;
    } else {
        m_Timer += engine::Time::DeltaTime();
    }
}

void MountOnly::OnTriggerEnd(engine::Collider2D& other) {
    // After release the candidates stay listed, even if the item moves off. The distance test in
    // ChooseClosest rules out those left behind.
    if (!m_Pressed) return;
    const engine::SceneObject* obj = other.Owner();
    std::erase_if(m_Targets, [obj](const engine::Ref<engine::SceneObject>& r) { return !r || r.Get() == obj; });
}

bool MountOnly::IsUnblocked(const engine::SceneObject* target) const {
    const glm::vec3 from = Owner()->Position();
    const glm::vec3 d = target->Position() - from;
    const float len = glm::length(glm::vec2(d));
    // At the same x and y there is no line across the plane for anything to lie on, so the target
    // counts as reachable.
    if (len <= 0) return true;
    for (const engine::RaycastHit2D& hit : engine::Physics2D::GetRayIntersectionAll(from, d, glm::length(d))) {
        const engine::SceneObject* o = hit.collider ? hit.collider->Owner() : nullptr;
        // The ray starts inside the item itself: its own colliders cover nothing.
        if (!o || BelongsTo(o, Owner())) continue;
        // The first hit outside the item decides, which relies on hits coming nearest first: the
        // target or a child of it means a clear path, anything else covers it. No hit at all also
        // counts as clear.
        return BelongsTo(o, target);
    }
    return true;
}

void MountOnly::SetClosestTarget() { ChooseClosest(true); }

void MountOnly::ChooseClosest(bool clearPath) {
    m_CurrentMount = nullptr;
    // Starting from m_MinDistance makes the reach exclusive: with 1, a target at exactly 1 is
    // refused, and of two at 0.8 and 0.5 the second wins. On a tie the earlier candidate stays.
    float best = m_MinDistance;
    const glm::vec2 self(Owner()->Position());
    for (const engine::Ref<engine::SceneObject>& r : m_Targets) {
        const engine::SceneObject* t = r.Get();
        if (!t || t->IsDestroying()) continue;
        const float d = glm::distance(self, glm::vec2(t->Position()));
        // The distance is tested first, so a ray is cast only for a candidate that would beat the
        // best so far.
        if (d >= best || (clearPath && !IsUnblocked(t))) continue;
        m_CurrentMount = t;
        best = d;
    }
}

void MountOnly::ApplyMountVisual(bool withSound) {
    (void)withSound;
    m_IsMounted = true;
    Owner()->SetLocalEulerAngles(m_Rotation);
    Owner()->SetLocalScale(m_Scale);
    Owner()->SetLocalPosition(m_Position);
}

void MountOnly::ResetVisual() {}

void MountOnly::ActionUp(const glm::vec3& mousePosition) {
    SetClosestTarget();
    if (engine::SceneObject* target = m_CurrentMount.Get()) {
        // Gravity goes off before the base class handles the release at the end, so the attached
        // item is not left to fall.
        if (GravityObject* g = Gravity()) {
            StopFall(*g);
            g->EnableGravity(false);
        }
        EnableOrder(false);
        // Parenting has to precede ApplyMountVisual, whose position, rotation and scale are local
        // to the target.
        Owner()->SetParent(target, true);
        ApplyMountVisual(true);
    }
    InteractableObject::ActionUp(mousePosition);
}

void MountOnly::ActionDown(const glm::vec3& mousePosition) {
    // An item that is mounted for good skips this block and stays attached, though the base class
    // still gets the touch.
    if (m_IsMounted && m_IsUnmountable && m_CanInteract) {
        if (GravityObject* g = Gravity()) g->EnableGravity(true);
        EnableOrder(true);
        // Off its target it belongs to its floor again, not outside the house.
        Owner()->SetParent(FloorRootOf(*this), true);
        // ResetVisual needs m_CurrentMount to find the stand it must empty, so the target is
        // cleared only afterwards.
        ResetVisual();
        m_CurrentMount = nullptr;
        m_IsMounted = false;
    }
    InteractableObject::ActionDown(mousePosition);
}

// ---- JeweleryMountOnly ---------------------------------------------------------------------------

void JeweleryMountOnly::Fields(engine::FieldVisitor& v) {
    MountOnly::Fields(v);
    KIVO_FIELD(v, m_TargetName);
}

void JeweleryMountOnly::OnStartup() {
    MountOnly::OnStartup();
    // Placed without sound, since nobody put it there. The parent is not set here, so the pose
    // relies on the scene having the item under its stand already.
    if (m_CurrentMount) ApplyMountVisual(false);
}

bool JeweleryMountOnly::CanAddToTarget(const engine::SceneObject* obj) {
    // The name replaces the tag test of the base class. A matching object without a SnapperHolder
    // is accepted too.
    if (!obj || !m_Pressed || m_IsMounted || IsCandidate(obj) || obj->Name() != m_TargetName) return false;
    const auto* stand = obj->GetComponent<SnapperHolder>();
    return !(stand && stand->m_HoldingObject);
}

void JeweleryMountOnly::ApplyMountVisual(bool withSound) {
    MountOnly::ApplyMountVisual(withSound);
    if (withSound) PlaySound(SoundType::WearClothes);
    engine::SceneObject* target = m_CurrentMount.Get();
    auto* stand = target ? target->GetComponent<SnapperHolder>() : nullptr;
    if (!stand) return;
    stand->m_HoldingObject = true;
    // The stand keeps track of what it holds through the item's Snapper; without one it would think
    // itself empty again on its next frame.
    Snapper* s = GetComponent<Snapper>();
    if (!s) {
        s = Owner()->AddComponent<Snapper>();
        s->m_CanOrder = false; // it sits where the stand put it
    }
    stand->m_SnapObject = s;
}

void JeweleryMountOnly::ResetVisual() {
    // Only the stand's side is cleared; a Snapper added on mounting stays on the item and is found
    // again next time.
    engine::SceneObject* target = m_CurrentMount.Get();
    if (auto* stand = target ? target->GetComponent<SnapperHolder>() : nullptr) {
        stand->m_HoldingObject = false;
        stand->m_SnapObject = nullptr;
    }
}

// ---- PizzaPart -----------------------------------------------------------------------------------

bool PizzaPart::CanAddToTarget(const engine::SceneObject* obj) {
    if (!obj || !m_Pressed || m_IsMounted || IsCandidate(obj)) return false;
    const Dough* dough = obj->GetComponent<Dough>();
    // Dough that is not rolled yet is refused now, but OnTriggerStay offers it again, so it can
    // become a candidate during the same drag.
    return dough && dough->m_Rolled;
}

void PizzaPart::SetClosestTarget() {
    // a topping goes onto the nearest dough, whatever lies between
    ChooseClosest(false);
}

void PizzaPart::ApplyMountVisual(bool withSound) {
    (void)withSound;
    m_IsMounted = true;
    engine::SceneObject* target = m_CurrentMount.Get();
    Dough* dough = target ? target->GetComponent<Dough>() : nullptr;
    // The count before the increment is this topping's layer: the first gets 0 and lies at z =
    // -0.001, the third gets 2 and lies at -0.011.
    const int n = dough ? dough->m_ProductCount++ : 0;
    glm::vec2 at(Owner()->LocalPosition());
    // ActionUp has already parented the topping, so this position is relative to the dough.
    // Dropped at (3.2, 0), it is pulled in by 1.6 / 3.2 to (1.6, 0), and the stretch then puts it
    // at x = 2.08. Clamping first turns the round limit into an oval.
    if (const float len = glm::length(at); len > kRimRadius) at *= kRimRadius / len;
    Owner()->SetLocalPosition({at.x * kStretchX, at.y, -kLayerDepth * float(n) - kFirstDepth});
    PlaySound(SoundType::WearClothes);
    Sparkle(Owner()->Position(), kSparkleSeconds);
    // With its box off, the topping can no longer be hit or overlapped through it.
    if (auto* box = GetComponent<engine::BoxCollider2D>()) box->SetEnabled(false);
}

// ---- Mount ---------------------------------------------------------------------------------------

void Mount::Fields(engine::FieldVisitor& v) {
    GravityObject::Fields(v);
    KIVO_FIELD(v, m_IsMounted);
    KIVO_FIELD(v, m_Type);
    KIVO_FIELD(v, m_Position);
    KIVO_FIELD(v, m_Rotation);
    KIVO_FIELD(v, m_Scale);
    KIVO_FIELD(v, m_StartRotation);
    KIVO_FIELD(v, m_StartScale);
}

void Mount::OnStartup() {
    GravityObject::OnStartup();
    // ResetVisual returns to these values, so they must be read before the first mount changes
    // them.
    m_StartRotation = Owner()->LocalEulerAngles();
    m_StartScale = Owner()->LocalScale();
}

void Mount::PlayMountSound() {
    PlaySound(SoundType::PickHand);
}

void Mount::ApplyMountVisual(CharacterTrigger* zone) {
    (void)zone;
    PlayMountSound();
    m_IsMounted = true;
    Owner()->SetLocalEulerAngles(m_Rotation);
    Owner()->SetLocalScale(m_Scale);
    Owner()->SetLocalPosition(m_Position);
}

void Mount::ApplyReversedMountVisual(CharacterTrigger* zone) {
    (void)zone;
    PlayMountSound();
    m_IsMounted = true;
    // A half turn about y for both angle and place: position (1, 2, 3) becomes (-1, 2, -3).
    Owner()->SetLocalEulerAngles({m_Rotation.x, m_Rotation.y + 180, m_Rotation.z});
    Owner()->SetLocalScale(m_Scale);
    Owner()->SetLocalPosition({-m_Position.x, m_Position.y, -m_Position.z});
}

void Mount::ResetVisual(CharacterTrigger* zone) {
    // The item takes over the doll's floor, which may not be the one it was picked up on; without
    // a zone or doll it keeps its own. Its position is left as it is.
    if (const Character* doll = zone ? zone->Doll() : nullptr) m_Floor = doll->GetFloor();
    Owner()->SetLocalEulerAngles(m_StartRotation);
    Owner()->SetLocalScale(m_StartScale);
    m_IsMounted = false;
}

} // namespace kivo
