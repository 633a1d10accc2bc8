#include "soak_driver.h"

#include <algorithm>
#include <array>
#include <glm/common.hpp>
#include <iterator>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/render/render_module.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/rect_transform.h"
#include "game/core/app.h"
#include "game/interaction/interactable_object.h"

// Every random draw is its own statement: the order in which a call's arguments are evaluated is
// the compiler's choice, and a seed must replay the same session from every build.

namespace kivo {
namespace {

constexpr int kFingers = 5;
/// Seconds the title and the floor choice get to show before a step counts as stuck; their tweens
/// take well under one.
constexpr float kScreenChangeSeconds = 3;
/// Taps on the title's Play, Back and floor entry before the way into the house counts as stuck.
constexpr int kEntryTaps = 6;
/// Frames after a tap on the title before looking again (its tweens take about half a second).
constexpr int kAnswerFrames = 45;
/// Gestures remembered for the failure report.
constexpr size_t kRecentGestures = 12;

/// The floor entries of the title's floor choice, left and right side of each floor.
constexpr const char* kEntries[] = {"Floor1", "Floor1a", "Floor2", "Floor2a",
                                    "Floor3", "Floor3a", "Floor4", "Floor4a"};

/// Everything a finger can press that is not a prop: screen buttons, then buttons in the world.
constexpr const char* kUiButtons[] = {"House/App/GUI/Home",
                                      "House/App/GUI/Up/Up",
                                      "House/App/GUI/Down/Down",
                                      "House/App/GUI/Selection/Button",
                                      "Menu/GUI/Play",
                                      "Menu/GUI/Back",
                                      "Menu/GUI/Reload",
                                      "Menu/GUI/GrownUps",
                                      "Menu/GUI/MoreApps",
                                      "ParentalGate/Panel/Back",
                                      "ParentalGate/Panel/1",
                                      "ParentalGate/Panel/5",
                                      "ParentalGate/Panel/9",
                                      "ParentalGate/Panel/BackgroundBack",
                                      "RateAndReview/Canvas/Rate step 1/YesButton",
                                      "RateAndReview/Canvas/Rate step 1/NoButton",
                                      "Menu/GUI/Levels/Floor2"};
constexpr const char* kCabinButtons[] = {
    "House/Elevator/CabinRail/Cabin/Button0", "House/Elevator/CabinRail/Cabin/Button1",
    "House/Elevator/CabinRail/Cabin/Button2", "House/Elevator/CabinRail/Cabin/Button3"};

/// Frames after the last finger lifts before the props are looked at: the release reaches the props
/// in the first, their falls begin in the second.
constexpr int kSettleFrames = 2;
/// Frames of a quiet window (no finger down) in which no log line may repeat.
constexpr int kQuietFrames = 30;

void Append(std::vector<SoakFault>& to, std::vector<SoakFault> more) {
    for (SoakFault& f : more) {
        const bool known = std::any_of(to.begin(), to.end(), [&](const SoakFault& t) {
            return t.m_Object == f.m_Object && t.m_What == f.m_What;
        });
        if (!known) to.push_back(std::move(f));
    }
}

std::string At(glm::vec2 p) {
    return "(" + std::to_string(int(p.x)) + ", " + std::to_string(int(p.y)) + ")";
}

} // namespace

SoakDriver::SoakDriver(engine::HeadlessRuntime& runtime, SoakOptions options)
    : m_Runtime(runtime), m_Options(std::move(options)), m_Checks(runtime.GetWorld(), m_Options.m_Checks),
      m_Random(m_Options.m_Seed) {
    m_NextEntry = int(m_Options.m_Seed % std::size(kEntries));
}

void SoakDriver::Frames(int n) {
    m_Runtime.StepFrames(n);
    m_Frame += n;
}

bool SoakDriver::InHouse() const {
    const engine::SceneObject* house = m_Runtime.GetWorld().Find("House");
    return house && house->ActiveInHierarchy();
}

void SoakDriver::Note(std::string gesture) {
    if (m_Options.m_Trace) engine::Log("soak " + std::to_string(m_Frame) + ": " + gesture);
    m_Recent.push_back(std::to_string(m_Frame) + " " + std::move(gesture));
    if (m_Recent.size() > kRecentGestures) m_Recent.erase(m_Recent.begin());
}

std::optional<SoakDriver::Point> SoakDriver::UiPoint(const std::string& path) {
    engine::SceneObject* o = m_Runtime.GetWorld().Find(path);
    if (!o || !o->ActiveInHierarchy()) return std::nullopt;
    engine::RectTransform* rt = engine::RectTransform::Of(o);
    if (!rt) return std::nullopt;
    const engine::Rect r = rt->ScreenRect();
    return Point{{r.x + r.width / 2, r.y + r.height / 2}, path};
}

std::optional<SoakDriver::Point> SoakDriver::WorldPoint(const std::string& path) {
    engine::SceneObject* o = m_Runtime.GetWorld().Find(path);
    if (!o || !o->ActiveInHierarchy()) return std::nullopt;
    engine::Camera* cam = engine::RenderModule::Of(m_Runtime.GetWorld()).MainCamera();
    if (!cam) return std::nullopt;
    const glm::vec3 s = cam->WorldToScreenPoint(o->Position());
    const auto& opt = m_Runtime.Options();
    if (s.x < 0 || s.y < 0 || s.x >= float(opt.screenWidth) || s.y >= float(opt.screenHeight))
        return std::nullopt;
    return Point{{s.x, s.y}, path};
}

glm::vec2 SoakDriver::OnScreen(glm::vec2 p) const {
    // A finger never reports a point off the glass.
    const auto& opt = m_Runtime.Options();
    return glm::clamp(p, glm::vec2(0), glm::vec2(float(opt.screenWidth - 1), float(opt.screenHeight - 1)));
}

SoakDriver::Point SoakDriver::RandomScreenPoint() {
    const auto& opt = m_Runtime.Options();
    // Now and then right on an edge, where the edge scroll and the clamps live.
    const float x = Chance(0.1f) ? (Chance(0.5f) ? 0.0f : float(opt.screenWidth - 1))
                                 : Float(0, float(opt.screenWidth - 1));
    const float y = Chance(0.1f) ? (Chance(0.5f) ? 0.0f : float(opt.screenHeight - 1))
                                 : Float(0, float(opt.screenHeight - 1));
    return Point{{x, y}, "screen"};
}

std::optional<SoakDriver::Point> SoakDriver::RandomProp() {
    std::vector<std::string> paths;
    engine::World& w = m_Runtime.GetWorld();
    for (int i = 0; i < w.RootCount(); ++i)
        for (InteractableObject* io : w.Root(i)->GetComponentsInChildren<InteractableObject>(false))
            paths.push_back(io->Owner()->Path());
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    if (paths.empty()) return std::nullopt;
    // A few tries: some props are off screen.
    for (int tries = 0; tries < 4; ++tries)
        if (auto p = WorldPoint(paths[size_t(Int(0, int(paths.size()) - 1))])) return p;
    return std::nullopt;
}

std::optional<SoakDriver::Point> SoakDriver::RandomButton() {
    if (Chance(0.3f)) return WorldPoint(kCabinButtons[size_t(Int(0, int(std::size(kCabinButtons)) - 1))]);
    return UiPoint(kUiButtons[size_t(Int(0, int(std::size(kUiButtons)) - 1))]);
}

SoakDriver::Point SoakDriver::Somewhere() {
    const int kind = Int(0, 9);
    if (kind < 3)
        if (auto p = RandomProp()) return *p;
    if (kind < 5)
        if (auto p = RandomButton()) return *p;
    return RandomScreenPoint();
}

void SoakDriver::Tap(int finger, const Point& at, int holdFrames) {
    Note("tap finger " + std::to_string(finger) + " " + at.m_Name + " " + At(at.m_Screen) + " hold " +
         std::to_string(holdFrames));
    m_Runtime.TouchDown(finger, at.m_Screen);
    Frames(holdFrames);
    m_Runtime.TouchUp(finger, at.m_Screen);
    Frames(1);
}

void SoakDriver::Drag(int finger, const Point& from, const Point& to, int frames, bool keepDown) {
    Note("drag finger " + std::to_string(finger) + " " + from.m_Name + " " + At(from.m_Screen) + " -> " +
         to.m_Name + " " + At(to.m_Screen) + " in " + std::to_string(frames) +
         (keepDown ? " (kept down)" : ""));
    m_Runtime.TouchDown(finger, from.m_Screen);
    m_FingerDown[finger] = true;
    m_FingerAt[finger] = from.m_Screen;
    Frames(1);
    for (int i = 1; i <= frames; ++i) {
        const glm::vec2 p = from.m_Screen + (to.m_Screen - from.m_Screen) * (float(i) / float(frames));
        m_Runtime.TouchMove(finger, p);
        m_FingerAt[finger] = p;
        Frames(1);
    }
    if (keepDown) return;
    m_Runtime.TouchUp(finger, to.m_Screen);
    m_FingerDown[finger] = false;
    Frames(1);
}

void SoakDriver::MultiFingerDrag() {
    const int count = Int(2, kFingers);
    const int frames = Int(5, 40);
    std::vector<int> fingers;
    std::vector<Point> from, to;
    std::string text;
    for (int f = 0; f < kFingers && int(fingers.size()) < count; ++f) {
        if (m_FingerDown[f]) continue;
        fingers.push_back(f);
        from.push_back(Somewhere());
        to.push_back(Somewhere());
        text += " " + std::to_string(f) + " " + from.back().m_Name + " " + At(from.back().m_Screen) + "->" +
                to.back().m_Name + " " + At(to.back().m_Screen);
    }
    Note("multi " + std::to_string(fingers.size()) + " fingers in " + std::to_string(frames) + ":" + text);
    // The fingers land one frame apart, as real hands do, and lift in a random order.
    for (size_t i = 0; i < fingers.size(); ++i) {
        m_Runtime.TouchDown(fingers[i], from[i].m_Screen);
        m_FingerDown[fingers[i]] = true;
        m_FingerAt[fingers[i]] = from[i].m_Screen;
        Frames(1);
    }
    for (int step = 1; step <= frames; ++step) {
        for (size_t i = 0; i < fingers.size(); ++i) {
            const glm::vec2 p =
                from[i].m_Screen + (to[i].m_Screen - from[i].m_Screen) * (float(step) / float(frames));
            m_Runtime.TouchMove(fingers[i], p);
            m_FingerAt[fingers[i]] = p;
        }
        Frames(1);
    }
    std::shuffle(fingers.begin(), fingers.end(), m_Random);
    for (int f : fingers) {
        m_Runtime.TouchUp(f, m_FingerAt[f]);
        m_FingerDown[f] = false;
        Frames(Int(0, 2));
    }
    Frames(1);
}

void SoakDriver::LiftAll() {
    bool any = false;
    for (int f = 0; f < kFingers; ++f) {
        if (!m_FingerDown[f]) continue;
        m_Runtime.TouchUp(f, m_FingerAt[f]);
        m_FingerDown[f] = false;
        any = true;
    }
    if (any) Frames(1);
}

std::string SoakDriver::ShownScreens() const {
    std::string out;
    for (const char* path : {"House", "Menu", "Menu/GUI/Play", "Menu/GUI/Levels", "Menu/GUI/Back",
                             "Fader/Image", "ParentalGate/Panel", "RateAndReview/Canvas/Rate step 1"}) {
        const engine::SceneObject* o = m_Runtime.GetWorld().Find(path);
        out += std::string(out.empty() ? "" : ", ") + path +
               (o && o->ActiveInHierarchy() ? " shown" : " hidden");
    }
    return out;
}

std::string SoakDriver::EnterHouse() {
    const std::string entry = kEntries[size_t(m_NextEntry)];
    m_NextEntry = (m_NextEntry + 1) % int(std::size(kEntries));
    Note("enter the house by " + entry);
    LiftAll();
    const int budget = int(kScreenChangeSeconds / m_Runtime.Options().frameTime);
    engine::World& w = m_Runtime.GetWorld();
    auto waitFor = [&](const std::string& path) {
        for (int i = 0; i < budget; ++i) {
            const engine::SceneObject* o = w.Find(path);
            if (o && o->ActiveInHierarchy()) return true;
            Frames(1);
        }
        return false;
    };
    auto shown = [&](const std::string& path) {
        const engine::SceneObject* o = w.Find(path);
        return o && o->ActiveInHierarchy();
    };
    const std::string choice = "Menu/GUI/Levels/" + entry;
    // Back from the house the floor choice is still up; now and then its Back button goes to the
    // title first. A tap while a fade still runs may go unheard, and Reload (pressed by an earlier
    // random tap) brings a fresh title: like a child, look again and tap what is there.
    bool backTried = false;
    for (int tap = 0; tap < kEntryTaps; ++tap) {
        int waited = 0;
        while (waited++ < budget && !shown("House") && !shown("Menu/GUI/Play") && !shown(choice))
            Frames(1);
        if (shown("House")) return "";
        Frames(Int(15, 40)); // the buttons scale and slide in
        if (shown("RateAndReview/Canvas/Rate step 1")) {
            // After ten minutes the "do you like it?" prompt covers the title: answer it, as a child
            // would, before looking for the floor choice.
            if (auto no = UiPoint("RateAndReview/Canvas/Rate step 1/NoButton")) Tap(0, *no, 2);
        } else if (shown(choice) && !backTried && Chance(0.2f)) {
            backTried = true;
            if (auto back = UiPoint("Menu/GUI/Back")) Tap(0, *back, 2);
        } else if (auto p = UiPoint(choice)) {
            Tap(0, *p, 2);
        } else if (auto play = UiPoint("Menu/GUI/Play")) {
            Tap(0, *play, 2);
        } else {
            Note("nothing to tap (" + ShownScreens() + ")");
        }
        Frames(kAnswerFrames);
    }
    if (waitFor("House")) return "";
    return "the house did not open after " + std::to_string(kEntryTaps) + " taps on the title (" +
           ShownScreens() + ")";
}

int SoakDriver::FreeFinger() {
    std::vector<int> free;
    for (int f = 0; f < kFingers; ++f)
        if (!m_FingerDown[f]) free.push_back(f);
    if (free.empty()) {
        LiftAll();
        return Int(0, kFingers - 1);
    }
    return free[size_t(Int(0, int(free.size()) - 1))];
}

void SoakDriver::Gesture() {
    const int finger = FreeFinger();
    const int kind = Int(0, 99);
    if (kind < 20) {
        const Point at = Somewhere();
        Tap(finger, at, Int(1, 8));
    } else if (kind < 45) {
        const auto prop = RandomProp();
        const Point from = prop ? *prop : RandomScreenPoint();
        const Point to = Somewhere();
        const int frames = Int(5, 60);
        Drag(finger, from, to, frames, Chance(0.05f));
    } else if (kind < 55) {
        // A flick: a few fast frames, so the prop is thrown.
        const auto prop = RandomProp();
        const Point from = prop ? *prop : RandomScreenPoint();
        Point to = from;
        to.m_Screen.x += Float(-400, 400);
        to.m_Screen.y += Float(-150, 250);
        to.m_Screen = OnScreen(to.m_Screen);
        to.m_Name = "flick";
        Drag(finger, from, to, Int(2, 5), false);
    } else if (kind < 63) {
        // A swipe along the floor from empty space.
        const Point from = RandomScreenPoint();
        Point to = from;
        to.m_Screen.x += Float(-900, 900);
        to.m_Screen = OnScreen(to.m_Screen);
        to.m_Name = "swipe";
        Drag(finger, from, to, Int(3, 30), false);
    } else if (kind < 73) {
        MultiFingerDrag();
    } else if (kind < 78) {
        static constexpr std::array<engine::Key, 3> kKeys = {engine::Key::Escape, engine::Key::Back,
                                                             engine::Key::F1};
        static constexpr std::array<const char*, 3> kKeyNames = {"Escape", "Back", "F1"};
        const size_t k = size_t(Int(0, 2));
        Note(std::string("key ") + kKeyNames[k]);
        m_Runtime.PressKey(kKeys[k]);
        Frames(Int(1, 30));
    } else if (kind < 83) {
        if (const auto b = RandomButton()) Tap(finger, *b, Int(1, 4));
    } else if (kind < 85) {
        if (auto home = UiPoint("House/App/GUI/Home")) Tap(finger, *home, 2);
    } else {
        const int n = Int(5, 90);
        Note("wait " + std::to_string(n));
        Frames(n);
    }
}

std::optional<std::vector<SoakFault>> SoakDriver::Check() {
    LiftAll();
    Frames(kSettleFrames);
    std::vector<SoakFault> faults = m_Checks.CheckLog(m_Frame - m_WindowStart, false);
    Append(faults, m_Checks.CheckProps(false));
    Frames(kQuietFrames);
    Append(faults, m_Checks.CheckLog(kQuietFrames, true));
    Append(faults, m_Checks.CheckProps(false));
    m_WindowStart = m_Frame;
    if (faults.empty()) return std::nullopt;
    return faults;
}

SoakResult SoakDriver::Run() {
    SoakResult result;
    engine::LogCapture::Clear();
    // The house's own chances (where a machine's product lands, what a gift holds) follow the seed
    // too, so a failing seed replays the same fault.
    engine::SeedRandomStreams(m_Options.m_Seed);
    App::_CanReload = false;
    if (!engine::SceneManager::Of(m_Runtime.GetWorld()).LoadSceneNow("Game")) {
        result.m_Ok = false;
        result.m_Faults.push_back({"Game", "the play scene did not load"});
        return result;
    }
    Frames(2);
    // What the scene says while loading is its own business; the soak watches what play writes.
    engine::LogCapture::Clear();
    m_WindowStart = m_Frame;
    m_NextCheck = m_Options.m_CheckEvery;
    while (m_Frame < m_Options.m_Frames) {
        if (!InHouse()) {
            // Now and then the title is played with first; then back into the house.
            if (Chance(0.3f)) {
                const int finger = FreeFinger();
                const Point at = Somewhere();
                Tap(finger, at, Int(1, 6));
            }
            const std::string stuck = InHouse() ? "" : EnterHouse();
            if (!stuck.empty()) {
                const engine::SceneObject* gate = m_Runtime.GetWorld().Find("ParentalGate/Panel");
                if (!(gate && gate->ActiveInHierarchy())) {
                    result.m_Ok = false;
                    result.m_Faults.push_back({"Menu", "the house could not be entered: " + stuck});
                    break;
                }
                // The gate is up: a few wrong answers or its back button send it away.
                if (auto back = UiPoint("ParentalGate/Panel/Back")) Tap(0, *back, 2);
            }
        } else {
            Gesture();
        }
        if (m_Frame >= m_NextCheck) {
            m_NextCheck = m_Frame + m_Options.m_CheckEvery;
            if (auto faults = Check()) {
                result.m_Ok = false;
                result.m_Faults = std::move(*faults);
                break;
            }
        }
    }
    if (result.m_Ok) {
        if (auto faults = Check()) {
            result.m_Ok = false;
            result.m_Faults = std::move(*faults);
        }
    }
    result.m_Frame = m_Frame;
    result.m_RecentGestures = m_Recent;
    return result;
}

} // namespace kivo
