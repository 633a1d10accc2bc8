/*
 * Moves the view of the house: horizontal swipes that end in a glide, scrolling at the screen
 * edges, and elevator rides between floors. A ride is a chain of tween callbacks: SwitchFloor
 * holds the camera on the old floor, SecondStage moves it vertically, and EndOfRide gives input
 * back, hides the other floors and runs the caller's last step. The cabin travels on a tween of
 * its own, started together with the camera's. Swipes and edge scrolling go through LimitPosition
 * first, then step the camera a frame-sized distance. Two small components at the end align an
 * object with the camera and animate a viewport rectangle.
 */
#include "game/world/camera_controll.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/characters/char_selection.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/interaction/input_process.h"
#include "game/interaction/ordered_object.h"
#include "game/world/gravity_object.h"

namespace kivo {

KIVO_COMPONENT(CameraControll);
KIVO_COMPONENT(CameraAlign);
KIVO_COMPONENT(TweenCameraRect);

namespace {

// Never overshoots: from x 0 to x 10, a step of 4 gives 4 and a step of 12 gives 10. The
// zero-length test keeps the division below valid even for a negative step.
glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    if (len <= maxStep || len == 0) return to;
    return from + d / len * maxStep;
}

float Distance2D(const glm::vec3& a, const glm::vec3& b) {
    return glm::distance(glm::vec2(a), glm::vec2(b));
}

CharSelectionRefactor* Panel() {
    return App::_Instance ? App::_Instance->m_CharSelectionR.Get() : nullptr;
}
InputProcess* Inputs() {
    return App::_Instance ? App::_Instance->m_Inputs.Get() : nullptr;
}

/// The main camera, also before it has been enabled: App starts the services at its own creation,
/// before the objects below it are awake.
engine::Camera* FindMainCamera(const engine::World* world) {
    if (engine::Camera* c = engine::Camera::Main()) return c;
    if (!world) return nullptr;
    engine::Camera* any = nullptr;
    // A camera tagged MainCamera wins at once, even when an untagged one was met earlier; the
    // first untagged camera is only the fallback.
    for (int i = 0; i < world->RootCount(); ++i)
        for (engine::Camera* c : world->Root(i)->GetComponentsInChildren<engine::Camera>(true)) {
            if (c->Owner()->CompareTag("MainCamera")) return c;
            if (!any) any = c;
        }
    return any;
}

} // namespace

// ---- CameraControll ------------------------------------------------------------------------------

void CameraControll::Fields(engine::FieldVisitor& v) {
    // m_Riding and m_RideFinished are not visited: they describe a ride in progress, not the setup
    // of the house.
    MainComponent::Fields(v);
    KIVO_FIELD(v, m_Camera);
    KIVO_FIELD(v, m_EnabledMovement);
    KIVO_FIELD(v, m_WasDown);
    KIVO_FIELD(v, m_CameraStartPosition);
    KIVO_FIELD(v, m_Diference);
    KIVO_FIELD(v, m_MoveSpeed);
    KIVO_FIELD(v, m_CameraRatio);
    KIVO_FIELD(v, m_DragPower);
    KIVO_FIELD(v, m_DragPowerList);
    KIVO_FIELD(v, m_MinX);
    KIVO_FIELD(v, m_MaxX);
    KIVO_FIELD(v, m_SoftOffset);
    KIVO_FIELD(v, m_Tween);
    KIVO_FIELD(v, m_ElevatorCollider);
    KIVO_FIELD(v, m_DoorTweens);
    KIVO_FIELD(v, m_FloorRects);
    KIVO_FIELD(v, m_FloorObjects);
    KIVO_FIELD(v, m_CurrentFloor);
}

engine::Camera* CameraControll::GetCamera() {
    // The deep search is for Init only; later the enabled main camera is at hand.
    if (!m_Camera) m_Camera = engine::Camera::Main();
    return m_Camera.Get();
}

void CameraControll::Init() {
    // The camera has to be known before FastElevatorSwitch below, which needs it to place the view
    // and to read the orthographic size.
    if (engine::Camera* main = FindMainCamera(GetWorld())) m_Camera = main;
    if (!m_Camera)
        WarnOnce(this, "no camera",
                 "'" + Owner()->Path() + "': no main camera in the scene; the view cannot move");
    const int h = engine::Input::ScreenHeight();
    // A screen height of 0 keeps the stored ratio instead of dividing by zero. 1920 x 1080 gives
    // about 1.78.
    if (h > 0) m_CameraRatio = (float)engine::Input::ScreenWidth() / (float)h;
    FastElevatorSwitch(m_CurrentFloor);
    // FastElevatorSwitch only touches the root of the floor it leaves and the one it enters, so
    // the remaining roots are hidden here.
    for (int i = 0; i < (int)m_FloorObjects.size(); ++i)
        if (i != m_CurrentFloor)
            if (engine::SceneObject* o = m_FloorObjects[i].Get()) o->SetActive(false);
}

// With a rectangle bottom at y 10 and an orthographic size of 5 (half the view height) the camera
// goes to y 15. An invalid floor gives 0, which callers cannot tell from a real height, so they
// check or clamp the floor first.
float CameraControll::CameraHeight(int floor) const {
    if (!IsValidFloor(floor)) return 0;
    const engine::Camera* cam = m_Camera.Get();
    return m_FloorRects[floor].y + (cam ? cam->m_OrthographicSize : 0.0f);
}

// Takes the height of floor 0 for all floors, so the floors must be equally high for the cabin to
// line up. With a height of 10, floor 2 lies at 2 * 0.5 + 2 * 10 = 21.
float CameraControll::CabinHeight(int floor) const {
    const float h0 = m_FloorRects.empty() ? 0.0f : m_FloorRects[0].height;
    return floor * kFloorGap + floor * h0;
}

float CameraControll::HalfWidth() const {
    const engine::Camera* cam = m_Camera.Get();
    return cam ? cam->m_OrthographicSize * m_CameraRatio : 0.0f;
}

// Has its own bounds check because m_FloorObjects is a separate list from m_FloorRects and may be
// shorter; a floor valid for the camera can still have no root here.
engine::SceneObject* CameraControll::FloorObject(int floor) const {
    if (floor < 0 || floor >= (int)m_FloorObjects.size()) return nullptr;
    return m_FloorObjects[floor].Get();
}

void CameraControll::PlayDoors(int floor, bool open) {
    if (floor < 0 || floor >= (int)m_DoorTweens.size()) return;
    for (const auto& d : {m_DoorTweens[floor].d1, m_DoorTweens[floor].d2})
        if (engine::TweenLocalPosition* t = d.Get()) t->Play(open);
}

void CameraControll::ElevatorSwitchFloor(int floor, float delay) {
    // The cast to int comes before the subtraction, so an empty list gives -1 and every floor is
    // refused; unsigned arithmetic would wrap to a huge limit.
    if (floor < 0 || floor > (int)m_FloorRects.size() - 1) {
        engine::Log("ret");
        return;
    }
    // Both ends of the ride are closed now. The destination's doors open only in the finishing
    // step passed to SwitchFloor.
    PlayDoors(m_CurrentFloor, false);
    PlayDoors(floor, false);
    const engine::Ref<CameraControll> self(this);
    // `delay` is only a switch here: the elevator button's -1 becomes a hold of 0.7 s, and no
    // caller's number is used as a time. The callback holds a Ref, not a bare pointer, since it
    // runs later and checks that the component still exists.
    SwitchFloor(floor, delay == 0 ? 0.0f : kDoorsClosingHold, [self, floor] {
        if (CameraControll* c = self.Get()) c->PlayDoors(floor, true);
    });
}

void CameraControll::SwitchFloor(int floor, float delay, std::function<void()> finished) {
    if (CharSelectionRefactor* panel = Panel()) {
        panel->EnableButton(true);
        // An open panel is closed first, and the hold is then 0.7 s even for a ride asked to start
        // at once.
        if (panel->m_Opened) {
            panel->TogglePanel();
            delay = kDoorsClosingHold;
        }
    }
    // Needed before the clamp below: with no floors its upper bound would be -1, under the lower
    // bound 0, which std::clamp does not allow.
    if (m_FloorRects.empty()) {
        WarnOnce(this, "no floors", "'" + Owner()->Path() + "': m_FloorRects is empty; no floor to ride to");
        return;
    }
    engine::Camera* cam = GetCamera();
    if (!cam) {
        WarnOnce(this, "no camera",
                 "'" + Owner()->Path() + "': no main camera in the scene; the view cannot move");
        return;
    }
    if (!m_Tween) m_Tween = cam->Owner()->GetComponent<engine::TweenPosition>();
    if (!m_Tween) {
        // Added disabled-in-effect: it is set up and restarted below before it ever steps.
        m_Tween = cam->Owner()->AddComponent<engine::TweenPosition>();
    }
    engine::TweenPosition* tween = m_Tween.Get();
    // The ride is in world units and must end.
    tween->worldSpace = true;
    // The tween may come from the scene with settings of its own. A looping style would keep the
    // ride from ending once and for all, and input would depend on it.
    tween->style = engine::TweenStyle::Once;
    tween->SetDirection(engine::TweenDirection::Forward);

    // Must be read before m_CurrentFloor is overwritten: the pass-through loop and the hold both
    // need the old floor. From here on, code that asks for the current floor gets the destination,
    // although the camera has not left yet.
    const int previous = m_CurrentFloor;
    m_CurrentFloor = std::clamp(floor, 0, (int)m_FloorRects.size() - 1);
    // The floors the ride passes are seen on the way; the end of the ride puts them away again.
    for (int f = std::min(previous, m_CurrentFloor); f <= std::max(previous, m_CurrentFloor); ++f)
        if (f != previous && f != m_CurrentFloor)
            if (engine::SceneObject* o = FloorObject(f)) o->SetActive(true);
    ActivateCurrentFloor(m_CurrentFloor);
    m_RideFinished = std::move(finished);

    const engine::Ref<CameraControll> self(this);
    const glm::vec3 c = cam->Owner()->Position();
    tween->from = c;
    tween->delay = 0;
    // Covers both stages. A request during the hold drops the rest of the hold, and one during the
    // move bends the path from where the camera is now. Input is already off, so it is not touched
    // again.
    if (m_Riding && tween->Enabled()) {
        // A newer request during the ride: straight on to the newest floor.
        tween->to = {c.x, CameraHeight(m_CurrentFloor), c.z};
        tween->duration = kRideDuration;
        tween->onFinished = [self] {
            if (CameraControll* s = self.Get()) s->EndOfRide();
        };
    } else {
        // Held presses are released before input goes off. EndOfRide or StopRide must turn it on
        // again, so every way out of a ride has to pass through one of them.
        if (InputProcess* inputs = Inputs()) {
            inputs->ForceUpAll();
            inputs->m_InputsEnabled = false;
        }
        // Hold level on the old floor while the doors close.
        tween->to = {c.x, CameraHeight(previous), c.z};
        tween->duration = delay;
        tween->onFinished = [self] {
            if (CameraControll* s = self.Get()) s->SecondStage();
        };
    }
    m_Riding = true;
    // The reset comes after all values are set and before the tween is enabled, so the first step
    // already uses the new end points and duration.
    tween->ResetToBeginning();
    tween->SetEnabled(true);

    // The cabin is optional; without it only the camera rides. Its duration is left as set up on
    // the tween, while start, target and delay are replaced for each ride.
    if (engine::TweenLocalPosition* cabin = m_ElevatorCollider.Get()) {
        const glm::vec3 lp = cabin->Owner()->LocalPosition();
        cabin->delay = kCabinDelay;
        cabin->from = lp;
        cabin->to = {lp.x, CabinHeight(m_CurrentFloor), lp.z};
        cabin->style = engine::TweenStyle::Once;
        cabin->SetDirection(engine::TweenDirection::Forward);
        cabin->ResetToBeginning();
        cabin->SetEnabled(true);
        // Whatever rides in the cabin belongs to the new floor from now on.
        SeatRiders(m_CurrentFloor);
    }
}

void CameraControll::SeatRiders(int floor) {
    const engine::TweenLocalPosition* cabinTween = m_ElevatorCollider.Get();
    if (!cabinTween) return;
    engine::SceneObject* cabin = cabinTween->Owner();
    // The floor number is set before any of the returns below, so riders change floor even when
    // that floor has no doors to hide them.
    for (OrderedObject* o : cabin->GetComponentsInChildren<OrderedObject>(true))
        o->m_PFloor = floor;
    // A toy still rolling in the cabin stops where it is: its slide would keep it inside the new floor,
    // which the cabin has not reached yet.
    for (InertableObject* i : cabin->GetComponentsInChildren<InertableObject>(true))
        i->StopSlide();
    if (floor < 0 || floor >= (int)m_DoorTweens.size() || !m_DoorTweens[floor].d1) return;
    const float doorZ = m_DoorTweens[floor].d1->Owner()->Position().z;
    const float cabinZ = cabin->Position().z;
    if (doorZ >= cabinZ) return; // doors behind the cabin hide nothing
    for (GravityObject* g : cabin->GetComponentsInChildren<GravityObject>(true)) {
        engine::SceneObject* rider = g->Owner();
        // The search may also return the cabin itself, and an object with several GravityObjects
        // more than once; only the first one on each rider counts.
        if (rider == cabin || g != rider->GetComponent<GravityObject>()) continue;
        // Nearer in the cabin stays nearer: the place's depth on the floor picks the spot in the band.
        const glm::vec3 p = rider->Position();
        const float placed = g->GetOrderedPosition(p, ZLayer::Idle, floor).z;
        // Maps floor depth to 0..1: z -14 (front) gives 0, z -7 gives 0.5, z 0 gives 1. Depths
        // outside that range are clamped, so a rider cannot leave the band.
        const float t = std::clamp((placed + kFarthestIdleDepth) / kFarthestIdleDepth, 0.0f, 1.0f);
        // With doors at z -4 and the cabin at z 0, a rider with t 0.5 lands at -4 + 4 * (0.25 +
        // 0.25) = -2; the band as a whole runs from -3 to -1.
        rider->SetPosition({p.x, p.y, doorZ + (cabinZ - doorZ) * (kRiderBandStart + kRiderBandWidth * t)});
    }
}

void CameraControll::SecondStage() {
    engine::Camera* cam = GetCamera();
    engine::TweenPosition* tween = m_Tween.Get();
    // With the camera or tween gone no callback would ever come, so the ride is ended here;
    // otherwise input would stay off.
    if (!cam || !tween) {
        EndOfRide();
        return;
    }
    // Starts from the camera's real position and keeps its x and z, so only the height changes.
    const glm::vec3 c = cam->Owner()->Position();
    tween->from = c;
    tween->to = {c.x, CameraHeight(m_CurrentFloor), c.z};
    tween->delay = 0;
    tween->duration = kRideDuration;
    const engine::Ref<CameraControll> self(this);
    tween->onFinished = [self] {
        if (CameraControll* s = self.Get()) s->EndOfRide();
    };
    tween->ResetToBeginning();
    tween->SetEnabled(true);
}

void CameraControll::EndOfRide() {
    // Cleared before the finishing step runs, so a ride started from that step counts as a new one
    // and gets its own hold.
    m_Riding = false;
    if (InputProcess* inputs = Inputs()) inputs->m_InputsEnabled = true;
    DeactivateUnneededFloors();
    // The step is moved out and the member emptied before the call. If it starts another ride,
    // SwitchFloor can store a new step without this function wiping it afterwards. The explicit
    // null is needed because a moved-from std::function has no guaranteed state.
    std::function<void()> finished = std::move(m_RideFinished);
    m_RideFinished = nullptr;
    if (finished) finished();
}

void CameraControll::StopRide() {
    // Stopped even when no camera ride is on: after a ride without a hold the camera arrives in
    // about 1 s, just as the cabin's own delay of 1 s runs out.
    if (engine::TweenLocalPosition* cabin = m_ElevatorCollider.Get()) cabin->SetEnabled(false);
    if (!m_Riding) return;
    if (engine::TweenPosition* tween = m_Tween.Get()) tween->SetEnabled(false);
    m_Riding = false;
    // Its doors were for the floor it was heading to; the caller opens the right ones.
    m_RideFinished = nullptr;
    if (InputProcess* inputs = Inputs()) inputs->m_InputsEnabled = true;
}

void CameraControll::FastElevatorSwitch(int floor) {
    // Checked before StopRide, so an invalid request leaves a running ride alone.
    if (!IsValidFloor(floor)) {
        engine::LogWarning("'" + Owner()->Path() + "': FastElevatorSwitch to floor " + std::to_string(floor) +
                           ", but there are " + std::to_string(m_FloorRects.size()) +
                           " floor rectangles; ignored");
        return;
    }
    // A ride cut short (Home, then a floor from the level select) must not go on afterwards: its tweens
    // would carry camera and cabin, with the riders, back to the old floor.
    StopRide();
    if (engine::Camera* cam = GetCamera()) {
        // Hide first, then show: when `floor` is already the current one, the reverse order would
        // leave its root inactive.
        DeactivateLastFloor(m_CurrentFloor);
        m_CurrentFloor = floor;
        ActivateCurrentFloor(floor);
        glm::vec3 p = cam->Owner()->Position();
        p.y = CameraHeight(floor);
        cam->Owner()->SetPosition(p);
    }
    PlayDoors(floor, true);
    if (engine::TweenLocalPosition* cabin = m_ElevatorCollider.Get()) {
        glm::vec3 lp = cabin->Owner()->LocalPosition();
        lp.y = CabinHeight(floor);
        cabin->Owner()->SetLocalPosition(lp);
        // The cabin jumps with whatever stands in it (back to the house from the level select).
        SeatRiders(floor);
    }
}

// A touch id that is not among the current touches falls back to the pointer position, as does -1.
glm::vec3 CameraControll::WorldPointUnder(int touchID) const {
    const engine::Camera* cam = m_Camera.Get();
    if (!cam) return glm::vec3(0);
    glm::vec2 screen = engine::Input::PointerPosition();
    if (touchID >= 0)
        for (const engine::Touch& t : engine::Input::Touches())
            if (t.fingerId == touchID) {
                screen = t.position;
                break;
            }
    return cam->ScreenToWorldPoint({screen.x, screen.y, 0});
}

void CameraControll::MoveCameraTowards(const glm::vec3& target, float maxStep) {
    engine::Camera* cam = m_Camera.Get();
    if (!cam) return;
    engine::SceneObject* o = cam->Owner();
    o->SetPosition(MoveTowards(o->Position(), target, maxStep));
}

void CameraControll::CameraProcess(bool down, bool hold, bool up, int touchID) {
    if (!m_EnabledMovement || !GetCamera()) return;
    InputProcess* inputs = Inputs();
    CharSelectionRefactor* panel = Panel();
    // A pointer over the open panel ends the swipe as well, so leaving the panel with the finger
    // still down does not resume it; a new press is needed.
    if (inputs && panel && panel->m_Opened && inputs->IsInGUIArea()) {
        m_WasDown = false;
        return;
    }
    if (down) {
        m_DragPowerList.clear();
        m_DragPower = 0;
        m_WasDown = true;
        // The world point grabbed by the finger. It stays fixed for the whole swipe.
        m_CameraStartPosition = WorldPointUnder(touchID);
    }
    if (hold && m_WasDown) {
        // Measured through the camera as it stands now, so the difference shrinks to 0 once the
        // grabbed point is back under the finger. A finger 2 units to the right of it sends the
        // camera 2 units to the left, and the house follows the finger.
        m_Diference = WorldPointUnder(touchID) - m_CameraStartPosition;
        m_Diference.y = m_Diference.z = 0;
        AddDragPower(std::abs(engine::Input::GetAxis("Mouse X")));
        m_DragPower = std::clamp(GetAvarageDragPower(), 0.0f, 1.0f);
        const glm::vec3 cam = m_Camera->Owner()->Position();
        const glm::vec3 target = LimitPosition(cam - m_Diference, true);
        // The step is a share of the remaining distance, so the camera eases in: at speed 10 and
        // 60 frames per second it covers a sixth per frame. On frames longer than 0.1 s
        // MoveTowards stops it at the target.
        MoveCameraTowards(target, Distance2D(cam, target) * m_MoveSpeed * engine::Time::DeltaTime());
    }
    // m_Diference and m_DragPower are kept on purpose: Update reads them for the glide.
    if (up) m_WasDown = false;
}

void CameraControll::Update() {
    // The glide after a flick.
    if (!m_EnabledMovement || m_WasDown || m_DragPower <= kGlideStop || !m_Camera) return;
    const glm::vec3 cam = m_Camera->Owner()->Position();
    // m_Diference no longer changes, so the goal stays the same offset ahead of the camera and the
    // falling strength alone slows the glide.
    const glm::vec3 p = cam - m_Diference;
    const glm::vec3 target = LimitPosition(p, false);
    const float d = Distance2D(cam, target);
    const float dt = engine::Time::DeltaTime();
    // Tests the unlimited goal, not the limited one, which would always be within range.
    if (IsOutOfScreen(p)) {
        // Overshot a limit: spring back at half the approach rate, keeping the strength.
        MoveCameraTowards(target, d * m_MoveSpeed * dt * 0.5f);
    } else {
        // Per frame, not per second, so the glide's length depends on the frame rate. From full
        // strength 1 it falls to the stop value after 33 frames.
        m_DragPower /= kGlideDecay;
        MoveCameraTowards(target, d * m_MoveSpeed * dt * m_DragPower);
    }
}

void CameraControll::ProcessDragToEgdes() {
    ProcessDragToEgdes(engine::Input::PointerPosition().x);
}

// On a screen 1500 px wide the band is 100 px: x 25 gives -0.75, x 1475 gives 0.75, and x 100 is
// already outside the band and gives 0.
float CameraControll::EdgePull(float screenX) const {
    const float w = (float)engine::Input::ScreenWidth();
    const float band = w * kEdgeBandFraction;
    // A screen width of 0 would otherwise divide by zero below.
    if (band <= 0) return 0;
    // A point past the edge (a mouse outside the window, a scripted touch off the screen) pulls no
    // harder than the edge itself: unbounded, a point 900 px out scrolled ten times the full speed.
    if (screenX < band) return -std::min(1.0f, 1 - screenX / band);
    if (screenX > w - band) return std::min(1.0f, 1 - (w - screenX) / band);
    return 0;
}

void CameraControll::ProcessDragToEgdes(float screenX) {
    if (!m_EnabledMovement || !GetCamera()) return;
    const float pull = EdgePull(screenX);
    if (pull == 0) return;
    // The targets only say which way: the limits turn them into the leftmost and rightmost view.
    const float w = (float)engine::Input::ScreenWidth();
    // Pixels and world units are mixed safely only because min and max guarantee a point at or
    // beyond the limit. With the default limits of 18 and a 1500 px screen the goals are -18 and
    // 1500, which LimitPosition pulls back to the outermost views.
    const float targetX = pull < 0 ? std::min(0.0f, m_MinX) : std::max(w, m_MaxX);
    const glm::vec3 cam = m_Camera->Owner()->Position();
    const glm::vec3 target = LimitPosition({targetX, cam.y, -10}, false);
    // Unlike the swipe, the speed does not depend on the distance: full pull at m_MoveSpeed 10
    // scrolls about 3.3 units per second, half pull half of that.
    MoveCameraTowards(target, std::abs(pull) * m_MoveSpeed * engine::Time::DeltaTime() / 3);
}

// With limits of -18 and 18 and a half width of 8, x -15 becomes -10, or -11 when soft with an
// offset of 1. If the view is wider than the whole range, the second test has the last word and
// the view is pinned to the right limit.
glm::vec3 CameraControll::LimitPosition(glm::vec3 pos, bool soft) const {
    const float hw = HalfWidth();
    const float o = soft ? m_SoftOffset : 0.0f;
    if (pos.x - hw + o < m_MinX) pos.x = m_MinX + hw - o;
    if (pos.x + hw - o > m_MaxX) pos.x = m_MaxX - hw + o;
    return pos;
}

// Uses the hard limits, so a view left in the soft margin by a swipe counts as outside and gets
// pulled back by Update.
bool CameraControll::IsOutOfScreen(glm::vec3 pos) const {
    const float hw = HalfWidth();
    return pos.x - hw < m_MinX || pos.x + hw > m_MaxX;
}

void CameraControll::AddDragPower(float value) {
    // Keeps the newest 29 values and makes room for one more. Erasing a range, not a single entry,
    // also cuts down a list that was longer to begin with.
    if (m_DragPowerList.size() >= kDragHistory)
        m_DragPowerList.erase(m_DragPowerList.begin(), m_DragPowerList.end() - (kDragHistory - 1));
    m_DragPowerList.push_back(value);
}

float CameraControll::GetAvarageDragPower() const {
    if (m_DragPowerList.empty()) return 0;
    float sum = 0;
    for (float v : m_DragPowerList)
        sum += v;
    // Divides by the values actually collected, so a short flick is not diluted: 0.3, 0.6 and 0.9
    // give 0.6, not a thirtieth of their sum.
    return sum / (float)m_DragPowerList.size();
}

void CameraControll::ActivateCurrentFloor(int num) {
    if (engine::SceneObject* o = FloorObject(num))
        o->SetActive(true);
    else
        WarnOnce(this, "floor root " + std::to_string(num),
                 "'" + Owner()->Path() + "': m_FloorObjects has no root for floor " + std::to_string(num));
}

void CameraControll::DeactivateLastFloor(int num) {
    if (engine::SceneObject* o = FloorObject(num)) o->SetActive(false);
}

// Also clears floors that a ride switched on only to pass them.
void CameraControll::DeactivateUnneededFloors() {
    for (int i = 0; i < (int)m_FloorObjects.size(); ++i)
        if (engine::SceneObject* o = m_FloorObjects[i].Get()) o->SetActive(i == m_CurrentFloor);
}

void CameraControll::SetFloorSide(bool right) {
    // May run before Init has found the camera, so it looks for it by name under the grandparent.
    // No limits are applied to the new x.
    if (!m_Camera) {
        const engine::SceneObject* grand = Owner()->Parent() ? Owner()->Parent()->Parent() : nullptr;
        if (engine::SceneObject* o = FindChildOnce(grand, "Main Camera"))
            m_Camera = o->GetComponent<engine::Camera>();
    }
    engine::Camera* cam = m_Camera.Get();
    if (!cam) return;
    glm::vec3 lp = cam->Owner()->LocalPosition();
    lp.x = right ? kFloorSideX : -kFloorSideX;
    cam->Owner()->SetLocalPosition(lp);
}

engine::Rect CameraControll::GetCurrentFloorRect() const {
    return IsValidFloor(m_CurrentFloor) ? m_FloorRects[m_CurrentFloor] : engine::Rect{};
}

engine::SceneObject* CameraControll::GetCurrentFloorObject() const {
    // Null when the floor has no root; callers have to check.
    return FloorObject(m_CurrentFloor);
}

// ---- CameraAlign ---------------------------------------------------------------------------------

void CameraAlign::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_OffsetX);
    KIVO_FIELD(v, m_OffsetY);
    KIVO_FIELD(v, m_Position);
    KIVO_FIELD(v, m_Transform);
    KIVO_FIELD(v, m_Camera);
    KIVO_FIELD(v, m_AllignType);
}

void CameraAlign::Start() {
    // Taken once for its z; x and y are overwritten as the camera moves, depending on the
    // alignment type.
    m_Position = Owner()->Position();
    m_Transform = Owner();
    if (engine::Camera* main = engine::Camera::Main()) m_Camera = main->Owner();
}

void CameraAlign::Update() {
    engine::Camera* main = engine::Camera::Main();
    CameraControll* control = App::_Instance ? App::_Instance->m_Camera.Get() : nullptr;
    if (!main || !control || !control->m_EnabledMovement) return;
    // Start may have run before a main camera was enabled, so the reference is filled in here when
    // still empty.
    if (!m_Camera) m_Camera = main->Owner();
    const glm::vec3 cam = m_Camera->Position();
    if (m_AllignType == AllignType::X || m_AllignType == AllignType::All) m_Position.x = cam.x + m_OffsetX;
    if (m_AllignType == AllignType::Y || m_AllignType == AllignType::All) m_Position.y = cam.y + m_OffsetY;
    const engine::Rect r = control->GetCurrentFloorRect();
    // Applies to every alignment type, also to Y, where x otherwise stays as it was at the start.
    // For a floor from x -18 with width 36, an x of 20 becomes 18. During a ride the limits are
    // already those of the destination.
    m_Position.x = std::min(std::max(m_Position.x, r.x), r.x + r.width);
    // m_Position keeps the z the object started with.
    Owner()->SetPosition(m_Position);
}

// ---- TweenCameraRect -----------------------------------------------------------------------------

TweenCameraRect* TweenCameraRect::Begin(engine::SceneObject* go, float duration, const engine::Rect& to,
                                        const engine::Rect& from) {
    TweenCameraRect* t = engine::Tween::Begin<TweenCameraRect>(go, duration);
    if (!t) return nullptr;
    t->from = from;
    t->to = to;
    // Nothing is left to animate, so the end state is sampled directly and the tween switched off.
    // This must follow the assignment of `to`, which the sample reads.
    if (duration <= 0) {
        t->Sample(1, true);
        t->SetEnabled(false);
    }
    return t;
}

void TweenCameraRect::Fields(engine::FieldVisitor& v) {
    Tween::Fields(v);
    KIVO_FIELD(v, from);
    KIVO_FIELD(v, to);
}

void TweenCameraRect::OnUpdate(float f, bool) {
    if (!m_CachedCamera) m_CachedCamera = Owner()->GetComponent<engine::Camera>();
    engine::Camera* cam = m_CachedCamera.Get();
    if (!cam) return;
    // Blends each component on its own; factor 0 gives exactly `from` and 1 exactly `to`. A width
    // going from 1 to 0.5 is 0.875 at factor 0.25.
    cam->m_Rect = {from.x * (1 - f) + to.x * f, from.y * (1 - f) + to.y * f,
                   from.width * (1 - f) + to.width * f, from.height * (1 - f) + to.height * f};
}

} // namespace kivo
