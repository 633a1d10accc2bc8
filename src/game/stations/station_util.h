#pragma once
// Small helpers the stations share: switching a taken object's gravity and depth ordering.
#include "engine/core/scene_object.h"
#include "game/world/gravity_object.h"

namespace kivo::station {

/// m_UseGravity on every gravity component of `obj`.
inline void EnableGravity(engine::SceneObject* obj, bool value) {
    if (auto* g = obj ? obj->GetComponent<GravityObject>() : nullptr) g->EnableGravity(value);
}

/// Depth ordering on every ordered component of `obj`.
inline void EnableOrder(engine::SceneObject* obj, bool value) {
    if (auto* o = obj ? obj->GetComponent<OrderedObject>() : nullptr) o->EnableOrder(value);
}

} // namespace kivo::station
