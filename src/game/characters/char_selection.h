#pragma once
#include "engine/core/component.h"
#include "engine/render/camera.h"

namespace kivo {

/// The character selection strip at the bottom of the screen (App::m_CharSelectionR).
class CharSelectionRefactor : public engine::Component {
public:
    bool m_Opened = false;
    bool m_ButtonEnabled = true;
    /// The strip's own camera.
    engine::Ref<engine::Camera> m_Camera;

    void TogglePanel() {}
    void ToggleSelection() { TogglePanel(); }
    void EnableButton(bool value) { m_ButtonEnabled = value; }
    /// Scrolls the strip with the first finger's states.
    void CameraProcess(bool, bool, bool) {}

    void Fields(engine::FieldVisitor& v) override {
        KIVO_FIELD(v, m_Opened);
        KIVO_FIELD(v, m_Camera);
    }
};

/// Spreads the characters of the house in depth (App::m_Reposition).
class CharRepositioning : public engine::Component {};

} // namespace kivo
