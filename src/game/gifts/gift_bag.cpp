/*
 * Lets a shopping bag and a recycling bin take things that are let go over them. Touching the
 * trigger hangs an Up event on the thing, keyed by the taker's own object, and leaving the trigger
 * removes it. When the event fires, gravity and touch are switched off and tweens carry the thing,
 * each step starting the next from onFinished. The bag ends by making the thing its child with a
 * Down event that gives it back; the bin ends by destroying it. Disabling either one finishes
 * pending steps at once, so its list must hold a thing before its tween starts.
 */
#include "game/gifts/gift_bag.h"

#include <algorithm>

#include "engine/animation/legacy_animation.h"
#include "engine/core/registry.h"
#include "engine/physics/collider2d.h"
#include "engine/render/renderers.h"
#include "engine/tween/tween_transform.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/gifts/gift_machine.h"
#include "game/wardrobe/clothes_item.h"

namespace kivo {

KIVO_COMPONENT(InBagPosition);
KIVO_COMPONENT(GiftBag);
KIVO_COMPONENT(RecyclingBin);

namespace {

// Null without an App or a sound manager, so callers test the result and simply stay silent.
SoundManager* Sounds() {
    return App::_Instance ? App::_Instance->m_Sounds.Get() : nullptr;
}

// Begin and Stay go through this filter, so nothing that is being destroyed is offered. The End
// handlers read the owner directly, because an event may have to come off such an object too.
engine::SceneObject* OwnerOf(engine::Collider2D& other) {
    engine::SceneObject* o = other.Owner();
    return o && !o->IsDestroying() ? o : nullptr;
}

bool Dragged(const engine::SceneObject* obj) {
    const GravityObject* g = obj ? obj->GetComponent<GravityObject>() : nullptr;
    return g && g->m_IsDraggable;
}

/// The point `lift` above `point` at which an object's bottom centre arrives, at the object's own depth.
glm::vec3 Above(const engine::SceneObject* obj, const engine::SceneObject* point, float lift) {
    // The bottom's offset is taken off so that the bottom, not the pivot, meets the target. With
    // the point at y 2, lift 0.8 and m_Center.y -0.5, the object goes to y 3.3. Without an
    // ObjectBottom the pivot itself is aimed.
    const ObjectBottom* bottom = obj->GetComponent<ObjectBottom>();
    const float below = bottom ? bottom->m_Center.y : 0;
    const glm::vec3 at = point->Position();
    return {at.x, at.y + lift - below, obj->Position().z};
}

// Covers every tween on the object, whether it moves, turns or scales. The callbacks go first, so
// a step that was cut short cannot start the one after it.
void StopTweens(engine::SceneObject* obj) {
    for (engine::Tween* t : obj->GetComponents<engine::Tween>()) {
        t->onFinished = nullptr;
        t->ClearOnFinished();
        t->SetEnabled(false);
    }
}

/// The root of floor `floor` (the current floor's when it is not known).
engine::SceneObject* FloorRoot(int floor) {
    App* app = App::_Instance;
    const CameraControll* cam = app ? app->m_Camera.Get() : nullptr;
    // A floor number below zero or past the list, and a slot that is empty, both fall through to
    // the current floor. Without an App the result is null.
    if (cam && floor >= 0 && floor < int(cam->m_FloorObjects.size()))
        if (engine::SceneObject* o = cam->m_FloorObjects[size_t(floor)].Get()) return o;
    return app ? app->GetCurrentFloorObject() : nullptr;
}

} // namespace

void InBagPosition::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Position);
    KIVO_FIELD(v, m_Rotation);
}

// ---- GiftBag -------------------------------------------------------------------------------------

void GiftBag::Fields(engine::FieldVisitor& v) {
    GravityObject::Fields(v);
    KIVO_FIELD(v, m_Counter);
    KIVO_FIELD(v, m_EmptySpriteBackground);
    KIVO_FIELD(v, m_EmptySprite);
    KIVO_FIELD(v, m_FullSpriteBackground);
    KIVO_FIELD(v, m_FullSprite);
    KIVO_FIELD(v, m_InMashinePosition);
}

engine::SpriteRenderer* GiftBag::Background() const {
    engine::SceneObject* bg = Owner()->Find("Background");
    return bg ? bg->GetComponent<engine::SpriteRenderer>() : nullptr;
}

void GiftBag::OnStartup() {
    GravityObject::OnStartup();
    // A reference that is already set wins; the child is looked up by name only when there is
    // none.
    if (!m_InMashinePosition) m_InMashinePosition = FindChildOnce(Owner(), "MovePosition");
    // The empty look is whatever the two renderers show at startup, and it replaces values set
    // through Fields. It has to be read before MakeBagFull changes the sprites, since MakeBagEmpty
    // puts these back.
    if (auto* own = GetComponent<engine::SpriteRenderer>()) m_EmptySprite = own->m_Sprite;
    if (engine::SpriteRenderer* bg = Background()) m_EmptySpriteBackground = bg->m_Sprite;
}

// Returns the thing's GravityObject as the yes, null as the no. InBagPosition is required because
// Pack takes the resting place and rotation from it.
GravityObject* GiftBag::Packable(engine::SceneObject* obj) {
    if (!obj || obj->IsDestroying() || !obj->GetComponent<InBagPosition>()) return nullptr;
    GravityObject* g = obj->GetComponent<GravityObject>();
    if (!g || !g->m_CanMakeGift || g->IsCharacter() || HoldsDoll(*obj)) return nullptr;
    if (obj->GetComponent<GiftBag>()) return nullptr; // a bag in a bag is never seen again
    return g;
}

// Checks every GravityObject on the bag's object, the bag itself being one of them; a single one
// dragged or falling is enough.
bool GiftBag::IsMoving() const {
    for (const GravityObject* g : Owner()->GetComponents<GravityObject>())
        if (g->m_IsDraggable || g->m_IsFalling) return true;
    return false;
}

// The pointer leads into m_Packed and is good only until an entry is added or erased. Copy what is
// needed before changing the list.
GiftBag::Packed* GiftBag::Find(const engine::SceneObject* obj) {
    for (Packed& p : m_Packed)
        if (p.m_Object.Get() == obj) return &p;
    return nullptr;
}

// Packed things stay listed with m_Arriving false, so the list's size would count them too.
int GiftBag::PendingCount() const {
    return int(std::count_if(m_Packed.begin(), m_Packed.end(), [](const Packed& p) {
        const engine::SceneObject* o = p.m_Object.Get();
        return p.m_Arriving && o && !o->IsDestroying();
    }));
}

void GiftBag::Offer(engine::SceneObject* obj) {
    // Carried over things, the bag packs nothing: only what is let go over a bag that lies still.
    if (IsMoving() || obj == Owner() || obj->IsChildOf(Owner())) return;
    GravityObject* g = Packable(obj);
    // A listed thing is either gliding in or already inside, so it gets no second offer.
    if (!g || Find(obj)) return;
    const engine::Ref<GiftBag> self(this);
    const engine::Ref<GravityObject> what(g);
    // The bag's object is the key under which OnTriggerEnd and PrepearToMoveToMashine remove this
    // event again. The callback holds Refs and checks both, as either object may be gone by the
    // time of release.
    g->AddEvent(
        ActionType::Up, Owner(),
        [self, what] {
            GiftBag* bag = self.Get();
            GravityObject* o = what.Get();
            // Picked up after the offer, the bag is no place to put things into.
            if (bag && o && !bag->IsMoving()) bag->PrepearToMoveToMashine(o);
        },
        kTakeReach);
}

void GiftBag::OnTriggerBegin(engine::Collider2D& other) {
    if (engine::SceneObject* obj = OwnerOf(other)) Offer(obj);
}

void GiftBag::OnTriggerStay(engine::Collider2D& other) {
    // Picked up inside the opening (or once the bag came to rest over it), it is offered again.
    engine::SceneObject* obj = OwnerOf(other);
    if (obj && Dragged(obj)) Offer(obj);
}

void GiftBag::OnTriggerEnd(engine::Collider2D& other) {
    engine::SceneObject* obj = other.Owner();
    GravityObject* g = obj ? obj->GetComponent<GravityObject>() : nullptr;
    if (g && g->m_CanMakeGift) g->RemoveEvent(ActionType::Up, Owner());
}

// Without an opening, or with the thing already listed, only the Up event is removed and the thing
// behaves as after any other release.
void GiftBag::PrepearToMoveToMashine(GravityObject* g) {
    engine::SceneObject* obj = g->Owner();
    g->RemoveEvent(ActionType::Up, Owner());
    const engine::SceneObject* opening = m_InMashinePosition.Get();
    if (!opening || Find(obj)) return;
    // Stays off through the glide and the slide, so a finger cannot grab the thing halfway; Pack
    // turns it on again.
    SetCanInteract(*obj, false);
    g->EnableGravity(false);
    // Pack accepts only a listed, arriving entry, so this comes before the tween. The zero
    // rotation is a placeholder until Pack reads the real one.
    m_Packed.push_back({engine::Ref<engine::SceneObject>(obj), glm::vec3(0), true});
    engine::TweenPosition* t =
        engine::TweenPosition::Begin(obj, kMoveSeconds, Above(obj, opening, kApproachLift));
    if (!t) return;
    t->method = engine::TweenMethod::EaseInOut;
    const engine::Ref<GiftBag> self(this);
    const engine::Ref<GravityObject> what(g);
    t->onFinished = [self, what] {
        if (GiftBag* bag = self.Get())
            if (GravityObject* o = what.Get()) bag->MoveToMashine(o);
    };
}

void GiftBag::MoveToMashine(GravityObject* g) {
    Pack(g, false);
}

// Reached from the end of the glide, where the thing then slides into place, and from OnDisable
// with at_once, where it is put there directly.
void GiftBag::Pack(GravityObject* g, bool at_once) {
    engine::SceneObject* obj = g->Owner();
    Packed* entry = Find(obj);
    // Clearing m_Arriving makes this a one-time step: a late second call finds the entry settled
    // and cannot raise m_Counter again.
    if (!entry || !entry->m_Arriving) return;
    entry->m_Arriving = false;
    // Raised before MakeBagFull, which reads the new value to tell the first thing from later
    // ones.
    ++m_Counter;
    MakeBagFull();
    obj->SetParent(Owner());
    if (const engine::SceneObject* opening = m_InMashinePosition.Get()) {
        glm::vec3 p = obj->Position();
        p.z = opening->Position().z;
        obj->SetPosition(p);
    }
    // Read after SetParent, so it is relative to the bag, and before the turn below changes it.
    // TakeOut restores this rotation.
    entry->m_Rotation = obj->LocalEulerAngles();
    const InBagPosition* place = obj->GetComponent<InBagPosition>();
    const glm::vec3 position = place ? place->m_Position : glm::vec3(0);
    const glm::vec3 rotation = place ? place->m_Rotation : glm::vec3(0);
    if (auto* clothes = obj->GetComponent<ClothesSnapper>()) clothes->EnablePackedObject(true);
    const engine::Ref<GiftBag> self(this);
    const engine::Ref<engine::SceneObject> what(obj);
    // A touch on the packed thing takes it out. The event sits on the thing but is keyed by the
    // bag's object, and TakeOut removes it by that key.
    g->AddEvent(
        ActionType::Down, Owner(),
        [self, what] {
            GiftBag* bag = self.Get();
            engine::SceneObject* o = what.Get();
            if (bag && o) bag->TakeOut(o);
        },
        kTakeOutReach);
    if (at_once) {
        // The glide may still be running and would pull the thing away from the place set next.
        StopTweens(obj);
        obj->SetLocalPosition(position);
        obj->SetLocalEulerAngles(rotation);
        SetCanInteract(*obj, true);
        return;
    }
    if (engine::TweenLocalPosition* t = engine::TweenLocalPosition::Begin(obj, kMoveSeconds, position)) {
        t->method = engine::TweenMethod::EaseInOut;
        // Holds only the thing, since giving back its touch needs nothing from the bag.
        t->onFinished = [what] {
            if (engine::SceneObject* o = what.Get()) SetCanInteract(*o, true);
        };
    }
    if (engine::TweenRotation* r = engine::TweenRotation::Begin(obj, kMoveSeconds, rotation))
        r->method = engine::TweenMethod::Linear;
}

void GiftBag::TakeOut(engine::SceneObject* obj) {
    Packed* entry = Find(obj);
    // Copied out before the erase below, which leaves entry dangling. A thing that is not listed
    // keeps its present rotation.
    const glm::vec3 rotation = entry ? entry->m_Rotation : obj->LocalEulerAngles();
    std::erase_if(m_Packed, [obj](const Packed& p) {
        const engine::SceneObject* o = p.m_Object.Get();
        return !o || o->IsDestroying() || o == obj;
    });
    // A slide or turn still under way would drag the thing back to its place in the bag.
    StopTweens(obj);
    obj->SetLocalEulerAngles(rotation);
    if (GravityObject* g = obj->GetComponent<GravityObject>()) {
        g->EnableGravity(true);
        g->RemoveEvent(ActionType::Down, Owner());
    }
    if (engine::SceneObject* floor = FloorRoot(m_PFloor)) obj->SetParent(floor);
    // The test keeps m_Counter from going below zero. From 2 to 1 the bag still shows full; from 1
    // to 0 it turns empty.
    if (m_Counter > 0 && --m_Counter == 0) MakeBagEmpty();
}

void GiftBag::MakeBagFull() {
    // Pack has already counted the thing, so 1 means the first one in; later ones make no sound
    // here.
    if (m_Counter <= 1)
        if (SoundManager* s = Sounds()) s->PlayOneShot(SoundType::ClothesPick);
    // Own sprite and background are swapped independently, and one without a full sprite keeps its
    // present picture.
    if (m_FullSprite)
        if (auto* own = GetComponent<engine::SpriteRenderer>()) own->m_Sprite = m_FullSprite;
    if (m_FullSpriteBackground)
        if (engine::SpriteRenderer* bg = Background()) bg->m_Sprite = m_FullSpriteBackground;
}

void GiftBag::MakeBagEmpty() {
    if (SoundManager* s = Sounds()) s->PlayOneShot(SoundType::DropClothes);
    if (m_EmptySprite)
        if (auto* own = GetComponent<engine::SpriteRenderer>()) own->m_Sprite = m_EmptySprite;
    if (m_EmptySpriteBackground)
        if (engine::SpriteRenderer* bg = Background()) bg->m_Sprite = m_EmptySpriteBackground;
}

void GiftBag::OnDisable() {
    GravityObject::OnDisable();
    if (Owner()->IsDestroying()) return;
    // Copies: packing changes the list.
    const std::vector<Packed> packed = m_Packed;
    for (const Packed& p : packed) {
        engine::SceneObject* obj = p.m_Object.Get();
        if (!obj || obj->IsDestroying()) continue;
        // Pack does the whole arrival: it counts the thing, parents it and sets it in place
        // without tweens, which would not get to finish on a sleeping floor.
        if (p.m_Arriving) {
            if (GravityObject* g = obj->GetComponent<GravityObject>()) Pack(g, true);
        } else if (obj->IsChildOf(Owner())) {
            // Still sliding into place: it is there at once.
            const InBagPosition* place = obj->GetComponent<InBagPosition>();
            StopTweens(obj);
            if (place) {
                obj->SetLocalPosition(place->m_Position);
                obj->SetLocalEulerAngles(place->m_Rotation);
            }
            SetCanInteract(*obj, true);
        }
    }
    // Settled things stay listed, so they can still be taken out when the floor is back; only
    // entries whose object is gone are dropped.
    std::erase_if(m_Packed, [](const Packed& p) { return !p.m_Object.Get(); });
}

// ---- RecyclingBin --------------------------------------------------------------------------------

void RecyclingBin::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_InMashinePosition);
    KIVO_FIELD(v, m_PreInMashinePosition);
}

void RecyclingBin::OnStartup() {
    InteractableObject::OnStartup();
    // The names run against the route: a thing goes to MovePosition over the opening first, then
    // down to MovePosition2.
    if (!m_InMashinePosition) m_InMashinePosition = FindChildOnce(Owner(), "MovePosition2");
    if (!m_PreInMashinePosition) m_PreInMashinePosition = FindChildOnce(Owner(), "MovePosition");
}

GravityObject* RecyclingBin::Recyclable(engine::SceneObject* obj) {
    if (!obj || obj->IsDestroying()) return nullptr;
    GravityObject* g = obj->GetComponent<GravityObject>();
    if (!g || !g->m_CanRecycle || g->IsCharacter() || HoldsDoll(*obj)) return nullptr;
    return g;
}

int RecyclingBin::PendingCount() const {
    // Entries are not taken out one by one as things vanish, so the ones that are gone have to be
    // skipped here.
    return int(std::count_if(m_Swallowing.begin(), m_Swallowing.end(),
                             [](const engine::Ref<engine::SceneObject>& r) {
                                 const engine::SceneObject* o = r.Get();
                                 return o && !o->IsDestroying();
                             }));
}

void RecyclingBin::Offer(engine::SceneObject* obj) {
    GravityObject* g = Recyclable(obj);
    if (!g) return;
    const engine::Ref<RecyclingBin> self(this);
    const engine::Ref<GravityObject> what(g);
    g->AddEvent(
        ActionType::Up, Owner(),
        [self, what] {
            if (RecyclingBin* bin = self.Get())
                if (GravityObject* o = what.Get()) bin->PreMoveToMashine(o);
        },
        kTakeReach);
}

void RecyclingBin::OnTriggerBegin(engine::Collider2D& other) {
    if (engine::SceneObject* obj = OwnerOf(other)) Offer(obj);
}

void RecyclingBin::OnTriggerStay(engine::Collider2D& other) {
    engine::SceneObject* obj = OwnerOf(other);
    if (obj && Dragged(obj)) Offer(obj);
}

void RecyclingBin::OnTriggerEnd(engine::Collider2D& other) {
    engine::SceneObject* obj = other.Owner();
    if (GravityObject* g = obj ? obj->GetComponent<GravityObject>() : nullptr)
        g->RemoveEvent(ActionType::Up, Owner());
}

void RecyclingBin::PreMoveToMashine(GravityObject* g) {
    engine::SceneObject* obj = g->Owner();
    g->RemoveEvent(ActionType::Up, Owner());
    const engine::SceneObject* opening = m_PreInMashinePosition.Get();
    // Asked again at release, because the answer may have changed since contact, for instance when
    // a doll has got onto the thing.
    if (!opening || !Recyclable(obj)) return;
    // On its way in it is the bin's: a finger must not pull it out of the tweens.
    SetCanInteract(*obj, false);
    g->EnableGravity(false);
    // Listed from here on so that OnDisable can destroy it if the tweens never finish.
    m_Swallowing.emplace_back(obj);
    // Shrinks to 0.6 in the same 0.4 seconds as the move. Only the move carries the callback, so
    // the next step starts once.
    engine::TweenScale::Begin(obj, kMoveSeconds, glm::vec3(kOpeningScale));
    engine::TweenPosition* t = engine::TweenPosition::Begin(obj, kMoveSeconds, opening->Position());
    if (!t) return;
    t->method = engine::TweenMethod::EaseInOut;
    const engine::Ref<RecyclingBin> self(this);
    const engine::Ref<GravityObject> what(g);
    t->onFinished = [self, what] {
        if (RecyclingBin* bin = self.Get())
            if (GravityObject* o = what.Get()) bin->MoveToMashine(o);
    };
}

void RecyclingBin::MoveToMashine(GravityObject* g) {
    engine::SceneObject* obj = g->Owner();
    if (engine::SceneObject* clip = Owner()->Find("RecyclingBin"))
        if (auto* anim = clip->GetComponent<engine::LegacyAnimation>()) {
            anim->Stop();
            anim->Play();
        }
    // This tween sits on the bin itself. Rewinding it before enabling makes the bounce play in
    // full for each thing swallowed.
    if (auto* bounce = GetComponent<engine::TweenScale>()) {
        bounce->ResetToBeginning();
        bounce->SetEnabled(true);
    }
    if (SoundManager* s = Sounds()) s->PlayOneShot(SoundType::RecycleBin);
    const engine::SceneObject* inside = m_InMashinePosition.Get();
    // With no point to sink to, the thing is destroyed right here.
    if (!inside) {
        engine::Destroy(obj);
        return;
    }
    glm::vec3 p = obj->Position();
    // Takes the inner point's depth at once, so the tween that follows changes only x and y.
    p.z = inside->Position().z;
    obj->SetPosition(p);
    engine::TweenScale::Begin(obj, kMoveSeconds, glm::vec3(kGoneScale));
    engine::TweenPosition* t = engine::TweenPosition::Begin(obj, kMoveSeconds, inside->Position());
    if (!t) return;
    t->method = engine::TweenMethod::EaseInOut;
    const engine::Ref<engine::SceneObject> what(obj);
    // Holds only the thing, so the destruction does not depend on the bin still being there.
    t->onFinished = [what] {
        if (engine::SceneObject* o = what.Get()) engine::Destroy(o);
    };
}

void RecyclingBin::OnDisable() {
    InteractableObject::OnDisable();
    // What the tweens would have destroyed at their end is destroyed now; things already on their
    // way out are not destroyed twice.
    for (const engine::Ref<engine::SceneObject>& r : m_Swallowing)
        if (engine::SceneObject* o = r.Get(); o && !o->IsDestroying()) engine::Destroy(o);
    m_Swallowing.clear();
}

} // namespace kivo
