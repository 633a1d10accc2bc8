/*
 * A layout pass runs from parent to child: each object is fitted to its content, positioned in its
 * parent's rect, and then its group writes anchors, sizes and positions into the children, which
 * the recursion applies when it reaches them. Size queries run through LayoutUtility, which may
 * ask a child's own group, so nested groups are measured recursively. Width is settled before
 * height throughout, because the height of text depends on its width. Y grows upward, so rows and
 * columns start at yMax and subtract.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

KIVO_COMPONENT(LayoutElement);
KIVO_COMPONENT(HorizontalLayoutGroup);
KIVO_COMPONENT(VerticalLayoutGroup);
KIVO_COMPONENT(GridLayoutGroup);
KIVO_COMPONENT(ContentSizeFitter);

namespace {
// Returns the first enabled match in component order. The dynamic_cast lets a query for
// LayoutGroup find a row, a column or a grid.
template <class T> T* EnabledComponent(const SceneObject* o) {
    for (auto& c : o->Components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->Enabled()) return t;
    return nullptr;
}
} // namespace

void LayoutElement::Fields(FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_IgnoreLayout);
    KIVO_FIELD(v, m_PreferredWidth);
    KIVO_FIELD(v, m_PreferredHeight);
}

// ---- LayoutGroup ---------------------------------------------------------------------------------

void LayoutGroup::Fields(FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Padding);
    KIVO_FIELD(v, m_ChildAlignment);
}

void LayoutGroup::OnCreate() {
    RectTransform::Of(Owner());
}

// The result keeps the child order, which is also the order of placement. A child's whole
// component list is scanned before deciding, since its LayoutElement may stand before or after the
// RectTransform.
std::vector<RectTransform*> LayoutGroup::Children() const {
    std::vector<RectTransform*> out;
    for (int i = 0; i < Owner()->ChildCount(); ++i) {
        SceneObject* c = Owner()->Child(i);
        if (!c->ActiveSelf()) continue;
        RectTransform* rt = nullptr;
        bool ignore = false;
        for (auto& comp : c->Components()) {
            if (!rt && (rt = dynamic_cast<RectTransform*>(comp.get()))) continue;
            if (auto* le = dynamic_cast<LayoutElement*>(comp.get());
                le && le->Enabled() && le->IgnoreLayout())
                ignore = true;
        }
        if (rt && !ignore) out.push_back(rt);
    }
    return out;
}

// With both anchors at the parent's upper-left corner the anchor span is zero, so the size delta
// is the full size and the position is the pivot's offset from that corner. For a parent rect
// {-100, -50, 200, 100}, a target {-90, 10, 40, 30} and a centred pivot, the pivot lies at (-70,
// 25) and the position is (30, -25).
void LayoutGroup::Place(RectTransform& child, const Rect& parentRect, const Rect& r) {
    const glm::vec2 pivot = child.Pivot();
    const glm::vec2 corner(parentRect.xMin(), parentRect.yMax());
    const glm::vec2 pos = glm::vec2(r.x, r.y) + glm::vec2(r.width, r.height) * pivot - corner;
    child.SetDriven({0, 1}, {0, 1}, {r.width, r.height}, pos);
}

// ---- rows and columns ----------------------------------------------------------------------------

void HorizontalOrVerticalLayoutGroup::Fields(FieldVisitor& v) {
    LayoutGroup::Fields(v);
    KIVO_FIELD(v, m_Spacing);
    KIVO_FIELD(v, m_ChildControlWidth);
    KIVO_FIELD(v, m_ChildControlHeight);
    KIVO_FIELD(v, m_ChildForceExpandWidth);
    KIVO_FIELD(v, m_ChildForceExpandHeight);
}

// Returns the size along the axis and writes the other one to `cross`. An uncontrolled dimension
// keeps the child's current size; a controlled one takes the preferred size, except that a
// force-expanded cross size fills innerCross. Expansion along the axis is left to SetLayout, which
// knows the free space.
float HorizontalOrVerticalLayoutGroup::ChildSize(RectTransform& child, int axis, float, float innerCross,
                                                 float& cross) {
    const bool controlW = m_ChildControlWidth, controlH = m_ChildControlHeight;
    const Rect cur = child.GetRect();
    if (axis == 1) { // column: width across, height along
        cross = controlW ? (m_ChildForceExpandWidth ? innerCross : LayoutUtility::PreferredWidth(child))
                         : cur.width;
        return controlH ? LayoutUtility::PreferredHeight(child, cross) : cur.height;
    }
    // The width comes first in a row too, because the preferred height is asked for at that width.
    const float along = controlW ? LayoutUtility::PreferredWidth(child) : cur.width;
    cross = controlH ? (m_ChildForceExpandHeight ? innerCross : LayoutUtility::PreferredHeight(child, along))
                     : cur.height;
    return along;
}

void HorizontalOrVerticalLayoutGroup::SetLayout(RectTransform&, const Rect& rect) {
    const std::vector<RectTransform*> children = Children();
    if (children.empty()) return;
    const int axis = m_IsVertical ? 1 : 0;
    const Rect inner{rect.x + m_Padding.left, rect.y + m_Padding.bottom, rect.width - m_Padding.Horizontal(),
                     rect.height - m_Padding.Vertical()};
    const float innerAlong = axis ? inner.height : inner.width;
    const float innerCross = axis ? inner.width : inner.height;
    std::vector<float> along(children.size()), cross(children.size());
    // There is one gap fewer than there are children. The early return above matters here: with no
    // children the unsigned subtraction would wrap around.
    float total = m_Spacing * float(children.size() - 1);
    for (size_t i = 0; i < children.size(); ++i) {
        along[i] = ChildSize(*children[i], axis, innerAlong, innerCross, cross[i]);
        total += along[i];
    }
    const bool expand = axis ? m_ChildForceExpandHeight : m_ChildForceExpandWidth;
    const bool control = axis ? m_ChildControlHeight : m_ChildControlWidth;
    // Two children of 100 with spacing 20 in an inner length of 300 leave 80 free. Expanding adds
    // 40 to each slot; otherwise centre alignment puts a lead of 40 before the first child. When
    // the children overflow, free is negative and both stay 0, so they start at the leading edge
    // and run past the far one.
    const float free = innerAlong - total;
    float extra = 0; // added to every slot when expanding
    float lead = 0;  // before the first child when not
    if (free > 0 && expand)
        extra = free / float(children.size());
    else if (free > 0)
        lead = free * (axis ? AlignY() : AlignX());
    float pos = lead;
    for (size_t i = 0; i < children.size(); ++i) {
        float size = along[i], inSlot = 0;
        // A controlled child grows to fill its slot, while an uncontrolled one keeps its size and
        // is aligned inside it. In the example above that is a size of 140, or a size of 100
        // shifted by 20.
        if (control)
            size += extra;
        else
            inSlot = extra * (axis ? AlignY() : AlignX());
        Rect r;
        if (axis) {
            r.width = cross[i];
            r.height = size;
            r.x = inner.x + (inner.width - cross[i]) * AlignX();
            // r.y is the bottom edge, so the child's own size is subtracted as well as its
            // distance from the top.
            r.y = inner.yMax() - pos - inSlot - size;
        } else {
            r.width = size;
            r.height = cross[i];
            r.x = inner.x + pos + inSlot;
            r.y = inner.yMax() - (inner.height - cross[i]) * AlignY() - cross[i];
        }
        Place(*children[i], rect, r);
        // Advances by the whole slot, whether or not the child filled it; in the example the
        // second slot starts at 100 + 40 + 20 = 160.
        pos += along[i] + extra + m_Spacing;
    }
}

// A row adds up its children and the gaps, a column takes its widest child. In a column that
// controls and expands widths each child reports the group's current inner width, so the result
// follows the current width and not the content.
float HorizontalOrVerticalLayoutGroup::PreferredWidth(RectTransform& self) {
    const std::vector<RectTransform*> children = Children();
    const float innerCross = self.GetRect().width - m_Padding.Horizontal();
    float w = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        float cross = 0;
        const float along = ChildSize(*children[i], m_IsVertical ? 1 : 0, 0, innerCross, cross);
        w = m_IsVertical ? std::max(w, cross) : w + along + (i ? m_Spacing : 0);
    }
    return w + m_Padding.Horizontal();
}

float HorizontalOrVerticalLayoutGroup::PreferredHeight(RectTransform&, float width) {
    const std::vector<RectTransform*> children = Children();
    const float innerWidth = width - m_Padding.Horizontal();
    float h = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        float cross = 0;
        if (m_IsVertical) {
            // Children are measured at the inner width the group is going to have, so text wraps
            // as it will after layout.
            h += ChildSize(*children[i], 1, 0, innerWidth, cross) + (i ? m_Spacing : 0);
        } else {
            ChildSize(*children[i], 0, 0, 0, cross);
            h = std::max(h, cross);
        }
    }
    return h + m_Padding.Vertical();
}

// ---- grid ----------------------------------------------------------------------------------------

void GridLayoutGroup::Fields(FieldVisitor& v) {
    LayoutGroup::Fields(v);
    KIVO_FIELD(v, m_CellSize);
    KIVO_FIELD(v, m_Spacing);
    KIVO_FIELD(v, m_Constraint);
    KIVO_FIELD(v, m_ConstraintCount);
}

// The result is at least 1, so callers can divide by it.
int GridLayoutGroup::Columns(int count, float width) const {
    const int n = std::max(1, m_ConstraintCount);
    switch (m_Constraint) {
    case Constraint::FixedColumnCount:
        return n;
    case Constraint::FixedRowCount:
        // Rounds up so that the children fit in n rows: 7 children in 3 rows need (7 + 2) / 3 = 3
        // columns.
        return std::max(1, (count + n - 1) / n);
    default: {
        const float step = m_CellSize.x + m_Spacing.x;
        // A step of zero or less cannot be divided into the width, so all children go into one
        // row.
        if (step <= 0) return std::max(1, count);
        // The last column needs no gap after it, hence the one added spacing: cells of 100 with
        // spacing 10 in 320 give 330 / 110 = 3 columns. The small constant keeps a rounding error
        // from losing a column on such an exact fit.
        return std::max(1, (int)std::floor((width - m_Padding.Horizontal() + m_Spacing.x + 0.001f) / step));
    }
    }
}

void GridLayoutGroup::SetLayout(RectTransform&, const Rect& rect) {
    const std::vector<RectTransform*> children = Children();
    const int n = (int)children.size();
    if (n == 0) return;
    const int cols = Columns(n, rect.width);
    const int rows = (n + cols - 1) / cols;
    // With fewer children than columns the block is only as wide as the cells in use, so alignment
    // centres what is there and not the empty columns.
    const int usedCols = std::min(cols, n);
    const float blockW = usedCols * m_CellSize.x + (usedCols - 1) * m_Spacing.x;
    const float blockH = rows * m_CellSize.y + (rows - 1) * m_Spacing.y;
    const float innerW = rect.width - m_Padding.Horizontal(), innerH = rect.height - m_Padding.Vertical();
    const float startX = rect.x + m_Padding.left + (innerW - blockW) * AlignX();
    const float startTop = rect.yMax() - m_Padding.top - (innerH - blockH) * AlignY();
    for (int i = 0; i < n; ++i) {
        // Fills row by row: with 3 columns, child 4 lands in column 1 of row 1.
        const int c = i % cols, r = i / cols;
        const Rect cell{startX + c * (m_CellSize.x + m_Spacing.x),
                        startTop - r * (m_CellSize.y + m_Spacing.y) - m_CellSize.y, m_CellSize.x,
                        m_CellSize.y};
        Place(*children[i], rect, cell);
    }
}

float GridLayoutGroup::PreferredWidth(RectTransform& self) {
    // A flexible grid derives its columns from its width, so it has no width of its own to ask for
    // and reports the current one.
    if (m_Constraint == Constraint::Flexible) return self.GetRect().width;
    const int n = (int)Children().size();
    // Unused columns are not counted. An empty grid still asks for one cell of width here, while
    // its preferred height is the padding alone.
    const int cols = std::min(Columns(n, self.GetRect().width), std::max(1, n));
    return m_Padding.Horizontal() + cols * m_CellSize.x + (cols - 1) * m_Spacing.x;
}

float GridLayoutGroup::PreferredHeight(RectTransform&, float width) {
    const int n = (int)Children().size();
    if (n == 0) return (float)m_Padding.Vertical();
    const int cols = Columns(n, width);
    const int rows = (n + cols - 1) / cols;
    return m_Padding.Vertical() + rows * m_CellSize.y + (rows - 1) * m_Spacing.y;
}

// ---- fitter --------------------------------------------------------------------------------------

void ContentSizeFitter::Fields(FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_HorizontalFit);
    KIVO_FIELD(v, m_VerticalFit);
}

// Any mode other than Unconstrained takes the preferred size. The height is measured at the width
// chosen just before, so text fitted both ways uses its new width.
void ContentSizeFitter::Fit(RectTransform& self, const Rect& parentRect) {
    if (m_HorizontalFit == FitMode::Unconstrained && m_VerticalFit == FitMode::Unconstrained) return;
    const Rect cur = self.ComputeRect(parentRect);
    const float w =
        m_HorizontalFit != FitMode::Unconstrained ? LayoutUtility::PreferredWidth(self) : cur.width;
    const float h =
        m_VerticalFit != FitMode::Unconstrained ? LayoutUtility::PreferredHeight(self, w) : cur.height;
    // The anchors already contribute this part of the size and the delta supplies the rest: with a
    // parent 400 wide and anchors at 0.25 and 0.75 the span is 200, so a preferred width of 260
    // gives a delta of 60.
    const glm::vec2 span =
        glm::vec2(parentRect.width, parentRect.height) * (self.AnchorMax() - self.AnchorMin());
    glm::vec2 sd = self.SizeDelta();
    if (m_HorizontalFit != FitMode::Unconstrained) sd.x = w - span.x;
    if (m_VerticalFit != FitMode::Unconstrained) sd.y = h - span.y;
    // The anchored position is passed on unchanged, so the element grows or shrinks around its
    // pivot.
    if (sd != self.SizeDelta())
        self.SetDriven(self.AnchorMin(), self.AnchorMax(), sd, self.AnchoredPosition());
}

// ---- utilities -----------------------------------------------------------------------------------

float LayoutUtility::PreferredWidth(RectTransform& rt) {
    const SceneObject* o = rt.Owner();
    // The sources are tried in order: stated size, group, text, current size. A stated 0 counts,
    // while a negative value falls through, so an element may state one dimension and leave the
    // other to its content.
    if (auto* le = EnabledComponent<LayoutElement>(o); le && le->PreferredWidth() >= 0)
        return le->PreferredWidth();
    if (auto* g = EnabledComponent<LayoutGroup>(o)) return g->PreferredWidth(rt);
    if (auto* t = EnabledComponent<Text>(o)) return t->PreferredWidth();
    return rt.GetRect().width;
}

float LayoutUtility::PreferredHeight(RectTransform& rt, float width) {
    const SceneObject* o = rt.Owner();
    if (auto* le = EnabledComponent<LayoutElement>(o); le && le->PreferredHeight() >= 0)
        return le->PreferredHeight();
    if (auto* g = EnabledComponent<LayoutGroup>(o)) return g->PreferredHeight(rt, width);
    if (auto* t = EnabledComponent<Text>(o)) return t->PreferredHeightForWidth(width);
    return rt.GetRect().height;
}

namespace {
/// One object below the root canvas, and its branch. One scan of the components finds what matters.
void LayoutNode(SceneObject* o, const Rect& parentRect) {
    if (!o->ActiveInHierarchy()) return;
    RectTransform* rt = nullptr;
    ContentSizeFitter* fitter = nullptr;
    LayoutGroup* group = nullptr;
    for (auto& comp : o->Components()) {
        Component* c = comp.get();
        // The rect transform is taken whether enabled or not; the fitter and the group must be
        // enabled to count.
        if (!rt && (rt = dynamic_cast<RectTransform*>(c))) continue;
        if (!c->Enabled()) continue;
        if (!fitter && (fitter = dynamic_cast<ContentSizeFitter*>(c))) continue;
        if (!group) group = dynamic_cast<LayoutGroup*>(c);
    }
    // An object without a rect transform passes its parent's rect on to its children.
    Rect rect = parentRect;
    if (rt) {
        // The order matters: fitting changes the size that ComputeRect reads, the group needs that
        // final rect, and the recursion below applies what the group wrote into the children.
        if (fitter) fitter->Fit(*rt, parentRect);
        rt->ApplyLayout(parentRect, false);
        rect = rt->ComputeRect(parentRect);
        if (group) group->SetLayout(*rt, rect);
    }
    for (int i = 0; i < o->ChildCount(); ++i)
        LayoutNode(o->Child(i), rect);
}
} // namespace

// A root canvas supplies its own rect, so parentRect is ignored for it and the object itself is
// neither fitted nor moved; its group and children are still laid out.
void LayoutRebuilder::LayoutBranch(SceneObject* o, const Rect& parentRect) {
    if (!o || !o->ActiveInHierarchy()) return;
    auto* canvas = o->GetComponent<Canvas>();
    if (!canvas || !canvas->IsRootCanvas()) {
        LayoutNode(o, parentRect);
        return;
    }
    const Rect rect = canvas->CanvasRect();
    if (auto* rt = o->GetComponent<RectTransform>())
        if (auto* g = EnabledComponent<LayoutGroup>(o)) g->SetLayout(*rt, rect);
    for (int i = 0; i < o->ChildCount(); ++i)
        LayoutNode(o->Child(i), rect);
}

// Starts from the parent's current rect and works downward, so a group on the parent does not
// place its children again.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rt) {
    if (!rt || !rt->Owner()) return;
    LayoutBranch(rt->Owner(), rt->ParentRect());
}

} // namespace engine
