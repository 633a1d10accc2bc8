#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/asset.h"
#include "engine/core/types.h"
#include "engine/render/sprite.h"
#include "game/core/main_component.h"

namespace engine {
class SceneObject;
class Material;
} // namespace engine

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

/// One clothes description of the registry: what it dresses and the pictures that draw it.
struct ClothesParameter {
    std::string m_Name;
    BodyPart m_BodyPart = BodyPart::Upper;
    /// Layering of the body textures between a worn lower and upper item: the higher one is in front.
    int m_TexturePriority = 0;
    /// Segment-1 and segment-2 sprites on the right and left limbs (arms for Upper and Full, legs for
    /// Lower).
    TransformStruct m_Right1;
    TransformStruct m_Right2;
    TransformStruct m_Left1;
    TransformStruct m_Left2;
    glm::vec3 m_SkirtPosition{0};
    /// The leg sprites of a full-body item.
    TransformStruct m_FullRight1;
    TransformStruct m_FullRight2;
    TransformStruct m_FullLeft1;
    TransformStruct m_FullLeft2;
    /// The torso sprites.
    TransformStruct m_Body;
    /// Torso front and back.
    engine::AssetRef<engine::Sprite> m_BodySprite;
    engine::AssetRef<engine::Sprite> m_BodySprite2;
    engine::AssetRef<engine::Sprite> m_Sprite1;
    engine::AssetRef<engine::Sprite> m_Sprite2;
    engine::AssetRef<engine::Sprite> m_FullSprite1;
    engine::AssetRef<engine::Sprite> m_FullSprite2;
    /// Laid on the body skin ("_MainTex" for upper and full items, "_MainTex1" for lower ones).
    engine::AssetRef<engine::Texture2D> m_BodyTexture;
    /// A full-body item's second skin layer ("_MainTex1").
    engine::AssetRef<engine::Texture2D> m_FullBodyTexture;
    /// None: no skirt.
    engine::AssetRef<engine::Texture2D> m_SkirtTexture;
    /// Not used by the drawing.
    engine::Color m_Color = engine::Color::White();
    /// Mirror the left leg sprites.
    bool m_MirrorSprites = false;
    /// A logo may be shown on the character while it wears this.
    bool m_CanAddLogo = false;

    void Fields(engine::FieldVisitor& v);
};

/// How one doll's bone differs from the bone the clothes are drawn for: a placement's position and
/// scale are multiplied by these on this slot, so one item fits grown-ups, children and the toddler.
/// Sits on a clothing slot (or the skirt bone); a slot without one takes placements as they are.
class ClothesFit : public engine::Component {
public:
    glm::vec3 m_Position{1};
    glm::vec3 m_Scale{1};

    void Fields(engine::FieldVisitor& v) override;
};

/// The clothes registry service (App::m_Clothes): holds every clothes description and draws one onto
/// a doll's sprite slots, its two-texture body skin and its skirt. Which items a doll wears is the
/// doll's business. It has no start-up work of its own.
class ClothesManager : public MainComponent {
public:
    // Skin material properties.
    static constexpr const char* kUpperTexture = "_MainTex";
    static constexpr const char* kLowerTexture = "_MainTex1";
    static constexpr const char* kLowerInFront = "_LowerInFront";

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
    /// per doll, naming it, and draws nothing.
    void ApplyClothes(Character& character, int index);
    /// Draws `parameters` on `character`'s slots, skin and skirt, then layers the skin's two textures
    /// by the worn items' priorities.
    virtual void ApplyClothes(Character& character, const ClothesParameter& parameters);
    /// Clears all clothes drawing of `character`: the ten slots' sprites, both skin textures, the skirt.
    virtual void ResetClothes(Character& character);
    /// Fills one sprite slot: shown with `sprite`, flipped by `mirror` and placed by `placement` (fitted
    /// by the slot's ClothesFit); without a sprite it is hidden and only its sprite is cleared.
    static void SetTransform(engine::SceneObject* slot, const TransformStruct& placement,
                             std::shared_ptr<engine::Sprite> sprite, bool mirror);

private:
    void SkirtStep(Character& character, const ClothesParameter& parameters);
    void ApplyPriority(Character& character);
    /// The skin's own material, or null after one warning naming the doll.
    engine::Material* SkinMaterial(Character& character);
};

} // namespace kivo
