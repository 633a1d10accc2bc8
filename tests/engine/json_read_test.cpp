/*
 * Checks that ReadJson refuses bad text with the exact place and reason, and that its nesting
 * limit counts only real brackets.
 */
#include <gtest/gtest.h>

#include "engine/core/json_read.h"

namespace {

struct BadJson {
    const char* name;
    std::string text;
    const char* error;
};

class JsonReadRefuses : public testing::TestWithParam<BadJson> {};

// The limit is 8 levels, and objects count like arrays.
TEST_P(JsonReadRefuses, WithPlaceAndReason) {
    nlohmann::json out;
    std::string error;
    EXPECT_FALSE(engine::ReadJson(GetParam().text, out, error, 8));
    EXPECT_EQ(error, GetParam().error);
}

// In TooDeep the brace is level 1 and the first bracket, at column 7, level 2, so level 9 falls on
// column 14.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonReadRefuses,
    testing::Values(
        BadJson{"NumberOverflow", "{\"a\":\n  1e400}", "line 2, column 3: number overflow parsing '1e400'"},
        BadJson{"TooDeep", "{\"a\": [[[[[[[[[1]]]]]]]]]}", "line 1, column 14: nested deeper than 8 levels"},
        BadJson{"HugeNesting", std::string(100000, '[') + std::string(100000, ']'),
                "line 1, column 9: nested deeper than 8 levels"},
        BadJson{"Syntax", "[1,\n}", "line 2, column 1: syntax error while parsing value - unexpected '}'; "
                                    "expected '[', '{', or a literal"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonRead, BracketsInsideStringsDoNotCount) {
    nlohmann::json out;
    std::string error;
    // The object and the array use up the limit of 2, so one bracket counted inside the string, or
    // after its escaped quote, would fail.
    ASSERT_TRUE(engine::ReadJson(R"({"a": "[[[[\"[[[[", "b": [1]})", out, error, 2)) << error;
    EXPECT_EQ(out["a"], "[[[[\"[[[[");
}

} // namespace
