// A doll's mouth: food dragged to it opens it and, let go there, is eaten with crumbs in its colour;
// food the doll will not eat gets a blink and a cross face and falls when let go.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/prefab.h"
#include "game/characters/character_mouth.h"
#include "game/characters/zones_rig.h"
#include "game/props/effects.h"
#include "game/world/gravity_test_scene.h"

namespace kivo {
namespace {

using engine::Color;
using engine::Ref;
using engine::SceneObject;

constexpr glm::vec3 kMouthAbove{0, 0.95f, 0}; // the mouth zone from the doll's origin
// Half of it lifts the food's centre above the boards, whose top is at 0.5, so food starts at
// 0.65.
constexpr float kFoodSize = 0.3f;
// Used on the test rig and on the doll prefabs alike, so both must keep these node names,
// including the space in the last but one.
const std::string kMouthPath = "Body1/Spine1/Spine2/Spine3/Head 1/Mouth";

// Counts lines of warning level only; the same text logged at another level is ignored.
int WarningsContaining(const std::string& text) {
    int n = 0;
    for (const engine::LogLine& l : engine::LogCapture::Lines())
        n += l.level == engine::LogLevel::Warning && l.text.find(text) != std::string::npos;
    return n;
}

class MouthTest : public test::ZoneTest {
protected:
    SceneObject* Floor() const { return m_House.floors[0]; }

    /// A zoned doll at x with a mouth zone on its mouth.
    MouthOpen* Doll(float x, const std::string& name = "Doll") {
        const Zones z = MakeZonedDoll(x, name);
        // The zone hangs below the doll's mouth node because MouthOpen looks for its Character
        // among the objects above it.
        SceneObject* zone = W().CreateObject("MouthZone", z.doll->Owner()->Find(kMouthPath));
        // Set in world space after the parenting, so the zone sits at the same offset from the
        // doll whatever the bones between them do.
        zone->SetPosition(z.doll->Owner()->Position() + kMouthAbove);
        TriggerBox(zone, {0.3f, 0.2f});
        auto* mouth = zone->AddComponent<MouthOpen>();
        mouth->m_CanOrder = false;
        // Lets the new component start, since tests read its m_Character as soon as this returns.
        Frames(2);
        return mouth;
    }
    static Character* DollOf(const MouthOpen* m) { return m->m_Character.Get(); }

    /// A food item lying on the boards at x, tagged `tag`.
    GravityObject* Food(const std::string& name, float x, const std::string& tag = "Fruit") {
        auto* g = test::BoxProp<GravityObject>(W(), name, {x, 0.5f + kFoodSize / 2, 0}, Floor(),
                                               {kFoodSize, kFoodSize});
        g->m_PickOffset = glm::vec3(0);
        g->Owner()->SetTag(tag);
        return g;
    }
    static glm::vec3 MouthOf(const MouthOpen* m) { return m->Owner()->Position(); }
    // A mouth that accepts food registers a release event on the food under its own object as the
    // key. That key is the sign of an offer, and the cast is there only to make the query on a
    // const item.
    static bool Offered(const GravityObject* food, const MouthOpen* m) {
        return const_cast<GravityObject*>(food)->IsKeyExists(ActionType::Up, m->Owner());
    }
    static bool EyesClosed(Character* doll) { return doll->EyesAnimator()->GetBool("Close"); }
    static void GiveVoice(Character* doll, ExpressionType type, float seconds) {
        // Eight entries, so the type's number must be below 8.
        doll->m_EmotionSound.resize(8);
        doll->m_EmotionSound[size_t(type)].m_Sounds.resize(1);
        doll->m_EmotionSound[size_t(type)].m_Sounds[0].SetAsset(test::Clip("voice", seconds));
    }
};

// ---- what the mouth is offered ---------------------------------------------------------------------

enum class Edibility { Plain, Eatable, RefusesThisDoll, NotCooked, FriesInside, EmptyBag };

// Food can be accepted, refused or ignored. Accepted food opens the mouth, refused food brings a
// cross face and a blink, and ignored things leave the face neutral.
struct OfferCase {
    const char* name;
    const char* tag;
    Edibility food;
    bool dragged;
    bool offered;        ///< the release event is registered
    ExpressionType face; ///< the doll's face right after
    bool blinks;
};
// GoogleTest finds this overload by argument type and prints the name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const OfferCase& c, std::ostream* os) {
    *os << c.name;
}
class MouthOffer : public MouthTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(MouthOffer, OpensForEdibleFoodAndLooksCrossAtRefusedFood) {
    const OfferCase& c = GetParam();
    MouthOpen* mouth = Doll(0);
    Character* doll = DollOf(mouth);
    ASSERT_NE(doll, nullptr);
    // Starts four units away, so that the mouth cannot meet it before the test moves it.
    GravityObject* food = Food("Item", 4, c.tag);
    // For a bag of fries the rule about eating sits on a child, while the tag stays on the bag
    // itself.
    auto* tagged = c.food == Edibility::FriesInside || c.food == Edibility::EmptyBag
                       ? W().CreateObject("Fries", food->Owner())
                       : food->Owner();
    switch (c.food) {
    // Neither gets a rule. That is fine for fruit, but a bag whose Fries child has none counts as
    // having nothing to eat.
    case Edibility::Plain:
    case Edibility::EmptyBag:
        break;
    case Edibility::Eatable:
    case Edibility::FriesInside:
        tagged->AddComponent<CanEatFood>();
        break;
    case Edibility::RefusesThisDoll:
        // The refusal is meant for this one doll; the food itself remains eatable.
        tagged->AddComponent<CanEatFood>()->m_CharactersWontEat.emplace_back(doll);
        break;
    case Edibility::NotCooked:
        tagged->AddComponent<CanEatFood>()->m_Eatable = false;
        break;
    }
    Frames(1);

    if (c.dragged) {
        Carry(food, MouthOf(mouth));
    } else {
        // The food is put into the zone with no finger holding it. A few frames give the contact
        // time to be noticed, and it must still lead to no offer.
        food->Owner()->SetPosition(MouthOf(mouth));
        Frames(4);
    }
    EXPECT_EQ(Offered(food, mouth), c.offered);
    // The mouth's own flag and the event on the food must agree, whichever way the case goes.
    EXPECT_EQ(mouth->m_HadFood, c.offered);
    EXPECT_EQ(doll->m_CurrentEmotion, c.face);
    EXPECT_EQ(EyesClosed(doll), c.blinks);
}
// Compare the two bags: with a rule on the fries the mouth opens, and without one the doll stays
// neutral, not cross. The last case is fruit that would be accepted if it were dragged.
INSTANTIATE_TEST_SUITE_P(
    Mouth, MouthOffer,
    ::testing::Values(
        OfferCase{"FruitWithoutRules", "Fruit", Edibility::Plain, true, true, ExpressionType::Open, false},
        OfferCase{"FoodThisDollEats", "Food", Edibility::Eatable, true, true, ExpressionType::Open, false},
        OfferCase{"FoodThisDollRefuses", "Food", Edibility::RefusesThisDoll, true, false, ExpressionType::Mad,
                  true},
        OfferCase{"FoodNotYetCooked", "FoodExchangable", Edibility::NotCooked, true, false,
                  ExpressionType::Mad, true},
        OfferCase{"FriesBagWithFries", "FriesBag", Edibility::FriesInside, true, true, ExpressionType::Open,
                  false},
        OfferCase{"FriesBagWithNothingInside", "FriesBag", Edibility::EmptyBag, true, false,
                  ExpressionType::Neutral, false},
        OfferCase{"SomethingThatIsNoFood", "Untagged", Edibility::Plain, true, false, ExpressionType::Neutral,
                  false},
        OfferCase{"FoodPutThereWithoutAFinger", "Fruit", Edibility::Plain, false, false,
                  ExpressionType::Neutral, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- eating ------------------------------------------------------------------------------------------

struct CrumbCase {
    // Without a colour component on the food, crumbs is the brown that the mouth falls back to,
    // about 0.49, 0.41, 0.14.
    const char* name;
    bool ownColour;
    Color crumbs;
};
void PrintTo(const CrumbCase& c, std::ostream* os) {
    *os << c.name;
}
class MouthEats : public MouthTest, public ::testing::WithParamInterface<CrumbCase> {};

TEST_P(MouthEats, FoodLetGoAtTheMouthFliesInAndIsEatenWithCrumbsInItsColour) {
    MouthOpen* mouth = Doll(0);
    Character* doll = DollOf(mouth);
    GravityObject* food = Food("Apple", 4);
    if (GetParam().ownColour) food->Owner()->AddComponent<ObjectColor>()->m_Color = GetParam().crumbs;
    // The reference turns empty when the object is destroyed. The raw food pointer must not be
    // used after the swallow.
    Ref<SceneObject> item(food->Owner());
    Frames(1);

    Drop(food, MouthOf(mouth));
    ASSERT_TRUE(item);
    EXPECT_FALSE(food->m_UseGravity) << "it flies, it does not fall";
    // The flag clears on release, while the food is still on its way in.
    EXPECT_FALSE(mouth->m_HadFood);
    // Waits past the swallow, but not so long that the Eat face and the crumbs are over.
    R().StepSeconds(MouthOpen::kSwallowSeconds + 0.1f);
    EXPECT_FALSE(item) << "eaten";
    EXPECT_EQ(doll->m_CurrentEmotion, ExpressionType::Eat);
    engine::ParticleSystem* crumbs = doll->m_MouthParticle.Get();
    ASSERT_NE(crumbs, nullptr);
    EXPECT_EQ(crumbs->main.startColor.color, GetParam().crumbs);
    EXPECT_TRUE(crumbs->emission.enabled);
}
INSTANTIATE_TEST_SUITE_P(Mouth, MouthEats,
                         ::testing::Values(CrumbCase{"RedApple", true, Color(0.94f, 0.44f, 0.42f, 1)},
                                           CrumbCase{"NoColourOfItsOwnIsBrown", false,
                                                     Color(126 / 255.f, 105 / 255.f, 36 / 255.f, 1)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MouthTest, RefusedFoodLetGoAtTheMouthFallsToTheBoards) {
    MouthOpen* mouth = Doll(0);
    GravityObject* food = Food("Pear", 4, "Food");
    // The food is good in itself, but this doll is on its list of those who will not eat it.
    food->Owner()->AddComponent<CanEatFood>()->m_CharactersWontEat.emplace_back(DollOf(mouth));
    Ref<SceneObject> item(food->Owner());
    Frames(1);
    Drop(food, MouthOf(mouth));
    // Longer than a swallow and a fall from mouth height, so food that was wrongly taken would be
    // gone by now.
    R().StepSeconds(1.5f);
    ASSERT_TRUE(item) << "not eaten";
    EXPECT_NEAR(test::BottomY(*food), 0.5f, 1e-3f) << "it lies on the boards";
    EXPECT_FALSE(Offered(food, mouth));
}

TEST_F(MouthTest, OfTwoMouthsOfferedTheSameFoodOnlyTheCloserEatsIt) {
    MouthOpen* near = Doll(-0.1f, "Near");
    MouthOpen* far = Doll(0.1f, "Far");
    GravityObject* food = Food("Apple", 4);
    Ref<SceneObject> item(food->Owner());
    Frames(1);
    // The food is 0.02 from the near mouth and 0.22 from the far one, yet it touches both zones.
    const glm::vec3 at = MouthOf(near) + glm::vec3(-0.02f, 0, 0);
    Carry(food, at);
    // Both offers must stand before the release, or the test would not show that the choice is
    // made by distance.
    ASSERT_TRUE(Offered(food, near));
    ASSERT_TRUE(Offered(food, far));
    LetGo(at);
    R().StepSeconds(MouthOpen::kSwallowSeconds + 0.1f);
    EXPECT_FALSE(item);
    EXPECT_EQ(DollOf(near)->m_CurrentEmotion, ExpressionType::Eat);
    // Only eating is ruled out here; the face the far doll makes instead is left open.
    EXPECT_NE(DollOf(far)->m_CurrentEmotion, ExpressionType::Eat);
}

TEST_F(MouthTest, RefusedAgainWhileTheCrossFaceSpeaksTheDollOnlyBlinks) {
    MouthOpen* mouth = Doll(0);
    Character* doll = DollOf(mouth);
    // The voice has to outlast the first blink plus 0.2 s. Otherwise the cross face would have
    // ended, and the second refusal would count as a fresh one.
    GiveVoice(doll, ExpressionType::Mad, 3);
    GravityObject* food = Food("Pear", 4, "Food");
    food->Owner()->AddComponent<CanEatFood>()->m_Eatable = false;
    food->m_IsDraggable = true; // in a finger, offered as a contact would offer it
    Frames(1);
    // Called directly, so the test can repeat the offer at a chosen moment without moving the food
    // out and back in.
    mouth->Offer(food->Owner());
    ASSERT_EQ(doll->m_CurrentEmotion, ExpressionType::Mad);
    // Held as a reference, so that the later checks notice if this sound object is destroyed or
    // replaced.
    const Ref<SceneObject> voice = doll->m_AudioSource;
    ASSERT_TRUE(voice);

    R().StepSeconds(Character::kBlinkSeconds + 0.2f);
    ASSERT_FALSE(EyesClosed(doll)) << "the first blink is over";
    ASSERT_TRUE(voice) << "the cross voice still speaks";
    mouth->Offer(food->Owner());
    EXPECT_TRUE(EyesClosed(doll)) << "a new blink";
    // Compares the objects themselves: a restarted voice of the same clip would be another object
    // and would fail.
    EXPECT_EQ(doll->m_AudioSource.Get(), voice.Get()) << "the same cross voice, not a new one";
    EXPECT_EQ(doll->m_CurrentEmotion, ExpressionType::Mad);
    EXPECT_FALSE(Offered(food, mouth));
}

TEST_F(MouthTest, FoodTakenAwayFromTheMouthClosesIt) {
    MouthOpen* mouth = Doll(0);
    GravityObject* food = Food("Apple", 4);
    Frames(1);
    Carry(food, MouthOf(mouth));
    ASSERT_EQ(DollOf(mouth)->m_CurrentEmotion, ExpressionType::Open);
    // The food is let go well away from the mouth. Leaving the zone must withdraw the offer as
    // well as close the mouth.
    Drop(food, {3, 1, 0});
    EXPECT_EQ(DollOf(mouth)->m_CurrentEmotion, ExpressionType::Neutral);
    EXPECT_FALSE(mouth->m_HadFood);
    EXPECT_FALSE(Offered(food, mouth));
}

TEST_F(MouthTest, AFloorGoingToSleepMidSwallowFinishesTheMealAndTheMouthEatsAgain) {
    MouthOpen* mouth = Doll(0);
    GravityObject* food = Food("Apple", 4);
    Ref<SceneObject> item(food->Owner());
    Frames(1);
    Drop(food, MouthOf(mouth));
    ASSERT_TRUE(item);
    // Switches off the whole floor, doll and apple included, while the apple is still flying in.
    // The swallow must then finish at once, since its steps may not run on a sleeping floor.
    Floor()->SetActive(false);
    Frames(1);
    EXPECT_FALSE(item) << "no shrunk apple left hanging in the air";
    Floor()->SetActive(true);
    Frames(2);

    // A second apple shows that the interrupted swallow left nothing behind that would keep the
    // mouth busy.
    GravityObject* second = Food("Apple2", 4);
    Ref<SceneObject> next(second->Owner());
    Frames(1);
    Drop(second, MouthOf(mouth));
    R().StepSeconds(MouthOpen::kSwallowSeconds + 0.1f);
    EXPECT_FALSE(next);
    EXPECT_EQ(DollOf(mouth)->m_CurrentEmotion, ExpressionType::Eat);
}

TEST_F(MouthTest, AMouthOnNoDollWarnsOnceAndTakesNothing) {
    // The zone sits directly on the floor, so there is no doll among the objects above it.
    SceneObject* zone = W().CreateObject("LooseMouth", Floor());
    zone->SetPosition({4, 1.2f, 0});
    TriggerBox(zone, {0.3f, 0.3f});
    auto* mouth = zone->AddComponent<MouthOpen>();
    mouth->m_CanOrder = false;
    GravityObject* food = Food("Apple", 6);
    Frames(2);
    // In, out and in again: the zone is met twice, but the warning may come only once.
    Carry(food, zone->Position());
    Carry(food, {6, 1.2f, 0});
    Carry(food, zone->Position());
    EXPECT_FALSE(Offered(food, mouth));
    EXPECT_EQ(WarningsContaining("no Character above it"), 1);
}

// ---- the mouth picture ----------------------------------------------------------------------------------

TEST_F(MouthTest, TheMouthAnimationSwitchesThePictureByIndexAndKeepsItOutsideTheList) {
    MouthOpen* zone = Doll(0);
    Character* doll = DollOf(zone);
    // The picture is handled by CharacterMouth on the mouth node itself, not by the MouthOpen zone
    // below it.
    SceneObject* mouthObj = doll->Owner()->Find(kMouthPath);
    auto* sr = mouthObj->AddComponent<engine::SpriteRenderer>();
    auto* mouth = mouthObj->GetComponent<CharacterMouth>();
    ASSERT_EQ(mouth->m_Character.Get(), doll);
    // A sprite without a texture will do, because only the pointer is compared.
    auto open = engine::Sprite::Create("open", std::shared_ptr<engine::Texture2D>());
    // Slot 0 stays empty and slot 1 holds the picture, so index 1 is valid and 7 is outside the
    // list.
    doll->m_MouthSprites.resize(2);
    doll->m_MouthSprites[1].SetAsset(open);
    Frames(1);

    engine::AnimationEventArg arg;
    arg.intValue = 1;
    EXPECT_TRUE(mouth->OnAnimationEvent("SetMouthSprite", arg));
    EXPECT_EQ(sr->GetSprite(), open.get());
    arg.intValue = 7;
    mouth->OnAnimationEvent("SetMouthSprite", arg);
    // An index outside the list keeps the last picture; the mouth must not go blank.
    EXPECT_EQ(sr->GetSprite(), open.get());
}

// ---- the family's mouths ------------------------------------------------------------------------------

class DollMouth : public MouthTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DollMouth, EachDollsMouthTakesFoodAndDrinkForItsOwnDoll) {
    // Loads the doll's actual prefab in place of the test rig, so this checks how the zone is set
    // up in the data.
    const auto prefab = engine::Prefab::FromName(std::string("Doll_") + GetParam());
    ASSERT_TRUE(prefab->Valid()) << prefab->Error();
    SceneObject* root = engine::Instantiate(*prefab, Floor());
    root->SetPosition({0, 0.6f, 0});
    Frames(2);
    SceneObject* zone = root->Find(kMouthPath + "/MouthZone");
    ASSERT_NE(zone, nullptr);
    // Eating and drinking are two components on one object, so they share the same trigger circle.
    auto* mouth = zone->GetComponent<MouthOpen>();
    auto* drink = zone->GetComponent<FillableMouth>();
    ASSERT_NE(mouth, nullptr);
    ASSERT_NE(drink, nullptr);
    Character* doll = root->GetComponent<Character>();
    // Each must resolve to the character at this prefab's own root.
    EXPECT_EQ(mouth->Doll(), doll);
    EXPECT_EQ(drink->Doll(), doll);
    EXPECT_TRUE(drink->m_CanRecieveWater);
    auto* circle = zone->GetComponent<engine::CircleCollider2D>();
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(circle->IsTrigger());
    // About the mouth's size: food held there is met, a glass is poured from within reach.
    const engine::Rect b = circle->Bounds();
    // The width is the circle's diameter, so the upper limit keeps its radius below the pouring
    // reach. The lower limit catches a zone too small to be met.
    EXPECT_GT(b.width, 0.08f);
    EXPECT_LT(b.width, 2 * FillWaterToGlass::kPourReach);
    EXPECT_EQ(WarningsContaining("no Character above it"), 0);
}
// A new doll needs its name added here; the prefab is looked up as Doll_ followed by that name.
INSTANTIATE_TEST_SUITE_P(Mouth, DollMouth,
                         ::testing::Values("Otto", "Rosa", "Kofi", "Mei", "Lina", "Sami", "Ivy", "Bo"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace kivo
