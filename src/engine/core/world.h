#pragma once
// The world runs the frame. Order (see docs/architecture.md):
//   1. input   2. fixed steps: FixedUpdate, physics, trigger calls   3. Start, Update, routines, LateUpdate
//   4. rendering, end-of-frame routines   5. pending destroys
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"

namespace engine {

/// A subsystem that takes part in the frame (physics, rendering, audio, input devices, UI).
class WorldModule {
public:
    virtual ~WorldModule() = default;
    virtual void ReadInput(World&) {}
    virtual void AfterFixedUpdate(World&) {} // physics step and trigger calls
    virtual void AfterUpdate(World&) {}      // after LateUpdate (animation, particles, audio)
    virtual void Render(World&) {}
    /// After the pending destroys: the one safe place to swap whole scenes.
    virtual void EndFrame(World&) {}
    /// The scene is about to be cleared: drop references into it.
    virtual void OnSceneClear(World&) {}
    /// Lower runs first within a phase.
    virtual int Order() const { return 0; }
};

enum class Phase : int { Update = 0, LateUpdate = 1, FixedUpdate = 2, Start = 3 };

struct RoutineState {
    std::coroutine_handle<Routine::promise_type> handle;
    Component* owner = nullptr;
    RoutineId id = 0;
    WaitKind wait = WaitKind::None;
    double until = 0;      // time to resume at (Seconds / Realtime)
    int64_t afterFrame = 0; // not before this frame count
    std::function<bool()> pred;
    RoutineState* parent = nullptr; // waiting for this one to end
    RoutineState* child = nullptr;
    bool done = false;
    bool killed = false;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world the running frame belongs to (the last one made current).
    static World* Current();
    void MakeCurrent();

    // ---- objects ----------------------------------------------------------------------------------
    /// Makes a new active object under `parent` (or as a root).
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    /// Adopts a detached tree as a root (or under `parent`) and wakes it up if active.
    SceneObject* Adopt(std::unique_ptr<SceneObject> tree, SceneObject* parent = nullptr);
    int RootCount() const { return (int)m_Roots.size(); }
    SceneObject* Root(int i) const { return m_Roots[i].get(); }
    /// A root by name, or an object by path "Root/Child/...".
    SceneObject* Find(std::string_view path) const;
    /// The first active object with the tag.
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    /// Destroys every object now (scene change); time restarts.
    void Clear();

    void Destroy(Object* o, float delay = 0);

    // ---- frame ------------------------------------------------------------------------------------
    /// Runs one frame of `realDelta` seconds.
    void Step(float realDelta);
    const TimeState& GetTime() const { return m_Time; }
    TimeState& GetTime() { return m_Time; }
    InputState& GetInput() { return m_Input; }

    // ---- modules ----------------------------------------------------------------------------------
    template <class M> M* GetModule() const {
        auto it = m_ModuleIndex.find(typeid(M));
        return it == m_ModuleIndex.end() ? nullptr : static_cast<M*>(it->second);
    }
    template <class M, class... A> M* AddModule(A&&... a) {
        auto m = std::make_unique<M>(std::forward<A>(a)...);
        M* raw = m.get();
        m_ModuleIndex[typeid(M)] = raw;
        InsertModule(std::move(m));
        return raw;
    }
    template <class M> M* GetOrAddModule() {
        if (auto* m = GetModule<M>()) return m;
        return AddModule<M>();
    }

    // ---- routines ---------------------------------------------------------------------------------
    RoutineId StartRoutine(Component* owner, Routine r);
    void StopRoutine(RoutineId id);
    void StopRoutines(Component* owner);
    size_t RunningRoutineCount() const;
    RoutineState* CurrentRoutine() const { return m_RunningRoutine; }

    // ---- called by objects and components -----------------------------------------------------------
    void OnComponentEnabled(Component* c);
    void OnComponentDisabled(Component* c);
    void WakeComponent(Component* c); // OnCreate + OnEnable as the activation rules say
    void RemoveFromPhases(Component* c);

private:
    friend class SceneObject;
    friend class Component;
    friend class Routine;
    friend struct Routine::promise_type::FinalAwaiter;
    void InsertModule(std::unique_ptr<WorldModule> m);
    void ForEachModule(const std::function<void(WorldModule&)>& fn);
    void RunPhase(Phase p);
    void FlushStarts();
    void ResumeRoutines(WaitKind kind);
    void Resume(RoutineState* s);
    void SweepRoutines();
    void FlushDestroys();
    void DestroyNow(Object* o);
    void DestroyObjectTree(SceneObject* o);
    void CompactPhase(int p);

    std::vector<std::unique_ptr<SceneObject>> m_Roots;
    TimeState m_Time;
    InputState m_Input;
    double m_FixedAccumulator = 0;

    std::vector<Component*> m_Phase[4]; // nullptr marks a removed slot
    int m_PhaseHoles[4] = {};

    struct PendingDestroy {
        Handle handle;
        double at; // game time
    };
    std::vector<PendingDestroy> m_Destroys;

    std::vector<std::unique_ptr<RoutineState>> m_Routines;
    std::unordered_map<RoutineId, RoutineState*> m_RoutineById;
    RoutineId m_NextRoutineId = 1;
    RoutineState* m_RunningRoutine = nullptr;
    bool m_RoutinesDirty = false;

    std::vector<std::unique_ptr<WorldModule>> m_Modules;
    std::unordered_map<std::type_index, WorldModule*> m_ModuleIndex;
    std::vector<std::unique_ptr<WorldModule>> m_PendingModules;
    int m_ModuleLoopDepth = 0;
    bool m_Clearing = false;
};

} // namespace engine
