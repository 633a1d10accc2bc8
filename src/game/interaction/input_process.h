#pragma once
#include <vector>

#include "engine/input/input.h"
#include "engine/physics/physics2d.h"
#include "engine/render/bounds.h"
#include "game/core/main_component.h"
#include "game/interaction/interactable_object.h"

namespace kivo {

/// Where touches enter the play scene (App::m_Inputs). A finger that goes down on an object with
/// interactable components is fixed to it for the whole touch and sends it down, stay every frame and
/// up; a finger on nothing drives the camera. Per-finger state lives in five slots, one per finger id.
class InputProcess : public MainComponent {
public:
    /// Finger ids 0..4 have a slot; further fingers are ignored.
    static constexpr int kSlots = 5;
    /// The character selection panel sits in the bottom 30 % of the screen.
    static constexpr float kGUIAreaHeight = 0.3f;

    /// Per slot: the interactable components of the object the finger went down on.
    std::vector<std::vector<engine::Ref<InteractableObject>>> m_Components;
    /// Per slot: the finger's last screen position (x, y, 0).
    std::vector<glm::vec3> m_MousePos = std::vector<glm::vec3>(kSlots, glm::vec3(0));
    /// Per slot: the object the finger went down on.
    std::vector<engine::Ref<engine::SceneObject>> m_CurrentObject =
        std::vector<engine::Ref<engine::SceneObject>>(kSlots);
    std::vector<bool> down = std::vector<bool>(kSlots, false);
    std::vector<bool> hold = std::vector<bool>(kSlots, false);
    std::vector<bool> up = std::vector<bool>(kSlots, false);
    bool m_InputsEnabled = true;
    /// Scratch of the last touch ray; the hit is cleared once MouseDown has read it.
    engine::Ray m_Ray;
    engine::RaycastHit2D m_Hit;

    void Fields(engine::FieldVisitor& v) override;

    void EnableInputs(bool value) { m_InputsEnabled = value; }
    /// The latest touch (or the pointer without one) lies in the bottom 30 % of the screen.
    bool IsInGUIArea() const;
    /// `world` seen by the panel's camera (`inGUI`) or the main camera lies in the bottom 30 %.
    bool IsInGUIArea(const glm::vec3& world, bool inGUI) const;
    /// Index in the touch list of the first touch whose ray first hits a collider of `g`; 0 when none.
    int GetDraggID(const engine::SceneObject* g) const;
    /// Hands a touch over to `g`, as if that finger had just gone down on it: the touch that holds
    /// `from` (or `g`) when one does, else the latest touch.
    void ForceObjectDown(engine::SceneObject* g, const engine::SceneObject* from = nullptr);
    /// Ends every current touch as if it were lifted, and lets go of anything a vanished finger held.
    void ForceUpAll();
    /// Lets go of everything the fingers hold, as if each were lifted where it last was (the held
    /// objects fall); the fingers still down then touch nothing until they go down again. Called
    /// when the house is left and when an overlay (the parental gate, the rate prompt) opens.
    void ReleaseAll();
    /// ReleaseAll on the house's input service, when there is one.
    static void ReleaseAllInHouse();

    void CaptureMouseStates();
    /// True when an interactable object was hit.
    bool MouseDown(int slot);
    /// True when actions were sent.
    bool MouseHold(int slot);
    /// Always false.
    bool MouseUp(int slot);

    /// What a finger that hits `hit` touches. A doll's zones (hands, body, head, feet) are triggers
    /// laid over the doll and found before it: a touch on a zone is a touch on its doll. Anything
    /// with interactable components of its own (a prop mounted on a zone) keeps the touch.
    static engine::SceneObject* TouchTarget(engine::SceneObject* hit);

    /// The slot holds at least one interactable component.
    bool IsHolding(int slot) const;

protected:
    void Start() override;
    void Update() override;
    /// Nothing stays held while the house sleeps: its fingers' ends would never be seen.
    void OnDisable() override;

private:
    static bool IsSlot(int slot) { return slot >= 0 && slot < kSlots; }
    void EnsureSlots();
    std::vector<InteractableObject*> LiveComponents(int slot) const;
    /// The touch's position and phase flags into its slot.
    void Capture(const engine::Touch& t);
    /// Slots whose finger is no longer in the touch list: flags cleared, anything held let go.
    void ForgetVanished(const std::vector<engine::Touch>& touches);

    bool m_Forcing = false;
    /// Per slot: the drag line has been written for the object it holds now.
    std::vector<bool> m_DragLogged = std::vector<bool>(kSlots, false);
};

} // namespace kivo
