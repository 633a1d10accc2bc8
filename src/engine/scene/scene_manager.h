#pragma once
// Scene switching: a build list of scene names (files assets/scenes/<name>.json), loads that take
// effect at the end of the frame, and loads spread over frames with a progress for loader screens.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace engine {

class SceneBuilder;

/// A scene load in progress, as LoadSceneAsync hands it out.
class SceneLoadOperation {
public:
    /// 0 when asked for; rises while the file is parsed and its objects built (up to 0.9); 1 once the
    /// scene is the active one.
    float Progress() const { return m_Progress; }
    /// True once the scene is active, or the load failed or was replaced by a later one.
    bool IsDone() const { return m_Done; }
    bool Failed() const { return !m_Error.empty(); }
    const std::string& Error() const { return m_Error; }
    const std::string& SceneName() const { return m_Name; }

private:
    friend class SceneManager;
    std::string m_Name;
    float m_Progress = 0;
    bool m_Done = false;
    std::string m_Error;
};

/// The world's scene switcher. A loaded scene replaces everything in the world (World::Clear: every
/// object is destroyed, time restarts). A load that fails logs its error and the current scene stays.
class SceneManager final : public WorldModule {
public:
    SceneManager();
    ~SceneManager() override;

    /// The world's scene manager (added on first use).
    static SceneManager& Of(World& w);
    /// The current world's (World::Current()).
    static SceneManager& Current();

    /// Index -> scene name; by default 0 "Consent", 1 "Loader", 2 "Game".
    void SetBuildList(std::vector<std::string> names);
    const std::vector<std::string>& BuildList() const { return m_BuildList; }
    /// Objects built per frame by LoadSceneAsync (at least 1).
    void SetObjectsPerFrame(int n) { m_ObjectsPerFrame = n < 1 ? 1 : n; }

    /// Loads the scene at the end of this frame (at the end of the next one when called between
    /// frames or while destroys are flushed), so calling it from Update is safe. An index outside the
    /// build list is a warning and does nothing. A later request in the same frame wins.
    void LoadScene(int buildIndex);
    void LoadScene(const std::string& name);
    /// Starts loading over the coming frames; the scene replaces the current one at the end of the
    /// frame in which the last object was built.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
    /// Loads at once. Only between frames (start-up, tools, tests), never from a component. False,
    /// with the error logged, when the scene cannot be loaded; the current scene then stays.
    bool LoadSceneNow(const std::string& name);

    /// "" until a scene was loaded through the manager.
    const std::string& ActiveSceneName() const { return m_ActiveName; }
    /// The active scene's index in the build list, or -1.
    int ActiveSceneIndex() const;
    /// The build index of a name, or -1.
    int BuildIndexOf(const std::string& name) const;

    void AfterUpdate(World& w) override;
    /// A due switch happens here, after the frame's destroys, where nothing is being iterated.
    void EndFrame(World& w) override;
    int Order() const override { return 1000; }

private:
    struct Pending;
    void Request(std::string name, std::shared_ptr<SceneLoadOperation> op);
    void FrameEnd();
    /// Builds the pending load as far as `budget` objects allow; true when it is ready to switch.
    bool Advance(int budget);
    void FailPending(const std::string& error);
    bool Activate(World& w, SceneBuilder& b, const std::string& name);

    World* m_World = nullptr;
    std::vector<std::string> m_BuildList{"Consent", "Loader", "Game"};
    int m_ObjectsPerFrame = 200;
    std::string m_ActiveName;
    std::unique_ptr<Pending> m_Pending;
};

} // namespace engine
