#pragma once
// Orthographic cameras. They look along +z (smaller z is nearer and drawn in front); screen pixels
// have the origin at the bottom-left corner and y up; viewport rectangles are fractions of the screen.
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/types.h"
#include "engine/render/bounds.h"
#include "engine/render/render_texture.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class RenderModule;

enum class CameraClearFlags {
    SolidColor = 0, ///< fill the viewport with the background colour first
    DepthOnly = 1,  ///< draw over what is there (we keep no depth buffer, so nothing is cleared)
    Nothing = 2,
};

/// World to viewport pixels (origin at the viewport's top-left, y down, as the device draws),
/// plus the depth along the camera's view. Affine, so it is cheap to apply per vertex.
struct ViewProjection {
    glm::vec3 ax{1, 0, 0}, ay{0, -1, 0}, az{0, 0, 1};
    float bx = 0, by = 0, bz = 0;
    float pixelsPerUnit = 1;

    glm::vec2 Project(const glm::vec3& p) const { return {glm::dot(ax, p) + bx, glm::dot(ay, p) + by}; }
    float Depth(const glm::vec3& p) const { return glm::dot(az, p) + bz; }
};

class Camera : public Component {
public:
    /// Half the view height in world units.
    float m_OrthographicSize = 5;
    /// Viewport as fractions of the target (x, y, width, height; bottom-left origin), clamped to 0..1.
    Rect m_Rect{0, 0, 1, 1};
    /// Draw order among cameras: lower first.
    float m_Depth = 0;
    /// Bit n set: objects on layer n are drawn.
    int m_CullingMask = -1;
    Color m_BackgroundColor{0.19f, 0.30f, 0.47f, 1};
    CameraClearFlags m_ClearFlags = CameraClearFlags::SolidColor;
    /// Renderers nearer than this or farther than the far plane (along the view) are not drawn.
    float m_NearClipPlane = 0.3f;
    float m_FarClipPlane = 1000;
    /// When set the camera draws into it instead of the screen.
    AssetRef<RenderTexture> m_TargetTexture;

    void Fields(FieldVisitor& v) override;

    /// The enabled camera of the current world tagged "MainCamera", else the first enabled one; null
    /// when there is none.
    static Camera* Main();
    /// Enabled cameras of the current world in the order they were enabled.
    static const std::vector<Camera*>& AllCameras();

    RenderTexture* TargetTexture() const { return m_TargetTexture.Get(); }
    void SetTargetTexture(std::shared_ptr<RenderTexture> rt) { m_TargetTexture = std::move(rt); }
    bool DrawsLayer(int layer) const {
        return layer >= 0 && layer < 32 && ((uint32_t(m_CullingMask) >> layer) & 1u);
    }

    /// Pixels drawn to: the target texture, else the screen size of the world's input.
    glm::ivec2 TargetSize() const;
    /// The viewport in target pixels (bottom-left origin), rounded to whole pixels.
    Rect PixelRect() const { return PixelRectFor(TargetSize()); }
    Rect PixelRectFor(glm::ivec2 targetSize) const;
    /// Viewport width / height.
    float Aspect() const;
    /// Visible half width in world units.
    float HalfWidth() const { return m_OrthographicSize * Aspect(); }

    /// Screen pixels (x, y) and a distance z in front of the camera to a world point.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    /// World point to screen pixels; z is the distance in front of the camera.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    /// Viewport fractions (0..1 across the camera's rect) and a distance z to a world point.
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
    /// The ray from the near plane through a screen point, along the view direction.
    Ray ScreenPointToRay(const glm::vec3& screen) const;
    Ray ViewportPointToRay(const glm::vec3& viewport) const;

    /// World to viewport pixels for a target of `targetSize` (what the render module draws with).
    ViewProjection Projection(glm::ivec2 targetSize) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderModule;
    // View axes and origin; the camera's scale does not change what it sees.
    void ViewBasis(glm::vec3& right, glm::vec3& up, glm::vec3& forward, glm::vec3& origin) const;

    RenderModule* m_Module = nullptr;
    uint64_t m_Sequence = 0;
};

} // namespace engine
