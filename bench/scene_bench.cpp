// Cloning prefabs and loading scene files.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/prefab.h"
#include "engine/scene/scene_loader.h"

using namespace engine;

namespace {

// Three component kinds of about ten fields each, like the game's props.
class SceneBenchA : public Component {
public:
    float m_Speed = 1, m_Distance = 0.2f, m_Delay = 0.5f;
    int m_Floor = -1, m_Layer = 0;
    bool m_CanInteract = true, m_Pressed = false;
    glm::vec3 m_Offset{0};
    Ref<SceneObject> m_Target;
    std::string m_Label = "Prop";
    // The texts below spell these names in plain strings, which the compiler does not check:
    // renaming a field here means renaming it there.
    void Fields(FieldVisitor& v) override {
        KIVO_FIELD(v, m_Speed);
        KIVO_FIELD(v, m_Distance);
        KIVO_FIELD(v, m_Delay);
        KIVO_FIELD(v, m_Floor);
        KIVO_FIELD(v, m_Layer);
        KIVO_FIELD(v, m_CanInteract);
        KIVO_FIELD(v, m_Pressed);
        KIVO_FIELD(v, m_Offset);
        KIVO_FIELD(v, m_Target);
        KIVO_FIELD(v, m_Label);
    }
};
KIVO_COMPONENT(SceneBenchA);

class SceneBenchB : public Component {
public:
    Color m_Tint;
    glm::vec2 m_Size{1};
    // w comes first in this constructor, so this is no rotation.
    glm::quat m_Turn{1, 0, 0, 0};
    float m_Alpha = 1, m_Fill = 0;
    int m_Order = 0;
    bool m_FlipX = false, m_FlipY = false;
    // Points at a component, not an object, so the path in the text has to lead to an object that
    // carries a SceneBenchA.
    Ref<SceneBenchA> m_Owner;
    std::vector<float> m_Steps{0.1f, 0.2f, 0.3f};
    void Fields(FieldVisitor& v) override {
        KIVO_FIELD(v, m_Tint);
        KIVO_FIELD(v, m_Size);
        KIVO_FIELD(v, m_Turn);
        KIVO_FIELD(v, m_Alpha);
        KIVO_FIELD(v, m_Fill);
        KIVO_FIELD(v, m_Order);
        KIVO_FIELD(v, m_FlipX);
        KIVO_FIELD(v, m_FlipY);
        KIVO_FIELD(v, m_Owner);
        KIVO_FIELD(v, m_Steps);
    }
};
KIVO_COMPONENT(SceneBenchB);

class SceneBenchC : public Component {
public:
    double m_Time = 0;
    float m_Min = 0, m_Max = 1, m_Value = 0.5f;
    int m_Count = 3, m_Kind = 1;
    bool m_Loop = true;
    Rect m_Area{0, 0, 1, 1};
    glm::vec4 m_Extra{0};
    Ref<SceneObject> m_Anchor;
    void Fields(FieldVisitor& v) override {
        KIVO_FIELD(v, m_Time);
        KIVO_FIELD(v, m_Min);
        KIVO_FIELD(v, m_Max);
        KIVO_FIELD(v, m_Value);
        KIVO_FIELD(v, m_Count);
        KIVO_FIELD(v, m_Kind);
        KIVO_FIELD(v, m_Loop);
        KIVO_FIELD(v, m_Area);
        KIVO_FIELD(v, m_Extra);
        KIVO_FIELD(v, m_Anchor);
    }
};
KIVO_COMPONENT(SceneBenchC);

// A 50-object prefab: a root, 7 parts of 6 pieces, each object with the three components and refs
// into its own tree.
std::string PrefabText() {
    // Builds one object's JSON. The target goes into both m_Target and m_Owner, so it must lead to
    // an object with a SceneBenchA, which all fifty here have. Strings go in unescaped, so names
    // must hold no quotes or backslashes. With no children the key is left out.
    auto object = [](const std::string& name, const std::string& target, const std::string& children) {
        return "{\"name\": \"" + name + "\", \"position\": [0.5, 0.25, 0], \"components\": [" +
               "{\"type\": \"SceneBenchA\", \"m_Speed\": 2, \"m_Target\": \"" + target +
               "\", \"m_Label\": \"" + name +
               "\"}, {\"type\": \"SceneBenchB\", \"m_Tint\": [1, 0.5, 0.5, 1], \"m_Owner\": \"" + target +
               "\"}, {\"type\": \"SceneBenchC\", \"m_Anchor\": \".\"}]" +
               (children.empty() ? "" : ", \"children\": [" + children + "]") + "}";
    };
    std::string parts;
    // Piece0 to Piece5 repeat under each part, but the refs name just the part, so the repeats do
    // no harm. The objects come to 1 + 7 + 7 * 6 = 50, a number the benchmark's counter repeats by
    // hand.
    for (int p = 0; p < 7; ++p) {
        std::string part = "Part" + std::to_string(p);
        std::string pieces;
        for (int k = 0; k < 6; ++k)
            pieces += (k ? ", " : "") + object("Piece" + std::to_string(k), part, "");
        parts += (p ? ", " : "") + object(part, ".", pieces);
    }
    return object("Prop", ".", parts);
}

// The text is parsed once, before the loop, so the time is that of cloning an already built
// prefab.
void BM_InstantiatePrefab50(benchmark::State& state) {
    LogCapture::SetEcho(false);
    World w;
    w.MakeCurrent();
    auto prefab = Prefab::FromString(PrefabText(), "BenchProp", "BenchProp.json");
    if (!prefab->Valid()) {
        state.SkipWithError(prefab->Error().c_str());
        return;
    }
    SceneObject* room = w.CreateObject("Room");
    for (auto _ : state) {
        SceneObject* clone = Instantiate(*prefab, room);
        benchmark::DoNotOptimize(clone);
        // The clone is destroyed and the world stepped off the clock, so neither is timed and
        // clones do not pile up under Room.
        state.PauseTiming();
        Destroy(clone);
        w.Step(1 / 60.f);
        state.ResumeTiming();
    }
    state.counters["objects"] = 50;
}
BENCHMARK(BM_InstantiatePrefab50)->Unit(benchmark::kMicrosecond);

// 2,000 objects: 40 rooms of 49 props (one prop in seven is an instance of a small prefab), every
// prop with two components and a ref to its room.
std::string SceneText() {
    std::string s = "{\"objects\": [";
    for (int r = 0; r < 40; ++r) {
        std::string room = "Room" + std::to_string(r);
        s += (r ? ", " : "") + std::string("{\"name\": \"") + room + "\", \"position\": [" +
             std::to_string(r * 36) + ", 0, 0], \"children\": [";
        for (int k = 0; k < 49; ++k) {
            std::string name = "Prop" + std::to_string(k);
            s += k ? ", " : "";
            // True for k = 6, 13 and so on to 48: seven props a room, 280 in all, against 1,680
            // written out in full. An instance overrides m_Target alone and takes its components
            // from BenchSmall, which must be registered before the load.
            if (k % 7 == 6) {
                s += "{\"prefab\": \"BenchSmall\", \"name\": \"" + name + "\", \"position\": [" +
                     std::to_string(k) +
                     ", 1, 0], \"overrides\": {\"\": {\"SceneBenchA\": {\"m_Target\": \"" + room + "\"}}}}";
                continue;
            }
            s += "{\"name\": \"" + name + "\", \"tag\": \"Food\", \"layer\": 3, \"position\": [" +
                 std::to_string(k) + ", 1.5, 0], \"rotation\": [0, 0, 15], \"components\": [" +
                 "{\"type\": \"SceneBenchA\", \"m_Speed\": 2.5, \"m_Floor\": 1, \"m_Offset\": [0, 0.2, 0], "
                 "\"m_Target\": \"" +
                 room + "\", \"m_Label\": \"" + name + "\"}, " +
                 "{\"type\": \"SceneBenchB\", \"m_Tint\": [1, 0.8, 0.6, 1], \"m_Size\": [1, 2], "
                 "\"m_Order\": " +
                 std::to_string(k) + ", \"m_Owner\": \"" + room + "/" + name +
                 "\", \"m_Steps\": [0, 0.5, 1]}]}";
        }
        s += "], \"components\": [{\"type\": \"SceneBenchC\", \"m_Anchor\": \"" + room + "\"}]}";
    }
    return s + "]}";
}

// The text is built once, but the loader gets it as a string on each pass, so parsing is part of
// the time here, unlike in the prefab benchmark.
void BM_LoadScene2000(benchmark::State& state) {
    LogCapture::SetEcho(false);
    AssetDatabase::Add(
        Prefab::kAssetKind, "BenchSmall",
        Prefab::FromString(R"({"components": [{"type": "SceneBenchA"}, {"type": "SceneBenchB"}]})",
                           "BenchSmall", "BenchSmall.json"));
    const std::string text = SceneText();
    World w;
    w.MakeCurrent();
    for (auto _ : state) {
        LoadResult res = SceneLoader::LoadString(w, text, "bench.json");
        if (!res) {
            // Google Benchmark wants the loop left after an error; break rather than return still
            // reaches ClearCache at the end.
            state.SkipWithError(res.error.c_str());
            break;
        }
        state.PauseTiming();
        // Emptied off the clock, so each load starts from an empty world with no rooms of the same
        // names left from the last pass.
        w.Clear();
        state.ResumeTiming();
    }
    state.counters["objects"] = 40 * 50;
    state.counters["bytes"] = (double)text.size();
    // The asset database is static, so BenchSmall would otherwise remain for the benchmarks that
    // run after this one.
    AssetDatabase::ClearCache();
}
BENCHMARK(BM_LoadScene2000)->Unit(benchmark::kMillisecond);

} // namespace
