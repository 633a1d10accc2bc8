/*
 * Checks polygon triangulation and the two sign predicates by working out the expected properties
 * separately. Tables of contours, some built by generator functions, go through TriangulatePolygon
 * and IsSimplePolygon. Accepted ones are handed to ExpectValidTriangulation, which tests the
 * returned indices against the contour with long double helpers; refused ones must give the
 * expected message and empty output. A contour may wind either way, but returned triangles must be
 * counter-clockwise. That check takes orientation from the module's own OrientSign, whose
 * exactness is tested at the end against 128-bit integers.
 */
#include "engine/geometry/triangulate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

using Contour = std::vector<glm::vec2>;

// Twice the signed area of triangle abc, positive when it runs counter-clockwise: (0,0), (1,0),
// (0,1) gives 1. Operands are widened before subtracting, so no float rounding enters.
long double Cross(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return (static_cast<long double>(b.x) - a.x) * (static_cast<long double>(c.y) - a.y) -
           (static_cast<long double>(b.y) - a.y) * (static_cast<long double>(c.x) - a.x);
}

// Shoelace sum, positive for a counter-clockwise contour. The modulo closes the outline from the
// last corner to the first. For the unit square the terms are 0, 1, 1, 0, so the area is 2 / 2 =
// 1.
long double SignedArea(const Contour& poly) {
    long double twice = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const glm::vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        twice += static_cast<long double>(a.x) * b.y - static_cast<long double>(b.x) * a.y;
    }
    return twice / 2;
}

// Even-odd rule: counts the edges crossed by a ray going towards larger x, with j trailing i by
// one corner.
bool InsidePolygon(const Contour& poly, long double x, long double y) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const long double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
        // Comparing with > at both ends counts a corner lying at the ray's height once, not twice.
        // It also skips horizontal edges, so yj - yi is not zero when the division runs.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

// Independent of the module's exact predicate: long double with a tolerance relative to the terms' size.
bool InsideCircumcircle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
    // Moving d to the origin reduces the test to the sign of a 3x3 determinant, positive when d is
    // inside, provided a, b, c run counter-clockwise. For (1,0), (0,1), (-1,0) and d at the
    // origin, the three terms are 1, 0 and 1, so det is 2.
    const long double adx = a.x - static_cast<long double>(d.x), ady = a.y - static_cast<long double>(d.y);
    const long double bdx = b.x - static_cast<long double>(d.x), bdy = b.y - static_cast<long double>(d.y);
    const long double cdx = c.x - static_cast<long double>(d.x), cdy = c.y - static_cast<long double>(d.y);
    const long double al = adx * adx + ady * ady, bl = bdx * bdx + bdy * bdy, cl = cdx * cdx + cdy * cdy;
    const long double det =
        al * (bdx * cdy - cdx * bdy) + bl * (cdx * ady - adx * cdy) + cl * (adx * bdy - bdx * ady);
    // The same products as in det, summed by absolute value, so the tolerance grows with the
    // coordinates and works for tiny and large polygons alike.
    const long double size = al * (std::fabs(bdx * cdy) + std::fabs(cdx * bdy)) +
                             bl * (std::fabs(cdx * ady) + std::fabs(adx * cdy)) +
                             cl * (std::fabs(adx * bdy) + std::fabs(bdx * ady));
    // Cocircular corners, as in a square, give a determinant of zero or mere rounding noise. They
    // must not count as inside, since either diagonal is then valid.
    return det > 1e-12L * size;
}

// Every property a valid constrained Delaunay triangulation of `distinct` (the contour without its
// consecutive duplicates) must have.
void ExpectValidTriangulation(const Contour& distinct, const TriangulationResult& result) {
    // A failed ASSERT leaves only this helper, not the calling test. The fatal checks guard the
    // indexing and dereferencing further down.
    ASSERT_TRUE(result.Ok()) << result.error;
    // Triangle indices refer to result.points. Once both lists are equal, the same indices can be
    // used on distinct.
    ASSERT_EQ(result.points, distinct);
    const int n = static_cast<int>(distinct.size());
    // A simple polygon of n corners splits into n - 2 triangles when no points are added. Corners
    // in the middle of a straight side count too: the square with edge midpoints has 8 corners and
    // needs 6 triangles.
    ASSERT_EQ(result.triangles.size(), static_cast<size_t>(n - 2));

    long double area = 0;
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> uses; // undirected edge -> (from, tri)
    for (size_t t = 0; t < result.triangles.size(); ++t) {
        const auto& tri = result.triangles[t];
        for (int v : tri)
            ASSERT_TRUE(v >= 0 && v < n) << "triangle " << t;
        const glm::vec2 a = distinct[tri[0]], b = distinct[tri[1]], c = distinct[tri[2]];
        EXPECT_GT(OrientSign(a, b, c), 0)
            << "triangle " << t << " is not counter-clockwise with positive area";
        // Signed, so a triangle turned the wrong way lowers the sum instead of hiding in it.
        area += Cross(a, b, c) / 2;
        // The centroid lies strictly inside a triangle of positive area, which keeps the query
        // away from that triangle's own edges, where the even-odd rule could go either way.
        const long double cx = (static_cast<long double>(a.x) + b.x + c.x) / 3;
        const long double cy = (static_cast<long double>(a.y) + b.y + c.y) / 3;
        EXPECT_TRUE(InsidePolygon(distinct, cx, cy)) << "triangle " << t << " lies outside the polygon";
        for (int e = 0; e < 3; ++e) {
            const int from = tri[e], to = tri[(e + 1) % 3];
            // The key ignores direction so both neighbours land in one entry, while the stored
            // start corner remembers which way each triangle runs along the edge.
            uses[{std::min(from, to), std::max(from, to)}].push_back({from, static_cast<int>(t)});
        }
    }
    // The triangles are counter-clockwise even for a clockwise contour, whose signed area is
    // negative, so sizes are compared.
    const long double polygonArea = std::fabs(SignedArea(distinct));
    EXPECT_NEAR(static_cast<double>(area), static_cast<double>(polygonArea),
                1e-9 * static_cast<double>(polygonArea));

    const bool ccw = SignedArea(distinct) > 0;
    std::set<std::pair<int, int>> boundary;
    for (int k = 0; k < n; ++k) {
        const int next = (k + 1) % n;
        boundary.insert({std::min(k, next), std::max(k, next)});
        const auto found = uses.find({std::min(k, next), std::max(k, next)});
        ASSERT_NE(found, uses.end()) << "polygon edge " << k << " is missing";
        ASSERT_EQ(found->second.size(), 1u) << "polygon edge " << k;
        // A counter-clockwise triangle keeps the interior on its left. It therefore follows a
        // counter-clockwise contour's edge from k to next, and a clockwise contour's edge
        // backwards: edge 0 of LShapeClockwise must start at corner 1.
        EXPECT_EQ(found->second[0].first, ccw ? k : next) << "polygon edge " << k << " runs the wrong way";
    }
    for (const auto& [edge, users] : uses) {
        // Contour edges are constraints that cannot be flipped, so the Delaunay test applies to
        // diagonals only.
        if (boundary.count(edge)) continue;
        ASSERT_EQ(users.size(), 2u) << "diagonal " << edge.first << "-" << edge.second;
        // Two counter-clockwise triangles on opposite sides of a diagonal run along it in opposite
        // directions. Equal start corners would mean they lie on the same side and overlap.
        EXPECT_NE(users[0].first, users[1].first) << "diagonal " << edge.first << "-" << edge.second;
        // Locally Delaunay: the far corner of one side is not inside the other side's circumcircle.
        const auto& t0 = result.triangles[users[0].second];
        const auto& t1 = result.triangles[users[1].second];
        // Finds the corner of the second triangle that is not on the shared edge. Testing it
        // against the first circumcircle is enough, because the test with the two triangles
        // swapped gives the same answer.
        int opposite = -1;
        for (int v : t1) {
            if (v != edge.first && v != edge.second) opposite = v;
        }
        EXPECT_FALSE(
            InsideCircumcircle(distinct[t0[0]], distinct[t0[1]], distinct[t0[2]], distinct[opposite]))
            << "diagonal " << edge.first << "-" << edge.second << " is not Delaunay";
    }
}

Contour Reversed(Contour poly) {
    std::reverse(poly.begin(), poly.end());
    return poly;
}

// Counter-clockwise, starting at (radius, 0). Rounding to float moves corners slightly off the
// circle, unlike the integer points of CocircularIntegerPoints, which lie on it exactly.
Contour RegularPolygon(int corners, float radius) {
    Contour poly;
    for (int k = 0; k < corners; ++k) {
        const double angle = 2 * std::numbers::pi * k / corners;
        poly.push_back(
            {radius * static_cast<float>(std::cos(angle)), radius * static_cast<float>(std::sin(angle))});
    }
    return poly;
}

// An arm of width 1 wound three times, out along its outer side and back along its inner side.
Contour Spiral() {
    // At 24 steps a turn, 72 steps make three turns. The radius grows by 3 a turn and the arm is 1
    // wide, which leaves a gap of 2 between windings. The inclusive loop gives 73 points a side,
    // 146 corners together.
    Contour outer, inner;
    const int steps = 72;
    for (int k = 0; k <= steps; ++k) {
        const double angle = 2 * std::numbers::pi * k / 24;
        const double r = 1 + 3 * angle / (2 * std::numbers::pi);
        outer.push_back(
            {static_cast<float>((r + 1) * std::cos(angle)), static_cast<float>((r + 1) * std::sin(angle))});
        inner.push_back({static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle))});
    }
    // The inner side is appended backwards so the outline closes with the short edge from (1, 0)
    // to (2, 0). In forward order the two sides would be joined by an edge cutting across the
    // windings.
    Contour poly = outer;
    poly.insert(poly.end(), inner.rbegin(), inner.rend());
    return poly;
}

// Teeth one unit wide, five high, one unit apart, on a base one unit high.
Contour Comb(int teeth) {
    // Walks the base left to right, then the teeth right to left, keeping the contour
    // counter-clockwise. Tooth i spans x from 2i to 2i + 1, so 8 teeth need a base 15 wide.
    Contour poly = {{0, 0}, {2.0f * teeth - 1, 0}};
    for (int i = teeth - 1; i >= 0; --i) {
        poly.push_back({2.0f * i + 1, 6});
        poly.push_back({2.0f * i, 6});
        // The leftmost tooth has no gap after it; its left side is the closing edge down to (0,
        // 0).
        if (i > 0) {
            poly.push_back({2.0f * i, 1});
            poly.push_back({2.0f * i - 1, 1});
        }
    }
    return poly;
}

// A square crowned with needles a thousandth of a unit wide.
Contour ThinSpikes() {
    Contour poly = {{0, 0}, {10, 0}, {10, 10}};
    // Counts down because the top side is walked from right to left. Each needle goes right foot,
    // tip at y = 60, left foot; in ascending order the edges would run back over each other.
    for (int k = 9; k >= 1; --k) {
        poly.push_back({static_cast<float>(k) + 0.001f, 10});
        poly.push_back({static_cast<float>(k) + 0.0005f, 60});
        poly.push_back({static_cast<float>(k), 10});
    }
    poly.push_back({0, 10});
    return poly;
}

struct ValidCase {
    std::string name;
    Contour contour;
    Contour distinct; // empty: same as contour
};

// Contours that must be accepted, in both windings and with collinear runs, cocircular corners,
// needles and very small coordinates. An entry with repeated points also lists the corners
// expected to remain.
std::vector<ValidCase> ValidCases() {
    const Contour lShape = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
    return {
        {"Triangle", {{0, 0}, {1, 0}, {0, 1}}, {}},
        {"Square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {}},
        {"RegularOctagon", RegularPolygon(8, 2), {}},
        {"RegularPolygon100", RegularPolygon(100, 50), {}},
        {"LShape", lShape, {}},
        {"LShapeClockwise", Reversed(lShape), {}},
        {"UShape", {{0, 0}, {5, 0}, {5, 4}, {4, 4}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}, {}},
        {"Star",
         {{0, 3},
          {-1, 1},
          {-3, 1},
          {-1.5f, -0.5f},
          {-2, -3},
          {0, -1.5f},
          {2, -3},
          {1.5f, -0.5f},
          {3, 1},
          {1, 1}},
         {}},
        {"Spiral", Spiral(), {}},
        {"SpiralClockwise", Reversed(Spiral()), {}},
        {"Comb", Comb(8), {}},
        {"SquareWithEdgeMidpoints", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}, {}},
        {"CollinearRunOnOneSide",
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {6, 1}, {0, 1}},
         {}},
        {"TriangleWithPointsOnEveryEdge",
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2.5f, 1}, {2, 2}, {1.5f, 3}, {1, 2}, {0.5f, 1}},
         {}},
        {"CollinearCornersOnNotch",
         {{0, 0}, {4, 0}, {4, 4}, {3, 4}, {3, 2}, {3, 1}, {2, 1}, {1, 1}, {1, 4}, {0, 4}},
         {}},
        {"ThinSpikes", ThinSpikes(), {}},
        {"ThinSpikesClockwise", Reversed(ThinSpikes()), {}},
        {"CocircularIntegerPoints",
         {{5, 0},
          {4, 3},
          {3, 4},
          {0, 5},
          {-3, 4},
          {-4, 3},
          {-5, 0},
          {-4, -3},
          {-3, -4},
          {0, -5},
          {3, -4},
          {4, -3}},
         {}},
        {"TinyCoordinates", {{0, 0}, {1e-6f, 0}, {1e-6f, 1e-6f}, {0.5e-6f, 0.2e-6f}, {0, 1e-6f}}, {}},
        {"DuplicatesAndClosingPoint",
         {{0, 0}, {0, 0}, {2, 0}, {2, 2}, {2, 2}, {2, 2}, {1, 3}, {0, 2}, {0, 0}},
         {{0, 0}, {2, 0}, {2, 2}, {1, 3}, {0, 2}}},
    };
}

// GoogleTest finds this overload through the parameter's namespace and prints the case name in
// failures instead of the raw object.
void PrintTo(const ValidCase& c, std::ostream* os) {
    *os << c.name;
}

class TriangulateValidTest : public testing::TestWithParam<ValidCase> {};

TEST_P(TriangulateValidTest, GivesConstrainedDelaunayTriangulation) {
    const ValidCase& c = GetParam();
    // Repeats are fed in but expected to be dropped: DuplicatesAndClosingPoint gives nine points,
    // keeps five and so must yield three triangles.
    const Contour& distinct = c.distinct.empty() ? c.contour : c.distinct;
    // A non-empty start value shows that success clears the string rather than leaving it
    // untouched.
    std::string why = "unset";
    EXPECT_TRUE(IsSimplePolygon(c.contour, &why)) << why;
    EXPECT_EQ(why, "");
    ExpectValidTriangulation(distinct, TriangulatePolygon(c.contour));
}

// The case name becomes part of the test name, so it must be unique within the table and use only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(TriangulatePolygons, TriangulateValidTest, testing::ValuesIn(ValidCases()),
                         [](const testing::TestParamInfo<ValidCase>& info) { return info.param.name; });

struct InvalidCase {
    std::string name;
    Contour contour;
    std::string error; // the whole message, or its start when it ends in "..."
};

// Edge k runs from corner k to the next one, wrapping at the end. In BowTie, edge 0 is (0,0)-(1,1)
// and edge 2 is (1,0)-(0,1), which meet at (0.5, 0.5). AllOnOneLine also doubles back over itself,
// so its entry fixes that zero area is the reason reported.
std::vector<InvalidCase> InvalidCases() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    return {
        {"BowTie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, "polygon edges 0 and 2 cross at (0.5, 0.5)"},
        // Numbers name input corners, so a dropped duplicate shifts nothing.
        {"BowTieAfterDuplicate",
         {{0, 0}, {0, 0}, {1, 1}, {1, 0}, {0, 1}},
         "polygon edges 1 and 3 cross at (0.5, 0.5)"},
        {"Empty", {}, "polygon has 0 distinct corners; at least 3 are needed"},
        {"TwoPoints", {{0, 0}, {1, 0}}, "polygon has 2 distinct corners; at least 3 are needed"},
        {"ThreePointsTwoDistinct",
         {{0, 0}, {1, 1}, {1, 1}},
         "polygon has 2 distinct corners; at least 3 are needed"},
        {"AllSamePoint",
         {{2, 2}, {2, 2}, {2, 2}, {2, 2}},
         "polygon has 1 distinct corner; at least 3 are needed"},
        {"NaN", {{0, 0}, {nan, 0}, {1, 1}}, "polygon corner 1 is not a finite point..."},
        {"Infinite", {{0, 0}, {1, 0}, {1, inf}}, "polygon corner 2 is not a finite point (1, inf)"},
        {"AllOnOneLine",
         {{0, 0}, {1, 1}, {3, 3}, {2, 2}},
         "polygon has zero area: all its corners lie on one line"},
        {"ZeroWidthSpike",
         {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, 6}, {2, 5}, {0, 4}},
         "polygon edges 3 and 4 fold back over each other at corner 4 (2, 6)"},
        {"CornerTouchesEdge",
         {{0, 0}, {4, 0}, {4, 4}, {3, 4}, {2, 0}, {1, 4}, {0, 4}},
         "polygon corner 4 touches edge 0 at (2, 0)"},
        {"PinchedAtOneCorner",
         {{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}},
         "polygon corners 2 and 5 are at the same point (1, 1)"},
        {"OverlappingEdges",
         {{0, 0}, {4, 0}, {6, -1}, {5, 0}, {2, 0}, {2, 3}, {0, 3}},
         "polygon edges 0 and 3 overlap at (2, 0)"},
    };
}

void PrintTo(const InvalidCase& c, std::ostream* os) {
    *os << c.name;
}

class TriangulateInvalidTest : public testing::TestWithParam<InvalidCase> {};

TEST_P(TriangulateInvalidTest, RefusesWithPlainReason) {
    const InvalidCase& c = GetParam();
    const TriangulationResult result = TriangulatePolygon(c.contour);
    EXPECT_FALSE(result.Ok());
    // A refusal must leave no partial output behind, neither triangles nor cleaned-up points.
    EXPECT_TRUE(result.triangles.empty());
    EXPECT_TRUE(result.points.empty());
    // Drops the three dots and compares only the start. The NaN entry uses this, so the way its
    // coordinates are printed does not matter.
    if (c.error.ends_with("...")) {
        EXPECT_TRUE(result.error.starts_with(c.error.substr(0, c.error.size() - 3))) << result.error;
    } else {
        EXPECT_EQ(result.error, c.error);
    }
    std::string why;
    EXPECT_FALSE(IsSimplePolygon(c.contour, &why));
    // Both entry points must give the same reason for the same contour, word for word.
    EXPECT_EQ(why, result.error);
}

INSTANTIATE_TEST_SUITE_P(TriangulatePolygons, TriangulateInvalidTest, testing::ValuesIn(InvalidCases()),
                         [](const testing::TestParamInfo<InvalidCase>& info) { return info.param.name; });

TEST(TriangulateTest, FlipsEarClippedDiagonalToDelaunayOne) {
    // The first ear cut off along (0,0)-(4,0) has the top corner inside its circumcircle; only the
    // vertical diagonal is Delaunay.
    const Contour kite = {{0, 0}, {2, -1}, {4, 0}, {2, 3}};
    // The circle through (0,0), (2,-1) and (4,0) has its centre at (2, 1.5) and radius 2.5. The
    // top corner (2, 3) is only 1.5 from that centre, so the horizontal diagonal has to be
    // flipped.
    const TriangulationResult result = TriangulatePolygon(kite);
    ASSERT_TRUE(result.Ok()) << result.error;
    ASSERT_EQ(result.triangles.size(), 2u);
    for (const auto& tri : result.triangles) {
        // Corners 1 and 3 are the ends of the vertical diagonal, so both triangles must contain
        // each of them once.
        EXPECT_TRUE(std::count(tri.begin(), tri.end(), 1) == 1 && std::count(tri.begin(), tri.end(), 3) == 1);
    }
}

// Leaves out the reason argument for an accepted and a refused contour; the refused one is where a
// message would otherwise be written.
TEST(TriangulateTest, IsSimplePolygonNeedsNoReasonString) {
    EXPECT_TRUE(IsSimplePolygon(Contour{{0, 0}, {1, 0}, {0, 1}}));
    EXPECT_FALSE(IsSimplePolygon(Contour{{0, 0}, {1, 1}, {1, 0}, {0, 1}}));
}

// The naive double formula gets these wrong; the predicates must not.
TEST(TriangulatePredicatesTest, OrientIsExactForNearlyCollinearPoints) {
    const double ulp = std::ldexp(1.0, -53); // spacing of doubles just above 0.5
    // Both points lie on the line y = x, and a sits within 15 steps of (0.5, 0.5). The true
    // determinant has the sign of j - i, so it is zero on the diagonal of the 16 x 16 grid.
    const glm::dvec2 b{12, 12}, c{24, 24};
    for (int i = 0; i < 16; ++i) {
        for (int j = 0; j < 16; ++j) {
            const glm::dvec2 a{0.5 + i * ulp, 0.5 + j * ulp};
            // Scaled by 2^53 every coordinate is an integer, so __int128 gives the true determinant.
            const __int128 s = static_cast<__int128>(1) << 53;
            // The largest product is about 2^114, which fits in a signed 128-bit integer.
            const __int128 ax = (s / 2) + i, ay = (s / 2) + j, bx = 12 * s, by = 12 * s, cx = 24 * s,
                           cy = 24 * s;
            const __int128 det = (ax - cx) * (by - cy) - (ay - cy) * (bx - cx);
            // Reduces the determinant to -1, 0 or 1, so OrientSign must return exactly those
            // values.
            EXPECT_EQ(OrientSign(a, b, c), (det > 0) - (det < 0)) << i << ", " << j;
        }
    }
}

TEST(TriangulatePredicatesTest, InCircleIsExactForCocircularPoints) {
    // Integer points on the circle of radius 5^8: the terms reach 2^80, far past exact doubles.
    const double r = 390625;
    const glm::dvec2 a{r, 0}, b{0, r}, c{-r, 0};
    // This is 78125 times (3, 4), hence at distance 5 * 78125 = 390625 from the centre. One unit
    // lower in y is inside (1), one unit higher is outside (-1).
    EXPECT_EQ(InCircleSign(a, b, c, {234375, 312500}), 0);
    EXPECT_EQ(InCircleSign(a, b, c, {234375, 312499}), 1);
    EXPECT_EQ(InCircleSign(a, b, c, {234375, 312501}), -1);

    // On the circle of radius 5^13 the differences are still doubles but their products are not.
    EXPECT_EQ(InCircleSign({1064447283, -597551756}, {160626965, 1210088880}, {-871694925, -854554900},
                           {1194421875, 251937500}),
              0);

    // Integer points on the circle of radius 3 * 5^22, just under 2^53: differences such as p.x - q.x are
    // odd and past 2^53, so not doubles, and the exact path must carry their low parts.
    const glm::dvec2 p{-7151147226853272.0, -142022232752379.0};
    const glm::dvec2 q{4605377570953125.0, 5472620433000000.0};
    const glm::dvec2 s{-4713134765625000.0, 5380096435546875.0};
    // The query point is p mirrored in the x axis, so it lies on the same circle. Doubles of this
    // size are 1 apart, so the next two checks move x by just two steps, towards the centre and
    // then away from it.
    EXPECT_EQ(InCircleSign(p, q, s, {-7151147226853272.0, 142022232752379.0}), 0);
    EXPECT_EQ(InCircleSign(p, q, s, {-7151147226853270.0, 142022232752379.0}), 1);
    EXPECT_EQ(InCircleSign(p, q, s, {-7151147226853274.0, 142022232752379.0}), -1);
}

} // namespace
} // namespace engine
