#pragma once
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace kivo {

/// Colour of the object's UI text and UI image, whichever exist (the fader, the photo blitz).
class TweenTextColor : public engine::Tween {
public:
    engine::Color from = engine::Color::White();
    engine::Color to = engine::Color::White();

    void Fields(engine::FieldVisitor& v) override;

    /// The image's colour, else the text's, else black.
    engine::Color Value();
    void SetValue(const engine::Color& c);

    /// From the current colour to `color`.
    static TweenTextColor* Begin(engine::SceneObject* go, float duration, const engine::Color& color);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    void Fetch();
    engine::Ref<engine::UIImage> m_Image;
    engine::Ref<engine::Text> m_Text;
};

} // namespace kivo
