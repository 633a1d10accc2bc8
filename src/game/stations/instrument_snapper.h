#pragma once
// The music stage's stations: a doll dropped on one plays it (the microphone sings with the doll's own
// voice), every instrument in time with the others, and a second player pushes the first one out.
#include <vector>

#include "engine/audio/audio_source.h"
#include "game/stations/animation_snapper.h"
#include "game/wardrobe/clothes_manager.h"

namespace kivo {

class SoundManager;

class InstrumentSnapper : public AnimationSnapper {
public:
    /// A station with this tag sings with the doll's own voice instead of its music.
    static constexpr const char* kMicrophoneTag = "Microphone";

    engine::Ref<engine::AudioSource> m_Source;
    /// Played once when the silent instrument is tapped.
    engine::AssetRef<engine::AudioClip> m_ClickSound;
    /// The loop it plays while a doll plays it.
    engine::AssetRef<engine::AudioClip> m_MusicSound;

    void Fields(engine::FieldVisitor& v) override;

    void ActionClick(const glm::vec3& mousePosition) override;
    /// The music starts, in time with the instruments already playing.
    void OnSnapped(engine::SceneObject* obj) override;
    void OnReleased(engine::SceneObject* obj) override;
    void SnapDelegate(Snapper* snapper, bool withSound) override;

protected:
    void OnStartup() override;
    void OnEnable() override;
    void ReleaseStep(Snapper* snapper) override;
    /// The release without the offer again: pose off, music off, hooks, back onto its floor.
    void Release(Snapper* snapper);
    void StopMusic();
    SoundManager* Sounds() const;
};

/// An instrument that is never refused: a new player pushes the first current one out.
class PushOutInstrument : public InstrumentSnapper {
public:
    /// How far a pushed-out doll drops, and in how many seconds.
    static constexpr float kPushDrop = 1;
    static constexpr float kPushSeconds = 0.2f;

    /// The current players in arrival order.
    std::vector<engine::Ref<engine::SceneObject>> m_LastObject;

    void Fields(engine::FieldVisitor& v) override;

    void OnTriggerEnd(engine::Collider2D& other) override;
    void OfferTo(engine::SceneObject* obj) override;
    void AddSnappEvent(Snapper* snapper) override;
    void OnSnapped(engine::SceneObject* obj) override;
    void OnReleased(engine::SceneObject* obj) override;
    /// The first current player leaves through the station's own release and drops kPushDrop onto
    /// the station's floor.
    void PushOut();

protected:
    /// A push still dropping is finished at once, so the doll never hangs where the drop stopped.
    void OnDisable() override;
    /// Dolls whose drop was finished while the floor slept come down onto the ground now.
    void OnEnable() override;

private:
    struct Drop {
        engine::Ref<engine::SceneObject> m_Doll;
        float m_ToY = 0;
    };
    std::vector<Drop> m_Drops;
    std::vector<engine::Ref<engine::SceneObject>> m_Settle;
    /// Places the dropped doll in depth; with `settle` it comes down onto the ground under it.
    void Land(engine::SceneObject* doll, bool settle);
};

/// The drum kit: its sticks ("Stick1", "Stick2") go into the player's hands unless the doll carries
/// something on its body.
class Drums2 : public PushOutInstrument {
public:
    static constexpr const char* kLeftHand = "Body1/Spine1/Spine2/Spine3/LeftArm1 1/LeftArm2 1/LeftArm3 1";
    static constexpr const char* kRightHand =
        "Body1/Spine1/Spine2/Spine3/RightArm1 1/RightArm2 1/RightArm3 1";

    engine::Ref<engine::SceneObject> m_Stick1;
    engine::Ref<engine::SceneObject> m_Stick2;
    /// The sticks' places in the left and the right hand.
    TransformStruct m_Stick1Transform;
    TransformStruct m_Stick2Transform;

    void Fields(engine::FieldVisitor& v) override;
    void OnSnapped(engine::SceneObject* obj) override;
    void OnReleased(engine::SceneObject* obj) override;

protected:
    void OnStartup() override;

private:
    /// The sticks' poses on the drums, taken at start; they go back there.
    TransformStruct m_Stick1Home, m_Stick2Home;
};

} // namespace kivo
