/*
 * Connects downloaded documents to what the game shows: picks the pictures each kind of document
 * needs, turns a stored set into textures and links, and opens those links behind the parental
 * gate. Once a document has arrived, the base's FixedUpdate calls RequestPngs, which must either
 * create m_PngRequests or call Stop; leaving both undone would bring the same call at every step.
 * Picture names given there become file names with ".png" added, and the Setup methods load by
 * those same names, so both sides must change together.
 */
#include "game/services/content_owners.h"

#include "engine/core/registry.h"
#include "engine/platform/url_opener.h"
#include "game/frontend/parental_gate.h"

namespace kivo {

// The more-apps document has one field that may be absent as a whole (AppList), so it reads by hand;
// each text field is named once, from its own token.
#define KIVO_MORE_APPS_TEXTS(X)                                                                              \
    X(ImageUrl)                                                                                              \
    X(MainBannerImageUrl)                                                                                    \
    X(MainBannerIconUrl)                                                                                     \
    X(MainBannerClickUrl)                                                                                    \
    X(MainBannerAppName) X(MainBannerAppDescription) X(MainBannerVideoUrl) X(ButtonText) X(IconBinary)       \
        X(FeaturedText) X(NewsLetterText) X(RateText) X(RateUrl)

// A key that is absent leaves its member as it was, so older or shorter documents still read. A
// key that is present with the wrong type, null included, makes the JSON library throw.
void from_json(const nlohmann::json& j, MoreAppsInfo& v) {
#define KIVO_READ(name)                                                                                      \
    if (auto it = j.find(#name); it != j.end()) it->get_to(v.name);
    // The token serves as both key and member: ImageUrl looks up "ImageUrl" and fills v.ImageUrl.
    // Renaming a member therefore changes the document format.
    KIVO_MORE_APPS_TEXTS(KIVO_READ)
#undef KIVO_READ
    if (auto it = j.find("AppList"); it != j.end()) v.AppList = it->get<std::vector<ClickBanner>>();
}

// AppList is written only when it has a value, so a document without the list reads back without
// it rather than with an empty one.
void to_json(nlohmann::json& j, const MoreAppsInfo& v) {
    j = nlohmann::json::object();
#define KIVO_WRITE(name) j[#name] = v.name;
    KIVO_MORE_APPS_TEXTS(KIVO_WRITE)
#undef KIVO_WRITE
    if (v.AppList) j["AppList"] = *v.AppList;
}

#undef KIVO_MORE_APPS_TEXTS

// The server sends a bare array, while the document type wants an object: the body [1] becomes {
// "Array": [1]}. Data and m_Json take the wrapped form, but the cache gets the body as it came.
// Missing data counts as empty text, which leaves no value after "Array" and so no valid JSON.
void CrossPromoteJsonRequest::Completed() {
    const std::string body = Utf8Text(Data ? std::span<const uint8_t>(*Data) : std::span<const uint8_t>());
    const std::string wrapped = "{ \"Array\": " + body + "}";
    Data = std::vector<uint8_t>(wrapped.begin(), wrapped.end());
    m_T = ReadJson<CrossPromoteDataFinal>(wrapped);
    m_Json = wrapped;
    SaveCache(body);
}

// ---- links from the server -----------------------------------------------------------------------------

bool OpenServerLink(const engine::Component* owner, const std::string& url, const std::string& what) {
    if (!engine::IsWebUrl(url)) {
        // The opener refuses it and logs why, naming the scheme only; the gate is not worth asking.
        engine::OpenUrl(url);
        return false;
    }
    KidLock* gate = KidLock::_Instance;
    if (!gate) {
        engine::LogWarning(what + ": no parental gate in the scene; the link stays closed");
        return false;
    }
    // The answer comes later, when the owner may be gone, so the delegate tests this reference
    // first. It also holds its own copy of the url, since the caller's string may not live that
    // long.
    const engine::Ref<engine::Component> alive(owner);
    gate->SetAccessGrantedDelegate([alive, url] {
        if (alive) engine::OpenUrl(url);
    });
    // Replaces a denial handler left by an earlier use of the shared gate.
    gate->SetAccessDeniedDelegate({});
    gate->InitLock();
    // True means the gate was asked, not that the link was opened.
    return true;
}

// ---- more apps ---------------------------------------------------------------------------------------

void MoreAppsBase::Init(bool newRemoteConfigValues) {
    m_ReceivedRemoteConfigValues = true;
    ContentOwner::Init(newRemoteConfigValues);
}

// A missing list ends the download, but an empty one is accepted and yields just the two banner
// pictures. Those two count towards kMaxPictures: 62 apps make 64 pictures and fit, while 63 make
// 65 and Commit turns the set down.
void MoreAppsBase::RequestPngs(const MoreAppsInfo& objects) {
    if (!objects.AppList) {
        engine::Log("Json not containing applist " + ToString());
        Stop();
        return;
    }
    m_PngRequests.emplace();
    AddPngRequest(objects.MainBannerImageUrl, "Main");
    AddPngRequest(objects.MainBannerIconUrl, "MainIcon");
    for (const ClickBanner& app : *objects.AppList)
        AddPngRequest(app.IconUrl, app.Name);
}

void MoreAppsIconBase::RequestPngs(const MoreAppsInfo& objects) {
    if (objects.IconBinary.empty()) {
        engine::Log("Json no icon " + ToString());
        Stop();
        return;
    }
    std::optional<std::vector<uint8_t>> icon = DecodeBase64(objects.IconBinary);
    // Inline bytes never pass through a picture request, so its size limit has to be applied here.
    if (!icon || icon->size() > kMaxPictureBytes) {
        engine::LogWarning(ToString() + ": \"IconBinary\" is not a Base64 picture; keeping what is stored");
        Stop();
        return;
    }
    // Left empty on purpose: with no request outstanding, the next FixedUpdate finds everything
    // complete and commits the inline icon.
    m_PngRequests.emplace();
    AddPictureBytes("Icon", std::move(*icon));
}

// ---- cross-promotion --------------------------------------------------------------------------------

std::shared_ptr<JsonRequest<CrossPromoteDataFinal>>
CrossPromoteVideoBase::MakeRequest(std::string url, std::string ini, std::string version) {
    // The derived type matters: its Completed wraps the array before parsing.
    return std::make_shared<CrossPromoteJsonRequest>(std::move(url), std::move(ini), std::move(version));
}

// Each app costs two pictures, so 32 apps reach the limit of 64 and a 33rd makes Commit refuse the
// whole set.
void CrossPromoteVideoBase::RequestPngs(const CrossPromoteDataFinal& objects) {
    if (objects.Array.empty()) {
        engine::Log("Json no apps " + ToString());
        Stop();
        return;
    }
    m_PngRequests.emplace();
    for (const CrossPromoteData& app : objects.Array) {
        AddPngRequest(app.IconURL, app.AppName + "Icon");
        AddPngRequest(app.BackgroundUrl, app.AppName + "Background");
    }
}

void CrossPromoteVideo::OnCreate() {
    CrossPromoteVideoBase::OnCreate();
    // The first one created holds the slot; later ones leave it alone, and OnDestroy clears it
    // only for the holder.
    if (!m_Instance) m_Instance = this;
}

void CrossPromoteVideo::OnDestroy() {
    if (m_Instance == this) m_Instance = nullptr;
    CrossPromoteVideoBase::OnDestroy();
}

// New entries are built aside, so an early return leaves the earlier entries and m_AdsReady as
// they were.
void CrossPromoteVideo::Setup() {
    if (!m_Document) return;
    std::vector<VideoComponents> entries;
    for (const CrossPromoteData& app : m_Document->Array) {
        VideoComponents entry(app.AppName, app.DownloadUrl, app.VideoUrl);
        entry.m_Icon = LoadPersistentImage(app.AppName + "Icon.png");
        entry.m_Background = LoadPersistentImage(app.AppName + "Background.png");
        if (!entry.m_Icon || !entry.m_Background) return; // all or nothing: the promotion stays not ready
        entries.push_back(std::move(entry));
    }
    for (VideoComponents& old : m_Components) {
        // Moved, not copied: Retire hands pixels to the worker only when it has the last
        // reference, and a pointer kept here would make that two.
        Retire(std::move(old.m_Icon));
        Retire(std::move(old.m_Background));
    }
    m_Components = std::move(entries);
    m_AdsReady = true;
    engine::Log("LOAD OK " + ToString());
}

bool CrossPromoteVideo::Open(size_t index) {
    if (index >= m_Components.size()) return false;
    // The entry by its place: its name is server text, which stays out of the log.
    return OpenServerLink(this, m_Components[index].m_Applink,
                          ToString() + ": the store link of entry " + std::to_string(index));
}

// ---- push banner ------------------------------------------------------------------------------------

void PushNotificationsBase::RequestPngs(const PushNotificationInfo& objects) {
    if (objects.ImageUrl.empty()) {
        engine::Log("Json null " + ToString());
        Stop();
        return;
    }
    m_PngRequests.emplace();
    AddPngRequest(objects.ImageUrl, "PushBanner");
}

void CustomPushNotificationOpen::OnCreate() {
    PushNotificationsBase::OnCreate();
    if (!m_Instance) m_Instance = this;
}

void CustomPushNotificationOpen::OnDestroy() {
    if (m_Instance == this) m_Instance = nullptr;
    PushNotificationsBase::OnDestroy();
}

// Here the old banner goes before the new one is loaded, so a failed load leaves no image and
// m_FullLoaded false, and Open then refuses.
void CustomPushNotificationOpen::Setup() {
    Retire(std::move(m_BannerImage));
    m_BannerImage = LoadPersistentImage("PushBanner.png");
    m_FullLoaded = m_Document && m_BannerImage;
}

bool CustomPushNotificationOpen::Open() {
    if (!m_FullLoaded || !m_Document) return false;
    return OpenServerLink(this, m_Document->ClickUrl, ToString() + ": the banner link");
}

KIVO_COMPONENT(MoreAppsBase);
KIVO_COMPONENT(MoreAppsIconBase);
KIVO_COMPONENT(CrossPromoteVideo);
KIVO_COMPONENT(CustomPushNotificationOpen);

} // namespace kivo
