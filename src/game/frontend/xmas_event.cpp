/*
 * Offers a holiday button in late December and in January that drops gift boxes onto the floor the
 * player is on. Start reads the date and fills the table of gift counts, and Refresh shows or
 * hides the button accordingly. A press starts the Summon routine, which places the boxes one
 * after another with random pauses and hands them to gravity. Tapping a box frees its toys, swells
 * it and then bursts it, after which the toys fall by themselves and the box is destroyed.
 */
#include "game/frontend/xmas_event.h"

#include <algorithm>
#include <ctime>
#include <random>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/scene/instantiate.h"
#include "engine/tween/tween_transform.h"
#include "engine/ui/graphic.h"
#include "game/core/app.h"
#include "game/core/particles.h"
#include "game/core/scene_paths.h"
#include "game/core/sound_manager.h"
#include "game/world/gravity_object.h"

namespace kivo {

KIVO_COMPONENT(XmasEvent);
KIVO_COMPONENT(XmasGiftOpen);

namespace {

// The pressed button: greyed red, its number faded.
constexpr engine::Color kPressedTint{0.8f, 0.431f, 0.431f, 1};
constexpr engine::Color kPressedText{1, 1, 1, 0.549f};

std::mt19937& GapRandom() {
    static engine::RandomStream rng("xmas gaps", engine::RandomStream::Unseeded::Fixed);
    return rng.Engine();
}

} // namespace

// ---- XmasEvent -------------------------------------------------------------------------------------

void XmasEvent::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_EventEnabled);
    KIVO_FIELD(v, m_GiftCount);
    KIVO_FIELD(v, m_ButtonObject);
    KIVO_FIELD(v, m_ButtonText);
    KIVO_FIELD(v, m_Gifts);
    KIVO_FIELD(v, m_GiftPositions);
}

std::chrono::year_month_day XmasEvent::LocalToday() {
    const std::time_t secs = std::chrono::system_clock::to_time_t(engine::WallClockNow());
    std::tm local{};
    localtime_r(&secs, &local);
    // std::tm counts years from 1900 and months from 0, so 2026 arrives as 126 and December as 11.
    return std::chrono::year_month_day{std::chrono::year(local.tm_year + 1900),
                                       std::chrono::month(unsigned(local.tm_mon + 1)),
                                       std::chrono::day(unsigned(local.tm_mday))};
}

void XmasEvent::Start() {
    // Read once here, so a game left running past midnight keeps the count of the day it started
    // on.
    m_Today = LocalToday();
    // Matched by month and day, so the season comes back every year.
    m_Dates.clear();
    // The 24th gives 1 gift, the 25th 2, and so on up to 8 on the 31st.
    for (unsigned day = 24; day <= 31; ++day)
        m_Dates[{12u, day}] = int32_t(day - 23);
    m_Dates[{1u, 1u}] = kJanuaryGifts;
    if (engine::Button* button = m_ButtonObject.Get()) {
        const engine::Ref<XmasEvent> self(this);
        button->OnClick().AddListener([self] {
            if (XmasEvent* e = self.Get()) e->OnButtonPressed();
        });
        // Hidden first; the Init call below brings it back if the event is on and there are gifts.
        button->Owner()->SetActive(false);
    }
    Init(false);
}

void XmasEvent::Init(bool) {
    // With no RemoteSwitch set the event counts as enabled.
    m_EventEnabled = !RemoteSwitch || RemoteSwitch();
    Refresh();
}

void XmasEvent::Refresh() {
    CalculateGiftCount();
    const bool show = m_EventEnabled && m_GiftCount > 0;
    if (show) {
        ActivateButton();
    } else if (engine::Button* button = m_ButtonObject.Get()) {
        button->Owner()->SetActive(false);
    }
}

void XmasEvent::CalculateGiftCount() {
    // An invalid date leaves m_GiftCount as it was, and so does a day that is neither in the table
    // nor in January.
    if (!m_Today.ok()) return;
    const auto it = m_Dates.find({unsigned(m_Today.month()), unsigned(m_Today.day())});
    if (it != m_Dates.end()) m_GiftCount = it->second;
    // Covers the whole month, while the table holds only 1 January.
    if (m_Today.month() == std::chrono::January) m_GiftCount = kJanuaryGifts;
}

void XmasEvent::ActivateButton() {
    if (engine::Button* button = m_ButtonObject.Get()) button->Owner()->SetActive(true);
    if (engine::Text* text = m_ButtonText.Get()) text->SetText(std::to_string(m_GiftCount));
}

int XmasEvent::BoxesToSummon() const {
    // The positions set the upper limit: 8 gifts with 5 positions make 5 boxes. This matches the
    // number of indexes Summon goes through with.
    return std::clamp(m_GiftCount, 0, int(m_GiftPositions.size()));
}

void XmasEvent::OnButtonPressed() {
    StartRoutine(Summon());
    engine::Button* button = m_ButtonObject.Get();
    if (button) {
        // Switched off so that a second press cannot start another Summon beside the first.
        button->SetInteractable(false);
        if (auto* image = button->Owner()->GetComponent<engine::Graphic>()) image->SetColor(kPressedTint);
    }
    if (engine::Text* text = m_ButtonText.Get()) {
        text->SetColor(kPressedText);
        // Shows one more than the day's count, capped at kMaxShown, while m_GiftCount itself stays
        // unchanged for Summon to read.
        text->SetText(std::to_string(std::clamp(m_GiftCount + 1, 0, kMaxShown)));
    }
}

engine::Routine XmasEvent::Summon() {
    for (int index = 0; index < int(m_GiftPositions.size()); ++index) {
        // With 3 gifts and 5 positions, indexes 0 to 2 get a box, and 3 and 4 pass without a
        // pause.
        if (index >= m_GiftCount) continue;
        InstantiateGift(index);
        // The pause follows every attempt, including one where InstantiateGift found no template.
        co_await engine::WaitForSeconds(std::uniform_real_distribution<float>(kMinGap, kMaxGap)(GapRandom()));
    }
}

void XmasEvent::InstantiateGift(int index) {
    // The index is checked against both lists before either is read. A missing template costs just
    // this box, and Summon goes on to the next.
    if (index < 0 || index >= int(m_Gifts.size()) || index >= int(m_GiftPositions.size()) ||
        !m_Gifts[size_t(index)]) {
        WarnOnce(this, "no box " + std::to_string(index),
                 "XmasEvent on '" + Owner()->Path() + "': no box template or position " +
                     std::to_string(index));
        return;
    }
    App* app = App::_Instance;
    // Looked up for each box, so if the current floor changes between two boxes, the later ones go
    // to the new floor.
    engine::SceneObject* floor = app ? app->GetCurrentFloorObject() : nullptr;
    if (!floor) {
        WarnOnce(this, "no floor", "XmasEvent: no current floor; the boxes stay away");
        return;
    }
    engine::SceneObject* box = engine::Instantiate(*m_Gifts[size_t(index)], floor);
    if (!box) return;
    // The position is relative to the floor, the box's new parent. It is set before the sparkle
    // below asks the box where it is.
    box->SetLocalPosition(m_GiftPositions[size_t(index)]);
    box->SetLocalRotation(glm::quat(1, 0, 0, 0));
    box->SetActive(true);
    if (Particles* sparkle = app->m_Particles.Get())
        sparkle->CreateParticle(ParticleType::GiftOpen, box->Position(), kSparkleSeconds);
    auto* gravity = box->GetComponent<GravityObject>();
    // The floor is recorded before the gravity check, so a box without a GravityObject still gets
    // it and merely skips the fall.
    if (auto* ordered = box->GetComponent<OrderedObject>()) ordered->m_Floor = app->GetCurrentFloor();
    if (!gravity) return;
    gravity->ManualInit();
    const engine::Ref<GravityObject> self(gravity);
    // From its first touch on, a box lands on the floors only, like the props the player carries.
    gravity->AddEvent(
        ActionType::Down, box,
        [self] {
            if (GravityObject* g = self.Get()) {
                g->m_Mask = kTouchedMask;
                // Removes this handler as well, so the mask is changed at the first touch and not
                // again.
                g->RemoveAllEvents();
            }
        },
        1);
    gravity->ActionUp(glm::vec3(0));
}

// ---- XmasGiftOpen -----------------------------------------------------------------------------------

void XmasGiftOpen::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Gifts);
}

void XmasGiftOpen::ActionClick(const glm::vec3& mousePosition) {
    InteractableObject::ActionClick(mousePosition);
    if (m_Opening) return; // one burst per box
    m_Opening = true;
    engine::SceneObject* parent = Owner()->Parent();
    // The toys move up beside the box before it swells, so they do not grow with it and are no
    // longer its children when it is destroyed.
    for (auto& toy : m_Gifts)
        if (engine::SceneObject* t = toy.Get()) t->SetParent(parent, true);
    auto* swell = engine::TweenScale::Begin(Owner(), kSwellSeconds, glm::vec3(kSwellScale));
    const engine::Ref<XmasGiftOpen> self(this);
    swell->onFinished = [self] {
        // The box may be gone before the swell ends, so it is looked up again instead of being
        // captured as a raw pointer.
        if (XmasGiftOpen* box = self.Get()) box->Burst();
    };
}

void XmasGiftOpen::Burst() {
    App* app = App::_Instance;
    // Sound and sparkle need the App, but the toys below are released with or without it.
    if (app) {
        if (SoundManager* sounds = app->m_Sounds.Get()) sounds->PlayOneShot(SoundType::GiftBoxPopUp);
        if (Particles* sparkle = app->m_Particles.Get())
            sparkle->CreateParticle(ParticleType::GiftOpen, Owner()->Position() + glm::vec3(0, 0, 0.1f),
                                    XmasEvent::kSparkleSeconds);
    }
    const auto* box = Owner()->GetComponent<OrderedObject>();
    for (auto& toy : m_Gifts) {
        engine::SceneObject* t = toy.Get();
        if (!t) continue;
        t->SetActive(true);
        // A box opened in the air (tapped while it fell) must not leave its toy hanging there: the
        // toy joins the box's floor and drops onto what is below it.
        auto* gravity = t->GetComponent<GravityObject>();
        if (!gravity) continue;
        // Set before ManualInit and ApplyGravity, so both run with the box's floor. Without an
        // OrderedObject on the box, the toy keeps the floor it had.
        if (box) gravity->m_Floor = int(box->m_Floor);
        gravity->ManualInit();
        gravity->ApplyGravity(false);
    }
    // The box stays for kDestroyDelay after the burst. m_Opening is still true in that time, so
    // another tap starts no second burst.
    GetWorld()->Destroy(Owner(), kDestroyDelay);
}

} // namespace kivo
