/*
 * Keeps at most one scene load waiting and swaps the world's contents once that load is complete.
 * Each load goes from Request to Advance, which parses, builds and resolves a detached tree, and
 * on to Activate, which clears the world and adopts the tree. A plain load does this in EndFrame,
 * an asynchronous one is sliced over AfterUpdate calls, and LoadSceneNow does it at once. Errors
 * drop the load through FailPending before the world is touched.
 */
#include "engine/scene/scene_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/scene/scene_loader.h"

namespace engine {

struct SceneManager::Pending {
    std::string name;
    std::shared_ptr<SceneLoadOperation> op; // null: a plain LoadScene, built at once at frame end
    std::unique_ptr<SceneBuilder> builder;
    bool ready = false;
};

SceneManager::SceneManager() = default;
SceneManager::~SceneManager() = default;

SceneManager& SceneManager::Of(World& w) {
    SceneManager* m = w.GetOrAddModule<SceneManager>();
    m->m_World = &w;
    return *m;
}

SceneManager& SceneManager::Current() {
    World* w = World::Current();
    if (!w) {
        std::fprintf(stderr, "SceneManager::Current: there is no current world\n");
        std::abort();
    }
    return Of(*w);
}

void SceneManager::SetBuildList(std::vector<std::string> names) {
    m_BuildList = std::move(names);
}

int SceneManager::BuildIndexOf(const std::string& name) const {
    auto it = std::find(m_BuildList.begin(), m_BuildList.end(), name);
    return it == m_BuildList.end() ? -1 : (int)(it - m_BuildList.begin());
}

int SceneManager::ActiveSceneIndex() const {
    return m_ActiveName.empty() ? -1 : BuildIndexOf(m_ActiveName);
}

void SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= (int)m_BuildList.size()) {
        LogWarning("LoadScene: there is no scene with build index " + std::to_string(buildIndex) +
                   " (the build list has " + std::to_string(m_BuildList.size()) + ")");
        return;
    }
    LoadScene(m_BuildList[buildIndex]);
}

void SceneManager::LoadScene(const std::string& name) {
    Request(name, nullptr);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->m_Name = name;
    Request(name, op);
    return op;
}

void SceneManager::Request(std::string name, std::shared_ptr<SceneLoadOperation> op) {
    // Has to come before name is moved from and m_Pending is overwritten: the replaced operation
    // then ends as failed instead of never finishing.
    if (m_Pending) FailPending("replaced by a later load of \"" + name + "\"");
    m_Pending = std::make_unique<Pending>();
    m_Pending->name = std::move(name);
    m_Pending->op = std::move(op);
}

void SceneManager::FailPending(const std::string& error) {
    if (!m_Pending) return;
    LogWarning("Scene \"" + m_Pending->name + "\" was not loaded: " + error);
    if (auto& op = m_Pending->op) {
        op->m_Error = error;
        op->m_Done = true;
    }
    // Comes last, because error may be a string inside the builder, which dies here with the
    // pending load. Advance's reference p dangles from here on, so its failure branches return at
    // once.
    m_Pending.reset();
}

bool SceneManager::Advance(int budget) {
    Pending& p = *m_Pending;
    if (!p.builder) {
        const std::string relative = "scenes/" + p.name + ".json";
        std::string file = AssetDatabase::FindFile(relative);
        std::string text;
        if (file.empty()) {
            FailPending("no " + relative + " in the asset folders");
            return false;
        }
        if (!detail::ReadTextFile(file, text)) {
            FailPending(file + ": cannot be read");
            return false;
        }
        p.builder = std::make_unique<SceneBuilder>(file, SceneBuilder::Scope::Scene);
        if (!p.builder->Parse(text)) {
            FailPending(p.builder->Error());
            return false;
        }
        if (p.op) p.op->m_Progress = 0.1f;
        if (budget > 0) return false; // parsing was this frame's share
    }
    SceneBuilder& b = *p.builder;
    const bool built = b.Build(budget);
    if (b.Failed()) {
        FailPending(b.Error());
        return false;
    }
    // With 450 objects and 200 a frame, progress reads 0.1 after parsing, then about 0.46, 0.81
    // and 0.9. The count test keeps an empty scene from dividing zero by zero.
    if (p.op && b.ObjectCount() > 0)
        p.op->m_Progress = 0.1f + 0.8f * (float)b.BuiltCount() / (float)b.ObjectCount();
    if (!built) return false;
    // References wait for the last slice, since one may point to an object built later than its
    // owner.
    if (!b.Resolve()) {
        FailPending(b.Error());
        return false;
    }
    if (p.op) p.op->m_Progress = 0.9f;
    p.ready = true;
    return true;
}

void SceneManager::AfterUpdate(World& w) {
    m_World = &w;
    if (m_Pending && m_Pending->op && !m_Pending->ready) Advance(m_ObjectsPerFrame);
}

void SceneManager::EndFrame(World& w) {
    m_World = &w;
    if (!m_Pending || (m_Pending->op && !m_Pending->ready)) return;
    FrameEnd();
}

void SceneManager::FrameEnd() {
    if (!m_Pending || !m_World) return;
    // A budget of 0 leaves nothing for later, so false means failure here, and FailPending has
    // already emptied m_Pending.
    if (!m_Pending->ready && !Advance(0)) return;
    // Taken out first: the new scene's OnCreate may already ask for the next load.
    std::unique_ptr<Pending> p = std::move(m_Pending);
    if (Activate(*m_World, *p->builder, p->name) && p->op) {
        p->op->m_Progress = 1;
        p->op->m_Done = true;
    }
}

bool SceneManager::Activate(World& w, SceneBuilder& b, const std::string& name) {
    // The old objects go while m_ActiveName still names their scene; the new ones wake with their
    // own name in place.
    w.Clear();
    m_ActiveName = name;
    b.AdoptInto(w);
    return true;
}

bool SceneManager::LoadSceneNow(const std::string& name) {
    if (!m_World) {
        LogWarning("LoadSceneNow: this scene manager has no world (get it with SceneManager::Of)");
        return false;
    }
    // Also throws out a load that was still waiting, even if this one then fails.
    Request(name, nullptr);
    if (!Advance(0)) return false;
    std::unique_ptr<Pending> p = std::move(m_Pending);
    return Activate(*m_World, *p->builder, p->name);
}

} // namespace engine
