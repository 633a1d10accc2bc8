// The kivo executable: plays the game in a window, or runs it headless for scripted scenarios,
// state dumps and screenshots.
#include <SDL.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/clock.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/platform/deployment.h"
#include "engine/platform/headless.h"
#include "engine/platform/host_services.h"
#include "engine/platform/scenario.h"
#include "engine/platform/sdl_input.h"
#include "engine/platform/url_opener.h"
#include "engine/render/camera.h"
#include "engine/render/gfx.h"
#include "engine/render/render_module.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/state_dump.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/ui_module.h"

using namespace engine;
using nlohmann::json;

namespace {

// Set while the program's globals are initialised, before main runs, so the start-up times logged
// later include argument parsing and SDL's start. The steady clock does not jump when the system
// time is changed.
const auto g_ProcessStart = std::chrono::steady_clock::now();

double SecondsSinceStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_ProcessStart).count();
}

// What the command line asked for. An empty string, zero or an empty optional means "not given",
// and ParseArgs relies on that when it refuses headless options for a windowed run. The seed is
// optional because 0 is a valid seed.
struct Options {
    bool headless = false;
    std::string scene;
    std::string script;
    // Frames to run after the script, or on their own when there is no script.
    long frames = 0;
    std::string dumpState;
    std::string screenshot;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    std::string dataFolder;
    std::string settings;
    std::optional<WallTime> now;
    std::optional<uint32_t> seed;
    struct Recorded {
        std::string object, field;
    };
    std::vector<Recorded> records;
};

/// A whole number from lo to hi, digits only (no sign games, no "12abc").
template <class T> bool ParseWhole(const char* text, T lo, T hi, T& out) {
    const char* end = text + std::strlen(text);
    T v{};
    auto [p, ec] = std::from_chars(text, end, v);
    // Each test stops a different input: the error code an empty text or a number too big for T, p
    // != end any trailing characters, and the range the rest, such as -5 where lo is 0. The
    // caller's value is written only on success.
    if (ec != std::errc() || p != end || p == text || v < lo || v > hi) return false;
    out = v;
    return true;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: kivo [--scene NAME] [--fullscreen] [--size WxH] [--server URL]\n"
                 "       kivo --headless [--scene NAME] [--script FILE] [--frames N]\n"
                 "            [--dump-state OUT.json] [--screenshot OUT.png] [--size WxH] [--data DIR]\n"
                 "            [--settings FILE.json] [--now 2026-12-24T10:00:00Z] [--seed N]\n"
                 "            [--record PATH:FIELD]... [--server URL]\n");
}

std::optional<Options> ParseArgs(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument as the option's value and moves i past it, so the loop does
        // not read it as an option. With nothing left it returns null, the && in the chain fails,
        // and control falls through to the last else, which prints the usage and gives up.
        auto next = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kivo: %s needs %s\n", a.c_str(), what);
                return nullptr;
            }
            return argv[++i];
        };
        const char* v = nullptr;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--scene" && (v = next("a scene name")))
            o.scene = v;
        else if (a == "--script" && (v = next("a script file")))
            o.script = v;
        else if (a == "--frames" && (v = next("a frame count"))) {
            if (!ParseWhole(v, 0L, kMaxScenarioFrames, o.frames)) {
                std::fprintf(stderr, "kivo: --frames takes a whole number from 0 to %ld\n",
                             kMaxScenarioFrames);
                return std::nullopt;
            }
        } else if (a == "--settings" && (v = next("a settings file")))
            o.settings = v;
        else if (a == "--now" && (v = next("a UTC time"))) {
            o.now = ParseUtcTime(v);
            if (!o.now) {
                std::fprintf(stderr, "kivo: --now takes a UTC time such as 2026-12-24T10:00:00Z, got %s\n",
                             v);
                return std::nullopt;
            }
        } else if (a == "--seed" && (v = next("a number"))) {
            uint32_t seed = 0;
            // For an unsigned type from_chars accepts no minus sign, so "-1" is refused and does
            // not wrap round to a huge seed.
            if (!ParseWhole(v, uint32_t(0), UINT32_MAX, seed)) {
                std::fprintf(stderr, "kivo: --seed takes a whole number from 0 to %u\n", UINT32_MAX);
                return std::nullopt;
            }
            o.seed = seed;
        } else if (a == "--record" && (v = next("PATH:FIELD"))) {
            // Object paths hold no ':'; the last one splits path from field.
            std::string_view pf = v;
            const size_t colon = pf.rfind(':');
            // Both halves must be non-empty. In House/Ball:position.y the colon is at index 10,
            // which gives the path House/Ball and the field position.y; "House/Ball:" and
            // ":position.y" are refused.
            if (colon == std::string_view::npos || colon == 0 || colon + 1 == pf.size()) {
                std::fprintf(stderr, "kivo: --record takes PATH:FIELD, e.g. House/Ball:position.y\n");
                return std::nullopt;
            }
            o.records.push_back({std::string(pf.substr(0, colon)), std::string(pf.substr(colon + 1))});
        } else if (a == "--server" && (v = next("a URL"))) {
            // Applied at once and not kept in Options, so the server is already set when either
            // kind of run begins.
            if (auto err = SetServerBase(v)) {
                std::fprintf(stderr, "kivo: --server: %s\n", err->c_str());
                return std::nullopt;
            }
        } else if (a == "--dump-state" && (v = next("an output file")))
            o.dumpState = v;
        else if (a == "--screenshot" && (v = next("an output file")))
            o.screenshot = v;
        else if (a == "--data" && (v = next("a folder")))
            o.dataFolder = v;
        else if (a == "--size" && (v = next("WxH"))) {
            if (std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width < 64 || o.height < 64) {
                std::fprintf(stderr, "kivo: --size takes WxH, e.g. 1280x720\n");
                return std::nullopt;
            }
        } else if (a == "--help" || a == "-h") {
            // Ends the process here with success, so the arguments after it are not looked at.
            Usage();
            std::exit(0);
        } else {
            if (!v) std::fprintf(stderr, "kivo: unknown or incomplete option %s\n", a.c_str());
            Usage();
            return std::nullopt;
        }
    }
    // Checked after the loop, so --headless may come before or after the options that need it.
    // --frames 0 passes in a window because it equals the default.
    if (!o.headless && (!o.script.empty() || !o.dumpState.empty() || !o.screenshot.empty() || o.frames ||
                        !o.settings.empty() || o.now || o.seed || !o.records.empty())) {
        std::fprintf(stderr,
                     "kivo: --script, --frames, --dump-state, --screenshot, --settings, --now, --seed and "
                     "--record need --headless\n");
        return std::nullopt;
    }
    return o;
}

/// Loads the named scene (a build-list name, or a path to a scene file), or the first of the build list.
bool LoadStartScene(World& w, const std::string& name) {
    SceneManager& sm = SceneManager::Of(w);
    // The suffix is five characters long, so a bare ".json" has no file name and is tried as a
    // build-list name.
    if (name.size() > 5 && name.ends_with(".json")) return SceneLoader::LoadFile(w, name).Ok();
    if (!name.empty()) return sm.LoadSceneNow(name);
    // This path has no result to check, so it reports success; the other two return whether the
    // load worked.
    sm.LoadScene(0);
    return true;
}

// Runs without a window: settings, device, scene, one frame, the script, the extra frames, then
// the dump and the screenshot. Returns 0, the code the game quit with, or 1 for a failure. The
// settings come before the scene, and the outputs last so that they show the final state.
int RunHeadless(const Options& o) {
    HeadlessOptions ho;
    ho.screenWidth = o.width;
    ho.screenHeight = o.height;
    ho.dataFolder = o.dataFolder;
    ho.echoLog = true;
    ho.now = o.now;
    ho.seed = o.seed;
    HeadlessRuntime rt(ho);
    World& w = rt.GetWorld();
    if (!o.settings.empty()) {
        // Before the scene loads, so its components read the seeded values from their first frame.
        if (auto err = SeedSettingsFile(o.settings)) {
            std::fprintf(stderr, "kivo: %s\n", err->c_str());
            return 1;
        }
    }
    AudioModule::Of(w); // the null device keeps every clock

    // A script may name its start scene and settings; the command line's own say wins.
    json script;
    // Stays at its defaults when there is no script or it cannot be parsed. The script is read
    // here just for its start scene and settings; RunFile gets the path again later to run it.
    ScenarioStart start;
    if (!o.script.empty()) {
        std::ifstream in(o.script, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (in && ReadJson(text.str(), script, error)) {
            if (auto err = ReadScenarioStart(script, start)) {
                std::fprintf(stderr, "kivo: script %s: %s\n", o.script.c_str(), err->c_str());
                return 1;
            }
            if (auto err = SeedSettings(start.settings, "script " + o.script + " \"settings\"")) {
                std::fprintf(stderr, "kivo: %s\n", err->c_str());
                return 1;
            }
        } // an unreadable script is reported by the runner, naming the file
    }
    // If neither names a scene this stays empty, and LoadStartScene takes the first of the build
    // list.
    const std::string sceneName = o.scene.empty() ? start.scene : o.scene;

    // Drawing headless is slow: no frame is drawn unless a screenshot is asked for, but the device is
    // there from the start, so pictures the game takes itself (the photo corner's camera) come out.
    std::unique_ptr<GfxDevice> gfx = GfxDevice::CreateHeadless(o.width, o.height);
    RenderModule& render = RenderModule::Of(w);
    render.SetPresentEachFrame(false);
    render.SetDrawEachFrame(false);
    render.SetDevice(gfx.get());

    // With both sources given the order is file, script, file: the script's values were laid over
    // the file's, and this puts the file's back on top. With only one source the first seeding
    // stands.
    if (!o.settings.empty() && !start.settings.empty()) {
        // Seeded again after the script's, so the command line's values win.
        if (auto err = SeedSettingsFile(o.settings)) {
            std::fprintf(stderr, "kivo: %s\n", err->c_str());
            return 1;
        }
    }
    if (!LoadStartScene(w, sceneName)) {
        std::fprintf(stderr, "kivo: scene \"%s\" could not be loaded (see the log above)\n",
                     sceneName.c_str());
        return 1;
    }
    // Runs before the script and outside the --frames count, so even a run with neither has
    // stepped once before its state is dumped.
    rt.StepFrame();

    ScenarioHost host = MainCameraHost(render);
    // An empty string means success and anything else is the error text. The --screenshot option
    // calls this same function at the end.
    host.screenshot = [&](const std::string& path) -> std::string {
        return render.Screenshot(path) ? "" : "could not write the screenshot " + path;
    };

    int status = 0;
    ScenarioRunner runner(rt, host);
    // Registered before the script and the extra frames, so the runner knows every field before it
    // steps anything.
    for (const auto& rec : o.records)
        runner.AddRecord(rec.object, rec.field);
    if (!o.script.empty()) {
        ScenarioResult r = runner.RunFile(o.script);
        if (!r.ok) {
            std::fprintf(stderr, "kivo: %s\n", r.error.c_str());
            status = 1;
        }
    }
    // Skipped after a failed script, which leaves the world as the failure left it for the dump
    // below.
    if (status == 0) runner.RunFrames(o.frames);
    // Leaving on the game's own request (Disagree on the consent screen) ends with its code.
    if (status == 0 && QuitRequested()) status = *QuitRequested();

    // Written whatever the status is, so a failed script still leaves a state to look at.
    if (!o.dumpState.empty()) {
        std::ofstream out(o.dumpState);
        json state = DumpState(w);
        state["records"] = runner.Records();
        out << state.dump(1) << "\n";
        // One test after writing also covers a file that never opened, since its stream is already
        // in the failed state.
        if (!out) {
            std::fprintf(stderr, "kivo: could not write %s\n", o.dumpState.c_str());
            // Keeps an earlier code, such as the game's own quit code, and reports 1 only if all
            // was well until now.
            status = status ? status : 1;
        }
    }
    if (!o.screenshot.empty()) {
        std::string err = host.screenshot(o.screenshot);
        if (!err.empty()) {
            std::fprintf(stderr, "kivo: %s\n", err.c_str());
            status = status ? status : 1;
        }
    }
    return status;
}

// Plays in a window until the player or the game ends it. Returns 2 when there is no display or
// window, 1 when the start scene does not load, the game's code when it asks to quit, and
// otherwise 0.
int RunWindowed(const Options& o) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "kivo: no display available (%s); use --headless for scripted runs\n",
                     SDL_GetError());
        return 2;
    }
    // Started apart from video and without checking the result, so a machine with no sound device
    // still gets a window.
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    SDL_Window* win = SDL_CreateWindow(
        "Kivo House", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!win) {
        std::fprintf(stderr, "kivo: no window could be opened (%s); use --headless for scripted runs\n",
                     SDL_GetError());
        SDL_Quit();
        return 2;
    }
    int status = 0;
    {
        // The device and the link opener are declared before the world, so they are destroyed
        // after it and the pointers given out stay valid while it is torn down. The enclosing
        // block ends before the window is destroyed and SDL shuts down, because the device draws
        // to that window.
        auto gfx = GfxDevice::CreateWindowed(win, true);
        DesktopUrlOpener links; // a player is at the window: links go to the browser
        // The previous opener is kept because links is a local: it has to be put back before this
        // block ends, or the global pointer would dangle.
        UrlOpener* linksBefore = SetUrlOpener(&links);
        World w;
        w.MakeCurrent();
        w.AddModule<AudioModule>(false);
        RenderModule& render = RenderModule::Of(w);
        render.SetDevice(gfx.get());
        SdlInput input;
        SDL_StartTextInput();
        // The output size in pixels, which on a high-DPI display can be larger than the width and
        // height the window was opened with.
        glm::ivec2 size = gfx->OutputSize();
        input.SetScreenSize(w, size.x, size.y);

        if (!LoadStartScene(w, o.scene)) {
            std::fprintf(stderr, "kivo: scene \"%s\" could not be loaded (see the log above)\n",
                         o.scene.c_str());
            // The loop below then never starts, but the settings are still saved and everything is
            // closed in the usual order.
            status = 1;
        }
        bool fullscreen = o.fullscreen;
        bool loggedFirstFrame = false, loggedGame = false;
        // Read after LoadStartScene returns, so the time spent in that call is not counted in the
        // first frame's dt.
        Uint64 last = SDL_GetPerformanceCounter();
        const double freq = (double)SDL_GetPerformanceFrequency();
        for (bool running = status == 0; running;) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                // Text entry, Backspace and the wheel go to the UI first.
                if (UIModule::Of(w).HandleSdlEvent(e)) continue;
                // Only marks the end: the remaining events are still handled and the world takes
                // one more step before the loop stops. Events the UI has taken never get this far,
                // nor to the F11 test.
                if (!input.Handle(e, w)) running = false;
                // Holding the key down sends repeated key-down events, and without the repeat test
                // each would flip the mode again.
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                    fullscreen = !fullscreen;
                    SDL_SetWindowFullscreen(win, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                }
            }
            // Read again every frame, after the events and before the step, so a resize or a
            // switch to full screen is already known to the frame that follows.
            glm::ivec2 out = gfx->OutputSize();
            input.SetScreenSize(w, out.x, out.y);
            Uint64 now = SDL_GetPerformanceCounter();
            // The divisor is a double, so this is not a whole-number division: at 10,000,000 ticks
            // a second, 166,667 ticks give about 0.0167 s.
            float dt = (float)((now - last) / freq);
            last = now;
            w.Step(dt);
            // Asked after the step, so a frame in which the game decides to quit is finished
            // first. The code becomes the exit status.
            if (auto quit = QuitRequested()) {
                running = false;
                status = *quit;
            }
            // Start-up milestones, for the speed notes: the first drawn frame and the house scene's.
            if (!loggedFirstFrame) {
                loggedFirstFrame = true;
                Log("startup: first frame drawn at " + std::to_string(SecondsSinceStart()) + " s");
            }
            if (!loggedGame && SceneManager::Of(w).ActiveSceneName() == "Game") {
                loggedGame = true;
                Log("startup: first frame of Game at " + std::to_string(SecondsSinceStart()) + " s");
            }
        }
        // Reached however the loop ended, and while the world still exists.
        SettingsStore::Instance().Save();
        SettingsStore::Instance().Flush();
        SetUrlOpener(linksBefore);
    }
    SDL_DestroyWindow(win);
    SDL_Quit();
    return status;
}

} // namespace

// Bad arguments end with 2, the same code as a missing display; otherwise the chosen run's status
// is the exit code.
int main(int argc, char** argv) {
    auto opts = ParseArgs(argc, argv);
    if (!opts) return 2;
    if (opts->headless) {
        // Never touch a display or an audio device.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        // The final 0 leaves a driver already named in the environment as it is. Both variables
        // must be set before SDL starts, since it reads them when it picks its drivers.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        return RunHeadless(*opts);
    }
    return RunWindowed(*opts);
}
