from lib import *

F = {}      # name -> (w, h, body)
SURF = {}   # name -> list of (label, px from bottom)


HOUSE_BODY = {}   # pictures whose sprite in the house differs from the miniature's drawing


def reg(name, w, h, body, surf):
    F[name] = (w, h, body)
    SURF[name] = surf


def table():
    W, H = 260, 118
    b = []
    # legs first so the top and cloth overlap them
    for x in (34, 206):
        b.append(path('M%g 40 L%g 40 L%g 114 Q%g 116 %g 116 L%g 116 Q%g 116 %g 114 Z' % (x, x + 20, x + 17, x + 17, x + 14, x + 6, x + 3, x + 3), WOOD_D))
    b.append(rect(20, 30, 220, 14, 5, dark(WOOD, 0.85)))
    b.append(rect(2, 2, 256, 30, 10, WOOD))
    b.append(line(14, 12, 110, 12, light(WOOD, 0.45), 4))
    # a checked runner hanging over the front edge
    cl = light(RED, 0.45)
    b.append(path('M92 2 H168 V56 Q159 66 149 56 Q140 66 130 56 Q121 66 111 56 Q102 66 92 56 Z', cl))
    for x in (111, 130, 149):
        b.append(line(x, 4, x, 54, RED, 5, 'opacity="0.55"'))
    b.append(line(94, 22, 166, 22, RED, 5, 'opacity="0.55"'))
    b.append(line(94, 40, 166, 40, RED, 5, 'opacity="0.55"'))
    b.append(path('M92 2 H168 V56 Q159 66 149 56 Q140 66 130 56 Q121 66 111 56 Q102 66 92 56 Z'))
    reg('table', W, H, b, [('top', H - 2)])


def kitchen_counter():
    W, H = 340, 152
    b = []
    body = light(GREEN, 0.35)
    b.append(rect(10, 132, 320, 18, 6, dark(body)))
    b.append(rect(8, 26, 324, 112, 8, body))
    # three fronts: cupboard, oven with glowing window, drawers
    b.append(rect(22, 40, 88, 86, 8, light(body, 0.35)))
    b.append(circle(96, 84, 6, WOOD_D))
    b.append(rect(124, 40, 98, 86, 10, light(ORANGE, 0.55)))
    b.append(rect(136, 60, 74, 50, 10, mix(ORANGE, RED, 0.35)))
    b.append(rect(140, 64, 30, 14, 6, light(ORANGE, 0.55), False, None, 'opacity="0.7"'))
    b.append(rect(146, 46, 54, 8, 4, WOOD_D))
    b.append(rect(236, 40, 84, 38, 8, light(body, 0.35)))
    b.append(rect(236, 88, 84, 38, 8, light(body, 0.35)))
    b.append(rect(266, 54, 24, 8, 4, WOOD_D))
    b.append(rect(266, 102, 24, 8, 4, WOOD_D))
    b.append(rect(2, 10, 336, 22, 8, WOOD))
    b.append(line(14, 17, 150, 17, light(WOOD, 0.45), 4))
    reg('kitchen_counter', W, H, b, [('worktop', H - 10)])


def shelf():
    W, H = 200, 282
    b = []
    b.append(rect(14, 10, 172, 262, 6, light(WOOD, 0.45)))
    # shelf boards at y 96 and 188; bottom at 262
    b.append(rect(10, 262, 180, 18, 6, WOOD_D))
    for y in (96, 188):
        b.append(rect(14, y, 172, 14, 5, WOOD))
        b.append(rect(18, y + 14, 164, 6, 3, dark(light(WOOD, 0.45), 0.85), False))
    b.append(rect(2, 2, 24, 278, 8, WOOD))
    b.append(rect(174, 2, 24, 278, 8, WOOD))
    b.append(rect(2, 2, 196, 18, 8, WOOD))
    b.append(line(12, 9, 120, 9, light(WOOD, 0.45), 4))
    reg('shelf', W, H, b, [('top', H - 2), ('upper shelf', H - 96), ('lower shelf', H - 188), ('bottom shelf', H - 262)])


def sofa():
    W, H = 380, 162
    b = []
    c = BLUE
    for x in (40, 326):
        b.append(rect(x, 140, 14, 20, 5, WOOD_D))
    b.append(rect(28, 8, 324, 104, 34, c))
    b.append(line(190, 24, 190, 80, dark(c), 4))
    b.append(rect(20, 100, 340, 46, 16, dark(c, 0.88)))
    b.append(rect(52, 78, 140, 36, 16, light(c, 0.25)))
    b.append(rect(188, 78, 140, 36, 16, light(c, 0.25)))
    b.append(line(66, 88, 120, 88, light(c, 0.6), 5))
    b.append(line(202, 88, 256, 88, light(c, 0.6), 5))
    for x in (2, 318):
        b.append(rect(x, 50, 60, 96, 28, c))
        b.append(hi(x + 22, 66, 14, 7, -15, 0.45))
    b.append(hi(90, 28, 40, 9, -6, 0.35))
    reg('sofa', W, H, b, [('seat', H - 78), ('arms', H - 50), ('back', H - 8)])


def bath():
    W, H = 340, 176
    b = []
    # clawed feet
    for x in (56, 266):
        b.append(path('M%g 140 Q%g 172 %g 172 Q%g 174 %g 166 Q%g 158 %g 140 Z' % (x, x - 2, x - 10, x - 18, x - 12, x + 10, x + 18), ORANGE))
    b.append(path('M16 58 H324 V92 Q324 152 254 152 H86 Q16 152 16 92 Z', WHITE))
    b.append(path('M24 100 H316', BLUE, BLUE, 10, 'opacity="0.55"'))
    b.append(hi(76, 86, 30, 9, -8, 0.6))
    b.append(rect(6, 44, 328, 22, 11, light(BLUE, 0.3)))
    # tap on the left
    b.append(path('M34 46 V22 Q34 8 50 8 H70 Q80 8 80 18 V26', 'none', O, 12))
    b.append(path('M34 46 V22 Q34 8 50 8 H70 Q80 8 80 18 V26', 'none', ORANGE, 5))
    b.append(rect(26, 36, 18, 12, 4, ORANGE))
    reg('bath', W, H, b, [('rim', H - 44), ('inside (water level)', H - 100)])


def bed():
    W, H = 410, 202
    b = []
    for x in (58, 370):
        b.append(rect(x, 160, 16, 38, 6, WOOD_D))
    b.append(rect(40, 134, 352, 34, 10, WOOD))
    b.append(rect(44, 98, 340, 44, 14, WHITE))
    # blanket with dots
    bl = light(PURPLE, 0.2)
    b.append(path('M150 92 H372 Q388 92 388 108 V146 Q388 156 376 156 H160 Q146 156 146 142 V96 Z', bl))
    for i, (x, y) in enumerate([(180, 114), (230, 130), (280, 112), (330, 132), (360, 108), (205, 144), (305, 146)]):
        b.append(circle(x, y, 6, light(PURPLE, 0.6), False))
    b.append(path('M150 96 Q160 108 150 120', 'none', dark(bl), 4))
    b.append(rect(62, 74, 96, 34, 16, WHITE))
    b.append(hi(90, 84, 20, 6, -6, 0.8))
    b.append(rect(2, 2, 52, 196, 24, WOOD))
    b.append(circle(28, 40, 12, light(WOOD, 0.4), False))
    b.append(path(heart(28, 40, 11), RED, False))
    b.append(rect(374, 70, 34, 128, 16, WOOD))
    reg('bed', W, H, b, [('mattress/blanket', H - 96), ('pillow', H - 74), ('headboard', H - 2), ('footboard', H - 70)])


def cafe_table():
    W, H = 140, 118
    b = []
    b.append(rect(30, 100, 80, 16, 8, WOOD_D))
    b.append(rect(62, 18, 16, 86, 6, WOOD_D))
    b.append(rect(2, 2, 136, 20, 10, WHITE))
    b.append(rect(2, 14, 136, 8, 4, WOOD, False))
    b.append(rect(2, 2, 136, 20, 10))
    b.append(hi(36, 8, 20, 3, 0, 0.9))
    reg('cafe_table', W, H, b, [('top', H - 2)])


def shop_counter():
    W, H = 360, 162
    b = []
    b.append(rect(10, 142, 340, 18, 6, dark(BLUE, 0.8)))
    b.append(rect(8, 30, 344, 118, 10, BLUE))
    for i, x in enumerate((22, 132, 242)):
        b.append(rect(x, 46, 96, 86, 12, light(BLUE, 0.45)))
    # little icons in the panels: bag, star, heart
    b.append(path('M48 78 H92 L88 118 H52 Z', ORANGE))
    b.append(path('M58 78 Q58 62 70 62 Q82 62 82 78', 'none'))
    b.append(poly(star(180, 89, 26, 11), YELLOW))
    b.append(path(heart(290, 90, 24), RED))
    b.append(rect(2, 14, 356, 22, 8, WOOD))
    b.append(line(14, 21, 160, 21, light(WOOD, 0.45), 4))
    reg('shop_counter', W, H, b, [('top', H - 14)])


def wardrobe_rail():
    W, H = 320, 302
    b = []
    for x in (38, 282):
        b.append(circle(x, 288, 12, dark(WOOD_D, 0.9)))
        b.append(circle(x, 288, 4, light(WOOD, 0.4), False))
    b.append(rect(10, 262, 300, 18, 8, WOOD))
    b.append(rect(46, 226, 228, 14, 6, light(WOOD, 0.3)))
    b.append(rect(24, 20, 18, 248, 8, WOOD_D))
    b.append(rect(278, 20, 18, 248, 8, WOOD_D))
    b.append(rect(6, 12, 308, 20, 10, ORANGE))
    b.append(circle(14, 22, 12, ORANGE))
    b.append(circle(306, 22, 12, ORANGE))
    b.append(hi(60, 17, 40, 3, 0, 0.7))
    reg('wardrobe_rail', W, H, b, [('rail bar (centre)', H - 22), ('shoe shelf', H - 226), ('base', H - 262)])


def salon_chair():
    W, H = 184, 222
    b = []
    b.append(ellipse(92, 208, 64, 12, dark(WHITE, 0.8)))
    b.append(rect(82, 130, 20, 76, 6, light(BLUE, 0.2)))
    b.append(rect(40, 2, 112, 114, 36, PURPLE))
    b.append(rect(58, 18, 76, 70, 24, light(PURPLE, 0.3), False))
    b.append(rect(14, 100, 156, 36, 16, dark(PURPLE, 0.88)))
    b.append(rect(4, 72, 30, 58, 12, PURPLE))
    b.append(rect(150, 72, 30, 58, 12, PURPLE))
    b.append(rect(20, 138, 24, 10, 4, light(BLUE, 0.2)))
    b.append(line(32, 148, 80, 160, O, 4))
    b.append(hi(66, 18, 16, 6, -20, 0.55))
    reg('salon_chair', W, H, b, [('seat', H - 100), ('armrests', H - 72), ('back', H - 2)])


def toy_chest():
    W, H = 224, 134
    b = []
    b.append(rect(8, 30, 208, 100, 12, WOOD))
    for i, (x, c) in enumerate([(20, RED), (84, YELLOW), (148, BLUE)]):
        b.append(rect(x, 48, 56, 64, 12, c))
    b.append(poly(star(48, 80, 18, 8), light(YELLOW, 0.5), False))
    b.append(circle(112, 80, 14, light(BLUE, 0.6), False))
    b.append(path(heart(176, 80, 16), light(RED, 0.5), False))
    b.append(path('M2 36 Q2 4 30 4 H194 Q222 4 222 36 Z', WOOD_D))
    b.append(rect(98, 26, 28, 20, 6, ORANGE))
    b.append(hi(50, 14, 26, 4, 0, 0.4))
    reg('toy_chest', W, H, b, [('lid', H - 4)])


def icecream_counter():
    W, H = 420, 182
    b = []
    pk = light(RED, 0.5)
    b.append(rect(10, 162, 400, 18, 6, dark(pk)))
    b.append(rect(8, 78, 404, 90, 10, WHITE))
    for x in range(24, 400, 44):
        b.append(rect(x, 82, 22, 82, 0, pk, False))
    b.append(rect(8, 78, 404, 90, 10))
    # scalloped trim
    d = 'M8 78 ' + ''.join('Q%g %g %g 78 ' % (x + 14, 102, x + 28) for x in range(8, 412, 28)) + 'Z'
    b.append(path(d, light(PURPLE, 0.3)))
    # glass case with tubs
    b.append(rect(130, 8, 276, 66, 14, light(BLUE, 0.6)))
    for i, c in enumerate(['#f3b6c8', WHITE, light(GREEN, 0.2), '#b98563', light(YELLOW, 0.3)]):
        x = 146 + i * 52
        b.append(path('M%g 52 Q%g 30 %g 34 Q%g 26 %g 36 Q%g 32 %g 52 Z' % (x, x + 4, x + 14, x + 22, x + 30, x + 42, x + 44), c))
        b.append(rect(x - 4, 50, 52, 16, 4, light(BLUE, 0.2)))
    b.append(rect(130, 8, 276, 66, 14, light(BLUE, 0.85), True, None, 'fill-opacity="0.35"'))
    b.append(path('M150 20 L172 20 M150 32 L160 32', 'none', '#ffffff', 6, 'opacity="0.8"'))
    b.append(rect(2, 66, 416, 18, 8, WOOD))
    reg('icecream_counter', W, H, b, [('counter top', H - 66), ('glass case top', H - 8)])


def music_stage():
    W, H = 520, 82
    b = []
    b.append(rect(2, 14, 516, 66, 16, PURPLE))
    b.append(rect(2, 14, 516, 22, 10, WOOD))
    b.append(line(16, 21, 300, 21, light(WOOD, 0.45), 4))
    for i, x in enumerate(range(34, 500, 48)):
        c = YELLOW if i % 2 == 0 else ORANGE
        b.append(circle(x, 58, 10, c))
        b.append(hi(x - 3, 55, 4, 2.5, -30, 0.7))
    reg('music_stage', W, H, b, [('stage top', H - 14)])


def photo_backdrop():
    W, H = 420, 362
    b = []
    for x in (20, 400):
        b.append(path('M%g 358 L%g 358' % (x - 18, x + 18), 'none', O, 10))
        b.append(path('M%g 358 L%g 358' % (x - 18, x + 18), 'none', WOOD_D, 4))
        b.append(rect(x - 7, 10, 14, 346, 6, WOOD_D))
    b.append(rect(6, 6, 408, 18, 9, WOOD))
    # in the house the panel is the roller's own pictures (photo/backdrop1..5); the thumbnails draw one
    frame = list(b)
    bg = light(PURPLE, 0.55)
    d = 'M32 24 H388 V292 ' + ''.join('Q%g 312 %g 292 ' % (x - 22.25, x - 44.5) for x in [388 - 44.5 * i for i in range(8)]) + 'Z'
    b.append(path(d, bg))
    # big soft sun rays and a few stars and hearts
    for i in range(8):
        a = math.radians(180 + i * 180 / 7.0)
        b.append(path('M210 292 L%g %g L%g %g Z' % (210 + 260 * math.cos(a - 0.09), 292 + 260 * math.sin(a - 0.09),
                                                    210 + 260 * math.cos(a + 0.09), 292 + 260 * math.sin(a + 0.09)),
                      light(PURPLE, 0.75), False, None, 'clip-path="url(#pbclip)"'))
    b.append(poly(star(96, 96, 30, 13), YELLOW))
    b.append(poly(star(320, 140, 24, 10), ORANGE))
    b.append(path(heart(300, 76, 22), RED))
    b.append(path(heart(120, 210, 18), light(RED, 0.3)))
    b.append(circle(220, 180, 10, BLUE))
    b.append(circle(180, 80, 7, GREEN))
    b.append(circle(350, 230, 8, BLUE))
    b.append(path(d))
    reg('photo_backdrop', W, H, b, [('floor (stands on it)', 0)])
    # the house's sprite is the frame alone; the miniatures keep the whole drawing
    HOUSE_BODY['photo_backdrop'] = frame
    F['photo_backdrop'] = (W, H, b, '<clipPath id="pbclip"><path d="%s"/></clipPath>' % d)


def gift_machine():
    W, H = 244, 342
    b = []
    body = RED
    b.append(rect(24, 320, 196, 20, 8, dark(body)))
    b.append(rect(14, 150, 216, 176, 22, body))
    # glass dome with gifts
    b.append(path('M30 156 V96 Q30 14 122 14 Q214 14 214 96 V156 Z', light(BLUE, 0.7)))
    gifts = [(52, 112, 40, ORANGE, GREEN), (98, 118, 34, PURPLE, YELLOW), (140, 108, 44, GREEN, RED), (74, 80, 30, BLUE, ORANGE),
             (124, 76, 30, YELLOW, PURPLE)]
    for x, y, s, c, rib in gifts:
        b.append(rect(x, y, s, s, 6, c))
        b.append(rect(x + s / 2 - 4, y, 8, s, 0, rib, False))
        b.append(path('M%g %g q-10 -12 -2 -14 q6 0 2 14 q4 -14 10 -14 q8 2 -10 14' % (x + s / 2, y), rib))
    b.append(path('M30 156 V96 Q30 14 122 14 Q214 14 214 96 V156 Z', '#ffffff', True, None, 'fill-opacity="0.25"'))
    b.append(hi(70, 52, 26, 10, -40, 0.75))
    b.append(rect(14, 146, 216, 20, 10, dark(body, 0.9)))
    b.append(circle(122, 10, 8, YELLOW))
    # crank knob and coin slot
    b.append(circle(86, 214, 30, light(YELLOW, 0.2)))
    b.append(rect(78, 190, 16, 48, 8, ORANGE))
    b.append(hi(76, 204, 8, 5, -30, 0.7))
    b.append(rect(156, 196, 44, 40, 10, light(body, 0.5)))
    b.append(rect(172, 204, 12, 24, 6, dark(body, 0.6)))
    # chute where the gift comes out
    b.append(rect(60, 256, 124, 56, 16, dark(body, 0.6)))
    b.append(path('M64 300 H180', 'none', light(body, 0.5), 6))
    b.append(hi(48, 170, 18, 5, 0, 0.35))
    reg('gift_machine', W, H, b, [('chute floor', H - 302), ('dome top', H - 14)])


for fn in (table, kitchen_counter, shelf, sofa, bath, bed, cafe_table, shop_counter, wardrobe_rail, salon_chair, toy_chest,
           icecream_counter, music_stage, photo_backdrop, gift_machine):
    fn()


def draw(name, x, y_bottom, s=1.0):
    """Places furniture with its bottom centre at (x, y_bottom) in a parent drawing."""
    w, h = F[name][0], F[name][1]
    return tr(x - w * s / 2, y_bottom - h * s, F[name][2], s)


def write_all():
    for n, v in F.items():
        w, h, body = v[0], v[1], HOUSE_BODY.get(n, v[2])
        defs = v[3] if len(v) > 3 else ''
        write('furniture/' + n, w, h, body, defs)
