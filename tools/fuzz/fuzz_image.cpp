// Picture bytes as a download brings them: a picture within the size cap, or a refusal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/render/image_io.h"

#include "fuzz_quiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    std::string error;
    const auto image = engine::DecodeImage(std::span<const uint8_t>(data, size), "fuzz", &error);
    // A decoded picture is never past the cap and always holds its pixels.
    if (image && (int64_t(image->width) * image->height > engine::kMaxDecodedPixels ||
                  image->pixels.size() != size_t(image->width) * size_t(image->height) * 4))
        std::abort();
    return 0;
}
