/*
 * Draws clothes descriptions onto dolls by writing sprites, placements, textures and one layering
 * flag straight into the doll's scene objects and skin material. A draw by index is looked up and
 * handed to the draw by description, which fills the slots of the item's body part and settles
 * last which skin texture lies in front. That last step reads the clothes indices stored on the
 * doll, so they must already name the new item by then. What an earlier item left in slots the new
 * one does not use stays until it is overwritten or reset.
 */
#include "game/wardrobe/clothes_manager.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/render/material.h"
#include "engine/render/renderers.h"
#include "game/characters/character.h"
#include "game/core/scene_paths.h"

namespace kivo {
KIVO_COMPONENT(ClothesManager);
KIVO_COMPONENT(ClothesFit);

void TransformStruct::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, m_Position);
    KIVO_FIELD(v, m_Rotation);
    KIVO_FIELD(v, m_Scale);
}

void ClothesParameter::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, m_Name);
    KIVO_FIELD(v, m_BodyPart);
    KIVO_FIELD(v, m_TexturePriority);
    KIVO_FIELD(v, m_Right1);
    KIVO_FIELD(v, m_Right2);
    KIVO_FIELD(v, m_Left1);
    KIVO_FIELD(v, m_Left2);
    KIVO_FIELD(v, m_SkirtPosition);
    KIVO_FIELD(v, m_FullRight1);
    KIVO_FIELD(v, m_FullRight2);
    KIVO_FIELD(v, m_FullLeft1);
    KIVO_FIELD(v, m_FullLeft2);
    KIVO_FIELD(v, m_Body);
    KIVO_FIELD(v, m_BodySprite);
    KIVO_FIELD(v, m_BodySprite2);
    KIVO_FIELD(v, m_Sprite1);
    KIVO_FIELD(v, m_Sprite2);
    KIVO_FIELD(v, m_FullSprite1);
    KIVO_FIELD(v, m_FullSprite2);
    KIVO_FIELD(v, m_BodyTexture);
    KIVO_FIELD(v, m_FullBodyTexture);
    KIVO_FIELD(v, m_SkirtTexture);
    KIVO_FIELD(v, m_Color);
    KIVO_FIELD(v, m_MirrorSprites);
    KIVO_FIELD(v, m_CanAddLogo);
}

void ClothesFit::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Position);
    KIVO_FIELD(v, m_Scale);
}

void ClothesManager::Fields(engine::FieldVisitor& v) {
    MainComponent::Fields(v);
    KIVO_FIELD(v, m_Clothes);
}

// The first match wins, so a later entry with a duplicate name cannot be reached by name. The
// result points into m_Clothes and dangles once that vector reallocates.
const ClothesParameter* ClothesManager::GetParameters(std::string_view name) const {
    for (const ClothesParameter& p : m_Clothes)
        if (p.m_Name == name) return &p;
    return nullptr;
}

// Identity is tried before the name so that duplicates keep their own index: if entries 2 and 5
// share a name, a reference to entry 5 gives 5, while a copy of it gives 2.
int ClothesManager::IndexOf(const ClothesParameter& p) const {
    for (size_t i = 0; i < m_Clothes.size(); ++i)
        if (&m_Clothes[i] == &p) return (int)i;
    // Otherwise a nameless copy would match the first nameless entry, whatever that dresses.
    if (p.m_Name.empty()) return -1;
    for (size_t i = 0; i < m_Clothes.size(); ++i)
        if (m_Clothes[i].m_Name == p.m_Name) return (int)i;
    return -1;
}

const ClothesParameter* ClothesManager::At(int index) const {
    return index >= 0 && index < (int)m_Clothes.size() ? &m_Clothes[size_t(index)] : nullptr;
}

bool ClothesManager::IsFullBodyClothes(int index) const {
    const ClothesParameter* p = At(index);
    return p && p->m_BodyPart == BodyPart::Full;
}

void ClothesManager::ApplyClothes(Character& character, int index) {
    if (const ClothesParameter* p = At(index)) {
        ApplyClothes(character, *p);
        return;
    }
    // The layering step is skipped too, so the doll keeps the look it had.
    WarnOnce(&character, "clothes index " + std::to_string(index),
             "'" + character.Owner()->Path() + "': no clothes at index " + std::to_string(index) + " of " +
                 std::to_string(m_Clothes.size()) + " in the registry; nothing is drawn");
}

void ClothesManager::SetTransform(engine::SceneObject* slot, const TransformStruct& placement,
                                  std::shared_ptr<engine::Sprite> sprite, bool mirror) {
    if (!slot) return;
    auto* renderer = slot->GetComponent<engine::SpriteRenderer>();
    slot->SetActive(sprite != nullptr);
    if (!sprite) {
        if (renderer) renderer->SetSprite(nullptr);
        return;
    }
    if (renderer) {
        renderer->SetSprite(std::move(sprite));
        // Written on each fill, so the flip of an earlier mirrored item does not carry over.
        renderer->m_FlipX = mirror;
    } else {
        WarnOnce(slot, "no SpriteRenderer",
                 "'" + slot->Path() + "': clothing slot has no SpriteRenderer; the garment is not drawn");
    }
    glm::vec3 position = placement.m_Position, scale = placement.m_Scale;
    // The fit stretches the offset from the bone but cannot add one: position (2, 1, 0) with fit
    // (0.5, 0.5, 1) gives (1, 0.5, 0). Rotation is not fitted.
    if (const auto* fit = slot->GetComponent<ClothesFit>()) {
        position *= fit->m_Position;
        scale *= fit->m_Scale;
    }
    slot->SetLocalPosition(position);
    slot->SetLocalEulerAngles(placement.m_Rotation);
    slot->SetLocalScale(scale);
}

// Callers skip just their skin step on null, so a doll without a body skin still gets its sprites
// and skirt.
engine::Material* ClothesManager::SkinMaterial(Character& character) {
    engine::SceneObject* skin = character.m_BodySkin.Get();
    auto* renderer = skin ? skin->GetComponent<engine::SpriteRenderer>() : nullptr;
    if (!renderer) {
        WarnOnce(&character, "no body skin",
                 "'" + character.Owner()->Path() +
                     "': no body skin renderer (\"Body0\"); the body textures are not drawn");
        return nullptr;
    }
    return renderer->GetMaterial();
}

void ClothesManager::SkirtStep(Character& character, const ClothesParameter& p) {
    engine::SceneObject* skirt = character.m_Skirt.Get();
    if (!skirt) return;
    // Hiding it here is what takes the skirt away when an item with one is replaced by an upper or
    // full item without.
    if (!p.m_SkirtTexture) {
        skirt->SetActive(false);
        return;
    }
    skirt->SetActive(true);
    if (auto* renderer = skirt->GetComponent<engine::SpriteRenderer>())
        renderer->GetMaterial()->SetMainTexture(p.m_SkirtTexture.Shared());
    if (engine::SceneObject* bone = character.m_SkirtBone.Get()) {
        glm::vec3 position = p.m_SkirtPosition;
        if (const auto* fit = bone->GetComponent<ClothesFit>()) position *= fit->m_Position;
        bone->SetLocalPosition(position);
    }
}

// Needs both slots filled; with a negative index on either side the flag keeps its last value. The
// comparison is strict, so a tie leaves the upper item in front: lower 3 against upper 2 sets 1,
// lower 2 against upper 2 sets 0.
void ClothesManager::ApplyPriority(Character& character) {
    const ClothesParameter* upper = At(character.m_ClothesUpperID);
    const ClothesParameter* lower = At(character.m_ClothesLowerID);
    if (character.m_ClothesUpperID < 0 || character.m_ClothesLowerID < 0) return;
    if (!upper || !lower) return; // an index the registry does not hold was warned about when drawn
    if (engine::Material* skin = SkinMaterial(character))
        skin->SetFloat(kLowerInFront, lower->m_TexturePriority > upper->m_TexturePriority ? 1.0f : 0.0f);
}

void ClothesManager::ApplyClothes(Character& c, const ClothesParameter& p) {
    auto arms = [&] {
        SetTransform(c.m_ArmRightSprite1.Get(), p.m_Right1, p.m_Sprite1.Shared(), false);
        SetTransform(c.m_ArmRightSprite2.Get(), p.m_Right2, p.m_Sprite2.Shared(), false);
        SetTransform(c.m_ArmLeftSprite1.Get(), p.m_Left1, p.m_Sprite1.Shared(), false);
        SetTransform(c.m_ArmLeftSprite2.Get(), p.m_Left2, p.m_Sprite2.Shared(), false);
    };
    switch (p.m_BodyPart) {
    // Leaves the legs, the second torso slot and the lower skin texture alone, so those of a
    // full-body item drawn before remain until a lower item is drawn or ResetClothes runs.
    case BodyPart::Upper:
        arms();
        SetTransform(c.m_BodySprite.Get(), p.m_Body, p.m_BodySprite.Shared(), false);
        SkirtStep(c, p);
        if (engine::Material* skin = SkinMaterial(c))
            skin->SetTexture(kUpperTexture, p.m_BodyTexture.Shared());
        break;
    // Fills all ten slots and both skin layers, so nothing of a separate upper or lower item stays
    // behind.
    case BodyPart::Full:
        arms();
        SetTransform(c.m_LegRightSprite1.Get(), p.m_FullRight1, p.m_FullSprite1.Shared(), false);
        SetTransform(c.m_LegRightSprite2.Get(), p.m_FullRight2, p.m_FullSprite2.Shared(), false);
        SetTransform(c.m_LegLeftSprite1.Get(), p.m_FullLeft1, p.m_FullSprite1.Shared(), p.m_MirrorSprites);
        SetTransform(c.m_LegLeftSprite2.Get(), p.m_FullLeft2, p.m_FullSprite2.Shared(), p.m_MirrorSprites);
        SetTransform(c.m_BodySprite2.Get(), p.m_Body, p.m_BodySprite2.Shared(), false);
        SetTransform(c.m_BodySprite.Get(), p.m_Body, p.m_BodySprite.Shared(), false);
        if (engine::Material* skin = SkinMaterial(c)) {
            skin->SetTexture(kLowerTexture, p.m_FullBodyTexture.Shared());
            skin->SetTexture(kUpperTexture, p.m_BodyTexture.Shared());
        }
        SkirtStep(c, p);
        break;
    // The limb fields that place arm sprites in the other two cases place leg sprites here. There
    // is no skirt step, because hiding the skirt here would strip it from the item worn above.
    case BodyPart::Lower:
        SetTransform(c.m_LegRightSprite1.Get(), p.m_Right1, p.m_Sprite1.Shared(), false);
        SetTransform(c.m_LegRightSprite2.Get(), p.m_Right2, p.m_Sprite2.Shared(), false);
        SetTransform(c.m_LegLeftSprite1.Get(), p.m_Left1, p.m_Sprite1.Shared(), p.m_MirrorSprites);
        SetTransform(c.m_LegLeftSprite2.Get(), p.m_Left2, p.m_Sprite2.Shared(), p.m_MirrorSprites);
        SetTransform(c.m_BodySprite2.Get(), p.m_Body, p.m_BodySprite2.Shared(), false);
        if (engine::Material* skin = SkinMaterial(c))
            skin->SetTexture(kLowerTexture, p.m_BodyTexture.Shared());
        break;
    }
    ApplyPriority(c);
}

// Clears the pictures only: the doll's clothes indices, the layering flag and the slots' placement
// stay as they were, so the indices are the caller's to reset.
void ClothesManager::ResetClothes(Character& c) {
    engine::Ref<engine::SceneObject>* slots[] = {
        &c.m_ArmRightSprite1, &c.m_ArmRightSprite2, &c.m_ArmLeftSprite1, &c.m_ArmLeftSprite2,
        &c.m_LegRightSprite1, &c.m_LegRightSprite2, &c.m_LegLeftSprite1, &c.m_LegLeftSprite2,
        &c.m_BodySprite,      &c.m_BodySprite2};
    for (engine::Ref<engine::SceneObject>* slot : slots)
        if (engine::SceneObject* s = slot->Get())
            if (auto* r = s->GetComponent<engine::SpriteRenderer>()) r->SetSprite(nullptr);
    if (engine::Material* skin = SkinMaterial(c)) {
        skin->SetTexture(kLowerTexture, nullptr);
        skin->SetTexture(kUpperTexture, nullptr);
    }
    if (engine::SceneObject* skirt = c.m_Skirt.Get()) skirt->SetActive(false);
}

} // namespace kivo
