#pragma once
// The bridge to the host application's ad and service screens, and the region shield. Every call
// goes through the engine's host services (engine/platform/host_services.h) and is safe from
// anywhere: it logs, never throws, and works with no host at all. Screens this build's host does not
// have (support, more apps, the privacy policy) are the game's own pages instead.
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/host_services.h"
#include "game/services/region_shield.h"

namespace kivo {

/// Pages the game shows itself when the host has no screen for them.
enum class HostPage { Support = 0, MoreApps = 1, Policy = 2 };

class AdManager {
public:
    /// The receiver name the host addresses its messages to.
    static constexpr const char* kObjectName = "AndroidObj";
    /// Field names of the switch request.
    static constexpr const char* productId = "product_id";
    static constexpr const char* channelId = "channel_id";
    static constexpr const char* belonging_province = "belonging_province";
    static constexpr const char* kChannel = "2";
    /// Paths under the deployment's server (engine::ServerBase) when no address is set.
    static constexpr const char* kLookupPath = "/getIp";
    static constexpr const char* kSwitchPath = "/api/mf0202";
    /// The lookup gives up after this long (real seconds): the shield then stays on.
    static constexpr float kLookupTimeoutSeconds = 2;
    /// The switch service may take as long as an ordinary request.
    static constexpr float kSwitchTimeoutSeconds = 10;

    /// The publisher's name and support line in the policy text (deployment content).
    static inline std::string Company = "Kivo House";
    static inline std::string Email = "客服邮箱：support@kivo-house.example";
    /// The publisher's eight-digit product number (deployment content).
    static inline std::string ProductNumber = "00000000";

    /// On: promotional pop-ups stay off. Only a good answer turns it off.
    bool ShieldAddress = true;
    /// The last answer of the lookup or the switch service.
    std::string GetjsonText;
    /// Run when the host reports the rewarded video finished.
    std::function<void()> actionCallBack;
    /// The switch service and the lookup; empty: the deployment's server with the paths above, and no
    /// request at all when there is none.
    std::string postUrl;
    std::string m_LookupUrl;

    /// The process-wide bridge, made on first use; it lives to the end of the program, across scenes.
    static AdManager& instance();

    AdManager();
    ~AdManager();
    AdManager(const AdManager&) = delete;
    AdManager& operator=(const AdManager&) = delete;

    /// A rewarded video; `callback` runs when it has finished. A host with no video (or a failed
    /// call) runs it at once: a child is never kept from what the video would give.
    void ShowVideo(std::function<void()> callback);
    /// Customer service, more games: the host's screen, else the game's page behind the parental gate.
    void KeFu();
    void More();
    /// The privacy policy: the host's screen, else the bundled policy text.
    void YinSi();
    /// The host's native panel: `isSheild` true when Play is pressed, false when the selection strip opens.
    void ShowYuanSheng(bool isSheild);
    void ShowBanner();
    /// The player refused the privacy policy: the program ends (exit code 0).
    void QuitGame();

    /// The host's messages (also reachable by name through engine::SendHostMessage to "AndroidObj").
    void GameVideoCallBack();
    void InitData() {}
    void SelfShow() {}
    void AddTable() {}

    /// Who shows a page when the host has none; an empty opener leaves the default (none for
    /// support and more apps, the bundled policy text for the policy).
    void SetPage(HostPage page, std::function<void()> open);

    /// Asks the lookup, then the switch service; what they answer moves the shield.
    void RefreshShield();
    /// The lookup alone (then `next`, whatever the answer).
    void GetUrlText(std::function<void()> next = {});
    /// The switch service alone.
    void GetSwitchText();

private:
    /// Calls the host; false when it has no such screen or the call failed (logged, never thrown).
    bool Call(const std::string& method);
    void OnHostMessage(const std::string& method);
    void OpenPage(HostPage page, const char* what);
    std::string Endpoint(const std::string& set, const char* path) const;

    std::function<void()> m_Pages[3];
    engine::HostReceiver m_Receiver;
    /// Expires with this bridge, so a late answer never reaches a bridge that is gone.
    std::shared_ptr<int> m_Alive = std::make_shared<int>(0);
};

/// Points the main menu's host hooks (MenuBridge) at the bridge; done at start-up.
void WireMenuBridge();

} // namespace kivo
