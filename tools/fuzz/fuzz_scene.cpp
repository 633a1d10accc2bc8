// Scene and prefab text into the builder: any text gives a tree or an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/scene/scene_loader.h"

#include "fuzz_quiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::SceneBuilder scene("fuzz.json", engine::SceneBuilder::Scope::Scene);
    scene.BuildAll(text);
    engine::SceneBuilder prefab("fuzz_prefab.json", engine::SceneBuilder::Scope::Prefab);
    prefab.SetDefaultRootName("Fuzz");
    prefab.BuildAll(text);
    return 0;
}
