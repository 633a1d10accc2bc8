/*
 * Checks how an interactable object turns presses, stays and releases into calls to registered
 * receivers. AddEvent files a callback under an action type and a receiver object, with a reach.
 * An action picks one receiver from its table: within reach in x and y, then nearest in 3D. Down
 * ignores the reach, and a release also needs a clear line of sight. A release less than 0.5 s
 * after the press delivers a click first. The fixture calls the actions directly, sets the clock
 * by hand and records the order of calls in a shared log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics3d.h"
#include "game/interaction/interactable_object.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::LogCapture;
using engine::SceneObject;

/// Writes what reaches it into a shared log, so the order of clicks and receivers shows.
class RecordingInteractable : public InteractableObject {
public:
    std::vector<std::string>* log = nullptr;
    void ActionClick(const glm::vec3& p) override {
        // Logged before the base call, which serves the click receivers, so "click" comes ahead of
        // whatever they write.
        if (log) log->push_back("click");
        InteractableObject::ActionClick(p);
    }
};

class InteractableTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The hat stays at the origin, so a receiver's position is also its offset from the hat.
        m_Hat = W().CreateObject("Hat");
        m_Prop = m_Hat->AddComponent<RecordingInteractable>();
        m_Prop->log = &m_Log;
        Frames(1);
    }

    SceneObject* Receiver(const std::string& name, glm::vec3 pos) {
        SceneObject* o = W().CreateObject(name);
        o->SetPosition(pos);
        return o;
    }
    ActionDelegate Note(const std::string& what) {
        return [this, what] { m_Log.push_back(what); };
    }
    // Sets the clock without running a frame, so hold times are exact.
    void SetTime(double t) { W().GetTime().time = t; }

    SceneObject* m_Hat = nullptr;
    RecordingInteractable* m_Prop = nullptr;
    std::vector<std::string> m_Log;
};

TEST_F(InteractableTest, ReleaseWithinHalfASecondIsAClickDeliveredBeforeTheReleaseReceiver) {
    struct Case {
        double held;
        bool click;
    };
    // The limit is exclusive: 0.49 s is a click, 0.5 s is not. 10.5 - 10 is exact in a double, so
    // rounding does not blur the boundary.
    for (const Case c : {Case{0.0, true}, Case{0.49, true}, Case{0.5, false}, Case{2.0, false}}) {
        SCOPED_TRACE(c.held);
        m_Log.clear();
        m_Prop->RemoveAllEvents();
        m_Prop->AddEvent(ActionType::Up, Receiver("Hand", {0.2f, 0, 0}), Note("up"), 1);
        SetTime(10);
        // The touch point (5, 5) is far from the receiver, which is still called on release: reach
        // is measured from the hat, not from the finger.
        m_Prop->ActionDown(glm::vec3(5, 5, 0));
        EXPECT_TRUE(m_Prop->m_Pressed);
        EXPECT_DOUBLE_EQ(m_Prop->m_PressedTime, 10);
        SetTime(10 + c.held);
        m_Prop->ActionUp(glm::vec3(5, 5, 0));
        EXPECT_FALSE(m_Prop->m_Pressed);
        EXPECT_EQ(m_Prop->m_PressedTime, 0);
        if (c.click)
            EXPECT_EQ(m_Log, (std::vector<std::string>{"click", "up"}));
        else
            EXPECT_EQ(m_Log, (std::vector<std::string>{"up"}));
    }
}

TEST_F(InteractableTest, OnlyTheClosestReceiverWithinReachIsCalled) {
    // Registered far one first: the choice is by distance, not by order.
    m_Prop->AddEvent(ActionType::Up, Receiver("Far", {0.7f, 0, 0}), Note("far"), 1);
    m_Prop->AddEvent(ActionType::Up, Receiver("Near", {0, 0.4f, 0}), Note("near"), 1);
    // No press came before, so the press time is still 0, and at time 10 the release is long past
    // the click limit. Without this the log could also hold "click". The same line serves this
    // purpose in later tests.
    SetTime(10);
    m_Prop->ActionUp(glm::vec3(0));
    EXPECT_EQ(m_Log, std::vector<std::string>{"near"});
}

TEST_F(InteractableTest, ReachIsMeasuredIn2DButTheChoiceIn3D) {
    // Both within reach in x and y; the one further away in 2D is nearer once depth counts.
    m_Prop->AddEvent(ActionType::Up, Receiver("Deep", {0.3f, 0, 3}), Note("deep"), 1);
    // In x and y Deep is 0.3 away and Level 0.8, both below the reach of 1. In 3D Deep is at
    // sqrt(0.09 + 9), about 3.0, so Level wins with 0.8.
    m_Prop->AddEvent(ActionType::Up, Receiver("Level", {0.8f, 0, 0}), Note("level"), 1);
    SetTime(10);
    m_Prop->ActionUp(glm::vec3(0));
    EXPECT_EQ(m_Log, std::vector<std::string>{"level"});
}

TEST_F(InteractableTest, EqualDistancesKeepTheEarlierReceiver) {
    m_Prop->AddEvent(ActionType::Up, Receiver("Left", {-0.5f, 0, 0}), Note("left"), 1);
    // A later receiver has to be strictly nearer to replace the current choice, and 0.5 is not
    // less than 0.5.
    m_Prop->AddEvent(ActionType::Up, Receiver("Right", {0.5f, 0, 0}), Note("right"), 1);
    SetTime(10);
    m_Prop->ActionUp(glm::vec3(0));
    EXPECT_EQ(m_Log, std::vector<std::string>{"left"});
}

TEST_F(InteractableTest, AReceiverAtOrBeyondItsDistanceIsNotCalled) {
    struct Case {
        glm::vec3 pos;
        bool called;
    };
    // Reach is exclusive and circular: (0.8, 0.6) has length 1 and fails although both coordinates
    // are below 1. A depth of 40 does not count.
    for (const Case c : {Case{{0.99f, 0, 0}, true}, Case{{1.0f, 0, 0}, false}, Case{{0.8f, 0.6f, 0}, false},
                         Case{{0.5f, 0, 40}, true}}) {
        SCOPED_TRACE(testing::Message() << c.pos.x << "," << c.pos.y << "," << c.pos.z);
        m_Log.clear();
        m_Prop->RemoveAllEvents();
        m_Prop->AddEvent(ActionType::Up, Receiver("Hand", c.pos), Note("hand"), 1);
        SetTime(10);
        m_Prop->ActionUp(glm::vec3(0));
        EXPECT_EQ(m_Log.size(), c.called ? 1u : 0u);
    }
}

TEST_F(InteractableTest, DownReceiversIgnoreDistanceAndOnlyAChosenOneIsLogged) {
    LogCapture::Clear();
    m_Prop->ActionDown(glm::vec3(0));
    // A plain touch with no down receiver writes nothing.
    EXPECT_EQ(LogCapture::Count("del null ?"), 0);

    // Reach 0 with a receiver 50 units away: a distance test would refuse it.
    m_Prop->AddEvent(ActionType::Down, Receiver("Machine", {50, 0, 0}), Note("machine"), 0);
    LogCapture::Clear();
    m_Prop->ActionDown(glm::vec3(0));
    EXPECT_EQ(m_Log, std::vector<std::string>{"machine"});
    EXPECT_TRUE(LogCapture::Contains("del null ? ActionDelegate"));
}

TEST_F(InteractableTest, HoldAndClickReceiversUseTheirDistance) {
    SceneObject* nearBy = Receiver("Near", {0.5f, 0, 0});
    SceneObject* farAway = Receiver("Far", {5, 0, 0});
    m_Prop->AddEvent(ActionType::Hold, nearBy, Note("hold-near"), 1);
    m_Prop->AddEvent(ActionType::Click, farAway, Note("click-far"), 1);
    m_Prop->ActionStay(glm::vec3(0));
    m_Prop->ActionStay(glm::vec3(0));
    // The recorder itself writes this "click"; the receiver, 5 away with a reach of 1, adds
    // nothing.
    m_Prop->ActionClick(glm::vec3(0));
    // A hold receiver is called every frame the finger stays; the click receiver is out of reach.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"hold-near", "hold-near", "click"}));
}

TEST_F(InteractableTest, TablesLiveOnTheFirstInteractableComponent) {
    auto* second = m_Hat->AddComponent<InteractableObject>();
    SceneObject* hand = Receiver("Hand", {0.2f, 0, 0});
    // Registered through the second component but stored on the first. The object thus has one
    // shared set of tables, and a release sent to both components calls the receiver once.
    second->AddEvent(ActionType::Up, hand, Note("hand"), 1);
    EXPECT_TRUE(m_Prop->IsKeyExists(ActionType::Up, hand));
    EXPECT_TRUE(second->IsKeyExists(ActionType::Up, hand));
    EXPECT_TRUE(second->m_ExtraUpEvent.Empty());
    EXPECT_EQ(m_Prop->m_ExtraUpEvent.Size(), 1u);

    // Both get the release, as the input dispatcher sends it; only the first fires the receiver.
    SetTime(10);
    m_Prop->ActionUp(glm::vec3(0));
    second->ActionUp(glm::vec3(0));
    EXPECT_EQ(std::count(m_Log.begin(), m_Log.end(), "hand"), 1);

    second->RemoveEvent(ActionType::Up, hand);
    EXPECT_FALSE(m_Prop->IsKeyExists(ActionType::Up, hand));
}

TEST_F(InteractableTest, FirstRegistrationStaysAndUnknownTypesAreIgnored) {
    SceneObject* hand = Receiver("Hand", {0.2f, 0, 0});
    m_Prop->AddEvent(ActionType::Up, hand, Note("first"), 1);
    m_Prop->AddEvent(ActionType::Up, hand, Note("second"), 5);
    // A second registration under the same key is dropped whole: the distance stays 1 and the
    // callback stays "first".
    EXPECT_EQ(m_Prop->m_ExtraUpEvent.Find(hand)->m_Distance, 1);
    m_Prop->RemoveEvent(ActionType::Down, hand); // not there: nothing happens

    // A value outside the known types matches no table: nothing is added, and removing by it
    // leaves the Up entry in place.
    const auto bogus = static_cast<ActionType>(7);
    m_Prop->AddEvent(bogus, hand, Note("bogus"), 1);
    EXPECT_FALSE(m_Prop->IsKeyExists(bogus, hand));
    m_Prop->RemoveAllEvents(bogus);
    EXPECT_EQ(m_Prop->m_ExtraUpEvent.Size(), 1u);

    SetTime(10);
    m_Prop->ActionUp(glm::vec3(0));
    EXPECT_EQ(m_Log, std::vector<std::string>{"first"});
}

TEST_F(InteractableTest, RemoveAllEventsEmptiesEveryTable) {
    SceneObject* hand = Receiver("Hand", {0.2f, 0, 0});
    for (ActionType t : {ActionType::Down, ActionType::Up, ActionType::Click, ActionType::Hold})
        m_Prop->AddEvent(t, hand, Note("x"), 1);
    m_Prop->RemoveAllEvents(ActionType::Click);
    EXPECT_FALSE(m_Prop->IsKeyExists(ActionType::Click, hand));
    EXPECT_TRUE(m_Prop->IsKeyExists(ActionType::Hold, hand));
    m_Prop->RemoveAllEvents();
    for (ActionType t : {ActionType::Down, ActionType::Up, ActionType::Click, ActionType::Hold})
        EXPECT_FALSE(m_Prop->IsKeyExists(t, hand));
}

TEST_F(InteractableTest, ADestroyedReceiverIsSkipped) {
    SceneObject* gone = Receiver("Gone", {0.1f, 0, 0});
    m_Prop->AddEvent(ActionType::Up, gone, Note("gone"), 1);
    m_Prop->AddEvent(ActionType::Up, Receiver("Stays", {0.6f, 0, 0}), Note("stays"), 1);
    // The destroyed receiver is the nearer one, 0.1 against 0.6, so it must drop out of the choice
    // both while it is marked and after it is gone.
    engine::Destroy(gone);
    SetTime(10);
    m_Prop->ActionUp(glm::vec3(0)); // marked for destruction this frame
    Frames(1);
    SetTime(20);
    m_Prop->ActionUp(glm::vec3(0)); // gone for good; the entry is still there
    EXPECT_EQ(m_Log, (std::vector<std::string>{"stays", "stays"}));
    // Dead entries are not pruned, so the table's size is not the number of living receivers.
    EXPECT_EQ(m_Prop->m_ExtraUpEvent.Size(), 2u);
}

TEST_F(InteractableTest, WithoutInteractionNothingHappensAndTouchesPassThrough) {
    auto* box = m_Hat->AddComponent<engine::BoxCollider2D>();
    auto* second = m_Hat->AddComponent<InteractableObject>();
    m_Prop->AddEvent(ActionType::Down, Receiver("Machine", {0, 0, 0}), Note("machine"), 0);
    Frames(1);
    ASSERT_EQ(engine::Physics2D::OverlapPoint({0, 0}, engine::LayerMask::kAll), box);

    // Called on one component, this reaches both interactables and the collider, and it works at
    // once: the point query below finds nothing without a frame in between.
    m_Prop->EnableInteraction(false);
    EXPECT_FALSE(m_Prop->m_CanInteract);
    EXPECT_FALSE(second->m_CanInteract);
    EXPECT_FALSE(box->Enabled());
    EXPECT_EQ(engine::Physics2D::OverlapPoint({0, 0}, engine::LayerMask::kAll), nullptr);
    m_Prop->ActionDown(glm::vec3(0));
    EXPECT_FALSE(m_Prop->m_Pressed);
    EXPECT_TRUE(m_Log.empty());

    m_Prop->EnableInteraction(true);
    m_Prop->ActionDown(glm::vec3(0));
    EXPECT_TRUE(m_Prop->m_Pressed);
    // The pressed state is shared too: ActionDown went to the first component, yet the second is
    // pressed.
    EXPECT_TRUE(second->m_Pressed);
    EXPECT_EQ(m_Log, std::vector<std::string>{"machine"});
}

// ---- the line-of-sight test on release ------------------------------------------------------------

class InteractableRayTest : public InteractableTest {
protected:
    SceneObject* Box(const std::string& name, glm::vec3 pos, glm::vec3 size) {
        SceneObject* o = Receiver(name, pos);
        // The line of sight is tested against 3D colliders, not the 2D ones that touches hit.
        o->AddComponent<engine::BoxCollider3D>()->m_Size = size;
        return o;
    }
};

TEST_F(InteractableRayTest, AReceiverBehindAnotherColliderIsNotEligible) {
    SceneObject* hand = Box("Hand", {0.8f, 0, 0}, glm::vec3(0.2f));
    // Spans x = 0.35 to 0.45, between the hat and the hand at 0.8. The shelf is farther, at 0.9,
    // but its line runs straight down past the wall.
    Box("Wall", {0.4f, 0, 0}, {0.1f, 1, 1});
    m_Prop->AddEvent(ActionType::Up, hand, Note("hand"), 1);
    m_Prop->AddEvent(ActionType::Up, Receiver("Shelf", {0, -0.9f, 0}), Note("shelf"), 1);
    LogCapture::Clear();
    SetTime(10);
    m_Prop->ActionUp(glm::vec3(0));
    // The nearer hand is walled off, so the shelf takes it.
    EXPECT_EQ(m_Log, std::vector<std::string>{"shelf"});
    EXPECT_TRUE(LogCapture::Contains("GO Hat TARGET Hand HIT Wall"));
}

TEST_F(InteractableRayTest, HittingTheReceiverItselfOrNothingKeepsItEligible) {
    SceneObject* hand = Box("Hand", {0.8f, 0, 0}, glm::vec3(0.2f));
    m_Prop->AddEvent(ActionType::Up, hand, Note("hand"), 1);
    LogCapture::Clear();
    SetTime(10);
    m_Prop->ActionUp(glm::vec3(0));
    EXPECT_EQ(m_Log, std::vector<std::string>{"hand"});
    EXPECT_TRUE(LogCapture::Contains("GO Hat TARGET Hand HIT Hand"));

    m_Log.clear();
    m_Prop->RemoveAllEvents();
    m_Prop->AddEvent(ActionType::Up, Receiver("Bare", {0.5f, 0, 0}), Note("bare"), 1);
    LogCapture::Clear();
    // This receiver has no collider, so the ray hits nothing: no line is logged and the receiver
    // stays eligible.
    m_Prop->ActionUp(glm::vec3(0));
    EXPECT_EQ(m_Log, std::vector<std::string>{"bare"});
    EXPECT_FALSE(LogCapture::Contains("GO Hat"));
}

TEST_F(InteractableRayTest, OnlyTheReleaseTestsTheLineOfSight) {
    Box("Wall", {0.4f, 0, 0}, {0.1f, 1, 1});
    SceneObject* hand = Receiver("Hand", {0.8f, 0, 0});
    m_Prop->AddEvent(ActionType::Click, hand, Note("click-hand"), 1);
    m_Prop->AddEvent(ActionType::Hold, hand, Note("hold-hand"), 1);
    m_Prop->ActionStay(glm::vec3(0));
    // The qualified call skips the recording override, so the log holds the receivers' entries
    // without an extra "click".
    m_Prop->InteractableObject::ActionClick(glm::vec3(0));
    EXPECT_EQ(m_Log, (std::vector<std::string>{"hold-hand", "click-hand"}));
}

} // namespace
} // namespace kivo
