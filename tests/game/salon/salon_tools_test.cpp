/*
 * Plays the hood dryer, the scissors and the shaver through simulated touches and stepped time,
 * and checks what they do to hair and beards. The shared fixture builds dolls with named styles
 * and bare tools with the children and components they work with. A test seats a doll or carries a
 * tool to a head, lets the tool's delays run out, then reads the shown style, sounds, face and
 * tool state. Waits are mostly sums of those delays plus a small margin, so a changed delay can
 * move a check to the wrong side of an event. Some tests hide the tool midway to see how pending
 * work ends.
 */
#include "game/salon/salon_tools.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/particles/particle_system.h"
#include "game/characters/zones_rig.h"
#include "game/mounts/beard_shelves.h"
#include "game/stations/animation_snapper.h"

namespace kivo {
namespace {

using test::ZoneTest;

constexpr engine::Color kBrown{0.48f, 0.29f, 0.17f, 1};
// Path from the doll's root to its hair. It has to match the place where MakeStyledDoll hangs the
// hair, because Shown and ColourOf look it up this way.
constexpr const char* kHair = "Body1/Spine1/Spine2/Spine3/Head 1/Hair";

// Dolls whose heads carry hair styles ("Straight* Short Afro": the starred one shown, in brown).
class SalonTest : public ZoneTest {
protected:
    Zones MakeStyledDoll(float x, const std::string& name, const std::string& styles) {
        Zones z = MakeZonedDoll(x, name);
        engine::SceneObject* hair = W().CreateObject("Hair", z.head->Owner());
        std::istringstream words(styles);
        for (std::string w; words >> w;) {
            const bool shown = w.back() == '*';
            if (shown) w.pop_back();
            engine::SceneObject* style = W().CreateObject(w, hair);
            style->AddComponent<engine::SpriteRenderer>()->m_Color = kBrown;
            // The back picture is given no colour here, so finding it brown later shows that the
            // tool painted it.
            W().CreateObject("Back", style)->AddComponent<engine::SpriteRenderer>();
            style->SetActive(shown);
        }
        Settle();
        return z;
    }
    static std::string Shown(const Character* doll) {
        const engine::SceneObject* hair = doll->Owner()->Find(kHair);
        std::string out;
        // Looks at the style's own active flag, which a hidden parent does not change, so the
        // result can be read while the floor is put away.
        for (int i = 0; i < hair->ChildCount(); ++i)
            if (hair->Child(i)->ActiveSelf()) out += (out.empty() ? "" : " ") + hair->Child(i)->Name();
        return out;
    }
    static engine::Color ColourOf(const Character* doll, const std::string& style) {
        return doll->Owner()
            ->Find(std::string(kHair) + "/" + style)
            ->GetComponent<engine::SpriteRenderer>()
            ->m_Color;
    }
    /// A tool object: the mover that drags it, the tool, its two audio sources and its children.
    template <class T> T* MakeTool(const std::string& name, float x, const char* movingChild) {
        auto* mover = test::BoxProp<GravityObject>(W(), name, {x, 0.65f, 0}, m_House.floors[0], {0.3f, 0.3f});
        // With no offset between finger and tool, a touch aimed at a point on the head brings the
        // tool to that point.
        mover->m_PickOffset = glm::vec3(0);
        T* tool = mover->Owner()->AddComponent<T>();
        auto* first = mover->Owner()->AddComponent<engine::AudioSource>();
        first->SetClip(test::Clip(name + "Loop", 2));
        auto* second = mover->Owner()->AddComponent<engine::AudioSource>();
        second->SetClip(test::Clip(name + "Work", 2));
        second->m_PlayOnAwake = true;
        second->m_Loop = true;
        // Disabled at first, like the shaver's shaving sound in the real house.
        second->SetEnabled(false);
        engine::SceneObject* moving = W().CreateObject(movingChild, mover->Owner());
        // The scissors' blade turns while the shaver's part slides, so the tween type depends on
        // the tool. Both start disabled, as the tool sets them going.
        if constexpr (std::is_same_v<T, Scizors>)
            moving->AddComponent<engine::TweenRotation>()->SetEnabled(false);
        else
            moving->AddComponent<engine::TweenLocalPosition>()->SetEnabled(false);
        W().CreateObject("SoundParticle", mover->Owner())->AddComponent<engine::ParticleSystem>();
        W().CreateObject("HairParticles", mover->Owner())->SetActive(false);
        // The tool's references are not set here and its children were made after it, so it has to
        // find them itself. The frames let that happen before a test reads fields such as
        // m_TweenRotation.
        Frames(2);
        return tool;
    }
    static MovingObject* Mover(const engine::Component* tool) {
        return tool->Owner()->GetComponent<GravityObject>();
    }
    /// Puffs of cut hair under the head zone.
    static int Puffs(const HatTrigger* head) {
        // A puff already being destroyed can still hang under the head, so it is left out of the
        // count. A match adds 1 and anything else adds 0.
        int n = 0;
        for (int i = 0; i < head->Owner()->ChildCount(); ++i)
            n += head->Owner()->Child(i)->Name() == "HairParticles" &&
                 !head->Owner()->Child(i)->IsDestroying();
        return n;
    }
};

// ---- the hood dryer ---------------------------------------------------------------------------------

class HoodDryerTest : public SalonTest {
protected:
    // Length of one trip of the hood. A full run is a trip down, the blowing and a trip up, which
    // is why the tests add it twice around kBlowSeconds.
    static constexpr float kHoodSeconds = 0.3f;
    static constexpr glm::vec3 kRaised{4, 4.5f, 0};
    static constexpr glm::vec3 kLowered{4, 3.3f, 0};

    void SetUp() override {
        SalonTest::SetUp();
        engine::SceneObject* chair = W().CreateObject("SalonChair", m_House.floors[0]);
        chair->SetPosition({4, 0.5f, 0});
        m_Chair = chair->AddComponent<ChairDryer>();
        m_Chair->m_CanOrder = false;
        engine::SceneObject* hood = W().CreateObject("Hood", m_House.floors[0]);
        hood->SetPosition(kRaised);
        // Gives the touches in Tap something to hit.
        hood->AddComponent<engine::BoxCollider2D>()->SetSize({1.2f, 0.8f});
        auto* tween = hood->AddComponent<engine::TweenLocalPosition>();
        tween->duration = kHoodSeconds;
        // Keeps the hood still until a tap starts it.
        tween->SetEnabled(false);
        m_Dryer = hood->AddComponent<HairDryer>();
        m_Dryer->m_CanOrder = false;
        m_Dryer->m_Sound = SoundType::HairAfro;
        m_Dryer->m_Emotion = ExpressionType::Wow;
        // The raised position is not set by the fixture; the dryer is expected to return to
        // kRaised, where the hood was placed.
        m_Dryer->m_LoweredPosition = kLowered;
        m_Dryer->m_Chair = m_Chair;
        for (const char* name : {"Particle", "Particle2"})
            W().CreateObject(name, hood)->AddComponent<engine::ParticleSystem>();
        Frames(2);
    }
    void Tap() {
        // The position is read anew for the release, since the hood may have moved during the two
        // frames in between.
        R().TouchDown(0, ScreenOf(m_Dryer->Owner()->Position()));
        Frames(2);
        R().TouchUp(0, ScreenOf(m_Dryer->Owner()->Position()));
        Frames(1);
    }
    // Puts the doll in the chair by reference alone. Its body stays where it was made, so these
    // tests do not depend on the doll sitting down.
    void Seat(const Zones& z) { m_Chair->m_Character = z.doll; }
    float HoodY() const { return m_Dryer->Owner()->Position().y; }
    ChairDryer* m_Chair = nullptr;
    HairDryer* m_Dryer = nullptr;
};

TEST_F(HoodDryerTest, AnEmptyChairGetsNoSoundNoAfroAndTheHoodStaysDown) {
    Zones doll = MakeStyledDoll(-3, "Ada", "Straight* Afro");
    Tap();
    R().StepSeconds(3);
    // With nobody seated the tap works as a plain switch: the hood goes down and waits there, and
    // the second tap sends it up again.
    EXPECT_NEAR(HoodY(), kLowered.y, 1e-4f);
    EXPECT_FALSE(m_Dryer->m_IsRaised);
    EXPECT_FALSE(m_Dryer->makingAfro);
    EXPECT_EQ(test::CountClip(W(), "HairAfro"), 0);
    EXPECT_EQ(Shown(doll.doll), "Straight");
    Tap();
    R().StepSeconds(kHoodSeconds + 0.1f);
    EXPECT_NEAR(HoodY(), kRaised.y, 1e-4f);
}

TEST_F(HoodDryerTest, BrownStraightHairComesOutABrownAfroAndTheNextDollGetsTheNextAfro) {
    Zones ada = MakeStyledDoll(-3, "Ada", "Straight* Short Afro AfroShort");
    Zones bo = MakeStyledDoll(-6, "Bo", "Long* Afro AfroShort");
    Seat(ada);
    Tap();
    // Counted three frames after the touch began, while the hood is still on its way down, so the
    // sound belongs to the tap and not to the start of the blowing.
    EXPECT_EQ(test::CountClip(W(), "HairAfro"), 1);
    R().StepSeconds(kHoodSeconds + HairDryer::kBlowSeconds + kHoodSeconds + 0.1f);
    EXPECT_EQ(Shown(ada.doll), "Afro");
    EXPECT_FLOAT_EQ(ColourOf(ada.doll, "Afro").r, kBrown.r);
    EXPECT_FLOAT_EQ(ColourOf(ada.doll, "Afro/Back").g, kBrown.g);
    EXPECT_TRUE(m_Dryer->m_IsRaised);
    EXPECT_NEAR(HoodY(), kRaised.y, 1e-4f);
    R().StepSeconds(Character::kExpressionDelay + 0.05f);
    EXPECT_EQ(ada.doll->m_CurrentEmotion, ExpressionType::Wow);

    // The dryer keeps its place in the afros from doll to doll. Ada took number 0, so Bo gets
    // number 1, which is AfroShort in his own list.
    Seat(bo);
    Tap();
    // No second trip is added to this wait, so the afro has to show when the blowing ends, before
    // the hood is back up.
    R().StepSeconds(kHoodSeconds + HairDryer::kBlowSeconds + 0.1f);
    EXPECT_EQ(Shown(bo.doll), "AfroShort");
}

TEST_F(HoodDryerTest, TapsWhileBlowingAreIgnored) {
    Zones ada = MakeStyledDoll(-3, "Ada", "Straight* Afro AfroShort");
    Seat(ada);
    Tap();
    // Lands 0.3 seconds into the blowing, so both taps below fall within it.
    R().StepSeconds(kHoodSeconds + 0.3f);
    ASSERT_TRUE(m_Dryer->makingAfro);
    Tap();
    Tap();
    R().StepSeconds(HairDryer::kBlowSeconds + kHoodSeconds);
    EXPECT_EQ(Shown(ada.doll), "Afro");
    // One step of the index means that a single afro was given; a tap that got through could have
    // started another run or left the hood down.
    EXPECT_EQ(m_Dryer->index, 1);
    EXPECT_TRUE(m_Dryer->m_IsRaised);
    EXPECT_NEAR(HoodY(), kRaised.y, 1e-4f);
    EXPECT_EQ(test::CountClip(W(), "HairAfro"), 1);
}

TEST_F(HoodDryerTest, ADollWithoutAnAfroKeepsItsHairAndTheHoodStillRises) {
    Zones ada = MakeStyledDoll(-3, "Ada", "Straight* Short");
    Seat(ada);
    Tap();
    R().StepSeconds(kHoodSeconds + HairDryer::kBlowSeconds + kHoodSeconds + 0.1f);
    EXPECT_EQ(Shown(ada.doll), "Straight");
    // A failed try does not use up a number, so the next doll still starts with its first afro.
    EXPECT_EQ(m_Dryer->index, 0);
    EXPECT_NEAR(HoodY(), kRaised.y, 1e-4f);
}

TEST_F(HoodDryerTest, AHoodPutAwayMidBlowFinishesTheAfroAndWorksAgain) {
    Zones ada = MakeStyledDoll(-3, "Ada", "Straight* Afro AfroShort");
    Seat(ada);
    Tap();
    R().StepSeconds(kHoodSeconds + 0.5f);
    ASSERT_TRUE(m_Dryer->makingAfro);
    // Hiding the hood must end the run at once: the flag, the raised state and the afro are
    // checked without stepping a single frame.
    m_Dryer->Owner()->SetActive(false);
    EXPECT_FALSE(m_Dryer->makingAfro);
    EXPECT_TRUE(m_Dryer->m_IsRaised);
    EXPECT_EQ(Shown(ada.doll), "Afro");
    R().StepSeconds(3);
    m_Dryer->Owner()->SetActive(true);
    Frames(1);
    // The hood was down when it was hidden, yet it has to be back at the top one frame after it
    // returns.
    EXPECT_NEAR(HoodY(), kRaised.y, 1e-4f);
    Tap();
    R().StepSeconds(kHoodSeconds + 0.3f);
    EXPECT_TRUE(m_Dryer->makingAfro);
    // Together with the wait above this ends 0.3 seconds after the blowing. The index moved on
    // when the first run was cut short, so the second afro shows.
    R().StepSeconds(HairDryer::kBlowSeconds);
    EXPECT_EQ(Shown(ada.doll), "AfroShort");
}

// ---- the scissors -----------------------------------------------------------------------------------

struct SnipCase {
    const char* name;
    float secondsOnHead; // counted from the moment the blades reach the head
    const char* after;
};

// The TEST_F cases share this fixture but carry no parameter, so GetParam must not be called in
// SetUp or in the helpers.
class ScissorsTest : public SalonTest, public ::testing::WithParamInterface<SnipCase> {
protected:
    void SetUp() override {
        SalonTest::SetUp();
        m_Doll = MakeStyledDoll(0, "Ada", "Straight* Short Afro Curly");
        m_Scissors = MakeTool<Scizors>("Scissors", 3, "Scizors2");
        m_Scissors->m_Emotion = ExpressionType::Laugh;
    }
    /// Carries the scissors onto the head and keeps them there for `seconds` of snipping.
    void SnipFor(float seconds) {
        Carry(Mover(m_Scissors), At(m_Doll.head));
        // A fatal failure here leaves just this helper, and the calling test carries on.
        ASSERT_EQ(m_Scissors->m_Trigger.Get(), m_Doll.head);
        // The timer may already have run while the scissors were being carried, so that part is
        // taken off. With 0.1 on the timer, a request for 1.4 steps 1.3 more. The request must not
        // be smaller than the timer.
        R().StepSeconds(seconds - m_Scissors->m_Timer);
    }
    Zones m_Doll;
    Scizors* m_Scissors = nullptr;
};

TEST_P(ScissorsTest, SnippingCutsAtOneAndAHalfSecondsAndEveryThreeAndAHalfAfter) {
    const SnipCase& c = GetParam();
    SnipFor(c.secondsOnHead);
    LetGo(At(m_Doll.head));
    // Longer than the half second between a cut and the new style, so a cut made just before the
    // release would have time to show.
    R().StepSeconds(1);
    EXPECT_EQ(Shown(m_Doll.doll), c.after);
}

// The first cut comes at 1.5 and shows at 2.0, so 2.05 sees Short. The second comes at 5.0 and
// shows at 5.5, so 5.55 sees Curly, the next plain style after Short once Afro is skipped.
INSTANTIATE_TEST_SUITE_P(Salon, ScissorsTest,
                         ::testing::Values(SnipCase{"OneAndFourTenthsCutNothing", 1.4f, "Straight"},
                                           SnipCase{"OneAndAHalfCutOnce", 1.5f + 0.55f, "Short"},
                                           SnipCase{"ThreeAndAHalfLaterCutAgainPastTheAfro",
                                                    1.5f + 3.5f + 0.55f, "Curly"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScissorsTest, TheCutPuffsHairSoundsAndShowsTheFace) {
    // Two frames past the cut, at 60 frames a second: the puff is out but the style has not
    // changed yet.
    SnipFor(1.5f + 2.0f / 60);
    EXPECT_EQ(Puffs(m_Doll.head), 1);
    EXPECT_EQ(Shown(m_Doll.doll), "Straight"); // the new style shows half a second later
    R().StepSeconds(Scizors::kCutDelay);
    EXPECT_EQ(Shown(m_Doll.doll), "Short");
    EXPECT_EQ(test::CountClip(W(), "DiscoOn"), 1);
    R().StepSeconds(Character::kExpressionDelay + 0.05f);
    EXPECT_EQ(m_Doll.doll->m_CurrentEmotion, ExpressionType::Laugh);
}

TEST_F(ScissorsTest, HairWithoutAPlainStyleIsLeftAsItWas) {
    Zones afro = MakeStyledDoll(-4, "Bo", "AfroShort* Afro");
    Carry(Mover(m_Scissors), At(afro.head));
    // Covers the first cut at 1.5 and its half second delay, and ends well before a second cut
    // could come.
    R().StepSeconds(2.5f);
    EXPECT_EQ(Shown(afro.doll), "AfroShort");
    EXPECT_EQ(test::CountClip(W(), "DiscoOn"), 0);
}

TEST_F(ScissorsTest, LetGoTheyRestAndAHeadLeftBehindIsNotSnippedByTheNextPress) {
    // Stops half a second short of the first cut, so the hair must still be untouched at the end.
    SnipFor(1.0f);
    LetGo(At(m_Doll.head));
    R().StepSeconds(1);
    EXPECT_EQ(m_Scissors->m_Trigger.Get(), nullptr);
    EXPECT_FALSE(m_Scissors->m_TweenRotation->Enabled());
    EXPECT_NEAR(m_Scissors->m_TweenRotation->Owner()->LocalEulerAngles().z, Scizors::kRestBladeAngle, 1e-3f);
    EXPECT_FALSE(m_Scissors->m_Source->IsPlaying());
    // Picked up again on the floor and held far from any head: nothing is cut.
    const glm::vec3 at = m_Scissors->Owner()->Position();
    R().TouchDown(0, ScreenOf(at));
    // Twice the time a first cut needs. Had the scissors remembered the old head, its hair would
    // have changed by now.
    R().StepSeconds(3);
    R().TouchUp(0, ScreenOf(at));
    R().StepSeconds(1);
    EXPECT_EQ(Shown(m_Doll.doll), "Straight");
}

TEST_F(ScissorsTest, ScissorsPutAwayMidSnipRestAndSnipAfreshAfterwards) {
    SnipFor(1.0f);
    LetGo(At(m_Doll.head));
    // Hides the scissors along with the floor they belong to. The head, the timer and the blade
    // must be reset right away, before another frame runs.
    m_House.floors[0]->SetActive(false);
    EXPECT_EQ(m_Scissors->m_Trigger.Get(), nullptr);
    EXPECT_EQ(m_Scissors->m_Timer, 0);
    EXPECT_FALSE(m_Scissors->m_TweenRotation->Enabled());
    m_House.floors[0]->SetActive(true);
    R().StepSeconds(1);
    // After the reset the cut needs its full 1.5 seconds again, and the extra 0.55 lets the style
    // show.
    SnipFor(1.5f + 0.55f);
    LetGo(At(m_Doll.head));
    R().StepSeconds(1);
    EXPECT_EQ(Shown(m_Doll.doll), "Short");
}

// ---- the shaver -------------------------------------------------------------------------------------

class ShaverTest : public SalonTest {
protected:
    void SetUp() override {
        SalonTest::SetUp();
        m_Doll = MakeStyledDoll(0, "Ada", "Straight* Short Afro");
        m_Shaver = MakeTool<Shaver>("Shaver", 3, "Shaver1");
        m_Shaver->m_Emotion = ExpressionType::Open;
    }
    /// The top of the head, the band between and the chin, from the head zone's point.
    static constexpr glm::vec3 kTop{0, 0.4f, 0};
    // Just 0.1 below the top point, so the hair area must end somewhere between 0.3 and 0.4 above
    // the head zone's point.
    static constexpr glm::vec3 kBand{0, 0.3f, 0};
    static constexpr glm::vec3 kChin{0, -0.15f, 0};

    /// Seven shelves for beards, the last one free; a beard of theirs on the doll's chin.
    BeardMount* BeardOnTheChin() {
        engine::SceneObject* set = W().CreateObject("BeardShelves", m_House.floors[0]);
        set->SetPosition({-8, 3, 0});
        m_Shelves = set->AddComponent<BeardShelves>();
        for (int i = 1; i <= BeardShelves::kShelfCount; ++i) {
            engine::SceneObject* shelf = W().CreateObject("ShelfMustashes" + std::to_string(i), set);
            shelf->SetPosition({-8 + 0.5f * float(i), 3, 0});
            shelf->AddComponent<BeardShelf>()->m_ShelvesController = m_Shelves;
            // Fills every shelf but the last, so a beard sent back has exactly one place to go and
            // the tests can name it.
            if (i < BeardShelves::kShelfCount) {
                auto* held = MakeMount<BeardMount>("Held" + std::to_string(i), 10, MountType::Beard);
                held->Owner()->SetParent(shelf);
                // Set after the parent, as a world position, so that the beard sits at the shelf's
                // usual offset.
                held->Owner()->SetPosition(shelf->Position() + BeardShelves::kBeardOffset);
            }
        }
        auto* beard = MakeMount<BeardMount>("Beard", 6, MountType::Beard, {0.3f, 0.2f});
        beard->m_Shelves = m_Shelves;
        Frames(2);
        // Mounts the beard directly instead of dragging it there, so the shaver is the one tool
        // the touches move.
        m_Doll.head->MountStep(beard);
        return beard;
    }
    // Call this after BeardOnTheChin: until then m_Shelves is null. It relies on the last entry in
    // the list being the shelf left free.
    engine::SceneObject* LastShelf() const { return m_Shelves->m_Positions.back().m_Shelf.Get(); }
    Zones m_Doll;
    Shaver* m_Shaver = nullptr;
    BeardShelves* m_Shelves = nullptr;
};

TEST_F(ShaverTest, ShavingTheTopForOnePointTwoSecondsLeavesTheDollBaldOneSecondLater) {
    Carry(Mover(m_Shaver), At(m_Doll.head, kTop));
    R().StepSeconds(1.1f);
    // The two similar names differ: isShaving tells which area the shaver is working on now, while
    // shaving is true from the moment the shave is done until the hair or beard is removed.
    EXPECT_FALSE(m_Shaver->shaving);
    EXPECT_EQ(m_Shaver->isShaving, Shaver::kHair);
    R().StepSeconds(0.15f);
    EXPECT_TRUE(m_Shaver->shaving);
    EXPECT_EQ(Puffs(m_Doll.head), 1);
    R().StepSeconds(Character::kExpressionDelay + 0.05f);
    EXPECT_EQ(m_Doll.doll->m_CurrentEmotion, ExpressionType::Open);
    EXPECT_EQ(Shown(m_Doll.doll), "Straight");
    // The expression wait is already part of the removal delay, so it is subtracted; the 0.05
    // added above remains as the margin.
    R().StepSeconds(Shaver::kRemoveDelay - Character::kExpressionDelay);
    // Bald means that no style is active at all, hence the empty string.
    EXPECT_EQ(Shown(m_Doll.doll), "");
    EXPECT_FALSE(m_Shaver->shaving);
}

TEST_F(ShaverTest, TheBandBetweenTopAndChinDoesNothingAndRestartsTheCount) {
    Carry(Mover(m_Shaver), At(m_Doll.head, kTop));
    R().StepSeconds(1.0f);
    R().TouchMove(0, ScreenOf(At(m_Doll.head, kBand)));
    R().StepSeconds(2.0f);
    EXPECT_EQ(m_Shaver->isShaving, Shaver::kNone);
    EXPECT_FALSE(m_Shaver->shaving);
    EXPECT_FALSE(m_Shaver->m_AudioShave->Enabled());
    R().TouchMove(0, ScreenOf(At(m_Doll.head, kTop)));
    // This is the second full second on the top. If the first still counted, the total of 2.0
    // would have passed the needed 1.2 and shaving would be true.
    R().StepSeconds(1.0f);
    EXPECT_FALSE(m_Shaver->shaving);
    R().StepSeconds(0.3f);
    EXPECT_TRUE(m_Shaver->shaving);
}

TEST_F(ShaverTest, TheChinSendsTheBeardBackToItsShelfMirrored) {
    BeardMount* beard = BeardOnTheChin();
    ASSERT_EQ(m_Doll.head->m_MountedObject.Get(), beard);
    const float scaleX = beard->Owner()->LocalScale().x;
    Carry(Mover(m_Shaver), At(m_Doll.head, kChin));
    R().StepSeconds(1.25f);
    // The beard comes off the head and is flipped as soon as the shave is done, but it reaches the
    // shelf a removal delay later. In between it belongs to no head.
    EXPECT_FALSE(beard->m_IsMounted);
    EXPECT_EQ(m_Doll.head->m_MountedObject.Get(), nullptr);
    EXPECT_EQ(beard->Owner()->LocalScale().x, -beard->m_InitScale.x);
    R().StepSeconds(Shaver::kRemoveDelay);
    EXPECT_EQ(beard->Owner()->Parent(), LastShelf());
    EXPECT_TRUE(m_Shelves->IsBusy(LastShelf()));
    // A negative product means that the two scales have opposite signs, whatever their sizes.
    EXPECT_LT(beard->Owner()->LocalScale().x * scaleX, 0);
    EXPECT_EQ(Shown(m_Doll.doll), "Straight"); // the hair is not touched from the chin
}

TEST_F(ShaverTest, AShavedOffBeardPutOnAnotherDollMeanwhileStaysThere) {
    BeardMount* beard = BeardOnTheChin();
    Zones bo = MakeStyledDoll(-4, "Bo", "Short*");
    Carry(Mover(m_Shaver), At(m_Doll.head, kChin));
    R().StepSeconds(1.25f);
    ASSERT_FALSE(beard->m_IsMounted);
    // Takes the beard during the gap between coming off and going to the shelf. When the delay
    // ends, the shaver has to see that it is mounted again, leave it there and still clear its own
    // flag.
    bo.head->MountStep(beard);
    R().StepSeconds(Shaver::kRemoveDelay);
    EXPECT_EQ(bo.head->m_MountedObject.Get(), beard);
    EXPECT_TRUE(beard->Owner()->IsChildOf(bo.head->Owner()));
    EXPECT_FALSE(m_Shelves->IsBusy(LastShelf()));
    EXPECT_FALSE(m_Shaver->shaving);
}

TEST_F(ShaverTest, AShaverPutAwayWithARemovalPendingFinishesIt) {
    BeardMount* beard = BeardOnTheChin();
    Carry(Mover(m_Shaver), At(m_Doll.head, kChin));
    R().StepSeconds(1.25f);
    ASSERT_TRUE(m_Shaver->shaving);
    LetGo(m_Shaver->Owner()->Position());
    // The shaver and the shelves both sit under this floor, so they are hidden together while the
    // beard is still waiting to go back.
    m_House.floors[0]->SetActive(false);
    EXPECT_FALSE(m_Shaver->shaving);
    R().StepSeconds(2);
    m_House.floors[0]->SetActive(true);
    Frames(2);
    // The beard has to end up on its shelf even though the delay ran out while the floor was
    // hidden.
    EXPECT_EQ(beard->Owner()->Parent(), LastShelf());

    // And it shaves again afterwards.
    R().StepSeconds(1);
    Carry(Mover(m_Shaver), At(m_Doll.head, kTop));
    R().StepSeconds(1.25f);
    ASSERT_TRUE(m_Shaver->shaving);
    LetGo(m_Shaver->Owner()->Position());
    m_House.floors[0]->SetActive(false);
    // Read straight after hiding, with no time stepped, so the pending hair removal must be
    // carried out at once and not dropped.
    EXPECT_EQ(Shown(m_Doll.doll), "");
    m_House.floors[0]->SetActive(true);
}

} // namespace
} // namespace kivo
