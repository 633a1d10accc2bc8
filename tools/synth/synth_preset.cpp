// Preset JSON to Sound. Every field is checked by name, type and range; unknown fields are errors so a
// typo never silently falls back to a default.
#include "synth_core.h"

#include "engine/core/json_read.h"

#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace synth {

namespace {

using nlohmann::json;

// Turns preset JSON text into Sound values and stops at the first field that does not fit.
// ParsePresets resolves "base" references and hands each merged object to ReadSound, which calls
// ReadLayer per layer; note strings go through ParseNotes and NoteFrequency. Objects are read
// through Fields, which leaves the struct default in place for an absent key and records each key
// asked for, so Done has to run after the last read. A failure inside a sound travels up as a
// FieldError with the field's path, and ParsePresets rethrows it as a PresetError naming file and
// sound.
class FieldError : public std::runtime_error {
public:
    FieldError(const std::string& field, const std::string& what)
        : std::runtime_error(what), m_Field(field) {}
    std::string m_Field;
};

// Reads the fields of one JSON object under a dotted path and rejects the ones never asked for.
class Fields {
public:
    // Keeps a reference to obj, so the JSON value must outlive this reader. Anything but an object
    // is refused here, which lets the other methods look keys up without checking the type again.
    Fields(const json& obj, std::string path) : m_Obj(obj), m_Path(std::move(path)) {
        if (!m_Obj.is_object()) throw FieldError(m_Path, "expected an object");
    }

    std::string Path(const std::string& key) const { return m_Path.empty() ? key : m_Path + "." + key; }
    // Asking has a side effect: the key counts as known from now on, whether present or not, and
    // Done will accept it.
    bool Has(const std::string& key) {
        m_Seen.insert(key);
        return m_Obj.contains(key);
    }
    // Throws the JSON library's own exception when the key is missing, not a FieldError, so
    // callers test Has first.
    const json& At(const std::string& key) {
        m_Seen.insert(key);
        return m_Obj.at(key);
    }

    // Leaves out untouched when the key is absent, so negative "not set" defaults survive. Both
    // bounds are inclusive.
    void Number(const std::string& key, double& out, double lo, double hi) {
        if (!Has(key)) return;
        const json& v = m_Obj.at(key);
        if (!v.is_number()) throw FieldError(Path(key), "expected a number");
        const double x = v.get<double>();
        // Written as a negated test so that a NaN, for which both comparisons are false, is
        // refused as well.
        if (!(x >= lo && x <= hi)) {
            std::ostringstream msg;
            msg << "expected a number in [" << lo << ", " << hi << "], got " << x;
            throw FieldError(Path(key), msg.str());
        }
        out = x;
    }
    void Int(const std::string& key, int& out, int lo, int hi) {
        if (!Has(key)) return;
        const json& v = m_Obj.at(key);
        // The range is tested as long long before narrowing to int, so 5000000000 is reported
        // rather than wrapped. A value written as 2.0 is a float to the library and is refused
        // too.
        if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi)
            throw FieldError(Path(key), "expected a whole number in [" + std::to_string(lo) + ", " +
                                            std::to_string(hi) + "]");
        out = v.get<int>();
    }
    void Bool(const std::string& key, bool& out) {
        if (!Has(key)) return;
        if (!m_Obj.at(key).is_boolean()) throw FieldError(Path(key), "expected true or false");
        out = m_Obj.at(key).get<bool>();
    }
    template <typename E> void Enum(const std::string& key, E& out, const std::map<std::string, E>& names) {
        if (!Has(key)) return;
        const json& v = m_Obj.at(key);
        std::string list;
        // The map is ordered by key, so the choices appear alphabetically in the message, for
        // example "bandpass, highpass, lowpass, lowpass2".
        for (const auto& [name, value] : names)
            list += (list.empty() ? "" : ", ") + name;
        if (!v.is_string() || !names.contains(v.get<std::string>()))
            throw FieldError(Path(key), "expected one of " + list);
        out = names.at(v.get<std::string>());
    }
    // Must come after every read: a key not yet asked for would be reported as unknown. It looks
    // at this object's own keys only; nested objects need a Fields and a Done of their own.
    void Done() const {
        for (const auto& [key, value] : m_Obj.items())
            if (!m_Seen.contains(key)) throw FieldError(Path(key), "unknown field");
    }

private:
    const json& m_Obj;
    std::string m_Path;
    std::set<std::string> m_Seen;
};

// Accepts either a four-number list or an object. In the object form each missing key keeps its
// default; the list form needs all four values and leaves m_Curve as it was.
void ReadEnvelope(const json& v, const std::string& path, Envelope& env) {
    if (v.is_array()) {
        // Short form [attack, decay, sustain, release].
        if (v.size() != 4) throw FieldError(path, "expected [attack, decay, sustain, release]");
        for (const json& x : v)
            if (!x.is_number() || x.get<double>() < 0.0) throw FieldError(path, "expected numbers >= 0");
        env.m_Attack = v[0].get<double>();
        env.m_Decay = v[1].get<double>();
        env.m_Sustain = v[2].get<double>();
        env.m_Release = v[3].get<double>();
        if (env.m_Sustain > 1.0) throw FieldError(path, "sustain must be in [0, 1]");
        return;
    }
    Fields f(v, path);
    f.Number("attack", env.m_Attack, 0.0, 60.0);
    f.Number("decay", env.m_Decay, 0.0, 60.0);
    f.Number("sustain", env.m_Sustain, 0.0, 1.0);
    f.Number("release", env.m_Release, 0.0, 60.0);
    f.Number("curve", env.m_Curve, 0.1, 8.0);
    f.Done();
}

// Reads one layer and multiplies its frequencies by pitch at the end. The path, such as
// "layers[2]", prefixes the field names in errors.
Layer ReadLayer(const json& v, const std::string& path, double pitch) {
    Layer layer;
    Fields f(v, path);
    if (f.Has("comment") && !f.At("comment").is_string())
        throw FieldError(f.Path("comment"), "expected a string");
    f.Enum<Wave>("wave", layer.m_Wave,
                 {{"sine", Wave::Sine},
                  {"square", Wave::Square},
                  {"saw", Wave::Saw},
                  {"triangle", Wave::Triangle},
                  {"noise", Wave::Noise},
                  {"pink", Wave::Pink},
                  {"pluck", Wave::Pluck},
                  {"silence", Wave::Silence}});
    f.Number("gain", layer.m_Gain, 0.0, 10.0);
    f.Number("start", layer.m_Start, 0.0, 60.0);
    f.Number("length", layer.m_Length, 0.0, 60.0);
    f.Number("freq", layer.m_Freq, 1.0, 20000.0);
    f.Number("freq_end", layer.m_FreqEnd, 1.0, 20000.0);
    f.Number("sweep_time", layer.m_SweepTime, 0.001, 60.0);
    f.Enum<SweepShape>("sweep", layer.m_Sweep, {{"exp", SweepShape::Exp}, {"linear", SweepShape::Linear}});
    if (f.Has("freq_curve")) {
        const json& c = f.At("freq_curve");
        const std::string cp = f.Path("freq_curve");
        if (!c.is_array() || c.empty()) throw FieldError(cp, "expected [[time, freq], ...]");
        for (const json& p : c) {
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
                throw FieldError(cp, "expected [[time, freq], ...]");
            const CurvePoint point{p[0].get<double>(), p[1].get<double>()};
            if (point.m_Freq < 1.0 || point.m_Time < 0.0)
                throw FieldError(cp, "times >= 0 and freqs >= 1 expected");
            // Compares with the last point stored, so the curve ends up sorted by time. Two points
            // at the same time are allowed.
            if (!layer.m_FreqCurve.empty() && point.m_Time < layer.m_FreqCurve.back().m_Time)
                throw FieldError(cp, "times must not decrease");
            layer.m_FreqCurve.push_back(point);
        }
    }
    f.Number("duty", layer.m_Duty, 0.01, 0.99);
    f.Int("unison", layer.m_Unison, 1, 8);
    f.Number("detune", layer.m_Detune, 0.0, 100.0);
    f.Number("formant_mix", layer.m_FormantMix, 0.0, 1.0);
    f.Number("legato", layer.m_Legato, 0.01, 100.0);
    f.Number("xfade", layer.m_Xfade, 0.0, 2.0);
    f.Bool("loop_notes", layer.m_LoopNotes);
    // Fields::Int works on int, so the seed is read into one first. The lower bound of 0 makes the
    // cast to uint32_t lossless.
    int seed = 1;
    f.Int("seed", seed, 0, std::numeric_limits<int>::max());
    layer.m_Seed = static_cast<uint32_t>(seed);

    // Reads an optional nested object: absent means the layer keeps its defaults, present means it
    // is read under its own path and checked for unknown keys. The callback therefore has to ask
    // for every key it supports before it returns.
    auto sub = [&](const std::string& key, const std::function<void(Fields&)>& read) {
        if (!f.Has(key)) return;
        Fields s(f.At(key), f.Path(key));
        read(s);
        s.Done();
    };
    sub("vibrato", [&](Fields& s) {
        s.Number("rate", layer.m_VibratoRate, 0.0, 50.0);
        s.Number("depth", layer.m_VibratoDepth, 0.0, 12.0);
        s.Number("delay", layer.m_VibratoDelay, 0.0, 60.0);
    });
    sub("fm", [&](Fields& s) {
        s.Number("ratio", layer.m_FmRatio, 0.01, 20.0);
        s.Number("index", layer.m_FmIndex, 0.0, 50.0);
        s.Number("index_end", layer.m_FmIndexEnd, 0.0, 50.0);
    });
    sub("pluck", [&](Fields& s) {
        s.Number("damp", layer.m_PluckDamp, 0.5, 1.0);
        s.Number("bright", layer.m_PluckBright, 0.01, 1.0);
    });
    sub("filter", [&](Fields& s) {
        // Set before "type" is read, so a filter object without a type is a low-pass instead of
        // staying at None, and its cutoff is not lost.
        layer.m_Filter.m_Type = FilterType::LowPass;
        s.Enum<FilterType>("type", layer.m_Filter.m_Type,
                           {{"lowpass", FilterType::LowPass},
                            {"highpass", FilterType::HighPass},
                            {"bandpass", FilterType::BandPass},
                            {"lowpass2", FilterType::LowPass2}});
        s.Number("cutoff", layer.m_Filter.m_Cutoff, 5.0, 20000.0);
        s.Number("cutoff_end", layer.m_Filter.m_CutoffEnd, 5.0, 20000.0);
        s.Number("q", layer.m_Filter.m_Q, 0.1, 50.0);
    });
    sub("repeat", [&](Fields& s) {
        s.Int("count", layer.m_Repeat, 1, 200);
        s.Number("interval", layer.m_Interval, 0.0, 60.0);
        s.Number("interval_step", layer.m_IntervalStep, 0.01, 10.0);
        s.Number("pitch_step", layer.m_PitchStep, 0.01, 10.0);
        s.Number("gain_step", layer.m_GainStep, 0.0, 10.0);
    });
    sub("scatter", [&](Fields& s) {
        s.Int("count", layer.m_Scatter, 1, 2000);
        s.Number("pitch", layer.m_ScatterPitch, 1.0, 16.0);
        s.Number("gain", layer.m_ScatterGain, 0.0, 1.0);
    });
    if (f.Has("env")) ReadEnvelope(f.At("env"), f.Path("env"), layer.m_Env);
    if (f.Has("formants")) {
        const json& list = f.At("formants");
        if (!list.is_array()) throw FieldError(f.Path("formants"), "expected a list of formants");
        for (size_t i = 0; i < list.size(); ++i) {
            Formant formant;
            // The index goes into the path, so a bad value in the second formant of the first
            // layer is reported as "layers[0].formants[1].q".
            Fields s(list[i], f.Path("formants") + "[" + std::to_string(i) + "]");
            s.Number("freq", formant.m_Freq, 20.0, 20000.0);
            s.Number("freq_end", formant.m_FreqEnd, 20.0, 20000.0);
            s.Number("q", formant.m_Q, 0.1, 50.0);
            s.Number("gain", formant.m_Gain, 0.0, 10.0);
            s.Done();
            layer.m_Formants.push_back(formant);
        }
    }
    if (f.Has("notes")) {
        const json& n = f.At("notes");
        std::string text;
        if (n.is_string()) {
            text = n.get<std::string>();
        } else if (n.is_array()) {
            // A list of strings reads as one sequence: one string a bar keeps long parts legible.
            for (const json& part : n) {
                if (!part.is_string())
                    throw FieldError(f.Path("notes"), "expected a string or a list of strings");
                // The added space keeps the last note of one string apart from the first of the
                // next; without it "C4" and "E4" would join into the bad note "C4E4".
                text += part.get<std::string>() + " ";
            }
        } else {
            throw FieldError(f.Path("notes"), "expected a string or a list of strings");
        }
        try {
            // ParseNotes knows nothing of paths, so its std::invalid_argument is turned into a
            // FieldError here; otherwise it would pass the handler in ParsePresets.
            layer.m_Notes = ParseNotes(text);
        } catch (const std::invalid_argument& e) {
            throw FieldError(f.Path("notes"), e.what());
        }
        // Also reached when the text holds nothing but rests and bar lines, since ParseNotes does
        // not store those.
        if (layer.m_Notes.empty()) throw FieldError(f.Path("notes"), "no notes");
    }
    f.Done();

    // Scaling comes after the range checks, so the limits apply to the numbers as written: freq
    // 440 with pitch 0.5 passes as 440 and becomes 220. Filter cutoffs and formant frequencies are
    // not scaled. Hits carry no frequencies and follow m_Freq, which is scaled here.
    layer.m_Freq *= pitch;
    if (layer.m_FreqEnd > 0.0) layer.m_FreqEnd *= pitch;
    for (CurvePoint& p : layer.m_FreqCurve)
        p.m_Freq *= pitch;
    for (Note& n : layer.m_Notes)
        for (double& fr : n.m_Freqs)
            fr *= pitch;
    return layer;
}

// Reads the fields first, then checks the rules that tie several of them together, because those
// need the whole sound. Expects an object whose "base" has already been merged in.
Sound ReadSound(const json& v, const std::string& name) {
    Sound sound;
    sound.m_Name = name;
    Fields f(v, "");
    if (f.Has("comment") && !f.At("comment").is_string()) throw FieldError("comment", "expected a string");
    f.Has("base"); // resolved before reading
    f.Number("duration", sound.m_Duration, 0.001, 60.0);
    f.Number("level", sound.m_Level, 0.01, 0.98);
    f.Number("loudness", sound.m_Loudness, -60.0, -3.0);
    f.Bool("loop", sound.m_Loop);
    f.Number("fade", sound.m_Fade, 0.0, 0.5);
    f.Number("tempo", sound.m_Tempo, 20.0, 400.0);
    f.Number("bars", sound.m_Bars, 0.25, 64.0);
    f.Int("beats_per_bar", sound.m_BeatsPerBar, 1, 16);
    double pitch = 1.0;
    f.Number("pitch", pitch, 0.05, 20.0);
    if (!f.Has("layers") || !f.At("layers").is_array())
        throw FieldError("layers", "expected a list of layers");
    const json& layers = f.At("layers");
    for (size_t i = 0; i < layers.size(); ++i)
        sound.m_Layers.push_back(ReadLayer(layers[i], "layers[" + std::to_string(i) + "]", pitch));
    f.Done();

    if (sound.m_Bars > 0.0 && sound.m_Tempo <= 0.0) throw FieldError("bars", "needs a tempo");
    // The defaults are -1 and 0 and the accepted ranges start above 0, so a positive value means
    // the preset gave the field. The loop and scatter checks below rely on a length stated this
    // way.
    const bool fixedLength = sound.m_Duration > 0.0 || (sound.m_Tempo > 0.0 && sound.m_Bars > 0.0);
    if (sound.m_Loop && !fixedLength)
        throw FieldError("loop", "a loop needs a duration, or a tempo and bars");
    for (size_t i = 0; i < sound.m_Layers.size(); ++i) {
        const Layer& layer = sound.m_Layers[i];
        const std::string path = "layers[" + std::to_string(i) + "]";
        if (!layer.m_Notes.empty() && sound.m_Tempo <= 0.0)
            throw FieldError(path + ".notes", "needs the sound's tempo");
        if (layer.m_Scatter > 0 && !fixedLength)
            throw FieldError(path + ".scatter", "needs the sound's duration");
        // A one-shot pattern in a loop has to fit inside it; a pattern with loop_notes is exempt
        // because it repeats until the sound ends.
        if (!layer.m_Notes.empty() && sound.m_Loop && !layer.m_LoopNotes) {
            double beats = 0.0;
            for (const Note& n : layer.m_Notes)
                beats = std::max(beats, n.m_Beat + n.m_Beats);
            // Converts beats to seconds: 8 beats at tempo 120 take 8 * 60 / 120 = 4 s, added to
            // the layer's start. The 1e-6 lets a pattern that exactly fills the loop pass despite
            // rounding. Trailing rests are not stored as notes and so do not count.
            if (layer.m_Start + beats * 60.0 / sound.m_Tempo > SoundDuration(sound) + 1e-6)
                throw FieldError(path + ".notes", "runs past the end of the loop");
        }
    }
    if (SoundDuration(sound) <= 0.0) throw FieldError("duration", "the sound has no length");
    // Needed although each field has its own limit, because tempo and bars combine: 64 bars of 4
    // beats at tempo 120 last 128 s.
    if (SoundDuration(sound) > 60.0) throw FieldError("duration", "longer than 60 s");
    return sound;
}

} // namespace

// Maps letter, accidental and octave to a MIDI number, then to equal temperament with A4 at 440
// Hz. Bb2 gives 12 * 3 + 10 = 46, about 116.5 Hz.
double NoteFrequency(const std::string& name) {
    // Indexed by letter from A, but counted in semitones above C, because the octave number
    // changes at C and not at A.
    static const int kSemitones[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        throw std::invalid_argument("bad note \"" + name + "\"");
    int semitone = kSemitones[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    const std::string octave = name.substr(i);
    // Allows one digit, optionally after a minus sign: "C-1" passes, "C10" and "C#" do not. With
    // this established, the std::stoi below cannot fail.
    if (octave.empty() || octave.size() > 2 || (octave.size() == 2 && octave[0] != '-') ||
        !std::isdigit(static_cast<unsigned char>(octave.back())))
        throw std::invalid_argument("bad note \"" + name + "\"");
    // An accidental may push semitone to -1 or 12, and the sum still lands on the right key: Cb4
    // gives 60 - 1 = 59, the same as B3.
    const int midi = 12 * (std::stoi(octave) + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Walks the whitespace-separated tokens with a running beat position. "C4/0.5 r/1 E4" stores C4 at
// beat 0 and E4 at beat 1.5; the rest just moves the position on. Because whitespace splits
// tokens, a chord must be written without spaces.
std::vector<Note> ParseNotes(const std::string& text) {
    std::vector<Note> notes;
    std::istringstream in(text);
    std::string token;
    double beat = 0.0;
    while (in >> token) {
        if (token == "|") continue; // bar line, for the reader only
        // With no option in the token this is npos, which makes head the whole token and skips the
        // option loop below.
        const size_t cut = token.find_first_of("/*");
        const std::string head = token.substr(0, cut);
        Note note;
        note.m_Beat = beat;
        bool rest = false;
        if (head == "r" || head == "-") {
            rest = true;
        } else if (head == "x") {
            // m_Freqs stays empty, which marks the note as playing the layer's own pitch.
            note.m_Hit = true;
        } else if (head.size() > 2 && head.front() == '[' && head.back() == ']') {
            // Each part must be a valid note name, so "[C4,,E4]" fails on the empty part. An empty
            // "[]" does not get here; it is too short and fails as a note name.
            std::istringstream chord(head.substr(1, head.size() - 2));
            std::string part;
            while (std::getline(chord, part, ','))
                note.m_Freqs.push_back(NoteFrequency(part));
        } else {
            note.m_Freqs.push_back(NoteFrequency(head));
        }
        size_t pos = cut;
        // Each pass handles one operator and the number up to the next one. In "E4/0.5*0.8" the
        // first pass sets m_Beats to 0.5, the second m_Gain to 0.8. The order is free, and a
        // repeated operator overrides the earlier value.
        while (pos != std::string::npos) {
            const char op = token[pos];
            const size_t next = token.find_first_of("/*", pos + 1);
            const std::string num =
                token.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
            size_t used = 0;
            double value = 0.0;
            try {
                value = std::stod(num, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            // Comparing used with the length refuses trailing text such as "1s", which std::stod
            // would read as 1. The negated test catches "nan", which std::stod accepts, and the
            // upper limit catches "inf".
            if (used == 0 || used != num.size() || !(value > 0.0) || value > 64.0)
                throw std::invalid_argument("bad number in \"" + token + "\"");
            (op == '/' ? note.m_Beats : note.m_Gain) = value;
            pos = next;
        }
        // Done after the options are read, so that the next token starts after this one's final
        // length, and for rests too.
        beat += note.m_Beats;
        if (!rest) notes.push_back(note);
    }
    return notes;
}

// One bad sound fails the entire file, as the exception leaves the loop and discards the sounds
// already read.
std::vector<Sound> ParsePresets(const std::string& text, const std::string& fileName) {
    json doc;
    std::string error;
    if (!engine::ReadJson(text, doc, error)) throw PresetError(fileName + ": not valid JSON: " + error);
    if (!doc.is_object() || !doc.contains("sounds") || !doc["sounds"].is_object())
        throw PresetError(fileName + ": field \"sounds\": expected an object of sounds by name");
    for (const auto& [key, value] : doc.items())
        if (key != "sounds" && key != "comment")
            throw PresetError(fileName + ": field \"" + key + "\": unknown field");

    const json& all = doc["sounds"];
    std::vector<Sound> sounds;
    // The library's default object type is sorted by key, so the sounds come out in name order,
    // not in the order of the file.
    for (const auto& [name, value] : all.items()) {
        try {
            // "base" names another sound of this file; this one's fields are laid over a copy of it.
            json merged = value;
            // Starts with the sound's own name, so a sound based on itself is caught as well as a
            // longer ring such as A, B, A. Without this set the loop below would not end for them.
            std::set<std::string> chain{name};
            while (merged.is_object() && merged.contains("base")) {
                const json& b = merged["base"];
                if (!b.is_string() || !all.contains(b.get<std::string>()))
                    throw FieldError("base", "expected the name of another sound in this file");
                const std::string baseName = b.get<std::string>();
                if (!chain.insert(baseName).second) throw FieldError("base", "circular: " + baseName);
                json patched = all[baseName];
                json own = merged;
                own.erase("base");
                patched.erase("comment");
                // Follows JSON merge patch rules: nested objects merge key by key, arrays such as
                // "layers" are replaced whole, and a null removes the key from the copy. The
                // base's own "base" key survives in patched, so the next pass continues up the
                // chain with the nearer sound's values winning.
                patched.merge_patch(own);
                merged = patched;
            }
            Sound sound = ReadSound(merged, name);
            sound.m_File = fileName;
            sounds.push_back(std::move(sound));
        } catch (const FieldError& e) {
            throw PresetError(fileName + ": sound \"" + name + "\": field \"" + e.m_Field +
                              "\": " + e.what());
        }
    }
    return sounds;
}

} // namespace synth
