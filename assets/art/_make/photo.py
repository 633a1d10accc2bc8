"""Art of the photo corner: the roller backdrop's five pictures and its weighted bottom bar, the camera
on its tripod (stand and body apart, so the body can bob), and the printed photo's white frame.

    python3 assets/art/_make/make_all.py     (calls write_all and takes MANIFEST into sprites.json)

Drawn at the house's 100 px per unit. A backdrop picture hangs from the roller, so its pivot is the
middle of its top edge (rolling up is a scale about that edge); the stand stands on its bottom edge."""
import math

from lib import *

MANIFEST = {}
TOP = [0.5, 1.0]
BOTTOM = [0.5, 0.0]
PIC_W, PIC_H = 356, 268        # the panel between the backdrop's posts, under its top bar
SCALLOP = 12                   # the picture's soft wavy hem


_write = family('photo', MANIFEST, None)


def _panel(name, ground, things):
    """A picture on cloth with a scalloped hem: the ground fill, then what is drawn on it."""
    n = 8
    step = PIC_W / n
    hem = ''.join('Q%g %g %g %g ' % (PIC_W - step * (i + 0.5), PIC_H, PIC_W - step * (i + 1), PIC_H - SCALLOP)
                  for i in range(n))
    d = 'M2 0 H%g V%g ' % (PIC_W - 2, PIC_H - SCALLOP) + hem + 'Z'
    clip = '<clipPath id="clip_%s"><path d="%s"/></clipPath>' % (name, d)
    body = [path(d, ground, False)]
    body.append(g('\n'.join(things), 'clip-path="url(#clip_%s)"' % name))
    body.append(path(d))
    body.append(rect(0, 0, PIC_W, 10, 0, dark(WOOD), False))   # the roller's shadow along the top
    _write(name, PIC_W, PIC_H, body, TOP, clip)


def sunburst():
    c = light(PURPLE, 0.55)
    rays = [path('M178 268 L%g %g L%g %g Z' % (178 + 320 * math.cos(math.radians(180 + i * 180 / 7.0 - 5)),
                                               268 + 320 * math.sin(math.radians(180 + i * 180 / 7.0 - 5)),
                                               178 + 320 * math.cos(math.radians(180 + i * 180 / 7.0 + 5)),
                                               268 + 320 * math.sin(math.radians(180 + i * 180 / 7.0 + 5))),
                 light(PURPLE, 0.75), False) for i in range(8)]
    _panel('backdrop1', c, rays + [
        poly(star(70, 70, 28, 12), YELLOW), poly(star(290, 110, 22, 9), ORANGE),
        path(heart(270, 52, 20), RED), path(heart(96, 180, 16), light(RED, 0.3)),
        circle(190, 150, 9, BLUE), circle(150, 60, 7, GREEN), circle(320, 200, 8, BLUE)])


def beach():
    sea = mix(BLUE, GREEN, 0.25)
    _panel('backdrop2', light(BLUE, 0.55), [
        circle(290, 64, 36, YELLOW), circle(290, 64, 50, 'none', light(YELLOW, 0.4), 6),
        cloud(90, 60, 34), cloud(200, 96, 22),
        path('M0 170 Q60 160 120 170 T240 170 T360 170 V268 H0 Z', sea, False),
        path('M0 190 Q60 180 120 190 T240 190 T360 190', 'none', light(sea, 0.5), 5),
        path('M0 222 Q90 200 180 214 T360 206 V268 H0 Z', light(YELLOW, 0.45), False),
        # a sailing boat far out and a shell on the sand
        path('M60 160 H104 L96 170 H68 Z', RED), path('M82 158 V122 L102 152 Z', WHITE),
        path('M250 246 Q262 222 274 246 Z', light(RED, 0.45)),
        path('M256 246 L262 230 M262 246 V228 M268 246 L262 230', 'none', dark(light(RED, 0.45)), 2)])


def night():
    sky = mix(BLUE, PURPLE, 0.6)
    stars = [poly(star(x, y, r, r * 0.45), YELLOW, False) for x, y, r in
             [(40, 40, 10), (110, 90, 7), (160, 30, 9), (230, 70, 6), (320, 130, 8), (60, 150, 6), (200, 150, 7)]]
    _panel('backdrop3', dark(sky, 0.8), stars + [
        circle(280, 60, 34, light(YELLOW, 0.3), False), circle(296, 50, 30, dark(sky, 0.8), False),
        path('M0 220 Q80 196 160 214 T360 204 V268 H0 Z', dark(GREEN, 0.7), False),
        # a little house with a lit window on the hill
        rect(70, 184, 44, 36, 2, WOOD), path('M64 188 L92 164 L120 188 Z', RED),
        rect(84, 196, 14, 12, 2, YELLOW)])


def meadow():
    flowers = []
    for i, (x, y, c) in enumerate([(40, 222, RED), (92, 240, YELLOW), (150, 216, PURPLE), (206, 244, RED),
                                   (262, 226, ORANGE), (318, 242, PURPLE)]):
        flowers.append(path('M%g %g V%g' % (x, y, y + 24), 'none', dark(GREEN), 3))
        flowers += [circle(x + 7 * math.cos(a), y + 7 * math.sin(a), 6, c, False)
                    for a in [k * math.pi / 2.5 for k in range(5)]]
        flowers.append(circle(x, y, 4, YELLOW, False))
    _panel('backdrop4', light(BLUE, 0.6), [
        path('M0 150 Q90 110 180 140 T360 128 V268 H0 Z', light(GREEN, 0.25), False),
        path('M0 190 Q120 160 240 182 T360 176 V268 H0 Z', GREEN, False),
        circle(60, 56, 28, YELLOW, False), cloud(220, 52, 30), cloud(320, 84, 18),
        # a rainbow over the hills
        path('M150 150 A90 90 0 0 1 330 150', 'none', RED, 8),
        path('M160 150 A80 80 0 0 1 320 150', 'none', YELLOW, 8),
        path('M170 150 A70 70 0 0 1 310 150', 'none', BLUE, 8)] + flowers)


def under_sea():
    water = mix(BLUE, GREEN, 0.35)
    fish = []
    for x, y, c, s in [(90, 80, ORANGE, 1.0), (250, 60, YELLOW, 0.8), (200, 150, RED, 0.9)]:
        fish.append(path('M%g %g L%g %g V%g Z' % (x + 18 * s, y, x + 36 * s, y - 12 * s, y + 12 * s), c))
        fish.append(ellipse(x, y, 24 * s, 15 * s, c))
        fish.append(circle(x - 12 * s, y - 3 * s, 3 * s, O, False))
    bubbles = [circle(x, y, r, 'none', light(water, 0.6), 3) for x, y, r in
               [(60, 40, 6), (70, 20, 4), (300, 120, 7), (310, 96, 4), (150, 110, 5)]]
    _panel('backdrop5', water, fish + bubbles + [
        path('M0 230 Q90 214 180 228 T360 222 V268 H0 Z', light(YELLOW, 0.4), False),
        path('M40 236 Q30 200 44 170 M44 236 Q58 206 50 184', 'none', dark(GREEN), 6),
        path('M300 232 Q290 196 306 176 M304 232 Q320 204 314 186', 'none', GREEN, 6),
        path('M200 236 Q214 212 228 236 Z', light(RED, 0.3))])


def bar():
    _write('backdrop_bar', 372, 18, [
        rect(2, 2, 368, 14, 7, WOOD_D),
        rect(10, 5, 352, 4, 2, light(WOOD, 0.4), False)], [0.5, 0.5])


def camera_stand():
    W, H = 90, 150
    _write('camera_stand', W, H, [
        path('M45 10 L12 146', 'none', True, 12), path('M45 10 L12 146', 'none', dark(BLUE, 0.5), 6),
        path('M45 10 L78 146', 'none', True, 12), path('M45 10 L78 146', 'none', dark(BLUE, 0.5), 6),
        path('M45 10 V140', 'none', True, 12), path('M45 10 V140', 'none', mix(dark(BLUE, 0.5), O, 0.3), 6),
        rect(30, 2, 30, 14, 5, dark(BLUE, 0.6))], BOTTOM)


def camera_body():
    """The camera looks left, at the backdrop: the lens on the left, the flash on top."""
    W, H = 120, 92
    _write('camera_body', W, H, [
        rect(60, 4, 34, 18, 5, dark(RED, 0.85)),                          # flash housing
        rect(64, 7, 26, 11, 3, light(YELLOW, 0.6)),
        rect(14, 18, 100, 66, 14, RED),
        rect(14, 38, 100, 16, 0, dark(RED, 0.85), False),
        rect(14, 18, 100, 66, 14),
        circle(36, 51, 26, dark(BLUE, 0.45)), circle(36, 51, 18, BLUE), circle(36, 51, 9, dark(BLUE, 0.35), False),
        hi(30, 44, 6, 4, -30, 0.7),
        rect(2, 40, 14, 22, 4, dark(BLUE, 0.45)),                         # lens front
        circle(96, 30, 5, YELLOW, False),                                 # the ready light
        rect(84, 70, 24, 8, 3, light(RED, 0.5), False),
        rect(48, 84, 40, 6, 2, O, False),                                 # the slot the photos come out of
    ], [0.5, 0.5])


def print_frame():
    """A printed photo: a white card with a wider bottom edge; the picture itself is made in the game."""
    W, H = 104, 100
    _write('print', W, H, [
        rect(4, 6, 98, 92, 6, dark(WHITE, 0.8), False),
        rect(2, 2, 98, 92, 6, WHITE),
        rect(9, 9, 84, 63, 2, light(O, 0.8), False),
    ], [0.5, 0.5])
    _write('print_blank', 84, 63, [rect(0, 0, 84, 63, 0, light(O, 0.85), False)], [0.5, 0.5])


def write_all():
    sunburst(); beach(); night(); meadow(); under_sea()
    bar(); camera_stand(); camera_body(); print_frame()
