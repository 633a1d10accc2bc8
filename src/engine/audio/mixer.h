#pragma once

#include "engine/audio/audio_clip.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

/// Handle to one playing sound. Slots are reused; the generation makes a stale handle harmless: every
/// call with a handle whose voice has ended or been replaced does nothing and reads as stopped.
struct VoiceId {
    uint32_t index = 0;
    uint32_t generation = 0; ///< 0 = no voice.

    bool Valid() const { return generation != 0; }
    friend bool operator==(const VoiceId&, const VoiceId&) = default;
};

/// What a voice was started with, as seen by the mixer's play listener.
struct PlayRecord {
    std::string clip;
    double time = 0.0; ///< Mixer clock (seconds of mixed output) when it started.
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
};

/// Our own software mixer: voices of shared clips rendered into stereo float at kMixRate.
/// Every method except Mix is for the main thread; Mix runs on the audio thread (or the caller's, headless).
/// The mixer must outlive any device that pulls from it.
class Mixer {
public:
    /// Voices the mixer can hold at once; more simultaneous sounds than this are dropped with a warning.
    static constexpr int kDefaultVoices = 64;
    /// Highest playback rate accepted; higher pitches are clamped (the fixed-point step must stay small).
    static constexpr float kMaxPitch = 16.0f;

    explicit Mixer(int maxVoices = kDefaultVoices);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    /// Starts `clip` from its beginning. Volume is clamped to [0, 1], pitch (playback rate) to
    /// [0, kMaxPitch]. Returns an invalid id, silently, for a null or empty clip, and with a warning when
    /// every voice is busy.
    VoiceId Play(std::shared_ptr<const AudioClip> clip, float volume = 1.0f, float pitch = 1.0f,
                 bool loop = false);
    /// Ends the voice at once and frees its slot.
    void Stop(VoiceId voice);
    void StopAll();
    /// A paused voice keeps its place, is silent and its clock stands still.
    void Pause(VoiceId voice);
    void Resume(VoiceId voice);

    /// True while the voice sounds: started, not paused, not ended or stopped.
    bool IsPlaying(VoiceId voice) const;
    /// True while the voice is paused (and so can be resumed).
    bool IsPaused(VoiceId voice) const;

    /// Playback position in seconds of clip time (at pitch 2 it runs twice as fast as the mixer clock);
    /// wraps for loops. 0 for a voice that is not alive.
    float GetTime(VoiceId voice) const;
    /// Moves the playback position; negative is taken as 0. Loops wrap the time into the clip; a one-shot
    /// set to or past its end ends at once.
    void SetTime(VoiceId voice, float seconds);

    void SetVolume(VoiceId voice, float volume);
    void SetPitch(VoiceId voice, float pitch);
    void SetLoop(VoiceId voice, bool loop);
    /// Balance from -1 (left only) through 0 (both at full) to 1 (right only).
    void SetPan(VoiceId voice, float pan);

    /// Gain applied after all voices, clamped to [0, 1].
    void SetMasterVolume(float volume);
    float MasterVolume() const;

    /// Renders `frames` stereo interleaved frames into `out` (overwritten, clipped to [-1, 1]) and moves
    /// every voice on. Allocation-free; safe to call from the audio thread.
    void Mix(float* out, int frames);
    /// Moves every voice on exactly as Mix would over `frames` frames, without rendering.
    void Advance(int64_t frames);

    /// Seconds of output mixed (or advanced) since creation.
    double Clock() const;
    /// Voices currently alive (playing or paused).
    int ActiveVoices() const;

    /// Called on the main thread from Play for every voice started; the null device logs them.
    /// Pass an empty function to remove it.
    void SetPlayListener(std::function<void(const PlayRecord&)> listener);

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip; // kept after the voice ends so the audio thread never frees
        const float* data = nullptr;
        uint64_t end = 0;  // clip length in fixed-point frames
        uint64_t pos = 0;  // fixed-point frame position, kFracBits below the point
        uint64_t step = 0; // fixed-point frames per output frame
        float volume = 1.0f;
        float pan = 0.0f;
        float pitch = 1.0f;
        int channels = 1;
        uint32_t generation = 0;
        bool alive = false;
        bool paused = false;
        bool loop = false;
    };

    Voice* Find(VoiceId voice);
    const Voice* Find(VoiceId voice) const;
    static void MoveOn(Voice& v, uint64_t frames);
    template <int Channels> static void MixVoice(Voice& v, float* out, int frames, float master);

    // One mutex guards all voice state. Main-thread calls hold it for a few field writes; Mix holds it for
    // one buffer (tens of microseconds for a full house), so neither side waits long. A lock-free command
    // queue would also have to mirror positions back for GetTime, for no gain at this scale.
    mutable std::mutex m_mutex;
    std::vector<Voice> m_voices;
    float m_master = 1.0f;
    uint64_t m_clockFrames = 0;
    bool m_warnedFull = false;
    std::function<void(const PlayRecord&)> m_listener;
};

} // namespace engine
