#pragma once
// Clip events call named operations of the components on the animated object. A component offers an
// operation either by registering a handler:
//     void OnCreate() override {
//         AnimationEvents::Register(this, "JumpSound", [this](const AnimationEventArg& a) {
//         JumpSound(a.intValue); });
//     }
// or by implementing AnimationEventReceiver. Handlers are keyed by the component's handle, so a
// destroyed component is never called, and nothing needs unregistering.
#include <functional>
#include <string>
#include <string_view>

#include "engine/animation/animation_clip.h"

namespace engine {

class Component;
class SceneObject;

/// A component that answers clip events itself.
class AnimationEventReceiver {
public:
    /// Called for every clip event on the receiver's object; true when it knows `function`.
    virtual bool OnAnimationEvent(std::string_view function, const AnimationEventArg& arg) = 0;

protected:
    ~AnimationEventReceiver() = default;
};

class AnimationEvents {
public:
    using Handler = std::function<void(const AnimationEventArg&)>;

    /// Makes events named `function` on `c`'s object call `handler` while `c` lives (again for the same
    /// component and name replaces the handler). `c` must be on an object (OnCreate or later).
    static void Register(Component* c, std::string function, Handler handler);
    static void Unregister(Component* c, std::string_view function);
    /// Drops every handler of `c`.
    static void Unregister(Component* c);

    /// Calls the handlers registered on `obj`'s components for `function` and every receiver component
    /// of `obj`, in component order; true when at least one answered.
    static bool Send(SceneObject& obj, std::string_view function, const AnimationEventArg& arg);
};

} // namespace engine
