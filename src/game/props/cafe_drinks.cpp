// The drinks machine: the can queue that drops its front can into the tray, and the spout button.
#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/core/registry.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/scene/instantiate.h"
#include "engine/tween/tween_transform.h"
#include "game/core/scene_paths.h"
#include "game/core/sound_manager.h"
#include "game/props/cafe_helpers.h"
#include "game/props/cafe_machines.h"
#include "game/world/gravity_object.h"

namespace kivo {

using namespace cafe_detail;

KIVO_COMPONENT(DrinkBoxGroup);
KIVO_COMPONENT(DrinksMashineButton);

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
    // The three places, front to back, are recorded once. Deliver and SettleQueue put cans on
    // these and not on wherever a can happens to be, so the queue does not drift over many
    // deliveries.
    v1 = m_Drinks[0]->Position();
    v2 = m_Drinks[1]->Position();
    v3 = m_Drinks[2]->Position();
}

// Scatters cans to both sides but only upwards from the tray point. A negative m_RandomHeight
// counts as 0, which keeps the range from turning upside down.
glm::vec3 DrinkBoxGroup::GetRandomOffset() {
    return {Uniform(-m_RandomWidth, m_RandomWidth), Uniform(0, std::max(0.0f, m_RandomHeight)), 0};
}

// One delivery at a time: m_CanCreate closes here and opens again when the queue has moved up,
// when Deliver gives up, or in OnDisable.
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
    // Past the wait nothing is pending any more, so the id is cleared before the can is handed
    // out.
    m_DeliveryRoutine = 0;
    Deliver();
}

// Takes the front can, refills the queue from behind and sends the taken can to the tray. Each
// early return opens m_CanCreate again, or one failure would block the machine for later clicks.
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
    // Read before the queue is rebuilt, which drops the reference to this can. With cans A, B, C
    // and a new D, A is taken and the queue becomes B, C, D.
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
    // Set on its recorded place first, so the move runs the full way from the second place to the
    // front. The new last can is created on its own place and needs no tween.
    m_Drinks[0]->SetPosition(v2);
    auto* front = engine::TweenPosition::Begin(m_Drinks[0].Get(), kQueueMove, v1);
    front->method = engine::TweenMethod::Linear;
    front->delay = 0;
    const engine::Ref<DrinkBoxGroup> self(this);
    // Only the front can reports the end: both moves last kQueueMove without delay, so its end
    // stands for the whole queue. The machine is held by a Ref because the tween sits on the can
    // and not on the machine.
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
    // Switched on after Drop, whose ray starts at the can's centre and could otherwise meet these
    // very colliders.
    if (auto* poly = taken->GetComponent<engine::PolygonCollider2D>()) poly->SetEnabled(true);
    for (engine::BoxCollider2D* box : taken->GetComponents<engine::BoxCollider2D>())
        box->SetEnabled(true);
}

// Sends the can to the tray with two tweens, one for the way and one for tipping over, and notes
// it in m_Falling so that OnDisable can finish the drop.
void DrinkBoxGroup::Drop(engine::SceneObject* can) {
    auto* g = can->GetComponent<GravityObject>();
    ObjectBottom* bottom = g ? g->GetBottom() : can->GetComponent<ObjectBottom>();
    const glm::vec3 centre = bottom ? bottom->GetCenterPoint() : can->Position();
    const int mask = g ? g->m_Mask : GravityObject::kGroundMask;
    const engine::RaycastHit2D hit =
        engine::Physics2D::Raycast(glm::vec2(centre), {0, -1}, kDropRay, uint32_t(mask));
    // The measured height sets only how long the can turns, not where it lands or how long it
    // falls: a fall of 2 units turns for 2 * kTurnPerUnit seconds. If the ray hits nothing the
    // height is 0, and so is the turning time.
    const float fall = hit ? glm::distance(glm::vec2(centre), hit.point) : 0.0f;
    const glm::vec3 tray = m_DropTarget ? m_DropTarget->Position() : can->Position();
    // Taking off m_Center puts the can's bottom point on the tray and not its origin. With the
    // tray at height 1, an offset of 0.1 and a centre at -0.5, the origin goes to 1.6 and the
    // bottom to 1.1.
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

// Shared end of a drop, reached from the fall tween or from OnDisable. It removes the can's
// record, along with records whose can no longer exists, and arms the can for being taken out.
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
    // Runs on the first touch only: the can leaves the machine for its floor, gets its gravity and
    // stands up, then the hook removes itself by the machine's key. Both objects are held by Refs,
    // since a can may lie in the tray for long.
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
            // Standing up takes as long as tipping over did, as both use the same fall height.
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

// Deliver has already shifted the list, so index i belongs to place i. Tweens are stopped before
// placing, or they would pull the cans away again. This does not open m_CanCreate; OnDisable does
// that itself.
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
    // Works on a copy because Landed erases from m_Falling while this loop runs.
    const std::vector<Falling> falling = m_Falling;
    for (const Falling& f : falling)
        if (engine::SceneObject* can = f.can.Get()) {
            StopTweens(can);
            can->SetPosition(f.target);
            // The same lying pose the turn would have ended in, so a can cut short looks like one
            // that landed by itself.
            can->SetLocalRotation(glm::quat(glm::radians(glm::vec3(0, 0, kLyingAngle))));
            Landed(can, f.fall, false);
        }
    m_Falling.clear();
    // Sparkles of a can that landed earlier may still be showing with their switch-off pending.
    ShowSparkles(false);
    m_CanCreate = true;
}

// ---- DrinksMashineButton -------------------------------------------------------------------------

void DrinksMashineButton::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Particle);
    KIVO_FIELD(v, m_SoundRun);
}

// No gate here: each click starts a run of its own, and runs may overlap.
void DrinksMashineButton::ActionClick(const glm::vec3& mousePosition) {
    InteractableObject::ActionClick(mousePosition);
    StartRoutine(Run());
}

// One run of the spout. The sound objects in m_Running double as the count of runs still going: if
// click B comes during run A, the end of A finds B's sound in the list and leaves the spout on,
// and the end of B empties the list and turns it off.
engine::Routine DrinksMashineButton::Run() {
    SetMachineEmission(m_Particle.Get(), true);
    engine::SceneObject* sound = nullptr;
    if (SoundManager* s = MachineSounds()) sound = s->CreateAudioShot(m_SoundRun);
    const engine::Ref<engine::SceneObject> mine(sound);
    // A run without a sound is not listed, so it does not keep the spout on for others.
    if (sound) m_Running.push_back(mine);
    co_await engine::WaitForSeconds(kRunSeconds);
    if (engine::SceneObject* o = mine.Get()) engine::Destroy(o);
    // Also drops sounds that have already gone by themselves, which would otherwise hold the spout
    // open.
    std::erase_if(m_Running, [&](const auto& r) { return !r || r.Get() == mine.Get(); });
    // Another click's run may still be going: its second keeps the spout on.
    if (m_Running.empty()) SetMachineEmission(m_Particle.Get(), false);
}

// Does for all runs at once what each would have done after its wait, so no sound or stream is
// left when the machine is switched off.
void DrinksMashineButton::OnDisable() {
    for (const engine::Ref<engine::SceneObject>& r : m_Running)
        if (engine::SceneObject* o = r.Get()) engine::Destroy(o);
    m_Running.clear();
    SetMachineEmission(m_Particle.Get(), false);
}

} // namespace kivo
