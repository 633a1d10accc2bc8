/*
 * Turns a list of corner objects into a piece of ground: a filled mesh, a 2D collider and a
 * rounded outline. The build runs at creation when corners are already present, otherwise at the
 * first Start. The mesh step comes first because it validates and triangulates the corners and
 * leaves behind the polygon the collider is made from; if it refuses, nothing after it runs. The
 * outline is made of small child objects whose positions a separate contour component turns into a
 * closed line. Missing render components are found or added on demand, passing over those already
 * being destroyed.
 */
#include "game/world/polygon_building.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/geometry/triangulate.h"
#include "engine/render/sprite.h"

namespace kivo {

KIVO_COMPONENT(LineRendererContours);
KIVO_COMPONENT(DrawPolyCollider);
KIVO_COMPONENT(PolygonBuilding);

namespace {

constexpr int kGroundLayer = 8; // what gravity lands on
constexpr float kContourWidth = 0.1f;
constexpr float kContourDepth = 0.1f; // behind the surface, so only the part outside it shows
constexpr float kCornerBlend = 0.6f;  // how far the middle point of a rounded corner moves inwards
constexpr engine::Color kOutlineColor{0x5b / 255.f, 0x46 / 255.f, 0x36 / 255.f, 1};
constexpr const char* kContourName = "Contour";
constexpr int kIconPixels = 24; // 0.12 units at the house's 200 px per unit

using ObjectList = std::vector<engine::Ref<engine::SceneObject>>;

// Leaves vectors shorter than the limit at their own length, which is what keeps a corner cut from
// running past the end of a short edge.
glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength) {
    const float len = glm::length(v);
    return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}

// to_chars without a precision writes the shortest text that reads back as the same float,
// regardless of locale, and that fits easily in 32 characters.
std::string Number(float f) {
    if (f == 0) f = 0; // no "-0"
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, res.ptr);
}

// A destroyed component can still be in the list, so those marked as being destroyed are skipped.
// Otherwise a rebuild right after Reset could pick up the renderer that is about to vanish.
template <class T> T* LiveComponent(const engine::SceneObject* o) {
    for (auto& c : o->Components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsDestroying()) return t;
    return nullptr;
}

// Drawn once, on first use, and shared by every corner icon.
const std::shared_ptr<engine::Sprite>& IconSprite() {
    static const std::shared_ptr<engine::Sprite> sprite = [] {
        engine::Image img = engine::Image::Filled(kIconPixels, kIconPixels, {0, 0, 0, 0});
        const float r = kIconPixels * 0.5f;
        for (int y = 0; y < kIconPixels; ++y)
            for (int x = 0; x < kIconPixels; ++x) {
                // The half pixel measures from pixel centres, which keeps the disc symmetric. With
                // r = 12, pixel (0, 0) is at (-11.5, -11.5), squared distance 264.5 against 144,
                // and stays clear; pixel (11, 0) gives 132.5 and is filled.
                const float dx = x + 0.5f - r, dy = y + 0.5f - r;
                if (dx * dx + dy * dy <= r * r) img.Set(x, y, {128, 128, 128, 255});
            }
        return engine::Sprite::Create("ground_corner_icon", std::move(img));
    }();
    return sprite;
}

} // namespace

// ---- LineRendererContours --------------------------------------------------------------------------

void LineRendererContours::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Contour);
    KIVO_FIELD(v, m_Vertices);
}

void LineRendererContours::SetVertices(const ObjectList& vertices) {
    // Clearing m_Vertices would empty the argument as well if both are the same list.
    ObjectList copy = vertices; // may be our own list
    m_Vertices.clear();
    m_Vertices = std::move(copy);
}

void LineRendererContours::ClearPoints() {
    m_Vertices.clear();
    // m_Contour may be empty or on its way out, so it has to be renewed before the next line uses
    // it.
    CheckComponents();
    m_Contour->SetPositionCount(0);
}

void LineRendererContours::CheckComponents() {
    if (m_Contour && !m_Contour->IsDestroying()) return;
    // A line renderer already on the object is taken over with its own colours; only a newly added
    // one gets the outline colour.
    m_Contour = LiveComponent<engine::LineRenderer>(Owner());
    if (m_Contour) return;
    engine::LineRenderer* line = Owner()->AddComponent<engine::LineRenderer>();
    line->m_StartColor = line->m_EndColor = kOutlineColor;
    m_Contour = line;
}

void LineRendererContours::CreateContours() {
    CheckComponents();
    engine::LineRenderer* line = m_Contour.Get();
    std::vector<glm::vec3> points;
    points.reserve(m_Vertices.size() + 1);
    for (const auto& v : m_Vertices)
        if (const engine::SceneObject* o = v.Get()) {
            // In the line's own space, flat on it (the line object sits apart in depth on purpose).
            glm::vec3 p = Owner()->InverseTransformPoint(o->Position());
            points.push_back({p.x, p.y, 0});
        }
    // Repeating the first point closes the line, so four corners give five points. This is the
    // extra place reserved above.
    if (!points.empty()) points.push_back(points.front());
    // The points were converted to the object's local space, so drawing them as world coordinates
    // would misplace the line whenever the object is not at the origin.
    line->m_UseWorldSpace = false;
    line->SetWidth(kContourWidth, kContourWidth);
    line->SetPositions(points);
}

// ---- DrawPolyCollider ------------------------------------------------------------------------------

void DrawPolyCollider::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_Color);
}

std::vector<std::vector<glm::vec3>> DrawPolyCollider::GizmoOutlines() const {
    std::vector<std::vector<glm::vec3>> out;
    const auto* col = Owner()->GetComponent<engine::PolygonCollider2D>();
    if (!col) return out;
    // A path without points still gets an empty entry, so outline i belongs to path i.
    for (int i = 0; i < col->PathCount(); ++i) {
        std::vector<glm::vec3>& line = out.emplace_back();
        for (const glm::vec2& p : col->GetPath(i))
            line.push_back(Owner()->TransformPoint(glm::vec3(p + col->Offset(), 0)));
        if (!line.empty()) line.push_back(line.front());
    }
    return out;
}

// ---- PolygonBuilding -------------------------------------------------------------------------------

void PolygonBuilding::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    KIVO_FIELD(v, m_GroundVertexes);
    KIVO_FIELD(v, m_RoundedGroundVertexes);
    KIVO_FIELD(v, m_MeshFilter);
    KIVO_FIELD(v, m_MeshRenderer);
    KIVO_FIELD(v, m_ShowOutline);
    KIVO_FIELD(v, m_EnabledIcons);
    KIVO_FIELD(v, m_Offset);
    KIVO_FIELD(v, m_RoundQuadUV);
}

void PolygonBuilding::OnCreate() {
    // Before any Start, so props that fall at the first frame already find the ground.
    if (!m_GroundVertexes.empty()) BuildGround();
}

void PolygonBuilding::Start() {
    // Corners added between creation and the first frame are picked up here, since OnCreate skips
    // an empty list and leaves m_Built false.
    if (!m_Built) BuildGround();
}

void PolygonBuilding::BuildGround() {
    // Set before the checks, so a polygon that is refused at creation is not tried and reported
    // again by Start.
    m_Built = true;
    if (m_GroundVertexes.empty()) return;
    if (!CreateMesh(m_GroundVertexes)) return;
    if (m_RoundQuadUV) CubicUVMapping();
    // Needs the m_Polygon that CreateMesh has just stored.
    BuildCollider();
    // A scene saved after building already has its outline.
    if (m_ShowOutline && m_RoundedGroundVertexes.empty()) CreateRoundCorners();
}

void PolygonBuilding::Refuse(const std::string& why) const {
    engine::LogWarning("'" + Owner()->Path() + "' (PolygonBuilding): ground polygon not built: " + why);
}

// Works on the corners' local x and y and ignores their depth. Each refusal returns before the
// filter is touched, so a mesh from an earlier build stays in place.
bool PolygonBuilding::CreateMesh(const ObjectList& groundPoints) {
    std::vector<glm::vec2> polygon;
    polygon.reserve(groundPoints.size());
    for (size_t i = 0; i < groundPoints.size(); ++i) {
        const engine::SceneObject* corner = groundPoints[i].Get();
        if (!corner) {
            Refuse("corner " + std::to_string(i) + " of m_GroundVertexes is missing");
            return false;
        }
        polygon.push_back(glm::vec2(corner->LocalPosition()));
    }
    engine::TriangulationResult tri = engine::TriangulatePolygon(polygon);
    if (!tri.Ok()) {
        Refuse(tri.error);
        return false;
    }

    std::vector<glm::vec3> vertices;
    std::vector<int> triangles;
    vertices.reserve(tri.triangles.size() * 3);
    triangles.reserve(tri.triangles.size() * 3);
    for (const auto& t : tri.triangles) {
        // The triangulation winds counter-clockwise; meshes list their corners clockwise.
        for (int k : {t[0], t[2], t[1]}) {
            // Each triangle gets three vertices of its own, even where neighbours share a corner,
            // so the index is simply the next free place. A four-cornered ground becomes two
            // triangles with six vertices, the count CubicUVMapping asks for.
            triangles.push_back(int(vertices.size()));
            vertices.push_back({tri.points[size_t(k)], 0});
        }
    }
    // Reading front() needs at least one triangle in the result.
    glm::vec2 lo(vertices.front()), hi(vertices.front());
    for (const glm::vec3& p : vertices) {
        lo = glm::min(lo, glm::vec2(p));
        hi = glm::max(hi, glm::vec2(p));
    }
    // The texture is stretched once over the bounding box: on ground from x = -2 to x = 6, a
    // vertex at x = 0 gets u = 2 / 8 = 0.25. The box must have some width and height, or this
    // divides by zero.
    std::vector<glm::vec2> uv;
    uv.reserve(vertices.size());
    for (const glm::vec3& p : vertices)
        uv.push_back((glm::vec2(p) - lo) / (hi - lo));

    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = Owner()->Name();
    mesh->SetVertices(std::move(vertices));
    mesh->SetUv(std::move(uv));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    // Has to come before the filter is used, as a new object may not have one yet.
    CheckComponents();
    m_MeshFilter->SetSharedMesh(std::move(mesh));
    // Moved out only now, after the last read of the points by the triangle loop.
    m_Polygon = std::move(tri.points);
    // Also set here so that a mesh made by calling this method directly, before the first frame,
    // is not built a second time by Start.
    m_Built = true;
    return true;
}

void PolygonBuilding::CheckComponents() {
    engine::SceneObject* o = Owner();
    // The cached reference is used first, then a live component already on the object, and only
    // then is a new one added, so repeated builds do not pile up components.
    if (!m_MeshFilter || m_MeshFilter->IsDestroying()) {
        engine::MeshFilter* f = LiveComponent<engine::MeshFilter>(o);
        m_MeshFilter = f ? f : o->AddComponent<engine::MeshFilter>();
    }
    if (!m_MeshRenderer || m_MeshRenderer->IsDestroying()) {
        engine::MeshRenderer* r = LiveComponent<engine::MeshRenderer>(o);
        m_MeshRenderer = r ? r : o->AddComponent<engine::MeshRenderer>();
    }
}

void PolygonBuilding::BuildCollider() {
    engine::PolygonCollider2D* col = LiveComponent<engine::PolygonCollider2D>(Owner());
    if (!col) {
        // A collider is added only on the ground layer; elsewhere the surface is just drawn. A
        // collider already present with no points is filled whatever the layer.
        if (Owner()->Layer() != kGroundLayer) return;
        col = Owner()->AddComponent<engine::PolygonCollider2D>();
    } else {
        for (int i = 0; i < col->PathCount(); ++i)
            if (!col->GetPath(i).empty()) return; // drawn by hand: keep it
    }
    col->SetPoints(m_Polygon);
}

void PolygonBuilding::CreateRoundCorners() {
    engine::World* world = Owner()->GetWorld();
    // The points and contour of an earlier outline go first, so calling this again replaces the
    // outline and does not stack a second one on it.
    for (const auto& r : m_RoundedGroundVertexes)
        if (engine::SceneObject* o = r.Get()) engine::Destroy(o);
    m_RoundedGroundVertexes.clear();
    for (int i = 0; i < Owner()->ChildCount(); ++i) {
        engine::SceneObject* child = Owner()->Child(i);
        // Both the name and the component must match, which spares other children that happen to
        // share the name.
        if (child->Name() == kContourName && child->GetComponent<LineRendererContours>())
            engine::Destroy(child);
    }
    if (!world) return;

    std::vector<glm::vec3> corners;
    for (size_t i = 0; i < m_GroundVertexes.size(); ++i) {
        // World positions, unlike the local ones used for the mesh, because the outline points are
        // placed with SetPosition.
        if (const engine::SceneObject* c = m_GroundVertexes[i].Get())
            corners.push_back(c->Position());
        else
            engine::LogWarning("'" + Owner()->Path() + "' (PolygonBuilding): corner " + std::to_string(i) +
                               " of m_GroundVertexes is missing; the outline leaves it out");
    }
    const size_t n = corners.size();
    int counter = 0;
    auto point = [&](const glm::vec3& p) {
        engine::SceneObject* o = world->CreateObject(std::to_string(counter++), Owner());
        o->SetPosition(p);
        return engine::Ref<engine::SceneObject>(o);
    };
    engine::Ref<engine::SceneObject> firstA;
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3& p = corners[i];
        // Neighbours wrap round the ends: with n = 4, corner 0 has corner 3 before it and corner 3
        // has corner 0 after it. Adding n first keeps the unsigned index from going below zero.
        const glm::vec3& prev = corners[(i + n - 1) % n];
        const glm::vec3& next = corners[(i + 1) % n];
        // With p = (0, 0), prev = (-4, 0), next = (0, 3) and m_Offset = 1, a is (-1, 0) and b is
        // (0, 1). Their midpoint is (-0.5, 0.5), and blending 0.6 of the way from p puts c at
        // (-0.3, 0.3). On an edge shorter than m_Offset the cut point falls on the neighbouring
        // corner.
        const glm::vec3 a = p - ClampMagnitude(p - prev, m_Offset);
        const glm::vec3 b = p - ClampMagnitude(p - next, m_Offset);
        const glm::vec3 c = glm::mix(p, (a + b) * 0.5f, kCornerBlend);
        // The objects are numbered in the order a, b, c, but the outline runs a, c, b, so their
        // names do not give the order along the line; the list does.
        auto ra = point(a), rb = point(b), rc = point(c);
        // The outline starts and ends on the first edge.
        if (i == 0)
            firstA = ra;
        else
            m_RoundedGroundVertexes.push_back(ra);
        m_RoundedGroundVertexes.push_back(rc);
        m_RoundedGroundVertexes.push_back(rb);
    }
    // The list therefore reads c0, b0, a1, c1, b1 and so on up to a0, three points per corner, and
    // the contour closes it from a0 back to c0. Without corners firstA is empty and nothing is
    // added.
    if (firstA) m_RoundedGroundVertexes.push_back(firstA);
    CreateContour(m_RoundedGroundVertexes);
}

void PolygonBuilding::CreateContour(const ObjectList& points) {
    engine::World* world = Owner()->GetWorld();
    if (!world) return;
    engine::SceneObject* o = world->CreateObject(kContourName, Owner());
    o->SetLocalPosition({0, 0, kContourDepth});
    auto* contour = o->AddComponent<LineRendererContours>();
    // The points must be handed over before CreateContours, which reads the stored list.
    contour->SetVertices(points);
    contour->CreateContours();
}

void PolygonBuilding::CubicUVMapping() {
    engine::MeshFilter* filter = m_MeshFilter.Get();
    if (!filter || filter->IsDestroying()) filter = LiveComponent<engine::MeshFilter>(Owner());
    const engine::Mesh* mesh = filter ? filter->SharedMesh().get() : nullptr;
    const int count = mesh ? mesh->VertexCount() : 0;
    // Six vertices are two separate triangles, which is how CreateMesh builds a ground with four
    // corners. Other shapes keep their stretched coordinates.
    if (count != 6) {
        engine::Log("Mesh must have 4 vertices! " + std::to_string(count));
        return;
    }
    std::vector<glm::vec2> uv = mesh->Uv();
    uv.resize(size_t(count));
    for (glm::vec2& t : uv) {
        // nearbyint in the default rounding mode sends halves to the even neighbour.
        const glm::vec2 r(std::nearbyint(t.x), std::nearbyint(t.y));
        engine::Log("Convert " + Number(t.x) + ":" + Number(t.y) + " to " + Number(r.x) + ":" + Number(r.y));
        t = r;
    }
    // The rounded coordinates go into a new mesh, leaving the old one unchanged for anything else
    // that still shares it.
    auto rounded = std::make_shared<engine::Mesh>();
    rounded->name = mesh->name;
    rounded->SetVertices(mesh->Vertices());
    rounded->SetUv(std::move(uv));
    rounded->SetTriangles(mesh->Triangles());
    rounded->RecalculateNormals();
    rounded->RecalculateBounds();
    filter->SetSharedMesh(std::move(rounded));
}

// Removes the corners, the renderer and the filter. The collider, the outline and m_Built are left
// as they are.
void PolygonBuilding::Reset() {
    for (const auto& r : m_GroundVertexes)
        if (engine::SceneObject* o = r.Get()) engine::Destroy(o);
    m_GroundVertexes.clear();
    engine::SceneObject* o = Owner();
    // The renderer first: it reads the filter while it lives.
    if (auto* r = LiveComponent<engine::MeshRenderer>(o)) engine::Destroy(r);
    if (auto* f = LiveComponent<engine::MeshFilter>(o)) engine::Destroy(f);
    // With the references cleared, the next CheckComponents looks for live components or adds new
    // ones.
    m_MeshFilter = nullptr;
    m_MeshRenderer = nullptr;
}

void PolygonBuilding::ToggleIcons() {
    m_EnabledIcons = !m_EnabledIcons;
    engine::World* world = Owner()->GetWorld();
    for (const auto& r : m_GroundVertexes) {
        engine::SceneObject* corner = r.Get();
        if (!corner) continue;
        // Icons are made only when first switched on; switching off merely deactivates them, so
        // the next toggle finds and reuses the same child.
        engine::SceneObject* icon = corner->Find("Icon");
        if (!icon) {
            if (!m_EnabledIcons || !world) continue;
            icon = world->CreateObject("Icon", corner);
            icon->SetLocalPosition({0, 0, -0.2f}); // in front of the surface
            icon->AddComponent<engine::SpriteRenderer>()->SetSprite(IconSprite());
        }
        icon->SetActive(m_EnabledIcons);
    }
}

} // namespace kivo
