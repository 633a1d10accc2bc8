/*
 * Answers point and ray queries against the 2D colliders of the current world. The static calls
 * look up that world's physics module and forward to it, with a default answer when there is none.
 * In the module, 2D rays run through CastRay and point tests through OverlapPointAll; a 3D ray
 * uses one or the other, depending on whether it runs along z. Both bring Box2D up to date with
 * SyncTransforms, filter with PassesQuery and sort. The single-answer forms take the front of that
 * list, so the sort order decides what they return.
 */
#include "engine/physics/physics2d.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace engine {
using namespace physics_detail;
namespace {

/// Longest ray in world units; a longer one is cut here so Box2D's fractions keep their precision.
constexpr float kMaxRayLength = 1e5f;
/// Half size of the box a point query asks the broad phase for (world units).
constexpr float kPointBox = 1e-4f;
/// A ray whose direction has less xy than this is a ray along z (a camera ray).
constexpr float kAlongZ = 1e-6f;

PhysicsWorld* CurrentPhysics() {
    World* w = World::Current();
    return w ? w->GetModule<PhysicsWorld>() : nullptr;
}

} // namespace

// ---- LayerMask / hits / Physics2D ------------------------------------------------------------------

uint32_t LayerMask::GetMask(std::initializer_list<int> layers) {
    uint32_t mask = 0;
    for (int l : layers) {
        if (l < 0 || l > 31) {
            LogWarning("LayerMask::GetMask: layer " + std::to_string(l) + " is outside 0..31 and left out");
            continue;
        }
        // Layers 0 and 3 give 1 | 8 = 9, and naming a layer twice changes nothing. The range check
        // above matters because shifting a 32-bit value by a negative count or by 32 and more is
        // undefined.
        mask |= 1u << l;
    }
    return mask;
}

SceneObject* RaycastHit2D::Object() const {
    return collider ? collider->Owner() : nullptr;
}

RaycastHit2D Physics2D::Raycast(glm::vec2 origin, glm::vec2 direction, float distance, uint32_t layerMask,
                                float minDepth, float maxDepth) {
    PhysicsWorld* p = CurrentPhysics();
    return p ? p->Raycast(origin, direction, distance, layerMask, minDepth, maxDepth) : RaycastHit2D{};
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(glm::vec2 origin, glm::vec2 direction, float distance,
                                                uint32_t layerMask, float minDepth, float maxDepth) {
    std::vector<RaycastHit2D> out;
    if (PhysicsWorld* p = CurrentPhysics())
        p->RaycastAll(origin, direction, distance, layerMask, out, minDepth, maxDepth);
    return out;
}

Collider2D* Physics2D::OverlapPoint(glm::vec2 point, uint32_t layerMask, float minDepth, float maxDepth) {
    PhysicsWorld* p = CurrentPhysics();
    return p ? p->OverlapPoint(point, layerMask, minDepth, maxDepth) : nullptr;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(glm::vec2 point, uint32_t layerMask, float minDepth,
                                                    float maxDepth) {
    std::vector<Collider2D*> out;
    if (PhysicsWorld* p = CurrentPhysics()) p->OverlapPointAll(point, layerMask, out, minDepth, maxDepth);
    return out;
}

RaycastHit2D Physics2D::GetRayIntersection(glm::vec3 origin, glm::vec3 direction, float distance,
                                           uint32_t layerMask) {
    PhysicsWorld* p = CurrentPhysics();
    return p ? p->GetRayIntersection(origin, direction, distance, layerMask) : RaycastHit2D{};
}

std::vector<RaycastHit2D> Physics2D::GetRayIntersectionAll(glm::vec3 origin, glm::vec3 direction,
                                                           float distance, uint32_t layerMask) {
    std::vector<RaycastHit2D> out;
    if (PhysicsWorld* p = CurrentPhysics())
        p->GetRayIntersectionAll(origin, direction, distance, layerMask, out);
    return out;
}

void Physics2D::SyncTransforms() {
    if (PhysicsWorld* p = CurrentPhysics()) p->SyncTransforms();
}

bool Physics2D::QueriesHitTriggers() {
    PhysicsWorld* p = CurrentPhysics();
    return p ? p->QueriesHitTriggers() : true;
}

void Physics2D::SetQueriesHitTriggers(bool hit) {
    // With no current world the setting is dropped; it is not kept for a world that comes later.
    if (World* w = World::Current()) PhysicsWorld::Of(*w).SetQueriesHitTriggers(hit);
}

bool Physics2D::QueriesStartInColliders() {
    PhysicsWorld* p = CurrentPhysics();
    return p ? p->QueriesStartInColliders() : true;
}

void Physics2D::SetQueriesStartInColliders(bool hit) {
    if (World* w = World::Current()) PhysicsWorld::Of(*w).SetQueriesStartInColliders(hit);
}
// ---- queries ---------------------------------------------------------------------------------------

bool PhysicsWorld::PassesQuery(const Collider2D* c, uint32_t mask, float minDepth, float maxDepth) const {
    const SceneObject* o = c->Owner();
    if (!LayerMask::Contains(mask, o->Layer())) return false;
    if (c->m_IsTrigger && !m_QueriesHitTriggers) return false;
    // Depth is looked up only when a limit is narrower than infinity. Both limits are inclusive:
    // with 0 and 5, a collider at z = 5 passes and one at 5.1 does not.
    if (minDepth > -kInfinity || maxDepth < kInfinity) {
        const float z = ObjectZ(c);
        if (z < minDepth || z > maxDepth) return false;
    }
    return true;
}

// Fills out with at most one hit per collider, nearest first. dir need not have unit length; a
// direction of almost no length or input that is not finite leaves out empty.
void PhysicsWorld::CastRay(glm::vec2 origin, glm::vec2 dir, float distance, uint32_t mask, float minDepth,
                           float maxDepth, bool firstOnly, std::vector<RaycastHit2D>& out) {
    out.clear();
    SyncTransforms();
    const float len = glm::length(dir);
    // Written as !(len > ...) so that a NaN length is refused as well.
    if (!Finite(origin) || !Finite(dir) || !(len > 1e-12f)) return;
    dir /= len;
    distance = distance >= 0 ? std::min(distance, kMaxRayLength) : 0; // NaN gives 0 too
    const float fractionScale = distance > 0 ? 1 / distance : 0;
    // A collider may own several fixtures, and each can report a hit. With a distance of 10, hits
    // of one collider at 4 and then 2 leave a single entry with distance 2 and fraction 0.2.
    auto add = [&](Collider2D* c, glm::vec2 point, glm::vec2 normal, float d) {
        for (RaycastHit2D& h : out)
            if (h.collider == c) {
                if (d < h.distance) h = {c, point, normal, d, d * fractionScale};
                return;
            }
        out.push_back({c, point, normal, d, d * fractionScale});
    };

    // Box2D's ray cast does not report a polygon or circle that contains the start, so those are
    // gathered here with a tiny box query. They count as hits at distance 0 whose normal points
    // back along the ray.
    if (m_QueriesStartInColliders) {
        const b2Vec2 p(origin.x, origin.y);
        QueryFn inside([&](b2Fixture* f) {
            Collider2D* c = FromFixture(f);
            if (f->TestPoint(p) && PassesQuery(c, mask, minDepth, maxDepth)) add(c, origin, -dir, 0);
            return true;
        });
        m_B2->QueryAABB(&inside,
                        b2AABB{{p.x - kPointBox, p.y - kPointBox}, {p.x + kPointBox, p.y + kPointBox}});
    }
    const glm::vec2 end = origin + dir * distance;
    const b2Vec2 p1(origin.x, origin.y), p2(end.x, end.y);
    // Box2D asserts on a ray without length. A first-only query that already has a hit at distance
    // 0 cannot find a nearer one.
    if ((!firstOnly || out.empty()) && (p2 - p1).LengthSquared() > 1e-20f) {
        RayFn along([&](b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) -> float {
            Collider2D* c = FromFixture(f);
            if (!PassesQuery(c, mask, minDepth, maxDepth)) return -1; // skip it and go on
            add(c, {point.x, point.y}, {normal.x, normal.y}, fraction * distance);
            // The returned value clips the rest of the cast: after a hit at fraction 0.4 of a ray
            // of 10, nothing beyond 4 units matters. Returning 1 keeps the full length.
            return firstOnly ? fraction : 1;
        });
        m_B2->RayCast(&along, p1, p2);
    }
    // Box2D reports fixtures in the order of its tree, not by distance. The serial settles equal
    // distances, so the result does not depend on that tree.
    std::sort(out.begin(), out.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        return a.distance < b.distance ||
               (a.distance == b.distance && a.collider->Serial() < b.collider->Serial());
    });
    if (firstOnly && out.size() > 1) out.resize(1);
}

RaycastHit2D PhysicsWorld::Raycast(glm::vec2 origin, glm::vec2 direction, float distance, uint32_t layerMask,
                                   float minDepth, float maxDepth) {
    CastRay(origin, direction, distance, layerMask, minDepth, maxDepth, true, m_HitScratch);
    return m_HitScratch.empty() ? RaycastHit2D{} : m_HitScratch.front();
}

void PhysicsWorld::RaycastAll(glm::vec2 origin, glm::vec2 direction, float distance, uint32_t layerMask,
                              std::vector<RaycastHit2D>& out, float minDepth, float maxDepth) {
    CastRay(origin, direction, distance, layerMask, minDepth, maxDepth, false, out);
}

void PhysicsWorld::OverlapPointAll(glm::vec2 point, uint32_t layerMask, std::vector<Collider2D*>& out,
                                   float minDepth, float maxDepth) {
    out.clear();
    SyncTransforms();
    if (!Finite(point)) return;
    const b2Vec2 p(point.x, point.y);
    QueryFn query([&](b2Fixture* f) {
        Collider2D* c = FromFixture(f);
        // The box query also returns fixtures that are merely near, so TestPoint decides; the find
        // keeps a collider with several fixtures from being listed twice.
        if (f->TestPoint(p) && PassesQuery(c, layerMask, minDepth, maxDepth) &&
            std::find(out.begin(), out.end(), c) == out.end())
            out.push_back(c);
        return true;
    });
    m_B2->QueryAABB(&query, b2AABB{{p.x - kPointBox, p.y - kPointBox}, {p.x + kPointBox, p.y + kPointBox}});
    // Front first; on a depth tie the one drawn on top (see SceneObject::DepthTieOrder).
    std::sort(out.begin(), out.end(), [](const Collider2D* a, const Collider2D* b) {
        const float za = ObjectZ(a), zb = ObjectZ(b);
        if (za != zb) return za < zb;
        const SceneObject::DepthTie ta = a->Owner()->DepthTieOrder(), tb = b->Owner()->DepthTieOrder();
        if (SceneObject::InFrontOnTie(ta, tb)) return true;
        if (SceneObject::InFrontOnTie(tb, ta)) return false;
        return a->Serial() < b->Serial();
    });
}

Collider2D* PhysicsWorld::OverlapPoint(glm::vec2 point, uint32_t layerMask, float minDepth, float maxDepth) {
    OverlapPointAll(point, layerMask, m_ColliderScratch, minDepth, maxDepth);
    return m_ColliderScratch.empty() ? nullptr : m_ColliderScratch.front();
}

// For a ray along z each collider is a flat shape at its object's z. A slanted ray is cast as its
// projection on the xy plane, where depth only settles the order of ties.
void PhysicsWorld::GetRayIntersectionAll(glm::vec3 origin, glm::vec3 direction, float distance,
                                         uint32_t layerMask, std::vector<RaycastHit2D>& out) {
    out.clear();
    const float len = glm::length(direction);
    if (!Finite(origin) || !Finite(direction) || !(len > 1e-12f)) return;
    const glm::vec3 dir = direction / len;
    distance = distance >= 0 ? std::min(distance, kMaxRayLength) : 0;
    const glm::vec2 flat(dir.x, dir.y);
    const float flatLen = glm::length(flat);
    if (flatLen < kAlongZ) {
        OverlapPointAll({origin.x, origin.y}, layerMask, m_ColliderScratch);
        for (Collider2D* c : m_ColliderScratch) {
            // From z = -10 with dir.z = 1, an object at z = 2 lies at t = 12 and is kept when
            // distance is at least 12. dir has unit length and almost no xy here, so dir.z is
            // close to 1 or -1.
            const float t = (ObjectZ(c) - origin.z) / dir.z;
            if (!(t >= 0 && t <= distance)) continue; // behind the ray, or beyond its end
            out.push_back({c, {origin.x, origin.y}, {0, 0}, t, distance > 0 ? t / distance : 0});
        }
        // The stable sort keeps OverlapPointAll's drawn-on-top order among equal distances.
        std::stable_sort(out.begin(), out.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
            return a.distance < b.distance;
        });
        return;
    }
    // Lengths are turned into the xy plane and back. For dir (0.6, 0, 0.8) and distance 10 the
    // flat ray is 6 long; a hit 3 along it becomes 3 / 0.6 = 5. The fraction is 0.5 either way and
    // is left alone.
    CastRay({origin.x, origin.y}, flat / flatLen, distance * flatLen, layerMask, -kInfinity, kInfinity, false,
            out);
    for (RaycastHit2D& h : out)
        h.distance /= flatLen;
    // Several hits at one spot (a start inside overlapping colliders): the one nearer along z first.
    const float zSign = dir.z > 0 ? 1.f : dir.z < 0 ? -1.f : 0.f;
    // Towards +z the smaller z is nearer, towards -z the larger, hence the sign. When dir.z is 0
    // both products are 0 and compare as equal, so the stable sort keeps the order CastRay gave.
    std::stable_sort(out.begin(), out.end(), [zSign](const RaycastHit2D& a, const RaycastHit2D& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        const float za = ObjectZ(a.collider) * zSign, zb = ObjectZ(b.collider) * zSign;
        if (za != zb || zSign == 0) return za < zb;
        return SceneObject::InFrontOnTie(a.collider->Owner()->DepthTieOrder(),
                                         b.collider->Owner()->DepthTieOrder());
    });
}

RaycastHit2D PhysicsWorld::GetRayIntersection(glm::vec3 origin, glm::vec3 direction, float distance,
                                              uint32_t layerMask) {
    GetRayIntersectionAll(origin, direction, distance, layerMask, m_HitScratch);
    return m_HitScratch.empty() ? RaycastHit2D{} : m_HitScratch.front();
}
} // namespace engine
