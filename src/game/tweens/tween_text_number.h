#pragma once
#include <string>

#include "engine/tween/tween.h"
#include "engine/ui/text.h"

namespace kivo {

/// A number counting in the object's UI text, shown rounded with no decimals and then m_Postfix.
/// Configured in the scene (or begun with engine::Tween::Begin<TweenTextNumber>).
class TweenTextNumber : public engine::Tween {
public:
    float from = 0;
    float to = 0;
    std::string m_Postfix;
    float currentNumber = 0;

    void Fields(engine::FieldVisitor& v) override;

    /// `number` with format "0" (rounded half away from zero) followed by `postfix`.
    static std::string Format(float number, const std::string& postfix);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    engine::Ref<engine::Text> m_Text;
};

} // namespace kivo
