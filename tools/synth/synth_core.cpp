/*
 * Turns a parsed sound into finished mono samples and stores them as a 16-bit WAV. Render fixes
 * the length first, then expands each layer into timed events and adds them to that layer's own
 * buffer: source wave, formants, filter, envelope, sample by sample. What rings past the end is
 * folded onto the start of a loop or cut from a one-shot, and the layer buffers are summed. Offset
 * removal, fades and the common gain come last because they act on the whole mix. Random numbers
 * come from seeds derived from layer and event, so no state is carried between sounds.
 */
#include "synth_core.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace synth {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Ceiling for oscillators and filter cutoffs, 19845 Hz at 44100, kept below half the sample rate.
// It also caps a phase step at 0.45, so the two branches of PolyBlep cannot overlap.
constexpr double kMaxFreq = 0.45 * kSampleRate;

// xorshift32: the same seed gives the same noise on every machine.
class Rng {
public:
    explicit Rng(uint32_t seed) : m_State(seed * 2654435761u ^ 0x9E3779B9u) {
        // Xorshift maps zero to zero, so a zero state would yield zeros forever.
        if (m_State == 0) m_State = 1;
    }
    uint32_t Next() {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return m_State;
    }
    // Keeps the top 24 bits and divides by 2^24, giving a value in [0, 1).
    double Uniform() { return (Next() >> 8) * (1.0 / 16777216.0); }
    double Signed() { return Uniform() * 2.0 - 1.0; }

private:
    uint32_t m_State;
};

// Removes the step of a naive saw or square edge, so bright waves stay soft instead of gritty.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Wrap01(double x) {
    return x - std::floor(x);
}

// Position k is clamped, so a finished sweep holds its end value. Exponential sweeps move by equal
// ratios: 200 to 800 Hz is at 400 halfway, where a linear one is at 500. A ratio needs two
// positive ends, so other values fall back to linear.
double Sweep(double from, double to, double k, SweepShape shape) {
    k = std::clamp(k, 0.0, 1.0);
    if (shape == SweepShape::Linear || from <= 0.0 || to <= 0.0) return from + (to - from) * k;
    return from * std::pow(to / from, k);
}

// One filter with its history. RenderEvent builds new ones per event, so ringing from one event
// does not leak into the next.
class FilterState {
public:
    // The floor on Q keeps the division in SetCutoff finite.
    explicit FilterState(const Filter& f) : m_Type(f.m_Type), m_Q(std::max(0.1, f.m_Q)) {
        SetCutoff(f.m_Cutoff);
    }

    // Recomputes coefficients and leaves the history alone, which lets a sweep call this in
    // mid-sound without restarting the filter.
    void SetCutoff(double hz) {
        hz = std::clamp(hz, 5.0, kMaxFreq);
        if (m_Type == FilterType::LowPass || m_Type == FilterType::HighPass) {
            m_A = 1.0 - std::exp(-kTwoPi * hz / kSampleRate);
            return;
        }
        const double w0 = kTwoPi * hz / kSampleRate;
        const double alpha = std::sin(w0) / (2.0 * m_Q);
        const double a0 = 1.0 + alpha;
        const double c = std::cos(w0);
        if (m_Type == FilterType::LowPass2) {
            // The three feed-forward terms give this low pass unity gain at 0 Hz, whatever the Q.
            m_B0 = (1.0 - c) / 2.0 / a0;
            m_B1 = (1.0 - c) / a0;
            m_B2 = m_B0;
        } else {
            m_B0 = alpha / a0;
            m_B1 = 0.0;
            m_B2 = -alpha / a0;
        }
        m_A1 = -2.0 * c / a0;
        m_A2 = (1.0 - alpha) / a0;
    }

    double Process(double x) {
        switch (m_Type) {
        case FilterType::None:
            return x;
        case FilterType::LowPass:
            m_Z1 += m_A * (x - m_Z1);
            return m_Z1;
        case FilterType::HighPass:
            m_Z1 += m_A * (x - m_Z1);
            // The high pass is the input minus its own low-passed copy, so both one-pole types
            // share m_Z1.
            return x - m_Z1;
        case FilterType::LowPass2:
        case FilterType::BandPass: {
            // Biquad, direct form I; the band pass has unity gain at its centre.
            const double y = m_B0 * x + m_B1 * m_X1 + m_B2 * m_X2 - m_A1 * m_Y1 - m_A2 * m_Y2;
            m_X2 = m_X1;
            m_X1 = x;
            m_Y2 = m_Y1;
            m_Y1 = y;
            return y;
        }
        }
        return x;
    }

private:
    FilterType m_Type;
    double m_Q;
    // One-pole coefficient and the running low-pass value.
    double m_A = 1.0, m_Z1 = 0.0;
    // Biquad coefficients, already divided by a0, so Process needs no division.
    double m_B0 = 0.0, m_B1 = 0.0, m_B2 = 0.0, m_A1 = 0.0, m_A2 = 0.0;
    double m_X1 = 0.0, m_X2 = 0.0, m_Y1 = 0.0, m_Y2 = 0.0;
};

// One sounding of a layer: start in seconds, factors on the layer's pitch and gain, and the
// seconds held before the release begins.
struct Event {
    double m_Time = 0.0;
    double m_FreqMul = 1.0;
    double m_Gain = 1.0;
    double m_Gate = 0.0;
};

// Held time of an event. An explicit length wins; a negative one means unset. A single event is
// stretched so its release finishes at the sound's end, plus the crossfade a loop needs beyond it:
// duration 2, start 0.5, release 0.3 and no crossfade hold for 1.2 s. Otherwise the hold covers
// attack and decay.
double DefaultGate(const Layer& layer, double duration, bool single) {
    if (layer.m_Length >= 0.0) return layer.m_Length;
    if (single && duration > 0.0)
        return std::max(0.0, duration + layer.m_Xfade - layer.m_Start - layer.m_Env.m_Release);
    return layer.m_Env.m_Attack + layer.m_Env.m_Decay;
}

// Must agree with EnvelopeLevel, which also extends a short gate to the full attack; a smaller
// value here would cut the release off.
double EventLength(const Layer& layer, const Event& ev) {
    return std::max(ev.m_Gate, layer.m_Env.m_Attack) + layer.m_Env.m_Release;
}

// duration < 0 while the sound's length is still being worked out from its layers.
std::vector<Event> BuildEvents(const Layer& layer, const Sound& sound, double duration) {
    std::vector<Event> events;
    if (!layer.m_Notes.empty()) {
        const double beat = 60.0 / sound.m_Tempo;
        // The pattern is as long as its latest note end, so a trailing rest still counts when the
        // pattern repeats.
        double patternBeats = 0.0;
        for (const Note& n : layer.m_Notes)
            patternBeats = std::max(patternBeats, n.m_Beat + n.m_Beats);
        double offset = 0.0;
        // Runs once even without looping, and just once while the duration is unknown. A 4-beat
        // pattern at tempo 120 lasts 2 s, so an 8 s sound gets four passes.
        do {
            for (const Note& n : layer.m_Notes) {
                const double time = layer.m_Start + (offset + n.m_Beat) * beat;
                // The small tolerance stops rounding from starting a note exactly at the end,
                // where it would fold onto a loop's first beat.
                if (duration > 0.0 && time >= duration - 1e-9) break;
                const double gate = n.m_Beats * beat * layer.m_Legato;
                // A hit plays at the layer's own pitch. A chord adds one event per frequency at
                // the same time, and an entry with neither adds silence.
                if (n.m_Hit) events.push_back({time, 1.0, n.m_Gain, gate});
                for (double f : n.m_Freqs)
                    events.push_back({time, f / layer.m_Freq, n.m_Gain, gate});
            }
            offset += patternBeats;
        } while (layer.m_LoopNotes && duration > 0.0 && patternBeats > 0.0 &&
                 layer.m_Start + offset * beat < duration - 1e-9);
        return events;
    }
    if (layer.m_Scatter > 0) {
        Rng rng(layer.m_Seed * 7919u + 17u);
        // While the duration is unknown the span is zero, so the events pile up at the layer's
        // start and the measured length is that of one event.
        const double span = std::max(0.0, duration - layer.m_Start);
        const double gate = DefaultGate(layer, duration, false);
        // Pitches spread evenly in ratio: a scatter pitch of 2 gives factors from one half up to
        // two, and values below 1 count as no spread.
        const double spread = std::log(std::max(1.0, layer.m_ScatterPitch));
        for (int i = 0; i < layer.m_Scatter; ++i) {
            // The draws for time, pitch and gain share one generator, so changing their order
            // changes the scattered sound.
            const double time = layer.m_Start + rng.Uniform() * span;
            const double mul = std::exp(rng.Signed() * spread);
            const double gain = 1.0 - rng.Uniform() * layer.m_ScatterGain;
            events.push_back({time, mul, gain, gate});
        }
        return events;
    }
    const double gate = DefaultGate(layer, duration, layer.m_Repeat <= 1);
    double time = layer.m_Start, interval = layer.m_Interval, mul = 1.0, gain = 1.0;
    for (int i = 0; i < std::max(1, layer.m_Repeat); ++i) {
        events.push_back({time, mul, gain, gate});
        // The gap itself is scaled after use: interval 0.1 with step 0.5 gives starts at 0, 0.1,
        // 0.15 and 0.175 s after the first.
        time += interval;
        interval *= layer.m_IntervalStep;
        mul *= layer.m_PitchStep;
        gain *= layer.m_GainStep;
    }
    return events;
}

// Needs at least one point, in time order. The pitch holds before the first point and after the
// last; two points at the same time make a jump.
double CurveFreq(const std::vector<CurvePoint>& curve, double t) {
    if (t <= curve.front().m_Time) return curve.front().m_Freq;
    for (size_t i = 1; i < curve.size(); ++i) {
        if (t < curve[i].m_Time) {
            const CurvePoint& a = curve[i - 1];
            const CurvePoint& b = curve[i];
            const double span = b.m_Time - a.m_Time;
            return Sweep(a.m_Freq, b.m_Freq, span > 0.0 ? (t - a.m_Time) / span : 1.0, SweepShape::Exp);
        }
    }
    return curve.back().m_Freq;
}

// Adds one event of a layer into `out`, which grows when the event rings past its end (loops fold it back).
void RenderEvent(const Layer& layer, const Event& ev, uint32_t seed, std::vector<double>& out) {
    const double total = EventLength(layer, ev);
    const auto count = static_cast<size_t>(std::ceil(total * kSampleRate));
    // The start is rounded to a whole sample and must not be negative, since it becomes an
    // unsigned index.
    const auto at = static_cast<size_t>(std::llround(ev.m_Time * kSampleRate));
    if (count == 0 || layer.m_Wave == Wave::Silence) return;
    if (out.size() < at + count) out.resize(at + count, 0.0);

    Rng rng(seed);
    const int voices = std::max(1, layer.m_Unison);
    std::vector<double> phases(static_cast<size_t>(voices));
    std::vector<double> detune(static_cast<size_t>(voices), 1.0);
    for (int v = 0; v < voices; ++v) {
        // Further unison voices start at random phases so they do not all peak together at the
        // onset.
        phases[static_cast<size_t>(v)] = v == 0 ? 0.0 : rng.Uniform();
        if (voices > 1) {
            // Spreads the voices evenly around the pitch: three voices with a detune of 20 cents
            // sit at -10, 0 and +10.
            const double cents = layer.m_Detune * (static_cast<double>(v) / (voices - 1) - 0.5);
            detune[static_cast<size_t>(v)] = std::pow(2.0, cents / 1200.0);
        }
    }
    // Voices with unrelated phases add in power, so four of them get a gain of 0.5 each.
    const double voiceGain = 1.0 / std::sqrt(static_cast<double>(voices));
    double fmPhase = 0.0;
    double pink0 = 0.0, pink1 = 0.0, pink2 = 0.0;

    std::vector<double> pluck;
    size_t pluckIndex = 0;
    // A plucked string is a ring of noise about one period long, replayed and smoothed on each
    // pass. Its pitch is fixed here from the base frequency and the event's factor; sweeps,
    // vibrato and FM do not reach it.
    if (layer.m_Wave == Wave::Pluck) {
        const double f = std::clamp(layer.m_Freq * ev.m_FreqMul, 20.0, kMaxFreq);
        pluck.resize(std::max<size_t>(2, static_cast<size_t>(std::lround(kSampleRate / f - 0.5))));
        double lp = 0.0, mean = 0.0;
        for (double& s : pluck) {
            // Brightness is a one-pole smoothing of the noise: 1 leaves it as drawn, lower values
            // dull the attack.
            lp += std::clamp(layer.m_PluckBright, 0.01, 1.0) * (rng.Signed() - lp);
            s = lp;
            mean += lp;
        }
        // Averaging neighbours does not reduce a constant offset, so it is taken out before the
        // ring starts.
        mean /= static_cast<double>(pluck.size());
        for (double& s : pluck)
            s -= mean;
    }

    FilterState filter(layer.m_Filter);
    const bool filterSweeps = layer.m_Filter.m_CutoffEnd > 0.0 && layer.m_Filter.m_Type != FilterType::None;
    std::vector<FilterState> formants;
    for (const Formant& f : layer.m_Formants)
        formants.emplace_back(Filter{FilterType::BandPass, f.m_Freq, f.m_FreqEnd, f.m_Q});
    // Without a sweep time the glide takes the whole event; with one, the pitch stays at its end
    // value afterwards.
    const double sweepTime = layer.m_SweepTime > 0.0 ? layer.m_SweepTime : total;

    for (size_t n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) / kSampleRate;
        const double k = total > 0.0 ? t / total : 0.0;
        // Swept cutoffs are updated each 32 samples, about 0.7 ms, which saves recomputing sines
        // and exponentials per sample.
        if (n % 32 == 0) {
            if (filterSweeps)
                filter.SetCutoff(
                    Sweep(layer.m_Filter.m_Cutoff, layer.m_Filter.m_CutoffEnd, k, SweepShape::Exp));
            for (size_t i = 0; i < formants.size(); ++i) {
                const Formant& f = layer.m_Formants[i];
                if (f.m_FreqEnd > 0.0)
                    formants[i].SetCutoff(Sweep(f.m_Freq, f.m_FreqEnd, k, SweepShape::Exp));
            }
        }

        // A frequency curve overrides the start and end pair. Either way the event's factor is
        // applied afterwards, so a note transposes the whole glide.
        double freq = layer.m_Freq;
        if (!layer.m_FreqCurve.empty())
            freq = CurveFreq(layer.m_FreqCurve, t);
        else if (layer.m_FreqEnd > 0.0)
            freq = Sweep(layer.m_Freq, layer.m_FreqEnd, t / sweepTime, layer.m_Sweep);
        freq *= ev.m_FreqMul;
        if (layer.m_VibratoDepth != 0.0 && layer.m_VibratoRate > 0.0) {
            // The delay is a ramp rather than a wait: depth grows from zero at the onset to full
            // at the delay time.
            const double ramp = layer.m_VibratoDelay > 0.0 ? std::min(1.0, t / layer.m_VibratoDelay) : 1.0;
            freq *= std::pow(2.0,
                             ramp * layer.m_VibratoDepth * std::sin(kTwoPi * layer.m_VibratoRate * t) / 12.0);
        }
        double pm = 0.0;
        if (layer.m_FmRatio > 0.0) {
            const double index = layer.m_FmIndexEnd >= 0.0
                                     ? layer.m_FmIndex + (layer.m_FmIndexEnd - layer.m_FmIndex) * k
                                     : layer.m_FmIndex;
            // The index is in radians while phases count cycles, hence the division by two pi. The
            // modulator follows the swept pitch but not the detune, and all unison voices share
            // it.
            pm = index * std::sin(kTwoPi * fmPhase) / kTwoPi;
            fmPhase = Wrap01(fmPhase + layer.m_FmRatio * freq / kSampleRate);
        }

        double s = 0.0;
        switch (layer.m_Wave) {
        case Wave::Noise:
            s = rng.Signed();
            break;
        case Wave::Pink: {
            const double w = rng.Signed();
            // Three leaky sums with different decay rates plus some white noise approximate the
            // falling spectrum of pink noise.
            pink0 = 0.99765 * pink0 + w * 0.0990460;
            pink1 = 0.96300 * pink1 + w * 0.2965164;
            pink2 = 0.57000 * pink2 + w * 1.0526913;
            s = (pink0 + pink1 + pink2 + w * 0.1848) * 0.25;
            break;
        }
        case Wave::Pluck: {
            const size_t next = (pluckIndex + 1) % pluck.size();
            s = pluck[pluckIndex];
            // Each pass averages neighbours, so high partials die first; the damp factor shortens
            // the ring further.
            pluck[pluckIndex] = layer.m_PluckDamp * 0.5 * (pluck[pluckIndex] + pluck[next]);
            pluckIndex = next;
            break;
        }
        default:
            for (int v = 0; v < voices; ++v) {
                double& phase = phases[static_cast<size_t>(v)];
                // The lower limit keeps the step above zero, as PolyBlep divides by it.
                const double dt =
                    std::clamp(freq * detune[static_cast<size_t>(v)], 1.0, kMaxFreq) / kSampleRate;
                const double p = Wrap01(phase + pm);
                double x = 0.0;
                switch (layer.m_Wave) {
                case Wave::Sine:
                    x = std::sin(kTwoPi * p);
                    break;
                case Wave::Square:
                    // Corrects both edges: the rise at phase 0 and the fall at the duty point.
                    // With duty 0.25, phase 0.25 wraps to 0 in the second call.
                    x = (p < layer.m_Duty ? 1.0 : -1.0) + PolyBlep(p, dt) -
                        PolyBlep(Wrap01(p + 1.0 - layer.m_Duty), dt);
                    break;
                case Wave::Saw:
                    x = 2.0 * p - 1.0 - PolyBlep(p, dt);
                    break;
                case Wave::Triangle:
                    // Starts at 0, peaks at phase 0.25 and bottoms at 0.75, like the sine. It has
                    // no step, so it needs no edge correction.
                    x = 1.0 - 4.0 * std::abs(Wrap01(p + 0.25) - 0.5);
                    break;
                default:
                    break;
                }
                s += x * voiceGain;
                phase = Wrap01(phase + dt);
            }
            break;
        }

        // The formants run side by side on the same input. A mix of 1 leaves just their sum, 0
        // just the dry signal.
        if (!formants.empty()) {
            double sum = 0.0;
            for (size_t i = 0; i < formants.size(); ++i)
                sum += layer.m_Formants[i].m_Gain * formants[i].Process(s);
            s = layer.m_FormantMix * sum + (1.0 - layer.m_FormantMix) * s;
        }
        s = filter.Process(s);
        // The envelope comes after the filters, so their ringing also fades to zero by the event's
        // end. Adding lets overlapping events mix.
        out[at + n] += s * EnvelopeLevel(layer.m_Env, t, ev.m_Gate) * layer.m_Gain * ev.m_Gain;
    }
}

// Folds everything past the loop's end back onto its start so the seam is inaudible.
// Noise is crossfaded at equal power (its two ends are unrelated), tones linearly (they are in phase).
void FoldLoop(std::vector<double>& buf, size_t length, double xfade, bool equalPower) {
    buf.resize(std::max(buf.size(), length), 0.0);
    const auto fade = std::min(length, static_cast<size_t>(std::llround(xfade * kSampleRate)));
    for (size_t i = 0; i < fade && length + i < buf.size(); ++i) {
        const double k = (static_cast<double>(i) + 0.5) / static_cast<double>(fade);
        const double in = equalPower ? std::sin(k * std::numbers::pi / 2.0) : k;
        const double out = equalPower ? std::cos(k * std::numbers::pi / 2.0) : 1.0 - k;
        // The start fades in while the continuation past the end fades out, so the sample after
        // the last one is nearly what would have followed it.
        buf[i] = buf[i] * in + buf[length + i] * out;
    }
    // The remaining tail is added, wrapping round more than once if it outlasts the loop. With
    // length 1000, fade 200 and 1300 samples, samples 1200 to 1299 land on 200 to 299.
    for (size_t i = length + fade; i < buf.size(); ++i)
        buf[(i - length) % length] += buf[i];
    buf.resize(length);
}

} // namespace

double EnvelopeLevel(const Envelope& env, double t, double gate) {
    if (t < 0.0) return 0.0;
    // The attack always completes, so a zero-length hit still sounds.
    gate = std::max(gate, env.m_Attack);
    // Level before release. A zero attack or decay skips its branch, so neither is divided by.
    // With sustain 0.5 and curve 2, the middle of the decay is 0.5 + 0.5 * 0.25 = 0.625.
    auto held = [&env](double x) {
        if (x < env.m_Attack) return x / env.m_Attack;
        x -= env.m_Attack;
        if (x < env.m_Decay)
            return env.m_Sustain + (1.0 - env.m_Sustain) * std::pow(1.0 - x / env.m_Decay, env.m_Curve);
        return env.m_Sustain;
    };
    if (t < gate) return held(t);
    const double x = t - gate;
    if (x >= env.m_Release) return 0.0;
    // The release starts from the level reached at the gate, so letting go during the decay causes
    // no jump.
    return held(gate) * std::pow(1.0 - x / env.m_Release, env.m_Curve);
}

// Tempo with bars wins over an explicit duration: 2 bars of 4 beats at tempo 120 last 4 s. Without
// either, the latest event end decides, using -1 to tell BuildEvents the length is unknown.
double SoundDuration(const Sound& sound) {
    if (sound.m_Tempo > 0.0 && sound.m_Bars > 0.0)
        return sound.m_Bars * sound.m_BeatsPerBar * 60.0 / sound.m_Tempo;
    if (sound.m_Duration > 0.0) return sound.m_Duration;
    double end = 0.0;
    for (const Layer& layer : sound.m_Layers)
        for (const Event& ev : BuildEvents(layer, sound, -1.0))
            end = std::max(end, ev.m_Time + EventLength(layer, ev));
    return end;
}

size_t SampleCount(const Sound& sound) {
    return static_cast<size_t>(std::llround(SoundDuration(sound) * kSampleRate));
}

std::vector<float> Render(const Sound& sound) {
    const double duration = SoundDuration(sound);
    const size_t length = SampleCount(sound);
    std::vector<double> mix(length, 0.0);
    uint32_t layerIndex = 0;
    for (const Layer& layer : sound.m_Layers) {
        std::vector<double> buf(length, 0.0);
        uint32_t eventIndex = 0;
        // Event and layer indices enter the seed, so repeated noise hits differ from one another.
        // Reordering layers therefore changes their noise.
        for (const Event& ev : BuildEvents(layer, sound, duration))
            RenderEvent(layer, ev, layer.m_Seed * 1000003u + layerIndex * 7877u + eventIndex++ * 104729u,
                        buf);
        if (sound.m_Loop && length > 0)
            FoldLoop(buf, length, layer.m_Xfade, layer.m_Wave == Wave::Noise || layer.m_Wave == Wave::Pink);
        else
            buf.resize(length);
        for (size_t i = 0; i < length; ++i)
            mix[i] += buf[i];
        ++layerIndex;
    }

    if (sound.m_Loop) {
        // A loop's offset would click at the seam of a DC filter; taking the mean away keeps it seamless.
        double mean = 0.0;
        for (double s : mix)
            mean += s;
        if (length > 0) mean /= static_cast<double>(length);
        for (double& s : mix)
            s -= mean;
    } else {
        double x1 = 0.0, y1 = 0.0;
        for (double& s : mix) {
            // Blocks constant offset with a corner near 10 Hz. It runs before the fade, so the
            // ends still land on zero.
            const double y = s - x1 + 0.9986 * y1;
            x1 = s;
            y1 = y;
            s = y;
        }
        // Capped at half the sound so the two fades do not overlap.
        const auto fade = std::min(length / 2, static_cast<size_t>(std::llround(sound.m_Fade * kSampleRate)));
        for (size_t i = 0; i < fade; ++i) {
            const double w = static_cast<double>(i) / static_cast<double>(fade);
            mix[i] *= w;
            mix[length - 1 - i] *= w;
        }
    }

    std::vector<float> out(mix.begin(), mix.end());
    double peak = 0.0;
    for (float s : out)
        peak = std::max(peak, static_cast<double>(std::abs(s)));
    const double rms = LoudestRms(out);
    // Near silence is returned as zeros, which also avoids dividing by a vanishing peak or RMS.
    if (peak < 1e-9 || rms < 1e-12) return std::vector<float>(length, 0.0f);
    // The smaller gain wins. Peak 0.5 and RMS 0.1 with level 0.8 and loudness -15 allow 1.6 and
    // about 1.78, so 1.6 is used and the peak limits.
    const double scale = std::min(sound.m_Level / peak, std::pow(10.0, sound.m_Loudness / 20.0) / rms);
    for (float& s : out)
        s = static_cast<float>(s * scale);
    return out;
}

double LoudestRms(const std::vector<float>& samples) {
    // A window of 50 ms, 2205 samples at 44100, or the whole sound if shorter.
    const size_t window = std::min<size_t>(samples.size(), kSampleRate / 20);
    if (window == 0) return 0.0;
    // Running sums of squares make a window's energy one subtraction.
    std::vector<double> sum(samples.size() + 1, 0.0);
    for (size_t i = 0; i < samples.size(); ++i)
        sum[i + 1] = sum[i] + static_cast<double>(samples[i]) * samples[i];
    double best = 0.0;
    for (size_t i = 0; i + window <= samples.size(); i += 64)
        best = std::max(best, sum[i + window] - sum[i]);
    // Steps of 64 can miss the final window, so it is measured separately.
    best = std::max(best, sum[samples.size()] - sum[samples.size() - window]);
    return std::sqrt(best / static_cast<double>(window));
}

bool WriteWav(const std::string& path, const std::vector<float>& samples) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::vector<uint8_t> bytes;
    // Bytes are pushed lowest first, as WAV requires, whatever the machine's byte order.
    auto u32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&bytes](uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 1000 samples make 2000 data bytes and a size
    // of 2036.
    u32(36 + dataBytes);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(kSampleRate);
    u32(kSampleRate * 2);
    u16(2);
    u16(16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    for (float s : samples) {
        // Clamping first keeps the rounded value within int16_t, from -32767 to 32767.
        const auto v =
            static_cast<int16_t>(std::lround(std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0));
        u16(static_cast<uint16_t>(v));
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close is evaluated first, so the file is closed even after a short write, and an error
    // while flushing buffered data counts as failure.
    return std::fclose(file) == 0 && ok;
}

} // namespace synth
