#pragma once
// The grown-ups page: behind the parental gate, a page for parents slides in over the title with its
// texts in the device language, how-to-play pictures, links to the website and social pages (each
// through the gate again) and the newsletter field.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/frontend/newsletter.h"

namespace kivo {

/// One language's texts of the page.
struct GrownUpLanguage {
    std::string Language;
    std::string Title;
    std::string Content;
    std::string Content2;
    std::string HowToPlay1;
    std::string HowToPlay2;
    std::string HowToPlay3;
    std::string HowToPlay4;
    std::string Footer;
    std::string Instructions;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(GrownUpLanguage, Language, Title, Content, Content2,
                                                HowToPlay1, HowToPlay2, HowToPlay3, HowToPlay4, Footer,
                                                Instructions)
};

/// The shipped text document.
struct GrownUpData {
    std::string CacheVersion;
    std::vector<GrownUpLanguage> GrownUpStuff;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(GrownUpData, CacheVersion, GrownUpStuff)

    /// The entry for `code`, else the English one, else the first; null when there is none.
    const GrownUpLanguage* Pick(std::string_view code) const;
};

/// A text file shipped with the game ("text/<name>"); empty with m_Error set when it cannot be read.
class TextAsset : public engine::Asset {
public:
    static constexpr const char* kAssetKind = "text";
    std::string m_Text;
    std::string m_Error;
    std::string m_File;
};

/// On the page's root object.
class GrownUps : public engine::Component {
public:
    static inline GrownUps* m_Instance = nullptr;
    /// Seconds after a change of the texts or an opening before the scroll content is resized.
    static constexpr float kResizeDelay = 0.5f;
    /// Canvas height the slide distance is measured in.
    static constexpr float kCanvasHeight = 700;

    bool m_Opened = false;
    engine::Ref<engine::SceneObject> m_Button;
    engine::AssetRef<TextAsset> m_JsonData;
    engine::AssetRef<TextAsset> m_JsonDataFree;
    bool m_IsFree = false;
    engine::Ref<MailchimpPlugin> m_MailChimp;
    engine::Ref<engine::Text> m_Title, m_TextPart1, m_TextPart2;
    engine::Ref<engine::Text> m_HowToPlay1, m_HowToPlay2, m_HowToPlay3, m_HowToPlay4;
    engine::Ref<engine::Text> m_Footer, m_Instructions;
    engine::Ref<engine::Camera> m_Camera;
    engine::Ref<engine::SceneObject> m_Panel;
    engine::Ref<engine::RectTransform> m_SlideContent;
    engine::Ref<engine::Button> m_InstagramButton, m_FaceBookButton, m_BackButton, m_SubscribeButton,
        m_FooterButton;
    engine::Ref<engine::InputField> m_MailInput;
    GrownUpData m_GrownUpInfo;
    std::string m_WebsiteLink;
    std::string m_FaceBookLink;
    std::string m_InstagramLink;

    /// The host's network check; unset counts as online (a desktop cannot tell).
    static inline std::function<bool()> IsReachable;

    void Fields(engine::FieldVisitor& v) override;

    /// Puts the gate-then-open action on m_Button.
    void ActivateGrownUpButton();
    /// Through the gate, then opens the page.
    void SaveDialogOpen();
    void CloseDialog() { ShowDialog(false); }
    /// Through the gate, then the link in the browser.
    void WebsiteOpen();
    void FacebookLike();
    void InstagramLike();
    /// The subscribe button: checks the address and hands it to the sender.
    void Subscribe();
    void SubscribeCallback(bool completed);
    /// Slides the page in (true) or out (false).
    void ShowDialog(bool value);
    /// Puts the device language's texts (English, else the first language, when it has none) in place.
    void ApplyText();
    /// The slide content becomes as high as its children together.
    void ResizeScroll();
    /// The device language's code.
    static std::string GetLanguegeType();
    void EnableIntroButtons(bool) {}

    /// Shows `state`'s message alone (none for nullopt).
    void ShowMessage(std::optional<SubscribeState> state);
    /// The message shown now, if any.
    std::optional<SubscribeState> ShownMessage() const;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine StartPage();
    engine::Routine ResizeLater();
    void ThroughGate(const char* what, std::function<void(GrownUps&)> granted);
    void ShowAvailability();
    engine::SceneObject* Message(SubscribeState state) const;
};

} // namespace kivo
