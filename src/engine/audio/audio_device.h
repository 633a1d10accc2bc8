#pragma once

#include "engine/audio/mixer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

/// Where the mixer's output goes. The device only reads the mixer; the mixer must outlive it.
class AudioDevice {
public:
    explicit AudioDevice(Mixer& mixer) : m_mixer(mixer) {}
    virtual ~AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// Called by the owner once a frame with the frame time. A real device ignores it (its callback pulls);
    /// the null device moves the mixer's clock on by exactly this much.
    virtual void Advance(double seconds) = 0;
    /// True when nothing is heard (no device opened).
    virtual bool IsHeadless() const = 0;

    Mixer& GetMixer() const { return m_mixer; }

private:
    Mixer& m_mixer;
};

/// No sound card: keeps every voice's clock as mixing would and logs what was started, for tests and
/// headless runs.
class NullAudioDevice final : public AudioDevice {
public:
    /// Installs itself as the mixer's play listener until destroyed.
    explicit NullAudioDevice(Mixer& mixer);
    ~NullAudioDevice() override;

    /// Advances the mixer by `seconds` (negative is ignored). Fractions of a frame carry over to the next
    /// call, so many short steps add up to the same frames as one long one.
    void Advance(double seconds) override;
    bool IsHeadless() const override { return true; }

    /// Every voice started since creation (or the last ClearStarted), in order.
    const std::vector<PlayRecord>& Started() const { return m_started; }
    void ClearStarted() { m_started.clear(); }

private:
    std::vector<PlayRecord> m_started;
    double m_pendingFrames = 0.0;
};

/// The system's audio output through SDL: 44.1 kHz stereo float, pulled by SDL's audio thread.
class SdlAudioDevice final : public AudioDevice {
public:
    /// Frames SDL asks for per callback: ~11.6 ms at 44.1 kHz, short enough for taps to feel immediate.
    static constexpr int kBufferFrames = 512;

    /// Opens the default output and starts it. When SDL audio cannot start or no device opens, logs
    /// SDL_GetError() and returns a NullAudioDevice instead, so the game runs on silently. Main thread only.
    static std::unique_ptr<AudioDevice> Open(Mixer& mixer);
    /// Stops the callback (waits for a running one to finish) and closes the device.
    ~SdlAudioDevice() override;

    void Advance(double) override {}
    bool IsHeadless() const override { return false; }

private:
    SdlAudioDevice(Mixer& mixer, uint32_t device) : AudioDevice(mixer), m_device(device) {}
    static void Callback(void* user, uint8_t* stream, int bytes);

    uint32_t m_device = 0;
};

} // namespace engine
