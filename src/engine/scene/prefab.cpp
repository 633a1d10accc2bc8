#include "engine/scene/prefab.h"

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/scene_loader.h"

namespace engine {

// The asset cache is a static that outlives the handle table, and a prototype's objects give their
// handles back when they die. So at exit, before the handle table goes, every prefab still alive
// drops its tree. The atexit call is made after objects exist, which puts it ahead of the table.
struct PrefabLiveList {
    static Prefab*& Head() {
        static Prefab* head = nullptr; // trivially destructible: safe at any point of exit
        return head;
    }
    static void Link(Prefab* p) {
        p->m_NextLive = Head();
        if (Head()) Head()->m_PrevLive = p;
        Head() = p;
    }
    static void Unlink(Prefab* p) {
        if (p->m_PrevLive) p->m_PrevLive->m_NextLive = p->m_NextLive;
        if (p->m_NextLive) p->m_NextLive->m_PrevLive = p->m_PrevLive;
        if (Head() == p) Head() = p->m_NextLive;
        p->m_PrevLive = p->m_NextLive = nullptr;
    }
    static void DropAllTrees() {
        for (Prefab* p = Head(); p; p = p->m_NextLive)
            p->m_Root.reset();
    }
    static void EnsureExitHook() {
        static bool registered = [] { return std::atexit(&PrefabLiveList::DropAllTrees) == 0; }();
        (void)registered;
    }
};

namespace {
const bool g_PrefabLoader = [] {
    AssetDatabase::RegisterLoader(Prefab::kAssetKind, [](const std::string& name) -> std::shared_ptr<Asset> {
        return Prefab::FromName(name);
    });
    return true;
}();

// Marks a prefab as being built, for cycle detection.
struct BuildingPrefab {
    explicit BuildingPrefab(const std::string& name) { detail::PrefabBuildStack().push_back(name); }
    ~BuildingPrefab() { detail::PrefabBuildStack().pop_back(); }
};
} // namespace

Prefab::Prefab() {
    PrefabLiveList::Link(this);
}
Prefab::~Prefab() {
    PrefabLiveList::Unlink(this);
}

std::shared_ptr<Prefab> Prefab::FromString(std::string_view text, const std::string& name,
                                           const std::string& source) {
    auto p = std::make_shared<Prefab>();
    p->m_Name = name;
    BuildingPrefab mark(name);
    SceneBuilder b(source, SceneBuilder::Scope::Prefab);
    b.SetDefaultRootName(name);
    if (!b.BuildAll(text)) {
        p->m_Error = b.Error();
        LogWarning("Prefab " + name + " cannot be used: " + p->m_Error);
        return p;
    }
    auto roots = b.TakeRoots();
    p->m_Root = std::move(roots.front());
    PrefabLiveList::EnsureExitHook();
    return p;
}

std::shared_ptr<Prefab> Prefab::FromName(const std::string& name) {
    const std::string relative = "prefabs/" + name + ".json";
    std::string file = AssetDatabase::FindFile(relative);
    std::string text;
    if (file.empty() || !detail::ReadTextFile(file, text)) {
        auto p = std::make_shared<Prefab>();
        p->m_Name = name;
        p->m_Error = file.empty() ? "no " + relative + " in the asset folders" : file + ": cannot be read";
        LogWarning("Prefab " + name + " cannot be used: " + p->m_Error);
        return p;
    }
    return FromString(text, name, file);
}

std::shared_ptr<Prefab> Prefab::FromTree(std::unique_ptr<SceneObject> root, const std::string& name) {
    auto p = std::make_shared<Prefab>();
    p->m_Name = name;
    if (!root || root->GetWorld() || root->Parent()) {
        p->m_Error = "a prefab's tree must be detached (in no world, without a parent)";
        // Not ours to free: it belongs to a world or a parent.
        (void)root.release();
        return p;
    }
    p->m_Root = std::move(root);
    PrefabLiveList::EnsureExitHook();
    return p;
}

SceneObject* Instantiate(const Prefab& prefab, SceneObject* parent) {
    if (!prefab.Valid()) {
        LogWarning("Instantiate: prefab " + prefab.m_Name + " cannot be used: " + prefab.Error());
        return nullptr;
    }
    return Instantiate(*prefab.Root(), parent, false);
}

SceneObject* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                         SceneObject* parent) {
    if (!prefab.Valid()) {
        LogWarning("Instantiate: prefab " + prefab.m_Name + " cannot be used: " + prefab.Error());
        return nullptr;
    }
    return Instantiate(*prefab.Root(), position, rotation, parent);
}

} // namespace engine
