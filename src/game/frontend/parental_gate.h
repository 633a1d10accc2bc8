#pragma once
#include "engine/core/component.h"

namespace kivo {

/// The parental question gate in front of everything meant for grown-ups.
class KidLock : public engine::Component {
public:
    static inline KidLock* _Instance = nullptr;
    /// The gate is showing.
    bool m_Opened = false;

    void Fields(engine::FieldVisitor& v) override { v.Field("m_Opened", m_Opened); }

protected:
    void OnCreate() override { _Instance = this; }
    void OnDestroy() override {
        if (_Instance == this) _Instance = nullptr;
    }
};

using ParentalGate = KidLock;

} // namespace kivo
