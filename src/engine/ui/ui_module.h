#pragma once
// The UI's part of the frame: lays the canvases out, routes each finger to the top-most UI element
// under it (pointer-down, pointer-up, click, drag, scroll), tells the world which touches the UI
// took, feeds typed text to the focused text field, and draws the canvases over the world.
#include <SDL.h>

#include <map>
#include <string_view>
#include <vector>

#include <glm/mat3x3.hpp>

#include "engine/core/world.h"
#include "engine/render/render_module.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Graphic;
class GfxDevice;

class UIModule : public WorldModule {
public:
    /// After input devices and game modules, before the renderer (1000) runs the overlays.
    static constexpr int kOrder = 900;
    /// Screen pixels a finger moves before a press turns into a drag (and clicks no more).
    static constexpr float kDragThresholdPixels = 10.0f;
    /// Order of the UI among the renderer's overlays.
    static constexpr int kOverlayOrder = 0;

    static UIModule& Of(World& w) { return *w.GetOrAddModule<UIModule>(); }

    /// Previews this frame's touch list (the world builds the same one right after the modules'
    /// ReadInput) and routes it, so the game's Update already sees which touches the UI took.
    void ReadInput(World& w) override;
    /// Lays the canvases out after the game's updates.
    void AfterUpdate(World& w) override;
    /// Hooks the canvases into the renderer's overlays (once there is a renderer).
    void Render(World& w) override;
    void OnSceneClear(World& w) override;
    int Order() const override { return kOrder; }

    /// Routes one frame's touches and sets InputState::pointerOverUI / fingersOverUI. A finger is
    /// over the UI while it is over a raycast target, and for its whole life when it went down on one.
    void ProcessTouches(World& w, const std::vector<Touch>& touches);
    /// Draws every canvas of the world onto the current target, lowest sorting order first.
    void Draw(GfxDevice& gfx);
    /// Lays every canvas out now.
    void LayoutAll();

    /// The object of the top-most raycast target at a screen point (pixels, bottom-left origin),
    /// or null. Lays out and looks at the canvases as they are now.
    SceneObject* Raycast(glm::vec2 screen);
    bool IsOverUI(glm::vec2 screen) { return Raycast(screen) != nullptr; }

    // ---- keyboard and wheel --------------------------------------------------------------------
    /// Takes text input, Backspace and Enter for the focused field, and the mouse wheel for scroll
    /// areas. True when the event was used (the app then need not pass it on).
    bool HandleSdlEvent(const SDL_Event& e);
    void SubmitText(std::string_view utf8);
    void SubmitBackspace();
    void SubmitEnter();
    /// A wheel turn at a screen point; true when a scroll area took it.
    bool SubmitScroll(glm::vec2 screen, glm::vec2 delta);

    InputField* FocusedField() const;
    /// Moves the focus (the field losing it ends its editing).
    void SetFocus(InputField* field);

    // ---- canvases ------------------------------------------------------------------------------
    void RegisterCanvas(Canvas* c);
    void UnregisterCanvas(Canvas* c);
    /// Enabled outermost canvases, by sorting order (ties in the order they were enabled).
    std::vector<Canvas*> RootCanvases() const;

private:
    struct Target {
        Graphic* graphic;
        glm::mat3 screenToLocal;
        bool clipped;
        Rect clip; // screen pixels
    };
    struct PointerState {
        Ref<SceneObject> press;
        Ref<SceneObject> drag;
        glm::vec2 pressPosition{0};
        bool eligibleForClick = false;
        bool dragging = false;
        bool beganOnUI = false;
        bool seen = false;
    };
    void BuildTargets();
    /// Raycast against the targets of the last BuildTargets.
    SceneObject* HitTarget(glm::vec2 screen) const;
    void Release(PointerState& st, PointerEventData& data, SceneObject* hit, bool click);

    World* m_World = nullptr;
    std::vector<Canvas*> m_Canvases;
    std::vector<Target> m_Targets;
    std::map<int, PointerState> m_Pointers;
    Ref<InputField> m_Focused;
    OverlayHandle m_Overlay;
    uint32_t m_Epoch = 0; // bumped by each scene clear
    bool m_HoverValid = false;
    bool m_HoverOver = false;
    glm::vec2 m_HoverPosition{0};
};

/// The first object from `start` up the parent chain with an active component taking `type`.
SceneObject* FindEventHandler(SceneObject* start, PointerEventType type);
/// Sends `type` to every active component of `o` taking it; false when none does.
bool ExecuteEvent(SceneObject* o, PointerEventType type, PointerEventData& data);
/// FindEventHandler, then ExecuteEvent; returns the object that took it.
SceneObject* ExecuteHierarchy(SceneObject* start, PointerEventType type, PointerEventData& data);

} // namespace engine
