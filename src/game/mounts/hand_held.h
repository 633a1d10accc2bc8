#pragma once
// Small things that go onto other things of the house rather than onto a doll: a topping onto a
// rolled pizza base, a piece of jewellery onto its stand. The item gathers what it overlaps while it
// is dragged and, when let go, attaches itself to the nearest of those within reach.
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "game/mounts/mount_type.h"
#include "game/world/gravity_object.h"

namespace kivo {

class CharacterTrigger;

/// Next to the item's GravityObject (and before it, so a taken item has its gravity off before the
/// release lets it fall).
class MountOnly : public InteractableObject {
public:
    /// Seconds between offers while it stays over a target (it may be picked up there).
    static constexpr float kRecheckSeconds = 1;

    float m_Timer = 0;
    /// A touch takes the mounted item off again.
    bool m_IsUnmountable = false;
    /// The target it sits on (or is about to); scene-set for an item that starts mounted.
    engine::Ref<engine::SceneObject> m_CurrentMount;
    /// Farthest 2D distance to a target on release.
    float m_MinDistance = 1;
    /// Tags of acceptable targets.
    std::vector<std::string> m_AvailableTags;
    bool m_IsMounted = false;
    /// Candidate targets overlapped now.
    std::vector<engine::Ref<engine::SceneObject>> m_Targets;
    /// Local placement on the target (rotation in degrees).
    glm::vec3 m_Position{0};
    glm::vec3 m_Rotation{0};
    glm::vec3 m_Scale{1};

    void Fields(engine::FieldVisitor& v) override;

    /// The placement on the target; the base plays no sound.
    virtual void ApplyMountVisual(bool withSound);
    /// Undoes what ApplyMountVisual did beyond the placement (nothing in the base).
    virtual void ResetVisual();
    /// m_CurrentMount := the nearest candidate within m_MinDistance that nothing covers, or none.
    virtual void SetClosestTarget();
    /// Pressed, not mounted, not yet a candidate, and tagged with one of m_AvailableTags.
    virtual bool CanAddToTarget(const engine::SceneObject* obj);

    void ActionDown(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerStay(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

    bool IsCandidate(const engine::SceneObject* obj) const;
    /// Nothing lies between the item and `target` along the line from the one to the other.
    bool IsUnblocked(const engine::SceneObject* target) const;
    /// m_CurrentMount := the nearest candidate within m_MinDistance (with `clearPath`, only one that
    /// nothing covers), or none.
    void ChooseClosest(bool clearPath);

protected:
    GravityObject* Gravity() const { return GetComponent<GravityObject>(); }
};

/// A piece of jewellery and its stand (a holder of its own kind, found by name).
class JeweleryMountOnly : public MountOnly {
public:
    std::string m_TargetName;

    void Fields(engine::FieldVisitor& v) override;

    /// A stand that holds something already is no target.
    bool CanAddToTarget(const engine::SceneObject* obj) override;
    /// On a stand, the stand counts as holding it.
    void ApplyMountVisual(bool withSound) override;
    /// Its stand counts as empty again.
    void ResetVisual() override;

protected:
    /// An item that starts on its stand is placed there.
    void OnStartup() override;
};

/// A pizza topping: goes onto a rolled pizza base, inside its rim, in front of the toppings before it.
class PizzaPart : public MountOnly {
public:
    /// A topping lies at most this far from the base's middle before the base's oval stretch.
    static constexpr float kRimRadius = 1.6f;
    /// The base is this much wider than high.
    static constexpr float kStretchX = 1.3f;
    /// Each later topping lies this much further in front, and the first this much already.
    static constexpr float kLayerDepth = 0.005f;
    static constexpr float kFirstDepth = 0.001f;
    /// Seconds the sparkle of putting it on lasts.
    static constexpr float kSparkleSeconds = 2;

    /// A candidate is a rolled dough.
    bool CanAddToTarget(const engine::SceneObject* obj) override;
    /// The nearest candidate within reach, covered or not.
    void SetClosestTarget() override;
    void ApplyMountVisual(bool withSound) override;
};

/// An older mount kind kept for scenes that still carry it: a falling object that remembers its start
/// pose and can be posed on a zone.
class Mount : public GravityObject {
public:
    bool m_IsMounted = false;
    MountType m_Type = MountType::Hat;
    glm::vec3 m_Position{0};
    glm::vec3 m_Rotation{0};
    glm::vec3 m_Scale{1};
    glm::vec3 m_StartRotation{0};
    glm::vec3 m_StartScale{1};

    void Fields(engine::FieldVisitor& v) override;

    virtual void ResetVisual(CharacterTrigger* zone);
    virtual void ApplyMountVisual(CharacterTrigger* zone);
    virtual void ApplyReversedMountVisual(CharacterTrigger* zone);
    virtual void PlayMountSound();

protected:
    void OnStartup() override;
};

} // namespace kivo
