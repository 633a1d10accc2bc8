"""Art of the cafe's machines: the bar counter and its wall shelf, the coffee machine with its cup, the
juice press with its glass, the food exchanger and its cakes, the drinks machine with its cans, and the
little oven.

    python3 assets/art/_make/make_all.py     (calls write_all and takes MANIFEST into sprites.json)

Drawn at the house's 100 px per unit. Everything stands on its bottom edge (pivot at the bottom centre),
except the liquids, which sit at their vessel's bottom too and are tinted by the game (drawn white)."""
from lib import *

MANIFEST = {}
BOTTOM = [0.5, 0.0]
THIN = 3

STEEL = mix(BLUE, WHITE, 0.55)
CHOC = '#8a5a3c'
CREAM = mix(WHITE, YELLOW, 0.25)


_write = family('cafe', MANIFEST, BOTTOM)


def counter():
    W, H = 214, 93
    _write('counter', W, H, [
        rect(4, 4, 206, 14, 5, WOOD_D),
        rect(10, 18, 194, 71, 6, WOOD),
        rect(22, 30, 80, 48, 5, light(WOOD, 0.25)),
        rect(112, 30, 80, 48, 5, light(WOOD, 0.25)),
        circle(62, 54, 5, WOOD_D), circle(152, 54, 5, WOOD_D),
    ])


def shelf():
    W, H = 214, 30
    _write('shelf', W, H, [
        rect(3, 3, 208, 11, 4, WOOD),
        path('M24 14 L24 27 L40 14 Z', WOOD_D), path('M190 14 L190 27 L174 14 Z', WOOD_D),
    ])


def coffee_machine():
    W, H = 74, 96
    _write('coffee_machine', W, H, [
        rect(4, 4, 66, 26, 8, RED),
        rect(8, 28, 16, 60, 4, dark(RED, 0.85)),
        rect(50, 28, 16, 60, 4, dark(RED, 0.85)),
        rect(4, 84, 66, 10, 4, dark(RED, 0.7)),
        rect(30, 28, 14, 12, 3, STEEL),
        rect(18, 78, 38, 6, 2, STEEL),
        hi(18, 14, 8, 4, 0, 0.5),
    ])


def coffee_button():
    _write('coffee_button', 20, 20, [circle(10, 10, 7, YELLOW, True, THIN), hi(8, 8, 2, 2, 0, 0.6)],
           pivot=[0.5, 0.5])


def cup():
    W, H = 34, 30
    _write('coffee_cup', W, H, [
        path('M24 10 Q33 10 32 17 Q31 23 24 22', 'none', True, THIN),
        path('M3 4 H27 L24 26 H6 Z', WHITE, True, THIN),
        path('M5 14 Q15 17 25 14', 'none', light(RED, 0.4), 3),
    ])
    _write('coffee_liquid', 22, 8, [path('M1 1 H21 L20 7 H2 Z', '#ffffff', False)])


def juice_glass():
    W, H = 28, 38
    _write('juice_glass', W, H, [
        path('M3 3 H25 L22 35 H6 Z', light(BLUE, 0.75), True, THIN, 'fill-opacity="0.6"'),
        hi(9, 14, 2, 7, 0, 0.6),
    ])
    _write('juice_liquid', 22, 22, [path('M1 1 H21 L19 21 H3 Z', '#ffffff', False)])


def juice_press():
    W, H = 70, 112
    _write('juice_press', W, H, [
        rect(6, 24, 58, 46, 10, GREEN),
        rect(28, 68, 14, 10, 3, STEEL),
        rect(6, 66, 8, 40, 3, dark(GREEN, 0.85)),
        rect(2, 104, 66, 6, 3, dark(GREEN, 0.7)),
        circle(35, 46, 10, light(ORANGE, 0.3)),
        hi(18, 34, 6, 4, 0, 0.5),
    ])
    _write('juice_press_top', 60, 30, [
        path('M6 26 Q6 4 30 4 Q54 4 54 26 Z', dark(GREEN, 0.85)),
        rect(26, 0, 8, 6, 2, STEEL),
    ])


def exchanger():
    W, H = 84, 98
    _write('exchanger', W, H, [
        rect(6, 16, 72, 78, 12, PURPLE),
        path('M18 4 H66 L60 18 H24 Z', dark(PURPLE, 0.8)),
        circle(30, 46, 10, WHITE), circle(54, 46, 10, WHITE),
        path('M25 46 L35 46 M30 41 L30 51', 'none', dark(PURPLE, 0.7), 3),
        path('M50 46 Q54 40 58 46', 'none', dark(PURPLE, 0.7), 3),
        rect(58, 70, 22, 14, 4, dark(PURPLE, 0.8)),
        hi(20, 28, 7, 4, 0, 0.5),
    ])


def cakes():
    _write('cupcake', 36, 36, [
        path('M6 18 L10 34 H26 L30 18 Z', light(BLUE, 0.3), True, THIN),
        path('M4 19 Q4 5 18 5 Q32 5 32 19 Z', mix(RED, WHITE, 0.5), True, THIN),
        circle(18, 5, 3, RED, True, 2),
    ])
    _write('donut', 40, 24, [
        ellipse(20, 12, 17, 9, ORANGE, True, THIN),
        ellipse(20, 10, 14, 6, mix(RED, WHITE, 0.4), False),
        ellipse(20, 11, 5, 2.5, dark(ORANGE, 0.8), True, 2),
    ])
    _write('cookie', 34, 14, [
        ellipse(17, 7, 15, 5, mix(ORANGE, WOOD, 0.3), True, THIN),
        circle(11, 6, 1.6, CHOC, False), circle(20, 8, 1.6, CHOC, False), circle(25, 5, 1.6, CHOC, False),
    ])


def drinks_machine():
    W, H = 106, 236
    _write('drinks_machine', W, H, [
        rect(4, 4, 98, 228, 12, BLUE),
        rect(14, 18, 78, 120, 8, light(BLUE, 0.7)),
        rect(14, 150, 50, 26, 5, dark(BLUE, 0.8)),
        rect(14, 188, 78, 30, 6, dark(BLUE, 0.6)),
        circle(80, 158, 6, YELLOW), circle(80, 174, 4, RED),
        hi(24, 30, 8, 14, 0, 0.4),
    ])
    _write('drinks_button', 24, 24, [circle(12, 12, 9, YELLOW, True, THIN)], pivot=[0.5, 0.5])
    _write('can', 22, 38, [
        rect(3, 3, 16, 32, 4, RED, True, THIN),
        rect(3, 14, 16, 8, 0, WHITE, False),
        hi(8, 10, 2, 4, 0, 0.6),
    ])


def oven():
    W, H = 74, 54
    _write('oven', W, H, [
        rect(4, 4, 66, 46, 9, ORANGE),
        rect(10, 12, 42, 30, 5, dark(ORANGE, 0.6)),
        rect(14, 16, 34, 22, 4, mix(YELLOW, ORANGE, 0.4), True, 2, 'fill-opacity="0.5"'),
        circle(61, 18, 4, WHITE), circle(61, 32, 4, WHITE),
    ])


def write_all():
    counter()
    shelf()
    coffee_machine()
    coffee_button()
    cup()
    juice_glass()
    juice_press()
    exchanger()
    cakes()
    drinks_machine()
    oven()
