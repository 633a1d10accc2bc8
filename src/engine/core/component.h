#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/field.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {

class SceneObject;
class World;
class Collider2D;
struct ComponentType;

/// Behaviour attached to a scene object. Lifecycle, in order: OnCreate (once, when its object is first
/// active), OnEnable, Start (before its first frame), then per frame FixedUpdate / Update / LateUpdate,
/// trigger calls after each fixed step, OnDisable, OnDestroy. A hook that is not overridden costs
/// nothing per frame: the world drops the component from that phase's list after the first call.
/// So an override must never call Component's own Update, LateUpdate, FixedUpdate or OnTrigger*
/// (directly, or as `Base::Update()` through a base class that does not override it): that marks the
/// hook as not overridden and the component stops getting it.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject* Owner() const { return m_Owner; }
    World* GetWorld() const;
    /// The registered type name ("JuiceMashine"), or the C++ name for unregistered test types.
    const char* TypeName() const;
    /// "TypeName on \"Path/Of/Object\"", the way log lines name a component.
    std::string Describe() const;
    const ComponentType* Type() const { return m_Type; }

    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    /// Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return m_Started; }

    /// Describes the serialised fields (load, clone, dump). Call the base first in derived classes.
    virtual void Fields(FieldVisitor&) {}

    // Convenience forwards to the owner.
    template <class T> T* GetComponent() const;
    const std::string& Name() const;

    // ---- routines ---------------------------------------------------------------------------
    /// Runs `r` now until its first wait; it then belongs to this component and stops when the
    /// object is deactivated or destroyed. Starting on an inactive object does nothing (returns 0).
    RoutineId StartRoutine(Routine r);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    /// Calls `f` after `delay` seconds of game time, as a routine of this component.
    RoutineId Invoke(std::function<void()> f, float delay);

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update();
    virtual void LateUpdate();
    virtual void FixedUpdate();
    virtual void OnDestroy() {}

public:
    // Called by the physics layer after each fixed step; public so colliders can reach them. Like the
    // frame hooks, a trigger hook that is not overridden is skipped after its first call.
    enum class TriggerCall : int { Begin = 0, Stay = 1, End = 2 };
    virtual void OnTriggerBegin(Collider2D&);
    virtual void OnTriggerStay(Collider2D&);
    virtual void OnTriggerEnd(Collider2D&);
    /// The base hook ran once already: the physics layer need not call it again.
    bool SkipsTrigger(TriggerCall call) const { return m_NoTrigger & (1u << (int)call); }

private:
    friend class World;
    friend class SceneObject;
    SceneObject* m_Owner = nullptr;
    const ComponentType* m_Type = nullptr;
    bool m_Enabled = true;
    bool m_Created = false;
    bool m_Started = false;
    bool m_EnabledCalled = false; // OnEnable delivered and OnDisable not yet
    // Phase-list bookkeeping (see World).
    int m_Slot[4] = {-1, -1, -1, -1};
    uint8_t m_NoHook = 0;    // bit per phase: the base hook ran, so the phase is not overridden
    uint8_t m_NoTrigger = 0; // bit per TriggerCall, the same for the trigger hooks
};

/// Destroys an object (with its children) or a component at the end of the frame, or after `delay`
/// seconds of game time.
void Destroy(Object* o, float delay = 0);

template <> struct RefTraits<SceneObject> {
    static Object* Accept(Object* o);
    static Object* FromObject(SceneObject* s);
    static const char* Kind() { return "SceneObject"; }
};

template <class T> struct RefTraits {
    static Object* Accept(Object* o) { return dynamic_cast<T*>(o); }
    static Object* FromObject(SceneObject* s);
    static const char* Kind() { return "Component"; }
};

} // namespace engine

#include "engine/core/scene_object.h"

namespace engine {
template <class T> T* Component::GetComponent() const { return m_Owner->GetComponent<T>(); }
template <class T> Object* RefTraits<T>::FromObject(SceneObject* s) { return s ? s->GetComponent<T>() : nullptr; }
} // namespace engine
