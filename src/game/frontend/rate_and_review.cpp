/*
 * Asks the player for a rating after enough play time and remembers across launches how often it
 * has asked. Start either disables the component, when the store says rated or not yet due, or
 * builds the first panel and wires its buttons. Update then adds up play time, opens the panel and
 * records the showing. Yes leads through the parental gate to the store page, and the rated mark
 * is written only if that page opened. The settings store links the launches: what SetShowed
 * writes is what CanShowRate reads at the next Start.
 */
#include "game/frontend/rate_and_review.h"

#include <cstdio>
#include <ctime>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/platform/url_opener.h"
#include "engine/settings/settings_store.h"
#include "engine/tween/tween_transform.h"
#include "game/core/scene_paths.h"
#include "game/frontend/parental_gate.h"
#include "game/interaction/input_process.h"

namespace kivo {

KIVO_COMPONENT(RateAndReview);

namespace {

constexpr const char* kFirstStep = "Canvas/Rate step 1";
constexpr const char* kFaderPath = "Canvas/Fader";

// A function-local static exists by the time SetClock or Now first needs it. While it is empty,
// Now reads the engine's wall clock.
std::function<RateAndReview::Clock::time_point()>& ClockHook() {
    static std::function<RateAndReview::Clock::time_point()> now;
    return now;
}

/// Two decimal digits at text[at]; -1 when they are not digits.
int Digits(std::string_view text, size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        // The length is tested before the character is read. Signs and spaces are refused too, so
        // "+5" gives -1 while "05" gives 5.
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

// ---- RatePopUp ----------------------------------------------------------------------------------

RatePopUp::RatePopUp(engine::SceneObject* panel) : m_Panel(panel) {
    // Without a panel the refs stay empty, and Enable and both Add methods then do nothing.
    if (!panel) return;
    m_Yes = FindChildComponentOnce<engine::Button>(panel, "YesButton", "Button");
    m_No = FindChildComponentOnce<engine::Button>(panel, "NoButton", "Button");
}

void RatePopUp::Fields(engine::FieldVisitor& v) {
    v.Field("m_Panel", m_Panel);
    v.Field("m_Yes", m_Yes);
    v.Field("m_No", m_No);
}

void RatePopUp::Enable(bool value) {
    engine::SceneObject* panel = m_Panel.Get();
    if (!panel) return;
    auto* tween = panel->GetComponent<engine::TweenScale>();
    if (!tween) {
        WarnOnce(panel, "no scale tween",
                 "'" + panel->Path() + "': has no TweenScale; the prompt appears and goes without popping");
        panel->SetActive(value);
        return;
    }
    tween->from = value ? glm::vec3(0) : glm::vec3(1);
    tween->to = value ? glm::vec3(1) : glm::vec3(0);
    const engine::Ref<engine::SceneObject> target(panel);
    const engine::Ref<engine::TweenScale> pop(tween);
    // Set on showing too, so a hide that is cut short cannot switch the panel off later.
    tween->onFinished = [target, pop, value] {
        // Only a hide switches the panel off, and only once it has shrunk to nothing; doing it at
        // the start would cut the animation.
        if (!value)
            if (engine::SceneObject* p = target.Get()) p->SetActive(false);
        // Kept as the last step, since clearing the callback may destroy the lambda that is
        // running.
        if (engine::TweenScale* t = pop.Get()) t->onFinished = nullptr;
    };
    // A finished hide left the panel inactive, so showing it has to begin by activating it.
    if (value) panel->SetActive(true);
    tween->SetDirection(engine::TweenDirection::Forward);
    tween->ResetToBeginning();
    tween->PlayForward();
}

void RatePopUp::AddYesEvent(ActionDelegate action) {
    // Adds to the listeners already there, so calling this twice gives one click two actions.
    // Without a button the action is dropped silently.
    if (engine::Button* b = m_Yes.Get()) b->OnClick().AddListener(std::move(action));
}

void RatePopUp::AddNoDelegate(ActionDelegate action) {
    if (engine::Button* b = m_No.Get()) b->OnClick().AddListener(std::move(action));
}

// ---- RateAndReview ------------------------------------------------------------------------------

void RateAndReview::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    v.Field("m_ActiveDialog", m_ActiveDialog);
    v.Field("m_FeedbackURL", m_FeedbackURL);
    v.Field("m_RateAndroidURL", m_RateAndroidURL);
    v.Field("m_RateAmazonURL", m_RateAmazonURL);
    v.Field("m_Amazon", m_Amazon);
    v.Field("m_Root", m_Root);
    v.Field("m_InitRate", m_InitRate);
    v.Field("m_Fader", m_Fader);
    v.Field("m_TimePlayed", m_TimePlayed);
    v.Field("m_TimeWhenShowRate", m_TimeWhenShowRate);
    v.Field("m_TranslateText", m_TranslateText);
}

engine::SceneObject* RateAndReview::Root() const {
    if (engine::SceneObject* root = m_Root.Get()) return root;
    return Owner();
}

void RateAndReview::Start() {
    // Decided once per launch. Returning here leaves the panel unbuilt and the buttons unwired,
    // and disabling the component keeps Update from counting towards a prompt.
    if (IsRated() || !CanShowRate()) {
        SetEnabled(false);
        return;
    }
    // Has to come before the two Add calls below, because they attach to the buttons found here.
    m_InitRate = RatePopUp(FindChildOnce(Root(), kFirstStep));
    m_Fader = FindChildComponentOnce<TweenTextColor>(Root(), kFaderPath, "TweenTextColor");
    // The scene holds no click bindings: the first step's answers are wired here. Either answer sends
    // the prompt away; Yes then asks the gate for the rating page.
    const engine::Ref<RateAndReview> self(this);
    m_InitRate.AddYesEvent([self] {
        if (RateAndReview* r = self.Get()) {
            // The prompt and its fader start to leave before the gate is asked to open, so they do
            // not stay up behind the question.
            r->HidePart(RatePopUps::Init, true);
            r->OpenRatePage();
        }
    });
    m_InitRate.AddNoDelegate([self] {
        if (RateAndReview* r = self.Get()) r->HidePart(RatePopUps::Init, true);
    });
    TranslateText();
}

void RateAndReview::Update() {
    // HidePart does not set this back to None, so the first opening stops the count and the prompt
    // does not return in the same launch.
    if (m_ActiveDialog != RatePopUps::None) return;
    m_TimePlayed += engine::Time::DeltaTime();
    if (m_TimePlayed >= m_TimeWhenShowRate) {
        OpenPart(RatePopUps::Init, true);
        // Recorded on opening, not on an answer: quitting the game with the prompt still up uses
        // one of the showings.
        SetShowed();
    }
}

// The pointer leads into this component, so callers use it at once and do not keep it. None gives
// null, which OpenPart and HidePart check for.
RatePopUp* RateAndReview::Part(RatePopUps step) {
    switch (step) {
    case RatePopUps::Init:
        return &m_InitRate;
    case RatePopUps::Liked:
        return &m_LikedRate;
    case RatePopUps::Disliked:
        return &m_DislikedRate;
    case RatePopUps::None:
        break;
    }
    return nullptr;
}

void RateAndReview::OpenPart(RatePopUps step, bool activateFade) {
    m_ActiveDialog = step;
    // The prompt covers the house: whatever a finger held drops instead of hanging under it.
    InputProcess::ReleaseAllInHouse();
    if (activateFade) EnableFader(true);
    if (RatePopUp* part = Part(step)) part->Enable(true);
}

void RateAndReview::HidePart(RatePopUps step, bool deactivateFade) {
    if (deactivateFade) EnableFader(false);
    if (RatePopUp* part = Part(step)) part->Enable(false);
}

void RateAndReview::EnableFader(bool value) {
    TweenTextColor* tween = m_Fader.Get();
    // The fader is optional; without it the prompt opens and closes with no dimming.
    if (!tween) return;
    const engine::Color clear(0, 0, 0, 0), dim(0, 0, 0, kFaderAlpha);
    // Black throughout, with only the alpha moving: 0 to 0.5 on showing and 0.5 to 0 on hiding.
    tween->from = value ? clear : dim;
    tween->to = value ? dim : clear;
    const engine::Ref<engine::SceneObject> target(tween->Owner());
    const engine::Ref<TweenTextColor> fade(tween);
    // Replaced on every call, so showing the fader during a fade out drops the callback that would
    // have switched it off.
    tween->onFinished = [target, fade, value] {
        if (!value)
            if (engine::SceneObject* f = target.Get()) f->SetActive(false);
        if (TweenTextColor* t = fade.Get()) t->onFinished = nullptr;
    };
    if (value) tween->Owner()->SetActive(true);
    tween->SetDirection(engine::TweenDirection::Forward);
    tween->ResetToBeginning();
    tween->PlayForward();
}

// `what` serves only the warning text. `granted` is copied into the gate's action, because the
// answer comes long after this call has returned.
void RateAndReview::ThroughGate(const char* what, std::function<void(RateAndReview&)> granted) {
    KidLock* gate = KidLock::_Instance;
    if (!gate) {
        WarnOnce(this, "no gate",
                 std::string("RateAndReview: no parental gate in the scene; ") + what + " stays closed");
        return;
    }
    const engine::Ref<RateAndReview> self(this);
    // Takes the place of whatever granted action the gate held and leaves its denied action alone.
    // The component is looked up again when the answer comes, as it may be gone by then.
    gate->SetAccessGrantedDelegate([self, granted] {
        if (RateAndReview* r = self.Get()) granted(*r);
    });
    gate->InitLock();
}

void RateAndReview::SendFeedBack() {
    ThroughGate("the feedback page", [](RateAndReview& r) { engine::OpenUrl(r.m_FeedbackURL); });
}

void RateAndReview::OpenRatePage() {
    ThroughGate("the rating page", [](RateAndReview& r) {
        // Only a page that opened counts as rated: a refused link must not end the prompt for good.
        if (engine::OpenUrl(r.m_Amazon ? r.m_RateAmazonURL : r.m_RateAndroidURL)) r.SetRated();
    });
}

bool RateAndReview::IsRated() {
    // The key's presence is what counts; the stored 1 is not looked at.
    return engine::SettingsStore::Instance().HasKey(kRatedKey);
}

bool RateAndReview::CanShowRate() {
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    // A missing count reads as 0 and passes the limit. Showings 0, 1 and 2 go on to the time
    // check, and 3 ends the prompt for good.
    const int count = store.GetInt(kShowedCountKey, 0);
    if (count >= kMaxShowings) return false;
    if (!store.HasKey(kTimeShowedKey)) return true;
    const std::string stored = store.GetString(kTimeShowedKey);
    const std::optional<Clock::time_point> shown = ParseShowTime(stored);
    if (!shown) {
        // Counted as never shown: the showings count still caps the prompt.
        std::string message = "RateAndReview: \"";
        message.append(kTimeShowedKey).append("\" holds \"").append(stored);
        message.append("\", which is not a time; counted as never shown");
        WarnOnce(this, "bad time", message);
        return true;
    }
    const int days = WholeDaysBetween(*shown, Now());
    // The comparison is strict and the days are whole. After one showing, 2 days and 23 hours
    // count as 2 and are refused, while 3 full days pass; after the second showing it takes 4. A
    // clock set back gives zero or less, which also refuses.
    return days > (count == 1 ? kDaysAfterFirst : kDaysAfterLater);
}

void RateAndReview::SetShowed() {
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    // Count and time are written together and saved at once, because the next launch needs both to
    // work out the gap.
    store.SetInt(kShowedCountKey, store.GetInt(kShowedCountKey, 0) + 1);
    store.SetString(kTimeShowedKey, FormatShowTime(Now()));
    store.Save();
}

void RateAndReview::SetRated() {
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    store.SetInt(kRatedKey, 1);
    store.Save();
}

void RateAndReview::TranslateText() {
    for (auto& text : m_TranslateText)
        if (LocalizedText* t = text.Get()) t->Translate();
}

// ---- time ---------------------------------------------------------------------------------------

void RateAndReview::SetClock(std::function<Clock::time_point()> now) {
    ClockHook() = std::move(now);
}

RateAndReview::Clock::time_point RateAndReview::Now() {
    if (ClockHook()) return ClockHook()();
    return engine::WallClockNow();
}

std::string RateAndReview::FormatShowTime(Clock::time_point t) {
    const std::time_t secs = Clock::to_time_t(t);
    std::tm local{};
    localtime_r(&secs, &local);
    char text[40];
    // The form takes 24 characters, such as "2026-12-23T05:42:56+0100", plus the terminator, so 40
    // leaves room. The result is 0 when the text does not fit, and the empty string returned then
    // is one that ParseShowTime rejects.
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local) == 0) return {};
    return text;
}

std::optional<RateAndReview::Clock::time_point> RateAndReview::ParseShowTime(std::string_view text) {
    // Exactly "YYYY-MM-DDTHH:MM:SS+hhmm".
    if (text.size() != 24) return std::nullopt;
    auto sep = [&](size_t at, char c) { return text[at] == c; };
    if (!sep(4, '-') || !sep(7, '-') || !sep(10, 'T') || !sep(13, ':') || !sep(16, ':')) return std::nullopt;
    if (!sep(19, '+') && !sep(19, '-')) return std::nullopt;
    const int y = Digits(text, 0, 4), mo = Digits(text, 5, 2), d = Digits(text, 8, 2);
    const int h = Digits(text, 11, 2), mi = Digits(text, 14, 2), s = Digits(text, 17, 2);
    const int oh = Digits(text, 20, 2), om = Digits(text, 22, 2);
    // One bad field spoils the whole text. The test also keeps a -1 from reaching the unsigned
    // casts below.
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0 || oh < 0 || om < 0) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(unsigned(mo)),
                                           std::chrono::day(unsigned(d))};
    // date.ok() refuses days that do not exist, such as 30 February. A seconds value of 60 is
    // refused as well.
    if (!date.ok() || h > 23 || mi > 59 || s > 59 || oh > 14 || om > 59) return std::nullopt;
    // The sign covers hours and minutes together: "+0100" gives 60 and "-0330" gives -210.
    const std::chrono::minutes offset{(sep(19, '-') ? -1 : 1) * (oh * 60 + om)};
    // The written time is first taken as if it were UTC and the offset subtracted afterwards, so
    // 05:42:56+0100 becomes 04:42:56 UTC.
    const auto local = std::chrono::sys_days(date) + std::chrono::hours(h) + std::chrono::minutes(mi) +
                       std::chrono::seconds(s);
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>((local - offset).time_since_epoch()));
}

int RateAndReview::WholeDaysBetween(Clock::time_point from, Clock::time_point to) {
    // 71 hours give 2, and 23 hours in either direction give 0.
    return int(std::chrono::duration_cast<std::chrono::days>(to - from).count());
}

} // namespace kivo
