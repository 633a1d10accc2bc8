#pragma once
// The bathroom's washing machine: a garment goes into its drum, the arrows choose a logo on the
// display, and the start button runs a wash that prints the chosen logo on the garment. The garment
// then shows it whenever a doll wears it.
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "game/core/sound_type.h"
#include "game/interaction/interactable_object.h"
#include "game/laundry/clothes_mashine_logos.h"

namespace kivo {

class SnapperHolder;

/// What both buttons share: pressed in while the finger is down, back out when it lifts, and the
/// button's action on every lift, a tap or not.
class ClothesMashineButton : public InteractableObject {
public:
    /// Local position at rest (taken before the first frame) and while pressed.
    glm::vec3 m_OffPosition{0};
    glm::vec3 m_OnPosition{0};
    /// The machine's display ("Logos" beside the button's parent, the machine).
    engine::Ref<ClothesMashineLogos> m_Logos;

    void Fields(engine::FieldVisitor& v) override;
    bool OnlyAnswersTaps() const override { return true; }

    void ActionDown(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;
    void ActionClick(const glm::vec3& mousePosition) override;

    /// The machine: the button's parent (the button itself when it has none).
    engine::SceneObject* Mashine() const;

protected:
    void OnStartup() override;
    /// A press cut short by leaving the floor leaves the button out.
    void OnDisable() override;
    virtual void Action() = 0;
};

/// An arrow: flips the display by m_Step logos.
class ClothesMashineButtonSwitch : public ClothesMashineButton {
public:
    /// Played at each flip.
    SoundType m_Sound = SoundType::Pick;
    /// Logos one press moves, signed: +1 for the right arrow, -1 for the left.
    int m_Step = 1;

    void Fields(engine::FieldVisitor& v) override;

    /// Flips the display by m_Step.
    void SwitchIcon();

protected:
    void Action() override;
};

/// The start button: runs a wash.
class ClothesMashineButtonTurnOn : public ClothesMashineButton {
public:
    /// From the start of the wash: the drum door opens, the foam starts, the logo is printed, the foam
    /// stops and the door closes (3.1 s in all).
    static constexpr float kDoorOpensAfter = 0.7f;
    static constexpr float kFoamAfter = 1.0f;
    static constexpr float kPrintAfter = 0.2f;
    static constexpr float kFoamStopsAfter = 1.1f;
    static constexpr float kDoorClosesAfter = 0.1f;

    /// The drum ("SnapperHolder" of the machine).
    engine::Ref<SnapperHolder> m_Snapper;
    /// Washes running now, and how many of them have not printed yet.
    int m_Washes = 0;
    int m_Unprinted = 0;

    void Fields(engine::FieldVisitor& v) override;

    /// Prints the display's logo on the garment in the drum; nothing when the drum is empty, the
    /// garment takes no logo or has no variant for the display's logo.
    void CreateLogo();
    /// The wash.
    engine::Routine Animate();

protected:
    void OnStartup() override;
    void Action() override;
    /// Leaving the floor ends the washes under way as they would have ended: the logo printed, the
    /// foam off and the door shut.
    void OnDisable() override;

private:
    void Foam(bool on);
    void Door(const char* state);
};

} // namespace kivo
