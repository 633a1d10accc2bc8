/*
 * Computes depth for bare positions, using the same DepthOf rule as OrderedObject but with the
 * floor given by the caller. Init has to run while the App exists, since the camera is stored only
 * there; until then positions come back unchanged.
 */
#include "game/interaction/zorder.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "game/core/app.h"

namespace kivo {

KIVO_COMPONENT(Zorder);

void Zorder::Fields(engine::FieldVisitor& v) {
    MainComponent::Fields(v);
    KIVO_FIELD(v, m_CameraControll);
}

void Zorder::Init() {
    if (App::_Instance) m_CameraControll = App::_Instance->m_Camera.Get();
}

FloorCorners Zorder::GetCorners(glm::vec3, int floor) const {
    const CameraControll* cam = m_CameraControll.Get();
    if (!cam || !cam->IsValidFloor(floor)) return {glm::vec3(0), glm::vec3(0)};
    const engine::Rect& r = cam->m_FloorRects[floor];
    return {glm::vec3(r.x, r.y, 0), glm::vec3(r.x + r.width, r.y + r.height, 0)};
}

glm::vec3 Zorder::GetOrderedPosition(glm::vec3 v, ZLayer layer, int floor) const {
    const CameraControll* cam = m_CameraControll.Get();
    if (!cam || !cam->IsValidFloor(floor)) return v;
    const FloorCorners c = GetCorners(v, floor);
    // Clamping first keeps tx and ty within 0 to 1. On a floor from (0, 0) to (10, 4), the point
    // (12, 1) becomes (10, 1), so tx is 1, ty is 0.25 and the Idle depth is -7.5.
    const float x = std::min(std::max(v.x, c[0].x), c[1].x);
    const float y = std::min(std::max(v.y, c[0].y), c[1].y);
    const float tx = (x - c[0].x) / (c[1].x - c[0].x);
    const float ty = (y - c[0].y) / (c[1].y - c[0].y);
    return {x, y, DepthOf(tx, ty, layer)};
}

} // namespace kivo
