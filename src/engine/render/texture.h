#pragma once
// GPU pictures: loaded PNGs, pixels made in code, and render targets.
#include "engine/render/image_io.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace engine {

class GfxDevice;

/// How a draw mixes its (straight-alpha) colour into the target.
enum class BlendMode {
    Alpha,    ///< dst = src * a + dst * (1 - a), the PNG convention
    Additive, ///< dst = src * a + dst
    Multiply, ///< dst = src * dst where a is 1, untouched where a is 0 (transparent texels black)
    Opaque,   ///< dst = src, alpha ignored
};

/// The SDL blend mode that draws `blend`.
SDL_BlendMode ToSdlBlendMode(BlendMode blend);

enum class TextureFilter { Linear, Nearest };

/// Size of the stand-in drawn for a picture that could not be loaded.
constexpr int kPlaceholderSize = 16;
/// Magenta: nothing in the house's palette is this colour, so a missing picture stands out.
constexpr SDL_Color kPlaceholderColor{255, 0, 255, 255};

/// An SDL_Texture owned by one GfxDevice. Create through the static factories; they never return
/// null. A texture must not outlive its device's usefulness: once the device is destroyed the texture
/// stays a valid object but draws nothing and reads back empty.
class Texture {
public:
    /// Loads a PNG. A missing or broken file logs one warning per path and per device, and gives a
    /// 16x16 magenta placeholder named after the file.
    static std::unique_ptr<Texture> LoadPng(GfxDevice& device, const std::string& path);
    /// Decodes a PNG or JPEG held in memory, named `label` (its Name(), and the word the warning uses).
    /// Broken bytes log one warning per label and per device and give the placeholder.
    static std::unique_ptr<Texture> FromEncoded(GfxDevice& device, const std::string& label,
                                                std::span<const uint8_t> encoded);
    /// Uploads an RGBA8 image. An empty or oversized image gives the placeholder, with a warning.
    static std::unique_ptr<Texture> FromImage(GfxDevice& device, const std::string& name, const Image& image);
    /// Uploads `width * height * 4` bytes of RGBA8. A short buffer gives the placeholder, with a warning.
    static std::unique_ptr<Texture> FromPixels(GfxDevice& device, const std::string& name, int width,
                                               int height, std::span<const uint8_t> rgba);
    /// A texture to draw into (GfxDevice::SetTarget), cleared to transparent black.
    static std::unique_ptr<Texture> CreateRenderTarget(GfxDevice& device, int width, int height,
                                                       const std::string& name = "RenderTarget");
    /// The magenta stand-in, also used directly when nothing better exists.
    static std::unique_ptr<Texture> Placeholder(GfxDevice& device, const std::string& name);

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// File name without folder and extension for loaded pictures, else the name given.
    const std::string& Name() const { return m_Name; }
    /// The file it came from; empty for textures made in code.
    const std::string& Path() const { return m_Path; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    bool IsRenderTarget() const { return m_IsTarget; }
    /// True when this is the magenta stand-in for something that failed.
    bool IsPlaceholder() const { return m_IsPlaceholder; }

    /// Blend used by GfxDevice draws that do not name one.
    BlendMode DefaultBlend() const { return m_DefaultBlend; }
    void SetDefaultBlend(BlendMode blend) { m_DefaultBlend = blend; }

    TextureFilter Filter() const { return m_Filter; }
    void SetFilter(TextureFilter filter);

    /// Reads a render target's pixels. Pending draws are flushed first; the device's current target,
    /// viewport and clip are kept. A regular texture cannot be read: logs a warning, returns empty.
    Image ReadBack() const;
    /// A new regular texture holding this render target's current pixels (the placeholder when it
    /// cannot be read). Null only once the device is gone.
    std::unique_ptr<Texture> Snapshot(const std::string& name) const;

    /// The SDL handle; null once the device is gone.
    SDL_Texture* Handle() const { return m_Handle; }
    GfxDevice* Device() const { return m_Device; }

private:
    friend class GfxDevice;
    Texture(GfxDevice& device, SDL_Texture* handle, std::string name, int width, int height, bool isTarget);
    static std::unique_ptr<Texture> Create(GfxDevice& device, const std::string& name, int width, int height,
                                           const uint8_t* rgba, bool isTarget, std::string* error);
    void Orphan(); // the device is going away

    GfxDevice* m_Device = nullptr;
    SDL_Texture* m_Handle = nullptr;
    std::string m_Name;
    std::string m_Path;
    int m_Width = 0;
    int m_Height = 0;
    bool m_IsTarget = false;
    bool m_IsPlaceholder = false;
    BlendMode m_DefaultBlend = BlendMode::Alpha;
    TextureFilter m_Filter = TextureFilter::Linear;
};

/// One picture inside an atlas: a texture and a UV rect (0..1, y down).
struct SpriteFrame {
    Texture* tex = nullptr;
    SDL_FRect uv{0.0f, 0.0f, 1.0f, 1.0f};

    /// The frame covering `pixels` of `tex` (whole texture when tex is null).
    static SpriteFrame FromPixelRect(Texture* tex, const SDL_Rect& pixels);
    /// Size in texture pixels (0 when tex is null).
    float PixelWidth() const { return tex ? uv.w * float(tex->Width()) : 0.0f; }
    float PixelHeight() const { return tex ? uv.h * float(tex->Height()) : 0.0f; }
};

} // namespace engine
