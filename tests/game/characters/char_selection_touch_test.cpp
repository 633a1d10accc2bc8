#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/collider2d.h"
#include "game/characters/character_rig.h"
#include "game/interaction/input_process.h"

namespace kivo {
namespace {

using engine::SceneObject;

const std::string kArm = "Body1/Spine1/Spine2/Spine3/RightArm1 1/RightArm2 1/RightArm3 1";

/// Counts what touches it and what it meets.
class Recorder : public InteractableObject {
public:
    int downs = 0;
    std::vector<std::string> met;
    void ActionDown(const glm::vec3& p) override {
        ++downs;
        InteractableObject::ActionDown(p);
    }
    void OnTriggerBegin(engine::Collider2D& other) override { met.push_back(other.Owner()->Name()); }
};

/// Gives `at` a trigger collider of `size`.
SceneObject* Zone(SceneObject* at, glm::vec2 size = {0.6f, 0.6f}) {
    auto* box = at->AddComponent<engine::BoxCollider2D>();
    box->SetSize(size);
    box->SetTrigger(true);
    // Found before the doll, whatever the tie rule says of the two.
    glm::vec3 p = at->LocalPosition();
    p.z -= 0.001f;
    at->SetLocalPosition(p);
    return at;
}

/// A doll whose zones carry trigger colliders laid over its own, made after it, as the doll prefabs
/// have them: a finger finds a zone before the doll.
class DollTouchTest : public test::CharacterTest {
protected:
    Character* Doll() {
        Character* doll = MakeDoll(2);
        doll->Owner()->SetPosition({2, 4, 0});
        return doll;
    }
    void TouchAt(SceneObject* o) {
        const glm::vec2 s = m_House.Screen(o->Position());
        R().TouchDown(0, s);
        Frames(1);
    }
    InputProcess& In() { return *m_House.inputs; }
};

struct ZoneCase {
    const char* name;
    /// Puts a trigger over the doll and gives it back.
    std::function<SceneObject*(engine::World&, SceneObject*)> zone;
};

class DollZoneTouchTest : public DollTouchTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(DollZoneTouchTest, ATouchOnAZoneTakesTheDoll) {
    Character* doll = Doll();
    SceneObject* zone = GetParam().zone(W(), doll->Owner());
    Frames(1);
    TouchAt(zone);
    EXPECT_EQ(In().m_CurrentObject[0].Get(), doll->Owner());
    EXPECT_TRUE(doll->m_Pressed);
    EXPECT_EQ(In().GetDraggID(doll->Owner()), 0);
    // and it drags: the doll follows the finger
    const glm::vec3 was = doll->Owner()->Position();
    R().TouchMove(0, m_House.Screen(zone->Position()) + glm::vec2(120, 0));
    Frames(2);
    EXPECT_GT(doll->Owner()->Position().x, was.x + 0.5f);
    R().TouchUp(0, m_House.Screen(zone->Position()));
    Frames(1);
    EXPECT_FALSE(doll->m_Pressed);
}

INSTANTIATE_TEST_SUITE_P(
    Strip, DollZoneTouchTest,
    ::testing::Values(
        ZoneCase{"BodyZone", [](engine::World&, SceneObject* d) { return Zone(d->Find("BodyTrigger")); }},
        ZoneCase{"HandZone", [](engine::World&, SceneObject* d) { return Zone(d->Find(kArm)); }},
        // A zone that has no behaviour yet, only its trigger (the feet).
        ZoneCase{"BareTrigger",
                 [](engine::World& w, SceneObject* d) {
                     SceneObject* feet = w.CreateObject("Feet", d);
                     feet->SetLocalPosition({0, -0.9f, 0});
                     return Zone(feet, {1, 0.3f});
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DollTouchTest, SomethingMountedOnAZoneKeepsItsOwnTouch) {
    Character* doll = Doll();
    SceneObject* hand = Zone(doll->Owner()->Find(kArm));
    SceneObject* cup = W().CreateObject("Cup", hand);
    cup->AddComponent<engine::BoxCollider2D>()->SetSize({0.3f, 0.3f});
    auto* held = cup->AddComponent<Recorder>();
    held->m_CanOrder = false;
    Frames(1);
    TouchAt(cup);
    EXPECT_EQ(In().m_CurrentObject[0].Get(), cup);
    EXPECT_EQ(held->downs, 1);
    EXPECT_FALSE(doll->m_Pressed);
    R().TouchUp(0, m_House.Screen(cup->Position()));
    Frames(1);
}

TEST_F(DollTouchTest, APropDraggedOntoAZoneStillMeetsIt) {
    Character* doll = Doll();
    SceneObject* hand = Zone(doll->Owner()->Find(kArm));
    auto* zone = hand->AddComponent<Recorder>();
    zone->m_CanOrder = false;
    auto* ball = test::MakeProp<Recorder>(W(), "Ball", {-4, 4, 0}, m_House.floors[0], {0.4f, 0.4f});
    Frames(2);
    EXPECT_EQ(std::count(zone->met.begin(), zone->met.end(), "Ball"), 0);
    ball->Owner()->SetPosition(hand->Position());
    Frames(2);
    EXPECT_EQ(std::count(zone->met.begin(), zone->met.end(), "Ball"), 1);
}

} // namespace
} // namespace kivo
