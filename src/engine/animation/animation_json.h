#pragma once
// Reading clip and controller documents: every complaint names the file and the field, and the
// caller skips only the faulty part.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine::animjson {

/// Where a value sits: "animations/Idle.json: curves[2].keys[0].time".
class Where {
public:
    Where(const std::string& source) : m_Source(source) {}
    Where Field(std::string_view name) const;
    Where Index(size_t i) const;
    const std::string& Path() const { return m_Path; }
    /// Logs "<source>: <path>: <what>" as a warning.
    void Warn(std::string_view what) const;

private:
    const std::string& m_Source;
    std::string m_Path;
};

/// Parses `text`; logs and returns nullopt when it is not JSON or not an object.
std::optional<nlohmann::json> ParseObject(std::string_view text, const std::string& source);
/// Reads the whole file at `path`; nullopt (and a warning naming `source`) when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path, const std::string& source);

// Optional fields: absent keeps `out`; present with the wrong type warns and keeps `out`.
void ReadNumber(const nlohmann::json& obj, std::string_view key, float& out, const Where& w);
void ReadInt(const nlohmann::json& obj, std::string_view key, int& out, const Where& w);
void ReadBool(const nlohmann::json& obj, std::string_view key, bool& out, const Where& w);
void ReadString(const nlohmann::json& obj, std::string_view key, std::string& out, const Where& w);
/// The array under `key`, or nullptr (with a warning when present but not an array).
const nlohmann::json* ArrayField(const nlohmann::json& obj, std::string_view key, const Where& w);
/// Warns about keys of `obj` not in `known` (a typo would otherwise pass silently).
void WarnUnknownKeys(const nlohmann::json& obj, std::initializer_list<std::string_view> known,
                     const Where& w);

} // namespace engine::animjson
