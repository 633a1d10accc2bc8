/*
 * Runs HTTP requests on a libcurl multi handle that advances only inside Poll. Send checks a
 * definition and queues a Transfer, which owns the curl side, while the caller's HttpRequest
 * shares just the HttpState with it. Poll drops cancelled work, resumes paused transfers, lets
 * curl run, follows redirects one hop per poll, publishes the results and finally calls the
 * callbacks. Failures found in Send travel the same path, so they too are reported by the next
 * Poll.
 */
#include "engine/net/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <mutex>
#include <optional>

#include "engine/core/log.h"
#include "engine/net/url.h"

namespace engine {

namespace detail {
// Shared by the Transfer and the request handles, so a result stays readable after the Transfer is
// gone. The counters change while the transfer runs; the body, status and response headers are
// filled in when Poll finishes it.
struct HttpState {
    std::string url;
    bool done = false;
    int status = 0;
    std::vector<uint8_t> body;
    std::string error;
    HttpFailure failure = HttpFailure::None;
    HttpFields responseHeaders;
    int64_t received = 0;
    int64_t expected = -1; // Content-Length, when the server gave one
    size_t decoded = 0;    // body bytes taken, after decompression
};
} // namespace detail

namespace {
using detail::HttpState;

const std::vector<uint8_t> kNoBytes;
const std::string kNoText;
const HttpFields kNoFields;

// libcurl's receive buffer, in bytes. Small, so that one read of a compressed bomb inflates to at most
// about a megabyte (deflate reaches about 1:1000) before the per-poll budget can pause the transfer;
// a poll still reads up to a hundred of them when the network has that much.
constexpr long kReceiveBufferBytes = 1024;
// Size of the parts a body is gathered in, in bytes.
constexpr size_t kBodyPartBytes = size_t(1) << 20;

// The first outcome stands: cancelling a request that is already done changes nothing, so a
// finished body is not lost. The curl handle is not touched here; Poll or the module's destructor
// detaches it.
void MarkCancelled(HttpState& s, const char* why) {
    if (s.done) return;
    s.done = true;
    s.status = 0;
    s.body.clear();
    s.failure = HttpFailure::Cancelled;
    s.error = why;
}

// Configure joins name and value into one text line. A line break in either would start another
// header, as in the value "1\r\nB: 2", a NUL would cut the line short at c_str(), and a colon in
// the name would move the point where the value begins.
bool IsHeaderSafe(const std::pair<std::string, std::string>& h) {
    auto bad = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
    if (h.first.empty() || h.first.find(':') != std::string::npos) return false;
    return std::none_of(h.first.begin(), h.first.end(), bad) &&
           std::none_of(h.second.begin(), h.second.end(), bad);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
           });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace((unsigned char)s.front()))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace((unsigned char)s.back()))
        s.remove_suffix(1);
    return s;
}

// HTTP/2 answers carry no reason phrase; the common ones read better in the log with one.
const char* StandardReason(int status) {
    switch (status) {
    case 300:
        return "Multiple Choices";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "";
    }
}

// The function-local once_flag makes later modules skip the initialisation, whether or not the
// first attempt succeeded.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            LogWarning("HTTP is unavailable: libcurl could not be initialised");
    });
}
} // namespace

// ---- request handle ----------------------------------------------------------------------------

size_t HttpRequest::BodyBytesReceived() const {
    return m_State ? m_State->decoded : 0;
}
bool HttpRequest::IsDone() const {
    return m_State && m_State->done;
}
// Relies on each failure path storing a non-empty error text; an answer outside 2xx counts as a
// failure too.
bool HttpRequest::Succeeded() const {
    return IsDone() && m_State->error.empty();
}
int HttpRequest::Status() const {
    return m_State ? m_State->status : 0;
}
const std::vector<uint8_t>& HttpRequest::Body() const {
    return m_State ? m_State->body : kNoBytes;
}
std::string HttpRequest::BodyText() const {
    const auto& b = Body();
    return std::string(b.begin(), b.end());
}
const std::string& HttpRequest::Error() const {
    return m_State ? m_State->error : kNoText;
}
HttpFailure HttpRequest::Failure() const {
    return m_State ? m_State->failure : HttpFailure::None;
}
const std::string& HttpRequest::Url() const {
    return m_State ? m_State->url : kNoText;
}
const HttpFields& HttpRequest::ResponseHeaders() const {
    return m_State ? m_State->responseHeaders : kNoFields;
}

// A missing or zero Content-Length reads 0 until the request is done, then 1. With 50 of 200 bytes
// received it is 0.25. Both counts come from curl as transferred bytes, before decompression,
// unlike BodyBytesReceived.
float HttpRequest::Progress() const {
    if (!m_State) return 0;
    if (m_State->done) return 1;
    if (m_State->expected <= 0) return 0;
    return std::clamp((float)m_State->received / (float)m_State->expected, 0.f, 1.f);
}

std::string HttpRequest::ResponseHeader(std::string_view name) const {
    // Searches from the back, so the last of several fields with the same name wins: "X-A: 1"
    // followed by "x-a: 2" gives "2". An absent field gives an empty string, the same as a field
    // with an empty value.
    const HttpFields& h = ResponseHeaders();
    for (auto it = h.rbegin(); it != h.rend(); ++it)
        if (EqualsNoCase(it->first, name)) return it->second;
    return {};
}

void HttpRequest::Cancel() {
    // Only marks the shared state. The transfer stays in the module until the next Poll, which
    // retires it before curl runs and skips its callback.
    if (m_State) MarkCancelled(*m_State, "Cancelled");
}

void HttpRequest::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    // The predicate holds its own shared_ptr, so the state outlives this request object while the
    // coroutine waits. Cancelling sets done as well, so it also ends the wait.
    detail::SetWaitUntil(h.promise().state, [s = m_State] { return s->done; });
}

// ---- definitions -------------------------------------------------------------------------------

HttpRequestDef HttpRequestDef::Get(std::string url) {
    HttpRequestDef d;
    d.url = std::move(url);
    return d;
}

HttpRequestDef HttpRequestDef::PostForm(std::string url, HttpFields fields) {
    HttpRequestDef d;
    d.method = HttpMethod::PostForm;
    d.url = std::move(url);
    d.form = std::move(fields);
    return d;
}

HttpRequestDef HttpRequestDef::PostRaw(std::string url, std::vector<uint8_t> body, HttpFields headers) {
    HttpRequestDef d;
    d.method = HttpMethod::PostRaw;
    d.url = std::move(url);
    d.body = std::move(body);
    d.headers = std::move(headers);
    return d;
}

// ---- module ------------------------------------------------------------------------------------

struct HttpModule::Transfer {
    std::shared_ptr<HttpState> state;
    Handle owner;
    bool hasOwner = false;
    DoneCallback onDone;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequestDef def;
    std::string postData; // must outlive the transfer: curl reads it in place
    // Stays fixed for the whole chain; FollowRedirect compares each new address with it, not with
    // the previous hop.
    Url first;            // where the chain of redirects began
    Url current;          // where this hop goes
    bool sendCustomHeaders = true;
    int redirects = 0;
    // The body in parts of kBodyPartBytes: one growing buffer would copy all of itself each time it
    // doubled, a 16 MiB copy inside one poll near the end of a large answer. Joined once, when done.
    std::vector<std::vector<uint8_t>> parts;
    size_t receivedBytes = 0;
    bool tooLarge = false;
    size_t takenThisPoll = 0;
    bool paused = false;
    std::string reason; // of the last status line
    HttpFields responseHeaders;
    std::string setupError;    // fails the request at the next poll without touching the network
    std::string redirectError; // a redirect that was not followed ends the request with this
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The handle must have left the multi handle before this runs; Poll and the module's
    // destructor see to that. The header list goes second because the easy handle refers to it
    // until its cleanup.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    // A request sent without an owner always counts as alive. Otherwise the handle is resolved
    // anew on each call, so an owner that is gone or being destroyed is noticed without keeping a
    // pointer to it.
    bool OwnerAlive() const {
        if (!hasOwner) return true;
        Object* o = ResolveHandle(owner);
        return o && !o->IsDestroying();
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        // Counts bytes after decompression, which a Content-Length check cannot see. With a limit
        // of 100 and 90 bytes taken, a chunk of 20 is refused whole, and tooLarge lets Poll name
        // the real cause instead of curl's general write error.
        if (t->receivedBytes + n > t->def.maxResponseBytes) {
            t->tooLarge = true;
            return 0; // aborts the transfer
        }
        // Tested before the chunk is added, so one poll can pass the budget by at most one chunk.
        // Nothing may be stored on this path: curl delivers the same bytes again, and they would
        // appear twice.
        if (t->takenThisPoll >= kHttpMaxBodyBytesPerPoll) {
            t->paused = true; // curl keeps these bytes and offers them again once resumed
            return CURL_WRITEFUNC_PAUSE;
        }
        // A chunk is never split between parts. If the last part holds 1,048,000 bytes and 1,000
        // arrive, the sum exceeds 1,048,576 and a new part begins. Reserving the full size up
        // front means that appending to a part never reallocates it.
        if (t->parts.empty() || t->parts.back().size() + n > kBodyPartBytes) {
            t->parts.emplace_back();
            t->parts.back().reserve(std::max(n, kBodyPartBytes));
        }
        t->parts.back().insert(t->parts.back().end(), data, data + n);
        t->receivedBytes += n;
        t->takenThisPoll += n;
        t->state->decoded = t->receivedBytes;
        return n;
    }

    std::vector<uint8_t> TakeBody() {
        // A body that fitted in one part is moved out without a copy. With no parts at all, the
        // code below returns an empty vector.
        if (parts.size() == 1) return std::move(parts[0]);
        std::vector<uint8_t> body;
        body.reserve(receivedBytes);
        for (const std::vector<uint8_t>& p : parts)
            body.insert(body.end(), p.begin(), p.end());
        parts.clear();
        return body;
    }

    // curl calls this once per complete header line. From "HTTP/1.1 404 Not Found" the spaces at 8
    // and 12 leave the reason "Not Found"; "HTTP/2 200" yields no text, and Poll then falls back
    // on StandardReason. The blank line that ends the headers has no colon and is ignored.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        std::string_view line(data, n);
        if (line.starts_with("HTTP/")) {
            // A new status line: an interim answer came before; keep the last one only.
            t->responseHeaders.clear();
            t->reason.clear();
            size_t a = line.find(' ');
            size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
            if (b != std::string_view::npos) t->reason = std::string(Trim(line.substr(b + 1)));
        } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
            t->responseHeaders.emplace_back(std::string(Trim(line.substr(0, colon))),
                                            std::string(Trim(line.substr(colon + 1))));
        }
        return n;
    }

    // Sets every option for the hop to `current`: on the first hop and again after each redirect
    // (curl follows none itself, so each hop is checked here first).
    bool Configure() {
        // The reset clears the options but keeps curl's open connections, so a redirect to the
        // same host can reuse one. It also drops the handle's reference to the old header list,
        // which is why the list is freed only afterwards.
        curl_easy_reset(easy);
        if (headers) curl_slist_free_all(headers);
        headers = nullptr;
        // Poll reads this pointer back to find the Transfer of a finished handle. It stays valid
        // while the transfers vector grows, because the vector holds unique_ptrs and the Transfer
        // itself does not move.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        curl_easy_setopt(easy, CURLOPT_URL, def.url.c_str());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!def.caBundlePath.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, def.caBundlePath.c_str());
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ""); // whatever this libcurl can decode
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "KivoHouse");
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
        // Lets curl refuse an answer early when its announced length is too large; OnBody enforces
        // the same limit when no length is given or the body grows on decompression.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)def.maxResponseBytes);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, HttpTimeoutMilliseconds(def.timeoutSeconds));
        // For curl a zero in either low-speed option switches the stall check off, so both are
        // kept at 1 or more: a definition with 0 bytes per second is sent as 1.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, long(std::max(1, def.lowSpeedBytesPerSecond)));
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                         long(std::clamp(def.lowSpeedSeconds, 1, kHttpMaxLowSpeedSeconds)));
        if (def.method == HttpMethod::Get) {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // The explicit size lets a raw body contain NUL bytes, where curl would otherwise
            // measure it with strlen. curl does not copy the data, so postData must not change
            // while the handle is attached.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)postData.size());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, postData.data());
        }
        if (sendCustomHeaders) {
            for (auto& [name, value] : def.headers) {
                std::string line = name + ": " + value;
                headers = curl_slist_append(headers, line.c_str());
            }
        }
        // No "Expect: 100-continue" round trip: servers that ignore it would cost a second per post.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        return headers != nullptr;
    }

    // After a 3xx answer with a Location: the reason to stop, or "" when the next hop is set up.
    std::string FollowRedirect(int status, const std::string& location) {
        // Counts before comparing, so exactly kHttpMaxRedirects hops are followed and the next one
        // is refused. The easy handle must already be out of the multi handle here, because
        // Configure resets it.
        if (++redirects > kHttpMaxRedirects)
            return "Too many redirects (more than " + std::to_string(kHttpMaxRedirects) + ")";
        std::string why;
        std::optional<Url> next = ParseUrl(location, &why);
        if (!next) return "Refused a redirect to an address that cannot be read: " + why;
        if (next->scheme != "http" && next->scheme != "https")
            return "Refused a redirect to the scheme \"" + next->scheme +
                   "\": only http and https are spoken";
        if (current.scheme == "https" && next->scheme == "http")
            return "Refused a redirect from https to http: it would send the request in the clear";
        if (!next->SameOrigin(first)) sendCustomHeaders = false; // and never again in this chain
        // As browsers do: 301, 302 and 303 fetch the new address; 307 and 308 repeat the request.
        if (status != 307 && status != 308 && def.method != HttpMethod::Get) {
            def.method = HttpMethod::Get;
            postData.clear();
        }
        // Configure reads def.url, so it must be replaced before the call below. The redirect
        // answer's own body and headers are discarded, and the size limit starts again from zero
        // for the new hop.
        def.url = location;
        current = std::move(*next);
        parts.clear();
        receivedBytes = 0;
        state->decoded = 0;
        responseHeaders.clear();
        reason.clear();
        errorBuffer[0] = 0;
        return Configure() ? "" : "HTTP is unavailable";
    }
};

struct HttpModule::Impl {
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;
};

HttpModule::HttpModule() : m_Impl(std::make_unique<Impl>()) {
    InitCurlOnce();
    m_Impl->multi = curl_multi_init();
    if (!m_Impl->multi) LogWarning("HTTP is unavailable: no libcurl multi handle");
}

// Requests still running end as cancelled, which releases coroutines waiting on them, and their
// callbacks are not called. Easy handles are detached first, then freed by clear(), and the multi
// handle goes last, the order libcurl asks for.
HttpModule::~HttpModule() {
    for (auto& t : m_Impl->transfers) {
        if (t->easy && m_Impl->multi) curl_multi_remove_handle(m_Impl->multi, t->easy);
        MarkCancelled(*t->state, "Cancelled");
    }
    m_Impl->transfers.clear();
    if (m_Impl->multi) curl_multi_cleanup(m_Impl->multi);
}

HttpModule& HttpModule::Of(World& w) {
    return *w.GetOrAddModule<HttpModule>();
}

// Cancelled transfers may still sit in the list until the next Poll, so they are left out by their
// done flag.
int HttpModule::InFlightCount() const {
    int n = 0;
    for (auto& t : m_Impl->transfers)
        if (!t->state->done) ++n;
    return n;
}

HttpRequest HttpModule::Send(HttpRequestDef def, const Object* owner, DoneCallback onDone) {
    // The address and headers are checked before a curl handle is created. Only the owner's handle
    // is stored, so the owner may be destroyed while the request runs; Poll then cancels it.
    auto t = std::make_unique<Transfer>();
    t->state = std::make_shared<HttpState>();
    t->state->url = def.url;
    t->owner = owner ? owner->GetHandle() : Handle{};
    t->hasOwner = owner != nullptr;
    t->onDone = std::move(onDone);
    HttpRequest handle(t->state);

    // A refused request is queued like any other, so the caller still gets a usable handle and the
    // callback runs from Poll, never from inside Send.
    auto fail = [&](std::string why) {
        t->setupError = std::move(why);
        m_Impl->transfers.push_back(std::move(t));
        return handle;
    };
    std::string why;
    std::optional<Url> url = ParseUrl(def.url, &why);
    if (!url) return fail("Refused an address that cannot be read: " + why);
    if (url->scheme != "http" && url->scheme != "https")
        return fail("Refused the scheme \"" + url->scheme + "\": only http and https are spoken");
    if (!std::all_of(def.headers.begin(), def.headers.end(), IsHeaderSafe))
        return fail("Refused to send a header with a line break, a NUL or a bad name");
    CURL* e = m_Impl->multi ? curl_easy_init() : nullptr;
    if (!e) return fail("HTTP is unavailable");
    t->easy = e;
    t->first = *url;
    t->current = std::move(*url);
    switch (def.method) {
    case HttpMethod::Get:
        break;
    case HttpMethod::PostForm:
        t->postData = EncodeForm(def.form);
        break;
    case HttpMethod::PostRaw:
        t->postData.assign(def.body.begin(), def.body.end());
        break;
    }
    // postData now holds the bytes to send, so the originals are dropped rather than kept for the
    // whole transfer. The rest of def is kept because Configure reads it again at each redirect.
    def.form.clear();
    def.body.clear();
    t->def = std::move(def);
    if (!t->Configure()) return fail("HTTP is unavailable");
    if (curl_multi_add_handle(m_Impl->multi, e) != CURLM_OK) return fail("HTTP is unavailable");
    m_Impl->transfers.push_back(std::move(t));
    return handle;
}

void HttpModule::Poll() {
    Impl& m = *m_Impl;
    std::vector<std::unique_ptr<Transfer>> finished;
    std::vector<CURLcode> codes;
    // Moving the pointer out leaves a null slot instead of shrinking the vector, so the loops
    // below can go on using their indices; the nulls are erased once curl is done. codes[i] always
    // belongs to finished[i], so the two must grow together.
    auto retire = [&](size_t i, CURLcode code) {
        std::unique_ptr<Transfer>& t = m.transfers[i];
        if (t->easy) curl_multi_remove_handle(m.multi, t->easy);
        finished.push_back(std::move(t));
        codes.push_back(code);
    };

    // Cancelled ones and those of destroyed owners go before curl runs again, so nothing of theirs moves.
    for (size_t i = 0; i < m.transfers.size(); ++i) {
        Transfer& t = *m.transfers[i];
        if (!t.state->done && !t.OwnerAlive()) MarkCancelled(*t.state, "Cancelled: its owner was destroyed");
        // The CURLE_OK here is only a placeholder: the publishing loop looks at done and
        // setupError before it reads the code.
        if (t.state->done || !t.setupError.empty()) retire(i, CURLE_OK);
    }

    // A new poll, a new slice of body for each transfer; paused ones take up what curl kept for them.
    for (size_t i = 0; i < m.transfers.size(); ++i) {
        Transfer* t = m.transfers[i].get();
        if (!t) continue;
        // Both fields are reset before resuming because curl may call OnBody from within
        // curl_easy_pause. That call needs the fresh budget, and it may set paused again, which a
        // later reset would wipe out.
        t->takenThisPoll = 0;
        if (!t->paused) continue;
        t->paused = false;
        if (const CURLcode code = curl_easy_pause(t->easy, CURLPAUSE_CONT); code != CURLE_OK) retire(i, code);
    }

    if (m.multi && !m.transfers.empty()) {
        int running = 0;
        curl_multi_perform(m.multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            // Copied now because the message is no longer valid once its handle is removed from
            // the multi handle, which both the redirect path and retire do.
            const CURLcode code = msg->data.result;
            auto it = std::find_if(m.transfers.begin(), m.transfers.end(),
                                   [t](const std::unique_ptr<Transfer>& p) { return p.get() == t; });
            if (it == m.transfers.end()) continue;
            if (code == CURLE_OK) {
                long status = 0;
                char* location = nullptr;
                curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
                // curl resolves a relative Location against the current address, so FollowRedirect
                // receives an absolute one. A 3xx answer without a Location is not followed and
                // ends below as an HTTP status failure, as a 304 does.
                curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &location);
                const bool redirect =
                    status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
                if (redirect && location) {
                    const std::string next = location; // curl's copy goes with the reset
                    // The handle has to leave the multi handle before FollowRedirect reconfigures
                    // it, and adding it again is what starts the next hop. If either step fails,
                    // redirectError is set and the request is retired.
                    curl_multi_remove_handle(m.multi, t->easy);
                    t->redirectError = t->FollowRedirect(int(status), next);
                    if (t->redirectError.empty() && curl_multi_add_handle(m.multi, t->easy) == CURLM_OK)
                        continue; // the next hop starts at the next poll
                    if (t->redirectError.empty()) t->redirectError = "HTTP is unavailable";
                }
            }
            retire(size_t(it - m.transfers.begin()), code);
        }
    }
    std::erase(m.transfers, nullptr);

    // Each transfer left here has an easy handle, since those that failed during setup were
    // retired above. curl reports a length of -1 when the server gave none, and Progress then
    // reads 0.
    for (auto& t : m.transfers) {
        curl_off_t got = 0, length = -1;
        curl_easy_getinfo(t->easy, CURLINFO_SIZE_DOWNLOAD_T, &got);
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        t->state->received = got;
        t->state->expected = length;
    }

    // Every result is in place before the first callback runs, so callbacks see a consistent picture.
    for (size_t i = 0; i < finished.size(); ++i) {
        Transfer& t = *finished[i];
        HttpState& s = *t.state;
        if (s.done) continue; // cancelled
        s.done = true;
        s.responseHeaders = std::move(t.responseHeaders);
        // Must come before the test of the code: setup failures were retired with CURLE_OK, and a
        // refused redirect also ended its hop with CURLE_OK, so either would otherwise pass for a
        // completed answer.
        if (!t.setupError.empty() || !t.redirectError.empty()) {
            s.failure = HttpFailure::Transport;
            s.error = t.setupError.empty() ? t.redirectError : t.setupError;
        } else if (codes[i] == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            s.status = (int)status;
            // The body is kept for error statuses too, so a caller can read what the server sent
            // with, say, a 404. The status alone decides whether the request succeeded.
            s.body = t.TakeBody();
            if (status < 200 || status >= 300) { // only 2xx is an answer to use
                std::string reason = t.reason.empty() ? StandardReason((int)status) : t.reason;
                s.failure = HttpFailure::HttpStatus;
                s.error = "HTTP " + std::to_string(status) + (reason.empty() ? "" : " " + reason);
            }
        } else {
            s.failure = codes[i] == CURLE_OPERATION_TIMEDOUT ? HttpFailure::Timeout : HttpFailure::Transport;
            if (t.tooLarge || codes[i] == CURLE_FILESIZE_EXCEEDED)
                s.error = "The answer is larger than " + std::to_string(t.def.maxResponseBytes) + " bytes";
            else if (codes[i] == CURLE_OUT_OF_MEMORY) // what curl says of a header past its limit, too
                s.error = "The answer could not be read: a header line is too long, or memory ran out";
            else
                s.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(codes[i]);
        }
    }
    // finished is local, so a callback may call Send: the new transfer joins the module's list and
    // waits for the next Poll. The owner is checked again because an earlier callback in this loop
    // may have destroyed it.
    for (auto& t : finished) {
        if (!t->onDone || t->state->failure == HttpFailure::Cancelled || !t->OwnerAlive()) continue;
        // A std::exception from one callback is logged here so that the remaining callbacks still
        // run.
        try {
            t->onDone(HttpRequest(t->state));
        } catch (const std::exception& e) {
            LogWarning(std::string("An HTTP completion callback failed: ") + e.what());
        }
    }
}

} // namespace engine
