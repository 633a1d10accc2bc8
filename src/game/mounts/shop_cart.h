#pragma once
// The shopping bag: its handle goes up while it is carried, and a doll holding it puts what is
// dropped on its hand into the bag (the bag's "HoldParent" carrier area).
#include "engine/tween/tween_transform.h"
#include "game/attachments/snapper.h"

namespace kivo {

/// The bag is a snapper too: it hangs on hooks and rides in the cart.
class ShopCart : public Snapper {
public:
    /// The handle's turn when carried, degrees about z.
    static constexpr float kHandleUp = 90;

    /// The rotation tween of the handle (child "ShopBagHolder"), found before the first frame.
    engine::Ref<engine::TweenRotation> m_RotationTween;

    void Fields(engine::FieldVisitor& v) override;
    void ActionDown(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;
    /// The handle (child "ShopBagHolder") turns up (`pickup`) or down, from the start of the turn.
    void AnimateHolder(bool pickup);

protected:
    void OnStartup() override;
};

} // namespace kivo
