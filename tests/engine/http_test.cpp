#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/net/http.h"
#include "support/headless_fixture.h"
#include "support/loopback_server.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using loopback::SeenRequest;

/// Size of the gzip bomb's content once inflated: twice the default answer limit.
constexpr size_t kBombBytes = size_t(64) << 20;

/// kBombBytes of zeros, gzip-compressed (about 64 KiB), made once.
const std::string& GzipBomb() {
    static const std::string bomb = [] {
        std::string out;
        httplib::detail::gzip_compressor gzip;
        const std::string zeros(size_t(1) << 20, '\0');
        for (size_t i = 0; i < kBombBytes / zeros.size(); ++i) {
            const bool last = i + 1 == kBombBytes / zeros.size();
            gzip.compress(zeros.data(), zeros.size(), last, [&](const char* data, size_t n) {
                out.append(data, n);
                return true;
            });
        }
        return out;
    }();
    return bomb;
}

/// The routes these tests talk to; "/slow" answers only once released.
class HttpTestServer : public loopback::Server {
public:
    explicit HttpTestServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : Server(std::move(server)) {
        auto record = [this](const httplib::Request& q) { Record(q); };
        Routes().Get("/hello", [record](const httplib::Request& q, httplib::Response& r) {
            record(q);
            r.set_header("X-Greeting", "hi");
            r.set_content(std::string("hello\0\xff world", 13), "application/octet-stream");
        });
        Routes().Get(R"(/echo/(\d+))", [](const httplib::Request& q, httplib::Response& r) {
            r.set_content("echo " + std::string(q.matches[1]), "text/plain");
        });
        Routes().Get(R"(/status/(\d+))", [](const httplib::Request& q, httplib::Response& r) {
            r.status = std::stoi(q.matches[1]);
            r.set_content("body of " + std::string(q.matches[1]), "text/plain");
        });
        Routes().Get("/redirect",
                     [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/hello"); });
        Routes().Get("/to-file", [](const httplib::Request&, httplib::Response& r) {
            r.set_redirect("file:///etc/hostname");
        });
        Routes().Get("/chunked", [](const httplib::Request&, httplib::Response& r) {
            r.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                sink.write("0123456789abcdef0123456789abcdef", 32);
                sink.done();
                return true;
            });
        });
        Routes().Post(R"(/post.*)", [record](const httplib::Request& q, httplib::Response& r) {
            record(q);
            r.set_content("got it", "text/plain");
        });
        // Redirects to ?to= with the status ?code= (302 when none).
        auto redirect = [record](const httplib::Request& q, httplib::Response& r) {
            record(q);
            const std::string code = q.get_param_value("code");
            r.set_redirect(q.get_param_value("to"), code.empty() ? 302 : std::stoi(code));
        };
        Routes().Get("/goto", redirect);
        Routes().Get("/long-header", [](const httplib::Request&, httplib::Response& r) {
            r.set_header("X-Long", std::string(size_t(200) << 10, 'a'));
            r.set_content("ok", "text/plain");
        });
        Routes().Get("/loop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop"); });
        Routes().Post("/goto", redirect);
        // One byte, then nothing until released: a server that stalls mid-answer.
        Routes().Get("/stall", [this](const httplib::Request&, httplib::Response& r) {
            r.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                sink.write("x", 1);
                Hold(std::chrono::seconds(10));
                sink.done();
                return true;
            });
        });
        Routes().Get("/bomb", [](const httplib::Request&, httplib::Response& r) {
            r.set_header("Content-Encoding", "gzip");
            r.set_content(GzipBomb(), "application/octet-stream");
        });
        Routes().Get("/slow", [this](const httplib::Request&, httplib::Response& r) {
            Hold(std::chrono::seconds(5));
            r.set_content("slow answer", "text/plain");
        });
        Start();
    }
    void ReleaseSlow() { ReleaseHeld(); }
    int SlowHits() { return HeldTotal(); }
};

class Client : public Component {};

// A slow request with a callback counter and a routine awaiting it.
struct WatchedRequest {
    int calls = 0;
    int64_t resumed = -1;
    std::string body;
    HttpRequest r;
};

class HttpTest : public HeadlessTest {
protected:
    /// Sends a slow request owned by `owner`, counting its callbacks in `w` and awaited by a routine
    /// of the owner that writes `w.resumed` and `w.body`; returns once the server has it in hand.
    void SendSlowWatched(Component* owner, WatchedRequest& w);

    void TearDown() override {
        // The world first: closing curl's connections lets the server's threads end at once.
        m_Server.ReleaseSlow();
        HeadlessTest::TearDown();
    }

    HttpModule& Http() { return HttpModule::Of(W()); }

    /// Steps frames until `cond` holds. The wall-clock bound only keeps a broken build from hanging.
    bool StepUntil(const std::function<bool()>& cond) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < giveUp) {
            Frames(1);
            if (cond()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    bool Finish(const HttpRequest& r) {
        return StepUntil([&] { return r.IsDone(); });
    }
    /// Lets the network and the frames run a while with nothing expected to change.
    void Idle(int frames) {
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    HttpTestServer m_Server;
};

bool ContainsNoCase(std::string hay, std::string needle) {
    auto lower = [](std::string& s) { std::transform(s.begin(), s.end(), s.begin(), ::tolower); };
    lower(hay);
    lower(needle);
    return hay.find(needle) != std::string::npos;
}

std::string Header(const httplib::Headers& h, const std::string& name) {
    auto it = h.find(name);
    return it == h.end() ? "" : it->second;
}

} // namespace

TEST_F(HttpTest, GetReportsStatusBodyBytesAndHeaders) {
    int calls = 0;
    HttpRequest seenByCallback;
    HttpRequest r =
        Http().Send(HttpRequestDef::Get(m_Server.Url("/hello")), nullptr, [&](const HttpRequest& q) {
            ++calls;
            seenByCallback = q;
            EXPECT_TRUE(q.IsDone()) << "the callback comes after the result is in place";
        });
    EXPECT_FALSE(r.IsDone()) << "Send only queues";
    EXPECT_EQ(r.Status(), 0);
    ASSERT_TRUE(Finish(r));

    EXPECT_TRUE(r.Succeeded());
    EXPECT_EQ(r.Status(), 200);
    EXPECT_EQ(r.Error(), "");
    EXPECT_EQ(r.Failure(), HttpFailure::None);
    EXPECT_EQ(r.Body(),
              std::vector<uint8_t>({'h', 'e', 'l', 'l', 'o', 0, 0xff, ' ', 'w', 'o', 'r', 'l', 'd'}));
    EXPECT_EQ(r.ResponseHeader("x-greeting"), "hi");
    EXPECT_EQ(r.ResponseHeader("Content-Type"), "application/octet-stream");
    EXPECT_EQ(r.Progress(), 1.f);
    EXPECT_EQ(r.Url(), m_Server.Url("/hello"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenByCallback.Body(), r.Body()) << "the callback's handle is the same request";
    Idle(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Http().InFlightCount(), 0);
}

TEST_F(HttpTest, FormPostFieldsArriveUrlEncoded) {
    const HttpFields fields = {
        {"text", R"({"AppName":"Kivo House","OS":"Android"})"},
        {"a&b", "c=d+e %"},
        {"empty", ""},
        {"ünï", "日本語"},
    };
    HttpRequest r = Http().Send(HttpRequestDef::PostForm(m_Server.Url("/post-form"), fields));
    ASSERT_TRUE(Finish(r));
    ASSERT_EQ(r.Error(), "");
    EXPECT_EQ(r.BodyText(), "got it");

    auto seen = m_Server.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(Header(seen[0].headers, "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_NE(seen[0].body.find("a%26b=c%3Dd%2Be%20%25"), std::string::npos) << seen[0].body;
    for (auto& [name, value] : fields) {
        ASSERT_EQ(seen[0].params.count(name), 1u) << name;
        EXPECT_EQ(seen[0].params.find(name)->second, value) << name;
    }
    EXPECT_EQ(seen[0].params.size(), fields.size());
}

TEST_F(HttpTest, RawPostSendsItsBodyAndHeaders) {
    const std::string payload = std::string("{\"email_address\":\"a@b.c\"}\0\x01", 28);
    HttpRequest r = Http().Send(HttpRequestDef::PostRaw(
        m_Server.Url("/post-raw"), std::vector<uint8_t>(payload.begin(), payload.end()),
        {{"Content-Type", "application/json"}, {"Authorization", "apikey 0123"}, {"X-Kivo", "one, two"}}));
    ASSERT_TRUE(Finish(r));
    ASSERT_EQ(r.Error(), "");

    auto seen = m_Server.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, payload);
    EXPECT_EQ(Header(seen[0].headers, "Content-Type"), "application/json");
    EXPECT_EQ(Header(seen[0].headers, "Authorization"), "apikey 0123");
    EXPECT_EQ(Header(seen[0].headers, "X-Kivo"), "one, two");
    EXPECT_EQ(seen[0].headers.count("Expect"), 0u);
}

TEST_F(HttpTest, ErrorStatusesAreDoneWithStatusBodyAndText) {
    struct Case {
        int status;
        const char* error;
    };
    for (Case c : {Case{404, "HTTP 404 Not Found"}, Case{500, "HTTP 500 Internal Server Error"},
                   Case{401, "HTTP 401 Unauthorized"}}) {
        HttpRequest r = Http().Send(HttpRequestDef::Get(m_Server.Url("/status/" + std::to_string(c.status))));
        ASSERT_TRUE(Finish(r)) << c.status;
        EXPECT_EQ(r.Status(), c.status);
        EXPECT_EQ(r.Error(), c.error);
        EXPECT_EQ(r.Failure(), HttpFailure::HttpStatus);
        EXPECT_FALSE(r.Succeeded());
        EXPECT_EQ(r.BodyText(), "body of " + std::to_string(c.status)) << "error bodies are kept";
    }
}

TEST_F(HttpTest, TimeOutIsDoneWithStatusZeroAndAClearText) {
    HttpRequestDef def = HttpRequestDef::Get(m_Server.Url("/slow"));
    def.timeoutSeconds = 0.2f;
    HttpRequest r = Http().Send(def);
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r.Failure(), HttpFailure::Timeout);
    EXPECT_EQ(r.Status(), 0);
    EXPECT_TRUE(r.Body().empty());
    EXPECT_TRUE(ContainsNoCase(r.Error(), "timed out")) << r.Error();
    EXPECT_EQ(m_Server.SlowHits(), 1) << "it did reach the server";
}

TEST_F(HttpTest, RefusedConnectionIsATransportFailure) {
    // Bound but not listening: connections to it are refused, and no other test can take the port.
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(sock, (sockaddr*)&addr, sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(sock, (sockaddr*)&addr, &len);
    const int port = ntohs(addr.sin_port);

    HttpRequest r = Http().Send(HttpRequestDef::Get("http://127.0.0.1:" + std::to_string(port) + "/"));
    ASSERT_TRUE(Finish(r));
    close(sock);
    EXPECT_EQ(r.Failure(), HttpFailure::Transport);
    EXPECT_EQ(r.Status(), 0);
    EXPECT_TRUE(r.Body().empty());
    EXPECT_TRUE(ContainsNoCase(r.Error(), "connect")) << r.Error();
}

namespace {
Routine AwaitRequest(HttpRequest r, int64_t* resumedFrame, std::string* body) {
    co_await r;
    *resumedFrame = Time::FrameCount();
    *body = r.BodyText();
}
} // namespace

TEST_F(HttpTest, AwaitingRoutineResumesInTheFrameThatFindsTheAnswer) {
    auto* c = W().CreateObject("Client")->AddComponent<Client>();
    HttpRequest r = Http().Send(HttpRequestDef::Get(m_Server.Url("/echo/7")), c);
    int64_t resumed = -1;
    std::string body;
    c->StartRoutine(AwaitRequest(r, &resumed, &body));
    EXPECT_EQ(resumed, -1);
    while (!r.IsDone()) {
        EXPECT_EQ(resumed, -1) << "not before the answer is there";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_LT(Time::FrameCount(), 100000);
        Frames(1);
    }
    EXPECT_EQ(resumed, Time::FrameCount());
    EXPECT_EQ(body, "echo 7");

    // A request that is already done does not hold the routine up at all.
    int64_t again = -1;
    c->StartRoutine(AwaitRequest(r, &again, &body));
    EXPECT_EQ(again, Time::FrameCount());
}

void HttpTest::SendSlowWatched(Component* owner, WatchedRequest& w) {
    w.r = Http().Send(HttpRequestDef::Get(m_Server.Url("/slow")), owner,
                      [&w](const HttpRequest&) { ++w.calls; });
    owner->StartRoutine(AwaitRequest(w.r, &w.resumed, &w.body));
    ASSERT_TRUE(StepUntil([&] { return m_Server.SlowHits() == 1; })) << "the request is in flight";
}

TEST_F(HttpTest, DestroyedOwnerCancelsTheRequestAndIsNeverCalledBack) {
    SceneObject* o = W().CreateObject("Client");
    WatchedRequest w;
    SendSlowWatched(o->AddComponent<Client>(), w);

    Destroy(o);
    Frames(1); // the object goes at the end of this frame
    m_Server.ReleaseSlow();
    ASSERT_TRUE(StepUntil([&] { return Http().InFlightCount() == 0; }));
    Idle(20); // time for an answer that must not be delivered

    EXPECT_EQ(w.calls, 0);
    EXPECT_EQ(w.resumed, -1);
    EXPECT_TRUE(w.r.IsDone());
    EXPECT_EQ(w.r.Failure(), HttpFailure::Cancelled);
    EXPECT_EQ(w.r.Error(), "Cancelled: its owner was destroyed");
    EXPECT_EQ(w.r.Status(), 0);
    EXPECT_TRUE(w.r.Body().empty());
}

TEST_F(HttpTest, CancelEndsTheRequestAtOnceWithoutACallback) {
    WatchedRequest w;
    SendSlowWatched(W().CreateObject("Client")->AddComponent<Client>(), w);
    HttpRequest& r = w.r;

    r.Cancel();
    EXPECT_TRUE(r.IsDone());
    EXPECT_EQ(r.Failure(), HttpFailure::Cancelled);
    EXPECT_EQ(r.Error(), "Cancelled");
    Frames(1);
    EXPECT_EQ(w.resumed, Time::FrameCount()) << "a routine waiting on it goes on";
    EXPECT_EQ(Http().InFlightCount(), 0);
    m_Server.ReleaseSlow();
    Idle(20);
    EXPECT_EQ(w.calls, 0);
    EXPECT_EQ(w.body, "");
}

TEST_F(HttpTest, SeveralRequestsRunTogetherAndASlowOneHoldsNoneUp) {
    HttpRequest slow = Http().Send(HttpRequestDef::Get(m_Server.Url("/slow")));
    std::vector<HttpRequest> fast;
    for (int i = 0; i < 6; ++i)
        fast.push_back(Http().Send(HttpRequestDef::Get(m_Server.Url("/echo/" + std::to_string(i)))));
    EXPECT_EQ(Http().InFlightCount(), 7);

    ASSERT_TRUE(
        StepUntil([&] { return std::all_of(fast.begin(), fast.end(), [](auto& r) { return r.IsDone(); }); }));
    EXPECT_FALSE(slow.IsDone());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(fast[i].Status(), 200);
        EXPECT_EQ(fast[i].BodyText(), "echo " + std::to_string(i));
    }
    m_Server.ReleaseSlow();
    ASSERT_TRUE(Finish(slow));
    EXPECT_EQ(slow.BodyText(), "slow answer");
}

TEST_F(HttpTest, HeadersThatCouldSmuggleLinesAreRefusedBeforeSending) {
    const HttpFields bad[] = {
        {{"X-Name", "1\r\nX-Injected: 2"}},
        {{"X-Name", std::string("a\0b", 3)}},
        {{"X-Name\n", "1"}},
        {{"Bad:Name", "1"}},
        {{"", "1"}},
    };
    for (const HttpFields& headers : bad) {
        HttpRequest r = Http().Send(HttpRequestDef::PostRaw(m_Server.Url("/post-raw"), {'x'}, headers));
        ASSERT_TRUE(Finish(r));
        EXPECT_EQ(r.Failure(), HttpFailure::Transport);
        EXPECT_TRUE(ContainsNoCase(r.Error(), "header")) << r.Error();
    }
    EXPECT_TRUE(m_Server.Seen().empty());
}

TEST_F(HttpTest, RedirectsAreFollowedButOnlyToHttp) {
    HttpRequest ok = Http().Send(HttpRequestDef::Get(m_Server.Url("/redirect")));
    ASSERT_TRUE(Finish(ok));
    EXPECT_EQ(ok.Status(), 200);
    EXPECT_EQ(ok.BodyText().substr(0, 5), "hello");

    for (std::string url : {std::string("file:///etc/hostname"), m_Server.Url("/to-file")}) {
        HttpRequest r = Http().Send(HttpRequestDef::Get(url));
        ASSERT_TRUE(Finish(r)) << url;
        EXPECT_EQ(r.Failure(), HttpFailure::Transport) << url;
        EXPECT_EQ(r.Status(), 0) << url;
        EXPECT_TRUE(r.Body().empty()) << url;
        EXPECT_NE(r.Error(), "") << url;
    }
}

TEST_F(HttpTest, AnAnswerLargerThanTheLimitFails) {
    for (const char* path : {"/hello", "/chunked"}) { // with and without a Content-Length
        HttpRequestDef def = HttpRequestDef::Get(m_Server.Url(path));
        def.maxResponseBytes = 8;
        HttpRequest r = Http().Send(def);
        ASSERT_TRUE(Finish(r)) << path;
        EXPECT_EQ(r.Failure(), HttpFailure::Transport) << path;
        EXPECT_EQ(r.Error(), "The answer is larger than 8 bytes") << path;
        EXPECT_TRUE(r.Body().empty()) << path;
    }
}

TEST_F(HttpTest, EndingTheWorldCancelsWhatIsInFlight) {
    HttpRequest r = Http().Send(HttpRequestDef::Get(m_Server.Url("/slow")));
    Frames(1);
    m_Runtime.reset();
    EXPECT_TRUE(r.IsDone());
    EXPECT_EQ(r.Failure(), HttpFailure::Cancelled);
}

TEST_F(HttpTest, TlsPeersAreVerified) {
    const fs::path dir = R().DataFolderPath();
    const std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
    const std::string cmd =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
        "-subj /CN=127.0.0.1 -keyout '" +
        key + "' -out '" + cert + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "no openssl command to make a test certificate";
    HttpTestServer tls(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str()));

    HttpRequest r = Http().Send(HttpRequestDef::Get(tls.Url("/hello", "https")));
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r.Failure(), HttpFailure::Transport);
    EXPECT_EQ(r.Status(), 0);
    EXPECT_TRUE(ContainsNoCase(r.Error(), "certificate")) << r.Error();
    EXPECT_TRUE(tls.Seen().empty()) << "nothing was sent to an unverified peer";
}

namespace {

// Where a redirect chain that starts on the test server ends, and whether the caller's key got there.
struct HopCase {
    const char* name;
    int code;
    HttpMethod method;
    // The Location the first server answers with; `self` and `other` are the two servers.
    std::function<std::string(HttpTestServer& self, HttpTestServer& other)> to;
    bool endsOnOther;
    bool keyArrives;
};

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
    EXPECT_EQ(Header(last->headers, "X-Api-Key"), c.keyArrives ? "k-123" : "");
    if (c.method == HttpMethod::PostRaw) {
        EXPECT_EQ(last->method, "POST");
        EXPECT_EQ(last->body, "hi") << "a 307 repeats the request";
    }
}

INSTANTIATE_TEST_SUITE_P(Hops, HttpRedirectTest, ::testing::ValuesIn(kHops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpTest, APostRedirectedWith303FetchesTheNewAddress) {
    HttpRequest r =
        Http().Send(HttpRequestDef::PostForm(Goto(m_Server, "/hello", 303), {{"email", "kid@example.com"}}));
    ASSERT_TRUE(Finish(r));
    EXPECT_TRUE(r.Succeeded()) << r.Error();
    const std::optional<SeenRequest> last = LastTo(m_Server.Seen(), "/hello");
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->method, "GET");
}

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
        EXPECT_EQ(r.Error().substr(0, std::string(c.error).size()), c.error);
        EXPECT_EQ(r.Succeeded(), std::string(c.error).empty());
        EXPECT_EQ(r.Failure(), *c.error ? HttpFailure::HttpStatus : HttpFailure::None);
    }
}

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
    for (Case c : {Case{60, 60000}, Case{0.2f, 200}, Case{0.0001f, 1}, Case{0, longest}, Case{-5, longest},
                   Case{1e30f, longest}, Case{std::numeric_limits<float>::infinity(), longest},
                   Case{-std::numeric_limits<float>::infinity(), longest},
                   Case{std::numeric_limits<float>::quiet_NaN(), longest}}) {
        EXPECT_EQ(HttpTimeoutMilliseconds(c.seconds), c.ms) << c.seconds;
    }
}

TEST_F(HttpTest, AHugeTimeOutStillFetches) {
    HttpRequestDef def = HttpRequestDef::Get(m_Server.Url("/hello"));
    def.timeoutSeconds = 1e30f;
    HttpRequest r = Http().Send(def);
    ASSERT_TRUE(Finish(r));
    EXPECT_TRUE(r.Succeeded()) << r.Error();
}

TEST_F(HttpTest, ACompressedBombIsTakenInSlicesAndCapped) {
    // A write from curl is at most this much, so a poll can go past its budget by one write only.
    constexpr size_t kLargestWrite = 16 * 1024;
    for (size_t limit : {kBombBytes, size_t(32) << 20}) {
        SCOPED_TRACE(limit);
        HttpRequestDef def = HttpRequestDef::Get(m_Server.Url("/bomb"));
        def.maxResponseBytes = limit;
        HttpRequest r = Http().Send(def);
        size_t before = 0, largestSlice = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!r.IsDone() && std::chrono::steady_clock::now() < giveUp) {
            Http().Poll();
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
    EXPECT_TRUE(m_Server.Seen().empty()) << "nothing reached the http server";
}

TEST(HttpAnswerForLogTest, ShortAnswersStayWholeLongOnesAreCutAtACharacter) {
    const std::string longAscii(100, 'a');
    std::string longUtf8(63, 'b');
    longUtf8 += "\xC3\xB6tail"; // the 64-byte cut would split this two-byte letter
    longUtf8 += std::string(40, 'c');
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
