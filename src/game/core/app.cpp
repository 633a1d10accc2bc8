/*
 * Ties the house together: it starts the services, connects the GUI buttons and switches from the
 * house to the menu. OnCreate publishes _Instance and runs Init on the services that are set;
 * OnEnable hooks up Home, and Start the floor buttons and press effects. Home and the back key
 * both lead to LoadMenu, which drops held objects, closes the selection panel and hands ShowMenu
 * to the fader as its callback. Floor changes go through the camera, whose m_CurrentFloor decides
 * which floor buttons are shown.
 */
#include "game/core/app.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/tween/tween_transform.h"
#include "engine/tween/tween_ui.h"
#include "game/core/fader.h"
#include "game/core/scene_paths.h"
#include "game/frontend/parental_gate.h"

namespace kivo {

KIVO_COMPONENT(App);

namespace {
// Order matters: pressing one of them swells it, releasing shrinks it back.
constexpr const char* kPressableButtons[] = {"GUI/Home", "GUI/Down/Down", "GUI/Up/Up",
                                             "GUI/Selection/Button"};
} // namespace

void App::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    v.Field("m_Zorder", m_Zorder);
    v.Field("m_Camera", m_Camera);
    v.Field("m_Inputs", m_Inputs);
    v.Field("m_Clothes", m_Clothes);
    v.Field("m_Sounds", m_Sounds);
    v.Field("m_Gravity", m_Gravity);
    v.Field("m_CharSelectionR", m_CharSelectionR);
    v.Field("m_Intro", m_Intro);
    v.Field("m_Reposition", m_Reposition);
    v.Field("m_Particles", m_Particles);
}

void App::OnCreate() {
    // Published before the loop, so that an Init can already reach the app through _Instance.
    _Instance = this;
    // The fixed start order: depth needs the camera reference only, the camera places itself first,
    // and nothing may use a service before this has run.
    const std::pair<const char*, MainComponent*> services[] = {
        {"m_Zorder", m_Zorder.Get()},   {"m_Camera", m_Camera.Get()}, {"m_Inputs", m_Inputs.Get()},
        {"m_Clothes", m_Clothes.Get()}, {"m_Sounds", m_Sounds.Get()}, {"m_Gravity", m_Gravity.Get()},
    };
    // An empty reference costs only its own service: the loop warns and goes on with the next.
    for (const auto& [field, service] : services) {
        if (service)
            service->Init();
        else
            engine::LogWarning("App on '" + Owner()->Path() + "': field \"" + field +
                               "\" is not set; that service is not started");
    }
}

void App::OnDestroy() {
    // Clears the pointer only if it still names this object, so another App that has published
    // itself meanwhile stays reachable.
    if (_Instance == this) _Instance = nullptr;
}

void App::OnEnable() {
    engine::Button* home = FindChildComponentOnce<engine::Button>(Owner(), "GUI/Home", "Button");
    if (!home) return;
    // The listener holds Refs instead of raw pointers and resolves them at click time, so a button
    // or app that is gone by then is skipped.
    const engine::Ref<engine::Button> button(home);
    const engine::Ref<App> self(this);
    // One click starts at most one return; the next enabling adds exactly one listener again. A
    // return by the back key leaves the listener in place, so that one is replaced, not doubled.
    if (m_HomeListener >= 0) home->OnClick().RemoveListener(m_HomeListener);
    m_HomeListener = home->OnClick().AddListener([button, self] {
        if (engine::Button* b = button.Get()) b->OnClick().RemoveAllListeners();
        if (App* app = self.Get()) app->LoadMenu();
    });
}

// These listeners are added without the replacement step OnEnable has, which relies on Start
// running once per object.
void App::Start() {
    const engine::Ref<App> self(this);
    if (auto* down = FindChildComponentOnce<engine::Button>(Owner(), "GUI/Down/Down", "Button"))
        down->OnClick().AddListener([self] {
            if (App* app = self.Get()) app->LowerFloor();
        });
    if (auto* up = FindChildComponentOnce<engine::Button>(Owner(), "GUI/Up/Up", "Button"))
        up->OnClick().AddListener([self] {
            if (App* app = self.Get()) app->UpperFloor();
        });
    for (const char* path : kPressableButtons) {
        auto* trigger = FindChildComponentOnce<engine::EventTrigger>(Owner(), path, "EventTrigger");
        // A path without a trigger has been reported by the lookup; the remaining buttons are
        // still wired.
        if (!trigger) continue;
        // Declared inside the loop, so each pair of handlers scales its own button.
        const engine::Ref<engine::SceneObject> target(trigger->Owner());
        AddEventTrigger(
            trigger,
            [self, target] {
                App* app = self.Get();
                if (!app) return;
                if (SoundManager* sounds = app->m_Sounds.Get()) sounds->PlayOneShot(SoundType::PickPlastic);
                app->ScaleUp(target.Get(), kPressedScale);
            },
            engine::EventTriggerType::PointerDown);
        AddEventTrigger(
            trigger,
            [self, target] {
                if (App* app = self.Get()) app->ScaleUp(target.Get(), 1);
            },
            engine::EventTriggerType::PointerUp);
    }
}

void App::Update() {
    const bool back =
        engine::Input::GetKeyDown(engine::Key::Escape) || engine::Input::GetKeyDown(engine::Key::Back);
    if (!back) return;
    const ParentalGate* gate = ParentalGate::_Instance;
    // While the gate is open the back key does not leave the house. A scene without a gate counts
    // as one with the gate closed.
    if (gate && gate->m_Opened) return;
    LoadMenu();
}

void App::AddEventTrigger(engine::EventTrigger* trigger, std::function<void()> action,
                          engine::EventTriggerType type) {
    if (!trigger || !action) return;
    trigger->AddEntry(type, [action = std::move(action)] { action(); });
}

void App::ScaleUp(engine::SceneObject* g, float target) {
    if (!g) return;
    auto* tween = g->GetComponent<engine::TweenScale>();
    if (!tween) {
        WarnOnce(g, "no scale tween", "'" + g->Path() + "': has no TweenScale; the button does not swell");
        return;
    }
    // Starting from the present scale avoids a jump when the finger lifts in mid-swell: let go at
    // 1.1, the button runs from 1.1 to 1.
    tween->from = g->LocalScale();
    tween->to = glm::vec3(target);
    tween->SetDirection(engine::TweenDirection::Forward);
    // Press and release share one tween, so it must be rewound before each play.
    tween->ResetToBeginning();
    tween->PlayForward();
}

void App::SlideButton(const char* path, float fromX, float toX, float y) {
    auto* tween =
        FindChildComponentOnce<engine::TweenAnchoredPosition>(Owner(), path, "TweenAnchoredPosition");
    if (!tween) return;
    // Both ends have the same y, so the button moves only sideways.
    tween->from = {fromX, y, 0};
    tween->to = {toX, y, 0};
    tween->SetDirection(engine::TweenDirection::Forward);
    tween->ResetToBeginning();
    tween->PlayForward();
}

void App::EnableElevatorButton(bool value) {
    // The two ends swap with value: true runs x from 80 to -80, false from -80 to 80. The slide
    // starts from a fixed end, not from where the button is at the moment.
    const float a = value ? kButtonHiddenX : kButtonShownX;
    const float b = value ? kButtonShownX : kButtonHiddenX;
    SlideButton("GUI/Up", a, b, kUpButtonY);
    SlideButton("GUI/Down", a, b, kDownButtonY);
}

void App::LowerFloor() {
    // The request is relative: on floor 2 it asks for floor 1. It must come before
    // ReactivateButtons, which reads the floor back from the camera.
    if (CameraControll* cam = m_Camera.Get()) cam->ElevatorSwitchFloor(cam->m_CurrentFloor - 1, 0);
    ReactivateButtons();
}

void App::UpperFloor() {
    if (CameraControll* cam = m_Camera.Get()) cam->ElevatorSwitchFloor(cam->m_CurrentFloor + 1, 0);
    ReactivateButtons();
}

void App::ReactivateButtons() {
    const int f = GetCurrentFloor();
    // Floors run from 0 to 3. On floor 3 Up gives way to its deactivated twin, on floor 0 Down
    // does; on floors 1 and 2 both working buttons show.
    const std::pair<const char*, bool> states[] = {
        {"GUI/Up/Up", f != 3},
        {"GUI/Up/Up_Deactivated", f == 3},
        {"GUI/Down/Down", f != 0},
        {"GUI/Down/Down_Deactivated", f == 0},
    };
    for (const auto& [path, active] : states)
        if (engine::SceneObject* o = FindChildOnce(Owner(), path)) o->SetActive(active);
}

int App::GetCurrentFloor() const {
    const CameraControll* cam = m_Camera.Get();
    // Without a camera the house counts as being on floor 0, so Up is active and Down is shown
    // deactivated.
    return cam ? cam->m_CurrentFloor : 0;
}

engine::SceneObject* App::GetCurrentFloorObject() const {
    const CameraControll* cam = m_Camera.Get();
    return cam ? cam->GetCurrentFloorObject() : nullptr;
}

void App::LoadMenu() {
    // What a finger holds drops now, while the house is still shown; a finger that stays down
    // across the fade would otherwise drag it on the hidden floor.
    if (InputProcess* inputs = m_Inputs.Get()) inputs->ReleaseAll();
    // The call is a toggle, so it is made only while the panel is open.
    if (CharSelectionRefactor* panel = m_CharSelectionR.Get())
        if (panel->m_Opened) panel->TogglePanel();
    if (_Instance) _Instance->EnableElevatorButton(true);
    // Set before the fade, so the flag is already up when the menu appears.
    _CanReload = true;
    Fader* fader = Fader::_Instance;
    if (!fader) {
        WarnOnce(this, "no fader",
                 "App on '" + Owner()->Path() +
                     "': no Fader in the scene; switching to the menu without a fade");
        // This is the same step the fade would end with, so a missing fader costs only the fade.
        ShowMenu();
        return;
    }
    const engine::Ref<App> self(this);
    fader->FadeToBlack([self] {
        if (App* app = self.Get()) app->ShowMenu();
    });
}

void App::ShowMenu() {
    // Grabbed during the fade: let go before its floor goes to sleep.
    if (InputProcess* inputs = m_Inputs.Get()) inputs->ReleaseAll();
    if (CameraControll* cam = m_Camera.Get()) {
        // Movement may be locked when the house is left; unlocking it here keeps the lock from
        // lasting into the next visit.
        cam->m_EnabledMovement = true;
        // The floor gets its own switch-off besides the house's, so activating the house again
        // does not by itself bring this floor back.
        if (engine::SceneObject* floor = cam->GetCurrentFloorObject()) floor->SetActive(false);
    }
    // Hiding the parent takes the App's siblings along; an App without a parent hides just itself.
    engine::SceneObject* house = Owner()->Parent() ? Owner()->Parent() : Owner();
    house->SetActive(false);
    if (engine::SceneObject* intro = m_Intro.Get())
        intro->SetActive(true);
    else
        WarnOnce(this, "no intro",
                 "App on '" + Owner()->Path() + "': field \"m_Intro\" is not set; no menu to show");
    // Runs last, so the screen clears after the house is off and the menu is on. The empty
    // callback also replaces the one that led here, so ShowMenu does not run again when this fade
    // ends.
    if (Fader* fader = Fader::_Instance) fader->FadeToAlpha(nullptr);
}

} // namespace kivo
