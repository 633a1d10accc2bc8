/*
 * Gives tests a complete house from one call to BuildHouse, which returns a House full of pointers
 * to what it made. HouseOptions picks the start floor, leaves out the GUI or hooks in extra
 * set-up. The order inside BuildHouse matters: the hierarchy is put together while its House
 * object is inactive, App and the camera control get their references next, then the caller's hook
 * runs, and activation comes last. MakeProp adds touchable objects to the world afterwards.
 */
#pragma once
// A small house built in code, wired the way the game scene is: four floors of 36 x 7 units stacked
// 7.5 apart, the main camera (orthographic size 3.5) looking at floor 0, the elevator cabin in the
// shaft at x 16, and the App root with its GUI buttons and services.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_transform.h"
#include "engine/tween/tween_ui.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/core/app.h"

namespace kivo::test {

// Floor indexes run from 0 to 3; the tests use 7 as an index with no floor behind it.
inline constexpr int kFloors = 4;
// Distance between the bottoms of two floors. A floor is 7 high, so 0.5 stays free between one
// floor's top and the next one's bottom.
inline constexpr float kFloorStep = 7.5f;
// Half of a floor's height. BuildHouse also uses it as the camera's y, which centres the camera on
// floor 0.
inline constexpr float kOrthoSize = 3.5f;

inline engine::Rect FloorRect(int f) {
    // Left, bottom, width and height: floor 2 gives {-18, 15, 36, 7}, so x from -18 to 18 and y
    // from 15 to 22.
    return {-18, kFloorStep * f, 36, 7};
}

// Plain pointers into the world passed to BuildHouse. The struct can be copied freely, but it
// frees nothing and keeps nothing alive.
struct House {
    engine::SceneObject* game = nullptr;  // "Game"
    engine::SceneObject* house = nullptr; // "Game/House": deactivated on the way to the menu
    engine::SceneObject* root = nullptr;  // "Game/House/Root": carries App and "GUI/..."
    engine::SceneObject* intro = nullptr; // "Game/Intro"
    engine::SceneObject* cabin = nullptr;
    std::vector<engine::SceneObject*> floors;
    App* app = nullptr;
    CameraControll* camera = nullptr;
    InputProcess* inputs = nullptr;
    Zorder* zorder = nullptr;
    SoundManager* sounds = nullptr;
    CharSelectionRefactor* panel = nullptr;
    engine::Camera* mainCamera = nullptr;

    // The path starts below "GUI". "Up" names the sliding holder and "Up/Up" the button inside it.
    // A house built WithoutGui has no "GUI" object to search.
    engine::SceneObject* Gui(const std::string& path) const { return root->Find("GUI/" + path); }
    glm::vec3 CameraPos() const { return mainCamera->Owner()->Position(); }
    /// Screen pixels of a world point as the main camera sees it now.
    glm::vec2 Screen(const glm::vec3& world) const {
        const glm::vec3 s = mainCamera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
};

// The setters return the object itself so that calls can be chained on a temporary; BuildHouse
// takes the options by value, so nothing refers to that temporary later.
struct HouseOptions {
    int startFloor = 0;
    bool withGui = true;
    /// Runs after everything is built and before the house wakes up (App's creation).
    std::function<void(House&)> beforeWake;

    HouseOptions& StartFloor(int f) {
        startFloor = f;
        return *this;
    }
    HouseOptions& WithoutGui() {
        withGui = false;
        return *this;
    }
    HouseOptions& BeforeWake(std::function<void(House&)> f) {
        beforeWake = std::move(f);
        return *this;
    }
};

inline engine::SceneObject* Child(engine::World& w, const std::string& name, engine::SceneObject* parent) {
    return w.CreateObject(name, parent);
}

inline engine::SceneObject* GuiButton(engine::World& w, const std::string& name, engine::SceneObject* parent,
                                      bool clickable) {
    engine::SceneObject* o = Child(w, name, parent);
    // Without a Button the object still gets its EventTrigger and scale tween; the selection
    // button is built that way.
    if (clickable) o->AddComponent<engine::Button>();
    o->AddComponent<engine::EventTrigger>();
    auto* scale = o->AddComponent<engine::TweenScale>();
    scale->duration = 0.1f;
    // Added switched off, so the tween waits until something enables it.
    scale->SetEnabled(false);
    return o;
}

inline House BuildHouse(engine::World& w, HouseOptions opt = {}) {
    House h;
    h.game = w.CreateObject("Game");
    h.house = Child(w, "House", h.game);
    // Built asleep and woken at once, as a loaded scene is: App wakes before the objects below it.
    h.house->SetActive(false);
    h.root = Child(w, "Root", h.house);
    h.app = h.root->AddComponent<App>();

    if (opt.withGui) {
        engine::SceneObject* gui = Child(w, "GUI", h.root);
        GuiButton(w, "Home", gui, true);
        engine::SceneObject* up = Child(w, "Up", gui);
        engine::RectTransform::Of(up);
        // The slide sits on the holder, so the button and its "Up_Deactivated" twin, both children
        // of the holder, move together.
        auto* upSlide = up->AddComponent<engine::TweenAnchoredPosition>();
        upSlide->duration = 0.3f;
        upSlide->SetEnabled(false);
        GuiButton(w, "Up", up, true);
        Child(w, "Up_Deactivated", up);
        engine::SceneObject* down = Child(w, "Down", gui);
        engine::RectTransform::Of(down);
        auto* downSlide = down->AddComponent<engine::TweenAnchoredPosition>();
        downSlide->duration = 0.3f;
        downSlide->SetEnabled(false);
        GuiButton(w, "Down", down, true);
        Child(w, "Down_Deactivated", down);
        engine::SceneObject* selection = Child(w, "Selection", gui);
        GuiButton(w, "Button", selection, false);
    }

    engine::SceneObject* services = Child(w, "Services", h.root);
    h.zorder = services->AddComponent<Zorder>();
    h.camera = services->AddComponent<CameraControll>();
    h.inputs = services->AddComponent<InputProcess>();
    auto* clothes = services->AddComponent<ClothesManager>();
    services->AddComponent<engine::AudioSource>();
    h.sounds = services->AddComponent<SoundManager>();
    h.sounds->UseDefaultSounds();
    auto* gravity = services->AddComponent<GravityManager>();
    h.panel = services->AddComponent<CharSelectionRefactor>();

    engine::SceneObject* camObj = Child(w, "Main Camera", h.house);
    camObj->SetTag("MainCamera");
    camObj->SetPosition({0, kOrthoSize, -10});
    h.mainCamera = camObj->AddComponent<engine::Camera>();
    h.mainCamera->m_OrthographicSize = kOrthoSize;
    camObj->AddComponent<engine::TweenPosition>()->SetEnabled(false);

    // The rectangle, floor object and door pair of one floor share the same index in three
    // separate lists, so each pass must add exactly one entry to each.
    for (int f = 0; f < kFloors; ++f) {
        engine::SceneObject* floor = Child(w, "Floor" + std::to_string(f), h.house);
        h.floors.push_back(floor);
        h.camera->m_FloorRects.push_back(FloorRect(f));
        h.camera->m_FloorObjects.emplace_back(floor);
        DoorTweens doors;
        for (int side = 0; side < 2; ++side) {
            engine::SceneObject* door = Child(w, side == 0 ? "DoorLeft" : "DoorRight", floor);
            // The floor objects are given no position of their own, so the door carries the
            // floor's height itself: on floor 2 it is 15 + 1.5 = 16.5.
            door->SetLocalPosition({side == 0 ? 15.5f : 16.5f, kFloorStep * f + 1.5f, 0});
            auto* t = door->AddComponent<engine::TweenLocalPosition>();
            t->from = door->LocalPosition();
            // The doors part by one unit each, the left one from 15.5 to 14.5 and the right one
            // from 16.5 to 17.5, leaving the shaft at x 16 open.
            t->to = t->from + glm::vec3(side == 0 ? -1.0f : 1.0f, 0, 0);
            t->duration = 0.5f;
            t->SetEnabled(false);
            (side == 0 ? doors.d1 : doors.d2) = t;
        }
        h.camera->m_DoorTweens.push_back(doors);
    }
    h.cabin = Child(w, "Elevator", h.house);
    h.cabin->SetLocalPosition({16, 0, 0});
    auto* cabinTween = h.cabin->AddComponent<engine::TweenLocalPosition>();
    cabinTween->duration = 1;
    cabinTween->SetEnabled(false);
    // What goes in here is the cabin's position tween.
    h.camera->m_ElevatorCollider = cabinTween;
    // Sets just the index. This function places the camera and the cabin at floor 0's height
    // whatever floor is chosen.
    h.camera->m_CurrentFloor = opt.startFloor;
    // These limits repeat the left and right edges of FloorRect and have to change together with
    // it.
    h.camera->m_MinX = -18;
    h.camera->m_MaxX = 18;
    h.camera->m_SoftOffset = 1;

    // Hangs under Game and not under House, so activating the house below does not wake it.
    h.intro = Child(w, "Intro", h.game);
    h.intro->SetActive(false);

    h.app->m_Zorder = h.zorder;
    h.app->m_Camera = h.camera;
    h.app->m_Inputs = h.inputs;
    h.app->m_Clothes = clothes;
    h.app->m_Sounds = h.sounds;
    h.app->m_Gravity = gravity;
    h.app->m_CharSelectionR = h.panel;
    h.app->m_Intro = h.intro;

    // Last moment at which references and components can be changed before anything in the house
    // wakes.
    if (opt.beforeWake) opt.beforeWake(h);
    // Wakes the whole branch at once. Everything App refers to must be assigned by now.
    h.house->SetActive(true);
    return h;
}

/// A touchable prop on `floor` at world (x, y, z) with a box collider of `size`.
template <class T = InteractableObject>
T* MakeProp(engine::World& w, const std::string& name, glm::vec3 pos, engine::SceneObject* parent = nullptr,
            glm::vec2 size = {1, 1}) {
    engine::SceneObject* o = w.CreateObject(name, parent);
    // Set after the parent is known and in world coordinates, so a parent's own offset does not
    // shift the prop.
    o->SetPosition(pos);
    o->AddComponent<engine::BoxCollider2D>()->SetSize(size);
    o->AddComponent<ObjectBottom>();
    // T can be any component type that has an m_CanOrder field, since the next line writes it.
    T* c = o->AddComponent<T>();
    c->m_CanOrder = false; // stays exactly where the test put it
    return c;
}

} // namespace kivo::test
