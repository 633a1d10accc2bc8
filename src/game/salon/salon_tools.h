#pragma once
// The hair salon's tools. The hood dryer over the salon chair gives the seated doll an afro in its own
// hair colour; the scissors snip a doll's hair into the next plain style; the shaver shaves the top of
// the head bald or takes a beard off the chin and sends it back to its shelf.
#include "engine/audio/audio_source.h"
#include "engine/particles/particle_system.h"
#include "engine/tween/tween_transform.h"
#include "game/characters/character.h"
#include "game/characters/character_zones.h"
#include "game/core/sound_type.h"
#include "game/interaction/interactable_object.h"

namespace kivo {

class ChairDryer;

/// Helpers shared by the hand-held tools (their object also carries the mover that drags them).
class SalonTool : public InteractableObject {
public:
    /// Seconds a puff of cut hair lives.
    static constexpr float kPuffSeconds = 2;

    /// Switches an effect's emission, starting it if it was not playing.
    static void Emit(engine::ParticleSystem* p, bool on);

protected:
    /// The interactable press and release, unless the object's own mover already ran them: one touch
    /// must not run a receiver's event twice.
    void BasePress(const glm::vec3& mousePosition);
    void BaseRelease(const glm::vec3& mousePosition);
    /// A copy of the inactive child "HairParticles" shown under `zone` at `localPosition`.
    void HairPuff(engine::SceneObject* zone, const glm::vec3& localPosition);
    /// The head zone on `other`'s object, or null.
    static HatTrigger* HeadZone(engine::Collider2D& other);
    /// The hair styles of the head zone `zone` (its child "Hair"), or null.
    static engine::SceneObject* HairOf(const CharacterTrigger* zone);
    static Character* DollOf(const CharacterTrigger* zone);
};

/// The hood dryer: a tap lowers the hood over the salon chair; over a seated doll it blows for a while,
/// gives the doll the next afro in its hair colour and rises again by itself.
class HairDryer : public InteractableObject {
public:
    /// Seconds of hot air before the afro shows.
    static constexpr float kBlowSeconds = 1.5f;
    static constexpr const char* kHairPath = "Body1/Spine1/Spine2/Spine3/Head 1/Hair";

    /// Picks the next afro (counts up with every afro made, over all dolls).
    int index = 0;
    /// Played when the hood comes down over a seated doll.
    SoundType m_Sound = SoundType::None;
    /// The face the doll pulls when the hood goes up again.
    ExpressionType m_Emotion = ExpressionType::Neutral;
    bool m_IsRaised = true;
    glm::vec3 m_RaisedPosition{0};
    glm::vec3 m_LoweredPosition{0};
    engine::Ref<engine::TweenLocalPosition> m_Tween;
    engine::Ref<ChairDryer> m_Chair;
    engine::Ref<engine::ParticleSystem> m_Particle;
    engine::Ref<engine::ParticleSystem> m_Particle2;
    /// Blowing: taps are ignored.
    bool makingAfro = false;

    void Fields(engine::FieldVisitor& v) override;
    void ActionClick(const glm::vec3& mousePosition) override;
    /// The hood is tapped, never dragged: a finger on it still swipes the view.
    bool OnlyAnswersTaps() const override { return true; }
    /// Moves the hood up (`raised`) or down. Lowering by a tap sounds over a seated doll and blows
    /// when the hood is down; raising, and lowering `afterAfro`, only moves it.
    void TogglePosition(bool raised, bool afterAfro);
    /// The doll seated in the chair below, or null.
    Character* SeatedDoll() const;

protected:
    void OnStartup() override;
    /// A hood put away mid-blow finishes the afro at once and stands up, so it works again later.
    void OnDisable() override;

private:
    engine::Routine MakeAfro();
    /// The seated doll's new afro; false when it has none to show.
    bool Restyle(Character* doll);
    void Blow(bool on);
};

/// The scissors: pressed on a doll's head they snip; 1.5 s in the hair change to the next plain style,
/// and every 3.5 s after that while they stay.
class Scizors : public SalonTool {
public:
    static constexpr float kFirstCutSeconds = 1.5f;
    static constexpr float kNextCutSeconds = 3.5f;
    /// Seconds from the puff of hair to the new style.
    static constexpr float kCutDelay = 0.5f;
    /// Degrees the moving blade rests at, about the view axis.
    static constexpr float kRestBladeAngle = 11;
    static constexpr glm::vec3 kPuffPosition{0, 0.2f, 0.1f};

    /// A cut has happened in this snipping run.
    bool m_SecondHair = false;
    /// Snipping hair, and the blades clicking (the object's first and second audio sources).
    engine::Ref<engine::AudioSource> m_Source;
    engine::Ref<engine::AudioSource> m_Source2;
    /// Hair bits (child "SoundParticle").
    engine::Ref<engine::ParticleSystem> m_Particle;
    ExpressionType m_Emotion = ExpressionType::Neutral;
    /// The moving blade's swing (child "Scizors2").
    engine::Ref<engine::TweenRotation> m_TweenRotation;
    /// Seconds snipped on the head since the last cut.
    float m_Timer = 0;
    /// The head being snipped.
    engine::Ref<HatTrigger> m_Trigger;

    void Fields(engine::FieldVisitor& v) override;
    void ActionDown(const glm::vec3& mousePosition) override;
    void ActionStay(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;
    void OnTriggerBegin(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;
    /// A puff of hair at the head being snipped.
    void CreateEffect();

protected:
    void OnStartup() override;
    void OnDisable() override;

private:
    engine::Routine ChangeHair();
    void Snip(bool on);
    void Rest();
};

/// The shaver: dragged over the top of a head it shaves the hair off, over the chin it takes the beard
/// off and sends it back to its shelf, mirrored. 1.2 s in one place does it, 1 s later it is gone.
class Shaver : public SalonTool {
public:
    /// Above the head zone's point by more than this: the hair; by less than kBeardBelow: the beard.
    static constexpr float kHairAbove = 0.35f;
    static constexpr float kBeardBelow = 0.25f;
    static constexpr float kShaveSeconds = 1.2f;
    /// Seconds from the puff to the hair or beard being gone.
    static constexpr float kRemoveDelay = 1;
    static constexpr glm::vec3 kHairPuff{0, 0.28f, 0.1f};
    static constexpr glm::vec3 kBeardPuff{0, 0, 0.1f};
    enum Zone : int { kNone = 0, kHair = 1, kBeard = 2 };

    ExpressionType m_Emotion = ExpressionType::Neutral;
    /// Child "SoundParticle".
    engine::Ref<engine::ParticleSystem> m_Particle;
    /// The vibrating head (child "Shaver1").
    engine::Ref<engine::TweenLocalPosition> m_Tween;
    /// Motor and shaving (the object's first and second audio sources).
    engine::Ref<engine::AudioSource> m_Audio;
    engine::Ref<engine::AudioSource> m_AudioShave;
    /// The zone being shaved (Zone).
    int isShaving = kNone;
    /// Game time shaving of the zone began.
    float shaveTime = 0;
    /// A removal is pending.
    bool shaving = false;
    engine::Ref<engine::SceneObject> tempRef;
    engine::Ref<BeardMount> tempBeardRef;

    void Fields(engine::FieldVisitor& v) override;
    void ActionDown(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;
    void OnTriggerStay(engine::Collider2D& other) override;
    void OnTriggerEnd(engine::Collider2D& other) override;
    /// The pending removal: the shaved style goes, the beard goes back to its shelves.
    void removeHair();

protected:
    void OnStartup() override;
    /// A removal pending when the shaver is put away happens at once (a beard reaches its shelf once
    /// the floor is awake again), so nothing stays half done.
    void OnDisable() override;
    void OnEnable() override;

private:
    void ShaveZone(HatTrigger* zone, Zone which);
    bool Dragged() const;
    void Buzz(bool on);
    /// Sends the beard back to its shelves unless somebody holds it now.
    void ShelveBeard();
    engine::Routine ShelveLater();
    engine::RoutineId m_RemoveRoutine = 0;
    /// The beard of a removal finished while put away, shelved once awake.
    engine::Ref<BeardMount> m_BeardToShelve;
};

} // namespace kivo
