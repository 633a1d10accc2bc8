// Where the house's props start, as a child first sees them: none under a corner button of the GUI, on
// any floor, entered from either side, on a 16:9 or a 4:3 screen.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/platform/headless.h"
#include "engine/render/camera.h"
#include "engine/render/renderers.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/rect_transform.h"
#include "game/core/app.h"
#include "game/frontend/main_menu.h"

namespace kivo {
namespace {

// One way of entering the house. The height is always 720, so a width of 1280 gives a 16:9 screen
// and 960 a 4:3 one.
struct Entry {
    int width;
    int floor;
    bool right;
};

void PrintTo(const Entry& e, std::ostream* os) {
    *os << e.width << "x720, floor " << e.floor << (e.right ? " from the right" : " from the left");
}

// The house's corner buttons: home top left, the panel's teddy bottom left, the arrows on the right.
const char* const kButtons[] = {"House/App/GUI/Home", "House/App/GUI/Selection/Button", "House/App/GUI/Up",
                                "House/App/GUI/Down"};

// The comparisons are strict, so rectangles that merely share an edge do not overlap: one ending
// at x = 100 and another starting there count as apart.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

std::string Describe(const engine::Rect& r) {
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ") " +
           std::to_string(int(r.width)) + "x" + std::to_string(int(r.height));
}

class PropStartPlaces : public ::testing::TestWithParam<Entry> {};

TEST_P(PropStartPlaces, NoPropStartsUnderAGuiButton) {
    const Entry e = GetParam();
    engine::LogCapture::SetEcho(false);
    // The flag is static and outlives the runtime of a single case, so it is set before the scene
    // loads and again at the end. Setting it first also covers a case that left early through a
    // failed ASSERT.
    App::_CanReload = false;
    engine::HeadlessOptions opts;
    opts.screenWidth = e.width;
    opts.screenHeight = 720;
    // Each case makes its own runtime because the screen size is passed in when it is constructed.
    engine::HeadlessRuntime rt(opts);
    engine::World& w = rt.GetWorld();
    engine::AudioModule::Of(w);
    ASSERT_TRUE(engine::SceneManager::Of(w).LoadSceneNow("Game"));
    rt.StepFrames(2);
    engine::SceneObject* menu = w.Find("Menu");
    ASSERT_NE(menu, nullptr);
    Intro* intro = menu->GetComponent<Intro>();
    ASSERT_NE(intro, nullptr);
    intro->LoadLevel(e.floor, e.right);
    engine::SceneObject* house = w.Find("House");
    // The limit of 300 turns a level that never opens into a failure instead of an endless wait.
    ASSERT_TRUE(rt.StepUntil([&] { return house->ActiveInHierarchy(); }, 300));
    rt.StepSeconds(1.5f); // the fade and any settling

    std::vector<std::pair<std::string, engine::Rect>> buttons;
    for (const char* path : kButtons) {
        engine::SceneObject* b = w.Find(path);
        ASSERT_NE(b, nullptr) << path;
        // The rectangles are taken after the fade, when the GUI has its final layout for this
        // screen width.
        buttons.emplace_back(path, engine::RectTransform::Of(b)->ScreenRect());
    }
    engine::Camera* cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    const std::string propsPath = "House/Floor" + std::to_string(e.floor) + "/Props";
    engine::SceneObject* props = w.Find(propsPath);
    ASSERT_NE(props, nullptr);
    const std::vector<engine::SpriteRenderer*> sprites =
        props->GetComponentsInChildren<engine::SpriteRenderer>();
    // Without any sprites the loop below would pass while checking nothing.
    ASSERT_FALSE(sprites.empty());
    for (engine::SpriteRenderer* sr : sprites) {
        const engine::Bounds b = sr->GetBounds();
        // Two opposite corners of the bounds are enough for the screen rectangle as long as the
        // camera is not rolled, since lo then stays left of and below hi. The whole box counts,
        // including transparent edges, so a prop can fail although its visible part misses the
        // button.
        const glm::vec3 lo = cam->WorldToScreenPoint(b.Min());
        const glm::vec3 hi = cam->WorldToScreenPoint(b.Max());
        const engine::Rect r{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
        for (const auto& [path, button] : buttons)
            EXPECT_FALSE(Overlap(r, button)) << sr->Owner()->Path() << " at " << Describe(r) << " lies under "
                                             << path << " at " << Describe(button);
    }
    App::_CanReload = false;
}

// Two widths, four floors and two sides make 16 cases. A new floor needs the bound of the loop
// raised.
std::vector<Entry> Entries() {
    std::vector<Entry> out;
    for (int width : {1280, 960})
        for (int floor = 0; floor < 4; ++floor)
            for (bool right : {false, true})
                out.push_back({width, floor, right});
    return out;
}

INSTANTIATE_TEST_SUITE_P(House, PropStartPlaces, ::testing::ValuesIn(Entries()),
                         [](const ::testing::TestParamInfo<Entry>& info) {
                             // Test names have to be unique, so all three fields go in: width 960,
                             // floor 2 from the right becomes FourThirdsFloor2Right. Any width
                             // other than 960 is called SixteenNinths, so a third width needs a
                             // name of its own here.
                             const Entry& e = info.param;
                             return (e.width == 960 ? std::string("FourThirds")
                                                    : std::string("SixteenNinths")) +
                                    "Floor" + std::to_string(e.floor) + (e.right ? "Right" : "Left");
                         });

} // namespace
} // namespace kivo
