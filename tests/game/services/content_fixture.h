#pragma once
// A loopback server for content tests: each path has one way of answering (a status, a body with its
// content type, a body cut off half-way, an answer held back), and a headless world with the server as
// the deployment's base.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/http.h"
#include "engine/platform/deployment.h"
#include "engine/platform/user_files.h"
#include "engine/render/image_io.h"
#include "engine/settings/settings_store.h"
#include "game/services/remote_config.h"
#include "support/headless_fixture.h"
#include "support/loopback_server.h"
#include "support/scratch_dir.h"

namespace kivo::test {

struct Route {
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    /// Sends only this many bytes of the body while announcing all of it, then drops the connection.
    size_t cutAfter = std::string::npos;
    /// Held until ReleaseHeld() (or the server's own limit).
    bool held = false;
    /// When given, the n-th hit of the path gets body n (round and round) instead of `body`.
    std::vector<std::string> cycle = {};
};

class ContentServer : public loopback::Server {
public:
    ContentServer() {
        auto handle = [this](const httplib::Request& q, httplib::Response& r) { Respond(q, r); };
        Routes().Get(".*", handle);
        Routes().Post(".*", handle);
        Start();
    }
    void Set(const std::string& path, Route route) {
        std::lock_guard lock(m_RoutesMutex);
        m_Routes[path] = std::move(route);
    }
    int Hits(const std::string& path) {
        int n = 0;
        for (const auto& s : Seen())
            n += s.path == path;
        return n;
    }

private:
    void Respond(const httplib::Request& q, httplib::Response& r) {
        const int n = Record(q);
        Route route;
        {
            std::lock_guard lock(m_RoutesMutex);
            auto it = m_Routes.find(q.path);
            if (it == m_Routes.end()) {
                r.status = 404;
                return;
            }
            route = it->second;
        }
        if (!route.cycle.empty()) route.body = route.cycle[size_t(n) % route.cycle.size()];
        if (route.held) Hold();
        r.status = route.status;
        if (route.cutAfter == std::string::npos) {
            r.set_content(route.body, route.contentType);
            return;
        }
        auto body = std::make_shared<std::string>(route.body);
        const size_t cut = route.cutAfter;
        r.set_content_provider(body->size(), route.contentType,
                               [body, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (offset < cut) sink.write(body->data() + offset, cut - offset);
                                   return false; // the connection drops with the rest unsent
                               });
    }

    std::mutex m_RoutesMutex;
    std::map<std::string, Route> m_Routes;
};

/// A small PNG of one colour.
inline std::string PngBytes(int w, int h, SDL_Color c) {
    const std::filesystem::path dir = MakeScratchDir("kivo-png");
    const std::string path = (dir / "p.png").string();
    EXPECT_TRUE(engine::SaveImagePng(engine::Image::Filled(w, h, c), path));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);
    return bytes;
}

class ContentTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        engine::LogCapture::SetEcho(false);
        engine::LogCapture::Clear();
        InitRemoteConfigBase::ResetValues();
        ASSERT_FALSE(engine::SetServerBase(m_Server.Url("")).has_value());
    }
    void TearDown() override {
        m_Server.ReleaseHeld();
        engine::ClearServerBase();
        InitRemoteConfigBase::ResetValues();
        HeadlessTest::TearDown();
    }

    /// Retries of every request from now on (0: one attempt only), as the remote values would set them.
    static void RetryTimes(int n) {
        RemoteValues v = RemoteValues::Defaults();
        v.Set(InitRemoteConfigBase::REQUEST_RETRY_TIMES, int32_t(n));
        InitRemoteConfigBase::UseValues(std::move(v));
    }

    /// Steps frames until `cond` holds; frames wait for the wall clock only while a transfer is in flight
    /// or a worker writes, and the wall-clock bound only keeps a broken build from hanging.
    bool StepUntil(const std::function<bool()>& cond, int seconds = 20) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < giveUp) {
            Frames(1);
            if (cond()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    static int CountLines(const std::string& prefix) {
        int n = 0;
        for (const engine::LogLine& l : engine::LogCapture::Lines())
            n += l.text.rfind(prefix, 0) == 0;
        return n;
    }

    /// Every regular file under the data folder, relative to it, with its bytes.
    static std::map<std::string, std::string> FilesUnder(const std::string& sub) {
        namespace fs = std::filesystem;
        std::map<std::string, std::string> out;
        const fs::path root = fs::path(engine::DataFolder()) / sub;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            std::ifstream in(it->path(), std::ios::binary);
            out[fs::relative(it->path(), engine::DataFolder()).string()] =
                std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        return out;
    }

    ContentServer m_Server;
};

} // namespace kivo::test
