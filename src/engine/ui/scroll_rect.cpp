/*
 * Scrolls a content rectangle inside a viewport by writing the content's anchored position, in
 * answer to drags, the wheel, gliding and calls from code. Pointer events move it at once;
 * LateUpdate later springs or glides it while no drag is on, and during a drag measures the
 * velocity from which the glide will start. The limits come from comparing both rects in the
 * viewport's own space. These moves all end in SetContentAnchoredPosition, which ignores disabled
 * axes and raises the change event only when the position differs.
 */
#include "engine/ui/scroll_rect.h"

#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"

namespace engine {

KIVO_COMPONENT(ScrollRect);

namespace {
/// Critically damped spring towards `target` (the usual game smoothing step).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x) and stays between 0 and 1 for x >= 0, so a long frame cannot make the
    // spring blow up.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Never overshoot the target.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

// Below this speed (canvas units per second) gliding stops.
constexpr float kStopSpeed = 1.0f;
} // namespace

// The result keeps the sign of the pull and nears the view size without reaching it: a pull of 100
// in a view of 200 gives k = 1 - 1/1.275, about 0.216, so some 43 units. A view without size gives
// 0, which also avoids a division by zero.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    const float k = 1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f);
    return k * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

void ScrollRect::Fields(FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Content);
    KIVO_FIELD(v, m_Viewport);
    KIVO_FIELD(v, m_Horizontal);
    KIVO_FIELD(v, m_Vertical);
    KIVO_FIELD(v, m_MovementType);
    KIVO_FIELD(v, m_Elasticity);
    KIVO_FIELD(v, m_Inertia);
    KIVO_FIELD(v, m_DecelerationRate);
    KIVO_FIELD(v, m_ScrollSensitivity);
}

// Viewport() falls back to the owner's rect transform and only looks it up, so it has to exist
// from the start.
void ScrollRect::OnCreate() {
    RectTransform::Of(Owner());
}

// Clearing m_HasPrev keeps the first frame after enabling from reading a move made in the meantime
// as speed.
void ScrollRect::OnDisable() {
    m_Dragging = false;
    m_Velocity = glm::vec2(0);
    m_HasPrev = false;
}

RectTransform* ScrollRect::Viewport() const {
    if (RectTransform* v = m_Viewport.Get()) return v;
    return Owner() ? Owner()->GetComponent<RectTransform>() : nullptr;
}

Rect ScrollRect::ViewBounds() {
    RectTransform* v = Viewport();
    return v ? v->GetRect() : Rect{};
}

// Takes the content's four corners through canvas space into the viewport's space and boxes them,
// so scaled or rotated content still gives an upright box. The rect is empty when either transform
// is absent.
Rect ScrollRect::ContentBounds() {
    RectTransform* content = Content();
    RectTransform* view = Viewport();
    if (!content || !view) return {};
    const glm::mat4 toView = glm::inverse(view->CanvasMatrix()) * content->CanvasMatrix();
    const Rect r = content->GetRect();
    const glm::vec2 local[4] = {
        {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const glm::vec2& p : local) {
        const glm::vec2 q(toView * glm::vec4(p, 0, 1));
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    Rect b{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    // Content smaller than the view behaves as if as large as the view, placed by its pivot.
    const Rect view_ = view->GetRect();
    const glm::vec2 pivot = content->Pivot();
    // With pivot x 0.5, content 100 wide in a view of 300 has its left edge moved 100 to the left
    // and becomes 300 wide.
    if (b.width < view_.width) {
        b.x -= (view_.width - b.width) * pivot.x;
        b.width = view_.width;
    }
    if (b.height < view_.height) {
        b.y -= (view_.height - b.height) * pivot.y;
        b.height = view_.height;
    }
    return b;
}

glm::vec2 ScrollRect::CalculateOffset(glm::vec2 delta) {
    glm::vec2 offset(0);
    if (m_MovementType == MovementType::Unrestricted) return offset;
    const Rect c = ContentBounds(), v = ViewBounds();
    const bool axes[2] = {m_Horizontal, m_Vertical};
    const float cMin[2] = {c.xMin(), c.yMin()}, cMax[2] = {c.xMax(), c.yMax()};
    const float vMin[2] = {v.xMin(), v.yMin()}, vMax[2] = {v.xMax(), v.yMax()};
    for (int i = 0; i < 2; ++i) {
        if (!axes[i]) continue;
        // A lower edge inside the view gives a negative minOffset, an upper edge inside it a
        // positive maxOffset. With the view from 0 to 300 and content from 20 to 520, minOffset is
        // -20: the content must go 20 left. The small tolerance keeps rounding errors from waking
        // the spring.
        const float minOffset = vMin[i] - (cMin[i] + delta[i]);
        const float maxOffset = vMax[i] - (cMax[i] + delta[i]);
        if (minOffset < -0.001f)
            offset[i] = minOffset;
        else if (maxOffset > 0.001f)
            offset[i] = maxOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(glm::vec2 p) {
    RectTransform* content = Content();
    if (!content) return;
    const glm::vec2 cur = content->AnchoredPosition();
    if (!m_Horizontal) p.x = cur.x;
    if (!m_Vertical) p.y = cur.y;
    if (p == cur) return;
    content->SetAnchoredPosition(p);
    m_OnValueChanged.Invoke(NormalizedPosition());
}

bool ScrollRect::PointerToViewLocal(glm::vec2 screen, glm::vec2& local) {
    RectTransform* v = Viewport();
    return v && v->ScreenPointToLocal(screen, local);
}

uint32_t ScrollRect::HandledEvents() const {
    return EventBit(PointerEventType::InitializePotentialDrag) | EventBit(PointerEventType::BeginDrag) |
           EventBit(PointerEventType::Drag) | EventBit(PointerEventType::EndDrag) |
           EventBit(PointerEventType::Scroll);
}

void ScrollRect::OnPointerEvent(PointerEventType type, PointerEventData& data) {
    RectTransform* content = Content();
    if (!content) return;
    switch (type) {
    case PointerEventType::InitializePotentialDrag:
        m_Velocity = glm::vec2(0);
        break;
    case PointerEventType::BeginDrag:
        if (!PointerToViewLocal(data.position, m_PointerStartLocal)) return;
        m_ContentStartPosition = content->AnchoredPosition();
        m_Dragging = true;
        break;
    case PointerEventType::Drag: {
        if (!m_Dragging) return;
        glm::vec2 local;
        if (!PointerToViewLocal(data.position, local)) return;
        // Counts from the start of the drag, so the shortening at an elastic edge does not add up
        // from one event to the next.
        glm::vec2 position = m_ContentStartPosition + (local - m_PointerStartLocal);
        const glm::vec2 offset = CalculateOffset(position - content->AnchoredPosition());
        // Puts the content at its edge first; the elastic type then gives back a shortened part of
        // the pull. With offset.x = -100 in a view of 200, the content ends about 43 units past
        // the edge.
        position += offset;
        if (m_MovementType == MovementType::Elastic) {
            const Rect v = ViewBounds();
            if (offset.x != 0) position.x -= RubberDelta(offset.x, v.width);
            if (offset.y != 0) position.y -= RubberDelta(offset.y, v.height);
        }
        SetContentAnchoredPosition(position);
        break;
    }
    case PointerEventType::EndDrag:
        m_Dragging = false;
        break;
    case PointerEventType::Scroll: {
        glm::vec2 d = data.scrollDelta;
        // A wheel turned up shows what is above: the content goes down.
        d.y = -d.y;
        if (m_Vertical && !m_Horizontal && std::abs(d.x) > std::abs(d.y)) d.y = d.x;
        if (m_Horizontal && !m_Vertical && std::abs(d.y) > std::abs(d.x)) d.x = d.y;
        glm::vec2 position = content->AnchoredPosition() + d * m_ScrollSensitivity;
        // The clamped type stops at the edge here; an elastic one may pass it and is sprung back
        // by LateUpdate.
        if (m_MovementType == MovementType::Clamped)
            position += CalculateOffset(position - content->AnchoredPosition());
        SetContentAnchoredPosition(position);
        break;
    }
    default:
        break;
    }
}

void ScrollRect::LateUpdate() {
    RectTransform* content = Content();
    if (!content) return;
    const float dt = Time::UnscaledDeltaTime();
    const glm::vec2 offset = CalculateOffset(glm::vec2(0));
    if (!m_Dragging && dt > 0 && (offset != glm::vec2(0) || m_Velocity != glm::vec2(0))) {
        glm::vec2 position = content->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            // Past an elastic edge the spring replaces the glide on that axis, and takes over its
            // velocity so the motion does not jerk.
            if (m_MovementType == MovementType::Elastic && offset[axis] != 0) {
                float speed = m_Velocity[axis];
                position[axis] =
                    SmoothDamp(position[axis], position[axis] + offset[axis], speed, m_Elasticity, dt);
                if (std::abs(speed) < kStopSpeed) speed = 0;
                m_Velocity[axis] = speed;
            } else if (m_Inertia) {
                // Raising the rate to the power of dt makes the decay independent of the frame
                // rate: with 0.135, a speed of 1000 is down to 135 after one second, however many
                // frames that took.
                m_Velocity[axis] *= std::pow(m_DecelerationRate, dt);
                if (std::abs(m_Velocity[axis]) < kStopSpeed) m_Velocity[axis] = 0;
                position[axis] += m_Velocity[axis] * dt;
            } else {
                m_Velocity[axis] = 0;
            }
        }
        if (m_MovementType == MovementType::Clamped) {
            const glm::vec2 o = CalculateOffset(position - content->AnchoredPosition());
            position += o;
            if (o.x != 0) m_Velocity.x = 0;
            if (o.y != 0) m_Velocity.y = 0;
        }
        SetContentAnchoredPosition(position);
    }
    const glm::vec2 now = content->AnchoredPosition();
    if (m_Dragging && m_Inertia && dt > 0 && m_HasPrev) {
        const glm::vec2 newVelocity = (now - m_PrevPosition) / dt;
        // Smooths the measured speed over frames: at dt 0.016 the new sample weighs 0.16, and from
        // 0.1 on it replaces the old value.
        m_Velocity = glm::mix(m_Velocity, newVelocity, std::min(1.0f, dt * 10));
    }
    m_PrevPosition = now;
    m_HasPrev = true;
}

// With 600 units hidden and the content starting 150 left of the view, x is 0.25. Content pulled
// past an edge can give values outside 0 to 1.
glm::vec2 ScrollRect::NormalizedPosition() {
    const Rect c = ContentBounds(), v = ViewBounds();
    glm::vec2 out(0);
    const float cMin[2] = {c.xMin(), c.yMin()}, vMin[2] = {v.xMin(), v.yMin()};
    const float cSize[2] = {c.width, c.height}, vSize[2] = {v.width, v.height};
    for (int i = 0; i < 2; ++i) {
        const float hidden = cSize[i] - vSize[i];
        if (hidden <= 0.001f)
            out[i] = vMin[i] > cMin[i] + 0.001f ? 1.0f : 0.0f;
        else
            out[i] = (vMin[i] - cMin[i]) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalized(int axis, float value) {
    RectTransform* content = Content();
    if (!content) return;
    const Rect c = ContentBounds(), v = ViewBounds();
    const float cMin = axis == 0 ? c.xMin() : c.yMin(), vMin = axis == 0 ? v.xMin() : v.yMin();
    const float hidden = (axis == 0 ? c.width - v.width : c.height - v.height);
    // Inverts NormalizedPosition: 0.25 with 600 hidden puts the content's lower edge 150 before
    // the view's.
    const float wantMin = vMin - value * hidden;
    glm::vec2 p = content->AnchoredPosition();
    p[axis] += wantMin - cMin;
    const bool h = m_Horizontal, vert = m_Vertical;
    m_Horizontal = m_Vertical = true; // setting from code moves either axis
    SetContentAnchoredPosition(p);
    m_Horizontal = h;
    m_Vertical = vert;
    // A remaining glide would carry the content away from the position just set.
    m_Velocity[axis] = 0;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 p) {
    SetNormalized(0, p.x);
    SetNormalized(1, p.y);
}
void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    SetNormalized(0, v);
}
void ScrollRect::SetVerticalNormalizedPosition(float v) {
    SetNormalized(1, v);
}

} // namespace engine
