/*
 * Plays one clip at a time by sampling its curves into a pose buffer and applying the slots it
 * touched to the owning object. The clip references are resolved into a table, and names, layout,
 * pose and stamps are rebuilt with it, so an index is good only until the next rebuild. Starting a
 * clip just sets index, time and flags; the per-frame step refreshes the table, binds if needed,
 * advances time, gathers events, writes the pose and sends the events last.
 */
#include "engine/animation/legacy_animation.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation_events.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

KIVO_COMPONENT(LegacyAnimation);

namespace {
// CurrentClipName() returns a reference, so its empty result needs a string that outlives the
// call.
const std::string kNoName;
}

void LegacyAnimation::Fields(FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Clip);
    KIVO_FIELD(v, m_Clips);
    KIVO_FIELD(v, m_PlayAutomatically);
    KIVO_FIELD(v, m_WrapMode);
    KIVO_FIELD(v, m_Speed);
}

// Keys carry a prefix ("c:" for clips, "e:" for events), so a clip and an event of the same name
// each get their warning.
void LegacyAnimation::WarnOnce(const std::string& key, const std::string& text) {
    if (std::find(m_Warned.begin(), m_Warned.end(), key) != m_Warned.end()) return;
    m_Warned.push_back(key);
    LogWarning(text);
}

// Unset references are skipped in both passes, so table indices have no gaps and the comparison
// counts the same way as the rebuild.
void LegacyAnimation::EnsureClips() {
    // Cheap when nothing changed: a handful of cached asset pointers compared.
    size_t n = 0;
    bool same = true;
    auto check = [&](const AssetRef<AnimationClip>& r) {
        AnimationClip* c = r.Get();
        if (!c) return;
        if (n >= m_Table.size() || m_Table[n].get() != c) same = false;
        ++n;
    };
    check(m_Clip);
    for (const auto& r : m_Clips)
        check(r);
    if (same && n == m_Table.size()) return;

    // Kept only to compare addresses: clearing the table may release the clip, so it must not be
    // dereferenced afterwards.
    const AnimationClip* current = m_Current >= 0 ? m_Table[m_Current].get() : nullptr;
    m_Table.clear();
    m_TableNames.clear();
    auto add = [&](const AssetRef<AnimationClip>& r) {
        if (auto c = r.Shared()) {
            m_Table.push_back(std::move(c));
            m_TableNames.push_back(r.Name().empty() ? m_Table.back()->m_Name : r.Name());
        }
    };
    add(m_Clip);
    for (const auto& r : m_Clips)
        add(r);
    m_Layout = BindingLayout{};
    for (const auto& c : m_Table)
        m_Layout.AddClip(*c);
    m_Binding.Clear();
    m_Pose.assign(m_Layout.slots.size(), 0.f);
    m_Stamp.assign(m_Layout.slots.size(), 0u);
    m_StampCounter = 0;
    m_Current = -1;
    // A clip that survived the rebuild goes on at its new index with its time untouched; one that
    // is gone ends the play.
    for (size_t i = 0; i < m_Table.size(); ++i)
        if (m_Table[i].get() == current) m_Current = (int)i;
    if (m_Current < 0) m_Playing = false;
}

// The first match wins, so the default clip comes before the list. "a/b/Idle" is found by its full
// name or by "Idle", not by "b/Idle".
int LegacyAnimation::FindClip(std::string_view name) {
    EnsureClips();
    for (size_t i = 0; i < m_TableNames.size(); ++i) {
        const std::string& n = m_TableNames[i];
        const size_t slash = n.rfind('/');
        if (n == name || (slash != std::string::npos && std::string_view(n).substr(slash + 1) == name))
            return (int)i;
    }
    return -1;
}

bool LegacyAnimation::PlayIndex(int index) {
    if (m_Playing && m_Current == index) return true;
    m_Current = index;
    m_Time = 0;
    m_Playing = true;
    m_Fresh = true;
    return true;
}

bool LegacyAnimation::Play() {
    EnsureClips();
    if (!m_Clip.Get()) {
        WarnOnce("noclip", Describe() + ": Play() without a default clip");
        return false;
    }
    // Index 0 is the default clip because EnsureClips() adds it first, and it was just found to be
    // set.
    return PlayIndex(0);
}

bool LegacyAnimation::Play(std::string_view name) {
    const int i = FindClip(name);
    if (i < 0) {
        WarnOnce("c:" + std::string(name),
                 Describe() + ": Play(\"" + std::string(name) + "\"): no such clip");
        return false;
    }
    return PlayIndex(i);
}

// m_Current stays, so CurrentClipName() still names the last clip and playing the same index again
// starts from zero.
void LegacyAnimation::Stop() {
    m_Playing = false;
    m_Time = 0;
}

bool LegacyAnimation::IsPlaying(std::string_view name) const {
    if (!m_Playing || m_Current < 0) return false;
    const std::string& n = m_TableNames[m_Current];
    const size_t slash = n.rfind('/');
    return n == name || (slash != std::string::npos && std::string_view(n).substr(slash + 1) == name);
}

const std::string& LegacyAnimation::CurrentClipName() const {
    return m_Current >= 0 && m_Current < (int)m_TableNames.size() ? m_TableNames[m_Current] : kNoName;
}

void LegacyAnimation::SetTime(float seconds) {
    m_Time = seconds;
    m_Fresh = true;
}

void LegacyAnimation::OnEnable() {
    if (World* w = GetWorld()) AnimationModule::Of(*w).Add(this);
    // A play that was only paused is still marked as playing; without that test, enabling would
    // replace a clip chosen by name with the default one.
    if (m_PlayAutomatically && !m_Playing && m_Clip.Get()) Play();
}

void LegacyAnimation::OnDisable() {
    if (World* w = GetWorld())
        if (auto* m = w->GetModule<AnimationModule>()) m->Remove(this);
    // Switching the object off ends the play; disabling the component only pauses it.
    if (Owner() && !Owner()->ActiveInHierarchy() && !IsDestroying()) Stop();
}

WrapMode LegacyAnimation::EffectiveWrap(const AnimationClip& clip) const {
    if (m_WrapMode != WrapMode::Default) return m_WrapMode;
    return clip.m_Loop ? WrapMode::Loop : WrapMode::Once;
}

void LegacyAnimation::Evaluate(float deltaTime) {
    if (!m_Playing || !Owner()) return;
    EnsureClips();
    // Checked again because EnsureClips() ends the play when the current clip has left the table.
    if (!m_Playing || m_Current < 0) return;
    // Own reference: an event receiver may call back into this component and rebuild the table
    // while the clip is still in use here.
    std::shared_ptr<AnimationClip> hold = m_Table[m_Current];
    const AnimationClip& clip = *hold;
    if (!m_Binding.IsBound()) m_Binding.Bind(m_Layout, *Owner(), Describe());

    const double len = clip.m_Length;
    const double prev = m_Time;
    m_Time += (double)deltaTime * m_Speed;
    const WrapMode wrap = EffectiveWrap(clip);
    double local = 0;
    bool finished = false;
    switch (wrap) {
    case WrapMode::Loop:
        clip.EventsPassed(prev, m_Time, m_Fresh, true, m_Events);
        // fmod keeps the sign of the time, hence the second round: with length 2, time -0.5 gives
        // -0.5, then 1.5.
        local = std::fmod(std::fmod(m_Time, len) + len, len);
        break;
    case WrapMode::PingPong: {
        // Each half cycle runs the clip one way; events fire in the direction it runs.
        const double k0 = std::floor(prev / len);
        // Caps the half cycles searched for events after a very long step; the pose below still
        // uses the full time.
        const double k1 = std::min(std::floor(m_Time / len), k0 + AnimationClip::kMaxLoopsPerStep);
        for (double k = k0; k <= k1; ++k) {
            // With length 2 and a step from 1.5 to 2.5, half cycle 0 covers 1.5 to 2 and half
            // cycle 1 covers 0 to 0.5, which is mirrored to 2 down to 1.5.
            const double a = std::max(prev, k * len) - k * len;
            const double b = std::min(m_Time, (k + 1) * len) - k * len;
            const bool back = std::fmod(k, 2.0) != 0;
            clip.EventsPassed(back ? len - a : a, back ? len - b : b, m_Fresh && k == k0, false, m_Events);
        }
        const double cycle = std::fmod(m_Time, 2 * len);
        local = cycle <= len ? cycle : 2 * len - cycle;
        break;
    }
    case WrapMode::Once:
    case WrapMode::ClampForever:
    case WrapMode::Default:
        clip.EventsPassed(prev, m_Time, m_Fresh, false, m_Events);
        local = std::clamp(m_Time, 0.0, len);
        // Only Once ends by itself; ClampForever keeps the clamped time and goes on playing.
        finished = wrap == WrapMode::Once && m_Time >= len;
        break;
    }
    m_Fresh = false;

    // When the counter wraps to 0, old stamps could equal new ones, so all are cleared and
    // counting restarts at 1.
    if (++m_StampCounter == 0) {
        std::fill(m_Stamp.begin(), m_Stamp.end(), 0u);
        m_StampCounter = 1;
    }
    const std::vector<int>& slots = m_Layout.clips[m_Current].curveSlot;
    for (size_t i = 0; i < clip.m_Curves.size(); ++i) {
        const ClipCurve& c = clip.m_Curves[i];
        const int s = slots[i];
        // Slots of other clips keep old values in the pose; their older stamps tell them apart
        // from those written in this step.
        m_Pose[s] = m_Layout.SlotValue(m_Current, c, c.Evaluate((float)local));
        m_Stamp[s] = m_StampCounter;
    }
    // Stops before the events go out, so a receiver that starts another clip is not cut off. The
    // last pose is still applied, as it is already sampled.
    if (finished) Stop();
    m_Binding.Apply(m_Layout, m_Pose.data(), m_Stamp.data(), m_StampCounter);

    if (m_Events.empty()) return;
    std::vector<const ClipEvent*> pending;
    // Receivers run with m_Events empty, so a nested Evaluate() cannot alter the list being
    // walked.
    pending.swap(m_Events);
    SceneObject* owner = Owner();
    for (const ClipEvent* e : pending)
        if (!AnimationEvents::Send(*owner, e->function, e->arg))
            WarnOnce("e:" + e->function,
                     Describe() + ": animation event \"" + e->function + "\" has no receiver");
    pending.clear();
    // Hands the emptied buffer back to reuse its capacity, unless a receiver caused new events to
    // be gathered.
    if (m_Events.empty()) m_Events.swap(pending);
}

} // namespace engine
