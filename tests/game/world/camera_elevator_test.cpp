/*
 * Rides the house elevator and checks, at chosen moments, the camera, the cabin, the shaft doors,
 * the floors that are awake, and the props travelling inside. A ride makes the new floor current
 * at once, closes the doors and turns input off; the camera and the cabin then travel on their own
 * schedules, so the tests step by seconds and look at stages along the way. Later fixtures build
 * on the first one, adding a deeper cabin with riders, and then the cabin's buttons. The
 * parameterised tests interrupt a ride with a jump or a second request and demand that the riders
 * end up on the floor where the cabin stops.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "game/interaction/test_house.h"
#include "game/world/elevator.h"
#include "game/world/gravity_test_scene.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;
using engine::TweenDirection;

// The height of the camera when it rests on floor f: the floor's base plus half the view height,
// so the bottom of the view lies on the base.
float FloorCameraY(int f) {
    return test::kFloorStep * f + test::kOrthoSize;
}

// A quaternion and its negative describe the same rotation, so the sign of the dot product is
// ignored. The threshold allows a difference of about 1.6 degrees.
bool SameRotation(const glm::quat& a, const glm::quat& b) {
    return std::abs(glm::dot(a, b)) > 0.9999f;
}

// Counts sounds started since the last ClearStarted whose clip name contains the given text, so a
// test that needs an exact count clears the list first.
int Played(engine::World& w, const std::string& clip) {
    const auto& started = engine::AudioModule::Of(w).Started();
    return (int)std::count_if(started.begin(), started.end(), [&](const engine::PlayRecord& r) {
        return r.clip.find(clip) != std::string::npos;
    });
}

class ElevatorTest : public HeadlessTest {
protected:
    // Called by each test rather than from SetUp, because the start floor differs between tests.
    // m_House is not usable before this.
    void Build(int startFloor) {
        m_House = test::BuildHouse(W(), test::HouseOptions().StartFloor(startFloor));
        Frames(40); // the start floor's doors are open
    }
    CameraControll& Cam() { return *m_House.camera; }
    float CamY() const { return m_House.CameraPos().y; }
    const DoorTweens& Doors(int f) { return Cam().m_DoorTweens[f]; }
    // Checks only the direction of both door leaves, so it also holds once they have finished
    // closing.
    bool Closing(int f) {
        return Doors(f).d1->Direction() == TweenDirection::Reverse &&
               Doors(f).d2->Direction() == TweenDirection::Reverse;
    }
    // Also asks for a tween that is enabled, so doors whose tween merely points forward without
    // running do not count as opening.
    bool Opening(int f) {
        return Doors(f).d1->Direction() == TweenDirection::Forward &&
               Doors(f).d2->Direction() == TweenDirection::Forward && Doors(f).d1->Enabled();
    }

    test::House m_House;
};

// Follows one ride along its clock. The checks fall at 0.5, 0.95 and 1.05 seconds, the last two on
// either side of the 1 second the camera needs, and then once more after the doors have had time
// to open.
TEST_F(ElevatorTest, TheFloorUpButtonRidesOneFloorInStages) {
    Build(1);
    ASSERT_FLOAT_EQ(Doors(1).d1->TweenFactor(), 1);
    m_House.app->UpperFloor();
    // At once: the new floor is current, input is off, both floors are awake, all their doors close.
    EXPECT_EQ(Cam().m_CurrentFloor, 2);
    EXPECT_FALSE(m_House.inputs->m_InputsEnabled);
    EXPECT_TRUE(m_House.floors[1]->ActiveSelf());
    EXPECT_TRUE(m_House.floors[2]->ActiveSelf());
    EXPECT_TRUE(Closing(1));
    EXPECT_TRUE(Closing(2));
    EXPECT_TRUE(m_House.Gui("Up/Up")->ActiveSelf());
    EXPECT_TRUE(m_House.Gui("Down/Down")->ActiveSelf());

    R().StepSeconds(0.5f);
    EXPECT_GT(CamY(), FloorCameraY(1));
    EXPECT_LT(CamY(), FloorCameraY(2));
    EXPECT_FALSE(m_House.inputs->m_InputsEnabled);
    EXPECT_FLOAT_EQ(Doors(1).d1->TweenFactor(), 0); // closed behind us

    R().StepSeconds(0.45f);
    EXPECT_FALSE(m_House.inputs->m_InputsEnabled) << "the ride takes 1 s";
    R().StepSeconds(0.1f);
    EXPECT_FLOAT_EQ(CamY(), FloorCameraY(2));
    EXPECT_TRUE(m_House.inputs->m_InputsEnabled);
    // The floor left behind is put to sleep only on arrival, as it is still in view during the
    // ride.
    EXPECT_FALSE(m_House.floors[1]->ActiveSelf());
    EXPECT_TRUE(m_House.floors[2]->ActiveSelf());
    EXPECT_TRUE(Opening(2));
    EXPECT_FALSE(Opening(1));
    R().StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(Doors(2).d1->TweenFactor(), 1);
}

// The rider's floor number changes when the ride is requested, long before the cabin moves. The
// cabin is still at the bottom after 0.9 seconds and has arrived by 3.1, with its x unchanged.
TEST_F(ElevatorTest, TheCabinFollowsAndCarriesItsPassengersToTheNewFloor) {
    Build(0);
    SceneObject* rider = W().CreateObject("Suitcase", m_House.cabin);
    auto* ordered = rider->AddComponent<OrderedObject>();
    ordered->m_CanOrder = false;
    ordered->m_Floor = 0;
    Frames(1);
    m_House.app->UpperFloor();
    EXPECT_EQ(int(ordered->m_Floor), 1); // from the moment the ride starts
    R().StepSeconds(0.9f);
    EXPECT_FLOAT_EQ(m_House.cabin->LocalPosition().y, 0); // waits 1 s behind closed doors
    R().StepSeconds(2.2f);
    EXPECT_FLOAT_EQ(m_House.cabin->LocalPosition().y, test::kFloorStep);
    EXPECT_FLOAT_EQ(m_House.cabin->LocalPosition().x, 16);
}

// One request goes above the top floor and one below the bottom. Each must log a line and leave
// floor, input and doors untouched.
TEST_F(ElevatorTest, AFloorOutsideTheHouseIsRefusedWithRet) {
    Build(3);
    // Clears earlier output so that exactly the two refusals are counted.
    engine::LogCapture::Clear();
    m_House.app->UpperFloor();
    Cam().ElevatorSwitchFloor(-1, 0);
    const auto& lines = engine::LogCapture::Lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const engine::LogLine& l) { return l.text == "ret"; }),
        2);
    EXPECT_EQ(Cam().m_CurrentFloor, 3);
    EXPECT_TRUE(m_House.inputs->m_InputsEnabled);
    EXPECT_FALSE(Closing(3));
    EXPECT_FALSE(m_House.Gui("Up/Up")->ActiveSelf());
    EXPECT_TRUE(m_House.Gui("Up/Up_Deactivated")->ActiveSelf());
    // The plain ride clamps instead.
    Cam().SwitchFloor(9, 0, nullptr);
    EXPECT_EQ(Cam().m_CurrentFloor, 3);
}

// The second request starts from wherever the camera is, without returning or stopping at floor 1,
// and takes its own full second from there.
TEST_F(ElevatorTest, ANewRequestDuringTheRideGoesStraightToTheNewestFloor) {
    Build(0);
    m_House.app->UpperFloor();
    R().StepSeconds(0.5f);
    const float midway = CamY();
    Cam().ElevatorSwitchFloor(3, 0);
    EXPECT_EQ(Cam().m_CurrentFloor, 3);
    Frames(1);
    // The camera must carry on upwards from the midway point; falling back to floor 0 first would
    // fail here.
    EXPECT_GT(CamY(), midway);
    R().StepSeconds(1.05f);
    EXPECT_FLOAT_EQ(CamY(), FloorCameraY(3));
    EXPECT_TRUE(m_House.inputs->m_InputsEnabled);
    for (int f = 0; f < test::kFloors; ++f)
        EXPECT_EQ(m_House.floors[f]->ActiveSelf(), f == 3) << f;
    EXPECT_TRUE(Opening(3));
}

// With the panel open the camera has not moved after 0.6 seconds, though the ride was requested at
// once. The wait and the ride together are over by 1.8 seconds.
TEST_F(ElevatorTest, ASwitchWithThePanelOpenWaitsWhileItCloses) {
    Build(0);
    m_House.panel->m_Opened = true;
    m_House.panel->m_ButtonEnabled = false;
    Cam().SwitchFloor(1, 0, nullptr);
    EXPECT_TRUE(m_House.panel->m_ButtonEnabled);
    R().StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(CamY(), FloorCameraY(0));
    R().StepSeconds(1.2f);
    EXPECT_FLOAT_EQ(CamY(), FloorCameraY(1));
}

// SwitchFloor moves the camera but leaves the doors alone, and calls its callback by the end.
// Assigning to m_Floor starts the same kind of ride, and reading it back gives the new floor
// before the camera gets there.
TEST_F(ElevatorTest, WritingTheFloorPropertyRidesWithoutDoors) {
    Build(0);
    bool done = false;
    Cam().SwitchFloor(2, 0, [&] { done = true; });
    EXPECT_FALSE(Closing(0));
    R().StepSeconds(1.1f);
    EXPECT_TRUE(done);
    Cam().m_Floor = 1;
    EXPECT_EQ(int(Cam().m_Floor), 1);
    R().StepSeconds(1.1f);
    EXPECT_FLOAT_EQ(CamY(), FloorCameraY(1));
}

// No frame is stepped between the call and the checks, so the camera, cabin and floors must all be
// placed inside the call itself.
TEST_F(ElevatorTest, FastElevatorSwitchPlacesEverythingAtOnce) {
    Build(0);
    Cam().FastElevatorSwitch(3);
    EXPECT_EQ(Cam().m_CurrentFloor, 3);
    EXPECT_FLOAT_EQ(CamY(), FloorCameraY(3));
    EXPECT_FLOAT_EQ(m_House.cabin->LocalPosition().y, 3 * test::kFloorStep);
    EXPECT_FALSE(m_House.floors[0]->ActiveSelf());
    EXPECT_TRUE(m_House.floors[3]->ActiveSelf());
    EXPECT_TRUE(Opening(3));
    EXPECT_EQ(m_House.app->GetCurrentFloorObject(), m_House.floors[3]);
    EXPECT_EQ(Cam().GetCurrentFloorRect(), test::FloorRect(3));
}

// Halfway through a ride from 0 to 3 the floors in between must be awake, or the view would pass
// empty space. After arrival only the last one is.
TEST_F(ElevatorTest, AMultiFloorRideShowsEveryFloorItPasses) {
    Build(0);
    Cam().ElevatorSwitchFloor(3, 0);
    R().StepSeconds(0.5f);
    for (int f = 0; f < test::kFloors; ++f)
        EXPECT_TRUE(m_House.floors[f]->ActiveSelf()) << "floor " << f << " is passed";
    R().StepSeconds(0.6f);
    for (int f = 0; f < test::kFloors; ++f)
        EXPECT_EQ(m_House.floors[f]->ActiveSelf(), f == 3) << f;
}

// ---- what rides in the cabin ----------------------------------------------------------------------

class CabinRiderTest : public ElevatorTest {
protected:
    // A larger z is further from the viewer, so the doors at 14 stand in front of the cabin at 16
    // and riders belong between the two.
    static constexpr float kCabinZ = 16, kDoorZ = 14;

    /// The cabin's wall behind the shaft doors, as in the house.
    void Build(int startFloor) {
        ElevatorTest::Build(startFloor);
        m_House.cabin->SetLocalPosition({16, m_House.cabin->LocalPosition().y, kCabinZ});
        for (const DoorTweens& d : Cam().m_DoorTweens)
            for (engine::TweenLocalPosition* t : {d.d1.Get(), d.d2.Get()}) {
                // Both ends of the tween need the new depth, since the tween writes the whole
                // position and would otherwise pull the door back to its old z when it next plays.
                t->from.z = t->to.z = kDoorZ; // the floor roots stand at z 0
                const glm::vec3 p = t->Owner()->LocalPosition();
                t->Owner()->SetLocalPosition({p.x, p.y, kDoorZ});
            }
        test::SeeAllDepths(m_House);
    }
    /// A 1 x 1 prop put into the cabin as a landing there does, at depth -8 like a landed prop.
    GravityObject* Rider(const std::string& name, float x) {
        // Uses the cabin's present position and the camera's current floor, so it also works for a
        // prop that lands after a ride has begun.
        const glm::vec3 cabin = m_House.cabin->Position();
        auto* g = test::BoxProp<GravityObject>(W(), name, {x, cabin.y + 1, -8},
                                               m_House.floors[Cam().m_CurrentFloor]);
        Frames(1);
        // The position is set again because the frame that starts the prop may have moved it.
        g->Owner()->SetPosition({x, cabin.y + 1, -8});
        g->MoveToElevator();
        return g;
    }
    float Z(const GravityObject* g) const { return g->Owner()->Position().z; }
};

// A jump moves the cabin without a ride, and the rider must take on the new floor with it.
// Pressing on the rider then takes it out of the cabin and makes it a child of floor 2, still
// active.
TEST_F(CabinRiderTest, ARiderKeepsTheCabinsFloorWhenTheCabinJumpsAndComesOutOntoIt) {
    Build(0);
    GravityObject* rider = Rider("Suitcase", 16);
    ASSERT_EQ(rider->Owner()->Parent(), m_House.cabin);
    // Home, then floor 2 from the level select.
    Cam().FastElevatorSwitch(2);
    EXPECT_EQ(int(rider->m_Floor), 2);
    EXPECT_TRUE(rider->Owner()->ActiveInHierarchy());

    rider->ActionDown(glm::vec3(m_House.Screen(rider->Owner()->Position()), 0));
    EXPECT_EQ(rider->Owner()->Parent(), m_House.floors[2]);
    EXPECT_EQ(int(rider->m_Floor), 2);
    EXPECT_TRUE(rider->Owner()->ActiveInHierarchy());
    rider->ActionUp(glm::vec3(m_House.Screen(rider->Owner()->Position()), 0));
    Frames(1);
    EXPECT_TRUE(test::FloorRect(2).Contains(glm::vec2(rider->Owner()->Position())));
}

// A rolling toy must stop where it is when the ride is requested. Its position is compared in the
// cabin's own space, so the cabin's climb does not count as movement.
TEST_F(CabinRiderTest, AToyRollingInTheCabinStopsWhenTheRideStartsAndArrivesWhereItLay) {
    Build(0);
    engine::AudioModule::Of(W());
    const glm::vec3 cabin = m_House.cabin->Position();
    // The cabin's boards, so the toy rolls on them.
    test::GroundBox(W(), "Boards", 14.4f, cabin.y + 0.4f, 17.6f, cabin.y + 0.5f, m_House.cabin);
    auto* toy = test::BoxProp<InertableObject>(W(), "Ball", {16.5f, cabin.y + 1, -8},
                                               m_House.floors[Cam().m_CurrentFloor]);
    Frames(1);
    toy->Owner()->SetPosition({16.5f, cabin.y + 1, -8});
    toy->MoveToElevator();
    toy->m_CanSlide = true;
    toy->m_DragPower = -0.9f; // rolling left across the cabin
    Frames(2);
    // Makes sure the toy is still rolling when the ride begins; a toy already at rest would prove
    // nothing.
    ASSERT_GT(std::abs(toy->m_DragPower), InertableObject::kSlideStop);
    Cam().ElevatorSwitchFloor(2, -1);
    const glm::vec3 lying = toy->Owner()->LocalPosition();
    // 240 frames are 4 seconds, which covers the wait, the climb and some time after arrival.
    for (int i = 0; i < 240; ++i) {
        Frames(1);
        ASSERT_NEAR(toy->Owner()->LocalPosition().y, lying.y, 1e-4f) << "frame " << i;
        ASSERT_NEAR(toy->Owner()->LocalPosition().x, lying.x, 1e-4f) << "frame " << i;
    }
    EXPECT_EQ(int(toy->m_Floor), 2);
    EXPECT_TRUE(test::FloorRect(2).Contains(glm::vec2(toy->Owner()->Position())));
}

// Two props enter before the ride and one after it has begun. All three must fit between door and
// cabin depth, ordered by x from left to right: 15.4 nearest, then 16, then 16.6.
TEST_F(CabinRiderTest, RidersLieBehindTheClosedShaftDoorsInTheirOrder) {
    Build(0);
    GravityObject* left = Rider("Box", 15.4f);
    GravityObject* right = Rider("Ball", 16.6f);
    m_House.app->UpperFloor();
    // One more lands in the cabin once the ride has begun (let go as the ride began).
    GravityObject* late = Rider("Cup", 16);
    for (const GravityObject* g : {left, right, late}) {
        SCOPED_TRACE(g->Owner()->Name());
        EXPECT_GT(Z(g), kDoorZ);
        EXPECT_LT(Z(g), kCabinZ);
        // The late one passes too, because the new floor is already current when it lands.
        EXPECT_EQ(int(g->m_Floor), 1);
    }
    EXPECT_LT(Z(left), Z(late)); // the left one stays nearer
    EXPECT_LT(Z(late), Z(right));
    R().StepSeconds(2.5f);
    EXPECT_GT(Z(left), kDoorZ); // still behind the doors on arrival
}

/// A ride cut short by Home, then a floor picked from the level select.
struct CutRide {
    const char* name;
    // The ride goes from one floor towards another, and the jump then goes to the picked one.
    int from, to, picked;
    /// Seconds into the ride when it is cut.
    float after;
};

class CutRideTest : public CabinRiderTest, public ::testing::WithParamInterface<CutRide> {};

// The jump must cancel whatever the old ride still had planned. Stepping 3 seconds further gives a
// leftover step time to move the cabin, shut the doors or leave input off, each of which fails a
// check below.
TEST_P(CutRideTest, TheFastSwitchEndsTheRideAndTheRidersStayOnThePickedFloor) {
    const CutRide& c = GetParam();
    Build(c.from);
    GravityObject* rider = Rider("Ball", 16);
    Cam().ElevatorSwitchFloor(c.to, 0);
    R().StepSeconds(c.after);
    Cam().FastElevatorSwitch(c.picked);
    R().StepSeconds(3); // long past the end the old ride would have had

    EXPECT_EQ(Cam().m_CurrentFloor, c.picked);
    EXPECT_FLOAT_EQ(m_House.cabin->LocalPosition().y, c.picked * test::kFloorStep);
    EXPECT_FLOAT_EQ(CamY(), FloorCameraY(c.picked));
    EXPECT_TRUE(m_House.inputs->m_InputsEnabled);
    EXPECT_FLOAT_EQ(Doors(c.picked).d1->TweenFactor(), 1) << "the picked floor's doors stand open";
    EXPECT_EQ(int(rider->m_Floor), c.picked);
    EXPECT_TRUE(test::FloorRect(c.picked).Contains(glm::vec2(rider->Owner()->Position())));
}

// The cabin waits about 1 second before it moves, so the cut at 0.3 comes while it stands still
// and those at 1.2 and 1.5 while it travels. The last two cases pick the floor it came from and
// the floor it was going to.
INSTANTIATE_TEST_SUITE_P(, CutRideTest,
                         ::testing::Values(CutRide{"WhileTheDoorsClose", 0, 2, 1, 0.3f},
                                           CutRide{"WithTheCabinOnItsWay", 0, 2, 1, 1.5f},
                                           CutRide{"BackToWhereItSetOff", 1, 0, 1, 1.5f},
                                           CutRide{"OnToTheFloorItWasHeadingFor", 3, 0, 0, 1.2f}),
                         [](const auto& info) { return std::string(info.param.name); });

/// A second floor asked for while the first ride is still going, a rider landing in between.
struct ChangedRide {
    const char* name;
    int from, first, second;
    /// Seconds into the first ride when the second floor is asked for.
    float after;
    // Whether a second prop lands in the cabin between the two requests.
    bool landsMidRide;
};

class ChangedRideTest : public CabinRiderTest, public ::testing::WithParamInterface<ChangedRide> {};

// Riders must agree with the camera's current floor on every frame, not just at the end, so a late
// step of the first ride that writes its own floor is caught when it happens.
TEST_P(ChangedRideTest, RidersGoWhereTheCabinEnds) {
    const ChangedRide& c = GetParam();
    Build(c.from);
    std::vector<GravityObject*> riders{Rider("Ball", 16)};
    Cam().ElevatorSwitchFloor(c.first, -1);
    R().StepSeconds(c.after);
    // Lands before the second request, so this prop joins under the first target and has to be
    // redirected along with the other.
    if (c.landsMidRide) riders.push_back(Rider("Cup", 15.6f));
    Cam().ElevatorSwitchFloor(c.second, -1);
    for (int i = 0; i < 240; ++i) {
        Frames(1);
        for (const GravityObject* g : riders)
            ASSERT_EQ(int(g->m_Floor), Cam().m_CurrentFloor) << g->Owner()->Name() << " frame " << i;
    }
    EXPECT_FLOAT_EQ(m_House.cabin->LocalPosition().y, c.second * test::kFloorStep);
    for (const GravityObject* g : riders) {
        SCOPED_TRACE(g->Owner()->Name());
        EXPECT_EQ(int(g->m_Floor), c.second);
        EXPECT_TRUE(test::FloorRect(c.second).Contains(glm::vec2(g->Owner()->Position())));
    }
}

// The requests at 0.1 and 0.8 seconds come before the cabin leaves, those at 1.2 and 1.3 once it
// is moving. The targets cover turning round, going back to the start and going on further.
INSTANTIATE_TEST_SUITE_P(, ChangedRideTest,
                         ::testing::Values(ChangedRide{"WhileTheDoorsClose", 2, 3, 0, 0.1f, false},
                                           ChangedRide{"WithTheCabinOnItsWay", 3, 0, 2, 1.3f, false},
                                           ChangedRide{"BackWhereItSetOff", 1, 3, 1, 1.2f, true},
                                           ChangedRide{"ARiderLandsBeforeTheSecondFloor", 0, 1, 3, 0.8f,
                                                       true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the buttons inside the cabin -------------------------------------------------------------------

class ElevatorButtonTest : public ElevatorTest {
protected:
    // Places a button in the cabin, 0.3 higher for each floor, so the one for floor 3 sits at y
    // 1.9. Pressed, it shifts 0.05 in x. The outline child must exist before the component starts,
    // which looks it up, so step a frame before using m_Outline.
    ElevatorButton* MakeButton(int floor) {
        SceneObject* o = W().CreateObject("Button" + std::to_string(floor), m_House.cabin);
        o->SetLocalPosition({0, 1 + 0.3f * floor, 0});
        SceneObject* outline = W().CreateObject("ElevatorOutline", o);
        outline->AddComponent<engine::SpriteRenderer>();
        auto* b = o->AddComponent<ElevatorButton>();
        b->m_CanOrder = false;
        b->m_FloorNumber = floor;
        b->m_OnPosition = {0.05f, 1 + 0.3f * floor, 0};
        return b;
    }
};

// A full click on the button of the floor the cabin already stands on must neither ring nor turn
// input off.
TEST_F(ElevatorButtonTest, TheCurrentFloorsButtonDoesNothing) {
    Build(1);
    ElevatorButton* b = MakeButton(1);
    Frames(1);
    engine::AudioModule::Of(W()).ClearStarted();
    b->ActionDown(glm::vec3(0));
    b->ActionUp(glm::vec3(0));
    Frames(1);
    EXPECT_EQ(Played(W(), "Elevator"), 0);
    EXPECT_TRUE(m_House.inputs->m_InputsEnabled);
    EXPECT_EQ(Cam().m_CurrentFloor, 1);
}

// Pressing only moves the button and hides its outline; the ride and its sound come from the
// release. Afterwards the camera is still on floor 1 at 0.6 seconds, moving at 0.9 and on floor 3
// by 1.8.
TEST_F(ElevatorButtonTest, AnotherFloorsButtonRingsAndRidesAfterTheDoorsClose) {
    Build(1);
    ElevatorButton* b = MakeButton(3);
    Frames(1);
    engine::SpriteRenderer* outline = b->m_Outline.Get();
    ASSERT_NE(outline, nullptr);
    engine::AudioModule::Of(W()).ClearStarted();

    b->ActionDown(glm::vec3(0));
    EXPECT_EQ(b->Owner()->LocalPosition(), b->m_OnPosition);
    EXPECT_FALSE(outline->Enabled());
    // Three frames are about 0.05 seconds, short enough for the release to count as a click.
    Frames(3);
    b->ActionUp(glm::vec3(0)); // within the click window
    EXPECT_EQ(b->Owner()->LocalPosition(), b->m_OffPosition);
    EXPECT_TRUE(outline->Enabled());
    Frames(1);
    EXPECT_EQ(Played(W(), "Elevator"), 1);
    EXPECT_EQ(Cam().m_CurrentFloor, 3);
    EXPECT_FALSE(m_House.Gui("Up/Up")->ActiveSelf()); // the GUI knows the new floor

    R().StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(CamY(), FloorCameraY(1)); // holding while the doors close
    R().StepSeconds(0.3f);
    EXPECT_GT(CamY(), FloorCameraY(1));
    R().StepSeconds(0.9f);
    EXPECT_FLOAT_EQ(CamY(), FloorCameraY(3));
}

// ---- doors that open on touch ---------------------------------------------------------------------

class DoorTest : public ElevatorTest {};

// The door acts on the press itself: the click event fires in ActionDown and no release is needed.
// Here m_IsOpened is false after the press that turns the door out to 120 degrees and true after
// the one that turns it back.
TEST_F(DoorTest, ToggleDoorsTurnsOutAndBackWithItsSounds) {
    Build(0);
    SceneObject* door = W().CreateObject("Wardrobe", m_House.floors[0]);
    auto* rot = door->AddComponent<engine::TweenRotation>();
    rot->duration = 0.2f;
    // Keeps the tween from playing before the first press.
    rot->SetEnabled(false);
    auto* toggle = door->AddComponent<ToggleDoors>();
    toggle->m_CanOrder = false;
    toggle->m_OpenRotation = {0, 120, 0};
    int clicks = 0;
    SceneObject* listener = W().CreateObject("Listener");
    toggle->AddEvent(
        ActionType::Click, listener, [&] { ++clicks; }, 100);
    Frames(1);
    engine::AudioModule::Of(W()).ClearStarted();

    toggle->ActionDown(glm::vec3(0));
    EXPECT_FALSE(toggle->m_IsOpened);
    EXPECT_FALSE(toggle->m_Pressed); // the base press is not run
    EXPECT_EQ(clicks, 1);
    // Longer than the 0.2 seconds the turn takes, so the door is at rest when its rotation is
    // compared.
    R().StepSeconds(0.3f);
    EXPECT_TRUE(SameRotation(door->LocalRotation(), engine::QuatFromEuler({0, 120, 0})));
    EXPECT_EQ(Played(W(), "Doors2"), 1);

    toggle->ActionDown(glm::vec3(0));
    EXPECT_TRUE(toggle->m_IsOpened);
    R().StepSeconds(0.3f);
    // The first component is w, so this is the rotation the door started with.
    EXPECT_TRUE(SameRotation(door->LocalRotation(), glm::quat(1, 0, 0, 0)));
    EXPECT_EQ(Played(W(), "Doors1"), 1);
}

} // namespace
} // namespace kivo
