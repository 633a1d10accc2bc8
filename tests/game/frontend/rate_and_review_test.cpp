/*
 * Drives the rating prompt through its waiting times, its links behind the parental gate, its
 * animations and its stored state. The first half builds a small world by hand: the fixture starts
 * a runtime, fixes the clock and sets up the gate, then a test prepares the settings, builds a
 * prompt and steps frames, the first of which starts the prompt. The settings store, the prompt's
 * clock and the gate's instance pointer are shared beyond one object, so the order of setup and
 * the cleanup matter. The second half loads the play scene and taps real buttons, to check that
 * its layout and wiring agree with the behaviour tested by hand.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "engine/render/gfx.h"
#include "engine/render/image_io.h"
#include "engine/render/render_module.h"
#include "engine/settings/settings_store.h"
#include "engine/tween/tween_transform.h"
#include "engine/tween/tween_ui.h"
#include "engine/ui/ui.h"
#include "game/frontend/parental_gate.h"
#include "game/frontend/rate_and_review.h"
#include "support/game_scene_fixture.h"
#include "support/headless_fixture.h"

namespace kivo {
namespace {

using engine::SceneObject;
using Clock = RateAndReview::Clock;
using std::chrono::hours;

// The three addresses differ from each other, so the recorded link alone tells which page a test
// opened.
constexpr const char* kAndroid = "https://play.example.com/rate";
constexpr const char* kAmazon = "https://amazon.example.com/rate";
constexpr const char* kFeedback = "https://kivo.example.com/feedback";

// A fixed "now": 2026-12-23 12:00 UTC.
const Clock::time_point kNow =
    Clock::time_point(std::chrono::sys_days(std::chrono::year(2026) / 12 / 23)) + hours(12);

// Prompts are not built in SetUp: a test first writes the settings an earlier launch would have
// left, and may then build several prompts to play the part of later launches.
class RateTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::HeadlessOptions opts;
        opts.frameTime = 0.1f; // ten minutes of play stay a few thousand frames
        m_Runtime = std::make_unique<engine::HeadlessRuntime>(opts);
        // This clock stands still while frames advance. The ten-minute wait therefore has to come
        // from stepped play time, and a stored showing time has to equal kNow exactly.
        RateAndReview::SetClock([] { return kNow; });
        BuildGate();
    }
    void TearDown() override {
        // The clock hook and the gate pointer are static and outlive the runtime. The pointer is
        // cleared before the world goes, so it does not point at a destroyed gate when the next
        // test begins.
        RateAndReview::SetClock(nullptr);
        KidLock::_Instance = nullptr;
        m_Runtime.reset();
    }
    engine::World& W() { return m_Runtime->GetWorld(); }
    engine::HeadlessRuntime& R() { return *m_Runtime; }
    engine::SettingsStore& Store() { return engine::SettingsStore::Instance(); }

    // With a single question and a single answer, the digits 4 and 7 are right whichever question
    // the gate picks.
    void BuildGate() {
        SceneObject* root = W().CreateObject("ParentalGate");
        root->AddComponent<engine::Canvas>();
        SceneObject* panel = W().CreateObject("Panel", root);
        panel->AddComponent<engine::TweenAnchoredPosition>()->SetEnabled(false);
        W().CreateObject("QuestionText", panel)->AddComponent<engine::Text>();
        W().CreateObject("AnswerText", panel)->AddComponent<engine::Text>();
        panel->SetActive(false);
        m_Gate = root->AddComponent<KidLock>();
        m_Gate->m_Questions = {"To continue, tap the number forty-seven"};
        m_Gate->m_Answers = {"47"};
    }

    /// The prompt as the scene lays it out: a canvas with the first step's panel and the fader,
    /// both waiting inactive.
    RateAndReview* BuildPrompt(const std::string& name = "RateAndReview") {
        // The name is a parameter because a test may keep several prompts in the same world, one
        // for each case or launch.
        SceneObject* root = W().CreateObject(name);
        SceneObject* canvas = W().CreateObject("Canvas", root);
        canvas->AddComponent<engine::Canvas>();
        SceneObject* fader = W().CreateObject("Fader", canvas);
        engine::RectTransform::Of(fader)->Stretch();
        fader->AddComponent<engine::Text>();
        auto* fade = fader->AddComponent<TweenTextColor>();
        // At 0.1 seconds a frame this tween lasts about three frames. The 0.5 second waits in the
        // tests therefore outlast it, and a 0.1 second wait stops partway through.
        fade->duration = 0.3f;
        // The tweens wait disabled, so the layout stays still until the prompt sets their ends and
        // starts them.
        fade->SetEnabled(false);
        fader->SetActive(false);
        SceneObject* panel = W().CreateObject("Rate step 1", canvas);
        auto* pop = panel->AddComponent<engine::TweenScale>();
        pop->duration = 0.3f;
        pop->SetEnabled(false);
        // No listener is attached to the buttons here, so whatever a press does comes from the
        // prompt's own wiring.
        for (const char* b : {"YesButton", "NoButton"}) {
            SceneObject* o = W().CreateObject(b, panel);
            o->AddComponent<engine::UIImage>();
            o->AddComponent<engine::Button>();
        }
        SceneObject* question = W().CreateObject("Question", panel);
        question->AddComponent<engine::Text>();
        auto* text = question->AddComponent<LocalizedText>();
        text->m_TextKey = "RateQuestion";
        text->SetEnabled(false); // translated by the prompt, not on its own
        panel->SetActive(false);
        auto* rate = root->AddComponent<RateAndReview>();
        // The fields are filled after the component is added but before the first frame, in time
        // for the prompt's start. Tests that change a field also do it before they step.
        rate->m_RateAndroidURL = kAndroid;
        rate->m_RateAmazonURL = kAmazon;
        rate->m_FeedbackURL = kFeedback;
        // The second slot is empty, so starting a prompt also takes the translation past a
        // reference that holds nothing.
        rate->m_TranslateText = {engine::Ref<LocalizedText>(text), engine::Ref<LocalizedText>()};
        return rate;
    }
    // Both lookups start at the prompt's own root, which keeps several prompts apart, and they
    // find inactive objects too. The checks that something is hidden depend on that.
    SceneObject* Panel(RateAndReview* r) { return r->Owner()->Find("Canvas/Rate step 1"); }
    SceneObject* Fader(RateAndReview* r) { return r->Owner()->Find("Canvas/Fader"); }
    // Presses the button component directly, with no pointer involved, so layout and covering
    // objects play no part. The tests on the play scene tap instead.
    void Click(RateAndReview* r, const char* button) {
        Panel(r)->Find(button)->GetComponent<engine::Button>()->Press();
    }
    // Feeds the gate one digit per call, so "47" becomes "4" and then "7". No confirming call
    // follows: the last digit settles the answer, and the gate's action runs inside that call.
    void Answer(const std::string& digits) {
        for (char d : digits)
            m_Gate->AddNumber(std::string(1, d));
    }
    // Writes what an earlier launch would have stored. It has to run before the prompt's first
    // frame, because that is when a prompt which may not show switches itself off.
    void Shown(int count, Clock::time_point at) {
        Store().SetInt(RateAndReview::kShowedCountKey, count);
        Store().SetString(RateAndReview::kTimeShowedKey, RateAndReview::FormatShowTime(at));
    }

    std::unique_ptr<engine::HeadlessRuntime> m_Runtime;
    KidLock* m_Gate = nullptr;
};

TEST_F(RateTest, AFreshInstallAsksAfterTenMinutesOfPlayAndCountsOneShowing) {
    RateAndReview* rate = BuildPrompt();
    // 599 seconds stay under the ten-minute mark of 600, and the two seconds stepped later reach
    // 601. The margin of a second on both sides absorbs rounding in the sum of many 0.1 second
    // frames.
    R().StepSeconds(599);
    EXPECT_EQ(rate->m_ActiveDialog, RatePopUps::None);
    EXPECT_FALSE(Panel(rate)->ActiveSelf());
    // The count is written when the prompt shows, not when it starts waiting, so quitting early
    // uses up none of the showings.
    EXPECT_FALSE(Store().HasKey(RateAndReview::kShowedCountKey));

    R().StepSeconds(2);
    EXPECT_EQ(rate->m_ActiveDialog, RatePopUps::Init);
    EXPECT_TRUE(Panel(rate)->ActiveSelf());
    EXPECT_TRUE(Fader(rate)->ActiveSelf());
    EXPECT_EQ(Store().GetInt(RateAndReview::kShowedCountKey), 1);
    // The stored text goes back through the prompt's own parser. The comparison can be exact
    // because kNow has no fraction of a second to lose.
    const auto stored = RateAndReview::ParseShowTime(Store().GetString(RateAndReview::kTimeShowedKey));
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, kNow);
    // Written to the disk at once (by the store's writer), not only kept in memory.
    ASSERT_TRUE(Store().Flush());
    std::ifstream file(Store().Path());
    std::stringstream saved;
    saved << file.rdbuf();
    EXPECT_NE(saved.str().find(RateAndReview::kShowedCountKey), std::string::npos);

    // Once up, the prompt stops counting for this launch, even after it is sent away.
    Click(rate, "NoButton");
    // 1200 seconds are twice the first wait, so a prompt that was still counting would show again
    // and raise the count to 2.
    R().StepSeconds(1200);
    EXPECT_EQ(Store().GetInt(RateAndReview::kShowedCountKey), 1);
    EXPECT_FALSE(Panel(rate)->ActiveSelf());
}

TEST_F(RateTest, LaterShowingsWaitGrowingGapsAndStopAfterThree) {
    // The cases sit on both sides of each limit. After one showing three whole days must pass: 71
    // hours make two days and are refused, 72 make three and are allowed. After two showings it
    // takes four days, so 95 hours fail and 96 pass. A count of 0 beside a stored time also waits
    // four days. From a count of 3 on, even a year is not enough.
    struct Case {
        int count;
        hours ago;
        bool allowed;
    } cases[] = {
        {1, hours(47), false},      {1, hours(71), false},       {1, hours(72), true},
        {1, hours(24 * 30), true},  {2, hours(72), false},       {2, hours(95), false},
        {2, hours(96), true},       {3, hours(24 * 365), false}, {4, hours(24 * 365), false},
        {1, hours(-24 * 5), false}, // a clock set back waits it out
        {0, hours(95), false},      {0, hours(96), true},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count) + ", " + std::to_string(c.ago.count()) + " h ago");
        Shown(c.count, kNow - c.ago);
        // Prompts of earlier cases stay in the world, hence the numbered names. They cannot
        // disturb the count, as one frame for each case is far short of ten minutes.
        RateAndReview* rate = BuildPrompt("Prompt" + std::to_string(i++));
        EXPECT_EQ(rate->CanShowRate(), c.allowed);
        // CanShowRate is asked before this frame and the enabled state is read after it, so the
        // rule and the prompt's own use of it at start have to agree.
        R().StepFrame();
        EXPECT_EQ(rate->Enabled(), c.allowed) << "a prompt that may not show switches itself off";
    }
}

TEST_F(RateTest, AStoredTimeThatCannotBeReadCountsAsNeverShown) {
    // The texts fail in different ways: a word, a date in another layout, and a date in the right
    // layout that names no real day, 30 February.
    for (const char* stored : {"", "yesterday", "12/21/2026 10:00:00 AM", "2026-02-30T10:00:00+0000"}) {
        SCOPED_TRACE(stored);
        // A showing at kNow would block the prompt, since zero days have passed. Only the time is
        // then overwritten, so permission can come from nothing but the unreadable text.
        Shown(1, kNow);
        Store().SetString(RateAndReview::kTimeShowedKey, stored);
        EXPECT_TRUE(BuildPrompt()->CanShowRate());
        // The count still caps it.
        Store().SetInt(RateAndReview::kShowedCountKey, 3);
        EXPECT_FALSE(BuildPrompt()->CanShowRate());
    }
    EXPECT_TRUE(engine::LogCapture::Contains("\"yesterday\", which is not a time; counted as never shown"));
}

TEST_F(RateTest, YesThroughTheGateOpensTheStoreAndEndsThePromptForGood) {
    struct Case {
        bool amazon;
        const char* url;
    } cases[] = {{false, kAndroid}, {true, kAmazon}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The first pass leaves a rated flag and a recorded link behind. Without clearing both,
        // the second prompt would start as already rated and the link count would be wrong.
        Store().DeleteAll();
        R().Links().Clear();
        RateAndReview* rate = BuildPrompt();
        rate->m_Amazon = c.amazon;
        R().StepFrame();
        // Opening the step by hand skips the ten-minute wait. The frame before it is needed so
        // that the prompt has started and its buttons respond.
        rate->OpenPart(RatePopUps::Init, true);
        Click(rate, "YesButton");
        EXPECT_TRUE(m_Gate->m_Opened);
        EXPECT_TRUE(R().Links().Opened().empty()) << "nothing leaves the game before the gate";
        Answer("47");
        // No frame runs between the last digit and this check, so the link and the rated flag must
        // both be set while the answer is handled.
        ASSERT_EQ(R().Links().Opened().size(), 1u);
        EXPECT_EQ(R().Links().Opened()[0], c.url);
        EXPECT_EQ(Store().GetInt(RateAndReview::kRatedKey), 1);
        EXPECT_TRUE(rate->IsRated());

        RateAndReview* nextLaunch = BuildPrompt("NextLaunch");
        R().StepFrame();
        EXPECT_FALSE(nextLaunch->Enabled());
        // 700 seconds are past the first wait of 600, so a prompt that ignored the rated flag
        // would have shown by now.
        R().StepSeconds(700);
        EXPECT_FALSE(Panel(nextLaunch)->ActiveSelf());
        // OpenPart does not count a showing by itself. The key could therefore appear only if a
        // prompt had shown through its own timer.
        EXPECT_FALSE(Store().HasKey(RateAndReview::kShowedCountKey));
    }
}

TEST_F(RateTest, AWrongGateAnswerOpensNothingAndStoresNothing) {
    RateAndReview* rate = BuildPrompt();
    R().StepFrame();
    rate->OpenPart(RatePopUps::Init, true);
    Click(rate, "YesButton");
    // "74" has the right digits in the wrong order. The gate is refused three times in a row,
    // twice by a wrong answer and once by closing it, and each new request must still be able to
    // open it.
    Answer("74");
    rate->SendFeedBack();
    Answer("11");
    rate->OpenRatePage();
    m_Gate->CloseAndDeny();
    EXPECT_TRUE(R().Links().Opened().empty());
    EXPECT_FALSE(Store().HasKey(RateAndReview::kRatedKey));

    // The right answer on the feedback button opens the feedback page only.
    rate->SendFeedBack();
    Answer("47");
    // Exactly one link shows that the actions of the refused requests were dropped. Had one stayed
    // pending, this right answer would have opened the rating page as well.
    ASSERT_EQ(R().Links().Opened().size(), 1u);
    EXPECT_EQ(R().Links().Opened()[0], kFeedback);
    EXPECT_FALSE(Store().HasKey(RateAndReview::kRatedKey));
}

// A rating page the host refused did not open: the player has not rated.
TEST_F(RateTest, ARefusedRatingLinkDoesNotCountAsRated) {
    RateAndReview* rate = BuildPrompt();
    // This replaces the address that BuildPrompt filled in. The gate is answered correctly below,
    // so the refused link alone must keep the rated flag from being stored.
    rate->m_RateAndroidURL = "market://details?id=house.kivo";
    R().StepFrame();
    rate->OpenRatePage();
    Answer("47");
    EXPECT_TRUE(R().Links().Opened().empty());
    EXPECT_FALSE(Store().HasKey(RateAndReview::kRatedKey));
}

TEST_F(RateTest, ThePanelPopsAndTheScreenDimsAndBothGoAwayAfterHiding) {
    RateAndReview* rate = BuildPrompt();
    R().StepFrame();
    auto* pop = Panel(rate)->GetComponent<engine::TweenScale>();
    auto* fade = Fader(rate)->GetComponent<TweenTextColor>();
    const auto fadeColour = [&] { return Fader(rate)->GetComponent<engine::Text>()->GetColor(); };

    rate->OpenPart(RatePopUps::Init, true);
    EXPECT_TRUE(Panel(rate)->ActiveSelf());
    EXPECT_TRUE(Fader(rate)->ActiveSelf());
    EXPECT_EQ(pop->from, glm::vec3(0));
    EXPECT_EQ(pop->to, glm::vec3(1));
    EXPECT_EQ(fade->from, engine::Color(0, 0, 0, 0));
    EXPECT_EQ(fade->to, engine::Color(0, 0, 0, 0.5f));
    // No frame has run since OpenPart, so the starting scale has to be applied at once. Otherwise
    // the panel would be drawn at full size for a moment before it grows.
    EXPECT_LT(Panel(rate)->LocalScale().x, 0.5f) << "grows from nothing";
    R().StepSeconds(0.5f);
    EXPECT_EQ(Panel(rate)->LocalScale(), glm::vec3(1));
    EXPECT_EQ(fadeColour(), engine::Color(0, 0, 0, 0.5f));
    // Showing leaves no finish handler on the tween. Hiding needs one, because the objects may be
    // switched off only after the shrinking ends.
    EXPECT_FALSE(pop->onFinished);

    rate->HidePart(RatePopUps::Init, true);
    EXPECT_EQ(pop->from, glm::vec3(1));
    EXPECT_EQ(pop->to, glm::vec3(0));
    EXPECT_EQ(fade->from, engine::Color(0, 0, 0, 0.5f));
    EXPECT_EQ(fade->to, engine::Color(0, 0, 0, 0));
    // One frame is about a third of the 0.3 second tween, so both objects must still be active
    // here.
    R().StepFrame();
    EXPECT_TRUE(Panel(rate)->ActiveSelf()) << "it shrinks before it goes";
    EXPECT_TRUE(Fader(rate)->ActiveSelf());
    R().StepSeconds(0.5f);
    EXPECT_FALSE(Panel(rate)->ActiveSelf());
    EXPECT_FALSE(Fader(rate)->ActiveSelf());
    // The handlers are cleared once they have run. One left behind would fire at the end of the
    // next showing and switch the panel or the fader off.
    EXPECT_FALSE(pop->onFinished);
    EXPECT_FALSE(fade->onFinished);
    EXPECT_EQ(rate->m_ActiveDialog, RatePopUps::Init) << "hiding does not end this launch's showing";

    // Shown again before a hide has finished: the late finish must not switch it off.
    rate->OpenPart(RatePopUps::Init, true);
    // Each 0.1 second step ends inside a 0.3 second tween, so the showing and the hiding are both
    // cut short. The last wait of 0.5 seconds runs past the moment the interrupted hide would have
    // ended.
    R().StepSeconds(0.1f);
    rate->HidePart(RatePopUps::Init, true);
    R().StepSeconds(0.1f);
    rate->OpenPart(RatePopUps::Init, true);
    R().StepSeconds(0.5f);
    EXPECT_TRUE(Panel(rate)->ActiveSelf());
    EXPECT_TRUE(Fader(rate)->ActiveSelf());
}

TEST_F(RateTest, StepsOtherThanTheFirstAreSceneContentAndDoNothingHere) {
    RateAndReview* rate = BuildPrompt();
    R().StepFrame();
    rate->OpenPart(RatePopUps::Liked, false);
    // The active step is recorded even though no panel for it exists in this world, while the
    // first step's panel and the fader stay untouched.
    EXPECT_EQ(rate->m_ActiveDialog, RatePopUps::Liked);
    rate->OpenPart(RatePopUps::None, false);
    rate->HidePart(RatePopUps::Disliked, false);
    EXPECT_FALSE(Panel(rate)->ActiveSelf());
    EXPECT_FALSE(Fader(rate)->ActiveSelf());
}

TEST_F(RateTest, ThePromptsTextsAreTranslatedAtStart) {
    // The language has to be set before the first frame, because the prompt translates its texts
    // when it starts.
    setenv("KIVO_LANGUAGE", "de", 1);
    RateAndReview* rate = BuildPrompt();
    R().StepFrame();
    // The environment belongs to the whole process, so the variable is removed before the checks
    // and later tests do not inherit German.
    unsetenv("KIVO_LANGUAGE");
    LocalizedText* question = rate->m_TranslateText[0].Get();
    EXPECT_TRUE(question->m_Translated);
    EXPECT_EQ(question->GetComponent<engine::Text>()->GetText(), "Gefällt dir Kivo House?");
}

TEST(RateTimeTest, TheStoredTimeReadsBackAsTheSameMoment) {
    // The extra 17 seconds show that seconds survive the round trip, which kNow alone, a full
    // hour, could not.
    const Clock::time_point t = kNow + std::chrono::seconds(17);
    const std::string text = RateAndReview::FormatShowTime(t);
    // The length is 10 characters for the date, 1 for the T, 8 for the time and 5 for the offset,
    // 24 in all.
    EXPECT_EQ(text.size(), 24u) << text;
    EXPECT_EQ(RateAndReview::ParseShowTime(text), t);

    // The offset is taken away to reach UTC: 13:30 at +0130 and 07:00 at -0500 are both 12:00.
    // Rejected are 29 February outside a leap year, hour 24, a space in place of the T, a missing
    // offset, a trailing space and a letter inside the month.
    struct Case {
        const char* text;
        std::optional<Clock::time_point> at;
    } cases[] = {
        {"2026-12-23T12:00:00+0000", kNow},
        {"2026-12-23T13:30:00+0130", kNow},
        {"2026-12-23T07:00:00-0500", kNow},
        {"2024-02-29T12:00:00+0000",
         Clock::time_point(std::chrono::sys_days(std::chrono::year(2024) / 2 / 29)) + hours(12)},
        {"2025-02-29T12:00:00+0000", std::nullopt},
        {"2026-12-23T24:00:00+0000", std::nullopt},
        {"2026-12-23 12:00:00+0000", std::nullopt},
        {"2026-12-23T12:00:00", std::nullopt},
        {"2026-12-23T12:00:00+0000 ", std::nullopt},
        {"2026-1a-23T12:00:00+0000", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RateAndReview::ParseShowTime(c.text), c.at) << c.text;
}

TEST(RateTimeTest, OnlyWholeDaysCount) {
    EXPECT_EQ(RateAndReview::WholeDaysBetween(kNow, kNow + hours(71)), 2);
    EXPECT_EQ(RateAndReview::WholeDaysBetween(kNow, kNow + hours(72)), 3);
    EXPECT_EQ(RateAndReview::WholeDaysBetween(kNow, kNow + hours(23)), 0);
    // The result is cut towards zero: 25 hours back is a little over one day and gives -1, where
    // rounding down would give -2.
    EXPECT_EQ(RateAndReview::WholeDaysBetween(kNow, kNow - hours(25)), -1);
}

// ---- the real play scene ------------------------------------------------------------------------

class RateSceneTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        SceneObject* root = W().Find("RateAndReview");
        ASSERT_NE(root, nullptr);
        m_Rate = root->GetComponent<RateAndReview>();
        ASSERT_NE(m_Rate, nullptr);
    }
    void TearDown() override {
        // Cleared before the base fixture takes the scene down, for the same reason as in
        // RateTest.
        KidLock::_Instance = nullptr;
        GameSceneTest::TearDown();
    }
    // An empty path gives the panel itself, and "YesButton" gives that child. The lookup runs anew
    // on each call.
    SceneObject* Step(const std::string& path = "") {
        return W().Find("RateAndReview/Canvas/Rate step 1" + (path.empty() ? "" : "/" + path));
    }

    RateAndReview* m_Rate = nullptr;
};

TEST_F(RateSceneTest, ThePromptWaitsHiddenBetweenTheHouseButtonsAndTheGate) {
    EXPECT_TRUE(m_Rate->Enabled()) << "a fresh install may ask";
    EXPECT_FALSE(Step()->ActiveSelf());
    EXPECT_FALSE(W().Find("RateAndReview/Canvas/Fader")->ActiveSelf());
    EXPECT_EQ(m_Rate->m_InitRate.m_Panel.Get(), Step());
    EXPECT_NE(m_Rate->m_Fader.Get(), nullptr);
    for (const std::string& url : {m_Rate->m_FeedbackURL, m_Rate->m_RateAndroidURL, m_Rate->m_RateAmazonURL})
        EXPECT_TRUE(engine::IsWebUrl(url)) << url;
    // A canvas with a higher order lies on top. The prompt must cover the house buttons, yet the
    // gate must cover the prompt, because tapping Yes opens the gate over it.
    const int order = W().Find("RateAndReview/Canvas")->GetComponent<engine::Canvas>()->SortingOrder();
    EXPECT_GT(order, W().Find("House/App/GUI")->GetComponent<engine::Canvas>()->SortingOrder());
    EXPECT_LT(order, W().Find("ParentalGate")->GetComponent<engine::Canvas>()->SortingOrder());
    LanguageManager& manager = LanguageManager::Instance();
    // The manager is set to the language in use, so the expected texts come from the same table
    // the prompt translated with.
    manager.ChangeLanguage(Language::GetLang());
    ASSERT_EQ(m_Rate->m_TranslateText.size(), 3u);
    for (auto& t : m_Rate->m_TranslateText) {
        ASSERT_TRUE(t);
        EXPECT_EQ(t->GetComponent<engine::Text>()->GetText(), manager.GetTextValue(t->m_TextKey))
            << t->m_TextKey;
    }
    EXPECT_FALSE(engine::LogCapture::Contains("has no text for"));
}

TEST_F(RateSceneTest, TappingYesAndAnsweringTheGateOpensTheRatingPage) {
    m_Rate->OpenPart(RatePopUps::Init, true);
    // The wait lets the panel reach full size, so that the tap lands on a button at its final
    // place.
    R().StepSeconds(0.6f);
    Tap(Step("YesButton"));
    KidLock* gate = KidLock::_Instance;
    ASSERT_TRUE(gate->m_Opened);
    R().StepSeconds(0.6f);
    // The gate picks its own question here, so the digits come from the answer with the same
    // index. Each digit is also the name of a key object under the gate's panel.
    for (char digit : gate->m_Answers[size_t(gate->m_QuestionID)])
        Tap(W().Find("ParentalGate/Panel/" + std::string(1, digit)));
    ASSERT_EQ(R().Links().Opened().size(), 1u);
    EXPECT_EQ(R().Links().Opened()[0], m_Rate->m_RateAndroidURL);
    EXPECT_TRUE(m_Rate->IsRated());
    R().StepSeconds(0.6f);
    EXPECT_FALSE(Step()->ActiveSelf()) << "the prompt went away when Yes was tapped";
    EXPECT_FALSE(W().Find("RateAndReview/Canvas/Fader")->ActiveSelf());
}

TEST_F(RateSceneTest, TappingNoSendsThePromptAway) {
    m_Rate->OpenPart(RatePopUps::Init, true);
    R().StepSeconds(0.6f);
    Tap(Step("NoButton"));
    R().StepSeconds(0.6f);
    EXPECT_FALSE(Step()->ActiveSelf());
    EXPECT_FALSE(W().Find("RateAndReview/Canvas/Fader")->ActiveSelf());
    EXPECT_FALSE(KidLock::_Instance->m_Opened);
    EXPECT_TRUE(R().Links().Opened().empty());
}

// Written to build/screenshots/rate_prompt.png so a person can look at the prompt over the title.
TEST_F(RateSceneTest, Screenshot) {
    m_Rate->OpenPart(RatePopUps::Init, true);
    R().StepSeconds(0.8f);
    const std::optional<engine::Image> shot = GameSceneTest::Screenshot("rate_prompt");
    ASSERT_TRUE(shot);
    auto at = [&](glm::vec2 screen) { return At(*shot, screen); };
    // The title is dimmed around the board; the board itself is the house's warm paper white.
    const SDL_Color dim = at({10, 10});
    // The sum of three channels is compared, so the limit is an average of 160. The board below
    // must average over 230, which leaves a clear gap between dimmed title and paper.
    EXPECT_LT(dim.r + dim.g + dim.b, 3 * 160);
    const SDL_Color board = at(ScreenPoint(Step()) + glm::vec2(-300, 130));
    EXPECT_GT(board.r + board.g + board.b, 3 * 230);
}

} // namespace
} // namespace kivo
