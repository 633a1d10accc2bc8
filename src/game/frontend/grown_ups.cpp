/*
 * Runs the parents' page from finding its scene objects to reporting a newsletter sign-up. Start
 * looks the objects up by path and wires the buttons; one frame later StartPage reads the JSON
 * document, fills the texts and arms the opening button. The opening button and the outside links
 * go through ThroughGate, which hands the shared KidLock a callback to run once access is granted.
 * ShowDialog slides the panel, and m_Opened records which way it was last sent. Callbacks that can
 * outlive a call hold a Ref and check it, so they do nothing once the page is gone.
 */
#include "game/frontend/grown_ups.h"

#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/l10n/locale.h"
#include "engine/platform/url_opener.h"
#include "engine/tween/tween_ui.h"
#include "game/core/scene_paths.h"
#include "game/frontend/parental_gate.h"

namespace kivo {

KIVO_COMPONENT(GrownUps);

namespace {

// Registration is a side effect of initialising this constant; its value is not read.
const bool g_TextLoader = [] {
    engine::AssetDatabase::RegisterLoader(
        TextAsset::kAssetKind, [](const std::string& name) -> std::shared_ptr<engine::Asset> {
            // The asset is returned even after a failure, with m_Error set. Callers must test
            // m_Error, not just the pointer.
            auto asset = std::make_shared<TextAsset>();
            asset->m_Name = name;
            asset->m_File = name + ".json";
            const std::string path = engine::AssetDatabase::FindFile(asset->m_File);
            if (path.empty()) {
                asset->m_Error = "not found in the asset folders";
            } else {
                std::ifstream in(path, std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                // A file that does not open leaves failbit on `in`. An empty one sets it on `text`
                // instead, so it loads as an empty text without an error here.
                if (in.bad() || in.fail()) asset->m_Error = "cannot be read";
                asset->m_File = path;
                asset->m_Text = text.str();
            }
            if (!asset->m_Error.empty())
                engine::LogWarning("Text \"" + asset->m_File + "\" " + asset->m_Error);
            return asset;
        });
    return true;
}();

// The page's texts: where each goes and which field of the document fills it.
struct TextSlot {
    const char* path; // under the slide content, except the title (under the panel)
    bool underPanel;
    // Pointers to members let one loop in Start find the objects and one in ApplyText copy the
    // strings, so a new text needs a row in the table and a field on each side.
    engine::Ref<engine::Text> GrownUps::*text;
    std::string GrownUpLanguage::*value;
};
// "Title" is looked up as UI/Panel/Title, while "Footer/Text" becomes UI/Panel/Scroll
// View/SlideContent/Footer/Text. Renaming an object in the scene means changing its row.
constexpr TextSlot kTexts[] = {
    {"Title", true, &GrownUps::m_Title, &GrownUpLanguage::Title},
    {"Text1", false, &GrownUps::m_TextPart1, &GrownUpLanguage::Content},
    {"Text2", false, &GrownUps::m_TextPart2, &GrownUpLanguage::Content2},
    {"HowToPlay1/Text", false, &GrownUps::m_HowToPlay1, &GrownUpLanguage::HowToPlay1},
    {"HowToPlay2/Text", false, &GrownUps::m_HowToPlay2, &GrownUpLanguage::HowToPlay2},
    {"HowToPlay3/Text", false, &GrownUps::m_HowToPlay3, &GrownUpLanguage::HowToPlay3},
    {"HowToPlay4/Text", false, &GrownUps::m_HowToPlay4, &GrownUpLanguage::HowToPlay4},
    {"Footer/Text", false, &GrownUps::m_Footer, &GrownUpLanguage::Footer},
    {"Instructions", false, &GrownUps::m_Instructions, &GrownUpLanguage::Instructions},
};

// The same scheme for buttons: Start stores the component in `button` and makes a click run
// `action` on the page.
struct ButtonSlot {
    const char* path;
    bool underPanel;
    engine::Ref<engine::Button> GrownUps::*button;
    void (GrownUps::*action)();
};
constexpr ButtonSlot kButtons[] = {
    {"Footer/Footer", false, &GrownUps::m_FooterButton, &GrownUps::WebsiteOpen},
    {"Back", true, &GrownUps::m_BackButton, &GrownUps::CloseDialog},
    {"Facebook/ButtonFacebook", false, &GrownUps::m_FaceBookButton, &GrownUps::FacebookLike},
    {"Instagram/ButtonInstagram", false, &GrownUps::m_InstagramButton, &GrownUps::InstagramLike},
    {"Subscribe/ButtonSubscribe", false, &GrownUps::m_SubscribeButton, &GrownUps::Subscribe},
};

// Also the parent of the sign-up messages, whose paths Message builds from it.
constexpr const char* kSubscribeButton = "Subscribe/ButtonSubscribe";
constexpr const char* kNotAvailable = "Subscribe/TextNotAvailable";

} // namespace

// Two exact, case-sensitive passes, first for `code`, then for "en". With entries de, en and fr,
// "it" gives en; with only de and fr it gives de. The result points into GrownUpStuff, so it must
// not be kept across a change of that vector.
const GrownUpLanguage* GrownUpData::Pick(std::string_view code) const {
    for (const std::string_view want : {code, std::string_view("en")})
        for (const GrownUpLanguage& l : GrownUpStuff)
            if (l.Language == want) return &l;
    return GrownUpStuff.empty() ? nullptr : &GrownUpStuff.front();
}

void GrownUps::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Opened);
    KIVO_FIELD(v, m_Button);
    KIVO_FIELD(v, m_JsonData);
    KIVO_FIELD(v, m_JsonDataFree);
    KIVO_FIELD(v, m_IsFree);
    KIVO_FIELD(v, m_MailChimp);
    KIVO_FIELD(v, m_WebsiteLink);
    KIVO_FIELD(v, m_FaceBookLink);
    KIVO_FIELD(v, m_InstagramLink);
}

std::string GrownUps::GetLanguegeType() {
    return engine::DeviceLanguage();
}

// The order matters: the content is found under the panel, and StartPage comes last because its
// ApplyText writes through the refs collected here.
void GrownUps::Start() {
    m_Instance = this;
    engine::SceneObject* root = Owner();
    m_Camera = FindChildComponentOnce<engine::Camera>(root, "Camera", "Camera");
    m_Panel = FindChildOnce(root, "UI/Panel");
    engine::SceneObject* panel = m_Panel.Get();
    engine::SceneObject* content = nullptr;
    if (panel) {
        m_SlideContent =
            FindChildComponentOnce<engine::RectTransform>(panel, "Scroll View/SlideContent", "RectTransform");
        if (m_SlideContent) content = m_SlideContent->Owner();
    }
    for (const TextSlot& t : kTexts)
        this->*t.text = FindChildComponentOnce<engine::Text>(t.underPanel ? panel : content, t.path, "Text");
    // Captured in place of `this`, so a click looks the page up at that moment and is dropped when
    // the Ref gives null.
    const engine::Ref<GrownUps> self(this);
    for (const ButtonSlot& b : kButtons) {
        engine::Button* button =
            FindChildComponentOnce<engine::Button>(b.underPanel ? panel : content, b.path, "Button");
        this->*b.button = button;
        if (button)
            button->OnClick().AddListener([self, action = b.action] {
                if (GrownUps* page = self.Get()) (page->*action)();
            });
    }
    m_MailInput =
        FindChildComponentOnce<engine::InputField>(content, "Subscribe/InputSubscribe", "InputField");
    StartRoutine(StartPage());
}

engine::Routine GrownUps::StartPage() {
    // Until this returns, the page has neither its document's texts nor a listener on m_Button.
    co_await engine::NextFrame();
    const engine::AssetRef<TextAsset>& which = m_IsFree ? m_JsonDataFree : m_JsonData;
    const TextAsset* doc = which.Get();
    // A missing document is reported here. One with m_Error set was already logged by the loader,
    // so it passes through without a second warning.
    if (!doc) {
        engine::LogWarning("GrownUps on '" + Owner()->Path() +
                           "': no text document is set; the page keeps its texts");
    } else if (doc->m_Error.empty()) {
        try {
            // If ReadJson throws, the assignment does not happen. m_GrownUpInfo then stays without
            // entries, Pick returns null and ApplyText leaves the placed texts alone.
            m_GrownUpInfo = ReadJson<GrownUpData>(doc->m_Text);
        } catch (const JsonReadError& e) {
            engine::LogWarning("GrownUps: the text document \"" + doc->m_File + "\" does not read (" +
                               e.what() + "); the page keeps its texts");
        }
    }
    // Both calls run after a failed read too, so the page can still be opened with the texts from
    // the scene.
    ApplyText();
    ActivateGrownUpButton();
}

void GrownUps::OnDestroy() {
    // Another page may have taken the pointer in its own Start, so a page clears it only while it
    // still holds it.
    if (m_Instance == this) m_Instance = nullptr;
}

void GrownUps::ApplyText() {
    const GrownUpLanguage* texts = m_GrownUpInfo.Pick(GetLanguegeType());
    if (!texts) return;
    // A key left out of the document reads as an empty string, and that is written as well,
    // blanking the text.
    for (const TextSlot& t : kTexts)
        if (engine::Text* text = (this->*t.text).Get()) text->SetText(texts->*t.value);
    StartRoutine(ResizeLater());
}

// Two of these can be pending, one from ApplyText and one from an opening. ResizeScroll measures
// from zero each time, so the later run simply repeats the work.
engine::Routine GrownUps::ResizeLater() {
    co_await engine::WaitForSeconds(kResizeDelay);
    ResizeScroll();
}

void GrownUps::ResizeScroll() {
    engine::RectTransform* content = m_SlideContent.Get();
    if (!content) return;
    float height = 0;
    const engine::SceneObject* box = content->Owner();
    // Only direct children count, with no test for being active; spacing between them is not
    // added. Heights of 300, 120 and 80 give 500.
    for (int i = 0; i < box->ChildCount(); ++i)
        if (auto* rt = box->Child(i)->GetComponent<engine::RectTransform>()) height += rt->GetRect().height;
    content->SetSizeWithCurrentAnchors(engine::RectAxis::Vertical, height);
}

void GrownUps::ActivateGrownUpButton() {
    engine::SceneObject* owner = m_Button.Get();
    engine::Button* button = owner ? owner->GetComponent<engine::Button>() : nullptr;
    if (!button) {
        WarnOnce(this, "no button",
                 "GrownUps on '" + Owner()->Path() + "': m_Button has no Button; the page cannot open");
        return;
    }
    const engine::Ref<GrownUps> self(this);
    // Each call adds another listener, so this should run once per page, as StartPage does.
    button->OnClick().AddListener([self] {
        if (GrownUps* page = self.Get()) page->SaveDialogOpen();
    });
}

// Without a gate the action is refused, not let through. `what` serves only to name it in the
// warning.
void GrownUps::ThroughGate(const char* what, std::function<void(GrownUps&)> granted) {
    KidLock* gate = KidLock::_Instance;
    if (!gate) {
        WarnOnce(this, "no gate",
                 std::string("GrownUps: no parental gate in the scene; ") + what + " stays closed");
        return;
    }
    const engine::Ref<GrownUps> self(this);
    // Both delegates are replaced before InitLock, because the gate is shared and could still hold
    // those of an earlier request.
    gate->SetAccessGrantedDelegate([self, granted] {
        if (GrownUps* page = self.Get()) granted(*page);
    });
    gate->SetAccessDeniedDelegate({});
    gate->InitLock();
}

void GrownUps::SaveDialogOpen() {
    // Tested before the gate, so a page that is already open does not ask again.
    if (m_Opened) return;
    ThroughGate("the grown-ups page", [](GrownUps& page) { page.ShowDialog(true); });
}

void GrownUps::WebsiteOpen() {
    // The link is read when access is granted, not at the click.
    ThroughGate("the website", [](GrownUps& page) { engine::OpenUrl(page.m_WebsiteLink); });
}

void GrownUps::FacebookLike() {
    ThroughGate("the social page", [](GrownUps& page) { engine::OpenUrl(page.m_FaceBookLink); });
}

void GrownUps::InstagramLike() {
    ThroughGate("the social page", [](GrownUps& page) { engine::OpenUrl(page.m_InstagramLink); });
}

void GrownUps::ShowDialog(bool value) {
    // Set before anything else, since the tween's finish callback reads it to learn whether the
    // page should still be closed.
    m_Opened = value;
    engine::SceneObject* panel = m_Panel.Get();
    if (value) {
        if (engine::Camera* cam = m_Camera.Get()) cam->SetEnabled(true);
        if (panel) panel->SetActive(true);
        ShowAvailability();
    }
    // The lower bound of 1 keeps a reported height of 0 from causing a division by zero below.
    const float h = float(std::max(1, engine::Input::ScreenHeight()));
    // The screen width in canvas units: 1920 by 1080 gives 1920 * 700 / 1080, about 1244, so the
    // panel travels one whole screen width.
    const float away = float(engine::Input::ScreenWidth()) * kCanvasHeight / h;
    auto* tween = panel ? panel->GetComponent<engine::TweenAnchoredPosition>() : nullptr;
    if (!tween) {
        if (panel)
            WarnOnce(panel, "no slide",
                     "'" + panel->Path() + "': has no TweenAnchoredPosition; the page does not slide");
        // With no tween there is no finish callback, so closing switches the camera and panel off
        // at once.
        if (!value) {
            if (engine::Camera* cam = m_Camera.Get()) cam->SetEnabled(false);
            if (panel) panel->SetActive(false);
        }
    } else {
        tween->from = value ? glm::vec3(away, 0, 0) : glm::vec3(0);
        tween->to = value ? glm::vec3(0) : glm::vec3(away, 0, 0);
        const engine::Ref<GrownUps> self(this);
        // Installed for openings too, where m_Opened is still true at the end and the callback
        // returns early.
        tween->onFinished = [self] {
            GrownUps* page = self.Get();
            if (!page || page->m_Opened) return; // an opening that came after this closing wins
            if (engine::Camera* cam = page->m_Camera.Get()) cam->SetEnabled(false);
            if (engine::SceneObject* p = page->m_Panel.Get()) p->SetActive(false);
        };
        // One tween serves both ways by swapping `from` and `to`, so it is always rewound and
        // played forward.
        tween->SetDirection(engine::TweenDirection::Forward);
        tween->ResetToBeginning();
        tween->PlayForward();
    }
    // ShowAvailability may have switched parts of the content on or off, so the height is measured
    // again.
    if (value) StartRoutine(ResizeLater());
    ShowMessage(std::nullopt);
}

void GrownUps::Update() {
    if (!m_Opened) return;
    // The gate answers the back key itself while it is up.
    if (const KidLock* gate = KidLock::_Instance; gate && gate->m_Opened) return;
    if (engine::Input::GetKeyDown(engine::Key::Escape) || engine::Input::GetKeyDown(engine::Key::Back))
        ShowDialog(false);
}

// The enum value indexes kSubscribeStateNames, so the two must keep the same order. Null means the
// content or the message object was not found, and callers check for it.
engine::SceneObject* GrownUps::Message(SubscribeState state) const {
    engine::RectTransform* content = m_SlideContent.Get();
    if (!content) return nullptr;
    return FindChildOnce(content->Owner(),
                         std::string(kSubscribeButton) + "/Text" + kSubscribeStateNames[size_t(state)]);
}

void GrownUps::ShowMessage(std::optional<SubscribeState> state) {
    // Visiting every state switches the previous message off in the same pass; nullopt matches
    // none and so hides them all.
    for (size_t i = 0; i < std::size(kSubscribeStateNames); ++i)
        if (engine::SceneObject* m = Message(SubscribeState(i))) m->SetActive(state && size_t(*state) == i);
}

std::optional<SubscribeState> GrownUps::ShownMessage() const {
    // The scene objects themselves are the record of what is shown; there is no separate field to
    // keep in step.
    for (size_t i = 0; i < std::size(kSubscribeStateNames); ++i)
        if (engine::SceneObject* m = Message(SubscribeState(i)); m && m->ActiveSelf())
            return SubscribeState(i);
    return std::nullopt;
}

// Runs at each opening, so it follows the sender's current state. The note is the opposite of the
// field and button, and the messages under the button are hidden along with it.
void GrownUps::ShowAvailability() {
    // Without a relay the field would only collect addresses it can never send: say so instead.
    const MailchimpPlugin* sender = m_MailChimp.Get();
    const bool available = sender && sender->Available();
    engine::RectTransform* content = m_SlideContent.Get();
    if (!content) return;
    engine::SceneObject* box = content->Owner();
    if (engine::SceneObject* note = FindChildOnce(box, kNotAvailable)) note->SetActive(!available);
    if (engine::SceneObject* input = FindChildOnce(box, "Subscribe/InputSubscribe"))
        input->SetActive(available);
    if (engine::SceneObject* button = FindChildOnce(box, kSubscribeButton)) button->SetActive(available);
}

void GrownUps::Subscribe() {
    ShowMessage(std::nullopt);
    MailchimpPlugin* sender = m_MailChimp.Get();
    if (!sender) {
        WarnOnce(this, "no sender",
                 "GrownUps on '" + Owner()->Path() + "': m_MailChimp is not set; nothing is sent");
        return;
    }
    if (IsReachable && !IsReachable()) {
        ShowMessage(SubscribeState::NoInternet);
        return;
    }
    // A missing field gives an empty address, which must pass the same IsEmail check as a typed
    // one.
    const engine::InputField* input = m_MailInput.Get();
    const std::string email = input ? input->GetText() : std::string();
    if (!MailchimpPluginBase::IsEmail(email)) {
        ShowMessage(SubscribeState::BadEmail);
        return;
    }
    const engine::Ref<GrownUps> self(this);
    // The state AddEmail returns is shown first; `completed` replaces it when the callback arrives
    // afterwards.
    ShowMessage(sender->AddEmail(email, [self](bool completed) {
        if (GrownUps* page = self.Get()) page->SubscribeCallback(completed);
    }));
}

void GrownUps::SubscribeCallback(bool completed) {
    // A failure keeps the address queued for the next start: that is what the field says.
    ShowMessage(completed ? SubscribeState::Done : SubscribeState::Subscribed);
}

} // namespace kivo
