#pragma once
// Assets are found by name (the relative path without extension) and loaded once.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Asset {
public:
    virtual ~Asset() = default;
    std::string m_Name;
};

/// Finds and caches assets. Loaders are registered per kind ("sprite", "clip", "prefab", ...).
class AssetDatabase {
public:
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& name)>;

    /// Registers how a kind of asset is loaded; called once per kind at start-up.
    static void RegisterLoader(std::string_view kind, Loader loader);
    /// The asset of that kind and name, loaded on first use. A loader reports its own failures and
    /// returns a placeholder; nullptr only for an unknown kind or an empty name.
    static std::shared_ptr<Asset> Load(std::string_view kind, const std::string& name);
    /// Puts an asset made in code under a name (tests, generated textures).
    static void Add(std::string_view kind, const std::string& name, std::shared_ptr<Asset> asset);
    /// Drops every cached asset (between tests).
    static void ClearCache();

    /// Asset folders searched in order: the baked build folder first, then the source folder.
    static const std::vector<std::string>& Roots();
    static void SetRoots(std::vector<std::string> roots);
    /// The first existing file `relative` under the roots, or "" when none has it.
    static std::string FindFile(std::string_view relative);
};

/// Type-erased part of AssetRef<T>, for field visitors.
class AssetRefBase {
public:
    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) {
        m_Name = std::move(name);
        m_Asset.reset();
    }
    virtual const char* Kind() const = 0;
    std::shared_ptr<Asset> GetAsset() const {
        if (!m_Asset && !m_Name.empty()) m_Asset = AssetDatabase::Load(Kind(), m_Name);
        return m_Asset;
    }
    void SetAsset(std::shared_ptr<Asset> a) {
        m_Asset = std::move(a);
        m_Name = m_Asset ? m_Asset->m_Name : std::string();
    }
    bool Empty() const { return m_Name.empty() && !m_Asset; }

protected:
    ~AssetRefBase() = default;
    std::string m_Name;
    mutable std::shared_ptr<Asset> m_Asset;
};

/// A reference to an asset by name; T declares `static constexpr const char* kAssetKind`.
template <class T> class AssetRef final : public AssetRefBase {
public:
    AssetRef() = default;
    AssetRef(std::shared_ptr<T> a) { SetAsset(std::move(a)); }
    T* Get() const { return static_cast<T*>(GetAsset().get()); }
    std::shared_ptr<T> Shared() const { return std::static_pointer_cast<T>(GetAsset()); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    const char* Kind() const override { return T::kAssetKind; }
};

} // namespace engine
