#pragma once
// UI text: SDL_ttf faces found through fontconfig, laid out and wrapped in the element's rect,
// rendered once into a texture that is made again only when what it shows changes.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/image_io.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };
enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

/// Rich text: <b>…</b> bold, <i>…</i> italic, <color=#rrggbb[aa]>…</color>; <size=…> is accepted
/// and ignored; anything else in angle brackets is shown as written. Glyphs the main font lacks
/// (Chinese, Japanese, Korean) come from the CJK font. Font size is in canvas units.
/// Unlike images, texts are not raycast targets unless asked: a label never swallows a touch.
class Text : public Graphic {
public:
    Text();
    ~Text() override;

    const std::string& GetText() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }
    const std::string& Font() const { return m_Font; }
    /// A fontconfig family name ("DejaVu Sans").
    void SetFont(std::string family) { m_Font = std::move(family); }
    int FontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    FontStyle GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(FontStyle s) { m_FontStyle = s; }
    TextAnchor Alignment() const { return m_Alignment; }
    void SetAlignment(TextAnchor a) { m_Alignment = a; }
    HorizontalWrapMode HorizontalOverflow() const { return m_HorizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode m) { m_HorizontalOverflow = m; }
    VerticalWrapMode VerticalOverflow() const { return m_VerticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode m) { m_VerticalOverflow = m; }
    float LineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float s) { m_LineSpacing = s; }
    bool SupportRichText() const { return m_RichText; }
    void SetSupportRichText(bool v) { m_RichText = v; }
    /// Best fit: the largest size from min to max at which the text fits the rect.
    bool BestFit() const { return m_BestFit; }
    void SetBestFit(bool v) { m_BestFit = v; }
    int MinSize() const { return m_MinSize; }
    int MaxSize() const { return m_MaxSize; }
    void SetBestFitRange(int minSize, int maxSize) {
        m_MinSize = minSize;
        m_MaxSize = maxSize;
    }

    /// Width of the text on one line (only line breaks in the text wrap), canvas units.
    float PreferredWidth();
    /// Height of the text wrapped at the rect's width.
    float PreferredHeight();
    /// Height of the text wrapped at `width` canvas units.
    float PreferredHeightForWidth(float width);
    /// Lines shown at the last draw (or measure).
    int LineCount() const;
    /// The font size the last draw used (differs from FontSize() with best fit).
    int ResolvedFontSize() const { return m_ResolvedSize; }

    /// A text field shows its caret at the end of the text.
    void SetCaretVisible(bool v) { m_Caret = v; }

    void Draw(const UIDrawContext& ctx) override;
    void Fields(FieldVisitor& v) override;

    struct Layout; // laid-out lines and glyph runs, in pixels

private:
    struct Request {
        std::string text;
        std::string font;
        int pixelSize = 0;
        int style = 0;
        int maxWidth = -1;  // pixels; -1: no wrapping
        int maxHeight = -1; // pixels; -1: no truncation
        float lineSpacing = 1;
        bool rich = true;
        bool operator==(const Request&) const = default;
    };
    struct Cache;

    float CanvasPixelScale() const;
    Request MakeRequest(float pixelScale, int fontSize, bool wrap, bool truncate, float width,
                        float height) const;
    /// The layout for `req`, from the cache when it was asked before.
    const Layout& LayoutFor(const Request& req, Cache& cache);

    std::string m_Text;
    std::string m_Font = "DejaVu Sans";
    int m_FontSize = 14;
    FontStyle m_FontStyle = FontStyle::Normal;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode m_HorizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode m_VerticalOverflow = VerticalWrapMode::Truncate;
    float m_LineSpacing = 1;
    bool m_RichText = true;
    bool m_BestFit = false;
    int m_MinSize = 10;
    int m_MaxSize = 40;

    bool m_Caret = false;
    int m_ResolvedSize = 0;
    std::unique_ptr<Cache> m_Draw;    // what is drawn, with its texture
    std::unique_ptr<Cache> m_Measure; // preferred-size queries
};

/// The picture of `text` as one block: lines broken only where the text breaks them, aligned by the
/// column of `align`, white glyphs (rich-text colours kept) on transparent, `pixelSize` px high. Empty
/// when the text is empty or no font can be found. Text drawn in the world (TextMesh) is made of it.
Image RenderTextPicture(const std::string& text, const std::string& family, int pixelSize, FontStyle style,
                        TextAnchor align, bool rich = true);

} // namespace engine
