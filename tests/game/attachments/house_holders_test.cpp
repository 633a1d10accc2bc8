// The holders and the garments of the real house: each holder starts holding its thing, in place and
// still, and takes only what its tags say; every item of the clothes registry is a wearable garment
// lying somewhere in the house, folded on the ground, laid out on a rail hanger, or waiting inside the
// item it is a costume piece of.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/physics/physics2d.h"
#include "game/attachments/snapper.h"
#include "game/core/app.h"
#include "game/frontend/main_menu.h"
#include "game/wardrobe/clothes_item.h"
#include "game/wardrobe/clothes_manager.h"
#include "game/wardrobe/clothes_rail.h"
#include "game/world/gravity_object.h"
#include "support/game_scene_fixture.h"

namespace kivo {
namespace {

struct HeldThing {
    const char* name;
    int floor;
    const char* holder; // under the floor's Props
    const char* thing;
    const char* takes; // a tag it takes
};

const HeldThing kHeld[] = {
    {"PotatoBasket", 0, "PotatoBasket", "BasketPotato", "Potatoes"},
    {"ShopCart", 0, "ShopCart", "ShoppingBag", "Bag"},
    {"HookByTheDoor", 2, "HookBoard/Hook3", "Handbag", "Hat"},
    {"ShelfSlot", 2, "ShelfSlot1", "TopHat", "Glasses"},
    {"ToySeat", 2, "ToySeat", "Bunny", "Plush"},
    {"RopePeg", 3, "RopePeg", "JumpRope", "Rope"},
    {"FlagStand", 3, "FlagStand", "Flag", "Flag"},
};

class HouseHolderTest : public GameSceneTest, public ::testing::WithParamInterface<HeldThing> {
protected:
    void Enter(int floor) {
        W().Find("Menu")->GetComponent<Intro>()->LoadLevel(floor, false);
        R().StepSeconds(1.5f);
        ASSERT_TRUE(W().Find("House")->ActiveInHierarchy());
    }
};

TEST_P(HouseHolderTest, HoldsItsThingStillFromTheStart) {
    const HeldThing& c = GetParam();
    Enter(c.floor);
    const std::string props = "House/Floor" + std::to_string(c.floor) + "/Props/";
    engine::SceneObject* h = W().Find(props + c.holder);
    ASSERT_NE(h, nullptr);
    const auto* holder = h->GetComponent<SnapperHolder>();
    ASSERT_NE(holder, nullptr);
    engine::SceneObject* thing = W().Find(props + c.holder + "/" + c.thing);
    ASSERT_NE(thing, nullptr) << "not in its holder";
    EXPECT_TRUE(holder->m_HoldingObject);
    EXPECT_EQ(holder->m_SnapObject.Get(), thing->GetComponent<Snapper>());
    const auto* gravity = thing->GetComponent<GravityObject>();
    ASSERT_NE(gravity, nullptr);
    EXPECT_FALSE(gravity->m_UseGravity);
    EXPECT_FALSE(gravity->m_IsFalling);
    const glm::vec3 was = thing->Position();
    R().StepSeconds(1.0f);
    EXPECT_NEAR(glm::distance(thing->Position(), was), 0, 1e-4f) << "it moves in its holder";
    // Drawn just in front of its holder, so that the holder does not hide it.
    EXPECT_LT(thing->Position().z, h->Position().z);
    // It takes by tag: what it holds, and the kind it is there for.
    EXPECT_TRUE(holder->Matches(*thing));
    engine::SceneObject* probe = W().CreateObject("Probe", h);
    probe->SetTag(c.takes);
    EXPECT_TRUE(holder->Matches(*probe));
    probe->SetTag("Food");
    EXPECT_FALSE(holder->Matches(*probe));
}

INSTANTIATE_TEST_SUITE_P(House, HouseHolderTest, ::testing::ValuesIn(kHeld),
                         [](const auto& info) { return std::string(info.param.name); });

class HouseGarmentTest : public GameSceneTest {};

TEST_F(HouseGarmentTest, EveryRegistryItemIsAWearableGarmentFoldedOnTheGroundOrLaidOutOnTheRail) {
    W().Find("Menu")->GetComponent<Intro>()->LoadLevel(2, false);
    R().StepSeconds(1.5f);
    const ClothesManager* clothes = App::_Instance->m_Clothes.Get();
    ASSERT_NE(clothes, nullptr);
    std::set<std::string> found;
    for (ClothesSnapper* g : W().Find("House")->GetComponentsInChildren<ClothesSnapper>(true)) {
        engine::SceneObject* o = g->Owner();
        ASSERT_NE(g->Parameters(), nullptr) << o->Path() << " is not in the registry";
        found.insert(o->Name());
        if (const ClothesSnapper* main = g->m_CostumeParent.Get()) {
            // A costume piece waits hidden inside the item it is worn with.
            EXPECT_FALSE(o->ActiveSelf()) << o->Path();
            EXPECT_EQ(main->m_Costume.Get(), g) << o->Path();
            EXPECT_NE(main->Owner()->Find("CostumeParts"), nullptr) << o->Path();
            continue;
        }
        const bool folded = o->Find("ClothesPacked")->ActiveSelf();
        EXPECT_NE(folded, o->Find("Parts")->ActiveSelf()) << o->Path() << ": one look at a time";
        if (auto* hanger = dynamic_cast<ClothesSnapperHolder*>(g->m_Parent.Get())) {
            EXPECT_FALSE(folded) << o->Path() << " hangs folded";
            EXPECT_NE(hanger->m_Parent.Get(), nullptr) << o->Path() << ": its hanger is on no rail";
            continue;
        }
        EXPECT_TRUE(folded) << o->Path() << " lies about laid out";
        // On the ground, right at it.
        engine::Physics2D::SyncTransforms();
        const auto* gravity = o->GetComponent<GravityObject>();
        const glm::vec3 feet = o->GetComponent<ObjectBottom>()->GetCenterPoint();
        const engine::RaycastHit2D hit =
            engine::Physics2D::Raycast({feet.x, feet.y + 0.05f}, {0, -1}, 0.2f, uint32_t(gravity->m_Mask));
        EXPECT_TRUE(hit) << o->Path() << " hangs in the air";
    }
    for (const ClothesParameter& p : clothes->m_Clothes)
        EXPECT_TRUE(found.count(p.m_Name)) << p.m_Name << " is nowhere in the house";
}

TEST_F(HouseGarmentTest, TheRailsHangersKeepTheirSpacingAndTheOneInFrontIsTouchedFirst) {
    W().Find("Menu")->GetComponent<Intro>()->LoadLevel(2, false);
    R().StepSeconds(1.5f);
    const auto* rail = W().Find("House/Floor2/Props/ClothesRail")->GetComponent<ClothesHolderLine>();
    ASSERT_NE(rail, nullptr);
    for (size_t i = 0; i < rail->m_Holders.size(); ++i) {
        const ClothesSnapperHolder* h = rail->m_Holders[i].Get();
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(h->m_HoldingObject) << "hanger " << i;
        if (i == 0) continue;
        const ClothesSnapperHolder* before = rail->m_Holders[i - 1].Get();
        EXPECT_GE(rail->Factor(before->Owner()->Position()) - rail->Factor(h->Owner()->Position()),
                  ClothesHolderLine::kSpacing - 1e-4f)
            << "hangers " << i - 1 << ", " << i;
        // Garments overlap on the rail: each nearer the rail's end is drawn, and touched, in front.
        EXPECT_LT(before->m_SnapObject->Owner()->Position().z, h->m_SnapObject->Owner()->Position().z);
    }
}

} // namespace
} // namespace kivo
