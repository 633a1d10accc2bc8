"""Art of the gift alcove (floor 3): the gift machine's moving parts (its crank and the belt the
gifts ride out on), the gift box, the shopping bag and the recycling bin.

    python3 assets/art/_make/make_all.py     (calls write_all and takes MANIFEST into sprites.json)

The machine's body is the furniture picture 'gift_machine'; the crank drawn here turns over the
body's own crank. The gift box and its ribbon are drawn in white: each gift tints them with two
colours of its palette. Drawn at the house's 100 px per unit."""
from lib import *

MANIFEST = {}
BOTTOM = [0.5, 0.0]
CENTRE = [0.5, 0.5]
TINT = '#ffffff'          # what a gift's colour multiplies
BELT = '#6f6a73'
BAG = mix(ORANGE, YELLOW, 0.35)
BIN = mix(GREEN, BLUE, 0.25)


_write = family('giftmachine', MANIFEST, BOTTOM)


def crank():
    W = H = 64
    _write('crank', W, H, [
        circle(32, 32, 28, light(YELLOW, 0.2)),
        circle(32, 32, 9, dark(YELLOW, 0.9)),
        rect(26, 6, 12, 34, 6, ORANGE),
        circle(32, 10, 7, RED),
        hi(22, 22, 7, 4, -30, 0.6),
    ], CENTRE)


def belt():
    """The belt on two short legs; it stands on the boards (pivot at the bottom)."""
    W, H = 132, 48
    b = [rect(14, 18, 8, 28, 3, dark(BELT, 0.9)), rect(110, 18, 8, 28, 3, dark(BELT, 0.9)),
         rect(4, 4, 124, 16, 8, BELT)]
    for x in range(18, 120, 16):
        b.append(line(x, 7, x - 4, 17, light(BELT, 0.35), 3))
    b.append(path('M12 6 H120', 'none', light(BELT, 0.5), 2))
    _write('belt', W, H, b)


def roller():
    W = H = 18
    _write('roller', W, H, [circle(9, 9, 7, light(BELT, 0.4), True, 2.5),
                            line(9, 3, 9, 15, dark(BELT, 0.9), 2), line(3, 9, 15, 9, dark(BELT, 0.9), 2)], CENTRE)


def box():
    W, H = 52, 50
    _write('gift_box', W, H, [
        rect(6, 18, 40, 30, 5, TINT),
        rect(3, 11, 46, 11, 4, light(TINT, 0.2)),
        hi(14, 28, 5, 3, -20, 0.45),
    ])
    # the ribbon: a band over the middle and a bow on the lid
    _write('gift_ribbon', W, H, [
        rect(22, 11, 8, 37, 0, TINT, True, 2.5),
        path('M26 12 Q12 -2 10 8 Q10 14 26 12 Q40 14 42 8 Q40 -2 26 12 Z', TINT, True, 2.5),
        circle(26, 11, 4, TINT, True, 2.5),
    ])


def bag():
    W, H = 64, 78
    handle = path('M20 24 Q20 4 32 4 Q44 4 44 24', 'none', dark(BAG, 0.8), 5)
    body = 'M8 24 H56 L60 74 H4 Z'
    _write('bag_back', W, H, [handle, path(body, dark(BAG, 0.85))])
    _write('bag_back_full', W, H, [
        handle, path(body, dark(BAG, 0.85)),
        path('M12 26 Q18 12 24 24 Q30 10 36 24 Q42 12 50 26 Z', light(PURPLE, 0.55), True, 3),
    ])
    front = [path('M6 30 H58 L60 74 H4 Z', BAG), path('M14 46 Q32 56 50 46', 'none', light(BAG, 0.5), 4),
             path(heart(32, 58, 7), RED, True, 2.5), hi(14, 40, 4, 8, 10, 0.4)]
    _write('bag_front', W, H, front)
    _write('bag_front_full', W, H, [path('M10 30 Q20 20 30 30 Q40 18 54 30', light(PURPLE, 0.35), True, 3)] + front)


def recycling_bin():
    W, H = 70, 84
    arrows = []
    for k in range(3):
        arrows.append(g(path('M0 -14 L8 -4 H3 V4 H-3 V-4 H-8 Z', WHITE, True, 2),
                        'transform="translate(35 52) rotate(%d)"' % (120 * k)))
    _write('bin', W, H, [
        path('M10 18 H60 L55 80 H15 Z', BIN),
        path('M20 28 V72 M35 28 V74 M50 28 V72', 'none', dark(BIN, 0.85), 3),
        circle(35, 52, 15, dark(BIN, 0.8), True, 2.5),
    ] + arrows + [
        rect(4, 8, 62, 12, 5, dark(BIN, 0.9)),
        rect(26, 2, 18, 8, 4, dark(BIN, 0.8)),
        hi(18, 36, 3, 9, 0, 0.4),
    ])


def shelf():
    """A little wall shelf for the bag, its top at the picture's top (pivot at the top centre)."""
    W, H = 170, 40
    b = [path('M24 14 V34 Q24 38 30 36 L46 16', 'none', WOOD_D, 5), path('M146 14 V34 Q146 38 140 36 L124 16', 'none', WOOD_D, 5),
         rect(4, 3, 162, 12, 5, WOOD), path('M12 6 H158', 'none', light(WOOD, 0.45), 2)]
    write('giftmachine/shelf', W, H, b)
    MANIFEST['giftmachine/shelf'] = {'pivot': [0.5, 37 / 40.0]}


def write_all():
    crank(); belt(); roller(); box(); bag(); recycling_bin(); shelf()


if __name__ == '__main__':
    write_all()
