#include "game/wardrobe/clothes_manager.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "game/core/scene_paths.h"

namespace kivo {
KIVO_COMPONENT(ClothesManager);
KIVO_COMPONENT(ClothesSnapper);

void TransformStruct::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, m_Position);
    KIVO_FIELD(v, m_Rotation);
    KIVO_FIELD(v, m_Scale);
}

void ClothesParameter::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, m_Name);
    KIVO_FIELD(v, m_BodyPart);
    KIVO_FIELD(v, m_TexturePriority);
    KIVO_FIELD(v, m_CanAddLogo);
}

void ClothesManager::Fields(engine::FieldVisitor& v) {
    MainComponent::Fields(v);
    KIVO_FIELD(v, m_Clothes);
}

const ClothesParameter* ClothesManager::GetParameters(std::string_view name) const {
    for (const ClothesParameter& p : m_Clothes)
        if (p.m_Name == name) return &p;
    return nullptr;
}

int ClothesManager::IndexOf(const ClothesParameter& p) const {
    for (size_t i = 0; i < m_Clothes.size(); ++i)
        if (&m_Clothes[i] == &p) return (int)i;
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
    WarnOnce(this, "clothes index " + std::to_string(index),
             "'" + Owner()->Path() + "': no clothes at index " + std::to_string(index) + " of " +
                 std::to_string(m_Clothes.size()) + "; nothing is drawn");
}

void ClothesManager::ApplyClothes(Character&, const ClothesParameter&) {}

void ClothesManager::ResetClothes(Character&) {}

void ClothesSnapper::EnablePackedObject(bool packed) {
    if (engine::SceneObject* p = Owner()->Find("ClothesPacked")) p->SetActive(packed);
    if (engine::SceneObject* p = Owner()->Find("Parts")) p->SetActive(!packed);
    if (engine::SceneObject* p = Owner()->Find("LogoPositions")) p->SetActive(!packed);
}

} // namespace kivo
