/*
 * Turns sprites, meshes, lines and trails into textured quads and triangle lists in viewport
 * pixels. Each Draw picks its material through DrawMaterial, brings its points to world space,
 * projects them with the context and hands them to DrawContext, which cuts repeated textures into
 * tiles before calling the device. Renderers join the world's RenderModule when enabled and leave
 * it when disabled. Meshes, lines and trails fill the same scratch lists in the context, so those
 * lists hold good for one draw only. Sprites and meshes keep their world-space points until the
 * pose or the source changes, so a moving camera costs only a new projection.
 */
#include "engine/render/renderers.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/layered_picture.h"
#include "engine/render/render_module.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

KIVO_COMPONENT(SpriteRenderer);
KIVO_COMPONENT(MeshFilter);
KIVO_COMPONENT(MeshRenderer);
KIVO_COMPONENT(LineRenderer);
KIVO_COMPONENT(TrailRenderer);

namespace {

// UVs this close outside 0..1 are rounding, not a request to repeat the texture.
constexpr float kUvSlack = 1e-4f;
// A texture repeated more often than this per quad or triangle is drawn once, stretched: something
// set a silly scale, and thousands of tiles would stall the frame.
constexpr int kMaxTiles = 256;
// Mitres longer than this many half widths become bevels, so sharp turns do not spike.
constexpr float kMitreLimit = 4.0f;

// Accepts 1.00005 as inside the texture; callers then pass the value through Unit so that it lands
// on exactly 1.
bool InUnit(float a) {
    return a >= -kUvSlack && a <= 1.0f + kUvSlack;
}
float Unit(float a) {
    return std::clamp(a, 0.0f, 1.0f);
}

// Nothing is clamped here, so a factor of 2 can still be brought back by a later 0.5; ToSdlColor
// clamps at the end.
Color Mul(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Keeps the 0..255 scale, so colours can be interpolated while clipping and rounded once in
// MakeVertex.
glm::vec4 ToVec(SDL_Color c) {
    return {float(c.r), float(c.g), float(c.b), float(c.a)};
}

// Takes colour on the 0..255 scale and UVs whose v grows upwards. The device wants v growing
// downwards, so 0.25 becomes 0.75. Clamping the UV here is also what stretches the edge for
// triangles that EmitTiled gives up tiling.
Vertex MakeVertex(glm::vec2 p, glm::vec4 c, glm::vec2 uvUp) {
    auto byte = [](float f) { return uint8_t(std::clamp(std::lround(f), 0l, 255l)); };
    return Vertex{p.x, p.y, byte(c.r), byte(c.g), byte(c.b), byte(c.a), Unit(uvUp.x), Unit(1.0f - uvUp.y)};
}

// One clip of a convex polygon against an axis-aligned half plane in UV space.
template <class V> int ClipAgainst(const V* in, int n, V* out, int axis, float bound, bool keepAbove) {
    // Walks the edges in order, keeping inside corners and adding a point wherever an edge crosses
    // the bound. A convex polygon gains at most one corner per call. The input is read while the
    // output is written, so the two arrays must differ.
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const V& a = in[i];
        const V& b = in[(i + 1) % n];
        const float da = (keepAbove ? a.uv[axis] - bound : bound - a.uv[axis]);
        const float db = (keepAbove ? b.uv[axis] - bound : bound - b.uv[axis]);
        if (da >= 0) out[m++] = a;
        if ((da >= 0) != (db >= 0)) {
            // The signs differ here, so da - db cannot be zero. For an edge from u 0.5 to 1.5
            // clipped below 1, da is 0.5 and db is -0.5, giving t = 0.5.
            const float t = da / (da - db);
            V v;
            v.p = a.p + (b.p - a.p) * t;
            v.c = a.c + (b.c - a.c) * t;
            v.uv = a.uv + (b.uv - a.uv) * t;
            // Interpolation may miss the bound by a rounding error; setting it exactly makes
            // neighbouring tiles meet on the same line.
            v.uv[axis] = bound;
            out[m++] = v;
        }
    }
    return m;
}

} // namespace

SDL_Color ToSdlColor(const Color& c) {
    auto byte = [](float f) { return uint8_t(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    return SDL_Color{byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// ---- DrawContext ----------------------------------------------------------------------------------

bool DrawContext::QuadVisible(const glm::vec2 p[4]) const {
    // Compares the bounding box with the viewport. A rotated quad may pass although only its box
    // touches the screen, but a quad that shows is not rejected.
    const float x0 = std::min({p[0].x, p[1].x, p[2].x, p[3].x});
    const float x1 = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
    const float y0 = std::min({p[0].y, p[1].y, p[2].y, p[3].y});
    const float y1 = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
    return x1 >= 0 && y1 >= 0 && x0 <= viewportSize.x && y0 <= viewportSize.y;
}

// Corner p[0] takes (u0, v1), p[1] takes (u1, v1) and p[3] takes (u0, v0), with uv holding u0, v0,
// u1, v1 and v growing upwards. The tiled path builds its pieces from those three corners alone,
// so the quad must be a parallelogram.
void DrawContext::Quad(Texture* tex, const glm::vec2 p[4], glm::vec4 uv, const MaterialTexture* placement,
                       SDL_Color color, BlendMode blend) {
    glm::vec2 off(0), sc(1);
    if (placement) {
        off = placement->offset;
        sc = placement->scale;
    }
    // A full 0..1 box with scale 2 and offset 0.5 becomes 0.5..2.5, which crosses tiles 0, 1 and
    // 2.
    const float u0 = uv.x * sc.x + off.x, u1 = uv.z * sc.x + off.x;
    const float v0 = uv.y * sc.y + off.y, v1 = uv.w * sc.y + off.y;
    if (InUnit(u0) && InUnit(u1) && InUnit(v0) && InUnit(v1)) {
        // The rect starts at its top edge, hence 1 - v1. A box that runs backwards keeps its sign
        // as a negative width or height.
        const SDL_FRect r{Unit(u0), 1.0f - Unit(v1), Unit(u1) - Unit(u0), Unit(v1) - Unit(v0)};
        device->DrawQuad(tex, p, r, color, blend);
        return;
    }
    // Repeat the texture: one sub-quad per whole tile the UV box crosses.
    const float umin = std::min(u0, u1), umax = std::max(u0, u1);
    const float vmin = std::min(v0, v1), vmax = std::max(v0, v1);
    // The slack pulls both ends inwards before rounding, so a box ending at 2.00005 still stops at
    // tile 2 and does not open a third one for a sliver.
    const int i0 = int(std::floor(umin + kUvSlack)), i1 = int(std::ceil(umax - kUvSlack));
    const int j0 = int(std::floor(vmin + kUvSlack)), j1 = int(std::ceil(vmax - kUvSlack));
    const float du = u1 - u0, dv = v1 - v0;
    // The product is taken in 64 bits because two large tile counts could overflow an int. A flat
    // box is caught here too, since du and dv are divisors below.
    if (int64_t(i1 - i0) * int64_t(j1 - j0) > kMaxTiles || du == 0.0f || dv == 0.0f) {
        // EmitTiled uses the same flag, so once either has warned the other stays quiet as well.
        if (!m_TooManyTilesLogged) {
            m_TooManyTilesLogged = true;
            LogWarning("a texture offset/scale asks for more than " + std::to_string(kMaxTiles) +
                       " repeats in one quad; it is drawn once, stretched");
        }
        device->DrawQuad(tex, p, SDL_FRect{0, 0, 1, 1}, color, blend);
        return;
    }
    const glm::vec2 ex = p[1] - p[0], ey = p[3] - p[0];
    for (int j = j0; j < j1; ++j) {
        const float va = std::max(vmin, float(j)), vb = std::min(vmax, float(j + 1));
        if (vb - va <= kUvSlack) continue;
        const float tA = (v1 - vb) / dv, tB = (v1 - va) / dv; // 0 at the top edge (v1), 1 at the bottom
        for (int i = i0; i < i1; ++i) {
            const float ua = std::max(umin, float(i)), ub = std::min(umax, float(i + 1));
            if (ub - ua <= kUvSlack) continue;
            // Turns tile edges back into fractions of the quad. For 0.5..2.5, tile 1 covers 1..2
            // and so spans 0.25..0.75. In a mirrored box du is negative and sA exceeds sB, which
            // turns the piece round while its texture rect keeps a positive width.
            const float sA = (ua - u0) / du, sB = (ub - u0) / du;
            const glm::vec2 c[4] = {p[0] + ex * sA + ey * tA, p[0] + ex * sB + ey * tA,
                                    p[0] + ex * sB + ey * tB, p[0] + ex * sA + ey * tB};
            const SDL_FRect r{Unit(ua - float(i)), 1.0f - Unit(vb - float(j)),
                              Unit(ub - float(i)) - Unit(ua - float(i)),
                              Unit(vb - float(j)) - Unit(va - float(j))};
            device->DrawQuad(tex, c, r, color, blend);
        }
    }
}

// Appends one triangle to m_Out and m_OutIndices, cut so that each piece samples within a single
// tile. Vertices are not shared between triangles, because neighbours may need different tile
// shifts.
void DrawContext::EmitTiled(const ClipVertex tri[3]) {
    float umin = tri[0].uv.x, umax = umin, vmin = tri[0].uv.y, vmax = vmin;
    for (int k = 1; k < 3; ++k) {
        umin = std::min(umin, tri[k].uv.x);
        umax = std::max(umax, tri[k].uv.x);
        vmin = std::min(vmin, tri[k].uv.y);
        vmax = std::max(vmax, tri[k].uv.y);
    }
    // Subtracting the tile's origin brings a u of 2.3 in tile 2 back to 0.3. The polygon is
    // convex, so a fan from its first corner covers it without overlap.
    auto emitPolygon = [&](const ClipVertex* poly, int n, glm::vec2 shift) {
        const int base = int(m_Out.size());
        bool oneUv = true;
        for (int k = 1; k < n && oneUv; ++k)
            oneUv = poly[k].uv == poly[0].uv;
        for (int k = 0; k < n; ++k) {
            glm::vec2 uv = poly[k].uv - shift;
            // SDL's software renderer drops triangles whose corners all sample the same spot (meshes
            // without UVs): spread them over neighbouring texels, which looks the same.
            if (oneUv && k > 0) {
                // Corner 1 moves along u and corner 2 along v, so the three samples do not fall on
                // one line. The step turns back where it would pass 1: with a texel of 0.25, a u
                // of 1 becomes 0.75.
                const int axis = (k - 1) % 2;
                uv[axis] += uv[axis] + m_Texel[axis] <= 1.0f ? m_Texel[axis] : -m_Texel[axis];
            }
            m_Out.push_back(MakeVertex(poly[k].p, poly[k].c, uv));
        }
        for (int k = 1; k + 1 < n; ++k) {
            m_OutIndices.push_back(base);
            m_OutIndices.push_back(base + k);
            m_OutIndices.push_back(base + k + 1);
        }
    };
    if (InUnit(umin) && InUnit(umax) && InUnit(vmin) && InUnit(vmax)) {
        emitPolygon(tri, 3, glm::vec2(0));
        return;
    }
    const int i0 = int(std::floor(umin + kUvSlack)), i1 = int(std::ceil(umax - kUvSlack));
    const int j0 = int(std::floor(vmin + kUvSlack)), j1 = int(std::ceil(vmax - kUvSlack));
    if (int64_t(i1 - i0) * int64_t(j1 - j0) > kMaxTiles) {
        if (!m_TooManyTilesLogged) {
            m_TooManyTilesLogged = true;
            LogWarning("mesh texture coordinates ask for more than " + std::to_string(kMaxTiles) +
                       " repeats in one triangle; that triangle is drawn clamped");
        }
        // Shifts the triangle so its lowest UV falls in the first tile; MakeVertex clamps whatever
        // still lies beyond 1.
        emitPolygon(tri, 3, glm::vec2(std::floor(umin), std::floor(vmin)));
        return;
    }
    // A triangle clipped to one tile has at most 3 + 4 corners.
    ClipVertex a[8], b[8];
    for (int j = j0; j < j1; ++j)
        for (int i = i0; i < i1; ++i) {
            // Four clips cut the triangle to u in i..i+1 and then v in j..j+1. The buffers swap
            // roles each time, so the result ends up in b. Fewer than three corners leave nothing
            // to fill.
            int n = ClipAgainst(tri, 3, a, 0, float(i), true);
            n = ClipAgainst(a, n, b, 0, float(i + 1), false);
            n = ClipAgainst(b, n, a, 1, float(j), true);
            n = ClipAgainst(a, n, b, 1, float(j + 1), false);
            if (n >= 3) emitPolygon(b, n, glm::vec2(float(i), float(j)));
        }
}

// Colours and UVs count as per-vertex only when their number equals that of the points. Otherwise
// the first colour serves all corners, or white if there is none, and the UVs are taken as zero.
// Indices are used unchecked, so callers must keep them within p. A trailing incomplete triple is
// ignored: 7 indices draw 2 triangles.
void DrawContext::Triangles(Texture* tex, std::span<const glm::vec2> p, std::span<const SDL_Color> c,
                            std::span<const glm::vec2> uvs, std::span<const int> idx,
                            const MaterialTexture* placement, BlendMode blend) {
    if (p.empty() || idx.size() < 3) return;
    glm::vec2 off(0), sc(1);
    if (placement) {
        off = placement->offset;
        sc = placement->scale;
    }
    // One texel in UV units, read by EmitTiled to spread corners that share one UV. The lower
    // limit of 1 avoids dividing by a zero size.
    m_Texel =
        tex ? glm::vec2(1.0f / float(std::max(1, tex->Width())), 1.0f / float(std::max(1, tex->Height())))
            : glm::vec2(1.0f);
    const bool oneColor = c.size() != p.size();
    const glm::vec4 uniform = c.empty() ? glm::vec4(255) : ToVec(c[0]);
    m_Out.clear();
    m_OutIndices.clear();
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        ClipVertex tri[3];
        for (int k = 0; k < 3; ++k) {
            const size_t i = size_t(idx[t + size_t(k)]);
            tri[k].p = p[i];
            tri[k].c = oneColor ? uniform : ToVec(c[i]);
            // Scale comes before offset, as in Quad. Without UVs each corner lands on the offset
            // itself, which leads EmitTiled to spread them.
            tri[k].uv = (uvs.size() == p.size() ? uvs[i] : glm::vec2(0)) * sc + off;
        }
        EmitTiled(tri);
    }
    device->DrawTriangles(tex, m_Out, m_OutIndices, blend);
}

// ---- Renderer -------------------------------------------------------------------------------------

void Renderer::Fields(FieldVisitor& v) {
    Component::Fields(v);
    // The private copy in m_Instance is not visited, so changes made through GetMaterial stay out
    // of the fields.
    KIVO_FIELD(v, m_Material);
    KIVO_FIELD(v, m_SortingOrder);
}

// The private instance hides the assigned material here too. The result may be null, unlike that
// of DrawMaterial.
Material* Renderer::GetSharedMaterial() const {
    return m_Instance ? m_Instance.get() : m_Material.Get();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    // The instance has to go, or it would keep hiding the new material in DrawMaterial.
    m_Instance.reset();
    m_Material = std::move(m);
}

// The first call clones the shared material, or the default one, so that edits touch this renderer
// alone. From then on, changes to the shared material no longer show here until SetSharedMaterial
// or SetMaterial replaces the instance.
Material* Renderer::GetMaterial() {
    if (!m_Instance) {
        const Material* shared = m_Material.Get();
        m_Instance = shared ? shared->Clone() : Material::Default().Clone();
    }
    return m_Instance.get();
}

// Leaves m_Material alone, so passing null drops the instance and drawing falls back to the shared
// material.
void Renderer::SetMaterial(std::shared_ptr<Material> m) {
    m_Instance = std::move(m);
}

const Material& Renderer::DrawMaterial() const {
    if (m_Instance) return *m_Instance;
    if (const Material* m = m_Material.Get()) return *m;
    return Material::Default();
}

// The first renderer enabled in a world also brings its RenderModule into being.
void Renderer::OnEnable() {
    if (World* w = GetWorld()) w->GetOrAddModule<RenderModule>()->AddRenderer(this);
}

void Renderer::OnDisable() {
    if (m_Module) m_Module->RemoveRenderer(this);
}

glm::vec3 Renderer::SortPoint() const {
    return Owner()->Position();
}

// ---- SpriteRenderer -------------------------------------------------------------------------------

void SpriteRenderer::Fields(FieldVisitor& v) {
    Renderer::Fields(v);
    KIVO_FIELD(v, m_Sprite);
    KIVO_FIELD(v, m_Color);
    KIVO_FIELD(v, m_FlipX);
    KIVO_FIELD(v, m_FlipY);
}

// Rebuilds the corners only when the pose, the sprite or a flip has changed. The pointer leads
// into m_Corners, so a later rebuild overwrites what the caller sees.
const glm::vec3* SpriteRenderer::WorldCorners(const Sprite& s) const {
    const uint8_t flags = uint8_t((m_FlipX ? 1 : 0) | (m_FlipY ? 2 : 0));
    const uint32_t pose = Owner()->PoseVersion();
    if (pose == m_CachedPose && s.Serial() == m_CachedSprite && flags == m_CachedFlags) return m_Corners;
    glm::vec2 local[4];
    s.LocalCorners(local);
    const glm::mat4& m = Owner()->LocalToWorld();
    for (int k = 0; k < 4; ++k) {
        glm::vec2 c = local[k];
        // Mirrors about the local origin: corners at x -1 and 3 move to 1 and -3. The order of the
        // corners stays, so the picture is mirrored along with the outline.
        if (m_FlipX) c.x = -c.x;
        if (m_FlipY) c.y = -c.y;
        m_Corners[k] = glm::vec3(m * glm::vec4(c, 0, 1));
    }
    m_CachedPose = pose;
    m_CachedSprite = s.Serial();
    m_CachedFlags = flags;
    return m_Corners;
}

Bounds SpriteRenderer::GetBounds() const {
    const Sprite* s = GetSprite();
    if (!s) return Bounds(Owner()->Position(), glm::vec3(0));
    const glm::vec3* c = WorldCorners(*s);
    // Starts from a real corner; an empty box at zero would stretch the bounds to the world
    // origin.
    Bounds b = Bounds::FromMinMax(c[0], c[0]);
    for (int k = 1; k < 4; ++k)
        b.Encapsulate(c[k]);
    return b;
}

void SpriteRenderer::Draw(DrawContext& ctx) {
    const Sprite* s = GetSprite();
    if (!s || !s->GetTexture()) return;
    const Material& m = DrawMaterial();
    Color c = Mul(m_Color, m.GetColor());
    c.a *= m.Alpha();
    const SDL_Color color = ToSdlColor(c);
    const BlendMode blend = m.Blend();
    // Tested after rounding to a byte, so an alpha of 0.001 counts as invisible. Opaque blending
    // draws regardless of alpha, and a colour underneath may show even when the picture does not.
    if (color.a == 0 && blend != BlendMode::Opaque && !m.HasColorUnder()) return;

    const glm::vec3* w = WorldCorners(*s);
    glm::vec2 p[4];
    for (int k = 0; k < 4; ++k)
        p[k] = ctx.proj.Project(w[k]);
    // Leaving here also spares sprites outside the view the cost of building a layered picture.
    if (!ctx.QuadVisible(p)) return;

    const glm::vec4 uv = s->UvBox();
    if (m.HasColorUnder()) {
        Color under = m.ColorUnder();
        // Fades with the renderer's colour and Alpha(), but not with the alpha of the material's
        // colour. With that alpha at 0 the under colour still shows, which is why the early return
        // above checks for it.
        under.a *= m_Color.a * m.Alpha();
        ctx.Quad(nullptr, p, glm::vec4(0, 0, 1, 1), nullptr, ToSdlColor(under), blend);
    }
    if (m.Shader() == ShaderKind::TwoTexture) {
        if (Texture2D* layered = LayeredPicture(*s, m)) {
            // The layers' offsets and scales are already worked into this picture, so it is drawn
            // whole and without a placement.
            ctx.Quad(layered->Bind(*ctx.device), p, glm::vec4(0, 0, 1, 1), nullptr, color, blend);
            return;
        }
    }
    ctx.Quad(s->GetTexture()->Bind(*ctx.device), p, uv, m.MainSlot(), color, blend);
    if (m.Shader() == ShaderKind::TwoTexture) {
        // Later quads cover earlier ones, so the array runs from back to front. LayeredPicture
        // builds the same order.
        const MaterialTexture* layers[2] = {m.MainSlot1(), m.MainSlot()};
        if (m.LowerInFront()) std::swap(layers[0], layers[1]);
        for (const MaterialTexture* layer : layers)
            if (layer && layer->texture)
                ctx.Quad(layer->texture->Bind(*ctx.device), p, uv, layer, color, blend);
    }
}

/// What the layered picture was made from; the shared pointers keep the sources alive, so an address
/// can never be reused by another picture while it is the key.
struct SpriteRenderer::LayerCache {
    uint64_t sprite = 0;
    std::shared_ptr<TextureBase> textures[2];
    glm::vec2 offsets[2]{}, scales[2]{};
    std::shared_ptr<Texture2D> picture;
};

// Returns the sprite with both layers laid over it as one texture, rebuilt only when a source or
// placement changes. Null means the caller must draw separate quads: either no layer has a
// texture, or one of them is not a Texture2D. The tint is not part of the key, since it is applied
// when the quad is drawn.
Texture2D* SpriteRenderer::LayeredPicture(const Sprite& s, const Material& m) {
    const MaterialTexture* slots[2] = {m.MainSlot1(), m.MainSlot()};
    if (m.LowerInFront()) std::swap(slots[0], slots[1]);
    std::shared_ptr<TextureBase> textures[2];
    bool any = false;
    for (int i = 0; i < 2; ++i) {
        if (!slots[i] || !slots[i]->texture) continue;
        // A render texture has no pixels here to lay: such layers are drawn as quads instead.
        if (!dynamic_cast<Texture2D*>(slots[i]->texture.get())) return nullptr;
        textures[i] = slots[i]->texture;
        any = true;
    }
    if (!any) {
        m_Layers.reset();
        return nullptr;
    }
    if (!m_Layers) m_Layers = std::make_shared<LayerCache>();
    LayerCache& c = *m_Layers;
    // Slots are compared after the swap, so a change of LowerInFront is noticed through the
    // changed order.
    bool same = c.picture && c.sprite == s.Serial();
    for (int i = 0; i < 2 && same; ++i)
        same = c.textures[i] == textures[i] &&
               (!slots[i] || (c.offsets[i] == slots[i]->offset && c.scales[i] == slots[i]->scale));
    if (same) return c.picture.get();

    PictureLayer layers[2];
    for (int i = 0; i < 2; ++i) {
        c.textures[i] = textures[i];
        c.offsets[i] = slots[i] ? slots[i]->offset : glm::vec2(0);
        c.scales[i] = slots[i] ? slots[i]->scale : glm::vec2(1);
        // The cast holds because the first loop returned for any texture that is not a Texture2D.
        if (textures[i])
            layers[i] = {&static_cast<Texture2D*>(textures[i].get())->GetImage(), c.offsets[i], c.scales[i]};
    }
    c.sprite = s.Serial();
    // Relies on Draw having checked that the sprite has a texture.
    c.picture =
        Texture2D::FromImage(s.Name() + " (layered)",
                             LayerPictures(s.GetTexture()->GetImage(), s.TextureRect(), s.UvBox(), layers));
    return c.picture.get();
}

// ---- MeshFilter / MeshRenderer --------------------------------------------------------------------

Mesh* MeshFilter::GetMesh() {
    // Copies the mesh on the first request for a writable one, so edits do not reach other holders
    // of the shared mesh. Without a mesh it starts an empty one. Later calls return the same copy.
    if (!m_Own) {
        m_Mesh = m_Mesh ? std::make_shared<Mesh>(*m_Mesh) : std::make_shared<Mesh>();
        m_Own = true;
    }
    return m_Mesh.get();
}

const Mesh* MeshRenderer::CurrentMesh() const {
    MeshFilter* f = m_Filter.Get();
    // Looks the filter up again whenever the remembered one is gone, so a filter added later is
    // still found.
    if (!f) {
        f = Owner()->GetComponent<MeshFilter>();
        m_Filter = f;
    }
    return f ? f->SharedMesh().get() : nullptr;
}

Bounds MeshRenderer::GetBounds() const {
    const Mesh* mesh = CurrentMesh();
    if (!mesh || mesh->VertexCount() == 0) return Bounds(Owner()->Position(), glm::vec3(0));
    const Bounds local = mesh->GetBounds();
    const glm::mat4& m = Owner()->LocalToWorld();
    const glm::vec3 lo = local.Min(), hi = local.Max();
    Bounds b;
    // Transforms all eight corners, as rotation can make any of them the outermost. Bits of k
    // choose the side per axis: k = 5 takes high x, low y and high z. The box encloses the mesh
    // but can be larger than the tightest fit.
    for (int k = 0; k < 8; ++k) {
        const glm::vec3 corner((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
        const glm::vec3 w = glm::vec3(m * glm::vec4(corner, 1));
        if (k == 0)
            b = Bounds::FromMinMax(w, w);
        else
            b.Encapsulate(w);
    }
    return b;
}

// Sorts by the middle of the geometry, because a mesh may lie far from its object's origin.
glm::vec3 MeshRenderer::SortPoint() const {
    return GetBounds().center;
}

void MeshRenderer::Draw(DrawContext& ctx) {
    const Mesh* mesh = CurrentMesh();
    if (!mesh || mesh->Triangles().empty() || mesh->VertexCount() == 0) return;
    // Validation runs once per mesh version, so a broken mesh logs one warning instead of one per
    // frame. It must come before the drawing below, which trusts the indices.
    if (mesh->Version() != m_CheckedVersion) {
        std::string why;
        m_MeshValid = mesh->IsValid(&why);
        m_CheckedVersion = mesh->Version();
        if (!m_MeshValid)
            LogWarning("MeshRenderer on " + Owner()->Path() + ": mesh \"" + mesh->name +
                       "\" is not drawn: " + why);
    }
    if (!m_MeshValid) return;

    const Material& m = DrawMaterial();
    Color tint = m.GetColor();
    tint.a *= m.Alpha();
    const BlendMode blend = m.Blend();

    const uint32_t pose = Owner()->PoseVersion();
    // The transform is redone only when the object moves or the mesh changes; the projection below
    // runs on every draw because the camera may have moved.
    if (pose != m_CachedPose || mesh->Version() != m_CachedVersion) {
        const glm::mat4& mat = Owner()->LocalToWorld();
        m_World.resize(mesh->Vertices().size());
        for (size_t i = 0; i < m_World.size(); ++i)
            m_World[i] = glm::vec3(mat * glm::vec4(mesh->Vertices()[i], 1));
        m_CachedPose = pose;
        m_CachedVersion = mesh->Version();
    }
    ctx.px.resize(m_World.size());
    // Starts inverted, so the first projected vertex sets both limits.
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (size_t i = 0; i < m_World.size(); ++i) {
        ctx.px[i] = ctx.proj.Project(m_World[i]);
        lo = glm::min(lo, ctx.px[i]);
        hi = glm::max(hi, ctx.px[i]);
    }
    if (hi.x < 0 || hi.y < 0 || lo.x > ctx.viewportSize.x || lo.y > ctx.viewportSize.y) return;

    ctx.colors.clear();
    if (mesh->Colors().empty()) {
        // A single entry is enough: Triangles spreads it over all vertices when the counts differ.
        ctx.colors.push_back(ToSdlColor(tint));
    } else {
        for (const Color& c : mesh->Colors())
            ctx.colors.push_back(ToSdlColor(Mul(c, tint)));
    }

    // Null slots and slots without a texture give a plain fill in the tint. The slot is passed on
    // as well, for its offset and scale.
    auto draw = [&](const MaterialTexture* slot) {
        Texture* tex = slot && slot->texture ? slot->texture->Bind(*ctx.device) : nullptr;
        ctx.Triangles(tex, ctx.px, ctx.colors, mesh->Uv(), mesh->Triangles(), slot, blend);
    };
    if (m.Shader() == ShaderKind::TwoTexture) {
        const MaterialTexture* layers[2] = {m.MainSlot1(), m.MainSlot()};
        if (m.LowerInFront()) std::swap(layers[0], layers[1]);
        for (const MaterialTexture* layer : layers)
            if (layer && layer->texture) draw(layer);
    } else {
        draw(m.MainSlot());
    }
}

// ---- bands (lines and trails) ---------------------------------------------------------------------

namespace {

// A quarter turn: (1, 0) becomes (0, 1).
glm::vec2 Perp(glm::vec2 d) {
    return {-d.y, d.x};
}
// Positive when b turns away from a in the direction Perp turns; the joins use the sign to find
// the outer side.
float Cross(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Widths are in world units and turn into pixels in DrawBand. Corner and cap counts are the extra
// rim points of a fan and must not be negative.
struct BandStyle {
    float startWidth, endWidth;
    Color startColor, endColor;
    bool loop;
    int cornerVertices, capVertices;
};

// Builds a camera-facing band through `world` points (in order) into ctx's scratch lists and draws it.
void DrawBand(DrawContext& ctx, std::span<const glm::vec3> world, const BandStyle& style, const Material& m) {
    auto& pts = ctx.points;
    pts.clear();
    for (const glm::vec3& w : world) {
        const glm::vec2 p = ctx.proj.Project(w);
        // Points that project onto the same spot are merged, since a segment without length has no
        // direction and normalize would yield NaN.
        if (pts.empty() || glm::distance(p, pts.back()) > 1e-3f) pts.push_back(p);
    }
    bool loop = style.loop && pts.size() > 2;
    // A loop whose last point repeats the first would close with an empty segment, so the repeat
    // is dropped. The count is then checked again: A, B, A shrinks to two points and is drawn as
    // an open line.
    if (loop && glm::distance(pts.front(), pts.back()) <= 1e-3f) pts.pop_back();
    loop = loop && pts.size() > 2;
    const size_t n = pts.size();
    if (n < 2) return;

    auto& len = ctx.lengths;
    // Running length up to each point, with one extra slot at n for the way back to the start of a
    // loop. Dividing by the total gives the position t in 0..1 that drives width, colour and u.
    len.assign(n + 1, 0.0f);
    for (size_t i = 1; i < n; ++i)
        len[i] = len[i - 1] + glm::distance(pts[i - 1], pts[i]);
    len[n] = len[n - 1] + (loop ? glm::distance(pts[n - 1], pts[0]) : 0.0f);
    const float total = std::max(len[loop ? n : n - 1], 1e-6f);

    Color tint = m.GetColor();
    tint.a *= m.Alpha();
    auto along = [&](size_t i) { return len[i] / total; };
    auto halfWidth = [&](float t) {
        // Width runs linearly from start to end. From 2 to 0, the middle is 1 unit wide, so at 100
        // pixels per unit the half width is 50 pixels.
        return std::max(0.0f, (style.startWidth + (style.endWidth - style.startWidth) * t)) * 0.5f *
               ctx.proj.pixelsPerUnit;
    };
    auto colorAt = [&](float t) {
        Color c = Color::Lerp(style.startColor, style.endColor, t);
        return ToSdlColor(Mul(c, tint));
    };

    ctx.px.clear();
    ctx.colors.clear();
    ctx.uv.clear();
    ctx.indices.clear();
    auto vert = [&](glm::vec2 p, SDL_Color c, glm::vec2 uv) {
        ctx.px.push_back(p);
        ctx.colors.push_back(c);
        ctx.uv.push_back(uv);
        return int(ctx.px.size() - 1);
    };
    auto tri = [&](int a, int b, int c) {
        ctx.indices.push_back(a);
        ctx.indices.push_back(b);
        ctx.indices.push_back(c);
    };
    // A fan around `centre` from direction a0 through `steps` extra points to a0 + sweep.
    auto fan = [&](glm::vec2 centre, float hw, SDL_Color c, float t, float a0, float sweep, int steps) {
        // Extra points split the sweep into steps + 1 slices: 2 steps over a half turn put the rim
        // at 60, 120 and 180 degrees. The negative sweep of a turn the other way works too.
        const int mid = vert(centre, c, {t, 0.5f});
        int prev = vert(centre + glm::vec2(std::cos(a0), std::sin(a0)) * hw, c, {t, 0.0f});
        for (int k = 1; k <= steps + 1; ++k) {
            const float a = a0 + sweep * float(k) / float(steps + 1);
            const int next = vert(centre + glm::vec2(std::cos(a), std::sin(a)) * hw, c, {t, 0.0f});
            tri(mid, prev, next);
            prev = next;
        }
    };

    const size_t segments = loop ? n : n - 1;
    auto dirOf = [&](size_t s) { return glm::normalize(pts[(s + 1) % n] - pts[s]); };
    for (size_t s = 0; s < segments; ++s) {
        const size_t a = s, b = (s + 1) % n;
        // The closing segment of a loop ends at point 0, whose own t is 0. Forcing 1 keeps width,
        // colour and texture from running backwards over that segment.
        const float ta = along(a), tb = s + 1 == n ? 1.0f : along(b);
        const glm::vec2 nrm = Perp(dirOf(s));
        const float wa = halfWidth(ta), wb = halfWidth(tb);
        const SDL_Color ca = colorAt(ta), cb = colorAt(tb);
        const int v0 = vert(pts[a] + nrm * wa, ca, {ta, 0.0f});
        const int v1 = vert(pts[a] - nrm * wa, ca, {ta, 1.0f});
        const int v2 = vert(pts[b] + nrm * wb, cb, {tb, 0.0f});
        const int v3 = vert(pts[b] - nrm * wb, cb, {tb, 1.0f});
        tri(v0, v1, v2);
        tri(v2, v1, v3);
    }
    // Joins fill the wedge on the outer side of each turn.
    for (size_t i = loop ? 0 : 1; i < (loop ? n : n - 1); ++i) {
        const glm::vec2 dIn = dirOf((i + n - 1) % n), dOut = dirOf(i);
        const float cross = Cross(dIn, dOut);
        // Straight runs need no join. A full reversal has a cross product of zero too, so the dot
        // product tells them apart and lets the reversal through.
        if (std::abs(cross) < 1e-5f && glm::dot(dIn, dOut) > 0) continue;
        // A positive cross means the path bends towards Perp, so the gap opens on the opposite
        // side.
        const float side = cross > 0 ? -1.0f : 1.0f;
        const glm::vec2 eIn = Perp(dIn) * side, eOut = Perp(dOut) * side;
        const float t = along(i), hw = halfWidth(t);
        const SDL_Color c = colorAt(t);
        float sweep = std::atan2(Cross(eIn, eOut), glm::dot(eIn, eOut));
        const float a0 = std::atan2(eIn.y, eIn.x);
        if (style.cornerVertices > 0) {
            fan(pts[i], hw, c, t, a0, sweep, style.cornerVertices);
            continue;
        }
        const glm::vec2 sum = eIn + eOut;
        const float sumLen = glm::length(sum);
        // The sum of the two edge normals points along the mitre, and cosHalf is the cosine of
        // half the turn. A right angle gives 0.707, so the tip lies 1.41 half widths out. The
        // limit of 4 needs cosHalf above 0.25, which holds up to turns of about 151 degrees. A
        // reversal makes the sum vanish; 0 then selects the bevel and avoids dividing by zero.
        const float cosHalf = sumLen > 1e-6f ? glm::dot(sum / sumLen, eIn) : 0.0f;
        const int mid = vert(pts[i], c, {t, 0.5f});
        const int in = vert(pts[i] + eIn * hw, c, {t, 0.0f});
        const int out = vert(pts[i] + eOut * hw, c, {t, 0.0f});
        if (cosHalf > 1.0f / kMitreLimit) {
            const int tip = vert(pts[i] + sum / sumLen * (hw / cosHalf), c, {t, 0.0f});
            tri(mid, in, tip);
            tri(mid, tip, out);
        } else {
            tri(mid, in, out);
        }
    }
    if (!loop && style.capVertices > 0) {
        const float pi = std::numbers::pi_v<float>;
        const glm::vec2 n0 = Perp(dirOf(0)), n1 = Perp(dirOf(n - 2));
        // The half turn starts at +n0 and passes behind the first point. The end cap starts at -n1
        // instead, so that the same sweep passes in front of the last point.
        fan(pts[0], halfWidth(0), colorAt(0), 0.0f, std::atan2(n0.y, n0.x), pi, style.capVertices);
        fan(pts[n - 1], halfWidth(1), colorAt(1), 1.0f, std::atan2(-n1.y, -n1.x), pi, style.capVertices);
    }
    const MaterialTexture* slot = m.MainSlot();
    Texture* tex = slot && slot->texture ? slot->texture->Bind(*ctx.device) : nullptr;
    ctx.Triangles(tex, ctx.px, ctx.colors, ctx.uv, ctx.indices, slot, m.Blend());
}

// Widens x and y only, leaving depth as the points give it. Without points it is a zero-sized box
// at the fallback.
Bounds PointsBounds(std::span<const glm::vec3> pts, float halfWidth, glm::vec3 fallback) {
    if (pts.empty()) return Bounds(fallback, glm::vec3(0));
    Bounds b = Bounds::FromMinMax(pts[0], pts[0]);
    for (const glm::vec3& p : pts)
        b.Encapsulate(p);
    b.extents += glm::vec3(halfWidth, halfWidth, 0);
    return b;
}

} // namespace

// ---- LineRenderer ---------------------------------------------------------------------------------

void LineRenderer::Fields(FieldVisitor& v) {
    Renderer::Fields(v);
    KIVO_FIELD(v, m_Positions);
    KIVO_FIELD(v, m_StartWidth);
    KIVO_FIELD(v, m_EndWidth);
    KIVO_FIELD(v, m_StartColor);
    KIVO_FIELD(v, m_EndColor);
    KIVO_FIELD(v, m_UseWorldSpace);
    KIVO_FIELD(v, m_Loop);
    KIVO_FIELD(v, m_NumCornerVertices);
    KIVO_FIELD(v, m_NumCapVertices);
}

void LineRenderer::SetPositionCount(int n) {
    // Negative counts empty the line. Growing keeps the existing points and puts new ones at the
    // origin.
    m_Positions.resize(size_t(std::max(0, n)), glm::vec3(0));
}

void LineRenderer::SetPosition(int i, const glm::vec3& p) {
    if (i < 0 || i >= PositionCount()) {
        LogWarning("LineRenderer on " + Owner()->Path() + ": SetPosition(" + std::to_string(i) +
                   ") outside its " + std::to_string(PositionCount()) + " points; ignored");
        return;
    }
    m_Positions[size_t(i)] = p;
}

// Answers zero for an index out of range, without the warning SetPosition gives.
glm::vec3 LineRenderer::GetPosition(int i) const {
    return i >= 0 && i < PositionCount() ? m_Positions[size_t(i)] : glm::vec3(0);
}

Bounds LineRenderer::GetBounds() const {
    const float hw = std::max(m_StartWidth, m_EndWidth) * 0.5f;
    if (m_UseWorldSpace) return PointsBounds(m_Positions, hw, Owner()->Position());
    Bounds b(Owner()->Position(), glm::vec3(0));
    const glm::mat4& m = Owner()->LocalToWorld();
    for (size_t i = 0; i < m_Positions.size(); ++i) {
        const glm::vec3 w = glm::vec3(m * glm::vec4(m_Positions[i], 1));
        if (i == 0)
            b = Bounds::FromMinMax(w, w);
        else
            b.Encapsulate(w);
    }
    // The width is added after the transform, because DrawBand does not scale it with the object
    // either.
    if (!m_Positions.empty()) b.extents += glm::vec3(hw, hw, 0);
    return b;
}

void LineRenderer::Draw(DrawContext& ctx) {
    if (m_Positions.size() < 2) return;
    std::span<const glm::vec3> world = m_Positions;
    if (!m_UseWorldSpace) {
        const glm::mat4& m = Owner()->LocalToWorld();
        // The span points into this member, which must stay unchanged until DrawBand returns.
        // Keeping it between frames reuses its memory.
        m_WorldScratch.resize(m_Positions.size());
        for (size_t i = 0; i < m_Positions.size(); ++i)
            m_WorldScratch[i] = glm::vec3(m * glm::vec4(m_Positions[i], 1));
        world = m_WorldScratch;
    }
    const BandStyle style{m_StartWidth,
                          m_EndWidth,
                          m_StartColor,
                          m_EndColor,
                          m_Loop,
                          std::max(0, m_NumCornerVertices),
                          std::max(0, m_NumCapVertices)};
    DrawBand(ctx, world, style, DrawMaterial());
}

// ---- TrailRenderer --------------------------------------------------------------------------------

void TrailRenderer::Fields(FieldVisitor& v) {
    Renderer::Fields(v);
    KIVO_FIELD(v, m_Time);
    KIVO_FIELD(v, m_StartWidth);
    KIVO_FIELD(v, m_EndWidth);
    KIVO_FIELD(v, m_StartColor);
    KIVO_FIELD(v, m_EndColor);
    KIVO_FIELD(v, m_Emitting);
    KIVO_FIELD(v, m_MinVertexDistance);
}

// m_First marks the oldest point still alive, so it has to be reset together with the list.
void TrailRenderer::Clear() {
    m_Points.clear();
    m_First = 0;
}

void TrailRenderer::Expire(double now) {
    // Points are stored in order of time, so the search can stop at the first one young enough.
    while (m_First < m_Points.size() && now - m_Points[m_First].time > double(m_Time))
        ++m_First;
    if (m_First == m_Points.size()) {
        // Erasing from the front moves all the rest, so it waits until more than 32 points are
        // dead and they make up over half. With 40 dead of 70 the list shrinks to 30; with 40 of
        // 100 it stays.
        Clear();
    } else if (m_First > 32 && m_First * 2 > m_Points.size()) {
        m_Points.erase(m_Points.begin(), m_Points.begin() + std::ptrdiff_t(m_First));
        m_First = 0;
    }
}

void TrailRenderer::LateUpdate() {
    World* w = GetWorld();
    if (!w) return;
    const double now = w->GetTime().time;
    // Runs before the emitting check, so a trail that has stopped still fades away.
    Expire(now);
    if (!m_Emitting) return;
    const glm::vec3 p = Owner()->Position();
    // The count is tested first because back() needs a point to read.
    if (PositionCount() == 0 || glm::distance(m_Points.back().pos, p) >= m_MinVertexDistance)
        m_Points.push_back({p, now});
}

Bounds TrailRenderer::GetBounds() const {
    const float hw = std::max(m_StartWidth, m_EndWidth) * 0.5f;
    // Starts at the object itself, since Draw joins the trail to it while emitting.
    Bounds b(Owner()->Position(), glm::vec3(0));
    for (size_t i = m_First; i < m_Points.size(); ++i)
        b.Encapsulate(m_Points[i].pos);
    if (PositionCount() > 0) b.extents += glm::vec3(hw, hw, 0);
    return b;
}

void TrailRenderer::Draw(DrawContext& ctx) {
    // Newest first: the start width and colour sit at the object.
    m_Scratch.clear();
    // Recorded points lag by up to the minimum distance; adding the current position closes that
    // gap. If the newest point lies at the same place, DrawBand merges the two.
    if (m_Emitting) m_Scratch.push_back(Owner()->Position());
    for (size_t i = m_Points.size(); i > m_First; --i)
        m_Scratch.push_back(m_Points[i - 1].pos);
    if (m_Scratch.size() < 2) return;
    // Trails are open and have no extra corner or cap points, so their turns get mitres or bevels
    // and their ends stay flat.
    const BandStyle style{m_StartWidth, m_EndWidth, m_StartColor, m_EndColor, false, 0, 0};
    DrawBand(ctx, m_Scratch, style, DrawMaterial());
}

} // namespace engine
