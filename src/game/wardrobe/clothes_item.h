#pragma once
// A garment of the house: folded on the floor, unfolded in the hand, worn by the doll it is let go
// over (the closest one), hung on a hanger of a rail. Some carry a costume piece that is worn with them.
#include <vector>

#include "game/attachments/snapper.h"
#include "game/laundry/clothes_mashine_logos.h"
#include "game/wardrobe/clothes_manager.h"

namespace kivo {

class Character;
class ClothesSnapperHolder;
class GravityObject;
enum class ExpressionType : int;

class ClothesSnapper : public Snapper {
public:
    /// Reach of the offer to a doll the garment is carried over: the doll's own size is no limit, the
    /// closest overlapping doll wins.
    static constexpr float kWearReach = 10;
    /// The wear sparkle shows this far from the garment, over the doll's chest and in front.
    static constexpr glm::vec3 kSparkleOffset{0, 0.8f, -0.2f};
    static constexpr float kSparkleSeconds = 2;

    /// The face of the doll that puts it on (Smile by default).
    ExpressionType m_Emotion;
    engine::Ref<engine::SceneObject> m_Parts;
    engine::Ref<engine::SceneObject> m_LogoPositions;
    engine::Ref<engine::SceneObject> m_PackedObject;
    engine::Ref<ClothesSnapper> m_Costume;
    /// On a costume piece: the garment it belongs to, which takes its touches.
    engine::Ref<ClothesSnapper> m_CostumeParent;
    bool m_InitLockPick = false;
    glm::vec3 m_InitPickOffset{0};

    ClothesSnapper();
    void Fields(engine::FieldVisitor& v) override;

    /// The registry entry named like the object, or null (a name the registry does not know).
    const ClothesParameter* Parameters() const { return m_HasParameters ? &m_Parameters : nullptr; }
    /// Worn now (hidden under a doll).
    bool IsWorn() const { return m_Worn; }

    void ActionDown(const glm::vec3& mousePosition) override;
    void ActionStay(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerStay(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

    /// The folded look (`packed`) or the whole garment.
    void EnablePackedObject(bool packed);
    /// `character` wears the garment (and its costume piece first), with the sparkle, the sound and the face.
    void ApplyClothes(Character* character);
    /// The rail hanger it hangs on, or null.
    ClothesSnapperHolder* RailHanger() const;
    /// The doll a collider belongs to (its body or one of its zones), or null.
    static Character* DollOf(const engine::Collider2D& other);
    /// Of the dolls the garment is offered to, the one nearest in 2D; null when none.
    Character* ClosestWearer() const;
    /// In the house, awake and not in the strip: may wear what is let go over it.
    static bool CanWear(const Character* doll);

protected:
    void OnStartup() override;
    void OnEnable() override;

private:
    struct Wearer {
        engine::Ref<Character> m_Doll;
        int m_Contacts = 0;
    };
    GravityObject* Gravity() const;
    void Offer(Character* doll);
    void Withdraw(Character* doll);
    bool IsKeyExistsOn(const Character* doll) const;
    void LookUpParameters();
    void FindLooks();
    /// Puts this garment on `doll` without the show.
    void WearOn(Character* doll, const ClothesParameter& parameters);

    ClothesParameter m_Parameters;
    bool m_HasParameters = false;
    bool m_Worn = false;
    std::vector<Wearer> m_Wearers;
};

} // namespace kivo
