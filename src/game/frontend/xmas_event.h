#pragma once
// The end-of-year presents: from 24 December to the end of January a house button brings wrapped
// boxes onto the current floor, one after another; a tap bursts a box open into the toys inside.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/interaction/interactable_object.h"

namespace kivo {

class XmasEvent : public engine::Component {
public:
    /// The remote switch that belongs to the event.
    static constexpr const char* kRemoteSwitch = "ActivateXmasEvent";
    /// Boxes on any day of January.
    static constexpr int32_t kJanuaryGifts = 9;
    /// The button's text never shows more.
    static constexpr int32_t kMaxShown = 9;
    /// Seconds between two boxes, drawn between these.
    static constexpr float kMinGap = 0.2f, kMaxGap = 0.7f;
    /// Ground mask of a box once touched: layer 8 only.
    static constexpr int kTouchedMask = 256;
    /// Seconds a box's sparkle lives.
    static constexpr float kSparkleSeconds = 2;

    /// A calendar day, any year.
    using MonthDay = std::pair<unsigned, unsigned>;

    bool m_EventEnabled = true;
    int32_t m_GiftCount = 0;
    std::chrono::year_month_day m_Today{};
    /// The advent calendar: boxes per day of the season.
    std::map<MonthDay, int32_t> m_Dates;
    engine::Ref<engine::Button> m_ButtonObject;
    engine::Ref<engine::Text> m_ButtonText;
    /// Parallel lists: box template i lands at position i (local to the current floor's object).
    std::vector<engine::Ref<engine::SceneObject>> m_Gifts;
    std::vector<glm::vec3> m_GiftPositions;

    /// The remote configuration's value of kRemoteSwitch; unset counts as on.
    static inline std::function<bool()> RemoteSwitch;

    void Fields(engine::FieldVisitor& v) override;

    /// The remote configuration has (new) values: the switch may turn the event on or off.
    void Init(bool newRemoteConfigValues);
    /// The boxes for m_Today: the calendar's count on its days, nine in January, else unchanged.
    void CalculateGiftCount();
    /// Shows the button with the count.
    void ActivateButton();
    void OnButtonPressed();
    virtual void InstantiateGift(int index);
    /// Today's local date from the game's wall clock.
    static std::chrono::year_month_day LocalToday();
    /// The boxes the summoning brings: one per position while the count lasts.
    int BoxesToSummon() const;

protected:
    void Start() override;

private:
    engine::Routine Summon();
    void Refresh();
};

/// A wrapped box: a tap swells it and bursts it open, and the toys inside come out.
class XmasGiftOpen : public InteractableObject {
public:
    static constexpr float kSwellScale = 1.3f;
    static constexpr float kSwellSeconds = 0.4f;
    static constexpr float kDestroyDelay = 0.05f;

    /// The toys inside, inactive until the box opens.
    std::vector<engine::Ref<engine::SceneObject>> m_Gifts;

    void Fields(engine::FieldVisitor& v) override;
    void ActionClick(const glm::vec3& mousePosition) override;
    bool OnlyAnswersTaps() const override { return true; }

private:
    void Burst();
    bool m_Opening = false;
};

} // namespace kivo
