// The build-time synthesiser is its own executable; its sources are compiled in here.
#include "../../tools/synth/synth_core.h"

#include "../../tools/synth/synth_core.cpp"
#include "../../tools/synth/synth_preset.cpp"

#include <gtest/gtest.h>

#include "game/core/sound_type.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace {

// Wraps one sound body in a minimal preset file. A bad body makes ParsePresets throw, which fails
// the calling test.
synth::Sound One(const std::string& body) {
    std::vector<synth::Sound> sounds =
        synth::ParsePresets("{\"sounds\": {\"S\": " + body + "}}", "test.json");
    EXPECT_EQ(sounds.size(), 1u);
    return sounds.front();
}

// Frequency from the two upward zero crossings that follow time t, interpolated between samples.
struct Measured {
    // Zero when fewer than two crossings were found, which fails the frequency checks rather than
    // passing unnoticed.
    double m_Freq;
    // Seconds at the midpoint between the crossings, not the requested time.
    double m_Time;
};
Measured FrequencyAfter(const std::vector<float>& x, double t) {
    std::vector<double> crossings;
    // Starting at least at 1 keeps x[i - 1] valid when t is 0. Interpolation places the crossing
    // between samples: with -0.25 before and 0.75 after, it lies 0.25 of a sample past i - 1.
    for (auto i = static_cast<size_t>(t * synth::kSampleRate) + 1; i < x.size() && crossings.size() < 2; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            crossings.push_back(static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
    if (crossings.size() < 2) return {0.0, t};
    // Two upward crossings are one period apart. The average frequency over that period belongs to
    // its middle, so callers must compare against m_Time.
    return {synth::kSampleRate / (crossings[1] - crossings[0]),
            (crossings[0] + crossings[1]) / 2.0 / synth::kSampleRate};
}

TEST(SynthEnvelope, EdgesOfEachStage) {
    // Attack 0.1, decay 0.2, sustain 0.5, release 0.3 and curve 2. Halfway through the decay the
    // level is 0.5 + 0.5 * 0.5^2 = 0.625; halfway through the release from 0.5 it is 0.5 * 0.5^2 =
    // 0.125. With gate 0 the release starts at 0.1, once the attack is done, and ends at 0.4.
    const synth::Envelope env{0.1, 0.2, 0.5, 0.3, 2.0};
    struct Case {
        double gate, t, level;
    } cases[] = {
        {1.0, -0.01, 0.0},
        {1.0, 0.0, 0.0},
        {1.0, 0.05, 0.5},
        {1.0, 0.1, 1.0},
        {1.0, 0.2, 0.625},
        {1.0, 0.3, 0.5},
        {1.0, 0.99, 0.5},
        {1.0, 1.0, 0.5},
        {1.0, 1.15, 0.125},
        {1.0, 1.3, 0.0},
        {1.0, 5.0, 0.0},
        // Released mid-decay: the release starts from where the decay had got to.
        {0.2, 0.35, 0.625 * 0.25},
        // Released before the attack is over: the attack still completes.
        {0.0, 0.1, 1.0},
        {0.0, 0.25, 0.25},
        {0.0, 0.4, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(synth::EnvelopeLevel(env, c.t, c.gate), c.level, 1e-9)
            << "gate " << c.gate << " t " << c.t;
}

TEST(SynthSweep, FrequencyFollowsTheCurveAndHoldsTheEnd) {
    for (const char* shape : {"exp", "linear"}) {
        const synth::Sound sound =
            One(std::string(R"({"layers": [{"wave": "sine", "freq": 200, "freq_end": 2000,
            "sweep_time": 1.0, "length": 1.5, "env": [0, 0, 1, 0], "sweep": ")") +
                shape + "\"}]}");
        const std::vector<float> x = synth::Render(sound);
        // 1.5 seconds at 44100 samples per second.
        ASSERT_EQ(x.size(), 66150u);
        for (double t : {0.0, 0.5, 0.9}) {
            const Measured m = FrequencyAfter(x, t);
            // The sweep covers a factor of 10 in one second, hence 200 * 10^t for "exp" and 200 +
            // 1800 * t for "linear". Halfway through, these give about 632 and 1100, so mixing up
            // the shapes can't pass.
            const double expected =
                std::string(shape) == "exp" ? 200.0 * std::pow(10.0, m.m_Time) : 200.0 + 1800.0 * m.m_Time;
            EXPECT_NEAR(m.m_Freq, expected, expected * 0.01) << shape << " at " << t;
        }
        // 1.2 lies past the sweep time but within the length, so both shapes must have settled on
        // the end frequency.
        EXPECT_NEAR(FrequencyAfter(x, 1.2).m_Freq, 2000.0, 2.0) << shape;
    }
}

TEST(SynthLoop, LengthIsWholeBarsToTheSample) {
    // At 100 beats a minute a beat lasts 0.6 s. Four bars of four beats take 9.6 s, which is
    // 423360 samples.
    EXPECT_EQ(synth::Render(One(R"({"loop": true, "tempo": 100, "bars": 4, "layers": [
        {"wave": "sine", "notes": "C4/4 E4/4 G4/4 C5/4"}]})"))
                  .size(),
              423360u);
    // 32 beats of 0.5 s make 16 s. SampleCount gives the length without rendering, and having no
    // layers is fine because the bars already set it.
    EXPECT_EQ(synth::SampleCount(One(R"({"loop": true, "tempo": 120, "bars": 8, "layers": []})")), 705600u);
}

TEST(SynthLoop, TailOfTheLastNoteRingsIntoTheStart) {
    // The first beat is a rest; only the release of the last note can be heard there.
    const std::vector<float> x = synth::Render(One(R"({"loop": true, "tempo": 120, "bars": 1, "layers": [
        {"wave": "sine", "env": [0.01, 0, 1, 0.3], "notes": "r/1 C4/3"}]})"));
    float early = 0.0f;
    // 2205 samples are the first 0.05 s, well inside the opening rest of 0.5 s. The note ends
    // exactly at the loop end, so its 0.3 s release can be heard here only if it wraps round.
    for (size_t i = 0; i < 2205; ++i)
        early = std::max(early, std::abs(x[i]));
    EXPECT_GT(early, 0.1f);
}

TEST(SynthLoop, CrossfadedNoiseHasNoStepAtTheSeam) {
    const std::vector<float> x = synth::Render(One(R"({"loop": true, "duration": 0.5, "layers": [
        {"wave": "pink", "xfade": 0.05, "env": [0, 0, 1, 0], "filter": {"type": "lowpass", "cutoff": 500}}]})"));
    float maxStep = 0.0f;
    for (size_t i = 1; i < x.size(); ++i)
        maxStep = std::max(maxStep, std::abs(x[i] - x[i - 1]));
    // When the loop repeats, the last sample is followed by the first. That step may be no larger
    // than the largest one inside the sound; the low cutoff keeps those small, so a hard seam
    // would stand out.
    EXPECT_LE(std::abs(x.front() - x.back()), maxStep);
}

TEST(SynthRender, SameSeedSameNoise) {
    // SEED is a placeholder and not valid JSON until render swaps its four characters for a
    // number.
    const std::string body = R"({"duration": 0.1, "layers": [{"wave": "noise", "seed": SEED}]})";
    auto render = [&](const std::string& seed) {
        std::string b = body;
        b.replace(b.find("SEED"), 4, seed);
        return synth::Render(One(b));
    };
    EXPECT_EQ(render("3"), render("3"));
    EXPECT_NE(render("3"), render("4"));
}

TEST(SynthRender, LoudnessTargetWithinThePeakCeiling) {
    // A negative rms marks a case where the exact loudness is not checked, only that it stays
    // below 0.5. For the tone, -20 dB is 10^(-20/20) = 0.1, and a sine peaks at sqrt(2) times
    // that, 0.1414. Its gain of 7 must not show in the result.
    struct Case {
        const char* sound;
        double peak, rms;
    } cases[] = {
        // A steady tone reaches its loudness; its peak stays well under the ceiling.
        {R"({"loudness": -20, "layers": [{"wave": "sine", "freq": 500, "length": 0.5, "gain": 7}]})", 0.1414,
         0.1},
        // A click would have to peak far past the ceiling to be that loud: the ceiling wins.
        {R"({"loudness": -6, "level": 0.5, "layers": [{"wave": "noise", "length": 0.002, "env": [0, 0, 1, 0]},
            {"wave": "silence", "length": 0.3}]})",
         0.5, -1.0},
    };
    for (const Case& c : cases) {
        const std::vector<float> x = synth::Render(One(c.sound));
        float peak = 0.0f;
        for (float s : x)
            peak = std::max(peak, std::abs(s));
        EXPECT_NEAR(peak, c.peak, 0.002) << c.sound;
        if (c.rms > 0.0)
            EXPECT_NEAR(synth::LoudestRms(x), c.rms, 0.001) << c.sound;
        else
            EXPECT_LT(synth::LoudestRms(x), 0.5) << c.sound;
    }
}

TEST(SynthNotes, NamesAndNotation) {
    EXPECT_NEAR(synth::NoteFrequency("A4"), 440.0, 1e-9);
    EXPECT_NEAR(synth::NoteFrequency("C4"), 261.6256, 1e-3);
    EXPECT_NEAR(synth::NoteFrequency("A#3"), synth::NoteFrequency("Bb3"), 1e-9);
    // The minus belongs to the octave: A-1 lies five octaves below A4, and 440 / 32 is 13.75.
    EXPECT_NEAR(synth::NoteFrequency("A-1"), 13.75, 1e-9);

    // C4 takes one beat by default and the rest half a beat, so the chord starts at 1.5. It lasts
    // 2 beats at gain 0.5, which puts the hit at 3.5. Rests move time on without yielding a note,
    // and the bar line takes no time.
    const std::vector<synth::Note> notes = synth::ParseNotes("C4 r/0.5 [C4,E4]/2*0.5 | x/0.25");
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[1].m_Beat, 1.5);
    EXPECT_EQ(notes[1].m_Freqs.size(), 2u);
    EXPECT_EQ(notes[1].m_Beats, 2.0);
    EXPECT_EQ(notes[1].m_Gain, 0.5);
    EXPECT_TRUE(notes[2].m_Hit);
    EXPECT_EQ(notes[2].m_Beat, 3.5);
}

TEST(SynthPreset, BadPresetNamesTheField) {
    // The field is matched together with the file and sound names, so it must follow them directly
    // in the message. Some faults only show in context: C4/5 is a fine note but does not fit a
    // loop of one four-beat bar.
    struct Case {
        const char* sound;
        const char* field;
    } cases[] = {
        {R"({"layers": [{"wave": "sinus"}]})", "field \"layers[0].wave\""},
        {R"({"layers": [{"env": {"attack": -1}}]})", "field \"layers[0].env.attack\""},
        {R"({"layers": [{}, {"env": [0, 0, 1]}]})", "field \"layers[1].env\""},
        {R"({"layers": [{"frq": 440}]})", "field \"layers[0].frq\": unknown field"},
        {R"({"tempo": 100, "layers": [{"notes": "C4 H4"}]})", "field \"layers[0].notes\": bad note \"H4\""},
        {R"({"tempo": 100, "layers": [{"notes": "C4/0"}]})", "field \"layers[0].notes\""},
        {R"({"layers": [{"notes": "C4"}]})", "field \"layers[0].notes\": needs the sound's tempo"},
        {R"({"loop": true, "tempo": 100, "bars": 1, "layers": [{"notes": "C4/5"}]})",
         "field \"layers[0].notes\""},
        {R"({"layers": [{"formants": [{"q": 0}]}]})", "field \"layers[0].formants[0].q\""},
        {R"({"layers": [{"filter": {"type": "comb"}}]})", "field \"layers[0].filter.type\""},
        {R"({"layers": [{"repeat": {"count": 1.5}}]})", "field \"layers[0].repeat.count\""},
        {R"({"layers": [{"scatter": {"count": 3}}]})", "field \"layers[0].scatter\""},
        {R"({"duration": 1})", "field \"layers\""},
        {R"({"loop": true, "layers": []})", "field \"loop\""},
        {R"({"level": 1.5, "layers": []})", "field \"level\""},
        {R"({"base": "Nope", "layers": []})", "field \"base\""},
        {R"({"layers": []})", "field \"duration\""},
    };
    for (const Case& c : cases) {
        try {
            synth::ParsePresets(std::string("{\"sounds\": {\"S\": ") + c.sound + "}}", "test.json");
            // Reached only when nothing was thrown. An exception of another type is not caught
            // below and fails the test as well.
            ADD_FAILURE() << "accepted " << c.sound;
        } catch (const synth::PresetError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("test.json: sound \"S\": ") + c.field),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST(SynthPreset, BrokenFileNamesTheFile) {
    // The brackets balance, so this is well-formed JSON nested 100000 deep, where unbounded
    // recursion could run out of stack.
    const std::string deep = "{\"sounds\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    for (const std::string text :
         {std::string("{\"sounds\": {"), std::string("[]"), std::string("{\"sound\": {}}"),
          std::string("{\"sounds\": {\"S\": {\"gain\": 1e400}}}"), deep}) {
        try {
            synth::ParsePresets(text, "broken.json");
            ADD_FAILURE() << "accepted " << text.substr(0, 40);
        } catch (const synth::PresetError& e) {
            // The file name must open the message, since these faults may come before any sound
            // name is known.
            EXPECT_EQ(std::string(e.what()).rfind("broken.json: ", 0), 0u) << e.what();
        }
    }
}

TEST(SynthPreset, BaseSoundIsCopiedWithOverrides) {
    const std::vector<synth::Sound> sounds = synth::ParsePresets(R"({"sounds": {
        "A": {"duration": 0.5, "level": 0.4, "layers": [{"freq": 300, "freq_end": 600}]},
        "B": {"base": "A", "pitch": 2, "level": 0.6}}})",
                                                                 "test.json");
    ASSERT_EQ(sounds.size(), 2u);
    const synth::Sound& b = sounds[1];
    EXPECT_EQ(b.m_Name, "B");
    EXPECT_EQ(b.m_Duration, 0.5);
    EXPECT_EQ(b.m_Level, 0.6);
    // Pitch 2 doubles the inherited 300 and 600, while the duration comes through unchanged and
    // the level is replaced.
    EXPECT_EQ(b.m_Layers.at(0).m_Freq, 600.0);
    EXPECT_EQ(b.m_Layers.at(0).m_FreqEnd, 1200.0);
}

// The game's presets: every sound type has its sound, and the instrument loops share one length.
TEST(SynthAssets, EverySoundTypeAndMatchingInstrumentLoops) {
    const std::filesystem::path dir = std::filesystem::path(KIVO_TEST_DIR) / ".." / "assets" / "audio";
    std::map<std::string, synth::Sound> byName;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        for (synth::Sound& s : synth::ParsePresets(text.str(), entry.path().filename().string())) {
            // Copied first because s is moved into the map in the same call, and the failure
            // message still needs the name.
            const std::string name = s.m_Name;
            // emplace does not overwrite, so a name used twice, even in different files, gives
            // false here.
            EXPECT_TRUE(byName.emplace(name, std::move(s)).second) << name << " defined twice";
        }
    }
    // Every sound the game can name has its preset.
    for (int t = 0; t < kivo::kSoundTypeCount; ++t) {
        const std::string name(kivo::SoundTypeName(static_cast<kivo::SoundType>(t)));
        EXPECT_TRUE(byName.contains(name)) << name;
    }
    // contains is tested first because at would throw for a missing name and end the test early.
    for (const char* name : {"JumperLoop", "Water", "WaterSound"})
        EXPECT_TRUE(byName.contains(name) && byName.at(name).m_Loop) << name;

    std::set<size_t> loopLengths;
    for (const auto& [name, sound] : byName) {
        if (name.rfind("Instrument_", 0) == 0 || name.rfind("Voice_Sing", 0) == 0) {
            EXPECT_TRUE(sound.m_Loop) << name;
            loopLengths.insert(synth::SampleCount(sound));
        }
    }
    // Comparing whole sets catches a loop of another length and also the case where no name
    // matched, which leaves the set empty. 423360 samples are four bars at 100 beats a minute.
    EXPECT_EQ(loopLengths, std::set<size_t>{423360u});
}

} // namespace
