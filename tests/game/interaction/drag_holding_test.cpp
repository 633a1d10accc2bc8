/*
 * Drives a tray with a holder area and a book through simulated finger touches, and checks when
 * the holder takes the book over as its child and when it gives it back. The held book enters the
 * trigger area and gets an Up entry keyed by the holder object; the release then reparents the
 * book and moves it onto the tray top. Leaving the area or picking the book up again must undo
 * this. Other tests set flags or call the holder directly, to check one rule at a time.
 */
#include <gtest/gtest.h>

#include "game/world/gravity_test_scene.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;

// A tray (2 x 0.3, top at y = 0.8) resting on the boards at x = -3, its holder area on the child
// "Holder"; a book resting on the boards at x = 3.
class HoldingObjectTest : public HeadlessTest {
protected:
    // The tray's centre at y = 0.65 plus half its height, 0.15.
    static constexpr float kTrayTop = 0.8f;

    void SetUp() override {
        HeadlessTest::SetUp();
        engine::LogCapture::SetEcho(false);
        m_House = test::BuildHouse(W(), test::HouseOptions().WithoutGui());
        test::SeeAllDepths(m_House);
        test::GroundBox(W(), "Boards", -18, -0.5f, 18, 0.5f, Floor());
        m_Tray = test::BoxProp<GravityObject>(W(), "Tray", {-3, 0.65f, 0}, Floor(), {2, 0.3f});
        SceneObject* holder = W().CreateObject("Holder", m_Tray->Owner());
        holder->SetLocalPosition({0, 0.15f, 0});
        auto* area = holder->AddComponent<engine::BoxCollider2D>();
        // Centred on the tray top, so the area spans x = -4 to -2 and y = 0.3 to 1.3.
        area->SetSize({2, 1});
        area->SetTrigger(true);
        m_Holder = holder->AddComponent<HoldingObject>();
        // Narrower than the area: a book is noticed over the tray's edge but placed within 0.8 of
        // the holder's centre.
        m_Holder->m_Width = 1.6f;
        m_Book = test::BoxProp<GravityObject>(W(), "Book", {3, 1, 0}, Floor());
        Frames(2);
    }

    SceneObject* Floor() const { return m_House.floors[0]; }
    glm::vec2 ScreenOf(glm::vec3 world) const { return m_House.Screen(world); }

    /// Picks the book up with finger 0 and carries it to `world` over a few frames.
    void CarryBookTo(glm::vec3 world) {
        // Read before the touch, because the book lifts once it is held and a later start point
        // would shift the finger's path.
        const glm::vec3 from = m_Book->Owner()->Position();
        R().TouchDown(0, ScreenOf(from));
        Frames(1);
        for (int i = 1; i <= 8; ++i) {
            R().TouchMove(0, ScreenOf(from + (world - from) * (float(i) / 8)));
            Frames(1);
        }
        Frames(2);
    }
    void LetGo(glm::vec3 world) {
        R().TouchUp(0, ScreenOf(world));
        Frames(1);
    }

    test::House m_House;
    GravityObject* m_Tray = nullptr;
    HoldingObject* m_Holder = nullptr;
    GravityObject* m_Book = nullptr;
};

TEST_F(HoldingObjectTest, TheCarrierDefaultsToTheParentsGravityObject) {
    EXPECT_EQ(m_Holder->m_Parent.Get(), m_Tray);
}

TEST_F(HoldingObjectTest, AnObjectReleasedOverARestingTrayRidesOnItUntilPickedUpAgain) {
    const glm::vec3 over(-3, 0.9f, 0); // the lifted book hangs 0.4 above the finger
    CarryBookTo(over);
    ASSERT_TRUE(m_Book->IsKeyExists(ActionType::Up, m_Holder->Owner()));
    ASSERT_TRUE(m_Holder->IsHolding(m_Book));
    LetGo(over);
    // Parent and flags switch within the release frame; the position is checked later, because the
    // move into place takes time.
    EXPECT_EQ(m_Book->Owner()->Parent(), m_Holder->Owner());
    EXPECT_TRUE(m_Book->m_IsHolding);
    EXPECT_FALSE(m_Book->m_UseGravity);
    EXPECT_FALSE(m_Book->m_CanOrder);
    EXPECT_FALSE(m_Book->m_IsFalling);

    R().StepSeconds(0.35f);
    const glm::vec3 placed = m_Book->Owner()->Position();
    EXPECT_NEAR(placed.x, -3, 1e-3f);
    EXPECT_NEAR(test::BottomY(*m_Book), kTrayTop, 1e-3f);
    EXPECT_NEAR(placed.z, m_Holder->Owner()->Position().z + HoldingObject::kHeldDepthOffset, 1e-3f);

    // The tray goes, the book goes with it.
    m_Tray->Owner()->SetPosition(m_Tray->Owner()->Position() + glm::vec3(2, 0, 0));
    // -3 + 2 = -1. No frame has run since the tray moved, so the book follows as a child and not
    // through a per-frame update.
    EXPECT_NEAR(m_Book->Owner()->Position().x, -1, 1e-3f);
    Frames(3);

    // Picked up again, it is free: back under the floor, and it falls when let go.
    const glm::vec3 at = m_Book->Owner()->Position();
    R().TouchDown(0, ScreenOf(at));
    Frames(1);
    EXPECT_EQ(m_Book->Owner()->Parent(), Floor());
    EXPECT_FALSE(m_Book->m_IsHolding);
    EXPECT_TRUE(m_Book->m_UseGravity);
    EXPECT_TRUE(m_Book->m_CanOrder);
    // The pick-up must also take away the holder's Down entry, or the next touch on the free book
    // could reach the holder.
    EXPECT_FALSE(m_Book->IsKeyExists(ActionType::Down, m_Holder->Owner()));
    const glm::vec3 away(4, 3, 0);
    for (int i = 1; i <= 6; ++i) {
        R().TouchMove(0, ScreenOf(at + (away - at) * (float(i) / 6)));
        Frames(1);
    }
    LetGo(away);
    EXPECT_FALSE(m_Holder->IsHolding(m_Book));
    EXPECT_FALSE(m_Book->IsKeyExists(ActionType::Up, m_Holder->Owner()));
    R().StepSeconds(0.5f);
    EXPECT_NEAR(test::BottomY(*m_Book), 0.5f, 1e-3f);
    EXPECT_EQ(m_Book->Owner()->Parent(), Floor());
}

TEST_F(HoldingObjectTest, PassingOverTheTrayWithoutLettingGoTakesNothing) {
    CarryBookTo({-3, 0.9f, 0});
    ASSERT_TRUE(m_Book->IsKeyExists(ActionType::Up, m_Holder->Owner()));
    const glm::vec3 beyond(4, 2.5f, 0);
    const glm::vec3 at = m_Book->Owner()->Position();
    for (int i = 1; i <= 8; ++i) {
        R().TouchMove(0, ScreenOf(at + (beyond - at) * (float(i) / 8)));
        Frames(1);
    }
    // The Up entry tells where the book is now, not where it has been: it must go once the book
    // leaves the area.
    EXPECT_FALSE(m_Book->IsKeyExists(ActionType::Up, m_Holder->Owner()));
    EXPECT_FALSE(m_Holder->IsHolding(m_Book));
    LetGo(beyond);
    EXPECT_EQ(m_Book->Owner()->Parent(), Floor());
    EXPECT_TRUE(m_Book->m_IsFalling);
}

TEST_F(HoldingObjectTest, ATrayBeingDraggedDoesNotTakeWhatItPassesOver) {
    // Finger 0 holds the book up in the air; finger 1 drags the tray underneath it.
    const glm::vec3 book = m_Book->Owner()->Position();
    R().TouchDown(0, ScreenOf(book));
    const glm::vec3 tray = m_Tray->Owner()->Position();
    R().TouchDown(1, ScreenOf(tray));
    Frames(2);
    ASSERT_TRUE(m_Tray->m_IsDraggable);
    ASSERT_TRUE(m_Book->m_Pressed);
    for (int i = 1; i <= 8; ++i) {
        // The tray goes from x = -3 to 3 in steps of 0.75 and ends underneath the held book.
        R().TouchMove(1, ScreenOf(tray + glm::vec3(6.0f * float(i) / 8, 0, 0)));
        Frames(1);
    }
    Frames(2);
    EXPECT_FALSE(m_Book->IsKeyExists(ActionType::Up, m_Holder->Owner()));
    R().TouchUp(0, ScreenOf(m_Book->Owner()->Position()));
    Frames(1);
    EXPECT_NE(m_Book->Owner()->Parent(), m_Holder->Owner());
    EXPECT_FALSE(m_Book->m_IsHolding);
}

// Starts from an accepted case and breaks one condition at a time. The flags are put back before
// the next check; otherwise a refusal could come from an earlier condition and the test would
// prove nothing.
TEST_F(HoldingObjectTest, WhatMayBeTaken) {
    SceneObject* plain = W().CreateObject("Plain", Floor());
    m_Book->SetPressed(true);
    EXPECT_TRUE(m_Holder->CanAddObject(m_Book->Owner()));

    EXPECT_FALSE(m_Holder->CanAddObject(plain)) << "no gravity object";
    EXPECT_FALSE(m_Holder->CanAddObject(m_Tray->Owner())) << "the carrier itself";
    // Pressing the tray rules out "not in the hand" as the reason for the refusal.
    m_Tray->SetPressed(true);
    EXPECT_FALSE(m_Holder->CanAddObject(m_Tray->Owner())) << "the carrier itself, pressed";
    m_Tray->SetPressed(false);

    m_Book->SetPressed(false);
    EXPECT_FALSE(m_Holder->CanAddObject(m_Book->Owner())) << "not in the hand";
    m_Book->SetPressed(true);
    m_Book->m_CanBeHolding = false;
    EXPECT_FALSE(m_Holder->CanAddObject(m_Book->Owner())) << "may not be held";
    m_Book->m_CanBeHolding = true;
    m_Tray->m_IsFalling = true;
    EXPECT_FALSE(m_Holder->CanAddObject(m_Book->Owner())) << "carrier falling";
    m_Tray->m_IsFalling = false;
    m_Tray->m_IsDraggable = true;
    EXPECT_FALSE(m_Holder->CanAddObject(m_Book->Owner())) << "carrier dragged";
    m_Tray->m_IsDraggable = false;

    // An inert carrier on a free ride takes nothing.
    SceneObject* cart = W().CreateObject("Cart", Floor());
    auto* inert = cart->AddComponent<InertableObject>();
    SceneObject* bed = W().CreateObject("Bed", cart);
    auto* cartHolder = bed->AddComponent<HoldingObject>();
    Frames(1);
    // Needs the book to be still pressed and allowed to be held, as the checks above left it.
    EXPECT_TRUE(cartHolder->CanAddObject(m_Book->Owner()));
    inert->m_FreeRide = true;
    EXPECT_FALSE(cartHolder->CanAddObject(m_Book->Owner()));
}

TEST_F(HoldingObjectTest, ThePlaceOnTheTrayIsClampedToItsWidth) {
    // The centre becomes -3 + 0.2 = -2.8 and half the width is 0.8, which gives the range -3.6 to
    // -2; the book's x = -1 is therefore clamped to -2.
    m_Holder->m_Offset = 0.2f;
    m_Holder->m_OffsetY = 0.1f;
    m_Book->Owner()->SetPosition({-1, 2, 0}); // right of the carrying area [-3.6, -2]
    m_Holder->MoveToHolder(m_Book->Owner());
    R().StepSeconds(0.35f);
    EXPECT_NEAR(m_Book->Owner()->Position().x, -2.0f, 1e-3f);
    EXPECT_NEAR(test::BottomY(*m_Book), kTrayTop + 0.1f, 1e-3f);
}

} // namespace
} // namespace kivo
