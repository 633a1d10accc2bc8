#pragma once
// The soak's rules for the kitchen's things.
#include "engine/core/scene_object.h"
#include "game/kitchen/kitchen_food.h"

namespace kivo {

/// A piece stacked on another rests on that piece, not on ground; the stack's bottom piece is the one
/// that rests on ground, and it is checked like any prop.
inline bool RestsOnItsStack(const engine::SceneObject& obj) {
    const auto* piece = obj.GetComponent<PlaceSameObjetOnAnother>();
    const PlaceSameObjetOnAnother* base = piece ? piece->m_SnappedBelow.Get() : nullptr;
    return base && obj.Parent() == base->Owner();
}

} // namespace kivo
