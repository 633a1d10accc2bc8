#pragma once
#include <vector>

#include "game/interaction/interactable_object.h"

namespace kivo {

class GravityObject;

/// The base of everything the player picks up and drags: follows the finger with a small lift, stays
/// inside its floor on the Selected layer while dragged and goes back to Idle when let go.
class MovingObject : public InteractableObject {
public:
    /// Seconds of the pick-up lift (the start-drag-offset tween).
    static constexpr float kPickDuration = 0.2f;

    /// At pick-up the object is brought to m_PickOffset from the finger instead of keeping the grab point.
    bool m_LockPickPosition = false;
    bool m_CanBeHolding = true;
    bool m_CanBeDraggingByTriggers = true;
    bool m_CanDrag = true;
    /// While dragged the object stays inside its floor rectangle on the Selected layer.
    bool m_CanOrderWhileDragging = true;
    /// True while the finger drags it.
    bool m_IsDraggable = false;
    /// World offset from the object's position to the finger's world point.
    glm::vec3 m_StartDragOffset{0};
    glm::vec3 m_PickOffset{0, 0.2f, 0};

    void Fields(engine::FieldVisitor& v) override;

    void ActionDown(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;
    /// Follows the finger; the extra hold events of the base are not run for moving objects.
    void ActionStay(const glm::vec3& mousePosition) override;

    /// One jump by m_StartDragOffset (locked pick position) or by m_PickOffset.
    virtual void ApplyDownOffset();
    /// Places the object under the finger.
    virtual void ProcessMovement(const glm::vec3& mousePosition);

    /// m_CanBeDraggingByTriggers on every MovingObject of the object.
    void EnableDraggingByTriggers(bool value);

    // Mount components override these; a plain mover is no mount.
    virtual bool IsMountable() const { return false; }
    /// True while this mount sits on a character.
    virtual bool IsMounted() const { return false; }
    /// True for the mounts a character holds up in a hand.
    virtual bool IsArmsUpMount() const { return false; }

    /// Whether any MovingObject of `obj` is a mount now sitting on a character.
    static bool IsMountedOnCharacter(const engine::SceneObject& obj);
    /// The finger's world point under the main camera; false without a camera.
    bool WorldPoint(const glm::vec3& mousePosition, glm::vec3& out) const;
};

/// A zone (a conveyor belt) that pushes the movers lying in it along x, with the belt sound.
class TriggerDrag : public engine::Component {
public:
    /// The running belt sound object; it removes itself when its clip has played.
    engine::Ref<engine::SceneObject> m_Source;
    /// World units per second along +x.
    float m_Direction = -1;
    /// The movers in the zone, once per contact that began.
    std::vector<engine::Ref<MovingObject>> m_DraggingObjects;

    void Fields(engine::FieldVisitor& v) override;

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    void StopSound();
};

/// A touch area on a child that hands every touch on to the interactable components of another object.
class ChildCollider : public InteractableObject {
public:
    /// Empty before the first frame: all interactable components of the parent object.
    std::vector<engine::Ref<InteractableObject>> m_Parent;

    void Fields(engine::FieldVisitor& v) override;

    void ActionDown(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;
    void ActionStay(const glm::vec3& mousePosition) override;
    void ActionClick(const glm::vec3& mousePosition) override;

protected:
    /// Put in depth like any ordered object (m_CanOrder false keeps it where the scene put it).
    void OnStartup() override;

private:
    std::vector<InteractableObject*> Targets() const;
};

/// A carrier area (a tray, a table top, a bag) on a child of the carrier: takes objects released over
/// it and carries them until they are picked up again.
class HoldingObject : public engine::Component {
public:
    /// A held object sits this far in front of the holder so it is drawn over the carrier.
    static constexpr float kHeldDepthOffset = -0.1f;
    /// Seconds of the placing tween.
    static constexpr float kPlaceDuration = 0.3f;
    /// Reach of the holder's up and down events.
    static constexpr float kReach = 1.0f;

    /// Height of the carrying surface above the holder's position.
    float m_OffsetY = 0;
    /// Horizontal shift of the carrying area.
    float m_Offset = 0;
    float m_Width = 1;
    /// Objects taken or about to be taken.
    std::vector<engine::Ref<GravityObject>> m_HoldingObjects;
    /// The carrier; before the first frame, when empty, the GravityObject of the holder's parent.
    engine::Ref<GravityObject> m_Parent;

    void Fields(engine::FieldVisitor& v) override;

    bool CanAddObject(const engine::SceneObject* g);
    /// Takes `go` onto the carrier (also called by others after adding go to m_HoldingObjects).
    void MoveToHold(GravityObject* go);
    /// The placing tween and the re-parenting.
    void MoveToHolder(engine::SceneObject* g);
    /// Re-parents `g` to the current floor's root.
    void MoveOutOfHolder(engine::SceneObject* g);
    bool IsHolding(const GravityObject* go) const;

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

protected:
    void Start() override;

private:
    /// The carrier is on the move (dragged or falling): its area neither takes nor lets go.
    bool CarrierMoving() const;
};

} // namespace kivo
