"""The selection strip's pictures: the warm shelf the waiting dolls stand on, and the pointing tip
that invites a first press of the teddy button.

The shelf is drawn at 100 px per world unit for the strip's own space: it spans strip x -7..9 (the
slots start at -5, 1.5 apart) and from 0.4 below the dolls' feet to the top of the screen's bottom
band. Each slot has a little round rug, so that an empty place reads as a place."""
from lib import *

SHELF_W, SHELF_H = 1600, 240
SHELF_LEFT = -7.0        # strip x of the picture's left edge
SLOT_X0, SLOT_STEP, SLOTS = -5.0, 1.5, 10
FEET_Y = 184             # px from the top where the dolls' feet stand


def shelf():
    W, H = SHELF_W, SHELF_H
    wall = mix(WALL_CREAM, WALL_PINK, 0.35)
    b = [path(rrpath(2, 14, W - 4, H - 16, 30, 30, 8, 8), wall)]
    # soft wallpaper dots, the house's own pattern
    for row, y in enumerate((52, 100, 148)):
        for i in range(0, W // 60 + 1):
            x = 30 + i * 60 + (30 if row % 2 else 0)
            if x < W - 24:
                b.append(circle(x, y, 5, light(ORANGE, 0.55), False, None, 'opacity="0.55"'))
    # the top trim: a wooden rail with a highlight
    b.append(path(rrpath(2, 2, W - 4, 26, 13, 13, 6, 6), WOOD))
    b.append(line(22, 10, W - 22, 10, light(WOOD, 0.35), 5))
    # the board the dolls stand on, with its front edge and a shadow under it
    b.append(rect(2, FEET_Y - 6, W - 4, 20, 8, light(WOOD, 0.2)))
    b.append(rect(2, FEET_Y + 10, W - 4, H - FEET_Y - 14, 10, WOOD))
    b.append(line(20, FEET_Y + 26, W - 20, FEET_Y + 26, WOOD_D, 4))
    for i in range(SLOTS):
        x = (SLOT_X0 + SLOT_STEP * i - SHELF_LEFT) * 100
        if x > W - 40:
            break
        rug = (RED, BLUE, GREEN, PURPLE, ORANGE)[i % 5]
        b.append(ellipse(x, FEET_Y + 2, 52, 11, light(rug, 0.35)))
        b.append(ellipse(x, FEET_Y + 2, 38, 6, 'none', light(rug, 0.7), 3))
    b.append(path(rrpath(2, 2, W - 4, H - 4, 30, 30, 10, 10)))
    write('gui/strip_shelf', W, H, b)


def tip():
    """A chunky pointing hand, finger down towards the button."""
    W, H = 90, 110
    skin = '#f6d2b0'
    b = [path('M45 104 L45 60', 'none', O, 30), path('M45 102 L45 60', 'none', skin, 20)]   # the finger
    b.append(path(rrpath(14, 10, 62, 56, 24, 24, 20, 20), skin))                          # the fist
    for x in (28, 45, 62):
        b.append(line(x, 14, x, 30, dark(skin, 0.85), 3))
    b.append(path('M14 40 Q6 30 16 22', 'none', O, 4))
    b.append(hi(32, 20, 8, 4, -20, 0.7))
    b.append(circle(45, 100, 6, light(YELLOW, 0.2), False))
    write('gui/tip_pointer', W, H, b)


def write_all():
    shelf()
    tip()
