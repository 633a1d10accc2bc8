// The clothes service drawing onto a doll: the ten sprite slots, the two-texture skin and the skirt.
#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "engine/render/renderers.h"
#include "engine/scene/prefab.h"
#include "game/characters/character_rig.h"
#include "game/wardrobe/clothes_manager.h"
#include "support/game_scene_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;
using engine::SpriteRenderer;

std::shared_ptr<engine::Sprite> Picture(const std::string& name) {
    return engine::Sprite::Create(name, engine::Image::Filled(4, 4, {200, 100, 50, 255}));
}
std::shared_ptr<engine::Texture2D> Texture(const std::string& name) {
    return engine::Texture2D::FromImage(name, engine::Image::Filled(4, 4, {50, 100, 200, 255}));
}

/// A garment with a picture for every slot it can fill, named after the garment and the field.
ClothesParameter Garment(const std::string& name, BodyPart part, int priority = 0) {
    ClothesParameter p;
    p.m_Name = name;
    p.m_BodyPart = part;
    p.m_TexturePriority = priority;
    p.m_Sprite1 = Picture(name + ".m_Sprite1");
    p.m_Sprite2 = Picture(name + ".m_Sprite2");
    p.m_FullSprite1 = Picture(name + ".m_FullSprite1");
    p.m_FullSprite2 = Picture(name + ".m_FullSprite2");
    p.m_BodySprite = Picture(name + ".m_BodySprite");
    p.m_BodySprite2 = Picture(name + ".m_BodySprite2");
    p.m_BodyTexture = Texture(name + ".m_BodyTexture");
    p.m_FullBodyTexture = Texture(name + ".m_FullBodyTexture");
    p.m_Left1.m_Position = {0.1f, 0.2f, 0};
    p.m_Left1.m_Rotation = {0, 0, 15};
    p.m_Left1.m_Scale = {1.5f, 2, 1};
    p.m_MirrorSprites = true;
    return p;
}

class ClothesServiceTest : public test::CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        m_Clothes = m_House.app->m_Camera->Owner()->AddComponent<ClothesManager>();
        m_House.app->m_Clothes = m_Clothes;
        ClothesParameter skirtTop = Garment("SkirtTop", BodyPart::Upper, 2);
        skirtTop.m_SkirtTexture = Texture("SkirtTop.m_SkirtTexture");
        ClothesParameter shortSleeves = Garment("ShortSleeves", BodyPart::Upper, 2);
        shortSleeves.m_Sprite2 = {};
        ClothesParameter shorts = Garment("Shorts", BodyPart::Lower, 3);
        shorts.m_Sprite2 = {};
        m_Clothes->m_Clothes = {Garment("Shirt", BodyPart::Upper, 2),
                                Garment("Trousers", BodyPart::Lower, 2),
                                Garment("HighWaist", BodyPart::Lower, 3),
                                Garment("Overall", BodyPart::Full),
                                skirtTop,
                                shortSleeves,
                                shorts};
        m_Doll = MakeDoll();
        // The rig's slots draw like a prefab's.
        for (SceneObject* slot : Slots())
            slot->AddComponent<SpriteRenderer>();
        m_Doll->m_BodySkin->AddComponent<SpriteRenderer>()->GetMaterial()->SetShader("TwoTexture");
        m_Doll->m_Skirt->AddComponent<SpriteRenderer>();
    }

    std::vector<SceneObject*> Slots() const {
        const Character& c = *m_Doll;
        return {c.m_ArmRightSprite1.Get(), c.m_ArmRightSprite2.Get(), c.m_ArmLeftSprite1.Get(),
                c.m_ArmLeftSprite2.Get(),  c.m_LegRightSprite1.Get(), c.m_LegRightSprite2.Get(),
                c.m_LegLeftSprite1.Get(),  c.m_LegLeftSprite2.Get(),  c.m_BodySprite.Get(),
                c.m_BodySprite2.Get()};
    }
    static std::string Shown(const engine::Ref<SceneObject>& slot) {
        const engine::Sprite* s = slot->GetComponent<SpriteRenderer>()->GetSprite();
        return slot->ActiveSelf() && s ? s->Name() : "";
    }
    engine::Material* Skin() const {
        return m_Doll->m_BodySkin->GetComponent<SpriteRenderer>()->GetMaterial();
    }
    std::string SkinTexture(const char* property) const {
        const engine::TextureBase* t = Skin()->GetTexture(property);
        return t ? t->Name() : "";
    }
    /// Wears registry entry `name` as an item the doll takes.
    void Wear(const std::string& name) {
        SceneObject* item = W().CreateObject(name, m_House.floors[0]);
        item->AddComponent<ClothesSnapper>();
        m_Doll->ApplyClothes(item, *m_Clothes->GetParameters(name));
    }

    ClothesManager* m_Clothes = nullptr;
    Character* m_Doll = nullptr;
};

struct PriorityCase {
    const char* name;
    const char* upper;
    const char* lower;
    float lowerInFront;
};

class ClothesPriorityTest : public ClothesServiceTest, public ::testing::WithParamInterface<PriorityCase> {};

TEST_P(ClothesPriorityTest, TheHigherPriorityBodyTextureLiesInFront) {
    const PriorityCase& c = GetParam();
    Skin()->SetFloat(ClothesManager::kLowerInFront, 0.5f); // neither: the rule must decide
    Wear(c.upper);
    Wear(c.lower);
    EXPECT_EQ(Skin()->GetFloat(ClothesManager::kLowerInFront), c.lowerInFront);
    EXPECT_EQ(SkinTexture("_MainTex"), std::string(c.upper) + ".m_BodyTexture");
    EXPECT_EQ(SkinTexture("_MainTex1"), std::string(c.lower) + ".m_BodyTexture");
}

INSTANTIATE_TEST_SUITE_P(
    Clothes, ClothesPriorityTest,
    ::testing::Values(PriorityCase{"LowerThreeOverUpperTwoIsInFront", "Shirt", "HighWaist", 1},
                      PriorityCase{"EqualPrioritiesKeepTheUpperInFront", "Shirt", "Trousers", 0},
                      PriorityCase{"AHigherUpperStaysInFront", "SkirtTop", "Trousers", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClothesServiceTest, AnUpperItemDrawsArmsTorsoFrontSkinAndItsSkirt) {
    Wear("SkirtTop");
    EXPECT_EQ(Shown(m_Doll->m_ArmRightSprite1), "SkirtTop.m_Sprite1");
    EXPECT_EQ(Shown(m_Doll->m_ArmLeftSprite2), "SkirtTop.m_Sprite2");
    EXPECT_EQ(Shown(m_Doll->m_BodySprite), "SkirtTop.m_BodySprite");
    EXPECT_EQ(Shown(m_Doll->m_LegRightSprite1), "");
    EXPECT_TRUE(m_Doll->m_Skirt->ActiveSelf());
    const engine::TextureBase* skirt =
        m_Doll->m_Skirt->GetComponent<SpriteRenderer>()->GetMaterial()->MainTexture();
    ASSERT_NE(skirt, nullptr);
    EXPECT_EQ(skirt->Name(), "SkirtTop.m_SkirtTexture");
    // The left arm sits where the placement says; an upper item is never mirrored.
    SceneObject* left = m_Doll->m_ArmLeftSprite1.Get();
    EXPECT_NEAR(glm::length(left->LocalPosition() - glm::vec3(0.1f, 0.2f, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::length(left->LocalScale() - glm::vec3(1.5f, 2, 1)), 0, 1e-5f);
    EXPECT_FALSE(left->GetComponent<SpriteRenderer>()->m_FlipX);
    // An upper item without a skirt takes the skirt off again.
    Wear("Shirt");
    EXPECT_FALSE(m_Doll->m_Skirt->ActiveSelf());
}

TEST_F(ClothesServiceTest, ALowerItemNeverTouchesTheArmsTheTorsoFrontOrTheSkirt) {
    Wear("SkirtTop");
    Wear("Trousers");
    EXPECT_EQ(Shown(m_Doll->m_ArmRightSprite1), "SkirtTop.m_Sprite1");
    EXPECT_EQ(Shown(m_Doll->m_ArmLeftSprite2), "SkirtTop.m_Sprite2");
    EXPECT_EQ(Shown(m_Doll->m_BodySprite), "SkirtTop.m_BodySprite");
    EXPECT_TRUE(m_Doll->m_Skirt->ActiveSelf());
    EXPECT_EQ(Shown(m_Doll->m_LegRightSprite2), "Trousers.m_Sprite2");
    EXPECT_EQ(Shown(m_Doll->m_BodySprite2), "Trousers.m_BodySprite2");
    // The left leg is mirrored when the item asks for it, and placed by its own placement.
    SceneObject* left = m_Doll->m_LegLeftSprite1.Get();
    EXPECT_TRUE(left->GetComponent<SpriteRenderer>()->m_FlipX);
    EXPECT_FALSE(m_Doll->m_LegRightSprite1->GetComponent<SpriteRenderer>()->m_FlipX);
    EXPECT_NEAR(glm::length(left->LocalScale() - glm::vec3(1.5f, 2, 1)), 0, 1e-5f);
}

struct SegmentCase {
    const char* name;
    const char* garment;
    bool arms;
};

class ClothesSegmentTest : public ClothesServiceTest, public ::testing::WithParamInterface<SegmentCase> {};

TEST_P(ClothesSegmentTest, NoSecondSegmentPictureHidesBothSecondSegmentSlots) {
    const SegmentCase& c = GetParam();
    Wear("Overall"); // every slot shows something first
    Wear(c.garment);
    const Character& d = *m_Doll;
    const SceneObject* one = c.arms ? d.m_ArmRightSprite1.Get() : d.m_LegRightSprite1.Get();
    const SceneObject* right = c.arms ? d.m_ArmRightSprite2.Get() : d.m_LegRightSprite2.Get();
    const SceneObject* left = c.arms ? d.m_ArmLeftSprite2.Get() : d.m_LegLeftSprite2.Get();
    EXPECT_TRUE(one->ActiveSelf());
    EXPECT_FALSE(right->ActiveSelf());
    EXPECT_FALSE(left->ActiveSelf());
    EXPECT_EQ(right->GetComponent<SpriteRenderer>()->GetSprite(), nullptr);
    EXPECT_EQ(left->GetComponent<SpriteRenderer>()->GetSprite(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Clothes, ClothesSegmentTest,
                         ::testing::Values(SegmentCase{"ShortSleeves", "ShortSleeves", true},
                                           SegmentCase{"Shorts", "Shorts", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClothesServiceTest, AFullBodyItemDressesEverythingAndALowerItemAfterItClearsTheDrawing) {
    Wear("Shirt");
    Wear("Trousers");
    Wear("Overall");
    EXPECT_TRUE(m_Doll->m_HasFullBody);
    EXPECT_EQ(Shown(m_Doll->m_ArmRightSprite1), "Overall.m_Sprite1");
    EXPECT_EQ(Shown(m_Doll->m_LegRightSprite1), "Overall.m_FullSprite1");
    EXPECT_EQ(Shown(m_Doll->m_LegLeftSprite2), "Overall.m_FullSprite2");
    EXPECT_TRUE(m_Doll->m_LegLeftSprite2->GetComponent<SpriteRenderer>()->m_FlipX);
    EXPECT_EQ(Shown(m_Doll->m_BodySprite), "Overall.m_BodySprite");
    EXPECT_EQ(Shown(m_Doll->m_BodySprite2), "Overall.m_BodySprite2");
    EXPECT_EQ(SkinTexture("_MainTex"), "Overall.m_BodyTexture");
    EXPECT_EQ(SkinTexture("_MainTex1"), "Overall.m_FullBodyTexture");

    Wear("Shorts");
    EXPECT_FALSE(m_Doll->m_HasFullBody);
    EXPECT_FALSE(m_Doll->m_UpperPart);
    for (const auto* slot : {&m_Doll->m_ArmRightSprite1, &m_Doll->m_ArmLeftSprite1, &m_Doll->m_BodySprite})
        EXPECT_EQ((*slot)->GetComponent<SpriteRenderer>()->GetSprite(), nullptr) << (*slot)->Path();
    EXPECT_EQ(Shown(m_Doll->m_LegRightSprite1), "Shorts.m_Sprite1");
    EXPECT_EQ(SkinTexture("_MainTex"), "");
    EXPECT_EQ(SkinTexture("_MainTex1"), "Shorts.m_BodyTexture");
    EXPECT_FALSE(m_Doll->m_Skirt->ActiveSelf());
}

TEST_F(ClothesServiceTest, AFitOnASlotScalesThePlacementToTheDollsBone) {
    auto* fit = m_Doll->m_ArmLeftSprite1->AddComponent<ClothesFit>();
    fit->m_Position = {0.5f, 0.5f, 1};
    fit->m_Scale = {0.8f, 0.5f, 1};
    Wear("Shirt");
    SceneObject* left = m_Doll->m_ArmLeftSprite1.Get();
    EXPECT_NEAR(glm::length(left->LocalPosition() - glm::vec3(0.05f, 0.1f, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::length(left->LocalScale() - glm::vec3(1.2f, 1, 1)), 0, 1e-5f);
}

TEST_F(ClothesServiceTest, AnIndexOutsideTheRegistryDrawsNothingWithOneWarningNamingTheDoll) {
    Wear("Shirt");
    for (int index : {7, -3, 7}) // the second 7 is not warned about again
        m_Clothes->ApplyClothes(*m_Doll, index);
    EXPECT_EQ(Shown(m_Doll->m_ArmRightSprite1), "Shirt.m_Sprite1");
    EXPECT_EQ(engine::LogCapture::Count("'" + m_Doll->Owner()->Path() + "': no clothes at index 7"), 1);
    EXPECT_TRUE(engine::LogCapture::Contains("no clothes at index -3 of 7"));
    EXPECT_FALSE(m_Clothes->IsFullBodyClothes(7));
    EXPECT_EQ(m_Clothes->GetParameters("Cape"), nullptr);
}

// ---- the real house --------------------------------------------------------------------------------

class ClothesHouseTest : public ::GameSceneTest {};

TEST_F(ClothesHouseTest, ARealDollIsDressedFromTheHousesRegistryAndFitsItsBones) {
    SceneObject* house = nullptr;
    for (int i = 0; i < W().RootCount() && !house; ++i)
        if (W().Root(i)->Name() == "House") house = W().Root(i);
    ASSERT_NE(house, nullptr);
    house->SetActive(true);
    Frames(1);
    ASSERT_NE(App::_Instance, nullptr);
    ClothesManager* clothes = App::_Instance->m_Clothes.Get();
    ASSERT_NE(clothes, nullptr);
    const auto prefab = engine::Prefab::FromName("Doll_Bo");
    ASSERT_TRUE(prefab->Valid()) << prefab->Error();
    SceneObject* o = engine::Instantiate(*prefab, house->Find("Floor0"));
    auto* doll = o->GetComponent<Character>();
    if (!doll) { // a prefab without its components yet: the toddler's outfit as the house gives it
        doll = o->AddComponent<Character>();
        doll->m_ClothesUpperID = clothes->IndexOf(*clothes->GetParameters("Romper"));
    }
    Frames(1);
    // The toddler starts in its romper.
    ASSERT_GE(doll->m_ClothesUpperID, 0);
    EXPECT_TRUE(clothes->IsFullBodyClothes(doll->m_ClothesUpperID));
    EXPECT_TRUE(doll->m_HasFullBody);

    const ClothesParameter* jeans = clothes->GetParameters("Jeans");
    const ClothesParameter* shirt = clothes->GetParameters("Shirt");
    ASSERT_TRUE(jeans && shirt);
    SceneObject* item = W().CreateObject("Jeans");
    doll->ApplyClothes(item, *jeans);
    doll->ApplyClothes(W().CreateObject("Shirt"), *shirt);
    EXPECT_FALSE(doll->m_HasFullBody);
    auto sprite = [](const engine::Ref<SceneObject>& slot) {
        const engine::Sprite* s = slot->GetComponent<SpriteRenderer>()->GetSprite();
        return slot->ActiveInHierarchy() && s ? s->Name() : std::string();
    };
    EXPECT_EQ(sprite(doll->m_LegRightSprite2), jeans->m_Sprite2.Name());
    EXPECT_EQ(sprite(doll->m_ArmLeftSprite1), shirt->m_Sprite1.Name());
    // The toddler's short legs take the grown-up's trousers shorter, not longer.
    const glm::vec3 leg = doll->m_LegRightSprite2->LocalScale();
    EXPECT_LT(leg.y, 0.6f);
    EXPECT_GT(leg.y, 0.3f);
    engine::Material* skin = doll->m_BodySkin->GetComponent<SpriteRenderer>()->GetMaterial();
    EXPECT_EQ(skin->Shader(), engine::ShaderKind::TwoTexture);
    ASSERT_NE(skin->GetTexture("_MainTex1"), nullptr);
    EXPECT_EQ(skin->GetTexture("_MainTex1")->Name(), jeans->m_BodyTexture.Name());
    EXPECT_EQ(skin->GetFloat("_LowerInFront"), jeans->m_TexturePriority > shirt->m_TexturePriority ? 1 : 0);
    EXPECT_FALSE(doll->m_Skirt->ActiveSelf());
    Frames(1); // and it draws
}

} // namespace
} // namespace kivo
