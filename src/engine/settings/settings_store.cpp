#include "engine/settings/settings_store.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

SettingsStore& SettingsStore::Instance() {
    static SettingsStore store;
    static bool opened = false;
    if (!opened) {
        opened = true;
        store.Open((fs::path(DataFolder()) / "settings.json").string());
    }
    return store;
}

void SettingsStore::Open(std::string path) {
    m_Path = std::move(path);
    m_Values.clear();
    std::ifstream in(m_Path, std::ios::binary);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    in.close();
    try {
        auto j = nlohmann::json::parse(ss.str());
        if (!j.is_object()) throw std::runtime_error("the top level is not an object");
        for (auto& [k, v] : j.at("values").items()) {
            const std::string& t = v.at("type").get_ref<const std::string&>();
            Value val{};
            if (t == "int")
                val.kind = Value::Int, val.i = v.at("value").get<int>();
            else if (t == "float")
                val.kind = Value::Float, val.f = v.at("value").get<float>();
            else if (t == "string")
                val.kind = Value::String, val.s = v.at("value").get<std::string>();
            else
                throw std::runtime_error("key \"" + k + "\" has unknown type \"" + t + "\"");
            m_Values[k] = std::move(val);
        }
    } catch (const std::exception& e) {
        m_Values.clear();
        char stamp[32];
        std::time_t now = std::time(nullptr);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
        std::string aside = m_Path + ".corrupt-" + stamp;
        for (int n = 1; fs::exists(aside); ++n) aside = m_Path + ".corrupt-" + stamp + "-" + std::to_string(n);
        std::error_code ec;
        fs::rename(m_Path, aside, ec);
        LogWarning("Settings file " + m_Path + " could not be read (" + e.what() + "); kept it as " + aside +
                   " and started with empty settings");
    }
}

void SettingsStore::SetInt(std::string_view key, int v) {
    Value val{};
    val.kind = Value::Int;
    val.i = v;
    m_Values.insert_or_assign(std::string(key), std::move(val));
}
void SettingsStore::SetFloat(std::string_view key, float v) {
    Value val{};
    val.kind = Value::Float;
    val.f = v;
    m_Values.insert_or_assign(std::string(key), std::move(val));
}
void SettingsStore::SetString(std::string_view key, std::string_view v) {
    Value val{};
    val.kind = Value::String;
    val.s = std::string(v);
    m_Values.insert_or_assign(std::string(key), std::move(val));
}

int SettingsStore::GetInt(std::string_view key, int fallback) const {
    auto it = m_Values.find(key);
    return it != m_Values.end() && it->second.kind == Value::Int ? it->second.i : fallback;
}
float SettingsStore::GetFloat(std::string_view key, float fallback) const {
    auto it = m_Values.find(key);
    return it != m_Values.end() && it->second.kind == Value::Float ? it->second.f : fallback;
}
std::string SettingsStore::GetString(std::string_view key, std::string_view fallback) const {
    auto it = m_Values.find(key);
    return it != m_Values.end() && it->second.kind == Value::String ? it->second.s : std::string(fallback);
}
bool SettingsStore::HasKey(std::string_view key) const { return m_Values.find(key) != m_Values.end(); }
void SettingsStore::DeleteKey(std::string_view key) {
    if (auto it = m_Values.find(key); it != m_Values.end()) m_Values.erase(it);
}
void SettingsStore::DeleteAll() { m_Values.clear(); }

bool SettingsStore::Save() {
    if (m_Path.empty()) return false;
    nlohmann::json values = nlohmann::json::object();
    for (auto& [k, v] : m_Values) {
        switch (v.kind) {
        case Value::Int: values[k] = {{"type", "int"}, {"value", v.i}}; break;
        case Value::Float: values[k] = {{"type", "float"}, {"value", v.f}}; break;
        case Value::String: values[k] = {{"type", "string"}, {"value", v.s}}; break;
        }
    }
    const std::string text = nlohmann::json{{"version", 1}, {"values", values}}.dump(1);
    std::string error;
    if (!WriteFileAtomic(m_Path, text, &error)) {
        LogWarning("Settings could not be saved (" + error + "); the previous file is kept");
        return false;
    }
    return true;
}

} // namespace engine
