#pragma once
// The kitchen's serving things: plates that carry what is put on them, food that stacks on food of
// its own kind, the sushi mat, potatoes that sizzle in oil and the sweets box.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "game/world/gravity_object.h"

namespace kivo {

/// The root object of the floor `o` belongs to (the current floor's when it has none yet), or null
/// without a camera service.
engine::SceneObject* FloorRootOf(OrderedObject& o);
/// Ends a fall under way where the object is now (its fall tweens stop); nothing when it is not falling.
void StopFall(GravityObject& g);
/// The tags of what the dolls eat.
bool IsFoodTag(std::string_view tag);

/// A plate: narrow food let go over it (or falling onto it) rides on it.
class Plate : public GravityObject {
public:
    static constexpr float kDefaultMaxWidth = 0.55f;
    /// What stays on the plate is drawn this much in front of it (world units toward the viewer).
    static constexpr float kInFront = 0.8f;
    /// What lands more than this below the plate's bottom (world units) landed beside it, lower down.
    static constexpr float kBelow = 0.05f;

    /// Fits when its size is below this.
    float m_MaxWidth = kDefaultMaxWidth;
    /// Measure the height instead of the width.
    bool m_CheckHeight = false;

    void Fields(engine::FieldVisitor& v) override;

    /// No doll fits; anything else by the size of its own sprite (or its first child's).
    bool CanFitInOnPlate(GravityObject* go) const;

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

    /// What the plate carries and where each came from.
    struct Taken {
        engine::Ref<engine::SceneObject> m_Object;
        engine::Ref<engine::SceneObject> m_From;
    };
    std::vector<Taken> m_Taken;

private:
    /// The landing of something the plate took: on the plate it is drawn in front, below it it goes
    /// back to the floor.
    void Landed(GravityObject* go);
    /// Off the plate: back where it was before the plate took it when that is still part of the
    /// plate's floor (the floor's props), else the floor's root.
    void GiveBack(GravityObject* go);
};

/// Food that stacks on a free piece of its own kind (pancakes, cookies, burger layers).
class PlaceSameObjetOnAnother : public GravityObject {
public:
    /// Seconds of the tween onto the piece below.
    static constexpr float kStackSeconds = 0.4f;
    /// Reach of the stacking offer.
    static constexpr float kReach = 1;

    engine::Ref<PlaceSameObjetOnAnother> m_SnappedTop;
    engine::Ref<PlaceSameObjetOnAnother> m_SnappedBelow;
    /// The child "SnapPoint": where the next piece sits.
    engine::Ref<engine::SceneObject> m_SnapPoint;
    /// Same-kind pieces overlapped now while held or falling.
    int m_InTrigger = 0;
    /// The piece the pending release offer stacks onto.
    engine::Ref<PlaceSameObjetOnAnother> m_Offered;

    void Fields(engine::FieldVisitor& v) override;

    /// Equal once every digit is removed from both ("Pancake (3)" and "Pancake (12)").
    static bool AreStringsEquals(std::string_view a, std::string_view b);
    /// Stacks this piece on `below` (only while it overlaps a piece of its kind).
    void SnapToObject(PlaceSameObjetOnAnother* below);
    /// Let go still over the piece it came off, it goes back there; otherwise the usual release.
    void ActionUp(const glm::vec3& mousePosition) override;

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

    /// A piece this one may stack on now.
    bool CanStackOn(const PlaceSameObjetOnAnother* b) const;
    /// The stacking tween is under way.
    bool IsStacking() const;

protected:
    void OnStartup() override;
    /// A stacking tween cut short by sleep completes, so the piece is never left without gravity.
    void OnDisable() override;

private:
    bool HeldOrFalling() const { return m_IsDraggable || m_IsFalling; }
    void FinishStacking();
};

/// The sushi mat: shows the topping of the food dropped on it, which it takes.
class Rice : public engine::Component {
public:
    /// Reach of the offer made to a dragged topping.
    static constexpr float kReach = 1;

    struct Row {
        const char* m_Contains;
        const char* m_Child;
    };
    static const Row kRows[4];

    void Fields(engine::FieldVisitor& v) override;

    /// Takes `go` (a food item only) and shows the child `childName`, hiding the others.
    void ActivateObject(GravityObject* go, const std::string& triggerName, const std::string& childName);

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;
};

/// Potatoes: a splash into oil sizzles.
class PotatoBag : public GravityObject {
public:
    void DropSound() override;
};

/// The sweets box: a tap pours one portion of sweets; the next tap pours another only once that
/// portion has been taken.
class SweetsBox : public InteractableObject {
public:
    static constexpr float kReach = 1;

    bool m_CanCreate = true;
    /// The child "SweetsReference": the inactive template of a portion, with its pouring tween.
    engine::Ref<engine::SceneObject> m_SweetsReference;
    /// The portion out now, until it is taken.
    engine::Ref<engine::SceneObject> m_Portion;

    void Fields(engine::FieldVisitor& v) override;

    void ActionClick(const glm::vec3& mousePosition) override;
    bool OnlyAnswersTaps() const override { return true; }
    void CreateSweets();

protected:
    void OnStartup() override;
    /// A portion gone some other way (eaten from the box, tidied away) lets the box pour again.
    void Update() override;
    /// A pour cut short by sleep lands at once, so the portion is never left half-way.
    void OnDisable() override;

private:
    void PortionArrived(engine::SceneObject* portion);
};

} // namespace kivo
