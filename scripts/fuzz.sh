#!/usr/bin/env bash
# Builds the fuzz targets (tools/fuzz/fuzz_*.cpp) with clang, libFuzzer, ASan and UBSan into
# build-fuzz/ and runs each for a fixed time from its seeds (tools/fuzz/seeds/<name>/); new inputs
# go to build-fuzz/fuzz-corpus/<name>/, findings to build-fuzz/fuzz-findings/<name>/.
#   FUZZ_SECONDS=25 scripts/fuzz.sh [name ...]      e.g. scripts/fuzz.sh scene url
# Exit code 1 when any target found a crash, a leak, a time-out or ran out of memory.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-25}
JOBS=${JOBS:-2}
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in tools/fuzz/fuzz_*.cpp; do n=$(basename "$f" .cpp); names+=("${n#fuzz_}"); done
fi
if [ "${FUZZ_SKIP_BUILD:-0}" != 1 ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKIVO_FUZZ=ON >/dev/null || exit 1
  cmake --build "$BUILD_DIR" -j"$JOBS" --target $(printf 'fuzz_%s ' "${names[@]}") || exit 1
fi
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/sanitize/lsan.supp:print_suppressions=0"
failed=()
for n in "${names[@]}"; do
  corpus="$BUILD_DIR/fuzz-corpus/$n"
  findings="$BUILD_DIR/fuzz-findings/$n"
  mkdir -p "$corpus" "$findings"
  echo "== fuzz_$n: ${SECONDS_EACH}s"
  # 2 s per input and 2 GiB are far beyond any sound input; past them is a finding.
  if ! "$BUILD_DIR/fuzz_$n" -max_total_time="$SECONDS_EACH" -timeout=2 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" "tools/fuzz/seeds/$n" \
      >"$findings/log.txt" 2>&1; then
    failed+=("$n")
    grep -E "ERROR: |SUMMARY: |Test unit written|runtime error" "$findings/log.txt" | head -5
  fi
  grep -E "stat::number_of_executed_units" "$findings/log.txt" || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz findings in: ${failed[*]} (inputs in $BUILD_DIR/fuzz-findings/)"
  exit 1
fi
echo "fuzz: every target ran clean"
