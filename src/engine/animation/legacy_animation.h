#pragma once
// Legacy clip animation: one clip at a time straight onto the object, no state machine. Only the
// properties the playing clip animates are written; everything else keeps what it has.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_binding.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animation_module.h"
#include "engine/core/component.h"

namespace engine {

enum class WrapMode : int {
    Default = 0, // the clip's own loop flag: Loop or Once
    Once = 1,    // plays to the end, shows the last frame and stops
    Loop = 2,
    PingPong = 4,     // forwards, backwards, forwards...
    ClampForever = 8, // holds the last frame and counts as playing until stopped
};

class LegacyAnimation : public Component, private detail::AnimationTicker {
public:
    AssetRef<AnimationClip> m_Clip;               // the default clip
    std::vector<AssetRef<AnimationClip>> m_Clips; // further clips Play(name) can choose
    bool m_PlayAutomatically = true;              // plays the default clip whenever enabled
    WrapMode m_WrapMode = WrapMode::Default;
    float m_Speed = 1;

    void Fields(FieldVisitor& v) override;

    /// Plays the default clip; false (and a warning once) when there is none. A clip that already
    /// plays goes on where it is: Stop() first to start it over.
    bool Play();
    /// Plays the clip named `name`: its asset name ("machines/Exchanger") or the last part of it
    /// ("Exchanger").
    bool Play(std::string_view name);
    /// Stops and rewinds; the pose stays as it was last written.
    void Stop();
    bool IsPlaying() const { return m_Playing; }
    bool IsPlaying(std::string_view name) const;
    /// Asset name of the clip playing (or last played); "" when none.
    const std::string& CurrentClipName() const;
    /// Seconds into the current clip's playback (unwrapped).
    float Time() const { return (float)m_Time; }
    void SetTime(float seconds);

    /// Advances by `deltaTime` (times m_Speed), writes the clip's pose and calls the events passed.
    /// The module calls it once per frame while enabled.
    void Evaluate(float deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Tick(float deltaTime, float) override { Evaluate(deltaTime); }
    void EnsureClips();
    int FindClip(std::string_view name);
    bool PlayIndex(int index);
    WrapMode EffectiveWrap(const AnimationClip& clip) const;
    void WarnOnce(const std::string& key, const std::string& text);

    std::vector<std::shared_ptr<AnimationClip>> m_Table; // default clip first (when set), then the list
    std::vector<std::string> m_TableNames;               // asset name of each table entry
    BindingLayout m_Layout;
    PoseBinding m_Binding;
    std::vector<float> m_Pose;
    std::vector<uint32_t> m_Stamp;
    uint32_t m_StampCounter = 0;
    std::vector<const ClipEvent*> m_Events;

    int m_Current = -1;
    double m_Time = 0;
    bool m_Playing = false;
    bool m_Fresh = true;
    std::vector<std::string> m_Warned;
};

} // namespace engine
