// A prop that makes a doll pull a face: only while the player drags it onto the doll's head, never
// over the doll's own voice, and the eyes it shuts open again when it leaves.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/collider2d.h"
#include "engine/scene/prefab.h"
#include "game/characters/character.h"
#include "game/characters/emotion_on_trigger.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

const std::string kHead = "Body1/Spine1/Spine2/Spine3/Head 1";

struct FaceCase {
    const char* name;
    const char* zone;  ///< where the prop is brought, a path in the doll
    bool dragged;      ///< the finger holds it
    bool dollSpeaking; ///< the doll's expression sound is still playing
    ExpressionType shown;
};
void PrintTo(const FaceCase& c, std::ostream* os) {
    *os << c.name;
}
const FaceCase kCases[] = {
    {"DraggedOntoTheHead", "Body1/Spine1/Spine2/Spine3/Head 1", true, false, ExpressionType::Smile},
    {"PutThereWithoutAFinger", "Body1/Spine1/Spine2/Spine3/Head 1", false, false, ExpressionType::Neutral},
    {"WhileTheDollSpeaks", "Body1/Spine1/Spine2/Spine3/Head 1", true, true, ExpressionType::Neutral},
    {"OntoTheBodyNotTheHead", "BodyTrigger", true, false, ExpressionType::Neutral},
};

class EmotionProp : public HeadlessTest, public ::testing::WithParamInterface<FaceCase> {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        const auto prefab = engine::Prefab::FromName("Doll_Lina");
        ASSERT_TRUE(prefab->Valid()) << prefab->Error();
        m_Doll = engine::Instantiate(*prefab)->GetComponent<Character>();
        ASSERT_NE(m_Doll, nullptr);
        m_Prop = W().CreateObject("Flower");
        m_Prop->SetPosition(kAway);
        m_Prop->AddComponent<engine::BoxCollider2D>()->SetSize({0.3f, 0.3f});
        m_Prop->AddComponent<ObjectBottom>();
        m_Mover = m_Prop->AddComponent<MovingObject>();
        m_Emotion = m_Prop->AddComponent<EmotionOnTrigger>();
        m_Emotion->m_Emotion = ExpressionType::Smile;
        Frames(2);
    }
    /// The middle of a zone of the doll, as it stands now.
    glm::vec3 Middle(const std::string& zone) {
        engine::SceneObject* o = m_Doll->Owner()->Find(zone);
        EXPECT_NE(o, nullptr) << zone;
        const engine::Rect b = o->GetComponent<engine::Collider2D>()->Bounds();
        return {b.x + b.width / 2, b.y + b.height / 2, 0};
    }
    void Bring(const std::string& zone, bool dragged) {
        m_Mover->m_IsDraggable = dragged;
        m_Prop->SetPosition(Middle(zone));
        Frames(2);
    }
    void TakeAway() {
        m_Prop->SetPosition(kAway);
        Frames(2);
    }

    static constexpr glm::vec3 kAway{20, 0, 0};
    Character* m_Doll = nullptr;
    engine::SceneObject* m_Prop = nullptr;
    MovingObject* m_Mover = nullptr;
    EmotionOnTrigger* m_Emotion = nullptr;
};

TEST_P(EmotionProp, ShowsItsFaceOnlyWhenDraggedOntoAQuietHead) {
    const FaceCase& c = GetParam();
    if (c.dollSpeaking) m_Doll->m_AudioSource = W().CreateObject("Voice");
    Bring(c.zone, c.dragged);
    EXPECT_EQ(m_Doll->m_CurrentEmotion, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, EmotionProp, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EmotionProp, ShutEyesOpenAgainWhenThePropLeavesTheHead) {
    m_Emotion->m_CloseEyes = true;
    m_Emotion->m_Emotion = ExpressionType::Wow;
    Bring(kHead, true);
    EXPECT_EQ(m_Doll->m_CurrentEmotion, ExpressionType::Wow);
    ASSERT_NE(m_Doll->EyesAnimator(), nullptr);
    EXPECT_TRUE(m_Doll->EyesAnimator()->GetBool("Close"));
    TakeAway();
    EXPECT_FALSE(m_Doll->EyesAnimator()->GetBool("Close"));
}

} // namespace
} // namespace kivo
