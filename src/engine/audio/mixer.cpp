/*
 * Mixes a fixed pool of voices into stereo float, or moves them on without rendering. Play claims
 * a free slot and returns its index with a new generation; later calls look the voice up through
 * Find, which rejects stale handles. Mix and Advance step positions with the same integer
 * arithmetic, so both reach the same place after the same number of frames. A living voice keeps
 * its position below its end, which MixVoice relies on when it indexes samples. The mutex covers
 * voices, master volume and clock, but not the play listener.
 */
#include "engine/audio/mixer.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Positions are 32.32 fixed point so Mix and Advance land on the same frame for any pitch: a float clock
// would drift between rendering frame by frame and jumping a whole frame time at once.
constexpr int kFracBits = 32;
constexpr uint64_t kOne = uint64_t{1} << kFracBits;
constexpr float kFracScale = 1.0f / static_cast<float>(kOne);

// NaN and both infinities give the fallback rather than a bound, so a bad value never reaches the
// gain or step arithmetic.
float ClampOr(float value, float lo, float hi, float fallback) {
    return std::isfinite(value) ? std::clamp(value, lo, hi) : fallback;
}

// Pitch 1.5 becomes 1.5 * 2^32 = 6442450944, one and a half clip frames per output frame.
uint64_t StepFor(float pitch) {
    return static_cast<uint64_t>(std::llround(static_cast<double>(pitch) * kOne));
}

} // namespace

// The pool is sized once, with at least one slot, and never grows, so Mix needs no allocation and
// voice pointers stay valid.
Mixer::Mixer(int maxVoices) : m_voices(static_cast<size_t>(std::max(1, maxVoices))) {}

// The caller must hold m_mutex, both for the lookup and for as long as it uses the returned
// pointer.
Mixer::Voice* Mixer::Find(VoiceId voice) {
    if (!voice.Valid() || voice.index >= m_voices.size()) return nullptr;
    Voice& v = m_voices[voice.index];
    return v.alive && v.generation == voice.generation ? &v : nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId voice) const {
    return const_cast<Mixer*>(this)->Find(voice);
}

VoiceId Mixer::Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop) {
    // An empty clip would give an end of 0, and wrapping a loop would then divide by zero.
    if (!clip || clip->Frames() == 0) return {};
    // Built before the clip is moved into the voice, and with the clamped values, so the listener
    // sees what is really played.
    PlayRecord record{clip->Name(), 0.0, ClampOr(volume, 0.0f, 1.0f, 0.0f),
                      ClampOr(pitch, 0.0f, kMaxPitch, 1.0f), loop};
    VoiceId id;
    {
        std::lock_guard lock(m_mutex);
        auto free = std::find_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return !v.alive; });
        if (free == m_voices.end()) {
            // Warns once per full spell; the next successful Play arms the warning again.
            if (!m_warnedFull) {
                LogWarning("audio mixer: all " + std::to_string(m_voices.size()) + " voices are busy, \"" +
                           clip->Name() + "\" is not played; stop finished sounds or raise the voice count");
                m_warnedFull = true;
            }
            return {};
        }
        m_warnedFull = false;
        Voice& v = *free;
        // Generation 0 means no voice, so the counter skips it when it wraps: 4294967295 is
        // followed by 1.
        const uint32_t generation = v.generation + 1 == 0 ? 1 : v.generation + 1;
        // Clears pan, pause and position left by the last user, and drops a clip kept since that
        // voice ended, here rather than on the audio thread.
        v = Voice{};
        v.generation = generation;
        v.clip = std::move(clip);
        // A raw pointer for the mixing loop; it stays valid because v.clip keeps the samples
        // alive.
        v.data = v.clip->Samples().data();
        v.channels = v.clip->Channels();
        v.end = static_cast<uint64_t>(v.clip->Frames()) << kFracBits;
        v.volume = record.volume;
        v.pitch = record.pitch;
        v.step = StepFor(record.pitch);
        v.loop = loop;
        v.alive = true;
        id = {static_cast<uint32_t>(free - m_voices.begin()), generation};
        record.time = static_cast<double>(m_clockFrames) / kMixRate;
    }
    // Called after unlocking, since the mutex is not recursive and a listener that called back
    // into the mixer would deadlock.
    if (m_listener) m_listener(record);
    return id;
}

// Locals are destroyed in reverse order, so the clip reference has to be declared before the lock
// to be released after it.
void Mixer::Stop(VoiceId voice) {
    std::shared_ptr<const AudioClip> release; // dropped after unlocking, on this thread
    std::lock_guard lock(m_mutex);
    if (Voice* v = Find(voice)) {
        v->alive = false;
        release = std::move(v->clip);
    }
}

// Generations are left alone, so old handles still fail after their slots are used again.
void Mixer::StopAll() {
    std::lock_guard lock(m_mutex);
    for (Voice& v : m_voices) {
        v.alive = false;
        v.clip.reset();
    }
}

void Mixer::Pause(VoiceId voice) {
    std::lock_guard lock(m_mutex);
    if (Voice* v = Find(voice)) v->paused = true;
}

void Mixer::Resume(VoiceId voice) {
    std::lock_guard lock(m_mutex);
    if (Voice* v = Find(voice)) v->paused = false;
}

bool Mixer::IsPlaying(VoiceId voice) const {
    std::lock_guard lock(m_mutex);
    const Voice* v = Find(voice);
    return v && !v->paused;
}

bool Mixer::IsPaused(VoiceId voice) const {
    std::lock_guard lock(m_mutex);
    const Voice* v = Find(voice);
    return v && v->paused;
}

float Mixer::GetTime(VoiceId voice) const {
    std::lock_guard lock(m_mutex);
    const Voice* v = Find(voice);
    if (!v) return 0.0f;
    // Position 66150 << 32 is frame 66150, which at 44.1 kHz reads as 1.5 s.
    return static_cast<float>(static_cast<double>(v->pos) / kOne / kMixRate);
}

void Mixer::SetTime(VoiceId voice, float seconds) {
    std::lock_guard lock(m_mutex);
    Voice* v = Find(voice);
    if (!v) return;
    const double frames =
        std::isfinite(seconds) ? std::max(0.0, static_cast<double>(seconds) * kMixRate) : 0.0;
    // Past the end of anything a clip can hold: saturate before converting to fixed point.
    const double fixed = std::min(frames * kOne, 9.0e18);
    uint64_t pos = static_cast<uint64_t>(fixed);
    if (v->loop) {
        // A one-second loop set to 2.5 s lands at 0.5 s.
        v->pos = pos % v->end;
    } else if (pos >= v->end) {
        v->alive = false;
    } else {
        v->pos = pos;
    }
}

void Mixer::SetVolume(VoiceId voice, float volume) {
    std::lock_guard lock(m_mutex);
    if (Voice* v = Find(voice)) v->volume = ClampOr(volume, 0.0f, 1.0f, v->volume);
}

void Mixer::SetPitch(VoiceId voice, float pitch) {
    std::lock_guard lock(m_mutex);
    if (Voice* v = Find(voice)) {
        v->pitch = ClampOr(pitch, 0.0f, kMaxPitch, v->pitch);
        v->step = StepFor(v->pitch);
    }
}

void Mixer::SetLoop(VoiceId voice, bool loop) {
    std::lock_guard lock(m_mutex);
    // Turning looping off lets the current pass play out, because the position is already inside
    // the clip.
    if (Voice* v = Find(voice)) v->loop = loop;
}

void Mixer::SetPan(VoiceId voice, float pan) {
    std::lock_guard lock(m_mutex);
    if (Voice* v = Find(voice)) v->pan = ClampOr(pan, -1.0f, 1.0f, v->pan);
}

void Mixer::SetMasterVolume(float volume) {
    std::lock_guard lock(m_mutex);
    m_master = ClampOr(volume, 0.0f, 1.0f, m_master);
}

float Mixer::MasterVolume() const {
    std::lock_guard lock(m_mutex);
    return m_master;
}

double Mixer::Clock() const {
    std::lock_guard lock(m_mutex);
    return static_cast<double>(m_clockFrames) / kMixRate;
}

int Mixer::ActiveVoices() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(
        std::count_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.alive; }));
}

void Mixer::SetPlayListener(std::function<void(const PlayRecord&)> listener) {
    // Taken without the lock because only the main thread uses the listener. There is one slot, so
    // a new listener replaces the old.
    m_listener = std::move(listener);
}

// From frame 90 of a 100-frame clip, 10 output frames at pitch 2 give a target of 110: a loop goes
// on from frame 10, a one-shot ends.
void Mixer::MoveOn(Voice& v, uint64_t frames) {
    // 128-bit so an hour-long Advance at top pitch cannot overflow.
    const unsigned __int128 target =
        static_cast<unsigned __int128>(v.pos) + static_cast<unsigned __int128>(v.step) * frames;
    if (target < v.end) {
        v.pos = static_cast<uint64_t>(target);
    } else if (v.loop) {
        v.pos = static_cast<uint64_t>(target % v.end);
    } else {
        v.alive = false;
    }
}

template <int Channels> void Mixer::MixVoice(Voice& v, float* out, int frames, float master) {
    // Pan only lowers the far side: at 0.5 the left gain is halved and the right stays full.
    const float gain = v.volume * master;
    const float gainL = gain * (v.pan > 0.0f ? 1.0f - v.pan : 1.0f);
    const float gainR = gain * (v.pan < 0.0f ? 1.0f + v.pan : 1.0f);
    const uint64_t clipFrames = v.end >> kFracBits;
    const float* data = v.data;
    uint64_t pos = v.pos;
    for (int i = 0; i < frames; ++i) {
        const uint64_t idx = pos >> kFracBits;
        // Past the last sample a loop blends into its first; a one-shot holds its last.
        const uint64_t next = idx + 1 < clipFrames ? idx + 1 : (v.loop ? 0 : idx);
        // The cast keeps the low 32 bits, the fraction between two frames; 0x80000000 gives 0.5,
        // so samples 0.2 and 0.6 blend to 0.4.
        const float t = static_cast<float>(static_cast<uint32_t>(pos)) * kFracScale;
        if constexpr (Channels == 1) {
            const float a = data[idx];
            const float s = a + (data[next] - a) * t;
            out[2 * i] += s * gainL;
            out[2 * i + 1] += s * gainR;
        } else {
            const float l = data[2 * idx];
            const float r = data[2 * idx + 1];
            out[2 * i] += (l + (data[2 * next] - l) * t) * gainL;
            out[2 * i + 1] += (r + (data[2 * next + 1] - r) * t) * gainR;
        }
        pos += v.step;
        if (pos >= v.end) {
            if (!v.loop) {
                v.alive = false;
                return;
            }
            // One step can pass the end more than once, so subtracting the length would not do: at
            // pitch 16, frame 8 of a 10-frame loop goes to 24 and wraps to 4.
            pos %= v.end;
        }
    }
    v.pos = pos;
}

void Mixer::Mix(float* out, int frames) {
    if (frames <= 0) return;
    // Voices add into the buffer, so it must start at zero; with no voices it stays silent.
    std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
    std::lock_guard lock(m_mutex);
    for (Voice& v : m_voices) {
        if (!v.alive || v.paused) continue;
        if (v.channels == 1) {
            MixVoice<1>(v, out, frames, m_master);
        } else {
            MixVoice<2>(v, out, frames, m_master);
        }
    }
    // The clock counts output frames even when nothing plays.
    m_clockFrames += static_cast<uint64_t>(frames);
    // The sum can leave the range: two voices at 0.8 make 1.6, which becomes 1.
    for (int i = 0; i < 2 * frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Mixer::Advance(int64_t frames) {
    if (frames <= 0) return;
    std::lock_guard lock(m_mutex);
    for (Voice& v : m_voices) {
        if (v.alive && !v.paused) MoveOn(v, static_cast<uint64_t>(frames));
    }
    m_clockFrames += static_cast<uint64_t>(frames);
}

} // namespace engine
