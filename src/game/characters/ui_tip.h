#pragma once
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/tween/tween_transform.h"
#include "engine/tween/tween_ui.h"
#include "engine/ui/graphic.h"

namespace kivo {

/// The pointing hand over the strip's teddy button ("GUI/Selection/Button/Tip"): it invites a first
/// press a little after the house is shown and never shows again once the button has been pressed,
/// also after the game is started anew (kept in the settings store).
class UITip : public engine::Component {
public:
    /// Settings key set (to 1) once the button has been pressed; only its presence counts.
    static constexpr const char* kClickedKey = "ClickedOnCharSelection";
    /// Seconds before the tip shows, and how long it points.
    static constexpr float kShowAfter = 5;
    static constexpr float kShowFor = 5;
    /// Seconds the tip takes to shrink away, and the scale it shrinks from.
    static constexpr float kHideSeconds = 0.3f;
    static constexpr float kShownScale = 2;

    engine::Ref<engine::UIImage> m_Image;
    /// The pointing animation: a pulse and a nudge, both looping.
    engine::Ref<engine::TweenScale> m_ScaleTween;
    engine::Ref<engine::TweenAnchoredPosition> m_PositionTween;

    void Fields(engine::FieldVisitor& v) override;

    /// Remembers the press for good and hides the tip.
    void SetClicked();
    /// Shrinks the tip away and hides it.
    void HidePointer();

protected:
    void Start() override;

private:
    engine::Routine ShowLater();
};

} // namespace kivo
