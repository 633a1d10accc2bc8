#pragma once
// A clip: keyframed curves on child paths of the animated object, and events at times.
// Loaded from assets/animations/<name>.json:
//   { "length": 1, "loop": true,
//     "curves": [ { "path": "Body1/Spine1", "property": "localEulerAngles.z",
//                   "interpolation": "linear",              // default for its keys; "hermite" (default),
//                   "step" "keys": [ [0, 0], { "time": 0.5, "value": 12, "inTangent": 0, "outTangent": 0 } ]
//                   },
//                 { "path": "Mouth", "property": "sprite", "keys": [ { "time": 0, "value": "mouth/smile" } ]
//                 } ],
//     "events": [ { "time": 0.5, "function": "JumpSound", "int": 1, "float": 0, "string": "" } ] }
// Hermite keys without tangents get smooth ones from their neighbours (flat at the ends).
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"

namespace engine {

/// What a curve drives on the object at its path.
enum class AnimProperty : uint8_t {
    PositionX,
    PositionY,
    PositionZ,
    EulerX,
    EulerY,
    EulerZ,
    ScaleX,
    ScaleY,
    ScaleZ,
    Active, // steps; >= 0.5 is active
    Sprite, // steps; index into the clip's m_Sprites
    ColorR,
    ColorG,
    ColorB,
    ColorA,
};

/// "localPosition.x", "localEulerAngles.z" (also "localRotation.z"), "localScale.y", "active", "sprite",
/// "color.a"; false for anything else.
bool ParseAnimProperty(std::string_view name, AnimProperty& out);
const char* AnimPropertyName(AnimProperty p);
/// Steps that blends pick rather than mix.
inline bool IsDiscrete(AnimProperty p) {
    return p == AnimProperty::Active || p == AnimProperty::Sprite;
}

enum class KeyInterpolation : uint8_t { Hermite, Linear, Step };

struct ClipKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    /// How the segment that starts at this key runs to the next one.
    KeyInterpolation interpolation = KeyInterpolation::Hermite;
};

struct ClipCurve {
    std::string path; // relative to the animated object; "" is the object itself
    AnimProperty property = AnimProperty::PositionX;
    std::vector<ClipKey> keys; // sorted by time, never empty once loaded

    /// Holds the first and last values outside the keys.
    float Evaluate(float t) const;
};

/// The optional argument a clip event carries to the operation it names.
struct AnimationEventArg {
    std::string stringValue;
    float floatValue = 0;
    int intValue = 0;
};

struct ClipEvent {
    float time = 0;
    std::string function;
    AnimationEventArg arg;
};

class AnimationClip : public Asset {
public:
    static constexpr const char* kAssetKind = "anim";
    /// The length given to a clip whose keys all sit at 0 (a pose): one frame at 60 Hz.
    static constexpr float kPoseLength = 1.0f / 60.0f;
    /// Loop passes one step may cover when firing events; more is a stall, not a real animation.
    static constexpr int kMaxLoopsPerStep = 16;

    float m_Length = kPoseLength; // seconds, > 0
    bool m_Loop = false;
    std::vector<ClipCurve> m_Curves;
    std::vector<ClipEvent> m_Events;    // sorted by time
    std::vector<std::string> m_Sprites; // sprite asset names that sprite keys index

    /// Builds a clip from its document. Faults are logged naming `source` and the field; the faulty
    /// curve, key or event is skipped and the rest loads. Never null.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& doc, const std::string& source);
    /// As FromJson from text; text that is not a JSON object gives an empty clip (and a warning).
    static std::shared_ptr<AnimationClip> FromJsonText(std::string_view text, const std::string& source);
    /// Loads "animations/<name>.json" from the asset roots; missing or broken files give an empty clip.
    static std::shared_ptr<AnimationClip> Load(const std::string& name);

    /// Clip-local time of `playTime` seconds of playback: wrapped when looping, clamped otherwise.
    float LocalTime(double playTime) const;
    /// Appends the events that playback from `from` to `to` (seconds of unwrapped playback, either
    /// direction; wrapped at the length when `loop`, else clamped to the clip) passes. An event exactly
    /// at `from` counts only with `includeFrom` (the first step of a play), so consecutive steps never
    /// fire an event twice.
    void EventsPassed(double from, double to, bool includeFrom, bool loop,
                      std::vector<const ClipEvent*>& out) const;
};

} // namespace engine
