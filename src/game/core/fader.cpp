/*
 * Fades the screen by driving one colour tween between transparent and opaque black, with an
 * optional callback at the end. Start publishes this fader and, at the end of the frame, fades in
 * from black. FadeToBlack and FadeToAlpha both feed Fade, which looks the tween up again when the
 * reference is empty.
 */
#include "game/core/fader.h"

#include "engine/core/registry.h"
#include "game/core/scene_paths.h"

namespace kivo {

Fader* Fader::_Instance = nullptr;

void Fader::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Tween);
}

TweenTextColor* Fader::FindTween() {
    engine::SceneObject* image = FindChildOnce(Owner(), "Image");
    if (!image) return nullptr;
    if (auto* t = image->GetComponent<TweenTextColor>()) return t;
    WarnOnce(Owner(), "Image#TweenTextColor",
             "'" + Owner()->Path() + "': child \"Image\" has no TweenTextColor; adding one (1 s, linear)");
    auto* t = image->AddComponent<TweenTextColor>();
    // Added switched off, so it does not play by itself before Fade starts it.
    t->SetEnabled(false);
    return t;
}

void Fader::Start() {
    StartRoutine(StartUp());
}

engine::Routine Fader::StartUp() {
    _Instance = this;
    m_Tween = FindTween();
    co_await engine::WaitForEndOfFrame();
    FadeToAlpha(nullptr);
}

void Fader::OnDestroy() {
    // The next scene's fader may have published itself before this one is destroyed; its pointer
    // must survive.
    if (_Instance == this) _Instance = nullptr;
}

void Fader::Fade(const engine::Color& from, const engine::Color& to, std::function<void()> onFinished) {
    if (!m_Tween) m_Tween = FindTween();
    TweenTextColor* t = m_Tween.Get();
    if (!t) {
        // No overlay to fade: the scene switch chained into the callback must still happen.
        if (onFinished) onFinished();
        return;
    }
    t->from = from;
    t->to = to;
    t->onFinished = std::move(onFinished);
    t->SetDirection(engine::TweenDirection::Forward);
    t->ResetToBeginning();
    t->PlayForward();
}

void Fader::FadeToBlack(std::function<void()> onFinished) {
    Fade(engine::Color(0, 0, 0, 0), engine::Color(0, 0, 0, 1), std::move(onFinished));
}

void Fader::FadeToAlpha(std::function<void()> onFinished) {
    Fade(engine::Color(0, 0, 0, 1), engine::Color(0, 0, 0, 0), std::move(onFinished));
}

KIVO_COMPONENT(Fader);

} // namespace kivo
