#pragma once
#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace kivo {

/// The visible answer of a prop that otherwise answers a tap only with sound (a bell, a squeaky toy), so
/// that a child with the sound off still sees the tap worked: a short squash and stretch of the local
/// scale, ending exactly at the scale the object had when the wobble began. A tap during a wobble starts
/// it again from that same rest scale. Only the scale moves: a turn could not be put back bit for bit.
class TapFeedback : public engine::Component {
public:
    /// Seconds of one wobble: long enough to be seen, short enough for the next quick tap.
    float m_Duration = 0.45f;
    /// Peak share by which the width grows (the height shrinks by the same share), 0..kMaxSquash.
    float m_Squash = 0.16f;

    /// Past this the picture would flip or vanish at the peak of the squash.
    static constexpr float kMaxSquash = 0.5f;
    /// Half-waves of the squash within one wobble (squash, stretch, squash), fading to rest.
    static constexpr int kSquashHalfWaves = 3;

    void Fields(engine::FieldVisitor& v) override;

    /// Starts the wobble; the rest pose is the current one unless a wobble is already running.
    void Play();
    bool IsPlaying() const { return m_Playing; }
    /// Plays the feedback of `g` if it carries one; false when it does not (or `g` is null).
    static bool PlayOn(engine::SceneObject* g);

    /// The width factor − 1 at share `u` (0..1) of the wobble (the height factor is 1 minus it); 0 at
    /// both ends.
    float SquashAt(float u) const;

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Rest();

    bool m_Playing = false;
    float m_Elapsed = 0;
    glm::vec3 m_RestScale{1};
};

} // namespace kivo
