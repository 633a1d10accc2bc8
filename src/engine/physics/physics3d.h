#pragma once
// The one 3D query the game needs: a ray against box colliders (a line-of-sight test between objects).
#include <cstdint>

#include "engine/core/component.h"
#include "engine/physics/physics2d.h"

namespace engine {

class PhysicsWorld;

/// An oriented box in its object's space: `center` ± `size` / 2, following the full 3D transform.
class BoxCollider3D : public Component {
public:
    BoxCollider3D();
    ~BoxCollider3D() override;

    glm::vec3 m_Center{0, 0, 0};
    glm::vec3 m_Size{1, 1, 1};
    bool m_IsTrigger = false;

    uint32_t Serial() const { return m_Serial; }
    void Fields(FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* m_Physics = nullptr;
    int m_Index = -1;
    uint32_t m_Serial;
};

/// `collider` is valid for the current call only; an empty hit has no collider and distance 0.
struct RaycastHit3D {
    BoxCollider3D* collider = nullptr;
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
    SceneObject* Object() const;
};

class Physics {
public:
    /// The nearest box the ray enters within `maxDistance`. A box that contains the origin is not hit
    /// (the ray leaves it rather than entering). Triggers are hit when Physics2D's trigger flag says so.
    static RaycastHit3D Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance = kInfinity,
                                uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
};

} // namespace engine
