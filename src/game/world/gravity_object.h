#pragma once
#include <functional>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/physics/collider2d.h"
#include "engine/tween/tween.h"
#include "game/core/sound_type.h"
#include "game/interaction/moving_object.h"
#include "game/world/gravity_manager.h"

namespace kivo {

/// The base of everything that falls when let go: picked up with its pick sound, dropped onto the
/// nearest ground below by the gravity service, landed with its drop sound.
class GravityObject : public MovingObject {
public:
    /// Layer 8 only: the ground.
    static constexpr int kGroundMask = 1 << 8;

    SoundType m_PickSound = SoundType::Pick;
    SoundType m_DropSound = SoundType::Drop;
    /// The object's own 2D collider, taken before the first frame when empty.
    engine::Ref<engine::Collider2D> m_Collider;
    bool m_UseGravity = true;
    bool m_CanMakeGift = true;
    bool m_CanRecycle = true;
    bool m_IsFalling = false;
    /// The layers that count as ground.
    int m_Mask = kGroundMask;
    engine::TweenMethod m_FallMethod = engine::TweenMethod::EaseIn;
    /// Invoked each time the object lands.
    std::function<void()> m_HitGroundDelegate;

    void Fields(engine::FieldVisitor& v) override;

    /// The jump, the lift and the pick sound.
    void ActionDown(const glm::vec3& mousePosition) override;
    /// The release, then the fall when gravity is on.
    void ActionUp(const glm::vec3& mousePosition) override;

    virtual void ApplyGravity(bool withsound);
    virtual void PickSound();
    virtual void DropSound();

    /// m_UseGravity on every gravity component of the object.
    void EnableGravity(bool value);
    /// m_IsFalling on every gravity component of the object.
    void SetFalling(bool value);
    /// The nearest ground under the object, as a fall would find it; null over no ground.
    engine::SceneObject* GetGroundObject();
    /// Rides in the elevator cabin until it is next touched.
    void MoveToElevator();
    /// The before-first-frame set-up on demand, for objects made at run time.
    void ManualInit() { OnStartup(); }

    /// Whether this component is a character (the character class answers yes).
    virtual bool IsCharacter() const { return false; }

    /// The gravity service, or null (warned once) without a house.
    GravityManager* Manager();

protected:
    void OnStartup() override;
};

/// A gravity object that keeps sliding along x after a throw, like a toy on wheels, with its rolling
/// sound. The slide power comes from the horizontal pointer movement of the last frames of the drag.
class InertableObject : public GravityObject {
public:
    /// Frames of pointer movement the slide power is averaged over.
    static constexpr size_t kDragHistory = 4;
    /// The slide loses this factor of its power every frame.
    static constexpr float kSlideDecay = 1.05f;
    /// The slide stops at this power.
    static constexpr float kSlideStop = 0.01f;
    /// World units per second of the slide at full power; the landing prediction uses the same, so the
    /// fall is aimed where the slide really ends.
    static constexpr float kSlideSpeed = 10;

    /// Invoked once when a slide starts, then cleared.
    std::function<void()> m_StartRide;
    /// Invoked once when a slide ends, then cleared.
    std::function<void()> m_StopRide;
    /// While true, holders do not take objects onto it.
    bool m_FreeRide = false;
    /// The last horizontal pointer movements (signed), oldest first.
    std::vector<float> m_DragPowerList;
    /// Slide power -1..1; the sign is the direction.
    float m_DragPower = 0;
    float m_InitialDragPower = 0;
    bool m_CanSlide = false;
    /// The rolling sound; the object's own source when empty.
    engine::Ref<engine::AudioSource> m_Source;
    /// Released and not yet checked at rest: once the slide and the fall are over, an object that is
    /// not on ground falls onto the ground under it.
    bool m_SettleAfterSlide = false;

    InertableObject() { m_DragPowerList.reserve(kDragHistory); }

    void Fields(engine::FieldVisitor& v) override;

    void ActionDown(const glm::vec3& mousePosition) override;
    void ActionStay(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;
    /// Aims the fall at the predicted end of the slide.
    void ApplyGravity(bool withsound) override;
    /// The rolling sound when the landing starts a slide, else the drop sound.
    void DropSound() override;

    void AddDragPower(float value);
    float GetAvarageDragPower() const;
    /// Ends a slide in progress where it is (the rolling sound stops; the ride-end callback follows
    /// on the next frame).
    void StopSlide();
    /// Where a slide of power `power` started at `x` comes to rest (before any floor limit), frame by
    /// frame as the slide moves.
    static float PredictSlideEnd(float x, float power, float frameTime);

protected:
    void OnStartup() override;
    void Update() override;

private:
    /// The object's ground-angle component, when there is one, lets it slide only while lying flat.
    bool SlideAllowedByPose() const;
    /// Its bottom is on (or in) the nearest ground under it.
    bool StandsOnGround();
    void StopRollingSound();
    /// One frame of the slide. It never leaves the ground: where no ground is left under its leading
    /// corner (the floor's end) or a higher step stands in the way it stops; where the ground drops
    /// away to lower ground it falls.
    void SlideStep();
    /// After the slide and the fall: fall onto the ground under it when it does not stand on it.
    void Settle();
};

} // namespace kivo
