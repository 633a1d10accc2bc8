#pragma once
// The cafe's machines that fill vessels: the juice press squeezes a fruit into the glass under its
// spout, the coffee machine makes a cup and fills it. A fill stops as soon as the vessel is no longer
// under the spout (taken away, destroyed), and a floor switch ends every fill cleanly.
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/particles/particle_system.h"
#include "game/core/sound_type.h"
#include "game/interaction/interactable_object.h"

namespace kivo {

class FillWaterToGlass;
class ObjectInstanceLimiter;

/// The spout's vessel: the first FillWaterToGlass on `mask` in the short ray straight down from just
/// below the spout's stream. Null when none stands there.
FillWaterToGlass* VesselUnderSpout(const engine::SceneObject* stream, int mask);

/// Squeezes each fruit let go over it into the glass under its spout, in the fruit's colour.
class JuiceMashine : public InteractableObject {
public:
    /// Seconds of each leg of a fruit's way in (to the opening, then inside).
    static constexpr float kIntoPress = 0.4f;
    /// Share of its size a fruit has at the opening and inside.
    static constexpr float kAtOpeningScale = 0.6f, kInsideScale = 0.1f;
    /// Seconds the press works before the juice flows, and the stream's length with no glass under it.
    static constexpr float kPressSeconds = 1, kIdleStream = 1;
    /// A glass gets this much juice a frame, kJuiceRaises times (a little more than one full glass).
    static constexpr float kJuicePerFrame = 0.02f;
    static constexpr int kJuiceRaises = 51;
    /// Reach (world units) of the take of a released fruit.
    static constexpr float kReach = 1;

    /// Juice colour: the colour of the fruit that came in last.
    engine::Color m_Color = engine::Color::White();
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<engine::SceneObject> m_InMashinePosition;
    engine::Ref<engine::SceneObject> m_PreInMashinePosition;
    engine::Ref<engine::ParticleSystem> m_Particle;
    /// Layers the spout looks for a glass on.
    int m_MaskWater = ~0;
    SoundType m_SoundWork = SoundType::JuiceMashine;
    SoundType m_SoundRun = SoundType::WaterPour;

    void Fields(engine::FieldVisitor& v) override;

    void ActionClick(const glm::vec3& mousePosition) override;
    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

    void StopAnimator();
    /// Takes `fruit` into the press; its juice follows.
    void Accept(engine::SceneObject* fruit);
    /// Works the press, then runs the stream, into the glass under the spout when there is one.
    engine::Routine Juicing();
    /// kJuiceRaises raises of kJuicePerFrame, one a frame, while `vessel` stays under the spout.
    engine::Routine Fill(engine::Ref<FillWaterToGlass> vessel);
    /// Juice streams running now.
    int Streams() const { return m_Streams; }

    static bool IsJuiceable(const engine::SceneObject& o);

protected:
    void OnStartup() override;
    void OnDisable() override;

private:
    void Inside(engine::SceneObject* fruit);
    void StreamOn(bool on);

    int m_Streams = 0;
    std::vector<engine::Ref<engine::SceneObject>> m_Running;
};

/// The coffee machine's button: each click makes a cup slide out under the spout and fills it; a cup
/// can be taken only when it is full. The machine's cups are kept few by its ObjectInstanceLimiter.
class CoffeBoxButton : public InteractableObject {
public:
    /// Seconds from the click to the new cup (the machine's own show).
    static constexpr float kCupDelay = 1.5f;
    /// Seconds from the cup's arrival to the stream.
    static constexpr float kStreamDelay = 0.4f;
    /// A cup gets this much coffee a frame, kCoffeeRaises times.
    static constexpr float kCoffeePerFrame = 0.01f;
    static constexpr int kCoffeeRaises = 101;
    /// Reach (world units) of a cup's take by the finger.
    static constexpr float kReach = 5;

    engine::Color m_Color{0.45f, 0.27f, 0.16f, 1};
    /// The button's local position when up (taken at start) and while pressed.
    glm::vec3 m_OffPosition{0};
    glm::vec3 m_OnPosition{0};
    engine::Ref<engine::SceneObject> m_CoffeCupReference;
    engine::Ref<engine::ParticleSystem> m_Particle;
    int m_MaskWater = ~0;
    /// Keeps the machine's cups few; found on the machine at start.
    engine::Ref<ObjectInstanceLimiter> m_Cups;

    void Fields(engine::FieldVisitor& v) override;

    void ActionDown(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;
    void ActionClick(const glm::vec3& mousePosition) override;

    /// Fills a glass standing under the spout, or else makes a new cup.
    engine::Routine CupRoutine();
    /// Clones the cup template under the machine; it slides out and fills when its tween ends.
    engine::SceneObject* MakeCup();
    /// kCoffeeRaises raises of kCoffeePerFrame while `vessel` stays at the spout; a new cup becomes
    /// draggable at the end.
    engine::Routine Fill(engine::Ref<FillWaterToGlass> vessel, bool newCup);

protected:
    void OnStartup() override;
    void OnDisable() override;

private:
    void StreamOn(bool on);
    /// A new cup's end of filling: it can be taken now.
    static void Release(engine::SceneObject* cup);

    int m_Streams = 0;
    /// New cups not yet full.
    std::vector<engine::Ref<engine::SceneObject>> m_Filling;
};

} // namespace kivo
