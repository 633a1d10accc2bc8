"""Art of the kitchen that cooks: the pizza oven over its fire, logs, the dough and its rolled base, the
rolling pin, the toppings, the sushi mat and what goes on it, the fryer and its potatoes, cookies, the
sweets box and its sweets, the kitchen's wall shelves, and the bedroom's jewellery stand with its
pieces.

    python3 assets/art/_make/make_all.py     (calls write_all and takes MANIFEST into sprites.json)

Drawn at the house's 100 px per unit, standing on the bottom edge (pivot at the bottom centre) except
the pieces that are placed by their middle (flames, toppings, the mat's pictures, jewellery)."""
from lib import *

MANIFEST = {}
BOTTOM = [0.5, 0.0]
MIDDLE = [0.5, 0.5]
THIN = 3

BRICK = mix(RED, WOOD, 0.55)
DOUGH = mix(WHITE, YELLOW, 0.25)
CRUST = mix(ORANGE, WOOD, 0.35)
TOMATO = mix(RED, ORANGE, 0.2)
STEEL = '#c9d3dc'
RICE = WHITE
NORI = '#3f5e4a'
BAMBOO = mix(GREEN, YELLOW, 0.5)


_write = family('kitchen', MANIFEST, BOTTOM)


# ---------------------------------------------------------------- oven and fire

def oven():
    W, H = 130, 240
    _write('oven', W, H, [
        rect(6, 150, 118, 86, 8, BRICK),                     # the firebox
        rect(26, 168, 78, 62, 6, dark(BRICK, 0.45)),         # its mouth
        path('M6 150 V70 Q6 14 65 14 Q124 14 124 70 V150 Z', BRICK),   # the dome
        path('M26 140 V86 Q26 54 65 54 Q104 54 104 86 V140 Z', dark(BRICK, 0.35)),   # the baking mouth
        rect(20, 138, 90, 8, 3, dark(BRICK, 0.8)),           # the sill the pizza lies on
        rect(52, 2, 26, 16, 3, dark(BRICK, 0.8)),            # the chimney
        path('M18 196 H112', 'none', dark(BRICK, 0.7), 2),
        hi(40, 40, 12, 5, -20, 0.35),
    ])


def flame():
    W, H = 44, 60
    _write('flame', W, H, [
        path('M22 4 Q36 22 38 38 Q40 56 22 57 Q4 56 6 38 Q8 24 22 4 Z', ORANGE, True, THIN),
        path('M22 24 Q30 34 30 44 Q30 53 22 53 Q14 53 14 44 Q14 34 22 24 Z', YELLOW, False),
    ], MIDDLE)


def log():
    W, H = 60, 22
    _write('log', W, H, [
        rect(4, 3, 52, 17, 8, WOOD, True, THIN),
        ellipse(50, 11, 5, 8, light(WOOD, 0.4), True, THIN),
        path('M12 9 H30 M16 15 H38', 'none', WOOD_D, 2),
    ])


# ---------------------------------------------------------------- dough, pin, toppings

def dough():
    W, H = 70, 30
    _write('dough', W, H, [
        path('M6 27 Q4 8 35 5 Q66 8 64 27 Z', DOUGH, True, THIN),
        hi(24, 13, 9, 3, -10, 0.6),
    ])


def pizza_base():
    W, H = 120, 40
    _write('pizza_base', W, H, [
        ellipse(60, 22, 56, 16, CRUST, True, THIN),
        ellipse(60, 21, 46, 11, TOMATO, False),
    ])


def rolling_pin():
    W, H = 96, 20
    _write('rolling_pin', W, H, [
        rect(3, 7, 16, 7, 3, WOOD_D, True, THIN),
        rect(77, 7, 16, 7, 3, WOOD_D, True, THIN),
        rect(18, 2, 60, 16, 7, light(WOOD, 0.3), True, THIN),
        hi(36, 7, 12, 2, 0, 0.5),
    ])


def toppings():
    _write('tomato', 28, 28, [circle(14, 14, 11, RED, True, THIN), circle(14, 14, 5, light(RED, 0.4), False)], MIDDLE)
    _write('mushroom', 30, 28, [
        path('M4 15 Q4 3 15 3 Q26 3 26 15 Z', mix(WOOD, WHITE, 0.45), True, THIN),
        rect(11, 14, 8, 11, 3, WHITE, True, THIN),
    ], MIDDLE)
    _write('cheese', 30, 24, [path('M3 20 L27 20 L24 4 Z', YELLOW, True, THIN), circle(17, 15, 2.5, dark(YELLOW, 0.85), False)],
           MIDDLE)


# ---------------------------------------------------------------- sushi

def sushi_mat():
    W, H = 110, 18
    _write('sushi_mat', W, H, [
        rect(4, 4, 102, 12, 3, BAMBOO, True, THIN),
        path(' '.join('M%d 5 V15' % x for x in range(14, 100, 10)), 'none', dark(BAMBOO, 0.75), 2),
    ])
    # what the mat shows on it: rice with a topping
    for name, top in [('mat_cheese', YELLOW), ('mat_shrims', mix(ORANGE, RED, 0.3)), ('mat_brocol', dark(GREEN, 0.8)),
                      ('mat_mushroom', mix(WOOD, WHITE, 0.45))]:
        _write(name, 70, 30, [
            rect(6, 12, 58, 16, 7, RICE, True, THIN),
            rect(10, 4, 50, 11, 5, top, True, THIN),
        ])


def sushi_pieces():
    _write('sushi', 40, 30, [rect(3, 4, 34, 23, 8, NORI, True, THIN), ellipse(20, 15, 11, 7, RICE, False),
                             circle(20, 15, 3.5, RED, False)])
    _write('shrimp', 44, 26, [path('M6 20 Q4 4 22 4 Q40 5 40 18 Q34 12 24 12 Q14 13 14 22 Z', mix(ORANGE, RED, 0.3), True,
                                   THIN), path('M26 6 V12 M32 8 V14', 'none', WHITE, 2)])
    _write('broccoli', 36, 34, [rect(14, 18, 8, 14, 3, light(GREEN, 0.3), True, THIN),
                                circle(11, 14, 8, dark(GREEN, 0.8), True, THIN), circle(25, 14, 8, dark(GREEN, 0.8), True, THIN),
                                circle(18, 8, 7, dark(GREEN, 0.8), True, THIN)])


# ---------------------------------------------------------------- fryer, potatoes, cookies, sweets

def fryer():
    W, H = 90, 56
    _write('fryer', W, H, [
        rect(6, 12, 78, 42, 8, STEEL, True),
        rect(12, 10, 66, 8, 3, mix(YELLOW, WOOD, 0.3), False),     # the oil
        rect(0, 14, 10, 6, 3, dark(STEEL, 0.7), True, THIN),
        rect(80, 14, 10, 6, 3, dark(STEEL, 0.7), True, THIN),
        hi(22, 30, 8, 4, -20, 0.5),
    ])


def potato():
    _write('potato', 36, 26, [path('M5 14 Q5 3 18 3 Q32 3 32 13 Q32 24 18 24 Q5 24 5 14 Z', mix(YELLOW, WOOD, 0.45), True, THIN),
                              circle(13, 11, 1.5, WOOD_D, False), circle(24, 16, 1.5, WOOD_D, False)])


def cookie():
    _write('cookie', 46, 16, [rect(3, 3, 40, 11, 5, mix(ORANGE, WOOD, 0.5), True, THIN),
                              circle(14, 8, 2, dark(WOOD, 0.5), False), circle(28, 7, 2, dark(WOOD, 0.5), False)])


def sweets_box():
    W, H = 80, 70
    _write('sweets_box', W, H, [
        path('M10 6 H70 L64 40 H16 Z', light(BLUE, 0.5), True),       # the glass dome
        circle(30, 24, 5, RED, False), circle(44, 18, 5, YELLOW, False), circle(52, 30, 5, GREEN, False),
        rect(14, 40, 52, 26, 6, RED, True),
        rect(34, 52, 12, 10, 3, dark(RED, 0.6), True, THIN),           # the chute
    ])
    _write('sweets', 34, 20, [circle(10, 12, 6, YELLOW, True, THIN), circle(22, 13, 6, GREEN, True, THIN),
                              circle(16, 7, 5, PURPLE, True, THIN)])


def shelf():
    W, H = 300, 24
    _write('shelf_board', W, H, [
        rect(2, 2, 296, 10, 3, WOOD, True),
        path('M30 12 L40 22 M270 12 L260 22', 'none', WOOD_D, 4),
    ])


def work_table():
    W, H = 260, 132
    _write('work_table', W, H, [
        rect(14, 24, 12, 106, 3, WOOD_D, True),
        rect(234, 24, 12, 106, 3, WOOD_D, True),
        rect(4, 6, 252, 20, 5, light(WOOD, 0.2), True),
        rect(26, 80, 208, 8, 3, WOOD_D, True),
    ])


# ---------------------------------------------------------------- jewellery stand

def jewel_stand():
    W, H = 70, 130
    _write('jewel_stand', W, H, [
        rect(12, 118, 46, 10, 4, PURPLE, True),
        rect(31, 28, 8, 92, 3, light(PURPLE, 0.3), True),
        path('M8 42 H62', 'none', True, 6),
        circle(8, 42, 4, YELLOW, True, THIN), circle(62, 42, 4, YELLOW, True, THIN),
        circle(35, 22, 9, YELLOW, True, THIN),
    ])
    _write('bracelet', 30, 30, [circle(15, 15, 11, 'none', True, 6), circle(15, 15, 11, 'none', YELLOW, 3),
                                circle(15, 4, 4, BLUE, True, THIN)], MIDDLE)
    _write('earrings', 36, 30, [path('M9 2 V12 M27 2 V12', 'none', True, 2), circle(9, 18, 6, RED, True, THIN),
                                circle(27, 18, 6, RED, True, THIN)], MIDDLE)


def write_all():
    oven(); flame(); log()
    dough(); pizza_base(); rolling_pin(); toppings()
    sushi_mat(); sushi_pieces()
    fryer(); potato(); cookie(); sweets_box()
    shelf(); work_table(); jewel_stand()
