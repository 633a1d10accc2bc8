// Vessels on a small house: a bottle held to a glass tilts and pours, a teapot fills the pot under its
// spout, and a doll drinks what is poured into its mouth.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/particles/particle_system.h"
#include "game/characters/character_mouth.h"
#include "game/characters/zones_rig.h"
#include "game/props/liquids.h"
#include "game/world/gravity_test_scene.h"

namespace kivo {
namespace {

using engine::Color;
using engine::Ref;
using engine::SceneObject;

// Bottles hold juice and glasses start with milk, so a receiver that takes on the giver's colour
// can be told from one that keeps its own.
constexpr Color kJuice{1, 0.6f, 0.1f, 1};
constexpr Color kMilk{0.97f, 0.96f, 0.92f, 1};
// Side of the square box of a vessel. Half of it, 0.2, is also how far a vessel's centre lies
// above the floor in the tests that stand one there.
constexpr float kVesselSize = 0.4f;
constexpr float kFrame = 1.0f / 60;

/// The angle about the view axis in (-180, 180].
float TiltOf(const SceneObject* o) {
    // fmod leaves a value between -360 and 360, so one correction is enough: 330 becomes -30 and
    // -190 becomes 170. Exactly 180 stays, while -180 turns into 180, which gives each angle a
    // single form.
    float z = std::fmod(o->LocalEulerAngles().z, 360.0f);
    if (z > 180) z -= 360;
    if (z <= -180) z += 360;
    return z;
}

// Most tests here pour by calling PourStep through Hold, which moves liquid without stepping the
// world. Contacts and tilting do need the world to run, so a test usually goes Settle, then Hold,
// then StepSeconds or Frames before it reads an angle.
class LiquidTest : public test::ZoneTest {
protected:
    SceneObject* Floor() const { return m_House.floors[0]; }

    /// A vessel of kind T at `at` with a trigger box, its liquid "PotWater" drawn in `liquid`.
    template <class T>
    T* Vessel(const std::string& name, glm::vec3 at, float level, bool gives, bool receives,
              Color liquid = kJuice, float size = kVesselSize) {
        // The box, the ObjectBottom and the water child with its material are all in place before
        // the vessel component is added, so that the component finds them whenever it first looks.
        // The level and the two flags are then written straight to the fields, before the world is
        // stepped again.
        SceneObject* o = W().CreateObject(name, Floor());
        o->SetPosition(at);
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->SetSize({size, size});
        box->SetTrigger(true);
        o->AddComponent<ObjectBottom>();
        SceneObject* water = W().CreateObject(FillableWaterGlass::kWaterPath, o);
        auto* sr = water->AddComponent<engine::SpriteRenderer>();
        auto material = engine::Material::Create();
        material->SetColor(liquid);
        sr->SetSharedMaterial(material);
        T* v = o->AddComponent<T>();
        v->m_CanOrder = false;
        v->m_Value = level;
        v->m_CanGiveWater = gives;
        v->m_CanRecieveWater = receives;
        return v;
    }
    // Gives but does not receive, the reverse of Glass, so liquid between the two can flow in one
    // direction only.
    FillableWaterGlass* Bottle(glm::vec3 at, float level = 1, Color liquid = kJuice) {
        return Vessel<FillableWaterGlass>("Bottle", at, level, true, false, liquid);
    }
    FillableWaterGlass* Glass(glm::vec3 at, float level = 0, const std::string& name = "Glass") {
        return Vessel<FillableWaterGlass>(name, at, level, false, true, kMilk);
    }
    /// Enough fixed steps for contacts to begin or end.
    void Settle() { Frames(4); }
    /// `seconds` of holding the giver where it is.
    void Hold(FillWaterToGlass* giver, float seconds) {
        // The slack of 1e-4 absorbs rounding in the summed time. A hold of 0.25 seconds is meant
        // to be 15 steps; if the sum of fifteen frames came out a hair below 0.25, a sixteenth
        // step would pour about 0.017 too much, far beyond the tolerances of the tests.
        for (float t = 0; t < seconds - 1e-4f; t += kFrame)
            giver->PourStep(kFrame);
    }
    /// The giver's spout put `d` from the receiver's position along x (the spout is 0.1 above it).
    static glm::vec3 SpoutAt(const FillWaterToGlass* receiver, float d) {
        // Solves giver + kSpoutOffset = receiver + (d, 0, 0) for the giver's position. A positive
        // d puts the spout to the right of the receiver.
        return receiver->Owner()->Position() + glm::vec3(d, 0, 0) - FillWaterToGlass::kSpoutOffset;
    }
};

// ---- reach and tilt -------------------------------------------------------------------------------

struct ReachCase {
    const char* name;
    float distance; ///< from the spout to the receiver's position
    bool pours;
};
void PrintTo(const ReachCase& c, std::ostream* os) {
    *os << c.name;
}
class PourReach : public LiquidTest, public ::testing::WithParamInterface<ReachCase> {};

// Both distances lie on either side of the 0.5 limit. The boxes have a side of 1 and so overlap
// until their centres are 1 apart, whereas boxes of the usual 0.4 would already be separate at
// 0.45.
TEST_P(PourReach, PoursOnlyWithinHalfAUnitOfTheSpout) {
    // Big boxes: they touch at either distance, so only the reach decides.
    FillableWaterGlass* glass = Vessel<FillableWaterGlass>("Glass", {2, 1, 0}, 0, false, true, kMilk, 1);
    FillableWaterGlass* bottle =
        Vessel<FillableWaterGlass>("Bottle", SpoutAt(glass, GetParam().distance), 1, true, false, kJuice, 1);
    Settle();
    // Contact and reach are separate states: m_Glass is set in both cases by the overlap, while
    // m_Distance tells whether the spout is near enough to pour.
    ASSERT_EQ(bottle->m_Glass.Get(), glass) << "the boxes overlap";
    Hold(bottle, 0.25f);
    EXPECT_EQ(bottle->m_Distance, GetParam().pours);
    // One level flows per second, so a hold of 0.25 seconds moves 0.25, or nothing at all when out
    // of reach.
    EXPECT_NEAR(glass->m_Value, GetParam().pours ? 0.25f : 0, 1e-4f);
    EXPECT_NEAR(bottle->m_Value + glass->m_Value, 1, 1e-5f) << "nothing lost or made";
}
INSTANTIATE_TEST_SUITE_P(Liquids, PourReach,
                         ::testing::Values(ReachCase{"At0_45", 0.45f, true},
                                           ReachCase{"At0_55", 0.55f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TiltCase {
    const char* name;
    float side; ///< where the receiver lies: +1 right of the giver, -1 left
    float degrees;
};
void PrintTo(const TiltCase& c, std::ostream* os) {
    *os << c.name;
}
class PourTilt : public LiquidTest, public ::testing::WithParamInterface<TiltCase> {};

TEST_P(PourTilt, TiltsTowardTheReceiverAndBackTheShortWay) {
    FillableWaterGlass* glass = Glass({2, 1, 0});
    // The sign is turned round because SpoutAt places the giver relative to the receiver: side 1
    // gives -0.2, which puts the bottle on the left and so the glass on its right.
    FillableWaterGlass* bottle = Bottle(SpoutAt(glass, -0.2f * GetParam().side), 0.5f);
    Settle();
    Hold(bottle, 0.05f);
    // Hold only starts the tilt. The turn itself runs on world time, so the world is stepped
    // before the angle is read.
    R().StepSeconds(0.3f);
    EXPECT_NEAR(TiltOf(bottle->Owner()), GetParam().degrees, 0.01f);

    // The bottle began with 0.5 and lost 0.05 in the first hold, so one more second is more than
    // enough to run it dry.
    Hold(bottle, 1); // empties: it turns back upright
    float widest = std::abs(GetParam().degrees);
    // The angle is sampled on each of 20 frames, a third of a second, because the end angle alone
    // cannot show which way the bottle turned. A bottle at -30 may be stored as 330 degrees;
    // running that number down to 0 would pass through 180 and push `widest` far above 30.
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        widest = std::max(widest, std::abs(TiltOf(bottle->Owner())));
    }
    EXPECT_NEAR(TiltOf(bottle->Owner()), 0, 0.01f);
    EXPECT_LE(widest, 30.01f) << "no spin the long way round";
}
INSTANTIATE_TEST_SUITE_P(Liquids, PourTilt,
                         ::testing::Values(TiltCase{"ReceiverOnTheRight", 1, -30},
                                           TiltCase{"ReceiverOnTheLeft", -1, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- what flows ------------------------------------------------------------------------------------

struct FlowCase {
    const char* name;
    // Levels before the pour and the length of the hold. In each row the two levels after it add
    // up to the two before it.
    float giver, receiver, seconds;
    float giverAfter, receiverAfter;
};
void PrintTo(const FlowCase& c, std::ostream* os) {
    *os << c.name;
}
class PourFlow : public LiquidTest, public ::testing::WithParamInterface<FlowCase> {};

// The amount moved is the smallest of the seconds held, the room left in the glass and the level
// left in the bottle. With a full bottle and a glass at 0.7, one second gives min(1, 0.3, 1) =
// 0.3, which leaves 0.7 in the bottle and 1 in the glass.
TEST_P(PourFlow, MovesTheLeastOfTimeRoomAndWhatRemains) {
    const FlowCase& c = GetParam();
    FillableWaterGlass* glass = Glass({2, 1, 0}, c.receiver);
    FillableWaterGlass* bottle = Bottle(SpoutAt(glass, 0.1f), c.giver);
    Settle();
    Hold(bottle, c.seconds);
    EXPECT_NEAR(bottle->m_Value, c.giverAfter, 1e-4f);
    EXPECT_NEAR(glass->m_Value, c.receiverAfter, 1e-4f);
    EXPECT_NEAR(bottle->m_Value + glass->m_Value, c.giver + c.receiver, 1e-5f) << "nothing lost or made";
    // The drawn level has to follow the stored one. In the row with the empty bottle nothing
    // flows, so the property must already match the 0.2 that the glass was created with.
    EXPECT_FLOAT_EQ(glass->m_Material->GetFloat(FillableWaterGlass::kAlphaProperty), glass->m_Value);
}
INSTANTIATE_TEST_SUITE_P(Liquids, PourFlow,
                         ::testing::Values(FlowCase{"HalfASecondMovesHalfALevel", 1, 0, 0.5f, 0.5f, 0.5f},
                                           FlowCase{"AFullBottleFillsAGlassInOneSecond", 1, 0, 1, 0, 1},
                                           FlowCase{"TheGlassFillsUpAndTheRestStays", 1, 0.7f, 1, 0.7f, 1},
                                           FlowCase{"TheBottleRunsOutFirst", 0.3f, 0, 1, 0, 0.3f},
                                           FlowCase{"AnEmptyBottleGivesNothing", 0, 0.2f, 1, 0, 0.2f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiquidTest, TheReceiverTakesTheGiversColourAndKeepsItsOwnFromAGiverWithoutOne) {
    FillableWaterGlass* glass = Glass({2, 1, 0});
    FillableWaterGlass* bottle = Bottle(SpoutAt(glass, 0.1f), 1, kJuice);
    Settle();
    Hold(bottle, 0.2f);
    EXPECT_EQ(glass->m_Material->GetColor(), kJuice);

    // A plain vessel has no liquid material: the glass keeps the juice colour.
    FillableWaterGlass* other = Glass({6, 1, 0}, 0, "Other");
    // The second pair stands 4 units away from the first, so neither giver can touch the other's
    // glass.
    FillWaterToGlass* jug = Vessel<FillWaterToGlass>("Jug", SpoutAt(other, 0.1f), 1, true, false);
    Settle();
    // The glass was made with milk, so it is coloured by hand first; if the jug overwrote the
    // colour with any other, the last check would see it.
    other->SetColor(kJuice);
    Hold(jug, 0.2f);
    EXPECT_NEAR(other->m_Value, 0.2f, 1e-4f);
    EXPECT_EQ(other->m_Material->GetColor(), kJuice);
}

// The argument of SetWaterLevel is a change to the level, not a new level: 0.5 + 5 is cut to 1,
// then 1 - 7 is cut to 0.
TEST_F(LiquidTest, LevelsStayWithinZeroAndOne) {
    FillableWaterGlass* glass = Glass({2, 1, 0}, 0.5f);
    Settle();
    glass->SetWaterLevel(5);
    EXPECT_EQ(glass->m_Value, 1);
    glass->SetWaterLevel(-7);
    EXPECT_EQ(glass->m_Value, 0);
    // Comparisons with NaN are false, so an ordinary clamp would let it through and each later
    // level would be NaN too. The check below would notice, since NaN is not equal to 0.
    glass->SetWaterLevel(std::nanf(""));
    EXPECT_EQ(glass->m_Value, 0) << "a broken delta changes nothing";
}

TEST_F(LiquidTest, AFillableWaterSurfaceRisesFromWhereItStartsToFull) {
    FillableWater* pot = Vessel<FillableWater>("Pot", {2, 1, 0}, 0, false, true);
    SceneObject* surface = pot->Owner()->Find(FillableWater::kWaterPath);
    // Start and full positions are set before Settle, the first frames the pot lives through,
    // because the surface's own starting place counts as empty. Half full is then -0.1 + 0.5 *
    // (0.2 + 0.1) = 0.05.
    surface->SetLocalPosition({0, -0.1f, 0});
    pot->m_Full = {0, 0.2f, 0};
    Settle();
    pot->SetWaterLevel(0.5f);
    EXPECT_NEAR(surface->LocalPosition().y, 0.05f, 1e-5f);
    pot->SetColor(kJuice);
    // Here the colour goes to the sprite renderer itself, unlike FillableWaterGlass, where the
    // tests read it from the material.
    EXPECT_EQ(surface->GetComponent<engine::SpriteRenderer>()->m_Color, kJuice);
}

// ---- the receiver goes away ----------------------------------------------------------------------------

struct PartingCase {
    const char* name;
    bool destroyed; ///< the first glass is destroyed rather than moved away
};
void PrintTo(const PartingCase& c, std::ostream* os) {
    *os << c.name;
}
class ReceiverParts : public LiquidTest, public ::testing::WithParamInterface<PartingCase> {};

// The giver is never moved or touched while its glass goes. It has to drop the glass when the
// contact ends, whether the glass was carried off or ceased to exist, or it could not take the
// next one.
TEST_P(ReceiverParts, TheGiverForgetsItAndPoursIntoTheNextGlass) {
    FillableWaterGlass* first = Glass({2, 1, 0}, 0, "First");
    FillableWaterGlass* bottle = Bottle(SpoutAt(first, 0.1f));
    Settle();
    ASSERT_EQ(bottle->m_Glass.Get(), first);

    // While the bottle stands untouched, the glass leaves.
    if (GetParam().destroyed)
        engine::Destroy(first->Owner());
    else
        first->Owner()->SetPosition({8, 1, 0});
    Settle();
    EXPECT_EQ(bottle->m_Glass.Get(), nullptr);
    // Checked apart from the reference, because a cleared m_Glass does not by itself show that the
    // flag was dropped with it.
    EXPECT_FALSE(bottle->m_Entered);

    // SpoutAt(bottle, 0) is the bottle's position minus the spout offset; adding the offset twice
    // gives the position plus the offset. The second glass is therefore centred exactly on the
    // bottle's spout, at distance 0.
    FillableWaterGlass* second =
        Glass(SpoutAt(bottle, 0) + FillWaterToGlass::kSpoutOffset * 2.0f, 0, "Second");
    Settle();
    ASSERT_EQ(bottle->m_Glass.Get(), second);
    Hold(bottle, 0.3f);
    EXPECT_NEAR(second->m_Value, 0.3f, 1e-4f);
}
INSTANTIATE_TEST_SUITE_P(Liquids, ReceiverParts,
                         ::testing::Values(PartingCase{"MovedAway", false}, PartingCase{"Destroyed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The other bottle stands 0.1 away and overlaps from the start, yet it cannot receive. It stays
// there when the glass arrives, so the glass has to be accepted while the unsuitable vessel is
// still in contact.
TEST_F(LiquidTest, AnotherBottleInTheWayIsNotEntered) {
    FillableWaterGlass* bottle = Bottle({2, 1, 0});
    Bottle({2.1f, 1, 0}, 1);
    Settle();
    EXPECT_EQ(bottle->m_Glass.Get(), nullptr) << "a vessel that takes no liquid";
    FillableWaterGlass* glass = Glass(SpoutAt(bottle, 0) + FillWaterToGlass::kSpoutOffset * 2.0f);
    Settle();
    EXPECT_EQ(bottle->m_Glass.Get(), glass);
}

// ---- a real pour ----------------------------------------------------------------------------------------

TEST_F(LiquidTest, ABottleCarriedToAGlassPoursWithTheWaterSoundUntilTheGlassIsFull) {
    FillableWaterGlass* glass = Glass({3, 0.5f + kVesselSize / 2, 0}, 0.4f);
    // Built by hand instead of through Vessel: this bottle needs a GravityObject that a finger can
    // carry, and its box is not made a trigger.
    SceneObject* b = W().CreateObject("Bottle", Floor());
    b->SetPosition({-3, 0.5f + kVesselSize / 2, 0});
    b->AddComponent<engine::BoxCollider2D>()->SetSize({kVesselSize, kVesselSize});
    b->AddComponent<ObjectBottom>()->m_Center = {0, -kVesselSize / 2, 0};
    auto* carrier = b->AddComponent<GravityObject>();
    carrier->m_PickOffset = glm::vec3(0);
    W().CreateObject(FillableWaterGlass::kWaterPath, b)->AddComponent<engine::SpriteRenderer>();
    auto* bottle = b->AddComponent<FillableWaterGlass>();
    bottle->m_Value = 1;
    bottle->m_CanGiveWater = true;
    // The water renderer was given no material of its own, so the colour waits until these frames
    // have passed and m_Material can be used.
    Frames(2);
    bottle->m_Material->SetColor(kJuice);

    // The bottle's centre ends 0.2 to the left of the glass and 0.2 above it, which puts the spout
    // 0.3 above the glass. The distance is about 0.36, inside the reach of 0.5, and the two boxes
    // still overlap.
    const glm::vec3 over = glass->Owner()->Position() + glm::vec3(-0.2f, 0.2f, 0);
    Carry(carrier, over);
    EXPECT_TRUE(bottle->m_Distance);
    EXPECT_TRUE(bottle->m_Source) << "the water sound runs while it pours";
    R().StepSeconds(FillWaterToGlass::kTiltSeconds + 0.05f);
    EXPECT_LT(TiltOf(b), -29) << "tilted toward the glass on its right";
    // The glass has room for 1 - 0.4 = 0.6, which takes 0.6 seconds. The pour was already running
    // during the wait for the tilt, so it ends within this step and leaves time for the bottle to
    // turn upright.
    R().StepSeconds(0.6f);
    EXPECT_NEAR(glass->m_Value, 1, 1e-5f);
    EXPECT_NEAR(bottle->m_Value, 0.4f, 0.02f);
    EXPECT_EQ(glass->m_Material->GetColor(), kJuice);
    EXPECT_FALSE(bottle->m_Source) << "a full glass stops the sound";
    EXPECT_NEAR(TiltOf(b), 0, 0.01f) << "and the bottle stands up again while still held";
    EXPECT_GT(test::CountClip(W(), "Water"), 0);

    // Letting go must neither spill nor pour: the total is still the 0.4 and 1 that the two
    // vessels started with.
    LetGo(over);
    R().StepSeconds(1);
    EXPECT_FALSE(bottle->m_Distance);
    EXPECT_NEAR(bottle->m_Value + glass->m_Value, 1.4f, 1e-5f);
}

TEST_F(LiquidTest, ABottleStandingBehindATraysTakeAreaIsStillPickedUpByATouch) {
    SceneObject* b = W().CreateObject("Bottle", Floor());
    b->SetPosition({2, 0.5f + kVesselSize / 2, 0});
    b->AddComponent<engine::BoxCollider2D>()->SetSize({kVesselSize, kVesselSize});
    b->AddComponent<ObjectBottom>()->m_Center = {0, -kVesselSize / 2, 0};
    auto* carrier = b->AddComponent<GravityObject>();
    carrier->m_CanOrder = false;
    // The tray's take area: a trigger with no touch of its own, nearer the viewer than the bottle.
    SceneObject* area = W().CreateObject("Holder", Floor());
    // The area is 2 by 2 around y = 1 and so covers the bottle, whose centre is at 0.7. At z = -1
    // it would be met first if its layer did not keep it out of the touch's ray.
    area->SetPosition({2, 1, -1});
    area->SetLayer(engine::LayerMask::kIgnoreRaycastLayer);
    TriggerBox(area, {2, 2});
    area->AddComponent<HoldingObject>();
    Frames(2);

    R().TouchDown(0, ScreenOf(b->Position()));
    Frames(2);
    EXPECT_TRUE(carrier->m_IsDraggable) << "the touch went through the take area";
    R().TouchUp(0, ScreenOf(b->Position()));
    Frames(2);
}

// ---- into a doll's mouth --------------------------------------------------------------------------------

class MouthPour : public LiquidTest {
protected:
    // The zone is a child of the mouth bone but is placed in world space, 0.95 above the doll's
    // root, so its position does not depend on how the bones are laid out. The frames at the end
    // let the zone start before a test uses it.
    void SetUp() override {
        LiquidTest::SetUp();
        m_Zones = MakeZonedDoll(0);
        SceneObject* mouth = m_Zones.doll->Owner()->Find("Body1/Spine1/Spine2/Spine3/Head 1/Mouth");
        SceneObject* zone = W().CreateObject("MouthZone", mouth);
        zone->SetPosition(m_Zones.doll->Owner()->Position() + glm::vec3(0, 0.95f, 0));
        TriggerBox(zone, {0.3f, 0.2f});
        m_Mouth = zone->AddComponent<FillableMouth>();
        m_Mouth->m_CanOrder = false;
        Frames(2);
    }
    test::ZoneTest::Zones m_Zones;
    FillableMouth* m_Mouth = nullptr;
};

// The glass has m_CanGiveWater off and still empties into the mouth. It holds 0.5: the first hold
// takes 0.1 and shows the doll drinking, and the second is longer than the remaining 0.4, so the
// glass runs dry and the face goes back to neutral.
TEST_F(MouthPour, AGlassThatGivesNothingElseStillPoursIntoAMouthAndTheDollDrinks) {
    EXPECT_TRUE(m_Mouth->m_CanRecieveWater);
    FillableWaterGlass* glass = Glass(SpoutAt(m_Mouth, 0.3f), 0.5f);
    // Another glass touches it first: a glass that gives nothing enters only a mouth.
    Glass(glass->Owner()->Position() + glm::vec3(0.1f, 0, 0), 0, "Beside");
    Settle();
    // The neighbouring glass can receive and overlaps as well, so this shows that the kind of
    // receiver decides, not merely who is touching.
    ASSERT_EQ(glass->m_Glass.Get(), m_Mouth);
    Hold(glass, 0.1f);
    EXPECT_EQ(m_Zones.doll->m_CurrentEmotion, ExpressionType::Drink);
    Hold(glass, 0.5f);
    EXPECT_NEAR(glass->m_Value, 0, 1e-5f) << "the doll drank it";
    // The mouth's level stays at 0, so it never runs out of room and the usual sum of both levels
    // does not hold for this pour.
    EXPECT_EQ(m_Mouth->m_Value, 0) << "a mouth never fills";
    EXPECT_EQ(m_Zones.doll->m_CurrentEmotion, ExpressionType::Neutral);
}

struct MountedCase {
    const char* name;
    bool inHand;
};
void PrintTo(const MountedCase& c, std::ostream* os) {
    *os << c.name;
}
class MountedGiver : public LiquidTest, public ::testing::WithParamInterface<MountedCase> {};

// A free bottle turns back upright when it is empty, but one in a doll's hand keeps its angle,
// since its pose belongs to the hand. The doll is made in both cases, so the two differ only in
// the mounting.
TEST_P(MountedGiver, KeepsTheHandsPoseWhenPouringEnds) {
    const Zones z = MakeZonedDoll(0);
    SceneObject* b = W().CreateObject("Bottle", Floor());
    b->SetPosition({4, 1, 0});
    auto* box = b->AddComponent<engine::BoxCollider2D>();
    box->SetSize({kVesselSize, kVesselSize});
    b->AddComponent<ObjectBottom>();
    auto* mount = b->AddComponent<MountRefactor>();
    mount->m_Type = MountType::RightHand;
    mount->m_CanOrder = false;
    auto* bottle = b->AddComponent<FillWaterToGlass>();
    bottle->m_CanOrder = false;
    // A small level on purpose: the first hold of 0.05 leaves enough for the tilt to begin, and
    // the second hold of 0.2 is sure to empty the bottle.
    bottle->m_Value = 0.1f;
    bottle->m_CanGiveWater = true;
    Frames(2);
    if (GetParam().inHand) {
        z.right->MountObject(mount, false);
        ASSERT_TRUE(MovingObject::IsMountedOnCharacter(*b));
    }
    // Placed from the bottle's position after mounting, because the hand may have moved it. The
    // glass ends 0.2 to the right, level with the spout.
    FillableWaterGlass* glass = Glass(b->Position() + glm::vec3(0.2f, 0.1f, 0));
    Settle();
    ASSERT_EQ(bottle->m_Glass.Get(), glass);
    Hold(bottle, 0.05f);
    R().StepSeconds(0.3f);
    const float tilted = TiltOf(b);
    EXPECT_NEAR(std::abs(tilted), 30, 0.5f);
    Hold(bottle, 0.2f); // empties
    R().StepSeconds(0.3f);
    EXPECT_NEAR(bottle->m_Value, 0, 1e-6f);
    EXPECT_NEAR(TiltOf(b), GetParam().inHand ? tilted : 0, 0.01f);
}
INSTANTIATE_TEST_SUITE_P(Liquids, MountedGiver,
                         ::testing::Values(MountedCase{"Free", false}, MountedCase{"InADollsHand", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a floor goes to sleep mid-pour -------------------------------------------------------------------

TEST_F(MouthPour, AnElevatorRideMidPourEndsThePourAndTheBottlePoursAgainAfterwards) {
    FillableWaterGlass* bottle = Bottle(SpoutAt(m_Mouth, 0.3f), 1);
    Settle();
    Hold(bottle, 0.1f);
    ASSERT_EQ(m_Zones.doll->m_CurrentEmotion, ExpressionType::Drink);
    ASSERT_TRUE(bottle->m_Source);

    // Turning the floor off stands in for the ride. No frame is stepped before the checks, so the
    // deactivation itself has to stop the sound, release the doll's face and straighten the
    // bottle.
    Floor()->SetActive(false);
    EXPECT_FALSE(bottle->m_Source) << "no water sound runs on";
    EXPECT_FALSE(bottle->m_Distance);
    EXPECT_EQ(m_Zones.doll->m_CurrentEmotion, ExpressionType::Neutral) << "the doll stops drinking";
    EXPECT_NEAR(TiltOf(bottle->Owner()), 0, 0.01f) << "upright, not frozen mid-tilt";

    Floor()->SetActive(true);
    // The contact has to be found anew after waking. Without these steps the bottle would have no
    // receiver and the second pour would move nothing.
    Settle();
    ASSERT_EQ(bottle->m_Glass.Get(), m_Mouth);
    // Read afresh after waking, so the check measures this pour alone.
    const float before = bottle->m_Value;
    Hold(bottle, 0.2f);
    EXPECT_NEAR(bottle->m_Value, before - 0.2f, 1e-4f);
    EXPECT_EQ(m_Zones.doll->m_CurrentEmotion, ExpressionType::Drink);
}

// ---- the teapot ---------------------------------------------------------------------------------------

class TeaPotTest : public LiquidTest {
protected:
    // The stream starts 0.4 to the left of the teapot's centre and 0.2 below it. The pot's centre
    // is another 0.5 down and 0.1 to the right, and its box reaches from x = 1.1 to 1.5, so it
    // lies under the stream at 1.2. The particle child is made before the TeaPot is added, so the
    // teapot can find it.
    void SetUp() override {
        LiquidTest::SetUp();
        m_Pot = Vessel<FillableWater>("Pot", {1.3f, 0.9f, 0}, 0, false, true);
        SceneObject* t = W().CreateObject("TeaPot", Floor());
        t->SetPosition({1.6f, 1.6f, 0});
        t->AddComponent<engine::BoxCollider2D>()->SetSize({0.5f, 0.4f});
        t->AddComponent<ObjectBottom>();
        SceneObject* stream = W().CreateObject("Particle", t);
        stream->SetPosition({1.2f, 1.4f, 0}); // the spout on the left: the pot tips that way
        stream->AddComponent<engine::ParticleSystem>();
        m_Tea = t->AddComponent<TeaPot>();
        m_Tea->m_PickOffset = glm::vec3(0);
        Frames(2);
    }
    FillableWater* m_Pot = nullptr;
    TeaPot* m_Tea = nullptr;
};

// This pour is driven by a real touch and by world frames, not by Hold, so its timing is less
// exact.
TEST_F(TeaPotTest, FillsThePotUnderItsSpoutAtOneLevelPerSecondWithTea) {
    ASSERT_NE(m_Tea->m_Particles.Get(), nullptr);
    EXPECT_FALSE(m_Tea->m_Particles->emission.enabled) << "no stream until it is pressed";
    EXPECT_EQ(m_Tea->PotUnderSpout(), m_Pot);

    R().TouchDown(0, ScreenOf(m_Tea->Owner()->Position()));
    Frames(1);
    EXPECT_TRUE(m_Tea->m_Particles->emission.enabled);
    // Read after the first pressed frame, which may already have poured. Thirty frames then add
    // about 0.5, and the tolerance of two frames allows for a step more or less at the edges.
    const float start = m_Pot->m_Value;
    const int frames = 30;
    Frames(frames);
    EXPECT_NEAR(m_Pot->m_Value - start, frames * kFrame, 2 * kFrame);
    EXPECT_EQ(m_Pot->Owner()->Find("PotWater")->GetComponent<engine::SpriteRenderer>()->m_Color,
              m_Tea->m_Color);
    EXPECT_NEAR(TiltOf(m_Tea->Owner()), TeaPot::kPourDegrees, 0.01f);

    R().TouchUp(0, ScreenOf(m_Tea->Owner()->Position()));
    // The half second is for turning back upright; the stream has to be off by then too.
    R().StepSeconds(0.5f);
    EXPECT_FALSE(m_Tea->m_Particles->emission.enabled);
    EXPECT_NEAR(TiltOf(m_Tea->Owner()), 0, 0.01f);
}

// The finger stays down while the floor sleeps and wakes, and is lifted only afterwards. The
// teapot has to end its pour on going to sleep, as the release arrives too late for that, and just
// two frames pass before its angle is checked.
TEST_F(TeaPotTest, AFloorGoingToSleepWhileItPoursLeavesItUprightWithTheStreamOff) {
    R().TouchDown(0, ScreenOf(m_Tea->Owner()->Position()));
    Frames(10);
    ASSERT_TRUE(m_Tea->m_Particles->emission.enabled);
    Floor()->SetActive(false);
    Floor()->SetActive(true);
    R().TouchUp(0, ScreenOf(m_Tea->Owner()->Position()));
    Frames(2);
    EXPECT_FALSE(m_Tea->m_Particles->emission.enabled);
    EXPECT_NEAR(TiltOf(m_Tea->Owner()), 0, 0.01f);
    // It pours again on the next press.
    R().TouchDown(0, ScreenOf(m_Tea->Owner()->Position()));
    // A fresh press has to start the stream, which shows that the interrupted pour left no state
    // behind that blocks the next one.
    Frames(5);
    EXPECT_TRUE(m_Tea->m_Particles->emission.enabled);
}

} // namespace
} // namespace kivo
