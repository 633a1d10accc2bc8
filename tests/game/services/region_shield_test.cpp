/*
 * Checks the rules that turn the region shield on and off, first on answer texts alone and then
 * through an AdManager that asks a scripted loopback server. ShieldAfterLocation and
 * ShieldAfterSwitch get the shield's former state along with the parsed answer, because some
 * answers leave it as it was. The two requests fail differently: a failed lookup turns the shield
 * on, while a failed switch changes nothing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/core/log.h"
#include "engine/net/http.h"
#include "game/services/ad_manager.h"
#include "game/services/region_shield.h"
#include "game/services/request_fixture.h"

namespace kivo {
namespace {

// Builds a lookup answer. Both names go into the JSON unescaped, so they must hold no quotes or
// backslashes.
std::string Location(const std::string& province, const std::string& city) {
    return R"({"code":"0","data":{"country":"中国","province":")" + province + R"(","city":")" + city +
           R"(","ip":"1.2.3.4","server_time":"1"}})";
}

struct LocationCase {
    const char* name;
    const char* province;
    const char* city;
    bool before;
    bool after;
};

class LocationTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(LocationTest, MovesTheShield) {
    const LocationCase& c = GetParam();
    auto answer = ParseLocationAnswer(Location(c.province, c.city));
    ASSERT_TRUE(answer);
    EXPECT_EQ(ShieldAfterLocation(c.before, *answer), c.after);
}

// The cases that move the shield start from the opposite state, so a function that just returned
// its input would fail them. The two Guangdong cases start on and off and end as they started:
// that province leaves the decision to the former state.
INSTANTIATE_TEST_SUITE_P(
    Places, LocationTest,
    ::testing::Values(LocationCase{"AListedCityTurnsItOn", "湖北省", "武汉市", false, true},
                      LocationCase{"TheLastListedCityToo", "山东省", "青岛市", false, true},
                      LocationCase{"AnotherCityTurnsItOff", "云南省", "大理市", true, false},
                      LocationCase{"GuangdongKeepsItOn", "广东省", "深圳市", true, true},
                      LocationCase{"GuangdongKeepsItOff", "广东省", "北京市", false, false},
                      LocationCase{"NoCityTurnsItOff", "", "", true, false}),
    [](const ::testing::TestParamInfo<LocationCase>& i) { return std::string(i.param.name); });

struct SwitchCase {
    const char* name;
    const char* ifopen;
    bool before;
    bool after;
};

class SwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchTest, MovesTheShield) {
    const SwitchCase& c = GetParam();
    auto answer = ParseSwitchAnswer(std::string(R"({"group":"a","ifopen":")") + c.ifopen + R"("})");
    ASSERT_TRUE(answer);
    EXPECT_EQ(ShieldAfterSwitch(c.before, *answer), c.after);
}

// "1" and "2" set the shield whatever it was before, and "0" is tried from both states to show
// that it keeps either one.
INSTANTIATE_TEST_SUITE_P(Answers, SwitchTest,
                         ::testing::Values(SwitchCase{"OneTurnsItOff", "1", true, false},
                                           SwitchCase{"TwoTurnsItOn", "2", false, true},
                                           SwitchCase{"ZeroLeavesItOn", "0", true, true},
                                           SwitchCase{"ZeroLeavesItOff", "0", false, false},
                                           SwitchCase{"EmptyLeavesIt", "", false, false}),
                         [](const ::testing::TestParamInfo<SwitchCase>& i) {
                             return std::string(i.param.name);
                         });

// Besides broken text this covers valid JSON of the wrong shape, such as a number for data or for
// city. The reason must be filled in on each refusal.
TEST(RegionAnswers, AnswersThatAreNoDocumentAreRefused) {
    for (const char* text : {"", "[1]", "{\"data\": 3}", "{\"data\": {\"city\": 5}}", "<html>"}) {
        SCOPED_TRACE(text);
        std::string why;
        EXPECT_FALSE(ParseLocationAnswer(text, &why));
        EXPECT_FALSE(why.empty());
    }
    // ifopen has to be a text: the number 1 is refused, though "1" is a good answer.
    EXPECT_FALSE(ParseSwitchAnswer(R"({"ifopen": 1})"));
}

// The bridge asking real services on a loopback server.
class ShieldTest : public test::RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        engine::LogCapture::SetEcho(false);
        // Both addresses point at the loopback server, so the bridge's requests stay on this
        // machine.
        m_Bridge.m_LookupUrl = m_Server.Url("/getIp");
        m_Bridge.postUrl = m_Server.Url("/api/mf0202");
    }
    /// Asks the lookup (and the switch after it) and waits until both have been answered.
    void Refresh() {
        bool done = false;
        // The callback is the only sign of the end that is waited for, and it must come after
        // failed lookups too, or the wait runs out.
        m_Bridge.GetUrlText([&] { done = true; });
        ASSERT_TRUE(StepUntil([&] { return done; }));
    }
    void Switch() {
        m_Bridge.GetSwitchText();
        // GetSwitchText is called without a callback, so the end is seen from the count of
        // transfers; the extra frame leaves time for the answer to be handled.
        ASSERT_TRUE(StepUntil([&] { return engine::HttpModule::Of(W()).InFlightCount() == 0; }));
        Frames(1);
    }
    AdManager m_Bridge;
};

TEST_F(ShieldTest, AListedCityTurnsTheShieldOn) {
    m_Bridge.ShieldAddress = false;
    m_Server.Script("/getIp", {{200, Location("湖北省", "武汉市")}});
    Refresh();
    EXPECT_TRUE(m_Bridge.ShieldAddress);
    EXPECT_TRUE(engine::LogCapture::Contains("当前处于屏蔽区域内"));
}

TEST_F(ShieldTest, AnotherPlaceTurnsItOff) {
    m_Server.Script("/getIp", {{200, Location("云南省", "大理市")}});
    Refresh();
    EXPECT_FALSE(m_Bridge.ShieldAddress);
    // The bridge keeps the lookup's answer as the raw text it received.
    EXPECT_EQ(m_Bridge.GetjsonText, Location("云南省", "大理市"));
}

TEST_F(ShieldTest, ItStaysOnWhenTheLookupFails) {
    for (const test::Answer& a : {test::Answer{500, "oops"}, test::Answer{200, "not json"}}) {
        SCOPED_TRACE(a.status);
        // Starting from off shows that a failure really turns the shield on: an unknown place
        // counts as a shielded one.
        m_Bridge.ShieldAddress = false;
        m_Server.Script("/getIp", {a});
        Refresh();
        EXPECT_TRUE(m_Bridge.ShieldAddress);
    }
}

TEST_F(ShieldTest, ItStaysOnWhenTheLookupTakesLongerThanTwoSeconds) {
    m_Bridge.ShieldAddress = false;
    // The held answer names a place that would turn the shield off, so finding it on means that
    // the time-out decided.
    m_Server.Script("/getIp", {{200, Location("云南省", "大理市"), true}});
    const auto start = std::chrono::steady_clock::now();
    Refresh();
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(m_Bridge.ShieldAddress);
    // The lower bound sits just under the two seconds to allow for clock rounding, and the upper
    // one leaves room for a slow machine and for the switch request that follows.
    EXPECT_GE(waited, 1.9) << "gave up before its time-out";
    EXPECT_LT(waited, 6.0) << "held on past its time-out";
    m_Server.ReleaseHeld();
}

TEST_F(ShieldTest, TheSwitchSaysOffOnOrNothing) {
    struct Case {
        const char* ifopen;
        bool before, after;
    } cases[] = {{"1", true, false}, {"2", false, true}, {"0", true, true}, {"0", false, false}};
    int n = 0;
    std::vector<test::Answer> answers;
    for (const Case& c : cases)
        answers.push_back({200, std::string(R"({"ifopen":")") + c.ifopen + "\"}"});
    // The answers are used up in order, one for each Switch() call, so the loop below must go
    // through the cases in the same order.
    m_Server.Script("/api/mf0202", answers);
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        m_Bridge.ShieldAddress = c.before;
        Switch();
        EXPECT_EQ(m_Bridge.ShieldAddress, c.after) << "ifopen " << c.ifopen;
    }
    const auto hits = m_Server.Hits("/api/mf0202");
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].method, "POST");
    EXPECT_NE(hits[0].body.find("product_id=" + AdManager::ProductNumber), std::string::npos) << hits[0].body;
    EXPECT_NE(hits[0].body.find("channel_id=2"), std::string::npos);
    // Just the field's presence is checked here, not its value.
    EXPECT_NE(hits[0].body.find("belonging_province="), std::string::npos);
}

TEST_F(ShieldTest, AFailedSwitchLeavesTheShieldAlone) {
    // The body alone would turn the shield off; the status 503 must keep it from being read as an
    // answer.
    m_Server.Script("/api/mf0202", {{503, R"({"ifopen":"1"})"}});
    m_Bridge.ShieldAddress = true;
    Switch();
    EXPECT_TRUE(m_Bridge.ShieldAddress);
}

TEST_F(ShieldTest, WithoutServicesNothingIsAskedAndTheShieldStaysOn) {
    AdManager offline; // no addresses and no deployment server
    offline.ShieldAddress = false;
    offline.RefreshShield();
    // No frame has been stepped since RefreshShield, so with nothing to ask the shield goes on
    // within the call itself.
    EXPECT_TRUE(offline.ShieldAddress);
    EXPECT_EQ(engine::HttpModule::Of(W()).InFlightCount(), 0);
}

} // namespace
} // namespace kivo
