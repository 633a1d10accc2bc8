/*
 * Turns a referrer text into stored tracking tags, keeps a random id in a user file, and passes
 * the host's answer on storage permission to a callback. GetReferrer only fetches the text; a
 * caller hands it to SplitRefferer, which fills both the settings store and m_UTMTag. GetUTMValue
 * then reads the map and GetLocalUTMValue the store. Failures of the host or of the id file are
 * logged and become an empty string or a refusal, so callers need not catch them.
 */
#include "game/services/device_services.h"

#include <algorithm>
#include <exception>
#include <random>
#include <span>

#include "engine/core/log.h"
#include "engine/platform/user_files.h"
#include "engine/settings/settings_store.h"

namespace kivo {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// Bytes of a fresh install id: enough that two installations never meet.
constexpr size_t kInstallIdBytes = 16;

// Accepts exactly 32 characters, two per byte, in the lowercase form NewInstallId writes. HexValue
// also takes uppercase digits, hence the extra test.
bool IsInstallId(std::string_view id) {
    return id.size() == 2 * kInstallIdBytes && std::all_of(id.begin(), id.end(), [](char c) {
               return HexValue(c) >= 0 && !(c >= 'A' && c <= 'F');
           });
}

std::string NewInstallId() {
    // The system's entropy, never the game's seeded streams: a fixed --seed must not give every
    // installation the same id.
    std::random_device entropy;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (size_t i = 0; i < kInstallIdBytes; ++i) {
        // Only the low 8 bits of each draw are used. A byte 0x07 becomes "07": the leading zero is
        // kept, so the length is fixed and IsInstallId accepts the result.
        const unsigned byte = entropy() & 0xffu;
        id += kHex[byte >> 4];
        id += kHex[byte & 0xf];
    }
    return id;
}

} // namespace

// "a%20b+c" gives "a b c". The result is raw bytes: nothing checks that they form valid UTF-8, and
// %00 yields a zero byte.
std::optional<std::string> UrlDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text: with "%4" i is 0 and i + 2 equals the size, so
            // it is refused before text[i + 2] is read.
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += char(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// ---- ReferrerManager ---------------------------------------------------------------------------------

ReferrerManager& ReferrerManager::m_Instance() {
    static ReferrerManager manager;
    return manager;
}

void ReferrerManager::RegisterLocaly() {
    engine::SettingsStore::Instance().SetString(kRegisteredKey, kRegisteredValue);
}

bool ReferrerManager::IsRegisteredLocaly() const {
    return engine::SettingsStore::Instance().HasKey(kRegisteredKey);
}

void ReferrerManager::SplitRefferer(std::string_view referrer) {
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    size_t stored = 0;
    while (!referrer.empty()) {
        const size_t amp = referrer.find('&');
        const std::string_view part = referrer.substr(0, amp);
        // Shortening the view on every pass, before any continue, is what ends the loop. Without a
        // further "&" the view becomes empty and this part is the last.
        referrer = amp == std::string_view::npos ? std::string_view() : referrer.substr(amp + 1);
        const size_t eq = part.find('=');
        if (eq == std::string_view::npos) continue;
        const auto name = UrlDecode(part.substr(0, eq));
        // The split is at the first "=", so "utm_term=a=b" stores "a=b". Decoding comes after
        // splitting, so an escaped %26 or %3D belongs to the value and does not act as a
        // separator.
        const auto value = UrlDecode(part.substr(eq + 1));
        if (!name || !value) continue;
        // The decoded name is compared, so "utm%5Fsource" counts as utm_source. The match is
        // exact, including case.
        if (std::find(std::begin(kKnownTags), std::end(kKnownTags), *name) == std::end(kKnownTags)) continue;
        store.SetString(kTagPrefix + *name, *value);
        m_UTMTag[*name] = *value;
        ++stored;
    }
    if (stored) store.Save();
}

std::string ReferrerManager::GetUTMValue(std::string_view key) const {
    auto it = m_UTMTag.find(std::string(key));
    return it == m_UTMTag.end() ? std::string() : it->second;
}

std::string ReferrerManager::GetLocalUTMValue(std::string_view key) const {
    return engine::SettingsStore::Instance().GetString(kTagPrefix + std::string(key));
}

std::string ReferrerManager::GetReferrer() {
    try {
        return engine::CurrentHost().InstallReferrer();
    } catch (const std::exception& e) {
        engine::LogWarning(std::string("host call for the install referrer failed: ") + e.what());
    } catch (...) {
        engine::LogWarning("host call for the install referrer failed");
    }
    return {};
}

// A readable, well-formed file wins. Otherwise a new id replaces the content and is returned only
// once it has been written.
std::string ReferrerManager::GetDeviceID() {
    if (auto bytes = engine::ReadUserFile("", kInstallIdFile)) {
        const std::string id(bytes->begin(), bytes->end());
        if (IsInstallId(id)) return id;
        engine::LogWarning("the install id file holds no install id; a new one is made");
    }
    const std::string id = NewInstallId();
    std::string error;
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(id.data()), id.size());
    if (!engine::WriteUserFile("", kInstallIdFile, bytes, &error)) {
        // Appended piece by piece: GCC 12 misreads one long chain of temporaries here.
        std::string msg = "the install id could not be kept: ";
        msg += error;
        engine::LogWarning(msg);
        // An id that was not kept would differ on the next call, so the caller gets none.
        return {};
    }
    return id;
}

// ---- RuntimePermisions -------------------------------------------------------------------------------

std::unique_ptr<engine::HostReceiver>& RuntimePermisions::Receiver() {
    static std::unique_ptr<engine::HostReceiver> receiver;
    return receiver;
}

void RuntimePermisions::initialize() {
    // A second call keeps the existing receiver, which makes it harmless for GrantPermission to
    // call this each time.
    if (Receiver()) return;
    Receiver() = std::make_unique<engine::HostReceiver>(
        NOODLE_PERMISSION_GRANTER, [](const std::string& method, const std::string& argument) {
            if (method == "permissionRequestCallbackInternal")
                permissionRequestCallbackInternal(argument);
            else
                engine::LogWarning("host message " + method + " for \"" + NOODLE_PERMISSION_GRANTER +
                                   "\": no such receiver");
        });
}

// The receiver is set up before the host is asked, so that an answer finds a listener. The
// permission argument is not consulted: storage writing is the one permission requested.
void RuntimePermisions::GrantPermission(NoodleAndroidPermission, std::function<void(bool)> callback) {
    initialize();
    if (callback) PermissionRequestCallback = std::move(callback);
    try {
        engine::CurrentHost().RequestPermission(WRITE_EXTERNAL_STORAGE, NOODLE_PERMISSION_GRANTER);
    } catch (...) {
        engine::LogWarning("host call for the storage permission failed: counted as refused");
        // A failed call brings no answer from the host, so the refusal is delivered here, before
        // GrantPermission returns.
        permissionRequestCallbackInternal(PERMISSION_DENIED);
    }
}

void RuntimePermisions::permissionRequestCallbackInternal(const std::string& message) {
    const bool granted = message == PERMISSION_GRANTED;
    if (!PermissionRequestCallback) return;
    if (granted) SavePermision();
    // Calls a copy, because the callback may itself call GrantPermission with a new one, which
    // would replace the function while it runs. The stored callback stays set for later answers.
    const std::function<void(bool)> callback = PermissionRequestCallback;
    callback(granted);
}

void RuntimePermisions::GrantPermissionMessage(NoodleAndroidPermission, Message) {
    engine::Log("call grant messagge");
}

void RuntimePermisions::SavePermision() {
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    store.SetString(kGrantedKey, "true");
    store.Save();
}

} // namespace kivo
