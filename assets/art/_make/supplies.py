"""Art of the endless supplies: a fruit bowl with apples, pears and bananas, a bread basket of rolls, a
stack of cups and a toy box of toys.

    python3 assets/art/_make/make_all.py     (calls write_all and takes MANIFEST into sprites.json)

Drawn at the house's 100 px per unit. A container comes in two pictures, its back and its front rim,
so that what lies in it is drawn between them and shows over the rim. Everything stands on its bottom
edge (pivot at the bottom centre)."""
from lib import *

MANIFEST = {}
BOTTOM = [0.5, 0.0]
THIN = 3                      # outline of the small things (a 40 px apple)

PEAR = mix(GREEN, YELLOW, 0.45)
CRUST = mix(ORANGE, WOOD, 0.45)
WICKER = mix(WOOD, YELLOW, 0.35)


def _write(name, w, h, body):
    write('supplies/' + name, w, h, body)
    MANIFEST['supplies/' + name] = {'pivot': BOTTOM}


# ---------------------------------------------------------------- the fruit bowl

def fruit_bowl():
    W, H = 132, 52
    bowl = 'M6 14 H126 Q122 44 88 48 H44 Q10 44 6 14 Z'
    _write('fruit_bowl_back', W, H, [
        ellipse(66, 14, 60, 10, dark(BLUE, 0.8)),
        path(bowl, BLUE),
    ])
    _write('fruit_bowl_front', W, H, [
        path(bowl, BLUE),
        path('M14 24 Q66 34 118 24', 'none', light(BLUE, 0.55), 4),
        rect(46, 46, 40, 5, 2, dark(BLUE, 0.85)),
        hi(28, 22, 10, 4, 8, 0.5),
    ])


def apple():
    W, H = 40, 44
    _write('apple', W, H, [
        path('M20 4 Q22 9 21 13', 'none', True, THIN),
        path('M22 9 Q30 2 35 7 Q29 13 22 9 Z', GREEN, True, THIN),
        path('M20 13 Q10 8 5 16 Q0 28 8 37 Q14 43 20 39 Q26 43 32 37 Q40 28 35 16 Q30 8 20 13 Z', RED, True, THIN),
        hi(12, 20, 4, 6, 20, 0.55),
    ])


def pear():
    W, H = 36, 50
    _write('pear', W, H, [
        path('M18 3 Q19 7 18 11', 'none', True, THIN),
        path('M18 11 Q11 11 11 20 Q11 26 7 31 Q2 40 8 45 Q18 50 28 45 Q34 40 29 31 Q25 26 25 20 Q25 11 18 11 Z',
             PEAR, True, THIN),
        path('M19 7 Q25 2 29 6 Q24 10 19 7 Z', GREEN, True, THIN),
        hi(11, 35, 3, 6, 15, 0.5),
    ])


def banana():
    W, H = 58, 30
    _write('banana', W, H, [
        path('M5 8 Q10 26 30 27 Q46 27 54 15 Q55 11 51 12 Q44 20 30 19 Q16 18 10 6 Z', YELLOW, True, THIN),
        path('M13 12 Q22 21 36 21', 'none', dark(YELLOW, 0.85), 2),
        rect(3, 3, 8, 6, 2, dark(YELLOW, 0.6), True, THIN),
        hi(30, 23, 8, 2, -5, 0.5),
    ])


# ---------------------------------------------------------------- the bread basket

def bread_basket():
    W, H = 120, 48
    basket = 'M6 12 H114 L104 44 Q103 46 100 46 H20 Q17 46 16 44 Z'
    _write('bread_basket_back', W, H, [
        ellipse(60, 12, 54, 8, dark(WICKER, 0.75)),
        path(basket, WICKER),
    ])
    weave = ''.join(line(x, 16, x - 2, 42, dark(WICKER, 0.85), 2) for x in range(24, 100, 12))
    _write('bread_basket_front', W, H, [
        path(basket, WICKER),
        weave,
        path('M12 24 Q60 30 108 24 M14 34 Q60 40 106 34', 'none', dark(WICKER, 0.85), 2),
        rect(3, 8, 114, 8, 4, light(WICKER, 0.25)),
    ])


def roll():
    W, H = 50, 30
    _write('roll', W, H, [
        path('M4 24 Q2 8 18 5 Q25 3 32 5 Q48 8 46 24 Q46 28 42 28 H8 Q4 28 4 24 Z', CRUST, True, THIN),
        path('M15 10 Q18 16 16 22 M25 8 Q28 15 26 22 M35 10 Q38 16 36 22', 'none', light(CRUST, 0.55), 3),
        hi(14, 9, 6, 2, -12, 0.5),
    ])


# ---------------------------------------------------------------- the cup stack

def cup():
    W, H = 44, 38
    _write('cup', W, H, [
        path('M4 4 H40 L36 32 Q35 36 31 36 H13 Q9 36 8 32 Z', WHITE, True, THIN),
        rect(3, 2, 38, 6, 3, light(BLUE, 0.3), True, THIN),
        circle(15, 19, 3, RED, False), circle(27, 15, 3, RED, False), circle(25, 27, 3, RED, False),
        hi(12, 12, 2, 5, 10, 0.6),
    ])
    # the handle is its own picture: a stacked cup hides it, a taken one shows it
    write('supplies/cup_handle', 16, 22, [path('M2 4 Q14 3 14 11 Q14 19 2 18', 'none', True, 5)])
    MANIFEST['supplies/cup_handle'] = {'pivot': [0.0, 0.5]}


# ---------------------------------------------------------------- the toy box

def toy_box():
    W, H = 150, 76
    box = rrpath(6, 14, 138, 60, 6)
    _write('toy_box_back', W, H, [
        rect(6, 4, 138, 16, 5, dark(WOOD, 0.8)),
        path(box, WOOD),
    ])
    _write('toy_box_front', W, H, [
        path(box, WOOD),
        line(8, 44, 142, 44, dark(WOOD, 0.85), 3),
        rect(2, 10, 146, 10, 4, WOOD_D),
        circle(40, 56, 8, PURPLE, True, THIN), poly(star(75, 57, 10, 4.5), YELLOW, True, THIN),
        path(heart(110, 56, 9), RED, True, THIN),
    ])


def toy_ball():
    W, H = 40, 40
    _write('toy_ball', W, H, [
        circle(20, 20, 17, BLUE, True, THIN),
        path('M4 16 Q20 23 36 16 L37 24 Q20 31 3 24 Z', YELLOW, True, THIN),
        circle(20, 20, 17, 'none', True, THIN),
        hi(13, 12, 5, 3, -35, 0.7),
    ])


def toy_boat():
    W, H = 56, 50
    _write('toy_boat', W, H, [
        line(28, 6, 28, 34, True, THIN),
        poly([(30, 8), (48, 30), (30, 30)], WHITE, True, THIN),
        poly([(26, 12), (26, 30), (12, 30)], light(RED, 0.3), True, THIN),
        path('M3 32 H53 L45 46 Q44 48 41 48 H15 Q12 48 11 46 Z', RED, True, THIN),
        line(10, 40, 46, 40, light(RED, 0.5), 2),
    ])


def toy_star():
    W, H = 44, 44
    _write('toy_star', W, H, [
        poly(star(22, 23, 20, 9), YELLOW, True, THIN),
        circle(16, 22, 2, O, False), circle(28, 22, 2, O, False),
        path('M17 28 Q22 32 27 28', 'none', True, 2),
        hi(16, 14, 3, 2, -30, 0.6),
    ])


def write_all():
    fruit_bowl(); apple(); pear(); banana()
    bread_basket(); roll()
    cup()
    toy_box(); toy_ball(); toy_boat(); toy_star()
