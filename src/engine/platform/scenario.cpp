#include <algorithm>
#include "engine/platform/scenario.h"

#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace engine {
using json = nlohmann::json;

ScenarioRunner::ScenarioRunner(HeadlessRuntime& runtime, ScenarioHost host)
    : m_Runtime(runtime), m_Host(std::move(host)) {}

ScenarioResult ScenarioRunner::RunFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {false, "script " + path + " cannot be read", 0};
    try {
        return Run(json::parse(in));
    } catch (const json::parse_error& e) {
        return {false, "script " + path + " is not valid JSON: " + e.what(), 0};
    }
}

ScenarioResult ScenarioRunner::Run(const json& script) {
    ScenarioResult r;
    const json* steps = script.is_array() ? &script : (script.contains("steps") ? &script["steps"] : nullptr);
    if (!steps || !steps->is_array()) return {false, "a script is a list of steps, or an object with \"steps\"", 0};
    int i = 0;
    for (const json& step : *steps) {
        ++i;
        std::string kind = step.is_object() && !step.empty() ? step.begin().key() : "?";
        if (auto err = RunStep(step)) {
            r.ok = false;
            r.error = "step " + std::to_string(i) + " (" + step.dump() + "): " + *err;
            break;
        }
    }
    r.framesRun = m_Frames;
    return r;
}

std::optional<json> ScenarioRunner::Lookup(const json& state, const std::string& path) {
    const json* cur = &state;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '.')) {
        if (cur->is_object() && cur->contains(part)) {
            cur = &(*cur)[part];
        } else if (cur->is_array()) {
            // Component lists are searched by type; vectors by x/y/z.
            const json* found = nullptr;
            for (auto& e : *cur)
                if (e.is_object() && e.value("type", "") == part) found = &e;
            static const char* axes[] = {"x", "y", "z", "w"};
            for (int a = 0; a < 4 && !found; ++a)
                if (part == axes[a] && (int)cur->size() > a) found = &(*cur)[a];
            if (!found) return std::nullopt;
            cur = found;
            if (cur->is_object() && cur->contains("fields")) cur = &(*cur)["fields"];
        } else {
            return std::nullopt;
        }
    }
    return *cur;
}

std::optional<std::string> ScenarioRunner::PointOf(const json& step, glm::vec2& out) {
    if (step.contains("at")) {
        const json& at = step["at"];
        if (!at.is_array() || at.size() != 2 || !at[0].is_number() || !at[1].is_number())
            return "\"at\" must be [x, y] in screen pixels";
        out = {at[0].get<float>(), at[1].get<float>()};
        return std::nullopt;
    }
    if (step.contains("object")) {
        std::string path = step["object"].get<std::string>();
        SceneObject* o = m_Runtime.GetWorld().Find(path);
        if (!o) return "no object at \"" + path + "\"";
        if (!m_Host.screenPointOf) return "this runner cannot place touches on objects";
        auto p = m_Host.screenPointOf(*o);
        if (!p) return "object \"" + path + "\" has no screen point (no main camera)";
        out = *p;
        if (step.contains("offset")) out += glm::vec2(step["offset"][0].get<float>(), step["offset"][1].get<float>());
        return std::nullopt;
    }
    return "needs \"at\" or \"object\"";
}

std::optional<std::string> ScenarioRunner::RunStep(const json& step) {
    if (!step.is_object()) return "a step is an object";
    auto frames = [&](int n) {
        for (int k = 0; k < n; ++k) {
            m_Runtime.StepFrame();
            ++m_Frames;
        }
    };
    try {
        if (step.contains("wait")) {
            float s = step["wait"].get<float>();
            if (s < 0) return "\"wait\" takes seconds >= 0";
            frames((int)(s / m_Runtime.Options().frameTime + 0.5f));
        } else if (step.contains("frames")) {
            int n = step["frames"].get<int>();
            if (n < 0) return "\"frames\" takes a count >= 0";
            frames(n);
        } else if (step.contains("touch")) {
            std::string phase = step["touch"].get<std::string>();
            int finger = step.value("finger", 0);
            if (finger < 0 || finger > 9) return "\"finger\" must be 0..9";
            glm::vec2 p = m_LastPoint[finger];
            if (phase != "up" || step.contains("at") || step.contains("object"))
                if (auto err = PointOf(step, p)) return err;
            m_LastPoint[finger] = p;
            if (phase == "down")
                m_Runtime.TouchDown(finger, p);
            else if (phase == "move")
                m_Runtime.TouchMove(finger, p);
            else if (phase == "up")
                m_Runtime.TouchUp(finger, p);
            else
                return "unknown touch phase \"" + phase + "\" (down, move, up)";
            frames(1);
        } else if (step.contains("drag")) {
            // A touch that goes down, moves in even steps and lifts: {"drag": {"from":…, "to":…}, "seconds": 0.5}
            const json& d = step["drag"];
            glm::vec2 a, b;
            if (auto err = PointOf(d["from"], a)) return "from: " + *err;
            if (auto err = PointOf(d["to"], b)) return "to: " + *err;
            int finger = step.value("finger", 0);
            int n = std::max(1, (int)(step.value("seconds", 0.5f) / m_Runtime.Options().frameTime));
            m_Runtime.TouchDown(finger, a);
            frames(1);
            for (int k = 1; k <= n; ++k) {
                m_Runtime.TouchMove(finger, a + (b - a) * (float(k) / n));
                frames(1);
            }
            if (!step.value("hold", false)) {
                m_Runtime.TouchUp(finger, b);
                frames(1);
            }
            m_LastPoint[finger] = b;
        } else if (step.contains("key")) {
            std::string k = step["key"].get<std::string>();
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
            frames(1);
        } else if (step.contains("until") || step.contains("expect")) {
            const bool waits = step.contains("until");
            const json& c = waits ? step["until"] : step["expect"];
            static const char* const kConditionKeys[] = {"object", "field",     "equals",      "notEquals",
                                                         "above",  "below",     "tolerance",   "mayBeMissing"};
            for (const auto& [key, value] : c.items())
                if (std::find(std::begin(kConditionKeys), std::end(kConditionKeys), key) == std::end(kConditionKeys))
                    return "unknown condition key \"" + key +
                           "\" (object, field, equals, notEquals, above, below, tolerance, mayBeMissing)";
            std::string path = c.at("object").get<std::string>();
            std::string field = c.at("field").get<std::string>();
            float timeout = step.value("timeout", 10.0f);
            int maxFrames = waits ? (int)(timeout / m_Runtime.Options().frameTime) : 0;
            std::string last = "nothing";
            for (int k = 0;; ++k) {
                SceneObject* o = m_Runtime.GetWorld().Find(path);
                if (!o && !c.value("mayBeMissing", false)) {
                    if (k >= maxFrames) return "no object at \"" + path + "\"";
                } else if (o) {
                    if (!m_Host.objectState) return "this runner cannot read object state";
                    auto v = Lookup(m_Host.objectState(*o), field);
                    if (!v) return "object \"" + path + "\" has no field \"" + field + "\"";
                    last = v->dump();
                    bool match = true;
                    if (c.contains("equals")) {
                        const json& e = c["equals"];
                        match = (e.is_number() && v->is_number())
                                    ? std::abs(e.get<double>() - v->get<double>()) <= c.value("tolerance", 1e-4)
                                    : *v == e;
                    }
                    if (c.contains("notEquals")) match = match && *v != c["notEquals"];
                    if (c.contains("above")) match = match && v->is_number() && v->get<double>() > c["above"].get<double>();
                    if (c.contains("below")) match = match && v->is_number() && v->get<double>() < c["below"].get<double>();
                    if (match) break;
                }
                if (k >= maxFrames)
                    return std::string(waits ? "timed out after " + std::to_string(timeout) + " s" : "check failed") +
                           ": \"" + path + "\" " + field + " is " + last;
                frames(1);
            }
        } else if (step.contains("screenshot")) {
            if (!m_Host.screenshot) return "screenshots need the renderer";
            std::string err = m_Host.screenshot(step["screenshot"].get<std::string>());
            if (!err.empty()) return err;
        } else if (step.contains("log")) {
            Log("scenario: " + step["log"].get<std::string>());
        } else {
            return "unknown step (wait, frames, touch, drag, key, until, expect, screenshot, log)";
        }
    } catch (const json::exception& e) {
        return std::string("malformed step: ") + e.what();
    }
    return std::nullopt;
}

} // namespace engine
