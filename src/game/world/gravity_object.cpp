/*
 * Lets a dragged object be picked up, fall when released and, for InertableObject, slide on with
 * the speed of the drag. The code here decides when a fall starts; GravityManager casts the rays,
 * runs the fall and calls back SetFalling, MoveToElevator and DropSound. While held, an
 * InertableObject averages recent mouse movement into m_DragPower; the release fixes that power
 * and aims the fall, then Update spends it frame by frame through SlideStep. When the power is
 * used up, Settle checks once whether the resting place needs another fall. Flags such as
 * m_UseGravity are kept equal across the GravityObject components of one owner.
 */
#include "game/world/gravity_object.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/world/ground_placement.h"

namespace kivo {

KIVO_COMPONENT(GravityObject);
KIVO_COMPONENT(InertableObject);

namespace {
float Sign(float v) {
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}
// Returns the target itself once it is within maxDelta, so a step cannot overshoot.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}
} // namespace

// ---- GravityObject -------------------------------------------------------------------------------

void GravityObject::Fields(engine::FieldVisitor& v) {
    MovingObject::Fields(v);
    KIVO_FIELD(v, m_PickSound);
    KIVO_FIELD(v, m_DropSound);
    KIVO_FIELD(v, m_Collider);
    KIVO_FIELD(v, m_UseGravity);
    KIVO_FIELD(v, m_CanMakeGift);
    KIVO_FIELD(v, m_CanRecycle);
    KIVO_FIELD(v, m_IsFalling);
    KIVO_FIELD(v, m_Mask);
    KIVO_FIELD(v, m_FallMethod);
}

// May return null, so callers test the result; without the service an object stays where it is.
GravityManager* GravityObject::Manager() {
    GravityManager* m = App::_Instance ? App::_Instance->m_Gravity.Get() : nullptr;
    if (!m)
        WarnOnce(this, "no gravity service",
                 "'" + Owner()->Path() + "': no gravity service (App m_Gravity); it does not fall");
    return m;
}

void GravityObject::OnStartup() {
    MovingObject::OnStartup();
    if (!m_Collider) m_Collider = GetComponent<engine::Collider2D>();
    // Placed in the air by the scene: it drops silently before the first frame.
    if (m_UseGravity && !m_DontUseGravityOnStart) ApplyGravity(false);
}

void GravityObject::ActionDown(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    ApplyDownOffset();
    MovingObject::ActionDown(mousePosition);
    PickSound();
}

void GravityObject::ActionUp(const glm::vec3& mousePosition) {
    MovingObject::ActionUp(mousePosition);
    // A receiver that took the object in its up event has switched gravity off by now.
    if (m_UseGravity) ApplyGravity(true);
}

void GravityObject::ApplyGravity(bool withsound) {
    if (GravityManager* m = Manager()) m->ApplyGravity(this, withsound, glm::vec3(0));
}

void GravityObject::PickSound() {
    if (App* app = App::_Instance)
        if (SoundManager* s = app->m_Sounds.Get()) s->PlayOneShot(m_PickSound);
}

void GravityObject::DropSound() {
    if (App* app = App::_Instance)
        if (SoundManager* s = app->m_Sounds.Get()) s->PlayOneShot(m_DropSound);
}

void GravityObject::EnableGravity(bool value) {
    for (GravityObject* g : Owner()->GetComponents<GravityObject>())
        g->m_UseGravity = value;
}

// One owner can carry several GravityObject components, and each reads its own m_IsFalling, so a
// fall started through one is marked on them all.
void GravityObject::SetFalling(bool value) {
    for (GravityObject* g : Owner()->GetComponents<GravityObject>())
        g->m_IsFalling = value;
}

// The nearest ground under the three rays, not necessarily touched: an object in the air gets what
// lies below it. Null when no ray hits.
engine::SceneObject* GravityObject::GetGroundObject() {
    const GroundHits hits = GravityManager::CastGroundRays(*this, glm::vec3(0));
    float d = 0;
    glm::vec2 target(0);
    return GravityManager::CalcDistanceAndTarget(hits, d, target).m_Object.Get();
}

void GravityObject::MoveToElevator() {
    CameraControll* cam = App::_Instance ? App::_Instance->m_Camera.Get() : nullptr;
    const engine::TweenLocalPosition* cabin = cam ? cam->m_ElevatorCollider.Get() : nullptr;
    if (!cabin) {
        WarnOnce(this, "no cabin",
                 "'" + Owner()->Path() + "': no elevator cabin (CameraControll m_ElevatorCollider)");
        return;
    }
    Owner()->SetParent(cabin->Owner());
    // It rides with the cabin's floor, behind the shaft doors (also when it lands during a ride).
    cam->SeatRiders(cam->m_CurrentFloor);
    const engine::Ref<GravityObject> self(this);
    // The next press takes the object out of the cabin. The handler removes itself, so it acts
    // once per landing; it holds a Ref because the object may be gone by then.
    AddEvent(
        ActionType::Down, Owner(),
        [self] {
            GravityObject* g = self.Get();
            if (!g) return;
            App* app = App::_Instance;
            if (engine::SceneObject* floor = app ? app->GetCurrentFloorObject() : nullptr) {
                g->Owner()->SetParent(floor);
                // Out of the cabin onto the floor it is on now, whichever floor it got in on.
                if (const CameraControll* c = app->m_Camera.Get())
                    for (OrderedObject* o : g->Owner()->GetComponents<OrderedObject>())
                        o->m_PFloor = c->m_CurrentFloor;
            }
            g->RemoveEvent(ActionType::Down, g->Owner());
        },
        1.0f);
}

// ---- InertableObject -----------------------------------------------------------------------------

void InertableObject::Fields(engine::FieldVisitor& v) {
    GravityObject::Fields(v);
    KIVO_FIELD(v, m_FreeRide);
    KIVO_FIELD(v, m_DragPowerList);
    KIVO_FIELD(v, m_DragPower);
    KIVO_FIELD(v, m_InitialDragPower);
    KIVO_FIELD(v, m_CanSlide);
    KIVO_FIELD(v, m_Source);
}

void InertableObject::OnStartup() {
    GravityObject::OnStartup();
    if (!m_Source) m_Source = GetComponent<engine::AudioSource>();
}

void InertableObject::StopRollingSound() {
    if (engine::AudioSource* s = m_Source.Get(); s && s->IsPlaying()) s->Stop();
}

void InertableObject::StopSlide() {
    m_DragPower = 0;
    StopRollingSound();
}

// Keeps a sliding window: at kDragHistory samples the oldest is dropped, so the average follows
// the end of the drag.
void InertableObject::AddDragPower(float value) {
    if (m_DragPowerList.size() >= kDragHistory) m_DragPowerList.erase(m_DragPowerList.begin());
    m_DragPowerList.push_back(value);
}

float InertableObject::GetAvarageDragPower() const {
    if (m_DragPowerList.empty()) return 0;
    return std::accumulate(m_DragPowerList.begin(), m_DragPowerList.end(), 0.0f) /
           float(m_DragPowerList.size());
}

void InertableObject::ActionDown(const glm::vec3& mousePosition) {
    // The base makes the same test, but its return would not stop this method from cancelling a
    // slide on an object that was not picked up.
    if (!m_CanInteract) return;
    GravityObject::ActionDown(mousePosition);
    m_DragPowerList.clear();
    m_DragPower = 0;
    m_SettleAfterSlide = false;
    StopRollingSound();
}

void InertableObject::ActionStay(const glm::vec3& mousePosition) {
    if (m_CanSlide) {
        AddDragPower(engine::Input::GetAxis("Mouse X"));
        m_DragPower = std::clamp(GetAvarageDragPower(), -1.0f, 1.0f);
    }
    MovingObject::ActionStay(mousePosition);
}

void InertableObject::ActionUp(const glm::vec3& mousePosition) {
    // The power is final before the fall is aimed: the prediction and the slide use the same one.
    while (m_DragPowerList.size() < kDragHistory)
        m_DragPowerList.push_back(0);
    // The added zeros weaken a short flick: two samples of 0.6 give 1.2 / kDragHistory, not 0.6.
    m_DragPower = std::clamp(GetAvarageDragPower(), -1.0f, 1.0f);
    GravityObject::ActionUp(mousePosition);
    for (const MovingObject* m : Owner()->GetComponents<MovingObject>())
        if (m->IsArmsUpMount()) {
            // Set after the release, so the fall just begun was still aimed with the old value;
            // the new one governs Update.
            m_CanSlide = !m->IsMounted();
            break;
        }
}

// Replays the slide as Update would, decaying first and then stepping, with one frame time assumed
// throughout. For power -0.5, s is -1, so a * s is positive and x moves left. It ends only because
// kSlideDecay shrinks the power; keep the order in step with Update and SlideStep.
float InertableObject::PredictSlideEnd(float x, float power, float frameTime) {
    const float s = Sign(power);
    float a = power;
    while (std::abs(a) > kSlideStop) {
        a /= kSlideDecay;
        x = MoveTowards(x, x + 10 * s, a * s * kSlideSpeed * frameTime);
    }
    return x;
}

void InertableObject::ApplyGravity(bool withsound) {
    GravityManager* manager = Manager();
    if (!manager) return;
    bool landsOnGround = false;
    if (m_CanSlide) {
        // Update recognises the first frame of a slide by m_DragPower still being equal to this
        // copy.
        m_InitialDragPower = m_DragPower;
        m_SettleAfterSlide = true;
    }
    // Let go standing on ground, it slides from there (off a table's end it falls); only a throw in
    // the air is aimed at the slide's end.
    if (m_CanSlide && !StandsOnGround()) {
        const float x = Owner()->Position().x;
        const float end = PredictSlideEnd(x, m_DragPower, engine::Time::DeltaTime());
        // With x = 2 and a predicted end of 3.5 the rays are cast 1.5 to the right. If they find
        // nothing, the manager has already taken the object off its falling list, so the straight
        // fall below can start.
        landsOnGround = manager->ApplyGravity(this, withsound, glm::vec3(end - x, 0, 0));
    }
    // The straight fall is the fallback: after a landing found above it would land the object twice.
    if (!landsOnGround) manager->ApplyGravity(this, withsound, glm::vec3(0));
}

bool InertableObject::StandsOnGround() {
    const GroundHits hits = GravityManager::CastGroundRays(*this, glm::vec3(0));
    float d = 0;
    glm::vec2 target(0);
    // The hit must be tested too, since no ground also gives distance 0. A distance of 0.05
    // stands, as does -0.3 (inside the ground); 0.4 is in the air.
    return GravityManager::CalcDistanceAndTarget(hits, d, target).m_Hit && d <= GravityManager::kLandAtOnce;
}

bool InertableObject::SlideAllowedByPose() const {
    const auto* pose = Owner()->GetComponent<AngleDependingOnGround>();
    return !pose || pose->LiesFlat();
}

void InertableObject::Update() {
    if (!m_CanSlide) return;
    if (std::abs(m_DragPower) > kSlideStop && !m_IsDraggable) {
        // The power is kept while the pose forbids sliding, so the slide waits and goes on once
        // the object lies flat.
        if (!SlideAllowedByPose()) return;
        if (m_DragPower == m_InitialDragPower && m_StartRide) {
            // Moved out and cleared before the call, so the callback runs once and may set a new
            // m_StartRide.
            const std::function<void()> started = std::move(m_StartRide);
            m_StartRide = nullptr;
            started();
        }
        if (engine::AudioSource* s = m_Source.Get()) s->SetVolume(std::abs(2 * m_DragPower));
        m_DragPower /= kSlideDecay;
        SlideStep();
    }
    // Tested again rather than as an else: the decay or a stop in SlideStep may have ended the
    // slide in this very frame. It also holds every frame at rest, where the cleared callback and
    // the flag in Settle prevent repeats.
    if (std::abs(m_DragPower) <= kSlideStop) {
        StopRollingSound();
        if (m_StopRide) {
            const std::function<void()> stopped = std::move(m_StopRide);
            m_StopRide = nullptr;
            stopped();
        }
        Settle();
    }
}

void InertableObject::SlideStep() {
    engine::SceneObject* obj = Owner();
    const glm::vec3 before = obj->Position();
    const float s = Sign(m_DragPower);
    // Only x changes, so a vertical fall in progress keeps its height and the object travels in an
    // arc.
    obj->SetPosition({MoveTowards(before.x, before.x + 4 * s,
                                  kSlideSpeed * engine::Time::DeltaTime() * std::abs(m_DragPower)),
                      before.y, before.z});
    OrderObject(ZLayer::Idle);

    const GroundHits hits = GravityManager::CastGroundRays(*this, glm::vec3(0));
    float d = 0;
    glm::vec2 target(0);
    GravityManager::CalcDistanceAndTarget(hits, d, target);
    // The floor ends where no ground is left under the leading corner. A fall in progress carries it
    // over lower things; on the ground a higher step is a wall.
    const GroundHit& leading = hits[s > 0 ? 2 : 0];
    // A negative distance means the surface is above the bottom. With the bottom at 1, a step at
    // 1.3 gives -0.3 and blocks; one at 1.05 gives -0.05 and does not.
    const bool wall = !m_IsFalling && d < -GravityManager::kLandAtOnce;
    if (!hits[1].m_Hit || !leading.m_Hit || wall) {
        // Undoes the whole step, depth included; zero power then lets Update finish the slide in
        // the same frame.
        obj->SetPosition(before);
        m_DragPower = 0;
        return;
    }
    // d belongs to the nearest ground, so the object falls off an edge only when all three rays
    // are past it; one corner still on the table keeps d near 0.
    if (!m_IsFalling && d > GravityManager::kLandAtOnce)
        if (GravityManager* m = Manager()) m->ApplyGravity(this, true, glm::vec3(0));
}

void InertableObject::Settle() {
    // While the object is held or falling the flag stays set, so a later Update tries again.
    if (!m_SettleAfterSlide || m_IsDraggable || m_IsFalling) return;
    m_SettleAfterSlide = false;
    if (!m_UseGravity || !GravityManager::NeedsSettling(*this)) return;
    // Calls the manager directly, because this class's own ApplyGravity would set
    // m_SettleAfterSlide again and aim by drag power.
    if (GravityManager* m = Manager()) m->ApplyGravity(this, true, glm::vec3(0));
}

void InertableObject::DropSound() {
    engine::AudioSource* s = m_Source.Get();
    // Landing in mid-slide starts the rolling sound instead of the drop sound. If it is already
    // playing, as after sliding off a step, the drop sound is played.
    if (m_CanSlide && std::abs(m_DragPower) > kSlideStop && !m_IsDraggable && SlideAllowedByPose() && s &&
        !s->IsPlaying()) {
        s->Play();
        return;
    }
    GravityObject::DropSound();
}

} // namespace kivo
