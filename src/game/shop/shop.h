#pragma once
// The shop corner: the cash machine that pays out bank notes, the till that shows the price of what is
// held over its scanner, and the till's drawer that keeps notes while it is open.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/tween/tween_transform.h"
#include "engine/ui/text_mesh.h"
#include "game/core/sound_type.h"
#include "game/interaction/interactable_object.h"

namespace kivo {

/// A price tag on goods.
class PriceObject : public engine::Component {
public:
    float m_Price = 1.99f;
    void Fields(engine::FieldVisitor& v) override;
    /// The price as the till shows it: two decimals ("1.99", "0.50").
    static std::string Text(float price);
};

/// The cash machine: a tap counts "*" to "****" and pays out a note, except that after every eighth
/// note it shows "STOP" for two minutes.
class ATM : public InteractableObject {
public:
    static constexpr int kMaxCounted = 6;   // notes it keeps track of (and clears away past that)
    static constexpr int kStopEvery = 8;
    static constexpr int kFontSize = 35, kStopFontSize = 20;

    SoundType m_Sound = SoundType::CashSlide;
    engine::Ref<engine::TextMesh> m_Text;
    engine::Ref<engine::SceneObject> m_MoneyReference;
    /// Notes paid out and still counted, oldest first.
    std::vector<engine::Ref<engine::SceneObject>> m_CreatedMoney;
    int moneyMade = 0;
    float noteDelay = 1.1f;
    float drawDelay = 120;
    double blockTime = 0;
    bool blocked = false;
    bool isPlaying = false;

    void Fields(engine::FieldVisitor& v) override;
    void ActionClick(const glm::vec3& mousePosition) override;
    bool OnlyAnswersTaps() const override { return true; }

    /// Pays out one note (a copy of the template beside the slot); past kMaxCounted counted notes the
    /// oldest one nobody is using is cleared away. Returns the note (null without a template).
    engine::SceneObject* CreateMoney();
    /// The note no longer belongs to the machine (it went onto a pile): it is never cleared away.
    void ForgetMoney(const engine::SceneObject* note);

protected:
    void OnStartup() override;
    /// A withdrawal cut short (the floor left mid-count) ends at once, without a note.
    void OnDisable() override;

private:
    engine::Routine AnimateMoney();
    void Show(const std::string& text, int fontSize);
    bool InUse(const engine::SceneObject& note) const;
    engine::RoutineId m_Withdrawal = 0;
};

class CashDrawer;

/// The till: a tap opens or closes its drawer; goods held over its scanner show their price with a flash
/// of the scanner light and a beep (dropped there, only the price).
class Cash : public InteractableObject {
public:
    /// No flash this soon after the till wakes (what already lies on the scanner is not scanned anew).
    static constexpr double kQuietAfterEnable = 0.5;

    double m_TimeEnabled = 0;
    engine::Ref<engine::SceneObject> m_TriggerLight;
    engine::Ref<CashDrawer> m_CashDrawer;
    bool m_IsOpened = false;
    glm::vec3 m_OpenedPosition{0};
    glm::vec3 m_ClosedPosition{0};
    engine::Ref<engine::TweenLocalPosition> m_DrawerTween;
    engine::Ref<engine::TextMesh> m_Text;

    void Fields(engine::FieldVisitor& v) override;
    void ActionClick(const glm::vec3& mousePosition) override;
    bool OnlyAnswersTaps() const override { return true; }
    void OnTriggerBegin(engine::Collider2D& other) override;
    /// Slides the drawer open or closed from where it is now.
    void ToggleDrawer(bool open);

protected:
    void OnStartup() override;
    void OnEnable() override;
};

/// The till's drawer: while it is open a note let go over it goes in and lies on its place; a touch
/// takes it out again.
class CashDrawer : public InteractableObject {
public:
    static constexpr float kReach = 1.0f;       // world units: notes let go this near go in
    static constexpr float kMoveSeconds = 0.3f;

    bool m_IsOpened = false;
    engine::Ref<engine::SceneObject> m_TargetPosition;
    engine::Ref<Cash> m_Cash;
    /// Notes lying in the drawer.
    std::vector<engine::Ref<engine::SceneObject>> m_Notes;

    void Fields(engine::FieldVisitor& v) override;
    void ActionClick(const glm::vec3& mousePosition) override;
    bool OnlyAnswersTaps() const override { return true; }
    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

    void MoveToDrawer(engine::SceneObject* note);
    void MoveOutOfDrawer(engine::SceneObject* note);
    bool Holds(const engine::SceneObject* note) const;

protected:
    void OnStartup() override;
};

} // namespace kivo
