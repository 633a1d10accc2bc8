#pragma once
// A real HTTP server on 127.0.0.1, on a port the system picks, answering from its own threads. Tests
// register their routes on Routes() and then call Start(). Answers can be held back until
// ReleaseHeld(), so a request stays in flight as long as a test wants.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loopback {

/// What the server was sent.
struct SeenRequest {
    std::string method;
    std::string path;
    std::string body;
    httplib::Headers headers;
    httplib::Params params;
};

class Server {
public:
    explicit Server(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : m_Server(std::move(server)) {
        // Idle kept-alive connections must not hold the shutdown up.
        m_Server->set_keep_alive_timeout(1);
        m_Server->set_tcp_nodelay(true); // no Nagle pause between a reused connection's writes
    }
    ~Server() {
        ReleaseHeld();
        m_Server->stop();
        if (m_Thread.joinable()) m_Thread.join();
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    httplib::Server& Routes() { return *m_Server; }
    /// Binds and listens; call once the routes are in.
    void Start() {
        m_Port = m_Server->bind_to_any_port("127.0.0.1");
        m_Thread = std::thread([this] { m_Server->listen_after_bind(); });
        // Until the accept loop runs, the small listen backlog overflows and a connect waits a whole
        // SYN retry (a second) for its turn.
        for (int i = 0; i < 5000 && !m_Server->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::string Url(const std::string& path, const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_Port) + path;
    }
    int Port() const { return m_Port; }

    /// Notes a request; returns how many earlier ones had the same path.
    int Record(const httplib::Request& q) {
        std::lock_guard lock(m_Mutex);
        int earlier = 0;
        for (const SeenRequest& s : m_Seen)
            earlier += s.path == q.path;
        m_Seen.push_back({q.method, q.path, q.body, q.headers, q.params});
        return earlier;
    }
    std::vector<SeenRequest> Seen() {
        std::lock_guard lock(m_Mutex);
        return m_Seen;
    }

    /// From a handler: waits (at most `limit`) until ReleaseHeld(), counted in HeldNow() meanwhile.
    void Hold(std::chrono::seconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(m_Mutex);
        ++m_Held;
        ++m_HeldTotal;
        m_Wake.wait_for(lock, limit, [this] { return m_Released; });
        --m_Held;
    }
    void ReleaseHeld() {
        {
            std::lock_guard lock(m_Mutex);
            m_Released = true;
        }
        m_Wake.notify_all();
    }
    /// Answers being held back right now, and ever.
    int HeldNow() {
        std::lock_guard lock(m_Mutex);
        return m_Held;
    }
    int HeldTotal() {
        std::lock_guard lock(m_Mutex);
        return m_HeldTotal;
    }

protected:
    std::mutex m_Mutex; // guards what the handlers and the tests share

private:
    std::unique_ptr<httplib::Server> m_Server;
    int m_Port = 0;
    std::thread m_Thread;
    std::condition_variable m_Wake;
    bool m_Released = false;
    int m_Held = 0;
    int m_HeldTotal = 0;
    std::vector<SeenRequest> m_Seen;
};

} // namespace loopback
