#pragma once
// What goes on a doll: the mount base (slot, mounted pose, sound, face) and the small head and neck
// kinds. The zones of the doll decide when a mount goes on and comes off; a mount only knows where it
// sits and how it looks while it is there.
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "game/core/sound_type.h"
#include "game/mounts/beard_shelves.h"
#include "game/mounts/mount_type.h"
#include "game/world/gravity_object.h"

namespace kivo {

class Character;
class CharacterTrigger;
enum class ExpressionType : int;

/// A draggable, falling object that can be put on a doll.
class MountRefactor : public GravityObject {
public:
    /// Expression the doll plays when this is mounted (Neutral: none).
    ExpressionType m_Emotion{};
    /// The player can take it off by touching it.
    bool m_CanUnmount = true;
    bool m_HasMountSound = false;
    SoundType m_SoundType = SoundType::Pick;
    MountType m_Type = MountType::Hat;
    bool m_IsMounted = false;
    /// The zone it sits on.
    engine::Ref<CharacterTrigger> m_Trigger;
    /// Local pose while mounted, relative to the parent chosen by SetParent (rotation in degrees).
    glm::vec3 m_Position{0};
    glm::vec3 m_Rotation{0};
    glm::vec3 m_Scale{1};
    /// Local rotation and scale restored when it comes off; read before the first frame.
    glm::vec3 m_InitRotation{0};
    glm::vec3 m_InitScale{1};

    void Fields(engine::FieldVisitor& v) override;

    bool IsMountable() const override { return true; }
    bool IsMounted() const override { return m_IsMounted; }

    /// Parents the mount under `t`, keeping its world pose.
    virtual void SetParent(engine::SceneObject* t);
    /// Back to the free pose after it came off `zone`.
    virtual void ResetVisual(CharacterTrigger* zone);
    /// The mounted pose on `zone`.
    virtual void ApplyMountVisual(CharacterTrigger* zone);
    /// Plays m_SoundType when m_HasMountSound.
    virtual void MountSound();
    /// The mounted pose turned about y: rotation y + 180, position x and z negated.
    virtual void ApplyReversedMountVisual(CharacterTrigger* zone);

    /// Only for mounts that cannot be unmounted: every 2D collider of the object on or off (the others
    /// keep theirs so that the player can touch them off).
    void EnableColliders(bool value);

    /// The doll of `zone`, or null.
    static Character* DollOf(const CharacterTrigger* zone);

protected:
    void OnStartup() override;
    /// Local rotation, scale and position in one go.
    void SetLocalPose(const glm::vec3& rotation, const glm::vec3& scale, const glm::vec3& position);
};

/// Glasses sit on the eyes, at the height of the open eyes.
class GlassesMount : public MountRefactor {
public:
    void SetParent(engine::SceneObject* t) override;
    void ApplyMountVisual(CharacterTrigger* zone) override;
};

/// A beard hangs at the mouth and is drawn under the zone's "BeardParent"; it belongs to a set of
/// shelves it goes back to when a tool takes it off.
class BeardMount : public MountRefactor {
public:
    bool m_UseManualInitScale = false;
    glm::vec3 m_ManualInitScale{1};
    engine::Ref<BeardShelves> m_Shelves;

    void Fields(engine::FieldVisitor& v) override;
    void SetParent(engine::SceneObject* t) override;
    void ApplyMountVisual(CharacterTrigger* zone) override;

protected:
    void OnStartup() override;
};

/// A necklace or a ring: sparkles for a moment when it goes on.
class JeweleryMount : public MountRefactor {
public:
    /// Seconds the sparkle emits after mounting.
    static constexpr float kSparkleSeconds = 0.3f;

    void ApplyMountVisual(CharacterTrigger* zone) override;

protected:
    void OnStartup() override;

private:
    engine::Routine Sparkle();
};

/// The sound service, or null.
class SoundManager* MountSounds();

} // namespace kivo
