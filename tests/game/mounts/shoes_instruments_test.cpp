/*
 * Puts shoes and musical instruments on test dolls and checks where their parts go, what they
 * change on the wearer and what is undone when they come off. The shoe tests follow a pair whose
 * two halves move to the leg bones and return to their own object on release. The instrument tests
 * use two dolls that share one SoundManager, which supplies the playback time that keeps the band
 * together. Child objects, sounds and hand settings are put in place before the frame that
 * precedes MountStep, and release goes through the zone that took the item.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_source.h"
#include "game/characters/zones_rig.h"
#include "game/mounts/instrument_mount.h"
#include "game/mounts/shoe_mount.h"

namespace kivo {
namespace {

using test::ZoneTest;

class ShoeTest : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        m_Doll = MakeZonedDoll(0);
        Settle();
        m_Shoes = MakeMount<ShoeMount>("Skates", 3, MountType::Shoes);
        // The halves stand 0.1 to either side of the pair's centre. The take-off test expects the
        // left one back at exactly -0.1, so the two numbers must change together.
        W().CreateObject("Left", m_Shoes->Owner())->SetLocalPosition({-0.1f, 0, 0});
        W().CreateObject("Right", m_Shoes->Owner())->SetLocalPosition({0.1f, 0, 0});
        m_Shoes->m_EnableSlide = true;
        // A mount height other than the halves' own 0 proves that this offset was applied on the
        // leg.
        m_Shoes->m_LeftMountPosition = {0, -0.05f, 0};
        Frames(1);
    }
    Zones m_Doll;
    ShoeMount* m_Shoes = nullptr;
};

// One step covers both sides of the effect: the halves change parent, and the doll's slide flags
// go on. While worn, the shoes also refuse to be dragged by triggers.
TEST_F(ShoeTest, SlidingShoesGoOnTheLegBonesAndLetTheDollGlide) {
    m_Doll.feet->MountStep(m_Shoes);
    ASSERT_TRUE(OnZone(m_Shoes, m_Doll.feet));
    EXPECT_EQ(m_Doll.feet->m_CurrentShoe.Get(), m_Shoes);
    EXPECT_EQ(m_Shoes->m_LeftShoe->Parent(), m_Doll.feet->m_LeftLeg.Get());
    EXPECT_EQ(m_Shoes->m_RightShoe->Parent(), m_Doll.feet->m_RightLeg.Get());
    EXPECT_NEAR(m_Shoes->m_LeftShoe->LocalPosition().y, -0.05f, 1e-5f);
    EXPECT_TRUE(m_Doll.doll->m_CanSlide);
    EXPECT_TRUE(m_Doll.doll->m_SlidingShoes);
    EXPECT_FALSE(m_Shoes->m_CanBeDraggingByTriggers);
}

TEST_F(ShoeTest, TakingSlidingShoesOffStopsTheSlideAndTheyLandPointSixBelowTheFeet) {
    m_Doll.feet->MountStep(m_Shoes);
    engine::SceneObject* doll = m_Doll.doll->Owner();
    // Both the current and the initial drag power are set, which gives the doll the push it needs
    // to glide during the next frames.
    m_Doll.doll->m_DragPower = m_Doll.doll->m_InitialDragPower = 0.8f;
    Frames(3);
    const float sliding = doll->Position().x;
    ASSERT_GT(sliding, 0.01f) << "the doll glides";
    // The height must be read before the release, because the release itself moves the pair down
    // by kTakeOffDrop.
    const float shoesY = m_Shoes->Owner()->Position().y;
    m_Doll.feet->ReleaseObject(m_Shoes, false);
    EXPECT_NEAR(m_Shoes->Owner()->Position().y, shoesY - ShoeMount::kTakeOffDrop, 1e-4f);
    EXPECT_FALSE(m_Doll.doll->m_CanSlide);
    // Ten further frames would show leftover motion; the doll's x must stay where it was at the
    // time of the release.
    Frames(10);
    EXPECT_NEAR(doll->Position().x, sliding, 1e-5f);
    // The pair is whole again under its own object, at its start size.
    EXPECT_EQ(m_Shoes->m_LeftShoe->Parent(), m_Shoes->Owner());
    EXPECT_NEAR(m_Shoes->m_LeftShoe->LocalPosition().x, -0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(m_Shoes->m_LeftShoe->LocalScale().x, ShoeMount::kPairScale.x);
    EXPECT_TRUE(m_Shoes->m_CanBeDraggingByTriggers);
}

// The second MountStep has to displace the first pair without an explicit release. The old pair
// then stands at the feet, unlike the plain take-off, which drops it by a fixed distance.
TEST_F(ShoeTest, ShoesReplacedByAnotherPairStandAtTheFeet) {
    auto* boots = MakeMount<ShoeMount>("Boots", -3, MountType::Shoes);
    W().CreateObject("Left", boots->Owner());
    W().CreateObject("Right", boots->Owner());
    Frames(1);
    m_Doll.feet->MountStep(m_Shoes);
    m_Doll.feet->MountStep(boots);
    EXPECT_TRUE(OnZone(boots, m_Doll.feet));
    EXPECT_FALSE(m_Shoes->m_IsMounted);
    // m_Center.y is the offset from the object's origin to its bottom, so position plus offset is
    // the height of the sole. With an offset of -0.2, for example, the origin would have to be at
    // 0.7 to stand at 0.5.
    const float bottom = m_Shoes->Owner()->GetComponent<ObjectBottom>()->m_Center.y;
    EXPECT_NEAR(m_Shoes->Owner()->Position().y + bottom, 0.5f, 1e-3f) << "on the boards under the feet";
    EXPECT_NEAR(m_Shoes->Owner()->Position().x, At(m_Doll.feet).x, 1e-3f);
}

// ---- instruments ---------------------------------------------------------------------------------------

class InstrumentTest : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        m_First = MakeZonedDoll(-2, "First");
        m_Second = MakeZonedDoll(2, "Second");
        Settle();
    }
    // Adds the audio source and both clips before the caller runs a frame, so the instrument is
    // complete by the time it is mounted. The clip names derive from the instrument's name, which
    // keeps them distinct between two instruments.
    InstrumentMount* MakeInstrument(const std::string& name, float x) {
        auto* m = MakeMount<InstrumentMount>(name, x, MountType::Instrument);
        m->Owner()->AddComponent<engine::AudioSource>();
        m->m_MusicSound = test::Clip(name + "Loop", 4);
        m->m_ClickSound = test::Clip(name + "Click", 0.1f);
        return m;
    }
    static float PlayTime(const InstrumentMount* m) { return m->m_Source->GetTime(); }
    SoundManager* Sounds() const { return m_House.sounds; }
    Zones m_First, m_Second;
};

TEST_F(InstrumentTest, ASecondInstrumentStartsAtTheFirstOnesPlaybackTimeAndBothStayInTime) {
    auto* guitar = MakeInstrument("Guitar", -5);
    auto* trumpet = MakeInstrument("Trumpet", 5);
    Frames(1);
    m_First.right->MountStep(guitar);
    ASSERT_TRUE(guitar->m_Source->IsPlaying());
    EXPECT_TRUE(guitar->m_Source->m_Loop);
    // The guitar plays alone first, so that a trumpet starting from zero would be more than a
    // second off and fail the check below.
    R().StepSeconds(1.25f);
    const float beat = PlayTime(guitar);
    ASSERT_GT(beat, 1.0f);
    m_Second.right->MountStep(trumpet);
    EXPECT_NEAR(PlayTime(trumpet), beat, 1e-3f);
    R().StepSeconds(0.5f);
    // After running side by side the two clocks may differ by one frame at 60 per second, a looser
    // limit than at the moment of joining.
    EXPECT_NEAR(PlayTime(trumpet), PlayTime(guitar), 1.0f / 60);
    EXPECT_EQ(Sounds()->m_InstrumentCount, 2);
}

TEST_F(InstrumentTest, ADollThatWakesUpAgainPlaysOnInTimeWithTheBand) {
    auto* guitar = MakeInstrument("Guitar", -5);
    auto* trumpet = MakeInstrument("Trumpet", 5);
    Frames(1);
    m_First.right->MountStep(guitar);
    m_Second.right->MountStep(trumpet);
    R().StepSeconds(0.5f);
    m_Second.doll->Owner()->SetActive(false);
    R().StepSeconds(1.3f);
    // No frame runs between waking and the checks, so the trumpet must be playing and back in time
    // as part of the activation. Had it resumed where it stopped, it would lag by about 1.3
    // seconds.
    m_Second.doll->Owner()->SetActive(true);
    ASSERT_TRUE(trumpet->m_Source->IsPlaying());
    EXPECT_NEAR(PlayTime(trumpet), PlayTime(guitar), 1e-3f);
}

TEST_F(InstrumentTest, AnInstrumentTakenOffFallsSilentAndLeavesTheBandToTheOthers) {
    auto* guitar = MakeInstrument("Guitar", -5);
    auto* trumpet = MakeInstrument("Trumpet", 5);
    Frames(1);
    m_First.right->MountStep(guitar);
    m_Second.right->MountStep(trumpet);
    R().StepSeconds(0.5f);
    m_First.right->ReleaseObject(guitar, false);
    EXPECT_FALSE(guitar->m_Source->IsPlaying());
    EXPECT_FALSE(guitar->m_Source->m_Loop);
    ASSERT_EQ(Sounds()->m_InstrumentCount, 1);
    // The guitar that started the band has left, so the shared time must now agree with the
    // trumpet's own clock.
    EXPECT_NEAR(Sounds()->GetInstrumentDelta(), PlayTime(trumpet), 1e-4f);
}

// Drawing and ownership are separate: the violin hangs under the left hand's object, while the
// right hand's m_MountedObject records it. The left hand stays free, and the release must
// therefore go to the right hand.
TEST_F(InstrumentTest, AnInstrumentForTheLeftHandIsDrawnThereWhicheverHandTookIt) {
    auto* violin = MakeInstrument("Violin", -5);
    violin->m_HandType = HandType::Left;
    Frames(1);
    m_First.right->MountStep(violin);
    EXPECT_EQ(violin->Owner()->Parent(), m_First.left->Owner());
    EXPECT_EQ(m_First.right->m_MountedObject.Get(), violin);
    EXPECT_EQ(m_First.left->m_MountedObject.Get(), nullptr);
    // The hand that took it gives it back.
    m_First.right->ReleaseObject(violin, false);
    EXPECT_FALSE(violin->m_IsMounted);
    EXPECT_EQ(violin->Owner()->Parent(), m_House.floors[0]);
}

TEST_F(InstrumentTest, TheViolinsStickGoesToTheLeftHandAndBackHidden) {
    auto* violin = MakeMount<Violin>("Violin", -5, MountType::Instrument);
    violin->Owner()->AddComponent<engine::AudioSource>();
    engine::SceneObject* stick = W().CreateObject("Stick", violin->Owner());
    // The offset and the hidden state are set before the first frame, since they are what the
    // stick must return to after the violin comes off.
    stick->SetLocalPosition({0.3f, 0, 0});
    stick->SetActive(false);
    Frames(1);
    m_First.right->MountStep(violin);
    EXPECT_EQ(stick->Parent(), m_First.left->Owner());
    EXPECT_TRUE(stick->ActiveSelf());
    m_First.right->ReleaseObject(violin, false);
    EXPECT_EQ(stick->Parent(), violin->Owner());
    EXPECT_FALSE(stick->ActiveSelf());
    EXPECT_NEAR(stick->LocalPosition().x, 0.3f, 1e-5f);
}

} // namespace
} // namespace kivo
