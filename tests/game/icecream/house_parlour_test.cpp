// The parlour of the real house on floor 1: each thing rests on the ground it was put on, the cone
// on the stack is wired to its slots and its splat, and a sixth ball splats on the counter where
// the broom sweeps it away.
#include <gtest/gtest.h>

#include "engine/physics/physics2d.h"
#include "game/frontend/main_menu.h"
#include "game/icecream/icecream_tools.h"
#include "game/props/effects.h"
#include "support/game_scene_fixture.h"

namespace kivo {
namespace {

// Ends in a slash so that a name, or a deeper path such as ConeStack/Cone, can be joined to it.
constexpr const char* kProps = "House/Floor1/Props/";

class HouseParlourTest : public GameSceneTest {
protected:
    // Enters the level through the menu and gives it 1.5 s to become active; a failed assertion
    // here keeps the test body from running. The physics sync comes last, so that the rays cast by
    // the tests meet the colliders where the objects now stand.
    void SetUp() override {
        GameSceneTest::SetUp();
        W().Find("Menu")->GetComponent<Intro>()->LoadLevel(1, false);
        R().StepSeconds(1.5f);
        ASSERT_TRUE(W().Find("House")->ActiveInHierarchy());
        engine::Physics2D::SyncTransforms();
    }

    // Casts a ray down on layer 8 from 0.05 above the point, so that ground level with the point
    // is still hit. The 0.05 is taken off again: a hit at distance 0.07 gives a gap of 0.02.
    // Without a hit the gap is 1, which fails the tolerance.
    static std::string GroundUnder(glm::vec3 at, float& gap) {
        const engine::RaycastHit2D hit =
            engine::Physics2D::Raycast({at.x, at.y + 0.05f}, {0, -1}, 0.3f, 1u << 8);
        gap = hit ? hit.distance - 0.05f : 1;
        return hit ? hit.Object()->Name() : "nothing";
    }
};

struct Resting {
    // Serves both as the path below kProps and as the test's name suffix, so it has to be a plain
    // name without slashes.
    const char* name;
    const char* ground;
};

class ParlourThing : public HouseParlourTest, public ::testing::WithParamInterface<Resting> {};

TEST_P(ParlourThing, RestsOnItsGround) {
    engine::SceneObject* o = W().Find(std::string(kProps) + GetParam().name);
    ASSERT_NE(o, nullptr);
    float gap = 0;
    // The gap is measured from the object's own position, so this suits things whose position lies
    // at their foot.
    EXPECT_EQ(GroundUnder(o->Position(), gap), GetParam().ground);
    EXPECT_NEAR(gap, 0, 0.02f) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(House, ParlourThing,
                         ::testing::Values(Resting{"ConeStack", "icecream_counter3"},
                                           Resting{"Sprinkles", "icecream_counter3"},
                                           Resting{"Scoop", "GlassCaseTop"}, Resting{"Sauce", "GlassCaseTop"},
                                           Resting{"Broom", "Boards"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HouseParlourTest, ASixthBallOnTheStackConeSplatsOnTheCounterAndFiveStrokesSweepItAway) {
    engine::SceneObject* coneObj = W().Find(std::string(kProps) + "ConeStack/Cone");
    ASSERT_NE(coneObj, nullptr);
    IceCream* cone = coneObj->GetComponent<IceCream>();
    ASSERT_NE(cone, nullptr);
    ASSERT_EQ(cone->m_IceCreamSift.size(), size_t(IceCream::kSlotNames));
    ASSERT_NE(cone->m_Collider.Get(), nullptr);
    ASSERT_NE(cone->m_FallenObject.Get(), nullptr);
    // A cone has more than one component to choose from, and a lookup by the base type must give
    // the creator.
    EXPECT_EQ(coneObj->GetComponent<InteractableObject>(), coneObj->GetComponent<IceCreamInstanceCreator>())
        << "the stack's creator goes first";
    for (const char* tub : {"Strawberry", "Vanilla", "Pistachio", "Chocolate", "Lemon"}) {
        engine::SceneObject* t = W().Find(std::string(kProps) + "IceCreamTubs/" + tub);
        ASSERT_NE(t, nullptr) << tub;
        EXPECT_NE(t->GetComponent<IceCreamPot>(), nullptr) << tub;
        EXPECT_NE(t->GetComponent<ObjectColor>(), nullptr) << tub;
    }

    // The <= makes one call more than the stack holds, and AddIceCream must return true for that
    // extra ball too.
    for (int i = 0; i <= IceCream::kStackSize; ++i)
        ASSERT_TRUE(cone->AddIceCream(engine::Color(0.7f, 0.9f, 0.7f, 1)));
    R().StepSeconds(1.0f);
    engine::SceneObject* floor = W().Find("House/Floor1");
    engine::SceneObject* splat = nullptr;
    // Only direct children of the floor are searched, so a splat left under the cone would not be
    // found.
    for (int i = 0; i < floor->ChildCount(); ++i)
        if (floor->Child(i)->Name() == IceCream::kFallenName) splat = floor->Child(i);
    ASSERT_NE(splat, nullptr) << "the splat belongs to the floor";
    float gap = 0;
    EXPECT_EQ(GroundUnder(splat->Position(), gap), "icecream_counter3");
    EXPECT_NEAR(gap, 0, 0.02f);

    Broom* broom = W().Find(std::string(kProps) + "Broom")->GetComponent<Broom>();
    ASSERT_NE(broom, nullptr);
    // Sweeping destroys the splat, so its end is read from this reference, one frame after the
    // last stroke.
    const engine::Ref<engine::SceneObject> wiped(splat);
    for (int i = 0; i < Broom::kStrokesToWipe; ++i)
        broom->Sweep(splat);
    Frames(1);
    EXPECT_FALSE(wiped);
    // A captured log line that mentions IceCream anywhere fails the test, even if all the checks
    // above passed.
    for (const engine::LogLine& l : engine::LogCapture::Lines())
        EXPECT_EQ(l.text.find("IceCream"), std::string::npos) << l.text;
}

} // namespace
} // namespace kivo
