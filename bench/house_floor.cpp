/*
 * Starts the game for the room benchmarks and fills a room with taken supplies. Enter creates the
 * runtime that the other methods reach through W(), so it comes first; FindLimiters then gathers
 * the groups that TakeAllToLimit empties through TakeOne.
 */
#include "house_floor.h"

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/render/render_module.h"
#include "engine/scene/scene_manager.h"
#include "game/frontend/main_menu.h"
#include "game/props/supplies.h"
#include "game/world/gravity_object.h"

namespace bench {

HouseFloor::~HouseFloor() {
    // Reset by hand because members are destroyed only after this body, which would leave the
    // world alive while the cache is cleared.
    runtime.reset();
    engine::AssetDatabase::ClearCache();
}

bool HouseFloor::Enter(benchmark::State& state, int floor, bool right) {
    engine::LogCapture::SetEcho(false);
    runtime = std::make_unique<engine::HeadlessRuntime>();
    if (!engine::SceneManager::Of(W()).LoadSceneNow("Game")) {
        state.SkipWithError("cannot load the Game scene");
        return false;
    }
    runtime->StepFrames(2);
    engine::SceneObject* menu = W().Find("Menu");
    auto* intro = menu ? menu->GetComponent<kivo::Intro>() : nullptr;
    if (!intro) {
        state.SkipWithError("Game has no Menu/Intro");
        return false;
    }
    intro->LoadLevel(floor, right);
    runtime->StepSeconds(2);
    engine::RenderModule::Of(W()).SetDevice(nullptr);
    return true;
}

namespace {
/// Where the taken items are let go: spread along the kitchen's boards, above them.
constexpr float kDropLeft = -16.5f, kDropStep = 0.3f, kDropHeight = 2.5f;
constexpr int kDropPlaces = 40;
} // namespace

void HouseFloor::FindLimiters(const char* propsPath) {
    limiters.clear();
    engine::SceneObject* props = W().Find(propsPath);
    // A missing path ends the loop at once and leaves the list empty; only direct children are
    // looked at.
    for (int i = 0; props && i < props->ChildCount(); ++i)
        if (auto* l = props->Child(i)->GetComponent<kivo::ObjectInstanceLimiter>()) limiters.push_back(l);
}

void HouseFloor::TakeOne(kivo::ObjectInstanceLimiter* limiter) {
    engine::SceneObject* group = limiter->Owner();
    for (int i = 0; i < group->ChildCount(); ++i) {
        auto* c = group->Child(i)->GetComponent<kivo::ObjectInstanceCreator>();
        if (!c || c->m_Dublicated) continue;
        // The creator's own object becomes the taken one, so it is the one moved and dropped
        // below.
        c->CreateInstance();
        // Drop 0 lands at x = -16.5, drop 39 at -4.8, and drop 40 starts again at -16.5; the count
        // runs on across groups.
        const float x = kDropLeft + kDropStep * float(drops++ % kDropPlaces);
        c->Owner()->SetPosition({x, kDropHeight, 0});
        if (auto* g = c->Owner()->GetComponent<kivo::GravityObject>()) {
            g->FindFloor(c->Owner()->Position());
            g->ApplyGravity(false);
        }
        return;
    }
}

void HouseFloor::TakeAllToLimit() {
    for (kivo::ObjectInstanceLimiter* l : limiters)
        for (int i = 0; i < l->m_MaxCount; ++i)
            TakeOne(l);
}

} // namespace bench
