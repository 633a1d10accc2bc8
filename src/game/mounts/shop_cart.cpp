/*
 * Swings the bag's handle up when the bag is picked up and down when it is let go, using one tween
 * that is aimed anew for each turn. On release it first looks whether the bag is about to go into
 * a doll's hand, and in that case leaves the handle up.
 */
#include "game/mounts/shop_cart.h"

#include "engine/core/registry.h"
#include "game/characters/character_zones.h"
#include "game/mounts/arms_up_mount.h"

namespace kivo {

KIVO_COMPONENT(ShopCart);

void ShopCart::Fields(engine::FieldVisitor& v) {
    Snapper::Fields(v);
    KIVO_FIELD(v, m_RotationTween);
}

void ShopCart::OnStartup() {
    if (!m_RotationTween)
        if (engine::SceneObject* handle = Owner()->Find("ShopBagHolder"))
            m_RotationTween = handle->GetComponent<engine::TweenRotation>();
    Snapper::OnStartup();
}

void ShopCart::ActionDown(const glm::vec3& mousePosition) {
    Owner()->SetLocalEulerAngles(glm::vec3(0));
    AnimateHolder(true);
    InteractableObject::ActionDown(mousePosition);
}

void ShopCart::ActionUp(const glm::vec3& mousePosition) {
    // About to go into a doll's hand: the handle stays up to be held.
    bool intoHand = false;
    // Only a bag with an ArmsUpMount can be held. An up event keyed by an object with a
    // CharacterTrigger means that a doll's zone is waiting for this release; one such entry is
    // enough.
    if (GetComponent<ArmsUpMount>())
        if (InteractableObject* first = First())
            for (const EventTable::Entry& e : first->m_ExtraUpEvent)
                if (const engine::SceneObject* key = e.key.Get();
                    key && key->GetComponent<CharacterTrigger>())
                    intoHand = true;
    if (!intoHand) AnimateHolder(false);
    InteractableObject::ActionUp(mousePosition);
}

// Both ends are set on each call, so the tween always plays forward: 0 to 90 degrees for up, 90 to
// 0 for down. Without a tween the handle stays still.
void ShopCart::AnimateHolder(bool pickup) {
    engine::TweenRotation* t = m_RotationTween.Get();
    if (!t) return;
    t->from = pickup ? glm::vec3(0) : glm::vec3(0, 0, kHandleUp);
    t->to = pickup ? glm::vec3(0, 0, kHandleUp) : glm::vec3(0);
    t->ResetToBeginning();
    t->PlayForward();
}

} // namespace kivo
