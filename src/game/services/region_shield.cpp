/*
 * Reads two kinds of JSON answer into records of text fields and works out a yes/no flag from
 * them. The parsers are strict about types but lenient about absence: a missing or null field
 * keeps its default, while a field of another type rejects the whole answer. The two ShieldAfter
 * functions store nothing; they take the current flag and return the next one, so the caller must
 * keep it.
 */
#include "game/services/region_shield.h"

#include <nlohmann/json.hpp>

#include "engine/core/json_read.h"

namespace kivo {
namespace {

using nlohmann::json;

/// Copies the text field `name` of `obj` into `out`; false when it is there but not a text.
bool TextField(const json& obj, const char* name, std::string& out, std::string* error) {
    auto it = obj.find(name);
    // Leaves `out` untouched and counts as success. A number such as 1 is refused below, not
    // converted to "1".
    if (it == obj.end() || it->is_null()) return true;
    if (!it->is_string()) {
        if (error) *error = std::string("\"") + name + "\" is not a text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool ReadObject(std::string_view text, json& doc, std::string* error) {
    std::string why;
    if (!engine::ReadJson(text, doc, why)) {
        if (error) *error = why;
        return false;
    }
    if (!doc.is_object()) {
        if (error) *error = "the answer is not a JSON object";
        return false;
    }
    return true;
}

} // namespace

std::optional<JsonData> ParseLocationAnswer(std::string_view text, std::string* error) {
    json doc;
    if (!ReadObject(text, doc, error)) return std::nullopt;
    JsonData out;
    if (!TextField(doc, "code", out.code, error)) return std::nullopt;
    // Without "data" the answer is still accepted, with the fields of out.data at their defaults.
    if (auto it = doc.find("data"); it != doc.end() && !it->is_null()) {
        if (!it->is_object()) {
            if (error) *error = "\"data\" is not an object";
            return std::nullopt;
        }
        auto& d = out.data;
        for (auto [name, field] :
             {std::pair{"country", &d.country}, std::pair{"province", &d.province},
              std::pair{"city", &d.city}, std::pair{"ip", &d.ip}, std::pair{"server_time", &d.server_time}})
            if (!TextField(*it, name, *field, error)) return std::nullopt;
    }
    return out;
}

std::optional<SwitchJsonData> ParseSwitchAnswer(std::string_view text, std::string* error) {
    json doc;
    if (!ReadObject(text, doc, error)) return std::nullopt;
    SwitchJsonData s;
// The member's name doubles as the JSON key, so renaming a member of SwitchJsonData changes what
// is read. The return inside leaves ParseSwitchAnswer at the first bad field.
#define KIVO_SWITCH_FIELD(f)                                                                                 \
    if (!TextField(doc, #f, s.f, error)) return std::nullopt;
    KIVO_SWITCH_FIELD(insert_interval)
    KIVO_SWITCH_FIELD(check_rate)
    KIVO_SWITCH_FIELD(insert_show)
    KIVO_SWITCH_FIELD(insert_limit)
    KIVO_SWITCH_FIELD(group)
    KIVO_SWITCH_FIELD(ifopen)
    KIVO_SWITCH_FIELD(time_status)
    KIVO_SWITCH_FIELD(channel_count)
    KIVO_SWITCH_FIELD(ad_insert_weights)
    KIVO_SWITCH_FIELD(ad_excitation_weights)
    KIVO_SWITCH_FIELD(ad_full)
#undef KIVO_SWITCH_FIELD
    return s;
}

bool ShieldAfterLocation(bool current, const JsonData& answer, bool* listed) {
    if (listed) *listed = false;
    // Tested before the list, so this province keeps the current flag even for a listed city, and
    // `listed` stays false.
    if (answer.data.province == kKeepProvince) return current;
    for (std::string_view place : kPinBiAddress)
        if (answer.data.city == place) {
            if (listed) *listed = true;
            return true;
        }
    return false;
}

// Only the exact texts "1" and "2" decide; anything else, including an absent ifopen, keeps the
// current flag.
bool ShieldAfterSwitch(bool current, const SwitchJsonData& answer) {
    if (answer.ifopen == "1") return false;
    if (answer.ifopen == "2") return true;
    return current;
}

} // namespace kivo
