/*
 * Connects the game to the host's ad and service screens and keeps the region shield up to date.
 * Outgoing requests pass through Call, whose false result makes the caller use its own fallback:
 * an immediate reward, a game page or the bundled policy text. Messages from the host arrive at
 * m_Receiver and are dispatched by name in OnHostMessage. RefreshShield chains two web requests,
 * the location lookup and then the switch service, and both update ShieldAddress.
 */
#include "game/services/ad_manager.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/http.h"
#include "engine/platform/deployment.h"
#include "game/frontend/consent.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/parental_gate.h"

namespace kivo {

// Only lambdas are stored here, so the bridge itself is not made during static initialisation but
// when a hook or other code first asks for it.
void WireMenuBridge() {
    MenuBridge::ShowBanner = [] { AdManager::instance().ShowBanner(); };
    MenuBridge::ShowYuanSheng = [](bool isSheild) { AdManager::instance().ShowYuanSheng(isSheild); };
    MenuBridge::YinSi = [] { AdManager::instance().YinSi(); };
    MenuBridge::QuitGame = [] { AdManager::instance().QuitGame(); };
}

namespace {
// The menu's hooks are inline variables defined above (through main_menu.h), so they are
// initialised before this.
const bool kMenuWired = (WireMenuBridge(), true);
} // namespace

AdManager& AdManager::instance() {
    static AdManager bridge;
    return bridge;
}

// The handler keeps this bridge's address, so a copied bridge would hold a receiver that still
// calls the original. The message's second argument is ignored.
AdManager::AdManager()
    : m_Receiver(kObjectName,
                 [this](const std::string& method, const std::string&) { OnHostMessage(method); }) {}

AdManager::~AdManager() = default;

// An exception counts the same as a host without the screen: it is logged and false is returned,
// so callers need only one fallback path.
bool AdManager::Call(const std::string& method) {
    try {
        return engine::CurrentHost().CallActivity(method);
    } catch (const std::exception& e) {
        engine::LogWarning("host call " + method + " failed: " + e.what());
    } catch (...) {
        engine::LogWarning("host call " + method + " failed");
    }
    return false;
}

void AdManager::OnHostMessage(const std::string& method) {
    if (method == "GameVideoCallBack")
        GameVideoCallBack();
    else if (method == "QuitGame")
        QuitGame();
    else if (method == "InitData")
        InitData();
    else if (method == "SelfShow")
        SelfShow();
    else if (method == "AddTable")
        AddTable();
    else
        engine::LogWarning(std::string("host message ") + method + " for \"" + kObjectName +
                           "\": no such receiver");
}

void AdManager::ShowVideo(std::function<void()> callback) {
    // Stored before the host is called, because the answer may come inside that call and would
    // otherwise find the previous callback or none. One callback is held at a time, so a later
    // ShowVideo replaces it.
    actionCallBack = std::move(callback);
    engine::Log("弹出了视频广告!!");
    // A host with a video answers with "GameVideoCallBack" (this build's at once, inside the call).
    if (Call("GameVideo")) return;
    engine::Log("no video to show: the reward comes at once");
    // Running a copy keeps the function alive if the reward itself asks for another video and so
    // assigns actionCallBack.
    if (const std::function<void()> reward = actionCallBack) reward();
}

void AdManager::GameVideoCallBack() {
    if (actionCallBack) actionCallBack();
}

void AdManager::KeFu() {
    engine::Log("联系客服");
    if (!Call("KeFu")) OpenPage(HostPage::Support, "support page");
}

void AdManager::More() {
    engine::Log("更多精彩");
    if (!Call("More")) OpenPage(HostPage::MoreApps, "more-apps page");
}

void AdManager::YinSi() {
    engine::Log("隐私政策");
    if (Call("YinSi")) return;
    // The policy opens directly, without the parental gate that OpenPage puts before support and
    // more apps.
    if (const auto& open = m_Pages[int(HostPage::Policy)]) {
        open();
        return;
    }
    Privacy::ShowBundledText();
}

void AdManager::ShowYuanSheng(bool isSheild) {
    engine::Log("原生广告");
    Call(isSheild ? "ChaPing" : "OnPanelCha");
}

void AdManager::ShowBanner() {
    engine::Log("Banner");
}

// The host is asked to quit first; if it throws, the engine's own quit request takes over, so a
// failing host cannot keep the program running.
void AdManager::QuitGame() {
    engine::Log("the privacy policy was refused: leaving the game");
    try {
        engine::CurrentHost().Quit(0);
    } catch (const std::exception& e) {
        engine::LogWarning(std::string("host quit failed: ") + e.what() + "; leaving anyway");
        engine::RequestQuit(0);
    } catch (...) {
        engine::LogWarning("host quit failed; leaving anyway");
        engine::RequestQuit(0);
    }
}

// The page's value is the index into m_Pages, which has three slots for the values 0 to 2; a new
// HostPage value needs a larger array.
void AdManager::SetPage(HostPage page, std::function<void()> open) {
    m_Pages[int(page)] = std::move(open);
}

void AdManager::OpenPage(HostPage page, const char* what) {
    const std::function<void()> open = m_Pages[int(page)];
    if (!open) {
        engine::Log(std::string("nothing to open: this build has no ") + what);
        return;
    }
    KidLock* gate = KidLock::_Instance;
    if (!gate) {
        // Grown-up pages never open without the gate.
        engine::LogWarning(std::string("the ") + what +
                           " needs the parental gate, and this scene has none: nothing opens");
        return;
    }
    gate->SetAccessGrantedDelegate(open);
    // Clears any denied handler set by an earlier user of the gate. Both delegates are in place
    // before InitLock starts the check.
    gate->SetAccessDeniedDelegate({});
    gate->InitLock();
}

// An address set explicitly wins; otherwise the path is appended to the server base as it stands.
// The paths begin with a slash, so the base should not end with one. An empty result tells the
// callers to send nothing.
std::string AdManager::Endpoint(const std::string& set, const char* path) const {
    if (!set.empty()) return set;
    const std::string base = engine::ServerBase();
    return base.empty() ? std::string() : base + path;
}

// The order matters: the switch answer is applied to the shield value the lookup left behind. The
// lookup runs its continuation on failure too, so the switch service is still asked then.
void AdManager::RefreshShield() {
    const std::weak_ptr<int> alive = m_Alive;
    GetUrlText([this, alive] {
        if (!alive.expired()) GetSwitchText();
    });
}

// Each failure here, whether no address, no world, a failed request or an unreadable answer, turns
// the shield on even if it was off before. Without an address or world, next runs inside this
// call; otherwise it runs once the request has ended.
void AdManager::GetUrlText(std::function<void()> next) {
    const std::string url = Endpoint(m_LookupUrl, kLookupPath);
    engine::World* world = engine::World::Current();
    if (url.empty() || !world) {
        engine::Log("region shield: no location service is set; the shield stays on");
        ShieldAddress = true;
        if (next) next();
        return;
    }
    auto def = engine::HttpRequestDef::Get(url);
    def.timeoutSeconds = kLookupTimeoutSeconds;
    const std::weak_ptr<int> alive = m_Alive;
    engine::HttpModule::Of(*world).Send(
        std::move(def), nullptr, [this, alive, next](const engine::HttpRequest& r) {
            // The callback holds a plain this pointer, so this check has to come before any member
            // is touched. With the bridge gone, next is dropped as well.
            if (alive.expired()) return;
            if (!r.Succeeded()) {
                engine::Log("region shield: the location service could not be asked (" + r.Error() +
                            "); the shield stays on");
                ShieldAddress = true;
            } else {
                GetjsonText = r.BodyText();
                std::string why;
                if (auto answer = ParseLocationAnswer(GetjsonText, &why)) {
                    bool listed = false;
                    ShieldAddress = ShieldAfterLocation(ShieldAddress, *answer, &listed);
                    if (listed) engine::Log("当前处于屏蔽区域内");
                } else {
                    engine::LogWarning("region shield: the location answer is unusable (" + why +
                                       "); the shield stays on");
                    ShieldAddress = true;
                }
            }
            if (next) next();
        });
}

// Unlike the lookup, a failure here leaves ShieldAddress alone, so the lookup's result stands. A
// readable answer replaces the lookup's text in GetjsonText, which holds only the latest response.
void AdManager::GetSwitchText() {
    const std::string url = Endpoint(postUrl, kSwitchPath);
    engine::World* world = engine::World::Current();
    if (url.empty() || !world) {
        engine::Log("region shield: no switch service is set; the shield keeps its value");
        return;
    }
    auto def = engine::HttpRequestDef::PostForm(
        url, {{productId, ProductNumber}, {channelId, kChannel}, {belonging_province, ""}});
    def.timeoutSeconds = kSwitchTimeoutSeconds;
    const std::weak_ptr<int> alive = m_Alive;
    engine::HttpModule::Of(*world).Send(std::move(def), nullptr, [this, alive](const engine::HttpRequest& r) {
        if (alive.expired()) return;
        if (!r.Succeeded()) {
            engine::Log("region shield: the switch service could not be asked (" + r.Error() +
                        "); the shield keeps its value");
            return;
        }
        GetjsonText = r.BodyText();
        std::string why;
        if (auto answer = ParseSwitchAnswer(GetjsonText, &why))
            ShieldAddress = ShieldAfterSwitch(ShieldAddress, *answer);
        else
            engine::LogWarning("region shield: the switch answer is unusable (" + why +
                               "); the shield keeps its value");
    });
}

} // namespace kivo
