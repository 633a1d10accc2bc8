/*
 * Evaluates a keyframe curve, blending between neighbouring keys with a cubic Hermite polynomial
 * and clamping outside them. Evaluate needs the keys in time order and doesn't check this; Sort
 * establishes it.
 */
#include "engine/tween/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve AnimationCurve::Linear() {
    AnimationCurve c;
    c.keys = {{0, 0, 0, 1}, {1, 1, 1, 0}};
    return c;
}

void AnimationCurve::Sort() {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return t;
    // The negated test also sends a NaN time to the first value.
    if (keys.size() == 1 || !(t > keys.front().time)) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Few keys in practice: a linear scan beats the bookkeeping of a search.
    size_t i = 1;
    while (keys[i].time < t)
        ++i;
    const Keyframe& a = keys[i - 1];
    const Keyframe& b = keys[i];
    const float dt = b.time - a.time;
    if (!(dt > 0)) return b.value;
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    const float s = (t - a.time) / dt;
    // Tangents are slopes per unit of time, hence the factor dt below. Linear() at 0.5 gives 0.125
    // + 0.5 - 0.125 = 0.5.
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * a.outTangent * dt + h01 * b.value + h11 * b.inTangent * dt;
}

} // namespace engine
