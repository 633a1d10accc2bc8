#pragma once
// Endless supplies: the fruit in a bowl, the rolls in a basket, a stack of cups, the toys in a box.
// What a child touches is itself the supply: the first press leaves a copy of it in its place and the
// pressed one goes with the finger as an ordinary prop. A limiter on the supply's parent keeps the
// number of taken items bounded, so the house never fills up with apples.
#include <vector>

#include "engine/core/handle.h"
#include "game/interaction/interactable_object.h"

namespace kivo {

/// Keeps the items taken from one group of supplies few: past its limit the oldest free one goes.
/// An item something holds (a finger, a doll, a holder, a machine) is never the one that goes.
class ObjectInstanceLimiter : public engine::Component {
public:
    static constexpr int kDefaultMaxCount = 10;

    /// Most taken items kept.
    int m_MaxCount = kDefaultMaxCount;
    /// Taken items, oldest first.
    std::vector<engine::Ref<engine::SceneObject>> m_FruitList;

    void Fields(engine::FieldVisitor& v) override;

    /// Lists `item` as the newest taken item (once), forgetting items already destroyed; then, while
    /// more than m_MaxCount are listed, destroys the oldest free one other than `item`. When every
    /// other item is held, the list stays over its limit until a later call finds one free.
    void AddInstance(engine::SceneObject* item);
    /// True when nothing holds `item`: no finger presses or drags it, no holder carries it, it is on
    /// no doll, and no receiver has switched its gravity off (a hand, a machine, a holder all do).
    static bool IsFree(const engine::SceneObject& item);
    /// Listed items that still exist.
    int LiveCount() const;
};

/// A supply: an interactable next to the object's GravityObject (put it first, so the copy is made
/// before the press lifts the object). The first press leaves a copy in place as the new supply and
/// turns this object into a taken item that falls when let go.
class ObjectInstanceCreator : public InteractableObject {
public:
    /// The taken item comes out upright, however the supply lies.
    bool m_ResetRotation = false;
    /// Taken from the supply: no longer a supply itself.
    bool m_Dublicated = false;
    /// The limiter; found on the parent (or the object itself) the first time it is needed.
    engine::Ref<ObjectInstanceLimiter> m_Parent;

    void Fields(engine::FieldVisitor& v) override;

    /// A supply makes its copy first; then the ordinary press.
    void ActionDown(const glm::vec3& mousePosition) override;

    /// Leaves a copy of this object in its place as the new supply and makes this object a taken item
    /// (counted by the limiter, ordered in depth, falling when let go). Returns the copy; null, with one
    /// warning, when no copy can be made (the object is being destroyed, or there is no GravityObject
    /// to carry the taken item) and then nothing changes.
    virtual engine::SceneObject* CreateInstance();
    /// m_Parent, else the limiter on the parent, else on the object itself (remembered); null with one
    /// warning for the whole group when there is none: what is taken is then not limited.
    ObjectInstanceLimiter* FindLimiter();
};

/// A supply whose taken item shows what it hides while it sits in the supply (a cup's handle, a
/// box's lid): every child of the taken item is shown.
class ExpandedInstance : public ObjectInstanceCreator {
public:
    engine::SceneObject* CreateInstance() override;
};

} // namespace kivo
