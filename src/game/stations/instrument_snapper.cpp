/*
 * Plays an instrument's loop while a doll is held, in time with the other instruments, and lets a
 * newcomer replace the current player. A drop runs SnapDelegate and then OnSnapped, which starts
 * the music; leaving runs Release, which ends the pose and the music before the OnReleased hooks.
 * The derived classes extend these two hooks, so an override has to call its base. A pushed-out
 * doll is tracked in m_Drops while it tweens down, and in m_Settle if the station is disabled
 * before it lands.
 */
#include "game/stations/instrument_snapper.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/mounts/mount_refactor.h"
#include "game/tweens/tween_position_y.h"

namespace kivo {

KIVO_COMPONENT(InstrumentSnapper);
KIVO_COMPONENT(PushOutInstrument);
KIVO_COMPONENT(Drums2);

namespace {

// The parent is set first because the three values are local to it. With a missing object or
// parent nothing moves, so a doll without the named hand leaves the stick where it is.
void Pose(engine::SceneObject* o, engine::SceneObject* parent, const TransformStruct& t) {
    if (!o || !parent) return;
    o->SetParent(parent, false);
    o->SetLocalPosition(t.m_Position);
    o->SetLocalEulerAngles(t.m_Rotation);
    o->SetLocalScale(t.m_Scale);
}

TransformStruct LocalPose(const engine::SceneObject* o) {
    TransformStruct t;
    if (!o) return t;
    t.m_Position = o->LocalPosition();
    t.m_Rotation = o->LocalEulerAngles();
    t.m_Scale = o->LocalScale();
    return t;
}

} // namespace

// ---- InstrumentSnapper -----------------------------------------------------------------------------

void InstrumentSnapper::Fields(engine::FieldVisitor& v) {
    AnimationSnapper::Fields(v);
    KIVO_FIELD(v, m_Source);
    KIVO_FIELD(v, m_ClickSound);
    KIVO_FIELD(v, m_MusicSound);
}

SoundManager* InstrumentSnapper::Sounds() const {
    return App::_Instance ? App::_Instance->m_Sounds.Get() : nullptr;
}

void InstrumentSnapper::OnStartup() {
    AnimationSnapper::OnStartup();
    if (!m_Source) m_Source = GetComponent<engine::AudioSource>();
    if (!m_Source)
        WarnOnce(this, "no source",
                 "'" + Owner()->Path() + "': no AudioSource (field \"m_Source\"); it plays nothing");
}

void InstrumentSnapper::OnEnable() {
    AnimationSnapper::OnEnable();
    engine::AudioSource* s = m_Source.Get();
    // Only an instrument with a player resumes; an empty one stays silent.
    if (!s || !HeldDoll()) return;
    // Back from a floor switch: it joins the band where the others are now.
    s->SetLoop(true);
    s->Play();
    if (const SoundManager* sounds = Sounds())
        for (const engine::Ref<engine::SceneObject>& r : sounds->m_Instruments) {
            const engine::SceneObject* o = r.Get();
            // This source was started just above, so without the skip it could find itself and
            // copy its own time.
            if (!o || o == Owner()) continue;
            if (const auto* other = o->GetComponent<engine::AudioSource>(); other && other->IsPlaying()) {
                s->SetTime(other->GetTime());
                break;
            }
        }
}

void InstrumentSnapper::ActionClick(const glm::vec3& mousePosition) {
    AnimationSnapper::ActionClick(mousePosition);
    engine::AudioSource* s = m_Source.Get();
    if (!s || s->IsPlaying() || !m_ClickSound.Shared()) return;
    // The click replaces the source's clip. Nothing needs restoring, since OnSnapped sets the clip
    // anew for each player.
    s->SetClip(m_ClickSound.Shared());
    s->SetLoop(false);
    s->Play();
}

void InstrumentSnapper::SnapDelegate(Snapper* snapper, bool withSound) {
    (void)withSound;
    // Release hands the same m_LockAnimation to EndPose, which pairs the lock taken here with its
    // unlock.
    TakeDoll(snapper, m_LockAnimation, false);
}

void InstrumentSnapper::OnSnapped(engine::SceneObject* obj) {
    AnimationSnapper::OnSnapped(obj);
    SoundManager* sounds = Sounds();
    // The band's beat so far, read before this one joins: the first to play starts at 0.
    const float beat = sounds ? sounds->GetInstrumentDelta() : 0.0f;
    // Done before the source check, so a station without a source is listed too; StopMusic
    // likewise removes it with or without one.
    if (sounds) sounds->AddInstrument(Owner());
    engine::AudioSource* s = m_Source.Get();
    if (!s) return;
    std::shared_ptr<engine::AudioClip> clip = m_MusicSound.Shared();
    if (Owner()->Tag() == kMicrophoneTag) {
        const Character* doll = obj ? obj->GetComponent<Character>() : nullptr;
        // A doll without a voice gives a null clip, which is still set below, so the previous
        // singer's voice or the click sound is not heard again.
        clip = doll ? doll->m_SingingVoice.Shared() : nullptr;
        if (!clip)
            WarnOnce(obj, "no singing voice",
                     "'" + (obj ? obj->Path() : "") + "': no m_SingingVoice; it sings nothing");
    }
    s->SetClip(clip);
    s->SetLoop(true);
    s->Play();
    s->SetTime(beat);
    engine::Log("station " + Owner()->Name() + " plays from " + std::to_string(beat));
}

void InstrumentSnapper::StopMusic() {
    if (engine::AudioSource* s = m_Source.Get()) {
        s->SetLoop(false);
        s->Stop();
    }
    if (SoundManager* sounds = Sounds()) sounds->RemoveInstrument(Owner());
}

void InstrumentSnapper::OnReleased(engine::SceneObject* obj) {
    AnimationSnapper::OnReleased(obj);
    engine::Log("release instrument");
}

// The snapper must not be null. OnReleased is virtual, so this one call also updates the player
// list and brings the drumsticks back in the derived stations.
void InstrumentSnapper::Release(Snapper* snapper) {
    engine::SceneObject* obj = snapper->Owner();
    EndPose(obj->GetComponent<Character>(), m_LockAnimation, false);
    StopMusic();
    OnReleased(obj);
    // The player goes back to its floor, not left under the stage's instrument.
    RemoveSnapDelegate(snapper);
}

void InstrumentSnapper::ReleaseStep(Snapper* snapper) {
    engine::SceneObject* obj = snapper->Owner();
    Release(snapper);
    // OfferTo is virtual too: a PushOutInstrument offers itself again only while the doll is
    // pressed.
    OfferTo(obj);
}

// ---- PushOutInstrument -----------------------------------------------------------------------------

void PushOutInstrument::Fields(engine::FieldVisitor& v) {
    InstrumentSnapper::Fields(v);
    KIVO_FIELD(v, m_LastObject);
}

void PushOutInstrument::OfferTo(engine::SceneObject* obj) {
    // Never refused: an occupied instrument still offers itself (the newcomer pushes the player out).
    if (!obj || !Matches(*obj)) return;
    Snapper* snapper = obj->GetComponent<Snapper>();
    if (snapper && snapper->m_Pressed) AddSnappEvent(snapper);
}

// The event is keyed by the station's object, which is how PushOut can remove it later. The lambda
// holds refs, not pointers, because the station or the doll may be gone when the finger lifts.
void PushOutInstrument::AddSnappEvent(Snapper* snapper) {
    const engine::Ref<PushOutInstrument> self(this);
    const engine::Ref<Snapper> ref(snapper);
    snapper->AddEvent(
        ActionType::Up, Owner(),
        [self, ref] {
            PushOutInstrument* st = self.Get();
            Snapper* s = ref.Get();
            if (!st || !s || !st->Owner()->ActiveInHierarchy()) return;
            // Asked before PushOut, so a newcomer that may not be taken does not cost the current
            // player its place.
            if (!st->CanTake(s->Owner()->GetComponent<Character>())) return;
            // The old player leaves first: PushOut compares m_SnapObject with that doll's snapper,
            // and SnapDelegate would already have put the newcomer there.
            st->PushOut();
            st->SnapDelegate(s, true);
            // The hooks, and with them the music, run only if the station really holds the doll
            // now.
            if (st->m_SnapObject.Get() == s) st->OnSnapped(s->Owner());
        },
        OfferReach());
}

void PushOutInstrument::OnTriggerEnd(engine::Collider2D& other) {
    engine::SceneObject* obj = other.Owner();
    if (!obj) return;
    // Runs before the checks below, so a waiting entry goes even when the station is inactive.
    std::erase_if(m_Timers, [obj](const Waiting& w) { return !w.m_Object || w.m_Object.Get() == obj; });
    if (!Owner()->ActiveInHierarchy() || !Matches(*obj)) return;
    Snapper* snapper = obj->GetComponent<Snapper>();
    // Only a doll carried away loses the offer; the player and dolls at rest nearby are left alone.
    if (snapper && snapper->m_Pressed && snapper != m_SnapObject.Get()) RemoveSnapDelegate(snapper);
}

void PushOutInstrument::OnSnapped(engine::SceneObject* obj) {
    InstrumentSnapper::OnSnapped(obj);
    // Appended at the back, so the front is the longest-standing player, the one PushOut picks.
    if (obj) m_LastObject.emplace_back(obj);
}

void PushOutInstrument::OnReleased(engine::SceneObject* obj) {
    std::erase_if(m_LastObject,
                  [obj](const engine::Ref<engine::SceneObject>& r) { return !r || r.Get() == obj; });
    InstrumentSnapper::OnReleased(obj);
}

void PushOutInstrument::PushOut() {
    // Entries of destroyed dolls go first, so the front one used below is not null.
    std::erase_if(m_LastObject, [](const engine::Ref<engine::SceneObject>& r) { return !r; });
    if (m_LastObject.empty()) return;
    engine::SceneObject* doll = m_LastObject.front().Get();
    // A doll the station still holds gets the full release, any other just the hooks. Both ways
    // reach OnReleased, which takes it off m_LastObject.
    if (Snapper* snapper = doll->GetComponent<Snapper>(); snapper && m_SnapObject.Get() == snapper)
        Release(snapper);
    else
        OnReleased(doll);
    // Released through the station itself, so the doll is never left pressed by a touch it did not get.
    if (auto* i = doll->GetComponent<InteractableObject>()) {
        i->RemoveEvent(ActionType::Down, Owner());
        i->RemoveEvent(ActionType::Up, Owner());
    }
    // -1 means the floor is not looked up yet. If it stays -1, the max with 0 below falls back to
    // floor 0.
    if (m_PFloor == -1) FindFloor(Owner()->Position());
    const float y = doll->Position().y;
    // A doll at y 2.5 drops to 1.5 in 0.2 s.
    const float toY = y - kPushDrop;
    const engine::Ref<PushOutInstrument> self(this);
    const engine::Ref<engine::SceneObject> ref(doll);
    // Keeps the end height for OnDisable, which needs it if the tween is cut short. Land removes
    // the entry.
    m_Drops.push_back({ref, toY});
    TweenPositionY::Begin(
        doll, kPushSeconds, y, toY, 0, false, engine::TweenMethod::EaseInOut,
        [self, ref] {
            if (PushOutInstrument* st = self.Get())
                if (engine::SceneObject* d = ref.Get()) st->Land(d, true);
        },
        std::max(m_PFloor, 0));
}

void PushOutInstrument::Land(engine::SceneObject* doll, bool settle) {
    std::erase_if(m_Drops, [doll](const Drop& d) { return !d.m_Doll || d.m_Doll.Get() == doll; });
    auto* g = doll->GetComponent<GravityObject>();
    // Picked up again on the way down: the finger has it.
    if (!g || g->m_Pressed) return;
    const int floor = std::max(m_PFloor, 0);
    doll->SetPosition(g->GetOrderedPosition(doll->Position(), ZLayer::Idle, floor));
    // OnDisable passes false: the doll is placed now, but gravity waits in m_Settle for the next
    // OnEnable.
    if (!settle) {
        m_Settle.emplace_back(doll);
        return;
    }
    // A doll already falling is not started a second time.
    if (g->m_UseGravity && !g->m_IsFalling && GravityManager::NeedsSettling(*g)) g->ApplyGravity(true);
}

void PushOutInstrument::OnDisable() {
    InstrumentSnapper::OnDisable();
    // Iterates a copy because Land erases from m_Drops.
    const std::vector<Drop> drops = m_Drops;
    for (const Drop& d : drops) {
        engine::SceneObject* doll = d.m_Doll.Get();
        if (!doll) continue;
        // Switched off before the doll is placed, so the tween cannot move it away from its end
        // height afterwards.
        for (TweenPositionY* t : doll->GetComponents<TweenPositionY>())
            t->SetEnabled(false);
        const glm::vec3 p = doll->Position();
        // Only the height is forced: cut off at 1.9 on the way from 2.5, the doll goes to 1.5.
        // Land then sets the depth.
        doll->SetPosition({p.x, d.m_ToY, p.z});
        Land(doll, false);
    }
    m_Drops.clear();
}

void PushOutInstrument::OnEnable() {
    InstrumentSnapper::OnEnable();
    const std::vector<engine::Ref<engine::SceneObject>> settle = std::move(m_Settle);
    // Emptied before gravity starts, so each queued doll is handled once.
    m_Settle.clear();
    for (const engine::Ref<engine::SceneObject>& r : settle) {
        auto* g = r ? r->GetComponent<GravityObject>() : nullptr;
        // Checked again because the doll may have been picked up or begun to fall since Land
        // queued it.
        if (g && !g->m_Pressed && g->m_UseGravity && !g->m_IsFalling && GravityManager::NeedsSettling(*g))
            g->ApplyGravity(true);
    }
}

// ---- Drums2 ----------------------------------------------------------------------------------------

void Drums2::Fields(engine::FieldVisitor& v) {
    PushOutInstrument::Fields(v);
    KIVO_FIELD(v, m_Stick1);
    KIVO_FIELD(v, m_Stick2);
    KIVO_FIELD(v, m_Stick1Transform);
    KIVO_FIELD(v, m_Stick2Transform);
}

void Drums2::OnStartup() {
    PushOutInstrument::OnStartup();
    // A stick set through the fields wins over the lookup by name.
    if (!m_Stick1) m_Stick1 = FindChildOnce(Owner(), "Stick1");
    if (!m_Stick2) m_Stick2 = FindChildOnce(Owner(), "Stick2");
    // Read once, while the sticks still lie on the drums. The poses are local to the sticks'
    // parent and OnReleased applies them under Owner(), so the sticks must start as its direct
    // children.
    m_Stick1Home = LocalPose(m_Stick1.Get());
    m_Stick2Home = LocalPose(m_Stick2.Get());
}

void Drums2::OnSnapped(engine::SceneObject* obj) {
    PushOutInstrument::OnSnapped(obj);
    const Character* doll = obj ? obj->GetComponent<Character>() : nullptr;
    if (!doll) return;
    // A doll carrying something on its body keeps its hands for that.
    if (const CharacterTrigger* body = doll->m_BodyTrigger.Get(); body && body->m_MountedObject) return;
    Pose(m_Stick1.Get(), FindChildOnce(obj, kLeftHand), m_Stick1Transform);
    Pose(m_Stick2.Get(), FindChildOnce(obj, kRightHand), m_Stick2Transform);
}

void Drums2::OnReleased(engine::SceneObject* obj) {
    PushOutInstrument::OnReleased(obj);
    // Runs even if the sticks never left, which just sets their home pose again. On a push-out
    // this comes before the newcomer's OnSnapped, so the sticks pass from hand to kit to hand.
    Pose(m_Stick1.Get(), Owner(), m_Stick1Home);
    Pose(m_Stick2.Get(), Owner(), m_Stick2Home);
}

} // namespace kivo
