// Answers from servers that misbehave on purpose: redirects elsewhere or downwards, statuses that
// are not success, stalls, compressed bombs, huge headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <thread>

#include "engine/net/http.h"
#include "http_fixture.h"

using namespace engine;
using namespace kivo_http_test;

namespace {

// Where a redirect chain that starts on the test server ends, and whether the caller's key got there.
struct HopCase {
    const char* name;
    int code;
    HttpMethod method;
    // The Location the first server answers with; `self` and `other` are the two servers.
    std::function<std::string(HttpTestServer& self, HttpTestServer& other)> to;
    bool endsOnOther;
    // Leaving the first host drops the key for good: a chain that comes back still arrives without
    // it.
    bool keyArrives;
};

// EncodeForm escapes `to`, so an address with a query of its own survives as one parameter and
// redirects can be nested: in the last hop case the first server sends to the other's /goto, which
// sends back to the first server's /hello.
std::string Goto(HttpTestServer& at, const std::string& to, int code = 302) {
    return at.Url("/goto?" + EncodeForm({{"to", to}, {"code", std::to_string(code)}}));
}

const HopCase kHops[] = {
    {"SameHostKeepsTheKey", 302, HttpMethod::Get, [](auto&, auto&) { return std::string("/hello"); }, false,
     true},
    {"AbsoluteSameHostKeepsTheKey", 302, HttpMethod::Get,
     [](auto& self, auto&) { return self.Url("/hello"); }, false, true},
    {"OtherPortGetsNoKey", 302, HttpMethod::Get, [](auto&, auto& other) { return other.Url("/hello"); }, true,
     false},
    {"OtherHostNameGetsNoKey", 302, HttpMethod::Get,
     [](auto&, auto& other) { return "http://localhost:" + std::to_string(other.Port()) + "/hello"; }, true,
     false},
    {"RepeatedPostToOtherPortGetsNoKey", 307, HttpMethod::PostRaw,
     [](auto&, auto& other) { return other.Url("/post-here"); }, true, false},
    {"BackToTheFirstHostAfterLeavingGetsNoKey", 302, HttpMethod::Get,
     [](auto& self, auto& other) { return Goto(other, self.Url("/hello")); }, false, false},
};

class HttpRedirectTest : public HttpTest, public ::testing::WithParamInterface<HopCase> {
protected:
    // Listens on its own port, which is enough to make it another destination for the caller's
    // headers. It is destroyed after TearDown has closed the client's connections.
    HttpTestServer m_Other;
};

std::optional<SeenRequest> LastTo(const std::vector<SeenRequest>& seen, const std::string& prefix) {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
        if (it->path.starts_with(prefix)) return *it;
    return std::nullopt;
}

} // namespace

TEST_P(HttpRedirectTest, TheCallersHeadersGoToTheFirstHostOnly) {
    const HopCase& c = GetParam();
    // The start address is always on m_Server, so its /goto record shows what was sent before a
    // redirect was followed.
    const std::string start = Goto(m_Server, c.to(m_Server, m_Other), c.code);
    HttpRequestDef def = c.method == HttpMethod::Get
                             ? HttpRequestDef::Get(start)
                             : HttpRequestDef::PostRaw(start, {'h', 'i'}, {{"Content-Type", "text/plain"}});
    def.headers.push_back({"X-Api-Key", "k-123"});
    HttpRequest r = Http().Send(def);
    ASSERT_TRUE(Finish(r));
    EXPECT_TRUE(r.Succeeded()) << r.Error();
    EXPECT_EQ(r.Status(), 200);

    const std::optional<SeenRequest> first = LastTo(m_Server.Seen(), "/goto");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(Header(first->headers, "X-Api-Key"), "k-123") << "the first host always gets it";
    HttpTestServer& end = c.endsOnOther ? m_Other : m_Server;
    const std::optional<SeenRequest> last =
        LastTo(end.Seen(), c.method == HttpMethod::Get ? "/hello" : "/post");
    ASSERT_TRUE(last.has_value());
    // Header gives "" for a missing header, so one comparison covers both the key arriving and the
    // key being held back.
    EXPECT_EQ(Header(last->headers, "X-Api-Key"), c.keyArrives ? "k-123" : "");
    if (c.method == HttpMethod::PostRaw) {
        EXPECT_EQ(last->method, "POST");
        EXPECT_EQ(last->body, "hi") << "a 307 repeats the request";
    }
}

INSTANTIATE_TEST_SUITE_P(Hops, HttpRedirectTest, ::testing::ValuesIn(kHops),
                         [](const auto& info) { return std::string(info.param.name); });

// /hello is not registered for POST, so a repeated POST would neither succeed nor be recorded
// there. A 303 has to change the method, unlike the 307 above.
TEST_F(HttpTest, APostRedirectedWith303FetchesTheNewAddress) {
    HttpRequest r =
        Http().Send(HttpRequestDef::PostForm(Goto(m_Server, "/hello", 303), {{"email", "kid@example.com"}}));
    ASSERT_TRUE(Finish(r));
    EXPECT_TRUE(r.Succeeded()) << r.Error();
    const std::optional<SeenRequest> last = LastTo(m_Server.Seen(), "/hello");
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->method, "GET");
}

// The test server did answer with a 302, yet the caller sees status 0 and no body: a redirect that
// cannot be followed is a transport failure, not an answer. Two targets have schemes that are
// refused, two have addresses that cannot be parsed.
TEST_F(HttpTest, RedirectsThatGoNowhereSafeEndTheRequest) {
    struct Case {
        std::string to;
        const char* error;
    };
    const Case cases[] = {
        {"gopher://127.0.0.1/x", "the scheme \"gopher\""},
        {"dict://127.0.0.1/x", "the scheme \"dict\""},
        {"http://[]/", "cannot be read: a malformed IPv6 address"},
        {"http://127.0.0.1:99999999/", "cannot be read: a port that is not 1 to 65535"},
    };
    for (const Case& c : cases) {
        HttpRequest r = Http().Send(HttpRequestDef::Get(Goto(m_Server, c.to)));
        ASSERT_TRUE(Finish(r)) << c.to;
        EXPECT_EQ(r.Failure(), HttpFailure::Transport) << c.to;
        EXPECT_EQ(r.Status(), 0) << c.to;
        EXPECT_TRUE(r.Body().empty()) << c.to;
        EXPECT_NE(r.Error().find(c.error), std::string::npos) << r.Error();
    }
    HttpRequest loop = Http().Send(HttpRequestDef::Get(m_Server.Url("/loop")));
    ASSERT_TRUE(Finish(loop));
    EXPECT_EQ(loop.Failure(), HttpFailure::Transport);
    EXPECT_EQ(loop.Error(), "Too many redirects (more than 10)");
}

TEST_F(HttpTest, OnlyA2xxAnswerIsSuccess) {
    struct Case {
        int status;
        const char* error; // "" for success
    };
    for (Case c : {Case{300, "HTTP 300"}, Case{303, "HTTP 303 See Other"}, Case{302, "HTTP 302 Found"},
                   Case{399, "HTTP 399"}, Case{204, ""}, Case{226, ""}}) {
        SCOPED_TRACE(c.status);
        // The status route sends no Location, so there is nowhere to go.
        HttpRequest r = Http().Send(HttpRequestDef::Get(m_Server.Url("/status/" + std::to_string(c.status))));
        ASSERT_TRUE(Finish(r));
        EXPECT_EQ(r.Status(), c.status);
        // Compares only the start, as the message may go on after the code. With "" the compared
        // part is empty and the line holds whatever the error is, so the two checks below decide
        // the success cases.
        EXPECT_EQ(r.Error().substr(0, std::string(c.error).size()), c.error);
        EXPECT_EQ(r.Succeeded(), std::string(c.error).empty());
        EXPECT_EQ(r.Failure(), *c.error ? HttpFailure::HttpStatus : HttpFailure::None);
    }
}

// The server sends one byte, then holds for up to 10 seconds, which is also how long Finish waits.
// With the whole-transfer limit at its longest, the speed rule over one second has to end the
// request.
TEST_F(HttpTest, AStalledServerCannotHoldARequest) {
    HttpRequestDef def = HttpRequestDef::Get(m_Server.Url("/stall"));
    def.timeoutSeconds = 0;         // the longest whole-transfer wait
    def.lowSpeedBytesPerSecond = 0; // still at least a byte a second
    def.lowSpeedSeconds = 1;
    HttpRequest r = Http().Send(def);
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r.Failure(), HttpFailure::Timeout);
    EXPECT_TRUE(ContainsNoCase(r.Error(), "too slow")) << r.Error();
}

TEST_F(HttpTest, AHeaderPastTheLimitIsReportedForWhatItIs) {
    // The route sends a single header value of 200 KiB (204800 bytes) before a tiny body, so the
    // failure comes from the header and not from the answer limit.
    HttpRequest r = Http().Send(HttpRequestDef::Get(m_Server.Url("/long-header")));
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r.Failure(), HttpFailure::Transport);
    EXPECT_EQ(r.Error(), "The answer could not be read: a header line is too long, or memory ran out");
}

TEST(HttpTimeoutTest, EveryTimeOutBecomesAWaitCurlCanTake) {
    struct Case {
        float seconds;
        long ms;
    };
    const long longest = long(kHttpMaxTimeoutSeconds * 1000);
    // 0.0001 s is 0.1 ms and is raised to 1, because curl takes a zero timeout as no limit. Zero,
    // negative, infinite, NaN and oversized values become the longest wait. NaN makes every
    // ordered comparison false, so a plain range check can let it through.
    for (Case c : {Case{60, 60000}, Case{0.2f, 200}, Case{0.0001f, 1}, Case{0, longest}, Case{-5, longest},
                   Case{1e30f, longest}, Case{std::numeric_limits<float>::infinity(), longest},
                   Case{-std::numeric_limits<float>::infinity(), longest},
                   Case{std::numeric_limits<float>::quiet_NaN(), longest}}) {
        EXPECT_EQ(HttpTimeoutMilliseconds(c.seconds), c.ms) << c.seconds;
    }
}

TEST_F(HttpTest, AHugeTimeOutStillFetches) {
    HttpRequestDef def = HttpRequestDef::Get(m_Server.Url("/hello"));
    // 1e30 seconds does not fit an integer of milliseconds, so it must be limited before the
    // conversion.
    def.timeoutSeconds = 1e30f;
    HttpRequest r = Http().Send(def);
    ASSERT_TRUE(Finish(r));
    EXPECT_TRUE(r.Succeeded()) << r.Error();
}

TEST_F(HttpTest, ACompressedBombIsTakenInSlicesAndCapped) {
    // A write from curl is at most this much, so a poll can go past its budget by one write only.
    constexpr size_t kLargestWrite = 16 * 1024;
    // The first limit equals the body's size exactly and must pass, so the limit is inclusive. The
    // second is 32 MiB, 33554432 bytes. Both count inflated bytes: the compressed answer is far
    // below either.
    for (size_t limit : {kBombBytes, size_t(32) << 20}) {
        SCOPED_TRACE(limit);
        HttpRequestDef def = HttpRequestDef::Get(m_Server.Url("/bomb"));
        def.maxResponseBytes = limit;
        HttpRequest r = Http().Send(def);
        size_t before = 0, largestSlice = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!r.IsDone() && std::chrono::steady_clock::now() < giveUp) {
            Http().Poll();
            // The subtraction is unsigned: the received count must not shrink, even when the
            // request fails, or the slice would wrap to a huge number.
            largestSlice = std::max(largestSlice, r.BodyBytesReceived() - before);
            before = r.BodyBytesReceived();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(r.IsDone());
        EXPECT_LE(largestSlice, kHttpMaxBodyBytesPerPoll + kLargestWrite);
        if (limit == kBombBytes) {
            ASSERT_TRUE(r.Succeeded()) << r.Error();
            ASSERT_EQ(r.Body().size(), kBombBytes);
            EXPECT_TRUE(std::all_of(r.Body().begin(), r.Body().end(), [](uint8_t b) { return b == 0; }));
        } else {
            EXPECT_EQ(r.Failure(), HttpFailure::Transport);
            EXPECT_EQ(r.Error(), "The answer is larger than 33554432 bytes");
            EXPECT_TRUE(r.Body().empty());
        }
    }
}

TEST_F(HttpTest, NoRedirectFromHttpsToHttp) {
    const fs::path dir = R().DataFolderPath();
    const std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
    // The certificate is self-signed and carries the address as an IP entry, which is the kind of
    // name a client checks when it connects by IP address.
    const std::string cmd =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key + "' -out '" + cert + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "no openssl command to make a test certificate";
    HttpTestServer tls(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str()));

    // Trusting the test's own authority, https to https is followed...
    HttpRequestDef def = HttpRequestDef::Get(tls.Url("/goto?" + EncodeForm({{"to", "/hello"}}), "https"));
    def.caBundlePath = cert;
    HttpRequest ok = Http().Send(def);
    ASSERT_TRUE(Finish(ok));
    EXPECT_TRUE(ok.Succeeded()) << ok.Error();

    // ...but not down to http, where the request would travel in the clear.
    def.url = tls.Url("/goto?" + EncodeForm({{"to", m_Server.Url("/hello")}}), "https");
    HttpRequest down = Http().Send(def);
    ASSERT_TRUE(Finish(down));
    EXPECT_EQ(down.Failure(), HttpFailure::Transport);
    EXPECT_EQ(down.Error(), "Refused a redirect from https to http: it would send the request in the clear");
    // The first request's relative /hello stayed on the TLS server, so m_Server has no record from
    // that one either.
    EXPECT_TRUE(m_Server.Seen().empty()) << "nothing reached the http server";
}

TEST(HttpAnswerForLogTest, ShortAnswersStayWholeLongOnesAreCutAtACharacter) {
    const std::string longAscii(100, 'a');
    // The 63 letters put the two-byte character at offsets 63 and 64, across the 64-byte limit.
    // The cut backs up to 63 rather than keep half a character, and the note still gives the full
    // 109 bytes.
    std::string longUtf8(63, 'b');
    longUtf8 += "\xC3\xB6tail"; // the 64-byte cut would split this two-byte letter
    longUtf8 += std::string(40, 'c');
    // CR, LF and DEL each become one space, which keeps an answer on one log line. Exactly 64
    // bytes stay whole; an answer of 100 bytes keeps 64 and tells its full length.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {R"({"Owner":"Zo\xC3\xAB"})", R"({"Owner":"Zo\xC3\xAB"})"},
        {"line\r\nbreak\x7F", "line  break "},
        {std::string(64, 'x'), std::string(64, 'x')},
        {longAscii, std::string(64, 'a') + " ... (100 bytes)"},
        {longUtf8, std::string(63, 'b') + " ... (" + std::to_string(longUtf8.size()) + " bytes)"},
    };
    for (const auto& [answer, logged] : cases)
        EXPECT_EQ(AnswerForLog(answer), logged) << answer;
}
