#pragma once
// The real "Game" scene entered on one floor through the title, as a child would, headless: what the
// benchmarks of the rooms start from.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/world.h"
#include "engine/platform/headless.h"

namespace bench {

struct HouseFloor {
    std::unique_ptr<engine::HeadlessRuntime> runtime;

    HouseFloor() = default;
    HouseFloor(const HouseFloor&) = delete;
    HouseFloor& operator=(const HouseFloor&) = delete;
    ~HouseFloor();
    engine::World& W() { return runtime->GetWorld(); }

    /// Loads the scene, taps through the title onto `floor` (from the right entry with `right`) and
    /// lets the fade end; nothing is drawn. False, with the benchmark skipped and why, when the scene
    /// or its title is missing.
    bool Enter(benchmark::State& state, int floor, bool right = false);
};

} // namespace bench
