#pragma once
// A set of logos: on the washing machine the carousel its arrows flip through, on a garment (its
// child "LogoPositions") the record of the logo printed on it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace kivo {

class ClothesMashineLogos : public engine::Component {
public:
    /// Seconds of each logo's slide, and the wait before the new one comes in.
    static constexpr float kSlideSeconds = 0.14f;
    /// How far a logo slides out and in from, in world units along x.
    static constexpr float kSlideDistance = 0.85f;
    /// Seconds of the shirt belt's scroll by one shirt.
    static constexpr float kBeltSeconds = 0.28f;

    /// The logo shown (on a garment: the logo it carries, -1 for none). None until set: a garment
    /// whose start-up has not run yet must not show a logo it was never washed with; the machine's
    /// display is set to its first logo by the scene.
    int m_Index = -1;
    /// The logos: the object's children in order, gathered before the first frame when empty.
    std::vector<engine::Ref<engine::SceneObject>> m_Logos;
    /// The shirt belt behind the display: the sibling "Shirts".
    engine::Ref<engine::SceneObject> m_Shirts;

    void Fields(engine::FieldVisitor& v) override;

    /// Moves the carousel by `step` logos (wrapping both ways): the old logo leaves toward the
    /// pressed side, the belt scrolls, the new logo comes in from the other side a slide later.
    /// Nothing happens without logos.
    void SwitchLogo(int step);
    int GetIndex() const { return m_Index; }
    /// The logos, gathered from the children if that has not been done yet.
    const std::vector<engine::Ref<engine::SceneObject>>& Logos();
    /// `index` + `step` wrapped into 0..count-1 (0 for an empty carousel).
    static int Wrap(int index, int step, int count);

protected:
    void Start() override;
    /// Leaving the floor ends the slides: only the current logo shows, at the centre.
    void OnDisable() override;

private:
    void Settle();
};

} // namespace kivo
