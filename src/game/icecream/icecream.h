#pragma once
// The ice-cream parlour's cone side: the tubs, the cone that stacks balls, the stack that hands out
// empty cones and the scoop that carries a ball from a tub to a cone.
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/routine.h"
#include "engine/physics/collider2d.h"
#include "engine/render/renderers.h"
#include "game/props/supplies.h"
#include "game/world/gravity_object.h"

namespace kivo {

/// Marks a tub of ice cream; the tub's ObjectColor gives the colour of the balls scooped from it.
class IceCreamPot : public engine::Component {};

/// One ball place of a cone: the slot (its sprite is the ball) and its sprinkles.
struct IceCreamSlot {
    engine::Ref<engine::SceneObject> m_Slot;
    std::vector<engine::Ref<engine::SceneObject>> m_Sift;

    void Fields(engine::FieldVisitor& v);
};

/// A cone that stacks up to five balls. Its children "1" to "7" are the ball places: "1" to "5" the
/// stack, "6" never shown, "7" the template of a ball that slides off a full cone, drops and leaves
/// a splat ("Fallen") on the ground below.
class IceCream : public engine::Component {
public:
    /// Children "1" .. "7".
    static constexpr int kSlotNames = 7;
    /// A full cone: further balls slide off.
    static constexpr int kStackSize = 5;
    /// Index of slot "7", the template of a sliding ball.
    static constexpr int kFallingSlot = 6;
    /// The take area grows by one ball's height per ball (local units), half of it upwards.
    static constexpr float kGrowHeight = 0.12f;
    static constexpr float kGrowOffset = 0.06f;
    /// Seconds of the slide off the stack (the slot's own clip), then of the drop.
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kDropSeconds = 0.15f;
    /// Seconds the sparkle of a new ball or a splat lives.
    static constexpr float kSparkleSeconds = 2;
    /// Name of the splat a fallen ball leaves (the broom looks for it).
    static constexpr const char* kFallenName = "Fallen";
    /// Name of a ball on its way down.
    static constexpr const char* kFallingName = "FallingBall";

    bool m_Initialized = false;
    /// The take area: the cone's second box collider.
    engine::Ref<engine::BoxCollider2D> m_Collider;
    /// Template of the splat.
    engine::Ref<engine::SceneObject> m_FallenObject;
    /// Balls on the stack, 0..5.
    int m_Count = 0;
    /// The slots "1" to "7" in that order, with their sprinkles.
    std::vector<IceCreamSlot> m_IceCreamSift;
    /// Palette of multicoloured sprinkles.
    std::vector<engine::Color> m_Colors;

    void Fields(engine::FieldVisitor& v) override;

    /// Builds the slot table from the children "1" .. "7", once.
    void Init();
    /// Puts a ball of `color` on the stack; on a full cone the ball slides off instead. False only
    /// when every slot is taken.
    bool AddIceCream(engine::Color color);
    /// Hides the stacked balls (m_Count stays).
    void RemoveIceCream();
    /// Shows the sprinkles of the stacked balls in `color`; fully transparent black gives each
    /// sprinkle its own colour from m_Colors.
    void AddSift(engine::Color color);
    /// Hides the sprinkles of the stacked balls (m_Count stays).
    void RemoveSift();
    /// An empty cone again, as the stack hands it out: no balls, no sprinkles, the take area at its
    /// first size and no ball on its way down.
    void ResetCone();
    /// Balls sliding off or dropping now.
    int FallingCount() const;

protected:
    void Start() override;
    /// A ball on its way down lands at once: a fall interrupted by leaving the floor would leave it
    /// hanging beside the cone for good.
    void OnDisable() override;

private:
    void DropBall(engine::Color color);
    engine::Routine FallRoutine(engine::Ref<engine::SceneObject> ball);
    /// Where a ball at `from` comes to rest: the ground under it, else the cone's own height.
    float LandingY(glm::vec3 from) const;
    /// The ball becomes a splat; `quietly` skips the sound and the sparkle.
    void Land(engine::SceneObject* ball, bool quietly);
    engine::SceneObject* FloorRoot() const;

    std::vector<engine::Ref<engine::SceneObject>> m_Falling;
};

/// The stack of empty cones: the cone taken leaves with the finger, and the copy left behind as the
/// new top is emptied, so balls put on the top cone never pass to the next one.
class IceCreamInstanceCreator : public ObjectInstanceCreator {
public:
    /// The new top of the stack.
    static constexpr const char* kStayName = "stay";

    engine::SceneObject* CreateInstance() override;
};

/// The scoop: held in a tub for a moment it picks a ball of the tub's colour, and it puts the ball on
/// the first cone it touches. With a ball it follows the finger slowly for a second.
class IceCreamPicker : public GravityObject {
public:
    /// World units per second: keeps up with a finger.
    static constexpr float kFollowSpeed = 100;
    /// World units per second for kSlowSeconds after a pick: the heavy scoop lags behind.
    static constexpr float kSlowSpeed = 0.5f;
    static constexpr float kSlowSeconds = 1;
    /// Seconds in a tub before a ball is picked (strictly more).
    static constexpr float kPickSeconds = 0.6f;
    /// Seconds between re-checks of a lasting contact after the first.
    static constexpr float kRecheckSeconds = 0.5f;

    struct Dwell {
        engine::Ref<IceCreamPot> m_Pot;
        float m_Time = 0;
        void Fields(engine::FieldVisitor& v);
    };

    float m_Speed = kFollowSpeed;
    bool m_Picked = false;
    /// Seconds before a lasting contact is checked again the first time.
    float m_TimerCollider = 1;
    /// On "Anim": triggers "Pick" and "Put".
    engine::Ref<engine::Animator> m_Animator;
    /// On "Anim/IceCream": the ball in the scoop.
    engine::Ref<engine::SpriteRenderer> m_IceSprite;
    /// Tubs touched while empty, with the seconds spent in each.
    std::vector<Dwell> m_Triggers;

    void Fields(engine::FieldVisitor& v) override;

    /// Colours the ball in the scoop.
    void SetColor(engine::Color color);
    /// The listed tub nearest the scoop (the first on a tie), or null.
    IceCreamPot* GetNearestIce();

    /// Moves toward the finger by at most m_Speed per second.
    void ProcessMovement(const glm::vec3& mousePosition) override;
    /// The drag, then the time in the nearest tub.
    void ActionStay(const glm::vec3& mousePosition) override;

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerStay(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

protected:
    void OnStartup() override;
    /// A slow-down cut short by leaving the floor must not keep the scoop slow for good.
    void OnEnable() override;

private:
    struct Contact {
        engine::Ref<engine::Collider2D> m_Other;
        float m_Timer = 0;
    };

    void Offer(engine::Collider2D& other);
    engine::Routine SlowDown();
    void Pick(IceCreamPot* pot);

    bool m_Slowed = false;
    /// The running slow-down: a second pick starts the second over.
    engine::RoutineId m_SlowDown{};
    /// Each lasting contact has its own re-check countdown.
    std::vector<Contact> m_Contacts;
};

} // namespace kivo
