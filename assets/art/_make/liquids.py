"""Art of the café's vessels: bottles of juice and milk, a water jug, two glasses, a teapot with its
stream and a little cream pot.

    python3 assets/art/_make/make_all.py     (calls write_all and takes MANIFEST into sprites.json)

Drawn at the house's 100 px per unit, standing on their bottom edge. A vessel's liquid is its own
picture in plain white ("<vessel>_liquid"), tinted in the game by the drink's colour and faded in by
its level; the glass itself is drawn pale and see-through, with its shine as a third picture over the
liquid. The pot shows its drink as a surface that rises between the pot's inside and its front wall."""
from lib import *

MANIFEST = {}
BOTTOM = [0.5, 0.0]
THIN = 3
GLASS = light(BLUE, 0.72)
GLASS_OP = 'fill-opacity="0.55"'
LIQUID = '#ffffff'
CERAMIC = mix(WHITE, YELLOW, 0.12)


# Drawn on a roomy grid and shown smaller, so that a café table holds them all (picture size = grid x this).
SHOWN = {'bottle': 1.1, 'jug': 1.0, 'glass': 1.05, 'teapot': 0.75, 'pot': 0.95}


def _write(name, w, h, body, pivot=BOTTOM):
    k = SHOWN[name.split('_')[0]]
    write('liquids/' + name, round(w * k, 1), round(h * k, 1), body, vb=(0, 0, w, h))
    MANIFEST['liquids/' + name] = {'pivot': pivot}


def _shine(name, w, h, x, y, ry):
    _write(name + '_shine', w, h, [rect(x, y, 3, ry, 1.5, WHITE, False, extra='fill-opacity="0.8"')])


# ---------------------------------------------------------------- bottles and the jug

BOTTLE = 'M8 4 H16 V14 Q22 18 22 26 V52 Q22 56 18 56 H6 Q2 56 2 52 V26 Q2 18 8 14 Z'
BOTTLE_FILL = 'M5 27 Q5 22 11 21 H13 Q19 22 19 27 V51 Q19 53 17 53 H7 Q5 53 5 51 Z'


def bottle(name, cap):
    W, H = 24, 58
    _write(name, W, H, [
        path(BOTTLE, GLASS, True, THIN, GLASS_OP),
        rect(7, 1, 10, 6, 2, cap, True, THIN),
    ])
    _write(name + '_liquid', W, H, [path(BOTTLE_FILL, LIQUID, False)])
    _write(name + '_label', W, H, [rect(3, 32, 18, 10, 2, WHITE, True, 2), circle(12, 37, 3, cap, False)])
    _shine(name, W, H, 6, 26, 16)


def jug():
    W, H = 40, 46
    body = 'M6 6 H28 Q31 6 31 10 V40 Q31 44 27 44 H9 Q5 44 5 40 V10 Q5 6 6 6 Z'
    _write('jug', W, H, [
        path('M31 14 Q39 14 38 24 Q37 32 31 33', 'none', True, 4),
        path(body, GLASS, True, THIN, GLASS_OP),
        path('M5 8 L1 4 H10', 'none', True, THIN),
    ])
    _write('jug_liquid', W, H, [path('M8 16 H28 V39 Q28 41 26 41 H10 Q8 41 8 39 Z', LIQUID, False)])
    _shine('jug', W, H, 10, 12, 24)


# ---------------------------------------------------------------- glasses

def glass():
    W, H = 26, 34
    _write('glass', W, H, [path('M2 3 H24 L21 30 Q21 32 19 32 H7 Q5 32 5 30 Z', GLASS, True, THIN, GLASS_OP)])
    _write('glass_liquid', W, H, [path('M5 11 H21 L19 28 Q19 29 18 29 H8 Q7 29 7 28 Z', LIQUID, False)])
    _shine('glass', W, H, 6, 7, 16)


# ---------------------------------------------------------------- the teapot and its pot

def teapot():
    W, H = 56, 40
    _write('teapot', W, H, [
        path('M12 18 Q4 14 2 8', 'none', True, 5),                        # the spout, up to the left
        path('M44 14 Q54 14 53 22 Q52 30 44 30', 'none', True, 4),        # the handle
        path('M14 10 H44 Q48 22 44 34 Q42 38 36 38 H22 Q16 38 14 34 Q10 22 14 10 Z', CERAMIC, True, THIN),
        path('M18 10 Q29 2 40 10 Z', mix(CERAMIC, RED, 0.5), True, THIN),
        circle(29, 4, 3, RED, True, 2),
        path('M16 24 Q29 28 42 24', 'none', light(RED, 0.4), 3),
        hi(21, 18, 3, 6, 15, 0.6),
    ])
    # the tea stream: one round drop, tinted by the particles
    _write('teapot_drop', 8, 8, [circle(4, 4, 3, LIQUID, False)], pivot=[0.5, 0.5])


def pot():
    W, H = 40, 30
    rim = 'M4 8 Q20 2 36 8 Q20 14 4 8 Z'
    front = 'M4 8 Q20 14 36 8 Q36 24 28 27 H12 Q4 24 4 8 Z'
    _write('pot_back', W, H, [path(rim, dark(CERAMIC, 0.78), True, THIN)])
    _write('pot_liquid', W, H, [ellipse(20, 8, 15, 4.2, LIQUID, False)], pivot=[0.5, 0.5])
    _write('pot', W, H, [
        path('M4 12 Q-1 12 1 17 Q3 20 6 18', 'none', True, 3),
        path('M36 12 Q41 12 39 17 Q37 20 34 18', 'none', True, 3),
        path(front, CERAMIC, True, THIN),
        path('M8 17 Q20 21 32 17', 'none', light(BLUE, 0.2), 3),
        hi(11, 15, 2, 4, 15, 0.6),
    ])


def write_all():
    bottle('bottle_juice', ORANGE)
    bottle('bottle_milk', light(BLUE, 0.3))
    jug()
    glass()
    teapot()
    pot()
