/*
 * Drives audio sources through a headless world, where stepping frames moves playback along and
 * the tests read back times, voice counts and started sounds. Synthetic clips of known length make
 * each end predictable at 60 frames a second.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "support/headless_fixture.h"

using namespace engine;

namespace {
using AudioSourceTest = HeadlessTest;
// Mono at the mix rate, so the sample count is simply seconds times kMixRate.
std::shared_ptr<AudioClip> Tone(const char* name, float seconds) {
    return AudioClip::FromSamples(name, std::vector<float>(size_t(seconds * kMixRate), 0.25f), 1, kMixRate);
}
} // namespace

TEST_F(AudioSourceTest, PlaybackTimeFollowsTheFrameClockAndCanBeSet) {
    auto* src = W().CreateObject("Radio")->AddComponent<AudioSource>();
    src->SetClip(Tone("tone", 2.0f));
    src->Play();
    Frames(30);
    EXPECT_NEAR(src->GetTime(), 0.5f, 0.002f);
    src->SetTime(1.5f);
    Frames(15);
    EXPECT_NEAR(src->GetTime(), 1.75f, 0.002f);
    // Twenty more frames bring 1.75 s to about 2.08 s, past the end.
    Frames(20);
    EXPECT_FALSE(src->IsPlaying()) << "a 2 s clip has ended";
    auto& started = AudioModule::Of(W()).Started();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].clip, "tone");
}

TEST_F(AudioSourceTest, DeactivationStopsTheSoundAndOneShotsOverlap) {
    SceneObject* o = W().CreateObject("Radio");
    auto* src = o->AddComponent<AudioSource>();
    src->SetClip(Tone("loop", 0.5f));
    src->SetLoop(true);
    src->Play();
    src->PlayOneShot(Tone("bling", 0.2f), 0.5f);
    src->PlayOneShot(Tone("bling", 0.2f), 0.5f);
    EXPECT_EQ(AudioModule::Of(W()).GetMixer().ActiveVoices(), 3);
    // One second outlasts both 0.2 s one-shots, leaving only the loop's voice out of three.
    Frames(60);
    EXPECT_TRUE(src->IsPlaying()) << "loops keep going";
    EXPECT_EQ(AudioModule::Of(W()).GetMixer().ActiveVoices(), 1);
    o->SetActive(false);
    EXPECT_FALSE(src->IsPlaying());
}

TEST_F(AudioSourceTest, MissingClipPlaysSilenceWithOneWarning) {
    auto* src = W().CreateObject("Radio")->AddComponent<AudioSource>();
    src->m_Clip.SetName("no/such/sound");
    src->Play();
    // The second Play fails in the same way but must not log again.
    src->Play();
    EXPECT_EQ(LogCapture::Count("no/such/sound"), 1);
}
