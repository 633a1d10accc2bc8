#pragma once
// The world's renderer: knows the enabled cameras and renderers (they register themselves), and
// each frame draws every camera by depth, then the overlays (the UI canvas), then presents.
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gfx.h"
#include "engine/render/renderers.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class RenderModule;

namespace detail {
struct OverlayList;
}

/// Keeps an overlay registered while it lives (move-only). Destroy or Reset() it to remove the
/// overlay; safe after the module is gone.
class [[nodiscard]] OverlayHandle {
public:
    OverlayHandle() = default;
    OverlayHandle(OverlayHandle&& o) noexcept;
    OverlayHandle& operator=(OverlayHandle&& o) noexcept;
    OverlayHandle(const OverlayHandle&) = delete;
    OverlayHandle& operator=(const OverlayHandle&) = delete;
    ~OverlayHandle() { Reset(); }

    void Reset();
    explicit operator bool() const { return m_Id != 0 && !m_List.expired(); }

private:
    friend class RenderModule;
    OverlayHandle(std::weak_ptr<detail::OverlayList> list, int id) : m_List(std::move(list)), m_Id(id) {}
    std::weak_ptr<detail::OverlayList> m_List;
    int m_Id = 0;
};

/// Counts of the last drawn frame.
struct RenderStats {
    int cameras = 0;   ///< cameras drawn (into textures and onto the screen)
    int renderers = 0; ///< renderer draws (one per renderer per camera that sees it)
    int culled = 0;    ///< renderers a camera skipped: layer not in its mask, or outside its clip planes
};

class RenderModule : public WorldModule {
public:
    RenderModule();
    ~RenderModule() override;
    /// The module of `w`, added on first use.
    static RenderModule& Of(World& w) { return *w.GetOrAddModule<RenderModule>(); }

    /// The device to draw with (not owned; must outlive its use here). Null: Render draws nothing,
    /// everything else keeps working (game-logic tests never draw).
    void SetDevice(GfxDevice* device) { m_Device = device; }
    GfxDevice* Device() const { return m_Device; }
    /// Whether Render ends by presenting the frame (default true).
    void SetPresentEachFrame(bool present) { m_Present = present; }
    /// Whether Render draws at all each frame (default true). Headless runs keep a device for
    /// screenshots and pictures taken on demand but draw no frame nobody sees.
    void SetDrawEachFrame(bool draw) { m_DrawEachFrame = draw; }

    /// Adds a draw called after every camera each frame, onto the screen with the whole screen as
    /// viewport; lower `order` first, equal orders in the order added. The UI canvas draws here.
    /// The overlay stays while the handle lives. `draw` must not add or remove renderers.
    OverlayHandle AddOverlay(std::function<void(GfxDevice&)> draw, int order = 0);

    /// Draws the frame now (cameras into their textures, cameras onto the screen, overlays) without
    /// presenting. Nothing without a device.
    void DrawFrame();
    /// Draws the world as it is now (DrawFrame) and saves it as a PNG at `path`, folders made as
    /// needed; works headless and in a window, between frames or inside one. False, with a warning,
    /// without a device or when the file cannot be written.
    bool Screenshot(const std::string& path);
    /// Draws `cam` into its target texture now, enabled or not (a camera kept off films only when
    /// asked, so it costs nothing per frame). The screen's target and viewport are left as they were
    /// found. False, quietly, without a device or a target texture; false, with a warning, when the
    /// target cannot be made.
    bool DrawToTexture(Camera& cam);

    /// The enabled camera tagged "MainCamera", else the first enabled one; null when none.
    Camera* MainCamera() const;
    /// Enabled cameras in the order they were enabled.
    const std::vector<Camera*>& Cameras() const { return m_Cameras; }
    /// Enabled renderers of active objects (unordered).
    const std::vector<Renderer*>& Renderers() const { return m_Renderers; }
    const RenderStats& Stats() const { return m_Stats; }

    void Render(World& w) override;
    void OnSceneClear(World& w) override;
    /// After every other module: the UI module's own work is done by the time the overlays run.
    int Order() const override { return 1000; }

    // Called by Camera and Renderer from OnEnable / OnDisable.
    void AddCamera(Camera* c);
    void RemoveCamera(Camera* c);
    void AddRenderer(Renderer* r);
    void RemoveRenderer(Renderer* r);

private:
    struct DrawItem {
        int queue;
        float depth;
        int order;
        SceneObject::DepthTie tie;
        uint64_t sequence;
        Renderer* renderer;
    };
    void DrawCamera(Camera& cam, glm::ivec2 targetSize);
    void Detach();

    GfxDevice* m_Device = nullptr;
    bool m_Present = true;
    bool m_DrawEachFrame = true;
    uint64_t m_NextSequence = 1;

    std::vector<Camera*> m_Cameras;
    std::vector<Renderer*> m_Renderers;
    std::shared_ptr<detail::OverlayList> m_Overlays;

    // Per-frame scratch, kept to avoid allocating.
    std::vector<Camera*> m_SortedCameras;
    std::vector<DrawItem> m_Items;
    DrawContext m_Context;
    RenderStats m_Stats;
};

} // namespace engine
