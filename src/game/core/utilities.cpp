/*
 * Provides delayed switching off and destruction, callbacks on enable, an on-screen frame-rate
 * label and thin forwarding to the engine's particle functions. The two delay components share one
 * pattern: Start launches a routine that waits m_Delay seconds and then acts on the owner. ShowFPS
 * finds or builds its label in OnCreate; its Update then smooths the frame time, derives both
 * figures from it and rewrites the text.
 */
#include "game/core/utilities.h"

#include <cstdio>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace kivo {

// ---- DeactivateAfterDelay --------------------------------------------------------------------------

void DeactivateAfterDelay::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Delay);
}

void DeactivateAfterDelay::Deactivate() {
    Owner()->SetActive(false);
}

void DeactivateAfterDelay::Start() {
    StartRoutine(Run());
}

engine::Routine DeactivateAfterDelay::Run() {
    co_await engine::WaitForSeconds(m_Delay);
    Deactivate();
}

// ---- DestroyAfterDelay -----------------------------------------------------------------------------

void DestroyAfterDelay::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Delay);
}

void DestroyAfterDelay::Start() {
    StartRoutine(Run());
}

engine::Routine DestroyAfterDelay::Run() {
    co_await engine::WaitForSeconds(m_Delay);
    engine::Destroy(Owner());
}

// ---- ActionOnEnable / ActionOnUpdate ---------------------------------------------------------------

void ActionOnEnable::ManualCall() {
    // Calling an empty std::function throws std::bad_function_call, so an unset action has to be
    // skipped.
    if (m_Action) m_Action();
}

void ActionOnEnable::OnEnable() {
    ManualCall();
}

void ActionOnUpdate::OnEnable() {
    if (m_Action) m_Action();
}

// ---- ShowFPS ---------------------------------------------------------------------------------------

namespace {
// The label's size and font in screen pixels (converted to canvas units for the screen at hand).
constexpr float kLabelWidth = 100;
constexpr float kLabelHeight = 30;
constexpr float kFontPixels = 12;
// High enough to sit above the game's own canvases.
constexpr int kOverlaySortingOrder = 30000;
} // namespace

void ShowFPS::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_DeltaTime);
    KIVO_FIELD(v, m_MiliSec);
    KIVO_FIELD(v, m_FPS);
}

// For example, 16.67 and 60 give "16.7 ms (60 fps)". snprintf cuts the text at 63 characters
// instead of overrunning buf.
std::string ShowFPS::Format(float miliSec, float fps) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)", miliSec, fps);
    return buf;
}

void ShowFPS::OnCreate() {
    // A clone or a loaded scene already carries the label.
    if (engine::SceneObject* existing = Owner()->Find("FPS Canvas/Label")) {
        m_Canvas = Owner()->Find("FPS Canvas");
        m_Label = existing->GetComponent<engine::Text>();
        // An object at that path without a Text leaves m_Label null, so execution falls through
        // and a new canvas and label are built.
        if (m_Label) return;
    }
    engine::World* w = GetWorld();
    engine::SceneObject* canvasObj = w->CreateObject("FPS Canvas", Owner());
    canvasObj->AddComponent<engine::Canvas>()->SetSortingOrder(kOverlaySortingOrder);
    engine::SceneObject* labelObj = w->CreateObject("Label", canvasObj);
    auto* rt = engine::RectTransform::Of(labelObj);
    // Anchors and pivot at (0, 1) pin the label's top-left corner to that of the canvas, so a new
    // size extends it right and down.
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0, 1});
    rt->SetAnchoredPosition({0, 0});
    auto* label = labelObj->AddComponent<engine::Text>();
    label->SetColor(engine::Color(1, 0, 0, 1));
    label->SetAlignment(engine::TextAnchor::UpperLeft);
    label->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
    m_Canvas = canvasObj;
    m_Label = label;
}

void ShowFPS::Update() {
    const float scale = engine::Time::TimeScale();
    // Dividing by the time scale recovers real time: at scale 0.5 a 16 ms frame arrives as 8 ms
    // and becomes 16 again. At scale 0 the division is impossible, so the unscaled time is used.
    const float frame = scale > 0 ? engine::Time::DeltaTime() / scale : engine::Time::UnscaledDeltaTime();
    // Moves the average a tenth of the way to the new value. From 0, steady 20 ms frames give 2,
    // 3.8, then 5.42 ms, so the reading needs some frames to settle.
    m_DeltaTime += (frame - m_DeltaTime) * 0.1f;
    m_MiliSec = m_DeltaTime * 1000.0f;
    m_FPS = m_DeltaTime > 0 ? 1.0f / m_DeltaTime : 0.0f;

    engine::Text* label = m_Label.Get();
    if (!label) return;
    auto* canvas = m_Canvas ? m_Canvas->GetComponent<engine::Canvas>() : nullptr;
    const float screenHeight = canvas ? canvas->ScreenSize().y : 0;
    if (canvas && screenHeight != m_ScreenHeight) {
        // Fixed pixel size whatever the canvas scale.
        m_ScreenHeight = screenHeight;
        // A scale factor of 2 gives 0.5 units per pixel: the label becomes 50 x 15 units and the
        // font int(6.5) = 6. Adding 0.5 rounds to the nearest size, and the lower limit of 1 keeps
        // a large factor from giving 0.
        const float unitsPerPixel = 1.0f / canvas->ScaleFactor();
        engine::RectTransform::Of(label->Owner())
            ->SetSizeDelta({kLabelWidth * unitsPerPixel, kLabelHeight * unitsPerPixel});
        label->SetFontSize(std::max(1, int(kFontPixels * unitsPerPixel + 0.5f)));
    }
    label->SetText(Format(m_MiliSec, m_FPS));
}

// ---- Extensions ------------------------------------------------------------------------------------

void Extensions::EnableEmission(engine::ParticleSystem* ps, bool value) {
    engine::SetEmissionEnabled(ps, value);
}

void Extensions::SetStartColor(engine::ParticleSystem* ps, const engine::Color& color) {
    engine::SetStartColor(ps, color);
}

void Extensions::SetStartSize(engine::ParticleSystem* ps, float min, float max) {
    engine::SetStartSize(ps, min, max);
}

void Extensions::SetOptimizedSprite(engine::SpriteRenderer*, const std::shared_ptr<engine::Sprite>&) {}

KIVO_COMPONENT(DeactivateAfterDelay);
KIVO_COMPONENT(DestroyAfterDelay);
KIVO_COMPONENT(ActionOnEnable);
KIVO_COMPONENT(ActionOnUpdate);
KIVO_COMPONENT(ShowFPS);

} // namespace kivo
