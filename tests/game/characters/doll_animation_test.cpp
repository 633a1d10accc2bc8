// The dolls' body, eyes and mouth controllers driving a real doll prefab: the drag blend tree bends
// the limbs the right way, the idle variants all stay in "Idle", the eyes close on "Close", and each
// expression shows its mouth picture and comes back to Neutral when it is a short one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/renderers.h"
#include "engine/render/sprite.h"
#include "engine/scene/prefab.h"
#include "support/headless_fixture.h"

using namespace engine;

namespace {

const std::string kSpine = "Body1/Spine1/Spine2/Spine3/";
const std::string kHead = kSpine + "Head 1";
const std::string kNearArm = kSpine + "RightArm1 1";
const std::string kNearLeg = "Body1/RightLeg1 1";
constexpr int kIdleLayer = 1;
constexpr int kDragLayer = 3;
constexpr int kRightHandLayer = 4;
/// A doll starts its eyes up to 0.7 s late, so that the family does not blink together.
constexpr float kBlinkStartLatest = 0.75f;

float TurnZ(SceneObject* o) {
    float z = o->LocalEulerAngles().z;
    return z > 180 ? z - 360 : z;
}

class DollAnimation : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        LogCapture::Clear();
        const auto prefab = Prefab::FromName("Doll_Mei");
        ASSERT_TRUE(prefab->Valid()) << prefab->Error();
        m_Doll = Instantiate(*prefab);
        ASSERT_NE(m_Doll, nullptr);
        m_Body = m_Doll->GetComponent<Animator>();
        m_Eyes = m_Doll->Find(kHead + "/Eyes")->GetComponent<Animator>();
        m_Mouth = m_Doll->Find(kHead + "/Mouth")->GetComponent<Animator>();
        ASSERT_TRUE(m_Body && m_Eyes && m_Mouth);
        m_RestArm = TurnZ(m_Doll->Find(kNearArm));
        m_RestLeg = TurnZ(m_Doll->Find(kNearLeg));
    }
    void ExpectNoWarnings() {
        for (const auto& l : LogCapture::Lines())
            EXPECT_NE(l.level, LogLevel::Warning) << l.text;
    }

    SceneObject* m_Doll = nullptr;
    Animator* m_Body = nullptr;
    Animator* m_Eyes = nullptr;
    Animator* m_Mouth = nullptr;
    float m_RestArm = 0;
    float m_RestLeg = 0;
};

struct DragCase {
    const char* name;
    float h, v;
    float armTurn; // sign of the near arm's turn from rest (+ towards the viewer's right)
    float legTurn; // the same for the near leg (0: not checked)
};

// Pulled sideways the limbs trail behind; pushed down they float up and out; held still they dangle
// a little apart.
const DragCase kDrags[] = {
    {"PulledRight", 1, 0, -1, -1},
    {"PulledLeft", -1, 0, 1, 1},
    {"PushedDown", 0, -1, -1, -1},
    {"HeldStill", 0, 0, -1, -1},
};

class DollDrag : public DollAnimation, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DollDrag, BlendTreeBendsTheLimbs) {
    const DragCase& c = GetParam();
    m_Body->SetLayerWeight(kDragLayer, 1);
    m_Body->SetFloat("DragPowerHorizontal", c.h);
    m_Body->SetFloat("DragPowerVertical", c.v);
    Frames(10);
    const float arm = TurnZ(m_Doll->Find(kNearArm)) - m_RestArm;
    const float leg = TurnZ(m_Doll->Find(kNearLeg)) - m_RestLeg;
    EXPECT_GT(arm * c.armTurn, 5) << "arm turned " << arm;
    EXPECT_GT(leg * c.legTurn, 3) << "leg turned " << leg;
    ExpectNoWarnings();
}

INSTANTIATE_TEST_SUITE_P(Dolls, DollDrag, ::testing::ValuesIn(kDrags),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DollAnimation, EveryIdleVariantPlaysInIdle) {
    for (int i = 0; i < 4; ++i) {
        m_Body->SetInteger("IdleIndex", i);
        Frames(30);
        EXPECT_TRUE(m_Body->IsInState(kIdleLayer, "Idle")) << i;
    }
    ExpectNoWarnings();
}

TEST_F(DollAnimation, RaisedHandGoesUp) {
    m_Body->SetLayerWeight(kRightHandLayer, 1);
    Frames(5);
    // the near arm turns away from the body until the hand is above the shoulder
    EXPECT_LT(TurnZ(m_Doll->Find(kNearArm)), -90);
}

TEST_F(DollAnimation, EyesCloseAndOpenOnClose) {
    SceneObject* open = m_Doll->Find(kHead + "/Eyes/Open");
    SceneObject* closed = m_Doll->Find(kHead + "/Eyes/Closed");
    R().StepSeconds(kBlinkStartLatest);
    EXPECT_TRUE(open->ActiveSelf());
    m_Eyes->SetBool("Close", true);
    Frames(3);
    EXPECT_FALSE(open->ActiveSelf());
    EXPECT_TRUE(closed->ActiveSelf());
    m_Eyes->SetBool("Close", false);
    Frames(3);
    EXPECT_TRUE(open->ActiveSelf());
    EXPECT_FALSE(closed->ActiveSelf());
}

struct ExpressionCase {
    const char* state;
    const char* picture;
    bool endsByItself;
};

const ExpressionCase kExpressions[] = {
    {"Neutral", "characters/mouth/neutral", false}, {"Smile", "characters/mouth/smile", true},
    {"Open", "characters/mouth/open", false},       {"Eat", "characters/mouth/eat", true},
    {"Laugh", "characters/mouth/laugh", true},      {"Wow", "characters/mouth/wow", true},
    {"Mad", "characters/mouth/mad", true},          {"Drink", "characters/mouth/drink", false},
};

class DollExpression : public DollAnimation, public ::testing::WithParamInterface<ExpressionCase> {};

TEST_P(DollExpression, ShowsItsMouthAndReturnsWhenShort) {
    const ExpressionCase& c = GetParam();
    auto* mouth = m_Doll->Find(kHead + "/Mouth")->GetComponent<SpriteRenderer>();
    m_Mouth->Play(c.state);
    Frames(2);
    ASSERT_NE(mouth->GetSprite(), nullptr);
    EXPECT_EQ(mouth->GetSprite()->Name(), c.picture);
    Frames(60 * 3); // longer than any short expression
    EXPECT_EQ(m_Mouth->IsInState(0, "Neutral"), c.endsByItself || std::string(c.state) == "Neutral");
    ExpectNoWarnings();
}

INSTANTIATE_TEST_SUITE_P(Dolls, DollExpression, ::testing::ValuesIn(kExpressions),
                         [](const auto& info) { return std::string(info.param.state); });

} // namespace
