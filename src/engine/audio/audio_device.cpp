/*
 * Connects a Mixer to whatever drives it: SDL's audio thread, which pulls buffers through
 * Callback, or the owner's frame time, which NullAudioDevice turns into whole mixer frames. Open
 * falls back to the null device on both of its failure paths, so the caller gets a device either
 * way. Each kind refers to the mixer without owning it, so the device must be destroyed first.
 */
#include "engine/audio/audio_device.h"

#include "engine/core/log.h"

#include <SDL.h>

#include <cmath>

namespace engine {

NullAudioDevice::NullAudioDevice(Mixer& mixer) : AudioDevice(mixer) {
    mixer.SetPlayListener([this](const PlayRecord& record) { m_started.push_back(record); });
}

NullAudioDevice::~NullAudioDevice() {
    // The listener holds this object's address and the mixer lives on, so it has to be removed
    // here.
    GetMixer().SetPlayListener({});
}

void NullAudioDevice::Advance(double seconds) {
    // Written as a negated test so NaN is turned away too; it would otherwise stick in
    // m_pendingFrames.
    if (!(seconds > 0.0)) return;
    // At 44.1 kHz, 0.0001 s is 4.41 frames: 4 go to the mixer and 0.41 waits for the next call.
    m_pendingFrames += seconds * kMixRate;
    const double whole = std::floor(m_pendingFrames);
    m_pendingFrames -= whole;
    GetMixer().Advance(static_cast<int64_t>(whole));
}

std::unique_ptr<AudioDevice> SdlAudioDevice::Open(Mixer& mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogWarning(std::string("audio: SDL audio could not start (") + SDL_GetError() +
                   "); the game runs without sound");
        return std::make_unique<NullAudioDevice>(mixer);
    }
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware wants, so Mix always sees our format.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        LogWarning(std::string("audio: no output device could be opened (") + SDL_GetError() +
                   "); the game runs without sound");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::make_unique<NullAudioDevice>(mixer);
    }
    std::unique_ptr<AudioDevice> result(new SdlAudioDevice(mixer, device));
    // SDL opens a device paused; callbacks begin only after this call.
    SDL_PauseAudioDevice(device, 0);
    return result;
}

SdlAudioDevice::~SdlAudioDevice() {
    SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* user, uint8_t* stream, int bytes) {
    // A stereo frame is two 4-byte floats, so 4096 bytes are 512 frames.
    static_cast<Mixer*>(user)->Mix(reinterpret_cast<float*>(stream),
                                   bytes / static_cast<int>(2 * sizeof(float)));
}

} // namespace engine
