// One frame of the real house (the "Game" scene, entered through the menu's level select) on its
// busiest floor: the update half without a device, with a finger swiping; and the draw half through
// the scene renderer against bare SDL_RenderGeometry calls of the same quads. Software renderer
// always; a window when a display exists (xvfb-run -a -s "-screen 0 1280x720x24"
// build/kivo_bench --benchmark_filter=House).
#include "bench_support.h"

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/platform/headless.h"
#include "engine/render/render_module.h"
#include "engine/scene/scene_manager.h"
#include "game/frontend/main_menu.h"
#include "game/world/camera_controll.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;

/// The house as a player enters it: "Game" loaded, a floor chosen in the level select, the fade over,
/// the camera at the floor's middle.
struct House {
    std::unique_ptr<HeadlessRuntime> runtime;
    kivo::CameraControll* control = nullptr;
    Ref<SceneObject> gui; // the house's GUI (Intro::AppGui)

    House() = default;
    House(const House&) = delete;
    House& operator=(const House&) = delete;
    /// The scene's textures go while the device they are bound to still lives.
    ~House() {
        runtime.reset();
        AssetDatabase::ClearCache();
    }

    World& W() { return runtime->GetWorld(); }

    bool Enter(benchmark::State& state, int floor) {
        runtime = std::make_unique<HeadlessRuntime>();
        World& w = W();
        if (!SceneManager::Of(w).LoadSceneNow("Game")) {
            state.SkipWithError("cannot load the Game scene");
            return false;
        }
        runtime->StepFrames(2);
        SceneObject* menu = w.Find("Menu");
        auto* intro = menu ? menu->GetComponent<kivo::Intro>() : nullptr;
        SceneObject* controlObj = w.Find("House/App/CameraControll");
        control = controlObj ? controlObj->GetComponent<kivo::CameraControll>() : nullptr;
        if (!intro || !control) {
            state.SkipWithError("Game has no Menu/Intro or House/App/CameraControll");
            return false;
        }
        gui = intro->AppGui;
        intro->LoadLevel(floor, false);
        runtime->StepSeconds(2); // the fade to the house
        if (!w.Find("House")->ActiveInHierarchy() || control->GetFloor() != floor) {
            state.SkipWithError(("the house did not open on floor " + std::to_string(floor)).c_str());
            return false;
        }
        ToFloorMiddle();
        return true;
    }

    int Floors() const { return int(control->m_FloorRects.size()); }

    /// Rides to `floor` at once and puts the camera at its middle.
    void GoTo(int floor) {
        control->FastElevatorSwitch(floor);
        ToFloorMiddle();
    }

    void ToFloorMiddle() {
        if (Camera* cam = control->GetCamera()) {
            const Rect r = control->GetCurrentFloorRect();
            glm::vec3 p = cam->Owner()->Position();
            p.x = r.x + r.width / 2;
            cam->Owner()->SetPosition(p);
        }
        runtime->StepFrames(2); // newly active objects start; tweens settle
    }

    /// Renderers in view with the camera as far left as a swipe takes it, a quarter, the middle, three
    /// quarters and as far right; leaves the camera at the right.
    std::string AlongTheFloor() {
        std::string out;
        Camera* cam = control->GetCamera();
        const Rect r = control->GetCurrentFloorRect();
        glm::vec3 p = cam->Owner()->Position();
        const float lo = control->LimitPosition({r.x, p.y, p.z}, false).x;
        const float hi = control->LimitPosition({r.x + r.width, p.y, p.z}, false).x;
        for (int i = 0; i <= 4; ++i) {
            p.x = lo + (hi - lo) * float(i) / 4;
            cam->Owner()->SetPosition(p);
            out += (i ? " / " : "") + std::to_string(VisibleRenderers());
        }
        return out;
    }

    /// Enabled renderers the main camera draws: layer in its mask, within its clip planes, and their
    /// box on the screen.
    int VisibleRenderers() {
        RenderModule& rm = RenderModule::Of(W());
        Camera* cam = rm.MainCamera();
        if (!cam) return 0;
        const glm::ivec2 size{W().GetInput().screenWidth, W().GetInput().screenHeight};
        const ViewProjection proj = cam->Projection(size);
        int n = 0;
        for (Renderer* r : rm.Renderers())
            if (Sees(*cam, proj, size, *r)) ++n;
        return n;
    }

    static bool Sees(const Camera& cam, const ViewProjection& proj, glm::ivec2 size, const Renderer& r) {
        if (!cam.DrawsLayer(r.Owner()->Layer())) return false;
        const float depth = proj.Depth(r.Owner()->Position());
        if (depth < cam.m_NearClipPlane || depth > cam.m_FarClipPlane) return false;
        const Bounds b = r.GetBounds();
        const glm::vec3 lo = b.Min(), hi = b.Max();
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (int k = 0; k < 8; ++k) {
            const glm::vec2 p = proj.Project({k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z});
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        return x1 >= 0 && y1 >= 0 && x0 <= float(size.x) && y0 <= float(size.y);
    }
};

struct FloorChoice {
    int floor = -1;
    std::vector<int> visible;       // per floor, from its middle
    std::vector<int> enabled;       // per floor: every enabled renderer, seen or not
    std::vector<std::string> along; // per floor: in view from the left end to the right end
    std::string error;
};

/// The floor with the most renderers in view from its middle, found once.
const FloorChoice& ChooseFloor(benchmark::State& state) {
    static FloorChoice choice = [&state] {
        FloorChoice c;
        House h;
        if (!h.Enter(state, 0)) {
            c.error = "cannot enter the house";
            return c;
        }
        for (int f = 0; f < h.Floors(); ++f) {
            h.GoTo(f);
            c.visible.push_back(h.VisibleRenderers());
            c.enabled.push_back(int(RenderModule::Of(h.W()).Renderers().size()));
            c.along.push_back(h.AlongTheFloor());
            h.ToFloorMiddle();
        }
        c.floor = int(std::max_element(c.visible.begin(), c.visible.end()) - c.visible.begin());
        for (size_t f = 0; f < c.visible.size(); ++f)
            std::fprintf(stderr,
                         "house floor %zu: %d renderers in view from the middle, %d enabled; along it %s\n",
                         f, c.visible[f], c.enabled[f], c.along[f].c_str());
        std::fprintf(stderr, "benchmarked floor %d\n", c.floor);
        return c;
    }();
    return choice;
}

bool EnterBusiestFloor(benchmark::State& state, House& h) {
    const FloorChoice& c = ChooseFloor(state);
    if (c.floor < 0) {
        if (!state.error_occurred()) state.SkipWithError(c.error.c_str());
        return false;
    }
    if (!h.Enter(state, c.floor)) return false;
    state.counters["floor"] = c.floor;
    state.counters["renderers_in_view"] = c.visible[size_t(c.floor)];
    return true;
}

// ---- update --------------------------------------------------------------------------------------

void BM_HouseFrame_Update(benchmark::State& state) {
    House h;
    if (!EnterBusiestFloor(state, h)) return;
    World& w = h.W();
    RenderModule::Of(w).SetDevice(nullptr);
    InputState& in = w.GetInput();
    // A finger on the floor: down, swiping left and right for 1.5 s, up, then 0.5 s of glide.
    const glm::vec2 at{float(in.screenWidth) / 2, float(in.screenHeight) * 0.4f};
    constexpr int kCycle = 120, kLift = 90;
    int64_t frame = 0;
    SceneObject* camera = h.control->GetCamera()->Owner();
    float lo = camera->Position().x, hi = lo;
    for (auto _ : state) {
        const int t = int(frame++ % kCycle);
        const float dx = 240.0f * float(t < 45 ? t : 90 - t) / 45.0f - 120.0f;
        const glm::vec2 p = at + glm::vec2(dx, 0);
        if (t == 0)
            in.tracker.Push({RawTouchEvent::Down, 0, p});
        else if (t < kLift)
            in.tracker.Push({RawTouchEvent::Move, 0, p});
        else if (t == kLift)
            in.tracker.Push({RawTouchEvent::Up, 0, p});
        w.Step(kFrame);
        const float x = camera->Position().x;
        lo = std::min(lo, x), hi = std::max(hi, x);
    }
    // How far the swipe moved the view: shows the camera control did its work.
    state.counters["camera_x_span"] = hi - lo;
    state.counters["renderers_enabled"] = double(RenderModule::Of(w).Renderers().size());
}

// ---- draw ----------------------------------------------------------------------------------------

enum class Path { Ours, OursNoGui, Bare };

struct DrawBench {
    bench::BenchDevice dev; // declared first: outlives the house and its textures
    House house;
    RenderModule* module = nullptr;
    bench::CapturedQuads quads; // what the frame draws, for the bare path

    bool Open(benchmark::State& state, bool windowed, Path path) {
        if (!dev.Open(state, windowed, "house bench")) return false;
        if (windowed && !dev.OnDisplay()) {
            state.SkipWithError("no display (SDL stand-in video driver): run under xvfb-run");
            return false;
        }
        if (!EnterBusiestFloor(state, house)) return false;
        World& w = house.W();
        if (path == Path::OursNoGui) {
            if (SceneObject* g = house.gui.Get()) g->SetActive(false);
            house.runtime->StepFrame();
        }
        const glm::ivec2 size = dev.device->OutputSize();
        w.GetInput().screenWidth = size.x;
        w.GetInput().screenHeight = size.y;
        module = &RenderModule::Of(w);
        module->SetDevice(dev.device.get());
        quads = bench::CaptureMainCameraQuads(*module, *dev.device, size);
        module->DrawFrame(); // binds every texture, warms the caches
        state.SetLabel(dev.Label());
        return true;
    }

    void Frame(Path path) {
        if (path != Path::Bare) {
            module->DrawFrame();
            dev.device->Present();
        } else {
            bench::DrawBareRuns(dev, quads.runs, quads.verts, quads.indices);
        }
    }
};

void RunDraw(benchmark::State& state, bool windowed, Path path) {
    DrawBench b;
    if (!b.Open(state, windowed, path)) return;
    b.Frame(path);
    b.dev.device->ResetStats();
    for (auto _ : state)
        b.Frame(path);
    const double frames = double(state.iterations());
    if (path != Path::Bare) {
        state.counters["draw_calls/frame"] = double(b.dev.device->Stats().drawCalls) / frames;
        state.counters["quads/frame"] = double(b.dev.device->Stats().submissions) / frames;
        state.counters["renderers_drawn"] = double(b.module->Stats().renderers);
        state.counters["cameras"] = double(b.module->Stats().cameras);
    } else {
        state.counters["draw_calls/frame"] = double(b.quads.runs.size());
        state.counters["quads/frame"] = double(b.quads.verts.size() / 4);
        state.counters["uncaptured"] = b.quads.uncaptured;
    }
}

void BM_HouseFrame_Draw(benchmark::State& s) {
    RunDraw(s, false, Path::Ours);
}
void BM_HouseFrame_DrawNoGui(benchmark::State& s) {
    RunDraw(s, false, Path::OursNoGui);
}
void BM_HouseFrame_DrawBare(benchmark::State& s) {
    RunDraw(s, false, Path::Bare);
}
void BM_HouseFrame_DrawWindow(benchmark::State& s) {
    RunDraw(s, true, Path::Ours);
}
void BM_HouseFrame_DrawWindowNoGui(benchmark::State& s) {
    RunDraw(s, true, Path::OursNoGui);
}
void BM_HouseFrame_DrawWindowBare(benchmark::State& s) {
    RunDraw(s, true, Path::Bare);
}

BENCHMARK(BM_HouseFrame_Update)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HouseFrame_Draw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HouseFrame_DrawNoGui)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HouseFrame_DrawBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HouseFrame_DrawWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HouseFrame_DrawWindowNoGui)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HouseFrame_DrawWindowBare)->Unit(benchmark::kMillisecond);

} // namespace
