/*
 * Puts objects in depth inside their floor's rectangle, so that what stands lower or further left
 * comes nearer the viewer. OrderObject hands the owner's position to GetOrderedPosition, which
 * searches the floor if asked, keeps the collider inside the rectangle and turns the place of the
 * bottom point into z through DepthOf. SetFloor and EnableOrder write to every OrderedObject on
 * the same owner, so these agree whichever one is asked. Everything depends on the camera service,
 * which holds the floor rectangles; without it positions come back unchanged.
 */
#include "game/interaction/ordered_object.h"

#include "engine/core/registry.h"
#include "engine/physics/collider2d.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"

namespace kivo {

KIVO_COMPONENT(ObjectBottom);
KIVO_COMPONENT(OrderedObject);

namespace {
// Mathf.Clamp's order: the lower bound wins when the bounds cross (a collider wider than the floor).
float ClampLowFirst(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
} // namespace

// At Idle the result runs from -14 in the lower-left corner to 0 in the upper-right one. The
// middle (0.5, 0.5) gives -5 - 2 = -7, and Selected makes that -12. tx and ty are not clamped
// here, so a point outside the rectangle leaves that range.
float DepthOf(float tx, float ty, ZLayer layer) {
    return -10.0f * (1.0f - ty) - 4.0f * (1.0f - tx) - 5.0f * static_cast<float>(layer);
}

// ---- ObjectBottom --------------------------------------------------------------------------------

void ObjectBottom::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Center);
    KIVO_FIELD(v, m_Width);
}

glm::vec3 ObjectBottom::GetCenterPoint() const {
    // The offset is added along the world axes; the owner's rotation and scale play no part.
    return Owner()->Position() + m_Center;
}
glm::vec3 ObjectBottom::GetLeftSidePoint() const {
    return GetCenterPoint() - glm::vec3(m_Width / 2, 0, 0);
}
glm::vec3 ObjectBottom::GetRightSidePoint() const {
    return GetCenterPoint() + glm::vec3(m_Width / 2, 0, 0);
}

glm::vec3 ObjectBottom::GetPointByIndex(int i) const {
    switch (i) {
    case 0:
        return GetLeftSidePoint();
    case 1:
        return GetCenterPoint();
    case 2:
        return GetRightSidePoint();
    default:
        return glm::vec3(0);
    }
}

// ---- OrderedObject -------------------------------------------------------------------------------

void OrderedObject::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_PFloor);
    KIVO_FIELD(v, m_PrivateCameraControll);
    KIVO_FIELD(v, m_PrivateBottom);
    KIVO_FIELD(v, m_CanOrder);
    KIVO_FIELD(v, m_DontUseGravityOnStart);
}

void OrderedObject::SetFloor(int floor) {
    for (OrderedObject* o : Owner()->GetComponents<OrderedObject>())
        o->m_PFloor = floor;
}

CameraControll* OrderedObject::GetCameraControll() {
    // A failed lookup is not remembered: while there is no App or no camera, each call tries
    // again.
    if (!m_PrivateCameraControll && App::_Instance) m_PrivateCameraControll = App::_Instance->m_Camera.Get();
    return m_PrivateCameraControll.Get();
}

ObjectBottom* OrderedObject::GetBottom() {
    if (!m_PrivateBottom) m_PrivateBottom = Owner()->GetComponent<ObjectBottom>();
    return m_PrivateBottom.Get();
}

void OrderedObject::OnStartup() {
    GetCameraControll();
    GetBottom();
    if (m_CanOrder && m_DontUseGravityOnStart) OrderObject(ZLayer::Idle);
}

void OrderedObject::OrderObject(ZLayer layer) {
    Owner()->SetPosition(GetOrderedPosition(Owner()->Position(), layer, m_PFloor));
}

void OrderedObject::EnableOrder(bool value) {
    for (OrderedObject* o : Owner()->GetComponents<OrderedObject>())
        o->m_CanOrder = value;
}

glm::vec3 OrderedObject::GetOrderedPosition(glm::vec3 v, ZLayer layer, int floor) {
    // -1 asks for a new search even when a floor is known. If no rectangle holds v, m_PFloor keeps
    // its old value and is used below.
    if (floor == -1) FindFloor(v);
    CameraControll* cam = GetCameraControll();
    if (!cam) return v; // no house around it
    if (!cam->IsValidFloor(m_PFloor)) {
        // Nothing to order it in; it stays where it is.
        WarnOnce(this, "no floor",
                 "'" + Owner()->Path() + "': outside every floor rectangle (m_Floor " +
                     std::to_string(m_PFloor) + "); not put in depth");
        return v;
    }
    const FloorCorners c = GetCorners(v, m_PFloor);
    const glm::vec3 p = LimitColliderBounds(v, c);
    glm::vec3 center(0);
    if (ObjectBottom* bottom = GetBottom())
        center = bottom->m_Center;
    else
        WarnOnce(this, "no bottom",
                 "'" + Owner()->Path() + "': has no ObjectBottom; its position counts as its bottom");
    // Depth is measured at the bottom point, not at the position, so a tall and a flat object
    // standing on the same spot get the same z. The old z is dropped, so ordering twice does not
    // add up.
    const glm::vec3 b = p + center;
    const float tx = (b.x - c[0].x) / (c[1].x - c[0].x);
    const float ty = (b.y - c[0].y) / (c[1].y - c[0].y);
    return {p.x, p.y, DepthOf(tx, ty, layer)};
}

glm::vec3 OrderedObject::LimitColliderBounds(glm::vec3 pos, const FloorCorners& corners) const {
    const auto* collider = Owner()->GetComponent<engine::Collider2D>();
    if (!collider) return pos;
    const engine::Rect bounds = collider->Bounds();
    const float ex = bounds.width / 2, ey = bounds.height / 2;
    // The collider's centre may sit above or below the position; the horizontal clamp assumes it is
    // centred.
    const float below = Owner()->Position().y - bounds.Center().y;
    const glm::vec3& c0 = corners[0];
    const glm::vec3& c1 = corners[1];
    return {ClampLowFirst(pos.x, c0.x + ex, c1.x - ex),
            ClampLowFirst(pos.y, c0.y + ey + below, c1.y - ey + below), pos.z};
}

void OrderedObject::FindFloor(glm::vec3 position) {
    CameraControll* cam = GetCameraControll();
    if (!cam) return;
    for (int i = 0; i < (int)cam->m_FloorRects.size(); ++i)
        if (cam->m_FloorRects[i].Contains({position.x, position.y})) {
            // Written through m_Floor so that the owner's other OrderedObjects learn it too. Where
            // rectangles overlap, the lowest index wins.
            m_Floor = i;
            return;
        }
}

FloorCorners OrderedObject::GetCorners(glm::vec3, int floor) {
    CameraControll* cam = GetCameraControll();
    if (!cam || !cam->IsValidFloor(floor)) return {glm::vec3(0), glm::vec3(0)};
    const engine::Rect& r = cam->m_FloorRects[floor];
    return {glm::vec3(r.x, r.y, 0), glm::vec3(r.x + r.width, r.y + r.height, 0)};
}

} // namespace kivo
