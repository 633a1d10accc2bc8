/*
 * Runs a world without a window by calling its step with a fixed frame time. The constructor
 * points process-wide state (log, quit request, clock, random streams, data folder, link opener,
 * settings) at this run before it creates the world, and the destructor takes the world down first
 * and then undoes much of that. Injected touches and keys only queue up in the world's input, so a
 * frame has to be stepped before they count.
 */
#include "engine/platform/headless.h"

#include <cstdlib>
#include <filesystem>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/host_services.h"
#include "engine/platform/user_files.h"
#include "engine/settings/settings_store.h"

namespace engine {
namespace fs = std::filesystem;

HeadlessRuntime::HeadlessRuntime(HeadlessOptions opts) : m_Options(std::move(opts)) {
    LogCapture::SetEcho(m_Options.echoLog);
    LogCapture::Clear();
    ClearQuitRequest(); // a quit asked for by an earlier run does not end this one
    if (m_Options.now) PinWallClock(*m_Options.now);
    if (m_Options.seed) SeedRandomStreams(*m_Options.seed);
    if (m_Options.dataFolder.empty()) {
        std::string templ = (fs::temp_directory_path() / "kivo-data-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, so it needs the string's own writable
        // buffer. Only a folder made here is marked as owned and deleted later.
        if (char* d = mkdtemp(templ.data())) {
            m_DataFolder = d;
            m_OwnsDataFolder = true;
        }
    } else {
        m_DataFolder = m_Options.dataFolder;
    }
    SetDataFolder(m_DataFolder);
    m_LinksBefore = SetUrlOpener(&m_Links);
    SettingsStore::Instance().Open((fs::path(m_DataFolder) / "settings.json").string());
    m_World = std::make_unique<World>();
    m_World->MakeCurrent();
    // Sound clocks run from the first frame, so start times in tests read true.
    AudioModule::Of(*m_World);
    auto& in = m_World->GetInput();
    in.screenWidth = m_Options.screenWidth;
    in.screenHeight = m_Options.screenHeight;
}

HeadlessRuntime::~HeadlessRuntime() {
    m_World.reset();
    SettingsStore::Instance().Flush(); // before the data folder may go
    ClearQuitRequest();
    if (m_Options.now) UnpinWallClock();
    if (m_Options.seed) UnseedRandomStreams();
    // An opener that somebody else installed in the meantime stays in place.
    if (&CurrentUrlOpener() == &m_Links) SetUrlOpener(m_LinksBefore);
    if (m_OwnsDataFolder) {
        // With an error code, a folder that cannot be deleted does not throw out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(m_DataFolder, ec);
    }
}

void HeadlessRuntime::StepFrame() {
    // The world steps before the clock moves, so the first frame reads exactly the pinned start
    // time.
    m_World->Step(m_Options.frameTime);
    AdvanceWallClock(m_Options.frameTime);
}

void HeadlessRuntime::StepFrames(int n) {
    for (int i = 0; i < n; ++i)
        StepFrame();
}

// A condition that already holds still costs one frame, and with maxFrames 0 it is not even asked.
bool HeadlessRuntime::StepUntil(const std::function<bool()>& cond, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        StepFrame();
        if (cond()) return true;
    }
    return false;
}

void HeadlessRuntime::StepSeconds(float seconds) {
    // Round to whole frames; a little slack so 0.5 s at 60 fps is 30 frames, not 31.
    int frames = (int)(seconds / m_Options.frameTime + 0.5f);
    StepFrames(frames);
}

void HeadlessRuntime::TouchDown(int finger, glm::vec2 pos) {
    m_World->GetInput().tracker.Push({RawTouchEvent::Down, finger, pos});
}
void HeadlessRuntime::TouchMove(int finger, glm::vec2 pos) {
    m_World->GetInput().tracker.Push({RawTouchEvent::Move, finger, pos});
}
void HeadlessRuntime::TouchUp(int finger, glm::vec2 pos) {
    m_World->GetInput().tracker.Push({RawTouchEvent::Up, finger, pos});
}
void HeadlessRuntime::PressKey(Key k) {
    m_World->GetInput().pendingKeys.push_back(k);
}

} // namespace engine
