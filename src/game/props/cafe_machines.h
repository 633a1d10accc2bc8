#pragma once
// The cafe's machines: the food exchanger that swallows one thing and gives another, the drinks machine
// that drops a can into its tray, its spout button, and the oven that warms food until it can be
// eaten. The machines that fill vessels (the juice press, the coffee machine) are in cafe_fill.h.
//
// Every timed show here is a chain of routines and tween callbacks. Deactivating a floor (each
// elevator ride, each visit to the title) stops routines half-way, so each machine finishes its show
// at once when it is disabled: it is always ready again when the floor comes back.
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/particles/particle_system.h"
#include "engine/render/sprite.h"
#include "game/core/sound_type.h"
#include "game/interaction/interactable_object.h"

namespace kivo {

class SoundManager;

/// The house's sound service, or null without a house.
SoundManager* MachineSounds();
/// The root of the floor `o` stands on (its ancestor among the camera's floor roots), else the current
/// floor's root; null without a house.
engine::SceneObject* FloorRootOf(const engine::SceneObject* o);
/// Emission of `ps` on or off; switching it on also starts a stopped system.
void SetMachineEmission(engine::ParticleSystem* ps, bool on);

/// One row of the exchange table: an item showing `m_Input` becomes the row's outputs in turn.
struct ChangableObject {
    /// A label for people reading the scene.
    std::string Name;
    engine::AssetRef<engine::Sprite> m_Input;
    /// Single output slots kept for the scene; the exchange hands out m_Outputs.
    engine::Ref<engine::SceneObject> m_Output1;
    engine::Ref<engine::SceneObject> m_Output2;
    /// Inactive stand-ins: each exchange clones the next one, wrapping around.
    std::vector<engine::Ref<engine::SceneObject>> m_Outputs;
    int m_Index = 0;

    void Fields(engine::FieldVisitor& v);

    /// The item's sprite renderer shows this row's input sprite.
    bool IsInputEqual(const engine::SceneObject* item) const;
    /// The next output in turn (wrapping), then the turn moves on; null for a row without outputs.
    engine::SceneObject* GetOutput();
};

/// Swallows an exchangeable item let go over it and, after its show, gives the table's product for it,
/// which flies to where its stand-in stands on the machine's floor.
class FoodExchanger : public InteractableObject {
public:
    /// Seconds of the swallow: the slide into the machine, and the shrink (after a short delay).
    static constexpr float kSwallowMove = 0.3f, kSwallowShrink = 0.2f, kSwallowShrinkDelay = 0.1f;
    /// Seconds of the show from the swallow to the product (the particle show's length).
    static constexpr float kShowSeconds = 2.4f;
    /// Seconds of the product's flight and growth.
    static constexpr float kProductFlight = 0.3f;
    /// The product lands up to this far (world units) left or right of its stand-in.
    static constexpr float kProductScatter = 0.2f;
    /// What is swallowed or comes out starts from this share of its size.
    static constexpr float kSmallScale = 0.1f;
    /// Reach (world units) of the take of a released item.
    static constexpr float kReach = 5;

    SoundType m_Sound = SoundType::FoodExchanger;
    engine::Ref<engine::ParticleSystem> m_ParticleTop;
    engine::Ref<engine::ParticleSystem> m_Particles;
    std::vector<ChangableObject> m_Changables;
    /// The stand-in of the exchange under way; empty otherwise.
    engine::Ref<engine::SceneObject> m_CreateObject;
    /// The exchangeable item that came in last; empty when none.
    engine::Ref<engine::SceneObject> m_CurrentTargetObject;
    engine::Ref<engine::SceneObject> m_DestroyPosition;
    engine::Ref<engine::SceneObject> m_CreatePosition;
    /// False from an accepted item until its product has landed.
    bool m_CanChange = true;

    void Fields(engine::FieldVisitor& v) override;

    void ActionClick(const glm::vec3& mousePosition) override;
    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

    /// Takes `item` when the machine is ready and a row matches; otherwise it falls as it would.
    void Accept(engine::SceneObject* item);
    /// Makes the product of the exchange under way and sends it to its place.
    void CreateObject();
    /// The intake puff, then the output glow (kShowSeconds in all).
    void StartParticleShow();
    /// The product made by the last exchange, while it exists.
    engine::SceneObject* LastProduct() const { return m_Product.Get(); }

protected:
    void OnStartup() override;
    void Update() override;
    void OnDisable() override;

private:
    enum class Phase { Ready, Swallowing, Showing, Delivering };

    void Swallowed(engine::SceneObject* item);
    /// Clones the stand-in under the machine's floor; `flying` sends it from the outlet, else it is
    /// put straight at its place.
    engine::SceneObject* MakeProduct(bool flying);
    void Delivered();
    void PlayClip();

    Phase m_Phase = Phase::Ready;
    engine::Ref<engine::SceneObject> m_Swallowing;
    engine::Ref<engine::SceneObject> m_Product;
    glm::vec3 m_ProductTarget{0};
    engine::RoutineId m_ShowRoutine = 0;
    engine::RoutineId m_CreateRoutine = 0;
};

/// The can queue inside the drinks machine: a click drops the front can into the tray, the others move
/// up and a new one fills the back.
class DrinkBoxGroup : public InteractableObject {
public:
    /// Seconds from the click to the can's drop (the machine's own animation).
    static constexpr float kDeliverDelay = 0.8f;
    /// Seconds the queue takes to move up one place.
    static constexpr float kQueueMove = 0.3f;
    /// Seconds of the can's fall into the tray.
    static constexpr float kFallSeconds = 1.0f / 3.0f;
    /// Seconds of turning per world unit of fall (lying down, and standing up again when picked).
    static constexpr float kTurnPerUnit = 0.125f;
    /// A delivered can lies on its side until picked up.
    static constexpr float kLyingAngle = -90;
    /// Seconds the machine's sparkles show after a delivery.
    static constexpr float kSparkleSeconds = 1;
    /// Reach (world units) of the tray's pick-up event.
    static constexpr float kReach = 5;
    /// Length (world units) of the ray that finds the tray under a can.
    static constexpr float kDropRay = 100;

    SoundType m_Sound = SoundType::DrinkMashine;
    /// The three queued cans, front first.
    std::vector<engine::Ref<engine::SceneObject>> m_Drinks;
    engine::Ref<engine::SceneObject> m_DrinkReference;
    bool m_CanCreate = true;
    engine::Ref<engine::SceneObject> m_DropTarget;
    float m_RandomHeight = 0.08f;
    float m_RandomWidth = 0.15f;
    engine::Ref<engine::SceneObject> m_Particle1;
    engine::Ref<engine::SceneObject> m_Particle2;
    /// World positions of the queue's places: front, middle, back.
    glm::vec3 v1{0}, v2{0}, v3{0};

    void Fields(engine::FieldVisitor& v) override;

    void ActionClick(const glm::vec3& mousePosition) override;
    /// (x, y, 0) with x in [-m_RandomWidth, m_RandomWidth] and y in [0, m_RandomHeight].
    glm::vec3 GetRandomOffset();

protected:
    void OnStartup() override;
    void OnDisable() override;

private:
    struct Falling {
        engine::Ref<engine::SceneObject> can;
        glm::vec3 target{0};
        float fall = 0;
    };

    engine::Routine Delivery();
    void Deliver();
    void Drop(engine::SceneObject* can);
    void Landed(engine::SceneObject* can, float fall, bool withSound);
    void ShowSparkles(bool on);
    /// The queue's tweens to their ends at once.
    void SettleQueue();

    engine::RoutineId m_DeliveryRoutine = 0;
    bool m_QueueMoving = false;
    std::vector<Falling> m_Falling;
};

/// The drinks machine's spout button: each click runs the spout and its sound for a second.
class DrinksMashineButton : public InteractableObject {
public:
    static constexpr float kRunSeconds = 1;

    engine::Ref<engine::ParticleSystem> m_Particle;
    SoundType m_SoundRun = SoundType::WaterPour;

    void Fields(engine::FieldVisitor& v) override;

    void ActionClick(const glm::vec3& mousePosition) override;

protected:
    void OnDisable() override;

private:
    engine::Routine Run();
    std::vector<engine::Ref<engine::SceneObject>> m_Running;
};

/// Glows and hums while food lies in it, and makes that food eatable.
class HamburgerOven : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> m_Particle;
    /// The hum; may be absent.
    engine::Ref<engine::AudioSource> m_Audio;
    /// What lies in the oven now.
    std::vector<engine::Ref<engine::SceneObject>> m_Hamburgers;
    /// On: glowing and humming.
    bool m_Emision = false;

    void Fields(engine::FieldVisitor& v) override;

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;
    /// Glow and hum on or off.
    void Enable(bool value);
    /// The oven warms things with these tags.
    static bool IsWarmable(const engine::SceneObject& o);

protected:
    void Start() override;
    void Update() override;

private:
    /// Warm food can be eaten.
    static void MakeEatable(engine::SceneObject& food);
};

} // namespace kivo
