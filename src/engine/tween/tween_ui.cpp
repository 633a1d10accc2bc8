/*
 * Tweens an anchored position and an image fill through the same path as the transform tweens:
 * BeginWith reads Value into `from`, and OnUpdate blends and calls SetValue. The target component
 * is looked up on each access and not stored, so it may be added or removed during a run.
 */
#include "engine/tween/tween_ui.h"

#include "engine/core/registry.h"
#include "engine/tween/tween_begin.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

glm::vec3 TweenAnchoredPosition::Value() const {
    auto* rt = GetComponent<RectTransform>();
    // Without a RectTransform the start reads as zero and SetValue does nothing, yet the tween
    // still runs and reports its end.
    return rt ? rt->AnchoredPosition3D() : glm::vec3(0);
}

void TweenAnchoredPosition::SetValue(const glm::vec3& p) {
    if (auto* rt = GetComponent<RectTransform>()) rt->SetAnchoredPosition3D(p);
}

TweenAnchoredPosition* TweenAnchoredPosition::Begin(SceneObject* go, float duration, const glm::vec3& pos) {
    return detail::BeginWith<TweenAnchoredPosition>(go, duration, pos);
}

void TweenAnchoredPosition::Fields(FieldVisitor& v) {
    Tween::Fields(v);
    KIVO_FIELD(v, from);
    KIVO_FIELD(v, to);
}

void TweenAnchoredPosition::OnUpdate(float factor, bool) {
    SetValue(from * (1 - factor) + to * factor);
}

float TweenFill::Value() const {
    auto* img = GetComponent<UIImage>();
    return img ? img->FillAmount() : 0.f;
}

void TweenFill::SetValue(float f) {
    if (auto* img = GetComponent<UIImage>()) img->SetFillAmount(f);
}

TweenFill* TweenFill::Begin(SceneObject* go, float duration, float fill) {
    return detail::BeginWith<TweenFill>(go, duration, fill);
}

void TweenFill::Fields(FieldVisitor& v) {
    Tween::Fields(v);
    KIVO_FIELD(v, from);
    KIVO_FIELD(v, to);
}

void TweenFill::OnUpdate(float factor, bool) {
    // Not clamped here: a curve or bounce can carry the value past `to`.
    SetValue(from * (1 - factor) + to * factor);
}

KIVO_COMPONENT(TweenAnchoredPosition);
KIVO_COMPONENT(TweenFill);

} // namespace engine
