// The supplies of the real house: each group stands on the ground it was put on, keeps a limiter, and
// every item in it is a supply a finger can find.
#include <gtest/gtest.h>

#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "game/frontend/main_menu.h"
#include "game/props/supplies.h"
#include "game/world/gravity_object.h"
#include "support/game_scene_fixture.h"

namespace kivo {
namespace {

// One row for each supply group. `name` is both the object's name under the floor's Props and the
// suffix of the test's name, so it has to be unique and made of letters, digits or underscores.
struct HouseSupply {
    const char* name;
    int floor;
    const char* ground; // the ground object the group stands on
    int items;
};

class HouseSupplyTest : public GameSceneTest, public ::testing::WithParamInterface<HouseSupply> {
protected:
    // The base SetUp comes first because W() and R() are used right after it. A fatal failure here
    // keeps the test body from running, so the body can rely on an open house.
    void SetUp() override {
        GameSceneTest::SetUp();
        // Into the house on the group's floor, so that its ground is awake.
        W().Find("Menu")->GetComponent<Intro>()->LoadLevel(GetParam().floor, false);
        R().StepSeconds(1.5f);
        ASSERT_TRUE(W().Find("House")->ActiveInHierarchy());
    }
};

TEST_P(HouseSupplyTest, StandsOnItsGroundWithALimiterAndSuppliesInReach) {
    const HouseSupply& c = GetParam();
    engine::SceneObject* group =
        W().Find("House/Floor" + std::to_string(c.floor) + "/Props/" + std::string(c.name));
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->GetComponent<ObjectInstanceLimiter>(), nullptr);
    engine::Physics2D::SyncTransforms();
    const glm::vec3 at = group->Position();
    // The ray starts 0.05 above the group's origin, looks at layer 8 alone and ends 0.15 below the
    // origin. A group standing exactly on its ground therefore measures 0.05, and the tolerance
    // further down lets it float or sink by 0.02.
    const engine::RaycastHit2D hit = engine::Physics2D::Raycast({at.x, at.y + 0.05f}, {0, -1}, 0.2f, 1u << 8);
    ASSERT_TRUE(hit) << c.name << " hangs in the air";
    EXPECT_EQ(hit.Object()->Name(), c.ground);
    EXPECT_NEAR(hit.distance, 0.05f, 0.02f);

    int items = 0;
    for (int i = 0; i < group->ChildCount(); ++i) {
        engine::SceneObject* o = group->Child(i);
        auto* supply = o->GetComponent<ObjectInstanceCreator>();
        // Children without a creator are passed over and not counted, so a group may hold other
        // parts as well.
        if (!supply) continue;
        ++items;
        EXPECT_FALSE(supply->m_Dublicated) << o->Name();
        // A lookup by the base type has to give the creator itself, not another InteractableObject
        // on the same item.
        EXPECT_EQ(o->GetComponent<InteractableObject>(), supply) << o->Name() << ": the creator goes first";
        const GravityObject* carrier = o->GetComponent<GravityObject>();
        ASSERT_NE(carrier, nullptr) << o->Name();
        EXPECT_FALSE(carrier->m_UseGravity) << o->Name() << " stays in its group";
        EXPECT_FALSE(carrier->m_CanOrder) << o->Name();
        const auto* box = o->GetComponent<engine::BoxCollider2D>();
        ASSERT_NE(box, nullptr) << o->Name();
        EXPECT_GE(box->Size().y, 0.4f) << o->Name() << ": a box a child's finger finds";
    }
    // The exact count fails on a missing supply as well as on an extra one.
    EXPECT_EQ(items, c.items);
}

INSTANTIATE_TEST_SUITE_P(House, HouseSupplyTest,
                         ::testing::Values(HouseSupply{"FruitBowl", 0, "table1", 4},
                                           HouseSupply{"BreadBasket", 0, "kitchen_counter0", 3},
                                           HouseSupply{"CupStack", 0, "kitchen_counter0", 3},
                                           HouseSupply{"ToyBox", 3, "Boards", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kivo
