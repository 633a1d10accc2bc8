/*
 * Turns answer bytes into text and back, and implements the base request, the picture request and
 * the storage half of the JSON cache. A request's Run gets its transfer from Send, which works
 * only while m_Sender points at the runner. The received body goes through SetData into Data, and
 * Completed builds the result from it, throwing ServerRequestError when it cannot. Reset drops
 * body and result so the same object can start over.
 */
#include "game/services/server_request.h"

#include <cstdio>
#include <cstdlib>

#include "game/services/universal_server_negotiator.h"

namespace kivo {

std::string AsciiText(std::span<const uint8_t> bytes) {
    std::string text(bytes.size(), '?');
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] < 128) text[i] = char(bytes[i]);
    return text;
}

std::vector<uint8_t> AsciiBytes(std::string_view text) {
    std::vector<uint8_t> bytes(text.size(), uint8_t('?'));
    for (size_t i = 0; i < text.size(); ++i)
        if (uint8_t(text[i]) < 128) bytes[i] = uint8_t(text[i]);
    return bytes;
}

std::string Utf8Text(std::span<const uint8_t> bytes) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    std::string text;
    text.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const uint8_t b = bytes[i];
        size_t len = 0;
        // min is the smallest code point that needs len bytes. C0 80 decodes to 0, below 0x80, and
        // is refused as overlong.
        uint32_t cp = 0, min = 0;
        if (b < 0x80) {
            text += char(b);
            ++i;
            continue;
        }
        if ((b & 0xE0) == 0xC0)
            len = 2, cp = b & 0x1F, min = 0x80;
        else if ((b & 0xF0) == 0xE0)
            len = 3, cp = b & 0x0F, min = 0x800;
        else if ((b & 0xF8) == 0xF0)
            len = 4, cp = b & 0x07, min = 0x10000;
        // len is still 0 for a stray continuation byte or a lead of F8 and above. The bounds test
        // must come before the loop, which reads up to bytes[i + len - 1]. E2 82 AC runs cp
        // through 0x2, 0x82 and 0x20AC.
        bool ok = len != 0 && i + len <= bytes.size();
        for (size_t k = 1; ok && k < len; ++k) {
            ok = (bytes[i + k] & 0xC0) == 0x80;
            cp = (cp << 6) | (bytes[i + k] & 0x3F);
        }
        ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (ok) {
            text.append(reinterpret_cast<const char*>(bytes.data() + i), len);
            i += len;
        } else {
            text += kReplacement;
            // Skips one byte, not len, so good text after a broken sequence survives: E2 41 gives
            // U+FFFD and then "A".
            ++i;
        }
    }
    return text;
}

// ---- ServerRequest --------------------------------------------------------------------------------

bool ServerRequest::HandleError() {
    return false;
}

void ServerRequest::SetData(std::vector<uint8_t> data) {
    if (data.empty()) throw ServerRequestError("Empty data received");
    Data = std::move(data);
}

void ServerRequest::Completed() {}

bool ServerRequest::Run() {
    return true;
}

void ServerRequest::Reset() {
    // Tries, RetryWait and Www are left alone, so a reset does not grant new retries.
    Data.reset();
    State = ServerRequestState::Initial;
}

std::string ServerRequest::ToString() const {
    return "ServerRequest";
}

engine::HttpRequest ServerRequest::Send(engine::HttpRequestDef def) {
    engine::World* world = m_Sender ? m_Sender->GetWorld() : nullptr;
    if (!world) {
        std::fprintf(
            stderr,
            "ServerRequest::Send: %s sent itself outside UniversalServerNegotiator::Request (or from a "
            "runner that is not in a world); send requests with Request\n",
            ToString().c_str());
        std::abort();
    }
    // Overwrites whatever limits def carried; to change them, set the request's own fields before
    // Run.
    def.timeoutSeconds = TimeoutSeconds;
    def.maxResponseBytes = MaxResponseBytes;
    return engine::HttpModule::Of(*world).Send(std::move(def), m_Sender);
}

// ---- PngRequest -----------------------------------------------------------------------------------

PngRequest::PngRequest(std::string url, std::string name) : m_Url(std::move(url)), m_Name(std::move(name)) {}

bool PngRequest::Run() {
    Www = Send(engine::HttpRequestDef::Get(m_Url));
    return true;
}

void PngRequest::Completed() {
    std::string error;
    // With no Data, error stays empty and the generic message is thrown; a failed decode can
    // supply its own text.
    std::optional<engine::Image> image = Data ? engine::DecodeImage(*Data, m_Name, &error) : std::nullopt;
    if (!image) throw ServerRequestError(error.empty() ? "no picture received" : error);
    auto texture = engine::Texture2D::FromImage(m_Name, std::move(*image));
    Www = {};
    texture->SetFilter(engine::TextureFilter::Linear);
    texture->Apply();
    // Assigned last, so GetTexture does not hand out a texture before its filter is set and
    // applied.
    m_Texture = std::move(texture);
}

void PngRequest::Reset() {
    ServerRequest::Reset();
    m_Texture.reset();
}

std::string PngRequest::ToString() const {
    return "Png file " + engine::UrlForLog(m_Url) + " " + m_Name; // the query may carry a token
}

// ---- JsonRequest cache ------------------------------------------------------------------------------

namespace detail {

// JsonRequest::Completed calls this after each successful parse, including one of a cached answer,
// which is then written back under the same key.
void SaveJsonCache(const std::string& key, const std::string& text) {
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    store.SetString(key, text);
    store.Save();
    engine::Log("SAVE CACHE " + key);
}

// JsonRequest::Run calls this after its Reset and then goes on to Send. Saving at once keeps the
// bad entry from being found again at the next start.
void DropJsonCache(const std::string& key, const std::string& why) {
    engine::LogWarning("the stored answer " + key + " does not read (" + why +
                       "); dropping it and asking the server again");
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    store.DeleteKey(key);
    store.Save();
}

} // namespace detail

} // namespace kivo
