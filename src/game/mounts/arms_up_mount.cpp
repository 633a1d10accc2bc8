/*
 * Poses things held up in one hand from a single scene pose by flipping signs for each hand. The
 * left hand is told by its zone's name, and a null zone counts as not left. Both the plain and the
 * glove version record the zone and the mounted flag themselves, as they do not call the base
 * class.
 */
#include "game/mounts/arms_up_mount.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "game/characters/character_zones.h"

namespace kivo {

KIVO_COMPONENT(ArmsUpMount);
KIVO_COMPONENT(CustomArmsUpMount);
KIVO_COMPONENT(BaseBallGlove);

void ArmsUpMount::Fields(engine::FieldVisitor& v) {
    MountRefactor::Fields(v);
    KIVO_FIELD(v, m_UseMirroring);
    KIVO_FIELD(v, m_UseManualInitScale);
    KIVO_FIELD(v, m_ManualInitScale);
    KIVO_FIELD(v, m_UseManualInitRotation);
    KIVO_FIELD(v, m_ManualInitRotation);
}

bool ArmsUpMount::IsLeftHand(const CharacterTrigger* zone) {
    return zone && zone->Owner()->Name() == kLeftHandName;
}

void ArmsUpMount::OnStartup() {
    MountRefactor::OnStartup();
    // These run after the base start-up so that the manual values have the last word.
    if (m_UseManualInitScale) m_InitScale = m_ManualInitScale;
    if (m_UseManualInitRotation) m_InitRotation = m_ManualInitRotation;
}

void ArmsUpMount::ApplyMountVisual(CharacterTrigger* zone) {
    m_Trigger = zone;
    m_IsMounted = true;
    // With p = (1, 2, 3) and scale 1, the mirrored left hand gets scale (-1, -1, 1) at (-1, -2,
    // -3), any other case (1, -1, 1) at (1, -2, -3): only x differs.
    const glm::vec3 p = m_Position, s = m_Scale;
    if (IsLeftHand(zone) && m_UseMirroring)
        SetLocalPose(m_Rotation, {-s.x, -s.y, s.z}, -p);
    else
        SetLocalPose(m_Rotation, {s.x, -s.y, s.z}, {p.x, -p.y, -p.z});
    EnableColliders(false);
}

void CustomArmsUpMount::Fields(engine::FieldVisitor& v) {
    ArmsUpMount::Fields(v);
    KIVO_FIELD(v, m_CRotation);
    KIVO_FIELD(v, m_CScale);
    KIVO_FIELD(v, m_CPosition);
}

void CustomArmsUpMount::ApplyMountVisual(CharacterTrigger* zone) {
    ApplyReversedMountVisual(zone);
    // The right hand is told by its layer here, and its pose replaces the reversed one just
    // applied.
    if (zone && zone->m_HandLayer == CharacterTrigger::kRightHandLayer) {
        SetLocalPose(m_CRotation, m_CScale, m_CPosition);
        engine::Log("rotate");
    }
}

void BaseBallGlove::ApplyMountVisual(CharacterTrigger* zone) {
    m_Trigger = zone;
    m_IsMounted = true;
    const glm::vec3 p = m_Position, s = m_Scale, r = m_Rotation;
    // m_UseMirroring is not consulted, and the right hand also turns the other way about z: 30
    // degrees become -30.
    if (IsLeftHand(zone))
        SetLocalPose(r, {-s.x, -s.y, s.z}, -p);
    else
        SetLocalPose({r.x, r.y, -r.z}, {s.x, -s.y, s.z}, {p.x, -p.y, -p.z});
}

} // namespace kivo
