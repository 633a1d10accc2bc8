/*
 * Runs a washing machine that prints a logo on a garment, using simulated touches and stepped
 * time. The arrows change an index that the display and the wash share; the start button runs a
 * timed show of door and foam and, part way through, gives that index to the garment in the drum.
 * The garment keeps the number and shows the matching child, and a doll wearing it does the same.
 * Tests fill the drum by setting its field, which has to happen before Start is pressed. Switching
 * the floor off midway must leave a finished state.
 */
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/particles/particle_system.h"
#include "game/attachments/snapper.h"
#include "game/characters/zones_rig.h"
#include "game/laundry/clothes_mashine.h"
#include "game/wardrobe/clothes_item.h"

namespace kivo {
namespace {

// Logo indices run from 0 to 3. Garments get as many variants by default, so each logo on the
// display has a match.
constexpr int kLogoCount = 4;

/// The washing machine at x 3 on floor 0: a display of four logos, the shirt belt, the drum, the door,
/// two foam effects and three buttons; and garments whose "LogoPositions" has one child per logo.
class LaundryTest : public test::ZoneTest {
protected:
    static constexpr glm::vec3 kMashineAt{3, 1.5f, 0};

    void SetUp() override {
        ZoneTest::SetUp();
        // Two kinds of garment: Shirt may take a logo, Cardigan may not. The name passed to
        // MakeGarment selects between them.
        m_House.app->m_Clothes->m_Clothes = {Entry("Shirt", true), Entry("Cardigan", false)};
        engine::SceneObject* m = W().CreateObject("ClothesMashine", m_House.floors[0]);
        m->SetPosition(kMashineAt);
        m->AddComponent<engine::Animator>()->SetController(engine::AnimatorController::FromJsonText(
            R"({"parameters": [{"name": "Animate", "type": "trigger"}], "layers": [{"name": "Base", "states": [{"name": "Still"}]}]})",
            "machine"));
        engine::SceneObject* logos = W().CreateObject("Logos", m);
        logos->SetLocalPosition({0, 0.6f, 0});
        for (int i = 0; i < kLogoCount; ++i) {
            engine::SceneObject* logo = W().CreateObject("Logo" + std::to_string(i), logos);
            logo->AddComponent<engine::TweenPosition>()->SetEnabled(false);
            // One logo is visible, and it has to agree with the index 0 set just below.
            logo->SetActive(i == 0);
        }
        m_Logos = logos->AddComponent<ClothesMashineLogos>();
        m_Logos->m_Index = 0;
        W().CreateObject("Shirts", m);
        m_Drum = W().CreateObject("SnapperHolder", m)->AddComponent<SnapperHolder>();
        m_Drum->m_CanOrder = false;
        m_Drum->m_SnapTags = {"Clothes"};
        W().CreateObject("DoorSlide", m)
            ->AddComponent<engine::Animator>()
            ->SetController(engine::AnimatorController::FromJsonText(
                R"({"layers": [{"name": "Base", "states": [{"name": "ClothesMashineDoors"}, {"name": "ClothesMashineDoorsOpen"}]}]})",
                "door"));
        // Both foam effects start switched off; Foaming reads only the first.
        for (const char* name : {"Particle", "Particle2"})
            engine::SetEmissionEnabled(W().CreateObject(name, m)->AddComponent<engine::ParticleSystem>(),
                                       false);
        m_Left = Button<ClothesMashineButtonSwitch>(m, "Left", -0.5f);
        m_Left->m_Step = -1;
        // m_Step keeps its default here; the tests rely on it moving one logo on.
        m_Right = Button<ClothesMashineButtonSwitch>(m, "Right", 0.5f);
        m_Start = Button<ClothesMashineButtonTurnOn>(m, "Start", 0);
        m_Machine = m;
        Frames(1);
    }

    static ClothesParameter Entry(const std::string& name, bool canAddLogo) {
        ClothesParameter p;
        p.m_Name = name;
        p.m_BodyPart = BodyPart::Upper;
        p.m_CanAddLogo = canAddLogo;
        return p;
    }

    template <class T> T* Button(engine::SceneObject* machine, const std::string& name, float x) {
        auto* b = test::MakeProp<T>(W(), name, kMashineAt + glm::vec3(x, -0.6f, 0), machine, {0.3f, 0.3f});
        // 0.05 below the rest position, in the machine's own space, because the tests compare
        // local positions.
        b->m_OnPosition = b->Owner()->LocalPosition() + glm::vec3(0, -0.05f, 0);
        return b;
    }

    /// A garment lying on the boards at x with `variants` logo variants.
    ClothesSnapper* MakeGarment(const std::string& name, float x, int variants = kLogoCount) {
        // The centre at 0.7 less half the height of 0.4 puts the underside at 0.5, on the boards.
        auto* g = test::BoxProp<GravityObject>(W(), name, {x, 0.7f, 0}, m_House.floors[0], {0.6f, 0.4f});
        g->Owner()->SetTag("Clothes");
        W().CreateObject("ClothesPacked", g->Owner());
        W().CreateObject("Parts", g->Owner());
        engine::SceneObject* positions = W().CreateObject("LogoPositions", g->Owner());
        for (int i = 0; i < variants; ++i)
            W().CreateObject("Logo" + std::to_string(i), positions)->SetActive(false);
        // The same component as on the display, but here its index is the record of what was
        // printed: -1 until a wash prints.
        positions->AddComponent<ClothesMashineLogos>();
        auto* item = g->Owner()->AddComponent<ClothesSnapper>();
        Frames(1);
        return item;
    }

    void Press(InteractableObject* button) {
        // Read once: the button sinks while held, and the lift should land where the touch began.
        const glm::vec3 at = button->Owner()->Position();
        R().TouchDown(0, ScreenOf(at));
        Frames(2);
        R().TouchUp(0, ScreenOf(at));
        Frames(1);
    }
    // Skips the drag into the drum. The 3.2 s cover the whole show: the door is open by 0.8 s,
    // foam and print are there by 1.9 s, and the door is closed again by 3.2 s.
    void Wash(ClothesSnapper* garment) {
        m_Drum->m_SnapObject = garment;
        Press(m_Start);
        R().StepSeconds(3.2f);
    }
    /// The variant shown on the garment, -1 for none; fails when more than one shows.
    static int Shown(const ClothesSnapper* garment) {
        const engine::SceneObject* positions = garment->Owner()->Find("LogoPositions");
        // Looks through all children instead of stopping at the first, so a leftover logo is
        // noticed.
        int shown = -1;
        for (int i = 0; i < positions->ChildCount(); ++i)
            if (positions->Child(i)->ActiveSelf()) {
                EXPECT_EQ(shown, -1) << "two logos at once";
                shown = i;
            }
        return shown;
    }
    static int Recorded(const ClothesSnapper* garment) {
        return garment->Owner()->Find("LogoPositions")->GetComponent<ClothesMashineLogos>()->m_Index;
    }
    engine::SceneObject* Logo(int i) const { return m_Machine->Find("Logos/Logo" + std::to_string(i)); }
    bool DoorIn(const char* state) const {
        return m_Machine->Find("DoorSlide")->GetComponent<engine::Animator>()->IsInState(0, state);
    }
    bool Foaming() const {
        return m_Machine->Find("Particle")->GetComponent<engine::ParticleSystem>()->EmissionEnabled();
    }

    engine::SceneObject* m_Machine = nullptr;
    ClothesMashineLogos* m_Logos = nullptr;
    SnapperHolder* m_Drum = nullptr;
    ClothesMashineButtonSwitch* m_Left = nullptr;
    ClothesMashineButtonSwitch* m_Right = nullptr;
    ClothesMashineButtonTurnOn* m_Start = nullptr;
};

struct FlipCase {
    const char* name;
    int from;
    int step;
    int to;
};

class LogoFlipTest : public LaundryTest, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(LogoFlipTest, TheArrowsWrapAroundTheFourLogos) {
    m_Logos->m_Index = GetParam().from;
    // The index changes at once, without a frame; the slide only affects what is seen.
    m_Logos->SwitchLogo(GetParam().step);
    EXPECT_EQ(m_Logos->GetIndex(), GetParam().to);
}

// A step can pass the ends by more than one round: 0 - 5 = -5 wraps to 3, and 3 + 6 = 9 wraps to
// 1. A plain C++ remainder would give -1 for the first.
INSTANTIATE_TEST_SUITE_P(
    Flips, LogoFlipTest,
    ::testing::Values(FlipCase{"LeftAtTheFirstGivesTheLast", 0, -1, 3},
                      FlipCase{"RightAtTheLastGivesTheFirst", 3, 1, 0}, FlipCase{"RightAtTheFirst", 0, 1, 1},
                      FlipCase{"LeftInTheMiddle", 2, -1, 1}, FlipCase{"FiveBackFromTheFirst", 0, -5, 3},
                      FlipCase{"SixOnFromTheLast", 3, 6, 1}),
    [](const ::testing::TestParamInfo<FlipCase>& i) { return std::string(i.param.name); });

TEST_F(LaundryTest, TheOldLogoLeavesTowardThePressedArrowAndTheNewOneComesInASlideLater) {
    const glm::vec3 centre = m_Machine->Find("Logos")->Position();
    Press(m_Right);
    EXPECT_EQ(test::CountClip(W(), "Pick"), 1) << "the arrow's sound";
    // Half a slide in, only the old logo moves; the new one is already active but parked one slide
    // distance away on the other side.
    R().StepSeconds(ClothesMashineLogos::kSlideSeconds / 2);
    EXPECT_GT(Logo(0)->Position().x, centre.x + 0.1f) << "toward the right arrow";
    EXPECT_TRUE(Logo(1)->ActiveSelf());
    EXPECT_NEAR(Logo(1)->Position().x, centre.x - ClothesMashineLogos::kSlideDistance, 1e-4f)
        << "waits on the left";
    // One and a half slides in: the old logo left after one, and the new one is about halfway to
    // the centre.
    R().StepSeconds(ClothesMashineLogos::kSlideSeconds);
    EXPECT_FALSE(Logo(0)->ActiveSelf()) << "gone once out";
    EXPECT_GT(Logo(1)->Position().x, centre.x - ClothesMashineLogos::kSlideDistance + 0.1f)
        << "on its way in";
    R().StepSeconds(ClothesMashineLogos::kSlideSeconds);
    EXPECT_NEAR(Logo(1)->Position().x, centre.x, 1e-4f);

    Press(m_Left);
    R().StepSeconds(ClothesMashineLogos::kSlideSeconds / 2);
    EXPECT_LT(Logo(1)->Position().x, centre.x - 0.1f) << "toward the left arrow";
    EXPECT_GE(Logo(0)->Position().x, centre.x + ClothesMashineLogos::kSlideDistance - 1e-4f)
        << "waits on the right";
    EXPECT_EQ(m_Logos->GetIndex(), 0);
}

TEST_F(LaundryTest, ButtonsPressInWhileHeldAndActOnEveryLift) {
    const glm::vec3 rest = m_Right->Owner()->LocalPosition();
    const glm::vec3 at = m_Right->Owner()->Position();
    R().TouchDown(0, ScreenOf(at));
    Frames(1);
    EXPECT_EQ(m_Right->Owner()->LocalPosition(), m_Right->m_OnPosition);
    R().StepSeconds(1); // too long for a tap
    R().TouchUp(0, ScreenOf(at));
    Frames(1);
    EXPECT_EQ(m_Logos->GetIndex(), 1);
    EXPECT_EQ(m_Right->Owner()->LocalPosition(), rest);
}

TEST_F(LaundryTest, AWashPrintsTheChosenLogoAndTheDollThatWearsTheGarmentShowsIt) {
    ClothesSnapper* shirt = MakeGarment("Shirt", -3);
    // One step left from 0 wraps to logo 3.
    Press(m_Left);
    m_Drum->m_SnapObject = shirt;
    Press(m_Start);
    EXPECT_EQ(test::CountClip(W(), "ClothesMashine1"), 1);
    R().StepSeconds(0.8f);
    EXPECT_TRUE(DoorIn("ClothesMashineDoorsOpen"));
    // At 1.9 s the print is already on the garment while the foam still runs.
    R().StepSeconds(1.1f);
    EXPECT_TRUE(Foaming());
    EXPECT_EQ(Shown(shirt), 3);
    EXPECT_EQ(Recorded(shirt), 3);
    R().StepSeconds(1.3f);
    EXPECT_FALSE(Foaming());
    EXPECT_TRUE(DoorIn("ClothesMashineDoors"));
    // Back to zero once no wash is running.
    EXPECT_EQ(m_Start->m_Washes, 0);

    // Worn, the garment shows its logo on the doll.
    Character* doll = MakeDoll(-6);
    engine::SceneObject* dollLogos = doll->Owner()->Find("Body1/Spine1/Spine2/LogoPositions");
    // Gives the doll a variant for the printed number 3. It starts hidden, so wearing the shirt
    // has to be what shows it.
    W().CreateObject("Logo3", dollLogos)->SetActive(false);
    m_Drum->m_SnapObject = nullptr;
    shirt->ApplyClothes(doll);
    EXPECT_TRUE(dollLogos->Child(3)->ActiveSelf());
}

TEST_F(LaundryTest, WashingTwiceKeepsOnlyTheSecondLogo) {
    ClothesSnapper* shirt = MakeGarment("Shirt", -3);
    Wash(shirt);
    EXPECT_EQ(Shown(shirt), 0);
    // Two presses move the display from 0 to 2. The wash then has to hide variant 0, since Shown
    // fails when two are visible.
    Press(m_Right);
    Press(m_Right);
    Wash(shirt);
    EXPECT_EQ(Shown(shirt), 2);
    EXPECT_EQ(Recorded(shirt), 2);
}

struct UnprintedCase {
    const char* name;
    const char* garment; ///< "" for an empty drum
    int variants;
};

class UnprintedTest : public LaundryTest, public ::testing::WithParamInterface<UnprintedCase> {};

TEST_P(UnprintedTest, TheWholeShowRunsAndNothingIsPrinted) {
    const UnprintedCase& c = GetParam();
    // Made for the empty drum as well, so there is a garment to check for stray prints.
    ClothesSnapper* garment = MakeGarment(*c.garment ? c.garment : "Shirt", -3, c.variants);
    // Three steps bring the index to 3. A garment with three variants has only 0 to 2, so that
    // case has no child to show.
    Press(m_Right);
    Press(m_Right);
    Press(m_Right);
    m_Drum->m_SnapObject = *c.garment ? garment : nullptr;
    Press(m_Start);
    R().StepSeconds(1.95f);
    EXPECT_TRUE(Foaming()) << "the show goes on";
    R().StepSeconds(1.3f);
    EXPECT_TRUE(DoorIn("ClothesMashineDoors"));
    EXPECT_EQ(Shown(garment), -1);
    EXPECT_EQ(Recorded(garment), -1);
}

INSTANTIATE_TEST_SUITE_P(Washes, UnprintedTest,
                         ::testing::Values(UnprintedCase{"AnEmptyDrum", "", kLogoCount},
                                           UnprintedCase{"AGarmentThatTakesNoLogo", "Cardigan", kLogoCount},
                                           UnprintedCase{"AGarmentWithoutThatLogo", "Shirt", 3}),
                         [](const ::testing::TestParamInfo<UnprintedCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(LaundryTest, ADisplayWithoutLogosIgnoresTheArrows) {
    engine::SceneObject* empty = W().CreateObject("Empty", m_House.floors[0]);
    auto* logos = empty->AddComponent<ClothesMashineLogos>();
    logos->m_Index = 0;
    Frames(1);
    // With no logos there is nothing to wrap by, and a remainder by zero is undefined in C++; the
    // index has to stay put.
    logos->SwitchLogo(-1);
    logos->SwitchLogo(1);
    EXPECT_EQ(logos->GetIndex(), 0);
}

TEST_F(LaundryTest, LeavingTheFloorMidWashFinishesTheWash) {
    ClothesSnapper* shirt = MakeGarment("Shirt", -3);
    Press(m_Right);
    R().StepSeconds(0.05f);
    m_Drum->m_SnapObject = shirt;
    Press(m_Start);
    // At 1.0 s the door is already open and the wash unfinished, so the floor going off has to
    // complete the print, stop the foam, close the door and release the button.
    R().StepSeconds(1.0f);
    m_House.floors[0]->SetActive(false);
    Frames(2);
    m_House.floors[0]->SetActive(true);
    Frames(1);
    EXPECT_EQ(Shown(shirt), 1) << "printed";
    EXPECT_FALSE(Foaming());
    EXPECT_TRUE(DoorIn("ClothesMashineDoors"));
    EXPECT_EQ(m_Start->m_Washes, 0);
    EXPECT_EQ(m_Start->Owner()->LocalPosition(), m_Start->m_OffPosition);
    // The machine washes again as before.
    Press(m_Right);
    Wash(shirt);
    EXPECT_EQ(Shown(shirt), 2);
}

TEST_F(LaundryTest, LeavingTheFloorMidSlideLeavesOnlyTheCurrentLogoAtTheCentre) {
    Press(m_Right);
    // The slide has only just begun here; sleeping has to end it with the old logo hidden and the
    // new one centred.
    m_House.floors[0]->SetActive(false);
    Frames(1);
    m_House.floors[0]->SetActive(true);
    Frames(1);
    const glm::vec3 centre = m_Machine->Find("Logos")->Position();
    for (int i = 0; i < kLogoCount; ++i)
        EXPECT_EQ(Logo(i)->ActiveSelf(), i == 1) << i;
    EXPECT_NEAR(glm::distance(Logo(1)->Position(), centre), 0, 1e-4f);
    // Half a second on, the logo is still centred, so no old slide carries on after waking.
    R().StepSeconds(0.5f);
    EXPECT_NEAR(glm::distance(Logo(1)->Position(), centre), 0, 1e-4f);
}

} // namespace
} // namespace kivo
