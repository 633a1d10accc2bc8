#pragma once
// Runs the game executable (KIVO_EXE) as a child process, for tests of the command line itself.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace test {

struct KivoRun {
    /// The exit code, or -1 when the child did not exit normally (or could not be started).
    int exitCode = -1;
    /// What it wrote to stdout and stderr, in order.
    std::string output;
};

/// Runs `kivo ARGS` and collects its output; ARGS are a test's own, never outside text.
inline KivoRun RunKivo(const std::string& args) {
    const std::string cmd = std::string(KIVO_EXE) + " " + args + " 2>&1";
    KivoRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        r.output += buf;
    const int st = pclose(p);
    r.exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

} // namespace test
