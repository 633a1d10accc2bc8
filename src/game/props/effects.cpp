/*
 * A set of small, independent visual components that change an object's rotation, scale, position
 * or material. Most do their work in Update, scaled by frame time; the wandering one is driven by
 * its tween's finish callback instead, and a few act once at start or when enabled or disabled.
 * Where a running value such as a scroll offset or an angle is kept, Start reads it from the
 * object and Update then advances the stored copy. The components share only the math helpers and
 * one random stream.
 */
#include "game/props/effects.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "game/core/scene_paths.h"

namespace kivo {

KIVO_COMPONENT(ObjectColor);
KIVO_COMPONENT(MaterialOffsetAnimation);
KIVO_COMPONENT(RandomLocalTween);
KIVO_COMPONENT(ResetTween);
KIVO_COMPONENT(Rotate);
KIVO_COMPONENT(RotatingElement);
KIVO_COMPONENT(Rotator);
KIVO_COMPONENT(ScaleByAngle);
KIVO_COMPONENT(ScaleTarget);
KIVO_COMPONENT(SetRenderQueue);
KIVO_COMPONENT(CreateMaterialInstance);

namespace {

/// Wandering targets and viewing-angle offsets: looks only, so a fresh start each run.
std::mt19937& Rng() {
    static engine::RandomStream rng("visual effects", engine::RandomStream::Unseeded::Entropy);
    return rng.Engine();
}

/// A whole number in [0, n); n > 0.
int RandomBelow(int n) {
    // The remainder favours low numbers very slightly, which does not show with ranges this small.
    // An n of 0 would divide by zero, so callers check first.
    return int(Rng()() % uint32_t(n));
}

/// Wandering speed: local units of height per second.
constexpr float kWanderUnitsPerSecond = 100;
/// ScaleByAngle: the angle (degrees) is halved and clamped to this range before dividing unit scale.
constexpr float kAngleScaleFactor = 0.5f;
// Keeps the divisor from reaching zero and the scale from exceeding 1.
constexpr float kMinAngleDivisor = 1;
constexpr float kMaxAngleDivisor = 180;
/// ScaleByAngle's offset is drawn from [kMinAngleOffset, kMinAngleOffset + kAngleOffsetCount).
constexpr int kMinAngleOffset = -20;
constexpr int kAngleOffsetCount = 40;

float WrapDegrees(float d) {
    // fmod keeps the sign of its input, so negative results are lifted by a turn: 725 gives 5, and
    // -30 gives 330.
    d = std::fmod(d, 360.0f);
    return d < 0 ? d + 360.0f : d;
}

/// Moves `current` toward `target` by at most `maxDelta`.
float MoveTowards(float current, float target, float maxDelta) {
    // Landing exactly on the target prevents overshoot and jitter: from 0.95 toward 1 with a step
    // of 0.1, the result is 1, not 1.05.
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

/// Angle in degrees between two directions; 0 when either is zero.
float AngleBetween(const glm::vec3& a, const glm::vec3& b) {
    const float la = glm::length(a), lb = glm::length(b);
    if (la <= 0 || lb <= 0) return 0;
    // Rounding can push the cosine of nearly parallel directions just past 1, where acos would
    // return NaN.
    const float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

} // namespace

// ---- ObjectColor ---------------------------------------------------------------------------------

void ObjectColor::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, m_Color);
}

// ---- MaterialOffsetAnimation ---------------------------------------------------------------------

void MaterialOffsetAnimation::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, offset);
    KIVO_FIELD(v, m_XSpeed);
    KIVO_FIELD(v, m_YSpeed);
}

engine::Material* MaterialOffsetAnimation::GetMaterial() const {
    engine::Renderer* r = m_Renderer.Get();
    return r ? r->GetMaterial() : nullptr;
}

float MaterialOffsetAnimation::Wrap(float value) {
    // Drops whole repeats but keeps the sign: 1.25 becomes 0.25 and -1.25 becomes -0.25. On a
    // repeating texture the picture does not jump.
    return std::fmod(value, 1.0f);
}

void MaterialOffsetAnimation::Start() {
    m_Renderer = GetComponent<engine::Renderer>();
    engine::Material* m = GetMaterial();
    if (!m) {
        WarnOnce(this, "no renderer", Describe() + ": no renderer on the object; nothing scrolls");
        return;
    }
    // Scrolling continues from where the material stands, so an offset loaded from the file is
    // replaced here.
    offset = m->MainTextureOffset();
}

void MaterialOffsetAnimation::Update() {
    engine::Material* m = GetMaterial();
    if (!m) return;
    // The stored offset is wrapped too: a belt left running for hours keeps its float precision.
    const float dt = engine::Time::DeltaTime();
    // Speeds are in texture repeats per second: 0.5 over a 0.02 second frame moves the offset by
    // 0.01.
    offset = {Wrap(offset.x + m_XSpeed * dt), Wrap(offset.y + m_YSpeed * dt)};
    m->SetMainTextureOffset(offset);
}

// ---- RandomLocalTween ----------------------------------------------------------------------------

void RandomLocalTween::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, m_LastIndex);
    KIVO_FIELD(v, m_Positions);
    KIVO_FIELD(v, m_Tween);
}

void RandomLocalTween::Start() {
    m_Tween = GetComponent<engine::TweenLocalPosition>();
    if (!m_Tween) {
        m_Tween = Owner()->AddComponent<engine::TweenLocalPosition>();
        // A tween added here stays off until StartMoving has given it ends and a duration; with
        // too few positions it is never switched on by this component.
        m_Tween->SetEnabled(false);
    }
    StartMoving();
}

// Sets up one leg of the wandering. The tween's finish callback calls this again, so the legs
// follow each other without an Update.
void RandomLocalTween::StartMoving() {
    engine::TweenLocalPosition* t = m_Tween.Get();
    if (!t) return;
    if (m_Positions.size() < 2) {
        WarnOnce(this, "positions",
                 Describe() + ": m_Positions needs at least two positions, has " +
                     std::to_string(m_Positions.size()) + "; the object stays where it is");
        return;
    }
    const glm::vec3 target = GetPosition();
    // Each leg begins where the object is now, so it does not jump even if something else moved
    // it.
    t->from = Owner()->LocalPosition();
    t->to = target;
    t->duration = GetDuration(target);
    // The tween may outlive this component: the callback checks that it is still there.
    engine::Ref<RandomLocalTween> self(this);
    t->onFinished = [self] {
        if (RandomLocalTween* r = self.Get()) r->StartMoving();
    };
    // Rewinding comes after the new ends are set, so the tween starts from this leg's beginning
    // and not the last one's.
    t->ResetToBeginning();
    t->SetEnabled(true);
}

glm::vec3 RandomLocalTween::GetPosition() {
    const int n = int(m_Positions.size());
    // With a single position the loop below could never find a different index and would hang.
    if (n < 2) return Owner()->LocalPosition();
    int index = m_LastIndex;
    // Draws again until the place differs from the last one; with two positions the object simply
    // alternates. A last index outside the list accepts the first draw.
    while (index == m_LastIndex)
        index = RandomBelow(n);
    m_LastIndex = index;
    return m_Positions[size_t(index)];
}

float RandomLocalTween::GetDuration(const glm::vec3& target) const {
    // Only the height difference counts: a target 50 units higher takes 0.5 seconds however far
    // sideways it is, and one at the same height gives 0.
    return std::abs(target.y - Owner()->LocalPosition().y) / kWanderUnitsPerSecond;
}

void RandomLocalTween::StopAnimation() {
    // The leg under way still runs to its end; only the next one is prevented. A later StartMoving
    // call sets the callback again.
    if (engine::TweenLocalPosition* t = m_Tween.Get()) t->onFinished = nullptr;
}

// ---- ResetTween ----------------------------------------------------------------------------------

void ResetTween::OnDisable() {
    // An object on its way out shows no more.
    if (IsDestroying() || Owner()->IsDestroying()) return;
    // Rewound and switched on while the object is being disabled, so its tweens play from the
    // beginning when it comes back. Tweens on children are not touched.
    for (engine::Tween* t : Owner()->GetComponents<engine::Tween>()) {
        t->ResetToBeginning();
        t->SetEnabled(true);
    }
}

// ---- Rotate --------------------------------------------------------------------------------------

void Rotate::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, m_Angle);
    KIVO_FIELD(v, m_SpeedY);
    KIVO_FIELD(v, m_SpeedX);
    KIVO_FIELD(v, m_SpeedZ);
}

void Rotate::Start() {
    // The object's own angles win over any loaded from the file.
    m_Angle = Owner()->EulerAngles();
}

void Rotate::Update() {
    const float dt = engine::Time::DeltaTime();
    // Kept within a turn so a ball spinning all day keeps its float precision.
    m_Angle = {WrapDegrees(m_Angle.x + m_SpeedX * dt), WrapDegrees(m_Angle.y + m_SpeedY * dt),
               WrapDegrees(m_Angle.z + m_SpeedZ * dt)};
    // The rotation is written whole from m_Angle, so a turn made by other code is lost at the next
    // frame.
    Owner()->SetEulerAngles(m_Angle);
}

// ---- RotatingElement -----------------------------------------------------------------------------

void RotatingElement::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, m_Speed);
}

void RotatingElement::Update() {
    const float degrees = m_Speed * engine::Time::DeltaTime();
    engine::SceneObject* o = Owner();
    // Multiplying on the right turns the object about its own z axis and adds to its present
    // rotation, so turns by other code are kept. At speed 90, a 0.02 second frame adds 1.8
    // degrees.
    o->SetLocalRotation(o->LocalRotation() * glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)));
}

// ---- Rotator -------------------------------------------------------------------------------------

void Rotator::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, rotataionSpeed);
    KIVO_FIELD(v, rotationAxis);
    KIVO_FIELD(v, myTransform);
}

void Rotator::Start() {
    // Replaces any target loaded from the file: the component turns its own object.
    myTransform = Owner();
}

void Rotator::Update() {
    engine::SceneObject* o = myTransform.Get();
    const float len = glm::length(rotationAxis);
    if (!o || len <= 0) return; // no axis, no turn
    // Unscaled time keeps it turning at the same speed while the game is slowed or paused through
    // the time scale.
    const float degrees = rotataionSpeed * engine::Time::UnscaledDeltaTime();
    // The axis is divided by its length because angleAxis expects a unit vector; a longer axis
    // therefore does not turn faster.
    o->SetLocalRotation(o->LocalRotation() * glm::angleAxis(glm::radians(degrees), rotationAxis / len));
}

// ---- ScaleByAngle --------------------------------------------------------------------------------

void ScaleByAngle::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, m_Offset);
}

float ScaleByAngle::ScaleForAngle(float degrees) {
    // Up to 2 degrees the scale is 1; 10 degrees gives 1 / 5 = 0.2 and 180 gives 1 / 90.
    // AngleBetween never exceeds 180, so Update does not reach the upper limit.
    return 1.0f / std::clamp(degrees * kAngleScaleFactor, kMinAngleDivisor, kMaxAngleDivisor);
}

void ScaleByAngle::Start() {
    // A whole number from -20 to 19, drawn once per start, so neighbouring objects usually reach
    // full size at different viewing angles.
    m_Offset = float(kMinAngleOffset + RandomBelow(kAngleOffsetCount));
}

void ScaleByAngle::Update() {
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    const glm::vec3 camForward = cam->Owner()->Rotation() * glm::vec3(0, 0, 1);
    const glm::quat turn = glm::angleAxis(glm::radians(m_Offset), glm::vec3(0, 1, 0));
    // The offset is applied on the left, after the object's own rotation, so it swings the
    // direction about the world's y axis however the object is tilted.
    const glm::vec3 forward = turn * (Owner()->Rotation() * glm::vec3(0, 0, 1));
    // All three axes get the same value, which overwrites any other local scale each frame.
    Owner()->SetLocalScale(glm::vec3(ScaleForAngle(AngleBetween(camForward, forward))));
}

// ---- ScaleTarget ---------------------------------------------------------------------------------

void ScaleTarget::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, m_Target);
    KIVO_FIELD(v, m_Speed);
}

void ScaleTarget::Update() {
    const float step = m_Speed * engine::Time::DeltaTime();
    const glm::vec3 s = Owner()->LocalScale();
    // Each axis moves by the same amount on its own, so proportions can change: from (1, 2, 1)
    // toward 0 at speed 1, x and z arrive after one second and y after two.
    Owner()->SetLocalScale({MoveTowards(s.x, m_Target, step), MoveTowards(s.y, m_Target, step),
                            MoveTowards(s.z, m_Target, step)});
}

// ---- SetRenderQueue ------------------------------------------------------------------------------

void SetRenderQueue::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, queue);
}

void SetRenderQueue::SetQueue(const std::vector<engine::Renderer*>& renderers, int queue) {
    for (engine::Renderer* r : renderers)
        if (r) r->GetMaterial()->SetRenderQueue(queue);
}

// Runs at each enabling, so a renderer added under the object later keeps its own queue until the
// next one.
void SetRenderQueue::OnEnable() {
    // Hidden children too, so they draw in the same order when they show.
    SetQueue(Owner()->GetComponentsInChildren<engine::Renderer>(true), queue);
}

// ---- CreateMaterialInstance ----------------------------------------------------------------------

void CreateMaterialInstance::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, m_Color);
}

void CreateMaterialInstance::Start() {
    auto* sprite = GetComponent<engine::SpriteRenderer>();
    if (!sprite) {
        WarnOnce(this, "no sprite", Describe() + ": no sprite renderer on the object; no colour is set");
        return;
    }
    // Set once: changing m_Color afterwards has no effect on the sprite. The value goes to the
    // shader's _ColorUnder property, not to the sprite renderer's own colour.
    sprite->GetMaterial()->SetColor("_ColorUnder", m_Color);
}

} // namespace kivo
