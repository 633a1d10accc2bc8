// The hat, the glasses and the shoes of the real house: each is a mount of its slot, resting on the
// ground it was put on, in reach of a finger.
#include <gtest/gtest.h>

#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "game/frontend/main_menu.h"
#include "game/mounts/mount_refactor.h"
#include "support/game_scene_fixture.h"

namespace kivo {
namespace {

struct HouseMount {
    const char* name;
    MountType type;
    const char* ground; // the ground object it rests on
};

class HouseMountTest : public GameSceneTest, public ::testing::WithParamInterface<HouseMount> {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        // Into the house on floor 2, so that its ground is awake.
        W().Find("Menu")->GetComponent<Intro>()->LoadLevel(2, false);
        R().StepSeconds(1.5f);
        ASSERT_TRUE(W().Find("House")->ActiveInHierarchy());
    }
};

TEST_P(HouseMountTest, RestsOnItsGroundAsAMountOfItsSlot) {
    const HouseMount& c = GetParam();
    engine::SceneObject* o = W().Find(std::string("House/Floor2/Props/") + c.name);
    ASSERT_NE(o, nullptr);
    auto* mount = o->GetComponent<MountRefactor>();
    ASSERT_NE(mount, nullptr);
    EXPECT_EQ(mount->m_Type, c.type);
    EXPECT_FALSE(mount->m_IsMounted);
    // A child's finger finds it: a touch box at least this tall.
    auto* box = o->GetComponent<engine::BoxCollider2D>();
    ASSERT_NE(box, nullptr);
    EXPECT_GE(box->Size().y, 0.4f);
    // Ground below its bottom edge, right at it.
    engine::Physics2D::SyncTransforms();
    const ObjectBottom* bottom = o->GetComponent<ObjectBottom>();
    ASSERT_NE(bottom, nullptr);
    const glm::vec3 feet = bottom->GetCenterPoint();
    const engine::RaycastHit2D hit =
        engine::Physics2D::Raycast({feet.x, feet.y + 0.05f}, {0, -1}, 0.2f, uint32_t(mount->m_Mask));
    ASSERT_TRUE(hit) << c.name << " hangs in the air";
    EXPECT_EQ(hit.Object()->Name(), c.ground);
    EXPECT_NEAR(hit.distance, 0.05f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Mounts, HouseMountTest,
                         ::testing::Values(HouseMount{"PartyHat", MountType::Hat, "HatShelf"},
                                           HouseMount{"Glasses", MountType::Glasses, "HatShelf"},
                                           HouseMount{"RedShoes", MountType::Shoes, "Boards"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kivo
