/*
 * Checks the 2D and 3D physics through a World: camera picks, trigger callbacks, ray and point
 * queries, collider shapes and the layer table. Box builds an object with a collider and a
 * TriggerProbe, Steps advances the simulation, and the probes write the callbacks they receive
 * into one shared journal that a test compares as a list. Such a comparison checks order and
 * absence as well as presence, since a stray or repeated call changes the list. Queries need no
 * step and see transforms as they are at the time of the call, while contacts begin during a step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics3d.h"
#include "engine/physics/physics_world.h"

using namespace engine;

namespace {

// Trigger calls as "receiver<-other kind", kept outside the components so destroyed ones still report.
using Journal = std::vector<std::string>;

// Writes the trigger calls its object receives into a journal that outlives the object, so the
// last call of a destroyed object can still be read.
class TriggerProbe : public Component {
public:
    // Borrowed from the test and never freed here. A null journal turns recording off.
    Journal* journal = nullptr;
    // Runs after the begin has been recorded, so whatever the hook causes shows up later in the
    // journal than the begin itself.
    std::function<void(Collider2D&)> onBegin;

    void OnTriggerBegin(Collider2D& other) override {
        Note(other, "begin");
        if (onBegin) onBegin(other);
    }
    void OnTriggerStay(Collider2D& other) override { Note(other, "stay"); }
    void OnTriggerEnd(Collider2D& other) override { Note(other, "end"); }

private:
    void Note(Collider2D& other, const char* kind) {
        // An entry reads receiver first: "A<-B begin" is A being told about B. The names are
        // looked up during the call, so both objects must still be whole at that moment.
        if (journal) journal->push_back(Owner()->Name() + "<-" + other.Owner()->Name() + " " + kind);
    }
};

// Matches whole entries, so the spelling has to be exactly the one Note produces.
int Count(const Journal& j, const std::string& entry) {
    return (int)std::count(j.begin(), j.end(), entry);
}

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        LogCapture::SetEcho(false);
        LogCapture::Clear();
        w.MakeCurrent();
    }

    // Makes an object with one box collider, a trigger unless told otherwise, and one probe. The
    // order of creation matters to the tests, because the object created first is also the one
    // that is told first.
    SceneObject* Box(const std::string& name, glm::vec3 pos, glm::vec2 size = {1, 1}, bool trigger = true,
                     int layer = 0, SceneObject* parent = nullptr) {
        SceneObject* o = w.CreateObject(name, parent);
        o->SetLayer(layer);
        o->SetPosition(pos);
        auto* c = o->AddComponent<BoxCollider2D>();
        c->SetSize(size);
        c->SetTrigger(trigger);
        o->AddComponent<TriggerProbe>()->journal = &journal;
        return o;
    }
    // The step length equals the fixed time step, so one world step carries one physics step and
    // contact calls can be counted exactly.
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            w.Step(kFixedDeltaTime);
    }
    PhysicsWorld& Physics() { return PhysicsWorld::Of(w); }

    World w;
    Journal journal;
};

// ---- touch pick ------------------------------------------------------------------------------------

TEST_F(PhysicsTest, CameraRayPicksTheColliderNearestTheCamera) {
    SceneObject* back = Box("Back", {0, 0, 0}, {2, 2}, false);
    SceneObject* front = Box("Front", {0.5f, 0, -1}, {2, 2}, false);
    // The back box covers x from -1 to 1 and the front one from -0.5 to 1.5, so this point lies
    // over both and only depth can decide. The camera looks along +z, which makes the smaller z
    // the nearer.
    const glm::vec3 camera(0.2f, 0.3f, -10), forward(0, 0, 1);

    EXPECT_EQ(Physics2D::GetRayIntersection(camera, forward).Object(), front);
    // Only the back box lies under this point.
    EXPECT_EQ(Physics2D::GetRayIntersection({-0.8f, 0, -10}, forward).Object(), back);
    EXPECT_FALSE(Physics2D::GetRayIntersection({5, 5, -10}, forward));
    // A ray that stops short of both planes finds nothing.
    EXPECT_FALSE(Physics2D::GetRayIntersection(camera, forward, 5));

    // Puts the front box behind the other one, to show that the pick follows the present depth and
    // not the order of creation.
    front->SetPosition({0.5f, 0, 1});
    EXPECT_EQ(Physics2D::GetRayIntersection(camera, forward).Object(), back);
    front->SetLayer(5);
    back->SetLayer(6);
    // The mask holds layer 5 alone, so the box behind is found although the other is nearer to the
    // camera.
    EXPECT_EQ(Physics2D::GetRayIntersection(camera, forward, kInfinity, 1u << 5).Object(), front);
    // Equal depth: the one that came to that depth last wins (it is the one drawn on top).
    front->SetPosition({0.5f, 0, 0});
    EXPECT_EQ(Physics2D::GetRayIntersection(camera, forward).Object(), front);
    // Moves the back box away from depth 0 and back again. Its place is the same as before, yet it
    // is now the latest to arrive at that depth, which is what settles the tie.
    back->SetPosition({0, 0, 0.5f});
    back->SetPosition({0, 0, 0});
    EXPECT_EQ(Physics2D::GetRayIntersection(camera, forward).Object(), back);

    std::vector<RaycastHit2D> all = Physics2D::GetRayIntersectionAll(camera, forward);
    ASSERT_EQ(all.size(), 2u);
    // From z = -10 to the plane at z = 0, measured along the ray.
    EXPECT_FLOAT_EQ(all[0].distance, 10);
}

TEST_F(PhysicsTest, SlantedRayIntersectionTakesTheFirstColliderAlongIt) {
    // This ray has no z part, so it cannot cross planes of constant depth, and colliders are
    // ordered by how far along it they lie. This box has the smaller z and was created first, but
    // at x = 6 it is the farther one.
    Box("Far", {6, 0, -5}, {1, 1}, false);
    SceneObject* near = Box("Near", {3, 0, 5}, {1, 1}, false);
    RaycastHit2D hit = Physics2D::GetRayIntersection({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(hit.Object(), near);
    // The near box is centred at x = 3 and one unit wide, so its left side is at 2.5.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
}

// ---- trigger contacts ------------------------------------------------------------------------------

TEST_F(PhysicsTest, TriggerBeginsOnceStaysEveryStepAndEndsOnSeparation) {
    Box("A", {0, 0, 0}, {1, 1}, true);
    SceneObject* b = Box("B", {0.5f, 0, 0}, {1, 1}, false);
    // The first step reports the begin and the other nine report stays. A step reports one or the
    // other for a pair, not both.
    Steps(10);
    EXPECT_EQ(Count(journal, "A<-B begin"), 1);
    EXPECT_EQ(Count(journal, "B<-A begin"), 1);
    EXPECT_EQ(Count(journal, "A<-B stay"), 9);
    EXPECT_EQ(Count(journal, "B<-A stay"), 9);
    EXPECT_EQ(journal.front(), "A<-B begin");
    EXPECT_EQ(Physics().TouchingPairCount(), 1);

    journal.clear();
    b->SetPosition({3, 0, 0});
    Steps(5);
    // Five steps pass after the separation and the end appears once, on both sides.
    EXPECT_EQ(journal, (Journal{"A<-B end", "B<-A end"}));
}

TEST_F(PhysicsTest, OnlyPairsWithATriggerTouch) {
    Box("Solid1", {0, 0, 0}, {1, 1}, false);
    Box("Solid2", {0.2f, 0, 0}, {1, 1}, false);
    Box("Zone1", {5, 0, 0}, {1, 1}, true);
    Box("Zone2", {5.2f, 0, 0}, {1, 1}, true);
    Steps(2);
    // The solid pair overlaps just as much but leaves no entry. For the pair of triggers, both
    // sides are told before the next kind of call follows.
    EXPECT_EQ(journal, (Journal{"Zone1<-Zone2 begin", "Zone2<-Zone1 begin", "Zone1<-Zone2 stay",
                                "Zone2<-Zone1 stay"}));
}

TEST_F(PhysicsTest, EveryComponentOfBothObjectsIsCalledEvenWhenDisabled) {
    SceneObject* a = Box("A", {0, 0, 0});
    Box("B", {0, 0, 0}, {1, 1}, false);
    auto* second = a->AddComponent<TriggerProbe>();
    second->journal = &journal;
    second->SetEnabled(false);
    Steps(1);
    // A appears twice because it carries two probes, and the disabled one is called as well. B is
    // solid and still hears about the contact, since one trigger in the pair is enough.
    EXPECT_EQ(journal, (Journal{"A<-B begin", "A<-B begin", "B<-A begin"}));
}

// When the end calls come: inside the call that ends the contact, at the next fixed step, or when the
// frame's destroys run (after that frame's step has already reported the contact as staying).
enum class EndsAt { Once, NextStep, FrameEnd };

// One way to end a contact, with the moment at which the end calls are due. The name also becomes
// part of the test's name, so it must be unique and made of letters, digits or underscores.
struct EndCase {
    const char* name;
    EndsAt when;
    std::function<void(SceneObject* zone, SceneObject* other)> act;
};
// Googletest finds this overload by argument type and uses it to print the parameter by name and
// not as raw bytes.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class PhysicsTriggerEndTest : public PhysicsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PhysicsTriggerEndTest, EndsOnceOnBothSides) {
    // The solid box hangs under a parent, so that one of the cases can hide it from above without
    // touching the box itself.
    SceneObject* holder = w.CreateObject("Holder");
    SceneObject* zone = Box("Zone", {0, 0, 0}, {2, 2}, true);
    SceneObject* other = Box("Other", {0.5f, 0, 0}, {1, 1}, false, 0, holder);
    Steps(3);
    // Every case ends a contact, so there has to be one first. Otherwise an empty journal could be
    // mistaken for a missing end.
    ASSERT_EQ(Count(journal, "Zone<-Other begin"), 1);

    // Whatever ended the contact, the other collider is still whole during the end call.
    std::string seen;
    // Records the name, the solid or trigger state and a non-empty size of the other collider
    // during the end call. These could not be read from a collider that had already been taken
    // apart.
    struct EndWatcher : Component {
        std::string* seen;
        void OnTriggerEnd(Collider2D& c) override {
            *seen = c.Owner()->Name() + (c.IsTrigger() ? " trigger" : " solid") +
                    (c.Bounds().width > 0 ? " sized" : "");
        }
    };
    zone->AddComponent<EndWatcher>()->seen = &seen;

    journal.clear();
    GetParam().act(zone, other);
    Journal expected{"Zone<-Other end", "Other<-Zone end"};
    if (GetParam().when == EndsAt::Once) {
        // No step has run yet, so the two end calls must have come from inside the action itself.
        EXPECT_EQ(journal, expected);
    }
    // Destroying only marks the object until the frame is over. The step of that frame still finds
    // the contact and reports a stay on both sides ahead of the two ends.
    if (GetParam().when == EndsAt::FrameEnd)
        expected.insert(expected.begin(), {"Zone<-Other stay", "Other<-Zone stay"});
    // Several steps run, so that an end reported twice, or a contact that came back, would show up
    // in the comparison.
    Steps(4);
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(seen, "Other solid sized");
    EXPECT_EQ(Physics().TouchingPairCount(), 0);
}

// The immediate cases switch a collider or object off. Moves and changes of rules wait for the
// next step, and destroys wait for the end of the frame.
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsTriggerEndTest,
    ::testing::Values(
        EndCase{"Separation", EndsAt::NextStep,
                [](SceneObject*, SceneObject* o) {
                    // The move is only a change of transform. The physics notices at the next step
                    // that the boxes have parted.
                    o->SetPosition({5, 0, 0});
                }},
        EndCase{"DisabledCollider", EndsAt::Once,
                [](SceneObject*, SceneObject* o) { o->GetComponent<Collider2D>()->SetEnabled(false); }},
        EndCase{"DeactivatedObject", EndsAt::Once, [](SceneObject*, SceneObject* o) { o->SetActive(false); }},
        EndCase{"DeactivatedParent", EndsAt::Once,
                [](SceneObject*, SceneObject* o) { o->Parent()->SetActive(false); }},
        EndCase{"DestroyedObject", EndsAt::FrameEnd, [](SceneObject*, SceneObject* o) { Destroy(o); }},
        EndCase{"DestroyedCollider", EndsAt::FrameEnd,
                [](SceneObject*, SceneObject* o) { Destroy(o->GetComponent<Collider2D>()); }},
        EndCase{"TriggerTurnedOff", EndsAt::NextStep,
                [](SceneObject* z, SceneObject*) { z->GetComponent<Collider2D>()->SetTrigger(false); }},
        EndCase{"LayerTableOff", EndsAt::NextStep,
                [](SceneObject* z, SceneObject*) {
                    // Both boxes are on layer 0, so the entry to clear is that of the layer with
                    // itself.
                    PhysicsWorld::Of(*z->GetWorld()).SetLayerCollision(0, 0, false);
                }}),
    [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

TEST_F(PhysicsTest, LayersAbove15FollowTheCollisionTable) {
    SceneObject* dragged = Box("Dragged", {0, 0, 0}, {1, 1}, true, 21);
    Box("Keeper", {0.3f, 0, 0}, {1, 1}, false, 22);
    Physics().SetLayerCollision(21, 22, false);
    Steps(3);
    EXPECT_TRUE(journal.empty());

    // The layers are given in the opposite order to the call above, and the pair still touches
    // again: the table holds one answer for both orders.
    Physics().SetLayerCollision(22, 21, true);
    Steps(1);
    EXPECT_EQ(journal, (Journal{"Dragged<-Keeper begin", "Keeper<-Dragged begin"}));

    // A layer change counts like a table change.
    journal.clear();
    Physics().SetLayerCollision(23, 22, false);
    // The boxes have not moved. The contact ends because the new layer is barred from layer 22.
    dragged->SetLayer(23);
    Steps(2);
    EXPECT_EQ(journal, (Journal{"Dragged<-Keeper end", "Keeper<-Dragged end"}));
    EXPECT_FALSE(Physics().GetLayerCollision(22, 23));
    // A pair that was never set collides, so the table starts out allowing contacts.
    EXPECT_TRUE(Physics().GetLayerCollision(21, 31));
}

TEST_F(PhysicsTest, CollidersOfOneObjectOrOneBodyNeverTouch) {
    SceneObject* a = Box("A", {0, 0, 0});
    // Two triggers on one object overlap completely here, yet the journals below hold no entry for
    // A.
    a->AddComponent<CircleCollider2D>()->SetTrigger(true);
    SceneObject* carrier = Box("Carrier", {10, 0, 0}, {2, 2}, true);
    carrier->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    SceneObject* cup = Box("Cup", {10, 0, 0}, {1, 1}, false);
    Steps(1);
    // Equal places but separate bodies: the cup is not yet part of the carrier, so the two touch
    // like any other pair.
    EXPECT_EQ(journal, (Journal{"Carrier<-Cup begin", "Cup<-Carrier begin"}));

    // Put on the carrier, the cup joins its body and the contact ends.
    journal.clear();
    // Reparenting keeps the cup where it is in the world, so the contact ends because the body
    // changed and not because of a move.
    cup->SetParent(carrier);
    Steps(2);
    EXPECT_EQ(journal, (Journal{"Carrier<-Cup end", "Cup<-Carrier end"}));
    // A collider without a body of its own belongs to the nearest one above it, here the
    // carrier's. With none above, as for A, it has no body.
    EXPECT_EQ(cup->GetComponent<Collider2D>()->AttachedBody(), carrier->GetComponent<Rigidbody2D>());
    EXPECT_EQ(a->GetComponent<Collider2D>()->AttachedBody(), nullptr);
}

TEST_F(PhysicsTest, ShapeOfManyPiecesMakesOnePairAndReshapingKeepsIt) {
    // A U open at the top; the box lies across both arms.
    SceneObject* u = w.CreateObject("U");
    // The arms cover x from 0 to 1 and from 2 to 3, joined below y = 1. Between them is a gap that
    // a hull around the points would fill in.
    u->AddComponent<PolygonCollider2D>()->SetPoints(
        {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}});
    u->AddComponent<TriggerProbe>()->journal = &journal;
    // The bar reaches from x = 0.2 to 2.8 and so lies on both arms. Contacts are counted by
    // collider and not by piece, which gives a single begin.
    SceneObject* bar = Box("Bar", {1.5f, 2, 0}, {2.6f, 0.5f}, true);
    Steps(2);
    EXPECT_EQ(Count(journal, "U<-Bar begin"), 1);

    journal.clear();
    bar->SetPosition({0.5f, 2, 0}); // now over the left arm only
    bar->GetComponent<BoxCollider2D>()->SetSize({0.6f, 0.5f});
    Steps(2);
    // Moving the bar and changing its size may rebuild its shape, but the pair of colliders is the
    // same. The contact goes on with stays and has no end and new begin in between.
    EXPECT_EQ(journal, (Journal{"U<-Bar stay", "Bar<-U stay", "U<-Bar stay", "Bar<-U stay"}));

    journal.clear();
    // At its smaller size the bar spans 1.2 to 1.8 and fits between the arms without touching
    // them.
    bar->SetPosition({1.5f, 2, 0}); // in the gap
    Steps(1);
    EXPECT_EQ(journal, (Journal{"U<-Bar end", "Bar<-U end"}));
}

TEST_F(PhysicsTest, ContactEndedDuringItsBeginIsNotContinued) {
    SceneObject* a = Box("A", {0, 0, 0});
    Box("B", {0, 0, 0}, {1, 1}, false);
    // The first receiver switches the other collider off while the begin is still being handed
    // out. The physics must notice this before it goes on to tell the second side.
    a->GetComponent<TriggerProbe>()->onBegin = [](Collider2D& other) { other.SetEnabled(false); };
    Steps(3);
    // B never heard of the begin, so it hears of no end either.
    EXPECT_EQ(journal, (Journal{"A<-B begin", "A<-B end"}));
}

TEST_F(PhysicsTest, ClearingTheSceneMakesNoTriggerCalls) {
    Box("A", {0, 0, 0});
    Box("B", {0, 0, 0}, {1, 1}, false);
    Steps(2);
    journal.clear();
    // Clearing throws contacts away without reporting ends, so no callback runs on objects that
    // are being torn down together.
    w.Clear();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(Physics().ColliderCount(), 0);
    Box("C", {0, 0, 0});
    Box("D", {0, 0, 0});
    Steps(1);
    // The new pair gets a begin at its first step, so nothing of the old contacts was carried
    // over.
    EXPECT_EQ(journal, (Journal{"C<-D begin", "D<-C begin"}));
}

TEST_F(PhysicsTest, ObjectsAtRestArePushedToNothing) {
    for (int i = 0; i < 20; ++i)
        Box("T" + std::to_string(i), {i * 0.5f, 0, 0});
    Steps(2);
    // Boxes half a unit apart overlap their neighbours, so there are contacts to keep up. Still, a
    // step in which nothing moved passes no transform on and does no collision work.
    EXPECT_EQ(Physics().LastStep().pushed, 0);
    EXPECT_FALSE(Physics().LastStep().collided);
    EXPECT_EQ(Physics().LastStep().stays, Physics().TouchingPairCount());

    w.Find("T3")->SetPosition({1.6f, 0.1f, 0});
    // Two objects have been changed by now, but only T3 moved in x or y. That is why the count
    // below is 1.
    w.Find("T4")->SetPosition({2, 0, -3}); // depth alone does not move a 2D body
    Steps(1);
    EXPECT_EQ(Physics().LastStep().pushed, 1);
    EXPECT_TRUE(Physics().LastStep().collided);
}

// ---- queries ---------------------------------------------------------------------------------------

TEST_F(PhysicsTest, RaycastObeysTheMaskAndReportsTheHit) {
    Box("Floor", {0, -5, 0}, {10, 1}, false, 8);
    Box("Table", {0, -2, 0}, {2, 1}, false, 0);
    Box("Hidden", {0, -3, 0}, {2, 0.5f}, false, LayerMask::kIgnoreRaycastLayer);

    // The mask lets the ray pass the table and reach the floor, whose top is at -5 + 0.5 = -4.5.
    // The fraction is the distance over the length asked for: 4.5 / 100 = 0.045.
    RaycastHit2D ground = Physics2D::Raycast({0, 0}, {0, -1}, 100, LayerMask::GetMask({8}));
    EXPECT_EQ(ground.Object()->Name(), "Floor");
    EXPECT_NEAR(ground.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(ground.point.y, -4.5f, 1e-4f);
    EXPECT_NEAR(ground.normal.y, 1, 1e-4f);
    EXPECT_NEAR(ground.fraction, 0.045f, 1e-5f);

    EXPECT_EQ(Physics2D::Raycast({0, 0}, {0, -1}).Object()->Name(), "Table");
    // Starts just below the table, whose underside is at -2.5. With kAll the ray stops at the
    // hidden box, while the default mask on the next line leaves that layer out and goes on to the
    // floor.
    EXPECT_EQ(Physics2D::Raycast({0, -2.6f}, {0, -1}, 100, LayerMask::kAll).Object()->Name(), "Hidden");
    EXPECT_EQ(Physics2D::Raycast({0, -2.6f}, {0, -1}).Object()->Name(), "Floor");

    // 256 is 1 << 8, the floor's layer. The reach of 4 ends half a unit above the floor.
    RaycastHit2D none = Physics2D::Raycast({0, 0}, {0, -1}, 4, 256);
    EXPECT_FALSE(none);
    EXPECT_EQ(none.distance, 0);
    // A direction of zero length points nowhere and gives no hit.
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {0, 0}));
}

TEST_F(PhysicsTest, RaycastAllListsEachColliderOnceNearestFirst) {
    // The boxes are created out of order, so the sorted result cannot come from the order of
    // creation.
    Box("Third", {0, -6, 0}, {1, 1}, false);
    Box("First", {0, -2, 0}, {1, 1}, true);
    Box("Second", {0, -4, 0}, {1, 1}, false);
    // Two pieces along the ray still make one hit.
    SceneObject* twin = w.CreateObject("Twin");
    auto* poly = twin->AddComponent<PolygonCollider2D>();
    poly->SetPath(0, {{-0.5f, -8.5f}, {0.5f, -8.5f}, {0.5f, -7.5f}, {-0.5f, -7.5f}});
    poly->SetPath(1, {{-0.5f, -10.5f}, {0.5f, -10.5f}, {0.5f, -9.5f}, {-0.5f, -9.5f}});

    // The direction has length 2, yet distances come out in world units: the top of the second box
    // is at -3.5 and its hit reads 3.5 and not 1.75.
    std::vector<RaycastHit2D> hits = Physics2D::RaycastAll({0, 0}, {0, -2}, 50);
    std::vector<std::string> names;
    for (auto& h : hits)
        names.push_back(h.Object()->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"First", "Second", "Third", "Twin"}));
    EXPECT_NEAR(hits[1].distance, 3.5f, 1e-4f);
    // The twin has pieces with tops at -7.5 and -9.5. Its one hit carries the distance to the
    // nearer.
    EXPECT_NEAR(hits[3].distance, 7.5f, 1e-4f);

    Physics2D::SetQueriesHitTriggers(false);
    EXPECT_EQ(Physics2D::Raycast({0, 0}, {0, -1}).Object()->Name(), "Second");
    // Puts the setting back, since other tests here expect queries to find triggers.
    Physics2D::SetQueriesHitTriggers(true);
}

TEST_F(PhysicsTest, RayStartingInsideOrOnAColliderHitsItAtOnce) {
    Box("Floor", {0, -0.5f, 0}, {10, 1}, false, 8);
    Box("Basement", {0, -5, 0}, {10, 1}, false, 8);
    // Standing exactly on the floor: the ray from the object's bottom finds the floor, not the basement.
    RaycastHit2D onTop = Physics2D::Raycast({1, 0}, {0, -1}, 100, 256);
    EXPECT_EQ(onTop.Object()->Name(), "Floor");
    // The top of the floor is exactly at the ray's start. Touching the surface counts as a hit at
    // distance 0, so an object at rest finds the ground under it.
    EXPECT_EQ(onTop.distance, 0);
    EXPECT_EQ(Physics2D::Raycast({1, -0.5f}, {0, -1}, 100, 256).distance, 0);

    Physics2D::SetQueriesStartInColliders(false);
    // With starts inside colliders ignored, the floor around the origin is passed over and the ray
    // goes on to the next collider below.
    EXPECT_EQ(Physics2D::Raycast({1, -0.5f}, {0, -1}, 100, 256).Object()->Name(), "Basement");
    Physics2D::SetQueriesStartInColliders(true);
}

TEST_F(PhysicsTest, OverlapPointPrefersTheSmallestDepth) {
    SceneObject* a = Box("A", {0, 0, 2}, {2, 2}, false);
    SceneObject* b = Box("B", {0.5f, 0, -1}, {2, 2}, true);
    SceneObject* c = Box("C", {0.5f, 0.5f, 0}, {2, 2}, false, 9);
    EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 0.2f})->Owner(), b);
    // Taking layer 0 out of the mask removes both A and B, which leaves only C.
    EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 0.2f}, ~(1u << 0))->Owner(), c);
    EXPECT_EQ(Physics2D::OverlapPoint({-0.9f, -0.9f})->Owner(), a);
    EXPECT_EQ(Physics2D::OverlapPoint({5, 5}), nullptr);
    // The last two arguments limit the depth to 0 through 5. B at -1 falls outside, and C lies
    // right on the lower limit and still counts.
    EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 0.2f}, LayerMask::kAll, 0, 5)->Owner(), c);

    std::vector<Collider2D*> all = Physics2D::OverlapPointAll({0.2f, 0.2f});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->Owner(), b);
    EXPECT_EQ(all[1]->Owner(), c);
    EXPECT_EQ(all[2]->Owner(), a);

    // Queries see a move made this frame.
    a->SetPosition({10, 10, 0});
    // No step has run since the move, so the query itself must bring the collider up to date.
    EXPECT_EQ(Physics2D::OverlapPoint({10, 10})->Owner(), a);
    EXPECT_TRUE(a->GetComponent<Collider2D>()->OverlapPoint({10.9f, 10.9f}));
}

// A transform to apply, with a point that must fall inside the moved box, one that must fall
// outside, and the expected bounds. The rectangle is given by its lower left corner, width and
// height.
struct PoseCase {
    const char* name;
    std::function<void(SceneObject*)> pose;
    glm::vec2 inside, outside;
    Rect bounds;
};
void PrintTo(const PoseCase& c, std::ostream* os) {
    *os << c.name;
}

class PhysicsPoseTest : public PhysicsTest, public ::testing::WithParamInterface<PoseCase> {};

// A 2 x 1 box with offset (1, 0) under each pose.
TEST_P(PhysicsPoseTest, ShapeFollowsTheObjectsTransform) {
    SceneObject* o = w.CreateObject("O");
    auto* box = o->AddComponent<BoxCollider2D>();
    box->SetSize({2, 1});
    box->SetOffset({1, 0});
    // The pose comes after the size and offset, and no step follows, so the checks see whether a
    // later change of transform reaches the shape.
    GetParam().pose(o);
    EXPECT_EQ(Physics2D::OverlapPoint(GetParam().inside), box);
    EXPECT_EQ(Physics2D::OverlapPoint(GetParam().outside), nullptr);
    const Rect r = box->Bounds(), e = GetParam().bounds;
    EXPECT_NEAR(r.x, e.x, 1e-4f);
    EXPECT_NEAR(r.y, e.y, 1e-4f);
    EXPECT_NEAR(r.width, e.width, 1e-4f);
    EXPECT_NEAR(r.height, e.height, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsPoseTest,
    ::testing::Values(PoseCase{"Plain", [](SceneObject*) {}, {1.9f, 0.4f}, {-0.1f, 0}, {0, -0.5f, 2, 1}},
                      PoseCase{"Moved",
                               [](SceneObject* o) {
                                   o->SetPosition({5, 5, 3});
                               },
                               {5.1f, 5},
                               {1, 0},
                               {5, 4.5f, 2, 1}},
                      PoseCase{"TurnedAboutZ",
                               [](SceneObject* o) {
                                   // A quarter turn swings the offset round with the box: the
                                   // centre goes from (1, 0) to (0, 1), and the box stands upright
                                   // from y = 0 to 2.
                                   o->SetEulerAngles({0, 0, 90});
                               },
                               {0.4f, 1.9f},
                               {1.5f, 0},
                               {-0.5f, 0, 1, 2}},
                      PoseCase{"Turned45",
                               [](SceneObject* o) {
                                   // Turning puts the corner (0, 0.5) at x = -0.5 * 0.7071 =
                                   // -0.35355 and the corner (2, -0.5) at 2.5 * 0.7071 = 1.76777,
                                   // which makes the width 2.12132.
                                   o->SetEulerAngles({0, 0, 45});
                               },
                               {1.4f, 1.4f},
                               {1.9f, 0},
                               {-0.35355f, -0.35355f, 2.12132f, 2.12132f}},
                      PoseCase{"Scaled",
                               [](SceneObject* o) {
                                   // The scale acts on the offset as well as on the size. The
                                   // centre moves to x = 2 and the width becomes 4, so the left
                                   // side stays at 0.
                                   o->SetLocalScale({2, 3, 1});
                               },
                               {3.9f, 1.4f},
                               {4.1f, 0},
                               {0, -1.5f, 4, 3}},
                      PoseCase{"MirroredByTurnAboutY",
                               [](SceneObject* o) {
                                   // Half a turn about y shows the box from behind: its x range of
                                   // 0 to 2 becomes -2 to 0, and y is unchanged.
                                   o->SetEulerAngles({0, 180, 0});
                               },
                               {-1.9f, 0.4f},
                               {0.5f, 0},
                               {-2, -0.5f, 2, 1}},
                      PoseCase{"UnderTurnedParent",
                               [](SceneObject* o) {
                                   SceneObject* p = o->GetWorld()->CreateObject("P");
                                   p->SetPosition({0, 10, 0});
                                   p->SetEulerAngles({0, 0, 180});
                                   // Passing false keeps the local pose, so the object takes on
                                   // its parent's place and turn. Keeping the world pose would
                                   // cancel both and test nothing new.
                                   o->SetParent(p, false);
                               },
                               {-1.9f, 10},
                               {1, 10},
                               {-2, 9.5f, 2, 1}}),
    [](const ::testing::TestParamInfo<PoseCase>& i) { return std::string(i.param.name); });

TEST_F(PhysicsTest, ConcavePolygonHasNoInsideInItsNotch) {
    SceneObject* o = w.CreateObject("L");
    auto* poly = o->AddComponent<PolygonCollider2D>();
    poly->SetPoints({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}); // an L, clockwise or not
    EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 1.5f}), poly);
    EXPECT_EQ(Physics2D::OverlapPoint({1.5f, 0.5f}), poly);
    EXPECT_EQ(Physics2D::OverlapPoint({1.5f, 1.5f}), nullptr);
    // Goes down into the notch and meets the lower arm at y = 1, a distance of 2. A hull drawn
    // around the L would be hit earlier, at 1.5.
    RaycastHit2D hit = Physics2D::Raycast({1.5f, 3}, {0, -1});
    EXPECT_NEAR(hit.distance, 2, 1e-4f);

    const Rect b = poly->Bounds();
    EXPECT_EQ(b, (Rect{0, 0, 2, 2}));

    poly->SetPoints({{0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}, {0, 0}}); // the same L the other way round
    EXPECT_EQ(Physics2D::OverlapPoint({1.5f, 1.5f}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 1.5f}), poly);
}

TEST_F(PhysicsTest, BadPolygonPathIsReportedAndLeftOut) {
    SceneObject* o = w.CreateObject("Rug");
    auto* poly = o->AddComponent<PolygonCollider2D>();
    // The first and third sides cross at (1, 1), so the path has no single inside.
    poly->SetPath(0, {{0, 0}, {2, 2}, {2, 0}, {0, 2}}); // a bow tie
    poly->SetPath(1, {{5, 0}, {6, 0}, {6, 1}, {5, 1}});
    // The bad path stays in the list and only its shape is missing. Indices therefore still match
    // the data, and the message can name m_Paths[0].
    EXPECT_EQ(poly->PathCount(), 2);
    EXPECT_EQ(Physics2D::OverlapPoint({5.5f, 0.5f}), poly);
    EXPECT_EQ(Physics2D::OverlapPoint({1, 0.2f}), nullptr);
    EXPECT_TRUE(LogCapture::Contains("PolygonCollider2D on \"Rug\": m_Paths[0] is left out"));
}

TEST_F(PhysicsTest, CirclesAndEdges) {
    SceneObject* ball = w.CreateObject("Ball");
    ball->SetPosition({0, 3, 0});
    ball->SetLocalScale({2, 1, 1});
    ball->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
    SceneObject* rail = w.CreateObject("Rail");
    rail->AddComponent<EdgeCollider2D>()->SetPoints({{-1, 0}, {1, 0}, {1, -1}});

    // The scale is 2 by 1 and a circle cannot turn into an ellipse, so the radius becomes 0.5 * 2
    // = 1 both ways and the top is at y = 4.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 3.9f})->Owner(), ball); // radius follows the larger scale
    EXPECT_NEAR(Physics2D::Raycast({0, 10}, {0, -1}).distance, 6, 1e-4f);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr); // an edge has no inside
    RaycastHit2D hit = Physics2D::Raycast({0.5f, 1}, {0, -1});
    EXPECT_EQ(hit.Object(), rail);
    EXPECT_NEAR(hit.distance, 1, 1e-4f);
    // Comes from the right and meets the short upright piece at x = 1, so the later segments of an
    // edge are solid too.
    EXPECT_NEAR(Physics2D::Raycast({3, -0.5f}, {-1, 0}).distance, 2, 1e-4f);
}

TEST_F(PhysicsTest, ZeroScaleLeavesNoShapeUntilItGrows) {
    SceneObject* pop = Box("Pop", {0, 0, 0});
    Box("Zone", {0, 0, 0}, {3, 3});
    // Scaled to nothing, the box has no area. It drops out of queries and contacts without an
    // error, although its collider is still enabled.
    pop->SetLocalScale({0, 0, 1});
    Steps(2);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0})->Owner()->Name(), "Zone");
    EXPECT_TRUE(journal.empty());
    pop->SetLocalScale({1, 1, 1});
    Steps(1);
    // The shape returns with the scale, and the contact starts with an ordinary begin at the next
    // step.
    EXPECT_EQ(Count(journal, "Pop<-Zone begin"), 1);
}

// Shapes Box2D would refuse (and assert on) are left out; the rest of the world goes on.
TEST_F(PhysicsTest, DegenerateShapesAreLeftOutQuietly) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Gives each path an object of its own at the origin, so that one bad shape cannot hide the
    // effect of another.
    auto poly = [&](std::vector<glm::vec2> pts) {
        w.CreateObject("P")->AddComponent<PolygonCollider2D>()->SetPoints(std::move(pts));
    };
    poly({{0, 0}, {1, 0}, {2, 0}});         // collinear
    poly({{0, 0}, {1e-4f, 0}, {0, 1e-4f}}); // too small
    poly({{0, 0}, {100, 0}, {100, 1e-5f}}); // a sliver
    poly({{0, 0}, {0, 0}, {0, 0}, {1, 1}}); // repeated corners
    poly({{0, 0}, {nan, 0}, {1, 1}});       // not finite
    w.CreateObject("B")->AddComponent<BoxCollider2D>()->SetSize({0, 3});
    w.CreateObject("C")->AddComponent<CircleCollider2D>()->SetRadius(0);
    w.CreateObject("E")->AddComponent<EdgeCollider2D>()->SetPoints({{0, 0}});
    // The box gets a valid place first. When its position stops being a number, the physics goes
    // on using this last good one, as the point query at (20, 0) shows.
    SceneObject* lost = Box("Lost", {20, 0, 0}); // keeps this pose
    lost->SetPosition({nan, 0, 0});
    SceneObject* zone = Box("Zone", {0, 0, 0}, {4, 4});
    Steps(2);
    // The zone is a trigger that covers the origin, where the bad shapes would be. Had one of them
    // been built there, it would have left a begin in the journal.
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 0.5f})->Owner(), zone);
    // The ray ends at x = 15, short of the box at 20, so the zone is the only thing it may find.
    EXPECT_EQ(Physics2D::RaycastAll({-10, 0.2f}, {1, 0}, 25).size(), 1u);
    EXPECT_EQ(Physics2D::OverlapPoint({20, 0})->Owner(), lost);
    EXPECT_TRUE(LogCapture::Contains("BoxCollider2D on \"Lost\": the object's transform is not finite"));
    // Paths that are no polygon at all are reported; ones merely too small for Box2D are not.
    EXPECT_EQ(LogCapture::Count("is left out"), 3);
}

TEST_F(PhysicsTest, TypesRegisterByNameWithTheirFields) {
    SceneObject* o = w.CreateObject("O");
    // Adding by name goes through the registry, and a type that was not registered would give
    // null.
    for (const char* type : {"BoxCollider2D", "CircleCollider2D", "PolygonCollider2D", "EdgeCollider2D",
                             "Rigidbody2D", "BoxCollider3D"})
        EXPECT_NE(o->AddComponent(type), nullptr) << type;

    // Collects field names in the order in which they are visited. The using line keeps the base
    // overloads visible, which the overrides below would otherwise hide.
    struct Names : FieldVisitorBase {
        using FieldVisitorBase::Visit;
        std::vector<std::string> names;
        void Visit(std::string_view n, glm::vec2&) override { names.emplace_back(n); }
        void Visit(std::string_view n, bool&) override { names.emplace_back(n); }
        void VisitArray(std::string_view n, ArrayAdapter&) override { names.emplace_back(n); }
    } v;
    o->GetComponent<PolygonCollider2D>()->Fields(v);
    // Compares the order as well as the spelling, so a renamed, added or reordered field fails
    // here.
    EXPECT_EQ(v.names, (std::vector<std::string>{"m_Offset", "m_IsTrigger", "m_Paths"}));
}

// ---- 3D --------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, RaycastAgainstBoxes3D) {
    SceneObject* wall = w.CreateObject("Wall");
    wall->SetPosition({5, 0, 0});
    wall->AddComponent<BoxCollider3D>()->m_Size = {2, 2, 2};
    SceneObject* post = w.CreateObject("Post");
    post->SetPosition({10, 0, 0});
    post->SetLocalScale({4, 1, 1});
    post->SetLayer(3);
    post->AddComponent<BoxCollider3D>();

    // The direction has length 2, but the distance is in world units: the wall's near side is at 5
    // - 1 = 4.
    RaycastHit3D hit = Physics::Raycast({0, 0, 0}, {2, 0, 0});
    EXPECT_EQ(hit.Object(), wall);
    EXPECT_NEAR(hit.distance, 4, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-4f);
    EXPECT_NEAR(hit.point.x, 4, 1e-4f);

    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 3.5f));
    // A ray that starts inside a 3D box does not hit that box, unlike the 2D default above. The
    // reach of 1.5 also keeps it from getting to the post.
    EXPECT_FALSE(Physics::Raycast({5, 0, 0}, {1, 0, 0}, 1.5f)); // starts inside the wall
    hit = Physics::Raycast({0, 0, 0}, {1, 0, 0}, 100, 1u << 3);
    EXPECT_EQ(hit.Object(), post);
    EXPECT_NEAR(hit.distance, 8, 1e-4f); // scaled to 4 wide
    EXPECT_FALSE(Physics::Raycast({0, 3, 0}, {1, 0, 0}));

    wall->SetEulerAngles({0, 0, 45});
    // Turned by 45 degrees, the wall meets the ray with an edge. That edge is half a diagonal, the
    // square root of 2, from the centre, which leaves about 3.586.
    EXPECT_NEAR(Physics::Raycast({0, 0, 0}, {1, 0, 0}).distance, 5 - std::sqrt(2.f), 1e-4f);
}

} // namespace
