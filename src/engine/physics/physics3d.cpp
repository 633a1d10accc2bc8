/*
 * Casts a ray against the 3D box colliders of the current world and returns the nearest one it
 * enters. Boxes join the world's list when enabled and leave it when disabled. A cast walks that
 * list, filters by layer and trigger flag, tests each remaining box in its own space and turns the
 * best hit back into world space.
 */
#include "engine/physics/physics3d.h"

#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace {
// Separate from the 2D collider counter, so these serials can only be compared between boxes.
uint32_t g_NextBoxSerial = 1;
/// A box scaled flatter than this (determinant of its transform) cannot be entered.
constexpr float kMinVolumeScale = 1e-12f;
} // namespace

BoxCollider3D::BoxCollider3D() : m_Serial(g_NextBoxSerial++) {}

BoxCollider3D::~BoxCollider3D() {
    if (m_Physics) m_Physics->RemoveBox3D(this);
}

void BoxCollider3D::Fields(FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Center);
    KIVO_FIELD(v, m_Size);
    KIVO_FIELD(v, m_IsTrigger);
}

void BoxCollider3D::OnEnable() {
    if (World* w = GetWorld()) PhysicsWorld::Of(*w).AddBox3D(this);
}

void BoxCollider3D::OnDisable() {
    if (m_Physics) m_Physics->RemoveBox3D(this);
}

SceneObject* RaycastHit3D::Object() const {
    return collider ? collider->Owner() : nullptr;
}

RaycastHit3D Physics::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t layerMask) {
    World* w = World::Current();
    PhysicsWorld* p = w ? w->GetModule<PhysicsWorld>() : nullptr;
    return p ? p->Raycast3D(origin, direction, maxDistance, layerMask) : RaycastHit3D{};
}

RaycastHit3D PhysicsWorld::Raycast3D(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                     uint32_t layerMask) {
    RaycastHit3D best;
    const float len = glm::length(direction);
    // The negated comparisons also reject NaN, which a plain "less than" test would let through.
    // An infinite maxDistance is allowed.
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z) || !(len > 1e-12f) ||
        !std::isfinite(len) || !(maxDistance >= 0))
        return best;
    const glm::vec3 dir = direction / len;
    for (BoxCollider3D* box : m_Boxes3D) {
        const SceneObject* o = box->Owner();
        if (!LayerMask::Contains(layerMask, o->Layer())) continue;
        if (box->m_IsTrigger && !m_QueriesHitTriggers) continue;
        const glm::mat4& m = o->LocalToWorld();
        // Flattened boxes have no usable inverse. The absolute value keeps mirrored boxes, whose
        // determinant is negative.
        if (!(std::abs(glm::determinant(glm::mat3(m))) > kMinVolumeScale)) continue;
        // The slab test runs in the box's own space, where the ray's parameter is still world distance.
        const glm::mat4 inv = glm::inverse(m);
        // The direction must not be normalized again. With a box of size 1 scaled by 2 along x and
        // a ray from x = -5 towards +x, lo is -2.5 and ld is 0.5, so the entry is (-0.5 + 2.5) /
        // 0.5 = 4, the world distance to the face at -1.
        const glm::vec3 lo = glm::vec3(inv * glm::vec4(origin, 1)), ld = glm::vec3(inv * glm::vec4(dir, 0));
        const glm::vec3 half = glm::abs(box->m_Size) * 0.5f;
        const glm::vec3 bmin = box->m_Center - half, bmax = box->m_Center + half;
        float tmin = -kInfinity, tmax = kInfinity;
        int axis = -1;
        float side = 0;
        bool miss = false;
        for (int i = 0; i < 3 && !miss; ++i) {
            // A ray parallel to these faces never crosses them, so it misses unless it starts
            // between them; dividing would blow up.
            if (std::abs(ld[i]) < 1e-12f) {
                miss = lo[i] < bmin[i] || lo[i] > bmax[i];
                continue;
            }
            float t1 = (bmin[i] - lo[i]) / ld[i], t2 = (bmax[i] - lo[i]) / ld[i];
            float s = -1; // entering through the lower face
            if (t1 > t2) {
                std::swap(t1, t2);
                s = 1;
            }
            // The last face crossed on the way in is the one hit. On an exact tie at an edge the
            // earlier axis keeps the normal.
            if (t1 > tmin) {
                tmin = t1;
                axis = i;
                side = s;
            }
            tmax = std::min(tmax, t2);
        }
        // A ray that starts inside leaves the box and does not hit it.
        if (miss || axis < 0 || tmin > tmax || tmin < 0 || tmin > maxDistance) continue;
        // Equal distances go to the lower serial, so the result does not depend on list order.
        if (best.collider &&
            (tmin > best.distance || (tmin == best.distance && box->Serial() > best.collider->Serial())))
            continue;
        glm::vec3 localNormal(0);
        localNormal[axis] = side;
        best.collider = box;
        best.distance = tmin;
        best.point = origin + dir * tmin;
        // Normals need the inverse transpose to stay perpendicular to the face under uneven scale;
        // that changes their length, hence the normalize.
        best.normal = glm::normalize(glm::transpose(glm::mat3(inv)) * localNormal);
    }
    return best;
}

KIVO_COMPONENT(BoxCollider3D);

} // namespace engine
