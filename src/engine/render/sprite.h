#pragma once
// Pictures as assets. They are decoded at load and make the GPU texture lazily, on the first draw
// with a device, so they can be loaded (and game logic tested) before any device exists. A picture
// read from a file lets go of its decoded pixels once they are on the device (the device holds the
// copy that draws) and decodes the file again when they are asked for; pixels made in code stay.
#include "engine/core/asset.h"
#include "engine/core/types.h"
#include "engine/render/bounds.h"
#include "engine/render/image_io.h"
#include "engine/render/texture.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class GfxDevice;

/// Anything a material can sample: a picture (Texture2D) or a render texture.
class TextureBase : public Asset {
public:
    const std::string& Name() const { return m_Name; }
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    /// The device texture to draw with, made or refreshed for `device` when needed. Never null.
    /// Main thread, while `device` lives.
    virtual Texture* Bind(GfxDevice& device) = 0;
};

/// A picture of RGBA pixels (rows top to bottom), uploaded to the device on first use.
/// Asset kind "texture": name "house/floor0_back" is the file art/house/floor0_back.png.
class Texture2D : public TextureBase {
public:
    static constexpr const char* kAssetKind = "texture";
    /// Pixels per world unit of the magenta stand-in, so a missing picture still shows half a unit wide.
    static constexpr float kPlaceholderPixelsPerUnit = kPlaceholderSize * 2.0f;

    /// Finds art/<name>.png under the asset roots and decodes it. A missing or broken file logs one
    /// warning naming the file and gives the magenta placeholder: never null.
    static std::shared_ptr<Texture2D> Load(const std::string& name);
    /// Decodes a file by path; on failure warns (naming the file) and gives the placeholder.
    static std::shared_ptr<Texture2D> LoadFile(const std::string& path, const std::string& name);
    /// Decodes a PNG or JPEG held in memory (a download, a user file). Broken bytes log one warning
    /// naming `label` (empty: `name`) and give the placeholder: never null, check IsPlaceholder().
    static std::shared_ptr<Texture2D> FromEncoded(const std::string& name, std::span<const uint8_t> encoded,
                                                  std::string_view label = {});
    /// A texture of code-made pixels. An empty image gives the placeholder, with a warning.
    static std::shared_ptr<Texture2D> FromImage(const std::string& name, Image image);
    /// The 16x16 magenta stand-in, without a warning.
    static std::shared_ptr<Texture2D> Placeholder(const std::string& name);

    int Width() const override { return m_Width; }
    int Height() const override { return m_Height; }
    /// The pixels; a picture whose pixels were let go after upload decodes its file again and keeps
    /// them until its next upload (a file that is gone or changed gives the placeholder's pixels,
    /// with a warning).
    const Image& GetImage() const;
    /// Bytes of decoded pixels held in RAM now (0 for a file picture whose pixels are on the device).
    size_t CpuBytes() const { return m_Image.pixels.size(); }
    /// True for the stand-in of a picture that failed to load.
    bool IsPlaceholder() const { return m_IsPlaceholder; }
    /// The file it came from; empty for textures made in code.
    const std::string& Path() const { return m_Path; }

    /// Replaces the pixels with a decoded PNG or JPEG. Broken bytes log one warning naming `label`
    /// (empty: the texture's name), return false and keep the pixels it had.
    bool LoadImage(std::span<const uint8_t> encoded, std::string_view label = {});
    /// Replaces the pixels (they are kept from now on: no file holds them); the device copy is
    /// refreshed on the next draw.
    void SetImage(Image image);
    /// Pixel (x, y) with y up from the bottom row, as texture coordinates count; outside gives clear.
    Color GetPixel(int x, int y) const;
    /// Sets a pixel (y up); call Apply() when done so the next draw uploads. The pixels are kept
    /// from then on.
    void SetPixel(int x, int y, const Color& c);
    void Apply() { ++m_Version; }

    TextureFilter Filter() const { return m_Filter; }
    void SetFilter(TextureFilter f);

    Texture* Bind(GfxDevice& device) override;

private:
    void TakeImage(Image image);
    /// Decodes the file again when its pixels were let go. False (pixels: the placeholder's) when
    /// the file is gone, broken, or no longer the size it had.
    bool EnsurePixels() const;

    mutable Image m_Image; // empty while a file picture's pixels live only on the device
    int m_Width = 0;
    int m_Height = 0;
    std::string m_Path;
    mutable bool m_FromFile = false; // m_Image can be decoded again from m_Path, so it may be let go
    mutable bool m_IsPlaceholder = false;
    TextureFilter m_Filter = TextureFilter::Linear;
    uint32_t m_Version = 0;
    uint32_t m_BoundVersion = 0;
    std::unique_ptr<Texture> m_Device;
};

/// A picture to draw: a texture, the part of it it covers, its pivot and its scale.
/// Asset kind "sprite": name "house/floor0_back" is art/house/floor0_back.png, with pivot,
/// pixels per unit (and optionally an atlas "texture" plus "rect", and a "border") read from
/// art/sprites.json: { "<name>": { "pivot": [x, y], "ppu": 200, "bake": 1 } }. "ppu", "rect" and
/// "border" count pixels of the default 2x bake; "bake" is the zoom the build really bakes the
/// picture at (big flat pictures bake smaller), and the loader scales the pixel numbers to it.
class Sprite : public Asset {
public:
    static constexpr const char* kAssetKind = "sprite";
    /// Art is drawn at 100 px per world unit and baked at 2x.
    static constexpr float kDefaultPixelsPerUnit = 200.0f;
    /// The zoom the build bakes SVG art at unless the manifest's "bake" says otherwise.
    static constexpr float kDefaultBakeZoom = 2.0f;
    static constexpr glm::vec2 kDefaultPivot{0.5f, 0.5f};

    /// A sprite covering `rect` (pixels, origin at the texture's bottom-left) of `texture`; a zero
    /// size rect means the whole texture. Pivot is normalised over the rect (0,0 bottom-left).
    /// A null texture gives the magenta placeholder; ppu <= 0 is taken as the default, with a warning.
    static std::shared_ptr<Sprite> Create(const std::string& name, std::shared_ptr<Texture2D> texture,
                                          const Rect& rect = {}, glm::vec2 pivot = kDefaultPivot,
                                          float pixelsPerUnit = kDefaultPixelsPerUnit);
    /// The same with pixels made in code.
    static std::shared_ptr<Sprite> Create(const std::string& name, Image image,
                                          glm::vec2 pivot = kDefaultPivot,
                                          float pixelsPerUnit = kDefaultPixelsPerUnit);
    /// A sprite of the whole of a decoded PNG or JPEG; broken bytes log one warning naming `label`
    /// (empty: `name`) and give the placeholder sprite.
    static std::shared_ptr<Sprite> FromEncoded(const std::string& name, std::span<const uint8_t> encoded,
                                               glm::vec2 pivot = kDefaultPivot,
                                               float pixelsPerUnit = kDefaultPixelsPerUnit,
                                               std::string_view label = {});
    /// The sprite asset `name` as the loader builds it (manifest, file). Never null.
    static std::shared_ptr<Sprite> Load(const std::string& name);

    const std::string& Name() const { return m_Name; }
    const std::shared_ptr<Texture2D>& GetTexture() const { return m_Texture; }
    /// Covered pixels of the texture, origin bottom-left.
    const Rect& TextureRect() const { return m_Rect; }
    /// Normalised over TextureRect(), (0,0) bottom-left.
    glm::vec2 Pivot() const { return m_Pivot; }
    /// The pivot in pixels from the rect's bottom-left corner.
    glm::vec2 PivotPixels() const { return m_Pivot * glm::vec2(m_Rect.width, m_Rect.height); }
    float PixelsPerUnit() const { return m_PixelsPerUnit; }
    /// Nine-slice border in pixels: left, bottom, right, top (zero when the sprite is not sliced).
    glm::vec4 Border() const { return m_Border; }
    void SetBorder(glm::vec4 border) { m_Border = border; }
    /// Size in world units.
    glm::vec2 Size() const { return glm::vec2(m_Rect.width, m_Rect.height) / m_PixelsPerUnit; }
    /// Box around the picture in the sprite's own space (pivot at the origin, z = 0).
    Bounds LocalBounds() const;
    /// Corners in the sprite's own space, in the order top-left, top-right, bottom-right, bottom-left.
    void LocalCorners(glm::vec2 out[4]) const;
    /// The covered part of the texture in Unity-style UV: (u0, v0, u1, v1), v up from the bottom.
    glm::vec4 UvBox() const;
    /// True when the picture failed to load and the magenta stand-in shows instead.
    bool IsPlaceholder() const { return !m_Texture || m_Texture->IsPlaceholder(); }

    /// The texture and UV rect (y down) to draw with on `device` (null texture for a sprite that was
    /// not made by Create or Load). Main thread.
    SpriteFrame Frame(GfxDevice& device) const;
    /// Unique per sprite made in this run (caches key on it; addresses get reused).
    uint64_t Serial() const { return m_Serial; }

private:
    uint64_t m_Serial = 0;
    std::shared_ptr<Texture2D> m_Texture;
    Rect m_Rect;
    glm::vec2 m_Pivot = kDefaultPivot;
    float m_PixelsPerUnit = kDefaultPixelsPerUnit;
    glm::vec4 m_Border{0};
};

} // namespace engine
