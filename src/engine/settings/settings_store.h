#pragma once
// Small persistent key/value store (ints, floats, strings) under Unicode text keys. Writes only reach
// the disk on Save(), which replaces the file atomically: a crash leaves the old or the new file.
// The writing itself (the text, the write, the flush to the disk and the rename, a millisecond or more)
// happens on a writer thread, so a save costs the frame only a copy of the values.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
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

    /// Hands a copy of the values to the writer thread, which writes a temporary file, flushes it to
    /// the disk and renames it over the old one. Saves reach the disk in the order they were made; one
    /// still waiting behind a write gives way to the next (the last one wins). Returns the save's
    /// number for SaveOutcome (never 0), or 0 when the store has no file.
    uint64_t Save();
    /// Where save `number` stands: nullopt while it is on its way, true once the file holds it or a
    /// later save, false when the disk refused it. Logs (main thread) what the disk refused so far.
    std::optional<bool> SaveOutcome(uint64_t number);
    /// Waits until every save handed over so far, by any store, has been written or refused; false
    /// when this store's last write was refused (logged). Called at exit, and by tests before reading.
    bool Flush();

    struct SaveLedger; // what the writer reports back (settings_store.cpp)

private:
    struct Value {
        enum Kind { Int, Float, String } kind;
        int i = 0;
        float f = 0;
        std::string s;
    };
    using Values = std::map<std::string, Value, std::less<>>;
    /// The file's text for `values`, or "" with the reason in `error` (runs on the writer thread).
    static std::string Render(const Values& values, std::string& error);
    void Refuse(std::string_view key, const char* what) const;
    void EnsureOpen() const;
    /// The ledger of this process (a forked child starts a fresh one: its parent's writer is not there).
    SaveLedger& Ledger();
    /// Logs the refusals the writer reported since the last call.
    void ReportRefusals();
    Values m_Values;
    std::string m_Path;
    bool m_Pending = false; // m_Path is not read yet
    uint64_t m_Saves = 0;   // the number of the last save handed over
    std::shared_ptr<SaveLedger> m_Ledger;
};

} // namespace engine
