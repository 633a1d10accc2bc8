/*
 * Turns the settings of 2D collider components into pieces in object space and registers the
 * components with the physics world while they are enabled. Setters and field visits only mark the
 * shape as changed; the next read of the pieces runs the kind's own builder, adds the offset and
 * caches the result. Bounds are computed from those pieces and the object's transform, while point
 * tests go to the Box2D fixtures after a sync. Rigid bodies hold no shape: colliders find them by
 * walking up the parents.
 */
#include "engine/physics/collider2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/polygon_pieces.h"

namespace engine {
namespace {
// Counts up and is never reset, so a smaller serial means an earlier collider.
uint32_t g_NextColliderSerial = 1;
} // namespace

// ---- Collider2D ------------------------------------------------------------------------------------

Collider2D::Collider2D() : m_Serial(g_NextColliderSerial++) {}

Collider2D::~Collider2D() {
    // OnDisable normally took it out already; this only guards against a world torn down oddly.
    if (m_Physics && m_Body) m_Physics->RemoveCollider(this, false);
}

void Collider2D::SetOffset(const glm::vec2& offset) {
    // An equal value returns early, which spares a needless rebuild of pieces and fixtures.
    if (offset == m_Offset) return;
    m_Offset = offset;
    MarkShapeDirty();
}

void Collider2D::SetTrigger(bool trigger) {
    if (trigger == m_IsTrigger) return;
    m_IsTrigger = trigger;
    MarkShapeDirty();
}

// Two flags are needed because the caches are refreshed at different times: Pieces() clears the
// first, which Bounds() may trigger before the fixtures are rebuilt. With one shared flag that
// read would lose the pending fixture rebuild.
void Collider2D::MarkShapeDirty() {
    m_PiecesDirty = true;
    m_ShapeDirty = true;
    SceneObject::NoteChange();
}

const std::vector<ShapePiece>& Collider2D::Pieces() const {
    if (m_PiecesDirty) {
        // Cleared even if the builder yields nothing, so an invalid shape is cached as empty and
        // its warning is logged once per change, not on each read.
        m_PiecesDirty = false;
        m_Pieces.clear();
        BuildPieces(m_Pieces);
        // Builders work around the object's origin and the offset is added only here; for a circle
        // this moves the centre and leaves the radius alone.
        for (ShapePiece& p : m_Pieces)
            for (int i = 0; i < p.count; ++i)
                p.points[i] += m_Offset;
    }
    return m_Pieces;
}

Rect Collider2D::Bounds() const {
    SceneObject* o = Owner();
    if (!o) return {};
    const glm::mat4& m = o->LocalToWorld();
    // glm matrices are indexed by column, so the columns of this matrix are the world xy images of
    // the object's x and y axes. World z is dropped.
    const glm::mat2 a(m[0][0], m[0][1], m[1][0], m[1][1]);
    const glm::vec2 t(m[3][0], m[3][1]);
    // A circle stays a circle under uneven scale and takes the larger axis: radius 0.5 at scale
    // (2, 1) gives a world radius of 1.
    const float scale = std::max(glm::length(a[0]), glm::length(a[1]));
    // Starts inside out, so the first piece sets both corners whatever its position.
    glm::vec2 lo(kInfinity), hi(-kInfinity);
    for (const ShapePiece& p : Pieces()) {
        if (p.kind == ShapePiece::Kind::Circle) {
            const glm::vec2 c = a * p.points[0] + t;
            const float r = p.radius * scale;
            lo = glm::min(lo, c - r);
            hi = glm::max(hi, c + r);
            continue;
        }
        for (int i = 0; i < p.count; ++i) {
            const glm::vec2 w = a * p.points[i] + t;
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
    }
    // Still inside out means there were no pieces. A vertical edge has equal x values and so keeps
    // its real height.
    if (lo.x > hi.x) return {t.x, t.y, 0, 0};
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Starts at the collider's own object. Disabled bodies are passed over, so an enabled one further
// up can still be found.
Rigidbody2D* Collider2D::AttachedBody() const {
    for (SceneObject* o = Owner(); o; o = o->Parent())
        for (auto& c : o->Components())
            if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get()); rb && rb->IsActiveAndEnabled()) return rb;
    return nullptr;
}

bool Collider2D::OverlapPoint(const glm::vec2& worldPoint) const {
    if (!m_Physics || !m_Body) return false;
    // The sync must come before the fixture list is read, or the test could use an old pose or
    // shape. It works on a non-const collider, hence the cast.
    m_Physics->SyncCollider(const_cast<Collider2D*>(this));
    for (const b2Fixture* f = m_Body->GetFixtureList(); f; f = f->GetNext())
        if (f->TestPoint({worldPoint.x, worldPoint.y})) return true;
    return false;
}

bool Collider2D::IsTouching(const Collider2D& other) const {
    return m_Physics && m_Physics->AreTouching(this, &other);
}

void Collider2D::Fields(FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Offset);
    KIVO_FIELD(v, m_IsTrigger);
    // Derived kinds visit their own fields after this call. Marking early still covers them
    // because it only sets flags; nothing may read Pieces() until the whole visit is done.
    MarkShapeDirty();
}

void Collider2D::OnEnable() {
    World* w = GetWorld();
    if (!w) return;
    PhysicsWorld::Of(*w).AddCollider(this);
}

void Collider2D::OnDisable() {
    if (m_Physics) m_Physics->RemoveCollider(this);
}

// ---- kinds -----------------------------------------------------------------------------------------

void BoxCollider2D::SetSize(const glm::vec2& size) {
    if (size == m_Size) return;
    m_Size = size;
    MarkShapeDirty();
}

void BoxCollider2D::Fields(FieldVisitor& v) {
    Collider2D::Fields(v);
    KIVO_FIELD(v, m_Size);
}

void BoxCollider2D::BuildPieces(std::vector<ShapePiece>& out) const {
    // A negative size counts as its absolute value, so (-2, 1) gives half extents (1, 0.5) and the
    // corners below stay counter-clockwise.
    const glm::vec2 h = glm::abs(m_Size) * 0.5f;
    if (!std::isfinite(h.x) || !std::isfinite(h.y)) {
        LogWarning(Describe() + ": m_Size is not finite; the collider has no shape");
        return;
    }
    ShapePiece& p = out.emplace_back();
    p.kind = ShapePiece::Kind::Polygon;
    p.count = 4;
    p.points[0] = {-h.x, -h.y};
    p.points[1] = {h.x, -h.y};
    p.points[2] = {h.x, h.y};
    p.points[3] = {-h.x, h.y};
}

void CircleCollider2D::SetRadius(float radius) {
    if (radius == m_Radius) return;
    m_Radius = radius;
    MarkShapeDirty();
}

void CircleCollider2D::Fields(FieldVisitor& v) {
    Collider2D::Fields(v);
    KIVO_FIELD(v, m_Radius);
}

void CircleCollider2D::BuildPieces(std::vector<ShapePiece>& out) const {
    if (!std::isfinite(m_Radius)) {
        LogWarning(Describe() + ": m_Radius is not finite; the collider has no shape");
        return;
    }
    ShapePiece& p = out.emplace_back();
    p.kind = ShapePiece::Kind::Circle;
    p.count = 1;
    p.points[0] = {0, 0};
    // The sign is ignored: a radius of -0.5 builds the same circle as 0.5.
    p.radius = std::abs(m_Radius);
}

void PolygonCollider2D::SetPathCount(int count) {
    // A negative count clears the list. Paths added by growing are empty, and BuildPieces skips
    // those without a warning.
    m_Paths.resize((size_t)std::max(0, count));
    MarkShapeDirty();
}

// A bad index returns a shared empty path, so the reference is valid either way. A reference to a
// real path lasts only until the path list is changed.
const std::vector<glm::vec2>& PolygonCollider2D::GetPath(int index) const {
    static const std::vector<glm::vec2> kEmpty;
    return index >= 0 && index < (int)m_Paths.size() ? m_Paths[(size_t)index] : kEmpty;
}

void PolygonCollider2D::SetPath(int index, std::vector<glm::vec2> points) {
    if (index < 0) {
        LogWarning(Describe() + ": SetPath with negative index " + std::to_string(index) + " ignored");
        return;
    }
    // Setting index 3 on a list of one path also creates empty paths 1 and 2.
    if (index >= (int)m_Paths.size()) m_Paths.resize((size_t)index + 1);
    m_Paths[(size_t)index] = std::move(points);
    MarkShapeDirty();
}

void PolygonCollider2D::SetPoints(std::vector<glm::vec2> points) {
    m_Paths.assign(1, std::move(points));
    MarkShapeDirty();
}

void PolygonCollider2D::Fields(FieldVisitor& v) {
    Collider2D::Fields(v);
    KIVO_FIELD(v, m_Paths);
}

void PolygonCollider2D::BuildPieces(std::vector<ShapePiece>& out) const {
    std::vector<std::vector<glm::vec2>> convex;
    std::string error;
    for (size_t i = 0; i < m_Paths.size(); ++i) {
        if (m_Paths[i].empty()) continue;
        convex.clear();
        // Passing kMaxCorners as the limit is what keeps the copy below within the fixed points
        // array. A path that fails is dropped alone; the others still build.
        if (!ConvexPieces(m_Paths[i], ShapePiece::kMaxCorners, convex, error)) {
            LogWarning(Describe() + ": m_Paths[" + std::to_string(i) + "] is left out: " + error);
            continue;
        }
        for (auto& c : convex) {
            ShapePiece& p = out.emplace_back();
            p.kind = ShapePiece::Kind::Polygon;
            p.count = (int)c.size();
            std::copy(c.begin(), c.end(), p.points);
        }
    }
}

void EdgeCollider2D::SetPoints(std::vector<glm::vec2> points) {
    m_Points = std::move(points);
    MarkShapeDirty();
}

void EdgeCollider2D::Fields(FieldVisitor& v) {
    Collider2D::Fields(v);
    KIVO_FIELD(v, m_Points);
}

void EdgeCollider2D::BuildPieces(std::vector<ShapePiece>& out) const {
    // Written as i + 1 < size because size - 1 would wrap around on an empty list. Three points
    // give two segments; a single point gives none.
    for (size_t i = 0; i + 1 < m_Points.size(); ++i) {
        const glm::vec2 a = m_Points[i], b = m_Points[i + 1];
        // A bad point removes each segment that uses it: with points 0 to 3 and point 1 not
        // finite, only the segment from 2 to 3 remains.
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) {
            LogWarning(Describe() + ": m_Points[" + std::to_string(i) + "] is not finite; segment left out");
            continue;
        }
        ShapePiece& p = out.emplace_back();
        p.kind = ShapePiece::Kind::Edge;
        p.count = 2;
        p.points[0] = a;
        p.points[1] = b;
    }
}

// ---- Rigidbody2D -----------------------------------------------------------------------------------

void Rigidbody2D::Fields(FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_BodyType);
    KIVO_FIELD(v, m_Simulated);
}

void Rigidbody2D::OnEnable() {
    if (World* w = GetWorld()) PhysicsWorld::Of(*w).OnRigidbodyChanged(+1);
}

void Rigidbody2D::OnDisable() {
    // Unlike OnEnable, this looks the module up and accepts that there may be none, in which case
    // there is no count to lower.
    if (World* w = GetWorld())
        if (auto* p = w->GetModule<PhysicsWorld>()) p->OnRigidbodyChanged(-1);
}

// Only concrete kinds are listed; Collider2D has a pure virtual method and cannot be instantiated.
KIVO_COMPONENT(BoxCollider2D);
KIVO_COMPONENT(CircleCollider2D);
KIVO_COMPONENT(PolygonCollider2D);
KIVO_COMPONENT(EdgeCollider2D);
KIVO_COMPONENT(Rigidbody2D);

} // namespace engine
