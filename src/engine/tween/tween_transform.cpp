/*
 * Applies tweened values to an object's position, scale or rotation. Begin goes through BeginWith,
 * which restarts the tween and reads Value into `from`; after that each OnUpdate blends `from` and
 * `to` and stores the result through SetValue. The blend starts from the stored endpoints, not the
 * current value, so a change made elsewhere to the same property is overwritten by the next
 * sample.
 */
#include "engine/tween/tween_transform.h"

#include "engine/core/registry.h"
#include "engine/tween/tween_begin.h"

namespace engine {
namespace {

// Unclamped on purpose: bounces and curves may overshoot the end a little.
glm::vec3 Blend(const glm::vec3& a, const glm::vec3& b, float v) {
    // Weighting both ends gives exactly `a` at 0 and `b` at 1 for finite values. From 0 to 10, a
    // factor of 1.1 gives 11.
    return a * (1 - v) + b * v;
}

} // namespace

// ---- TweenPosition ------------------------------------------------------------------------------

glm::vec3 TweenPosition::Value() const {
    // Must read the same space that SetValue writes, since BeginWith copies this into `from`.
    // Changing worldSpace during a run would reinterpret both endpoints.
    return worldSpace ? Owner()->Position() : Owner()->LocalPosition();
}

void TweenPosition::SetValue(const glm::vec3& p) {
    if (worldSpace)
        Owner()->SetPosition(p);
    else
        Owner()->SetLocalPosition(p);
}

// Leaves worldSpace alone: a newly added tween uses world space, a reused one keeps its earlier
// setting.
TweenPosition* TweenPosition::Begin(SceneObject* go, float duration, const glm::vec3& pos) {
    return detail::BeginWith<TweenPosition>(go, duration, pos);
}

TweenPosition* TweenPosition::Begin(SceneObject* go, float duration, const glm::vec3& pos, bool worldSpace) {
    // The lambda runs before `from` is read, so the start is taken in the requested space.
    return detail::BeginWith<TweenPosition>(go, duration, pos,
                                            [worldSpace](TweenPosition& t) { t.worldSpace = worldSpace; });
}

void TweenPosition::Fields(FieldVisitor& v) {
    Tween::Fields(v);
    KIVO_FIELD(v, from);
    KIVO_FIELD(v, to);
    KIVO_FIELD(v, worldSpace);
}

// The finished flag isn't needed, as the final factor arrives through the same blend.
void TweenPosition::OnUpdate(float factor, bool) {
    SetValue(Blend(from, to, factor));
}

// ---- TweenLocalPosition -------------------------------------------------------------------------

glm::vec3 TweenLocalPosition::Value() const {
    return Owner()->LocalPosition();
}
void TweenLocalPosition::SetValue(const glm::vec3& p) {
    Owner()->SetLocalPosition(p);
}

// Begin matches the exact kind, so this tween and a TweenPosition can exist side by side on one
// object, both writing its position.
TweenLocalPosition* TweenLocalPosition::Begin(SceneObject* go, float duration, const glm::vec3& pos) {
    return detail::BeginWith<TweenLocalPosition>(go, duration, pos);
}

void TweenLocalPosition::Fields(FieldVisitor& v) {
    Tween::Fields(v);
    KIVO_FIELD(v, from);
    KIVO_FIELD(v, to);
}

void TweenLocalPosition::OnUpdate(float factor, bool) {
    SetValue(Blend(from, to, factor));
}

// ---- TweenScale ---------------------------------------------------------------------------------

glm::vec3 TweenScale::Value() const {
    return Owner()->LocalScale();
}
void TweenScale::SetValue(const glm::vec3& s) {
    Owner()->SetLocalScale(s);
}

TweenScale* TweenScale::Begin(SceneObject* go, float duration, const glm::vec3& scale) {
    return detail::BeginWith<TweenScale>(go, duration, scale);
}

void TweenScale::Fields(FieldVisitor& v) {
    Tween::Fields(v);
    KIVO_FIELD(v, from);
    KIVO_FIELD(v, to);
}

void TweenScale::OnUpdate(float factor, bool) {
    SetValue(Blend(from, to, factor));
}

// ---- TweenRotation ------------------------------------------------------------------------------

glm::vec3 TweenRotation::Value() const {
    return Owner()->LocalEulerAngles();
}
void TweenRotation::SetValue(const glm::vec3& degrees) {
    Owner()->SetLocalRotation(QuatFromEuler(degrees));
}

// The target isn't normalised, and `from` is read in [0, 360). From 350, a target of 10 turns back
// through 180, while 370 goes the short way forward.
TweenRotation* TweenRotation::Begin(SceneObject* go, float duration, const glm::vec3& degrees) {
    return detail::BeginWith<TweenRotation>(go, duration, degrees);
}

void TweenRotation::Fields(FieldVisitor& v) {
    Tween::Fields(v);
    KIVO_FIELD(v, from);
    KIVO_FIELD(v, to);
}

void TweenRotation::OnUpdate(float factor, bool) {
    // Blends the angles before SetValue builds the quaternion; blending quaternions would lose
    // full turns.
    SetValue(Blend(from, to, factor));
}

KIVO_COMPONENT(TweenPosition);
KIVO_COMPONENT(TweenLocalPosition);
KIVO_COMPONENT(TweenScale);
KIVO_COMPONENT(TweenRotation);

} // namespace engine
