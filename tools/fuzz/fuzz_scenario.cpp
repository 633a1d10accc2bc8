// A scenario script's text run against an empty headless world: refused with a named step, or run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/json_read.h"
#include "engine/platform/headless.h"
#include "engine/platform/scenario.h"
#include "engine/scene/state_dump.h"

#include "fuzz_quiet.h"

namespace {

/// Game time one input may ask for. Longer asks are legal but would only make the fuzzer slow;
/// values past the int range still go through, since converting them is what can go wrong.
constexpr double kMaxFrames = 600;
constexpr double kMaxSeconds = 10;
constexpr double kIntRange = 2147483648.0;

bool TooLong(const nlohmann::json& j) {
    if (j.is_array()) {
        for (const auto& e : j)
            if (TooLong(e)) return true;
        return false;
    }
    if (!j.is_object()) return false;
    for (const auto& [key, v] : j.items()) {
        if (v.is_number()) {
            const double d = std::fabs(v.get<double>());
            const double cap = key == "frames"                                           ? kMaxFrames
                               : (key == "wait" || key == "seconds" || key == "timeout") ? kMaxSeconds
                                                                                         : -1;
            if (cap >= 0 && d > cap && d < kIntRange) return true;
        } else if (TooLong(v)) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    static auto runtime = std::make_unique<engine::HeadlessRuntime>();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json script;
    std::string error;
    if (!engine::ReadJson(text, script, error) || TooLong(script)) return 0;
    engine::ScenarioHost host;
    host.screenPointOf = [](engine::SceneObject& o) {
        return std::optional<glm::vec2>(glm::vec2(o.Position()));
    };
    host.screenshot = [](const std::string&) { return std::string("no screenshots while fuzzing"); };
    host.objectState = [](engine::SceneObject& o) { return engine::DumpObject(o); };
    engine::ScenarioRunner runner(*runtime, host);
    runner.Run(script);
    return 0;
}
