#pragma once
// Clickable UI: Button (click listeners, pressed tint) and EventTrigger (pointer handler lists).
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/types.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_event.h"

namespace engine {

/// Tints of a button's target graphic per state (multiplied into its colour).
struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};

    void Fields(FieldVisitor& v) {
        v.Field("m_NormalColor", normalColor);
        v.Field("m_PressedColor", pressedColor);
        v.Field("m_DisabledColor", disabledColor);
    }
};

/// Clicked when a pointer goes down and comes up on it (and did not turn into a drag).
class Button : public Component, public PointerHandler {
public:
    UIEvent<>& OnClick() { return m_OnClick; }

    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool v);
    /// Interactable, active and enabled, and not locked by a canvas group above.
    bool IsInteractable() const;
    /// A pointer is holding it down.
    bool IsPressed() const { return m_Pressed > 0; }
    /// The graphic that shows the tint: the one set, else the first graphic on the object.
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* g) { m_TargetGraphic = g; }
    ColorBlock& Colors() { return m_Colors; }

    /// Clicks it from code: the listeners run when it is interactable.
    void Press();
    /// Puts the tint for the current state on the target graphic (the UI draws with it).
    void RefreshTint(bool groupInteractable);

    uint32_t HandledEvents() const override;
    void OnPointerEvent(PointerEventType type, PointerEventData& data) override;
    void Fields(FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDisable() override;

private:
    UIEvent<> m_OnClick;
    bool m_Interactable = true;
    ColorBlock m_Colors;
    Ref<Graphic> m_TargetGraphic;
    int m_Pressed = 0; // pointers holding it
};

/// Lists of pointer handlers the game appends to. It takes pointer-down, -up and click always (so
/// it holds the press like a button does), and drags only when it has drag entries.
/// The callbacks are code: they are not saved with the scene.
class EventTrigger : public Component, public PointerHandler {
public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        UIEvent<const PointerEventData&> callback;
    };

    std::vector<Entry>& Triggers() { return m_Triggers; }
    /// Appends an entry of `type` calling `f` (taking the event data, or nothing).
    template <class F> Entry& AddEntry(EventTriggerType type, F&& f) {
        Entry& e = m_Triggers.emplace_back();
        e.eventID = type;
        e.callback.AddListener(std::forward<F>(f));
        return e;
    }

    uint32_t HandledEvents() const override;
    void OnPointerEvent(PointerEventType type, PointerEventData& data) override;
    void Fields(FieldVisitor& v) override;

protected:
    void OnCreate() override;

private:
    std::vector<Entry> m_Triggers;
};

} // namespace engine
