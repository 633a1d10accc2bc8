/*
 * Turns a styled string into a picture of its glyphs and draws it as a textured quad, with a
 * blinking caret when asked. The string is parsed into styled characters, which get font faces,
 * are wrapped into lines of runs, blended into an image and uploaded as a texture. Layout, image
 * and texture are cached in that order, and Draw compares the inputs of each, so a changed setting
 * needs no explicit invalidation. Layout counts in device pixels and the rect in canvas units,
 * with the pixel scale between them. Measuring has its own cache, so asking for a preferred size
 * does not discard the drawn layout.
 */
#include "engine/ui/text.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/gfx.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"

namespace engine {

KIVO_COMPONENT(Text);

// Finished lines, measured in device pixels; a run's x counts from the left end of its own line.
// The font pointers come from the font library and are not closed here.
struct Text::Layout {
    struct Run {
        std::string utf8;
        TTF_Font* font = nullptr;
        Color color;
        bool hasColor = false;
        int x = 0;
        int width = 0;
    };
    struct Line {
        std::vector<Run> runs;
        int width = 0;
    };
    std::vector<Line> lines;
    int lineHeight = 0; // baseline to baseline
    int ascent = 0;
    int fontHeight = 0;
    int width = 0;
    int height = 0;
    bool truncated = false;
    bool anyColor = false; // some run has its own colour, so the text colour is baked in
    bool noFont = false;
};

// Holds one request and what was built from it. The stages depend on each other in order: a new
// layout clears rasterValid, and a new raster clears textureValid. The best-fit result has its own
// key, because it is searched with a different request from the one drawn.
struct Text::Cache {
    Request request;
    bool valid = false;
    Layout layout;
    // best fit
    Request fitKey;
    int fitRange[2] = {0, 0};
    int fitSize = 0;
    bool fitValid = false;
    // raster and texture
    bool rasterValid = false;
    TextAnchor rasterAlign = TextAnchor::UpperLeft;
    Color rasterColor;
    Image image;
    std::unique_ptr<Texture> texture;
    bool textureValid = false;
};

namespace {

// ---- characters ----------------------------------------------------------------------------------

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += (char)c;
    } else if (c < 0x800) {
        out += (char)(0xC0 | (c >> 6));
        out += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += (char)(0xE0 | (c >> 12));
        out += (char)(0x80 | ((c >> 6) & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    } else {
        out += (char)(0xF0 | (c >> 18));
        out += (char)(0x80 | ((c >> 12) & 0x3F));
        out += (char)(0x80 | ((c >> 6) & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    }
}

/// Decodes one code point at `i` and advances; broken bytes read as U+FFFD.
char32_t NextCodepoint(std::string_view s, size_t& i) {
    const auto b0 = (unsigned char)s[i++];
    if (b0 < 0x80) return b0;
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
    if (extra < 0 || b0 > 0xF4) return 0xFFFD;
    // The shifted mask keeps just the payload bits of the lead byte: 0x1F, 0x0F or 0x07 when one,
    // two or three bytes follow. E2 82 AC thus reads as U+20AC.
    char32_t c = b0 & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so decoding resumes with it and a cut-off character
        // does not swallow the next one.
        if (i >= s.size() || ((unsigned char)s[i] & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | ((unsigned char)s[i++] & 0x3F);
    }
    return c;
}

// Characters in these ranges become tokens of their own in BuildLayout, so a line may break
// between two of them without a space.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0;
}

struct StyledChar {
    char32_t cp;
    uint8_t style;
    bool hasColor;
    Color color;
};

// Takes a hex value starting with # or one of the names below, spelt in lower case. On false the
// caller leaves the tag in the text.
bool ParseColor(std::string_view v, Color& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
    if (!v.empty() && v.front() == '#') return Color::FromHex(std::string(v).c_str(), out);
    struct Named {
        const char* name;
        Color c;
    };
    static const Named names[] = {
        {"white", {1, 1, 1}},      {"black", {0, 0, 0}},         {"red", {1, 0, 0}},
        {"green", {0, 0.5f, 0}},   {"blue", {0, 0, 1}},          {"yellow", {1, 0.92f, 0.016f}},
        {"orange", {1, 0.65f, 0}}, {"grey", {0.5f, 0.5f, 0.5f}}, {"gray", {0.5f, 0.5f, 0.5f}},
        {"cyan", {0, 1, 1}},       {"magenta", {1, 0, 1}}};
    for (const Named& n : names)
        if (v == n.name) {
            out = n.c;
            return true;
        }
    return false;
}

// Bold and italic are counted, so nested tags close one level at a time; colours are stacked, so
// an end tag returns to the outer colour. Tags that are not recognised stay in the text as typed.
// anyColor is set only when a character really carries a colour, and is never cleared here.
std::vector<StyledChar> ParseRichText(const std::string& text, int baseStyle, bool rich, bool& anyColor) {
    std::vector<StyledChar> out;
    out.reserve(text.size());
    int bold = 0, italic = 0;
    std::vector<Color> colors;
    std::string_view s = text;
    for (size_t i = 0; i < s.size();) {
        if (rich && s[i] == '<') {
            const size_t close = s.find('>', i);
            if (close != std::string_view::npos && close - i < 64) {
                std::string_view tag = s.substr(i + 1, close - i - 1);
                bool known = true;
                Color c;
                if (tag == "b" || tag == "B")
                    ++bold;
                else if (tag == "/b" || tag == "/B")
                    bold = std::max(0, bold - 1);
                else if (tag == "i" || tag == "I")
                    ++italic;
                else if (tag == "/i" || tag == "/I")
                    italic = std::max(0, italic - 1);
                else if (tag.starts_with("color=") && ParseColor(tag.substr(6), c))
                    colors.push_back(c);
                else if (tag == "/color") {
                    if (!colors.empty()) colors.pop_back();
                } else if (tag.starts_with("size=") || tag == "/size") {
                } else
                    known = false;
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        const char32_t cp = NextCodepoint(s, i);
        // Dropping carriage returns makes a CR LF line end count as one newline.
        if (cp == '\r') continue;
        uint8_t style = (uint8_t)baseStyle;
        if (bold) style |= TTF_STYLE_BOLD;
        if (italic) style |= TTF_STYLE_ITALIC;
        out.push_back({cp, style, !colors.empty(), colors.empty() ? Color() : colors.back()});
        anyColor = anyColor || !colors.empty();
    }
    return out;
}

int MeasureUtf8(TTF_Font* font, const std::string& s) {
    if (!font || s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// ---- layout --------------------------------------------------------------------------------------

class Layouter {
public:
    Layouter(const std::string& family, int px) : m_Lib(FontLibrary::Instance()), m_Px(px) {
        m_Main = m_Lib.Resolve(family);
    }

    TTF_Font* MainFace(int style) {
        if (!m_Main) return nullptr;
        // The flag records that the face was tried, so a failed open is not repeated for each
        // character. The style indexes four entries and must be 0 to 3, hence the & 3 at the
        // callers.
        if (!m_MainFaces[style].first) m_MainFaces[style] = {true, m_Lib.Open(*m_Main, m_Px, style)};
        return m_MainFaces[style].second;
    }
    TTF_Font* CjkFace(int style) {
        if (!m_CjkFaces[style].first) {
            const FontFile* f = m_Lib.Cjk();
            m_CjkFaces[style] = {true, f ? m_Lib.Open(*f, m_Px, style) : nullptr};
        }
        return m_CjkFaces[style].second;
    }
    // ASCII and spaces stay with the main face without a glyph check. Other characters go to the
    // CJK face only if the main face lacks them and the CJK face has them; when neither does, the
    // main face is used and shows its missing-glyph mark.
    TTF_Font* FaceFor(char32_t cp, int style) {
        TTF_Font* mf = MainFace(style);
        if (mf && (cp < 0x80 || IsSpace(cp) || TTF_GlyphIsProvided32(mf, cp))) return mf;
        if (cp < 0x20) return mf;
        TTF_Font* cf = CjkFace(style);
        if (cf && TTF_GlyphIsProvided32(cf, cp)) return cf;
        return mf ? mf : cf;
    }

private:
    FontLibrary& m_Lib;
    int m_Px;
    const FontFile* m_Main = nullptr;
    std::pair<bool, TTF_Font*> m_MainFaces[4] = {};
    std::pair<bool, TTF_Font*> m_CjkFaces[4] = {};
};

enum class TokenKind { Word, Cjk, Space, Newline };
struct Token {
    int a, b;
    TokenKind kind;
};

} // namespace

// Builds a layout from scratch: faces, then tokens, then wrapped ranges, then runs. The limits are
// in pixels; a negative one means no limit, while 0 is a real limit.
static Text::Layout BuildLayout(const std::string& textIn, const std::string& family, int px, int style,
                                int maxWidth, int maxHeight, float lineSpacing, bool rich) {
    Text::Layout L;
    std::vector<StyledChar> chars = ParseRichText(textIn, style, rich, L.anyColor);
    Layouter fonts(family, px);
    std::vector<TTF_Font*> face(chars.size());
    std::vector<TTF_Font*> used;
    auto use = [&](TTF_Font* f) {
        if (f && std::find(used.begin(), used.end(), f) == used.end()) used.push_back(f);
    };
    // The main face counts even if no character uses it, so an empty or all-CJK text still gets
    // its line height.
    use(fonts.MainFace(style & 3));
    for (size_t i = 0; i < chars.size(); ++i) {
        face[i] = fonts.FaceFor(chars[i].cp, chars[i].style & 3);
        if (chars[i].cp != '\n') use(face[i]);
    }
    if (used.empty()) {
        L.noFont = true;
        return L;
    }
    int lineSkip = 0;
    for (TTF_Font* f : used) {
        lineSkip = std::max(lineSkip, TTF_FontLineSkip(f));
        L.ascent = std::max(L.ascent, TTF_FontAscent(f));
        L.fontHeight = std::max(L.fontHeight, TTF_FontHeight(f));
    }
    // At least 1, because the height limit below divides by it.
    L.lineHeight = std::max(1, (int)std::lround(lineSkip * lineSpacing));
    // There are no lines, but the font height is already set, which Draw needs to place a caret in
    // an empty text.
    if (chars.empty()) return L;

    auto textOf = [&](int a, int b) {
        std::string s;
        for (int i = a; i < b; ++i)
            AppendUtf8(s, chars[i].cp);
        return s;
    };
    // Width of [a, b): measured in pieces of one face each.
    auto widthOf = [&](int a, int b) {
        int w = 0;
        for (int i = a; i < b;) {
            int j = i + 1;
            while (j < b && face[j] == face[i])
                ++j;
            w += MeasureUtf8(face[i], textOf(i, j));
            i = j;
        }
        return w;
    };

    std::vector<Token> tokens;
    for (int i = 0, n = (int)chars.size(); i < n;) {
        const char32_t c = chars[i].cp;
        if (c == '\n') {
            tokens.push_back({i, i + 1, TokenKind::Newline});
            ++i;
        } else if (IsSpace(c)) {
            int j = i + 1;
            while (j < n && IsSpace(chars[j].cp))
                ++j;
            tokens.push_back({i, j, TokenKind::Space});
            i = j;
        } else if (IsCjk(c)) {
            tokens.push_back({i, i + 1, TokenKind::Cjk});
            ++i;
        } else {
            int j = i + 1;
            while (j < n && chars[j].cp != '\n' && !IsSpace(chars[j].cp) && !IsCjk(chars[j].cp))
                ++j;
            tokens.push_back({i, j, TokenKind::Word});
            i = j;
        }
    }

    // Greedy wrapping into char ranges.
    struct Range {
        int a = -1, b = -1;
    };
    std::vector<Range> ranges;
    Range cur;
    int curW = 0;
    bool curHasContent = false, softWrapped = false;
    auto endLine = [&](bool soft) {
        ranges.push_back(cur);
        cur = {};
        curW = 0;
        curHasContent = false;
        softWrapped = soft;
    };
    auto add = [&](int a, int b, int w, bool content) {
        if (cur.a < 0) cur.a = a;
        cur.b = b;
        curW += w;
        curHasContent = curHasContent || content;
    };
    for (const Token& t : tokens) {
        if (t.kind == TokenKind::Newline) {
            endLine(false);
            continue;
        }
        const int w = widthOf(t.a, t.b);
        if (t.kind == TokenKind::Space) {
            // Spaces at the start of a line made by wrapping are dropped; after a typed newline
            // they stay as an indent.
            if (!curHasContent && softWrapped) continue;
            add(t.a, t.b, w, false);
            continue;
        }
        // With a limit of 100, a word of 60, a space of 10 and a word of 50 make 120, so the
        // second word starts a new line. Spaces never cause a break themselves, and a line without
        // content is not ended here, so wrapping adds no empty lines.
        if (maxWidth >= 0 && curHasContent && curW + w > maxWidth) endLine(true);
        if (maxWidth >= 0 && w > maxWidth) {
            // A word wider than the rect breaks between letters.
            for (int i = t.a; i < t.b; ++i) {
                const int cw = widthOf(i, i + 1);
                // Each line takes at least one character, so even a limit of 0 comes to an end.
                if (curHasContent && curW + cw > maxWidth) endLine(true);
                add(i, i + 1, cw, true);
            }
            continue;
        }
        add(t.a, t.b, w, true);
    }
    // The last line has no newline behind it to end it. Text that ends in a newline therefore
    // gains an empty line, where the caret goes.
    ranges.push_back(cur);

    for (const Range& r : ranges) {
        Text::Layout::Line line;
        int b = r.b;
        while (b > r.a && IsSpace(chars[b - 1].cp))
            --b; // trailing spaces do not count
        int x = 0;
        // An empty range has a = -1 and yields a line without runs, so blank lines keep their
        // height.
        for (int i = r.a; r.a >= 0 && i < b;) {
            int j = i + 1;
            auto same = [&](int k) {
                return face[k] == face[i] && chars[k].style == chars[i].style &&
                       chars[k].hasColor == chars[i].hasColor && chars[k].color == chars[i].color;
            };
            while (j < b && same(j))
                ++j;
            Text::Layout::Run run;
            run.utf8 = textOf(i, j);
            run.font = face[i];
            run.hasColor = chars[i].hasColor;
            run.color = chars[i].color;
            run.x = x;
            run.width = MeasureUtf8(run.font, run.utf8);
            x += run.width;
            line.runs.push_back(std::move(run));
            i = j;
        }
        line.width = x;
        L.lines.push_back(std::move(line));
    }

    if (maxHeight >= 0 && L.lines.size() > 1) {
        size_t fit = 1;
        // The first line takes the font height and each further one a line height: with 100
        // available, font height 24 and line height 28, 1 + 76 / 28 gives 3 lines. The first line
        // stays even when it is too tall.
        if (maxHeight >= L.fontHeight) fit += (size_t)((maxHeight - L.fontHeight) / L.lineHeight);
        if (fit < L.lines.size()) {
            L.lines.resize(fit);
            L.truncated = true;
        }
    }
    for (auto& line : L.lines)
        L.width = std::max(L.width, line.width);
    L.height = L.lines.empty() ? 0 : (int)(L.lines.size() - 1) * L.lineHeight + L.fontHeight;
    return L;
}

namespace {

// Aligns a line within the block, which is as wide as its widest line; Draw then places the block
// in the rect.
int LineOffset(const Text::Layout& L, const Text::Layout::Line& line, TextAnchor align) {
    const int h = (int)align % 3;
    if (h == 1) return (L.width - line.width) / 2;
    if (h == 2) return L.width - line.width;
    return 0;
}

// Renders each run in white and uses just its alpha, adding the colour while blending. If no run
// has its own colour the image stays white and the text colour is applied at the quad, so
// recolouring plain text needs no new raster.
Image Rasterize(const Text::Layout& L, TextAnchor align, Color base) {
    struct Piece {
        SDL_Surface* surf;
        int x, y;
        Color color;
    };
    std::vector<Piece> pieces;
    int w = std::max(1, L.width), h = std::max(1, L.height);
    for (size_t i = 0; i < L.lines.size(); ++i) {
        const auto& line = L.lines[i];
        const int lx = LineOffset(L, line, align);
        for (const auto& run : line.runs) {
            if (!run.font || run.utf8.empty()) continue;
            SDL_Surface* s =
                TTF_RenderUTF8_Blended(run.font, run.utf8.c_str(), SDL_Color{255, 255, 255, 255});
            if (!s) continue;
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s);
            if (!rgba) continue;
            const int x = lx + run.x;
            // Puts all faces on one baseline: a face with ascent 16 in a layout with ascent 20
            // starts 4 pixels lower.
            const int y = (int)i * L.lineHeight + (L.ascent - TTF_FontAscent(run.font));
            const Color c = run.hasColor ? run.color : (L.anyColor ? base : Color::White());
            pieces.push_back({rgba, x, y, c});
            w = std::max(w, x + rgba->w);
            h = std::max(h, y + rgba->h);
        }
    }
    Image img = Image::Filled(w, h, SDL_Color{255, 255, 255, 0});
    for (const Piece& p : pieces) {
        SDL_LockSurface(p.surf);
        for (int y = 0; y < p.surf->h; ++y) {
            const int dy = p.y + y;
            if (dy < 0 || dy >= h) continue;
            const auto* row = static_cast<const uint8_t*>(p.surf->pixels) + y * p.surf->pitch;
            for (int x = 0; x < p.surf->w; ++x) {
                const int dx = p.x + x;
                const float a = row[x * 4 + 3] / 255.0f * p.color.a;
                // Skipping zero alpha also keeps oa above zero for the division in mix.
                if (dx < 0 || dx >= w || a <= 0) continue;
                uint8_t* d = &img.pixels[(size_t)(dy * w + dx) * 4];
                const float da = d[3] / 255.0f;
                // Blends with straight alpha where pieces overlap: 0.5 over 0.5 gives 0.75, and
                // dividing the colour by that keeps it from darkening.
                const float oa = a + da * (1 - a);
                auto mix = [&](float src, uint8_t dst) {
                    return (uint8_t)std::lround(
                        std::clamp((src * a + dst / 255.0f * da * (1 - a)) / oa, 0.0f, 1.0f) * 255);
                };
                d[0] = mix(p.color.r, d[0]);
                d[1] = mix(p.color.g, d[1]);
                d[2] = mix(p.color.b, d[2]);
                d[3] = (uint8_t)std::lround(oa * 255);
            }
        }
        SDL_UnlockSurface(p.surf);
        SDL_FreeSurface(p.surf);
    }
    return img;
}

} // namespace

// Only typed newlines break lines here, as neither width nor height is limited. The image is empty
// when there is no text, no positive size or no usable font.
Image RenderTextPicture(const std::string& text, const std::string& family, int pixelSize, FontStyle style,
                        TextAnchor align, bool rich) {
    if (text.empty() || pixelSize <= 0) return {};
    const Text::Layout L = BuildLayout(text, family, pixelSize, (int)style & 3, -1, -1, 1, rich);
    if (L.noFont || L.lines.empty()) return {};
    return Rasterize(L, align, Color::White());
}

// ---- Text ----------------------------------------------------------------------------------------

Text::Text() : m_Draw(std::make_unique<Cache>()), m_Measure(std::make_unique<Cache>()) {
    m_RaycastTarget = false;
}
// Defined here because the unique_ptr members need the complete Cache type to delete it.
Text::~Text() = default;

void Text::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    KIVO_FIELD(v, m_Text);
    KIVO_FIELD(v, m_Font);
    KIVO_FIELD(v, m_FontSize);
    KIVO_FIELD(v, m_FontStyle);
    KIVO_FIELD(v, m_Alignment);
    KIVO_FIELD(v, m_HorizontalOverflow);
    KIVO_FIELD(v, m_VerticalOverflow);
    KIVO_FIELD(v, m_LineSpacing);
    KIVO_FIELD(v, m_RichText);
    KIVO_FIELD(v, m_BestFit);
    KIVO_FIELD(v, m_MinSize);
    KIVO_FIELD(v, m_MaxSize);
}

float Text::CanvasPixelScale() const {
    Canvas* c = Owner() ? RectTransform::Of(Owner())->RootCanvas() : nullptr;
    return c ? c->ScaleFactor() : 1.0f;
}

Text::Request Text::MakeRequest(float ps, int fontSize, bool wrap, bool truncate, float width,
                                float height) const {
    Request r;
    r.text = m_Text;
    r.font = m_Font;
    // Rounded to whole pixels: size 20 at scale 1.5 gives 30. A tiny change of scale can thus
    // leave the request, and with it the cached layout, as it was.
    r.pixelSize = std::max(1, (int)std::lround(fontSize * ps));
    r.style = (int)m_FontStyle & 3;
    r.maxWidth = wrap ? std::max(0, (int)std::lround(width * ps)) : -1;
    r.maxHeight = truncate ? std::max(0, (int)std::lround(height * ps)) : -1;
    r.lineSpacing = m_LineSpacing;
    r.rich = m_RichText;
    return r;
}

// Rebuilds only when the request differs from the cached one. The returned reference points into
// the cache, so its content changes at the next call with another request.
const Text::Layout& Text::LayoutFor(const Request& req, Cache& cache) {
    if (!cache.valid || !(cache.request == req)) {
        cache.layout = BuildLayout(req.text, req.font, req.pixelSize, req.style, req.maxWidth, req.maxHeight,
                                   req.lineSpacing, req.rich);
        cache.request = req;
        cache.valid = true;
        cache.rasterValid = false;
    }
    return cache.layout;
}

// The widest line without wrapping, turned back into canvas units. It uses the set font size, not
// the best-fit one.
float Text::PreferredWidth() {
    const float ps = CanvasPixelScale();
    return LayoutFor(MakeRequest(ps, m_FontSize, false, false, 0, 0), *m_Measure).width / ps;
}

float Text::PreferredHeightForWidth(float width) {
    const float ps = CanvasPixelScale();
    const bool wrap = m_HorizontalOverflow == HorizontalWrapMode::Wrap;
    return LayoutFor(MakeRequest(ps, m_FontSize, wrap, false, width, 0), *m_Measure).height / ps;
}

float Text::PreferredHeight() {
    return PreferredHeightForWidth(RectTransform::Of(Owner())->GetRect().width);
}

int Text::LineCount() const {
    if (m_Draw->valid) return (int)m_Draw->layout.lines.size();
    return m_Measure->valid ? (int)m_Measure->layout.lines.size() : 0;
}

void Text::Draw(const UIDrawContext& ctx) {
    const Rect r = RectTransform::Of(Owner())->GetRect();
    const float ps = ctx.PixelScale();
    if (ps <= 0) return;
    const bool wrap = m_HorizontalOverflow == HorizontalWrapMode::Wrap;
    const bool truncate = m_VerticalOverflow == VerticalWrapMode::Truncate;
    Cache& cache = *m_Draw;

    int size = m_FontSize;
    if (m_BestFit) {
        // Truncation is on whatever the overflow mode, because the fit test needs the height limit
        // and the truncated flag.
        const Request key = MakeRequest(ps, m_MaxSize, wrap, true, r.width, r.height);
        if (!cache.fitValid || !(cache.fitKey == key) || cache.fitRange[0] != m_MinSize ||
            cache.fitRange[1] != m_MaxSize) {
            int lo = std::max(1, std::min(m_MinSize, m_MaxSize)), hi = std::max(lo, m_MaxSize);
            // Builds directly rather than through the cache, so trial sizes do not push out the
            // drawn layout. The height is tested as well because the first line is never
            // truncated; with wrapping, the width limit is already applied by the layout.
            auto fits = [&](int s) {
                const Request q = MakeRequest(ps, s, wrap, true, r.width, r.height);
                Layout L = BuildLayout(q.text, q.font, q.pixelSize, q.style, q.maxWidth, q.maxHeight,
                                       q.lineSpacing, q.rich);
                return !L.truncated && L.height <= q.maxHeight &&
                       (wrap || L.width <= (int)std::lround(r.width * ps));
            };
            while (lo < hi) {
                // Rounds up so that lo = mid makes progress: for 10 and 11 it tries 11, where
                // rounding down would try 10 for ever. The search takes it that a size below a
                // fitting one fits too, and ends at the minimum if nothing larger fits.
                const int mid = (lo + hi + 1) / 2;
                if (fits(mid))
                    lo = mid;
                else
                    hi = mid - 1;
            }
            cache.fitKey = key;
            cache.fitRange[0] = m_MinSize;
            cache.fitRange[1] = m_MaxSize;
            cache.fitSize = lo;
            cache.fitValid = true;
        }
        size = cache.fitSize;
    }
    m_ResolvedSize = size;

    const Layout& L = LayoutFor(MakeRequest(ps, size, wrap, truncate, r.width, r.height), cache);
    if (L.noFont) return;

    const Color tint = m_Tint;
    if (!L.lines.empty()) {
        if (!cache.rasterValid || cache.rasterAlign != m_Alignment ||
            (L.anyColor && !(cache.rasterColor == m_Color))) {
            cache.image = Rasterize(L, m_Alignment, m_Color);
            cache.rasterValid = true;
            cache.rasterAlign = m_Alignment;
            cache.rasterColor = m_Color;
            cache.textureValid = false;
        }
        // A texture belongs to one device; if drawing moves to another, it is made again from the
        // kept image without rendering the glyphs anew.
        if (!cache.textureValid || !cache.texture || cache.texture->Device() != &ctx.Gfx()) {
            cache.texture = Texture::FromImage(ctx.Gfx(), "Text", cache.image);
            cache.textureValid = true;
        }
    }

    // Block placement in the rect, by the alignment's row and column.
    const int col = (int)m_Alignment % 3, row = (int)m_Alignment / 3;
    // Empty text counts as one line high, so its caret sits where the first line would be.
    const float bw = L.width / ps, bh = std::max(L.height, L.lines.empty() ? L.fontHeight : 0) / ps;
    const float x0 = col == 0 ? r.xMin() : col == 1 ? r.Center().x - bw * 0.5f : r.xMax() - bw;
    const float top = row == 0 ? r.yMax() : row == 1 ? r.Center().y + bh * 0.5f : r.yMin() + bh;
    // Whole device pixels keep glyphs sharp.
    const glm::vec2 tl = ctx.ToDevice({x0, top});
    // The same shift goes to all corners and to the caret, so they move together and keep their
    // size.
    const glm::vec2 snap = glm::round(tl) - tl;

    if (!L.lines.empty() && cache.texture) {
        // The quad takes the image's size, which can exceed the layout's when glyphs reach past
        // their measured width.
        const float iw = cache.image.width / ps, ih = cache.image.height / ps;
        const glm::vec2 corners[4] = {ctx.ToDevice({x0, top}) + snap, ctx.ToDevice({x0 + iw, top}) + snap,
                                      ctx.ToDevice({x0 + iw, top - ih}) + snap,
                                      ctx.ToDevice({x0, top - ih}) + snap};
        Color c = L.anyColor ? Color(1, 1, 1, m_Color.a) : m_Color;
        c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
        const SDL_Color sc = ctx.SdlColor(c);
        ctx.DeviceQuad(cache.texture.get(), corners, SDL_FRect{0, 0, 1, 1}, sc);
    }

    if (m_Caret) {
        World* w = World::Current();
        const double t = w ? w->GetTime().realtime : 0.0;
        // Shown for the first half of each second of real time; without a world t is 0 and the
        // caret stays on.
        if (std::fmod(t, 1.0) < 0.5) {
            int cx = 0, cy = 0;
            if (!L.lines.empty()) {
                const auto& last = L.lines.back();
                cx = LineOffset(L, last, m_Alignment) + last.width;
                cy = (int)(L.lines.size() - 1) * L.lineHeight;
            }
            const float px = 1.0f / ps;
            // Two device pixels or one canvas unit, whichever is larger: 2 pixels at scale 1.5, 3
            // pixels at scale 3.
            const float cw = std::max(2.0f, ps) * px;
            const float x = x0 + cx * px, y = top - cy * px;
            const float h = L.fontHeight * px;
            const glm::vec2 corners[4] = {ctx.ToDevice({x, y}) + snap, ctx.ToDevice({x + cw, y}) + snap,
                                          ctx.ToDevice({x + cw, y - h}) + snap,
                                          ctx.ToDevice({x, y - h}) + snap};
            ctx.DeviceQuad(nullptr, corners, SDL_FRect{0, 0, 1, 1}, ctx.SdlColor(m_Color));
        }
    }
}

} // namespace engine
