#include <gtest/gtest.h>

#include <string>

#include "engine/core/time.h"
#include "game/tweens/tween_position_x.h"
#include "game/tweens/tween_position_y.h"
#include "game/world/gravity_test_scene.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;

/// Counts the character repositionings the landings ask for.
class CountingGravity : public GravityManager {
public:
    int repositions = 0;
    void RepositionCharacters() override { ++repositions; }
};

/// Stands in for the character class until it exists: a gravity object that says it is a character.
class Character : public InertableObject {
public:
    bool IsCharacter() const override { return true; }
};

// Floor 0 is made 30 units tall so that a 25-unit fall stays on one floor; its ground is a slab whose
// top lies at y = 0.5.
class GravityTest : public HeadlessTest {
protected:
    static constexpr float kGroundTop = 0.5f;

    void SetUp() override {
        HeadlessTest::SetUp();
        engine::LogCapture::SetEcho(false);
        engine::AudioModule::Of(W());
        m_House = test::BuildHouse(W(), test::HouseOptions().WithoutGui().BeforeWake([this](test::House& h) {
            h.camera->m_FloorRects[0] = {-18, 0, 36, 30};
            SceneObject* services = h.root->Find("Services");
            m_Gravity = services->AddComponent<CountingGravity>();
            h.app->m_Gravity = m_Gravity;
        }));
        test::SeeAllDepths(m_House);
        test::GroundBox(W(), "Boards", -18, -0.5f, 18, kGroundTop, Floor());
        Frames(1);
    }

    SceneObject* Floor() const { return m_House.floors[0]; }

    /// A 1 x 1 prop whose bottom edge is `height` above the ground at x.
    template <class T = GravityObject> T* PropAbove(float x, float height, const std::string& name = "Book") {
        T* p = test::BoxProp<T>(W(), name, {x, kGroundTop + height + 0.5f, 0}, Floor());
        Frames(1);
        p->m_HitGroundDelegate = [this, p] {
            ++m_Landings;
            m_LandedAt = engine::Time::Now();
            m_LandedBottom = test::BottomY(*p);
        };
        return p;
    }

    void Release(GravityObject* p) {
        m_ReleasedAt = engine::Time::Now();
        p->ActionUp(glm::vec3(m_House.Screen(p->Owner()->Position()), 0));
    }

    test::House m_House;
    CountingGravity* m_Gravity = nullptr;
    int m_Landings = 0;
    double m_ReleasedAt = 0, m_LandedAt = -1;
    float m_LandedBottom = -100;
};

TEST_F(GravityTest, FallDurationAndEasingFollowTheDistance) {
    struct Case {
        float height;
        engine::TweenMethod method;
        float duration; // 0: lands at once, without a tween
    };
    const Case cases[] = {
        {3, engine::TweenMethod::EaseIn, 0.3f},    {25, engine::TweenMethod::EaseIn, 2.0f}, // capped
        {0.05f, engine::TweenMethod::EaseIn, 0},   {3, engine::TweenMethod::BounceIn, 0.6f},
        {0.5f, engine::TweenMethod::EaseIn, 0.1f}, // the floor of the clamp
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c.height));
        auto* p = PropAbove(-10.0f + 4.0f * float(i++), c.height);
        p->m_FallMethod = c.method;
        m_Landings = 0;
        Release(p);
        auto* fall = p->Owner()->GetComponent<TweenPositionY>();
        if (c.duration == 0) {
            EXPECT_EQ(fall, nullptr);
            EXPECT_EQ(m_Landings, 1);
            EXPECT_FALSE(p->m_IsFalling);
            continue;
        }
        ASSERT_NE(fall, nullptr);
        EXPECT_FLOAT_EQ(fall->duration, c.duration);
        EXPECT_EQ(fall->method, c.method);
        EXPECT_TRUE(p->m_IsFalling);
        EXPECT_TRUE(m_Gravity->IsAlreadyFalling(p));
        R().StepSeconds(c.duration + 0.1f);
        EXPECT_EQ(m_Landings, 1);
        EXPECT_NEAR(m_LandedBottom, kGroundTop, 1e-4f);
        EXPECT_FALSE(p->m_IsFalling);
        EXPECT_FALSE(m_Gravity->IsAlreadyFalling(p));
        EXPECT_EQ(p->Owner()->GetComponent<TweenPositionY>(), nullptr);
    }
}

TEST_F(GravityTest, AThreeUnitFallLandsAfterThreeTenthsOfASecondWithItsDropSound) {
    auto* p = PropAbove(0, 3);
    const int drops = test::CountClip(W(), "Drop");
    Release(p);
    R().StepSeconds(0.25f);
    EXPECT_EQ(m_Landings, 0);
    EXPECT_GT(test::BottomY(*p), kGroundTop + 0.1f);
    R().StepSeconds(0.1f);
    ASSERT_EQ(m_Landings, 1);
    // The tween counts from its first step, at most a frame after the release.
    EXPECT_NEAR(m_LandedAt - m_ReleasedAt, 0.3, 1.5 / 60);
    EXPECT_EQ(test::CountClip(W(), "Drop"), drops + 1);
}

TEST_F(GravityTest, TheNearestOfTheThreeRaysIsTheGround) {
    // A shelf under the right half only: the object comes to rest on it, not on the boards.
    test::GroundBox(W(), "Shelf", 0.3f, 1.9f, 3, 2.0f, Floor());
    auto* p = PropAbove(0, 3);
    EXPECT_EQ(p->GetGroundObject()->Name(), "Shelf");
    Release(p);
    R().StepSeconds(0.5f);
    EXPECT_NEAR(m_LandedBottom, 2.0f, 1e-4f);
}

TEST_F(GravityTest, AnObjectHangingOverADeepStepSlidesOntoItAShallowOneDoesNot) {
    // The step's wall stands at x = 0; the prop's hanging edge reaches 0.3 past it.
    struct Case {
        float depth;
        float stepX0, stepX1;
        float propX;
        float restX; // the hanging corner meets the wall
    };
    const Case cases[] = {
        {0.5f, 0, 5, 0.2f, 0.5f},    // left edge over the lower boards: slides right
        {0.5f, -5, 0, -0.2f, -0.5f}, // right edge over the lower boards: slides left
        {0.2f, 0, 5, 0.2f, 0.2f},    // too shallow to count as a step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.depth) + " at " + std::to_string(c.stepX0));
        SceneObject* step =
            test::GroundBox(W(), "Step", c.stepX0, -0.5f, c.stepX1, kGroundTop + c.depth, Floor());
        Frames(1);
        auto* p = PropAbove(c.propX, 3);
        Release(p);
        EXPECT_EQ(p->Owner()->GetComponent<TweenPositionX>() != nullptr, c.depth > 0.3f);
        R().StepSeconds(0.5f);
        EXPECT_NEAR(p->Owner()->Position().x, c.restX, 1e-3f);
        EXPECT_NEAR(m_LandedBottom, kGroundTop + c.depth, 1e-4f);
        engine::Destroy(p->Owner());
        engine::Destroy(step);
        Frames(1);
    }
}

TEST_F(GravityTest, OnEqualDistancesTheLaterRayWinsAndARayThatFoundNothingNeverWinsOverAHit) {
    // Two tables of one height under the left and the right edge, the boards lower under the centre.
    test::GroundBox(W(), "TableA", -3, 1.8f, -0.3f, 2.0f, Floor());
    test::GroundBox(W(), "TableB", 0.3f, 1.8f, 3, 2.0f, Floor());
    auto* p = PropAbove(0, 3);
    EXPECT_EQ(p->GetGroundObject()->Name(), "TableB");

    // Ground of its own layer under the right edge only: the centre and the left ray find nothing. The
    // object is not held up by the empty air: it lands on the ledge and slides onto it, its left
    // corner at the ledge's end.
    SceneObject* ledge = test::GroundBox(W(), "Ledge", 0.4f, 1.8f, 3, 2.0f, Floor());
    ledge->SetLayer(9);
    auto* q = PropAbove(0, 3, "Cup");
    q->m_Mask = 1 << 9;
    Frames(1);
    EXPECT_EQ(q->GetGroundObject(), ledge);
    Release(q);
    R().StepSeconds(0.5f);
    EXPECT_EQ(m_Landings, 1);
    EXPECT_NEAR(m_LandedBottom, 2.0f, 1e-4f);
    EXPECT_NEAR(q->Owner()->Position().x, 0.9f, 1e-3f);
}

TEST_F(GravityTest, AnObjectLetGoWithItsBottomInsideTheGroundRestsOnTopOfIt) {
    // The slab is a unit thick; a bottom at its top is the plain landing.
    for (const float depth : {0.0f, 0.05f, 0.375f, 0.9f}) {
        SCOPED_TRACE("bottom " + std::to_string(depth) + " inside the boards");
        auto* p = PropAbove(0, -depth);
        m_Landings = 0;
        EXPECT_EQ(p->GetGroundObject()->Name(), "Boards");
        Release(p);
        Frames(2);
        EXPECT_EQ(m_Landings, 1);
        EXPECT_NEAR(test::BottomY(*p), kGroundTop, 1e-4f);
        engine::Destroy(p->Owner());
        Frames(1);
    }
}

TEST_F(GravityTest, AnObjectLetGoJustAboveTheGroundComesToRestOnIt) {
    // Too close for a fall (0.1 or less): it lands at once, but on the surface, not hanging over it.
    for (const float height : {0.02f, 0.07f, 0.09f}) {
        SCOPED_TRACE("bottom " + std::to_string(height) + " above the boards");
        auto* p = PropAbove(0, height);
        m_Landings = 0;
        Release(p);
        EXPECT_FALSE(p->m_IsFalling);
        EXPECT_EQ(m_Landings, 1);
        EXPECT_NEAR(test::BottomY(*p), kGroundTop, 1e-4f);
        engine::Destroy(p->Owner());
        Frames(1);
    }
}

TEST_F(GravityTest, AnObjectLetGoJustUnderTheGroundsUndersideComesUpOntoItDeeperItStays) {
    // The boards are a unit thick with nothing beneath them: a bottom a hair under their underside has
    // its body through them; one well below them hangs under the floor and stays where it was let go.
    struct Case {
        const char* name;
        float under; // below the boards' underside
        bool lands;
    };
    const Case cases[] = {
        {"three hundredths under", 0.03f, true},
        {"nine hundredths under", 0.09f, true},
        {"three tenths under", 0.3f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* p = PropAbove(0, -1 - c.under);
        m_Landings = 0;
        Release(p);
        Frames(2);
        EXPECT_EQ(m_Landings, c.lands ? 1 : 0);
        EXPECT_FALSE(p->m_IsFalling);
        EXPECT_NEAR(test::BottomY(*p), c.lands ? kGroundTop : kGroundTop - 1 - c.under, 1e-4f);
        engine::Destroy(p->Owner());
        Frames(1);
    }
}

TEST_F(GravityTest, AnObjectHangingOffAThinBoardNeverSlidesIntoAWallFartherOff) {
    // A board thinner than the wall probe (x 0..5, top 1.0) and a tall cupboard 3 further right: the
    // probe passes under the board and meets the cupboard, which is no step of the object's.
    SceneObject* board = test::GroundBox(W(), "Board", 0, 1.0f - 0.005f, 5, 1.0f, Floor());
    SceneObject* cupboard = test::GroundBox(W(), "Cupboard", 3.5f, -0.5f, 6, 4.0f, Floor());
    Frames(1);
    auto* p = PropAbove(0.2f, 3);
    Release(p);
    R().StepSeconds(0.8f);
    EXPECT_NEAR(m_LandedBottom, 1.0f, 1e-4f);
    EXPECT_LT(p->Owner()->Position().x, 1.0f) << "it stays by the board's end, not in the cupboard";
    engine::Destroy(p->Owner());
    engine::Destroy(board);
    engine::Destroy(cupboard);
    Frames(1);
}

TEST_F(GravityTest, AnObjectHangingOverNothingBesideAShelfSlidesBackOntoIt) {
    // A shelf of the object's own layer ending at x = 0, nothing beyond it (a shaft beside the floor).
    struct Case {
        const char* name;
        float shelfX0, shelfX1, propX, restX;
    };
    const Case cases[] = {
        {"right half over nothing", -4, 0, 0.1f, -0.5f},
        {"left half over nothing", 0, 4, -0.1f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* shelf = test::GroundBox(W(), "Shelf", c.shelfX0, 1.8f, c.shelfX1, 2.0f, Floor());
        shelf->SetLayer(9);
        auto* p = PropAbove(c.propX, 3);
        p->m_Mask = 1 << 9;
        m_Landings = 0;
        Release(p);
        R().StepSeconds(0.6f);
        EXPECT_EQ(m_Landings, 1);
        EXPECT_NEAR(m_LandedBottom, 2.0f, 1e-4f);
        EXPECT_NEAR(p->Owner()->Position().x, c.restX, 1e-3f);
        engine::Destroy(p->Owner());
        engine::Destroy(shelf);
        Frames(1);
    }
}

TEST_F(GravityTest, AnObjectLetGoOverNoGroundComesDownOnTheNearestGroundOfItsFloor) {
    // Ground of the object's own layer only where the cases put it, like a cabin beside the shaft.
    struct Case {
        const char* name;
        float ledgeX0, ledgeX1;
        float propX;
        float height; // of its bottom over the boards; the ledge top is 1.5 over them
        bool lands;
        float restX; // the nearest place where its whole bottom stands on the ledge
    };
    const Case cases[] = {
        {"left of a ledge", 0.4f, 3, -1, 3, true, 0.9f},
        {"right of a ledge", 0.4f, 3, 5, 3, true, 2.5f},
        // Dragged low past the ledge's end: it comes up onto the ledge, not into it.
        {"left of a ledge, its bottom below the ledge top", 0.4f, 3, -1, 1.35f, true, 0.9f},
        {"the only ground is beyond its floor's end", 19, 21, 17, 3, false, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* ledge = test::GroundBox(W(), "Ledge", c.ledgeX0, 1.8f, c.ledgeX1, 2.0f, Floor());
        ledge->SetLayer(9);
        auto* p = PropAbove(c.propX, c.height);
        p->m_Mask = 1 << 9;
        m_Landings = 0;
        Release(p);
        R().StepSeconds(0.6f);
        EXPECT_EQ(m_Landings, c.lands ? 1 : 0);
        EXPECT_FALSE(p->m_IsFalling);
        EXPECT_NEAR(p->Owner()->Position().x, c.restX, 0.11f);
        EXPECT_NEAR(test::BottomY(*p), c.lands ? 2.0f : kGroundTop + c.height, 1e-4f);
        engine::Destroy(p->Owner());
        engine::Destroy(ledge);
        Frames(1);
    }
}

TEST_F(GravityTest, ALandedObjectTakesTheDepthOfItsPlacePlusTheGroundsDepth) {
    SceneObject* shelf = test::GroundBox(W(), "Shelf", -3, 1.8f, 3, 2.0f, Floor());
    shelf->SetPosition(shelf->Position() + glm::vec3(0, 0, 3));
    auto* p = PropAbove(0, 3); // over the shelf: a tweened fall
    Release(p);
    R().StepSeconds(0.5f);
    ASSERT_EQ(m_Landings, 1);
    const glm::vec3 rest = p->Owner()->Position();
    EXPECT_FLOAT_EQ(rest.z, p->GetOrderedPosition(rest, ZLayer::Idle, 0).z + 3);
    // Let go again where it rests: it lands at once, at the same depth.
    Release(p);
    EXPECT_EQ(m_Landings, 2);
    EXPECT_FLOAT_EQ(p->Owner()->Position().z, rest.z);
}

TEST_F(GravityTest, AReleaseOverNoGroundLeavesTheObjectWithoutSoundOrCallback) {
    auto* p = PropAbove(0, 3);
    p->m_Mask = 1 << 9; // nothing lies on that layer
    const glm::vec3 before = p->Owner()->Position();
    const size_t sounds = test::StartedClips(W()).size();
    Release(p);
    Frames(30);
    EXPECT_EQ(m_Landings, 0);
    EXPECT_FALSE(p->m_IsFalling);
    EXPECT_EQ(p->GetGroundObject(), nullptr);
    EXPECT_FLOAT_EQ(p->Owner()->Position().x, before.x);
    EXPECT_FLOAT_EQ(p->Owner()->Position().y, before.y);
    EXPECT_EQ(test::StartedClips(W()).size(), sounds);
}

TEST_F(GravityTest, ASecondReleaseDuringTheFallStartsNoSecondFall) {
    auto* p = PropAbove(0, 10); // a one-second fall
    Release(p);
    R().StepSeconds(0.4f);
    auto* fall = p->Owner()->GetComponent<TweenPositionY>();
    ASSERT_NE(fall, nullptr);
    const float factor = fall->TweenFactor();
    EXPECT_GT(factor, 0.3f);
    // Caught and let go again in mid-air.
    p->ActionDown(glm::vec3(m_House.Screen(p->Owner()->Position()), 0));
    Release(p);
    EXPECT_EQ(p->Owner()->GetComponent<TweenPositionY>(), fall);
    EXPECT_GE(fall->TweenFactor(), factor);
    R().StepSeconds(1.0f);
    EXPECT_EQ(m_Landings, 1);
    EXPECT_NEAR(m_LandedBottom, kGroundTop, 1e-4f);
}

TEST_F(GravityTest, AFallWhoseTweenWasTakenAwayDoesNotBlockTheNextOne) {
    auto* p = PropAbove(0, 3);
    Release(p);
    engine::Destroy(p->Owner()->GetComponent<TweenPositionY>());
    Frames(1);
    EXPECT_FALSE(m_Gravity->IsAlreadyFalling(p));
    Release(p);
    R().StepSeconds(0.5f);
    EXPECT_EQ(m_Landings, 1);
}

TEST_F(GravityTest, ObjectsPlacedInTheAirFallSilentlyBeforeTheFirstFrame) {
    const int drops = test::CountClip(W(), "Drop");
    SceneObject* o = W().CreateObject("Vase", Floor());
    o->SetPosition({2, 4, 0});
    o->AddComponent<engine::BoxCollider2D>();
    o->AddComponent<ObjectBottom>()->m_Center = {0, -0.5f, 0};
    auto* p = o->AddComponent<GravityObject>();
    p->m_DontUseGravityOnStart = false;
    Frames(1);
    EXPECT_TRUE(p->m_IsFalling);
    EXPECT_EQ(p->m_Collider.Get(), o->GetComponent<engine::Collider2D>());
    R().StepSeconds(0.5f);
    EXPECT_NEAR(test::BottomY(*p), kGroundTop, 1e-4f);
    EXPECT_EQ(test::CountClip(W(), "Drop"), drops);
}

TEST_F(GravityTest, AReleaseWithGravityOffDoesNotFall) {
    auto* p = PropAbove(0, 3);
    p->EnableGravity(false);
    Release(p);
    Frames(30);
    EXPECT_EQ(m_Landings, 0);
    EXPECT_GT(test::BottomY(*p), 3);
}

TEST_F(GravityTest, ALandingCharacterAsksForTheCharactersToBeRearranged) {
    auto* book = PropAbove(-2, 0.05f);
    Release(book);
    EXPECT_EQ(m_Gravity->repositions, 0);
    auto* doll = PropAbove<Character>(2, 1, "Doll");
    Release(doll);
    R().StepSeconds(0.3f);
    EXPECT_EQ(m_Gravity->repositions, 1);
}

TEST_F(GravityTest, EveryGravityComponentOfTheObjectHearsTheLanding) {
    auto* p = PropAbove(0, 0.05f);
    auto* second = p->Owner()->AddComponent<GravityObject>();
    int heard = 0;
    second->m_HitGroundDelegate = [&heard] { ++heard; };
    p->SetFalling(true);
    EXPECT_TRUE(second->m_IsFalling);
    p->SetFalling(false);
    Release(p);
    EXPECT_EQ(m_Landings, 1);
    EXPECT_EQ(heard, 1);
}

} // namespace
} // namespace kivo
