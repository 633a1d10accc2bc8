#pragma once
// The random-touch soak: the real play scene headless, entered through the title like a child would,
// then seeded random touches, drags, flicks, keys and button presses, with the house checks run
// every few hundred frames. The same seed replays the same session.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/headless.h"
#include "house_checks.h"

namespace kivo {

struct SoakOptions {
    uint32_t m_Seed = 1;
    int m_Frames = 5000;
    /// Frames between two checks; each check first lifts every finger.
    int m_CheckEvery = 300;
    /// Prints each gesture (for replaying a failure by hand).
    bool m_Trace = false;
    HouseCheckOptions m_Checks;
};

struct SoakResult {
    bool m_Ok = true;
    /// The frame of the failing check (or the last frame run).
    int m_Frame = 0;
    std::vector<SoakFault> m_Faults;
    /// What was done last before the failing check, newest last.
    std::vector<std::string> m_RecentGestures;
};

class SoakDriver {
public:
    /// Loads the play scene into `runtime`'s world.
    SoakDriver(engine::HeadlessRuntime& runtime, SoakOptions options);

    /// Runs until the frame budget is spent or a check fails.
    SoakResult Run();

private:
    struct Point {
        glm::vec2 m_Screen{0};
        std::string m_Name;
    };

    void Frames(int n);
    bool InHouse() const;
    /// Empty when the house is entered; else the step that got stuck.
    std::string EnterHouse();
    /// Which of the screens a child can meet are shown now, for a stuck report.
    std::string ShownScreens() const;
    void Gesture();
    void Tap(int finger, const Point& at, int holdFrames);
    void Drag(int finger, const Point& from, const Point& to, int frames, bool overlapNext);
    void MultiFingerDrag();
    void LiftAll();
    /// A finger not down now (every finger is lifted first when all five are).
    int FreeFinger();
    std::optional<std::vector<SoakFault>> Check();

    glm::vec2 OnScreen(glm::vec2 p) const;
    Point RandomScreenPoint();
    std::optional<Point> RandomProp();
    std::optional<Point> RandomButton();
    std::optional<Point> UiPoint(const std::string& path);
    std::optional<Point> WorldPoint(const std::string& path);
    Point Somewhere();

    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_Random); }
    float Float(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_Random); }
    bool Chance(float p) { return Float(0, 1) < p; }
    void Note(std::string gesture);

    engine::HeadlessRuntime& m_Runtime;
    SoakOptions m_Options;
    HouseChecks m_Checks;
    std::mt19937 m_Random;
    int m_Frame = 0;
    int m_NextCheck = 0;
    int m_WindowStart = 0;
    int m_NextEntry = 0;
    bool m_FingerDown[5] = {};
    glm::vec2 m_FingerAt[5] = {};
    std::vector<std::string> m_Recent;
};

} // namespace kivo
