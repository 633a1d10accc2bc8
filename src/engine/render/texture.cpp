/*
 * Turns files, encoded bytes, raw pixels or a bare size into SDL textures tied to one device. The
 * public factories funnel into one private creation step that reports failure through an error
 * string; they log that string and fall back to a magenta placeholder, so callers get an object
 * either way. Each texture registers with its device on construction and unregisters on
 * destruction, and a device that goes away first orphans it, which nulls both pointers. Later
 * calls test those pointers before touching SDL or the device.
 */
#include "engine/render/texture.h"

#include "engine/core/log.h"
#include "engine/render/gfx.h"

#include <filesystem>

namespace engine {
namespace {

// Byte order R, G, B, A in memory: what Image holds, so uploads need no conversion.
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_RGBA32;

SDL_ScaleMode ToSdl(TextureFilter filter) {
    return filter == TextureFilter::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
}

// Gives the display name for a loaded file: "art/hero.png" becomes "hero". A path with no file
// part, such as "art/", has an empty stem, so the whole path is used and the name stays
// recognisable in warnings.
std::string FileStem(const std::string& path) {
    std::string stem = std::filesystem::path(path).stem().string();
    return stem.empty() ? path : stem;
}

} // namespace

// Takes over the SDL handle, which may be null for a placeholder that could not be made.
// Registration passes the object's address to the device, and the destructor must withdraw it.
Texture::Texture(GfxDevice& device, SDL_Texture* handle, std::string name, int width, int height,
                 bool isTarget)
    : m_Device(&device), m_Handle(handle), m_Name(std::move(name)), m_Width(width), m_Height(height),
      m_IsTarget(isTarget) {
    device.Register(this);
}

Texture::~Texture() {
    // Unregister before the handle goes, so the device no longer lists a half-destroyed texture.
    // After Orphan both members are null and neither line does anything.
    if (m_Device) m_Device->Unregister(this);
    if (m_Handle) SDL_DestroyTexture(m_Handle);
}

// Must run while the renderer still exists, because the handle is destroyed here. Clearing both
// pointers turns the later destructor into a no-op and makes ReadBack return an empty image.
void Texture::Orphan() {
    // SDL_DestroyRenderer frees its textures; ours must not be freed twice.
    if (m_Handle) SDL_DestroyTexture(m_Handle);
    m_Handle = nullptr;
    m_Device = nullptr;
}

// Shared by the factories. On failure it returns null with the reason in `error`, which must not
// be null, and leaves no SDL texture behind. `rgba` may be null, in which case nothing is
// uploaded, as for render targets.
std::unique_ptr<Texture> Texture::Create(GfxDevice& device, const std::string& name, int width, int height,
                                         const uint8_t* rgba, bool isTarget, std::string* error) {
    SDL_Renderer* renderer = device.Renderer();
    SDL_RendererInfo info{};
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) {
        // A limit of 0 means the renderer states none, so that axis is not checked. With a limit
        // of 4096, a 5000x100 picture is refused for its width alone. If the renderer info cannot
        // be read, SDL_CreateTexture is left to report the trouble.
        const bool tooWide = info.max_texture_width > 0 && width > info.max_texture_width;
        const bool tooTall = info.max_texture_height > 0 && height > info.max_texture_height;
        if (tooWide || tooTall) {
            *error = "texture '" + name + "' is " + std::to_string(width) + "x" + std::to_string(height) +
                     ", larger than the renderer's limit of " + std::to_string(info.max_texture_width) + "x" +
                     std::to_string(info.max_texture_height);
            return nullptr;
        }
    }
    if (width <= 0 || height <= 0) {
        *error = "texture '" + name + "' has no pixels (" + std::to_string(width) + "x" +
                 std::to_string(height) + ")";
        return nullptr;
    }
    SDL_Texture* handle =
        SDL_CreateTexture(renderer, kTextureFormat,
                          isTarget ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC, width, height);
    if (!handle) {
        *error = "cannot create texture '" + name + "': " + SDL_GetError();
        return nullptr;
    }
    // The pitch is the byte length of a row without padding: a picture 16 pixels wide has 64-byte
    // rows. `rgba` must hold height rows of that length, since the size is not checked here.
    if (rgba && SDL_UpdateTexture(handle, nullptr, rgba, width * 4) != 0) {
        *error = "cannot upload texture '" + name + "': " + SDL_GetError();
        SDL_DestroyTexture(handle);
        return nullptr;
    }
    // These two settings match the initial m_DefaultBlend (Alpha) and m_Filter (Linear), so the
    // object and its SDL texture agree from the start.
    SDL_SetTextureBlendMode(handle, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(handle, SDL_ScaleModeLinear);
    return std::unique_ptr<Texture>(new Texture(device, handle, name, width, height, isTarget));
}

std::unique_ptr<Texture> Texture::Placeholder(GfxDevice& device, const std::string& name) {
    const Image magenta = Image::Filled(kPlaceholderSize, kPlaceholderSize, kPlaceholderColor);
    std::string error;
    auto tex = Create(device, name, magenta.width, magenta.height, magenta.pixels.data(), false, &error);
    if (!tex) {
        // Even the stand-in failed (renderer lost): keep an empty texture so callers never see null.
        LogWarning("placeholder for '" + name + "' could not be made: " + error);
        // The constructor is private, so std::make_unique cannot call it. The nominal size is kept
        // even without a handle, so size queries give the same answer as for a working
        // placeholder.
        tex.reset(new Texture(device, nullptr, name, kPlaceholderSize, kPlaceholderSize, false));
    }
    tex->m_IsPlaceholder = true;
    // Going through SetFilter keeps m_Filter and SDL in step, and it also accepts the null handle
    // from the branch above.
    tex->SetFilter(TextureFilter::Nearest);
    return tex;
}

std::unique_ptr<Texture> Texture::LoadPng(GfxDevice& device, const std::string& path) {
    std::string error;
    // Reading and creation write to the same `error`, so whichever step fails, control falls out
    // of this block with the reason ready for the warning below.
    if (auto image = LoadImageFile(path, &error)) {
        auto tex =
            Create(device, FileStem(path), image->width, image->height, image->pixels.data(), false, &error);
        if (tex) {
            tex->m_Path = path;
            return tex;
        }
    }
    // Only the warning is limited to the first failure for this path; the file is tried again and
    // a new placeholder is made on every call.
    if (device.FirstFailure(path)) LogWarning(error + "; drawing a magenta placeholder instead");
    auto tex = Placeholder(device, FileStem(path));
    // The placeholder keeps the requested path too, so Path() still tells which file was wanted.
    tex->m_Path = path;
    return tex;
}

std::unique_ptr<Texture> Texture::FromEncoded(GfxDevice& device, const std::string& label,
                                              std::span<const uint8_t> encoded) {
    std::string error;
    if (auto image = DecodeImage(encoded, label, &error)) {
        auto tex = Create(device, label, image->width, image->height, image->pixels.data(), false, &error);
        if (tex) return tex;
    }
    if (device.FirstFailure(label)) LogWarning(error + "; drawing a magenta placeholder instead");
    return Placeholder(device, label);
}

std::unique_ptr<Texture> Texture::FromImage(GfxDevice& device, const std::string& name, const Image& image) {
    return FromPixels(device, name, image.width, image.height, image.pixels);
}

// Checks the buffer length before Create, which sees only a bare pointer. A 4x4 picture needs 64
// bytes, so 60 bytes give the placeholder, while extra bytes are ignored. A zero or negative size
// skips this test and is turned down by Create with its own message.
std::unique_ptr<Texture> Texture::FromPixels(GfxDevice& device, const std::string& name, int width,
                                             int height, std::span<const uint8_t> rgba) {
    std::string error;
    if (width > 0 && height > 0 && rgba.size() < size_t(width) * height * 4) {
        error = "texture '" + name + "' is " + std::to_string(width) + "x" + std::to_string(height) +
                " but has " + std::to_string(rgba.size()) + " bytes of pixels, needs " +
                std::to_string(size_t(width) * height * 4);
    } else if (auto tex = Create(device, name, width, height, rgba.data(), false, &error)) {
        return tex;
    }
    LogWarning(error + "; drawing a magenta placeholder instead");
    return Placeholder(device, name);
}

std::unique_ptr<Texture> Texture::CreateRenderTarget(GfxDevice& device, int width, int height,
                                                     const std::string& name) {
    std::string error;
    auto tex = Create(device, name, width, height, nullptr, true, &error);
    if (!tex) {
        // The replacement is a regular texture: IsRenderTarget() is false, so callers that intend
        // to draw into the result need to check it.
        LogWarning(error + "; render target replaced by a magenta placeholder that cannot be drawn into");
        return Placeholder(device, name);
    }
    // A new target's contents are undefined until written, so clear it to alpha 0 before anyone
    // draws or samples it.
    device.ClearTarget(*tex, SDL_Color{0, 0, 0, 0});
    return tex;
}

void Texture::SetFilter(TextureFilter filter) {
    // The choice is remembered even without a handle, so Filter() reports what was last asked for.
    m_Filter = filter;
    if (m_Handle) SDL_SetTextureScaleMode(m_Handle, ToSdl(filter));
}

Image Texture::ReadBack() const {
    if (!m_Device || !m_Handle) return {};
    if (!m_IsTarget) {
        LogWarning("texture '" + m_Name + "' is not a render target and cannot be read back");
        return {};
    }
    return m_Device->ReadTarget(*this);
}

// Goes through system memory: read the pixels, then upload them as a static texture. When ReadBack
// gives an empty image but the device is alive, FromImage logs a second warning and returns the
// placeholder.
std::unique_ptr<Texture> Texture::Snapshot(const std::string& name) const {
    Image image = ReadBack();
    if (!m_Device) return nullptr; // no device to make it on; the only null we hand out
    return FromImage(*m_Device, name, image);
}

// Divides pixel coordinates by the texture size. In a 256x128 atlas the rect {64, 32, 32, 32}
// becomes uv {0.25, 0.25, 0.125, 0.25}, and PixelWidth() turns 0.125 back into 32. The rect is not
// clamped, so one reaching past the edge gives uv beyond 1.
SpriteFrame SpriteFrame::FromPixelRect(Texture* tex, const SDL_Rect& pixels) {
    SpriteFrame frame;
    frame.tex = tex;
    // Avoids dividing by zero; the frame keeps its default uv of the full texture.
    if (!tex || tex->Width() <= 0 || tex->Height() <= 0) return frame;
    const float w = float(tex->Width());
    const float h = float(tex->Height());
    frame.uv = SDL_FRect{float(pixels.x) / w, float(pixels.y) / h, float(pixels.w) / w, float(pixels.h) / h};
    return frame;
}

} // namespace engine
