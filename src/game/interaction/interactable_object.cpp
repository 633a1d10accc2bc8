/*
 * Turns a touch's down, stay and up into at most one receiver callback per action. Receivers
 * register through AddEvent in the tables of the object's first interactable component, while each
 * action looks only in the tables of the component it is called on. A press marks the whole object
 * as pressed and stamps the time, and the release uses that stamp to decide on a click before it
 * runs the up event. GetClosestEvent makes the choice for all four actions, with different
 * distance and line-of-sight rules for each.
 */
#include "game/interaction/interactable_object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics3d.h"

namespace kivo {

KIVO_COMPONENT(InteractableObject);

// ---- EventTable ----------------------------------------------------------------------------------

const ActionAndDistance* EventTable::Find(const engine::SceneObject* key) const {
    if (!key) return nullptr;
    const engine::Handle h = key->GetHandle();
    for (const Entry& e : m_Entries)
        if (e.key.GetHandle() == h) return &e.value;
    return nullptr;
}

bool EventTable::Add(const engine::SceneObject* key, ActionAndDistance value) {
    if (!key || Contains(key)) return false;
    m_Entries.push_back({engine::Ref<engine::SceneObject>(key), std::move(value)});
    return true;
}

bool EventTable::Remove(const engine::SceneObject* key) {
    if (!key) return false;
    const engine::Handle h = key->GetHandle();
    return std::erase_if(m_Entries, [h](const Entry& e) { return e.key.GetHandle() == h; }) > 0;
}

// ---- InteractableObject --------------------------------------------------------------------------

void InteractableObject::Fields(engine::FieldVisitor& v) {
    OrderedObject::Fields(v);
    v.Field("m_IsHolding", m_IsHolding);
    v.Field("m_CanInteract", m_CanInteract);
    v.Field("m_Pressed", m_Pressed);
    v.Field("m_PressedTime", m_PressedTime);
}

InteractableObject* InteractableObject::First() {
    InteractableObject* first = Owner()->GetComponent<InteractableObject>();
    // Falling back to this component lets callers use the result without a null check.
    return first ? first : this;
}

EventTable* InteractableObject::Table(ActionType type) {
    switch (type) {
    case ActionType::Down:
        return &m_ExtraDownEvent;
    case ActionType::Up:
        return &m_ExtraUpEvent;
    case ActionType::Click:
        return &m_ExtraClickEvent;
    case ActionType::Hold:
        return &m_ExtraHoldEvent;
    }
    return nullptr;
}

void InteractableObject::AddEvent(ActionType type, const engine::SceneObject* g, ActionDelegate del,
                                  float distance) {
    // The result of Add is dropped, so registering again does not replace a callback or its
    // distance; remove the old entry first.
    if (EventTable* t = First()->Table(type)) t->Add(g, {std::move(del), distance});
}

void InteractableObject::RemoveEvent(ActionType type, const engine::SceneObject* g) {
    if (EventTable* t = First()->Table(type)) t->Remove(g);
}

bool InteractableObject::IsKeyExists(ActionType type, const engine::SceneObject* g) {
    const EventTable* t = First()->Table(type);
    return t && t->Contains(g);
}

void InteractableObject::RemoveAllEvents(ActionType type) {
    if (EventTable* t = First()->Table(type)) t->Clear();
}

void InteractableObject::RemoveAllEvents() {
    InteractableObject* first = First();
    first->m_ExtraDownEvent.Clear();
    first->m_ExtraUpEvent.Clear();
    first->m_ExtraClickEvent.Clear();
    first->m_ExtraHoldEvent.Clear();
}

void InteractableObject::EnableInteraction(bool value) {
    // Each component checks its own m_CanInteract in its actions, so setting it on the first one
    // alone would leave the others answering.
    for (InteractableObject* c : Owner()->GetComponents<InteractableObject>())
        c->m_CanInteract = value;
    for (engine::Collider2D* c : Owner()->GetComponents<engine::Collider2D>())
        c->SetEnabled(value);
}

void InteractableObject::SetPressed(bool value) {
    for (InteractableObject* c : Owner()->GetComponents<InteractableObject>())
        c->m_Pressed = value;
}

ActionDelegate InteractableObject::GetClosestEvent(const EventTable& table, bool ignoreDistance,
                                                   bool useRaycast) {
    if (table.Empty()) return {};
    const glm::vec3 self = Owner()->Position();
    const ActionAndDistance* best = nullptr;
    float bestDistance = 0;
    for (const EventTable::Entry& e : table) {
        const engine::SceneObject* target = e.key.Get();
        // A receiver that is gone (or going) must not be called.
        if (!target || target->IsDestroying()) continue;
        const glm::vec3 p = target->Position();
        // The limit is exclusive: with a distance of 5, a receiver 3 across and 4 up is exactly 5
        // away and is not eligible. A distance of 0 matches nothing unless distance is ignored.
        if (!ignoreDistance && glm::distance(glm::vec2(self), glm::vec2(p)) >= e.value.m_Distance) continue;
        // Ranking counts depth, unlike the limit above. A receiver 0.3 away in 2D but 2 deeper
        // scores about 2.02 and loses to one 0.9 away at the same depth.
        const float d = glm::distance(self, p);
        // At zero distance there is no direction to cast along, and the division by d would fail.
        if (useRaycast && d > 0) {
            const engine::RaycastHit3D hit = engine::Physics::Raycast(self, (p - self) / d, d);
            if (hit) {
                const engine::SceneObject* what = hit.Object();
                engine::Log("GO " + Owner()->Name() + " TARGET " + target->Name() + " HIT " +
                            (what ? what->Name() : std::string()));
                // Only a hit on some other object rules the receiver out; a ray that hits nothing
                // counts as a clear line.
                if (what != target) continue;
            }
        }
        if (!best || d < bestDistance) {
            best = &e.value;
            bestDistance = d;
        }
    }
    // The callback is returned as a copy because it may remove its own table entry while it runs,
    // as the one added by HoldingObject::MoveToHold does.
    return best ? best->m_Action : ActionDelegate{};
}

void InteractableObject::ActionDown(const glm::vec3&) {
    if (!m_CanInteract) return;
    SetPressed(true);
    m_PressedTime = engine::Time::Now();
    // Distance is ignored here, so a press reaches the nearest live receiver however far away it
    // is.
    const ActionDelegate del = GetClosestEvent(m_ExtraDownEvent, true, false);
    if (!del) return; // the common case; a line for every plain touch only buried the log
    engine::Log("del null ? ActionDelegate");
    del();
}

void InteractableObject::ActionStay(const glm::vec3&) {
    if (!m_CanInteract) return;
    if (const ActionDelegate del = GetClosestEvent(m_ExtraHoldEvent, false, false)) del();
}

void InteractableObject::ActionUp(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    SetPressed(false);
    // Runs before m_PressedTime is cleared, since the stamp is still needed, and before the up
    // event. Pressed at 10.0 and released at 10.4 is a click; released at 10.5 is not.
    if (engine::Time::Now() - m_PressedTime < kClickWindow) ActionClick(mousePosition);
    m_PressedTime = 0;
    if (const ActionDelegate del = GetClosestEvent(m_ExtraUpEvent, false, true)) del();
}

void InteractableObject::ActionClick(const glm::vec3&) {
    if (!m_CanInteract) return;
    if (const ActionDelegate del = GetClosestEvent(m_ExtraClickEvent, false, false)) del();
}

} // namespace kivo
