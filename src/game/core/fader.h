#pragma once
#include <functional>

#include "engine/core/component.h"
#include "game/tweens/tween_text_color.h"

namespace kivo {

/// The full-screen fade every scene change goes through. It sits on the fade overlay; its child
/// "Image" is a full-screen black UI image carrying the colour tween (duration and easing are the
/// tween's scene settings). Every scene opens by fading in from black.
class Fader : public engine::Component {
public:
    /// The fader of the current scene; the previous scene's (or null) until this one has started.
    static Fader* _Instance;

    engine::Ref<TweenTextColor> m_Tween;

    void Fields(engine::FieldVisitor& v) override;

    /// Transparent to opaque black; `onFinished` (may be empty) replaces any earlier callback.
    void FadeToBlack(std::function<void()> onFinished = nullptr);
    /// Opaque black to transparent.
    void FadeToAlpha(std::function<void()> onFinished = nullptr);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine StartUp();
    void Fade(const engine::Color& from, const engine::Color& to, std::function<void()> onFinished);
    /// The tween on "Image"; added when the image has none, so fades still happen.
    TweenTextColor* FindTween();
};

} // namespace kivo
