/*
 * Times polygon triangulation on three generated shapes, and the simple-polygon test on one of
 * them, at 16, 64 and 256 corners. The generators list their corners anticlockwise (y up), and the
 * polygon is built once before the timed loop, so only the geometry call and its result are
 * measured. The shape is a template argument, which gives each its own benchmark.
 */
#include "engine/geometry/triangulate.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Every other corner pulled in: half the corners reflex, the usual hard case for ear clipping.
std::vector<glm::vec2> Star(int corners) {
    std::vector<glm::vec2> poly;
    for (int k = 0; k < corners; ++k) {
        const double angle = 2 * std::numbers::pi * k / corners;
        // Even corners lie at radius 10 and odd ones at 6, so strict alternation needs an even
        // count: with 5, corners 4 and 0 would be two outer neighbours.
        const double r = (k % 2 == 0) ? 10.0 : 6.0;
        poly.push_back({static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle))});
    }
    return poly;
}

// Nearly cocircular corners: many incircle tests land close to zero.
std::vector<glm::vec2> Circle(int corners) {
    std::vector<glm::vec2> poly;
    for (int k = 0; k < corners; ++k) {
        const double angle = 2 * std::numbers::pi * k / corners;
        poly.push_back({static_cast<float>(10 * std::cos(angle)), static_cast<float>(10 * std::sin(angle))});
    }
    return poly;
}

// Long teeth on a thin base, with collinear corners all along the base's top.
std::vector<glm::vec2> Comb(int corners) {
    // Every tooth but the last adds four corners; the last adds two to the base's two, so the
    // total is 4 * teeth. Asking for 16 gives 18 / 4 = 4 teeth and 16 corners.
    const int teeth = (corners + 2) / 4;
    std::vector<glm::vec2> poly = {{0, 0}, {2.0f * teeth - 1, 0}};
    for (int i = teeth - 1; i >= 0; --i) {
        poly.push_back({2.0f * i + 1, 20});
        poly.push_back({2.0f * i, 20});
        if (i > 0) {
            poly.push_back({2.0f * i, 1});
            poly.push_back({2.0f * i - 1, 1});
        }
    }
    return poly;
}

template <std::vector<glm::vec2> (*Shape)(int)> void BM_TriangulatePolygon(benchmark::State& state) {
    const std::vector<glm::vec2> poly = Shape(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        engine::TriangulationResult result = engine::TriangulatePolygon(poly);
        benchmark::DoNotOptimize(result.triangles.data());
    }
    // Taken from the polygon, since Comb can only make multiples of four.
    state.counters["corners"] = static_cast<double>(poly.size());
}

void BM_IsSimplePolygonStar(benchmark::State& state) {
    const std::vector<glm::vec2> poly = Star(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::IsSimplePolygon(poly));
}

BENCHMARK_TEMPLATE(BM_TriangulatePolygon, Star)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_TriangulatePolygon, Circle)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_TriangulatePolygon, Comb)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IsSimplePolygonStar)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

} // namespace
