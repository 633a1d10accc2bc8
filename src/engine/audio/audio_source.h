#pragma once
// Scene-level sound: the audio module owns the mixer and its device; AudioSource components play
// clips through it. Headless worlds get the null device, which keeps every clock and records what
// started, so tests can assert on sound.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/mixer.h"
#include "engine/core/world.h"

namespace engine {

class AudioModule : public WorldModule {
public:
    /// Headless: a null device advanced by the frame clock. Otherwise SDL's device (falling back to
    /// the null device when none can be opened).
    explicit AudioModule(bool headless = true);
    ~AudioModule() override;
    /// The module of the current world, made headless on first use.
    static AudioModule& Of(World& w);

    Mixer& GetMixer() { return *m_Mixer; }
    AudioDevice& Device() { return *m_Device; }
    /// The null device's record of started sounds; empty when a real device plays.
    const std::vector<PlayRecord>& Started() const;
    void ClearStarted();

    void AfterUpdate(World& w) override;
    int Order() const override { return 50; }

private:
    std::unique_ptr<Mixer> m_Mixer;
    std::unique_ptr<AudioDevice> m_Device;
};

class AudioSource : public Component {
public:
    AssetRef<AudioClip> m_Clip;
    float m_Volume = 1;
    float m_Pitch = 1;
    bool m_Loop = false;
    bool m_PlayOnAwake = false;
    bool m_Mute = false;

    void Fields(FieldVisitor& v) override;

    AudioClip* Clip() const { return m_Clip.Get(); }
    void SetClip(std::shared_ptr<AudioClip> c);
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    /// Plays `clip` once on top of whatever this source plays; overlapping calls overlap.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);
    bool IsPlaying() const;
    /// Playback position of the main clip in seconds.
    float GetTime() const;
    void SetTime(float seconds);
    void SetVolume(float v);
    void SetPitch(float p);
    void SetLoop(bool l);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Mixer* GetMixer() const;
    VoiceId m_Voice;
    bool m_Paused = false;
};

} // namespace engine
