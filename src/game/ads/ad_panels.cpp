/*
 * Runs three in-house promotion panels: a picture carousel on a timer, a house billboard that
 * opens a side banner, and a title-screen panel that can be closed. The carousel loops in a
 * routine started on enable and keeps its place in m_TweenIndex. The billboard starts the main
 * camera's move, locks the house controls and then opens its banner.
 */
#include "game/ads/ad_panels.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_transform.h"
#include "engine/ui/button.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/services/side_banner.h"

namespace kivo {

KIVO_COMPONENT(AdBanner);
KIVO_COMPONENT(ShowAdBanner);
KIVO_COMPONENT(MenuAd);

// Each service is tested separately, so a missing camera control still leaves the strip and the
// elevator buttons switched.
void SetHouseControls(bool enabled) {
    App* app = App::_Instance;
    if (!app) return;
    if (CameraControll* cam = app->m_Camera.Get()) cam->m_EnabledMovement = enabled;
    if (CharSelectionRefactor* strip = app->m_CharSelectionR.Get()) strip->EnableButton(enabled);
    app->EnableElevatorButton(enabled);
}

// ---- the carousel -----------------------------------------------------------------------------------

void AdBanner::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_SlideDistance);
    KIVO_FIELD(v, m_Tweens);
    KIVO_FIELD(v, m_TweenIndex);
}

void AdBanner::Start() {
    // The pictures are our own promotions: a press answers (the button tints) and opens nothing.
    if (auto* button = FindChildComponentOnce<engine::Button>(Owner(), "Image", "Button"))
        button->OnClick().AddListener([] {});
}

void AdBanner::OnEnable() {
    StartRoutine(Cycle());
}

engine::Routine AdBanner::Cycle() {
    for (;;) {
        co_await engine::WaitForSeconds(kSlideSeconds);
        Slide();
    }
}

void AdBanner::Slide() {
    const int32_t n = static_cast<int32_t>(m_Tweens.size());
    if (n < 2) return;
    // The index is a visited field, so a value that no longer fits the list restarts at 0 instead
    // of reading past the end.
    if (m_TweenIndex < 0 || m_TweenIndex >= n) m_TweenIndex = 0;
    auto run = [](engine::TweenAnchoredPosition* t, glm::vec3 from, glm::vec3 to) {
        if (!t) return;
        t->from = from;
        t->to = to;
        t->ResetToBeginning();
        t->PlayForward();
    };
    // With three pictures, a distance of 1301 and index 2, picture 2 goes from x 0 to -1301, the
    // index wraps to 0, and picture 0 comes from 1301 to 0. Both ends are rewritten because one
    // tween serves for leaving and entering. An empty slot still uses up its turn.
    run(m_Tweens[m_TweenIndex].Get(), {0, 0, 0}, {-m_SlideDistance, 0, 0});
    m_TweenIndex = (m_TweenIndex + 1) % n;
    run(m_Tweens[m_TweenIndex].Get(), {m_SlideDistance, 0, 0}, {0, 0, 0});
}

// ---- the billboard ----------------------------------------------------------------------------------

void ShowAdBanner::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Banner);
}

void ShowAdBanner::ActionDown(const glm::vec3& mousePosition) {
    engine::Camera* cam = engine::Camera::Main();
    engine::SceneObject* target = FindChildOnce(Owner(), "TargetCamera");
    if (cam && target) {
        engine::SceneObject* view = cam->Owner();
        // The view keeps its depth: only x and y come from the target.
        const glm::vec3 from = view->Position();
        const glm::vec3 to{target->Position().x, target->Position().y, from.z};
        if (auto* tween = engine::TweenPosition::Begin(view, kCameraSeconds, to, true)) {
            tween->from = from;
            tween->method = engine::TweenMethod::EaseInOut;
        }
    }
    SetHouseControls(false);
    InteractableObject::ActionDown(mousePosition);
    if (SideBanner* banner = m_Banner.Get())
        banner->Open();
    else
        WarnOnce(this, "no banner",
                 "ShowAdBanner on '" + Owner()->Path() +
                     "': m_Banner is not set; the controls come back now");
    // With no banner there is nothing to close later, so the lock taken above would stay on.
    if (!m_Banner.Get()) SetHouseControls(true);
}

// ---- the title screen's panel -----------------------------------------------------------------------

void MenuAd::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Banner);
    KIVO_FIELD(v, m_CloseButton);
}

void MenuAd::OnCreate() {
    _Instance = this;
}

void MenuAd::Start() {
    if (engine::Button* close = m_CloseButton.Get()) {
        // The listener holds a Ref rather than this, so a click after the panel is gone does
        // nothing.
        const engine::Ref<MenuAd> self(this);
        close->OnClick().AddListener([self] {
            if (MenuAd* ad = self.Get()) ad->CloseMenuAd(true);
        });
    }
}

void MenuAd::OnDestroy() {
    // A newer panel may already have taken _Instance in OnCreate, and its pointer must survive
    // this one's end.
    if (_Instance == this) _Instance = nullptr;
}

void MenuAd::CloseMenuAd(bool button) {
    (void)button;
    if (engine::SceneObject* banner = m_Banner.Get()) banner->SetActive(false);
}

} // namespace kivo
