#pragma once
// Things a doll holds up in one hand. On the left hand the pose is mirrored, so that one scene pose
// serves both hands.
#include "game/mounts/mount_refactor.h"

namespace kivo {

class ArmsUpMount : public MountRefactor {
public:
    bool m_UseMirroring = true;
    bool m_UseManualInitScale = false;
    glm::vec3 m_ManualInitScale{1};
    bool m_UseManualInitRotation = false;
    glm::vec3 m_ManualInitRotation{0};

    void Fields(engine::FieldVisitor& v) override;
    bool IsArmsUpMount() const override { return true; }
    void ApplyMountVisual(CharacterTrigger* zone) override;

    /// The left hand zone's object name.
    static constexpr const char* kLeftHandName = "LeftArm3 1";
    static bool IsLeftHand(const CharacterTrigger* zone);

protected:
    void OnStartup() override;
};

/// Held turned about y; on the right hand it takes a pose of its own.
class CustomArmsUpMount : public ArmsUpMount {
public:
    glm::vec3 m_CRotation{0};
    glm::vec3 m_CScale{1};
    glm::vec3 m_CPosition{0};

    void Fields(engine::FieldVisitor& v) override;
    void ApplyMountVisual(CharacterTrigger* zone) override;
};

/// A baseball glove: its own signs per hand, and it keeps its colliders.
class BaseBallGlove : public ArmsUpMount {
public:
    void ApplyMountVisual(CharacterTrigger* zone) override;
};

} // namespace kivo
