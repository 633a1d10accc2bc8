/*
 * Keeps one process-wide table of loaders, cached assets and search folders. Load answers from the
 * cache first and otherwise runs the loader for that kind and stores the result under kind and
 * name. Loaders can use FindFile to turn a relative path into a real one.
 */
#include "engine/core/asset.h"

#include <filesystem>
#include <map>

namespace engine {
namespace {
struct Db {
    // std::less<> lets a string_view be looked up without building a string.
    std::map<std::string, AssetDatabase::Loader, std::less<>> loaders;
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> cache; // key: kind + ':' + name
    std::vector<std::string> roots{KIVO_BUILD_ASSETS, KIVO_SOURCE_ASSETS};
};
// Built on first call, so loaders can register during static initialisation whatever the order of
// source files.
Db& Get() {
    static Db db;
    return db;
}
std::string Key(std::string_view kind, const std::string& name) {
    std::string k(kind);
    k += ':';
    k += name;
    return k;
}
} // namespace

void AssetDatabase::RegisterLoader(std::string_view kind, Loader loader) {
    Get().loaders[std::string(kind)] = std::move(loader);
}

std::shared_ptr<Asset> AssetDatabase::Load(std::string_view kind, const std::string& name) {
    if (name.empty()) return nullptr;
    auto& db = Get();
    std::string key = Key(kind, name);
    if (auto it = db.cache.find(key); it != db.cache.end()) return it->second;
    auto lit = db.loaders.find(kind);
    // Not cached, so the same request works once a loader for the kind is registered.
    if (lit == db.loaders.end()) return nullptr;
    auto asset = lit->second(name);
    if (asset && asset->m_Name.empty()) asset->m_Name = name;
    // A null result is cached as well and is returned until Add replaces it or the cache is
    // cleared.
    db.cache[key] = asset;
    return asset;
}

void AssetDatabase::Add(std::string_view kind, const std::string& name, std::shared_ptr<Asset> asset) {
    if (asset) asset->m_Name = name;
    Get().cache[Key(kind, name)] = std::move(asset);
}

// References that already hold an asset keep it alive; only later lookups load again.
void AssetDatabase::ClearCache() { Get().cache.clear(); }

const std::vector<std::string>& AssetDatabase::Roots() { return Get().roots; }
void AssetDatabase::SetRoots(std::vector<std::string> roots) { Get().roots = std::move(roots); }

std::string AssetDatabase::FindFile(std::string_view relative) {
    for (auto& root : Get().roots) {
        std::filesystem::path p = std::filesystem::path(root) / std::string(relative);
        // The error_code form makes an unreadable path count as not found instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

} // namespace engine
