/*
 * Checks how a drinks machine fills a cup: a wait that depends on the machine, a steady pour over
 * about a hundred frames, and an end when the cup is full, leaves or the floor goes to sleep.
 * MakeMachine builds machine, holder, stream and cup, and PutCup then hands the cup to the holder.
 * After that the tests count frames and read the cup's m_Value, the stream's emission and the
 * holder's Filling state.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/props/liquids.h"
#include "game/stations/drinks_holder.h"
#include "game/world/gravity_test_scene.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

// A machine named `machine` with its cup holder at (0, 2), and a cup lying on the boards.
class DrinksHolderTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        engine::AudioModule::Of(W());
        m_House = test::BuildHouse(W(), test::HouseOptions().WithoutGui());
        test::GroundBox(W(), "Boards", -18, -0.5f, 18, 0.5f, m_House.floors[0]);
    }
    // The machine's name is the only thing that differs between the cases, and the wait before
    // pouring follows from it. The spelling must therefore stay as it is.
    void MakeMachine(const std::string& name) {
        engine::SceneObject* machine = W().CreateObject(name, m_House.floors[0]);
        machine->SetPosition({0, 2, 0});
        engine::SceneObject* h = W().CreateObject("CupHolder", machine);
        m_Holder = h->AddComponent<DrinksMashineSnapperHolder>();
        m_Holder->m_CanOrder = false;
        m_Holder->m_SnapTags = {"Cup"};
        m_Stream = W().CreateObject("Stream", h)->AddComponent<engine::ParticleSystem>();
        m_Holder->m_Particle = m_Stream;
        // Centred at 0.7 and 0.4 high, the cup stands on the boards, whose top is at 0.5.
        auto* g = test::BoxProp<GravityObject>(W(), "Cup", {3, 0.7f, 0}, m_House.floors[0], {0.3f, 0.4f});
        g->Owner()->SetTag("Cup");
        m_Cup = g->Owner()->AddComponent<FillWaterToGlass>();
        m_Cup->m_CanRecieveWater = true;
        m_Snapper = g->Owner()->AddComponent<Snapper>();
        Frames(2);
    }
    // Calls the holder's snap action directly instead of dragging the cup there, so the wait
    // starts at a known frame.
    void PutCup() {
        m_Holder->SnapDelegate(m_Snapper, true);
        Frames(1);
    }
    // Adding a half rounds to the nearest frame. Without it a product just under 114 for 1.9
    // seconds would be cut to 113.
    static int FramesOf(float seconds) { return int(seconds * 60 + 0.5f); }

    test::House m_House;
    DrinksMashineSnapperHolder* m_Holder = nullptr;
    engine::ParticleSystem* m_Stream = nullptr;
    FillWaterToGlass* m_Cup = nullptr;
    Snapper* m_Snapper = nullptr;
};

struct MachineCase {
    const char* name;
    const char* machine;
    float wait;
};

class DrinksFillTest : public DrinksHolderTest, public ::testing::WithParamInterface<MachineCase> {};

TEST_P(DrinksFillTest, ACupFillsFromEmptyToFullInOneHundredAndOneFramesAfterTheMachinesWait) {
    MakeMachine(GetParam().machine);
    PutCup();
    // Stops four frames short of the wait, where nothing may have poured yet.
    Frames(FramesOf(GetParam().wait) - 4);
    EXPECT_EQ(m_Cup->m_Value, 0.0f) << "the machine gets ready first";
    EXPECT_FALSE(m_Stream->EmissionEnabled());
    // Crosses the end of the wait and goes 50 frames into the pour, so the cup should be about
    // half full.
    Frames(4 + 50);
    EXPECT_TRUE(m_Stream->EmissionEnabled());
    EXPECT_GT(m_Cup->m_Value, 0.4f);
    EXPECT_LT(m_Cup->m_Value, 0.6f);
    // Runs the rest of the pour with two frames to spare; by then the stream is off and the end
    // sound has played once.
    Frames(DrinksMashineSnapperHolder::kFillFrames - 50 + 2);
    EXPECT_NEAR(m_Cup->m_Value, 1.0f, 1e-5f);
    EXPECT_FALSE(m_Stream->EmissionEnabled());
    EXPECT_EQ(test::CountClip(W(), "CoffeMashine3"), 1);
    EXPECT_FALSE(m_Holder->Filling());
}

INSTANTIATE_TEST_SUITE_P(Cases, DrinksFillTest,
                         ::testing::Values(MachineCase{"CoffeeMachine", "CoffeMashine", 1.9f},
                                           MachineCase{"JuiceMachine", "JuiceMashine", 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrinksHolderTest, TheFillStopsWhenTheCupLeavesTheHolder) {
    MakeMachine("JuiceMashine");
    PutCup();
    Frames(FramesOf(0.5f) + 30);
    const float poured = m_Cup->m_Value;
    ASSERT_GT(poured, 0.2f);
    m_Cup->Owner()->SetParent(m_House.floors[0]);
    Frames(3);
    // A step or two may still land before the pour notices that the cup has left, so the limit is
    // loose here. The exact comparison follows once it has settled.
    EXPECT_LE(m_Cup->m_Value, poured + 2 * DrinksMashineSnapperHolder::kFillStep);
    const float after = m_Cup->m_Value;
    Frames(60);
    EXPECT_EQ(m_Cup->m_Value, after) << "nothing more pours into a cup that left";
    EXPECT_FALSE(m_Stream->EmissionEnabled());
}

TEST_F(DrinksHolderTest, AFillUnderWayWhenTheFloorSleepsEndsWithAFullCup) {
    MakeMachine("CoffeMashine");
    PutCup();
    Frames(FramesOf(1.9f) + 20);
    // Only about 20 frames of the pour are done, so the full cup checked below comes from the
    // floor's sleep finishing the fill at once.
    m_House.floors[0]->SetActive(false);
    Frames(1);
    EXPECT_NEAR(m_Cup->m_Value, 1.0f, 1e-4f);
    EXPECT_FALSE(m_Holder->Filling());
    m_House.floors[0]->SetActive(true);
    Frames(2);
    EXPECT_FALSE(m_Stream->EmissionEnabled());
}

} // namespace
} // namespace kivo
