/*
 * Runs play props that react to presses, to trigger areas and to the rolling of a board. Many
 * effects start in one call and end in a later one: a tween's finish callback, a timed routine or
 * the release of a press. Callbacks hold references instead of bare pointers, so a prop or ball
 * that has gone in the meantime is passed over. m_Flying, m_Rider and m_Returning record what is
 * still in progress, and the OnDisable methods of the hoop, the skateboard and the extinguisher
 * use them to finish it when the prop is switched off.
 */
#include "game/props/toys.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "engine/render/renderers.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/stations/instrument_snapper.h"

namespace kivo {

KIVO_COMPONENT(BacketBall);
KIVO_COMPONENT(SkateRide);
KIVO_COMPONENT(Microphone2);
KIVO_COMPONENT(Synthesizer);
KIVO_COMPONENT(SynthesizerCollider);
KIVO_COMPONENT(FireExtinguisher);
KIVO_COMPONENT(FireExtinguisherHolder);

namespace {

// Null while there is no App instance; the hoop then works without sound.
SoundManager* Sounds() {
    return App::_Instance ? App::_Instance->m_Sounds.Get() : nullptr;
}

// Empty references go out along with the item, so dead entries do not pile up in the list.
template <class T> void EraseRef(std::vector<engine::Ref<T>>& list, const T* item) {
    std::erase_if(list, [item](const engine::Ref<T>& r) { return !r || r.Get() == item; });
}

template <class T> bool HasRef(const std::vector<engine::Ref<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(), [item](const engine::Ref<T>& r) { return r.Get() == item; });
}

} // namespace

// ---- BacketBall ------------------------------------------------------------------------------------

void BacketBall::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, m_TargetBall);
    KIVO_FIELD(v, m_Target);
    KIVO_FIELD(v, m_Net);
    KIVO_FIELD(v, m_Basket);
    KIVO_FIELD(v, animDur);
}

// References that are already set win; only the empty ones are looked up among the children.
void BacketBall::Start() {
    if (!m_Target) m_Target = FindChildOnce(Owner(), "Target");
    if (!m_Net)
        m_Net =
            FindChildComponentOnce<engine::TweenScale>(Owner(), "Basketball2/BasketballNet", "TweenScale");
    if (!m_Basket)
        m_Basket = FindChildComponentOnce<engine::TweenScale>(Owner(), "Basketball2", "TweenScale");
}

// Extents are half sizes, hence the doubling: 0.25 gives a width of 0.5 and fits, while 0.3 gives
// 0.6 and does not, because the limit itself is excluded. An object without any sprite does not
// fit.
bool BacketBall::CanFitInBasketBall(const GravityObject* g) {
    if (!g) return false;
    const engine::SpriteRenderer* r = g->Owner()->GetComponent<engine::SpriteRenderer>();
    if (!r) r = g->Owner()->GetComponentInChildren<engine::SpriteRenderer>();
    return r && 2 * r->GetBounds().extents.x < kFitWidth;
}

void BacketBall::OnTriggerBegin(engine::Collider2D& other) {
    engine::SceneObject* obj = other.Owner();
    GravityObject* ball = obj ? obj->GetComponent<GravityObject>() : nullptr;
    // A ball in flight can cross this same area, and one already inside can report again. Either
    // would get a second drop event, so both are turned away here.
    if (!ball || !CanFitInBasketBall(ball) || HasRef(m_Flying, ball) || HasRef(m_Inside, ball)) return;
    m_TargetBall = ball;
    m_Inside.emplace_back(ball);
    // The drop may come long after this call, so both objects are held by reference and looked up
    // again when it does.
    const engine::Ref<BacketBall> self(this);
    const engine::Ref<GravityObject> ref(ball);
    ball->AddEvent(
        ActionType::Up, Owner(),
        [self, ref] {
            if (BacketBall* hoop = self.Get())
                if (GravityObject* b = ref.Get()) hoop->Sink(b);
        },
        kReach);
}

void BacketBall::OnTriggerEnd(engine::Collider2D& other) {
    engine::SceneObject* obj = other.Owner();
    GravityObject* ball = obj ? obj->GetComponent<GravityObject>() : nullptr;
    // Each ball keeps its own drop until it leaves: another ball leaving takes nothing away.
    if (!ball || !HasRef(m_Inside, ball)) return;
    EraseRef(m_Inside, ball);
    ball->RemoveEvent(ActionType::Up, Owner());
}

// Moves the ball from m_Inside to m_Flying and starts its flight. The drop event is taken off
// first, so letting the same ball go again later does not sink it unless it has entered the area
// anew. Gravity stays off during the flight, leaving the tween alone to move the ball.
void BacketBall::Sink(GravityObject* ball) {
    ball->RemoveEvent(ActionType::Up, Owner());
    EraseRef(m_Inside, ball);
    const engine::SceneObject* target = m_Target.Get();
    if (!target) return;
    ball->EnableGravity(false);
    m_Flying.emplace_back(ball);
    engine::TweenPosition* t = engine::TweenPosition::Begin(ball->Owner(), animDur, target->Position(), true);
    if (!t) return;
    t->method = engine::TweenMethod::EaseIn;
    const engine::Ref<BacketBall> self(this);
    const engine::Ref<GravityObject> ref(ball);
    t->onFinished = [self, ref] {
        if (BacketBall* hoop = self.Get())
            if (GravityObject* b = ref.Get()) hoop->Arrive(b, true);
    };
}

// Ends a flight, called either by the tween's finish or by OnDisable. Being listed in m_Flying is
// the ticket: it is used up here, so a second call for the same flight does nothing and the sounds
// and the wobble come once. With fall false the ball gets its gravity back but waits in
// m_FallLater for OnEnable.
void BacketBall::Arrive(GravityObject* ball, bool fall) {
    if (!HasRef(m_Flying, ball)) return;
    EraseRef(m_Flying, ball);
    if (SoundManager* s = Sounds()) {
        s->PlayOneShot(SoundType::BallIn);
        s->PlayOneShot(SoundType::Ball3, kNetSoundDelay);
    }
    ball->EnableGravity(true);
    if (fall)
        ball->ApplyGravity(true);
    else
        m_FallLater.emplace_back(ball);
    for (engine::TweenScale* wobble : {m_Net.Get(), m_Basket.Get()})
        if (wobble) {
            wobble->ResetToBeginning();
            wobble->PlayForward();
        }
}

void BacketBall::OnDisable() {
    // The loop walks a copy because Arrive erases from m_Flying, which would upset an iteration
    // over the member itself.
    const std::vector<engine::Ref<GravityObject>> flying = m_Flying;
    const engine::SceneObject* target = m_Target.Get();
    for (const engine::Ref<GravityObject>& r : flying) {
        GravityObject* ball = r.Get();
        if (!ball) continue;
        // The tween is stopped before the ball is placed, or it could go on moving the ball away
        // from the target.
        if (auto* t = ball->Owner()->GetComponent<engine::TweenPosition>()) t->SetEnabled(false);
        if (target) ball->Owner()->SetPosition(target->Position());
        Arrive(ball, false);
    }
    m_Flying.clear();
}

void BacketBall::OnEnable() {
    // The list is emptied before any ball is handled, so each waiting fall is tried once. A ball
    // may have changed state since it was put here: one that is held, has its gravity off or is
    // already falling is left alone.
    const std::vector<engine::Ref<GravityObject>> later = std::move(m_FallLater);
    m_FallLater.clear();
    for (const engine::Ref<GravityObject>& r : later)
        if (GravityObject* ball = r.Get();
            ball && !ball->m_Pressed && ball->m_UseGravity && !ball->m_IsFalling)
            ball->ApplyGravity(true);
}

// ---- SkateRide -------------------------------------------------------------------------------------

bool SkateRide::Holds(const Character* doll) const {
    const AnimationSnapper* board = GetComponent<AnimationSnapper>();
    return doll && board && board->HeldDoll() == doll;
}

// Ties the ride to the doll standing on the board at this release. The callbacks are set before
// the base class handles the release, so they are in place for whatever that sets off. With nobody
// on the board the callbacks of an earlier push remain, and StartRide turns them down through
// Holds.
void SkateRide::ActionUp(const glm::vec3& mousePosition) {
    const AnimationSnapper* board = GetComponent<AnimationSnapper>();
    InertableObject* wheels = GetComponent<InertableObject>();
    if (Character* doll = board ? board->HeldDoll() : nullptr; doll && wheels) {
        const engine::Ref<SkateRide> self(this);
        const engine::Ref<Character> ref(doll);
        wheels->m_StartRide = [self, ref] {
            if (SkateRide* s = self.Get()) s->StartRide(ref.Get());
        };
        wheels->m_StopRide = [self, ref] {
            if (SkateRide* s = self.Get()) s->StopRide(ref.Get());
        };
    }
    InteractableObject::ActionUp(mousePosition);
}

void SkateRide::StartRide(Character* doll) {
    // The doll of an earlier push may have stepped off since: only the one standing on it rides.
    if (!Holds(doll)) return;
    m_Rider = doll;
    doll->SetAnimatorState(kRideState, true);
    Dust(true);
}

// Only the current rider can be stopped. A late call for another doll would otherwise switch off
// the dust of the ride now going on.
void SkateRide::StopRide(Character* doll) {
    if (!doll || m_Rider.Get() != doll) return;
    doll->SetAnimatorState(kRideState, false);
    m_Rider = nullptr;
    Dust(false);
}

void SkateRide::Dust(bool on) {
    if (engine::SceneObject* p = FindChildOnce(Owner(), "Particle2"))
        if (auto* ps = p->GetComponent<engine::ParticleSystem>()) ps->SetEmissionEnabled(on);
}

void SkateRide::Update() {
    // Taken off mid-ride: it stops riding at once, not when the board stops.
    if (Character* rider = m_Rider.Get(); rider && !Holds(rider)) StopRide(rider);
    if (m_Rider && !m_Rider.Get()) {
        m_Rider = nullptr;
        Dust(false);
    }
}

void SkateRide::OnDisable() {
    InteractableObject::OnDisable();
    // The slide is stopped while its callbacks are still set, and they are cleared afterwards. A
    // rider still recorded after that is stopped directly, so no doll is left in the riding state.
    if (auto* wheels = GetComponent<InertableObject>()) {
        wheels->StopSlide();
        wheels->m_StartRide = nullptr;
        wheels->m_StopRide = nullptr;
    }
    if (Character* rider = m_Rider.Get()) StopRide(rider);
    m_Rider = nullptr;
}

// ---- Microphone2 -----------------------------------------------------------------------------------

void Microphone2::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Tween);
    KIVO_FIELD(v, m_MountObject);
    KIVO_FIELD(v, m_Particle);
}

void Microphone2::OnStartup() {
    InteractableObject::OnStartup();
    if (!m_MountObject) m_MountObject = GetComponent<PushOutInstrument>();
    if (!m_Tween) m_Tween = GetComponent<engine::TweenScale>();
    if (!m_Particle)
        m_Particle =
            FindChildComponentOnce<engine::ParticleSystem>(Owner(), "Particle System", "ParticleSystem");
}

void Microphone2::ActionClick(const glm::vec3& mousePosition) {
    InteractableObject::ActionClick(mousePosition);
    PushOutInstrument* stand = m_MountObject.Get();
    if (!stand) return;
    // Empty references are swept out first, since a leftover entry would count as a singer and
    // block the bounce.
    std::erase_if(stand->m_LastObject, [](const engine::Ref<engine::SceneObject>& r) { return !r; });
    // Somebody sings: a tap leaves the song alone.
    if (!stand->m_LastObject.empty()) return;
    if (engine::TweenScale* t = m_Tween.Get()) {
        t->ResetToBeginning();
        t->PlayForward();
    }
    if (m_Particle) StartRoutine(EnableParticles());
}

engine::Routine Microphone2::EnableParticles() {
    if (engine::ParticleSystem* p = m_Particle.Get()) p->SetEmissionEnabled(true);
    co_await engine::WaitForSeconds(kSparkleSeconds);
    if (engine::ParticleSystem* p = m_Particle.Get()) p->SetEmissionEnabled(false);
}

void Microphone2::OnDisable() {
    InteractableObject::OnDisable();
    if (engine::ParticleSystem* p = m_Particle.Get()) p->SetEmissionEnabled(false);
    // An enabled tween means the bounce was cut short, so the scale is put back to the value the
    // bounce starts from. Otherwise the scale is left untouched.
    if (engine::TweenScale* t = m_Tween.Get(); t && t->Enabled()) {
        t->SetEnabled(false);
        Owner()->SetLocalScale(t->from);
    }
}

// ---- Synthesizer -----------------------------------------------------------------------------------

void Synthesizer::Fields(engine::FieldVisitor& v) {
    SoundObject::Fields(v);
    KIVO_FIELD(v, m_Lowest);
    KIVO_FIELD(v, m_Highest);
}

// Projects P onto the line: dot(P - A, B - A) divided by the squared length of B - A. With A (0,
// 0), B (4, 0) and P (1, 3) that is 4 / 16 = 0.25; the height of P has no effect. Points beyond
// either end clamp to 0 or 1.
float Synthesizer::GetPointFactor(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p) {
    const glm::vec2 ab = glm::vec2(b) - glm::vec2(a);
    const float len2 = glm::dot(ab, ab);
    if (len2 <= 0) return 0;
    return std::clamp(glm::dot(glm::vec2(p) - glm::vec2(a), ab) / len2, 0.0f, 1.0f);
}

// The pitch is set before the base click so that it already applies when the note is played. It
// rises linearly from 0.5 to 2: a factor of 0.25 gives 0.875, and the middle gives 1.25. If an end
// marker, the camera or the source is missing, the pitch stays as it was and the click still goes
// through.
void Synthesizer::ActionClick(const glm::vec3& mousePosition) {
    const engine::SceneObject* lo = m_Lowest.Get();
    const engine::SceneObject* hi = m_Highest.Get();
    const engine::Camera* camera = engine::Camera::Main();
    if (lo && hi && camera)
        if (engine::AudioSource* s = m_Source.Get()) {
            const glm::vec3 p = camera->ScreenToWorldPoint(mousePosition);
            const float f = GetPointFactor(lo->Position(), hi->Position(), p);
            s->SetPitch(kLowestPitch + (kHighestPitch - kLowestPitch) * f);
        }
    SoundObject::ActionClick(mousePosition);
}

// ---- FireExtinguisher ------------------------------------------------------------------------------

void FireExtinguisher::Fields(engine::FieldVisitor& v) {
    GravityObject::Fields(v);
    KIVO_FIELD(v, m_InTrigger);
    KIVO_FIELD(v, m_StartPosition);
    KIVO_FIELD(v, m_Particles);
    KIVO_FIELD(v, m_TweenRotation);
    KIVO_FIELD(v, m_TweenReturn);
}

void FireExtinguisher::OnStartup() {
    // The hook position is read before the base start and put back after it, so a move made there
    // does not count.
    m_StartPosition = Owner()->Position();
    if (!m_Particles)
        m_Particles = FindChildComponentOnce<engine::ParticleSystem>(Owner(), "Fire_Extinguisher1/Particles",
                                                                     "ParticleSystem");
    if (!m_TweenRotation)
        m_TweenRotation =
            FindChildComponentOnce<engine::TweenRotation>(Owner(), "Fire_Extinguisher1", "TweenRotation");
    if (!m_TweenReturn) m_TweenReturn = GetComponent<engine::TweenPosition>();
    if (engine::ParticleSystem* p = m_Particles.Get()) p->SetEmissionEnabled(false);
    // It hangs on its holder at start instead of dropping to the floor; hanging there, it has no
    // gravity until it is taken down.
    m_DontUseGravityOnStart = true;
    GravityObject::OnStartup();
    Owner()->SetPosition(m_StartPosition);
    EnableGravity(false);
}

void FireExtinguisher::Hiss(bool on) {
    auto* s = GetComponent<engine::AudioSource>();
    if (!s) return;
    if (on) {
        s->SetLoop(true);
        s->Play();
    } else {
        s->Stop();
    }
}

// A press that is not allowed leaves before anything changes. Otherwise gravity is restored before
// the base class takes the press.
void FireExtinguisher::ActionDown(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    // Caught on its way back: the finger has it now.
    if (m_Returning) {
        if (engine::TweenPosition* t = m_TweenReturn.Get()) t->SetEnabled(false);
        m_Returning = false;
    }
    // Off its hook it falls like anything else when let go.
    EnableGravity(true);
    Hiss(true);
    EnableTweenRotation(true);
    if (engine::ParticleSystem* p = m_Particles.Get()) p->SetEmissionEnabled(true);
    GravityObject::ActionDown(mousePosition);
}

// The spray ends wherever it is let go; m_InTrigger, kept by the holder, then decides between
// falling and sliding back. In the holder's area gravity goes off before the base release, so that
// the release already finds it off, and the slide starts last.
void FireExtinguisher::ActionUp(const glm::vec3& mousePosition) {
    Hiss(false);
    EnableTweenRotation(false);
    if (engine::ParticleSystem* p = m_Particles.Get()) p->SetEmissionEnabled(false);
    if (!m_InTrigger) {
        GravityObject::ActionUp(mousePosition);
        return;
    }
    // Over its holder it does not fall: it slides back onto the hook.
    EnableGravity(false);
    GravityObject::ActionUp(mousePosition);
    EnableTweenReturn();
}

// Both directions run between fixed ends, 0 to -45 degrees when opening and -45 to 0 when closing,
// whatever the angle is at the time.
void FireExtinguisher::EnableTweenRotation(bool open) {
    engine::TweenRotation* t = m_TweenRotation.Get();
    if (!t) return;
    t->from = glm::vec3(0, 0, open ? 0 : kSprayTilt);
    t->to = glm::vec3(0, 0, open ? kSprayTilt : 0);
    t->ResetToBeginning();
    t->PlayForward();
}

// Slides from the present position to the hook in world space. A tween already on the object keeps
// its own duration; the 0.5 seconds apply only to one created here. If none can be had, the return
// is completed at once.
void FireExtinguisher::EnableTweenReturn() {
    engine::TweenPosition* t = m_TweenReturn.Get();
    if (!t) {
        t = engine::TweenPosition::Begin(Owner(), 0.5f, m_StartPosition, true);
        m_TweenReturn = t;
    }
    if (!t) {
        FinishReturn();
        return;
    }
    t->worldSpace = true;
    t->from = Owner()->Position();
    t->to = m_StartPosition;
    t->onFinished = nullptr;
    m_Returning = true;
    const engine::Ref<FireExtinguisher> self(this);
    t->onFinished = [self] {
        // Catching the extinguisher clears m_Returning, so a finish reported after that cannot
        // pull it out of the hand and back to the hook.
        if (FireExtinguisher* e = self.Get(); e && e->m_Returning) e->FinishReturn();
    };
    t->ResetToBeginning();
    t->PlayForward();
}

// Sets the exact hook position, so the result does not depend on how far the slide got.
void FireExtinguisher::FinishReturn() {
    m_Returning = false;
    Owner()->SetPosition(m_StartPosition);
    EnableGravity(false);
}

void FireExtinguisher::OnDisable() {
    GravityObject::OnDisable();
    Hiss(false);
    if (engine::ParticleSystem* p = m_Particles.Get()) p->SetEmissionEnabled(false);
    // Only a return under way needs completing; an extinguisher lying elsewhere stays there.
    if (!m_Returning) return;
    if (engine::TweenPosition* t = m_TweenReturn.Get()) t->SetEnabled(false);
    FinishReturn();
}

// Sets only the flag that FireExtinguisher::ActionUp reads, so passing over the holder while held
// changes nothing until the release.
void FireExtinguisherHolder::OnTriggerBegin(engine::Collider2D& other) {
    engine::SceneObject* obj = other.Owner();
    if (!obj || obj->Tag() != FireExtinguisher::kTag) return;
    if (auto* e = obj->GetComponent<FireExtinguisher>()) e->m_InTrigger = true;
}

// Clearing the flag on the way out makes a later release elsewhere an ordinary fall.
void FireExtinguisherHolder::OnTriggerEnd(engine::Collider2D& other) {
    engine::SceneObject* obj = other.Owner();
    if (!obj || obj->Tag() != FireExtinguisher::kTag) return;
    if (auto* e = obj->GetComponent<FireExtinguisher>()) e->m_InTrigger = false;
}

} // namespace kivo
