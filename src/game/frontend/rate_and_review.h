#pragma once
// The "do you like the game?" prompt: shown after ten minutes of play, at most three times in the
// life of the installation with growing gaps, and never again once the player went to rate.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "game/frontend/localization.h"
#include "game/interaction/interactable_object.h"
#include "game/tweens/tween_text_color.h"

namespace kivo {

/// The prompt's steps.
enum class RatePopUps { None = 0, Init = 1, Liked = 2, Disliked = 3 };

/// One step's panel: it pops in and out with its scale tween and carries "YesButton" and "NoButton".
class RatePopUp {
public:
    RatePopUp() = default;
    explicit RatePopUp(engine::SceneObject* panel);

    engine::Ref<engine::SceneObject> m_Panel;
    engine::Ref<engine::Button> m_Yes;
    engine::Ref<engine::Button> m_No;

    void Fields(engine::FieldVisitor& v);

    /// Scales the panel in from nothing (activating it first) or out to nothing (deactivating it
    /// once gone).
    void Enable(bool value);
    void AddYesEvent(ActionDelegate action);
    void AddNoDelegate(ActionDelegate action);
};

class RateAndReview : public engine::Component {
public:
    using Clock = std::chrono::system_clock;

    /// Present once the player has gone to the rating page.
    static constexpr const char* kRatedKey = "Rated";
    static constexpr const char* kShowedCountKey = "RateShowedCount";
    /// Local time of the last showing, as "2026-12-23T05:42:56+0100".
    static constexpr const char* kTimeShowedKey = "TimeShowedRate";
    /// Showings in the life of the installation.
    static constexpr int kMaxShowings = 3;
    /// Whole days that must have passed after the first showing, and after any later one.
    static constexpr int kDaysAfterFirst = 2;
    static constexpr int kDaysAfterLater = 3;
    /// Alpha of the darkened screen behind the prompt.
    static constexpr float kFaderAlpha = 0.5f;

    RatePopUps m_ActiveDialog = RatePopUps::None;
    std::string m_FeedbackURL;
    std::string m_RateAndroidURL;
    std::string m_RateAmazonURL;
    /// Built for the Amazon store: its rating page instead of Google Play's.
    bool m_Amazon = false;
    /// Holds "Canvas/Rate step 1" and "Canvas/Fader"; this object when not set.
    engine::Ref<engine::SceneObject> m_Root;
    RatePopUp m_InitRate;
    RatePopUp m_LikedRate;
    RatePopUp m_DislikedRate;
    engine::Ref<TweenTextColor> m_Fader;
    /// Play seconds of this launch.
    float m_TimePlayed = 0;
    float m_TimeWhenShowRate = 600;
    std::vector<engine::Ref<LocalizedText>> m_TranslateText;

    void Fields(engine::FieldVisitor& v) override;

    /// Click actions: through the parental gate to the feedback page, or to the store's rating page.
    void SendFeedBack();
    void OpenRatePage();

    void OpenPart(RatePopUps step, bool activateFade);
    /// Hides the step's panel; the prompt still counts as showing for this launch.
    void HidePart(RatePopUps step, bool deactivateFade);
    void EnableFader(bool value);
    bool IsRated();
    bool CanShowRate();
    /// One more showing, now.
    void SetShowed();
    void SetRated();
    void TranslateText();
    /// The buttons are wired when the first step is built.
    void SetupButtons() {}

    /// The time form stored under kTimeShowedKey: local time with its offset, so it reads back to
    /// the same moment across time zones and clock changes.
    static std::string FormatShowTime(Clock::time_point t);
    /// The moment a stored text names; nullopt for anything not in that exact form.
    static std::optional<Clock::time_point> ParseShowTime(std::string_view text);
    /// Whole days from `from` to `to`, cut towards zero (negative when `to` is earlier).
    static int WholeDaysBetween(Clock::time_point from, Clock::time_point to);
    /// Replaces the wall clock (tests); null restores it.
    static void SetClock(std::function<Clock::time_point()> now);
    static Clock::time_point Now();

protected:
    void Start() override;
    void Update() override;

private:
    RatePopUp* Part(RatePopUps step);
    engine::SceneObject* Root() const;
    /// Runs `granted` once the gate is answered right; nothing happens without a gate.
    void ThroughGate(const char* what, std::function<void(RateAndReview&)> granted);
};

} // namespace kivo
