#pragma once
// The soak's rules for the kitchen's things.
#include <cmath>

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

/// What a plate carries lies on the plate, not on ground of its own: the plate may stand over a
/// shelf's end on one side while the narrower piece on it reaches past the end. The plate is checked
/// like any prop; the piece only has to lie at the plate's bottom, within `tolerance` world units.
inline bool RidesItsPlate(const engine::SceneObject& obj, float tolerance) {
    const engine::SceneObject* parent = obj.Parent();
    if (!parent || !parent->GetComponent<Plate>()) return false;
    const auto* own = obj.GetComponent<ObjectBottom>();
    const auto* plate = parent->GetComponent<ObjectBottom>();
    const float y = own ? own->GetCenterPoint().y : obj.Position().y;
    const float plateY = plate ? plate->GetCenterPoint().y : parent->Position().y;
    return std::abs(y - plateY) <= tolerance;
}

} // namespace kivo
