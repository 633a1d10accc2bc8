#!/usr/bin/env bash
# The random-touch soak: seeded touches, drags, flicks and buttons in the real house, checked every
# few hundred frames. Defaults: the long run (ten seeds x 100,000 frames, seconds); arguments go to
# kivo_soak, e.g. scripts/soak.sh --seeds 1,2,3 --frames 5000 (the short one of the suite).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}" --target kivo_soak
if [ $# -eq 0 ]; then set -- --seeds 1,2,3,4,5,6,7,8,9,10 --frames 100000; fi
"$BUILD_DIR/kivo_soak" "$@"
