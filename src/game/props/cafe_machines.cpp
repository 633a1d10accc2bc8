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
#include "game/props/supplies.h"
#include "game/world/gravity_object.h"

namespace kivo {

KIVO_COMPONENT(FoodExchanger);
KIVO_COMPONENT(DrinkBoxGroup);
KIVO_COMPONENT(DrinksMashineButton);
KIVO_COMPONENT(HamburgerOven);

namespace {

engine::RandomStream& MachineStream() {
    static engine::RandomStream rng("cafe machines", engine::RandomStream::Unseeded::Entropy);
    return rng;
}

float Uniform(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(MachineStream().Engine());
}

void PlaySound(SoundType type) {
    if (SoundManager* s = MachineSounds()) s->PlayOneShot(type);
}

bool Alive(const engine::SceneObject* o) {
    return o && !o->IsDestroying();
}

/// Stops the transform tweens of `o` where they are, so that nothing moves it any more.
void StopTweens(engine::SceneObject* o) {
    for (engine::Tween* t : o->GetComponents<engine::Tween>())
        if (dynamic_cast<engine::TweenPosition*>(t) || dynamic_cast<engine::TweenScale*>(t) ||
            dynamic_cast<engine::TweenRotation*>(t) || dynamic_cast<engine::TweenLocalPosition*>(t)) {
            t->ClearOnFinished();
            t->onFinished = nullptr;
            t->SetEnabled(false);
        }
}

} // namespace

SoundManager* MachineSounds() {
    App* app = App::_Instance;
    return app ? app->m_Sounds.Get() : nullptr;
}

engine::SceneObject* FloorRootOf(const engine::SceneObject* o) {
    App* app = App::_Instance;
    CameraControll* cam = app ? app->m_Camera.Get() : nullptr;
    if (!cam) return nullptr;
    for (const engine::SceneObject* p = o; p; p = p->Parent())
        for (const engine::Ref<engine::SceneObject>& f : cam->m_FloorObjects)
            if (f.Get() == p) return f.Get();
    return cam->GetCurrentFloorObject();
}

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

bool ChangableObject::IsInputEqual(const engine::SceneObject* item) const {
    const auto* r = item ? item->GetComponent<engine::SpriteRenderer>() : nullptr;
    const engine::Sprite* shown = r ? r->GetSprite() : nullptr;
    return shown && shown == m_Input.Get();
}

engine::SceneObject* ChangableObject::GetOutput() {
    if (m_Outputs.empty()) return nullptr;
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

void FoodExchanger::ActionClick(const glm::vec3& mousePosition) {
    InteractableObject::ActionClick(mousePosition);
    PlayClip();
    StartParticleShow();
    PlaySound(m_Sound);
}

void FoodExchanger::StartParticleShow() {
    if (m_ShowRoutine) StopRoutine(m_ShowRoutine);
    const engine::Ref<FoodExchanger> self(this);
    m_ShowRoutine = StartRoutine([](engine::Ref<FoodExchanger> me) -> engine::Routine {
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
    if (m_CurrentTargetObject.Get() == item) m_CurrentTargetObject = nullptr;
}

void FoodExchanger::Accept(engine::SceneObject* item) {
    PlaySound(m_Sound);
    if (!m_CanChange || !Alive(item)) return;
    ChangableObject* row = nullptr;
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
    m_CanChange = false;
    m_Phase = Phase::Swallowing;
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
    const glm::vec3 start(item->Position().x, item->Position().y, end.z);
    item->SetPosition(start);
    auto* move = engine::TweenPosition::Begin(item, kSwallowMove, end);
    move->method = engine::TweenMethod::EaseInOut;
    move->delay = 0;
    auto* shrink = engine::TweenScale::Begin(item, kSwallowShrink, glm::vec3(kSmallScale, kSmallScale, 1));
    shrink->method = engine::TweenMethod::EaseIn;
    shrink->delay = kSwallowShrinkDelay;
    const engine::Ref<FoodExchanger> self(this);
    const engine::Ref<engine::SceneObject> target(item);
    move->onFinished = [self, target] {
        if (FoodExchanger* me = self.Get()) me->Swallowed(target.Get());
    };
}

void FoodExchanger::Swallowed(engine::SceneObject* item) {
    if (m_Phase != Phase::Swallowing || m_Swallowing.Get() != item) return;
    if (item) engine::Destroy(item);
    m_Swallowing = nullptr;
    m_Phase = Phase::Showing;
    PlayClip();
    StartParticleShow();
    m_CreateRoutine = Invoke([this] { CreateObject(); }, kShowSeconds);
}

engine::SceneObject* FoodExchanger::MakeProduct(bool flying) {
    engine::SceneObject* stand = m_CreateObject.Get();
    m_CreateObject = nullptr;
    if (!stand) {
        WarnOnce(this, "stand-in gone",
                 "FoodExchanger on '" + Owner()->Path() +
                     "': the product's stand-in is gone; nothing comes out");
        return nullptr;
    }
    const float offset = Uniform(-kProductScatter, kProductScatter);
    const engine::SceneObject* out = m_CreatePosition.Get();
    const glm::vec3 from = (out ? out->Position() : Owner()->Position()) + glm::vec3(offset, 0, 0);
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

void FoodExchanger::CreateObject() {
    m_CreateRoutine = 0;
    if (m_Phase != Phase::Showing) return;
    engine::SceneObject* product = MakeProduct(true);
    if (!product) {
        m_Phase = Phase::Ready;
        m_CanChange = true;
        return;
    }
    m_Product = product;
    m_Phase = Phase::Delivering;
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
        m_CreateRoutine = Invoke([this] { CreateObject(); }, kShowSeconds);
    }
}

void FoodExchanger::OnDisable() {
    // Routines stop with the floor: finish the exchange now, so the machine works when it is back.
    SetMachineEmission(m_ParticleTop.Get(), false);
    SetMachineEmission(m_Particles.Get(), false);
    m_ShowRoutine = m_CreateRoutine = 0;
    const bool going = Owner()->IsDestroying();
    switch (m_Phase) {
    case Phase::Ready:
        break;
    case Phase::Swallowing:
        if (engine::SceneObject* item = m_Swallowing.Get()) {
            StopTweens(item);
            engine::Destroy(item);
        }
        [[fallthrough]];
    case Phase::Showing:
        if (!going) m_Product = MakeProduct(false);
        break;
    case Phase::Delivering:
        if (engine::SceneObject* p = m_Product.Get()) {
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

// ---- DrinkBoxGroup -------------------------------------------------------------------------------

void DrinkBoxGroup::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Sound);
    KIVO_FIELD(v, m_Drinks);
    KIVO_FIELD(v, m_DrinkReference);
    KIVO_FIELD(v, m_CanCreate);
    KIVO_FIELD(v, m_DropTarget);
    KIVO_FIELD(v, m_RandomHeight);
    KIVO_FIELD(v, m_RandomWidth);
    KIVO_FIELD(v, m_Particle1);
    KIVO_FIELD(v, m_Particle2);
    KIVO_FIELD(v, v1);
    KIVO_FIELD(v, v2);
    KIVO_FIELD(v, v3);
}

void DrinkBoxGroup::OnStartup() {
    // The queue stands where the machine puts it: no depth ordering of its own.
    const engine::SceneObject* machine = Owner()->Parent();
    if (!machine) {
        WarnOnce(this, "no machine",
                 "DrinkBoxGroup on '" + Owner()->Path() + "': no machine above the queue");
        return;
    }
    if (!m_DropTarget) m_DropTarget = FindChildOnce(machine, "DropTarget");
    if (!m_Particle1) m_Particle1 = FindChildOnce(machine, "Particle1");
    if (!m_Particle2) m_Particle2 = FindChildOnce(machine, "Particle2");
    if (!m_DrinkReference) m_DrinkReference = FindChildOnce(Owner(), "DrinkReference");
    if (m_Drinks.size() != 3 ||
        !std::all_of(m_Drinks.begin(), m_Drinks.end(), [](const auto& d) { return d; })) {
        WarnOnce(this, "queue", "DrinkBoxGroup on '" + Owner()->Path() + "': the queue needs three cans");
        return;
    }
    v1 = m_Drinks[0]->Position();
    v2 = m_Drinks[1]->Position();
    v3 = m_Drinks[2]->Position();
}

glm::vec3 DrinkBoxGroup::GetRandomOffset() {
    return {Uniform(-m_RandomWidth, m_RandomWidth), Uniform(0, std::max(0.0f, m_RandomHeight)), 0};
}

void DrinkBoxGroup::ActionClick(const glm::vec3& mousePosition) {
    InteractableObject::ActionClick(mousePosition);
    if (!m_CanCreate) return;
    m_CanCreate = false;
    m_DeliveryRoutine = StartRoutine(Delivery());
    PlaySound(m_Sound);
}

engine::Routine DrinkBoxGroup::Delivery() {
    if (engine::SceneObject* machine = Owner()->Parent())
        if (auto* anim = machine->GetComponent<engine::Animator>()) anim->Play("DrinksMashine");
    co_await engine::WaitForSeconds(kDeliverDelay);
    m_DeliveryRoutine = 0;
    Deliver();
}

void DrinkBoxGroup::Deliver() {
    engine::SceneObject* tpl = m_DrinkReference.Get();
    const bool queued = m_Drinks.size() == 3 && std::all_of(m_Drinks.begin(), m_Drinks.end(),
                                                            [](const auto& d) { return Alive(d.Get()); });
    if (!tpl || !queued) {
        WarnOnce(this, "cannot deliver",
                 "DrinkBoxGroup on '" + Owner()->Path() +
                     "': " + (tpl ? "the queue lost a can" : "no \"DrinkReference\" to make cans from") +
                     "; nothing is delivered");
        m_CanCreate = true;
        return;
    }
    engine::SceneObject* taken = m_Drinks[0].Get();
    engine::SceneObject* back = engine::Instantiate(*tpl, v3, glm::quat(1, 0, 0, 0), Owner());
    if (!back) {
        m_CanCreate = true;
        return;
    }
    back->SetName(tpl->Name() == "DrinkReference" ? "Drink" : tpl->Name());
    back->SetActive(true);
    m_Drinks = {m_Drinks[1], m_Drinks[2], engine::Ref<engine::SceneObject>(back)};

    m_QueueMoving = true;
    m_Drinks[0]->SetPosition(v2);
    auto* front = engine::TweenPosition::Begin(m_Drinks[0].Get(), kQueueMove, v1);
    front->method = engine::TweenMethod::Linear;
    front->delay = 0;
    const engine::Ref<DrinkBoxGroup> self(this);
    front->onFinished = [self] {
        if (DrinkBoxGroup* me = self.Get()) {
            me->m_QueueMoving = false;
            me->m_CanCreate = true;
        }
    };
    m_Drinks[1]->SetPosition(v3);
    auto* middle = engine::TweenPosition::Begin(m_Drinks[1].Get(), kQueueMove, v2);
    middle->method = engine::TweenMethod::Linear;
    middle->delay = 0;

    Drop(taken);
    if (auto* poly = taken->GetComponent<engine::PolygonCollider2D>()) poly->SetEnabled(true);
    for (engine::BoxCollider2D* box : taken->GetComponents<engine::BoxCollider2D>())
        box->SetEnabled(true);
}

void DrinkBoxGroup::Drop(engine::SceneObject* can) {
    auto* g = can->GetComponent<GravityObject>();
    ObjectBottom* bottom = g ? g->GetBottom() : can->GetComponent<ObjectBottom>();
    const glm::vec3 centre = bottom ? bottom->GetCenterPoint() : can->Position();
    const int mask = g ? g->m_Mask : GravityObject::kGroundMask;
    const engine::RaycastHit2D hit =
        engine::Physics2D::Raycast(glm::vec2(centre), {0, -1}, kDropRay, uint32_t(mask));
    const float fall = hit ? glm::distance(glm::vec2(centre), hit.point) : 0.0f;
    const glm::vec3 tray = m_DropTarget ? m_DropTarget->Position() : can->Position();
    const glm::vec3 target = tray + GetRandomOffset() - (bottom ? bottom->m_Center : glm::vec3(0));

    auto* down = engine::TweenPosition::Begin(can, kFallSeconds, target);
    down->method = engine::TweenMethod::EaseIn;
    down->delay = 0;
    auto* turn = engine::TweenRotation::Begin(can, kTurnPerUnit * fall, glm::vec3(0, 0, kLyingAngle));
    turn->delay = 0;
    m_Falling.push_back({engine::Ref<engine::SceneObject>(can), target, fall});
    const engine::Ref<DrinkBoxGroup> self(this);
    const engine::Ref<engine::SceneObject> ref(can);
    down->onFinished = [self, ref, fall] {
        if (DrinkBoxGroup* me = self.Get())
            if (engine::SceneObject* c = ref.Get()) me->Landed(c, fall, true);
    };
}

void DrinkBoxGroup::Landed(engine::SceneObject* can, float fall, bool withSound) {
    std::erase_if(m_Falling, [can](const Falling& f) { return !f.can || f.can.Get() == can; });
    auto* g = can->GetComponent<GravityObject>();
    // Landed at once by a floor switch: no sound and no sparkles (no routine can run on a sleeping floor).
    if (withSound) {
        if (g) g->DropSound();
        ShowSparkles(true);
        const engine::Ref<DrinkBoxGroup> self(this);
        Invoke(
            [self] {
                if (DrinkBoxGroup* me = self.Get()) me->ShowSparkles(false);
            },
            kSparkleSeconds);
    }
    if (auto* o = can->GetComponent<OrderedObject>()) o->OrderObject(ZLayer::Idle);
    auto* io = can->GetComponent<InteractableObject>();
    if (!io) return;
    const engine::Ref<engine::SceneObject> ref(can);
    const engine::Ref<engine::SceneObject> key(Owner());
    io->AddEvent(
        ActionType::Down, Owner(),
        [ref, key, fall] {
            engine::SceneObject* c = ref.Get();
            if (!c) return;
            if (engine::SceneObject* floor = FloorRootOf(c)) c->SetParent(floor, true);
            // Out of the machine it is an ordinary can that falls where it is let go.
            if (auto* g = c->GetComponent<GravityObject>()) {
                g->EnableGravity(true);
                g->FindFloor(c->Position());
            }
            auto* up = engine::TweenRotation::Begin(c, kTurnPerUnit * fall, glm::vec3(0));
            up->delay = 0;
            if (auto* first = c->GetComponent<InteractableObject>())
                first->RemoveEvent(ActionType::Down, key.Get());
        },
        kReach);
}

void DrinkBoxGroup::ShowSparkles(bool on) {
    for (const engine::Ref<engine::SceneObject>& p : {m_Particle1, m_Particle2})
        if (engine::SceneObject* o = p.Get()) o->SetActive(on);
}

void DrinkBoxGroup::SettleQueue() {
    const glm::vec3 places[3] = {v1, v2, v3};
    for (size_t i = 0; i < m_Drinks.size() && i < 3; ++i)
        if (engine::SceneObject* can = m_Drinks[i].Get()) {
            StopTweens(can);
            can->SetPosition(places[i]);
        }
    m_QueueMoving = false;
}

void DrinkBoxGroup::OnDisable() {
    // A click waiting for its can is dropped; a can on its way lands at once; the queue is in place.
    m_DeliveryRoutine = 0;
    if (m_QueueMoving) SettleQueue();
    const std::vector<Falling> falling = m_Falling;
    for (const Falling& f : falling)
        if (engine::SceneObject* can = f.can.Get()) {
            StopTweens(can);
            can->SetPosition(f.target);
            can->SetLocalRotation(glm::quat(glm::radians(glm::vec3(0, 0, kLyingAngle))));
            Landed(can, f.fall, false);
        }
    m_Falling.clear();
    ShowSparkles(false);
    m_CanCreate = true;
}

// ---- DrinksMashineButton -------------------------------------------------------------------------

void DrinksMashineButton::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Particle);
    KIVO_FIELD(v, m_SoundRun);
}

void DrinksMashineButton::ActionClick(const glm::vec3& mousePosition) {
    InteractableObject::ActionClick(mousePosition);
    StartRoutine(Run());
}

engine::Routine DrinksMashineButton::Run() {
    SetMachineEmission(m_Particle.Get(), true);
    engine::SceneObject* sound = nullptr;
    if (SoundManager* s = MachineSounds()) sound = s->CreateAudioShot(m_SoundRun);
    const engine::Ref<engine::SceneObject> mine(sound);
    if (sound) m_Running.push_back(mine);
    co_await engine::WaitForSeconds(kRunSeconds);
    if (engine::SceneObject* o = mine.Get()) engine::Destroy(o);
    std::erase_if(m_Running, [&](const auto& r) { return !r || r.Get() == mine.Get(); });
    // Another click's run may still be going: its second keeps the spout on.
    if (m_Running.empty()) SetMachineEmission(m_Particle.Get(), false);
}

void DrinksMashineButton::OnDisable() {
    for (const engine::Ref<engine::SceneObject>& r : m_Running)
        if (engine::SceneObject* o = r.Get()) engine::Destroy(o);
    m_Running.clear();
    SetMachineEmission(m_Particle.Get(), false);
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

void HamburgerOven::Start() {
    m_Emision = m_Particle && m_Particle->EmissionEnabled();
}

void HamburgerOven::OnTriggerBegin(engine::Collider2D& other) {
    engine::SceneObject* o = other.Owner();
    if (o && IsWarmable(*o)) {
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
    if (m_Hamburgers.empty() || !m_Emision) return;
    // Food eaten or destroyed inside ends no contact: the oven notices it is empty by itself.
    const bool any = std::any_of(m_Hamburgers.begin(), m_Hamburgers.end(),
                                 [](const engine::Ref<engine::SceneObject>& r) { return Alive(r.Get()); });
    Enable(any);
}

void HamburgerOven::MakeEatable(engine::SceneObject& food) {
    for (CanEatFood* c : food.GetComponents<CanEatFood>())
        c->m_Eatable = true;
}

void HamburgerOven::Enable(bool value) {
    m_Emision = value;
    SetMachineEmission(m_Particle.Get(), value);
    if (engine::AudioSource* a = m_Audio.Get()) {
        a->SetEnabled(value);
        if (value && !a->IsPlaying()) a->Play();
    }
}

} // namespace kivo
