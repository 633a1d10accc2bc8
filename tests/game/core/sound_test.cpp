/*
 * Exercises the sound service and the sound components without a real listener: what was heard is
 * read from the audio module's list of started clips, and time moves only when frames are stepped.
 * The service finds a clip by using the sound type as an index into its clip list, then plays it
 * at once, after a delay, or on an object of its own. Later tests cover instruments that share a
 * playback time, touchable props that ring, a list that hands out clips in turn, and volume by
 * distance.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/asset.h"
#include "engine/render/camera.h"
#include "game/core/sound_components.h"
#include "game/core/sound_manager.h"
#include "support/headless_fixture.h"

using namespace engine;
using kivo::SoundManager;
using kivo::SoundType;

namespace {

// Makes a clip of a known length: 2 s gives 2 * kMixRate samples, all 0.25. Tests that depend on
// when a clip ends use this rather than a sound file.
std::shared_ptr<AudioClip> Tone(const std::string& name, float seconds) {
    return AudioClip::FromSamples(name, std::vector<float>(size_t(seconds * kMixRate), 0.25f), 1, kMixRate);
}

class SoundTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        AudioModule::Of(W()); // the audio clock runs from the scene's start, as in the game
        SceneObject* o = W().CreateObject("Sounds");
        o->AddComponent<AudioSource>();
        m_Sounds = o->AddComponent<SoundManager>();
        // The clip list is filled before Init, so the service starts with its full table.
        m_Sounds->UseDefaultSounds();
        m_Sounds->Init();
    }

    // Names come out in the order in which the clips started, and repeats are kept.
    std::vector<std::string> StartedClips() {
        std::vector<std::string> out;
        for (const auto& r : AudioModule::Of(W()).Started())
            out.push_back(r.clip);
        return out;
    }

    SoundManager* m_Sounds = nullptr;
};

} // namespace

TEST_F(SoundTest, EverySoundTypeHasASynthesisedClipUnderItsName) {
    const auto table = SoundManager::DefaultSoundTable();
    ASSERT_EQ(table.size(), size_t(kivo::kSoundTypeCount));
    // Spot checks along the table: the index order is what the scene's clip list relies on.
    const std::pair<int, const char*> spots[] = {
        {0, "Pick"},  {7, "DrppMetal"},    {26, "Bling"},         {53, "Water"},
        {54, "None"}, {55, "PickBottle1"}, {73, "FoodExchanger"}, {84, "GiftBoxPopUp"}};
    for (const auto& [index, name] : spots)
        EXPECT_EQ(table[size_t(index)].Name(), name) << index;
    // The loop covers None too: it has a name and a file like the rest, although playing it does
    // nothing.
    for (int i = 0; i < kivo::kSoundTypeCount; ++i) {
        EXPECT_FALSE(AssetDatabase::FindFile("audio/" + table[size_t(i)].Name() + ".wav").empty())
            << table[size_t(i)].Name();
    }
}

TEST_F(SoundTest, NonePlaysNothingAndRaisesNothing) {
    m_Sounds->PlayOneShot(SoundType::None);
    // The delayed call would be due after 6 frames, so the 20 frames below would show it if it had
    // been queued.
    m_Sounds->PlayOneShot(SoundType::None, 0.1f);
    EXPECT_EQ(m_Sounds->CreateAudioShot(SoundType::None), nullptr);
    Frames(20);
    EXPECT_TRUE(StartedClips().empty());
    EXPECT_TRUE(LogCapture::Lines().empty());
}

TEST_F(SoundTest, OneShotsPlayTheirTypesClipAndOverlap) {
    m_Sounds->PlayOneShot(SoundType::Pick);
    m_Sounds->PlayOneShot(SoundType::Pick);
    m_Sounds->PlayOneShot(SoundType::DrppMetal);
    EXPECT_EQ(StartedClips(), (std::vector<std::string>{"Pick", "Pick", "DrppMetal"}));
    // Three voices are active at once, so the second Pick did not cut off the first.
    EXPECT_EQ(AudioModule::Of(W()).GetMixer().ActiveVoices(), 3);
}

TEST_F(SoundTest, DelayedOneShotStartsHalfASecondLater) {
    m_Sounds->PlayOneShot(SoundType::Bling, 0.5f);
    // The delay is 30 frames long. Nothing has started after 29, and after 31 it has; the
    // tolerance on the start time is one and a half frames.
    Frames(29);
    EXPECT_TRUE(StartedClips().empty()) << "not before 0.5 s";
    Frames(2);
    ASSERT_EQ(StartedClips(), std::vector<std::string>{"Bling"});
    EXPECT_NEAR(AudioModule::Of(W()).Started()[0].time, 0.5, 1.5 / 60);
}

TEST_F(SoundTest, DelayedOneShotIsDroppedWhenTheServiceIsSwitchedOff) {
    m_Sounds->PlayOneShot(SoundType::Bling, 0.5f);
    Frames(10);
    // Ten frames pass before the switch-off and 40 after the switch-on, 50 in all against a delay
    // of 30. A shot that was merely paused would therefore have played by the end; it has to be
    // dropped.
    m_Sounds->Owner()->SetActive(false);
    Frames(40);
    m_Sounds->Owner()->SetActive(true);
    Frames(40);
    EXPECT_TRUE(StartedClips().empty());
}

TEST_F(SoundTest, MissingClipIsReportedOnceNamingTheField) {
    // Only indices 0 to 2 remain, so Bling, at 26, lies past the end. Both calls must stay silent,
    // and the second must not log again.
    m_Sounds->m_Sounds.resize(3); // a scene that lists too few clips
    m_Sounds->PlayOneShot(SoundType::Bling);
    m_Sounds->PlayOneShot(SoundType::Bling);
    EXPECT_TRUE(StartedClips().empty());
    EXPECT_EQ(LogCapture::Count("\"m_Sounds\" has no clip for sound 26 (Bling)"), 1);
}

TEST_F(SoundTest, SoundObjectKeepsTheTemplatesSettingsAndGoesWhenItsClipEnds) {
    SceneObject* tmpl = W().CreateObject("AudioShot");
    auto* tmplSource = tmpl->AddComponent<AudioSource>();
    tmplSource->m_Volume = 0.3f;
    // The copy has to play even though its template is inactive, and the template's volume of 0.3
    // must carry over.
    tmpl->SetActive(false); // kept off in the scene
    m_Sounds->m_AudioShot = tmpl;
    AssetDatabase::Add(AudioClip::kAssetKind, "TwoSeconds", Tone("TwoSeconds", 2.0f));
    // Water's entry now names the registered 2 s clip, so the lifetime of the sound object is
    // known exactly.
    m_Sounds->m_Sounds[size_t(SoundType::Water)].SetName("TwoSeconds");

    // A Ref turns false once its object is destroyed, so the test can ask about the shot after it
    // has gone.
    Ref<SceneObject> shot = m_Sounds->CreateAudioShot(SoundType::Water);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Parent(), m_Sounds->Owner());
    EXPECT_TRUE(shot->GetComponent<AudioSource>()->IsPlaying());
    ASSERT_EQ(StartedClips(), std::vector<std::string>{"TwoSeconds"});
    EXPECT_FLOAT_EQ(AudioModule::Of(W()).Started()[0].volume, 0.3f);

    Frames(114); // 1.9 s
    EXPECT_TRUE(shot);
    // That makes 121 frames, just over the 2 s of the clip.
    Frames(7);
    EXPECT_FALSE(shot) << "gone once the 2 s clip has played";
    AssetDatabase::ClearCache();
}

TEST_F(SoundTest, SoundObjectForAMissingClipIsNotMade) {
    const int children = m_Sounds->Owner()->ChildCount();
    // A null clip gives no object, and no empty child is left behind on the service.
    EXPECT_EQ(m_Sounds->CreateAudioShot(std::shared_ptr<AudioClip>()), nullptr);
    EXPECT_EQ(m_Sounds->Owner()->ChildCount(), children);
}

TEST_F(SoundTest, InstrumentsJoinAtTheFirstOnesPlaybackTime) {
    // With no instrument registered there is nothing to join, and the offset is 0.
    EXPECT_EQ(m_Sounds->GetInstrumentDelta(), 0.0f);

    auto makeInstrument = [&](const char* name) {
        SceneObject* o = W().CreateObject(name);
        auto* src = o->AddComponent<AudioSource>();
        src->SetClip(Tone(name, 4.0f));
        src->Play();
        return o;
    };
    SceneObject* drums = makeInstrument("Drums");
    m_Sounds->AddInstrument(drums);
    Frames(30);
    SceneObject* piano = makeInstrument("Piano");
    m_Sounds->AddInstrument(piano);
    Frames(30);
    EXPECT_EQ(m_Sounds->m_InstrumentCount, 2);
    // The drums have played 60 frames and the piano 30. The offset follows the one registered
    // first: 1.0 s, not 0.5 s.
    EXPECT_NEAR(m_Sounds->GetInstrumentDelta(), 1.0f, 0.01f) << "the drums started first";

    // With the drums gone the piano becomes the reference, at 0.5 s. Removing the drums twice must
    // not lower the count twice, or the piano would be lost from it.
    m_Sounds->RemoveInstrument(drums);
    m_Sounds->RemoveInstrument(drums); // not registered any more: nothing changes
    EXPECT_EQ(m_Sounds->m_InstrumentCount, 1);
    EXPECT_NEAR(m_Sounds->GetInstrumentDelta(), 0.5f, 0.01f);
    m_Sounds->RemoveInstrument(piano);
    EXPECT_EQ(m_Sounds->m_InstrumentCount, 0);
    EXPECT_EQ(m_Sounds->GetInstrumentDelta(), 0.0f);
}

TEST_F(SoundTest, TouchableSoundObjectsPlayTheirOwnSource) {
    SceneObject* receiver = W().CreateObject("Receiver");
    SceneObject* bell = W().CreateObject("Bell");
    bell->AddComponent<AudioSource>()->SetClip(Tone("Ding", 0.3f));
    auto* onClick = bell->AddComponent<kivo::SoundObject>();
    SceneObject* horn = W().CreateObject("Horn");
    horn->AddComponent<AudioSource>()->SetClip(Tone("Honk", 0.3f));
    auto* onDown = horn->AddComponent<kivo::SoundDownObject>();
    Frames(1);

    // Each event records which sounds had started by the time it ran.
    std::vector<std::string> heardAtClick, heardAtDown;
    // Each callback takes a snapshot of the started clips, which shows whether the sound came
    // before or after the events.
    onClick->AddEvent(
        kivo::ActionType::Click, receiver, [&] { heardAtClick = StartedClips(); }, 100);
    onDown->AddEvent(
        kivo::ActionType::Down, receiver, [&] { heardAtDown = StartedClips(); }, 100);

    const glm::vec3 finger(640, 360, 0);
    onClick->ActionDown(finger);
    EXPECT_TRUE(StartedClips().empty()) << "a touch alone does not ring the bell";
    // The bell rings on the click, after its events, so the snapshot is empty while the list
    // already holds "Ding". The horn below works the other way round and rings on the touch
    // itself.
    onClick->ActionClick(finger);
    EXPECT_TRUE(heardAtClick.empty()) << "the click events run before the sound";
    EXPECT_EQ(StartedClips(), std::vector<std::string>{"Ding"});

    onDown->ActionDown(finger);
    EXPECT_EQ(heardAtDown, (std::vector<std::string>{"Ding", "Honk"})) << "the horn sounds before its events";
}

TEST(SoundListTest, HandsOutClipsInTurnStartingWithTheFirst) {
    kivo::SoundList list;
    // An empty list gives null instead of indexing into nothing. After the last clip the turn goes
    // back to the first, so the fourth call returns "One".
    EXPECT_EQ(list.GetSound(), nullptr);
    for (const char* n : {"One", "Two", "Three"})
        list.m_Sounds.emplace_back(Tone(n, 0.1f));
    std::vector<std::string> got;
    for (int i = 0; i < 5; ++i)
        got.push_back(list.GetSound()->Name());
    EXPECT_EQ(got, (std::vector<std::string>{"One", "Two", "Three", "One", "Two"}));
}

using SoundControllerTest = HeadlessTest;

TEST_F(SoundControllerTest, VolumeFallsFromFiveToFifteenUnitsFromTheCamera) {
    SceneObject* cam = W().CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    cam->SetPosition({2, 1, -10});

    struct Case {
        glm::vec2 offset;
        float expected;
    };
    // Volume is full up to 5 units and zero from 15, with a straight line between. The offset (6,
    // 8) is 10 units away, so (15 - 10) / 10 = 0.5, and times the maximum of 0.8 that gives 0.4.
    // At 30 units it stays at 0 and does not go negative.
    const Case cases[] = {
        {{4, 0}, 1.0f}, {{0, -4.9f}, 1.0f}, {{6, 8}, 0.5f}, {{0, 15}, 0.0f}, {{30, 0}, 0.0f}};
    for (const Case& c : cases) {
        SceneObject* o = W().CreateObject("Radio");
        // The radio is 17 units from the camera in depth. If that counted, even the nearest case
        // would be silent.
        o->SetPosition({2 + c.offset.x, 1 + c.offset.y, 7}); // depth does not count
        auto* src = o->AddComponent<AudioSource>();
        src->SetClip(Tone("hum", 1.0f));
        src->SetLoop(true);
        src->Play();
        auto* ctl = o->AddComponent<kivo::AudioController>();
        ctl->m_MaxVolume = 0.8f;
        Frames(1);
        EXPECT_NEAR(src->m_Volume, c.expected * 0.8f, 1e-5f) << c.offset.x << "," << c.offset.y;
        // Each radio is removed before the next case adds its own.
        Destroy(o);
    }
}
