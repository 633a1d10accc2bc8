#pragma once
// Things in the house that answer a tap and nothing more: pictures that change for a moment, a cuckoo
// that pops out, a pendulum that swings, lamps, a swinging ceiling light and a disco ball. None of them
// follows the finger, so a swipe that starts on one still moves the view. A timed look (a swapped
// picture, a shown object) always falls back to its idle state, also when its floor goes to sleep
// before the time is up.
#include "engine/render/renderers.h"
#include "engine/tween/tween.h"
#include "game/core/sound_type.h"
#include "game/interaction/interactable_object.h"

namespace kivo {

/// A tap shows m_ClickedSprite; after m_DeactivateTime seconds without another tap m_IdleSprite
/// returns (a time of 0 or less keeps the clicked sprite).
class SwitchSpriteOnClick : public InteractableObject {
public:
    /// The object's own sprite renderer, found at start.
    engine::Ref<engine::SpriteRenderer> m_Renderer;
    engine::AssetRef<engine::Sprite> m_IdleSprite;
    engine::AssetRef<engine::Sprite> m_ClickedSprite;
    /// Seconds the clicked sprite stays after the last tap; 0 or less: it stays.
    float m_DeactivateTime = 0;

    void Fields(engine::FieldVisitor& v) override;

    /// Base click, then the clicked sprite; a pending return to idle starts again from now.
    void ActionClick(const glm::vec3& mousePosition) override;
    bool OnlyAnswersTaps() const override { return true; }
    /// Waits m_DeactivateTime seconds and shows the idle sprite.
    engine::Routine ResetSprite();
    /// A return to the idle sprite is due.
    bool IsPending() const { return m_Pending != 0; }

protected:
    void OnStartup() override;
    /// A pending return to idle happens now: its routine stops with the object.
    void OnDisable() override;

private:
    void Show(const engine::AssetRef<engine::Sprite>& sprite);
    engine::RoutineId m_Pending = 0;
};

/// A tap shows m_Target (again from the start when it is already shown); after m_DeactivateTime
/// seconds without another tap it hides again (0 or less: it stays).
class EnableObjectOnClick : public InteractableObject {
public:
    engine::Ref<engine::SceneObject> m_Target;
    float m_DeactivateTime = 0;

    void Fields(engine::FieldVisitor& v) override;

    void ActionClick(const glm::vec3& mousePosition) override;
    bool OnlyAnswersTaps() const override { return true; }
    /// Waits m_DeactivateTime seconds and hides the target, if it still exists.
    engine::Routine DeactivateObject();
    bool IsPending() const { return m_Pending != 0; }

protected:
    /// A pending hide happens now.
    void OnDisable() override;

private:
    engine::RoutineId m_Pending = 0;
};

/// A tap plays the first tween of the object from its start (a pendulum's swing, a wobble).
class EnableTweenOnClick : public InteractableObject {
public:
    void ActionClick(const glm::vec3& mousePosition) override;
    bool OnlyAnswersTaps() const override { return true; }

protected:
    /// A swing under way ends at its last pose.
    void OnDisable() override;

private:
    engine::Tween* FirstTween();
};

/// A lamp: each tap switches m_Target (its light) on or off, with LightOn or LightOff.
class ToggleLamp : public InteractableObject {
public:
    /// The light is on.
    bool m_Enabled = false;
    /// The light object shown while on.
    engine::Ref<engine::SceneObject> m_Target;

    void Fields(engine::FieldVisitor& v) override;

    void ActionClick(const glm::vec3& mousePosition) override;
    bool OnlyAnswersTaps() const override { return true; }
};

/// A ceiling light whose head sweeps its beam while on. The beam is the first child of m_Light; it
/// starts off whatever the scene shows.
class LightsClick : public InteractableObject {
public:
    /// The lamp head, with the rotation tween that sweeps it.
    engine::Ref<engine::SceneObject> m_Light;
    /// The beam, found at start.
    engine::Ref<engine::SceneObject> m_Ray;

    void Fields(engine::FieldVisitor& v) override;

    void ActionClick(const glm::vec3& mousePosition) override;
    bool OnlyAnswersTaps() const override { return true; }
    /// Shows or hides the beam (the other way round from now), sweeping exactly while it shows; with
    /// `withSound` Light2On or Light2Off.
    void ToggleLight(bool withSound);

protected:
    void OnStartup() override;
};

/// A disco ball: off (dark, still, no spots) at start; each tap switches the spin, the ball's colour
/// and its light spots (the ball's children) together, with DiscoOn or DiscoOff.
class DiscoBallClick : public InteractableObject {
public:
    engine::Color m_EnabledColor = engine::Color::White();
    engine::Color m_DisabledColor = engine::Color::White();
    bool m_Enabled = false;
    /// The ball: a renderer, a Rotate and the spots as children.
    engine::Ref<engine::SceneObject> m_Light;

    void Fields(engine::FieldVisitor& v) override;

    void ActionClick(const glm::vec3& mousePosition) override;
    bool OnlyAnswersTaps() const override { return true; }
    /// Flips m_Enabled and shows it; with `withSound` DiscoOn or DiscoOff.
    void ToggleSound(bool withSound);

protected:
    void OnStartup() override;
};

/// Jumps a tween that is still running a single pass to the end of it and stops it (without its
/// finished callbacks); a looping tween is left alone. False when there was nothing to finish.
bool CompleteTween(engine::Tween* tween);

/// Plays `type` through the house's sound service, when there is one.
void PlayHouseSound(SoundType type);

} // namespace kivo
