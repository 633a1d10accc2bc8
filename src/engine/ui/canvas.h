#pragma once
// A screen overlay of UI elements, and the group that fades or locks a branch of it.
#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace engine {

/// A screen-space overlay. Its canvas units are scaled so that the reference height fills the
/// screen height; the width follows the screen's aspect. Canvases draw after the world, lower
/// sorting order first. A canvas under another canvas is drawn as part of the outer one.
/// The canvas object's own transform is not used: its space is the screen.
class Canvas : public Component {
public:
    /// The height, in canvas units, of every screen (the game's UI numbers are in these units).
    static constexpr float kReferenceHeight = 700.0f;

    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }
    float ReferenceHeight() const { return m_ReferenceHeight; }
    /// Values of 1 or less are taken as the default reference height.
    void SetReferenceHeight(float h) { m_ReferenceHeight = h; }

    /// Screen pixels per canvas unit: screen height / reference height.
    float ScaleFactor() const;
    /// The screen size in pixels, from the world's input state.
    glm::vec2 ScreenSize() const;
    /// The canvas rect in its own space (pivot in the middle): (-w/2, -h/2, w, h) canvas units.
    Rect CanvasRect() const;
    /// True when no canvas sits above this one.
    bool IsRootCanvas() const;

    void Fields(FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int m_SortingOrder = 0;
    float m_ReferenceHeight = kReferenceHeight;
};

/// Fades and locks a branch: alpha multiplies into every graphic below, interactable false keeps
/// buttons and text fields below from reacting, blocksRaycasts false lets pointers pass through.
class CanvasGroup : public Component {
public:
    float Alpha() const { return m_Alpha; }
    void SetAlpha(float a);
    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool v) { m_Interactable = v; }
    bool BlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool v) { m_BlocksRaycasts = v; }
    /// Groups above this one are not taken into account.
    bool IgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool v) { m_IgnoreParentGroups = v; }

    void Fields(FieldVisitor& v) override;

private:
    float m_Alpha = 1;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

/// What the canvas groups above an object (and on it) add up to.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState GroupStateOf(const SceneObject* o);

} // namespace engine
