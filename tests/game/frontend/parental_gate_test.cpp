/*
 * Drives the parental gate through button presses, keys and touches, first on gates built by hand,
 * then beside a house, then in the real play scene. A visit starts with InitLock(), which draws a
 * question and slides the panel in. Two digits decide it: the granted action runs while the gate
 * still counts as open, the denied one after it has closed, and the panel turns inactive once it
 * has slid out. The published gate pointer is static, so tests that build their own gate clear it
 * at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/render/gfx.h"
#include "engine/render/image_io.h"
#include "engine/render/render_module.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween_transform.h"
#include "engine/tween/tween_ui.h"
#include "engine/ui/ui.h"
#include "game/core/app.h"
#include "game/core/fader.h"
#include "game/frontend/parental_gate.h"
#include "game/interaction/test_house.h"
#include "support/game_scene_fixture.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;

// Counts the sounds started so far whose clip name contains the text. The list keeps growing, so a
// test that wants the clicks of one press calls ClearStarted() first.
int Played(engine::World& w, const std::string& clip) {
    const auto& started = engine::AudioModule::Of(w).Started();
    return (int)std::count_if(started.begin(), started.end(), [&](const engine::PlayRecord& r) {
        return r.clip.find(clip) != std::string::npos;
    });
}

/// The gate as the scene lays it out: a sliding panel with nine digit buttons, two texts and two
/// close buttons, waiting inactive.
KidLock* BuildGate(engine::World& w, const std::string& name = "Gate") {
    SceneObject* root = w.CreateObject(name);
    root->AddComponent<engine::Canvas>();
    SceneObject* panel = w.CreateObject("Panel", root);
    engine::RectTransform::Of(panel)->Stretch();
    panel->AddComponent<engine::TweenAnchoredPosition>()->duration = 0.3f;
    // Disabled so that the slide does not play until the gate starts it.
    panel->GetComponent<engine::TweenAnchoredPosition>()->SetEnabled(false);
    auto button = [&](const std::string& child) {
        SceneObject* o = w.CreateObject(child, panel);
        o->AddComponent<engine::UIImage>();
        o->AddComponent<engine::Button>();
        return o;
    };
    button("BackgroundBack");
    // The names "1" to "9" are the paths by which the gate finds its keys. There is no zero key,
    // so an answer containing 0 could never be typed.
    for (int n = 1; n <= 9; ++n) {
        SceneObject* key = button(std::to_string(n));
        key->AddComponent<engine::EventTrigger>();
        auto* swell = key->AddComponent<engine::TweenScale>();
        swell->duration = 0.1f;
        swell->SetEnabled(false);
    }
    button("Back");
    w.CreateObject("QuestionText", panel)->AddComponent<engine::Text>();
    w.CreateObject("AnswerText", panel)->AddComponent<engine::Text>();
    panel->SetActive(false);
    // Added last, when the children it looks up by path are already in place.
    return root->AddComponent<KidLock>();
}

class GateTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        engine::LogCapture::SetEcho(false);
        engine::LogCapture::Clear();
        m_Gate = BuildGate(W());
        m_Gate->m_Questions = {"To continue, tap the number forty-seven",
                               "To continue, tap the number eighty-three",
                               "To continue, tap the number sixteen"};
        // Paired with the questions by index: question 1 asks for eighty-three and its answer is
        // "83".
        m_Gate->m_Answers = {"47", "83", "16"};
        // Both actions note whether the gate was open at the moment they ran, which is how the
        // tests tell the order of closing and calling.
        m_Gate->SetAccessGrantedDelegate([this] {
            ++m_Granted;
            m_OpenWhenGranted = m_Gate->m_Opened;
        });
        m_Gate->SetAccessDeniedDelegate([this] {
            ++m_Denied;
            m_OpenWhenDenied = m_Gate->m_Opened;
        });
        // A fixed seed makes the drawn questions the same on every run.
        KidLock::Seed(7);
        Frames(1);
    }
    void TearDown() override {
        // The static pointer would outlive the world torn down next, and a later test would find a
        // gate that no longer exists.
        KidLock::_Instance = nullptr;
        HeadlessTest::TearDown();
    }

    SceneObject* Panel() { return m_Gate->Owner()->Find("Panel"); }
    SceneObject* Child(const std::string& path) { return m_Gate->Owner()->Find("Panel/" + path); }
    // Presses the button component directly, without a touch or a hit test. Real touches are
    // covered by the scene tests further down.
    void Click(const std::string& path) { Child(path)->GetComponent<engine::Button>()->Press(); }
    glm::vec2 PanelAt() { return engine::RectTransform::Of(Panel())->AnchoredPosition(); }
    // Means something only after a question was drawn, so call it after Open().
    std::string Answer() { return m_Gate->m_Answers[size_t(m_Gate->m_QuestionID)]; }
    std::string AnswerShown() { return Child("AnswerText")->GetComponent<engine::Text>()->GetText(); }
    void Open() {
        m_Gate->InitLock();
        // Longer than the 0.3 second slide, so the panel is at rest when a test goes on.
        R().StepSeconds(0.5f);
    }

    KidLock* m_Gate = nullptr;
    int m_Granted = 0;
    int m_Denied = 0;
    // Both flags start at the opposite of what the tests expect, so an action that never ran
    // cannot pass for one that ran at the right time.
    bool m_OpenWhenGranted = false;
    bool m_OpenWhenDenied = true;
};

TEST_F(GateTest, StartsClosedAndPublished) {
    EXPECT_EQ(KidLock::_Instance, m_Gate);
    EXPECT_FALSE(m_Gate->m_Opened);
    EXPECT_FALSE(Panel()->ActiveSelf());
    EXPECT_EQ(m_Gate->m_QuestionText.Get(), Child("QuestionText")->GetComponent<engine::Text>());
    EXPECT_EQ(m_Gate->m_AnswerText.Get(), Child("AnswerText")->GetComponent<engine::Text>());
    // Exactly one listener per key: a second would add the digit twice and decide the answer on a
    // single press.
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(Child(std::to_string(n))->GetComponent<engine::Button>()->OnClick().ListenerCount(), 1)
            << n;
}

// Whatever the first digit, nothing is decided until the second one.
TEST_F(GateTest, TwoDigitsDecideAndThenTheGateCloses) {
    // The right answer, a wrong first digit, a wrong second digit, and the right digits in the
    // wrong order.
    struct Case {
        const char* typed;
        bool granted;
    } cases[] = {{"47", true}, {"17", false}, {"48", false}, {"74", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_Granted = m_Denied = 0;
        Open();
        // Set after Open(), because opening draws a new question and would overwrite it. Index 0
        // makes "47" the right answer.
        m_Gate->m_QuestionID = 0; // the question drawn does not matter here
        Click(std::string(1, c.typed[0]));
        EXPECT_TRUE(m_Gate->m_Opened) << "one digit decides nothing";
        EXPECT_EQ(AnswerShown(), std::string(1, c.typed[0]));
        EXPECT_EQ(m_Granted + m_Denied, 0);
        Click(std::string(1, c.typed[1]));
        EXPECT_EQ(AnswerShown(), c.typed);
        EXPECT_EQ(m_Granted, c.granted ? 1 : 0);
        EXPECT_EQ(m_Denied, c.granted ? 0 : 1);
        EXPECT_FALSE(m_Gate->m_Opened);
        // The gate counts as closed at once, but the panel stays active until its slide has ended.
        R().StepSeconds(0.5f);
        EXPECT_FALSE(Panel()->ActiveSelf());
    }
}

TEST_F(GateTest, ACorrectAnswerGrantsOnceBeforeTheSlideOut) {
    Open();
    const std::string answer = Answer();
    Click(answer.substr(0, 1));
    Click(answer.substr(1, 1));
    EXPECT_EQ(m_Granted, 1);
    EXPECT_TRUE(m_OpenWhenGranted) << "the granted action runs before the panel leaves";
    // A quick third tap while the panel slides away does not grant again.
    Click(answer.substr(1, 1));
    R().StepSeconds(0.5f);
    EXPECT_EQ(m_Granted, 1);
    // The third tap is added to the answer that was just granted: "47" becomes "477", which
    // matches nothing and is denied.
    EXPECT_EQ(m_Denied, 1);
    EXPECT_FALSE(Panel()->ActiveSelf());
    Click(answer.substr(0, 1)); // the panel is gone: its buttons do nothing
    // With "47" as the answer this is still "477", not "4774": the last click reached no key. It
    // also shows that closing leaves the typed digits in place; they are cleared on the next
    // opening.
    EXPECT_EQ(m_Gate->m_CurrentAnswer, answer + answer.substr(1, 1));
}

TEST_F(GateTest, CloseButtonsAndTheBackKeyDenyAfterClosing) {
    // The first two are buttons on the panel, the last two are keys.
    const char* ways[] = {"BackgroundBack", "Back", "escape", "back key"};
    for (const char* w : ways) {
        const std::string way(w);
        SCOPED_TRACE(way);
        m_Granted = m_Denied = 0;
        Open();
        // Leaves half an answer typed, so each way out is tried in the middle of a visit.
        Click(Answer().substr(0, 1));
        if (way == "escape")
            R().PressKey(engine::Key::Escape);
        else if (way == "back key")
            R().PressKey(engine::Key::Back);
        else
            Click(way);
        // A key press is noticed during a frame, unlike Click(), which acts at once.
        Frames(1);
        EXPECT_FALSE(m_Gate->m_Opened);
        EXPECT_EQ(m_Granted, 0);
        EXPECT_EQ(m_Denied, 1);
        EXPECT_FALSE(m_OpenWhenDenied) << "the gate closes before the denied action";
        R().StepSeconds(0.5f);
        EXPECT_FALSE(Panel()->ActiveSelf());
    }
    // On a closed gate the back key does nothing here.
    R().PressKey(engine::Key::Escape);
    R().StepSeconds(0.5f);
    // The one denial is left from the last pass of the loop; the key press on the closed gate adds
    // none.
    EXPECT_EQ(m_Denied, 1);
    EXPECT_FALSE(m_Gate->m_Opened);
    EXPECT_FALSE(Panel()->ActiveSelf());
}

TEST_F(GateTest, WithoutADeniedActionDenialOnlyCloses) {
    // Denial has two routes, a wrong answer and a close button, and both must cope with an empty
    // action. "11" is wrong for all three questions.
    m_Gate->SetAccessDeniedDelegate(nullptr);
    Open();
    Click("1");
    Click("1");
    EXPECT_FALSE(m_Gate->m_Opened);
    Open();
    Click("Back");
    EXPECT_FALSE(m_Gate->m_Opened);
    EXPECT_EQ(m_Granted, 0);
}

TEST_F(GateTest, ReopeningDrawsAQuestionAndClearsTheAnswer) {
    std::set<int> drawn;
    // With three equally likely questions, the chance that 40 draws miss one is below one in a
    // million, and the seed makes the outcome repeatable anyway.
    for (int i = 0; i < 40; ++i) {
        Open();
        EXPECT_TRUE(m_Gate->m_CurrentAnswer.empty());
        EXPECT_EQ(AnswerShown(), "");
        ASSERT_GE(m_Gate->m_QuestionID, 0);
        ASSERT_LT(m_Gate->m_QuestionID, 3);
        EXPECT_EQ(Child("QuestionText")->GetComponent<engine::Text>()->GetText(),
                  m_Gate->m_Questions[size_t(m_Gate->m_QuestionID)]);
        drawn.insert(m_Gate->m_QuestionID);
        Click("9"); // a digit left over from this visit must not show on the next one
        // The "9" alone decides nothing, so the gate is still open and has to be closed by hand
        // before the next round.
        Click("Back");
    }
    EXPECT_EQ(drawn.size(), 3u) << "every question comes up";
}

TEST_F(GateTest, ThePanelDropsInFromAboveAndGoesAwayAfterClosing) {
    auto* slide = Panel()->GetComponent<engine::TweenAnchoredPosition>();
    m_Gate->InitLock();
    EXPECT_TRUE(m_Gate->m_Opened);
    EXPECT_TRUE(Panel()->ActiveSelf());
    EXPECT_EQ(slide->from, glm::vec3(0, KidLock::kHiddenY, 0));
    EXPECT_EQ(slide->to, glm::vec3(0));
    // No frame has run since InitLock(), so the panel must be put at its start position right
    // there. Otherwise it could show at its resting place for a moment.
    EXPECT_GT(PanelAt().y, 400) << "starts up above";
    R().StepSeconds(0.5f);
    EXPECT_EQ(PanelAt(), glm::vec2(0));
    EXPECT_TRUE(Panel()->ActiveSelf());
    // A callback left behind would fire again at the end of the next slide, whichever way that one
    // goes.
    EXPECT_FALSE(slide->onFinished) << "the callback removes itself";

    // Closing runs the same tween with its ends swapped.
    m_Gate->EnableDialog(false);
    EXPECT_EQ(slide->from, glm::vec3(0));
    EXPECT_EQ(slide->to, glm::vec3(0, KidLock::kHiddenY, 0));
    Frames(3);
    EXPECT_TRUE(Panel()->ActiveSelf()) << "it slides before it goes";
    R().StepSeconds(0.5f);
    EXPECT_EQ(PanelAt(), glm::vec2(0, KidLock::kHiddenY));
    EXPECT_FALSE(Panel()->ActiveSelf());
    EXPECT_FALSE(slide->onFinished);
}

TEST_F(GateTest, OpeningAgainWhileItSlidesAwayKeepsItOpen) {
    Open();
    Click("Back");
    Frames(5);
    // The slide out was going to switch the panel off when it finished. Opening again has to
    // replace that ending as well as the direction, or the panel would vanish while the gate
    // counts as open.
    m_Gate->InitLock();
    R().StepSeconds(0.5f);
    EXPECT_TRUE(Panel()->ActiveSelf());
    EXPECT_EQ(PanelAt(), glm::vec2(0));
    EXPECT_TRUE(m_Gate->m_Opened);
}

TEST_F(GateTest, DigitsSwellWhilePressed) {
    engine::AudioModule::Of(W());
    SceneObject* key = Child("5");
    auto* trigger = key->GetComponent<engine::EventTrigger>();
    Open();
    engine::PointerEventData data;
    trigger->OnPointerEvent(engine::PointerEventType::PointerDown, data);
    // Well over the 0.1 seconds of the key's swell, so the scale has reached its end value.
    R().StepSeconds(0.3f);
    EXPECT_NEAR(key->LocalScale().x, App::kPressedScale, 1e-4);
    trigger->OnPointerEvent(engine::PointerEventType::PointerUp, data);
    R().StepSeconds(0.3f);
    EXPECT_NEAR(key->LocalScale().x, 1, 1e-4);
}

// A gate on an object with no children at all must report what it lacks and go on without
// crashing.
TEST(GateSceneContract, MissingChildrenAreReportedOnceAndSkipped) {
    engine::HeadlessRuntime rt;
    engine::LogCapture::SetEcho(false);
    engine::LogCapture::Clear();
    SceneObject* bare = rt.GetWorld().CreateObject("BareGate");
    auto* gate = bare->AddComponent<KidLock>();
    // Filled in before the first frame, which is when the gate starts and looks for its children.
    gate->m_Questions = {"To continue, tap the number forty-seven"};
    gate->m_Answers = {"47"};
    rt.StepFrames(1);
    for (const char* path : {"Panel/1", "Panel/9", "Panel/QuestionText", "Panel/AnswerText",
                             "Panel/BackgroundBack", "Panel/Back"})
        EXPECT_EQ(engine::LogCapture::Count(std::string("'BareGate': missing child \"") + path + "\""), 1)
            << path;
    // There are no buttons to press, so the visit is made by calling the methods directly. The
    // second round would bring out a report that repeats with each opening.
    for (int i = 0; i < 2; ++i) {
        gate->InitLock();
        gate->AddNumber("4");
        gate->AddNumber("7");
        rt.StepFrames(2);
    }
    // The closing quote in the text matters: without it, the reports for "Panel/1" and the others
    // would be counted as well.
    EXPECT_EQ(engine::LogCapture::Count("'BareGate': missing child \"Panel\""), 1);
    EXPECT_FALSE(gate->m_Opened);
    KidLock::_Instance = nullptr;
}

TEST(GateSceneContract, WithoutQuestionsTheGateStaysShut) {
    engine::HeadlessRuntime rt;
    engine::LogCapture::SetEcho(false);
    engine::LogCapture::Clear();
    KidLock* gate = BuildGate(rt.GetWorld());
    gate->m_Questions = {"To continue, tap the number forty-seven",
                         "To continue, tap the number eighty-three"};
    rt.StepFrames(1);
    // Two questions and no answers leave nothing that could be asked, so the call has to leave the
    // gate closed.
    gate->InitLock();
    EXPECT_FALSE(gate->m_Opened);
    gate->m_Answers = {"47"};
    // One answer now covers question 0 only. If both questions could be drawn, ten draws would all
    // give 0 about once in 1024 runs.
    for (int i = 0; i < 10; ++i) {
        gate->InitLock();
        EXPECT_EQ(gate->m_QuestionID, 0) << "only questions with an answer are asked";
    }
    // Eleven openings with lists of unequal length, and still one message.
    EXPECT_EQ(engine::LogCapture::Count("questions but"), 1);
    KidLock::_Instance = nullptr;
}

// The house reads the gate in its update; the gate shuts itself after everyone's updates, so one back
// press closes the gate and does not also leave the house.
class GateInTheHouseTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        engine::LogCapture::SetEcho(false);
        // A static that outlives each test's world, so it is reset here and again in TearDown().
        App::_CanReload = false;
        engine::AudioModule::Of(W());
        m_House = test::BuildHouse(W(), test::HouseOptions().StartFloor(1));
        SceneObject* faderObj = W().CreateObject("Fader");
        W().CreateObject("Image", faderObj)->AddComponent<TweenTextColor>()->duration = 0.5f;
        faderObj->AddComponent<Fader>();
        m_Gate = BuildGate(W());
        m_Gate->m_Questions = {"To continue, tap the number forty-seven"};
        m_Gate->m_Answers = {"47"};
        // Lets the house, the fader and the gate start and settle before a test presses anything.
        Frames(40);
    }
    void TearDown() override {
        KidLock::_Instance = nullptr;
        App::_CanReload = false;
        HeadlessTest::TearDown();
    }
    // Leaving the house switches it off and brings the intro back; both must have happened.
    bool InMenu() const { return !m_House.house->ActiveSelf() && m_House.intro->ActiveSelf(); }

    test::House m_House;
    KidLock* m_Gate = nullptr;
};

TEST_F(GateInTheHouseTest, OneBackPressClosesTheGateAndTheNextLeavesTheHouse) {
    m_Gate->InitLock();
    R().StepSeconds(0.5f);
    R().PressKey(engine::Key::Escape);
    // Longer than the gate's 0.3 second slide and the fader's 0.5 seconds. Had this press also
    // left the house, it would show by now, as the same wait after the second press proves.
    R().StepSeconds(0.7f);
    EXPECT_FALSE(m_Gate->m_Opened);
    EXPECT_FALSE(App::_CanReload);
    EXPECT_FALSE(InMenu());

    R().PressKey(engine::Key::Escape);
    R().StepSeconds(0.7f);
    EXPECT_TRUE(InMenu());
}

TEST_F(GateInTheHouseTest, KeysClickWithTheHouseSound) {
    m_Gate->InitLock();
    R().StepSeconds(0.5f);
    // Drops the sounds started so far, so that the count below belongs to this one press.
    engine::AudioModule::Of(W()).ClearStarted();
    engine::PointerEventData data;
    m_Gate->Owner()->Find("Panel/3")->GetComponent<engine::EventTrigger>()->OnPointerEvent(
        engine::PointerEventType::PointerDown, data);
    // Exactly one: with a house running, the gate must not add a click of its own to the house's
    // sound.
    EXPECT_EQ(Played(W(), "PickPlastic"), 1);
}

// ---- the real play scene ------------------------------------------------------------------------

class GateSceneTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        // The gate publishes itself when the scene starts, so the base fixture has to set up
        // first. The path check makes sure this is the scene's own gate and not one left by
        // another test.
        m_Gate = KidLock::_Instance;
        ASSERT_NE(m_Gate, nullptr);
        ASSERT_EQ(m_Gate->Owner()->Path(), "ParentalGate");
        KidLock::Seed(3);
    }
    SceneObject* ScenePanel() { return W().Find("ParentalGate/Panel"); }
    SceneObject* Child(const std::string& path) { return W().Find("ParentalGate/Panel/" + path); }

    KidLock* m_Gate = nullptr;
};

TEST_F(GateSceneTest, TheSceneGateHasItsQuestionsAndWaitsClosed) {
    EXPECT_FALSE(ScenePanel()->ActiveSelf());
    // A question without an answer at the same index is never asked, so lists of different lengths
    // would quietly lose questions.
    ASSERT_EQ(m_Gate->m_Questions.size(), m_Gate->m_Answers.size());
    EXPECT_GE(m_Gate->m_Questions.size(), 5u);
    for (const std::string& a : m_Gate->m_Answers) {
        // The gate decides at the second digit and its keys run from 1 to 9. A longer or shorter
        // answer, or one with a zero, could never be matched.
        EXPECT_EQ(a.size(), 2u) << a;
        EXPECT_EQ(a.find_first_not_of("123456789"), std::string::npos) << a;
    }
    // Drawn over the menu and the house's buttons.
    const int gate = m_Gate->GetComponent<engine::Canvas>()->SortingOrder();
    EXPECT_GT(gate, W().Find("Menu/GUI")->GetComponent<engine::Canvas>()->SortingOrder());
    EXPECT_GT(gate, W().Find("House/App/GUI")->GetComponent<engine::Canvas>()->SortingOrder());
}

TEST_F(GateSceneTest, TappingTheAnswerOnTheScreenGrants) {
    int granted = 0;
    m_Gate->SetAccessGrantedDelegate([&] { ++granted; });
    m_Gate->InitLock();
    R().StepSeconds(0.6f);
    // Read after InitLock(), which draws the question.
    const std::string answer = m_Gate->m_Answers[size_t(m_Gate->m_QuestionID)];
    engine::AudioModule::Of(W()).ClearStarted();
    for (char digit : answer) {
        SceneObject* key = Child(std::string(1, digit));
        const glm::vec2 at = ScreenPoint(key);
        // A real touch at the key's place on the screen. It fails if something lies over the key,
        // which pressing the button component directly would not notice.
        R().TouchDown(0, at);
        R().StepSeconds(0.2f);
        EXPECT_NEAR(key->LocalScale().x, App::kPressedScale, 1e-3) << digit;
        R().TouchUp(0, at);
        R().StepSeconds(0.2f);
        EXPECT_NEAR(key->LocalScale().x, 1, 1e-3) << digit;
    }
    EXPECT_EQ(granted, 1);
    // One click for each of the two digits.
    EXPECT_EQ(Played(W(), "PickPlastic"), 2) << "the house has not started yet: the gate clicks itself";
    R().StepSeconds(0.6f);
    EXPECT_FALSE(ScenePanel()->ActiveSelf());
    EXPECT_FALSE(m_Gate->m_Opened);
}

TEST_F(GateSceneTest, TappingTheDimmedBackgroundCloses) {
    int granted = 0;
    m_Gate->SetAccessGrantedDelegate([&] { ++granted; });
    m_Gate->InitLock();
    R().StepSeconds(0.6f);
    // Close to the corner of the screen and clear of the board, so the touch lands on the
    // background button.
    const glm::vec2 corner(20, 20);
    R().TouchDown(0, corner);
    // Keeps the press and the release in separate frames, as a finger would.
    Frames(2);
    R().TouchUp(0, corner);
    Frames(1);
    EXPECT_FALSE(m_Gate->m_Opened);
    EXPECT_EQ(granted, 0);
}

// Written to build/screenshots/parental_gate.png so a person can look at the gate over the title.
TEST_F(GateSceneTest, Screenshot) {
    m_Gate->InitLock();
    R().StepSeconds(0.8f);
    // A single digit puts text in the answer field without deciding anything, so the gate is still
    // open in the picture.
    m_Gate->AddNumber(m_Gate->m_Answers[size_t(m_Gate->m_QuestionID)].substr(0, 1));
    Frames(1);
    const std::optional<engine::Image> shot = GameSceneTest::Screenshot("parental_gate");
    ASSERT_TRUE(shot);
    auto at = [&](glm::vec2 screen) { return At(*shot, screen); };
    // The title is dimmed around the board; the board itself is the house's warm paper white.
    const SDL_Color dim = at({10, 10});
    // Compares the sum of the three channels: under 384 means an average below 128, darker than
    // middle grey. The board's limit of 690 asks for an average above 230.
    EXPECT_LT(dim.r + dim.g + dim.b, 3 * 128);
    const SDL_Color board = at(ScreenPoint(Child("Board")) + glm::vec2(-420, 100));
    EXPECT_GT(board.r + board.g + board.b, 3 * 230);
}

} // namespace
} // namespace kivo
