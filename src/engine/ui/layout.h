#pragma once
// Automatic layout: groups that place their active children (grid, row, column), an element that
// opts out or states its preferred size, and a fitter that sizes an element to its content.
// The UI lays everything out once a frame (before routing pointers and before drawing);
// LayoutRebuilder does it at once for code that needs the sizes right away.
#include <glm/vec2.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/types.h"
#include "engine/ui/text.h"

namespace engine {

class RectTransform;

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int Horizontal() const { return left + right; }
    int Vertical() const { return top + bottom; }
    void Fields(FieldVisitor& v) {
        v.Field("m_Left", left);
        v.Field("m_Right", right);
        v.Field("m_Top", top);
        v.Field("m_Bottom", bottom);
    }
};

/// Lets an element opt out of its parent's layout, or state its preferred size (-1: none).
class LayoutElement : public Component {
public:
    bool IgnoreLayout() const { return m_IgnoreLayout; }
    void SetIgnoreLayout(bool v) { m_IgnoreLayout = v; }
    float PreferredWidth() const { return m_PreferredWidth; }
    void SetPreferredWidth(float w) { m_PreferredWidth = w; }
    float PreferredHeight() const { return m_PreferredHeight; }
    void SetPreferredHeight(float h) { m_PreferredHeight = h; }
    void Fields(FieldVisitor& v) override;

private:
    bool m_IgnoreLayout = false;
    float m_PreferredWidth = -1;
    float m_PreferredHeight = -1;
};

/// Base of the groups: padding, and where the children's block sits when smaller than the rect.
class LayoutGroup : public Component {
public:
    RectOffset& Padding() { return m_Padding; }
    TextAnchor ChildAlignment() const { return m_ChildAlignment; }
    void SetChildAlignment(TextAnchor a) { m_ChildAlignment = a; }

    /// Places the children inside `rect` (the group's own rect, own space).
    virtual void SetLayout(RectTransform& self, const Rect& rect) = 0;
    /// The size the children need; `width` is the width the group will have.
    virtual float PreferredWidth(RectTransform& self) = 0;
    virtual float PreferredHeight(RectTransform& self, float width) = 0;

    void Fields(FieldVisitor& v) override;

protected:
    void OnCreate() override;
    /// Active children with a rect transform that take part in layout.
    std::vector<RectTransform*> Children() const;
    /// Puts `child` at `r` (parent's own space), anchored to the parent's upper-left corner.
    static void Place(RectTransform& child, const Rect& parentRect, const Rect& r);
    float AlignX() const { return ((int)m_ChildAlignment % 3) * 0.5f; }
    float AlignY() const { return ((int)m_ChildAlignment / 3) * 0.5f; } // 0 upper, 1 lower

    RectOffset m_Padding;
    TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;
};

/// A row (horizontal) or column (vertical) of children.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float Spacing() const { return m_Spacing; }
    void SetSpacing(float s) { m_Spacing = s; }
    /// Controlled sizes are set by the group (preferred size, or the full rect when expanding);
    /// uncontrolled children keep their own sizes.
    bool ChildControlWidth() const { return m_ChildControlWidth; }
    void SetChildControlWidth(bool v) { m_ChildControlWidth = v; }
    bool ChildControlHeight() const { return m_ChildControlHeight; }
    void SetChildControlHeight(bool v) { m_ChildControlHeight = v; }
    bool ChildForceExpandWidth() const { return m_ChildForceExpandWidth; }
    void SetChildForceExpandWidth(bool v) { m_ChildForceExpandWidth = v; }
    bool ChildForceExpandHeight() const { return m_ChildForceExpandHeight; }
    void SetChildForceExpandHeight(bool v) { m_ChildForceExpandHeight = v; }

    void SetLayout(RectTransform& self, const Rect& rect) override;
    float PreferredWidth(RectTransform& self) override;
    float PreferredHeight(RectTransform& self, float width) override;
    void Fields(FieldVisitor& v) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : m_IsVertical(vertical) {}

private:
    /// Child size along `axis` for a cross size of `cross`.
    float ChildSize(RectTransform& child, int axis, float innerAlong, float innerCross, float& cross);

    bool m_IsVertical;
    float m_Spacing = 0;
    bool m_ChildControlWidth = false;
    bool m_ChildControlHeight = false;
    bool m_ChildForceExpandWidth = false;
    bool m_ChildForceExpandHeight = false;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

/// Cells of one size, left to right and top to bottom from the upper-left corner.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    glm::vec2 CellSize() const { return m_CellSize; }
    void SetCellSize(glm::vec2 s) { m_CellSize = s; }
    glm::vec2 Spacing() const { return m_Spacing; }
    void SetSpacing(glm::vec2 s) { m_Spacing = s; }
    Constraint GetConstraint() const { return m_Constraint; }
    void SetConstraint(Constraint c) { m_Constraint = c; }
    int ConstraintCount() const { return m_ConstraintCount; }
    /// At least 1.
    void SetConstraintCount(int n) { m_ConstraintCount = n < 1 ? 1 : n; }

    /// Columns for `count` children in a rect `width` wide.
    int Columns(int count, float width) const;

    void SetLayout(RectTransform& self, const Rect& rect) override;
    float PreferredWidth(RectTransform& self) override;
    float PreferredHeight(RectTransform& self, float width) override;
    void Fields(FieldVisitor& v) override;

private:
    glm::vec2 m_CellSize{100, 100};
    glm::vec2 m_Spacing{0, 0};
    Constraint m_Constraint = Constraint::Flexible;
    int m_ConstraintCount = 2;
};

/// Sizes its own rect to the preferred size of its content (text, or a layout group's children).
class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
    FitMode HorizontalFit() const { return m_HorizontalFit; }
    void SetHorizontalFit(FitMode m) { m_HorizontalFit = m; }
    FitMode VerticalFit() const { return m_VerticalFit; }
    void SetVerticalFit(FitMode m) { m_VerticalFit = m; }

    /// Resizes `self` for this parent rect.
    void Fit(RectTransform& self, const Rect& parentRect);
    void Fields(FieldVisitor& v) override;

private:
    FitMode m_HorizontalFit = FitMode::Unconstrained;
    FitMode m_VerticalFit = FitMode::Unconstrained;
};

class LayoutUtility {
public:
    /// An element's preferred width: stated, its text's, its group's, else its current width.
    static float PreferredWidth(RectTransform& rt);
    /// Its preferred height when `width` wide.
    static float PreferredHeight(RectTransform& rt, float width);
};

class LayoutRebuilder {
public:
    /// Lays out `rt` and everything below it now (fitters, groups, anchored positions).
    static void ForceRebuildLayoutImmediate(RectTransform* rt);
    /// The per-frame pass over one object's branch, for a parent rect.
    static void LayoutBranch(SceneObject* o, const Rect& parentRect);
};

} // namespace engine
