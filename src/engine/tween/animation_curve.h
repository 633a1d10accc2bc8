#pragma once
// A curve of keyframes with Hermite segments, as tweens use it to reshape their eased factor.
#include <vector>

#include "engine/core/field.h"

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;

    void Fields(FieldVisitor& v) {
        KIVO_FIELD(v, time);
        KIVO_FIELD(v, value);
        KIVO_FIELD(v, inTangent);
        KIVO_FIELD(v, outTangent);
    }
};

struct AnimationCurve {
    /// Sorted by time. Empty means "no curve".
    std::vector<Keyframe> keys;

    /// 0 -> 0 and 1 -> 1 with unit tangents: evaluates to exactly its input on [0, 1].
    static AnimationCurve Linear();

    bool Empty() const { return keys.empty(); }
    /// Clamps outside the first and last key; one key gives its value everywhere; empty gives `t`.
    /// An infinite tangent on either side of a segment holds the segment's first value (a step).
    float Evaluate(float t) const;
    /// Puts the keys in time order (scene files may list them in any order).
    void Sort();

    void Fields(FieldVisitor& v) { KIVO_FIELD(v, keys); }
};

} // namespace engine
