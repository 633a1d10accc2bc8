#pragma once
// A one-line text entry: typed text arrives from SDL text input through the UIModule while the
// field has the focus (a pointer-down on it gives it; one anywhere else, or Enter, takes it away).
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event.h"

namespace engine {

class InputField : public Component, public PointerHandler {
public:
    enum class ContentType { Standard = 0, IntegerNumber = 2, EmailAddress = 6 };

    const std::string& GetText() const { return m_Text; }
    /// Replaces the text, keeping only what the content type allows, up to the character limit.
    void SetText(std::string_view text);

    Text* TextComponent() const { return m_TextComponent.Get(); }
    void SetTextComponent(Text* t);
    /// Shown while the text is empty.
    Graphic* Placeholder() const { return m_Placeholder.Get(); }
    void SetPlaceholder(Graphic* g);
    /// Code points at most; 0 is no limit.
    int CharacterLimit() const { return m_CharacterLimit; }
    void SetCharacterLimit(int n);
    ContentType GetContentType() const { return m_ContentType; }
    void SetContentType(ContentType t) { m_ContentType = t; }
    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool v) { m_Interactable = v; }

    /// After each change of the text, with the new text.
    UIEvent<const std::string&>& OnValueChanged() { return m_OnValueChanged; }
    /// When editing ends (focus lost or Enter), with the text.
    UIEvent<const std::string&>& OnEndEdit() { return m_OnEndEdit; }

    bool IsFocused() const { return m_Focused; }
    /// Takes the focus and starts text input.
    void ActivateInputField();
    /// Gives the focus up; OnEndEdit runs when it had it.
    void DeactivateInputField();

    /// Typed UTF-8 text, appended at the end (characters the content type refuses are dropped).
    void ProcessTextInput(std::string_view utf8);
    /// Removes the last code point.
    void ProcessBackspace();
    /// Enter: editing ends.
    void ProcessSubmit() { DeactivateInputField(); }

    uint32_t HandledEvents() const override;
    void OnPointerEvent(PointerEventType type, PointerEventData& data) override;
    void Fields(FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UIModule;
    /// Appends what may be appended of `utf8` to `text`.
    std::string Filter(std::string text, std::string_view utf8) const;
    void UpdateLabel();
    void ChangeText(std::string text);

    std::string m_Text;
    Ref<Text> m_TextComponent;
    Ref<Graphic> m_Placeholder;
    int m_CharacterLimit = 0;
    ContentType m_ContentType = ContentType::Standard;
    bool m_Interactable = true;
    UIEvent<const std::string&> m_OnValueChanged;
    UIEvent<const std::string&> m_OnEndEdit;
    bool m_Focused = false;
};

} // namespace engine
