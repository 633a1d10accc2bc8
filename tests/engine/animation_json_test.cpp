// Clip and controller files with numbers that do not fit and nesting past the limit.
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/log.h"

using namespace engine;

namespace {
// One row of the table below: a text to load, which of the two loaders reads it, and a piece of
// the warning that must come out. The name also becomes part of the test's own name.
struct BadAnimation {
    const char* name;
    bool controller; // else a clip
    std::string text;
    const char* warning; // part of the warning it gives
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadAnimation. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadAnimation& c, std::ostream* os) {
    *os << c.name;
}

// Two limits are told apart: 1e400 fits no double, while 1e39 fits a double but not a float (about
// 3.4e38). The integers leave a 32-bit int the same way, as 4294967296 is 2 to the 32nd. In the
// nested case the text before the brackets is 11 characters and the object is level one, so the
// 200th bracket, at column 211, is level 201.
const BadAnimation kBadAnimations[] = {
    {"ClipLengthNoDoubleHolds", false, R"({"length": 1e400})",
     "anim.json: length: a number beyond the range of a double at line 1, column 12: 1e400"},
    {"ClipKeyDeepInside", false,
     R"({"curves": [{"path": "Arm", "property": "localScale.y", "keys": [[0, 1], [1, -1e999]]}]})",
     "anim.json: curves[0].keys[1][1]: a number beyond the range of a double"},
    {"ClipNested100000Deep", false,
     R"({"curves": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
     "anim.json: not valid JSON (line 1, column 211: nested deeper than 200 levels)"},
    {"ClipLengthBeyondFloat", false, R"({"length": 1e39})",
     "anim.json: length: expected a number within float range, got 1e+39"},
    {"EventIntBeyondInt", false, R"({"events": [{"time": 0, "function": "Go", "int": 4294967296}]})",
     "anim.json: events[0].int: expected an integer in the int range, got 4294967296"},
    {"EventFloatBeyondFloat", false, R"({"events": [{"time": 0, "function": "Go", "float": -1e39}]})",
     "anim.json: events[0].float: expected a number within float range"},
    {"KeyValueBeyondFloat", false,
     R"({"curves": [{"path": "Arm", "property": "localScale.y", "keys": [[0, 1], [1, 1e39]]}]})",
     "anim.json: curves[0].keys[1][1]: expected a number within float range, got 1e+39"},
    {"ShortKeyTimeBeyondFloat", false,
     R"({"curves": [{"path": "Arm", "property": "localScale.y", "keys": [[-1e39, 1]]}]})",
     "anim.json: curves[0].keys[0]: a short key is [time, value] with a time within float range"},
    {"KeyTimeBeyondFloat", false,
     R"({"curves": [{"path": "Arm", "property": "localScale.y", "keys": [{"time": 1e39, "value": 1}]}]})",
     "anim.json: curves[0].keys[0].time: missing or not a number within float range"},
    {"EventTimeBeyondFloat", false, R"({"events": [{"time": 1e39, "function": "Go"}]})",
     "anim.json: events[0].time: missing or not a number within float range; event skipped"},
    {"ControllerIntDefault", true,
     R"({"parameters": [{"name": "Mood", "type": "int", "default": -3000000000}]})",
     "anim.json: parameters[0].default: expected an integer in the int range"},
    {"ControllerNumberNoDoubleHolds", true,
     R"({"parameters": [{"name": "Speed", "type": "float", "default": 2e308}]})",
     "anim.json: parameters[0].default: a number beyond the range of a double"},
};

class AnimationNumbers : public ::testing::TestWithParam<BadAnimation> {};
} // namespace

// The log is cleared first, so a warning left by an earlier case cannot satisfy this one. The
// loaded object is dropped; the log alone is checked.
TEST_P(AnimationNumbers, AreReportedNamingTheFileAndField) {
    const BadAnimation& c = GetParam();
    LogCapture::Clear();
    if (c.controller)
        AnimatorController::FromJsonText(c.text, "anim.json");
    else
        AnimationClip::FromJsonText(c.text, "anim.json");
    EXPECT_TRUE(LogCapture::Contains(c.warning));
}

// The row's name is used as the test suffix, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AnimationNumbers, ::testing::ValuesIn(kBadAnimations),
                         [](const auto& info) { return std::string(info.param.name); });
