/*
 * Checks that the salon props and the doll prefabs are put together the way the salon code needs
 * them. The house tests start level 2 through the menu, look props up under one path and inspect
 * their references and resting places. The doll tests need no level: they instantiate a prefab and
 * run the hair functions on it directly.
 */
#include <gtest/gtest.h>

#include "engine/physics/physics2d.h"
#include "engine/render/renderers.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/prefab.h"
#include "game/frontend/main_menu.h"
#include "game/salon/hair_styles.h"
#include "game/salon/salon_tools.h"
#include "game/stations/animation_snapper.h"
#include "support/game_scene_fixture.h"

namespace kivo {
namespace {

constexpr const char* kProps = "House/Floor2/Props/";

class SalonHouseTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        W().Find("Menu")->GetComponent<Intro>()->LoadLevel(2, false);
        // Gives the level time to open. If the house is still hidden, the fatal check below keeps
        // the test body from running.
        R().StepSeconds(1.5f);
        ASSERT_TRUE(W().Find("House")->ActiveInHierarchy());
    }
    engine::SceneObject* Prop(const std::string& name) { return W().Find(std::string(kProps) + name); }
};

TEST_F(SalonHouseTest, TheHoodHangsOverTheSalonChairWithItsAirAndItsRide) {
    auto* hood = Prop("HoodDryer")->GetComponent<HairDryer>();
    ASSERT_NE(hood, nullptr);
    ASSERT_NE(hood->m_Chair.Get(), nullptr);
    EXPECT_EQ(hood->m_Chair->Owner(), Prop("SalonChair"));
    EXPECT_NE(hood->m_Tween.Get(), nullptr);
    EXPECT_NE(hood->m_Particle.Get(), nullptr);
    EXPECT_NE(hood->m_Particle2.Get(), nullptr);
    EXPECT_TRUE(hood->m_IsRaised);
    // The hood must share the chair's x, and its lowered position must lie below the raised one.
    EXPECT_NEAR(hood->Owner()->Position().x, hood->m_Chair->Owner()->Position().x, 1e-4f);
    EXPECT_LT(hood->m_LoweredPosition.y, hood->m_RaisedPosition.y);
}

struct ToolCase {
    const char* name;
};

class SalonToolInHouse : public SalonHouseTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(SalonToolInHouse, RestsOnTheTrolleyWithItsSoundsAndItsMovingPart) {
    engine::SceneObject* o = Prop(GetParam().name);
    ASSERT_NE(o, nullptr);
    // The component found on the prop decides which references are checked; a prop without Scizors
    // has to carry a Shaver.
    if (auto* s = o->GetComponent<Scizors>()) {
        EXPECT_NE(s->m_Source.Get(), nullptr);
        EXPECT_NE(s->m_Source2.Get(), nullptr);
        EXPECT_NE(s->m_TweenRotation.Get(), nullptr);
        EXPECT_NE(s->m_Particle.Get(), nullptr);
    } else {
        auto* sh = o->GetComponent<Shaver>();
        ASSERT_NE(sh, nullptr);
        EXPECT_NE(sh->m_Audio.Get(), nullptr);
        ASSERT_NE(sh->m_AudioShave.Get(), nullptr);
        EXPECT_FALSE(sh->m_AudioShave->Enabled());
        EXPECT_NE(sh->m_Tween.Get(), nullptr);
    }
    EXPECT_NE(o->Find("HairParticles"), nullptr);
    EXPECT_FALSE(o->Find("HairParticles")->ActiveSelf());
    auto* mover = o->GetComponent<GravityObject>();
    ASSERT_NE(mover, nullptr);
    engine::Physics2D::SyncTransforms();
    const glm::vec3 feet = o->GetComponent<ObjectBottom>()->GetCenterPoint();
    // The ray starts 0.05 above the tool's feet and reaches 0.15 below them. A tool standing
    // exactly on the trolley gives a distance of 0.05, and the tolerance allows a gap or overlap
    // of 0.02. The mover's own mask limits what the ray can hit.
    const engine::RaycastHit2D hit =
        engine::Physics2D::Raycast({feet.x, feet.y + 0.05f}, {0, -1}, 0.2f, uint32_t(mover->m_Mask));
    ASSERT_TRUE(hit) << GetParam().name << " hangs in the air";
    EXPECT_EQ(hit.Object()->Name(), "SalonTrolleyTop");
    EXPECT_NEAR(hit.distance, 0.05f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Salon, SalonToolInHouse, ::testing::Values(ToolCase{"Scissors"}, ToolCase{"Shaver"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every doll can go through the salon: two different afros from the dryer, both in its own colour,
// and the scissors bring a plain style back. It starts with its own first style shown.
class DollHairInSalon : public HeadlessTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DollHairInSalon, TwoAfrosInItsOwnColourAndBackToPlain) {
    const auto prefab = engine::Prefab::FromName(std::string("Doll_") + GetParam());
    ASSERT_TRUE(prefab->Valid()) << prefab->Error();
    engine::SceneObject* doll = engine::Instantiate(*prefab);
    engine::SceneObject* hair = doll->Find(HairDryer::kHairPath);
    ASSERT_NE(hair, nullptr);
    ASSERT_GT(hair->ChildCount(), 0);
    EXPECT_TRUE(hair->Child(0)->ActiveSelf());
    // Read before any switch, since the afros are expected to take over this colour.
    const engine::Color own = hair->Child(0)->GetComponent<engine::SpriteRenderer>()->m_Color;
    auto shown = [&] {
        for (int i = 0; i < hair->ChildCount(); ++i)
            if (hair->Child(i)->ActiveSelf()) return hair->Child(i);
        // The cast gives both returns the same type, which the lambda's deduced return type
        // requires.
        return (engine::SceneObject*)nullptr;
    };
    ASSERT_TRUE(ShowAfro(*hair, 0));
    engine::SceneObject* first = shown();
    ASSERT_TRUE(ShowAfro(*hair, 1));
    engine::SceneObject* second = shown();
    // A doll with a single afro would fail here, because 1 % 1 = 0 shows the same one again.
    ASSERT_NE(first, second);
    EXPECT_TRUE(IsAfroStyle(*second));
    // By now the colour has passed through two switches, from the first style to one afro and on
    // to the other.
    const engine::Color k = second->GetComponent<engine::SpriteRenderer>()->m_Color;
    EXPECT_FLOAT_EQ(k.r, own.r);
    EXPECT_FLOAT_EQ(k.b, own.b);
    ASSERT_TRUE(ShowNextPlainStyle(*hair));
    EXPECT_FALSE(IsAfroStyle(*shown()));
}

// A value completes a prefab name, so "Mei" loads "Doll_Mei".
INSTANTIATE_TEST_SUITE_P(Dolls, DollHairInSalon,
                         ::testing::Values("Otto", "Rosa", "Kofi", "Mei", "Lina", "Sami", "Ivy", "Bo"));

} // namespace
} // namespace kivo
