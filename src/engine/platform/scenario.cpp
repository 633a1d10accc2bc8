/*
 * Plays a JSON script against a headless runtime: it presses, waits, checks and records, and stops
 * at the first step that fails. Run sends each step through Classify, which settles its kind and
 * refuses stray keys, and then to RunStep, which acts on it or passes it to a helper such as
 * RunTap. Errors travel back as optional texts, where empty means success, and Run adds the step's
 * number and kind. Game time passes only through RunFrames, which also takes the record samples
 * and stops once the game has asked to quit.
 */
#include "engine/platform/scenario.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>

#include "engine/audio/audio_source.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/platform/host_services.h"
#include "engine/render/camera.h"
#include "engine/render/render_module.h"
#include "engine/scene/json_fields.h"
#include "engine/scene/state_dump.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_module.h"

namespace engine {

// The lambda keeps a reference to `render`, so the module must outlive the host. No screenshot
// function is set, so screenshot steps end in an error with this host.
ScenarioHost MainCameraHost(RenderModule& render) {
    ScenarioHost host;
    host.screenPointOf = [&render](SceneObject& o) -> std::optional<glm::vec2> {
        // The camera is looked up on each call, so a change of main camera during the script is
        // followed.
        const Camera* cam = render.MainCamera();
        if (!cam) return std::nullopt;
        const glm::vec3 p = cam->WorldToScreenPoint(o.Position());
        return glm::vec2(p.x, p.y);
    };
    host.objectState = [](SceneObject& o) { return DumpObject(o); };
    return host;
}
using json = nlohmann::json;

namespace {

using Error = std::optional<std::string>;

/// Each step kind with the other keys it takes. A key outside its row is an error, so a misspelt
/// "fingr" or "timout" cannot quietly fall back to a default.
struct StepKind {
    const char* name;
    std::vector<std::string_view> extraKeys;
};
// Classify and KindList both read this table. A new kind needs a row here and a branch in RunStep;
// with the row alone the step would do nothing and count as passed.
const std::vector<StepKind>& StepKinds() {
    static const std::vector<StepKind> kinds = {
        {"wait", {}},
        {"frames", {}},
        {"touch", {"finger", "at", "object", "offset"}},
        {"drag", {"finger", "seconds", "hold"}},
        {"tap", {"finger"}},
        {"key", {}},
        {"until", {"timeout"}},
        {"expect", {}},
        {"expectLog", {}},
        {"expectSound", {}},
        {"set", {}},
        {"record", {}},
        {"screenshot", {}},
        {"log", {}},
    };
    return kinds;
}

std::string KindList() {
    std::string s;
    for (const StepKind& k : StepKinds())
        s += std::string(s.empty() ? "" : ", ") + k.name;
    return s;
}

/// Finds the step's kind and checks its keys; the kind is "" when there is none to name.
Error Classify(const json& step, std::string& kind) {
    // The kind stays empty until one is settled, and Run then leaves the name out of its message.
    kind.clear();
    if (!step.is_object()) return "a step is an object such as {\"wait\": 1}, got " + json_util::Quote(step);
    const StepKind* found = nullptr;
    for (const StepKind& k : StepKinds()) {
        // The loop goes on after the first match, so {"wait": 1, "frames": 2} is refused instead
        // of one kind winning by table order.
        if (!step.contains(k.name)) continue;
        if (found)
            return std::string("a step has one kind, this one has \"") + found->name + "\" and \"" + k.name +
                   "\"";
        found = &k;
    }
    if (!found) return "unknown step (" + KindList() + ")";
    kind = found->name;
    for (const auto& [key, value] : step.items()) {
        if (key == kind ||
            std::find(found->extraKeys.begin(), found->extraKeys.end(), key) != found->extraKeys.end())
            continue;
        std::string allowed;
        for (auto k : found->extraKeys)
            allowed += std::string(allowed.empty() ? "" : ", ") + std::string(k);
        return "unknown key \"" + key + "\" for a " + kind + " step" +
               (allowed.empty() ? std::string(" (it takes none)") : " (" + allowed + ")");
    }
    return std::nullopt;
}

/// `obj[key]` as a number within [lo, hi]. Missing: `fallback` when given, else an error.
Error Number(const json& obj, const char* key, double lo, double hi, double& out,
             std::optional<double> fallback = std::nullopt) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        // The fallback is handed out without the range check, so callers must pass one that fits.
        if (!fallback) return std::string("needs \"") + key + "\"";
        out = *fallback;
        return std::nullopt;
    }
    if (!it->is_number()) return std::string("\"") + key + "\" takes a number, got " + json_util::Quote(*it);
    const double v = it->get<double>();
    // Written as a negated "inside" test so that a NaN, which fails every comparison, is refused
    // too.
    if (!(v >= lo && v <= hi)) {
        std::ostringstream s;
        s << "\"" << key << "\" must be from " << lo << " to " << hi << ", got " << json_util::Quote(*it);
        return s.str();
    }
    out = v;
    return std::nullopt;
}

/// A whole number within [lo, hi] (2.0 is fine, 2.5 is not).
Error Whole(const json& obj, const char* key, long lo, long hi, long& out,
            std::optional<long> fallback = std::nullopt) {
    double v = 0;
    if (auto err = Number(obj, key, double(lo), double(hi), v,
                          fallback ? std::optional<double>(double(*fallback)) : std::nullopt))
        return err;
    // A fallback is whole already, so reaching the message means the key exists. That matters
    // because a const json must not be indexed with a missing key.
    if (v != std::floor(v))
        return std::string("\"") + key + "\" takes a whole number, got " + json_util::Quote(obj[key]);
    out = long(v);
    return std::nullopt;
}

Error String(const json& obj, const char* key, std::string& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return std::string("needs \"") + key + "\"";
    if (!it->is_string()) return std::string("\"") + key + "\" takes a text, got " + json_util::Quote(*it);
    out = it->get<std::string>();
    return std::nullopt;
}

Error Bool(const json& obj, const char* key, bool& out, bool fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        out = fallback;
        return std::nullopt;
    }
    if (!it->is_boolean())
        return std::string("\"") + key + "\" takes true or false, got " + json_util::Quote(*it);
    out = it->get<bool>();
    return std::nullopt;
}

Error Point(const json& v, const char* what, glm::vec2& out) {
    // The size is tested before v[0] and v[1] are touched; the order of these conditions must
    // stay.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        return std::string("\"") + what + "\" must be [x, y] in screen pixels, got " + json_util::Quote(v);
    const double x = v[0].get<double>(), y = v[1].get<double>();
    // Screens are a few thousand pixels; far beyond that a float loses the pixel.
    constexpr double kFar = 1e6;
    // Checked as doubles, before the narrowing to float below can lose anything.
    if (std::abs(x) > kFar || std::abs(y) > kFar)
        return std::string("\"") + what + "\" lies too far off the screen: " + json_util::Quote(v);
    out = {float(x), float(y)};
    return std::nullopt;
}

/// Keys of a JSON object other than `allowed`, as an error.
Error OnlyKeys(const json& obj, const char* what, std::initializer_list<std::string_view> allowed,
               const char* noun = "key") {
    // Without this test a list or a number would reach the loop over items, where keys mean
    // nothing.
    if (!obj.is_object()) return std::string(what) + " takes an object, got " + json_util::Quote(obj);
    for (const auto& [key, value] : obj.items())
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
            std::string list;
            for (auto k : allowed)
                list += std::string(list.empty() ? "" : ", ") + std::string(k);
            return std::string("unknown ") + noun + " \"" + key + "\" in " + what + " (" + list + ")";
        }
    return std::nullopt;
}

/// Frames for `seconds` of game time, rounded to the nearest frame.
long FramesFor(double seconds, float frameTime) {
    // At 60 frames a second 0.02 s is 1.2 frames and gives 1; 0.005 s is 0.3 frames and gives
    // none.
    return std::lround(seconds / double(frameTime));
}

// Climbs from `hit` through its parents, so a null `hit` gives false and the object itself counts.
bool IsSelfOrBelow(const SceneObject* hit, const SceneObject* o) {
    for (; hit; hit = hit->Parent())
        if (hit == o) return true;
    return false;
}

} // namespace

ScenarioRunner::ScenarioRunner(HeadlessRuntime& runtime, ScenarioHost host)
    : m_Runtime(runtime), m_Host(std::move(host)) {}

// Failures to read or parse return before any step has run, with 0 frames. A failure inside Run
// keeps its frame count and exit code and only gains the path in front.
ScenarioResult ScenarioRunner::RunFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {false, "script " + path + ": cannot be read", 0, {}};
    std::stringstream text;
    text << in.rdbuf();
    json script;
    std::string error;
    if (!ReadJson(text.str(), script, error)) return {false, "script " + path + ": " + error, 0, {}};
    ScenarioResult r = Run(script);
    if (!r.ok) r.error = "script " + path + ": " + r.error;
    return r;
}

std::optional<std::string> ReadScenarioStart(const json& script, ScenarioStart& out) {
    out = ScenarioStart{};
    // A bare list of steps can carry no start values, so it yields the defaults. Run itself acts
    // on neither "scene" nor "settings"; the caller has to apply what this returns.
    if (!script.is_object()) return std::nullopt;
    if (auto err = OnlyKeys(script, "the script", {"about", "steps", "scene", "settings", "expectExit"}))
        return err;
    if (script.contains("scene"))
        if (auto err = String(script, "scene", out.scene)) return err;
    if (script.contains("settings")) {
        if (!script["settings"].is_object())
            return "\"settings\" takes an object {\"key\": value}, got " +
                   json_util::Quote(script["settings"]);
        out.settings = script["settings"];
    }
    return std::nullopt;
}

ScenarioResult ScenarioRunner::Run(const json& script) {
    ScenarioResult r;
    // Both forms end in one pointer: the script itself when it is a list, or its "steps" member.
    const json* steps = script.is_array() ? &script : nullptr;
    if (script.is_object() && script.contains("steps")) steps = &script["steps"];
    if (!steps || !steps->is_array())
        return {false, "a script is a list of steps, or an object with \"steps\"", 0, {}};
    // Read before the first step, so a bad value stops the script before any frame has run.
    std::optional<long> expectExit;
    if (script.is_object() && script.contains("expectExit")) {
        long code = 0;
        if (auto err = Whole(script, "expectExit", 0, 255, code)) return {false, *err, 0, {}};
        expectExit = code;
    }
    int i = 0;
    for (const json& step : *steps) {
        // Tested before the count goes up, so `i` stays at the last step that started, which is
        // the one the exit message below names.
        if (QuitRequested()) break;
        ++i;
        std::string kind;
        Error err = Classify(step, kind);
        if (!err) {
            try {
                err = RunStep(kind, step);
            } catch (const std::exception& e) {
                // Every value is checked before use; this is the last line, so a slip is a named error.
                err = std::string("malformed step: ") + e.what();
            }
        }
        if (err) {
            if (QuitRequested()) break; // the game left mid-step: what the step waited for is moot
            r.ok = false;
            r.error = "step " + std::to_string(i) + (kind.empty() ? "" : " (" + kind + ")") + ": " + *err;
            break;
        }
    }
    r.framesRun = m_Frames;
    r.exitCode = QuitRequested();
    // A failed step keeps its own error; the exit code is judged only when the steps went well.
    // Leaving without "expectExit" is a failure even with code 0.
    if (r.ok && r.exitCode && !expectExit) {
        r.ok = false;
        r.error = "the game left with exit code " + std::to_string(*r.exitCode) + " after step " +
                  std::to_string(i) + " (a script that expects it says \"expectExit\")";
    } else if (r.ok && expectExit && r.exitCode != int(*expectExit)) {
        // An empty exitCode compares unequal to every number, so a game that never left ends up
        // here as well.
        r.ok = false;
        r.error = "expected the game to leave with exit code " + std::to_string(*expectExit) +
                  (r.exitCode ? ", it left with " + std::to_string(*r.exitCode) : ", it did not leave");
    }
    return r;
}

// Steps must pass time through here and not through the runtime directly, or the records would
// miss frames and a quit would go unnoticed. The frame in which the game asks to quit is still
// counted and sampled; the ones after it are not run.
void ScenarioRunner::RunFrames(long n) {
    for (long k = 0; k < n && !QuitRequested(); ++k) {
        m_Runtime.StepFrame();
        ++m_Frames;
        Sample();
    }
}

// The path is not looked up here, so the object may appear later. Samples start with the next
// frame.
void ScenarioRunner::AddRecord(std::string path, std::string field) {
    m_Records.push_back({std::move(path), std::move(field)});
}

void ScenarioRunner::Sample() {
    if (m_Records.empty()) return;
    const TimeState& t = m_Runtime.GetWorld().GetTime();
    for (Record& rec : m_Records) {
        // Stays null when the object or the field is missing, so a record gets one entry per frame
        // regardless. An object that appears in the third frame gives null, null, then its value.
        json value = nullptr;
        if (SceneObject* o = m_Runtime.GetWorld().Find(rec.object); o && m_Host.objectState)
            if (auto v = Lookup(m_Host.objectState(*o), rec.field)) value = std::move(*v);
        rec.values.push_back(
            {{"frame", t.frameCount}, {"time", json_util::Tidy(float(t.time))}, {"value", std::move(value)}});
    }
}

json ScenarioRunner::Records() const {
    json out = json::array();
    for (const Record& rec : m_Records)
        out.push_back({{"object", rec.object}, {"field", rec.field}, {"values", rec.values}});
    return out;
}

Error ScenarioRunner::PointOf(const json& step, glm::vec2& out) {
    // Catches a drag end written as a bare [x, y]. Unknown keys are not looked for, because for a
    // touch `step` is the whole step; the drag branch checks its ends itself.
    if (!step.is_object())
        return "a point is {\"at\": [x, y]} or {\"object\": PATH}, got " + json_util::Quote(step);
    if (step.contains("at") && step.contains("object")) return "takes \"at\" or \"object\", not both";
    if (step.contains("at")) {
        if (step.contains("offset")) return "\"offset\" goes with \"object\"; \"at\" is the point itself";
        return Point(step["at"], "at", out);
    }
    if (step.contains("object")) {
        std::string path;
        if (auto err = String(step, "object", path)) return err;
        SceneObject* o = m_Runtime.GetWorld().Find(path);
        if (!o) return "no object at \"" + path + "\"";
        if (!m_Host.screenPointOf) return "this runner cannot place touches on objects";
        auto p = m_Host.screenPointOf(*o);
        if (!p) return "object \"" + path + "\" has no screen point (no main camera)";
        // The offset is in screen pixels and is added after the projection: an object at (640,
        // 360) with offset [10, -5] is touched at (650, 355).
        out = *p;
        if (step.contains("offset")) {
            glm::vec2 off;
            if (auto err = Point(step["offset"], "offset", off)) return err;
            out += off;
        }
        return std::nullopt;
    }
    return "needs \"at\" or \"object\"";
}

Error ScenarioRunner::RunStep(const std::string& kind, const json& step) {
    const float frameTime = m_Runtime.Options().frameTime;
    long finger = 0;
    // Classify has already refused "finger" on kinds that do not take it. The range has to be
    // checked here because the number indexes m_LastPoint below.
    if (step.contains("finger"))
        if (auto err = Whole(step, "finger", 0, kScenarioFingers - 1, finger)) return err;

    if (kind == "wait") {
        double s = 0;
        if (auto err = Number(step, "wait", 0, kMaxScenarioSeconds, s)) return err;
        // A wait of 0 runs no frame at all, so the next step sees the same state.
        RunFrames(FramesFor(s, frameTime));
    } else if (kind == "frames") {
        long n = 0;
        if (auto err = Whole(step, "frames", 0, kMaxScenarioFrames, n)) return err;
        RunFrames(n);
    } else if (kind == "touch") {
        std::string phase;
        if (auto err = String(step, "touch", phase)) return err;
        if (phase != "down" && phase != "move" && phase != "up")
            return "unknown touch phase \"" + phase + "\" (down, move, up)";
        // An "up" without a place lifts the finger where this script last put it. "down" and
        // "move" must name their point.
        glm::vec2 p = m_LastPoint[finger];
        if (phase != "up" || step.contains("at") || step.contains("object"))
            if (auto err = PointOf(step, p)) return err;
        m_LastPoint[finger] = p;
        if (phase == "down")
            m_Runtime.TouchDown(int(finger), p);
        else if (phase == "move")
            m_Runtime.TouchMove(int(finger), p);
        else
            m_Runtime.TouchUp(int(finger), p);
        // One frame per phase lets the game see a down before the move or up that follows it.
        RunFrames(1);
    } else if (kind == "drag") {
        // A touch that goes down, moves in even steps and lifts: {"drag": {"from":…, "to":…}, "seconds": 0.5}
        const json& d = step["drag"];
        if (auto err = OnlyKeys(d, "\"drag\"", {"from", "to"})) return err;
        if (!d.contains("from")) return "\"drag\" needs \"from\"";
        if (!d.contains("to")) return "\"drag\" needs \"to\"";
        // PointOf would pass over a misspelt key, so it is caught here. An end that is not an
        // object is left to PointOf, which has the clearer message.
        for (const char* end : {"from", "to"})
            if (d[end].is_object())
                if (auto err = OnlyKeys(d[end], end, {"at", "object", "offset"})) return err;
        glm::vec2 a, b;
        // Both ends are fixed before the finger goes down, so a drag does not follow an object
        // that moves meanwhile. All the values are read first too, so a bad one cannot leave a
        // finger pressed.
        if (auto err = PointOf(d["from"], a)) return "from: " + *err;
        if (auto err = PointOf(d["to"], b)) return "to: " + *err;
        double seconds = 0;
        bool hold = false;
        if (auto err = Number(step, "seconds", 0, kMaxScenarioSeconds, seconds, 0.5)) return err;
        if (auto err = Bool(step, "hold", hold, false)) return err;
        // At least one move is made, so a drag of 0 s still jumps straight to its end.
        const long n = std::max(1L, long(seconds / frameTime));
        m_Runtime.TouchDown(int(finger), a);
        RunFrames(1);
        for (long k = 1; k <= n; ++k) {
            // Counting from 1 to n makes the last move land on the end point: from x = 100 to 200
            // with n = 4 the moves go to 125, 150, 175 and 200.
            m_Runtime.TouchMove(int(finger), a + (b - a) * (float(k) / float(n)));
            RunFrames(1);
        }
        if (!hold) {
            m_Runtime.TouchUp(int(finger), b);
            RunFrames(1);
        }
        // Also set when the finger is held, so that a later {"touch": "up"} without a place lifts
        // it at the end of the drag.
        m_LastPoint[finger] = b;
    } else if (kind == "tap") {
        return RunTap(step);
    } else if (kind == "key") {
        std::string k;
        // An unknown name returns before a frame runs. "Back" queues two keys, Back and then
        // Escape, for the same frame.
        if (auto err = String(step, "key", k)) return err;
        if (k == "Escape")
            m_Runtime.PressKey(Key::Escape);
        else if (k == "Back")
            m_Runtime.PressKey(Key::Back), m_Runtime.PressKey(Key::Escape);
        else if (k == "F1")
            m_Runtime.PressKey(Key::F1);
        else if (k == "Space")
            m_Runtime.PressKey(Key::Space);
        else
            return "unknown key \"" + k + "\" (Escape, Back, F1, Space)";
        RunFrames(1);
    } else if (kind == "until" || kind == "expect") {
        return RunCondition(step, kind == "until");
    } else if (kind == "expectLog") {
        return RunExpectLog(step);
    } else if (kind == "expectSound") {
        return RunExpectSound(step);
    } else if (kind == "set") {
        return RunSet(step);
    } else if (kind == "record") {
        const json& rec = step["record"];
        if (auto err = OnlyKeys(rec, "\"record\"", {"object", "field"})) return err;
        std::string path, field;
        if (auto err = String(rec, "object", path)) return err;
        if (auto err = String(rec, "field", field)) return err;
        // No frame runs for this step, and an object that does not exist is no error.
        AddRecord(path, field);
    } else if (kind == "screenshot") {
        std::string path;
        if (auto err = String(step, "screenshot", path)) return err;
        if (!m_Host.screenshot) return "screenshots need the renderer";
        // The host answers with an empty text when the screenshot worked and with the reason when
        // it did not.
        std::string err = m_Host.screenshot(path);
        if (!err.empty()) return err;
    } else if (kind == "log") {
        std::string text;
        if (auto err = String(step, "log", text)) return err;
        Log("scenario: " + text);
    }
    return std::nullopt;
}

// Serves both kinds: "expect" looks once, "until" looks again after each frame until its time is
// up. With none of the comparing keys given, it is enough that the object and the field exist.
Error ScenarioRunner::RunCondition(const json& step, bool waits) {
    const json& c = waits ? step["until"] : step["expect"];
    if (auto err = OnlyKeys(
            c, waits ? "\"until\"" : "\"expect\"",
            {"object", "field", "equals", "notEquals", "above", "below", "tolerance", "mayBeMissing"},
            "condition key"))
        return err;
    std::string path, field;
    if (auto err = String(c, "object", path)) return err;
    if (auto err = String(c, "field", field)) return err;
    double tolerance = 0, above = 0, below = 0, timeout = 0;
    bool mayBeMissing = false;
    if (auto err = Number(c, "tolerance", 0, 1e30, tolerance, 1e-4)) return err;
    if (c.contains("above"))
        if (auto err = Number(c, "above", -1e30, 1e30, above)) return err;
    if (c.contains("below"))
        if (auto err = Number(c, "below", -1e30, 1e30, below)) return err;
    if (auto err = Bool(c, "mayBeMissing", mayBeMissing, false)) return err;
    if (auto err = Number(step, "timeout", 0, kMaxScenarioSeconds, timeout, 10.0)) return err;
    // For "expect" this is 0, so the first look is also the last. "until" looks before its first
    // frame too, so a condition that already holds takes no time.
    const long maxFrames = waits ? long(timeout / m_Runtime.Options().frameTime) : 0;
    if (!m_Host.objectState) return "this runner cannot read object state";
    std::string last = "nothing";
    for (long k = 0;; ++k) {
        SceneObject* o = m_Runtime.GetWorld().Find(path);
        if (!o && !mayBeMissing) {
            if (k >= maxFrames) return "no object at \"" + path + "\"";
        } else if (o) {
            auto v = Lookup(m_Host.objectState(*o), field);
            // Unlike a missing object, which "until" waits for, a missing field ends the step at
            // once.
            if (!v) return "object \"" + path + "\" has no field \"" + field + "\"";
            // Kept as text so that the failure message can show the last value seen.
            last = v->dump();
            bool match = true;
            if (c.contains("equals")) {
                const json& e = c["equals"];
                // Two numbers match within the tolerance: with the default 1e-4, 1.00005 equals 1.
                // Anything else, numbers inside a list included, has to be equal exactly.
                match = (e.is_number() && v->is_number())
                            ? std::abs(e.get<double>() - v->get<double>()) <= tolerance
                            : *v == e;
            }
            // No tolerance here: 1.00005 counts as different from 1, although "equals" accepts it.
            if (c.contains("notEquals")) match = match && *v != c["notEquals"];
            // The bounds themselves are outside, so above 1 with below 3 accepts 2 but neither 1
            // nor 3. A value that is not a number fails both tests.
            if (c.contains("above")) match = match && v->is_number() && v->get<double>() > above;
            if (c.contains("below")) match = match && v->is_number() && v->get<double>() < below;
            if (match) break;
        }
        if (k >= maxFrames) {
            std::ostringstream s;
            if (waits)
                s << "timed out after " << timeout << " s";
            else
                s << "check failed";
            s << ": \"" << path << "\" " << field << " is " << last;
            return s.str();
        }
        // After a quit this steps nothing, so an unmet condition soon runs out of tries and
        // returns an error, which Run drops in favour of the exit code.
        RunFrames(1);
    }
    return std::nullopt;
}

namespace {

/// How many matches a check wants: "count" exactly, or "atLeast" / "atMost" (a range); neither: at
/// least one.
struct Wanted {
    // Stands for "no upper limit" and is also the largest number a script may give. Describe
    // compares with it to choose its wording.
    static constexpr long kMany = 1L << 30;
    // A count of -1 means none was given. Only Describe looks at it; Holds works from the range
    // alone.
    long count = -1, atLeast = 1, atMost = kMany;

    bool Holds(long seen) const { return seen >= atLeast && seen <= atMost; }
    std::string Describe() const {
        // The order matters, since an exact count also fills the range. A range of 0 to 2 reads
        // "at most 2", and 1 to 3 reads "1 to 3".
        return count >= 0        ? "exactly " + std::to_string(count)
               : atMost == kMany ? "at least " + std::to_string(atLeast)
               : atLeast == 0    ? "at most " + std::to_string(atMost)
                                 : std::to_string(atLeast) + " to " + std::to_string(atMost);
    }
};

Error ReadWanted(const json& c, Wanted& w) {
    if (c.contains("count")) {
        if (c.contains("atLeast") || c.contains("atMost"))
            return "\"count\" goes alone, without \"atLeast\" or \"atMost\"";
        if (auto err = Whole(c, "count", 0, Wanted::kMany, w.count)) return err;
        // An exact count becomes a range with equal ends, so Holds needs no case of its own.
        w.atLeast = w.atMost = w.count;
        return std::nullopt;
    }
    if (c.contains("atMost")) w.atLeast = 0; // "at most 2" alone allows none
    // The fallback is the lower limit as it stands: 1 by default, or 0 when "atMost" was given.
    if (auto err = Whole(c, "atLeast", 0, Wanted::kMany, w.atLeast, w.atLeast)) return err;
    return Whole(c, "atMost", 0, Wanted::kMany, w.atMost, Wanted::kMany);
}

} // namespace

Error ScenarioRunner::RunExpectLog(const json& step) {
    const json& c = step["expectLog"];
    if (auto err = OnlyKeys(c, "\"expectLog\"", {"contains", "count", "atLeast", "atMost", "level"}))
        return err;
    std::string text, level = "any";
    if (auto err = String(c, "contains", text)) return err;
    // An empty text is found in every line, so the check would count the whole log.
    if (text.empty()) return "\"contains\" takes a text that is not empty";
    if (c.contains("level")) {
        if (auto err = String(c, "level", level)) return err;
        if (level != "plain" && level != "warning")
            return "\"level\" is \"plain\" or \"warning\", got \"" + level + "\"";
    }
    Wanted wanted;
    if (auto err = ReadWanted(c, wanted)) return err;
    long seen = 0;
    // Goes through all the captured lines, not just those since the previous step, so a repeated
    // check counts the old ones again.
    for (const LogLine& l : LogCapture::Lines()) {
        if (level == "plain" && l.level != LogLevel::Plain) continue;
        if (level == "warning" && l.level != LogLevel::Warning) continue;
        // A line that holds the text twice counts once.
        if (l.text.find(text) != std::string::npos) ++seen;
    }
    if (wanted.Holds(seen)) return std::nullopt;
    return std::string("the log has ") + std::to_string(seen) +
           (level == "any" ? " lines" : " " + level + " lines") + " containing \"" + text + "\", wanted " +
           wanted.Describe();
}

Error ScenarioRunner::RunExpectSound(const json& step) {
    const json& c = step["expectSound"];
    if (auto err = OnlyKeys(c, "\"expectSound\"", {"clip", "count", "atLeast", "atMost"})) return err;
    std::string text;
    if (auto err = String(c, "clip", text)) return err;
    if (text.empty()) return "\"clip\" takes a text that is not empty";
    Wanted wanted;
    if (auto err = ReadWanted(c, wanted)) return err;
    // This is the list of clips that were started, so a sound that has since ended can still
    // count.
    const std::vector<PlayRecord>& started = AudioModule::Of(m_Runtime.GetWorld()).Started();
    long seen = 0;
    for (const PlayRecord& r : started)
        if (r.clip.find(text) != std::string::npos) ++seen;
    if (wanted.Holds(seen)) return std::nullopt;
    // The last few started clips show what played instead.
    constexpr size_t kShown = 8;
    std::string last;
    // With 10 clips started the list begins at index 2. The size test comes first because 3 - 8
    // would wrap round in an unsigned type.
    for (size_t i = started.size() > kShown ? started.size() - kShown : 0; i < started.size(); ++i)
        last += (last.empty() ? "" : ", ") + started[i].clip;
    return "the started sounds have " + std::to_string(seen) + " clips named with \"" + text + "\", wanted " +
           wanted.Describe() + " (last started: " + (last.empty() ? std::string("none") : last) + ")";
}

// Taps an element the way a player would: it must be active, on the screen and not covered, or the
// step fails with the reason. The finger goes down and up in separate frames, both at the centre
// found before the press, even if the element moves in between.
Error ScenarioRunner::RunTap(const json& step) {
    const json& t = step["tap"];
    if (auto err = OnlyKeys(t, "\"tap\"", {"ui"})) return err;
    std::string path;
    if (auto err = String(t, "ui", path)) return err;
    long finger = 0;
    if (auto err = Whole(step, "finger", 0, kScenarioFingers - 1, finger, 0)) return err;
    World& w = m_Runtime.GetWorld();
    SceneObject* o = w.Find(path);
    if (!o) return "no object at \"" + path + "\"";
    if (!o->ActiveInHierarchy()) return "\"" + path + "\" is inactive";
    RectTransform* rt = RectTransform::Of(o);
    if (!rt || !rt->RootCanvas())
        return "\"" + path + "\" is not a UI element (no RectTransform under a canvas)";
    UIModule& ui = UIModule::Of(w);
    // Lays the UI out now, so that the rectangle read next reflects changes made since the last
    // frame.
    ui.LayoutAll();
    const Rect r = rt->ScreenRect();
    // A rectangle at (100, 50) of 200 x 80 is tapped at (200, 90).
    const glm::vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    std::ostringstream at;
    at << "(" << centre.x << ", " << centre.y << ")";
    const glm::vec2 screen(float(w.GetInput().screenWidth), float(w.GetInput().screenHeight));
    // The far edges are already outside: on a screen 1280 wide, x = 1279.5 passes and x = 1280
    // does not.
    if (centre.x < 0 || centre.y < 0 || centre.x >= screen.x || centre.y >= screen.y)
        return "the centre of \"" + path + "\" " + at.str() + " lies off the screen";
    SceneObject* hit = ui.Raycast(centre);
    if (!hit) return "nothing of the UI takes a pointer at the centre of \"" + path + "\" " + at.str();
    // A hit on a child, such as the label on a button, counts as the element. A hit on a parent or
    // on anything else means the press would go elsewhere.
    if (!IsSelfOrBelow(hit, o)) return "\"" + hit->Path() + "\" lies over \"" + path + "\" at " + at.str();
    m_Runtime.TouchDown(int(finger), centre);
    RunFrames(1);
    m_Runtime.TouchUp(int(finger), centre);
    RunFrames(1);
    // Lets a later touch "up" without a place use this point.
    m_LastPoint[finger] = centre;
    return std::nullopt;
}

// Writes one field and runs no frame, so an "expect" right after it reads the object before the
// game has stepped with the new value.
Error ScenarioRunner::RunSet(const json& step) {
    const json& s = step["set"];
    if (auto err = OnlyKeys(s, "\"set\"", {"object", "field", "value"})) return err;
    std::string path, field;
    if (auto err = String(s, "object", path)) return err;
    if (auto err = String(s, "field", field)) return err;
    // Tests for the key and not for its content, so an explicit null is passed on to SetValue,
    // while a forgotten "value" is an error.
    if (!s.contains("value")) return "\"set\" needs \"value\"";
    SceneObject* o = m_Runtime.GetWorld().Find(path);
    if (!o) return "no object at \"" + path + "\"";
    if (auto err = SetValue(*o, field, s["value"])) return "\"" + path + "\" " + field + ": " + *err;
    return std::nullopt;
}

} // namespace engine
