#include "game/tweens/tween_finish.h"

#include "engine/core/handle.h"

namespace kivo {

void FinishThenRemove(engine::Tween& tween, uint32_t& beginSerial, std::function<void()> callback) {
    const uint32_t serial = ++beginSerial;
    const engine::Handle handle = tween.GetHandle();
    uint32_t* serialOf = &beginSerial; // read only while the handle resolves, so while the tween lives
    tween.onFinished = [handle, serial, serialOf, cb = std::move(callback)] {
        if (cb) cb();
        auto* self = dynamic_cast<engine::Tween*>(engine::ResolveHandle(handle));
        if (!self || self->IsDestroying()) return;
        // Begun again (ours or the engine's Begin), reset or turned by the callback: a new pass runs.
        if (*serialOf != serial) return;
        const bool atEnd =
            (self->TweenFactor() == 1 && self->Direction() == engine::TweenDirection::Forward) ||
            (self->TweenFactor() == 0 && self->Direction() == engine::TweenDirection::Reverse);
        if (!atEnd) return;
        engine::Destroy(self);
    };
}

void EndNow(engine::Tween& tween) {
    tween.SetTweenFactor(1);
    tween.Sample(1, true);
    tween.SetEnabled(false);
    // A copy: the callback may begin this tween again, which replaces it.
    if (std::function<void()> finished = tween.onFinished) finished();
}

} // namespace kivo
