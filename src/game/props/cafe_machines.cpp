/*
 * Runs a machine that exchanges a dropped item for a product and an oven that works while food
 * lies in it, next to lookups shared with other cafe code. An exchange passes through the phases
 * Ready, Swallowing, Showing and Delivering, moved on by tween callbacks and a timer. Update steps
 * in when the object a phase waits for disappears, and OnDisable completes an open exchange on the
 * spot. The oven keeps a list of the food touching it and derives its particles and sound from
 * whether any of it is still alive.
 */
#include "game/props/cafe_machines.h"

#include <algorithm>
#include <random>

#include "engine/animation/animator.h"
#include "engine/animation/legacy_animation.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/render/renderers.h"
#include "engine/scene/instantiate.h"
#include "engine/tween/tween_transform.h"
#include "game/characters/character_mouth.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/core/sound_manager.h"
#include "game/props/cafe_helpers.h"
#include "game/props/supplies.h"
#include "game/world/gravity_object.h"

namespace kivo {

using namespace cafe_detail;

KIVO_COMPONENT(FoodExchanger);
KIVO_COMPONENT(HamburgerOven);

// Null while there is no App or it has no sound manager; PlaySound and StartSound both test for
// that.
SoundManager* MachineSounds() {
    App* app = App::_Instance;
    return app ? app->m_Sounds.Get() : nullptr;
}

// Climbs from the object itself through its parents and returns the first one listed as a floor.
// An object under no listed floor gets the current floor, and without a camera the result is null.
engine::SceneObject* FloorRootOf(const engine::SceneObject* o) {
    App* app = App::_Instance;
    CameraControll* cam = app ? app->m_Camera.Get() : nullptr;
    if (!cam) return nullptr;
    for (const engine::SceneObject* p = o; p; p = p->Parent())
        for (const engine::Ref<engine::SceneObject>& f : cam->m_FloorObjects)
            if (f.Get() == p) return f.Get();
    return cam->GetCurrentFloorObject();
}

// Accepts a null system, so machines without particles need no check. Switching off ends the
// emission alone and does not stop the system; switching on also starts a system that is not
// playing.
void SetMachineEmission(engine::ParticleSystem* ps, bool on) {
    if (!ps) return;
    ps->SetEmissionEnabled(on);
    if (on && !ps->IsPlaying()) ps->Play();
}

// ---- ChangableObject -----------------------------------------------------------------------------

void ChangableObject::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, Name);
    KIVO_FIELD(v, m_Input);
    KIVO_FIELD(v, m_Output1);
    KIVO_FIELD(v, m_Output2);
    KIVO_FIELD(v, m_Outputs);
    KIVO_FIELD(v, m_Index);
}

// Items are matched by the sprite they show, compared by identity and not by name or tag.
bool ChangableObject::IsInputEqual(const engine::SceneObject* item) const {
    const auto* r = item ? item->GetComponent<engine::SpriteRenderer>() : nullptr;
    const engine::Sprite* shown = r ? r->GetSprite() : nullptr;
    // The null test matters: without it an item showing no sprite would match a row whose input is
    // empty.
    return shown && shown == m_Input.Get();
}

// Hands out the outputs in turn. With three outputs the calls use 0, 1, 2, then the index stands
// at 3 and the next call wraps it to 0. The result can be null when the entry refers to nothing,
// and the index has moved on even then.
engine::SceneObject* ChangableObject::GetOutput() {
    if (m_Outputs.empty()) return nullptr;
    // The index is also a visited field, so it may arrive out of range from outside; this catches
    // negative values too.
    if (m_Index < 0 || m_Index >= int(m_Outputs.size())) m_Index = 0;
    return m_Outputs[size_t(m_Index++)].Get();
}

// ---- FoodExchanger -------------------------------------------------------------------------------

void FoodExchanger::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Sound);
    KIVO_FIELD(v, m_ParticleTop);
    KIVO_FIELD(v, m_Particles);
    KIVO_FIELD(v, m_Changables);
    KIVO_FIELD(v, m_CreateObject);
    KIVO_FIELD(v, m_CurrentTargetObject);
    KIVO_FIELD(v, m_DestroyPosition);
    KIVO_FIELD(v, m_CreatePosition);
    KIVO_FIELD(v, m_CanChange);
}

void FoodExchanger::OnStartup() {
    InteractableObject::OnStartup();
    const engine::SceneObject* self = Owner();
    // Each lookup by child name fills in a reference only if the fields left it empty.
    if (!m_DestroyPosition) m_DestroyPosition = FindChildOnce(self, "DestroyPosition");
    if (!m_CreatePosition) m_CreatePosition = FindChildOnce(self, "CreatePosition");
    if (!m_Particles)
        m_Particles = FindChildComponentOnce<engine::ParticleSystem>(self, "Particle", "ParticleSystem");
    if (!m_ParticleTop)
        m_ParticleTop =
            FindChildComponentOnce<engine::ParticleSystem>(self, "Particle_flow", "ParticleSystem");
}

void FoodExchanger::PlayClip() {
    if (auto* clip = GetComponent<engine::LegacyAnimation>()) {
        clip->Stop();
        clip->Play();
    }
}

// A click plays the whole show but leaves the phase alone, so it neither starts an exchange nor
// disturbs one.
void FoodExchanger::ActionClick(const glm::vec3& mousePosition) {
    InteractableObject::ActionClick(mousePosition);
    PlayClip();
    StartParticleShow();
    PlaySound(m_Sound);
}

void FoodExchanger::StartParticleShow() {
    // The earlier show is stopped first, or its pending steps would switch the same emitters off
    // in the middle of the new one.
    if (m_ShowRoutine) StopRoutine(m_ShowRoutine);
    const engine::Ref<FoodExchanger> self(this);
    // The handle is a parameter and not a capture: parameters are copied into the coroutine's
    // frame, while captures would die with the temporary lambda at the first suspension.
    m_ShowRoutine = StartRoutine([](engine::Ref<FoodExchanger> me) -> engine::Routine {
        // Timeline from the start: the top emitter runs from 0 to 0.1 s, then there is a pause
        // until 1.0 s, and the main emitter runs from 1.0 to 2.4 s.
        SetMachineEmission(me->m_ParticleTop.Get(), true);
        co_await engine::WaitForSeconds(0.1f);
        SetMachineEmission(me->m_ParticleTop.Get(), false);
        co_await engine::WaitForSeconds(0.9f);
        SetMachineEmission(me->m_Particles.Get(), true);
        co_await engine::WaitForSeconds(1.4f);
        SetMachineEmission(me->m_Particles.Get(), false);
        me->m_ShowRoutine = 0;
    }(self));
}

static bool IsExchangeable(const engine::SceneObject& o) {
    return o.CompareTag("FoodExchangable") || o.CompareTag("FoodExchangableNoEat");
}

// Contact hooks up a callback that runs Accept on release. While an exchange is under way
// m_CanChange is false, and an item entering then gets no callback from that contact.
void FoodExchanger::OnTriggerBegin(engine::Collider2D& other) {
    engine::SceneObject* item = other.Owner();
    if (!m_CanChange || !item || !IsExchangeable(*item)) return;
    auto* io = item->GetComponent<InteractableObject>();
    if (!io) return;
    m_CurrentTargetObject = item;
    const engine::Ref<FoodExchanger> self(this);
    const engine::Ref<engine::SceneObject> target(item);
    // The released item itself is taken, not whichever came in last: two may overlap the intake.
    io->AddEvent(
        ActionType::Up, Owner(),
        [self, target] {
            if (FoodExchanger* me = self.Get()) me->Accept(target.Get());
        },
        kReach);
}

void FoodExchanger::OnTriggerEnd(engine::Collider2D& other) {
    engine::SceneObject* item = other.Owner();
    if (!item || !IsExchangeable(*item)) return;
    // Whatever leaves loses its take, busy or not: a release far away must never be swallowed later.
    if (auto* io = item->GetComponent<InteractableObject>()) io->RemoveEvent(ActionType::Up, Owner());
    // Cleared only for the item that leaves, so a second item over the intake stays the current
    // one.
    if (m_CurrentTargetObject.Get() == item) m_CurrentTargetObject = nullptr;
}

// Checks everything that could refuse the item before changing any state, so a refusal leaves both
// the item and the machine as they were. The sound plays in either case.
void FoodExchanger::Accept(engine::SceneObject* item) {
    PlaySound(m_Sound);
    if (!m_CanChange || !Alive(item)) return;
    ChangableObject* row = nullptr;
    // The first row with a matching sprite wins; later rows for the same sprite are not reached.
    for (ChangableObject& c : m_Changables)
        if (c.IsInputEqual(item)) {
            row = &c;
            break;
        }
    if (!row) return; // no row for it: it falls like anything let go
    engine::SceneObject* output = row->GetOutput();
    if (!output) {
        WarnOnce(this, "row without output:" + row->Name,
                 "FoodExchanger on '" + Owner()->Path() + "': the row \"" + row->Name +
                     "\" names no output that exists; the item is left alone and the machine stays ready");
        return;
    }
    // From here the machine is locked until Delivered, Update, OnDisable or a failed CreateObject
    // makes it ready again.
    m_CanChange = false;
    m_Phase = Phase::Swallowing;
    // The output is an object standing where the product should end up. MakeProduct clones it and
    // takes the target position from it.
    m_CreateObject = output;
    m_Swallowing = item;
    if (m_CurrentTargetObject.Get() == item) m_CurrentTargetObject = nullptr;

    if (auto* g = item->GetComponent<GravityObject>()) {
        g->EnableGravity(false);
        g->EnableOrder(false);
    }
    // A supply item swallowed here is used up, not taken from its supply any more.
    for (ObjectInstanceCreator* c : item->GetComponents<ObjectInstanceCreator>())
        engine::Destroy(c);
    // Nobody takes it out of the machine's mouth.
    if (auto* io = item->GetComponent<InteractableObject>()) io->EnableInteraction(false);

    engine::SceneObject* into = m_DestroyPosition.Get();
    const glm::vec3 end = into ? into->Position() : Owner()->Position();
    // The item jumps to the target's depth and keeps its x and y. From (2, 3, 0) with a target of
    // (4, 1, -5) it starts at (2, 3, -5), so the tween moves it within one plane.
    const glm::vec3 start(item->Position().x, item->Position().y, end.z);
    item->SetPosition(start);
    auto* move = engine::TweenPosition::Begin(item, kSwallowMove, end);
    move->method = engine::TweenMethod::EaseInOut;
    move->delay = 0;
    auto* shrink = engine::TweenScale::Begin(item, kSwallowShrink, glm::vec3(kSmallScale, kSmallScale, 1));
    shrink->method = engine::TweenMethod::EaseIn;
    // The shrink waits before it begins, but the move's end alone decides when the item counts as
    // swallowed.
    shrink->delay = kSwallowShrinkDelay;
    const engine::Ref<FoodExchanger> self(this);
    const engine::Ref<engine::SceneObject> target(item);
    move->onFinished = [self, target] {
        if (FoodExchanger* me = self.Get()) me->Swallowed(target.Get());
    };
}

void FoodExchanger::Swallowed(engine::SceneObject* item) {
    // Update or OnDisable may already have moved the exchange on. A late callback, or one for a
    // different item, must not start a second show.
    if (m_Phase != Phase::Swallowing || m_Swallowing.Get() != item) return;
    if (item) engine::Destroy(item);
    m_Swallowing = nullptr;
    // The phase changes in the same call as the destruction, so Update does not take the missing
    // item for one lost on the way.
    m_Phase = Phase::Showing;
    PlayClip();
    StartParticleShow();
    // The product appears when this timer runs out, independently of the particle show started
    // above.
    m_CreateRoutine = Invoke([this] { CreateObject(); }, kShowSeconds);
}

// Builds the product in one of two ways: flying, it starts small at the outlet and cannot be
// touched; otherwise it is placed full size at its target. Null means that nothing came out, and
// the caller has to settle the phase.
engine::SceneObject* FoodExchanger::MakeProduct(bool flying) {
    engine::SceneObject* stand = m_CreateObject.Get();
    m_CreateObject = nullptr;
    if (!stand) {
        WarnOnce(this, "stand-in gone",
                 "FoodExchanger on '" + Owner()->Path() +
                     "': the product's stand-in is gone; nothing comes out");
        return nullptr;
    }
    // One random offset shifts both the start and the target. With 0.2, both lie 0.2 further along
    // x, so the flight keeps its direction while repeated products do not land on one spot.
    const float offset = Uniform(-kProductScatter, kProductScatter);
    const engine::SceneObject* out = m_CreatePosition.Get();
    const glm::vec3 from = (out ? out->Position() : Owner()->Position()) + glm::vec3(offset, 0, 0);
    // Kept in a member because CreateObject flies to it and OnDisable jumps to it.
    m_ProductTarget = stand->Position() + glm::vec3(offset, 0, 0);
    // The product belongs to the machine's floor, like everything standing on it.
    engine::SceneObject* product = engine::Instantiate(*stand, flying ? from : m_ProductTarget,
                                                       glm::quat(1, 0, 0, 0), FloorRootOf(Owner()));
    if (!product) return nullptr;
    product->SetName(stand->Name());
    const glm::vec3 unit(1);
    if (flying) {
        product->SetLocalScale(glm::vec3(kSmallScale, kSmallScale, 1));
        // Not to be caught in flight: the tween and the finger would fight over it.
        for (InteractableObject* io : product->GetComponents<InteractableObject>())
            io->m_CanInteract = false;
    } else {
        product->SetLocalScale(unit);
    }
    product->SetActive(true);
    // Products pile up no more than supplies do: the machine's limiter keeps the newest.
    if (auto* limiter = Owner()->GetComponent<ObjectInstanceLimiter>()) limiter->AddInstance(product);
    return product;
}

// Runs when the show's timer ends. The phase check makes it do nothing if the exchange was settled
// in the meantime.
void FoodExchanger::CreateObject() {
    m_CreateRoutine = 0;
    if (m_Phase != Phase::Showing) return;
    engine::SceneObject* product = MakeProduct(true);
    if (!product) {
        // Without a product there is no flight to wait for, so the machine must become ready here
        // or it would stay locked.
        m_Phase = Phase::Ready;
        m_CanChange = true;
        return;
    }
    m_Product = product;
    m_Phase = Phase::Delivering;
    // Growth and flight share one duration, so the product has its full size when Delivered is
    // called.
    auto* grow = engine::TweenScale::Begin(product, kProductFlight, glm::vec3(1));
    grow->method = engine::TweenMethod::EaseOut;
    grow->delay = 0;
    auto* fly = engine::TweenPosition::Begin(product, kProductFlight, m_ProductTarget);
    fly->method = engine::TweenMethod::EaseInOut;
    fly->delay = 0;
    const engine::Ref<FoodExchanger> self(this);
    fly->onFinished = [self] {
        if (FoodExchanger* me = self.Get()) me->Delivered();
    };
}

// End of the flight: the product may be touched again and the machine takes the next item. The
// phase check drops a callback that comes after Update or OnDisable has ended the delivery.
void FoodExchanger::Delivered() {
    if (m_Phase != Phase::Delivering) return;
    if (engine::SceneObject* p = m_Product.Get())
        for (InteractableObject* io : p->GetComponents<InteractableObject>())
            io->m_CanInteract = true;
    m_Phase = Phase::Ready;
    m_CanChange = true;
}

void FoodExchanger::Update() {
    // A product destroyed in flight never calls back: the machine must not wait for it.
    if (m_Phase == Phase::Delivering && !Alive(m_Product.Get())) {
        m_Phase = Phase::Ready;
        m_CanChange = true;
    } else if (m_Phase == Phase::Swallowing && !Alive(m_Swallowing.Get())) {
        // Swallowed item destroyed by something else: the product is still owed.
        m_Swallowing = nullptr;
        m_Phase = Phase::Showing;
        // The same timer that Swallowed starts, but without the clip and the particle show.
        m_CreateRoutine = Invoke([this] { CreateObject(); }, kShowSeconds);
    }
}

void FoodExchanger::OnDisable() {
    // Routines stop with the floor: finish the exchange now, so the machine works when it is back.
    SetMachineEmission(m_ParticleTop.Get(), false);
    SetMachineEmission(m_Particles.Get(), false);
    // The handles are cleared and not stopped, since they belong to routines that have already
    // ended. StartParticleShow would otherwise try to stop a stale one.
    m_ShowRoutine = m_CreateRoutine = 0;
    // A machine that is itself being destroyed puts out no product; one that is merely switched
    // off still does.
    const bool going = Owner()->IsDestroying();
    switch (m_Phase) {
    case Phase::Ready:
        break;
    case Phase::Swallowing:
        if (engine::SceneObject* item = m_Swallowing.Get()) {
            // Stopping the tweens also removes their callbacks, so Swallowed is not called for an
            // item that is being cleared away.
            StopTweens(item);
            engine::Destroy(item);
        }
        // With the item gone, the exchange stands where Showing does: the product is still owed
        // and is made below.
        [[fallthrough]];
    case Phase::Showing:
        // Placed without flight, because a disabled machine would not see the flight end.
        if (!going) m_Product = MakeProduct(false);
        break;
    case Phase::Delivering:
        if (engine::SceneObject* p = m_Product.Get()) {
            // The flight is cut short and its end state set by hand: target position, full scale,
            // free to touch.
            StopTweens(p);
            p->SetPosition(m_ProductTarget);
            p->SetLocalScale(glm::vec3(1));
            for (InteractableObject* io : p->GetComponents<InteractableObject>())
                io->m_CanInteract = true;
        }
        break;
    }
    if (engine::SceneObject* p = m_Product.Get())
        for (InteractableObject* io : p->GetComponents<InteractableObject>())
            io->m_CanInteract = true;
    m_Swallowing = nullptr;
    m_CreateObject = nullptr;
    m_CurrentTargetObject = nullptr;
    m_Phase = Phase::Ready;
    m_CanChange = true;
}

// ---- HamburgerOven -------------------------------------------------------------------------------

void HamburgerOven::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Particle);
    KIVO_FIELD(v, m_Audio);
    KIVO_FIELD(v, m_Hamburgers);
    KIVO_FIELD(v, m_Emision);
}

bool HamburgerOven::IsWarmable(const engine::SceneObject& o) {
    return o.CompareTag("Food") || o.CompareTag("FoodExchangable") || o.CompareTag("Potatoes");
}

// Takes the starting state from the particle system, because Update relies on m_Emision to tell
// whether the oven is running.
void HamburgerOven::Start() {
    m_Emision = m_Particle && m_Particle->EmissionEnabled();
}

// Lists food that comes in, marks it eatable and switches the oven on.
void HamburgerOven::OnTriggerBegin(engine::Collider2D& other) {
    engine::SceneObject* o = other.Owner();
    if (o && IsWarmable(*o)) {
        // An object can report contact more than once, for example through several colliders, so
        // it is listed just once.
        const bool listed =
            std::any_of(m_Hamburgers.begin(), m_Hamburgers.end(),
                        [o](const engine::Ref<engine::SceneObject>& r) { return r.Get() == o; });
        if (!listed) m_Hamburgers.emplace_back(o);
        MakeEatable(*o);
    }
    if (!m_Hamburgers.empty()) Enable(true);
}

void HamburgerOven::OnTriggerEnd(engine::Collider2D& other) {
    engine::SceneObject* o = other.Owner();
    if (o && IsWarmable(*o))
        std::erase_if(m_Hamburgers,
                      [o](const engine::Ref<engine::SceneObject>& r) { return !r || r.Get() == o; });
    if (m_Hamburgers.empty()) Enable(false);
}

void HamburgerOven::Update() {
    // Once the oven is off this returns early, until the next contact switches it on again. Dead
    // entries stay in the list until something warmable leaves.
    if (m_Hamburgers.empty() || !m_Emision) return;
    // Food eaten or destroyed inside ends no contact: the oven notices it is empty by itself.
    const bool any = std::any_of(m_Hamburgers.begin(), m_Hamburgers.end(),
                                 [](const engine::Ref<engine::SceneObject>& r) { return Alive(r.Get()); });
    Enable(any);
}

// Sets the flag on all CanEatFood components of the food. Leaving the oven does not clear it, so
// food warmed once stays eatable.
void HamburgerOven::MakeEatable(engine::SceneObject& food) {
    for (CanEatFood* c : food.GetComponents<CanEatFood>())
        c->m_Eatable = true;
}

// Update calls this each frame while the oven runs, so repeated calls with the same value must do
// no harm.
void HamburgerOven::Enable(bool value) {
    m_Emision = value;
    SetMachineEmission(m_Particle.Get(), value);
    if (engine::AudioSource* a = m_Audio.Get()) {
        a->SetEnabled(value);
        // Starting only a silent source avoids restarting the sound each frame, and it also picks
        // the sound up again if it has run out.
        if (value && !a->IsPlaying()) a->Play();
    }
}

} // namespace kivo
