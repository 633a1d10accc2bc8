/*
 * Moves curtains, drawers and car doors on a tap, turns objects while they are pressed, and keeps
 * what depends on them in step: the sill, the drawer's contents, the boot's collider. The first
 * three flip a state flag and aim a tween at the matching end; their OnDisable uses CompleteTween
 * to jump a pass that was cut short to its end. Opening and shutting are not mirror images:
 * removing the sill must let things fall, and a drawer hides its contents only once it has shut.
 * RotateOnDown has no tween and works between press and release.
 */
#include "game/props/switches_doors.h"

#include "engine/core/registry.h"
#include "engine/physics/physics2d.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/props/switches.h"
#include "game/world/gravity_object.h"

namespace kivo {

KIVO_COMPONENT(Curtains);
KIVO_COMPONENT(Drawer);
KIVO_COMPONENT(CarBackdoors);
KIVO_COMPONENT(RotateOnDown);

namespace {

// A missing source or an unset clip just means silence; the movement does not depend on it.
void PlayOn(engine::AudioSource* source, const engine::AssetRef<engine::AudioClip>& clip) {
    if (source && clip) source->PlayOneShot(clip.Shared());
}

/// The floor root the object belongs to, else its topmost ancestor.
engine::SceneObject* FloorRootOf(OrderedObject& o) {
    if (CameraControll* cam = o.GetCameraControll()) {
        const int f = o.GetFloor();
        // The floor number is checked at both ends before it is used as an index. A number outside
        // the list, or a floor whose object is gone, falls through to the topmost ancestor.
        if (f >= 0 && f < int(cam->m_FloorObjects.size()))
            if (engine::SceneObject* root = cam->m_FloorObjects[size_t(f)].Get()) return root;
    }
    return o.Owner()->Root();
}

} // namespace

// ---- Curtains ------------------------------------------------------------------------------------

void Curtains::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_OpenSound);
    KIVO_FIELD(v, m_CloseSound);
    KIVO_FIELD(v, m_Source);
    KIVO_FIELD(v, m_IsShrinked);
    KIVO_FIELD(v, m_Tween);
    KIVO_FIELD(v, m_ShrinkedScale);
    KIVO_FIELD(v, m_GroundCollider);
}

void Curtains::OnStartup() {
    InteractableObject::OnStartup();
    // References set in the scene win; the object's own components only fill the gaps.
    if (!m_Tween) m_Tween = GetComponent<engine::TweenScale>();
    if (!m_Source) m_Source = GetComponent<engine::AudioSource>();
    // The sill is there exactly while the curtains are gathered, however the scene starts them.
    if (engine::SceneObject* ground = m_GroundCollider.Get()) ground->SetActive(m_IsShrinked);
}

void Curtains::ActionClick(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    m_IsShrinked = !m_IsShrinked;
    // Gathered curtains are the open state, so m_IsShrinked true brings the sill in and plays
    // m_OpenSound. The sill changes at once, without waiting for the tween.
    SetGroundActive(m_IsShrinked);
    ToggleScale(m_IsShrinked);
    InteractableObject::ActionClick(mousePosition);
    PlayOn(m_Source.Get(), m_IsShrinked ? m_OpenSound : m_CloseSound);
}

void Curtains::ToggleScale(bool shrinked) {
    engine::TweenScale* t = m_Tween.Get();
    if (!t) {
        WarnOnce(this, "no tween", Describe() + ": no TweenScale on the object; the curtains cannot move");
        Owner()->SetLocalScale(shrinked ? m_ShrinkedScale : glm::vec3(1));
        return;
    }
    // From where they are: a tap during the move turns them back without a jump.
    t->from = Owner()->LocalScale();
    // Drawn curtains are scale 1 on every axis, whatever scale the scene gave them. With a
    // gathered x of 0.4, a tap that finds them at 0.7 on the way there runs from 0.7 back to 1.
    t->to = shrinked ? m_ShrinkedScale : glm::vec3(1);
    t->SetDirection(engine::TweenDirection::Forward);
    t->ResetToBeginning();
    t->SetEnabled(true);
}

void Curtains::SetGroundActive(bool active) {
    engine::SceneObject* ground = m_GroundCollider.Get();
    if (!ground) return;
    // Nothing can lose its footing when the sill appears or was not active in the scene anyway, so
    // the search below is needed only when a live sill goes away.
    if (active || !ground->ActiveInHierarchy()) {
        ground->SetActive(active);
        return;
    }
    // Who stands on the sill is asked while it is still there; they fall once it is gone.
    std::vector<engine::Ref<GravityObject>> standing, falling;
    // Brings the colliders up to date with objects moved this frame, before StandsOver is asked
    // about them.
    engine::Physics2D::SyncTransforms();
    for (GravityObject* g : FloorRootOf(*this)->GetComponentsInChildren<GravityObject>()) {
        engine::SceneObject* o = g->Owner();
        // An object with several GravityObjects is handled once, through its first. The sill and
        // whatever hangs under it are skipped, as they go away together.
        if (o->GetComponent<GravityObject>() != g || o == ground || o->IsChildOf(ground)) continue;
        // Gravity switched off or a press means that something holds the object, so it does not
        // rest on the sill.
        if (!g->m_UseGravity || g->m_Pressed) continue;
        // An object still in the air cannot be judged yet: it may be heading for the sill or for
        // somewhere else. It is kept for SettleAfterFalls.
        if (g->m_IsFalling)
            falling.emplace_back(g);
        else if (GravityManager::StandsOver(*g, ground))
            standing.emplace_back(g);
    }
    ground->SetActive(false);
    // The physics side must know that the sill is gone before gravity is applied, or the objects
    // could find it under them again.
    engine::Physics2D::SyncTransforms();
    for (const engine::Ref<GravityObject>& r : standing)
        if (GravityObject* g = r.Get()) g->ApplyGravity(true);
    // The routine runs only when something is in the air; standing objects have been dealt with
    // above.
    if (!falling.empty()) StartRoutine(SettleAfterFalls(std::move(falling)));
}

// The list is taken by value so that the coroutine owns it: it lives across many frames, long
// after SetGroundActive has returned.
engine::Routine Curtains::SettleAfterFalls(std::vector<engine::Ref<GravityObject>> falling) {
    // A fall aimed at the sill before it went lands where the sill was: from there it falls on.
    while (!falling.empty()) {
        co_await engine::NextFrame();
        // Each object leaves the list on the first frame it is found landed or gone. With two in
        // the air, one landing on frame 3 and one on frame 8, the first is settled on 3 and the
        // loop ends on 8.
        std::erase_if(falling, [](const engine::Ref<GravityObject>& r) {
            GravityObject* g = r.Get();
            if (!g) return true;
            if (g->m_IsFalling) return false;
            // One that was picked up after landing, or that lies on something solid, is dropped
            // without a new fall.
            if (g->m_UseGravity && !g->m_Pressed && GravityManager::NeedsSettling(*g)) g->ApplyGravity(true);
            return true;
        });
    }
}

void Curtains::OnDisable() {
    // An object on its way out keeps its scale; one that is only disabled gets the full gathered
    // or drawn scale at once.
    if (IsDestroying() || Owner()->IsDestroying()) return;
    CompleteTween(m_Tween.Get());
}

// ---- Drawer --------------------------------------------------------------------------------------

void Drawer::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_OpenSound);
    KIVO_FIELD(v, m_CloseSound);
    KIVO_FIELD(v, m_Source);
    KIVO_FIELD(v, m_IsOpened);
    KIVO_FIELD(v, m_OpenPosition);
    KIVO_FIELD(v, m_StartPosition);
    KIVO_FIELD(v, m_DrawerTween);
}

void Drawer::OnStartup() {
    InteractableObject::OnStartup();
    if (!m_DrawerTween) m_DrawerTween = GetComponent<engine::TweenLocalPosition>();
    // The scene has to place the drawer shut: where it stands at start becomes the position it
    // shuts to, replacing any loaded value.
    m_StartPosition = Owner()->LocalPosition();
    if (!m_Source) m_Source = GetComponent<engine::AudioSource>();
}

engine::SceneObject* Drawer::Contents() {
    // The result may be null; such a drawer slides as usual and has nothing to show or hide.
    return FindChildOnce(Owner(), "HoldParent");
}

void Drawer::ActionClick(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    m_IsOpened = !m_IsOpened;
    ToggleDrawer(m_IsOpened);
    InteractableObject::ActionClick(mousePosition);
    PlayOn(m_Source.Get(), m_IsOpened ? m_OpenSound : m_CloseSound);
}

void Drawer::ToggleDrawer(bool open) {
    engine::SceneObject* contents = Contents();
    const glm::vec3 target = open ? m_OpenPosition : m_StartPosition;
    engine::TweenLocalPosition* t = m_DrawerTween.Get();
    // The contents appear before the slide so that they are seen coming out; on shutting they stay
    // visible until the drawer arrives.
    if (open && contents) contents->SetActive(true);
    if (!t) {
        WarnOnce(this, "no tween",
                 Describe() + ": no TweenLocalPosition on the object; the drawer jumps instead of sliding");
        // With no slide there is no arrival to wait for, so the contents are hidden right after
        // the jump.
        Owner()->SetLocalPosition(target);
        if (!open && contents) contents->SetActive(false);
        return;
    }
    // An opening drawer must not hide its contents when it arrives: the hide belongs to a shutting one.
    t->onFinished = nullptr;
    if (!open) {
        // The callback holds a Ref and not a bare pointer, so a drawer destroyed before the slide
        // ends is noticed and skipped.
        engine::Ref<Drawer> self(this);
        t->onFinished = [self] {
            Drawer* d = self.Get();
            if (!d) return;
            // The hide is good for one arrival only. Clearing onFinished may destroy this very
            // lambda along with its captured self, so the code after it uses only the local d.
            if (engine::TweenLocalPosition* tw = d->m_DrawerTween.Get()) tw->onFinished = nullptr;
            if (engine::SceneObject* c = d->Contents()) c->SetActive(false);
        };
    }
    // From where it is: a tap during the slide turns it back without a jump.
    t->from = Owner()->LocalPosition();
    t->to = target;
    t->SetDirection(engine::TweenDirection::Forward);
    t->ResetToBeginning();
    t->SetEnabled(true);
}

void Drawer::OnDisable() {
    if (IsDestroying() || Owner()->IsDestroying()) return;
    engine::TweenLocalPosition* t = m_DrawerTween.Get();
    // False means that no slide was under way, and then the contents are already as they should
    // be.
    if (!CompleteTween(t)) return;
    // CompleteTween does not run the callback, so it is run here: a drawer disabled halfway shut
    // ends at m_StartPosition with its contents hidden. It is moved to a local first because it
    // clears onFinished while it runs. For an opening drawer it is empty.
    const std::function<void()> finished = std::move(t->onFinished);
    t->onFinished = nullptr;
    if (finished) finished();
}

// ---- CarBackdoors --------------------------------------------------------------------------------

void CarBackdoors::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_OpenSound);
    KIVO_FIELD(v, m_CloseSound);
    KIVO_FIELD(v, m_Source);
    KIVO_FIELD(v, m_IsOpened);
    KIVO_FIELD(v, m_OpenTween);
    KIVO_FIELD(v, m_Collider);
}

void CarBackdoors::OnStartup() {
    if (!m_Source) m_Source = GetComponent<engine::AudioSource>();
    if (!m_OpenTween)
        m_OpenTween = FindChildComponentOnce<engine::TweenRotation>(Owner(), "BackDoors", "TweenRotation");
    if (!m_Collider)
        m_Collider = FindChildComponentOnce<engine::Collider2D>(Owner(), "Collider", "Collider2D");
    // The boot's collider is on exactly while the doors are open, so it is matched to the loaded
    // state before the first tap.
    if (engine::Collider2D* boot = m_Collider.Get()) boot->SetEnabled(m_IsOpened);
    engine::SceneObject* doors = Owner()->Find("BackDoors");
    InteractableObject* press = doors ? doors->GetComponent<InteractableObject>() : nullptr;
    if (!press) {
        if (doors)
            WarnOnce(this, "doors press",
                     Describe() +
                         ": \"BackDoors\" has no InteractableObject; only a tap on the car opens them");
        return;
    }
    engine::Ref<CarBackdoors> self(this);
    // The doors have an interactable of their own, so a press on them does not arrive as a click
    // on the car; this event passes it on to Flip. The Ref covers a car that is gone by then.
    press->AddEvent(
        ActionType::Down, Owner(),
        [self] {
            if (CarBackdoors* car = self.Get()) car->Flip();
        },
        kDoorsReach);
}

// Runs for a press on the doors, so the car's base click is left out. ActionClick repeats the same
// steps around that click; a change to one belongs in the other too.
void CarBackdoors::Flip() {
    m_IsOpened = !m_IsOpened;
    ToggleDoors(m_IsOpened);
    if (engine::Collider2D* boot = m_Collider.Get()) boot->SetEnabled(m_IsOpened);
    PlayOn(m_Source.Get(), m_IsOpened ? m_OpenSound : m_CloseSound);
}

void CarBackdoors::ActionClick(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    m_IsOpened = !m_IsOpened;
    ToggleDoors(m_IsOpened);
    if (engine::Collider2D* boot = m_Collider.Get()) boot->SetEnabled(m_IsOpened);
    // State, doors and collider are switched before the base click, so whatever it sets off
    // already finds the new state.
    InteractableObject::ActionClick(mousePosition);
    PlayOn(m_Source.Get(), m_IsOpened ? m_OpenSound : m_CloseSound);
}

void CarBackdoors::ToggleDoors(bool open) {
    engine::TweenRotation* t = m_OpenTween.Get();
    // Without a tween the doors stay still, but the callers go on to switch the collider and play
    // the sound.
    if (!t) return;
    // Both ends are fixed rotations, so a swing starts at the end opposite its goal and not at the
    // current angle, unlike the curtains and the drawer.
    t->from = open ? kShutRotation : kOpenRotation;
    t->to = open ? kOpenRotation : kShutRotation;
    t->SetDirection(engine::TweenDirection::Forward);
    t->ResetToBeginning();
    t->SetEnabled(true);
}

void CarBackdoors::OnDisable() {
    if (IsDestroying() || Owner()->IsDestroying()) return;
    // Only the swing needs finishing; the collider was switched when it began.
    CompleteTween(m_OpenTween.Get());
}

// ---- RotateOnDown --------------------------------------------------------------------------------

void RotateOnDown::Fields(engine::FieldVisitor& v) {
    InteractableObject::Fields(v);
    KIVO_FIELD(v, m_InitRotation);
    KIVO_FIELD(v, m_RotateBack);
    KIVO_FIELD(v, m_Rotation);
}

void RotateOnDown::OnStartup() {
    InteractableObject::OnStartup();
    // The resting angles are recorded only when they will be needed; otherwise m_InitRotation
    // keeps its loaded value.
    if (m_RotateBack) m_InitRotation = Owner()->LocalEulerAngles();
}

void RotateOnDown::ActionDown(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    InteractableObject::ActionDown(mousePosition);
    // The angles are set, not added, so repeated presses give the same pose.
    Owner()->SetLocalEulerAngles(m_Rotation);
}

void RotateOnDown::ActionUp(const glm::vec3& mousePosition) {
    if (!m_CanInteract) return;
    // Asked before the release: the receiver it calls may take the object and forget its entry.
    InteractableObject* first = First();
    // Only a yes or no is kept, so nothing here points at an entry that the release may remove.
    const bool overReceiver = bool(first->GetClosestEvent(first->m_ExtraUpEvent, false, false));
    InteractableObject::ActionUp(mousePosition);
    // With m_Rotation at 90 degrees and a resting angle of 0, a release over nothing turns the
    // object back to 0. Over a receiver it is not turned back, so the pose the release leaves it
    // in stands.
    if (m_RotateBack && !overReceiver) Owner()->SetLocalEulerAngles(m_InitRotation);
}

} // namespace kivo
