/*
 * Runs the shop corner: a cash machine, a till and the till's drawer. A withdrawal is a routine
 * that counts stars, then pays out a note or refuses, and the machine keeps a short list of its
 * notes so that old unused ones can be destroyed. The till and its drawer share one open state,
 * which a tap on either flips. While open, the drawer hooks events onto money passing over it, so
 * a note goes in when let go and comes out when touched.
 */
#include "game/shop/shop.h"

#include "game/shop/money.h"

#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/scene/instantiate.h"
#include "game/core/app.h"
#include "game/core/sound_manager.h"
#include "game/props/supplies.h"
#include "game/world/camera_controll.h"
#include "game/world/gravity_object.h"

namespace kivo {

KIVO_COMPONENT(PriceObject);
KIVO_COMPONENT(ATM);
KIVO_COMPONENT(Cash);
KIVO_COMPONENT(CashDrawer);

namespace {

constexpr float kStarSeconds = 0.2f;    // between one more "*" and the next
constexpr float kResultSeconds = 1.0f;  // the note or "STOP" shows this long
constexpr float kOutScaleSeconds = 0.3f;

void PlaySound(SoundType type) {
    if (App* app = App::_Instance)
        if (SoundManager* s = app->m_Sounds.Get()) s->PlayOneShot(type);
}

double Now(const engine::Component& c) { return c.Owner()->GetWorld()->GetTime().time; }

// The collider may sit on a child of the thing that falls, so this climbs from the object itself
// to the nearest parent with a GravityObject; null if there is none.
GravityObject* GravityOf(engine::SceneObject* o) {
    for (engine::SceneObject* s = o; s; s = s->Parent())
        if (auto* g = s->GetComponent<GravityObject>()) return g;
    return nullptr;
}

} // namespace

// ---- PriceObject ----------------------------------------------------------------------------------

void PriceObject::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Price);
}

std::string PriceObject::Text(float price) {
    char buf[32];
    // Rounds to two decimals, so 0.5 becomes "0.50". Text too long for the buffer is cut off but
    // still null-terminated.
    std::snprintf(buf, sizeof buf, "%.2f", double(price));
    return buf;
}

// ---- ATM ------------------------------------------------------------------------------------------

void ATM::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Sound);
    KIVO_FIELD(v, m_Text);
    KIVO_FIELD(v, m_MoneyReference);
    KIVO_FIELD(v, m_CreatedMoney);
    KIVO_FIELD(v, moneyMade);
    KIVO_FIELD(v, noteDelay);
    KIVO_FIELD(v, drawDelay);
    KIVO_FIELD(v, blockTime);
    KIVO_FIELD(v, blocked);
    KIVO_FIELD(v, isPlaying);
}

void ATM::OnStartup() {
    InteractableObject::OnStartup();
    // The lookups by child name only fill references that are not already set.
    if (!m_MoneyReference) m_MoneyReference = Owner()->Find("Money");
    if (!m_Text)
        if (engine::SceneObject* t = Owner()->Find("Text")) m_Text = t->GetComponent<engine::TextMesh>();
    if (!m_MoneyReference) engine::LogWarning("ATM on \"" + Owner()->Name() + "\": no \"Money\" note to copy");
}

void ATM::OnDisable() {
    // The stopped routine can no longer reach its own last lines, so the flag and the display are
    // reset here. With isPlaying left true, ActionClick would ignore later taps.
    if (isPlaying) {
        StopRoutine(m_Withdrawal);
        isPlaying = false;
        Show("", kFontSize);
    }
    InteractableObject::OnDisable();
}

void ATM::Show(const std::string& text, int fontSize) {
    if (engine::TextMesh* t = m_Text.Get()) {
        t->SetText(text);
        t->SetFontSize(fontSize);
    }
}

void ATM::ActionClick(const glm::vec3&) {
    if (isPlaying) return;
    m_Withdrawal = StartRoutine(AnimateMoney());
}

engine::Routine ATM::AnimateMoney() {
    isPlaying = true;
    PlaySound(m_Sound);
    // Three waits of 0.2 s separate the four steps; "****" has none of its own because noteDelay
    // follows. With the default delay of 1.1 s the outcome comes about 1.7 s after the start.
    for (const char* stars : {"*", "**", "***", "****"}) {
        Show(stars, kFontSize);
        if (std::string_view(stars) != "****") co_await engine::WaitForSeconds(kStarSeconds);
    }
    co_await engine::WaitForSeconds(noteDelay);
    // After 8 notes the next withdrawal shows "STOP" and starts the clock, so the block runs from
    // that refusal and not from the eighth note. Later ones are refused until drawDelay has
    // passed; the first after that pays note 9, and notes up to the 16th follow freely.
    if (moneyMade == 0 || moneyMade % kStopEvery != 0) {
        CreateMoney();
    } else if (!blocked) {
        blocked = true;
        blockTime = Now(*this);
        Show("STOP", kStopFontSize);
    } else if (Now(*this) - blockTime < drawDelay) {
        Show("STOP", kStopFontSize);
    } else {
        blocked = false;
        blockTime = 0;
        CreateMoney();
    }
    co_await engine::WaitForSeconds(kResultSeconds);
    Show("", kFontSize);
    isPlaying = false;
}

bool ATM::InUse(const engine::SceneObject& note) const {
    // A finger, a doll, a holder, the till's drawer, a pile of notes: all of them hold it with its
    // gravity off, or press it.
    return !ObjectInstanceLimiter::IsFree(note);
}

void ATM::ForgetMoney(const engine::SceneObject* note) {
    // Only the list entry goes. The note itself stays, and so does moneyMade, which sets when the
    // next "STOP" comes.
    std::erase_if(m_CreatedMoney, [note](const engine::Ref<engine::SceneObject>& n) { return n.Get() == note; });
}

engine::SceneObject* ATM::CreateMoney() {
    engine::SceneObject* tmpl = m_MoneyReference.Get();
    if (!tmpl) return nullptr;
    engine::SceneObject* note =
        engine::Instantiate(*tmpl, tmpl->Position(), tmpl->Rotation(), Owner()->Parent() ? Owner()->Parent() : Owner());
    if (!note) return nullptr;
    note->SetName("Note " + std::to_string(moneyMade + 1));
    note->SetActive(true);
    if (auto* g = note->GetComponent<GravityObject>()) {
        // out of the slot it flutters down to the boards below the machine
        g->m_Floor = m_Floor;
        g->ManualInit();
        g->ActionUp(glm::vec3(0));
    }
    // Lets the note find this machine again and leave its list when it is put on a pile.
    if (auto* money = note->GetComponent<MoneyMountOnly>()) money->atmRef = this;
    m_CreatedMoney.emplace_back(note);
    ++moneyMade;
    // Notes somebody uses (a finger, a doll, the drawer, a pile) are no longer counted; past the count
    // the oldest of the others is cleared away.
    std::erase_if(m_CreatedMoney, [this, note](const engine::Ref<engine::SceneObject>& n) {
        // The null test must come first, as InUse needs a live object. The new note is exempt from
        // the in-use test, so it is counted from the start.
        return !n.Get() || n->IsDestroying() || (n.Get() != note && InUse(*n));
    });
    // New notes are added at the back, so the front is the oldest. With seven counted, one is
    // destroyed and six remain.
    while (int(m_CreatedMoney.size()) > kMaxCounted) {
        Owner()->GetWorld()->Destroy(m_CreatedMoney.front().Get());
        m_CreatedMoney.erase(m_CreatedMoney.begin());
    }
    return note;
}

// ---- Cash -----------------------------------------------------------------------------------------

void Cash::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_TimeEnabled);
    KIVO_FIELD(v, m_TriggerLight);
    KIVO_FIELD(v, m_CashDrawer);
    KIVO_FIELD(v, m_IsOpened);
    KIVO_FIELD(v, m_OpenedPosition);
    KIVO_FIELD(v, m_ClosedPosition);
    KIVO_FIELD(v, m_DrawerTween);
    KIVO_FIELD(v, m_Text);
}

void Cash::OnStartup() {
    if (CashDrawer* d = m_CashDrawer.Get()) {
        // Links the drawer back to the till, so that a tap on the drawer can be passed on.
        d->m_Cash = this;
        if (!m_DrawerTween) m_DrawerTween = d->Owner()->GetComponent<engine::TweenLocalPosition>();
    }
    if (engine::TweenLocalPosition* t = m_DrawerTween.Get()) {
        // The tween's initial ends are the closed and open places. They are saved here because
        // ToggleDrawer overwrites both ends on each slide.
        m_ClosedPosition = t->from;
        m_OpenedPosition = t->to;
    }
    if (!m_Text)
        if (engine::SceneObject* t = Owner()->Find("Text")) m_Text = t->GetComponent<engine::TextMesh>();
    if (!m_TriggerLight) m_TriggerLight = Owner()->Find("Light");
    InteractableObject::OnStartup();
}

void Cash::OnEnable() {
    InteractableObject::OnEnable();
    m_TimeEnabled = Now(*this);
}

void Cash::ActionClick(const glm::vec3& mousePosition) {
    m_IsOpened = !m_IsOpened;
    // The drawer's copy must follow the till's, since its trigger and event code reads only its
    // own flag.
    if (CashDrawer* d = m_CashDrawer.Get()) d->m_IsOpened = m_IsOpened;
    ToggleDrawer(m_IsOpened);
    PlaySound(m_IsOpened ? SoundType::CashOpen : SoundType::CashClose);
    InteractableObject::ActionClick(mousePosition);
}

void Cash::ToggleDrawer(bool open) {
    engine::TweenLocalPosition* t = m_DrawerTween.Get();
    if (!t) return;
    // From where the drawer is now, so a tap mid-slide turns it back without a jump.
    t->from = t->Owner()->LocalPosition();
    t->to = open ? m_OpenedPosition : m_ClosedPosition;
    t->onFinished = nullptr;
    t->ResetToBeginning();
    t->SetEnabled(true);
}

void Cash::OnTriggerBegin(engine::Collider2D& other) {
    engine::SceneObject* goods = other.Owner();
    GravityObject* g = GravityOf(goods);
    if (!g) return;
    const PriceObject* price = g->Owner()->GetComponent<PriceObject>();
    if (!price) return;
    // The price is shown before the tests below, so goods that are merely dropped on the scanner
    // still show it.
    if (engine::TextMesh* t = m_Text.Get()) t->SetText(PriceObject::Text(price->m_Price));
    engine::SceneObject* light = m_TriggerLight.Get();
    // The flash needs goods that are still pressed, and more than 0.5 s since enabling. For a till
    // enabled at 10.0, goods arriving at 10.4 show only their price.
    if (!light || Now(*this) - m_TimeEnabled <= kQuietAfterEnable || !g->m_Pressed) return;
    if (auto* flash = light->GetComponent<engine::TweenScale>()) {
        // Holds a Ref, not the raw pointer, so the callback does nothing if the light is gone by
        // then.
        flash->onFinished = [ref = engine::Ref<engine::SceneObject>(light)] {
            if (engine::SceneObject* l = ref.Get()) l->SetActive(false);
        };
        flash->ResetToBeginning();
        flash->SetEnabled(true);
    }
    light->SetActive(true);
    PlaySound(SoundType::CashBeep);
}

// ---- CashDrawer -----------------------------------------------------------------------------------

void CashDrawer::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_IsOpened);
    KIVO_FIELD(v, m_TargetPosition);
    KIVO_FIELD(v, m_Cash);
    KIVO_FIELD(v, m_Notes);
}

void CashDrawer::OnStartup() {
    if (!m_TargetPosition) m_TargetPosition = Owner()->Find("Reference");
    InteractableObject::OnStartup();
}

void CashDrawer::ActionClick(const glm::vec3& mousePosition) {
    InteractableObject::ActionClick(mousePosition);
    // The till does the toggling and sets m_IsOpened here too, so a tap on the drawer equals a tap
    // on the till.
    if (Cash* c = m_Cash.Get()) c->ActionClick(mousePosition);
}

bool CashDrawer::Holds(const engine::SceneObject* note) const {
    for (const auto& n : m_Notes)
        if (n.Get() == note) return true;
    return false;
}

void CashDrawer::OnTriggerBegin(engine::Collider2D& other) {
    if (!m_IsOpened) return;
    GravityObject* g = GravityOf(other.Owner());
    if (!g || !g->Owner()->CompareTag("Money") || Holds(g->Owner())) return;
    engine::Ref<engine::SceneObject> note(g->Owner());
    // Passing over the drawer moves nothing yet; it only leaves an Up event for when the note is
    // let go. The open state is tested again then, because the drawer may have closed in the
    // meantime.
    g->AddEvent(ActionType::Up, Owner(), [this, note] {
        engine::SceneObject* n = note.Get();
        if (!n || !m_IsOpened) return;
        GravityObject* gn = n->GetComponent<GravityObject>();
        if (!gn) return;
        // The Up event has served its purpose. The Down event added below replaces it, so the next
        // touch takes the note out.
        gn->RemoveEvent(ActionType::Up, Owner());
        gn->EnableGravity(false);
        gn->EnableOrder(false);
        MoveToDrawer(n);
        gn->AddEvent(ActionType::Down, Owner(), [this, note] {
            if (engine::SceneObject* m = note.Get()) MoveOutOfDrawer(m);
        }, kReach);
    }, kReach);
}

void CashDrawer::OnTriggerEnd(engine::Collider2D& other) {
    GravityObject* g = GravityOf(other.Owner());
    // A note carried away again loses its Up event, even if the drawer has closed since.
    if (g && g->Owner()->CompareTag("Money")) g->RemoveEvent(ActionType::Up, Owner());
}

void CashDrawer::MoveToDrawer(engine::SceneObject* note) {
    engine::SceneObject* place = m_TargetPosition.Get();
    // Parented before the tweens start, because they work in local coordinates and those depend on
    // the parent. As a child the note also travels with the drawer.
    note->SetParent(Owner(), true);
    if (place) {
        engine::TweenLocalPosition::Begin(note, kMoveSeconds, place->LocalPosition());
        // glm::eulerAngles returns radians, hence the conversion to degrees.
        engine::TweenRotation::Begin(note, kMoveSeconds, glm::degrees(glm::eulerAngles(place->LocalRotation())));
        engine::TweenScale* s = engine::Tween::Begin<engine::TweenScale>(note, kMoveSeconds);
        s->from = note->LocalScale();
        s->to = place->LocalScale();
    }
    if (!Holds(note)) m_Notes.emplace_back(note);
    PlaySound(SoundType::AddMoneyToCash);
}

void CashDrawer::MoveOutOfDrawer(engine::SceneObject* note) {
    GravityObject* g = note->GetComponent<GravityObject>();
    if (g) {
        g->EnableGravity(true);
        g->EnableOrder(true);
        // Undoes what going in set up; without this a later touch outside the drawer would run the
        // removal again.
        g->RemoveEvent(ActionType::Down, Owner());
    }
    // Entries whose note no longer exists are dropped along with this one.
    std::erase_if(m_Notes, [note](const engine::Ref<engine::SceneObject>& n) { return !n.Get() || n.Get() == note; });
    engine::TweenScale* s = engine::Tween::Begin<engine::TweenScale>(note, kOutScaleSeconds);
    s->from = note->LocalScale();
    s->to = glm::vec3(1);
    // Out of the drawer the note belongs to the drawer's floor, not to nowhere.
    engine::SceneObject* floor = nullptr;
    if (CameraControll* cam = GetCameraControll()) {
        // Climbs from the drawer to the nearest parent that the camera lists as a floor. If none
        // matches, or there is no camera control, floor stays null.
        for (engine::SceneObject* p = Owner(); p && !floor; p = p->Parent())
            for (const auto& f : cam->m_FloorObjects)
                if (f.Get() == p) floor = p;
    }
    note->SetParent(floor, true);
}

} // namespace kivo
