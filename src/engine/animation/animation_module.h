#pragma once
// Advances every enabled animator and legacy animation once per frame, after LateUpdate, so the
// parameters the game sets in Update are seen in the same frame. Disabled ones are not listed and cost
// nothing.
#include <vector>

#include "engine/core/world.h"

namespace engine {

class AnimationModule;

namespace detail {
/// What the animation module advances each frame while it is listed.
class AnimationTicker {
public:
    virtual void Tick(float deltaTime, float unscaledDeltaTime) = 0;

protected:
    ~AnimationTicker() = default;

private:
    friend class engine::AnimationModule;
    int m_TickSlot = -1;
};
} // namespace detail

class AnimationModule : public WorldModule {
public:
    /// The module of `w`, added on first use.
    static AnimationModule& Of(World& w);

    /// Lists `t` from the next frame on; listing twice is harmless.
    void Add(detail::AnimationTicker* t);
    /// Safe at any time, also while the module ticks (from an event or an activation callback).
    void Remove(detail::AnimationTicker* t);
    /// Listed tickers (enabled animators and legacy animations).
    int ActiveCount() const { return (int)m_Tickers.size() - m_Holes; }

    void AfterUpdate(World& w) override;
    /// Before particles, audio and rendering, which read the animated poses.
    int Order() const override { return 10; }

private:
    std::vector<detail::AnimationTicker*> m_Tickers; // nullptr: removed during a pass
    int m_Holes = 0;
    bool m_Ticking = false;
};

} // namespace engine
