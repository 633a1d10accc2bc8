/*
 * Routes touches, the wheel and typed text to UI components and draws their graphics, working over
 * the registered root canvases. Walk is the shared traversal: BuildTargets uses it to list hit
 * targets in drawing order, Draw uses it to paint, so both agree on transforms, groups and clips.
 * ProcessTouches lays out, builds the targets, then follows each finger through a PointerState
 * from press to release. Handlers may clear the scene in the middle of this; OnSceneClear raises
 * m_Epoch, and the routing code compares it before using its pointer states again.
 */
#include "engine/ui/ui_module.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/render/gfx.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// ---- event dispatch ------------------------------------------------------------------------------

namespace {
// PointerHandler is not a Component, hence the cross-cast. Inactive, disabled and dying components
// count as having no handler, so events climb past them to a parent.
PointerHandler* HandlerOf(Component* c, PointerEventType type) {
    auto* h = dynamic_cast<PointerHandler*>(c);
    if (!h || !c->IsActiveAndEnabled() || c->IsDestroying()) return nullptr;
    return (h->HandledEvents() & EventBit(type)) ? h : nullptr;
}
} // namespace

// The search begins with `start` itself. A null start, meaning nothing was hit, gives null.
SceneObject* FindEventHandler(SceneObject* start, PointerEventType type) {
    for (SceneObject* o = start; o; o = o->Parent())
        for (auto& c : o->Components())
            if (HandlerOf(c.get(), type)) return o;
    return nullptr;
}

bool ExecuteEvent(SceneObject* o, PointerEventType type, PointerEventData& data) {
    if (!o) return false;
    // A handler may add or remove components: go by handles taken before the first call.
    std::vector<Handle> handles;
    for (auto& c : o->Components())
        if (HandlerOf(c.get(), type)) handles.push_back(c->GetHandle());
    // Each component is resolved and asked again just before its call: one that an earlier handler
    // destroyed or disabled is skipped. The result still tells whether there was a handler at the
    // beginning.
    for (Handle h : handles) {
        auto* c = dynamic_cast<Component*>(ResolveHandle(h));
        if (PointerHandler* handler = c ? HandlerOf(c, type) : nullptr) handler->OnPointerEvent(type, data);
    }
    return !handles.empty();
}

SceneObject* ExecuteHierarchy(SceneObject* start, PointerEventType type, PointerEventData& data) {
    SceneObject* o = FindEventHandler(start, type);
    if (o) ExecuteEvent(o, type, data);
    return o;
}

// ---- walking the canvases ------------------------------------------------------------------------

namespace {

/// One visited object: its own space to canvas space (canvas units, lower-left origin).
struct WalkState {
    glm::mat4 toCanvas{1.0f};
    GroupState group;
    // No value means unclipped, while a rect of zero width or height means nothing can show.
    std::optional<Rect> clip; // screen pixels
};

// Rects that don't meet give a size of 0, not a negative one: x ranges 0..100 and 120..200 give x0
// = 120, x1 = 100 and width 0.
std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    const float x0 = std::max(a->xMin(), b.xMin()), y0 = std::max(a->yMin(), b.yMin());
    const float x1 = std::min(a->xMax(), b.xMax()), y1 = std::min(a->yMax(), b.yMax());
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The upright box around the four transformed corners. A rotated rect gets a box larger than
// itself: a 100 x 100 square turned by 45 degrees gives about 141 x 141, and a mask clips to that.
Rect ScreenBox(const glm::mat4& toScreen, const Rect& r) {
    const glm::vec2 local[4] = {
        {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const glm::vec2& p : local) {
        const glm::vec2 q(toScreen * glm::vec4(p, 0, 1));
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Visits parents before children and siblings by index, so what comes later lies on top. `scale`
// is screen pixels per canvas unit. An inactive object ends the walk of its whole branch.
template <class Visit>
void Walk(SceneObject* o, const WalkState& parent, bool isCanvas, float scale, Visit& visit) {
    if (!o->ActiveInHierarchy()) return;
    WalkState s = parent;
    // Only the root call passes isCanvas; a nested canvas is placed like any other child. The
    // shift brings the rect's lower-left corner to the origin: with a rect starting at (-400,
    // -300), that corner lands on (0, 0).
    if (isCanvas) {
        const Rect cr = o->GetComponent<Canvas>()->CanvasRect();
        s.toCanvas = glm::translate(glm::mat4(1.0f), glm::vec3(-cr.x, -cr.y, 0));
    } else {
        s.toCanvas = parent.toCanvas * LocalTrs(*o);
    }
    bool masks = false;
    for (auto& c : o->Components()) {
        if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->Enabled()) {
            // The reset must come before this group's own values are applied. Otherwise they
            // combine with the parents': alpha 0.5 inside 0.5 gives 0.25, and one false flag
            // switches off everything below.
            if (g->IgnoreParentGroups()) s.group = {};
            s.group.alpha *= g->Alpha();
            s.group.interactable = s.group.interactable && g->Interactable();
            s.group.blocksRaycasts = s.group.blocksRaycasts && g->BlocksRaycasts();
        } else if (dynamic_cast<Mask*>(c.get()) || dynamic_cast<RectMask2D*>(c.get())) {
            masks = masks || c->Enabled();
        }
    }
    // Clips only shrink on the way down, so the children can be skipped along with the object.
    if (s.clip && (s.clip->width <= 0 || s.clip->height <= 0)) return; // clipped away
    visit(o, s);
    // Done after the visit: a mask clips its children, while its own graphic is bound only by the
    // masks above it.
    if (masks)
        if (auto* rt = o->GetComponent<RectTransform>()) {
            const glm::mat4 toScreen = glm::scale(glm::mat4(1.0f), glm::vec3(scale, scale, 1)) * s.toCanvas;
            s.clip = Intersect(s.clip, ScreenBox(toScreen, rt->GetRect()));
        }
    for (int i = 0; i < o->ChildCount(); ++i)
        Walk(o->Child(i), s, false, scale, visit);
}

// Such a mask still clips its children; just the graphics on its own object go undrawn.
bool HidesOwnGraphic(const SceneObject* o) {
    auto* m = o->GetComponent<Mask>();
    return m && m->Enabled() && !m->ShowMaskGraphic();
}

} // namespace

void UIModule::RegisterCanvas(Canvas* c) {
    if (World* w = c->GetWorld()) m_World = w;
    // Registering twice keeps one entry. The order of registration matters, as it decides between
    // canvases of equal sorting order.
    if (std::find(m_Canvases.begin(), m_Canvases.end(), c) == m_Canvases.end()) m_Canvases.push_back(c);
}

void UIModule::UnregisterCanvas(Canvas* c) {
    std::erase(m_Canvases, c);
}

std::vector<Canvas*> UIModule::RootCanvases() const {
    std::vector<Canvas*> out;
    for (Canvas* c : m_Canvases)
        if (c->IsActiveAndEnabled() && c->IsRootCanvas()) out.push_back(c);
    // Ascending, so the highest order is drawn last and hit first. The stable sort keeps equal
    // orders in registration order.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
    return out;
}

void UIModule::LayoutAll() {
    for (Canvas* c : RootCanvases())
        LayoutRebuilder::LayoutBranch(c->Owner(), {});
}

// ---- raycasts ------------------------------------------------------------------------------------

void UIModule::BuildTargets() {
    m_Targets.clear();
    for (Canvas* canvas : RootCanvases()) {
        const float scale = canvas->ScaleFactor();
        auto visit = [&](SceneObject* o, const WalkState& s) {
            // Skips this object's graphics but not its children: a group further down that ignores
            // its parents may block raycasts again.
            if (!s.group.blocksRaycasts) return;
            for (auto& c : o->Components()) {
                auto* g = dynamic_cast<Graphic*>(c.get());
                if (!g || !g->Enabled() || !g->RaycastTarget()) continue;
                const glm::mat4 m = glm::scale(glm::mat4(1.0f), glm::vec3(scale, scale, 1)) * s.toCanvas;
                // The transform without z, as a 2D matrix: x axis, y axis, translation. Its
                // inverse takes a screen point to the graphic's own space: with scale 2 and offset
                // 100, screen x 140 becomes local x 20.
                const glm::mat3 flat(glm::vec3(m[0][0], m[0][1], 0), glm::vec3(m[1][0], m[1][1], 0),
                                     glm::vec3(m[3][0], m[3][1], 1));
                if (std::abs(glm::determinant(flat)) < 1e-9f) continue; // scaled flat: nothing to hit
                m_Targets.push_back({g, glm::inverse(flat), s.clip.has_value(), s.clip.value_or(Rect{})});
            }
        };
        Walk(canvas->Owner(), WalkState{}, true, scale, visit);
    }
}

// Lays out and rebuilds the targets first, so the answer fits the present state of the UI.
// HitTarget alone answers from the last BuildTargets.
SceneObject* UIModule::Raycast(glm::vec2 screen) {
    LayoutAll();
    BuildTargets();
    return HitTarget(screen);
}

SceneObject* UIModule::HitTarget(glm::vec2 screen) const {
    // Backwards through the drawing order, so the top-most graphic is asked first. One whose
    // HitTest refuses the point lets those beneath it be tried.
    for (auto it = m_Targets.rbegin(); it != m_Targets.rend(); ++it) {
        if (it->clipped && !(screen.x >= it->clip.xMin() && screen.x <= it->clip.xMax() &&
                             screen.y >= it->clip.yMin() && screen.y <= it->clip.yMax()))
            continue;
        const glm::vec3 local = it->screenToLocal * glm::vec3(screen, 1);
        if (it->graphic->HitTest({local.x, local.y})) return it->graphic->Owner();
    }
    return nullptr;
}

// ---- pointer routing -----------------------------------------------------------------------------

void UIModule::ReadInput(World& w) {
    m_World = &w;
    InputState& in = w.GetInput();
    // The world turns the tracker's events into the touch list right after this phase; a copy
    // gives the same list now.
    TouchTracker preview = in.tracker;
    std::vector<Touch> touches;
    preview.BeginFrame(touches);
    ProcessTouches(w, touches);
}

// Sends PointerUp, then perhaps PointerClick, then EndDrag; removing the state is left to the
// caller. `click` is false when the touch was cancelled or lost.
void UIModule::Release(PointerState& st, PointerEventData& data, SceneObject* hit, bool click) {
    // Copied first: a handler may clear the scene, and with it the pointer states.
    const Ref<SceneObject> pressRef = st.press, dragRef = st.drag;
    const bool eligible = st.eligibleForClick, dragging = st.dragging;
    const uint32_t epoch = m_Epoch;
    data.pointerPress = pressRef.Get();
    data.pointerDrag = dragRef.Get();
    data.pointerCurrentRaycast = hit;
    data.eligibleForClick = eligible;
    data.dragging = dragging;
    if (SceneObject* press = pressRef.Get()) {
        ExecuteEvent(press, PointerEventType::PointerUp, data);
        if (m_Epoch != epoch) return;
        // Resolved again because the PointerUp handler may have destroyed the object. A click
        // needs the release to lead to the same object: letting go over a child of the pressed
        // button climbs to that button and clicks, letting go over another button does not.
        press = pressRef.Get();
        if (press && click && eligible && press == FindEventHandler(hit, PointerEventType::PointerClick))
            ExecuteEvent(press, PointerEventType::PointerClick, data);
        if (m_Epoch != epoch) return;
    }
    if (dragging)
        if (SceneObject* drag = dragRef.Get()) ExecuteEvent(drag, PointerEventType::EndDrag, data);
}

void UIModule::ProcessTouches(World& w, const std::vector<Touch>& touches) {
    m_World = &w;
    InputState& in = w.GetInput();
    in.fingersOverUI.clear();
    in.pointerOverUI = false;
    // With fingers still held the routing goes on even without canvases, so that they get
    // released.
    if (m_Canvases.empty() && m_Pointers.empty()) return;
    LayoutAll();
    if (touches.empty() && m_Pointers.empty()) {
        // Only the mouse hovering: look again when it moved.
        if (!m_HoverValid || in.pointer != m_HoverPosition) {
            BuildTargets();
            m_HoverOver = HitTarget(in.pointer) != nullptr;
            m_HoverPosition = in.pointer;
            m_HoverValid = true;
        }
        in.pointerOverUI = m_HoverOver;
        return;
    }
    // Makes the next hover test the targets anew, even if the mouse has not moved since.
    m_HoverValid = false;
    BuildTargets();
    for (auto& [id, st] : m_Pointers)
        st.seen = false;
    // A handler that clears the scene (a scene load) ends this frame's routing.
    const uint32_t epoch = m_Epoch;
    // To be asked after each call that can run a handler, before `it`, `st` or the targets are
    // used: OnSceneClear empties the containers they belong to.
    auto cleared = [&] { return m_Epoch != epoch; };

    for (const Touch& t : touches) {
        SceneObject* hit = HitTarget(t.position);
        PointerEventData data;
        data.fingerId = t.fingerId;
        data.position = t.position;
        data.delta = t.deltaPosition;
        data.pointerCurrentRaycast = hit;
        auto it = m_Pointers.find(t.fingerId);

        if (t.phase == TouchPhase::Began) {
            if (it != m_Pointers.end()) { // lost its end: close it first
                Release(it->second, data, hit, false);
                if (cleared()) return;
                m_Pointers.erase(it);
            }
            PointerState& st = m_Pointers[t.fingerId];
            st.seen = true;
            st.pressPosition = t.position;
            st.beganOnUI = hit != nullptr;
            st.eligibleForClick = true;
            const Ref<SceneObject> hitRef = hit;
            // A press on the focused field or one of its children keeps the focus; a press
            // elsewhere, or on nothing, ends it.
            if (InputField* f = FocusedField())
                if (!hit || (hit != f->Owner() && !hit->IsChildOf(f->Owner()))) f->DeactivateInputField();
            if (cleared()) return;
            // Ending the input may have run callbacks that destroyed the object hit, so it is read
            // again through the Ref, as it is after PointerDown.
            hit = hitRef.Get();
            data.pointerCurrentRaycast = hit;
            data.pressPosition = t.position;
            data.eligibleForClick = true;
            SceneObject* press = ExecuteHierarchy(hit, PointerEventType::PointerDown, data);
            if (cleared()) return;
            hit = hitRef.Get();
            // Without a PointerDown handler the click handler becomes the press, so a component
            // that takes only clicks still gets them.
            if (!press) press = FindEventHandler(hit, PointerEventType::PointerClick);
            st.press = press;
            // The drag target is settled at the press and stays the same wherever the finger goes.
            // InitializePotentialDrag is sent at once, before it is known whether a drag will
            // follow.
            SceneObject* drag = FindEventHandler(hit, PointerEventType::Drag);
            st.drag = drag;
            data.pointerPress = press;
            data.pointerDrag = drag;
            if (drag) ExecuteEvent(drag, PointerEventType::InitializePotentialDrag, data);
            if (cleared()) return;
            // The new state was added after the first lookup; the common steps below need an
            // iterator to it.
            it = m_Pointers.find(t.fingerId);
        } else if (it != m_Pointers.end()) {
            PointerState& st = it->second;
            st.seen = true;
            data.pressPosition = st.pressPosition;
            if (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary) {
                SceneObject* drag = st.drag.Get();
                data.pointerPress = st.press.Get();
                data.pointerDrag = drag;
                data.eligibleForClick = st.eligibleForClick;
                // Measured from the press position, not per frame, so a slow drag adds up: 3 px
                // right and then 4 px up count as 5.
                if (drag && !st.dragging &&
                    glm::distance(t.position, st.pressPosition) >= kDragThresholdPixels) {
                    ExecuteEvent(drag, PointerEventType::BeginDrag, data);
                    if (cleared()) return;
                    st.dragging = true;
                    // An object that takes both press and drag keeps its press, and so can still
                    // get PointerUp and a click before EndDrag.
                    if (SceneObject* press = st.press.Get(); press && press != drag) {
                        // The drag takes over: the press ends without a click.
                        st.press = nullptr;
                        st.eligibleForClick = false;
                        data.pointerPress = nullptr;
                        ExecuteEvent(press, PointerEventType::PointerUp, data);
                        if (cleared()) return;
                    }
                    // The BeginDrag or PointerUp handlers may have destroyed the drag target.
                    drag = st.drag.Get();
                }
                data.dragging = st.dragging;
                // No Drag is sent while the finger rests. In the frame that crosses the threshold,
                // BeginDrag and Drag can both go out.
                if (st.dragging && drag && t.deltaPosition != glm::vec2(0)) {
                    ExecuteEvent(drag, PointerEventType::Drag, data);
                    if (cleared()) return;
                }
            }
        }

        // A finger that went down on the UI counts as over it until it ends, even after sliding
        // off.
        const bool taken = hit != nullptr || (it != m_Pointers.end() && it->second.beganOnUI);
        if (taken) in.fingersOverUI.push_back(t.fingerId);
        if (&t == &touches.front()) in.pointerOverUI = taken;

        if (it != m_Pointers.end() && (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)) {
            Release(it->second, data, hit, t.phase == TouchPhase::Ended);
            if (cleared()) return;
            m_Pointers.erase(it);
        }
    }

    // Fingers that vanished without an end (the tracker was reset) are let go.
    for (auto it = m_Pointers.begin(); it != m_Pointers.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        PointerEventData data;
        data.fingerId = it->first;
        Release(it->second, data, nullptr, false);
        if (cleared()) return;
        it = m_Pointers.erase(it);
    }
    // Without touches this point is reached only when held fingers had to be let go; the mouse
    // position then decides.
    if (touches.empty()) in.pointerOverUI = HitTarget(in.pointer) != nullptr;
}

void UIModule::AfterUpdate(World& w) {
    m_World = &w;
    LayoutAll();
}

void UIModule::Render(World& w) {
    m_World = &w;
    // The drawing callback is added once. While the world has no RenderModule, the next call tries
    // again.
    if (!m_Overlay)
        if (auto* rm = w.GetModule<RenderModule>())
            m_Overlay = rm->AddOverlay([this](GfxDevice& gfx) { Draw(gfx); }, kOverlayOrder);
}

void UIModule::OnSceneClear(World&) {
    // Pointers are dropped without PointerUp or EndDrag, and the focused field without being
    // deactivated. The canvas list stays: canvases leave it through UnregisterCanvas.
    ++m_Epoch;
    m_HoverValid = false;
    m_Pointers.clear();
    m_Targets.clear();
    m_Focused = nullptr;
}

// ---- keyboard and wheel --------------------------------------------------------------------------

InputField* UIModule::FocusedField() const {
    return m_Focused.Get();
}

void UIModule::SetFocus(InputField* field) {
    InputField* old = m_Focused.Get();
    // Switched before the old field is deactivated, so code run by that call already sees the new
    // focus. Setting the same field again deactivates nothing.
    m_Focused = field;
    if (old && old != field) old->DeactivateInputField();
}

void UIModule::SubmitText(std::string_view utf8) {
    if (InputField* f = FocusedField()) f->ProcessTextInput(utf8);
}
void UIModule::SubmitBackspace() {
    if (InputField* f = FocusedField()) f->ProcessBackspace();
}
void UIModule::SubmitEnter() {
    if (InputField* f = FocusedField()) f->ProcessSubmit();
}

bool UIModule::SubmitScroll(glm::vec2 screen, glm::vec2 delta) {
    PointerEventData data;
    data.position = screen;
    data.scrollDelta = delta;
    data.pointerCurrentRaycast = Raycast(screen);
    // False when neither the object hit nor a parent takes Scroll.
    return ExecuteHierarchy(data.pointerCurrentRaycast, PointerEventType::Scroll, data) != nullptr;
}

// True means the event was used up. Keys other than backspace and enter return false even while a
// field has the focus; typed characters arrive as SDL_TEXTINPUT.
bool UIModule::HandleSdlEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_TEXTINPUT:
        if (!FocusedField()) return false;
        SubmitText(e.text.text);
        return true;
    case SDL_KEYDOWN:
        if (!FocusedField()) return false;
        if (e.key.keysym.sym == SDLK_BACKSPACE) {
            SubmitBackspace();
            return true;
        }
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
            SubmitEnter();
            return true;
        }
        return false;
    case SDL_MOUSEWHEEL: {
        if (!m_World || e.wheel.which == SDL_TOUCH_MOUSEID) return false;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        glm::vec2 d((float)e.wheel.x, (float)e.wheel.y);
        // SDL reports flipped wheels with both signs reversed; negating restores the usual
        // direction.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) d = -d;
        // SDL counts y from the top, the UI from the bottom: at height 600, mouse y 100 becomes
        // 500.
        return SubmitScroll({(float)x, (float)(m_World->GetInput().screenHeight - y)}, d);
    }
    default:
        return false;
    }
}

// ---- drawing -------------------------------------------------------------------------------------

void UIModule::Draw(GfxDevice& gfx) {
    if (!m_World) return;
    const glm::ivec2 target = gfx.TargetSize();
    const InputState& in = m_World->GetInput();
    // The target can differ in size from the screen: 1600 px for a screen width of 800 gives 2.
    // The lower bound of 1 avoids dividing by zero.
    const float rx = (float)target.x / (float)std::max(1, in.screenWidth);
    const float ry = (float)target.y / (float)std::max(1, in.screenHeight);
    // Screen pixels (y up) to target pixels (y down).
    glm::mat4 toTarget(1.0f);
    // Gives y' = target.y - y * ry: with a 1200 px target and ry = 2, screen y 0 lands on 1200 and
    // 600 on 0.
    toTarget[0][0] = rx;
    toTarget[1][1] = -ry;
    toTarget[3][1] = (float)target.y;
    const std::optional<SDL_Rect> savedClip = gfx.ClipRect();
    std::optional<Rect> currentClip;
    std::optional<SDL_Rect> deviceClip;
    // Needed next to currentClip, whose empty value also stands for "unclipped" and so can't tell
    // that no clip has been set yet.
    bool clipSet = false;

    for (Canvas* canvas : RootCanvases()) {
        const float scale = canvas->ScaleFactor();
        const glm::mat4 toDevice = toTarget * glm::scale(glm::mat4(1.0f), glm::vec3(scale, scale, 1));
        auto visit = [&](SceneObject* o, const WalkState& s) {
            // Comes before the alpha test, so buttons in a fully transparent group keep their tint
            // up to date.
            for (auto& c : o->Components())
                if (auto* b = dynamic_cast<Button*>(c.get()); b && b->Enabled())
                    b->RefreshTint(s.group.interactable);
            // Leaves out this object only; a child group that ignores its parents can still be
            // visible.
            if (s.group.alpha <= 0) return;
            const bool hide = HidesOwnGraphic(o);
            bool any = false;
            for (auto& c : o->Components()) {
                auto* g = dynamic_cast<Graphic*>(c.get());
                if (!g || !g->Enabled() || hide) continue;
                // The clip is set at the first graphic to draw, and only when it differs from the
                // last one, so neighbours under one mask share a single call.
                if (!any) {
                    any = true;
                    if (!clipSet || currentClip != s.clip) {
                        if (s.clip) {
                            // Rounded outwards to keep partly covered pixels: 10.4 to 20.2 at rx =
                            // 1 becomes 10 to 21, width 11. The y edges trade places because the
                            // target counts downwards, so yMax gives the top.
                            const int x0 = (int)std::floor(s.clip->xMin() * rx);
                            const int x1 = (int)std::ceil(s.clip->xMax() * rx);
                            const int y0 = (int)std::floor(target.y - s.clip->yMax() * ry);
                            const int y1 = (int)std::ceil(target.y - s.clip->yMin() * ry);
                            deviceClip = SDL_Rect{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
                        } else {
                            deviceClip.reset();
                        }
                        gfx.SetClipRect(deviceClip);
                        currentClip = s.clip;
                        clipSet = true;
                    }
                }
                const UIDrawContext ctx(gfx, toDevice * s.toCanvas, scale * ry, s.group.alpha, deviceClip);
                g->Draw(ctx);
            }
        };
        Walk(canvas->Owner(), WalkState{}, true, scale, visit);
    }
    // Puts back the clip found on entry, for whatever draws next on this device.
    if (clipSet) gfx.SetClipRect(savedClip);
}

} // namespace engine
