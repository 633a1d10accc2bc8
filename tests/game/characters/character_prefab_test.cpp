// The character on each of the family's doll prefabs: its rig is found whole and its controllers
// answer to the names the character drives.
#include <gtest/gtest.h>

#include "engine/scene/prefab.h"
#include "game/characters/character_rig.h"

namespace kivo {
namespace {

using engine::SceneObject;

class CharacterOnPrefab : public test::CharacterTest, public ::testing::WithParamInterface<const char*> {
protected:
    /// World height above the feet where only the doll's own collider lies (the thighs).
    static constexpr float kLegsHeight = 0.47f;

    Character* Spawn() {
        const auto prefab = engine::Prefab::FromName(std::string("Doll_") + GetParam());
        EXPECT_TRUE(prefab->Valid()) << prefab->Error();
        if (!prefab->Valid()) return nullptr;
        SceneObject* o = engine::Instantiate(*prefab, m_House.floors[0]);
        o->SetPosition({0, 2, 0});
        auto* doll = o->GetComponent<Character>();
        EXPECT_NE(doll, nullptr) << "the prefab is a doll";
        if (!doll) return nullptr;
        EXPECT_NE(o->GetComponent<ObjectBottom>(), nullptr) << "it stands on its origin";
        doll->m_PickOffset = glm::vec3(0);
        Frames(1);
        return doll;
    }

    static bool MouthShows(engine::Animator& mouth, std::string_view state) {
        for (int l = 0; l < mouth.LayerCount(); ++l)
            if (mouth.IsInState(l, state)) return true;
        return false;
    }
};

TEST_P(CharacterOnPrefab, FindsTheWholeRigAndDrivesItsControllersByName) {
    Character* doll = Spawn();
    ASSERT_NE(doll, nullptr);
    for (const auto& line : engine::LogCapture::Lines())
        EXPECT_FALSE(line.text.find("Doll_") != std::string::npos &&
                     line.text.find("missing child") != std::string::npos)
            << line.text;
    for (const auto* part : {&doll->m_BodySkin, &doll->m_LegRightSprite2, &doll->m_ArmLeftSprite2,
                             &doll->m_Logos, &doll->m_Skirt, &doll->m_SkirtBone, &doll->m_BodySprite2})
        EXPECT_TRUE(*part);
    ASSERT_TRUE(doll->m_Animator);
    ASSERT_TRUE(doll->m_EmotionsPlayer);
    ASSERT_TRUE(doll->m_MouthParticle);
    ASSERT_NE(doll->EyesAnimator(), nullptr);

    // The real body controller: layer 1 plays "Idle", the vertical drag power follows a brisk drag.
    // The finger goes down on the legs: the body's centre is the body zone's trigger.
    glm::vec2 finger = m_House.Screen(doll->Owner()->Position() + glm::vec3(0, kLegsHeight, 0));
    R().TouchDown(0, finger);
    Frames(1);
    ASSERT_TRUE(doll->m_Pressed);
    finger.y += 0.25f;
    R().TouchMove(0, finger);
    Frames(1);
    EXPECT_NEAR(doll->m_AnimationDragPower.y, 5.0f / 60, 1e-4f);
    EXPECT_FLOAT_EQ(doll->m_Animator->GetFloat("DragPowerVertical"), doll->m_AnimationDragPower.y);
    EXPECT_GT(doll->m_Animator->GetLayerWeight(Character::kDragAnimLayer), 0.0f);
    R().TouchUp(0, finger);
    Frames(1);

    for (int type = 0; type < 8; ++type) {
        const auto t = static_cast<ExpressionType>(type);
        doll->PlayFacialExpressionFast(t, engine::Color(0, 0, 0, 0));
        EXPECT_TRUE(MouthShows(*doll->m_EmotionsPlayer, ExpressionName(t))) << ExpressionName(t);
    }
    doll->CloseEyes();
    EXPECT_TRUE(doll->EyesAnimator()->GetBool("Close"));
    EXPECT_FALSE(engine::LogCapture::Contains("unknown parameter"));
}

INSTANTIATE_TEST_SUITE_P(Family, CharacterOnPrefab,
                         ::testing::Values("Otto", "Rosa", "Kofi", "Mei", "Lina", "Sami", "Ivy", "Bo"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace kivo
