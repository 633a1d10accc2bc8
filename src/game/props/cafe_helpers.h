#pragma once
// Small helpers the cafe's machine files share; not part of any machine's interface.
#include <random>

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_transform.h"
#include "game/core/sound_manager.h"
#include "game/props/cafe_machines.h"

namespace kivo::cafe_detail {

inline engine::RandomStream& MachineStream() {
    static engine::RandomStream rng("cafe machines", engine::RandomStream::Unseeded::Entropy);
    return rng;
}

inline float Uniform(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(MachineStream().Engine());
}

inline void PlaySound(SoundType type) {
    if (SoundManager* s = MachineSounds()) s->PlayOneShot(type);
}

inline bool Alive(const engine::SceneObject* o) {
    return o && !o->IsDestroying();
}

/// Stops the transform tweens of `o` where they are, so that nothing moves it any more.
inline void StopTweens(engine::SceneObject* o) {
    for (engine::Tween* t : o->GetComponents<engine::Tween>())
        if (dynamic_cast<engine::TweenPosition*>(t) || dynamic_cast<engine::TweenScale*>(t) ||
            dynamic_cast<engine::TweenRotation*>(t) || dynamic_cast<engine::TweenLocalPosition*>(t)) {
            t->ClearOnFinished();
            t->onFinished = nullptr;
            t->SetEnabled(false);
        }
}

} // namespace kivo::cafe_detail
