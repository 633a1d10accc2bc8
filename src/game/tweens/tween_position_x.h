#pragma once
#include <functional>

#include "engine/tween/tween.h"

namespace kivo {

/// World x of its object (the slides off steps).
class TweenPositionX : public engine::Tween {
public:
    float from = 0;
    float to = 0;

    void Fields(engine::FieldVisitor& v) override;

    /// Begins the tween on `go` from `from` to `to`. When it ends, `onFinished` (if any) runs and the
    /// tween leaves the object; `destroyAfter` is kept for the callers and changes nothing.
    static TweenPositionX* Begin(engine::SceneObject* go, float duration, float from, float to,
                                 bool destroyAfter, engine::TweenMethod method,
                                 std::function<void()> onFinished = nullptr);

    uint32_t m_BeginSerial = 0;

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

} // namespace kivo
