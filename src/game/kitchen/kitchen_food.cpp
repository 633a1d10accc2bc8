/*
 * Holds the kitchen's props: a plate that carries food, pieces that stack on their like, rice that
 * takes a topping, a potato bag with its own drop sound and a box that pours sweets. Trigger
 * contacts start most of the work, and it is finished later by a landing, a release or the end of
 * a tween. Those callbacks hold engine::Ref handles and check them before use, because either
 * object may be gone by then. Whatever leaves a plate, a stack or the box is normally handed back
 * to a floor root found by FloorRootOf, so parent links and the recorded state have to change
 * together.
 */
#include "game/kitchen/kitchen_food.h"

#include <algorithm>
#include <array>

#include "engine/animation/legacy_animation.h"
#include "engine/core/registry.h"
#include "engine/physics/collider2d.h"
#include "engine/render/renderers.h"
#include "engine/scene/instantiate.h"
#include "engine/tween/tween_transform.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/tweens/tween_position_x.h"
#include "game/tweens/tween_position_y.h"

namespace kivo {

KIVO_COMPONENT(Plate);
KIVO_COMPONENT(PlaceSameObjetOnAnother);
KIVO_COMPONENT(Rice);
KIVO_COMPONENT(PotatoBag);
KIVO_COMPONENT(SweetsBox);

namespace {

constexpr std::array<std::string_view, 5> kFoodTags = {"FoodExchangable", "Food", "Fruit", "Potatoes",
                                                       "FriesBag"};

void PlaySound(SoundType type) {
    if (App* app = App::_Instance)
        if (SoundManager* s = app->m_Sounds.Get()) s->PlayOneShot(type);
}

GravityObject* GravityOf(engine::Collider2D& other) {
    engine::SceneObject* o = other.Owner();
    return o ? o->GetComponent<GravityObject>() : nullptr;
}

std::string WithoutDigits(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s)
        if (c < '0' || c > '9') out.push_back(c);
    return out;
}

} // namespace

// The whole tag must match, including case; a tag that merely contains "Food" does not count.
bool IsFoodTag(std::string_view tag) {
    return std::find(kFoodTags.begin(), kFoodTags.end(), tag) != kFoodTags.end();
}

// Uses the object's own floor when it is known, otherwise the floor the camera is on. Gives null
// without a camera or when the index lies outside m_FloorObjects, so callers need a fallback.
engine::SceneObject* FloorRootOf(OrderedObject& o) {
    App* app = App::_Instance;
    CameraControll* cam = app ? app->m_Camera.Get() : nullptr;
    if (!cam) return nullptr;
    const int floor = o.m_PFloor >= 0 ? o.m_PFloor : cam->m_CurrentFloor;
    if (floor < 0 || size_t(floor) >= cam->m_FloorObjects.size()) return nullptr;
    return cam->m_FloorObjects[size_t(floor)].Get();
}

void StopFall(GravityObject& g) {
    // Leaving early protects position tweens that run for another reason on an object that is not
    // falling.
    if (!g.m_IsFalling) return;
    // Both axes are switched off, or a tween still running would go on moving the object after its
    // new place is set.
    for (TweenPositionY* t : g.Owner()->GetComponents<TweenPositionY>())
        t->SetEnabled(false);
    for (TweenPositionX* t : g.Owner()->GetComponents<TweenPositionX>())
        t->SetEnabled(false);
    g.SetFalling(false);
}

// ---- Plate ---------------------------------------------------------------------------------------

void Plate::Fields(engine::FieldVisitor& v) {
    GravityObject::Fields(v);
    KIVO_FIELD(v, m_MaxWidth);
    KIVO_FIELD(v, m_CheckHeight);
}

// Compares the full sprite width, or the height with m_CheckHeight, with m_MaxWidth. An extent of
// 0.4 gives 0.8 and fits a limit of 1; an extent of 0.5 gives exactly 1 and is refused. Characters
// and objects without a sprite never fit.
bool Plate::CanFitInOnPlate(GravityObject* go) const {
    if (!go || go->IsCharacter()) return false;
    const engine::SpriteRenderer* r = go->GetComponent<engine::SpriteRenderer>();
    if (!r) r = go->Owner()->GetComponentInChildren<engine::SpriteRenderer>();
    if (!r) return false;
    const engine::Bounds b = r->GetBounds();
    const float size = 2 * (m_CheckHeight ? b.extents.y : b.extents.x);
    return size < m_MaxWidth;
}

void Plate::OnTriggerBegin(engine::Collider2D& other) {
    GravityObject* go = GravityOf(other);
    // An object that already carries this plate must not become its child, as the two would then
    // hold each other.
    if (!go || go->Owner() == Owner() || Owner()->IsChildOf(go->Owner())) return;
    // Only something in motion is taken; food at rest that the plate brushes against stays where
    // it is.
    if (!(go->m_IsDraggable || go->m_IsFalling) || !CanFitInOnPlate(go)) return;
    // Drops records of vanished objects and any older one for this object, so each object has at
    // most one entry.
    std::erase_if(m_Taken, [go](const Taken& t) { return !t.m_Object || t.m_Object.Get() == go->Owner(); });
    // The parent has to be noted before SetParent replaces it; GiveBack reads it later.
    m_Taken.push_back({engine::Ref<engine::SceneObject>(go->Owner()), engine::Ref<engine::SceneObject>(go->Owner()->Parent())});
    go->Owner()->SetParent(Owner(), true);
    const engine::Ref<Plate> self(this);
    const engine::Ref<GravityObject> food(go);
    go->m_HitGroundDelegate = [self, food] {
        if (Plate* p = self.Get()) p->Landed(food.Get());
    };
}

// Decides at the landing whether the food is really on the plate. Until then it is only a child of
// it, and it may have been given back in the meantime, hence the parent check.
void Plate::Landed(GravityObject* go) {
    if (!go || go->Owner()->Parent() != Owner()) return;
    const glm::vec3 bottom = go->GetBottom() ? go->GetBottom()->GetCenterPoint() : go->Owner()->Position();
    // The plate's own bottom is where what it carries lands (on the plate's ground): lower is beside it.
    const ObjectBottom* own = GetBottom();
    const float plateY = own ? own->GetCenterPoint().y : Owner()->Position().y;
    // A bottom point exactly kBelow under the plate's bottom still counts as on it; only a lower
    // one is given back.
    if (plateY - kBelow > bottom.y) {
        GiveBack(go);
        return;
    }
    glm::vec3 p = go->Owner()->Position();
    // Smaller z is nearer the viewer, so this lifts the food in front of the plate.
    p.z -= kInFront;
    go->Owner()->SetPosition(p);
}

void Plate::OnTriggerEnd(engine::Collider2D& other) {
    GravityObject* go = GravityOf(other);
    if (!go || go->Owner()->Parent() != Owner()) return;
    if (!(go->m_IsDraggable || go->m_IsFalling)) return;
    GiveBack(go);
}

// Returns the object to the parent it was taken from, provided that parent still lies under the
// plate's present floor root and is not the plate or part of it. Food taken from a shelf on floor
// 1 and carried on the plate to floor 2 therefore goes to the root of floor 2. Without a floor
// root the parent is left alone, but the record and the landing callback are still cleared.
void Plate::GiveBack(GravityObject* go) {
    engine::SceneObject* floor = FloorRootOf(*this);
    engine::SceneObject* to = floor;
    for (const Taken& t : m_Taken)
        if (t.m_Object.Get() == go->Owner()) {
            engine::SceneObject* from = t.m_From.Get();
            if (from && floor && (from == floor || from->IsChildOf(floor)) && from != Owner() &&
                !from->IsChildOf(Owner()))
                to = from;
        }
    std::erase_if(m_Taken, [go](const Taken& t) { return !t.m_Object || t.m_Object.Get() == go->Owner(); });
    if (to) go->Owner()->SetParent(to, true);
    go->m_HitGroundDelegate = nullptr;
}

// ---- PlaceSameObjetOnAnother ---------------------------------------------------------------------

void PlaceSameObjetOnAnother::Fields(engine::FieldVisitor& v) {
    GravityObject::Fields(v);
    KIVO_FIELD(v, m_SnappedTop);
    KIVO_FIELD(v, m_SnappedBelow);
    KIVO_FIELD(v, m_SnapPoint);
    KIVO_FIELD(v, m_InTrigger);
}

// Digits are ignored wherever they stand, so "Cup1" and "Cup12" both compare as "Cup" and may be
// stacked.
bool PlaceSameObjetOnAnother::AreStringsEquals(std::string_view a, std::string_view b) {
    return WithoutDigits(a) == WithoutDigits(b);
}

void PlaceSameObjetOnAnother::OnStartup() {
    GravityObject::OnStartup();
    if (!m_SnapPoint) m_SnapPoint = FindChildOnce(Owner(), "SnapPoint");
}

bool PlaceSameObjetOnAnother::CanStackOn(const PlaceSameObjetOnAnother* b) const {
    if (!b || b == this || b->Owner() == Owner()) return false;
    if (!AreStringsEquals(Owner()->Name(), b->Owner()->Name())) return false;
    // Its present base is no new target, and a piece carries only one other directly on top.
    if (b == m_SnappedBelow.Get() || b->m_SnappedTop) return false;
    // A piece of its own stack (what lies on it) can never be its base: the stack would hold itself.
    return !b->Owner()->IsChildOf(Owner());
}

void PlaceSameObjetOnAnother::OnTriggerBegin(engine::Collider2D& other) {
    if (!HeldOrFalling()) return;
    auto* b = other.Owner() ? other.Owner()->GetComponent<PlaceSameObjetOnAnother>() : nullptr;
    if (!CanStackOn(b)) return;
    // Counts the accepted contacts. SnapToObject refuses to work at zero, so this must come before
    // it.
    ++m_InTrigger;
    if (m_IsFalling) {
        SnapToObject(b);
        return;
    }
    // Only one offer stands at a time: while a release action is registered, further pieces are
    // counted but not offered.
    if (IsKeyExists(ActionType::Up, Owner())) return;
    m_Offered = b;
    const engine::Ref<PlaceSameObjetOnAnother> self(this), below(b);
    AddEvent(
        ActionType::Up, Owner(),
        [self, below] {
            PlaceSameObjetOnAnother* s = self.Get();
            PlaceSameObjetOnAnother* b = below.Get();
            // Checked again at the release, since the other piece may have received a top or
            // joined this stack since the contact.
            if (s && b && s->CanStackOn(b)) s->SnapToObject(b);
        },
        kReach);
}

void PlaceSameObjetOnAnother::OnTriggerEnd(engine::Collider2D& other) {
    if (!HeldOrFalling()) return;
    auto* b = other.Owner() ? other.Owner()->GetComponent<PlaceSameObjetOnAnother>() : nullptr;
    // CanStackOn cannot be used here: it refuses the current base, whose end of contact is the
    // very one that has to undo the stacking.
    if (!b || b == this || !AreStringsEquals(Owner()->Name(), b->Owner()->Name())) return;
    // Contacts that CanStackOn refused were never counted, yet their end arrives here too; the
    // lower limit keeps the count from going negative.
    m_InTrigger = std::max(0, m_InTrigger - 1);
    if (m_Offered.Get() == b) {
        RemoveEvent(ActionType::Up, Owner());
        m_Offered = nullptr;
    }
    if (m_SnappedBelow.Get() == b) {
        // Off its base it is a prop of the floor again, not a loose object outside the house.
        if (engine::SceneObject* floor = FloorRootOf(*this))
            Owner()->SetParent(floor, true);
        else
            Owner()->SetParent(nullptr, true);
        // Both ends of the link are cleared together; a leftover m_SnappedTop would keep the base
        // closed to other pieces.
        m_SnappedBelow = nullptr;
        b->m_SnappedTop = nullptr;
    }
}

// Links this piece to its base and slides it to the snap point in kStackSeconds. Gravity is off
// during the slide and comes back when the tween ends or FinishStacking cuts it short.
void PlaceSameObjetOnAnother::SnapToObject(PlaceSameObjetOnAnother* below) {
    if (!below || m_InTrigger <= 0) return;
    if (below->Owner()->IsChildOf(Owner())) return;
    RemoveEvent(ActionType::Up, Owner());
    m_Offered = nullptr;
    StopFall(*this);
    m_SnappedBelow = below;
    below->m_SnappedTop = this;
    Owner()->SetParent(below->Owner(), true);
    EnableGravity(false);
    const engine::SceneObject* point = below->m_SnapPoint.Get();
    // The target is in the base's local space. With an unrotated, unscaled base at (3, 1) and its
    // snap point at (3, 1.2), it is (0, 0.2); without a snap point it is the base's origin.
    const glm::vec3 to = point ? below->Owner()->InverseTransformPoint(point->Position()) : glm::vec3(0);
    auto* tween = engine::Tween::Begin<engine::TweenLocalPosition>(Owner(), kStackSeconds);
    tween->method = engine::TweenMethod::Linear;
    // Read after SetParent, so that from and to are both relative to the base.
    tween->from = Owner()->LocalPosition();
    tween->to = to;
    const engine::Ref<PlaceSameObjetOnAnother> self(this);
    tween->onFinished = [self] {
        if (PlaceSameObjetOnAnother* s = self.Get()) s->EnableGravity(true);
    };
}

// A running local-position tween alone proves nothing, as another effect may use one; gravity
// being off and a base being set mark it as the stacking slide.
bool PlaceSameObjetOnAnother::IsStacking() const {
    const auto* t = GetComponent<engine::TweenLocalPosition>();
    return t && t->Enabled() && !m_UseGravity && m_SnappedBelow;
}

void PlaceSameObjetOnAnother::FinishStacking() {
    auto* t = GetComponent<engine::TweenLocalPosition>();
    if (!t || !t->Enabled()) return;
    // The callback is removed because its work, turning gravity on, is done here directly.
    t->onFinished = nullptr;
    t->SetEnabled(false);
    Owner()->SetLocalPosition(t->to);
    EnableGravity(true);
}

void PlaceSameObjetOnAnother::OnDisable() {
    // Switched off in mid-slide, the piece would be left between two places with gravity off, so
    // it is put at its end position at once.
    if (IsStacking()) FinishStacking();
}

// A piece that still has a base does not go through the usual release. The press and drag state is
// reset by hand and the piece slides back to the same base.
void PlaceSameObjetOnAnother::ActionUp(const glm::vec3& mousePosition) {
    PlaceSameObjetOnAnother* base = m_SnappedBelow.Get();
    if (!base) {
        GravityObject::ActionUp(mousePosition);
        return;
    }
    // Lifted and let go within its base's area: the release is only the end of the touch.
    if (!m_CanInteract) return;
    SetPressed(false);
    m_PressedTime = 0;
    m_IsDraggable = false;
    m_StartDragOffset = glm::vec3(0);
    if (m_InTrigger <= 0) m_InTrigger = 1; // it never left its base's area
    SnapToObject(base);
}

// ---- Rice ----------------------------------------------------------------------------------------

const Rice::Row Rice::kRows[4] = {
    {"Sushi", "Cheese"},
    {"Shrim", "Shrims"},
    {"Brocol", "Brocol"},
    {"Mushroom", "Mushroom"},
};

void Rice::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
}

// Offers the food to the rice when it is let go. Names are searched for a part, with case, so any
// food containing "Shrim" matches and will show the child "Shrims". The action sits on the food
// under the rice's owner as key, which is how OnTriggerEnd finds it again.
void Rice::OnTriggerBegin(engine::Collider2D& other) {
    GravityObject* go = GravityOf(other);
    // Only food is taken: a toy whose name happens to contain a topping's word stays a toy.
    if (!go || !IsFoodTag(go->Owner()->Tag())) return;
    const std::string& name = go->Owner()->Name();
    for (const Row& row : kRows) {
        if (name.find(row.m_Contains) == std::string::npos) continue;
        // The first matching row wins: the table refuses a second entry for the mat.
        const engine::Ref<Rice> self(this);
        const engine::Ref<GravityObject> food(go);
        const std::string trigger = row.m_Contains, child = row.m_Child;
        go->AddEvent(
            ActionType::Up, Owner(),
            [self, food, trigger, child] {
                if (Rice* r = self.Get()) r->ActivateObject(food.Get(), trigger, child);
            },
            kReach);
    }
}

void Rice::OnTriggerEnd(engine::Collider2D& other) {
    if (GravityObject* go = GravityOf(other)) go->RemoveEvent(ActionType::Up, Owner());
}

void Rice::ActivateObject(GravityObject* go, const std::string& triggerName, const std::string& childName) {
    (void)triggerName;
    if (!go || !IsFoodTag(go->Owner()->Tag())) return;
    go->EnableGravity(false);
    engine::Destroy(go->Owner());
    for (int i = 0; i < Owner()->ChildCount(); ++i) {
        engine::SceneObject* c = Owner()->Child(i);
        // Every child is set, not just the chosen one, so a new topping replaces the last. If no
        // child has the name, all are hidden.
        c->SetActive(c->Name() == childName);
    }
}

// ---- PotatoBag -----------------------------------------------------------------------------------

void PotatoBag::DropSound() {
    // Without a ground object the ordinary drop sound is played.
    const engine::SceneObject* ground = GetGroundObject();
    if (ground && ground->CompareTag("Oil")) {
        PlaySound(SoundType::WaterSound);
        return;
    }
    GravityObject::DropSound();
}

// ---- SweetsBox -----------------------------------------------------------------------------------

void SweetsBox::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_CanCreate);
    KIVO_FIELD(v, m_SweetsReference);
    KIVO_FIELD(v, m_Portion);
}

void SweetsBox::OnStartup() {
    InteractableObject::OnStartup();
    if (!m_SweetsReference) m_SweetsReference = FindChildOnce(Owner(), "SweetsReference");
}

void SweetsBox::ActionClick(const glm::vec3& mousePosition) {
    if (m_CanInteract && m_CanCreate) {
        PlaySound(SoundType::NuttsMachine);
        CreateSweets();
        // Closes the box until the portion is touched or gone. If CreateSweets made nothing,
        // m_Portion is empty and Update opens the box again.
        m_CanCreate = false;
    }
    InteractableObject::ActionClick(mousePosition);
}

// Copies the template into the box and prepares the copy before activating it, so its callbacks
// and floor are in place when it wakes. With a tween, PortionArrived waits for its end; without
// one it is called at once.
void SweetsBox::CreateSweets() {
    const engine::SceneObject* tmpl = m_SweetsReference.Get();
    if (!tmpl) {
        WarnOnce(this, "no sweets", "'" + Owner()->Path() + "': no \"SweetsReference\"; no sweets are poured");
        return;
    }
    engine::SceneObject* portion = engine::Instantiate(*tmpl, tmpl->Position(), glm::quat(1, 0, 0, 0), Owner());
    if (!portion) return;
    m_Portion = portion;
    const engine::Ref<SweetsBox> self(this);
    const engine::Ref<engine::SceneObject> made(portion);
    if (auto* tween = portion->GetComponent<engine::TweenLocalPosition>())
        tween->onFinished = [self, made] {
            if (SweetsBox* s = self.Get()) s->PortionArrived(made.Get());
        };
    if (auto* io = portion->GetComponent<InteractableObject>())
        io->AddEvent(
            ActionType::Down, Owner(),
            [self, made] {
                SweetsBox* s = self.Get();
                engine::SceneObject* p = made.Get();
                if (!s || !p) return;
                // The first touch takes the portion out: the box may pour again and forgets this
                // one.
                s->m_CanCreate = true;
                s->m_Portion = nullptr;
                // Taken out of the box it is a prop of the floor like any other.
                if (engine::SceneObject* floor = FloorRootOf(*s)) p->SetParent(floor, true);
                // Must happen once only. Otherwise touching an old portion again would reopen the
                // box and make it lose track of a newer one.
                if (auto* io = p->GetComponent<InteractableObject>()) io->RemoveEvent(ActionType::Down, s->Owner());
            },
            kReach);
    // The template sleeps in the box and never learnt its floor: the portion is on the box's. A box
    // that was never moved has not looked for its floor yet either.
    if (m_PFloor == -1) FindFloor(Owner()->Position());
    for (OrderedObject* o : portion->GetComponents<OrderedObject>())
        o->m_PFloor = m_PFloor;
    portion->SetActive(true);
    if (!portion->GetComponent<engine::TweenLocalPosition>()) PortionArrived(portion);
}

void SweetsBox::PortionArrived(engine::SceneObject* portion) {
    if (!portion) return;
    if (auto* clip = portion->GetComponent<engine::LegacyAnimation>()) clip->Play();
    // EnableOrder reaches all OrderedObjects of the portion, so finding the first is enough.
    if (auto* o = portion->GetComponent<OrderedObject>()) o->EnableOrder(true);
}

void SweetsBox::Update() {
    if (m_CanCreate) return;
    const engine::SceneObject* p = m_Portion.Get();
    // Covers a portion that vanished without being touched, which would otherwise leave the box
    // closed for good. One that is being destroyed already counts as gone.
    if (!p || p->IsDestroying()) {
        m_CanCreate = true;
        m_Portion = nullptr;
    }
}

void SweetsBox::OnDisable() {
    engine::SceneObject* p = m_Portion.Get();
    if (!p) return;
    if (auto* tween = p->GetComponent<engine::TweenLocalPosition>(); tween && tween->Enabled()) {
        // Cleared so that PortionArrived, called directly below, cannot run a second time from the
        // tween.
        tween->onFinished = nullptr;
        tween->SetEnabled(false);
        p->SetLocalPosition(tween->to);
        PortionArrived(p);
    }
}

} // namespace kivo
