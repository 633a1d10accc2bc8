#pragma once
// A doll eats what the player holds to its mouth and drinks what is poured into it. Food dragged to
// the mouth opens it; let go there, the food flies in, shrinks and is gone while the doll chews with
// crumbs in the food's colour. Food this doll will not eat makes it blink and look cross.
#include <string_view>
#include <vector>

#include "engine/animation/animation_events.h"
#include "engine/core/handle.h"
#include "engine/render/renderers.h"
#include "game/interaction/interactable_object.h"
#include "game/props/liquids.h"

namespace kivo {

class Character;
class MovingObject;

/// The mouth picture of a doll; the mouth animations switch it by index.
class CharacterMouth : public engine::Component, public engine::AnimationEventReceiver {
public:
    /// Its own sprite renderer, taken at start.
    engine::Ref<engine::SpriteRenderer> m_Renderer;
    /// Set by the character before its first frame.
    engine::Ref<Character> m_Character;

    void Fields(engine::FieldVisitor& v) override;

    /// The mouth shows entry `index` of the doll's mouth pictures (nothing changes outside the list).
    void SetMouthSprite(int index);
    bool OnAnimationEvent(std::string_view function, const engine::AnimationEventArg& arg) override;

protected:
    void Start() override;
};

/// On a food item: who will not eat it, and whether it can be eaten at all yet (an oven makes raw
/// food edible).
class CanEatFood : public engine::Component {
public:
    std::vector<engine::Ref<Character>> m_CharactersWontEat;
    bool m_Eatable = true;

    void Fields(engine::FieldVisitor& v) override;

    /// Edible, and `character` is not one who refuses it.
    bool CanEat(const Character* character) const;
};

/// The mouth's trigger zone for food. Edible food dragged into it opens the mouth and may be let go
/// there to be eaten; refused food gets a blink and a cross face.
class MouthOpen : public InteractableObject {
public:
    /// Seconds between new looks at an item that stays in the zone without being offered.
    static constexpr float kReofferSeconds = 1;
    /// Reach of the release that feeds the doll.
    static constexpr float kReach = 1;
    /// Seconds the food takes to fly into the mouth, the scale it shrinks to, and how far above the
    /// zone's position it ends.
    static constexpr float kSwallowSeconds = 0.4f;
    static constexpr float kSwallowScale = 0.4f;
    static constexpr float kSwallowLift = 0.05f;
    /// Crumbs of food that names no colour of its own: bread brown (126, 105, 36).
    static constexpr engine::Color kDefaultCrumbColor{0.49411765f, 0.4117647f, 0.14117648f, 1};
    /// Tags of what a mouth takes for food.
    static constexpr std::string_view kFoodTags[] = {"FoodExchangable", "Food", "Fruit", "Potatoes",
                                                     "FriesBag"};

    float m_Timer = 0;
    /// A food item is offered and waits to be let go.
    bool m_HadFood = false;
    engine::Ref<engine::SceneObject> m_Food;
    /// The doll; when the scene leaves it empty, the doll above the zone.
    engine::Ref<Character> m_Character;

    void Fields(engine::FieldVisitor& v) override;

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerStay(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

    /// Offers the mouth to the food item `item` being dragged: edible food opens the mouth and
    /// registers the release that feeds the doll; refused food makes it blink and look cross.
    void Offer(engine::SceneObject* item);
    /// The release at the mouth: the item flies in, shrinks, and is eaten with crumbs in `crumbs`.
    void Eat(engine::SceneObject* item, engine::Color crumbs);

    static bool IsFoodTag(std::string_view tag);
    /// The item's ObjectColor, else kDefaultCrumbColor.
    static engine::Color CrumbColor(const engine::SceneObject& item);
    /// Whether `doll` will eat `item` now; `silent` is set when the item is to be ignored without a
    /// reaction (a bag of fries that holds nothing edible).
    static bool IsEdible(const engine::SceneObject& item, const Character* doll, bool& silent);

    /// m_Character, else the doll above the zone; null (one warning) when the zone is on no doll.
    Character* Doll();

protected:
    void OnStartup() override;
    /// A swallow cut short (the floor goes to sleep) ends as eaten, so no food hangs in the air.
    void OnDisable() override;

private:
    /// The item's first MovingObject, when it is being dragged.
    static MovingObject* DraggedMover(engine::SceneObject& item);
    void Refuse(Character* doll);
    /// The end of the flight: the doll chews and the item is gone.
    void Swallowed(engine::SceneObject* item, engine::Color crumbs);

    /// Food on its way into the mouth.
    std::vector<engine::Ref<engine::SceneObject>> m_Swallowing;
};

/// A doll's mouth as a receiver of poured liquid: the doll drinks while a vessel pours into it, and
/// the mouth never fills.
class FillableMouth : public FillWaterToGlass {
public:
    bool IsMouth() const override { return true; }
    /// The doll shows its Drink face.
    void StartPour() override;
    /// The doll's face goes back to Neutral.
    void EndPour() override;
    /// A mouth never fills.
    void SetWaterLevel(float delta) override;

    /// The doll this mouth belongs to; null (one warning) when there is none above it.
    Character* Doll();

protected:
    void OnStartup() override;
};

} // namespace kivo
