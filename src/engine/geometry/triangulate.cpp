#include "engine/geometry/triangulate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace engine {

namespace {

// ---- exact predicates -------------------------------------------------------------------------
// A fast floating-point evaluation with a proven error bound; only near-degenerate cases fall back to
// exact expansion arithmetic (sums of non-overlapping doubles, smallest first). Collinear corners are
// routine in authored floors, so the exact path must be right, not merely rare.

constexpr double kEpsilon = 0x1p-53; // half an ulp of 1: the unit roundoff of double
constexpr double kOrientErrBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
constexpr double kInCircleErrBound = (10.0 + 96.0 * kEpsilon) * kEpsilon;

inline void TwoSum(double a, double b, double& sum, double& err) {
    sum = a + b;
    const double bv = sum - a;
    const double av = sum - bv;
    err = (a - av) + (b - bv);
}

inline void TwoDiff(double a, double b, double& diff, double& err) {
    diff = a - b;
    const double bv = a - diff;
    const double av = diff + bv;
    err = (a - av) + (bv - b);
}

inline void TwoProduct(double a, double b, double& product, double& err) {
    product = a * b;
    err = std::fma(a, b, -product);
}

// Expansions are stored smallest component first with zeros dropped; an empty one is zero. Functions write
// into caller buffers and return the new length.

// h += b in place: each component is read before its slot can be rewritten. h needs room for one more.
int GrowInPlace(double* h, int hlen, double b) {
    double q = b;
    int w = 0;
    for (int i = 0; i < hlen; ++i) {
        double sum, err;
        TwoSum(q, h[i], sum, err);
        if (err != 0.0) h[w++] = err;
        q = sum;
    }
    if (q != 0.0) h[w++] = q;
    return w;
}

// h = e * b; h needs room for 2 * elen.
int ScaleInto(const double* e, int elen, double b, double* h) {
    if (elen == 0 || b == 0.0) return 0;
    int w = 0;
    double q, err;
    TwoProduct(e[0], b, q, err);
    if (err != 0.0) h[w++] = err;
    for (int i = 1; i < elen; ++i) {
        double hi, lo, sum;
        TwoProduct(e[i], b, hi, lo);
        TwoSum(q, lo, sum, err);
        if (err != 0.0) h[w++] = err;
        TwoSum(hi, sum, q, err);
        if (err != 0.0) h[w++] = err;
    }
    if (q != 0.0) h[w++] = q;
    return w;
}

// h = e * f; h needs room for 2 * elen * flen, scratch for 2 * elen.
int ProductInto(const double* e, int elen, const double* f, int flen, double* h, double* scratch) {
    int hlen = 0;
    for (int j = 0; j < flen; ++j) {
        const int slen = ScaleInto(e, elen, f[j], scratch);
        for (int k = 0; k < slen; ++k)
            hlen = GrowInPlace(h, hlen, scratch[k]);
    }
    return hlen;
}

// Renormalises in place to few components, so chained products stay short.
int CompressInPlace(double* e, int elen) {
    if (elen < 2) return elen;
    int bottom = elen - 1;
    double q = e[bottom];
    for (int i = elen - 2; i >= 0; --i) {
        double sum, err;
        TwoSum(q, e[i], sum, err);
        if (err != 0.0) {
            e[bottom--] = sum;
            q = err;
        } else {
            q = sum;
        }
    }
    int top = 0;
    for (int i = bottom + 1; i < elen; ++i) {
        double sum, err;
        TwoSum(e[i], q, sum, err);
        if (err != 0.0) e[top++] = err;
        q = sum;
    }
    if (q != 0.0) e[top++] = q;
    return top;
}

int SignOf(const double* e, int elen) {
    return elen == 0 ? 0 : (e[elen - 1] > 0.0 ? 1 : -1);
}

int OrientExact(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c) {
    // Multiplied out, the c.x * c.y terms cancel and every term is a product of two inputs.
    const double terms[6][2] = {{a.x, b.y}, {-a.x, c.y}, {-c.x, b.y}, {-a.y, b.x}, {a.y, c.x}, {c.y, b.x}};
    double sum[13];
    int len = 0;
    for (const auto& t : terms) {
        double product, err;
        TwoProduct(t[0], t[1], product, err);
        len = GrowInPlace(sum, len, err);
        len = GrowInPlace(sum, len, product);
    }
    return SignOf(sum, len);
}

// Heap-backed expansion for the rare case where the coordinate differences themselves are not doubles.
using Expansion = std::vector<double>;

Expansion Sum(const Expansion& e, const Expansion& f) {
    Expansion h(e.size() + f.size());
    std::copy(e.begin(), e.end(), h.begin());
    int len = static_cast<int>(e.size());
    for (double component : f)
        len = GrowInPlace(h.data(), len, component);
    h.resize(len);
    return h;
}

Expansion Negate(Expansion e) {
    for (double& component : e)
        component = -component;
    return e;
}

Expansion Product(const Expansion& e, const Expansion& f) {
    Expansion h(2 * e.size() * f.size()), scratch(2 * e.size());
    int len = ProductInto(e.data(), static_cast<int>(e.size()), f.data(), static_cast<int>(f.size()),
                          h.data(), scratch.data());
    h.resize(CompressInPlace(h.data(), len));
    return h;
}

Expansion Difference(double a, double b) {
    double diff, err;
    TwoDiff(a, b, diff, err);
    Expansion h;
    if (err != 0.0) h.push_back(err);
    if (diff != 0.0) h.push_back(diff);
    return h;
}

int InCircleExactGeneral(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c, glm::dvec2 d) {
    const Expansion adx = Difference(a.x, d.x), ady = Difference(a.y, d.y);
    const Expansion bdx = Difference(b.x, d.x), bdy = Difference(b.y, d.y);
    const Expansion cdx = Difference(c.x, d.x), cdy = Difference(c.y, d.y);
    auto lift = [](const Expansion& x, const Expansion& y) { return Sum(Product(x, x), Product(y, y)); };
    auto cross = [](const Expansion& x1, const Expansion& y1, const Expansion& x2, const Expansion& y2) {
        return Sum(Product(x1, y2), Negate(Product(y1, x2)));
    };
    const Expansion det = Sum(Sum(Product(lift(adx, ady), cross(bdx, bdy, cdx, cdy)),
                                  Product(lift(bdx, bdy), cross(cdx, cdy, adx, ady))),
                              Product(lift(cdx, cdy), cross(adx, ady, bdx, bdy)));
    return SignOf(det.data(), static_cast<int>(det.size()));
}

// x1 * y1 + x2 * y2 exactly; h needs room for 4.
int DotInto(double x1, double y1, double x2, double y2, double* h) {
    double hi, lo;
    TwoProduct(x1, y1, hi, lo);
    int len = GrowInPlace(h, 0, lo);
    len = GrowInPlace(h, len, hi);
    TwoProduct(x2, y2, hi, lo);
    len = GrowInPlace(h, len, lo);
    return GrowInPlace(h, len, hi);
}

int InCircleExact(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c, glm::dvec2 d) {
    double diff[6], tail[6];
    TwoDiff(a.x, d.x, diff[0], tail[0]);
    TwoDiff(a.y, d.y, diff[1], tail[1]);
    TwoDiff(b.x, d.x, diff[2], tail[2]);
    TwoDiff(b.y, d.y, diff[3], tail[3]);
    TwoDiff(c.x, d.x, diff[4], tail[4]);
    TwoDiff(c.y, d.y, diff[5], tail[5]);
    if (std::any_of(tail, tail + 6, [](double t) { return t != 0.0; }))
        return InCircleExactGeneral(a, b, c, d);

    // Float coordinates of similar size subtract exactly, so this is the usual exact path: each row's
    // lift times its cross term fits fixed buffers.
    const double rows[3][6] = {{diff[0], diff[1], diff[2], diff[3], diff[4], diff[5]},
                               {diff[2], diff[3], diff[4], diff[5], diff[0], diff[1]},
                               {diff[4], diff[5], diff[0], diff[1], diff[2], diff[3]}};
    double det[3 * 32];
    int detLen = 0;
    for (const auto& r : rows) {
        double lift[4], cross[4], term[32], scratch[8];
        const int liftLen = DotInto(r[0], r[0], r[1], r[1], lift);
        const int crossLen = DotInto(r[2], r[5], -r[3], r[4], cross);
        const int termLen = ProductInto(lift, liftLen, cross, crossLen, term, scratch);
        for (int k = 0; k < termLen; ++k)
            detLen = GrowInPlace(det, detLen, term[k]);
    }
    return SignOf(det, detLen);
}

// ---- polygon checks ---------------------------------------------------------------------------

std::string Format(glm::dvec2 p) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%g, %g)", p.x, p.y);
    return buffer;
}

// The contour with consecutive duplicates removed; source[i] is the input index of cleaned corner i,
// chosen so that input edge source[i] is the edge leaving it.
struct CleanPolygon {
    std::vector<glm::dvec2> points;
    std::vector<int> source;
};

bool OnSegment(glm::dvec2 p, glm::dvec2 q, glm::dvec2 r) {
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
}

bool BoxesApart(glm::dvec2 p, glm::dvec2 q, glm::dvec2 r, glm::dvec2 s) {
    return std::max(p.x, q.x) < std::min(r.x, s.x) || std::max(r.x, s.x) < std::min(p.x, q.x) ||
           std::max(p.y, q.y) < std::min(r.y, s.y) || std::max(r.y, s.y) < std::min(p.y, q.y);
}

// Non-adjacent edges i and j of the cleaned polygon must not share a single point.
std::string CheckEdgePair(const CleanPolygon& poly, int i, int j) {
    const int n = static_cast<int>(poly.points.size());
    const int i1 = (i + 1) % n, j1 = (j + 1) % n;
    const glm::dvec2 p = poly.points[i], q = poly.points[i1], r = poly.points[j], s = poly.points[j1];
    if (BoxesApart(p, q, r, s)) return {};
    const int o1 = OrientSign(p, q, r), o2 = OrientSign(p, q, s);
    const int o3 = OrientSign(r, s, p), o4 = OrientSign(r, s, q);
    auto edges = [&] {
        return "polygon edges " + std::to_string(poly.source[i]) + " and " + std::to_string(poly.source[j]);
    };
    if (o1 * o2 < 0 && o3 * o4 < 0) {
        const glm::dvec2 pq = q - p, rs = s - r, pr = r - p;
        const double t = (pr.x * rs.y - pr.y * rs.x) / (pq.x * rs.y - pq.y * rs.x);
        return edges() + " cross at " + Format(p + t * pq);
    }
    // Corners sitting on the other edge: coincident corners first, then overlap, then a plain touch.
    const int corners[4] = {j, j1, i, i1};
    const int others[4] = {i, i, j, j};
    const int orients[4] = {o1, o2, o3, o4};
    for (int k = 0; k < 4; ++k) {
        const glm::dvec2 point = poly.points[corners[k]];
        for (int match : {others[k], (others[k] + 1) % n}) {
            if (point != poly.points[match]) continue;
            return "polygon corners " + std::to_string(poly.source[std::min(match, corners[k])]) + " and " +
                   std::to_string(poly.source[std::max(match, corners[k])]) + " are at the same point " +
                   Format(point);
        }
    }
    for (int k = 0; k < 4; ++k) {
        const int other = others[k];
        const glm::dvec2 point = poly.points[corners[k]];
        if (orients[k] != 0 || !OnSegment(poly.points[other], poly.points[(other + 1) % n], point)) continue;
        if (o1 == 0 && o2 == 0) return edges() + " overlap at " + Format(point);
        return "polygon corner " + std::to_string(poly.source[corners[k]]) + " touches edge " +
               std::to_string(poly.source[other]) + " at " + Format(point);
    }
    return {};
}

std::string Validate(std::span<const glm::vec2> contour, CleanPolygon& poly) {
    for (size_t i = 0; i < contour.size(); ++i) {
        if (!std::isfinite(contour[i].x) || !std::isfinite(contour[i].y)) {
            return "polygon corner " + std::to_string(i) + " is not a finite point " + Format(contour[i]);
        }
    }
    for (size_t i = 0; i < contour.size(); ++i) {
        const glm::dvec2 p = contour[i];
        if (!poly.points.empty() && poly.points.back() == p) {
            poly.source.back() = static_cast<int>(i);
        } else {
            poly.points.push_back(p);
            poly.source.push_back(static_cast<int>(i));
        }
    }
    if (poly.points.size() > 1 && poly.points.back() == poly.points.front()) {
        poly.points.pop_back();
        poly.source.pop_back();
    }
    const int n = static_cast<int>(poly.points.size());
    if (n < 3) {
        return "polygon has " + std::to_string(n) + " distinct corner" + (n == 1 ? "" : "s") +
               "; at least 3 are needed";
    }
    bool collinear = true;
    for (int k = 2; k < n && collinear; ++k)
        collinear = OrientSign(poly.points[0], poly.points[1], poly.points[k]) == 0;
    if (collinear) return "polygon has zero area: all its corners lie on one line";

    // Consecutive edges share their corner; they only go wrong by doubling back along one line.
    for (int k = 0; k < n; ++k) {
        const glm::dvec2 a = poly.points[(k + n - 1) % n], b = poly.points[k], c = poly.points[(k + 1) % n];
        if (OrientSign(a, b, c) != 0) continue;
        const bool sameSide = (a.x != b.x) ? ((a.x < b.x) == (c.x < b.x)) : ((a.y < b.y) == (c.y < b.y));
        if (sameSide) {
            return "polygon edges " + std::to_string(poly.source[(k + n - 1) % n]) + " and " +
                   std::to_string(poly.source[k]) + " fold back over each other at corner " +
                   std::to_string(poly.source[k]) + " " + Format(b);
        }
    }
    // Sweep over edges sorted by left end: only edges whose x ranges overlap are tested. Of several faults
    // the one of the lowest-numbered edge pair is reported, the same whatever the sort did.
    std::vector<int> order(n);
    std::vector<double> minX(n), maxX(n);
    for (int k = 0; k < n; ++k) {
        order[k] = k;
        minX[k] = std::min(poly.points[k].x, poly.points[(k + 1) % n].x);
        maxX[k] = std::max(poly.points[k].x, poly.points[(k + 1) % n].x);
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) { return minX[a] < minX[b]; });
    std::pair<int, int> worst{n, n};
    std::string error;
    for (int a = 0; a < n; ++a) {
        for (int b = a + 1; b < n && minX[order[b]] <= maxX[order[a]]; ++b) {
            const int i = std::min(order[a], order[b]), j = std::max(order[a], order[b]);
            if (j - i == 1 || (i == 0 && j == n - 1) || std::pair{i, j} > worst) continue;
            std::string fault = CheckEdgePair(poly, i, j);
            if (fault.empty()) continue;
            worst = {i, j};
            error = std::move(fault);
        }
    }
    return error;
}

// ---- triangulation ----------------------------------------------------------------------------

bool InClosedTriangle(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c, glm::dvec2 p) {
    return OrientSign(a, b, p) >= 0 && OrientSign(b, c, p) >= 0 && OrientSign(c, a, p) >= 0;
}

// Ear clipping over a validated polygon. An ear tip must be strictly convex and its triangle must hold no
// other corner, not even on its border: that keeps every triangle's area positive, and a simple polygon
// always has such an ear. Only corners that are not strictly convex can lie in an ear, so only those are
// tested.
bool ClipEars(const std::vector<glm::dvec2>& p, std::vector<std::array<int, 3>>& triangles) {
    const int n = static_cast<int>(p.size());
    int lowest = 0;
    for (int k = 1; k < n; ++k) {
        if (p[k].y < p[lowest].y || (p[k].y == p[lowest].y && p[k].x < p[lowest].x)) lowest = k;
    }
    // The lowest corner is strictly convex, so its turn gives the winding.
    const bool ccw = OrientSign(p[(lowest + n - 1) % n], p[lowest], p[(lowest + 1) % n]) > 0;
    std::vector<int> next(n), prev(n);
    for (int k = 0; k < n; ++k) {
        const int up = (k + 1) % n, down = (k + n - 1) % n;
        next[k] = ccw ? up : down;
        prev[k] = ccw ? down : up;
    }
    std::vector<char> convex(n), alive(n, 1);
    std::vector<int> concave;
    for (int k = 0; k < n; ++k) {
        convex[k] = OrientSign(p[prev[k]], p[k], p[next[k]]) > 0;
        if (!convex[k]) concave.push_back(k);
    }
    auto isEar = [&](int v) {
        if (!convex[v]) return false;
        const int u = prev[v], w = next[v];
        for (int r : concave) {
            if (!alive[r] || convex[r] || r == u || r == w) continue;
            if (InClosedTriangle(p[u], p[v], p[w], p[r])) return false;
        }
        return true;
    };

    triangles.reserve(n - 2);
    int remaining = n;
    int v = lowest;
    int misses = 0;
    while (remaining > 3) {
        if (!isEar(v)) {
            v = next[v];
            if (++misses > remaining) return false;
            continue;
        }
        const int u = prev[v], w = next[v];
        triangles.push_back({u, v, w});
        alive[v] = 0;
        next[u] = w;
        prev[w] = u;
        --remaining;
        // Clipping only ever sharpens the neighbours' corners, so the concave list only shrinks.
        convex[u] = OrientSign(p[prev[u]], p[u], p[w]) > 0;
        convex[w] = OrientSign(p[u], p[w], p[next[w]]) > 0;
        std::erase_if(concave, [&](int r) { return !alive[r] || convex[r]; });
        v = w;
        misses = 0;
    }
    triangles.push_back({prev[v], v, next[v]});
    return true;
}

// Lawson flips until every diagonal is locally Delaunay; polygon edges are the constraints and have no
// twin. Flips happen only on a strict incircle sign, so exact predicates guarantee termination.
void FlipToDelaunay(const std::vector<glm::dvec2>& p, std::vector<std::array<int, 3>>& tris) {
    const int count = static_cast<int>(tris.size());
    std::vector<int> twin(3 * count, -1);
    std::vector<std::pair<uint64_t, int>> edges;
    edges.reserve(3 * count);
    for (int t = 0; t < count; ++t) {
        for (int e = 0; e < 3; ++e) {
            const uint32_t a = tris[t][e], b = tris[t][(e + 1) % 3];
            edges.push_back({(uint64_t{std::min(a, b)} << 32) | std::max(a, b), 3 * t + e});
        }
    }
    std::sort(edges.begin(), edges.end());
    std::vector<int> pending;
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        if (edges[k].first != edges[k + 1].first) continue;
        twin[edges[k].second] = edges[k + 1].second;
        twin[edges[k + 1].second] = edges[k].second;
        pending.push_back(edges[k].second);
        ++k;
    }

    while (!pending.empty()) {
        const int he = pending.back();
        pending.pop_back();
        const int tw = twin[he];
        if (tw < 0) continue;
        const int k = he / 3, i = he % 3, m = tw / 3, j = tw % 3;
        const int a = tris[k][i], b = tris[k][(i + 1) % 3], c = tris[k][(i + 2) % 3];
        const int d = tris[m][(j + 2) % 3];
        if (InCircleSign(p[a], p[b], p[c], p[d]) <= 0) continue;
        if (OrientSign(p[a], p[d], p[c]) <= 0 || OrientSign(p[d], p[b], p[c]) <= 0) continue;
        const int tbc = twin[3 * k + (i + 1) % 3], tca = twin[3 * k + (i + 2) % 3];
        const int tad = twin[3 * m + (j + 1) % 3], tdb = twin[3 * m + (j + 2) % 3];
        tris[k] = {a, d, c};
        tris[m] = {d, b, c};
        const int links[6][2] = {{3 * k, tad}, {3 * k + 1, 3 * m + 2}, {3 * k + 2, tca},
                                 {3 * m, tdb}, {3 * m + 1, tbc},       {3 * m + 2, 3 * k + 1}};
        for (const auto& link : links) {
            twin[link[0]] = link[1];
            if (link[1] >= 0) twin[link[1]] = link[0];
        }
        for (int outer : {3 * k, 3 * k + 2, 3 * m, 3 * m + 1}) {
            if (twin[outer] >= 0) pending.push_back(outer);
        }
    }
}

} // namespace

int OrientSign(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c) {
    const double left = (a.x - c.x) * (b.y - c.y);
    const double right = (a.y - c.y) * (b.x - c.x);
    const double det = left - right;
    // Terms of opposite sign, or a zero term, cannot cancel: the rounded sign is already the exact one.
    double magnitude;
    if (left > 0.0) {
        if (right <= 0.0) return (det > 0.0) - (det < 0.0);
        magnitude = left + right;
    } else if (left < 0.0) {
        if (right >= 0.0) return (det > 0.0) - (det < 0.0);
        magnitude = -left - right;
    } else {
        return (det > 0.0) - (det < 0.0);
    }
    const double bound = kOrientErrBound * magnitude;
    if (det > bound) return 1;
    if (-det > bound) return -1;
    return OrientExact(a, b, c);
}

int InCircleSign(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c, glm::dvec2 d) {
    const double adx = a.x - d.x, ady = a.y - d.y;
    const double bdx = b.x - d.x, bdy = b.y - d.y;
    const double cdx = c.x - d.x, cdy = c.y - d.y;
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double alift = adx * adx + ady * ady;
    const double blift = bdx * bdx + bdy * bdy;
    const double clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    const double permanent = (std::abs(bdxcdy) + std::abs(cdxbdy)) * alift +
                             (std::abs(cdxady) + std::abs(adxcdy)) * blift +
                             (std::abs(adxbdy) + std::abs(bdxady)) * clift;
    const double bound = kInCircleErrBound * permanent;
    if (det > bound) return 1;
    if (-det > bound) return -1;
    return InCircleExact(a, b, c, d);
}

bool IsSimplePolygon(std::span<const glm::vec2> contour, std::string* why) {
    CleanPolygon poly;
    std::string error = Validate(contour, poly);
    if (why) *why = error;
    return error.empty();
}

TriangulationResult TriangulatePolygon(std::span<const glm::vec2> contour) {
    TriangulationResult result;
    CleanPolygon poly;
    result.error = Validate(contour, poly);
    if (!result.Ok()) return result;
    if (!ClipEars(poly.points, result.triangles)) {
        // Unreachable for a polygon that passed validation; refuse rather than hand out a partial mesh.
        result.triangles.clear();
        result.error = "polygon could not be triangulated (no ear found)";
        return result;
    }
    FlipToDelaunay(poly.points, result.triangles);
    result.points.reserve(poly.points.size());
    for (const glm::dvec2& point : poly.points)
        result.points.emplace_back(point);
    return result;
}

} // namespace engine
