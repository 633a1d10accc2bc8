/*
 * Measures one world step with 1,000 position tweens running back and forth, all set up and
 * started before timing begins.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/tween_transform.h"

namespace {

// A busy screen: 1,000 objects bobbing at once, each with its own position tween.
void BM_TweenFrame1000(benchmark::State& state) {
    engine::LogCapture::SetEcho(false);
    engine::World world;
    world.MakeCurrent();
    for (int i = 0; i < 1000; ++i) {
        engine::SceneObject* o = world.CreateObject("Bob" + std::to_string(i));
        auto* t = engine::TweenPosition::Begin(o, 1 + (i % 7) * 0.1f, {float(i), 1, 0});
        t->style = engine::TweenStyle::PingPong;
        // The cast cycles through the enum values 0 to 5, so the methods share the objects almost
        // evenly.
        t->method = static_cast<engine::TweenMethod>(i % 6);
    }
    world.Step(1 / 60.f); // starts
    for (auto _ : state)
        world.Step(1 / 60.f);
    // Makes the reported rate tweens per second, not frames.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TweenFrame1000);

} // namespace
