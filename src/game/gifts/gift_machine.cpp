/*
 * Wraps a thing let go over the machine into a gift box on a belt, and lets a tap burst the box to
 * give the thing back. A release starts a glide above the opening, then a shrink, and the end of
 * the shrink calls CreateGift, which hides the thing as an inactive child of a copied template.
 * m_Incoming holds things until they are wrapped and m_Riding holds gifts sent along the belt. The
 * box keeps the thing and its former scale, which Open needs to restore it. Disabling the machine
 * completes whatever is pending, while disabling a bursting box calls the burst off.
 */
#include "game/gifts/gift_machine.h"

#include <algorithm>
#include <random>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/render/renderers.h"
#include "engine/scene/instantiate.h"
#include "engine/tween/tween_transform.h"
#include "game/characters/character.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/mounts/arms_up_mount.h"
#include "game/props/effects.h"
#include "game/world/gravity_object.h"

namespace kivo {

KIVO_COMPONENT(GiftMashine);
KIVO_COMPONENT(GiftBox);

namespace {

/// Gifts look different every run; a run seed makes it repeat.
engine::RandomStream& GiftStream() {
    // Created on first use and shared by all boxes, so successive boxes draw from one sequence.
    static engine::RandomStream rng("gifts", engine::RandomStream::Unseeded::Entropy);
    return rng;
}

int RandomIndex(int count) {
    // The distribution includes both ends, hence count - 1: a count of 3 gives 0, 1 or 2. count
    // must be at least 1.
    return std::uniform_int_distribution<int>(0, count - 1)(GiftStream().Engine());
}

SoundManager* Sounds() {
    return App::_Instance ? App::_Instance->m_Sounds.Get() : nullptr;
}

// Null is a normal result here; Offer passes it to Wrappable, which turns it down.
engine::SceneObject* OwnerOf(engine::Collider2D& other) {
    engine::SceneObject* o = other.Owner();
    return o && !o->IsDestroying() ? o : nullptr;
}

} // namespace

// Machine, bag and bin all refuse a thing with a doll on it, since the doll would be wrapped,
// packed or destroyed along with it.
bool HoldsDoll(const engine::SceneObject& obj) {
    return obj.GetComponentInChildren<Character>(true) != nullptr;
}

// One object can carry several interactable components, each with its own flag, so all of them are
// switched together.
void SetCanInteract(engine::SceneObject& obj, bool value) {
    for (InteractableObject* c : obj.GetComponents<InteractableObject>())
        c->m_CanInteract = value;
}

// ---- GiftMashine ---------------------------------------------------------------------------------

void GiftMashine::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Track);
    KIVO_FIELD(v, m_Gift);
    KIVO_FIELD(v, m_InMashinePosition);
    KIVO_FIELD(v, m_Counter);
    KIVO_FIELD(v, m_Offsets);
    KIVO_FIELD(v, m_Animator);
    KIVO_FIELD(v, m_TrackStopTime);
}

void GiftMashine::OnStartup() {
    InteractableObject::OnStartup();
    engine::SceneObject* self = Owner();
    if (!m_InMashinePosition) m_InMashinePosition = FindChildOnce(self, "MovePosition");
    if (!m_Gift) m_Gift = FindChildOnce(self, "GiftBox");
    if (!m_Track)
        m_Track = FindChildComponentOnce<MaterialOffsetAnimation>(self, "Track", "MaterialOffsetAnimation");
    if (!m_Animator) m_Animator = GetComponent<engine::Animator>();
    // The template itself stays hidden; CreateGift copies it and switches the copy on.
    if (engine::SceneObject* gift = m_Gift.Get()) gift->SetActive(false);
}

// Asks nothing about what the thing is beyond these tests, so a closed gift with m_CanMakeGift set
// can be wrapped again, box in box.
GravityObject* GiftMashine::Wrappable(engine::SceneObject* obj) {
    if (!obj || obj->IsDestroying()) return nullptr;
    GravityObject* g = obj->GetComponent<GravityObject>();
    if (!g || !g->m_CanMakeGift || g->IsCharacter() || HoldsDoll(*obj)) return nullptr;
    // A gift tapped open over the machine bursts; it is not wrapped again on the way.
    if (const GiftBox* box = obj->GetComponent<GiftBox>(); box && box->m_Bursting) return nullptr;
    return g;
}

void GiftMashine::Offer(engine::SceneObject* obj) {
    GravityObject* g = Wrappable(obj);
    // A thing already on its way in is listed and must not be taken a second time.
    if (!g || Find(obj)) return;
    const engine::Ref<GiftMashine> self(this);
    const engine::Ref<GravityObject> what(g);
    g->AddEvent(
        ActionType::Up, Owner(),
        [self, what] {
            if (GiftMashine* m = self.Get())
                if (GravityObject* o = what.Get()) m->PrepearToMoveToMashine(o);
        },
        kTakeReach);
}

void GiftMashine::OnTriggerBegin(engine::Collider2D& other) {
    Offer(OwnerOf(other));
}

void GiftMashine::OnTriggerStay(engine::Collider2D& other) {
    // Picked up again inside the opening, it is offered again.
    engine::SceneObject* obj = OwnerOf(other);
    const GravityObject* g = obj ? obj->GetComponent<GravityObject>() : nullptr;
    // Only a thing in a finger's hold is offered again; one merely lying in the trigger is not.
    if (g && g->m_IsDraggable) Offer(obj);
}

void GiftMashine::OnTriggerEnd(engine::Collider2D& other) {
    engine::SceneObject* obj = other.Owner();
    if (!obj) return;
    if (GravityObject* g = obj->GetComponent<GravityObject>()) g->RemoveEvent(ActionType::Up, Owner());
}

// Points into m_Incoming, so it is valid only until an entry is added or erased.
GiftMashine::Incoming* GiftMashine::Find(const engine::SceneObject* obj) {
    for (Incoming& in : m_Incoming)
        if (in.m_Object.Get() == obj) return &in;
    return nullptr;
}

// Also sweeps out entries whose object is gone. Read the entry's scale before calling this.
void GiftMashine::Forget(const engine::SceneObject* obj) {
    std::erase_if(m_Incoming, [obj](const Incoming& in) {
        const engine::SceneObject* o = in.m_Object.Get();
        return !o || o->IsDestroying() || o == obj;
    });
}

int GiftMashine::PendingCount() const {
    return int(std::count_if(m_Incoming.begin(), m_Incoming.end(), [](const Incoming& in) {
        const engine::SceneObject* o = in.m_Object.Get();
        return o && !o->IsDestroying();
    }));
}

void GiftMashine::PrepearToMoveToMashine(GravityObject* g) {
    engine::SceneObject* obj = g->Owner();
    // The offer is used up, whether or not the thing is then accepted.
    g->RemoveEvent(ActionType::Up, Owner());
    const engine::SceneObject* point = m_InMashinePosition.Get();
    if (!point || Find(obj)) return;
    g->EnableGravity(false);
    // On its way in it is the machine's: a finger must not pull it out of the tweens.
    SetCanInteract(*obj, false);
    // Listed before the tween starts, because MoveToMashine and OnDisable find the thing through
    // this entry. m_Inside stays false until the glide is over.
    m_Incoming.push_back({engine::Ref<engine::SceneObject>(obj), obj->LocalScale(), false});
    if (SoundManager* s = Sounds()) s->PlayOneShot(g->m_DropSound, kDropSoundDelay);
    const ObjectBottom* bottom = obj->GetComponent<ObjectBottom>();
    const float below = bottom ? bottom->m_Center.y : 0;
    const glm::vec3 at = point->Position();
    // Places the bottom rather than the pivot above the point: with the point at y 1 and
    // m_Center.y -0.5, the target is y 1.5 plus the lift. The thing keeps its own depth until
    // MoveToMashine.
    engine::TweenPosition* t = engine::TweenPosition::Begin(
        obj, kApproachSeconds, {at.x, at.y + kApproachLift - below, obj->Position().z});
    if (!t) return;
    t->method = engine::TweenMethod::EaseInOut;
    const engine::Ref<GiftMashine> self(this);
    const engine::Ref<GravityObject> what(g);
    t->onFinished = [self, what] {
        if (GiftMashine* m = self.Get())
            if (GravityObject* o = what.Get()) m->MoveToMashine(o);
    };
}

void GiftMashine::MoveToMashine(GravityObject* g) {
    engine::SceneObject* obj = g->Owner();
    Incoming* in = Find(obj);
    const engine::SceneObject* point = m_InMashinePosition.Get();
    // m_Inside lets this step run once per entry; a repeated call would store a scale that is
    // already shrinking.
    if (!in || in->m_Inside || !point) return;
    in->m_Inside = true;
    // Taken before the shrink starts, as this is the size the thing gets back when its box opens.
    in->m_Scale = obj->LocalScale();
    if (SoundManager* s = Sounds()) s->PlayOneShot(SoundType::GiftMashine1);
    if (engine::Animator* a = m_Animator.Get()) a->SetTrigger("Play");
    glm::vec3 p = obj->Position();
    p.z = point->Position().z;
    obj->SetPosition(p);
    const engine::Ref<GiftMashine> self(this);
    const engine::Ref<engine::SceneObject> what(obj);
    // The end of the shrink, not of the move below, makes the gift. CreateGift stops any tween
    // still running then.
    if (engine::TweenScale* s = engine::TweenScale::Begin(obj, kShrinkSeconds, glm::vec3(kShrinkScale))) {
        s->onFinished = [self, what] {
            if (engine::Tween* t = engine::Tween::Current()) t->onFinished = nullptr;
            GiftMashine* m = self.Get();
            engine::SceneObject* o = what.Get();
            if (!m || !o) return;
            const Incoming* entry = m->Find(o);
            // Copied by value because CreateGift takes a reference and erases the entry first
            // thing, which would leave a reference into the list dangling.
            const glm::vec3 scale = entry ? entry->m_Scale : glm::vec3(1);
            m->CreateGift(o, scale);
        };
    }
    if (engine::TweenPosition* t = engine::TweenPosition::Begin(obj, kApproachSeconds, point->Position()))
        t->method = engine::TweenMethod::EaseInOut;
}

void GiftMashine::StopTweens(engine::SceneObject* obj) {
    for (engine::Tween* t : obj->GetComponents<engine::Tween>()) {
        t->onFinished = nullptr;
        t->ClearOnFinished();
        t->SetEnabled(false);
    }
}

// Called at the end of the shrink and, for things cut short, from OnDisable. formerScale is passed
// in because the thing may be shrunken by now.
engine::SceneObject* GiftMashine::CreateGift(engine::SceneObject* obj, const glm::vec3& formerScale) {
    Forget(obj);
    const engine::SceneObject* original = m_Gift.Get();
    if (!original) {
        WarnOnce(this, "no gift template",
                 "'" + Owner()->Path() + "': no gift template (child \"GiftBox\"); '" + obj->Path() +
                     "' falls out again unwrapped");
        // Undoes what the way in changed: touch, size and gravity come back, and the thing drops
        // out as it was.
        SetCanInteract(*obj, true);
        if (GravityObject* g = obj->GetComponent<GravityObject>()) {
            obj->SetLocalScale(formerScale);
            g->EnableGravity(true);
            g->ApplyGravity(true);
        }
        return nullptr;
    }
    AnimateTrack(true);
    engine::SceneObject* gift =
        engine::Instantiate(*original, original->Position(), glm::quat(1, 0, 0, 0), Owner());
    if (!gift) return nullptr;
    // Named apart from the template, so that a path finds the gift and not the template.
    gift->SetName(kGiftName);
    // The copy comes from an inactive template, so it has to be switched on before it can be seen.
    gift->SetActive(true);
    // A tween left on the thing would go on moving or shrinking it inside the box.
    StopTweens(obj);
    obj->SetParent(gift);
    obj->SetLocalPosition(glm::vec3(0));
    obj->SetActive(false);
    GiftBox* box = gift->GetComponent<GiftBox>();
    if (box) {
        box->m_Scale = formerScale;
        box->m_Object = obj;
        box->m_Floor = m_PFloor;
    }
    const engine::Ref<GiftMashine> self(this);
    const engine::Ref<engine::SceneObject> ref(gift);
    // TakeGiftOff looks up the first interactable in the same way, so that it removes the event
    // from the component that got it here.
    if (InteractableObject* first = gift->GetComponent<InteractableObject>())
        first->AddEvent(
            ActionType::Down, Owner(),
            [self, ref] {
                GiftMashine* m = self.Get();
                engine::SceneObject* g = ref.Get();
                if (m && g) m->TakeGiftOff(g);
            },
            kGiftReach);
    if (engine::TweenLocalPosition* ride = gift->GetComponent<engine::TweenLocalPosition>()) {
        if (!m_Offsets.empty()) {
            // Gifts cycle through the offsets: with three of them, counts 0, 1, 2, 3 use entries
            // 0, 1, 2, 0. Start and end shift alike, so the length of the ride is unchanged.
            const glm::vec3 shift = m_Offsets[size_t(m_Counter) % m_Offsets.size()];
            ride->from += shift;
            ride->to += shift;
        }
        if (Owner()->ActiveInHierarchy()) {
            ride->ResetToBeginning();
            ride->SetEnabled(true);
            m_Riding.emplace_back(gift);
        } else {
            // Made while the floor sleeps: it waits at the end of the belt.
            ride->SetEnabled(false);
            gift->SetLocalPosition(ride->to);
        }
    }
    // One stop for the belt, pushed back by every new gift.
    m_TrackStopTime = engine::Time::Now() + kTrackSeconds;
    // Raised only after the offset has been chosen, so the next gift takes the next entry.
    ++m_Counter;
    return gift;
}

void GiftMashine::TakeGiftOff(engine::SceneObject* gift) {
    // A ride still enabled would keep pulling the gift along the belt against the finger.
    if (auto* ride = gift->GetComponent<engine::TweenLocalPosition>()) ride->SetEnabled(false);
    std::erase_if(m_Riding, [gift](const engine::Ref<engine::SceneObject>& r) {
        const engine::SceneObject* o = r.Get();
        return !o || o == gift;
    });
    const CameraControll* cam = App::_Instance ? App::_Instance->m_Camera.Get() : nullptr;
    engine::SceneObject* floor = nullptr;
    // Prefers the machine's own floor and falls back on the current one. With neither, the gift
    // keeps its parent.
    if (cam && m_PFloor >= 0 && m_PFloor < int(cam->m_FloorObjects.size()))
        floor = cam->m_FloorObjects[size_t(m_PFloor)].Get();
    if (!floor && App::_Instance) floor = App::_Instance->GetCurrentFloorObject();
    if (floor) gift->SetParent(floor);
    // Once off the belt, later touches must not run this again.
    if (InteractableObject* first = gift->GetComponent<InteractableObject>())
        first->RemoveEvent(ActionType::Down, Owner());
}

void GiftMashine::AnimateTrack(bool value) {
    MaterialOffsetAnimation* t = m_Track.Get();
    if (!t) return;
    t->SetEnabled(value);
    // The belt's rollers turn while it runs.
    for (RotatingElement* r : t->Owner()->GetComponentsInChildren<RotatingElement>(true))
        r->SetEnabled(value);
}

void GiftMashine::DisableTrack() {
    // Zero means that no stop is due, which is what Update tests before it compares times.
    m_TrackStopTime = 0;
    AnimateTrack(false);
}

void GiftMashine::Update() {
    if (m_TrackStopTime > 0 && engine::Time::Now() >= m_TrackStopTime) DisableTrack();
}

void GiftMashine::FinishRide(engine::SceneObject* gift) {
    auto* ride = gift->GetComponent<engine::TweenLocalPosition>();
    // A ride that is no longer enabled has ended or was stopped by TakeGiftOff, and moving that
    // gift would pull it back to the belt.
    if (!ride || !ride->Enabled()) return;
    ride->SetEnabled(false);
    gift->SetLocalPosition(ride->to);
}

void GiftMashine::OnDisable() {
    InteractableObject::OnDisable();
    // Going away with its floor (the house unloads): nothing is made any more.
    if (Owner()->IsDestroying()) {
        m_Incoming.clear();
        m_Riding.clear();
        return;
    }
    // Copies: wrapping changes both lists.
    const std::vector<Incoming> incoming = m_Incoming;
    for (const Incoming& in : incoming) {
        engine::SceneObject* obj = in.m_Object.Get();
        if (!obj || obj->IsDestroying()) continue;
        // Inside, the present scale is partly shrunk, so the stored one counts; before that the
        // thing still has its full size.
        const glm::vec3 scale = in.m_Inside ? in.m_Scale : obj->LocalScale();
        // Matters when there is no template: the thing then falls out at the opening. Otherwise
        // CreateGift moves it into the box anyway.
        if (m_InMashinePosition) obj->SetPosition(m_InMashinePosition->Position());
        CreateGift(obj, scale);
    }
    m_Incoming.clear();
    for (const engine::Ref<engine::SceneObject>& r : m_Riding)
        if (engine::SceneObject* gift = r.Get()) FinishRide(gift);
    std::erase_if(m_Riding, [](const engine::Ref<engine::SceneObject>& r) { return !r.Get(); });
    // Has to follow the wrapping above, since each CreateGift starts the belt and sets a new stop
    // time.
    DisableTrack();
}

// ---- GiftBox -------------------------------------------------------------------------------------

void GiftBox::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Scale);
    KIVO_FIELD(v, m_Object);
    KIVO_FIELD(v, m_BoxColors);
    KIVO_FIELD(v, m_BoxIndex);
    KIVO_FIELD(v, m_RibbonIndex);
    KIVO_FIELD(v, m_Bursting);
}

void GiftBox::OnEnable() {
    InteractableObject::OnEnable();
    // Runs at each enabling, so a box that was switched off comes back with newly drawn colours.
    Colour();
}

void GiftBox::Colour() {
    const int n = int(m_BoxColors.size());
    if (n == 0) return;
    m_BoxIndex = RandomIndex(n);
    // With a single colour the ribbon can only match the box.
    m_RibbonIndex = m_BoxIndex;
    if (n > 1) {
        // Draws from one colour fewer and steps over the box's own. With 4 colours and box 2,
        // draws 0 and 1 stay and 2 becomes 3, so the ribbon never shares the box's index and the
        // others are equally likely.
        m_RibbonIndex = RandomIndex(n - 1);
        if (m_RibbonIndex >= m_BoxIndex) ++m_RibbonIndex;
    }
    if (auto* box = GetComponent<engine::SpriteRenderer>()) box->m_Color = m_BoxColors[size_t(m_BoxIndex)];
    if (Owner()->ChildCount() > 0)
        if (auto* ribbon = Owner()->Child(0)->GetComponent<engine::SpriteRenderer>())
            ribbon->m_Color = m_BoxColors[size_t(m_RibbonIndex)];
}

bool GiftBox::IsHeldUp() const {
    for (const MovingObject* m : Owner()->GetComponents<MovingObject>())
        if (m->IsArmsUpMount() && m->IsMounted()) return true;
    return false;
}

bool GiftBox::IsTaken() const {
    const std::vector<GravityObject*> carriers = Owner()->GetComponents<GravityObject>();
    // The emptiness test is needed because none_of is true for an empty list, and a box without
    // any GravityObject would then count as taken.
    return !carriers.empty() && std::none_of(carriers.begin(), carriers.end(),
                                             [](const GravityObject* g) { return g->m_UseGravity; });
}

void GiftBox::ActionClick(const glm::vec3& mousePosition) {
    InteractableObject::ActionClick(mousePosition);
    // Let go where something took it (a doll's hand, a machine, the bin), it is that one's now.
    if (!m_CanInteract || IsHeldUp() || IsTaken()) return;
    Explode();
}

void GiftBox::Explode() {
    if (m_Bursting) return;
    m_Bursting = true;
    if (SoundManager* s = Sounds()) s->PlayOneShot(SoundType::GiftBoxPopUp);
    engine::SceneObject* self = Owner();
    // The swell starts from scale 1 whatever the box had before, and OnDisable returns to the same
    // value.
    self->SetLocalScale(glm::vec3(1));
    engine::TweenScale* t = engine::TweenScale::Begin(self, kBurstSeconds, glm::vec3(kBurstScale));
    if (!t) return;
    const engine::Ref<GiftBox> ref(this);
    t->onFinished = [ref] {
        if (GiftBox* b = ref.Get()) b->Open();
    };
}

void GiftBox::Open() {
    engine::SceneObject* self = Owner();
    if (self->IsDestroying()) return;
    // Caught up by a doll while it swelled, it stays whole in the doll's hand.
    if (IsHeldUp()) {
        m_Bursting = false;
        return;
    }
    App* app = App::_Instance;
    if (engine::SceneObject* obj = m_Object.Get(); obj && !obj->IsDestroying()) {
        engine::SceneObject* floor = app ? app->GetCurrentFloorObject() : nullptr;
        // Moved out before the box is destroyed, or the thing would go with it as its child.
        // Without a current floor it goes to the box's own parent.
        obj->SetParent(floor ? floor : self->Parent());
        for (OrderedObject* o : obj->GetComponents<OrderedObject>())
            o->m_PFloor = m_PFloor;
        obj->SetActive(true);
        // Set after SetParent, so the remembered scale applies under the new parent and not under
        // the swollen box.
        obj->SetLocalScale(m_Scale);
        SetCanInteract(*obj, true);
        if (GravityObject* g = obj->GetComponent<GravityObject>()) {
            g->EnableGravity(true);
            const glm::vec2 pointer = engine::Input::PointerPosition();
            // Ends as if a finger had just let the thing go at the pointer, with gravity already
            // back on.
            g->ActionUp({pointer.x, pointer.y, 0});
        }
    }
    m_Object = nullptr;
    const glm::vec3 at = self->Position();
    if (engine::SceneObject* flow = self->Find("Particle_flow")) {
        // The copy gets no parent, so it outlives the box destroyed below and is removed by its
        // own timer.
        if (engine::SceneObject* copy = engine::Instantiate(*flow, at, self->Rotation(), nullptr)) {
            copy->SetActive(true);
            engine::Destroy(copy, kSparkleSeconds);
        }
    }
    if (Particles* p = app ? app->m_Particles.Get() : nullptr)
        p->CreateParticle(ParticleType::ClothesWear, at, kSparkleSeconds);
    engine::Destroy(self);
}

void GiftBox::OnDisable() {
    InteractableObject::OnDisable();
    if (!m_Bursting || Owner()->IsDestroying()) return;
    // Left set, this flag would make Explode return at once, and the box could not be opened after
    // its floor comes back.
    m_Bursting = false;
    if (auto* t = GetComponent<engine::TweenScale>()) {
        // Without its callback the interrupted swell cannot open the box later; the scale below
        // then makes it whole again.
        t->onFinished = nullptr;
        t->SetEnabled(false);
    }
    Owner()->SetLocalScale(glm::vec3(1));
}

} // namespace kivo
