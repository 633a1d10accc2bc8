#include "house_floor.h"

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/render/render_module.h"
#include "engine/scene/scene_manager.h"
#include "game/frontend/main_menu.h"

namespace bench {

HouseFloor::~HouseFloor() {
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

} // namespace bench
