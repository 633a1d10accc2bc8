/*
 * Builds promotional cards from a stored or bundled JSON description and slides their screenshots
 * past on a timer. Open shows the panel and, until the cards exist, goes through
 * StartLoadingBanners, which parses the description, loads the pictures and clones the template
 * for each usable card; ShowBanners then sizes the layout and starts the cycle routine.
 * m_IsCreated and m_Loading guard against building twice. m_Shown records whether the banner is
 * open, so a load that finishes after Close shows nothing.
 */
#include "game/services/side_banner.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/url_opener.h"
#include "engine/platform/user_files.h"
#include "engine/scene/instantiate.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ads/ad_panels.h"
#include "game/core/scene_paths.h"
#include "game/frontend/parental_gate.h"
#include "game/services/json_helper.h"
#include "game/services/remote_config.h"

namespace kivo {

KIVO_COMPONENT(SideBanner);

void SideBanner::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Info);
    KIVO_FIELD(v, m_BannerReference);
    KIVO_FIELD(v, m_Layout);
    KIVO_FIELD(v, m_Panel);
    KIVO_FIELD(v, m_CloseButton);
    KIVO_FIELD(v, m_BundledInfo);
    KIVO_FIELD(v, m_SideBannerInfoURL);
}

void SideBanner::Start() {
    if (engine::Button* close = m_CloseButton.Get()) {
        // The listener holds a Ref instead of this, so a click after the banner is gone finds null
        // and does nothing.
        const engine::Ref<SideBanner> self(this);
        close->OnClick().AddListener([self] {
            if (SideBanner* banner = self.Get()) banner->Close();
        });
    }
}

// ---- stored content ---------------------------------------------------------------------------------

std::string SideBanner::GetJSON() const {
    return engine::SettingsStore::Instance().GetString(kInfoKey);
}

void SideBanner::SaveJSON(const std::string& json) {
    engine::SettingsStore::Instance().SetString(kInfoKey, json);
    engine::SettingsStore::Instance().Save();
}

std::string SideBanner::GetCachedVersion() const {
    return engine::SettingsStore::Instance().GetString(kVersionKey, InitRemoteConfigBase::DefualtVersion);
}

// This also moves PictureFolder, which is derived from the stored version: pictures saved under
// the earlier version are no longer looked up.
void SideBanner::SetCachedVersion(const std::string& version) {
    engine::SettingsStore::Instance().SetString(kVersionKey, version);
    engine::SettingsStore::Instance().Save();
}

std::string SideBanner::PictureFolder() const {
    // The version is stored text: it becomes one safe folder name, never a path of its own.
    return std::string(kFolder) + "/" + engine::SafeFileName(GetCachedVersion());
}

// A failed write is logged and reported as false, not thrown.
bool SideBanner::SaveFile(const std::string& folder, std::span<const uint8_t> bytes,
                          const std::string& name) {
    std::string error;
    if (engine::WriteUserFile(folder, name, bytes, &error)) return true;
    engine::LogWarning("SideBanner: could not write '" + name + "' (" + error + ")");
    return false;
}

// ---- building the cards -----------------------------------------------------------------------------

engine::Routine SideBanner::StartLoadingBanners(bool useLocal) {
    if (m_IsCreated || m_Loading) co_return;
    // Set before the first co_await, so a second call made while this one is suspended returns at
    // the check above.
    m_Loading = true;
    const std::string stored = GetJSON();
    if (useLocal && !stored.empty()) {
        LoadLocalBanner();
    } else {
        co_await engine::NextFrame(); // the download of this build: nothing to fetch
        // Bundled cards are built only when nothing is stored. A stored description that fails to
        // parse does not fall back to them.
        if (stored.empty() && !m_BundledInfo.empty()) {
            try {
                BuildCards(JsonHelper::getJsonArray<BannerInfo>(m_BundledInfo), true);
            } catch (const JsonReadError& e) {
                engine::LogWarning("SideBanner on '" + Owner()->Path() + "': m_BundledInfo does not read (" +
                                   e.what() + ")");
            }
        }
    }
    co_await engine::NextFrame();
    m_Loading = false;
    // Set even when no card could be built, so a description that does not read is not parsed
    // again at each Open.
    m_IsCreated = true;
}

void SideBanner::LoadLocalBanner() {
    try {
        m_BannerInfo = JsonHelper::getJsonArray<BannerInfo>(GetJSON());
    } catch (const JsonReadError& e) {
        engine::LogWarning(std::string("SideBanner: the stored \"") + kInfoKey + "\" does not read (" +
                           e.what() + "); no cards");
        // The failed parse never reached the assignment, so an earlier list would otherwise
        // remain.
        m_BannerInfo.clear();
        return;
    }
    BuildCards(m_BannerInfo, false);
}

// Returns null for a picture that cannot be used, and BuildCards decides what that means for the
// card. A missing stored file is passed over silently; one that exists but cannot be read is
// logged.
std::shared_ptr<engine::Texture2D> SideBanner::LoadPicture(const BannerInfo& info,
                                                           const std::string& fileName,
                                                           const std::string& bundledName,
                                                           bool bundled) const {
    (void)info;
    std::shared_ptr<engine::Texture2D> tex;
    if (bundled) {
        if (bundledName.empty()) return nullptr;
        tex = engine::Texture2D::Load(bundledName);
    } else {
        // File names are made of server names: UserFilePath reduces them to one safe name.
        const std::string folder = PictureFolder();
        if (!engine::UserFileExists(folder, fileName)) return nullptr;
        std::string error;
        auto bytes = engine::ReadUserFile(folder, fileName, &error);
        if (!bytes) {
            engine::LogWarning("SideBanner: '" + fileName + "' does not read (" + error + ")");
            return nullptr;
        }
        tex = engine::Texture2D::FromEncoded(fileName, *bytes, "side banner picture '" + fileName + "'");
    }
    // A placeholder counts as missing, so the card is judged on real pictures only.
    if (!tex || tex->IsPlaceholder()) return nullptr;
    tex->SetFilter(engine::TextureFilter::Linear);
    return tex;
}

void SideBanner::BuildCards(const std::vector<BannerInfo>& infos, bool bundled) {
    for (const BannerInfo& info : infos) {
        BannerComponents card(info.AppName, info.Link);
        // Stored pictures are found by app name; IconURL and ImageURL serve as picture names only
        // for bundled cards.
        card.m_Icon = LoadPicture(info, info.AppName + ".png", info.IconURL, bundled);
        for (const std::string& url : info.ImageURL) {
            // The number is the count of screenshots loaded so far: for an app "Zoo" the first
            // file is Zoo0.png and, once that has loaded, the next is Zoo1.png.
            const std::string file = info.AppName + std::to_string(card.m_ScreenShots.size()) + ".png";
            if (auto shot = LoadPicture(info, file, url, bundled))
                card.m_ScreenShots.push_back(std::move(shot));
        }
        // A card is laid out from its first screenshot and signed with its icon: without either it
        // cannot be shown, and the others still are.
        if (!card.m_Icon) {
            engine::LogWarning("SideBanner: card '" + info.AppName + "' has no icon; skipped");
            continue;
        }
        if (card.m_ScreenShots.empty()) {
            engine::LogWarning("SideBanner: card '" + info.AppName + "' has no screenshot; skipped");
            continue;
        }
        // Stored before CreateBanner, which fills m_Object and m_Tweens in the vector's own
        // element. That reference must not be kept past the call, since a later push_back may move
        // the cards.
        m_Components.push_back(std::move(card));
        CreateBanner(m_Components.back());
    }
}

void SideBanner::CreateBanner(BannerComponents& card) {
    engine::SceneObject* ref = m_BannerReference.Get();
    engine::SceneObject* layout = m_Layout.Get();
    // Without a template the card stays in m_Components with no object and no tweens; ShowBanners
    // and CycleOnce both allow for that.
    if (!ref || !layout) {
        WarnOnce(this, "no template",
                 "SideBanner on '" + Owner()->Path() +
                     "': m_BannerReference or m_Layout is not set; cards are not shown");
        return;
    }
    // front() relies on BuildCards having dropped cards without screenshots. The first screenshot
    // sets the size for the whole card: 400 x 300 gives a 400 x 300 mask and a 434 x 482 outline.
    const float w = static_cast<float>(card.m_ScreenShots.front()->Width());
    const float h = static_cast<float>(card.m_ScreenShots.front()->Height());
    engine::SceneObject* o = engine::Instantiate(*ref, layout);
    if (!o) return;
    o->SetName(engine::SafeFileName(card.m_AppName)); // a path part: no separators
    card.m_Object = o;
    if (engine::SceneObject* outline = FindChildOnce(o, "Outline"))
        engine::RectTransform::Of(outline)->SetSizeDelta({w + kOutlineExtraW, h + kOutlineExtraH});
    engine::SceneObject* mask = FindChildOnce(o, "Mask");
    if (mask) engine::RectTransform::Of(mask)->SetSizeDelta({w, h});
    // Without a "Mask" child no screenshots or tweens are made, and the cycle passes the card by.
    for (size_t i = 0; mask && i < card.m_ScreenShots.size(); ++i) {
        engine::SceneObject* shot = GetWorld()->CreateObject("Screenshot" + std::to_string(i), mask);
        engine::RectTransform* rt = engine::RectTransform::Of(shot);
        rt->SetSizeDelta({w, h});
        // Only the first shows; the others wait right of the window for their turn.
        rt->SetAnchoredPosition({i == 0 ? 0.0f : w, 0.0f});
        auto* image = shot->AddComponent<engine::UIImage>();
        image->SetRaycastTarget(false);
        image->SetSprite(
            engine::Sprite::Create(card.m_AppName + " " + std::to_string(i), card.m_ScreenShots[i]));
        auto* tween = shot->AddComponent<engine::TweenAnchoredPosition>();
        tween->duration = kSlideSeconds;
        tween->method = engine::TweenMethod::EaseOut;
        // Both ends are the resting position and the tween starts disabled, so nothing moves until
        // CycleOnce sets real ends and plays it.
        tween->from = tween->to = {rt->AnchoredPosition(), 0};
        tween->SetEnabled(false);
        // Added in screenshot order, so m_TweenIndex is also the index of the screenshot on view.
        card.m_Tweens.emplace_back(tween);
    }
    if (auto* name = FindChildComponentOnce<engine::Text>(o, "Outline/AppName", "Text"))
        name->SetText(card.m_AppName);
    if (auto* icon = FindChildComponentOnce<engine::UIImage>(o, "Outline/Icon", "UIImage"))
        icon->SetSprite(engine::Sprite::Create(card.m_AppName + " icon", card.m_Icon));
    if (auto* button = FindChildComponentOnce<engine::Button>(o, "Outline/Button", "Button")) {
        const engine::Ref<SideBanner> self(this);
        // Name and link are copied because card refers to a vector element that can move as more
        // cards are added.
        button->OnClick().AddListener([self, name = card.m_AppName, link = card.m_Applink] {
            if (SideBanner* banner = self.Get()) banner->OpenStore(name, link);
        });
    }
}

// ---- showing ----------------------------------------------------------------------------------------

void SideBanner::Open() {
    // Set before loading starts, since the routine below checks it when the load is done.
    m_Shown = true;
    if (engine::SceneObject* panel = m_Panel.Get()) panel->SetActive(true);
    if (m_IsCreated) {
        ShowBanners();
        return;
    }
    const engine::Ref<SideBanner> self(this);
    // The Ref is a parameter, not a capture: parameters are copied into the coroutine's frame,
    // while captures would die with this temporary lambda at the first suspension. It is resolved
    // again after the wait because the banner may have been destroyed or closed meanwhile.
    StartRoutine([](engine::Ref<SideBanner> self) -> engine::Routine {
        if (SideBanner* b = self.Get()) co_await b->StartLoadingBanners(true);
        if (SideBanner* b = self.Get())
            if (b->m_Shown) b->ShowBanners();
    }(self));
}

void SideBanner::Close() {
    // Cleared before the panel is switched off: should that disable this component too, OnDisable
    // returns at once and HideBanners does the cleanup.
    m_Shown = false;
    if (engine::SceneObject* panel = m_Panel.Get()) panel->SetActive(false);
    HideBanners();
}

void SideBanner::ShowBanners() {
    engine::RectTransform* rt = engine::RectTransform::Of(Owner());
    const float screenW = static_cast<float>(engine::Input::ScreenWidth());
    // At least 1, so the division below is defined even when the screen reports no height.
    const float screenH = static_cast<float>(std::max(1, engine::Input::ScreenHeight()));
    // Gives the banner the screen's proportions at its own height. With a height of 1080, a 1440 x
    // 1080 screen gives 1440, while 2400 x 1080 would give 2400 and is cut to 1920.
    const float width = std::clamp(rt->Size().y * screenW / screenH, 0.0f, kMaxWidth);
    rt->SetSizeWithCurrentAnchors(engine::RectAxis::Horizontal, width);
    for (BannerComponents& card : m_Components)
        if (engine::SceneObject* o = card.m_Object.Get()) o->SetActive(true);
    // The grid has one cell size for all cards, taken from the first one's first screenshot plus
    // the outline's extra.
    if (!m_Components.empty()) {
        const auto& first = m_Components.front().m_ScreenShots.front();
        if (engine::SceneObject* layout = m_Layout.Get())
            if (auto* grid = layout->GetComponent<engine::GridLayoutGroup>())
                grid->SetCellSize({first->Width() + kOutlineExtraW, first->Height() + kOutlineExtraH});
    }
    // A second ShowBanners without a hide in between would otherwise leave two cycles running,
    // each advancing the cards.
    if (m_CycleRoutine) StopRoutine(m_CycleRoutine);
    m_CycleRoutine = StartRoutine(Cycle());
}

// The cards stay built and active under the hidden panel, so the next Open needs no loading.
// Zeroing the id keeps a later call from stopping a routine that is already gone.
void SideBanner::HideBanners() {
    if (m_CycleRoutine) StopRoutine(m_CycleRoutine);
    m_CycleRoutine = 0;
    SetHouseControls(true);
}

// Does the work of Close for a banner that is still open, without a StopRoutine call. A banner
// already closed has given the controls back, hence the early return.
void SideBanner::OnDisable() {
    // Leaving the house with the banner open must not leave the house locked for the next visit.
    if (!m_Shown) return;
    m_Shown = false;
    if (engine::SceneObject* panel = m_Panel.Get()) panel->SetActive(false);
    m_CycleRoutine = 0; // routines stop with the object
    SetHouseControls(true);
}

// Waits first, so the opening screenshot gets its full 5 seconds. CycleOnce only starts the slides
// and returns, so the 0.7 seconds of sliding fall inside the next wait. The loop has no exit of
// its own; it ends when the routine is stopped.
engine::Routine SideBanner::Cycle() {
    for (;;) {
        co_await engine::WaitForSeconds(kCycleSeconds);
        CycleOnce();
    }
}

void SideBanner::CycleOnce() {
    if (m_Components.empty()) return;
    const float w = static_cast<float>(m_Components.front().m_ScreenShots.front()->Width());
    auto run = [](engine::TweenAnchoredPosition* t, glm::vec3 from, glm::vec3 to) {
        if (!t) return;
        t->from = from;
        t->to = to;
        // Comes after from and to are set, so the tween restarts from the new position and not
        // from its previous slide.
        t->ResetToBeginning();
        t->PlayForward();
    };
    for (BannerComponents& card : m_Components) {
        const int32_t n = static_cast<int32_t>(card.m_Tweens.size());
        // With a single screenshot the outgoing and incoming tween would be the same one, and the
        // second run would overwrite the first.
        if (n < 2) continue;
        run(card.m_Tweens[card.m_TweenIndex].Get(), {0, 0, 0}, {-w, 0, 0});
        // With three screenshots and w = 400, the first step sends shot 0 from 0 to -400 and
        // brings shot 1 from 400 to 0. After shot 2 the index wraps to 0, and shot 0 enters from
        // the right again because its start is set anew.
        card.m_TweenIndex = (card.m_TweenIndex + 1) % n;
        run(card.m_Tweens[card.m_TweenIndex].Get(), {w, 0, 0}, {0, 0, 0});
    }
}

// The link is opened only from the gate's granted callback; with no gate in the scene nothing
// opens.
void SideBanner::OpenStore(const std::string& appName, const std::string& link) {
    KidLock* gate = KidLock::_Instance;
    if (!gate) {
        engine::LogWarning("SideBanner: no parental gate in the scene; the store of '" + appName +
                           "' stays shut");
        return;
    }
    engine::Log("OpenStore " + appName);
    // link is captured by value because the answer comes after this call has returned. Both
    // delegates are replaced before InitLock, so an earlier user's handlers on the shared gate do
    // not fire for this request.
    gate->SetAccessGrantedDelegate([link] { engine::OpenUrl(link); });
    gate->SetAccessDeniedDelegate({});
    gate->InitLock();
}

} // namespace kivo
