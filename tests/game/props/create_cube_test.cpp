/*
 * Checks how a flat four-cornered mesh is built, subdivided and attached to a scene object. The
 * first tests call the mesh functions directly and measure the result with small geometry helpers:
 * signed area for winding, summed area for coverage, and a side test for the diagonal. The later
 * ones run the CreateCube component in a headless world, where marker objects supply the corners,
 * a frame or a call to CreateMesh builds the mesh, and the result is read back through the
 * object's MeshFilter. Corners count from 0 in the order of the markers, and that order decides
 * UVs, winding and split.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/renderers.h"
#include "engine/scene/scene_loader.h"
#include "game/props/create_cube.h"
#include "support/headless_fixture.h"

using namespace engine;
using namespace kivo;

namespace {

using CreateCubeTest = HeadlessTest;

/// Twice the signed area of a triangle in the xy plane.
float SignedArea2(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    // A cross product: positive when a, b, c run counter-clockwise, negative when clockwise, zero
    // when they lie on one line. For (0,0), (2,0), (0,1) it gives 2 * 1 - 0 * 0 = 2, twice the
    // area of 1.
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

// Takes each area without its sign, so flipped triangles cannot cancel others out. Overlaps add to
// the sum and gaps lower it, which is why a match with the quad's area is a useful check on
// subdivision.
float TotalArea(const Mesh& m) {
    float sum = 0;
    const auto& v = m.Vertices();
    const auto& t = m.Triangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        sum += std::abs(SignedArea2(v[size_t(t[i])], v[size_t(t[i + 1])], v[size_t(t[i + 2])])) * 0.5f;
    return sum;
}

/// True when no triangle of `m` crosses the line through a and b (the quad's split stays a seam).
bool SplitsAlong(const Mesh& m, const glm::vec3& a, const glm::vec3& b) {
    const auto& v = m.Vertices();
    const auto& t = m.Triangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        bool left = false, right = false;
        for (size_t k = 0; k < 3; ++k) {
            // The sign tells on which side of the line the vertex lies. Vertices within 1e-5 count
            // as on the line, so triangles that merely touch the seam are not taken as crossing
            // it.
            const float side = SignedArea2(a, b, v[size_t(t[i + k])]);
            left |= side > 1e-5f;
            right |= side < -1e-5f;
        }
        if (left && right) return false;
    }
    return true;
}

// Null both when there is no MeshFilter and when the filter holds no mesh, so a test can ask for a
// mesh without checking the component first.
const Mesh* MeshOn(const SceneObject* o) {
    auto* f = o->GetComponent<MeshFilter>();
    return f ? f->SharedMesh().get() : nullptr;
}

struct OrderCase {
    const char* name;
    bool mirrored;
    std::array<int, 6> triangles;
    // GoogleTest finds this by name and prints the case's name in place of the raw bytes of the
    // struct.
    friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }
};

class CubeOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(CubeOrderTest, QuadHasTheCornersUvsAndTriangleOrder) {
    const OrderCase& c = GetParam();
    // A trapezoid, not a rectangle: its third corner is at x 1 while the second is at 2. The UVs
    // must still be the corners of the unit square, so they follow the corner's index and not its
    // position.
    const std::array<glm::vec3, 4> corners = {glm::vec3(0, 0, 0), glm::vec3(2, 0, 0), glm::vec3(1, 1, 0),
                                              glm::vec3(0, 1, 0)};
    auto mesh = BuildCubeMesh(corners, c.mirrored, 0);
    EXPECT_EQ(mesh->Vertices(), std::vector<glm::vec3>(corners.begin(), corners.end()));
    EXPECT_EQ(mesh->Uv(), (std::vector<glm::vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    // Mirrored cuts the quad from corner 0 to corner 2, plain from corner 1 to corner 3. Both
    // orders wind clockwise in the xy plane: for 0, 2, 1 the signed value is 1 * 0 - 2 * 1 = -2.
    EXPECT_EQ(mesh->Triangles(), std::vector<int>(c.triangles.begin(), c.triangles.end()));
    EXPECT_EQ(mesh->Normals().size(), 4u);
    EXPECT_EQ(mesh->GetBounds().Min(), glm::vec3(0, 0, 0));
    EXPECT_EQ(mesh->GetBounds().Max(), glm::vec3(2, 1, 0));
}

INSTANTIATE_TEST_SUITE_P(Cube, CubeOrderTest,
                         ::testing::Values(OrderCase{"Mirrored", true, {0, 2, 1, 0, 3, 2}},
                                           OrderCase{"Plain", false, {3, 1, 0, 3, 2, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SubdivisionCase {
    const char* name;
    int times;
    size_t vertices; // a quad of two triangles splits into a (2^n + 1)^2 grid
    // Each pass cuts a triangle into four, so there are 2 * 4^n: 2, 8, 32 and, after six passes,
    // 8192.
    size_t triangles;
    friend void PrintTo(const SubdivisionCase& c, std::ostream* os) { *os << c.name; }
};

class CubeSubdivisionTest : public ::testing::TestWithParam<SubdivisionCase> {};

TEST_P(CubeSubdivisionTest, SharedMidpointsKeepAreaWindingAndUvPlacement) {
    const SubdivisionCase& c = GetParam();
    // A rectangle 2 x 1: every vertex's UV must be its position scaled back, (x / 2, y).
    const std::array<glm::vec3, 4> corners = {glm::vec3(0, 0, 0), glm::vec3(2, 0, 0), glm::vec3(2, 1, 0),
                                              glm::vec3(0, 1, 0)};
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "plain");
        auto mesh = BuildCubeMesh(corners, mirrored, c.times);
        std::string why;
        // Stops here on a broken mesh, because the helpers below use its indices without checking
        // them.
        ASSERT_TRUE(mesh->IsValid(&why)) << why;
        // The count shows that neighbours share midpoints. After one pass two separate triangles
        // would add six to the four corners, making 10; sharing the one on the diagonal gives 9.
        EXPECT_EQ(mesh->Vertices().size(), c.vertices);
        EXPECT_EQ(mesh->Triangles().size(), c.triangles * 3);
        EXPECT_EQ(mesh->Uv().size(), mesh->Vertices().size());
        EXPECT_EQ(mesh->Normals().size(), mesh->Vertices().size());
        // The area of the 2 x 1 rectangle, which subdivision must not change.
        EXPECT_NEAR(TotalArea(*mesh), 2.0f, 1e-4f);
        for (size_t i = 0; i < mesh->Vertices().size(); ++i) {
            const glm::vec3 p = mesh->Vertices()[i];
            ASSERT_NEAR(mesh->Uv()[i].x, p.x / 2, 1e-5f) << i;
            ASSERT_NEAR(mesh->Uv()[i].y, p.y, 1e-5f) << i;
        }
        // Every small triangle winds as the two it came from.
        const auto& v = mesh->Vertices();
        const auto& t = mesh->Triangles();
        // The first triangle sets the expected direction and the others are compared with it, so
        // the check needs no fixed winding for either setting.
        const bool firstClockwise = SignedArea2(v[size_t(t[0])], v[size_t(t[1])], v[size_t(t[2])]) < 0;
        for (size_t i = 0; i + 2 < t.size(); i += 3)
            ASSERT_EQ(SignedArea2(v[size_t(t[i])], v[size_t(t[i + 1])], v[size_t(t[i + 2])]) < 0,
                      firstClockwise)
                << "triangle " << i / 3;
        // The first cut must survive as a straight seam through the grid, and it lies on a
        // different diagonal for each setting.
        EXPECT_TRUE(mirrored ? SplitsAlong(*mesh, corners[0], corners[2])
                             : SplitsAlong(*mesh, corners[1], corners[3]));
    }
}

INSTANTIATE_TEST_SUITE_P(Cube, CubeSubdivisionTest,
                         ::testing::Values(SubdivisionCase{"None", 0, 4, 2}, SubdivisionCase{"Once", 1, 9, 8},
                                           SubdivisionCase{"Twice", 2, 25, 32},
                                           SubdivisionCase{"SixTimes", kCubeSubdivisions, 65 * 65, 8192}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CubeSubdivideTest, ColoursBlendAndABrokenMeshIsLeftAlone) {
    Mesh m;
    m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    m.SetColors({Color(1, 0, 0, 1), Color(0, 0, 1, 1), Color(0, 1, 0, 1)});
    m.SetTriangles({0, 1, 2});
    SubdivideMesh(m, 1);
    ASSERT_EQ(m.Colors().size(), 6u);
    // The three original vertices keep indices 0 to 2 and the midpoints follow. Index 3 lies
    // between red and blue, and half of each gives (0.5, 0, 0.5).
    EXPECT_EQ(m.Colors()[3], Color(0.5f, 0, 0.5f, 1)) << "midpoint of the first edge";
    EXPECT_TRUE(m.Uv().empty()) << "no UVs stay no UVs";

    Mesh broken;
    // Two vertices, but the triangle asks for index 2. Subdividing has to refuse such a mesh
    // before reading past the end, and leave its data as it was.
    broken.SetVertices({{0, 0, 0}, {1, 0, 0}});
    broken.SetTriangles({0, 1, 2});
    SubdivideMesh(broken, 3);
    EXPECT_EQ(broken.Vertices().size(), 2u);
    EXPECT_EQ(broken.Triangles(), (std::vector<int>{0, 1, 2}));
}

TEST(CubePointTest, PointOnLineIsALinearBlendFromA) {
    struct Case {
        float t;
        glm::vec3 want;
    };
    // b - a is (2, -4, 0), so t = 2 gives (1 + 4, 2 - 8, 3) = (5, -6, 3). The factor is not
    // clamped: values beyond 0 and 1 continue the line past its ends. The third point lies far
    // away, so any influence it had would show.
    const glm::vec3 a(1, 2, 3), b(3, -2, 3), unused(100, 100, 100);
    for (const Case& c :
         {Case{0, a}, Case{1, b}, Case{0.5f, {2, 0, 3}}, Case{2, {5, -6, 3}}, Case{-1, {-1, 6, 3}}})
        EXPECT_EQ(CreateCube::GetPointOnLineWithFactor(a, b, unused, c.t), c.want) << c.t;
}

TEST_F(CreateCubeTest, FreshCubeGetsFourNamedMarkersAndItsMesh) {
    SceneObject* o = W().CreateObject("Rug");
    // Placed away from the origin, so that markers or vertices given in world space would not
    // match the expected local ones.
    o->SetPosition({5, 1, 0});
    auto* cube = o->AddComponent<CreateCube>();
    Frames(1);
    const std::array<glm::vec3, 4> want = {glm::vec3(0, 0, 0), glm::vec3(2, 0, 0), glm::vec3(1, 1, 0),
                                           glm::vec3(0, 1, 0)};
    ASSERT_EQ(cube->m_GroundVertexes.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SceneObject* m = cube->m_GroundVertexes[i].Get();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Name(), std::to_string(i + 1));
        EXPECT_EQ(m->Parent(), o);
        EXPECT_EQ(m->LocalPosition(), want[i]);
    }
    ASSERT_NE(cube->m_MeshFilter.Get(), nullptr);
    ASSERT_NE(cube->m_MeshRenderer.Get(), nullptr);
    const Mesh* mesh = MeshOn(o);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Triangles().size(), 8192u * 3);
    // Subdivision appends its new vertices, so the four corners are still the first four after six
    // passes.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(mesh->Vertices()[i], want[i]) << "corners in the object's own space";
    Frames(5);
    // Compares the mesh's address, not its contents: a rebuild that stored an equal but new mesh
    // would be noticed.
    EXPECT_EQ(MeshOn(o), mesh) << "built once, not per frame";
    EXPECT_EQ(o->ChildCount(), 4);
}

TEST_F(CreateCubeTest, CreateMeshFollowsMovedMarkersAndKeepsTheScenesComponents) {
    SceneObject* o = W().CreateObject("Pane");
    o->SetLocalScale(glm::vec3(2));
    // The renderer is there before the cube and the filter is not. The cube must take the first as
    // it is and add just the second, ending with one of each.
    auto* renderer = o->AddComponent<MeshRenderer>();
    auto* cube = o->AddComponent<CreateCube>();
    Frames(1);
    EXPECT_EQ(cube->m_MeshRenderer.Get(), renderer);
    EXPECT_EQ(o->GetComponents<MeshRenderer>().size(), 1u);
    EXPECT_EQ(o->GetComponents<MeshFilter>().size(), 1u);

    cube->m_GroundVertexes[2]->SetPosition({4, 4, 0}); // world: local (2, 2) under scale 2
    // Moving a marker does not touch the mesh by itself, so it is rebuilt explicitly. The marker
    // at index 2, named "3", becomes vertex 2.
    cube->CreateMesh();
    EXPECT_EQ(MeshOn(o)->Vertices()[2], glm::vec3(2, 2, 0));
    EXPECT_EQ(o->GetComponents<MeshFilter>().size(), 1u) << "the filter is reused";
}

TEST_F(CreateCubeTest, AddPointNamesMarkersByTheListCount) {
    SceneObject* o = W().CreateObject("Rug");
    auto* cube = o->AddComponent<CreateCube>();
    // A list of the test's own, separate from m_GroundVertexes. The number in the name comes from
    // the list passed in, so the second point added to it is "2" whatever markers the cube has.
    std::vector<Ref<SceneObject>> list;
    cube->AddPoint(list, {1, 2, 0}, Color(0.5f, 0.5f, 0.5f, 1));
    SceneObject* second = cube->AddPoint(list, {3, 4, 0}, Color(0.5f, 0.5f, 0.5f, 1));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(second->Name(), "2");
    EXPECT_EQ(list[1].Get(), second);
    EXPECT_EQ(second->LocalPosition(), glm::vec3(3, 4, 0));
}

// Rug has four live markers with names of their own and the mirrored split. Torn lists two markers
// and a null, so it falls short both in length and in live entries.
constexpr const char* kCubeScene = R"({ "objects": [
  { "name": "House", "children": [
    { "name": "Rug", "position": [1, 1, 0],
      "components": [ { "type": "CreateCube", "m_MiroredTriangle": true,
          "m_GroundVertexes": ["House/Rug/A", "House/Rug/B", "House/Rug/C", "House/Rug/D"] } ],
      "children": [ { "name": "A", "position": [0, 0] }, { "name": "B", "position": [3, 0] },
                    { "name": "C", "position": [3, 1] }, { "name": "D", "position": [0, 1] } ] },
    { "name": "Torn",
      "components": [ { "type": "CreateCube", "m_GroundVertexes": ["House/Torn/A", "House/Torn/B", null] } ],
      "children": [ { "name": "A", "position": [0, 0] }, { "name": "B", "position": [1, 0] } ] } ] } ] })";

TEST_F(CreateCubeTest, LoadedCubeUsesItsOwnMarkersAndAShortListWarns) {
    // Cleared first, so that the count at the end covers this load and its first frame and nothing
    // captured before.
    LogCapture::Clear();
    LoadResult r = SceneLoader::LoadString(W(), kCubeScene, "cube.json");
    ASSERT_TRUE(r.Ok()) << r.error;
    Frames(1);

    SceneObject* rug = W().Find("House/Rug");
    EXPECT_EQ(rug->ChildCount(), 4) << "no default markers beside the scene's";
    const Mesh* mesh = MeshOn(rug);
    ASSERT_NE(mesh, nullptr);
    // Marker B in Rug's own space. In world space it is at (4, 1), since Rug stands at (1, 1), so
    // this also shows which space the vertices use.
    EXPECT_EQ(mesh->Vertices()[1], glm::vec3(3, 0, 0));
    EXPECT_TRUE(SplitsAlong(*mesh, {0, 0, 0}, {3, 1, 0}))
        << "mirrored: split from the first corner to the third";
    // The other diagonal must be crossed. This confirms that the check above tells the two splits
    // apart.
    EXPECT_FALSE(SplitsAlong(*mesh, {3, 0, 0}, {0, 1, 0}));

    SceneObject* torn = W().Find("House/Torn");
    // With too few markers nothing is built and no renderer is left behind. The warning counts
    // live markers, so the null is not among the 2 it reports, and it appears once.
    EXPECT_EQ(MeshOn(torn), nullptr);
    EXPECT_EQ(torn->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(LogCapture::Count("\"m_GroundVertexes\" has 2 live markers, needs 4"), 1);
}

} // namespace
