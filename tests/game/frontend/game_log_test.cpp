// A short session on the real play scene, as a child plays it: the log stays readable.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "support/game_scene_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;

/// Warnings the game writes on purpose, once each time it happens: a floor chosen, a drag begun.
constexpr const char* kExpectedWarnings[] = {"加载关卡！！ 当前层级序号：", "拖拽！！"};
/// No line may come back more often than this in the session below.
constexpr int kMostRepeats = 3;

class GameLogTest : public GameSceneTest {
protected:
    static std::vector<std::string> Warnings() {
        std::vector<std::string> out;
        for (const engine::LogLine& l : engine::LogCapture::Lines())
            if (l.level == engine::LogLevel::Warning) out.push_back(l.text);
        return out;
    }
    static std::vector<std::string> UnexpectedWarnings() {
        std::vector<std::string> out;
        for (const engine::LogLine& l : engine::LogCapture::Lines()) {
            if (l.level != engine::LogLevel::Warning) continue;
            bool expected = false;
            for (const char* w : kExpectedWarnings)
                expected |= l.text.rfind(w, 0) == 0;
            if (!expected) out.push_back(l.text);
        }
        return out;
    }
    static std::map<std::string, int> RepeatedLines() {
        std::map<std::string, int> counts, out;
        for (const engine::LogLine& l : engine::LogCapture::Lines())
            ++counts[l.text];
        for (const auto& [text, n] : counts)
            if (n > kMostRepeats) out[text] = n;
        return out;
    }
    /// The middle of the object's collider on the screen.
    glm::vec2 Screen(const SceneObject* o) {
        const engine::Rect r = o->GetComponent<engine::Collider2D>()->Bounds();
        const glm::vec3 s = engine::Camera::Main()->WorldToScreenPoint({r.Center().x, r.Center().y, 0});
        return {s.x, s.y};
    }
};

TEST_F(GameLogTest, AStartATapAndADragWriteNoStrayWarningAndNoLineOverAndOver) {
    R().StepSeconds(1);
    EXPECT_EQ(Warnings(), std::vector<std::string>{}) << "at the start";

    Tap(W().Find("Menu/GUI/Play"));
    R().StepSeconds(1);
    Tap(W().Find("Menu/GUI/Levels/Floor1"));
    R().StepSeconds(1.5f);
    ASSERT_TRUE(W().Find("House")->ActiveInHierarchy());
    SceneObject* book = W().Find("House/Floor0/Props/BookRed");
    ASSERT_NE(book, nullptr);

    // A tap on the book, then a slow drag of it across the room.
    const glm::vec2 at = Screen(book);
    R().TouchDown(0, at);
    Frames(2);
    R().TouchUp(0, at);
    R().StepSeconds(2);
    const float x0 = book->Position().x;
    const glm::vec2 from = Screen(book), to = from + glm::vec2(300, 120);
    R().TouchDown(0, from);
    Frames(1);
    for (int k = 1; k <= 60; ++k) {
        R().TouchMove(0, from + (to - from) * (float(k) / 60));
        Frames(1);
    }
    R().TouchUp(0, to);
    R().StepSeconds(3);
    EXPECT_GT(book->Position().x, x0 + 1); // the drag did carry it

    EXPECT_EQ(UnexpectedWarnings(), std::vector<std::string>{});
    EXPECT_EQ(RepeatedLines(), (std::map<std::string, int>{}));
    EXPECT_FALSE(engine::LogCapture::Contains("del null ?"));
    EXPECT_EQ(engine::LogCapture::Count("拖拽！！"), 2); // once for the tap, once for the drag
}

} // namespace
} // namespace kivo
