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
#include "support/loopback_server.h"

namespace kivo::test {

struct Answer {
    int status = 200;
    std::string body;
    /// Held until ReleaseHeld(), so a request stays in flight as long as a test wants.
    bool held = false;
};

using Hit = loopback::SeenRequest;

/// Answers GET and POST on any path with that path's script: the n-th hit gets the n-th answer, the last
/// one repeats. Paths without a script get 404.
class ScriptedServer : public loopback::Server {
public:
    ScriptedServer() {
        auto handle = [this](const httplib::Request& q, httplib::Response& r) { Respond(q, r); };
        Routes().Get(".*", handle);
        Routes().Post(".*", handle);
        Start();
    }

    void Script(const std::string& path, std::vector<test::Answer> answers) {
        std::lock_guard lock(m_Mutex);
        m_Scripts[path] = std::move(answers);
    }
    std::vector<Hit> Hits(const std::string& path) {
        std::vector<Hit> out;
        for (Hit& h : Seen())
            if (h.path == path) out.push_back(std::move(h));
        return out;
    }

private:
    void Respond(const httplib::Request& q, httplib::Response& r) {
        const int n = Record(q);
        test::Answer a;
        {
            std::lock_guard lock(m_Mutex);
            auto it = m_Scripts.find(q.path);
            if (it == m_Scripts.end() || it->second.empty()) {
                r.status = 404;
                return;
            }
            a = it->second[std::min<size_t>(size_t(n), it->second.size() - 1)];
        }
        if (a.held) Hold();
        r.status = a.status;
        r.set_content(a.body, "application/octet-stream");
    }

    std::map<std::string, std::vector<test::Answer>> m_Scripts;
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
