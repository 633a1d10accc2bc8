"""The consent screen's pictures: a paper board for the policy with a shield badge on its top edge,
a green Agree and a coral Disagree pill, and a calm close button. Words are texts drawn on top."""
from lib import (O, WHITE, WALL_CREAM, WALL_BLUE, GREEN, RED, BLUE, ORANGE, rect, circle, path, hi, dark, light,
                 write)

BOARD = (1000, 600)
PILL = (240, 96)


def board():
    W, H = BOARD
    b = [rect(4, 10, W - 8, H - 14, 44, dark(WALL_BLUE, 0.8)), rect(4, 4, W - 8, H - 14, 44, WHITE),
         rect(18, 18, W - 36, H - 42, 32, 'none', light(BLUE, 0.5), 4),
         # a ruled strip where the policy text sits
         rect(40, 92, W - 80, 310, 20, light(WALL_CREAM, 0.4), False)]
    write('gui/consent_panel', W, H, b)


def badge():
    """A shield with a tick: 'your data is looked after', without words."""
    d = 'M60 14 L100 28 V58 C100 84 82 100 60 108 C38 100 20 84 20 58 V28 Z'
    b = [circle(60, 64, 56, dark(WALL_BLUE, 0.8)), circle(60, 58, 52, WALL_BLUE, False), circle(60, 58, 56),
         path(d, BLUE), path('M42 58 L56 72 L80 46', 'none', WHITE, 10), hi(44, 36, 8, 5, -35, 0.6)]
    write('gui/consent_badge', 120, 120, b)


def pills():
    W, H = PILL
    for name, c in (('consent_agree', GREEN), ('consent_disagree', RED), ('consent_close', ORANGE)):
        b = [rect(4, 12, W - 8, H - 16, 40, dark(c, 0.8)), rect(4, 4, W - 8, H - 16, 40, c),
             path('M34 28 A28 28 0 0 1 68 14', 'none', '#ffffff', 7, 'opacity="0.5"')]
        write('gui/' + name, W, H, b)


def write_all():
    board()
    badge()
    pills()
