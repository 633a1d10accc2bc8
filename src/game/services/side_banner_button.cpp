/*
 * Turns the side banner's cards into a column of signs on this object. Start asks the banner to
 * load its cards if they are not there yet, and Update then polls until the banner reports them
 * created. BuildSigns copies the template for the cards, keeps the copies in m_Signs, and sizes
 * the touch box and background from their number. After that the component disables itself.
 */
#include "game/services/side_banner_button.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/physics/collider2d.h"
#include "engine/render/renderers.h"
#include "engine/scene/instantiate.h"
#include "engine/ui/text_mesh.h"

namespace kivo {

KIVO_COMPONENT(SideBannerButton);

void SideBannerButton::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Banner);
    KIVO_FIELD(v, m_SignReference);
    KIVO_FIELD(v, m_Signs);
}

void SideBannerButton::Start() {
    // The cards are made the first time the banner is needed; the signs need them from the start.
    if (SideBanner* banner = m_Banner.Get())
        if (!banner->m_IsCreated && banner->Owner()->ActiveInHierarchy())
            banner->StartRoutine(banner->StartLoadingBanners(true));
}

void SideBannerButton::Update() {
    SideBanner* banner = m_Banner.Get();
    if (!banner || !banner->m_IsCreated) return;
    BuildSigns();
    // Switched off whatever BuildSigns returned: a second run would append another set of signs to
    // m_Signs.
    SetEnabled(false);
}

int SideBannerButton::BuildSigns() {
    SideBanner* banner = m_Banner.Get();
    engine::SceneObject* tmpl = m_SignReference.Get();
    if (!banner || !tmpl) return 0;
    for (const BannerComponents& card : banner->m_Components) {
        if (!card.m_Icon) {
            // one card without its icon loses its sign only
            engine::LogWarning("Icon null: no sign for \"" + card.m_AppName + "\"");
            continue;
        }
        engine::SceneObject* sign = engine::Instantiate(*tmpl, Owner());
        if (!sign) continue;
        sign->SetName(card.m_AppName);
        if (engine::SceneObject* icon = sign->Find("Icon"))
            if (auto* sr = icon->GetComponent<engine::SpriteRenderer>()) {
                // the icon fills the template picture's place, whatever the download's size
                const engine::Sprite* blank = sr->GetSprite();
                const float side = blank ? blank->Size().y : 0.5f;
                // Pixels per unit follow from the height: a 256-pixel icon over a 0.5-unit blank
                // gives 512, so it is drawn 0.5 units high.
                const float ppu = side > 0 ? float(card.m_Icon->Height()) / side : 100.0f;
                sr->SetSprite(engine::Sprite::Create(card.m_AppName + " sign", card.m_Icon, {}, {0.5f, 0.5f}, ppu));
            }
        if (engine::SceneObject* name = sign->Find("AppName"))
            if (auto* text = name->GetComponent<engine::TextMesh>()) text->SetText(card.m_AppName);
        m_Signs.emplace_back(sign);
    }
    const int n = int(m_Signs.size());
    if (n == 0) return 0;
    if (auto* box = Owner()->GetComponent<engine::BoxCollider2D>()) {
        // Signs hang down from y = 0 by their centres. Three of them sit at 0, -0.8 and -1.6, so
        // the box is centred at -0.8 and is 2.4 high, half a step beyond the first and last
        // centres.
        box->SetOffset({0, (n - 1) * -kSignStep / 2});
        box->SetSize({kWidth, n * kSignStep});
        box->SetEnabled(true);
    }
    if (engine::SceneObject* bg = Owner()->Find("Background")) {
        // the post reaches down past the last sign
        glm::vec3 s = bg->LocalScale();
        s.y = float(n) * kSignStep / 3.0f + 0.2f;
        bg->SetLocalScale(s);
        bg->SetActive(true);
    }
    // Places go by index in m_Signs, not by card, so a skipped card leaves no gap.
    for (int i = 0; i < n; ++i) {
        engine::SceneObject* sign = m_Signs[size_t(i)].Get();
        sign->SetLocalPosition({-0.05f, -kSignStep * i, 0});
        sign->SetActive(true);
    }
    return n;
}

} // namespace kivo
