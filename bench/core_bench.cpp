/*
 * Measures what one World::Step costs when many small pieces of work hang on it: component
 * updates, waiting routines, or an empty world as the baseline. Each case builds its world, makes
 * it current, then times nothing but the steps. The populated cases also take one untimed step
 * first, which keeps first-frame work out of the figures.
 */
#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace engine;

namespace {
class Ticker : public Component {
public:
    int ticks = 0;

protected:
    void Update() override { ++ticks; }
};
class Idle : public Component {};

// Per-component cost of the Update phase: 10,000 updating components, plus 10,000 that override no
// hook and must cost nothing.
void BM_UpdateDispatch10k(benchmark::State& state) {
    LogCapture::SetEcho(false);
    World w;
    w.MakeCurrent();
    for (int i = 0; i < 10000; ++i) {
        SceneObject* o = w.CreateObject("o");
        o->AddComponent<Ticker>();
        o->AddComponent<Idle>();
    }
    w.Step(1 / 60.f);
    for (auto _ : state) w.Step(1 / 60.f);
    // kIsRate divides by the elapsed seconds and kInvert flips the result, leaving seconds per
    // component: a 50 microsecond step gives 5e-9, printed as 5n. The Idle components are not
    // counted.
    state.counters["ns_per_component"] =
        benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateDispatch10k)->Unit(benchmark::kMicrosecond);

Routine Waiter() {
    for (;;) co_await NextFrame();
}
Routine SecondsWaiter() {
    for (;;) co_await WaitForSeconds(0.f);
}

template <Routine (*Make)()> void BM_Resume10kRoutines(benchmark::State& state) {
    LogCapture::SetEcho(false);
    World w;
    w.MakeCurrent();
    auto* host = w.CreateObject("host")->AddComponent<Idle>();
    // Each Make() call creates a separate coroutine, so 10,000 independent ones wait on one host.
    for (int i = 0; i < 10000; ++i) host->StartRoutine(Make());
    w.Step(1 / 60.f);
    for (auto _ : state) w.Step(1 / 60.f);
    state.counters["ns_per_resume"] =
        benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Resume10kRoutines<Waiter>)->Name("BM_Resume10kRoutines/NextFrame")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Resume10kRoutines<SecondsWaiter>)->Name("BM_Resume10kRoutines/Seconds")->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& state) {
    World w;
    w.MakeCurrent();
    for (auto _ : state) w.Step(1 / 60.f);
}
BENCHMARK(BM_EmptyFrame);
} // namespace
