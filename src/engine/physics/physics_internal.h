#pragma once
// Helpers shared by the physics world's step and its queries. Not for use outside the physics folder.
#include <box2d/box2d.h>

#include <cmath>
#include <utility>

#include "engine/physics/collider2d.h"

namespace engine::physics_detail {

inline Collider2D* FromFixture(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

inline bool Finite(glm::vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
inline bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// World z of the collider's object: its depth for point and camera-ray queries.
inline float ObjectZ(const Collider2D* c) {
    return c->Owner()->LocalToWorld()[3][2];
}

template <class F> class QueryFn final : public b2QueryCallback {
public:
    explicit QueryFn(F f) : m_F(std::move(f)) {}
    bool ReportFixture(b2Fixture* fixture) override { return m_F(fixture); }

private:
    F m_F;
};

template <class F> class RayFn final : public b2RayCastCallback {
public:
    explicit RayFn(F f) : m_F(std::move(f)) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        return m_F(fixture, point, normal, fraction);
    }

private:
    F m_F;
};

} // namespace engine::physics_detail
