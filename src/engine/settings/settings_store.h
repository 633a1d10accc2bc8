#pragma once
// Small persistent key/value store (ints, floats, strings) under Unicode text keys. Writes only reach
// the disk on Save(), which replaces the file atomically: a crash leaves the old or the new file.
#include <map>
#include <string>
#include <string_view>

#include "engine/platform/user_files.h" // DataFolder()

namespace engine {

class SettingsStore {
public:
    /// The store the game uses, backed by "settings.json" in the data folder (read on first use,
    /// unless Open names another file first).
    static SettingsStore& Instance();

    /// Loads `path`; a file that is not a settings document at all is moved aside as path +
    /// ".corrupt-" + timestamp, a warning is logged, and the store starts empty. An entry that cannot be
    /// read (wrong type, out of range, null) is left out alone, with a warning naming its key. A
    /// missing file is an empty store.
    void Open(std::string path);
    /// Replaces the values with those of `text` in the file format, as Open does with a file's text
    /// (`source` names it in warnings). False, with the store empty and the reason in `error`, when
    /// `text` is not a settings document at all; bad entries alone are dropped with a warning.
    bool LoadText(std::string_view text, const std::string& source, std::string* error = nullptr);
    const std::string& Path() const { return m_Path; }

    /// Each Set refuses (one warning, the old value kept) what the file could not keep: a key or a
    /// string that is not valid UTF-8, a NaN or infinite float.
    void SetInt(std::string_view key, int v);
    void SetFloat(std::string_view key, float v);
    void SetString(std::string_view key, std::string_view v);
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Writes a temporary file, flushes it to the disk and renames it over the old one.
    /// Returns false (and logs why) when the disk refused.
    bool Save();

private:
    struct Value {
        enum Kind { Int, Float, String } kind;
        int i = 0;
        float f = 0;
        std::string s;
    };
    void Refuse(std::string_view key, const char* what) const;
    void EnsureOpen() const;
    std::map<std::string, Value, std::less<>> m_Values;
    std::string m_Path;
    bool m_Pending = false; // m_Path is not read yet
};

} // namespace engine
