/*
 * Shows a pointing hint after a delay, hides it again, and keeps it away once a press is stored in
 * the settings. Start either switches the object off or starts the timed routine. That routine and
 * SetClicked both end in HidePointer, which shrinks the object and then deactivates it.
 */
#include "game/characters/ui_tip.h"

#include "engine/core/registry.h"
#include "engine/settings/settings_store.h"

namespace kivo {
KIVO_COMPONENT(UITip);

void UITip::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Image);
    KIVO_FIELD(v, m_ScaleTween);
    KIVO_FIELD(v, m_PositionTween);
}

void UITip::Start() {
    if (!m_Image) m_Image = GetComponent<engine::UIImage>();
    if (!m_ScaleTween) m_ScaleTween = GetComponent<engine::TweenScale>();
    if (!m_PositionTween) m_PositionTween = GetComponent<engine::TweenAnchoredPosition>();
    if (engine::SettingsStore::Instance().HasKey(kClickedKey)) {
        Owner()->SetActive(false);
        return;
    }
    StartRoutine(ShowLater());
}

engine::Routine UITip::ShowLater() {
    co_await engine::WaitForSeconds(kShowAfter);
    // The key may have been set during the wait, so it is read again before anything is enabled.
    if (engine::SettingsStore::Instance().HasKey(kClickedKey)) co_return;
    if (engine::UIImage* image = m_Image.Get()) image->SetEnabled(true);
    if (engine::TweenScale* t = m_ScaleTween.Get()) t->SetEnabled(true);
    if (engine::TweenAnchoredPosition* t = m_PositionTween.Get()) t->SetEnabled(true);
    co_await engine::WaitForSeconds(kShowFor);
    // Comes last because HidePointer stops this routine too. The tip appears after 5 s and starts
    // to shrink after 10 s.
    HidePointer();
}

void UITip::SetClicked() {
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    store.SetInt(kClickedKey, 1);
    store.Save();
    HidePointer();
}

void UITip::HidePointer() {
    StopAllRoutines();
    if (engine::TweenAnchoredPosition* t = m_PositionTween.Get()) t->SetEnabled(false);
    const engine::Ref<engine::SceneObject> self(Owner());
    engine::TweenScale* shrink = engine::Tween::Begin<engine::TweenScale>(Owner(), kHideSeconds);
    // Without a running tween onFinished would not come, so the object is switched off at once.
    if (!Owner()->ActiveInHierarchy() || !shrink) {
        Owner()->SetActive(false);
        return;
    }
    m_ScaleTween = shrink;
    shrink->from = glm::vec3(kShownScale);
    shrink->to = glm::vec3(0);
    shrink->onFinished = [self] {
        if (engine::SceneObject* o = self.Get()) o->SetActive(false);
    };
}

} // namespace kivo
