/*
 * Checks the HTTP client from the caller's side: requests go through Http() to a local test
 * server, and the tests compare the returned handle with what the server recorded. Send only
 * queues, so frames have to run before an answer, a callback or a waiting routine can show. A
 * request to /slow is held until ReleaseSlow, which gives a test time to cancel it, destroy its
 * owner or let it time out while it is in flight. A handle stays readable after its request has
 * ended, even after the runtime is gone.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/net/http.h"
#include "http_fixture.h"

using namespace engine;
using namespace kivo_http_test;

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
    // The body holds a zero byte and 0xff, so a client that treated it as a C string or as text
    // would lose or change bytes here.
    EXPECT_EQ(r.Body(),
              std::vector<uint8_t>({'h', 'e', 'l', 'l', 'o', 0, 0xff, ' ', 'w', 'o', 'r', 'l', 'd'}));
    // The lookup uses a lower-case name on purpose, since header names do not depend on case.
    EXPECT_EQ(r.ResponseHeader("x-greeting"), "hi");
    EXPECT_EQ(r.ResponseHeader("Content-Type"), "application/octet-stream");
    EXPECT_EQ(r.Progress(), 1.f);
    EXPECT_EQ(r.Url(), m_Server.Url("/hello"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenByCallback.Body(), r.Body()) << "the callback's handle is the same request";
    // The extra frames give a second, unwanted callback the chance to show up before the count is
    // checked again.
    Idle(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Http().InFlightCount(), 0);
}

// The fields hold the characters that form encoding has to escape, an empty value and non-ASCII
// names, so both the raw body and the server's decoded view can be checked.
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
    // Traced by hand: in "a&b" the & becomes %26, and "c=d+e %" becomes c%3Dd%2Be%20%25. The space
    // has to be %20 here, not a plus sign.
    EXPECT_NE(seen[0].body.find("a%26b=c%3Dd%2Be%20%25"), std::string::npos) << seen[0].body;
    for (auto& [name, value] : fields) {
        ASSERT_EQ(seen[0].params.count(name), 1u) << name;
        EXPECT_EQ(seen[0].params.find(name)->second, value) << name;
    }
    // With each expected name found exactly once above, equal sizes mean that no extra field was
    // sent.
    EXPECT_EQ(seen[0].params.size(), fields.size());
}

TEST_F(HttpTest, RawPostSendsItsBodyAndHeaders) {
    // The explicit length keeps the bytes after the JSON text: 25 visible characters, the \0, the
    // \x01 and the literal's own terminator make 28. Without it the string would end at the first
    // zero byte.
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
    // An Expect header would ask the server for an interim answer before the body is sent, so the
    // client must not add one by itself.
    EXPECT_EQ(seen[0].headers.count("Expect"), 0u);
}

// An error status is still a complete answer: the request ends with its status and body in place,
// but Succeeded is false and Error is built from the code and its phrase.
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
    // The server does not answer /slow by itself, so only this limit can end the request.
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
    // The zeroed address leaves the port at 0, so bind lets the system pick a free one.
    // getsockname then reads the chosen port back for the URL.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(sock, (sockaddr*)&addr, sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(sock, (sockaddr*)&addr, &len);
    const int port = ntohs(addr.sin_port);

    HttpRequest r = Http().Send(HttpRequestDef::Get("http://127.0.0.1:" + std::to_string(port) + "/"));
    ASSERT_TRUE(Finish(r));
    // The socket has to stay open until the request has ended, because closing it earlier would
    // give the port back to the system.
    close(sock);
    EXPECT_EQ(r.Failure(), HttpFailure::Transport);
    EXPECT_EQ(r.Status(), 0);
    EXPECT_TRUE(r.Body().empty());
    EXPECT_TRUE(ContainsNoCase(r.Error(), "connect")) << r.Error();
}

namespace {
// The handle is taken by value, so the suspended routine keeps its own copy. The two pointers are
// written after the wait and must still be valid then, so callers pass variables that outlive the
// routine.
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
    // StartRoutine runs the body up to its first wait straight away. The request is not done yet,
    // so the routine suspends and resumed keeps its -1.
    c->StartRoutine(AwaitRequest(r, &resumed, &body));
    EXPECT_EQ(resumed, -1);
    // IsDone is tested after each single frame, so the loop ends right after the frame that found
    // the answer. A routine resumed one frame late would still hold -1 at the check below.
    while (!r.IsDone()) {
        EXPECT_EQ(resumed, -1) << "not before the answer is there";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The bound turns an answer that never comes into a failure instead of an endless loop.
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

// Sends a /slow request with both ways of hearing about its end attached: a callback that counts
// in w.calls and a routine that writes w.resumed and w.body. Both keep references into w, so w
// must outlive the request and the routine.
void HttpTest::SendSlowWatched(Component* owner, WatchedRequest& w) {
    w.r = Http().Send(HttpRequestDef::Get(m_Server.Url("/slow")), owner,
                      [&w](const HttpRequest&) { ++w.calls; });
    owner->StartRoutine(AwaitRequest(w.r, &w.resumed, &w.body));
    // Waiting for the hit at the server matters: a request still in the queue would test a
    // different path than one in flight.
    ASSERT_TRUE(StepUntil([&] { return m_Server.SlowHits() == 1; })) << "the request is in flight";
}

TEST_F(HttpTest, DestroyedOwnerCancelsTheRequestAndIsNeverCalledBack) {
    SceneObject* o = W().CreateObject("Client");
    WatchedRequest w;
    SendSlowWatched(o->AddComponent<Client>(), w);

    Destroy(o);
    Frames(1); // the object goes at the end of this frame
    // The answer is released only after the owner has gone, so it arrives for a request that
    // nobody may hear about any more.
    m_Server.ReleaseSlow();
    ASSERT_TRUE(StepUntil([&] { return Http().InFlightCount() == 0; }));
    Idle(20); // time for an answer that must not be delivered

    EXPECT_EQ(w.calls, 0);
    // The routine was started on the destroyed component, so it ends with it and is not resumed by
    // the cancellation.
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

    // Unlike a destroyed owner, an explicit Cancel leaves the component alive. The handle is done
    // at once, the waiting routine goes on in the next frame, and just the callback is left out.
    r.Cancel();
    EXPECT_TRUE(r.IsDone());
    EXPECT_EQ(r.Failure(), HttpFailure::Cancelled);
    EXPECT_EQ(r.Error(), "Cancelled");
    Frames(1);
    EXPECT_EQ(w.resumed, Time::FrameCount()) << "a routine waiting on it goes on";
    // The server is still holding its answer at this point, so the count can only drop because the
    // client let go of the request.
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
    // Six echo requests and the slow one make 7. They are counted before any frame has run, so
    // queued requests are included.
    EXPECT_EQ(Http().InFlightCount(), 7);

    ASSERT_TRUE(
        StepUntil([&] { return std::all_of(fast.begin(), fast.end(), [](auto& r) { return r.IsDone(); }); }));
    // The slow answer has not been released yet, so the six others finished without waiting for
    // it.
    EXPECT_FALSE(slow.IsDone());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(fast[i].Status(), 200);
        EXPECT_EQ(fast[i].BodyText(), "echo " + std::to_string(i));
    }
    m_Server.ReleaseSlow();
    ASSERT_TRUE(Finish(slow));
    EXPECT_EQ(slow.BodyText(), "slow answer");
}

// The cases cover a line break, a zero byte, a colon and an empty name. The zero byte needs the
// length constructor, or the value would be just "a". The request still ends normally through its
// handle, as a transport failure that names the header.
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
    // Only the first five characters are compared, because the rest of the /hello body holds bytes
    // that are not text.
    EXPECT_EQ(ok.BodyText().substr(0, 5), "hello");

    // One URL names a local file outright and the other starts at the test server. Both must end
    // without a status or body, so nothing from an earlier hop is reported.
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
        // The /hello body is 13 bytes long, so 8 is passed in the middle of it. The bytes received
        // up to then are dropped, not handed out as a short body.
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
    // Resetting the runtime takes the client down with a request open. The handle r must still be
    // readable and say that it was cancelled, or code waiting for IsDone would wait forever.
    m_Runtime.reset();
    EXPECT_TRUE(r.IsDone());
    EXPECT_EQ(r.Failure(), HttpFailure::Cancelled);
}

TEST_F(HttpTest, TlsPeersAreVerified) {
    const fs::path dir = R().DataFolderPath();
    const std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
    // The certificate is signed with its own key, so no known authority vouches for it. The -nodes
    // option leaves the key without a passphrase, which lets the command run without a prompt.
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
