#pragma once
// The shopping bag, which packs what is let go over it and gives it back to a finger, and the
// recycling bin, which swallows what is let go over it for good.
#include <vector>

#include "engine/render/renderers.h"
#include "engine/render/sprite.h"
#include "game/world/gravity_object.h"

namespace kivo {

/// Where a packable thing sits inside a bag.
class InBagPosition : public engine::Component {
public:
    /// Local position inside the bag.
    glm::vec3 m_Position{0};
    /// Local rotation inside the bag, Euler degrees.
    glm::vec3 m_Rotation{0};

    void Fields(engine::FieldVisitor& v) override;
};

class GiftBag : public GravityObject {
public:
    /// Reach of the bag's take on what is let go over it.
    static constexpr float kTakeReach = 0.8f;
    /// Seconds of the glide to the opening and of the slide into place.
    static constexpr float kMoveSeconds = 0.4f;
    /// The glide ends this high above the opening, so the thing drops in from above.
    static constexpr float kApproachLift = 0.8f;
    /// Reach of the touch that pulls a packed thing out.
    static constexpr float kTakeOutReach = 1;

    /// Things packed in the bag.
    int m_Counter = 0;
    engine::AssetRef<engine::Sprite> m_EmptySpriteBackground;
    engine::AssetRef<engine::Sprite> m_EmptySprite;
    engine::AssetRef<engine::Sprite> m_FullSpriteBackground;
    engine::AssetRef<engine::Sprite> m_FullSprite;
    /// The opening ("MovePosition").
    engine::Ref<engine::SceneObject> m_InMashinePosition;

    void Fields(engine::FieldVisitor& v) override;

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerStay(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

    /// Whether the bag packs `obj`: it falls, may be packed, has an InBagPosition and holds no doll.
    static GravityObject* Packable(engine::SceneObject* obj);
    /// The take on release: the thing is the bag's and glides to the opening.
    void PrepearToMoveToMashine(GravityObject* g);
    /// After the glide: counted, the bag shows full, and the thing is packed.
    void MoveToMashine(GravityObject* g);
    void MakeBagFull();
    void MakeBagEmpty();
    /// The bag is held, falling or not yet at rest: it takes nothing.
    bool IsMoving() const;
    /// Things on their way in (skipping any that are gone).
    int PendingCount() const;

protected:
    void OnStartup() override;
    /// Leaving the floor packs at once what is on its way in, so nothing is left hanging in the air.
    void OnDisable() override;

private:
    struct Packed {
        engine::Ref<engine::SceneObject> m_Object;
        glm::vec3 m_Rotation{0};
        bool m_Arriving = true;
    };
    void Offer(engine::SceneObject* obj);
    void Pack(GravityObject* g, bool at_once);
    void TakeOut(engine::SceneObject* obj);
    Packed* Find(const engine::SceneObject* obj);
    engine::SpriteRenderer* Background() const;

    std::vector<Packed> m_Packed;
};

class RecyclingBin : public InteractableObject {
public:
    /// Reach of the bin's take on what is let go over it.
    static constexpr float kTakeReach = 1;
    /// Seconds of each step of the way in.
    static constexpr float kMoveSeconds = 0.4f;
    /// Scale over the opening and at the bottom of the bin.
    static constexpr float kOpeningScale = 0.6f;
    static constexpr float kGoneScale = 0.1f;

    /// Inside the bin ("MovePosition2").
    engine::Ref<engine::SceneObject> m_InMashinePosition;
    /// Above the opening ("MovePosition").
    engine::Ref<engine::SceneObject> m_PreInMashinePosition;

    void Fields(engine::FieldVisitor& v) override;
    bool OnlyAnswersTaps() const override { return true; }

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerStay(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

    /// Whether the bin takes `obj`: it falls, may be recycled and holds no doll.
    static GravityObject* Recyclable(engine::SceneObject* obj);
    /// The take on release: the thing shrinks over the opening.
    void PreMoveToMashine(GravityObject* g);
    /// Over the opening: the bin bounces and the thing goes down inside, where it is destroyed.
    void MoveToMashine(GravityObject* g);
    /// Things on their way in (skipping any that are gone).
    int PendingCount() const;

protected:
    void OnStartup() override;
    /// Leaving the floor finishes what is under way: things on their way in are gone at once.
    void OnDisable() override;

private:
    void Offer(engine::SceneObject* obj);

    std::vector<engine::Ref<engine::SceneObject>> m_Swallowing;
};

} // namespace kivo
