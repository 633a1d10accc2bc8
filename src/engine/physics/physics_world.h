#pragma once
// The world's 2D physics: a Box2D world used for its broad phase, trigger contacts and queries only.
//
// Every collider has its own Box2D body, dynamic (Box2D pairs nothing else), with gravity scale 0 and
// fixed rotation; code moves it. Before each fixed step the poses that changed (SceneObject::PoseVersion)
// are pushed with SetTransform. Box2D's own sleeping is off; instead a body is kept awake only for the
// step after it moved, so Box2D re-tests only the contacts of bodies that moved and objects at rest cost
// nothing. The contact filter admits a pair only when one fixture is a trigger, the two objects' layers
// interact (a 32 x 32 table) and the colliders belong to different objects and bodies.
//
// Box2D's callbacks only record (its world is locked while they run). After the step the recorded begin
// and end contacts are counted per collider pair, so a pair begins once and ends once however many
// fixtures touch; then components are called: OnTriggerBegin for new pairs, OnTriggerStay for pairs that
// were already touching, OnTriggerEnd for pairs that separated. Every component of both objects is
// called, enabled or not, each receiving the other collider. A collider that is disabled, deactivated or
// destroyed ends its pairs at once, from its OnDisable, while both colliders are still valid.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics3d.h"

class b2World;

namespace engine {

class Collider2D;
class Rigidbody2D;

class PhysicsWorld final : public WorldModule {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    /// The module of `w`, added on first use.
    static PhysicsWorld& Of(World& w) { return *w.GetOrAddModule<PhysicsWorld>(); }

    /// Whether objects on layers a and b make trigger contacts (default: every pair does). Existing
    /// contacts that the change forbids end at the next step.
    void SetLayerCollision(int a, int b, bool collide);
    bool GetLayerCollision(int a, int b) const;

    bool QueriesHitTriggers() const { return m_QueriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { m_QueriesHitTriggers = hit; }
    bool QueriesStartInColliders() const { return m_QueriesStartInColliders; }
    void SetQueriesStartInColliders(bool hit) { m_QueriesStartInColliders = hit; }

    // ---- queries (see Physics2D) --------------------------------------------------------------------
    RaycastHit2D Raycast(glm::vec2 origin, glm::vec2 direction, float distance, uint32_t layerMask,
                         float minDepth = -kInfinity, float maxDepth = kInfinity);
    void RaycastAll(glm::vec2 origin, glm::vec2 direction, float distance, uint32_t layerMask,
                    std::vector<RaycastHit2D>& out, float minDepth = -kInfinity, float maxDepth = kInfinity);
    Collider2D* OverlapPoint(glm::vec2 point, uint32_t layerMask, float minDepth = -kInfinity,
                             float maxDepth = kInfinity);
    void OverlapPointAll(glm::vec2 point, uint32_t layerMask, std::vector<Collider2D*>& out,
                         float minDepth = -kInfinity, float maxDepth = kInfinity);
    RaycastHit2D GetRayIntersection(glm::vec3 origin, glm::vec3 direction, float distance,
                                    uint32_t layerMask);
    void GetRayIntersectionAll(glm::vec3 origin, glm::vec3 direction, float distance, uint32_t layerMask,
                               std::vector<RaycastHit2D>& out);
    RaycastHit3D Raycast3D(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t layerMask);

    /// Pushes every changed pose, layer and shape to Box2D. Called before each step and each query.
    void SyncTransforms();

    // ---- frame ------------------------------------------------------------------------------------
    /// The fixed step: push poses, find contacts, then make the trigger calls.
    void AfterFixedUpdate(World& w) override;
    void OnSceneClear(World& w) override;

    // ---- figures for tests and benchmarks -----------------------------------------------------------
    struct StepStats {
        int pushed = 0;        // colliders whose pose, layer or shape was pushed since the previous step
        bool collided = false; // Box2D had anything to re-test
        int begins = 0, stays = 0, ends = 0; // pair events of the step
    };
    const StepStats& LastStep() const { return m_LastStep; }
    int ColliderCount() const { return (int)m_Colliders.size(); }
    int TouchingPairCount() const { return (int)m_Active.size(); }
    b2World& Box2D() { return *m_B2; }

    // ---- called by the physics components -----------------------------------------------------------
    void AddCollider(Collider2D* c);
    /// Ends the collider's pairs (with end calls when `notify`) and drops its body.
    void RemoveCollider(Collider2D* c, bool notify = true);
    /// Pushes one collider now if it changed (point tests on a single collider).
    void SyncCollider(Collider2D* c);
    bool AreTouching(const Collider2D* a, const Collider2D* b) const;
    void OnRigidbodyChanged(int delta);
    void AddBox3D(BoxCollider3D* b);
    void RemoveBox3D(BoxCollider3D* b);

private:
    class Callbacks;
    friend class Callbacks;

    enum class CallKind : uint8_t { Begin, Stay, End };
    struct Pair {
        Collider2D* a = nullptr; // the earlier created of the two
        Collider2D* b = nullptr;
        int count = 0; // touching fixture contacts
        uint32_t gen = 0;
        int activeSlot = -1; // index in m_Active while touching
        bool dirty = false;
        uint8_t begun = 0; // bit 0: a's object was told of the begin, bit 1: b's

        uint64_t beganStep = 0;
    };
    struct PairRef {
        uint32_t index;
        uint32_t gen;
    };
    struct ContactEvent {
        Collider2D* a;
        Collider2D* b;
        int delta;
    };
    struct EndCall {
        Collider2D* a;
        Collider2D* b;
        Handle ha, hb;
        uint8_t sides; // whose objects hear of it: those that heard of the begin
    };

    void Refresh(Collider2D* c);
    void RebuildFixtures(Collider2D* c, const glm::mat2& linear);
    void Wake(Collider2D* c);
    Rigidbody2D* FindAttachedBody(const Collider2D* c) const;
    bool ShouldPair(const Collider2D* a, const Collider2D* b) const;
    void RecordContact(Collider2D* a, Collider2D* b, int delta);
    void ResolveContacts();
    void DispatchStep();
    void Deliver(CallKind kind, Collider2D* a, Collider2D* b, const PairRef* pair, uint8_t sides = 3);
    bool SendToObject(CallKind kind, Collider2D* self, Collider2D* other, const PairRef* pair);
    bool PairAlive(const PairRef& r) const;
    uint32_t NewPair(Collider2D* a, Collider2D* b);
    void FreePair(uint32_t index);
    void DetachPair(uint32_t index);
    void RefilterAll();
    bool PassesQuery(const Collider2D* c, uint32_t mask, float minDepth, float maxDepth) const;
    void CastRay(glm::vec2 origin, glm::vec2 dir, float distance, uint32_t mask, float minDepth,
                 float maxDepth, bool firstOnly, std::vector<RaycastHit2D>& out);

    std::unique_ptr<Callbacks> m_Callbacks;
    std::unique_ptr<b2World> m_B2;
    std::vector<Collider2D*> m_Colliders;
    std::vector<Collider2D*> m_Awake; // bodies to collide at the next step
    std::vector<BoxCollider3D*> m_Boxes3D;
    uint32_t m_LayerCollision[32];
    bool m_QueriesHitTriggers = true;
    bool m_QueriesStartInColliders = true;
    bool m_Muted = false;    // dropping a body: its contact ends are ours to report
    bool m_Clearing = false; // the scene is being cleared: no trigger calls
    int m_RigidbodyCount = 0;
    uint32_t m_RigidbodyEpoch = 1;
    uint64_t m_SyncedEpoch = 0; // the scene change epoch SyncTransforms last caught up with
    uint32_t m_RemovalEpoch = 0; // bumps when a collider leaves, so a dispatch loop re-checks its pointers
    uint64_t m_StepIndex = 0;

    std::vector<Pair> m_Pairs;
    std::vector<uint32_t> m_FreePairs;
    std::unordered_map<uint64_t, uint32_t> m_PairIndex;
    std::vector<uint32_t> m_Active;
    std::vector<uint32_t> m_Dirty;
    std::vector<ContactEvent> m_Events;
    // Scratch lists of one dispatch, kept to avoid allocating per step.
    std::vector<PairRef> m_BeginCalls, m_StayCalls;
    std::vector<EndCall> m_EndCalls;
    std::vector<RaycastHit2D> m_HitScratch;
    std::vector<Collider2D*> m_ColliderScratch;
    StepStats m_LastStep, m_Pending;
};

} // namespace engine
