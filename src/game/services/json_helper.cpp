/*
 * Parses text into a JSON object without null members, the form the ReadJson template converts
 * into records. Every failure leaves as JsonReadError, so callers have one type to catch.
 */
#include "game/services/json_helper.h"

#include "engine/core/json_read.h"
#include "engine/scene/json_fields.h"

namespace kivo::detail {
namespace {

// Without recursion: the depth limit bounds a document, but nothing here should lean on that.
void DropNulls(nlohmann::json& root) {
    // Erasing a member leaves its siblings in place, so the pointers waiting here stay valid.
    // Nulls that are array elements are kept: {"a":null,"b":[null,{"c":null}]} becomes
    // {"b":[null,{}]}.
    std::vector<nlohmann::json*> todo{&root};
    while (!todo.empty()) {
        nlohmann::json& j = *todo.back();
        todo.pop_back();
        if (j.is_object()) {
            for (auto it = j.begin(); it != j.end();) {
                if (it->is_null()) {
                    it = j.erase(it);
                } else {
                    if (it->is_structured()) todo.push_back(&*it);
                    ++it;
                }
            }
        } else if (j.is_array()) {
            for (auto& e : j)
                if (e.is_structured()) todo.push_back(&e);
        }
    }
}

} // namespace

void ThrowJsonReadError(const nlohmann::json::exception& e) {
    throw JsonReadError(std::string("cannot read JSON: ") + e.what());
}

nlohmann::json ParseJsonObject(std::string_view text) {
    nlohmann::json j;
    std::string error;
    if (!engine::ReadJson(text, j, error)) throw JsonReadError("cannot read JSON: " + error);
    // Checked before DropNulls, so a bare "null" or array is refused and not read as an empty
    // record.
    if (!j.is_object())
        throw JsonReadError("cannot read JSON: expected an object, got " + engine::json_util::Quote(j));
    DropNulls(j);
    return j;
}

} // namespace kivo::detail
