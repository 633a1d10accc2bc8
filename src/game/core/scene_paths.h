#pragma once
// Fixed child paths are part of the scene contract. A missing child makes the operation do nothing
// and is reported once per object and path, not every frame.
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace kivo {

namespace detail {
inline std::set<std::pair<uint64_t, std::string>>& ReportedOnce() {
    static std::set<std::pair<uint64_t, std::string>> reported;
    return reported;
}
inline uint64_t OnceKey(const engine::Object* o) {
    if (!o) return 0;
    const engine::Handle h = o->GetHandle();
    return (uint64_t(h.generation) << 32) | h.index;
}
} // namespace detail

/// Writes `text` as a warning the first time this (object, topic) pair comes up.
inline void WarnOnce(const engine::Object* obj, std::string_view topic, std::string_view text) {
    if (detail::ReportedOnce().emplace(detail::OnceKey(obj), std::string(topic)).second)
        engine::LogWarning(text);
}

/// The child of `obj` at `path`, or nullptr after one warning naming the object and the path.
inline engine::SceneObject* FindChildOnce(const engine::SceneObject* obj, std::string_view path) {
    if (!obj) return nullptr;
    if (engine::SceneObject* child = obj->Find(path)) return child;
    WarnOnce(obj, path,
             "'" + obj->Path() + "': missing child \"" + std::string(path) + "\"; the operation is skipped");
    return nullptr;
}

/// The component T on the child at `path`, or nullptr after one warning (missing child or component).
template <class T>
T* FindChildComponentOnce(const engine::SceneObject* obj, std::string_view path, std::string_view typeName) {
    engine::SceneObject* child = FindChildOnce(obj, path);
    if (!child) return nullptr;
    if (T* c = child->GetComponent<T>()) return c;
    WarnOnce(obj, std::string(path) + "#" + std::string(typeName),
             "'" + obj->Path() + "': child \"" + std::string(path) + "\" has no " + std::string(typeName) +
                 "; the operation is skipped");
    return nullptr;
}

} // namespace kivo
