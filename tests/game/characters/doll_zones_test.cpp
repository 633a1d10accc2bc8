// The zones of the family's prefabs as the game uses them: each zone object carries its zone kind with
// the slots it takes, a doll starts without a warning, a hat and glasses are worn together, the
// salon's rays find the hair and the beard, and the states mounts set play on the body controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/physics2d.h"
#include "engine/scene/prefab.h"
#include "game/characters/character_rig.h"
#include "game/mounts/arms_up_mount.h"
#include "game/mounts/mount_refactor.h"

namespace kivo {
namespace {

using engine::SceneObject;

constexpr const char* kDolls[] = {"Otto", "Rosa", "Kofi", "Mei", "Lina", "Sami", "Ivy", "Bo"};
const std::string kSpine = "Body1/Spine1/Spine2/Spine3/";
const std::string kHead = kSpine + "Head 1";
const std::string kRightHand = kSpine + "RightArm1 1/RightArm2 1/RightArm3 1";
const std::string kLeftHand = kSpine + "LeftArm1 1/LeftArm2 1/LeftArm3 1";
/// The layer the sprays' and the dryer's rays look on.
constexpr int kHairLayer = 23;

enum class Kind { Hand, Body, Head, Feet };

struct ZoneCase {
    std::string path;
    Kind kind;
    std::vector<MountType> types;
};

bool IsKind(const CharacterTrigger* z, Kind kind) {
    switch (kind) {
    case Kind::Hand:
        return dynamic_cast<const CharacterTriggerHand*>(z) != nullptr;
    case Kind::Body:
        return dynamic_cast<const CharacterTriggerBody*>(z) != nullptr;
    case Kind::Head:
        return dynamic_cast<const HatTrigger*>(z) != nullptr;
    case Kind::Feet:
        return dynamic_cast<const ShoeTrigger*>(z) != nullptr;
    }
    return false;
}

// Every zone a doll has, and what it takes; the head has one zone a slot.
const std::vector<ZoneCase> kZones = {
    {kRightHand, Kind::Hand, {MountType::RightHand, MountType::LeftHand, MountType::Instrument}},
    {kLeftHand, Kind::Hand, {MountType::RightHand, MountType::LeftHand, MountType::Instrument}},
    {"BodyTrigger", Kind::Body, {MountType::BothHands, MountType::Body}},
    {"Feet", Kind::Feet, {MountType::Shoes}},
    {kHead, Kind::Head, {MountType::Hat}},
    {kHead, Kind::Head, {MountType::Glasses}},
    {kHead, Kind::Head, {MountType::Beard}},
    {kHead, Kind::Head, {MountType::Necklace}},
};

class DollZones : public test::CharacterTest, public ::testing::WithParamInterface<const char*> {
protected:
    Character* Spawn(float x = 0) {
        const auto prefab = engine::Prefab::FromName(std::string("Doll_") + GetParam());
        EXPECT_TRUE(prefab->Valid()) << prefab->Error();
        if (!prefab->Valid()) return nullptr;
        SceneObject* o = engine::Instantiate(*prefab, m_House.floors[0]);
        o->SetPosition({x, 0.5f, 0});
        Frames(2);
        return o->GetComponent<Character>();
    }
    /// The zone on `path` that takes `type`, or null.
    static CharacterTrigger* ZoneFor(Character* doll, const std::string& path, MountType type) {
        SceneObject* o = doll->Owner()->Find(path);
        if (!o) return nullptr;
        for (CharacterTrigger* z : o->GetComponents<CharacterTrigger>())
            if (z->Accepts(type)) return z;
        return nullptr;
    }
};

TEST_P(DollZones, EveryZoneHasItsKindAndSlotsAndTheDollStartsWithoutAWarning) {
    engine::LogCapture::Clear();
    Character* doll = Spawn();
    ASSERT_NE(doll, nullptr);
    // The small test house has no GUI and no wardrobe; what is the doll's own must not warn.
    for (const auto& line : engine::LogCapture::Lines())
        if (line.text.find("Doll_") != std::string::npos &&
            line.text.find("no clothes at index") == std::string::npos)
            EXPECT_NE(line.level, engine::LogLevel::Warning) << line.text;
    std::vector<const CharacterTrigger*> seen;
    for (const ZoneCase& c : kZones) {
        CharacterTrigger* z = ZoneFor(doll, c.path, c.types.front());
        ASSERT_NE(z, nullptr) << c.path;
        EXPECT_TRUE(IsKind(z, c.kind)) << c.path;
        EXPECT_EQ(z->m_AvailableTypes, c.types) << c.path;
        EXPECT_EQ(z->m_Parent.Get(), doll) << c.path;
        EXPECT_FALSE(z->m_CanOrder) << c.path;
        seen.push_back(z);
    }
    EXPECT_EQ(doll->m_RightTrigger.Get(), seen[0]);
    EXPECT_EQ(doll->m_LeftTrigger.Get(), seen[1]);
    EXPECT_EQ(doll->m_BodyTrigger.Get(), seen[2]);
    EXPECT_EQ(seen[0]->m_HandLayer, CharacterTrigger::kRightHandLayer);
    EXPECT_EQ(seen[1]->m_HandLayer, CharacterTrigger::kLeftHandLayer);
    auto* feet = dynamic_cast<const ShoeTrigger*>(seen[3]);
    ASSERT_NE(feet, nullptr);
    EXPECT_TRUE(feet->m_LeftLeg && feet->m_RightLeg) << "the shoes go on the leg bones";
}

TEST_P(DollZones, AHatGlassesABeardAndANecklaceAreWornTogether) {
    Character* doll = Spawn();
    ASSERT_NE(doll, nullptr);
    std::vector<MountRefactor*> worn;
    for (MountType type : {MountType::Hat, MountType::Glasses, MountType::Beard, MountType::Necklace}) {
        auto* m = test::BoxProp<MountRefactor>(W(), "Mount" + std::to_string(int(type)), {3, 1, 0},
                                               m_House.floors[0], {0.3f, 0.3f});
        m->m_Type = type;
        Frames(1);
        CharacterTrigger* zone = ZoneFor(doll, kHead, type);
        ASSERT_NE(zone, nullptr);
        zone->MountStep(m);
        worn.push_back(m);
    }
    for (const MountRefactor* m : worn) {
        EXPECT_TRUE(m->m_IsMounted) << m->Owner()->Name();
        EXPECT_TRUE(m->Owner()->IsChildOf(doll->Owner()->Find(kHead))) << m->Owner()->Name();
    }
}

// The salon's rays: from the left at the height of the crown they find the hair, at the chin the beard.
struct RayCase {
    const char* name;
    const char* target;   // the object the ray finds
    const char* heightOf; // the head part whose height it is cast at
};
const RayCase kRays[] = {{"Crown", "HairTrigger", "HairTrigger"}, {"Chin", "BeardParent", "BeardParent"}};

TEST_P(DollZones, TheSalonsRaysFindTheHairAtTheCrownAndTheBeardAtTheChin) {
    Character* doll = Spawn();
    ASSERT_NE(doll, nullptr);
    SceneObject* head = doll->Owner()->Find(kHead);
    for (const RayCase& c : kRays) {
        SceneObject* part = head->Find(c.heightOf);
        ASSERT_NE(part, nullptr) << c.name;
        EXPECT_EQ(part->Layer(), kHairLayer) << c.name;
        auto* box = part->GetComponent<engine::BoxCollider2D>();
        ASSERT_NE(box, nullptr) << c.name;
        const float y = part->Position().y + box->Offset().y * part->LossyScale().y;
        const engine::RaycastHit2D hit = engine::Physics2D::Raycast({head->Position().x - 0.8f, y}, {1, 0}, 1,
                                                                    engine::LayerMask::GetMask({kHairLayer}));
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(hit.Object()->Name(), c.target) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Family, DollZones, ::testing::ValuesIn(kDolls),
                         [](const auto& info) { return std::string(info.param); });

// The states mounts set: each takes layer 1 from "Idle" while it is on, turns the near arm away from
// where it hangs, and gives layer 1 back to "Idle" when it goes off.
const char* const kMountStates[] = {"ArmsUp",  "JumpRope", "HulaHoop", "Guitar",
                                    "Trumpet", "Violin",   "Clapper"};

class DollMountState : public test::CharacterTest, public ::testing::WithParamInterface<const char*> {};

float TurnZ(const SceneObject* o) {
    const float z = o->LocalEulerAngles().z;
    return z > 180 ? z - 360 : z;
}

TEST_P(DollMountState, TheStatePlaysOnLayerOneWhileItIsOnAndIdleComesBack) {
    const auto prefab = engine::Prefab::FromName("Doll_Sami");
    ASSERT_TRUE(prefab->Valid()) << prefab->Error();
    SceneObject* o = engine::Instantiate(*prefab, m_House.floors[0]);
    o->SetPosition({0, 0.5f, 0});
    Settle();
    auto* doll = o->GetComponent<Character>();
    engine::Animator* body = doll->m_Animator.Get();
    ASSERT_NE(body, nullptr);
    SceneObject* arm = o->Find(kSpine + "RightArm1 1");
    SceneObject* forearm = arm->Find("RightArm2 1");
    engine::LogCapture::Clear();

    doll->SetAnimatorState(GetParam(), true);
    R().StepSeconds(0.5f);
    EXPECT_TRUE(body->Enabled());
    EXPECT_TRUE(body->IsInState(Character::kIdleLayer, GetParam()));
    const float restArm = -9, restForearm = 5; // the rig's rest turns of the near arm
    EXPECT_GT(std::abs(TurnZ(arm) - restArm) + std::abs(TurnZ(forearm) - restForearm), 15)
        << "the arm keeps hanging";
    EXPECT_FALSE(engine::LogCapture::Contains("unknown parameter"));

    doll->SetAnimatorState(GetParam(), false);
    R().StepSeconds(0.5f);
    EXPECT_TRUE(body->IsInState(Character::kIdleLayer, "Idle"));
}

// The real hand zone drives the real controller's raise layer: halfway up for a held-up thing kept at
// the hand, down again while a mount's state owns the arms.
TEST_F(DollMountState, ARealHandRisesForAHeldUpThingAndDropsUnderAState) {
    const auto prefab = engine::Prefab::FromName("Doll_Sami");
    ASSERT_TRUE(prefab->Valid()) << prefab->Error();
    SceneObject* o = engine::Instantiate(*prefab, m_House.floors[0]);
    o->SetPosition({0, 0.5f, 0});
    Settle();
    auto* doll = o->GetComponent<Character>();
    CharacterTrigger* hand = doll->m_RightTrigger.Get();
    ASSERT_NE(hand, nullptr);
    auto* spray = test::BoxProp<ArmsUpMount>(W(), "Spray", {4, 1, 0}, m_House.floors[0], {0.3f, 0.3f});
    spray->m_Type = MountType::RightHand;
    Frames(1);
    spray->m_Pressed = true;
    // The finger keeps it at the hand as the hand goes up.
    for (int i = 0; i < 72; ++i) {
        spray->Owner()->SetPosition(hand->Owner()->Position() + glm::vec3(0.1f, 0, 0));
        Frames(1);
    }
    EXPECT_EQ(hand->m_HandTarget.Get(), spray);
    const int raiseLayer = hand->m_HandLayer + CharacterTrigger::kRaiseLayerOffset;
    EXPECT_FLOAT_EQ(doll->m_Animator->GetLayerWeight(raiseLayer), CharacterTrigger::kHalfRaise);
    EXPECT_EQ(doll->m_Animator->GetLayerIndex("RightHand"), raiseLayer);

    doll->SetAnimatorState("Guitar", true);
    R().StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(doll->m_Animator->GetLayerWeight(raiseLayer), 0);
}

INSTANTIATE_TEST_SUITE_P(Mounts, DollMountState, ::testing::ValuesIn(kMountStates),
                         [](const auto& info) { return std::string(info.param); });

// A held-up thing kept still near a house-sized doll's hand: the raise moves the hand itself, and the
// hand must settle half up instead of rising away from the thing, dropping and rising again.
struct StillCase {
    const char* name;
    glm::vec2 offset; // from where the hand is with its arm down
};

class HalfRaiseStill : public test::CharacterTest, public ::testing::WithParamInterface<StillCase> {};

TEST_P(HalfRaiseStill, AHandHalfUpForAThingHeldStillStaysHalfUp) {
    constexpr float kHouseScale = 3.92f;
    const auto prefab = engine::Prefab::FromName("Doll_Kofi");
    ASSERT_TRUE(prefab->Valid()) << prefab->Error();
    SceneObject* o = engine::Instantiate(*prefab, m_House.floors[0]);
    o->SetLocalScale({kHouseScale, kHouseScale, 1});
    o->SetPosition({0, 0.5f, 0});
    Settle();
    auto* doll = o->GetComponent<Character>();
    CharacterTrigger* hand = doll->m_RightTrigger.Get();
    ASSERT_NE(hand, nullptr);
    const glm::vec3 rest = hand->Owner()->Position();
    auto* spray = test::BoxProp<ArmsUpMount>(W(), "Spray", rest, m_House.floors[0], {0.3f, 0.3f});
    spray->m_Type = MountType::RightHand;
    spray->m_Pressed = true;
    Frames(3);
    ASSERT_EQ(hand->m_HandTarget.Get(), spray);
    const int raiseLayer = hand->m_HandLayer + CharacterTrigger::kRaiseLayerOffset;
    bool reachedHalf = false;
    float lowestAfter = 1;
    for (int i = 0; i < 240; ++i) {
        // The finger holds it still there.
        spray->Owner()->SetPosition(rest + glm::vec3(GetParam().offset, 0));
        Frames(1);
        const float w = doll->m_Animator->GetLayerWeight(raiseLayer);
        if (w >= CharacterTrigger::kHalfRaise) reachedHalf = true;
        if (reachedHalf) lowestAfter = std::min(lowestAfter, w);
    }
    EXPECT_TRUE(reachedHalf);
    EXPECT_FLOAT_EQ(lowestAfter, CharacterTrigger::kHalfRaise) << "the hand dropped again";
}

INSTANTIATE_TEST_SUITE_P(Mounts, HalfRaiseStill,
                         ::testing::Values(StillCase{"Beside", {0.4f, 0}}, StillCase{"Below", {0, -0.4f}},
                                           StillCase{"Above", {0, 0.4f}}, StillCase{"Inside", {-0.4f, 0}},
                                           StillCase{"AtTheHand", {0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kivo
