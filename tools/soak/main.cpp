// kivo_soak: the random-touch soak from the command line.
//   kivo_soak [--seed N | --seeds A,B,C] [--frames M] [--check-every K] [--trace]
// Exit code 0 when every seed ran clean, 1 on the first broken rule (seed, frame, object, what).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/headless.h"
#include "soak_driver.h"
#include "soak_expected.h"

namespace {

// Takes the text only if all of it is a decimal number within lo..hi, both ends included. "" fails
// because nothing was read, "12x" because something is left over; `out` is then untouched.
bool ParseInt(const char* text, long lo, long hi, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || end == text || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Returns 2 so that main can return it directly, keeping a bad command line apart from exit code
// 1, a broken rule.
int Usage(const std::string& why) {
    std::fprintf(stderr,
                 "kivo_soak: %s\nusage: kivo_soak [--seed N | --seeds A,B,C] [--frames M] [--check-every K] "
                 "[--trace]\n",
                 why.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<uint32_t> seeds;
    kivo::SoakOptions options;
    options.m_Checks.m_ExpectedWarnings = kivo::ExpectedSoakWarnings();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A value flag standing last fails this test and ends up as an unknown argument.
        const bool hasValue = i + 1 < argc;
        long v = 0;
        if (a == "--trace") {
            options.m_Trace = true;
        } else if (a == "--seed" && hasValue) {
            if (!ParseInt(argv[++i], 0, 0xffffffffL, v))
                return Usage("bad seed '" + std::string(argv[i]) + "'");
            seeds.push_back(uint32_t(v));
        } else if (a == "--seeds" && hasValue) {
            std::string list = argv[++i];
            size_t start = 0;
            // `<=` lets an empty last piece be parsed and refused, as in "7,". For "7,12" the
            // pieces are "7" at 0 and "12" at 2; start then becomes 5, past the size of 4.
            while (start <= list.size()) {
                const size_t comma = std::min(list.find(',', start), list.size());
                const std::string one = list.substr(start, comma - start);
                if (!ParseInt(one.c_str(), 0, 0xffffffffL, v)) return Usage("bad seed '" + one + "'");
                seeds.push_back(uint32_t(v));
                start = comma + 1;
            }
        } else if (a == "--frames" && hasValue) {
            // The upper bound fits an int, so the cast below loses nothing.
            if (!ParseInt(argv[++i], 1, 100000000L, v)) return Usage("bad frame count");
            options.m_Frames = int(v);
        } else if (a == "--check-every" && hasValue) {
            if (!ParseInt(argv[++i], 1, 1000000L, v)) return Usage("bad check interval");
            options.m_CheckEvery = int(v);
        } else {
            return Usage("unknown argument '" + a + "'");
        }
    }
    if (seeds.empty()) seeds.push_back(1);

    int failures = 0;
    for (uint32_t seed : seeds) {
        options.m_Seed = seed;
        engine::HeadlessOptions headless;
        headless.echoLog = false;
        // Built anew for every seed, so no session starts in the world another one left.
        engine::HeadlessRuntime runtime(headless);
        // Comes after the runtime is built, so --trace has the last word on echoing.
        engine::LogCapture::SetEcho(options.m_Trace);
        kivo::SoakDriver driver(runtime, options);
        const kivo::SoakResult r = driver.Run();
        if (r.m_Ok) {
            std::printf("soak seed %u: %d frames clean\n", seed, r.m_Frame);
            continue;
        }
        // A failed seed does not stop the later ones; the exit code is 1 however many fail.
        ++failures;
        std::printf("soak seed %u FAILED at frame %d:\n", seed, r.m_Frame);
        for (const kivo::SoakFault& f : r.m_Faults)
            std::printf("  %s\n", kivo::Describe(f).c_str());
        std::printf("  last gestures:\n");
        for (const std::string& g : r.m_RecentGestures)
            std::printf("    %s\n", g.c_str());
        // Pushes the report out before the next seed's long run, so it survives a crash there.
        std::fflush(stdout);
    }
    return failures ? 1 : 0;
}
