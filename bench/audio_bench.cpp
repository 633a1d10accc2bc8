#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

// A busy floor: every machine and instrument sounding at once, each at its own pitch.
void BM_MixerMix32Voices(benchmark::State& state) {
    constexpr int kVoices = 32;
    constexpr int kFrames = 512;
    engine::Mixer mixer(kVoices);
    std::vector<std::shared_ptr<engine::AudioClip>> clips;
    for (int i = 0; i < kVoices; ++i) {
        std::vector<float> samples(engine::kMixRate * 2);
        for (size_t s = 0; s < samples.size(); ++s)
            samples[s] = 0.02f * std::sin(0.01f * (i + 1) * s);
        clips.push_back(engine::AudioClip::FromSamples("tone", std::move(samples), 1, engine::kMixRate));
        mixer.Play(clips.back(), 0.8f, 0.5f + 0.03f * i, true);
    }
    std::vector<float> out(2 * kFrames);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        mixer.Mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Share of one core spent mixing while playing in real time: time per buffer over the buffer's duration.
    constexpr double kBufferSeconds = static_cast<double>(kFrames) / engine::kMixRate;
    state.counters["core_pct"] = 100.0 * elapsed / (static_cast<double>(state.iterations()) * kBufferSeconds);
}
BENCHMARK(BM_MixerMix32Voices);

} // namespace
