/*
 * Assigned and typed text passes through Filter, which applies the content type and character
 * limit, and then through ChangeText, which stores it, refreshes the label and fires the change
 * event. Backspace cuts the text itself and goes straight to ChangeText. Text is UTF-8 and is
 * edited only at its end, so the code steps by whole sequences and counts code points, not bytes.
 * m_Focused gates typing and backspace; activating and deactivating keep it in step with the
 * UIModule's focus and SDL text input.
 */
#include "engine/ui/input_field.h"

#include <SDL.h>

#include <cstring>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_module.h"

namespace engine {

KIVO_COMPONENT(InputField);

namespace {
/// Byte length of the UTF-8 sequence starting with `b`.
int SequenceLength(unsigned char b) {
    return b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
}

// Counts every byte that is not a 10xxxxxx continuation byte, so the two bytes C3 A9 count as one
// code point.
int CodepointCount(std::string_view s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool EmailChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("!#$%&'*+-/=?^_`{|}~.@", c) != nullptr;
}
} // namespace

void InputField::Fields(FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Text);
    KIVO_FIELD(v, m_TextComponent);
    KIVO_FIELD(v, m_Placeholder);
    KIVO_FIELD(v, m_CharacterLimit);
    KIVO_FIELD(v, m_ContentType);
    KIVO_FIELD(v, m_Interactable);
}

void InputField::OnCreate() {
    RectTransform::Of(Owner());
}
void InputField::OnEnable() {
    UpdateLabel();
}
void InputField::OnDisable() {
    DeactivateInputField();
}

void InputField::SetTextComponent(Text* t) {
    m_TextComponent = t;
    UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* g) {
    m_Placeholder = g;
    UpdateLabel();
}

void InputField::SetCharacterLimit(int n) {
    // A negative limit becomes 0, which means no limit. The stored text is then filtered again:
    // "hello" with a limit of 3 becomes "hel" and fires the change event.
    m_CharacterLimit = std::max(0, n);
    SetText(m_Text);
}

std::string InputField::Filter(std::string text, std::string_view in) const {
    for (size_t i = 0; i < in.size();) {
        // Clamped to the bytes left, so a sequence cut short at the end of the input cannot carry
        // the step past it.
        const int len = std::min<int>(SequenceLength((unsigned char)in[i]), (int)(in.size() - i));
        const std::string_view ch = in.substr(i, len);
        i += len;
        if (m_CharacterLimit > 0 && CodepointCount(text) >= m_CharacterLimit) break;
        const char c = ch[0];
        bool ok = true;
        switch (m_ContentType) {
        case ContentType::IntegerNumber:
            // A minus is taken only as the first character: "-1-2" entered into an empty field
            // gives "-12".
            ok = (c >= '0' && c <= '9') || (c == '-' && text.empty());
            break;
        case ContentType::EmailAddress:
            ok = len == 1 && EmailChar(c);
            // A second @ is dropped, as is a dot at the start or straight after another dot:
            // "a..b@c@d" becomes "a.b@cd".
            if (c == '@') ok = ok && text.find('@') == std::string::npos;
            if (c == '.') ok = ok && !text.empty() && text.back() != '.';
            break;
        default:
            ok = (unsigned char)c >= 0x20 && c != 0x7F;
            break; // one line: no controls, no line breaks
        }
        if (ok) text.append(ch);
    }
    return text;
}

void InputField::ChangeText(std::string text) {
    // Equal text fires no event, so a listener that sets the same text again does not recurse.
    if (text == m_Text) return;
    m_Text = std::move(text);
    UpdateLabel();
    m_OnValueChanged.Invoke(m_Text);
}

void InputField::SetText(std::string_view text) {
    ChangeText(Filter({}, text));
}

void InputField::ProcessTextInput(std::string_view utf8) {
    if (!m_Focused) return;
    ChangeText(Filter(m_Text, utf8));
}

void InputField::ProcessBackspace() {
    if (!m_Focused || m_Text.empty()) return;
    std::string t = m_Text;
    // Steps back over continuation bytes to the lead byte: for the bytes 61 C3 A9, cut goes from 2
    // to 1 and "a" remains.
    size_t cut = t.size() - 1;
    while (cut > 0 && ((unsigned char)t[cut] & 0xC0) == 0x80)
        --cut;
    t.resize(cut);
    ChangeText(std::move(t));
}

void InputField::UpdateLabel() {
    if (Text* t = m_TextComponent.Get()) {
        t->SetText(m_Text);
        t->SetSupportRichText(false);
        t->SetCaretVisible(m_Focused);
    }
    if (Graphic* p = m_Placeholder.Get()) p->SetEnabled(m_Text.empty());
}

void InputField::ActivateInputField() {
    if (m_Focused || !m_Interactable || !IsActiveAndEnabled()) return;
    if (World* w = GetWorld()) w->GetOrAddModule<UIModule>()->SetFocus(this);
    m_Focused = true;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
    UpdateLabel();
}

void InputField::DeactivateInputField() {
    if (!m_Focused) return;
    // Cleared before the calls below, so a nested call returns at once and OnEndEdit fires once
    // per edit.
    m_Focused = false;
    // The module's focus is cleared only while it still names this field, so a focus already moved
    // to another field survives.
    if (World* w = GetWorld())
        if (auto* ui = w->GetModule<UIModule>(); ui && ui->FocusedField() == this) ui->SetFocus(nullptr);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    UpdateLabel();
    m_OnEndEdit.Invoke(m_Text);
}

uint32_t InputField::HandledEvents() const {
    return EventBit(PointerEventType::PointerDown) | EventBit(PointerEventType::PointerUp) |
           EventBit(PointerEventType::PointerClick);
}

void InputField::OnPointerEvent(PointerEventType type, PointerEventData&) {
    if (type == PointerEventType::PointerDown && m_Interactable && GroupStateOf(Owner()).interactable)
        ActivateInputField();
}

} // namespace engine
