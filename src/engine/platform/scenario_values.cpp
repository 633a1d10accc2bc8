// Reading and writing object values for scenario scripts, and the settings a run starts with.
#include <cfloat>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/json_read.h"
#include "engine/platform/scenario.h"
#include "engine/scene/json_fields.h"
#include "engine/settings/settings_store.h"

namespace engine {
using json = nlohmann::json;

namespace {

// An empty path gives no parts, and a trailing dot adds none, but a doubled dot leaves an empty
// part: "a..b" becomes "a", "", "b". Callers therefore check for an empty list before they index
// it.
std::vector<std::string> SplitDots(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '.'))
        parts.push_back(part);
    return parts;
}

// Returns 0 to 3, or -1 for any other text. The "w" lets Lookup read a fourth entry of a list;
// SetPosition has to refuse index 3 itself.
int AxisIndex(const std::string& s) {
    static const char* const kAxes[] = {"x", "y", "z", "w"};
    for (int a = 0; a < 4; ++a)
        if (s == kAxes[a]) return a;
    return -1;
}

/// Points the refs a field read collected at their targets: "Root/Child" or "Root/Child#Type".
std::optional<std::string> ResolveRefs(World& w, std::vector<PendingRef>& refs) {
    for (PendingRef& pr : refs) {
        const size_t hash = pr.path.find('#');
        // Without a '#', hash is npos and substr takes the whole path. For "Root/Child#Type" hash
        // is 10, so the object is looked up as "Root/Child" and the component as "Type".
        SceneObject* target = w.Find(std::string_view(pr.path).substr(0, hash));
        if (!target) return "field " + pr.field + ": no object at \"" + pr.path + "\"";
        Object* hit = nullptr;
        if (hash != std::string::npos) {
            Component* c = target->GetComponent(std::string_view(pr.path).substr(hash + 1));
            if (!c) return "field " + pr.field + ": \"" + pr.path + "\" names no component there";
            hit = pr.ref->Accept()(c);
        } else {
            hit = pr.ref->FromObject()(target);
        }
        // Both branches can leave hit null: the object or component exists, but the field's own
        // check found nothing of a kind it accepts.
        if (!hit) return "field " + pr.field + ": \"" + pr.path + "\" is not something this field can hold";
        pr.ref->SetHandle(hit->GetHandle());
    }
    return std::nullopt;
}

std::optional<std::string> SetPosition(SceneObject& o, const std::vector<std::string>& parts,
                                       const json& value) {
    // Starts from the current position, so axes the script leaves out keep their value: [x, y]
    // keeps z, and "position.x" changes x alone. All checks work on this copy, and the object
    // moves only after the last one passes.
    glm::vec3 p = o.Position();
    if (parts.size() == 1) {
        if (!value.is_array() || value.size() < 2 || value.size() > 3)
            return "takes [x, y] or [x, y, z], got " + json_util::Quote(value);
        for (size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_number()) return "takes numbers, got " + json_util::Quote(value);
            p[int(i)] = value[i].get<float>();
        }
    } else {
        // More than two parts, as in "position.x.y", gives -1 and is refused along with unknown
        // axis names.
        const int axis = parts.size() == 2 ? AxisIndex(parts[1]) : -1;
        if (axis < 0 || axis > 2) return "a position has x, y and z";
        if (!value.is_number()) return "takes a number, got " + json_util::Quote(value);
        p[axis] = value.get<float>();
    }
    // A number can be a valid double and still overflow when narrowed: 1e39 becomes infinity as a
    // float and is stopped here.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(p[i])) return "does not fit a float: " + json_util::Quote(value);
    o.SetPosition(p);
    return std::nullopt;
}

// Built in place: GCC 12 misreads a long message moved into the optional.
std::optional<std::string> WithForms(const char* lead) {
    // The optional must hold a string from the start, since append goes through it.
    std::optional<std::string> s(std::in_place);
    s->append(lead).append(
        " (active, position, position.x/y/z, components.Type.enabled, components.Type.m_Field)");
    return s;
}

} // namespace

// Walks the dumped state one part at a time without copying until the end. For
// "components.CameraControll.m_CurrentFloor" it enters the "components" list, picks the entry
// whose "type" is CameraControll, then finds m_CurrentFloor under that entry's "fields". An empty
// path returns the whole state.
std::optional<json> ScenarioRunner::Lookup(const json& state, const std::string& path) {
    const json* cur = &state;
    const std::vector<std::string> parts = SplitDots(path);
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        // A list's "length" as the last step counts its entries (the items a limiter keeps).
        if (cur->is_array() && part == "length" && i + 1 == parts.size()) return json(cur->size());
        if (cur->is_object() && cur->contains(part)) {
            cur = &(*cur)[part];
        } else if (cur->is_object() && cur->contains("type") && cur->contains("fields") &&
                   (*cur)["fields"].contains(part)) {
            // A component entry: its own keys ("enabled", "type") first, then its fields.
            cur = &(*cur)["fields"][part];
        } else if (cur->is_array()) {
            // Component lists are searched by type; vectors by x/y/z.
            const json* found = nullptr;
            // The loop does not stop at a match, so with two components of the same type the last
            // one is read.
            for (auto& e : *cur)
                if (e.is_object() && e.value("type", "") == part) found = &e;
            // The type search goes first; an axis counts only when no entry matched and the list
            // is long enough, so "z" on a two-entry list reads as nothing.
            const int axis = AxisIndex(part);
            if (!found && axis >= 0 && int(cur->size()) > axis) found = &(*cur)[axis];
            if (!found) return std::nullopt;
            cur = found;
        } else {
            return std::nullopt;
        }
    }
    // A bare component names its fields, as before "enabled" could be read.
    if (cur->is_object() && cur->contains("type") && cur->contains("fields")) return (*cur)["fields"];
    return *cur;
}

std::optional<std::string> ScenarioRunner::SetValue(SceneObject& o, const std::string& field,
                                                    const json& value) {
    const std::vector<std::string> parts = SplitDots(field);
    if (parts.empty()) return WithForms("no field given");
    if (parts[0] == "active" && parts.size() == 1) {
        if (!value.is_boolean()) return "takes true or false, got " + json_util::Quote(value);
        o.SetActive(value.get<bool>());
        return std::nullopt;
    }
    if (parts[0] == "position") return SetPosition(o, parts, value);
    if (parts[0] != "components" || parts.size() < 3) return WithForms("cannot be set");
    Component* c = o.GetComponent(std::string_view(parts[1]));
    if (!c) return "the object has no " + parts[1];
    if (parts[2] == "enabled" && parts.size() == 3) {
        if (!value.is_boolean()) return "takes true or false, got " + json_util::Quote(value);
        c->SetEnabled(value.get<bool>());
        return std::nullopt;
    }
    // {"m_Outer": {"m_Inner": value}}: the reader keeps every field the object does not name.
    json fields = value;
    // Wraps from the innermost name outwards and stops at index 2, after "components" and the
    // type. For "components.T.m_Outer.m_Inner" i is 3, then 2, giving {"m_Outer": {"m_Inner":
    // value}}.
    for (size_t i = parts.size(); i-- > 2;)
        fields = json{{parts[i], std::move(fields)}};
    JsonFieldReader reader(fields);
    if (!reader.Read(*c)) return reader.Error();
    // The reader only collects references to other objects as paths; they are looked up in this
    // object's world once the read has succeeded.
    if (auto err = ResolveRefs(*o.GetWorld(), reader.Refs())) return err;
    return std::nullopt;
}

std::optional<std::string> SeedSettingsFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "settings file " + path + " cannot be read";
    std::stringstream text;
    text << in.rdbuf();
    json doc;
    std::string error;
    if (!ReadJson(text.str(), doc, error)) return "settings file " + path + " is not usable JSON: " + error;
    return SeedSettings(doc, "settings file " + path);
}

std::optional<std::string> SeedSettings(const json& doc, const std::string& source) {
    if (!doc.is_object()) return source + " must hold an object {\"key\": value}";
    for (const auto& [key, v] : doc.items()) {
        bool ok = v.is_string();
        // Compared as a double, so a large value such as 3000000000 is refused instead of wrapping
        // when read as an int. Booleans, null, lists and objects match none of the three tests and
        // stay refused.
        if (v.is_number_integer()) ok = v.get<double>() >= INT_MIN && v.get<double>() <= INT_MAX;
        if (v.is_number_float()) ok = std::abs(v.get<double>()) <= FLT_MAX;
        if (!ok) {
            // Appended piece by piece: GCC 12 misreads one long chain of temporaries here.
            std::string msg = source;
            msg += ", key \"" + key +
                   "\": takes a text, a whole number that fits an int or a number that fits a float, got ";
            msg += json_util::Quote(v);
            return msg;
        }
    }
    // Reached only when every entry has passed, so a bad key late in the document leaves the store
    // untouched. The get<int> and get<float> below rely on those range checks.
    SettingsStore& store = SettingsStore::Instance();
    for (const auto& [key, v] : doc.items()) {
        // The JSON type picks the setter, not the value: 2 is stored as an int, 2.0 as a float.
        if (v.is_string())
            store.SetString(key, v.get<std::string>());
        else if (v.is_number_integer())
            store.SetInt(key, v.get<int>());
        else
            store.SetFloat(key, v.get<float>());
    }
    return std::nullopt;
}

} // namespace engine
