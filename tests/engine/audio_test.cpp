/*
 * Checks clips, the mixer and the output devices without needing sound hardware. Clips come from
 * sample vectors or small WAV files, go into a Mixer through Play, and are then reached through
 * the VoiceId it returns. Voices move on either when Mix renders them or when Advance does the
 * clock arithmetic alone, and both ways must leave the same state. A device sits on top of a mixer
 * that outlives it and drives its clock. Many clips hold one constant value, so an expected output
 * is a plain sum or product.
 */
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/mixer.h"
#include "engine/core/log.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The samples are already at the mix rate, so nothing is resampled and a clip of 100 frames ends
// after exactly 100 output frames at pitch 1.
std::shared_ptr<AudioClip> Constant(const std::string& name, float value, int frames, int channels = 1) {
    return AudioClip::FromSamples(name, std::vector<float>(static_cast<size_t>(frames) * channels, value),
                                  channels, kMixRate);
}

std::shared_ptr<AudioClip> OneSecond(const std::string& name = "tone") {
    return Constant(name, 0.5f, kMixRate);
}

// A scratch folder per test, removed afterwards.
class AudioFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name keep tests that run at the same time out of each other's
        // folder. Removing the folder first clears what an aborted run with the same id may have
        // left.
        m_dir = fs::temp_directory_path() /
                (std::string("kivo_audio_") + std::to_string(getpid()) + "_" + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Writes a 44-byte header for 16-bit PCM and then the interleaved samples. Numbers go out in
    // the host's byte order, which matches the format on a little-endian machine.
    std::string WriteWav(const std::string& file, const std::vector<int16_t>& samples, int channels,
                         int rate) {
        const fs::path path = m_dir / file;
        std::ofstream out(path, std::ios::binary);
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
        out.write("RIFF", 4);
        // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes plus the
        // data.
        u32(36 + dataBytes);
        out.write("WAVEfmt ", 8);
        // Size of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
        u32(16);
        u16(1); // PCM
        u16(static_cast<uint16_t>(channels));
        u32(static_cast<uint32_t>(rate));
        // Bytes per second, then bytes per frame: stereo at 22050 gives 88200 and 4.
        u32(static_cast<uint32_t>(rate * channels * 2));
        u16(static_cast<uint16_t>(channels * 2));
        u16(16);
        out.write("data", 4);
        u32(dataBytes);
        out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
        return path.string();
    }

    // The string carries its own length, so zero bytes inside it are written too. The temporary
    // stream closes at the end of its statement, which puts the file on disk before the path is
    // returned.
    std::string WriteBytes(const std::string& file, const std::string& bytes) {
        const fs::path path = m_dir / file;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path m_dir;
};

// ---- clips ---------------------------------------------------------------------------------------------

TEST(AudioClipTest, FromSamplesKeepsFramesAndResamplesToMixRate) {
    // 8821 samples in stereo make 4410 whole frames and one left over.
    auto same = AudioClip::FromSamples("a", std::vector<float>(2 * 4410 + 1, 0.1f), 2, kMixRate);
    EXPECT_EQ(same->Channels(), 2);
    EXPECT_EQ(same->Frames(), 4410) << "a trailing half frame is dropped";
    EXPECT_FLOAT_EQ(same->Length(), 0.1f);

    // A ramp at half the rate comes out twice as long with the midpoints filled in.
    auto half = AudioClip::FromSamples("ramp", {0.0f, 1.0f, 2.0f, 3.0f}, 1, kMixRate / 2);
    // Output frame i reads the source at i / 2, so frame 1 lies halfway between 0 and 1 and frame
    // 2 lands on the source's second sample.
    ASSERT_EQ(half->Frames(), 8);
    EXPECT_FLOAT_EQ(half->Samples()[1], 0.5f);
    EXPECT_FLOAT_EQ(half->Samples()[2], 1.0f);
    EXPECT_FLOAT_EQ(half->Length(), 8.0f / kMixRate);
}

TEST(AudioClipTest, UnplayableSampleLayoutsGiveNamedSilenceAndAWarning) {
    struct Case {
        int channels;
        int rate;
    };
    // Too many channels, no channels and no rate. The 300 samples divide evenly by three, so the
    // first case is turned down for its channel count and not for a leftover sample.
    for (const Case c : {Case{3, kMixRate}, Case{0, kMixRate}, Case{1, 0}}) {
        // Emptying the log for each case makes the count below belong to that case alone.
        LogCapture::Clear();
        auto clip = AudioClip::FromSamples("odd", std::vector<float>(300, 1.0f), c.channels, c.rate);
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Name(), "odd");
        EXPECT_FLOAT_EQ(clip->Length(), AudioClip::kFallbackSeconds);
        EXPECT_EQ(LogCapture::Count("\"odd\""), 1);
    }
}

TEST_F(AudioFileTest, LoadWavConvertsToFloatAtMixRate) {
    // 16-bit stereo at 22.05 kHz: left full positive, right half negative.
    std::vector<int16_t> pcm;
    // Each pass adds one frame, left then right. The rate is half the mix rate, so 100 frames
    // become 200.
    for (int i = 0; i < 100; ++i) {
        pcm.push_back(32767);
        pcm.push_back(-16384);
    }
    auto clip = AudioClip::LoadWav(WriteWav("Bling.wav", pcm, 2, 22050));
    EXPECT_EQ(clip->Name(), "Bling");
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Frames(), 200);
    // The tolerance leaves open whether full scale is 32767 or 32768: 32767 / 32768 is about
    // 0.99997.
    EXPECT_NEAR(clip->Samples()[0], 1.0f, 1e-3f);
    EXPECT_NEAR(clip->Samples()[1], -0.5f, 1e-3f);
}

TEST_F(AudioFileTest, UnreadableWavGivesNamedSilentClipAndOneWarning) {
    // A file that isn't there, one with the wrong header, and one that stops inside its format
    // chunk. The s suffix matters in the last: a plain literal would end at its first zero byte.
    const std::vector<std::string> paths = {
        (m_dir / "Missing.wav").string(),
        WriteBytes("Garbage.wav", "this is not a sound file at all, just text"),
        WriteBytes("Truncated.wav", "RIFF\x24\x00\x00\x00WAVEfmt "s),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        LogCapture::Clear();
        auto clip = AudioClip::LoadWav(path);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Name(), fs::path(path).stem().string());
        EXPECT_FLOAT_EQ(clip->Length(), AudioClip::kFallbackSeconds);
        for (float s : clip->Samples())
            ASSERT_EQ(s, 0.0f);
        EXPECT_EQ(LogCapture::Count(path), 1);

        // The stand-in plays and ends like any clip, so callers need no special case.
        Mixer mixer;
        NullAudioDevice device(mixer);
        VoiceId voice = mixer.Play(clip);
        EXPECT_TRUE(mixer.IsPlaying(voice));
        // Advancing by exactly the fallback length has to be enough to end it.
        device.Advance(AudioClip::kFallbackSeconds);
        EXPECT_FALSE(mixer.IsPlaying(voice));
    }
}

// ---- mixer clock ---------------------------------------------------------------------------------------

// Drives a mixer either by rendering or by the null device's clock arithmetic.
enum class Drive { Mix, Advance };

// Runs each test twice, once per way of moving the clock, so an expectation that holds for one
// must hold for the other.
class AudioClock : public ::testing::TestWithParam<Drive> {
protected:
    // Moves the mixer on by an exact number of output frames. Rendering goes through a buffer of
    // 512 stereo frames, so longer runs are cut up: 1000 becomes 512 + 488. The samples are thrown
    // away, since these tests look only at time and state.
    void Run(int frames) {
        if (GetParam() == Drive::Advance) {
            m_mixer.Advance(frames);
            return;
        }
        std::vector<float> out(512 * 2);
        while (frames > 0) {
            const int n = std::min(frames, 512);
            m_mixer.Mix(out.data(), n);
            frames -= n;
        }
    }

    Mixer m_mixer;
};

TEST_P(AudioClock, TimeAdvancesAndCanBeSet) {
    VoiceId voice = m_mixer.Play(OneSecond());
    EXPECT_FLOAT_EQ(m_mixer.GetTime(voice), 0.0f);
    Run(kMixRate / 4);
    EXPECT_FLOAT_EQ(m_mixer.GetTime(voice), 0.25f);
    EXPECT_DOUBLE_EQ(m_mixer.Clock(), 0.25);

    // An instrument joining in time: jump to another's time and carry on from there.
    m_mixer.SetTime(voice, 0.7f);
    // Allows one frame of error, as the requested time need not fall on a whole frame.
    EXPECT_NEAR(m_mixer.GetTime(voice), 0.7f, 1.0f / kMixRate);
    Run(kMixRate / 10);
    EXPECT_NEAR(m_mixer.GetTime(voice), 0.8f, 1.0f / kMixRate);

    // A negative time is held at the start and doesn't stop the voice or wrap it round.
    m_mixer.SetTime(voice, -3.0f);
    EXPECT_FLOAT_EQ(m_mixer.GetTime(voice), 0.0f);
}

TEST_P(AudioClock, OneShotEndsExactlyAtItsLengthOverPitch) {
    struct Case {
        float pitch;
        int framesToEnd; // output frames until the clip has played out
    };
    const int clipFrames = 1000;
    // The count is 1000 / pitch rounded up. At pitch 3, 333 frames reach position 999, which is
    // still inside the clip, so it takes a 334th.
    for (const Case c : {Case{1.0f, 1000}, Case{2.0f, 500}, Case{0.5f, 2000}, Case{3.0f, 334}}) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch);
        // The rows share one mixer, so it is emptied before each to keep the voice count below
        // meaningful.
        m_mixer.StopAll();
        VoiceId voice = m_mixer.Play(Constant("blip", 0.5f, clipFrames), 1.0f, c.pitch);
        // Stopping one frame short and then adding that frame catches an end that comes too early
        // as well as one that comes too late.
        Run(c.framesToEnd - 1);
        EXPECT_TRUE(m_mixer.IsPlaying(voice));
        Run(1);
        EXPECT_FALSE(m_mixer.IsPlaying(voice));
        EXPECT_EQ(m_mixer.ActiveVoices(), 0) << "an ended voice frees its slot";
        EXPECT_FLOAT_EQ(m_mixer.GetTime(voice), 0.0f);
    }
}

TEST_P(AudioClock, LoopWrapsAndKeepsPlaying) {
    VoiceId voice = m_mixer.Play(OneSecond(), 1.0f, 1.0f, true);
    Run(kMixRate + kMixRate / 4);
    EXPECT_TRUE(m_mixer.IsPlaying(voice));
    EXPECT_FLOAT_EQ(m_mixer.GetTime(voice), 0.25f);

    // On a loop a time past the end wraps, here 2.5 s to 0.5 s in a one-second clip. A one-shot
    // would stop instead.
    m_mixer.SetTime(voice, 2.5f);
    EXPECT_FLOAT_EQ(m_mixer.GetTime(voice), 0.5f);

    // Turning the loop off lets it run out at the end of the current pass.
    m_mixer.SetLoop(voice, false);
    Run(kMixRate / 2);
    EXPECT_FALSE(m_mixer.IsPlaying(voice));
}

TEST_P(AudioClock, PausedVoiceHoldsItsTime) {
    VoiceId voice = m_mixer.Play(OneSecond());
    Run(kMixRate / 10);
    m_mixer.Pause(voice);
    // A full second is more than the 0.9 s left, so the voice would have ended if time had passed
    // for it.
    Run(kMixRate);
    // IsPlaying is false for paused and ended voices alike; IsPaused tells them apart.
    EXPECT_FALSE(m_mixer.IsPlaying(voice));
    EXPECT_TRUE(m_mixer.IsPaused(voice));
    EXPECT_NEAR(m_mixer.GetTime(voice), 0.1f, 1e-6f);
    m_mixer.Resume(voice);
    Run(kMixRate / 10);
    EXPECT_TRUE(m_mixer.IsPlaying(voice));
    EXPECT_NEAR(m_mixer.GetTime(voice), 0.2f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Audio, AudioClock, ::testing::Values(Drive::Mix, Drive::Advance),
                         [](const auto& info) { return info.param == Drive::Mix ? "Mix" : "Advance"; });

// Plays the same clip in two mixers, renders one, only advances the other, and compares them after
// each buffer.
TEST(AudioMixerTest, RenderingAndClockArithmeticAgree) {
    struct Case {
        int clipFrames;
        float pitch;
        bool loop;
        float startAt;
    };
    // Odd pitches, wraps inside a buffer, and a clip shorter than one step at top pitch.
    for (const Case c :
         {Case{437, 1.37f, true, 0.0f}, Case{391, 0.913f, false, 0.01f}, Case{1090, 7.9f, true, 0.003f},
          Case{5, Mixer::kMaxPitch, true, 0.0f}, Case{400, 1.0001f, false, 0.0f}}) {
        SCOPED_TRACE(testing::Message()
                     << c.clipFrames << " frames at pitch " << c.pitch << (c.loop ? " loop" : ""));
        Mixer mixed, advanced;
        auto clip = Constant("x", 0.1f, c.clipFrames);
        VoiceId a = mixed.Play(clip, 1.0f, c.pitch, c.loop);
        VoiceId b = advanced.Play(clip, 1.0f, c.pitch, c.loop);
        mixed.SetTime(a, c.startAt);
        advanced.SetTime(b, c.startAt);
        // 333 frames don't line up with the clip lengths. At pitch 1.37 a buffer covers about 456
        // clip frames, so the 437-frame loop wraps within the first one.
        std::vector<float> out(2 * 333);
        for (int step = 0; step < 12; ++step) {
            mixed.Mix(out.data(), 333);
            advanced.Advance(333);
            ASSERT_EQ(mixed.IsPlaying(a), advanced.IsPlaying(b)) << "after " << step + 1 << " buffers";
            // Compared exactly, with no tolerance: a shortcut in Advance that rounds differently
            // from rendering frame by frame would show up here.
            ASSERT_EQ(mixed.GetTime(a), advanced.GetTime(b)) << "after " << step + 1 << " buffers";
        }
    }
}

// ---- mixer output --------------------------------------------------------------------------------------

TEST(AudioMixerTest, OverlappingOneShotsAreSummed) {
    Mixer mixer;
    auto shortClip = Constant("short", 0.25f, 100);
    auto longClip = Constant("long", 0.5f, 300);
    mixer.Play(shortClip);
    mixer.Play(longClip);
    mixer.Play(shortClip); // the same clip twice overlaps too
    std::vector<float> out(2 * 200);
    // The first 100 frames hold 0.25 + 0.5 + 0.25 = 1. Index 2 * 99 is the last frame of the short
    // clips and 2 * 100 the first one after them, as each frame takes two floats.
    mixer.Mix(out.data(), 200);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    EXPECT_FLOAT_EQ(out[2 * 99], 1.0f);
    EXPECT_FLOAT_EQ(out[2 * 100], 0.5f) << "the short ones have ended, the long one goes on";
    EXPECT_EQ(mixer.ActiveVoices(), 1);
}

TEST(AudioMixerTest, LoudSumIsClippedNotWrapped) {
    Mixer mixer;
    for (int i = 0; i < 4; ++i)
        mixer.Play(Constant("loud", -0.9f, 10));
    float out[2];
    // The sum is -3.6, which has to come out as the lowest sample value.
    mixer.Mix(out, 1);
    EXPECT_EQ(out[0], -1.0f);
}

TEST(AudioMixerTest, VolumeMasterAndPanScaleTheMix) {
    struct Case {
        float volume;
        float master;
        float pan;
        float left;
        float right;
    };
    // Pan turns down only the side it moves away from: 0.5 halves the left to 0.4 and leaves the
    // right at 0.8. Volume 2 is held at 1, since doubling would give 1.6 and clip to 1.0, not the
    // expected 0.8.
    for (const Case c : {Case{1.0f, 1.0f, 0.0f, 0.8f, 0.8f}, Case{0.5f, 1.0f, 0.0f, 0.4f, 0.4f},
                         Case{0.5f, 0.5f, 0.0f, 0.2f, 0.2f}, Case{1.0f, 1.0f, -1.0f, 0.8f, 0.0f},
                         Case{1.0f, 1.0f, 0.5f, 0.4f, 0.8f}, Case{2.0f, 1.0f, 0.0f, 0.8f, 0.8f}}) {
        SCOPED_TRACE(testing::Message()
                     << "volume " << c.volume << " master " << c.master << " pan " << c.pan);
        Mixer mixer;
        mixer.SetMasterVolume(c.master);
        VoiceId voice = mixer.Play(Constant("tone", 0.8f, 64), c.volume);
        mixer.SetPan(voice, c.pan);
        float out[2];
        mixer.Mix(out, 1);
        EXPECT_FLOAT_EQ(out[0], c.left);
        EXPECT_FLOAT_EQ(out[1], c.right);
    }
}

TEST(AudioMixerTest, SetVolumeAndPauseApplyToTheNextBuffer) {
    Mixer mixer;
    VoiceId voice = mixer.Play(Constant("tone", 0.8f, 64));
    float out[2];
    // Takes full effect on the first frame, 0.8 * 0.25 = 0.2, with no fade from the old volume.
    mixer.SetVolume(voice, 0.25f);
    mixer.Mix(out, 1);
    EXPECT_FLOAT_EQ(out[0], 0.2f);
    mixer.Pause(voice);
    mixer.Mix(out, 1);
    EXPECT_EQ(out[0], 0.0f);
}

// At pitch 0.5 the read positions are 0, 0.5, 1, 1.5. For the samples 0 and 1, position 1.5 has no
// right neighbour: a one-shot repeats the 1, while a loop blends it with the first sample to 0.5.
TEST(AudioMixerTest, SlowPitchInterpolatesBetweenSamples) {
    struct Case {
        const char* what;
        std::vector<float> samples;
        int channels;
        bool loop;
        std::vector<float> out; // stereo frames at pitch 0.5
    };
    const Case cases[] = {
        {"stereo keeps its sides",
         {0.0f, 1.0f, 0.5f, 0.0f, 1.0f, -1.0f},
         2,
         false,
         {0, 1, 0.25f, 0.5f, 0.5f, 0}},
        {"a one-shot holds its last sample", {0.0f, 1.0f}, 1, false, {0, 0, 0.5f, 0.5f, 1, 1, 1, 1}},
        {"a loop blends back into its start", {0.0f, 1.0f}, 1, true, {0, 0, 0.5f, 0.5f, 1, 1, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer mixer;
        mixer.Play(AudioClip::FromSamples("clip", c.samples, c.channels, kMixRate), 1.0f, 0.5f, c.loop);
        std::vector<float> out(c.out.size());
        // Mix counts stereo frames, hence half the number of floats.
        mixer.Mix(out.data(), static_cast<int>(out.size() / 2));
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_FLOAT_EQ(out[i], c.out[i]) << "sample " << i;
    }
}

// ---- handles -------------------------------------------------------------------------------------------

TEST(AudioMixerTest, StaleHandleCannotTouchTheVoiceThatReusedItsSlot) {
    // With a single slot, the second Play can only get the slot that the first gave up.
    Mixer mixer(1);
    VoiceId first = mixer.Play(OneSecond("first"));
    mixer.Stop(first);
    EXPECT_FALSE(mixer.IsPlaying(first));
    VoiceId second = mixer.Play(OneSecond("second"));
    // The premise of the test: both handles share an index, so the mixer needs more than the index
    // to tell them apart.
    ASSERT_EQ(second.index, first.index);
    mixer.Stop(first);
    mixer.SetVolume(first, 0.0f);
    EXPECT_TRUE(mixer.IsPlaying(second));
    float out[2];
    mixer.Mix(out, 1);
    // Still at full level, so the volume of 0 sent through the old handle was ignored.
    EXPECT_FLOAT_EQ(out[0], 0.5f);
}

// Play reports failure through an invalid handle, whether the clip is null, empty or has no free
// voice. Calls on such a handle do nothing and read as zero.
TEST(AudioMixerTest, NothingToPlayGivesAnInvalidHandle) {
    Mixer mixer(1);
    EXPECT_FALSE(mixer.Play(nullptr).Valid());
    EXPECT_FALSE(mixer.Play(AudioClip::FromSamples("empty", {}, 1, kMixRate)).Valid());
    const VoiceId none;
    EXPECT_FALSE(mixer.IsPlaying(none));
    EXPECT_EQ(mixer.GetTime(none), 0.0f);
    mixer.SetTime(none, 1.0f); // harmless

    // Takes the only slot, so the next two calls fail for lack of a voice.
    ASSERT_TRUE(mixer.Play(OneSecond()).Valid());
    LogCapture::Clear();
    EXPECT_FALSE(mixer.Play(OneSecond("extra")).Valid());
    EXPECT_FALSE(mixer.Play(OneSecond("extra")).Valid());
    EXPECT_EQ(LogCapture::Count("voices are busy"), 1) << "a burst of taps warns once";
}

TEST(AudioMixerTest, OneShotSetPastItsEndStops) {
    Mixer mixer;
    VoiceId voice = mixer.Play(OneSecond());
    // 1.0 is exactly the clip's length, and the end itself already counts as past it.
    mixer.SetTime(voice, 1.0f);
    EXPECT_FALSE(mixer.IsPlaying(voice));
}

// ---- devices -------------------------------------------------------------------------------------------

TEST(AudioDeviceTest, NullDeviceLogsWhatStartedWhenAndHowLoud) {
    Mixer mixer;
    NullAudioDevice device(mixer);
    VoiceId pickVoice = mixer.Play(OneSecond("Pick"));
    // Each call is worth 735 frames at the mix rate. Any rounding in turning seconds into frames
    // must not build up over the thirty calls.
    for (int frame = 0; frame < 30; ++frame)
        device.Advance(1.0 / 60.0);
    mixer.Play(OneSecond("JumperLoop"), 0.4f, 1.5f, true);
    ASSERT_EQ(device.Started().size(), 2u);
    const PlayRecord& pick = device.Started()[0];
    EXPECT_EQ(pick.clip, "Pick");
    EXPECT_EQ(pick.time, 0.0);
    EXPECT_EQ(pick.volume, 1.0f);
    EXPECT_FALSE(pick.loop);
    const PlayRecord& loop = device.Started()[1];
    EXPECT_EQ(loop.clip, "JumperLoop");
    EXPECT_NEAR(loop.time, 0.5, 1.0 / kMixRate) << "thirty 60 Hz frames add up with no drift";
    EXPECT_EQ(loop.volume, 0.4f);
    EXPECT_EQ(loop.pitch, 1.5f);
    EXPECT_TRUE(loop.loop);
    // The voice's own time has to agree with the clock that stamped the second record.
    EXPECT_NEAR(mixer.GetTime(pickVoice), 0.5f, 1.0f / kMixRate);

    device.ClearStarted();
    EXPECT_TRUE(device.Started().empty());
}

TEST(AudioDeviceTest, NullDeviceStopsListeningWhenDestroyed) {
    Mixer mixer;
    {
        // The inner scope destroys the device while the mixer lives on, so the device has to
        // detach itself.
        NullAudioDevice device(mixer);
        EXPECT_TRUE(device.IsHeadless());
    }
    mixer.Play(OneSecond()); // must not reach the destroyed device
    EXPECT_EQ(mixer.ActiveVoices(), 1);
}

TEST(AudioDeviceTest, SdlDeviceThatCannotOpenFallsBackToSilence) {
    // SDL picks its driver when audio starts, so the variable set below would have no effect if
    // audio were already running.
    if (SDL_WasInit(SDL_INIT_AUDIO)) GTEST_SKIP() << "SDL audio already running in this process";
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("SDL_AUDIODRIVER", "kivo_no_such_driver", 1);
    Mixer mixer;
    LogCapture::Clear();
    auto device = SdlAudioDevice::Open(mixer);
    // Restored right after Open and before the first ASSERT, which would leave the function on
    // failure and pass the made-up driver on to later tests.
    if (saved) {
        setenv("SDL_AUDIODRIVER", saved->c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->IsHeadless());
    EXPECT_EQ(LogCapture::Count("kivo_no_such_driver"), 1) << "SDL's reason is passed on";
    VoiceId voice = mixer.Play(OneSecond());
    // The fallback still has to move the mixer's clock: one second ends the one-second clip.
    device->Advance(1.0);
    EXPECT_FALSE(mixer.IsPlaying(voice));
}

} // namespace
} // namespace engine
