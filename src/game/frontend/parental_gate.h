#pragma once
#include "engine/core/component.h"

namespace kivo {

/// The parental question gate in front of everything meant for grown-ups.
class KidLock : public engine::Component {
public:
    static inline KidLock* _Instance = nullptr;
    /// The gate is showing.
    bool m_Opened = false;
};

using ParentalGate = KidLock;

} // namespace kivo
