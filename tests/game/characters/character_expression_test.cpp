/*
 * Tests a doll's face: expressions shown after a delay or at once, their voices, the crumbs of
 * eating, the mouth pictures, the blink and the jump sound. An expression sets the current emotion
 * and the mouth animator's state and plays a voice if the doll has one; the emotion turns neutral
 * when that voice ends, or after a fixed time without one. The tests step time to just before and
 * just after these limits. The fixture gives a voice to two types only, so the silent path can be
 * tested on the same doll.
 */
#include <gtest/gtest.h>

#include "engine/scene/state_dump.h"
#include "game/characters/character_rig.h"

namespace kivo {
namespace {

using test::CharacterTest;

/// A doll with one short voice clip per expression it has a sound for.
class ExpressionTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        m_Doll = MakeDoll(0, "Mia");
        // Four entries give two kinds of silence: Open has an entry with no sounds in it, while
        // types past the end have no entry at all.
        m_Doll->m_EmotionSound.resize(4); // Neutral, Smile, Open, Eat: nothing for Laugh and beyond
        for (int type : {1, 3}) {
            m_Doll->m_EmotionSound[size_t(type)].m_Sounds.resize(1);
            // The clips are called Voice1 and Voice3 after the type's number, so a test can count
            // them by name.
            m_Doll->m_EmotionSound[size_t(type)].m_Sounds[0].SetAsset(
                test::Clip("Voice" + std::to_string(type), kClipSeconds));
        }
    }

    engine::Animator* Mouth() const { return m_Doll->m_EmotionsPlayer.Get(); }
    engine::ParticleSystem* Crumbs() const { return m_Doll->m_MouthParticle.Get(); }

    // Must stay longer than kExpressionDelay plus 0.05, because ADollNeverSpeaksOverItself still
    // expects an immediate voice to be playing after that time.
    static constexpr float kClipSeconds = 0.5f;
    Character* m_Doll = nullptr;
};

TEST_F(ExpressionTest, AnExpressionShowsAfterItsDelayWithItsSoundThenTurnsNeutralWhenTheSoundEnds) {
    // The all-zero colour means that no crumb colour is given.
    m_Doll->PlayFacialExpression(ExpressionType::Smile, engine::Color(0, 0, 0, 0));
    R().StepSeconds(Character::kExpressionDelay - 0.05f);
    EXPECT_EQ(m_Doll->m_CurrentEmotion, ExpressionType::Neutral);
    EXPECT_FALSE(m_Doll->IsPlayingSound());
    // The step before ended 0.05 s short of the delay; this one goes 0.05 s past it.
    R().StepSeconds(0.1f);
    EXPECT_EQ(m_Doll->m_CurrentEmotion, ExpressionType::Smile);
    EXPECT_TRUE(Mouth()->IsInState(0, "Smile"));
    ASSERT_TRUE(m_Doll->IsPlayingSound());
    EXPECT_EQ(test::CountClip(W(), "Voice1"), 1);
    R().StepSeconds(kClipSeconds + 0.05f);
    EXPECT_EQ(m_Doll->m_CurrentEmotion, ExpressionType::Neutral);
    EXPECT_FALSE(m_Doll->IsPlayingSound());
    EXPECT_TRUE(Mouth()->IsInState(0, "Smile")); // the mouth finds its own way back
}

TEST_F(ExpressionTest, ANewExpressionStopsTheSoundOfTheLast) {
    m_Doll->PlayFacialExpressionFast(ExpressionType::Smile, engine::Color(0, 0, 0, 0));
    ASSERT_TRUE(m_Doll->IsPlayingSound());
    // Open has no voice of its own, and one frame is far less than the delay. Silence here shows
    // that the request itself stops the old voice, not the later change of face.
    m_Doll->PlayFacialExpression(ExpressionType::Open, engine::Color(0, 0, 0, 0));
    Frames(1);
    EXPECT_FALSE(m_Doll->IsPlayingSound());
    m_Doll->PlayFacialExpressionFast(ExpressionType::Smile, engine::Color(0, 0, 0, 0));
    m_Doll->StopSound();
    Frames(1);
    EXPECT_FALSE(m_Doll->IsPlayingSound());
}

TEST_F(ExpressionTest, TheEndOfAnOlderSoundDoesNotCutANewerExpressionShort) {
    m_Doll->PlayFacialExpressionFast(ExpressionType::Smile, engine::Color(0, 0, 0, 0));
    // With a clip of 0.5 s the smile runs 0.3 s before Eat starts. After another 0.3 s the smile's
    // end at 0.5 s has passed, while Eat is only 0.3 s old. The last 0.25 s takes Eat to 0.55 s,
    // past its own end.
    R().StepSeconds(kClipSeconds * 0.6f);
    m_Doll->PlayFacialExpressionFast(ExpressionType::Eat, engine::Color(0, 0, 0, 0));
    R().StepSeconds(kClipSeconds * 0.6f); // the smile's voice would have ended by now
    EXPECT_EQ(m_Doll->m_CurrentEmotion, ExpressionType::Eat);
    R().StepSeconds(kClipSeconds * 0.5f);
    EXPECT_EQ(m_Doll->m_CurrentEmotion, ExpressionType::Neutral);
}

// Two expressions asked within the delay: the later one's voice replaces the earlier, never on top.
TEST_F(ExpressionTest, ADollNeverSpeaksOverItself) {
    for (const bool laterIsFast : {false, true}) {
        SCOPED_TRACE(laterIsFast ? "then one at once" : "then another delayed one");
        m_Doll->PlayFacialExpression(ExpressionType::Smile, engine::Color(0, 0, 0, 0));
        R().StepSeconds(0.1f);
        if (laterIsFast)
            m_Doll->PlayFacialExpressionFast(ExpressionType::Eat, engine::Color(0, 0, 0, 0));
        else
            m_Doll->PlayFacialExpression(ExpressionType::Eat, engine::Color(0, 0, 0, 0));
        // Long enough for the first, delayed Smile to have started as well, had the second request
        // not cancelled it.
        R().StepSeconds(Character::kExpressionDelay + 0.05f);
        EXPECT_EQ(engine::DumpSounds(W()).size(), 1u) << engine::DumpSounds(W()).dump();
        EXPECT_TRUE(m_Doll->IsPlayingSound());
        // Lets the voice run out, so that the second pass starts from silence.
        R().StepSeconds(kClipSeconds + 0.1f);
        EXPECT_FALSE(m_Doll->IsPlayingSound());
    }
}

struct SilentCase {
    const char* name;
    ExpressionType type;
};

class SilentExpressionTest : public ExpressionTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentExpressionTest, WithoutASoundTheDollStillShowsItAndSaysSoOnce) {
    const ExpressionType type = GetParam().type;
    // The name serves both as the animator state and as the end of the logged message.
    const std::string name(ExpressionName(type));
    // Two rounds, because the expression must show each time while the message comes only the
    // first time.
    for (int i = 0; i < 2; ++i) {
        m_Doll->PlayFacialExpression(type, engine::Color(0, 0, 0, 0));
        R().StepSeconds(Character::kExpressionDelay + 0.05f);
        EXPECT_EQ(m_Doll->m_CurrentEmotion, type);
        EXPECT_TRUE(Mouth()->IsInState(0, name));
        EXPECT_FALSE(m_Doll->IsPlayingSound());
        // The face has already been showing for about 0.05 s, so this step ends just past its
        // time.
        R().StepSeconds(Character::kSilentExpressionSeconds);
        EXPECT_EQ(m_Doll->m_CurrentEmotion, ExpressionType::Neutral);
    }
    EXPECT_EQ(engine::LogCapture::Count("no sound on Mia type " + name), 1);
    // The immediate path shares the same memory of what was logged. The shorter text in the last
    // check would also count a message about another type.
    m_Doll->PlayFacialExpressionFast(type, engine::Color(0, 0, 0, 0));
    EXPECT_EQ(m_Doll->m_CurrentEmotion, type);
    EXPECT_EQ(engine::LogCapture::Count("no sound on Mia"), 1);
}

INSTANTIATE_TEST_SUITE_P(Character, SilentExpressionTest,
                         ::testing::Values(SilentCase{"EmptyList", ExpressionType::Open},
                                           SilentCase{"NoListForTheType", ExpressionType::Drink},
                                           SilentCase{"NoListAtAllPastTheEnd", ExpressionType::Laugh}),
                         [](const auto& info) { return std::string(info.param.name); });

// Neutral has an entry without sounds, just as Open does, yet it must not be reported as missing a
// voice.
TEST_F(ExpressionTest, NeutralPlaysNoSoundAndLogsNothing) {
    m_Doll->PlayFacialExpression(ExpressionType::Neutral, engine::Color(0, 0, 0, 0));
    R().StepSeconds(Character::kExpressionDelay + 0.05f);
    EXPECT_TRUE(Mouth()->IsInState(0, "Neutral"));
    EXPECT_FALSE(m_Doll->IsPlayingSound());
    EXPECT_FALSE(engine::LogCapture::Contains("no sound on"));
}

TEST_F(ExpressionTest, EatingRunsTheCrumbsInTheFoodsColourForOneSecond) {
    const engine::Color own = engine::Color(0.2f, 0.4f, 0.6f, 1);
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "at once" : "delayed");
        // Restored on each pass, or the second could find the juice colour left over from the
        // first.
        Crumbs()->SetStartColor(own);
        const engine::Color juice(1, 0.5f, 0, 1);
        if (fast)
            m_Doll->PlayFacialExpressionFast(ExpressionType::Eat, juice);
        else
            m_Doll->PlayFacialExpression(ExpressionType::Eat, juice);
        R().StepSeconds(fast ? 0.05f : Character::kExpressionDelay + 0.05f);
        EXPECT_TRUE(Crumbs()->EmissionEnabled());
        EXPECT_EQ(Crumbs()->main.startColor.color, juice);
        EXPECT_EQ(m_Doll->m_CurrentEmotion, ExpressionType::Eat);
        R().StepSeconds(Character::kEatParticleSeconds);
        EXPECT_FALSE(Crumbs()->EmissionEnabled());
    }
    Crumbs()->SetStartColor(own);
    m_Doll->EnableMouthParticles(engine::Color(0, 0, 0, 0));
    EXPECT_TRUE(Crumbs()->EmissionEnabled());
    EXPECT_EQ(Crumbs()->main.startColor.color, own); // all zero: the crumbs keep their colour
    m_Doll->DisableMouthParticles();
    EXPECT_FALSE(Crumbs()->EmissionEnabled());
}

TEST_F(ExpressionTest, AMissingMouthPictureIsNoneWithOneWarning) {
    // Two slots, both without a picture.
    m_Doll->m_MouthSprites.resize(2);
    // The message comes once for each index: -1, 2, 7 and 1 make four, and the repeated 2 adds
    // none. Index 1 is inside the list but its slot is empty, so it is reported too.
    for (const int index : {-1, 2, 7, 2, 1})
        EXPECT_EQ(m_Doll->MouthSprite(index), nullptr) << index;
    EXPECT_EQ(engine::LogCapture::Count("no mouth sprite 2 of 2"), 1);
    EXPECT_EQ(engine::LogCapture::Count("'Game/House/Floor0/Mia': no mouth sprite"), 4);
}

TEST_F(ExpressionTest, TheEyesCloseOnceForOneAndAHalfSeconds) {
    engine::Animator* eyes = m_Doll->EyesAnimator();
    // This close ends by itself after kBlinkSeconds, whereas CloseEyes further down holds until
    // OpenEyes is called.
    m_Doll->CloseEyesOneTime();
    EXPECT_TRUE(eyes->GetBool("Close"));
    R().StepSeconds(Character::kBlinkSeconds - 0.05f);
    EXPECT_TRUE(eyes->GetBool("Close"));
    R().StepSeconds(0.1f);
    EXPECT_FALSE(eyes->GetBool("Close"));
    m_Doll->CloseEyes();
    EXPECT_TRUE(eyes->GetBool("Close"));
    m_Doll->OpenEyes();
    EXPECT_FALSE(eyes->GetBool("Close"));
}

TEST_F(ExpressionTest, AJumpSoundsOneOfTheTwoTrampolines) {
    // No time is stepped in the loop, so no clip can run out before the count. With an even
    // choice, one of the two getting five or fewer of 40 is about a one in 700,000 chance.
    for (int i = 0; i < 40; ++i) {
        engine::AnimationEventArg arg;
        arg.intValue = i;
        EXPECT_TRUE(engine::AnimationEvents::Send(*m_Doll->Owner(), "JumpSound", arg));
    }
    // An event the doll does not handle is reported as not taken.
    EXPECT_FALSE(engine::AnimationEvents::Send(*m_Doll->Owner(), "Wave", {}));
    const int one = test::CountClip(W(), "Trampoline"), two = test::CountClip(W(), "Trampoline2");
    EXPECT_EQ(one + two, 40);
    EXPECT_GT(one, 5);
    EXPECT_GT(two, 5);
}

} // namespace
} // namespace kivo
