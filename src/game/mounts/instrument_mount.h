#pragma once
// Instruments: held in the hands, each plays its music loop while mounted, every one in time with the
// first that started (the sound service keeps the list of instruments playing).
#include "engine/audio/audio_source.h"
#include "game/mounts/animating_mount.h"

namespace kivo {

class InstrumentMount : public MountToOtherHand {
public:
    engine::Ref<engine::AudioSource> m_Source;
    /// Played once when it is picked up.
    engine::AssetRef<engine::AudioClip> m_ClickSound;
    /// The loop it plays while mounted.
    engine::AssetRef<engine::AudioClip> m_MusicSound;

    void Fields(engine::FieldVisitor& v) override;
    void ApplyMountVisual(CharacterTrigger* zone) override;
    void ResetVisual(CharacterTrigger* zone) override;
    void PickSound() override;
    /// Passed on only while it is silent, so a tap does not cut into the music.
    void ActionClick(const glm::vec3& mousePosition) override;

protected:
    void OnStartup() override;
    void OnEnable() override;

private:
    /// The source of another instrument of the band that is playing, or null.
    const engine::AudioSource* OtherPlaying() const;
};

/// The clapper: its second half (the first child) goes to the doll's left hand while mounted.
class ClapperMount : public InstrumentMount {
public:
    glm::vec3 m_MountPosition{0};
    glm::vec3 m_MountRotation{0};
    engine::Ref<engine::SceneObject> m_SecondHalf;
    glm::vec3 m_SecondHalfStart{0};

    void Fields(engine::FieldVisitor& v) override;
    void ApplyMountVisual(CharacterTrigger* zone) override;
    void ResetVisual(CharacterTrigger* zone) override;

protected:
    void OnStartup() override;
};

/// The violin: its stick (child "Stick", hidden while free) goes to the doll's left hand.
class Violin : public InstrumentMount {
public:
    /// Whose local pose the stick takes in the hand.
    engine::Ref<engine::SceneObject> m_StickTransform;

    void Fields(engine::FieldVisitor& v) override;
    void ApplyMountVisual(CharacterTrigger* zone) override;
    void ResetVisual(CharacterTrigger* zone) override;

protected:
    void OnStartup() override;

private:
    /// The stick itself: once in a hand it is no longer found under the violin.
    engine::Ref<engine::SceneObject> m_Stick;
    glm::vec3 m_StickPosition{0}, m_StickRotation{0}, m_StickScale{1};
};

} // namespace kivo
