#pragma once
// The finish rule of the game's tweens that take a finished callback: the callback runs, then the
// tween component leaves its object, unless the callback began the same tween again (a second fall
// started from the first fall's landing must keep running).
#include <cstdint>
#include <functional>

#include "engine/tween/tween.h"

namespace kivo {

/// Bumps `beginSerial` (a member of `tween` counting its game Begins) and installs `callback`
/// followed by the removal as the tween's finished callback.
void FinishThenRemove(engine::Tween& tween, uint32_t& beginSerial, std::function<void()> callback);

/// Applies the end of `tween` at once and switches it off (a Begin with a duration of 0 or less),
/// then runs its finished callback, if any, right away: a landing or chained step is never lost.
void EndNow(engine::Tween& tween);

/// The begin shared by the tweens that start from the property's current value: restart the tween
/// of kind T on `go`, from = its current value, to = `target`; a duration of 0 or less ends at once.
template <class T, class V> T* BeginFromCurrent(engine::SceneObject* go, float duration, const V& target) {
    auto* t = engine::Tween::Begin<T>(go, duration);
    if (!t) return nullptr;
    t->from = t->Value();
    t->to = target;
    if (duration <= 0) EndNow(*t);
    return t;
}

} // namespace kivo
