#pragma once
// The kinds of promotional content and their owners: the more-apps document and its icon copy, the
// cross-promotion list and the push banner. Each owner keeps its set (see cached_content.h), loads it at
// start, and downloads a new one when the remote values name another version than the one stored.
// Nothing here shows a page, a video or a notification: the owners only make their content ready.
#include <string>
#include <vector>

#include "engine/platform/deployment.h"
#include "engine/settings/settings_store.h"
#include "game/services/cached_content.h"
#include "game/services/remote_config.h"

namespace kivo {

struct ClickBanner {
    std::string Name, Description, IconUrl, ClickUrl, VideoUrl, ButtonText;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(ClickBanner, Name, Description, IconUrl, ClickUrl, VideoUrl,
                                                ButtonText)
};

struct MoreAppsInfo {
    static constexpr const char* kTypeName = "MoreAppsInfo";
    std::string ImageUrl, MainBannerImageUrl, MainBannerIconUrl, MainBannerClickUrl, MainBannerAppName,
        MainBannerAppDescription, MainBannerVideoUrl, ButtonText, IconBinary, FeaturedText, NewsLetterText,
        RateText, RateUrl;
    /// Absent in the document: nullopt (the more-apps owner then abandons the download).
    std::optional<std::vector<ClickBanner>> AppList;
    friend void from_json(const nlohmann::json& j, MoreAppsInfo& v);
    friend void to_json(nlohmann::json& j, const MoreAppsInfo& v);
};

struct CrossPromoteData {
    std::string VideoUrl, IconURL, BackgroundUrl, DownloadUrl, DownloadUrl_BougthUser, AppName;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(CrossPromoteData, VideoUrl, IconURL, BackgroundUrl,
                                                DownloadUrl, DownloadUrl_BougthUser, AppName)
    bool operator==(const CrossPromoteData&) const = default;
};

struct CrossPromoteDataFinal {
    static constexpr const char* kTypeName = "CrossPromoteDataFinal";
    std::vector<CrossPromoteData> Array;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(CrossPromoteDataFinal, Array)
};

struct PushNotificationInfo {
    static constexpr const char* kTypeName = "PushNotificationInfo";
    std::string ImageUrl, ClickUrl;
    float PosX = 0, PosY = 0, AnchorX = 0, AnchorY = 0, ClosePosX = 0, ClosePosY = 0;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(PushNotificationInfo, ImageUrl, ClickUrl, PosX, PosY, AnchorX,
                                                AnchorY, ClosePosX, ClosePosY)
};

/// The server sends the cross-promotion list as a bare array: it is read, and stored, wrapped as
/// {"Array": ...}; the request cache keeps the bare answer, so a cached one is wrapped once again.
class CrossPromoteJsonRequest : public JsonRequest<CrossPromoteDataFinal> {
public:
    using JsonRequest::JsonRequest;
    void Completed() override;
};

/// What every owner shares: its content key, version key, remote version value and endpoint path.
template <JsonPayload T> class ContentOwner : public UniversalServerAdverts<T> {
public:
    /// Sent with every request (scene values).
    AppInfo m_Info;
    /// The document in use, once one has been loaded.
    std::optional<T> m_Document;

    void Fields(engine::FieldVisitor& v) override {
        UniversalServerAdverts<T>::Fields(v);
        KIVO_FIELD(v, m_Info);
    }

    /// The version of the stored content ("0" when none).
    std::string GetCachedVersion() const {
        return engine::SettingsStore::Instance().GetString(VersionKey(),
                                                           InitRemoteConfigBase::DefualtVersion);
    }
    void SetCachedVersion(const std::string& version) {
        engine::SettingsStore::Instance().SetString(VersionKey(), version);
        engine::SettingsStore::Instance().Save();
    }

    /// The stored document, parsed and set up; an unreadable one is left alone (nothing set up).
    void LoadFromPersistentIfPossible() {
        engine::SettingsStore& store = engine::SettingsStore::Instance();
        if (!store.HasKey(this->m_PrefsKey)) return;
        try {
            m_Document = ReadJson<T>(store.GetString(this->m_PrefsKey));
        } catch (const std::exception& e) {
            engine::LogWarning(this->ToString() + ": the stored " + this->m_PrefsKey + " does not read (" +
                               e.what() + ")");
            return;
        }
        Setup();
    }

    /// Builds what the owner shows from m_Document and the set's pictures. Base: nothing.
    virtual void Setup() {}

    /// The remote values' handler: a version other than the stored one (or nothing stored) downloads.
    virtual void Init(bool newRemoteConfigValues) {
        (void)newRemoteConfigValues;
        const int32_t wanted = InitRemoteConfigBase::Values().GetInt(RemoteVersionName(), 0);
        const std::string version = std::to_string(wanted);
        const bool stored =
            engine::SettingsStore::Instance().HasKey(this->m_PrefsKey) && !this->CurrentFolder().empty();
        if (stored && version == GetCachedVersion()) return;
        if (this->Busy() && version == m_Downloading) return;
        this->DownloadMainJson(version);
    }

    void DownloadedSuccessfull() override { LoadFromPersistentIfPossible(); }

    /// Downloads the document of `version` and its pictures (nothing without a server).
    void DownloadMainJson(const std::string& version) override {
        const std::string url = Endpoint();
        if (url.empty()) return;
        m_Downloading = version;
        auto request = MakeRequest(url, WriteJson(m_Info), version);
        request->Tries = InitRemoteConfigBase::RequestRetryTimes();
        this->SendDocument(std::move(request));
    }

protected:
    virtual std::string VersionKey() const = 0;
    virtual const char* RemoteVersionName() const = 0;
    /// The endpoint's path under the server base.
    virtual const char* EndpointPath() const = 0;

    void Start() override {
        UniversalServerAdverts<T>::Start();
        m_Subscription = InitRemoteConfigBase::m_OnDataFetched.Add([this](bool fresh) { Init(fresh); });
        if (InitRemoteConfigBase::m_DataFetched) Init(false);
    }
    void OnDestroy() override {
        m_Subscription.Reset();
        UniversalServerAdverts<T>::OnDestroy();
    }

    /// The endpoint, or "" when this deployment has no server.
    std::string Endpoint() const {
        const std::string base = engine::ServerBase();
        return base.empty() ? std::string() : base + EndpointPath();
    }
    virtual std::shared_ptr<JsonRequest<T>> MakeRequest(std::string url, std::string ini,
                                                        std::string version) {
        return std::make_shared<JsonRequest<T>>(std::move(url), std::move(ini), std::move(version));
    }
    void WriteWithDocument() override {
        engine::SettingsStore::Instance().SetString(VersionKey(), m_Downloading);
    }
    void LoadStored() override { LoadFromPersistentIfPossible(); }

    std::string m_Downloading;

private:
    RemoteConfigSubscription m_Subscription;
};

/// Opens a link that came in a downloaded document: only through the parental gate, and then only an
/// http or https link, handed to the web-only opener (which logs its scheme and host, never its path or
/// query). Any other link is refused at once, without asking the gate. Nothing opens once `owner` is
/// gone. `what` names the link in log lines. True when the gate was asked.
bool OpenServerLink(const engine::Component* owner, const std::string& url, const std::string& what);

/// The more-apps document and its pictures.
class MoreAppsBase : public ContentOwner<MoreAppsInfo> {
public:
    MoreAppsBase() { m_PrefsKey = "MoreAppsInfo"; }
    bool m_ReceivedRemoteConfigValues = false;
    void Init(bool newRemoteConfigValues) override;
    void RequestPngs(const MoreAppsInfo& objects) override;

protected:
    std::string VersionKey() const override { return "MoreAppsVersion"; }
    const char* RemoteVersionName() const override { return InitRemoteConfigBase::MORE_APPS_VERSION; }
    const char* EndpointPath() const override { return "/MoreAppsV2"; }
};

/// The more-apps icon's own copy of the document; its picture comes inside it, in Base64.
class MoreAppsIconBase : public ContentOwner<MoreAppsInfo> {
public:
    MoreAppsIconBase() { m_PrefsKey = "MoreAppsIconInfo"; }
    void RequestPngs(const MoreAppsInfo& objects) override;

protected:
    std::string VersionKey() const override { return "MoreAppsIconInfoVersion"; }
    const char* RemoteVersionName() const override { return InitRemoteConfigBase::MORE_APPS_ICON_VERSION; }
    const char* EndpointPath() const override { return "/MoreAppsV2"; }
};

/// One ready cross-promotion entry.
struct VideoComponents {
    VideoComponents(std::string name, std::string link, std::string video)
        : m_AppName(std::move(name)), m_Applink(std::move(link)), m_VideoLink(std::move(video)) {}
    std::string m_AppName, m_Applink, m_VideoLink;
    std::shared_ptr<engine::Texture2D> m_Icon, m_Background;
};

class CrossPromoteVideoBase : public ContentOwner<CrossPromoteDataFinal> {
public:
    CrossPromoteVideoBase() { m_PrefsKey = "CrossPromoteInfo"; }
    static constexpr const char* kAdIndexKey = "CrossPromoAdIndex";
    bool m_AdsReady = false;
    bool IsReady() const { return m_AdsReady; }
    void SaveChacheVersion(const std::string& version) { SetCachedVersion(version); }
    void RequestPngs(const CrossPromoteDataFinal& objects) override;

protected:
    std::string VersionKey() const override { return "CrossPromoteVersion"; }
    const char* RemoteVersionName() const override { return InitRemoteConfigBase::CROSS_PROMO_VERSION; }
    const char* EndpointPath() const override { return "/CrossPromote"; }
    std::shared_ptr<JsonRequest<CrossPromoteDataFinal>> MakeRequest(std::string url, std::string ini,
                                                                    std::string version) override;
};

/// The cross-promotion list made ready: every entry with its icon and background, or none.
class CrossPromoteVideo : public CrossPromoteVideoBase {
public:
    static inline CrossPromoteVideo* m_Instance = nullptr;
    std::vector<VideoComponents> m_Components;
    void Setup() override;
    /// Opens entry `index`'s store link through the gate (see OpenServerLink). False when there is no
    /// such entry or the link is refused.
    bool Open(size_t index);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

class PushNotificationsBase : public ContentOwner<PushNotificationInfo> {
public:
    PushNotificationsBase() { m_PrefsKey = "PushNotificationInfo"; }
    void RequestPngs(const PushNotificationInfo& objects) override;

protected:
    std::string VersionKey() const override { return "PushNotificationVesion"; }
    const char* RemoteVersionName() const override { return InitRemoteConfigBase::PUSH_NOTIFICATION_VERSION; }
    const char* EndpointPath() const override { return "/CustomPushNotification"; }
};

/// The push banner made ready: its picture and document; it is not shown in this build.
class CustomPushNotificationOpen : public PushNotificationsBase {
public:
    static inline CustomPushNotificationOpen* m_Instance = nullptr;
    std::shared_ptr<engine::Texture2D> m_BannerImage;
    bool m_FullLoaded = false;
    void Setup() override;
    /// Opens the banner's ClickUrl through the gate (see OpenServerLink). False when the banner is not
    /// loaded or the link is refused.
    bool Open();

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace kivo
