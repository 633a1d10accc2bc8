/*
 * Keeps a list of tickers and ticks them once per frame. Each ticker stores its own index in
 * m_TickSlot, so adding and removing need no search. The list does not own them, so a ticker must
 * be removed before it is destroyed. While a pass runs, removal only leaves a null entry, and
 * AfterUpdate closes the gaps afterwards.
 */
#include "engine/animation/animation_module.h"

#include <algorithm>

namespace engine {

AnimationModule& AnimationModule::Of(World& w) {
    return *w.GetOrAddModule<AnimationModule>();
}

void AnimationModule::Add(detail::AnimationTicker* t) {
    if (!t || t->m_TickSlot >= 0) return;
    t->m_TickSlot = (int)m_Tickers.size();
    m_Tickers.push_back(t);
}

void AnimationModule::Remove(detail::AnimationTicker* t) {
    if (!t || t->m_TickSlot < 0) return;
    const int slot = t->m_TickSlot;
    t->m_TickSlot = -1;
    if (slot >= (int)m_Tickers.size() || m_Tickers[slot] != t) return;
    if (m_Ticking) {
        m_Tickers[slot] = nullptr;
        ++m_Holes;
        return;
    }
    // Order does not matter between animators: move the last one into the gap.
    detail::AnimationTicker* last = m_Tickers.back();
    m_Tickers.pop_back();
    if (last != t) {
        m_Tickers[slot] = last;
        last->m_TickSlot = slot;
    }
}

void AnimationModule::AfterUpdate(World& w) {
    const TimeState& t = w.GetTime();
    const float dt = t.deltaTime;
    const float unscaled = std::min(t.unscaledDeltaTime, kMaximumDeltaTime);
    m_Ticking = true;
    // Tickers added by callbacks during the pass start next frame.
    const size_t n = m_Tickers.size();
    for (size_t i = 0; i < n; ++i)
        if (detail::AnimationTicker* a = m_Tickers[i]) a->Tick(dt, unscaled);
    m_Ticking = false;
    if (m_Holes == 0) return;
    // Closes the gaps in order and renumbers: [a, null, c] becomes [a, c], and c's slot goes from
    // 2 to 1.
    size_t out = 0;
    for (size_t i = 0; i < m_Tickers.size(); ++i) {
        if (!m_Tickers[i]) continue;
        m_Tickers[i]->m_TickSlot = (int)out;
        m_Tickers[out++] = m_Tickers[i];
    }
    m_Tickers.resize(out);
    m_Holes = 0;
}

} // namespace engine
