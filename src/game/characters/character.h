#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/animation/animation_events.h"
#include "engine/animation/animator.h"
#include "engine/core/routine.h"
#include "engine/particles/particle_system.h"
#include "engine/render/sprite.h"
#include "game/characters/character_zones.h"
#include "game/core/sound_components.h"
#include "game/world/gravity_object.h"

namespace kivo {

struct ClothesParameter;
class ClothesManager;

/// A doll's facial expressions; each name is also the mouth controller's state that shows it.
enum class ExpressionType : int {
    Neutral = 0,
    Smile = 1,
    Open = 2,
    Eat = 3,
    Laugh = 4,
    Wow = 5,
    Mad = 6,
    Drink = 7
};

/// The state name of `type`, or "" for a value outside the enumeration.
std::string_view ExpressionName(ExpressionType type);

/// One playable doll: a draggable, sliding rig of bones whose body animation follows the drag, with a
/// mouth that shows expressions, eyes that blink on their own clock, trigger zones that take props,
/// and the clothes it wears. It lives in the house or in the selection strip, and a drag carries it
/// from one to the other.
class Character : public InertableObject, public engine::AnimationEventReceiver {
public:
    // Object layers of a doll's hierarchy.
    static constexpr int kRestLayer = 14;
    static constexpr int kDragLayer = 21;
    /// Objects that keep this layer between drags (mounted props drawn by the doll's camera).
    static constexpr int kKeepLayer = 22;
    static constexpr int kDefaultLayer = 0;
    /// Leaving a trigger on this layer (the ground) re-homes the doll.
    static constexpr int kGroundLayer = 8;

    // Body controller contract.
    static constexpr int kIdleLayer = 1;
    static constexpr int kDragAnimLayer = 3;
    /// Layers whose weight keeps the body controller running.
    static constexpr int kFirstWeightedLayer = 1;
    static constexpr int kLastWeightedLayer = 3;
    /// "IdleIndex" is drawn from 0 up to this, inclusive.
    static constexpr int kIdleVariants = 4;

    /// Drag samples kept per axis.
    static constexpr size_t kDragWindow = 10;
    /// Drag power per screen pixel of finger movement in one frame.
    static constexpr float kDragPowerPerPixel = 1.5f;
    /// A sample above this (absolute) counts as a brisk drag.
    static constexpr float kBriskDrag = 0.3f;
    /// Per second: the drag power follows a brisk drag this fast, a slow one more gently.
    static constexpr float kBriskFollowRate = 5;
    static constexpr float kSlowFollowRate = 2;
    /// Per second: the drag layer's weight change, and the drag power's return to rest after a drag.
    static constexpr float kLayerWeightRate = 5;
    static constexpr float kPowerReturnRate = 3;
    /// World units a drag that starts in the strip must pull the doll up before it follows.
    static constexpr float kStripLiftThreshold = 0.1f;

    /// Seconds before a delayed expression shows.
    static constexpr float kExpressionDelay = 0.3f;
    /// Seconds the eating particles run.
    static constexpr float kEatParticleSeconds = 1;
    /// Seconds an expression without a sound stays current before it counts as Neutral again.
    static constexpr float kSilentExpressionSeconds = 1;
    /// Seconds the eyes stay closed for CloseEyesOneTime.
    static constexpr float kBlinkSeconds = 1.5f;
    /// The eyes start blinking after a random delay in this range (s), at a random speed in the
    /// second range, so that the dolls do not blink together.
    static constexpr float kBlinkStartMin = 0.1f, kBlinkStartMax = 0.7f;
    static constexpr float kBlinkSpeedMin = 0.85f, kBlinkSpeedMax = 1.1f;

    /// Seconds after leaving a ground trigger before the doll is put under its floor's root.
    static constexpr float kRehomeDelay = 2;

    // Worn clothes.
    /// A worn item waits hidden this far above the doll's origin.
    static constexpr glm::vec3 kWornItemOffset{0, 0.1f, 0};
    /// A dropped item starts its drop this far above where it was.
    static constexpr glm::vec3 kDroppedItemLift{0, 0.3f, 0};
    /// A dropped item lands this much nearer the viewer than the doll.
    static constexpr float kDroppedItemDepth = 0.1f;
    /// A doll hanging below its floor drops items this far above the floor's bottom.
    static constexpr float kDroppedItemFloorMargin = 0.2f;
    static constexpr float kDropSeconds = 0.2f;

    bool m_InGUI = false;
    bool m_MovedToGame = false;
    std::vector<float> m_HorizontalValues;
    std::vector<float> m_VertivalValues;
    engine::Ref<engine::SceneObject> m_LowerPart;
    engine::Ref<engine::SceneObject> m_UpperPart;
    bool m_SlidingShoes = false;
    float m_DragLayerWeight = 0;
    glm::vec2 m_AnimationDragPower{0};
    std::string m_AnimationStateName;
    bool m_AnimationStateValue = false;
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<engine::SceneObject> m_BodySkin;
    engine::Ref<engine::SceneObject> m_LegRightSprite1;
    engine::Ref<engine::SceneObject> m_LegRightSprite2;
    engine::Ref<engine::SceneObject> m_LegLeftSprite1;
    engine::Ref<engine::SceneObject> m_LegLeftSprite2;
    engine::Ref<engine::SceneObject> m_ArmRightSprite1;
    engine::Ref<engine::SceneObject> m_ArmRightSprite2;
    engine::Ref<engine::SceneObject> m_ArmLeftSprite1;
    engine::Ref<engine::SceneObject> m_ArmLeftSprite2;
    engine::Ref<engine::SceneObject> m_BodySprite2;
    engine::Ref<engine::SceneObject> m_BodySprite;
    engine::Ref<engine::SceneObject> m_Skirt;
    engine::Ref<engine::SceneObject> m_SkirtBone;
    engine::Ref<CharacterTrigger> m_RightTrigger;
    engine::Ref<CharacterTrigger> m_LeftTrigger;
    engine::Ref<CharacterTrigger> m_BodyTrigger;
    engine::Ref<engine::SceneObject> m_Logos;
    int m_LastLogosID = -1;
    engine::Ref<engine::ParticleSystem> m_MouthParticle;
    std::vector<engine::AssetRef<engine::Sprite>> m_MouthSprites;
    /// One list per ExpressionType value, indexed by it.
    std::vector<SoundList> m_EmotionSound;
    bool m_LockedAnimation = false;
    ExpressionType m_CurrentEmotion = ExpressionType::Neutral;
    engine::AssetRef<engine::AudioClip> m_SingingVoice;
    engine::Ref<engine::SceneObject> m_AudioSource;
    int m_SinginAnimationIndex = 0;
    int m_JumpinAnimationIndex = 0;
    int m_IdleIndex = 0;
    engine::Ref<engine::Animator> m_EmotionsPlayer;
    bool m_HasFullBody = false;
    int m_ClothesUpperID = -1;
    int m_ClothesLowerID = -1;
    std::vector<engine::Ref<engine::SceneObject>> m_MountObjects;
    engine::Ref<CameraControll> cc;

    void Fields(engine::FieldVisitor& v) override;
    bool IsCharacter() const override { return true; }

    void ActionDown(const glm::vec3& mousePosition) override;
    void ActionStay(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;

    // ---- animation ------------------------------------------------------------------------------
    /// Sets bool `name` on the body controller and remembers it (it is set again whenever the doll is
    /// enabled), then lets the controller run or rest as needed.
    void SetAnimatorState(const std::string& name, bool value);
    /// Runs the body controller when `force`, when layer 1, 2 or 3 has weight, or while a state
    /// parameter is remembered; otherwise switches it off. Nothing without a body controller.
    void RecalculateAnimator(bool force);
    /// Moves `obj` and its descendants on layers 14, 21, 0 or 22 to `layer`; others keep theirs.
    void SetLayerRecursively(engine::SceneObject* obj, int layer);
    /// The eyes controller, or null.
    engine::Animator* EyesAnimator() const;
    void CloseEyes();
    void OpenEyes();
    void CloseEyesOneTime();
    /// Plays one of the two trampoline sounds at random; the argument is not used.
    void JumpSound(int index);
    bool OnAnimationEvent(std::string_view function, const engine::AnimationEventArg& arg) override;

    /// Appends `value`, dropping the oldest of kDragWindow samples.
    static void AddDragSpeed(float value, std::vector<float>& values);
    /// Sets every sample to `value`.
    static void FillDragSpeed(float value, std::vector<float>& values);
    /// The mean of the samples (0 for none).
    static float GetAvarageDragPower(const std::vector<float>& values);

    // ---- expressions -------------------------------------------------------------------------------
    /// Shows `type` after kExpressionDelay with its sound; Eat also runs the eating particles in
    /// `colour` (all zero: their own colour).
    void PlayFacialExpression(ExpressionType type, const engine::Color& colour);
    /// The same at once.
    void PlayFacialExpressionFast(ExpressionType type, const engine::Color& colour);
    void StopSound();
    bool IsPlayingSound() const { return (bool)m_AudioSource; }
    void EnableMouthParticles(const engine::Color& colour);
    void DisableMouthParticles();
    /// The next clip of `type`'s sound list; null (one warning per doll and type) when the doll has no
    /// list for it or the list is empty.
    std::shared_ptr<engine::AudioClip> EmotionClip(ExpressionType type);
    /// Mouth picture `index`; null (one warning per doll) outside m_MouthSprites.
    std::shared_ptr<engine::Sprite> MouthSprite(int index);

    // ---- clothes (character_clothes.cpp) -------------------------------------------------------------
    /// Draws the outfit the scene gave the doll (m_ClothesUpperID, m_ClothesLowerID).
    void ApplyClothes();
    /// Wears `item` described by `parameters`, dropping what it displaces.
    void ApplyClothes(engine::SceneObject* item, const ClothesParameter& parameters);
    void ApplyUpper(engine::SceneObject* item, const ClothesParameter& parameters);
    void ApplyLower(engine::SceneObject* item, const ClothesParameter& parameters);
    /// Takes off the worn item and drops it packed beside the doll.
    void RemoveUpper();
    void RemoveLower();
    /// Drops `item` from its position plus `offset` onto the doll's feet.
    void TweenClothesDown(engine::SceneObject* item, const glm::vec3& offset);
    /// Shows logo variant `index` (-1: none) when `parameters` allow one.
    void ApplyLogo(const ClothesParameter& parameters, int index);

    /// Whether the release would let the doll slide: no holder or station is about to take it.
    bool CanSlide();
    /// Not in the strip, not pressed, not held by a holder or station, not riding the elevator.
    bool IsFree() const;
    /// Leaving a ground trigger re-homes the doll under its floor's root kRehomeDelay later, if it is
    /// free then.
    void OnTriggerEnd(engine::Collider2D& other) override;

protected:
    void OnStartup() override;
    void OnEnable() override;

private:
    void SetParentForChildren();
    void FindChildren();
    void SetAnimationIndices();
    void ProcessDragging();
    glm::vec2 DragDelta() const;
    void MoveTo(const glm::vec3& target);
    void StartLayerWeight(float weight);
    /// Shows `type` now: emotion, sound (with `logMissing` a missing one is reported), mouth state.
    void ShowExpression(ExpressionType type, bool logMissing);
    engine::Camera* PanelCamera() const;
    ClothesManager* Clothes() const;
    engine::SceneObject* FloorObject(int floor) const;
    void DropItem(engine::SceneObject* item);

    engine::Routine LateStart();
    engine::Routine MoveToLayerWeight(float weight);
    engine::Routine DelayedExpression(ExpressionType type, engine::Color colour);
    engine::Routine ResetExpressionState(float delay);
    engine::Routine EatParticles(engine::Color colour);
    engine::Routine BlinkOnce();
    engine::Routine Rehome();

    /// The running drag-layer routine; a new one replaces it, so two never pull the weight apart.
    engine::RoutineId m_LayerRoutine = 0;
    /// The pending return to Neutral; a newer expression replaces it, so an older sound's end does not
    /// cut the newer expression short.
    engine::RoutineId m_ResetRoutine = 0;
};

} // namespace kivo
