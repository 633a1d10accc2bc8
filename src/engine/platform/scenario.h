#pragma once
// Scripted sessions: timed steps of touches, keys, waits and checks run against a headless world.
// The command line (`kivo --headless --script FILE`) and the scenario tests use the same runner.
#include <functional>
#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/platform/headless.h"

namespace engine {

/// What the runner needs from the rest of the engine; main() and tests fill it in.
struct ScenarioHost {
    /// Screen pixels (bottom-left origin) of an object's position as the main camera sees it.
    std::function<std::optional<glm::vec2>(SceneObject&)> screenPointOf;
    /// Writes a PNG of the current frame; returns an error text or "".
    std::function<std::string(const std::string& path)> screenshot;
    /// The object's dumped state (as in --dump-state) for conditions.
    std::function<nlohmann::json(SceneObject&)> objectState;
};

struct ScenarioResult {
    bool ok = true;
    std::string error; // names the step: "step 3 (touch up): ..."
    int framesRun = 0;
};

class ScenarioRunner {
public:
    ScenarioRunner(HeadlessRuntime& runtime, ScenarioHost host);
    /// Parses a script; a malformed one is an error naming the step.
    ScenarioResult Run(const nlohmann::json& script);
    ScenarioResult RunFile(const std::string& path);

    /// Reads a value from an object's state: "active", "position.x", "components.CameraControll.m_CurrentFloor".
    static std::optional<nlohmann::json> Lookup(const nlohmann::json& state, const std::string& path);

private:
    std::optional<std::string> RunStep(const nlohmann::json& step);
    std::optional<std::string> PointOf(const nlohmann::json& step, glm::vec2& out);
    HeadlessRuntime& m_Runtime;
    ScenarioHost m_Host;
    glm::vec2 m_LastPoint[10] = {};
    int m_Frames = 0;
};

} // namespace engine
