// The food exchanger, the drinks machine and the oven on the small test house.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/characters/character_mouth.h"
#include "game/props/cafe_rig.h"

namespace kivo {
namespace {

using engine::Ref;
using engine::SceneObject;
using test::CutCase;

// Counts captured lines that are warnings and contain `text`. The capture is not cleared here, so
// the result covers everything it holds at the time of the call.
int WarningsContaining(const std::string& text) {
    int n = 0;
    for (const engine::LogLine& l : engine::LogCapture::Lines())
        n += l.level == engine::LogLevel::Warning && l.text.find(text) != std::string::npos;
    return n;
}

// ---- the food exchanger --------------------------------------------------------------------------

class ExchangerTest : public test::CafeTest {
protected:
    static constexpr glm::vec3 kMachine{-3, 1.9f, 0};
    // Centre height of an item standing on the boards: 0.5 + 0.2 = 0.7.
    static constexpr float kStandY = kBoards + kItemSize / 2;
    /// Swallow, show and flight, and a little more.
    static constexpr float kWholeExchange = 3.2f;

    void SetUp() override {
        CafeTest::SetUp();
        // This one sprite is both the row's input and the picture of the apples from NewApple,
        // which is how the machine recognises them. It has to exist before the row is built.
        m_Apple = Picture("apple");
        // As with the other machines, the named children come before the component that works with
        // them.
        SceneObject* o = Child(Floor0(), "Exchanger", kMachine);
        Trigger(o, {1.2f, 1.2f});
        o->AddComponent<ObjectBottom>();
        Child(o, "DestroyPosition", kMachine + glm::vec3(0, 0.3f, 0));
        Child(o, "CreatePosition", kMachine + glm::vec3(0.5f, -0.6f, 0));
        Stream(o, "Particle", kMachine + glm::vec3(0.5f, -0.6f, 0));
        Stream(o, "Particle_flow", kMachine + glm::vec3(0, 0.6f, 0));
        m_Machine = o->AddComponent<FoodExchanger>();
        m_Machine->m_CanOrder = false;
        ChangableObject row;
        row.Name = "Apple";
        row.m_Input = m_Apple;
        for (int i = 1; i <= 3; ++i) {
            GravityObject* stand = Food("Juice" + std::to_string(i), -1.2f + 0.6f * float(i), "Food");
            stand->Owner()->SetActive(false);
            row.m_Outputs.emplace_back(stand->Owner());
        }
        m_Machine->m_Changables.push_back(row);
        Frames(1);
    }

    // The running number gives each apple its own name. Unless told otherwise they appear at x -6,
    // outside the machine's trigger, which spans -3.6 to -2.4.
    GravityObject* NewApple(float x = -6) {
        return Food("Apple" + std::to_string(m_Apples++), x, "FoodExchangable", m_Apple);
    }
    /// An apple brought from the boards and let go over the machine.
    Ref<SceneObject> Exchange(GravityObject* item = nullptr) {
        // Null means a fresh apple. The Ref is taken before the drop, since the machine may
        // swallow and destroy the item afterwards, and the caller uses it to see whether that
        // happened.
        if (!item) item = NewApple();
        Ref<SceneObject> ref(item->Owner());
        Drop(item, kMachine);
        return ref;
    }
    SceneObject* StandIn(int i) const { return m_Machine->m_Changables[0].m_Outputs[size_t(i)].Get(); }

    std::shared_ptr<engine::Sprite> m_Apple;
    FoodExchanger* m_Machine = nullptr;
    int m_Apples = 0;
};

TEST_F(ExchangerTest, OutputsComeInTurnAndLandBesideTheirStandInOnTheMachinesFloor) {
    std::vector<std::string> made;
    for (int i = 0; i < 4; ++i) {
        const Ref<SceneObject> apple = Exchange();
        // The machine is already busy as soon as the apple has been let go over it, before any
        // part of the exchange has been waited for.
        EXPECT_FALSE(m_Machine->m_CanChange) << "exchange " << i + 1;
        R().StepSeconds(kWholeExchange);
        EXPECT_FALSE(apple) << "the apple is swallowed";
        EXPECT_TRUE(m_Machine->m_CanChange);
        SceneObject* product = m_Machine->LastProduct();
        ASSERT_NE(product, nullptr);
        made.push_back(product->Name());
        const SceneObject* stand = StandIn(i % 3);
        EXPECT_EQ(product->Parent(), Floor0()) << "made on the machine's floor, not outside every floor";
        EXPECT_TRUE(product->ActiveInHierarchy());
        EXPECT_FALSE(stand->ActiveSelf()) << "the stand-in stays a stand-in";
        EXPECT_LE(std::abs(product->Position().x - stand->Position().x), 0.2f + 1e-4f);
        EXPECT_NEAR(product->Position().y, stand->Position().y, 1e-3f);
        // Full size and free to be handled again: the exchange has to leave nothing of its flight
        // on the finished product.
        EXPECT_NEAR(product->LocalScale().x, 1, 1e-4f);
        EXPECT_TRUE(product->GetComponent<GravityObject>()->m_CanInteract);
        // Taken away, so that the next one is seen alone.
        product->SetPosition({8.0f + float(i), kStandY, 0});
    }
    EXPECT_EQ(made, (std::vector<std::string>{"Juice1", "Juice2", "Juice3", "Juice1"}));
}

TEST_F(ExchangerTest, ProductsPileUpNoMoreThanTheMachinesLimiterKeeps) {
    // The limiter joins after the machine's first frame, so the test also covers one that was not
    // there at the start.
    auto* limiter = m_Machine->Owner()->AddComponent<ObjectInstanceLimiter>();
    limiter->m_MaxCount = 2;
    // Kept as Refs because the oldest product is destroyed along the way, and its entry must then
    // read as null.
    std::vector<Ref<SceneObject>> made;
    for (int i = 0; i < 3; ++i) {
        Exchange();
        R().StepSeconds(kWholeExchange);
        ASSERT_NE(m_Machine->LastProduct(), nullptr);
        made.emplace_back(m_Machine->LastProduct());
        m_Machine->LastProduct()->SetPosition({8.0f + float(i), kStandY, 0});
    }
    Frames(1);
    EXPECT_FALSE(made[0]) << "the oldest product went";
    EXPECT_TRUE(made[1]);
    EXPECT_TRUE(made[2]);
}

enum class Refusal { NoRowForIt, StandInMissing, MachineBusy };
struct RefusalCase {
    const char* name;
    Refusal why;
};

class ExchangerRefusalTest : public ExchangerTest, public ::testing::WithParamInterface<RefusalCase> {};

// Three different reasons for a refusal share one outcome: the item survives, falls to the boards
// under its own gravity, and the machine is ready again.
TEST_P(ExchangerRefusalTest, TheItemFallsOntoTheBoardsAndTheMachineStaysUsable) {
    GravityObject* item = NewApple();
    switch (GetParam().why) {
    case Refusal::NoRowForIt:
        // Only the sprite changes. Name and tag stay those of an apple, so the refusal must come
        // from the picture, which no row has as its input.
        item->GetComponent<engine::SpriteRenderer>()->SetSprite(Picture("pear"));
        break;
    // All three outputs are destroyed, so the row still matches the apple but has nothing to make.
    // The frame lets the destruction take effect before the apple arrives.
    case Refusal::StandInMissing:
        for (auto& out : m_Machine->m_Changables[0].m_Outputs)
            engine::Destroy(out.Get());
        Frames(1);
        break;
    // Another apple goes in first. Half a second later its exchange, which takes about 3 s, is
    // still running when the item under test is dropped.
    case Refusal::MachineBusy:
        Exchange();
        R().StepSeconds(0.5f);
        break;
    }
    const Ref<SceneObject> ref(item->Owner());
    Exchange(item);
    // Long enough for the busy case too: the first exchange is then 3.7 s old and finished, so
    // m_CanChange must be true again.
    R().StepSeconds(kWholeExchange);
    ASSERT_TRUE(ref) << "not swallowed";
    EXPECT_NEAR(test::BottomY(*item), kBoards, 1e-3f);
    EXPECT_TRUE(item->m_UseGravity);
    EXPECT_TRUE(m_Machine->m_CanChange);
    // The warning is expected exactly once, for a row without usable outputs. An unknown item or a
    // busy machine is ordinary play and is refused without one.
    EXPECT_EQ(WarningsContaining("names no output"), GetParam().why == Refusal::StandInMissing ? 1 : 0);
    if (GetParam().why == Refusal::StandInMissing) return;
    // Lying by the machine it is never swallowed late, and a fresh apple is still exchanged.
    Frames(30);
    EXPECT_TRUE(ref);
    Exchange();
    R().StepSeconds(kWholeExchange);
    EXPECT_NE(m_Machine->LastProduct(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cafe, ExchangerRefusalTest,
                         ::testing::Values(RefusalCase{"NoRowForIt", Refusal::NoRowForIt},
                                           RefusalCase{"StandInMissing", Refusal::StandInMissing},
                                           RefusalCase{"MachineBusy", Refusal::MachineBusy}),
                         [](const auto& info) { return std::string(info.param.name); });

class ExchangerCutShortTest : public ExchangerTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(ExchangerCutShortTest, ALeftFloorFinishesTheExchangeAndTheMachineWorksAgain) {
    const Ref<SceneObject> apple = Exchange();
    R().StepSeconds(GetParam().after);
    RideAway();
    EXPECT_TRUE(m_Machine->m_CanChange);
    EXPECT_FALSE(apple);
    EXPECT_EQ(ActiveNamed(Floor0(), "Juice"), 1) << "one product, no more";
    SceneObject* product = m_Machine->LastProduct();
    ASSERT_NE(product, nullptr);
    EXPECT_LE(std::abs(product->Position().x - StandIn(0)->Position().x), 0.2f + 1e-4f);
    EXPECT_NEAR(product->Position().y, StandIn(0)->Position().y, 1e-3f);
    EXPECT_NEAR(product->LocalScale().x, 1, 1e-4f);
    // Waits a whole exchange more, so that a step surviving the interruption would have time to
    // bring out a second product.
    R().StepSeconds(kWholeExchange);
    EXPECT_EQ(ActiveNamed(Floor0(), "Juice"), 1) << "nothing left over comes out later";

    product->SetPosition({8, kStandY, 0});
    Exchange();
    R().StepSeconds(kWholeExchange);
    ASSERT_NE(m_Machine->LastProduct(), nullptr);
    // The cut exchange used up one turn, no more and no less, so the second output follows.
    EXPECT_EQ(m_Machine->LastProduct()->Name(), "Juice2");
}

// The three moments lie in different stages of an exchange that is over by 3.2 s. The last one
// comes when the product already exists but has not landed.
INSTANTIATE_TEST_SUITE_P(Cafe, ExchangerCutShortTest,
                         ::testing::Values(CutCase{"WhileSwallowing", 0.1f}, CutCase{"DuringTheShow", 1.5f},
                                           CutCase{"ProductInFlight", 2.85f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the drinks machine --------------------------------------------------------------------------

class DrinksTest : public test::CafeTest {
protected:
    static constexpr glm::vec3 kMachine{3, 1.5f, 0};
    static constexpr glm::vec3 kTray{3, kBoards, 0};
    // Places in the order of the queue, 0.3 apart: a delivery takes the can at the front and the
    // others move up by one place.
    static constexpr glm::vec3 kFront{3, 1.6f, 0}, kMiddle{3.3f, 1.6f, 0}, kBack{3.6f, 1.6f, 0};
    /// From the click until the next can is at the front.
    static constexpr float kDelivery = 1.1f;

    void SetUp() override {
        CafeTest::SetUp();
        SceneObject* machine = Child(Floor0(), "DrinksMachine", kMachine);
        Child(machine, "DropTarget", kTray);
        Child(machine, "Particle1", kMachine)->SetActive(false);
        Child(machine, "Particle2", kMachine)->SetActive(false);
        SceneObject* queue = Child(machine, "Queue", kMachine);
        queue->AddComponent<engine::BoxCollider2D>()->SetSize({1, 1});
        queue->AddComponent<ObjectBottom>();
        // The reference stands at the back place, where a refill joins the queue. It is inactive
        // and is not added to m_Drinks.
        SceneObject* tpl = Can(queue, "DrinkReference", kBack);
        tpl->SetActive(false);
        m_Queue = queue->AddComponent<DrinkBoxGroup>();
        // The order matters: m_Drinks[0] must be the front can, as ExpectQueueInPlace compares
        // list index with place.
        for (glm::vec3 at : {kFront, kMiddle, kBack})
            m_Queue->m_Drinks.emplace_back(Can(queue, "Drink", at));
        Frames(1);
    }

    // A queued can has its collider off, so it cannot be touched in the machine. Delivery has to
    // switch it on, which ExpectLyingInTheTray checks.
    SceneObject* Can(SceneObject* parent, const std::string& name, glm::vec3 at) {
        auto* g = test::BoxProp<GravityObject>(W(), name, at, parent, {0.2f, 0.4f});
        g->Owner()->GetComponent<engine::BoxCollider2D>()->SetEnabled(false);
        g->m_CanOrder = false;
        g->m_PickOffset = glm::vec3(0);
        return g->Owner();
    }

    // Calls the machine's click directly instead of through a touch, so no frames pass and the
    // clicks can be timed exactly.
    void Click() { m_Queue->ActionClick(glm::vec3(0)); }

    /// Cans that left the queue and lie in the tray.
    std::vector<SceneObject*> Delivered() const {
        std::vector<SceneObject*> out;
        const SceneObject* q = m_Queue->Owner();
        // A delivered can stays a child of the queue's object until it is picked up. What remains
        // after leaving out the cans in m_Drinks, inactive objects and the reference is therefore
        // what was delivered.
        for (int i = 0; i < q->ChildCount(); ++i) {
            SceneObject* c = q->Child(i);
            const bool queued = std::any_of(m_Queue->m_Drinks.begin(), m_Queue->m_Drinks.end(),
                                            [c](const auto& d) { return d.Get() == c; });
            if (!queued && c->ActiveSelf() && c->Name() != "DrinkReference") out.push_back(c);
        }
        return out;
    }

    void ExpectQueueInPlace() const {
        // A fatal failure here leaves just this helper and the calling test goes on. It still
        // protects the indexing below from a list that is too short.
        ASSERT_EQ(m_Queue->m_Drinks.size(), 3u);
        const glm::vec3 places[] = {kFront, kMiddle, kBack};
        for (size_t i = 0; i < 3; ++i) {
            const SceneObject* can = m_Queue->m_Drinks[i].Get();
            ASSERT_NE(can, nullptr) << "place " << i;
            EXPECT_NEAR(glm::distance(can->Position(), places[i]), 0, 1e-4f) << "place " << i;
        }
    }

    static void ExpectLyingInTheTray(const SceneObject* can) {
        EXPECT_NEAR(can->LocalEulerAngles().z, 270, 0.01f) << "lies on its side";
        // The can's anchor point is half its upright height, 0.2, below its position, also when it
        // is turned on its side. It may lie up to 0.15 to either side of the tray's centre and up
        // to 0.08 above it.
        const glm::vec3 bottom = can->Position() + glm::vec3(0, -0.2f, 0);
        EXPECT_LE(std::abs(bottom.x - kTray.x), 0.15f + 1e-4f);
        EXPECT_GE(bottom.y, kTray.y - 1e-4f);
        EXPECT_LE(bottom.y, kTray.y + 0.08f + 1e-4f);
        EXPECT_TRUE(can->GetComponent<engine::BoxCollider2D>()->Enabled());
    }

    DrinkBoxGroup* m_Queue = nullptr;
};

TEST_F(DrinksTest, FiveQuickClicksDeliverOnlyWhileReadyAndTheQueueKeepsThree) {
    for (int i = 0; i < 5; ++i) {
        Click();
        R().StepSeconds(0.3f);
    }
    // The loop ends at 1.5 s. The second accepted click, at 1.2 s, is delivered by about 2.3 s, so
    // stopping at 3 s leaves both cans at rest and the queue refilled.
    R().StepSeconds(1.5f);
    // Clicks at 0 and 1.2 s found the machine ready; those at 0.3, 0.6 and 0.9 s did not.
    const std::vector<SceneObject*> cans = Delivered();
    EXPECT_EQ(cans.size(), 2u);
    for (const SceneObject* can : cans)
        ExpectLyingInTheTray(can);
    ExpectQueueInPlace();
    EXPECT_TRUE(m_Queue->m_CanCreate);
}

TEST_F(DrinksTest, ADeliveredCanLiesUntilPickedThenStandsUpOnTheCurrentFloor) {
    Click();
    R().StepSeconds(kDelivery + 0.5f);
    ASSERT_EQ(Delivered().size(), 1u);
    SceneObject* can = Delivered().front();
    // Two idle seconds: lying in the tray must be a lasting state, without gravity or the queue
    // moving the can.
    R().StepSeconds(2);
    ExpectLyingInTheTray(can);

    auto* g = can->GetComponent<GravityObject>();
    Carry(g, {1, 2.5f, 0});
    // Picking the can up moves it from the queue to the floor, so it no longer belongs to the
    // machine and would not show up in Delivered().
    EXPECT_EQ(can->Parent(), Floor0());
    EXPECT_NEAR(can->LocalEulerAngles().z, 0, 0.01f) << "upright in the hand";
    LetGo({1, 2.5f, 0});
    R().StepSeconds(1);
    EXPECT_NEAR(test::BottomY(*g), kBoards, 1e-3f);
    // The machine's listener for the pick is registered under the queue's object. It has to be
    // gone after the first pick, or each later one would run the machine's handling again.
    EXPECT_FALSE(g->IsKeyExists(ActionType::Down, m_Queue->Owner())) << "picked once, an ordinary can";
}

class DrinksCutShortTest : public DrinksTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(DrinksCutShortTest, ALeftFloorEndsTheDeliveryAndTheMachineWorksAgain) {
    Click();
    R().StepSeconds(GetParam().after);
    // Whether a can had left the queue when the floor was switched off. At 0.4 s it had not, so
    // that delivery is called off and nothing lies in the tray; at 0.95 s it had, and the can must
    // finish in the tray.
    const bool dropped = GetParam().after > DrinkBoxGroup::kDeliverDelay;
    RideAway();
    EXPECT_TRUE(m_Queue->m_CanCreate);
    // Three cans in their places in both cases: a queue caught while moving up is completed, and
    // one that had not started is left whole.
    ExpectQueueInPlace();
    ASSERT_EQ(Delivered().size(), dropped ? 1u : 0u);
    for (const SceneObject* can : Delivered())
        ExpectLyingInTheTray(can);
    EXPECT_FALSE(m_Queue->m_Particle1->ActiveSelf());

    Click();
    R().StepSeconds(kDelivery + 0.5f);
    // One more than before in either case, so the cancelled click is not delivered late.
    EXPECT_EQ(Delivered().size(), dropped ? 2u : 1u);
    ExpectQueueInPlace();
}

INSTANTIATE_TEST_SUITE_P(Cafe, DrinksCutShortTest,
                         ::testing::Values(CutCase{"BeforeTheDrop", 0.4f},
                                           CutCase{"CanFallingQueueMoving", 0.95f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the oven ------------------------------------------------------------------------------------

class BurgerOvenTest : public test::CafeTest {
protected:
    static constexpr glm::vec3 kOven{6, 0.9f, 0};

    void SetUp() override {
        CafeTest::SetUp();
        SceneObject* o = Child(Floor0(), "Oven", kOven);
        Trigger(o, {1.2f, 0.6f});
        m_Glow = Stream(o, "Glow", kOven);
        m_Hum = o->AddComponent<engine::AudioSource>();
        m_Oven = o->AddComponent<HamburgerOven>();
        // The glow and the hum are handed over by reference, so their names do not matter here.
        // The hum is switched off before the first frame so that the oven starts silent.
        m_Oven->m_Particle = m_Glow;
        m_Oven->m_Audio = m_Hum;
        m_Hum->SetEnabled(false);
        Frames(1);
    }

    // The flag, the glow and the hum must agree. On() and Off() are not opposites: with one of the
    // three out of step both are false, and either check fails.
    bool On() const { return m_Oven->m_Emision && m_Glow->EmissionEnabled() && m_Hum->Enabled(); }
    bool Off() const { return !m_Oven->m_Emision && !m_Glow->EmissionEnabled() && !m_Hum->Enabled(); }

    HamburgerOven* m_Oven = nullptr;
    engine::ParticleSystem* m_Glow = nullptr;
    engine::AudioSource* m_Hum = nullptr;
};

TEST_F(BurgerOvenTest, FoodEatenInsideTurnsTheOvenOffOnTheNextFrame) {
    GravityObject* burger = Food("Burger", 1, "Food");
    auto* edible = burger->Owner()->AddComponent<CanEatFood>();
    edible->m_Eatable = false; // cold from the fridge
    Drop(burger, kOven + glm::vec3(0, 0.6f, 0));
    R().StepSeconds(0.5f);
    ASSERT_TRUE(On());
    EXPECT_TRUE(edible->m_Eatable) << "warmed, it can be eaten";
    // Destroying the burger removes it without an exit event, so the oven has to notice by itself
    // that its entry is empty.
    engine::Destroy(burger->Owner()); // eaten: no contact ends
    Frames(2);
    EXPECT_TRUE(Off());
}

TEST_F(BurgerOvenTest, WarmsOnlyFoodAndGoesOffWhenTheLastIsTakenOut) {
    // Dropped exactly like food, so the tag is what keeps the oven off. Across these tests "Food",
    // "Potatoes" and "FoodExchangable" are warmed and "Untagged" is not.
    GravityObject* block = Food("Block", 1, "Untagged");
    Drop(block, kOven + glm::vec3(0, 0.6f, 0));
    R().StepSeconds(0.5f);
    EXPECT_TRUE(Off()) << "a toy block is not warmed";

    GravityObject* fries = Food("Fries", 2, "Potatoes");
    GravityObject* burger = Food("Burger", 3, "FoodExchangable");
    // The trigger spans x 5.4 to 6.6. At 0.3 to either side the fries cover 5.5 to 5.9 and the
    // burger 6.1 to 6.5, so both fit inside without touching each other.
    Drop(fries, kOven + glm::vec3(-0.3f, 0.6f, 0));
    Drop(burger, kOven + glm::vec3(0.3f, 0.6f, 0));
    R().StepSeconds(0.5f);
    EXPECT_TRUE(On());
    EXPECT_EQ(m_Oven->m_Hamburgers.size(), 2u);
    // Taken out one at a time: the first exit must remove just its own entry, and the oven goes
    // off when the list is empty.
    Drop(fries, {-3, 2, 0});
    R().StepSeconds(0.5f);
    EXPECT_TRUE(On()) << "the burger is still inside";
    Drop(burger, {-4, 2, 0});
    R().StepSeconds(0.5f);
    EXPECT_TRUE(Off());
}

} // namespace
} // namespace kivo
