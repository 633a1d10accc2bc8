#pragma once
// Liquids: fill levels between 0 and 1 carried by vessels. A bottle or a jug held close to a glass
// or a pot tilts and pours; what the giver loses the receiver gains, and the receiver takes the
// giver's colour. Machines and the teapot fill vessels directly through SetWaterLevel and SetColor.
#include "engine/core/asset.h"
#include "engine/core/handle.h"
#include "engine/particles/particle_system.h"
#include "engine/render/material.h"
#include "game/interaction/interactable_object.h"
#include "game/world/gravity_object.h"

namespace kivo {

/// A vessel: gives liquid (a bottle, a jug), receives it (a glass, a pot, a doll's mouth) or both. A
/// giver held close to a receiver tilts toward it and pours at one level per second.
class FillWaterToGlass : public InteractableObject {
public:
    /// Levels per second that flow while pouring: a full bottle fills an empty glass in one second.
    static constexpr float kFlowPerSecond = 1;
    /// The giver pours from this point above its position (its spout).
    static constexpr glm::vec3 kSpoutOffset{0, 0.1f, 0};
    /// World units: the receiver's position must be nearer than this to the spout.
    static constexpr float kPourReach = 0.5f;
    /// Degrees of the pouring tilt, and seconds of the tilt and of the turn back.
    static constexpr float kTiltDegrees = 30;
    static constexpr float kTiltSeconds = 0.2f;
    /// Seconds between new looks at a receiver that stays in contact (it may have been picked up).
    static constexpr float kRecheckSeconds = 1;
    /// A level within this of 1 counts as full, within this of 0 as empty (float sums never quite land).
    static constexpr float kLevelEpsilon = 1e-5f;

    /// Fill level, always within [0, 1].
    float m_Value = 0;
    /// The running water sound while pouring.
    engine::Ref<engine::SceneObject> m_Source;
    /// The liquid's material (found by FindMaterial); its colour is the colour this vessel gives.
    engine::AssetRef<engine::Material> m_Material;
    /// The receiver this vessel is touching.
    engine::Ref<FillWaterToGlass> m_Glass;
    /// m_Glass is set.
    bool m_Entered = false;
    /// Pouring is under way (or has ended against a full receiver or an empty giver and waits for the
    /// vessels to part).
    bool m_Distance = false;
    /// Seconds since the lasting contact was last looked at again.
    float m_ColliderTimer = 0;
    bool m_CanRecieveWater = false;
    /// Gives to other vessels. A vessel that cannot give still pours into a mouth.
    bool m_CanGiveWater = false;

    void Fields(engine::FieldVisitor& v) override;

    /// A giver begins pouring into this vessel.
    virtual void StartPour();
    /// Pouring into this vessel stops.
    virtual void EndPour();
    /// Finds the liquid's material (the base has none).
    virtual void FindMaterial();
    /// Adds `delta` to the level and keeps it within [0, 1].
    virtual void SetWaterLevel(float delta);
    /// Shows the liquid in colour `c` (the base shows nothing).
    virtual void SetColor(const engine::Color& c);
    /// A doll's mouth: it drinks what any vessel pours into it.
    virtual bool IsMouth() const { return false; }

    /// The base held handling, then the pour into the touched receiver.
    void ActionStay(const glm::vec3& mousePosition) override;
    /// Ends the pour; the base release.
    void ActionUp(const glm::vec3& mousePosition) override;
    /// One frame of pouring into the touched receiver over `dt` seconds (what a held giver does each
    /// frame after the base held handling).
    void PourStep(float dt);

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerStay(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

    /// Starts (once) or stops the running water sound.
    void PlayWaterSound(bool on);
    /// The receiver's position is within kPourReach of the spout.
    bool IsCloseEnough();
    /// Tilts toward the receiver: -kTiltDegrees when it lies to the right, +kTiltDegrees otherwise.
    void RotateToTarget();
    /// Turns back upright, unless the vessel is mounted on a doll (the hand holds its pose).
    void RotateToIdle();

    bool IsFull() const { return m_Value >= 1 - kLevelEpsilon; }
    bool IsEmpty() const { return m_Value <= kLevelEpsilon; }
    /// Moves min(`amount`, the room left in `to`, what this vessel holds) into `to`, so no liquid is
    /// lost or made. Returns what moved. A mouth has room for everything and keeps none.
    float PourInto(FillWaterToGlass& to, float amount);
    /// This vessel's liquid colour; false when it has no material.
    bool LiquidColor(engine::Color& out) const;

protected:
    void OnStartup() override;
    /// A pour cut short by a floor switch or the title ends cleanly: the receiver's EndPour, no sound,
    /// upright, the receiver forgotten.
    void OnDisable() override;
    void OnDestroy() override;

private:
    /// Becomes the giver of `other`'s vessel when it may pour into it and no receiver is entered yet.
    void TryEnter(engine::Collider2D& other);
    /// Stops a pour under way into m_Glass (EndPour, sound, tilt back) and forgets the receiver.
    void ForgetReceiver();
    /// m_Glass when it still exists and is not being destroyed; a gone one is forgotten.
    FillWaterToGlass* Receiver();
    /// This vessel may pour into `r`: it gives, or `r` is a mouth; and `r` accepts liquid.
    bool MayGiveTo(const FillWaterToGlass& r) const;
    void TiltTo(float degrees);

    /// Between the receiver's StartPour and its EndPour, so each StartPour gets exactly one EndPour.
    bool m_Pouring = false;
};

/// A pot whose liquid surface (the child "PotWater") rises from where the scene put it to m_Full.
class FillableWater : public FillWaterToGlass {
public:
    static constexpr const char* kWaterPath = "PotWater";

    engine::Ref<engine::SceneObject> m_Water;
    /// Local position of "PotWater" when empty (taken at start).
    glm::vec3 m_Empty{0};
    /// Local position of "PotWater" when full.
    glm::vec3 m_Full{0};

    void Fields(engine::FieldVisitor& v) override;
    void SetWaterLevel(float delta) override;
    /// Colours the surface sprite.
    void SetColor(const engine::Color& c) override;

protected:
    void OnStartup() override;

private:
    /// Puts the surface at the level (between m_Empty and m_Full).
    void PlaceWater();
};

/// A glass whose liquid (the mesh or sprite of the child "PotWater") fades in as it fills: the
/// material's "_Alpha" is the level.
class FillableWaterGlass : public FillWaterToGlass {
public:
    static constexpr const char* kWaterPath = "PotWater";
    static constexpr const char* kAlphaProperty = "_Alpha";

    /// The material of the renderer of "PotWater" (its own copy, so glasses colour apart).
    void FindMaterial() override;
    void SetWaterLevel(float delta) override;
    void SetColor(const engine::Color& c) override;

protected:
    void OnStartup() override;
};

/// A teapot that never runs empty: pressed, it tips and its stream fills the pot under its spout with
/// tea at one level per second.
class TeaPot : public GravityObject {
public:
    static constexpr float kPourDegrees = 36;
    static constexpr float kTiltSeconds = 0.2f;
    /// The spout ray starts this far below the stream and reaches this far down (world units).
    static constexpr float kRayStartBelow = 0.1f;
    static constexpr float kRayLength = 0.5f;
    static constexpr float kFlowPerSecond = 1;

    engine::Color m_Color = engine::Color(0.62f, 0.36f, 0.16f, 1);
    /// Layers the spout ray hits.
    int m_MaskWater = ~0;
    /// The tea stream (child "Particle").
    engine::Ref<engine::ParticleSystem> m_Particles;

    void Fields(engine::FieldVisitor& v) override;

    void ActionDown(const glm::vec3& mousePosition) override;
    void ActionStay(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;

    /// The pot under the spout, or null.
    FillableWater* PotUnderSpout() const;

protected:
    void OnStartup() override;
    /// A pour cut short by a floor switch stops: the stream off, the pot upright.
    void OnDisable() override;

private:
    void SetStream(bool on);

    /// Tipped by a press and not yet turned back.
    bool m_Tipped = false;
};

} // namespace kivo
