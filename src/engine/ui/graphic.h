#pragma once
// Things a canvas draws: the Graphic base, and UIImage (sprite, 9-slice, fill).
#include <optional>
#include <span>

#include <SDL.h>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/types.h"
#include "engine/render/sprite.h"

namespace engine {

class GfxDevice;
class Texture;
class RectTransform;

/// A corner of a UI mesh: canvas units in the element's own space, UV 0..1 with y down.
struct UIVertex {
    glm::vec2 pos;
    glm::vec2 uv;
};

/// How one element is drawn this frame: where its own space lands on the device, and the alpha
/// of the canvas groups above it.
class UIDrawContext {
public:
    /// `clip` is the masks' clip rect in device pixels (none: no clipping).
    UIDrawContext(GfxDevice& gfx, const glm::mat4& localToDevice, float pixelScale, float alpha,
                  std::optional<SDL_Rect> clip = std::nullopt)
        : m_Gfx(gfx), m_ToDevice(localToDevice), m_PixelScale(pixelScale), m_Alpha(alpha), m_Clip(clip) {}

    GfxDevice& Gfx() const { return m_Gfx; }
    /// Device pixels (top-left origin) of a point of the element's own space.
    glm::vec2 ToDevice(glm::vec2 local) const;
    /// Device pixels per canvas unit, from the canvas scale (element scales not included).
    float PixelScale() const { return m_PixelScale; }
    float Alpha() const { return m_Alpha; }

    /// Draws `local` (y up) showing `uv` (y down) of `tex`; null tex is flat colour.
    void Quad(Texture* tex, const SDL_FRect& uv, const Rect& local, Color c) const;
    /// Draws a triangle mesh; empty indices mean a plain triangle list.
    void Triangles(Texture* tex, std::span<const UIVertex> verts, std::span<const int> indices,
                   Color c) const;
    /// Draws a quad given in device pixels (corners top-left, top-right, bottom-right, bottom-left).
    /// An unrotated quad is put on whole pixels and cut to the clip rect here, UVs and all (SDL's
    /// software renderer drops a stretched picture that its clip rect cuts).
    void DeviceQuad(Texture* tex, const glm::vec2 corners[4], const SDL_FRect& uv, SDL_Color c) const;
    /// The colour as drawn: clamped to bytes, alpha times the groups' alpha.
    SDL_Color SdlColor(Color c) const;

private:
    GfxDevice& m_Gfx;
    glm::mat4 m_ToDevice;
    float m_PixelScale;
    float m_Alpha;
    std::optional<SDL_Rect> m_Clip;
};

/// Base of everything a canvas draws. A raycast target catches pointers over its rect (and then
/// the UI takes that touch from the world).
class Graphic : public Component {
public:
    Color GetColor() const { return m_Color; }
    void SetColor(const Color& c) { m_Color = c; }
    bool RaycastTarget() const { return m_RaycastTarget; }
    void SetRaycastTarget(bool v) { m_RaycastTarget = v; }
    /// Tint a button puts on its target graphic (multiplied into the colour when drawn).
    Color Tint() const { return m_Tint; }
    void SetTint(const Color& c) { m_Tint = c; }

    RectTransform* GetRectTransform();

    /// Draws into the element's own space.
    virtual void Draw(const UIDrawContext& ctx) = 0;
    /// True when a pointer at `local` (own space) hits it; the rect by default.
    virtual bool HitTest(glm::vec2 local);

    void Fields(FieldVisitor& v) override;

protected:
    void OnCreate() override;
    Color DrawColor(const UIDrawContext& ctx) const;

    Color m_Color = Color::White();
    bool m_RaycastTarget = true;
    Color m_Tint = Color::White();
};

/// A sprite, or flat colour without one. (Named apart from the engine's CPU-side Image of pixels.)
class UIImage : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Filled = 2 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 4 };
    /// Sprite pixels per canvas unit for a sprite of 100 pixels per world unit (ours are 200: art is
    /// baked at 2x, so a 2x picture shows at its 1x size in canvas units).
    static constexpr float kReferencePixelsPerUnit = 100.0f;

    Sprite* GetSprite() const;
    void SetSprite(std::shared_ptr<Sprite> sprite);
    /// Looks the sprite up by asset name ("gui/panel").
    void SetSprite(const std::string& name);

    Type GetType() const { return m_Type; }
    void SetType(Type t) { m_Type = t; }
    bool PreserveAspect() const { return m_PreserveAspect; }
    void SetPreserveAspect(bool v) { m_PreserveAspect = v; }
    bool FillCenter() const { return m_FillCenter; }
    void SetFillCenter(bool v) { m_FillCenter = v; }
    FillMethod GetFillMethod() const { return m_FillMethod; }
    void SetFillMethod(FillMethod m) { m_FillMethod = m; }
    /// Horizontal: Left 0, Right 1. Vertical: Bottom 0, Top 1. Radial360: Bottom 0, Right 1, Top 2, Left 3.
    int FillOrigin() const { return m_FillOrigin; }
    void SetFillOrigin(int o) { m_FillOrigin = o; }
    bool FillClockwise() const { return m_FillClockwise; }
    void SetFillClockwise(bool v) { m_FillClockwise = v; }
    float FillAmount() const { return m_FillAmount; }
    /// Clamped to 0..1.
    void SetFillAmount(float f);
    /// Nine-slice border in sprite pixels (left, bottom, right, top); zero uses the sprite's own.
    glm::vec4 Border() const { return m_Border; }
    void SetBorder(glm::vec4 b) { m_Border = b; }
    float PixelsPerUnitMultiplier() const { return m_PixelsPerUnitMultiplier; }
    void SetPixelsPerUnitMultiplier(float m) { m_PixelsPerUnitMultiplier = m; }

    /// Sizes the rect to the sprite's pixels (at 100 pixels per canvas unit for a 100 ppu sprite).
    void SetNativeSize();
    /// Canvas units per sprite pixel.
    float UnitsPerPixel() const;

    void Draw(const UIDrawContext& ctx) override;
    void Fields(FieldVisitor& v) override;

private:
    void DrawSimple(const UIDrawContext& ctx, Texture* tex, const SDL_FRect& uv, Rect r, Color c);
    void DrawSliced(const UIDrawContext& ctx, Texture* tex, const SDL_FRect& uv, const Rect& r, Color c);
    void DrawFilled(const UIDrawContext& ctx, Texture* tex, const SDL_FRect& uv, const Rect& r, Color c);

    AssetRef<Sprite> m_Sprite;
    Type m_Type = Type::Simple;
    bool m_PreserveAspect = false;
    bool m_FillCenter = true;
    FillMethod m_FillMethod = FillMethod::Radial360;
    int m_FillOrigin = 0;
    bool m_FillClockwise = true;
    float m_FillAmount = 1;
    glm::vec4 m_Border{0};
    float m_PixelsPerUnitMultiplier = 1;
};

} // namespace engine
