#include "game/services/json_helper.h"

#include "engine/scene/json_fields.h"

namespace kivo::detail {
namespace {

void DropNulls(nlohmann::json& j) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end();) {
            if (it->is_null()) {
                it = j.erase(it);
            } else {
                DropNulls(*it);
                ++it;
            }
        }
    } else if (j.is_array()) {
        for (auto& e : j)
            DropNulls(e);
    }
}

} // namespace

void ThrowJsonReadError(const nlohmann::json::exception& e) {
    throw JsonReadError(std::string("cannot read JSON: ") + e.what());
}

nlohmann::json ParseJsonObject(std::string_view text) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        ThrowJsonReadError(e);
    }
    if (!j.is_object())
        throw JsonReadError("cannot read JSON: expected an object, got " + engine::json_util::Quote(j));
    DropNulls(j);
    return j;
}

} // namespace kivo::detail
