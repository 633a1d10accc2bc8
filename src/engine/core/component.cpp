/*
 * Gives components their shared behaviour: naming themselves for logs, switching on and off,
 * running routines and being destroyed. Work that needs scheduling is handed to the World reached
 * through the owner. The base frame and trigger hooks record in two bit masks that they ran, which
 * is how a hook that is not overridden is recognised.
 */
#include "engine/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

Component::~Component() = default;

World* Component::GetWorld() const { return m_Owner ? m_Owner->GetWorld() : nullptr; }

std::string Component::Describe() const {
    return std::string(TypeName()) + " on \"" + (m_Owner ? m_Owner->Path() : std::string("?")) + "\"";
}

const char* Component::TypeName() const {
    if (m_Type) return m_Type->name.c_str();
    // Unregistered (test-local) types: the demangled C++ name, cached per type.
    static std::unordered_map<std::type_index, std::string> names;
    auto& n = names[std::type_index(typeid(*this))];
    // Empty only on the first call for a type, so the demangling runs once per type.
    if (n.empty()) {
        int status = 0;
        // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter.
        std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status),
                                                 std::free);
        n = status == 0 && d ? d.get() : typeid(*this).name();
        // Keeps what follows the last "::", so "engine::Foo" becomes "Foo".
        if (auto p = n.rfind("::"); p != std::string::npos) n = n.substr(p + 2);
    }
    // The pointer survives later insertions, because unordered_map never moves its elements.
    return n.c_str();
}

const std::string& Component::Name() const { return m_Owner->Name(); }

void Component::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    World* w = GetWorld();
    // On an inactive object only the flag changes; no hook is called from here.
    if (!w || !m_Owner->ActiveInHierarchy()) return;
    if (enabled) {
        w->WakeComponent(this);
    } else if (m_EnabledCalled) {
        // OnDisable answers a delivered OnEnable, so a component that never got one is skipped.
        // The flag is cleared before the calls, so code they run finds the pair already closed.
        m_EnabledCalled = false;
        w->OnComponentDisabled(this);
        OnDisable();
    }
}

bool Component::IsActiveAndEnabled() const { return m_Enabled && m_Owner && m_Owner->ActiveInHierarchy(); }

// The base hooks mark the phase as not overridden, so the world stops visiting it.
void Component::Update() { m_NoHook |= 1u << (int)Phase::Update; }
void Component::LateUpdate() { m_NoHook |= 1u << (int)Phase::LateUpdate; }
void Component::FixedUpdate() { m_NoHook |= 1u << (int)Phase::FixedUpdate; }
void Component::OnTriggerBegin(Collider2D&) { m_NoTrigger |= 1u << (int)TriggerCall::Begin; }
void Component::OnTriggerStay(Collider2D&) { m_NoTrigger |= 1u << (int)TriggerCall::Stay; }
void Component::OnTriggerEnd(Collider2D&) { m_NoTrigger |= 1u << (int)TriggerCall::End; }

RoutineId Component::StartRoutine(Routine r) {
    World* w = GetWorld();
    if (!w) return 0;
    return w->StartRoutine(this, std::move(r));
}

void Component::StopRoutine(RoutineId id) {
    if (World* w = GetWorld()) w->StopRoutine(id);
}

void Component::StopAllRoutines() {
    if (World* w = GetWorld()) w->StopRoutines(this);
}

RoutineId Component::Invoke(std::function<void()> f, float delay) {
    // The lambda captures nothing: a coroutine copies its parameters into its own frame, while
    // captures would stay in the lambda object, which is gone once Invoke returns.
    auto call = [](std::function<void()> fn, float d) -> Routine {
        co_await WaitForSeconds(d);
        fn();
    };
    return StartRoutine(call(std::move(f), delay));
}

void Destroy(Object* o, float delay) {
    if (!o) return;
    World* w = nullptr;
    if (auto* so = dynamic_cast<SceneObject*>(o))
        w = so->GetWorld();
    else if (auto* c = dynamic_cast<Component*>(o))
        w = c->GetWorld();
    // Without a world the delay is ignored, and a component or a child object is left alone.
    if (w)
        w->Destroy(o, delay);
    else if (auto* so = dynamic_cast<SceneObject*>(o); so && !so->Parent())
        delete so; // detached tree (a prefab prototype, a test object): nobody else owns it
}

Object* RefTraits<SceneObject>::Accept(Object* o) { return dynamic_cast<SceneObject*>(o); }
Object* RefTraits<SceneObject>::FromObject(SceneObject* s) { return s; }

} // namespace engine
