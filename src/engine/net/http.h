#pragma once
// HTTP on libcurl's multi interface. The world's HttpModule owns every transfer and drives them once a
// frame, at the start of the frame, on the main thread: no threads of ours, no locks, nothing that
// waits. A request is a shared handle that can be polled, awaited by a routine and cancelled:
//
//   HttpRequest r = HttpModule::Of(*GetWorld()).Send(HttpRequestDef::Get(url), this);
//   co_await r;
//   if (r.Error().empty()) Use(r.Body());
//
// Addresses come from downloaded documents and answers from servers we do not control, so: TLS peer
// and host verification are always on; only http and https are spoken; redirects are followed by
// this module itself (never from https to http, and headers the caller set go to the first host
// only); only a 2xx answer is success; a stalled transfer always ends; and the body delivered in one
// poll is bounded, so a compressed bomb costs no frame more than a slice of work.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"

namespace engine {

/// Ordered name/value pairs: form fields, request headers, response headers.
using HttpFields = std::vector<std::pair<std::string, std::string>>;

enum class HttpMethod : uint8_t {
    Get,
    PostForm, // `form` sent url-encoded as application/x-www-form-urlencoded
    PostRaw,  // `body` sent as it is; say what it is with a Content-Type header
};

/// Why a finished request did not succeed.
enum class HttpFailure : uint8_t {
    None,
    HttpStatus, // the server's final answer was not 2xx (4xx, 5xx, a 3xx without Location...): status and
                // body are there
    Timeout,    // status 0, no body
    Transport,  // refused, unreachable, TLS, bad address, response too large...: status 0, no body
    Cancelled,  // by Cancel(), its owner's destruction or the module's end: status 0, no body
};

/// What to send. Start from one of the makers and adjust fields as needed.
struct HttpRequestDef {
    static HttpRequestDef Get(std::string url);
    static HttpRequestDef PostForm(std::string url, HttpFields fields);
    static HttpRequestDef PostRaw(std::string url, std::vector<uint8_t> body, HttpFields headers = {});

    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpFields form;
    std::vector<uint8_t> body;
    /// Sent with any method. A name or value holding CR, LF or NUL (or a name with ':') fails the
    /// request before anything is sent, so outside text can never add headers of its own. They go to
    /// the first host only: once a redirect leads to another scheme, host or port, none are sent
    /// (an X-Api-Key must not reach whoever the server points at).
    HttpFields headers;
    /// Whole-transfer limit in real seconds (a paused game does not stretch it), clamped by
    /// HttpTimeoutMilliseconds: 0, negative or not a number give the longest, kHttpMaxTimeoutSeconds.
    float timeoutSeconds = 60;
    /// A transfer slower than `lowSpeedBytesPerSecond` for `lowSpeedSeconds` fails as a time-out, so a
    /// server that drips a byte a second cannot hold a request. Always on: clamped to at least 1
    /// byte/s and to 1..kHttpMaxLowSpeedSeconds seconds.
    int lowSpeedBytesPerSecond = 100;
    int lowSpeedSeconds = 15;
    /// A larger answer (after decompression) fails as a transport error instead of filling memory.
    size_t maxResponseBytes = size_t(32) << 20;
    /// PEM file of the certificate authorities to trust instead of the system's (a private
    /// deployment, tests); empty for the system's. Verification stays on either way.
    std::string caBundlePath;
};

/// Longest whole-transfer limit, in seconds: nothing the game downloads needs longer.
constexpr float kHttpMaxTimeoutSeconds = 600;
/// Longest window of the low-speed check, in seconds.
constexpr int kHttpMaxLowSpeedSeconds = 120;
/// Redirects followed before a request fails (as browsers do, never for ever).
constexpr int kHttpMaxRedirects = 10;
/// Body bytes (after decompression) one transfer takes in one poll; past it the transfer pauses until
/// the next poll. Inflating costs about 4 ms a MiB here, so 256 KiB keeps a poll near a millisecond
/// while still taking 15 MiB a second at 60 frames.
constexpr size_t kHttpMaxBodyBytesPerPoll = size_t(256) << 10;

/// The whole-transfer limit handed to libcurl for `seconds`, in milliseconds: clamped to
/// [1, kHttpMaxTimeoutSeconds * 1000]; 0, negative, infinite or not a number give the longest.
long HttpTimeoutMilliseconds(float seconds);

class HttpRequest;
namespace detail {
struct HttpState;
}

/// Shared handle to one request; copies see the same request. A default-made handle is empty: it reads
/// as not done, and awaiting it continues at once.
class HttpRequest {
public:
    HttpRequest() = default;

    bool Valid() const { return (bool)m_State; }
    /// True from the frame whose poll found the transfer finished (or at once on Cancel).
    bool IsDone() const;
    /// Done with an empty error text.
    bool Succeeded() const;
    /// The HTTP status; 0 until done, and on any failure other than HttpStatus.
    int Status() const;
    /// The response body bytes, complete once done; empty on failures other than HttpStatus.
    const std::vector<uint8_t>& Body() const;
    std::string BodyText() const;
    /// Empty on success. Otherwise a line fit for the log: "HTTP 404 Not Found", curl's account of a
    /// transport failure or time-out, "Cancelled".
    const std::string& Error() const;
    HttpFailure Failure() const;
    /// Received share of the body in [0, 1]: 0 while the length is unknown, 1 once done.
    float Progress() const;
    /// Body bytes taken so far, after decompression (the body's size once done).
    size_t BodyBytesReceived() const;
    const std::string& Url() const;
    /// The last value of a response header (name case-insensitive), or "".
    std::string ResponseHeader(std::string_view name) const;
    const HttpFields& ResponseHeaders() const;

    /// Stops the transfer: the request is done at once as Cancelled and its completion callback is
    /// never called. Does nothing once done.
    void Cancel();

    // Awaitable: the routine resumes after Update of the frame whose poll finds the request done.
    bool await_ready() const noexcept { return !m_State || IsDone(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}

private:
    friend class HttpModule;
    explicit HttpRequest(std::shared_ptr<detail::HttpState> s) : m_State(std::move(s)) {}
    std::shared_ptr<detail::HttpState> m_State;
};

/// The world's HTTP client. Transfers advance in ReadInput, so a frame sees answers from its start.
class HttpModule final : public WorldModule {
public:
    HttpModule();
    /// Cancels whatever is still in flight (no callbacks).
    ~HttpModule() override;
    /// The world's module, added on first use.
    static HttpModule& Of(World& w);

    using DoneCallback = std::function<void(const HttpRequest&)>;
    /// Queues a request; it starts on the next poll, never inside this call. With an `owner` (a scene
    /// object or a component) the request is cancelled once the owner is destroyed, and `onDone` is
    /// only called while the owner lives. `onDone` runs on the main thread during the poll, after the
    /// request reads as done; a cancelled request never calls it.
    HttpRequest Send(HttpRequestDef def, const Object* owner = nullptr, DoneCallback onDone = {});

    /// Transfers not yet finished (cancelled ones leave at the next poll).
    int InFlightCount() const;
    /// Advances every transfer as far as it goes without waiting. Called once a frame; tests and
    /// tools may call it between frames too.
    void Poll();

    void ReadInput(World&) override { Poll(); }

private:
    struct Transfer;
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

/// Longest part of a server answer that goes into a log line, in bytes: enough to recognise it, too
/// little to copy a document (or whatever a server chose to send) into the log.
constexpr size_t kLoggedAnswerBytes = 64;
/// `answer` fit for a log line: whole when at most kLoggedAnswerBytes, else its first bytes (cut
/// before a UTF-8 character, never inside one) and " ... (N bytes)"; control characters become spaces.
std::string AnswerForLog(std::string_view answer);

/// Form encoding (application/x-www-form-urlencoded): every byte but A-Z a-z 0-9 - . _ ~ as %XX.
std::string EncodeForm(const HttpFields& fields);

} // namespace engine
