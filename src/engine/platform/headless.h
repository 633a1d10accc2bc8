#pragma once
// Headless runtime: a world stepped with a fixed frame time, no window, no audio device, a temporary
// data folder, the captured log and recorded links. Tests and the scenario runner drive the game through it.
#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/platform/url_opener.h"

namespace engine {

struct HeadlessOptions {
    float frameTime = 1.0f / 60.0f;
    int screenWidth = 1280;
    int screenHeight = 720;
    /// Empty: a fresh temporary folder, removed again when the runtime ends.
    std::string dataFolder;
    bool echoLog = false;
    /// The wall clock the game reads starts here and moves on with each frame; unset: the system clock.
    std::optional<WallTime> now;
    /// Seeds every random stream (engine/core/random.h); unset: each stream's own start.
    std::optional<uint32_t> seed;
};

class HeadlessRuntime {
public:
    explicit HeadlessRuntime(HeadlessOptions opts = {});
    ~HeadlessRuntime();

    World& GetWorld() { return *m_World; }
    const HeadlessOptions& Options() const { return m_Options; }
    const std::string& DataFolderPath() const { return m_DataFolder; }
    /// Links the game asked to open while this runtime is current; nothing reaches a browser.
    RecordingUrlOpener& Links() { return m_Links; }

    void StepFrame();
    void StepFrames(int n);
    /// Steps until `cond` holds (checked after each frame); false when `maxFrames` ran out first.
    bool StepUntil(const std::function<bool()>& cond, int maxFrames);
    void StepSeconds(float seconds);

    // Injected input: screen pixels, origin bottom-left, y up. Takes effect on the next frame.
    void TouchDown(int finger, glm::vec2 pos);
    void TouchMove(int finger, glm::vec2 pos);
    void TouchUp(int finger, glm::vec2 pos);
    void PressKey(Key k);

private:
    HeadlessOptions m_Options;
    std::string m_DataFolder;
    bool m_OwnsDataFolder = false;
    RecordingUrlOpener m_Links;
    UrlOpener* m_LinksBefore = nullptr;
    std::unique_ptr<World> m_World;
};

} // namespace engine
