#include "house_checks.h"
#include "kitchen_rules.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "game/interaction/interactable_object.h"
#include "game/props/supplies.h"
#include "game/tweens/tween_position_x.h"
#include "game/tweens/tween_position_y.h"
#include "game/world/camera_controll.h"
#include "game/world/gravity_manager.h"
#include "game/world/gravity_object.h"

namespace kivo {
namespace {

/// Every component of kind T in the world, inactive objects included.
template <class T> std::vector<T*> AllOfKind(engine::World& world) {
    std::vector<T*> out;
    for (int i = 0; i < world.RootCount(); ++i)
        for (T* t : world.Root(i)->GetComponentsInChildren<T>(true))
            out.push_back(t);
    // Report in scene order, not pointer order, so a run prints the same for the same seed.
    std::stable_sort(out.begin(), out.end(),
                     [](T* a, T* b) { return a->Owner()->Path() < b->Owner()->Path(); });
    return out;
}

std::string Units(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

/// What the three ground rays of a prop see, each cast from `lift` above its bottom point.
struct GroundView {
    /// The smallest gap between a bottom point and the ground under it (0: standing on it).
    std::optional<float> m_Gap;
    /// Some ray began inside ground: that bottom point is more than `lift` deep in it (a ray that
    /// starts inside a collider hits at distance 0).
    bool m_Inside = false;
};

GroundView LookAtGround(GravityObject& go, float lift, float aside = 0) {
    GroundView view;
    const GroundHits hits = GravityManager::CastGroundRays(go, glm::vec3(aside, lift, 0));
    for (const GroundHit& h : hits) {
        if (!h.m_Hit) continue;
        if (h.m_Distance <= 0) {
            view.m_Inside = true;
            continue;
        }
        const float gap = std::max(0.0f, h.m_Distance - lift);
        if (!view.m_Gap || gap < *view.m_Gap) view.m_Gap = gap;
    }
    return view;
}

bool FallTweenRunning(const engine::SceneObject& obj) {
    const auto* fall = obj.GetComponent<TweenPositionY>();
    return fall && fall->IsActiveAndEnabled();
}

/// Where a fall that also moves sideways (let go beside its floor's ground, it comes down onto the
/// nearest ground aside) ends, as an x offset from where it is now; 0 for a straight fall.
float FallAside(const engine::SceneObject& obj) {
    const auto* side = obj.GetComponent<TweenPositionX>();
    return side && side->IsActiveAndEnabled() ? side->to - obj.Position().x : 0.0f;
}

/// In the cabin while its ride tween is still running (waiting behind closed doors or moving).
bool RidesMovingCabin(const CameraControll& camera, const engine::SceneObject& obj) {
    const engine::TweenLocalPosition* cabin = camera.m_ElevatorCollider.Get();
    return cabin && cabin->IsActiveAndEnabled() && obj.IsChildOf(cabin->Owner());
}

CameraControll* FindCameraControll(engine::World& world) {
    const auto all = AllOfKind<CameraControll>(world);
    return all.empty() ? nullptr : all.front();
}

} // namespace

HouseChecks::HouseChecks(engine::World& world, HouseCheckOptions options)
    : m_World(world), m_Options(std::move(options)) {}

std::vector<SoakFault> HouseChecks::CheckProps(bool anyFingerDown) const {
    std::vector<SoakFault> faults;
    auto fault = [&](const engine::SceneObject& o, std::string what) {
        faults.push_back({o.Path(), std::move(what)});
    };

    // A press without a finger: the next touch anywhere would drag it. Inactive floors count too.
    if (!anyFingerDown) {
        for (InteractableObject* io : AllOfKind<InteractableObject>(m_World))
            if (io->m_Pressed) fault(*io->Owner(), "pressed with no finger down");
    }

    const CameraControll* camera = FindCameraControll(m_World);
    for (GravityObject* go : AllOfKind<GravityObject>(m_World)) {
        engine::SceneObject& obj = *go->Owner();
        if (!go->IsActiveAndEnabled() || !go->m_UseGravity) continue;
        const bool held = go->m_Pressed && anyFingerDown;

        if (camera) {
            if (!camera->IsValidFloor(go->m_PFloor)) {
                fault(obj, "has no floor (m_PFloor " + std::to_string(go->m_PFloor) + ")");
            } else if (RidesMovingCabin(*camera, obj)) {
                // Between floors on the way: it belongs where the cabin is going, not where it is now.
                if (go->m_PFloor != camera->m_CurrentFloor)
                    fault(obj, "rides the cabin to floor " + std::to_string(camera->m_CurrentFloor) +
                                   " but belongs to floor " + std::to_string(go->m_PFloor));
            } else {
                const engine::Rect r = camera->m_FloorRects[size_t(go->m_PFloor)];
                const ObjectBottom* bottom = go->GetBottom();
                const glm::vec3 p = bottom ? bottom->GetCenterPoint() : obj.Position();
                const float m = m_Options.m_FloorMargin;
                if (p.x < r.xMin() - m || p.x > r.xMax() + m || p.y < r.yMin() - m || p.y > r.yMax() + m)
                    fault(obj, "outside floor " + std::to_string(go->m_PFloor) + " at (" + Units(p.x) + ", " +
                                   Units(p.y) + ")");
            }
        }
        if (held || RestsOnItsStack(obj) || RidesItsPlate(obj, m_Options.m_GroundTolerance)) continue;

        const float tolerance = m_Options.m_GroundTolerance;
        const GroundView ground = LookAtGround(*go, tolerance);
        const bool resting = ground.m_Gap && *ground.m_Gap <= tolerance;
        if (go->m_IsFalling) {
            if (!FallTweenRunning(obj))
                fault(obj, "falling with no fall running");
            else if (!ground.m_Gap && !ground.m_Inside && !LookAtGround(*go, tolerance, FallAside(obj)).m_Gap)
                fault(obj, "falling with no ground below");
        } else if (resting) {
        } else if (ground.m_Inside) {
            fault(obj, "inside its ground (more than " + Units(tolerance) + " deep)");
        } else if (ground.m_Gap) {
            fault(obj, "in the air (" + Units(*ground.m_Gap) + " above ground)");
        } else {
            fault(obj, "no ground below");
        }
    }

    // Supplies never pile up: no more free taken items than a limiter keeps, and one supply per place.
    for (ObjectInstanceLimiter* limiter : AllOfKind<ObjectInstanceLimiter>(m_World)) {
        int free = 0;
        for (const engine::Ref<engine::SceneObject>& r : limiter->m_FruitList)
            if (const engine::SceneObject* o = r.Get(); o && ObjectInstanceLimiter::IsFree(*o)) ++free;
        if (free > limiter->m_MaxCount)
            fault(*limiter->Owner(), "keeps " + std::to_string(free) + " free taken items, more than its " +
                                         std::to_string(limiter->m_MaxCount));
    }
    std::map<std::string, const engine::SceneObject*> supplyPlaces;
    for (ObjectInstanceCreator* c : AllOfKind<ObjectInstanceCreator>(m_World)) {
        if (c->m_Dublicated || c->Owner()->IsDestroying()) continue;
        const glm::vec3 p = c->Owner()->Position();
        const std::string key = c->Owner()->Path() + " at (" + Units(p.x) + ", " + Units(p.y) + ")";
        if (!supplyPlaces.emplace(key, c->Owner()).second) fault(*c->Owner(), "two supplies at one place");
    }
    return faults;
}

std::vector<SoakFault> HouseChecks::CheckLog(int frames, bool quiet) {
    std::vector<SoakFault> faults;
    const int limit =
        quiet ? m_Options.m_QuietFloodLimit : m_Options.m_BusyLinesPerFrame * std::max(1, frames);
    std::map<std::string, int> repeats;
    for (const engine::LogLine& line : engine::LogCapture::Lines()) {
        if (++repeats[line.text] == limit + 1)
            faults.push_back({"log", "flood: repeated more than " + std::to_string(limit) + " times in " +
                                         std::to_string(frames) + (quiet ? " quiet" : "") +
                                         " frames: " + line.text});
        if (line.level != engine::LogLevel::Warning) continue;
        const bool expected =
            std::any_of(m_Options.m_ExpectedWarnings.begin(), m_Options.m_ExpectedWarnings.end(),
                        [&](const std::string& w) { return line.text.find(w) != std::string::npos; });
        if (!expected && repeats[line.text] == 1)
            faults.push_back({"log", "unexpected warning: " + line.text});
    }
    engine::LogCapture::Clear();
    return faults;
}

std::string Describe(const SoakFault& fault) {
    return fault.m_Object + ": " + fault.m_What;
}

} // namespace kivo
