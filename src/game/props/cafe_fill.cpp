/*
 * Runs two machines that pour into a vessel standing under their spout. On the press, contact
 * hooks a release callback onto a fruit, the release starts two tween legs, and the end of the
 * second leg starts the routine that squeezes and pours. On the coffee machine, a click starts a
 * timed routine that fills a vessel found under the spout, or else clones a cup whose slide leads
 * into the fill. Pours may overlap, so both machines count their open streams and share one
 * particle system between them. Their OnDisable methods do the cleanup that interrupted routines
 * no longer reach.
 */
#include "game/props/cafe_fill.h"

#include <algorithm>

#include "engine/animation/legacy_animation.h"
#include "engine/core/registry.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/scene/instantiate.h"
#include "engine/tween/tween_transform.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/core/sound_manager.h"
#include "game/props/cafe_helpers.h"
#include "game/props/cafe_machines.h"
#include "game/props/effects.h"
#include "game/props/liquids.h"
#include "game/props/supplies.h"
#include "game/world/gravity_object.h"

namespace kivo {

using namespace cafe_detail;

KIVO_COMPONENT(JuiceMashine);
KIVO_COMPONENT(CoffeBoxButton);

namespace {

/// The spout ray starts this far below the stream and is this long (world units).
constexpr float kSpoutGap = 0.1f, kSpoutRay = 0.5f;

// Returns null when there is no sound manager, so callers must be ready to run without a sound
// object.
engine::SceneObject* StartSound(SoundType type) {
    SoundManager* s = MachineSounds();
    return s ? s->CreateAudioShot(type) : nullptr;
}

/// The vessel is still where the spout pours: it exists, no finger holds it, and the spout's ray
/// still finds it.
bool StillUnderSpout(const FillWaterToGlass* vessel, const engine::SceneObject* stream, int mask) {
    // The cheap checks come first, so the ray is cast only for a vessel that exists and is not
    // held.
    if (!vessel || !Alive(vessel->Owner()) || vessel->m_Pressed) return false;
    // Comparing with the ray's own answer means that another vessel found first also ends the
    // pour, even if the old one has not moved.
    return VesselUnderSpout(stream, mask) == vessel;
}

} // namespace

FillWaterToGlass* VesselUnderSpout(const engine::SceneObject* stream, int mask) {
    if (!stream) return nullptr;
    // With the stream at y = 2 the ray starts at 1.9 and ends at 1.4. A vessel whose collider lies
    // wholly outside that stretch is not found.
    const glm::vec2 from = glm::vec2(stream->Position()) - glm::vec2(0, kSpoutGap);
    for (const engine::RaycastHit2D& hit :
         engine::Physics2D::RaycastAll(from, {0, -1}, kSpoutRay, uint32_t(mask))) {
        engine::SceneObject* o = hit.Object();
        if (!Alive(o)) continue;
        // Hits without the component are skipped rather than ending the search, so another
        // collider under the spout does not hide the vessel behind it.
        if (auto* v = o->GetComponent<FillWaterToGlass>()) return v;
    }
    return nullptr;
}

// ---- JuiceMashine --------------------------------------------------------------------------------

void JuiceMashine::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Color);
    KIVO_FIELD(v, m_Animator);
    KIVO_FIELD(v, m_InMashinePosition);
    KIVO_FIELD(v, m_PreInMashinePosition);
    KIVO_FIELD(v, m_Particle);
    KIVO_FIELD(v, m_MaskWater);
    KIVO_FIELD(v, m_SoundWork);
    KIVO_FIELD(v, m_SoundRun);
}

// Both trigger methods use this same test, so a fruit that got a callback on entry also passes the
// test on exit, as long as its tag stays the same.
bool JuiceMashine::IsJuiceable(const engine::SceneObject& o) {
    return o.CompareTag("Fruit") || o.CompareTag("Food") || o.CompareTag("FoodExchangable");
}

void JuiceMashine::OnStartup() {
    InteractableObject::OnStartup();
    const engine::SceneObject* self = Owner();
    // Child lookups by name are a fallback: a reference already set through the fields is kept.
    if (!m_Animator) m_Animator = FindChildComponentOnce<engine::Animator>(self, "Pivot", "Animator");
    if (!m_InMashinePosition) m_InMashinePosition = FindChildOnce(self, "MovePosition2");
    if (!m_PreInMashinePosition) m_PreInMashinePosition = FindChildOnce(self, "MovePosition");
    if (!m_Particle)
        m_Particle = FindChildComponentOnce<engine::ParticleSystem>(self, "Particle", "ParticleSystem");
    // The press starts at rest. Juicing and ActionClick switch the animator on, and StreamOn opens
    // the emission.
    if (engine::Animator* a = m_Animator.Get()) a->SetEnabled(false);
    if (engine::ParticleSystem* p = m_Particle.Get()) p->SetEmissionEnabled(false);
}

void JuiceMashine::StopAnimator() {
    if (engine::Animator* a = m_Animator.Get()) a->SetEnabled(false);
}

// A click works the press for show: sound and animation for kPressSeconds, with no juice and no
// change to the stream count.
void JuiceMashine::ActionClick(const glm::vec3& mousePosition) {
    PlaySound(m_SoundWork);
    if (engine::Animator* a = m_Animator.Get()) a->SetEnabled(true);
    Invoke([this] { StopAnimator(); }, kPressSeconds);
    InteractableObject::ActionClick(mousePosition);
}

// Contact alone takes nothing. It hooks a callback onto the fruit that runs Accept when the finger
// lets go, so a fruit can be dragged across the press and away again.
void JuiceMashine::OnTriggerBegin(engine::Collider2D& other) {
    engine::SceneObject* fruit = other.Owner();
    if (!fruit || !IsJuiceable(*fruit)) return;
    auto* g = fruit->GetComponent<GravityObject>();
    if (!g) return;
    // The colour is taken on contact, before the release. A fruit without ObjectColor leaves the
    // previous colour in place.
    if (const auto* c = fruit->GetComponent<ObjectColor>()) m_Color = c->m_Color;
    // The callback is stored with the fruit and may outlast the press, so both ends are held as
    // handles and looked up again when it runs.
    const engine::Ref<JuiceMashine> self(this);
    const engine::Ref<engine::SceneObject> target(fruit);
    // The press's own object is passed along with the callback, and OnTriggerEnd passes the same
    // object to take it off again.
    g->AddEvent(
        ActionType::Up, Owner(),
        [self, target] {
            if (JuiceMashine* me = self.Get()) me->Accept(target.Get());
        },
        kReach);
}

// Undoes the hook from OnTriggerBegin. Without this, a fruit dragged back out and dropped
// elsewhere would still be drawn into the press.
void JuiceMashine::OnTriggerEnd(engine::Collider2D& other) {
    engine::SceneObject* fruit = other.Owner();
    if (!fruit || !IsJuiceable(*fruit)) return;
    if (auto* g = fruit->GetComponent<GravityObject>()) g->RemoveEvent(ActionType::Up, Owner());
}

// First leg of the way in: the fruit moves to the opening while shrinking to 0.6, then Inside
// takes over. The fruit may have been destroyed since the callback was hooked up, hence the check
// at the top.
void JuiceMashine::Accept(engine::SceneObject* fruit) {
    if (!Alive(fruit)) return;
    if (auto* g = fruit->GetComponent<GravityObject>()) {
        // Gravity must be off before the tween starts, or both would move the fruit at once.
        g->EnableGravity(false);
        g->EnableOrder(false);
    }
    // In the press it is nobody's to take.
    if (auto* io = fruit->GetComponent<InteractableObject>()) io->EnableInteraction(false);
    const engine::SceneObject* opening = m_PreInMashinePosition.Get();
    const glm::vec3 to = opening ? opening->Position() : Owner()->Position();
    auto* shrink =
        engine::TweenScale::Begin(fruit, kIntoPress, glm::vec3(kAtOpeningScale, kAtOpeningScale, 1));
    shrink->method = engine::TweenMethod::EaseInOut;
    shrink->delay = 0;
    auto* move = engine::TweenPosition::Begin(fruit, kIntoPress, to);
    move->method = engine::TweenMethod::EaseInOut;
    move->delay = 0;
    const engine::Ref<JuiceMashine> self(this);
    const engine::Ref<engine::SceneObject> target(fruit);
    // The callback sits on the move alone. Both tweens last kIntoPress, so the shrink needs no
    // callback of its own.
    move->onFinished = [self, target] {
        if (JuiceMashine* me = self.Get())
            if (engine::SceneObject* f = target.Get()) me->Inside(f);
    };
}

// Second leg: from the opening to the inner position, shrinking from 0.6 to 0.1. The two legs take
// 0.4 s each, so juicing starts about 0.8 s after the release.
void JuiceMashine::Inside(engine::SceneObject* fruit) {
    const engine::SceneObject* inside = m_InMashinePosition.Get();
    const glm::vec3 to = inside ? inside->Position() : Owner()->Position();
    // The depth jumps to its final value before the tween, so the leg itself changes x and y
    // alone.
    fruit->SetPosition({fruit->Position().x, fruit->Position().y, to.z});
    auto* shrink = engine::TweenScale::Begin(fruit, kIntoPress, glm::vec3(kInsideScale, kInsideScale, 1));
    shrink->method = engine::TweenMethod::EaseInOut;
    auto* move = engine::TweenPosition::Begin(fruit, kIntoPress, to);
    move->method = engine::TweenMethod::EaseInOut;
    const engine::Ref<JuiceMashine> self(this);
    const engine::Ref<engine::SceneObject> target(fruit);
    move->onFinished = [self, target] {
        JuiceMashine* me = self.Get();
        if (!me) return;
        // Juicing works from m_Color and not from the fruit, which can therefore be destroyed
        // right after the routine starts.
        me->StartRoutine(me->Juicing());
        if (engine::SceneObject* f = target.Get()) engine::Destroy(f);
    };
}

void JuiceMashine::StreamOn(bool on) {
    // Two fruits squeezed one after the other share the stream: it stops when the last one is done.
    m_Streams = std::max(0, m_Streams + (on ? 1 : -1));
    SetMachineEmission(m_Particle.Get(), m_Streams > 0);
}

// Order of a run: one second of pressing, then stream and sound together, then either a fill or a
// fixed idle second. Both branches come back here, so the sound and the stream are closed in one
// place.
engine::Routine JuiceMashine::Juicing() {
    if (engine::Animator* a = m_Animator.Get()) a->SetEnabled(true);
    if (engine::ParticleSystem* p = m_Particle.Get()) p->SetStartColor(m_Color);
    PlaySound(m_SoundWork);
    co_await engine::WaitForSeconds(kPressSeconds);
    StopAnimator();
    StreamOn(true);
    const engine::Ref<engine::SceneObject> sound(StartSound(m_SoundRun));
    // OnDisable finds the sound through this list when the routine is cut off before its own
    // cleanup.
    if (sound) m_Running.push_back(sound);
    engine::SceneObject* stream = m_Particle ? m_Particle->Owner() : Owner();
    // The spout is checked after the pressing, so a glass put there during that second is still
    // filled.
    if (FillWaterToGlass* vessel = VesselUnderSpout(stream, m_MaskWater))
        co_await Fill(engine::Ref<FillWaterToGlass>(vessel));
    else
        co_await engine::WaitForSeconds(kIdleStream);
    if (engine::SceneObject* o = sound.Get()) engine::Destroy(o);
    // Entries whose sound object is already gone are dropped along with this run's own.
    std::erase_if(m_Running, [&](const auto& r) { return !r || r.Get() == sound.Get(); });
    StreamOn(false);
}

// Pours 51 raises of 0.02, 1.02 in total. They are counted in frames and not in seconds, so at 60
// frames a second the pour lasts about 0.85 s. The handle is passed by value because it must live
// across the suspensions.
engine::Routine JuiceMashine::Fill(engine::Ref<FillWaterToGlass> vessel) {
    const engine::ParticleSystem* ps = m_Particle.Get();
    const engine::SceneObject* stream = ps ? ps->Owner() : Owner();
    if (FillWaterToGlass* v = vessel.Get()) v->SetColor(m_Color);
    for (int i = 0; i < kJuiceRaises; ++i) {
        // Looked up again after each wait, because the glass may have been destroyed during the
        // frame.
        FillWaterToGlass* v = vessel.Get();
        // Leaving early keeps the juice already poured, and Juicing then closes the stream at
        // once.
        if (!StillUnderSpout(v, stream, m_MaskWater)) co_return;
        v->SetWaterLevel(kJuicePerFrame);
        co_await engine::NextFrame();
    }
}

void JuiceMashine::OnDisable() {
    // The press's routines stop with its floor: no stream, no sound, no press left running.
    for (const engine::Ref<engine::SceneObject>& r : m_Running)
        if (engine::SceneObject* o = r.Get()) engine::Destroy(o);
    m_Running.clear();
    // Interrupted runs do not reach their StreamOn(false). Without this reset the count would stay
    // above zero and later runs could not switch the emission off.
    m_Streams = 0;
    SetMachineEmission(m_Particle.Get(), false);
    StopAnimator();
}

// ---- CoffeBoxButton ------------------------------------------------------------------------------

void CoffeBoxButton::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Color);
    KIVO_FIELD(v, m_OffPosition);
    KIVO_FIELD(v, m_OnPosition);
    KIVO_FIELD(v, m_CoffeCupReference);
    KIVO_FIELD(v, m_Particle);
    KIVO_FIELD(v, m_MaskWater);
    KIVO_FIELD(v, m_Cups);
}

void CoffeBoxButton::OnStartup() {
    // The button is a child of the machine, so the particle system, the cup template and the
    // limiter are looked up on the parent.
    const engine::SceneObject* machine = Owner()->Parent();
    if (machine) {
        if (!m_Particle)
            m_Particle =
                FindChildComponentOnce<engine::ParticleSystem>(machine, "Particle", "ParticleSystem");
        if (!m_CoffeCupReference) m_CoffeCupReference = FindChildOnce(machine, "CoffeCupReference");
        if (!m_Cups) m_Cups = machine->GetComponent<ObjectInstanceLimiter>();
    }
    if (!m_Cups)
        WarnOnce(this, "no cup limiter",
                 "CoffeBoxButton on '" + Owner()->Path() +
                     "': no ObjectInstanceLimiter on the machine; its cups are not limited");
    if (engine::ParticleSystem* p = m_Particle.Get()) p->SetEmissionEnabled(false);
    // The resting place is read from the scene and replaces any value set through the fields, so
    // the button must stand in its up position at startup.
    m_OffPosition = Owner()->LocalPosition();
    InteractableObject::OnStartup();
}

void CoffeBoxButton::ActionDown(const glm::vec3& mousePosition) {
    InteractableObject::ActionDown(mousePosition);
    Owner()->SetLocalPosition(m_OnPosition);
}

void CoffeBoxButton::ActionUp(const glm::vec3& mousePosition) {
    InteractableObject::ActionUp(mousePosition);
    Owner()->SetLocalPosition(m_OffPosition);
}

void CoffeBoxButton::ActionClick(const glm::vec3& mousePosition) {
    if (engine::SceneObject* machine = Owner()->Parent())
        if (auto* clip = machine->GetComponent<engine::LegacyAnimation>()) {
            // Stopping first lets a click during the show start the clip over.
            clip->Stop();
            clip->Play();
        }
    PlaySound(SoundType::CoffeMashine2);
    // A click does not wait for the one before. Several routines can run side by side, which is
    // why streams are counted and unfinished cups are kept in a list.
    StartRoutine(CupRoutine());
    InteractableObject::ActionClick(mousePosition);
}

engine::Routine CoffeBoxButton::CupRoutine() {
    co_await engine::WaitForSeconds(kCupDelay);
    // Without a particle system there is no spout to search from: the lookup returns null and a
    // new cup is made.
    engine::SceneObject* stream = m_Particle ? m_Particle->Owner() : nullptr;
    // A glass put under the spout is filled instead: a new cup would slide into it.
    if (FillWaterToGlass* vessel = VesselUnderSpout(stream, m_MaskWater)) {
        co_await Fill(engine::Ref<FillWaterToGlass>(vessel), false);
        co_return;
    }
    MakeCup();
}

// Returns the clone, or null when the template or the machine is missing. The cup starts as a
// child of the machine and moves to the current floor when it is pressed.
engine::SceneObject* CoffeBoxButton::MakeCup() {
    engine::SceneObject* tpl = m_CoffeCupReference.Get();
    engine::SceneObject* machine = Owner()->Parent();
    if (!tpl || !machine) return nullptr;
    engine::SceneObject* cup = engine::Instantiate(*tpl, tpl->Position(), glm::quat(1, 0, 0, 0), machine);
    if (!cup) return nullptr;
    cup->SetName("CoffeCup");
    if (auto* io = cup->GetComponent<InteractableObject>()) {
        const engine::Ref<engine::SceneObject> ref(cup);
        io->AddEvent(
            ActionType::Down, Owner(),
            [ref] {
                engine::SceneObject* c = ref.Get();
                if (!c) return;
                if (App* app = App::_Instance)
                    if (engine::SceneObject* floor = app->GetCurrentFloorObject()) c->SetParent(floor, true);
            },
            kReach);
    }
    // Still filling: no finger takes it and no limiter removes it.
    for (GravityObject* g : cup->GetComponents<GravityObject>()) {
        // Release sets both flags back, either at the end of Fill or from OnDisable.
        g->m_CanDrag = false;
        g->m_UseGravity = false;
    }
    // Listed before the slide begins, so OnDisable can finish the cup whether it is sliding,
    // waiting for the stream or being filled.
    m_Filling.emplace_back(cup);
    if (ObjectInstanceLimiter* limiter = m_Cups.Get()) limiter->AddInstance(cup);
    const engine::Ref<CoffeBoxButton> self(this);
    const engine::Ref<FillWaterToGlass> vessel(cup->GetComponent<FillWaterToGlass>());
    auto start = [self, vessel] {
        if (CoffeBoxButton* me = self.Get()) me->StartRoutine(me->Fill(vessel, true));
    };
    if (auto* slide = cup->GetComponent<engine::TweenLocalPosition>()) {
        // The tween is rewound and given its callback before the cup becomes active, so the slide
        // starts from its beginning and its end leads into Fill.
        slide->ResetToBeginning();
        slide->SetEnabled(true);
        slide->onFinished = start;
        cup->SetActive(true);
    } else {
        // A template without a slide is already in place, so filling starts right away.
        cup->SetActive(true);
        start();
    }
    return cup;
}

void CoffeBoxButton::StreamOn(bool on) {
    // Same counting as on the press: with two pours open, the first to finish leaves 1 and the
    // stream keeps running.
    m_Streams = std::max(0, m_Streams + (on ? 1 : -1));
    SetMachineEmission(m_Particle.Get(), m_Streams > 0);
}

void CoffeBoxButton::Release(engine::SceneObject* cup) {
    for (GravityObject* g : cup->GetComponents<GravityObject>()) {
        g->m_CanDrag = true;
        g->m_UseGravity = true;
    }
}

// Serves new cups and glasses alike; newCup decides which check keeps the pour going and whether
// the vessel is released at the end. The 101 raises of 0.01 add up to 1.01.
engine::Routine CoffeBoxButton::Fill(engine::Ref<FillWaterToGlass> vessel, bool newCup) {
    co_await engine::WaitForSeconds(kStreamDelay);
    FillWaterToGlass* v = vessel.Get();
    // This exit comes before StreamOn(true), so the stream count stays balanced.
    if (!v || !Alive(v->Owner())) co_return;
    StreamOn(true);
    if (engine::ParticleSystem* p = m_Particle.Get()) p->SetStartColor(m_Color);
    v->SetColor(m_Color);
    const engine::SceneObject* stream = m_Particle ? m_Particle->Owner() : nullptr;
    for (int i = 0; i < kCoffeeRaises; ++i) {
        v = vessel.Get();
        // A new cup cannot be carried off while it fills (a press only hands it to the floor); a glass
        // put under the spout can.
        const bool there = newCup ? v && Alive(v->Owner()) : StillUnderSpout(v, stream, m_MaskWater);
        // Breaks rather than returns, because the stream opened above still has to be closed.
        if (!there) break;
        v->SetWaterLevel(kCoffeePerFrame);
        co_await engine::NextFrame();
    }
    StreamOn(false);
    // A glass carried off early still exists and gets the closing sound; a vessel that is gone
    // gets none.
    if (FillWaterToGlass* done = vessel.Get()) {
        if (newCup) {
            Release(done->Owner());
            // Once off the list, the finished cup is no longer topped up or moved by OnDisable.
            std::erase_if(m_Filling, [done](const auto& r) { return !r || r.Get() == done->Owner(); });
        }
        PlaySound(SoundType::CoffeMashine3);
    }
}

void CoffeBoxButton::OnDisable() {
    // A cup cut short by a floor switch is finished at once: full, in place, and free to take.
    for (const engine::Ref<engine::SceneObject>& r : m_Filling) {
        engine::SceneObject* cup = r.Get();
        if (!Alive(cup)) continue;
        if (auto* slide = cup->GetComponent<engine::TweenLocalPosition>()) {
            // The callback goes first, so that the ended slide cannot start another Fill on this
            // cup.
            slide->onFinished = nullptr;
            slide->SetEnabled(false);
            cup->SetLocalPosition(slide->to);
        }
        if (auto* v = cup->GetComponent<FillWaterToGlass>()) {
            v->SetColor(m_Color);
            // One raise of 1 replaces whatever was left of the 101 small ones.
            v->SetWaterLevel(1);
        }
        Release(cup);
    }
    m_Filling.clear();
    m_Streams = 0;
    SetMachineEmission(m_Particle.Get(), false);
    // A button held down at this moment returns to rest without waiting for ActionUp.
    Owner()->SetLocalPosition(m_OffPosition);
}

} // namespace kivo
