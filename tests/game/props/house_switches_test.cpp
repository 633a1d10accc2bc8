// The switches of the real house: each starts in a state that agrees with what it shows, and a drawer
// caught sliding shut by an elevator ride is shut, with its contents hidden, when its floor is seen
// again, and opens on the next tap.
#include <gtest/gtest.h>

#include "game/frontend/main_menu.h"
#include "game/props/switches.h"
#include "game/props/switches_doors.h"
#include "support/game_scene_fixture.h"

namespace kivo {
namespace {

class HouseSwitchTest : public GameSceneTest {
protected:
    // Returns void because ASSERT_TRUE leaves the function with a bare return. The 1.5 seconds let
    // the level finish opening before anything on the floor is inspected.
    void Enter(int floor) {
        W().Find("Menu")->GetComponent<Intro>()->LoadLevel(floor, false);
        R().StepSeconds(1.5f);
        ASSERT_TRUE(W().Find("House")->ActiveInHierarchy());
    }
    /// The components T of floor `f` (its things have started once the floor was entered).
    template <class T> std::vector<T*> All(int f) {
        return W().Find("House/Floor" + std::to_string(f))->GetComponentsInChildren<T>(true);
    }
};

// One row for each floor, with the number of switches expected there. The counts matter because
// the loops in the test pass without a word when they find nothing.
struct FloorSwitches {
    const char* name;
    int floor;
    size_t lamps, curtains, drawers, cars;
    friend void PrintTo(const FloorSwitches& c, std::ostream* os) { *os << c.name; }
};

class HouseFloorSwitchTest : public HouseSwitchTest, public ::testing::WithParamInterface<FloorSwitches> {};

// Most checks compare a switch's flag with the object it drives, not with a fixed value. A lamp
// may start on or off, as long as its target is active exactly when m_Enabled is true. Light rays
// and disco lights are stricter and have to start off.
TEST_P(HouseFloorSwitchTest, EverySwitchStartsAsItLooks) {
    const FloorSwitches& c = GetParam();
    Enter(c.floor);
    const int f = c.floor;
    EXPECT_EQ(All<ToggleLamp>(f).size(), c.lamps);
    for (ToggleLamp* lamp : All<ToggleLamp>(f)) {
        ASSERT_NE(lamp->m_Target.Get(), nullptr) << lamp->Owner()->Path();
        EXPECT_EQ(lamp->m_Target->ActiveSelf(), lamp->m_Enabled) << lamp->Owner()->Path();
    }
    // No count is checked for these lights or for the disco balls below, so a floor without them
    // passes both loops.
    for (LightsClick* light : All<LightsClick>(f)) {
        ASSERT_NE(light->m_Ray.Get(), nullptr) << light->Owner()->Path();
        EXPECT_FALSE(light->m_Ray->ActiveSelf()) << light->Owner()->Path() << " starts off";
    }
    for (DiscoBallClick* disco : All<DiscoBallClick>(f)) {
        EXPECT_FALSE(disco->m_Enabled);
        ASSERT_NE(disco->m_Light.Get(), nullptr);
        for (int i = 0; i < disco->m_Light->ChildCount(); ++i)
            EXPECT_FALSE(disco->m_Light->Child(i)->ActiveSelf()) << disco->m_Light->Child(i)->Path();
    }
    EXPECT_EQ(All<Curtains>(f).size(), c.curtains);
    for (Curtains* curtain : All<Curtains>(f)) {
        ASSERT_NE(curtain->m_GroundCollider.Get(), nullptr) << curtain->Owner()->Path();
        EXPECT_EQ(curtain->m_GroundCollider->ActiveSelf(), curtain->m_IsShrinked) << curtain->Owner()->Path();
        // This is the layer that the ray in house_supplies_test.cpp looks for when it searches for
        // ground.
        EXPECT_EQ(curtain->m_GroundCollider->Layer(), 8)
            << curtain->Owner()->Path() << ": its sill is ground";
    }
    EXPECT_EQ(All<Drawer>(f).size(), c.drawers);
    for (Drawer* d : All<Drawer>(f)) {
        const engine::SceneObject* contents = d->Owner()->Find("HoldParent");
        ASSERT_NE(contents, nullptr) << d->Owner()->Path();
        // The contents are active exactly while the drawer is open, so a closed drawer shows
        // nothing inside and an open one is never empty-looking by mistake.
        EXPECT_EQ(contents->ActiveSelf(), d->m_IsOpened) << d->Owner()->Path();
    }
    const auto cars = All<CarBackdoors>(f);
    ASSERT_EQ(cars.size(), c.cars);
    for (CarBackdoors* car : cars) {
        EXPECT_EQ(car->Owner()->Name(), "ToyCar");
        ASSERT_NE(car->m_OpenTween.Get(), nullptr);
        ASSERT_NE(car->m_Collider.Get(), nullptr);
        EXPECT_EQ(car->m_Collider->Enabled(), car->m_IsOpened);
    }
}

// The kitchen row is all zeros on purpose: it fails as soon as a lamp, curtain, drawer or car
// turns up on floor 0.
INSTANTIATE_TEST_SUITE_P(House, HouseFloorSwitchTest,
                         ::testing::Values(FloorSwitches{"Kitchen", 0, 0, 0, 0, 0},
                                           FloorSwitches{"LivingRoom", 1, 1, 2, 0, 1},
                                           FloorSwitches{"Bedroom", 2, 1, 0, 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The drawer is opened, tapped again, and left 0.05 seconds into its closing slide when the
// elevator takes the view to floor 1. Its floor goes inactive in the middle of the slide, so the
// closed state found after the ride back cannot come from a slide that simply ran to its end in
// view.
TEST_F(HouseSwitchTest, ADrawerSlidingShutThroughAnElevatorRideIsShutAndHiddenAfterwardsAndOpensAgain) {
    Enter(2);
    auto* drawer = W().Find("House/Floor2/Switches/Dresser/DrawerTop")->GetComponent<Drawer>();
    ASSERT_NE(drawer, nullptr);
    engine::SceneObject* contents = drawer->Owner()->Find("HoldParent");
    // Copied before the first tap, while the drawer is still closed, so the later comparison does
    // not depend on what the drawer does to its own field.
    const glm::vec3 shut = drawer->m_StartPosition;
    drawer->ActionClick(glm::vec3(0));
    R().StepSeconds(0.5f);
    drawer->ActionClick(glm::vec3(0));
    R().StepSeconds(0.05f);
    // The contents are hidden at the end of the slide, so finding them active proves that the
    // drawer was caught on its way. If the slide became shorter than 0.05 seconds, this would fail
    // first.
    ASSERT_TRUE(contents->ActiveSelf()) << "still sliding";

    CameraControll* cam = App::_Instance->m_Camera.Get();
    cam->ElevatorSwitchFloor(1, -1);
    R().StepSeconds(3);
    ASSERT_EQ(cam->m_CurrentFloor, 1);
    // A premise of the test: if floor 2 stayed awake, the slide would finish normally and the
    // checks below would prove nothing about the ride.
    ASSERT_FALSE(drawer->Owner()->ActiveInHierarchy()) << "floor 2 sleeps while floor 1 is shown";
    cam->ElevatorSwitchFloor(2, -1);
    R().StepSeconds(3);
    ASSERT_EQ(cam->m_CurrentFloor, 2);

    EXPECT_FALSE(contents->ActiveSelf());
    EXPECT_NEAR(glm::distance(drawer->Owner()->LocalPosition(), shut), 0, 1e-4f);
    // A single tap has to open it. If the drawer still believed it was open after the ride, this
    // tap would close it instead and m_IsOpened would come out false.
    drawer->ActionClick(glm::vec3(0));
    R().StepSeconds(0.5f);
    EXPECT_TRUE(drawer->m_IsOpened);
    EXPECT_TRUE(contents->ActiveSelf());
    EXPECT_NEAR(glm::distance(drawer->Owner()->LocalPosition(), drawer->m_OpenPosition), 0, 1e-4f);
}

} // namespace
} // namespace kivo
