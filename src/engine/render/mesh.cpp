/*
 * Stores mesh data as plain arrays and stamps each edit with a new version, so that caches
 * elsewhere can tell when to refresh. The setters check nothing, which lets arrays arrive in any
 * order; IsValid judges whether they fit together. Replacing the vertices refreshes the bounds,
 * while normals change only through RecalculateNormals or Clear.
 */
#include "engine/render/mesh.h"

namespace engine {
namespace {
// Shared by all meshes, so no two edits get the same number. It is incremented before use: the
// first edit gets 1, and 0 stays the version of a mesh never edited.
uint64_t g_LastVersion = 0;
}

void Mesh::Touch() {
    m_Version = ++g_LastVersion;
}

void Mesh::SetVertices(std::vector<glm::vec3> v) {
    m_Vertices = std::move(v);
    RecalculateBounds();
    Touch();
}

void Mesh::SetUv(std::vector<glm::vec2> uv) {
    m_Uv = std::move(uv);
    Touch();
}

void Mesh::SetColors(std::vector<Color> c) {
    m_Colors = std::move(c);
    Touch();
}

void Mesh::SetTriangles(std::vector<int> t) {
    m_Triangles = std::move(t);
    Touch();
}

void Mesh::Clear() {
    m_Vertices.clear();
    m_Uv.clear();
    m_Colors.clear();
    m_Triangles.clear();
    m_Normals.clear();
    m_Bounds = {};
    Touch();
}

void Mesh::RecalculateBounds() {
    if (m_Vertices.empty()) {
        m_Bounds = {};
        return;
    }
    glm::vec3 lo = m_Vertices.front(), hi = lo;
    for (const glm::vec3& p : m_Vertices) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    m_Bounds = Bounds::FromMinMax(lo, hi);
}

// Sums the cross product of each triangle at its three corners, then normalises. The products are
// not normalised first, so larger triangles weigh more. For a = (0,0,0), b = (0,1,0), c = (1,0,0)
// the product is (0,0,-1). Call it again after changing vertices or triangles.
void Mesh::RecalculateNormals() {
    m_Normals.assign(m_Vertices.size(), glm::vec3(0));
    const size_t n = m_Vertices.size();
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3) {
        const int a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        // The setters accept any index, so a triangle pointing outside the vertices is skipped
        // here before it is used to index.
        if (a < 0 || b < 0 || c < 0 || size_t(a) >= n || size_t(b) >= n || size_t(c) >= n) continue;
        // Clockwise on screen (as the game lists them) faces the camera, i.e. towards -z.
        const glm::vec3 f = glm::cross(m_Vertices[size_t(b)] - m_Vertices[size_t(a)],
                                       m_Vertices[size_t(c)] - m_Vertices[size_t(a)]);
        m_Normals[size_t(a)] += f;
        m_Normals[size_t(b)] += f;
        m_Normals[size_t(c)] += f;
    }
    for (glm::vec3& v : m_Normals) {
        const float len = glm::length(v);
        // A vertex in no triangle, or whose sums cancel out, has length 0; the fallback avoids
        // dividing by it.
        v = len > 0 ? v / len : glm::vec3(0, 0, -1);
    }
    Touch();
}

// Stops at the first problem, so `why` names one only and is left untouched on success. An empty
// mesh is valid.
bool Mesh::IsValid(std::string* why) const {
    auto fail = [&](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    const size_t n = m_Vertices.size();
    if (m_Triangles.size() % 3 != 0)
        return fail(std::to_string(m_Triangles.size()) + " triangle indices is not a multiple of 3");
    for (int i : m_Triangles)
        if (i < 0 || size_t(i) >= n)
            return fail("triangle index " + std::to_string(i) + " is outside the " + std::to_string(n) +
                        " vertices");
    if (!m_Uv.empty() && m_Uv.size() != n)
        return fail(std::to_string(m_Uv.size()) + " uv for " + std::to_string(n) + " vertices");
    if (!m_Colors.empty() && m_Colors.size() != n)
        return fail(std::to_string(m_Colors.size()) + " colours for " + std::to_string(n) + " vertices");
    return true;
}

} // namespace engine
