#pragma once
#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/handle.h"
#include "game/core/main_component.h"
#include "game/core/sound_type.h"

namespace kivo {

/// The sound-effect service (App::m_Sounds): plays clips named by SoundType once on its own source,
/// makes short-lived sound objects callers can stop, and keeps the playing instruments in time.
class SoundManager : public MainComponent {
public:
    /// The clip table, index = SoundType value.
    std::vector<engine::AssetRef<engine::AudioClip>> m_Sounds;
    /// The service's own source for one-shots; taken by Init.
    engine::Ref<engine::AudioSource> m_Source;
    /// Template with an audio source, cloned for every sound object.
    engine::Ref<engine::SceneObject> m_AudioShot;
    /// Instruments currently playing, in the order they started.
    std::vector<engine::Ref<engine::SceneObject>> m_Instruments;
    int m_InstrumentCount = 0;

    void Fields(engine::FieldVisitor& v) override;

    /// The 85 clip names in table order ("Pick", "Drop", ... "GiftBoxPopUp"): the synthesised set.
    static std::vector<engine::AssetRef<engine::AudioClip>> DefaultSoundTable();
    /// Fills m_Sounds with DefaultSoundTable() (scene builders and tests).
    void UseDefaultSounds() { m_Sounds = DefaultSoundTable(); }

    void Init() override;

    /// Plays the clip of `type` once; overlapping calls overlap. None plays nothing.
    void PlayOneShot(SoundType type);
    void PlayOneShot(const std::shared_ptr<engine::AudioClip>& clip);
    void PlayOneShot(const engine::AssetRef<engine::AudioClip>& clip) { PlayOneShot(clip.Shared()); }
    /// Plays `type` after `delay` seconds of game time, as long as the service's object stays active.
    void PlayOneShot(SoundType type, float delay);

    /// A clone of m_AudioShot under the service, playing the clip of `type` and destroyed after the
    /// clip's length. The caller may stop or destroy it earlier. Null for None or a missing clip.
    engine::SceneObject* CreateAudioShot(SoundType type);
    engine::SceneObject* CreateAudioShot(const std::shared_ptr<engine::AudioClip>& clip);
    engine::SceneObject* CreateAudioShot(const engine::AssetRef<engine::AudioClip>& clip) {
        return CreateAudioShot(clip.Shared());
    }

    void AddInstrument(engine::SceneObject* t);
    void RemoveInstrument(engine::SceneObject* t);
    /// Playback time (s) of the first registered instrument's audio source; 0 when none plays.
    float GetInstrumentDelta() const;

    /// The clip of `type`, or null for None, a value outside the table or an empty slot (the last two
    /// are reported once per value).
    std::shared_ptr<engine::AudioClip> GetClip(SoundType type);

private:
    engine::AudioSource* Source();
    std::vector<bool> m_Reported; // per SoundType: a missing clip was logged
    bool m_ReportedNoSource = false;
    bool m_ReportedNoTemplate = false;
};

} // namespace kivo
