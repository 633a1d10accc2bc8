/*
 * Works out how many gift boxes today brings, shows that number on a button, and runs the drop and
 * the opening of the boxes as routines. XmasEvent's Start takes the local date and calls Refresh,
 * which runs again when remote values arrive and rebuilds the calendar and, until the press, the
 * count. The press freezes m_GiftCount, which Summon then reads while it places the boxes through
 * InstantiateGift. XmasGiftOpen handles the tap on a box: it detaches the toys, swells the box,
 * shows the toys and destroys the box.
 */
#include "game/services/seasonal.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <random>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "engine/scene/instantiate.h"
#include "game/core/app.h"
#include "game/world/gravity_object.h"

namespace kivo {
namespace {

// Used when a remote date is empty or does not parse. The same days stand in the remote defaults
// table and in FillDates' warnings, so change them together.
constexpr MonthDay kDefaultFirstDay{12, 24};
constexpr MonthDay kDefaultLastDay{1, 31};

std::mt19937& GiftRandom() {
    static engine::RandomStream rng("seasonal gifts", engine::RandomStream::Unseeded::Entropy);
    return rng.Engine();
}

// Days are counted in a year without 29 February: the calendar is the same every year.
constexpr int kDaysBefore[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
// Gives 1 to 365: 24 December is 334 + 24 = 358. 29 February is cut to 28 and shares its number,
// 59. The month indexes the table unchecked, so it must be 1 to 12.
int DayOfYear(MonthDay d) {
    return kDaysBefore[d.month] + std::min(d.day, d.month == 2 ? 28 : 31);
}
MonthDay FromDayOfYear(int n) {
    // Wraps a number outside the year: 366 becomes 1 (1 January) and 0 becomes 365 (31 December).
    // The loop below then stops at January at the latest, as kDaysBefore[1] is 0 and n is at least
    // 1.
    n = ((n - 1) % 365 + 365) % 365 + 1;
    int m = 12;
    while (kDaysBefore[m] >= n)
        --m;
    return {m, n - kDaysBefore[m]};
}

} // namespace

std::optional<MonthDay> MonthDay::Parse(std::string_view text) {
    if (text.size() != 5 || text[2] != '-') return std::nullopt;
    int m = 0, d = 0;
    // The end pointer must show that both characters were used: "1a-05" stops after one and is
    // refused. A sign does get through, so "-5-10" gives month -5, which the range check below
    // turns away.
    if (std::from_chars(text.data(), text.data() + 2, m).ptr != text.data() + 2) return std::nullopt;
    if (std::from_chars(text.data() + 3, text.data() + 5, d).ptr != text.data() + 5) return std::nullopt;
    static constexpr int kLongest[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1 || d > kLongest[m]) return std::nullopt;
    return MonthDay{m, d};
}

CalendarDate CalendarDate::LocalDateOf(engine::WallTime t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&tt, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// ---- XmasEvent ----------------------------------------------------------------------------------------

void XmasEvent::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_EventEnabled);
    KIVO_FIELD(v, m_GiftCount);
    KIVO_FIELD(v, m_ButtonObject);
    KIVO_FIELD(v, m_ButtonText);
    KIVO_FIELD(v, m_Gifts);
    KIVO_FIELD(v, m_GiftPositions);
}

void XmasEvent::Start() {
    m_Subscription = InitRemoteConfigBase::m_OnDataFetched.Add([this](bool fresh) { Init(fresh); });
    // Taken once, before the first Refresh needs it; later refreshes count for this same day.
    m_Today = CalendarDate::LocalDateOf(engine::WallClockNow());
    if (engine::Button* button = m_ButtonObject.Get()) {
        // The click handler holds a Ref instead of `this`, so a click after this component is gone
        // does nothing.
        engine::Ref<XmasEvent> self(this);
        m_Listener = button->OnClick().AddListener([self] {
            if (XmasEvent* e = self.Get()) e->OnButtonPressed();
        });
    }
    Refresh();
}

void XmasEvent::Init(bool) {
    Refresh();
}

void XmasEvent::Refresh() {
    const RemoteValues& values = InitRemoteConfigBase::Values();
    FillDates(values.GetText(InitRemoteConfigBase::XMAS_FIRST_DAY),
              values.GetText(InitRemoteConfigBase::XMAS_LAST_DAY));
    if (values.GetInt(InitRemoteConfigBase::XMAS) < 0) {
        m_EventEnabled = false;
        HideButton();
        return;
    }
    // Past this point the count could change while Summon is still dropping boxes, and the spent
    // button would show a new number.
    if (m_Pressed) return; // the boxes of today have come
    CalculateGiftCount();
    m_EventEnabled = m_GiftCount > 0;
    if (m_EventEnabled)
        ActivateButton();
    else
        HideButton();
}

void XmasEvent::FillDates(std::string_view firstDay, std::string_view lastDay) {
    std::optional<MonthDay> first = MonthDay::Parse(firstDay);
    std::optional<MonthDay> last = MonthDay::Parse(lastDay);
    if (!first) {
        if (!firstDay.empty())
            engine::LogWarning("the seasonal first day \"" + std::string(firstDay) +
                               "\" is not MM-DD; using 12-24");
        first = kDefaultFirstDay;
    }
    if (!last) {
        if (!lastDay.empty())
            engine::LogWarning("the seasonal last day \"" + std::string(lastDay) +
                               "\" is not MM-DD; using 01-31");
        last = kDefaultLastDay;
    }
    // Refresh can run more than once, so the old entries must go first or the calendar would grow.
    m_Dates.clear();
    // With first day 12-24 the start is 358: i = 0 gives 12-24 with 1 box, i = 7 gives 12-31 with
    // 8, and i = 8 is day 366, which wraps to 01-01 with 9.
    const int start = DayOfYear(*first);
    for (int i = 0; i < kMaxGifts; ++i)
        m_Dates.push_back({FromDayOfYear(start + i), i + 1});
    m_LastDay = *last;
}

void XmasEvent::CalculateGiftCount() {
    if (m_Dates.empty()) return;
    const MonthDay today = m_Today.Day();
    for (const DatedCount& d : m_Dates)
        if (d.date == today) m_GiftCount = d.count;
    // After the calendar's last entry and up to the season's last day: the full count.
    const int after = DayOfYear(m_Dates.back().date);
    // Both distances count forward from the calendar's last entry, and + 365 carries them over New
    // Year. With the default season that entry is day 1 and the last day is 31, so `span` is 30:
    // 20 January is 19 days in and gets 9, while 23 December is 356 days in and gets nothing here.
    const int span = (DayOfYear(m_LastDay) - after + 365) % 365;
    const int into = (DayOfYear(today) - after + 365) % 365;
    if (into > 0 && into <= span) m_GiftCount = kMaxGifts;
}

void XmasEvent::ActivateButton() {
    if (engine::Button* button = m_ButtonObject.Get()) button->Owner()->SetActive(true);
    if (engine::Text* text = m_ButtonText.Get()) text->SetText(std::to_string(m_GiftCount));
}

void XmasEvent::HideButton() {
    if (engine::Button* button = m_ButtonObject.Get()) button->Owner()->SetActive(false);
}

void XmasEvent::OnButtonPressed() {
    if (m_Pressed) return;
    // Set before anything else so that a second click returns early and Refresh leaves the count
    // alone.
    m_Pressed = true;
    StartRoutine(Summon());
    if (engine::Button* button = m_ButtonObject.Get()) {
        button->SetInteractable(false);
        if (auto* image = button->GetComponent<engine::UIImage>()) image->SetColor(kSpentImage);
    }
    if (engine::Text* text = m_ButtonText.Get()) {
        text->SetColor(kSpentText);
        // Shows the next calendar day's number: 3 becomes 4, and 9 stays 9. m_GiftCount itself is
        // untouched because Summon still needs it.
        text->SetText(std::to_string(std::clamp(m_GiftCount + 1, 0, kMaxGifts)));
    }
}

engine::Routine XmasEvent::Summon() {
    const int positions = int(m_GiftPositions.size());
    for (int index = 0; index < positions; ++index) {
        // The smaller of the two numbers decides: 9 positions and a count of 3 place boxes 0, 1
        // and 2, and the other rounds pass without a wait.
        if (index >= m_GiftCount) continue;
        InstantiateGift(index);
        std::uniform_real_distribution<float> wait(kMinGiftWait, kMaxGiftWait);
        co_await engine::WaitForSeconds(wait(GiftRandom()));
    }
}

void XmasEvent::InstantiateGift(int index) {
    App* app = App::_Instance;
    if (!app || index < 0 || index >= int(m_Gifts.size()) || index >= int(m_GiftPositions.size())) return;
    const engine::SceneObject* tmpl = m_Gifts[size_t(index)].Get();
    engine::SceneObject* floor = app->GetCurrentFloorObject();
    if (!tmpl || !floor) {
        engine::LogWarning("XmasEvent on '" + Owner()->Path() + "': no box template " +
                           std::to_string(index) + " or no current floor; that box is left out");
        return;
    }
    glm::vec3 pos = floor->Position() + m_GiftPositions[size_t(index)];
    if (engine::Camera* cam = app->m_Camera ? app->m_Camera->GetCamera() : nullptr)
        pos.x += cam->Owner()->Position().x;
    if (app->m_Camera) {
        const engine::Rect r = app->m_Camera->GetCurrentFloorRect();
        // Keeps the box half a unit inside the floor's edges: on a floor from 0 to 10, an x of 12
        // becomes 9.5.
        if (r.width > 0) pos.x = std::clamp(pos.x, r.x + 0.5f, r.x + r.width - 0.5f);
    }
    engine::SceneObject* box = engine::Instantiate(*tmpl, pos, glm::quat(1, 0, 0, 0), floor);
    if (!box) return;
    box->SetActive(true);
    if (Particles* particles = app->m_Particles.Get())
        particles->CreateParticle(ParticleType::GiftOpen, pos, kSparkleLife);
    auto* gravity = box->GetComponent<GravityObject>();
    if (!gravity) {
        engine::LogWarning("XmasEvent: box template " + std::to_string(index) +
                           " has no GravityObject; it stays put");
        return;
    }
    gravity->m_Floor = app->GetCurrentFloor();
    gravity->ManualInit();
    // The handler can run long after this method returns, so it holds a Ref and checks that the
    // box still exists.
    engine::Ref<engine::SceneObject> boxRef(box);
    gravity->AddEvent(
        ActionType::Down, box,
        [boxRef] {
            engine::SceneObject* b = boxRef.Get();
            if (!b) return;
            // From its first touch on it lands on the floor boards only.
            for (GravityObject* g : b->GetComponents<GravityObject>())
                g->m_Mask = GravityObject::kGroundMask;
            if (auto* i = b->GetComponent<InteractableObject>()) i->RemoveAllEvents();
        },
        1);
    gravity->ActionUp(glm::vec3(0));
}

// ---- XmasGiftOpen ------------------------------------------------------------------------------------

void XmasGiftOpen::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Gifts);
}

void XmasGiftOpen::ActionClick(const glm::vec3& mousePosition) {
    InteractableObject::ActionClick(mousePosition);
    if (m_Opening) return;
    m_Opening = true;
    engine::SceneObject* parent = Owner()->Parent();
    // Done before the swelling starts: toys left as children would be scaled with the box and
    // destroyed with it. They stay inactive until Open shows them.
    for (auto& toy : m_Gifts)
        if (engine::SceneObject* t = toy.Get()) t->SetParent(parent, true);
    StartRoutine(Open());
}

engine::Routine XmasGiftOpen::Open() {
    engine::SceneObject* box = Owner();
    const glm::vec3 from = box->LocalScale();
    const glm::vec3 to(kSwellScale);
    // Moves from the box's own scale to 1.3 on each axis, a fixed size and not a factor: a box at
    // 1.0 is at 1.15 after 0.2 s. The cap on `k` makes the last step land exactly on 1.3 when a
    // frame overshoots 0.4 s.
    for (float t = 0; t < kSwellSeconds;) {
        co_await engine::NextFrame();
        t += engine::Time::DeltaTime();
        const float k = std::min(t / kSwellSeconds, 1.0f);
        box->SetLocalScale(from + (to - from) * k);
    }
    if (App* app = App::_Instance) {
        if (SoundManager* sounds = app->m_Sounds.Get()) sounds->PlayOneShot(SoundType::GiftBoxPopUp);
        if (Particles* particles = app->m_Particles.Get())
            particles->CreateParticle(ParticleType::GiftOpen, box->Position() + glm::vec3(0, 0, 0.1f),
                                      XmasEvent::kSparkleLife);
    }
    for (auto& toy : m_Gifts)
        if (engine::SceneObject* t = toy.Get()) t->SetActive(true);
    engine::Destroy(box, kBurstDelay);
}

KIVO_COMPONENT(XmasEvent);
KIVO_COMPONENT(XmasGiftOpen);

} // namespace kivo
