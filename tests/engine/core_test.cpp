/*
 * Runs scene objects, components, time and touch input through a headless runtime and checks what
 * happens in which frame. Recorder components append their hook calls to one global event log,
 * which the fixture empties before each test body. The tests change the world, step whole frames
 * of 1/60 s with Frames, then compare the log, the counters or the object state. Destruction takes
 * effect at the end of a frame, so a test has to step after Destroy before it can expect an object
 * to be gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "support/headless_fixture.h"

using namespace engine;

namespace {
// Shared by all Recorders, so the order of entries also shows the order between objects.
std::vector<std::string> g_Events;

// The lifecycle hooks log every call, but the per-frame hooks log just their first one and count
// the rest. That keeps the log short enough to compare whole, even after 60 frames.
class Recorder : public Component {
public:
    // On an active object AddComponent has already run OnCreate and OnEnable when it returns, so a
    // tag set afterwards shows from the next event on.
    std::string tag = "r";
    int updates = 0, fixed = 0, late = 0;

protected:
    void OnCreate() override { g_Events.push_back(tag + ".create"); }
    void OnEnable() override { g_Events.push_back(tag + ".enable"); }
    void OnDisable() override { g_Events.push_back(tag + ".disable"); }
    void Start() override { g_Events.push_back(tag + ".start"); }
    void Update() override {
        if (updates++ == 0) g_Events.push_back(tag + ".update");
    }
    void LateUpdate() override {
        if (late++ == 0) g_Events.push_back(tag + ".late");
    }
    void FixedUpdate() override {
        if (fixed++ == 0) g_Events.push_back(tag + ".fixed");
    }
    void OnDestroy() override { g_Events.push_back(tag + ".destroy"); }
};

class Quiet : public Component {}; // overrides no per-frame hook

class CoreTest : public HeadlessTest {
protected:
    void SetUp() override {
        // The log is cleared after the base setup, so entries from an earlier test or from the
        // setup itself are dropped.
        HeadlessTest::SetUp();
        g_Events.clear();
    }
};
} // namespace

TEST_F(CoreTest, LifecycleRunsInOrder) {
    SceneObject* o = W().CreateObject("A");
    auto* r = o->AddComponent<Recorder>();
    // Create and enable run inside AddComponent; Start waits for the next frame.
    EXPECT_EQ(g_Events, (std::vector<std::string>{"r.create", "r.enable"}));
    Frames(1);
    // 1/60 s is less than one fixed step, so the first frame has none.
    EXPECT_EQ(g_Events, (std::vector<std::string>{"r.create", "r.enable", "r.start", "r.update", "r.late"}));
    // With the first frame this makes 60 frames, or 1 s, which holds 50 fixed steps of 0.02 s.
    Frames(59);
    EXPECT_EQ(r->updates, 60);
    EXPECT_EQ(r->fixed, 50) << "fixed update runs at 50 Hz";
    Destroy(o);
    // The first fixed step came after the first frame's update and late update, so it is the
    // newest entry as long as Destroy has logged nothing.
    EXPECT_EQ(g_Events.back(), "r.fixed") << "destroy waits for the end of the frame";
    Frames(1);
    EXPECT_EQ(g_Events[g_Events.size() - 2], "r.disable");
    EXPECT_EQ(g_Events.back(), "r.destroy");
    EXPECT_EQ(W().RootCount(), 0);
}

TEST_F(CoreTest, DelayedDestroyWaitsForItsTime) {
    SceneObject* o = W().CreateObject("A");
    Ref<SceneObject> ref(o);
    // 0.5 s is 30 frames: after 29 frames 0.483 s have passed and the object still lives, and the
    // 30th removes it.
    Destroy(o, 0.5f);
    Frames(29);
    EXPECT_TRUE(ref);
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(CoreTest, ActivationCascadesToEveryComponentBelow) {
    SceneObject* root = W().CreateObject("Root");
    SceneObject* mid = W().CreateObject("Mid", root);
    SceneObject* leaf = W().CreateObject("Leaf", mid);
    // The leaf gets its component before mid does, so the parent-first order expected below must
    // come from the hierarchy and not from the order of adding.
    leaf->AddComponent<Recorder>()->tag = "leaf";
    mid->AddComponent<Recorder>()->tag = "mid";
    // Drops the create and enable entries, which were logged under the default tag.
    g_Events.clear();

    root->SetActive(false);
    EXPECT_FALSE(leaf->ActiveInHierarchy());
    EXPECT_TRUE(leaf->ActiveSelf());
    EXPECT_EQ(g_Events, (std::vector<std::string>{"mid.disable", "leaf.disable"}));

    g_Events.clear();
    // The empty log covers two rules: hiding an already hidden object sends no second disable, and
    // mid's own flag holds when its parent comes back.
    mid->SetActive(false); // hidden twice: reactivating the root must not wake it
    root->SetActive(true);
    EXPECT_TRUE(g_Events.empty());
    mid->SetActive(true);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"mid.enable", "leaf.enable"}));
}

TEST_F(CoreTest, ComponentOnInactiveObjectIsCreatedOnFirstActivation) {
    SceneObject* o = W().CreateObject("A");
    // Hidden before the component is added, so even OnCreate is held back until activation.
    o->SetActive(false);
    auto* r = o->AddComponent<Recorder>();
    EXPECT_TRUE(g_Events.empty());
    Frames(2);
    EXPECT_EQ(r->updates, 0);
    o->SetActive(true);
    Frames(1); // the third frame also holds the first fixed step
    // Start comes before the component's first step of any kind, and within a frame the fixed step
    // runs before Update.
    EXPECT_EQ(g_Events,
              (std::vector<std::string>{"r.create", "r.enable", "r.start", "r.fixed", "r.update", "r.late"}));
}

TEST_F(CoreTest, DisabledComponentGetsNoUpdates) {
    SceneObject* o = W().CreateObject("A");
    auto* r = o->AddComponent<Recorder>();
    Frames(1);
    r->SetEnabled(false);
    Frames(3);
    // Still 1 from the first frame. Frames missed while disabled are not made up later: 1 + 0 + 3
    // gives the 4 below.
    EXPECT_EQ(r->updates, 1);
    r->SetEnabled(true);
    Frames(3);
    EXPECT_EQ(r->updates, 4);
}

TEST_F(CoreTest, RefReadsNullOnceDestroyed) {
    SceneObject* o = W().CreateObject("A");
    auto* q = o->AddComponent<Quiet>();
    Ref<SceneObject> ro(o);
    Ref<Quiet> rq(q);
    // Just the object is destroyed, yet the handle to its component must go null with it.
    Destroy(o);
    EXPECT_EQ(ro.Get(), o) << "still there until the frame ends";
    Frames(1);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rq);
    // A new object reusing the slot must not revive the old handle.
    W().CreateObject("B");
    EXPECT_FALSE(ro);
}

TEST_F(CoreTest, DestroyingAComponentLeavesTheObject) {
    SceneObject* o = W().CreateObject("A");
    auto* r = o->AddComponent<Recorder>();
    Frames(1);
    Destroy(r);
    Frames(1);
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(g_Events.back(), "r.destroy");
    EXPECT_EQ(W().RootCount(), 1);
}

TEST_F(CoreTest, ChildPathsAndReparenting) {
    SceneObject* house = W().CreateObject("House");
    SceneObject* gui = W().CreateObject("GUI", house);
    SceneObject* up = W().CreateObject("Up", gui);
    SceneObject* upInner = W().CreateObject("Up", up);
    // Object paths start below the object itself, while W().Find starts with the root's name. The
    // nested "Up" pair shows that each path part goes down one level.
    EXPECT_EQ(house->Find("GUI/Up/Up"), upInner);
    EXPECT_EQ(house->Find("GUI/Down"), nullptr);
    EXPECT_EQ(W().Find("House/GUI/Up"), up);
    EXPECT_EQ(upInner->Path(), "House/GUI/Up/Up");

    house->SetLocalPosition({10, 0, 0});
    house->SetLocalScale({2, 2, 2});
    // House is at x 10 with scale 2, so world x 1 is stored as local x (1 - 10) / 2 = -4.5.
    up->SetPosition({1, 1, 0});
    SceneObject* other = W().CreateObject("Other");
    // Passing true keeps the world pose: Other has no offset or scale, so the local x turns from
    // -4.5 into 1 and the local scale into 2.
    up->SetParent(other, true);
    EXPECT_NEAR(up->Position().x, 1, 1e-5);
    EXPECT_NEAR(up->LossyScale().x, 2, 1e-5) << "world scale kept";
    // Passing false keeps the local pose, so local x 1 now lands at world x 10 + 2 * 1 = 12.
    up->SetParent(house, false);
    EXPECT_NEAR(up->Position().x, 10 + 2 * up->LocalPosition().x, 1e-5) << "local pose kept";
}

TEST_F(CoreTest, EulerAnglesApplyZThenXThenY) {
    struct Case {
        glm::vec3 euler;
        glm::vec3 in, out;
    } cases[] = {
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        {{0, 180, 0}, {1, 0, 0}, {-1, 0, 0}},
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // z first, then y: x axis -> y axis, then y stays y.
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
        // y after x: the z axis goes to -y under x=90, and y leaves it there.
        {{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},
    };
    SceneObject* o = W().CreateObject("A");
    for (auto& c : cases) {
        o->SetLocalEulerAngles(c.euler);
        glm::vec3 got = o->TransformDirection(c.in);
        EXPECT_NEAR(got.x, c.out.x, 1e-5);
        EXPECT_NEAR(got.y, c.out.y, 1e-5);
        EXPECT_NEAR(got.z, c.out.z, 1e-5);
        glm::vec3 back = o->LocalEulerAngles();
        glm::quat q2 = QuatFromEuler(back);
        // The angles may come back different and still mean the same turn, so rotations are
        // compared. A quaternion and its negative are one rotation, hence the absolute value of
        // the dot product.
        EXPECT_NEAR(std::abs(glm::dot(q2, o->LocalRotation())), 1.0f, 1e-5) << "euler round trip";
    }
}

TEST_F(CoreTest, TimeScaleSlowsGameTimeNotRealTime) {
    W().CreateObject("A");
    Time::SetTimeScale(0.5f);
    Frames(60);
    EXPECT_NEAR(Time::Now(), 0.5, 1e-6);
    EXPECT_NEAR(Time::Realtime(), 1.0, 1e-6);
    // The scale is static state, so it is put back for whatever runs next.
    Time::SetTimeScale(1);
}

TEST_F(CoreTest, LayersOutsideRangeAreAProgrammingError) {
    SceneObject* o = W().CreateObject("A");
    o->SetLayer(31);
    EXPECT_EQ(o->Layer(), 31);
    // The statement runs in a child process, so the abort does not end this test program; the text
    // is matched against what the child writes to stderr.
    EXPECT_DEATH(o->SetLayer(32), "outside 0..31");
}

TEST_F(CoreTest, TouchPhasesFollowTheFinger) {
    auto phases = [&] {
        std::vector<TouchPhase> out;
        for (const Touch& t : Input::Touches()) out.push_back(t.phase);
        return out;
    };
    using P = std::vector<TouchPhase>;
    // Touch calls are seen by Input from the next frame on, so a frame is stepped before each
    // check.
    R().TouchDown(0, {10, 10});
    Frames(1);
    EXPECT_EQ(phases(), P{TouchPhase::Began});
    Frames(1);
    EXPECT_EQ(phases(), P{TouchPhase::Stationary});
    R().TouchMove(0, {30, 10});
    Frames(1);
    EXPECT_EQ(phases(), P{TouchPhase::Moved});
    // The finger went from x 10 to x 30. The same 20 pixels also drive the mouse axis, divided by
    // its pixels per unit.
    EXPECT_FLOAT_EQ(Input::GetTouch(0).deltaPosition.x, 20);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 20 / kMouseAxisPixelsPerUnit);
    R().TouchUp(0, {30, 10});
    Frames(1);
    EXPECT_EQ(phases(), P{TouchPhase::Ended});
    Frames(1);
    EXPECT_TRUE(phases().empty());

    // Down and up within one frame still shows Began, then Ended.
    R().TouchDown(1, {5, 5});
    // A touch shows one phase per frame, so the release is held over to the second frame and a
    // quick tap is not lost.
    R().TouchUp(1, {5, 5});
    Frames(1);
    EXPECT_EQ(phases(), P{TouchPhase::Began});
    Frames(1);
    EXPECT_EQ(phases(), P{TouchPhase::Ended});
    Frames(1);
    EXPECT_TRUE(phases().empty());
}
