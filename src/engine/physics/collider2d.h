#pragma once
// 2D colliders. Nothing is simulated: a collider follows its object's world transform (position,
// rotation about z, scale x/y; a turn about y mirrors it) and exists for triggers, ray casts and point
// queries. Shape fields are changed through setters so the physics world knows to rebuild; a field
// visitor may write them too, so visiting the fields also marks the shape for a rebuild.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/types.h"

class b2Body;

namespace engine {

class PhysicsWorld;
class Rigidbody2D;

/// One convex piece of a collider's outline in object space (offset applied).
struct ShapePiece {
    enum class Kind : uint8_t { Polygon, Circle, Edge };
    static constexpr int kMaxCorners = 8; // Box2D's polygon limit
    Kind kind = Kind::Polygon;
    int count = 0;                      // corners of a polygon (3..8), 2 for an edge, 1 for a circle
    glm::vec2 points[kMaxCorners] = {}; // corners counter-clockwise; an edge's ends; a circle's centre
    float radius = 0;                   // circles only
};

class Collider2D : public Component {
public:
    Collider2D();
    ~Collider2D() override;

    const glm::vec2& Offset() const { return m_Offset; }
    void SetOffset(const glm::vec2& offset);
    bool IsTrigger() const { return m_IsTrigger; }
    void SetTrigger(bool trigger);

    /// World-space axis-aligned box around the shape as the object stands now (also while disabled).
    /// An empty shape gives a zero-size rect at the object's position.
    Rect Bounds() const;
    /// The enabled Rigidbody2D on this object or the nearest ancestor, or nullptr.
    Rigidbody2D* AttachedBody() const;
    /// True when the world point lies inside the shape. Disabled colliders contain nothing.
    bool OverlapPoint(const glm::vec2& worldPoint) const;
    /// True while this collider and `other` are in a trigger contact (begin delivered, end not yet).
    bool IsTouching(const Collider2D& other) const;

    /// The shape in object space. Built lazily and cached until the shape changes.
    const std::vector<ShapePiece>& Pieces() const;
    /// Creation order, used to break ties between equally near hits.
    uint32_t Serial() const { return m_Serial; }

    void Fields(FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    /// The kind's outline in object space, before the offset is applied.
    virtual void BuildPieces(std::vector<ShapePiece>& out) const = 0;
    void MarkShapeDirty();

private:
    friend class PhysicsWorld;

    glm::vec2 m_Offset{0, 0};
    bool m_IsTrigger = false;

    // Shape cache.
    mutable std::vector<ShapePiece> m_Pieces;
    mutable bool m_PiecesDirty = true;

    // Physics-world state, owned by PhysicsWorld while the collider is enabled.
    uint32_t m_Serial;
    PhysicsWorld* m_Physics = nullptr;
    b2Body* m_Body = nullptr;
    int m_Index = -1;         // slot in the world's collider list
    bool m_ShapeDirty = true; // fixtures must be rebuilt
    bool m_Awake = false;     // in the world's list of bodies to collide this step
    bool m_BadPoseWarned = false;
    uint32_t m_SeenPose = 0;
    int m_SeenLayer = 0;
    uint32_t m_SeenEpoch = 0;
    Rigidbody2D* m_Attached = nullptr;
    glm::vec2 m_SeenPosition{0, 0};
    float m_SeenAngle = 0;
    glm::mat2 m_SeenWorldLinear{0};  // the object's world xy matrix at the last push
    glm::mat2 m_SeenLinear{1};       // object-to-body linear part the fixtures were built with
    std::vector<uint32_t> m_PairIds; // active trigger pairs
};

class BoxCollider2D : public Collider2D {
public:
    const glm::vec2& Size() const { return m_Size; }
    void SetSize(const glm::vec2& size);
    void Fields(FieldVisitor& v) override;

protected:
    void BuildPieces(std::vector<ShapePiece>& out) const override;

private:
    glm::vec2 m_Size{1, 1};
};

class CircleCollider2D : public Collider2D {
public:
    float Radius() const { return m_Radius; }
    void SetRadius(float radius);
    void Fields(FieldVisitor& v) override;

protected:
    void BuildPieces(std::vector<ShapePiece>& out) const override;

private:
    float m_Radius = 0.5f;
};

/// One or more closed outlines; concave ones are cut into convex pieces. A self-intersecting path is
/// reported once per change (object path and path index) and left out.
class PolygonCollider2D : public Collider2D {
public:
    int PathCount() const { return (int)m_Paths.size(); }
    void SetPathCount(int count);
    const std::vector<glm::vec2>& GetPath(int index) const;
    /// Sets path `index`, growing the path list when needed.
    void SetPath(int index, std::vector<glm::vec2> points);
    /// Replaces every path with this one outline.
    void SetPoints(std::vector<glm::vec2> points);
    void Fields(FieldVisitor& v) override;

protected:
    void BuildPieces(std::vector<ShapePiece>& out) const override;

private:
    std::vector<std::vector<glm::vec2>> m_Paths;
};

/// An open chain of segments; it has no inside, so point queries never find it.
class EdgeCollider2D : public Collider2D {
public:
    const std::vector<glm::vec2>& Points() const { return m_Points; }
    void SetPoints(std::vector<glm::vec2> points);
    void Fields(FieldVisitor& v) override;

protected:
    void BuildPieces(std::vector<ShapePiece>& out) const override;

private:
    std::vector<glm::vec2> m_Points{{-0.5f, 0}, {0.5f, 0}};
};

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

/// Groups the colliders on its object and below it into one body: colliders of one body never touch
/// each other. Nothing is simulated, so the body type and the simulated flag are only kept.
class Rigidbody2D : public Component {
public:
    RigidbodyType2D BodyType() const { return m_BodyType; }
    void SetBodyType(RigidbodyType2D type) { m_BodyType = type; }
    bool IsKinematic() const { return m_BodyType == RigidbodyType2D::Kinematic; }
    bool Simulated() const { return m_Simulated; }
    void SetSimulated(bool simulated) { m_Simulated = simulated; }
    void Fields(FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    RigidbodyType2D m_BodyType = RigidbodyType2D::Dynamic;
    bool m_Simulated = true;
};

} // namespace engine
