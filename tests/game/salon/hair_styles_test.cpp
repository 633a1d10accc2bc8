/*
 * Checks the two ways to change a doll's shown hair style: moving on to the next plain style and
 * picking an afro by number. The fixture builds a hair object from a line of words, the functions
 * under test switch its styles, and the tests read back the active children and their colours. A
 * hidden style starts white, so brown on it afterwards shows that the colour was carried over from
 * the style shown before.
 */
#include "game/salon/hair_styles.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/render/renderers.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

constexpr engine::Color kBrown{0.48f, 0.29f, 0.17f, 1};

// "Straight* Short Afro": one style a word, the shown one starred; each style has a "Back" picture.
class HairStylesTest : public HeadlessTest {
protected:
    engine::SceneObject* Hair(const std::string& styles) {
        engine::SceneObject* hair = W().CreateObject("Hair");
        std::istringstream words(styles);
        for (std::string w; words >> w;) {
            const bool shown = w.back() == '*';
            if (shown) w.pop_back();
            engine::SceneObject* style = W().CreateObject(w, hair);
            style->AddComponent<engine::SpriteRenderer>()->m_Color = shown ? kBrown : engine::Color::White();
            W().CreateObject("Back", style)->AddComponent<engine::SpriteRenderer>();
            style->SetActive(shown);
        }
        return hair;
    }
    static std::string Shown(const engine::SceneObject* hair) {
        std::string out;
        // Joins the names of all active children, so matching a single name also proves that no
        // second style was left on. Bald hair gives an empty string.
        for (int i = 0; i < hair->ChildCount(); ++i)
            if (hair->Child(i)->ActiveSelf()) out += (out.empty() ? "" : " ") + hair->Child(i)->Name();
        return out;
    }
    static engine::Color ColourOf(const engine::SceneObject* hair, const std::string& style,
                                  bool back = false) {
        const engine::SceneObject* s = hair->Find(back ? style + "/Back" : style);
        return s->GetComponent<engine::SpriteRenderer>()->m_Color;
    }
};

struct CutCase {
    const char* name;
    const char* styles;
    const char* after;
};

class ScissorsCut : public HairStylesTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(ScissorsCut, TheNextPlainStyleShowsInTheSameColour) {
    const CutCase& c = GetParam();
    engine::SceneObject* hair = Hair(c.styles);
    EXPECT_TRUE(ShowNextPlainStyle(*hair));
    EXPECT_EQ(Shown(hair), c.after);
    // The expected text doubles as a style name here, so a case must end with exactly one style
    // shown.
    const engine::Color k = ColourOf(hair, c.after);
    EXPECT_FLOAT_EQ(k.r, kBrown.r);
    EXPECT_FLOAT_EQ(ColourOf(hair, c.after, true).g, kBrown.g);
}

// In AfrosAreSkipped the search starts after Short, passes Afro and AfroPuffs and stops at Curly.
// In TheOnlyPlainStyleStays it wraps round to Short itself, which still counts as success.
INSTANTIATE_TEST_SUITE_P(
    Hair, ScissorsCut,
    ::testing::Values(CutCase{"PlainToNextPlain", "Straight* Short Afro Curly", "Short"},
                      CutCase{"AfrosAreSkipped", "Straight Short* Afro AfroPuffs Curly", "Curly"},
                      CutCase{"WrapsAroundToTheFirst", "Straight Short Afro Curly*", "Straight"},
                      CutCase{"AnAfroGivesWayToThePlainStyleAfterIt", "Straight Afro* Curly", "Curly"},
                      CutCase{"TheOnlyPlainStyleStays", "Afro Short* AfroShort", "Short"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HairStylesTest, HairWithoutAPlainStyleIsLeftAsItWas) {
    engine::SceneObject* hair = Hair("AfroShort* Afro");
    EXPECT_FALSE(ShowNextPlainStyle(*hair));
    EXPECT_EQ(Shown(hair), "AfroShort");
}

TEST_F(HairStylesTest, TheAfroPickCyclesThroughTheAfrosInTheHairColour) {
    engine::SceneObject* hair = Hair("Straight* Afro Short AfroShort");
    EXPECT_TRUE(ShowAfro(*hair, 0));
    EXPECT_EQ(Shown(hair), "Afro");
    EXPECT_FLOAT_EQ(ColourOf(hair, "Afro", true).b, kBrown.b);
    // Short is not counted, so Afro is 0 and AfroShort is 1; 3 % 2 = 1 picks AfroShort.
    EXPECT_TRUE(ShowAfro(*hair, 3)); // 3 modulo two afros
    EXPECT_EQ(Shown(hair), "AfroShort");
    EXPECT_FLOAT_EQ(ColourOf(hair, "AfroShort").r, kBrown.r);
}

TEST_F(HairStylesTest, ABaldHeadComesOutWithABlackAfro) {
    // Without a star no style is shown, so there is no hair colour to take over.
    engine::SceneObject* hair = Hair("Straight Afro");
    EXPECT_TRUE(ShowAfro(*hair, 0));
    const engine::Color k = ColourOf(hair, "Afro");
    EXPECT_EQ(Shown(hair), "Afro");
    EXPECT_FLOAT_EQ(k.r + k.g + k.b, 0);
}

TEST_F(HairStylesTest, ADollWithoutAnAfroKeepsItsHair) {
    engine::SceneObject* hair = Hair("Straight* Short");
    // With no afros there is nothing to wrap the number 5 around.
    EXPECT_FALSE(ShowAfro(*hair, 5));
    EXPECT_EQ(Shown(hair), "Straight");
}

} // namespace
} // namespace kivo
