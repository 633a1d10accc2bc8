/*
 * Turns text into a JSON object and reads optional fields from it, logging each problem with its
 * source and path so that loading can go on. A Where grows one step at a time as the caller
 * descends: Field("curves"), Index(2), Field("keys") gives "curves[2].keys". The field readers
 * share Member for the lookup, and treat a missing key as normal and a wrong type as a warning.
 */
#include "engine/animation/animation_json.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/scene/json_fields.h"

namespace engine::animjson {

// Returns a longer copy and leaves this one unchanged, so one Where can serve all the fields of an
// object. The copy refers to the same source string, which must outlive them all.
Where Where::Field(std::string_view name) const {
    Where w(m_Source);
    w.m_Path = m_Path.empty() ? std::string(name) : m_Path + "." + std::string(name);
    return w;
}

Where Where::Index(size_t i) const {
    Where w(m_Source);
    w.m_Path = m_Path + "[" + std::to_string(i) + "]";
    return w;
}

void Where::Warn(std::string_view what) const {
    std::string line = m_Source;
    if (!m_Path.empty()) line += ": " + m_Path;
    line += ": ";
    line += what;
    LogWarning(line);
}

std::optional<nlohmann::json> ParseObject(std::string_view text, const std::string& source) {
    nlohmann::json doc;
    std::string error;
    bool marked = false;
    if (!json_util::ReadJsonMarkingOverflow(text, doc, error, &marked)) {
        LogWarning(source + ": not valid JSON (" + error + ")");
        return std::nullopt;
    }
    std::vector<json_util::PathStep> path;
    std::string mark;
    // The tree is searched only when the reader reported a mark. One such number rejects the whole
    // document, not just its field.
    if (marked && json_util::FindOutOfRangeMark(doc, path, mark)) {
        LogWarning(source + ": " + json_util::FormatPath(path) +
                   ": a number beyond the range of a double at " + mark + "; the file is not used");
        return std::nullopt;
    }
    if (!doc.is_object()) {
        LogWarning(source + ": expected a JSON object at the top");
        return std::nullopt;
    }
    return doc;
}

std::optional<std::string> ReadFile(const std::string& path, const std::string& source) {
    // Binary mode keeps the bytes as stored, without line-ending translation on Windows.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LogWarning(source + ": cannot open \"" + path + "\"");
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

namespace {
// The pointer leads into `obj` and lasts only as long as that document stays unchanged. A value
// that is not an object has no members, so it gives nullptr.
const nlohmann::json* Member(const nlohmann::json& obj, std::string_view key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}
} // namespace

void ReadNumber(const nlohmann::json& obj, std::string_view key, float& out, const Where& w) {
    const nlohmann::json* v = Member(obj, key);
    if (!v) return;
    if (!v->is_number()) {
        w.Field(key).Warn("expected a number, got " + json_util::Quote(*v));
        return;
    }
    // A number can fit a double and still be too large here: 1e300 gets this warning.
    if (!json_util::ToFloat(*v, out))
        w.Field(key).Warn("expected a number within float range, got " + v->dump());
}

void ReadInt(const nlohmann::json& obj, std::string_view key, int& out, const Where& w) {
    const nlohmann::json* v = Member(obj, key);
    if (!v) return;
    // A number stored as floating point is refused even when it is whole, so 1.0 warns and 1 is
    // accepted.
    if (!v->is_number_integer()) {
        w.Field(key).Warn("expected an integer, got " + json_util::Quote(*v));
        return;
    }
    if (!json_util::ToInt(*v, out))
        w.Field(key).Warn("expected an integer in the int range, got " + v->dump());
}

void ReadBool(const nlohmann::json& obj, std::string_view key, bool& out, const Where& w) {
    const nlohmann::json* v = Member(obj, key);
    if (!v) return;
    if (!v->is_boolean()) {
        w.Field(key).Warn("expected true or false, got " + v->dump());
        return;
    }
    out = v->get<bool>();
}

void ReadString(const nlohmann::json& obj, std::string_view key, std::string& out, const Where& w) {
    const nlohmann::json* v = Member(obj, key);
    if (!v) return;
    if (!v->is_string()) {
        w.Field(key).Warn("expected a string, got " + v->dump());
        return;
    }
    out = v->get<std::string>();
}

const nlohmann::json* ArrayField(const nlohmann::json& obj, std::string_view key, const Where& w) {
    const nlohmann::json* v = Member(obj, key);
    if (!v) return nullptr;
    if (!v->is_array()) {
        w.Field(key).Warn("expected an array");
        return nullptr;
    }
    return v;
}

void WarnUnknownKeys(const nlohmann::json& obj, std::initializer_list<std::string_view> known,
                     const Where& w) {
    // `obj` must be an object: key() throws for the elements of an array.
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (std::find(known.begin(), known.end(), it.key()) == known.end())
            w.Field(it.key()).Warn("unknown field (ignored)");
}

} // namespace engine::animjson
