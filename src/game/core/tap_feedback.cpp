/*
 * Wobbles an object by scaling it around a remembered rest scale. Play records that scale and
 * restarts the clock, Update applies SquashAt to it, and Rest writes it back when the time runs
 * out or the object is disabled. Each step scales m_RestScale rather than the current scale, so
 * rounding errors cannot add up.
 */
#include "game/core/tap_feedback.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "game/core/scene_paths.h"

namespace kivo {

void TapFeedback::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    v.Field("m_Duration", m_Duration);
    v.Field("m_Squash", m_Squash);
}

bool TapFeedback::PlayOn(engine::SceneObject* g) {
    TapFeedback* f = g ? g->GetComponent<TapFeedback>() : nullptr;
    if (!f || !f->IsActiveAndEnabled()) return false;
    f->Play();
    return true;
}

void TapFeedback::Play() {
    // Written as a negated range test so that NaN, which fails these comparisons, is reported too.
    if (!(m_Squash >= 0 && m_Squash <= kMaxSquash)) {
        WarnOnce(this, "squash",
                 Describe() + ": m_Squash " + std::to_string(m_Squash) + " is outside 0.." +
                     std::to_string(kMaxSquash) + "; the wobble uses the nearest of them");
    }
    if (!(m_Duration > 0)) {
        WarnOnce(this, "duration",
                 Describe() + ": m_Duration " + std::to_string(m_Duration) +
                     " is not a positive number of seconds; taps show no wobble");
        return;
    }
    // During a wobble the current scale is already distorted, so only an idle object may supply a
    // new rest scale.
    if (!m_Playing) m_RestScale = Owner()->LocalScale();
    m_Playing = true;
    m_Elapsed = 0;
}

// With the default 0.16 and u = 1/6 the sine is 1 and the fade 5/6, giving about 0.133: Update
// then makes the width 1.133 and the height 0.867 of rest.
float TapFeedback::SquashAt(float u) const {
    u = std::clamp(u, 0.0f, 1.0f);
    const float squash = std::isnan(m_Squash) ? 0 : std::clamp(m_Squash, 0.0f, kMaxSquash);
    // sin(k·π·u) is 0 at both ends for a whole k, and the fade brings the swing down to rest.
    return squash * std::sin(float(kSquashHalfWaves) * glm::pi<float>() * u) * (1 - u);
}

void TapFeedback::Update() {
    if (!m_Playing) return;
    m_Elapsed += engine::Time::DeltaTime();
    if (m_Elapsed >= m_Duration) {
        Rest();
        return;
    }
    const float k = SquashAt(m_Elapsed / m_Duration);
    Owner()->SetLocalScale(m_RestScale * glm::vec3(1 + k, 1 - k, 1));
}

void TapFeedback::OnDisable() {
    // Hidden mid-wobble (the floor is left, the house closes): it comes back standing as it was.
    if (m_Playing) Rest();
}

void TapFeedback::Rest() {
    m_Playing = false;
    m_Elapsed = 0;
    Owner()->SetLocalScale(m_RestScale);
}

KIVO_COMPONENT(TapFeedback);

} // namespace kivo
