#pragma once
#include "engine/tween/tween.h"

namespace kivo {

/// Local y of its object, without depth ordering (the selection panel's camera). Configured in the
/// scene or begun with engine::Tween::Begin<TweenPositionY_NoOrder>.
class TweenPositionY_NoOrder : public engine::Tween {
public:
    float from = 0;
    float to = 0;

    void Fields(engine::FieldVisitor& v) override;

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

} // namespace kivo
