/*
 * Checks how kitchen props ride on one another: food on a plate, and pieces of one kind on each
 * other. In both, being carried means becoming a child of the carrier, and a prop taken off gets
 * the floor as its parent again. Stacked pieces also keep two links, one in each direction, which
 * must agree with the parent. The tests use touch and gravity, or call the snapping directly to
 * reach a moment or a case that a drop would not give.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/kitchen/kitchen_food.h"
#include "game/kitchen/kitchen_rig.h"

namespace kivo {
namespace {

using test::KitchenTest;

// ---- plates ----------------------------------------------------------------------------------------

// A plate lying on a little table (top at 1.0, x -0.6..0.6): its picture and its take area above it.
// What it carries lies on the table with it, drawn in front of it.
class PlateTest : public KitchenTest {
protected:
    static constexpr float kTableTop = 1.0f;
    static constexpr float kSurface = kTableTop;

    void SetUp() override {
        KitchenTest::SetUp();
        test::GroundBox(W(), "Table", -0.6f, 0.9f, 0.6f, kTableTop, Floor0());
        // The centre is half the plate's height of 0.1 above the table top, so its underside rests
        // at exactly 1.0.
        m_Plate = test::BoxProp<Plate>(W(), "Plate", {0, kTableTop + 0.05f, 0}, Floor0(), {1.0f, 0.1f});
        m_Plate->m_PickOffset = glm::vec3(0);
        // The area spans x -1 to 1, past the table's edge at 0.6, so food at x 0.85 can be over
        // the plate's area and still miss the table.
        Area(m_Plate->Owner(), {2.0f, 1.2f}, 0.6f);
        Frames(1);
    }
    Plate* m_Plate = nullptr;
};

struct FitCase {
    const char* name;
    float width;
    bool taken;
};

class PlateFitTest : public PlateTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(PlateFitTest, NarrowFoodRidesOnThePlateAndWideFoodIsLeftAlone) {
    const FitCase& c = GetParam();
    GravityObject* food = MakeFood("Cake", 4, {c.width, 0.2f});
    Frames(1);
    EXPECT_EQ(m_Plate->CanFitInOnPlate(food), c.taken);
    Drop(food, {0, 2.0f, 0});
    Rest();
    EXPECT_NEAR(test::BottomY(*food), kSurface, 1e-3f) << "either way it lands where the plate lies";
    EXPECT_EQ(food->Owner()->Parent(), c.taken ? m_Plate->Owner() : Floor0());
    // Smaller z is nearer to the viewer; the 0.01 is slack for rounding.
    if (c.taken)
        EXPECT_LT(food->Owner()->Position().z, m_Plate->Owner()->Position().z - Plate::kInFront + 0.01f)
            << "drawn in front of the plate";

    // The plate is taken by its rim, beside what lies on it.
    const glm::vec3 rim = m_Plate->Owner()->Position() + glm::vec3(0.46f, 0.05f, 0);
    // At x 0.46 the finger is on the plate, which ends at 0.5, and clear of the food: the widest
    // one reaches only to 0.4.
    R().TouchDown(0, ScreenOf(rim));
    Frames(1);
    for (int i = 1; i <= 8; ++i) {
        R().TouchMove(0, ScreenOf(rim + (glm::vec3(-4, 1.5f, 0) - rim) * (float(i) / 8)));
        Frames(1);
    }
    LetGo({-4, 1.5f, 0});
    Rest();
    // Without this, food and plate that both stayed put would pass the check for food that rides
    // along.
    ASSERT_LT(m_Plate->Owner()->Position().x, -3);
    // The finger holds the rim 0.46 right of the centre, so with the finger at x -4 the plate's
    // centre is at -4.46. Food left behind at 0 is then 4.46 away.
    EXPECT_NEAR(food->Owner()->Position().x - m_Plate->Owner()->Position().x, c.taken ? 0.0f : 4.46f, 0.05f);
}

// On a plate 1.0 wide the limit lies between 0.4 and 0.56.
INSTANTIATE_TEST_SUITE_P(Cases, PlateFitTest,
                         ::testing::Values(FitCase{"Narrow", 0.4f, true}, FitCase{"JustTooWide", 0.56f, false},
                                           FitCase{"Wide", 0.8f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlateTest, FoodThatLandsBelowThePlateGoesBackToTheFloor) {
    GravityObject* food = MakeFood("Cake", 4, {0.2f, 0.2f});
    Frames(1);
    // Over the take area's edge, beside the table: it falls past the plate onto the boards.
    Drop(food, {0.85f, 1.4f, 0});
    Rest();
    // 0.5 is the height of the boards; resting on the table it would read 1.0.
    EXPECT_NEAR(test::BottomY(*food), 0.5f, 1e-3f);
    EXPECT_EQ(food->Owner()->Parent(), Floor0());
    EXPECT_FALSE(food->m_HitGroundDelegate) << "the plate no longer follows its landings";
}

TEST_F(PlateTest, FoodCarriedOffThePlateBelongsToTheFloorAgain) {
    GravityObject* food = MakeFood("Cake", 4, {0.3f, 0.2f});
    Frames(1);
    Drop(food, {0, 2.0f, 0});
    Rest();
    ASSERT_EQ(food->Owner()->Parent(), m_Plate->Owner());
    Drop(food, {-4, 2.0f, 0});
    Rest();
    EXPECT_EQ(food->Owner()->Parent(), Floor0());
    EXPECT_NEAR(test::BottomY(*food), 0.5f, 1e-3f);
}

// ---- stacks ----------------------------------------------------------------------------------------

TEST(StackKinds, NamesMatchWithTheirDigitsRemoved) {
    // Only the digits go: both names become "Pancake ()". Brackets and spaces still count, so
    // "Cookie ()" and "Cookie " in the last check differ.
    EXPECT_TRUE(PlaceSameObjetOnAnother::AreStringsEquals("Pancake (3)", "Pancake (12)"));
    EXPECT_TRUE(PlaceSameObjetOnAnother::AreStringsEquals("Cookie", "Cookie7"));
    EXPECT_FALSE(PlaceSameObjetOnAnother::AreStringsEquals("Cookie (1)", "Cake (1)"));
    EXPECT_FALSE(PlaceSameObjetOnAnother::AreStringsEquals("Cookie (1)", "Cookie 1"));
}

class StackTest : public KitchenTest {
protected:
    // All three must hold, since a link on one side only, or links without the matching parent,
    // would be a broken stack.
    static bool OnTopOf(const PlaceSameObjetOnAnother* top, const PlaceSameObjetOnAnother* base) {
        return top->m_SnappedBelow.Get() == base && base->m_SnappedTop.Get() == top &&
               top->Owner()->Parent() == base->Owner();
    }
    /// Stacks `top` straight onto `base` (as a fall onto it does) and lets the tween finish.
    void StackNow(PlaceSameObjetOnAnother* top, PlaceSameObjetOnAnother* base) {
        // No real overlap happens here, so the contact mark is set by hand before snapping.
        top->m_InTrigger = 1;
        top->SnapToObject(base);
        Rest(0.6f);
    }
};

struct StackCase {
    const char* name;
    const char* base;
    /// Something already lies on the base.
    bool covered;
    /// Where the dropped piece ends up: the base, the piece on it, or nowhere.
    enum { OnBase, OnCover, Nowhere } result;
};

class StackKindTest : public StackTest, public ::testing::WithParamInterface<StackCase> {};

TEST_P(StackKindTest, APieceStacksOnAFreePieceOfItsOwnKindOnly) {
    const StackCase& c = GetParam();
    PlaceSameObjetOnAnother* base = MakePiece(c.base, 0);
    PlaceSameObjetOnAnother* cover = nullptr;
    if (c.covered) {
        cover = MakePiece("Cookie (3)", -3);
        Frames(1);
        StackNow(cover, base);
        ASSERT_TRUE(OnTopOf(cover, base));
    }
    PlaceSameObjetOnAnother* piece = MakePiece("Cookie (1)", 4);
    Frames(1);
    Drop(piece, {0, 1.1f, 0});
    Rest();
    switch (c.result) {
    case StackCase::OnBase:
        ASSERT_TRUE(OnTopOf(piece, base));
        // The position is relative to the new parent, so it matches kSnapAt wherever the base
        // lies.
        EXPECT_NEAR(glm::distance(piece->Owner()->LocalPosition(), kSnapAt), 0, 1e-4f) << "on the snap point";
        EXPECT_TRUE(piece->m_UseGravity) << "gravity is back once it sits";
        break;
    case StackCase::OnCover:
        EXPECT_EQ(base->m_SnappedTop.Get(), cover) << "a covered piece takes nothing more";
        EXPECT_TRUE(OnTopOf(piece, cover));
        break;
    case StackCase::Nowhere:
        EXPECT_EQ(piece->m_SnappedBelow.Get(), nullptr);
        EXPECT_EQ(piece->Owner()->Parent(), Floor0());
        // The base must stay unlinked too, not just the refused piece.
        EXPECT_FALSE(base->m_SnappedTop);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StackKindTest,
                         ::testing::Values(StackCase{"CookieOnCookie", "Cookie (2)", false, StackCase::OnBase},
                                           StackCase{"CookieNotOnCake", "Cake (1)", false, StackCase::Nowhere},
                                           StackCase{"NeverOnACoveredOne", "Cookie (2)", true, StackCase::OnCover}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StackTest, TheTopLetGoOverItsBaseStacksAgainAndCarriedAwayBelongsToTheFloor) {
    PlaceSameObjetOnAnother* base = MakePiece("Pancake (1)", 0);
    PlaceSameObjetOnAnother* top = MakePiece("Pancake (2)", 3);
    Frames(1);
    Drop(top, {0, 1.1f, 0});
    Rest();
    ASSERT_TRUE(OnTopOf(top, base));

    // Lifted a little, still over its base, and let go: back onto the base.
    Drop(top, top->Owner()->Position() + glm::vec3(0.1f, 0.15f, 0));
    Rest();
    EXPECT_TRUE(OnTopOf(top, base));
    EXPECT_NEAR(glm::distance(top->Owner()->LocalPosition(), kSnapAt), 0, 1e-4f);
    // Letting go has to clear both flags, or the piece would still count as held.
    EXPECT_FALSE(top->m_Pressed);
    EXPECT_FALSE(top->m_IsDraggable);

    // Carried off: a prop of the floor again, which falls onto the boards when let go.
    Carry(top, {-4, 1.5f, 0});
    // Checked before the finger lifts: the parent and both links change when the piece is carried
    // off, not when it lands.
    EXPECT_EQ(top->Owner()->Parent(), Floor0());
    EXPECT_EQ(top->m_SnappedBelow.Get(), nullptr);
    EXPECT_EQ(base->m_SnappedTop.Get(), nullptr);
    LetGo({-4, 1.5f, 0});
    Rest();
    EXPECT_NEAR(test::BottomY(*top), 0.5f, 1e-3f);
    EXPECT_EQ(top->Owner()->Parent(), Floor0());
}

TEST_F(StackTest, APieceNeverStacksOnWhatLiesOnIt) {
    PlaceSameObjetOnAnother* base = MakePiece("Cookie (1)", 0);
    PlaceSameObjetOnAnother* top = MakePiece("Cookie (2)", 3);
    Frames(1);
    StackNow(top, base);
    ASSERT_TRUE(OnTopOf(top, base));
    // Its top is free and of its kind, but it is part of the base's own stack.
    top->m_SnappedTop = nullptr;
    // The top is already a child of the base; stacking the base onto it would make each the
    // other's parent.
    EXPECT_FALSE(base->CanStackOn(top));
    // The trigger is called as if the base were being dragged. It must neither register an Up
    // action nor count the contact.
    base->m_IsDraggable = true;
    base->OnTriggerBegin(*top->Owner()->GetComponent<engine::Collider2D>());
    base->m_IsDraggable = false;
    EXPECT_FALSE(base->IsKeyExists(ActionType::Up, base->Owner()));
    EXPECT_EQ(base->m_InTrigger, 0);
    // With the contact mark set, the refusal has to come from SnapToObject itself.
    base->m_InTrigger = 1;
    base->SnapToObject(top);
    EXPECT_EQ(base->m_SnappedBelow.Get(), nullptr);
    EXPECT_EQ(base->Owner()->Parent(), Floor0());
}

TEST_F(StackTest, AStackingCutShortBySleepCompletesSoThePieceKeepsItsGravity) {
    PlaceSameObjetOnAnother* base = MakePiece("Cookie (1)", 0);
    PlaceSameObjetOnAnother* top = MakePiece("Cookie (2)", 3);
    Frames(1);
    top->m_InTrigger = 1;
    top->SnapToObject(base);
    // Five frames are well short of the 0.6 s a stacking is given elsewhere; the ASSERT confirms
    // that the piece is still under way.
    Frames(5);
    ASSERT_TRUE(top->IsStacking());
    // Both pieces belong to this floor, so they sleep with it mid-stacking. Gravity comes back
    // only when a stacking completes, so one that merely stopped here would leave the piece
    // without it.
    Floor0()->SetActive(false);
    Frames(1);
    Floor0()->SetActive(true);
    Frames(2);
    EXPECT_FALSE(top->IsStacking());
    EXPECT_TRUE(top->m_UseGravity);
    EXPECT_TRUE(OnTopOf(top, base));
    EXPECT_NEAR(glm::distance(top->Owner()->LocalPosition(), kSnapAt), 0, 1e-4f);
}

} // namespace
} // namespace kivo
