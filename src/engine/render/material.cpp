/*
 * Keeps a material's shader, blend mode and named textures, colours and floats, and builds
 * materials from JSON files under materials/. The named lists are the source of truth; Refresh
 * copies certain properties out of them into plain members, so a change to a list has to go
 * through the setters or be followed by Refresh. Load starts from a plain Sprite material and
 * applies the fields through the same setters, so a missing file or a bad field costs a warning
 * and a default, not the material.
 */
#include "engine/render/material.h"

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/render/render_texture.h"
#include "engine/scene/json_fields.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace engine {
namespace {

// Initialising this constant is what registers the loader, so no other code has to call anything
// first. The value itself carries no meaning.
const bool g_Loader = [] {
    AssetDatabase::RegisterLoader(
        Material::kAssetKind,
        [](const std::string& name) -> std::shared_ptr<Asset> { return Material::Load(name); });
    return true;
}();

// Strings go to Color::FromHex; arrays need 3 or 4 numbers. With 3 the alpha stays 1, so [1, 0.5,
// 0] gives (1, 0.5, 0, 1). For an array, `out` is written only after every element has converted.
bool ParseColor(const nlohmann::json& j, Color& out) {
    if (j.is_string()) return Color::FromHex(j.get<std::string>().c_str(), out);
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!json_util::ToFloat(j[i], c[i])) return false;
    }
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
}

// Both numbers must convert before `out` is touched, so a failed parse leaves the caller's value
// as it was.
bool ParseVec2(const nlohmann::json& j, glm::vec2& out) {
    float x, y;
    if (!j.is_array() || j.size() != 2 || !json_util::ToFloat(j[0], x) || !json_util::ToFloat(j[1], y))
        return false;
    out = {x, y};
    return true;
}

// The match is exact, case included, so "additive" is not found; `out` is then left alone.
bool BlendFromName(std::string_view name, BlendMode& out) {
    static constexpr std::pair<std::string_view, BlendMode> kNames[] = {{"Alpha", BlendMode::Alpha},
                                                                        {"Additive", BlendMode::Additive},
                                                                        {"Multiply", BlendMode::Multiply},
                                                                        {"Opaque", BlendMode::Opaque}};
    for (auto& [n, b] : kNames)
        if (n == name) {
            out = b;
            return true;
        }
    return false;
}

} // namespace

bool ShaderFromName(std::string_view name, ShaderKind& out) {
    static constexpr std::pair<std::string_view, ShaderKind> kNames[] = {
        {"Sprite", ShaderKind::Sprite},
        {"TwoTexture", ShaderKind::TwoTexture},
        {"Additive", ShaderKind::Additive}};
    for (auto& [n, k] : kNames)
        if (n == name) {
            out = k;
            return true;
        }
    return false;
}

std::shared_ptr<Material> Material::Create(const std::string& shader, const std::string& name) {
    auto m = std::make_shared<Material>();
    m->m_Name = name;
    // Comes after the name is set, because the warning for an unknown shader quotes it.
    m->SetShader(shader);
    return m;
}

const Material& Material::Default() {
    // Built at the first call and shared by all callers from then on. It is handed out as const,
    // so a caller that wants changes takes a Clone.
    static const std::shared_ptr<Material> def = Create("Sprite", "Default");
    return *def;
}

std::shared_ptr<Material> Material::Clone() const {
    // The copy has its own property lists but shares the texture objects. The cached slot numbers
    // stay right in it because they are indices, not pointers.
    auto m = std::make_shared<Material>(*this);
    m->m_Name = m_Name + " (Instance)";
    return m;
}

void Material::SetShader(const std::string& shader) {
    ShaderKind kind;
    if (!ShaderFromName(shader, kind)) {
        LogWarning("material \"" + m_Name + "\": unknown shader \"" + shader +
                   "\" (known: Sprite, TwoTexture, Additive); drawing it as Sprite");
        kind = ShaderKind::Sprite;
    }
    // Keeps the name as given even when it is unknown, while m_Shader then says Sprite.
    m_ShaderName = shader;
    m_Shader = kind;
    // A blend set through SetBlend wins over the shader's default: after
    // SetBlend(BlendMode::Multiply), SetShader("Additive") still leaves Multiply.
    if (!m_BlendSet) m_Blend = kind == ShaderKind::Additive ? BlendMode::Additive : BlendMode::Alpha;
}

void Material::SetBlend(BlendMode blend) {
    m_Blend = blend;
    m_BlendSet = true;
}

// Finds the slot, or adds one with no texture, offset 0 and scale 1. Adding may move the whole
// vector, so a reference from here is good only until the next new slot; the setters use it at
// once. Refresh runs only on adding, as the cached indices do not depend on what a slot holds.
MaterialTexture& Material::Slot(std::string_view property) {
    for (auto& t : m_Textures)
        if (t.property == property) return t;
    m_Textures.push_back(MaterialTexture{std::string(property), nullptr, glm::vec2(0), glm::vec2(1)});
    Refresh();
    return m_Textures.back();
}

const MaterialTexture* Material::FindSlot(std::string_view property) const {
    for (auto& t : m_Textures)
        if (t.property == property) return &t;
    return nullptr;
}

// A slot counts even if its texture is null, for instance after only an offset was set.
bool Material::HasProperty(std::string_view property) const {
    if (FindSlot(property)) return true;
    for (auto& [n, c] : m_Colors)
        if (n == property) return true;
    for (auto& [n, f] : m_Floats)
        if (n == property) return true;
    return false;
}

void Material::SetTexture(std::string_view property, std::shared_ptr<TextureBase> texture) {
    Slot(property).texture = std::move(texture);
}

// The pointer does not own the texture; it is valid only while the material or another owner holds
// it.
TextureBase* Material::GetTexture(std::string_view property) const {
    const MaterialTexture* s = FindSlot(property);
    return s ? s->texture.get() : nullptr;
}

void Material::SetTextureOffset(std::string_view property, glm::vec2 offset) {
    Slot(property).offset = offset;
}

glm::vec2 Material::GetTextureOffset(std::string_view property) const {
    const MaterialTexture* s = FindSlot(property);
    return s ? s->offset : glm::vec2(0);
}

void Material::SetTextureScale(std::string_view property, glm::vec2 scale) {
    Slot(property).scale = scale;
}

glm::vec2 Material::GetTextureScale(std::string_view property) const {
    const MaterialTexture* s = FindSlot(property);
    return s ? s->scale : glm::vec2(1);
}

// An existing entry is overwritten, not added again, so names stay unique and lookups can stop at
// the first match. Both paths end in Refresh, or m_Color and m_ColorUnder would keep the old
// value.
void Material::SetColor(std::string_view property, const Color& c) {
    for (auto& [n, v] : m_Colors)
        if (n == property) {
            v = c;
            Refresh();
            return;
        }
    m_Colors.emplace_back(std::string(property), c);
    Refresh();
}

Color Material::GetColor(std::string_view property, const Color& fallback) const {
    for (auto& [n, v] : m_Colors)
        if (n == property) return v;
    return fallback;
}

void Material::SetFloat(std::string_view property, float value) {
    for (auto& [n, v] : m_Floats)
        if (n == property) {
            v = value;
            Refresh();
            return;
        }
    m_Floats.emplace_back(std::string(property), value);
    Refresh();
}

float Material::GetFloat(std::string_view property, float fallback) const {
    for (auto& [n, v] : m_Floats)
        if (n == property) return v;
    return fallback;
}

void Material::Refresh() {
    m_Color = GetColor("_Color", Color::White());
    m_Alpha = GetFloat("_Alpha", 1.0f);
    m_LowerInFront = GetFloat("_LowerInFront", 0.0f);
    // m_ColorUnder is not reset when the property is absent, so it counts only while
    // m_HasColorUnder is true.
    m_HasColorUnder = false;
    for (auto& [n, v] : m_Colors)
        if (n == "_ColorUnder") {
            m_HasColorUnder = true;
            m_ColorUnder = v;
        }
    // -1 means that there is no such slot. With slots in the order _MainTex1, _MainTex, m_Main
    // becomes 1 and m_Main1 becomes 0.
    m_Main = m_Main1 = -1;
    for (size_t i = 0; i < m_Textures.size(); ++i) {
        if (m_Textures[i].property == "_MainTex") m_Main = int(i);
        if (m_Textures[i].property == "_MainTex1") m_Main1 = int(i);
    }
}

std::shared_ptr<Material> Material::Load(const std::string& name) {
    auto m = Create("Sprite", name);
    const std::string relative = "materials/" + name + ".json";
    const std::string path = AssetDatabase::FindFile(relative);
    if (path.empty()) {
        LogWarning("material " + relative + " is missing; drawing with a plain Sprite material instead");
        return m;
    }
    std::ifstream in(path, std::ios::binary);
    // A file that fails to open gives empty text, which then goes through the same JSON check as
    // any other.
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    nlohmann::json doc;
    std::string error;
    if (!ReadJson(text, doc, error) || !doc.is_object()) {
        LogWarning("material " + path +
                   (error.empty() ? std::string(" is not a JSON object") : ": " + error) +
                   "; drawing with a plain Sprite material instead");
        return m;
    }
    auto bad = [&](const std::string& field, const nlohmann::json& value, const char* expected) {
        LogWarning("material " + path + ", field \"" + field + "\": " + value.dump() + " is not " + expected +
                   "; the default is kept");
    };
    // The shader first: it decides the default blend.
    if (auto it = doc.find("shader"); it != doc.end()) {
        if (it->is_string())
            m->SetShader(it->get<std::string>());
        else
            bad("shader", *it, "a shader name (Sprite, TwoTexture, Additive)");
    }
    for (auto& [key, value] : doc.items()) {
        if (key == "shader") continue;
        if (key == "renderQueue") {
            if (int queue = 0; json_util::ToInt(value, queue))
                m->SetRenderQueue(queue);
            else
                bad(key, value, "a whole number");
        } else if (key == "blend") {
            BlendMode b;
            if (value.is_string() && BlendFromName(value.get<std::string>(), b))
                m->SetBlend(b);
            else
                bad(key, value, "a blend name (Alpha, Additive, Multiply, Opaque)");
        } else if (key == "textures" && value.is_object()) {
            for (auto& [prop, t] : value.items()) {
                const std::string field = "textures." + prop;
                if (t.is_string()) {
                    // The static cast is not checked at run time, so it relies on the loader for
                    // this kind returning a TextureBase.
                    m->SetTexture(prop, std::static_pointer_cast<TextureBase>(AssetDatabase::Load(
                                            Texture2D::kAssetKind, t.get<std::string>())));
                    continue;
                }
                if (!t.is_object()) {
                    bad(field, t, "a texture name or { \"texture\", \"offset\", \"scale\" }");
                    continue;
                }
                // Each key is applied on its own, so a bad offset does not discard the texture
                // beside it. texture and renderTexture fill the same slot; nlohmann::json iterates
                // keys in sorted order, so with both present texture comes last and wins.
                for (auto& [k, v] : t.items()) {
                    glm::vec2 xy;
                    if (k == "texture" && v.is_string())
                        m->SetTexture(prop, std::static_pointer_cast<TextureBase>(AssetDatabase::Load(
                                                Texture2D::kAssetKind, v.get<std::string>())));
                    else if (k == "renderTexture" && v.is_string())
                        m->SetTexture(prop, std::static_pointer_cast<TextureBase>(AssetDatabase::Load(
                                                RenderTexture::kAssetKind, v.get<std::string>())));
                    else if (k == "offset" && ParseVec2(v, xy))
                        m->SetTextureOffset(prop, xy);
                    else if (k == "scale" && ParseVec2(v, xy))
                        m->SetTextureScale(prop, xy);
                    else
                        bad(field + "." + k, v,
                            "valid (texture / renderTexture: a name; offset, scale: [x, y])");
                }
            }
        } else if (key == "colors" && value.is_object()) {
            for (auto& [prop, c] : value.items()) {
                Color color;
                if (ParseColor(c, color))
                    m->SetColor(prop, color);
                else
                    bad("colors." + prop, c,
                        "a colour (\"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] in 0..1)");
            }
        } else if (key == "floats" && value.is_object()) {
            for (auto& [prop, f] : value.items()) {
                if (float x = 0; json_util::ToFloat(f, x))
                    m->SetFloat(prop, x);
                else
                    bad("floats." + prop, f, "a number within float range");
            }
        } else if (key == "textures" || key == "colors" || key == "floats") {
            // Reached only when the value is not an object, as the branches above have taken the
            // objects.
            bad(key, value, "an object of named properties");
        } else {
            LogWarning("material " + path + ": unknown field \"" + key +
                       "\" (known: shader, renderQueue, blend, textures, colors, floats); ignored");
        }
    }
    return m;
}

} // namespace engine
