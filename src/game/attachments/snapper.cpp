/*
 * Lets holders take dragged objects by hanging touch events on them. Contact with a holder's
 * trigger makes it offer itself, which registers an Up event on the dragged object. Letting go
 * runs that event: the object is parented to the holder, tweened into place and given a Down
 * event. The next touch runs that one, which returns the object to its floor and makes a new
 * offer. m_HoldingObject and m_SnapObject on the holder and m_Parent on the object form one link
 * and have to change together; Update compares it with the real parent and drops it when the
 * object has gone elsewhere.
 */
#include "game/attachments/snapper.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/tween/tween_transform.h"
#include "game/characters/character.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/world/gravity_object.h"

namespace kivo {

KIVO_COMPONENT(Snapper);
KIVO_COMPONENT(SnapperHolder);
KIVO_COMPONENT(SnapperHolderDistance);
KIVO_COMPONENT(PotatoSnapper);
KIVO_COMPONENT(JumpRopeHolder);
KIVO_COMPONENT(FlagSnapper);

namespace {

// Does nothing for an object without a GravityObject, so callers need not test for one;
// EnableOrderOf treats OrderedObject the same way.
void EnableGravityOf(engine::SceneObject* obj, bool value) {
    if (auto* g = obj->GetComponent<GravityObject>()) g->EnableGravity(value);
}

void EnableOrderOf(engine::SceneObject* obj, bool value) {
    if (auto* o = obj->GetComponent<OrderedObject>()) o->EnableOrder(value);
}

// An index outside m_FloorObjects, or an entry that is empty, falls back to the current floor.
// With three floor objects, floor 3 and the unknown floor -1 both end there. Null comes back when
// there is no App or no current floor object, so callers test the result.
engine::SceneObject* FloorObjectOf(int floor) {
    App* app = App::_Instance;
    const CameraControll* cam = app ? app->m_Camera.Get() : nullptr;
    if (cam && floor >= 0 && floor < (int)cam->m_FloorObjects.size())
        if (engine::SceneObject* f = cam->m_FloorObjects[size_t(floor)].Get()) return f;
    return app ? app->GetCurrentFloorObject() : nullptr;
}

} // namespace

// ---- Snapper ---------------------------------------------------------------------------------------

void Snapper::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Parent);
    KIVO_FIELD(v, m_Offset);
}

void FlagSnapper::ActionDown(const glm::vec3& mousePosition) {
    InteractableObject::ActionDown(mousePosition);
    // The base handles the touch first, so the floor is the parent that remains whatever the base
    // did. Without a floor object the flag keeps its parent.
    if (engine::SceneObject* floor = FloorObjectOf(m_PFloor)) Owner()->SetParent(floor);
}

// ---- SnapperHolder ---------------------------------------------------------------------------------

void SnapperHolder::Fields(engine::FieldVisitor& v) {
    // m_Timers is not visited: it is running state that the trigger calls build up again.
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_MyOffset);
    KIVO_FIELD(v, m_HoldingObject);
    KIVO_FIELD(v, m_SnapTags);
    KIVO_FIELD(v, m_SnapName);
    KIVO_FIELD(v, m_SnapObject);
}

bool SnapperHolder::Matches(const engine::SceneObject& obj) const {
    // With tags the name does not count at all: a "Hat" named like the slot's object is no match.
    if (!m_SnapTags.empty())
        return std::find(m_SnapTags.begin(), m_SnapTags.end(), obj.Tag()) != m_SnapTags.end();
    // With neither tags nor a name the holder accepts nothing; without the empty test it would
    // match objects that have no name.
    return !m_SnapName.empty() && obj.Name() == m_SnapName;
}

bool SnapperHolder::HasChild(const engine::SceneObject* t) const {
    return t && t->Parent() == Owner();
}

engine::SceneObject* SnapperHolder::FloorObject() {
    // -1 means the floor is not known yet, so it is looked up from the holder's position. If it is
    // still -1 afterwards, FloorObjectOf gives the current floor's object.
    if (m_PFloor == -1) FindFloor(Owner()->Position());
    return FloorObjectOf(m_PFloor);
}

void SnapperHolder::OnStartup() {
    InteractableObject::OnStartup();
    // A holder filled in the scene goes through the same SnapDelegate as a drop, without the
    // sound. The extra Up event puts the held object back in place if it is let go while the
    // holder still counts as filled; a normal release removes that event first, through
    // RemoveSnapDelegate.
    if (Snapper* preset = m_SnapObject.Get()) {
        SnapDelegate(preset, false);
        const engine::Ref<SnapperHolder> self(this);
        preset->AddEvent(
            ActionType::Up, Owner(),
            [self] {
                SnapperHolder* h = self.Get();
                if (h && h->m_HoldingObject)
                    if (Snapper* held = h->m_SnapObject.Get()) h->SnapDelegate(held, true);
            },
            kReach);
    }
    // A kinematic body is not moved by gravity or forces, so the slot stays put when objects touch
    // it.
    if (auto* body = GetComponent<engine::Rigidbody2D>())
        body->SetBodyType(engine::RigidbodyType2D::Kinematic);
}

// ---- offers ----------------------------------------------------------------------------------------

void SnapperHolder::OnTriggerBegin(engine::Collider2D& other) {
    OfferTo(other.Owner());
}

void SnapperHolder::OnTriggerStay(engine::Collider2D& other) {
    engine::SceneObject* obj = other.Owner();
    if (!obj) return;
    // Entries of destroyed objects go before the search, so the list does not grow with dead ones.
    std::erase_if(m_Timers, [](const Waiting& w) { return !w.m_Object; });
    auto it = std::find_if(m_Timers.begin(), m_Timers.end(),
                           [obj](const Waiting& w) { return w.m_Object.Get() == obj; });
    if (it == m_Timers.end()) {
        m_Timers.push_back({engine::Ref<engine::SceneObject>(obj), 0});
        it = m_Timers.end() - 1;
    }
    // A new entry starts at 0, which is not below 0, so the first call only counts down and the
    // second makes the offer. After that the wait is kReofferSeconds: with a fixed step of 0.02 s,
    // 0.7 s is about 36 calls. This catches an object that was not pressed when it entered and is
    // picked up inside.
    if (it->m_Timer < 0) {
        OfferTo(obj);
        it->m_Timer = kReofferSeconds;
    } else {
        it->m_Timer -= engine::Time::FixedDeltaTime();
    }
}

void SnapperHolder::OnTriggerEnd(engine::Collider2D& other) {
    engine::SceneObject* obj = other.Owner();
    if (!obj) return;
    std::erase_if(m_Timers, [obj](const Waiting& w) { return !w.m_Object || w.m_Object.Get() == obj; });
    // A pressed object that leaves takes its Up event off with it, so letting go outside does not
    // snap. While the holder is filled nothing is undone here, which keeps the held object's Down
    // event.
    if (!Matches(*obj) || m_HoldingObject) return;
    Snapper* snapper = obj->GetComponent<Snapper>();
    if (snapper && snapper->m_Pressed) RemoveSnapDelegate(snapper);
}

void SnapperHolder::OfferTo(engine::SceneObject* obj) {
    // An offer needs an empty holder, a match and a finger on the object, so things that merely
    // fall through the trigger are ignored. ReleaseStep relies on RemoveSnapDelegate to meet the
    // first condition and to move the object out from under the holder before it calls this.
    if (!obj || m_HoldingObject || !Matches(*obj)) return;
    Snapper* snapper = obj->GetComponent<Snapper>();
    if (!snapper || !snapper->m_Pressed || HasChild(obj)) return;
    // A holder that rides on an object never takes that object.
    const engine::SceneObject* parent = Owner()->Parent();
    if (parent && (obj == parent || obj == parent->Parent())) return;
    AddSnappEvent(snapper);
}

void SnapperHolder::AddSnappEvent(Snapper* snapper) {
    // The event may run long after this call, so it holds Refs and checks both ends instead of
    // keeping raw pointers to objects that could be gone.
    const engine::Ref<SnapperHolder> self(this);
    const engine::Ref<Snapper> ref(snapper);
    snapper->AddEvent(
        ActionType::Up, Owner(),
        [self, ref] {
            SnapperHolder* h = self.Get();
            Snapper* s = ref.Get();
            if (!h || !s || !h->Owner()->ActiveInHierarchy()) return;
            // Offered before another object filled it: the holder keeps what it has and this one falls.
            if (h->m_HoldingObject && h->m_SnapObject.Get() != s) return;
            h->SnapDelegate(s, true);
            // SnapDelegate may refuse (a distance holder): the hook is for a real snap only.
            if (h->m_SnapObject.Get() == s) h->OnSnapped(s->Owner());
        },
        OfferReach());
}

// ---- holding ---------------------------------------------------------------------------------------

void SnapperHolder::SnapDelegate(Snapper* snapper, bool withSound) {
    if (!snapper) return;
    engine::SceneObject* obj = snapper->Owner();
    // Gravity and depth ordering go off before the move, or they would work against the tween and
    // the fixed depth of a held object.
    EnableGravityOf(obj, false);
    EnableOrderOf(obj, false);
    m_HoldingObject = true;
    MoveToHolder(obj, snapper->m_Offset + m_MyOffset, withSound);
    AddReleaseEvent(snapper);
    m_SnapObject = snapper;
    snapper->m_Parent = this;
}

void SnapperHolder::AddReleaseEvent(Snapper* snapper) {
    const engine::Ref<SnapperHolder> self(this);
    const engine::Ref<Snapper> ref(snapper);
    snapper->AddEvent(
        ActionType::Down, Owner(),
        [self, ref] {
            SnapperHolder* h = self.Get();
            Snapper* s = ref.Get();
            if (h && s) h->ReleaseStep(s);
        },
        kReach);
}

void SnapperHolder::ReleaseStep(Snapper* snapper) {
    engine::SceneObject* obj = snapper->Owner();
    // The hook runs while the object is still linked to the holder. The new offer comes last,
    // because OfferTo refuses a holder that is filled.
    OnReleased(obj);
    RemoveSnapDelegate(snapper);
    OfferTo(obj);
}

glm::vec3 SnapperHolder::HeldPosition(const engine::SceneObject* obj, const glm::vec3& offset) const {
    glm::vec3 bottom(0);
    if (const auto* b = obj->GetComponent<ObjectBottom>()) bottom = b->m_Center;
    const glm::vec3 h = Owner()->Position();
    // Subtracting the bottom centre puts the object's foot, not its origin, on the holder. Holder
    // (2, 3, 1), bottom (0, -0.5, 0) and no offset give (2, 3.5, 0.9).
    return glm::vec3(h.x, h.y, h.z - kHeldDepth) - bottom + offset;
}

void SnapperHolder::MoveToHolder(engine::SceneObject* obj, const glm::vec3& offset, bool withSound) {
    if (!obj) return;
    const glm::vec3 target = HeldPosition(obj, offset);
    obj->SetParent(Owner(), true);
    // Tweened in the holder's own space, so a holder that is carried meanwhile takes the object along.
    engine::TweenLocalPosition* t =
        engine::TweenLocalPosition::Begin(obj, kMoveSeconds, Owner()->InverseTransformPoint(target));
    if (!t) return;
    t->method = engine::TweenMethod::EaseInOut;
    // Cleared even for a silent snap, so the tween cannot keep a sound callback it already
    // carried.
    t->onFinished = nullptr;
    if (withSound)
        t->onFinished = [] {
            if (App* app = App::_Instance)
                if (SoundManager* s = app->m_Sounds.Get()) s->PlayOneShot(SoundType::WearClothes);
        };
}

void SnapperHolder::RemoveSnapDelegate(Snapper* snapper) {
    if (!snapper) return;
    engine::SceneObject* obj = snapper->Owner();
    snapper->RemoveEvent(ActionType::Up, Owner());
    snapper->RemoveEvent(ActionType::Down, Owner());
    // A doll in the strip has its parent, gravity and ordering set by the strip, so they are left
    // alone. An inactive doll is not moved either. In both cases the events and links still go.
    const Character* doll = obj->GetComponent<Character>();
    bool relink = true;
    if (doll && doll->m_InGUI) relink = false;
    if (doll && !obj->ActiveInHierarchy()) {
        engine::Log("cannot change parrent");
        relink = false;
    }
    if (relink) {
        // The placing tween may still run; the object is free now.
        for (engine::TweenLocalPosition* t : obj->GetComponents<engine::TweenLocalPosition>())
            t->SetEnabled(false);
        if (engine::SceneObject* floor = FloorObject()) obj->SetParent(floor, true);
        EnableOrderOf(obj, true);
        EnableGravityOf(obj, true);
    }
    // Another holder may have taken the object already; its link is kept. In the same way the
    // holder is emptied only for the object it holds, or when it has no object linked.
    if (snapper->m_Parent.Get() == this) snapper->m_Parent = nullptr;
    if (m_SnapObject.Get() == snapper || !m_SnapObject) {
        m_SnapObject = nullptr;
        m_HoldingObject = false;
    }
}

void SnapperHolder::Update() {
    if (m_HoldingObject) ForgetDeparted();
}

void SnapperHolder::ForgetDeparted() {
    Snapper* held = m_SnapObject.Get();
    // Being a direct child is the proof of being held. Anything that reparents the object ends the
    // hold on the next Update.
    if (held && HasChild(held->Owner())) return;
    // Taken some other way (another receiver's touch event ran instead of ours, or it was destroyed):
    // the holder is empty again, and an object now in the finger falls when let go.
    if (held) {
        held->RemoveEvent(ActionType::Up, Owner());
        held->RemoveEvent(ActionType::Down, Owner());
        if (held->m_Parent.Get() == this) held->m_Parent = nullptr;
        // Only an object under a finger gets gravity and ordering back here; otherwise the new
        // taker decides them, and switching them on could pull the object out of its new place.
        if (held->m_Pressed) {
            EnableOrderOf(held->Owner(), true);
            EnableGravityOf(held->Owner(), true);
        }
        engine::Log("'" + Owner()->Path() + "' lets go of '" + held->Owner()->Name() + "', taken elsewhere");
    }
    m_SnapObject = nullptr;
    m_HoldingObject = false;
}

// ---- kinds -----------------------------------------------------------------------------------------

void SnapperHolderDistance::Fields(engine::FieldVisitor& v) {
    SnapperHolder::Fields(v);
    KIVO_FIELD(v, m_MinDistance);
}

void SnapperHolderDistance::SnapDelegate(Snapper* snapper, bool withSound) {
    if (!snapper) return;
    // Depth is left out of the distance. With m_MinDistance 1, an object 0.6 away on both axes
    // (0.85) is taken and one 0.8 away on both (1.13) is refused. A refusal returns before
    // anything is changed.
    const glm::vec2 d = glm::vec2(Owner()->Position()) - glm::vec2(snapper->Owner()->Position());
    if (glm::length(d) > m_MinDistance) return;
    SnapperHolder::SnapDelegate(snapper, withSound);
}

void SnapperHolderDistance::ReleaseStep(Snapper* snapper) {
    // Done ahead of the base step, so ordering comes back even for a doll that RemoveSnapDelegate
    // does not relink, and OnReleased already sees the holder as empty.
    EnableOrderOf(snapper->Owner(), true);
    m_HoldingObject = false;
    SnapperHolder::ReleaseStep(snapper);
}

// Runs from the drop event, not from SnapDelegate, so a potato that the scene places in the holder
// does not pass through here at startup.
void PotatoSnapper::OnSnapped(engine::SceneObject* obj) {
    if (!obj) return;
    if (auto* box = obj->GetComponent<engine::BoxCollider2D>()) box->SetEnabled(false);
}

} // namespace kivo
