#!/usr/bin/env bash
# Resident memory of the game at three moments: the title, one floor shown, all four floors shown.
#   tools/mem/measure.sh [BUILD_DIR] [WxH]      (defaults: build, 1280x720)
# Window: the real game on SDL's accelerated renderer (OpenGL, Mesa llvmpipe under Xvfb), driven by
# synthetic clicks (drive_window.py); VmRSS and VmHWM read from /proc at each moment.
# Headless: the same moments as scenario scripts (title.json, one_floor.json, all_floors.json) on
# SDL's software renderer; each run's peak resident size (ru_maxrss, the VmHWM at exit). Headless
# draws only for screenshots, so the scripts take one at each moment.
# Then the biggest baked pictures with their decoded size (width x height x 4 bytes).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
size=${2:-1280x720}
width=${size%x*}
height=${size#*x}
kivo="$build/kivo"
[[ -x $kivo ]] || { echo "measure.sh: no game at $kivo (build first)" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "== window ($size, $(basename "$kivo") under Xvfb, OpenGL) =="
cat >"$scratch/window.sh" <<INNER
set -e
HOME="$scratch" XDG_DATA_HOME="$scratch" SDL_AUDIODRIVER=dummy "$kivo" --scene Game --size $size \
    >"$scratch/window.log" 2>&1 &
pid=\$!
python3 "$here/drive_window.py" \$pid $width $height
echo "GL driver: \$(grep -o '[^/]*dri[^/]*\.so' /proc/\$pid/maps | sort -u | tr '\n' ' ')"
kill \$pid
wait \$pid || true
INNER
xvfb-run -a -s "-screen 0 ${size}x24" bash "$scratch/window.sh"

echo "== headless ($size, software renderer) =="
for moment in title one_floor all_floors; do
    python3 - "$kivo" "$here/$moment.json" "$size" "$moment" "$scratch" <<'PY'
import json, os, subprocess, sys
kivo, script, size, moment, scratch = sys.argv[1:]
data = os.path.join(scratch, "data-" + moment)
# The scripts tap at 1280x720 points; the UI scales with the screen, so the points do too.
width, height = (int(v) for v in size.split("x"))
doc = json.load(open(script))
for step in doc["steps"]:
    if "at" in step:
        step["at"] = [step["at"][0] * width / 1280.0, step["at"][1] * height / 720.0]
script = os.path.join(scratch, moment + ".json")
json.dump(doc, open(script, "w"))
child = subprocess.Popen([os.path.abspath(kivo), "--headless", "--scene", "Game", "--script", script, "--frames", "2",
                          "--size", size, "--data", data],
                         cwd=scratch, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, status, usage = os.wait4(child.pid, 0)
code = os.waitstatus_to_exitcode(status)
print(f"{moment} hwm_mb={usage.ru_maxrss / 1024:.1f}" + ("" if code == 0 else f" (exit {code})"))
PY
done

echo "== biggest baked pictures (decoded MB, w x h) =="
python3 - "$build/assets/art" <<'PY'
import glob, os, struct, sys
root = sys.argv[1]
rows = []
for path in glob.glob(os.path.join(root, "**", "*.png"), recursive=True):
    with open(path, "rb") as f:
        head = f.read(24)
    w, h = struct.unpack(">II", head[16:24])
    rows.append((w * h * 4, w, h, os.path.relpath(path, root)))
rows.sort(reverse=True)
print(f"all {len(rows)} pictures: {sum(r[0] for r in rows) / 2**20:.1f} MB")
for size, w, h, name in rows[:10]:
    print(f"  {size / 2**20:6.1f}  {w}x{h}  {name}")
PY
