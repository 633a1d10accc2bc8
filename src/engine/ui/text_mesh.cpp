/*
 * Turns a text into a sprite for the object's SpriteRenderer. Start and LateUpdate both go through
 * Refresh, which compares the fields with the m_Shown copies and returns early when they match.
 * SetText and SetFontSize only store the value, so the new picture appears at the next Refresh.
 */
#include "engine/ui/text_mesh.h"

#include "engine/core/registry.h"
#include "engine/core/scene_object.h"
#include "engine/render/renderers.h"
#include "engine/render/sprite.h"

namespace engine {

KIVO_COMPONENT(TextMesh);

namespace {

/// The pivot of a text block for an anchor: its column and row, y up.
glm::vec2 AnchorPivot(TextAnchor a) {
    // The enum runs row by row from the top, three to a row: MiddleLeft = 3 gives column 0, row 1,
    // so pivot (0, 0.5).
    const int col = int(a) % 3, row = int(a) / 3;
    return {col * 0.5f, 1.0f - row * 0.5f};
}

} // namespace

void TextMesh::Fields(FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Text);
    KIVO_FIELD(v, m_Font);
    KIVO_FIELD(v, m_FontSize);
    KIVO_FIELD(v, m_CharacterSize);
    KIVO_FIELD(v, m_Anchor);
    KIVO_FIELD(v, m_FontStyle);
    KIVO_FIELD(v, m_Color);
    KIVO_FIELD(v, m_RichText);
}

void TextMesh::SetText(std::string text) { m_Text = std::move(text); }
void TextMesh::SetFontSize(int size) { m_FontSize = size; }

SpriteRenderer* TextMesh::Renderer() {
    SpriteRenderer* r = Owner()->GetComponent<SpriteRenderer>();
    return r ? r : Owner()->AddComponent<SpriteRenderer>();
}

void TextMesh::Start() { Refresh(); }
void TextMesh::LateUpdate() { Refresh(); }

void TextMesh::Refresh() {
    SpriteRenderer* r = Renderer();
    r->m_Color = m_Color;
    if (m_Made && m_Shown == m_Text && m_ShownFont == m_Font && m_ShownSize == m_FontSize &&
        m_ShownCharacter == m_CharacterSize && m_ShownAnchor == m_Anchor && m_ShownStyle == m_FontStyle)
        return;
    // Noted before rendering, so a text that yields no picture is not tried again until one of
    // these values changes.
    m_Made = true;
    m_Shown = m_Text;
    m_ShownFont = m_Font;
    m_ShownSize = m_FontSize;
    m_ShownCharacter = m_CharacterSize;
    m_ShownAnchor = m_Anchor;
    m_ShownStyle = m_FontStyle;
    const int px = m_FontSize * kPixelsPerFontUnit;
    Image picture = RenderTextPicture(m_Text, m_Font, px, m_FontStyle, m_Anchor, m_RichText);
    if (picture.Empty() || m_CharacterSize <= 0) {
        r->SetSprite(nullptr);
        m_Size = {0, 0};
        return;
    }
    // px picture pixels are m_FontSize * m_CharacterSize / 100 world units
    const float ppu = float(kPixelsPerFontUnit) * 100.0f / m_CharacterSize;
    // Size 35 at character size 1: 70 px at 200 px per unit is 0.35 units.
    m_Size = glm::vec2(picture.width, picture.height) / ppu;
    r->SetSprite(Sprite::Create("Text " + m_Text, std::move(picture), AnchorPivot(m_Anchor), ppu));
}

} // namespace engine
