#pragma once
// A loopback HTTP server that answers each path from a script, and a headless fixture with a runner that
// records how its requests ended.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/net/http.h"
#include "game/services/universal_server_negotiator.h"
#include "support/headless_fixture.h"

namespace kivo::test {

struct Answer {
    int status = 200;
    std::string body;
    /// Held until ReleaseHeld(), so a request stays in flight as long as a test wants.
    bool held = false;
};

struct Hit {
    std::string method;
    std::string path;
    std::string body;
    httplib::Headers headers;
    httplib::Params params;
};

/// Answers GET and POST on any path with that path's script: the n-th hit gets the n-th answer, the last
/// one repeats. Paths without a script get 404.
class ScriptedServer {
public:
    ScriptedServer() {
        m_Server.set_keep_alive_timeout(1);
        m_Server.set_tcp_nodelay(true);
        auto handle = [this](const httplib::Request& q, httplib::Response& r) { Respond(q, r); };
        m_Server.Get(".*", handle);
        m_Server.Post(".*", handle);
        m_Port = m_Server.bind_to_any_port("127.0.0.1");
        m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
        for (int i = 0; i < 5000 && !m_Server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ScriptedServer() {
        ReleaseHeld();
        m_Server.stop();
        m_Thread.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_Port) + path;
    }

    void Script(const std::string& path, std::vector<test::Answer> answers) {
        std::lock_guard lock(m_Mutex);
        m_Scripts[path] = std::move(answers);
    }
    void ReleaseHeld() {
        {
            std::lock_guard lock(m_Mutex);
            m_Released = true;
        }
        m_Wake.notify_all();
    }
    std::vector<Hit> Hits(const std::string& path) {
        std::lock_guard lock(m_Mutex);
        std::vector<Hit> out;
        for (const Hit& h : m_Hits)
            if (h.path == path) out.push_back(h);
        return out;
    }
    int HeldNow() {
        std::lock_guard lock(m_Mutex);
        return m_Held;
    }

private:
    void Respond(const httplib::Request& q, httplib::Response& r) {
        std::unique_lock lock(m_Mutex);
        const int n =
            int(std::count_if(m_Hits.begin(), m_Hits.end(), [&](const Hit& h) { return h.path == q.path; }));
        m_Hits.push_back({q.method, q.path, q.body, q.headers, q.params});
        auto it = m_Scripts.find(q.path);
        if (it == m_Scripts.end() || it->second.empty()) {
            r.status = 404;
            return;
        }
        const test::Answer a = it->second[std::min<size_t>(size_t(n), it->second.size() - 1)];
        if (a.held) {
            ++m_Held;
            m_Wake.wait_for(lock, std::chrono::seconds(10), [this] { return m_Released; });
            --m_Held;
        }
        r.status = a.status;
        r.set_content(a.body, "application/octet-stream");
    }

    httplib::Server m_Server;
    int m_Port = 0;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Released = false;
    int m_Held = 0;
    std::map<std::string, std::vector<test::Answer>> m_Scripts;
    std::vector<Hit> m_Hits;
};

/// A runner that notes every outcome and every Retry call, with the game time it came at.
class RecordingNegotiator : public UniversalServerNegotiator {
public:
    std::vector<ServerRequestPtr> successes;
    std::vector<ServerRequestPtr> failures;
    std::vector<double> retryTimes;
    std::vector<double> successTimes;

    void Retry(ServerRequestPtr request) override {
        retryTimes.push_back(engine::Time::Now());
        UniversalServerNegotiator::Retry(std::move(request));
    }
    void CompletionSuccessfull(ServerRequestPtr request) override {
        successes.push_back(request);
        successTimes.push_back(engine::Time::Now());
    }
    void CompletionFailed(ServerRequestPtr request) override { failures.push_back(request); }
};

class RequestTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_Runner = W().CreateObject("Services")->AddComponent<RecordingNegotiator>();
    }
    void TearDown() override {
        m_Server.ReleaseHeld();
        HeadlessTest::TearDown();
    }

    /// Steps frames until `cond` holds. Game time is simulated, so frames only wait for the wall clock
    /// while a transfer is in flight; the wall-clock bound only keeps a broken build from hanging.
    bool StepUntil(const std::function<bool()>& cond) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < giveUp) {
            Frames(1);
            if (cond()) return true;
            if (engine::HttpModule::Of(W()).InFlightCount() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    bool Finish(const ServerRequest& r) {
        return StepUntil([&] { return r.State != ServerRequestState::Initial; });
    }
    /// Lets `seconds` of game time pass.
    void Idle(float seconds) { R().StepSeconds(seconds); }

    /// Log lines that start with `prefix`.
    static std::vector<std::string> LinesStartingWith(const std::string& prefix) {
        std::vector<std::string> out;
        for (const engine::LogLine& l : engine::LogCapture::Lines())
            if (l.text.rfind(prefix, 0) == 0) out.push_back(l.text);
        return out;
    }
    static int CountLines(const std::string& prefix) { return int(LinesStartingWith(prefix).size()); }

    ScriptedServer m_Server;
    RecordingNegotiator* m_Runner = nullptr;
};

} // namespace kivo::test
