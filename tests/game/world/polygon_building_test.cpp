/*
 * Tests ground objects that are drawn as corner points and turned into a mesh, a rounded outline
 * and a collider. Corner children are created and listed on the building; a test then either calls
 * one build step directly or lets a frame or a scene load do the whole build. Results are read
 * back from the components and children this leaves on the object, and refusals from the captured
 * log. The last test renders several shapes and compares pixels.
 */
#include "game/world/polygon_building.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/physics2d.h"
#include "engine/render/render_module.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/state_dump.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::Ref;
using engine::SceneObject;
using Points = std::vector<glm::vec2>;

// A layer number for SetLayer and GetMask, not a mask.
constexpr int kGround = 8;

class PolygonBuildingTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        engine::LogCapture::SetEcho(false);
        // The log capture is shared through static calls, so lines left by an earlier test would
        // upset the checks that count or search them.
        engine::LogCapture::Clear();
    }

    /// A ground object with corner children "P0", "P1", ... at `corners`.
    PolygonBuilding* Building(const std::string& name, const Points& corners, glm::vec3 at = {0, 0, 0}) {
        // The corners are children, so their coordinates are relative to `at`. No frame runs in
        // here, which leaves the test free to call a build step itself, change the object first,
        // or let the next frame build it.
        SceneObject* o = W().CreateObject(name);
        o->SetLayer(kGround);
        o->SetPosition(at);
        auto* b = o->AddComponent<PolygonBuilding>();
        for (size_t i = 0; i < corners.size(); ++i) {
            SceneObject* c = W().CreateObject("P" + std::to_string(i), o);
            c->SetLocalPosition({corners[i], 0});
            b->m_GroundVertexes.push_back(c);
        }
        return b;
    }

    // Gives null when there is no filter or the filter holds no mesh. The pointer does not keep
    // the mesh alive, so hold the shared pointer if the mesh may be replaced.
    static const engine::Mesh* MeshOf(const PolygonBuilding* b) {
        auto* f = b->Owner()->GetComponent<engine::MeshFilter>();
        return f ? f->SharedMesh().get() : nullptr;
    }
};

// Shoelace sum: positive for counterclockwise corners, negative for clockwise ones, 0 for an empty
// list. The unit square (0,0), (1,0), (1,1), (0,1) adds up 0 + 1 + 1 + 0 = 2, halved to 1. The sum
// is kept in double to limit rounding on long outlines.
float SignedArea(const Points& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const glm::vec2 &u = p[i], &v = p[(i + 1) % p.size()];
        a += double(u.x) * v.y - double(v.x) * u.y;
    }
    return float(a / 2);
}

// A band 0.4 wide that winds twice around the origin. Each turn adds about 1.9 to the radius, so
// neighbouring turns do not touch and the polygon stays simple.
Points Spiral(float scale = 1) {
    Points outer, inner;
    const int steps = 24;
    // Two turns in 24 steps are 30 degrees a step; both ends are included, so each side has 25
    // points and the whole outline 50.
    for (int i = 0; i <= steps; ++i) {
        const float t = 4 * 3.14159265f * i / steps;
        outer.push_back(scale * glm::vec2(std::cos(t), std::sin(t)) * (1.0f + 0.3f * t));
        inner.push_back(scale * glm::vec2(std::cos(t), std::sin(t)) * (0.6f + 0.3f * t));
    }
    // The inner side is walked backwards, so the outline goes out along one side and returns along
    // the other. Without the reversal the joining edges would cut across the band.
    std::reverse(inner.begin(), inner.end());
    outer.insert(outer.end(), inner.begin(), inner.end());
    return outer;
}

struct PolygonCase {
    const char* name;
    Points corners;
};

// ---- the mesh -----------------------------------------------------------------------------------

TEST_F(PolygonBuildingTest, SquareGivesTwoClockwiseTrianglesWithCornerUVs) {
    // The corners are given counterclockwise, yet the triangles must come out clockwise, so the
    // winding may not simply be copied from the input.
    PolygonBuilding* b = Building("Square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    ASSERT_TRUE(b->CreateMesh(b->m_GroundVertexes));
    const engine::Mesh* mesh = MeshOf(b);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->VertexCount(), 6);
    EXPECT_EQ(mesh->Triangles(), (std::vector<int>{0, 1, 2, 3, 4, 5})) << "no shared vertices";
    // Each corner of the square is also a corner of its bounding box, so no texture coordinate
    // between 0 and 1 can occur.
    for (const glm::vec2& uv : mesh->Uv()) {
        EXPECT_TRUE(uv.x == 0 || uv.x == 1) << uv.x;
        EXPECT_TRUE(uv.y == 0 || uv.y == 1) << uv.y;
    }
    EXPECT_EQ(mesh->Normals().size(), 6u);
    for (size_t k = 0; k < 6; k += 3) {
        // In this loop `b` is the triangle's second vertex and hides the building of the same
        // name.
        const glm::vec3 &a = mesh->Vertices()[k], &b = mesh->Vertices()[k + 1], &c = mesh->Vertices()[k + 2];
        EXPECT_LT(glm::cross(b - a, c - a).z, 0) << "clockwise as the camera sees it";
    }
    // The object started without render components, so CreateMesh must have added them and
    // remembered them in its fields.
    EXPECT_EQ(b->m_MeshFilter.Get(), b->Owner()->GetComponent<engine::MeshFilter>());
    EXPECT_NE(b->m_MeshRenderer.Get(), nullptr);
}

TEST_F(PolygonBuildingTest, MeshTrianglesCoverThePolygonExactly) {
    // The U is listed clockwise and the L counterclockwise, and both must give clockwise
    // triangles. Corners on a straight line count as full corners: the collinear shape has 9 and
    // so needs 7 triangles.
    const std::vector<PolygonCase> cases = {
        {"convex pentagon", {{0, 0}, {3, -0.5f}, {4, 1.5f}, {2, 3}, {-0.5f, 2}}},
        {"concave L", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}}},
        {"sofa U, clockwise",
         {{0, 0}, {0, 2}, {0.5f, 2}, {0.5f, 0.6f}, {3.5f, 0.6f}, {3.5f, 2}, {4, 2}, {4, 0}}},
        {"collinear corners",
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 0.5f}, {3, 1}, {1.5f, 1}, {0, 1}, {0, 0.5f}}},
        {"thin spike", {{0, 0}, {4, 0}, {4, 1}, {2.001f, 1}, {2, 5}, {1.999f, 1}, {0, 1}}},
        {"nearly straight floor", {{0, 0}, {5, 0.0001f}, {10, 0}, {10, 0.4f}, {0, 0.4f}}},
        {"spiral", Spiral()},
    };
    for (const PolygonCase& c : cases) {
        SCOPED_TRACE(c.name);
        PolygonBuilding* b = Building(c.name, c.corners);
        ASSERT_TRUE(b->CreateMesh(b->m_GroundVertexes));
        const engine::Mesh* mesh = MeshOf(b);
        const size_t n = c.corners.size();
        // A simple polygon with n corners splits into n - 2 triangles, and none of them share
        // vertices: the L has 6 corners, so 4 triangles and 12 vertices.
        ASSERT_EQ(mesh->VertexCount(), int(3 * (n - 2)));

        // Finds a corner's index from its exact coordinates. That works because the mesh must use
        // the corner values unchanged, and it needs the corners of a shape to be distinct.
        std::map<std::pair<float, float>, int> cornerIndex;
        for (size_t i = 0; i < n; ++i)
            cornerIndex[{c.corners[i].x, c.corners[i].y}] = int(i);
        // Every polygon edge lies in one triangle, every inner edge in two: with equal areas and one
        // winding throughout, the triangles tile the polygon.
        std::map<std::pair<int, int>, int> edgeUse;
        float area = 0;
        const auto& v = mesh->Vertices();
        const auto& t = mesh->Triangles();
        for (size_t k = 0; k < t.size(); k += 3) {
            int idx[3];
            for (int j = 0; j < 3; ++j) {
                auto it = cornerIndex.find({v[size_t(t[k + j])].x, v[size_t(t[k + j])].y});
                ASSERT_NE(it, cornerIndex.end()) << "a vertex that is no corner";
                idx[j] = it->second;
            }
            const float a = SignedArea(
                {glm::vec2(v[size_t(t[k])]), glm::vec2(v[size_t(t[k + 1])]), glm::vec2(v[size_t(t[k + 2])])});
            EXPECT_LT(a, 0) << "clockwise, not flat";
            // Clockwise areas are negative, so subtracting them adds up the covered size.
            area -= a;
            // The smaller index goes first, so an edge counts as the same one whichever way a
            // triangle runs along it.
            for (int j = 0; j < 3; ++j)
                ++edgeUse[std::minmax(idx[j], idx[(j + 1) % 3])];
        }
        // The tolerance grows with the shape's area, since rounding errors do too.
        EXPECT_NEAR(area, std::abs(SignedArea(c.corners)), 1e-4f * std::abs(SignedArea(c.corners)));
        for (const auto& [edge, uses] : edgeUse) {
            // Neighbours in the corner list form an outline edge, as do the last corner and the
            // first. With 6 corners, 0-5 is on the outline while 1-3 would be an inner edge.
            const bool boundary =
                edge.second - edge.first == 1 || (edge.first == 0 && edge.second == int(n - 1));
            EXPECT_EQ(uses, boundary ? 1 : 2) << "edge " << edge.first << "-" << edge.second;
        }
    }
}

TEST_F(PolygonBuildingTest, TextureCoordinatesSpanTheBoundingBox) {
    PolygonBuilding* b = Building("Shelf", {{-1, 0}, {3, 0}, {3, 0.5f}, {1, 2}, {-1, 0.5f}});
    ASSERT_TRUE(b->CreateMesh(b->m_GroundVertexes));
    const engine::Mesh* mesh = MeshOf(b);
    // The box runs from -1 to 3 in x and from 0 to 2 in y, so (3, 0.5) maps to (4/4, 0.5/2) = (1,
    // 0.25). These fractions are exact in binary, which allows comparing without a tolerance.
    const std::map<std::pair<float, float>, glm::vec2> expected = {{{-1, 0}, {0, 0}},
                                                                   {{3, 0}, {1, 0}},
                                                                   {{3, 0.5f}, {1, 0.25f}},
                                                                   {{1, 2}, {0.5f, 1}},
                                                                   {{-1, 0.5f}, {0, 0.25f}}};
    for (int i = 0; i < mesh->VertexCount(); ++i) {
        const glm::vec3& p = mesh->Vertices()[size_t(i)];
        EXPECT_EQ(mesh->Uv()[size_t(i)], expected.at({p.x, p.y})) << p.x << "," << p.y;
    }
}

TEST_F(PolygonBuildingTest, SelfIntersectingPolygonIsRefusedNamingTheObjectAndKeepsTheOldMesh) {
    PolygonBuilding* b = Building("Table", {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    ASSERT_TRUE(b->CreateMesh(b->m_GroundVertexes));
    const engine::Mesh* before = MeshOf(b);

    // Swapping corners 1 and 2 makes the edges 0-1 and 2-3 cross at (0.5, 0.5). The corner objects
    // stay the same; only their positions change, so CreateMesh has to read them anew.
    b->m_GroundVertexes[1]->SetLocalPosition({1, 1, 0}); // a bow tie
    b->m_GroundVertexes[2]->SetLocalPosition({1, 0, 0});
    engine::LogCapture::Clear();
    EXPECT_FALSE(b->CreateMesh(b->m_GroundVertexes));
    ASSERT_EQ(engine::LogCapture::Lines().size(), 1u);
    const engine::LogLine& line = engine::LogCapture::Lines()[0];
    EXPECT_EQ(line.level, engine::LogLevel::Warning);
    EXPECT_NE(line.text.find("'Table' (PolygonBuilding): ground polygon not built: polygon edges"),
              std::string::npos)
        << line.text;
    EXPECT_NE(line.text.find("cross"), std::string::npos) << line.text;
    // The same pointer means the refusal came before the old mesh was touched.
    EXPECT_EQ(MeshOf(b), before);
}

TEST_F(PolygonBuildingTest, MissingCornerIsRefusedNamingItsIndex) {
    PolygonBuilding* b = Building("Shelf", {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Destroying the object leaves its entry in the list as an empty reference, so the list still
    // has four entries and index 1 can be named.
    engine::Destroy(b->m_GroundVertexes[1].Get());
    Frames(1);
    engine::LogCapture::Clear();
    EXPECT_FALSE(b->CreateMesh(b->m_GroundVertexes));
    EXPECT_TRUE(engine::LogCapture::Contains(
        "'Shelf' (PolygonBuilding): ground polygon not built: corner 1 of m_GroundVertexes is missing"));
}

// ---- the rounded outline ------------------------------------------------------------------------

TEST_F(PolygonBuildingTest, RoundedSquareHasTwelvePointsAndAClosedThirteenPointLine) {
    // The object stands away from the origin, which shows that the points are placed relative to
    // it: none of the expected positions contain the (2, 1).
    PolygonBuilding* b = Building("Top", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {2, 1, 0});
    b->CreateRoundCorners();

    // Corner i makes A "3i", B "3i+1", C "3i+2"; the outline runs C0 B0, then A C B of each corner,
    // and ends on A0.
    const std::vector<std::pair<std::string, glm::vec2>> expected = {
        {"2", {0.03f, 0.03f}}, {"1", {0.1f, 0}},       {"3", {0.9f, 0}},      {"5", {0.97f, 0.03f}},
        {"4", {1, 0.1f}},      {"6", {1, 0.9f}},       {"8", {0.97f, 0.97f}}, {"7", {0.9f, 1}},
        {"9", {0.1f, 1}},      {"11", {0.03f, 0.97f}}, {"10", {0, 0.9f}},     {"0", {0, 0.1f}}};
    ASSERT_EQ(b->m_RoundedGroundVertexes.size(), 12u);
    for (size_t i = 0; i < expected.size(); ++i) {
        const SceneObject* p = b->m_RoundedGroundVertexes[i].Get();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Parent(), b->Owner());
        EXPECT_EQ(p->Name(), expected[i].first) << i;
        EXPECT_NEAR(p->LocalPosition().x, expected[i].second.x, 1e-6f) << i;
        EXPECT_NEAR(p->LocalPosition().y, expected[i].second.y, 1e-6f) << i;
    }

    SceneObject* contour = b->Owner()->Find("Contour");
    ASSERT_NE(contour, nullptr);
    // Positive z is away from the camera, so the contour lies a little behind the face it
    // surrounds.
    EXPECT_EQ(contour->LocalPosition(), glm::vec3(0, 0, 0.1f));
    auto* lines = contour->GetComponent<LineRendererContours>();
    ASSERT_NE(lines, nullptr);
    engine::LineRenderer* line = lines->m_Contour.Get();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->m_UseWorldSpace);
    EXPECT_EQ(line->m_StartWidth, 0.1f);
    EXPECT_EQ(line->m_EndWidth, 0.1f);
    ASSERT_EQ(line->PositionCount(), 13);
    // The outline is closed by repeating its first point, hence 13 positions for 12 points.
    EXPECT_EQ(line->GetPosition(12), line->GetPosition(0));
    for (int k = 0; k < 12; ++k) {
        const glm::vec3 p = line->GetPosition(k);
        EXPECT_NEAR(p.x, expected[size_t(k)].second.x, 1e-5f) << k;
        EXPECT_NEAR(p.y, expected[size_t(k)].second.y, 1e-5f) << k;
        EXPECT_EQ(p.z, 0) << k;
    }
}

TEST_F(PolygonBuildingTest, EdgeShorterThanTheOffsetPutsTheCutAtTheNeighbouringCorner) {
    // The short sides are 0.05 long, less than the 0.1 cut. Going the full distance would
    // overshoot the next corner, so the cut stops there.
    PolygonBuilding* b = Building("Rim", {{0, 0}, {1, 0}, {1, 0.05f}, {0, 0.05f}});
    b->CreateRoundCorners();
    auto named = [&](const std::string& name) {
        for (const auto& r : b->m_RoundedGroundVertexes)
            if (r->Name() == name) return r->LocalPosition();
        // A lambda that returns a value cannot use the ASSERT macros, so a missing name is
        // recorded as a failure and the origin is returned.
        ADD_FAILURE() << "no point " << name;
        return glm::vec3(0);
    };
    EXPECT_EQ(named("4"), glm::vec3(1, 0.05f, 0)) << "B of corner 1 is corner 2";
    EXPECT_EQ(named("6"), glm::vec3(1, 0, 0)) << "A of corner 2 is corner 1";
    // Point 3 is A of corner 1, cut back along the edge of length 1: 1 - 0.1 = 0.9.
    EXPECT_NEAR(named("3").x, 0.9f, 1e-6f) << "the long edge is cut at the offset";
}

TEST_F(PolygonBuildingTest, RoundingAgainReplacesTheOldOutline) {
    PolygonBuilding* b = Building("Top", {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    b->CreateRoundCorners();
    b->m_Offset = 0.2f;
    b->CreateRoundCorners();
    // The children are counted after a frame, by which time the destroyed points and contour must
    // have left the tree.
    Frames(1);
    int contours = 0;
    for (int i = 0; i < b->Owner()->ChildCount(); ++i)
        contours += b->Owner()->Child(i)->Name() == "Contour";
    EXPECT_EQ(contours, 1);
    // Four corners, twelve rounded points and one contour. Leftovers of the first rounding would
    // raise the count.
    EXPECT_EQ(b->Owner()->ChildCount(), 4 + 12 + 1);
    // Index 1 holds B of corner 0, which moves from 0.1 to 0.2 with the new offset.
    EXPECT_NEAR(b->m_RoundedGroundVertexes[1]->LocalPosition().x, 0.2f, 1e-6f);
}

TEST_F(PolygonBuildingTest, LineRendererContoursListsAndClearsPoints) {
    SceneObject* o = W().CreateObject("Outline");
    auto* lines = o->AddComponent<LineRendererContours>();
    std::vector<Ref<SceneObject>> pts;
    for (int i = 0; i < 3; ++i) {
        SceneObject* p = W().CreateObject("p", o);
        // The points lie on y = x * x at z 5, and the line is expected at z 0, so depth is dropped
        // when the contour is made.
        p->SetPosition({float(i), float(i * i), 5});
        pts.push_back(p);
    }
    lines->SetVertices(pts);
    lines->SetVertices(lines->m_Vertices); // its own list: kept, not emptied
    lines->CreateContours();
    // Three points give four positions, the last repeating the first.
    ASSERT_EQ(lines->m_Contour->PositionCount(), 4);
    EXPECT_EQ(lines->m_Contour->GetPosition(2), glm::vec3(2, 4, 0));
    EXPECT_EQ(lines->m_Contour->GetPosition(3), glm::vec3(0, 0, 0));
    lines->ClearPoints();
    EXPECT_TRUE(lines->m_Vertices.empty());
    EXPECT_EQ(lines->m_Contour->PositionCount(), 0);
    // Clearing removes the points only; the renderer stays on the object to be used again.
    EXPECT_EQ(o->GetComponents<engine::LineRenderer>().size(), 1u);
}

// ---- quad texture coordinates -------------------------------------------------------------------

TEST_F(PolygonBuildingTest, CubicUVMappingRoundsAQuadHalvesToEven) {
    // u of the corners: 0, 0.5, 1, 0.25.
    PolygonBuilding* b = Building("Floor", {{0, 0}, {2, 0}, {4, 1}, {1, 1}});
    ASSERT_TRUE(b->CreateMesh(b->m_GroundVertexes));
    // Holding the shared pointer keeps the old mesh alive after it is replaced, so the comparisons
    // below read valid data and its address cannot be reused by the new mesh.
    const auto before = b->m_MeshFilter->SharedMesh();
    engine::LogCapture::Clear();
    b->CubicUVMapping();
    const engine::Mesh* after = MeshOf(b);
    // The mapping has to install a new mesh rather than edit the old one, which other objects may
    // share.
    ASSERT_NE(after, before.get());
    EXPECT_EQ(after->Vertices(), before->Vertices());
    EXPECT_EQ(after->Triangles(), before->Triangles());
    // The corner (2, 0) has u = 2 / 4 = 0.5, which goes to the even 0; rounding halves upwards
    // would give 1.
    const std::map<std::pair<float, float>, glm::vec2> expected = {
        {{0, 0}, {0, 0}}, {{2, 0}, {0, 0}}, {{4, 1}, {1, 1}}, {{1, 1}, {0, 1}}};
    for (int i = 0; i < 6; ++i) {
        const glm::vec3& p = after->Vertices()[size_t(i)];
        EXPECT_EQ(after->Uv()[size_t(i)], expected.at({p.x, p.y})) << p.x << "," << p.y;
    }
    // One line is logged per vertex, and the two triangles have six.
    EXPECT_EQ(engine::LogCapture::Count("Convert "), 6);
    EXPECT_TRUE(engine::LogCapture::Contains("Convert 0.5:0 to 0:0"));
    EXPECT_TRUE(engine::LogCapture::Contains("Convert 0.25:1 to 0:1"));
}

TEST_F(PolygonBuildingTest, CubicUVMappingLeavesOtherMeshesAlone) {
    PolygonBuilding* b = Building("Odd", {});
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetVertices(std::vector<glm::vec3>(8, glm::vec3(0)));
    mesh->SetUv(std::vector<glm::vec2>(8, glm::vec2(0.4f)));
    // The building has no corners and so no mesh of its own; CheckComponents supplies the filter
    // that the next line needs.
    b->CheckComponents();
    b->m_MeshFilter->SetSharedMesh(mesh);
    engine::LogCapture::Clear();
    b->CubicUVMapping();
    EXPECT_TRUE(engine::LogCapture::Contains("Mesh must have 4 vertices! 8"));
    EXPECT_FALSE(engine::LogCapture::Contains("Convert"));
    // Both the mesh object and its values must be as before: had rounding run, 0.4 would have
    // become 0.
    EXPECT_EQ(MeshOf(b), mesh.get());
    EXPECT_EQ(mesh->Uv()[0], glm::vec2(0.4f));
}

// ---- authoring helpers --------------------------------------------------------------------------

TEST_F(PolygonBuildingTest, ResetDestroysCornersAndTheMeshComponents) {
    PolygonBuilding* b = Building("Table", {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    ASSERT_TRUE(b->CreateMesh(b->m_GroundVertexes));
    // Reset empties the building's list, so the references are copied first to see later whether
    // the corners themselves are gone.
    std::vector<Ref<SceneObject>> corners = b->m_GroundVertexes;
    b->Reset();
    EXPECT_TRUE(b->m_GroundVertexes.empty());
    // The field is empty at once, whereas the component and the corners are checked after a frame.
    EXPECT_FALSE(b->m_MeshFilter);
    Frames(1);
    for (const auto& c : corners)
        EXPECT_FALSE(c);
    EXPECT_EQ(b->Owner()->GetComponent<engine::MeshFilter>(), nullptr);
    EXPECT_EQ(b->Owner()->GetComponent<engine::MeshRenderer>(), nullptr);
    // Reset strips what was built but leaves the building component, so it can be filled again.
    EXPECT_EQ(b->Owner()->GetComponent<PolygonBuilding>(), b);
}

TEST_F(PolygonBuildingTest, ToggleIconsShowsAndHidesAGreyIconOnEveryCorner) {
    PolygonBuilding* b = Building("Table", {{0, 0}, {1, 0}, {1, 1}});
    ASSERT_TRUE(b->m_EnabledIcons);
    // The flag starts out true although no icons exist, so the first call only turns it off. The
    // second call creates the icons and the third hides them by deactivating, without destroying
    // them.
    b->ToggleIcons();
    EXPECT_FALSE(b->m_EnabledIcons);
    for (const auto& c : b->m_GroundVertexes)
        EXPECT_EQ(c->Find("Icon"), nullptr) << "nothing to hide yet";
    b->ToggleIcons();
    EXPECT_TRUE(b->m_EnabledIcons);
    for (const auto& c : b->m_GroundVertexes) {
        SceneObject* icon = c->Find("Icon");
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->ActiveSelf());
        ASSERT_NE(icon->GetComponent<engine::SpriteRenderer>(), nullptr);
    }
    b->ToggleIcons();
    for (const auto& c : b->m_GroundVertexes)
        EXPECT_FALSE(c->Find("Icon")->ActiveSelf());
}

TEST_F(PolygonBuildingTest, DrawPolyColliderOutlinesTheColliderInWorldSpace) {
    SceneObject* o = W().CreateObject("Cabin");
    o->SetPosition({1, 2, 0});
    auto* col = o->AddComponent<engine::PolygonCollider2D>();
    col->SetPoints({{0, 0}, {1, 0}, {0, 1}});
    col->SetOffset({0.5f, 0});
    auto* gizmo = o->AddComponent<DrawPolyCollider>();
    EXPECT_EQ(gizmo->m_Color, engine::Color(1, 0, 0, 1));
    // Each point gets the collider's offset and then the object's position: (1, 0) + (0.5, 0) +
    // (1, 2) = (2.5, 2). The first point is repeated to close the outline.
    const auto outlines = gizmo->GizmoOutlines();
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0], (std::vector<glm::vec3>{{1.5f, 2, 0}, {2.5f, 2, 0}, {1.5f, 3, 0}, {1.5f, 2, 0}}));
}

// ---- built when the scene loads -----------------------------------------------------------------

constexpr const char* kTableScene = R"({ "objects": [
  { "name": "House", "children": [
    { "name": "TableTop", "layer": 8, "position": [3, 1, 0.5],
      "components": [
        { "type": "MeshRenderer", "m_SortingOrder": 2 },
        { "type": "PolygonBuilding",
          "m_GroundVertexes": ["House/TableTop/P0", "House/TableTop/P1", "House/TableTop/P2",
                               "House/TableTop/P3"] } ],
      "children": [ { "name": "P0", "position": [-1, 0] }, { "name": "P1", "position": [1, 0] },
                    { "name": "P2", "position": [1.1, 0.3] }, { "name": "P3", "position": [-1.1, 0.3] } ] },
    { "name": "Knot", "layer": 8,
      "components": [ { "type": "PolygonBuilding",
          "m_GroundVertexes": ["House/Knot/A", "House/Knot/B", "House/Knot/C", "House/Knot/D"] } ],
      "children": [ { "name": "A", "position": [0, 0] }, { "name": "B", "position": [1, 1] },
                    { "name": "C", "position": [1, 0] }, { "name": "D", "position": [0, 1] } ] },
    { "name": "Picture", "layer": 0,
      "components": [ { "type": "PolygonBuilding", "m_ShowOutline": false,
          "m_GroundVertexes": ["House/Picture/A", "House/Picture/B", "House/Picture/C"] } ],
      "children": [ { "name": "A", "position": [0, 3] }, { "name": "B", "position": [1, 3] },
                    { "name": "C", "position": [0, 4] } ] } ] } ] })";

// Counts direct children, so a second contour shows up, which a lookup with Find would not reveal.
int ChildrenNamed(const SceneObject* o, const std::string& name) {
    int n = 0;
    for (int i = 0; i < o->ChildCount(); ++i)
        n += o->Child(i)->Name() == name;
    return n;
}

TEST_F(PolygonBuildingTest, LoadedGroundHasMeshOutlineAndColliderThatGravityFinds) {
    // The checks on mesh, outline and collider come before the first frame, so loading alone must
    // have built them.
    engine::LoadResult r = engine::SceneLoader::LoadString(W(), kTableScene, "table.json");
    ASSERT_TRUE(r.Ok()) << r.error;

    SceneObject* top = W().Find("House/TableTop");
    auto* b = top->GetComponent<PolygonBuilding>();
    ASSERT_NE(MeshOf(b), nullptr);
    EXPECT_EQ(MeshOf(b)->VertexCount(), 6);
    EXPECT_EQ(b->m_MeshRenderer->m_SortingOrder, 2) << "the scene's own renderer is used";
    EXPECT_EQ(b->m_RoundedGroundVertexes.size(), 12u);
    ASSERT_EQ(ChildrenNamed(top, "Contour"), 1);
    auto* col = top->GetComponent<engine::PolygonCollider2D>();
    ASSERT_NE(col, nullptr);
    // The collider follows the corners as drawn, not the rounded outline, and in the object's own
    // coordinates.
    EXPECT_EQ(col->GetPath(0), (Points{{-1, 0}, {1, 0}, {1.1f, 0.3f}, {-1.1f, 0.3f}}));

    // A prop let go above the table lands on its top edge (world y 1.3).
    Frames(1);
    // The ray starts at x 3.2, inside the top edge that runs from 1.9 to 4.1, and falls from y 4.
    // The table is at y 1 and its top corners are 0.3 higher, which gives 1.3.
    const engine::RaycastHit2D hit =
        engine::Physics2D::Raycast({3.2f, 4}, {0, -1}, 100, engine::LayerMask::GetMask({kGround}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.Object(), top);
    EXPECT_NEAR(hit.point.y, 1.3f, 1e-4f);

    // The bow tie is refused by name and gets nothing; the rest of the scene is unharmed.
    SceneObject* knot = W().Find("House/Knot");
    EXPECT_TRUE(engine::LogCapture::Contains("'House/Knot' (PolygonBuilding): ground polygon not built"));
    // The polygon is checked before anything is added, so a refused object has no collider, filter
    // or contour.
    EXPECT_EQ(knot->GetComponent<engine::PolygonCollider2D>(), nullptr);
    EXPECT_EQ(knot->GetComponent<engine::MeshFilter>(), nullptr);
    EXPECT_EQ(ChildrenNamed(knot, "Contour"), 0);

    // Off the ground layer a polygon is only drawn.
    SceneObject* picture = W().Find("House/Picture");
    // Picture is on layer 0 and also has its outline switched off, so the mesh is all it gets.
    EXPECT_NE(MeshOf(picture->GetComponent<PolygonBuilding>()), nullptr);
    EXPECT_EQ(picture->GetComponent<engine::PolygonCollider2D>(), nullptr);
    EXPECT_EQ(ChildrenNamed(picture, "Contour"), 0);
}

TEST_F(PolygonBuildingTest, SavedAndReloadedGroundIsNotBuiltTwice) {
    ASSERT_TRUE(engine::SceneLoader::LoadString(W(), kTableScene, "table.json").Ok());
    Frames(1);
    const std::string saved = engine::SaveScene(W()).dump();

    // A second runtime loads the saved text, so nothing can be carried over from the first world
    // in memory.
    engine::HeadlessRuntime other;
    // Makes the fixture's world current again on every way out, also when an ASSERT returns early.
    // It is declared after the other runtime and so is destroyed first, while that runtime still
    // exists.
    struct BackToOurs {
        engine::World& w;
        ~BackToOurs() { w.MakeCurrent(); }
    } back{W()};
    ASSERT_TRUE(engine::SceneLoader::LoadString(other.GetWorld(), saved, "saved.json").Ok());
    other.StepFrames(1);
    SceneObject* top = other.GetWorld().Find("House/TableTop");
    auto* b = top->GetComponent<PolygonBuilding>();
    EXPECT_EQ(ChildrenNamed(top, "Contour"), 1);
    EXPECT_EQ(b->m_RoundedGroundVertexes.size(), 12u);
    // The saved scene already holds the rounded points and the contour. A rebuild that added to
    // them instead of replacing or reusing them would give more than 17 children.
    EXPECT_EQ(top->ChildCount(), 4 + 12 + 1);
    EXPECT_EQ(top->GetComponents<engine::PolygonCollider2D>().size(), 1u);
    EXPECT_EQ(top->GetComponents<engine::MeshFilter>().size(), 1u);
    ASSERT_NE(MeshOf(b), nullptr) << "meshes are not in scene files: rebuilt on load";
    EXPECT_EQ(MeshOf(b)->VertexCount(), 6);
    const auto* line = top->Find("Contour")->GetComponent<engine::LineRenderer>();
    EXPECT_EQ(line->PositionCount(), 13);
}

TEST_F(PolygonBuildingTest, ColliderDrawnByHandIsKept) {
    PolygonBuilding* b = Building("Sofa", {{0, 0}, {2, 0}, {2, 1}, {0, 1}});
    auto* col = b->Owner()->AddComponent<engine::PolygonCollider2D>();
    // Only a strip at the top of the sofa is solid, though the polygon reaches down to y 0. The
    // build still makes the mesh but must not overwrite this path or add a second collider.
    col->SetPoints({{0, 0.8f}, {2, 0.8f}, {2, 1}, {0, 1}});
    Frames(1); // built before the first frame
    ASSERT_NE(MeshOf(b), nullptr);
    EXPECT_EQ(col->GetPath(0), (Points{{0, 0.8f}, {2, 0.8f}, {2, 1}, {0, 1}}));
    EXPECT_EQ(b->Owner()->GetComponents<engine::PolygonCollider2D>().size(), 1u);
}

// ---- a look at it -------------------------------------------------------------------------------

engine::Color Hex(const char* hex) {
    engine::Color c;
    engine::Color::FromHex(hex, c);
    return c;
}

TEST_F(PolygonBuildingTest, ScreenshotOfGroundPolygonsWithContours) {
    ASSERT_TRUE(engine::EnsureSdlInitialised(false));
    auto device = engine::GfxDevice::CreateHeadless(1280, 720);
    ASSERT_NE(device, nullptr);
    // The render module is given a plain pointer; the device belongs to this test.
    engine::RenderModule& render = engine::RenderModule::Of(W());
    render.SetDevice(device.get());

    SceneObject* camObj = W().CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->SetPosition({0, 0, -10});
    auto* cam = camObj->AddComponent<engine::Camera>();
    cam->m_OrthographicSize = 3.5f;
    cam->m_BackgroundColor = Hex("#f7e6c4");

    auto build = [&](const std::string& name, const Points& corners, glm::vec3 at, const char* color) {
        PolygonBuilding* b = Building(name, corners, at);
        // Built directly instead of by a frame, since the next line needs the renderer the build
        // provides.
        b->BuildGround();
        b->m_MeshRenderer->GetMaterial()->SetColor(Hex(color));
        return b;
    };
    // Floor boards, a table top, a shelf, a sofa seat with arms, the bath rim and the cabin floor.
    build("Floor", {{-6.4f, -3.5f}, {6.4f, -3.5f}, {6.4f, -2.3f}, {-6.4f, -2.3f}}, {0, 0, 1}, "#c98f5e");
    build("TableTop", {{-1.2f, 0}, {1.2f, 0}, {1.4f, 0.35f}, {-1.4f, 0.35f}}, {-3.6f, -0.9f, 0.5f},
          "#a86b43");
    build("Shelf", {{0, 0}, {2.4f, 0}, {2.4f, 0.15f}, {0, 0.15f}}, {-6.0f, 2.95f, 0.5f}, "#8fd19e");
    build("Sofa",
          {{0, 0}, {3, 0}, {3, 1.1f}, {2.6f, 1.1f}, {2.6f, 0.5f}, {0.4f, 0.5f}, {0.4f, 1.1f}, {0, 1.1f}},
          {-0.8f, -1.9f, 0.5f}, "#ef6f6c");
    build(
        "BathRim",
        {{0, 0}, {2.6f, 0}, {2.9f, 0.9f}, {2.6f, 0.9f}, {2.3f, 0.2f}, {0.3f, 0.2f}, {0, 0.9f}, {-0.3f, 0.9f}},
        {3.2f, -1.6f, 0.5f}, "#7fb3d5");
    PolygonBuilding* cabin = build("Cabin",
                                   {{0, 0},
                                    {1.8f, 0},
                                    {1.8f, 2.6f},
                                    {1.5f, 2.6f},
                                    {1.5f, 0.25f},
                                    {0.3f, 0.25f},
                                    {0.3f, 2.6f},
                                    {0, 2.6f}},
                                   {1.6f, 0.4f, 0.5f}, "#b39ddb");
    PolygonBuilding* spiral = build("Spiral", Spiral(0.25f), {-3.4f, 1.6f, 0.5f}, "#f7b267");
    // The first call only clears the flag, because no icons exist yet; the second creates them and
    // shows them.
    cabin->ToggleIcons();
    cabin->ToggleIcons();

    // The triangles of the spiral and the cabin's collider, as an authoring view shows them.
    auto thinLine = [&](const std::string& name, std::vector<glm::vec3> pts, engine::Color c) {
        auto* l = W().CreateObject(name)->AddComponent<engine::LineRenderer>();
        l->SetPositions(pts);
        l->SetWidth(0.015f, 0.015f);
        l->m_StartColor = l->m_EndColor = c;
    };
    const engine::Mesh* sm = MeshOf(spiral);
    for (size_t k = 0; k < sm->Triangles().size(); k += 3) {
        std::vector<glm::vec3> tri;
        // The first vertex comes again at the end, so the line closes the triangle.
        for (size_t j : {0, 1, 2, 0})
            tri.push_back(spiral->Owner()->TransformPoint(sm->Vertices()[size_t(sm->Triangles()[k + j])]) -
                          glm::vec3(0, 0, 1));
        thinLine("Tri", tri, Hex("#5b4636"));
    }
    // The gizmo uses the collider BuildGround put on the cabin, which is on the ground layer.
    auto* gizmo = cabin->Owner()->AddComponent<DrawPolyCollider>();
    // Each outline is taken by value, so its points can be moved 1 towards the camera, in front of
    // the filled shapes.
    for (auto outline : gizmo->GizmoOutlines()) {
        for (glm::vec3& p : outline)
            p.z -= 1;
        thinLine("Gizmo", outline, gizmo->m_Color);
    }
    Frames(1);

    const std::filesystem::path dir = std::filesystem::path(KIVO_BUILD_ASSETS).parent_path() / "screenshots";
    const std::string path = (dir / "ground.png").string();
    // An old picture is deleted first, or a screenshot that was never written could pass with last
    // run's file.
    std::filesystem::remove(path);
    ASSERT_TRUE(render.Screenshot(path));
    auto shot = engine::LoadImageFile(path);
    ASSERT_TRUE(shot);
    // Screen y counts from the bottom and image rows from the top, hence the flip: in a picture
    // 720 high, screen y 0 is row 719.
    auto at = [&](glm::vec3 world) {
        const glm::vec3 s = cam->WorldToScreenPoint(world);
        return shot->At(int(s.x), shot->height - 1 - int(s.y));
    };
    // Compares red, green and blue with a tolerance of 6 each and leaves alpha out.
    auto near = [](SDL_Color got, const char* hex) {
        const SDL_Color want = engine::ToSdlColor(Hex(hex));
        return std::abs(got.r - want.r) <= 6 && std::abs(got.g - want.g) <= 6 &&
               std::abs(got.b - want.b) <= 6;
    };
    EXPECT_TRUE(near(at({0, -3, 1}), "#c98f5e")) << "floor";
    EXPECT_TRUE(near(at({-3.6f, -0.7f, 0.5f}), "#a86b43")) << "table top";
    // Relative to the sofa this is (1.5, 0.8): above the seat at 0.5 and between the arms, which
    // end at 0.4 and start again at 2.6. Filling the concave gap would show the sofa's colour
    // instead of the background.
    EXPECT_TRUE(near(at({0.7f, -1.1f, 0.5f}), "#f7e6c4")) << "between the sofa's arms is wall";
    EXPECT_TRUE(near(at({-0.6f, -1.1f, 0.5f}), "#ef6f6c")) << "sofa arm";
    // The point is 0.04 below the bottom edge, and the contour, 0.1 wide, reaches 0.05 to each
    // side of it.
    EXPECT_TRUE(near(at({-3.6f, -0.9f - 0.04f, 0.5f}), "#5b4636")) << "table top outline outside the edge";
    // The device is destroyed when this test body ends, but the fixture's world lives on, so the
    // module must let go of the pointer first.
    render.SetDevice(nullptr);
}

} // namespace
} // namespace kivo
