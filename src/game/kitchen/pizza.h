#pragma once
// The pizza corner of the kitchen: a dough taken from its pile is rolled flat by the rolling pin, the
// fire under the oven grows with every log thrown in and dies down again, and the oven bakes what
// sits in its slot while that fire burns high.
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/handle.h"
#include "engine/particles/particle_system.h"
#include "engine/tween/tween_transform.h"
#include "game/world/gravity_object.h"

namespace kivo {

class SnapperHolder;

/// The rolling pin: dusts flour while it lies on a dough.
class RollingPin : public GravityObject {
public:
    /// Lies on a dough now.
    bool m_InRollTrigger = false;
    /// The flour dust on the child "Particle".
    engine::Ref<engine::ParticleSystem> m_Particle;

    void Fields(engine::FieldVisitor& v) override;

    void ActionUp(const glm::vec3& mousePosition) override;
    /// The dust on or off (nothing without the particle child).
    void SetDust(bool on);

protected:
    void OnStartup() override;
};

/// A dough from the dough pile (its object is also the pile's ObjectInstanceCreator): rolled by moving
/// the pin over it, it shows its flat base "Pizza" for good.
class Dough : public engine::Component {
public:
    /// Seconds of moving the pin over it that roll it.
    static constexpr float kRollSeconds = 1.3f;
    /// The pin counts in a frame only when it moved at least this far (world units) since last counted.
    static constexpr float kPinStep = 0.05f;

    bool m_Rolled = false;
    /// The pin lying on it, or none.
    engine::Ref<RollingPin> m_Pin;
    /// Where the pin was last counted.
    glm::vec3 m_LastPosition{0};
    /// Rolling time so far.
    float m_Timer = 0;
    /// Toppings put on it so far: each next one lies a little in front.
    int m_ProductCount = 0;

    void Fields(engine::FieldVisitor& v) override;

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

    /// Taken from its pile (the pile itself is never rolled).
    bool IsTaken() const;
    /// The flat base shows and the dough is rolled (once).
    void Roll();

protected:
    void Update() override;
    /// The pin is let go of when the dough goes to sleep (its contacts end with it).
    void OnDisable() override;

private:
    void ForgetPin();
};

/// The fire: its flames pulse between a small and a large size that grow by m_Multiplier.
class FlameResizer : public engine::Component {
public:
    /// Size factor bounds while it dies down and when fed.
    static constexpr float kLowest = 0.2f;
    static constexpr float kFedHighest = 1.4f;
    static constexpr float kDiedHighest = 1.3f;
    /// A log adds this much; dying down takes this much each step.
    static constexpr float kLogStep = 0.4f;
    static constexpr float kDieStep = 0.1f;
    /// Seconds a fed fire holds its size, and between the steps of dying down.
    static constexpr float kFedHold = 3;
    static constexpr float kDieInterval = 1;
    /// Reach of the offer to a log: it can be thrown in from a little way off.
    static constexpr float kLogReach = 5;

    /// Seconds until the flames next die down a step.
    float m_Timer = 5;
    float m_Multiplier = 0.1f;
    /// The flame sprites' scale tweens (the children that carry one), found at start.
    std::vector<engine::Ref<engine::TweenScale>> m_Tweens;
    /// Each flame tween's start and end scale y at start.
    std::vector<float> m_InitMinValue;
    std::vector<float> m_InitMaxValue;

    void Fields(engine::FieldVisitor& v) override;

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

    void IncreaseFlames();
    void DecreaseFlames();
    /// Moves each flame's start and end scale toward its size at m_Multiplier, by at most one frame time.
    void AppleFlamesSize();

protected:
    void Start() override;
    void Update() override;
};

/// The pizza oven: steam and its crackling sound while its fire is high and its slot holds something,
/// and what it holds becomes eatable.
class PicaBake : public engine::Component {
public:
    /// The fire bakes only above this size.
    static constexpr float kBakingFlames = 1;

    engine::Ref<FlameResizer> m_Flames;
    /// The pizza slot.
    engine::Ref<SnapperHolder> m_Snapper;
    /// Baking steam.
    engine::Ref<engine::ParticleSystem> m_Particle;
    bool m_Emision = false;
    engine::Ref<engine::AudioSource> m_Audio;

    void Fields(engine::FieldVisitor& v) override;

    void Enable(bool value);
    /// The fire is high and the slot holds something.
    bool ShouldBake() const;

protected:
    void Start() override;
    void Update() override;
    /// Asleep, the oven is cold: no steam and no sound left running.
    void OnDisable() override;
};

/// Lets a food item be eaten from now on; false (and nothing changes) when it carries no eating rules.
bool MakeEatable(engine::SceneObject& food);

} // namespace kivo
