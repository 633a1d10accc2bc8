// What showing a big picture costs: decoding the baked PNG, and handing the pixels to the device.
// A picture from a file lets go of its pixels after upload, so this is also the price of asking for
// them again.
#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/render/gfx.h"
#include "engine/render/image_io.h"
#include "engine/render/texture.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The biggest pictures of the house: a floor's background and the house seen from outside.
const char* const kPictures[] = {"art/house/floor0_back.png", "art/house/exterior.png"};

std::string PicturePath(int index) {
    return engine::AssetDatabase::FindFile(kPictures[index]);
}

void BM_DecodePicture(benchmark::State& state) {
    engine::LogCapture::SetEcho(false);
    const std::string path = PicturePath(int(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("picture not baked (build the art first)");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        auto image = engine::LoadImageFile(path);
        if (!image) {
            state.SkipWithError("picture does not decode");
            return;
        }
        bytes = int64_t(image->pixels.size());
        benchmark::DoNotOptimize(image->pixels.data());
    }
    state.SetLabel(kPictures[state.range(0)]);
    state.counters["decoded_MB"] = double(bytes) / (1 << 20);
}
BENCHMARK(BM_DecodePicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_UploadPictureHeadless(benchmark::State& state) {
    engine::LogCapture::SetEcho(false);
    const std::string path = PicturePath(int(state.range(0)));
    auto image = path.empty() ? std::nullopt : engine::LoadImageFile(path);
    if (!image || !engine::EnsureSdlInitialised(false)) {
        state.SkipWithError("picture not baked or no SDL");
        return;
    }
    auto device = engine::GfxDevice::CreateHeadless(1280, 720);
    for (auto _ : state) {
        auto tex = engine::Texture::FromImage(*device, "bench", *image);
        benchmark::DoNotOptimize(tex.get());
    }
    state.SetLabel(kPictures[state.range(0)]);
}
BENCHMARK(BM_UploadPictureHeadless)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
