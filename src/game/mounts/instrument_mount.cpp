/*
 * Instruments loop their music while a doll holds them, in step with the rest of the band.
 * Mounting reads the band's beat from the sound service, joins its list and starts the
 * instrument's source at that beat; ResetVisual stops the source and leaves the list. The same
 * source also plays the pick sound, so its clip and loop flag are set anew before each use. The
 * clapper and the violin add a second piece that moves to the doll's left hand and back, each
 * override running the instrument's step first.
 */
#include "game/mounts/instrument_mount.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "game/characters/character.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"

namespace kivo {

KIVO_COMPONENT(InstrumentMount);
KIVO_COMPONENT(ClapperMount);
KIVO_COMPONENT(Violin);

namespace {
constexpr const char* kLeftHandBone = "Body1/Spine1/Spine2/Spine3/LeftArm1 1/LeftArm2 1/LeftArm3 1";

// A null zone or a zone without a doll gives null, which Pose takes as "leave the piece where it
// is".
engine::SceneObject* LeftHandBone(CharacterTrigger* zone) {
    Character* doll = MountRefactor::DollOf(zone);
    return doll ? FindChildOnce(doll->Owner(), kLeftHandBone) : nullptr;
}

// The numbers are local to the new parent, so without one nothing is written at all: the piece
// keeps both its old parent and its old pose. Parenting comes first, since the pose is meant in
// the parent's space.
void Pose(engine::SceneObject* o, engine::SceneObject* parent, const glm::vec3& position,
          const glm::vec3& rotation, const glm::vec3& scale) {
    if (!o || !parent) return;
    o->SetParent(parent, false);
    o->SetLocalPosition(position);
    o->SetLocalEulerAngles(rotation);
    o->SetLocalScale(scale);
}
} // namespace

// ---- InstrumentMount -------------------------------------------------------------------------------

void InstrumentMount::Fields(engine::FieldVisitor& v) {
    MountToOtherHand::Fields(v);
    KIVO_FIELD(v, m_Source);
    KIVO_FIELD(v, m_ClickSound);
    KIVO_FIELD(v, m_MusicSound);
}

void InstrumentMount::OnStartup() {
    MountToOtherHand::OnStartup();
    // A source set through the field wins; the object's own is only the fallback.
    if (!m_Source) m_Source = OwnSource(*this);
}

void InstrumentMount::OnEnable() {
    MountToOtherHand::OnEnable();
    // A free instrument stays silent when it is enabled; only a mounted one takes up its loop
    // again.
    if (!m_IsMounted) return;
    engine::AudioSource* s = m_Source.Get();
    if (!s) return;
    s->Play();
    // Back in the band where the others are now, not from the top of the loop.
    if (const engine::AudioSource* other = OtherPlaying()) s->SetTime(other->GetTime());
}

// The first playing source in list order is returned. The instrument itself must be skipped:
// OnEnable has already started its own source by the time it asks, and would otherwise seek to its
// own position. List entries whose object is gone are passed over.
const engine::AudioSource* InstrumentMount::OtherPlaying() const {
    const SoundManager* sounds = MountSounds();
    if (!sounds) return nullptr;
    for (const engine::Ref<engine::SceneObject>& r : sounds->m_Instruments) {
        const engine::SceneObject* o = r.Get();
        if (!o || o == Owner()) continue;
        if (const auto* src = o->GetComponent<engine::AudioSource>(); src && src->IsPlaying()) return src;
    }
    return nullptr;
}

void InstrumentMount::ApplyMountVisual(CharacterTrigger* zone) {
    MountToOtherHand::ApplyMountVisual(zone);
    SoundManager* sounds = MountSounds();
    // The beat of the band so far, read before this one joins it: the first instrument starts at 0.
    const float beat = sounds ? sounds->GetInstrumentDelta() : 0.0f;
    // Joining comes before the source check, so an instrument without a source is in the list too;
    // ResetVisual takes it out either way.
    if (sounds) sounds->AddInstrument(Owner());
    engine::AudioSource* s = m_Source.Get();
    if (!s) {
        WarnOnce(this, "no source",
                 "'" + Owner()->Path() + "': no AudioSource (field \"m_Source\"); it plays nothing");
        return;
    }
    // PickSound may have left the click clip in this source with looping off, so both are set
    // again here. With a beat of 12.5, say, the loop starts and then jumps to 12.5 seconds.
    s->SetClip(m_MusicSound.Shared());
    s->SetLoop(true);
    s->Play();
    s->SetTime(beat);
    engine::Log("instrument " + Owner()->Name() + " plays from " + std::to_string(beat));
}

void InstrumentMount::ResetVisual(CharacterTrigger* zone) {
    MountToOtherHand::ResetVisual(zone);
    // Once the source is stopped, IsPlaying is false and ActionClick passes taps on again.
    if (engine::AudioSource* s = m_Source.Get()) {
        s->SetLoop(false);
        s->Stop();
    }
    if (SoundManager* sounds = MountSounds()) sounds->RemoveInstrument(Owner());
}

// This overwrites the clip and loop flag that the music uses, which is why ApplyMountVisual has to
// set both.
void InstrumentMount::PickSound() {
    engine::AudioSource* s = m_Source.Get();
    if (!s) return;
    s->SetClip(m_ClickSound.Shared());
    s->SetLoop(false);
    s->Play();
}

// A missing source counts as silent, so the tap goes through. The pick sound runs on the same
// source, so taps are held back while it plays as well.
void InstrumentMount::ActionClick(const glm::vec3& mousePosition) {
    const engine::AudioSource* s = m_Source.Get();
    if (!s || !s->IsPlaying()) MountToOtherHand::ActionClick(mousePosition);
}

// ---- ClapperMount ----------------------------------------------------------------------------------

void ClapperMount::Fields(engine::FieldVisitor& v) {
    InstrumentMount::Fields(v);
    KIVO_FIELD(v, m_MountPosition);
    KIVO_FIELD(v, m_MountRotation);
    KIVO_FIELD(v, m_SecondHalf);
    KIVO_FIELD(v, m_SecondHalfStart);
}

void ClapperMount::OnStartup() {
    InstrumentMount::OnStartup();
    // A half set through the field is kept; otherwise the first child is taken. Its position must
    // be read now, while it still has its free place, because mounting overwrites it.
    if (!m_SecondHalf && Owner()->ChildCount() > 0) m_SecondHalf = Owner()->Child(0);
    if (const engine::SceneObject* half = m_SecondHalf.Get()) m_SecondHalfStart = half->LocalPosition();
}

void ClapperMount::ApplyMountVisual(CharacterTrigger* zone) {
    InstrumentMount::ApplyMountVisual(zone);
    // The half gets m_Scale, the mounted scale of the clapper itself; there is no separate scale
    // for it.
    Pose(m_SecondHalf.Get(), LeftHandBone(zone), m_MountPosition, m_MountRotation, m_Scale);
}

void ClapperMount::ResetVisual(CharacterTrigger* zone) {
    InstrumentMount::ResetVisual(zone);
    // Only the position was remembered at startup; rotation and scale go back to zero and one.
    Pose(m_SecondHalf.Get(), Owner(), m_SecondHalfStart, glm::vec3(0), glm::vec3(1));
}

// ---- Violin ----------------------------------------------------------------------------------------

void Violin::Fields(engine::FieldVisitor& v) {
    InstrumentMount::Fields(v);
    KIVO_FIELD(v, m_StickTransform);
}

void Violin::OnStartup() {
    InstrumentMount::OnStartup();
    m_Stick = FindChildOnce(Owner(), "Stick");
    // The rest pose is read before any mounting, as ApplyMountVisual overwrites it and ResetVisual
    // needs it back.
    if (const engine::SceneObject* stick = m_Stick.Get()) {
        m_StickPosition = stick->LocalPosition();
        m_StickRotation = stick->LocalEulerAngles();
        m_StickScale = stick->LocalScale();
    }
}

void Violin::ApplyMountVisual(CharacterTrigger* zone) {
    InstrumentMount::ApplyMountVisual(zone);
    engine::SceneObject* stick = m_Stick.Get();
    const engine::SceneObject* pose = m_StickTransform.Get();
    if (!stick) return;
    // Without m_StickTransform the stick's rest numbers are reused, now relative to the hand bone.
    // If there is no hand bone, Pose changes nothing, yet the stick is still shown below.
    Pose(stick, LeftHandBone(zone), pose ? pose->LocalPosition() : m_StickPosition,
         pose ? pose->LocalEulerAngles() : m_StickRotation, pose ? pose->LocalScale() : m_StickScale);
    stick->SetActive(true);
}

void Violin::ResetVisual(CharacterTrigger* zone) {
    InstrumentMount::ResetVisual(zone);
    if (engine::SceneObject* stick = m_Stick.Get()) {
        Pose(stick, Owner(), m_StickPosition, m_StickRotation, m_StickScale);
        stick->SetActive(false);
    }
}

} // namespace kivo
