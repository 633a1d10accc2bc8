/*
 * Runs the tween clock. Advance, reached from Update and from Play, moves the factor by one step,
 * then wraps, reflects or ends it according to the style. Sample eases that factor, passes it
 * through the curve and hands it to the derived OnUpdate. Restart and ResetToBeginning clear the
 * started flag, so the next Advance checks the settings again and counts the delay anew.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// A pass of no length still takes a step to finish, so Once tweens report their end.
constexpr float kShortestDuration = 1.0f / 1000.0f;

// Four parabolas over [0, 1], with low points of 0.75, 0.9375 and 0.984375 after the first rise.
// Just below 0.363636 the first one gives about 1.0008, so callers must accept results slightly
// above 1.
float Bounce(float x) {
    // 7.5685 in the first segment (7.5625 elsewhere) is what the game expects; keep it.
    if (x < 0.363636f) return 7.5685f * x * x;
    if (x < 0.727272f) {
        x -= 0.545454f;
        return 7.5625f * x * x + 0.75f;
    }
    if (x < 0.90909f) {
        x -= 0.818181f;
        return 7.5625f * x * x + 0.9375f;
    }
    x -= 0.9545454f;
    return 7.5625f * x * x + 0.984375f;
}

} // namespace

float TweenEase(TweenMethod method, bool steeperCurves, float t) {
    float v = t > 0 ? std::min(t, 1.0f) : 0.0f; // NaN reads as 0
    switch (method) {
    case TweenMethod::Linear:
        break;
    case TweenMethod::EaseIn:
        v = 1 - std::sin(0.5f * kPi * (1 - v));
        // Squaring keeps 0 and 1 in place and lowers what lies between: t = 0.5 eases to 0.293,
        // then to 0.086.
        if (steeperCurves) v *= v;
        break;
    case TweenMethod::EaseOut:
        v = std::sin(0.5f * kPi * v);
        // Squares the distance left to 1 instead, the mirror of EaseIn: 0.5 gives 0.707, then
        // 0.914.
        if (steeperCurves) {
            v = 1 - v;
            v = 1 - v * v;
        }
        break;
    case TweenMethod::EaseInOut:
        v = v - std::sin(2 * kPi * v) / (2 * kPi);
        // Works on the signed distance from the middle so both halves steepen alike: t = 0.25
        // eases to 0.091, then to about 0.017.
        if (steeperCurves) {
            const float w = 2 * v - 1;
            const float sign = w < 0 ? -1.0f : 1.0f;
            const float r = 1 - std::fabs(w);
            v = sign * (1 - r * r) * 0.5f + 0.5f;
        }
        break;
    case TweenMethod::BounceIn:
        v = Bounce(v);
        break;
    case TweenMethod::BounceOut:
        // Mirrored in both axes, so the bounces come at the start, whereas BounceIn settles at its
        // end.
        v = 1 - Bounce(1 - v);
        break;
    }
    return v;
}

void Tween::Fields(FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, duration);
    KIVO_FIELD(v, delay);
    KIVO_FIELD(v, method);
    KIVO_FIELD(v, style);
    KIVO_FIELD(v, animationCurve);
    KIVO_FIELD(v, steeperCurves);
    KIVO_FIELD(v, ignoreTimeScale);
    KIVO_FIELD(v, tweenGroup);
}

// A duration of 0.5 gives 2 forward and -2 in reverse. Zero, negative and NaN durations all use
// the shortest one, giving 1000 per second.
float Tween::AmountPerDelta() const {
    const float d = duration > 0 ? duration : kShortestDuration;
    return static_cast<float>(m_Direction) / d;
}

void Tween::SetTweenFactor(float f) {
    m_Factor = f > 0 ? std::min(f, 1.0f) : 0.0f;
}

// Samples nothing, so the property keeps its value until an Advance gets past the delay.
void Tween::Restart(float newDuration) {
    m_TimerStarted = false;
    duration = newDuration;
    m_Factor = 0;
    m_Direction = TweenDirection::Forward;
    style = TweenStyle::Once;
    animationCurve = AnimationCurve::Linear();
    ClearOnFinished();
    SetEnabled(true);
}

void Tween::ClearOnFinished() {
    onFinished = nullptr;
    m_ExtraFinished.clear();
}

// The factor is kept, so turning round midway continues from there. A Once pass can end inside
// this call, running its callbacks before Play returns.
void Tween::Play(bool forward) {
    m_Direction = forward ? TweenDirection::Forward : TweenDirection::Reverse;
    SetEnabled(true);
    Advance();
}

void Tween::Toggle() {
    // At the very start there is nothing to go back to.
    if (m_Factor > 0)
        m_Direction =
            m_Direction == TweenDirection::Forward ? TweenDirection::Reverse : TweenDirection::Forward;
    else
        m_Direction = TweenDirection::Forward;
    SetEnabled(true);
}

// Writes the property at once, but neither enables the tween nor changes its direction.
void Tween::ResetToBeginning() {
    m_TimerStarted = false;
    m_Factor = m_Direction == TweenDirection::Reverse ? 1.0f : 0.0f;
    Sample(m_Factor, false);
}

void Tween::Sample(float factor, bool isFinished) {
    float v = TweenEase(method, steeperCurves, factor);
    if (!animationCurve.Empty()) v = animationCurve.Evaluate(v);
    OnUpdate(v, isFinished);
}

void Tween::Update() {
    Advance();
}

void Tween::Advance() {
    World* w = GetWorld();
    if (!w) return;
    const TimeState& t = w->GetTime();
    const float step = ignoreTimeScale ? t.unscaledDeltaTime : t.frameDeltaTime;
    const double now = ignoreTimeScale ? t.unscaledTime : t.time;
    if (!m_TimerStarted) {
        CheckSettings();
        m_TimerStarted = true;
        // Uses the same clock as `now`. Without a delay the test below passes at once, and this
        // first call already moves the factor.
        m_StartTime = now + delay;
    }
    if (now < m_StartTime) return;

    m_Factor += AmountPerDelta() * step;

    switch (style) {
    case TweenStyle::Loop:
        // The overshoot carries into the next pass: 1.25 becomes 0.25.
        if (m_Factor > 1) m_Factor -= std::floor(m_Factor);
        break;
    case TweenStyle::PingPong:
        if (m_Factor > 1) {
            // The overshoot is reflected: 1.25 becomes 0.75 heading back, and below, -0.25 becomes
            // 0.25.
            m_Factor = 1 - (m_Factor - std::floor(m_Factor));
            m_Direction =
                m_Direction == TweenDirection::Forward ? TweenDirection::Reverse : TweenDirection::Forward;
        } else if (m_Factor < 0) {
            m_Factor = -m_Factor;
            m_Factor -= std::floor(m_Factor);
            m_Direction =
                m_Direction == TweenDirection::Forward ? TweenDirection::Reverse : TweenDirection::Forward;
        }
        break;
    case TweenStyle::Once:
        // The comparisons are strict: a factor landing exactly on 1 is sampled as unfinished, and
        // the pass ends on the next step beyond it.
        if (m_Factor > 1 || m_Factor < 0) {
            m_Factor = std::clamp(m_Factor, 0.0f, 1.0f);
            Sample(m_Factor, true);
            // Taken before the callbacks run, because they may destroy this tween; members may be
            // read again only once the handle resolves.
            const Handle self = GetHandle();
            Finish();
            if (!ResolveHandle(self)) return; // a callback cleared the scene
            // A callback that restarted or turned the tween leaves it running.
            if ((m_Factor == 1 && m_Direction == TweenDirection::Forward) ||
                (m_Factor == 0 && m_Direction == TweenDirection::Reverse))
                SetEnabled(false);
            // Skips the Sample below, which would report the end a second time as unfinished.
            return;
        }
        break;
    }
    Sample(m_Factor, false);
}

void Tween::Finish() {
    // Copies: a callback may begin this tween again, which replaces the callbacks while they run.
    std::function<void()> first = onFinished;
    std::vector<std::function<void()>> extra = m_ExtraFinished;
    // Passes can nest, as when a callback plays another tween that ends at once. Restoring the
    // previous pointer makes Current() name the outer tween again.
    Tween* previous = s_Current;
    s_Current = this;
    if (first) first();
    for (auto& f : extra)
        if (f) f();
    s_Current = previous;
}

void Tween::CheckSettings() {
    auto where = [&] {
        return std::string(TypeName()) + " on '" + (Owner() ? Owner()->Path() : std::string("?")) + "'";
    };
    const int m = static_cast<int>(method);
    if (m < 0 || m > static_cast<int>(TweenMethod::BounceOut)) {
        LogWarning(where() + ": field \"method\" is " + std::to_string(m) + ", expected 0..5; using Linear");
        method = TweenMethod::Linear;
    }
    const int s = static_cast<int>(style);
    if (s < 0 || s > static_cast<int>(TweenStyle::PingPong)) {
        LogWarning(where() + ": field \"style\" is " + std::to_string(s) + ", expected 0..2; using Once");
        style = TweenStyle::Once;
    }
    // An infinite delay would never run out, and a NaN one would make the waiting test in Advance
    // fail at once.
    if (!std::isfinite(delay)) {
        LogWarning(where() + ": field \"delay\" is not a number; using 0");
        delay = 0;
    }
    // Evaluate scans for the segment in time order, so the keys must be sorted before the first
    // sample of a run.
    if (!std::is_sorted(animationCurve.keys.begin(), animationCurve.keys.end(),
                        [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; }))
        animationCurve.Sort();
}

} // namespace engine
