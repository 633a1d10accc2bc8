#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "game/core/main_component.h"

namespace kivo {

class Character;

/// Which part of the body a clothes description dresses. A full-body item occupies the upper slot.
enum class BodyPart : int { Upper = 0, Lower = 1, Full = 2 };

/// The local placement of one clothing sprite on its bone.
struct TransformStruct {
    glm::vec3 m_Position{0};
    /// Euler degrees.
    glm::vec3 m_Rotation{0};
    glm::vec3 m_Scale{1};

    void Fields(engine::FieldVisitor& v);
};

/// One clothes description of the registry. Only what a character reads of it so far; the drawing
/// data (sprites, textures, placements) comes with the wardrobe.
struct ClothesParameter {
    std::string m_Name;
    BodyPart m_BodyPart = BodyPart::Upper;
    /// Layering of the body textures between a worn lower and upper item.
    int m_TexturePriority = 0;
    /// A logo may be shown on the character while it wears this.
    bool m_CanAddLogo = false;

    void Fields(engine::FieldVisitor& v);
};

/// The clothes registry service (App::m_Clothes). It has no start-up work of its own. Drawing clothes
/// onto a rig is not written yet: ApplyClothes and ResetClothes on a character change nothing, and
/// tests override them to watch the calls.
class ClothesManager : public MainComponent {
public:
    std::vector<ClothesParameter> m_Clothes;

    void Fields(engine::FieldVisitor& v) override;

    /// The first description named `name`, or null.
    const ClothesParameter* GetParameters(std::string_view name) const;
    /// The registry index of `p`: the entry itself, else the first entry with its (non-empty) name; -1
    /// when it is not in the registry.
    int IndexOf(const ClothesParameter& p) const;
    /// The entry at `index`, or null outside the registry.
    const ClothesParameter* At(int index) const;
    /// The entry at `index` dresses the whole body (false outside the registry).
    bool IsFullBodyClothes(int index) const;
    /// Draws the entry at `index` on `character`; an index outside the registry is warned about once
    /// and draws nothing.
    void ApplyClothes(Character& character, int index);
    /// Draws `parameters` on `character`.
    virtual void ApplyClothes(Character& character, const ClothesParameter& parameters);
    /// Clears all clothes drawing of `character`.
    virtual void ResetClothes(Character& character);
};

/// A clothes item lying in the house or worn by a character. Only the packed look so far: the rest of
/// the item (offering itself to characters, hangers) comes with the wardrobe.
class ClothesSnapper : public engine::Component {
public:
    /// Shows the folded look ("ClothesPacked") or the whole garment ("Parts", "LogoPositions").
    void EnablePackedObject(bool packed);
};

} // namespace kivo
