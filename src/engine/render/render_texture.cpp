/*
 * Builds render textures from a JSON size file or from a given width and height, and puts off
 * making the device picture until something binds it. Both factories pass through SetSize, which
 * replaces bad sizes, so every path yields an object. SetSize drops the device picture when the
 * size changes, and the next Bind makes one at the new size. Reading pixels therefore needs an
 * earlier Bind whose device still lives.
 */
#include "engine/render/render_texture.h"

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/render/gfx.h"
#include "engine/scene/json_fields.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace engine {
namespace {

// Larger than any target the game asks for, small enough that a typo cannot eat the memory.
constexpr int kMaxSize = 8192;

// Runs during static initialisation for its side effect; the bool only gives the lambda something
// to initialise.
const bool g_Loader = [] {
    AssetDatabase::RegisterLoader(
        RenderTexture::kAssetKind,
        [](const std::string& name) -> std::shared_ptr<Asset> { return RenderTexture::Load(name); });
    return true;
}();

bool ValidSize(int w, int h) {
    return w > 0 && h > 0 && w <= kMaxSize && h <= kMaxSize;
}

} // namespace

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, const std::string& name) {
    auto rt = std::make_shared<RenderTexture>();
    rt->m_Name = name;
    rt->SetSize(width, height);
    return rt;
}

std::shared_ptr<RenderTexture> RenderTexture::Load(const std::string& name) {
    const std::string relative = "render_textures/" + name + ".json";
    const std::string path = AssetDatabase::FindFile(relative);
    if (path.empty()) {
        LogWarning("render texture " + relative + " is missing; using " + std::to_string(kDefaultSize) + "x" +
                   std::to_string(kDefaultSize));
        return Create(kDefaultSize, kDefaultSize, name);
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    nlohmann::json doc;
    std::string error;
    const bool parsed = ReadJson(text, doc, error);
    auto w = parsed && doc.is_object() ? doc.find("width") : doc.end();
    auto h = parsed && doc.is_object() ? doc.find("height") : doc.end();
    int width = 0, height = 0;
    // The order matters: both iterators must be compared with doc.end() before they are
    // dereferenced. Only the type is checked here, not the range, so a width of 9000 gets through
    // and SetSize replaces it.
    if (!parsed || !doc.is_object() || w == doc.end() || h == doc.end() || !w->is_number_integer() ||
        !h->is_number_integer() || !json_util::ToInt(*w, width) || !json_util::ToInt(*h, height)) {
        LogWarning("render texture " + path + ": " + (parsed ? std::string() : error + "; ") +
                   "expected { \"width\": int, \"height\": int }; using " + std::to_string(kDefaultSize) +
                   "x" + std::to_string(kDefaultSize));
        return Create(kDefaultSize, kDefaultSize, name);
    }
    return Create(width, height, name);
}

void RenderTexture::SetSize(int width, int height) {
    // One bad side replaces both, so 512x0 becomes 256x256 and not 512x256.
    if (!ValidSize(width, height)) {
        LogWarning("render texture \"" + m_Name + "\": size " + std::to_string(width) + "x" +
                   std::to_string(height) + " is not within 1.." + std::to_string(kMaxSize) + "; using " +
                   std::to_string(kDefaultSize) + "x" + std::to_string(kDefaultSize));
        width = height = kDefaultSize;
    }
    // Asking for the current size keeps the device picture and what was drawn into it.
    if (width == m_Width && height == m_Height) return;
    m_Width = width;
    m_Height = height;
    m_Device.reset();
}

Texture* RenderTexture::Bind(GfxDevice& device) {
    // The target is reused only on the device that made it and while its handle lives. Otherwise a
    // new one replaces it, and pointers from earlier calls dangle.
    if (m_Device && m_Device->Device() == &device && m_Device->Handle()) return m_Device.get();
    m_Device = Texture::CreateRenderTarget(device, m_Width, m_Height, m_Name);
    return m_Device.get();
}

Image RenderTexture::ReadPixels() const {
    if (!m_Device || !m_Device->Handle()) {
        LogWarning("render texture \"" + m_Name +
                   "\" has not been drawn into on a live device; nothing to read");
        return {};
    }
    return m_Device->ReadBack();
}

std::shared_ptr<Texture2D> RenderTexture::ToTexture2D(const std::string& name) const {
    return Texture2D::FromImage(name, ReadPixels());
}

} // namespace engine
