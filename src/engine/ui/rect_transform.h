#pragma once
// The rectangle of a UI object. It sits beside the object's transform: the anchored position is
// kept in the local position (so position tweens and anchored-position tweens both move it), while
// the local rotation and scale turn and scale the element about its pivot.
//
// Units are canvas units (the canvas is 700 high), y up. The rect is relative to the pivot, as the
// parent's rect is relative to the parent's pivot; the anchors pick points of the parent's rect.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace engine {

class Canvas;

enum class RectAxis { Horizontal = 0, Vertical = 1 };

class RectTransform : public Component {
public:
    /// The rect transform of `o`, added when it has none. Null only for a null object.
    static RectTransform* Of(SceneObject* o);

    glm::vec2 AnchorMin() const { return m_AnchorMin; }
    void SetAnchorMin(glm::vec2 v);
    glm::vec2 AnchorMax() const { return m_AnchorMax; }
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    glm::vec2 Pivot() const { return m_Pivot; }
    void SetPivot(glm::vec2 v);
    /// Size beyond the anchors' span: the size itself when both anchors are the same point.
    glm::vec2 SizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(glm::vec2 v);

    /// The pivot's offset from the anchors' reference point. Reads back a move made through the
    /// object's local position since the last layout.
    glm::vec2 AnchoredPosition();
    /// Moves the element now (its local position follows at once).
    void SetAnchoredPosition(glm::vec2 p);
    /// The anchored position with the local z, as anchored-position tweens use it.
    glm::vec3 AnchoredPosition3D();
    void SetAnchoredPosition3D(const glm::vec3& p);

    /// Lower-left corner relative to the lower-left anchor, and upper-right relative to the upper-right.
    glm::vec2 OffsetMin();
    glm::vec2 OffsetMax();
    void SetOffsetMin(glm::vec2 v);
    void SetOffsetMax(glm::vec2 v);
    /// Sets the size along one axis, keeping the anchors.
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);
    /// Stretches over the whole parent with no margins.
    void Stretch();

    /// The rect in this element's own space: pivot at the origin, canvas units.
    Rect GetRect() const;
    glm::vec2 Size() const;
    /// The rect of the parent that the anchors refer to (zero for an element outside any canvas).
    Rect ParentRect() const;

    /// From this element's own space to canvas space (origin at the canvas's lower-left corner, canvas
    /// units), through the local positions, rotations and scales below the root canvas.
    glm::mat4 CanvasMatrix();
    /// Corners in canvas space: lower-left, upper-left, upper-right, lower-right.
    void GetCanvasCorners(glm::vec2 out[4]);
    /// Bounding box of the corners in canvas space.
    Rect CanvasRect();
    /// Bounding box of the corners in screen pixels (bottom-left origin).
    Rect ScreenRect();
    /// Maps a screen point into this element's own space; false when the element is scaled flat.
    bool ScreenPointToLocal(glm::vec2 screen, glm::vec2& local);
    /// The outermost canvas above (or on) this object; null outside any canvas.
    Canvas* RootCanvas() const;

    void Fields(FieldVisitor& v) override;

    // ---- layout (UIModule, layout groups) ---------------------------------------------------------
    /// The rect for a given parent rect.
    Rect ComputeRect(const Rect& parentRect) const;
    /// Puts the local position where the anchored position says, for this parent rect. The root
    /// canvas's own object is left alone (pass false when it is known not to be one).
    void ApplyLayout(const Rect& parentRect, bool mayBeRootCanvas = true);
    /// Sets the layout values without moving the object yet; the next layout pass applies them.
    void SetDriven(glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 sizeDelta, glm::vec2 anchoredPosition);

private:
    glm::vec2 AnchorReference(const Rect& parentRect) const;
    /// Picks up a move made through the local position since the last layout.
    void ReadBackLocalPosition();
    void LayoutNow();

    glm::vec2 m_AnchorMin{0.5f, 0.5f};
    glm::vec2 m_AnchorMax{0.5f, 0.5f};
    glm::vec2 m_Pivot{0.5f, 0.5f};
    glm::vec2 m_AnchoredPosition{0};
    glm::vec2 m_SizeDelta{100, 100};

    // What the last layout wrote, to tell our own writes from other movers'.
    bool m_Laid = false;
    glm::vec2 m_LaidLocal{0};
    glm::vec2 m_LaidReference{0};
};

/// The local matrix of an object's transform (translation, rotation, scale).
glm::mat4 LocalTrs(const SceneObject& o);

} // namespace engine
