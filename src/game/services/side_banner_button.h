#pragma once
// The sign post in the shop: one sign (icon and name) per card of the side banner, built once the
// banner's cards exist. A tap on it opens the banner (ShowAdBanner on the same object).
#include <vector>

#include "engine/core/handle.h"
#include "game/services/side_banner.h"

namespace kivo {

class SideBannerButton : public engine::Component {
public:
    /// Height of one sign, and the post's width, in the post's units.
    static constexpr float kSignStep = 0.8f;
    static constexpr float kWidth = 1.5f;

    engine::Ref<SideBanner> m_Banner;
    /// The inactive sign template: children "Icon" (a SpriteRenderer) and "AppName" (a TextMesh).
    engine::Ref<engine::SceneObject> m_SignReference;
    std::vector<engine::Ref<engine::SceneObject>> m_Signs;

    void Fields(engine::FieldVisitor& v) override;
    /// Once the banner has its cards: builds the signs and switches itself off.
    void Update() override;
    /// One sign per card that has an icon (a card without one is skipped, with a warning); then the
    /// touch box and the background fit the signs. Returns the number of signs.
    int BuildSigns();

protected:
    void Start() override;
};

} // namespace kivo
