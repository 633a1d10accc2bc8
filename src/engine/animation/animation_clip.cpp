/*
 * Reads animation clips from JSON and answers playback questions about them. Load finds and reads
 * the file, FromJsonText parses it, and FromJson builds curves, events and length; bad keys,
 * curves or events are reported and dropped while the rest is kept, and a file that cannot be used
 * gives an empty clip instead of null. Parsing leaves curves with at least one key, keys and
 * events sorted by time, and a length above 0. Evaluate, LocalTime and EventsPassed rely on those
 * rules and do not check them again.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation_json.h"
#include "engine/core/log.h"
#include "engine/scene/json_fields.h"

namespace engine {

using animjson::Where;
using nlohmann::json;

namespace {

struct PropertyName {
    const char* name;
    AnimProperty property;
};

// Order matters for the way back: AnimPropertyName returns the first match, so the
// localEulerAngles names must precede their localRotation synonyms. Both spellings feed the same
// Euler angles.
constexpr PropertyName kPropertyNames[] = {
    {"localPosition.x", AnimProperty::PositionX},
    {"localPosition.y", AnimProperty::PositionY},
    {"localPosition.z", AnimProperty::PositionZ},
    {"localEulerAngles.x", AnimProperty::EulerX},
    {"localEulerAngles.y", AnimProperty::EulerY},
    {"localEulerAngles.z", AnimProperty::EulerZ},
    {"localRotation.x", AnimProperty::EulerX},
    {"localRotation.y", AnimProperty::EulerY},
    {"localRotation.z", AnimProperty::EulerZ},
    {"localScale.x", AnimProperty::ScaleX},
    {"localScale.y", AnimProperty::ScaleY},
    {"localScale.z", AnimProperty::ScaleZ},
    {"active", AnimProperty::Active},
    {"sprite", AnimProperty::Sprite},
    {"color.r", AnimProperty::ColorR},
    {"color.g", AnimProperty::ColorG},
    {"color.b", AnimProperty::ColorB},
    {"color.a", AnimProperty::ColorA},
};

// Leaves `out` untouched on failure, which is how callers keep the default they set beforehand.
bool ParseInterpolation(const json& v, KeyInterpolation& out) {
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    if (s == "hermite" || s == "smooth")
        out = KeyInterpolation::Hermite;
    else if (s == "linear")
        out = KeyInterpolation::Linear;
    else if (s == "step" || s == "constant")
        out = KeyInterpolation::Step;
    else
        return false;
    return true;
}

// The flags tell a tangent given as 0 from one left out, which FillTangents has to compute.
struct ParsedKey {
    ClipKey key;
    bool hasIn = false;
    bool hasOut = false;
};

// A key's value: numbers for most properties, true/false for "active", a sprite name for "sprite".
bool ParseKeyValue(const json& v, AnimProperty prop, AnimationClip& clip, float& out, const Where& w) {
    if (prop == AnimProperty::Sprite) {
        if (!v.is_string()) {
            w.Warn("a sprite key needs a sprite name, got " + v.dump());
            return false;
        }
        // The key stores the name's index in the clip's sprite list, and a repeated name reuses
        // its index. Keys naming idle, run, idle give 0, 1, 0 in a clip that had no sprites yet.
        const std::string& name = v.get_ref<const std::string&>();
        auto it = std::find(clip.m_Sprites.begin(), clip.m_Sprites.end(), name);
        if (it == clip.m_Sprites.end()) it = clip.m_Sprites.insert(clip.m_Sprites.end(), name);
        out = static_cast<float>(it - clip.m_Sprites.begin());
        return true;
    }
    // A number is accepted for "active" as well and takes the path below.
    if (prop == AnimProperty::Active && v.is_boolean()) {
        out = v.get<bool>() ? 1.f : 0.f;
        return true;
    }
    if (!v.is_number()) {
        w.Warn("expected a number, got " + v.dump());
        return false;
    }
    if (!json_util::ToFloat(v, out)) {
        w.Warn("expected a number within float range, got " + v.dump());
        return false;
    }
    return true;
}

// False means that this key alone is dropped; the curve goes on with the others. Time is checked
// before value, so a sprite name enters the clip's list only for a key with a usable time.
bool ParseKey(const json& k, AnimProperty prop, KeyInterpolation curveDefault, AnimationClip& clip,
              ParsedKey& out, const Where& w) {
    out.key.interpolation = curveDefault;
    if (k.is_array()) {
        // The size test must come first, since an empty array has no element 0 to read. A short
        // key has no room for tangents or interpolation: it takes the curve's mode, and
        // FillTangents supplies its tangents.
        if (k.size() != 2 || !json_util::ToFloat(k[0], out.key.time)) {
            w.Warn("a short key is [time, value] with a time within float range, got " + json_util::Quote(k));
            return false;
        }
        return ParseKeyValue(k[1], prop, clip, out.key.value, w.Index(1));
    }
    if (!k.is_object()) {
        w.Warn("a key is [time, value] or an object, got " + k.dump());
        return false;
    }
    animjson::WarnUnknownKeys(k, {"time", "value", "inTangent", "outTangent", "tangent", "interpolation"}, w);
    auto t = k.find("time");
    auto v = k.find("value");
    if (t == k.end() || !json_util::ToFloat(*t, out.key.time)) {
        w.Field("time").Warn("missing or not a number within float range");
        return false;
    }
    if (v == k.end()) {
        w.Field("value").Warn("missing");
        return false;
    }
    if (!ParseKeyValue(*v, prop, clip, out.key.value, w.Field("value"))) return false;
    if (auto it = k.find("interpolation"); it != k.end() && !ParseInterpolation(*it, out.key.interpolation))
        w.Field("interpolation").Warn("expected \"hermite\", \"linear\" or \"step\"; using the curve's");
    float tangent = 0;
    // "tangent" sets both sides and is read first, so that a one-sided field can override it:
    // tangent 2 with outTangent 0 arrives at slope 2 and leaves flat.
    if (k.contains("tangent")) {
        animjson::ReadNumber(k, "tangent", tangent, w);
        out.key.inTangent = out.key.outTangent = tangent;
        out.hasIn = out.hasOut = true;
    }
    if (k.contains("inTangent")) {
        animjson::ReadNumber(k, "inTangent", out.key.inTangent, w);
        out.hasIn = true;
    }
    if (k.contains("outTangent")) {
        animjson::ReadNumber(k, "outTangent", out.key.outTangent, w);
        out.hasOut = true;
    }
    return true;
}

// Tangents left out of a smooth curve follow the neighbours, flat at both ends.
void FillTangents(std::vector<ParsedKey>& keys) {
    const size_t n = keys.size();
    for (size_t i = 0; i < n; ++i) {
        float slope = 0;
        if (i > 0 && i + 1 < n) {
            const float dt = keys[i + 1].key.time - keys[i - 1].key.time;
            if (dt > 0) slope = (keys[i + 1].key.value - keys[i - 1].key.value) / dt;
        }
        if (!keys[i].hasIn) keys[i].key.inTangent = slope;
        if (!keys[i].hasOut) keys[i].key.outTangent = slope;
    }
}

// On false the caller discards `out`, so returning early with it half filled does no harm.
bool ParseCurve(const json& c, AnimationClip& clip, ClipCurve& out, const Where& w) {
    if (!c.is_object()) {
        w.Warn("a curve is an object with path, property and keys");
        return false;
    }
    animjson::WarnUnknownKeys(c, {"path", "property", "interpolation", "keys"}, w);
    animjson::ReadString(c, "path", out.path, w);
    std::string prop;
    animjson::ReadString(c, "property", prop, w);
    if (!ParseAnimProperty(prop, out.property)) {
        w.Field("property")
            .Warn("unknown property \"" + prop +
                  "\" (expected localPosition.x/y/z, localEulerAngles.x/y/z, localScale.x/y/z, "
                  "active, sprite or color.r/g/b/a); curve skipped");
        return false;
    }
    KeyInterpolation interp = KeyInterpolation::Hermite;
    if (auto it = c.find("interpolation"); it != c.end() && !ParseInterpolation(*it, interp))
        w.Field("interpolation").Warn("expected \"hermite\", \"linear\" or \"step\"; using hermite");
    // Becomes the default for the keys; a key may still name its own mode, which is why the modes
    // are forced to Step again after parsing.
    if (IsDiscrete(out.property)) interp = KeyInterpolation::Step;

    const json* keys = animjson::ArrayField(c, "keys", w);
    std::vector<ParsedKey> parsed;
    if (keys) {
        for (size_t i = 0; i < keys->size(); ++i) {
            ParsedKey k;
            if (ParseKey((*keys)[i], out.property, interp, clip, k, w.Field("keys").Index(i)))
                parsed.push_back(k);
        }
    }
    // Evaluate and the length computation in FromJson read the first or last key without a check,
    // so a curve without keys must not get through.
    if (parsed.empty()) {
        w.Field("keys").Warn("no usable keys; curve skipped");
        return false;
    }
    // A stable sort keeps keys of equal time in file order, which makes a jump possible. With
    // linear keys (0, 0), (1, 0), (1, 5), (2, 5) the value is 0 just before time 1 and 5 from time
    // 1 on.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const ParsedKey& a, const ParsedKey& b) { return a.key.time < b.key.time; });
    if (IsDiscrete(out.property))
        for (auto& k : parsed)
            k.key.interpolation = KeyInterpolation::Step;
    FillTangents(parsed);
    out.keys.reserve(parsed.size());
    for (auto& k : parsed)
        out.keys.push_back(k.key);
    return true;
}

// Time and function are required, the three arguments optional. A time outside the clip is
// accepted here, because the length is not known until all curves and events are read.
bool ParseEvent(const json& e, ClipEvent& out, const Where& w) {
    if (!e.is_object()) {
        w.Warn("an event is an object with time and function");
        return false;
    }
    animjson::WarnUnknownKeys(e, {"time", "function", "string", "float", "int"}, w);
    auto t = e.find("time");
    if (t == e.end() || !json_util::ToFloat(*t, out.time)) {
        w.Field("time").Warn("missing or not a number within float range; event skipped");
        return false;
    }
    animjson::ReadString(e, "function", out.function, w);
    if (out.function.empty()) {
        w.Field("function").Warn("missing; event skipped");
        return false;
    }
    animjson::ReadString(e, "string", out.arg.stringValue, w);
    animjson::ReadNumber(e, "float", out.arg.floatValue, w);
    animjson::ReadInt(e, "int", out.arg.intValue, w);
    return true;
}

// Initializing this constant runs the lambda at program start, which registers the loader so that
// AssetDatabase can load clips by kind and name.
const bool g_ClipLoader = [] {
    AssetDatabase::RegisterLoader(
        AnimationClip::kAssetKind,
        [](const std::string& name) -> std::shared_ptr<Asset> { return AnimationClip::Load(name); });
    return true;
}();

} // namespace

// The match is exact and case-sensitive; `out` stays as it was when the name is unknown.
bool ParseAnimProperty(std::string_view name, AnimProperty& out) {
    for (const auto& p : kPropertyNames)
        if (name == p.name) {
            out = p.property;
            return true;
        }
    return false;
}

const char* AnimPropertyName(AnimProperty p) {
    for (const auto& n : kPropertyNames)
        if (n.property == p) return n.name;
    return "?";
}

// Holds the first value before the first key and the last value after the last. The negated
// comparison also sends a NaN time to the first value.
float ClipCurve::Evaluate(float t) const {
    if (keys.size() == 1 || !(t > keys.front().time)) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Time now lies strictly between the first and last key, so upper_bound finds neither begin
    // nor end and both neighbours exist. Among keys of equal time, `a` is the last one.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const ClipKey& k) { return v < k.time; });
    const ClipKey& b = *it;
    const ClipKey& a = *(it - 1);
    const float dt = b.time - a.time;
    if (!(dt > 0)) return b.value;
    const float s = (t - a.time) / dt;
    // The earlier key's mode governs the whole span up to the next key; the later key contributes
    // its value and inTangent.
    switch (a.interpolation) {
    case KeyInterpolation::Step:
        return a.value;
    case KeyInterpolation::Linear:
        return a.value + (b.value - a.value) * s;
    case KeyInterpolation::Hermite:
        break;
    }
    // Cubic Hermite weights; tangents are slopes per unit of time, so they are scaled by dt. From
    // (0, 0) to (2, 4) at t = 1, s is 0.5 and both value weights are 0.5, giving 2 with flat
    // tangents. An outTangent of 2 adds 0.125 * 2 * 2 = 0.5.
    const float s2 = s * s;
    const float s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * a.outTangent * dt +
           (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * b.inTangent * dt;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const json& doc, const std::string& source) {
    auto clip = std::make_shared<AnimationClip>();
    Where w(source);
    animjson::WarnUnknownKeys(doc, {"length", "loop", "curves", "events"}, w);
    animjson::ReadBool(doc, "loop", clip->m_Loop, w);
    if (const json* curves = animjson::ArrayField(doc, "curves", w)) {
        for (size_t i = 0; i < curves->size(); ++i) {
            ClipCurve c;
            if (ParseCurve((*curves)[i], *clip, c, w.Field("curves").Index(i)))
                clip->m_Curves.push_back(std::move(c));
        }
    }
    if (const json* events = animjson::ArrayField(doc, "events", w)) {
        for (size_t i = 0; i < events->size(); ++i) {
            ClipEvent e;
            if (ParseEvent((*events)[i], e, w.Field("events").Index(i)))
                clip->m_Events.push_back(std::move(e));
        }
    }

    // Without a given length the clip ends at its last key or event: keys up to 1.5 and an event
    // at 2 give 2. If nothing lies after 0, kPoseLength stands in, because LocalTime and
    // EventsPassed divide by the length.
    float lastTime = 0;
    for (auto& c : clip->m_Curves)
        lastTime = std::max(lastTime, c.keys.back().time);
    for (auto& e : clip->m_Events)
        lastTime = std::max(lastTime, e.time);
    float length = lastTime > 0 ? lastTime : kPoseLength;
    if (doc.contains("length")) {
        // A given length may be shorter than the last key, which cuts playback off there. Anything
        // not above 0 leaves the computed length in force.
        float given = -1;
        animjson::ReadNumber(doc, "length", given, w);
        if (given > 0)
            length = given;
        else if (doc["length"].is_number())
            w.Field("length").Warn("must be above 0; using " + std::to_string(length));
    }
    clip->m_Length = length;

    // Has to wait for the final length. With length 2, an event at 2.5 moves to 2, where playback
    // can still reach it.
    for (size_t i = 0; i < clip->m_Events.size(); ++i) {
        ClipEvent& e = clip->m_Events[i];
        if (e.time < 0 || e.time > length) {
            w.Field("events").Index(i).Warn("time " + std::to_string(e.time) + " lies outside the clip (0.." +
                                            std::to_string(length) + "); moved to its edge");
            e.time = std::clamp(e.time, 0.f, length);
        }
    }
    // Sorted after the clamping, since that changes times. Events at the same time keep their file
    // order, and EventsPassed reports in this order.
    std::stable_sort(clip->m_Events.begin(), clip->m_Events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    return clip;
}

// `source` is the name that warnings carry, not a path to open.
std::shared_ptr<AnimationClip> AnimationClip::FromJsonText(std::string_view text, const std::string& source) {
    auto doc = animjson::ParseObject(text, source);
    if (!doc) return std::make_shared<AnimationClip>();
    return FromJson(*doc, source);
}

// `name` has no folder or extension; "hero/run" is looked up as animations/hero/run.json.
std::shared_ptr<AnimationClip> AnimationClip::Load(const std::string& name) {
    const std::string relative = "animations/" + name + ".json";
    const std::string file = AssetDatabase::FindFile(relative);
    if (file.empty()) {
        LogWarning("Animation clip " + relative + " is missing; it animates nothing");
        return std::make_shared<AnimationClip>();
    }
    auto text = animjson::ReadFile(file, relative);
    if (!text) return std::make_shared<AnimationClip>();
    return FromJsonText(*text, relative);
}

// fmod keeps the sign of the play time, so backward play needs the added length: with length 2,
// -0.5 becomes 1.5 and 5 becomes 1. A looping clip at exactly 2 is back at 0, while one that does
// not loop stays at 2.
float AnimationClip::LocalTime(double playTime) const {
    const double len = m_Length;
    if (m_Loop) {
        double t = std::fmod(playTime, len);
        if (t < 0) t += len;
        return static_cast<float>(t);
    }
    return static_cast<float>(std::clamp(playTime, 0.0, len));
}

// Appends the events crossed between two play times, in the order they are met. The start is
// excluded and the end included, so steps that each begin where the last ended do not report an
// event twice; includeFrom adds the start, as for a first step. The `loop` argument decides here,
// not m_Loop. The pointers lead into m_Events and last as long as the clip and that list are
// unchanged.
void AnimationClip::EventsPassed(double from, double to, bool includeFrom, bool loop,
                                 std::vector<const ClipEvent*>& out) const {
    if (m_Events.empty()) return;
    const double len = m_Length;
    // Once play has run past the end, both times clamp to the length and the equality test below
    // returns, so a last event does not repeat.
    if (!loop) {
        from = std::clamp(from, 0.0, len);
        to = std::clamp(to, 0.0, len);
    }
    if (from == to && !includeFrom) return;
    auto passed = [&](double t) {
        if (to >= from) return (t > from || (includeFrom && t == from)) && t <= to;
        return (t < from || (includeFrom && t == from)) && t >= to;
    };
    if (!loop) {
        if (to >= from) {
            for (const auto& e : m_Events)
                if (passed(e.time)) out.push_back(&e);
        } else {
            for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it)
                if (passed(it->time)) out.push_back(&*it);
        }
        return;
    }
    // In a loop the times are not wrapped, and each event recurs at k * len + time. With length 2,
    // events at 0 and 1 and a step from 1.5 to 4.5, cycles 0 to 2 are scanned and times 2, 3 and 4
    // pass.
    const double k0 = std::floor(from / len);
    const double k1 = std::floor(to / len);
    if (to >= from) {
        // Bounds the work of a huge step: at most kMaxLoopsPerStep cycles after the first are
        // scanned, and events beyond them are not reported.
        const double last = std::min(k1, k0 + kMaxLoopsPerStep);
        for (double k = k0; k <= last; ++k)
            for (const auto& e : m_Events)
                if (passed(k * len + e.time)) out.push_back(&e);
    } else {
        // Backward play visits cycles and events in descending order. With the same clip, a step
        // from 2.5 to 0.5 reports time 2 and then time 1.
        const double last = std::max(k1, k0 - kMaxLoopsPerStep);
        for (double k = k0; k >= last; --k)
            for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it)
                if (passed(k * len + it->time)) out.push_back(&*it);
    }
}

} // namespace engine
