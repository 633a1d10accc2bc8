// The grown-ups page in the real play scene: through the gate, its texts, its links and each message
// of the newsletter field, against a loopback relay.
#include "game/frontend/grown_ups.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/platform/deployment.h"
#include "engine/platform/scenario.h"
#include "engine/platform/url_opener.h"
#include "engine/render/render_module.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/state_dump.h"
#include "engine/settings/settings_store.h"
#include "game/core/app.h"
#include "game/frontend/localization.h"
#include "game/frontend/parental_gate.h"
#include "game/services/request_fixture.h"

using namespace kivo;
using namespace kivo::test;

namespace {

// The relay's scripts and hits are looked up by this path. It has to match what Load() sets: the
// base "/api" and the list id "list1" both appear in it.
constexpr const char* kMembers = "/api/3.0/lists/list1/members";
// Ends in a slash, so that a child's name can be appended directly.
constexpr const char* kField = "GrownUps/UI/Panel/Scroll View/SlideContent/Subscribe/";

// ---- choosing the language ----------------------------------------------------------------------

GrownUpLanguage Entry(const char* code) {
    GrownUpLanguage l;
    l.Language = code;
    l.Title = std::string("title ") + code;
    return l;
}

struct PickCase {
    const char* name;
    std::vector<const char*> shipped;
    const char* device;
    const char* shown; // nullptr: nothing to show
};

class GrownUpsLanguage : public ::testing::TestWithParam<PickCase> {};

TEST_P(GrownUpsLanguage, PicksTheDeviceLanguageThenEnglishThenTheFirst) {
    GrownUpData doc;
    for (const char* code : GetParam().shipped)
        doc.GrownUpStuff.push_back(Entry(code));
    const GrownUpLanguage* picked = doc.Pick(GetParam().device);
    // An empty document has no entry to fall back on, so Pick must give null; the case ends here
    // because there is nothing to dereference.
    if (!GetParam().shown) {
        EXPECT_EQ(picked, nullptr);
        return;
    }
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->Language, GetParam().shown);
}

// The position of each language matters. "de" stands last, so it was not simply the first taken;
// "en" stands second in the list without "zh", so English was looked for; with neither present,
// "fr" wins by being first.
INSTANTIATE_TEST_SUITE_P(
    GrownUps, GrownUpsLanguage,
    ::testing::Values(PickCase{"device_language_shipped", {"en", "fr", "de"}, "de", "de"},
                      PickCase{"device_language_missing", {"fr", "en", "de"}, "zh", "en"},
                      PickCase{"no_english_gives_the_first", {"fr", "de"}, "zh", "fr"},
                      PickCase{"empty_document", {}, "en", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the page in the play scene -------------------------------------------------------------------

class GrownUpsPageTest : public RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        engine::LogCapture::SetEcho(false);
        App::_CanReload = false;
        // The recording opener keeps the tests from starting a browser. The previous one is kept
        // because TearDown has to put it back: m_Opener dies with the fixture and must not stay
        // installed.
        m_PreviousOpener = engine::SetUrlOpener(&m_Opener);
    }
    // Everything reset here outlives a single test: the opener, the static reachability hook, the
    // server base, the environment variable and the language singleton. A test may therefore
    // change them freely, but a new global that a test touches needs its reset here too.
    void TearDown() override {
        engine::SetUrlOpener(m_PreviousOpener);
        GrownUps::IsReachable = nullptr;
        engine::ClearServerBase();
        unsetenv("KIVO_LANGUAGE");
        LanguageManager::Instance().ChangeLanguage(LanguageManager::kFallback);
        RequestTest::TearDown();
    }
    /// Loads the play scene; with `relay` the deployment points the newsletter at the loopback server.
    void Load(bool relay = true) {
        // SetServerBase reports a problem through its result, so a false result is the good one.
        // Base and list id are both set before the scene loads, so that the page finds them
        // whenever it looks.
        if (relay) {
            ASSERT_FALSE(engine::SetServerBase(m_Server.Url("/api")));
            engine::SettingsStore::Instance().SetString(MailchimpPluginBase::kListIdKeys[0], "list1");
        }
        engine::AudioModule::Of(W());
        ASSERT_TRUE(engine::SceneManager::Of(W()).LoadSceneNow("Game"));
        // A few frames for the scene's objects to start, after which the page and the gate must
        // have registered their instances.
        Frames(3);
        ASSERT_NE(Page(), nullptr);
        ASSERT_NE(KidLock::_Instance, nullptr);
    }
    GrownUps* Page() { return GrownUps::m_Instance; }
    KidLock& Gate() { return *KidLock::_Instance; }
    // Types an answer into the open gate, one digit per call and with no confirming press. For a
    // wrong answer each digit is replaced by a different one of the same length: 4 becomes 5 and 9
    // becomes 1, so "49" is typed as "51". The gate thus gets as many digits as it expects and
    // none of them is right.
    void AnswerGate(bool right) {
        ASSERT_TRUE(Gate().m_Opened);
        // The question is picked by the gate, so the answer is looked up under the current
        // question's index on each call.
        const std::string answer = Gate().m_Answers[size_t(Gate().m_QuestionID)];
        for (char c : answer)
            Gate().AddNumber(std::string(1, right ? c : (c == '9' ? '1' : char(c + 1))));
        Frames(1);
    }
    // Goes the player's way: title button, gate, right answer. The 40 frames cover the page
    // sliding in, so callers find it at rest.
    void OpenPage() {
        W().Find("Menu/GUI/GrownUps")->GetComponent<engine::Button>()->Press();
        Frames(1);
        AnswerGate(true);
        Frames(40);
        ASSERT_TRUE(Page()->m_Opened);
    }
    void SetAddress(const std::string& text) {
        W().Find(std::string(kField) + "InputSubscribe")->GetComponent<engine::InputField>()->SetText(text);
    }
    // Empty while the field shows no message at all.
    std::optional<SubscribeState> Shown() { return Page()->ShownMessage(); }

    engine::RecordingUrlOpener m_Opener;
    engine::UrlOpener* m_PreviousOpener = nullptr;
};

TEST_F(GrownUpsPageTest, TheTitleButtonOpensThePageOnlyThroughTheGate) {
    Load();
    engine::SceneObject* panel = W().Find("GrownUps/UI/Panel");
    engine::Camera* camera = W().Find("GrownUps/Camera")->GetComponent<engine::Camera>();
    W().Find("Menu/GUI/GrownUps")->GetComponent<engine::Button>()->Press();
    Frames(1);
    AnswerGate(false);
    // As long as OpenPage() waits for the page to be there, so a page that is merely late would be
    // caught too.
    Frames(40);
    EXPECT_FALSE(Page()->m_Opened);
    EXPECT_FALSE(panel->ActiveSelf());

    OpenPage();
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_TRUE(camera->Enabled());
    EXPECT_NEAR(engine::RectTransform::Of(panel)->AnchoredPosition().x, 0, 0.01) << "slid all the way in";

    // The panel rests at x 0 when open and moves towards positive x when closing. It stays active
    // during the slide and is switched off, with its camera, only at the end; three frames in, it
    // must still be visible and already moving.
    Page()->CloseDialog();
    Frames(3);
    EXPECT_TRUE(panel->ActiveSelf()) << "still sliding out";
    EXPECT_GT(engine::RectTransform::Of(panel)->AnchoredPosition().x, 0);
    Frames(40);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FALSE(camera->Enabled());
}

TEST_F(GrownUpsPageTest, ShowsTheDeviceLanguage) {
    // Has to come before Load(), so that the page starts in this language; TearDown removes the
    // variable.
    setenv("KIVO_LANGUAGE", "de", 1);
    Load();
    Frames(40);
    EXPECT_EQ(Page()->m_Title->GetText(), "Für Erwachsene");
    EXPECT_FALSE(Page()->m_HowToPlay4->GetText().empty());
}

TEST_F(GrownUpsPageTest, ALanguageTheDocumentLacksShowsEnglish) {
    setenv("KIVO_LANGUAGE", "zh", 1);
    Load();
    Frames(40);
    EXPECT_EQ(Page()->m_Title->GetText(), "For grown-ups");
}

TEST_F(GrownUpsPageTest, TheScrollContentIsAsHighAsItsRows) {
    Load();
    OpenPage();
    Frames(40);
    engine::RectTransform* content = Page()->m_SlideContent.Get();
    float rows = 0;
    // Adds up the heights of the direct children, which are the rows stacked in the scroll view.
    for (int i = 0; i < content->Owner()->ChildCount(); ++i)
        rows += engine::RectTransform::Of(content->Owner()->Child(i))->GetRect().height;
    // Guards the next check: with no rows, or rows without a height, both sides would be 0 and
    // agree.
    EXPECT_GT(rows, 700);
    EXPECT_NEAR(content->GetRect().height, rows, 0.01);
}

// One link of the page as two member pointers, the method that asks for it and the string it
// should open, so that one test body serves all the links.
struct LinkCase {
    const char* name;
    void (GrownUps::*open)();
    std::string GrownUps::*link;
};

class GrownUpsLinks : public GrownUpsPageTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(GrownUpsLinks, GoToTheBrowserOnlyThroughTheGate) {
    Load();
    OpenPage();
    // Only what this link opens may count below.
    m_Opener.Clear();
    (Page()->*GetParam().open)();
    AnswerGate(false);
    EXPECT_TRUE(m_Opener.Opened().empty()) << "a wrong answer opens nothing";
    EXPECT_TRUE(Page()->m_Opened) << "and leaves the page open";
    // Lets the gate finish with the wrong answer before it is asked for again.
    Frames(30);
    (Page()->*GetParam().open)();
    AnswerGate(true);
    // Compares the whole list: exactly one address was opened, and the refused try added none.
    EXPECT_EQ(m_Opener.Opened(), std::vector<std::string>{Page()->*GetParam().link});
}

INSTANTIATE_TEST_SUITE_P(
    GrownUps, GrownUpsLinks,
    ::testing::Values(LinkCase{"website", &GrownUps::WebsiteOpen, &GrownUps::m_WebsiteLink},
                      LinkCase{"facebook", &GrownUps::FacebookLike, &GrownUps::m_FaceBookLink},
                      LinkCase{"instagram", &GrownUps::InstagramLike, &GrownUps::m_InstagramLink}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GrownUpsPageTest, TheBackKeyClosesThePageButNotWhileTheGateIsUp) {
    Load();
    OpenPage();
    // Puts the gate up over the open page, so that two things could react to the same key.
    Page()->WebsiteOpen();
    R().PressKey(engine::Key::Escape);
    Frames(1);
    EXPECT_FALSE(Gate().m_Opened);
    EXPECT_TRUE(Page()->m_Opened) << "the key closed the gate only";
    // The pause separates the two presses; the second finds no gate and reaches the page.
    Frames(30);
    R().PressKey(engine::Key::Escape);
    Frames(1);
    EXPECT_FALSE(Page()->m_Opened);
}

TEST_F(GrownUpsPageTest, WithoutARelayThePageSaysTheNewsletterIsNotAvailable) {
    // Without a server base and list id there is nowhere to send an address, so the input and the
    // button give way to a text.
    Load(false);
    OpenPage();
    EXPECT_TRUE(W().Find(std::string(kField) + "TextNotAvailable")->ActiveSelf());
    EXPECT_FALSE(W().Find(std::string(kField) + "ButtonSubscribe")->ActiveSelf());
    EXPECT_FALSE(W().Find(std::string(kField) + "InputSubscribe")->ActiveSelf());
}

// Each message of the field, as the subscription it follows ends.
struct FieldCase {
    const char* name;
    bool online;
    std::string address;
    // The relay's scripted replies. A third value of true makes the server hold that reply until
    // ReleaseHeld().
    std::vector<Answer> relay;
    SubscribeState shown; // once the sending has ended
    bool queued;          // the address is kept for the next start
};

class GrownUpsField : public GrownUpsPageTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(GrownUpsField, ShowsWhatHappenedToTheAddress) {
    const FieldCase& c = GetParam();
    m_Server.Script(kMembers, c.relay);
    Load();
    OpenPage();
    // The flag is copied into the hook, which is static and stays set until TearDown, later than
    // this test body and its locals.
    GrownUps::IsReachable = [online = c.online] { return online; };
    SetAddress(c.address);
    Page()->Subscribe();
    // Sending is a passing state, so it is checked at once, then again 30 frames after the request
    // has reached the server. The held reply is what keeps it from moving on.
    if (c.shown == SubscribeState::Sending) {
        EXPECT_EQ(Shown(), SubscribeState::Sending);
        ASSERT_TRUE(StepUntil([&] { return m_Server.HeldNow() == 1; }));
        Frames(30);
    } else {
        // The result is not needed here: if the state never comes, the check below fails and
        // prints the one shown instead.
        StepUntil([&] { return Shown() == c.shown; });
    }
    EXPECT_EQ(Shown(), c.shown);
    const engine::SettingsStore& store = engine::SettingsStore::Instance();
    // Both sides are yes-or-no values: whether the address stands in the stored queue, and whether
    // it should. For "done" the search finds nothing, giving false on both sides.
    EXPECT_EQ(store.GetString(MailchimpPluginBase::kQueueKey).find(c.address) != std::string::npos, c.queued);
    // The held reply has to go before the server is taken down; in the other cases none is
    // waiting.
    m_Server.ReleaseHeld();
}

// The queue tells apart messages that look alike. With no internet or a bad address nothing is
// queued; while sending, and after repeated 503 replies, the address stays stored although the
// player already reads Subscribed; only an accepted address leaves the queue and shows Done.
INSTANTIATE_TEST_SUITE_P(
    GrownUps, GrownUpsField,
    ::testing::Values(
        FieldCase{
            "no_internet", false, "parent@example.com", {{200, "{}"}}, SubscribeState::NoInternet, false},
        FieldCase{"bad_address", true, "parent.example.com", {{200, "{}"}}, SubscribeState::BadEmail, false},
        FieldCase{"sending", true, "parent@example.com", {{200, "{}", true}}, SubscribeState::Sending, true},
        FieldCase{"failed_after_retries",
                  true,
                  "parent@example.com",
                  {{503, "down"}},
                  SubscribeState::Subscribed,
                  true},
        FieldCase{"done",
                  true,
                  "parent@example.com",
                  {{200, R"({"status":"pending"})"}},
                  SubscribeState::Done,
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GrownUpsPageTest, TheSubscribeScriptReachesTheRelay) {
    // Scripted before the scene loads, so that the reply is ready whenever the request arrives.
    m_Server.Script(kMembers, {{200, R"({"status":"pending"})"}});
    Load();
    engine::RenderModule& render = engine::RenderModule::Of(W());
    engine::ScenarioHost host = engine::MainCameraHost(render);
    engine::ScenarioRunner runner(R(), host);
    const engine::ScenarioResult r =
        runner.RunFile(std::string(KIVO_TEST_DIR) + "/data/scripts/grownups_subscribe.json");
    ASSERT_TRUE(r.ok) << r.error;
    // The script may end before the reply has been handled, so the test steps on until the page
    // shows Done.
    ASSERT_TRUE(StepUntil([&] { return Shown() == SubscribeState::Done; }));
    const std::vector<Hit> hits = m_Server.Hits(kMembers);
    // One press must give one request; this also makes hits[0] valid for the next line.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(hits[0].body)["email_address"], "parent@example.com");
}

} // namespace
