#pragma once
// Scene and prefab files (format: docs/scene-format.md). A file is built into a detached tree first;
// only a tree whose every object, component, field and reference is right enters the world.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/scene/json_fields.h"

namespace engine {

class World;

struct LoadResult {
    std::vector<SceneObject*> roots; // in file order, adopted into the world
    /// Empty on success; else one line: "<file>: object <path>, component <Type>, field <name>: <what>".
    std::string error;
    bool Ok() const { return error.empty(); }
    explicit operator bool() const { return Ok(); }
};

/// Builds one file. Usable in slices (Build with a budget) so a big scene loads over several frames.
class SceneBuilder {
public:
    /// How paths in references are read: from the scene's roots ("House/GUI/Up") or from the one
    /// root of a prefab ("." the root, "Cover/Label" below it).
    enum class Scope { Scene, Prefab };

    SceneBuilder(std::string sourceName, Scope scope);
    ~SceneBuilder();
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    /// The root's name when a prefab file gives none (the prefab's name).
    void SetDefaultRootName(std::string name);
    /// Parses the text: a scene ({"objects": [...]}) or a prefab (one object). False on malformed JSON.
    bool Parse(std::string_view text);
    /// Takes an already parsed document.
    bool SetDocument(nlohmann::json doc);
    /// Builds at most `budget` more objects (0: all that are left). True once all are built.
    bool Build(int budget = 0);
    /// Resolves every reference once everything is built. False on the first bad one.
    bool Resolve();
    /// Parse + Build + Resolve.
    bool BuildAll(std::string_view text);

    bool Failed() const { return !m_Error.empty(); }
    const std::string& Error() const { return m_Error; }
    const std::string& SourceName() const { return m_Source; }
    int ObjectCount() const { return m_ObjectCount; }
    int BuiltCount() const { return m_Built; }
    bool Done() const { return m_Resolved; }

    /// The built roots (detached, nothing awakened), for callers that keep them (prefabs).
    std::vector<std::unique_ptr<SceneObject>> TakeRoots();
    /// Puts the roots into the world in file order, each waking as it enters. Roots that have not
    /// entered yet already belong to the world, so waking code may Destroy or SetActive them through
    /// refs (not find them by path, though).
    std::vector<SceneObject*> AdoptInto(World& w);

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
    std::string m_Source;
    std::string m_Error;
    int m_ObjectCount = 0;
    int m_Built = 0;
    bool m_Resolved = false;
};

class SceneLoader {
public:
    /// Loads a scene file into the world, next to what is there. On error nothing of it stays in
    /// the world, no component of it got a single lifecycle call, and the error is logged as a warning.
    static LoadResult LoadFile(World& world, const std::string& path);
    /// The same from text; `sourceName` names the text in errors.
    static LoadResult LoadString(World& world, std::string_view text, const std::string& sourceName);
};

namespace detail {
/// Prefabs being built right now, outermost first; a prefab met again inside itself is a cycle.
std::vector<std::string>& PrefabBuildStack();
/// Reads a whole file; false when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& out);
} // namespace detail

} // namespace engine
