#pragma once
// Prefabs: assets/prefabs/<Name>.json, loaded once through the AssetDatabase (kind "prefab") into a
// prototype tree that never wakes; instances are clones of it.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/asset.h"
#include "engine/core/scene_object.h"

namespace engine {

class Prefab final : public Asset {
public:
    static constexpr const char* kAssetKind = "prefab";

    Prefab();
    ~Prefab() override;

    /// The prototype: detached, never awakened; nullptr when the file could not be built.
    const SceneObject* Root() const { return m_Root.get(); }
    /// Why the prefab could not be built ("" when it could).
    const std::string& Error() const { return m_Error; }
    bool Valid() const { return m_Root != nullptr; }

    /// Builds a prefab from the text of a prefab file; `source` names it in errors. A failed build
    /// gives a prefab without a root and with the error.
    static std::shared_ptr<Prefab> FromString(std::string_view text, const std::string& name,
                                              const std::string& source);
    /// Finds and builds assets/prefabs/<name>.json (what the asset loader does).
    static std::shared_ptr<Prefab> FromName(const std::string& name);
    /// Wraps a tree made in code as a prefab (tests, generated content). It must be detached.
    static std::shared_ptr<Prefab> FromTree(std::unique_ptr<SceneObject> root, const std::string& name);

private:
    std::unique_ptr<SceneObject> m_Root;
    std::string m_Error;
    // Prefabs cached until exit must drop their trees before the handle table goes (see prefab.cpp).
    Prefab* m_PrevLive = nullptr;
    Prefab* m_NextLive = nullptr;
    friend struct PrefabLiveList;
};

/// A new instance of the prefab in the world of `parent` (or the current world), woken as a new
/// object. nullptr (and a warning) when the prefab could not be built.
SceneObject* Instantiate(const Prefab& prefab, SceneObject* parent = nullptr);
SceneObject* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                         SceneObject* parent = nullptr);

} // namespace engine
