#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"

namespace engine {

/// Output rate of the mixer in frames per second; every clip is stored at this rate.
inline constexpr int kMixRate = 44100;

/// Immutable PCM sound: interleaved float frames at kMixRate, mono or stereo. Shared by every voice
/// that plays it, so it is handed out as shared_ptr and never changes after creation.
class AudioClip : public Asset {
public:
    static constexpr const char* kAssetKind = "clip";
    /// Length of the stand-in clip returned when a sound cannot be loaded (seconds).
    static constexpr float kFallbackSeconds = 0.1f;

    /// Loads a WAV file (any format SDL reads), converted to float, down-mixed to at most two channels
    /// and resampled to kMixRate. A missing or broken file is logged once with its path and yields a
    /// silent kFallbackSeconds clip named after the file: never null. May be called before SDL_Init.
    static std::shared_ptr<AudioClip> LoadWav(const std::string& path);

    /// Builds a clip from interleaved samples at `rate` (resampled linearly to kMixRate). A trailing
    /// partial frame is dropped. Channels other than 1 or 2, or a rate <= 0, are logged and yield a
    /// silent kFallbackSeconds clip: never null.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> samples, int channels,
                                                  int rate);

    /// A silent mono clip of `seconds` (clamped to >= 0).
    static std::shared_ptr<AudioClip> Silent(std::string name, float seconds);

    const std::string& Name() const { return m_name; }
    /// 1 or 2.
    int Channels() const { return m_channels; }
    /// Number of frames (one sample per channel each) at kMixRate.
    int Frames() const { return m_frames; }
    /// Length in seconds at normal pitch.
    float Length() const { return static_cast<float>(m_frames) / kMixRate; }
    /// Interleaved samples, Frames() * Channels() of them.
    const std::vector<float>& Samples() const { return m_samples; }

private:
    AudioClip(std::string name, std::vector<float> samples, int channels);

    std::string m_name;
    std::vector<float> m_samples;
    int m_channels = 1;
    int m_frames = 0;
};

} // namespace engine
