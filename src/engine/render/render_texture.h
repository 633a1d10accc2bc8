#pragma once
// A picture a camera draws into, read back into a plain texture (the photo corner films with one).
#include "engine/render/image_io.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

#include <memory>
#include <string>

namespace engine {

/// Width x height pixels on the device, made on first use. Asset kind "render_texture":
/// assets/render_textures/<name>.json holds { "width": 512, "height": 512 }.
class RenderTexture : public TextureBase {
public:
    static constexpr const char* kAssetKind = "render_texture";
    /// Size used when a file gives none or a bad one.
    static constexpr int kDefaultSize = 256;

    /// A bad size is warned about and replaced by kDefaultSize. Never null.
    static std::shared_ptr<RenderTexture> Create(int width, int height,
                                                 const std::string& name = "RenderTexture");
    /// Reads assets/render_textures/<name>.json; a missing or bad file is warned about. Never null.
    static std::shared_ptr<RenderTexture> Load(const std::string& name);

    int Width() const override { return m_Width; }
    int Height() const override { return m_Height; }
    /// Takes effect on the next draw (the old contents are lost).
    void SetSize(int width, int height);

    /// The render target on `device`, made (cleared to transparent) when missing.
    Texture* Bind(GfxDevice& device) override;
    /// The target last made, or null before any camera drew into it.
    Texture* DeviceTexture() const { return m_Device.get(); }

    /// What its camera drew last, rows top to bottom. Empty, with a warning, when nothing was drawn
    /// into it yet or its device is gone.
    Image ReadPixels() const;
    /// A new plain texture holding ReadPixels() (the placeholder, with a warning, when empty).
    std::shared_ptr<Texture2D> ToTexture2D(const std::string& name) const;

private:
    int m_Width = kDefaultSize;
    int m_Height = kDefaultSize;
    std::unique_ptr<Texture> m_Device;
};

} // namespace engine
