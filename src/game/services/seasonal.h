#pragma once
// The end-of-year gifts: in its season the house shows a gift button; pressing it drops wrapped boxes
// onto the current floor one after another, and a tapped box bursts into the toys inside. The season
// and its switch are remote values (defaults: 24 December to 31 January, every year).
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/interaction/interactable_object.h"
#include "game/services/remote_config.h"

namespace kivo {

/// A day of the year, the same in every year.
struct MonthDay {
    int month = 1; ///< 1..12
    int day = 1;   ///< 1..31
    bool operator==(const MonthDay&) const = default;
    /// "12-24"; nullopt for anything else or a day the month never has.
    static std::optional<MonthDay> Parse(std::string_view text);
};

/// A local calendar date.
struct CalendarDate {
    int year = 1970;
    int month = 1;
    int day = 1;
    MonthDay Day() const { return {month, day}; }
    /// The local date of `t` on this device.
    static CalendarDate LocalDateOf(engine::WallTime t);
};

class XmasEvent : public engine::Component {
public:
    /// Boxes on the first day, one more each day after, never more than this.
    static constexpr int32_t kMaxGifts = 9;
    /// Seconds between two boxes, drawn at random in this range.
    static constexpr float kMinGiftWait = 0.2f;
    static constexpr float kMaxGiftWait = 0.7f;
    /// Seconds a gift-open sparkle lives.
    static constexpr float kSparkleLife = 2;
    /// Tints of the spent button.
    static constexpr engine::Color kSpentImage{0.8f, 0.431f, 0.431f, 1};
    static constexpr engine::Color kSpentText{1, 1, 1, 0.549f};

    struct DatedCount {
        MonthDay date;
        int32_t count = 0;
    };

    bool m_EventEnabled = false;
    int32_t m_GiftCount = 0;
    CalendarDate m_Today;
    /// The calendar: one entry per day from the first day, 1 box up to kMaxGifts.
    std::vector<DatedCount> m_Dates;
    /// The last day of the season; the days after the calendar up to it give kMaxGifts.
    MonthDay m_LastDay{1, 31};
    engine::Ref<engine::Button> m_ButtonObject;
    engine::Ref<engine::Text> m_ButtonText;
    /// Box templates and where each one appears, parallel. A position is local to the current floor's
    /// object, its x counted from the middle of the view, so the boxes land where the player looks.
    std::vector<engine::Ref<engine::SceneObject>> m_Gifts;
    std::vector<glm::vec3> m_GiftPositions;

    void Fields(engine::FieldVisitor& v) override;

    /// The remote values' handler: the switch and the season's days are read again.
    void Init(bool newRemoteConfigValues);
    /// m_Dates from the season's first day ("MM-DD"; the default one when it does not read).
    void FillDates(std::string_view firstDay, std::string_view lastDay);
    /// The count for m_Today from the calendar; a date outside the season leaves it as it was.
    void CalculateGiftCount();
    /// Shows the button with m_GiftCount as its text.
    void ActivateButton();
    /// The button's click: drops the boxes and spends the button.
    void OnButtonPressed();
    void InstantiateGift(int index);

protected:
    void Start() override;

private:
    engine::Routine Summon();
    void Refresh();
    void HideButton();

    RemoteConfigSubscription m_Subscription;
    int m_Listener = -1;
    bool m_Pressed = false;
};

/// A wrapped box: a tap makes it swell and burst, and the toys inside come out onto its floor.
class XmasGiftOpen : public InteractableObject {
public:
    static constexpr float kSwellScale = 1.3f;
    static constexpr float kSwellSeconds = 0.4f;
    static constexpr float kBurstDelay = 0.05f;

    /// The toys inside (children, inactive until the box opens).
    std::vector<engine::Ref<engine::SceneObject>> m_Gifts;

    void Fields(engine::FieldVisitor& v) override;
    void ActionClick(const glm::vec3& mousePosition) override;
    bool OnlyAnswersTaps() const override { return false; }

private:
    engine::Routine Open();
    bool m_Opening = false;
};

} // namespace kivo
