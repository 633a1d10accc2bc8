#pragma once
// Small services around the device: the install referrer's tracking tags, an install id, and the
// storage permission. They reach the host only through engine::CurrentHost().
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/host_services.h"

namespace kivo {

/// The campaign that brought the player, as tracking tags, and an id of this installation.
class ReferrerManager {
public:
    static constexpr const char* kRegisteredKey = "DataReg";
    static constexpr const char* kRegisteredValue = "Reg";
    /// Tags are stored under this prefix, so a referrer can never reach another key of the game.
    static constexpr const char* kTagPrefix = "Referrer_";
    /// The only tag names kept.
    static constexpr std::string_view kKnownTags[] = {"utm_source", "utm_medium", "utm_campaign", "utm_term",
                                                      "utm_content"};
    /// The install id's file in the data folder.
    static constexpr const char* kInstallIdFile = "install_id";

    static ReferrerManager& m_Instance();

    /// The tags of the referrer read last.
    std::map<std::string, std::string> m_UTMTag;

    void RegisterLocaly();
    bool IsRegisteredLocaly() const;
    /// Reads "key=value" parts joined by "&" (one part alone counts too): known tag names only, both
    /// halves URL-decoded, stored under kTagPrefix and kept in m_UTMTag. Malformed parts (no "=", an
    /// empty or unknown name, a broken %-escape) are skipped; a repeated tag keeps its last value.
    void SplitRefferer(std::string_view referrer);
    std::string GetUTMValue(std::string_view key) const;
    /// The stored value of a tag, or "".
    std::string GetLocalUTMValue(std::string_view key) const;
    /// The host's install referrer ("" without one, or when the host call fails).
    std::string GetReferrer();
    /// An id of this installation, never of the hardware: random, made on first use and kept in the
    /// data folder. Empty when it can neither be read nor written.
    std::string GetDeviceID();
    void LogFirebaseEvent() {}
};

/// The runtime permission to write shared storage. The host answers to "NoodlePermissionGranter".
class RuntimePermisions {
public:
    static constexpr const char* WRITE_EXTERNAL_STORAGE = "WRITE_EXTERNAL_STORAGE";
    static constexpr const char* PERMISSION_GRANTED = "PERMISSION_GRANTED";
    static constexpr const char* PERMISSION_DENIED = "PERMISSION_DENIED";
    static constexpr const char* NOODLE_PERMISSION_GRANTER = "NoodlePermissionGranter";
    static constexpr const char* kGrantedKey = "WritePermision";

    enum class NoodleAndroidPermission { WRITE_EXTERNAL_STORAGE = 0 };
    enum class Message { CrossPromote = 1, MoreApps = 2 };

    /// Called with the answer: true when granted.
    static inline std::function<void(bool)> PermissionRequestCallback;

    /// Asks the host for `permission`; `callback` gets the answer (set it to keep the earlier one).
    static void GrantPermission(NoodleAndroidPermission permission, std::function<void(bool)> callback = {});
    /// Starts listening for the host's answers under "NoodlePermissionGranter".
    static void initialize();
    static bool initialized() { return (bool)Receiver(); }
    /// The host's answer: "PERMISSION_GRANTED" stores "WritePermision" = "true" and calls back true;
    /// anything else calls back false and stores nothing.
    static void permissionRequestCallbackInternal(const std::string& message);
    static void GrantPermissionMessage(NoodleAndroidPermission, Message);
    static void SavePermision();

private:
    static std::unique_ptr<engine::HostReceiver>& Receiver();
};

/// Native dialogs of the host: none in this game.
struct AndroidMessage {
    static void CallStatic(const std::string&) {}
    static void showDialog(const std::string&, const std::string&, const std::string&) {}
    static void OnMessagePopUpCallBackStatic() {}
    static void OnMessagePopUpCallBack() {}
};

/// Decodes %XX escapes and '+' (as a space); nothing when an escape is broken.
std::optional<std::string> UrlDecode(std::string_view text);

} // namespace kivo
