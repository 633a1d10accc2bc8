/*
 * Fades a list of UI images in step, giving them all the same interpolated colour.
 */
#include "game/tweens/tween_ui_array_color.h"

#include "engine/core/registry.h"

namespace kivo {

void TweenUIArrayColor::Fields(engine::FieldVisitor& v) {
    Tween::Fields(v);
    KIVO_FIELD(v, from);
    KIVO_FIELD(v, to);
    KIVO_FIELD(v, mImage);
}

engine::Color TweenUIArrayColor::Value() const {
    // Only the first slot is looked at: if it is empty the result is black, even when a later slot
    // holds an image.
    const engine::UIImage* first = mImage.empty() ? nullptr : mImage.front().Get();
    return first ? first->GetColor() : engine::Color::Black();
}

void TweenUIArrayColor::SetValue(const engine::Color& c) {
    for (auto& ref : mImage)
        if (auto* image = ref.Get()) image->SetColor(c);
}

void TweenUIArrayColor::OnUpdate(float factor, bool) {
    SetValue(engine::Color::Lerp(from, to, factor));
}

KIVO_COMPONENT(TweenUIArrayColor);

} // namespace kivo
