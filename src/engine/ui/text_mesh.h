#pragma once
// Text standing in the world (a machine's display, a sign): the UI's fonts made into a picture that the
// object's SpriteRenderer draws, so it sorts, tints and hides like any other picture of the house.
#include <string>

#include "engine/core/component.h"
#include "engine/core/types.h"
#include "engine/ui/text.h"

namespace engine {

class SpriteRenderer;

/// Shows m_Text with the SpriteRenderer of its object (added when missing). A line of font size 1 is
/// m_CharacterSize / 100 world units high, so size 35 at character size 1 is 0.35 units. The anchor
/// says which point of the text block sits at the object's position. The picture is made again only
/// when the text, font, size or style change; the colour is the renderer's tint.
class TextMesh : public Component {
public:
    /// Picture pixels per font-size unit: glyphs stay crisp when the camera comes close.
    static constexpr int kPixelsPerFontUnit = 2;

    std::string m_Text;
    std::string m_Font = "DejaVu Sans";
    int m_FontSize = 35;
    float m_CharacterSize = 1;
    TextAnchor m_Anchor = TextAnchor::MiddleCenter;
    FontStyle m_FontStyle = FontStyle::Normal;
    Color m_Color = Color::White();
    bool m_RichText = true;

    void Fields(FieldVisitor& v) override;

    /// Setters that mark the picture for remaking (on the next LateUpdate, or Refresh()).
    void SetText(std::string text);
    void SetFontSize(int size);
    const std::string& GetText() const { return m_Text; }

    /// Makes the picture now when something changed. An empty text shows nothing.
    void Refresh();
    /// World size of what it shows now (0 x 0 for an empty text).
    glm::vec2 Size() const { return m_Size; }

    void Start() override;
    void LateUpdate() override;

private:
    SpriteRenderer* Renderer();
    std::string m_Shown;
    std::string m_ShownFont;
    int m_ShownSize = -1;
    float m_ShownCharacter = -1;
    TextAnchor m_ShownAnchor = TextAnchor::MiddleCenter;
    FontStyle m_ShownStyle = FontStyle::Normal;
    bool m_Made = false;
    glm::vec2 m_Size{0};
};

} // namespace engine
