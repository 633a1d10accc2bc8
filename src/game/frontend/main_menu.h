#pragma once
// The title screen and its level select, which share the play scene with the house.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/tween/animation_curve.h"
#include "engine/tween/tween_transform.h"
#include "engine/tween/tween_ui.h"
#include "engine/ui/button.h"

namespace kivo {

class App;

/// The host application's calls the menu makes. The regional bridge sets them; an unset one does
/// nothing, so the menu works on a desktop without a host.
struct MenuBridge {
    static inline std::function<void()> ShowBanner;
    /// true: the native panel shown when Play is pressed.
    static inline std::function<void(bool)> ShowYuanSheng;
    static inline std::function<void()> YinSi;
    static inline std::function<void()> QuitGame;
};

/// The main menu (on the menu's root object): title with Play, grown-ups and more-apps buttons, the
/// level select with a left and a right entry per floor, Back, and Reload after a visit to the house.
/// Every child path is relative to m_GUI.
class Intro : public engine::Component {
public:
    /// Settings key of the privacy terms accepted from the title screen.
    static constexpr const char* kPrivacyTermsKey = "YinSi";
    /// Scale of a level entry while pressed and at rest.
    static constexpr float kEntryPressed = 1.85f;
    static constexpr float kEntryNormal = 1.80988f;
    /// The build index Reload goes back to: the loader, which loads the play scene anew.
    static constexpr int kReloadSceneIndex = 1;
    static constexpr int kFloors = 4;

    bool m_PlayClicked = false;
    bool m_CanLoadLevel = true;
    /// Easing of the Play button's scale tween when it grows back and when it shrinks away.
    engine::AnimationCurve m_TweenPlayButtonOn = engine::AnimationCurve::Linear();
    engine::AnimationCurve m_TweenPlayButtonOff = engine::AnimationCurve::Linear();
    engine::Ref<engine::SceneObject> m_GUI;
    /// The house root (the parent of the App object).
    engine::Ref<engine::SceneObject> m_Game;
    engine::Ref<App> m_App;
    engine::AssetRef<engine::AudioClip> m_PressButton;
    engine::Ref<engine::AudioSource> m_Source;
    /// The background's scale on the title and in the level select (read from its scale tween).
    glm::vec3 m_BackgroundScaleOff{1};
    glm::vec3 m_BackgroundScaleOn{1};
    /// The house's GUI, switched on when a floor is chosen.
    engine::Ref<engine::SceneObject> AppGui;

    void Fields(engine::FieldVisitor& v) override;

    /// Enters the house on `floor` (0..3), on its right half when `right`. Once per menu visit.
    void LoadLevel(int floor, bool right);
    void EnableFloorButtons() { m_CanLoadLevel = true; }
    void DisableFloorButtons() { m_CanLoadLevel = false; }

    void EnablePlayButton(bool value);
    void EnableLevels(bool value);
    void EnableCars(bool value);
    /// Slides: true brings the element in, false takes it out.
    void EnableBackButton(bool value);
    void EnableReloadButton(bool value);
    void EnableGrownUpsButton(bool value);
    void EnableLogo(bool value);
    void EnableFreeLogo(bool value);
    /// true shrinks Play away and then shows the level select; false grows Play back at once.
    void PlayButtonToLevelSelect(bool value);
    /// true zooms the background in for the level select, false back out.
    void BackgroundToLevelSelect(bool value);
    /// Press feedback for the element at `path`: the press clip and its last scale tween to
    /// `sizeClicked` on pointer-down, back to `sizeNormal` on pointer-up.
    void SetUpButton(const std::string& path, float sizeClicked, float sizeNormal);

    /// Hooks for the privacy panel's buttons.
    void YinSi();
    void YesPolicy();
    void NoPolicy();
    void KeFu() {}
    void More() {}

    /// The click actions of Play, Back and Reload.
    void PlayAction();
    void BackAction();
    void ReloadAction();

protected:
    void OnEnable() override;
    void Start() override;

private:
    engine::SceneObject* Gui(const std::string& path) const;
    template <class T> T* GuiComponent(const std::string& path, const char* typeName) const;
    engine::Button* GuiButton(const std::string& path) const;
    void AddPlayListener();
    void AddBackListener();
    void Slide(engine::Tween* tween, const glm::vec3& from, const glm::vec3& to);
    void SlideAnchored(const char* path, const glm::vec3& from, const glm::vec3& to);
    void SlideLocal(const char* path, const glm::vec3& from, const glm::vec3& to);
    void StopWobble();
    void ShowHouse();

    int m_PlayListener = -1;
    int m_BackListener = -1;
};

/// The cars that drive across the title background now and then (on "Background").
class BackgroundCars : public engine::Component {
public:
    static constexpr const char* kCarNames[3] = {"BGCar1", "BGCar2", "BGCar3"};
    /// A car waits this long at the destination before it is switched off.
    static constexpr float kParkSeconds = 2;
    /// Whole seconds between drives, both ends included.
    static constexpr int kMinWait = 2;
    static constexpr int kMaxWait = 6;

    engine::Ref<engine::SceneObject> m_Destination;
    std::vector<engine::Ref<engine::TweenPosition>> m_Cars;
    std::vector<glm::vec3> m_StartPositions;

    void Fields(engine::FieldVisitor& v) override;

    /// Sends one car, drawn at random, from its start to the destination.
    void RandomCarDrive();
    /// The wait before the next drive: a whole number of seconds from kMinWait to kMaxWait.
    static int NextWait();
    /// Makes the draws repeatable (tests, screenshots).
    static void Seed(uint32_t seed);

protected:
    void OnEnable() override;
    void Start() override;

private:
    void ScheduleNext();
    engine::Routine Park(engine::Ref<engine::TweenPosition> car);
    engine::RoutineId m_Next = 0;
};

} // namespace kivo
