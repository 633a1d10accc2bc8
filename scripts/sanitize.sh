#!/usr/bin/env bash
# Builds the game and its tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (the default compiler) and runs the whole ctest suite there.
# JOBS caps the compile pool (sanitized units are big: 2 keeps a 2-core machine from swapping).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-asan}
JOBS=${JOBS:-2}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVO_SANITIZE=ON >/dev/null
# Only what the suite runs: the benchmarks add nothing under the sanitizers.
cmake --build "$BUILD_DIR" -j"$JOBS" --target kivo kivo_tests kivo_soak kivo_soak_tests
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/sanitize/lsan.supp:print_suppressions=0"
cd "$BUILD_DIR"
ctest --output-on-failure -j"$JOBS" "$@"
