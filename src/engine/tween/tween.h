#pragma once
// The tween base: moves a factor 0..1 over a duration, eases it and hands it to the derived kind,
// which applies it to one property. Derived kinds own `from`/`to` and implement OnUpdate.
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/tween/animation_curve.h"

namespace engine {

enum class TweenMethod { Linear = 0, EaseIn = 1, EaseOut = 2, EaseInOut = 3, BounceIn = 4, BounceOut = 5 };
enum class TweenStyle { Once = 0, Loop = 1, PingPong = 2 };
enum class TweenDirection { Reverse = -1, Forward = 1 };

/// The easing alone: t clamped to [0, 1], then shaped by `method` (an unknown method is linear).
float TweenEase(TweenMethod method, bool steeperCurves, float t);

class Tween : public Component {
public:
    // ---- settings (serialised) --------------------------------------------------------------
    /// Seconds for one pass; 0 or less makes the pass take 1/1000 s.
    float duration = 1;
    /// Seconds to wait after each (re)start before the value moves.
    float delay = 0;
    TweenMethod method = TweenMethod::Linear;
    TweenStyle style = TweenStyle::Once;
    /// Applied after the easing; empty means none.
    AnimationCurve animationCurve = AnimationCurve::Linear();
    bool steeperCurves = false;
    /// Advance in real time, unaffected by the time scale.
    bool ignoreTimeScale = false;
    /// Free for callers that drive several tweens of an object together.
    int tweenGroup = 0;

    /// Called when a Once pass reaches its end (before the tween disables itself).
    std::function<void()> onFinished;

    void Fields(FieldVisitor& v) override;

    // ---- operations ---------------------------------------------------------------------------
    /// Fetches the tween of exactly kind T on `go` (adding one if missing; one being destroyed does not
    /// count) and restarts it with `duration`: not
    /// started, factor 0, forward, Once, linear curve, no finished callbacks, enabled. The delay,
    /// method, steeper curves, real-time setting and the kind's from/to stay as they were.
    template <class T> static T* Begin(SceneObject* go, float duration);

    /// Sets the direction, enables the tween and advances it once right away.
    void Play(bool forward);
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    /// Flips the direction (forward when at factor 0) and enables the tween, without advancing.
    void Toggle();
    /// Clears the started state and samples the start of the current direction (0 forward, 1 backward).
    void ResetToBeginning();
    /// Eases `factor` (clamped to [0, 1]), applies the curve and calls OnUpdate.
    void Sample(float factor, bool isFinished);

    /// Runs once more, after `onFinished`, each time a Once pass ends; cleared by Begin.
    void AddOnFinished(std::function<void()> callback) { m_ExtraFinished.push_back(std::move(callback)); }
    void ClearOnFinished();

    // ---- state --------------------------------------------------------------------------------
    float TweenFactor() const { return m_Factor; }
    void SetTweenFactor(float f);
    TweenDirection Direction() const { return m_Direction; }
    void SetDirection(TweenDirection d) { m_Direction = d; }
    /// Factor change per second, signed by the direction.
    float AmountPerDelta() const;
    /// True once the first step after the last (re)start has run (the delay is counted from it).
    bool IsTimerStarted() const { return m_TimerStarted; }
    /// The tween whose finished callbacks are running, else nullptr.
    static Tween* Current() { return s_Current; }

protected:
    /// Applies the eased value (usually 0..1, slightly beyond with bounces or curves) to the property.
    virtual void OnUpdate(float factor, bool isFinished) = 0;

    void Update() override;
    /// One step of the tween's clock; Update calls it each frame, Play once more.
    void Advance();

private:
    void Restart(float newDuration);
    void Finish();
    void CheckSettings();

    float m_Factor = 0;
    TweenDirection m_Direction = TweenDirection::Forward;
    bool m_TimerStarted = false;
    double m_StartTime = 0;
    std::vector<std::function<void()>> m_ExtraFinished;
    static inline Tween* s_Current = nullptr;
};

template <class T> T* Tween::Begin(SceneObject* go, float duration) {
    static_assert(std::is_base_of_v<Tween, T>, "Tween::Begin needs a tween kind");
    if (!go) return nullptr;
    T* tween = nullptr;
    for (auto& c : go->Components()) {
        Component& comp = *c;
        // A tween on its way out (removed by its own finished callback) is not reused.
        if (typeid(comp) == typeid(T) && !comp.IsDestroying()) {
            tween = static_cast<T*>(&comp);
            break;
        }
    }
    if (!tween) tween = go->AddComponent<T>();
    tween->Restart(duration);
    return tween;
}

} // namespace engine
