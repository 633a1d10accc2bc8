#pragma once
// Pieces the drawing and physics benchmarks share: the sprite atlas, the device to draw on, the bare
// SDL drawing, the drifting trigger boxes and bare Box2D doing their job.
#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gfx.h"
#include "engine/render/render_module.h"
#include "engine/render/renderers.h"
#include "engine/render/sprite.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace bench {

constexpr int kScreenW = 1280;
constexpr int kScreenH = 720;
constexpr int kSprites = 1000;
constexpr int kAtlasSize = 512;
constexpr int kAtlasCell = 64; // 8 x 8 cells
constexpr int kAtlasCells = (kAtlasSize / kAtlasCell) * (kAtlasSize / kAtlasCell);
constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
constexpr SDL_Color kBareClear{247, 230, 196, 255};

// ---- drawing ---------------------------------------------------------------------------------------

/// 8 x 8 soft discs, so the alpha blend has real edges.
engine::Image MakeAtlasImage();
/// One sprite per atlas cell, pivot in the middle.
std::vector<std::shared_ptr<engine::Sprite>> MakeAtlasSprites(const std::shared_ptr<engine::Texture2D>& atlas,
                                                              float pixelsPerUnit);

/// How one sprite of the atlas scenes looks: turned in the picture plane, a quarter of them also half
/// about y (mirrored), a random cell, partly transparent.
struct SpriteLook {
    bool mirrored = false;
    float turnDegrees = 0;
    int cell = 0;
    uint8_t alpha = 255;

    glm::vec3 EulerAngles() const { return {0, mirrored ? 180.0f : 0.0f, turnDegrees}; }
};
SpriteLook RandomLook(std::mt19937& rng);

/// A new object at `position` with a SpriteRenderer showing `look`.
engine::SpriteRenderer* AddAtlasSprite(engine::World& world,
                                       const std::vector<std::shared_ptr<engine::Sprite>>& cells,
                                       glm::vec3 position, const SpriteLook& look);

/// Appends the quad the renderer draws for `r` (as `proj` projects it) to `verts` and `indices`.
void AppendSpriteQuad(const engine::ViewProjection& proj, const engine::SpriteRenderer& r,
                      std::vector<SDL_Vertex>& verts, std::vector<int>& indices);

/// A headless software device, or a window of its own with its renderer.
struct BenchDevice {
    SDL_Window* window = nullptr;
    std::unique_ptr<engine::GfxDevice> device;

    BenchDevice() = default;
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;
    ~BenchDevice();
    /// False, with the benchmark skipped and the reason given, when there is no display or renderer.
    bool Open(benchmark::State& state, bool windowed, const char* title);
    /// The renderer's name, and the video driver when windowed.
    std::string Label() const;
    /// False for a window on SDL's stand-in video drivers ("offscreen", "dummy"), which SDL picks
    /// when there is no display: such a window is not what a player sees.
    bool OnDisplay() const;
    /// Ends a frame drawn with bare SDL calls: flushed headless, presented in a window.
    void EndBareFrame() const;
};

/// A world drawing onto a device through one camera ("Main Camera", at z = -10 looking along +z).
struct SpriteStage {
    std::unique_ptr<engine::World> world;
    engine::RenderModule* render = nullptr;
    engine::Camera* camera = nullptr;

    SpriteStage(engine::GfxDevice& device, glm::vec2 cameraAt, float orthographicSize);
    SpriteStage(const SpriteStage&) = delete;
    SpriteStage& operator=(const SpriteStage&) = delete;
    /// Drops the world and the cached assets while the device still lives.
    ~SpriteStage();
};

/// A frame of bare SDL: clear, then the quads, one SDL_RenderGeometry each or all in one call; ended.
void DrawBareQuads(const BenchDevice& dev, SDL_Texture* atlas, std::span<const SDL_Vertex> verts,
                   std::span<const int> indices, bool perQuad);

/// Quads [firstQuad, firstQuad + quads) of a bare frame's vertex list (four corners each, top-left,
/// top-right, bottom-right, bottom-left), all drawn with one texture and blend mode.
struct BareRun {
    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    int firstQuad = 0;
    int quads = 0;
};

/// A frame of bare SDL over several textures: clear, then one SDL_RenderGeometry per run; ended.
/// `indices` is kQuadIndices repeated (offset by 4 per quad) for at least the longest run.
void DrawBareRuns(const BenchDevice& dev, std::span<const BareRun> runs, std::span<const SDL_Vertex> verts,
                  std::span<const int> indices);

/// The sprite quads of a frame, copied out for a bare SDL frame of the same work: in draw order, one
/// run per texture or blend change.
struct CapturedQuads {
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices; // kQuadIndices repeated for the longest run
    std::vector<BareRun> runs;
    int uncaptured = 0; // draws of the frame that are not a plain sprite quad
};

/// The main camera's sprite quads as `module` draws them onto `device` at `size`. Ties in the sort key
/// are broken by the order renderers were enabled, which is not readable from outside, so the
/// renderers are enabled again in the captured order: the module then draws exactly this order.
CapturedQuads CaptureMainCameraQuads(engine::RenderModule& module, engine::GfxDevice& device,
                                     glm::ivec2 size);

// ---- triggers --------------------------------------------------------------------------------------

/// The room the trigger boxes drift over.
constexpr float kRoomWidth = 40, kRoomHeight = 22.5f;

/// Points drifting over the room (about four neighbours per one-unit box), bouncing off the walls.
/// The same seed every time, so two drifts of the same size move alike.
struct Drift {
    std::vector<glm::vec2> pos, vel;
    explicit Drift(int n);
    void Advance();
};

/// Counts the trigger calls its object gets.
class TriggerCounter : public engine::Component {
public:
    int64_t* begins = nullptr;
    int64_t* ends = nullptr;
    void OnTriggerBegin(engine::Collider2D&) override { ++*begins; }
    void OnTriggerEnd(engine::Collider2D&) override { ++*ends; }
};

/// Bare Box2D doing our physics layer's job: one-unit sensor boxes on dynamic bodies, gravity scale 0,
/// no sleeping, a filter admitting only pairs with a sensor, moved with SetTransform, a listener
/// counting begins and ends.
struct BareTriggers : b2ContactFilter, b2ContactListener {
    b2World world{b2Vec2(0, 0)};
    std::vector<b2Body*> bodies;
    std::vector<float> angles; // radians, one per body
    float dt;
    int64_t begins = 0, ends = 0;

    /// Bodies at `positions`, turned by `angles` (radians; none: unturned), then one step.
    BareTriggers(std::span<const glm::vec2> positions, float timeStep, std::vector<float> angles = {});
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return a->IsSensor() || b->IsSensor(); }
    void BeginContact(b2Contact*) override { ++begins; }
    void EndContact(b2Contact*) override { ++ends; }
    void MoveTo(std::span<const glm::vec2> positions);
    void Step() { world.Step(dt, 1, 1); }
};

} // namespace bench
