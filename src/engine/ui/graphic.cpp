/*
 * Draws sprites and flat colours for the canvas, as whole, nine-slice or partly filled pictures.
 * UIImage::Draw fetches the colour, rect and sprite frame once and hands them to the routine for
 * its type, which works in the element's own units with y up. UIDrawContext then maps the points
 * to device pixels, applies the group alpha and passes the result to the GfxDevice. UVs run with y
 * down, so each routine that cuts a picture has to flip the vertical direction.
 */
#include "engine/ui/graphic.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/registry.h"
#include "engine/render/gfx.h"
#include "engine/render/sprite.h"
#include "engine/ui/rect_transform.h"

namespace engine {

KIVO_COMPONENT(UIImage);

// ---- drawing context -----------------------------------------------------------------------------

glm::vec2 UIDrawContext::ToDevice(glm::vec2 local) const {
    return glm::vec2(m_ToDevice * glm::vec4(local, 0, 1));
}

// Group alpha enters here: colour alpha 0.5 under group alpha 0.5 gives 0.25, stored as 64.
// Clamping first keeps values outside 0..1 from wrapping in the byte.
SDL_Color UIDrawContext::SdlColor(Color c) const {
    auto byte = [](float v) { return (uint8_t)std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * m_Alpha)};
}

void UIDrawContext::Quad(Texture* tex, const SDL_FRect& uv, const Rect& r, Color c) const {
    if (r.width == 0 || r.height == 0) return;
    const SDL_Color col = SdlColor(c);
    if (col.a == 0) return;
    // Own space has y up, so yMax comes first to give the top-left, top-right, bottom-right,
    // bottom-left order that DeviceQuad expects.
    const glm::vec2 corners[4] = {ToDevice({r.xMin(), r.yMax()}), ToDevice({r.xMax(), r.yMax()}),
                                  ToDevice({r.xMax(), r.yMin()}), ToDevice({r.xMin(), r.yMin()})};
    DeviceQuad(tex, corners, uv, col);
}

void UIDrawContext::DeviceQuad(Texture* tex, const glm::vec2 c[4], const SDL_FRect& uv, SDL_Color col) const {
    if (col.a == 0) return;
    // The comparison is exact: a quad whose sides are even slightly off the axes takes the path
    // without rounding or cutting. Mirrored quads still count as aligned.
    const bool aligned = c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[3].x && c[1].x == c[2].x;
    if (!aligned) {
        m_Gfx.DrawQuad(tex, c, uv, col, BlendMode::Alpha);
        return;
    }
    // Unrotated quads land on whole pixels, so neighbours (the nine pieces of a sliced picture)
    // share their edges with no seam, and are cut to the clip rect here, UVs and all.
    float x0 = std::round(c[0].x), x1 = std::round(c[1].x);
    float y0 = std::round(c[0].y), y1 = std::round(c[3].y);
    // Besides skipping quads that round to nothing, this keeps the divisions in `u` and `v` below
    // from dividing by zero.
    if (x0 == x1 || y0 == y1) return;
    // The uncut edges are kept because the UVs are measured against them after the clamp moves x0
    // to y1.
    const float ex0 = x0, ex1 = x1, ey0 = y0, ey1 = y1;
    if (m_Clip) {
        const float cx0 = (float)m_Clip->x, cx1 = (float)(m_Clip->x + m_Clip->w);
        const float cy0 = (float)m_Clip->y, cy1 = (float)(m_Clip->y + m_Clip->h);
        x0 = std::clamp(x0, cx0, cx1);
        x1 = std::clamp(x1, cx0, cx1);
        y0 = std::clamp(y0, cy0, cy1);
        y1 = std::clamp(y1, cy0, cy1);
        // A quad wholly outside the clip rect has both edges clamped to the same side, so it ends
        // here.
        if (x0 == x1 || y0 == y1) return;
    }
    // UV follows the cut linearly (also for mirrored quads).
    auto u = [&](float x) { return uv.x + uv.w * (x - ex0) / (ex1 - ex0); };
    auto v = [&](float y) { return uv.y + uv.h * (y - ey0) / (ey1 - ey0); };
    const glm::vec2 cut[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    // A quad from x 100 to 200 cut at 150 starts halfway through its UV width and shows the
    // remaining half.
    const SDL_FRect cutUv{u(x0), v(y0), u(x1) - u(x0), v(y1) - v(y0)};
    m_Gfx.DrawQuad(tex, cut, cutUv, col, BlendMode::Alpha);
}

void UIDrawContext::Triangles(Texture* tex, std::span<const UIVertex> verts, std::span<const int> indices,
                              Color c) const {
    const SDL_Color col = SdlColor(c);
    if (col.a == 0 || verts.empty()) return;
    std::vector<Vertex> out;
    out.reserve(verts.size());
    for (const UIVertex& v : verts) {
        const glm::vec2 p = ToDevice(v.pos);
        out.push_back({p.x, p.y, col.r, col.g, col.b, col.a, v.uv.x, v.uv.y});
    }
    m_Gfx.DrawTriangles(tex, out, indices, BlendMode::Alpha);
}

// ---- Graphic -------------------------------------------------------------------------------------

void Graphic::Fields(FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Color);
    KIVO_FIELD(v, m_RaycastTarget);
}

void Graphic::OnCreate() {
    RectTransform::Of(Owner());
}

RectTransform* Graphic::GetRectTransform() {
    return RectTransform::Of(Owner());
}

// All four edges count as inside, so a point on the border between two touching elements hits
// both.
bool Graphic::HitTest(glm::vec2 local) {
    const Rect r = GetRectTransform()->GetRect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

// Group alpha is left out, since SdlColor multiplies it in later; adding it here would fade the
// element twice.
Color Graphic::DrawColor(const UIDrawContext&) const {
    return {m_Color.r * m_Tint.r, m_Color.g * m_Tint.g, m_Color.b * m_Tint.b, m_Color.a * m_Tint.a};
}

// ---- Image ---------------------------------------------------------------------------------------

void UIImage::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    KIVO_FIELD(v, m_Sprite);
    KIVO_FIELD(v, m_Type);
    KIVO_FIELD(v, m_PreserveAspect);
    KIVO_FIELD(v, m_FillCenter);
    KIVO_FIELD(v, m_FillMethod);
    KIVO_FIELD(v, m_FillOrigin);
    KIVO_FIELD(v, m_FillClockwise);
    KIVO_FIELD(v, m_FillAmount);
    KIVO_FIELD(v, m_Border);
    KIVO_FIELD(v, m_PixelsPerUnitMultiplier);
}

Sprite* UIImage::GetSprite() const {
    return m_Sprite.Get();
}
void UIImage::SetSprite(std::shared_ptr<Sprite> sprite) {
    m_Sprite.SetAsset(std::move(sprite));
}
void UIImage::SetSprite(const std::string& name) {
    m_Sprite.SetName(name);
}
void UIImage::SetFillAmount(float f) {
    m_FillAmount = std::clamp(f, 0.0f, 1.0f);
}

// A 200 ppu sprite with multiplier 1 gives 0.5, so a 20 pixel border takes 10 canvas units. A
// multiplier of zero or less counts as 1.
float UIImage::UnitsPerPixel() const {
    const Sprite* s = GetSprite();
    const float ppu = s ? s->PixelsPerUnit() : kReferencePixelsPerUnit;
    const float mult = m_PixelsPerUnitMultiplier > 0 ? m_PixelsPerUnitMultiplier : 1.0f;
    return kReferencePixelsPerUnit / (ppu * mult);
}

void UIImage::SetNativeSize() {
    const Sprite* s = GetSprite();
    if (!s) return;
    RectTransform* rt = GetRectTransform();
    // Both anchors go to one point so that the size delta alone sets the size. A 200 by 100 pixel
    // sprite at 200 ppu becomes 100 by 50 units.
    rt->SetAnchors(rt->AnchorMin(), rt->AnchorMin());
    const Rect& px = s->TextureRect();
    rt->SetSizeDelta(glm::vec2(px.width, px.height) * kReferencePixelsPerUnit / s->PixelsPerUnit());
}

void UIImage::Draw(const UIDrawContext& ctx) {
    const Color c = DrawColor(ctx);
    const Rect r = GetRectTransform()->GetRect();
    // Without a sprite these values stay, and the null texture draws as flat colour.
    Texture* tex = nullptr;
    SDL_FRect uv{0, 0, 1, 1};
    if (const Sprite* s = GetSprite()) {
        const SpriteFrame f = s->Frame(ctx.Gfx());
        tex = f.tex;
        uv = f.uv;
    }
    switch (m_Type) {
    case Type::Sliced:
        DrawSliced(ctx, tex, uv, r, c);
        break;
    case Type::Filled:
        DrawFilled(ctx, tex, uv, r, c);
        break;
    default:
        DrawSimple(ctx, tex, uv, r, c);
        break;
    }
}

void UIImage::DrawSimple(const UIDrawContext& ctx, Texture* tex, const SDL_FRect& uv, Rect r, Color c) {
    const Sprite* s = GetSprite();
    if (m_PreserveAspect && s && s->TextureRect().height > 0 && r.height > 0) {
        const float spriteRatio = s->TextureRect().width / s->TextureRect().height;
        const float rectRatio = r.width / r.height;
        const glm::vec2 pivot = GetRectTransform()->Pivot();
        // The longer side shrinks and the pivot shares out the spare room: a square sprite in a
        // 200 by 100 rect with pivot x 0.5 becomes 100 wide, moved 50 right.
        if (rectRatio > spriteRatio) {
            const float w = r.height * spriteRatio;
            r.x += (r.width - w) * pivot.x;
            r.width = w;
        } else {
            const float h = r.width / spriteRatio;
            r.y += (r.height - h) * pivot.y;
            r.height = h;
        }
    }
    ctx.Quad(tex, uv, r, c);
}

void UIImage::DrawSliced(const UIDrawContext& ctx, Texture* tex, const SDL_FRect& uv, const Rect& r,
                         Color c) {
    const Sprite* s = GetSprite();
    glm::vec4 border = m_Border;
    // A border set on the image wins; only when all four sides are zero does the sprite's own
    // apply.
    if (border == glm::vec4(0) && s) border = s->Border();
    if (!s || border == glm::vec4(0)) {
        DrawSimple(ctx, tex, uv, r, c);
        return;
    }
    // Border in canvas units, shrunk together when the rect is too small for both sides.
    glm::vec4 b = border * UnitsPerPixel();
    // Borders of 30 and 30 in a rect 40 wide scale by 2/3 to 20 each, leaving a middle of no
    // width, which the loop skips.
    if (b.x + b.z > r.width && b.x + b.z > 0) {
        const float k = r.width / (b.x + b.z);
        b.x *= k;
        b.z *= k;
    }
    if (b.y + b.w > r.height && b.y + b.w > 0) {
        const float k = r.height / (b.y + b.w);
        b.y *= k;
        b.w *= k;
    }
    const float tw = (float)std::max(1, s->GetTexture()->Width());
    const float th = (float)std::max(1, s->GetTexture()->Height());
    const float xs[4] = {r.xMin(), r.xMin() + b.x, r.xMax() - b.z, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + b.y, r.yMax() - b.w, r.yMax()};
    // UV splits, y down: rows run from the bottom of the picture up.
    const float us[4] = {uv.x, uv.x + border.x / tw, uv.x + uv.w - border.z / tw, uv.x + uv.w};
    // The UV splits use the unshrunk border, so a tight rect squeezes the corner art instead of
    // cropping it.
    const float vs[4] = {uv.y + uv.h, uv.y + uv.h - border.y / th, uv.y + border.w / th, uv.y};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && !m_FillCenter) continue;
            const Rect piece{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
            if (piece.width <= 0 || piece.height <= 0) continue;
            // The v values fall as rows go up, so the piece's upper split, row + 1, is its UV top
            // and the height stays positive.
            const SDL_FRect puv{us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]};
            ctx.Quad(tex, puv, piece, c);
        }
}

void UIImage::DrawFilled(const UIDrawContext& ctx, Texture* tex, const SDL_FRect& uv, const Rect& r,
                         Color c) {
    // Clamped again because Fields hands m_FillAmount to the visitor without passing through
    // SetFillAmount.
    const float fill = std::clamp(m_FillAmount, 0.0f, 1.0f);
    if (fill <= 0) return;
    if (m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical) {
        Rect part = r;
        SDL_FRect puv = uv;
        if (m_FillMethod == FillMethod::Horizontal) {
            part.width = r.width * fill;
            puv.w = uv.w * fill;
            if (m_FillOrigin == 1) {
                part.x = r.xMax() - part.width;
                puv.x = uv.x + uv.w - puv.w;
            }
        } else {
            part.height = r.height * fill;
            puv.h = uv.h * fill;
            // From the top, the UV start already fits. From the bottom it moves down: a fill of
            // 0.25 starts at 0.75 of the UV height.
            if (m_FillOrigin == 1)
                part.y = r.yMax() - part.height;
            else
                puv.y = uv.y + uv.h - puv.h;
        }
        ctx.Quad(tex, puv, part, c);
        return;
    }
    if (fill >= 1) {
        ctx.Quad(tex, uv, r, c);
        return;
    }
    // Radial: a fan from the middle, worked out on the unit square so a quarter fill reaches a
    // corner of any rect; the square corners are included so straight edges stay straight.
    const float startDeg[4] = {-90, 0, 90, 180};
    const float start = glm::radians(startDeg[std::clamp(m_FillOrigin, 0, 3)]);
    const float sweep = glm::two_pi<float>() * fill * (m_FillClockwise ? -1.0f : 1.0f);
    std::vector<float> angles{start};
    for (int k = -8; k <= 8; ++k) {
        const float corner = glm::quarter_pi<float>() + k * glm::half_pi<float>();
        // Position along the sweep, 0 to 1 in either direction. The strict test drops corners that
        // fall on the start or end, which are added separately.
        const float t = (corner - start) / sweep;
        if (t > 0 && t < 1) angles.push_back(corner);
    }
    angles.push_back(start + sweep);
    // Ordered by sweep position, not by angle, because clockwise angles decrease; the first and
    // last entries stay in place.
    std::sort(angles.begin() + 1, angles.end() - 1,
              [&](float a, float b) { return (a - start) / sweep < (b - start) / sweep; });
    auto vertexAt = [&](glm::vec2 unit) {
        const glm::vec2 n = unit * 0.5f + 0.5f; // 0..1, y up
        return UIVertex{{r.x + n.x * r.width, r.y + n.y * r.height},
                        {uv.x + n.x * uv.w, uv.y + (1 - n.y) * uv.h}};
    };
    std::vector<UIVertex> verts{vertexAt({0, 0})};
    for (float a : angles) {
        glm::vec2 d(std::cos(a), std::sin(a));
        // Dividing by the larger part moves the point from the circle to the square's edge: 45
        // degrees, about (0.707, 0.707), becomes (1, 1).
        d /= std::max(std::abs(d.x), std::abs(d.y));
        verts.push_back(vertexAt(d));
    }
    std::vector<int> idx;
    // Triangles share the centre, vertex 0. A clockwise quarter from the bottom has angles -90,
    // -135 and -180, so four vertices and two triangles.
    for (int i = 1; i + 1 < (int)verts.size(); ++i)
        idx.insert(idx.end(), {0, i, i + 1});
    ctx.Triangles(tex, verts, idx, c);
}

} // namespace engine
