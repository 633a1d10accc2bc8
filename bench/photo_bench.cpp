// The photo corner of the real "Game" scene (floor 3): the frame a photo is taken in (the corner's
// camera drawn into its picture, read back and copied into the photo's own texture, the print made),
// and the resident size after fifty photos. build/kivo_bench --benchmark_filter=Photo
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/platform/headless.h"
#include "engine/render/gfx.h"
#include "engine/render/render_module.h"
#include "engine/scene/scene_manager.h"
#include "game/frontend/main_menu.h"
#include "game/photo/photo_corner.h"

namespace {

using namespace engine;

constexpr int kPhotos = 50;

/// Resident set size of this process in bytes (Linux), 0 when it cannot be read.
size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

struct Corner {
    std::unique_ptr<HeadlessRuntime> runtime;
    std::unique_ptr<GfxDevice> device;
    kivo::PhotoCamera* camera = nullptr;

    ~Corner() {
        runtime.reset();
        device.reset();
        AssetDatabase::ClearCache();
    }
    World& W() { return runtime->GetWorld(); }

    bool Enter(benchmark::State& state) {
        LogCapture::SetEcho(false);
        if (!EnsureSdlInitialised(false)) {
            state.SkipWithError("no SDL");
            return false;
        }
        runtime = std::make_unique<HeadlessRuntime>();
        device = GfxDevice::CreateHeadless(1280, 720);
        RenderModule::Of(W()).SetDevice(device.get());
        RenderModule::Of(W()).SetDrawEachFrame(false);
        if (!SceneManager::Of(W()).LoadSceneNow("Game")) {
            state.SkipWithError("cannot load the Game scene");
            return false;
        }
        runtime->StepFrames(2);
        SceneObject* menu = W().Find("Menu");
        auto* intro = menu ? menu->GetComponent<kivo::Intro>() : nullptr;
        if (!intro) {
            state.SkipWithError("Game has no Menu/Intro");
            return false;
        }
        intro->LoadLevel(3, true);
        runtime->StepSeconds(2);
        SceneObject* cam = W().Find("House/Floor3/PhotoCorner/PhotoCamera");
        camera = cam ? cam->GetComponent<kivo::PhotoCamera>() : nullptr;
        if (!camera) state.SkipWithError("no photo camera on floor 3");
        return camera != nullptr;
    }
};

/// The photo's frame: what CreatePhoto adds to the frame it runs in (film, read-back, copy, print).
void BM_PhotoTaken(benchmark::State& state) {
    Corner c;
    if (!c.Enter(state)) return;
    // The first photo makes the render target and puts the corner's pictures on the device; in a
    // window the screen has done that long before anyone taps the camera.
    c.camera->CreatePhoto();
    c.runtime->StepFrame();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(c.camera->CreatePhoto());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        c.runtime->StepFrame(); // the limiter's removals land
    }
}
BENCHMARK(BM_PhotoTaken)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

/// Fifty photos, each followed by a second of play: the resident size before and after (counters in MB).
void BM_PhotoFiftyResident(benchmark::State& state) {
    Corner c;
    if (!c.Enter(state)) return;
    for (int i = 0; i < 5; ++i) c.camera->CreatePhoto(); // first use: the render target, the print's art
    c.runtime->StepSeconds(1);
    const size_t before = ResidentBytes();
    for (auto _ : state) {
        for (int i = 0; i < kPhotos; ++i) {
            c.camera->CreatePhoto();
            c.runtime->StepSeconds(1);
        }
    }
    const size_t after = ResidentBytes();
    state.counters["rss_before_MB"] = double(before) / (1 << 20);
    state.counters["rss_after_MB"] = double(after) / (1 << 20);
    state.counters["photos_kept"] = c.camera->LiveCount();
}
BENCHMARK(BM_PhotoFiftyResident)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
