#pragma once
#include <cstdint>

namespace engine {

/// Clock values of the current frame; read them through Time::.
struct TimeState {
    double time = 0;          // game time since the scene started (scaled)
    double unscaledTime = 0;  // real time since the scene started
    double realtime = 0;      // real time since the program started
    float deltaTime = 0;      // this frame's scaled step (the fixed step inside FixedUpdate)
    float unscaledDeltaTime = 0;
    float frameDeltaTime = 0; // this frame's scaled step, also inside FixedUpdate
    float timeScale = 1;
    double fixedTime = 0;
    int64_t frameCount = 0;
    bool inFixedStep = false;
};

/// Fixed physics step in seconds (50 Hz).
inline constexpr float kFixedDeltaTime = 0.02f;
/// Longest frame step the game time takes, so a stall does not teleport everything.
inline constexpr float kMaximumDeltaTime = 1.0f / 3.0f;
/// Fixed steps per frame at the most; beyond that game time catches up slowly.
inline constexpr int kMaxFixedStepsPerFrame = 8;

class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static double Now();             // game time
    static double UnscaledNow();
    static double Realtime();
    static float TimeScale();
    static void SetTimeScale(float s);
    static int64_t FrameCount();
    static float FixedDeltaTime() { return kFixedDeltaTime; }
};

} // namespace engine
