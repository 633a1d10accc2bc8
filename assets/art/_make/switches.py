"""Art of the switches, doors and lights: the lamps' light, the kitchen's ceiling light and its beam, the
disco ball and its spots, the living-room curtains and their rod, the bedroom dresser with its drawers,
the day and night hills picture, the kitchen clock, the cuckoo clock, the toy car with its hatch and a
toy plane.

    python3 assets/art/_make/make_all.py     (calls write_all and takes MANIFEST into sprites.json)

Drawn at the house's 100 px per unit. The pictures that lie over a picture of the floor art (the hills,
the kitchen clock) are drawn by the floor art's own functions, so they cover it exactly."""
from lib import *
import house as H

MANIFEST = {}
BOTTOM, CENTRE, TOP = [0.5, 0.0], [0.5, 0.5], [0.5, 1.0]
THIN = 3
CURTAIN = light(GREEN, 0.1)          # the living room's curtains, as the floor art had them
WARM = '#fff1b8'                     # lamp light


def _write(name, w, h, body, pivot, defs=''):
    write('switches/' + name, w, h, body, defs)
    MANIFEST['switches/' + name] = {'pivot': pivot}


# ---------------------------------------------------------------- lamps

GLOW = ('<radialGradient id="lampglow"><stop offset="0" stop-color="%s" stop-opacity="0.85"/>'
        '<stop offset="0.55" stop-color="%s" stop-opacity="0.35"/><stop offset="1" stop-color="%s" stop-opacity="0"/>'
        '</radialGradient>' % (WARM, WARM, WARM))


def lamp_light():
    # the glow around a lamp's shade, and the shade lit from inside (the same shape as props/lamp)
    _write('lamp_glow', 240, 200, [ellipse(120, 100, 118, 98, 'url(#lampglow)', False)], CENTRE, GLOW)
    _write('lamp_shade_lit', 78, 134, [
        path('M20 8 H58 L74 58 Q74 62 70 62 H8 Q4 62 4 58 Z', WARM),
        path('M24 18 L16 50', 'none', '#ffffff', 6, 'opacity="0.8"'),
        path('M6 52 H72', 'none', YELLOW, 5),
    ], BOTTOM)


def ceiling_light():
    # hangs from the ceiling by its cord; the beam hangs from the shade's rim
    _write('ceiling_lamp', 80, 110, [
        rect(28, 2, 24, 10, 4, WOOD_D),
        line(40, 12, 40, 70, O, 4),
        path('M22 70 H58 L76 104 Q76 108 72 108 H8 Q4 108 4 104 Z', light(RED, 0.35)),
        path('M26 78 L16 100', 'none', '#ffffff', 5, 'opacity="0.6"'),
    ], TOP)
    beam = ('<linearGradient id="beam" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s" stop-opacity="0.75"/>'
            '<stop offset="1" stop-color="%s" stop-opacity="0"/></linearGradient>' % (WARM, WARM))
    _write('ceiling_beam', 240, 280, [path('M88 0 H152 L240 280 H0 Z', 'url(#beam)', False)], TOP, beam)


def disco():
    tiles = []
    for row in range(-3, 4):
        for col in range(-3, 4):
            x, y = 40 + col * 10, 40 + row * 10
            if (x - 40) ** 2 + (y - 40) ** 2 < 30 ** 2:
                tone = [light(BLUE, 0.7), WHITE, light(PURPLE, 0.6), '#dfe8f0'][(row * 3 + col) % 4]
                tiles.append(rect(x - 5, y - 5, 10, 10, 1, tone, O, 1))
    defs = '<clipPath id="ball"><circle cx="40" cy="40" r="34"/></clipPath>'
    _write('disco_ball', 80, 80, [circle(40, 40, 34, '#dfe8f0'), g(tiles, 'clip-path="url(#ball)"'),
                                  circle(40, 40, 34), hi(28, 26, 8, 5, -30, 0.8)], CENTRE, defs)
    _write('disco_cord', 8, 100, [line(4, 0, 4, 100, O, 4)], TOP)
    spot = ('<radialGradient id="spot"><stop offset="0" stop-color="#ffffff" stop-opacity="0.95"/>'
            '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient>')
    _write('disco_spot', 40, 40, [circle(20, 20, 20, 'url(#spot)', False)], CENTRE, spot)


# ---------------------------------------------------------------- curtains

CURTAIN_W, CURTAIN_H = 184, 304       # one half: from the rod's end to the window's middle, rod to below the sill


def curtains():
    w, h = CURTAIN_W, CURTAIN_H
    folds = [path('M%g 14 Q%g %g %g %g' % (x, x - 6, h * 0.5, x + 4, h - 8), 'none', dark(CURTAIN), 4)
             for x in (34, 74, 114, 154)]
    body = [path('M6 4 H%g V%g Q%g %g %g %g Q%g %g %g %g Q%g %g %g %g Q%g %g 6 %g Z' % (
        w - 4, h - 8, w - 24, h + 2, w - 46, h - 8, w - 70, h + 2, w - 94, h - 8, w - 118, h + 2, w - 142, h - 8,
        w - 166, h + 2, h - 8), CURTAIN)] + folds + [rect(2, 0, w - 4, 14, 6, dark(CURTAIN, 0.9))]
    _write('curtain_left', w, h, body, [0.0, 1.0])
    _write('curtain_right', w, h, [g(body, 'transform="translate(%g 0) scale(-1 1)"' % w)], [1.0, 1.0])
    # the rod runs 60 px past the window on each side, with its finials
    rw = 260 + 120 + 40
    _write('curtain_rod', rw, 24, [rect(20, 6, rw - 40, 12, 6, WOOD_D), circle(12, 12, 10, WOOD_D),
                                   circle(rw - 12, 12, 10, WOOD_D)], CENTRE)


# ---------------------------------------------------------------- the dresser

DRESSER_W, DRESSER_H = 96, 170        # legs up to 70 px, two drawers above
DRAWER_W, DRAWER_H = 76, 36


def dresser():
    W, Hh = DRESSER_W, DRESSER_H
    c = light(PURPLE, 0.45)
    _write('dresser', W, Hh, [
        rect(12, 100, 8, 68, 3, WOOD_D), rect(W - 20, 100, 8, 68, 3, WOOD_D),
        rect(4, 6, W - 8, 100, 10, c),
        rect(0, 0, W, 12, 6, dark(c, 0.9)),
        rect(10, 16, W - 20, DRAWER_H + 2, 6, dark(c, 0.7), False),
        rect(10, 58, W - 20, DRAWER_H + 2, 6, dark(c, 0.7), False),
    ], BOTTOM)
    front = dark(light(PURPLE, 0.45), 0.92)
    _write('drawer_front', DRAWER_W, DRAWER_H, [rect(2, 2, DRAWER_W - 4, DRAWER_H - 4, 6, front),
                                                circle(DRAWER_W / 2, DRAWER_H / 2, 5, YELLOW, True, 3)], CENTRE)
    inside = dark(PURPLE, 0.55)
    _write('drawer_socks', DRAWER_W, 30, [
        rect(2, 12, DRAWER_W - 4, 18, 4, inside),
        path('M14 20 V6 Q14 2 20 2 H26 Q30 2 30 6 V22 Z', light(RED, 0.3), True, THIN),
        path('M34 22 V8 Q34 4 40 4 H46 Q50 4 50 8 V22 Z', light(BLUE, 0.3), True, THIN),
        circle(60, 16, 9, YELLOW, True, THIN),
    ], BOTTOM)
    _write('drawer_toys', DRAWER_W, 30, [
        rect(2, 12, DRAWER_W - 4, 18, 4, inside),
        poly(star(20, 12, 11, 5), YELLOW, True, THIN),
        rect(32, 4, 16, 16, 3, light(GREEN, 0.2), True, THIN),
        circle(60, 14, 8, light(RED, 0.2), True, THIN),
    ], BOTTOM)


# ---------------------------------------------------------------- pictures and clocks

HILLS = (180, 150)
CLOCK_R = 38


def hills():
    w, h = HILLS
    _write('hills_day', w, h, H.picture(0, 0, w, h, 'hills'), CENTRE)
    ix, iy, iw, ih = 12, 12, w - 24, h - 24
    night = [rect(0, 0, w, h, 10, WOOD), rect(ix, iy, iw, ih, 6, '#3d4f86'),
             circle(ix + iw * 0.72, iy + ih * 0.32, 16, '#fff6d8', True, 3),
             circle(ix + iw * 0.72 + 8, iy + ih * 0.32 - 5, 14, '#3d4f86', False)]
    for sx, sy in ((0.2, 0.2), (0.42, 0.38), (0.55, 0.14), (0.9, 0.55), (0.3, 0.5)):
        night.append(poly(star(ix + iw * sx, iy + ih * sy, 6, 2.5), '#fff6d8', False))
    night.append(path('M%g %g Q%g %g %g %g Q%g %g %g %g V%g H%g Z' % (
        ix, iy + ih * 0.7, ix + iw * 0.3, iy + ih * 0.35, ix + iw * 0.6, iy + ih * 0.68, ix + iw * 0.8, iy + ih * 0.5,
        ix + iw, iy + ih * 0.62, iy + ih, ix), dark(GREEN, 0.55), True, 3))
    _write('hills_night', w, h, night, CENTRE)


def clocks():
    s = 2 * (CLOCK_R + 8) + 8
    _write('kitchen_clock', s, s, H.clock(s / 2, s / 2, CLOCK_R), CENTRE)
    _write('cuckoo_clock', 100, 120, [
        path('M50 4 L98 44 H2 Z', WOOD_D),
        rect(10, 40, 80, 78, 8, WOOD),
        rect(38, 46, 24, 20, 4, dark(WOOD_D, 0.7)),
        circle(50, 90, 20, WHITE),
        line(50, 90, 50, 76, O, 4), line(50, 90, 60, 94, O, 4),
        circle(50, 90, 3, RED, False),
    ], BOTTOM)
    _write('cuckoo_bird', 44, 34, [
        path('M8 20 Q8 6 22 6 Q34 6 36 16 L44 18 L36 22 Q32 32 20 30 Q8 30 8 20 Z', YELLOW, True, THIN),
        circle(26, 14, 3, O, False),
        path('M12 22 Q18 16 24 24', 'none', dark(YELLOW), THIN),
    ], CENTRE)
    _write('cuckoo_pendulum', 24, 90, [line(12, 0, 12, 70, O, 4), circle(12, 76, 11, YELLOW)], TOP)


# ---------------------------------------------------------------- the toy car and the plane

def toy_car():
    # the toy car of the house, its roof cut short at the back where the hatch goes
    W, Hh = 106, 62
    c = GREEN
    _write('toy_car_body', W, Hh, [
        path('M6 42 Q4 28 18 26 L22 26 L22 12 Q30 8 40 8 H66 Q80 8 86 24 L94 26 Q104 30 102 44 Q100 50 94 50 H12 '
             'Q6 50 6 42 Z', c),
        rect(12, 28, 14, 16, 3, dark(c, 0.6), False),
        path('M42 24 Q46 14 56 14 V24 Z', light(BLUE, 0.5), True, 3),
        path('M62 14 Q74 14 80 24 H62 Z', light(BLUE, 0.5), True, 3),
        circle(98, 36, 4, YELLOW, True, 3),
    ] + sum([[circle(x, 48, 12, dark(WOOD_D, 0.8)), circle(x, 48, 5, WHITE, True, 3)] for x in (28, 78)], []),
        BOTTOM)
    # the hatch as it stands open, hinged at its bottom; shut, it is turned over onto the car's back
    _write('toy_car_hatch', 22, 22, [rect(3, 2, 16, 18, 5, dark(c, 0.9)), rect(7, 5, 8, 7, 3, light(BLUE, 0.5), True, 3)],
           BOTTOM)


def toy_plane():
    W, Hh = 96, 44
    _write('toy_plane', W, Hh, [
        path('M10 30 Q6 20 14 18 L70 16 Q90 16 92 26 Q90 34 70 34 L16 34 Q10 34 10 30 Z', light(BLUE, 0.1)),
        path('M12 18 L6 4 H16 L28 18 Z', RED, True, THIN),
        path('M40 26 L54 42 H64 L58 26 Z', RED, True, THIN),
        circle(76, 24, 5, light(BLUE, 0.6), True, THIN),
        circle(62, 24, 5, light(BLUE, 0.6), True, THIN),
    ], BOTTOM)


def write_all():
    lamp_light()
    ceiling_light()
    disco()
    curtains()
    dresser()
    hills()
    clocks()
    toy_car()
    toy_plane()
