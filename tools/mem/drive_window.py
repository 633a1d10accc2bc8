#!/usr/bin/env python3
"""Drives the windowed game under an X server with synthetic mouse clicks (XTest) and samples its
resident size from /proc at named moments: after the title, after one floor, after every floor.

usage: drive_window.py PID WIDTH HEIGHT   (DISPLAY must name the server the game's window is on)
Prints one line per moment: "<moment> rss_mb=<VmRSS> hwm_mb=<VmHWM> anon_mb=<RssAnon> file_mb=<RssFile>"
(anon: heap, decoded pictures, the GL driver's textures; file: mapped code such as the GL driver's).

Click points are the 1280x720 layout's (tests/scenarios/menu_floors.json), scaled to the screen.
"""
import ctypes
import sys
import time

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

# Layout points in 1280x720 screen pixels, origin bottom-left (as the scenario scripts give them).
PLAY = (640.0, 262.3)
HOME = (82.3, 637.7)
FLOOR_ENTRIES = [(473.4, 116.2), (473.4, 278.7), (473.4, 441.3), (473.4, 603.8)]  # floors 0..3, left


def status(pid):
    fields = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM", "RssAnon", "RssFile"):
                fields[key] = int(value.split()[0]) / 1024.0
    return fields


def main():
    pid, width, height = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("drive_window: cannot open the X display")

    def click(point):
        x = round(point[0] * width / 1280.0)
        y = round(height - point[1] * height / 720.0)  # X counts y down from the top
        xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
        x11.XFlush(display)
        time.sleep(0.1)
        xtst.XTestFakeButtonEvent(display, 1, 1, 0)
        x11.XFlush(display)
        time.sleep(0.1)
        xtst.XTestFakeButtonEvent(display, 1, 0, 0)
        x11.XFlush(display)

    def report(moment):
        s = status(pid)
        print(f"{moment} rss_mb={s['VmRSS']:.1f} hwm_mb={s['VmHWM']:.1f} anon_mb={s['RssAnon']:.1f} "
              f"file_mb={s['RssFile']:.1f}", flush=True)

    settle = 3.0  # s: fades (about 1 s) and the first frames of a floor, even on a slow software GL
    time.sleep(settle)
    report("title")
    click(PLAY)
    time.sleep(1.0)
    for i, entry in enumerate(FLOOR_ENTRIES):
        click(entry)
        time.sleep(settle)
        if i == 0:
            report("one_floor")
        click(HOME)  # back to the level select, which stays open
        time.sleep(settle)
    report("all_floors")


if __name__ == "__main__":
    main()
