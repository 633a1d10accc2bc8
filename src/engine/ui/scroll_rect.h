#pragma once
// A scroll area: the content moves inside the viewport when dragged, glides on with inertia after
// release, and springs back (elastic) or stops (clamped) at the edges.
#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/types.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace engine {

class ScrollRect : public Component, public PointerHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    RectTransform* Content() const { return m_Content.Get(); }
    void SetContent(RectTransform* rt) { m_Content = rt; }
    /// The visible area; its own rect transform when none is set.
    RectTransform* Viewport() const;
    void SetViewport(RectTransform* rt) { m_Viewport = rt; }
    bool Horizontal() const { return m_Horizontal; }
    void SetHorizontal(bool v) { m_Horizontal = v; }
    bool Vertical() const { return m_Vertical; }
    void SetVertical(bool v) { m_Vertical = v; }
    MovementType GetMovementType() const { return m_MovementType; }
    void SetMovementType(MovementType t) { m_MovementType = t; }
    /// Seconds the content takes to spring back (elastic).
    float Elasticity() const { return m_Elasticity; }
    void SetElasticity(float s) { m_Elasticity = s; }
    bool Inertia() const { return m_Inertia; }
    void SetInertia(bool v) { m_Inertia = v; }
    /// Fraction of the velocity kept after one second of gliding.
    float DecelerationRate() const { return m_DecelerationRate; }
    void SetDecelerationRate(float r) { m_DecelerationRate = r; }
    /// Canvas units per mouse-wheel step.
    float ScrollSensitivity() const { return m_ScrollSensitivity; }
    void SetScrollSensitivity(float s) { m_ScrollSensitivity = s; }

    /// Content velocity in canvas units per second.
    glm::vec2 Velocity() const { return m_Velocity; }
    void SetVelocity(glm::vec2 v) { m_Velocity = v; }
    void StopMovement() { m_Velocity = glm::vec2(0); }
    bool IsDragging() const { return m_Dragging; }

    /// 0 at the left / bottom end, 1 at the right / top end, per axis.
    glm::vec2 NormalizedPosition();
    void SetNormalizedPosition(glm::vec2 p);
    float HorizontalNormalizedPosition() { return NormalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float v);
    float VerticalNormalizedPosition() { return NormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float v);

    /// After each move of the content, with the normalised position.
    UIEvent<glm::vec2>& OnValueChanged() { return m_OnValueChanged; }

    /// The content's bounds and the view's, in the viewport's space.
    Rect ContentBounds();
    Rect ViewBounds();

    uint32_t HandledEvents() const override;
    void OnPointerEvent(PointerEventType type, PointerEventData& data) override;
    void Fields(FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    /// How far the content must move (after moving by `delta`) to be back inside its limits.
    glm::vec2 CalculateOffset(glm::vec2 delta);
    void SetContentAnchoredPosition(glm::vec2 p);
    void SetNormalized(int axis, float value);
    bool PointerToViewLocal(glm::vec2 screen, glm::vec2& local);

    Ref<RectTransform> m_Content;
    Ref<RectTransform> m_Viewport;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    MovementType m_MovementType = MovementType::Elastic;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;
    float m_ScrollSensitivity = 20.0f;

    UIEvent<glm::vec2> m_OnValueChanged;
    glm::vec2 m_Velocity{0};
    bool m_Dragging = false;
    glm::vec2 m_PointerStartLocal{0};
    glm::vec2 m_ContentStartPosition{0};
    glm::vec2 m_PrevPosition{0};
    bool m_HasPrev = false;
};

/// Distance an elastic edge lets the content go for a pull of `overStretching` (canvas units).
float RubberDelta(float overStretching, float viewSize);

} // namespace engine
