#pragma once
#include <functional>

#include "engine/ui/button.h"
#include "game/characters/char_selection.h"
#include "game/core/particles.h"
#include "game/core/sound_manager.h"
#include "game/interaction/input_process.h"
#include "game/interaction/zorder.h"
#include "game/wardrobe/clothes_manager.h"
#include "game/world/camera_controll.h"
#include "game/world/gravity_manager.h"

namespace kivo {

/// The root of the house: publishes itself, starts the six services in a fixed order at creation,
/// wires the GUI buttons (Home, floor up and down, character selection) and leads back to the menu.
/// Every other component reaches the services only through App::_Instance.
class App : public engine::Component {
public:
    static inline App* _Instance = nullptr;
    /// Set by LoadMenu; the menu shows its Reload button while it is set and clears it on reload.
    static inline bool _CanReload = false;

    engine::Ref<Zorder> m_Zorder;
    engine::Ref<CameraControll> m_Camera;
    engine::Ref<InputProcess> m_Inputs;
    engine::Ref<ClothesManager> m_Clothes;
    engine::Ref<SoundManager> m_Sounds;
    engine::Ref<GravityManager> m_Gravity;
    engine::Ref<CharSelectionRefactor> m_CharSelectionR;
    /// The root object of the main menu.
    engine::Ref<engine::SceneObject> m_Intro;
    engine::Ref<CharRepositioning> m_Reposition;
    engine::Ref<Particles> m_Particles;

    /// Anchored x of the elevator buttons when shown and when slid out; their fixed heights.
    static constexpr float kButtonShownX = -80;
    static constexpr float kButtonHiddenX = 80;
    static constexpr float kUpButtonY = 216;
    static constexpr float kDownButtonY = 94;
    /// Scale of a GUI button while it is pressed.
    static constexpr float kPressedScale = 1.2f;

    void Fields(engine::FieldVisitor& v) override;

    /// Slides the up and down buttons in (true) or out (false).
    void EnableElevatorButton(bool value);
    void LowerFloor();
    void UpperFloor();
    /// Shows each floor button or its greyed twin for the current floor.
    void ReactivateButtons();
    int GetCurrentFloor() const;
    engine::SceneObject* GetCurrentFloorObject() const;
    /// Leaves the house for the main menu through a fade.
    void LoadMenu();
    /// Runs g's scale tween from its current scale to (target, target, target).
    void ScaleUp(engine::SceneObject* g, float target);
    /// Appends an entry of kind `type` (pointer-down or pointer-up) to `trigger` that calls `action`.
    void AddEventTrigger(engine::EventTrigger* trigger, std::function<void()> action,
                         engine::EventTriggerType type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SlideButton(const char* path, float fromX, float toX, float y);
    void ShowMenu();

    int m_HomeListener = -1;
};

} // namespace kivo
