/*
 * Drives the UI through a whole world: tests queue raw touches, step frames, and then read clicks,
 * rectangles, text or pixels. The base fixture owns a world with one canvas on a screen 700 pixels
 * high, where canvas units equal pixels, and derived fixtures add a scroll area, an input field or
 * a headless drawing device. Touches take effect in the next Frame call, while text, backspace and
 * wheel input go straight to the UI module. Canvas y grows upwards and pixel y downwards, so the
 * drawing tests convert between them.
 */
#include "engine/ui/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/gfx.h"
#include "engine/render/render_module.h"
#include "engine/render/sprite.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// Records what the world side of the frame sees of finger 0.
class OverUiProbe : public Component {
public:
    // The touch count and the two flags are kept apart because a touch taken by the UI is still
    // listed for the world; world code has to look at the flag.
    int touches = 0;
    bool fingerOverUi = false;
    bool pointerOverUi = false;

protected:
    // Runs as an ordinary component update, so it sees the input state that game code would see in
    // the same frame.
    void Update() override {
        touches = Input::TouchCount();
        fingerOverUi = Input::IsPointerOverUI(0);
        pointerOverUi = Input::IsPointerOverUI();
    }
};

class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        LogCapture::SetEcho(false);
        LogCapture::Clear();
        // 700 pixels high: one canvas unit is one pixel, so positions read plainly.
        SetScreen(1400, 700);
        m_CanvasObject = m_World.CreateObject("Canvas");
        m_Canvas = m_CanvasObject->AddComponent<Canvas>();
        RectTransform::Of(m_CanvasObject);
    }
    void TearDown() override { LogCapture::Clear(); }

    // Writes the size into the world's input state, from which the canvas scale follows at once;
    // no frame is needed before reading rectangles.
    void SetScreen(int width, int height) {
        m_World.GetInput().screenWidth = width;
        m_World.GetInput().screenHeight = height;
    }

    /// An element anchored at `anchor` of its parent with its pivot at `pivot`.
    SceneObject* Box(const char* name, SceneObject* parent, glm::vec2 pos, glm::vec2 size,
                     glm::vec2 anchor = {0, 0}, glm::vec2 pivot = {0, 0}) {
        // A null parent means the canvas. Both anchors get the same point, so the size delta is
        // the plain size of the box and does not depend on the parent's size.
        SceneObject* o = m_World.CreateObject(name, parent ? parent : m_CanvasObject);
        RectTransform* rt = RectTransform::Of(o);
        rt->SetAnchors(anchor, anchor);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return o;
    }
    /// A box with an image that catches pointers, and a button.
    Button* MakeButton(const char* name, glm::vec2 pos, glm::vec2 size, SceneObject* parent = nullptr) {
        SceneObject* o = Box(name, parent, pos, size);
        // The image is what the pointer hits; the button on the same object then handles the
        // press.
        o->AddComponent<UIImage>();
        return o->AddComponent<Button>();
    }

    // Down, Move and Up just queue an event for the tracker. Nothing is routed until the next
    // Frame call, so several fingers can be put into one frame.
    void Down(int finger, glm::vec2 p) { m_World.GetInput().tracker.Push({RawTouchEvent::Down, finger, p}); }
    void Move(int finger, glm::vec2 p) { m_World.GetInput().tracker.Push({RawTouchEvent::Move, finger, p}); }
    void Up(int finger, glm::vec2 p) { m_World.GetInput().tracker.Push({RawTouchEvent::Up, finger, p}); }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            m_World.Step(kFrame);
    }
    // Press and release go into separate frames, so the UI sees a pressed state before the click.
    // The click has been delivered when this returns.
    void Tap(glm::vec2 p) {
        Down(0, p);
        Frame();
        Up(0, p);
        Frame();
    }
    UIModule& Ui() { return UIModule::Of(m_World); }

    World m_World;
    SceneObject* m_CanvasObject = nullptr;
    Canvas* m_Canvas = nullptr;
};

::testing::AssertionResult RectNear(const Rect& got, const Rect& want, float tol = 0.01f) {
    // Returns an AssertionResult and not a bool, so a failed check prints both rectangles.
    if (std::abs(got.x - want.x) <= tol && std::abs(got.y - want.y) <= tol &&
        std::abs(got.width - want.width) <= tol && std::abs(got.height - want.height) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << got.x << ", " << got.y << ", " << got.width << ", " << got.height << ") want ("
           << want.x << ", " << want.y << ", " << want.width << ", " << want.height << ")";
}

// ---- rect transforms and canvas ------------------------------------------------------------------

TEST_F(UITest, CanvasScalesTheReferenceHeightToTheScreen) {
    struct Case {
        int w, h;
        float scale;
    };
    // The height decides the scale and the width follows. At 1280 x 720 the scale is 720 / 700 =
    // 1.0286, so the canvas is 1244.4 units wide and still 700 high.
    for (const Case& c :
         {Case{1400, 700, 1.0f}, Case{1280, 720, 720 / 700.0f}, Case{2048, 1536, 1536 / 700.0f}}) {
        SetScreen(c.w, c.h);
        EXPECT_FLOAT_EQ(m_Canvas->ScaleFactor(), c.scale) << c.w << "x" << c.h;
        const Rect r = RectTransform::Of(m_CanvasObject)->GetRect();
        EXPECT_FLOAT_EQ(r.height, 700.0f);
        EXPECT_NEAR(r.width, c.w / c.scale, 1e-3);
    }
}

TEST_F(UITest, RectTransformAnchorsStretchAndPivotAtTwoScreenSizes) {
    struct Case {
        const char* what;
        glm::vec2 anchorMin, anchorMax, pivot, pos, size;
        // Expected canvas rect as a function of the canvas width (the height is always 700).
        Rect (*want)(float w);
    };
    // On each axis the size is the anchor span times the parent's size plus the size delta, and
    // the lower left corner is anchor point + position - pivot * size. For the upper right corner
    // case that is x = w - 10 - 100 = w - 110 and y = 700 - 20 - 50 = 630.
    const Case cases[] = {
        {"upper right corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -20},
         {100, 50},
         [](float w) {
             return Rect{w - 110, 630, 100, 50};
         }},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-40, -40},
         [](float w) {
             return Rect{20, 20, w - 40, 660};
         }},
        {"centre, pivot lower left",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {80, 60},
         [](float w) {
             return Rect{w / 2, 350, 80, 60};
         }},
        {"bottom strip",
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 5},
         {0, 80},
         [](float w) {
             return Rect{0, 5, w, 80};
         }},
        {"right edge, pivot middle",
         {1, 0.5f},
         {1, 0.5f},
         {0.5f, 0.5f},
         {-80, 216},
         {120, 100},
         [](float w) {
             return Rect{w - 140, 516, 120, 100};
         }},
    };
    for (const Case& c : cases) {
        SceneObject* o = m_World.CreateObject(c.what, m_CanvasObject);
        RectTransform* rt = RectTransform::Of(o);
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.size);
        rt->SetAnchoredPosition(c.pos);
        // The second screen has a scale of 768 / 700 = 1.0971 and a canvas 933.3 units wide, so
        // elements tied to the right edge or stretched have to move without being written again.
        for (glm::ivec2 screen : {glm::ivec2(1400, 700), glm::ivec2(1024, 768)}) {
            SetScreen(screen.x, screen.y);
            const float scale = screen.y / 700.0f;
            const float w = screen.x / scale;
            EXPECT_TRUE(RectNear(rt->CanvasRect(), c.want(w)))
                << c.what << " at " << screen.x << "x" << screen.y;
            const Rect px = rt->ScreenRect(), want = c.want(w);
            EXPECT_TRUE(RectNear(
                px, {want.x * scale, want.y * scale, want.width * scale, want.height * scale}, 0.05f))
                << c.what;
            EXPECT_EQ(rt->AnchoredPosition(), c.pos) << c.what << ": a resize keeps the anchored position";
        }
        SetScreen(1400, 700);
    }
}

TEST_F(UITest, NestedRectsFollowTheirParentAndItsScale) {
    SceneObject* panel = Box("Panel", nullptr, {100, 100}, {400, 300});
    // The parent's upper right corner is (500, 400). The child's pivot, its own upper right
    // corner, lies 10 units inside at (490, 390), which puts its lower left corner at (440, 370).
    SceneObject* child = Box("Child", panel, {-10, -10}, {50, 20}, {1, 1}, {1, 1});
    EXPECT_TRUE(RectNear(RectTransform::Of(child)->CanvasRect(), {440, 370, 50, 20}));
    // A scale tween on the panel scales about the panel's pivot (its lower-left corner here).
    panel->SetLocalScale({2, 2, 1});
    // The child's corner was (340, 270) away from the panel's pivot; that distance and the child's
    // size both double.
    EXPECT_TRUE(RectNear(RectTransform::Of(child)->CanvasRect(), {100 + 2 * 340, 100 + 2 * 270, 100, 40}));
}

TEST_F(UITest, LocalPositionMovesAreReadBackAsAnchoredPosition) {
    SceneObject* o = Box("Up", nullptr, {-80, 216}, {100, 100}, {1, 0}, {0.5f, 0.5f});
    RectTransform* rt = RectTransform::Of(o);
    const glm::vec3 lp = o->LocalPosition();
    // A local-position tween moves the object; the anchored position follows.
    o->SetLocalPosition(lp + glm::vec3(160, 0, 0));
    // The local move of 160 turns -80 into 80, so the position is one state with two views, not
    // two stored values that may drift apart.
    EXPECT_EQ(rt->AnchoredPosition(), glm::vec2(80, 216));
    // And an anchored-position write moves the local position at once.
    rt->SetAnchoredPosition3D({-80, 588, 0});
    EXPECT_FLOAT_EQ(o->LocalPosition().y - lp.y, 588 - 216);
    EXPECT_EQ(rt->AnchoredPosition3D(), glm::vec3(-80, 588, 0));
}

// ---- pointer routing -----------------------------------------------------------------------------

TEST_F(UITest, ButtonUnderThePointerIsClickedAndTakesTheTouchFromTheWorld) {
    Button* b = MakeButton("Home", {100, 100}, {80, 80});
    int clicks = 0;
    b->OnClick().AddListener([&] { ++clicks; });
    auto* probe = m_World.CreateObject("World")->AddComponent<OverUiProbe>();

    // The button covers 100 to 180 on both axes, so this press lands in its middle.
    Down(0, {140, 140});
    Frame();
    EXPECT_EQ(probe->touches, 1) << "the touch is still listed";
    EXPECT_TRUE(probe->fingerOverUi);
    EXPECT_TRUE(probe->pointerOverUi);
    EXPECT_TRUE(b->IsPressed());
    Up(0, {140, 140});
    Frame();
    EXPECT_EQ(clicks, 1);
    // The flag has to last through the frame of the release, or world code that reacts to a touch
    // ending would act on a tap meant for the button.
    EXPECT_TRUE(probe->fingerOverUi) << "the ending frame is the UI's too";
    EXPECT_FALSE(b->IsPressed());

    Down(0, {700, 500}); // empty screen: the world's
    Frame();
    EXPECT_FALSE(probe->fingerOverUi);
    EXPECT_FALSE(probe->pointerOverUi);
    Up(0, {700, 500});
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UITest, PressThatLeavesTheButtonGetsNoClickButStaysTheUisTouch) {
    Button* b = MakeButton("B", {100, 100}, {80, 80});
    int clicks = 0, ups = 0;
    b->OnClick().AddListener([&] { ++clicks; });
    b->Owner()->AddComponent<EventTrigger>()->AddEntry(EventTriggerType::PointerUp, [&] { ++ups; });
    auto* probe = m_World.CreateObject("World")->AddComponent<OverUiProbe>();
    Down(0, {140, 140});
    Frame();
    // The finger leaves the button while still down. The button's object keeps the press and gets
    // PointerUp, but a click also needs the release to be over it.
    Move(0, {600, 400});
    Frame();
    EXPECT_TRUE(probe->fingerOverUi) << "a touch that began on the UI is the UI's for its whole life";
    Up(0, {600, 400});
    Frame();
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(UITest, TopMostElementWins) {
    Button* below = MakeButton("Below", {100, 100}, {200, 200});
    Button* above = MakeButton("Above", {150, 150}, {200, 200}); // later sibling: drawn on top
    std::vector<std::string> got;
    below->OnClick().AddListener([&] { got.push_back("below"); });
    above->OnClick().AddListener([&] { got.push_back("above"); });
    // The two boxes overlap from 150 to 300, so this point is inside both, while (120, 120) is in
    // the lower one alone.
    Tap({200, 200}); // both
    Tap({120, 120}); // only the lower one
    // A canvas of a higher sorting order is above, whenever it was made.
    SceneObject* top = m_World.CreateObject("Popup");
    top->AddComponent<Canvas>()->SetSortingOrder(5);
    m_Canvas->SetSortingOrder(1);
    SceneObject* cover = m_World.CreateObject("Cover", top);
    RectTransform::Of(cover)->Stretch();
    cover->AddComponent<UIImage>()->SetColor(Color::Clear()); // invisible, still catches pointers
    // Adds nothing to the list: the full-screen cover takes the tap, and a tap taken by an element
    // without a handler does not fall through to the canvas below.
    Tap({200, 200});
    EXPECT_EQ(got, (std::vector<std::string>{"above", "below"}));
    EXPECT_EQ(Ui().Raycast({200, 200}), cover);
}

TEST_F(UITest, PointerDownAndUpHandlersRunInTheOrderAppended) {
    Button* b = MakeButton("Up", {100, 100}, {80, 80});
    auto* trigger = b->Owner()->AddComponent<EventTrigger>();
    std::vector<std::string> log;
    b->OnClick().AddListener([&] { log.push_back("click"); });
    // The up entry is added between the two down entries, so the log shows that order holds among
    // the handlers of one event type, and that PointerUp runs before the click.
    trigger->AddEntry(EventTriggerType::PointerDown, [&] { log.push_back("down sound"); });
    trigger->AddEntry(EventTriggerType::PointerUp, [&](const PointerEventData& d) {
        EXPECT_EQ(d.position, glm::vec2(150, 150));
        log.push_back("up scale");
    });
    trigger->AddEntry(EventTriggerType::PointerDown, [&] { log.push_back("down scale"); });
    Down(0, {140, 140});
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"down sound", "down scale"}));
    Up(0, {150, 150});
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"down sound", "down scale", "up scale", "click"}));
}

TEST_F(UITest, EventTriggerAloneHoldsThePressAndHandlesAChildsHit) {
    // "Levels/Floor1": a picture child inside an entry with only a handler list.
    SceneObject* entry = Box("Floor1", nullptr, {100, 100}, {100, 100});
    auto* trigger = entry->AddComponent<EventTrigger>();
    // The picture has the image and so takes the hit, but it has no handler. The event goes up to
    // the parent, which has a handler list and no image.
    SceneObject* picture = Box("Picture", entry, {0, 0}, {100, 100});
    picture->AddComponent<UIImage>();
    int ups = 0;
    trigger->AddEntry(EventTriggerType::PointerUp, [&] { ++ups; });
    Tap({150, 150});
    EXPECT_EQ(ups, 1);
}

TEST_F(UITest, RemoveAllListenersInsideAClickLeavesNoneForTheNextClick) {
    Button* home = MakeButton("Home", {100, 100}, {80, 80});
    int menu = 0, other = 0;
    auto addHome = [&] {
        // The listener removes itself along with the others while the event is being raised, so
        // the event must not walk the live list.
        home->OnClick().AddListener([&] {
            home->OnClick().RemoveAllListeners(); // one click starts one return to the menu
            ++menu;
        });
    };
    addHome();
    home->OnClick().AddListener([&] { ++other; });
    Tap({140, 140});
    EXPECT_EQ(menu, 1);
    // The second listener was already removed when its turn came. It still runs, because the set
    // of listeners is fixed when the click begins.
    EXPECT_EQ(other, 1) << "the click that removes runs the listeners it began with";
    Tap({140, 140});
    EXPECT_EQ(menu, 1);
    EXPECT_EQ(home->OnClick().ListenerCount(), 0);
    addHome();
    Tap({140, 140});
    EXPECT_EQ(menu, 2);

    // The id returned by AddListener is good for one removal; a second attempt reports false.
    const int id = home->OnClick().AddListener([&] { ++other; });
    EXPECT_TRUE(home->OnClick().RemoveListener(id));
    EXPECT_FALSE(home->OnClick().RemoveListener(id));
}

TEST_F(UITest, LockedButtonsAndPassThroughGroupsDoNotClick) {
    Button* b = MakeButton("B", {100, 100}, {80, 80});
    int clicks = 0;
    b->OnClick().AddListener([&] { ++clicks; });
    auto* group = m_CanvasObject->AddComponent<CanvasGroup>();

    // Two separate locks: the button's own flag and that of a group on the canvas above it. Either
    // one stops the click, so the first is released before the second is tried.
    b->SetInteractable(false);
    Tap({140, 140});
    b->SetInteractable(true);
    group->SetInteractable(false);
    Tap({140, 140});
    EXPECT_EQ(clicks, 0);

    group->SetInteractable(true);
    // Different from the interactable flag: with this off, the pointer does not hit the branch at
    // all and the touch belongs to the world.
    group->SetBlocksRaycasts(false);
    auto* probe = m_World.CreateObject("World")->AddComponent<OverUiProbe>();
    Down(0, {140, 140});
    Frame();
    EXPECT_FALSE(probe->fingerOverUi) << "a group that does not block lets the touch through";
    Up(0, {140, 140});
    Frame();
    EXPECT_EQ(clicks, 0);
    group->SetBlocksRaycasts(true);
    Tap({140, 140});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UITest, EachFingerIsRoutedOnItsOwn) {
    Button* left = MakeButton("L", {100, 100}, {80, 80});
    Button* right = MakeButton("R", {400, 100}, {80, 80});
    int l = 0, r = 0;
    left->OnClick().AddListener([&] { ++l; });
    right->OnClick().AddListener([&] { ++r; });
    Down(0, {140, 140});
    Down(1, {440, 140});
    Frame();
    // Lifting the second finger clicks its own button and must leave the first button pressed, so
    // press state is kept per finger.
    Up(1, {440, 140});
    Frame();
    EXPECT_EQ(r, 1);
    EXPECT_EQ(l, 0);
    EXPECT_TRUE(left->IsPressed());
    Up(0, {140, 140});
    Frame();
    EXPECT_EQ(l, 1);
}

TEST_F(UITest, ClickThatClearsTheSceneEndsTheFramesRoutingSafely) {
    // "Reload": the click loads the scene anew while the second finger is still to be routed.
    Button* reload = MakeButton("Reload", {100, 100}, {80, 80});
    Button* other = MakeButton("Other", {400, 100}, {80, 80});
    int others = 0;
    // Destroys the button, its canvas and this listener's owner in the middle of routing. The
    // release of finger 1 is queued in the same frame and must find no button to click. The
    // fixture's canvas pointers must not be used after this.
    reload->OnClick().AddListener([&] { m_World.Clear(); });
    other->OnClick().AddListener([&] { ++others; });
    Down(0, {140, 140});
    Down(1, {440, 140});
    Frame();
    Up(0, {140, 140});
    Up(1, {440, 140});
    Frame();
    EXPECT_EQ(m_World.RootCount(), 0);
    EXPECT_EQ(others, 0);
    Frame(2);
    EXPECT_FALSE(m_World.GetInput().pointerOverUI);
}

// ---- layout --------------------------------------------------------------------------------------

TEST_F(UITest, GridLaysOutActiveChildrenInRowsOfTheColumnCount) {
    SceneObject* panel = Box("Grid", nullptr, {100, 100}, {400, 300});
    auto* grid = panel->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({100, 50});
    grid->SetSpacing({10, 5});
    grid->Padding().left = 4;
    grid->Padding().top = 6;
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    grid->SetConstraintCount(2);
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(RectTransform::Of(m_World.CreateObject("Cell", panel)));
    cells[2]->Owner()->SetActive(false);
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(panel));
    // The panel's top is at y = 400. The first cell starts 4 units from the left, at x = 104, with
    // its lower edge at 400 - 6 - 50 = 344. A column step is 110 and a row step 55, which gives x
    // = 214 and y = 289.
    EXPECT_TRUE(RectNear(cells[0]->CanvasRect(), {104, 344, 100, 50}));
    EXPECT_TRUE(RectNear(cells[1]->CanvasRect(), {214, 344, 100, 50}));
    EXPECT_TRUE(RectNear(cells[3]->CanvasRect(), {104, 289, 100, 50})) << "the inactive cell takes no place";
    EXPECT_TRUE(RectNear(cells[4]->CanvasRect(), {214, 289, 100, 50}));

    // Flexible: as many columns as fit the width.
    grid->SetConstraint(GridLayoutGroup::Constraint::Flexible);
    // Padding leaves 396 units: three columns need 3 * 100 + 2 * 10 = 320, four would need 430. In
    // a width of 50 not even one cell fits, and the result is still 1.
    EXPECT_EQ(grid->Columns(4, 400), 3);
    EXPECT_EQ(grid->Columns(4, 50), 1);
    // The per-frame pass lays out too, and centres the block when asked.
    grid->SetChildAlignment(TextAnchor::UpperCenter);
    Frame();
    // The block of three columns is 320 wide, so the 76 spare units are split and the first cell
    // starts at 104 + 38 = 142.
    EXPECT_TRUE(RectNear(cells[0]->CanvasRect(), {100 + 4 + (396 - 320) / 2.0f, 344, 100, 50}));
}

TEST_F(UITest, ColumnOfTextsSizedByAFitterSumsTheirHeights) {
    // Anchor and pivot are both the upper left corner, so the top stays at y = 700 and the box
    // grows downwards. The height of 10 is a dummy that the fitter replaces.
    SceneObject* content = Box("SlideContent", nullptr, {0, 0}, {300, 10}, {0, 1}, {0, 1});
    auto* column = content->AddComponent<VerticalLayoutGroup>();
    column->SetSpacing(10);
    column->SetChildControlHeight(true);
    column->SetChildControlWidth(true);
    column->SetChildForceExpandWidth(true);
    content->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    std::vector<Text*> texts;
    for (const char* s :
         {"One line", "A paragraph long enough to wrap over several lines in three hundred units",
          "<b>Bold</b> line"}) {
        Text* t = m_World.CreateObject("Text", content)->AddComponent<Text>();
        t->SetText(s);
        t->SetFontSize(20);
        texts.push_back(t);
    }
    // One call has to settle everything: the texts need their width of 300 before their wrapped
    // height is known, and the fitter needs those heights.
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(content));
    float sum = 20; // two gaps
    for (Text* t : texts)
        sum += t->PreferredHeightForWidth(300);
    // Makes sure that the long text really wraps; if each text had one line, the sum would say
    // little about width-dependent heights.
    EXPECT_GT(texts[1]->PreferredHeightForWidth(300), 2 * texts[0]->PreferredHeightForWidth(300));
    EXPECT_NEAR(RectTransform::Of(content)->Size().y, sum, 0.01);
    const Rect last = RectTransform::Of(texts[2]->Owner())->CanvasRect();
    EXPECT_NEAR(last.yMin(), 700 - sum, 0.01) << "stacked from the top down";
    EXPECT_NEAR(last.width, 300, 0.01);
}

// ---- scroll area ---------------------------------------------------------------------------------

class UIScrollTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        SceneObject* view = Box("Scroll View", nullptr, {100, 100}, {200, 100});
        view->AddComponent<UIImage>();
        m_Scroll = view->AddComponent<ScrollRect>();
        SceneObject* content = m_World.CreateObject("Content", view);
        m_Content = RectTransform::Of(content);
        // Content spans the view's width and hangs from its top edge. It is 300 high in a view of
        // 100, so the anchored y runs from 0 (top shown) to 200 (bottom shown).
        m_Content->SetAnchors({0, 1}, {1, 1});
        m_Content->SetPivot({0.5f, 1});
        m_Content->SetSizeDelta({0, 300});
        m_Scroll->SetContent(m_Content);
        m_Scroll->SetHorizontal(false);
    }
    /// Drags from y0 to y1 in steps, the first step starting the drag.
    void Drag(float y0, float y1, int steps) {
        // The finger stays at x = 200, inside the view, and y0 must lie between 100 and 200 for
        // the press to land on it. The finger is still down on return, so the caller has to send
        // the Up.
        Down(0, {200, y0});
        Frame();
        Move(0, {200, y0 + (y1 > y0 ? 20.0f : -20.0f)}); // past the drag threshold
        Frame();
        // Content moves with the finger from this point on; the 20 units spent on passing the
        // threshold are not added.
        const float start = y0 + (y1 > y0 ? 20.0f : -20.0f);
        for (int i = 1; i <= steps; ++i) {
            Move(0, {200, start + (y1 - start) * i / steps});
            Frame();
        }
    }
    float Y() { return m_Content->AnchoredPosition().y; }
    ScrollRect* m_Scroll = nullptr;
    RectTransform* m_Content = nullptr;
};

TEST_F(UIScrollTest, ClampedStopsAtTheEnds) {
    m_Scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    m_Scroll->SetInertia(false);
    // The drag counts from 140 to 520, which is 380 units against a range of 200. The normalized
    // position is 0 at the bottom and 1 at the top.
    Drag(120, 520, 4); // far beyond the bottom end
    EXPECT_FLOAT_EQ(Y(), 200);
    EXPECT_FLOAT_EQ(m_Scroll->VerticalNormalizedPosition(), 0);
    Up(0, {200, 520});
    Frame();
    Drag(180, -300, 4);
    EXPECT_FLOAT_EQ(Y(), 0);
    EXPECT_FLOAT_EQ(m_Scroll->VerticalNormalizedPosition(), 1);
    Up(0, {200, -300});
    Frame();
    m_Scroll->SetVerticalNormalizedPosition(0.25f);
    // 0.25 up from the bottom of a 200 unit range is (1 - 0.25) * 200 = 150.
    EXPECT_FLOAT_EQ(Y(), 150);
}

TEST_F(UIScrollTest, ElasticGivesLessThanThePullAndSpringsBack) {
    Drag(150, 70, 1); // the drag starts at 130, then pulls the top edge down by 60
    const float pulled = Y();
    // The pull of 60 is damped in relation to the view's height of 100, so the content follows in
    // the finger's direction but by less than 60.
    EXPECT_NEAR(pulled, -RubberDelta(60, 100), 0.01);
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -60);
    Up(0, {200, 70});
    Frame(60);
    EXPECT_NEAR(Y(), 0, 0.5);
    // The spring has to settle at exactly zero speed, not creep on for ever.
    EXPECT_EQ(m_Scroll->Velocity(), glm::vec2(0));
}

TEST_F(UIScrollTest, ReleaseAfterAFlingGlidesThenStops) {
    // Gives a range of 1900 units, so the glide ends by slowing down and not by running into the
    // bottom end.
    m_Content->SetSizeDelta({0, 2000});
    Drag(110, 190, 4); // 20 units a frame upwards
    const float released = Y();
    Up(0, {200, 190});
    Frame(10);
    EXPECT_GT(Y(), released + 20) << "glides on after release";
    // Ten seconds are ample for the glide to die out. The exact comparison after ten further
    // frames shows that the content rests and is not just slow.
    Frame(600);
    const float rest = Y();
    Frame(10);
    EXPECT_EQ(Y(), rest);
    EXPECT_EQ(m_Scroll->Velocity(), glm::vec2(0));
}

TEST_F(UIScrollTest, DragOverAButtonScrollsInsteadOfClicking) {
    Button* item = MakeButton("Item", {10, -50}, {100, 40}, m_Content->Owner());
    // Re-anchored to the content's upper left corner with the anchored position kept, the item
    // covers x 110 to 210 and y 150 to 190.
    RectTransform::Of(item->Owner())->SetAnchors({0, 1}, {0, 1});
    int clicks = 0;
    item->OnClick().AddListener([&] { ++clicks; });
    Tap({150, 170});
    EXPECT_EQ(clicks, 1);
    // The press begins on the item at (200, 170). Once past the threshold it becomes a scroll of
    // 230 - 190 = 40 units, and the item loses its press although it rides up with the finger.
    Drag(170, 230, 3);
    Up(0, {200, 230});
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(item->IsPressed());
    EXPECT_GT(Y(), 30);
}

TEST_F(UIScrollTest, WheelScrollsTheAreaUnderThePointer) {
    // Wheel input bypasses the touch queue and acts at once. The result tells whether a scroll
    // area was under the point, so that the caller can use the wheel for something else.
    EXPECT_TRUE(Ui().SubmitScroll({200, 150}, {0, -2}));
    EXPECT_FLOAT_EQ(Y(), 2 * m_Scroll->ScrollSensitivity());
    EXPECT_FALSE(Ui().SubmitScroll({900, 600}, {0, -2}));
}

// ---- text input ----------------------------------------------------------------------------------

class UIInputTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        SceneObject* o = Box("InputSubscribe", nullptr, {100, 100}, {300, 40});
        o->AddComponent<UIImage>();
        m_Field = o->AddComponent<InputField>();
        m_Label = m_World.CreateObject("Text", o)->AddComponent<Text>();
        m_Placeholder = m_World.CreateObject("Placeholder", o)->AddComponent<Text>();
        m_Placeholder->SetText("E-mail");
        m_Field->SetTextComponent(m_Label);
        m_Field->SetPlaceholder(m_Placeholder);
        // Both listeners keep a copy of each reported text, so tests can check how often the
        // events fire as well as what they carry.
        m_Field->OnValueChanged().AddListener([&](const std::string& s) { m_Changes.push_back(s); });
        m_Field->OnEndEdit().AddListener([&](const std::string& s) { m_Ended.push_back(s); });
    }
    InputField* m_Field = nullptr;
    Text* m_Label = nullptr;
    Text* m_Placeholder = nullptr;
    std::vector<std::string> m_Changes, m_Ended;
};

TEST_F(UIInputTest, FocusedFieldReceivesTypedTextUntilThePointerGoesElsewhere) {
    // Without a focused field the text is dropped, not stored for the next one; the count of three
    // changes below would show it.
    Ui().SubmitText("ignored");
    EXPECT_EQ(m_Field->GetText(), "");
    Tap({200, 120});
    ASSERT_TRUE(m_Field->IsFocused());
    EXPECT_EQ(Ui().FocusedField(), m_Field);

    Ui().SubmitText("kid@");
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // SDL delivers typed text as a null-terminated UTF-8 string in a fixed array of 32 bytes, so
    // the sample has to stay short.
    std::strcpy(e.text.text, "home.example");
    EXPECT_TRUE(Ui().HandleSdlEvent(e));
    EXPECT_EQ(m_Field->GetText(), "kid@home.example");
    EXPECT_EQ(m_Label->GetText(), "kid@home.example");
    EXPECT_FALSE(m_Placeholder->Enabled());
    Ui().SubmitBackspace();
    EXPECT_EQ(m_Field->GetText(), "kid@home.exampl");
    // Two insertions and one backspace. Each submitted piece of text counts as one change, however
    // many characters it has.
    EXPECT_EQ(m_Changes.size(), 3u);

    // A press outside takes the focus away, and that ends the edit: the end event comes once, with
    // the final text.
    Tap({900, 600}); // elsewhere
    EXPECT_FALSE(m_Field->IsFocused());
    EXPECT_EQ(m_Ended, (std::vector<std::string>{"kid@home.exampl"}));
    Ui().SubmitText("x");
    EXPECT_EQ(m_Field->GetText(), "kid@home.exampl");
}

TEST_F(UIInputTest, ContentTypeAndLimitFilterWhatIsTyped) {
    struct Case {
        InputField::ContentType type;
        int limit;
        const char* typed;
        const char* kept;
    };
    // A character that is not allowed is skipped and the rest is kept. A single-line field drops
    // the line break, an integer takes a minus sign only at the front, and an address takes one @
    // and no two dots in a row. The limit counts characters, not bytes: the two Chinese ones take
    // six bytes in UTF-8 and still leave room for two letters.
    const Case cases[] = {
        {InputField::ContentType::Standard, 0, "Hi there\n!", "Hi there!"},
        {InputField::ContentType::Standard, 4, "拖拽Hello", "拖拽He"},
        {InputField::ContentType::IntegerNumber, 0, "-12a3-4", "-1234"},
        {InputField::ContentType::EmailAddress, 0, "a b@c@d..e", "ab@cd.e"},
        {InputField::ContentType::EmailAddress, 0, "小明@x.cn", "@x.cn"},
    };
    for (const Case& c : cases) {
        // Cleared before the type and limit change, so the text of the previous case cannot use up
        // the new limit.
        m_Field->SetText("");
        m_Field->SetContentType(c.type);
        m_Field->SetCharacterLimit(c.limit);
        m_Field->ActivateInputField();
        Ui().SubmitText(c.typed);
        EXPECT_EQ(m_Field->GetText(), c.kept) << c.typed;
        m_Field->DeactivateInputField();
    }
    m_Field->SetContentType(InputField::ContentType::Standard);
    m_Field->SetCharacterLimit(0);
    m_Field->SetText("");
    m_Field->ActivateInputField();
    Ui().SubmitText("拖拽");
    // The last character is three bytes long; removing a single byte would leave broken UTF-8.
    Ui().SubmitBackspace();
    EXPECT_EQ(m_Field->GetText(), "拖") << "backspace removes a whole character";
    Ui().SubmitEnter();
    EXPECT_FALSE(m_Field->IsFocused());
}

// ---- drawing -------------------------------------------------------------------------------------

class UIDrawTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        ASSERT_TRUE(EnsureSdlInitialised(false));
        // The screen and the device have the same size, and the height stays 700, so canvas units
        // equal pixels.
        SetScreen(800, 700);
        m_Gfx = GfxDevice::CreateHeadless(800, 700);
        ASSERT_NE(m_Gfx, nullptr);
    }
    void Draw() {
        // The frame comes first so that queued touches and layout are worked in before the picture
        // is drawn. The UI is then drawn by hand, since no renderer has the device here.
        Frame();
        m_Gfx->SetClearColor({0, 0, 0, 255});
        m_Gfx->Clear();
        Ui().Draw(*m_Gfx);
    }
    /// Pixels brighter than the black background in a canvas rect (canvas units = pixels here).
    int Ink(const Rect& r, int channel = -1) {
        // Turns the rectangle upside down for the device: canvas y 500 with height 60 starts at
        // pixel row 700 - 560 = 140. This holds for a 700 pixel screen at scale 1.
        const SDL_Rect px{(int)r.x, 700 - (int)(r.y + r.height), (int)r.width, (int)r.height};
        const Image img = m_Gfx->ReadPixels(px);
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const SDL_Color c = img.At(x, y);
                // A channel of 0, 1 or 2 picks red, green or blue. The default of -1 takes the
                // brightest of the three, so text of whatever colour counts.
                const int v = channel == 0   ? c.r
                              : channel == 1 ? c.g
                              : channel == 2 ? c.b
                                             : std::max({c.r, c.g, c.b});
                // The threshold leaves out faint anti-aliased edge pixels, so tests compare counts
                // with loose lower bounds for text.
                if (v > 100) ++n;
            }
        return n;
    }
    Text* MakeText(const char* s, glm::vec2 pos, glm::vec2 size, int fontSize) {
        Text* t = Box("Text", nullptr, pos, size)->AddComponent<Text>();
        t->SetText(s);
        t->SetFontSize(fontSize);
        return t;
    }
    std::unique_ptr<GfxDevice> m_Gfx;
};

TEST_F(UIDrawTest, LatinAndCjkTextInkItsRect) {
    Text* t = MakeText("拖拽 Hello", {50, 500}, {400, 60}, 40);
    Draw();
    EXPECT_GT(Ink({50, 500, 80, 60}), 200) << "the two CJK glyphs come from the CJK font";
    EXPECT_GT(Ink({150, 500, 120, 60}), 200) << "Hello";
    EXPECT_EQ(Ink({0, 0, 800, 500}), 0) << "nothing outside the rect";
    EXPECT_EQ(t->LineCount(), 1);
    EXPECT_EQ(LogCapture::Count("not installed"), 0);
}

TEST_F(UIDrawTest, TextWrapsAlignsAndTruncatesInItsRect) {
    Text* t = MakeText("one two three four five six seven eight", {100, 300}, {200, 100}, 30);
    t->SetAlignment(TextAnchor::LowerRight);
    Draw();
    // Counts the lines that are laid out in the rect, so it has to be read again after a change of
    // overflow mode and another draw.
    const int lines = t->LineCount();
    EXPECT_GE(lines, 2);
    EXPECT_LE(lines, 3) << "lines that do not fit the height are dropped";
    EXPECT_GT(Ink({100, 300, 200, 100}), 300);
    // These two strips lie to the left and right of the rect; ink there would mean that wrapping
    // or right alignment let a line run out.
    EXPECT_EQ(Ink({0, 0, 100, 700}), 0);
    EXPECT_EQ(Ink({300, 0, 500, 700}), 0);
    t->SetVerticalOverflow(VerticalWrapMode::Overflow);
    Draw();
    EXPECT_GT(t->LineCount(), lines);

    // Best fit shrinks a long word to the rect.
    Text* fit = MakeText("Grown-ups", {100, 600}, {100, 40}, 40);
    fit->SetBestFit(true);
    fit->SetBestFitRange(8, 40);
    Draw();
    // The size found must be inside the given range and below the maximum, since the word is too
    // wide for 100 units at size 40.
    EXPECT_LT(fit->ResolvedFontSize(), 40);
    EXPECT_GE(fit->ResolvedFontSize(), 8);
    EXPECT_EQ(fit->LineCount(), 1);
}

TEST_F(UIDrawTest, BoldMarkupIsNotShownAndColourTagsColour) {
    Text* plain = MakeText("Bold", {0, 0}, {400, 50}, 30);
    Text* bold = MakeText("<b>Bold</b>", {0, 100}, {400, 50}, 30);
    Text* unknown = MakeText("<x>Bold", {0, 200}, {400, 50}, 30);
    EXPECT_GT(bold->PreferredWidth(), plain->PreferredWidth());
    // Bold glyphs are a little wider, but drawing the seven tag characters beside a four-letter
    // word would go far beyond 1.3 times.
    EXPECT_LT(bold->PreferredWidth(), plain->PreferredWidth() * 1.3f) << "the tags themselves are not drawn";
    EXPECT_GT(unknown->PreferredWidth(), plain->PreferredWidth() * 1.3f) << "unknown tags show as written";
    Text* red = MakeText("<color=#ff0000>Red</color> white", {0, 400}, {400, 50}, 30);
    Draw();
    EXPECT_GT(Ink({0, 400, 50, 50}, 0), 50);
    // Pure red text has no green at all, even at its blended edges over black, so the count can be
    // compared exactly with 0.
    EXPECT_EQ(Ink({0, 400, 50, 50}, 1), 0) << "the red word has no green";
    EXPECT_GT(Ink({70, 400, 100, 50}, 1), 50) << "the rest keeps the text colour";
    (void)red;
}

TEST_F(UIDrawTest, MissingFontIsReportedOnceByNameAndAnotherFontStandsIn) {
    Text* a = MakeText("Kivo", {50, 500}, {300, 60}, 40);
    Text* b = MakeText("House 房子", {50, 400}, {300, 60}, 40);
    a->SetFont("Kivo Missing Sans 7");
    b->SetFont("Kivo Missing Sans 7");
    Draw();
    Draw();
    EXPECT_EQ(LogCapture::Count("\"Kivo Missing Sans 7\" is not installed"), 1);
    EXPECT_GT(Ink({50, 500, 300, 60}), 200);
    EXPECT_GT(Ink({50, 400, 300, 60}), 200);
}

TEST_F(UIDrawTest, FilledImagesShowTheirFraction) {
    struct Case {
        UIImage::FillMethod method;
        int origin;
        float amount;
        Rect inked, empty; // canvas rects (the image is 100 x 100 at 100, 100)
    };
    // The sampled areas stay 2 pixels clear of the image's edges and of the fill border, so every
    // pixel is either full or empty. Vertical 0.3 fills up to y = 130: the inked area ends at 128
    // and the empty one starts at 132.
    const Case cases[] = {
        {UIImage::FillMethod::Horizontal, 0, 0.5f, {102, 102, 46, 96}, {152, 102, 46, 96}},
        {UIImage::FillMethod::Horizontal, 1, 0.5f, {152, 102, 46, 96}, {102, 102, 46, 96}},
        {UIImage::FillMethod::Vertical, 0, 0.3f, {102, 102, 96, 26}, {102, 132, 96, 66}},
        // From the top, clockwise: a quarter is the upper right quadrant.
        {UIImage::FillMethod::Radial360, 2, 0.25f, {152, 152, 46, 46}, {102, 102, 46, 96}},
    };
    UIImage* img = Box("Fill", nullptr, {100, 100}, {100, 100})->AddComponent<UIImage>();
    img->SetType(UIImage::Type::Filled);
    for (const Case& c : cases) {
        img->SetFillMethod(c.method);
        img->SetFillOrigin(c.origin);
        img->SetFillAmount(c.amount);
        Draw();
        // The image is plain white, so each pixel of the inked area has to count: 46 * 96 = 4416
        // in the first case.
        EXPECT_EQ(Ink(c.inked), (int)(c.inked.width * c.inked.height)) << (int)c.method << " " << c.origin;
        EXPECT_EQ(Ink(c.empty), 0) << (int)c.method << " " << c.origin;
    }
}

TEST_F(UIDrawTest, MaskClipsDrawingAndPointersOfItsChildren) {
    SceneObject* view = Box("View", nullptr, {100, 100}, {100, 100});
    view->AddComponent<RectMask2D>();
    // Covers x 150 to 350, while the mask ends at 200, so a strip of 50 by 50 stays visible.
    SceneObject* inner = Box("Inner", view, {50, 0}, {200, 50});
    inner->AddComponent<UIImage>();
    Draw();
    EXPECT_EQ(Ink({150, 100, 50, 50}), 50 * 50);
    EXPECT_EQ(Ink({200, 100, 100, 50}), 0);
    EXPECT_EQ(Ui().Raycast({175, 125}), inner);
    // The point is inside the child's own rect but outside the mask, so pointers are cut in the
    // same way as pixels.
    EXPECT_EQ(Ui().Raycast({250, 125}), nullptr);
}

TEST_F(UIDrawTest, CanvasGroupAlphaFadesItsBranch) {
    SceneObject* panel = Box("Panel", nullptr, {100, 100}, {100, 100});
    panel->AddComponent<UIImage>();
    auto* group = panel->AddComponent<CanvasGroup>();
    group->SetAlpha(0.5f);
    Draw();
    const SDL_Color c = m_Gfx->ReadPixels(SDL_Rect{150, 550, 1, 1}).At(0, 0);
    // White at half alpha over black gives 127.5; the tolerance covers either rounding.
    EXPECT_NEAR(c.r, 128, 2);
}

TEST_F(UIDrawTest, PressedAndLockedButtonsAreTinted) {
    Button* b = MakeButton("B", {100, 100}, {80, 80});
    // Pixel row 560 is canvas y 140, the middle of the button. Its image is white, so the pixel
    // shows the tint itself.
    auto red = [&] { return (int)m_Gfx->ReadPixels(SDL_Rect{140, 560, 1, 1}).At(0, 0).r; };
    Draw();
    EXPECT_EQ(red(), 255);
    Down(0, {140, 140});
    // Draw steps a frame before it draws, so the queued press is already routed and the tint shows
    // in this same picture.
    Draw();
    EXPECT_NEAR(red(), 200, 2);
    Up(0, {140, 140});
    Draw();
    EXPECT_EQ(red(), 255);
    b->SetInteractable(false);
    Draw();
    EXPECT_NEAR(red(), 100, 2) << "disabled: grey at half alpha over black";
}

TEST_F(UIDrawTest, CanvasesDrawAsTheRenderersOverlay) {
    RenderModule& render = RenderModule::Of(m_World);
    // From here the renderer draws and the test calls Frame, not Draw; the UI's pixels must arrive
    // without a direct call to the UI module.
    render.SetDevice(m_Gfx.get());
    render.SetPresentEachFrame(false);
    Box("Badge", nullptr, {100, 100}, {50, 50})->AddComponent<UIImage>()->SetColor({0, 1, 0});
    Frame(); // the UI hooks in during its first frame, before the renderer draws
    EXPECT_EQ(Ink({100, 100, 50, 50}, 1), 50 * 50);
    EXPECT_EQ(Ink({0, 0, 100, 100}), 0);
    // The device belongs to the derived fixture and is destroyed before the world in the base
    // fixture, so the render module must let go of it first.
    render.SetDevice(nullptr);
}

// A panel as the game shows one: sliced panel picture, a title and a paragraph in Chinese and
// English, and a button. Written for a person to look at.
TEST_F(UIDrawTest, PanelScreenshot) {
    // The scale is 720 / 700 here, so canvas units are no longer pixels and the Ink helper, which
    // assumes 700 rows, does not apply.
    SetScreen(1280, 720);
    m_Gfx = GfxDevice::CreateHeadless(1280, 720);
    ASSERT_NE(m_Gfx, nullptr);

    SceneObject* panel = Box("Panel", nullptr, {0, 0}, {620, 400}, {0.5f, 0.5f}, {0.5f, 0.5f});
    UIImage* bg = panel->AddComponent<UIImage>();
    bg->SetSprite(Sprite::Load("gui/panel"));
    bg->SetType(UIImage::Type::Sliced);
    bg->SetBorder({100, 100, 100, 100});

    // Anchor and pivot are both the middle of the top edge, so a y of -36 puts the title 36 units
    // below the panel's top.
    Text* title = Box("Title", panel, {0, -36}, {540, 60}, {0.5f, 1}, {0.5f, 1})->AddComponent<Text>();
    title->SetText("<b>家长专区</b>  Grown-ups");
    title->SetFontSize(40);
    title->SetAlignment(TextAnchor::MiddleCenter);
    title->SetColor({0.36f, 0.27f, 0.21f});

    SceneObject* bodyObject = Box("Text1", panel, {0, -110}, {520, 200}, {0.5f, 1}, {0.5f, 1});
    Text* body = bodyObject->AddComponent<Text>();
    body->SetText("拖拽角色和物品，探索四层楼的娃娃屋。\nDrag characters and props around a house of <b>four "
                  "floors</b>, ride the elevator and dress everyone up.");
    body->SetFontSize(24);
    body->SetLineSpacing(1.15f);
    body->SetColor({0.30f, 0.24f, 0.20f});

    Button* ok = MakeButton("ButtonSubscribe", {0, 36}, {260, 72}, panel);
    auto* okRt = RectTransform::Of(ok->Owner());
    // MakeButton anchors to the lower left corner, so the button is moved to the bottom middle of
    // the panel before its position is written again.
    okRt->SetAnchors({0.5f, 0}, {0.5f, 0});
    okRt->SetPivot({0.5f, 0});
    okRt->SetAnchoredPosition({0, 36});
    auto* okImage = ok->Owner()->GetComponent<UIImage>();
    okImage->SetSprite(Sprite::Load("gui/panel"));
    okImage->SetType(UIImage::Type::Sliced);
    okImage->SetBorder({100, 100, 100, 100});
    okImage->SetColor({1.0f, 0.78f, 0.45f});
    SceneObject* labelObject = m_World.CreateObject("Text", ok->Owner());
    // Fills the whole button, so that centred text sits in its middle whatever the button's size.
    RectTransform::Of(labelObject)->Stretch();
    Text* label = labelObject->AddComponent<Text>();
    label->SetText("订阅 Subscribe");
    label->SetFontSize(26);
    label->SetFontStyle(FontStyle::Bold);
    label->SetAlignment(TextAnchor::MiddleCenter);
    label->SetColor({0.36f, 0.22f, 0.12f});

    Frame();
    m_Gfx->SetClearColor({126, 190, 230, 255});
    m_Gfx->Clear();
    Ui().Draw(*m_Gfx);

    const std::string dir = std::string(KIVO_BUILD_ASSETS) + "/../screenshots";
    // The picture goes next to the built assets. An existing directory is not an error, so
    // repeated runs overwrite the same file.
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(m_Gfx->SavePng(dir + "/ui_panel.png"));
    EXPECT_FALSE(bg->GetSprite()->IsPlaceholder()) << "the panel picture was found";
    // One break comes from the newline in the text and the other two from wrapping at 520 units,
    // so a change in glyph widths or font size can alter this count.
    EXPECT_EQ(body->LineCount(), 4);
    EXPECT_EQ(LogCapture::Count("not installed"), 0);
}

} // namespace
} // namespace engine
