#pragma once
// Laying garment pictures over a body picture inside its outline, on the CPU, so that the windowed
// (GPU) and the headless (software) renderer draw the same thing from one texture.
#include "engine/core/types.h"
#include "engine/render/image_io.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <span>

namespace engine {

/// One picture to lay over the base, with its texture placement (as a material's offset and scale).
struct PictureLayer {
    const Image* image = nullptr;
    glm::vec2 offset{0};
    glm::vec2 scale{1};
};

/// The part `rect` (pixels, origin bottom-left) of `base` with `layers` laid over it in order. A layer
/// covers the rect as the texture coordinates `uv` (u0, v0, u1, v1; v up) place it, repeating outside
/// 0..1, sampled bilinearly; it shows only as far as the base is opaque there, so it never spills past
/// the base's outline. Straight alpha in and out; the result's alpha is the base's alpha.
Image LayerPictures(const Image& base, const Rect& rect, glm::vec4 uv, std::span<const PictureLayer> layers);

} // namespace engine
