#pragma once
// Triangle meshes built at run time (floor polygons, liquids, photos). Held by shared_ptr.
#include "engine/core/types.h"
#include "engine/render/bounds.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Vertices with texture coordinates (v up, Unity style), optional colours and triangle indices.
/// Plain data: setters only change Version() so renderers know to refresh their caches.
class Mesh {
public:
    std::string name;

    const std::vector<glm::vec3>& Vertices() const { return m_Vertices; }
    const std::vector<glm::vec2>& Uv() const { return m_Uv; }
    /// One per vertex, or empty for white.
    const std::vector<Color>& Colors() const { return m_Colors; }
    /// Three indices per triangle.
    const std::vector<int>& Triangles() const { return m_Triangles; }
    const std::vector<glm::vec3>& Normals() const { return m_Normals; }

    void SetVertices(std::vector<glm::vec3> v);
    void SetUv(std::vector<glm::vec2> uv);
    void SetColors(std::vector<Color> c);
    /// Indices out of range or a count that is not a multiple of three are drawn as nothing, with
    /// one warning per mesh version, at draw time (so they can be set before the vertices).
    void SetTriangles(std::vector<int> t);
    void Clear();

    /// Box around the vertices (in the mesh's own space).
    const Bounds& GetBounds() const { return m_Bounds; }
    void RecalculateBounds();
    /// Per-vertex normals from the triangles (flat meshes facing the camera get (0, 0, -1)).
    void RecalculateNormals();

    int VertexCount() const { return int(m_Vertices.size()); }
    /// Changes on every edit and differs between meshes (a copy keeps it: same contents), so a cache
    /// keyed on it alone never mistakes one mesh for another.
    uint64_t Version() const { return m_Version; }
    /// True when the triangles index only existing vertices and uv/colours fit the vertex count
    /// (empty uv/colours are allowed). `why` gets a message naming what is wrong.
    bool IsValid(std::string* why = nullptr) const;

private:
    std::vector<glm::vec3> m_Vertices;
    std::vector<glm::vec2> m_Uv;
    std::vector<Color> m_Colors;
    std::vector<int> m_Triangles;
    std::vector<glm::vec3> m_Normals;
    Bounds m_Bounds;
    uint64_t m_Version = 0;
    void Touch();
};

} // namespace engine
