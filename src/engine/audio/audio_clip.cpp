/*
 * Turns WAV files or raw samples into float clips at the mixer's rate. A loaded file is decoded
 * and converted by SDL, then takes the same path as raw samples: check, trim to whole frames,
 * resample, construct. Each failure that is detected logs a warning and ends in a short silent
 * clip, so callers need no null check.
 */
#include "engine/audio/audio_clip.h"

#include "engine/core/log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {

std::string NameFromPath(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

// Linear interpolation is enough for short effects; it keeps loading cheap and predictable.
std::vector<float> Resample(const std::vector<float>& in, int channels, int fromRate) {
    const size_t inFrames = in.size() / channels;
    // Besides saving work at equal rates, this keeps inFrames - 1 below from wrapping around on
    // empty input.
    if (fromRate == kMixRate || inFrames == 0) return in;
    // Input frames per output frame: 22050 Hz gives 0.5, so 100 frames become 200.
    const double ratio = static_cast<double>(fromRate) / kMixRate;
    const size_t outFrames = std::max<size_t>(1, static_cast<size_t>(std::llround(inFrames / ratio)));
    std::vector<float> out(outFrames * channels);
    for (size_t i = 0; i < outFrames; ++i) {
        const double src = i * ratio;
        const size_t i0 = std::min(static_cast<size_t>(src), inFrames - 1);
        // The last frame has no successor and is blended with itself: of those 200 frames, number
        // 199 reads position 99.5, where both indices are 99.
        const size_t i1 = std::min(i0 + 1, inFrames - 1);
        const float t = static_cast<float>(src - static_cast<double>(i0));
        for (int c = 0; c < channels; ++c) {
            const float a = in[i0 * channels + c];
            const float b = in[i1 * channels + c];
            out[i * channels + c] = a + (b - a) * t;
        }
    }
    return out;
}

} // namespace

// m_frames is computed from the member, as the parameter has been moved from by then; this relies
// on m_samples being declared before m_frames. `channels` must not be 0.
AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels)
    : m_name(std::move(name)), m_samples(std::move(samples)), m_channels(channels),
      m_frames(static_cast<int>(m_samples.size() / channels)) {}

std::shared_ptr<AudioClip> AudioClip::Silent(std::string name, float seconds) {
    const int frames = static_cast<int>(std::lround(std::max(0.0f, seconds) * kMixRate));
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::vector<float>(frames, 0.0f), 1));
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> samples, int channels,
                                                  int rate) {
    if (channels != 1 && channels != 2) {
        LogWarning("audio clip \"" + name + "\": " + std::to_string(channels) +
                   " channels given, only 1 or 2 are played; using silence");
        return Silent(std::move(name), kFallbackSeconds);
    }
    if (rate <= 0) {
        LogWarning("audio clip \"" + name + "\": sample rate " + std::to_string(rate) +
                   " is not positive; using silence");
        return Silent(std::move(name), kFallbackSeconds);
    }
    // Drops a partial last frame, so 5 stereo samples become 4. The channel check above must come
    // first, as this divides by the count.
    samples.resize(samples.size() / channels * channels);
    samples = Resample(samples, channels, rate);
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(samples), channels));
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path) {
    const std::string name = NameFromPath(path);
    auto fail = [&](const std::string& why) {
        LogWarning("audio file \"" + path + "\" could not be loaded (" + why +
                   "); it plays as silence until the file is fixed");
        return Silent(name, kFallbackSeconds);
    };

    SDL_AudioSpec wavFormat{};
    Uint8* wav = nullptr;
    Uint32 wavBytes = 0;
    if (!SDL_LoadWAV(path.c_str(), &wavFormat, &wav, &wavBytes)) return fail(SDL_GetError());

    const int outChannels = wavFormat.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    // The rate is the same on both sides: SDL changes only sample format and channels, and
    // Resample() handles the rate.
    if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_F32SYS,
                          outChannels, wavFormat.freq) < 0) {
        // Copied before the buffer is freed, since later SDL calls may replace the message.
        const std::string why = SDL_GetError();
        SDL_FreeWAV(wav);
        return fail(why);
    }
    // SDL converts in place, so the buffer must hold the largest intermediate size; 16-bit
    // samples, for one, double in size as floats.
    std::vector<Uint8> work(static_cast<size_t>(wavBytes) * std::max(1, cvt.len_mult));
    std::memcpy(work.data(), wav, wavBytes);
    SDL_FreeWAV(wav);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(wavBytes);
    // Preset so that the size read below is also right when no conversion is needed.
    cvt.len_cvt = cvt.len;
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return fail(SDL_GetError());

    std::vector<float> samples(static_cast<size_t>(cvt.len_cvt) / sizeof(float));
    std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
    // Less than one whole frame counts as a failed load, which gives a logged silent clip instead
    // of an empty one.
    if (samples.size() < static_cast<size_t>(outChannels)) return fail("no sound data");
    return FromSamples(name, std::move(samples), outChannels, wavFormat.freq);
}

} // namespace engine
