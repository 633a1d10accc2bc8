/*
 * Three draggable tools driven by the down, stay and up calls that InputProcess sends to a held
 * object. Tomato tilts and emits particles between down and up; Sift inherits that and, on each
 * held frame, casts a ray under the particles to find a cone to decorate. Broom turns the distance
 * moved between held frames into the loudness of its sound, while trigger contacts, apart from the
 * hold calls, count strokes on each splat until it is destroyed.
 */
#include "game/icecream/icecream_tools.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/physics2d.h"
#include "engine/tween/tween_transform.h"
#include "game/core/scene_paths.h"

namespace kivo {

KIVO_COMPONENT(Tomato);
KIVO_COMPONENT(Sift);
KIVO_COMPONENT(Broom);

// ---- Tomato --------------------------------------------------------------------------------------

void Tomato::Fields(engine::FieldVisitor& v) {
    GravityObject::Fields(v);
    KIVO_FIELD(v, m_Angle);
    KIVO_FIELD(v, m_Particles);
}

void Tomato::OnStartup() {
    GravityObject::OnStartup();
    // A reference that is already set is kept; the child lookup only fills an empty one.
    if (!m_Particles)
        m_Particles = FindChildComponentOnce<engine::ParticleSystem>(Owner(), "Particle", "ParticleSystem");
    engine::SetEmissionEnabled(m_Particles.Get(), false);
}

void Tomato::ActionDown(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    GravityObject::ActionDown(mousePosition);
    engine::TweenRotation::Begin(Owner(), kTiltSeconds, glm::vec3(0, 0, m_Angle));
    if (engine::ParticleSystem* p = m_Particles.Get()) {
        p->Play();
        p->SetEmissionEnabled(true);
    }
}

void Tomato::ActionUp(const glm::vec3& mousePosition) {
    GravityObject::ActionUp(mousePosition);
    // There is no m_CanInteract check on release, so a shaker locked in mid-hold still stops
    // pouring.
    engine::SetEmissionEnabled(m_Particles.Get(), false);
    // A receiver that took the shaker poses it itself.
    if (GetClosestEvent(First()->m_ExtraUpEvent, false, false)) return;
    engine::TweenRotation::Begin(Owner(), kTiltSeconds, glm::vec3(0));
}

// ---- Sift ----------------------------------------------------------------------------------------

void Sift::Fields(engine::FieldVisitor& v) {
    Tomato::Fields(v);
    KIVO_FIELD(v, m_SiftAdded);
    KIVO_FIELD(v, m_LastHit);
    KIVO_FIELD(v, m_Color);
    KIVO_FIELD(v, m_MaskWater);
}

IceCream* Sift::ConeUnderPour() const {
    const engine::ParticleSystem* pour = m_Particles.Get();
    const glm::vec3 from =
        (pour ? pour->Owner()->Position() : Owner()->Position()) - glm::vec3(0, kRayBelow, 0);
    // With the pour at y = 2 the ray runs from 1.75 down to 1.25. The cone is found only if
    // IceCream sits on the very object the ray hits.
    const engine::RaycastHit2D hit =
        engine::Physics2D::Raycast(glm::vec2(from), glm::vec2(0, -1), kRayLength, uint32_t(m_MaskWater));
    engine::SceneObject* obj = hit ? hit.Object() : nullptr;
    return obj ? obj->GetComponent<IceCream>() : nullptr;
}

void Sift::ActionStay(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    MovingObject::ActionStay(mousePosition);
    IceCream* cone = ConeUnderPour();
    // Off the cone (onto nothing or onto something else) ends the visit: coming back decorates again.
    if (!cone || cone != m_LastHit.Get()) m_SiftAdded = false;
    if (!cone || m_SiftAdded) return;
    cone->AddSift(m_Color);
    m_SiftAdded = true;
    m_LastHit = cone;
}

// ---- Broom ---------------------------------------------------------------------------------------

void Broom::Stroke::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, m_Fallen);
    KIVO_FIELD(v, m_Count);
}

void Broom::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Volume);
    KIVO_FIELD(v, m_LastPosition);
    KIVO_FIELD(v, m_AudioSource);
    KIVO_FIELD(v, m_Strokes);
}

void Broom::OnStartup() {
    InteractableObject::OnStartup();
    if (!m_AudioSource) m_AudioSource = GetComponent<engine::AudioSource>();
    m_LastPosition = Owner()->Position();
}

void Broom::OnDisable() {
    InteractableObject::OnDisable();
    // InputProcess calls ActionUp only on enabled components, so a broom disabled while held has
    // to silence its loop here.
    if (engine::AudioSource* s = m_AudioSource.Get()) s->Stop();
}

void Broom::ActionDown(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    if (engine::AudioSource* s = m_AudioSource.Get()) {
        // Starts silent, so a broom pressed but not moved makes no sound; ActionStay raises the
        // volume from here.
        m_Volume = 0;
        s->m_Volume = 0;
        s->Play();
    }
    // The first held frame measures from here, not from where it was last let go.
    m_LastPosition = Owner()->Position();
    InteractableObject::ActionDown(mousePosition);
}

void Broom::ActionUp(const glm::vec3& mousePosition) {
    if (engine::AudioSource* s = m_AudioSource.Get()) s->Stop();
    InteractableObject::ActionUp(mousePosition);
}

float Broom::NextVolume(float volume, float distance, float deltaTime) {
    // Written as a negation so that a NaN time is refused along with zero and negative ones.
    if (!(deltaTime > 0) || !std::isfinite(distance)) return volume;
    // Moving 0.1 in 0.02 s is 5 units per second, so the target is 0.5; from silence the volume
    // goes to 0.25, then 0.375 on an equal next frame.
    const float target = std::min(distance / deltaTime / kFullVolumeSpeed, 1.0f);
    return volume + (target - volume) * kVolumeEase;
}

void Broom::ActionStay(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    InteractableObject::ActionStay(mousePosition);
    const glm::vec3 here = Owner()->Position();
    m_Volume = NextVolume(m_Volume, glm::distance(here, m_LastPosition), engine::Time::DeltaTime());
    if (engine::AudioSource* s = m_AudioSource.Get()) s->m_Volume = m_Volume;
    m_LastPosition = here;
}

void Broom::OnTriggerBegin(engine::Collider2D& other) {
    engine::SceneObject* obj = other.Owner();
    // One entry into the splat is one stroke; resting on it adds none.
    if (obj && obj->Name() == IceCream::kFallenName) Sweep(obj);
}

void Broom::Sweep(engine::SceneObject* fallen) {
    // Wiping erases the splat's entry, so a further contact before it is gone would otherwise
    // start a new count.
    if (!fallen || fallen->IsDestroying()) return;
    // Drops entries of splats that vanished by other means. It must run before the search, since
    // erasing invalidates iterators.
    std::erase_if(m_Strokes, [](const Stroke& s) { return !s.m_Fallen || s.m_Fallen->IsDestroying(); });
    auto it = std::find_if(m_Strokes.begin(), m_Strokes.end(),
                           [fallen](const Stroke& s) { return s.m_Fallen.Get() == fallen; });
    if (it == m_Strokes.end())
        it = m_Strokes.insert(m_Strokes.end(), {engine::Ref<engine::SceneObject>(fallen), 0});
    // Counted, not read back from the opacity: five steps of 0.2 leave a tiny positive alpha.
    if (++it->m_Count >= kStrokesToWipe) {
        m_Strokes.erase(it);
        engine::Destroy(fallen);
        return;
    }
    // An opaque splat shows about 0.8, 0.6, 0.4 and 0.2 after strokes one to four; the fifth
    // returns above.
    if (auto* sprite = fallen->GetComponent<engine::SpriteRenderer>())
        sprite->m_Color.a = std::max(0.0f, sprite->m_Color.a - kAlphaPerStroke);
}

} // namespace kivo
