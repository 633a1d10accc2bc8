/*
 * Plays sounds for touched objects, hands out clips from a list in turn and sets a source's volume
 * by its distance from the camera. The two touch components share OwnSource and differ in the
 * event that sets them off, a click or a press. AudioController works by itself: while its source
 * plays, Update measures the distance and VolumeAt turns it into a volume.
 */
#include "game/core/sound_components.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "game/core/scene_paths.h"
#include "game/core/tap_feedback.h"

namespace kivo {

// Wraps round at the end: with three clips and index 3 it returns the first clip and sets index to
// 1, because the first has just been used. A list of one clip returns that clip each time, an
// empty list null.
std::shared_ptr<engine::AudioClip> SoundList::GetSound() {
    if (m_Sounds.empty()) return nullptr;
    if (index < 0 || index >= static_cast<int>(m_Sounds.size())) {
        index = 1;
        return m_Sounds.front().Shared();
    }
    return m_Sounds[size_t(index++)].Shared();
}

// ---- SoundObject / SoundDownObject ------------------------------------------------------------------

namespace {
// A source that is found is written back through ref, so the lookup is repeated only while ref is
// empty. Callers must expect null.
engine::AudioSource* OwnSource(InteractableObject& self, engine::Ref<engine::AudioSource>& ref) {
    if (!ref) {
        ref = self.GetComponent<engine::AudioSource>();
        if (!ref)
            WarnOnce(&self, "AudioSource",
                     std::string(self.TypeName()) + " on '" + self.Owner()->Path() +
                         "': no AudioSource on the object; it stays silent");
    }
    return ref.Get();
}
} // namespace

void SoundObject::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    v.Field("m_Source", m_Source);
}

void SoundObject::OnStartup() {
    InteractableObject::OnStartup();
    m_Source = GetComponent<engine::AudioSource>();
}

void SoundObject::ActionClick(const glm::vec3& mousePosition) {
    InteractableObject::ActionClick(mousePosition);
    // A missing source skips only the sound; the tap feedback still plays.
    if (auto* src = OwnSource(*this, m_Source)) src->Play();
    TapFeedback::PlayOn(Owner());
}

void SoundDownObject::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    v.Field("m_Source", m_Source);
}

void SoundDownObject::OnStartup() {
    InteractableObject::OnStartup();
    m_Source = GetComponent<engine::AudioSource>();
}

void SoundDownObject::ActionDown(const glm::vec3& mousePosition) {
    if (auto* src = OwnSource(*this, m_Source)) src->Play();
    TapFeedback::PlayOn(Owner());
    InteractableObject::ActionDown(mousePosition);
}

// ---- AudioController -----------------------------------------------------------------------------

void AudioController::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    v.Field("m_MaxVolume", m_MaxVolume);
    v.Field("m_Camera", m_Camera);
    v.Field("m_Source", m_Source);
}

// Full volume up to kFullVolumeDistance, then a straight fall to 0 at kSilentDistance: halfway
// between the two, a maxVolume of 0.8 gives 0.4.
float AudioController::VolumeAt(float d, float maxVolume) {
    if (d < kFullVolumeDistance) return maxVolume;
    // Without the upper limit, distances beyond kSilentDistance would give a negative volume.
    d = std::clamp(d, kFullVolumeDistance, kSilentDistance);
    return (1 - (d - kFullVolumeDistance) / (kSilentDistance - kFullVolumeDistance)) * maxVolume;
}

bool AudioController::FindCamera() {
    if (auto* cam = engine::Camera::Main()) m_Camera = cam->Owner();
    if (!m_Camera && !m_ReportedNoCamera) {
        engine::LogWarning("AudioController on '" + Owner()->Path() +
                           "': no main camera; the volume stays as it is until one appears");
        m_ReportedNoCamera = true;
    }
    return bool(m_Camera);
}

void AudioController::Start() {
    FindCamera();
    // Replaces whatever the field held with the source on this object.
    m_Source = GetComponent<engine::AudioSource>();
    if (!m_Source)
        engine::LogWarning("AudioController on '" + Owner()->Path() + "': no AudioSource on the object");
}

void AudioController::Update() {
    engine::AudioSource* src = m_Source.Get();
    if (!src || !src->IsPlaying()) return;
    // The camera may come later than this object (or be replaced); look again only while missing.
    if (!m_Camera && !FindCamera()) return;
    const glm::vec3 a = m_Camera->Position();
    const glm::vec3 b = Owner()->Position();
    // Depth is left out: offsets of 3 in x and 4 in y give 5, whatever the z values are.
    const float d = glm::length(glm::vec2(a.x - b.x, a.y - b.y));
    src->SetVolume(VolumeAt(d, m_MaxVolume));
}

KIVO_COMPONENT(SoundObject);
KIVO_COMPONENT(SoundDownObject);
KIVO_COMPONENT(AudioController);

} // namespace kivo
