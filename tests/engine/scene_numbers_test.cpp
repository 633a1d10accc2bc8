// Scene and prefab files with numbers that do not fit, nesting past the limit, and deep object trees.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/json_fields.h"
#include "engine/scene/prefab.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/state_dump.h"
#include "support/run_kivo.h"
#include "support/scratch_dir.h"
#include "support/temp_assets_fixture.h"

using namespace engine;
using json = nlohmann::json;

namespace {

// Checks how numbers in scene and prefab text are read: the ones that fit load, and the ones that
// don't are refused with one error line saying where they stand. A table of bad scenes feeds one
// parameterized test, and many of its rows wrap a fragment in a component that holds one field of
// each numeric kind, so the error path runs from object through component to array element.
// Further tests call the JSON helpers directly, load a broken prefab, and run the program on a
// broken scene file. A last group builds an object tree in code, far deeper than the text limit of
// 200 levels, and dumps, saves and clones it.
struct Crate {
    int m_Slots = 0;
    void Fields(FieldVisitor& v) { KIVO_FIELD(v, m_Slots); }
};

// One field of each numeric kind.
class NumberProbe : public Component {
public:
    int m_Count = 7;
    float m_Delay = 1;
    double m_Precise = 0;
    glm::vec3 m_Offset{0};
    Color m_Tint;
    Rect m_Area;
    std::vector<float> m_Steps;
    std::vector<Crate> m_Crates;
    // The base class visits its fields first, then each member here is visited under its own name,
    // which is the key the scene text uses and the name the expected errors quote.
    void Fields(FieldVisitor& v) override {
        Component::Fields(v);
        KIVO_FIELD(v, m_Count);
        KIVO_FIELD(v, m_Delay);
        KIVO_FIELD(v, m_Precise);
        KIVO_FIELD(v, m_Offset);
        KIVO_FIELD(v, m_Tint);
        KIVO_FIELD(v, m_Area);
        KIVO_FIELD(v, m_Steps);
        KIVO_FIELD(v, m_Crates);
    }
};
KIVO_COMPONENT(NumberProbe);

// Repeats open, then inner, then close, so the brackets balance and depth is the only thing wrong
// with the text. Nested("[", "]", 3) gives "[[[]]]". It loops instead of recursing, so a depth of
// 100000 costs no stack here.
std::string Nested(const std::string& open, const std::string& close, int depth,
                   const std::string& inner = "") {
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += open;
    s += inner;
    for (int i = 0; i < depth; ++i)
        s += close;
    return s;
}

struct BadScene {
    // Also becomes the gtest case name, so it must be unique in the table and hold only letters
    // and digits.
    const char* name;
    std::string text;
    std::string message; // a part of the one error line
};
// gtest picks this up when it prints a parameter. Without it, the raw bytes of the struct would be
// shown instead of a readable case name.
void PrintTo(const BadScene& c, std::ostream* os) {
    *os << c.name;
}

// Puts the given fields into a NumberProbe on House/Shelf, two objects deep, so errors have to
// give a full object path. The text before the fields is 101 characters long, and expected columns
// depend on that: "m_Precise": and its space take 13 more, so the number starts at column 115.
// Changing the wrapper shifts that column.
std::string Probe(const std::string& fields) {
    return R"({"objects": [{"name": "House", "children": [{"name": "Shelf", "components": [{"type": "NumberProbe", )" +
           fields + "}]}]}]}";
}

// Columns count from 1 and point at the first character of the offending token. For the nesting
// rows, the outer object and array are levels 1 and 2 and take 13 characters. Each repeat adds two
// levels, so 99 repeats reach level 200, and the next brace is refused. With 14 characters a
// repeat that is 13 + 99 * 14 + 1 = 1400; with the 29 characters of the named Box it is 13 + 99 *
// 29 + 1 = 2885.
const BadScene kBadScenes[] = {
    {"ReproPositionOverflow", R"({"objects": [{"name": "Ball", "position": [1e400, 0, 0]}]})",
     "game.json: object Ball, field position[0]: a number beyond the range of a double at line 1, column 44: "
     "1e400"},
    {"OverflowInAComponentField", Probe(R"("m_Precise": -2e999)"),
     "game.json: object House/Shelf, component NumberProbe, field m_Precise: a number beyond the range of a "
     "double at line 1, column 115: -2e999"},
    {"OverflowDeepInAField", Probe(R"("m_Crates": [{"m_Slots": 1}, {"m_Slots": 1e400}])"),
     "object House/Shelf, component NumberProbe, field m_Crates[1].m_Slots: a number beyond"},
    {"OverflowBeforeTheName", R"({"objects": [{"scale": 9e9999, "name": "Late"}]})",
     "game.json: object Late, field scale: a number beyond"},
    {"ReproFuzzedOverflow", "999999999999999e9999999999e1\"emi'",
     "game.json: malformed JSON at line 1, column 1: number overflow"},
    {"IntGivenAHugeFloat", Probe(R"("m_Count": 1e30)"),
     "object House/Shelf, component NumberProbe, field m_Count: expected an integer in the int range, got "
     "1e+30"},
    {"IntGivenAFraction", Probe(R"("m_Count": 3.5)"),
     "component NumberProbe, field m_Count: expected an integer, got 3.5"},
    {"IntGivenAnInt64", Probe(R"("m_Count": -3000000000)"),
     "field m_Count: expected an integer in the int range, got -3000000000"},
    {"IntGivenAnUnsigned64", Probe(R"("m_Count": 18446744073709551615)"),
     "field m_Count: expected an integer in the int range"},
    {"IntInAStructInAnArray", Probe(R"("m_Crates": [{"m_Slots": 2}, {"m_Slots": 4e9}])"),
     "field m_Crates[1].m_Slots: expected an integer in the int range"},
    {"FloatBeyondFloatRange", Probe(R"("m_Delay": 1e39)"),
     "field m_Delay: expected a number within float range, got 1e+39"},
    {"FloatArrayElement", Probe(R"("m_Steps": [1, -3.5e38])"),
     "field m_Steps[1]: expected a number within float range"},
    {"VectorElement", Probe(R"("m_Offset": [0, 1e39, 0])"),
     "field m_Offset: expected [x, y, z] of numbers within float range"},
    {"ColourElement", Probe(R"("m_Tint": [1, 1, 1e300])"),
     "field m_Tint: expected [r, g, b, a] or [r, g, b] of numbers within float range"},
    {"RectElement", Probe(R"("m_Area": [0, 0, 1e39, 1])"),
     "field m_Area: expected [x, y, width, height] of numbers within float range"},
    {"PositionBeyondFloatRange", R"({"objects": [{"name": "Ball", "position": [0, 1e39]}]})",
     "object Ball, field position: expected [x, y, z] or [x, y] of numbers within float range"},
    {"RotationNumber", R"({"objects": [{"name": "Ball", "rotation": 1e39}]})",
     "object Ball, field rotation: expected Euler degrees [x, y, z], or a number for z of numbers within "
     "float "
     "range"},
    {"ScaleNumber", R"({"objects": [{"name": "Ball", "scale": -1e39}]})",
     "object Ball, field scale: expected [x, y, z], [x, y] or one number of numbers within float range"},
    {"LayerHuge", R"({"objects": [{"name": "Ball", "layer": 1e30}]})",
     "object Ball, field layer: expected a layer 0..31, got 1e+30"},
    {"LayerUnsigned64", R"({"objects": [{"name": "Ball", "layer": 18446744073709551615}]})",
     "object Ball, field layer: expected a layer 0..31"},
    {"ReproChildrenNested100000Deep", R"({"objects": [)" + Nested(R"({"children": [)", "]}", 100000) + "]}",
     "game.json: malformed JSON at line 1, column 1400: nested deeper than 200 levels"},
    {"ObjectsNested150Deep",
     R"({"objects": [)" + Nested(R"({"name": "Box", "children": [)", "]}", 150) + "]}",
     "game.json: malformed JSON at line 1, column 2885: nested deeper than 200 levels"},
    {"FieldNested100000Deep", Probe(R"("m_Steps": )" + Nested("[", "]", 100000)),
     "nested deeper than 200 levels"},
};

class SceneNumbers : public TempAssetsTest, public ::testing::WithParamInterface<BadScene> {};
class SceneNumberFiles : public TempAssetsTest {};
class SceneDeepTree : public HeadlessTest {};

} // namespace

TEST_P(SceneNumbers, AreRefusedWithOneLineNamingTheFileObjectAndField) {
    const BadScene& c = GetParam();
    LoadResult res = SceneLoader::LoadString(W(), c.text, "game.json");
    EXPECT_FALSE(res);
    EXPECT_NE(res.error.find(c.message), std::string::npos) << "gave: " << res.error;
    // The message must stay on one line even when the refused text is huge or holds stray quotes.
    EXPECT_EQ(res.error.find('\n'), std::string::npos);
    EXPECT_EQ(W().RootCount(), 0) << "nothing of a refused file stays";
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneNumbers, ::testing::ValuesIn(kBadScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// The accepting side of the table above, using values at or next to the limits: both ends of the
// int range, a float just under the largest one, and a double far outside float range that must
// not be narrowed on the way.
TEST_F(SceneNumberFiles, NumbersThatFitAreRead) {
    LoadResult res = SceneLoader::LoadString(W(), Probe(R"("m_Count": -2147483648, "m_Delay": 3.4028234e38,
        "m_Precise": 1e300, "m_Crates": [{"m_Slots": 2147483647}, {"m_Slots": 4.0}])"),
                                             "game.json");
    ASSERT_TRUE(res) << res.error;
    auto* p = W().Find("House/Shelf")->GetComponent<NumberProbe>();
    EXPECT_EQ(p->m_Count, INT32_MIN);
    EXPECT_FLOAT_EQ(p->m_Delay, 3.4028234e38f);
    EXPECT_EQ(p->m_Precise, 1e300);
    ASSERT_EQ(p->m_Crates.size(), 2u);
    EXPECT_EQ(p->m_Crates[0].m_Slots, INT32_MAX);
    // Whole numbers are judged by value, not by spelling, while 3.5 in the same kind of field is
    // refused.
    EXPECT_EQ(p->m_Crates[1].m_Slots, 4) << "a whole number written as 4.0";
}

// The root object in the file has no name, yet the error calls it Cup, after the prefab. The index
// in rotation[2] counts from zero, so it means the third element.
TEST_F(SceneNumberFiles, APrefabWithANumberNoDoubleHoldsNamesItsObject) {
    WriteFile("prefabs/Cup.json", R"({"children": [{"name": "Handle", "rotation": [0, 0, 1e500]}]})");
    AssetRef<Prefab> ref;
    ref.SetName("Cup");
    // A reference to a prefab that failed to load still converts to true. Valid() tells whether
    // the load worked, and Error() holds the reason.
    ASSERT_TRUE(ref);
    EXPECT_FALSE(ref->Valid());
    EXPECT_NE(
        ref->Error().find("object Cup/Handle, field rotation[2]: a number beyond the range of a double"),
        std::string::npos)
        << ref->Error();
}

// Each row gives a JSON text and whether it converts to int and to float. The two are independent:
// 2147483648 is one past the largest int but fits a float, and -1e39 fits neither. Booleans, null
// and the string "3" are not taken as numbers. No row goes beyond double range, because
// json::parse would throw on it.
TEST(JsonUtil, NumbersFitTheirTypeOrAreRefused) {
    struct Case {
        const char* text;
        bool isInt;
        bool isFloat;
    } cases[] = {
        {"0", true, true},       {"-2147483648", true, true},   {"2147483648", false, true},
        {"3.0", true, true},     {"3.5", false, true},          {"1e30", false, true},
        {"-1e39", false, false}, {"3.4028234e38", false, true}, {"18446744073709551615", false, true},
        {"true", false, false},  {"\"3\"", false, false},       {"null", false, false},
    };
    for (const Case& c : cases) {
        const json v = json::parse(c.text);
        // 99 appears in no row, so finding it afterwards shows that a refused conversion wrote
        // nothing.
        int i = 99;
        float f = 99;
        EXPECT_EQ(json_util::ToInt(v, i), c.isInt) << c.text;
        EXPECT_EQ(json_util::ToFloat(v, f), c.isFloat) << c.text;
        if (!c.isInt) EXPECT_EQ(i, 99) << c.text << ": a refused value leaves the target alone";
    }
    float f = 0;
    // JSON text has no way to spell NaN, so this value can only come from code.
    EXPECT_FALSE(json_util::ToFloat(json(std::numeric_limits<double>::quiet_NaN()), f)) << "built in code";
}

// Overflowing numbers don't fail this read. Each is replaced by a mark that carries its position
// and its original spelling, and the loaders' errors can then name the field around it.
TEST(JsonUtil, EveryOutOfRangeNumberIsMarkedWhereItStands) {
    json doc;
    std::string error;
    ASSERT_TRUE(json_util::ReadJsonMarkingOverflow(
        "{\"a\": [1, {\"b\": 1e400}],\n \"c\": -1E+999, \"d\": \"1e400\"}", doc, error))
        << error;
    std::vector<json_util::PathStep> path;
    std::string mark;
    // With two marks in the document, the search gives the one under "a", filling path with the
    // steps down to it and mark with its text.
    ASSERT_TRUE(json_util::FindOutOfRangeMark(doc, path, mark));
    EXPECT_EQ(json_util::FormatPath(path), "a[1].b");
    EXPECT_EQ(mark, "line 1, column 17: 1e400");
    EXPECT_NE(json_util::OutOfRangeMark(doc["c"]), nullptr);
    // The column restarts after the line break: a space, the key, the colon and another space fill
    // columns 1 to 6, so the number starts at 7. The spelling -1E+999 is kept as written.
    EXPECT_STREQ(json_util::OutOfRangeMark(doc["c"]), "line 2, column 7: -1E+999");
    EXPECT_EQ(doc["d"], "1e400") << "a string that looks like a number is a string";
    EXPECT_EQ(json_util::OutOfRangeMark(doc["d"]), nullptr);

    EXPECT_FALSE(json_util::ReadJsonMarkingOverflow("{\"a\": 1e400,}", doc, error)) << "still malformed";
    // The position is that of the number at column 7, not of the stray brace at column 13.
    EXPECT_NE(error.find("line 1, column 7"), std::string::npos) << error;
}

// Trees deeper than any file may hold still dump, save, clone and count without running out of stack.
TEST_F(SceneDeepTree, ADeepTreeDumpsSavesAndClonesInOrder) {
    constexpr int kDepth = 3000;
    SceneObject* root = W().CreateObject("L0");
    SceneObject* leaf = root;
    // Each new object becomes the child of the one before, giving a single chain from L0 to L2999.
    for (int i = 1; i < kDepth; ++i) {
        SceneObject* next = W().CreateObject("L" + std::to_string(i));
        next->SetParent(leaf, false);
        leaf = next;
    }
    // Attached after L1, so it is the root's second child. A depth-first dump must list it last,
    // behind the whole chain: L0 to L2999 fill indexes 0 to 2999, and Sibling lands on 3000.
    W().CreateObject("Sibling")->SetParent(root, false);

    const json state = DumpState(W());
    ASSERT_EQ(state["objects"].size(), (size_t)kDepth + 1);
    EXPECT_EQ(state["objects"][1]["path"], "L0/L1");
    EXPECT_EQ(state["objects"][kDepth]["path"], "L0/Sibling") << "depth first, children in order";

    const json saved = SaveObject(*root);
    // Walks down by pointer into saved, which must stay alive and unchanged during the loop;
    // copying each level would copy the whole remaining subtree.
    const json* walk = &saved;
    for (int i = 1; i < kDepth; ++i) {
        // Only the root has two children, L1 and Sibling. Every object below it on the way down
        // has one.
        ASSERT_EQ((*walk)["children"].size(), i == 1 ? 2u : 1u) << i;
        walk = &(*walk)["children"][0];
        ASSERT_EQ((*walk)["name"], "L" + std::to_string(i));
    }
    EXPECT_EQ(saved["children"][1]["name"], "Sibling");

    std::unique_ptr<SceneObject> copy = CloneTree(*root);
    ASSERT_EQ(copy->ChildCount(), 2);
    EXPECT_EQ(copy->Child(1)->Name(), "Sibling");
    // The path starts below the copy's root, so L0 is not part of it.
    EXPECT_NE(copy->Find("L1/L2/L3"), nullptr);
}

// Runs the program itself, so the exit code and the printed error are checked as a user would meet
// them.
TEST(KivoCommandLine, AFileWithANumberNoDoubleHoldsExitsWithCodeOne) {
    const std::filesystem::path dir = MakeScratchDir("kivo-numbers");
    const std::string scene = (dir / "number_overflow_scene.json").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program opens it.
    std::ofstream(scene) << R"({"objects": [{"name": "Ball", "position": [1e400, 0, 0]}]})" << '\n';
    const test::KivoRun run = test::RunKivo("--headless --data " + (dir / "data").string() + " --scene " + scene);
    const std::string& out = run.output;
    // The checks are EXPECT, not ASSERT, so a failure still reaches the removal of the scratch
    // directory below.
    EXPECT_EQ(run.exitCode, 1) << out;
    EXPECT_NE(out.find("number_overflow_scene.json: object Ball, field position[0]: a number beyond"),
              std::string::npos)
        << out;
    std::filesystem::remove_all(dir);
}
