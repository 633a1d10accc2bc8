/*
 * Turns trigger contacts into progress over many frames: a dough collects rolling time from a
 * moving pin, and a fire gains size from logs and loses it on a timer. The dough reaches into the
 * pin to switch its dust, while the oven only reads the fire's m_Multiplier and its slot, asking
 * again in each Update instead of being told. Baking therefore follows the multiplier itself, not
 * the size the flames are drawn at.
 */
#include "game/kitchen/pizza.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/render/renderers.h"
#include "game/attachments/snapper.h"
#include "game/characters/character_mouth.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/props/supplies.h"
#include "game/tweens/tween_sprite_color.h"

namespace kivo {

KIVO_COMPONENT(RollingPin);
KIVO_COMPONENT(Dough);
KIVO_COMPONENT(FlameResizer);
KIVO_COMPONENT(PicaBake);

namespace {

void PlaySound(SoundType type) {
    if (App* app = App::_Instance)
        if (SoundManager* s = app->m_Sounds.Get()) s->PlayOneShot(type);
}

// Returns the target itself once it is within maxStep, so the value lands exactly and does not
// swing past; the zero test keeps the division from running on a zero length.
glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    if (len <= maxStep || len == 0) return to;
    return from + d / len * maxStep;
}

} // namespace

bool MakeEatable(engine::SceneObject& food) {
    CanEatFood* rules = food.GetComponent<CanEatFood>();
    if (!rules) return false;
    rules->m_Eatable = true;
    return true;
}

// ---- RollingPin ----------------------------------------------------------------------------------

void RollingPin::Fields(engine::FieldVisitor& v) {
    GravityObject::Fields(v);
    KIVO_FIELD(v, m_InRollTrigger);
    KIVO_FIELD(v, m_Particle);
}

void RollingPin::OnStartup() {
    GravityObject::OnStartup();
    if (!m_Particle)
        if (engine::SceneObject* p = FindChildOnce(Owner(), "Particle"))
            m_Particle = p->GetComponent<engine::ParticleSystem>();
    SetDust(false);
}

void RollingPin::SetDust(bool on) {
    engine::ParticleSystem* ps = m_Particle.Get();
    if (!ps) return;
    ps->SetEmissionEnabled(on);
    if (on && !ps->IsPlaying()) ps->Play();
}

void RollingPin::ActionUp(const glm::vec3& mousePosition) {
    GravityObject::ActionUp(mousePosition);
    SetDust(false);
}

// ---- Dough ---------------------------------------------------------------------------------------

void Dough::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Rolled);
    KIVO_FIELD(v, m_Pin);
    KIVO_FIELD(v, m_LastPosition);
    KIVO_FIELD(v, m_Timer);
    KIVO_FIELD(v, m_ProductCount);
}

bool Dough::IsTaken() const {
    const auto* creator = GetComponent<ObjectInstanceCreator>();
    return creator && creator->m_Dublicated;
}

void Dough::OnTriggerBegin(engine::Collider2D& other) {
    if (m_Rolled || !IsTaken()) return;
    m_Pin = other.Owner() ? other.Owner()->GetComponent<RollingPin>() : nullptr;
    if (RollingPin* pin = m_Pin.Get()) {
        pin->SetDust(true);
        pin->m_InRollTrigger = true;
    }
}

void Dough::OnTriggerEnd(engine::Collider2D& other) {
    (void)other;
    if (m_Rolled) return;
    ForgetPin();
}

// m_Timer is left alone, so rolling adds up over several passes of the pin: 0.8 s now and a little
// over 0.5 s later finish the dough.
void Dough::ForgetPin() {
    if (RollingPin* pin = m_Pin.Get()) {
        pin->SetDust(false);
        pin->m_InRollTrigger = false;
    }
    m_Pin = nullptr;
}

void Dough::OnDisable() {
    if (!m_Rolled) ForgetPin();
}

void Dough::Update() {
    if (m_Rolled || !IsTaken()) return;
    const RollingPin* pin = m_Pin.Get();
    if (!pin) return;
    const glm::vec3 at = pin->Owner()->Position();
    // Only a moving pin rolls: a pin held still on the dough counts nothing.
    if (glm::distance(at, m_LastPosition) >= kPinStep) {
        // The reference point moves only when a frame counts, so slow drift still adds up: at 0.02
        // units a frame the third frame reaches 0.06 and counts, while the two before it add no
        // time.
        m_LastPosition = at;
        m_Timer += engine::Time::DeltaTime();
    }
    if (m_Timer > kRollSeconds) Roll();
}

void Dough::Roll() {
    if (m_Rolled) return;
    if (auto* tint = GetComponent<TweenSpriteColor>()) tint->SetEnabled(true);
    if (auto* sprite = GetComponent<engine::SpriteRenderer>()) sprite->SetEnabled(false);
    if (engine::SceneObject* base = FindChildOnce(Owner(), "Pizza")) base->SetActive(true);
    m_Rolled = true;
    Owner()->SetLocalScale(glm::vec3(1));
    // OnTriggerEnd and OnDisable no longer reach ForgetPin once the dough is rolled, so the dust
    // it switched on has to be switched off here.
    if (RollingPin* pin = m_Pin.Get()) pin->SetDust(false);
    if (engine::SceneObject* puff = FindChildOnce(Owner(), "Particle_Puff")) puff->SetActive(true);
    PlaySound(SoundType::Bling);
}

// ---- FlameResizer --------------------------------------------------------------------------------

void FlameResizer::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Timer);
    KIVO_FIELD(v, m_Multiplier);
    KIVO_FIELD(v, m_Tweens);
    KIVO_FIELD(v, m_InitMinValue);
    KIVO_FIELD(v, m_InitMaxValue);
}

// The three lists are filled together so that one index means the same flame in each. The sizes
// must be read before AppleFlamesSize starts changing from and to, or later factors would apply to
// values already scaled.
void FlameResizer::Start() {
    m_Tweens.clear();
    m_InitMinValue.clear();
    m_InitMaxValue.clear();
    for (int i = 0; i < Owner()->ChildCount(); ++i)
        if (auto* t = Owner()->Child(i)->GetComponent<engine::TweenScale>()) {
            m_Tweens.emplace_back(t);
            m_InitMinValue.push_back(t->from.y);
            m_InitMaxValue.push_back(t->to.y);
        }
    AppleFlamesSize();
}

void FlameResizer::Update() {
    if (m_Timer > 0)
        m_Timer -= engine::Time::DeltaTime();
    else
        DecreaseFlames();
    AppleFlamesSize();
}

void FlameResizer::DecreaseFlames() {
    // The lower bound also lifts the starting value: the first step takes 0.1 to 0, which clamps
    // to 0.2, and the fire then idles there until fed.
    m_Multiplier = std::clamp(m_Multiplier - kDieStep, kLowest, kDiedHighest);
    m_Timer = kDieInterval;
}

void FlameResizer::IncreaseFlames() {
    // From the idle 0.2, three logs in quick succession give 0.6, 1.0 and 1.4, and only the third
    // passes the oven's limit of 1. The hold restarts at 3 s with each log and does not add up, so
    // baking then lasts about 6 s: 3 s at 1.4 and about a second each at 1.3, 1.2 and 1.1.
    m_Multiplier = std::clamp(m_Multiplier + kLogStep, kLowest, kFedHighest);
    m_Timer = kFedHold;
}

void FlameResizer::AppleFlamesSize() {
    const float step = engine::Time::DeltaTime();
    const size_t n = std::min({m_Tweens.size(), m_InitMinValue.size(), m_InitMaxValue.size()});
    for (size_t i = 0; i < n; ++i) {
        engine::TweenScale* t = m_Tweens[i].Get();
        if (!t) continue;
        // One y value becomes a uniform scale, and the step is frame time, so the change runs at
        // one unit of scale distance per second at any frame rate.
        t->from = MoveTowards(t->from, glm::vec3(m_InitMinValue[i] * m_Multiplier), step);
        t->to = MoveTowards(t->to, glm::vec3(m_InitMaxValue[i] * m_Multiplier), step);
    }
}

void FlameResizer::OnTriggerBegin(engine::Collider2D& other) {
    engine::SceneObject* log = other.Owner();
    if (!log || !log->CompareTag("Log")) return;
    auto* io = log->GetComponent<InteractableObject>();
    if (!io) return;
    // The release may come after the fire is gone, so the callback holds a Ref and looks it up
    // then instead of keeping a bare pointer.
    const engine::Ref<FlameResizer> self(this);
    io->AddEvent(
        ActionType::Up, Owner(),
        [self] {
            if (FlameResizer* f = self.Get()) f->IncreaseFlames();
        },
        kLogReach);
}

void FlameResizer::OnTriggerEnd(engine::Collider2D& other) {
    engine::SceneObject* log = other.Owner();
    if (!log || !log->CompareTag("Log")) return;
    if (auto* io = log->GetComponent<InteractableObject>()) io->RemoveEvent(ActionType::Up, Owner());
}

// ---- PicaBake ------------------------------------------------------------------------------------

void PicaBake::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Flames);
    KIVO_FIELD(v, m_Snapper);
    KIVO_FIELD(v, m_Particle);
    KIVO_FIELD(v, m_Emision);
    KIVO_FIELD(v, m_Audio);
}

void PicaBake::Start() {
    if (!m_Audio) m_Audio = GetComponent<engine::AudioSource>();
    if (const engine::ParticleSystem* ps = m_Particle.Get()) m_Emision = ps->EmissionEnabled();
}

bool PicaBake::ShouldBake() const {
    const FlameResizer* flames = m_Flames.Get();
    const SnapperHolder* slot = m_Snapper.Get();
    return flames && slot && flames->m_Multiplier > kBakingFlames && slot->m_HoldingObject;
}

void PicaBake::Update() {
    Enable(ShouldBake());
}

// Called in each Update, so steam and sound are touched only when their state differs. MakeEatable
// has no such test, which is how food put in while the oven is already baking gets its turn;
// switching off does not take eatability back.
void PicaBake::Enable(bool value) {
    engine::ParticleSystem* ps = m_Particle.Get();
    if (value) {
        // What the slot holds may have no eating rules at all (a log, a toy): then nothing changes.
        if (const SnapperHolder* slot = m_Snapper.Get(); slot && slot->m_HoldingObject)
            if (const Snapper* held = slot->m_SnapObject.Get()) MakeEatable(*held->Owner());
        if (ps && !ps->EmissionEnabled()) {
            ps->SetEmissionEnabled(true);
            if (!ps->IsPlaying()) ps->Play();
        }
        m_Emision = true;
        if (engine::AudioSource* a = m_Audio.Get(); a && !a->Enabled()) {
            a->SetEnabled(true);
            if (!a->IsPlaying()) a->Play();
        }
    } else {
        if (ps && ps->EmissionEnabled()) ps->SetEmissionEnabled(false);
        m_Emision = false;
        if (engine::AudioSource* a = m_Audio.Get(); a && a->Enabled()) a->SetEnabled(false);
    }
}

void PicaBake::OnDisable() {
    Enable(false);
}

} // namespace kivo
