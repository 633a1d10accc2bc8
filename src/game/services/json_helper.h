#pragma once
// The game's JSON reader for server documents and stored answers. A record describes its fields once,
// with the member names as the keys:
//
//   struct AppInfo {
//       std::string AppName;
//       std::string OS;
//       NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(AppInfo, AppName, OS)
//   };
//
// Reading matches fields by name: a missing (or null) key keeps the member's default, keys the record
// does not have are skipped, nested records and std::vector fields read the same way. A hand-written
// from_json(const nlohmann::json&, T&) serves as well.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

/// A text that does not read as the record asked for: not JSON, not a JSON object, or a field holding
/// the wrong kind of value.
class JsonReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
/// Parses `text` as one JSON object and drops null members at every depth, so they read as absent.
/// Throws JsonReadError.
nlohmann::json ParseJsonObject(std::string_view text);
[[noreturn]] void ThrowJsonReadError(const nlohmann::json::exception& e);
} // namespace detail

/// Reads `text` into a new T (see the top of this file). Throws JsonReadError.
template <class T> T ReadJson(std::string_view text) {
    const nlohmann::json j = detail::ParseJsonObject(text);
    try {
        return j.get<T>();
    } catch (const nlohmann::json::exception& e) {
        detail::ThrowJsonReadError(e);
    }
}

/// Every field of `value` as compact JSON text.
template <class T> std::string WriteJson(const T& value) {
    return nlohmann::json(value).dump();
}

/// The reader only reads objects; these read a bare top-level array through a one-field wrapper.
struct JsonHelper {
    template <class T> struct Wrapper {
        std::vector<T> array;
        NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(Wrapper, array)
    };

    /// The elements of the JSON array `json` ("[]" gives none; "null" too). Throws JsonReadError when
    /// `json` is not an array of T.
    template <class T> static std::vector<T> getJsonArray(const std::string& json) {
        return ReadJson<Wrapper<T>>("{ \"array\": " + json + "}").array;
    }
};

} // namespace kivo
