#pragma once
// The more-apps page and its icon: the publisher's other games, shown from the stored more-apps content
// (or, until a deployment has served some, from the small seed shipped with the game). The page opens
// behind the parental gate and slides in like the grown-ups page; every store or video link goes
// through the gate again and opens in the browser (web links only). This build plays no video itself.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/frontend/grown_ups.h"
#include "game/services/content_owners.h"

namespace kivo {

/// One list entry's parts (on the entry template, so every clone carries its own).
class MoreAppsButton : public engine::Component {
public:
    engine::Ref<engine::Text> m_AppName, m_Description;
    /// The icon also carries a button.
    engine::Ref<engine::UIImage> m_Icon;
    /// The open button has a child "Text".
    engine::Ref<engine::Button> m_Open, m_WatchVideo;

    void Fields(engine::FieldVisitor& v) override;
};

/// A picture of the shipped seed, by the name the document's picture would be stored under.
struct SeedPicture {
    std::string m_Name;
    engine::AssetRef<engine::Sprite> m_Sprite;
    void Fields(engine::FieldVisitor& v);
};

/// The page, on its root object; it is also the owner of the "MoreAppsInfo" content.
class MoreAppsIOS : public MoreAppsBase {
public:
    static inline MoreAppsIOS* m_Instance = nullptr;
    /// Canvas height the slide distance is measured in.
    static constexpr float kCanvasHeight = 700;
    /// Seconds after a set-up before the list is measured and the preloader goes.
    static constexpr float kLayoutDelay = 1;
    /// Height of one list entry and the margins around the list, canvas units.
    static constexpr float kEntryHeight = 150;
    static constexpr float kListMargin = 40;
    /// The video service's watch page: the video id goes into its "v" query value.
    static constexpr const char* kWatchPage = "https://www.youtube.com/watch";

    engine::Ref<engine::SceneObject> m_Preloader, m_Loading;
    engine::Ref<engine::UIImage> m_MainBannerImage, m_MainBannerIcon;
    engine::Ref<engine::Text> m_MainBannerName, m_MainBannerDescription;
    engine::Ref<engine::Button> m_MainBannerButton, m_MainBannerVideoButton;
    /// The (inactive) entry template, and the parent its clones go under.
    engine::Ref<engine::SceneObject> m_BannerReference;
    engine::Ref<engine::RectTransform> m_BannerParent, m_Footer, m_ScrollContent;
    /// Found at start: "UI/Panel" (with its slide tween) and "Camera".
    engine::Ref<engine::SceneObject> m_Dialog;
    engine::Ref<engine::Camera> m_Camera;

    /// The shipped seed: its document ("text/..."), the version a stored set must reach to replace it,
    /// and its pictures. No document: no seed.
    engine::AssetRef<TextAsset> m_SeedDocument;
    int m_SeedVersion = 0;
    std::vector<SeedPicture> m_SeedPictures;

    /// What is shown comes from the seed (true) or from the stored set.
    bool m_UseLocal = false;
    bool m_RequestedLoading = false;
    bool m_IsOpened = false;
    bool m_AppsLoaded = false;

    void Fields(engine::FieldVisitor& v) override;

    /// Opens the page; with nothing to show yet, with its preloader.
    void OpenStore();
    /// Slides the page in (true) or out (false).
    void ShowDialog(bool value);
    void CloseDialog() { ShowDialog(false); }
    /// Builds the page from the stored set, or from the seed when the set is missing, older or broken.
    void Setup() override;
    /// The watch-page address of a video id (the id percent-encoded).
    static std::string WatchPageUrl(const std::string& videoId);

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    using PictureSource = std::function<std::shared_ptr<engine::Sprite>(const std::string& name)>;
    /// All or nothing: false (and nothing shown) when a picture is missing.
    bool Build(const MoreAppsInfo& doc, const PictureSource& pictures, const std::string& from);
    bool SetupSeed();
    void Clear();
    void SetupMainButton(const MoreAppsInfo& doc, std::shared_ptr<engine::Sprite> image,
                         std::shared_ptr<engine::Sprite> icon);
    void SetupButton(size_t index, const ClickBanner& app, std::shared_ptr<engine::Sprite> icon);
    /// `link` when it is a web link; else "" with one warning naming the app.
    static std::string StoreLink(const std::string& link, const std::string& appName);
    /// The store action: through the gate, then the link in the browser. A link that is not a web link
    /// (StoreLink gave "") switches the button off.
    void SetButtonEvent(engine::Button* button, const std::string& link, const std::string& appName);
    /// The video action: hidden without an id; else through the gate, then the watch page.
    void SetVideoButtonEvent(engine::Button* button, const std::string& videoId, const std::string& appName);
    void ThroughGate(const std::string& what, std::function<void()> granted);
    engine::Routine Layout();
};

/// The title's more-apps button: shows the stored icon (its own "MoreAppsIconInfo" copy) when there is
/// one, else keeps its own picture, and asks the bridge for the more-apps page when pressed.
class MoreAppsIcon : public MoreAppsIconBase {
public:
    engine::Ref<engine::Button> m_Button;
    engine::Ref<engine::UIImage> m_Sprite;
    engine::Ref<MoreAppsIOS> m_MoreAppsWindow;

    void Fields(engine::FieldVisitor& v) override;
    /// The click action: the page through the bridge (the host's screen, else ours behind the gate).
    void OpenStore();
    void Setup() override;

protected:
    void Start() override;
};

} // namespace kivo
