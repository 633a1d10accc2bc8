/*
 * Fades the UI image and the UI text of an object together. Reads prefer the image while writes go
 * to both, so a text that had another colour takes on the shared one at the first update.
 */
#include "game/tweens/tween_text_color.h"

#include "engine/core/registry.h"
#include "game/tweens/tween_finish.h"

namespace kivo {

void TweenTextColor::Fields(engine::FieldVisitor& v) {
    Tween::Fields(v);
    KIVO_FIELD(v, from);
    KIVO_FIELD(v, to);
}

void TweenTextColor::Fetch() {
    // Looked up while missing only: the graphics usually sit there from the start.
    if (!m_Image) m_Image = GetComponent<engine::UIImage>();
    // Each reference is checked on its own: an object with only one of the two graphics repeats
    // the other lookup at each read and write.
    if (!m_Text) m_Text = GetComponent<engine::Text>();
}

engine::Color TweenTextColor::Value() {
    Fetch();
    if (auto* i = m_Image.Get()) return i->GetColor();
    if (auto* t = m_Text.Get()) return t->GetColor();
    return engine::Color::Black();
}

void TweenTextColor::SetValue(const engine::Color& c) {
    Fetch();
    if (auto* i = m_Image.Get()) i->SetColor(c);
    if (auto* t = m_Text.Get()) t->SetColor(c);
}

TweenTextColor* TweenTextColor::Begin(engine::SceneObject* go, float duration, const engine::Color& color) {
    return BeginFromCurrent<TweenTextColor>(go, duration, color);
}

void TweenTextColor::OnUpdate(float factor, bool) {
    SetValue(engine::Color::Lerp(from, to, factor));
}

KIVO_COMPONENT(TweenTextColor);

} // namespace kivo
