"""Art of the hair salon: the hood dryer (its stand and the hood that rides up and down on it), the
trolley the tools rest on, the scissors (with their moving blade) and the shaver (with its vibrating
head). Drawn at the house's 100 px per unit.

    python3 assets/art/_make/make_all.py     (calls write_all and takes MANIFEST into sprites.json)
"""
from lib import *

MANIFEST = {}
BOTTOM = [0.5, 0.0]
HOOD = BLUE
METAL = '#b8c4cc'
TOOL_SCALE = 1.4

# The hood picture: its rim at the bottom, a rod above it that slides into the stand's arm.
HOOD_W, HOOD_H, HOOD_DOME = 128, 190, 96   # the dome is the lowest HOOD_DOME px
# The stand: its arm ends over the chair, STAND_REACH px left of the pole.
STAND_W, STAND_H, STAND_REACH = 110, 470, 75


def _write(name, w, h, body, pivot=BOTTOM, scale=1.0):
    """`scale` draws a small tool bigger than its sketch, so a child's finger finds it."""
    if scale != 1.0:
        w, h, body = round(w * scale), round(h * scale), [tr(0, 0, body, scale)]
    write('salon/' + name, w, h, body)
    MANIFEST['salon/' + name] = {'pivot': pivot}


def hood():
    top = HOOD_H - HOOD_DOME
    cx = HOOD_W / 2
    _write('dryer_hood', HOOD_W, HOOD_H, [
        rect(cx - 6, 2, 12, top + 10, 5, METAL),
        path('M8 %g C8 %g %g %g %g %g C%g %g %g %g %g %g Z' % (
            HOOD_H - 8, top + 6, cx - 40, top + 2, cx, top + 2, cx + 40, top + 2, HOOD_W - 8, top + 6,
            HOOD_W - 8, HOOD_H - 8), HOOD),
        rect(4, HOOD_H - 22, HOOD_W - 8, 18, 9, dark(HOOD, 0.85)),
        path('M24 %g C30 %g %g %g %g %g' % (HOOD_H - 34, top + 30, cx, top + 16, cx + 10, top + 16), 'none',
             light(HOOD, 0.6), 5),
        hi(cx - 22, top + 26, 12, 6, -25, 0.5)])


def stand():
    px = STAND_W - 20          # the pole
    ax = px - STAND_REACH      # the arm's end, over the chair
    _write('dryer_stand', STAND_W, STAND_H, [
        ellipse(px, STAND_H - 8, 30, 7, dark(METAL, 0.8)),
        rect(px - 6, 16, 12, STAND_H - 24, 5, METAL),
        rect(ax - 12, 8, px - ax + 18, 16, 8, METAL),
        rect(ax - 12, 2, 24, 30, 8, dark(HOOD, 0.85)),
        hi(px - 2, 60, 2, 20, 0, 0.5)], pivot=[ax / STAND_W, 0.0])


def trolley():
    w, h = 104, 104
    _write('trolley', w, h, [
        rect(14, 14, 8, h - 30, 3, METAL), rect(w - 22, 14, 8, h - 30, 3, METAL),
        rect(4, 8, w - 8, 14, 6, PURPLE), rect(10, 58, w - 20, 10, 5, light(PURPLE, 0.3)),
        circle(18, h - 10, 8, dark(METAL, 0.7)), circle(w - 18, h - 10, 8, dark(METAL, 0.7)),
        hi(30, 12, 14, 3, 0, 0.5)])


def scissors():
    # lying on their side: the loops to the right, the blades to the left; the screw at (44, 18)
    _write('scissors', 96, 36, [
        path('M6 20 L44 14 L46 22 Z', WHITE),
        circle(66, 22, 10, RED), circle(66, 22, 4, WALL_PINK, False),
        path('M46 20 L58 22', 'none', True, 5)], pivot=[44 / 96, 1 - 18 / 36], scale=TOOL_SCALE)
    # the moving blade turns about the screw at its own (40, 12)
    _write('scissors_blade', 96, 30, [
        path('M2 10 L40 8 L42 16 Z', light(METAL, 0.5)),
        circle(78, 16, 10, RED), circle(78, 16, 4, WALL_PINK, False),
        path('M42 12 L68 15', 'none', True, 5), circle(40, 12, 3, O, False)], pivot=[40 / 96, 1 - 12 / 30], scale=TOOL_SCALE)


def shaver():
    # upright, the cutting head on top; the body's pivot is at the head (where it shaves)
    w, h = 40, 84
    _write('shaver', w, h, [
        rect(6, 16, w - 12, h - 20, 12, GREEN), rect(14, 36, w - 28, 10, 5, dark(GREEN, 0.8)),
        circle(w / 2, 62, 4, WHITE, False), hi(14, 30, 3, 10, 0, 0.5)], pivot=[0.5, 1 - 14 / 84], scale=TOOL_SCALE)
    _write('shaver_head', 44, 18, [
        rect(2, 2, 40, 14, 6, METAL), path('M8 6 V12 M14 6 V12 M20 6 V12 M26 6 V12 M32 6 V12 M38 6 V12', 'none',
                                           dark(METAL, 0.7), 2)], scale=TOOL_SCALE)


def write_all():
    hood()
    stand()
    trolley()
    scissors()
    shaver()
