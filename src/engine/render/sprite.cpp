/*
 * Turns picture files, encoded bytes and pixels made in code into textures, and cuts sprites from
 * them using numbers in a JSON manifest. Loading a sprite looks up its manifest entry, fetches the
 * texture through the asset database, rescales the pixel numbers and hands them to Create, which
 * checks them. Nothing reaches the device until Bind runs, usually by way of Frame. Bind compares
 * a version count with the one it last uploaded, so pixel changes must raise that count to be
 * seen. A flag marking pixels as recoverable from their file decides whether Bind may let them go
 * and EnsurePixels may decode them again.
 */
#include "engine/render/sprite.h"

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/render/gfx.h"
#include "engine/scene/json_fields.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

namespace engine {
namespace {

constexpr const char* kManifest = "art/sprites.json";

// Clamps before scaling, so a channel above 1 gives 255 instead of wrapping round in the byte.
// Rounds to nearest: 0.5 becomes 127.5 and then 128.
uint8_t ToByte(float f) {
    return uint8_t(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f));
}

// The initial values are also what a sprite gets when the manifest has no entry for it.
struct ManifestEntry {
    glm::vec2 pivot = Sprite::kDefaultPivot;
    float ppu = Sprite::kDefaultPixelsPerUnit; // in pixels of the picture as the default zoom bakes it
    float bake = Sprite::kDefaultBakeZoom;     // the zoom the build bakes this picture's SVG at
    std::string texture;                       // atlas texture name; empty: the sprite's own picture
    Rect rect;                                 // zero size: the whole texture
    glm::vec4 border{0};
};

// Needs exactly n numbers and writes them to consecutive floats from `out`, so callers pass the
// first member of a vector or Rect. Values are stored as they are read: a failure at the second
// leaves the first already changed, and the caller must undo it.
bool ReadNumbers(const nlohmann::json& j, size_t n, float* out) {
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!json_util::ToFloat(j[i], out[i])) return false;
    }
    return true;
}

// The pivot manifest, read again only when the file found under the roots changes.
class Manifest {
public:
    // The pointer goes into m_Entries and lasts only until a later Find sees a changed file and
    // clears the map. Copy the entry before calling Find again.
    const ManifestEntry* Find(const std::string& name) {
        Refresh();
        auto it = m_Entries.find(name);
        return it == m_Entries.end() ? nullptr : &it->second;
    }

private:
    void Refresh() {
        const std::string path = AssetDatabase::FindFile(kManifest);
        std::error_code ec;
        // The error_code overload keeps last_write_time from throwing if the file vanishes after
        // it was found.
        const auto stamp =
            path.empty() ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(path, ec);
        // The path counts as well as the time, so a manifest turning up under a different root is
        // read even when both files carry the same time.
        if (path == m_Path && stamp == m_Stamp) return;
        // Path and stamp are stored before parsing, so a broken manifest is warned about once and
        // not parsed again on each Find until it changes.
        m_Path = path;
        m_Stamp = stamp;
        m_Entries.clear();
        if (path.empty()) return; // no manifest: every sprite takes the defaults
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        nlohmann::json doc;
        std::string error;
        if (!ReadJson(text, doc, error) || !doc.is_object()) {
            LogWarning("sprite manifest " + path +
                       (error.empty() ? std::string(" is not a JSON object") : ": " + error) +
                       "; every sprite uses pivot (0.5, 0.5) and " +
                       std::to_string(int(Sprite::kDefaultPixelsPerUnit)) + " px per unit");
            return;
        }
        for (auto& [name, value] : doc.items()) {
            const std::string where = "sprite manifest " + path + ", entry \"" + name + "\"";
            if (!value.is_object()) {
                LogWarning(where + ": expected an object with \"pivot\" and \"ppu\"; using defaults");
                continue;
            }
            // Each entry starts from the defaults and its fields are judged one by one, so a bad
            // field costs only itself and the rest of the entry still counts.
            ManifestEntry e;
            for (auto& [key, field] : value.items()) {
                bool ok = true;
                if (key == "pivot") {
                    ok = ReadNumbers(field, 2, &e.pivot.x);
                } else if (key == "ppu") {
                    float ppu = 0;
                    ok = json_util::ToFloat(field, ppu) && ppu > 0;
                    if (ok) e.ppu = ppu;
                } else if (key == "bake") {
                    float bake = 0;
                    ok = json_util::ToFloat(field, bake) && bake > 0;
                    if (ok) e.bake = bake;
                } else if (key == "texture") {
                    ok = field.is_string();
                    if (ok) e.texture = field.get<std::string>();
                } else if (key == "rect") {
                    // A zero width or height is accepted because it stands for the whole texture;
                    // only negative sizes are refused.
                    ok = ReadNumbers(field, 4, &e.rect.x) && e.rect.width >= 0 && e.rect.height >= 0;
                } else if (key == "border") {
                    ok = ReadNumbers(field, 4, &e.border.x);
                } else {
                    LogWarning(where + ": unknown field \"" + key +
                               "\" (known: pivot, ppu, bake, texture, rect, border); ignored");
                    continue;
                }
                if (!ok) {
                    LogWarning(where + ", field \"" + key + "\": " + field.dump() +
                               " is not valid (pivot [x, y], ppu > 0, bake > 0, texture \"name\", "
                               "rect [x, y, w, h], border [l, b, r, t]); the default is kept");
                    // Pivot, rect and border are read straight into the entry, so a bad field may
                    // be half written: [0.2, "x"] has already set pivot.x to 0.2. The defaults are
                    // put back here; ppu and texture are assigned only once they are valid.
                    if (key == "pivot") e.pivot = Sprite::kDefaultPivot;
                    if (key == "rect") e.rect = {};
                    if (key == "border") e.border = glm::vec4(0);
                    if (key == "bake") e.bake = Sprite::kDefaultBakeZoom;
                }
            }
            m_Entries[name] = e;
        }
    }

    std::string m_Path = "\x01"; // never a real path: the first Find reads the file
    std::filesystem::file_time_type m_Stamp{};
    std::map<std::string, ManifestEntry> m_Entries;
};

// Built on the first call, so it does not depend on the order in which static objects of different
// source files are set up.
Manifest& GetManifest() {
    static Manifest manifest;
    return manifest;
}

// Exists for the side effect of its initialiser, which registers both loaders while static objects
// are being set up. Sprite::Load relies on the texture loader when it asks the database for its
// picture.
const bool g_Loaders = [] {
    AssetDatabase::RegisterLoader(
        Texture2D::kAssetKind,
        [](const std::string& name) -> std::shared_ptr<Asset> { return Texture2D::Load(name); });
    AssetDatabase::RegisterLoader(Sprite::kAssetKind, [](const std::string& name) -> std::shared_ptr<Asset> {
        return Sprite::Load(name);
    });
    return true;
}();

} // namespace

// ---- Texture2D ------------------------------------------------------------------------------------

void Texture2D::TakeImage(Image image) {
    // The size is kept apart from the image so Width() and Height() stay right after Bind empties
    // m_Image. The version and the file flag are left to the caller.
    m_Width = image.width;
    m_Height = image.height;
    m_Image = std::move(image);
}

std::shared_ptr<Texture2D> Texture2D::Placeholder(const std::string& name) {
    auto tex = std::make_shared<Texture2D>();
    tex->m_Name = name;
    tex->TakeImage(Image::Filled(kPlaceholderSize, kPlaceholderSize, kPlaceholderColor));
    // m_FromFile stays false, so EnsurePixels does not look for a file and Bind keeps these
    // pixels.
    tex->m_IsPlaceholder = true;
    tex->m_Filter = TextureFilter::Nearest;
    return tex;
}

std::shared_ptr<Texture2D> Texture2D::FromImage(const std::string& name, Image image) {
    // Four bytes per pixel: a 2x2 image needs at least 16. The product is taken in size_t so that
    // large sizes do not overflow int.
    if (image.Empty() || image.pixels.size() < size_t(image.width) * size_t(image.height) * 4) {
        LogWarning("texture \"" + name + "\" was given an empty or short image (" +
                   std::to_string(image.width) + "x" + std::to_string(image.height) +
                   "); drawing a magenta placeholder instead");
        return Placeholder(name);
    }
    auto tex = std::make_shared<Texture2D>();
    tex->m_Name = name;
    tex->TakeImage(std::move(image));
    return tex;
}

std::shared_ptr<Texture2D> Texture2D::FromEncoded(const std::string& name, std::span<const uint8_t> encoded,
                                                  std::string_view label) {
    std::string error;
    if (auto image = DecodeImage(encoded, label.empty() ? std::string_view(name) : label, &error))
        return FromImage(name, std::move(*image));
    LogWarning(error + "; drawing a magenta placeholder instead");
    return Placeholder(name);
}

std::shared_ptr<Texture2D> Texture2D::LoadFile(const std::string& path, const std::string& name) {
    std::string error;
    if (auto image = LoadImageFile(path, &error)) {
        auto tex = FromImage(name, std::move(*image));
        tex->m_Path = path;
        // FromImage may itself have fallen back to the placeholder. Its pixels do not come from
        // the file, so they must not be marked as recoverable from it.
        tex->m_FromFile = !tex->m_IsPlaceholder;
        return tex;
    }
    LogWarning(error + "; drawing a magenta placeholder instead");
    auto tex = Placeholder(name);
    tex->m_Path = path;
    return tex;
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& name) {
    const std::string relative = "art/" + name + ".png";
    const std::string path = AssetDatabase::FindFile(relative);
    if (path.empty()) {
        LogWarning("picture " + relative +
                   " is missing (looked under the baked and the source assets); "
                   "drawing a magenta placeholder instead");
        return Placeholder(name);
    }
    return LoadFile(path, name);
}

bool Texture2D::LoadImage(std::span<const uint8_t> encoded, std::string_view label) {
    std::string error;
    // Decodes before touching any member, which is how a failure leaves the old pixels, flags and
    // version as they were.
    auto image = DecodeImage(encoded, label.empty() ? std::string_view(m_Name) : label, &error);
    if (!image) {
        LogWarning(error + "; the texture keeps its pixels");
        return false;
    }
    m_IsPlaceholder = false;
    SetImage(std::move(*image));
    return true;
}

void Texture2D::SetImage(Image image) {
    TakeImage(std::move(image));
    // Without this, Bind would drop the new pixels after upload and EnsurePixels would bring back
    // the old file's picture. The raised version then makes the next Bind upload.
    m_FromFile = false;
    ++m_Version;
}

bool Texture2D::EnsurePixels() const {
    // Pixels made in code, or still in memory, need no decoding; the result then only tells
    // whether they are the placeholder's.
    if (!m_FromFile || !m_Image.Empty()) return !m_IsPlaceholder;
    std::string error;
    auto image = LoadImageFile(m_Path, &error);
    if (image && image->width == m_Width && image->height == m_Height) {
        m_Image = std::move(*image);
        return true;
    }
    // Sprites cut their rects from the size it had, so a picture that changed on disk is not taken.
    if (image)
        error = "picture " + m_Path + " is " + std::to_string(image->width) + "x" +
                std::to_string(image->height) + " now but was " + std::to_string(m_Width) + "x" +
                std::to_string(m_Height) + " when it was loaded";
    LogWarning(error + "; drawing a magenta placeholder instead");
    // m_Width and m_Height keep the old size, so rects and UVs of existing sprites still hold and
    // the placeholder is stretched over them. Clearing m_FromFile stops further tries, so the
    // warning comes once.
    m_Image = Image::Filled(kPlaceholderSize, kPlaceholderSize, kPlaceholderColor);
    m_IsPlaceholder = true;
    m_FromFile = false;
    return false;
}

// Refers to m_Image itself, which the next uploading Bind empties for a file picture. Use or copy
// the pixels before then.
const Image& Texture2D::GetImage() const {
    EnsurePixels();
    return m_Image;
}

Color Texture2D::GetPixel(int x, int y) const {
    EnsurePixels();
    // Rows are stored top first while y counts from the bottom: at height 4, y = 0 reads row 3.
    // The image's own height is used because m_Height can differ from it after a failed decode.
    const SDL_Color c = m_Image.At(x, m_Image.height - 1 - y);
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    // Must come before m_FromFile is cleared: afterwards EnsurePixels would return early and leave
    // an image that was let go empty.
    EnsurePixels();
    m_FromFile = false; // the file no longer holds these pixels
    m_Image.Set(x, m_Image.height - 1 - y, SDL_Color{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)});
}

void Texture2D::SetFilter(TextureFilter f) {
    m_Filter = f;
    // Changes an existing device texture at once, with no upload; one made later gets m_Filter in
    // Bind.
    if (m_Device) m_Device->SetFilter(f);
}

Texture* Texture2D::Bind(GfxDevice& device) {
    // A texture of a device that went away reads Device() == null, so this also heals that case.
    if (m_Device && m_Device->Device() == &device && m_Device->Handle() && m_BoundVersion == m_Version)
        return m_Device.get();
    m_Device.reset();
    if (!EnsurePixels() || m_Image.Empty())
        m_Device = Texture::Placeholder(device, m_Name);
    else
        m_Device = Texture::FromImage(device, m_Name, m_Image);
    m_Device->SetFilter(m_Filter);
    m_BoundVersion = m_Version;
    // The device keeps its own copy; the file gives the pixels again should they be asked for.
    if (m_FromFile && !m_Device->IsPlaceholder()) m_Image = Image{};
    return m_Device.get();
}

// ---- Sprite ---------------------------------------------------------------------------------------

std::shared_ptr<Sprite> Sprite::Create(const std::string& name, std::shared_ptr<Texture2D> texture,
                                       const Rect& rect, glm::vec2 pivot, float pixelsPerUnit) {
    // Counts from 1, so 0 is left for sprites not made by Create, and a cache whose key starts at
    // 0 treats its first sprite as new.
    static uint64_t lastSerial = 0;
    auto sprite = std::make_shared<Sprite>();
    sprite->m_Name = name;
    sprite->m_Serial = ++lastSerial;
    if (!texture) {
        LogWarning("sprite \"" + name +
                   "\" was made without a texture; drawing a magenta placeholder instead");
        texture = Texture2D::Placeholder(name);
    }
    // Written as a negated comparison so that NaN is caught along with zero and negative values.
    if (!(pixelsPerUnit > 0)) {
        LogWarning("sprite \"" + name + "\": pixels per unit " + std::to_string(pixelsPerUnit) +
                   " is not positive; using " + std::to_string(int(kDefaultPixelsPerUnit)));
        pixelsPerUnit = kDefaultPixelsPerUnit;
    }
    const Rect whole{0, 0, float(texture->Width()), float(texture->Height())};
    Rect r = rect;
    if (r.width <= 0 || r.height <= 0) {
        r = whole;
    } else if (r.x < 0 || r.y < 0 || r.xMax() > whole.width || r.yMax() > whole.height) {
        LogWarning("sprite \"" + name + "\": rect (" + std::to_string(r.x) + ", " + std::to_string(r.y) +
                   ", " + std::to_string(r.width) + ", " + std::to_string(r.height) + ") lies outside its " +
                   std::to_string(texture->Width()) + "x" + std::to_string(texture->Height()) +
                   " texture; using the whole texture");
        r = whole;
    }
    if (texture->IsPlaceholder()) {
        r = whole;
        pixelsPerUnit = Texture2D::kPlaceholderPixelsPerUnit;
    }
    sprite->m_Texture = std::move(texture);
    sprite->m_Rect = r;
    sprite->m_Pivot = pivot;
    sprite->m_PixelsPerUnit = pixelsPerUnit;
    return sprite;
}

std::shared_ptr<Sprite> Sprite::Create(const std::string& name, Image image, glm::vec2 pivot,
                                       float pixelsPerUnit) {
    return Create(name, Texture2D::FromImage(name, std::move(image)), Rect{}, pivot, pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::FromEncoded(const std::string& name, std::span<const uint8_t> encoded,
                                            glm::vec2 pivot, float pixelsPerUnit, std::string_view label) {
    return Create(name, Texture2D::FromEncoded(name, encoded, label), Rect{}, pivot, pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::Load(const std::string& name) {
    ManifestEntry entry;
    // Copied because the second Find below may reload the manifest and free the entry this pointer
    // refers to.
    if (const ManifestEntry* e = GetManifest().Find(name)) entry = *e;
    // Through the database, so a sprite and a material naming the same picture share one texture.
    const std::string textureName = entry.texture.empty() ? name : entry.texture;
    // The cast relies on the loader registered for this kind, which makes Texture2D objects.
    auto texture =
        std::static_pointer_cast<Texture2D>(AssetDatabase::Load(Texture2D::kAssetKind, textureName));
    // Pixel numbers in the manifest count the default bake; a picture baked at another zoom (its
    // own entry says so, also for an atlas) keeps its world size and slices.
    float bake = kDefaultBakeZoom;
    // The bake zoom belongs to the picture, so for an atlas it comes from the atlas's own entry,
    // and the default applies if it has none.
    if (const ManifestEntry* t = textureName == name ? &entry : GetManifest().Find(textureName))
        bake = t->bake;
    // With bake 1 the scale is 0.5: a rect 400 wide at ppu 200 becomes 200 wide at ppu 100, and
    // both are 2 world units.
    const float scale = bake / kDefaultBakeZoom;
    const Rect rect{entry.rect.x * scale, entry.rect.y * scale, entry.rect.width * scale,
                    entry.rect.height * scale};
    auto sprite = Create(name, std::move(texture), rect, entry.pivot, entry.ppu * scale);
    sprite->m_Border = entry.border * scale;
    return sprite;
}

Bounds Sprite::LocalBounds() const {
    const glm::vec2 size = Size();
    // Shifts the box so the pivot lands on the origin: size 2x1 with pivot (0.5, 0) spans (-1, 0)
    // to (1, 1).
    const glm::vec2 lo = -m_Pivot * size;
    return Bounds::FromMinMax(glm::vec3(lo, 0), glm::vec3(lo + size, 0));
}

void Sprite::LocalCorners(glm::vec2 out[4]) const {
    const glm::vec2 size = Size();
    const glm::vec2 lo = -m_Pivot * size;
    const glm::vec2 hi = lo + size;
    out[0] = {lo.x, hi.y};
    out[1] = {hi.x, hi.y};
    out[2] = {hi.x, lo.y};
    out[3] = {lo.x, lo.y};
}

glm::vec4 Sprite::UvBox() const {
    if (!m_Texture) return {0, 0, 1, 1};
    // At least 1, so an empty texture does not cause a division by zero.
    const float w = float(std::max(1, m_Texture->Width()));
    const float h = float(std::max(1, m_Texture->Height()));
    return {m_Rect.x / w, m_Rect.y / h, m_Rect.xMax() / w, m_Rect.yMax() / h};
}

SpriteFrame Sprite::Frame(GfxDevice& device) const {
    const glm::vec4 uv = UvBox();
    SpriteFrame f;
    f.tex = m_Texture ? m_Texture->Bind(device) : nullptr;
    // Turns v-up edges into a y-down rect whose top is 1 - v1: the bottom quarter, v from 0 to
    // 0.25, becomes y 0.75 with height 0.25.
    f.uv = SDL_FRect{uv.x, 1.0f - uv.w, uv.z - uv.x, uv.w - uv.y};
    return f;
}

} // namespace engine
