#include "game/interaction/input_process.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "game/characters/char_selection.h"
#include "game/characters/character_zones.h"
#include "game/core/app.h"

namespace kivo {

KIVO_COMPONENT(InputProcess);

namespace {

CharSelectionRefactor* Panel() {
    return App::_Instance ? App::_Instance->m_CharSelectionR.Get() : nullptr;
}

CameraControll* CameraService() {
    return App::_Instance ? App::_Instance->m_Camera.Get() : nullptr;
}

engine::Camera* MainCamera() {
    if (engine::Camera* c = engine::Camera::Main()) return c;
    CameraControll* cam = CameraService();
    return cam ? cam->GetCamera() : nullptr;
}

glm::vec3 ScreenPoint(const engine::Touch& t) {
    return {t.position.x, t.position.y, 0};
}

// A finger on something that only answers taps (a bell, a squeaky toy) still swipes the view.
bool HoldsTheView(const std::vector<engine::Ref<InteractableObject>>& held) {
    return std::any_of(held.begin(), held.end(), [](const engine::Ref<InteractableObject>& c) {
        const InteractableObject* p = c.Get();
        return p && !p->OnlyAnswersTaps();
    });
}

} // namespace

engine::SceneObject* InputProcess::TouchTarget(engine::SceneObject* hit) {
    if (!hit) return nullptr;
    Character* owner = nullptr;
    for (InteractableObject* c : hit->GetComponents<InteractableObject>()) {
        auto* zone = dynamic_cast<CharacterTrigger*>(c);
        // The mouth's zones are the doll's too.
        if (!zone && (dynamic_cast<MouthOpen*>(c) || dynamic_cast<FillableMouth*>(c))) continue;
        // Something of its own to touch (a mounted prop, a hat stand): the touch is its.
        if (!zone) return hit;
        if (!owner) owner = zone->m_Parent.Get();
    }
    // A zone's doll is set at the doll's start-up; before that (or for a bare trigger in the rig)
    // the nearest doll above it owns it.
    for (engine::SceneObject* p = hit->Parent(); p && !owner; p = p->Parent())
        owner = p->GetComponent<Character>();
    return owner ? owner->Owner() : hit;
}

void InputProcess::Fields(engine::FieldVisitor& v) {
    MainComponent::Fields(v);
    KIVO_FIELD(v, m_InputsEnabled);
    KIVO_FIELD(v, m_MousePos);
    KIVO_FIELD(v, m_CurrentObject);
    KIVO_FIELD(v, down);
    KIVO_FIELD(v, hold);
    KIVO_FIELD(v, up);
}

void InputProcess::EnsureSlots() {
    m_Components.resize(kSlots);
    m_MousePos.resize(kSlots, glm::vec3(0));
    m_CurrentObject.resize(kSlots);
    down.resize(kSlots, false);
    hold.resize(kSlots, false);
    up.resize(kSlots, false);
    m_DragLogged.resize(kSlots, false);
}

void InputProcess::Start() {
    m_Components.assign(kSlots, {});
    EnsureSlots();
}

void InputProcess::Update() {
    if (!m_InputsEnabled) return;
    EnsureSlots();
    CaptureMouseStates();
    if (CharSelectionRefactor* panel = Panel()) panel->CameraProcess(down[0], hold[0], up[0]);
    CameraControll* cam = CameraService();
    // The edge scroll follows the finger that holds a dragged thing (not the first finger down, which
    // may be resting anywhere), once a frame: the finger deepest in an edge band leads.
    int edgeFinger = -1;
    float edgePull = 0;
    for (int i = 0; i < kSlots; ++i) {
        if (IsHolding(i) && HoldsTheView(m_Components[size_t(i)])) {
            // Once per drag: written every frame it buried everything else in the log.
            if (!m_DragLogged[i]) engine::LogWarning("拖拽！！");
            m_DragLogged[i] = true;
            const float pull = cam ? std::abs(cam->EdgePull(m_MousePos[size_t(i)].x)) : 0.0f;
            if (pull > edgePull) {
                edgeFinger = i;
                edgePull = pull;
            }
        } else {
            m_DragLogged[i] = false;
            if (cam) cam->CameraProcess(down[i], hold[i], up[i], i);
        }
    }
    if (cam && edgeFinger >= 0) cam->ProcessDragToEgdes(m_MousePos[size_t(edgeFinger)].x);
}

void InputProcess::OnDisable() {
    ReleaseAll();
}

bool InputProcess::IsHolding(int slot) const {
    if (!IsSlot(slot) || slot >= (int)m_Components.size()) return false;
    for (const auto& c : m_Components[slot])
        if (c) return true;
    return false;
}

std::vector<InteractableObject*> InputProcess::LiveComponents(int slot) const {
    std::vector<InteractableObject*> out;
    if (slot >= (int)m_Components.size()) return out;
    for (const auto& c : m_Components[slot])
        if (InteractableObject* p = c.Get()) out.push_back(p);
    return out;
}

void InputProcess::Capture(const engine::Touch& t) {
    const int slot = t.fingerId;
    m_MousePos[slot] = ScreenPoint(t);
    down[slot] = t.phase == engine::TouchPhase::Began;
    hold[slot] = t.phase == engine::TouchPhase::Moved || t.phase == engine::TouchPhase::Stationary;
    up[slot] = t.phase == engine::TouchPhase::Ended;
}

void InputProcess::ForgetVanished(const std::vector<engine::Touch>& touches) {
    for (int i = 0; i < kSlots; ++i) {
        const bool present = std::any_of(touches.begin(), touches.end(),
                                         [i](const engine::Touch& t) { return t.fingerId == i; });
        if (present) continue;
        // Its up was never seen (the list was reset, or it ended while we slept): let go here.
        down[i] = hold[i] = up[i] = false;
        if (IsHolding(i)) MouseUp(i);
    }
}

void InputProcess::CaptureMouseStates() {
    EnsureSlots();
    // A copy: actions may hand touches over (ForceObjectDown), which reads the list again.
    const std::vector<engine::Touch> touches = engine::Input::Touches();
    if (engine::Input::IsPointerOverUI()) {
        // Over a UI element the world is frozen: nothing new starts and nothing moves, the flags
        // stay. Only a finger that ends is let go, wherever it ends, or its object would hang on.
        for (const engine::Touch& t : touches) {
            if (!IsSlot(t.fingerId)) continue;
            if (t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled) continue;
            Capture(t);
            MouseUp(t.fingerId);
        }
        return;
    }
    ForgetVanished(touches);
    for (const engine::Touch& t : touches) {
        const int slot = t.fingerId;
        if (!IsSlot(slot)) continue;
        Capture(t);
        switch (t.phase) {
        case engine::TouchPhase::Began:
            MouseDown(slot);
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Canceled:
            MouseUp(slot);
            break;
        case engine::TouchPhase::Moved:
        case engine::TouchPhase::Stationary:
            MouseHold(slot);
            break;
        }
    }
}

bool InputProcess::MouseDown(int slot) {
    if (!IsSlot(slot)) return false;
    EnsureSlots();
    engine::Camera* camera = MainCamera();
    CharSelectionRefactor* panel = Panel();
    if (panel && panel->m_Opened && panel->m_Camera && IsInGUIArea()) camera = panel->m_Camera.Get();
    if (!camera) return false;
    m_Ray = camera->ScreenPointToRay(m_MousePos[slot]);
    // Take areas that are no touchable thing of their own (a tray's) sit on the "Ignore Raycast" layer,
    // so that what lies behind them can still be picked up.
    m_Hit = engine::Physics2D::GetRayIntersection(m_Ray.origin, m_Ray.direction, engine::kInfinity,
                                                  engine::LayerMask::kDefaultRaycastLayers);
    engine::SceneObject* hitObject = TouchTarget(m_Hit.Object());
    m_Hit = {}; // the collider pointer is valid for this call only
    if (!hitObject) return false;
    m_CurrentObject[slot] = hitObject;
    const std::vector<InteractableObject*> comps = hitObject->GetComponents<InteractableObject>();
    m_Components[slot].assign(comps.begin(), comps.end());
    if (comps.empty()) {
        m_CurrentObject[slot] = nullptr;
        return false;
    }
    const glm::vec3 pos = m_MousePos[slot];
    for (InteractableObject* c : LiveComponents(slot))
        if (c->Enabled()) c->ActionDown(pos);
    return true;
}

bool InputProcess::MouseHold(int slot) {
    if (!IsSlot(slot)) return false;
    EnsureSlots();
    if (!m_CurrentObject[slot] || m_Components[slot].empty()) return false;
    const glm::vec3 pos = m_MousePos[slot];
    for (InteractableObject* c : LiveComponents(slot))
        if (c->Enabled()) c->ActionStay(pos);
    return true;
}

bool InputProcess::MouseUp(int slot) {
    if (!IsSlot(slot)) return false;
    EnsureSlots();
    if (m_CurrentObject[slot] && !m_Components[slot].empty()) {
        const glm::vec3 pos = m_MousePos[slot];
        for (InteractableObject* c : LiveComponents(slot))
            if (c->Enabled()) c->ActionUp(pos);
    }
    m_Components[slot].clear();
    m_CurrentObject[slot] = nullptr;
    return false;
}

bool InputProcess::IsInGUIArea() const {
    const auto& touches = engine::Input::Touches();
    const glm::vec2 p = touches.empty() ? engine::Input::PointerPosition() : touches.back().position;
    return p.y / (float)engine::Input::ScreenHeight() < kGUIAreaHeight;
}

bool InputProcess::IsInGUIArea(const glm::vec3& world, bool inGUI) const {
    engine::Camera* camera = nullptr;
    if (inGUI) {
        if (CharSelectionRefactor* panel = Panel()) camera = panel->m_Camera.Get();
    } else {
        camera = MainCamera();
    }
    if (!camera) return false;
    return camera->WorldToScreenPoint(world).y / (float)engine::Input::ScreenHeight() < kGUIAreaHeight;
}

int InputProcess::GetDraggID(const engine::SceneObject* g) const {
    engine::Camera* camera = MainCamera();
    if (!camera || !g) return 0;
    const auto& touches = engine::Input::Touches();
    for (int i = 0; i < (int)touches.size(); ++i) {
        const engine::Ray ray = camera->ScreenPointToRay(ScreenPoint(touches[i]));
        const engine::RaycastHit2D hit = engine::Physics2D::GetRayIntersection(
            ray.origin, ray.direction, engine::kInfinity, engine::LayerMask::kDefaultRaycastLayers);
        if (hit && TouchTarget(hit.Object()) == g) return i;
    }
    return 0;
}

void InputProcess::ForceObjectDown(engine::SceneObject* g, const engine::SceneObject* from) {
    EnsureSlots();
    const auto& touches = engine::Input::Touches();
    if (touches.empty()) return;
    // The finger that holds the giver hands over; with several fingers down the latest one may be
    // holding something else, which would then be dropped from its finger and stay pressed.
    int slot = touches.back().fingerId;
    for (int i = 0; i < kSlots; ++i) {
        const engine::SceneObject* held = m_CurrentObject[size_t(i)].Get();
        if (held && (held == from || held == g)) {
            slot = i;
            break;
        }
    }
    if (!IsSlot(slot)) return;
    // A receiver that hands over from inside its own action would otherwise be called again, and
    // hand over again, without end.
    if (!m_Forcing) {
        m_Forcing = true;
        CaptureMouseStates();
        m_Forcing = false;
    }
    m_CurrentObject[slot] = g;
    m_Components[slot].clear();
    if (!g) return;
    for (InteractableObject* c : g->GetComponents<InteractableObject>())
        m_Components[slot].emplace_back(c);
    const glm::vec3 pos = m_MousePos[slot];
    for (InteractableObject* c : LiveComponents(slot))
        if (c->Enabled()) c->ActionDown(pos);
}

void InputProcess::ForceUpAll() {
    EnsureSlots();
    const std::vector<engine::Touch> touches = engine::Input::Touches();
    for (const engine::Touch& t : touches) {
        const int slot = t.fingerId;
        if (!IsSlot(slot)) continue;
        m_MousePos[slot] = ScreenPoint(t);
        down[slot] = hold[slot] = up[slot] = false;
        MouseUp(slot);
    }
    ReleaseAll();
}

void InputProcess::ReleaseAll() {
    EnsureSlots();
    for (int i = 0; i < kSlots; ++i) {
        down[i] = hold[i] = up[i] = false;
        const engine::SceneObject* held = m_CurrentObject[i].Get();
        if (held && held->IsDestroying()) {
            // Going with the scene: nothing to drop, only the slot to empty.
            m_Components[i].clear();
            m_CurrentObject[i] = nullptr;
        } else if (held || IsHolding(i)) {
            MouseUp(i);
        }
    }
}

void InputProcess::ReleaseAllInHouse() {
    if (App* app = App::_Instance)
        if (InputProcess* inputs = app->m_Inputs.Get()) inputs->ReleaseAll();
}

} // namespace kivo
