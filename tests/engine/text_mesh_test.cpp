// Text in the world: the picture the object's SpriteRenderer shows, its size, anchor and remaking.
#include <gtest/gtest.h>

#include "engine/render/renderers.h"
#include "engine/ui/text_mesh.h"
#include "support/headless_fixture.h"

namespace engine {
namespace {

class TextMeshTest : public HeadlessTest {
protected:
    // Sets the text by field rather than through SetText, then runs one frame, after which the
    // picture and Size() can be read.
    TextMesh* Make(const std::string& text) {
        SceneObject* o = W().CreateObject("Display");
        TextMesh* t = o->AddComponent<TextMesh>();
        t->m_Text = text;
        Frames(1);
        return t;
    }
    // Make adds only a TextMesh, so this relies on the object having a SpriteRenderer by then. A
    // null result means the renderer shows no picture.
    static const Sprite* Shown(TextMesh* t) { return t->Owner()->GetComponent<SpriteRenderer>()->GetSprite(); }
};

TEST_F(TextMeshTest, ALineIsAsHighAsItsSizeSays) {
    TextMesh* t = Make("1.99");
    ASSERT_NE(Shown(t), nullptr);
    // size 35 at character size 1: a line about 0.35 units high (the face's line gap adds a little)
    EXPECT_NEAR(t->Size().y, 0.35f * 1.2f, 0.35f * 0.3f);
    // Going from size 35 to 20 should scale the width by 20/35, about 0.57. The 0.7 bound leaves
    // room for widths that do not scale exactly.
    const float wide = t->Size().x;
    t->SetFontSize(20);
    Frames(1);
    EXPECT_LT(t->Size().x, wide * 0.7f) << "a smaller size is a smaller picture";
}

TEST_F(TextMeshTest, ThePictureIsMadeAgainOnlyWhenTheTextChanges) {
    TextMesh* t = Make("**");
    const Sprite* first = Shown(t);
    t->m_Color = Color(1, 0, 0, 1);
    // The sprite pointer must survive these frames, while the new colour must reach the renderer.
    Frames(2);
    EXPECT_EQ(Shown(t), first) << "a colour is the renderer's tint, not a new picture";
    EXPECT_EQ(t->Owner()->GetComponent<SpriteRenderer>()->m_Color, Color(1, 0, 0, 1));
    t->SetText("STOP");
    Frames(1);
    EXPECT_NE(Shown(t), first);
    t->SetText("");
    Frames(1);
    EXPECT_EQ(Shown(t), nullptr) << "an empty display shows nothing";
    EXPECT_EQ(t->Size(), glm::vec2(0));
}

struct AnchorCase {
    const char* name;
    TextAnchor anchor;
    // Fractions of the picture with y up, so the upper left is (0, 1).
    glm::vec2 pivot;
};

class TextMeshAnchorTest : public TextMeshTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(TextMeshAnchorTest, TheAnchorPointSitsAtTheObject) {
    // Built by hand because Make runs a frame before returning. Here the anchor is set before the
    // first picture is made.
    SceneObject* o = W().CreateObject("Sign");
    TextMesh* t = o->AddComponent<TextMesh>();
    t->m_Text = "Kivo";
    t->m_Anchor = GetParam().anchor;
    Frames(1);
    ASSERT_NE(Shown(t), nullptr);
    // Exact comparison works because 0, 0.5 and 1 have exact float values.
    EXPECT_EQ(Shown(t)->Pivot(), GetParam().pivot);
}

INSTANTIATE_TEST_SUITE_P(Anchors, TextMeshAnchorTest,
                         ::testing::Values(AnchorCase{"UpperLeft", TextAnchor::UpperLeft, {0, 1}},
                                           AnchorCase{"MiddleCenter", TextAnchor::MiddleCenter, {0.5f, 0.5f}},
                                           AnchorCase{"LowerRight", TextAnchor::LowerRight, {1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace engine
