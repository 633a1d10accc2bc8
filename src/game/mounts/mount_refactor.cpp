/*
 * Puts draggable things on a doll and takes them off again. SetParent picks the object to hang
 * from and ApplyMountVisual then writes a pose local to it, so the two belong in that order;
 * ResetVisual brings back the rotation and scale read at startup. Glasses and beards redirect the
 * parent to a part of the face, and jewelery adds a short particle burst. m_IsMounted is the state
 * they all share, while m_Trigger is set by the base steps but not by the glasses.
 */
#include "game/mounts/mount_refactor.h"

#include "engine/core/registry.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/collider2d.h"
#include "game/characters/character.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/mounts/beard_shelves.h"
#include "game/mounts/shoe_mount.h"

namespace kivo {

KIVO_COMPONENT(MountRefactor);
KIVO_COMPONENT(GlassesMount);
KIVO_COMPONENT(BeardMount);
KIVO_COMPONENT(JeweleryMount);

// Null while there is no App instance, so callers check the result each time.
SoundManager* MountSounds() {
    return App::_Instance ? App::_Instance->m_Sounds.Get() : nullptr;
}

// ---- MountRefactor ---------------------------------------------------------------------------------

void MountRefactor::Fields(engine::FieldVisitor& v) {
    GravityObject::Fields(v);
    KIVO_FIELD(v, m_Emotion);
    KIVO_FIELD(v, m_CanUnmount);
    KIVO_FIELD(v, m_HasMountSound);
    KIVO_FIELD(v, m_SoundType);
    KIVO_FIELD(v, m_Type);
    KIVO_FIELD(v, m_IsMounted);
    KIVO_FIELD(v, m_Trigger);
    KIVO_FIELD(v, m_Position);
    KIVO_FIELD(v, m_Rotation);
    KIVO_FIELD(v, m_Scale);
    KIVO_FIELD(v, m_InitRotation);
    KIVO_FIELD(v, m_InitScale);
}

Character* MountRefactor::DollOf(const CharacterTrigger* zone) {
    return zone ? zone->Doll() : nullptr;
}

void MountRefactor::OnStartup() {
    GravityObject::OnStartup();
    // These replace whatever the two fields held before. A subclass that wants another free scale
    // must set it after this call, as BeardMount does.
    m_InitRotation = Owner()->LocalEulerAngles();
    m_InitScale = Owner()->LocalScale();
}

void MountRefactor::SetParent(engine::SceneObject* t) {
    // The world pose is kept, so the mount does not jump on being parented; the local pose comes
    // later from ApplyMountVisual.
    Owner()->SetParent(t, true);
}

void MountRefactor::SetLocalPose(const glm::vec3& rotation, const glm::vec3& scale,
                                 const glm::vec3& position) {
    Owner()->SetLocalEulerAngles(rotation);
    Owner()->SetLocalScale(scale);
    Owner()->SetLocalPosition(position);
}

void MountRefactor::ApplyMountVisual(CharacterTrigger* zone) {
    m_Trigger = zone;
    m_IsMounted = true;
    SetLocalPose(m_Rotation, m_Scale, m_Position);
    EnableColliders(false);
}

// A half turn about y leaves the height alone: position (0.2, 1, -0.1) with rotation y 30 becomes
// position (-0.2, 1, 0.1) with rotation y 210.
void MountRefactor::ApplyReversedMountVisual(CharacterTrigger* zone) {
    m_Trigger = zone;
    m_IsMounted = true;
    SetLocalPose({m_Rotation.x, m_Rotation.y + 180, m_Rotation.z}, m_Scale,
                 {-m_Position.x, m_Position.y, -m_Position.z});
    EnableColliders(false);
}

// Neither the parent nor the position is restored here; whoever takes the mount off decides where
// it goes.
void MountRefactor::ResetVisual(CharacterTrigger*) {
    m_Trigger = nullptr;
    Owner()->SetLocalEulerAngles(m_InitRotation);
    // Shoes are drawn at the size of their pair, not of the box they were scaled into on the shelf.
    Owner()->SetLocalScale(GetComponent<ShoeMount>() ? glm::vec3(1) : m_InitScale);
    m_IsMounted = false;
    EnableColliders(true);
}

void MountRefactor::MountSound() {
    if (!m_HasMountSound) return;
    if (SoundManager* s = MountSounds()) s->PlayOneShot(m_SoundType);
}

void MountRefactor::EnableColliders(bool value) {
    // The same test guards both switching off and switching on, so m_CanUnmount must not change
    // while mounted: turned true in between, it would leave the colliders off after ResetVisual.
    if (m_CanUnmount) return;
    for (engine::Collider2D* c : Owner()->GetComponents<engine::Collider2D>())
        c->SetEnabled(value);
}

// ---- GlassesMount ----------------------------------------------------------------------------------

void GlassesMount::SetParent(engine::SceneObject* t) {
    // Without an "Eyes" child the glasses hang on `t` itself, and a null `t` is passed on to the
    // base.
    engine::SceneObject* eyes = t ? FindChildOnce(t, "Eyes") : nullptr;
    MountRefactor::SetParent(eyes ? eyes : t);
}

void GlassesMount::ApplyMountVisual(CharacterTrigger* zone) {
    // The glasses sit on the eyes, not on the zone: they keep no zone of their own.
    m_IsMounted = true;
    // After SetParent the parent is normally "Eyes", so "EyesOpen" is looked up one level higher,
    // as its sibling. Only y is taken from it: m_Position (0, 0.1, -0.2) with open eyes at y 0.35
    // gives (0, 0.35, -0.2). If a link in the chain is missing, m_Position is used whole.
    glm::vec3 position = m_Position;
    if (const engine::SceneObject* eyes = Owner()->Parent())
        if (const engine::SceneObject* parent = eyes->Parent())
            if (const engine::SceneObject* open = parent->Find("EyesOpen"))
                position.y = open->LocalPosition().y;
    SetLocalPose(m_Rotation, m_Scale, position);
    EnableColliders(false);
    (void)zone;
}

// ---- BeardMount ------------------------------------------------------------------------------------

void BeardMount::Fields(engine::FieldVisitor& v) {
    MountRefactor::Fields(v);
    KIVO_FIELD(v, m_UseManualInitScale);
    KIVO_FIELD(v, m_ManualInitScale);
    KIVO_FIELD(v, m_Shelves);
}

void BeardMount::OnStartup() {
    MountRefactor::OnStartup();
    // Has to follow the base call, which fills m_InitScale from the object and would overwrite the
    // manual value.
    if (m_UseManualInitScale) m_InitScale = m_ManualInitScale;
}

// A null `t` changes nothing either, so unlike the base this cannot detach the beard.
void BeardMount::SetParent(engine::SceneObject* t) {
    // A zone without a mouth keeps the beard where it is.
    if (engine::SceneObject* mouth = t ? FindChildOnce(t, "Mouth") : nullptr) MountRefactor::SetParent(mouth);
}

void BeardMount::ApplyMountVisual(CharacterTrigger* zone) {
    MountRefactor::ApplyMountVisual(zone);
    // The pose is written first, while the beard hangs at the mouth; the move then keeps its world
    // pose, so it stays at the mouth. The other way round, m_Position would count from
    // "BeardParent".
    if (engine::SceneObject* drawn = zone ? FindChildOnce(zone->Owner(), "BeardParent") : nullptr)
        Owner()->SetParent(drawn, true);
}

// ---- JeweleryMount ---------------------------------------------------------------------------------

void JeweleryMount::OnStartup() {
    MountRefactor::OnStartup();
    // Emission is off from the start, so nothing sparkles until Sparkle turns it on.
    if (engine::SceneObject* p = Owner()->Find("Particle"))
        if (auto* ps = p->GetComponent<engine::ParticleSystem>()) ps->SetEmissionEnabled(false);
}

void JeweleryMount::ApplyMountVisual(CharacterTrigger* zone) {
    MountRefactor::ApplyMountVisual(zone);
    StartRoutine(Sparkle());
}

engine::Routine JeweleryMount::Sparkle() {
    engine::SceneObject* p = FindChildOnce(Owner(), "Particle");
    // Held as a Ref because the routine sleeps below and the particle system may be gone when it
    // wakes; hence the second Get after the wait.
    engine::Ref<engine::ParticleSystem> ps(p ? p->GetComponent<engine::ParticleSystem>() : nullptr);
    if (!ps) co_return;
    ps->SetEmissionEnabled(true);
    if (!ps->IsPlaying()) ps->Play();
    co_await engine::WaitForSeconds(kSparkleSeconds);
    if (engine::ParticleSystem* s = ps.Get()) s->SetEmissionEnabled(false);
}

} // namespace kivo
