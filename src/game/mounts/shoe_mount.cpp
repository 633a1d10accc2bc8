/*
 * Wears a pair of shoes by splitting it: the two child shoes move to the leg bones of a
 * ShoeTrigger, while the pair object stays the mount. Init records the free poses once, before the
 * first split, and ResetVisual uses them to put the pair together again. Mounting also sets
 * whether the doll can slide and hands it the slide clip, and taking the shoes off ends the glide.
 */
#include "game/mounts/shoe_mount.h"

#include "engine/core/registry.h"
#include "engine/physics/collider2d.h"
#include "game/characters/character.h"
#include "game/core/app.h"
#include "game/core/particles.h"
#include "game/core/scene_paths.h"

namespace kivo {

KIVO_COMPONENT(ShoeMount);

namespace {
// A null parent does not stop this: the shoe stays under its present parent and still takes the
// pose.
void Pose(engine::SceneObject* o, engine::SceneObject* parent, const glm::vec3& position,
          const glm::vec3& rotation, const glm::vec3& scale) {
    if (!o) return;
    if (parent) o->SetParent(parent, false);
    o->SetLocalPosition(position);
    o->SetLocalEulerAngles(rotation);
    o->SetLocalScale(scale);
}
} // namespace

void ShoeMount::Fields(engine::FieldVisitor& v) {
    MountRefactor::Fields(v);
    KIVO_FIELD(v, m_Initialized);
    KIVO_FIELD(v, m_LeftStartPosition);
    KIVO_FIELD(v, m_LeftStartRotation);
    KIVO_FIELD(v, m_LeftStartScale);
    KIVO_FIELD(v, m_RightStartPosition);
    KIVO_FIELD(v, m_RightStartRotation);
    KIVO_FIELD(v, m_RightStartScale);
    KIVO_FIELD(v, m_LeftMountPosition);
    KIVO_FIELD(v, m_LeftMountRotation);
    KIVO_FIELD(v, m_LeftMountScale);
    KIVO_FIELD(v, m_RightMountPosition);
    KIVO_FIELD(v, m_RightMountRotation);
    KIVO_FIELD(v, m_RightMountScale);
    KIVO_FIELD(v, m_LeftShoe);
    KIVO_FIELD(v, m_RightShoe);
    KIVO_FIELD(v, m_DeactivationObject);
    KIVO_FIELD(v, m_EnableSlide);
    KIVO_FIELD(v, m_SlideSound);
    KIVO_FIELD(v, m_EnableParticles);
}

void ShoeMount::OnStartup() {
    MountRefactor::OnStartup();
    Init();
}

// Called from both startup and mounting, so the poses are known whichever comes first. The flag
// and the results are all visited fields, so a pair that already has m_Initialized set keeps the
// values it holds.
void ShoeMount::Init() {
    if (m_Initialized) return;
    m_InitScale = kPairScale;
    m_LeftShoe = FindChildOnce(Owner(), "Left");
    m_RightShoe = FindChildOnce(Owner(), "Right");
    if (const engine::SceneObject* l = m_LeftShoe.Get()) {
        m_LeftStartPosition = l->LocalPosition();
        m_LeftStartRotation = l->LocalEulerAngles();
    }
    if (const engine::SceneObject* r = m_RightShoe.Get()) {
        m_RightStartPosition = r->LocalPosition();
        m_RightStartRotation = r->LocalEulerAngles();
    }
    // Positions and rotations come from the children, but the scale is the constant: both shoes
    // return at 3.92 on each axis, whatever size they had.
    m_LeftStartScale = kPairScale;
    m_RightStartScale = kPairScale;
    m_Initialized = true;
}

void ShoeMount::ApplyMountVisual(CharacterTrigger* zone) {
    MountRefactor::ApplyMountVisual(zone);
    // Stays off while the pair is worn; ResetVisual turns it on again.
    EnableDraggingByTriggers(false);
    // Must run before the shoes are moved below: afterwards they are no longer under the owner,
    // and their local poses would be those on the legs.
    Init();
    Character* doll = DollOf(zone);
    if (doll) {
        // The doll stands still in its new shoes until it is thrown again.
        doll->m_DragPower = 0;
        doll->m_DragPowerList.clear();
        // Set for each pair, so plain shoes also clear what a sliding pair left. The clip is only
        // loaded into the doll's source here, not started.
        doll->m_CanSlide = m_EnableSlide;
        doll->m_SlidingShoes = m_EnableSlide;
        if (engine::AudioSource* s = doll->m_Source.Get()) s->SetClip(m_SlideSound.Shared());
    }
    EnableColliders(false);
    // A null zone or one of another kind gives null: the shoes then take the mount pose under
    // their present parent, and no zone records the pair.
    auto* feet = dynamic_cast<ShoeTrigger*>(zone);
    Pose(m_LeftShoe.Get(), feet ? feet->m_LeftLeg.Get() : nullptr, m_LeftMountPosition, m_LeftMountRotation,
         m_LeftMountScale);
    Pose(m_RightShoe.Get(), feet ? feet->m_RightLeg.Get() : nullptr, m_RightMountPosition,
         m_RightMountRotation, m_RightMountScale);
    if (engine::SceneObject* hide = m_DeactivationObject.Get()) hide->SetActive(false);
    if (m_EnableParticles) {
        if (App* app = App::_Instance) {
            if (SoundManager* s = app->m_Sounds.Get()) s->PlayOneShot(SoundType::WearClothes);
            if (Particles* p = app->m_Particles.Get())
                p->CreateParticle(ParticleType::ClothesWear, Owner()->Position() + kSparkleOffset,
                                  kSparkleSeconds);
        }
    } else {
        // One silent mounting uses the flag up; the next one sounds and sparkles.
        m_EnableParticles = true;
    }
    if (feet) feet->m_CurrentShoe = this;
}

// Does the whole reset itself without the base version, so state added to the base reset must be
// cleared here too. The collider is enabled directly because EnableColliders does nothing when
// m_CanUnmount is set.
void ShoeMount::ResetVisual(CharacterTrigger* zone) {
    EnableDraggingByTriggers(true);
    if (auto* c = GetComponent<engine::Collider2D>()) c->SetEnabled(true);
    if (Character* doll = DollOf(zone)) {
        doll->m_CanSlide = false;
        // The glide ends with the shoes: no power left to carry on with later, no rolling sound left on.
        doll->m_DragPower = 0;
        if (engine::AudioSource* s = doll->m_Source.Get())
            if (s->IsPlaying()) s->Stop();
    }
    Pose(m_LeftShoe.Get(), Owner(), m_LeftStartPosition, m_LeftStartRotation, m_LeftStartScale);
    Pose(m_RightShoe.Get(), Owner(), m_RightStartPosition, m_RightStartRotation, m_RightStartScale);
    Owner()->SetLocalEulerAngles(glm::vec3(0));
    if (engine::SceneObject* show = m_DeactivationObject.Get()) show->SetActive(true);
    m_Trigger = nullptr;
    m_IsMounted = false;
    // Relative to the present world position, so call it once per taking off: a pair at y 1.0
    // lands at 0.4, and a second call would lower it again.
    Owner()->SetPosition(Owner()->Position() - glm::vec3(0, kTakeOffDrop, 0));
}

} // namespace kivo
