/*
 * Shows the privacy policy and holds the consent scene until the player answers. Health is the
 * gate: its Start wires the panel's Agree and Disagree buttons, then goes straight on if consent
 * is stored, or else opens the panel. Privacy is the panel itself, which fills in its text and
 * picks its buttons when it is enabled. m_ReadOnly drives that choice, so it must be set before
 * the panel is activated. ShowBundledText offers the same panel for reading only.
 */
#include "game/frontend/consent.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/prefab.h"
#include "engine/scene/scene_manager.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "game/core/scene_paths.h"
#include "game/services/ad_manager.h"

namespace kivo {

KIVO_COMPONENT(Privacy);
KIVO_COMPONENT(Health);

namespace {

// What the game does with data, as this build really does it: nothing leaves the device unless the
// deployment names its servers.
constexpr const char* kPolicyHeader = "更新日期：2023年7月25日\n"
                                      "生效日期：2023年7月25日\n"
                                      "发布日期：2023年7月25日\n\n"
                                      "一、本游戏由";
constexpr const char* kPolicyBody =
    "提供。本游戏不收集任何个人信息：不读取设备标识，不记录位置，不统计广告的展示、点击或下载，也没有游戏账号"
    "。"
    "您的选择（例如是否同意本政策）和游戏设置只保存在本设备上。\n"
    "二、除非发行方的部署设定了服务器地址，本游戏不向任何服务器发送任何数据。若设定了地址：在您同意本政策之后"
    "，"
    "游戏会向地区服务查询所在城市（该服务能看到设备的 IP 地址），并向广告开关服务发送产品编号；"
    "家长在家长页面自愿填写的电子邮箱只在订阅时发送给订阅服务。以上数据不出售，也不向他人披露，"
    "法律规定或有关部门依法要求的情形除外。如您不同意本政策，请点击“不同意”，游戏将会退出。\n"
    "三、未成年人请在监护人的陪同下阅读本政策。\n"
    "四、如有任何疑问，请通过";
constexpr const char* kPolicyClosing = "联系我们，我们将尽快答复您。";

} // namespace

// ---- Privacy ------------------------------------------------------------------------------------------

void Privacy::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, txt);
    KIVO_FIELD(v, m_ReadOnly);
}

// The constants break off in mid-sentence where a value belongs: the header stops just before the
// company name and the body just before the e-mail address, so the five parts make sense only in
// this order. Starting from a std::string makes each + a concatenation.
std::string Privacy::PolicyText() {
    return std::string(kPolicyHeader) + AdManager::Company + kPolicyBody + AdManager::Email + kPolicyClosing;
}

// Null when the path or its Button is missing, so callers test the result before adding a
// listener.
engine::Button* Privacy::PanelButton(const char* path) const {
    engine::SceneObject* o = Owner()->Find(path);
    return o ? o->GetComponent<engine::Button>() : nullptr;
}

void Privacy::OnEnable() {
    engine::Text* text = txt.Get();
    if (!text) {
        WarnOnce(this, "no text", "Privacy on '" + Owner()->Path() + "': txt is not set");
        return;
    }
    text->SetText(PolicyText());
    // The rebuild comes after SetText so that it measures the new text. It starts at the parent
    // when there is one, otherwise at the text itself.
    engine::SceneObject* holder = text->Owner()->Parent() ? text->Owner()->Parent() : text->Owner();
    if (engine::RectTransform* rt = engine::RectTransform::Of(holder))
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
    ShowButtons();
}

void Privacy::Start() {
    // The listener holds a Ref instead of this, so a click that arrives after the component is
    // gone finds null and does nothing.
    const engine::Ref<Privacy> self(this);
    if (engine::Button* close = PanelButton(kClosePath))
        close->OnClick().AddListener([self] {
            if (Privacy* me = self.Get()) me->Owner()->SetActive(false);
        });
}

void Privacy::ShowButtons() {
    for (const char* path : {kAgreePath, kDisagreePath})
        if (engine::SceneObject* o = Owner()->Find(path)) o->SetActive(!m_ReadOnly);
    if (engine::SceneObject* o = Owner()->Find(kClosePath)) o->SetActive(m_ReadOnly);
}

// The flag comes first because OnEnable reads it through ShowButtons. The direct ShowButtons call
// covers a panel that is already open.
void Privacy::ShowReading() {
    m_ReadOnly = true;
    ShowButtons();
    Owner()->SetActive(true);
}

// Searches the root objects in order and uses the first Privacy found; the prefab is loaded only
// when there is none.
void Privacy::ShowBundledText() {
    engine::World* world = engine::World::Current();
    if (!world) return;
    for (int i = 0; i < world->RootCount(); ++i)
        if (Privacy* p = world->Root(i)->GetComponentInChildren<Privacy>(true)) {
            p->ShowReading();
            return;
        }
    auto prefab = engine::Prefab::FromName(kPrefab);
    if (!prefab || !prefab->Valid()) {
        engine::LogWarning("the privacy policy cannot be shown: the prefab PrivacyPanel is missing or broken");
        return;
    }
    engine::SceneObject* panel = engine::Instantiate(*prefab->Root());
    if (!panel) return;
    if (Privacy* p = panel->GetComponentInChildren<Privacy>(true)) p->ShowReading();
}

// ---- Health -------------------------------------------------------------------------------------------

void Health::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, privacy);
}

void Health::Start() {
    Privacy* panel = privacy.Get();
    const engine::Ref<Health> self(this);
    if (panel) {
        if (engine::Button* agree = panel->PanelButton(Privacy::kAgreePath))
            agree->OnClick().AddListener([self] {
                if (Health* me = self.Get()) me->Agree();
            });
        if (engine::Button* disagree = panel->PanelButton(Privacy::kDisagreePath))
            disagree->OnClick().AddListener([self] {
                if (Health* me = self.Get()) me->DisAgree();
            });
    }
    // A key that was never written reads as 0, so a first start falls through to the panel; only a
    // stored 1 skips it.
    if (engine::SettingsStore::Instance().GetInt(kAgreedKey, 0) == 1) {
        GoOn();
        return;
    }
    if (!panel) {
        // Without a panel nobody could agree; a broken scene must not hold the child here.
        WarnOnce(this, "no panel", "Health on '" + Owner()->Path() + "': privacy is not set; going on");
        GoOn();
        return;
    }
    panel->m_ReadOnly = false;
    panel->Owner()->SetActive(true);
}

void Health::Agree() {
    // Blocks a second tap during the two-second wait, which would otherwise schedule another scene
    // load.
    if (m_GoingOn) return;
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    // Consent is stored and saved before GoOn, so it is on record by the time RefreshShield runs.
    store.SetInt(kAgreedKey, 1);
    store.Save();
    engine::Log("privacy policy agreed");
    if (Privacy* panel = privacy.Get()) panel->Owner()->SetActive(false);
    GoOn();
}

void Health::DisAgree() {
    // Once the loader is on its way, a late Disagree no longer quits the game.
    if (m_GoingOn) return;
    AdManager::instance().QuitGame();
}

void Health::LoadScene() {
    engine::SceneManager::Current().LoadScene(kNextScene);
}

void Health::GoOn() {
    m_GoingOn = true;
    AdManager::instance().RefreshShield();
    const engine::Ref<Health> self(this);
    Invoke(
        [self] {
            if (Health* me = self.Get()) me->LoadScene();
        },
        kDelay);
}

} // namespace kivo
