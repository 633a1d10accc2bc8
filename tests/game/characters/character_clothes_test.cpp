/*
 * Tests how a doll puts on, swaps and drops clothes, and how it shows a logo on them. A recording
 * service takes the place of the drawing one, so a test can compare the order of draw and clear
 * calls as well as the doll's own fields and the items it let go. The fixture installs that
 * service before a doll is made, because a doll draws its scene outfit at start. Drops run over
 * time, so the scene is stepped slightly past the drop's length before positions are read.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/characters/character_rig.h"
#include "game/wardrobe/clothes_manager.h"
#include "game/wardrobe/clothes_item.h"

namespace kivo {
namespace {

using engine::SceneObject;
using test::CharacterTest;

/// The clothes service as far as a doll calls it: what it was asked to draw and clear, in order.
class RecordingClothes : public ClothesManager {
public:
    std::vector<std::string> m_Calls;

    // Overriding one overload hides the base's others of that name, so the using line at the end
    // of the class brings them back.
    void ApplyClothes(Character& c, const ClothesParameter& p) override {
        m_Calls.push_back("draw " + p.m_Name);
    }
    void ResetClothes(Character&) override { m_Calls.push_back("reset"); }
    using ClothesManager::ApplyClothes;
};

ClothesParameter Garment(const std::string& name, BodyPart part, int priority = 0, bool logo = true) {
    ClothesParameter p;
    p.m_Name = name;
    p.m_BodyPart = part;
    p.m_TexturePriority = priority;
    p.m_CanAddLogo = logo;
    return p;
}

class ClothesTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        m_Clothes = m_House.app->m_Camera->Owner()->AddComponent<RecordingClothes>();
        // The order matters: tests name garments by index, here Shirt 0, Trousers 1, Overall 2,
        // Blouse 3, Skirt 4, Dungarees 5, Vest 6. Append new ones at the end, and then adjust the
        // "of 7" in the log check.
        m_Clothes->m_Clothes = {
            Garment("Shirt", BodyPart::Upper, 2),      Garment("Trousers", BodyPart::Lower, 3),
            Garment("Overall", BodyPart::Full),        Garment("Blouse", BodyPart::Upper),
            Garment("Skirt", BodyPart::Lower),         Garment("Dungarees", BodyPart::Full),
            Garment("Vest", BodyPart::Upper, 0, false)};
        m_House.app->m_Clothes = m_Clothes;
    }

    // The name must be one registered in SetUp, since the lookup result is dereferenced directly.
    // The unregistered Cape therefore brings its own parameters.
    const ClothesParameter& Params(const std::string& name) const { return *m_Clothes->GetParameters(name); }

    /// A clothes item lying on floor 0, folded, that has offered itself to `doll`.
    SceneObject* Item(const std::string& name, Character* doll) {
        auto* item = test::BoxProp<GravityObject>(W(), name, {3, 1, 0}, m_House.floors[0], {0.6f, 0.6f});
        item->m_CanOrder = false;
        item->Owner()->AddComponent<ClothesSnapper>();
        // The two looks are children found by name. Parts starts switched off, which makes the
        // item folded, and a dropped item must return to this state.
        W().CreateObject("ClothesPacked", item->Owner());
        W().CreateObject("Parts", item->Owner())->SetActive(false);
        // The handler does nothing; it only makes the doll's key exist, so that a test can see the
        // drop remove it.
        item->AddEvent(
            ActionType::Up, doll->Owner(), [] {}, 10);
        // Kept by name so that a test can examine each item afterwards. A second item of the same
        // name would replace the first entry.
        m_Items[name] = item->Owner();
        return item->Owner();
    }

    void Wear(Character* doll, const std::string& name) {
        doll->ApplyClothes(Item(name, doll), Params(name));
    }

    RecordingClothes* m_Clothes = nullptr;
    std::map<std::string, SceneObject*> m_Items;
};

// The garments in worn go on in order, then next. The set dropped lists whatever is off the doll
// at the end, including items displaced while worn was still being put on.
struct WearCase {
    const char* name;
    std::vector<std::string> worn;
    std::string next;
    std::set<std::string> dropped;
    // In the cases below this is true just where a half garment replaces a full-body one.
    bool reset;
    // A full-body garment occupies the upper slot and leaves the lower one empty.
    const char* upper; // "" for none
    const char* lower;
    bool fullBody;
};

class WearTest : public ClothesTest, public ::testing::WithParamInterface<WearCase> {};

TEST_P(WearTest, ANewItemDropsWhatItDisplacesPackedBesideTheDoll) {
    const WearCase& c = GetParam();
    Character* doll = MakeDoll();
    for (const std::string& w : c.worn)
        Wear(doll, w);
    // The garments put on first were drawn too; only the calls caused by the last one are
    // compared.
    m_Clothes->m_Calls.clear();
    Wear(doll, c.next);
    R().StepSeconds(Character::kDropSeconds + 0.05f);

    for (const auto& [name, item] : m_Items) {
        SCOPED_TRACE(name);
        const bool worn = name == c.upper || name == c.lower;
        // Holds the table to account as well: an item must be listed as dropped exactly when it is
        // in neither slot.
        EXPECT_EQ(c.dropped.count(name) == 1, !worn);
        if (worn) {
            // A worn item is hidden and carried along as a child of the doll, while the clothes
            // service does the drawing.
            EXPECT_FALSE(item->ActiveSelf());
            EXPECT_EQ(item->Parent(), doll->Owner());
            EXPECT_EQ(item->LocalPosition(), Character::kWornItemOffset);
            continue;
        }
        EXPECT_TRUE(item->ActiveSelf());
        EXPECT_EQ(item->Parent(), m_House.floors[0]);
        EXPECT_TRUE(item->Find("ClothesPacked")->ActiveSelf());
        EXPECT_FALSE(item->Find("Parts")->ActiveSelf());
        // The old offer must be gone, or letting go of the item later could still trigger the
        // doll's handler.
        EXPECT_FALSE(item->GetComponent<GravityObject>()->IsKeyExists(ActionType::Up, doll->Owner()));
        EXPECT_EQ(item->GetComponent<OrderedObject>()->GetFloor(), 0);
        // The doll's own position counts as its feet; the item lies kDroppedItemDepth lower in z.
        const glm::vec3 feet = doll->Owner()->Position() - glm::vec3(0, 0, Character::kDroppedItemDepth);
        EXPECT_NEAR(glm::length(item->Position() - feet), 0, 1e-4f);
    }
    EXPECT_EQ(doll->m_UpperPart ? doll->m_UpperPart->Name() : "", c.upper);
    EXPECT_EQ(doll->m_LowerPart ? doll->m_LowerPart->Name() : "", c.lower);
    EXPECT_EQ(doll->m_HasFullBody, c.fullBody);
    std::vector<std::string> calls;
    if (c.reset) calls.push_back("reset");
    calls.push_back("draw " + c.next);
    EXPECT_EQ(m_Clothes->m_Calls, calls); // cleared before the new item is drawn
}

// In LowerAfterFullDropsItAndClears the Overall first pushes off Shirt and Trousers, then the
// Skirt pushes off the Overall. All three end up dropped, with one reset before the Skirt is
// drawn.
INSTANTIATE_TEST_SUITE_P(
    Character, WearTest,
    ::testing::Values(
        WearCase{"UpperReplacesUpper", {"Shirt"}, "Blouse", {"Shirt"}, false, "Blouse", "", false},
        WearCase{"LowerReplacesLower", {"Trousers"}, "Skirt", {"Trousers"}, false, "", "Skirt", false},
        WearCase{"UpperKeepsTheLower", {"Trousers"}, "Shirt", {}, false, "Shirt", "Trousers", false},
        WearCase{"FullDropsUpperAndLower",
                 {"Shirt", "Trousers"},
                 "Overall",
                 {"Shirt", "Trousers"},
                 false,
                 "Overall",
                 "",
                 true},
        WearCase{"LowerAfterFullDropsItAndClears",
                 {"Shirt", "Trousers", "Overall"},
                 "Skirt",
                 {"Shirt", "Trousers", "Overall"},
                 true,
                 "",
                 "Skirt",
                 false},
        WearCase{
            "UpperAfterFullDropsItAndClears", {"Overall"}, "Blouse", {"Overall"}, true, "Blouse", "", false},
        WearCase{"FullReplacesFull", {"Overall"}, "Dungarees", {"Overall"}, false, "Dungarees", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClothesTest, RegistryIndicesFollowWhatIsPutOnAndStayWhenItIsTakenOff) {
    Character* doll = MakeDoll();
    Wear(doll, "Blouse");
    Wear(doll, "Skirt");
    EXPECT_EQ(doll->m_ClothesUpperID, 3);
    EXPECT_EQ(doll->m_ClothesLowerID, 4);
    doll->RemoveUpper();
    doll->RemoveLower();
    EXPECT_FALSE(doll->m_UpperPart);
    EXPECT_FALSE(doll->m_LowerPart);
    // Taking a garment off empties the slot but keeps its index, so the index alone does not tell
    // whether something is worn.
    EXPECT_EQ(doll->m_ClothesUpperID, 3);
    EXPECT_EQ(doll->m_ClothesLowerID, 4);
    doll->RemoveUpper(); // nothing worn: nothing happens
    // The Cape is not in the registry, so the index becomes -1 and the old 3 does not linger.
    const ClothesParameter stranger = Garment("Cape", BodyPart::Upper);
    doll->ApplyClothes(Item("Cape", doll), stranger);
    EXPECT_EQ(doll->m_ClothesUpperID, -1);
}

TEST_F(ClothesTest, TheSceneOutfitIsDrawnAtStartAndAFullBodyOneIsKnownAsSuch) {
    // The callback sets the indices before the doll starts. Index 2 is the Overall, which makes
    // the doll full-bodied from the upper slot alone.
    Character* doll = MakeDoll(0, "Doll", true, [](Character& c) {
        c.m_ClothesUpperID = 2;
        c.m_ClothesLowerID = 1;
    });
    EXPECT_TRUE(doll->m_HasFullBody);
    EXPECT_EQ(m_Clothes->m_Calls, (std::vector<std::string>{"draw Overall", "draw Trousers"}));

    m_Clothes->m_Calls.clear();
    // Index 9 lies past the seven garments: nothing is drawn, one message is logged and the doll
    // still starts.
    Character* odd = MakeDoll(4, "Odd", true, [](Character& c) { c.m_ClothesUpperID = 9; });
    EXPECT_FALSE(odd->m_HasFullBody);
    EXPECT_TRUE(m_Clothes->m_Calls.empty());
    EXPECT_TRUE(engine::LogCapture::Contains("no clothes at index 9 of 7"));
}

// The item lands at the doll's height, except that a doll at -1 gives 0.2. This is no plain
// minimum of 0.2, because a doll at 0.05 keeps 0.05.
struct DropCase {
    const char* name;
    float dollY;
    float landingY;
};

class DropTest : public ClothesTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTest, ADroppedItemFallsFromAboveOntoTheDollsFeetNeverBelowItsFloor) {
    const DropCase& c = GetParam();
    Character* doll = MakeDoll();
    doll->Owner()->SetPosition({1, c.dollY, -3});
    SceneObject* item = Item("Shirt", doll);
    const glm::vec3 was = item->Position();
    doll->TweenClothesDown(item, Character::kDroppedItemLift);
    // The lift applies at once and from the item's own place; the fall towards the doll begins
    // there.
    EXPECT_EQ(item->Position(), was + Character::kDroppedItemLift);
    R().StepSeconds(Character::kDropSeconds + 0.05f);
    // The x comes from the doll at 1, not from the item, which started at 3.
    EXPECT_NEAR(item->Position().x, 1, 1e-4f);
    EXPECT_NEAR(item->Position().y, c.landingY, 1e-4f);
    EXPECT_NEAR(item->Position().z, -3 - Character::kDroppedItemDepth, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Character, DropTest,
                         ::testing::Values(DropCase{"OnTheFloor", 1.8f, 1.8f},
                                           DropCase{"JustAboveIt", 0.05f, 0.05f},
                                           DropCase{"BelowIt", -1, 0.2f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LogoCase {
    const char* name;
    const char* garment;
    // With -1 the first call is skipped and the doll starts without a logo.
    int previous; // shown first with an upper garment that allows logos
    int index;
    int shown; // -1: none
};

class LogoTest : public ClothesTest, public ::testing::WithParamInterface<LogoCase> {};

TEST_P(LogoTest, AtMostOneLogoShowsAndOnlyOnGarmentsThatAllowOne) {
    const LogoCase& c = GetParam();
    Character* doll = MakeDoll();
    if (c.previous != -1) doll->ApplyLogo(Params("Shirt"), c.previous);
    doll->ApplyLogo(Params(c.garment), c.index);
    SceneObject* logos = doll->m_Logos.Get();
    // Child i is logo variant i. Checking each child also catches a second logo left visible.
    for (int i = 0; i < logos->ChildCount(); ++i)
        EXPECT_EQ(logos->Child(i)->ActiveSelf(), i == c.shown) << i;
    EXPECT_EQ(doll->m_LastLogosID, c.shown);
}

// A garment that refuses logos and an index out of range both hide the earlier logo and store -1.
// The Trousers leave logo 0 showing, because a lower garment does not touch the logo.
INSTANTIATE_TEST_SUITE_P(Character, LogoTest,
                         ::testing::Values(LogoCase{"ShowsTheVariant", "Shirt", -1, 1, 1},
                                           LogoCase{"ReplacesThePrevious", "Shirt", 0, 2, 2},
                                           LogoCase{"MinusOneHidesThePreviousAndShowsNone", "Shirt", 0, -1,
                                                    -1},
                                           LogoCase{"NotAllowedHidesThePrevious", "Vest", 0, 1, -1},
                                           LogoCase{"LowerGarmentChangesNothing", "Trousers", 0, 2, 0},
                                           LogoCase{"FullBodyShows", "Overall", -1, 0, 0},
                                           LogoCase{"OutOfRangeShowsNone", "Shirt", 1, 5, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kivo
