#pragma once
// The HTTP tests' server and fixture: a loopback server with routes that behave like the
// servers the game meets, good and hostile, and a headless world to poll in.
#include <gtest/gtest.h>
#include <httplib.h>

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

namespace kivo_http_test {

using namespace engine;
namespace fs = std::filesystem;

using loopback::SeenRequest;

/// Size of the gzip bomb's content once inflated: twice the default answer limit.
constexpr size_t kBombBytes = size_t(64) << 20;

/// kBombBytes of zeros, gzip-compressed (about 64 KiB), made once.
inline const std::string& GzipBomb() {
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

inline bool ContainsNoCase(std::string hay, std::string needle) {
    auto lower = [](std::string& s) { std::transform(s.begin(), s.end(), s.begin(), ::tolower); };
    lower(hay);
    lower(needle);
    return hay.find(needle) != std::string::npos;
}

inline std::string Header(const httplib::Headers& h, const std::string& name) {
    auto it = h.find(name);
    return it == h.end() ? "" : it->second;
}

} // namespace kivo_http_test
