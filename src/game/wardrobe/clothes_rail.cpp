/*
 * Hangs garments on hangers and slides the hangers along a rail under the finger. The rail makes
 * itself known to its hangers first, then each hanger puts on its preset garment and locks it, and
 * the rail's start brings the hangers into their ranges. During a drag the pointer is projected
 * onto the rail, the hanger follows, its neighbours are pushed aside and the rolling sound tracks
 * the speed. When the pointer strays too far, the garment is unlocked and handed to the input
 * system. StartPosition has to run before a slide, as the slide subtracts the offset it stores.
 */
#include "game/wardrobe/clothes_rail.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/audio/audio_clip.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "game/core/app.h"
#include "game/interaction/input_process.h"
#include "game/interaction/moving_object.h"
#include "game/wardrobe/clothes_item.h"
#include "game/world/gravity_object.h"

namespace kivo {

KIVO_COMPONENT(ClothesSnapperHolder);
KIVO_COMPONENT(ClothesHolderLine);

namespace {
// One stream, built on first use, serves both the choice of rattle and the start point of the
// rolling sound.
engine::RandomStream& RackRandom() {
    static engine::RandomStream stream("ClothesRack", engine::RandomStream::Unseeded::Entropy);
    return stream;
}

GravityObject* GravityOf(const Snapper* s) {
    return s ? s->Owner()->GetComponent<GravityObject>() : nullptr;
}

/// The garment and its costume piece may be dragged by the finger again (or not).
void AllowDrag(Snapper* s, bool value) {
    if (GravityObject* g = GravityOf(s)) g->m_CanDrag = value;
    // The costume piece has a GravityObject of its own, so switching the garment's alone would
    // leave the piece draggable.
    if (auto* item = dynamic_cast<ClothesSnapper*>(s))
        if (ClothesSnapper* costume = item->m_Costume.Get())
            if (GravityObject* g = GravityOf(costume)) g->m_CanDrag = value;
}
} // namespace

// ---- hanger ----------------------------------------------------------------------------------------

void ClothesSnapperHolder::Fields(engine::FieldVisitor& v) {
    SnapperHolder::Fields(v);
    KIVO_FIELD(v, m_LastPosition);
    KIVO_FIELD(v, m_DragStartPosition);
    KIVO_FIELD(v, m_Parent);
}

void ClothesSnapperHolder::OnStartup() {
    // Not the holder's start-up: a preset garment goes on at once and the hanger does not order itself.
    InteractableObject::OnStartup();
    if (Snapper* preset = m_SnapObject.Get()) {
        FastSnap(preset);
        // The handler keeps Refs instead of raw pointers and checks that this garment is still the
        // one held, so after a pull-off, which empties m_SnapObject, it does nothing.
        const engine::Ref<ClothesSnapperHolder> self(this);
        const engine::Ref<Snapper> ref(preset);
        preset->AddEvent(
            ActionType::Up, Owner(),
            [self, ref] {
                ClothesSnapperHolder* h = self.Get();
                Snapper* s = ref.Get();
                if (h && s && h->m_SnapObject.Get() == s) h->SnapDelegate(s, true);
            },
            kReach);
    }
    if (auto* body = GetComponent<engine::Rigidbody2D>())
        body->SetBodyType(engine::RigidbodyType2D::Kinematic);
    EnableOrder(false);
}

// Without a rail nothing is locked and the garment keeps its own drag. Repeated calls are
// harmless, and the rail's start relies on that.
void ClothesSnapperHolder::LockOnRail(Snapper* snapper) {
    if (!m_Parent || !snapper) return;
    AllowDrag(snapper, false);
    // The garment's own drag component sits out while it hangs, so a touch on it (its down events
    // included) is the hanger's business until the finger pulls it off.
    if (GravityObject* g = GravityOf(snapper)) g->SetEnabled(false);
}

void ClothesSnapperHolder::SnapDelegate(Snapper* snapper, bool withSound) {
    SnapperHolder::SnapDelegate(snapper, withSound);
    LockOnRail(snapper);
}

void ClothesSnapperHolder::FastSnap(Snapper* snapper) {
    if (!snapper) return;
    engine::SceneObject* obj = snapper->Owner();
    if (auto* g = obj->GetComponent<GravityObject>()) g->EnableGravity(false);
    if (auto* o = obj->GetComponent<OrderedObject>()) o->EnableOrder(false);
    m_HoldingObject = true;
    InstantMoveToHolder(obj, snapper->m_Offset + m_MyOffset);
    // The same touch as a snapped garment's: a preset one pulled off must fall or hang again too.
    AddReleaseEvent(snapper);
    // These two links belong together: PullOff clears both, and the checks on m_SnapObject depend
    // on it.
    m_SnapObject = snapper;
    snapper->m_Parent = this;
    LockOnRail(snapper);
}

void ClothesSnapperHolder::InstantMoveToHolder(engine::SceneObject* obj, const glm::vec3& offset) {
    if (!obj) return;
    obj->SetPosition(HeldPosition(obj, offset));
    obj->SetParent(Owner(), true);
}

// Undoes the ordering and holding flags set by FastSnap before the base release runs. The snapper
// must not be null.
void ClothesSnapperHolder::ReleaseStep(Snapper* snapper) {
    if (auto* o = snapper->Owner()->GetComponent<OrderedObject>()) o->EnableOrder(true);
    m_HoldingObject = false;
    SnapperHolder::ReleaseStep(snapper);
}

void ClothesSnapperHolder::OnTriggerEnd(engine::Collider2D& other) {
    if (!other.Owner() || !other.Owner()->GetComponent<ClothesSnapper>()) return;
    SnapperHolder::OnTriggerEnd(other);
}

// ---- touches ---------------------------------------------------------------------------------------

void ClothesSnapperHolder::StartPosition(const glm::vec3& mousePosition) {
    const engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    // Keeps the hanger from jumping to the pointer: grabbed at x 2.1 while hanging at 2.0, the
    // offset is 0.1, and a pointer at 2.6 later asks for 2.5.
    glm::vec3 d = cam->ScreenToWorldPoint(mousePosition) - Owner()->Position();
    d.z = 0;
    m_DragStartPosition = d;
}

void ClothesSnapperHolder::ActionDown(const glm::vec3& mousePosition) {
    InteractableObject::ActionDown(mousePosition);
    if (App* app = App::_Instance)
        if (SoundManager* s = app->m_Sounds.Get()) {
            // Both bounds are inclusive, so the Rack1 to Rack4 values must stay contiguous in
            // SoundType.
            std::uniform_int_distribution<int> pick((int)SoundType::Rack1, (int)SoundType::Rack4);
            s->PlayOneShot(SoundType(pick(RackRandom().Engine())));
        }
    // Starts the movement measurement afresh, or the first slide step would count the way from the
    // previous touch as speed.
    m_LastPosition = mousePosition;
    if (ClothesHolderLine* rail = m_Parent.Get()) rail->EnableRolling(true);
}

void ClothesSnapperHolder::ActionUp(const glm::vec3& mousePosition) {
    InteractableObject::ActionUp(mousePosition);
    if (ClothesHolderLine* rail = m_Parent.Get()) rail->EnableRolling(false);
}

void ClothesSnapperHolder::ActionStay(const glm::vec3& mousePosition) {
    if (!GetComponent<MovingObject>()) return;
    ClothesHolderLine* rail = m_Parent.Get();
    const engine::Camera* cam = engine::Camera::Main();
    if (!rail || !cam) return;
    const glm::vec3 p = cam->ScreenToWorldPoint(mousePosition) - m_DragStartPosition;
    const glm::vec3 q = rail->PointAt(rail->Factor(p));
    rail->m_CurrentlyDragging = this;
    if (Snapper* held = m_SnapObject.Get()) {
        // The projection stops at the rail's ends, so pulling past an end counts as well: 0.5
        // beyond it leaves q at the end, and 0.5 exceeds 0.3.
        if (glm::distance(glm::vec2(p), glm::vec2(q)) > kPullOffDistance)
            PullOff(held);
        else if (GravityObject* g = GravityOf(held))
            g->SetEnabled(false);
    }
    // Along the rail in x and y only (see SetPointFactor).
    Owner()->SetPosition({q.x, q.y, Owner()->Position().z});
    // The hanger stands at the raw projected point until this call reads the position back, clamps
    // it to the hanger's band and pushes the neighbours. It needs m_CurrentlyDragging set above.
    rail->CalcOtherClothes();
    // Must come before m_LastPosition is overwritten, or the movement would be 0 each time.
    rail->SoundVolume(glm::distance(glm::vec2(mousePosition), glm::vec2(m_LastPosition)));
    m_LastPosition = mousePosition;
}

void ClothesSnapperHolder::PullOff(Snapper* held) {
    if (GravityObject* g = GravityOf(held)) {
        if (const auto* item = dynamic_cast<const ClothesSnapper*>(held)) {
            g->m_LockPickPosition = item->m_InitLockPick;
            g->m_PickOffset = item->m_InitPickOffset;
        }
        // Has to be enabled before the forced touch-down below, which a disabled component would
        // sit out.
        g->SetEnabled(true);
    }
    AllowDrag(held, true);
    // Ends the slide and its rolling sound here, because the finger's later release goes to the
    // garment.
    ActionUp(m_LastPosition);
    held->m_Parent = nullptr;
    m_SnapObject = nullptr;
    // The finger now carries the garment; its touch-down runs this hanger's release.
    if (App* app = App::_Instance)
        if (InputProcess* inputs = app->m_Inputs.Get()) inputs->ForceObjectDown(held->Owner(), Owner());
}

// ---- rail ------------------------------------------------------------------------------------------

void ClothesHolderLine::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_CurrentlyDragging);
    KIVO_FIELD(v, m_HolderStart);
    KIVO_FIELD(v, m_HolderEnd);
    KIVO_FIELD(v, m_Holders);
    KIVO_FIELD(v, m_Audio);
}

void ClothesHolderLine::OnCreate() {
    // Before the hangers' start-up, so that a preset garment knows it hangs on a rail.
    Adopt();
}

void ClothesHolderLine::Adopt() {
    for (const engine::Ref<ClothesSnapperHolder>& r : m_Holders)
        if (ClothesSnapperHolder* h = r.Get()) h->m_Parent = this;
}

void ClothesHolderLine::Start() {
    if (!m_Audio) m_Audio = GetComponent<engine::AudioSource>();
    Adopt();
    for (int i = 0; i < (int)m_Holders.size(); ++i)
        if (ClothesSnapperHolder* h = m_Holders[size_t(i)].Get()) {
            // Brings each hanger into its own band only; the spacing between neighbours is
            // enforced once a drag calls CalcOtherClothes.
            SetPointFactor(i, Factor(h->Owner()->Position()));
            h->LockOnRail(h->m_SnapObject.Get());
        }
}

int ClothesHolderLine::IndexOf(const ClothesSnapperHolder* hanger) const {
    for (size_t i = 0; i < m_Holders.size(); ++i)
        if (m_Holders[i].Get() == hanger) return (int)i;
    return -1;
}

// Projects onto the rail by dot product: from (0, 0) to (4, 0), the point (1, 3) gives 4 / 16 =
// 0.25. A missing end or a rail of no length gives 0, which avoids dividing by zero.
float ClothesHolderLine::Factor(const glm::vec3& p) const {
    const engine::SceneObject* a = m_HolderStart.Get();
    const engine::SceneObject* b = m_HolderEnd.Get();
    if (!a || !b) return 0;
    const glm::vec2 A(a->Position()), B(b->Position());
    const float len2 = glm::dot(B - A, B - A);
    if (len2 <= 0) return 0;
    return std::clamp(glm::dot(glm::vec2(p) - A, B - A) / len2, 0.0f, 1.0f);
}

glm::vec3 ClothesHolderLine::PointAt(float t) const {
    const engine::SceneObject* a = m_HolderStart.Get();
    const engine::SceneObject* b = m_HolderEnd.Get();
    if (!a || !b) return Owner()->Position();
    return a->Position() + (b->Position() - a->Position()) * t;
}

// Shares fall as the index rises, and each band leaves room for the hangers on both sides. With 4
// hangers, index 0 gets 0.20 to 1 and index 3 gets 0.05 to 0.85. The width is 1 - n * kSpacing, so
// fewer than 20 hangers keep low below high, as std::clamp in SetPointFactor requires.
glm::vec2 ClothesHolderLine::Band(int index) const {
    const float n = float(m_Holders.size());
    return {(n - float(index)) * kSpacing, 1 - float(index) * kSpacing};
}

void ClothesHolderLine::SetPointFactor(int index, float factor) {
    if (index < 0 || index >= (int)m_Holders.size()) return;
    ClothesSnapperHolder* h = m_Holders[size_t(index)].Get();
    if (!h) return;
    const glm::vec2 band = Band(index);
    const float f = std::clamp(std::clamp(factor, 0.0f, 1.0f), band.x, band.y);
    // Along the rail in x and y only: each hanger keeps its own depth, so overlapping garments stay in
    // one order front to back and a touch takes the one in front.
    glm::vec3 p = PointAt(f);
    p.z = h->Owner()->Position().z;
    h->Owner()->SetPosition(p);
}

void ClothesHolderLine::CalcOtherClothes() {
    const ClothesSnapperHolder* dragged = m_CurrentlyDragging.Get();
    if (!dragged) return;
    const int n = (int)m_Holders.size();
    const int j = std::max(IndexOf(dragged), 0);
    auto factor = [this](int i) {
        const ClothesSnapperHolder* h = m_Holders[size_t(i)].Get();
        return h ? Factor(h->Owner()->Position()) : 0.0f;
    };
    if (n == 0) return;
    // Clamped first, so that both walks push from the place the dragged hanger really ends up in.
    SetPointFactor(j, Factor(dragged->Owner()->Position()));
    // Each step reads the hanger just placed, so a push travels on until a gap is wide enough.
    // With shares 0.9, 0.6, 0.58 and index 2 dragged, index 1 moves to 0.63, while index 0 stays
    // because 0.9 is above 0.68.
    for (int i = j; i >= 1; --i) {
        const float f = factor(i) + kSpacing;
        if (factor(i - 1) <= f) SetPointFactor(i - 1, f);
    }
    for (int i = j; i <= n - 2; ++i) {
        const float f = factor(i) - kSpacing;
        if (factor(i + 1) >= f) SetPointFactor(i + 1, f);
    }
}

void ClothesHolderLine::SoundVolume(float movement) {
    engine::AudioSource* s = m_Audio.Get();
    if (!s) return;
    // Limits the change per frame: at 0.02 s the step is 0.14, so a movement of 5 lifts a volume
    // of 0 to 0.14. Within one step the target is taken exactly, which prevents swinging around
    // it.
    const float step = kVolumeRate * engine::Time::DeltaTime();
    const float v = s->m_Volume;
    s->SetVolume(std::abs(movement - v) <= step ? movement : v + (movement > v ? step : -step));
}

void ClothesHolderLine::EnableRolling(bool on) {
    engine::AudioSource* s = m_Audio.Get();
    if (!s) return;
    if (!on) {
        s->SetEnabled(false);
        return;
    }
    s->SetEnabled(true);
    // Without a clip, or with one of length 0, there is no range to draw a start time from, so it
    // just plays.
    if (const engine::AudioClip* clip = s->Clip(); clip && clip->Length() > 0) {
        std::uniform_real_distribution<float> at(0, clip->Length());
        s->Play();
        s->SetTime(at(RackRandom().Engine()));
    } else {
        s->Play();
    }
}

} // namespace kivo
