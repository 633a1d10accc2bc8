#pragma once
// A pair of shoes: the two shoes go on the doll's leg bones; a sliding pair lets the doll glide.
#include "engine/audio/audio_clip.h"
#include "game/mounts/mount_refactor.h"

namespace kivo {

class ShoeMount : public MountRefactor {
public:
    /// The pair's size when it stands free; the shoes are drawn for it.
    static constexpr glm::vec3 kPairScale{3.92f, 3.92f, 3.92f};
    /// A pair taken off stands this far below where the feet were.
    static constexpr float kTakeOffDrop = 0.6f;
    /// The wear sparkle shows this far from the pair (below it, in front of the doll), for this long.
    static constexpr glm::vec3 kSparkleOffset{0, -0.4f, -1};
    static constexpr float kSparkleSeconds = 2;

    bool m_Initialized = false;
    glm::vec3 m_LeftStartPosition{0}, m_LeftStartRotation{0}, m_LeftStartScale{1};
    glm::vec3 m_RightStartPosition{0}, m_RightStartRotation{0}, m_RightStartScale{1};
    /// Local pose of each shoe on its leg bone.
    glm::vec3 m_LeftMountPosition{0}, m_LeftMountRotation{0}, m_LeftMountScale{1};
    glm::vec3 m_RightMountPosition{0}, m_RightMountRotation{0}, m_RightMountScale{1};
    engine::Ref<engine::SceneObject> m_LeftShoe;
    engine::Ref<engine::SceneObject> m_RightShoe;
    /// Hidden while the pair is worn (the pair's box, say).
    engine::Ref<engine::SceneObject> m_DeactivationObject;
    bool m_EnableSlide = false;
    engine::AssetRef<engine::AudioClip> m_SlideSound;
    /// Off for a pair the doll wears from the start, so that the start is silent; on after that.
    bool m_EnableParticles = true;

    void Fields(engine::FieldVisitor& v) override;

    /// Finds the two shoes and remembers their free pose; once.
    void Init();
    void ApplyMountVisual(CharacterTrigger* zone) override;
    void ResetVisual(CharacterTrigger* zone) override;

protected:
    void OnStartup() override;
};

} // namespace kivo
