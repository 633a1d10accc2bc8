#pragma once
#include <array>
#include <optional>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"
#include "game/core/main_component.h"

namespace kivo {

class GravityObject;

/// What one downward ray found. The object is kept by reference: a fall outlives the ray cast.
struct GroundHit {
    /// The ray hit a collider.
    bool m_Hit = false;
    engine::Ref<engine::SceneObject> m_Object;
    glm::vec2 m_Point{0};
    /// From the ray's origin down to the hit point; 0 when nothing was hit. Below 0 when the origin lay
    /// inside the ground: the surface is that far above it.
    float m_Distance = 0;
};

/// The three rays of a fall, in the order left, centre, right.
using GroundHits = std::array<GroundHit, 3>;

/// The gravity service (App::m_Gravity): drops released objects straight down onto the nearest ground
/// below their bottom edge with a vertical tween, slides them off steps, and lands them. No physics
/// simulation is involved. It has no start-up work of its own.
class GravityManager : public MainComponent {
public:
    static constexpr float kRayLength = 100;
    /// A fall shorter than this lands at once.
    static constexpr float kLandAtOnce = 0.1f;
    /// World units per second of a fall, and of a bouncing one.
    static constexpr float kFallSpeed = 10;
    static constexpr float kBounceFallSpeed = 5;
    static constexpr float kMinFallDuration = 0.1f;
    static constexpr float kMaxFallDuration = 2.0f;
    /// Edges whose grounds differ by less than this stand level: no slide.
    static constexpr float kStepTolerance = 0.3f;
    /// The ray that finds a step's wall runs this far below the higher ground's surface.
    static constexpr float kWallProbeDepth = 0.01f;
    /// A down ray that starts inside ground is cast again from this far above that ground's top.
    static constexpr float kSurfaceProbeLift = 0.01f;
    /// Down rays start this far above the bottom point: a bottom standing on a surface is on it, not in it.
    static constexpr float kOnSurface = 1e-4f;
    /// Grounds stacked inside one another that a down ray climbs out of, at most.
    static constexpr int kMaxSurfaceClimbs = 4;
    /// A bottom over no ground this little under some ground's underside is stuck through that ground
    /// (dragged against its floor's lower edge): it comes up onto it. One landing reach, in world units.
    static constexpr float kUnderGroundReach = kLandAtOnce;
    /// World units between the places tried when an object is let go over no ground at all (beside the
    /// elevator shaft): fine enough to find the narrowest ledge a prop can stand on.
    static constexpr float kGroundSearchStep = 0.1f;
    /// How far to either side the search goes when the object has no floor rectangle to bound it.
    static constexpr float kGroundSearchRange = 40;

    /// Objects falling now.
    std::vector<engine::Ref<engine::SceneObject>> m_FallingObjects;

    void Fields(engine::FieldVisitor& v) override;

    /// Starts a fall of `go`; `offset` shifts the ray origins (to aim at a predicted landing place).
    /// Nothing happens while go is already falling. True when go fell or is falling onto ground (or
    /// already was falling); false when no ray found ground.
    bool ApplyGravity(GravityObject* go, bool useSounds, glm::vec3 offset);
    void TweenVertical(GravityObject* go, float distance, glm::vec2 target, const GroundHit& hit,
                       bool useSound);
    void TweenHorizontal(const GroundHits& hits, float distance, GravityObject* go);
    void HitGround(GravityObject* go, const GroundHit& hit, bool useSounds);
    /// The nearest ground of the three (on equal distances the later one); sets the fall distance and
    /// target. A ray that found nothing never wins over one that found ground: the object is not held
    /// up by empty air. With no ground at all, the centre's empty result (distance 0).
    static const GroundHit& CalcDistanceAndTarget(const GroundHits& hits, float& distance, glm::vec2& target);
    bool IsAlreadyFalling(const GravityObject* go);

    /// Downward rays from go's bottom left, centre and right points shifted by `offset`.
    static GroundHits CastGroundRays(GravityObject& go, glm::vec3 offset);
    /// The ground surface straight below `origin`, or the top of the ground the origin lies inside
    /// (then with a negative distance), at most kRayLength down.
    static GroundHit CastDown(glm::vec2 origin, int mask);
    static GroundHit CastRay(glm::vec2 origin, glm::vec2 direction, int mask);
    /// Over no ground at all: the nearest shift along x, inside go's floor, that puts its whole bottom
    /// on ground (else at least its centre). Nullopt when there is none.
    static std::optional<float> FindGroundAside(GravityObject& go);
    /// Whether go, standing still at its place, would move under gravity: it is above or inside its
    /// nearest ground, or its bottom centre hangs over nothing while a side stands on ground.
    static bool NeedsSettling(GravityObject& go);
    /// d / 10 (d / 5 with BounceIn) clamped to [0.1, 2] seconds.
    static float FallDuration(float distance, engine::TweenMethod method);

    /// A character has landed: the characters of the house are spread again in depth by the
    /// repositioning service (App::m_Reposition); without one nothing moves.
    virtual void RepositionCharacters();

    /// Whether one of go's down rays finds `ground` now.
    static bool StandsOver(GravityObject& go, const engine::SceneObject* ground);

private:
    /// A landing away from its ground falls on at most this many times in a row (each fall lands
    /// where its own rays found ground, so one is enough; the bound keeps a bad scene finite).
    static constexpr int kMaxRefalls = 2;
    int m_Refalls = 0;
    /// The landing under way was found by the object's own straight rays where it stands.
    bool m_GroundUnderIt = false;

    void Forget(const engine::SceneObject* obj);
};

} // namespace kivo
