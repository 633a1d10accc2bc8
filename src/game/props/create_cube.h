#pragma once
// A four-cornered mesh laid through marker children ("1" to "4"): an authoring tool for flat shapes
// such as a rug or a window pane. The file holds only the markers; the mesh is built as the object
// starts, never per frame.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/mesh.h"
#include "engine/render/renderers.h"

namespace kivo {

/// Times each triangle is split in four: a quad of 2 triangles becomes 2 x 4^6 = 8192.
inline constexpr int kCubeSubdivisions = 6;

/// Splits every triangle of `mesh` into four through its edge midpoints, `times` times; a midpoint
/// shared by two triangles is one vertex. Positions and UVs (and colours, when set) are blended
/// halfway. Triangle winding is kept. A mesh that is not valid is left as it is.
void SubdivideMesh(engine::Mesh& mesh, int times);

/// The quad through `corners` (in the mesh's own space) with UVs (0, 0), (1, 0), (1, 1), (0, 1),
/// split along corners 0-2 when `mirrored`, else along 1-3, then subdivided `subdivisions` times.
std::shared_ptr<engine::Mesh> BuildCubeMesh(const std::array<glm::vec3, 4>& corners, bool mirrored,
                                            int subdivisions = kCubeSubdivisions);

class CreateCube : public engine::Component {
public:
    engine::Ref<engine::MeshFilter> m_MeshFilter;
    engine::Ref<engine::MeshRenderer> m_MeshRenderer;
    /// The corner markers, in order.
    std::vector<engine::Ref<engine::SceneObject>> m_GroundVertexes;
    /// Splits along corners 0-2 instead of 1-3.
    bool m_MiroredTriangle = false;

    void Fields(engine::FieldVisitor& v) override;

    /// Builds the mesh through the first four markers (relative to this object) and sets it on the
    /// mesh filter, adding the filter and renderer when missing. Fewer than four live markers: a
    /// warning naming the object, and nothing changes.
    void CreateMesh();
    /// Adds a mesh renderer and a mesh filter when missing and remembers them.
    void CheckComponents();
    /// Adds a marker child named by the list's new count at `localPosition` and appends it.
    /// `iconColor` is the marker's label colour in an editor; the game draws no markers.
    engine::SceneObject* AddPoint(std::vector<engine::Ref<engine::SceneObject>>& list,
                                  const glm::vec3& localPosition, const engine::Color& iconColor);
    /// a + (b - a) * t; `p` is not used.
    static glm::vec3 GetPointOnLineWithFactor(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p,
                                              float t);

protected:
    void Start() override;
};

} // namespace kivo
