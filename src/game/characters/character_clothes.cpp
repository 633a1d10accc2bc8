// What a doll does with the clothes it wears: which items a new one displaces, where worn items wait
// and how displaced ones drop. Drawing them onto the rig is the clothes service's business.
#include "engine/core/log.h"
#include "engine/tween/tween_transform.h"
#include "game/characters/character.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/wardrobe/clothes_item.h"

namespace kivo {

// Looks the service up anew on each call and may give null, outside the house or when the App has
// none, so callers have to check the result.
ClothesManager* Character::Clothes() const {
    ClothesManager* m = App::_Instance ? App::_Instance->m_Clothes.Get() : nullptr;
    if (!m)
        WarnOnce(this, "no clothes service",
                 "'" + Owner()->Path() + "': no clothes service (App m_Clothes); clothes are not drawn");
    return m;
}

void Character::ApplyClothes() {
    // A doll that starts in nothing from the registry needs no clothes service, and one outside the
    // house (a viewing scene, no App) shows the outfit its prefab is drawn in.
    if (m_ClothesUpperID == -1 && m_ClothesLowerID == -1) return;
    if (!App::_Instance) return;
    ClothesManager* clothes = Clothes();
    if (!clothes) return;
    if (m_ClothesUpperID != -1) {
        // Noted here because this path puts no item object in m_UpperPart: the flag alone tells a
        // later change that a full-body outfit has to be reset first.
        m_HasFullBody = clothes->IsFullBodyClothes(m_ClothesUpperID);
        clothes->ApplyClothes(*this, m_ClothesUpperID);
    }
    if (m_ClothesLowerID != -1) clothes->ApplyClothes(*this, m_ClothesLowerID);
}

// Order matters: displaced items drop first, then the slot and m_HasFullBody are updated, and the
// new outfit is drawn last. Without a clothes service the item is still worn and the old one still
// drops; only the drawing is skipped.
void Character::ApplyClothes(engine::SceneObject* item, const ClothesParameter& parameters) {
    if (!item) {
        WarnOnce(this, "no clothes item",
                 "'" + Owner()->Path() + "': asked to wear no item; nothing changes");
        return;
    }
    ClothesManager* clothes = Clothes();
    switch (parameters.m_BodyPart) {
    case BodyPart::Upper:
        // Has to come before ApplyUpper, which overwrites m_UpperPart without dropping what it
        // held; the old item would stay hidden under the doll.
        if (m_UpperPart) RemoveUpper();
        if (m_HasFullBody) {
            if (clothes) clothes->ResetClothes(*this);
            m_HasFullBody = false;
        }
        ApplyUpper(item, parameters);
        break;
    case BodyPart::Full:
        if (m_UpperPart) RemoveUpper();
        if (m_LowerPart) RemoveLower();
        m_HasFullBody = true;
        ApplyUpper(item, parameters);
        break;
    case BodyPart::Lower:
        if (m_LowerPart) RemoveLower();
        if (m_HasFullBody) {
            // A full-body item sits in the upper slot, so putting on trousers over a dress drops
            // the dress as well and leaves m_UpperPart empty.
            if (m_UpperPart) RemoveUpper();
            if (clothes) clothes->ResetClothes(*this);
            m_HasFullBody = false;
        }
        ApplyLower(item, parameters);
        break;
    }
    if (clothes) clothes->ApplyClothes(*this, parameters);
}

namespace {
/// The worn item waits hidden under the doll, so it goes where the doll goes.
void Stow(engine::SceneObject* item, engine::SceneObject* doll) {
    item->SetParent(doll);
    item->SetLocalPosition(Character::kWornItemOffset);
    item->SetActive(false);
}
} // namespace

// Takes full-body items too. The slot has to be empty on entry; the registry index falls back to
// -1 without a service.
void Character::ApplyUpper(engine::SceneObject* item, const ClothesParameter& parameters) {
    m_UpperPart = item;
    Stow(item, Owner());
    const ClothesManager* clothes = Clothes();
    m_ClothesUpperID = clothes ? clothes->IndexOf(parameters) : -1;
}

void Character::ApplyLower(engine::SceneObject* item, const ClothesParameter& parameters) {
    m_LowerPart = item;
    Stow(item, Owner());
    const ClothesManager* clothes = Clothes();
    m_ClothesLowerID = clothes ? clothes->IndexOf(parameters) : -1;
}

void Character::RemoveUpper() {
    DropItem(m_UpperPart.Get());
    m_UpperPart = nullptr;
}

void Character::RemoveLower() {
    DropItem(m_LowerPart.Get());
    m_LowerPart = nullptr;
}

void Character::DropItem(engine::SceneObject* item) {
    if (!item) return;
    const int floor = m_PFloor;
    if (auto* ordered = item->GetComponent<OrderedObject>()) ordered->SetFloor(floor);
    // The item offered itself to this doll while it was carried over it; that offer is spent.
    if (auto* touchable = item->GetComponent<InteractableObject>())
        touchable->RemoveEvent(ActionType::Up, Owner());
    item->SetActive(true);
    engine::SceneObject* home = FloorObject(floor);
    // Falls back to the camera's current floor when the doll's own floor has no object.
    if (!home && cc) home = cc->GetCurrentFloorObject();
    item->SetParent(home);
    if (auto* snapper = item->GetComponent<ClothesSnapper>()) snapper->EnablePackedObject(true);
    TweenClothesDown(item, kDroppedItemLift);
}

void Character::TweenClothesDown(engine::SceneObject* item, const glm::vec3& offset) {
    if (!item) return;
    glm::vec3 landing = Owner()->Position();
    landing.z -= kDroppedItemDepth;
    const CameraControll* cam = cc.Get();
    if (cam && m_PFloor >= 0 && m_PFloor < (int)cam->m_FloorRects.size()) {
        const float bottom = cam->m_FloorRects[size_t(m_PFloor)].yMin();
        // Example with a floor bottom of -3: a doll at y -3.5 drops the item at -2.8, while one at
        // -2.9 keeps -2.9 as the landing height. A floor index outside m_FloorRects skips this
        // limit.
        if (landing.y < bottom) landing.y = bottom + kDroppedItemFloorMargin;
    }
    const glm::vec3 from = item->Position() + offset;
    if (engine::TweenPosition* t = engine::TweenPosition::Begin(item, kDropSeconds, landing)) {
        t->from = from;
        // Placed at the start at once, so the item is not seen for a moment where it was before
        // the tween's first step.
        item->SetPosition(from);
    }
}

// The shown logo is switched off before a new one is considered, so index -1 or parameters without
// m_CanAddLogo end with no logo. Lower clothes return early and leave the present logo alone.
void Character::ApplyLogo(const ClothesParameter& parameters, int index) {
    if (parameters.m_BodyPart == BodyPart::Lower) return;
    engine::SceneObject* logos = m_Logos.Get();
    auto variant = [&](int i) -> engine::SceneObject* {
        if (!logos || i < 0 || i >= logos->ChildCount()) {
            WarnOnce(this, "logo " + std::to_string(i),
                     "'" + Owner()->Path() + "': no logo variant " + std::to_string(i) + "; none is shown");
            return nullptr;
        }
        return logos->Child(i);
    };
    if (m_LastLogosID != -1) {
        if (engine::SceneObject* shown = variant(m_LastLogosID)) shown->SetActive(false);
        m_LastLogosID = -1;
    }
    if (index != -1 && parameters.m_CanAddLogo)
        if (engine::SceneObject* next = variant(index)) {
            next->SetActive(true);
            m_LastLogosID = index;
        }
}

} // namespace kivo
