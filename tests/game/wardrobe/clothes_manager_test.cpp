// The clothes service drawing onto a doll: the ten sprite slots, the two-texture skin and the skirt.
#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "engine/render/renderers.h"
#include "engine/scene/prefab.h"
#include "game/characters/character_rig.h"
#include "game/wardrobe/clothes_manager.h"
#include "game/wardrobe/clothes_item.h"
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
    // Sets everything but the skirt texture, which a garment with a skirt gets from its test.
    // Mirroring is on for upper garments too, so a test can show that they ignore it. Of the
    // left-side placements just m_Left1 is set; the placement checks count on its offset (0.1,
    // 0.2) and scale (1.5, 2).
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

// Dresses one rig doll through a ClothesManager with a made-up registry and reads back what the
// renderers got. Wear() is the usual way in: it goes through the doll's ApplyClothes, and Shown()
// and SkinTexture() then turn the doll's slots and skin into names that the tests compare.
class ClothesServiceTest : public test::CharacterTest {
protected:
    // The manager becomes the app's and gets its registry before the doll is made. The renderers
    // come last, because they are added to the finished rig, and the reading helpers use them
    // without a null check.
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
        // Seven entries, so valid indexes run from 0 to 6 and 7 is the first one outside, which
        // the warning test uses. Adding an entry here means changing that test's index and the
        // count in its expected text.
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
        // The skin needs the shader that takes two textures: the upper garment's goes to _MainTex,
        // the lower one's to _MainTex1, and a float says which of them lies in front.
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
    // Empty for a hidden slot as well as for one without a sprite, so a test that must tell the
    // two apart reads the renderer directly.
    static std::string Shown(const engine::Ref<SceneObject>& slot) {
        const engine::Sprite* s = slot->GetComponent<SpriteRenderer>()->GetSprite();
        return slot->ActiveSelf() && s ? s->Name() : "";
    }
    // Hands out the skin's own material for writing too; the priority test sets a value through it
    // that the manager must then replace.
    engine::Material* Skin() const {
        return m_Doll->m_BodySkin->GetComponent<SpriteRenderer>()->GetMaterial();
    }
    std::string SkinTexture(const char* property) const {
        const engine::TextureBase* t = Skin()->GetTexture(property);
        return t ? t->Name() : "";
    }
    /// Wears registry entry `name` as an item the doll takes.
    void Wear(const std::string& name) {
        // The name must be in the registry, because the result of the lookup below is dereferenced
        // without a check.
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
    // The expected shader value: 1 puts the lower garment's texture in front, 0 the upper one's.
    float lowerInFront;
};

class ClothesPriorityTest : public ClothesServiceTest, public ::testing::WithParamInterface<PriorityCase> {};

// The textures keep their places whichever garment is in front: _MainTex for the upper, _MainTex1
// for the lower. Just the float changes, and it has to be decided once both garments are on.
TEST_P(ClothesPriorityTest, TheHigherPriorityBodyTextureLiesInFront) {
    const PriorityCase& c = GetParam();
    Skin()->SetFloat(ClothesManager::kLowerInFront, 0.5f); // neither: the rule must decide
    Wear(c.upper);
    Wear(c.lower);
    EXPECT_EQ(Skin()->GetFloat(ClothesManager::kLowerInFront), c.lowerInFront);
    EXPECT_EQ(SkinTexture("_MainTex"), std::string(c.upper) + ".m_BodyTexture");
    EXPECT_EQ(SkinTexture("_MainTex1"), std::string(c.lower) + ".m_BodyTexture");
}

// The lower garment needs a strictly higher priority to come in front: HighWaist has 3 against the
// Shirt's 2 and gives 1, while Trousers has 2 against 2 and gives 0.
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
    // Nothing lower is worn yet, so the leg slots stay empty.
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
    // Garment() turns mirroring on for this item, so the missing flip comes from its being an
    // upper one.
    EXPECT_FALSE(left->GetComponent<SpriteRenderer>()->m_FlipX);
    // An upper item without a skirt takes the skirt off again.
    Wear("Shirt");
    EXPECT_FALSE(m_Doll->m_Skirt->ActiveSelf());
}

// The upper garment goes on first and gives the arms, torso front and skirt known contents. After
// the trousers those must be unchanged, while the legs and the second torso slot take the
// trousers' pictures.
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
    // Chooses the limbs to look at: the arms for an upper garment, the legs for a lower one.
    bool arms;
};

class ClothesSegmentTest : public ClothesServiceTest, public ::testing::WithParamInterface<SegmentCase> {};

// The second-segment slots must be hidden and must also lose their sprite, so that an old picture
// cannot come back when a slot is shown again. The first segment still has to show.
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

// A full-body item takes both parts at once: m_Sprite1 and m_Sprite2 go on the arms, m_FullSprite1
// and m_FullSprite2 on the legs, and its two body textures fill both layers of the skin. A lower
// item put on afterwards therefore removes the whole of it, which leaves the upper part bare.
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

// The fit multiplies the garment's placement axis by axis. Position (0.1, 0.2) times (0.5, 0.5)
// gives (0.05, 0.1), and scale (1.5, 2, 1) times (0.8, 0.5, 1) gives (1.2, 1, 1).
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
    // A bad index must leave the doll dressed as it was.
    EXPECT_EQ(Shown(m_Doll->m_ArmRightSprite1), "Shirt.m_Sprite1");
    // The expected text holds the doll's path as well as the index. The repeated 7 must not add a
    // second line, while -3 gets a warning of its own.
    EXPECT_EQ(engine::LogCapture::Count("'" + m_Doll->Owner()->Path() + "': no clothes at index 7"), 1);
    EXPECT_TRUE(engine::LogCapture::Contains("no clothes at index -3 of 7"));
    // The other lookups answer bad input with a value: an index outside the registry gives false,
    // an unknown name gives null.
    EXPECT_FALSE(m_Clothes->IsFullBodyClothes(7));
    EXPECT_EQ(m_Clothes->GetParameters("Cape"), nullptr);
}

// ---- the real house --------------------------------------------------------------------------------

class ClothesHouseTest : public ::GameSceneTest {
protected:
    // Wakes the real house and reads App::_Instance after a frame has run. A failed ASSERT here
    // keeps the test body from running, so the tests can use m_HouseRoot and m_Clothes without
    // checking them.
    void SetUp() override {
        GameSceneTest::SetUp();
        for (int i = 0; i < W().RootCount() && !m_HouseRoot; ++i)
            if (W().Root(i)->Name() == "House") m_HouseRoot = W().Root(i);
        ASSERT_NE(m_HouseRoot, nullptr);
        m_HouseRoot->SetActive(true);
        Frames(1);
        ASSERT_NE(App::_Instance, nullptr);
        m_Clothes = App::_Instance->m_Clothes.Get();
        ASSERT_NE(m_Clothes, nullptr);
    }

    /// Doll `name` standing in the house before its first frame, wearing `upper` and `lower` (empty:
    /// none) when its prefab does not say what it wears.
    Character* Doll(const std::string& name, const std::string& upper, const std::string& lower) {
        const auto prefab = engine::Prefab::FromName("Doll_" + name);
        // ASSERT cannot be used in a function that returns a value, hence an EXPECT followed by a
        // null return; callers have to check for null.
        EXPECT_TRUE(prefab->Valid()) << prefab->Error();
        if (!prefab->Valid()) return nullptr;
        // The doll is returned before a frame has run for it, so a caller can still see the
        // prefab's own drawing before the service draws over it.
        SceneObject* o = engine::Instantiate(*prefab, m_HouseRoot->Find("Floor0"));
        auto* doll = o->GetComponent<Character>();
        if (!doll) { // a prefab without its components yet: the outfit as the house would give it
            doll = o->AddComponent<Character>();
            doll->m_ClothesUpperID = Index(upper);
            doll->m_ClothesLowerID = Index(lower);
        }
        return doll;
    }
    // -1 stands for no garment, and an unknown name gives the same answer.
    int Index(const std::string& name) const {
        const ClothesParameter* p = name.empty() ? nullptr : m_Clothes->GetParameters(name);
        return p ? m_Clothes->IndexOf(*p) : -1;
    }

    SceneObject* m_HouseRoot = nullptr;
    ClothesManager* m_Clothes = nullptr;
};

/// What a doll shows: every clothing slot's picture (empty when hidden), the skin's textures and its
/// layer order, and the skirt's texture.
std::vector<std::string> Look(const Character& c) {
    // Finds the slots by path from the doll's root rather than through the Character's references.
    // Each entry has the form path=picture, so when two looks differ, the failed comparison names
    // the slot.
    SceneObject* root = c.Owner();
    std::vector<std::string> out;
    auto picture = [&](const char* path) {
        SceneObject* o = root->Find(path);
        const engine::Sprite* s = o ? o->GetComponent<SpriteRenderer>()->GetSprite() : nullptr;
        out.push_back(std::string(path) + "=" + (o && o->ActiveSelf() && s ? s->Name() : ""));
    };
    for (const char* path :
         {"Body1/Spine1/Spine2/Spine3/RightArm1 1/RightSprite1",
          "Body1/Spine1/Spine2/Spine3/RightArm1 1/RightArm2 1/RightSprite2",
          "Body1/Spine1/Spine2/Spine3/LeftArm1 1/LeftSprite1",
          "Body1/Spine1/Spine2/Spine3/LeftArm1 1/LeftArm2 1/LeftSprite2", "Body1/RightLeg1 1/RightSprite1",
          "Body1/RightLeg1 1/RightLeg2 1/RightSprite2", "Body1/LeftLeg1 1/LeftSprite1",
          "Body1/LeftLeg1 1/LeftLeg2 1/LeftSprite2", "Body1/BodySprite", "Body1/BodySprite2"})
        picture(path);
    auto* skin = root->Find("Body0")->GetComponent<SpriteRenderer>();
    auto* skirt = root->Find("Skirt")->GetComponent<SpriteRenderer>();
    const engine::Material& m = skin->DrawMaterial();
    for (const char* property : {"_MainTex", "_MainTex1"})
        out.push_back(std::string(property) + "=" +
                      (m.GetTexture(property) ? m.GetTexture(property)->Name() : ""));
    out.push_back("_LowerInFront=" + std::to_string(m.LowerInFront()));
    const engine::TextureBase* skirtTexture = skirt->DrawMaterial().MainTexture();
    // A hidden skirt counts as none, even if its material still holds a texture.
    out.push_back("Skirt=" +
                  std::string(skirt->Owner()->ActiveSelf() && skirtTexture ? skirtTexture->Name() : ""));
    return out;
}

struct OutfitCase {
    const char* doll;
    const char* upper;
    const char* lower;
};

class ClothesOutfitTest : public ClothesHouseTest, public ::testing::WithParamInterface<OutfitCase> {};

// The prefab is drawn in its outfit by the scene generator, so that a doll looks dressed where no
// clothes service runs; the service must draw exactly that again when the doll starts in the house.
TEST_P(ClothesOutfitTest, TheServiceDrawsTheOutfitThePrefabShows) {
    const OutfitCase& c = GetParam();
    Character* doll = Doll(c.doll, c.upper, c.lower);
    ASSERT_NE(doll, nullptr);
    // Taken before the doll's first frame, so this is the prefab's own drawing. The frame below
    // lets the doll start and the service draw, and the second look must then match in slots, skin
    // and skirt.
    const std::vector<std::string> baked = Look(*doll);
    Frames(1);
    EXPECT_EQ(doll->m_ClothesUpperID, Index(c.upper));
    EXPECT_EQ(doll->m_ClothesLowerID, Index(c.lower));
    EXPECT_EQ(Look(*doll), baked);
    EXPECT_EQ(doll->m_HasFullBody, m_Clothes->IsFullBodyClothes(Index(c.upper)));
}

INSTANTIATE_TEST_SUITE_P(Clothes, ClothesOutfitTest,
                         ::testing::Values(OutfitCase{"Otto", "Cardigan", "Trousers"},
                                           OutfitCase{"Rosa", "Blouse", "SkirtDots"},
                                           OutfitCase{"Mei", "FlowerDress", ""},
                                           OutfitCase{"Bo", "Romper", ""}),
                         [](const auto& info) { return std::string(info.param.doll); });

TEST_F(ClothesHouseTest, EveryGarmentOfTheRegistryHasItsPictures) {
    // Without this an empty registry would pass, because the loop would have nothing to check.
    ASSERT_FALSE(m_Clothes->m_Clothes.empty());
    for (const ClothesParameter& p : m_Clothes->m_Clothes) {
        SCOPED_TRACE(p.m_Name);
        // A slot may be empty, but one that names a picture must not end up with a placeholder.
        for (const engine::AssetRef<engine::Sprite>* s :
             {&p.m_Sprite1, &p.m_Sprite2, &p.m_FullSprite1, &p.m_FullSprite2, &p.m_BodySprite,
              &p.m_BodySprite2})
            if (!s->Empty()) EXPECT_FALSE((*s)->IsPlaceholder()) << s->Name();
        for (const engine::AssetRef<engine::Texture2D>* t :
             {&p.m_BodyTexture, &p.m_FullBodyTexture, &p.m_SkirtTexture})
            if (!t->Empty()) EXPECT_FALSE((*t)->IsPlaceholder()) << t->Name();
        EXPECT_FALSE(p.m_BodyTexture.Empty()) << "nothing lies on the skin";
        // GetParameters finds an entry by name and returns its address. If two entries shared a
        // name, both lookups would give the same one, and the comparison would fail for the other.
        EXPECT_EQ(m_Clothes->GetParameters(p.m_Name), &p) << "two garments share a name";
    }
}

// Starts from a full-body romper so that the change of clothes has to undo it: the jeans take it
// off and fill the lower part, then the shirt fills the upper.
TEST_F(ClothesHouseTest, ARealDollIsDressedFromTheHousesRegistryAndFitsItsBones) {
    Character* doll = Doll("Bo", "Romper", "");
    ASSERT_NE(doll, nullptr);
    Frames(1);
    EXPECT_TRUE(doll->m_HasFullBody);

    const ClothesParameter* jeans = m_Clothes->GetParameters("Jeans");
    const ClothesParameter* shirt = m_Clothes->GetParameters("Shirt");
    ASSERT_TRUE(jeans && shirt);
    doll->ApplyClothes(W().CreateObject("Jeans"), *jeans);
    doll->ApplyClothes(W().CreateObject("Shirt"), *shirt);
    EXPECT_FALSE(doll->m_HasFullBody);
    // Unlike Shown(), this asks for the whole chain of parents to be active, so a picture under a
    // hidden parent counts as not shown.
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
    // Worked out from the registry's own priorities, so the check still holds when they change;
    // equal priorities give 0 and keep the shirt in front.
    EXPECT_EQ(skin->GetFloat("_LowerInFront"), jeans->m_TexturePriority > shirt->m_TexturePriority ? 1 : 0);
    EXPECT_FALSE(doll->m_Skirt->ActiveSelf());
    Frames(1); // and it draws
}

} // namespace
} // namespace kivo
