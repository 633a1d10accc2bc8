#pragma once
// The in-house ad panels, which need no network: the billboard in the house that brings the view to it
// and opens the side banner, the picture carousel, and the title screen's ad panel.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/tween/tween_ui.h"
#include "engine/ui/button.h"
#include "game/interaction/interactable_object.h"

namespace kivo {

class SideBanner;

/// Locks (false) or gives back (true) the house controls a promotion covers: the view's dragging, the
/// selection strip's button and the elevator buttons. Missing services are skipped.
void SetHouseControls(bool enabled);

/// A carousel of pictures: every kSlideSeconds the one showing slides out to the left and the next
/// slides in from the right. The child "Image" is its button.
class AdBanner : public engine::Component {
public:
    /// Seconds each picture shows.
    static constexpr float kSlideSeconds = 5;
    /// How far a picture slides (canvas units); the full-screen panel it was made for is 1301 wide.
    float m_SlideDistance = 1301;
    std::vector<engine::Ref<engine::TweenAnchoredPosition>> m_Tweens;
    int32_t m_TweenIndex = 0;

    void Fields(engine::FieldVisitor& v) override;
    /// One slide: the current picture out, the next in. Nothing with fewer than two pictures.
    void Slide();

protected:
    void Start() override;
    void OnEnable() override;

private:
    engine::Routine Cycle();
};

/// The ad billboard in the house: a press brings the view to its child "TargetCamera", locks the house
/// controls and opens the side banner, whose close gives the controls back.
class ShowAdBanner : public InteractableObject {
public:
    /// Seconds the view takes to reach the billboard.
    static constexpr float kCameraSeconds = 0.6f;
    engine::Ref<SideBanner> m_Banner;

    void Fields(engine::FieldVisitor& v) override;
    void ActionDown(const glm::vec3& mousePosition) override;
};

/// The title screen's ad panel (m_Banner): its close button hides it.
class MenuAd : public engine::Component {
public:
    static inline MenuAd* _Instance = nullptr;
    engine::Ref<engine::SceneObject> m_Banner;
    /// Calls CloseMenuAd(true).
    engine::Ref<engine::Button> m_CloseButton;

    void Fields(engine::FieldVisitor& v) override;
    void CloseMenuAd(bool button);
    void LoadMenuAd() {}
    void OpenMenuAdLink() {}

protected:
    void OnCreate() override;
    void Start() override;
    void OnDestroy() override;
};

} // namespace kivo
