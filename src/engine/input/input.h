#pragma once
// The touch list and the other per-frame input the game reads. Screen positions are pixels with the
// origin at the bottom-left corner and y up. Devices (SDL, tests) feed raw events into the
// TouchTracker; the world turns them into the frame's touch list at the start of each frame.
#include <glm/vec2.hpp>
#include <string_view>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0};
    glm::vec2 deltaPosition{0};
};

enum class Key { Escape, Back, F1, F2, F3, F11, Space, Enter, Count };

/// One raw event from a device, in screen pixels (bottom-left origin).
struct RawTouchEvent {
    enum Type { Down, Move, Up, Cancel } type;
    int fingerId;
    glm::vec2 position;
};

/// Frame-to-frame touch bookkeeping: phases Began, Moved/Stationary, Ended; a finger that goes down
/// and up within one frame still shows Began then Ended on the next frame.
class TouchTracker {
public:
    void Push(const RawTouchEvent& e) { m_Pending.push_back(e); }
    /// Builds this frame's touch list from the events since the last call.
    void BeginFrame(std::vector<Touch>& out);
    void Reset();
    bool AnyDown() const { return !m_Fingers.empty(); }

private:
    struct Finger {
        int id;
        glm::vec2 pos, lastPos;
        bool began, ended, canceled, moved;
    };
    std::vector<RawTouchEvent> m_Pending;
    std::vector<Finger> m_Fingers;
};

struct InputState {
    std::vector<Touch> touches;
    glm::vec2 pointer{0};      // pointer position in pixels
    glm::vec2 lastPointer{0};
    bool pointerDown = false;  // primary button or finger 0 held
    float mouseX = 0;          // "Mouse X": horizontal pointer movement this frame, scaled
    bool keyDown[(int)Key::Count] = {};   // went down this frame
    bool keyHeld[(int)Key::Count] = {};
    int screenWidth = 1280;
    int screenHeight = 720;
    TouchTracker tracker;
    std::vector<Key> pendingKeys;
    /// Set by the UI layer: which fingers/pointer are over a UI element this frame.
    bool pointerOverUI = false;
    std::vector<int> fingersOverUI;
};

/// Pixels of pointer movement that make one unit of the "Mouse X" axis. Chosen so that a brisk
/// swipe across a quarter of a 1280 px screen in a frame reads about 3, as the glide thresholds
/// expect from a finger.
inline constexpr float kMouseAxisPixelsPerUnit = 20.0f;

class Input {
public:
    static int TouchCount();
    static const Touch& GetTouch(int i);
    static const std::vector<Touch>& Touches();
    static glm::vec2 PointerPosition();
    static bool PointerDown();
    /// "Mouse X" is the only axis; any other name reads 0.
    static float GetAxis(std::string_view name);
    static bool GetKeyDown(Key k);
    static bool GetKey(Key k);
    static int ScreenWidth();
    static int ScreenHeight();
    /// True when the pointer (fingerId < 0) or that finger is over a UI element this frame.
    static bool IsPointerOverUI(int fingerId = -1);
    static InputState& State();
};

} // namespace engine
