#pragma once
#include "engine/core/component.h"

namespace kivo {

/// Base of the six services the house root starts in a fixed order.
class MainComponent : public engine::Component {
public:
    /// Called once by App at creation, in the service order.
    virtual void Init() {}
    /// Kept for the service contract; nothing calls it.
    virtual void LateInit() {}
};

} // namespace kivo
