/*
 * Runs the salon's hood dryer, scissors and shaver, each as a small state machine driven by
 * touches, head-zone triggers and delayed routines. The scissors and shaver reach a head through
 * its HatTrigger, time how long they work on it, show a puff of hair and change the hair or beard
 * only after a further delay. The dryer takes its doll from the chair instead and starts blowing
 * when its lowering tween ends. Delayed steps read their targets from members again and check them
 * for null when they run. Routines stop when the object is disabled, so each tool's OnDisable
 * completes or resets what they would have left.
 */
#include "game/salon/salon_tools.h"

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/render/renderers.h"
#include "engine/scene/instantiate.h"
#include "game/core/app.h"
#include "game/core/sound_manager.h"
#include "game/mounts/beard_shelves.h"
#include "game/mounts/mount_refactor.h"
#include "game/salon/hair_styles.h"
#include "game/stations/animation_snapper.h"

namespace kivo {

KIVO_COMPONENT(HairDryer);
KIVO_COMPONENT(Scizors);
KIVO_COMPONENT(Shaver);

namespace {
constexpr engine::Color kNoColour{0, 0, 0, 0};

// Null stands for a missing child as well as a child without the component, so callers test the
// result once.
template <class T> T* ChildComponent(const engine::SceneObject* o, const char* child) {
    const engine::SceneObject* c = o->Find(child);
    return c ? c->GetComponent<T>() : nullptr;
}

// Sources are told apart only by their order on the object, counted from 0: with a single source,
// n = 0 finds it and n = 1 gives null. Reordering the audio components swaps the sounds of the
// scissors and the shaver.
engine::AudioSource* NthSource(const engine::SceneObject* o, size_t n) {
    const std::vector<engine::AudioSource*> all = o->GetComponents<engine::AudioSource>();
    return n < all.size() ? all[n] : nullptr;
}

void PlaySound(SoundType type) {
    if (App* app = App::_Instance)
        if (SoundManager* s = app->m_Sounds.Get()) s->PlayOneShot(type);
}

void Face(Character* doll, ExpressionType emotion) {
    if (doll) doll->PlayFacialExpression(emotion, kNoColour);
}
} // namespace

// ---- SalonTool ------------------------------------------------------------------------------------

void SalonTool::BasePress(const glm::vec3& mousePosition) {
    if (!Owner()->GetComponent<MovingObject>()) InteractableObject::ActionDown(mousePosition);
}

void SalonTool::BaseRelease(const glm::vec3& mousePosition) {
    if (!Owner()->GetComponent<MovingObject>()) InteractableObject::ActionUp(mousePosition);
}

// The puff hangs under the zone, so localPosition is relative to the head and the puff follows it.
// The copy is placed before it is activated, so it does not show at the prototype's position
// first, and it destroys itself after kPuffSeconds.
void SalonTool::HairPuff(engine::SceneObject* zone, const glm::vec3& localPosition) {
    const engine::SceneObject* prototype = Owner()->Find("HairParticles");
    if (!prototype || !zone) return;
    engine::SceneObject* puff = engine::Instantiate(*prototype, zone);
    if (!puff) return;
    puff->SetLocalPosition(localPosition);
    puff->SetActive(true);
    engine::Destroy(puff, kPuffSeconds);
}

HatTrigger* SalonTool::HeadZone(engine::Collider2D& other) {
    return other.Owner()->GetComponent<HatTrigger>();
}

engine::SceneObject* SalonTool::HairOf(const CharacterTrigger* zone) {
    return zone ? zone->Owner()->Find("Hair") : nullptr;
}

// Switching off only ends emission and does not stop the system; switching on calls Play only when
// it is not already playing, so repeated calls, such as the shaver's on every trigger stay, do not
// restart the effect.
void SalonTool::Emit(engine::ParticleSystem* p, bool on) {
    if (!p) return;
    p->SetEmissionEnabled(on);
    if (on && !p->IsPlaying()) p->Play();
}

Character* SalonTool::DollOf(const CharacterTrigger* zone) {
    return zone ? zone->Doll() : nullptr;
}

// ---- HairDryer ------------------------------------------------------------------------------------

void HairDryer::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, index);
    KIVO_FIELD(v, m_Sound);
    KIVO_FIELD(v, m_Emotion);
    KIVO_FIELD(v, m_IsRaised);
    KIVO_FIELD(v, m_RaisedPosition);
    KIVO_FIELD(v, m_LoweredPosition);
    KIVO_FIELD(v, m_Tween);
    KIVO_FIELD(v, m_Chair);
    KIVO_FIELD(v, m_Particle);
    KIVO_FIELD(v, m_Particle2);
    KIVO_FIELD(v, makingAfro);
}

void HairDryer::OnStartup() {
    InteractableObject::OnStartup();
    if (!m_Tween) m_Tween = Owner()->GetComponent<engine::TweenLocalPosition>();
    // The position at start-up becomes the raised one and overwrites any stored value, so the hood
    // has to be placed raised in its scene. The lowered position is not worked out here and has to
    // come from the object's data.
    m_RaisedPosition = Owner()->LocalPosition();
    if (!m_Particle) m_Particle = ChildComponent<engine::ParticleSystem>(Owner(), "Particle");
    if (!m_Particle2) m_Particle2 = ChildComponent<engine::ParticleSystem>(Owner(), "Particle2");
}

Character* HairDryer::SeatedDoll() const {
    const ChairDryer* chair = m_Chair.Get();
    return chair ? chair->m_Character.Get() : nullptr;
}

// The flag flips before the move, so TogglePosition gets the new state: from raised (true) a tap
// passes false and the hood comes down. Taps are dropped while makingAfro is set, because MakeAfro
// flips the same flag itself when it ends.
void HairDryer::ActionClick(const glm::vec3& mousePosition) {
    if (makingAfro) return;
    InteractableObject::ActionClick(mousePosition);
    m_IsRaised = !m_IsRaised;
    TogglePosition(m_IsRaised, false);
}

void HairDryer::TogglePosition(bool raised, bool afterAfro) {
    engine::TweenLocalPosition* tween = m_Tween.Get();
    if (!tween) {
        Owner()->SetLocalPosition(raised ? m_RaisedPosition : m_LoweredPosition);
        return;
    }
    tween->from = raised ? m_LoweredPosition : m_RaisedPosition;
    tween->to = raised ? m_RaisedPosition : m_LoweredPosition;
    tween->ResetToBeginning();
    // Drops the callback of an earlier lowering. Without this, a hood tapped up again before it
    // reached the bottom would start blowing at the end of its way up.
    tween->onFinished = nullptr;
    if (!raised && !afterAfro) {
        if (SeatedDoll()) PlaySound(m_Sound);
        tween->onFinished = [this] { StartRoutine(MakeAfro()); };
    }
    tween->SetEnabled(true);
}

void HairDryer::Blow(bool on) {
    SalonTool::Emit(m_Particle.Get(), on);
    SalonTool::Emit(m_Particle2.Get(), on);
}

// The index moves on only when an afro was really shown, so an empty chair or a doll without
// fitting hair does not use one up.
bool HairDryer::Restyle(Character* doll) {
    engine::SceneObject* hair = doll ? doll->Owner()->Find(kHairPath) : nullptr;
    if (!hair || !ShowAfro(*hair, index)) return false;
    ++index;
    return true;
}

// Runs when the lowering tween has finished. The seated doll is looked up again after the wait
// instead of being kept across it, since the chair may have emptied meanwhile; Restyle and Face
// both accept null, so the hood still rises and taps work again.
engine::Routine HairDryer::MakeAfro() {
    if (!SeatedDoll()) co_return; // an empty chair: the hood stays down until tapped again
    makingAfro = true;
    Blow(true);
    co_await engine::WaitForSeconds(kBlowSeconds);
    Restyle(SeatedDoll());
    // The hood is down here and taps were ignored during the blow, so this flip sets the flag to
    // raised, in step with the move below.
    m_IsRaised = !m_IsRaised;
    TogglePosition(true, true);
    Blow(false);
    Face(SeatedDoll(), m_Emotion);
    makingAfro = false;
}

void HairDryer::OnDisable() {
    InteractableObject::OnDisable();
    if (!makingAfro) return;
    // The blowing routine stopped with the object: finish its work here.
    Restyle(SeatedDoll());
    if (engine::TweenLocalPosition* tween = m_Tween.Get()) {
        // A disabled tween with its callback cleared can neither move the hood away from the
        // raised position set below nor start another blow.
        tween->onFinished = nullptr;
        tween->SetEnabled(false);
    }
    Owner()->SetLocalPosition(m_RaisedPosition);
    m_IsRaised = true;
    Blow(false);
    makingAfro = false;
}

// ---- Scizors --------------------------------------------------------------------------------------

void Scizors::Fields(engine::FieldVisitor& v) {
    SalonTool::Fields(v);
    KIVO_FIELD(v, m_SecondHair);
    KIVO_FIELD(v, m_Source);
    KIVO_FIELD(v, m_Source2);
    KIVO_FIELD(v, m_Particle);
    KIVO_FIELD(v, m_Emotion);
    KIVO_FIELD(v, m_TweenRotation);
    KIVO_FIELD(v, m_Timer);
    KIVO_FIELD(v, m_Trigger);
}

void Scizors::OnStartup() {
    if (!m_Source) m_Source = NthSource(Owner(), 0);
    if (!m_Source2) m_Source2 = NthSource(Owner(), 1);
    if (!m_Particle) m_Particle = ChildComponent<engine::ParticleSystem>(Owner(), "SoundParticle");
    if (!m_TweenRotation) m_TweenRotation = ChildComponent<engine::TweenRotation>(Owner(), "Scizors2");
    SalonTool::OnStartup();
}

void Scizors::Snip(bool on) {
    Emit(m_Particle.Get(), on);
    if (engine::AudioSource* s = m_Source.Get()) {
        if (on)
            s->Play();
        else
            s->Stop();
    }
}

// Pressing starts the blades and their clicking wherever the scissors are; the snipping sound and
// hair bits need a head as well, and come from here or from OnTriggerBegin.
void Scizors::ActionDown(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    BasePress(mousePosition);
    if (engine::TweenRotation* t = m_TweenRotation.Get()) t->SetEnabled(true);
    if (engine::AudioSource* s = m_Source2.Get()) s->Play();
    // Picked up again while still over a head: snipping starts where they are.
    if (m_Trigger) Snip(true);
}

void Scizors::OnTriggerBegin(engine::Collider2D& other) {
    HatTrigger* head = HeadZone(other);
    if (!head || !m_Pressed) return;
    Snip(true);
    m_Trigger = head;
    m_Timer = 0;
}

void Scizors::OnTriggerEnd(engine::Collider2D& other) {
    HatTrigger* head = HeadZone(other);
    if (!head) return;
    // Also when let go: a head left behind must not be snipped by the next press somewhere else.
    if (!m_Pressed && head != m_Trigger.Get()) return;
    Snip(false);
    m_Trigger = nullptr;
    m_Timer = 0;
    m_SecondHair = false;
}

void Scizors::ActionStay(const glm::vec3& mousePosition) {
    InteractableObject::ActionStay(mousePosition);
    if (!m_Trigger) {
        m_Timer = 0;
        return;
    }
    m_Timer += engine::Time::DeltaTime();
    if (m_Timer <= (m_SecondHair ? kNextCutSeconds : kFirstCutSeconds)) return;
    CreateEffect();
    StartRoutine(ChangeHair());
    m_Timer = 0;
}

void Scizors::CreateEffect() {
    if (HatTrigger* head = m_Trigger.Get()) HairPuff(head->Owner(), kPuffPosition);
}

// The head is read after the delay, not before it. If the scissors have left the head by then,
// m_Trigger is null, HairOf returns null and the puff is not followed by a new style. Letting go
// over the head keeps m_Trigger, so that cut still lands.
engine::Routine Scizors::ChangeHair() {
    m_SecondHair = true;
    co_await engine::WaitForSeconds(kCutDelay);
    HatTrigger* head = m_Trigger.Get();
    engine::SceneObject* hair = HairOf(head);
    // Hair without a plain style to cut to stays as it is.
    if (!hair || !ShowNextPlainStyle(*hair)) co_return;
    PlaySound(SoundType::DiscoOn);
    Face(DollOf(head), m_Emotion);
}

// Brings blades, sounds and timing back to rest but leaves m_Trigger set, because ActionDown uses
// it to resume snipping when the scissors are picked up over the same head. The blade angle is set
// after the swing is disabled; otherwise the blade would stay wherever the swing had left it.
void Scizors::Rest() {
    if (engine::TweenRotation* t = m_TweenRotation.Get()) {
        t->SetEnabled(false);
        t->Owner()->SetLocalEulerAngles({0, 0, kRestBladeAngle});
    }
    Emit(m_Particle.Get(), false);
    if (engine::AudioSource* s = m_Source.Get()) s->Stop();
    if (engine::AudioSource* s = m_Source2.Get()) s->Stop();
    m_SecondHair = false;
    m_Timer = 0;
}

void Scizors::ActionUp(const glm::vec3& mousePosition) {
    BaseRelease(mousePosition);
    Rest();
}

void Scizors::OnDisable() {
    SalonTool::OnDisable();
    Rest();
    // Unlike a release, being put away forgets the head, so the next press does not snip at a head
    // from before.
    m_Trigger = nullptr;
}

// ---- Shaver ---------------------------------------------------------------------------------------

void Shaver::Fields(engine::FieldVisitor& v) {
    SalonTool::Fields(v);
    KIVO_FIELD(v, m_Emotion);
    KIVO_FIELD(v, m_Particle);
    KIVO_FIELD(v, m_Tween);
    KIVO_FIELD(v, m_Audio);
    KIVO_FIELD(v, m_AudioShave);
    KIVO_FIELD(v, isShaving);
    KIVO_FIELD(v, shaveTime);
    KIVO_FIELD(v, shaving);
    KIVO_FIELD(v, tempRef);
    KIVO_FIELD(v, tempBeardRef);
}

void Shaver::OnStartup() {
    SalonTool::OnStartup();
    if (!m_Audio) m_Audio = NthSource(Owner(), 0);
    if (!m_AudioShave) m_AudioShave = NthSource(Owner(), 1);
    if (!m_Tween) m_Tween = ChildComponent<engine::TweenLocalPosition>(Owner(), "Shaver1");
    if (!m_Particle) m_Particle = ChildComponent<engine::ParticleSystem>(Owner(), "SoundParticle");
    Emit(m_Particle.Get(), false);
}

// With a MovingObject on the same object, its draggable flag decides; m_Pressed counts only
// without one, since BasePress leaves the interactable press to the mover.
bool Shaver::Dragged() const {
    const MovingObject* mover = Owner()->GetComponent<MovingObject>();
    return mover ? mover->m_IsDraggable : m_Pressed;
}

void Shaver::Buzz(bool on) {
    Emit(m_Particle.Get(), on);
    if (engine::AudioSource* a = m_AudioShave.Get()) a->SetEnabled(on);
}

void Shaver::ActionDown(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    if (engine::TweenLocalPosition* t = m_Tween.Get()) t->SetEnabled(true);
    if (engine::AudioSource* a = m_Audio.Get()) a->Play();
    BasePress(mousePosition);
}

void Shaver::ActionUp(const glm::vec3& mousePosition) {
    if (engine::TweenLocalPosition* t = m_Tween.Get()) t->SetEnabled(false);
    if (engine::AudioSource* a = m_Audio.Get()) a->Stop();
    Buzz(false);
    BaseRelease(mousePosition);
}

void Shaver::OnTriggerStay(engine::Collider2D& other) {
    HatTrigger* head = HeadZone(other);
    if (!head || !Dragged() || shaving) return;
    // Height of the shaver over the head zone's point, in world units. With the head at 1.5, a
    // shaver at 1.9 gives 0.4 and shaves hair, one at 1.6 gives 0.1 and shaves the beard, and one
    // at 1.8 gives 0.3 and does neither. The gap keeps a small wobble from switching straight
    // between the two.
    const float above = Owner()->Position().y - head->Owner()->Position().y;
    if (above > kHairAbove)
        ShaveZone(head, kHair);
    else if (above < kBeardBelow)
        ShaveZone(head, kBeard);
    else {
        // Between the top and the chin: nothing, and the count starts again.
        Buzz(false);
        isShaving = kNone;
    }
}

// Called on each trigger stay in a zone. Entering a different zone stamps shaveTime, and nothing
// is removed until 1.2 s have passed since then: begun at 10.0, the removal starts at about 11.2.
// Here the target is only chosen and remembered; removeHair takes it away a second later.
void Shaver::ShaveZone(HatTrigger* head, Zone which) {
    Buzz(true);
    if (isShaving != which) {
        isShaving = which;
        shaveTime = float(engine::Time::Now());
    }
    if (engine::Time::Now() - shaveTime < kShaveSeconds) return;
    bool removed = false;
    if (which == kHair) {
        engine::SceneObject* hair = HairOf(head);
        // Only the first active style is taken, and it stays visible until removeHair hides it.
        for (int i = 0; hair && i < hair->ChildCount() && !removed; ++i) {
            engine::SceneObject* style = hair->Child(i);
            if (!style->ActiveSelf()) continue;
            HairPuff(head->Owner(), kHairPuff);
            tempRef = style;
            removed = true;
        }
    } else {
        // One object can carry several HatTriggers, so the beard is searched for among all of
        // them; the cast gives null for an empty mount or another kind of object, and such zones
        // are passed over.
        for (HatTrigger* zone : head->Owner()->GetComponents<HatTrigger>()) {
            auto* beard = dynamic_cast<BeardMount*>(zone->m_MountedObject.Get());
            if (!zone->Accepts(MountType::Beard) || !beard) continue;
            HairPuff(head->Owner(), kBeardPuff);
            tempBeardRef = beard;
            zone->ReleaseObject(beard, true);
            // Negating x mirrors the beard and keeps its size: a scale of 0.8 becomes -0.8, and
            // the next shave turns it back to 0.8.
            glm::vec3 s = beard->Owner()->LocalScale();
            s.x = -s.x;
            beard->Owner()->SetLocalScale(s);
            removed = true;
            break;
        }
    }
    if (!removed) return; // a bald head or a bare chin: nothing to take off
    // From here until removeHair or OnDisable clears it, OnTriggerStay ignores heads, so a second
    // shave cannot overwrite the style or beard still waiting to be removed.
    shaving = true;
    StopRoutine(m_RemoveRoutine);
    m_RemoveRoutine = Invoke([this] { removeHair(); }, kRemoveDelay);
    Face(DollOf(head), m_Emotion);
}

void Shaver::OnTriggerEnd(engine::Collider2D& other) {
    if (HeadZone(other)) Buzz(false);
    isShaving = kNone;
}

// The reference is cleared before any check, so one removal tries to shelve its beard once,
// whatever the outcome.
void Shaver::ShelveBeard() {
    BeardMount* beard = m_BeardToShelve.Get();
    m_BeardToShelve = nullptr;
    if (!beard) return;
    // Picked up again or already on another doll in the meantime: it stays where it is now.
    if (beard->m_Pressed || beard->m_IsMounted) return;
    if (BeardShelves* shelves = beard->m_Shelves.Get()) shelves->AddBeard(beard);
}

// Finishes what ShaveZone began. At most one of the two references is set by a shave, and the null
// checks skip the other. Clearing shaving and isShaving lets the next shave start with a fresh
// count.
void Shaver::removeHair() {
    m_RemoveRoutine = 0;
    if (engine::SceneObject* style = tempRef.Get()) style->SetActive(false);
    tempRef = nullptr;
    m_BeardToShelve = tempBeardRef;
    tempBeardRef = nullptr;
    ShelveBeard();
    shaving = false;
    isShaving = kNone;
}

void Shaver::OnDisable() {
    SalonTool::OnDisable();
    if (engine::TweenLocalPosition* t = m_Tween.Get()) t->SetEnabled(false);
    Buzz(false);
    m_RemoveRoutine = 0;
    if (!shaving) {
        isShaving = kNone;
        return;
    }
    // The delayed removal stopped with the object. The style goes now; the beard is moved to its shelf
    // only once the floor is awake again (moving it while the floor goes to sleep would upset the walk).
    if (engine::SceneObject* style = tempRef.Get()) style->SetActive(false);
    tempRef = nullptr;
    m_BeardToShelve = tempBeardRef;
    tempBeardRef = nullptr;
    shaving = false;
    isShaving = kNone;
}

// Picks up the beard that OnDisable left waiting. If the shaver is put away again before the next
// frame, m_BeardToShelve is still set and the next enabling tries again.
void Shaver::OnEnable() {
    SalonTool::OnEnable();
    if (m_BeardToShelve) StartRoutine(ShelveLater());
}

engine::Routine Shaver::ShelveLater() {
    co_await engine::NextFrame();
    ShelveBeard();
}

} // namespace kivo
