/*
 * Mirrors the scene's colliders into a Box2D world and turns their overlaps into trigger begin,
 * stay and end calls. Box2D only finds overlaps here: there is no gravity and the step has length
 * zero. Refresh pushes changed poses, layers and shapes and wakes the collider; AfterFixedUpdate
 * then steps the world, whose callbacks record contact events. ResolveContacts folds those into
 * counted pairs, and DispatchStep makes the calls. Handlers may remove colliders, so deliveries
 * re-check a pair's generation or the colliders' handles.
 */
#include "engine/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_internal.h"

namespace engine {
using namespace physics_detail;
namespace {

/// Box2D welds polygon corners closer than half a linear slop and asserts when fewer than three are
/// left; corners are welded a little more eagerly here so Box2D never meets such a polygon.
constexpr float kWeldDistance = 0.6f * b2_linearSlop;
/// Smallest polygon piece area (square world units) and thickness (world units) given to Box2D, well
/// above what its asserts refuse.
constexpr float kMinPieceArea = 1e-5f;
constexpr float kMinThickness = 0.2f * b2_linearSlop;
/// Shorter segments and smaller circles (world units) are left out: Box2D cannot use them.
constexpr float kMinEdgeLength = b2_linearSlop;
constexpr float kMinRadius = 1e-4f;
/// Relative change of the object's scale or skew that rebuilds the fixtures.
constexpr float kLinearTolerance = 1e-5f;

// The same key for either order of arguments: serials 3 and 7 give 3 in the upper half and 7 in
// the lower. It relies on serials fitting in 32 bits.
uint64_t PairKey(const Collider2D* a, const Collider2D* b) {
    return (uint64_t)std::min(a->Serial(), b->Serial()) << 32 | std::max(a->Serial(), b->Serial());
}

// The tolerance grows with the largest entry of a but does not drop below that of scale 1: an
// entry of 100 allows a difference of 1e-3, one of 0.01 still allows 1e-5.
bool Near(const glm::mat2& a, const glm::mat2& b) {
    float scale = 1;
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r)
            scale = std::max(scale, std::abs(a[c][r]));
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r)
            if (std::abs(a[c][r] - b[c][r]) > kLinearTolerance * scale) return false;
    return true;
}

// Twice the signed area of the triangle o, a, b, positive when it turns counter-clockwise: (0,0),
// (1,0), (0,1) gives 1.
float Cross(glm::vec2 o, glm::vec2 a, glm::vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The strictly convex hull of the welded corners, counter-clockwise; 0 when Box2D could not take it.
int MakeHull(const glm::vec2* in, int n, b2Vec2* out) {
    n = std::min(n, ShapePiece::kMaxCorners);
    glm::vec2 ps[ShapePiece::kMaxCorners];
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (!Finite(in[i])) return 0;
        bool unique = true;
        for (int j = 0; j < k && unique; ++j)
            unique = glm::dot(in[i] - ps[j], in[i] - ps[j]) >= kWeldDistance * kWeldDistance;
        if (unique) ps[k++] = in[i];
    }
    if (k < 3) return 0;
    for (int i = 1; i < k; ++i) // a handful of corners: insertion sort by x, then y
        for (int j = i; j > 0 && (ps[j].x < ps[j - 1].x || (ps[j].x == ps[j - 1].x && ps[j].y < ps[j - 1].y));
             --j)
            std::swap(ps[j], ps[j - 1]);
    glm::vec2 hull[2 * ShapePiece::kMaxCorners];
    int m = 0;
    // The corners now run from left to right, so each chain only has to pop corners that do not
    // turn left. Popping at exactly 0 also drops corners in the middle of a straight side, which
    // makes the hull strictly convex.
    for (int i = 0; i < k; ++i) { // lower chain
        while (m >= 2 && Cross(hull[m - 2], hull[m - 1], ps[i]) <= 0)
            --m;
        hull[m++] = ps[i];
    }
    // lower stops the pops at the rightmost corner, which belongs to both chains, so the finished
    // lower chain stays whole.
    for (int i = k - 2, lower = m + 1; i >= 0; --i) { // upper chain
        while (m >= lower && Cross(hull[m - 2], hull[m - 1], ps[i]) <= 0)
            --m;
        hull[m++] = ps[i];
    }
    --m; // the first corner came round again
    if (m < 3) return 0;
    // A fan of triangles from hull[0] sums to twice the area: a unit square gives 2. Divided by
    // the longest side, that is the height of an equal-area triangle standing on it.
    float area2 = 0;
    for (int i = 0; i < m; ++i)
        area2 += Cross(hull[0], hull[i], hull[(i + 1) % m]);
    float longest = 0;
    for (int i = 0; i < m; ++i)
        longest = std::max(longest, glm::length(hull[(i + 1) % m] - hull[i]));
    // Too small, or a sliver Box2D's own hull would see as a line.
    if (area2 * 0.5f < kMinPieceArea || area2 / longest < kMinThickness) return 0;
    for (int i = 0; i < m; ++i)
        out[i] = {hull[i].x, hull[i].y};
    return m;
}

} // namespace

// Box2D calls these with its world locked: they only read our state or record.
class PhysicsWorld::Callbacks final : public b2ContactFilter, public b2ContactListener {
public:
    explicit Callbacks(PhysicsWorld& w) : m_W(w) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        if (!a->IsSensor() && !b->IsSensor()) return false;
        return m_W.ShouldPair(FromFixture(a), FromFixture(b));
    }
    void BeginContact(b2Contact* c) override {
        // One event per pair of fixtures, so two colliders made of several pieces can report
        // several begins; ResolveContacts counts them.
        m_W.RecordContact(FromFixture(c->GetFixtureA()), FromFixture(c->GetFixtureB()), +1);
    }
    void EndContact(b2Contact* c) override {
        m_W.RecordContact(FromFixture(c->GetFixtureA()), FromFixture(c->GetFixtureB()), -1);
    }

private:
    PhysicsWorld& m_W;
};
// ---- PhysicsWorld: setup ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld()
    : m_Callbacks(std::make_unique<Callbacks>(*this)), m_B2(std::make_unique<b2World>(b2Vec2(0, 0))) {
    for (uint32_t& row : m_LayerCollision)
        row = ~0u;
    m_B2->SetContactFilter(m_Callbacks.get());
    m_B2->SetContactListener(m_Callbacks.get());
    // Which bodies are awake is decided by hand: Wake adds them and AfterFixedUpdate puts them
    // back to sleep.
    m_B2->SetAllowSleeping(false);
    m_B2->SetContinuousPhysics(false);
}

PhysicsWorld::~PhysicsWorld() {
    // The world clears its objects before its modules; whatever is left only forgets us.
    for (Collider2D* c : m_Colliders) {
        c->m_Physics = nullptr;
        c->m_Body = nullptr;
        c->m_Index = -1;
        c->m_PairIds.clear();
    }
    for (BoxCollider3D* b : m_Boxes3D) {
        b->m_Physics = nullptr;
        b->m_Index = -1;
    }
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        LogWarning("PhysicsWorld::SetLayerCollision: layers " + std::to_string(a) + " and " +
                   std::to_string(b) + " must be 0..31; the table is unchanged");
        return;
    }
    if (GetLayerCollision(a, b) == collide) return;
    if (collide) {
        // Both rows are written so the table stays symmetric; ShouldPair reads just one of them.
        m_LayerCollision[a] |= 1u << b;
        m_LayerCollision[b] |= 1u << a;
    } else {
        m_LayerCollision[a] &= ~(1u << b);
        m_LayerCollision[b] &= ~(1u << a);
    }
    RefilterAll();
}

bool PhysicsWorld::GetLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (m_LayerCollision[a] >> b) & 1u;
}

// The new epoch makes every collider's m_SeenEpoch stale, so the next sync looks up attached
// bodies again. The change is also noted with SceneObject because SyncTransforms returns early
// while its change epoch stands still.
void PhysicsWorld::OnRigidbodyChanged(int delta) {
    m_RigidbodyCount += delta;
    ++m_RigidbodyEpoch;
    SceneObject::NoteChange();
}

void PhysicsWorld::OnSceneClear(World&) {
    // Everything goes now; nobody is told about contacts ending. The next collider to arrive belongs
    // to the new scene and turns the calls back on.
    m_Clearing = true;
}

// ---- colliders -------------------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider2D* c) {
    m_Clearing = false;
    if (c->m_Body) return;
    SceneObject* o = c->Owner();
    c->m_Physics = this;
    c->m_Index = (int)m_Colliders.size();
    m_Colliders.push_back(c);
    b2BodyDef def;
    def.type = b2_dynamicBody; // Box2D pairs only bodies of which one is dynamic
    def.gravityScale = 0;
    def.fixedRotation = true;
    def.allowSleep = false;
    def.awake = true;
    def.userData.pointer = reinterpret_cast<uintptr_t>(c);
    c->m_Body = m_B2->CreateBody(&def);
    // The other seen values are set to the present state before Refresh, so this flag alone makes
    // it push the first pose and build the first fixtures.
    c->m_ShapeDirty = true;
    c->m_SeenLayer = o->Layer();
    c->m_SeenEpoch = m_RigidbodyEpoch;
    c->m_Attached = m_RigidbodyCount > 0 ? FindAttachedBody(c) : nullptr;
    c->m_SeenPose = o->PoseVersion();
    Refresh(c);
}

void PhysicsWorld::RemoveCollider(Collider2D* c, bool notify) {
    if (c->m_Physics != this || !c->m_Body) return;
    // Events recorded but not yet resolved would otherwise keep a pointer to the leaving collider.
    std::erase_if(m_Events, [c](const ContactEvent& e) { return e.a == c || e.b == c; });

    std::vector<EndCall> ends;
    for (uint32_t idx : c->m_PairIds) {
        Pair& p = m_Pairs[idx];
        Collider2D* other = p.a == c ? p.b : p.a;
        std::erase(other->m_PairIds, idx);
        if (notify && !m_Clearing && p.begun)
            ends.push_back({p.a, p.b, p.a->GetHandle(), p.b->GetHandle(), p.begun});
        // Detach before free: DetachPair needs p.a and p.b for the key, and FreePair clears them.
        DetachPair(idx);
        FreePair(idx);
    }
    c->m_PairIds.clear();

    m_Muted = true; // the ends Box2D reports now were settled above
    m_B2->DestroyBody(c->m_Body);
    m_Muted = false;
    c->m_Body = nullptr;
    if (c->m_Awake) {
        std::erase(m_Awake, c);
        c->m_Awake = false;
    }
    // The last collider moves into the gap, so the order of m_Colliders is not kept. If c is
    // itself the last, it is written onto itself, so its index is reset only afterwards.
    Collider2D* last = m_Colliders.back();
    m_Colliders[(size_t)c->m_Index] = last;
    last->m_Index = c->m_Index;
    m_Colliders.pop_back();
    c->m_Index = -1;
    c->m_Physics = nullptr;
    ++m_RemovalEpoch;

    // Calls come last, when the pairs, the lists and the body are settled, because a handler may
    // add or remove colliders itself.
    for (const EndCall& e : ends) {
        if (!ResolveHandle(e.ha) || !ResolveHandle(e.hb)) continue;
        Deliver(CallKind::End, e.a, e.b, nullptr, e.sides);
    }
}

Rigidbody2D* PhysicsWorld::FindAttachedBody(const Collider2D* c) const {
    return c->AttachedBody();
}

void PhysicsWorld::Wake(Collider2D* c) {
    if (c->m_Awake) return;
    c->m_Awake = true;
    c->m_Body->SetAwake(true);
    m_Awake.push_back(c);
}

void PhysicsWorld::SyncCollider(Collider2D* c) {
    if (c->m_Physics != this || !c->m_Body) return;
    const SceneObject* o = c->Owner();
    if (c->m_SeenPose != o->PoseVersion() || c->m_SeenLayer != o->Layer() || c->m_ShapeDirty ||
        c->m_SeenEpoch != m_RigidbodyEpoch)
        Refresh(c);
}

void PhysicsWorld::SyncTransforms() {
    // Queries come many times a frame (every fall casts three rays); most find nothing moved.
    const uint64_t epoch = SceneObject::ChangeEpoch();
    if (epoch == m_SyncedEpoch) return;
    // Stored as read before the loop: if the epoch moves on during the loop, the next call goes
    // through the colliders again.
    m_SyncedEpoch = epoch;
    for (Collider2D* c : m_Colliders) {
        const SceneObject* o = c->Owner();
        if (c->m_SeenPose != o->PoseVersion() || c->m_SeenLayer != o->Layer() || c->m_ShapeDirty ||
            c->m_SeenEpoch != m_RigidbodyEpoch)
            Refresh(c);
    }
}

// Compares the seen values with the object's present ones and hands Box2D only what differs. A
// collider whose pose, layer, body and shape are unchanged is not woken, which keeps it out of the
// next step.
void PhysicsWorld::Refresh(Collider2D* c) {
    SceneObject* o = c->Owner();
    const bool poseChanged = c->m_SeenPose != o->PoseVersion();
    bool refilter = false;
    if (c->m_SeenLayer != o->Layer()) {
        c->m_SeenLayer = o->Layer();
        refilter = true;
    }
    // The body a collider belongs to changes with the hierarchy, which only shows as a pose change.
    if (c->m_SeenEpoch != m_RigidbodyEpoch || (poseChanged && m_RigidbodyCount > 0)) {
        c->m_SeenEpoch = m_RigidbodyEpoch;
        Rigidbody2D* rb = m_RigidbodyCount > 0 ? FindAttachedBody(c) : nullptr;
        if (rb != c->m_Attached) {
            c->m_Attached = rb;
            refilter = true;
        }
    }
    bool pushed = false;
    if (poseChanged || c->m_ShapeDirty) {
        c->m_SeenPose = o->PoseVersion();
        const glm::mat4& m = o->LocalToWorld();
        const glm::mat2 a(m[0][0], m[0][1], m[1][0], m[1][1]);
        const glm::vec2 t(m[3][0], m[3][1]);
        // A bad pose is warned about once until a finite one arrives. m_ShapeDirty stays set, so a
        // pending rebuild is still done later.
        if (!Finite(a[0]) || !Finite(a[1]) || !Finite(t)) {
            if (!c->m_BadPoseWarned)
                LogWarning(c->Describe() + ": the object's transform is not finite; the collider keeps its last pose");
            c->m_BadPoseWarned = true;
        } else {
            c->m_BadPoseWarned = false;
            // The body carries position and rotation; scale, mirroring and skew go into the fixtures.
            float angle = c->m_SeenAngle;
            glm::mat2 linear = c->m_SeenLinear;
            bool rebuild = c->m_ShapeDirty;
            if (a != c->m_SeenWorldLinear || rebuild) { // most moves only translate
                c->m_SeenWorldLinear = a;
                angle = glm::dot(a[0], a[0]) > 1e-24f ? std::atan2(a[0].y, a[0].x) : 0.f;
                const float cs = std::cos(angle), sn = std::sin(angle);
                // Takes the rotation out of a. Scale 2 turned by 90 degrees has columns (0,2) and
                // (-2,0); turning back by the angle leaves (2,0) and (0,2). A mirror in x becomes
                // a half turn with y mirrored, so the columns are (1,0) and (0,-1).
                linear = glm::mat2(cs, -sn, sn, cs) * a;
                // A pure rotation gives the same linear part up to rounding, so the fixtures stay.
                // m_SeenLinear is set only on a rebuild, so small changes add up against the shape
                // last built instead of slipping by one at a time.
                rebuild = rebuild || !Near(linear, c->m_SeenLinear);
            }
            if (rebuild || t != c->m_SeenPosition || angle != c->m_SeenAngle) {
                c->m_Body->SetTransform({t.x, t.y}, angle);
                c->m_SeenPosition = t;
                c->m_SeenAngle = angle;
                pushed = true;
            }
            if (rebuild) {
                RebuildFixtures(c, linear);
                c->m_SeenLinear = linear;
                c->m_ShapeDirty = false;
                refilter = false; // new fixtures are filtered when they pair
            }
        }
    }
    if (refilter) {
        for (b2Fixture* f = c->m_Body->GetFixtureList(); f; f = f->GetNext())
            f->Refilter();
        // Refilter alone does not make Box2D look for the new pairs.
        c->m_Body->SetTransform(c->m_Body->GetPosition(), c->m_Body->GetAngle());
        pushed = true;
    }
    if (pushed) {
        Wake(c);
        ++m_Pending.pushed;
    }
}

void PhysicsWorld::RebuildFixtures(Collider2D* c, const glm::mat2& linear) {
    b2Body* body = c->m_Body;
    // Destroying a fixture that is touching reports its end at once through EndContact. If the new
    // fixtures touch again at the next step, the count comes back and ResolveContacts sees no
    // change.
    while (b2Fixture* f = body->GetFixtureList())
        body->DestroyFixture(f);
    b2FixtureDef def;
    def.isSensor = c->m_IsTrigger;
    def.density = 0; // nothing is simulated; skips the mass computation
    def.userData.pointer = reinterpret_cast<uintptr_t>(c);
    // A circle cannot become an ellipse, so its radius grows with the larger axis: radius 1 under
    // scale (2, 3) becomes 3.
    const float scale = std::max(glm::length(linear[0]), glm::length(linear[1]));
    for (const ShapePiece& piece : c->Pieces()) {
        switch (piece.kind) {
        case ShapePiece::Kind::Polygon: {
            glm::vec2 pts[ShapePiece::kMaxCorners];
            for (int i = 0; i < piece.count; ++i)
                pts[i] = linear * piece.points[i];
            b2Vec2 hull[ShapePiece::kMaxCorners];
            const int n = MakeHull(pts, piece.count, hull);
            if (n < 3) break;
            b2PolygonShape s;
            s.Set(hull, n);
            def.shape = &s;
            body->CreateFixture(&def);
            break;
        }
        case ShapePiece::Kind::Circle: {
            const glm::vec2 p = linear * piece.points[0];
            const float r = piece.radius * scale;
            if (!Finite(p) || !std::isfinite(r) || r < kMinRadius) break;
            b2CircleShape s;
            s.m_p = {p.x, p.y};
            s.m_radius = r;
            def.shape = &s;
            body->CreateFixture(&def);
            break;
        }
        case ShapePiece::Kind::Edge: {
            const glm::vec2 p0 = linear * piece.points[0], p1 = linear * piece.points[1];
            if (!Finite(p0) || !Finite(p1) || glm::length(p1 - p0) < kMinEdgeLength) break;
            b2EdgeShape s;
            s.SetTwoSided({p0.x, p0.y}, {p1.x, p1.y});
            def.shape = &s;
            body->CreateFixture(&def);
            break;
        }
        }
    }
}

void PhysicsWorld::RefilterAll() {
    for (Collider2D* c : m_Colliders) {
        for (b2Fixture* f = c->m_Body->GetFixtureList(); f; f = f->GetNext())
            f->Refilter();
        c->m_Body->SetTransform(c->m_Body->GetPosition(), c->m_Body->GetAngle());
        Wake(c);
    }
}

bool PhysicsWorld::ShouldPair(const Collider2D* a, const Collider2D* b) const {
    if (a->Owner() == b->Owner()) return false;
    // Colliders of one rigid body act as one compound and do not trigger each other; two without a
    // body are both null and can still pair.
    if (a->m_Attached && a->m_Attached == b->m_Attached) return false;
    // Uses the layer seen at the last refresh, not the object's live one, so the answer matches
    // what Refresh has told Box2D.
    return (m_LayerCollision[a->m_SeenLayer] >> b->m_SeenLayer) & 1u;
}

bool PhysicsWorld::AreTouching(const Collider2D* a, const Collider2D* b) const {
    auto it = m_PairIndex.find(PairKey(a, b));
    if (it == m_PairIndex.end()) return false;
    const Pair& p = m_Pairs[it->second];
    // False while a new pair waits for its begin call: begun is set as that call goes out.
    return p.activeSlot >= 0 && p.begun;
}

// ---- 3D boxes --------------------------------------------------------------------------------------

void PhysicsWorld::AddBox3D(BoxCollider3D* b) {
    if (b->m_Physics) return;
    b->m_Physics = this;
    b->m_Index = (int)m_Boxes3D.size();
    m_Boxes3D.push_back(b);
}

void PhysicsWorld::RemoveBox3D(BoxCollider3D* b) {
    if (b->m_Physics != this) return;
    BoxCollider3D* last = m_Boxes3D.back();
    m_Boxes3D[(size_t)b->m_Index] = last;
    last->m_Index = b->m_Index;
    m_Boxes3D.pop_back();
    b->m_Index = -1;
    b->m_Physics = nullptr;
}

// ---- the step --------------------------------------------------------------------------------------

void PhysicsWorld::AfterFixedUpdate(World&) {
    // The step number goes up first because pairs that begin now are stamped with it, and
    // DispatchStep uses the stamp to hold back their first stay.
    ++m_StepIndex;
    SyncTransforms();
    m_LastStep = m_Pending;
    m_Pending = {};
    if (!m_Awake.empty()) {
        // A zero time step finds the new pairs and re-tests the contacts of awake bodies; the solver,
        // which would move nothing anyway, does not run.
        m_B2->Step(0.f, 1, 1);
        m_LastStep.collided = true;
        // Back to sleep, so the next step re-tests only contacts of bodies that were changed
        // meanwhile.
        for (Collider2D* c : m_Awake) {
            c->m_Awake = false;
            c->m_Body->SetAwake(false);
        }
        m_Awake.clear();
    }
    // Runs after Step has returned and unlocked the Box2D world, so handlers may create and
    // destroy bodies.
    ResolveContacts();
    DispatchStep();
}

void PhysicsWorld::RecordContact(Collider2D* a, Collider2D* b, int delta) {
    if (m_Muted) return;
    m_Events.push_back({a, b, delta});
}

uint32_t PhysicsWorld::NewPair(Collider2D* a, Collider2D* b) {
    uint32_t idx;
    if (!m_FreePairs.empty()) {
        idx = m_FreePairs.back();
        m_FreePairs.pop_back();
    } else {
        idx = (uint32_t)m_Pairs.size();
        m_Pairs.emplace_back();
    }
    Pair& p = m_Pairs[idx];
    // The generation outlives the reset, so a PairRef to the slot's former pair does not match the
    // new one.
    const uint32_t gen = p.gen;
    p = Pair{};
    p.gen = gen;
    p.a = a->Serial() < b->Serial() ? a : b;
    p.b = a->Serial() < b->Serial() ? b : a;
    return idx;
}

void PhysicsWorld::FreePair(uint32_t idx) {
    Pair& p = m_Pairs[idx];
    ++p.gen;
    p.a = p.b = nullptr;
    p.activeSlot = -1;
    m_FreePairs.push_back(idx);
}

// Takes the pair out of the active list by moving the last entry into its place: detaching 5 from
// {5, 8, 9} gives {9, 8}, and pair 9 gets slot 0. A pair that is not active only loses its key.
void PhysicsWorld::DetachPair(uint32_t idx) {
    Pair& p = m_Pairs[idx];
    if (p.activeSlot >= 0) {
        const uint32_t last = m_Active.back();
        m_Active[(size_t)p.activeSlot] = last;
        m_Pairs[last].activeSlot = p.activeSlot;
        m_Active.pop_back();
        p.activeSlot = -1;
    }
    m_PairIndex.erase(PairKey(p.a, p.b));
}

bool PhysicsWorld::PairAlive(const PairRef& r) const {
    const Pair& p = m_Pairs[r.index];
    return p.gen == r.gen && p.activeSlot >= 0;
}

void PhysicsWorld::ResolveContacts() {
    for (const ContactEvent& e : m_Events) {
        // 0 is a placeholder, replaced at once by the real index. The Pair reference is taken only
        // afterwards because NewPair can grow m_Pairs and move its contents.
        auto [it, inserted] = m_PairIndex.try_emplace(PairKey(e.a, e.b), 0u);
        if (inserted) it->second = NewPair(e.a, e.b);
        const uint32_t idx = it->second;
        Pair& p = m_Pairs[idx];
        p.count += e.delta;
        if (!p.dirty) {
            p.dirty = true;
            m_Dirty.push_back(idx);
        }
    }
    m_Events.clear();
    // Only the net change of a step counts: a pair that ends and begins again within it stays touching.
    for (uint32_t idx : m_Dirty) {
        Pair& p = m_Pairs[idx];
        p.dirty = false;
        p.count = std::max(p.count, 0);
        // Two fixture contacts that end and begin again in a rebuild go 2, 0, 2: still touching
        // and active, so neither branch below runs.
        const bool touching = p.count > 0, active = p.activeSlot >= 0;
        if (touching && !active) {
            p.activeSlot = (int)m_Active.size();
            m_Active.push_back(idx);
            p.beganStep = m_StepIndex;
            p.a->m_PairIds.push_back(idx);
            p.b->m_PairIds.push_back(idx);
            m_BeginCalls.push_back({idx, p.gen});
            ++m_LastStep.begins;
        } else if (!touching) {
            if (active) {
                std::erase(p.a->m_PairIds, idx);
                std::erase(p.b->m_PairIds, idx);
                if (p.begun) {
                    // The pair is freed just below, so the end call carries the colliders, their
                    // handles and the sides that heard the begin.
                    m_EndCalls.push_back({p.a, p.b, p.a->GetHandle(), p.b->GetHandle(), p.begun});
                    ++m_LastStep.ends;
                }
            }
            DetachPair(idx);
            FreePair(idx);
        }
    }
    m_Dirty.clear();
}

void PhysicsWorld::DispatchStep() {
    m_StayCalls.clear();
    for (uint32_t idx : m_Active) {
        const Pair& p = m_Pairs[idx];
        // Listed before any handler runs, because removals reorder m_Active. Stay goes only to
        // pairs from earlier steps whose begin reached both sides (1 | 2 = 3).
        if (p.beganStep != m_StepIndex && p.begun == 3) m_StayCalls.push_back({idx, p.gen});
    }
    m_LastStep.stays = (int)m_StayCalls.size();
    if (m_Clearing) {
        m_BeginCalls.clear();
        m_StayCalls.clear();
        m_EndCalls.clear();
        return;
    }
    // Calls may disable or destroy colliders: each one re-checks its pair first.
    for (const PairRef& r : m_BeginCalls) {
        if (!PairAlive(r)) continue;
        Deliver(CallKind::Begin, m_Pairs[r.index].a, m_Pairs[r.index].b, &r);
    }
    m_BeginCalls.clear();
    for (const PairRef& r : m_StayCalls) {
        if (!PairAlive(r)) continue;
        const Pair& p = m_Pairs[r.index];
        Deliver(CallKind::Stay, p.a, p.b, &r);
    }
    m_StayCalls.clear();
    for (size_t i = 0; i < m_EndCalls.size(); ++i) {
        const EndCall e = m_EndCalls[i];
        if (!ResolveHandle(e.ha) || !ResolveHandle(e.hb)) continue;
        Deliver(CallKind::End, e.a, e.b, nullptr, e.sides);
    }
    m_EndCalls.clear();
}

// Tells a first, then b; the value 1 in sides stands for a and 2 for b. If a's begin handler
// removes b with notification, begun is still 1, so the end goes to a alone, and the false from
// SendToObject keeps b from hearing a begin for a pair that is gone.
void PhysicsWorld::Deliver(CallKind kind, Collider2D* a, Collider2D* b, const PairRef* pair, uint8_t sides) {
    // A pair that ends while its begin is being told ends only for the objects that heard the begin.
    if (kind == CallKind::Begin) m_Pairs[pair->index].begun |= 1;
    if ((sides & 1) && !SendToObject(kind, a, b, pair)) return;
    if (kind == CallKind::Begin) m_Pairs[pair->index].begun |= 2;
    if (sides & 2) SendToObject(kind, b, a, pair);
}

bool PhysicsWorld::SendToObject(CallKind kind, Collider2D* self, Collider2D* other, const PairRef* pair) {
    static_assert((int)CallKind::Begin == (int)Component::TriggerCall::Begin &&
                  (int)CallKind::Stay == (int)Component::TriggerCall::Stay &&
                  (int)CallKind::End == (int)Component::TriggerCall::End);
    SceneObject* o = self->Owner();
    const Handle hs = self->GetHandle(), ho = other->GetHandle();
    uint32_t epoch = m_RemovalEpoch;
    const auto& comps = o->Components();
    // Walked by index, with the size read each round, because a handler may add components while
    // the loop runs.
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->IsDestroying() && !o->IsDestroying()) continue; // destroyed on its own, not with its object
        if (c->SkipsTrigger(Component::TriggerCall((int)kind))) continue;
        switch (kind) {
        case CallKind::Begin:
            c->OnTriggerBegin(*other);
            break;
        case CallKind::Stay:
            c->OnTriggerStay(*other);
            break;
        case CallKind::End:
            c->OnTriggerEnd(*other);
            break;
        }
        // Handles are resolved only after a removal, which the epoch shows cheaply. If an
        // unrelated collider left, both handles and the pair still hold and the loop goes on.
        if (m_RemovalEpoch != epoch) {
            // A collider left during the call: stop if it was one of ours, or if our pair has ended.
            epoch = m_RemovalEpoch;
            if (!ResolveHandle(hs) || !ResolveHandle(ho)) return false;
            if (pair && !PairAlive(*pair)) return false;
        }
    }
    return true;
}
} // namespace engine
