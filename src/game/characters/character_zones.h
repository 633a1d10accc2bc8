#pragma once
// The parts of a doll that other objects reach it through: the trigger zones on its hands, body, head
// and feet, which take the mounts dropped on them and give them back on the next touch.
#include <vector>

#include "engine/core/handle.h"
#include "game/characters/character_mouth.h"
#include "game/interaction/interactable_object.h"
#include "game/mounts/shoe_mount.h"

namespace kivo {

class Character;

/// A trigger zone of a doll (a hand, the body, the head, the feet). While the player drags a mount of a
/// type it accepts over it, it offers itself as the drop target; released within reach, the mount goes
/// on, dropping what the zone held; the next touch on the mount takes it off again.
class CharacterTrigger : public InteractableObject {
public:
    /// Reach of the offer made to a dragged mount, and of the touch that takes a preset mount off.
    static constexpr float kOfferReach = 1;
    /// Reach of the touch that takes a dropped-on mount off again (down events ignore it, but it is
    /// the registered value).
    static constexpr float kTakeOffReach = 3;
    /// Seconds between offers to a mount that stays inside the zone (it may be picked up in there).
    static constexpr float kReofferSeconds = 1;
    // The hand rises halfway for a raisable mount nearer than kHalfRaiseReach, falls back only once it
    // is farther than kLowerReach (the gap keeps it from flickering), and rises fully when it holds one.
    static constexpr float kHalfRaiseReach = 0.5f;
    static constexpr float kLowerReach = 0.8f;
    static constexpr float kHalfRaise = 0.5f;
    static constexpr float kFullRaise = 1;
    /// Per second: how fast the raise layer's weight follows its target.
    static constexpr float kRaiseRate = 3;
    /// The raise layer of a hand is its hand layer plus this (2 → layer 4 right, 3 → layer 5 left).
    static constexpr int kRaiseLayerOffset = 2;
    static constexpr int kRightHandLayer = 2;
    static constexpr int kLeftHandLayer = 3;
    /// A dropped mount lands this much nearer the viewer than the doll.
    static constexpr float kDropDepth = 0.1f;
    /// A doll hanging below its floor drops mounts this far above the floor's bottom.
    static constexpr float kDropFloorMargin = 0.2f;
    static constexpr float kDropSeconds = 0.2f;
    static constexpr float kDropRayLength = 100;

    /// The doll the zone belongs to; set by the doll before its first frame.
    engine::Ref<Character> m_Parent;
    /// The mount now on the zone; scene-set for a doll that starts with one.
    engine::Ref<MountRefactor> m_MountedObject;
    /// The mount types the zone accepts.
    std::vector<MountType> m_AvailableTypes;
    float m_CurrentHandWeight = 0;
    float m_HandWeightTarget = 0;
    /// Seconds from one offer to the next for each mount staying inside (each keeps its own countdown,
    /// so one lying in the zone does not starve another that is picked up in there).
    float m_Timer = kReofferSeconds;
    /// 0 for zones that are no hand, kRightHandLayer or kLeftHandLayer.
    int m_HandLayer = 0;
    /// The last raisable mount offered to this zone.
    engine::Ref<MountRefactor> m_HandTarget;

    /// One object staying inside the zone and its countdown to the next offer.
    struct Waiting {
        engine::Ref<engine::SceneObject> m_Object;
        float m_Countdown = 0;
    };
    std::vector<Waiting> m_Waiting;
    /// Where OnTriggerStay starts looking in m_Waiting: just after the entry it found last.
    size_t m_WaitingHint = 0;

    void Fields(engine::FieldVisitor& v) override;

    /// m_Parent, or the doll above the zone when the doll has not started yet.
    Character* Doll() const;
    bool Accepts(MountType type) const;

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerStay(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

    /// Registers the drop on every dragged mount of `other` that the zone accepts.
    virtual void Offer(engine::Collider2D& other);
    /// The release of `mount` within reach: drops what the zone holds, puts `mount` on and registers
    /// the touch that takes it off.
    virtual void MountStep(MountRefactor* mount);
    /// Drops what the zone holds onto the floor below the doll (nothing when `next` is what it holds).
    /// Sibling zones clear each other with `calledFromSelf` false.
    virtual void RemoveCurrentMount(MountRefactor* next, bool calledFromSelf);
    /// Attaches `mount`; with `playExpression` the doll shows the mount's face.
    virtual void MountObject(MountRefactor* mount, bool playExpression);
    /// Lets a dropped mount land beside the doll, from its position plus `offset`.
    virtual void TweenMountDown(MountRefactor* mount, const glm::vec3& offset);
    /// Takes `mount` off into the player's hand (or for a fall). Only the zone's own mount comes off,
    /// and only if it may be unmounted or `force` is set. The zone's touch event on it goes too, so a
    /// later touch cannot reach this zone through a stale event.
    void ReleaseObject(MountRefactor* mount, bool force);

    /// Awake and on a doll in the house: an offer it made may be taken up.
    bool CanTake() const;
    /// Whether the mount now on the zone is `mount`.
    bool Holds(const MountRefactor* mount) const;

protected:
    void OnStartup() override;
    void OnEnable() override;
    void Update() override;

    /// The drawn hand of a hand zone is flipped while it holds a mount up.
    void FlipHand(bool flipped);
    /// Registers the touch on `mount` that takes it off this zone.
    void AddTakeOffEvent(MountRefactor* mount, float reach, bool logEvent);
    /// Clears the zone and lets `mount` fall beside the doll.
    void DropMount(MountRefactor* mount);
    /// The floor object of the doll's floor, or the current floor's.
    engine::SceneObject* DollFloorObject() const;

private:
    void RaiseHand();
    /// Where the hand is with its arm down, in the doll's space. The raise moves the zone itself: a thing
    /// held still beside the hand counts as near while it is near this point too, or the hand would
    /// rise away from it, drop back and rise again.
    glm::vec3 m_RestPoint{0};
    bool m_HasRestPoint = false;
};

/// A hand: mounting in it empties the body zone; a shopping bag in it swallows what is dropped on it.
class CharacterTriggerHand : public CharacterTrigger {
public:
    engine::Ref<CharacterTrigger> m_BodyTrigger;

    void Fields(engine::FieldVisitor& v) override;
    void MountStep(MountRefactor* mount) override;
    void RemoveCurrentMount(MountRefactor* next, bool calledFromSelf) override;
    /// The mount in the hand is a shopping bag.
    bool IsHoldingShopBag() const;
    /// Puts `mount` into the bag in the hand.
    void MoveToShopBag(MountRefactor* mount);
};

/// The body: mounting on it empties both hands.
class CharacterTriggerBody : public CharacterTrigger {
public:
    engine::Ref<CharacterTrigger> m_LeftTrigger;
    engine::Ref<CharacterTrigger> m_RightTrigger;

    void Fields(engine::FieldVisitor& v) override;
    void RemoveCurrentMount(MountRefactor* next, bool calledFromSelf) override;
};

/// The head zone (hats, glasses, beards). A character object that carries one is a hat stand, not a
/// doll: it skips the doll's own start-up.
class HatTrigger : public CharacterTrigger {
public:
    /// Seconds the wear sparkle lives.
    static constexpr float kSparkleSeconds = 2;
    /// The sparkle shows this far in front of the hat.
    static constexpr glm::vec3 kSparkleOffset{0, 0, -0.2f};

    void MountObject(MountRefactor* mount, bool playExpression) override;
};

/// The feet: a pair of shoes goes on the two leg bones; shoes taken off stand at the feet at once.
class ShoeTrigger : public CharacterTrigger {
public:
    /// Dropped shoes stand this far below the zone.
    static constexpr float kShoeDrop = 0.3f;

    engine::Ref<ShoeMount> m_CurrentShoe;
    engine::Ref<engine::SceneObject> m_LeftLeg;
    engine::Ref<engine::SceneObject> m_RightLeg;

    void Fields(engine::FieldVisitor& v) override;
    void TweenMountDown(MountRefactor* mount, const glm::vec3& offset) override;

protected:
    void OnStartup() override;
};

} // namespace kivo
