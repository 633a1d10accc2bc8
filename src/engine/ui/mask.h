#pragma once
// Clipping of a branch to an element's rect (its screen-aligned box): drawing and pointer hits
// below the masking element stop at its edges.
#include "engine/core/component.h"

namespace engine {

/// Clips the children to its rect; its own graphic is drawn too unless told not to.
class Mask : public Component {
public:
    bool ShowMaskGraphic() const { return m_ShowMaskGraphic; }
    void SetShowMaskGraphic(bool v) { m_ShowMaskGraphic = v; }
    void Fields(FieldVisitor& v) override;

protected:
    void OnCreate() override;

private:
    bool m_ShowMaskGraphic = true;
};

/// Clips the children to its rect; needs no graphic.
class RectMask2D : public Component {
public:
    void Fields(FieldVisitor& v) override { Component::Fields(v); }

protected:
    void OnCreate() override;
};

} // namespace engine
