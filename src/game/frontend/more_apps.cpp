/*
 * Fills and shows the page that offers other apps, and the icon that leads to it. The content
 * comes from a stored document or from a seed in the scene; Build takes either one together with a
 * function that finds its pictures, checks that the pictures are complete and then fills the
 * banner and the list. A delayed Layout sizes the scroll area and removes the preloader. Store and
 * video buttons go through the parental gate before an address is opened. One page at a time is
 * registered with AdManager, which the icon calls instead of the page itself.
 */
#include "game/frontend/more_apps.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/net/url.h"
#include "engine/platform/url_opener.h"
#include "engine/scene/instantiate.h"
#include "engine/tween/tween_ui.h"
#include "game/core/scene_paths.h"
#include "game/frontend/parental_gate.h"
#include "game/services/ad_manager.h"

namespace kivo {

KIVO_COMPONENT(MoreAppsButton);
KIVO_COMPONENT(MoreAppsIOS);
KIVO_COMPONENT(MoreAppsIcon);

namespace {

// A missing texture gives a null sprite. Build counts that as a missing picture, and MoreAppsIcon
// takes it as the sign to keep its own image.
std::shared_ptr<engine::Sprite> WholeSprite(const std::string& name,
                                            std::shared_ptr<engine::Texture2D> texture) {
    if (!texture) return nullptr;
    return engine::Sprite::Create(name, std::move(texture));
}

void SetChildText(engine::Component* button, const std::string& value) {
    if (!button) return;
    if (engine::SceneObject* label = FindChildOnce(button->Owner(), "Text"))
        if (auto* text = label->GetComponent<engine::Text>()) text->SetText(value);
}

} // namespace

void MoreAppsButton::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_AppName);
    KIVO_FIELD(v, m_Description);
    KIVO_FIELD(v, m_Icon);
    KIVO_FIELD(v, m_Open);
    KIVO_FIELD(v, m_WatchVideo);
}

void SeedPicture::Fields(engine::FieldVisitor& v) {
    KIVO_FIELD(v, m_Name);
    KIVO_FIELD(v, m_Sprite);
}

// ---- the page ---------------------------------------------------------------------------------------

void MoreAppsIOS::Fields(engine::FieldVisitor& v) {
    MoreAppsBase::Fields(v);
    KIVO_FIELD(v, m_Preloader);
    KIVO_FIELD(v, m_Loading);
    KIVO_FIELD(v, m_MainBannerImage);
    KIVO_FIELD(v, m_MainBannerIcon);
    KIVO_FIELD(v, m_MainBannerName);
    KIVO_FIELD(v, m_MainBannerDescription);
    KIVO_FIELD(v, m_MainBannerButton);
    KIVO_FIELD(v, m_MainBannerVideoButton);
    KIVO_FIELD(v, m_BannerReference);
    KIVO_FIELD(v, m_BannerParent);
    KIVO_FIELD(v, m_Footer);
    KIVO_FIELD(v, m_ScrollContent);
    KIVO_FIELD(v, m_SeedDocument);
    KIVO_FIELD(v, m_SeedVersion);
    KIVO_FIELD(v, m_SeedPictures);
    KIVO_FIELD(v, m_UseLocal);
    KIVO_FIELD(v, m_RequestedLoading);
    KIVO_FIELD(v, m_IsOpened);
    KIVO_FIELD(v, m_AppsLoaded);
}

void MoreAppsIOS::OnCreate() {
    MoreAppsBase::OnCreate();
    // A second page leaves before it registers anything, so the first keeps its place in
    // m_Instance and in AdManager.
    if (m_Instance && m_Instance != this) {
        engine::LogWarning("MoreAppsIOS on '" + Owner()->Path() +
                           "': there is a page already; this one goes");
        engine::Destroy(Owner());
        return;
    }
    m_Instance = this;
    engine::SceneObject* root = Owner();
    m_Camera = FindChildComponentOnce<engine::Camera>(root, "Camera", "Camera");
    m_Dialog = FindChildOnce(root, "UI/Panel");
    const engine::Ref<MoreAppsIOS> self(this);
    if (engine::SceneObject* panel = m_Dialog.Get())
        if (auto* back = FindChildComponentOnce<engine::Button>(panel, "Back", "Button"))
            back->OnClick().AddListener([self] {
                if (MoreAppsIOS* page = self.Get()) page->CloseDialog();
            });
    // The bridge's "more games" opens this page (behind the gate) when the host has no screen for it.
    AdManager::instance().SetPage(HostPage::MoreApps, [self] {
        if (MoreAppsIOS* page = self.Get()) page->OpenStore();
    });
}

void MoreAppsIOS::Start() {
    if (m_Instance != this) return; // a second page, going at the end of this frame
    MoreAppsBase::Start();          // shows the stored set, if there is one
    // Falls back to the seed when the base's Start has not led to a finished build.
    if (!m_AppsLoaded) SetupSeed();
}

void MoreAppsIOS::OnDestroy() {
    // A rejected second page also comes through here and must not remove the registration of the
    // page that stays.
    if (m_Instance == this) {
        m_Instance = nullptr;
        AdManager::instance().SetPage(HostPage::MoreApps, {});
    }
    MoreAppsBase::OnDestroy();
}

// Chooses between the stored set and the seed by version. With a stored version 3 and a seed
// version 5 the seed is tried first, and the stored set still gets its turn if the seed fails.
// With equal versions the stored set wins.
void MoreAppsIOS::Setup() {
    if (!m_Document) return;
    // Text that does not start with a number reads as 0, so a missing version loses to a seed
    // version of 1 or more.
    const int stored = std::atoi(GetCachedVersion().c_str());
    if (stored < m_SeedVersion && SetupSeed()) return;
    // A picture's file is its name plus ".png", so "Main" is read from "Main.png". Capturing this
    // is enough, as the function is used only during the Build call.
    const PictureSource pictures = [this](const std::string& name) {
        return WholeSprite(name, LoadPersistentImage(name + ".png"));
    };
    if (Build(*m_Document, pictures, "the stored set")) {
        m_UseLocal = false;
        return;
    }
    // A stored set with a picture gone: the seed is better than an empty page.
    SetupSeed();
}

// Returns true only when the page was filled from the seed. A missing or unreadable document
// returns before Build and leaves the page as it was; a missing picture fails inside Build, which
// has cleared the page by then.
bool MoreAppsIOS::SetupSeed() {
    const TextAsset* text = m_SeedDocument.Get();
    if (!text) return false;
    if (!text->m_Error.empty()) return false; // the loader said why
    MoreAppsInfo seed;
    try {
        seed = ReadJson<MoreAppsInfo>(text->m_Text);
    } catch (const std::exception& e) {
        engine::LogWarning("MoreAppsIOS: the seed \"" + text->m_File + "\" does not read (" + e.what() + ")");
        return false;
    }
    const PictureSource pictures = [this](const std::string& name) -> std::shared_ptr<engine::Sprite> {
        // An entry with the right name but no sprite is passed over, so a later entry of the same
        // name can still match.
        for (const SeedPicture& p : m_SeedPictures)
            if (p.m_Name == name && !p.m_Sprite.Empty()) return p.m_Sprite.Shared();
        return nullptr;
    };
    if (!Build(seed, pictures, "the seed \"" + text->m_File + "\"")) return false;
    // Set only after a successful build, so the flag tells where the content on show came from.
    m_UseLocal = true;
    return true;
}

// Gathers all the pictures before touching the banner or creating an entry. Two apps "A" and "B"
// need four: "Main", "MainIcon", "A" and "B". The old list is cleared first, so a failed build
// leaves no list.
bool MoreAppsIOS::Build(const MoreAppsInfo& doc, const PictureSource& pictures, const std::string& from) {
    Clear();
    std::vector<std::string> missing;
    // Notes a missing name and carries on, so that one warning lists them all.
    auto need = [&](const std::string& name) {
        std::shared_ptr<engine::Sprite> s = pictures(name);
        if (!s) missing.push_back("\"" + name + "\"");
        return s;
    };
    std::shared_ptr<engine::Sprite> image = need("Main");
    std::shared_ptr<engine::Sprite> icon = need("MainIcon");
    // A document without an app list counts as one with an empty list: the banner is still filled.
    const std::vector<ClickBanner> apps = doc.AppList.value_or(std::vector<ClickBanner>{});
    // Runs parallel to apps: icons[i] belongs to apps[i], which the loop that creates the entries
    // relies on.
    std::vector<std::shared_ptr<engine::Sprite>> icons;
    for (const ClickBanner& app : apps)
        icons.push_back(need(app.Name));
    if (!missing.empty()) {
        // All or nothing: half a page would offer links beside empty boxes.
        std::string names;
        for (const std::string& n : missing)
            names += (names.empty() ? "" : ", ") + n;
        engine::LogWarning("MoreAppsIOS: " + from + " has no picture " + names + "; the page shows nothing");
        // With the page already open, the content still counts as awaited.
        if (m_IsOpened) m_RequestedLoading = true;
        return false;
    }
    SetupMainButton(doc, image, icon);
    for (size_t i = 0; i < apps.size(); ++i)
        SetupButton(i, apps[i], icons[i]);
    StartRoutine(Layout());
    engine::Log("Load OK " + ToString());
    m_AppsLoaded = true;
    return true;
}

void MoreAppsIOS::Clear() {
    m_AppsLoaded = false;
    if (engine::RectTransform* parent = m_BannerParent.Get()) {
        engine::SceneObject* box = parent->Owner();
        // The template sits among the entries and must survive, as SetupButton copies it.
        // Destroyed objects go at the end of the frame, so the count and the indices hold during
        // this loop.
        for (int i = 0; i < box->ChildCount(); ++i)
            if (box->Child(i) != m_BannerReference.Get()) engine::Destroy(box->Child(i));
    }
}

void MoreAppsIOS::SetupMainButton(const MoreAppsInfo& doc, std::shared_ptr<engine::Sprite> image,
                                  std::shared_ptr<engine::Sprite> icon) {
    if (engine::UIImage* i = m_MainBannerImage.Get()) i->SetSprite(std::move(image));
    if (engine::UIImage* i = m_MainBannerIcon.Get()) i->SetSprite(std::move(icon));
    if (engine::Text* t = m_MainBannerDescription.Get()) t->SetText(doc.MainBannerAppDescription);
    if (engine::Text* t = m_MainBannerName.Get()) t->SetText(doc.MainBannerAppName);
    SetChildText(m_MainBannerButton.Get(), doc.ButtonText);
    // Worked out once for both the button and the icon, so a bad link is logged a single time.
    const std::string link = StoreLink(doc.MainBannerClickUrl, doc.MainBannerAppName);
    SetButtonEvent(m_MainBannerButton.Get(), link, doc.MainBannerAppName);
    engine::UIImage* mainIcon = m_MainBannerIcon.Get();
    SetButtonEvent(mainIcon ? mainIcon->GetComponent<engine::Button>() : nullptr, link,
                   doc.MainBannerAppName);
    SetVideoButtonEvent(m_MainBannerVideoButton.Get(), doc.MainBannerVideoUrl, doc.MainBannerAppName);
}

void MoreAppsIOS::SetupButton(size_t index, const ClickBanner& app, std::shared_ptr<engine::Sprite> icon) {
    const engine::SceneObject* reference = m_BannerReference.Get();
    engine::RectTransform* parent = m_BannerParent.Get();
    if (!reference || !parent) {
        WarnOnce(this, "no template",
                 "MoreAppsIOS on '" + Owner()->Path() +
                     "': m_BannerReference or m_BannerParent is not set; no list");
        return;
    }
    engine::SceneObject* entry = engine::Instantiate(*reference, parent->Owner());
    entry->SetName(app.Name);
    // The template may be switched off in the scene, and Layout counts only active entries.
    entry->SetActive(true);
    // Entries are stacked downwards from half the margin: index 0 sits at -kListMargin / 2 and
    // index 2 two entry heights below that. The x of the template is kept.
    if (auto* rt = entry->GetComponent<engine::RectTransform>())
        rt->SetAnchoredPosition({rt->AnchoredPosition().x, -kListMargin / 2 - float(index) * kEntryHeight});
    auto* parts = entry->GetComponent<MoreAppsButton>();
    if (!parts) {
        WarnOnce(this, "no entry parts",
                 "MoreAppsIOS: the entry template has no MoreAppsButton; entries stay blank");
        return;
    }
    if (engine::Text* t = parts->m_AppName.Get()) t->SetText(app.Name);
    if (engine::Text* t = parts->m_Description.Get()) t->SetText(app.Description);
    engine::UIImage* image = parts->m_Icon.Get();
    if (image) image->SetSprite(std::move(icon));
    SetChildText(parts->m_Open.Get(), app.ButtonText);
    const std::string link = StoreLink(app.ClickUrl, app.Name);
    SetButtonEvent(parts->m_Open.Get(), link, app.Name);
    SetButtonEvent(image ? image->GetComponent<engine::Button>() : nullptr, link, app.Name);
    SetVideoButtonEvent(parts->m_WatchVideo.Get(), app.VideoUrl, app.Name);
}

// Runs `granted` only by way of the gate. With no gate in the scene the link stays closed instead
// of opening unasked.
void MoreAppsIOS::ThroughGate(const std::string& what, std::function<void()> granted) {
    KidLock* gate = KidLock::_Instance;
    if (!gate) {
        WarnOnce(this, "no gate", "MoreAppsIOS: no parental gate in the scene; " + what + " stays closed");
        return;
    }
    gate->SetAccessGrantedDelegate(std::move(granted));
    // Clears a denial action that an earlier user of the shared gate may have left. Both delegates
    // are set before InitLock, so they are in place when the gate comes up.
    gate->SetAccessDeniedDelegate({});
    gate->InitLock();
}

// Returns the link unchanged or an empty string, which makes SetButtonEvent switch the button off.
// The log names only the scheme of a refused link.
std::string MoreAppsIOS::StoreLink(const std::string& link, const std::string& appName) {
    if (engine::IsWebUrl(link)) return link;
    // Store links come from the server: only a web page may leave the game.
    engine::LogWarning("MoreAppsIOS: the store link of \"" + appName + "\" (" +
                       (link.empty() ? std::string("empty") : engine::UrlScheme(link)) +
                       ") is not a web link; its buttons stay off");
    return {};
}

void MoreAppsIOS::SetButtonEvent(engine::Button* button, const std::string& link,
                                 const std::string& appName) {
    if (!button) return;
    // The banner's buttons outlive a rebuild, so their old listeners must go, or one click would
    // also act on the previous link.
    button->OnClick().RemoveAllListeners();
    if (!engine::IsWebUrl(link)) {
        button->SetInteractable(false);
        return;
    }
    // An earlier build with a bad link may have switched this same button off.
    button->SetInteractable(true);
    const engine::Ref<MoreAppsIOS> self(this);
    // Link and name are copied into the callback, since the document they came from may be gone by
    // the time of the click.
    button->OnClick().AddListener([self, link, appName] {
        MoreAppsIOS* page = self.Get();
        if (!page) return;
        page->ThroughGate("the store page", [link, appName] {
            engine::Log("MoreApps: the store page of " + appName + " " + engine::UrlForLog(link));
            engine::OpenUrl(link);
        });
    });
}

// Builds the watch address with the id percent-encoded, so that characters such as & or # cannot
// end the parameter early. The id "a b" becomes "a%20b".
std::string MoreAppsIOS::WatchPageUrl(const std::string& videoId) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = std::string(kWatchPage) + "?v=";
    // Unsigned on purpose: a negative char is not valid for isalnum and would give a negative
    // index into kHex.
    for (const unsigned char c : videoId) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            // The high four bits come first, then the low four: '/' is 0x2F, which gives "2" and
            // "F".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

void MoreAppsIOS::SetVideoButtonEvent(engine::Button* button, const std::string& videoId,
                                      const std::string& appName) {
    if (!button) return;
    button->OnClick().RemoveAllListeners();
    // Without a video the button disappears, while a store button without a usable link stays
    // visible but switched off.
    button->Owner()->SetActive(!videoId.empty());
    if (videoId.empty()) return;
    const engine::Ref<MoreAppsIOS> self(this);
    // The address is made when the button is pressed, not for every entry at start.
    button->OnClick().AddListener([self, videoId, appName] {
        MoreAppsIOS* page = self.Get();
        if (!page) return;
        page->ThroughGate("the video", [videoId, appName] {
            const std::string url = WatchPageUrl(videoId);
            engine::Log("MoreApps: the video of " + appName + " " + engine::UrlForLog(url));
            engine::OpenUrl(url);
        });
    });
}

engine::Routine MoreAppsIOS::Layout() {
    // Entries removed by Clear are still children until the end of the frame; counted at once,
    // they would make the list too tall.
    co_await engine::WaitForSeconds(kLayoutDelay);
    engine::RectTransform* parent = m_BannerParent.Get();
    if (parent) {
        int entries = 0;
        engine::SceneObject* box = parent->Owner();
        for (int i = 0; i < box->ChildCount(); ++i)
            entries += box->Child(i) != m_BannerReference.Get() && box->Child(i)->ActiveSelf();
        // Three active entries give three entry heights plus the margin. The template is not
        // counted.
        const float h = float(entries) * kEntryHeight + kListMargin;
        parent->SetSizeWithCurrentAnchors(engine::RectAxis::Vertical, h);
        const float p = parent->AnchoredPosition().y;
        // p is the list's own y, so p - h lies one list height below it. With p = -400 and h =
        // 1000 the footer goes to -1400 and the content becomes 1400 high plus the footer.
        if (engine::RectTransform* footer = m_Footer.Get()) footer->SetAnchoredPosition({0, p - h});
        if (engine::RectTransform* content = m_ScrollContent.Get()) {
            const float footerHeight = m_Footer ? m_Footer->GetRect().height : 0;
            content->SetSizeWithCurrentAnchors(engine::RectAxis::Vertical, h - p + footerHeight);
        }
    }
    // The preloader stays up until the sizes are set, so the list is not uncovered before it is
    // laid out.
    if (engine::SceneObject* pre = m_Preloader.Get()) pre->SetActive(false);
    m_RequestedLoading = false;
}

void MoreAppsIOS::OpenStore() {
    // With nothing built yet the page opens behind its preloader, which the Layout of a later
    // successful build takes away.
    if (!m_AppsLoaded) {
        if (engine::SceneObject* pre = m_Preloader.Get()) pre->SetActive(true);
        m_RequestedLoading = true;
    }
    ShowDialog(true);
}

void MoreAppsIOS::ShowDialog(bool value) {
    // Set before the tween starts, because onFinished reads it to tell whether the closing still
    // holds.
    m_IsOpened = value;
    engine::SceneObject* panel = m_Dialog.Get();
    // Opening switches the camera and the panel on before the slide. Closing leaves both on until
    // the slide has ended, or nothing would be seen moving.
    if (value) {
        if (engine::Camera* cam = m_Camera.Get()) cam->SetEnabled(true);
        if (panel) panel->SetActive(true);
    }
    // At least 1, so a window without height does not lead to a division by zero.
    const float h = float(std::max(1, engine::Input::ScreenHeight()));
    // The screen width in canvas units, just enough to move the panel out of view. A 1920 by 1080
    // screen gives 16/9 of kCanvasHeight.
    const float away = float(engine::Input::ScreenWidth()) * kCanvasHeight / h;
    auto* tween = panel ? panel->GetComponent<engine::TweenAnchoredPosition>() : nullptr;
    // Without a tween the change is immediate, so closing has to switch off here what onFinished
    // would have switched off.
    if (!tween) {
        if (!value) {
            if (engine::Camera* cam = m_Camera.Get()) cam->SetEnabled(false);
            if (panel) panel->SetActive(false);
        }
        return;
    }
    tween->from = value ? glm::vec3(away, 0, 0) : glm::vec3(0);
    tween->to = value ? glm::vec3(0) : glm::vec3(away, 0, 0);
    const engine::Ref<MoreAppsIOS> self(this);
    tween->onFinished = [self] {
        MoreAppsIOS* page = self.Get();
        if (!page || page->m_IsOpened) return; // an opening that came after this closing wins
        if (engine::Camera* cam = page->m_Camera.Get()) cam->SetEnabled(false);
        if (engine::SceneObject* p = page->m_Dialog.Get()) p->SetActive(false);
    };
    tween->SetDirection(engine::TweenDirection::Forward);
    tween->ResetToBeginning();
    tween->PlayForward();
}

void MoreAppsIOS::Update() {
    if (!m_IsOpened) return;
    // The gate answers the back key itself while it is up.
    if (const KidLock* gate = KidLock::_Instance; gate && gate->m_Opened) return;
    // ShowDialog clears m_IsOpened at once, so a second press during the slide does not start the
    // closing again.
    if (engine::Input::GetKeyDown(engine::Key::Escape) || engine::Input::GetKeyDown(engine::Key::Back))
        ShowDialog(false);
}

// ---- the icon ---------------------------------------------------------------------------------------

void MoreAppsIcon::Fields(engine::FieldVisitor& v) {
    MoreAppsIconBase::Fields(v);
    KIVO_FIELD(v, m_Button);
    KIVO_FIELD(v, m_Sprite);
    KIVO_FIELD(v, m_MoreAppsWindow);
}

void MoreAppsIcon::Start() {
    if (engine::Button* button = m_Button.Get())
        button->OnClick().AddListener([self = engine::Ref<MoreAppsIcon>(this)] {
            if (MoreAppsIcon* icon = self.Get()) icon->OpenStore();
        });
    else
        WarnOnce(this, "no button",
                 "MoreAppsIcon on '" + Owner()->Path() + "': m_Button is not set; it opens nothing");
    MoreAppsIconBase::Start();
}

void MoreAppsIcon::OpenStore() {
    // Goes through AdManager, not straight to the page, so the icon takes the same route as the
    // bridge's "more games".
    AdManager::instance().More();
}

void MoreAppsIcon::Setup() {
    std::shared_ptr<engine::Sprite> icon = WholeSprite("MoreAppsIcon", LoadPersistentImage("Icon.png"));
    if (!icon) return; // keeps the button's own picture
    if (engine::UIImage* image = m_Sprite.Get()) image->SetSprite(std::move(icon));
}

} // namespace kivo
