#pragma once
// Small pieces the play scene and the scenes before it are dressed with.
#include <glm/vec2.hpp>

#include "engine/core/component.h"

namespace kivo {

/// F1 shows and hides the frame-rate overlay (the object m_Target).
class FPSToggle : public engine::Component {
public:
    engine::Ref<engine::SceneObject> m_Target;

    void Fields(engine::FieldVisitor& v) override;

protected:
    void Update() override;
};

/// Shows only a window of its sprite renderer's picture: the renderer's own material gets this main
/// texture offset and scale (texture units, 0..1). The house uses it for the wall pieces the elevator
/// doors slide behind.
class TexturePlacement : public engine::Component {
public:
    glm::vec2 m_Offset{0};
    glm::vec2 m_Scale{1};

    void Fields(engine::FieldVisitor& v) override;
    /// Puts the placement on the renderer (done at creation).
    void Apply();

protected:
    void OnCreate() override;
};

} // namespace kivo
