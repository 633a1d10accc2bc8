from lib import *

P = {}
SURF = {}
GROUND = set()   # props whose pivot is their bottom centre


def reg(name, w, h, body, ground=True, surf=None, defs=''):
    P[name] = (w, h, body, defs)
    if ground:
        GROUND.add(name)
    if surf:
        SURF[name] = surf


def book(name, c, emblem):
    W, H = 46, 66
    b = [rect(8, 2, 36, 62, 6, WHITE),
         rect(2, 2, 38, 62, 6, c),
         rect(2, 2, 12, 62, 6, dark(c), True),
         line(20, 10, 20, 56, light(c, 0.35), 3)]
    if emblem == 'star':
        b.append(poly(star(28, 32, 10, 4.5), YELLOW, True, 3))
    else:
        b.append(path(heart(28, 32, 10), light(c, 0.6), True, 3))
    reg(name, W, H, b)


def cushion():
    W, H = 94, 66
    c = ORANGE
    d = 'M10 14 Q47 2 84 14 Q92 33 84 52 Q47 64 10 52 Q2 33 10 14 Z'
    b = [path(d, c), path('M16 46 Q47 56 78 46', 'none', dark(c), 4),
         path(heart(47, 32, 13), RED, True, 3), hi(26, 20, 12, 5, -15, 0.5)]
    for x, y in ((10, 14), (84, 14), (84, 52), (10, 52)):
        b.append(circle(x, y, 4, light(c, 0.4), True, 3))
    reg('cushion', W, H, b)


def pot_plant():
    W, H = 78, 114
    pot = mix(ORANGE, RED, 0.45)
    lf = GREEN
    b = []
    for d in ('M39 66 Q10 54 6 24 Q30 28 39 66 Z', 'M39 66 Q66 52 72 22 Q46 28 39 66 Z', 'M39 66 Q24 28 40 2 Q56 30 39 66 Z'):
        b.append(path(d, lf))
    b.append(path('M39 64 Q28 44 18 32 M39 64 Q52 44 62 30 M39 64 V16', 'none', dark(lf), 3))
    b.append(path('M14 70 H64 L58 110 Q57 112 54 112 H24 Q21 112 20 110 Z', pot))
    b.append(rect(8, 62, 62, 16, 6, light(pot, 0.2)))
    b.append(hi(22, 68, 8, 3, 0, 0.5))
    reg('pot_plant', W, H, b)


def ball():
    W, H = 66, 66
    b = [circle(33, 33, 31, RED),
         path('M6 22 Q33 34 60 22 L63 36 Q33 50 3 36 Z', WHITE, True, 3),
         circle(33, 33, 31),
         hi(20, 17, 10, 6, -35, 0.7)]
    reg('ball', W, H, b, ground=False)


def block(name, c, shape):
    W, H = 54, 54
    b = [rect(2, 2, 50, 50, 10, c), rect(9, 9, 36, 36, 7, light(c, 0.3), False)]
    if shape == 'star':
        b.append(poly(star(27, 28, 13, 6), dark(c, 0.9), True, 3))
    elif shape == 'circle':
        b.append(circle(27, 27, 11, dark(c, 0.9), True, 3))
    else:
        b.append(path('M27 15 L39 37 H15 Z', dark(c, 0.9), True, 3))
    b.append(hi(14, 11, 7, 3, -20, 0.6))
    reg(name, W, H, b)


def vase():
    W, H = 62, 112
    c = BLUE
    b = [path('M31 50 Q30 26 20 12', 'none', dark(GREEN), 4), path('M31 50 Q34 28 44 16', 'none', dark(GREEN), 4),
         path('M20 22 Q10 18 12 4 Q18 10 20 4 Q24 10 28 4 Q32 18 20 22 Z', RED, True, 3),
         path('M44 26 Q34 22 36 8 Q42 14 44 8 Q48 14 52 8 Q56 22 44 26 Z', YELLOW, True, 3),
         path('M22 44 H40 Q40 56 52 72 Q60 86 52 100 Q46 110 31 110 Q16 110 10 100 Q2 86 10 72 Q22 56 22 44 Z', c),
         rect(18, 40, 26, 10, 4, light(c, 0.3)),
         path('M8 86 Q31 94 54 86', 'none', light(c, 0.55), 6),
         hi(18, 80, 5, 10, 10, 0.5)]
    reg('vase', W, H, b)


def teddy():
    W, H = 96, 114
    c = WOOD
    lc = light(c, 0.45)
    b = []
    b.append(ellipse(24, 100, 18, 12, c))
    b.append(ellipse(72, 100, 18, 12, c))
    b.append(ellipse(48, 78, 32, 32, c))
    b.append(ellipse(48, 82, 18, 20, lc, False))
    b.append(ellipse(18, 70, 12, 18, c, True, None, 'transform="rotate(25 18 70)"'))
    b.append(ellipse(78, 70, 12, 18, c, True, None, 'transform="rotate(-25 78 70)"'))
    b.append(ellipse(24, 102, 9, 7, lc, False))
    b.append(ellipse(72, 102, 9, 7, lc, False))
    for x in (22, 74):
        b.append(circle(x, 14, 12, c))
        b.append(circle(x, 14, 6, lc, False))
    b.append(circle(48, 34, 28, c))
    b.append(ellipse(48, 44, 13, 10, lc))
    b.append(ellipse(48, 40, 5, 3.5, O, False))
    b.append(path('M44 48 Q48 52 52 48', 'none', O, 3))
    b.append(circle(38, 30, 3.5, O, False))
    b.append(circle(58, 30, 3.5, O, False))
    b.append(circle(30, 40, 4, light(RED, 0.4), False, None, 'opacity="0.7"'))
    b.append(circle(66, 40, 4, light(RED, 0.4), False, None, 'opacity="0.7"'))
    b.append(path('M48 62 L32 54 L32 70 Z', RED, True, 3))
    b.append(path('M48 62 L64 54 L64 70 Z', RED, True, 3))
    b.append(circle(48, 62, 5, dark(RED), True, 3))
    b.append(hi(38, 16, 8, 4, -25, 0.4))
    reg('teddy', W, H, b)


def toy_car():
    W, H = 106, 62
    c = GREEN
    b = [path('M6 42 Q4 28 18 26 L30 24 Q38 8 56 8 H66 Q80 8 86 24 L94 26 Q104 30 102 44 Q100 50 94 50 H12 Q6 50 6 42 Z', c),
         path('M38 24 Q44 14 56 14 V24 Z', light(BLUE, 0.5), True, 3),
         path('M62 14 Q74 14 80 24 H62 Z', light(BLUE, 0.5), True, 3),
         circle(98, 36, 4, YELLOW, True, 3),
         hi(26, 32, 8, 3, -10, 0.5)]
    for x in (28, 78):
        b.append(circle(x, 48, 12, dark(WOOD_D, 0.8)))
        b.append(circle(x, 48, 5, WHITE, True, 3))
    reg('toy_car', W, H, b)


def tray():
    W, H = 152, 30
    c = light(BLUE, 0.2)
    b = [path('M2 8 H150 V12 Q150 28 132 28 H20 Q2 28 2 12 Z', c),
         rect(14, 14, 20, 6, 3, dark(c), False), rect(118, 14, 20, 6, 3, dark(c), False),
         rect(2, 4, 148, 8, 4, light(c, 0.3)),
         hi(60, 20, 30, 2, 0, 0.45)]
    reg('tray', W, H, b, surf=[('top (carrying surface)', H - 6)])


def cup():
    W, H = 56, 50
    c = RED
    b = [path('M38 16 Q54 14 52 28 Q50 40 36 38', 'none', O, 12), path('M38 16 Q54 14 52 28 Q50 40 36 38', 'none', c, 4),
         path('M4 6 H42 V34 Q42 48 28 48 H18 Q4 48 4 34 Z', c),
         ellipse(23, 6, 19, 4, dark(c)),
         circle(15, 26, 3, WHITE, False), circle(27, 34, 3, WHITE, False), circle(32, 20, 3, WHITE, False),
         hi(12, 18, 3, 8, 0, 0.5)]
    reg('cup', W, H, b)


def plate():
    W, H = 98, 22
    b = [path('M2 6 H96 Q90 20 70 20 H28 Q8 20 2 6 Z', WHITE),
         ellipse(49, 6, 47, 4, light(BLUE, 0.5)),
         path('M20 14 H78', 'none', light(BLUE, 0.2), 3)]
    reg('plate', W, H, b, surf=[('top (food rests here)', H - 4)])


def apple():
    W, H = 48, 56
    c = RED
    b = [path('M24 16 Q22 6 28 2', 'none', WOOD_D, 5), path('M27 10 Q38 2 44 8 Q36 16 27 10 Z', GREEN, True, 3),
         path('M24 16 Q36 10 42 18 Q50 32 42 46 Q34 56 24 50 Q14 56 6 46 Q-2 32 6 18 Q12 10 24 16 Z', c),
         hi(13, 24, 4, 8, 20, 0.6)]
    reg('apple', W, H, b)


def banana():
    W, H = 80, 42
    c = YELLOW
    b = [path('M6 10 Q10 36 42 38 Q66 38 76 16 Q62 26 42 26 Q18 24 14 8 Z', c),
         path('M16 12 Q24 28 44 31', 'none', dark(c, 0.85), 3),
         path('M6 10 L4 4 L12 4 L14 8', WOOD_D, True, 3),
         path('M76 16 L78 20', 'none', WOOD_D, 6),
         hi(44, 33, 14, 2, -5, 0.5)]
    reg('banana', W, H, b)


def bell():
    W, H = 62, 58
    c = YELLOW
    b = [rect(26, 2, 10, 12, 4, dark(c, 0.9)),
         path('M8 44 Q8 14 31 14 Q54 14 54 44 Z', c),
         hi(20, 26, 5, 9, 25, 0.6),
         rect(2, 42, 58, 14, 6, WOOD_D)]
    reg('bell', W, H, b)


def duck():
    W, H = 72, 62
    c = YELLOW
    b = [path('M8 30 Q4 58 36 58 Q62 58 66 40 Q68 28 58 30 Q52 34 48 34 Q54 26 52 18', c),
         path('M8 30 Q4 58 36 58 Q62 58 66 40 Q68 28 58 30 Q52 34 46 34 L8 30 Z', c, False),
         path('M8 30 Q4 58 36 58 Q62 58 66 40 Q68 28 58 30 Q52 34 46 34', 'none'),
         circle(32, 22, 18, c),
         path('M14 22 Q2 20 2 26 Q4 32 16 30 Z', ORANGE, True, 3),
         circle(30, 16, 3.5, O, False),
         path('M24 42 Q36 52 50 40', 'none', dark(c, 0.85), 4),
         hi(40, 12, 6, 4, -30, 0.6), hi(54, 44, 6, 3, -20, 0.4)]
    reg('squeaky_duck', W, H, b)


def lamp():
    W, H = 78, 134
    sh = light(ORANGE, 0.35)
    b = [rect(14, 118, 50, 14, 7, WOOD_D),
         rect(34, 54, 10, 66, 5, WOOD),
         path('M20 8 H58 L74 58 Q74 62 70 62 H8 Q4 62 4 58 Z', sh),
         path('M24 18 L16 50', 'none', '#ffffff', 6, 'opacity="0.6"'),
         path('M6 52 H72', 'none', ORANGE, 5)]
    reg('lamp', W, H, b)


def conveyor_belt():
    W, H = 300, 60
    belt = light(BLUE, 0.25)
    b = []
    # frame with rollers, then the belt band; no outline on the left/right edges so segments tile
    b.append(rect(-4, 24, 308, 30, 0, dark(WOOD_D, 0.9), False))
    for x in range(30, 300, 60):
        b.append(circle(x, 38, 10, light(WOOD, 0.3)))
        b.append(circle(x, 38, 3, O, False))
    b.append(line(-4, 54, 304, 54))
    b.append(rect(-4, 4, 308, 20, 0, belt, False))
    for x in range(-30, 330, 30):
        b.append(path('M%g 22 L%g 6 L%g 6 L%g 22 Z' % (x, x + 12, x + 24, x + 12), light(belt, 0.45), False))
    b.append(line(-4, 4, 304, 4))
    b.append(line(-4, 24, 304, 24))
    reg('conveyor_belt', W, H, b, ground=False, surf=[('belt top', H - 4)])


def ice_cream():
    W, H = 50, 100
    cone = mix(WOOD, ORANGE, 0.5)
    b = [path('M7 46 L25 98 L43 46 Z', cone),
         path('M0 60 L50 50 M0 74 L50 64 M0 88 L50 78 M12 40 L34 100 M26 40 L48 100 M-2 40 L20 100', 'none', dark(cone, 0.85), 3,
              'clip-path="url(#cone)"'),
         path('M7 46 L25 98 L43 46', 'none'),
         circle(25, 38, 17, light(GREEN, 0.35)),
         path('M8 42 Q12 50 18 44 Q24 52 30 44 Q36 52 42 42', 'none'),
         circle(25, 22, 15, '#f3b6c8'),
         path('M10 26 Q16 32 22 26 Q28 32 34 26 Q38 30 40 24', 'none'),
         circle(27, 7, 5, RED, True, 3),
         hi(18, 16, 5, 3, -30, 0.6)]
    reg('ice_cream', W, H, b, ground=False, defs='<clipPath id="cone"><path d="M7 46 L25 98 L43 46 Z"/></clipPath>')


def hat():
    W, H = 100, 60
    c = light(YELLOW, 0.35)
    b = [ellipse(50, 48, 48, 10, c),
         path('M22 46 Q20 8 50 6 Q80 8 78 46 Z', c),
         path('M22 38 Q50 46 78 38 L79 28 Q50 36 21 28 Z', RED, True, 3),
         circle(72, 34, 7, light(RED, 0.45), True, 3),
         hi(36, 18, 7, 4, -30, 0.5)]
    reg('hat', W, H, b, ground=False)


def glasses():
    W, H = 98, 36
    c = PURPLE
    b = [path('M40 16 Q49 10 58 16', 'none', c, 10), path('M40 16 Q49 10 58 16', 'none'),
         line(4, 12, 14, 12, c, 6)]
    for x in (26, 72):
        b.append(circle(x, 20, 15, light(BLUE, 0.6), True, None, 'fill-opacity="0.8"'))
        b.append(circle(x, 20, 15, 'none', c, 6))
        b.append(circle(x, 20, 18.5, 'none', O, 2.5))
        b.append(circle(x, 20, 11.5, 'none', O, 2.5))
        b.append(hi(x - 5, 15, 4, 2.5, -30, 0.8))
    reg('glasses', W, H, b, ground=False)


book('book_red', RED, 'star')
book('book_blue', BLUE, 'heart')
cushion(); pot_plant(); ball()
block('block_red', RED, 'star'); block('block_yellow', YELLOW, 'circle'); block('block_blue', BLUE, 'tri')
vase(); teddy(); toy_car(); tray(); cup(); plate(); apple(); banana(); bell(); duck(); lamp(); conveyor_belt()
ice_cream(); hat(); glasses()


def write_all():
    for n, (w, h, body, defs) in P.items():
        write('props/' + n, w, h, body, defs)
