#pragma once
#include <functional>

#include "engine/tween/tween.h"

namespace kivo {

/// World y of its object with depth ordering: the falls. Each step the point is kept inside the
/// floor's rectangle by the depth service, and z stays at FinalZ, the depth of the landing place, for
/// the whole fall.
class TweenPositionY : public engine::Tween {
public:
    float from = 0;
    float to = 0;
    int floor = 0;
    float groundZ = 0;
    float FinalZ = 0;

    void Fields(engine::FieldVisitor& v) override;

    /// Begins the fall on `go` in game time. FinalZ = z of the object's ordered position at (x, to) on
    /// layer Idle of `floor`, plus `groundZ`. When it ends, `onFinished` (if any) runs and the tween
    /// leaves the object; `destroyAfter` is kept for the callers and changes nothing.
    static TweenPositionY* Begin(engine::SceneObject* go, float duration, float from, float to, float groundZ,
                                 bool destroyAfter, engine::TweenMethod method,
                                 std::function<void()> onFinished, int floor);

    uint32_t m_BeginSerial = 0;

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

} // namespace kivo
