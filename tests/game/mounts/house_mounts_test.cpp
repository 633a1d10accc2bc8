// The mounts of the real house: each is a mount of its slot, resting on the ground it was put on, in
// reach of a finger, loaded without a warning, with its picture and its sounds.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/render/renderers.h"
#include "engine/scene/prefab.h"
#include "game/attachments/snapper.h"
#include "game/characters/character.h"
#include "game/characters/character_zones.h"
#include "game/core/sound_manager.h"
#include "game/core/sound_type.h"
#include "game/frontend/main_menu.h"
#include "game/mounts/instrument_mount.h"
#include "game/mounts/mount_refactor.h"
#include "support/game_scene_fixture.h"

namespace kivo {
namespace {

struct HouseMount {
    const char* name;
    MountType type;
    const char* ground; // the ground object it rests on, or null for one that hangs on its holder
    int floor = 2;
    const char* holder = nullptr; // the holder under Props that holds it from the start
};

class FloorTest : public GameSceneTest {
protected:
    void Enter(int floor) {
        // Into the house on that floor, so that its ground is awake.
        W().Find("Menu")->GetComponent<Intro>()->LoadLevel(floor, false);
        R().StepSeconds(1.5f);
        ASSERT_TRUE(W().Find("House")->ActiveInHierarchy());
    }
};

class FloorTwoTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        // Into the house on floor 2, so that its ground is awake.
        W().Find("Menu")->GetComponent<Intro>()->LoadLevel(2, false);
        R().StepSeconds(1.5f);
        ASSERT_TRUE(W().Find("House")->ActiveInHierarchy());
    }
};

class HouseMountTest : public FloorTest, public ::testing::WithParamInterface<HouseMount> {};

TEST_P(HouseMountTest, RestsOnItsGroundAsAMountOfItsSlot) {
    const HouseMount& c = GetParam();
    Enter(c.floor);
    const std::string props = "House/Floor" + std::to_string(c.floor) + "/Props/";
    engine::SceneObject* o = W().Find(props + (c.holder ? std::string(c.holder) + "/" : "") + c.name);
    ASSERT_NE(o, nullptr);
    if (c.holder) {
        const auto* holder = W().Find(props + c.holder)->GetComponent<SnapperHolder>();
        ASSERT_NE(holder, nullptr);
        EXPECT_TRUE(holder->m_HoldingObject);
        EXPECT_EQ(holder->m_SnapObject.Get(), o->GetComponent<Snapper>());
    }
    auto* mount = o->GetComponent<MountRefactor>();
    ASSERT_NE(mount, nullptr);
    EXPECT_EQ(mount->m_Type, c.type);
    EXPECT_FALSE(mount->m_IsMounted);
    // A child's finger finds it: a touch box at least this tall.
    auto* box = o->GetComponent<engine::BoxCollider2D>();
    ASSERT_NE(box, nullptr);
    EXPECT_GE(box->Size().y, 0.4f);
    if (!c.ground) return;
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

INSTANTIATE_TEST_SUITE_P(
    Mounts, HouseMountTest,
    ::testing::Values(HouseMount{"PartyHat", MountType::Hat, "HatShelf"},
                      HouseMount{"Glasses", MountType::Glasses, "HatShelf"},
                      HouseMount{"RedShoes", MountType::Shoes, "Boards"},
                      HouseMount{"TopHat", MountType::Hat, "BedroomShelf", 2, "ShelfSlot1"},
                      HouseMount{"Crown", MountType::Hat, "BedroomShelf", 2, "ShelfSlot3"},
                      HouseMount{"StarGlasses", MountType::Glasses, "BedroomShelf", 2, "ShelfSlot2"},
                      HouseMount{"RollerSkates", MountType::Shoes, "Boards"},
                      HouseMount{"Handbag", MountType::RightHand, nullptr, 2, "HookBoard/Hook3"},
                      HouseMount{"HairSpray", MountType::RightHand, "SalonShelf"},
                      HouseMount{"Perfume", MountType::RightHand, "SalonShelf"},
                      HouseMount{"HairDryer", MountType::RightHand, "Boards"},
                      HouseMount{"Beard1", MountType::Beard, "BathroomShelf"},
                      HouseMount{"Beard7", MountType::Beard, "BathroomShelf"},
                      HouseMount{"ShoppingBag", MountType::RightHand, nullptr, 0, "ShopCart"},
                      HouseMount{"Necklace", MountType::Necklace, "Mantel", 1},
                      HouseMount{"Ring", MountType::RightHand, "Mantel", 1},
                      HouseMount{"Guitar", MountType::Instrument, "music_stage2", 1},
                      HouseMount{"Trumpet", MountType::Instrument, "music_stage2", 1},
                      HouseMount{"Violin", MountType::Instrument, "music_stage2", 1},
                      HouseMount{"Clapper", MountType::Instrument, "music_stage2", 1},
                      HouseMount{"JumpRope", MountType::Body, nullptr, 3, "RopePeg"},
                      HouseMount{"HulaHoop", MountType::Body, "Boards", 3},
                      HouseMount{"BaseballGlove", MountType::LeftHand, "toy_chest0", 3}),
    [](const auto& info) { return std::string(info.param.name); });

bool HasClip(const engine::AssetRef<engine::AudioClip>& clip) {
    return !clip.Empty() && clip.Get() != nullptr;
}

// Every mount the house holds, on every floor: nothing about it is warned of while the house loads and
// runs, it is drawn, its pick and drop sounds have clips, and whatever it plays on its own has a clip.
TEST_F(FloorTest, EveryPlacedMountLoadsWithoutAWarningAndHasItsArtAndSound) {
    Enter(1);
    R().StepSeconds(1.2f); // past the re-offer timers, which warn of missing parts late
    const std::vector<MountRefactor*> mounts =
        W().Find("House")->GetComponentsInChildren<MountRefactor>(true);
    ASSERT_GE(mounts.size(), 20u);
    const SoundManager* sounds = MountSounds();
    ASSERT_NE(sounds, nullptr);
    auto soundClip = [&](SoundType t) {
        const int i = int(t);
        return i >= 0 && i < int(sounds->m_Sounds.size()) && HasClip(sounds->m_Sounds[size_t(i)]);
    };
    for (MountRefactor* m : mounts) {
        engine::SceneObject* o = m->Owner();
        const std::string path = o->Path();
        if (o->Path().find("CharSelection") != std::string::npos) continue; // the strip's own dolls
        for (const engine::LogLine& line : engine::LogCapture::Lines())
            EXPECT_FALSE(line.level == engine::LogLevel::Warning && line.text.find(path) != std::string::npos)
                << line.text;
        const std::vector<engine::SpriteRenderer*> pictures =
            o->GetComponentsInChildren<engine::SpriteRenderer>(true);
        ASSERT_FALSE(pictures.empty()) << path << " is not drawn";
        for (const engine::SpriteRenderer* r : pictures)
            EXPECT_NE(r->GetSprite(), nullptr)
                << r->Owner()->Path() << ": no picture \"" << r->m_Sprite.Name() << "\"";
        EXPECT_TRUE(soundClip(m->m_PickSound)) << path << ": pick sound " << SoundTypeName(m->m_PickSound);
        EXPECT_TRUE(soundClip(m->m_DropSound)) << path << ": drop sound " << SoundTypeName(m->m_DropSound);
        if (m->m_HasMountSound) EXPECT_TRUE(soundClip(m->m_SoundType)) << path << ": mount sound";
        if (const auto* source = o->GetComponent<engine::AudioSource>())
            EXPECT_NE(source->Clip(), nullptr) << path << ": its AudioSource has no clip";
        if (const auto* band = o->GetComponent<InstrumentMount>()) {
            EXPECT_TRUE(HasClip(band->m_MusicSound)) << path << ": no loop";
            EXPECT_TRUE(HasClip(band->m_ClickSound)) << path << ": no tap";
            EXPECT_NE(band->m_Source.Get(), nullptr) << path << ": nothing to play the loop on";
        }
    }
}

// The band of the real house: Lina and a second doll take two of the stage's instruments, and the
// second loop starts at the first one's playback time, with the house's own loop clips.
TEST_F(FloorTest, TwoDollsPlayTheStagesInstrumentsInTime) {
    Enter(1);
    engine::SceneObject* floor = W().Find("House/Floor1");
    engine::SceneObject* lina = W().Find("House/Floor1/Lina");
    ASSERT_NE(lina, nullptr);
    const auto prefab = engine::Prefab::FromName("Doll_Rosa");
    ASSERT_TRUE(prefab->Valid()) << prefab->Error();
    engine::SceneObject* rosa = engine::Instantiate(*prefab, floor);
    rosa->SetPosition(floor->Position() + glm::vec3(-5.6f, 0.6f, 0));
    constexpr const char* kRightHand = "Body1/Spine1/Spine2/Spine3/RightArm1 1/RightArm2 1/RightArm3 1";
    auto handOf = [&](engine::SceneObject* doll) {
        auto* hand = doll->Find(kRightHand)->AddComponent<CharacterTriggerHand>();
        hand->m_AvailableTypes = {MountType::Instrument};
        return hand;
    };
    CharacterTriggerHand* first = handOf(lina);
    CharacterTriggerHand* second = handOf(rosa);
    Frames(2);

    auto* guitar = W().Find("House/Floor1/Props/Guitar")->GetComponent<InstrumentMount>();
    auto* trumpet = W().Find("House/Floor1/Props/Trumpet")->GetComponent<InstrumentMount>();
    ASSERT_TRUE(guitar && trumpet);
    first->MountStep(guitar);
    ASSERT_NE(guitar->m_Source.Get(), nullptr);
    ASSERT_TRUE(guitar->m_Source->IsPlaying());
    EXPECT_EQ(guitar->m_Source->Clip()->m_Name, "Instrument_Guitar");
    R().StepSeconds(1.5f);
    const float beat = guitar->m_Source->GetTime();
    ASSERT_GT(beat, 1.0f);
    second->MountStep(trumpet);
    ASSERT_TRUE(trumpet->m_Source->IsPlaying());
    EXPECT_EQ(trumpet->m_Source->Clip()->m_Name, "Instrument_Trumpet");
    EXPECT_NEAR(trumpet->m_Source->GetTime(), beat, 1e-3f);
    R().StepSeconds(2);
    EXPECT_NEAR(trumpet->m_Source->GetTime(), guitar->m_Source->GetTime(), 1.0f / 60);
    // Each hangs from its own doll's right hand.
    EXPECT_EQ(guitar->Owner()->Parent(), lina->Find(kRightHand));
    EXPECT_EQ(trumpet->Owner()->Parent(), rosa->Find(kRightHand));
}

// The house's hat and shoes on each of the family: they keep about the size they have on the shelf
// (heads differ a little), the hat sits on the crown, the shoes on the feet.
class DressedDollTest : public FloorTwoTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DressedDollTest, TheHatAndShoesKeepTheirSizeOnARealDoll) {
    const auto prefab = engine::Prefab::FromName(std::string("Doll_") + GetParam());
    ASSERT_TRUE(prefab->Valid()) << prefab->Error();
    engine::SceneObject* floor = W().Find("House/Floor2");
    engine::SceneObject* doll = engine::Instantiate(*prefab, floor);
    doll->SetPosition(floor->Position() + glm::vec3(-8, 0.6f, 0));
    engine::SceneObject* headObj = doll->Find("Body1/Spine1/Spine2/Spine3/Head 1");
    auto* head = headObj->AddComponent<HatTrigger>();
    auto* feet = doll->Find("Feet")->AddComponent<ShoeTrigger>();
    Frames(2);

    engine::SceneObject* hatObj = W().Find("House/Floor2/Props/PartyHat");
    auto* hat = hatObj->GetComponent<MountRefactor>();
    const glm::vec3 shelfSize = hatObj->LossyScale();
    head->MountObject(hat, false);
    EXPECT_NEAR(hatObj->LossyScale().x, shelfSize.x, 0.05f);
    EXPECT_NEAR(hatObj->LossyScale().y, shelfSize.y, 0.05f);
    const auto* crown = headObj->GetComponent<engine::CircleCollider2D>();
    ASSERT_NE(crown, nullptr);
    const float top = headObj->Position().y + (crown->Offset().y + crown->Radius()) * headObj->LossyScale().y;
    // The brim covers the top of the head, never floats above it.
    EXPECT_LT(hatObj->Position().y, top + 0.05f);
    EXPECT_GT(hatObj->Position().y, top - 0.2f);
    EXPECT_NEAR(hatObj->Position().x, headObj->Position().x, 0.05f);
    EXPECT_LT(hatObj->Position().z, headObj->Position().z) << "drawn in front of the head";

    // Glasses in its place: on the open eyes, at about their shelf size (a small head wears them smaller).
    engine::SceneObject* glassesObj = W().Find("House/Floor2/Props/Glasses");
    const float glassesSize = glassesObj->LossyScale().x;
    head->MountStep(glassesObj->GetComponent<MountRefactor>());
    EXPECT_FALSE(hat->m_IsMounted);
    EXPECT_NEAR(glassesObj->LossyScale().x, glassesSize, 0.15f * glassesSize); // with the head
    const engine::SceneObject* eyes = headObj->Find("Eyes/Open");
    ASSERT_NE(eyes, nullptr);
    EXPECT_NEAR(glassesObj->Position().y, eyes->Position().y, 0.05f);
    EXPECT_LT(glassesObj->Position().z, eyes->Position().z);

    engine::SceneObject* shoesObj = W().Find("House/Floor2/Props/RedShoes");
    auto* shoes = shoesObj->GetComponent<ShoeMount>();
    engine::SceneObject* left = shoes->m_LeftShoe.Get();
    ASSERT_NE(left, nullptr);
    const float shoeSize = left->LossyScale().x;
    feet->MountObject(shoes, false);
    EXPECT_EQ(left->Parent(), doll->Find("Body1/LeftLeg1 1/LeftLeg2 1/LeftLeg3 1"));
    EXPECT_NEAR(std::abs(left->LossyScale().x), std::abs(shoeSize), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Family, DressedDollTest,
                         ::testing::Values("Otto", "Rosa", "Kofi", "Mei", "Lina", "Sami", "Ivy", "Bo"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace kivo
