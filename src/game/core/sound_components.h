#pragma once
#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "game/interaction/interactable_object.h"

namespace kivo {

/// Clips handed out in turn (not a component: a field of props that vary their sound).
struct SoundList {
    std::vector<engine::AssetRef<engine::AudioClip>> m_Sounds;
    /// The next clip to hand out.
    int index = 0;

    void Fields(engine::FieldVisitor& v) {
        v.Field("m_Sounds", m_Sounds);
        v.Field("index", index);
    }

    /// Null when empty; otherwise the clip at `index`, cycling back to the first after the last.
    std::shared_ptr<engine::AudioClip> GetSound();
};

/// A touchable object that plays its own audio source when clicked, after the base click behaviour, and
/// wobbles when it carries a TapFeedback.
class SoundObject : public InteractableObject {
public:
    engine::Ref<engine::AudioSource> m_Source;

    void Fields(engine::FieldVisitor& v) override;
    void ActionClick(const glm::vec3& mousePosition) override;
    bool OnlyAnswersTaps() const override { return true; }

protected:
    void OnStartup() override;
};

/// A touchable object that plays its own audio source (and its TapFeedback, if any) as soon as it is
/// touched, then does the base down behaviour.
class SoundDownObject : public InteractableObject {
public:
    engine::Ref<engine::AudioSource> m_Source;

    void Fields(engine::FieldVisitor& v) override;
    void ActionDown(const glm::vec3& mousePosition) override;
    bool OnlyAnswersTaps() const override { return true; }

protected:
    void OnStartup() override;
};

/// Fades its own source with the distance from the main camera: full volume within 5 units,
/// silent from 15.
class AudioController : public engine::Component {
public:
    static constexpr float kFullVolumeDistance = 5;
    static constexpr float kSilentDistance = 15;

    float m_MaxVolume = 1;
    engine::Ref<engine::SceneObject> m_Camera;
    engine::Ref<engine::AudioSource> m_Source;

    void Fields(engine::FieldVisitor& v) override;

    /// The volume at distance `d` for a maximum of `maxVolume`.
    static float VolumeAt(float d, float maxVolume);

protected:
    void Start() override;
    void Update() override;

private:
    bool FindCamera();
    bool m_ReportedNoCamera = false;
};

} // namespace kivo
