/*
 * Checks three props whose effect outlasts the moment they are picked up: a hair spray that tints
 * sprites, a necklace that sparkles and a bag whose handle turns. The spray is driven through its
 * down, stay and up actions, with a frame after each stay, and the result is read from the sprite
 * colours on a beard shape. The necklace and the bag go onto a test doll, and time is then stepped
 * past the effect before the end state is checked.
 */
#include <gtest/gtest.h>

#include "engine/particles/particle_system.h"
#include "engine/render/renderers.h"
#include "engine/tween/tween_transform.h"
#include "game/characters/zones_rig.h"
#include "game/mounts/arms_up_mount.h"
#include "game/mounts/shop_cart.h"
#include "game/mounts/spray_mounts.h"

namespace kivo {
namespace {

using test::ZoneTest;

constexpr int kBeardLayer = 23;

// A beard shape on its own layer at (0, 2.5) with one white curl (and a tip drawn on the curl), and a
// hair spray held 0.6 to its left, spraying red towards it.
class HairSprayTest : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        m_Beard = W().CreateObject("BeardParent", m_House.floors[0]);
        m_Beard->SetLayer(kBeardLayer);
        m_Beard->SetPosition({0, 2.5f, 0});
        // The box reaches from -0.2 to 0.2 in x, which leaves a gap of 0.4 between its edge and
        // the spray's origin at -0.6.
        m_Beard->AddComponent<engine::BoxCollider2D>()->SetSize({0.4f, 0.4f});
        engine::SceneObject* curl = W().CreateObject("Curl", m_Beard);
        curl->AddComponent<engine::SpriteRenderer>()->m_Color = engine::Color::White();
        W().CreateObject("Tip", curl)->AddComponent<engine::SpriteRenderer>()->m_Color =
            engine::Color::White();
        m_Spray = MakeMount<HairSpray>("Spray", -0.6f, MountType::RightHand, {0.2f, 0.2f});
        // A layer is an index but this field is a bit mask, so layer 23 becomes the bit 1 << 23.
        m_Spray->m_CharacterLayer = 1 << kBeardLayer;
        m_Spray->m_Color = {1, 0, 0, 1};
        m_Spray->m_CanOrderWhileDragging = false;
        Frames(1);
        // Lowering the spray by kNozzleHeight brings the nozzle level with the beard's centre at
        // 2.5.
        m_Spray->Owner()->SetPosition({-0.6f, 2.5f - HairSpray::kNozzleHeight, 0});
        Frames(1);
    }
    /// Holds the spray where it is for `seconds`.
    void SprayFor(float seconds) {
        // The screen point is taken once and reused, so the spray stays still during the hold. The
        // frame count is truncated: 1 second gives 60 stays, 0.99 gives 59.
        const glm::vec3 screen(ScreenOf(m_Spray->Owner()->Position()), 0);
        m_Spray->ActionDown(screen);
        for (int frame = 0; frame < int(seconds * 60); ++frame) {
            m_Spray->ActionStay(screen);
            Frames(1);
        }
        m_Spray->ActionUp(screen);
    }
    engine::Color Colour(const char* path) const {
        return m_Beard->Find(path)->GetComponent<engine::SpriteRenderer>()->m_Color;
    }
    engine::SceneObject* m_Beard = nullptr;
    HairSpray* m_Spray = nullptr;
};

// Going from white to red leaves red at 1 and takes green from 1 to 0, so green measures how far
// the tint has come.
TEST_F(HairSprayTest, TheTintGrowsWithTheTimeHeldAndIsFullAfterFiftySeconds) {
    SprayFor(1);
    const engine::Color early = Colour("Curl");
    EXPECT_LT(early.g, 1.0f) << "the tint has begun";
    EXPECT_GT(early.g, 0.5f) << "it is far from full";
    EXPECT_FLOAT_EQ(Colour("Curl/Tip").g, early.g) << "what is drawn on the curl takes its colour";
    SprayFor(HairSpray::kFullTintSeconds + 0.5f); // a new press starts the tint's growth over
    EXPECT_NEAR(Colour("Curl").g, 0.0f, 1e-3f);
    EXPECT_NEAR(Colour("Curl").r, 1.0f, 1e-3f);
}

TEST_F(HairSprayTest, SprayingNothingTintsNothing) {
    // Three units from the beard's centre, the same two-second hold must leave green at exactly 1.
    m_Spray->Owner()->SetPosition({-3, 2.5f - HairSpray::kNozzleHeight, 0});
    SprayFor(2);
    EXPECT_FLOAT_EQ(Colour("Curl").g, 1.0f);
}

class JewelsAndBagTest : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        m_Doll = MakeZonedDoll(0);
    }
    Zones m_Doll;
};

TEST_F(JewelsAndBagTest, ANecklaceSparklesForAMomentWhenItGoesOn) {
    auto* necklace = MakeMount<JeweleryMount>("Necklace", 3, MountType::Necklace);
    auto* sparkle = W().CreateObject("Particle", necklace->Owner())->AddComponent<engine::ParticleSystem>();
    // Emission is switched on by hand so that the check after the first frame proves the mount
    // turned it off.
    sparkle->SetEmissionEnabled(true);
    Frames(1);
    EXPECT_FALSE(sparkle->EmissionEnabled()) << "off until it is worn";
    m_Doll.body->MountObject(necklace, false);
    EXPECT_TRUE(sparkle->EmissionEnabled());
    // The extra 0.05 seconds steps clear of the exact moment at which the sparkle ends.
    R().StepSeconds(JeweleryMount::kSparkleSeconds + 0.05f);
    EXPECT_FALSE(sparkle->EmissionEnabled());
}

TEST_F(JewelsAndBagTest, TheBagsHandleStaysUpWhenTheBagGoesIntoAHandAndFoldsWhenItIsPutDown) {
    auto* bag = MakeMount<ArmsUpMount>("Bag", 3, MountType::RightHand);
    auto* cart = bag->Owner()->AddComponent<ShopCart>();
    engine::SceneObject* handle = W().CreateObject("ShopBagHolder", bag->Owner());
    auto* turn = handle->AddComponent<engine::TweenRotation>();
    // A turn of 0.1 seconds is well over within the 0.3 seconds stepped after each drop, so the
    // angles are read at rest.
    turn->duration = 0.1f;
    turn->SetEnabled(false);
    Frames(2);
    ASSERT_EQ(cart->m_RotationTween.Get(), turn);
    Drop(bag, At(m_Doll.right));
    ASSERT_TRUE(OnZone(bag, m_Doll.right));
    R().StepSeconds(0.3f);
    EXPECT_NEAR(handle->LocalEulerAngles().z, ShopCart::kHandleUp, 1e-3f);
    // Three units beside the hand is the put-down case; the handle must turn back from kHandleUp
    // to 0.
    Drop(bag, At(m_Doll.right, {3, 0, 0}));
    R().StepSeconds(0.3f);
    EXPECT_NEAR(handle->LocalEulerAngles().z, 0, 1e-3f);
}

} // namespace
} // namespace kivo
