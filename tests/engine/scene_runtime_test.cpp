// Cloning live objects and prototypes, and switching scenes while the frame runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/prefab.h"
#include "engine/scene/scene_manager.h"
#include "support/temp_assets_fixture.h"

using namespace engine;

namespace {

// Journal shared by SceneSwitcher and SceneMarker. A test compares the whole list, so both the
// text and the order of the entries count.
std::vector<std::string> g_Events;

// Holds one object ref and one component ref for each side of the cloned tree's border, so a test
// can tell refs that must move to the clone from refs that must stay. The names and the value
// stand for plain data that is simply copied.
class CloneProbe : public Component {
public:
    // Counts OnCreate calls, not constructions. A probe on a prototype that never enters a world
    // leaves it at 0.
    static inline int s_Created = 0;
    Ref<SceneObject> m_Inside;
    Ref<SceneObject> m_Outside;
    Ref<CloneProbe> m_Peer;
    Ref<CloneProbe> m_OutPeer;
    std::vector<std::string> m_Names;
    int m_Value = 0;
    void Fields(FieldVisitor& v) override {
        KIVO_FIELD(v, m_Inside);
        KIVO_FIELD(v, m_Outside);
        KIVO_FIELD(v, m_Peer);
        KIVO_FIELD(v, m_OutPeer);
        KIVO_FIELD(v, m_Names);
        KIVO_FIELD(v, m_Value);
    }

protected:
    void OnCreate() override { ++s_Created; }
};
// Instantiate needs this registration to make the component on the clone. A type without it is
// left out and logged, as happens to Unlisted.
KIVO_COMPONENT(CloneProbe);

class Unlisted : public Component {}; // never registered: cannot be made by name

// Asks for a scene change from Update, and tells when its frame goes on and when it dies.
class SceneSwitcher : public Component {
public:
    // Build index to ask for. A scene file sets it through Fields, for example "m_Index": 1 in the
    // scene First.
    int m_Index = 0;
    void Fields(FieldVisitor& v) override { KIVO_FIELD(v, m_Index); }

protected:
    void Update() override {
        // One request per component, however many frames it lives. Without the flag each later
        // Update would add an entry and ask for the load again.
        if (m_Asked) return;
        m_Asked = true;
        g_Events.push_back("update " + Name());
        // Called in the middle of the frame, from a component of the very scene that is to go. The
        // scene must therefore outlive this call, and the expected "late" entry after "update"
        // shows that it does.
        SceneManager::Of(*GetWorld()).LoadScene(m_Index);
    }
    void LateUpdate() override {
        if (!m_Late) g_Events.push_back("late " + Name());
        m_Late = true;
    }
    void OnDestroy() override { g_Events.push_back("destroy " + Name()); }

private:
    bool m_Asked = false, m_Late = false;
};
KIVO_COMPONENT(SceneSwitcher);

class SceneMarker : public Component {
protected:
    void OnCreate() override { g_Events.push_back("create " + Name()); }
};
KIVO_COMPONENT(SceneMarker);

class SceneRuntimeTest : public TempAssetsTest {
protected:
    void SetUp() override {
        TempAssetsTest::SetUp();
        // The journal and the counter are static and outlive a test, so entries of an earlier test
        // in the same process would spoil the comparisons.
        g_Events.clear();
        CloneProbe::s_Created = 0;
    }
    // Takes the bare name and adds folder and extension: "First" becomes scenes/First.json. The
    // same bare name goes to SetBuildList and to the load calls.
    void WriteScene(const std::string& name, const std::string& text) {
        WriteFile("scenes/" + name + ".json", text);
    }
    SceneManager& Scenes() { return SceneManager::Of(W()); }
};

// Compares by distance, since parent offsets and scales leave small float errors. The message
// prints the actual point; the expected one is known from the case named by what.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, const char* what) {
    EXPECT_LT(glm::length(a - b), 1e-4f) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
}

} // namespace

// ---- Instantiate -----------------------------------------------------------------------------------

TEST_F(SceneRuntimeTest, InstantiateRemapsRefsIntoTheCloneAndKeepsRefsOutside) {
    SceneObject* outside = W().CreateObject("Outside");
    auto* outProbe = outside->AddComponent<CloneProbe>();
    SceneObject* tpl = W().CreateObject("Template");
    tpl->SetTag("Fruit");
    tpl->SetLayer(22);
    SceneObject* child = W().CreateObject("Child", tpl);
    SceneObject* hidden = W().CreateObject("Hidden", tpl);
    hidden->SetActive(false);
    hidden->SetLocalScale({2, 2, 2});
    auto* p = tpl->AddComponent<CloneProbe>();
    auto* cp = child->AddComponent<CloneProbe>();
    p->m_Inside = child;
    p->m_Outside = outside;
    p->m_Peer = cp;
    p->m_OutPeer = outProbe;
    p->m_Names = {"pear", "plum"};
    p->m_Value = 5;
    // The two probes point at each other, and the child also points back at the root. Whichever
    // object is cloned first, some ref has a target that has no clone yet, so refs can't be mapped
    // in a single pass over the tree.
    cp->m_Peer = p;
    cp->m_Inside = tpl;
    cp->SetEnabled(false);
    Frames(2); // a live, started original
    // Taken after the originals have woken, so the difference measured later belongs to the clone
    // alone.
    const int created = CloneProbe::s_Created;

    SceneObject* clone = Instantiate(*tpl);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, tpl);
    EXPECT_EQ(clone->Name(), "Template");
    EXPECT_EQ(clone->Tag(), "Fruit");
    EXPECT_EQ(clone->Layer(), 22);
    ASSERT_EQ(clone->ChildCount(), 2);
    SceneObject* cloneChild = clone->Find("Child");
    SceneObject* cloneHidden = clone->Find("Hidden");
    EXPECT_FALSE(cloneHidden->ActiveSelf());
    EXPECT_EQ(cloneHidden->LocalScale(), glm::vec3(2, 2, 2));

    auto* q = clone->GetComponent<CloneProbe>();
    auto* cq = cloneChild->GetComponent<CloneProbe>();
    // These four refs must land on the clone's own objects and components. One that still led to
    // the original would make the two trees share state.
    EXPECT_EQ(q->m_Inside.Get(), cloneChild);
    EXPECT_EQ(q->m_Peer.Get(), cq);
    EXPECT_EQ(cq->m_Peer.Get(), q);
    EXPECT_EQ(cq->m_Inside.Get(), clone);
    EXPECT_EQ(q->m_Outside.Get(), outside) << "refs outside the tree stay";
    EXPECT_EQ(q->m_OutPeer.Get(), outProbe);
    EXPECT_EQ(q->m_Names, p->m_Names);
    EXPECT_EQ(q->m_Value, 5);
    EXPECT_FALSE(cq->Enabled());
    EXPECT_EQ(p->m_Inside.Get(), child) << "the original is untouched";

    // Two probes were cloned, on the root and on the child. The child's is disabled and still
    // counts: OnCreate doesn't wait for a component to be enabled.
    EXPECT_EQ(CloneProbe::s_Created, created + 2) << "the clone wakes as a new object";
    // The original had already started, but that state isn't copied. The clone starts in the frame
    // that follows.
    EXPECT_FALSE(q->HasStarted());
    Frames(1);
    EXPECT_TRUE(q->HasStarted());
}

TEST_F(SceneRuntimeTest, InstantiatePlacesTheCloneByParentAndPose) {
    SceneObject* holder = W().CreateObject("Holder");
    holder->SetPosition({10, 0, 0});
    SceneObject* tpl = W().CreateObject("Template", holder);
    tpl->SetLocalPosition({1, 2, 0});
    SceneObject* dest = W().CreateObject("Dest");
    dest->SetPosition({0, 5, 0});
    dest->SetLocalScale({2, 2, 2});

    struct Case {
        const char* what;
        SceneObject* clone;
        SceneObject* parent;
        glm::vec3 world;
    };
    // Template sits at 10 + 1 = 11 on x and 2 on y. Under Dest, at y 5 with scale 2, the local
    // pose (1, 2) gives x = 2 * 1 = 2 and y = 5 + 2 * 2 = 9. A given place is a world position, so
    // (3, 3, 0) isn't scaled by Dest.
    const Case cases[] = {
        {"as a root: the original's world pose", Instantiate(*tpl), nullptr, {11, 2, 0}},
        {"under a parent: the original's local pose", Instantiate(*tpl, dest), dest, {2, 9, 0}},
        {"under a parent, keeping the world pose", Instantiate(*tpl, dest, true), dest, {11, 2, 0}},
        {"at a given place", Instantiate(*tpl, {3, 3, 0}, QuatFromEuler({0, 0, 90}), dest), dest, {3, 3, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.clone, nullptr) << c.what;
        EXPECT_EQ(c.clone->Parent(), c.parent) << c.what;
        ExpectNear(c.clone->Position(), c.world, c.what);
    }
    // The last case is the one with a rotation of its own. Dest isn't turned, so the world angle
    // equals the angle passed in.
    EXPECT_NEAR(cases[3].clone->EulerAngles().z, 90, 1e-3);
}

TEST_F(SceneRuntimeTest, InstantiateClonesADetachedPrototypeThatNeverWakes) {
    auto proto = std::make_unique<SceneObject>("Proto");
    auto* pp = proto->AddComponent<CloneProbe>();
    proto->AddComponent<Unlisted>();
    auto* kid = new SceneObject("Kid");
    kid->SetParent(proto.get(), false); // the detached parent owns it
    pp->m_Inside = kid;
    EXPECT_EQ(CloneProbe::s_Created, 0);

    // The prefab takes over the tree. The raw pointer pp stays good for the check below because
    // prefab lives to the end of the test.
    auto prefab = Prefab::FromTree(std::move(proto), "Proto");
    ASSERT_TRUE(prefab->Valid());
    LogCapture::Clear();
    SceneObject* a = Instantiate(*prefab);
    SceneObject* b = Instantiate(*prefab, W().CreateObject("Shelf"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetWorld(), &W());
    // Each clone must point at its own Kid, neither at the prototype's nor at the other clone's.
    EXPECT_EQ(a->GetComponent<CloneProbe>()->m_Inside.Get(), a->Find("Kid"));
    EXPECT_EQ(b->GetComponent<CloneProbe>()->m_Inside.Get(), b->Find("Kid"));
    // An unregistered component costs the clone that component and a log line, not the whole
    // clone.
    EXPECT_EQ(a->GetComponent<Unlisted>(), nullptr);
    EXPECT_TRUE(LogCapture::Contains("Unlisted on \"Proto\" is not a registered component type"));
    Frames(2);
    EXPECT_EQ(CloneProbe::s_Created, 2) << "the clones woke; the prototype never";
    EXPECT_FALSE(pp->HasStarted());
    EXPECT_EQ(prefab->Root()->GetWorld(), nullptr);
}

// ---- SceneManager ----------------------------------------------------------------------------------

TEST_F(SceneRuntimeTest, SceneLoadAskedInUpdateHappensAtTheEndOfTheFrame) {
    WriteScene(
        "First",
        R"({"objects": [{"name": "First", "components": [{"type": "SceneSwitcher", "m_Index": 1}]}]})");
    WriteScene("Second", R"({"objects": [{"name": "Second", "components": [{"type": "SceneMarker"}]}]})");
    Scenes().SetBuildList({"First", "Second"});
    // LoadSceneNow has switched by the time it returns: the index is checked with no frame in
    // between.
    ASSERT_TRUE(Scenes().LoadSceneNow("First"));
    EXPECT_EQ(Scenes().ActiveSceneIndex(), 0);

    Frames(1);
    EXPECT_EQ(g_Events,
              (std::vector<std::string>{"update First", "late First", "destroy First", "create Second"}))
        << "the old scene finishes its frame before it goes";
    EXPECT_EQ(W().Find("First"), nullptr);
    EXPECT_NE(W().Find("Second"), nullptr);
    EXPECT_EQ(W().RootCount(), 1);
    EXPECT_EQ(Scenes().ActiveSceneName(), "Second");
    EXPECT_EQ(Scenes().ActiveSceneIndex(), 1);
    EXPECT_EQ(W().GetTime().frameCount, 0) << "time restarts with the scene";
}

TEST_F(SceneRuntimeTest, AsyncLoadReportsProgressOverFramesThenReplacesTheScene) {
    WriteScene("Old", R"({"objects": [{"name": "Old", "components": [{"type": "SceneMarker"}]}]})");
    std::string big = R"({"objects": [{"name": "Big", "children": [)";
    // The comma goes before each item but the first, which keeps the array valid JSON. With the
    // root Big the file holds 1 + 29 = 30 objects, so 30 / 5 gives six slices.
    for (int i = 0; i < 29; ++i)
        big += std::string(i ? "," : "") + R"({"name": "Item)" + std::to_string(i) + "\"}";
    big += R"(], "components": [{"type": "SceneMarker"}]}]})";
    WriteScene("Big", big);
    ASSERT_TRUE(Scenes().LoadSceneNow("Old"));
    Scenes().SetObjectsPerFrame(5);

    auto op = Scenes().LoadSceneAsync("Big");
    EXPECT_EQ(op->Progress(), 0.f);
    std::vector<float> progress;
    int frames = 0;
    // The cap turns a load that never ends into a failed assertion below instead of a hang.
    while (!op->IsDone() && frames < 100) {
        Frames(1);
        ++frames;
        progress.push_back(op->Progress());
        // In the frame that finishes the load the old scene is already gone, so this holds just
        // for the frames before it.
        if (!op->IsDone()) {
            EXPECT_NE(W().Find("Old"), nullptr) << "the old scene runs until the switch";
        }
    }
    ASSERT_TRUE(op->IsDone());
    EXPECT_FALSE(op->Failed()) << op->Error();
    EXPECT_GE(frames, 7) << "parse, six slices of five objects";
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.front(), 0.f);
    EXPECT_LT(progress[progress.size() / 2], 1.f);
    EXPECT_EQ(progress.back(), 1.f);
    EXPECT_EQ(W().Find("Old"), nullptr);
    ASSERT_NE(W().Find("Big/Item28"), nullptr);
    EXPECT_EQ(W().RootCount(), 1);
    EXPECT_EQ(Scenes().ActiveSceneName(), "Big");
    EXPECT_EQ(Scenes().ActiveSceneIndex(), -1) << "not in the build list";
}

TEST_F(SceneRuntimeTest, FailedLoadsLogAndKeepTheCurrentScene) {
    WriteScene("Home", R"({"objects": [{"name": "Home"}]})");
    WriteScene("Broken", R"({"objects": [{"name": "Room", "components": [{"type": "Nope"}]}]})");
    WriteScene("Other", R"({"objects": [{"name": "Other"}]})");
    Scenes().SetBuildList({"Home", "Other"});
    ASSERT_TRUE(Scenes().LoadSceneNow("Home"));
    LogCapture::Clear();

    // A bad index is logged by the call itself, with no frame run before the check. For the
    // missing name below a frame is run first.
    Scenes().LoadScene(7);
    EXPECT_TRUE(
        LogCapture::Contains("LoadScene: there is no scene with build index 7 (the build list has 2)"));
    Scenes().LoadScene("Missing");
    Frames(1);
    EXPECT_TRUE(LogCapture::Contains(
        "Scene \"Missing\" was not loaded: no scenes/Missing.json in the asset folders"));
    // The immediate load reports the same missing file through its return value.
    EXPECT_FALSE(Scenes().LoadSceneNow("Missing"));

    auto op = Scenes().LoadSceneAsync("Broken");
    for (int i = 0; i < 10 && !op->IsDone(); ++i)
        Frames(1);
    ASSERT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Failed());
    EXPECT_NE(op->Error().find("Broken.json: object Room, component Nope: unknown component type"),
              std::string::npos)
        << op->Error();

    // A later request replaces an earlier one that has not finished.
    auto replaced = Scenes().LoadSceneAsync("Broken");
    // The newer request ends the older one at once, before a frame runs. The error text matters
    // here: Broken would also fail by itself, but with another message.
    Scenes().LoadScene(1);
    EXPECT_TRUE(replaced->IsDone());
    EXPECT_NE(replaced->Error().find("replaced by a later load of \"Other\""), std::string::npos);
    // The switch to Other is still pending, so Home stays active until the next frame has run.
    EXPECT_NE(W().Find("Home"), nullptr);
    EXPECT_EQ(Scenes().ActiveSceneName(), "Home");
    Frames(1);
    EXPECT_EQ(W().Find("Home"), nullptr);
    EXPECT_NE(W().Find("Other"), nullptr);
    EXPECT_EQ(Scenes().ActiveSceneIndex(), 1);
}
