/*
 * Moves objects with the finger, with belts and with carriers. A drag stores the offset between
 * finger and object on down, places the object from that offset on every stay, and clears it on
 * up. TriggerDrag shifts listed movers each frame unless a finger or a holder has them, and
 * ChildCollider passes touches on to other components. HoldingObject works through the touched
 * object's event tables: contact during a press registers an up event, the release then places the
 * object on the holder and registers a down event, and the next press frees it again.
 */
#include "game/interaction/moving_object.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_transform.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/tweens/tween_start_drag_offset.h"
#include "game/world/gravity_object.h"

namespace kivo {

KIVO_COMPONENT(MovingObject);
KIVO_COMPONENT(TriggerDrag);
KIVO_COMPONENT(ChildCollider);
KIVO_COMPONENT(HoldingObject);

// ---- MovingObject --------------------------------------------------------------------------------

void MovingObject::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_LockPickPosition);
    KIVO_FIELD(v, m_CanBeHolding);
    KIVO_FIELD(v, m_CanBeDraggingByTriggers);
    KIVO_FIELD(v, m_CanDrag);
    KIVO_FIELD(v, m_CanOrderWhileDragging);
    KIVO_FIELD(v, m_IsDraggable);
    KIVO_FIELD(v, m_StartDragOffset);
    KIVO_FIELD(v, m_PickOffset);
}

// On failure `out` is left untouched, so callers must check the result before using it.
bool MovingObject::WorldPoint(const glm::vec3& mousePosition, glm::vec3& out) const {
    const engine::Camera* cam = engine::Camera::Main();
    if (!cam) {
        WarnOnce(this, "no main camera",
                 "'" + Owner()->Path() + "': no main camera to follow the finger with; it stays put");
        return false;
    }
    out = cam->ScreenToWorldPoint(mousePosition);
    return true;
}

void MovingObject::ActionDown(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    // The base goes first because its down event may take the object off a holder and re-parent
    // it; the grab offset below is then measured on the freed object.
    InteractableObject::ActionDown(mousePosition);
    if (m_CanDrag) {
        glm::vec3 world;
        if (WorldPoint(mousePosition, world)) {
            m_IsDraggable = true;
            // With the finger at x = 2.5 and the object at 2, the offset is 0.5, so moving the
            // finger to 4 puts the object at 3.5 rather than centring it on the finger.
            m_StartDragOffset = world - Owner()->Position();
        }
    }
    // Only the offset is animated; the object itself moves with the next stay, so nothing jumps.
    if (m_LockPickPosition)
        TweenStartDragOffset::Begin(Owner(), kPickDuration, m_StartDragOffset, m_PickOffset);
    else if (m_PickOffset != glm::vec3(0))
        TweenStartDragOffset::Begin(Owner(), kPickDuration, m_StartDragOffset,
                                    m_StartDragOffset - m_PickOffset);
}

void MovingObject::ActionStay(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    ProcessMovement(mousePosition);
}

void MovingObject::ActionUp(const glm::vec3& mousePosition) {
    // The up event runs in here, so a holder's MoveToHold has already called EnableOrder(false)
    // when m_CanOrder is tested below. The base returns early when interaction is off, but the
    // drag is still ended here, so an object disabled in mid-drag is let go.
    InteractableObject::ActionUp(mousePosition);
    if (!m_CanDrag) return;
    m_IsDraggable = false;
    if (m_CanOrder) OrderObject(ZLayer::Idle);
    // A quick tap must not leave a lift running into the next pick-up.
    for (engine::Component* c : Owner()->GetComponents<TweenStartDragOffset>())
        c->SetEnabled(false);
    m_StartDragOffset = glm::vec3(0);
}

void MovingObject::ApplyDownOffset() {
    // With a locked pick position, adding the whole grab offset puts the object's position on the
    // finger's world point, provided the lift tween has not changed the offset yet.
    const glm::vec3 jump = m_LockPickPosition ? m_StartDragOffset : m_PickOffset;
    Owner()->SetPosition(Owner()->Position() + jump);
}

void MovingObject::ProcessMovement(const glm::vec3& mousePosition) {
    if (!m_CanDrag) return;
    glm::vec3 world;
    if (!WorldPoint(mousePosition, world)) return;
    // Worked out afresh from the finger on each stay, so no error builds up, and the offset that
    // the lift tween is changing shows up as movement.
    const glm::vec3 target = world - m_StartDragOffset;
    if (m_CanOrderWhileDragging)
        Owner()->SetPosition(GetOrderedPosition(target, ZLayer::Selected, m_PFloor));
    else
        Owner()->SetPosition(target);
}

void MovingObject::EnableDraggingByTriggers(bool value) {
    for (MovingObject* m : Owner()->GetComponents<MovingObject>())
        m->m_CanBeDraggingByTriggers = value;
}

bool MovingObject::IsMountedOnCharacter(const engine::SceneObject& obj) {
    for (const MovingObject* m : obj.GetComponents<MovingObject>())
        if (m->IsMountable() && m->IsMounted()) return true;
    return false;
}

// ---- TriggerDrag ---------------------------------------------------------------------------------

void TriggerDrag::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Source);
    KIVO_FIELD(v, m_Direction);
    KIVO_FIELD(v, m_DraggingObjects);
}

void TriggerDrag::OnTriggerBegin(engine::Collider2D& other) {
    engine::SceneObject* obj = other.Owner();
    MovingObject* mover = obj ? obj->GetComponent<MovingObject>() : nullptr;
    if (!mover) return;
    // A mover under a finger is still listed, because Update skips it until it is let go. One that
    // is held or mounted on entry is not listed and needs a new contact to be pushed later.
    if (mover->m_IsHolding || !mover->m_CanBeDraggingByTriggers || MovingObject::IsMountedOnCharacter(*obj))
        return;
    m_DraggingObjects.emplace_back(mover);
}

void TriggerDrag::OnTriggerEnd(engine::Collider2D& other) {
    engine::SceneObject* obj = other.Owner();
    MovingObject* mover = obj ? obj->GetComponent<MovingObject>() : nullptr;
    if (!mover) return;
    // Removed even when it may no longer be pushed: a stale entry would push it again later.
    auto it = std::find_if(m_DraggingObjects.begin(), m_DraggingObjects.end(),
                           [mover](const engine::Ref<MovingObject>& r) { return r.Get() == mover; });
    // Erases one entry per ended contact, matching the one added per begun contact. A mover with
    // two colliders in the zone stays listed until both have left.
    if (it != m_DraggingObjects.end()) m_DraggingObjects.erase(it);
}

void TriggerDrag::Update() {
    std::erase_if(m_DraggingObjects, [](const engine::Ref<MovingObject>& r) { return !r; });
    // Scaled by frame time: a direction of -1 over a 0.02 s frame moves 0.02 units to the left.
    const float step = m_Direction * engine::Time::DeltaTime();
    // An object with two colliders in the zone is listed twice but pushed once.
    std::vector<const MovingObject*> moved;
    for (const engine::Ref<MovingObject>& r : m_DraggingObjects) {
        MovingObject* m = r.Get();
        // Checked again every frame because a listed mover can be picked up, taken by a holder or
        // barred from pushing while it lies in the zone.
        if (m->m_IsDraggable || m->m_IsHolding || !m->m_CanBeDraggingByTriggers) continue;
        if (std::find(moved.begin(), moved.end(), m) != moved.end()) continue;
        if (MovingObject::IsMountedOnCharacter(*m->Owner())) continue;
        moved.push_back(m);
        m->Owner()->SetPosition(m->Owner()->Position() + glm::vec3(step, 0, 0));
    }
    if (!moved.empty() && !m_Source) {
        // The shot removes itself when the clip ends; the next pushing frame starts another.
        if (App* app = App::_Instance)
            if (SoundManager* sounds = app->m_Sounds.Get())
                m_Source = sounds->CreateAudioShot(SoundType::CashSlide);
    }
    // Tests the list, not `moved`: a sound already playing is not cut off while a listed mover is
    // merely held by a finger.
    if (m_DraggingObjects.empty()) StopSound();
}

void TriggerDrag::OnDisable() {
    StopSound();
}

void TriggerDrag::StopSound() {
    if (engine::SceneObject* s = m_Source.Get()) engine::Destroy(s);
    m_Source = nullptr;
}

// ---- ChildCollider -------------------------------------------------------------------------------

void ChildCollider::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Parent);
}

void ChildCollider::OnStartup() {
    InteractableObject::OnStartup();
    // Targets already filled in take precedence over the parent's components.
    if (!m_Parent.empty()) return;
    engine::SceneObject* parent = Owner()->Parent();
    if (!parent) {
        WarnOnce(this, "no parent",
                 "ChildCollider on '" + Owner()->Path() + "': no parent object to forward touches to");
        return;
    }
    for (InteractableObject* c : parent->GetComponents<InteractableObject>())
        m_Parent.emplace_back(c);
}

std::vector<InteractableObject*> ChildCollider::Targets() const {
    std::vector<InteractableObject*> out;
    // Skips references that no longer resolve, and this component itself, since forwarding to
    // itself would recurse without end.
    for (const engine::Ref<InteractableObject>& r : m_Parent)
        if (InteractableObject* c = r.Get(); c && c != this) out.push_back(c);
    return out;
}

// The base is not called, so this component's own m_CanInteract, pressed state and event tables
// play no part; each target applies its own.
void ChildCollider::ActionDown(const glm::vec3& p) {
    for (InteractableObject* c : Targets())
        c->ActionDown(p);
}

void ChildCollider::ActionUp(const glm::vec3& p) {
    for (InteractableObject* c : Targets())
        c->ActionUp(p);
}

void ChildCollider::ActionStay(const glm::vec3& p) {
    for (InteractableObject* c : Targets())
        c->ActionStay(p);
}

// ActionUp above does not lead here. A target that gets the forwarded up decides about a click
// itself, so calling this as well would click twice.
void ChildCollider::ActionClick(const glm::vec3& p) {
    for (InteractableObject* c : Targets())
        c->ActionClick(p);
}

// ---- HoldingObject -------------------------------------------------------------------------------

void HoldingObject::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_OffsetY);
    KIVO_FIELD(v, m_Offset);
    KIVO_FIELD(v, m_Width);
    KIVO_FIELD(v, m_HoldingObjects);
    KIVO_FIELD(v, m_Parent);
}

void HoldingObject::Start() {
    // An already assigned carrier is kept, which makes repeated calls from CanAddObject harmless.
    if (!m_Parent) {
        engine::SceneObject* parent = Owner()->Parent();
        m_Parent = parent ? parent->GetComponent<GravityObject>() : nullptr;
    }
}

bool HoldingObject::CarrierMoving() const {
    const GravityObject* carrier = m_Parent.Get();
    // A holder without a carrier counts as standing still and can take objects.
    return carrier && (carrier->m_IsDraggable || carrier->m_IsFalling);
}

bool HoldingObject::CanAddObject(const engine::SceneObject* g) {
    if (!g) return false;
    // Contacts may begin before the first frame's start-up.
    if (!m_Parent) Start();
    const GravityObject* carrier = m_Parent.Get();
    if (CarrierMoving()) return false;
    // The cast of a null carrier gives null, so a holder without one passes this test.
    if (const auto* inert = dynamic_cast<const InertableObject*>(carrier); inert && inert->m_FreeRide)
        return false;
    const GravityObject* go = g->GetComponent<GravityObject>();
    // m_Pressed limits this to objects a finger has hold of: something that slides or falls into
    // the area without being touched is not taken.
    if (!go || !go->m_Pressed || !go->m_CanBeHolding) return false;
    if (carrier && g == carrier->Owner()) return false;
    return true;
}

bool HoldingObject::IsHolding(const GravityObject* go) const {
    return std::any_of(m_HoldingObjects.begin(), m_HoldingObjects.end(),
                       [go](const engine::Ref<GravityObject>& r) { return r.Get() == go; });
}

void HoldingObject::OnTriggerBegin(engine::Collider2D& other) {
    engine::SceneObject* g = other.Owner();
    if (!CanAddObject(g)) return;
    GravityObject* go = g->GetComponent<GravityObject>();
    // A second collider of the same object begins another contact; this check keeps the list free
    // of duplicates, and AddEvent ignores the repeated key.
    if (!IsHolding(go)) m_HoldingObjects.emplace_back(go);
    const engine::Ref<HoldingObject> self(this);
    const engine::Ref<GravityObject> target(go);
    // Nothing is taken yet; that waits for the release. If several holders are registered, the
    // nearest within kReach and in clear view gets the object: of two at 0.3 and 0.8, the first.
    go->AddEvent(
        ActionType::Up, Owner(),
        [self, target] {
            if (HoldingObject* h = self.Get())
                if (GravityObject* t = target.Get()) h->MoveToHold(t);
        },
        kReach);
}

void HoldingObject::OnTriggerEnd(engine::Collider2D& other) {
    if (CarrierMoving()) return; // what rides on a moving carrier stays registered
    engine::SceneObject* g = other.Owner();
    GravityObject* go = g ? g->GetComponent<GravityObject>() : nullptr;
    if (!go || !go->m_CanBeHolding) return;
    // Also sweeps out entries whose object is gone.
    std::erase_if(m_HoldingObjects,
                  [go](const engine::Ref<GravityObject>& r) { return !r || r.Get() == go; });
    // Only the up event goes. The down event of an object already taken must stay, or the next
    // press could not free it.
    go->RemoveEvent(ActionType::Up, Owner());
}

void HoldingObject::MoveToHold(GravityObject* go) {
    if (!go) return;
    // Gravity and ordering are switched off before the placing tween starts, so they do not
    // compete with it for the position.
    go->EnableGravity(false);
    go->EnableOrder(false);
    // Also keeps TriggerDrag from pushing the object while it is carried.
    go->m_IsHolding = true;
    MoveToHolder(go->Owner());
    const engine::Ref<HoldingObject> self(this);
    const engine::Ref<GravityObject> target(go);
    const engine::Ref<engine::SceneObject> key(Owner());
    // ActionDown ignores distance, so kReach does not limit this event. The up event stays
    // registered too, so an object lifted and dropped again without leaving the area is taken
    // again.
    go->AddEvent(
        ActionType::Down, Owner(),
        [self, target, key] {
            GravityObject* t = target.Get();
            if (!t) return;
            t->EnableGravity(true);
            t->EnableOrder(true);
            t->m_IsHolding = false;
            // Taken off: the next touch anywhere must not release it again.
            t->RemoveEvent(ActionType::Down, key.Get());
            // If the holder itself is gone, the object still has to go back under the current
            // floor.
            if (HoldingObject* h = self.Get())
                h->MoveOutOfHolder(t->Owner());
            else if (App::_Instance)
                t->Owner()->SetParent(App::_Instance->GetCurrentFloorObject());
        },
        kReach);
}

void HoldingObject::MoveToHolder(engine::SceneObject* g) {
    if (!g) return;
    const glm::vec3 h = Owner()->Position();
    glm::vec3 c(0);
    if (const ObjectBottom* bottom = g->GetComponent<ObjectBottom>()) c = bottom->m_Center;
    // With the holder at x = 5, a width of 2 and a shift of 0.5, the area runs from 4.5 to 6.5, so
    // an object with no bottom offset dropped at 7 is brought in to 6.5.
    const float lo = h.x - m_Width / 2 + m_Offset;
    const float hi = h.x + m_Width / 2 + m_Offset;
    // std::clamp needs its lower bound first, and a negative m_Width would swap lo and hi, hence
    // the min and max. In y, a holder at 1 with a surface height of 0.2 and a bottom centre of
    // -0.5 gives 1.7.
    const glm::vec3 target(std::clamp(g->Position().x - c.x, std::min(lo, hi), std::max(lo, hi)),
                           h.y + m_OffsetY - c.y, h.z + kHeldDepthOffset);
    // Parent first and tween in the holder's space: a carrier that moves meanwhile takes it along.
    g->SetParent(Owner());
    engine::TweenLocalPosition::Begin(g, kPlaceDuration, Owner()->InverseTransformPoint(target));
}

void HoldingObject::MoveOutOfHolder(engine::SceneObject* g) {
    if (!g) return;
    engine::SceneObject* floor = App::_Instance ? App::_Instance->GetCurrentFloorObject() : nullptr;
    if (!floor) {
        WarnOnce(this, "no floor root",
                 "HoldingObject on '" + Owner()->Path() + "': no current floor root to put '" + g->Name() +
                     "' back under; it stays on the holder");
        return;
    }
    // The placing tween may still run; the object is free now.
    for (engine::TweenLocalPosition* t : g->GetComponents<engine::TweenLocalPosition>())
        t->SetEnabled(false);
    // The tween's goal was in the holder's local space and would mean a different spot under the
    // floor, so the tweens are stopped before the parent changes.
    g->SetParent(floor);
}

} // namespace kivo
