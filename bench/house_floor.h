#pragma once
// The real "Game" scene entered on one floor through the title, as a child would, headless: what the
// benchmarks of the rooms start from.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/headless.h"

namespace kivo {
class ObjectInstanceLimiter;
}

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

    /// The supply groups (their limiters) among the children of `propsPath`, kept in `limiters`.
    void FindLimiters(const char* propsPath);
    /// Takes the first supply of `limiter`'s group as a press would and lets it fall onto the kitchen's
    /// boards, each one a little further along.
    void TakeOne(kivo::ObjectInstanceLimiter* limiter);
    /// Every supply group taken from up to its limit.
    void TakeAllToLimit();

    std::vector<kivo::ObjectInstanceLimiter*> limiters;
    int drops = 0;
};

} // namespace bench
