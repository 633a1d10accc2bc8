/*
 * Runs coroutines as routines on a Host component in a headless world and checks at which frame
 * each wait lets them go on. A test starts a routine, steps the world with Frames(n), then reads
 * what the routine wrote through pointers to the test's locals. A frame is 1/60 s here, so
 * expected values are counts of such steps. StartRoutine runs the body at once up to its first
 * wait, before any frame passes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "support/headless_fixture.h"

using namespace engine;

namespace {
class Host : public Component {};

Routine WaitHalf(double* resumedAt, int64_t* frame) {
    co_await WaitForSeconds(0.5f);
    *resumedAt = Time::Now();
    *frame = Time::FrameCount();
}

// Has no end of its own, so the count stands still once the routine is stopped. The start gives 1
// and k further frames give 1 + k.
Routine Counter(int* n) {
    for (;;) {
        ++*n;
        co_await NextFrame();
    }
}

Routine Child(std::vector<int>* log) {
    log->push_back(1);
    co_await WaitForSeconds(0.1f);
    log->push_back(2);
}

Routine Parent(std::vector<int>* log) {
    log->push_back(0);
    co_await Child(log);
    log->push_back(3);
}

using RoutineTest = HeadlessTest;
} // namespace

TEST_F(RoutineTest, WaitResumesOnFirstFrameAtOrAfterItsTime) {
    auto* h = W().CreateObject("A")->AddComponent<Host>();
    double at = -1;
    int64_t frame = -1;
    Frames(1); // start at t = 1/60
    // The wait begins at 1/60 s and ends at 1/60 + 30/60 = 31/60 s. After 29 more frames only
    // 29/60 = 0.4833 s of it have passed.
    h->StartRoutine(WaitHalf(&at, &frame));
    Frames(29);
    EXPECT_LT(at, 0) << "t = 0.4833 is not there yet";
    Frames(1);
    EXPECT_NEAR(at, 31.0 / 60.0, 1e-6);
    EXPECT_EQ(frame, 31);
}

TEST_F(RoutineTest, StopsWithItsObject) {
    SceneObject* o = W().CreateObject("A");
    auto* h = o->AddComponent<Host>();
    int n = 0;
    h->StartRoutine(Counter(&n));
    EXPECT_EQ(n, 1) << "runs at once up to its first wait";
    Frames(3);
    EXPECT_EQ(n, 4);
    o->SetActive(false);
    Frames(3);
    o->SetActive(true);
    Frames(3);
    EXPECT_EQ(n, 4) << "deactivation stops it for good";

    int m = 0;
    h->StartRoutine(Counter(&m));
    // The object outlives this call for a moment: the start gives m = 1, and one more step in the
    // next frame gives 2.
    Destroy(o);
    Frames(3);
    EXPECT_EQ(m, 2) << "runs this frame, gone with the object";
    EXPECT_EQ(W().RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, StopRoutineAndStopAll) {
    auto* h = W().CreateObject("A")->AddComponent<Host>();
    int a = 0, b = 0;
    RoutineId ra = h->StartRoutine(Counter(&a));
    h->StartRoutine(Counter(&b));
    Frames(1);
    h->StopRoutine(ra);
    Frames(2);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 4);
    h->StopAllRoutines();
    Frames(2);
    EXPECT_EQ(b, 4);
}

TEST_F(RoutineTest, AwaitingAnotherRoutineResumesWhenItEnds) {
    auto* h = W().CreateObject("A")->AddComponent<Host>();
    std::vector<int> log;
    h->StartRoutine(Parent(&log));
    EXPECT_EQ(log, (std::vector<int>{0, 1}));
    Frames(5);
    EXPECT_EQ(log, (std::vector<int>{0, 1})) << "0.1 s is reached on the sixth frame";
    // 6/60 = 0.1 s ends Child's wait, and Parent goes on in the same frame, so 2 and 3 arrive
    // together.
    Frames(1);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(RoutineTest, InvokeAndWaitUntil) {
    auto* h = W().CreateObject("A")->AddComponent<Host>();
    bool called = false;
    h->Invoke([&] { called = true; }, 0.25f);
    Frames(14);
    EXPECT_FALSE(called);
    Frames(1);
    EXPECT_TRUE(called);

    bool flag = false, passed = false;
    // Takes its pointers as parameters because those are copied into the coroutine frame. Captures
    // would stay in the lambda object and dangle if it died before the routine resumed.
    auto waiter = [](bool* f, bool* p) -> Routine {
        co_await WaitUntil([f] { return *f; });
        *p = true;
    };
    h->StartRoutine(waiter(&flag, &passed));
    Frames(3);
    EXPECT_FALSE(passed);
    flag = true;
    Frames(1);
    EXPECT_TRUE(passed);
}

TEST_F(RoutineTest, RealtimeWaitIgnoresTimeScale) {
    auto* h = W().CreateObject("A")->AddComponent<Host>();
    bool game = false, real = false;
    auto g = [](bool* b) -> Routine {
        co_await WaitForSeconds(0.1f);
        *b = true;
    };
    auto r = [](bool* b) -> Routine {
        co_await WaitForSecondsRealtime(0.1f);
        *b = true;
    };
    Time::SetTimeScale(0);
    h->StartRoutine(g(&game));
    h->StartRoutine(r(&real));
    Frames(10);
    EXPECT_FALSE(game);
    EXPECT_TRUE(real);
    Time::SetTimeScale(1);
}

TEST_F(RoutineTest, EndOfFrameAndFixedUpdateWaits) {
    auto* h = W().CreateObject("A")->AddComponent<Host>();
    int endFrame = -1;
    double fixedAt = -1;
    auto e = [](int* f) -> Routine {
        co_await WaitForEndOfFrame();
        *f = (int)Time::FrameCount();
    };
    auto fx = [](double* t) -> Routine {
        co_await WaitForFixedUpdate();
        *t = World::Current()->GetTime().fixedTime;
    };
    h->StartRoutine(e(&endFrame));
    h->StartRoutine(fx(&fixedAt));
    Frames(1);
    EXPECT_EQ(endFrame, 1);
    EXPECT_LT(fixedAt, 0) << "no fixed step in the first 1/60 s";
    // Fixed steps are 0.02 s apart: one frame reaches 0.0167 s, two reach 0.0333 s, which lets
    // exactly one step run.
    Frames(1);
    EXPECT_NEAR(fixedAt, 0.02, 1e-6);
}
