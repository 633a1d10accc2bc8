/*
 * Moves an object along world y while holding its depth constant. Begin works that depth out once,
 * from the ordered position of the landing point, and stores it in FinalZ. OnUpdate interpolates
 * y, lets the depth service correct the point, then puts FinalZ back over the z it returned.
 */
#include "game/tweens/tween_position_y.h"

#include "engine/core/registry.h"
#include "game/core/app.h"
#include "game/core/scene_paths.h"
#include "game/interaction/ordered_object.h"
#include "game/interaction/zorder.h"
#include "game/tweens/tween_finish.h"

namespace kivo {

void TweenPositionY::Fields(engine::FieldVisitor& v) {
    Tween::Fields(v);
    KIVO_FIELD(v, from);
    KIVO_FIELD(v, to);
    KIVO_FIELD(v, floor);
    KIVO_FIELD(v, groundZ);
    KIVO_FIELD(v, FinalZ);
}

TweenPositionY* TweenPositionY::Begin(engine::SceneObject* go, float duration, float from, float to,
                                      float groundZ, bool, engine::TweenMethod method,
                                      std::function<void()> onFinished, int floor) {
    auto* t = engine::Tween::Begin<TweenPositionY>(go, duration);
    if (!t) return nullptr;
    t->from = from;
    t->to = to;
    t->groundZ = groundZ;
    t->floor = floor;
    t->method = method;
    t->ignoreTimeScale = false;
    // Uses the object's x at the time of the call; a sideways move during the fall does not change
    // FinalZ.
    const glm::vec3 landing(go->Position().x, to, 0);
    float landingZ = 0;
    if (auto* ordered = go->GetComponent<OrderedObject>())
        landingZ = ordered->GetOrderedPosition(landing, ZLayer::Idle, floor).z;
    else
        WarnOnce(go, "TweenPositionY#OrderedObject",
                 "TweenPositionY on '" + go->Path() + "': no OrderedObject; the fall ends at depth groundZ");
    // An ordered z of 3 and a groundZ of -0.5 give 2.5.
    t->FinalZ = landingZ + groundZ;
    FinishThenRemove(*t, t->m_BeginSerial, std::move(onFinished));
    if (duration <= 0) EndNow(*t);
    return t;
}

void TweenPositionY::OnUpdate(float factor, bool) {
    glm::vec3 p = Owner()->Position();
    p.y = from * (1 - factor) + to * factor;
    // Without the house (a bare test scene) the point is not kept inside a floor.
    if (App* app = App::_Instance)
        if (Zorder* z = app->m_Zorder.Get()) p = z->GetOrderedPosition(p, ZLayer::Idle, floor);
    // Must follow the ordering call, which replaces the whole point, z included.
    p.z = FinalZ;
    Owner()->SetPosition(p);
}

KIVO_COMPONENT(TweenPositionY);

} // namespace kivo
