#include "game/world/gravity_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/physics/physics2d.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/tweens/tween_position_x.h"
#include "game/tweens/tween_position_y.h"
#include "game/world/gravity_object.h"

namespace kivo {

KIVO_COMPONENT(GravityManager);

void GravityManager::Fields(engine::FieldVisitor& v) {
    MainComponent::Fields(v);
    KIVO_FIELD(v, m_FallingObjects);
}

GroundHit GravityManager::CastRay(glm::vec2 origin, glm::vec2 direction, int mask) {
    GroundHit out;
    const engine::RaycastHit2D hit =
        engine::Physics2D::Raycast(origin, direction, kRayLength, uint32_t(mask));
    if (!hit) return out;
    out.m_Hit = true;
    out.m_Object = hit.Object();
    out.m_Point = hit.point;
    out.m_Distance = hit.distance;
    return out;
}

GroundHit GravityManager::CastDown(glm::vec2 origin, int mask) {
    const glm::vec2 down(0, -1);
    const float startY = origin.y;
    // From a hair above, so a bottom standing on a surface is not taken as inside it.
    origin.y += kOnSurface;
    engine::RaycastHit2D hit =
        engine::Physics2D::Raycast(origin, down, kRayLength + kOnSurface, uint32_t(mask));
    // A ray that starts inside a collider reports it at distance 0: the bottom is in the boards. The
    // surface is found from just above the top of what the ray started in.
    for (int climb = 0; climb < kMaxSurfaceClimbs && hit && hit.distance <= 0; ++climb) {
        const float top = hit.collider->Bounds().yMax();
        if (top <= origin.y) break;
        origin.y = top + kSurfaceProbeLift;
        hit = engine::Physics2D::Raycast(origin, down, kRayLength + (origin.y - startY), uint32_t(mask));
    }
    GroundHit out;
    if (!hit) return out;
    out.m_Hit = true;
    out.m_Object = hit.Object();
    out.m_Point = hit.point;
    out.m_Distance = startY - hit.point.y;
    return out;
}

bool GravityManager::StandsOver(GravityObject& go, const engine::SceneObject* ground) {
    const GroundHits hits = CastGroundRays(go, glm::vec3(0));
    return std::any_of(hits.begin(), hits.end(),
                       [ground](const GroundHit& h) { return h.m_Hit && h.m_Object.Get() == ground; });
}

bool GravityManager::NeedsSettling(GravityObject& go) {
    const GroundHits hits = CastGroundRays(go, glm::vec3(0));
    const auto found = std::count_if(hits.begin(), hits.end(), [](const GroundHit& h) { return h.m_Hit; });
    if (found == 0) return false;    // over no ground at all it stays
    if (!hits[1].m_Hit) return true; // its middle hangs over nothing
    float d = 0;
    glm::vec2 target(0);
    CalcDistanceAndTarget(hits, d, target);
    return d > kLandAtOnce || d < -kOnSurface;
}

std::optional<float> GravityManager::FindGroundAside(GravityObject& go) {
    const glm::vec3 pos = go.Owner()->Position();
    float lo = pos.x - kGroundSearchRange, hi = pos.x + kGroundSearchRange;
    if (const FloorCorners c = go.GetCorners(pos, go.m_PFloor); c[1].x > c[0].x) {
        lo = c[0].x; // it stays on its floor
        hi = c[1].x;
    }
    const ObjectBottom* bottom = go.GetBottom();
    const float width = bottom ? bottom->m_Width : 0.0f;
    std::optional<float> centreOnly;
    const int steps = int(std::ceil(std::max(pos.x - lo, hi - pos.x) / kGroundSearchStep));
    for (int k = 1; k <= steps; ++k) {
        const float reach = float(k) * kGroundSearchStep;
        // Standing on its centre here beats standing whole much farther away.
        if (centreOnly && reach > std::abs(*centreOnly) + width) break;
        for (const float dx : {-reach, reach}) {
            if (pos.x + dx < lo || pos.x + dx > hi) continue;
            const GroundHits hits = CastGroundRays(go, {dx, 0, 0});
            if (hits[0].m_Hit && hits[1].m_Hit && hits[2].m_Hit) return dx;
            if (hits[1].m_Hit && !centreOnly) centreOnly = dx;
        }
    }
    return centreOnly;
}

GroundHits GravityManager::CastGroundRays(GravityObject& go, glm::vec3 offset) {
    GroundHits hits;
    const ObjectBottom* bottom = go.GetBottom();
    if (!bottom)
        WarnOnce(&go, "gravity without bottom",
                 "'" + go.Owner()->Path() + "': has no ObjectBottom; it falls from its position");
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 from = (bottom ? bottom->GetPointByIndex(i) : go.Owner()->Position()) + offset;
        hits[size_t(i)] = CastDown({from.x, from.y}, go.m_Mask);
    }
    return hits;
}

const GroundHit& GravityManager::CalcDistanceAndTarget(const GroundHits& hits, float& distance,
                                                       glm::vec2& target) {
    size_t best = 1; // the centre, when no ray found ground
    bool any = false;
    for (size_t i = 0; i < hits.size(); ++i) {
        if (!hits[i].m_Hit) continue;
        if (!any || hits[i].m_Distance <= hits[best].m_Distance) best = i;
        any = true;
    }
    distance = hits[best].m_Distance;
    target = hits[best].m_Point;
    return hits[best];
}

float GravityManager::FallDuration(float distance, engine::TweenMethod method) {
    const float speed = method == engine::TweenMethod::BounceIn ? kBounceFallSpeed : kFallSpeed;
    return std::clamp(distance / speed, kMinFallDuration, kMaxFallDuration);
}

bool GravityManager::IsAlreadyFalling(const GravityObject* go) {
    if (!go) return false;
    const engine::SceneObject* obj = go->Owner();
    const auto it = std::find_if(m_FallingObjects.begin(), m_FallingObjects.end(),
                                 [obj](const engine::Ref<engine::SceneObject>& r) { return r.Get() == obj; });
    if (it == m_FallingObjects.end()) return false;
    // A fall whose tween was taken away (replaced, removed) would never land: let it fall anew.
    for (const TweenPositionY* t : obj->GetComponents<TweenPositionY>())
        if (!t->IsDestroying() && t->Enabled()) return true;
    m_FallingObjects.erase(it);
    return false;
}

void GravityManager::Forget(const engine::SceneObject* obj) {
    std::erase_if(m_FallingObjects,
                  [obj](const engine::Ref<engine::SceneObject>& r) { return !r || r.Get() == obj; });
}

bool GravityManager::ApplyGravity(GravityObject* go, bool useSounds, glm::vec3 offset) {
    if (!go || !go->Owner()) return false;
    if (IsAlreadyFalling(go)) return true;
    std::erase_if(m_FallingObjects, [](const engine::Ref<engine::SceneObject>& r) { return !r; });
    engine::SceneObject* obj = go->Owner();
    m_FallingObjects.emplace_back(obj);
    if (go->m_PFloor == -1) go->FindFloor(obj->Position());

    GroundHits hits = CastGroundRays(*go, offset);
    float d = 0;
    glm::vec2 target(0);
    const GroundHit* chosen = &CalcDistanceAndTarget(hits, d, target);
    if (!chosen->m_Hit && offset == glm::vec3(0)) {
        // Nothing below, but its body may reach into the ground just above the bottom: the distances
        // are made to count from the bottom itself, so the landing brings it up onto that surface.
        GroundHits above = CastGroundRays(*go, {0, kUnderGroundReach, 0});
        for (GroundHit& h : above)
            h.m_Distance -= kUnderGroundReach;
        if (std::any_of(above.begin(), above.end(), [](const GroundHit& h) { return h.m_Hit; })) {
            hits = above;
            chosen = &CalcDistanceAndTarget(hits, d, target);
        }
    }
    float aside = 0;
    if (!chosen->m_Hit && offset == glm::vec3(0))
        if (const std::optional<float> dx = FindGroundAside(*go)) {
            // Let go where its floor has no ground under it (beside the shaft): it comes down onto the
            // nearest ground of its floor instead of hanging in the air.
            aside = *dx;
            hits = CastGroundRays(*go, {aside, 0, 0});
            chosen = &CalcDistanceAndTarget(hits, d, target);
        }
    const bool found = chosen->m_Hit;
    if (d > kLandAtOnce) {
        if (aside != 0) {
            const float x = obj->Position().x;
            TweenPositionX::Begin(obj, FallDuration(d, go->m_FallMethod), x, x + aside, false,
                                  engine::TweenMethod::Linear);
        }
        TweenVertical(go, d, target, *chosen, useSounds);
    } else {
        glm::vec3 p = obj->Position();
        p.x += aside;
        // Too close for a fall: the bottom comes down onto the surface, or up onto it from inside the
        // ground, rather than hanging a hair above it. That is measured where it ends: here, or the
        // ground found aside, not where a slide was aimed.
        if (found && offset == glm::vec3(0)) p.y -= d;
        p = go->GetOrderedPosition(p, ZLayer::Idle, go->m_PFloor);
        if (const engine::SceneObject* ground = chosen->m_Object.Get()) p.z += ground->Position().z;
        obj->SetPosition(p);
        // Its own rays found that ground just now, where it stands (unless they were aimed ahead).
        m_GroundUnderIt = offset == glm::vec3(0);
        HitGround(go, *chosen, useSounds);
        m_GroundUnderIt = false;
    }
    if (offset == glm::vec3(0) && aside == 0) TweenHorizontal(hits, d, go);
    return found;
}

void GravityManager::TweenVertical(GravityObject* go, float distance, glm::vec2 target, const GroundHit& hit,
                                   bool useSound) {
    go->SetFalling(true);
    const engine::SceneObject* ground = hit.m_Object.Get();
    const float groundZ = ground ? ground->Position().z : 0.0f;
    const ObjectBottom* bottom = go->GetBottom();
    const float centerY = bottom ? bottom->m_Center.y : 0.0f;
    engine::SceneObject* obj = go->Owner();
    const engine::Ref<GravityManager> self(this);
    const engine::Ref<GravityObject> target_(go);
    TweenPositionY::Begin(
        obj, FallDuration(distance, go->m_FallMethod), obj->Position().y, target.y - centerY, groundZ, false,
        go->m_FallMethod,
        [self, target_, hit, useSound, centerY] {
            GravityManager* s = self.Get();
            GravityObject* g = target_.Get();
            if (!s || !g) return;
            // A pose that changed during the fall moved the bottom: it is the bottom that lands.
            if (const ObjectBottom* b = g->GetBottom(); b && b->m_Center.y != centerY) {
                engine::SceneObject* o = g->Owner();
                o->SetPosition(o->Position() + glm::vec3(0, centerY - b->m_Center.y, 0));
            }
            s->HitGround(g, hit, useSound);
        },
        go->m_PFloor);
}

void GravityManager::TweenHorizontal(const GroundHits& hits, float distance, GravityObject* go) {
    const GroundHit& left = hits[0];
    const GroundHit& right = hits[2];
    const ObjectBottom* bottom = go->GetBottom();
    if (!bottom) return; // one point of contact: nothing can hang over a step
    if (!left.m_Hit && !right.m_Hit) return;
    // A corner over nothing hangs over the deepest step there is.
    const bool leftIsLong = !left.m_Hit || (right.m_Hit && left.m_Distance > right.m_Distance);
    const GroundHit& longSide = leftIsLong ? left : right;
    const float s = leftIsLong ? right.m_Distance : left.m_Distance;
    if (longSide.m_Hit && std::abs(longSide.m_Distance - s) < kStepTolerance) return;
    const glm::vec3 corner = leftIsLong ? bottom->GetLeftSidePoint() : bottom->GetRightSidePoint();
    const glm::vec2 direction = leftIsLong ? glm::vec2(1, 0) : glm::vec2(-1, 0);
    // From the hanging corner at the height of the higher ground, toward the higher side: the wall. A
    // hair below that surface, so the ray meets the wall instead of grazing the top edge.
    const GroundHit wall = CastRay({corner.x, corner.y - s - kWallProbeDepth}, direction, go->m_Mask);
    // A step's wall stands under the bottom itself: a wall met farther off is something else (the
    // probe passed under a thin board), and sliding there would push it into that wall.
    if (wall.m_Distance <= 0 || wall.m_Distance > bottom->m_Width) return;
    engine::SceneObject* obj = go->Owner();
    const float x = obj->Position().x;
    TweenPositionX::Begin(obj, FallDuration(distance, engine::TweenMethod::Linear), x,
                          x + direction.x * wall.m_Distance, false, engine::TweenMethod::EaseIn);
}

void GravityManager::RepositionCharacters() {
    if (App* app = App::_Instance)
        if (CharRepositioning* r = app->m_Reposition.Get()) r->RepositionCharacters();
}

void GravityManager::HitGround(GravityObject* go, const GroundHit& hit, bool useSounds) {
    if (!go) return;
    engine::SceneObject* obj = go->Owner();
    Forget(obj);
    go->SetFalling(false);
    engine::SceneObject* ground = hit.m_Object.Get();
    if (!hit.m_Hit || !ground) return;
    // A fall aimed ahead of a slide can end before the slide has brought the object over its ground,
    // and the cabin can ride away under a falling object: that is no landing, it falls on from here.
    const bool under = m_GroundUnderIt;
    m_GroundUnderIt = false;
    if (!under && m_Refalls < kMaxRefalls && !StandsOver(*go, ground)) {
        ++m_Refalls;
        ApplyGravity(go, useSounds, glm::vec3(0));
        --m_Refalls;
        return;
    }
    if (App* app = App::_Instance)
        if (const CameraControll* cam = app->m_Camera.Get())
            if (const engine::TweenLocalPosition* cabin = cam->m_ElevatorCollider.Get();
                cabin && ground->IsChildOf(cabin->Owner()))
                go->MoveToElevator();
    for (const GravityObject* g : obj->GetComponents<GravityObject>())
        if (g->IsCharacter()) {
            RepositionCharacters();
            break;
        }
    if (useSounds) go->DropSound();
    // A copy of each: a landing callback may replace itself.
    for (GravityObject* g : obj->GetComponents<GravityObject>())
        if (std::function<void()> landed = g->m_HitGroundDelegate) landed();
}

} // namespace kivo
