/*
 * Drives garments with simulated fingers and checks where they end up: worn by a doll, hanging on
 * a rail or folded on the boards. GarmentTest builds garments among the zoned dolls of ZoneTest,
 * and RailTest adds a rail with hangers to that. A test places its objects, lets frames run, then
 * carries, drops or slides with touches and reads the state of doll, garment and hanger. Falling
 * takes simulated time, so the tests call Rest before they look at a landed garment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collider2d.h"
#include "game/characters/zones_rig.h"
#include "game/wardrobe/clothes_item.h"
#include "game/wardrobe/clothes_rail.h"

namespace kivo {
namespace {

using test::ZoneTest;

ClothesParameter Entry(const std::string& name, BodyPart part) {
    ClothesParameter p;
    p.m_Name = name;
    p.m_BodyPart = part;
    return p;
}

// Zoned dolls on the test house with a small registry, and garments lying on the boards: a 0.6 x 0.4
// box when folded, a 0.8 x 0.8 outline when unfolded.
class GarmentTest : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        // Garments are looked up by the name of their object, so one called anything else, such as
        // the Shirt (Clone) further down, gets null from Parameters().
        m_House.app->m_Clothes->m_Clothes = {
            Entry("Shirt", BodyPart::Upper), Entry("Jumper", BodyPart::Upper),
            Entry("Trousers", BodyPart::Lower), Entry("PirateShirt", BodyPart::Upper),
            Entry("PirateTrousers", BodyPart::Lower)};
    }

    // Builds a garment from a gravity box, the unfolded outline and the two children whose active
    // states tell folded from unfolded; it starts out folded. The costume test passes the shirt as
    // parent to nest the trousers in it.
    ClothesSnapper* MakeGarment(const std::string& name, glm::vec3 at,
                                engine::SceneObject* parent = nullptr) {
        auto* g =
            test::BoxProp<GravityObject>(W(), name, at, parent ? parent : m_House.floors[0], {0.6f, 0.4f});
        g->m_PickOffset = glm::vec3(0);
        // The hangers of BuildRail take objects with this tag; their m_SnapTags list holds the
        // same word.
        g->Owner()->SetTag("Clothes");
        // The outline starts at y -0.2, level with the lower edge of a centred box 0.4 high, and
        // rises to 0.6, so unfolding adds height at the top and not below.
        g->Owner()->AddComponent<engine::PolygonCollider2D>()->SetPoints(
            {{-0.4f, -0.2f}, {0.4f, -0.2f}, {0.4f, 0.6f}, {-0.4f, 0.6f}});
        W().CreateObject("ClothesPacked", g->Owner());
        W().CreateObject("Parts", g->Owner());
        auto* item = g->Owner()->AddComponent<ClothesSnapper>();
        item->EnablePackedObject(true);
        return item;
    }
    // Height 0.7 puts a folded garment right on the boards: half of its 0.4 height below the
    // centre gives 0.5, the level where the tests expect the bottom of a landed garment.
    ClothesSnapper* OnBoards(const std::string& name, float x) { return MakeGarment(name, {x, 0.7f, 0}); }
    static GravityObject* Gravity(const ClothesSnapper* s) {
        return s->Owner()->GetComponent<GravityObject>();
    }
    static bool Packed(const ClothesSnapper* s) {
        return s->Owner()->Find("ClothesPacked")->ActiveSelf() && !s->Owner()->Find("Parts")->ActiveSelf();
    }
    // Checks both sides together: one of the doll's slots points to the garment, the garment
    // counts itself as worn, and its own object is hidden. Either slot will do, so this does not
    // tell upper from lower.
    static bool Wears(const Character* doll, const ClothesSnapper* s) {
        return (doll->m_UpperPart.Get() == s->Owner() || doll->m_LowerPart.Get() == s->Owner()) &&
               s->IsWorn() && !s->Owner()->ActiveSelf();
    }
    void Rest() { R().StepSeconds(1.5f); }
};

// The jumper goes on first without a drag, so that the upper slot is taken when the shirt arrives.
// The shirt's drop must then fill the slot and also send the jumper back into the world, folded.
TEST_F(GarmentTest, AGarmentUnfoldsInTheHandAndIsWornWhereItIsLetGoWhileTheOldOneDropsPacked) {
    Zones z = MakeZonedDoll(0);
    ClothesSnapper* old = OnBoards("Jumper", 4);
    ClothesSnapper* shirt = OnBoards("Shirt", -4);
    Frames(1);
    z.doll->ApplyClothes(old->Owner(), *old->Parameters());
    Frames(1);
    Carry(Gravity(shirt), At(z.body));
    EXPECT_FALSE(Packed(shirt)) << "unfolded in the hand";
    LetGo(At(z.body));
    EXPECT_TRUE(Wears(z.doll, shirt));
    EXPECT_EQ(test::CountClip(W(), "WearClothes"), 1);
    R().StepSeconds(Character::kExpressionDelay + 0.1f);
    EXPECT_EQ(z.doll->m_CurrentEmotion, ExpressionType::Smile);
    Rest();
    EXPECT_TRUE(old->Owner()->ActiveSelf());
    EXPECT_TRUE(Packed(old));
    EXPECT_NEAR(old->Owner()->Position().y, z.doll->Owner()->Position().y, 1e-3f)
        << "it came down to the doll";
    // Dropped off again, the old one falls like any garment.
    Drop(Gravity(old), {-6, 3, 0});
    Rest();
    EXPECT_NEAR(test::BottomY(*Gravity(old)), 0.5f, 1e-3f);
    EXPECT_TRUE(Packed(old));
}

// The trousers lie inside the shirt's object and each points at the other. After one drop both are
// worn and the bundle is dissolved: the CostumeParts child is gone and both links are null.
TEST_F(GarmentTest, ACostumeDressesBothPiecesInOneDrop) {
    Zones z = MakeZonedDoll(0);
    ClothesSnapper* shirt = OnBoards("PirateShirt", -4);
    W().CreateObject("CostumeParts", shirt->Owner());
    ClothesSnapper* trousers = MakeGarment("PirateTrousers", {-4, 0.7f, 0}, shirt->Owner());
    trousers->m_CostumeParent = shirt;
    shirt->m_Costume = trousers;
    // Wears() wants the garment's object inactive, which the trousers already are here, so for
    // them the doll's slot and IsWorn() carry the proof.
    trousers->Owner()->SetActive(false);
    Frames(1);
    Drop(Gravity(shirt), At(z.body));
    EXPECT_TRUE(Wears(z.doll, shirt));
    EXPECT_TRUE(Wears(z.doll, trousers));
    EXPECT_EQ(shirt->Owner()->Find("CostumeParts"), nullptr);
    EXPECT_EQ(shirt->m_Costume.Get(), nullptr);
    EXPECT_EQ(trousers->m_CostumeParent.Get(), nullptr);
}

struct BetweenCase {
    const char* name;
    float x;
    int wearer;
};

class GarmentBetweenTest : public GarmentTest, public ::testing::WithParamInterface<BetweenCase> {};

TEST_P(GarmentBetweenTest, BetweenTwoDollsTheCloserWearsIt) {
    Zones a = MakeZonedDoll(0, "A");
    Zones b = MakeZonedDoll(1.6f, "B");
    ClothesSnapper* shirt = OnBoards("Shirt", -4);
    Frames(1);
    Drop(Gravity(shirt), {GetParam().x, 2, 0});
    EXPECT_EQ(Wears(a.doll, shirt), GetParam().wearer == 0);
    EXPECT_EQ(Wears(b.doll, shirt), GetParam().wearer == 1);
}

// The halfway point between the dolls is 0.8. At x 0.7 the distances are 0.7 and 0.9, so the left
// doll wins; at 0.9 they are 0.9 and 0.7 and the right one does.
INSTANTIATE_TEST_SUITE_P(Cases, GarmentBetweenTest,
                         ::testing::Values(BetweenCase{"NearerTheLeft", 0.7f, 0},
                                           BetweenCase{"NearerTheRight", 0.9f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// At x 3 there is nobody to dress. The garment is still unfolded right after the release and folds
// once it has landed, so the checks before and after Rest() cannot be swapped.
TEST_F(GarmentTest, WithNoDollUnderItAGarmentFallsAndPacksOnLanding) {
    ClothesSnapper* shirt = OnBoards("Shirt", -4);
    Frames(1);
    Drop(Gravity(shirt), {3, 3, 0});
    EXPECT_FALSE(Packed(shirt));
    Rest();
    EXPECT_NEAR(test::BottomY(*Gravity(shirt)), 0.5f, 1e-3f);
    EXPECT_TRUE(Packed(shirt));
}

TEST_F(GarmentTest, AGarmentTheRegistryDoesNotKnowIsNotWornAndFallsWithOneWarning) {
    engine::LogCapture::Clear();
    Zones z = MakeZonedDoll(0);
    ClothesSnapper* clone = OnBoards("Shirt (Clone)", -4);
    Frames(1);
    EXPECT_EQ(clone->Parameters(), nullptr);
    Drop(Gravity(clone), At(z.body));
    // The second drop gives the lookup another chance to warn; the count at the end must still be
    // one.
    Drop(Gravity(clone), At(z.body));
    Rest();
    EXPECT_FALSE(Wears(z.doll, clone));
    EXPECT_EQ(z.doll->m_UpperPart.Get(), nullptr);
    EXPECT_TRUE(Packed(clone));
    int warnings = 0;
    for (const engine::LogLine& l : engine::LogCapture::Lines())
        warnings +=
            l.text.find("Shirt (Clone)") != std::string::npos && l.text.find("registry") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

struct GoneCase {
    const char* name;
    bool intoStrip;
};

class GarmentGoneWearerTest : public GarmentTest, public ::testing::WithParamInterface<GoneCase> {};

// At x 0.7 the garment is nearer to A (0.7 against 0.9), so A would wear it. A leaves while the
// finger still holds the garment, and the release must pick B rather than a remembered A.
TEST_P(GarmentGoneWearerTest, ADollThatLeavesWhileTheGarmentIsOverItIsNoWearerAnyMore) {
    Zones a = MakeZonedDoll(0, "A");
    Zones b = MakeZonedDoll(1.6f, "B");
    ClothesSnapper* shirt = OnBoards("Shirt", -4);
    Frames(1);
    Carry(Gravity(shirt), {0.7f, 2, 0});
    if (GetParam().intoStrip)
        PutInStrip(a.doll, 0, 2);
    else
        a.doll->Owner()->SetActive(false);
    Frames(2);
    LetGo({0.7f, 2, 0});
    EXPECT_FALSE(Wears(a.doll, shirt));
    EXPECT_TRUE(Wears(b.doll, shirt)) << "the other doll under it is the wearer now";
}

INSTANTIATE_TEST_SUITE_P(Cases, GarmentGoneWearerTest,
                         ::testing::Values(GoneCase{"Deactivated", false}, GoneCase{"IntoTheStrip", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A rail from (-3, 3) to (3, 3) with four hangers (index 0 nearest the end), each a 0.4 x 0.4 trigger.
class RailTest : public GarmentTest {
protected:
    static constexpr int kHangers = 4;

    // Wires the rail while it is inactive and wakes it when both ends and the hangers are in
    // place, so its components start with complete references. A preset garment is handed to
    // hanger 1 and hangs there after the two closing frames.
    void BuildRail(ClothesSnapper* preset = nullptr) {
        engine::SceneObject* o = W().CreateObject("Rail", m_House.floors[0]);
        o->SetPosition({0, 3, 1});
        o->SetActive(false);
        m_Rail = o->AddComponent<ClothesHolderLine>();
        engine::SceneObject* a = W().CreateObject("Start", o);
        a->SetPosition({-3, 3, 1});
        engine::SceneObject* b = W().CreateObject("End", o);
        b->SetPosition({3, 3, 1});
        m_Rail->m_HolderStart = a;
        m_Rail->m_HolderEnd = b;
        for (int i = 0; i < kHangers; ++i) {
            engine::SceneObject* h = W().CreateObject("Hanger" + std::to_string(i), o);
            // Gives x 2.4, 1.2, 0 and -1.2, with the rail's end at x 3. The depths 1, 1.1, 1.2 and
            // 1.3 differ, which lets the slide test notice a hanger that loses its own.
            h->SetPosition({2.4f - 1.2f * float(i), 3, 1 + 0.1f * float(i)});
            TriggerBox(h, {0.4f, 0.4f});
            h->AddComponent<ObjectBottom>();
            auto* moving = h->AddComponent<MovingObject>();
            moving->m_CanDrag = false;
            moving->m_CanOrder = false;
            auto* hanger = h->AddComponent<ClothesSnapperHolder>();
            hanger->m_SnapTags = {"Clothes"};
            if (i == 1 && preset) hanger->m_SnapObject = preset;
            m_Rail->m_Holders.emplace_back(hanger);
        }
        o->SetActive(true);
        Frames(2);
    }
    ClothesSnapperHolder* Hanger(int i) const { return m_Rail->m_Holders[size_t(i)].Get(); }
    // Place along the rail as the rail itself measures it. It grows towards the end, so hanger 0
    // has the largest value.
    float FactorOf(int i) const { return m_Rail->Factor(Hanger(i)->Owner()->Position()); }
    /// Finger 0 goes down at `from` and slides to `to` in eight moves, still down.
    void Slide(glm::vec3 from, glm::vec3 to) {
        R().TouchDown(0, ScreenOf(from));
        Frames(1);
        for (int i = 1; i <= 8; ++i) {
            R().TouchMove(0, ScreenOf(from + (to - from) * (float(i) / 8)));
            Frames(1);
        }
    }

    ClothesHolderLine* m_Rail = nullptr;
};

struct SlideCase {
    const char* name;
    int hanger;
    float toX;
};

class RailSlideTest : public RailTest, public ::testing::WithParamInterface<SlideCase> {};

// The finger goes to x 4 or -4, beyond the rail's ends at 3 and -3. In the first case hanger 3
// starts at -1.2 and pushes 2, 1 and 0 ahead of it. Each must stay in its band and keep kSpacing
// from the next, so the dragged one stops short of the finger.
TEST_P(RailSlideTest, HangersPushTheirNeighboursAlongAndStopAtTheirBands) {
    BuildRail();
    const SlideCase& c = GetParam();
    // Taken before the slide: the finger's target lies at z 1 in every case, while the hangers lie
    // at different depths and must stay there.
    std::vector<float> depths;
    for (int i = 0; i < kHangers; ++i)
        depths.push_back(Hanger(i)->Owner()->Position().z);
    const glm::vec3 from = Hanger(c.hanger)->Owner()->Position();
    Slide(from, {c.toX, 3, 1});
    LetGo({c.toX, 3, 1});
    for (int i = 0; i < kHangers; ++i) {
        const glm::vec2 band = m_Rail->Band(i);
        EXPECT_GE(FactorOf(i), band.x - 1e-4f) << "hanger " << i;
        EXPECT_LE(FactorOf(i), band.y + 1e-4f) << "hanger " << i;
        if (i > 0)
            EXPECT_GE(FactorOf(i - 1) - FactorOf(i), ClothesHolderLine::kSpacing - 1e-4f)
                << "hangers " << i - 1 << ", " << i;
        // Pushed along the rail, each keeps its place front to back.
        EXPECT_FLOAT_EQ(Hanger(i)->Owner()->Position().z, depths[size_t(i)]) << "hanger " << i;
    }
    // The dragged hanger ends at its band's edge on the side it went to.
    const glm::vec2 band = m_Rail->Band(c.hanger);
    EXPECT_NEAR(FactorOf(c.hanger), c.toX > 0 ? band.y : band.x, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RailSlideTest,
                         ::testing::Values(SlideCase{"LastToTheEnd", 3, 4},
                                           SlideCase{"FirstToTheStart", 0, -4},
                                           SlideCase{"MiddleToTheStart", 1, -4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RailTest, AHangerRattlesWithOneOfItsFirstFourSoundsAndRollsOnlyWhileTouched) {
    BuildRail();
    engine::SceneObject* rolling = m_Rail->Owner();
    auto* audio = rolling->AddComponent<engine::AudioSource>();
    audio->SetClip(test::Clip("Rolling", 2));
    m_Rail->m_Audio = audio;
    const glm::vec3 at = Hanger(2)->Owner()->Position();
    Slide(at, at + glm::vec3(-1, 0, 0));
    EXPECT_TRUE(audio->Enabled());
    LetGo(at + glm::vec3(-1, 0, 0));
    EXPECT_FALSE(audio->Enabled());
    // The test cannot know which of the four sounds was picked, so it adds up their counts and
    // wants a single rattle for the whole slide.
    int racks = 0;
    for (const char* name : {"Rack1", "Rack2", "Rack3", "Rack4"})
        racks += test::CountClip(W(), name);
    EXPECT_EQ(racks, 1);
    EXPECT_EQ(test::CountClip(W(), "Rack5"), 0);
}

TEST_F(RailTest, LeavingTheHouseMidSlideStopsTheRollingAndTheRailSlidesAgainAfterwards) {
    BuildRail();
    auto* audio = m_Rail->Owner()->AddComponent<engine::AudioSource>();
    audio->SetClip(test::Clip("Rolling", 2));
    m_Rail->m_Audio = audio;
    const glm::vec3 at = Hanger(2)->Owner()->Position();
    Slide(at, at + glm::vec3(-0.5f, 0, 0));
    ASSERT_TRUE(audio->Enabled());
    // Home mid-slide: the house goes to sleep with the finger still down, and comes back.
    m_House.house->SetActive(false);
    Frames(1);
    // The finger lifts while the house is inactive, so the pressed state and the rolling sound
    // have to end without the hanger seeing a release.
    R().TouchUp(0, ScreenOf(at));
    Frames(1);
    m_House.house->SetActive(true);
    Frames(2);
    EXPECT_FALSE(audio->Enabled()) << "the rail rolls on with nobody at it";
    EXPECT_FALSE(Hanger(2)->m_Pressed);
    const glm::vec3 now = Hanger(2)->Owner()->Position();
    Slide(now, now + glm::vec3(-0.5f, 0, 0));
    EXPECT_TRUE(audio->Enabled());
    LetGo(now + glm::vec3(-0.5f, 0, 0));
    EXPECT_NEAR(Hanger(2)->Owner()->Position().x, now.x - 0.5f, 0.05f);
    EXPECT_FALSE(audio->Enabled());
}

// Finger 0 rests on the hanging shirt while finger 1 picks up the jumper. When the shirt comes off
// its hanger, the new drag must go to finger 0, the one that pulled, and leave finger 1 with what
// it holds.
TEST_F(RailTest, AGarmentPulledOffWhileAnotherFingerHoldsSomethingGoesToItsOwnFinger) {
    ClothesSnapper* shirt = OnBoards("Shirt", -6);
    ClothesSnapper* jumper = OnBoards("Jumper", 6);
    BuildRail(shirt);
    const glm::vec3 at = shirt->Owner()->Position();
    R().TouchDown(0, ScreenOf(at));
    Frames(1);
    // A second finger picks up the jumper and keeps it.
    const glm::vec3 other = jumper->Owner()->Position() + glm::vec3(0, 0.1f, 0);
    R().TouchDown(1, ScreenOf(other));
    Frames(1);
    ASSERT_TRUE(Gravity(jumper)->m_Pressed);
    const glm::vec3 away = at + glm::vec3(0, -1.5f, 0);
    for (int i = 1; i <= 4; ++i) {
        R().TouchMove(0, ScreenOf(at + (away - at) * (float(i) / 4)));
        Frames(1);
    }
    ASSERT_EQ(shirt->m_Parent.Get(), nullptr) << "still on its hanger";
    EXPECT_NEAR(shirt->Owner()->Position().y, away.y, 0.1f) << "it follows the finger that pulled it";
    EXPECT_TRUE(Gravity(jumper)->m_Pressed) << "the other finger lost what it held";
    R().TouchUp(0, ScreenOf(away));
    R().TouchUp(1, ScreenOf(other));
    Frames(1);
    // GravityObject and ClothesSnapper each keep a pressed flag, so both have to be cleared for
    // both garments.
    EXPECT_FALSE(Gravity(shirt)->m_Pressed);
    EXPECT_FALSE(Gravity(jumper)->m_Pressed);
    EXPECT_FALSE(shirt->m_Pressed);
    EXPECT_FALSE(jumper->m_Pressed);
}

// One touch slides the hanger, pulls the garment off it and carries it away. The finger does not
// lift until x -8, where the garment falls and packs, and a second drag then hangs it up again.
TEST_F(RailTest, PullingTheFingerOffTheRailTakesTheGarmentIntoItInTheSameTouch) {
    ClothesSnapper* shirt = OnBoards("Shirt", -6);
    BuildRail(shirt);
    ClothesSnapperHolder* hanger = Hanger(1);
    ASSERT_EQ(shirt->m_Parent.Get(), hanger);
    ASSERT_EQ(shirt->Owner()->Parent(), hanger->Owner());
    const glm::vec3 at = shirt->Owner()->Position();
    // Along the rail (and a little below it) the garment stays on its hanger, which slides.
    Slide(at, at + glm::vec3(-0.6f, -0.2f, 0));
    EXPECT_EQ(shirt->m_Parent.Get(), hanger);
    EXPECT_NEAR(hanger->Owner()->Position().x, at.x - 0.6f, 0.05f);
    // Pulled down off the rail it comes off into the finger and follows it.
    const glm::vec3 away = at + glm::vec3(-0.6f, -1.5f, 0);
    // Continues from the slide's last point, 0.2 below the start, to 1.5 below it in four equal
    // moves of 0.325, with x unchanged.
    for (int i = 1; i <= 4; ++i) {
        R().TouchMove(0, ScreenOf(at + glm::vec3(-0.6f, -0.2f, 0) +
                                  (away - at - glm::vec3(-0.6f, -0.2f, 0)) * (float(i) / 4)));
        Frames(1);
    }
    EXPECT_EQ(shirt->m_Parent.Get(), nullptr);
    EXPECT_FALSE(hanger->m_HoldingObject);
    EXPECT_TRUE(Gravity(shirt)->m_IsDraggable);
    EXPECT_NEAR(shirt->Owner()->Position().x, away.x, 0.1f);
    EXPECT_NEAR(shirt->Owner()->Position().y, away.y, 0.1f);
    R().TouchMove(0, ScreenOf({-8, 2, 0}));
    Frames(2);
    LetGo({-8, 2, 0});
    Rest();
    EXPECT_NEAR(test::BottomY(*Gravity(shirt)), 0.5f, 1e-3f) << "let go away from the rail it falls";
    EXPECT_TRUE(Packed(shirt));
    // Carried back onto a hanger it hangs there again.
    Drop(Gravity(shirt), Hanger(2)->Owner()->Position());
    EXPECT_EQ(shirt->m_Parent.Get(), Hanger(2));
}

} // namespace
} // namespace kivo
