#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

struct TriangulationResult {
    /// The polygon's corners as triangulated: the input with consecutive duplicates (including a last
    /// point that repeats the first) removed, in input order. Empty on error.
    std::vector<glm::vec2> points;
    /// Indices into `points`, each triangle counter-clockwise with positive area. Exactly
    /// points.size() - 2 of them on success; empty on error.
    std::vector<std::array<int, 3>> triangles;
    /// Why the polygon was refused, e.g. "polygon edges 2 and 5 cross at (1.5, 0.2)"; empty on success.
    /// Corner and edge numbers are input indices; edge i runs from corner i to the next corner.
    std::string error;

    bool Ok() const { return error.empty(); }
};

/// Triangulates a simple polygon given in either winding as its constrained Delaunay triangulation,
/// using only the corners themselves (no points added). Consecutive duplicate corners are dropped first;
/// every other corner, collinear ones included, appears in the triangles. No triangle has zero area:
/// a simple polygon always has a triangulation without one, and this one is always found.
/// A self-intersecting or touching polygon, fewer than 3 distinct corners, zero area, or a non-finite
/// coordinate gives an error text and no triangles. Never throws for bad input. Cost grows with the square
/// of the corner count (a 256-corner outline takes a fraction of a millisecond): meant for building
/// scenes, not for every frame.
TriangulationResult TriangulatePolygon(std::span<const glm::vec2> contour);

/// True when the contour (consecutive duplicates ignored) has at least 3 distinct finite corners and its
/// edges meet only where consecutive edges share a corner. Otherwise false. When given, *why receives the
/// reason (the same text TriangulatePolygon would give), or is emptied for a simple polygon.
bool IsSimplePolygon(std::span<const glm::vec2> contour, std::string* why = nullptr);

/// Exact sign of the orientation of c relative to the line a -> b: +1 left (counter-clockwise),
/// -1 right, 0 collinear. Exact for every finite float coordinate, and for doubles of magnitude within
/// about 1e-100..1e100.
int OrientSign(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c);

/// Exact sign of d relative to the circle through the counter-clockwise triangle a, b, c: +1 strictly
/// inside, -1 strictly outside, 0 on it. Exact for every finite float coordinate, and for doubles of
/// magnitude within about 1e-30..1e30.
int InCircleSign(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c, glm::dvec2 d);

} // namespace engine
