/*
 * Keeps a stored queue of addresses and posts each one as JSON to the list endpoint. AddEmail
 * checks an address, appends it to m_List, saves, and lets SendNotSent mark the unsent entries and
 * start one ChimpMailRequest for each. The outcome comes back through CompletionSuccessfull, which
 * erases the entry, or CompletionFailed, which clears its mark so that a later send picks it up.
 * Nothing goes out before Start has read the list id and key and reloaded the queue. The Sending
 * flag in each entry keeps an address from being requested twice at once.
 */
#include "game/frontend/newsletter.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/platform/deployment.h"
#include "engine/settings/settings_store.h"
#include "game/core/scene_paths.h"

namespace kivo {

KIVO_COMPONENT(MailchimpPlugin);

namespace {

/// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsUtf8(std::string_view text) {
    // The lead byte gives the number of continuation bytes n and the top bits of the code point;
    // each continuation byte then adds six bits. For C3 A9, n is 1, cp starts at 3 and ends at (3
    // << 6) | 0x29 = 0xE9, which is accepted.
    size_t i = 0;
    while (i < text.size()) {
        const auto b = uint8_t(text[i]);
        size_t n = 0;
        uint32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            n = 1, cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            n = 2, cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            n = 3, cp = b & 0x07;
        } else {
            return false;
        }
        // i + n is the index of the sequence's last byte, so a sequence cut off by the end of the
        // text is refused before anything past the end is read.
        if (i + n >= text.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            const auto c = uint8_t(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Smallest code point that needs n continuation bytes. C0 80 decodes to 0, below kLeast[1]
        // = 0x80, so this overlong form is refused.
        static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

/// A list id from the settings goes into the URL path: everything but the unreserved characters is
/// escaped, so an id can never add a path step, a query or a host.
std::string EscapePathSegment(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        // The unsigned value is needed twice: std::isalnum is undefined for negative arguments,
        // and c >> 4 must stay within 0 to 15 to index kHex. A "/" (0x2F) becomes "%2F".
        const auto c = uint8_t(ch);
        if (std::isalnum(c) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Replaces the first "{0}" only; a format without one comes back unchanged and the value is not
// used.
std::string FormatPath(const std::string& format, const std::string& value) {
    std::string out = format;
    const size_t at = out.find("{0}");
    if (at != std::string::npos) out.replace(at, 3, value);
    return out;
}

} // namespace

// ---- ChimpMailRequest ------------------------------------------------------------------------------

ChimpMailRequest::ChimpMailRequest(std::string url, std::vector<uint8_t> data, std::string email,
                                   engine::HttpFields headers)
    : m_Url(std::move(url)), m_Data(std::move(data)), m_Email(std::move(email)),
      m_Headers(std::move(headers)) {
    // These replace the base request's retry settings, giving three tries with five seconds
    // between them.
    Tries = kTries;
    RetryWait = kRetryWait;
}

bool ChimpMailRequest::Run() {
    Www = Send(engine::HttpRequestDef::PostRaw(m_Url, m_Data, m_Headers));
    return true;
}

// Returning true counts the request as completed, so the address leaves the queue as it does after
// a success; false leaves the error to the retries. A 404 with an unreadable body therefore
// returns false, as does any 5xx.
bool ChimpMailRequest::HandleError() {
    const int status = Www.Status();
    if (status < 400 || status >= 500) return false;
    const std::vector<uint8_t>& body = Www.Body();
    try {
        const ChimpMailResult result = ReadJson<ChimpMailResult>(
            std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
        // Fields missing from the answer keep their defaults, so name may be empty and status is
        // logged in its place.
        engine::Log("newsletter: the service answered " + std::to_string(status) + " " +
                    engine::AnswerForLog(result.name.empty() ? result.status : result.name) +
                    "; the address counts as handled");
        return true;
    } catch (const JsonReadError&) {
        return false;
    }
}

// ---- MailchimpPluginBase ---------------------------------------------------------------------------

void MailchimpPluginBase::Fields(engine::FieldVisitor& v) {
    UniversalServerNegotiator::Fields(v);
    KIVO_FIELD(v, m_OSType);
    KIVO_FIELD(v, m_ListIDs);
    KIVO_FIELD(v, m_URL);
    KIVO_FIELD(v, debugMode);
}

void MailchimpPluginBase::Start() {
    // The list and any key come from the deployment's settings, never from the scene file.
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    // The clamp keeps os a valid index into the three kListIdKeys, even if the scene holds an
    // out-of-range number. m_ListIDs may be shorter, hence its own size check; its entry is the
    // default when the settings have no id.
    const size_t os = size_t(std::clamp(int(m_OSType), 0, 2));
    std::string listId = os < m_ListIDs.size() ? m_ListIDs[os] : std::string();
    listId = store.GetString(kListIdKeys[os], listId);
    // Positions 0 and 1 are fixed: encodeData reads the key from 0, Available and Endpoint read
    // the list id from 1. Entries beyond them are kept.
    requiredParameters.resize(std::max<size_t>(requiredParameters.size(), 2));
    requiredParameters[0] = {"apikey", store.GetString(kApiKeyKey), ""};
    requiredParameters[1] = {"list_id", listId, ""};
    // Must be set before SendNotSent, which returns at once without it.
    m_Started = true;
    LoadFropPrefs();
    SendNotSent();
}

bool MailchimpPluginBase::IsEmail(std::string_view text) {
    const bool controls =
        std::any_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x20 || uint8_t(c) == 0x7F; });
    // The UTF-8 check matters beyond this call: the JSON library's dump() throws on malformed
    // UTF-8, and encodeData calls it without a catch.
    if (text.empty() || text.find('@') == std::string_view::npos || controls || !IsUtf8(text)) {
        engine::Log("Not Valid");
        return false;
    }
    return true;
}

bool MailchimpPluginBase::Available() const {
    // The size check covers calls made before Start has filled the parameters.
    return !engine::ServerBase().empty() && requiredParameters.size() > 1 &&
           !requiredParameters[1].parameterValue.empty();
}

std::string MailchimpPluginBase::Endpoint() const {
    if (!Available()) return {};
    // The parts are joined without adding a slash, so m_URL has to begin with one. List id "a/b"
    // gives "/3.0/lists/a%2Fb/members" after the base address.
    return engine::ServerBase() + FormatPath(m_URL, EscapePathSegment(requiredParameters[1].parameterValue));
}

MailChimpInfoEntity* MailchimpPluginBase::Find(const std::string& email) {
    for (MailChimpInfoEntity& e : m_List.Emails)
        if (e.Email == email) return &e;
    return nullptr;
}

SubscribeState MailchimpPluginBase::AddEmail(const std::string& email, Callback onFinished) {
    if (!IsEmail(email)) return SubscribeState::BadEmail;
    if (MailChimpInfoEntity* queued = Find(email)) {
        // Already queued: no second request. The field still hears how it ends when one is on its way.
        const bool addedNow = std::find(m_AddedNow.begin(), m_AddedNow.end(), email) != m_AddedNow.end();
        // A queued entry that is not being sent keeps the previous callback. An address left by an
        // earlier start reports Subscribed even while its request is out, because it is not in
        // m_AddedNow.
        if (queued->Sending) {
            callback = std::move(onFinished);
            m_CallbackEmail = email;
        }
        return queued->Sending && addedNow ? SubscribeState::Sending : SubscribeState::Subscribed;
    }
    m_List.Emails.push_back({email, false});
    m_AddedNow.push_back(email);
    // Saved before sending, so the address survives if the game ends while the request is out.
    Save();
    // There is room for one callback, so adding another address replaces it and the earlier one
    // then ends unheard.
    callback = std::move(onFinished);
    m_CallbackEmail = email;
    SendNotSent();
    // Looked up again because the entry may have changed or gone during the send; a missing entry
    // reads as Subscribed.
    const MailChimpInfoEntity* added = Find(email);
    return added && added->Sending ? SubscribeState::Sending : SubscribeState::Subscribed;
}

void MailchimpPluginBase::SendNotSent() {
    if (!m_Started) return; // Start sends what is queued
    if (!Available()) {
        if (!m_List.Emails.empty())
            WarnOnce(this, "offline",
                     "newsletter: no relay address or list id is set; " +
                         std::to_string(m_List.Emails.size()) + " address(es) stay queued");
        return;
    }
    // Addresses are copied out first so that the sending loop holds no reference into m_List, from
    // which completions erase.
    std::vector<std::string> toSend;
    for (MailChimpInfoEntity& e : m_List.Emails)
        if (!e.Sending) {
            e.Sending = true;
            toSend.push_back(e.Email);
        }
    for (const std::string& email : toSend)
        encodeData(email);
}

void MailchimpPluginBase::encodeData(const std::string& email) {
    engine::HttpFields headers = {{"Content-Type", "application/json"}};
    if (!requiredParameters.empty() && !requiredParameters[0].parameterValue.empty())
        headers.push_back({"Authorization", "apikey " + requiredParameters[0].parameterValue});
    const std::string body = nlohmann::json{{"email_address", email}, {"status", "pending"}}.dump();
    Request(std::make_shared<ChimpMailRequest>(Endpoint(), std::vector<uint8_t>(body.begin(), body.end()),
                                               email, std::move(headers)));
}

void MailchimpPluginBase::Finish(const std::string& email, bool completed) {
    // Addresses sent at start have no listener and end here silently.
    if (!callback || email != m_CallbackEmail) return;
    // The local copy keeps the function alive while it runs, since AddEmail inside it assigns to
    // callback.
    Callback done = callback; // the callback may subscribe again
    done(completed);
}

void MailchimpPluginBase::CompletionSuccessfull(ServerRequestPtr request) {
    auto* mail = dynamic_cast<ChimpMailRequest*>(request.get());
    if (!mail) return;
    std::erase_if(m_List.Emails, [&](const MailChimpInfoEntity& e) { return e.Email == mail->m_Email; });
    std::erase(m_AddedNow, mail->m_Email);
    // The queue is saved before the callback runs, so a callback that adds the same address again
    // finds it gone and queues it anew.
    Save();
    Finish(mail->m_Email, true);
}

void MailchimpPluginBase::CompletionFailed(ServerRequestPtr request) {
    auto* mail = dynamic_cast<ChimpMailRequest*>(request.get());
    if (!mail) return;
    // With the flag cleared, the next SendNotSent takes the address again, which can also happen
    // in this run when another address is added.
    if (MailChimpInfoEntity* e = Find(mail->m_Email)) e->Sending = false;
    engine::Log("newsletter: an address could not be sent; it stays queued for the next start");
    Finish(mail->m_Email, false);
}

void MailchimpPluginBase::Save() {
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    try {
        store.SetString(kQueueKey, WriteJson(m_List));
    } catch (const nlohmann::json::exception& e) {
        engine::LogWarning(std::string("newsletter: the queue cannot be written (") + e.what() +
                           "); dropped");
        // The stored copy goes, while m_List in memory stays as it is and can still be sent.
        store.DeleteKey(kQueueKey);
    }
    store.Save();
}

void MailchimpPluginBase::LoadFropPrefs() {
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    m_List = {};
    if (store.HasKey(kQueueKey)) {
        try {
            m_List = ReadJson<MailChimpInfo>(store.GetString(kQueueKey));
        } catch (const JsonReadError& e) {
            engine::LogWarning(std::string("newsletter: the stored queue \"") + kQueueKey +
                               "\" does not read (" + e.what() + "); it is dropped");
            store.DeleteKey(kQueueKey);
            store.Save();
        }
    }
    const size_t before = m_List.Emails.size();
    // Stored text gets the same check as typed text, since these entries go straight to encodeData
    // without passing AddEmail.
    std::erase_if(m_List.Emails, [](const MailChimpInfoEntity& e) { return !IsEmail(e.Email); });
    if (m_List.Emails.size() != before) {
        engine::LogWarning("newsletter: the stored queue \"" + std::string(kQueueKey) + "\" held " +
                           std::to_string(before - m_List.Emails.size()) +
                           " entry(ies) that are no address; they are dropped");
        Save();
    }
    // A save made while another address was on its way stores Sending as true. No request outlives
    // the run, and SendNotSent would skip such an entry at every start if the flag stayed set.
    for (MailChimpInfoEntity& e : m_List.Emails)
        e.Sending = false;
}

void MailchimpPluginBase::SetParameters(const std::vector<RequiredParameter>& required,
                                        const std::vector<OptionalParameter>& optional) {
    // Required entries are compared on all three fields, so a known key with a new value is
    // appended as a further entry and does not replace the old one. Optional entries ignore the
    // value, so there the first one stays.
    for (const RequiredParameter& p : required)
        if (std::find(requiredParameters.begin(), requiredParameters.end(), p) == requiredParameters.end())
            requiredParameters.push_back(p);
    for (const OptionalParameter& p : optional) {
        const bool known =
            std::any_of(optionalParameters.begin(), optionalParameters.end(), [&](const auto& o) {
                return o.parameterStruct == p.parameterStruct && o.parameterKey == p.parameterKey;
            });
        if (!known) optionalParameters.push_back(p);
    }
}

} // namespace kivo
