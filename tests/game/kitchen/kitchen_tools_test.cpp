/*
 * Plays out three kitchen tools through simulated touches and frames: a sushi mat that swaps its
 * visible topping for dropped food, potatoes that sound different in oil, and a sweets box that
 * pours one portion at a time. Each test places its objects on floor 0, drops or taps, lets time
 * pass and then looks at the resulting objects and the count of started sounds. The mat and the
 * box have fixtures of their own on top of KitchenTest; the potato test uses KitchenTest directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/tween/tween_transform.h"
#include "game/kitchen/kitchen_food.h"
#include "game/kitchen/kitchen_rig.h"

namespace kivo {
namespace {

using test::KitchenTest;

// ---- sushi mat -------------------------------------------------------------------------------------

class SushiMatTest : public KitchenTest {
protected:
    void SetUp() override {
        KitchenTest::SetUp();
        engine::SceneObject* mat = W().CreateObject("SushiMat", Floor0());
        mat->SetPosition({0, 1.5f, 0});
        // The area covers x from -0.6 to 0.6 and y from 1.1 to 1.9, so a drop at (0, 1.6) falls
        // inside it.
        Area(mat, {1.2f, 0.8f});
        // Cheese is the one child active at the start, so it is also what a drop without effect
        // leaves showing.
        for (const char* child : {"Cheese", "Shrims", "Brocol", "Mushroom"})
            W().CreateObject(child, mat)->SetActive(std::string(child) == "Cheese");
        m_Mat = mat->AddComponent<Rice>();
        Frames(1);
    }
    // Joins the names of the active children in child order. If the old topping stayed on beside
    // the new one, the result would be "Cheese,Shrims" and the comparison would fail.
    std::string Shown() const {
        std::string shown;
        for (int i = 0; i < m_Mat->Owner()->ChildCount(); ++i)
            if (m_Mat->Owner()->Child(i)->ActiveSelf()) shown += (shown.empty() ? "" : ",") + m_Mat->Owner()->Child(i)->Name();
        return shown;
    }
    Rice* m_Mat = nullptr;
};

struct MatCase {
    const char* name;
    const char* object;
    const char* tag;
    /// The child shown afterwards; the object is taken when it changes.
    const char* shown;
    // Also true in the Sushi row, where Cheese was already showing before the drop, so an
    // unchanged topping does not mean the food was refused.
    bool taken;
};

class SushiMatDropTest : public SushiMatTest, public ::testing::WithParamInterface<MatCase> {};

TEST_P(SushiMatDropTest, FoodDroppedOnTheMatShowsItsToppingAndIsTaken) {
    const MatCase& c = GetParam();
    // Made at x 4, well away from the mat, so that nothing touches the area before the drop.
    GravityObject* food = MakeFood(c.object, 4, {0.3f, 0.2f});
    // Replaces the "Food" tag that MakeFood has set.
    food->Owner()->SetTag(c.tag);
    // Becomes empty when the object is destroyed. The plain `food` pointer cannot tell that and
    // must not be followed afterwards.
    const engine::Ref<engine::SceneObject> ref(food->Owner());
    Frames(1);
    Drop(food, {0, 1.6f, 0});
    Rest();
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(!ref, c.taken);
    // The food is looked at only if it was not taken. It then lies on the boards, whose surface is
    // at y 0.5.
    if (!c.taken) EXPECT_NEAR(test::BottomY(*food), 0.5f, 1e-3f) << "it falls as usual";
}

// The first field of a row becomes part of the test's name, so it must be unique and contain no
// spaces. The Carrot row has an accepted tag but no matching name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SushiMatDropTest,
    ::testing::Values(MatCase{"Shrimp", "Shrimp (2)", "Food", "Shrims", true},
                      MatCase{"Broccoli", "Brocoli", "Food", "Brocol", true},
                      MatCase{"SushiShowsTheCheese", "Sushi", "Fruit", "Cheese", true},
                      MatCase{"NoRowMatches", "Carrot", "Food", "Cheese", false},
                      MatCase{"AToyIsNoTopping", "ShrimpToy", "Untagged", "Cheese", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- potatoes --------------------------------------------------------------------------------------

TEST_F(KitchenTest, PotatoesSizzleWhenTheyLandInOilAndDropAsUsualElsewhere) {
    engine::SceneObject* oil = test::GroundBox(W(), "Oil", -0.5f, 0.9f, 0.5f, 1.0f, Floor0());
    oil->SetTag("Oil");
    PotatoBag* potato = MakeFood<PotatoBag>("Potato", 3, {0.3f, 0.2f});
    // A drop sound of its own makes an ordinary landing countable apart from the sizzle.
    potato->m_DropSound = SoundType::DropClay;
    Frames(1);
    Drop(potato, {0, 2.0f, 0});
    Rest();
    EXPECT_NEAR(test::BottomY(*potato), 1.0f, 1e-3f);
    EXPECT_EQ(test::CountClip(W(), "WaterSound"), 1);
    EXPECT_EQ(test::CountClip(W(), "DropClay"), 0);
    Drop(potato, {3, 2.0f, 0});
    Rest();
    // The counts add up over the whole test: still 1 here means that the second landing, at x 3
    // and clear of the oil, did not sizzle again.
    EXPECT_EQ(test::CountClip(W(), "WaterSound"), 1);
    EXPECT_EQ(test::CountClip(W(), "DropClay"), 1);
}

// ---- sweets box ------------------------------------------------------------------------------------

// The box hangs at (0, 2); its portion template pours down to 0.6 below it in 0.3 s.
class SweetsBoxTest : public KitchenTest {
protected:
    static constexpr glm::vec3 kBoxAt{0, 2.0f, 0};
    // Relative to the box, so a finished portion hangs at world y 2 - 0.6 = 1.4.
    static constexpr glm::vec3 kPoured{0, -0.6f, -0.05f};

    void SetUp() override {
        KitchenTest::SetUp();
        engine::SceneObject* box = W().CreateObject("SweetsBox", Floor0());
        box->SetPosition(kBoxAt);
        box->AddComponent<engine::BoxCollider2D>()->SetSize({0.8f, 0.6f});
        box->AddComponent<ObjectBottom>();
        m_Box = box->AddComponent<SweetsBox>();
        m_Box->m_CanOrder = false;
        engine::SceneObject* t = W().CreateObject("SweetsReference", box);
        t->SetLocalPosition({0, 0, -0.05f});
        t->AddComponent<engine::BoxCollider2D>()->SetSize({0.4f, 0.3f});
        // Half of the collider's height of 0.3, which puts the bottom point on the collider's
        // lower edge.
        t->AddComponent<ObjectBottom>()->m_Center = {0, -0.15f, 0};
        auto* g = t->AddComponent<GravityObject>();
        // Off while pouring; a portion is expected to have it on once it has arrived.
        g->m_CanOrder = false;
        g->m_PickOffset = glm::vec3(0);
        auto* pour = t->AddComponent<engine::TweenLocalPosition>();
        pour->from = {0, 0, -0.05f};
        pour->to = kPoured;
        pour->duration = 0.3f;
        // The template stays a child of the box, and being inactive keeps it out of Portions().
        t->SetActive(false);
        Frames(1);
    }
    void TapBox() {
        // Touches at y 2.2. The box reaches from 1.7 to 2.3, but a portion starting at its centre
        // reaches only to 2.15, so the finger meets the box and not the portion.
        R().TouchDown(0, ScreenOf(kBoxAt + glm::vec3(0, 0.2f, 0)));
        Frames(2);
        R().TouchUp(0, ScreenOf(kBoxAt + glm::vec3(0, 0.2f, 0)));
        Frames(1);
    }
    /// Portions poured and still in the box.
    std::vector<engine::SceneObject*> Portions() const {
        std::vector<engine::SceneObject*> out;
        for (int i = 0; i < m_Box->Owner()->ChildCount(); ++i)
            if (engine::SceneObject* c = m_Box->Owner()->Child(i); c->ActiveSelf()) out.push_back(c);
        return out;
    }
    SweetsBox* m_Box = nullptr;
};

TEST_F(SweetsBoxTest, TwoTapsPourOnePortionAndTakingItLetsTheNextTapPourAnother) {
    TapBox();
    // The first portion is still in the box when the second tap comes, which is why that tap pours
    // nothing and the sound count stays at 1.
    Rest(0.2f);
    TapBox();
    Rest(0.5f);
    std::vector<engine::SceneObject*> poured = Portions();
    ASSERT_EQ(poured.size(), 1u);
    EXPECT_EQ(test::CountClip(W(), "NuttsMachine"), 1);
    EXPECT_NEAR(glm::distance(poured[0]->LocalPosition(), kPoured), 0, 1e-4f);
    EXPECT_TRUE(poured[0]->GetComponent<GravityObject>()->m_CanOrder) << "ordered once it has arrived";

    // Taken out of the box: a prop of the floor, and the box is ready again.
    Drop(poured[0]->GetComponent<GravityObject>(), {3, 1.5f, 0});
    Rest();
    // The portion is moved to another parent and not destroyed, so the pointer in `poured` is
    // still good and Portions() no longer lists it.
    EXPECT_EQ(poured[0]->Parent(), Floor0());
    EXPECT_TRUE(m_Box->m_CanCreate);
    EXPECT_TRUE(Portions().empty());
    TapBox();
    Rest(0.5f);
    EXPECT_EQ(Portions().size(), 1u);
    EXPECT_EQ(test::CountClip(W(), "NuttsMachine"), 2);
}

TEST_F(SweetsBoxTest, APortionFromABoxNeverMovedBelongsToTheBoxsFloor) {
    ASSERT_EQ(m_Box->m_PFloor, -1) << "the box has not looked for its floor";
    TapBox();
    Rest(0.5f);
    ASSERT_EQ(Portions().size(), 1u);
    // The box hangs at y 2, inside floor 0. A portion that merely took over the box's -1 would
    // fail here.
    EXPECT_EQ(Portions()[0]->GetComponent<GravityObject>()->m_PFloor, 0);
}

TEST_F(SweetsBoxTest, APortionGoneWithoutBeingTakenLetsTheBoxPourAgain) {
    TapBox();
    Rest(0.5f);
    ASSERT_EQ(Portions().size(), 1u);
    // Destroyed while still a child of the box, so the box has to become ready without the portion
    // ever being dragged out.
    engine::Destroy(Portions()[0]);
    Frames(2);
    EXPECT_TRUE(m_Box->m_CanCreate);
    TapBox();
    Rest(0.5f);
    EXPECT_EQ(Portions().size(), 1u);
}

TEST_F(SweetsBoxTest, APourCutShortBySleepHasArrivedWhenTheBoxWakes) {
    TapBox();
    Frames(3);
    ASSERT_EQ(Portions().size(), 1u);
    engine::SceneObject* portion = Portions()[0];
    // Guards the test itself: had the portion already arrived, putting the floor to sleep would
    // interrupt nothing.
    ASSERT_GT(glm::distance(portion->LocalPosition(), kPoured), 0.05f) << "still pouring";
    // The box and its portion are below this floor object, so they go to sleep with it in the
    // middle of the pour.
    Floor0()->SetActive(false);
    Frames(1);
    Floor0()->SetActive(true);
    Frames(2);
    // The portion must sit at the end point and not where it was stopped, and be open to ordering,
    // just as after an undisturbed pour.
    EXPECT_NEAR(glm::distance(portion->LocalPosition(), kPoured), 0, 1e-4f);
    EXPECT_TRUE(portion->GetComponent<GravityObject>()->m_CanOrder);
}

} // namespace
} // namespace kivo
