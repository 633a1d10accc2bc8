/*
 * Runs the title screen, its level select, the hand-over to the house and the cars in the
 * background. Intro finds its elements by path under m_GUI and moves them by rewriting and
 * restarting their tweens. Play and Back take turns: each action drops its own button's listeners
 * and puts the other's back. Choosing a floor sets up the house camera, fades to black and then
 * swaps the menu object for the house. BackgroundCars keeps itself going: a timed wait starts a
 * drive, and the end of the drive starts the next wait. Callbacks that need an object hold a Ref
 * and test it, because they may run after the object is gone.
 */
#include "game/frontend/main_menu.h"

#include <random>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/scene/scene_manager.h"
#include "engine/settings/settings_store.h"
#include "game/core/app.h"
#include "game/core/fader.h"
#include "game/core/scene_paths.h"

namespace kivo {

KIVO_COMPONENT(Intro);
KIVO_COMPONENT(BackgroundCars);

namespace {

// Where each sliding element rests when shown and when taken out.
constexpr glm::vec3 kBackShown{100, -100, 0}, kBackHidden{100, 100, 0};
constexpr glm::vec3 kReloadShown{-98, -100, 0}, kReloadHidden{-98, 100, 0};
constexpr glm::vec3 kGrownUpsShown{250, -100, 0}, kGrownUpsHidden{250, 100, 0};
constexpr glm::vec3 kLogoShown{32, 342, 0}, kLogoHidden{32, 692, 0};
// This one leaves sideways: x goes from 559 to 822 while y stays at 296. The other elements move
// along y.
constexpr glm::vec3 kFreeShown{559, 296, 0}, kFreeHidden{822, 296, 0};

// One row of press feedback: a path under m_GUI and the uniform scales that SetUpButton hands to
// ScaleTo on press and on release.
struct PressSizes {
    const char* path;
    float clicked;
    float normal;
};
// The order the press feedback is wired in.
constexpr PressSizes kPressButtons[] = {
    {"Levels/Floor1a", Intro::kEntryPressed, Intro::kEntryNormal},
    {"Levels/Floor2a", Intro::kEntryPressed, Intro::kEntryNormal},
    {"Levels/Floor3a", Intro::kEntryPressed, Intro::kEntryNormal},
    {"Levels/Floor4a", Intro::kEntryPressed, Intro::kEntryNormal},
    {"Levels/Floor1", Intro::kEntryPressed, Intro::kEntryNormal},
    {"Levels/Floor2", Intro::kEntryPressed, Intro::kEntryNormal},
    {"Levels/Floor3", Intro::kEntryPressed, Intro::kEntryNormal},
    {"Levels/Floor4", Intro::kEntryPressed, Intro::kEntryNormal},
    {"Reload", 1.2f, 1},
    {"Back", 1.2f, 1},
    {"Play", 1.2f, 1},
    {"MoreApps", 2.4f, 2},
    {"GrownUps", 1.2f, 1},
};

constexpr const char* kCarPaths[] = {"Background/BGCar1", "Background/BGCar2", "Background/BGCar3"};

// Rewinds before playing, so a tween that is finished or half way runs its whole length again with
// the new end values.
void Restart(engine::Tween& t) {
    t.SetDirection(engine::TweenDirection::Forward);
    t.ResetToBeginning();
    t.PlayForward();
}

/// Runs the object's last scale tween from its current scale to `size` in all axes.
void ScaleTo(engine::SceneObject* target, float size) {
    if (!target) return;
    const std::vector<engine::TweenScale*> tweens = target->GetComponents<engine::TweenScale>();
    if (tweens.empty()) {
        WarnOnce(target, "no scale tween", "'" + target->Path() + "': has no TweenScale; no press feedback");
        return;
    }
    // An object may carry several scale tweens. Press feedback takes the last one, so on Play it
    // stays clear of the first, which PlayButtonToLevelSelect uses.
    engine::TweenScale* t = tweens.back();
    // Starting from the current scale avoids a jump when the pointer is released early: let go at
    // 1.1 on the way to 1.2, the element shrinks from 1.1.
    t->from = target->LocalScale();
    t->to = glm::vec3(size);
    Restart(*t);
}

// A fixed start: headless runs and screenshots come out the same every time.
engine::RandomStream& CarStream() {
    static engine::RandomStream rng("menu cars", engine::RandomStream::Unseeded::Fixed);
    return rng;
}
// Waits and car choices both draw from this one stream, so an extra draw anywhere shifts the whole
// sequence that follows from a given seed.
std::mt19937& CarRandom() {
    return CarStream().Engine();
}

} // namespace

// ---- Intro ------------------------------------------------------------------------------------------

void Intro::Fields(engine::FieldVisitor& v) {
    // The two listener ids are left out: they mean something only for listeners added in the
    // current run.
    Component::Fields(v);
    v.Field("m_PlayClicked", m_PlayClicked);
    v.Field("m_CanLoadLevel", m_CanLoadLevel);
    v.Field("m_TweenPlayButtonOn", m_TweenPlayButtonOn);
    v.Field("m_TweenPlayButtonOff", m_TweenPlayButtonOff);
    v.Field("m_GUI", m_GUI);
    v.Field("m_Game", m_Game);
    v.Field("m_App", m_App);
    v.Field("m_PressButton", m_PressButton);
    v.Field("m_Source", m_Source);
    v.Field("m_BackgroundScaleOff", m_BackgroundScaleOff);
    v.Field("m_BackgroundScaleOn", m_BackgroundScaleOn);
    v.Field("AppGui", AppGui);
}

// Returns null both when m_GUI is unset and when the path finds nothing, so callers test the
// result and skip the element.
engine::SceneObject* Intro::Gui(const std::string& path) const {
    engine::SceneObject* gui = m_GUI.Get();
    if (!gui) {
        WarnOnce(this, "no m_GUI",
                 "Intro on '" + Owner()->Path() + "': m_GUI is not set; the menu does nothing");
        return nullptr;
    }
    return FindChildOnce(gui, path);
}

// The Gui call comes first so that an unset m_GUI or a missing object ends here, before the
// component lookup is given m_GUI.
template <class T> T* Intro::GuiComponent(const std::string& path, const char* typeName) const {
    if (!Gui(path)) return nullptr;
    return FindChildComponentOnce<T>(m_GUI.Get(), path, typeName);
}

engine::Button* Intro::GuiButton(const std::string& path) const {
    return GuiComponent<engine::Button>(path, "Button");
}

// Each return of the menu passes through here, which is why the level entries, locked by
// LoadLevel, are opened again at this point.
void Intro::OnEnable() {
    if (App::_CanReload) EnableReloadButton(true);
    AddBackListener();
    m_CanLoadLevel = true;
}

void Intro::Start() {
    m_Source = GetComponent<engine::AudioSource>();
    if (!m_Source)
        WarnOnce(this, "no source",
                 "Intro on '" + Owner()->Path() + "': no AudioSource; buttons press silently");
    EnablePlayButton(true);
    EnableLevels(false);

    // Must be read before BackgroundToLevelSelect runs for the first time, since that overwrites
    // from and to. The tween's initial from is the title scale, its initial to the level select
    // scale.
    if (auto* bg = GuiComponent<engine::TweenScale>("Background", "TweenScale")) {
        m_BackgroundScaleOff = bg->from;
        m_BackgroundScaleOn = bg->to;
    }

    AddPlayListener();
    const engine::Ref<Intro> self(this);
    if (engine::Button* reload = GuiButton("Reload"))
        reload->OnClick().AddListener([self] {
            if (Intro* me = self.Get()) me->ReloadAction();
        });

    // The object names count from 1 and the floors from 0: i = 0 wires "Levels/Floor1" to the left
    // half and "Levels/Floor1a" to the right half of floor 0. An entry without a trigger is
    // skipped and the others still work.
    for (int i = 0; i < kFloors; ++i) {
        for (const bool right : {false, true}) {
            const std::string path = "Levels/Floor" + std::to_string(i + 1) + (right ? "a" : "");
            auto* trigger = GuiComponent<engine::EventTrigger>(path, "EventTrigger");
            if (!trigger) continue;
            // The level loads on release, not on press. The loop variables are captured by value,
            // as the callback runs long after the loop has ended.
            trigger->AddEntry(engine::EventTriggerType::PointerUp, [self, i, right] {
                if (Intro* me = self.Get()) me->LoadLevel(i, right);
            });
        }
    }
    for (const PressSizes& b : kPressButtons)
        SetUpButton(b.path, b.clicked, b.normal);

    if (MenuBridge::ShowBanner) MenuBridge::ShowBanner();
}

// m_PlayListener holds the id of the menu's own listener, with -1 for none. Start and BackAction
// both come through here.
void Intro::AddPlayListener() {
    engine::Button* play = GuiButton("Play");
    if (!play) return;
    // One listener at a time, however often the menu comes and goes.
    if (m_PlayListener >= 0) play->OnClick().RemoveListener(m_PlayListener);
    const engine::Ref<Intro> self(this);
    m_PlayListener = play->OnClick().AddListener([self] {
        if (Intro* me = self.Get()) me->PlayAction();
    });
}

// OnEnable and PlayAction both call this, possibly with no Back click in between. Removing the
// previous listener first keeps one click to one BackAction.
void Intro::AddBackListener() {
    engine::Button* back = GuiButton("Back");
    if (!back) return;
    if (m_BackListener >= 0) back->OnClick().RemoveListener(m_BackListener);
    const engine::Ref<Intro> self(this);
    m_BackListener = back->OnClick().AddListener([self] {
        if (Intro* me = self.Get()) me->BackAction();
    });
}

void Intro::PlayAction() {
    // With its listeners gone, further clicks on Play while it shrinks cannot start the transition
    // again. BackAction puts the listener back.
    if (engine::Button* play = GuiButton("Play")) play->OnClick().RemoveAllListeners();
    // The id went with the listeners; left in place, AddPlayListener would later ask to remove a
    // listener that no longer exists.
    m_PlayListener = -1;
    StopWobble();
    EnableBackButton(true);
    PlayButtonToLevelSelect(true);
    BackgroundToLevelSelect(true);
    EnableGrownUpsButton(false);
    EnableLogo(false);
    EnableFreeLogo(false);
    AddBackListener();
    m_PlayClicked = true;
    m_CanLoadLevel = true;
    engine::Log("play button");
    if (MenuBridge::ShowYuanSheng) MenuBridge::ShowYuanSheng(true);
}

// Undoes PlayAction, but hides the level select at once instead of waiting for a tween, so that
// Play grows back over the plain title.
void Intro::BackAction() {
    if (engine::Button* back = GuiButton("Back")) back->OnClick().RemoveAllListeners();
    m_BackListener = -1;
    EnableBackButton(false);
    EnableLevels(false);
    PlayButtonToLevelSelect(false);
    BackgroundToLevelSelect(false);
    EnableGrownUpsButton(true);
    EnableLogo(true);
    EnableFreeLogo(true);
    AddPlayListener();
    m_PlayClicked = false;
}

void Intro::ReloadAction() {
    // Captures nothing of the menu, so it can run at the end of the fade whatever has become of
    // this object. The same steps run directly when there is no fader.
    auto reload = [] {
        engine::SceneManager::Current().LoadScene(kReloadSceneIndex);
        // The fader is looked up again after the load call, not carried over from before it.
        if (Fader* fader = Fader::_Instance) fader->FadeToAlpha(nullptr);
        // OnEnable reads this flag to slide Reload in. Once cleared, a menu enabled later leaves
        // the button out until the flag is set again.
        App::_CanReload = false;
    };
    if (Fader* fader = Fader::_Instance)
        fader->FadeToBlack(reload);
    else
        reload();
}

void Intro::StopWobble() {
    engine::SceneObject* gui = m_GUI.Get();
    if (!gui) return;
    // The wandering tween is looked up by name: only the first one under the menu is stopped.
    for (engine::Component* c : gui->GetComponentsInChildren<engine::Component>(true)) {
        // Compares the characters of the type name, so this code needs no include of that
        // component's class.
        if (std::string_view(c->TypeName()) != "RandomLocalTween") continue;
        // The component goes off first and then the position tweens on the same object, so that a
        // move already under way stops too.
        c->SetEnabled(false);
        for (engine::TweenLocalPosition* t : c->Owner()->GetComponents<engine::TweenLocalPosition>())
            t->SetEnabled(false);
        return;
    }
}

// Prepares the house behind the menu, then fades to black and lets ShowHouse make the swap while
// nothing can be seen. `floor` counts from 0 and is checked against the camera when there is one.
void Intro::LoadLevel(int floor, bool right) {
    if (!m_CanLoadLevel) return;
    App* app = m_App.Get();
    CameraControll* cam = app ? app->m_Camera.Get() : nullptr;
    // Refused before m_CanLoadLevel is cleared, so the player can still pick another floor.
    if (cam && !cam->IsValidFloor(floor)) {
        engine::LogWarning("Intro on '" + Owner()->Path() + "': no floor " + std::to_string(floor) +
                           " in the house; the choice is ignored");
        return;
    }
    engine::LogWarning("加载关卡！！ 当前层级序号：" + std::to_string(floor));
    // Locks the entries for the length of the fade: a second release meanwhile returns at the top.
    // OnEnable or EnableFloorButtons unlocks them.
    m_CanLoadLevel = false;
    if (cam) {
        cam->m_CurrentFloor = floor;
        // Side first: before the house has ever been shown the camera is found only through its fixed
        // place in the house, and the switch below must move that camera, not the menu's.
        cam->SetFloorSide(right);
        cam->FastElevatorSwitch(floor);
        // The up and down buttons match the floor the house opens on.
        app->ReactivateButtons();
    } else {
        WarnOnce(this, "no camera",
                 "Intro on '" + Owner()->Path() +
                     "': m_App or its camera is not set; the house opens as it is");
    }
    if (engine::SceneObject* gui = AppGui.Get()) gui->SetActive(true);

    Fader* fader = Fader::_Instance;
    // Without a fader the swap happens at once; waiting for a fade callback would leave the player
    // on the menu with its entries locked.
    if (!fader) {
        ShowHouse();
        return;
    }
    const engine::Ref<Intro> self(this);
    fader->FadeToBlack([self] {
        if (Intro* me = self.Get()) me->ShowHouse();
    });
}

void Intro::ShowHouse() {
    // The menu goes off before the house comes on, so the two are not switched on together between
    // these calls.
    Owner()->SetActive(false);
    if (engine::SceneObject* house = m_Game.Get())
        house->SetActive(true);
    else
        WarnOnce(this, "no house", "Intro on '" + Owner()->Path() + "': m_Game is not set; no house to show");
    // Runs even when the house is missing, otherwise the screen would stay black after LoadLevel's
    // fade.
    if (Fader* fader = Fader::_Instance) fader->FadeToAlpha(nullptr);
}

void Intro::EnablePlayButton(bool value) {
    engine::SceneObject* play = Gui("Play");
    if (play && play->ActiveSelf() != value) play->SetActive(value);
}

void Intro::EnableLevels(bool value) {
    engine::SceneObject* levels = Gui("Levels");
    if (levels && levels->ActiveSelf() != value) levels->SetActive(value);
}

void Intro::EnableCars(bool value) {
    for (const char* path : kCarPaths)
        if (engine::SceneObject* car = Gui(path)) car->SetActive(value);
}

// The two tween types each have their own from and to, hence the casts. A null tween fails both
// casts and returns, so SlideAnchored and SlideLocal can pass on a failed lookup unchecked. The
// element restarts at `from` wherever it stood before.
void Intro::Slide(engine::Tween* tween, const glm::vec3& from, const glm::vec3& to) {
    if (auto* a = dynamic_cast<engine::TweenAnchoredPosition*>(tween)) {
        a->from = from;
        a->to = to;
    } else if (auto* l = dynamic_cast<engine::TweenLocalPosition*>(tween)) {
        l->from = from;
        l->to = to;
    } else {
        return;
    }
    tween->SetDirection(engine::TweenDirection::Forward);
    tween->ResetToBeginning();
    tween->SetEnabled(true);
}

void Intro::SlideAnchored(const char* path, const glm::vec3& from, const glm::vec3& to) {
    Slide(GuiComponent<engine::TweenAnchoredPosition>(path, "TweenAnchoredPosition"), from, to);
}

void Intro::SlideLocal(const char* path, const glm::vec3& from, const glm::vec3& to) {
    Slide(GuiComponent<engine::TweenLocalPosition>(path, "TweenLocalPosition"), from, to);
}

void Intro::EnableBackButton(bool value) {
    engine::SceneObject* back = Gui("Back");
    auto* tween = GuiComponent<engine::TweenAnchoredPosition>("Back", "TweenAnchoredPosition");
    if (!back || !tween) return;
    if (value) {
        // The button was switched off at the end of its last slide out, so it has to be active
        // before it can be seen sliding in.
        back->SetActive(true);
        // Drops the callback of an earlier slide out; left there, it would switch the button off
        // as soon as it had slid in.
        tween->onFinished = nullptr;
        Slide(tween, kBackHidden, kBackShown);
        return;
    }
    const engine::Ref<engine::SceneObject> target(back);
    // Switching off waits for the end of the slide, so the button is seen leaving.
    tween->onFinished = [target] {
        if (engine::SceneObject* b = target.Get()) b->SetActive(false);
    };
    Slide(tween, kBackShown, kBackHidden);
}

// With true, y runs from 100 to -100 at x = -98; with false, the same way back.
void Intro::EnableReloadButton(bool value) {
    SlideAnchored("Reload", value ? kReloadHidden : kReloadShown, value ? kReloadShown : kReloadHidden);
}

void Intro::EnableGrownUpsButton(bool value) {
    SlideAnchored("GrownUps", value ? kGrownUpsHidden : kGrownUpsShown,
                  value ? kGrownUpsShown : kGrownUpsHidden);
}

// The logo is moved by its local position, unlike the anchored buttons, so it needs a
// TweenLocalPosition.
void Intro::EnableLogo(bool value) {
    SlideLocal("Background/Logo", value ? kLogoHidden : kLogoShown, value ? kLogoShown : kLogoHidden);
}

void Intro::EnableFreeLogo(bool value) {
    SlideLocal("Background/Free", value ? kFreeHidden : kFreeShown, value ? kFreeShown : kFreeHidden);
}

// Going in, Play shrinks from 1 to 0 and the tween's end swaps it for the level select. Coming
// back, Play is switched on first and grows from 0 to 1.
void Intro::PlayButtonToLevelSelect(bool value) {
    engine::SceneObject* play = Gui("Play");
    if (!play) return;
    const std::vector<engine::TweenScale*> tweens = play->GetComponents<engine::TweenScale>();
    if (tweens.empty()) {
        WarnOnce(play, "no scale tween",
                 "'" + play->Path() + "': has no TweenScale; the level select stays hidden");
        return;
    }
    // The last scale tween is the press feedback; the first one shrinks and grows the button.
    engine::TweenScale* t = tweens.front();
    // A delay set on the tween would hold up the answer to the click.
    t->delay = 0;
    t->animationCurve = value ? m_TweenPlayButtonOff : m_TweenPlayButtonOn;
    t->animationCurve.Sort();
    t->from = value ? glm::vec3(1) : glm::vec3(0);
    t->to = value ? glm::vec3(0) : glm::vec3(1);
    if (value) {
        const engine::Ref<Intro> self(this);
        // The swap waits until Play has shrunk to nothing. The cars are switched off here too, so
        // they stay visible during the shrinking.
        t->onFinished = [self] {
            Intro* me = self.Get();
            if (!me) return;
            me->EnablePlayButton(false);
            me->EnableLevels(true);
            me->EnableCars(false);
        };
    } else {
        // If Back comes while Play is still shrinking, the pending swap must go, or the level
        // select would open over the title once Play had grown back.
        t->onFinished = nullptr;
        EnablePlayButton(true);
        EnableCars(true);
    }
    Restart(*t);
}

// Both ends come from the scales saved in Start, never from the tween itself, whose from and to
// are swapped by each call.
void Intro::BackgroundToLevelSelect(bool value) {
    auto* t = GuiComponent<engine::TweenScale>("Background", "TweenScale");
    if (!t) return;
    t->from = value ? m_BackgroundScaleOff : m_BackgroundScaleOn;
    t->to = value ? m_BackgroundScaleOn : m_BackgroundScaleOff;
    Restart(*t);
}

void Intro::SetUpButton(const std::string& path, float sizeClicked, float sizeNormal) {
    auto* trigger = GuiComponent<engine::EventTrigger>(path, "EventTrigger");
    if (!trigger) return;
    const engine::Ref<Intro> self(this);
    // Holds the trigger's own object, so the callbacks need no second path lookup and do nothing
    // once that object is gone.
    const engine::Ref<engine::SceneObject> target(trigger->Owner());
    trigger->AddEntry(engine::EventTriggerType::PointerDown, [self, target, sizeClicked] {
        Intro* me = self.Get();
        if (!me) return;
        // A missing source or clip costs only the sound; the scaling below still runs.
        if (engine::AudioSource* source = me->m_Source.Get())
            if (auto clip = me->m_PressButton.Shared()) source->PlayOneShot(clip);
        ScaleTo(target.Get(), sizeClicked);
    });
    // Level entries carry a second PointerUp entry, added earlier in Start, which loads the floor.
    // This one only scales back: Play, for example, goes to 1.2 on press and to 1 on release.
    trigger->AddEntry(engine::EventTriggerType::PointerUp,
                      [target, sizeNormal] { ScaleTo(target.Get(), sizeNormal); });
}

void Intro::YinSi() {
    if (MenuBridge::YinSi) MenuBridge::YinSi();
}

void Intro::YesPolicy() {
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    // Acceptance is stored as 1 and saved right away instead of waiting for some later save.
    store.SetInt(kPrivacyTermsKey, 1);
    store.Save();
}

void Intro::NoPolicy() {
    if (MenuBridge::QuitGame) MenuBridge::QuitGame();
}

// ---- BackgroundCars ---------------------------------------------------------------------------------

void BackgroundCars::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    v.Field("m_Destination", m_Destination);
    v.Field("m_Cars", m_Cars);
    v.Field("m_StartPositions", m_StartPositions);
}

int BackgroundCars::NextWait() {
    return std::uniform_int_distribution<int>(kMinWait, kMaxWait)(CarRandom());
}

void BackgroundCars::Seed(uint32_t seed) {
    CarStream().Seed(seed);
}

void BackgroundCars::Start() {
    m_Destination = FindChildOnce(Owner(), "Destination");
    // m_Cars and m_StartPositions are also visited fields, so both are emptied before being filled
    // from the scene; otherwise entries could pile up.
    m_Cars.clear();
    m_StartPositions.clear();
    for (const char* name : kCarNames) {
        engine::SceneObject* car = FindChildOnce(Owner(), name);
        auto* tween =
            car ? FindChildComponentOnce<engine::TweenPosition>(Owner(), name, "TweenPosition") : nullptr;
        // Both lists get an entry even for a missing car, an empty Ref and a zero position, so
        // that one index fits both.
        m_Cars.emplace_back(tween);
        m_StartPositions.push_back(car ? car->Position() : glm::vec3(0));
        // Cars stay hidden until a drive picks them. The start position has been read by then.
        if (car) car->SetActive(false);
    }
    ScheduleNext();
}

void BackgroundCars::OnEnable() {
    // Waiting routines end while the menu is away; the drives pick up again when it comes back.
    if (HasStarted()) ScheduleNext();
}

// Keeps at most one wait pending: an earlier one is stopped before the new one begins. Without
// that, each return of the menu could add another chain of drives.
void BackgroundCars::ScheduleNext() {
    if (m_Next) StopRoutine(m_Next);
    const engine::Ref<BackgroundCars> self(this);
    m_Next = Invoke(
        [self] {
            if (BackgroundCars* me = self.Get()) me->RandomCarDrive();
        },
        (float)NextWait());
}

void BackgroundCars::RandomCarDrive() {
    // The wait that led here is over, so its id must not be stopped by the next ScheduleNext.
    m_Next = 0;
    if (m_Cars.empty()) return;
    // The upper bound is included, so three cars give 0 to 2. The check for an empty list has to
    // come first, as a range from 0 to -1 is not valid.
    const int i = std::uniform_int_distribution<int>(0, (int)m_Cars.size() - 1)(CarRandom());
    engine::TweenPosition* tween = m_Cars[(size_t)i].Get();
    engine::SceneObject* destination = m_Destination.Get();
    if (!tween || !destination) {
        // Keep the rhythm even when one car is missing from the scene.
        ScheduleNext();
        return;
    }
    tween->worldSpace = true;
    tween->from = m_StartPositions[(size_t)i];
    // Read anew for each drive, while the start is the position saved in Start: the car itself
    // stands at the destination after its first trip.
    tween->to = destination->Position();
    const engine::Ref<BackgroundCars> self(this);
    const engine::Ref<engine::TweenPosition> car(tween);
    tween->onFinished = [self, car] {
        BackgroundCars* me = self.Get();
        if (!me) return;
        // Parking and the next wait begin together on arrival. The shortest wait equals the 2
        // seconds of parking, so the same car can be drawn again just as it is due to be switched
        // off.
        me->StartRoutine(me->Park(car));
        me->ScheduleNext();
    };
    tween->SetDirection(engine::TweenDirection::Forward);
    tween->ResetToBeginning();
    tween->SetEnabled(true);
    // Comes last, after the tween has been rewound, so the car is not switched on while still
    // standing where its last drive ended.
    tween->Owner()->SetActive(true);
}

// The Ref is taken by value, so the routine keeps its own copy across the wait. A tween that is no
// longer enabled counts as a finished drive.
engine::Routine BackgroundCars::Park(engine::Ref<engine::TweenPosition> car) {
    co_await engine::WaitForSeconds(kParkSeconds);
    // A car sent off again meanwhile keeps driving.
    if (engine::TweenPosition* t = car.Get())
        if (!t->Enabled()) t->Owner()->SetActive(false);
}

} // namespace kivo
