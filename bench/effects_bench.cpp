// What the mesh tool's subdivision costs: one large four-cornered mesh (a rug filling a third of the
// screen) drawn by the scene renderer, as two triangles and as subdivided six times (8192), plus the
// one-off cost of building the subdivided mesh.
#include "bench_support.h"

#include "engine/core/world.h"
#include "engine/render/render_module.h"
#include "game/props/create_cube.h"

#include <benchmark/benchmark.h>

namespace {

using namespace engine;

constexpr float kOrtho = 3.6f;
const std::array<glm::vec3, 4> kRugCorners = {glm::vec3(-3, -1.5f, 0), glm::vec3(3, -1.5f, 0),
                                              glm::vec3(2, 1.5f, 0), glm::vec3(-2, 1.5f, 0)};

void BM_CubeMeshDraw(benchmark::State& state) {
    bench::BenchDevice dev;
    if (!dev.Open(state, false, "effects bench")) return;
    bench::SpriteStage stage(*dev.device, {0, 0}, kOrtho);
    SceneObject* rug = stage.world->CreateObject("Rug");
    rug->AddComponent<MeshRenderer>();
    rug->AddComponent<MeshFilter>()->SetSharedMesh(
        kivo::BuildCubeMesh(kRugCorners, false, int(state.range(0))));
    stage.render->DrawFrame();
    for (auto _ : state)
        stage.render->DrawFrame();
    state.SetLabel(dev.Label());
}
BENCHMARK(BM_CubeMeshDraw)->Arg(0)->Arg(kivo::kCubeSubdivisions)->Unit(benchmark::kMicrosecond);

void BM_CubeMeshBuild(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(kivo::BuildCubeMesh(kRugCorners, false));
}
BENCHMARK(BM_CubeMeshBuild)->Unit(benchmark::kMicrosecond);

} // namespace
