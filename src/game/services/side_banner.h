#pragma once
// The side banner: a panel of promotional cards, one per app (its icon, its name, a store button and a
// window in which its screenshots slide past). The cards come from the stored description
// ("SideBannerInfo") and its pictures under the data folder ("SideBanner/<version>/"); with nothing
// stored, from the bundled description and pictures of the scene. Nothing here downloads.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "engine/tween/tween_ui.h"
#include "engine/ui/button.h"
#include "game/services/cached_content.h"

namespace kivo {

/// One card of the description.
struct BannerInfo {
    std::string AppName;
    std::string IconURL;
    std::vector<std::string> ImageURL;
    std::string Link;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(BannerInfo, AppName, IconURL, ImageURL, Link)
};

/// One built card.
struct BannerComponents {
    BannerComponents(std::string name, std::string link)
        : m_AppName(std::move(name)), m_Applink(std::move(link)) {}
    std::string m_AppName, m_Applink;
    engine::Ref<engine::SceneObject> m_Object;
    std::shared_ptr<engine::Texture2D> m_Icon;
    std::vector<std::shared_ptr<engine::Texture2D>> m_ScreenShots;
    std::vector<engine::Ref<engine::TweenAnchoredPosition>> m_Tweens;
    int32_t m_TweenIndex = 0;
};

class SideBanner : public engine::Component {
public:
    static constexpr const char* kInfoKey = "SideBannerInfo";
    static constexpr const char* kVersionKey = "SideBannerVersion";
    /// The folder of the pictures under the data folder; the version's folder is inside it.
    static constexpr const char* kFolder = "SideBanner";
    /// The card's frame around its first screenshot (canvas units): sides, and name + icon + button.
    static constexpr float kOutlineExtraW = 34, kOutlineExtraH = 182;
    /// Seconds each screenshot shows, and the slide between two.
    static constexpr float kCycleSeconds = 5;
    static constexpr float kSlideSeconds = 0.7f;
    /// Widest the banner gets (canvas units), whatever the screen.
    static constexpr float kMaxWidth = 1920;

    bool m_IsCreated = false;
    AppInfo m_Info;
    /// The card template (inactive): children "Outline", "Outline/AppName", "Outline/Icon",
    /// "Outline/Button", "Mask".
    engine::Ref<engine::SceneObject> m_BannerReference;
    /// The grid that holds the cards, and the panel shown while the banner is open.
    engine::Ref<engine::SceneObject> m_Layout;
    engine::Ref<engine::SceneObject> m_Panel;
    /// Calls Close().
    engine::Ref<engine::Button> m_CloseButton;
    /// Used while nothing is stored: a description whose picture fields name bundled art.
    std::string m_BundledInfo;
    std::vector<BannerInfo> m_BannerInfo;
    std::vector<BannerComponents> m_Components;
    std::string m_SideBannerInfoURL;
    std::string m_JSONData;

    void Fields(engine::FieldVisitor& v) override;

    /// Builds the cards (once), then m_IsCreated.
    engine::Routine StartLoadingBanners(bool useLocal);
    /// Shows the panel: builds the cards first when needed, then lays them out and starts the cycle.
    void Open();
    /// Hides the panel and gives the house controls back (the close button).
    void Close();
    /// Sizes the banner and the grid, activates the cards and starts the screenshot cycle.
    virtual void ShowBanners();
    /// Stops the cycle and gives the house controls back.
    virtual void HideBanners();
    /// One step of the cycle: every card with more than one screenshot slides to its next.
    void CycleOnce();
    /// The store button: the parental gate first; a right answer opens the link when it is a web link.
    void OpenStore(const std::string& appName, const std::string& link);

    std::string GetJSON() const;
    void SaveJSON(const std::string& json);
    std::string GetCachedVersion() const;
    void SetCachedVersion(const std::string& version);
    /// Writes `bytes` as `name` into `folder` (under the data folder; created when needed).
    bool SaveFile(const std::string& folder, std::span<const uint8_t> bytes, const std::string& name);
    /// The folder of the stored pictures: "SideBanner/" + the stored version as a safe name.
    std::string PictureFolder() const;

    /// Builds every card of `infos`; `bundled`: picture fields name bundled art, else stored files.
    void BuildCards(const std::vector<BannerInfo>& infos, bool bundled);
    bool Shown() const { return m_Shown; }

protected:
    void Start() override;
    void OnDisable() override;

private:
    engine::Routine Cycle();
    void LoadLocalBanner();
    std::shared_ptr<engine::Texture2D> LoadPicture(const BannerInfo& info, const std::string& fileName,
                                                   const std::string& bundledName, bool bundled) const;
    void CreateBanner(BannerComponents& card);

    engine::RoutineId m_CycleRoutine = 0;
    bool m_Shown = false;
    bool m_Loading = false;
};

} // namespace kivo
