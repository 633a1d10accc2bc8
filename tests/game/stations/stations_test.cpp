/*
 * Seats dolls on chairs, trampolines and instruments and checks what a station does to a doll when
 * it takes it, gives it back, swaps it for another or goes to sleep. A doll is let go over a
 * station, which takes it as its child, sets its pose and switches its gravity off; a touch
 * releases it back to the floor. Instruments add music that starts, joins or restarts with the
 * player. Most tests let the dolls settle and run a frame after building stations before they seat
 * anyone.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_source.h"
#include "game/characters/zones_rig.h"
#include "game/stations/instrument_snapper.h"
#include "game/world/gravity_test_scene.h"
#include "game/world/ground_placement.h"

namespace kivo {
namespace {

using test::ZoneTest;

// Stations standing on the boards (y 0.5) of floor 0, each with a 2 x 3 trigger, and zoned dolls that
// carry a Snapper and the dolls' tag.
class StationTest : public ZoneTest {
protected:
    // The doll carries this tag and the stations list it in m_SnapTags; both sides must agree for
    // a station to take the doll.
    static constexpr const char* kDollTag = "Character";
    /// Where a doll is let go over a station: within the station's reach of 1 (the rig's origin is
    /// 1.3 above its feet).
    static constexpr glm::vec3 kOver{0, 0.8f, 0};

    template <class S>
    S* MakeStation(const std::string& name, float x, const std::string& state, bool lock = false) {
        engine::SceneObject* o = W().CreateObject(name, m_House.floors[0]);
        o->SetPosition({x, 0.5f, 0});
        TriggerBox(o, {2, 3});
        S* s = o->AddComponent<S>();
        s->m_CanOrder = false;
        s->m_SnapTags = {kDollTag};
        s->m_StateName = state;
        s->m_LockAnimation = lock;
        return s;
    }
    template <class S> S* MakeInstrument(const std::string& name, float x, const std::string& music) {
        S* s = MakeStation<S>(name, x, "Drumming", true);
        // The type of s depends on S, so the template keyword is needed for the compiler to read
        // AddComponent as a template.
        auto* src = s->Owner()->template AddComponent<engine::AudioSource>();
        s->m_Source = src;
        // 9.6 seconds are longer than any test here plays, so a playback time can be compared
        // without the clip reaching its end.
        s->m_MusicSound = engine::AssetRef<engine::AudioClip>(test::Clip(music, 9.6f));
        s->m_ClickSound = engine::AssetRef<engine::AudioClip>(test::Clip("Tap_" + name, 0.2f));
        return s;
    }
    Zones MakeStationDoll(float x, const std::string& name) {
        Zones z = MakeZonedDoll(x, name);
        z.doll->Owner()->SetTag(kDollTag);
        z.doll->Owner()->AddComponent<Snapper>();
        // The voice bears the doll's name, so a test can tell from the clip whose song is playing.
        z.doll->m_SingingVoice = engine::AssetRef<engine::AudioClip>(test::Clip("Sing_" + name, 9.6f));
        Frames(1);
        return z;
    }
    static Snapper* SnapperOf(const Character* doll) { return doll->Owner()->GetComponent<Snapper>(); }
    // Flag, held snapper and parent must all agree, so a station that has only half taken or half
    // released a doll does not pass.
    static bool Holds(const SnapperHolder* st, const Character* doll) {
        return st->m_HoldingObject && st->m_SnapObject.Get() == SnapperOf(doll) &&
               doll->Owner()->Parent() == st->Owner();
    }
    /// The doll is dropped on the station and the placing tween ends.
    void Seat(const Character* doll, const SnapperHolder* st) {
        Drop(doll, st->Owner()->Position() + kOver);
        R().StepSeconds(0.6f);
    }
    /// A touch on the seated doll, which the station gives back into the finger, lifted at once.
    void PickUp(const Character* doll) {
        // Read once before the touch, because the doll moves with the finger afterwards and the
        // later points are meant relative to its seat.
        const glm::vec3 at = doll->Owner()->Position();
        R().TouchDown(0, ScreenOf(at));
        Frames(1);
        R().TouchMove(0, ScreenOf(at + glm::vec3(4, 1, 0)));
        Frames(3);
        LetGo(at + glm::vec3(4, 1, 0));
        // Leaves time for the fall to the boards before the caller checks where the doll landed.
        R().StepSeconds(1.5f);
    }
    static float SourceTime(const InstrumentSnapper* s) { return s->m_Source->GetTime(); }
    /// A drum kit on a stage 1 high at x -1..0.6, whose player sits beside it over the boards, so a
    /// pushed-out player lands on the boards.
    template <class S> S* MakeStageDrums() {
        // The stage ends at x 0.6 and the player's offset is 1.2, which puts the player beyond its
        // edge.
        test::GroundBox(W(), "Stage", -1, 0.5f, 0.6f, 1.5f, m_House.floors[0]);
        S* drums = MakeInstrument<S>("Drums", 0, "Instrument_Drums");
        // MakeInstrument places everything at y 0.5, so the kit is lifted to the top of the stage
        // afterwards.
        drums->Owner()->SetPosition({0, 1.5f, 0});
        drums->m_MyOffset = {1.2f, 0, 0};
        return drums;
    }
};

TEST_F(StationTest, ADollDroppedOnAChairSitsThenGoesBackToItsFloorWhenPickedUp) {
    Zones z = MakeStationDoll(-4, "Lina");
    Settle();
    auto* chair = MakeStation<AnimationSnapper>("Chair", 3, "Sitting");
    Frames(1);
    Seat(z.doll, chair);
    ASSERT_TRUE(Holds(chair, z.doll));
    EXPECT_EQ(z.doll->m_AnimationStateName, "Sitting");
    EXPECT_TRUE(z.doll->m_AnimationStateValue);
    EXPECT_FALSE(z.doll->m_UseGravity);
    // The station itself says where it holds a doll, so the check does not depend on the seat's
    // offset.
    const glm::vec3 held = chair->HeldPosition(z.doll->Owner(), glm::vec3(0));
    EXPECT_NEAR(z.doll->Owner()->Position().x, held.x, 1e-3f);

    PickUp(z.doll);
    EXPECT_FALSE(chair->m_HoldingObject);
    EXPECT_FALSE(z.doll->m_AnimationStateValue);
    EXPECT_EQ(z.doll->Owner()->Parent(), m_House.floors[0]) << "back under its floor";
    EXPECT_TRUE(z.doll->m_UseGravity);
    EXPECT_NEAR(test::BottomY(*z.doll), 0.5f, 1e-3f) << "it lands on the boards";
}

TEST_F(StationTest, AJumpingDollIsNotTakenByAChairUntilItIsPickedUp) {
    Zones z = MakeStationDoll(-4, "Lina");
    Settle();
    auto* trampoline = MakeStation<Trampoline>("Trampoline", -8, "Jumping");
    engine::SceneObject* p1 = W().CreateObject("Particle1", trampoline->Owner());
    W().CreateObject("Particle2", trampoline->Owner());
    // Switched off first, so that finding it active later shows the trampoline turned it on.
    p1->SetActive(false);
    auto* chair = MakeStation<AnimationSnapper>("Chair", 3, "Sitting", true);
    Frames(1);
    Seat(z.doll, trampoline);
    ASSERT_TRUE(Holds(trampoline, z.doll));
    EXPECT_TRUE(z.doll->m_LockedAnimation);
    EXPECT_TRUE(trampoline->m_Animating);
    EXPECT_TRUE(p1->ActiveSelf());

    // The chair's drop while the doll still jumps (as a chair under the trampoline would get it).
    SnapperOf(z.doll)->m_Pressed = true;
    // The snapper counts as pressed only around the offer, as if the doll were in a finger while
    // the chair registers its drop.
    chair->OfferTo(z.doll->Owner());
    SnapperOf(z.doll)->m_Pressed = false;
    const ActionAndDistance* drop = z.doll->First()->m_ExtraUpEvent.Find(chair->Owner());
    ASSERT_NE(drop, nullptr);
    // The chair did register a drop, so the refusal happens when the action runs: the locked doll
    // stays on the trampoline.
    drop->m_Action();
    EXPECT_FALSE(chair->m_HoldingObject);
    EXPECT_TRUE(Holds(trampoline, z.doll));

    PickUp(z.doll);
    EXPECT_FALSE(z.doll->m_LockedAnimation);
    EXPECT_FALSE(trampoline->m_Animating);
    EXPECT_FALSE(p1->ActiveSelf());
    // The same chair takes the doll now, so the lock was the only obstacle.
    Seat(z.doll, chair);
    EXPECT_TRUE(Holds(chair, z.doll));
}

struct PushCase {
    const char* name;
    // When true, the second drummer arrives with a box mounted on its body, and the sticks must
    // stay with the drums instead of going into its hands.
    bool newcomerCarriesOnItsBody;
};

class PushOutTest : public StationTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushOutTest, ASecondDrummerPushesTheFirstOneDownAndTheMusicRestarts) {
    Zones first = MakeStationDoll(-6, "Lina");
    Zones second = MakeStationDoll(6, "Kofi");
    Settle();
    auto* drums = MakeStageDrums<Drums2>();
    engine::SceneObject* stick1 = W().CreateObject("Stick1", drums->Owner());
    engine::SceneObject* stick2 = W().CreateObject("Stick2", drums->Owner());
    stick1->SetLocalPosition({0.3f, 0.4f, 0});
    Frames(1);
    if (GetParam().newcomerCarriesOnItsBody) {
        auto* box = MakeMount<ArmsUpMount>("Box", 9, MountType::BothHands);
        Frames(1);
        // Mounts the box directly on the body before the doll is seated, so the drums meet a
        // player who is already carrying.
        second.body->MountStep(box);
        Frames(1);
    }
    Seat(first.doll, drums);
    ASSERT_TRUE(Holds(drums, first.doll));
    EXPECT_EQ(stick1->Parent()->Name(), "LeftArm3 1");
    // The seated height, from which the push-down is measured later.
    const float firstY = first.doll->Owner()->Position().y;
    // Lets the music run past 0.9 seconds, so that a restart can be told from music that simply
    // went on.
    R().StepSeconds(1.0f);
    ASSERT_GT(SourceTime(drums), 0.9f);

    Seat(second.doll, drums);
    EXPECT_TRUE(Holds(drums, second.doll));
    // Only the new drummer may remain in the list; the first must have been taken out of it.
    EXPECT_EQ(drums->m_LastObject.size(), 1u);
    // The first drummer is out through the station's own release: not pressed, free, on its floor.
    EXPECT_FALSE(first.doll->m_Pressed);
    EXPECT_FALSE(first.doll->m_LockedAnimation);
    EXPECT_FALSE(first.doll->m_AnimationStateValue);
    EXPECT_EQ(first.doll->Owner()->Parent(), m_House.floors[0]);
    // A down action left behind would let a later touch on the first doll reach the drums it no
    // longer sits at.
    EXPECT_FALSE(first.doll->m_ExtraDownEvent.Contains(drums->Owner()));
    EXPECT_NEAR(first.doll->Owner()->Position().y, firstY - PushOutInstrument::kPushDrop, 1e-3f);
    EXPECT_NEAR(test::BottomY(*first.doll), 0.5f, 1e-3f) << "on the boards below the stage";
    // Seating takes 0.6 seconds, so restarted music stands near 0.6. Without a restart it would be
    // beyond 1.5.
    EXPECT_LT(SourceTime(drums), 0.7f) << "the music starts again for the new player";
    EXPECT_TRUE(drums->m_Source->IsPlaying());
    // The free-handed newcomer gets the stick on its left arm, while the carrying one leaves it
    // directly under the drums.
    const char* hand = GetParam().newcomerCarriesOnItsBody ? "Drums" : "LeftArm3 1";
    EXPECT_EQ(stick1->Parent()->Name(), hand);
    EXPECT_TRUE(stick2->Parent()->IsChildOf(GetParam().newcomerCarriesOnItsBody ? drums->Owner()
                                                                                : second.doll->Owner()));
    if (!GetParam().newcomerCarriesOnItsBody) EXPECT_TRUE(stick1->IsChildOf(second.doll->Owner()));
}

INSTANTIATE_TEST_SUITE_P(Cases, PushOutTest,
                         ::testing::Values(PushCase{"NewPlayerTakesTheSticks", false},
                                           PushCase{"NewPlayerCarryingOnItsBodyKeepsItsHands", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StationTest, APushedOutDrummerStillDroppingWhenTheFloorSleepsLandsAtOnce) {
    Zones first = MakeStationDoll(-6, "Lina");
    Zones second = MakeStationDoll(6, "Kofi");
    Settle();
    auto* drums = MakeStageDrums<PushOutInstrument>();
    Frames(1);
    Seat(first.doll, drums);
    const float firstY = first.doll->Owner()->Position().y;
    // Only drops the second doll, without the 0.6 seconds of Seat, so the first one's way down is
    // still under way when the floor sleeps.
    Drop(second.doll, drums->Owner()->Position() + kOver);
    m_House.floors[0]->SetActive(false);
    Frames(1);
    m_House.floors[0]->SetActive(true);
    Frames(1);
    // Two frames have passed since the sleep, so the full drop can only have been completed by the
    // sleep itself.
    EXPECT_NEAR(first.doll->Owner()->Position().y, firstY - PushOutInstrument::kPushDrop, 1e-3f);
    // A tween that survived the sleep would carry the doll further down during this second.
    R().StepSeconds(1.0f);
    EXPECT_NEAR(first.doll->Owner()->Position().y, firstY - PushOutInstrument::kPushDrop, 1e-3f)
        << "no drop left over to finish later";
}

TEST_F(StationTest, TheSecondInstrumentStartsAtTheFirstOnesPlaybackTime) {
    Zones a = MakeStationDoll(-8, "Lina");
    Zones b = MakeStationDoll(8, "Kofi");
    Settle();
    auto* keyboard = MakeInstrument<PushOutInstrument>("Keyboard", -3, "Instrument_Synth");
    auto* drums = MakeInstrument<PushOutInstrument>("Drums", 3, "Instrument_Drums");
    Frames(1);
    Seat(a.doll, keyboard);
    R().StepSeconds(1.3f);
    // Drop is used instead of Seat so that the times are compared right at the start. The keyboard
    // is about 1.9 seconds in by then, and drums starting from 0 would miss the tolerance by far.
    Drop(b.doll, drums->Owner()->Position() + kOver);
    ASSERT_TRUE(Holds(drums, b.doll));
    EXPECT_NEAR(SourceTime(drums), SourceTime(keyboard), 0.05f);
    R().StepSeconds(2.0f);
    EXPECT_NEAR(SourceTime(drums), SourceTime(keyboard), 0.05f) << "and they stay together";
}

TEST_F(StationTest, TheMicrophoneSingsWithTheDollsOwnVoiceAndAnEmptyOneOnlyClicks) {
    Zones z = MakeStationDoll(-6, "Lina");
    Settle();
    auto* mic = MakeInstrument<PushOutInstrument>("Mic", 2, "Instrument_Microphone");
    // The tag is what makes this instrument a microphone, which plays the doll's voice in place of
    // its own music clip.
    mic->Owner()->SetTag(InstrumentSnapper::kMicrophoneTag);
    Frames(1);
    mic->ActionClick(glm::vec3(0));
    EXPECT_EQ(test::CountClip(W(), "Tap_Mic"), 1) << "tapped empty it clicks";
    // The click lasts 0.2 seconds, so it is over before the doll is seated and the source turns to
    // the song.
    R().StepSeconds(0.5f);
    Seat(z.doll, mic);
    ASSERT_TRUE(Holds(mic, z.doll));
    EXPECT_EQ(mic->m_Source->Clip()->Name(), "Sing_Lina");
    EXPECT_TRUE(mic->m_Source->IsPlaying());
    mic->ActionClick(glm::vec3(0));
    EXPECT_EQ(mic->m_Source->Clip()->Name(), "Sing_Lina") << "a tap does not cut into the song";
    PickUp(z.doll);
    EXPECT_FALSE(mic->m_Source->IsPlaying());
    // The released instrument must also leave the shared list of playing ones, or the next
    // instrument could take its start time from a silent source.
    EXPECT_TRUE(m_House.sounds->m_Instruments.empty());
}

} // namespace
} // namespace kivo

namespace kivo {
namespace {

TEST_F(StationTest, ADollJumpingWhenTheFloorSleepsGoesOnJumpingWhenItWakes) {
    Zones z = MakeStationDoll(-4, "Lina");
    Settle();
    auto* trampoline = MakeStation<Trampoline>("Trampoline", 3, "Jumping");
    W().CreateObject("Particle1", trampoline->Owner());
    W().CreateObject("Particle2", trampoline->Owner());
    auto* bounce = trampoline->Owner()->AddComponent<engine::Animator>();
    // A minimal controller: one resting state and the bool Jumping, which is all the trampoline
    // needs to set and the test to read.
    bounce->SetController(engine::AnimatorController::FromJsonText(
        R"({"parameters": [{"name": "Jumping", "type": "bool"}],
            "layers": [{"name": "Base", "defaultState": "Rest", "states": [{"name": "Rest"}]}]})",
        "trampoline"));
    Frames(1);
    Seat(z.doll, trampoline);
    ASSERT_TRUE(bounce->GetBool(Trampoline::kJumping));
    // Cleared by hand, so that finding it true after waking proves that the trampoline set it
    // again.
    bounce->SetBool(Trampoline::kJumping, false); // as a controller may forget while asleep
    m_House.floors[0]->SetActive(false);
    Frames(1);
    m_House.floors[0]->SetActive(true);
    Frames(1);
    EXPECT_TRUE(bounce->GetBool(Trampoline::kJumping));
    EXPECT_TRUE(Holds(trampoline, z.doll));
    PickUp(z.doll);
    EXPECT_FALSE(bounce->GetBool(Trampoline::kJumping));
}

TEST_F(StationTest, APoseTurningOnTheGroundHoldsStillWhileItsStationCarriesADoll) {
    auto* board =
        test::BoxProp<AngleDependingOnGround>(W(), "Board", {5, 0.6f, 0}, m_House.floors[0], {1, 0.2f});
    // The station sits on the same object as the turning board, which is how the board comes to be
    // held by it.
    auto* station = board->Owner()->AddComponent<AnimationSnapper>();
    station->m_CanOrder = false;
    Frames(1);
    board->m_TargetAngle = {0, 0, 40};
    // A rider standing on it.
    station->m_SnapObject = W().CreateObject("Rider", board->Owner())->AddComponent<Snapper>();
    // The held state is set by hand, since only the station's fields matter here and no doll has
    // to be seated.
    station->m_HoldingObject = true;
    // The same 0.3 seconds are enough for the full turn to 40 degrees further down, so an angle of
    // 0 here means held and not merely slow.
    R().StepSeconds(0.3f);
    EXPECT_NEAR(board->Owner()->LocalEulerAngles().z, 0, 1e-3f) << "held by its station";
    station->m_HoldingObject = false;
    // Flag and snapper are cleared together, so the station is plainly empty before the board may
    // turn.
    station->m_SnapObject = nullptr;
    R().StepSeconds(0.3f);
    EXPECT_NEAR(board->Owner()->LocalEulerAngles().z, 40, 1e-2f) << "free again, it turns";
}

} // namespace
} // namespace kivo
