/*
 * Lays a stack of pictures over a cut-out of a base picture, pixel by pixel. LayerPictures reads
 * the base through Texel and mixes each layer in through Sample. Colours stay premultiplied during
 * the mix, and the alpha is divided out once at the end.
 */
#include "engine/render/layered_picture.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

glm::vec4 Texel(const Image& img, int x, int y) {
    x = std::clamp(x, 0, img.width - 1);
    y = std::clamp(y, 0, img.height - 1);
    const uint8_t* p = &img.pixels[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// (u, v) with v up, repeated into 0..1; colour in 0..255 with alpha premultiplied for the mix.
glm::vec4 Sample(const Image& img, float u, float v) {
    u -= std::floor(u);
    v -= std::floor(v);
    // Texel centres lie at half positions: in a picture 4 wide, u = 0.125 gives fx = 0, exactly
    // texel 0. At the border, a neighbour index of -1 or width is clamped by Texel.
    const float fx = u * float(img.width) - 0.5f, fy = (1.0f - v) * float(img.height) - 0.5f;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float tx = fx - float(x0), ty = fy - float(y0);
    auto pre = [&](int x, int y) {
        glm::vec4 c = Texel(img, x, y);
        return glm::vec4(glm::vec3(c) * (c.a / 255.0f), c.a);
    };
    const glm::vec4 top = pre(x0, y0) * (1 - tx) + pre(x0 + 1, y0) * tx;
    const glm::vec4 bottom = pre(x0, y0 + 1) * (1 - tx) + pre(x0 + 1, y0 + 1) * tx;
    return top * (1 - ty) + bottom * ty;
}

} // namespace

Image LayerPictures(const Image& base, const Rect& rect, glm::vec4 uv, std::span<const PictureLayer> layers) {
    Image out;
    const int x0 = int(std::lround(rect.x)), w = int(std::lround(rect.width));
    const int h = int(std::lround(rect.height));
    // Rect rows count from the bottom; image rows from the top.
    const int top = base.height - int(std::lround(rect.y)) - h;
    if (base.Empty() || w <= 0 || h <= 0) return out;
    out.width = w;
    out.height = h;
    out.pixels.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        const float fv = 1.0f - (float(y) + 0.5f) / float(h);
        const float v = uv.y + (uv.w - uv.y) * fv;
        for (int x = 0; x < w; ++x) {
            // With a base 100 high, a rect at y = 10 that is 30 high starts at image row 100 - 10
            // - 30 = 60. Where the rect reaches past the base, Texel repeats the border pixel.
            const glm::vec4 b = Texel(base, x0 + x, top + y);
            const float baseA = b.a / 255.0f;
            // premultiplied colour of what is there so far
            glm::vec3 rgb = glm::vec3(b) * baseA;
            float a = baseA;
            if (baseA > 0) {
                const float u = uv.x + (uv.z - uv.x) * ((float(x) + 0.5f) / float(w));
                for (const PictureLayer& layer : layers) {
                    if (!layer.image || layer.image->Empty()) continue;
                    const glm::vec4 l = Sample(*layer.image, u * layer.scale.x + layer.offset.x,
                                               v * layer.scale.y + layer.offset.y);
                    const float la = (l.a / 255.0f) * baseA; // kept inside the base's outline
                    // Over a half-transparent base of 90, an opaque layer of 240 gives rgb = 120 +
                    // 45 * 0.5 = 142.5 and a = 0.75, which is 190 after the division.
                    rgb = glm::vec3(l) * baseA + rgb * (1 - la);
                    a = la + a * (1 - la);
                }
            }
            uint8_t* o = &out.pixels[(size_t(y) * size_t(w) + size_t(x)) * 4];
            for (int k = 0; k < 3; ++k)
                o[k] = uint8_t(std::clamp(std::lround(a > 0 ? rgb[k] / a : 0.0f), 0l, 255l));
            // The mixed `a` serves only as the divisor above.
            o[3] = uint8_t(b.a);
        }
    }
    return out;
}

} // namespace engine
