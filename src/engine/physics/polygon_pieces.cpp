/*
 * Triangulates an outline, then glues the triangles back together into larger convex polygons. An
 * outline that is already convex and small enough skips the gluing and becomes a single piece.
 * Pieces are lists of indices into the triangulation's points, and a map from directed edge to
 * piece finds the neighbour across an edge, because that neighbour holds the same edge reversed.
 * The map must be brought up to date with each merge, or later lookups would land on pieces that
 * no longer exist.
 */
#include "engine/physics/polygon_pieces.h"

#include <cstdint>
#include <unordered_map>

#include "engine/geometry/triangulate.h"

namespace engine {
namespace {

bool IsConvex(const std::vector<glm::vec2>& pts, const std::vector<int>& poly) {
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        glm::dvec2 a = pts[poly[(i + n - 1) % n]], b = pts[poly[i]], c = pts[poly[(i + 1) % n]];
        // A corner on a straight line gives 0 and passes. The list has to run counter-clockwise,
        // or a convex outline fails here too.
        if (OrientSign(a, b, c) < 0) return false;
    }
    return true;
}

// Direction counts: 1 -> 2 packs to 0x100000002 and 2 -> 1 to 0x200000001, so the two sides of a
// shared edge have separate keys.
uint64_t EdgeKey(int u, int v) {
    return (uint64_t)(uint32_t)u << 32 | (uint32_t)v;
}

// Joins p and q across their shared edge p[k] -> p[k+1] (q holds it the other way round).
bool TryMerge(const std::vector<glm::vec2>& pts, const std::vector<int>& p, size_t k,
              const std::vector<int>& q, int maxCorners, std::vector<int>& merged) {
    // The two shared corners stand in both lists but once in the result: two triangles give 3 + 3
    // - 2 = 4.
    if ((int)(p.size() + q.size()) - 2 > maxCorners) return false;
    const int u = p[k], v = p[(k + 1) % p.size()];
    size_t qv = 0;
    while (qv < q.size() && q[qv] != v)
        ++qv;
    if (qv == q.size() || q[(qv + 1) % q.size()] != u) return false;
    merged.clear();
    // With p = {0,1,2}, k = 1 and q = {2,1,3}, p gives 2,0,1 and q adds 3.
    for (size_t i = 0; i < p.size(); ++i)
        merged.push_back(p[(k + 1 + i) % p.size()]); // v ... u
    for (size_t i = 2; i < q.size(); ++i)
        merged.push_back(q[(qv + i) % q.size()]); // after u ... before v
    return IsConvex(pts, merged);
}

} // namespace

bool ConvexPieces(std::span<const glm::vec2> path, int maxCorners, std::vector<std::vector<glm::vec2>>& out,
                  std::string& error) {
    TriangulationResult tri = TriangulatePolygon(path);
    if (!tri.Ok()) {
        error = tri.error;
        return false;
    }
    const std::vector<glm::vec2>& pts = tri.points;

    // Whole outline, counter-clockwise, when it is already a small convex piece.
    std::vector<int> whole(pts.size());
    // Twice the signed area, positive for a counter-clockwise outline; a clockwise one is listed
    // backwards below.
    double area2 = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const glm::vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
        area2 += (double)a.x * b.y - (double)b.x * a.y;
    }
    for (size_t i = 0; i < pts.size(); ++i)
        whole[i] = area2 > 0 ? (int)i : (int)(pts.size() - 1 - i);
    if ((int)pts.size() <= maxCorners && IsConvex(pts, whole)) {
        std::vector<glm::vec2>& piece = out.emplace_back();
        for (int i : whole)
            piece.push_back(pts[i]);
        return true;
    }

    std::vector<std::vector<int>> polys;
    polys.reserve(tri.triangles.size());
    for (auto& t : tri.triangles)
        polys.push_back({t[0], t[1], t[2]});
    std::vector<bool> alive(polys.size(), true);
    std::unordered_map<uint64_t, int> owner; // directed edge -> piece
    for (size_t i = 0; i < polys.size(); ++i)
        for (size_t k = 0; k < 3; ++k)
            owner[EdgeKey(polys[i][k], polys[i][(k + 1) % 3])] = (int)i;

    std::vector<int> merged;
    for (size_t i = 0; i < polys.size(); ++i) {
        if (!alive[i]) continue;
        for (size_t k = 0; k < polys[i].size();) {
            const int u = polys[i][k], v = polys[i][(k + 1) % polys[i].size()];
            auto it = owner.find(EdgeKey(v, u));
            const int j = it == owner.end() ? -1 : it->second;
            if (j < 0 || j == (int)i || !alive[j] ||
                !TryMerge(pts, polys[i], k, polys[j], maxCorners, merged)) {
                ++k;
                continue;
            }
            // Both old outlines leave the map before the merged one enters, so the shared edge
            // vanishes in both directions.
            for (auto* poly : {&polys[i], &polys[(size_t)j]})
                for (size_t e = 0; e < poly->size(); ++e)
                    owner.erase(EdgeKey((*poly)[e], (*poly)[(e + 1) % poly->size()]));
            alive[j] = false;
            polys[i] = merged;
            for (size_t e = 0; e < merged.size(); ++e)
                owner[EdgeKey(merged[e], merged[(e + 1) % merged.size()])] = (int)i;
            k = 0; // the grown piece may now take another neighbour
        }
    }
    for (size_t i = 0; i < polys.size(); ++i) {
        if (!alive[i]) continue;
        std::vector<glm::vec2>& piece = out.emplace_back();
        for (int idx : polys[i])
            piece.push_back(pts[idx]);
    }
    return true;
}

} // namespace engine
