"""Art of the holders in the house: the hook board by the bedroom door, the bedroom's toy seat and its
bunny, the kitchen's potato basket and its potato, the play room's rope peg and flag stand with the
flag, the shop's cart, and the hangers of the wardrobe rail.

    python3 assets/art/_make/make_all.py     (calls write_all and takes MANIFEST into sprites.json)

Drawn at the house's 100 px per unit. Things that stand stand on their bottom edge (pivot at the bottom
centre); the wall pieces (hook board, rope peg) and the hanger are placed by the point they hang from,
given with each picture below."""
from lib import *

MANIFEST = {}
BOTTOM = [0.5, 0.0]
THIN = 3
POTATO = mix(ORANGE, WOOD, 0.55)
WICKER = mix(WOOD, YELLOW, 0.35)
PEG = dark(WOOD_D, 0.9)

# The hook board: three pegs, each this many px from the board's left end, on the board's middle.
HOOK_BOARD_W, HOOK_BOARD_H = 190, 26
HOOK_PEGS = (32, 95, 158)


_write = family('holders', MANIFEST, BOTTOM)


def hook_board():
    """A board with three round pegs; its pivot is the board's middle."""
    W, H = HOOK_BOARD_W, HOOK_BOARD_H + 16
    b = [rect(3, 4, W - 6, HOOK_BOARD_H, 8, WOOD), hi(40, 9, 28, 3, 0, 0.6)]
    for x in HOOK_PEGS:
        b += [rect(x - 5, 14, 10, 20, 4, PEG), circle(x, 34, 7, PEG)]
    _write('hook_board', W, H, b, [0.5, round(1 - (4 + HOOK_BOARD_H / 2.0) / H, 4)])


def potato_basket():
    W, H = 84, 40
    _write('potato_basket', W, H, [
        path('M4 8 H80 L72 36 H12 Z', WICKER),
        path('M10 18 H74 M14 28 H70', 'none', dark(WICKER, 0.8), 3),
        rect(2, 4, 80, 8, 4, light(WICKER, 0.2)),
    ])


def potato():
    W, H = 36, 26
    _write('potato', W, H, [
        path('M5 15 Q4 4 17 3 Q31 2 32 12 Q34 24 18 24 Q6 24 5 15 Z', POTATO, sw=THIN),
        circle(13, 11, 1.5, dark(POTATO, 0.7), False), circle(23, 16, 1.5, dark(POTATO, 0.7), False),
        circle(19, 8, 1.2, dark(POTATO, 0.7), False), hi(12, 8, 4, 2, -20, 0.4),
    ])


def shop_cart():
    """A shop trolley: a wire basket on a frame with a push handle and two wheels."""
    W, H = 110, 104
    b = [line(96, 8, 84, 30, O, 6), rect(88, 2, 18, 10, 5, RED),
         path('M10 30 H96 L86 76 H20 Z', light(BLUE, 0.55)),
         path('M14 44 H92 M17 58 H89 M40 30 L44 76 M66 30 L62 76', 'none', dark(BLUE, 0.8), 3),
         line(24, 76, 22, 92, O, 5), line(82, 76, 84, 92, O, 5), line(18, 86, 88, 86, O, 5),
         circle(24, 96, 7, dark(WOOD_D, 0.9)), circle(82, 96, 7, dark(WOOD_D, 0.9)),
         hi(24, 40, 8, 3, 0, 0.5)]
    _write('shop_cart', W, H, b)


def toy_seat():
    W, H = 96, 80
    _write('toy_seat', W, H, [
        rect(14, 4, 68, 52, 18, light(RED, 0.3)),
        rect(6, 40, 84, 24, 10, RED),
        rect(2, 30, 18, 34, 8, dark(RED, 0.9)), rect(76, 30, 18, 34, 8, dark(RED, 0.9)),
        rect(14, 64, 8, 14, 3, WOOD_D), rect(74, 64, 8, 14, 3, WOOD_D),
        hi(34, 16, 12, 4, -10, 0.5),
    ])


def bunny():
    W, H = 54, 70
    fur = '#f3ece4'
    _write('bunny', W, H, [
        rect(12, 2, 10, 30, 5, fur), rect(32, 2, 10, 30, 5, fur),
        rect(15, 6, 4, 20, 2, light(RED, 0.55), False), rect(35, 6, 4, 20, 2, light(RED, 0.55), False),
        ellipse(27, 52, 20, 16, fur), circle(27, 32, 14, fur),
        circle(22, 30, 2, O, False), circle(32, 30, 2, O, False), circle(27, 36, 2, light(RED, 0.3), False),
        ellipse(10, 60, 7, 5, fur), ellipse(44, 60, 7, 5, fur),
    ])


def rope_peg():
    """A single peg on a small wall plate; its pivot is the top of the peg's knob."""
    W, H = 30, 40
    _write('rope_peg', W, H, [rect(5, 2, 20, 30, 6, WOOD), rect(11, 18, 8, 14, 3, PEG), circle(15, 32, 6, PEG)],
           [0.5, round(1 - 26 / 40.0, 4)])


def flag_stand():
    W, H = 56, 26
    _write('flag_stand', W, H, [rect(4, 10, 48, 14, 6, WOOD), rect(20, 2, 16, 12, 4, WOOD_D), hi(14, 14, 8, 2, 0, 0.5)])


def flag():
    """A flag on its stick; it stands on the stick's end."""
    W, H = 70, 120
    _write('flag', W, H, [
        rect(6, 4, 6, 114, 3, WOOD_D),
        path('M12 8 Q38 0 66 10 L58 32 L66 54 Q38 44 12 50 Z', YELLOW),
        star_shape(36, 28, 10),
        circle(9, 5, 5, RED),
    ])


def star_shape(cx, cy, r):
    return poly(star(cx, cy, r, r * 0.45), RED, sw=THIN)


def hanger():
    """A clothes hanger; its pivot is the top of its hook (where it rides on the rail)."""
    W, H = 76, 40
    _write('hanger', W, H, [
        path('M38 20 V12 Q38 4 44 4 Q50 4 50 10', 'none', O, 3),
        path('M6 36 L38 20 L70 36 Z', 'none', WOOD_D, 4),
    ], [0.5, round(1 - 4 / 40.0, 4)])


def write_all():
    hook_board()
    potato_basket(); potato()
    shop_cart()
    toy_seat(); bunny()
    rope_peg(); flag_stand(); flag()
    hanger()


if __name__ == '__main__':
    write_all()
