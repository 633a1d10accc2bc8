/*
 * Turns anchors, pivot, size delta and anchored position into a rect in the element's own space,
 * with the pivot at the origin, and into the owner's local x and y. Setters first read back
 * outside moves, then change values, then lay out at once. The m_Laid fields remember what the
 * last layout wrote, which is how a local position set directly on the object is noticed and kept.
 * Canvas and screen queries go through CanvasMatrix, which lays out the chain of ancestors before
 * using it.
 */
#include "engine/ui/rect_transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/registry.h"
#include "engine/ui/canvas.h"

namespace engine {

KIVO_COMPONENT(RectTransform);

// Scale applies first, then rotation, then translation.
glm::mat4 LocalTrs(const SceneObject& o) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), o.LocalPosition());
    m *= glm::mat4_cast(o.LocalRotation());
    return glm::scale(m, o.LocalScale());
}

namespace {
Canvas* RootCanvasOf(const SceneObject* o) {
    Canvas* found = nullptr;
    // Does not stop at the first canvas: each one found further up replaces the last, so the
    // topmost wins.
    for (; o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>()) found = c;
    return found;
}

bool IsRootCanvasObject(const SceneObject* o) {
    auto* c = o->GetComponent<Canvas>();
    return c && c->IsRootCanvas();
}
} // namespace

// Reuses an existing component, so repeated calls do not add a second one.
RectTransform* RectTransform::Of(SceneObject* o) {
    if (!o) return nullptr;
    if (auto* rt = o->GetComponent<RectTransform>()) return rt;
    return o->AddComponent<RectTransform>();
}

void RectTransform::Fields(FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_AnchorMin);
    KIVO_FIELD(v, m_AnchorMax);
    KIVO_FIELD(v, m_Pivot);
    KIVO_FIELD(v, m_AnchoredPosition);
    KIVO_FIELD(v, m_SizeDelta);
}

// ---- values --------------------------------------------------------------------------------------

void RectTransform::SetAnchorMin(glm::vec2 v) {
    // Must come before the change: LayoutNow rewrites the local position, and a move made directly
    // on the object would be lost. The other setters follow the same order.
    ReadBackLocalPosition();
    m_AnchorMin = v;
    LayoutNow();
}

void RectTransform::SetAnchorMax(glm::vec2 v) {
    ReadBackLocalPosition();
    m_AnchorMax = v;
    LayoutNow();
}

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    ReadBackLocalPosition();
    m_AnchorMin = min;
    m_AnchorMax = max;
    LayoutNow();
}

void RectTransform::SetPivot(glm::vec2 v) {
    ReadBackLocalPosition();
    m_Pivot = v;
    LayoutNow();
}

void RectTransform::SetSizeDelta(glm::vec2 v) {
    ReadBackLocalPosition();
    m_SizeDelta = v;
    LayoutNow();
}

glm::vec2 RectTransform::AnchoredPosition() {
    ReadBackLocalPosition();
    return m_AnchoredPosition;
}

void RectTransform::SetAnchoredPosition(glm::vec2 p) {
    ReadBackLocalPosition();
    m_AnchoredPosition = p;
    LayoutNow();
}

glm::vec3 RectTransform::AnchoredPosition3D() {
    const glm::vec2 p = AnchoredPosition();
    return {p, Owner() ? Owner()->LocalPosition().z : 0.0f};
}

void RectTransform::SetAnchoredPosition3D(const glm::vec3& p) {
    if (Owner()) {
        glm::vec3 lp = Owner()->LocalPosition();
        // Only z is changed here; x and y follow from the anchored position set below.
        if (lp.z != p.z) {
            ReadBackLocalPosition();
            lp.z = p.z;
            Owner()->SetLocalPosition(lp);
        }
    }
    SetAnchoredPosition(glm::vec2(p));
}

// The distance from the lower-left anchor to the rect's lower-left corner; OffsetMax is the same
// for the upper-right pair.
glm::vec2 RectTransform::OffsetMin() {
    return AnchoredPosition() - m_SizeDelta * m_Pivot;
}
glm::vec2 RectTransform::OffsetMax() {
    return AnchoredPosition() + m_SizeDelta * (glm::vec2(1) - m_Pivot);
}

void RectTransform::SetOffsetMin(glm::vec2 v) {
    ReadBackLocalPosition();
    // Moves the lower-left corner and keeps the upper-right one. With delta 100, pivot 0.5 and
    // position 0 the offsets are -50 and 50; setting the minimum to -30 gives delta 80 and
    // position 10, and the maximum stays at 10 + 40 = 50.
    const glm::vec2 offset = v - (m_AnchoredPosition - m_SizeDelta * m_Pivot);
    m_SizeDelta -= offset;
    m_AnchoredPosition += offset * (glm::vec2(1) - m_Pivot);
    LayoutNow();
}

void RectTransform::SetOffsetMax(glm::vec2 v) {
    ReadBackLocalPosition();
    const glm::vec2 offset = v - (m_AnchoredPosition + m_SizeDelta * (glm::vec2(1) - m_Pivot));
    m_SizeDelta += offset;
    m_AnchoredPosition += offset * m_Pivot;
    LayoutNow();
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    const Rect pr = ParentRect();
    const int i = (int)axis;
    const float parentSize = i == 0 ? pr.width : pr.height;
    glm::vec2 sd = m_SizeDelta;
    // Subtracts what the anchors already span: size 250 in a parent of 400 with anchors 0 and 0.5
    // needs a delta of 50.
    sd[i] = size - parentSize * (m_AnchorMax[i] - m_AnchorMin[i]);
    SetSizeDelta(sd);
}

void RectTransform::Stretch() {
    ReadBackLocalPosition();
    m_AnchorMin = {0, 0};
    m_AnchorMax = {1, 1};
    m_SizeDelta = {0, 0};
    m_AnchoredPosition = {0, 0};
    LayoutNow();
}

void RectTransform::SetDriven(glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 sizeDelta,
                              glm::vec2 anchoredPosition) {
    // Absorbs an outside move now, so that the next ApplyLayout does not find it and overwrite the
    // driven position. Nothing is laid out here: the new values reach the local position at the
    // next ApplyLayout.
    ReadBackLocalPosition();
    m_AnchorMin = anchorMin;
    m_AnchorMax = anchorMax;
    m_SizeDelta = sizeDelta;
    m_AnchoredPosition = anchoredPosition;
}

// ---- rects ---------------------------------------------------------------------------------------

Rect RectTransform::ComputeRect(const Rect& parentRect) const {
    const glm::vec2 size =
        glm::vec2(parentRect.width, parentRect.height) * (m_AnchorMax - m_AnchorMin) + m_SizeDelta;
    // A size of 200 by 100 with a centred pivot gives {-100, -50, 200, 100}.
    return {-m_Pivot.x * size.x, -m_Pivot.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::AnchorReference(const Rect& parentRect) const {
    const glm::vec2 origin(parentRect.x, parentRect.y);
    const glm::vec2 size(parentRect.width, parentRect.height);
    const glm::vec2 lo = origin + size * m_AnchorMin;
    const glm::vec2 hi = origin + size * m_AnchorMax;
    // The point the anchored position is measured from, in the parent's space: the pivot's
    // fraction of the way between the two anchors.
    return lo + (hi - lo) * m_Pivot;
}

Rect RectTransform::ParentRect() const {
    if (!Owner()) return {};
    // Ancestors without a rect transform are skipped. GetRect in turn asks for its own parent's
    // rect, so the search climbs to the root canvas or ends with an empty rect.
    for (SceneObject* p = Owner()->Parent(); p; p = p->Parent()) {
        if (auto* c = p->GetComponent<Canvas>(); c && c->IsRootCanvas()) return c->CanvasRect();
        if (auto* rt = p->GetComponent<RectTransform>()) return rt->GetRect();
    }
    return {};
}

Rect RectTransform::GetRect() const {
    if (Owner())
        if (auto* c = Owner()->GetComponent<Canvas>(); c && c->IsRootCanvas()) return c->CanvasRect();
    return ComputeRect(ParentRect());
}

glm::vec2 RectTransform::Size() const {
    const Rect r = GetRect();
    return {r.width, r.height};
}

Canvas* RectTransform::RootCanvas() const {
    return RootCanvasOf(Owner());
}

// ---- keeping the local position ------------------------------------------------------------------

void RectTransform::ReadBackLocalPosition() {
    // Before the first layout there is no written position to compare with, so the stored anchored
    // position stands.
    if (!m_Laid || !Owner()) return;
    const glm::vec2 lp(Owner()->LocalPosition());
    if (lp == m_LaidLocal) return;
    // An element laid out at 40 from a reference of 10 and then moved to 70 gets an anchored
    // position of 60.
    m_AnchoredPosition = lp - m_LaidReference;
    m_LaidLocal = lp;
}

void RectTransform::ApplyLayout(const Rect& parentRect, bool mayBeRootCanvas) {
    SceneObject* o = Owner();
    if (!o || (mayBeRootCanvas && IsRootCanvasObject(o))) return;
    ReadBackLocalPosition();
    const glm::vec2 ref = AnchorReference(parentRect);
    const glm::vec2 want = ref + m_AnchoredPosition;
    const glm::vec3 lp = o->LocalPosition();
    // Writes only on a difference, and keeps z, which layout does not control.
    if (lp.x != want.x || lp.y != want.y) o->SetLocalPosition({want, lp.z});
    m_LaidLocal = want;
    m_LaidReference = ref;
    m_Laid = true;
}

void RectTransform::LayoutNow() {
    ApplyLayout(ParentRect());
}

glm::mat4 RectTransform::CanvasMatrix() {
    SceneObject* o = Owner();
    if (!o) return glm::mat4(1.0f);
    std::vector<SceneObject*> chain;
    SceneObject* canvasObject = nullptr;
    for (SceneObject* p = o; p; p = p->Parent()) {
        if (IsRootCanvasObject(p)) {
            canvasObject = p;
            break;
        }
        chain.push_back(p);
    }
    Rect parentRect;
    glm::mat4 m(1.0f);
    if (canvasObject) {
        parentRect = canvasObject->GetComponent<Canvas>()->CanvasRect();
        // Moves the origin to the canvas's lower-left corner: a rect starting at (-960, -540) is
        // shifted by (960, 540).
        m = glm::translate(m, glm::vec3(-parentRect.x, -parentRect.y, 0));
    }
    // Runs from the outermost ancestor to this element, since each step needs its parent's rect
    // and the matrices multiply in that order. Without a root canvas the local positions are used
    // as they stand.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        SceneObject* p = *it;
        if (auto* rt = p->GetComponent<RectTransform>()) {
            if (canvasObject) rt->ApplyLayout(parentRect, false);
            parentRect = rt->ComputeRect(parentRect);
        }
        m *= LocalTrs(*p);
    }
    return m;
}

void RectTransform::GetCanvasCorners(glm::vec2 out[4]) {
    const glm::mat4 m = CanvasMatrix();
    const Rect r = GetRect();
    const glm::vec2 local[4] = {
        {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    for (int i = 0; i < 4; ++i)
        out[i] = glm::vec2(m * glm::vec4(local[i], 0, 1));
}

Rect RectTransform::CanvasRect() {
    glm::vec2 c[4];
    GetCanvasCorners(c);
    // Takes the extremes of all four corners, so a rotated element yields its enclosing upright
    // box.
    glm::vec2 lo = c[0], hi = c[0];
    for (int i = 1; i < 4; ++i) {
        lo = glm::min(lo, c[i]);
        hi = glm::max(hi, c[i]);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect RectTransform::ScreenRect() {
    const Rect r = CanvasRect();
    Canvas* c = RootCanvas();
    const float s = c ? c->ScaleFactor() : 1.0f;
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

bool RectTransform::ScreenPointToLocal(glm::vec2 screen, glm::vec2& local) {
    Canvas* c = RootCanvas();
    const float s = c ? c->ScaleFactor() : 1.0f;
    const glm::mat4 m = CanvasMatrix();
    // Only the x/y part matters: UI elements are flat.
    const glm::mat3 flat(glm::vec3(m[0][0], m[0][1], 0), glm::vec3(m[1][0], m[1][1], 0),
                         glm::vec3(m[3][0], m[3][1], 1));
    // An element scaled to zero on x or y has no inverse; `local` is then left untouched.
    if (std::abs(glm::determinant(flat)) < 1e-12f) return false;
    // Dividing by the scale factor turns screen units back into canvas units, the reverse of
    // ScreenRect.
    const glm::vec3 p = glm::inverse(flat) * glm::vec3(screen / s, 1);
    local = {p.x, p.y};
    return true;
}

} // namespace engine
