// What a cached-content download costs the frame: a cross-promotion list of ten apps (twenty pictures,
// icons and full backgrounds) from a loopback server, frames paced at 60 a second as in the game. The
// figures are the main thread's time in each frame of the download, from the first request to the
// old set's removal: the worst frame and the median, wall clock (a blocking write counts) and CPU.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/deployment.h"
#include "engine/platform/headless.h"
#include "engine/render/image_io.h"
#include "engine/settings/settings_store.h"
#include "game/services/content_owners.h"
#include "game/services/remote_config.h"
#include "support/loopback_server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// Apps in the list: two pictures each.
constexpr int kApps = 10;
/// A frame at 60 frames a second, in microseconds: the time between the starts of two frames.
constexpr int kFrameMicros = 16667;
/// Sizes of the pictures, pixels: an app icon and a full-screen background.
constexpr int kIconSide = 256;
constexpr int kBackWidth = 1280, kBackHeight = 720;

/// A picture with some detail (a gradient and a pattern), so it does not shrink to nothing.
std::string PicturePng(int w, int h, int seed) {
    engine::Image image = engine::Image::Filled(w, h, SDL_Color{0, 0, 0, 255});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            image.Set(x, y,
                      SDL_Color{uint8_t(x * 255 / w), uint8_t(y * 255 / h),
                                uint8_t(((x / 8 + y / 8 + seed) % 2) * 200 + (x * y + seed) % 31), 255});
        }
    const fs::path dir = fs::temp_directory_path() / ("kivo-online-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "p.png").string();
    engine::SaveImagePng(image, path);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove_all(dir);
    return bytes;
}

class PictureServer : public loopback::Server {
public:
    PictureServer() {
        auto handle = [this](const httplib::Request& q, httplib::Response& r) {
            std::lock_guard lock(m_Mutex);
            auto it = m_Bodies.find(q.path);
            if (it == m_Bodies.end()) {
                r.status = 404;
                return;
            }
            r.set_content(it->second, "application/octet-stream");
        };
        Routes().Get(".*", handle);
        Routes().Post(".*", handle);
        Start();
    }
    void Set(const std::string& path, std::string body) {
        std::lock_guard lock(m_Mutex);
        m_Bodies[path] = std::move(body);
    }
    size_t Bytes() {
        std::lock_guard lock(m_Mutex);
        size_t n = 0;
        for (const auto& [path, body] : m_Bodies)
            n += body.size();
        return n;
    }

private:
    std::mutex m_Mutex;
    std::map<std::string, std::string> m_Bodies;
};

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_ContentDownloadFrames(benchmark::State& state) {
    PictureServer server;
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < kApps; ++i) {
        const std::string n = std::to_string(i);
        list.push_back({{"AppName", "App" + n},
                        {"IconURL", server.Url("/p/icon" + n + ".png")},
                        {"BackgroundUrl", server.Url("/p/back" + n + ".png")},
                        {"DownloadUrl", "https://store.example.com/app" + n},
                        {"VideoUrl", "https://video.example.com/app" + n}});
        server.Set("/p/icon" + n + ".png", PicturePng(kIconSide, kIconSide, i));
        server.Set("/p/back" + n + ".png", PicturePng(kBackWidth, kBackHeight, i));
    }
    server.Set("/CrossPromote", list.dump());

    engine::HeadlessRuntime runtime;
    engine::LogCapture::SetEcho(false);
    if (auto err = engine::SetServerBase(server.Url(""))) {
        state.SkipWithError(err->c_str());
        return;
    }
    kivo::InitRemoteConfigBase::ResetValues();
    // A settings file of the size a played game has: the cached documents and the other keys.
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    for (int i = 0; i < 40; ++i)
        store.SetString("Filler" + std::to_string(i), std::string(2000, char('a' + i % 26)));
    store.Save();
    store.Flush();

    auto* owner = runtime.GetWorld().CreateObject("CrossPromote")->AddComponent<kivo::CrossPromoteVideo>();
    runtime.StepFrames(2);

    std::vector<double> wall, cpu;
    int version = 1, downloads = 0;
    for (auto _ : state) {
        owner->DownloadMainJson(std::to_string(version++));
        const auto giveUp = Clock::now() + std::chrono::seconds(60);
        std::vector<double> frameWall, frameCpu;
        do {
            const auto start = Clock::now();
            const double cpuStart = ThreadCpuMs();
            runtime.StepFrame();
            frameCpu.push_back(ThreadCpuMs() - cpuStart);
            const auto spent = Clock::now() - start;
            frameWall.push_back(std::chrono::duration<double, std::milli>(spent).count());
            std::this_thread::sleep_for(std::chrono::microseconds(kFrameMicros) - spent);
        } while (owner->Busy() && Clock::now() < giveUp);
        if (!owner->IsReady() || owner->m_Components.size() != size_t(kApps)) {
            state.SkipWithError("the download did not complete");
            break;
        }
        ++downloads;
        state.SetIterationTime(double(frameWall.size()) * kFrameMicros / 1e6);
        wall.insert(wall.end(), frameWall.begin(), frameWall.end());
        cpu.insert(cpu.end(), frameCpu.begin(), frameCpu.end());
        // The frames of each download, as it went.
        state.counters["frames"] = double(frameWall.size());
    }
    if (wall.empty()) return;
    state.counters["worst_wall_ms"] = *std::max_element(wall.begin(), wall.end());
    state.counters["median_wall_ms"] = Median(wall);
    state.counters["worst_cpu_ms"] = *std::max_element(cpu.begin(), cpu.end());
    state.counters["median_cpu_ms"] = Median(cpu);
    state.counters["set_MiB"] = double(server.Bytes()) / double(1 << 20);
    state.counters["downloads"] = downloads;
    engine::ClearServerBase();
}
BENCHMARK(BM_ContentDownloadFrames)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

} // namespace
