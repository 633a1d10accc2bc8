#include "engine/settings/settings_store.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/scene/json_fields.h"

namespace engine {
namespace fs = std::filesystem;

SettingsStore& SettingsStore::Instance() {
    static SettingsStore store;
    static bool first = true;
    if (first) {
        // Read on first use, so a caller that opens another file first (a headless run, its own data
        // folder) does not read, and warn about, the default one as well.
        first = false;
        store.m_Path = (fs::path(DataFolder()) / "settings.json").string();
        store.m_Pending = true;
    }
    return store;
}

void SettingsStore::EnsureOpen() const {
    if (m_Pending) const_cast<SettingsStore*>(this)->Open(m_Path);
}

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF. The file is JSON, which
// holds Unicode text only.
bool ValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = (unsigned char)s[i];
        size_t n = 0;
        uint32_t cp = 0, min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        for (size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size()) return false;
            const auto cc = (unsigned char)s[i + k];
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// A key as it may appear in a warning: keys that are not text are shown by their bytes.
std::string Printable(std::string_view key) {
    if (ValidUtf8(key)) return std::string(key);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : key) {
        if (c >= 0x20 && c < 0x7F) {
            out += (char)c;
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

void SettingsStore::Open(std::string path) {
    m_Pending = false;
    m_Path = std::move(path);
    m_Values.clear();
    std::ifstream in(m_Path, std::ios::binary);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    in.close();
    std::string error;
    if (LoadText(ss.str(), "Settings file " + m_Path, &error)) return;
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::string aside = m_Path + ".corrupt-" + stamp;
    for (int n = 1; fs::exists(aside); ++n)
        aside = m_Path + ".corrupt-" + stamp + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(m_Path, aside, ec);
    LogWarning("Settings file " + m_Path + " could not be read (" + error + "); kept it as " + aside +
               " and started with empty settings");
}

bool SettingsStore::LoadText(std::string_view text, const std::string& source, std::string* error) {
    m_Pending = false;
    m_Values.clear();
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    nlohmann::json j;
    std::string why;
    // A number beyond double range (1e400) costs its entry only, not the file.
    if (!json_util::ReadJsonMarkingOverflow(text, j, why)) return fail(why);
    if (!j.is_object()) return fail("the top level is not an object");
    auto values = j.find("values");
    if (values == j.end() || !values->is_object()) return fail("there is no object \"values\"");
    for (auto& [key, v] : values->items()) {
        const std::string& k = key; // a lambda may not capture a structured binding (clang 14)
        auto drop = [&](const std::string& what) {
            LogWarning(source + ": the entry \"" + k + "\" is left out (" + what +
                       "); the other settings are kept");
        };
        const auto type = v.is_object() ? v.find("type") : v.end();
        if (!v.is_object() || type == v.end() || !type->is_string()) {
            drop("expected {\"type\": ..., \"value\": ...}, got " + json_util::Quote(v));
            continue;
        }
        const std::string& t = type->get_ref<const std::string&>();
        const auto value = v.find("value");
        if (value == v.end()) {
            drop("it has no \"value\"");
            continue;
        }
        Value val{};
        bool ok = false;
        if (t == "int") {
            val.kind = Value::Int;
            ok = json_util::ToInt(*value, val.i);
        } else if (t == "float") {
            val.kind = Value::Float;
            ok = json_util::ToFloat(*value, val.f);
        } else if (t == "string") {
            val.kind = Value::String;
            ok = value->is_string() && !json_util::OutOfRangeMark(*value);
            if (ok) val.s = value->get<std::string>();
        } else {
            drop("unknown type \"" + t + "\"");
            continue;
        }
        if (!ok) {
            const char* mark = json_util::OutOfRangeMark(*value);
            drop("expected " +
                 std::string(t == "int"     ? "an integer in the int range"
                             : t == "float" ? "a number within float range"
                                            : "a text") +
                 ", got " + (mark ? std::string(mark) : json_util::Quote(*value)));
            continue;
        }
        m_Values[k] = std::move(val);
    }
    return true;
}

void SettingsStore::Refuse(std::string_view key, const char* what) const {
    // The value itself is not logged: stored texts may be personal (the newsletter queue).
    LogWarning("Settings: " + std::string(what) + " for \"" + Printable(key) +
               "\" is refused; the old value is kept");
}

void SettingsStore::SetInt(std::string_view key, int v) {
    EnsureOpen();
    if (!ValidUtf8(key)) {
        Refuse(key, "a key that is not UTF-8 text");
        return;
    }
    Value val{};
    val.kind = Value::Int;
    val.i = v;
    m_Values.insert_or_assign(std::string(key), std::move(val));
}
void SettingsStore::SetFloat(std::string_view key, float v) {
    EnsureOpen();
    if (!ValidUtf8(key)) {
        Refuse(key, "a key that is not UTF-8 text");
        return;
    }
    if (!std::isfinite(v)) {
        Refuse(key, std::isnan(v) ? "NaN" : "an infinite value");
        return;
    }
    Value val{};
    val.kind = Value::Float;
    val.f = v;
    m_Values.insert_or_assign(std::string(key), std::move(val));
}
void SettingsStore::SetString(std::string_view key, std::string_view v) {
    EnsureOpen();
    if (!ValidUtf8(key)) {
        Refuse(key, "a key that is not UTF-8 text");
        return;
    }
    if (!ValidUtf8(v)) {
        Refuse(key, "a text that is not UTF-8");
        return;
    }
    Value val{};
    val.kind = Value::String;
    val.s = std::string(v);
    m_Values.insert_or_assign(std::string(key), std::move(val));
}

int SettingsStore::GetInt(std::string_view key, int fallback) const {
    EnsureOpen();
    auto it = m_Values.find(key);
    return it != m_Values.end() && it->second.kind == Value::Int ? it->second.i : fallback;
}
float SettingsStore::GetFloat(std::string_view key, float fallback) const {
    EnsureOpen();
    auto it = m_Values.find(key);
    return it != m_Values.end() && it->second.kind == Value::Float ? it->second.f : fallback;
}
std::string SettingsStore::GetString(std::string_view key, std::string_view fallback) const {
    EnsureOpen();
    auto it = m_Values.find(key);
    return it != m_Values.end() && it->second.kind == Value::String ? it->second.s : std::string(fallback);
}
bool SettingsStore::HasKey(std::string_view key) const {
    EnsureOpen();
    return m_Values.find(key) != m_Values.end();
}
void SettingsStore::DeleteKey(std::string_view key) {
    EnsureOpen();
    if (auto it = m_Values.find(key); it != m_Values.end()) m_Values.erase(it);
}
void SettingsStore::DeleteAll() {
    EnsureOpen();
    m_Values.clear();
}

bool SettingsStore::Save() {
    EnsureOpen();
    if (m_Path.empty()) return false;
    nlohmann::json values = nlohmann::json::object();
    for (auto& [k, v] : m_Values) {
        switch (v.kind) {
        case Value::Int:
            values[k] = {{"type", "int"}, {"value", v.i}};
            break;
        case Value::Float:
            values[k] = {{"type", "float"}, {"value", v.f}};
            break;
        case Value::String:
            values[k] = {{"type", "string"}, {"value", v.s}};
            break;
        }
    }
    std::string text;
    try {
        text = nlohmann::json{{"version", 1}, {"values", values}}.dump(1);
    } catch (const nlohmann::json::exception& e) {
        // The setters let nothing through that cannot be written; should that ever fail, say so.
        LogWarning(std::string("Settings could not be saved (") + e.what() + "); the previous file is kept");
        return false;
    }
    std::string error;
    if (!WriteFileAtomic(m_Path, text, &error)) {
        LogWarning("Settings could not be saved (" + error + "); the previous file is kept");
        return false;
    }
    return true;
}

} // namespace engine
