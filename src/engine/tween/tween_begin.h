#pragma once
// The shared shape of the engine tweens' Begin: restart, take the current value as `from`, and with
// a duration of 0 or less apply the end at once and stop.
#include "engine/tween/tween.h"

namespace engine::detail {

// `prepare` runs after the restart and before `from` is read.
template <class T, class V, class Prepare = void (*)(T&)>
T* BeginWith(
    SceneObject* go, float duration, const V& target, Prepare prepare = [](T&) {}) {
    T* t = Tween::Begin<T>(go, duration);
    if (!t) return nullptr;
    prepare(*t);
    t->from = t->Value();
    t->to = target;
    if (duration <= 0) {
        t->Sample(1, true);
        t->SetEnabled(false);
    }
    return t;
}

} // namespace engine::detail
