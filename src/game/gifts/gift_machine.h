#pragma once
// The gift machine of the play room: what is let go over it is drawn in, shrinks, and comes out
// wrapped in a gift box that rides out along the machine's belt. A tap on the box bursts it with a
// sparkle and the thing falls out again, as big as it went in.
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/handle.h"
#include "game/interaction/interactable_object.h"

namespace kivo {

class GravityObject;
class MaterialOffsetAnimation;

/// True when `obj` is a doll or carries one anywhere below it, hidden or not (a doll in a hand, in a
/// box, in a bag). Such a thing is never wrapped, packed or recycled: a doll must not be lost.
bool HoldsDoll(const engine::SceneObject& obj);
/// m_CanInteract on every interactable component of `obj`, leaving its colliders as they are (a
/// garment keeps the collider of its folded or unfolded look).
void SetCanInteract(engine::SceneObject& obj, bool value);

class GiftMashine : public InteractableObject {
public:
    /// Reach of the machine's take on what is let go over it.
    static constexpr float kTakeReach = 2;
    /// The thing's own drop sound comes this many seconds after it is let go.
    static constexpr float kDropSoundDelay = 0.2f;
    /// Seconds of the glide to the opening and of the slide into the machine.
    static constexpr float kApproachSeconds = 0.4f;
    /// The glide ends this high above the wrapping point, so the thing drops in from above.
    static constexpr float kApproachLift = 0.8f;
    /// Seconds and end scale of the shrink inside the machine.
    static constexpr float kShrinkSeconds = 0.8f;
    static constexpr float kShrinkScale = 0.1f;
    /// The belt runs this long after the last gift was made.
    static constexpr float kTrackSeconds = 2.5f;
    /// The name every gift the machine makes goes by.
    static constexpr const char* kGiftName = "Gift";
    /// Reach of the touch that takes a gift off the belt.
    static constexpr float kGiftReach = 1;

    /// The belt ("Track"), running while enabled.
    engine::Ref<MaterialOffsetAnimation> m_Track;
    /// The gift template ("GiftBox", inactive).
    engine::Ref<engine::SceneObject> m_Gift;
    /// The wrapping point ("MovePosition").
    engine::Ref<engine::SceneObject> m_InMashinePosition;
    /// Gifts made so far.
    int m_Counter = 0;
    /// Shifts of the way out, one per gift in turn, so that gifts do not stack on one spot.
    std::vector<glm::vec3> m_Offsets;
    engine::Ref<engine::Animator> m_Animator;
    /// Game time at which the belt stops; 0 when no stop is pending. Each new gift pushes it back.
    double m_TrackStopTime = 0;

    void Fields(engine::FieldVisitor& v) override;
    bool OnlyAnswersTaps() const override { return true; }

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerStay(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

    /// Whether the machine takes `obj`: it falls (GravityObject), may be wrapped and holds no doll.
    static GravityObject* Wrappable(engine::SceneObject* obj);
    /// The take on release: gravity off, the drop sound, the glide to the opening.
    void PrepearToMoveToMashine(GravityObject* g);
    /// After the glide: the machine plays and the thing shrinks into the wrapping point.
    void MoveToMashine(GravityObject* g);
    /// Wraps `obj` (whose scale was `formerScale`) in a new gift that rides out; returns the gift, or
    /// null (with one warning) without a template.
    engine::SceneObject* CreateGift(engine::SceneObject* obj, const glm::vec3& formerScale);
    /// The belt (and the rollers turning under it) on or off.
    void AnimateTrack(bool value);
    void DisableTrack();
    /// The gifts made by this machine that still ride its belt.
    const std::vector<engine::Ref<engine::SceneObject>>& RidingGifts() const { return m_Riding; }
    /// Things on their way in (skipping any that are gone).
    int PendingCount() const;

protected:
    void OnStartup() override;
    void Update() override;
    /// Leaving the floor finishes what is under way: things on their way in are wrapped at once, gifts
    /// reach the end of the belt and the belt stops, so the machine is as good as new on return.
    void OnDisable() override;

private:
    struct Incoming {
        engine::Ref<engine::SceneObject> m_Object;
        glm::vec3 m_Scale{1};
        bool m_Inside = false;
    };
    void Offer(engine::SceneObject* obj);
    void TakeGiftOff(engine::SceneObject* gift);
    void Forget(const engine::SceneObject* obj);
    Incoming* Find(const engine::SceneObject* obj);
    static void StopTweens(engine::SceneObject* obj);
    static void FinishRide(engine::SceneObject* gift);

    std::vector<Incoming> m_Incoming;
    std::vector<engine::Ref<engine::SceneObject>> m_Riding;
};

/// A wrapped gift. Needs an ArmsUpMount on its object, so that a doll can hold it up.
class GiftBox : public InteractableObject {
public:
    /// Seconds and end scale of the burst.
    static constexpr float kBurstSeconds = 0.4f;
    static constexpr float kBurstScale = 1.4f;
    /// Seconds the burst's sparkles stay.
    static constexpr float kSparkleSeconds = 2;

    /// Local scale the wrapped thing gets back when it comes out.
    glm::vec3 m_Scale{1};
    /// The wrapped thing (inactive, a child of the box).
    engine::Ref<engine::SceneObject> m_Object;
    /// Palette of the box and its ribbon.
    std::vector<engine::Color> m_BoxColors;
    /// The palette entries drawn for the box and the ribbon (-1 before the first draw).
    int m_BoxIndex = -1;
    int m_RibbonIndex = -1;
    /// True from the tap until the box is gone.
    bool m_Bursting = false;

    void Fields(engine::FieldVisitor& v) override;

    /// The base click, then the burst unless a doll holds the box up.
    void ActionClick(const glm::vec3& mousePosition) override;
    /// The burst: the sound and the swell; the thing falls out when it ends.
    void Explode();
    /// Draws the box's and the ribbon's colours; the ribbon never takes the box's colour unless the
    /// palette has only one.
    void Colour();
    /// A doll holds the box up.
    bool IsHeldUp() const;
    /// Something that takes what is let go over it has switched the box's gravity off (a hand, a
    /// machine, the bin).
    bool IsTaken() const;

protected:
    void OnEnable() override;
    /// A burst cut short by leaving the floor starts over: the box is whole again and bursts at the
    /// next tap.
    void OnDisable() override;

private:
    void Open();
};

} // namespace kivo
