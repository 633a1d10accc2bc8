#pragma once
// Queries against the 2D colliders of the current world. Layers go to 31; masks are 32-bit.
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

#include "engine/core/types.h"

namespace engine {

class Collider2D;
class SceneObject;

struct LayerMask {
    static constexpr uint32_t kAll = 0xffffffffu;
    /// Objects on this layer are skipped by queries that use the default mask.
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);

    /// The mask of the listed layers; a layer outside 0..31 is logged and left out.
    static uint32_t GetMask(std::initializer_list<int> layers);
    static constexpr bool Contains(uint32_t mask, int layer) {
        return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0;
    }
};

/// A 2D hit. `collider` is valid for the current call only; an empty hit has no collider and distance 0.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    glm::vec2 point{0, 0};
    glm::vec2 normal{0, 0};
    float distance = 0; // from the ray's origin, in world units
    float fraction = 0; // distance / the ray's length
    explicit operator bool() const { return collider != nullptr; }
    SceneObject* Object() const;
};

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// Static forwards to the PhysicsWorld of World::Current(). With no world or no collider ever enabled,
/// every query finds nothing. Poses changed since the last step are pushed before a query runs.
/// Depth limits filter on the world z of the collider's object (inclusive).
class Physics2D {
public:
    /// The first collider along the ray; ties go to the earlier created collider.
    static RaycastHit2D Raycast(glm::vec2 origin, glm::vec2 direction, float distance = kInfinity,
                                uint32_t layerMask = LayerMask::kDefaultRaycastLayers,
                                float minDepth = -kInfinity, float maxDepth = kInfinity);
    /// Every collider along the ray once, nearest first.
    static std::vector<RaycastHit2D> RaycastAll(glm::vec2 origin, glm::vec2 direction,
                                                float distance = kInfinity,
                                                uint32_t layerMask = LayerMask::kDefaultRaycastLayers,
                                                float minDepth = -kInfinity, float maxDepth = kInfinity);
    /// A collider containing the point: the one with the smallest z, then the earlier created.
    static Collider2D* OverlapPoint(glm::vec2 point, uint32_t layerMask = LayerMask::kDefaultRaycastLayers,
                                    float minDepth = -kInfinity, float maxDepth = kInfinity);
    /// Every collider containing the point, by increasing z.
    static std::vector<Collider2D*> OverlapPointAll(glm::vec2 point,
                                                    uint32_t layerMask = LayerMask::kDefaultRaycastLayers,
                                                    float minDepth = -kInfinity, float maxDepth = kInfinity);
    /// A 3D ray through the 2D colliders, each lying in the plane z = its object's z. A ray along z (a
    /// camera ray) picks, among the colliders containing its xy point and lying ahead of it within
    /// `distance`, the one it reaches first: for a camera looking along +z the smallest z. Any other ray
    /// takes the first collider along its xy projection. `distance` is measured along the 3D ray.
    static RaycastHit2D GetRayIntersection(glm::vec3 origin, glm::vec3 direction, float distance = kInfinity,
                                           uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
    static std::vector<RaycastHit2D>
    GetRayIntersectionAll(glm::vec3 origin, glm::vec3 direction, float distance = kInfinity,
                          uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
    /// Pushes every changed pose to the physics world now (queries do this themselves).
    static void SyncTransforms();

    /// Whether queries find trigger colliders (default true).
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    /// Whether a ray that starts inside a collider hits it at distance 0 (default true).
    static bool QueriesStartInColliders();
    static void SetQueriesStartInColliders(bool hit);
};

} // namespace engine
