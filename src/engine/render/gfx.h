#pragma once
// The low-level drawing layer: one SDL_Renderer, batched triangles, render targets, read-back.
#include "engine/render/image_io.h"
#include "engine/render/texture.h"

#include <SDL.h>
#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine {

/// Initialises SDL once (and its video subsystem when `video`). Returns false, with one warning,
/// when video was asked for and cannot start (no display). Headless drawing needs no video.
bool EnsureSdlInitialised(bool video);

/// One corner of a triangle in target pixels (origin top-left, y down) with a straight-alpha colour
/// and a UV in 0..1. Laid out like SDL_Vertex so batches go to SDL without copying.
struct Vertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};

/// Counters since the last ResetStats().
struct GfxStats {
    int drawCalls = 0;      ///< SDL geometry calls issued (one per flushed batch)
    int submissions = 0;    ///< DrawTriangles / DrawQuad calls accepted
    int triangles = 0;      ///< triangles sent to SDL
    int vertices = 0;       ///< vertices sent to SDL
    int targetSwitches = 0; ///< SetTarget calls that changed the target
};

/// Owns an SDL_Renderer and batches what is drawn through it. Main thread only. Textures made on a
/// device must be used with that device alone.
class GfxDevice {
public:
    /// The accelerated renderer of `window` (vsync and render targets asked for). Falls back to SDL's
    /// software renderer for the window with a warning; null, with a warning, when neither works.
    /// The window is not owned and must outlive the device.
    static std::unique_ptr<GfxDevice> CreateWindowed(SDL_Window* window, bool vsync = true);
    /// SDL's software renderer drawing into a width x height surface: needs no display and no
    /// SDL video subsystem. Null, with a warning, for a bad size.
    static std::unique_ptr<GfxDevice> CreateHeadless(int width, int height);

    ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    SDL_Renderer* Renderer() const { return m_Renderer; }
    /// The window drawn to; null headless.
    SDL_Window* Window() const { return m_Window; }
    bool IsHeadless() const { return m_Surface != nullptr; }
    /// SDL's name for the renderer in use ("software", "opengl", ...).
    std::string RendererName() const;

    /// Size of the screen (window drawable or headless surface) in pixels.
    glm::ivec2 OutputSize() const;
    /// Size of the current target: the render target texture, else the screen.
    glm::ivec2 TargetSize() const;

    SDL_Color ClearColor() const { return m_ClearColor; }
    void SetClearColor(SDL_Color color) { m_ClearColor = color; }
    /// Fills the whole current target with the clear colour (viewport and clip do not limit it).
    void Clear();

    /// Flushes and shows the frame; headless, it only makes the surface up to date.
    void Present();

    /// Draws go to `target` (a render target texture) or, for null, to the screen. The viewport and
    /// clip rect reset to the whole new target. A texture that is not a render target is refused
    /// with a warning.
    void SetTarget(Texture* target);
    Texture* Target() const { return m_Target; }

    /// Limits drawing to `rect` of the current target and moves the vertex origin to its corner;
    /// nullopt is the whole target.
    void SetViewport(std::optional<SDL_Rect> rect);
    std::optional<SDL_Rect> Viewport() const { return m_Viewport; }
    /// Cuts drawing to `rect`, in viewport pixels; nullopt turns clipping off.
    void SetClipRect(std::optional<SDL_Rect> rect);
    std::optional<SDL_Rect> ClipRect() const { return m_Clip; }

    /// Queues triangles. `indices` index into `verts` in threes; empty means verts is a plain
    /// triangle list. Consecutive submissions with the same texture and blend become one SDL call.
    /// `tex` may be null for flat colour. Bad indices drop the submission with a warning.
    /// Headless, a mirrored axis-aligned rectangle of two triangles can sample wrongly (an SDL software
    /// blitter fault that DrawQuad works around): draw sprites with DrawQuad.
    void DrawTriangles(Texture* tex, std::span<const Vertex> verts, std::span<const int> indices,
                       BlendMode blend);
    /// Queues one quad. corners[i] gets UV corner i of `uv` in the order top-left, top-right,
    /// bottom-right, bottom-left, so any rotation or mirror of the corners turns the picture with it.
    void DrawQuad(Texture* tex, const glm::vec2 corners[4], const SDL_FRect& uv, SDL_Color color,
                  BlendMode blend);
    /// DrawQuad with the texture's default blend (Alpha for no texture).
    void DrawQuad(Texture* tex, const glm::vec2 corners[4], const SDL_FRect& uv, SDL_Color color);
    void DrawSprite(const SpriteFrame& frame, const glm::vec2 corners[4], SDL_Color color, BlendMode blend) {
        DrawQuad(frame.tex, corners, frame.uv, color, blend);
    }

    /// Sends the pending batch to SDL. Called by every state change, read-back and Present.
    void Flush();

    /// RGBA8 pixels of `rect` of the current target (in target pixels, whatever the viewport), or of
    /// the whole target. Flushes first. Empty, with a warning, when SDL cannot read.
    Image ReadPixels(std::optional<SDL_Rect> rect = std::nullopt);
    /// Writes the current target as a PNG (headless screenshots). False, with a warning, on failure.
    bool SavePng(const std::string& path);

    const GfxStats& Stats() const { return m_Stats; }
    void ResetStats() { m_Stats = {}; }

private:
    friend class Texture;
    GfxDevice() = default;
    void Register(Texture* tex) { m_Textures.insert(tex); }
    void Unregister(Texture* tex);
    /// True the first time `path` fails on this device, so a missing file is reported once.
    bool FirstFailure(const std::string& path) { return m_FailedPaths.insert(path).second; }
    Image ReadTarget(const Texture& target);
    void ClearTarget(Texture& target, SDL_Color color);
    /// The texture the batch will use (white for null), or null when the draw must be skipped.
    Texture* BeginBatch(Texture* tex, BlendMode blend);
    Texture* WhiteTexture();
    void ApplyViewportAndClip();

    SDL_Renderer* m_Renderer = nullptr;
    SDL_Surface* m_Surface = nullptr; // headless only
    SDL_Window* m_Window = nullptr;   // windowed only, not owned
    SDL_Color m_ClearColor{0, 0, 0, 255};
    Texture* m_Target = nullptr;
    std::optional<SDL_Rect> m_Viewport;
    std::optional<SDL_Rect> m_Clip;

    std::unique_ptr<Texture> m_White;
    Texture* m_BatchTexture = nullptr;
    BlendMode m_BatchBlend = BlendMode::Alpha;
    std::vector<Vertex> m_Vertices;
    std::vector<int> m_Indices;
    bool m_GeometryErrorLogged = false;

    GfxStats m_Stats;
    std::unordered_set<Texture*> m_Textures;
    std::unordered_set<std::string> m_FailedPaths;
};

} // namespace engine
