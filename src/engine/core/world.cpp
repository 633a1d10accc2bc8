/*
 * Drives one scene frame by frame: it owns the object trees, the component phase lists, the
 * coroutine routines and the modules, and Step takes them through input, fixed steps, update,
 * render and destruction in that order. A component woken by WakeComponent enters the Start list
 * first, and FlushStarts moves it on to the update lists. Phase lists are walked by index and
 * entries are nulled rather than erased, so hooks may enable or disable components during a pass.
 * Destruction and routine cleanup are mostly deferred to the end of the frame, with handles
 * standing in for pointers that could die in the meantime.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"

namespace engine {
namespace {
World* g_Current = nullptr;
}

// The first world becomes current by itself; a later one does so only through MakeCurrent, which
// Step calls.
World::World() {
    if (!g_Current) g_Current = this;
}

World::~World() {
    // Objects go before modules, so OnSceneClear can still be delivered and the teardown hooks can
    // still reach a module.
    Clear();
    m_Modules.clear();
    if (g_Current == this) g_Current = nullptr;
}

World* World::Current() { return g_Current; }
void World::MakeCurrent() { g_Current = this; }

// ---- objects ---------------------------------------------------------------------------------------

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
    return Adopt(std::make_unique<SceneObject>(std::move(name)), parent);
}

SceneObject* World::Adopt(std::unique_ptr<SceneObject> tree, SceneObject* parent) {
    SceneObject* raw = tree.get();
    // Parent and world are set, and the tree is linked into its list, before the activation call
    // below, so hooks that run then find the object already in place. The raw pointer stays valid
    // because moving the unique_ptr does not move the object.
    raw->m_Parent = parent;
    raw->AttachTo(this);
    raw->MarkPoseDirty();
    if (parent)
        parent->m_Children.push_back(std::move(tree));
    else
        m_Roots.push_back(std::move(tree));
    raw->UpdateActiveInHierarchy(parent ? parent->ActiveInHierarchy() : true);
    return raw;
}

// Only the first segment is matched here: "A/B/C" looks for a root "A" and passes "B/C" to that
// root's own Find. If that fails, the search goes on, so a second root with the same name still
// gets its chance. Inactive roots are matched too.
SceneObject* World::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view root = path.substr(0, slash);
    for (auto& r : m_Roots)
        if (r->Name() == root) {
            if (slash == std::string_view::npos) return r.get();
            if (SceneObject* f = r->Find(path.substr(slash + 1))) return f;
        }
    return nullptr;
}

namespace {
void CollectTag(const SceneObject* o, std::string_view tag, std::vector<SceneObject*>& out, bool firstOnly) {
    // An inactive object ends the descent, so its whole subtree is skipped.
    if (!o->ActiveInHierarchy()) return;
    if (o->CompareTag(tag)) {
        out.push_back(const_cast<SceneObject*>(o));
        if (firstOnly) return;
    }
    for (int i = 0; i < o->ChildCount(); ++i) {
        CollectTag(o->Child(i), tag, out, firstOnly);
        // Unwinds the recursion once a deeper call has found the first match.
        if (firstOnly && !out.empty()) return;
    }
}
} // namespace

SceneObject* World::FindWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& r : m_Roots) {
        CollectTag(r.get(), tag, out, true);
        if (!out.empty()) return out.front();
    }
    return nullptr;
}

std::vector<SceneObject*> World::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& r : m_Roots) CollectTag(r.get(), tag, out, false);
    return out;
}

void World::Clear() {
    m_Clearing = true;
    // Modules drop their references while the objects still exist.
    ForEachModule([&](WorldModule& m) { m.OnSceneClear(*this); });
    while (!m_Roots.empty()) DestroyNow(m_Roots.back().get());
    m_Destroys.clear();
    // Routines whose owners died above are already gone; this catches the rest, and SweepRoutines
    // still spares one that is running.
    for (auto& r : m_Routines) r->killed = true;
    SweepRoutines();
    for (auto& ph : m_Phase) ph.clear();
    for (int& h : m_PhaseHoles) h = 0;
    // Real time and the time scale survive a scene change; the rest of the time state returns to
    // its defaults.
    const double realtime = m_Time.realtime;
    const float scale = m_Time.timeScale;
    m_Time = TimeState{};
    m_Time.realtime = realtime;
    m_Time.timeScale = scale;
    m_FixedAccumulator = 0;
    m_Clearing = false;
}

// ---- lifecycle -------------------------------------------------------------------------------------

void World::WakeComponent(Component* c) {
    SceneObject* o = c->m_Owner;
    if (!c->m_Created) {
        c->m_Created = true;
        c->OnCreate();
    }
    // Tested after OnCreate, which may itself have disabled or doomed the component.
    // m_EnabledCalled pairs each OnEnable with one OnDisable and is set before the hook, so a
    // nested wake cannot call OnEnable twice.
    if (c->m_Enabled && o->ActiveInHierarchy() && !c->m_EnabledCalled && !c->IsDestroying()) {
        c->m_EnabledCalled = true;
        OnComponentEnabled(c); // listed first, so an OnEnable that disables again leaves no trace
        c->OnEnable();
    }
}

void World::OnComponentEnabled(Component* c) {
    auto add = [&](Phase p) {
        int i = (int)p;
        // A slot of -1 means "not listed"; this check keeps a component from being listed twice in
        // one phase.
        if (c->m_Slot[i] >= 0) return;
        // Bit i of m_NoHook keeps the component out of phase i; LateUpdate is 1, so its mask is 2.
        // Start is exempt because FlushStarts is what sets m_Started and opens the other lists.
        if (p != Phase::Start && (c->m_NoHook & (1u << i))) return;
        c->m_Slot[i] = (int)m_Phase[i].size();
        m_Phase[i].push_back(c);
    };
    // An unstarted component joins only the Start list, so none of its update hooks can run before
    // Start.
    if (!c->m_Started) {
        add(Phase::Start);
    } else {
        add(Phase::Update);
        add(Phase::LateUpdate);
        add(Phase::FixedUpdate);
    }
}

void World::RemoveFromPhases(Component* c) {
    for (int i = 0; i < 4; ++i) {
        int s = c->m_Slot[i];
        if (s < 0) continue;
        // Nulling keeps the indices of all other components valid, including those of a pass in
        // progress; CompactPhase reclaims the holes later.
        m_Phase[i][s] = nullptr;
        c->m_Slot[i] = -1;
        ++m_PhaseHoles[i];
    }
}

void World::OnComponentDisabled(Component* c) { RemoveFromPhases(c); }

void World::CompactPhase(int p) {
    auto& list = m_Phase[p];
    // Compacts only with at least 64 holes that make up at least half the list: 64 holes in 128
    // entries qualify, 64 in 129 do not. This keeps the cost of rewriting slots rare.
    if (m_PhaseHoles[p] < 64 || m_PhaseHoles[p] * 2 < (int)list.size()) return;
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
        if (!list[r]) continue;
        // Each survivor's slot must follow its move, or RemoveFromPhases would null another
        // component's entry. Relative order is kept.
        list[r]->m_Slot[p] = (int)w;
        list[w++] = list[r];
    }
    list.resize(w);
    m_PhaseHoles[p] = 0;
}

void World::FlushStarts() {
    auto& list = m_Phase[(int)Phase::Start];
    // Start may enable new components; they start in this same pass.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c) continue;
        // The entry is released and m_Started set before the call, so a component that is disabled
        // and enabled again inside Start goes to the update lists and not back here.
        list[i] = nullptr;
        c->m_Slot[(int)Phase::Start] = -1;
        c->m_Started = true;
        c->Start();
        // Checked after Start, which may have ended the enabled state; the slot check in
        // OnComponentEnabled makes a repeated listing harmless.
        if (c->m_EnabledCalled) OnComponentEnabled(c);
    }
    list.clear();
    m_PhaseHoles[(int)Phase::Start] = 0;
}

void World::RunPhase(Phase p) {
    const int pi = (int)p;
    const uint8_t bit = 1u << pi;
    auto& list = m_Phase[pi];
    // The count is fixed up front, so components added during the pass wait for the next one.
    // Access is by index because an addition can reallocate the list.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c) continue;
        switch (p) {
        case Phase::Update: c->Update(); break;
        case Phase::LateUpdate: c->LateUpdate(); break;
        case Phase::FixedUpdate: c->FixedUpdate(); break;
        default: break;
        }
        // The bit can become set during the call, and the component then leaves this list. Its
        // current slot is used instead of i, since the hook may have removed it and listed it
        // again at the end.
        if ((c->m_NoHook & bit) && c->m_Slot[pi] >= 0) {
            list[c->m_Slot[pi]] = nullptr;
            c->m_Slot[pi] = -1;
            ++m_PhaseHoles[pi];
        }
    }
    CompactPhase(pi);
}

// ---- frame -----------------------------------------------------------------------------------------

void World::Step(float realDelta) {
    MakeCurrent();
    TimeState& t = m_Time;
    ++t.frameCount;
    realDelta = std::max(0.f, realDelta);
    t.unscaledDeltaTime = realDelta;
    t.realtime += realDelta;
    t.unscaledTime += realDelta;
    // The clamp comes before the scale, and only game time is clamped; realtime and unscaledTime
    // above take the full delta.
    const float dt = std::min(realDelta, kMaximumDeltaTime) * t.timeScale;
    t.deltaTime = dt;
    t.frameDeltaTime = dt;
    t.time += dt;

    // 1. input
    ForEachModule([&](WorldModule& m) { m.ReadInput(*this); });
    InputState& in = m_Input;
    in.tracker.BeginFrame(in.touches);
    // A queued key reads as down for exactly one frame, then the flags are cleared again.
    for (int k = 0; k < (int)Key::Count; ++k) in.keyDown[k] = false;
    for (Key k : in.pendingKeys) in.keyDown[(int)k] = true;
    in.pendingKeys.clear();
    // The first touch acts as the pointer. With no touches the last position is kept and only the
    // down flag drops.
    if (!in.touches.empty()) {
        in.pointer = in.touches.front().position;
        in.pointerDown = in.touches.front().phase != TouchPhase::Ended &&
                         in.touches.front().phase != TouchPhase::Canceled;
    } else {
        in.pointerDown = false;
    }
    in.mouseX = (in.pointer.x - in.lastPointer.x) / kMouseAxisPixelsPerUnit;
    in.lastPointer = in.pointer;

    // 2. fixed steps
    m_FixedAccumulator += dt;
    int steps = 0;
    // The small tolerance lets a step run when rounding leaves the accumulator just short. With an
    // empty accumulator, a dt worth 2.5 steps runs two, if the cap allows, and carries half a step
    // over.
    while (m_FixedAccumulator + 1e-6 >= kFixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
        m_FixedAccumulator -= kFixedDeltaTime;
        t.fixedTime += kFixedDeltaTime;
        t.inFixedStep = true;
        // Code in a fixed step sees the fixed delta through Time::DeltaTime; the frame's own dt is
        // put back after the loop.
        t.deltaTime = kFixedDeltaTime;
        // Repeated in each step, so components created in an earlier step are started before their
        // first FixedUpdate.
        FlushStarts();
        RunPhase(Phase::FixedUpdate);
        ForEachModule([&](WorldModule& m) { m.AfterFixedUpdate(*this); });
        ResumeRoutines(WaitKind::FixedUpdate);
        ++steps;
    }
    // At the cap, the backlog is cut to one step at most: 3.4 steps left over become 1. Otherwise
    // slow frames would pile up more work for the following ones.
    if (steps == kMaxFixedStepsPerFrame) m_FixedAccumulator = std::min<double>(m_FixedAccumulator, kFixedDeltaTime);
    t.inFixedStep = false;
    t.deltaTime = dt;

    // 3. update
    FlushStarts();
    RunPhase(Phase::Update);
    // This call also serves timed waits and predicates, so those routines resume between Update
    // and LateUpdate as well.
    ResumeRoutines(WaitKind::NextFrame);
    RunPhase(Phase::LateUpdate);
    ForEachModule([&](WorldModule& m) { m.AfterUpdate(*this); });

    // 4. render
    ForEachModule([&](WorldModule& m) { m.Render(*this); });
    ResumeRoutines(WaitKind::EndOfFrame);

    // 5. destroys
    FlushDestroys();
    // Resume and the stop functions only mark routines; their frames are freed here, when no
    // resume pass is walking the list.
    if (m_RoutinesDirty) SweepRoutines();
    ForEachModule([&](WorldModule& m) { m.EndFrame(*this); });
}

void World::InsertModule(std::unique_ptr<WorldModule> m) {
    // Inserting in mid-loop would shift the modules and make one run twice. AddModule has already
    // indexed the new module, so GetModule finds it while it is pending.
    if (m_ModuleLoopDepth > 0) {
        // Added from inside a module callback (a component's OnEnable, say): join after the loop.
        m_PendingModules.push_back(std::move(m));
        return;
    }
    // upper_bound places a module after those of equal order: with orders 0, 0, 10, a new 0 goes
    // to index 2.
    auto it = std::upper_bound(m_Modules.begin(), m_Modules.end(), m,
                               [](const auto& a, const auto& b) { return a->Order() < b->Order(); });
    m_Modules.insert(it, std::move(m));
}

void World::ForEachModule(const std::function<void(WorldModule&)>& fn) {
    ++m_ModuleLoopDepth;
    for (size_t i = 0; i < m_Modules.size(); ++i) fn(*m_Modules[i]);
    --m_ModuleLoopDepth;
    // Only the outermost loop admits pending modules, since an inner one may run inside an outer
    // pass.
    if (m_ModuleLoopDepth == 0 && !m_PendingModules.empty()) {
        auto pending = std::move(m_PendingModules);
        m_PendingModules.clear();
        for (auto& m : pending) InsertModule(std::move(m));
    }
}

// ---- destroy ---------------------------------------------------------------------------------------

void World::Destroy(Object* o, float delay) {
    if (!o || o->m_Destroying) return;
    // The handle lets an object that dies earlier resolve to nothing. The due time is game time,
    // so a time scale of zero holds it back. A delayed object is not marked, so it can be queued
    // again and the earliest entry wins.
    m_Destroys.push_back({o->GetHandle(), m_Time.time + std::max(0.f, delay)});
    // Doomed from now on: nothing may reuse or wake it before the frame ends.
    if (delay <= 0) o->m_Destroying = true;
}

void World::FlushDestroys() {
    // Destroys requested by OnDestroy calls join the same flush.
    for (size_t i = 0; i < m_Destroys.size();) {
        if (m_Destroys[i].at > m_Time.time + 1e-9) {
            ++i;
            continue;
        }
        Handle h = m_Destroys[i].handle;
        // Erased before the call, because OnDestroy may append to this vector. The index stays
        // put, as the next entry has moved into it.
        m_Destroys.erase(m_Destroys.begin() + (long)i);
        if (Object* o = ResolveHandle(h)) DestroyNow(o);
    }
}

namespace {
void CollectTree(SceneObject* o, std::vector<SceneObject*>& out) {
    out.push_back(o);
    for (int i = 0; i < o->ChildCount(); ++i) CollectTree(o->Child(i), out);
}
} // namespace

void World::DestroyObjectTree(SceneObject* root) {
    std::vector<SceneObject*> all;
    CollectTree(root, all);
    // The whole tree is marked before any hook runs, so WakeComponent will not enable its
    // components and Destroy ignores them.
    for (auto* o : all) o->m_Destroying = true;
    // Handles rather than pointers, because a hook may destroy another component of the tree
    // before its turn.
    std::vector<Handle> comps;
    for (auto* o : all)
        for (auto& c : o->m_Components) {
            c->m_Destroying = true;
            comps.push_back(c->GetHandle());
        }
    // Everything is disabled before anything is destroyed, so OnDestroy sees a quiet tree.
    for (Handle h : comps) {
        auto* c = static_cast<Component*>(ResolveHandle(h));
        if (!c) continue;
        StopRoutines(c);
        if (c->m_EnabledCalled) {
            c->m_EnabledCalled = false;
            RemoveFromPhases(c);
            c->OnDisable();
        }
    }
    for (Handle h : comps) {
        auto* c = static_cast<Component*>(ResolveHandle(h));
        if (!c) continue;
        // Repeated because OnDisable hooks have run since; no phase list may keep a pointer to
        // memory about to be freed.
        RemoveFromPhases(c);
        // OnDestroy pairs with OnCreate, so a component that was never created gets neither.
        if (c->m_Created) c->OnDestroy();
    }
    // Coroutine frames go while their owners still exist, since their locals may refer to them.
    SweepRoutines();
    // Unlink and free.
    auto& list = root->m_Parent ? root->m_Parent->m_Children : m_Roots;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == root) {
            // Taken out of the list before it is freed, so destructors do not run in the middle of
            // an erase. The erase invalidates the iterator, hence the return.
            std::unique_ptr<SceneObject> dead = std::move(*it);
            list.erase(it);
            dead.reset();
            return;
        }
}

void World::DestroyNow(Object* o) {
    if (auto* so = dynamic_cast<SceneObject*>(o)) {
        DestroyObjectTree(so);
        return;
    }
    auto* c = dynamic_cast<Component*>(o);
    // A component with no owner sits in no component list, so there is nothing to unlink or free.
    if (!c || !c->m_Owner) return;
    c->m_Destroying = true;
    StopRoutines(c);
    if (c->m_EnabledCalled) {
        c->m_EnabledCalled = false;
        RemoveFromPhases(c);
        c->OnDisable();
    }
    RemoveFromPhases(c);
    if (c->m_Created) c->OnDestroy();
    SweepRoutines();
    auto& comps = c->m_Owner->m_Components;
    for (auto it = comps.begin(); it != comps.end(); ++it)
        if (it->get() == c) {
            std::unique_ptr<Component> dead = std::move(*it);
            comps.erase(it);
            return;
        }
}

// ---- routines --------------------------------------------------------------------------------------

RoutineId World::StartRoutine(Component* owner, Routine r) {
    // Zero means "not started"; real ids count up from 1.
    if (!r.Valid()) return 0;
    if (!owner || !owner->m_Owner || !owner->m_Owner->ActiveInHierarchy() || owner->IsDestroying()) {
        LogWarning(std::string("A routine of ") + (owner ? owner->TypeName() : "?") +
                   " could not start: its object is inactive");
        return 0;
    }
    auto st = std::make_unique<RoutineState>();
    RoutineState* s = st.get();
    // The state takes over the coroutine frame, and SweepRoutines later destroys it.
    s->handle = r.Release();
    s->owner = owner;
    s->id = m_NextRoutineId++;
    s->handle.promise().state = s;
    m_RoutineById[s->id] = s;
    m_Routines.push_back(std::move(st));
    // The body runs at once up to its first suspension, so the routine may already be done when
    // its id is returned. It is registered first, so the body can be stopped by id.
    Resume(s);
    return s->id;
}

void World::Resume(RoutineState* s) {
    // Resumes nest when a routine starts another, so the outer one is restored afterwards.
    RoutineState* prev = m_RunningRoutine;
    m_RunningRoutine = s;
    s->wait = WaitKind::None;
    s->handle.resume();
    m_RunningRoutine = prev;
    if (s->done) m_RoutinesDirty = true;
}

void World::ResumeRoutines(WaitKind kind) {
    const TimeState& t = m_Time;
    // The size is read again each time because a resumed body can start routines and grow the
    // list; the states are heap-allocated, so s stays valid.
    for (size_t i = 0; i < m_Routines.size(); ++i) {
        RoutineState* s = m_Routines[i].get();
        if (s->wait != kind || s->done || s->killed) continue;
        bool ready = false;
        switch (kind) {
        case WaitKind::NextFrame:
            // Timed waits and predicates are checked in the same pass as "next frame".
            ready = t.frameCount >= s->afterFrame;
            break;
        case WaitKind::EndOfFrame: ready = t.frameCount >= s->afterFrame; break;
        case WaitKind::FixedUpdate: ready = t.fixedTime >= s->until; break;
        default: break;
        }
        if (ready) Resume(s);
    }
    if (kind != WaitKind::NextFrame) return;
    // A second pass for waits whose kind is not the one passed in. Seconds follows scaled game
    // time and stalls at a scale of zero, while Realtime carries on.
    for (size_t i = 0; i < m_Routines.size(); ++i) {
        RoutineState* s = m_Routines[i].get();
        if (s->done || s->killed || t.frameCount < s->afterFrame) continue;
        bool ready = false;
        switch (s->wait) {
        case WaitKind::Seconds: ready = t.time + 1e-9 >= s->until; break;
        case WaitKind::Realtime: ready = t.realtime + 1e-9 >= s->until; break;
        case WaitKind::Until: ready = s->pred && s->pred(); break;
        default: break;
        }
        if (ready) {
            // Cleared before resuming, so a new predicate set by the body is not wiped out.
            s->pred = nullptr;
            Resume(s);
        }
    }
}

void World::StopRoutine(RoutineId id) {
    auto it = m_RoutineById.find(id);
    if (it == m_RoutineById.end()) return;
    // Stopping a routine also stops the chain of children it waits on, but not its parents. An
    // unknown or already swept id is ignored above.
    for (RoutineState* s = it->second; s; s = s->child) s->killed = true;
    m_RoutinesDirty = true;
}

void World::StopRoutines(Component* owner) {
    bool any = false;
    for (auto& r : m_Routines)
        if (r->owner == owner && !r->killed) {
            r->killed = true;
            any = true;
        }
    if (any) m_RoutinesDirty = true;
}

size_t World::RunningRoutineCount() const {
    size_t n = 0;
    for (auto& r : m_Routines)
        if (!r->done && !r->killed) ++n;
    return n;
}

void World::SweepRoutines() {
    // Never destroy a frame that is on the stack right now.
    std::vector<RoutineState*> running;
    for (RoutineState* s = m_RunningRoutine; s; s = s->parent) running.push_back(s);
    size_t w = 0;
    for (size_t r = 0; r < m_Routines.size(); ++r) {
        auto& s = m_Routines[r];
        bool dead = (s->done || s->killed) &&
                    std::find(running.begin(), running.end(), s.get()) == running.end();
        if (dead) {
            // Both ends of the parent-child link are cut, so a surviving routine keeps no pointer
            // to a freed state.
            if (s->parent && s->parent->child == s.get()) s->parent->child = nullptr;
            if (s->child && s->child->parent == s.get()) s->child->parent = nullptr;
            m_RoutineById.erase(s->id);
            s->handle.destroy();
            s.reset();
        } else {
            // Survivors slide down in order: live, dead, live ends with w at 2, and the resize
            // drops the emptied tail.
            if (w != r) m_Routines[w] = std::move(s);
            ++w;
        }
    }
    m_Routines.resize(w);
    m_RoutinesDirty = false;
}

// ---- Time ------------------------------------------------------------------------------------------

float Time::DeltaTime() { return World::Current()->GetTime().deltaTime; }
// These accessors read the current world, so one must exist when they are called.
float Time::UnscaledDeltaTime() { return World::Current()->GetTime().unscaledDeltaTime; }
double Time::Now() { return World::Current()->GetTime().time; }
double Time::UnscaledNow() { return World::Current()->GetTime().unscaledTime; }
double Time::Realtime() { return World::Current()->GetTime().realtime; }
float Time::TimeScale() { return World::Current()->GetTime().timeScale; }
// Negative scales become zero, so game time cannot run backwards. A change takes effect at the
// next Step, as the running frame has already computed its dt.
void Time::SetTimeScale(float s) { World::Current()->GetTime().timeScale = std::max(0.f, s); }
int64_t Time::FrameCount() { return World::Current()->GetTime().frameCount; }

} // namespace engine
