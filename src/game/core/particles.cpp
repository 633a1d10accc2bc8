/*
 * Makes short-lived effects by cloning a template picked by the type's number, switching the clone
 * on and scheduling its destruction. A missing template gives null and a warning, so callers must
 * cope with a null result.
 */
#include "game/core/particles.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/scene/instantiate.h"

namespace kivo {

void Particles::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Particles);
}

engine::SceneObject* Particles::CreateParticle(ParticleType type, const glm::vec3& pos, float destroy) {
    const int i = static_cast<int>(type);
    const engine::SceneObject* tmpl =
        i >= 0 && i < static_cast<int>(m_Particles.size()) ? m_Particles[size_t(i)].Get() : nullptr;
    if (!tmpl) {
        // The flags grow on demand: type 1 on an empty list makes two slots and uses the second. A
        // negative number has no slot, so it warns on each call.
        if (i >= 0 && static_cast<int>(m_Reported.size()) <= i) m_Reported.resize(size_t(i) + 1, false);
        if (i < 0 || !m_Reported[size_t(i)]) {
            engine::LogWarning("Particles on '" + Owner()->Path() +
                               "': field \"m_Particles\" has no template " + std::to_string(i) +
                               "; no effect shown");
            if (i >= 0) m_Reported[size_t(i)] = true;
        }
        return nullptr;
    }
    engine::SceneObject* fx = engine::Instantiate(*tmpl, pos, glm::quat(1, 0, 0, 0));
    if (!fx) return nullptr;
    // Templates usually sit switched off in the scene so they do not play where they are kept.
    fx->SetActive(true);
    engine::Destroy(fx, destroy);
    return fx;
}

KIVO_COMPONENT(Particles);

} // namespace kivo
