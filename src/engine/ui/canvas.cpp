/*
 * Turns the screen size into canvas units, enters enabled canvases in the world's UIModule, and
 * combines the canvas groups on and above an object. The scale comes from the height alone, and
 * CanvasRect divides both screen sides by it. Nothing is cached: sizes and group states are worked
 * out afresh at each call.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/ui_module.h"

namespace engine {

KIVO_COMPONENT(Canvas);
KIVO_COMPONENT(CanvasGroup);

void Canvas::Fields(FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_SortingOrder);
    KIVO_FIELD(v, m_ReferenceHeight);
}

glm::vec2 Canvas::ScreenSize() const {
    World* w = GetWorld();
    if (!w) w = World::Current();
    if (!w) return {1280, 720};
    const InputState& in = w->GetInput();
    // At least 1 pixel a side keeps ScaleFactor above zero, which CanvasRect divides by.
    return {std::max(1, in.screenWidth), std::max(1, in.screenHeight)};
}

float Canvas::ScaleFactor() const {
    const float ref = m_ReferenceHeight > 1.0f ? m_ReferenceHeight : kReferenceHeight;
    return ScreenSize().y / ref;
}

// At 1280 by 720 with reference height 700, the scale is about 1.029 and the rect about 1244.4 by
// 700, starting near (-622.2, -350).
Rect Canvas::CanvasRect() const {
    const glm::vec2 size = ScreenSize() / ScaleFactor();
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

bool Canvas::IsRootCanvas() const {
    if (!Owner()) return true;
    for (SceneObject* p = Owner()->Parent(); p; p = p->Parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::OnEnable() {
    if (World* w = GetWorld()) w->GetOrAddModule<UIModule>()->RegisterCanvas(this);
}

void Canvas::OnDisable() {
    if (World* w = GetWorld())
        if (auto* ui = w->GetModule<UIModule>()) ui->UnregisterCanvas(this);
}

void CanvasGroup::Fields(FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Alpha);
    KIVO_FIELD(v, m_Interactable);
    KIVO_FIELD(v, m_BlocksRaycasts);
    KIVO_FIELD(v, m_IgnoreParentGroups);
}

void CanvasGroup::SetAlpha(float a) {
    m_Alpha = std::clamp(a, 0.0f, 1.0f);
}

GroupState GroupStateOf(const SceneObject* o) {
    GroupState s;
    for (; o; o = o->Parent()) {
        bool stop = false;
        for (auto& c : o->Components()) {
            auto* g = dynamic_cast<CanvasGroup*>(c.get());
            if (!g || !g->Enabled()) continue;
            s.alpha *= g->Alpha();
            s.interactable = s.interactable && g->Interactable();
            s.blocksRaycasts = s.blocksRaycasts && g->BlocksRaycasts();
            stop = stop || g->IgnoreParentGroups();
        }
        // Tested after the object's whole component list, so groups beside the stopping one still
        // count; a disabled group neither counts nor stops the walk.
        if (stop) break;
    }
    return s;
}

} // namespace engine
