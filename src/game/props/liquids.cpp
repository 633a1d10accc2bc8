/*
 * Moves liquid between vessels and keeps what they show in step with their fill level. Trigger
 * contacts pick the receiver and store it in m_Glass. While the giver is held, ActionStay runs
 * PourStep, which tilts it, starts the sound and calls PourInto each frame. Levels change through
 * the virtual SetWaterLevel, so a pot moves its surface and a glass sets its material's alpha,
 * whether filling or draining. Parting, release, disabling or the loss of the receiver ends a
 * pour, and m_Distance and m_Pouring tell these paths what is left to undo. The teapot keeps no
 * receiver: it looks for a pot with a ray each held frame and fills it without losing anything.
 */
#include "game/props/liquids.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/render/renderers.h"
#include "engine/tween/tween_transform.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/core/sound_manager.h"

namespace kivo {

KIVO_COMPONENT(FillWaterToGlass);
KIVO_COMPONENT(FillableWater);
KIVO_COMPONENT(FillableWaterGlass);
KIVO_COMPONENT(TeaPot);

namespace {

/// Turns `obj` about the view axis to `degrees` over `seconds`, the short way round: the rotation
/// tween blends Euler angles, and a vessel at -30 (read back as 330) must not spin a whole turn.
void TurnTo(engine::SceneObject* obj, float degrees, float seconds) {
    engine::TweenRotation* t = engine::TweenRotation::Begin(obj, seconds, glm::vec3(0, 0, degrees));
    if (!t) return;
    float from = t->from.z;
    // Shifts the start by whole turns until it lies within 180 degrees of the goal. From 350 to
    // -30 the gap is 380, so the start becomes -10 and the vessel turns 20 degrees.
    while (from - degrees > 180)
        from -= 360;
    while (from - degrees < -180)
        from += 360;
    // Sets x and y of the start to zero, as in the goal, so the tween turns about z alone.
    t->from = glm::vec3(0, 0, from);
}

// Looks only on the collider's own object, so a vessel whose collider sits on a child is not
// found.
FillWaterToGlass* VesselOf(engine::Collider2D& other) {
    engine::SceneObject* o = other.Owner();
    return o ? o->GetComponent<FillWaterToGlass>() : nullptr;
}

} // namespace

// ---- FillWaterToGlass ----------------------------------------------------------------------------

void FillWaterToGlass::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Value);
    KIVO_FIELD(v, m_Source);
    KIVO_FIELD(v, m_Material);
    KIVO_FIELD(v, m_Glass);
    KIVO_FIELD(v, m_Entered);
    KIVO_FIELD(v, m_Distance);
    KIVO_FIELD(v, m_ColliderTimer);
    KIVO_FIELD(v, m_CanRecieveWater);
    KIVO_FIELD(v, m_CanGiveWater);
}

void FillWaterToGlass::OnStartup() {
    InteractableObject::OnStartup();
    // The loaded level may be outside the range, and the pouring arithmetic counts on 0 to 1.
    m_Value = std::clamp(m_Value, 0.0f, 1.0f);
    // Virtual: a subclass's material is already in place when the rest of its own OnStartup runs.
    FindMaterial();
}

void FillWaterToGlass::StartPour() {}
void FillWaterToGlass::EndPour() {}
void FillWaterToGlass::FindMaterial() {}
void FillWaterToGlass::SetColor(const engine::Color&) {}

void FillWaterToGlass::SetWaterLevel(float delta) {
    // A NaN would pass through the clamp and stay in m_Value for good.
    if (!std::isfinite(delta)) return;
    m_Value = std::clamp(m_Value + delta, 0.0f, 1.0f);
}

bool FillWaterToGlass::LiquidColor(engine::Color& out) const {
    const engine::Material* m = m_Material.Get();
    if (!m) return false;
    out = m->GetColor();
    return true;
}

float FillWaterToGlass::PourInto(FillWaterToGlass& to, float amount) {
    const float room = to.IsMouth() ? 1.0f : 1.0f - to.m_Value;
    // The outer max stops a negative amount from drawing liquid back out of the receiver. With
    // amount 0.02, room 0.01 and 0.5 held, 0.01 moves.
    const float moved = std::max(0.0f, std::min({amount, room, m_Value}));
    if (moved <= 0) return 0;
    // A receiver filled to the brim (or a giver drained) lands on exactly 1 (or 0), not a float's
    // breadth short of it.
    if (!to.IsMouth()) to.SetWaterLevel(moved >= room ? 1.0f : moved);
    // A change of a whole level overshoots and is cut by the clamp in SetWaterLevel, which gives
    // the exact 0 here and the exact 1 above.
    SetWaterLevel(moved >= m_Value ? -1.0f : -moved);
    return moved;
}

bool FillWaterToGlass::MayGiveTo(const FillWaterToGlass& r) const {
    return (m_CanGiveWater || r.IsMouth()) && r.m_CanRecieveWater;
}

// Not a plain getter: when the receiver is gone, it also ends the pour and turns the vessel back
// through ForgetReceiver.
FillWaterToGlass* FillWaterToGlass::Receiver() {
    FillWaterToGlass* r = m_Glass.Get();
    if (r && !r->Owner()->IsDestroying()) return r;
    // The receiver went away (eaten, swallowed, destroyed by a limiter): never pour into a stale one.
    if (m_Entered || m_Glass) ForgetReceiver();
    return nullptr;
}

void FillWaterToGlass::TryEnter(engine::Collider2D& other) {
    FillWaterToGlass* v = VesselOf(other);
    if (!v || v == this || v->Owner() == Owner()) return;
    if (!m_CanGiveWater && !v->IsMouth()) return;
    // A vessel that takes no liquid (another bottle) is never entered: it would keep this one from
    // pouring into the glass beside it.
    if (!MayGiveTo(*v) || Receiver()) return;
    // The first receiver is kept until ForgetReceiver or OnDisable clears it. Another glass
    // touched meanwhile is passed over and can be taken up later by OnTriggerStay.
    m_Glass = v;
    m_Entered = true;
}

void FillWaterToGlass::OnTriggerBegin(engine::Collider2D& other) {
    TryEnter(other);
}

void FillWaterToGlass::OnTriggerStay(engine::Collider2D& other) {
    // One timer serves all contacts: each call adds a fixed step, whichever collider it is for,
    // and the call that passes the limit gets the new look.
    m_ColliderTimer += engine::Time::FixedDeltaTime();
    if (m_ColliderTimer <= kRecheckSeconds) return;
    m_ColliderTimer = 0;
    TryEnter(other);
}

void FillWaterToGlass::OnTriggerEnd(engine::Collider2D& other) {
    FillWaterToGlass* v = VesselOf(other);
    // Forgotten on every parting, held or not: a receiver that moved away while this vessel rested
    // must not keep it from pouring anywhere else.
    if (v && v == m_Glass.Get()) ForgetReceiver();
}

void FillWaterToGlass::ForgetReceiver() {
    // Reads m_Glass directly: Receiver() calls this method for a receiver being destroyed, so
    // using it here would recurse without end.
    FillWaterToGlass* r = m_Glass.Get();
    if (r && r->Owner()->IsDestroying()) r = nullptr;
    if (m_Distance) {
        if (r && m_Pouring) r->EndPour();
        RotateToIdle();
        PlayWaterSound(false);
    }
    m_Pouring = false;
    m_Glass = nullptr;
    m_Entered = false;
    m_Distance = false;
}

bool FillWaterToGlass::IsCloseEnough() {
    FillWaterToGlass* r = Receiver();
    if (!r) return false;
    // The offset is not rotated with the vessel, so tilting does not change the reach. With the
    // giver at (0, 0) and the receiver at (0.3, -0.2), the distance is about 0.42 and it pours.
    // Depth is ignored.
    const glm::vec3 spout = Owner()->Position() + kSpoutOffset;
    const glm::vec3 target = r->Owner()->Position();
    return glm::length(glm::vec2(target.x - spout.x, target.y - spout.y)) < kPourReach;
}

void FillWaterToGlass::ActionStay(const glm::vec3& mousePosition) {
    InteractableObject::ActionStay(mousePosition);
    PourStep(engine::Time::DeltaTime());
}

// Goes through three states: idle (both flags false), pouring (both true), and ended but still
// close (only m_Distance true). The last one keeps a full glass from restarting the tilt and sound
// every frame; moving apart leads back to idle.
void FillWaterToGlass::PourStep(float dt) {
    FillWaterToGlass* r = Receiver();
    if (!m_Entered || !r || !MayGiveTo(*r)) return;
    if (IsCloseEnough()) {
        if (!m_Distance) {
            m_Distance = true;
            m_Pouring = true;
            PlayWaterSound(true);
            RotateToTarget();
            r->StartPour();
        }
        if (!m_Pouring) return; // ended against a full receiver or an empty giver: wait to part
        engine::Color c;
        // A giver without a material leaves the receiver's colour as it was.
        if (!r->IsFull() && LiquidColor(c)) r->SetColor(c);
        if (!r->IsFull() && !IsEmpty()) {
            // At 0.02 seconds a frame this moves 0.02 of a level, so an empty glass fills in about
            // 50 frames.
            PourInto(*r, dt * kFlowPerSecond);
            return;
        }
        // m_Distance stays true here. A receiver already full at first contact gets its StartPour
        // and EndPour within the same frame.
        m_Pouring = false;
        r->EndPour();
        RotateToIdle();
        PlayWaterSound(false);
    } else if (m_Distance) {
        // A pour that ended against a full receiver has had its EndPour already, so only one still
        // running gets it here.
        if (m_Pouring) r->EndPour();
        m_Pouring = false;
        m_Distance = false;
        RotateToIdle();
        PlayWaterSound(false);
    }
}

void FillWaterToGlass::ActionUp(const glm::vec3& mousePosition) {
    // If the receiver is gone, this call has already turned the vessel back and cleared
    // m_Distance, so the turn below is skipped. Otherwise m_Glass is kept, and a new press can
    // pour again without a new contact.
    FillWaterToGlass* r = Receiver();
    if (r && m_Pouring) r->EndPour();
    m_Pouring = false;
    InteractableObject::ActionUp(mousePosition);
    PlayWaterSound(false);
    const bool tilted = m_Distance;
    m_Distance = false;
    // Only a vessel that tilted turns back: one that never poured keeps the pose it lies in.
    if (tilted) RotateToIdle();
}

void FillWaterToGlass::PlayWaterSound(bool on) {
    if (on) {
        // m_Source doubles as the sign that the sound is on, so repeated calls do not stack
        // sounds.
        if (m_Source) return;
        if (App* app = App::_Instance)
            if (SoundManager* s = app->m_Sounds.Get()) m_Source = s->CreateAudioShot(SoundType::Water);
        return;
    }
    if (engine::SceneObject* s = m_Source.Get()) engine::Destroy(s);
    m_Source = nullptr;
}

void FillWaterToGlass::TiltTo(float degrees) {
    TurnTo(Owner(), degrees, kTiltSeconds);
}

void FillWaterToGlass::RotateToTarget() {
    FillWaterToGlass* r = Receiver();
    if (!r) return;
    TiltTo(r->Owner()->Position().x > Owner()->Position().x ? -kTiltDegrees : kTiltDegrees);
}

void FillWaterToGlass::RotateToIdle() {
    if (MovingObject::IsMountedOnCharacter(*Owner())) return;
    TiltTo(0);
}

void FillWaterToGlass::OnDisable() {
    // Routines and tweens stop with the floor; the pour must not stay half done for the session.
    FillWaterToGlass* r = m_Glass.Get();
    // Uses m_Glass rather than Receiver(), whose clean-up would start a turning tween; the pose is
    // set at once below.
    if (r && m_Pouring && !r->Owner()->IsDestroying()) r->EndPour();
    const bool tilted = m_Distance;
    m_Pouring = false;
    m_Distance = false;
    m_Glass = nullptr;
    m_Entered = false;
    m_ColliderTimer = 0;
    PlayWaterSound(false);
    if (tilted && !MovingObject::IsMountedOnCharacter(*Owner())) {
        // Switches the tweens off first, so a half-finished tilt cannot write over the upright
        // pose later.
        for (engine::TweenRotation* t : Owner()->GetComponents<engine::TweenRotation>())
            t->SetEnabled(false);
        Owner()->SetLocalEulerAngles(glm::vec3(0));
    }
    InteractableObject::OnDisable();
}

void FillWaterToGlass::OnDestroy() {
    PlayWaterSound(false);
    InteractableObject::OnDestroy();
}

// ---- FillableWater -------------------------------------------------------------------------------

void FillableWater::Fields(engine::FieldVisitor& v) {
    FillWaterToGlass::Fields(v);
    KIVO_FIELD(v, m_Water);
    KIVO_FIELD(v, m_Empty);
    KIVO_FIELD(v, m_Full);
}

void FillableWater::OnStartup() {
    FillWaterToGlass::OnStartup();
    if (!m_Water)
        if (engine::SceneObject* w = FindChildOnce(Owner(), kWaterPath)) m_Water = w;
    // Must come before PlaceWater, which moves the surface: read afterwards, a part-filled
    // position would be taken for the empty one. It also replaces any loaded m_Empty.
    if (engine::SceneObject* w = m_Water.Get()) m_Empty = w->LocalPosition();
    PlaceWater();
}

void FillableWater::PlaceWater() {
    // With m_Empty at y -0.4, m_Full at y 0.2 and a level of 0.5, the surface sits at y -0.1.
    if (engine::SceneObject* w = m_Water.Get()) w->SetLocalPosition(m_Empty + (m_Full - m_Empty) * m_Value);
}

void FillableWater::SetWaterLevel(float delta) {
    FillWaterToGlass::SetWaterLevel(delta);
    PlaceWater();
}

void FillableWater::SetColor(const engine::Color& c) {
    if (engine::SceneObject* w = m_Water.Get())
        if (auto* sr = w->GetComponent<engine::SpriteRenderer>()) sr->m_Color = c;
}

// ---- FillableWaterGlass --------------------------------------------------------------------------

void FillableWaterGlass::OnStartup() {
    FillWaterToGlass::OnStartup();
    // Shows a glass that starts part-filled; the base start has already run FindMaterial.
    if (engine::Material* m = m_Material.Get()) m->SetFloat(kAlphaProperty, m_Value);
}

void FillableWaterGlass::FindMaterial() {
    engine::SceneObject* w = FindChildOnce(Owner(), kWaterPath);
    engine::Renderer* r = w ? w->GetComponent<engine::Renderer>() : nullptr;
    if (!r) return;
    // Its own copy: glasses that share a material must not fill and colour each other.
    const engine::Material* shared = r->GetSharedMaterial();
    // A renderer with no material gets a new one, so level and colour have something to be written
    // to.
    std::shared_ptr<engine::Material> own = shared ? shared->Clone() : engine::Material::Create();
    r->SetMaterial(own);
    m_Material = own;
}

void FillableWaterGlass::SetWaterLevel(float delta) {
    FillWaterToGlass::SetWaterLevel(delta);
    if (engine::Material* m = m_Material.Get()) m->SetFloat(kAlphaProperty, m_Value);
}

void FillableWaterGlass::SetColor(const engine::Color& c) {
    // LiquidColor reads this same material, so a glass passes on the colour it was last given.
    if (engine::Material* m = m_Material.Get()) m->SetColor(c);
}

// ---- TeaPot --------------------------------------------------------------------------------------

void TeaPot::Fields(engine::FieldVisitor& v) {
    GravityObject::Fields(v);
    KIVO_FIELD(v, m_Color);
    KIVO_FIELD(v, m_MaskWater);
    KIVO_FIELD(v, m_Particles);
}

void TeaPot::OnStartup() {
    GravityObject::OnStartup();
    if (!m_Particles)
        m_Particles = FindChildComponentOnce<engine::ParticleSystem>(Owner(), "Particle", "ParticleSystem");
    // Keeps the stream off until a press, whatever emission state the scene was saved with.
    SetStream(false);
}

void TeaPot::SetStream(bool on) {
    engine::ParticleSystem* p = m_Particles.Get();
    if (!p) return;
    // Turning off only ends emission; the system is not stopped here.
    p->SetEmissionEnabled(on);
    if (on && !p->IsPlaying()) p->Play();
}

void TeaPot::ActionDown(const glm::vec3& mousePosition) {
    GravityObject::ActionDown(mousePosition);
    m_Tipped = true;
    TurnTo(Owner(), kPourDegrees, kTiltSeconds);
    SetStream(true);
}

FillableWater* TeaPot::PotUnderSpout() const {
    const engine::ParticleSystem* p = m_Particles.Get();
    if (!p) return nullptr;
    const glm::vec3 s = p->Owner()->Position();
    // With the stream at y 2, the ray runs from y 1.9 down to y 1.4.
    const glm::vec2 origin(s.x, s.y - kRayStartBelow);
    for (const engine::RaycastHit2D& hit :
         engine::Physics2D::RaycastAll(origin, glm::vec2(0, -1), kRayLength, uint32_t(m_MaskWater))) {
        engine::SceneObject* o = hit.collider ? hit.collider->Owner() : nullptr;
        // The pot's own colliders are never what it pours into.
        if (!o || o == Owner() || o->IsChildOf(Owner())) continue;
        // The first collider that is not the teapot's own decides. If it has no FillableWater, the
        // answer is null even with a pot further along; a FillableWaterGlass does not count
        // either.
        return o->GetComponent<FillableWater>();
    }
    return nullptr;
}

void TeaPot::ActionStay(const glm::vec3& mousePosition) {
    MovingObject::ActionStay(mousePosition);
    if (FillableWater* pot = PotUnderSpout()) {
        pot->SetColor(m_Color);
        // Nothing is taken from the teapot, and the clamp in SetWaterLevel stops the pot at full.
        // The pot gets no StartPour or EndPour on this path.
        pot->SetWaterLevel(engine::Time::DeltaTime() * kFlowPerSecond);
    }
}

void TeaPot::ActionUp(const glm::vec3& mousePosition) {
    GravityObject::ActionUp(mousePosition);
    m_Tipped = false;
    TurnTo(Owner(), 0, kTiltSeconds);
    SetStream(false);
}

void TeaPot::OnDisable() {
    SetStream(false);
    // Only a press still under way needs this; the pose is set directly rather than by a tween,
    // since the object is being disabled.
    if (m_Tipped) {
        m_Tipped = false;
        for (engine::TweenRotation* t : Owner()->GetComponents<engine::TweenRotation>())
            t->SetEnabled(false);
        Owner()->SetLocalEulerAngles(glm::vec3(0));
    }
    GravityObject::OnDisable();
}

} // namespace kivo
