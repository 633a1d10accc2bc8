/*
 * Turns four marker positions into a finely divided, textured quad. At start, markers are created
 * if the list is empty, then the first four live ones are converted to the object's own space and
 * handed to the mesh builder. The builder lays two triangles and passes them to the subdivider,
 * which works on copies of the arrays and writes them back once at the end. The finished mesh
 * keeps no link to the markers, so moving one shows only after another CreateMesh call.
 */
#include "game/props/create_cube.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace kivo {

KIVO_COMPONENT(CreateCube);

namespace {

/// Where the four markers of a fresh cube go (local), and the label colour an editor would give them.
constexpr std::array<glm::vec3, 4> kDefaultCorners = {glm::vec3(0, 0, 0), glm::vec3(2, 0, 0),
                                                      glm::vec3(1, 1, 0), glm::vec3(0, 1, 0)};
constexpr engine::Color kMarkerIconColor{0.5f, 0.5f, 0.5f, 1};
/// Triangle orders of the quad: split along 0-2 (mirrored) or along 1-3.
constexpr std::array<int, 6> kMirroredTriangles = {0, 2, 1, 0, 3, 2};
// For the default corners both orders run clockwise with x right and y up, so changing the split
// does not flip the face.
constexpr std::array<int, 6> kTriangles = {3, 1, 0, 3, 2, 1};
/// Past this a subdivision would need more than about 2^31 indices; ten levels are already
/// millions of triangles for one quad.
constexpr int kMaxSubdivisions = 10;

// Neighbouring triangles can walk a shared edge in opposite directions, so the ends are sorted
// first: 5-2 and 2-5 both give high half 5, low half 2.
uint64_t EdgeKey(int a, int b) {
    const auto lo = uint32_t(std::min(a, b)), hi = uint32_t(std::max(a, b));
    return (uint64_t(hi) << 32) | lo;
}

} // namespace

void SubdivideMesh(engine::Mesh& mesh, int times) {
    if (times <= 0 || !mesh.IsValid()) return;
    times = std::min(times, kMaxSubdivisions);
    std::vector<glm::vec3> vertices = mesh.Vertices();
    std::vector<glm::vec2> uv = mesh.Uv();
    std::vector<engine::Color> colors = mesh.Colors();
    std::vector<int> triangles = mesh.Triangles();
    // A UV or colour array that is present must have an entry for each vertex, because it is read
    // with vertex indices below.
    const bool hasUv = !uv.empty(), hasColors = !colors.empty();

    for (int pass = 0; pass < times; ++pass) {
        // Lives for one pass only: the edges it knows are split by then, and the next pass has new
        // ones.
        std::unordered_map<uint64_t, int> midpoints;
        midpoints.reserve(triangles.size());
        auto midpoint = [&](int a, int b) {
            // The stored index is the current vertex count, which is right only because the new
            // vertex is appended just below, before anything else can be.
            auto [it, added] = midpoints.try_emplace(EdgeKey(a, b), int(vertices.size()));
            if (!added) return it->second;
            const auto ia = size_t(a), ib = size_t(b);
            vertices.push_back(CreateCube::GetPointOnLineWithFactor(vertices[ia], vertices[ib], {}, 0.5f));
            if (hasUv) uv.push_back(uv[ia] + (uv[ib] - uv[ia]) * 0.5f);
            if (hasColors) colors.push_back(engine::Color::Lerp(colors[ia], colors[ib], 0.5f));
            return it->second;
        };
        std::vector<int> next;
        next.reserve(triangles.size() * 4);
        // An incomplete triple at the end is dropped: with 7 indices, only the triangles at 0 and
        // 3 are split.
        for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
            const int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
            // Three children sit at the corners and one in the middle. A quad of 4 vertices and 5
            // edges has 9 vertices and 8 triangles after one pass, 25 and 32 after two.
            const int ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
            // Each child keeps its parent's winding.
            next.insert(next.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
        }
        triangles = std::move(next);
    }

    // Vertices go in before the triangles that index them, and normals and bounds come last
    // because they depend on both.
    mesh.SetVertices(std::move(vertices));
    if (hasUv) mesh.SetUv(std::move(uv));
    if (hasColors) mesh.SetColors(std::move(colors));
    mesh.SetTriangles(std::move(triangles));
    mesh.RecalculateNormals();
    mesh.RecalculateBounds();
}

std::shared_ptr<engine::Mesh> BuildCubeMesh(const std::array<glm::vec3, 4>& corners, bool mirrored,
                                            int subdivisions) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "Cube";
    mesh->SetVertices({corners.begin(), corners.end()});
    mesh->SetUv({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // When the four corners do not lie in one plane, this choice decides along which diagonal the
    // surface folds.
    const std::array<int, 6>& order = mirrored ? kMirroredTriangles : kTriangles;
    mesh->SetTriangles({order.begin(), order.end()});
    // Needed even though subdividing does it again: with a count of 0 or less SubdivideMesh
    // returns at once, and the plain quad must still be complete.
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    SubdivideMesh(*mesh, subdivisions);
    return mesh;
}

void CreateCube::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, m_MeshFilter);
    KIVO_FIELD(v, m_MeshRenderer);
    KIVO_FIELD(v, m_GroundVertexes);
    KIVO_FIELD(v, m_MiroredTriangle);
}

void CreateCube::Start() {
    // A cube from a file comes with its markers; a fresh one gets the four default ones.
    if (m_GroundVertexes.empty())
        for (const glm::vec3& p : kDefaultCorners)
            AddPoint(m_GroundVertexes, p, kMarkerIconColor);
    // Files keep only the markers, so the mesh is built here, once.
    CreateMesh();
}

void CreateCube::CreateMesh() {
    std::array<glm::vec3, 4> corners{};
    size_t found = 0;
    for (const auto& marker : m_GroundVertexes) {
        if (found == corners.size()) break;
        const engine::SceneObject* m = marker.Get();
        // A dead marker is skipped and later ones move up: if the second of five is gone, the
        // corners come from the first, third, fourth and fifth.
        if (!m) continue;
        corners[found++] = Owner()->InverseTransformPoint(m->Position());
    }
    if (found < corners.size()) {
        engine::LogWarning(Describe() + ": field \"m_GroundVertexes\" has " + std::to_string(found) +
                           " live markers, needs 4; no mesh is built");
        return;
    }
    // Done only once four corners are found, so a failed build adds no components.
    CheckComponents();
    if (engine::MeshFilter* filter = m_MeshFilter.Get())
        filter->SetSharedMesh(BuildCubeMesh(corners, m_MiroredTriangle));
}

void CreateCube::CheckComponents() {
    engine::SceneObject* o = Owner();
    // A reference to another object's component counts as missing, so the mesh cannot end up on a
    // different object.
    if (!m_MeshRenderer || m_MeshRenderer->Owner() != o) {
        auto* r = o->GetComponent<engine::MeshRenderer>();
        m_MeshRenderer = r ? r : o->AddComponent<engine::MeshRenderer>();
    }
    if (!m_MeshFilter || m_MeshFilter->Owner() != o) {
        auto* f = o->GetComponent<engine::MeshFilter>();
        m_MeshFilter = f ? f : o->AddComponent<engine::MeshFilter>();
    }
}

engine::SceneObject* CreateCube::AddPoint(std::vector<engine::Ref<engine::SceneObject>>& list,
                                          const glm::vec3& localPosition,
                                          const engine::Color& /*iconColor*/) {
    // The name is taken before the marker is appended, hence the + 1: an empty list gives "1".
    engine::SceneObject* marker = Owner()->GetWorld()->CreateObject(std::to_string(list.size() + 1), Owner());
    marker->SetLocalPosition(localPosition);
    list.push_back(marker);
    return marker;
}

glm::vec3 CreateCube::GetPointOnLineWithFactor(const glm::vec3& a, const glm::vec3& b, const glm::vec3&,
                                               float t) {
    // t is not clamped: 0 gives a, 1 gives b, and values outside that range continue the line past
    // the ends.
    return a + (b - a) * t;
}

} // namespace kivo
