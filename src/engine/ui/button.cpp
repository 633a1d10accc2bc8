/*
 * Turns pointer events into clicks, tints and callbacks. Button counts the presses held on it,
 * invokes its click event while interactable, and derives its tint from that state when
 * RefreshTint is called. EventTrigger runs the stored callbacks whose event matches. Both announce
 * the events they take as a bit mask from HandledEvents and receive them in OnPointerEvent.
 */
#include "engine/ui/button.h"

#include "engine/core/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

KIVO_COMPONENT(Button);
KIVO_COMPONENT(EventTrigger);

// ---- Button --------------------------------------------------------------------------------------

void Button::Fields(FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Interactable);
    KIVO_FIELD(v, m_Colors);
    KIVO_FIELD(v, m_TargetGraphic);
}

void Button::OnCreate() {
    RectTransform::Of(Owner());
}

// Drops held presses so the button doesn't come back looking pressed. Passing true leaves the
// group out, so the tint becomes normal unless the button itself is not interactable.
void Button::OnDisable() {
    m_Pressed = 0;
    RefreshTint(true);
}

// Changes no colour itself; the tint follows at the next RefreshTint. A later PointerUp finds the
// count at 0 and is ignored.
void Button::SetInteractable(bool v) {
    m_Interactable = v;
    if (!v) m_Pressed = 0;
}

bool Button::IsInteractable() const {
    return m_Interactable && IsActiveAndEnabled() && GroupStateOf(Owner()).interactable;
}

// An assigned graphic wins over one on the button's own object; null when there is neither.
Graphic* Button::TargetGraphic() const {
    if (Graphic* g = m_TargetGraphic.Get()) return g;
    return Owner() ? Owner()->GetComponent<Graphic>() : nullptr;
}

void Button::Press() {
    if (IsInteractable()) m_OnClick.Invoke();
}

void Button::RefreshTint(bool groupInteractable) {
    Graphic* g = TargetGraphic();
    if (!g) return;
    // The disabled colour takes precedence over a held press.
    if (!m_Interactable || !groupInteractable)
        g->SetTint(m_Colors.disabledColor);
    else if (m_Pressed > 0)
        g->SetTint(m_Colors.pressedColor);
    else
        g->SetTint(m_Colors.normalColor);
}

uint32_t Button::HandledEvents() const {
    return EventBit(PointerEventType::PointerDown) | EventBit(PointerEventType::PointerUp) |
           EventBit(PointerEventType::PointerClick);
}

void Button::OnPointerEvent(PointerEventType type, PointerEventData&) {
    switch (type) {
    case PointerEventType::PointerDown:
        // A count, not a flag: with two pointers down, releasing one leaves 1 and the button stays
        // pressed.
        if (IsInteractable()) ++m_Pressed;
        break;
    case PointerEventType::PointerUp:
        // An up may arrive after the count was cleared or its down was refused, so it must not go
        // below zero.
        if (m_Pressed > 0) --m_Pressed;
        break;
    case PointerEventType::PointerClick:
        Press();
        break;
    default:
        break;
    }
}

// ---- EventTrigger --------------------------------------------------------------------------------

void EventTrigger::Fields(FieldVisitor& v) {
    Component::Fields(v);
}

void EventTrigger::OnCreate() {
    RectTransform::Of(Owner());
}

uint32_t EventTrigger::HandledEvents() const {
    // Reported even when there are no entries for them.
    uint32_t bits = EventBit(PointerEventType::PointerDown) | EventBit(PointerEventType::PointerUp) |
                    EventBit(PointerEventType::PointerClick);
    const uint32_t drag = EventBit(PointerEventType::BeginDrag) | EventBit(PointerEventType::Drag) |
                          EventBit(PointerEventType::EndDrag);
    for (const Entry& e : m_Triggers)
        bits |= EventBit(e.eventID);
    // Any drag entry makes it the drag target, for the whole drag.
    if (bits & drag) bits |= drag;
    return bits;
}

void EventTrigger::OnPointerEvent(PointerEventType type, PointerEventData& data) {
    // Entries appended by a callback run from the next event on.
    const size_t n = m_Triggers.size();
    // The second bound covers callbacks that remove entries during the loop.
    for (size_t i = 0; i < n && i < m_Triggers.size(); ++i) {
        if (m_Triggers[i].eventID != type) continue;
        // The copy keeps the callback alive if it changes m_Triggers while running.
        const UIEvent<const PointerEventData&> callback = m_Triggers[i].callback;
        callback.Invoke(data);
    }
}

} // namespace engine
