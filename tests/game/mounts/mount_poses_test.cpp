/*
 * Mounts held props and worn head items on a test doll and checks the pose, parent and collider
 * state that result. The parameterised half builds a mount from a PoseCase, gives it a shared
 * position, scale and rotation, hands it to the left or right hand trigger and compares the
 * outcome with the case table. The other half puts glasses, a beard and a hat on head zones
 * through a smaller fixture. Mount fields are set before the frame that precedes mounting, and
 * both fixtures run ZoneTest::SetUp before they build the doll.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/characters/zones_rig.h"
#include "game/mounts/arms_up_mount.h"

namespace kivo {
namespace {

using test::ZoneTest;

// The three components differ in size within each of these vectors, so a swapped axis shows up as
// clearly as a flipped sign.
constexpr glm::vec3 kPosition{0.1f, 0.2f, 0.3f};
constexpr glm::vec3 kScale{1.5f, 2, 1};
constexpr glm::vec3 kRotation{10, 20, 30};

// ArmsUp and ArmsUpUnmirrored build the same class and differ in m_UseMirroring alone.
enum class Kind { ArmsUp, ArmsUpUnmirrored, Glove, CustomArmsUp };

// The name ends up in the generated test name, so it must be unique and made of letters and
// digits. The vectors are the expected local pose, with rotation in Euler degrees.
struct PoseCase {
    const char* name;
    Kind kind;
    bool leftHand;
    glm::vec3 rotation, scale, position;
    /// With m_CanUnmount off: whether its colliders stay on while mounted.
    bool keepsColliders;
};

class MountPoseTest : public ZoneTest, public ::testing::WithParamInterface<PoseCase> {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        m_Doll = MakeZonedDoll(0);
    }
    /// Whether `o` is turned as the Euler angles `degrees` turn an object.
    bool SameTurn(const engine::SceneObject* o, glm::vec3 degrees) {
        engine::SceneObject* probe = W().CreateObject("Probe");
        probe->SetLocalEulerAngles(degrees);
        // Quaternions q and -q are the same turn, hence the absolute value. Comparing Euler angles
        // directly would fail where two different triples describe one turn. The limit of 1e-5
        // allows a difference of about half a degree.
        const float d = std::abs(glm::dot(probe->LocalRotation(), o->LocalRotation()));
        return d > 1 - 1e-5f;
    }
    Zones m_Doll;
};

TEST_P(MountPoseTest, AHeldUpThingTakesItsPoseWithTheSignsOfItsHand) {
    const PoseCase& c = GetParam();
    ArmsUpMount* m = nullptr;
    switch (c.kind) {
    case Kind::Glove:
        m = MakeMount<BaseBallGlove>("Glove", 3, MountType::RightHand);
        break;
    case Kind::CustomArmsUp: {
        auto* custom = MakeMount<CustomArmsUpMount>("Dryer", 3, MountType::RightHand);
        // The custom pose differs from the shared one in all three vectors, so the result tells
        // which of the two was applied.
        custom->m_CRotation = {0, 0, 45};
        custom->m_CScale = {0.5f, 0.5f, 1};
        custom->m_CPosition = {0.4f, 0, 0};
        m = custom;
        break;
    }
    // Both plain kinds land here; the mirroring flag below tells them apart.
    default:
        m = MakeMount<ArmsUpMount>("Spray", 3, MountType::RightHand);
        break;
    }
    m->m_UseMirroring = c.kind != Kind::ArmsUpUnmirrored;
    m->m_Position = kPosition;
    m->m_Scale = kScale;
    m->m_Rotation = kRotation;
    m->m_CanUnmount = false;
    Frames(1);
    // The cast gives the conditional one common pointer type for both hands.
    CharacterTrigger* hand = c.leftHand ? (CharacterTrigger*)m_Doll.left : m_Doll.right;
    hand->MountObject(m, false);
    const engine::SceneObject* o = m->Owner();
    EXPECT_TRUE(SameTurn(o, c.rotation));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(o->LocalScale()[i], c.scale[i], 1e-5f) << "scale " << i;
        EXPECT_NEAR(o->LocalPosition()[i], c.position[i], 1e-5f) << "position " << i;
    }
    EXPECT_EQ(m->m_Trigger.Get(), hand);
    EXPECT_EQ(o->GetComponent<engine::Collider2D>()->Enabled(), c.keepsColliders);
}

// With the input (0.1, 0.2, 0.3), the mirrored left hand gives (-0.1, -0.2, -0.3) and a scale x of
// -1.5, while the unmirrored one keeps x at 0.1 and 1.5. The glove in the right hand also negates
// the z turn, 30 to -30. The custom mount uses its own pose in the right hand, but in the left it
// takes the shared one with 180 added to the y turn, 20 to 200, and no negative scale.
INSTANTIATE_TEST_SUITE_P(
    Mounts, MountPoseTest,
    ::testing::Values(
        PoseCase{"GloveRight", Kind::Glove, false, {10, 20, -30}, {1.5f, -2, 1}, {0.1f, -0.2f, -0.3f}, true},
        PoseCase{"GloveLeft", Kind::Glove, true, {10, 20, 30}, {-1.5f, -2, 1}, {-0.1f, -0.2f, -0.3f}, true},
        PoseCase{
            "ArmsUpRight", Kind::ArmsUp, false, {10, 20, 30}, {1.5f, -2, 1}, {0.1f, -0.2f, -0.3f}, false},
        PoseCase{"ArmsUpLeftMirrored",
                 Kind::ArmsUp,
                 true,
                 {10, 20, 30},
                 {-1.5f, -2, 1},
                 {-0.1f, -0.2f, -0.3f},
                 false},
        PoseCase{"ArmsUpLeftUnmirrored",
                 Kind::ArmsUpUnmirrored,
                 true,
                 {10, 20, 30},
                 {1.5f, -2, 1},
                 {0.1f, -0.2f, -0.3f},
                 false},
        PoseCase{"CustomRight", Kind::CustomArmsUp, false, {0, 0, 45}, {0.5f, 0.5f, 1}, {0.4f, 0, 0}, false},
        PoseCase{"CustomLeftTurned",
                 Kind::CustomArmsUp,
                 true,
                 {10, 200, 30},
                 {1.5f, 2, 1},
                 {-0.1f, 0.2f, -0.3f},
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

class HeadMountTest : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        m_Doll = MakeZonedDoll(0);
    }
    Zones m_Doll;
};

// The height comes from EyesOpen, 0.15, and not from the 0.9 in m_Position, while x still comes
// from m_Position. The parent is the separate Eyes object.
TEST_F(HeadMountTest, GlassesSitOnTheEyesAtTheHeightOfTheOpenEyes) {
    engine::SceneObject* open = W().CreateObject("EyesOpen", m_Doll.head->Owner());
    open->SetLocalPosition({0, 0.15f, 0});
    auto* glasses = MakeMount<GlassesMount>("Glasses", 3, MountType::Glasses);
    glasses->m_Position = {0.05f, 0.9f, -0.5f};
    Frames(1);
    m_Doll.head->MountObject(glasses, false);
    EXPECT_EQ(glasses->Owner()->Parent(), m_Doll.head->Owner()->Find("Eyes"));
    EXPECT_NEAR(glasses->Owner()->LocalPosition().x, 0.05f, 1e-5f);
    EXPECT_NEAR(glasses->Owner()->LocalPosition().y, 0.15f, 1e-5f);
    EXPECT_EQ(m_Doll.head->m_MountedObject.Get(), glasses);
}

// The stand has no children, so there is no mouth to attach to; mounting must still succeed and
// leave the beard under the floor.
TEST_F(HeadMountTest, ABeardOnAZoneWithoutAMouthKeepsItsParent) {
    auto* beard = MakeMount<BeardMount>("Beard", 3, MountType::Beard);
    engine::SceneObject* stand = W().CreateObject("Stand", m_House.floors[0]);
    auto* zone = stand->AddComponent<HatTrigger>();
    Frames(1);
    zone->MountObject(beard, false);
    EXPECT_EQ(beard->Owner()->Parent(), m_House.floors[0]);
    EXPECT_TRUE(beard->m_IsMounted);
}

TEST_F(HeadMountTest, AHatComingOffGetsBackTheTurnAndSizeItHadOnTheFloor) {
    auto* hat = MakeMount<MountRefactor>("Hat", 3, MountType::Hat);
    // The floor size of 2 and the worn size of 0.5 must differ, or the test could not tell a
    // restored scale from one left untouched.
    hat->Owner()->SetLocalScale({2, 2, 1});
    hat->Owner()->SetLocalEulerAngles({0, 0, 15});
    hat->m_Scale = {0.5f, 0.5f, 1};
    Frames(1);
    m_Doll.head->MountObject(hat, false);
    EXPECT_NEAR(hat->Owner()->LocalScale().x, 0.5f, 1e-5f);
    m_Doll.head->ReleaseObject(hat, false);
    EXPECT_NEAR(hat->Owner()->LocalScale().x, 2, 1e-5f);
    EXPECT_NEAR(hat->Owner()->LocalEulerAngles().z, 15, 1e-3f);
    EXPECT_EQ(hat->Owner()->Parent(), m_House.floors[0]);
}

} // namespace
} // namespace kivo
