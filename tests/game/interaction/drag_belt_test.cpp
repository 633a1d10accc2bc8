/*
 * Checks how a belt, a trigger zone with a TriggerDrag, pushes the props lying in it to the left
 * and loops its sound while it does. The fixture builds a house with boards and one belt, and the
 * tests drop props on it, step time and compare x positions, the belt's list of touching objects
 * and the number of sounds started. Being listed and being pushed are separate: a prop can stay on
 * the list while something else holds it. Props need a few frames after being placed before their
 * contacts show in the list.
 */
#include <gtest/gtest.h>

#include "game/world/gravity_test_scene.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;

/// A mount for the belt's sake: says whether a character wears it.
class WornHat : public GravityObject {
public:
    bool worn = false;
    bool IsMountable() const override { return true; }
    bool IsMounted() const override { return worn; }
};

// A belt zone over x in [-3, 3] lying on the boards (top y = 0.5); props rest on it.
class TriggerDragTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        engine::LogCapture::SetEcho(false);
        engine::AudioModule::Of(W());
        m_House = test::BuildHouse(W(), test::HouseOptions().WithoutGui());
        test::SeeAllDepths(m_House);
        test::GroundBox(W(), "Boards", -18, -0.5f, 18, 0.5f, m_House.floors[0]);
        SceneObject* belt = W().CreateObject("Belt", m_House.floors[0]);
        // The zone is 0.5 high around 0.75, so it covers y 0.5 to 1.0 and its lower edge lies on
        // the boards.
        belt->SetPosition({0, 0.75f, 0});
        auto* zone = belt->AddComponent<engine::BoxCollider2D>();
        zone->SetSize({6, 0.5f});
        zone->SetTrigger(true);
        m_Belt = belt->AddComponent<TriggerDrag>();
        Frames(1);
    }

    template <class T = GravityObject> T* Prop(float x, const char* name = "Book") {
        T* p = test::BoxProp<T>(W(), name, {x, 1, 0}, m_House.floors[0]);
        Frames(3); // start-up and the first contacts
        return p;
    }
    float X(const MovingObject* p) const { return p->Owner()->Position().x; }

    test::House m_House;
    TriggerDrag* m_Belt = nullptr;
};

TEST_F(TriggerDragTest, ABeltMovesWhatLiesOnItLeftAtOneUnitPerSecondWithItsSound) {
    auto* book = Prop(2);
    ASSERT_EQ(m_Belt->m_DraggingObjects.size(), 1u);
    const float x0 = X(book);
    R().StepSeconds(0.5f);
    EXPECT_NE(m_Belt->m_Source.Get(), nullptr);
    EXPECT_EQ(test::CountClip(W(), "CashSlide"), 1);
    R().StepSeconds(0.5f);
    EXPECT_NEAR(x0 - X(book), 1.0f, 1e-4f);

    // The one-second clip is started again while the belt keeps pushing...
    R().StepSeconds(4.0f);
    EXPECT_GE(test::CountClip(W(), "CashSlide"), 4);
    // ...and once the book has left the zone (its right side past x = -3) the belt falls silent.
    R().StepSeconds(1.0f);
    // The book starts near x 2 and has had six seconds at one unit per second, enough to carry it
    // wholly past the edge at -3.
    EXPECT_TRUE(m_Belt->m_DraggingObjects.empty());
    EXPECT_EQ(m_Belt->m_Source.Get(), nullptr);
    const float left = X(book);
    EXPECT_LT(left, -3.5f);
    const int sounds = test::CountClip(W(), "CashSlide");
    // Longer than the one-second clip, so a belt that still sounded would have started another by
    // now.
    R().StepSeconds(1.5f);
    EXPECT_FLOAT_EQ(X(book), left);
    EXPECT_EQ(test::CountClip(W(), "CashSlide"), sounds);
}

TEST_F(TriggerDragTest, TheBeltSoundStopsWhenTheLastObjectIsTakenOff) {
    auto* book = Prop(2);
    Frames(5);
    SceneObject* shot = m_Belt->m_Source.Get();
    ASSERT_NE(shot, nullptr);
    book->Owner()->SetPosition({8, 3, 0});
    // The book was moved straight out of the zone, so the end of its contact shows after some
    // frames have run.
    Frames(3);
    EXPECT_TRUE(m_Belt->m_DraggingObjects.empty());
    EXPECT_EQ(m_Belt->m_Source.Get(), nullptr);
}

TEST_F(TriggerDragTest, AnObjectHeldInTheHandIsNotMoved) {
    auto* book = Prop(1);
    book->ActionDown(glm::vec3(m_House.Screen(book->Owner()->Position()), 0));
    const float x0 = X(book);
    R().StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(X(book), x0);
    EXPECT_EQ(m_Belt->m_DraggingObjects.size(), 1u); // still listed: it moves on once let go
}

TEST_F(TriggerDragTest, HeldWornOrUnpushableObjectsAreLeftAlone) {
    struct Case {
        const char* what;
        // Takes the base type so one table serves both loops. The "worn" entry casts down to
        // WornHat, which holds because both loops create WornHat props.
        void (*prepare)(GravityObject&);
    };
    const Case cases[] = {
        {"on a carrier", [](GravityObject& g) { g.m_IsHolding = true; }},
        {"not pushable", [](GravityObject& g) { g.m_CanBeDraggingByTriggers = false; }},
        {"worn", [](GravityObject& g) { static_cast<WornHat&>(g).worn = true; }},
    };
    float x = -2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Prepared out of the zone's reach, so the hat already has its state at first contact and
        // must not be listed at all. These hats stay in the scene, so x gives them separate
        // places: -2, 0 and 2.
        auto* hat = test::BoxProp<WornHat>(W(), c.what, {x, 5, 0}, m_House.floors[0]); // above the belt
        Frames(1);
        c.prepare(*hat);
        hat->Owner()->SetPosition({x, 1, 0});
        Frames(3);
        const float x0 = X(hat);
        R().StepSeconds(0.5f);
        EXPECT_FLOAT_EQ(X(hat), x0);
        x += 2;
    }
    EXPECT_TRUE(m_Belt->m_DraggingObjects.empty());

    // The same once already lying on the belt: still listed, but no longer pushed.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("on the belt, then ") + c.what);
        auto* hat = Prop<WornHat>(1, c.what);
        c.prepare(*hat);
        const float x0 = X(hat);
        R().StepSeconds(0.5f);
        EXPECT_FLOAT_EQ(X(hat), x0);
        EXPECT_FALSE(m_Belt->m_DraggingObjects.empty());
        // Clears the belt for the next case. The hats of the first loop were never listed, so a
        // list that is not empty above means this very hat.
        engine::Destroy(hat->Owner());
        Frames(2);
    }
}

TEST_F(TriggerDragTest, AnObjectWithTwoCollidersIsPushedOnce) {
    auto* book = Prop(1);
    book->Owner()->AddComponent<engine::CircleCollider2D>()->SetRadius(0.3f);
    Frames(3);
    // The list holds one entry per collider. Pushing once per entry would move the book 2 units in
    // the second below instead of 1.
    ASSERT_EQ(m_Belt->m_DraggingObjects.size(), 2u);
    const float x0 = X(book);
    R().StepSeconds(1);
    EXPECT_NEAR(x0 - X(book), 1.0f, 1e-4f);
}

} // namespace
} // namespace kivo
