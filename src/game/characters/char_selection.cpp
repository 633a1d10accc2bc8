/*
 * Runs the sliding strip in which dolls wait outside the house, and keeps the dolls in the house
 * at separate depths. Opening or closing moves the strip camera, the buttons and the main camera
 * together, and a countdown closes the strip when nobody uses it. The order of m_CharactersInGUI
 * decides the slots: moving a doll in or out changes the list, and Update then slides the others
 * to their places and sorts the list as the last doll is dragged along. Scrolling goes through
 * CameraProcess, and Update carries on the fling after the finger lifts. Lists are cleared of
 * destroyed dolls before their entries are used.
 */
#include "game/characters/char_selection.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numeric>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/tween/tween_transform.h"
#include "engine/ui/button.h"
#include "game/characters/ui_tip.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/services/ad_manager.h"

namespace kivo {
KIVO_COMPONENT(CharSelectionRefactor);
KIVO_COMPONENT(CharRepositioning);

namespace {

// The Rig paths are looked up from the strip's own object, the GUI paths from the App's object.
// They have to match the scene's names, or Start leaves the part unset.
constexpr const char* kRigPath = "Rig";
constexpr const char* kCameraPath = "Rig/Camera";
constexpr const char* kButtonPath = "GUI/Selection/Button";
constexpr const char* kUpPath = "GUI/Up";
constexpr const char* kDownPath = "GUI/Down";
constexpr const char* kTipPath = "GUI/Selection/Button/Tip";

bool Same(const engine::Ref<Character>& a, const Character* b) {
    return a.Get() == b;
}

// Leaves z out, so a difference in depth does not speed up scrolling.
float Distance2D(const glm::vec3& a, const glm::vec3& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

void ShowNativeAdvert(bool show) {
    engine::Log(std::string("ShowYuanSheng ") + (show ? "true" : "false"));
    // The host's answer is its own business: whatever goes wrong there must not take the button down.
    try {
        // A function set in StripBridge replaces the AdManager call; the two never both run.
        if (StripBridge::ShowYuanSheng)
            StripBridge::ShowYuanSheng(show);
        else
            AdManager::instance().ShowYuanSheng(show);
    } catch (const std::exception& e) {
        engine::LogWarning(std::string("ShowYuanSheng failed: ") + e.what());
    } catch (...) {
        engine::LogWarning("ShowYuanSheng failed");
    }
}

void CharSelectionRefactor::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_LastChar);
    KIVO_FIELD(v, m_NeedToMakeSpace);
    KIVO_FIELD(v, m_CharacterPlacementSpace);
    KIVO_FIELD(v, m_ButtonEnabled);
    KIVO_FIELD(v, m_Opened);
    KIVO_FIELD(v, m_TimerToClose);
    KIVO_FIELD(v, m_CharactersInGUI);
    KIVO_FIELD(v, m_CameraTransform);
    KIVO_FIELD(v, m_Camera);
    KIVO_FIELD(v, m_Parent);
    KIVO_FIELD(v, m_InGUIBefore);
    KIVO_FIELD(v, m_MinX);
    KIVO_FIELD(v, m_MaxX);
    KIVO_FIELD(v, m_CameraRatio);
    KIVO_FIELD(v, m_CameraStartPosition);
    KIVO_FIELD(v, m_Diference);
    KIVO_FIELD(v, m_MoveSpeed);
    KIVO_FIELD(v, m_WasPressed);
    KIVO_FIELD(v, m_DragPower);
    KIVO_FIELD(v, m_DragPowerList);
    KIVO_FIELD(v, m_CameraTween);
    KIVO_FIELD(v, m_OpenedHeight);
    KIVO_FIELD(v, m_ClosedHeight);
    KIVO_FIELD(v, m_ButtonTween);
    KIVO_FIELD(v, m_UpTween);
    KIVO_FIELD(v, m_DownTween);
}

void CharSelectionRefactor::OnEnable() {
    // The first strip enabled stays the instance. OnDestroy clears it only if it is this one, so a
    // second strip going away does not unset the first.
    if (!Instance) Instance = this;
}

void CharSelectionRefactor::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void CharSelectionRefactor::Start() {
    const int h = engine::Input::ScreenHeight();
    // Width over height, so that LimitPosition can turn the camera's half height into a half
    // width: 1920 by 1080 gives about 1.78. A height of 0 gives 1 rather than a division by zero.
    m_CameraRatio = h > 0 ? (float)engine::Input::ScreenWidth() / (float)h : 1.0f;
    // A strip put together in code (tests) may hand its parts over directly; the scene's win.
    if (engine::SceneObject* rig = Owner()->Find(kRigPath)) m_Parent = rig;
    if (engine::SceneObject* cam = Owner()->Find(kCameraPath)) {
        m_CameraTransform = cam;
        if (auto* c = cam->GetComponent<engine::Camera>()) m_Camera = c;
        if (auto* t = cam->GetComponent<TweenPositionY_NoOrder>()) m_CameraTween = t;
    }
    if (App* app = App::_Instance) {
        const engine::SceneObject* root = app->Owner();
        if (auto* t = root->Find(kButtonPath))
            m_ButtonTween = t->GetComponent<engine::TweenAnchoredPosition>();
        if (auto* t = root->Find(kUpPath)) m_UpTween = t->GetComponent<engine::TweenAnchoredPosition>();
        if (auto* t = root->Find(kDownPath)) m_DownTween = t->GetComponent<engine::TweenAnchoredPosition>();
        if (engine::SceneObject* button = root->Find(kButtonPath))
            if (auto* b = button->GetComponent<engine::Button>()) {
                // The button can outlive the strip or the root, so the listener holds Refs and
                // looks the tip up at each click. The tip is told of the click before the panel
                // moves.
                const engine::Ref<CharSelectionRefactor> self(this);
                const engine::Ref<engine::SceneObject> rootRef(const_cast<engine::SceneObject*>(root));
                b->OnClick().AddListener([self, rootRef] {
                    if (engine::SceneObject* r = rootRef.Get())
                        if (engine::SceneObject* tip = r->Find(kTipPath))
                            if (auto* t = tip->GetComponent<UITip>()) t->SetClicked();
                    if (CharSelectionRefactor* s = self.Get()) s->TogglePanel();
                });
            }
    }
    // The loop below uses each entry without a null test, so dead ones have to go first.
    DropDestroyed();
    for (size_t i = 0; i < m_CharactersInGUI.size(); ++i) {
        Character* c = m_CharactersInGUI[i].Get();
        // A doll that starts in the strip waits there as one taken in: no fall, no depth ordering.
        c->m_InGUI = true;
        c->m_CanOrderWhileDragging = false;
        c->EnableGravity(false);
        c->EnableOrder(false);
        engine::SceneObject* o = c->Owner();
        // Parented before the position and scale are set, because both are local and would mean
        // something else under another parent.
        if (engine::SceneObject* rig = m_Parent.Get(); rig && o->Parent() != rig) o->SetParent(rig);
        o->SetLocalPosition(SlotPosition(i));
        o->SetLocalScale(glm::vec3(kStripScale));
    }
    // The view starts inside the scroll limits, whatever the screen's shape.
    if (engine::SceneObject* cam = m_CameraTransform.Get()) cam->SetPosition(LimitPosition(cam->Position()));
}

// Local to the rig, evenly spaced to the right: with a spacing of 2, index 3 lies 6 beyond
// kSlotStartX.
glm::vec3 CharSelectionRefactor::SlotPosition(size_t index) const {
    return {kSlotStartX + m_CharacterPlacementSpace * float(index), kSlotY, 0};
}

void CharSelectionRefactor::DropDestroyed() {
    std::erase_if(m_CharactersInGUI, [](const engine::Ref<Character>& c) { return !c || c->IsDestroying(); });
    // Cleared as well, since Update would otherwise keep sorting on behalf of a doll that is going
    // away.
    if (m_LastChar && m_LastChar->IsDestroying()) m_LastChar = nullptr;
}

// ---- opening and closing ---------------------------------------------------------------------------

void CharSelectionRefactor::TogglePanel() {
    // The flag flips first because TweenCamera reads it to choose its direction. Both ways restart
    // the countdown, so a strip just opened has its full time. Opening hides the native ad;
    // closing makes no ad call.
    m_Opened = !m_Opened;
    TweenCamera();
    TweenButton(m_Opened);
    TweenMainCamera(m_Opened);
    m_TimerToClose = kAutoCloseSeconds;
    if (m_Opened) ShowNativeAdvert(false);
}

void CharSelectionRefactor::TweenCamera() {
    TweenPositionY_NoOrder* tween = m_CameraTween.Get();
    engine::SceneObject* rig = m_Parent.Get();
    // The rig has to be active before the slide in, while on closing it stays active until the
    // slide out has ended. Without a tween there is nothing to wait for and it goes off at once.
    if (m_Opened && rig) rig->SetActive(true);
    if (!tween) {
        WarnOnce(this, "no strip camera tween",
                 "'" + Owner()->Path() +
                     "': no TweenPositionY_NoOrder on \"Rig/Camera\"; the strip does not slide");
        if (!m_Opened && rig) rig->SetActive(false);
        return;
    }
    tween->from = m_Opened ? m_ClosedHeight : m_OpenedHeight;
    tween->to = m_Opened ? m_OpenedHeight : m_ClosedHeight;
    tween->style = engine::TweenStyle::Once;
    // The tween is reused for both directions, so callbacks of the previous run are dropped; one
    // left from closing has no place in an opening.
    tween->ClearOnFinished();
    tween->onFinished = nullptr;
    if (!m_Opened) {
        const engine::Ref<CharSelectionRefactor> self(this);
        tween->onFinished = [self] {
            // Opened again while it slid away: the strip stays.
            CharSelectionRefactor* s = self.Get();
            if (s && !s->m_Opened)
                if (engine::SceneObject* r = s->m_Parent.Get()) r->SetActive(false);
        };
    }
    tween->SetDirection(engine::TweenDirection::Forward);
    tween->ResetToBeginning();
    tween->PlayForward();
}

void CharSelectionRefactor::RunTween(engine::TweenAnchoredPosition* tween, glm::vec3 from, glm::vec3 to) {
    // A button missing from the scene leaves its tween null, and the rest of the panel still
    // moves.
    if (!tween) return;
    tween->from = from;
    tween->to = to;
    tween->SetDirection(engine::TweenDirection::Forward);
    tween->ResetToBeginning();
    tween->PlayForward();
}

void CharSelectionRefactor::TweenButton(bool opened) {
    // A disabled button leaves sideways while it changes height: it starts at kButtonX and ends at
    // -kButtonX. The Up and Down buttons keep their x and move only in height.
    const float x = m_ButtonEnabled ? kButtonX : -kButtonX;
    if (opened) {
        RunTween(m_ButtonTween.Get(), {kButtonX, kButtonClosedY, 0}, {x, kButtonOpenedY, 0});
        RunTween(m_UpTween.Get(), {kLiftButtonsX, kUpClosedY, 0}, {kLiftButtonsX, kUpOpenedY, 0});
        RunTween(m_DownTween.Get(), {kLiftButtonsX, kDownClosedY, 0}, {kLiftButtonsX, kDownOpenedY, 0});
    } else {
        RunTween(m_ButtonTween.Get(), {kButtonX, kButtonOpenedY, 0}, {x, kButtonClosedY, 0});
        RunTween(m_UpTween.Get(), {kLiftButtonsX, kUpOpenedY, 0}, {kLiftButtonsX, kUpClosedY, 0});
        RunTween(m_DownTween.Get(), {kLiftButtonsX, kDownOpenedY, 0}, {kLiftButtonsX, kDownClosedY, 0});
    }
}

void CharSelectionRefactor::TweenMainCamera(bool opened) {
    App* app = App::_Instance;
    CameraControll* cc = app ? app->m_Camera.Get() : nullptr;
    engine::Camera* cam = cc ? cc->GetCamera() : engine::Camera::Main();
    if (!cc || !cam) return;
    const int floor = cc->m_CurrentFloor;
    // Without a valid floor there is no rectangle to aim at, so the main camera stays where it is.
    if (floor < 0 || floor >= (int)cc->m_FloorRects.size()) return;
    engine::TweenPosition* tween = cc->m_Tween.Get();
    if (!tween) tween = cam->Owner()->GetComponent<engine::TweenPosition>();
    if (!tween) return;
    const glm::vec3 p = cam->Owner()->Position();
    // Half the view's height above the floor rectangle's y, so the lower edge of the view rests on
    // that y: y 10 and an orthographic size of 5 put the camera at 15. Opening aims
    // kMainCameraDrop below that, and closing returns to it; x and z are kept.
    const float y = cc->m_FloorRects[size_t(floor)].y + cam->m_OrthographicSize;
    const glm::vec3 high{p.x, y, p.z};
    const glm::vec3 low{p.x, y - kMainCameraDrop, p.z};
    tween->worldSpace = true;
    tween->style = engine::TweenStyle::Once;
    tween->duration = kMainCameraSeconds;
    tween->delay = 0;
    // From where the view is: a second press before the first slide ended (or a strip closed by a
    // floor switch) turns the view round instead of making it jump.
    tween->from = p;
    tween->to = opened ? low : high;
    tween->SetDirection(engine::TweenDirection::Forward);
    tween->ResetToBeginning();
    tween->PlayForward();
}

void CharSelectionRefactor::EnableButton(bool value) {
    // Repeated calls with the same value must not replay the slide. The stored flag also tells
    // TweenButton on which side the button should end.
    if (m_ButtonEnabled == value) return;
    m_ButtonEnabled = value;
    if (value)
        RunTween(m_ButtonTween.Get(), {-kButtonX, kButtonClosedY, 0}, {kButtonX, kButtonClosedY, 0});
    else
        RunTween(m_ButtonTween.Get(), {kButtonX, kButtonClosedY, 0}, {-kButtonX, kButtonClosedY, 0});
}

// ---- the frame -------------------------------------------------------------------------------------

void CharSelectionRefactor::Update() {
    // While closed, the countdown, the fling and the slot movement all stand still.
    if (!m_Opened) return;
    DropDestroyed();
    const float dt = engine::Time::DeltaTime();
    // A doll under a finger keeps the strip open however long it is held.
    for (const engine::Ref<Character>& c : m_CharactersInGUI)
        if (c->m_Pressed) m_TimerToClose = kAutoCloseSeconds;
    m_TimerToClose -= dt;
    if (m_TimerToClose <= 0) {
        TogglePanel();
        return;
    }
    // The fling repeats the last drag's shift with a shrinking strength: m_DragPower is divided by
    // kFlingDecay each frame until it is no longer above kFlingStop. A finger that is down stops
    // it, so the two never move the camera together.
    if (!m_WasPressed && m_DragPower > kFlingStop)
        if (engine::SceneObject* cam = m_CameraTransform.Get()) {
            const glm::vec3 p = cam->Position();
            const glm::vec3 target = LimitPosition(p - m_Diference);
            MoveCameraTowards(target, Distance2D(p, target) * m_MoveSpeed * dt * m_DragPower);
            m_DragPower /= kFlingDecay;
        }
    if (m_NeedToMakeSpace) {
        for (size_t i = 0; i < m_CharactersInGUI.size(); ++i) {
            Character* c = m_CharactersInGUI[i].Get();
            // The doll under the finger goes where the finger takes it; the others make room.
            if (c->m_Pressed) continue;
            engine::SceneObject* o = c->Owner();
            const glm::vec3 slot = SlotPosition(i);
            const glm::vec3 d = slot - o->LocalPosition();
            const float len = glm::length(d);
            const float step = kSlotSpeed * dt;
            // Moves at constant speed and lands exactly: with 0.5 to go and a step of 0.2, the
            // doll moves 0.2, then 0.2, then takes the slot. A length of 0 takes the first branch
            // too, so there is no division by zero.
            o->SetLocalPosition(len <= step ? slot : o->LocalPosition() + d / len * step);
        }
        // Sorting again each frame lets the doll last taken in change places while it is dragged
        // past others; their new slots take effect on the next frame.
        if (m_LastChar) FindPosition(m_LastChar.Get(), glm::vec3(0));
    }
}

// Keeps the view's edges, not just its centre, inside the range, which is worked out anew because
// the number of dolls changes. With a right limit of 20 and a half width of 5, x stays between 5
// and 15, so 18 becomes 15. With a right limit of 8 the view is wider than the range and x is 5.
// Only x is changed.
glm::vec3 CharSelectionRefactor::LimitPosition(glm::vec3 p) {
    m_MinX = 0;
    m_MaxX = m_CharacterPlacementSpace * float(m_CharactersInGUI.size()) + kScrollMargin;
    const engine::Camera* cam = m_Camera.Get();
    const float h = (cam ? cam->m_OrthographicSize : 0) * m_CameraRatio;
    if (p.x - h < m_MinX) p.x = m_MinX + h;
    // With few dolls the whole range fits the view: it stays at the left limit.
    if (m_MaxX - m_MinX < 2 * h)
        p.x = m_MinX + h;
    else if (p.x + h > m_MaxX)
        p.x = m_MaxX - h;
    return p;
}

void CharSelectionRefactor::MoveCameraTowards(const glm::vec3& target, float maxStep) {
    engine::SceneObject* cam = m_CameraTransform.Get();
    if (!cam) return;
    const glm::vec3 p = cam->Position();
    const glm::vec3 d = target - p;
    const float len = glm::length(d);
    // Never goes past the target; the test for 0 keeps the division valid when the camera is
    // already there.
    cam->SetPosition(len <= maxStep || len == 0 ? target : p + d / len * maxStep);
}

glm::vec3 CharSelectionRefactor::PointerWorld() const {
    const engine::Camera* cam = m_Camera.Get();
    if (!cam) return glm::vec3(0);
    const auto& touches = engine::Input::Touches();
    // The first touch goes before the pointer. Without a camera the result is the origin.
    const glm::vec2 s = touches.empty() ? engine::Input::PointerPosition() : touches.front().position;
    return cam->ScreenToWorldPoint({s.x, s.y, 0});
}

void CharSelectionRefactor::CameraProcess(bool down, bool hold, bool up) {
    const InputProcess* inputs = App::_Instance ? App::_Instance->m_Inputs.Get() : nullptr;
    const bool inArea = inputs && inputs->IsInGUIArea();
    if (down) {
        // A closed strip is not there to scroll.
        if (!inArea || !m_Opened) {
            m_WasPressed = false;
            return;
        }
        // A new press stops a fling that is still running and remembers the world point that was
        // grabbed.
        m_DragPowerList.clear();
        m_DragPower = 0;
        m_CameraStartPosition = PointerWorld();
        m_WasPressed = true;
    }
    if (up) {
        m_WasPressed = false;
        // The average of the recent moves becomes the fling's strength, at most 1: moves of 0.2,
        // 0.4 and 0.9 give 0.5. With no moves recorded it is 0, so a release that belongs to no
        // scroll gives no fling.
        const float sum = std::accumulate(m_DragPowerList.begin(), m_DragPowerList.end(), 0.0f);
        m_DragPower =
            std::clamp(sum / float(m_DragPowerList.empty() ? 1 : m_DragPowerList.size()), 0.0f, 1.0f);
        m_DragPowerList.clear();
    }
    if (!hold || !m_WasPressed) return;
    if (!inArea) {
        // Marks that the finger left the area. On its return the grabbed point is taken anew; with
        // the old one the view would jump by the distance covered outside.
        m_InGUIBefore = false;
        return;
    }
    if (!m_InGUIBefore) {
        m_CameraStartPosition = PointerWorld();
        m_InGUIBefore = true;
    }
    const float move = std::abs(engine::Input::GetAxis("Mouse X"));
    if (m_DragPowerList.size() < kFlingWindow) {
        m_DragPowerList.push_back(move);
    } else {
        // Keeps the last kFlingWindow moves by dropping the oldest, so the fling follows the end
        // of the drag and not its start.
        std::shift_left(m_DragPowerList.begin(), m_DragPowerList.end(), 1);
        m_DragPowerList.back() = move;
    }
    m_TimerToClose = kAutoCloseSeconds;
    // How far the pointer has moved from the grabbed world point. The camera goes the opposite way
    // to bring that point back under the finger: grabbed at x 4 and now over x 5, it heads 1 to
    // the left. The step grows with the distance left, which smooths the motion.
    m_Diference = {PointerWorld().x - m_CameraStartPosition.x, 0, 0};
    if (engine::SceneObject* cam = m_CameraTransform.Get()) {
        const glm::vec3 p = cam->Position();
        const glm::vec3 target = LimitPosition(p - m_Diference);
        MoveCameraTowards(target, Distance2D(p, target) * m_MoveSpeed * engine::Time::DeltaTime());
    }
}

// ---- dolls in and out ------------------------------------------------------------------------------

void CharSelectionRefactor::ScaleTo(Character* character, float scale) {
    if (auto* t = engine::TweenScale::Begin(character->Owner(), kScaleSeconds, glm::vec3(scale)))
        t->method = engine::TweenMethod::EaseInOut;
}

// The position argument is not used; the doll stays where the finger has it. The floor number and
// the parent are set together so that they agree, and without a camera controller both are left as
// they were.
void CharSelectionRefactor::MoveCharactersToGame(Character* character, const glm::vec3&) {
    if (!character) return;
    if (App* app = App::_Instance)
        if (CameraControll* cam = app->m_Camera.Get()) {
            character->SetFloor(cam->m_CurrentFloor);
            if (engine::SceneObject* floor = cam->GetCurrentFloorObject())
                character->Owner()->SetParent(floor);
        }
    character->m_StartDragOffset.z = 0;
    character->EnableGravity(true);
    character->EnableOrder(true);
    character->m_InGUI = false;
    character->m_CanOrderWhileDragging = true;
    // Taking the doll out shifts the later indices down by one, and Update then closes the gap.
    // m_LastChar is cleared because there is no longer a strip doll to sort for.
    std::erase_if(m_CharactersInGUI,
                  [character](const engine::Ref<Character>& c) { return Same(c, character); });
    m_NeedToMakeSpace = true;
    m_LastChar = nullptr;
    ScaleTo(character, kHouseScale);
}

void CharSelectionRefactor::MoveCharacterToGUI(Character* character, const glm::vec3&) {
    if (!character) return;
    // The reverse of MoveCharactersToGame: gravity and ordering go off, since a doll in the strip
    // is placed by its slot.
    if (engine::SceneObject* rig = m_Parent.Get()) character->Owner()->SetParent(rig);
    character->m_StartDragOffset.z = 0;
    character->EnableGravity(false);
    character->EnableOrder(false);
    character->m_InGUI = true;
    character->m_CanOrderWhileDragging = false;
    // A doll listed twice would claim two slots and be pulled between them. A new one goes to the
    // end, and sorting in Update then finds its place.
    if (std::none_of(m_CharactersInGUI.begin(), m_CharactersInGUI.end(),
                     [character](const engine::Ref<Character>& c) { return Same(c, character); }))
        m_CharactersInGUI.emplace_back(character);
    m_LastChar = character;
    m_NeedToMakeSpace = true;
    // Events that were registered on the doll before it came in are dropped, so they do not run
    // when it is let go in the strip.
    character->RemoveAllEvents();
    ScaleTo(character, kStripScale);
}

// Uses neither argument: it sorts the whole list by world x. Dolls at 1, 3 and 5 with the first
// dragged to 4 become 3, 4, 5, so the dragged one now has index 1. Equal positions keep their
// order, which stops two dolls from swapping back and forth.
void CharSelectionRefactor::FindPosition(Character*, const glm::vec3&) {
    DropDestroyed();
    std::stable_sort(m_CharactersInGUI.begin(), m_CharactersInGUI.end(),
                     [](const engine::Ref<Character>& a, const engine::Ref<Character>& b) {
                         return a->Owner()->Position().x < b->Owner()->Position().x;
                     });
}

// ---- depth -----------------------------------------------------------------------------------------

void CharRepositioning::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Characters);
}

void CharRepositioning::RegisterCharacter(Character* character) {
    // Duplicates must stay out: RepositionCharacters would compare the doll with itself, find no
    // distance however often it moved, and never finish.
    if (character && std::find(m_Characters.begin(), m_Characters.end(), character) == m_Characters.end())
        m_Characters.emplace_back(character);
}

void CharRepositioning::RepositionCharacters() {
    std::erase_if(m_Characters, [](const engine::Ref<Character>& c) { return !c || c->IsDestroying(); });
    // A hair under the step, so that two dolls exactly one step apart count as apart.
    constexpr float kApart = kStep - 1e-4f;
    for (size_t i = 0; i < m_Characters.size(); ++i) {
        Character* a = m_Characters[i].Get();
        // Dolls in the strip neither move nor count as neighbours.
        if (a->m_InGUI) continue;
        // Each move starts the comparison over with every other doll, the first one included, so a doll
        // never ends at the depth of one it was already checked against.
        for (size_t j = 0; j < m_Characters.size(); ++j) {
            const Character* b = m_Characters[j].Get();
            if (j == i || b->m_InGUI) continue;
            glm::vec3 p = a->Owner()->Position();
            if (std::abs(p.z - b->Owner()->Position().z) < kApart) {
                // Only the doll being checked moves, one step at a time. With three dolls at depth
                // 0, the first goes to -1 step. The second meets the third at 0, then the first at
                // -1, and ends at -2. The third is then clear of both and stays at 0.
                p.z -= kStep;
                a->Owner()->SetPosition(p);
                // The loop's increment wraps this to 0, which restarts the comparison. It ends
                // because each move goes the same way and the number of dolls is finite.
                j = size_t(-1);
            }
        }
    }
}

} // namespace kivo
