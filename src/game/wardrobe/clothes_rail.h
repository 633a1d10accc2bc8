#pragma once
// A clothes rail: hangers that slide along it, make room for each other and rattle, and that give
// their garment into the finger once it is pulled away from the rail.
#include <vector>

#include "engine/audio/audio_source.h"
#include "game/attachments/snapper.h"

namespace kivo {

class ClothesHolderLine;

/// A hanger: holds one garment; on a rail it slides with the finger instead of letting the garment go.
class ClothesSnapperHolder : public SnapperHolder {
public:
    /// A finger this far (world units) off the rail takes the garment off its hanger.
    static constexpr float kPullOffDistance = 0.3f;

    /// The pointer's last screen position (pixels).
    glm::vec3 m_LastPosition{0};
    /// Pointer world point minus the hanger's position when the slide began (z 0).
    glm::vec3 m_DragStartPosition{0};
    /// The rail; set by the rail before the first frame.
    engine::Ref<ClothesHolderLine> m_Parent;

    void Fields(engine::FieldVisitor& v) override;

    void SnapDelegate(Snapper* snapper, bool withSound) override;
    /// The garment goes on at once, without a sound.
    void FastSnap(Snapper* snapper);
    /// Positions a held garment at once (as the tween would end) and parents it under the hanger.
    void InstantMoveToHolder(engine::SceneObject* obj, const glm::vec3& offset);
    void OnTriggerEnd(engine::Collider2D& other) override;

    void StartPosition(const glm::vec3& mousePosition);
    void ActionDown(const glm::vec3& mousePosition) override;
    /// The slide along the rail, and the pull-off.
    void ActionStay(const glm::vec3& mousePosition) override;
    void ActionUp(const glm::vec3& mousePosition) override;
    /// A garment on a rail hanger moves only with its hanger.
    void LockOnRail(Snapper* snapper);

protected:
    void OnStartup() override;
    void ReleaseStep(Snapper* snapper) override;

private:
    void PullOff(Snapper* snapper);
};

/// The rail with its hangers; index 0 is the hanger nearest the end.
class ClothesHolderLine : public engine::Component {
public:
    /// Least share of the rail between two neighbouring hangers, and between the outer ones and the ends.
    static constexpr float kSpacing = 0.05f;
    /// Volume units per second at which the rolling sound follows the finger's movement.
    static constexpr float kVolumeRate = 7;

    engine::Ref<ClothesSnapperHolder> m_CurrentlyDragging;
    engine::Ref<engine::SceneObject> m_HolderStart;
    engine::Ref<engine::SceneObject> m_HolderEnd;
    std::vector<engine::Ref<ClothesSnapperHolder>> m_Holders;
    /// The rolling sound; the rail's own source when empty.
    engine::Ref<engine::AudioSource> m_Audio;

    void Fields(engine::FieldVisitor& v) override;

    /// The share t (0..1) of the rail at the point of the rail nearest `p` (x and y only).
    float Factor(const glm::vec3& p) const;
    /// The rail's point at share t.
    glm::vec3 PointAt(float t) const;
    /// The lowest and highest share hanger `index` may take.
    glm::vec2 Band(int index) const;
    /// Places hanger `index` at `factor`, clamped to 0..1 and then to its band; the hanger keeps its depth.
    void SetPointFactor(int index, float factor);
    /// The dragged hanger at its clamped place, and its neighbours pushed along to keep their spacing.
    void CalcOtherClothes();
    /// The rolling sound's volume moves towards `movement` (pointer pixels since the last frame).
    void SoundVolume(float movement);
    /// Starts the rolling sound at a random point of its clip, or stops it.
    void EnableRolling(bool on);

protected:
    void OnCreate() override;
    void Start() override;

private:
    void Adopt();
    int IndexOf(const ClothesSnapperHolder* hanger) const;
};

} // namespace kivo
