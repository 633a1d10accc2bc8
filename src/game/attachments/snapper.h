#pragma once
// Holders that take an object dropped on them and keep it in place until it is touched again (a shelf
// slot, a hook, a seat, a plate), and the object side of that pact. A holder accepts objects by tag
// (or, with no tags, by name), offers itself while a matching object is dragged over it, tweens the
// object into place when it is let go there, and gives it back into the finger on the next touch.
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "game/interaction/interactable_object.h"

namespace engine {
class Collider2D;
}

namespace kivo {

class SnapperHolder;

/// The object side: sits next to the object's GravityObject (or Character).
class Snapper : public InteractableObject {
public:
    /// The holder that holds it now.
    engine::Ref<SnapperHolder> m_Parent;
    /// This object's own extra offset inside any holder.
    glm::vec3 m_Offset{0};

    void Fields(engine::FieldVisitor& v) override;
};

/// The holder side.
class SnapperHolder : public InteractableObject {
public:
    /// Reach of the offer made to a dragged object and of the touch that takes the held one back.
    static constexpr float kReach = 1;
    /// Seconds between offers to an object that stays inside (it may be picked up in there).
    static constexpr float kReofferSeconds = 0.7f;
    /// Seconds of the tween that brings a let-go object into place.
    static constexpr float kMoveSeconds = 0.4f;
    /// A held object sits this much nearer the viewer than its holder, so it is drawn over it.
    static constexpr float kHeldDepth = 0.1f;

    /// This holder's offset for every object it holds.
    glm::vec3 m_MyOffset{0};
    bool m_HoldingObject = false;
    /// Accepted object tags; when empty, m_SnapName decides.
    std::vector<std::string> m_SnapTags;
    std::string m_SnapName;
    /// The held object; scene-set for a holder that starts filled.
    engine::Ref<Snapper> m_SnapObject;

    /// One object staying inside the trigger and its countdown to the next offer. Each object keeps its
    /// own, so one lying in the holder does not starve another that is picked up in there.
    struct Waiting {
        engine::Ref<engine::SceneObject> m_Object;
        float m_Timer = 0;
    };
    std::vector<Waiting> m_Timers;

    void Fields(engine::FieldVisitor& v) override;

    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerStay(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;

    /// Tag in m_SnapTags, or with no tags the object's name equals m_SnapName.
    bool Matches(const engine::SceneObject& obj) const;
    /// The offer to a dragged matching object: registers the drop on it.
    virtual void OfferTo(engine::SceneObject* obj);
    /// Registers on `snapper` the Up event that snaps it here when let go within reach.
    virtual void AddSnappEvent(Snapper* snapper);
    /// Takes the holder's events off `snapper`, puts it back on the floor with gravity and ordering
    /// (a doll in the strip or asleep only loses the links), and empties the holder.
    virtual void RemoveSnapDelegate(Snapper* snapper);
    /// Takes `snapper` into place and registers the touch that gives it back.
    virtual void SnapDelegate(Snapper* snapper, bool withSound);
    /// Parents `obj` under the holder and tweens it in, its bottom centre on the holder plus `offset`.
    virtual void MoveToHolder(engine::SceneObject* obj, const glm::vec3& offset, bool withSound);
    /// Hooks for holders with extra behaviour; nothing in the base.
    virtual void OnSnapped(engine::SceneObject* obj) { (void)obj; }
    virtual void OnReleased(engine::SceneObject* obj) { (void)obj; }
    /// `t` is a direct child of the holder.
    bool HasChild(const engine::SceneObject* t) const;
    /// Where `obj` sits when held (bottom centre on the holder, just in front of it, plus `offset`).
    glm::vec3 HeldPosition(const engine::SceneObject* obj, const glm::vec3& offset) const;

protected:
    void OnStartup() override;
    /// Notices a held object that left some other way (a closer receiver took it on touch).
    void Update() override;
    /// Reach of the offer's Up event.
    virtual float OfferReach() const { return kReach; }
    /// What the touch on the held object does: the hooks, the release, and the offer again so that it
    /// can be dropped straight back.
    virtual void ReleaseStep(Snapper* snapper);
    /// Registers the touch on the held `snapper` that runs ReleaseStep.
    void AddReleaseEvent(Snapper* snapper);
    /// The house floor object of the holder's floor (the current floor's when unknown), or null.
    engine::SceneObject* FloorObject();

private:
    void ForgetDeparted();
};

/// A holder that takes only what is let go within m_MinDistance of it.
class SnapperHolderDistance : public SnapperHolder {
public:
    float m_MinDistance = 1;

    void Fields(engine::FieldVisitor& v) override;
    void SnapDelegate(Snapper* snapper, bool withSound) override;

protected:
    void ReleaseStep(Snapper* snapper) override;
};

/// The potato holder: a held potato's box collider goes off.
class PotatoSnapper : public SnapperHolder {
public:
    void OnSnapped(engine::SceneObject* obj) override;
};

/// The jump-rope holder: a rope is long, so it is taken from farther away.
class JumpRopeHolder : public SnapperHolder {
public:
    static constexpr float kRopeReach = 2;

protected:
    float OfferReach() const override { return kRopeReach; }
};

/// A flag: when picked up it is put back under its own floor's object (out of whatever carried it).
class FlagSnapper : public Snapper {
public:
    void ActionDown(const glm::vec3& mousePosition) override;
};

} // namespace kivo
