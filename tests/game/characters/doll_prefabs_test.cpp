// The eight doll prefabs as the character code will find them: the bones and slots at their child
// paths, the zones as triggers, a Hair object the salon can restyle, drawing order by side, and
// pictures that load and stay small.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/physics/collider2d.h"
#include "engine/render/renderers.h"
#include "engine/render/sprite.h"
#include "engine/scene/prefab.h"
#include "support/headless_fixture.h"

using namespace engine;

namespace {

// Runs four checks over each family member named below, giving 32 test cases. Each case spawns its
// own doll from the "Doll_" prefab of that name and stops at once if none comes back. The path,
// zone and side tables drive lookups from the doll's root, while the layer and picture checks walk
// the whole tree, so an object added to a prefab falls under those two without a table entry. The
// hair check looks only at the direct children of the Hair object.
constexpr const char* kDolls[] = {"Otto", "Rosa", "Kofi", "Mei", "Lina", "Sami", "Ivy", "Bo"};

constexpr const char* kSpine = "Body1/Spine1/Spine2/Spine3/";
// Must stay above the path and zone tables: namespace-scope objects in one source file are
// initialised in the order they are defined, and both tables copy this string while they are
// built.
const std::string kHead = std::string(kSpine) + "Head 1";

// Every path the character looks up at start, and the zones' own.
const std::vector<std::string> kPaths = {"Body0",
                                         "Body1/RightLeg1 1/RightSprite1",
                                         "Body1/RightLeg1 1/RightLeg2 1/RightSprite2",
                                         "Body1/LeftLeg1 1/LeftSprite1",
                                         "Body1/LeftLeg1 1/LeftLeg2 1/LeftSprite2",
                                         std::string(kSpine) + "LeftArm1 1/LeftSprite1",
                                         std::string(kSpine) + "LeftArm1 1/LeftArm2 1/LeftSprite2",
                                         std::string(kSpine) + "RightArm1 1/RightSprite1",
                                         std::string(kSpine) + "RightArm1 1/RightArm2 1/RightSprite2",
                                         std::string(kSpine) + "RightArm1 1/RightArm2 1/RightArm3 1",
                                         std::string(kSpine) + "LeftArm1 1/LeftArm2 1/LeftArm3 1",
                                         "BodyTrigger",
                                         "Body1/Spine1/Spine2/LogoPositions",
                                         "Body1/BodySprite",
                                         "Body1/BodySprite2",
                                         "Skirt",
                                         "Body1/BodySkirt",
                                         kHead + "/Mouth/Particle_eating",
                                         kHead + "/Mouth",
                                         kHead + "/Eyes",
                                         kHead + "/Hair",
                                         "Body1/LeftLeg1 1/LeftLeg2 1/LeftLeg3 1",
                                         "Body1/RightLeg1 1/RightLeg2 1/RightLeg3 1",
                                         std::string(kSpine) + "RightArm1 1/RightArm2 1/RightArm3 1/Hand",
                                         std::string(kSpine) + "LeftArm1 1/LeftArm2 1/LeftArm3 1/Hand",
                                         kHead + "/HairTrigger",
                                         kHead + "/BeardParent"};

// The hands, the body, the head and the feet accept props through trigger colliders.
const std::vector<std::string> kZones = {std::string(kSpine) + "RightArm1 1/RightArm2 1/RightArm3 1",
                                         std::string(kSpine) + "LeftArm1 1/LeftArm2 1/LeftArm3 1",
                                         "BodyTrigger", kHead, "Feet"};

// The doll's right side is the near one: its limbs draw over the body, the left ones under it.
struct SideCase {
    // Relative to the doll's root. The object at the path must carry the SpriteRenderer itself;
    // one on a child does not count.
    std::string path;
    bool inFront;
};
const std::vector<SideCase> kSides = {
    {"Body1/RightLeg1 1", true},
    {"Body1/RightLeg1 1/RightLeg2 1", true},
    {std::string(kSpine) + "RightArm1 1", true},
    {std::string(kSpine) + "RightArm1 1/RightArm2 1", true},
    {std::string(kSpine) + "RightArm1 1/RightArm2 1/RightArm3 1/Hand", true},
    {"Body1/LeftLeg1 1", false},
    {"Body1/LeftLeg1 1/LeftLeg2 1", false},
    {std::string(kSpine) + "LeftArm1 1", false},
    {std::string(kSpine) + "LeftArm1 1/LeftArm2 1", false},
    {std::string(kSpine) + "LeftArm1 1/LeftArm2 1/LeftArm3 1/Hand", false},
};

// The largest a doll picture may be, in the doll's own units (about 350 px of the 2x bake).
constexpr float kMaxPictureSide = 0.45f;
// The layer test allows just these two values, so an object on any other layer fails wherever it
// sits in the doll.
constexpr int kRestLayer = 14;
constexpr int kHairLayer = 23;

// Depth first, the parent before its children and the starting object included, so the doll's root
// is checked too. Hidden children are visited as well, which is how unworn hair styles get their
// layer and picture checked.
void Walk(SceneObject* o, const std::function<void(SceneObject*)>& f) {
    f(o);
    for (int i = 0; i < o->ChildCount(); ++i)
        Walk(o->Child(i), f);
}

class DollPrefab : public HeadlessTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Uses EXPECT because a fatal ASSERT can only be used in a function returning void. A bad
    // prefab therefore records its error and yields null, and each test has to assert on the
    // result before using it.
    SceneObject* Spawn() {
        const auto prefab = Prefab::FromName(std::string("Doll_") + GetParam());
        EXPECT_TRUE(prefab->Valid()) << prefab->Error();
        return prefab->Valid() ? Instantiate(*prefab) : nullptr;
    }
};

TEST_P(DollPrefab, HasEveryChildPathAndTriggerZone) {
    SceneObject* doll = Spawn();
    ASSERT_NE(doll, nullptr);
    // A missing path does not end the loop, so one run lists all the missing ones. The zone loop
    // below has to stop instead, since it goes on to use the object it looked up.
    for (const auto& p : kPaths)
        EXPECT_NE(doll->Find(p), nullptr) << p;
    for (const auto& p : kZones) {
        SceneObject* zone = doll->Find(p);
        ASSERT_NE(zone, nullptr) << p;
        auto* c = zone->GetComponent<Collider2D>();
        ASSERT_NE(c, nullptr) << p;
        EXPECT_TRUE(c->IsTrigger()) << p;
    }
    // Everything rests on the doll's layer but what the salon's rays look for, which keeps its own.
    Walk(doll, [](SceneObject* o) {
        // Goes by the object's own name, not its ancestors: a child placed under HairTrigger or
        // BeardParent is still expected on the rest layer.
        const bool salon = o->Name() == "HairTrigger" || o->Name() == "BeardParent";
        EXPECT_EQ(o->Layer(), salon ? kHairLayer : kRestLayer) << o->Path();
    });
}

TEST_P(DollPrefab, HairHasPlainStylesAndAnAfroWithOneShown) {
    SceneObject* doll = Spawn();
    ASSERT_NE(doll, nullptr);
    SceneObject* hair = doll->Find(kHead + "/Hair");
    ASSERT_NE(hair, nullptr);
    // A style counts as an afro when its name contains "Afro" with that capital, and as plain
    // otherwise. The minimums below mean at least three styles, of which exactly one is switched
    // on.
    int plain = 0, afro = 0, shown = 0;
    for (int i = 0; i < hair->ChildCount(); ++i) {
        SceneObject* style = hair->Child(i);
        (style->Name().find("Afro") != std::string::npos ? afro : plain) += 1;
        // Reads the style's own switch, so the count does not depend on whether a parent is
        // hidden.
        shown += style->ActiveSelf() ? 1 : 0;
        auto* r = style->GetComponent<SpriteRenderer>();
        ASSERT_NE(r, nullptr) << style->Path();
        EXPECT_NE(r->GetSprite(), nullptr) << style->Path();
    }
    EXPECT_GE(plain, 2);
    EXPECT_GE(afro, 1);
    EXPECT_EQ(shown, 1);
}

TEST_P(DollPrefab, FarLimbsDrawBehindTheBodyAndNearOnesInFront) {
    SceneObject* doll = Spawn();
    ASSERT_NE(doll, nullptr);
    const int body = doll->Find("Body0")->GetComponent<SpriteRenderer>()->SortingOrder();
    for (const auto& c : kSides) {
        SceneObject* o = doll->Find(c.path);
        ASSERT_NE(o, nullptr) << c.path;
        auto* r = o->GetComponent<SpriteRenderer>();
        ASSERT_NE(r, nullptr) << c.path;
        // With the body at order 10, a near limb needs 11 or more, and a far limb passes at 10 or
        // less.
        EXPECT_EQ(r->SortingOrder() > body, c.inFront) << c.path;
    }
}

TEST_P(DollPrefab, PicturesLoadAndStaySmall) {
    SceneObject* doll = Spawn();
    ASSERT_NE(doll, nullptr);
    Walk(doll, [](SceneObject* o) {
        auto* r = o->GetComponent<SpriteRenderer>();
        // Objects that draw nothing, such as bare bones and triggers, have no picture to measure.
        if (!r || !r->GetSprite()) return;
        const Sprite* s = r->GetSprite();
        EXPECT_FALSE(s->IsPlaceholder()) << o->Path();
        // Width and height are limited separately, and the object's scale is not counted: 0.45 by
        // 0.45 passes, 0.46 by 0.1 fails.
        EXPECT_LE(s->Size().x, kMaxPictureSide) << o->Path();
        EXPECT_LE(s->Size().y, kMaxPictureSide) << o->Path();
    });
}

// The doll's name becomes the last part of the test name, so names in the list must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Dolls, DollPrefab, ::testing::ValuesIn(kDolls),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
