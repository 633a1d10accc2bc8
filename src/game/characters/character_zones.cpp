// The zone base: offers, the mount step, taking off, dropping and the hand raise.
#include "game/characters/character_zones.h"
#include "game/characters/character.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/physics2d.h"
#include "engine/render/renderers.h"
#include "engine/tween/tween_transform.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/mounts/animating_mount.h"
#include "game/mounts/mount_refactor.h"

namespace kivo {

KIVO_COMPONENT(CharacterTrigger);

namespace {
float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
} // namespace

void CharacterTrigger::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_Parent);
    KIVO_FIELD(v, m_MountedObject);
    KIVO_FIELD(v, m_AvailableTypes);
    KIVO_FIELD(v, m_CurrentHandWeight);
    KIVO_FIELD(v, m_HandWeightTarget);
    KIVO_FIELD(v, m_Timer);
    KIVO_FIELD(v, m_HandLayer);
    KIVO_FIELD(v, m_HandTarget);
}

Character* CharacterTrigger::Doll() const {
    if (Character* c = m_Parent.Get()) return c;
    // Zones may start before their doll has introduced itself, and a hat stand is its own "doll".
    return Owner() ? Owner()->GetComponentInParent<Character>() : nullptr;
}

bool CharacterTrigger::Accepts(MountType type) const {
    for (MountType t : m_AvailableTypes)
        if (t == type) return true;
    return false;
}

bool CharacterTrigger::CanTake() const {
    // An offer made before the doll went to sleep or into the strip is not taken up there.
    const Character* doll = Doll();
    return Owner()->ActiveInHierarchy() && doll && !doll->m_InGUI;
}

bool CharacterTrigger::Holds(const MountRefactor* mount) const {
    return mount && m_MountedObject.Get() == mount;
}

void CharacterTrigger::OnStartup() {
    InteractableObject::OnStartup();
    if (MountRefactor* preset = m_MountedObject.Get()) {
        MountObject(preset, false);
        AddTakeOffEvent(preset, kOfferReach, false);
    }
    const std::string& name = Owner()->Name();
    if (name.find("Right") != std::string::npos)
        m_HandLayer = kRightHandLayer;
    else if (name.find("Left") != std::string::npos)
        m_HandLayer = kLeftHandLayer;
}

void CharacterTrigger::OnEnable() {
    InteractableObject::OnEnable();
    m_Waiting.clear();
    if (m_HandLayer == 0) return;
    if (Character* doll = Doll())
        if (engine::Animator* a = doll->m_Animator.Get())
            if (m_HandLayer + kRaiseLayerOffset < a->LayerCount())
                a->SetLayerWeight(m_HandLayer + kRaiseLayerOffset, m_CurrentHandWeight);
}

// ---- offers ----------------------------------------------------------------------------------------

void CharacterTrigger::OnTriggerBegin(engine::Collider2D& other) {
    Offer(other);
}

void CharacterTrigger::OnTriggerStay(engine::Collider2D& other) {
    engine::SceneObject* obj = other.Owner();
    if (!obj) return;
    // A zone of a doll among other dolls overlaps dozens of colliders, each reported every step in
    // the same order: the search starts after the last one found and compares handles (generational,
    // so a gone object's entry never matches a live one) instead of resolving every entry.
    const engine::Handle h = obj->GetHandle();
    const size_t n = m_Waiting.size();
    size_t found = n;
    for (size_t k = 0; k < n; ++k) {
        const size_t i = (m_WaitingHint + k) % n;
        if (m_Waiting[i].m_Object.GetHandle() == h) {
            found = i;
            break;
        }
    }
    if (found == n) {
        // Entries of objects that are gone go when a newcomer arrives: until then they match nothing.
        std::erase_if(m_Waiting, [](const Waiting& w) { return !w.m_Object; });
        m_Waiting.push_back({engine::Ref<engine::SceneObject>(obj), m_Timer});
        found = m_Waiting.size() - 1;
    }
    m_WaitingHint = found + 1 < m_Waiting.size() ? found + 1 : 0;
    Waiting& w = m_Waiting[found];
    if (w.m_Countdown < 0) {
        Offer(other);
        w.m_Countdown = m_Timer;
    } else {
        w.m_Countdown -= engine::Time::FixedDeltaTime();
    }
}

void CharacterTrigger::Offer(engine::Collider2D& other) {
    Character* doll = Doll();
    // A doll on the move neither takes nor lets go: what it passes over is not for it.
    if (!doll || doll->m_Pressed) return;
    engine::SceneObject* obj = other.Owner();
    if (!obj) return;
    for (MountRefactor* m : obj->GetComponents<MountRefactor>()) {
        if (!m->m_Pressed || !Accepts(m->m_Type)) continue;
        if (m->IsArmsUpMount()) m_HandTarget = m;
        if (obj->GetComponent<AnimatingMount>() && doll->m_LockedAnimation) {
            engine::Log("cant add on locked");
            continue;
        }
        const engine::Ref<CharacterTrigger> self(this);
        const engine::Ref<MountRefactor> mount(m);
        m->AddEvent(
            ActionType::Up, Owner(),
            [self, mount] {
                CharacterTrigger* zone = self.Get();
                MountRefactor* what = mount.Get();
                if (zone && what && zone->CanTake()) zone->MountStep(what);
            },
            kOfferReach);
    }
}

void CharacterTrigger::OnTriggerEnd(engine::Collider2D& other) {
    engine::SceneObject* obj = other.Owner();
    if (!obj) return;
    std::erase_if(m_Waiting, [obj](const Waiting& w) { return !w.m_Object || w.m_Object.Get() == obj; });
    Character* doll = Doll();
    if (!doll || doll->m_Pressed) return;
    for (MountRefactor* m : obj->GetComponents<MountRefactor>()) {
        if (!m->IsKeyExists(ActionType::Up, Owner())) break;
        m->RemoveEvent(ActionType::Up, Owner());
    }
}

// ---- mounting --------------------------------------------------------------------------------------

void CharacterTrigger::MountStep(MountRefactor* mount) {
    RemoveCurrentMount(mount, true);
    MountObject(mount, true);
    AddTakeOffEvent(mount, kTakeOffReach, true);
    if (mount->IsArmsUpMount()) FlipHand(true);
}

void CharacterTrigger::AddTakeOffEvent(MountRefactor* mount, float reach, bool logEvent) {
    const engine::Ref<CharacterTrigger> self(this);
    const engine::Ref<MountRefactor> ref(mount);
    mount->AddEvent(
        ActionType::Down, Owner(),
        [self, ref, logEvent] {
            if (logEvent) engine::Log("event");
            if (CharacterTrigger* zone = self.Get()) zone->ReleaseObject(ref.Get(), false);
        },
        reach);
}

void CharacterTrigger::MountObject(MountRefactor* mount, bool playExpression) {
    if (!mount) return;
    mount->EnableOrder(false);
    mount->SetParent(Owner());
    mount->ApplyMountVisual(this);
    mount->EnableGravity(false);
    mount->MountSound();
    mount->m_IsMounted = true;
    if (playExpression && mount->m_Emotion != ExpressionType::Neutral)
        if (Character* doll = Doll()) doll->PlayFacialExpression(mount->m_Emotion, engine::Color{0, 0, 0, 0});
    m_MountedObject = mount;
}

void CharacterTrigger::ReleaseObject(MountRefactor* mount, bool force) {
    engine::Log("realease " + (mount ? mount->Owner()->Name() : std::string("null")));
    if (!mount) return;
    // A mount that is not (or no longer) on this zone is another zone's business: this zone's event
    // on it is stale and goes, and the mount stays where it is.
    if (!Holds(mount) || !mount->m_IsMounted) {
        mount->RemoveEvent(ActionType::Down, Owner());
        return;
    }
    if (!mount->m_CanUnmount && !force) return;
    mount->RemoveEvent(ActionType::Down, Owner());
    if (mount->IsArmsUpMount()) FlipHand(false);
    if (Character* doll = Doll()) mount->SetFloor(doll->m_PFloor);
    mount->Owner()->SetParent(DollFloorObject(), true);
    mount->EnableGravity(true);
    mount->EnableOrder(true);
    mount->ResetVisual(this);
    m_MountedObject = nullptr;
}

void CharacterTrigger::RemoveCurrentMount(MountRefactor* next, bool) {
    MountRefactor* held = m_MountedObject.Get();
    // Whatever type the newcomer is, the zone tracks one mount: the old one goes, or it would stay
    // on the doll with nothing to take it off again.
    if (!held || held == next) return;
    DropMount(held);
}

void CharacterTrigger::DropMount(MountRefactor* held) {
    held->RemoveEvent(ActionType::Down, Owner());
    held->EnableGravity(true);
    held->EnableOrder(true);
    held->Owner()->SetParent(DollFloorObject(), true);
    held->ResetVisual(this);
    if (Character* doll = Doll()) held->SetFloor(doll->m_PFloor);
    if (held->IsArmsUpMount()) FlipHand(false);
    m_MountedObject = nullptr;
    TweenMountDown(held, glm::vec3(0));
}

void CharacterTrigger::TweenMountDown(MountRefactor* mount, const glm::vec3& offset) {
    Character* doll = Doll();
    if (!doll) {
        mount->ApplyGravity(true);
        return;
    }
    const glm::vec3 dollPos = doll->Owner()->Position();
    const glm::vec3 from = mount->Owner()->Position() + offset;
    const engine::RaycastHit2D hit =
        engine::Physics2D::Raycast({from.x, dollPos.y}, {0, -1}, kDropRayLength, uint32_t(mount->m_Mask));
    const ObjectBottom* bottom = mount->GetBottom();
    const float bottomY = bottom ? bottom->m_Center.y : 0;
    glm::vec3 landing{from.x, dollPos.y - hit.distance - bottomY, dollPos.z - kDropDepth};
    const CameraControll* cam = doll->cc.Get();
    if (cam && cam->IsValidFloor(cam->m_CurrentFloor)) {
        const float floorBottom = cam->m_FloorRects[size_t(cam->m_CurrentFloor)].yMin();
        if (Owner()->Position().y < floorBottom) landing.y = floorBottom + kDropFloorMargin;
    }
    engine::TweenPosition* t = engine::TweenPosition::Begin(mount->Owner(), kDropSeconds, landing);
    if (!t) {
        mount->Owner()->SetPosition(landing);
        mount->ApplyGravity(true);
        return;
    }
    t->from = from;
    t->method = engine::TweenMethod::EaseOut;
    mount->Owner()->SetPosition(from);
    const engine::Ref<MountRefactor> ref(mount);
    t->onFinished = [ref] {
        if (MountRefactor* m = ref.Get())
            if (!m->m_IsMounted && !m->m_Pressed) m->ApplyGravity(true);
    };
}

engine::SceneObject* CharacterTrigger::DollFloorObject() const {
    const Character* doll = Doll();
    const CameraControll* cam = doll ? doll->cc.Get() : nullptr;
    if (!cam && App::_Instance) cam = App::_Instance->m_Camera.Get();
    if (!cam) return nullptr;
    const int floor = doll ? doll->m_PFloor : -1;
    if (floor >= 0 && floor < (int)cam->m_FloorObjects.size())
        if (engine::SceneObject* o = cam->m_FloorObjects[size_t(floor)].Get()) return o;
    return cam->GetCurrentFloorObject();
}

void CharacterTrigger::FlipHand(bool flipped) {
    if (engine::SceneObject* hand = Owner()->Find("Hand"))
        if (auto* r = hand->GetComponent<engine::SpriteRenderer>()) r->m_FlipY = flipped;
}

// ---- hand raise ------------------------------------------------------------------------------------

void CharacterTrigger::Update() {
    if (m_HandLayer != 0) RaiseHand();
}

void CharacterTrigger::RaiseHand() {
    Character* doll = Doll();
    if (!doll) return;
    const MountRefactor* target = m_HandTarget.Get();
    engine::SceneObject* body = doll->Owner();
    if (m_CurrentHandWeight == 0 || !m_HasRestPoint) {
        m_RestPoint = body->InverseTransformPoint(Owner()->Position());
        m_HasRestPoint = true;
    }
    if (target) {
        if (!m_MountedObject) {
            // The nearer of where the hand is and where it hangs: a thing kept at the rising hand and a
            // thing held still where the hand was are both near it.
            const glm::vec2 at(target->Owner()->Position());
            const float dist = std::min(glm::distance(at, glm::vec2(Owner()->Position())),
                                        glm::distance(at, glm::vec2(body->TransformPoint(m_RestPoint))));
            if (dist < kHalfRaiseReach)
                m_HandWeightTarget = kHalfRaise;
            else if (dist > kLowerReach)
                m_HandWeightTarget = 0;
        } else {
            m_HandWeightTarget = kFullRaise;
        }
    }
    // A named state of a station or a mount owns the arms while it runs, also when the hand had
    // already settled.
    const std::string& state = doll->m_AnimationStateName;
    if (!state.empty() && state != "Idle" && doll->m_AnimationStateValue) m_HandWeightTarget = 0;
    if (m_CurrentHandWeight == m_HandWeightTarget) return;
    m_CurrentHandWeight =
        MoveTowards(m_CurrentHandWeight, m_HandWeightTarget, kRaiseRate * engine::Time::DeltaTime());
    if (engine::Animator* a = doll->m_Animator.Get())
        if (m_HandLayer + kRaiseLayerOffset < a->LayerCount())
            a->SetLayerWeight(m_HandLayer + kRaiseLayerOffset, m_CurrentHandWeight);
    doll->RecalculateAnimator(m_HandWeightTarget > 0);
}

} // namespace kivo
