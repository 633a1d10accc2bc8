/*
 * Fills a cup put on the holder, as a routine spread over frames. MoveToHolder parents and tweens
 * the cup, then starts Fill, which waits for the machine, turns the stream on and raises the level
 * once a frame until the frames run out or the cup leaves. EndFill resets the state of a fill on
 * every way out. m_Cup and m_FramesLeft tell OnDisable how much is still owed to the cup, so they
 * must stay valid until EndFill clears them.
 */
#include "game/stations/drinks_holder.h"

#include "engine/animation/animator.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/tween/tween_transform.h"
#include "game/core/app.h"
#include "game/props/liquids.h"

namespace kivo {

KIVO_COMPONENT(DrinksMashineSnapperHolder);

namespace {
SoundManager* Sounds() {
    return App::_Instance ? App::_Instance->m_Sounds.Get() : nullptr;
}
} // namespace

void DrinksMashineSnapperHolder::Fields(engine::FieldVisitor& v) {
    SnapperHolder::Fields(v);
    KIVO_FIELD(v, m_Animate);
    KIVO_FIELD(v, m_AnimationSound);
    KIVO_FIELD(v, m_FillSound);
    KIVO_FIELD(v, m_Particle);
}

void DrinksMashineSnapperHolder::OnStartup() {
    SnapperHolder::OnStartup();
    if (engine::ParticleSystem* p = m_Particle.Get()) p->SetEmissionEnabled(false);
}

void DrinksMashineSnapperHolder::MoveToHolder(engine::SceneObject* obj, const glm::vec3& offset,
                                              bool withSound) {
    (void)withSound;
    if (!obj) return;
    const glm::vec3 target = HeldPosition(obj, offset);
    obj->SetParent(Owner(), true);
    // The target is a world position but the tween runs in the holder's space, hence the
    // conversion.
    engine::TweenLocalPosition* t =
        engine::TweenLocalPosition::Begin(obj, kCupMoveSeconds, Owner()->InverseTransformPoint(target));
    if (t) {
        t->method = engine::TweenMethod::EaseInOut;
        // Drops any callback left on the tween by an earlier use.
        t->onFinished = nullptr;
    }
    // A cup put back while another fill still runs: that one ends first.
    if (m_FillRoutine) {
        StopRoutine(m_FillRoutine);
        EndFill(false);
    }
    m_FillRoutine = StartRoutine(Fill(engine::Ref<engine::SceneObject>(obj)));
}

bool DrinksMashineSnapperHolder::StillHolds(const engine::SceneObject* cup) const {
    const Snapper* held = m_SnapObject.Get();
    return cup && m_HoldingObject && held && held->Owner() == cup && HasChild(cup);
}

engine::Routine DrinksMashineSnapperHolder::Fill(engine::Ref<engine::SceneObject> cup) {
    engine::SceneObject* machine = Owner()->Parent();
    if (m_Animate) {
        if (SoundManager* s = Sounds()) s->PlayOneShot(m_AnimationSound);
        if (auto* a = machine ? machine->GetComponent<engine::Animator>() : nullptr) a->Play(kCoffeeMachine);
    }
    // Both are set before the wait, so a floor switch during it still gives the cup the whole
    // fill, 101 * 0.01 = 1.01.
    m_Cup = cup ? cup->GetComponent<FillWaterToGlass>() : nullptr;
    m_FramesLeft = kFillFrames;
    // The wait follows the parent's name, not m_Animate: an animated machine with another name
    // waits 0.5 s.
    const bool coffee = machine && machine->Name() == kCoffeeMachine;
    co_await engine::WaitForSeconds(coffee ? kCoffeeWait : kOtherWait);
    // Taken away while the machine got ready: nothing pours.
    FillWaterToGlass* vessel = m_Cup.Get();
    if (!vessel || !StillHolds(vessel->Owner())) {
        EndFill(false);
        co_return;
    }
    engine::ParticleSystem* stream = m_Particle.Get();
    if (stream) stream->SetEmissionEnabled(true);
    if (!m_Animate)
        if (SoundManager* s = Sounds()) m_FillShot = s->CreateAudioShot(m_FillSound);
    if (stream) vessel->SetColor(stream->main.startColor.color);
    while (m_FramesLeft > 0) {
        // The cup left the holder (or is gone): the stream stops with it.
        FillWaterToGlass* v = m_Cup.Get();
        if (!v || !StillHolds(v->Owner())) break;
        v->SetWaterLevel(kFillStep);
        // Counted after the level rises: cut off after 40 steps, 61 remain and OnDisable adds
        // 0.61.
        --m_FramesLeft;
        co_await engine::NextFrame();
    }
    // Also reached when the cup is taken mid-pour, so the closing sound plays then too.
    EndFill(true);
}

void DrinksMashineSnapperHolder::EndFill(bool withSound) {
    if (engine::SceneObject* shot = m_FillShot.Get())
        if (engine::World* w = GetWorld()) w->Destroy(shot);
    m_FillShot = nullptr;
    if (engine::ParticleSystem* p = m_Particle.Get()) p->SetEmissionEnabled(false);
    if (withSound)
        if (SoundManager* s = Sounds()) s->PlayOneShot(SoundType::CoffeMashine3);
    m_Cup = nullptr;
    m_FramesLeft = 0;
    // Zero makes Filling() false. The routine itself is not stopped here, which is why
    // MoveToHolder stops it first.
    m_FillRoutine = 0;
}

void DrinksMashineSnapperHolder::OnDisable() {
    SnapperHolder::OnDisable();
    if (!m_FillRoutine) return;
    // The routine stops with the floor; the cup gets the rest of its fill so the machine is free after.
    if (FillWaterToGlass* v = m_Cup.Get(); v && StillHolds(v->Owner()))
        v->SetWaterLevel(kFillStep * float(m_FramesLeft));
    EndFill(false);
}

} // namespace kivo
