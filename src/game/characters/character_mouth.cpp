/*
 * Turns food dragged to a doll's mouth into eating, and handles the mouth's pictures and drinking.
 * Trigger callbacks pass an item to Offer, which checks tag, drag and taste, opens the mouth and
 * hangs a release event on the item. Letting go within reach runs Eat, whose tweens carry the
 * shrinking food in and end in Swallowed, where the doll shows its eating face and the item is
 * destroyed. m_HadFood and m_Food hold the current offer between callbacks, and m_Swallowing holds
 * food in flight so that OnDisable can finish it. Pouring only switches the doll's expression.
 */
#include "game/characters/character_mouth.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/tween/tween_transform.h"
#include "game/characters/character.h"
#include "game/characters/character_zones.h"
#include "game/core/scene_paths.h"
#include "game/props/effects.h"
#include "game/world/gravity_object.h"

namespace kivo {

KIVO_COMPONENT(CharacterMouth);
KIVO_COMPONENT(CanEatFood);
KIVO_COMPONENT(MouthOpen);
KIVO_COMPONENT(FillableMouth);

namespace {
/// Asks a face for its own crumb colour (the doll's expressions read all-zero as "none").
constexpr engine::Color kNoColour{0, 0, 0, 0};

/// The doll above `zone`; null after one warning for the zone when it sits on none (another rig).
Character* DollAbove(engine::Component& zone, const char* what) {
    if (Character* c = zone.Owner()->GetComponentInParent<Character>()) return c;
    WarnOnce(zone.Owner(), "mouth without doll",
             "'" + zone.Owner()->Path() + "': " + what + " with no Character above it; it does nothing");
    return nullptr;
}
} // namespace

// ---- CharacterMouth ------------------------------------------------------------------------------

void CharacterMouth::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Renderer);
    KIVO_FIELD(v, m_Character);
}

void CharacterMouth::Start() {
    if (!m_Renderer) m_Renderer = Owner()->GetComponent<engine::SpriteRenderer>();
}

void CharacterMouth::SetMouthSprite(int index) {
    Character* doll = m_Character.Get();
    // Looks the renderer up itself when the field is empty, so an event that arrives before Start
    // still works.
    engine::SpriteRenderer* r =
        m_Renderer ? m_Renderer.Get() : Owner()->GetComponent<engine::SpriteRenderer>();
    if (!doll || !r) return;
    if (std::shared_ptr<engine::Sprite> s = doll->MouthSprite(index)) r->SetSprite(std::move(s));
}

bool CharacterMouth::OnAnimationEvent(std::string_view function, const engine::AnimationEventArg& arg) {
    if (function != "SetMouthSprite") return false;
    SetMouthSprite(arg.intValue);
    return true;
}

// ---- CanEatFood ----------------------------------------------------------------------------------

void CanEatFood::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_CharactersWontEat);
    KIVO_FIELD(v, m_Eatable);
}

bool CanEatFood::CanEat(const Character* character) const {
    if (!m_Eatable) return false;
    return std::none_of(m_CharactersWontEat.begin(), m_CharactersWontEat.end(),
                        [character](const engine::Ref<Character>& c) { return c.Get() == character; });
}

// ---- MouthOpen -----------------------------------------------------------------------------------

void MouthOpen::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Timer);
    KIVO_FIELD(v, m_HadFood);
    KIVO_FIELD(v, m_Food);
    KIVO_FIELD(v, m_Character);
}

void MouthOpen::OnStartup() {
    InteractableObject::OnStartup();
    Doll();
}

// An assigned m_Character wins; otherwise the search result is kept. A failed search is repeated
// on the next call, but warns only once.
Character* MouthOpen::Doll() {
    if (Character* c = m_Character.Get()) return c;
    Character* c = DollAbove(*this, "a mouth zone");
    m_Character = c;
    return c;
}

bool MouthOpen::IsFoodTag(std::string_view tag) {
    return std::find(std::begin(kFoodTags), std::end(kFoodTags), tag) != std::end(kFoodTags);
}

engine::Color MouthOpen::CrumbColor(const engine::SceneObject& item) {
    if (const ObjectColor* c = item.GetComponent<ObjectColor>()) return c->m_Color;
    return kDefaultCrumbColor;
}

// Three outcomes: edible, refused, or refused with `silent` set, as for an empty fries bag, which
// gets no angry face. A food without CanEatFood is edible for any doll.
bool MouthOpen::IsEdible(const engine::SceneObject& item, const Character* doll, bool& silent) {
    silent = false;
    if (item.Tag() == "FriesBag") {
        // The bag itself is no food: what it holds decides.
        const CanEatFood* fries = item.GetComponentInChildren<CanEatFood>();
        if (!fries) {
            silent = true;
            return false;
        }
        return fries->CanEat(doll);
    }
    const CanEatFood* food = item.GetComponent<CanEatFood>();
    return !food || food->CanEat(doll);
}

MovingObject* MouthOpen::DraggedMover(engine::SceneObject& item) {
    MovingObject* m = item.GetComponent<MovingObject>();
    return m && m->m_IsDraggable ? m : nullptr;
}

// A refusal leaves m_HadFood false, so OnTriggerStay offers the item again after kReofferSeconds
// while it is held there; the sound check keeps the angry voice from restarting each time.
void MouthOpen::Refuse(Character* doll) {
    doll->CloseEyesOneTime();
    // A cross face already saying so is not said again: the doll only blinks.
    if (!doll->IsPlayingSound()) doll->PlayFacialExpressionFast(ExpressionType::Mad, kNoColour);
}

void MouthOpen::Offer(engine::SceneObject* item) {
    if (!item || item->IsDestroying() || !IsFoodTag(item->Tag())) return;
    MovingObject* mover = DraggedMover(*item);
    if (!mover) return;
    Character* doll = Doll();
    if (!doll) return;
    bool silent = false;
    if (!IsEdible(*item, doll, silent)) {
        if (!silent) Refuse(doll);
        return;
    }
    doll->PlayFacialExpressionFast(ExpressionType::Open, kNoColour);
    // The release may come after the mouth or the food is gone, so the event holds Refs and tests
    // them instead of keeping pointers.
    const engine::Ref<MouthOpen> self(this);
    const engine::Ref<engine::SceneObject> food(item);
    const engine::Color crumbs = CrumbColor(*item);
    // Registered under the mouth's Owner(), the key with which OnTriggerEnd takes it off again.
    mover->AddEvent(
        ActionType::Up, Owner(),
        [self, food, crumbs] {
            MouthOpen* m = self.Get();
            engine::SceneObject* f = food.Get();
            if (m && f && !f->IsDestroying()) m->Eat(f, crumbs);
        },
        kReach);
    m_Food = item;
    m_HadFood = true;
}

void MouthOpen::Eat(engine::SceneObject* item, engine::Color crumbs) {
    // Cleared first: otherwise OnTriggerStay would see food that is no longer pressed and close
    // the mouth during the swallow.
    m_HadFood = false;
    m_Food = nullptr;
    if (GravityObject* g = item->GetComponent<GravityObject>()) g->EnableGravity(false);
    // On its way into the mouth it is no longer the player's, nor any other mouth's.
    if (InteractableObject* io = item->GetComponent<InteractableObject>()) {
        io->RemoveAllEvents();
        io->EnableInteraction(false);
    }
    // Listed before the tweens start, since Swallowed, which removes it, can run within this call
    // when no position tween is made.
    m_Swallowing.emplace_back(item);
    engine::TweenScale* shrink = engine::TweenScale::Begin(
        item, kSwallowSeconds, glm::vec3(kSwallowScale, kSwallowScale, kSwallowScale));
    if (shrink) shrink->delay = 0;
    engine::TweenPosition* fly = engine::TweenPosition::Begin(
        item, kSwallowSeconds, Owner()->Position() + glm::vec3(0, kSwallowLift, 0), true);
    if (!fly) {
        Swallowed(item, crumbs);
        return;
    }
    fly->delay = 0;
    fly->method = engine::TweenMethod::EaseIn;
    const engine::Ref<MouthOpen> self(this);
    const engine::Ref<engine::SceneObject> food(item);
    fly->onFinished = [self, food, crumbs] {
        if (MouthOpen* m = self.Get())
            if (engine::SceneObject* f = food.Get()) m->Swallowed(f, crumbs);
    };
}

void MouthOpen::Swallowed(engine::SceneObject* item, engine::Color crumbs) {
    std::erase_if(m_Swallowing,
                  [item](const engine::Ref<engine::SceneObject>& r) { return !r || r.Get() == item; });
    if (Character* doll = m_Character.Get()) doll->PlayFacialExpressionFast(ExpressionType::Eat, crumbs);
    if (!item->IsDestroying()) engine::Destroy(item);
}

void MouthOpen::OnDisable() {
    // A swallow cut short by a floor switch ends as eaten: the food must not hang shrunk in the air.
    std::vector<engine::Ref<engine::SceneObject>> flying;
    // Moved to a local list, so nothing that runs during the destroys can change the list being
    // walked. No Eat face is shown on this path.
    flying.swap(m_Swallowing);
    for (const engine::Ref<engine::SceneObject>& r : flying)
        if (engine::SceneObject* f = r.Get(); f && !f->IsDestroying()) engine::Destroy(f);
    m_HadFood = false;
    m_Food = nullptr;
    m_Timer = 0;
    InteractableObject::OnDisable();
}

void MouthOpen::OnTriggerBegin(engine::Collider2D& other) {
    Offer(other.Owner());
}

// Catches food that was already in the zone when the player picked it up, which brings no new
// begin event. While nothing is on offer the timer adds up fixed steps and tries Offer at
// kReofferSeconds; with an offer it watches m_Food, which may be another item than `other`.
void MouthOpen::OnTriggerStay(engine::Collider2D& other) {
    engine::SceneObject* item = other.Owner();
    if (!item || !IsFoodTag(item->Tag())) return;
    if (!m_HadFood) {
        m_Timer = std::min(m_Timer + engine::Time::FixedDeltaTime(), kReofferSeconds);
        if (m_Timer >= kReofferSeconds) {
            m_Timer = 0;
            Offer(item);
        }
        return;
    }
    engine::SceneObject* food = m_Food.Get();
    // An item can carry several interactables; a press on any one of them counts as held.
    bool pressed = false;
    if (food && !food->IsDestroying())
        for (const InteractableObject* io : food->GetComponents<InteractableObject>())
            pressed = pressed || io->m_Pressed;
    if (!pressed) {
        // Gone, or let go out of reach: the mouth closes (the release event stays until the item
        // leaves the zone).
        if (Character* doll = Doll()) doll->PlayFacialExpressionFast(ExpressionType::Neutral, kNoColour);
        // m_Food is kept, but the re-offer timer runs again from here, so food picked up once more
        // can reopen the mouth.
        m_HadFood = false;
    }
}

void MouthOpen::OnTriggerEnd(engine::Collider2D& other) {
    engine::SceneObject* item = other.Owner();
    if (!item || !IsFoodTag(item->Tag())) return;
    Character* doll = Doll();
    if (MovingObject* mover = DraggedMover(*item)) {
        mover->RemoveEvent(ActionType::Up, Owner());
        if (doll) {
            doll->StopSound();
            doll->PlayFacialExpressionFast(ExpressionType::Neutral, kNoColour);
        }
    } else if (InteractableObject* io = item->GetComponent<InteractableObject>()) {
        // Not dragged any more (let go elsewhere, or taken by something else): it can no longer be
        // fed to this mouth from out of its reach.
        io->RemoveEvent(ActionType::Up, Owner());
    }
    if (m_HadFood && doll) doll->PlayFacialExpressionFast(ExpressionType::Neutral, kNoColour);
    // The offer is forgotten only when its own item leaves or no longer exists.
    if (m_Food.Get() == item || !m_Food) {
        m_Food = nullptr;
        m_HadFood = false;
    }
}

// ---- FillableMouth -------------------------------------------------------------------------------

void FillableMouth::OnStartup() {
    FillWaterToGlass::OnStartup();
    // Set after the base startup, so this value is the one that stands.
    m_CanRecieveWater = true;
    Doll();
}

// The head trigger's m_Parent comes first and the search up the hierarchy second. Nothing is
// cached, so the call in OnStartup serves only to bring the warning early.
Character* FillableMouth::Doll() {
    if (HatTrigger* head = Owner()->GetComponent<HatTrigger>())
        if (Character* c = head->m_Parent.Get()) return c;
    return DollAbove(*this, "a drinking mouth");
}

// The current emotion returns to Neutral after the clip or 1 s, but that reset does not touch the
// mouth controller; EndPour plays the Neutral state, and also stops the voice.
void FillableMouth::StartPour() {
    if (Character* doll = Doll()) doll->PlayFacialExpressionFast(ExpressionType::Drink, kNoColour);
}

void FillableMouth::EndPour() {
    if (Character* doll = Doll()) doll->PlayFacialExpressionFast(ExpressionType::Neutral, kNoColour);
}

// A mouth has no level to show, so the value is dropped.
void FillableMouth::SetWaterLevel(float) {}

} // namespace kivo
