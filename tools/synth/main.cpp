// kivo_synth <presets-dir> <out-dir>: renders every sound preset of the game to <out-dir>/<name>.wav
// (16-bit PCM, 44100 Hz, mono). Exits non-zero, naming the file, sound and field, on a bad preset.
//
// Presets are the *.json files of <presets-dir>, a few sounds per file, grouped by use:
//   { "comment": "...", "sounds": { "Pick": { ... }, "Drop": { ... } } }
// A sound name is the WAV's name and unique over all files. A sound:
//   duration  seconds (default: where its last layer ends); tempo + bars (+ beats_per_bar, 4) fix it
//             to whole bars instead, so loops of one tempo line up to the sample
//   loudness  dBFS RMS of the loudest 50 ms (-15), the target of the normalisation, held back where
//             the peak would pass level (0.8): clicks peak at level, sustained sounds sit at loudness
//   fade      fade in/out against clicks (0.004 s)
//   loop      true: the tail past the end is folded onto the start, no fades, mean removed
//   pitch     multiplies every oscillator frequency   base    another sound of the file to start from
//   layers    list of layers, mixed
// A layer is one voice, played once, repeated, scattered or as a note sequence:
//   wave      sine square saw triangle noise pink silence, or pluck (a plucked string)
//   gain start length   length is the held time before release; default to the sound's end (a single
//                       layer of a sound with a duration) or attack + decay
//   freq freq_end sweep_time sweep ("exp"/"linear")   or freq_curve [[t, hz], ...] (exponential)
//   duty unison detune(cents)   vibrato {rate, depth(semitones), delay}   fm {ratio, index, index_end}
//   pluck {damp, bright}        env {attack, decay, sustain, release, curve} or [a, d, s, r]
//   filter {type lowpass|highpass (one pole)|bandpass|lowpass2 (resonant), cutoff, cutoff_end, q}
//   formants [{freq, freq_end, q, gain}] with formant_mix (vowels for the voices)
//   repeat {count, interval, interval_step, pitch_step, gain_step}   scatter {count, pitch, gain}
//   notes "C4/1 [C4,E4,G4]/2 r/0.5 x*0.6 |"  (beats after /, gain after *, x = the layer's own
//         pitch, | a bar line); each note moves the layer's whole pitch (freq_end, freq_curve) by
//         note / freq; loop_notes repeats the pattern to the end; legato = held fraction of a note
//   xfade     loops only: crossfade this continuous layer over the seam instead of folding it
//   seed      noise seed; output is the same on every run
// Filter and formant sweeps run over each event's whole length. Files, sounds and layers may carry a
// "comment".
#include "synth_core.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

bool SafeName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kivo_synth <presets-dir> <out-dir>\n");
        return 2;
    }
    const fs::path presetDir = argv[1];
    const fs::path outDir = argv[2];
    std::error_code ec;
    if (!fs::is_directory(presetDir, ec)) {
        std::fprintf(stderr, "kivo_synth: %s: not a directory\n", presetDir.c_str());
        return 1;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(presetDir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    std::vector<synth::Sound> sounds;
    std::map<std::string, std::string> owner;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in) {
            std::fprintf(stderr, "kivo_synth: %s: cannot be read\n", file.c_str());
            return 1;
        }
        try {
            for (synth::Sound& sound : synth::ParsePresets(text.str(), file.filename().string())) {
                if (!SafeName(sound.m_Name)) {
                    std::fprintf(stderr, "kivo_synth: %s: sound \"%s\": the name is not a plain file name\n",
                                 file.filename().c_str(), sound.m_Name.c_str());
                    return 1;
                }
                if (auto [it, fresh] = owner.emplace(sound.m_Name, sound.m_File); !fresh) {
                    std::fprintf(stderr, "kivo_synth: %s: sound \"%s\": already defined in %s\n",
                                 file.filename().c_str(), sound.m_Name.c_str(), it->second.c_str());
                    return 1;
                }
                sounds.push_back(std::move(sound));
            }
        } catch (const synth::PresetError& e) {
            std::fprintf(stderr, "kivo_synth: %s\n", e.what());
            return 1;
        }
    }

    fs::create_directories(outDir, ec);
    double seconds = 0.0;
    for (const synth::Sound& sound : sounds) {
        const std::vector<float> samples = synth::Render(sound);
        const fs::path out = outDir / (sound.m_Name + ".wav");
        if (!synth::WriteWav(out.string(), samples)) {
            std::fprintf(stderr, "kivo_synth: %s: cannot be written\n", out.c_str());
            return 1;
        }
        seconds += static_cast<double>(samples.size()) / synth::kSampleRate;
    }
    std::printf("kivo_synth: %zu sounds from %zu preset files, %.1f s of audio\n", sounds.size(),
                files.size(), seconds);
    return 0;
}
