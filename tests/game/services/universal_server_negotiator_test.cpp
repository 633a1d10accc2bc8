/*
 * Drives HTTP requests through a runner against a scripted test server, then checks attempts, log
 * lines, final state and cached text. A test scripts answers for a path, hands a request to
 * m_Runner and steps frames until the runner's successes or failures list fills. The retry budget
 * lives in the request: Tries falls by one with a retry and RetryWait spaces the attempts, so one
 * failure is final when Tries is already 0. Answers must be scripted before the request goes out,
 * and waits look at the runner's lists because transfers finish over several frames.
 */
#include "game/services/universal_server_negotiator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "game/services/json_helper.h"
#include "request_fixture.h"

using namespace kivo;
using namespace kivo::test;
using engine::LogCapture;
using engine::Time;

namespace {

// The macro fills absent fields from a default Pet, so {"Name":"Rex"} reads with Legs 4. A field
// that is present but of the wrong type still throws, which the bad-answer test relies on.
struct Pet {
    static constexpr const char* kTypeName = "Pet";
    std::string Name;
    int Legs = 4;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(Pet, Name, Legs)
};

/// A JSON request that notes the game time of every Run.
class TimedPetRequest : public JsonRequest<Pet> {
public:
    using JsonRequest::JsonRequest;
    // Entry i is the start of attempt i, and pairs with the runner's retryTimes[i], the moment
    // that attempt's failure asked for a retry.
    std::vector<double> runTimes;
    bool Run() override {
        // Noted before the base sends anything, so the time is that of the attempt's start and not
        // of its answer.
        runTimes.push_back(Time::Now());
        return JsonRequest::Run();
    }
};

/// The newsletter service's answer record.
struct MailResult {
    std::string status;
    int code = 0;
};
// Absent keys leave the record's own values standing. The answer {"status":"400","title":"Member
// Exists"} gives status "400" and code 0, and the title is ignored.
void from_json(const nlohmann::json& j, MailResult& r) {
    r.status = j.value("status", r.status);
    r.code = j.value("code", r.code);
}

/// Shaped like the newsletter's subscription: a raw POST with headers, fewer and slower retries, and a
/// service that answers its refusals (an address already on the list) with a JSON record that counts as
/// done.
class SubscribeRequest : public ServerRequest {
public:
    // Tries counts retries and not attempts, so 3 means at most four sends. Both fields belong to
    // the base class, so they are set in the body and not in the initializer list.
    SubscribeRequest(std::string url, std::string email) : m_Url(std::move(url)), m_Email(std::move(email)) {
        Tries = 3;
        RetryWait = 5;
    }
    std::vector<double> runTimes;

    // The parsed record is thrown away; only whether the body can be read matters. True turns the
    // error status into a completed request with the body as its data, while false leaves it to
    // the usual error line and retry.
    bool HandleError() override {
        try {
            ReadJson<MailResult>(Www.BodyText());
            return true;
        } catch (const JsonReadError&) {
            return false;
        }
    }
    bool Run() override {
        runTimes.push_back(Time::Now());
        const std::string body = R"({"email_address":")" + m_Email + R"("})";
        Www = Send(engine::HttpRequestDef::PostRaw(
            m_Url, AsciiBytes(body),
            {{"Authorization", "apikey 0123"}, {"Content-Type", "application/json"}}));
        return true;
    }
    std::string ToString() const override { return "subscribe " + m_Email; }

private:
    std::string m_Url;
    std::string m_Email;
};

const std::string kAppInfo = R"({"AppName":"Kivo House","OS":"Android"})";

} // namespace

TEST_F(RequestTest, AnAlwaysFailingServerGetsFiveAttemptsThreeSecondsApartThenCompletionFailed) {
    // One scripted answer serves all five attempts, as the hit count below shows.
    m_Server.Script("/pets", {{500, "down for maintenance"}});
    auto req = std::make_shared<TimedPetRequest>(m_Server.Url("/pets"), kAppInfo, "1");
    m_Runner->Request(req);

    // Stops between the first failure and the second attempt, where the state is already back at
    // Initial and the failed answer has left no data behind.
    ASSERT_TRUE(StepUntil([&] { return m_Runner->retryTimes.size() == 1; }));
    EXPECT_EQ(req->State, ServerRequestState::Initial) << "waiting for the retry";
    EXPECT_FALSE(req->GetData().has_value());
    ASSERT_TRUE(StepUntil([&] { return !m_Runner->failures.empty(); }));
    // Runs on past the final failure, so that an attempt too many would show up in the counts
    // below.
    Idle(10);

    // Five attempts give five REQUEST and five Error lines but only four Retry lines, because the
    // last failure finds no tries left.
    EXPECT_EQ(CountLines("REQUEST JsonRequest<Pet>"), 5);
    EXPECT_EQ(CountLines("     Retry : JsonRequest<Pet>"), 4);
    EXPECT_EQ(CountLines("          Error : JsonRequest<Pet> Receive error : HTTP 500 Internal Server Error"),
              5);
    ASSERT_EQ(m_Runner->failures.size(), 1u);
    EXPECT_EQ(m_Runner->failures[0], req);
    EXPECT_TRUE(m_Runner->successes.empty());
    EXPECT_EQ(req->State, ServerRequestState::Error) << "left at Error after the last attempt";
    EXPECT_EQ(req->Tries, 0);
    EXPECT_EQ(m_Server.Hits("/pets").size(), 5u);
    EXPECT_FALSE(engine::SettingsStore::Instance().HasKey("Json_Pet_1")) << "no error answer is cached";

    // Each attempt after a failure comes RetryWait seconds of game time later (to the frame).
    ASSERT_EQ(req->runTimes.size(), 5u);
    ASSERT_EQ(m_Runner->retryTimes.size(), 5u) << "the fifth failure asks Retry too, which gives up";
    // The fifth retry time has no run after it, so the loop ends one short. The tolerance of 1.5 /
    // 60 is 0.025 seconds, one and a half frames at 60 frames a second.
    for (size_t i = 0; i + 1 < req->runTimes.size(); ++i)
        EXPECT_NEAR(req->runTimes[i + 1] - m_Runner->retryTimes[i], 3.0, 1.5 / 60) << "retry " << i;
}

TEST_F(RequestTest, ABadAnswerIsLoggedAndRetriedAndTheNextGoodOneCompletes) {
    struct Case {
        const char* what;
        test::Answer first;
        std::string error; // what follows the request's text form in the error line
    };
    // The first and the last three cases come with status 200, so success depends on the body as
    // well: it must be non-empty, parse as JSON, be an object and have fields of the right type.
    const std::vector<Case> cases = {
        {"empty body", {200, ""}, "Empty data received"},
        {"error status", {404, "no such pet"}, "Receive error : HTTP 404 Not Found"},
        {"not JSON", {200, "pets: many"}, "cannot read JSON: line 1, column 1: syntax error"},
        {"not an object", {200, "[1,2]"}, "cannot read JSON: expected an object, got [1,2]"},
        {"wrong kind of field", {200, R"({"Legs":"four"})"}, "cannot read JSON: [json.exception.type_error"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counts below are for one case, so the lines of the case before must go first.
        LogCapture::Clear();
        // A fresh path and cache number for each case keep its script and its cached answer apart
        // from the others: /pets1 with 1, /pets2 with 2 and so on.
        const std::string path = "/pets" + std::to_string(++n);
        m_Server.Script(path, {c.first, {200, R"({"Name":"Rex"})"}});
        auto req = std::make_shared<JsonRequest<Pet>>(m_Server.Url(path), kAppInfo, std::to_string(n));
        // A success left over from the previous case would end the wait below at once.
        m_Runner->successes.clear();
        m_Runner->Request(req);
        ASSERT_TRUE(StepUntil([&] { return !m_Runner->successes.empty(); }));

        EXPECT_EQ(CountLines("REQUEST JsonRequest<Pet>"), 2);
        auto errors = LinesStartingWith("          Error : ");
        ASSERT_EQ(errors.size(), 1u);
        // Compares only the start of the line, since the JSON library's own message goes on after
        // the part given in the case.
        EXPECT_EQ(errors[0].rfind("          Error : JsonRequest<Pet> " + c.error, 0), 0u) << errors[0];
        EXPECT_EQ(CountLines("     Retry : JsonRequest<Pet>"), 1);
        EXPECT_EQ(req->State, ServerRequestState::Completed);
        ASSERT_NE(req->GetObject(), nullptr);
        EXPECT_EQ(req->GetObject()->Name, "Rex");
        // One of the four retries was used, and completing does not refill the count.
        EXPECT_EQ(req->Tries, 3);
        // The cache holds the answer's text as received. A Pet written out again would also have
        // its Legs field.
        EXPECT_EQ(engine::SettingsStore::Instance().GetString(req->CacheKey()), R"({"Name":"Rex"})");
    }
    EXPECT_TRUE(m_Runner->failures.empty());
}

TEST_F(RequestTest, AnErrorAnswerTheRequestHandlesCountsAsDataAndOtherErrorsAreRetriedLessOftenAndSlower) {
    m_Server.Script("/members", {{400, R"({"status":"400","title":"Member Exists"})"}});
    auto known = std::make_shared<SubscribeRequest>(m_Server.Url("/members"), "anna@example.com");
    m_Runner->Request(known);
    ASSERT_TRUE(Finish(*known));

    EXPECT_EQ(known->State, ServerRequestState::Completed);
    ASSERT_EQ(m_Runner->successes.size(), 1u);
    EXPECT_EQ(AsciiText(*known->GetData()), R"({"status":"400","title":"Member Exists"})");
    EXPECT_EQ(CountLines("REQUEST subscribe anna@example.com"), 1);
    // HandleError accepted the body, so the 400 status leaves no error line at all.
    EXPECT_EQ(CountLines("          Error : "), 0);
    auto hits = m_Server.Hits("/members");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].body, R"({"email_address":"anna@example.com"})");
    EXPECT_EQ(hits[0].headers.find("Authorization")->second, "apikey 0123");

    // An HTML body cannot be read as the JSON record, so HandleError returns false and the
    // ordinary retries follow.
    m_Server.Script("/broken", {{502, "<html>Bad Gateway</html>"}});
    auto refused = std::make_shared<SubscribeRequest>(m_Server.Url("/broken"), "ben@example.com");
    m_Runner->Request(refused);
    ASSERT_TRUE(StepUntil([&] { return !m_Runner->failures.empty(); }));
    // The log still holds the first request's lines; the address in the text form keeps the two
    // counts apart.
    EXPECT_EQ(CountLines("REQUEST subscribe ben@example.com"), 4);
    EXPECT_EQ(CountLines("     Retry : subscribe ben@example.com"), 3);
    EXPECT_EQ(CountLines("          Error : subscribe ben@example.com Receive error : HTTP 502 Bad Gateway"),
              4);
    ASSERT_EQ(refused->runTimes.size(), 4u);
    // Measured from start to start, so the gap also contains the transfer. That is why only the
    // lower bound of 5 seconds is checked.
    for (size_t i = 0; i + 1 < refused->runTimes.size(); ++i)
        EXPECT_GE(refused->runTimes[i + 1] - refused->runTimes[i], 5.0) << "retry " << i;
}

TEST_F(RequestTest, SeveralRequestsInFlightOnOneRunnerEndIndependentlyAndNeedNoOneHoldingThem) {
    // The trailing true makes the server hold this answer until ReleaseHeld, which keeps one
    // transfer open while the others end.
    m_Server.Script("/slow", {{200, R"({"Name":"Sloth"})", true}});
    m_Server.Script("/quick", {{200, R"({"Name":"Hare"})"}});
    m_Server.Script("/gone", {{410, ""}});
    // Weak pointers let the test watch the requests without keeping them alive itself.
    std::weak_ptr<ServerRequest> slow, quick, gone;
    {
        auto s = std::make_shared<JsonRequest<Pet>>(m_Server.Url("/slow"), kAppInfo, "s");
        auto q = std::make_shared<JsonRequest<Pet>>(m_Server.Url("/quick"), kAppInfo, "q");
        auto g = std::make_shared<JsonRequest<Pet>>(m_Server.Url("/gone"), kAppInfo, "g");
        // With no tries left the first 410 is final, so the test need not sit through a retry
        // wait.
        g->Tries = 0;
        for (auto& r : {s, q, g})
            m_Runner->Request(r);
        slow = s, quick = q, gone = g;
    } // the askers let go at once

    ASSERT_TRUE(StepUntil([&] { return m_Runner->successes.size() == 1 && m_Runner->failures.size() == 1; }));
    EXPECT_EQ(m_Runner->successes[0], quick.lock());
    EXPECT_EQ(m_Runner->failures[0], gone.lock());
    EXPECT_EQ(m_Server.HeldNow(), 1) << "the slow one is still on its way";
    // The test holds no strong reference, so the request is alive only because the running
    // transfer keeps it.
    ASSERT_FALSE(slow.expired());
    EXPECT_EQ(slow.lock()->State, ServerRequestState::Initial);

    m_Server.ReleaseHeld();
    ASSERT_TRUE(StepUntil([&] { return m_Runner->successes.size() == 2; }));
    EXPECT_EQ(m_Runner->successes[1], slow.lock());
    EXPECT_EQ(CountLines("REQUEST "), 3);
    // The list holds base pointers. The downcast is valid because both entries were made as
    // JsonRequest<Pet>, and the order is that of finishing: Hare first, Sloth second.
    EXPECT_EQ(static_cast<JsonRequest<Pet>&>(*m_Runner->successes[1]).GetObject()->Name, "Sloth");
    EXPECT_EQ(static_cast<JsonRequest<Pet>&>(*m_Runner->successes[0]).GetObject()->Name, "Hare");
}

TEST_F(RequestTest, TheBaseRequestSendsNothingSoItsEmptyAnswerIsAnErrorUntilItGivesUp) {
    auto req = std::make_shared<ServerRequest>();
    // One retry means two attempts, and a wait of 0 lets the second follow without a pause.
    req->Tries = 1;
    req->RetryWait = 0;
    m_Runner->Request(req);
    ASSERT_TRUE(StepUntil([&] { return !m_Runner->failures.empty(); }));
    EXPECT_EQ(CountLines("REQUEST ServerRequest"), 2);
    EXPECT_EQ(CountLines("          Error : ServerRequest Empty data received"), 2);
    EXPECT_EQ(CountLines("     Retry : ServerRequest"), 1);
    EXPECT_EQ(req->State, ServerRequestState::Error);
}

TEST_F(RequestTest, DestroyingTheRunnerEndsItsTransfersAndLeavesTheRequestWhereItWas) {
    m_Server.Script("/slow", {{200, R"({"Name":"Sloth"})", true}});
    auto req = std::make_shared<JsonRequest<Pet>>(m_Server.Url("/slow"), kAppInfo, "1");
    m_Runner->Request(req);
    // Waits until the server really has the request. Destroying the runner earlier would not test
    // a transfer under way.
    ASSERT_TRUE(StepUntil([&] { return m_Server.HeldNow() == 1; }));
    engine::Destroy(m_Runner->Owner());
    Frames(2); // gone at the end of the first, its transfer leaves at the next poll
    EXPECT_EQ(engine::HttpModule::Of(W()).InFlightCount(), 0);
    // The answer is let go only after the transfer has left, so it must reach nobody: the state
    // stays Initial and no error is logged.
    m_Server.ReleaseHeld();
    Idle(1);
    EXPECT_EQ(req->State, ServerRequestState::Initial);
    EXPECT_EQ(CountLines("          Error : "), 0);
}

// Needs no world or server, only the component registry. The cast checks that the factory found
// under this name makes the right class, not just some component.
TEST(UniversalServerNegotiatorType, IsLoadableByName) {
    const engine::ComponentType* t = engine::ComponentRegistry::Find("UniversalServerNegotiator");
    ASSERT_NE(t, nullptr);
    EXPECT_NE(dynamic_cast<UniversalServerNegotiator*>(t->create().get()), nullptr);
}
