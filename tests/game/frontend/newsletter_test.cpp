// The newsletter sender against a real loopback relay: what it sends, what it keeps queued, and what
// survives a restart.
#include "game/frontend/newsletter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/deployment.h"
#include "engine/settings/settings_store.h"
#include "game/services/request_fixture.h"

using namespace kivo;
using namespace kivo::test;

namespace {

// Runs a newsletter sender against a scripted local server and checks the requests that arrive,
// the queue stored in the settings and the outcome given to the callback. A sender loads the
// stored queue and sends as it starts, so a test scripts the replies and writes its settings
// before it calls NewSender(). After that, AddEmail() answers at once with a state, while the
// outcome comes later, as frames are stepped. The settings store and the server base are shared
// with the sender, which lets a second sender in the same test stand for a restart.
constexpr const char* kList = "list1";
// The path the server sees: the "/api" base from SetUp(), then the list id. It must change
// together with kList, since hits and scripts are looked up by this path.
constexpr const char* kMembers = "/api/3.0/lists/list1/members";
constexpr const char* kAddress = "parent@example.com";

class NewsletterTest : public RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        engine::LogCapture::SetEcho(false);
        // A false result means the base was accepted. If it is refused, the fatal assertion keeps
        // the test body from running against no server.
        ASSERT_FALSE(engine::SetServerBase(m_Server.Url("/api")));
        Store().SetString(MailchimpPluginBase::kListIdKeys[0], kList);
    }
    void TearDown() override {
        engine::ClearServerBase();
        RequestTest::TearDown();
    }
    engine::SettingsStore& Store() { return engine::SettingsStore::Instance(); }

    /// A sender as a launch makes it: on its own object, started (it loads the queue and sends).
    MailchimpPlugin* NewSender() {
        auto* sender = W().CreateObject("Newsletter")->AddComponent<MailchimpPlugin>();
        Frames(1);
        return sender;
    }
    /// What the store would hold after a restart: the file read back.
    void Restart(MailchimpPlugin*& sender) {
        // The old sender must not be used after this, so the pointer is taken by reference and
        // replaced below. Null is accepted and simply makes a first sender.
        if (sender) W().Destroy(sender->Owner());
        Frames(1);
        Store().Open(Store().Path());
        sender = NewSender();
    }
    std::vector<std::string> Queued() {
        // A missing key and a stored empty list both read as an empty queue, so tests need not
        // care which of the two the sender leaves behind.
        if (!Store().HasKey(MailchimpPluginBase::kQueueKey)) return {};
        std::vector<std::string> out;
        for (const MailChimpInfoEntity& e :
             ReadJson<MailChimpInfo>(Store().GetString(MailchimpPluginBase::kQueueKey)).Emails)
            out.push_back(e.Email);
        return out;
    }
    /// Runs until the address's callback has come.
    std::optional<bool> Subscribe(MailchimpPlugin* sender, const std::string& email,
                                  SubscribeState* shown = nullptr) {
        // Stays empty if the callback has not come when StepUntil() ends. An empty optional equals
        // neither true nor false, so a caller's comparison then fails instead of passing by
        // accident.
        std::optional<bool> outcome;
        const SubscribeState now = sender->AddEmail(email, [&](bool completed) { outcome = completed; });
        if (shown) *shown = now;
        StepUntil([&] { return outcome.has_value(); });
        return outcome;
    }
};

struct AddressCase {
    const char* name;
    // A std::string rather than a plain pointer, because one case holds a zero byte in the middle.
    std::string text;
    bool accepted;
};

class AddressCheck : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressCheck, AcceptsOnlyAddressesThatCanBeSentAsText) {
    EXPECT_EQ(MailchimpPluginBase::IsEmail(GetParam().text), GetParam().accepted);
}

// The length 19 keeps the whole "nul" text: 10 characters, the zero byte, then 8 more. Without it
// the string would end at "parent@exa". The 0xff literal is split because the "a" of "ample" would
// otherwise be read as another hex digit. 0xff never occurs in UTF-8, and 0xc3 opens a two-byte
// character whose second byte is missing. The name of a case becomes part of the test name, so it
// must be unique and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Newsletter, AddressCheck,
    ::testing::Values(AddressCase{"empty", "", false}, AddressCase{"no_at_sign", "parent.example.com", false},
                      AddressCase{"plain", "parent@example.com", true},
                      AddressCase{"letters_of_any_script", "mère@exemple.fr", true},
                      AddressCase{"quotes_and_braces_are_data", "a\"},\"status\":\"subscribed@x.org", true},
                      AddressCase{"line_break", "parent@example.com\r\nX-Evil: 1", false},
                      AddressCase{"tab", "parent@\texample.com", false},
                      AddressCase{"delete_character", "parent@example.com\x7f", false},
                      AddressCase{"nul", std::string("parent@exa\0mple.com", 19), false},
                      AddressCase{"broken_utf8",
                                  "parent@ex\xff"
                                  "ample.com",
                                  false},
                      AddressCase{"cut_utf8", "parent@example.co\xc3", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NewsletterTest, TheAddressTravelsInAJsonBodyWithNoKey) {
    m_Server.Script(kMembers, {{200, R"({"status":"pending"})"}});
    MailchimpPlugin* sender = NewSender();
    // Pasted into the body unescaped, this would end the address string early and bring in a
    // status of its own.
    const std::string tricky = "a\"},\"status\":\"subscribed@x.org";
    ASSERT_EQ(Subscribe(sender, tricky), true);

    const std::vector<Hit> hits = m_Server.Hits(kMembers);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].method, "POST");
    const nlohmann::json body = nlohmann::json::parse(hits[0].body);
    // Comparing the whole parsed object, not single fields, also catches any extra field next to
    // the two expected ones.
    EXPECT_EQ(body, (nlohmann::json{{"email_address", tricky}, {"status", "pending"}}));
    EXPECT_EQ(hits[0].headers.count("Authorization"), 0u) << "the relay gets no account secret";
    EXPECT_EQ(hits[0].headers.find("Content-Type")->second, "application/json");
}

TEST_F(NewsletterTest, AConfiguredKeyIsSentButNeverLogged) {
    Store().SetString(MailchimpPluginBase::kApiKeyKey, "k3y-s3cret");
    // The 500 forces a failed attempt and a retry before the success, so the log searched below
    // covers both paths.
    m_Server.Script(kMembers, {{500, "busy"}, {200, "{}"}});
    MailchimpPlugin* sender = NewSender();
    ASSERT_EQ(Subscribe(sender, kAddress), true);

    const std::vector<Hit> hits = m_Server.Hits(kMembers);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].headers.find("Authorization")->second, "apikey k3y-s3cret");
    for (const engine::LogLine& line : engine::LogCapture::Lines()) {
        EXPECT_EQ(line.text.find("k3y-s3cret"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(kAddress), std::string::npos) << line.text;
    }
}

TEST_F(NewsletterTest, AListIdCannotChangeWhereTheRequestGoes) {
    Store().SetString(MailchimpPluginBase::kListIdKeys[0], "a/../b?x=1#y");
    MailchimpPlugin* sender = NewSender();
    // The slashes, "?", "=" and "#" are percent-encoded and the dots stay, so the id remains a
    // single path segment and cannot climb out of it or start a query.
    EXPECT_EQ(sender->Endpoint(), m_Server.Url("/api/3.0/lists/a%2F..%2Fb%3Fx%3D1%23y/members"));
}

TEST_F(NewsletterTest, TheSameAddressTwiceSendsOnce) {
    // The third value holds the reply back until ReleaseHeld(), which keeps the first request open
    // while the test looks at it.
    m_Server.Script(kMembers, {{200, "{}", true}});
    MailchimpPlugin* sender = NewSender();
    EXPECT_EQ(sender->AddEmail(kAddress, {}), SubscribeState::Sending);
    EXPECT_EQ(sender->AddEmail(kAddress, {}), SubscribeState::Sending);
    StepUntil([&] { return m_Server.HeldNow() == 1; });
    m_Server.ReleaseHeld();
    StepUntil([&] { return Queued().empty(); });
    // Gives a wrongly made second request time to arrive before the hits are counted.
    Idle(1);
    EXPECT_EQ(m_Server.Hits(kMembers).size(), 1u);
    EXPECT_EQ(Queued(), std::vector<std::string>{});
}

TEST_F(NewsletterTest, AFailingAddressStaysQueuedAndIsSentAtTheNextStart) {
    m_Server.Script(kMembers, {{503, "down"}});
    MailchimpPlugin* sender = NewSender();
    std::optional<bool> outcome;
    sender->AddEmail(kAddress, [&](bool completed) { outcome = completed; });
    StepUntil([&] { return outcome.has_value(); });
    ASSERT_EQ(outcome, false) << "the field hears that it did not go through";
    // One first attempt plus kTries retries. The single scripted 503 answers them all, and the
    // callback hears false after the last.
    EXPECT_EQ(m_Server.Hits(kMembers).size(), size_t(ChimpMailRequest::kTries + 1));
    EXPECT_EQ(Queued(), std::vector<std::string>{kAddress});

    m_Server.Script(kMembers, {{200, "{}"}});
    Restart(sender);
    ASSERT_TRUE(StepUntil([&] { return Queued().empty(); }));
    // Scripting new replies does not reset the hits, so the resend adds one to the kTries + 1 from
    // before.
    EXPECT_EQ(m_Server.Hits(kMembers).size(), size_t(ChimpMailRequest::kTries + 2));
    Restart(sender);
    Idle(1);
    EXPECT_EQ(m_Server.Hits(kMembers).size(), size_t(ChimpMailRequest::kTries + 2)) << "sent once done";
}

TEST_F(NewsletterTest, WithoutARelayTheAddressWaitsQueued) {
    engine::ClearServerBase();
    MailchimpPlugin* sender = NewSender();
    EXPECT_FALSE(sender->Available());
    // Nothing was sent, yet the state is Subscribed: the address is safely in the queue and the
    // caller is not left waiting.
    EXPECT_EQ(sender->AddEmail(kAddress, {}), SubscribeState::Subscribed);
    Idle(1);
    // Seen() takes no path, so a request to any address on the server would show here.
    EXPECT_TRUE(m_Server.Seen().empty());
    EXPECT_EQ(Queued(), std::vector<std::string>{kAddress});
}

TEST_F(NewsletterTest, AnAddressLeftFromAnEarlierStartShowsQueuedNotSending) {
    m_Server.Script(kMembers, {{200, "{}", true}});
    // The stored entry still says it is sending, as a run that ended mid-request would leave it.
    // The new sender must not pass that flag on as the state it shows.
    Store().SetString(MailchimpPluginBase::kQueueKey,
                      R"({"Emails":[{"Email":"parent@example.com","Sending":true}]})");
    MailchimpPlugin* sender = NewSender();
    std::optional<bool> outcome;
    EXPECT_EQ(sender->AddEmail(kAddress, [&](bool completed) { outcome = completed; }),
              SubscribeState::Subscribed);
    m_Server.ReleaseHeld();
    ASSERT_TRUE(StepUntil([&] { return outcome.has_value(); })) << "the resend at start reports to the field";
    EXPECT_EQ(outcome, true);
    // The callback joined the resend already under way, and AddEmail() made no request of its own.
    EXPECT_EQ(m_Server.Hits(kMembers).size(), 1u);
}

struct AnswerCase {
    const char* name;
    int status;
    std::string body;
    bool removed; // the address leaves the queue after the first answer
};

class NewsletterAnswer : public NewsletterTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(NewsletterAnswer, DecidesWhetherTheAddressIsDone) {
    m_Server.Script(kMembers, {{GetParam().status, GetParam().body}});
    MailchimpPlugin* sender = NewSender();
    sender->AddEmail(kAddress, {});
    ASSERT_TRUE(StepUntil([&] { return m_Server.Hits(kMembers).size() == 1; }));
    // The hit is counted when the request arrives, before the sender has its answer. Waiting for
    // nothing in flight, then two frames, lets the sender act on the answer before the queue is
    // read.
    StepUntil([&] { return engine::HttpModule::Of(W()).InFlightCount() == 0; });
    Frames(2);
    EXPECT_EQ(Queued().empty(), GetParam().removed);
}

// A 400 takes the address off the queue when its JSON says the member exists, but an HTML 400 does
// not. JSON alone is not enough either: the 503 case has it and stays queued.
INSTANTIATE_TEST_SUITE_P(
    Newsletter, NewsletterAnswer,
    ::testing::Values(AnswerCase{"accepted", 200, R"({"status":"pending"})", true},
                      AnswerCase{"already_on_the_list", 400,
                                 R"({"status":"400","code":214,"name":"Member Exists","error":"x"})", true},
                      AnswerCase{"refusal_that_is_not_json", 400, "<html>Bad Request</html>", false},
                      AnswerCase{"server_fault_with_json", 503, R"({"status":"503","name":"Busy"})", false},
                      AnswerCase{"not_found", 404, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NewsletterTest, ABrokenStoredQueueIsDroppedWithAWarning) {
    // Broken twice over: the outer brace is never closed, and the address is a number.
    Store().SetString(MailchimpPluginBase::kQueueKey, "{\"Emails\": [ {\"Email\": 7 } ]");
    MailchimpPlugin* sender = NewSender();
    EXPECT_TRUE(sender->m_List.Emails.empty());
    // The key goes too, so the next start does not meet the same broken text.
    EXPECT_FALSE(Store().HasKey(MailchimpPluginBase::kQueueKey));
    bool warned = false;
    for (const engine::LogLine& l : engine::LogCapture::Lines())
        warned |=
            l.level == engine::LogLevel::Warning && l.text.find("MailChimpService") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST_F(NewsletterTest, StoredEntriesThatAreNoAddressAreNotSent) {
    m_Server.Script(kMembers, {{200, "{}"}});
    // In this raw string \r\n are JSON escapes, so the first entry parses well and becomes a real
    // line break that the address check refuses. The queue still has to empty, so that entry is
    // dropped rather than kept.
    Store().SetString(MailchimpPluginBase::kQueueKey,
                      R"({"Emails":[{"Email":"a@b.c\r\nX: 1"},{"Email":"parent@example.com"}]})");
    NewSender();
    ASSERT_TRUE(StepUntil([&] { return Queued().empty(); }));
    const std::vector<Hit> hits = m_Server.Hits(kMembers);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(hits[0].body)["email_address"], kAddress);
}

} // namespace
