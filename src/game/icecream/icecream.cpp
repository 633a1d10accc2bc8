/*
 * Moves ice cream from tubs to cones with a scoop. A held scoop notes the tubs it touches, fills
 * from the nearest one after a dwell, and hands its ball to a cone it touches through
 * IceCream::AddIceCream. The cone shows balls by switching on prepared child slots; a ball too
 * many becomes a copy that slides, drops and leaves a splat on the floor. The cone's ball count
 * ties together the visible slots, the sprinkles and the height of its take area, so the three
 * change in step. Cones copied from a stack are emptied before use.
 */
#include "game/icecream/icecream.h"

#include <algorithm>
#include <random>
#include <string>

#include "engine/animation/legacy_animation.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/physics2d.h"
#include "engine/scene/instantiate.h"
#include "game/core/app.h"
#include "game/core/particles.h"
#include "game/core/scene_paths.h"
#include "game/props/effects.h"
#include "game/tweens/tween_position_y.h"

namespace kivo {

KIVO_COMPONENT(IceCreamPot);
KIVO_COMPONENT(IceCream);
KIVO_COMPONENT(IceCreamInstanceCreator);
KIVO_COMPONENT(IceCreamPicker);

namespace {

void PlaySound(SoundType type) {
    if (App* app = App::_Instance)
        if (SoundManager* s = app->m_Sounds.Get()) s->PlayOneShot(type);
}

void Sparkle(const glm::vec3& at) {
    if (App* app = App::_Instance)
        if (Particles* p = app->m_Particles.Get())
            p->CreateParticle(ParticleType::ClothesWear, at, IceCream::kSparkleSeconds);
}

engine::SpriteRenderer* SpriteOf(const engine::Ref<engine::SceneObject>& r) {
    engine::SceneObject* o = r.Get();
    return o ? o->GetComponent<engine::SpriteRenderer>() : nullptr;
}

// Needs a non-empty list: with none, size() - 1 wraps round to a huge index. Both bounds of the
// draw are inclusive, so four colours give an index from 0 to 3. The generator is static, so
// successive calls go on with one sequence.
engine::Color RandomEntry(const std::vector<engine::Color>& colors) {
    static engine::RandomStream rng("sprinkles", engine::RandomStream::Unseeded::Entropy);
    std::uniform_int_distribution<size_t> pick(0, colors.size() - 1);
    return colors[pick(rng.Engine())];
}

glm::vec3 MoveTowards(glm::vec3 from, glm::vec3 to, float maxStep) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    // The second test keeps a zero length out of the division below, even with a negative maxStep.
    if (len <= maxStep || len <= 0) return to;
    return from + d * (maxStep / len);
}

} // namespace

// ---- IceCream ------------------------------------------------------------------------------------

void IceCreamSlot::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, m_Slot);
    KIVO_FIELD(v, m_Sift);
}

void IceCream::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Initialized);
    KIVO_FIELD(v, m_Collider);
    KIVO_FIELD(v, m_FallenObject);
    KIVO_FIELD(v, m_Count);
    KIVO_FIELD(v, m_IceCreamSift);
    KIVO_FIELD(v, m_Colors);
}

// Collects the slots from the children named "1", "2" and so on, with each slot's own children as
// its sprinkles. Called from several entry points, since a cone may be given a ball or be reset
// before its Start; the flag makes the later calls free.
void IceCream::Init() {
    if (m_Initialized) return;
    m_Initialized = true;
    m_IceCreamSift.clear();
    for (int n = 1; n <= kSlotNames; ++n) {
        engine::SceneObject* slot = FindChildOnce(Owner(), std::to_string(n));
        // A missing name is skipped, not kept as a gap: with "1" and "3" alone, "3" takes index 1.
        // Indices into the list therefore match the names less one only while no name is missing.
        if (!slot) continue;
        IceCreamSlot entry;
        entry.m_Slot = slot;
        for (int i = 0; i < slot->ChildCount(); ++i)
            entry.m_Sift.emplace_back(slot->Child(i));
        m_IceCreamSift.push_back(std::move(entry));
    }
}

void IceCream::Start() {
    Init();
    if (!m_Collider) {
        const std::vector<engine::BoxCollider2D*> boxes = Owner()->GetComponents<engine::BoxCollider2D>();
        // The first box is left alone; the second is the one that grows with the stack. A collider
        // already set in the field is kept.
        if (boxes.size() >= 2)
            m_Collider = boxes[1];
        else
            WarnOnce(this, "IceCream#m_Collider",
                     "IceCream on '" + Owner()->Path() +
                         "': no second box collider to take balls with; its take area does not grow");
    }
}

// True means the ball has left the scoop, whether it was stacked or sent falling; false means it
// was refused and the scoop keeps it. The next ball goes into the slot at index m_Count, so slots
// 0 to m_Count - 1 are the ones in use.
bool IceCream::AddIceCream(engine::Color color) {
    Init();
    if (m_Count >= (int)m_IceCreamSift.size()) return false;
    // A full stack is reached here only if the list has more slots than kStackSize; with exactly
    // that many, the test above refuses the ball first. The count stays as it is, so each further
    // ball falls too.
    if (m_Count == kStackSize) {
        DropBall(color);
        return true;
    }
    PlaySound(SoundType::WearClothes);
    engine::SceneObject* slot = m_IceCreamSift[size_t(m_Count)].m_Slot.Get();
    if (slot) {
        Sparkle(slot->Position());
        slot->SetActive(true);
        if (auto* sprite = slot->GetComponent<engine::SpriteRenderer>()) sprite->m_Color = color;
    }
    ++m_Count;
    // The shift of the offset goes with the growth in height, so that the box's edges move as
    // intended and not evenly about its centre. ResetCone takes back exactly these two steps per
    // ball, so a change here has to be made there too.
    if (engine::BoxCollider2D* box = m_Collider.Get()) {
        box->SetSize(box->Size() + glm::vec2(0, kGrowHeight));
        box->SetOffset(box->Offset() + glm::vec2(0, kGrowOffset));
    }
    return true;
}

// Hides the balls but leaves m_Count alone, because ResetCone still needs it for the sprinkles and
// the collider.
void IceCream::RemoveIceCream() {
    for (int i = 0; i < m_Count && i < (int)m_IceCreamSift.size(); ++i)
        if (engine::SceneObject* slot = m_IceCreamSift[size_t(i)].m_Slot.Get()) slot->SetActive(false);
}

// Colours and shows the sprinkles of the balls now on the cone; a ball added later gets none from
// this call. Color::Clear() serves as the sign for a mixed topping, where each sprinkle draws its
// own palette entry.
void IceCream::AddSift(engine::Color color) {
    const bool multicoloured = color == engine::Color::Clear();
    for (int i = 0; i < m_Count && i < (int)m_IceCreamSift.size(); ++i)
        for (const engine::Ref<engine::SceneObject>& s : m_IceCreamSift[size_t(i)].m_Sift) {
            engine::SceneObject* sprinkle = s.Get();
            if (!sprinkle) continue;
            sprinkle->SetActive(true);
            // The check for an empty palette keeps RandomEntry within its precondition; without a
            // palette the given colour is used as it is.
            if (auto* sprite = sprinkle->GetComponent<engine::SpriteRenderer>())
                sprite->m_Color = multicoloured && !m_Colors.empty() ? RandomEntry(m_Colors) : color;
        }
}

void IceCream::RemoveSift() {
    for (int i = 0; i < m_Count && i < (int)m_IceCreamSift.size(); ++i)
        for (const engine::Ref<engine::SceneObject>& s : m_IceCreamSift[size_t(i)].m_Sift)
            if (engine::SceneObject* sprinkle = s.Get()) sprinkle->SetActive(false);
}

// Brings the cone back to no balls, no sprinkles and the original take area. m_Count must be
// zeroed last: both removals loop up to it, and the collider shrinks by it. With three balls the
// height loses three times kGrowHeight, just what AddIceCream added.
void IceCream::ResetCone() {
    Init();
    RemoveIceCream();
    RemoveSift();
    if (engine::BoxCollider2D* box = m_Collider.Get()) {
        box->SetSize(box->Size() - glm::vec2(0, kGrowHeight * float(m_Count)));
        box->SetOffset(box->Offset() - glm::vec2(0, kGrowOffset * float(m_Count)));
    }
    m_Count = 0;
    // A copy of a cone whose ball was on its way down carries a copy of that ball, with no fall.
    for (int i = Owner()->ChildCount() - 1; i >= 0; --i)
        if (engine::SceneObject* c = Owner()->Child(i); c->Name() == kFallingName) engine::Destroy(c);
    m_Falling.clear();
}

// Counts the balls still sliding or dropping, leaving out references whose ball is gone or about
// to go.
int IceCream::FallingCount() const {
    return int(
        std::count_if(m_Falling.begin(), m_Falling.end(),
                      [](const engine::Ref<engine::SceneObject>& r) { return r && !r->IsDestroying(); }));
}

// The falling ball is a copy of the slot at kFallingSlot, made in the slot's place and under its
// parent. The slot itself is never switched on here, so it stays ready as the template for the
// next one.
void IceCream::DropBall(engine::Color color) {
    if ((int)m_IceCreamSift.size() <= kFallingSlot) return;
    engine::SceneObject* slot = m_IceCreamSift[kFallingSlot].m_Slot.Get();
    if (!slot) return;
    // Painted before the copy is made, so that the copy starts out in the right colour; Land later
    // reads it from the ball for the splat.
    if (auto* sprite = slot->GetComponent<engine::SpriteRenderer>()) sprite->m_Color = color;
    engine::SceneObject* ball =
        engine::Instantiate(*slot, slot->Position(), slot->Rotation(), slot->Parent());
    if (!ball) return;
    ball->SetName(kFallingName);
    ball->SetActive(true);
    if (auto* clip = ball->GetComponent<engine::LegacyAnimation>()) clip->Play();
    m_Falling.emplace_back(ball);
    StartRoutine(FallRoutine(engine::Ref<engine::SceneObject>(ball)));
}

// Waits out the slide, then hands the ball to a tween that ends in Land. The ball comes as a
// reference by value because the routine is suspended meanwhile and the ball may be destroyed in
// that time.
engine::Routine IceCream::FallRoutine(engine::Ref<engine::SceneObject> ball) {
    co_await engine::WaitForSeconds(kSlideSeconds);
    engine::SceneObject* b = ball.Get();
    if (!b || b->IsDestroying()) co_return;
    // The slide is over: from here the drop moves it.
    if (auto* clip = b->GetComponent<engine::LegacyAnimation>()) clip->SetEnabled(false);
    const glm::vec3 p = b->Position();
    const engine::Ref<IceCream> self(this);
    // Stays -1 when the cone has no OrderedObject, that is, no floor of its own to pass on.
    int floor = -1;
    if (const auto* ordered = Owner()->GetComponent<OrderedObject>()) floor = ordered->m_PFloor;
    TweenPositionY::Begin(
        b, kDropSeconds, p.y, LandingY(p), 0, true, engine::TweenMethod::EaseIn,
        [self, ball] {
            if (IceCream* cone = self.Get())
                if (engine::SceneObject* landed = ball.Get()) cone->Land(landed, false);
        },
        floor);
}

// Height at which a ball dropped from `from` comes to rest, found by a ray straight down with the
// cone's own ground mask if it has one. A ball at height 3 over ground at 0.5 lands at 0.5; with
// nothing below, it stops at the height of the cone's origin.
float IceCream::LandingY(glm::vec3 from) const {
    int mask = GravityObject::kGroundMask;
    if (const auto* g = Owner()->GetComponent<GravityObject>()) mask = g->m_Mask;
    // A cone in a doll's hand or in the air: the ball drops onto what is under it, not to the cone.
    const engine::RaycastHit2D hit =
        engine::Physics2D::Raycast(glm::vec2(from), glm::vec2(0, -1), engine::kInfinity, uint32_t(mask));
    // A hit above the start is turned down, since the ball would then rise to it.
    if (hit && hit.point.y <= from.y) return hit.point.y;
    return Owner()->Position().y;
}

// The cone's own floor when its index is within the camera's list, otherwise the floor the camera
// is on. Null without an app or a camera.
engine::SceneObject* IceCream::FloorRoot() const {
    App* app = App::_Instance;
    const CameraControll* camera = app ? app->m_Camera.Get() : nullptr;
    if (!camera) return nullptr;
    if (const auto* ordered = Owner()->GetComponent<OrderedObject>())
        if (ordered->m_PFloor >= 0 && ordered->m_PFloor < (int)camera->m_FloorObjects.size())
            if (engine::SceneObject* f = camera->m_FloorObjects[size_t(ordered->m_PFloor)].Get()) return f;
    return camera->GetCurrentFloorObject();
}

// Ends a fall: takes the ball off the list, leaves a splat in its place and destroys it. Both ways
// of ending come through here, the tween's callback and OnDisable; the latter asks for quiet, so
// no sound or sparkle goes off for a cone put to sleep.
void IceCream::Land(engine::SceneObject* ball, bool quietly) {
    if (!ball || ball->IsDestroying()) return;
    std::erase_if(m_Falling,
                  [ball](const engine::Ref<engine::SceneObject>& r) { return !r || r.Get() == ball; });
    // Kept in a local because the sparkle needs the spot after the ball has been given to Destroy.
    const glm::vec3 at = ball->Position();
    if (engine::SceneObject* fallen = m_FallenObject.Get()) {
        // The splat belongs to the floor: outside every floor it would never be drawn or swept.
        engine::SceneObject* splat = engine::Instantiate(*fallen, at, glm::quat(1, 0, 0, 0), FloorRoot());
        if (splat) {
            splat->SetActive(true);
            splat->SetName(kFallenName);
            // The splat is the colour of the ball that made it.
            if (auto* from = ball->GetComponent<engine::SpriteRenderer>())
                if (auto* to = splat->GetComponent<engine::SpriteRenderer>()) to->m_Color = from->m_Color;
        }
    } else {
        WarnOnce(this, "IceCream#m_FallenObject",
                 "IceCream on '" + Owner()->Path() + "': no m_FallenObject; a fallen ball leaves no splat");
    }
    engine::Destroy(ball);
    if (quietly) return;
    PlaySound(SoundType::WearClothes);
    Sparkle(at);
}

void IceCream::OnDisable() {
    // Everything goes with a cone that is destroyed; only a cone put to sleep finishes its falls.
    const bool leaving = Owner()->IsDestroying();
    std::vector<engine::Ref<engine::SceneObject>> falling;
    // Land erases from m_Falling, which would upset a loop over that same list, so the loop runs
    // over a swapped-out copy.
    falling.swap(m_Falling);
    for (const engine::Ref<engine::SceneObject>& r : falling) {
        engine::SceneObject* ball = r.Get();
        if (!ball || ball->IsDestroying()) continue;
        if (leaving) {
            engine::Destroy(ball);
            continue;
        }
        // Switched off before the ball is set down, so that a drop half done does not go on moving
        // it. A ball still in its slide has no such tween yet and goes straight to the ground.
        for (TweenPositionY* t : ball->GetComponents<TweenPositionY>())
            t->SetEnabled(false);
        glm::vec3 p = ball->Position();
        p.y = LandingY(p);
        ball->SetPosition(p);
        Land(ball, true);
    }
}

// ---- IceCreamInstanceCreator ---------------------------------------------------------------------

engine::SceneObject* IceCreamInstanceCreator::CreateInstance() {
    engine::SceneObject* copy = ObjectInstanceCreator::CreateInstance();
    if (!copy) return nullptr;
    if (IceCream* cone = copy->GetComponent<IceCream>())
        cone->ResetCone();
    else
        WarnOnce(this, "IceCreamInstanceCreator#IceCream",
                 "'" + Owner()->Path() +
                     "': a cone stack whose cone has no IceCream; the copy is not emptied");
    copy->SetName(kStayName);
    return copy;
}

// ---- IceCreamPicker ------------------------------------------------------------------------------

void IceCreamPicker::Dwell::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, m_Pot);
    KIVO_FIELD(v, m_Time);
}

void IceCreamPicker::Fields(engine::FieldVisitor& v) {
    GravityObject::Fields(v);
    KIVO_FIELD(v, m_Speed);
    KIVO_FIELD(v, m_Picked);
    KIVO_FIELD(v, m_TimerCollider);
    KIVO_FIELD(v, m_Animator);
    KIVO_FIELD(v, m_IceSprite);
    KIVO_FIELD(v, m_Triggers);
}

void IceCreamPicker::OnStartup() {
    GravityObject::OnStartup();
    if (!m_Animator) m_Animator = FindChildComponentOnce<engine::Animator>(Owner(), "Anim", "Animator");
    if (!m_IceSprite)
        m_IceSprite =
            FindChildComponentOnce<engine::SpriteRenderer>(Owner(), "Anim/IceCream", "SpriteRenderer");
}

void IceCreamPicker::OnEnable() {
    GravityObject::OnEnable();
    // SlowDown restores the speed only if it runs to its end; one cut short would leave the scoop
    // slow for good. The flag limits this to that case, so a speed set in the field otherwise
    // survives.
    if (m_Slowed) {
        m_Slowed = false;
        m_Speed = kFollowSpeed;
    }
}

void IceCreamPicker::SetColor(engine::Color color) {
    if (engine::SpriteRenderer* s = m_IceSprite.Get()) s->m_Color = color;
}

// Nearest listed tub by the distance between origins, or null when none is left. At equal
// distances the one listed first wins.
IceCreamPot* IceCreamPicker::GetNearestIce() {
    IceCreamPot* best = nullptr;
    float bestDistance = 0;
    const glm::vec3 self = Owner()->Position();
    for (const Dwell& d : m_Triggers) {
        IceCreamPot* pot = d.m_Pot.Get();
        if (!pot) continue;
        const float distance = glm::distance(self, pot->Owner()->Position());
        if (!best || distance < bestDistance) {
            best = pot;
            bestDistance = distance;
        }
    }
    return best;
}

// Follows the pointer at a limited speed instead of jumping to it, so the scoop can lag behind the
// finger. At a speed of 10 and a frame of 0.02 seconds it moves at most 0.2 units; a negative
// speed counts as zero.
void IceCreamPicker::ProcessMovement(const glm::vec3& mousePosition) {
    if (!m_CanDrag) return;
    glm::vec3 world;
    if (!WorldPoint(mousePosition, world)) return;
    glm::vec3 target = world - m_StartDragOffset;
    if (m_CanOrderWhileDragging) target = GetOrderedPosition(target, ZLayer::Selected, m_PFloor);
    const float step = std::max(0.0f, m_Speed) * engine::Time::DeltaTime();
    Owner()->SetPosition(MoveTowards(Owner()->Position(), target, step));
}

// Gives dwell time to the nearest tub alone; the others keep what they have gathered. The tub is
// picked from once its time exceeds kPickSeconds.
void IceCreamPicker::ActionStay(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    GravityObject::ActionStay(mousePosition);
    std::erase_if(m_Triggers, [](const Dwell& d) { return !d.m_Pot; });
    IceCreamPot* pot = GetNearestIce();
    if (!pot) return;
    // Always finds an entry, as GetNearestIce returns only tubs from this list; that is why `it`
    // is used unchecked below.
    auto it = std::find_if(m_Triggers.begin(), m_Triggers.end(),
                           [pot](const Dwell& d) { return d.m_Pot.Get() == pot; });
    // While the scoop is full the nearest tub's time is held at zero, so after giving its ball
    // away the scoop has to dwell there afresh.
    if (m_Picked) {
        it->m_Time = 0;
        return;
    }
    it->m_Time += engine::Time::DeltaTime();
    // Pick erases from m_Triggers and so invalidates `it`; nothing may use it after this call.
    if (it->m_Time > kPickSeconds) Pick(pot);
}

void IceCreamPicker::Pick(IceCreamPot* pot) {
    if (const auto* color = pot->Owner()->GetComponent<ObjectColor>())
        SetColor(color->m_Color);
    else
        WarnOnce(pot, "IceCreamPot#ObjectColor",
                 "'" + pot->Owner()->Path() + "': a tub with no ObjectColor; its balls keep the last colour");
    // An earlier slowdown still waiting would restore the speed in the middle of the new one, so
    // it is stopped and the full kSlowSeconds start again.
    if (m_Slowed) StopRoutine(m_SlowDown);
    m_SlowDown = StartRoutine(SlowDown());
    if (engine::Animator* a = m_Animator.Get()) a->SetTrigger("Pick");
    m_Picked = true;
    // The tub is listed again by Offer, with its time at zero, once the scoop is empty and still
    // touches it.
    std::erase_if(m_Triggers, [pot](const Dwell& d) { return d.m_Pot.Get() == pot; });
}

engine::Routine IceCreamPicker::SlowDown() {
    m_Slowed = true;
    m_Speed = kSlowSpeed;
    co_await engine::WaitForSeconds(kSlowSeconds);
    m_Speed = kFollowSpeed;
    m_Slowed = false;
}

// Acts on a touched object only while the scoop is held. An empty scoop lists a tub for the dwell
// in ActionStay; a full one tries to give its ball to a cone and stays full if the cone refuses
// it.
void IceCreamPicker::Offer(engine::Collider2D& other) {
    if (!m_Pressed) return;
    engine::SceneObject* obj = other.Owner();
    if (!obj || obj->IsDestroying()) return;
    if (IceCreamPot* pot = obj->GetComponent<IceCreamPot>(); pot && !m_Picked) {
        const bool listed = std::any_of(m_Triggers.begin(), m_Triggers.end(),
                                        [pot](const Dwell& d) { return d.m_Pot.Get() == pot; });
        if (!listed) m_Triggers.push_back({engine::Ref<IceCreamPot>(pot), 0});
    }
    if (IceCream* cone = obj->GetComponent<IceCream>(); cone && m_Picked) {
        const engine::SpriteRenderer* ball = m_IceSprite.Get();
        // The scoop's sprite is the sole store of the ball's colour; without a sprite the ball is
        // white.
        if (cone->AddIceCream(ball ? ball->m_Color : engine::Color::White())) {
            if (engine::Animator* a = m_Animator.Get()) a->SetTrigger("Put");
            m_Picked = false;
        }
    }
}

// Offers the object at once and notes the contact, with m_TimerCollider as the wait before it is
// offered again.
void IceCreamPicker::OnTriggerBegin(engine::Collider2D& other) {
    const bool known = std::any_of(m_Contacts.begin(), m_Contacts.end(),
                                   [&other](const Contact& c) { return c.m_Other.Get() == &other; });
    if (!known) m_Contacts.push_back({engine::Ref<engine::Collider2D>(&other), m_TimerCollider});
    Offer(other);
}

// Repeats the offer while the contact lasts, because what was turned down at first may be taken
// later, once the scoop is held, filled or emptied. With 0.05 left and steps of 0.02 the timer
// goes 0.03, 0.01, -0.01, so the third call offers and sets it to kRecheckSeconds.
void IceCreamPicker::OnTriggerStay(engine::Collider2D& other) {
    auto it = std::find_if(m_Contacts.begin(), m_Contacts.end(),
                           [&other](const Contact& c) { return c.m_Other.Get() == &other; });
    // A contact whose beginning was not noted is only entered here; its first offer comes when the
    // timer runs out.
    if (it == m_Contacts.end()) {
        m_Contacts.push_back({engine::Ref<engine::Collider2D>(&other), m_TimerCollider});
        return;
    }
    it->m_Timer -= engine::Time::FixedDeltaTime();
    if (it->m_Timer >= 0) return;
    it->m_Timer = kRecheckSeconds;
    Offer(other);
}

void IceCreamPicker::OnTriggerEnd(engine::Collider2D& other) {
    std::erase_if(m_Contacts, [&other](const Contact& c) { return !c.m_Other || c.m_Other.Get() == &other; });
    // Forgotten also when the contact ends while nobody holds the scoop (it fell out of the tub): a
    // tub left listed would fill the scoop the next time it is picked up anywhere.
    if (const engine::SceneObject* obj = other.Owner())
        if (const IceCreamPot* pot = obj->GetComponent<IceCreamPot>())
            std::erase_if(m_Triggers, [pot](const Dwell& d) { return !d.m_Pot || d.m_Pot.Get() == pot; });
}

} // namespace kivo
