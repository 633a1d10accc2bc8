#pragma once
// Scripted sessions: timed steps of touches, taps, keys, waits, settings of fields and checks run
// against a headless world. The command line (`kivo --headless --script FILE`) and the scenario tests
// use the same runner. The step list is in README.md ("Scenario scripts").
#include <functional>
#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/headless.h"

namespace engine {

/// Longest stretch one step may run (wait, until's timeout, a drag): an hour of game time. Anything
/// longer is a mistake in the script, and would hold a test run for good.
inline constexpr double kMaxScenarioSeconds = 3600.0;
/// Most frames one step (or --frames) may run: the hour above at 60 frames a second.
inline constexpr long kMaxScenarioFrames = 216000;
/// Fingers a script may use, 0 to 4: as many as the game follows at once.
inline constexpr int kScenarioFingers = 5;

/// What the runner needs from the rest of the engine; main() and tests fill it in.
struct ScenarioHost {
    /// Screen pixels (bottom-left origin) of an object's position as the main camera sees it.
    std::function<std::optional<glm::vec2>(SceneObject&)> screenPointOf;
    /// Writes a PNG of the current frame; returns an error text or "".
    std::function<std::string(const std::string& path)> screenshot;
    /// The object's dumped state (as in --dump-state) for conditions.
    std::function<nlohmann::json(SceneObject&)> objectState;
};

class RenderModule;

/// A host that places touches where `render`'s main camera shows an object and reads state as
/// --dump-state writes it; it takes no screenshots. `render` must outlive the host.
ScenarioHost MainCameraHost(RenderModule& render);

struct ScenarioResult {
    bool ok = true;
    std::string error; // names the step: "step 3 (touch): ..."
    int framesRun = 0;
    /// Set when the game asked to leave (RequestQuit): the run stopped there with this exit code.
    std::optional<int> exitCode;
};

/// What a script says about its start, besides its steps: {"scene": "Consent", "settings": {...},
/// "expectExit": 0, "steps": [...]}. A bare list of steps says nothing.
struct ScenarioStart {
    /// The scene to start in; "" leaves it to the caller.
    std::string scene;
    /// Keys seeded into the settings store before the scene loads (as --settings does).
    nlohmann::json settings = nlohmann::json::object();
};
/// Reads the start keys of `script` (an unknown top-level key is an error too). Returns the reason
/// when they are malformed.
std::optional<std::string> ReadScenarioStart(const nlohmann::json& script, ScenarioStart& out);

class ScenarioRunner {
public:
    ScenarioRunner(HeadlessRuntime& runtime, ScenarioHost host);
    /// Runs a script (a list of steps, or {"steps": [...]}); stops at the first bad or failing step
    /// with an error naming it by number (from 1) and kind. When the game asks to leave, the run stops
    /// there: a script that says "expectExit": N passes only by leaving with N, any other fails.
    ScenarioResult Run(const nlohmann::json& script);
    /// Reads the file with ReadJson (depth limit, numbers out of range refused) and runs it; errors
    /// start "script PATH: ".
    ScenarioResult RunFile(const std::string& path);

    /// Runs `n` frames, sampling every record after each one; stops early once the game asks to leave.
    void RunFrames(long n);
    /// Records `field` of the object at `path` after every frame from now on.
    void AddRecord(std::string path, std::string field);
    /// [{"object", "field", "values": [{"frame", "time", "value"}]}]; value null while unreadable.
    nlohmann::json Records() const;

    /// Reads a value from an object's state: "active", "position.x",
    /// "components.CameraControll.m_CurrentFloor", "components.AudioSource.enabled"; a list field
    /// ending in ".length" reads its number of entries.
    static std::optional<nlohmann::json> Lookup(const nlohmann::json& state, const std::string& path);
    /// Writes `value` into the object: "active", "position" / "position.x" (world), a component's
    /// "components.Type.enabled" or "components.Type.m_Field(.m_Sub)" read as the scene loader reads it.
    /// Returns the reason when it cannot; nothing is changed then.
    static std::optional<std::string> SetValue(SceneObject& o, const std::string& field,
                                               const nlohmann::json& value);

private:
    struct Record {
        std::string object, field;
        nlohmann::json values = nlohmann::json::array();
    };
    std::optional<std::string> RunStep(const std::string& kind, const nlohmann::json& step);
    std::optional<std::string> RunCondition(const nlohmann::json& step, bool waits);
    std::optional<std::string> RunExpectLog(const nlohmann::json& step);
    std::optional<std::string> RunExpectSound(const nlohmann::json& step);
    std::optional<std::string> RunTap(const nlohmann::json& step);
    std::optional<std::string> RunSet(const nlohmann::json& step);
    std::optional<std::string> PointOf(const nlohmann::json& step, glm::vec2& out);
    void Sample();

    HeadlessRuntime& m_Runtime;
    ScenarioHost m_Host;
    glm::vec2 m_LastPoint[kScenarioFingers] = {};
    std::vector<Record> m_Records;
    int m_Frames = 0;
};

/// Writes the keys of `doc` {"key": value} into the settings store as SeedSettingsFile does; `source`
/// names it in the error.
std::optional<std::string> SeedSettings(const nlohmann::json& doc, const std::string& source);

/// Writes the keys of a JSON file {"key": value} into the settings store, before a scene reads them:
/// whole numbers that fit an int as ints, other numbers that fit a float as floats, texts as strings.
/// Checks every entry first; on any bad one nothing is written and the reason (file, key) comes back.
std::optional<std::string> SeedSettingsFile(const std::string& path);

} // namespace engine
