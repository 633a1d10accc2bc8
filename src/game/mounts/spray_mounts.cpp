/*
 * Hand-held sprays that cast a ray towards +x while they are held and act on what it hits.
 * Pressing starts particles and sound, holding casts, and releasing stops them. The hair spray
 * blends sprite colours towards its own, stronger the longer it is held. The perfume plays an
 * expression on the doll it reaches, and the dryer, built on it, also animates the hair and closes
 * the eyes. Those two share m_LastTarget, which keeps the expression from starting again on every
 * cast, and m_ClearRoutine, the pending wait that forgets the target.
 */
#include "game/mounts/spray_mounts.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/render/renderers.h"
#include "game/characters/character.h"

namespace kivo {

KIVO_COMPONENT(HairSpray);
KIVO_COMPONENT(Parfume);
KIVO_COMPONENT(HairDryerMovable);

namespace {
constexpr const char* kHairPath = "Body1/Spine1/Spine2/Spine3/Head 1/Hair";

engine::ParticleSystem* ChildParticles(const engine::SceneObject* o, const char* name) {
    const engine::SceneObject* c = o->Find(name);
    return c ? c->GetComponent<engine::ParticleSystem>() : nullptr;
}

// `t` is not clamped: above 1 the result would overshoot `b`, so Tint limits it before calling.
engine::Color Lerp(const engine::Color& a, const engine::Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The direction is world +x, so turning the object does not turn the spray; z plays no part.
engine::RaycastHit2D CastRight(const glm::vec3& from, float reach, int mask) {
    return engine::Physics2D::Raycast({from.x, from.y}, {1, 0}, reach, uint32_t(mask));
}

engine::Animator* HairAnimator(Character* doll) {
    engine::SceneObject* hair = doll ? doll->Owner()->Find(kHairPath) : nullptr;
    return hair ? hair->GetComponent<engine::Animator>() : nullptr;
}
} // namespace

// ---- HairSpray -------------------------------------------------------------------------------------

void HairSpray::Fields(engine::FieldVisitor& v) {
    ArmsUpMount::Fields(v);
    KIVO_FIELD(v, m_Delta);
    KIVO_FIELD(v, m_AudioSource);
    KIVO_FIELD(v, m_Color);
    KIVO_FIELD(v, m_CharacterLayer);
    KIVO_FIELD(v, m_Particle);
}

void HairSpray::OnStartup() {
    ArmsUpMount::OnStartup();
    if (!m_Particle) m_Particle = ChildParticles(Owner(), "Particle_spray");
}

void HairSpray::ActionDown(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    GravityObject::ActionDown(mousePosition);
    if (engine::ParticleSystem* p = m_Particle.Get()) p->Play();
    if (engine::AudioSource* a = m_AudioSource.Get()) a->Play();
    // Each press starts the tint strength from zero again.
    m_Delta = 0;
}

void HairSpray::ActionStay(const glm::vec3& mousePosition) {
    ArmsUpMount::ActionStay(mousePosition);
    const glm::vec3 nozzle = Owner()->Position() + glm::vec3(0, kNozzleHeight, 0);
    const engine::RaycastHit2D hit = CastRight(nozzle, kReach, m_CharacterLayer);
    engine::SceneObject* what = hit.Object();
    if (!what) return;
    // A beard is tinted through the children of the "BeardParent" that was hit, hair through the
    // "Hair" next to the "HairTrigger" that was hit. Any other object in the ray's way means no
    // tint in this step.
    engine::SceneObject* tinted = nullptr;
    if (what->Name() == "BeardParent")
        tinted = what;
    else if (what->Name() == "HairTrigger" && what->Parent())
        tinted = what->Parent()->Find("Hair");
    if (!tinted) return;
    for (int i = 0; i < tinted->ChildCount(); ++i)
        if (tinted->Child(i)->ActiveSelf()) Tint(tinted->Child(i));
}

// Each step blends from the present colour, so the steps add up: a channel at 0 with target 1 goes
// to 0.1 at m_Delta 0.1, then to 0.28 at 0.2. At m_Delta 0, right after the press, the child keeps
// its colour.
void HairSpray::Tint(engine::SceneObject* child) {
    auto* r = child->GetComponent<engine::SpriteRenderer>();
    if (!r) return;
    r->m_Color = Lerp(r->m_Color, m_Color, std::min(m_Delta, 1.0f));
    // Direct children take the same colour, unless the object is tagged "Respawn", whose children
    // keep their own.
    if (child->Tag() != "Respawn")
        for (int i = 0; i < child->ChildCount(); ++i)
            if (auto* sub = child->Child(i)->GetComponent<engine::SpriteRenderer>())
                sub->m_Color = r->m_Color;
    // Grows once per tinted child, not once per step: two active children raise the strength twice
    // as fast as one.
    m_Delta += engine::Time::DeltaTime() / kFullTintSeconds;
}

void HairSpray::ActionUp(const glm::vec3& mousePosition) {
    GravityObject::ActionUp(mousePosition);
    if (engine::ParticleSystem* p = m_Particle.Get()) p->Stop();
    if (engine::AudioSource* a = m_AudioSource.Get()) a->Stop();
}

// ---- Parfume ---------------------------------------------------------------------------------------

void Parfume::Fields(engine::FieldVisitor& v) {
    ArmsUpMount::Fields(v);
    KIVO_FIELD(v, m_Loop);
    KIVO_FIELD(v, m_LastTarget);
    KIVO_FIELD(v, m_SprayEmotion);
    KIVO_FIELD(v, m_CharacterLayer);
    KIVO_FIELD(v, m_Audio);
    KIVO_FIELD(v, m_Particle);
}

void Parfume::OnStartup() {
    ArmsUpMount::OnStartup();
    if (!m_Particle) m_Particle = ChildParticles(Owner(), ParticleChild());
}

void Parfume::OnDisable() {
    ArmsUpMount::OnDisable();
    m_LastTarget = nullptr;
    // Zero means that no clearing is pending. A stale value would keep HairDryerMovable::Spray
    // from starting another one.
    m_ClearRoutine = 0;
}

void Parfume::PlayWith(bool on) {
    if (engine::ParticleSystem* p = m_Particle.Get()) {
        // Switching off ends only the emission; the system itself is not stopped, so Play is
        // needed on the next press only if it has ended by then.
        p->SetEmissionEnabled(on);
        if (on && !p->IsPlaying()) p->Play();
    }
    if (engine::AudioSource* a = m_Audio.Get()) {
        if (on)
            a->Play();
        else
            a->Stop();
    }
}

void Parfume::ActionDown(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    GravityObject::ActionDown(mousePosition);
    PlayWith(true);
}

void Parfume::ActionStay(const glm::vec3& mousePosition) {
    // The cast comes before the move, so it starts from where the object was at the end of the
    // last step.
    Spray();
    ProcessMovement(mousePosition);
}

void Parfume::ActionUp(const glm::vec3& mousePosition) {
    GravityObject::ActionUp(mousePosition);
    PlayWith(false);
}

void Parfume::Spray() {
    const engine::RaycastHit2D hit = CastRight(Owner()->Position(), kReach, m_CharacterLayer);
    engine::SceneObject* what = hit.Object();
    Character* doll = what ? what->GetComponent<Character>() : nullptr;
    if (!doll) {
        m_LastTarget = nullptr;
        return;
    }
    // While a target is remembered, nothing new plays. It is forgotten when the ray meets no doll
    // or, with m_Loop, after kLoopSeconds; the next hit then plays the expression again.
    if (m_LastTarget) return;
    m_LastTarget = doll;
    doll->PlayFacialExpression(m_SprayEmotion, engine::Color{0, 0, 0, 0});
    engine::Log("play");
    if (m_Loop) {
        engine::Log("loop");
        StartClearing();
    }
}

void Parfume::StartClearing() {
    // An earlier wait is cancelled first. If the ray left the doll and came back, the old wait
    // would otherwise end early and forget the new target too soon.
    StopRoutine(m_ClearRoutine);
    m_ClearRoutine = StartRoutine(ClearTarget());
}

engine::Routine Parfume::ClearTarget() {
    co_await engine::WaitForSeconds(kLoopSeconds);
    engine::Log(std::to_string(kLoopSeconds));
    engine::Log("end anim");
    m_LastTarget = nullptr;
    m_ClearRoutine = 0;
}

// ---- HairDryerMovable ------------------------------------------------------------------------------

void HairDryerMovable::Spray() {
    const engine::RaycastHit2D hit = CastRight(Owner()->Position(), kDryerReach, m_CharacterLayer);
    engine::SceneObject* what = hit.Object();
    // Nothing in reach ends the drying, while some other object in the way, handled next, leaves
    // the present target as it is.
    if (!what) {
        Stop();
        return;
    }
    if (what->Name() != "HairTrigger" && what->Name() != "BeardParent") return;
    // The hit object is a part of the doll, so the character is looked for among its parents.
    Character* doll = what->GetComponentInParent<Character>();
    Character* last = m_LastTarget.Get();
    if (!last && doll) {
        m_LastTarget = doll;
        doll->PlayFacialExpression(m_SprayEmotion, engine::Color{0, 0, 0, 0});
        if (engine::Animator* hair = HairAnimator(doll)) hair->Play("HairAnimation");
        doll->CloseEyes();
    } else if (last && last == doll) {
        // One pending clearing at a time: the face comes again every kLoopSeconds, not every frame.
        if (m_Loop && m_ClearRoutine == 0) StartClearing();
    } else {
        // The ray has moved to another doll, or to a part with none: the old one is let go now,
        // and a new doll is taken up on the next cast.
        Stop();
    }
}

// Works on the remembered doll, so without a target it does nothing and may be called repeatedly.
void HairDryerMovable::Stop() {
    if (Character* doll = m_LastTarget.Get()) {
        if (engine::Animator* hair = HairAnimator(doll)) hair->Play("Idle");
        doll->OpenEyes();
    }
    m_LastTarget = nullptr;
}

void HairDryerMovable::ActionUp(const glm::vec3& mousePosition) {
    Stop();
    Parfume::ActionUp(mousePosition);
}

void HairDryerMovable::OnDisable() {
    // Must come before the base call, which clears m_LastTarget: after that Stop could not find
    // the doll, and its eyes would stay closed.
    Stop();
    Parfume::OnDisable();
}

} // namespace kivo
