#pragma once
// Materials: a small bag of named properties read by a few draw routines ("shaders") of our own.
#include "engine/core/asset.h"
#include "engine/core/types.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

#include <glm/vec2.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The draw routines a material can choose by its "shader" name.
enum class ShaderKind {
    /// "Sprite": texture x vertex colour x _Color; alpha also x _Alpha when set; a set _ColorUnder
    /// is laid under the picture (so it shows where the picture is see-through).
    Sprite,
    /// "TwoTexture": the renderer's own picture (a sprite's texture), then the layers _MainTex1 and
    /// _MainTex over it with the same texture coordinates; _LowerInFront >= 0.5 swaps the two
    /// layers, so _MainTex1 (the lower garment) is drawn last, in front. On a sprite the layers show
    /// only where the sprite itself is opaque (a garment keeps to the body it is laid on); a mesh
    /// draws the two layers alone.
    TwoTexture,
    /// "Additive": like Sprite, added onto what is behind.
    Additive,
};

/// Render queue of sprites and most of the house: drawn after nothing in particular.
inline constexpr int kDefaultRenderQueue = 3000;

/// One texture property with its placement.
struct MaterialTexture {
    std::string property;
    std::shared_ptr<TextureBase> texture;
    glm::vec2 offset{0};
    glm::vec2 scale{1};
};

/// Named texture, colour and float properties plus the render queue, blend and shader. Shared by
/// every renderer that names it; a renderer's GetMaterial() makes its own copy. Main thread only.
/// Asset kind "material": assets/materials/<name>.json, e.g.
///   { "shader": "TwoTexture", "renderQueue": 3000, "blend": "Alpha",
///     "textures": { "_MainTex": "house/floor0_back", "_MainTex1": { "texture": "x", "offset": [0, 0],
///                   "scale": [1, 1] } },
///     "colors": { "_Color": "#ffffff", "_ColorUnder": [1, 0.5, 0.5, 1] }, "floats": { "_Alpha": 1 } }
class Material : public Asset {
public:
    static constexpr const char* kAssetKind = "material";

    /// A new material drawn by `shader` ("Sprite", "TwoTexture", "Additive"); an unknown name is
    /// warned about and drawn as "Sprite".
    static std::shared_ptr<Material> Create(const std::string& shader = "Sprite",
                                            const std::string& name = "Material");
    /// Reads assets/materials/<name>.json. A missing or bad file (or field) is warned about, naming
    /// the file and the field; what is bad keeps its default. Never null.
    static std::shared_ptr<Material> Load(const std::string& name);
    /// The material renderers without one draw with (a "Sprite" material that must not be changed).
    static const Material& Default();

    /// A copy with every property; the name gains " (Instance)".
    std::shared_ptr<Material> Clone() const;

    const std::string& Name() const { return m_Name; }
    const std::string& ShaderName() const { return m_ShaderName; }
    ShaderKind Shader() const { return m_Shader; }
    void SetShader(const std::string& shader);

    int RenderQueue() const { return m_RenderQueue; }
    void SetRenderQueue(int queue) { m_RenderQueue = queue; }
    /// How it mixes into the target: Alpha, or Additive for the "Additive" shader, unless set.
    BlendMode Blend() const { return m_Blend; }
    void SetBlend(BlendMode blend);

    // ---- named properties (missing ones read as the given fallback) ------------------------------
    bool HasProperty(std::string_view property) const;
    void SetTexture(std::string_view property, std::shared_ptr<TextureBase> texture);
    TextureBase* GetTexture(std::string_view property) const;
    void SetTextureOffset(std::string_view property, glm::vec2 offset);
    glm::vec2 GetTextureOffset(std::string_view property) const;
    void SetTextureScale(std::string_view property, glm::vec2 scale);
    glm::vec2 GetTextureScale(std::string_view property) const;
    void SetColor(std::string_view property, const Color& c);
    Color GetColor(std::string_view property, const Color& fallback = Color::White()) const;
    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property, float fallback = 0.0f) const;

    // ---- the usual ones ----------------------------------------------------------------------------
    /// "_Color", white when unset.
    Color GetColor() const { return m_Color; }
    void SetColor(const Color& c) { SetColor("_Color", c); }
    /// "_MainTex" and its placement.
    TextureBase* MainTexture() const { return MainSlot() ? MainSlot()->texture.get() : nullptr; }
    void SetMainTexture(std::shared_ptr<TextureBase> t) { SetTexture("_MainTex", std::move(t)); }
    glm::vec2 MainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(glm::vec2 o) { SetTextureOffset("_MainTex", o); }
    glm::vec2 MainTextureScale() const { return GetTextureScale("_MainTex"); }
    void SetMainTextureScale(glm::vec2 s) { SetTextureScale("_MainTex", s); }

    // ---- what the draw routines read each frame (no name look-ups) --------------------------------
    /// _Alpha when set, else 1.
    float Alpha() const { return m_Alpha; }
    bool HasColorUnder() const { return m_HasColorUnder; }
    Color ColorUnder() const { return m_ColorUnder; }
    bool LowerInFront() const { return m_LowerInFront >= 0.5f; }
    /// "_MainTex" / "_MainTex1" when set.
    const MaterialTexture* MainSlot() const { return m_Main < 0 ? nullptr : &m_Textures[size_t(m_Main)]; }
    const MaterialTexture* MainSlot1() const { return m_Main1 < 0 ? nullptr : &m_Textures[size_t(m_Main1)]; }

private:
    MaterialTexture& Slot(std::string_view property);
    const MaterialTexture* FindSlot(std::string_view property) const;
    void Refresh();

    std::string m_ShaderName = "Sprite";
    ShaderKind m_Shader = ShaderKind::Sprite;
    int m_RenderQueue = kDefaultRenderQueue;
    BlendMode m_Blend = BlendMode::Alpha;
    bool m_BlendSet = false;
    std::vector<MaterialTexture> m_Textures;
    std::vector<std::pair<std::string, Color>> m_Colors;
    std::vector<std::pair<std::string, float>> m_Floats;

    // Resolved from the lists by Refresh().
    Color m_Color = Color::White();
    float m_Alpha = 1;
    bool m_HasColorUnder = false;
    Color m_ColorUnder = Color::Clear();
    float m_LowerInFront = 0;
    int m_Main = -1; // index into m_Textures
    int m_Main1 = -1;
};

/// Parses a shader name; false for an unknown one.
bool ShaderFromName(std::string_view name, ShaderKind& out);

} // namespace engine
