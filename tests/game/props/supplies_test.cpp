// Endless supplies on a small house: an apple in a bowl on a table, a doll whose hands take it, a tray
// that carries it.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/characters/zones_rig.h"
#include "game/props/supplies.h"

namespace kivo {
namespace {

using engine::Ref;
using engine::SceneObject;

// Each comparison ends in a bool that is added as 0 or 1, so a line holding the text twice still
// counts once, and a line of another level adds nothing.
int WarningsContaining(const std::string& text) {
    int n = 0;
    for (const engine::LogLine& l : engine::LogCapture::Lines())
        n += l.level == engine::LogLevel::Warning && l.text.find(text) != std::string::npos;
    return n;
}

// The fixture tells supply and taken items apart by m_Dublicated alone: both are children of the
// same group, and pressing a supply turns that very object into the taken item while a copy takes
// over as the supply. Any pointer read from Supply() before a press therefore names the taken item
// afterwards.
class SupplyTest : public test::ZoneTest {
protected:
    static constexpr float kTableTop = 1.5f;
    static constexpr float kBoardsTop = 0.5f;
    static constexpr float kAppleSize = 0.4f;
    // The centre lies half an apple above the table, 1.5 + 0.4 / 2 = 1.7, so its lower edge starts
    // exactly on the table top.
    static constexpr glm::vec3 kApplePlace{4.5f, kTableTop + kAppleSize / 2, 0};

    void SetUp() override {
        ZoneTest::SetUp();
        // The table reaches from x 3.5 to 5.5 and its top is 1 above the boards. Items dropped
        // left of 3.5 miss it and land on the boards, which the tests rely on when they choose
        // their landing places.
        test::GroundBox(W(), "Table", 3.5f, kBoardsTop, 5.5f, kTableTop, Floor());
        m_Bowl = W().CreateObject("Bowl", Floor());
        m_Bowl->SetPosition({kApplePlace.x, kTableTop, 0});
        // The limiter sits on the group and not on the supply, because each supply is replaced as
        // soon as it is taken while the group stays.
        m_Limiter = m_Bowl->AddComponent<ObjectInstanceLimiter>();
        MakeSupply<ObjectInstanceCreator>(m_Bowl, "Apple", kApplePlace);
        Frames(1);
    }

    SceneObject* Floor() const { return m_House.floors[0]; }

    /// A supply as the scene builds one: the creator first, then the mount that carries what is
    /// taken; gravity and ordering off while it sits in the supply.
    template <class C>
    C* MakeSupply(SceneObject* group, const std::string& name, glm::vec3 at, bool withCarrier = true) {
        // The object must be a direct child of the group, since Items() looks no deeper than that.
        SceneObject* o = W().CreateObject(name, group);
        o->SetPosition(at);
        o->AddComponent<engine::BoxCollider2D>()->SetSize({kAppleSize, kAppleSize});
        auto* bottom = o->AddComponent<ObjectBottom>();
        // The bottom is given relative to the object's centre: -0.4 / 2 = -0.2, the lower edge of
        // the collider. If the two disagreed, an item would come to rest sunk into the ground or
        // floating above it.
        bottom->m_Center = {0, -kAppleSize / 2, 0};
        bottom->m_Width = kAppleSize;
        C* creator = o->AddComponent<C>();
        creator->m_CanOrder = false;
        if (withCarrier) {
            auto* mount = o->AddComponent<MountRefactor>();
            mount->m_Type = MountType::RightHand;
            // These two flags describe an item at rest in the supply. The first press has to turn
            // both on for the taken item and leave both off on the copy.
            mount->m_UseGravity = false;
            mount->m_CanOrder = false;
            mount->m_Position = {0, 0, kMountedDepth};
            mount->m_PickOffset = glm::vec3(0); // hangs right under the finger
        }
        return creator;
    }

    // Looks at direct children only, so an item moved under another parent drops out of the count.
    // Items being destroyed are skipped because they stay in the tree until the frame ends and
    // would otherwise be counted as still there.
    static std::vector<ObjectInstanceCreator*> Items(const SceneObject* group, bool taken) {
        std::vector<ObjectInstanceCreator*> out;
        for (int i = 0; i < group->ChildCount(); ++i)
            if (auto* c = group->Child(i)->GetComponent<ObjectInstanceCreator>())
                if (c->m_Dublicated == taken && !c->Owner()->IsDestroying()) out.push_back(c);
        return out;
    }
    // A function that returns a value cannot use the fatal ASSERT macros, so a wrong count is
    // reported and the run goes on. The result is null when the group has no supply, and callers
    // that may meet this must check it first.
    ObjectInstanceCreator* Supply() const {
        const auto supplies = Items(m_Bowl, false);
        EXPECT_EQ(supplies.size(), 1u) << "one supply in the bowl";
        return supplies.empty() ? nullptr : supplies.front();
    }
    static MountRefactor* Carrier(const ObjectInstanceCreator* c) {
        return c->Owner()->GetComponent<MountRefactor>();
    }

    /// Takes the apple from the bowl with finger 0, lets it go high above `x` and lets it land.
    Ref<SceneObject> TakeTo(float x) {
        // The supply has to be read before the drag: once it is pressed, Supply() would return the
        // copy instead of the item being taken.
        ObjectInstanceCreator* supply = Supply();
        // An empty reference reads as false, so a caller can assert on the result.
        if (!supply) return {};
        // The reference is made before the drop and reads as false once the object is destroyed.
        // That lets a caller ask much later whether the limiter has removed this item, where a raw
        // pointer would dangle.
        Ref<SceneObject> taken(supply->Owner());
        Drop(Carrier(supply), {x, 2.6f, 0});
        R().StepSeconds(0.5f);
        return taken;
    }

    // Compares the distance between the two points, so one tolerance covers all three axes. The
    // object must not be null.
    static void ExpectAt(const SceneObject* o, glm::vec3 p) {
        EXPECT_NEAR(glm::distance(o->Position(), p), 0, 1e-4f) << o->Path();
    }

    SceneObject* m_Bowl = nullptr;
    ObjectInstanceLimiter* m_Limiter = nullptr;
};

// Reads the state one frame after the press, while the finger is still down, then follows both
// objects through the drag and the fall.
TEST_F(SupplyTest, TheFirstPressLeavesAnIdenticalSupplyAndDragsThePressedOne) {
    ObjectInstanceCreator* apple = Supply();
    ASSERT_NE(apple, nullptr);
    // Pressing by hand and not through TakeTo() keeps the finger down, so the state between press
    // and release can be looked at.
    R().TouchDown(0, ScreenOf(kApplePlace));
    Frames(1);

    EXPECT_TRUE(apple->m_Dublicated);
    EXPECT_TRUE(apple->m_Pressed);
    EXPECT_TRUE(Carrier(apple)->m_IsDraggable);
    EXPECT_TRUE(Carrier(apple)->m_UseGravity);
    EXPECT_TRUE(Carrier(apple)->m_CanOrder);
    // The item is listed with the limiter at the press already, not when it lands.
    ASSERT_EQ(m_Limiter->m_FruitList.size(), 1u);
    EXPECT_EQ(m_Limiter->m_FruitList[0].Get(), apple->Owner());

    ObjectInstanceCreator* copy = Supply();
    ASSERT_NE(copy, nullptr);
    // Without this check the rest could pass on the pressed object itself.
    ASSERT_NE(copy, apple);
    EXPECT_EQ(copy->Owner()->Name(), "Apple");
    EXPECT_EQ(copy->Owner()->Parent(), m_Bowl);
    // The pressed item was created as "Apple" too, so looking it up by name has to lead to the
    // copy and not to the item on the finger.
    EXPECT_EQ(m_Bowl->Find("Apple"), copy->Owner()) << "the supply keeps its place in the group";
    ExpectAt(copy->Owner(), kApplePlace);
    // The copy is made in the middle of a press, so nothing the press switches on may carry over
    // to it. Otherwise it would follow the finger as well or fall out of the bowl.
    EXPECT_FALSE(copy->m_Pressed);
    EXPECT_FALSE(copy->m_CanOrder);
    const MountRefactor* copyCarrier = Carrier(copy);
    ASSERT_NE(copyCarrier, nullptr);
    EXPECT_FALSE(copyCarrier->m_IsDraggable);
    EXPECT_FALSE(copyCarrier->m_Pressed);
    EXPECT_FALSE(copyCarrier->m_UseGravity);
    EXPECT_FALSE(copyCarrier->m_CanOrder);
    EXPECT_EQ(copyCarrier->m_Type, MountType::RightHand);

    // The pressed one follows the finger; the copy stays where the supply was.
    const glm::vec3 away(0, 3, 0);
    // Moves the finger in eight equal steps, a frame each, as a real drag would. At i = 4 it is
    // halfway, at (2.25, 2.35, 0).
    for (int i = 1; i <= 8; ++i) {
        R().TouchMove(0, ScreenOf(kApplePlace + (away - kApplePlace) * (float(i) / 8)));
        Frames(1);
    }
    // A loose bound is enough here: the finger ends at x 0 and the item started at 4.5, so below 1
    // it has clearly gone along.
    EXPECT_LT(apple->Owner()->Position().x, 1.0f);
    ExpectAt(copy->Owner(), kApplePlace);

    // Let go, it falls onto the boards; the supply does not move.
    LetGo(away);
    R().StepSeconds(0.6f);
    EXPECT_NEAR(test::BottomY(*apple), kBoardsTop, 1e-3f);
    ExpectAt(copy->Owner(), kApplePlace);
    EXPECT_FALSE(copyCarrier->m_IsFalling);
}

// An item already marked as taken must behave like any other prop: a second drag adds neither a
// child to the bowl nor a second entry to the limiter's list.
TEST_F(SupplyTest, PressingATakenItemAgainMakesNoCopy) {
    const Ref<SceneObject> taken = TakeTo(1);
    ASSERT_TRUE(taken);
    // Counted after the first take, so the copy made by that take is already included.
    const int children = m_Bowl->ChildCount();
    Drop(taken->GetComponent<MountRefactor>(), {-1, 2.6f, 0});
    R().StepSeconds(0.5f);
    EXPECT_EQ(m_Bowl->ChildCount(), children);
    EXPECT_EQ(m_Limiter->m_FruitList.size(), 1u);
    EXPECT_NEAR(taken->Position().x, -1, 1e-3f);
}

TEST_F(SupplyTest, TheBowlNeverRunsOut) {
    // The apple in the bowl is always the last one, and taking it always leaves another.
    for (int i = 0; i < 4; ++i) {
        // The four items land at x -2, -1, 0 and 1, all on the boards and clear of the table.
        ASSERT_TRUE(TakeTo(-2.0f + i));
        ASSERT_NE(Supply(), nullptr) << "after take " << i + 1;
        ExpectAt(Supply()->Owner(), kApplePlace);
    }
    EXPECT_EQ(Items(m_Bowl, true).size(), 4u);
}

// Where the first taken apple is when the eleventh is taken.
enum class FirstApple { OnTheBoards, InAFinger, InADollsHand, OnATray, InAMachine, Eaten };

// One row per place the first apple can be. firstStays tells whether that apple still exists at
// the end, so it is false for the eaten one too, although the test destroys that one itself and
// the limiter has no part in it.
struct LimitCase {
    const char* name;
    FirstApple first;
    bool firstStays;
};

class SupplyLimitTest : public SupplyTest, public ::testing::WithParamInterface<LimitCase> {
protected:
    /// Takes the first apple and puts it where the case says.
    Ref<SceneObject> TakeFirst(FirstApple where) {
        switch (where) {
        case FirstApple::OnTheBoards:
            return TakeTo(-2.5f);
        case FirstApple::InAFinger: {
            // Finger 1 keeps it up in the air, away from the bowl.
            Ref<SceneObject> taken(Supply()->Owner());
            // Finger 1 is never lifted, so this apple stays held while the later takes use finger
            // 0.
            R().TouchDown(1, ScreenOf(kApplePlace));
            Frames(1);
            for (int i = 1; i <= 6; ++i) {
                R().TouchMove(1,
                              ScreenOf(kApplePlace + (glm::vec3(0, 4.0f, 0) - kApplePlace) * (float(i) / 6)));
                Frames(1);
            }
            return taken;
        }
        case FirstApple::InADollsHand: {
            // The doll stands at x -5, well away from the places where the later apples land.
            const Zones doll = MakeZonedDoll(-5);
            Settle();
            Ref<SceneObject> taken(Supply()->Owner());
            Drop(Carrier(Supply()), At(doll.right));
            // The hand must really have taken the apple, or the case would test a free apple under
            // the wrong name.
            EXPECT_TRUE(OnZone(taken->GetComponent<MountRefactor>(), doll.right));
            return taken;
        }
        case FirstApple::OnATray: {
            // With its centre at 0.65 and a height of 0.3 the tray stands on the boards at 0.5. It
            // covers x -3.6 to -2.4, while the later apples start at x -1.6, so none of them lands
            // on it.
            auto* tray = test::BoxProp<GravityObject>(W(), "Tray", {-3, 0.65f, 0}, Floor(), {1.2f, 0.3f});
            SceneObject* holderObj = W().CreateObject("Holder", tray->Owner());
            // Half the tray's height above its centre, so the holder lies at the tray's top.
            holderObj->SetLocalPosition({0, 0.15f, 0});
            TriggerBox(holderObj, {1.2f, 1});
            holderObj->AddComponent<HoldingObject>();
            Frames(2);
            Ref<SceneObject> taken(Supply()->Owner());
            const glm::vec3 over(-3, 0.9f, 0);
            Drop(Carrier(Supply()), over);
            EXPECT_TRUE(taken->GetComponent<MountRefactor>()->m_IsHolding);
            return taken;
        }
        case FirstApple::InAMachine: {
            // What a machine does with what it takes in: gravity off, into the machine.
            Ref<SceneObject> taken = TakeTo(-2.5f);
            SceneObject* machine = W().CreateObject("Machine", Floor());
            // Both steps matter: the apple no longer falls and no longer belongs to the bowl, yet
            // it still exists and still counts towards the limit.
            taken->GetComponent<MountRefactor>()->EnableGravity(false);
            taken->SetParent(machine);
            return taken;
        }
        case FirstApple::Eaten: {
            Ref<SceneObject> taken = TakeTo(-2.5f);
            engine::Destroy(taken.Get());
            // The destruction completes with the frame. After it the returned reference reads as
            // false, which is what the case wants.
            Frames(1);
            return taken;
        }
        }
        return {};
    }
};

// Eleven apples are taken against a limit of ten. With the first on the boards, the eleventh take
// removes the first; with the first held, it removes the second; with the first eaten, just ten
// are left and none has to go.
TEST_P(SupplyLimitTest, TheEleventhTakenRemovesTheOldestFreeOne) {
    const LimitCase& c = GetParam();
    // The eleven takes and the ten expected below are written as plain numbers, so they fit only a
    // default limit of ten. If the default changes, this stops the test before it can mislead.
    ASSERT_EQ(m_Limiter->m_MaxCount, ObjectInstanceLimiter::kDefaultMaxCount);
    std::vector<Ref<SceneObject>> taken{TakeFirst(c.first)};
    // Ten more takes land from x -1.6 to 2.0 in steps of 0.4, one apple's width, all left of the
    // table.
    for (int i = 1; i < 11; ++i)
        taken.push_back(TakeTo(-2.0f + 0.4f * float(i)));
    // One more frame lets a removal still under way finish, so that the references below read as
    // false for items that are gone.
    Frames(1);

    const bool eaten = c.first == FirstApple::Eaten;
    EXPECT_EQ(bool(taken[0]), c.firstStays) << "the first taken";
    // When the first is held, the next oldest goes instead; an eaten one leaves room for one more.
    EXPECT_EQ(bool(taken[1]), !c.firstStays || eaten) << "the second taken";
    for (size_t i = 2; i < taken.size(); ++i)
        EXPECT_TRUE(taken[i]) << "taken " << i + 1;
    EXPECT_EQ(m_Limiter->LiveCount(), 10);
    EXPECT_EQ(m_Limiter->m_FruitList.size(), 10u) << "gone ones are not kept listed";
    ASSERT_NE(Supply(), nullptr);
    ExpectAt(Supply()->Owner(), kApplePlace);
}

// The last argument names each case in the test output. GoogleTest accepts only letters and digits
// there and wants each name once, so the names have no spaces.
INSTANTIATE_TEST_SUITE_P(Supplies, SupplyLimitTest,
                         ::testing::Values(LimitCase{"FirstOnTheBoardsGoes", FirstApple::OnTheBoards, false},
                                           LimitCase{"FirstInAFingerStays", FirstApple::InAFinger, true},
                                           LimitCase{"FirstInADollsHandStays", FirstApple::InADollsHand,
                                                     true},
                                           LimitCase{"FirstOnATrayStays", FirstApple::OnATray, true},
                                           LimitCase{"FirstInAMachineStays", FirstApple::InAMachine, true},
                                           LimitCase{"FirstEatenMakesRoom", FirstApple::Eaten, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A limit of 1 shows what may exceed it: held items and the one being taken are spared, so two can
// be alive at once. A limiter that removed the newest item for want of another would pull it from
// under the finger.
TEST_F(SupplyTest, WithEveryOtherItemHeldTheOneBeingTakenIsNeverRemoved) {
    m_Limiter->m_MaxCount = 1;
    const Zones doll = MakeZonedDoll(-5);
    Settle();
    const Ref<SceneObject> first(Supply()->Owner());
    Drop(Carrier(Supply()), At(doll.right));
    ASSERT_TRUE(OnZone(first->GetComponent<MountRefactor>(), doll.right));

    // Over the limit with nothing free: both stay, the new one goes with the finger.
    const Ref<SceneObject> second = TakeTo(1);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // Two are alive against a limit of 1: the first in the doll's hand and the second just taken.
    EXPECT_EQ(m_Limiter->LiveCount(), 2);

    // The next take finds the second free on the boards and keeps the limit again.
    const Ref<SceneObject> third = TakeTo(-1);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(third);
    // With the third there would be three. The held first and the third being taken are spared, so
    // the second goes and two remain, still one over the limit.
    EXPECT_EQ(m_Limiter->LiveCount(), 2);
}

struct PoseCase {
    const char* name;
    bool resetRotation;
    float takenAngle;
};

class SupplyPoseTest : public SupplyTest, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(SupplyPoseTest, ATiltedSupplyGivesItsItemUprightOnlyWhenAskedTo) {
    ObjectInstanceCreator* roll = Supply();
    roll->m_ResetRotation = GetParam().resetRotation;
    // The tilt is set on the supply before the press, so the copy has to take it over from there.
    roll->Owner()->SetLocalEulerAngles({0, 0, 30});
    R().TouchDown(0, ScreenOf(kApplePlace));
    Frames(1);
    ASSERT_TRUE(roll->m_Dublicated);
    EXPECT_NEAR(roll->Owner()->EulerAngles().z, GetParam().takenAngle, 1e-3f);
    // Setting the taken item upright must not touch the copy, and the copy must also inherit the
    // setting, or the next item taken would come out differently from this one.
    EXPECT_NEAR(Supply()->Owner()->EulerAngles().z, 30, 1e-3f) << "the supply keeps its pose";
    EXPECT_EQ(Supply()->m_ResetRotation, GetParam().resetRotation);
    // The finger is lifted again so that the test does not end in the middle of a drag.
    R().TouchUp(0, ScreenOf(kApplePlace));
    Frames(1);
}

INSTANTIATE_TEST_SUITE_P(Supplies, SupplyPoseTest,
                         ::testing::Values(PoseCase{"ResetComesOutUpright", true, 0},
                                           PoseCase{"NoResetKeepsTheTilt", false, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SupplyTest, AnExpandedItemShowsWhatItHidInTheSupply) {
    SceneObject* stack = W().CreateObject("CupStack", Floor());
    // The stack is a group of its own with its own limiter, independent of the bowl's.
    stack->AddComponent<ObjectInstanceLimiter>();
    const glm::vec3 at(-3, kBoardsTop + kAppleSize / 2, 0);
    auto* cup = MakeSupply<ExpandedInstance>(stack, "Cup", at);
    // The parts are hidden before the first frame, as in a supply that shows them only once it is
    // taken.
    for (const char* part : {"Handle", "Saucer"})
        W().CreateObject(part, cup->Owner())->SetActive(false);
    Frames(1);

    R().TouchDown(0, ScreenOf(at));
    Frames(1);
    ASSERT_TRUE(cup->m_Dublicated);
    EXPECT_TRUE(cup->Owner()->Find("Handle")->ActiveSelf());
    EXPECT_TRUE(cup->Owner()->Find("Saucer")->ActiveSelf());
    const auto supplies = Items(stack, false);
    ASSERT_EQ(supplies.size(), 1u);
    // The copy must still hide its parts: showing them on the taken cup may not reach the new
    // supply, whichever is done first.
    EXPECT_FALSE(supplies[0]->Owner()->Find("Handle")->ActiveSelf());
    EXPECT_FALSE(supplies[0]->Owner()->Find("Saucer")->ActiveSelf());
    R().TouchUp(0, ScreenOf(at));
    Frames(1);
}

// A missing limiter is reported but does not stop the supply.
TEST_F(SupplyTest, ASupplyWithoutALimiterKeepsGivingWithOneWarning) {
    SceneObject* basket = W().CreateObject("Basket", Floor());
    const glm::vec3 at(-3, kBoardsTop + kAppleSize / 2, 0);
    MakeSupply<ObjectInstanceCreator>(basket, "Roll", at);
    Frames(1);
    // Twelve takes go past the default limit of ten, so a limit applied by mistake would show.
    // They land from x -2 to 1.85.
    for (int i = 0; i < 12; ++i) {
        // The supply is a new object after every take, so it is looked up again each time round.
        const auto supplies = Items(basket, false);
        ASSERT_EQ(supplies.size(), 1u);
        Drop(Carrier(supplies[0]), {-2.0f + 0.35f * float(i), 2.6f, 0});
        R().StepSeconds(0.4f);
    }
    EXPECT_EQ(Items(basket, true).size(), 12u) << "nothing limits it";
    // The text is part of the logged message, so rewording that message breaks this check. One
    // match after twelve takes means that the warning is not repeated.
    EXPECT_EQ(WarningsContaining("no ObjectInstanceLimiter"), 1);
}

enum class Spoilt { NothingToCarryIt, GoingAway, NotTouchable };

struct NoCopyCase {
    const char* name;
    Spoilt how;
    bool warns;
};

class SupplyNoCopyTest : public SupplyTest, public ::testing::WithParamInterface<NoCopyCase> {};

// Calls the press and release directly and not through a touch, so the supply itself has to
// refuse, whatever the finger would have hit.
TEST_P(SupplyNoCopyTest, ASupplyThatCannotBeCopiedStaysASupply) {
    ObjectInstanceCreator* apple = Supply();
    switch (GetParam().how) {
    case Spoilt::NothingToCarryIt:
        // Only the component is destroyed, and a frame passes so that it is really gone before the
        // press.
        engine::Destroy(Carrier(apple));
        Frames(1);
        break;
    case Spoilt::GoingAway:
        // No frame may pass here: the object is marked for destruction but still exists, which is
        // the state under test. After a frame the pointer `apple` would dangle.
        engine::Destroy(apple->Owner());
        break;
    case Spoilt::NotTouchable:
        apple->EnableInteraction(false);
        break;
    }
    const glm::vec3 finger(ScreenOf(kApplePlace), 0);
    // Twice within one frame: a supply going away is still there until the frame ends.
    for (int i = 0; i < 2; ++i) {
        apple->ActionDown(finger);
        apple->ActionUp(finger);
    }
    EXPECT_FALSE(apple->m_Dublicated);
    // The one child is the original supply, counted even while it is going away.
    EXPECT_EQ(m_Bowl->ChildCount(), 1);
    EXPECT_TRUE(m_Limiter->m_FruitList.empty());
    // Two presses were made, so a count of 1 also shows that the second one does not warn again.
    EXPECT_EQ(WarningsContaining("Bowl/Apple"), GetParam().warns ? 1 : 0);
    // Runs last because it completes the pending destruction, after which `apple` must no longer
    // be read.
    Frames(1);
}

INSTANTIATE_TEST_SUITE_P(Supplies, SupplyNoCopyTest,
                         ::testing::Values(NoCopyCase{"NothingToCarryIt", Spoilt::NothingToCarryIt, true},
                                           NoCopyCase{"GoingAway", Spoilt::GoingAway, true},
                                           NoCopyCase{"NotTouchable", Spoilt::NotTouchable, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kivo
