/*
 * Runs the washing machine from two kinds of button that share one press behaviour and differ in
 * their Action. The arrows change the display's m_Index and start the slides; the start button
 * launches a timed routine that, part way through, reads the display and the drum and switches the
 * garment's logo. Display and wash meet only in CreateLogo, at printing time. Slides and washes
 * both take time, so the OnDisable methods jump straight to the finished state.
 */
#include "game/laundry/clothes_mashine.h"

#include "engine/animation/animator.h"
#include "engine/core/registry.h"
#include "engine/particles/particle_system.h"
#include "engine/tween/tween_transform.h"
#include "game/attachments/snapper.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/tweens/tween_uv_offset.h"
#include "game/wardrobe/clothes_item.h"

namespace kivo {

KIVO_COMPONENT(ClothesMashineLogos);
KIVO_COMPONENT(ClothesMashineButtonSwitch);
KIVO_COMPONENT(ClothesMashineButtonTurnOn);

namespace {

SoundManager* Sounds() {
    return App::_Instance ? App::_Instance->m_Sounds.Get() : nullptr;
}

// The callbacks go first: a leaving logo's callback hides it, and must not fire after Settle has
// decided what shows.
void StopPositionTween(engine::SceneObject* o) {
    if (auto* t = o->GetComponent<engine::TweenPosition>()) {
        t->onFinished = nullptr;
        t->ClearOnFinished();
        t->SetEnabled(false);
    }
}

} // namespace

// ---- ClothesMashineLogos -------------------------------------------------------------------------

void ClothesMashineLogos::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Index);
    KIVO_FIELD(v, m_Logos);
    KIVO_FIELD(v, m_Shirts);
}

void ClothesMashineLogos::Start() {
    Logos();
    if (!m_Shirts)
        if (engine::SceneObject* parent = Owner()->Parent()) m_Shirts = parent->Find("Shirts");
}

// Filled on first use and not only in Start, so a flip works whichever comes first; once filled,
// the list is kept and children added later are not picked up.
const std::vector<engine::Ref<engine::SceneObject>>& ClothesMashineLogos::Logos() {
    if (m_Logos.empty())
        for (int i = 0; i < Owner()->ChildCount(); ++i)
            m_Logos.emplace_back(Owner()->Child(i));
    return m_Logos;
}

int ClothesMashineLogos::Wrap(int index, int step, int count) {
    if (count <= 0) return 0;
    // The remainder keeps the sign of its left side in C++, so stepping left needs the correction:
    // with 5 logos, 0 - 1 gives -1 and then 4, while 4 + 1 gives 0. An empty list has returned
    // already, because a remainder by 0 is undefined.
    const int i = (index + step) % count;
    return i < 0 ? i + count : i;
}

void ClothesMashineLogos::SwitchLogo(int step) {
    const auto& logos = Logos();
    const int count = int(logos.size());
    if (count == 0) {
        WarnOnce(this, "no logos",
                 "'" + Owner()->Path() +
                     "': the logo display has no logos (children); the arrows do nothing");
        return;
    }
    // With step +1 the old logo slides from the centre toward +x, and the new one comes in from -x
    // after a delay of kSlideSeconds, once the old one has had its time; step -1 mirrors this.
    const float s = float(step);
    const glm::vec3 centre = Owner()->Position();
    const int old = (m_Index >= 0 && m_Index < count) ? m_Index : 0;
    if (engine::SceneObject* leaving = logos[size_t(old)].Get()) {
        engine::TweenPosition* t = engine::TweenPosition::Begin(
            leaving, kSlideSeconds, leaving->Position() + glm::vec3(s * kSlideDistance, 0, 0));
        if (t) {
            t->from = centre;
            t->delay = 0;
            t->method = engine::TweenMethod::Linear;
            const engine::Ref<engine::SceneObject> ref(leaving);
            t->onFinished = [ref] {
                if (engine::SceneObject* o = ref.Get()) o->SetActive(false);
            };
        }
    }
    // The index changes at once, before either slide has run, so Settle can tell at any moment
    // which logo to keep.
    m_Index = Wrap(old, step, count);
    if (engine::SceneObject* shirts = m_Shirts.Get())
        TweenUVOffset::Begin(shirts, kBeltSeconds, step > 0 ? -1.0f : 1.0f, 0.0f);
    if (engine::SceneObject* coming = logos[size_t(m_Index)].Get()) {
        coming->SetActive(true);
        const glm::vec3 start = centre - glm::vec3(s * kSlideDistance, 0, 0);
        coming->SetPosition(start);
        if (engine::TweenPosition* t = engine::TweenPosition::Begin(coming, kSlideSeconds, centre)) {
            t->from = start;
            t->delay = kSlideSeconds;
            t->method = engine::TweenMethod::Linear;
        }
    }
}

// Each tween is stopped before its logo is placed, or a slide still running could move it again.
void ClothesMashineLogos::Settle() {
    const glm::vec3 centre = Owner()->Position();
    for (size_t i = 0; i < m_Logos.size(); ++i) {
        engine::SceneObject* logo = m_Logos[i].Get();
        if (!logo) continue;
        // Only a carousel slides; a garment's logos stay where they are drawn.
        if (!logo->GetComponent<engine::TweenPosition>()) continue;
        StopPositionTween(logo);
        const bool current = int(i) == m_Index;
        logo->SetActive(current);
        if (current) logo->SetPosition(centre);
    }
}

void ClothesMashineLogos::OnDisable() {
    Settle();
}

// ---- ClothesMashineButton ------------------------------------------------------------------------

void ClothesMashineButton::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_OffPosition);
    KIVO_FIELD(v, m_OnPosition);
    KIVO_FIELD(v, m_Logos);
}

engine::SceneObject* ClothesMashineButton::Mashine() const {
    engine::SceneObject* parent = Owner()->Parent();
    return parent ? parent : Owner();
}

void ClothesMashineButton::OnStartup() {
    m_OffPosition = Owner()->LocalPosition();
    if (!m_Logos)
        m_Logos = FindChildComponentOnce<ClothesMashineLogos>(Mashine(), "Logos", "ClothesMashineLogos");
    InteractableObject::OnStartup();
}

void ClothesMashineButton::ActionDown(const glm::vec3& mousePosition) {
    InteractableObject::ActionDown(mousePosition);
    if (!m_CanInteract) return;
    Owner()->SetLocalPosition(m_OnPosition);
}

// The action runs on the lift, so a finger that wandered still triggers it; ActionClick adds
// nothing of its own, or one tap would act twice.
void ClothesMashineButton::ActionUp(const glm::vec3& mousePosition) {
    InteractableObject::ActionUp(mousePosition);
    if (!m_CanInteract) return;
    Action();
    Owner()->SetLocalPosition(m_OffPosition);
}

void ClothesMashineButton::ActionClick(const glm::vec3& mousePosition) {
    InteractableObject::ActionClick(mousePosition);
}

void ClothesMashineButton::OnDisable() {
    InteractableObject::OnDisable();
    // Before startup the rest position has not been taken, and restoring it would throw the button
    // to the default of zero.
    if (HasStarted()) Owner()->SetLocalPosition(m_OffPosition);
}

// ---- ClothesMashineButtonSwitch ------------------------------------------------------------------

void ClothesMashineButtonSwitch::Fields(engine::FieldVisitor& v) {
    ClothesMashineButton::Fields(v);
    KIVO_FIELD(v, m_Sound);
    KIVO_FIELD(v, m_Step);
}

void ClothesMashineButtonSwitch::SwitchIcon() {
    if (ClothesMashineLogos* logos = m_Logos.Get()) logos->SwitchLogo(m_Step);
}

void ClothesMashineButtonSwitch::Action() {
    if (SoundManager* s = Sounds()) s->PlayOneShot(m_Sound);
    SwitchIcon();
}

// ---- ClothesMashineButtonTurnOn ------------------------------------------------------------------

void ClothesMashineButtonTurnOn::Fields(engine::FieldVisitor& v) {
    ClothesMashineButton::Fields(v);
    KIVO_FIELD(v, m_Snapper);
    KIVO_FIELD(v, m_Washes);
    KIVO_FIELD(v, m_Unprinted);
}

void ClothesMashineButtonTurnOn::OnStartup() {
    ClothesMashineButton::OnStartup();
    if (!m_Snapper)
        m_Snapper = FindChildComponentOnce<SnapperHolder>(Mashine(), "SnapperHolder", "SnapperHolder");
}

void ClothesMashineButtonTurnOn::Action() {
    if (SoundManager* s = Sounds()) s->PlayOneShot(SoundType::ClothesMashine1);
    StartRoutine(Animate());
}

void ClothesMashineButtonTurnOn::Foam(bool on) {
    engine::SceneObject* m = Mashine();
    for (const char* name : {"Particle", "Particle2"})
        if (engine::SceneObject* p = m->Find(name))
            engine::SetEmissionEnabled(p->GetComponent<engine::ParticleSystem>(), on);
}

void ClothesMashineButtonTurnOn::Door(const char* state) {
    if (engine::SceneObject* door = Mashine()->Find("DoorSlide"))
        if (auto* a = door->GetComponent<engine::Animator>()) a->Play(state);
}

engine::Routine ClothesMashineButtonTurnOn::Animate() {
    ++m_Washes;
    ++m_Unprinted;
    if (auto* a = Mashine()->GetComponent<engine::Animator>()) a->SetTrigger("Animate");
    co_await engine::WaitForSeconds(kDoorOpensAfter);
    Door("ClothesMashineDoorsOpen");
    co_await engine::WaitForSeconds(kFoamAfter);
    Foam(true);
    co_await engine::WaitForSeconds(kPrintAfter);
    --m_Unprinted;
    CreateLogo();
    co_await engine::WaitForSeconds(kFoamStopsAfter);
    Foam(false);
    co_await engine::WaitForSeconds(kDoorClosesAfter);
    Door("ClothesMashineDoors");
    --m_Washes;
}

// Garment and logo are looked up when printing, not at the press, so an arrow used in the first
// 1.9 s still changes the result. Child i of LogoPositions stands for logo i of the display; with
// no display the index is 0.
void ClothesMashineButtonTurnOn::CreateLogo() {
    const SnapperHolder* drum = m_Snapper.Get();
    const Snapper* held = drum ? drum->m_SnapObject.Get() : nullptr;
    if (!held) return;
    const auto* garment = held->Owner()->GetComponent<ClothesSnapper>();
    const ClothesParameter* p = garment ? garment->Parameters() : nullptr;
    if (!p || !p->m_CanAddLogo) return;
    engine::SceneObject* positions = held->Owner()->Find("LogoPositions");
    if (!positions) return;
    const int index = m_Logos ? m_Logos->GetIndex() : 0;
    if (index < 0 || index >= positions->ChildCount()) {
        WarnOnce(held->Owner(), "logo " + std::to_string(index),
                 "'" + held->Owner()->Path() + "': no logo variant " + std::to_string(index) +
                     " under \"LogoPositions\"; the garment keeps the logo it has");
        return;
    }
    for (int i = 0; i < positions->ChildCount(); ++i)
        positions->Child(i)->SetActive(i == index);
    if (auto* record = positions->GetComponent<ClothesMashineLogos>()) record->m_Index = index;
}

void ClothesMashineButtonTurnOn::OnDisable() {
    ClothesMashineButton::OnDisable();
    if (m_Washes <= 0 || Owner()->IsDestroying()) return;
    // One print covers several unprinted washes, since they would all use the same garment and
    // index now. Leaving 1.0 s into a wash prints here; leaving at 2.5 s finds m_Unprinted at 0
    // and only ends the foam and shuts the door.
    if (m_Unprinted > 0) CreateLogo();
    Foam(false);
    Door("ClothesMashineDoors");
    // The ended washes do not reach their own decrements; counts left over would make the next
    // OnDisable print again.
    m_Washes = 0;
    m_Unprinted = 0;
}

} // namespace kivo
