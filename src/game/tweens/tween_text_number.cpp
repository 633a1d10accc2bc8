/*
 * Counts from one number to another and writes the rounded value into the object's UI text.
 */
#include "game/tweens/tween_text_number.h"

#include <cmath>

#include "engine/core/registry.h"

namespace kivo {

void TweenTextNumber::Fields(engine::FieldVisitor& v) {
    Tween::Fields(v);
    KIVO_FIELD(v, from);
    KIVO_FIELD(v, to);
    KIVO_FIELD(v, m_Postfix);
    KIVO_FIELD(v, currentNumber);
}

std::string TweenTextNumber::Format(float number, const std::string& postfix) {
    // NaN and infinities leave the postfix alone, as llround has no defined result for them.
    if (!std::isfinite(number)) return postfix;
    // 2.5 gives 3; -0.3 gives "0", not "-0", because the number passes through an integer.
    const long long n = std::llround(number);
    return std::to_string(n) + postfix;
}

void TweenTextNumber::OnUpdate(float factor, bool) {
    currentNumber = from + (to - from) * factor;
    if (!m_Text) m_Text = GetComponent<engine::Text>();
    if (auto* t = m_Text.Get()) t->SetText(Format(currentNumber, m_Postfix));
}

KIVO_COMPONENT(TweenTextNumber);

} // namespace kivo
