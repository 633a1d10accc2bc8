"""Art of the bathroom's laundry corner (floor 2): the washing machine with its display, drum door and
buttons, the belt of shirts behind the display, the foam, and the shirt that is washed there, folded
and unfolded.

    python3 assets/art/_make/make_all.py     (calls write_all and takes MANIFEST into sprites.json)

The display shows the dolls' own chest logos (characters/logo_*), so that a printed shirt looks the
same on the doll. Drawn at the house's 100 px per unit."""
from lib import *

MANIFEST = {}
BOTTOM = [0.5, 0.0]
CENTRE = [0.5, 0.5]
BODY = WHITE
TRIM = mix(BLUE, '#ffffff', 0.35)
SCREEN = mix(BLUE, '#2f3b52', 0.7)
SHIRT = BLUE                       # the registry's 'Shirt'

W, H = 130, 150                    # the machine
DRUM = (65, 92, 36)                # centre x, y and radius of the drum window (px from the top-left)
DISPLAY = (34, 16, 62, 34)         # x, y, w, h of the logo display


_write = family('laundry', MANIFEST, BOTTOM)


def machine():
    x, y, w, h = DISPLAY
    cx, cy, r = DRUM
    _write('machine', W, H, [
        rect(8, 140, 20, 8, 3, dark(TRIM, 0.8)), rect(102, 140, 20, 8, 3, dark(TRIM, 0.8)),
        rect(4, 4, 122, 138, 14, BODY),
        rect(4, 4, 122, 50, 14, TRIM),
        rect(x, y, w, h, 7, SCREEN),
        circle(cx, cy, r + 8, light(TRIM, 0.4)),
        circle(cx, cy, r, dark(SCREEN, 0.9)),
        path('M%g %g Q%g %g %g %g' % (cx - r + 8, cy + 10, cx, cy + r - 4, cx + r - 8, cy + 10), 'none', light(BLUE, 0.3), 5),
        hi(20, 70, 4, 12, 0, 0.5),
    ])


def door():
    cx, cy, r = DRUM
    s = 2 * (r + 4)
    _write('door', s, s, [
        circle(s / 2, s / 2, r + 2, light(BLUE, 0.75), True, 5),
        circle(s / 2, s / 2, r - 8, 'none', light(BLUE, 0.4), 3),
        hi(s / 2 - 12, s / 2 - 12, 8, 4, -40, 0.7),
        rect(s - 12, s / 2 - 9, 8, 18, 4, TRIM, True, 2.5),
    ], CENTRE)


def buttons():
    for name, d in (('arrow_left', 'M17 8 L10 14 L17 20'), ('arrow_right', 'M11 8 L18 14 L11 20')):
        _write(name, 28, 28, [circle(14, 14, 11, YELLOW, True, 3), path(d, 'none', True, 3.5)], CENTRE)
    _write('start', 28, 28, [circle(14, 14, 11, GREEN, True, 3), path('M11 8 L20 14 L11 20 Z', WHITE, True, 2.5)], CENTRE)


def shirt_icon(x, y, s, colour):
    return path('M%g %g l%g %g l%g %g l%g 0 l0 %g l%g 0 l0 %g l%g 0 l%g %g l%g %g Z' % (
        x - 6 * s, y, -6 * s, 5 * s, 3 * s, 5 * s, 3 * s, 9 * s, 12 * s, -9 * s, 3 * s, 3 * s, -5 * s, -6 * s, -5 * s),
        colour, True, 2)


def shirts():
    """A strip of little shirts behind the display's logo."""
    w, h = DISPLAY[2] - 4, DISPLAY[3] - 4
    colours = [RED, GREEN, YELLOW, PURPLE]
    _write('shirts', w, h, [rect(0, 0, w, h, 0, dark(SCREEN, 1.1), False)] +
           [shirt_icon(9 + 14 * i, 9, 0.9, light(c, 0.6)) for i, c in enumerate(colours)], CENTRE)


def foam():
    _write('foam', 24, 24, [circle(12, 12, 9, '#ffffff', True, 2), hi(9, 9, 3, 2, -30, 0.9)], CENTRE)


def shirt():
    """The washed shirt: folded on the floor, unfolded in the hand (the logo shows on its chest)."""
    _write('shirt_folded', 60, 34, [
        rect(4, 8, 52, 24, 6, SHIRT),
        path('M22 8 Q30 16 38 8', light(SHIRT, 0.5), True, 3),
        line(30, 12, 30, 30, dark(SHIRT, 0.85), 2),
        hi(14, 16, 5, 3, -10, 0.4),
    ])
    _write('shirt_open', 76, 70, [
        path('M26 6 L6 18 L14 34 L20 30 V66 H56 V30 L62 34 L70 18 L50 6 Q38 16 26 6 Z', SHIRT),
        path('M28 7 Q38 18 48 7', 'none', dark(SHIRT, 0.8), 3),
        rect(42, 40, 10, 10, 2, light(SHIRT, 0.35), True, 2.5),
        hi(26, 24, 4, 8, 10, 0.35),
    ])


def write_all():
    machine(); door(); buttons(); shirts(); foam(); shirt()


if __name__ == '__main__':
    write_all()
