#pragma once
// Ground polygons: floor boards, table tops, shelves and the cabin are flat polygons drawn as meshes
// with a soft outline, and (on the ground layer, 8) a polygon collider that gravity lands things on.
// The corners are child objects; everything else is built from them when the object wakes.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/physics/collider2d.h"
#include "engine/render/renderers.h"

namespace kivo {

/// Draws a closed outline through a list of points.
class LineRendererContours : public engine::Component {
public:
    /// The object's line renderer (added when missing).
    engine::Ref<engine::LineRenderer> m_Contour;
    std::vector<engine::Ref<engine::SceneObject>> m_Vertices;

    void Fields(engine::FieldVisitor& v) override;

    /// Clears the list, then copies `vertices`.
    void SetVertices(const std::vector<engine::Ref<engine::SceneObject>>& vertices);
    /// Empties the list and the line.
    void ClearPoints();
    /// Draws the points in the line renderer (own space, 0.1 wide), repeating the first at the end.
    /// Points whose object is gone are left out.
    void CreateContours();
    /// Takes the object's line renderer, or adds one in the house outline colour.
    void CheckComponents();
};

/// Outlines the object's polygon collider for authoring views; nothing in the game draws it.
class DrawPolyCollider : public engine::Component {
public:
    engine::Color m_Color{1, 0, 0, 1};

    void Fields(engine::FieldVisitor& v) override;

    /// Each path of the object's polygon collider in world space, closed (the first point repeated
    /// at the end). Empty without a collider.
    std::vector<std::vector<glm::vec3>> GizmoOutlines() const;
};

/// A flat ground polygon. Its corners are child objects listed in m_GroundVertexes; when the object
/// wakes it triangulates them into the mesh, rounds the outline (m_ShowOutline) and gives a collider
/// on the ground layer the same outline. Every operation can also be run again by hand.
class PolygonBuilding : public engine::Component {
public:
    /// The polygon's corners in order (child objects; their local x, y are used).
    std::vector<engine::Ref<engine::SceneObject>> m_GroundVertexes;
    /// Corners of the rounded outline, filled by CreateRoundCorners.
    std::vector<engine::Ref<engine::SceneObject>> m_RoundedGroundVertexes;
    engine::Ref<engine::MeshFilter> m_MeshFilter;
    engine::Ref<engine::MeshRenderer> m_MeshRenderer;
    bool m_ShowOutline = true;
    /// Corner icons shown (authoring aid).
    bool m_EnabledIcons = true;
    /// How far from each corner the rounding starts, in world units.
    float m_Offset = 0.1f;
    /// Quads whose texture must meet the corners whole: CubicUVMapping runs after the mesh is built.
    bool m_RoundQuadUV = false;

    void Fields(engine::FieldVisitor& v) override;

    /// Triangulates the corners' local (x, y) into a mesh with texture coordinates over the bounding
    /// box and makes it the mesh filter's mesh. A missing corner or a polygon that is not simple is
    /// refused with one warning naming this object; the old mesh then stays. True when built.
    bool CreateMesh(const std::vector<engine::Ref<engine::SceneObject>>& groundPoints);
    /// Cuts every corner at m_Offset into three child points (named "0", "1", ... in the order made)
    /// listed in m_RoundedGroundVertexes, then draws them with CreateContour. Outline points made by
    /// an earlier call are destroyed first.
    void CreateRoundCorners();
    /// A new child "Contour" at local (0, 0, 0.1) with a LineRendererContours drawing `points`.
    void CreateContour(const std::vector<engine::Ref<engine::SceneObject>>& points);
    /// Rounds the texture coordinates of a two-triangle quad mesh to whole numbers (halves to even).
    /// Any other mesh is logged and left alone.
    void CubicUVMapping();
    /// Adds a mesh filter and a mesh renderer when missing and keeps them in the fields.
    void CheckComponents();
    /// Destroys every corner object, empties m_GroundVertexes, removes the mesh filter and renderer.
    void Reset();
    /// Flips m_EnabledIcons and shows or hides the grey icon ("Icon" child) of every corner.
    void ToggleIcons();

    /// What the object needs in play: the mesh (and the quad UVs when asked), the collider, and the
    /// rounded outline when m_ShowOutline and none exists yet. Runs once by itself when the object
    /// wakes (or before the first frame, for objects assembled in code).
    void BuildGround();

protected:
    void OnCreate() override;
    void Start() override;

private:
    /// Gives the object's polygon collider the polygon unless it already has an outline of its own;
    /// adds one only on the ground layer (a polygon elsewhere is decoration).
    void BuildCollider();
    void Refuse(const std::string& why) const;

    std::vector<glm::vec2> m_Polygon; // corners as last triangulated
    bool m_Built = false;
};

} // namespace kivo
