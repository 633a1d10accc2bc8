#pragma once
#include <vector>

#include "engine/core/component.h"

namespace kivo {

enum class ParticleType : int {
    /// Something was put on a character (clothes, hats, shoes, other mounts).
    ClothesWear = 0,
    /// A gift opened.
    GiftOpen = 1,
};

/// The particle-effect factory (App::m_Particles).
class Particles : public engine::Component {
public:
    /// Effect templates, index = ParticleType value.
    std::vector<engine::Ref<engine::SceneObject>> m_Particles;

    void Fields(engine::FieldVisitor& v) override;

    /// Clones the template of `type` at `pos` with no rotation (active, as a root of the scene) and
    /// destroys the clone after `destroy` seconds. Null, with one warning per type, when the template
    /// is missing.
    engine::SceneObject* CreateParticle(ParticleType type, const glm::vec3& pos, float destroy);

private:
    std::vector<bool> m_Reported;
};

} // namespace kivo
