// A floor full of sprites through the scene renderer (sort + transform + batched draw) against the
// same quads handed straight to SDL_RenderGeometry. Software renderer always; a window when a display
// exists (xvfb-run -a -s "-screen 0 1280x720x24" build/kivo_bench --benchmark_filter=Render).
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_module.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace engine;

constexpr int kScreenW = 1280;
constexpr int kScreenH = 720;
constexpr int kSprites = 1000;
constexpr int kAtlasSize = 512;
constexpr int kCell = 64;
// 720 px / (2 * 3.6) = 100 px per unit, and the atlas cells are 100 px per unit: 64 px on screen.
constexpr float kOrtho = 3.6f;
constexpr float kPpu = 100.0f;

// 8 x 8 soft discs, so the alpha blend has real edges.
Image MakeAtlas() {
    Image atlas = Image::Filled(kAtlasSize, kAtlasSize, {0, 0, 0, 0});
    const SDL_Color palette[] = {{239, 111, 108, 255},
                                 {247, 178, 103, 255},
                                 {127, 179, 213, 255},
                                 {143, 209, 158, 255},
                                 {179, 157, 219, 255}};
    for (int y = 0; y < kAtlasSize; ++y)
        for (int x = 0; x < kAtlasSize; ++x) {
            const int cell = (y / kCell) * (kAtlasSize / kCell) + x / kCell;
            const float dx = float(x % kCell) - kCell / 2.0f + 0.5f,
                        dy = float(y % kCell) - kCell / 2.0f + 0.5f;
            SDL_Color c = palette[cell % 5];
            c.a = uint8_t(
                std::clamp((kCell / 2.0f - 2.0f - std::sqrt(dx * dx + dy * dy)) * 64.0f, 0.0f, 255.0f));
            atlas.Set(x, y, c);
        }
    return atlas;
}

constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};

enum class Path { Module, ModuleMoving, BarePerQuad, BareOneCall };

struct Bench {
    SDL_Window* window = nullptr;
    std::unique_ptr<GfxDevice> device;
    std::unique_ptr<World> world;
    RenderModule* module = nullptr;
    std::vector<SpriteRenderer*> sprites;
    std::vector<glm::vec3> basePositions;
    // The bare path: the very quads the module draws, in its draw order, precomputed once.
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    Texture* atlasTexture = nullptr;

    ~Bench() {
        world.reset();
        AssetDatabase::ClearCache();
        device.reset();
        if (window) SDL_DestroyWindow(window);
    }

    bool Open(benchmark::State& state, bool windowed) {
        LogCapture::SetEcho(false);
        if (!EnsureSdlInitialised(windowed)) {
            state.SkipWithError("no display: run under xvfb-run for the windowed case");
            return false;
        }
        if (windowed) {
            window = SDL_CreateWindow("render bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                      kScreenW, kScreenH, SDL_WINDOW_SHOWN);
            if (!window) {
                state.SkipWithError("cannot open a window");
                return false;
            }
            device = GfxDevice::CreateWindowed(window, /*vsync=*/false);
        } else {
            device = GfxDevice::CreateHeadless(kScreenW, kScreenH);
        }
        if (!device) {
            state.SkipWithError("no renderer");
            return false;
        }
        const glm::ivec2 size = device->OutputSize();
        world = std::make_unique<World>();
        world->MakeCurrent();
        world->GetInput().screenWidth = size.x;
        world->GetInput().screenHeight = size.y;
        module = &RenderModule::Of(*world);
        module->SetDevice(device.get());

        SceneObject* camObj = world->CreateObject("Main Camera");
        camObj->SetPosition({0, 0, -10});
        auto* cam = camObj->AddComponent<Camera>();
        cam->m_OrthographicSize = kOrtho;
        cam->m_BackgroundColor = Color(0.97f, 0.9f, 0.77f, 1);

        auto atlas = Texture2D::FromImage("atlas", MakeAtlas());
        std::vector<std::shared_ptr<Sprite>> cells;
        for (int c = 0; c < 64; ++c) {
            const Rect r{float(c % 8 * kCell), float(c / 8 * kCell), float(kCell), float(kCell)};
            cells.push_back(Sprite::Create("cell" + std::to_string(c), atlas, r, {0.5f, 0.5f}, kPpu));
        }
        std::mt19937 rng(1234);
        const float hw = kOrtho * float(size.x) / float(size.y);
        std::uniform_real_distribution<float> px(-hw, hw), py(-kOrtho, kOrtho), pz(0, 10), turn(0, 360);
        std::uniform_int_distribution<int> cell(0, 63), alpha(128, 255), coin(0, 3);
        for (int i = 0; i < kSprites; ++i) {
            SceneObject* o = world->CreateObject("Sprite");
            const glm::vec3 p{px(rng), py(rng), pz(rng)};
            o->SetPosition(p);
            // Turned in the picture plane; a quarter of them also half about y (mirrored).
            o->SetEulerAngles({0, coin(rng) == 0 ? 180.0f : 0.0f, turn(rng)});
            auto* r = o->AddComponent<SpriteRenderer>();
            r->SetSprite(cells[size_t(cell(rng))]);
            r->m_Color = Color(1, 1, 1, float(alpha(rng)) / 255.0f);
            sprites.push_back(r);
            basePositions.push_back(p);
        }
        module->DrawFrame(); // binds the atlas, warms the caches
        atlasTexture = atlas->Bind(*device);
        BuildBareQuads(*cam, size);
        const char* driver = SDL_GetCurrentVideoDriver();
        state.SetLabel(device->RendererName() + (windowed && driver ? std::string(" on ") + driver : ""));
        return true;
    }

    void BuildBareQuads(const Camera& cam, glm::ivec2 size) {
        const ViewProjection proj = cam.Projection(size);
        std::vector<SpriteRenderer*> order = sprites;
        std::stable_sort(order.begin(), order.end(), [](SpriteRenderer* a, SpriteRenderer* b) {
            return a->Owner()->Position().z > b->Owner()->Position().z;
        });
        for (SpriteRenderer* r : order) {
            const Sprite& s = *r->GetSprite();
            glm::vec2 local[4];
            s.LocalCorners(local);
            const glm::vec4 uv = s.UvBox();
            const float us[4] = {uv.x, uv.z, uv.z, uv.x};
            const float vs[4] = {1 - uv.w, 1 - uv.w, 1 - uv.y, 1 - uv.y};
            const SDL_Color c = ToSdlColor(r->m_Color);
            const int base = int(verts.size());
            for (int k = 0; k < 4; ++k) {
                const glm::vec2 p =
                    proj.Project(glm::vec3(r->Owner()->LocalToWorld() * glm::vec4(local[k], 0, 1)));
                verts.push_back(SDL_Vertex{{p.x, p.y}, c, {us[k], vs[k]}});
            }
            for (int i : kQuad)
                indices.push_back(base + i);
        }
    }

    void Frame(Path path, int64_t tick) {
        SDL_Renderer* sdl = device->Renderer();
        switch (path) {
        case Path::ModuleMoving:
            // Every sprite moves each frame: every cached quad is rebuilt.
            for (size_t i = 0; i < sprites.size(); ++i)
                sprites[i]->Owner()->SetLocalPosition(basePositions[i] +
                                                      glm::vec3(0.001f * float(tick % 100), 0, 0));
            [[fallthrough]];
        case Path::Module:
            module->Render(*world);
            return;
        case Path::BarePerQuad:
            SDL_SetRenderDrawColor(sdl, 247, 230, 196, 255);
            SDL_RenderClear(sdl);
            SDL_SetTextureBlendMode(atlasTexture->Handle(), SDL_BLENDMODE_BLEND);
            for (size_t q = 0; q < verts.size(); q += 4)
                SDL_RenderGeometry(sdl, atlasTexture->Handle(), &verts[q], 4, kQuad, 6);
            break;
        case Path::BareOneCall:
            SDL_SetRenderDrawColor(sdl, 247, 230, 196, 255);
            SDL_RenderClear(sdl);
            SDL_SetTextureBlendMode(atlasTexture->Handle(), SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(sdl, atlasTexture->Handle(), verts.data(), int(verts.size()), indices.data(),
                               int(indices.size()));
            break;
        }
        if (device->IsHeadless())
            SDL_RenderFlush(sdl);
        else
            SDL_RenderPresent(sdl);
    }
};

void RunRender(benchmark::State& state, bool windowed, Path path) {
    Bench bench;
    if (!bench.Open(state, windowed)) return;
    bench.Frame(path, 0);
    bench.device->ResetStats();
    int64_t tick = 0;
    for (auto _ : state)
        bench.Frame(path, ++tick);
    if (path == Path::Module || path == Path::ModuleMoving) {
        state.counters["draw_calls/frame"] =
            benchmark::Counter(double(bench.device->Stats().drawCalls) / double(state.iterations()));
        state.counters["sprites_drawn"] = double(bench.module->Stats().renderers);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
}

void BM_RenderSoftware_Module(benchmark::State& s) {
    RunRender(s, false, Path::Module);
}
void BM_RenderSoftware_ModuleMoving(benchmark::State& s) {
    RunRender(s, false, Path::ModuleMoving);
}
void BM_RenderSoftware_BarePerQuad(benchmark::State& s) {
    RunRender(s, false, Path::BarePerQuad);
}
void BM_RenderSoftware_BareOneCall(benchmark::State& s) {
    RunRender(s, false, Path::BareOneCall);
}
void BM_RenderWindow_Module(benchmark::State& s) {
    RunRender(s, true, Path::Module);
}
void BM_RenderWindow_ModuleMoving(benchmark::State& s) {
    RunRender(s, true, Path::ModuleMoving);
}
void BM_RenderWindow_BarePerQuad(benchmark::State& s) {
    RunRender(s, true, Path::BarePerQuad);
}
void BM_RenderWindow_BareOneCall(benchmark::State& s) {
    RunRender(s, true, Path::BareOneCall);
}

BENCHMARK(BM_RenderSoftware_Module)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderSoftware_ModuleMoving)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderSoftware_BarePerQuad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderSoftware_BareOneCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWindow_Module)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWindow_ModuleMoving)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWindow_BarePerQuad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWindow_BareOneCall)->Unit(benchmark::kMillisecond);

} // namespace
