#pragma once
// Requests to the game's online services. Each one knows how to start itself, what to make of the answer
// and how it reads in the log; UniversalServerNegotiator sends them, waits and retries. Requests are
// shared between the code that asked and the runner, so one whose asker lets go still runs to its end:
//
//   auto png = std::make_shared<PngRequest>(url, "Main");
//   negotiator->Request(png);
//   ... later: if (png->State == ServerRequestState::Completed) Show(png->GetTexture());
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/http.h"
#include "engine/net/url.h"
#include "engine/render/sprite.h"
#include "engine/settings/settings_store.h"
#include "game/services/json_helper.h"

namespace kivo {

class UniversalServerNegotiator;

enum class ServerRequestState : int32_t {
    Initial = 0,
    Completed = 1,
    Error = 2,
};

struct ServerRequestConstant {
    static constexpr int32_t DefaultTries = 4;
    static constexpr int32_t defaultRetryWait = 3; // seconds
};

/// What SetData or Completed raise for an answer that is no good: the runner logs the message and retries.
class ServerRequestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Each byte above 127 becomes '?'.
std::string AsciiText(std::span<const uint8_t> bytes);
std::vector<uint8_t> AsciiBytes(std::string_view text);
/// The bytes as UTF-8 text: every well-formed sequence kept, each byte that does not start or continue
/// one (overlong forms, surrogates and code points past U+10FFFF included) replaced by U+FFFD.
std::string Utf8Text(std::span<const uint8_t> bytes);

class ServerRequest {
public:
    virtual ~ServerRequest() = default;

    /// The transfer in flight, set by Run.
    engine::HttpRequest Www;
    /// The answer's body once received.
    std::optional<std::vector<uint8_t>> Data;
    ServerRequestState State = ServerRequestState::Initial;
    /// Retries still allowed.
    int32_t Tries = ServerRequestConstant::DefaultTries;
    /// Seconds of game time before a retry.
    int32_t RetryWait = ServerRequestConstant::defaultRetryWait;
    /// Whole-transfer limit of one attempt, real seconds.
    float TimeoutSeconds = 60;
    /// A larger answer fails as a transport error (and is retried like one).
    size_t MaxResponseBytes = size_t(32) << 20;

    /// The answer came with an error text: true takes it as data all the same.
    virtual bool HandleError();
    /// Keeps the body; an empty one raises "Empty data received".
    virtual void SetData(std::vector<uint8_t> data);
    /// Makes something of Data after a good answer; may raise ServerRequestError (or any std::exception).
    virtual void Completed();
    /// Starts the transfer (through Send) and returns true, or finishes without the network and returns
    /// false. Called by UniversalServerNegotiator::Request only.
    virtual bool Run();
    virtual void Reset();
    /// How the request reads in log lines.
    virtual std::string ToString() const;

    const std::optional<std::vector<uint8_t>>& GetData() const { return Data; }

protected:
    /// Sends `def` (with this request's TimeoutSeconds and MaxResponseBytes) for the runner that is running
    /// this request, which owns the transfer. Only from Run; anywhere else it aborts.
    engine::HttpRequest Send(engine::HttpRequestDef def);

private:
    friend class UniversalServerNegotiator;
    UniversalServerNegotiator* m_Sender = nullptr; // for the duration of Run only
};

using ServerRequestPtr = std::shared_ptr<ServerRequest>;

/// A picture fetched by GET and made into a texture; the raw body stays in Data for saving to disk.
class PngRequest : public ServerRequest {
public:
    PngRequest(std::string url, std::string name);

    const std::string& GetName() const { return m_Name; }
    /// Null until the picture has arrived.
    const std::shared_ptr<engine::Texture2D>& GetTexture() const { return m_Texture; }

    void Completed() override;
    bool Run() override;
    void Reset() override;
    std::string ToString() const override;

protected:
    std::string m_Url;
    std::string m_Name;
    std::shared_ptr<engine::Texture2D> m_Texture;
};

/// A record a JsonRequest can fetch: readable by ReadJson, and named, since the name keys its cache.
template <class T>
concept JsonPayload = std::default_initializable<T> && requires {
    { T::kTypeName } -> std::convertible_to<std::string_view>;
};

namespace detail {
/// Writes `text` under `key` and the store to disk at once.
void SaveJsonCache(const std::string& key, const std::string& text);
/// Forgets an entry that no longer reads.
void DropJsonCache(const std::string& key, const std::string& why);
} // namespace detail

/// A JSON document fetched by form POST (one field "text" = the initial JSON), read as UTF-8 and parsed
/// into T. A good answer is kept in the settings store per payload type and version; while that entry exists,
/// Run serves it without the network.
template <JsonPayload T> class JsonRequest : public ServerRequest {
public:
    JsonRequest(std::string url, std::string iniJson, std::string version)
        : m_Url(std::move(url)), m_IniJson(std::move(iniJson)), m_Version(std::move(version)) {
        engine::Log("CTOR " + engine::UrlForLog(m_Url) + " " + m_Version);
    }

    /// The parsed document; null until one has been read.
    const T* GetObject() const { return m_T ? &*m_T : nullptr; }
    /// The text that was parsed.
    const std::string& GetJson() const { return m_Json; }
    /// "Json_" + payload type name + "_" + version.
    std::string CacheKey() const { return "Json_" + std::string(T::kTypeName) + "_" + m_Version; }

    bool Run() override {
        const std::string key = CacheKey();
        const std::string cached = engine::SettingsStore::Instance().GetString(key);
        if (!cached.empty()) {
            engine::Log("USE CACHE " + engine::AnswerForLog(cached));
            Data = std::vector<uint8_t>(cached.begin(), cached.end());
            State = ServerRequestState::Completed;
            try {
                Completed();
                return false;
            } catch (const std::exception& e) {
                // A stored answer that no longer reads would shut this content out for good.
                Reset();
                detail::DropJsonCache(key, e.what());
            }
        }
        Www = Send(engine::HttpRequestDef::PostForm(m_Url, {{"text", m_IniJson}}));
        return true;
    }

    void Completed() override {
        std::string text = Utf8Text(Data ? std::span<const uint8_t>(*Data) : std::span<const uint8_t>());
        m_T = ReadJson<T>(text);
        m_Json = text;
        SaveCache(text);
    }

    void Reset() override {
        ServerRequest::Reset();
        m_T.reset();
        m_Json.clear();
    }

    std::string ToString() const override { return "JsonRequest<" + std::string(T::kTypeName) + ">"; }

protected:
    void SaveCache(const std::string& text) const { detail::SaveJsonCache(CacheKey(), text); }

    std::string m_Url;
    std::string m_IniJson;
    std::string m_Version;
    std::optional<T> m_T;
    std::string m_Json;
};

} // namespace kivo
