#pragma once
// Components that draw: sprites, meshes, lines and trails. Each registers with the world's
// RenderModule while it is enabled on an active object; the module sorts and draws them per camera.
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/types.h"
#include "engine/render/bounds.h"
#include "engine/render/camera.h"
#include "engine/render/gfx.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/sprite.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class RenderModule;

/// What a renderer draws with for one camera: the device, the camera's projection to viewport
/// pixels (origin top-left, y down) and scratch buffers that keep their memory between frames.
class DrawContext {
public:
    GfxDevice* device = nullptr;
    ViewProjection proj;
    glm::vec2 viewportSize{0};

    /// False when the four viewport-pixel corners lie wholly to one side of the viewport.
    bool QuadVisible(const glm::vec2 px[4]) const;
    /// One quad, corners top-left, top-right, bottom-right, bottom-left in viewport pixels, showing
    /// `uv` = (u0, v0, u1, v1) of the texture (v up; the top-left corner gets (u0, v1)). The
    /// placement's offset and scale move the UVs; what falls outside 0..1 repeats the texture.
    void Quad(Texture* tex, const glm::vec2 px[4], glm::vec4 uv, const MaterialTexture* placement,
              SDL_Color color, BlendMode blend);
    /// Triangles in viewport pixels with one colour per vertex (or one for all) and UVs (v up; empty
    /// for all zero), indexed in threes. UVs are placed and repeated as for Quad. The caller checks
    /// the indices.
    void Triangles(Texture* tex, std::span<const glm::vec2> px, std::span<const SDL_Color> colors,
                   std::span<const glm::vec2> uv, std::span<const int> indices,
                   const MaterialTexture* placement, BlendMode blend);

    // Scratch lists renderers may fill and hand to Triangles; they keep their memory.
    std::vector<glm::vec2> px;
    std::vector<SDL_Color> colors;
    std::vector<glm::vec2> uv;
    std::vector<int> indices;
    std::vector<glm::vec2> points;
    std::vector<float> lengths;

private:
    struct ClipVertex {
        glm::vec2 p;
        glm::vec4 c;
        glm::vec2 uv;
    };
    void EmitTiled(const ClipVertex tri[3]);
    std::vector<Vertex> m_Out;
    std::vector<int> m_OutIndices;
    glm::vec2 m_Texel{1}; // one texel in UV, of the texture being drawn
    bool m_TooManyTilesLogged = false;
};

/// Colour in 0..1 to device bytes.
SDL_Color ToSdlColor(const Color& c);

/// Base of everything drawn in the world. Draw order within a camera: material render queue, then
/// depth along the view (far first), then m_SortingOrder, then the order renderers were enabled.
class Renderer : public Component {
public:
    /// The shared material; empty draws with Material::Default().
    AssetRef<Material> m_Material;
    int m_SortingOrder = 0;

    void Fields(FieldVisitor& v) override;

    /// The material drawn with: this renderer's own copy once GetMaterial() made one, else the shared
    /// one; null when none is set (the default is drawn).
    Material* GetSharedMaterial() const;
    /// Drops the renderer's own copy, so every renderer naming `m` changes with it.
    void SetSharedMaterial(std::shared_ptr<Material> m);
    /// This renderer's own material: a copy of the shared one (or of the default) made on first call.
    Material* GetMaterial();
    /// Makes `m` this renderer's own material.
    void SetMaterial(std::shared_ptr<Material> m);
    /// What draws: own copy, shared, else the default.
    const Material& DrawMaterial() const;

    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }
    /// World-space box around what it draws.
    virtual Bounds GetBounds() const = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
    /// Queues this renderer's triangles for one camera. Main thread, inside the render pass.
    virtual void Draw(DrawContext& ctx) = 0;
    /// The point whose depth along the view sorts it.
    virtual glm::vec3 SortPoint() const;

private:
    friend class RenderModule;
    RenderModule* m_Module = nullptr;
    int m_Slot = -1;
    uint64_t m_Sequence = 0;
    std::shared_ptr<Material> m_Instance;
};

/// Draws a sprite as a quad turned by the object's full 3D pose (a half turn about y mirrors it).
class SpriteRenderer : public Renderer {
public:
    AssetRef<Sprite> m_Sprite;
    /// Vertex colour: multiplies the picture.
    Color m_Color = Color::White();
    /// Mirror about the pivot.
    bool m_FlipX = false;
    bool m_FlipY = false;

    void Fields(FieldVisitor& v) override;

    Sprite* GetSprite() const { return m_Sprite.Get(); }
    void SetSprite(std::shared_ptr<Sprite> s) { m_Sprite = std::move(s); }
    Bounds GetBounds() const override;

protected:
    void Draw(DrawContext& ctx) override;

private:
    // Corners in world space, rebuilt when the pose, sprite or flips change.
    const glm::vec3* WorldCorners(const Sprite& s) const;
    /// The "TwoTexture" picture: the sprite with the material's two layers laid over it inside its
    /// own outline, made again only when the sprite, a layer, its placement or the order change.
    /// Null when no layer is set (or a layer is not a picture: then the layers are drawn unmasked).
    Texture2D* LayeredPicture(const Sprite& s, const Material& m);
    struct LayerCache;
    std::shared_ptr<LayerCache> m_Layers;
    mutable glm::vec3 m_Corners[4];
    mutable uint32_t m_CachedPose = 0;
    mutable uint64_t m_CachedSprite = 0; // Sprite::Serial()
    mutable uint8_t m_CachedFlags = 0xff;
};

/// Holds the mesh a MeshRenderer on the same object draws. The mesh is made at run time.
class MeshFilter : public Component {
public:
    const std::shared_ptr<Mesh>& SharedMesh() const { return m_Mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) {
        m_Mesh = std::move(mesh);
        m_Own = false;
    }
    /// This filter's own mesh: a copy of the shared one (or a new empty mesh) made on first call.
    Mesh* GetMesh();

private:
    std::shared_ptr<Mesh> m_Mesh;
    bool m_Own = false;
};

/// Draws the MeshFilter's mesh of its object with its material (main texture, colour, _Alpha).
class MeshRenderer : public Renderer {
public:
    Bounds GetBounds() const override;

protected:
    void Draw(DrawContext& ctx) override;
    glm::vec3 SortPoint() const override;

private:
    const Mesh* CurrentMesh() const;
    mutable Ref<MeshFilter> m_Filter;
    // World-space vertices, rebuilt when the pose or the mesh change.
    mutable std::vector<glm::vec3> m_World;
    mutable uint32_t m_CachedPose = 0;
    mutable uint64_t m_CachedVersion = 0; // Mesh::Version() is unique across meshes
    mutable uint64_t m_CheckedVersion = 0;
    mutable bool m_MeshValid = false;
};

/// A band through a list of points, facing the camera, its width and colour blended from start to end.
class LineRenderer : public Renderer {
public:
    std::vector<glm::vec3> m_Positions;
    float m_StartWidth = 1;
    float m_EndWidth = 1;
    Color m_StartColor = Color::White();
    Color m_EndColor = Color::White();
    /// False: the positions are in the object's own space.
    bool m_UseWorldSpace = true;
    /// Joins the last point back to the first.
    bool m_Loop = false;
    /// Extra points rounding each corner (0: a sharp mitre).
    int m_NumCornerVertices = 0;
    /// Extra points rounding each end (0: square ends).
    int m_NumCapVertices = 0;

    void Fields(FieldVisitor& v) override;

    int PositionCount() const { return int(m_Positions.size()); }
    /// New points are at the origin.
    void SetPositionCount(int n);
    void SetPosition(int i, const glm::vec3& p);
    glm::vec3 GetPosition(int i) const;
    void SetPositions(std::span<const glm::vec3> points) { m_Positions.assign(points.begin(), points.end()); }
    void SetWidth(float start, float end) {
        m_StartWidth = start;
        m_EndWidth = end;
    }
    Bounds GetBounds() const override;

protected:
    void Draw(DrawContext& ctx) override;
    glm::vec3 SortPoint() const override { return GetBounds().center; }

private:
    std::vector<glm::vec3> m_WorldScratch;
};

/// Leaves a band behind its moving object: points recorded after each frame live m_Time seconds.
class TrailRenderer : public Renderer {
public:
    /// Seconds a point lives.
    float m_Time = 5;
    /// Width at the object (the newest point) and at the old end.
    float m_StartWidth = 1;
    float m_EndWidth = 1;
    Color m_StartColor = Color::White();
    Color m_EndColor = Color::White();
    /// While false no new points are added; the old ones still age away.
    bool m_Emitting = true;
    /// A new point is recorded once the object moved this far (world units) from the last one.
    float m_MinVertexDistance = 0.1f;

    void Fields(FieldVisitor& v) override;

    /// Forgets every recorded point.
    void Clear();
    /// Recorded points, oldest first.
    int PositionCount() const { return int(m_Points.size() - m_First); }
    glm::vec3 GetPosition(int i) const { return m_Points[m_First + size_t(i)].pos; }
    Bounds GetBounds() const override;

protected:
    void LateUpdate() override;
    void Draw(DrawContext& ctx) override;
    glm::vec3 SortPoint() const override { return GetBounds().center; }

private:
    struct Point {
        glm::vec3 pos;
        double time;
    };
    void Expire(double now);
    // Live points are m_Points[m_First..]; the front is dropped lazily so nothing allocates per frame.
    std::vector<Point> m_Points;
    size_t m_First = 0;
    std::vector<glm::vec3> m_Scratch;
};

} // namespace engine
