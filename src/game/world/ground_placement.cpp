/*
 * Chooses and keeps the pose of objects by the ground beneath them, and draws random coordinates
 * inside an area. For the tilting objects, a ray down from the bottom edge selects target values,
 * the per-frame update eases rotation and bottom edge toward them, and once the bottom has arrived
 * the gravity service may land the object again. The simpler turning objects do nothing per frame:
 * they hook the landing callback of the gravity object beside them and turn at once. Random draws
 * share one generator, so reseeding it affects every area.
 */
#include "game/world/ground_placement.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "game/stations/animation_snapper.h"
#include "engine/core/time.h"
#include "engine/physics/physics2d.h"
#include "game/core/scene_paths.h"
#include "game/world/gravity_manager.h"

namespace kivo {

KIVO_COMPONENT(AngleDependingOnGround);
KIVO_COMPONENT(RotateOnGround);
KIVO_COMPONENT(RotateOnGroundHockey);
KIVO_COMPONENT(RandomGroundPosition);

namespace {

// The absolute dot product makes q and -q count as the same rotation, and capping it at 1 keeps
// rounding from handing acos a value it answers with NaN. With 90 degrees to go and a step of 5,
// the slerp fraction is 5 / 90, about 0.056.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    const float d = std::min(1.0f, std::abs(glm::dot(from, to)));
    const float angle = glm::degrees(2.0f * std::acos(d));
    if (angle <= maxDegrees || angle <= 1e-4f) return to;
    return glm::slerp(from, to, maxDegrees / angle);
}

// The last step returns the target itself and not a sum close to it. SettleAfterPoseChange
// compares with != and would wait forever on a value that is only nearly there.
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta) {
    const glm::vec3 d = target - current;
    const float len = glm::length(d);
    if (len <= maxDelta || len == 0) return target;
    return current + d / len * maxDelta;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

/// The object hit by a ray straight down from the bottom centre, or null.
engine::SceneObject* GroundBelow(OrderedObject& o, int mask, float length) {
    // An object without a bottom edge is measured from its own position instead.
    const ObjectBottom* bottom = o.GetBottom();
    const glm::vec3 from = bottom ? bottom->GetCenterPoint() : o.Owner()->Position();
    const engine::RaycastHit2D hit =
        engine::Physics2D::Raycast({from.x, from.y}, {0, -1}, length, uint32_t(mask));
    return hit.Object();
}

// Created at the first draw and kept for the rest of the run, so the order of calls across all
// areas decides which number each one gets.
std::mt19937& Rng() {
    static engine::RandomStream rng("ground placement", engine::RandomStream::Unseeded::Entropy);
    return rng.Engine();
}

/// Uniform between a and b, both included, in either order.
float Between(float a, float b) {
    // Dividing by max() lets u reach both 0 and 1. With a = 2, b = -1 and u = 0.25 the result is 2
    // - 3 * 0.25 = 1.25; the clamp catches a rounding to float that would land just outside the
    // bounds.
    const double u = double(Rng()()) / double(std::mt19937::max());
    const float v = float(double(a) + (double(b) - double(a)) * u);
    return std::clamp(v, std::min(a, b), std::max(a, b));
}

} // namespace

// ---- GroundTypeAndRotation -----------------------------------------------------------------------

void GroundTypeAndRotation::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, m_Mask);
    KIVO_FIELD(v, m_Angle);
    KIVO_FIELD(v, m_GroundCenter);
    KIVO_FIELD(v, m_GroundWidth);
}

// ---- AngleDependingOnGround ----------------------------------------------------------------------

void AngleDependingOnGround::Fields(engine::FieldVisitor& v) {
    GravityObject::Fields(v);
    KIVO_FIELD(v, m_Mount);
    KIVO_FIELD(v, m_TargetAngle);
    KIVO_FIELD(v, m_TargetCenter);
    KIVO_FIELD(v, m_TargetWidth);
    KIVO_FIELD(v, m_Rotations);
}

void AngleDependingOnGround::OnStartup() {
    // The scene's pose has to be stored before CalculateRotation runs below: when no entry matches
    // the ground, these values remain the targets and the object stays as it was placed.
    if (m_TargetWidth <= 0) {
        m_TargetAngle = Owner()->LocalEulerAngles();
        if (const ObjectBottom* bottom = GetBottom()) {
            m_TargetCenter = bottom->m_Center;
            m_TargetWidth = bottom->m_Width;
        }
    }
    GravityObject::OnStartup();
    EnableOrder(true);
    CalculateRotation();
    for (MovingObject* m : Owner()->GetComponents<MovingObject>())
        if (m->IsMountable()) {
            m_Mount = m;
            break;
        }
}

void AngleDependingOnGround::CalculateRotation() {
    const engine::SceneObject* ground = GroundBelow(*this, m_Mask, kRayLength);
    if (!ground) return;
    for (const GroundTypeAndRotation& r : m_Rotations) {
        // The ray sees only the layers of the object's own m_Mask, so an entry for a layer missing
        // there is never chosen. There is no break on a match, so the order of entries matters
        // where their masks overlap.
        if (!engine::LayerMask::Contains(uint32_t(r.m_Mask), ground->Layer())) continue;
        m_TargetAngle = r.m_Angle;
        m_TargetCenter = r.m_GroundCenter;
        m_TargetWidth = r.m_GroundWidth;
    }
}

void AngleDependingOnGround::ActionStay(const glm::vec3& mousePosition) {
    // The base handler goes first so that the ray starts from wherever this frame's drag leaves
    // the object.
    MovingObject::ActionStay(mousePosition);
    CalculateRotation();
}

void AngleDependingOnGround::ActionUp(const glm::vec3& mousePosition) {
    GravityObject::ActionUp(mousePosition);
    CalculateRotation();
}

bool AngleDependingOnGround::IsPoseHeld() const {
    const MovingObject* mount = m_Mount.Get();
    if (mount && mount->IsMounted()) return true;
    // A station that carries a doll (a skateboard) keeps the pose it had when the doll got on.
    const AnimationSnapper* station = Owner()->GetComponent<AnimationSnapper>();
    return station && station->m_HoldingObject;
}

// Tests the target, not the current rotation, so it already answers yes while the object is still
// turning. The angle has to be given as -90: 270 is the same rotation but does not match.
bool AngleDependingOnGround::LiesFlat() const {
    return std::abs(m_TargetAngle.z - (-90.0f)) < 1e-3f;
}

void AngleDependingOnGround::Update() {
    // Held, the object also keeps its half-changed bottom and any pending settling; all of it
    // continues from there once the pose is free.
    if (IsPoseHeld()) return;
    const float dt = engine::Time::DeltaTime();
    engine::SceneObject* o = Owner();
    // At 60 frames per second a step is 300 / 60 = 5 degrees, so a quarter turn takes 18 frames.
    o->SetLocalRotation(
        RotateTowards(o->LocalRotation(), engine::QuatFromEuler(m_TargetAngle), kTurnSpeed * dt));
    if (ObjectBottom* bottom = GetBottom()) {
        const glm::vec3 center = bottom->m_Center;
        const float width = bottom->m_Width;
        bottom->m_Center = MoveTowards(bottom->m_Center, m_TargetCenter, kBottomSpeed * dt);
        bottom->m_Width = MoveTowards(bottom->m_Width, m_TargetWidth, kBottomSpeed * dt);
        if (bottom->m_Center != center || bottom->m_Width != width) {
            // Recorded only on the first frame of a change, so it stays the height from before the
            // whole change and not the one of the previous frame.
            if (!m_PoseChanging) m_RestCenterY = center.y;
            m_PoseChanging = true;
            // Resting, it keeps its bottom where it is while the pose moves the bottom edge.
            if (m_UseGravity && !m_Pressed && !m_IsDraggable && !m_IsFalling)
                o->SetPosition(o->Position() + glm::vec3(0, center.y - bottom->m_Center.y, 0));
        }
        // Called on unchanged frames too, because the object may be released or finish falling
        // long after its bottom reached the target.
        SettleAfterPoseChange(*bottom);
    }
}

void AngleDependingOnGround::SettleAfterPoseChange(const ObjectBottom& bottom) {
    // Its landing put the bottom it had then on the ground; lying down or standing up moves the
    // bottom, so once the new pose is reached it comes down onto (or up out of) that ground again.
    if (!m_PoseChanging || bottom.m_Center != m_TargetCenter || bottom.m_Width != m_TargetWidth) return;
    // Leaves m_PoseChanging set, so the check is repeated every frame until the object is free.
    if (m_Pressed || m_IsDraggable || m_IsFalling) return;
    m_PoseChanging = false;
    if (!m_UseGravity) return;
    // A bottom that sank by more than its ground is thick has no ground under it any more: it comes
    // back to where it rested and lands from there.
    const float sank = m_RestCenterY - bottom.m_Center.y;
    // If the offset went from -0.2 to -0.5, it sank by 0.3. The object is lifted by that amount
    // only when the ray from its present place misses and the one from 0.3 higher hits; over no
    // ground at all it stays put.
    if (sank > 0 && !GravityManager::CastGroundRays(*this, glm::vec3(0))[1].m_Hit &&
        GravityManager::CastGroundRays(*this, glm::vec3(0, sank, 0))[1].m_Hit)
        Owner()->SetPosition(Owner()->Position() + glm::vec3(0, sank, 0));
    // Also a gap too small to fall through: the landing puts the bottom on the surface.
    float d = 0;
    glm::vec2 target(0);
    // The distance counts in both directions, so a bottom sunk into the surface is corrected like
    // one hanging above it.
    const bool off =
        GravityManager::CalcDistanceAndTarget(GravityManager::CastGroundRays(*this, glm::vec3(0)), d, target)
            .m_Hit &&
        std::abs(d) > GravityManager::kOnSurface;
    if (!off && !GravityManager::NeedsSettling(*this)) return;
    // Without a house there is no service, and the object stays where it is.
    if (GravityManager* m = Manager()) m->ApplyGravity(this, false, glm::vec3(0));
}

// ---- RotateOnGround ------------------------------------------------------------------------------

void RotateOnGround::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_InitRotation);
    KIVO_FIELD(v, m_RotateBack);
    KIVO_FIELD(v, m_Rotation);
}

GravityObject* RotateOnGround::Gravity() const {
    return Owner()->GetComponent<GravityObject>();
}

void RotateOnGround::OnStartup() {
    InteractableObject::OnStartup();
    // Read before any landing can turn the object, otherwise the lying pose would be stored as the
    // standing one.
    if (m_RotateBack) m_InitRotation = Owner()->LocalEulerAngles();
    GravityObject* g = Gravity();
    if (!g) {
        WarnOnce(this, "no gravity",
                 "RotateOnGround on '" + Owner()->Path() +
                     "': no GravityObject on the object; it never lies down");
        return;
    }
    // The callback is stored in the gravity object, so it holds a reference it can test instead of
    // a bare this, which could be gone by the time of a landing.
    const engine::Ref<RotateOnGround> self(this);
    // Replaces any landing callback set before. Rotate is virtual, so a derived class's version
    // runs here.
    g->m_HitGroundDelegate = [self] {
        if (RotateOnGround* r = self.Get()) r->Rotate();
    };
}

void RotateOnGround::Rotate() {
    // World angles, unlike the local ones RotateBack restores: a turned parent does not tilt the
    // lying pose.
    Owner()->SetEulerAngles(m_Rotation);
}

void RotateOnGround::RotateBack() {
    if (m_RotateBack) Owner()->SetLocalEulerAngles(m_InitRotation);
}

void RotateOnGround::ActionDown(const glm::vec3& mousePosition) {
    InteractableObject::ActionDown(mousePosition);
    RotateBack();
}

void RotateOnGround::ActionUp(const glm::vec3& mousePosition) {
    InteractableObject::ActionUp(mousePosition);
}

// ---- RotateOnGroundHockey ------------------------------------------------------------------------

void RotateOnGroundHockey::Fields(engine::FieldVisitor& v) {
    RotateOnGround::Fields(v);
    KIVO_FIELD(v, m_LayerMask);
}

void RotateOnGroundHockey::Rotate() {
    const GravityObject* g = Gravity();
    const engine::SceneObject* ground =
        GroundBelow(*this, g ? g->m_Mask : GravityObject::kGroundMask, kRayLength);
    if (!ground) return;
    // With only layer 9 in m_LayerMask, landing on layer 8 lays the object down and landing on
    // layer 9 leaves it standing. Over no ground the pose is left alone.
    if (!engine::LayerMask::Contains(uint32_t(m_LayerMask), ground->Layer())) RotateOnGround::Rotate();
}

// ---- RandomGroundPosition ------------------------------------------------------------------------

void RandomGroundPosition::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Center);
    KIVO_FIELD(v, m_Height);
    KIVO_FIELD(v, m_Width);
}

void RandomGroundPosition::Seed(uint32_t seed) {
    Rng().seed(seed);
}

// The result is a world x, not a width: an object at x = 3 with m_Center.x = 1 and m_Width = 2
// gives values from 3 to 5.
float RandomGroundPosition::GetRandomWidth() const {
    const float x0 = Owner()->Position().x + m_Center.x;
    return Between(x0 - m_Width / 2, x0 + m_Width / 2);
}

float RandomGroundPosition::GetRandomHeight() const {
    const float y0 = Owner()->Position().y + m_Center.y;
    return Between(y0 - m_Height / 2, y0 + m_Height / 2);
}

float RandomGroundPosition::GetRandomHeight(float hitpointY) const {
    const float y0 = Owner()->Position().y + m_Center.y;
    // With y0 = 2 and m_Height = 1 the area spans 1.5 to 2.5. A hit point at 1.8 narrows the draw
    // to 1.5 to 1.8; one at 1 gives 1 to 1.5, which works because Between takes its bounds in
    // either order.
    return Between(y0 - m_Height / 2, std::min(hitpointY, y0 + m_Height / 2));
}

} // namespace kivo
