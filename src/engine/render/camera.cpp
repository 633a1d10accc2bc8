/*
 * Converts between world space, viewport fractions and target pixels for an orthographic camera,
 * and joins or leaves the world's RenderModule as the camera is enabled or disabled. World
 * conversions use the owner's rotation and position with the shape of the pixel rectangle cut from
 * the target. Screen and world points meet in viewport fractions, so the two-step conversions stay
 * inverses of each other. Projection folds the same mapping into affine coefficients for drawing,
 * but with y down and measured from the viewport's own corner.
 */
#include "engine/render/camera.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/render_module.h"

#include <algorithm>
#include <cmath>

namespace engine {

KIVO_COMPONENT(Camera);

void Camera::Fields(FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_OrthographicSize);
    KIVO_FIELD(v, m_Rect);
    KIVO_FIELD(v, m_Depth);
    KIVO_FIELD(v, m_CullingMask);
    KIVO_FIELD(v, m_BackgroundColor);
    KIVO_FIELD(v, m_ClearFlags);
    KIVO_FIELD(v, m_NearClipPlane);
    KIVO_FIELD(v, m_FarClipPlane);
    KIVO_FIELD(v, m_TargetTexture);
}

Camera* Camera::Main() {
    World* w = World::Current();
    RenderModule* m = w ? w->GetModule<RenderModule>() : nullptr;
    return m ? m->MainCamera() : nullptr;
}

// The static empty list gives the returned reference something to point at when there is no world
// or render module.
const std::vector<Camera*>& Camera::AllCameras() {
    static const std::vector<Camera*> none;
    World* w = World::Current();
    RenderModule* m = w ? w->GetModule<RenderModule>() : nullptr;
    return m ? m->Cameras() : none;
}

void Camera::OnEnable() {
    if (World* w = GetWorld()) w->GetOrAddModule<RenderModule>()->AddCamera(this);
}

void Camera::OnDisable() {
    if (m_Module) m_Module->RemoveCamera(this);
}

// The floor of 1 keeps a screen that has no size yet from giving an empty target.
glm::ivec2 Camera::TargetSize() const {
    if (const RenderTexture* rt = TargetTexture()) return {rt->Width(), rt->Height()};
    World* w = GetWorld();
    if (!w) w = World::Current();
    if (!w) return {1280, 720};
    const InputState& in = w->GetInput();
    return {std::max(1, in.screenWidth), std::max(1, in.screenHeight)};
}

// Rounds the edges, not the width, so viewports that share an edge meet without a gap. On a 1280
// wide target, x 0.5 with width 0.75 ends at 1.25, is clamped to 1, and gives pixels 640 to 1280.
Rect Camera::PixelRectFor(glm::ivec2 size) const {
    const float x0 = std::clamp(m_Rect.x, 0.0f, 1.0f), y0 = std::clamp(m_Rect.y, 0.0f, 1.0f);
    const float x1 = std::clamp(m_Rect.x + m_Rect.width, 0.0f, 1.0f);
    const float y1 = std::clamp(m_Rect.y + m_Rect.height, 0.0f, 1.0f);
    const float px0 = std::round(x0 * float(size.x)), px1 = std::round(x1 * float(size.x));
    const float py0 = std::round(y0 * float(size.y)), py1 = std::round(y1 * float(size.y));
    return {px0, py0, std::max(0.0f, px1 - px0), std::max(0.0f, py1 - py0)};
}

float Camera::Aspect() const {
    const Rect r = PixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

void Camera::ViewBasis(glm::vec3& right, glm::vec3& up, glm::vec3& forward, glm::vec3& origin) const {
    const glm::quat q = Owner()->Rotation();
    right = q * glm::vec3(1, 0, 0);
    up = q * glm::vec3(0, 1, 0);
    forward = q * glm::vec3(0, 0, 1);
    origin = Owner()->Position();
}

// The fraction 0.5 is the view centre. With size 5 and aspect 1.6 the half width is 8, so x = 1
// lands 8 units to the right of the origin.
glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& vp) const {
    glm::vec3 right, up, forward, origin;
    ViewBasis(right, up, forward, origin);
    const float hh = m_OrthographicSize, hw = HalfWidth();
    return origin + right * ((vp.x - 0.5f) * 2.0f * hw) + up * ((vp.y - 0.5f) * 2.0f * hh) + forward * vp.z;
}

// Dot products undo ViewportToWorldPoint because the rotated axes are perpendicular and of unit
// length. A view with no extent answers 0.5 instead of dividing by zero.
glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec3 right, up, forward, origin;
    ViewBasis(right, up, forward, origin);
    const glm::vec3 d = world - origin;
    const float hh = m_OrthographicSize, hw = HalfWidth();
    const float vx = hw > 0 ? glm::dot(d, right) / (2.0f * hw) + 0.5f : 0.5f;
    const float vy = hh > 0 ? glm::dot(d, up) / (2.0f * hh) + 0.5f : 0.5f;
    return {vx, vy, glm::dot(d, forward)};
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& s) const {
    const Rect r = PixelRect();
    return {r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& vp) const {
    const Rect r = PixelRect();
    return {r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Ray Camera::ViewportPointToRay(const glm::vec3& vp) const {
    Ray ray;
    ray.origin = ViewportToWorldPoint({vp.x, vp.y, m_NearClipPlane});
    ray.direction = Owner()->Rotation() * glm::vec3(0, 0, 1);
    return ray;
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

// Takes the target size as an argument, so the result does not depend on TargetSize().
ViewProjection Camera::Projection(glm::ivec2 targetSize) const {
    glm::vec3 right, up, forward, origin;
    ViewBasis(right, up, forward, origin);
    const Rect r = PixelRectFor(targetSize);
    ViewProjection p;
    // Square pixels: the same scale across and up (width / (2 * half width) == height / (2 * half height)).
    const float k = m_OrthographicSize > 0 ? r.height / (2.0f * m_OrthographicSize) : 0.0f;
    p.pixelsPerUnit = k;
    p.ax = right * k;
    // The offsets put the camera's origin at the viewport centre. At height 720 and size 5, k is
    // 72, so a point one unit above the origin lands at y = 360 - 72 = 288.
    p.bx = r.width * 0.5f - glm::dot(p.ax, origin);
    p.ay = -up * k;
    p.by = r.height * 0.5f - glm::dot(p.ay, origin);
    p.az = forward;
    p.bz = -glm::dot(forward, origin);
    return p;
}

} // namespace engine
