// Scene files, field visitors, prefabs and state dumps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/scene/field_copy.h"
#include "engine/scene/json_fields.h"
#include "engine/scene/prefab.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/state_dump.h"
#include "support/temp_assets_fixture.h"

using namespace engine;
using json = nlohmann::json;

namespace {

// The numbers are part of the file format: a scene stores the mood as an integer, and 2 reads back
// as Sleepy.
enum class Mood { Calm = 0, Happy = 1, Sleepy = 2 };

// A plain struct, not a component, that takes part as a nested value and as an array element.
// Tests fill it by position, as in Shelf{3, house, {1, 2}}, so the order of its members must stay.
struct Shelf {
    float m_Weight = 1;
    Ref<SceneObject> m_Anchor;
    std::vector<int> m_Ids;
    // Not virtual: visitors reach it through the field's static type. The order of the calls is
    // the order in which the unknown-field message lists the names.
    void Fields(FieldVisitor& v) {
        KIVO_FIELD(v, m_Weight);
        KIVO_FIELD(v, m_Anchor);
        KIVO_FIELD(v, m_Ids);
    }
};

// Carries a field of every kind a visitor knows, and counts its wake-ups.
class SceneProbe : public Component {
public:
    // Counts wake-ups, not constructions. The tests use it to show that failed loads and prefab
    // prototypes never reach OnCreate.
    static inline int s_Created = 0;

    bool m_Flag = false;
    // The defaults 7, 1 and "plain" differ from the zero values, so a field missing from the JSON
    // can be told from one that was read as zero or empty. The dump test relies on the 7 as well.
    int m_Count = 7;
    float m_Delay = 1;
    double m_Precise = 0;
    std::string m_Label = "plain";
    glm::vec2 m_V2{0};
    glm::vec3 m_V3{0};
    glm::vec4 m_V4{0};
    glm::quat m_Turn{1, 0, 0, 0};
    Color m_Tint;
    Rect m_Area;
    Mood m_Mood = Mood::Calm;
    Ref<SceneObject> m_Target;
    Ref<SceneProbe> m_Peer;
    AssetRef<Prefab> m_Template;
    std::vector<float> m_Steps;
    std::vector<bool> m_Bits;
    std::vector<Shelf> m_Shelves;
    Shelf m_Shelf;

    // The order here shows in the results. The unknown-field message starts with m_Flag, m_Count,
    // m_Delay, and the reader collects m_Target ahead of m_Shelf.m_Anchor although nlohmann's
    // sorted keys put m_Shelf first.
    void Fields(FieldVisitor& v) override {
        Component::Fields(v);
        KIVO_FIELD(v, m_Flag);
        KIVO_FIELD(v, m_Count);
        KIVO_FIELD(v, m_Delay);
        KIVO_FIELD(v, m_Precise);
        KIVO_FIELD(v, m_Label);
        KIVO_FIELD(v, m_V2);
        KIVO_FIELD(v, m_V3);
        KIVO_FIELD(v, m_V4);
        KIVO_FIELD(v, m_Turn);
        KIVO_FIELD(v, m_Tint);
        KIVO_FIELD(v, m_Area);
        KIVO_FIELD(v, m_Mood);
        KIVO_FIELD(v, m_Target);
        KIVO_FIELD(v, m_Peer);
        KIVO_FIELD(v, m_Template);
        KIVO_FIELD(v, m_Steps);
        KIVO_FIELD(v, m_Bits);
        KIVO_FIELD(v, m_Shelves);
        KIVO_FIELD(v, m_Shelf);
    }

protected:
    void OnCreate() override { ++s_Created; }
};
KIVO_COMPONENT(SceneProbe);

// Covers the ways a ref can point: to an object, to a component of another type and to one of its
// own type. Its four field names are quoted in an expected error message, so a new field changes
// that text.
class SceneButton : public Component {
public:
    Ref<SceneObject> m_Target;
    Ref<SceneProbe> m_Probe;
    Ref<SceneButton> m_Next;
    float m_Delay = 0.5f;
    void Fields(FieldVisitor& v) override {
        Component::Fields(v);
        KIVO_FIELD(v, m_Target);
        KIVO_FIELD(v, m_Probe);
        KIVO_FIELD(v, m_Next);
        KIVO_FIELD(v, m_Delay);
    }
};
KIVO_COMPONENT(SceneButton);

// Switches its target off while waking, and notes what it saw.
class SceneWaker : public Component {
public:
    // Static, and not reset by the fixture's SetUp. A test that reads these two must clear them
    // itself.
    static inline std::vector<std::string> s_Woken;
    static inline bool s_TargetInWorld = false;
    Ref<SceneObject> m_Target;
    void Fields(FieldVisitor& v) override { KIVO_FIELD(v, m_Target); }

protected:
    void OnCreate() override {
        s_Woken.push_back(Owner()->Name());
        if (m_Target) {
            // The world is compared before the target is switched off, so the note shows the state
            // at the moment this component wakes.
            s_TargetInWorld = m_Target->GetWorld() == GetWorld();
            m_Target->SetActive(false);
        }
    }
};
KIVO_COMPONENT(SceneWaker);

/// Asset folders of the test's own: prefab and scene files written by the test.
class SceneFileTest : public TempAssetsTest {
protected:
    void SetUp() override {
        TempAssetsTest::SetUp();
        SceneProbe::s_Created = 0;
    }
    // "game.json" is just the label that errors start with; the scene comes from the text and no
    // such file is read.
    LoadResult Load(const std::string& text) { return SceneLoader::LoadString(W(), text, "game.json"); }
};

// Gives null both for a missing object and for an object without the component. Tests that follow
// the pointer straight away rely on the path being right.
template <class T> T* Comp(World& w, const char* path) {
    SceneObject* o = w.Find(path);
    return o ? o->GetComponent<T>() : nullptr;
}

} // namespace

// ---- field visitors --------------------------------------------------------------------------------

TEST(SceneFieldsTest, ReaderFillsEveryKindAndLeavesMissingFieldsAtTheirDefaults) {
    // The probe has no owner and no world. Reading plain fields needs neither, which is why refs
    // can't be resolved at this stage.
    SceneProbe p;
    json j = json::parse(R"({
        "m_Flag": true, "m_Count": 3.0, "m_Precise": 0.125, "m_V2": [1, 2], "m_V4": [1, 2, 3, 4],
        "m_Turn": [0, 0, 90], "m_Tint": "#ff000080", "m_Area": [1, 2, 3, 4], "m_Mood": 2,
        "m_Template": "Book", "m_Steps": [0.5, 1.5], "m_Bits": [true, false, true],
        "m_Shelves": [{"m_Weight": 2, "m_Ids": [4, 5]}, {}], "m_Shelf": {"m_Anchor": "House/Cover"},
        "m_Target": "House/GUI/Up", "m_Peer": null })");
    JsonFieldReader r(j);
    ASSERT_TRUE(r.Read(p)) << r.Error();
    EXPECT_TRUE(p.m_Flag);
    EXPECT_EQ(p.m_Count, 3) << "an integral 3.0 is an integer";
    EXPECT_EQ(p.m_Delay, 1.f) << "missing: default stays";
    EXPECT_EQ(p.m_Label, "plain");
    EXPECT_EQ(p.m_V2, glm::vec2(1, 2));
    EXPECT_EQ(p.m_V4, glm::vec4(1, 2, 3, 4));
    // Three numbers are read as Euler angles in degrees, so the quaternion is turned back into
    // angles to compare.
    EXPECT_NEAR(EulerFromQuat(p.m_Turn).z, 90, 1e-3);
    // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(p.m_Tint.a, 128 / 255.f, 1e-6);
    EXPECT_EQ(p.m_Area, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(p.m_Mood, Mood::Sleepy);
    EXPECT_EQ(p.m_Template.Name(), "Book");
    EXPECT_EQ(p.m_Steps, (std::vector<float>{0.5f, 1.5f}));
    EXPECT_EQ(p.m_Bits, (std::vector<bool>{true, false, true}));
    ASSERT_EQ(p.m_Shelves.size(), 2u);
    EXPECT_EQ(p.m_Shelves[0].m_Weight, 2);
    EXPECT_EQ(p.m_Shelves[0].m_Ids, (std::vector<int>{4, 5}));
    // The second shelf came from {}, so it is a fresh element with the default weight 1, not a
    // copy of the first.
    EXPECT_EQ(p.m_Shelves[1].m_Weight, 1);
    // Refs wait for the whole tree: they come back as paths with the field they belong to.
    ASSERT_EQ(r.Refs().size(), 2u);
    // m_Peer was null in the JSON and leaves no entry, so two refs remain of the three that were
    // given.
    EXPECT_EQ(r.Refs()[0].path, "House/GUI/Up");
    EXPECT_EQ(r.Refs()[0].field, "m_Target");
    EXPECT_EQ(r.Refs()[1].field, "m_Shelf.m_Anchor");
}

TEST(SceneFieldsTest, ReaderNamesTheFieldAndWhatWasExpected) {
    struct Case {
        const char* fields;
        const char* error;
    };
    // Each error names the full way to the value, with the index for arrays: m_Steps[1] is the
    // second element. The misspelt keys m_Wieght and m_Dealy are the input under test; spelt
    // correctly, those cases would read without an error.
    const Case cases[] = {
        {R"({"m_Count": 1.5})", "field m_Count: expected an integer, got 1.5"},
        {R"({"m_Flag": 1})", "field m_Flag: expected true or false, got 1"},
        {R"({"m_Delay": "soon"})", "field m_Delay: expected a number, got \"soon\""},
        {R"({"m_Label": 3})", "field m_Label: expected a string, got 3"},
        {R"({"m_V3": [1, 2]})", "field m_V3: expected [x, y, z], got [1,2]"},
        {R"({"m_Tint": "red"})", "field m_Tint: expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"red\""},
        {R"({"m_Target": 5})", "field m_Target: expected a path to an object, or null, got 5"},
        {R"({"m_Template": true})",
         "field m_Template: expected the name of a prefab asset, or null, got true"},
        {R"({"m_Steps": [1, "x"]})", "field m_Steps[1]: expected a number, got \"x\""},
        {R"({"m_Shelves": [{}, {"m_Wieght": 2}]})",
         "field m_Shelves[1].m_Wieght: unknown field (the fields here are: "
         "m_Weight, m_Anchor, m_Ids)"},
        {R"({"m_Dealy": 2})", "field m_Dealy: unknown field (the fields here are: m_Flag, m_Count, m_Delay,"},
    };
    for (const Case& c : cases) {
        // A fresh probe for each case, so values read before an error don't carry over to the next
        // one.
        SceneProbe p;
        json j = json::parse(c.fields);
        JsonFieldReader r(j);
        EXPECT_FALSE(r.Read(p)) << c.fields;
        // Looks for a part of the message, so an expected text may stop early, as the last case
        // does in the middle of the field list.
        EXPECT_NE(r.Error().find(c.error), std::string::npos) << c.fields << "\n  gave: " << r.Error();
    }
}

TEST(SceneFieldsTest, WriterOutputReadsBackIntoTheSameValues) {
    World w;
    SceneObject* house = w.CreateObject("House");
    // The inner call makes GUI under House first, and Up then goes under GUI. The path
    // House/GUI/Up in the checks below comes from this.
    SceneObject* up = w.CreateObject("Up", w.CreateObject("GUI", house));
    auto* a = up->AddComponent<SceneProbe>();
    a->m_Flag = true;
    a->m_Count = -4;
    a->m_Delay = 0.1f;
    a->m_Precise = 1.0 / 3;
    a->m_Label = "Gold";
    a->m_V3 = {1.5f, -2, 3};
    a->m_Turn = QuatFromEuler({0, 180, 30});
    a->m_Tint = {0.2f, 0.4f, 0.6f, 0.8f};
    a->m_Mood = Mood::Happy;
    a->m_Target = house;
    a->m_Peer = a;
    a->m_Template.SetName("Book");
    a->m_Bits = {false, true};
    a->m_Shelves = {Shelf{3, house, {1, 2}}};

    json out;
    JsonFieldWriter(out).Write(*a);
    // Widened to double, 0.1f is 0.10000000149, which would not equal 0.1. The writer picks the
    // short decimal, and narrowing it on reading gives 0.1f again, so the exact comparison of
    // m_Delay below holds.
    EXPECT_EQ(out["m_Delay"], 0.1) << "floats are written as the short decimal";
    EXPECT_EQ(out["m_Target"], "House");
    // A component ref is the object's path, then # and the type name. An object ref is the path
    // alone.
    EXPECT_EQ(out["m_Peer"], "House/GUI/Up#SceneProbe");
    EXPECT_TRUE(out["m_Shelf"]["m_Anchor"].is_null());
    EXPECT_EQ(out["m_Template"], "Book");
    json rel;
    // With a root given, paths start below it: the root itself becomes "." and "House/GUI/Up"
    // becomes "GUI/Up".
    JsonFieldWriter(rel, house).Write(*a);
    EXPECT_EQ(rel["m_Target"], ".");
    EXPECT_EQ(rel["m_Peer"], "GUI/Up#SceneProbe");

    SceneProbe b;
    JsonFieldReader r(out);
    ASSERT_TRUE(r.Read(b)) << r.Error();
    EXPECT_EQ(b.m_Flag, a->m_Flag);
    EXPECT_EQ(b.m_Count, a->m_Count);
    EXPECT_EQ(b.m_Delay, a->m_Delay);
    EXPECT_EQ(b.m_Precise, a->m_Precise);
    EXPECT_EQ(b.m_Label, a->m_Label);
    EXPECT_EQ(b.m_V3, a->m_V3);
    // The dot product of two unit quaternions is 1 or -1 when they turn things the same way, so
    // the sign is dropped first.
    EXPECT_NEAR(std::abs(glm::dot(b.m_Turn, a->m_Turn)), 1, 1e-5) << "the same rotation (q or -q)";
    EXPECT_EQ(b.m_Tint, a->m_Tint);
    EXPECT_EQ(b.m_Mood, a->m_Mood);
    EXPECT_EQ(b.m_Bits, a->m_Bits);
    EXPECT_EQ(b.m_Shelves[0].m_Ids, a->m_Shelves[0].m_Ids);
    // m_Shelf.m_Anchor was null and isn't counted. The refs are checked by number alone, because
    // the reader hands them back as paths and doesn't bind them.
    EXPECT_EQ(r.Refs().size(), 3u) << "m_Target, m_Peer, m_Shelves[0].m_Anchor";
}

TEST(SceneFieldsTest, CopierCopiesEveryKindAndRedirectsMappedRefs) {
    // These objects live on the stack with no world. The copy works on fields and handles, so it
    // needs no world either.
    SceneObject from("From"), to("To"), other("Other");
    SceneProbe a, b;
    a.m_Flag = true;
    a.m_Count = 9;
    a.m_Precise = 2.5;
    a.m_Label = "a label longer than the small-string buffer";
    a.m_V2 = {1, 2};
    a.m_Turn = QuatFromEuler({0, 0, 45});
    a.m_Tint = Color::Black();
    a.m_Area = {1, 2, 3, 4};
    a.m_Mood = Mood::Sleepy;
    // Only from gets an entry in the remap below. The ref to a itself and the one to other have
    // none, and must come through unchanged.
    a.m_Target = &from;
    a.m_Peer = &a;
    auto asset = std::make_shared<Prefab>(); // made in code: no name, only the pointer
    a.m_Template.SetAsset(asset);
    a.m_Steps = {1, 2, 3};
    a.m_Bits = {true, false};
    a.m_Shelves = {Shelf{2, &from, {7}}, Shelf{}};
    a.m_Shelf.m_Anchor = &other;
    // The target starts with five steps and the source has three. A copy that just wrote over the
    // first three would leave two stale ones behind.
    b.m_Steps = {9, 9, 9, 9, 9};

    HandleRemap remap;
    // Refs are mapped by handle, not by pointer or name. The pairs go in before Seal, and the
    // copier gets the remap after it.
    remap.Add(from.GetHandle(), to.GetHandle());
    remap.Seal();
    FieldCopier copier(&remap);
    ASSERT_TRUE(copier.Copy(a, b));
    EXPECT_TRUE(b.m_Flag);
    EXPECT_EQ(b.m_Count, 9);
    EXPECT_EQ(b.m_Precise, 2.5);
    EXPECT_EQ(b.m_Label, a.m_Label);
    EXPECT_EQ(b.m_V2, a.m_V2);
    EXPECT_EQ(b.m_Turn, a.m_Turn);
    EXPECT_EQ(b.m_Tint, a.m_Tint);
    EXPECT_EQ(b.m_Area, a.m_Area);
    EXPECT_EQ(b.m_Mood, Mood::Sleepy);
    EXPECT_EQ(b.m_Target.Get(), &to) << "mapped";
    EXPECT_EQ(b.m_Peer.Get(), &a) << "not mapped: stays";
    EXPECT_EQ(b.m_Template.Get(), asset.get()) << "the asset itself, without a load by name";
    EXPECT_EQ(b.m_Steps, a.m_Steps) << "arrays take the source's size";
    EXPECT_EQ(b.m_Bits, a.m_Bits);
    ASSERT_EQ(b.m_Shelves.size(), 2u);
    // The remap also reaches refs inside array elements, not just those directly on the component.
    EXPECT_EQ(b.m_Shelves[0].m_Anchor.Get(), &to);
    EXPECT_EQ(b.m_Shelves[0].m_Ids, (std::vector<int>{7}));
    // The nested struct's anchor points to an object without a mapping, so it keeps its target.
    EXPECT_EQ(b.m_Shelf.m_Anchor.Get(), &other);
}

// ---- loading ---------------------------------------------------------------------------------------

TEST_F(SceneFileTest, SavedSceneIsTheFileThatWasLoaded) {
    // Spells out each key, even where the value is the default, because SaveScene writes them all
    // and the result is compared as a whole. A new key in the saved format has to be added here
    // too.
    const json scene = json::parse(R"({"objects": [
        {"name": "House", "tag": "Untagged", "layer": 0, "active": true,
         "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
         "components": [{"type": "SceneButton", "enabled": true, "m_Target": "House/GUI/Up", "m_Probe": null,
                         "m_Next": "House/GUI/Up#SceneButton", "m_Delay": 1.25}],
         "children": [
           {"name": "GUI", "tag": "Menu", "layer": 5, "active": false,
            "position": [1.5, -2, 0], "rotation": [0, 0, 0], "scale": [2, 2, 1], "components": [],
            "children": [{"name": "Up", "tag": "Untagged", "layer": 0, "active": true,
                          "position": [0, 1, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
                          "components": [{"type": "SceneButton", "enabled": false, "m_Target": null,
                                          "m_Probe": null, "m_Next": null, "m_Delay": 0.5}],
                          "children": []}]}]},
        {"name": "Cat", "tag": "Untagged", "layer": 14, "active": true,
         "position": [3, 0, -1], "rotation": [0, 0, 0], "scale": [1, 1, 1], "components": [], "children": []}]})");
    LoadResult res = Load(scene.dump());
    ASSERT_TRUE(res) << res.error;
    ASSERT_EQ(res.roots.size(), 2u);
    // Compared as JSON values, so spacing and key order don't matter, but the order of objects and
    // components does. nlohmann compares integers and floats by value, so a saved 0.0 matches the
    // 0 above.
    EXPECT_EQ(SaveScene(W()), scene);
}

TEST_F(SceneFileTest, DumpListsObjectsDepthFirstWithWorldPoseFieldsAndTheLog) {
    // Uses the short forms: a single scale 2 stands for (2, 2, 2), and a single rotation 90 is a
    // turn about z. The checks on GUI below depend on both.
    LoadResult res = Load(R"({"objects": [
        {"name": "House", "position": [10, 0, 0], "scale": 2, "children": [
            {"name": "GUI", "active": false, "position": [1, 1, 0], "rotation": 90,
             "children": [{"name": "Up", "components": [{"type": "SceneProbe", "m_Target": "Cat"}]}]},
            {"name": "Floor", "layer": 8, "tag": "Ground"}]},
        {"name": "Cat", "components": [{"type": "SceneButton", "m_Probe": "House/GUI/Up", "enabled": false}]}]})");
    ASSERT_TRUE(res) << res.error;
    // Logged right before the dump, so that it is the last entry of the log when the test looks at
    // the back.
    LogWarning("a warning for the dump");
    json d = DumpState(W());

    std::vector<std::string> paths;
    for (auto& o : d["objects"])
        paths.push_back(o["path"]);
    // An object's whole subtree comes before its next sibling, so Up precedes Floor. The numeric
    // indexes used below depend on this order.
    EXPECT_EQ(paths, (std::vector<std::string>{"House", "House/GUI", "House/GUI/Up", "House/Floor", "Cat"}));
    const json& gui = d["objects"][1];
    EXPECT_EQ(gui["active"], false);
    EXPECT_EQ(gui["activeInHierarchy"], false);
    EXPECT_EQ(d["objects"][2]["active"], true);
    EXPECT_EQ(d["objects"][2]["activeInHierarchy"], false) << "under an inactive parent";
    EXPECT_EQ(gui["position"], json::array({12, 2, 0})) << "world position: parent at 10, scaled by 2";
    // GUI sets no scale of its own; the 2 comes from House, since the dump gives world values.
    EXPECT_EQ(gui["scale"], json::array({2, 2, 2}));
    EXPECT_NEAR(gui["rotation"][2].get<double>(), 90, 1e-3);
    EXPECT_EQ(d["objects"][3]["layer"], 8);
    EXPECT_EQ(d["objects"][3]["tag"], "Ground");

    const json& up = d["objects"][2]["components"][0];
    EXPECT_EQ(up["type"], "SceneProbe");
    EXPECT_EQ(up["enabled"], true);
    EXPECT_EQ(up["fields"]["m_Target"], "Cat");
    // The file doesn't set m_Count. The dump writes it anyway, with its default.
    EXPECT_EQ(up["fields"]["m_Count"], 7);
    const json& cat = d["objects"][4]["components"][0];
    EXPECT_EQ(cat["enabled"], false);
    EXPECT_EQ(cat["fields"]["m_Probe"], "House/GUI/Up#SceneProbe") << "a plain path takes the field's type";

    ASSERT_FALSE(d["log"].empty());
    EXPECT_EQ(d["log"].back(), (json{{"level", "warning"}, {"text", "a warning for the dump"}}));
}

TEST_F(SceneFileTest, BadInputGivesOneMessageAndLeavesNothingBehind) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // Each scene starts with a good object carrying a SceneProbe: if anything were woken before the
    // whole file was checked, its OnCreate would count.
    const std::string good = R"({"name": "Good", "components": [{"type": "SceneProbe"}]})";
    // Puts the good object ahead of the bad one, so a loader that woke objects as it went would
    // have woken a probe before it met the error.
    auto scene = [&](const std::string& bad) { return R"({"objects": [)" + good + ", " + bad + "]}"; };
    // The malformed case shows how positions are counted, from 1: in its second line the first
    // comma is at column 15, and the stray one at column 16 is reported. In "missing component"
    // the object Good does exist, so the message adds what it lacks.
    const Case cases[] = {
        {"unknown type",
         scene(R"({"name": "House", "children": [{"name": "GUI", "components": [{"type": "Buton"}]}]})"),
         "game.json: object House/GUI, component Buton: unknown component type"},
        {"unknown field",
         scene(R"({"name": "House", "components": [{"type": "SceneButton", "m_Dealy": 1}]})"),
         "game.json: object House, component SceneButton, field m_Dealy: unknown field (the fields here are: "
         "m_Target, m_Probe, m_Next, m_Delay)"},
        {"wrong type",
         scene(R"({"name": "House", "components": [{"type": "SceneButton", "m_Delay": "soon"}]})"),
         "game.json: object House, component SceneButton, field m_Delay: expected a number, got \"soon\""},
        {"missing path", scene(R"({"name": "House", "children": [{"name": "GUI", "children": [{"name": "Up",
                  "components": [{"type": "SceneButton", "m_Target": "House/GUI/Nope"}]}]}]})"),
         "game.json: object House/GUI/Up, component SceneButton, field m_Target: expected a path to an "
         "existing "
         "object, got \"House/GUI/Nope\""},
        {"path without the component",
         scene(R"({"name": "House", "components": [{"type": "SceneButton", "m_Probe": "House"}]})"),
         "game.json: object House, component SceneButton, field m_Probe: expected a path to an object with a "
         "component of this field's type, got \"House\""},
        {"missing component", scene(R"({"name": "House", "components": [{"type": "SceneButton", "m_Probe":
                                        "Good#SceneButton"}]})"),
         "game.json: object House, component SceneButton, field m_Probe: expected a path to an existing "
         "component, "
         "got \"Good#SceneButton\" (Good has no SceneButton)"},
        {"object key", scene(R"({"name": "House", "layer": 40})"),
         "game.json: object House, field layer: expected a layer 0..31, got 40"},
        {"unknown object key", scene(R"({"name": "House", "posiiton": [1, 2]})"),
         "game.json: object House, field posiiton: unknown key (an object has name, tag,"},
        {"unknown prefab", scene(R"({"prefab": "Nope", "name": "Book1"})"),
         "game.json: object Book1, field prefab: prefab \"Nope\" cannot be used: no prefabs/Nope.json"},
        {"malformed", "{\"objects\": [\n  {\"name\": \"A\",, }\n]}",
         "game.json: malformed JSON at line 2, column 16: syntax error"},
        {"not a scene", R"([1, 2])", "game.json: expected a scene {\"objects\": [...]}, got [1,2]"},
    };
    // A root that was there before the loads. It explains the root count of 1 below and shows that
    // a failed load leaves the world's own objects alone.
    SceneObject* keep = W().CreateObject("Keep");
    Frames(1);
    for (const Case& c : cases) {
        SceneProbe::s_Created = 0;
        // Taken anew before each load, so a leak is pinned to the case that caused it.
        const int live = LiveHandleCount();
        LoadResult res = Load(c.text);
        EXPECT_FALSE(res) << c.name;
        EXPECT_NE(res.error.find(c.message), std::string::npos) << c.name << "\n  gave: " << res.error;
        EXPECT_TRUE(res.roots.empty()) << c.name;
        EXPECT_EQ(W().RootCount(), 1) << c.name;
        EXPECT_EQ(W().Root(0), keep);
        EXPECT_EQ(SceneProbe::s_Created, 0) << c.name << ": no lifecycle call for a scene that failed";
        EXPECT_EQ(LiveHandleCount(), live) << c.name << ": the half-built tree is freed";
    }
}

TEST_F(SceneFileTest, RootsWakeInFileOrderAndLaterRootsAlreadyBelongToTheWorld) {
    // The first root switches the second off while waking: it must stay off, and it must already be
    // the world's (so a Destroy on it waits for the frame end instead of freeing it under the loader).
    SceneWaker::s_Woken.clear();
    SceneWaker::s_TargetInWorld = false;
    // A's ref leads to a root that comes later in the file. It can be followed during A's OnCreate
    // only because the refs are bound before the first root wakes.
    LoadResult res = Load(R"({"objects": [
        {"name": "A", "components": [{"type": "SceneWaker", "m_Target": "B"}]},
        {"name": "B", "components": [{"type": "SceneWaker"}, {"type": "SceneProbe"}]},
        {"name": "C", "components": [{"type": "SceneWaker"}]}]})");
    ASSERT_TRUE(res) << res.error;
    // B has a SceneWaker too but is missing here: it was switched off before its turn, and an
    // inactive object isn't woken.
    EXPECT_EQ(SceneWaker::s_Woken, (std::vector<std::string>{"A", "C"}));
    EXPECT_TRUE(SceneWaker::s_TargetInWorld);
    SceneObject* b = W().Find("B");
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->ActiveSelf());
    EXPECT_EQ(b->Parent(), nullptr);
    ASSERT_EQ(W().RootCount(), 3);
    // B keeps its place from the file, between A and C, though it never woke.
    EXPECT_EQ(W().Root(1), b);
    EXPECT_EQ(SceneProbe::s_Created, 0);
}

// ---- prefabs ---------------------------------------------------------------------------------------

TEST_F(SceneFileTest, PrefabInstancesTakeOverridesAndKeepThePrototypeClean) {
    // Paths inside a prefab file start at the prefab's root: "Cover" is its child and "." the root
    // itself. That lets the same file work wherever an instance is placed.
    WriteFile("prefabs/Book.json", R"({"name": "Book", "tag": "Prop", "position": [5, 5, 0],
        "components": [{"type": "SceneProbe", "m_Count": 1, "m_Target": "Cover", "m_Peer": "Cover/Label"}],
        "children": [{"name": "Cover", "components": [{"type": "SceneProbe"}],
                      "children": [{"name": "Label", "components": [{"type": "SceneProbe", "m_Target": "."}]}]}]})");
    // The keys of "overrides" are paths within the prefab, with "" for its root. The refs given as
    // values there are scene paths, and this one names Book2, which comes later in the file. Name
    // and position belong to the instance itself and stand outside the overrides.
    LoadResult res = Load(R"({"objects": [
        {"name": "House", "children": [
            {"prefab": "Book", "name": "Book1", "position": [1, 2, 0], "overrides": {
                "": {"SceneProbe": {"m_Count": 3}},
                "Cover": {"active": false, "SceneProbe": {"m_Label": "gold", "enabled": false, "m_Target": "House/Book2"}}},
             "components": [{"type": "SceneButton", "m_Target": "House/Book1/Cover/Label"}],
             "children": [{"name": "Bookmark"}]},
            {"prefab": "Book", "name": "Book2"}]}]})");
    ASSERT_TRUE(res) << res.error;
    World& w = W();
    SceneObject* book1 = w.Find("House/Book1");
    SceneObject* book2 = w.Find("House/Book2");
    ASSERT_TRUE(book1 && book2);

    auto* root1 = book1->GetComponent<SceneProbe>();
    EXPECT_EQ(root1->m_Count, 3);
    EXPECT_EQ(book1->LocalPosition(), glm::vec3(1, 2, 0));
    // The instance gives no tag, so the prefab's shows through.
    EXPECT_EQ(book1->Tag(), "Prop");
    EXPECT_EQ(root1->m_Target.Get(), w.Find("House/Book1/Cover"))
        << "the prefab's own ref follows the instance";
    // The prefab wrote the plain path "Cover/Label" for a component ref; it is bound to the
    // SceneProbe found on that object.
    EXPECT_EQ(root1->m_Peer.Get(), Comp<SceneProbe>(w, "House/Book1/Cover/Label"));
    EXPECT_EQ(Comp<SceneProbe>(w, "House/Book1/Cover/Label")->m_Target.Get(), book1)
        << "\".\" is the prefab root";

    SceneObject* cover1 = w.Find("House/Book1/Cover");
    EXPECT_FALSE(cover1->ActiveSelf());
    EXPECT_EQ(cover1->GetComponent<SceneProbe>()->m_Label, "gold");
    EXPECT_FALSE(cover1->GetComponent<SceneProbe>()->Enabled());
    EXPECT_EQ(cover1->GetComponent<SceneProbe>()->m_Target.Get(), book2) << "override refs are scene paths";
    // The button was added by the scene to the instance's root, and its ref is a scene path into
    // the prefab's own children.
    EXPECT_EQ(Comp<SceneButton>(w, "House/Book1")->m_Target.Get(), w.Find("House/Book1/Cover/Label"));
    EXPECT_NE(w.Find("House/Book1/Bookmark"), nullptr);

    EXPECT_EQ(book2->GetComponent<SceneProbe>()->m_Count, 1) << "overrides stay with their instance";
    EXPECT_EQ(book2->LocalPosition(), glm::vec3(5, 5, 0)) << "the prefab's own position";
    EXPECT_TRUE(w.Find("House/Book2/Cover")->ActiveSelf());
    EXPECT_EQ(Comp<SceneProbe>(w, "House/Book2/Cover")->m_Label, "plain");

    // The cast gives null for a failed load as well as for an asset of another kind, so the
    // assertion below covers both.
    auto prefab = std::dynamic_pointer_cast<Prefab>(AssetDatabase::Load(Prefab::kAssetKind, "Book"));
    ASSERT_TRUE(prefab && prefab->Valid());
    EXPECT_EQ(prefab->Root()->GetWorld(), nullptr);
    // Book1's Label is active itself, but it sits under the inactive Cover, so its probe doesn't
    // wake either: 1 + 3 = 4.
    EXPECT_EQ(SceneProbe::s_Created, 4)
        << "Book1's root probe (its Cover is inactive), Book2's three, none in the "
           "prototype";
}

TEST_F(SceneFileTest, PrefabErrorsNameThePrefabFile) {
    // A contains B and B contains A, so loading either one comes back to itself. The instance of A
    // inside B has no name and takes the prefab's, which gives the path B/Deep/A in the error.
    WriteFile("prefabs/A.json", R"({"children": [{"prefab": "B", "name": "InnerB"}]})");
    WriteFile("prefabs/B.json", R"({"children": [{"name": "Deep", "children": [{"prefab": "A"}]}]})");
    WriteFile("prefabs/Self.json", R"({"children": [{"prefab": "Self"}]})");
    WriteFile("prefabs/Broken.json", R"({"components": [{"type": "SceneProbe", "m_Target": "Nope"}]})");
    LogCapture::Clear();
    struct Case {
        const char* instance;
        // Pieces looked for one by one. The text between them, such as the folder in front of
        // "prefabs/", isn't compared.
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {R"({"prefab": "A", "name": "A1"})",
         {"game.json: object A1, field prefab: prefab \"A\" cannot be used: ",
          "prefabs/A.json: object A/InnerB",
          "prefabs/B.json: object B/Deep/A, field prefab: prefab cycle: A -> B -> A"}},
        {R"({"prefab": "Self"})",
         {"prefabs/Self.json: object Self/Self, field prefab: prefab cycle: Self -> Self"}},
        {R"({"prefab": "Broken"})",
         {"prefabs/Broken.json: object Broken, component SceneProbe, field m_Target: expected a path to an "
          "existing "
          "object, got \"Nope\""}},
    };
    for (const Case& c : cases) {
        // The first literal is made a std::string because two char pointers can't be added.
        LoadResult res = Load(std::string(R"({"objects": [)") + c.instance + "]}");
        EXPECT_FALSE(res);
        for (auto& part : c.parts)
            EXPECT_NE(res.error.find(part), std::string::npos) << part << "\n  gave: " << res.error;
        EXPECT_EQ(W().RootCount(), 0);
    }
    EXPECT_TRUE(LogCapture::Contains("Prefab Broken cannot be used"))
        << "the asset loader reports its failure";
    EXPECT_EQ(SceneProbe::s_Created, 0);
}

TEST_F(SceneFileTest, NestedPrefabsInstantiateFromTheAssetDatabase) {
    // This "." means the Book instance itself, wherever it is nested. Neither file names its root,
    // which then goes by the prefab's name, as the path Room/Shelf shows below.
    WriteFile("prefabs/Book.json", R"({"components": [{"type": "SceneProbe", "m_Target": "."}]})");
    // The override on Top is written in Shelf's file, so its "." is the Shelf root, while Book's
    // own "." stays with Book. Both end up on the same component: m_Target from Book and m_Peer
    // from here.
    WriteFile("prefabs/Shelf.json",
              R"({"components": [{"type": "SceneProbe", "m_Target": "Top"}], "children": [
        {"prefab": "Book", "name": "Top", "overrides": {"": {"SceneProbe": {"m_Label": "top", "m_Peer": "."}}}},
        {"prefab": "Book", "name": "Bottom", "position": [0, -1, 0]}]})");
    AssetRef<Prefab> ref;
    // The name is enough: testing the ref on the next line makes it load the asset.
    ref.SetName("Shelf");
    ASSERT_TRUE(ref && ref->Valid()) << (ref ? ref->Error() : "no prefab");
    SceneObject* parent = W().CreateObject("Room");
    parent->SetPosition({10, 0, 0});
    // The root keeps its local position of zero and lands on Room at x = 10, so Bottom, one below
    // it, is at (10, -1, 0).
    SceneObject* a = Instantiate(*ref.Get(), parent);
    // glm::quat takes w first, so (1, 0, 0, 0) means no rotation. With no parent given, the
    // instance becomes a root.
    SceneObject* b = Instantiate(*ref.Get(), {0, 3, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Path(), "Room/Shelf");
    EXPECT_EQ(a->Find("Bottom")->Position(), glm::vec3(10, -1, 0));
    EXPECT_EQ(b->Position(), glm::vec3(0, 3, 0));
    auto* top = a->Find("Top")->GetComponent<SceneProbe>();
    EXPECT_EQ(top->m_Label, "top");
    EXPECT_EQ(top->m_Target.Get(), a->Find("Top")) << "Book's own \".\" is the Book instance";
    EXPECT_EQ(top->m_Peer.Get(), a->GetComponent<SceneProbe>()) << "the override's \".\" is the Shelf";
    EXPECT_EQ(a->GetComponent<SceneProbe>()->m_Target.Get(), a->Find("Top"));
    // Each Shelf brings three probes, its own and those of the two Books, and there are two
    // instances. The prototypes add none.
    EXPECT_EQ(SceneProbe::s_Created, 6);
    // Compares pointers: loading by name again must give the same object the ref already holds.
    EXPECT_EQ(std::dynamic_pointer_cast<Prefab>(AssetDatabase::Load(Prefab::kAssetKind, "Shelf")).get(),
              ref.Get())
        << "loaded once";
}
