/*
 * Checks which JSON texts are read into a small record and which are refused. getJsonArray takes a
 * bare array or null, ReadJson takes a single object, and both report a bad text as JsonReadError.
 * The ServerDocument suite adds very deep, overflowing and truncated documents and looks at the
 * error's message as well.
 */
#include "game/services/json_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kivo::JsonHelper;
using kivo::JsonReadError;
using kivo::ReadJson;
using kivo::WriteJson;

namespace {

struct Card {
    std::string AppName;
    std::vector<std::string> ImageURL;
    // Not zero, so that a test can tell a missing field (7) from one that was read as nothing.
    int Order = 7;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(Card, AppName, ImageURL, Order)
};

} // namespace

TEST(JsonHelper, GetJsonArrayReadsABareArray) {
    EXPECT_TRUE(JsonHelper::getJsonArray<Card>("[]").empty());
    EXPECT_TRUE(JsonHelper::getJsonArray<Card>("null").empty());

    // "Link" is no field of Card and is passed over without an error.
    auto cards = JsonHelper::getJsonArray<Card>(
        R"([{"AppName":"Kivo Farm","ImageURL":["a.png","b.png"],"Link":"x"}, {"AppName":"Kivo Zoo","Order":2}])");
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].AppName, "Kivo Farm");
    EXPECT_EQ(cards[0].ImageURL, (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(cards[0].Order, 7) << "missing fields keep their defaults";
    EXPECT_EQ(cards[1].AppName, "Kivo Zoo");
    EXPECT_TRUE(cards[1].ImageURL.empty());
    EXPECT_EQ(cards[1].Order, 2);
}

TEST(JsonHelper, TextsThatAreNotAnArrayOfTheRecordThrow) {
    // In turn: no text, an unclosed array, an object in place of the array, elements that are no
    // objects, and a text where Order needs a number.
    for (const char* bad : {"", "[", "{\"AppName\":\"x\"}", "[1, 2]", "[{\"Order\":\"first\"}]"})
        EXPECT_THROW(JsonHelper::getJsonArray<Card>(bad), JsonReadError) << bad;
}

TEST(JsonHelper, ReadJsonReadsObjectsOnlyAndNullsAsAbsent) {
    Card c = ReadJson<Card>(R"({"AppName":null,"ImageURL":[],"Order":3})");
    EXPECT_EQ(c.AppName, "");
    EXPECT_EQ(c.Order, 3);
    // A null document is refused here, although getJsonArray reads it as an empty array.
    for (const char* bad : {"[]", "\"Kivo\"", "3", "null"})
        EXPECT_THROW(ReadJson<Card>(bad), JsonReadError) << bad;

    const Card back = ReadJson<Card>(WriteJson(Card{"Kivo Farm", {"a.png"}, 1}));
    EXPECT_EQ(back.AppName, "Kivo Farm");
    EXPECT_EQ(back.ImageURL, std::vector<std::string>{"a.png"});
    EXPECT_EQ(back.Order, 1);
}

namespace {
struct BadDocument {
    const char* name;
    std::string text;
    const char* message; // part of the error
};
// GoogleTest finds this by argument lookup and prints the case's name instead of the object's
// contents.
void PrintTo(const BadDocument& c, std::ostream* os) {
    *os << c.name;
}

// The nested texts go far past the limit of 200 levels, where unbounded recursion could exhaust
// the stack. 1e400 is above the largest double, about 1.8e308.
const BadDocument kBadDocuments[] = {
    {"ArrayNested100000Deep", std::string(100000, '[') + std::string(100000, ']'),
     "nested deeper than 200 levels"},
    {"ObjectNested100000Deep",
     "[" +
         [] {
             std::string s;
             for (int i = 0; i < 100000; ++i)
                 s += "{\"AppName\":";
             return s + "1" + std::string(100000, '}');
         }() +
         "]",
     "nested deeper than 200 levels"},
    {"NumberNoDoubleHolds", R"([{"AppName": "Kivo", "Order": 1e400}])", "number overflow parsing '1e400'"},
    {"Truncated", R"([{"AppName": "Kivo")", "line 1, column"},
};

class ServerDocument : public ::testing::TestWithParam<BadDocument> {};
} // namespace

TEST_P(ServerDocument, IsRefusedWithAPlaceAndNoCrash) {
    try {
        JsonHelper::getJsonArray<Card>(GetParam().text);
        // Reached only when no exception came. An exception of another type is not caught below
        // and fails the test as well.
        ADD_FAILURE() << "read";
    } catch (const JsonReadError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerDocument, ::testing::ValuesIn(kBadDocuments),
                         [](const auto& info) { return std::string(info.param.name); });
