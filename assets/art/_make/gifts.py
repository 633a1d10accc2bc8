"""The end-of-year gifts: wrapped boxes with a ribbon and a bow, the toys inside them, and the house's
gift button (a present on a red round button, its count written on top by the game)."""
from lib import *
from others import round_button

GROUND = set()   # pictures whose pivot is their bottom centre

BOXES = {'gift_red': (RED, YELLOW), 'gift_blue': (BLUE, WHITE), 'gift_green': (GREEN, RED),
         'gift_purple': (PURPLE, ORANGE)}


def box(name, paper, ribbon):
    W, H = 76, 84
    top = 34       # the lid's lower edge
    b = [rect(8, top, 60, 46, 6, paper),
         rect(10, top + 4, 56, 8, 3, dark(paper, 0.85), False),          # the lid's shadow on the box
         rect(32, top, 12, 46, 0, ribbon),
         rect(4, top - 14, 68, 16, 6, light(paper, 0.12)),
         rect(32, top - 14, 12, 16, 0, ribbon),
         # the bow: two loops and a knot
         path('M38 20 Q22 2 14 12 Q10 22 38 20 Z', ribbon),
         path('M38 20 Q54 2 62 12 Q66 22 38 20 Z', ribbon),
         circle(38, 19, 6, dark(ribbon, 0.9)),
         # dots on the paper
         circle(19, 56, 3, light(paper, 0.5), False), circle(56, 66, 3, light(paper, 0.5), False),
         circle(20, 72, 2.5, light(paper, 0.5), False), circle(57, 48, 2.5, light(paper, 0.5), False),
         hi(16, top - 8, 6, 2.5, -10, 0.6)]
    write('seasonal/' + name, W, H, b)
    GROUND.add('seasonal/' + name)


def spinning_top():
    W, H = 60, 66
    b = [line(30, 4, 30, 16, True, 5),
         path('M6 28 Q30 10 54 28 Q50 46 30 62 Q10 46 6 28 Z', ORANGE),
         path('M8 32 Q30 22 52 32', 'none', RED, 6),
         path('M14 42 Q30 36 46 42', 'none', YELLOW, 5),
         hi(18, 24, 6, 3, -20, 0.6)]
    write('seasonal/spinning_top', W, H, b)
    GROUND.add('seasonal/spinning_top')


def drum():
    W, H = 64, 56
    b = [rect(6, 14, 52, 38, 8, RED),
         path('M6 22 L20 48 L32 22 L44 48 L58 22', 'none', WHITE, 3),
         ellipse(32, 14, 26, 8, light(YELLOW, 0.35)),
         line(16, 4, 28, 12, True, 4), line(48, 4, 36, 12, True, 4),
         circle(16, 4, 3, WOOD), circle(48, 4, 3, WOOD)]
    write('seasonal/toy_drum', W, H, b)
    GROUND.add('seasonal/toy_drum')


def star_toy():
    W, H = 60, 58
    b = [path(' '.join(['%s%g %g' % ('M' if i == 0 else 'L', x, y) for i, (x, y) in
                        enumerate(star(30, 31, 27, 12))]) + ' Z', YELLOW),
         circle(24, 28, 2.5, O, False), circle(36, 28, 2.5, O, False),
         path('M25 36 Q30 40 35 36', 'none', O, 3),
         hi(22, 20, 5, 2.5, -30, 0.6)]
    write('seasonal/star_toy', W, H, b)
    GROUND.add('seasonal/star_toy')


def button():
    # a present on the red round button; the number of boxes is a text drawn by the game
    b = round_button(RED) + [
        rect(34, 54, 52, 36, 6, WHITE), rect(54, 54, 12, 36, 0, YELLOW),
        rect(30, 42, 60, 14, 5, WHITE), rect(54, 42, 12, 14, 0, YELLOW),
        path('M60 42 Q46 26 40 34 Q38 42 60 42 Z', YELLOW), path('M60 42 Q74 26 80 34 Q82 42 60 42 Z', YELLOW)]
    write('gui/button_gift', 120, 120, b)
    # the count sits on a small badge at the button's corner
    write('gui/gift_badge', 48, 48, [circle(24, 25, 20, dark(GREEN, 0.8)), circle(24, 23, 17, GREEN, False)])


def write_all():
    for name, (paper, ribbon) in BOXES.items():
        box(name, paper, ribbon)
    spinning_top()
    drum()
    star_toy()
    button()
