// The DSP core of kivo_synth: sound descriptions, their rendering to mono float samples, preset
// parsing and WAV output. Kept free of any engine code so the build tool stays standalone.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace synth {

constexpr int kSampleRate = 44100;

// Pluck is a plucked string (Karplus-Strong) at the layer's pitch; it ignores sweeps, unison and FM.
enum class Wave { Sine, Square, Saw, Triangle, Noise, Pink, Pluck, Silence };
enum class FilterType { None, LowPass, HighPass, BandPass, LowPass2 };
enum class SweepShape { Exp, Linear };

// Attack rises linearly; decay and release follow a curve (1 = linear, 2 = softer tail).
struct Envelope {
    double m_Attack = 0.005;
    double m_Decay = 0.1;
    double m_Sustain = 1.0;
    double m_Release = 0.05;
    double m_Curve = 2.0;
};

// Level of the envelope t seconds after the note starts, for a note held `gate` seconds.
double EnvelopeLevel(const Envelope& env, double t, double gate);

struct Filter {
    FilterType m_Type = FilterType::None;
    double m_Cutoff = 1000.0;
    double m_CutoffEnd = -1.0; // <= 0: no sweep
    double m_Q = 0.707;
};

struct Formant {
    double m_Freq = 800.0;
    double m_FreqEnd = -1.0;
    double m_Q = 6.0;
    double m_Gain = 1.0;
};

struct CurvePoint {
    double m_Time = 0.0;
    double m_Freq = 0.0;
};

// One note of a sequence, in beats; an empty m_Freqs with m_Hit set plays the layer's own pitch.
struct Note {
    double m_Beat = 0.0;
    double m_Beats = 1.0;
    std::vector<double> m_Freqs;
    bool m_Hit = false;
    double m_Gain = 1.0;
};

struct Layer {
    Wave m_Wave = Wave::Sine;
    double m_Gain = 1.0;
    double m_Start = 0.0;
    double m_Length = -1.0; // held time; < 0: until the sound ends
    double m_Freq = 440.0;
    double m_FreqEnd = -1.0;
    double m_SweepTime = -1.0; // < 0: the whole event
    SweepShape m_Sweep = SweepShape::Exp;
    std::vector<CurvePoint> m_FreqCurve;
    double m_Duty = 0.5;
    int m_Unison = 1;
    double m_Detune = 0.0; // cents between the outermost unison voices
    double m_VibratoRate = 0.0;
    double m_VibratoDepth = 0.0; // semitones
    double m_VibratoDelay = 0.0;
    double m_FmRatio = 0.0;
    double m_FmIndex = 0.0;
    double m_FmIndexEnd = -1.0;
    double m_PluckDamp = 0.996;
    double m_PluckBright = 0.5;
    Envelope m_Env;
    Filter m_Filter;
    std::vector<Formant> m_Formants;
    double m_FormantMix = 1.0; // 1: only the formants are heard; below 1 some dry source leaks in
    // Repeats: the layer plays m_Repeat times, each m_Interval later (scaled by m_IntervalStep).
    int m_Repeat = 1;
    double m_Interval = 0.1;
    double m_IntervalStep = 1.0;
    double m_PitchStep = 1.0;
    double m_GainStep = 1.0;
    // Scatter: m_Scatter events at seeded random times between m_Start and the end of the sound.
    int m_Scatter = 0;
    double m_ScatterPitch = 1.0; // pitch factors drawn in [1/x, x]
    double m_ScatterGain = 0.0;  // gain drawn in [1 - x, 1]
    std::vector<Note> m_Notes;
    bool m_LoopNotes = false; // repeat the pattern to the end of the sound
    double m_Legato = 1.0;    // held fraction of each note
    double m_Xfade = 0.0;     // loops: crossfade the seam of a continuous layer instead of wrapping it
    uint32_t m_Seed = 1;
};

struct Sound {
    std::string m_Name;
    std::string m_File;
    double m_Duration = -1.0;
    double m_Level = 0.8;      // ceiling for the peak
    double m_Loudness = -15.0; // dBFS of the loudest 50 ms, reached unless the peak would pass the ceiling
    bool m_Loop = false;
    double m_Fade = 0.004;
    double m_Tempo = 0.0;
    double m_Bars = 0.0;
    int m_BeatsPerBar = 4;
    std::vector<Layer> m_Layers;
};

class PresetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Frequency of a note name such as "A4", "C#3", "Bb2"; throws std::invalid_argument on a bad name.
double NoteFrequency(const std::string& name);

// Parses the notation "C4 E4/0.5 [C4,E4,G4]/2 r/1 x*0.5": pitch, chord, rest or hit, then an
// optional length in beats (default 1) and an optional gain. Throws std::invalid_argument.
std::vector<Note> ParseNotes(const std::string& text);

// Duration in seconds (tempo and bars decide it when given).
double SoundDuration(const Sound& sound);
size_t SampleCount(const Sound& sound);

// RMS of the loudest 50 ms window (the whole sound when shorter), as a linear amplitude.
double LoudestRms(const std::vector<float>& samples);

// Renders, mixes and normalises the sound; exactly SampleCount samples.
std::vector<float> Render(const Sound& sound);

// Every sound of one preset file; errors name the file, the sound and the field.
std::vector<Sound> ParsePresets(const std::string& text, const std::string& fileName);

// 16-bit PCM mono WAV at kSampleRate; false when the file cannot be written.
bool WriteWav(const std::string& path, const std::vector<float>& samples);

} // namespace synth
