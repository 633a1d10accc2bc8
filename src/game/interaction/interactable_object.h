#pragma once
#include <functional>
#include <vector>

#include "game/interaction/ordered_object.h"

namespace kivo {

enum class ActionType : int { Down = 0, Up = 1, Click = 2, Hold = 3 };

/// A receiver's callback.
using ActionDelegate = std::function<void()>;

/// A receiver's callback and the 2D distance (world units) within which it may fire.
struct ActionAndDistance {
    ActionDelegate m_Action;
    float m_Distance = 0;
};

/// Receivers keyed by their scene object, at most one entry each, kept in registration order: between
/// equally near receivers the earlier one wins. Keys compare by identity, so an entry whose receiver
/// was destroyed stays distinct (and is skipped when a receiver is chosen) until it is removed.
class EventTable {
public:
    struct Entry {
        engine::Ref<engine::SceneObject> key;
        ActionAndDistance value;
    };

    /// False (and nothing changes) when `key` already has an entry or is null.
    bool Add(const engine::SceneObject* key, ActionAndDistance value);
    bool Remove(const engine::SceneObject* key);
    bool Contains(const engine::SceneObject* key) const { return Find(key) != nullptr; }
    const ActionAndDistance* Find(const engine::SceneObject* key) const;
    void Clear() { m_Entries.clear(); }
    size_t Size() const { return m_Entries.size(); }
    bool Empty() const { return m_Entries.empty(); }
    std::vector<Entry>::const_iterator begin() const { return m_Entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return m_Entries.end(); }

private:
    std::vector<Entry> m_Entries;
};

/// The base of everything the player can touch. Receives down, stay and up from the input dispatcher
/// with the finger's screen position in pixels (x, y, 0), turns a short press into a click, and
/// carries four tables of extra events through which receivers take the object: on each action only
/// the closest eligible receiver is called.
class InteractableObject : public OrderedObject {
public:
    /// A release less than this many seconds after the press is also a click.
    static constexpr double kClickWindow = 0.5;

    bool m_IsHolding = false;
    bool m_CanInteract = true;
    bool m_Pressed = false;
    /// Game time of the last press; 0 after the release.
    double m_PressedTime = 0;
    EventTable m_ExtraDownEvent;
    EventTable m_ExtraUpEvent;
    EventTable m_ExtraClickEvent;
    EventTable m_ExtraHoldEvent;

    void Fields(engine::FieldVisitor& v) override;

    virtual void ActionDown(const glm::vec3& mousePosition);
    virtual void ActionUp(const glm::vec3& mousePosition);
    virtual void ActionStay(const glm::vec3& mousePosition);
    virtual void ActionClick(const glm::vec3& mousePosition);
    /// True for touchables that only answer a tap and never follow the finger: a finger that goes down
    /// on one still swipes the view.
    virtual bool OnlyAnswersTaps() const { return false; }

    // The table operations act on the object's first InteractableObject, whichever component they are
    // called on, so all receivers of one object share one set of tables. A type outside 0..3 is ignored.

    /// Registers receiver `g`; a receiver already in that table keeps its first entry.
    void AddEvent(ActionType type, const engine::SceneObject* g, ActionDelegate del, float distance);
    void RemoveEvent(ActionType type, const engine::SceneObject* g);
    bool IsKeyExists(ActionType type, const engine::SceneObject* g);
    void RemoveAllEvents(ActionType type);
    void RemoveAllEvents();

    /// m_CanInteract on every interactable component, and every 2D collider of the object on or off.
    void EnableInteraction(bool value);
    /// m_Pressed on every interactable component of the object.
    void SetPressed(bool value);

    /// The callback of the receiver nearest in 3D among those within their distance in 2D (or all of
    /// them with `ignoreDistance`); with `useRaycast` a receiver behind another 3D collider is not
    /// eligible. Empty when there is none.
    ActionDelegate GetClosestEvent(const EventTable& table, bool ignoreDistance, bool useRaycast);

    /// The object's first interactable component (the one holding the shared tables).
    InteractableObject* First();
    /// This component's own table of `type`, or null for a type outside 0..3.
    EventTable* Table(ActionType type);
};

} // namespace kivo
