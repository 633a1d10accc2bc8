#pragma once
// Things that open and close on a tap: curtains (whose window sill can be used only while they are
// gathered), drawers that hide what is in them once they are shut, the hatch of a toy car; and a prop
// that turns while it is pressed. A slide or swing that is under way when its floor goes to sleep is
// finished at once, so the thing is never left half open with its follow-up lost.
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/physics/collider2d.h"
#include "engine/tween/tween_transform.h"
#include "game/interaction/interactable_object.h"

namespace kivo {

class GravityObject;

/// Curtains that gather toward their own pivot and spread again on a tap. While gathered the ground
/// m_GroundCollider exists: what stands on it when the curtains spread falls.
class Curtains : public InteractableObject {
public:
    engine::AssetRef<engine::AudioClip> m_OpenSound;
    engine::AssetRef<engine::AudioClip> m_CloseSound;
    /// The object's own audio source, taken at start.
    engine::Ref<engine::AudioSource> m_Source;
    /// The curtains are gathered.
    bool m_IsShrinked = false;
    /// The object's own scale tween, taken at start.
    engine::Ref<engine::TweenScale> m_Tween;
    /// Local scale when gathered.
    glm::vec3 m_ShrinkedScale{0.3f, 1, 1};
    /// The ground that exists only while the curtains are gathered.
    engine::Ref<engine::SceneObject> m_GroundCollider;

    void Fields(engine::FieldVisitor& v) override;

    /// Gathers or spreads (the other way round from now), then the base click and the sound.
    void ActionClick(const glm::vec3& mousePosition) override;
    bool OnlyAnswersTaps() const override { return true; }
    /// Scales toward m_ShrinkedScale (gathering) or unit scale (spreading) from where the curtains are.
    void ToggleScale(bool shrinked);
    /// Shows or removes the ground; removing it drops what stood on it, and what was falling onto it
    /// falls on once it has landed.
    void SetGroundActive(bool active);

protected:
    void OnStartup() override;
    void OnDisable() override;

private:
    engine::Routine SettleAfterFalls(std::vector<engine::Ref<GravityObject>> falling);
};

/// A drawer that slides open and shut on a tap. Its child "HoldParent" (what is in it) shows as soon as
/// it starts to open and hides only once it has slid shut.
class Drawer : public InteractableObject {
public:
    engine::AssetRef<engine::AudioClip> m_OpenSound;
    engine::AssetRef<engine::AudioClip> m_CloseSound;
    engine::Ref<engine::AudioSource> m_Source;
    bool m_IsOpened = false;
    /// Local position when open.
    glm::vec3 m_OpenPosition{0};
    /// Local position when shut: where it stood at start.
    glm::vec3 m_StartPosition{0};
    /// The object's own local-position tween, taken at start.
    engine::Ref<engine::TweenLocalPosition> m_DrawerTween;

    void Fields(engine::FieldVisitor& v) override;

    void ActionClick(const glm::vec3& mousePosition) override;
    bool OnlyAnswersTaps() const override { return true; }
    /// Slides open or shut from where the drawer is now.
    void ToggleDrawer(bool open);

protected:
    void OnStartup() override;
    /// A slide under way ends where it was going (a shut drawer hides its contents).
    void OnDisable() override;

private:
    engine::SceneObject* Contents();
};

/// The back doors of a toy car: a tap on the car, or a press on the doors themselves (the child
/// "BackDoors"), swings them open or shut. While they are open the boot floor (the child "Collider")
/// takes things.
class CarBackdoors : public InteractableObject {
public:
    /// Local rotations (Euler degrees) of the doors, shut and open.
    static constexpr glm::vec3 kShutRotation{-179, 0, 0};
    static constexpr glm::vec3 kOpenRotation{0, 0, 0};
    /// Reach of the doors' own press.
    static constexpr float kDoorsReach = 1;

    engine::AssetRef<engine::AudioClip> m_OpenSound;
    engine::AssetRef<engine::AudioClip> m_CloseSound;
    engine::Ref<engine::AudioSource> m_Source;
    bool m_IsOpened = false;
    /// The rotation tween of "BackDoors", taken at start.
    engine::Ref<engine::TweenRotation> m_OpenTween;
    /// The collider of "Collider", taken at start.
    engine::Ref<engine::Collider2D> m_Collider;

    void Fields(engine::FieldVisitor& v) override;

    void ActionClick(const glm::vec3& mousePosition) override;
    /// Swings the doors open or shut.
    void ToggleDoors(bool open);

protected:
    /// Replaces the depth-ordering start: the car's own gravity component orders it.
    void OnStartup() override;
    void OnDisable() override;

private:
    /// Flips the doors with their sound (a press on the doors, and a tap on the car after its base click).
    void Flip();
};

/// Turns to m_Rotation while pressed. With m_RotateBack it turns back to its pose from the start when
/// let go, unless it is let go over something that takes it (an up receiver within reach): then it
/// keeps the pressed pose.
class RotateOnDown : public InteractableObject {
public:
    /// Local rotation at start (Euler degrees).
    glm::vec3 m_InitRotation{0};
    bool m_RotateBack = false;
    /// Local rotation while pressed (Euler degrees).
    glm::vec3 m_Rotation{0};

    void Fields(engine::FieldVisitor& v) override;

    void ActionDown(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;
    bool OnlyAnswersTaps() const override { return true; }

protected:
    void OnStartup() override;
};

} // namespace kivo
