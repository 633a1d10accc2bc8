from lib import *
import furniture as FU

FW, FH = 3600, 700
BEAM = 40        # ceiling beam height
SKIRT = 606      # top of the skirting board
FLOOR_TOP = 640  # top of the floor boards (60 px above the floor's bottom edge)
SHAFT_X = 3200

# ---------------------------------------------------------------- patterns


def pattern(pid, kind, tint):
    s = dark(tint, 0.94)
    if kind == 'stripes':
        return ('<pattern id="%s" width="64" height="64" patternUnits="userSpaceOnUse">' % pid +
                rect(0, 0, 64, 64, 0, tint, False) + rect(0, 0, 26, 64, 0, s, False) + '</pattern>')
    if kind == 'candy':
        return ('<pattern id="%s" width="90" height="90" patternUnits="userSpaceOnUse">' % pid +
                rect(0, 0, 90, 90, 0, tint, False) + rect(0, 0, 40, 90, 0, light(tint, 0.45), False) +
                rect(58, 0, 6, 90, 0, s, False) + '</pattern>')
    if kind == 'dots':
        return ('<pattern id="%s" width="70" height="70" patternUnits="userSpaceOnUse">' % pid +
                rect(0, 0, 70, 70, 0, tint, False) + circle(17, 17, 7, s, False) + circle(52, 52, 7, s, False) + '</pattern>')
    if kind == 'diamonds':
        return ('<pattern id="%s" width="80" height="80" patternUnits="userSpaceOnUse">' % pid +
                rect(0, 0, 80, 80, 0, tint, False) + path('M40 28 L50 40 L40 52 L30 40 Z', s, False) +
                path('M0 -12 L10 0 L0 12 L-10 0 Z M80 -12 L90 0 L80 12 L70 0 Z M0 68 L10 80 L0 92 L-10 80 Z M80 68 L90 80 L80 92 L70 80 Z', s, False) +
                '</pattern>')
    if kind == 'tiles':
        return ('<pattern id="%s" width="56" height="56" patternUnits="userSpaceOnUse">' % pid +
                rect(0, 0, 56, 56, 0, dark(tint, 0.9), False) + rect(3, 3, 50, 50, 8, light(tint, 0.25), False) +
                '</pattern>')
    if kind == 'confetti':
        cs = [RED, ORANGE, GREEN, PURPLE, BLUE, YELLOW]
        pts = [(18, 22), (70, 14), (112, 48), (40, 78), (92, 100), (8, 120 - 8), (60, 52)]
        body = rect(0, 0, 130, 130, 0, tint, False)
        for i, (x, y) in enumerate(pts):
            body += circle(x, y, 6 if i % 2 else 4.5, light(cs[i % len(cs)], 0.45), False)
        return '<pattern id="%s" width="130" height="130" patternUnits="userSpaceOnUse">%s</pattern>' % (pid, body)
    raise ValueError(kind)


SKY_GRAD = ('<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>' % (light(BLUE, 0.25), light(BLUE, 0.75)))
DOORSHADE = ('<linearGradient id="doorshade" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s" stop-opacity="0.55"/>'
             '<stop offset="0.45" stop-color="%s" stop-opacity="0"/></linearGradient>' % (dark(WOOD_D, 0.8), dark(WOOD_D, 0.8)))
GLOW = ('<radialGradient id="glow"><stop offset="0" stop-color="#fff6d8" stop-opacity="0.9"/>'
        '<stop offset="1" stop-color="#fff6d8" stop-opacity="0"/></radialGradient>')

# ---------------------------------------------------------------- decorations

_clip = [0]


def window(x, y, w, h, kind='square', curtains=None, defs=None):
    """A window with sky, a cloud, panes and a sill."""
    b = []
    _clip[0] += 1
    cid = 'win%d' % _clip[0]
    if kind == 'arch':
        d = 'M%g %g V%g A%g %g 0 0 1 %g %g V%g Z' % (x, y + h, y + w / 2, w / 2, w / 2, x + w, y + w / 2, y + h)
    elif kind == 'round':
        d = 'M%g %g A%g %g 0 1 1 %g %g A%g %g 0 1 1 %g %g Z' % (x, y + h / 2, w / 2, h / 2, x + w, y + h / 2, w / 2, h / 2, x, y + h / 2)
    else:
        d = rrpath(x, y, w, h, 18)
    fw = 16
    b.append(path(d, WHITE, O, 2 * fw + 4))
    b.append(path(d, WHITE, WHITE, 2 * fw - 4))
    b.append(path(d, 'url(#sky)'))
    defs.append('<clipPath id="%s"><path d="%s"/></clipPath>' % (cid, d))
    inner = cloud(x + w * 0.32, y + h * 0.38, min(w, h) * 0.14) + cloud(x + w * 0.78, y + h * 0.7, min(w, h) * 0.1)
    inner += hi(x + w * 0.2, y + h * 0.75, w * 0.06, h * 0.2, 30, 0.35)
    b.append(g(inner, 'clip-path="url(#%s)"' % cid))
    if kind == 'round':
        b.append(line(x + w / 2, y + 6, x + w / 2, y + h - 6, WHITE, 10))
        b.append(line(x + 6, y + h / 2, x + w - 6, y + h / 2, WHITE, 10))
    else:
        top = y + (w / 2 if kind == 'arch' else 0)
        b.append(line(x + w / 2, y + 4, x + w / 2, y + h - 4, WHITE, 10))
        b.append(line(x + 4, top + (y + h - top) * 0.45, x + w - 4, top + (y + h - top) * 0.45, WHITE, 10))
    b.append(path(d, 'none'))
    if kind != 'round':
        b.append(rect(x - 30, y + h + 10, w + 60, 20, 8, WOOD))
    if curtains:
        c = curtains
        rod = y - 34
        b.append(rect(x - 60, rod - 6, w + 120, 12, 6, WOOD_D))
        b.append(circle(x - 62, rod, 10, WOOD_D))
        b.append(circle(x + w + 62, rod, 10, WOOD_D))
        for side in (0, 1):
            if side == 0:
                cd = 'M%g %g H%g Q%g %g %g %g Q%g %g %g %g H%g Z' % (
                    x - 54, rod, x + 44, x + 30, y + h * 0.4, x + 8, y + h * 0.62, x + 4, y + h * 0.85, x - 30, y + h + 40, x - 54)
                tie = (x + 2, y + h * 0.64)
            else:
                xr = x + w
                cd = 'M%g %g H%g Q%g %g %g %g Q%g %g %g %g H%g Z' % (
                    xr + 54, rod, xr - 44, xr - 30, y + h * 0.4, xr - 8, y + h * 0.62, xr - 4, y + h * 0.85, xr + 30, y + h + 40, xr + 54)
                tie = (xr - 2, y + h * 0.64)
            b.append(path(cd, c))
            b.append(ellipse(tie[0], tie[1], 14, 8, dark(c)))
        b.append(path('M%g %g Q%g %g %g %g' % (x - 44, rod + 30, x - 40, y + h * 0.5, x - 34, y + h), 'none', dark(c), 4))
        b.append(path('M%g %g Q%g %g %g %g' % (x + w + 44, rod + 30, x + w + 40, y + h * 0.5, x + w + 34, y + h), 'none', dark(c), 4))
    return b


def picture(x, y, w, h, kind, frame=WOOD):
    b = [rect(x, y, w, h, 10, frame), rect(x + 12, y + 12, w - 24, h - 24, 6, WHITE)]
    ix, iy, iw, ih = x + 12, y + 12, w - 24, h - 24
    cx, cy = ix + iw / 2, iy + ih / 2
    s = min(iw, ih)
    if kind == 'hills':
        b.append(rect(ix, iy, iw, ih, 6, light(BLUE, 0.55), False))
        b.append(circle(ix + iw * 0.72, iy + ih * 0.32, s * 0.14, YELLOW, True, 3))
        b.append(path('M%g %g Q%g %g %g %g Q%g %g %g %g V%g H%g Z' % (ix, iy + ih * 0.7, ix + iw * 0.3, iy + ih * 0.35, ix + iw * 0.6, iy + ih * 0.68,
                                                                  ix + iw * 0.8, iy + ih * 0.5, ix + iw, iy + ih * 0.62, iy + ih, ix), GREEN, True, 3))
    elif kind == 'heart':
        b.append(rect(ix, iy, iw, ih, 6, light(RED, 0.75), False))
        b.append(path(heart(cx, cy, s * 0.3), RED, True, 3))
    elif kind == 'boat':
        b.append(rect(ix, iy, iw, ih, 6, light(BLUE, 0.55), False))
        b.append(path('M%g %g V%g L%g %g Z' % (cx, cy + s * 0.1, cy - s * 0.35, cx + s * 0.28, cy + s * 0.08), WHITE, True, 3))
        b.append(path('M%g %g H%g L%g %g H%g Z' % (cx - s * 0.35, cy + s * 0.14, cx + s * 0.35, cx + s * 0.25, cy + s * 0.3, cx - s * 0.25), RED, True, 3))
        b.append(path('M%g %g Q%g %g %g %g Q%g %g %g %g' % (ix + 4, iy + ih * 0.86, ix + iw * 0.25, iy + ih * 0.78, cx, iy + ih * 0.86, ix + iw * 0.75, iy + ih * 0.94,
                                                         ix + iw - 4, iy + ih * 0.86), 'none', BLUE, 4))
    elif kind == 'flower':
        b.append(rect(ix, iy, iw, ih, 6, light(GREEN, 0.6), False))
        b.append(path('M%g %g V%g' % (cx, cy, iy + ih - 4), 'none', dark(GREEN), 4))
        for i in range(6):
            a = math.radians(i * 60)
            b.append(circle(cx + s * 0.14 * math.cos(a), cy - s * 0.08 + s * 0.14 * math.sin(a), s * 0.1, ORANGE, True, 3))
        b.append(circle(cx, cy - s * 0.08, s * 0.08, YELLOW, True, 3))
    elif kind == 'moon':
        b.append(rect(ix, iy, iw, ih, 6, mix(BLUE, PURPLE, 0.5), False))
        b.append(path('M%g %g A%g %g 0 1 0 %g %g A%g %g 0 1 1 %g %g Z' % (cx + s * 0.05, cy - s * 0.3, s * 0.3, s * 0.3, cx + s * 0.05, cy + s * 0.3,
                                                                   s * 0.22, s * 0.22, cx + s * 0.05, cy - s * 0.3), YELLOW, True, 3))
        b.append(poly(star(cx + s * 0.28, cy - s * 0.2, s * 0.08, s * 0.035), WHITE, False))
        b.append(poly(star(cx + s * 0.22, cy + s * 0.22, s * 0.06, s * 0.025), WHITE, False))
    elif kind == 'rocket':
        b.append(rect(ix, iy, iw, ih, 6, light(PURPLE, 0.5), False))
        b.append(path('M%g %g Q%g %g %g %g V%g H%g V%g Q%g %g %g %g Z' % (cx, cy - s * 0.38, cx + s * 0.16, cy - s * 0.2, cx + s * 0.14, cy, cy + s * 0.2, cx - s * 0.14,
                                                                     cy, cx - s * 0.16, cy - s * 0.2, cx, cy - s * 0.38), WHITE, True, 3))
        b.append(circle(cx, cy - s * 0.08, s * 0.07, BLUE, True, 3))
        b.append(path('M%g %g L%g %g V%g Z M%g %g L%g %g V%g Z' % (cx - s * 0.14, cy + s * 0.04, cx - s * 0.26, cy + s * 0.24, cy + s * 0.2,
                                                              cx + s * 0.14, cy + s * 0.04, cx + s * 0.26, cy + s * 0.24, cy + s * 0.2), RED, True, 3))
        b.append(path('M%g %g Q%g %g %g %g Q%g %g %g %g Z' % (cx - s * 0.08, cy + s * 0.22, cx - s * 0.04, cy + s * 0.42, cx, cy + s * 0.36, cx + s * 0.04, cy + s * 0.42,
                                                         cx + s * 0.08, cy + s * 0.22), ORANGE, True, 3))
    elif kind == 'rainbow':
        b.append(rect(ix, iy, iw, ih, 6, light(BLUE, 0.7), False))
        for i, c in enumerate([RED, ORANGE, YELLOW, GREEN, BLUE]):
            r = s * (0.38 - i * 0.06)
            b.append(path('M%g %g A%g %g 0 0 1 %g %g' % (cx - r, cy + s * 0.25, r, r, cx + r, cy + s * 0.25), 'none', c, s * 0.06))
        b.append(cloud(cx - s * 0.32, cy + s * 0.24, s * 0.1, WHITE))
        b.append(cloud(cx + s * 0.32, cy + s * 0.24, s * 0.1, WHITE))
    elif kind == 'cone':
        b.append(rect(ix, iy, iw, ih, 6, light(RED, 0.7), False))
        b.append(path('M%g %g L%g %g L%g %g Z' % (cx - s * 0.18, cy, cx, cy + s * 0.4, cx + s * 0.18, cy), mix(WOOD, ORANGE, 0.5), True, 3))
        b.append(circle(cx, cy - s * 0.08, s * 0.19, '#f3b6c8', True, 3))
        b.append(circle(cx, cy - s * 0.3, s * 0.06, RED, True, 3))
    elif kind == 'duck':
        b.append(rect(ix, iy, iw, ih, 6, light(BLUE, 0.5), False))
        b.append(ellipse(cx + s * 0.05, cy + s * 0.12, s * 0.28, s * 0.16, YELLOW, True, 3))
        b.append(circle(cx - s * 0.12, cy - s * 0.1, s * 0.14, YELLOW, True, 3))
        b.append(path('M%g %g l-%g %g l%g %g Z' % (cx - s * 0.25, cy - s * 0.12, s * 0.12, s * 0.04, s * 0.12, s * 0.05), ORANGE, True, 3))
        b.append(circle(cx - s * 0.14, cy - s * 0.14, 3, O, False))
    return b


def music_note(x, y, s, c):
    return [ellipse(x, y, 13 * s, 10 * s, c, True, 3, 'transform="rotate(-20 %g %g)"' % (x, y)),
            path('M%g %g V%g Q%g %g %g %g' % (x + 11 * s, y - 3 * s, y - 60 * s, x + 30 * s, y - 50 * s, x + 30 * s, y - 30 * s), 'none', O, 5 * s)]


def bunting(x0, x1, y, sag, colours):
    b = [path('M%g %g Q%g %g %g %g' % (x0, y, (x0 + x1) / 2, y + sag * 2, x1, y), 'none', O, 3)]
    n = int((x1 - x0) / 70)
    for i in range(n):
        t = (i + 0.5) / n
        px = x0 + (x1 - x0) * t
        py = y + sag * 4 * t * (1 - t)
        b.append(path('M%g %g L%g %g L%g %g Z' % (px - 24, py - 2, px + 24, py - 2, px, py + 44), colours[i % len(colours)], True, 3))
    return b


def pendant(x, y, c):
    return [line(x, BEAM, x, y, O, 3), path('M%g %g Q%g %g %g %g Z' % (x - 44, y + 40, x, y - 30, x + 44, y + 40), c),
            ellipse(x, y + 42, 16, 7, light(YELLOW, 0.5))]


def awning(x0, x1, y, h, c1, c2):
    b = []
    n = max(2, int(round((x1 - x0) / 60)))
    wd = (x1 - x0) / n
    for i in range(n):
        xa = x0 + i * wd
        b.append(path('M%g %g H%g V%g Q%g %g %g %g Z' % (xa, y, xa + wd, y + h, xa + wd / 2, y + h + 26, xa, y + h), c1 if i % 2 == 0 else c2))
    b.append(rect(x0 - 10, y - 12, x1 - x0 + 20, 22, 10, dark(c1, 0.9)))
    return b


def wall_shelf(x, y, w, goods):
    """A wall plank with flat painted goods standing on it."""
    b = []
    gx = x + 20
    for kind, c in goods:
        if kind == 'jar':
            b.append(rect(gx, y - 54, 40, 54, 10, c))
            b.append(rect(gx + 4, y - 64, 32, 14, 5, dark(c, 0.85)))
            b.append(hi(gx + 12, y - 34, 4, 10, 0, 0.5))
            gx += 56
        elif kind == 'box':
            b.append(rect(gx, y - 72, 50, 72, 8, c))
            b.append(rect(gx + 10, y - 52, 30, 22, 5, light(c, 0.5), False))
            gx += 64
        elif kind == 'can':
            b.append(rect(gx, y - 44, 34, 44, 6, c))
            b.append(line(gx + 2, y - 30, gx + 32, y - 30, light(c, 0.5), 5))
            gx += 46
        elif kind == 'bottle':
            b.append(path('M%g %g V%g Q%g %g %g %g V%g H%g V%g Q%g %g %g %g V%g Z' % (
                gx, y, y - 40, gx, y - 52, gx + 10, y - 56, y - 72, gx + 20, y - 56, gx + 30, y - 52, gx + 30, y - 40, y), c))
            b.append(hi(gx + 9, y - 28, 3, 8, 0, 0.5))
            gx += 46
        elif kind == 'cup':
            b.append(path('M%g %g H%g V%g Q%g %g %g %g H%g Q%g %g %g %g Z' % (gx, y - 38, gx + 36, y - 12, gx + 36, y, gx + 24, y, gx + 12, gx, y, gx, y - 12), c))
            b.append(path('M%g %g Q%g %g %g %g' % (gx + 36, y - 30, gx + 50, y - 26, gx + 36, y - 14), 'none', O, 4))
            gx += 58
        elif kind == 'toy':
            b.append(rect(gx, y - 40, 40, 40, 8, c))
            b.append(poly(star(gx + 20, y - 20, 12, 5), light(c, 0.5), False))
            gx += 54
        elif kind == 'ball':
            b.append(circle(gx + 22, y - 22, 22, c))
            b.append(hi(gx + 14, y - 30, 6, 4, -30, 0.6))
            gx += 56
    b.append(rect(x, y, w, 16, 6, WOOD))
    for bx in (x + 24, x + w - 40):
        b.append(path('M%g %g V%g H%g Z' % (bx, y + 16, y + 44, bx + 16), WOOD_D, True, 3))
    return b


def cafe_board():
    """Chalk board with a cup and a cake drawn on it (no words)."""
    b = [rect(1230, 120, 300, 220, 16, WOOD), rect(1248, 138, 264, 184, 8, dark(GREEN, 0.5))]
    ch = '#f4f0e6'
    b.append(path('M1290 210 H1350 V250 Q1350 272 1320 272 Q1290 272 1290 250 Z', 'none', ch, 5))
    b.append(path('M1350 222 Q1368 222 1366 238 Q1364 252 1350 250', 'none', ch, 5))
    b.append(path('M1305 196 Q1300 180 1310 170 M1325 196 Q1320 180 1330 168', 'none', ch, 4))
    b.append(path('M1400 270 V226 Q1440 196 1480 226 V270 Z', 'none', ch, 5))
    b.append(path('M1400 246 H1480', 'none', ch, 4))
    b.append(circle(1440, 200, 8, 'none', ch, 4))
    b.append(path('M1270 300 H1490', 'none', ch, 3, 'stroke-dasharray="14 12"'))
    return b


def clock(x, y, r):
    return [circle(x, y, r + 8, WOOD), circle(x, y, r, WHITE), line(x, y, x, y - r * 0.65, O, 5), line(x, y, x + r * 0.45, y + r * 0.1, O, 5),
            circle(x, y, 5, RED, False)] + [circle(x + r * 0.8 * math.cos(math.radians(a)), y + r * 0.8 * math.sin(math.radians(a)), 3, O, False)
                                             for a in range(0, 360, 90)]


def doorway(cx, tl, tr_):
    """Inner wall with an arched opening the characters walk through."""
    b = [rect(cx - 22, BEAM - 4, 44, FLOOR_TOP - BEAM + 8, 0, WOOD)]
    w, top = 164, 232
    d = 'M%g %g V%g A%g %g 0 0 1 %g %g V%g Z' % (cx - w / 2, FLOOR_TOP, top + w / 2, w / 2, w / 2, cx + w / 2, top + w / 2, FLOOR_TOP)
    passage = mix(dark(mix(tl, tr_, 0.5), 0.86), WOOD, 0.45)
    b.append(path(d, passage, O, 28))
    b.append(path(d, 'none', WOOD, 20))
    b.append(path(d, 'none', O, 4))
    b.append(path('M%g %g V%g A%g %g 0 0 1 %g %g' % (cx - w / 2 + 10, FLOOR_TOP, top + w / 2, w / 2 - 10, w / 2 - 10, cx, top + 10), 'none',
                  light(WOOD, 0.4), 4))
    # a soft shadow inside the opening, darker at the top
    b.append(path('M%g %g V%g A%g %g 0 0 1 %g %g V%g Z' % (cx - w / 2 + 8, FLOOR_TOP, top + w / 2, w / 2 - 8, w / 2 - 8, cx + w / 2 - 8, top + w / 2,
                                                      FLOOR_TOP), 'url(#doorshade)', False))
    return b


# ---------------------------------------------------------------- the elevator shaft


def shaft_body():
    b = []
    inside = mix(dark(WALL_CREAM, 0.86), WOOD, 0.25)
    b.append(rect(0, BEAM, 400, FLOOR_TOP - BEAM, 0, inside, False))
    for x in (40, 348):
        b.append(rect(x, BEAM, 12, FLOOR_TOP - BEAM, 0, WOOD_D))
        for y in range(90, FLOOR_TOP, 110):
            b.append(circle(x + 6, y, 3, light(WOOD, 0.3), False))
    b.append(line(178, BEAM, 178, FLOOR_TOP, dark(inside, 0.7), 4))
    b.append(line(222, BEAM, 222, FLOOR_TOP, dark(inside, 0.7), 4))
    # portal frame around the doors
    fr = BLUE
    b.append(rect(0, BEAM - 4, 28, FLOOR_TOP - BEAM + 8, 0, fr))
    b.append(rect(372, BEAM - 4, 28, FLOOR_TOP - BEAM + 8, 0, fr))
    b.append(rect(0, BEAM - 4, 400, 112, 0, fr))
    b.append(line(6, 52, 6, 630, light(fr, 0.4), 4))
    b.append(rect(28, 146, 344, 8, 0, dark(fr), False))
    b.append(line(28, 150, 372, 150))
    b.append(rect(140, 66, 120, 58, 29, dark(fr, 0.7)))
    b.append(circle(200, 95, 19, light(YELLOW, 0.3)))
    b.append(hi(194, 89, 6, 4, -30, 0.7))
    b.append(path('M160 104 L168 86 L176 104 Z', GREEN, True, 3))
    b.append(path('M224 86 L232 104 L240 86 Z', RED, True, 3))
    return b


def floor_band(x0, x1):
    b = [rect(x0 - 4, FLOOR_TOP, x1 - x0 + 8, FH - FLOOR_TOP + 10, 0, WOOD, False),
         rect(x0 - 4, FLOOR_TOP, x1 - x0 + 8, 12, 0, light(WOOD, 0.22), False),
         line(x0 - 4, 671, x1 + 4, 671, WOOD_D, 3)]
    seams = []
    for x in range(int(x0) + 60, int(x1), 180):
        seams.append('M%d 654V669M%d 674V698' % (x, x + 90))
    b.append(path(''.join(seams), 'none', WOOD_D, 3))
    b.append(line(x0 - 4, FLOOR_TOP, x1 + 4, FLOOR_TOP))
    return b


def beam():
    return [rect(-10, -10, FW + 20, BEAM + 10, 0, WOOD_D), line(-10, BEAM - 12, FW + 10, BEAM - 12, light(WOOD_D, 0.25), 3)]


def skirting(x0, x1, tint):
    acc = {WALL_CREAM: ORANGE, WALL_BLUE: BLUE, WALL_PINK: RED, WALL_GREEN: GREEN}[tint]
    return [rect(x0, SKIRT, x1 - x0, FLOOR_TOP - SKIRT, 0, mix(tint, acc, 0.45), False),
            line(x0, SKIRT + 7, x1, SKIRT + 7, light(tint, 0.4), 4), line(x0, SKIRT, x1, SKIRT)]

# ---------------------------------------------------------------- floors

# Boards on the walls that a child can put things on: per floor, name -> (left x, top y, width) in floor
# px. The scene builder makes each of them ground, so what is let go over one stays there.
WALL_BOARDS = {
    0: {'CupboardLedge': (88, 236, 364), 'CafeShelf': (1900, 330, 170), 'ShopShelfTop': (2660, 260, 440),
        'ShopShelfLow': (2660, 410, 440)},
    1: {'Mantel': (620, 404, 340)},
    2: {'BedroomShelf': (590, 330, 210), 'HatShelf': (1250, 120, 300), 'BathroomShelf': (1980, 360, 190),
        'SalonShelf': (2500, 440, 520)},
    3: {},
}


ROOMS = {
    0: [('kitchen', 0, 1100, WALL_GREEN, 'tiles'), ('cafe', 1100, 2150, WALL_CREAM, 'stripes'), ('shop', 2150, 3200, WALL_BLUE, 'dots')],
    1: [('living room', 0, 2000, WALL_CREAM, 'diamonds'), ('ice-cream parlour', 2000, 3200, WALL_PINK, 'candy')],
    2: [('bedroom', 0, 900, WALL_GREEN, 'dots'), ('wardrobe', 900, 1650, WALL_CREAM, 'stripes'), ('bathroom', 1650, 2400, WALL_BLUE, 'tiles'),
        ('hair salon', 2400, 3200, WALL_PINK, 'stripes')],
    3: [('playroom', 0, 2300, WALL_BLUE, 'confetti'), ('gift alcove', 2300, 3200, WALL_PINK, 'dots')],
}

# where the furniture is meant to stand (centre x in floor px); used for the thumbnails
LAYOUT = {
    0: [('kitchen_counter', 270), ('table', 700), ('cafe_table', 1380), ('cafe_table', 1760), ('shelf', 2390), ('shop_counter', 2880)],
    1: [('shelf', 110), ('sofa', 1150), ('music_stage', 1660), ('icecream_counter', 2520)],
    2: [('bed', 500), ('wardrobe_rail', 1420), ('bath', 1900), ('salon_chair', 2640)],
    3: [('toy_chest', 620), ('shelf', 1150), ('photo_backdrop', 1940), ('gift_machine', 2750)],
}


def decor(n, defs):
    b = []
    if n == 0:
        # kitchen: wall cupboards, window, utensil rail, clock
        for x in (100, 270):
            b.append(rect(x, 84, 170, 160, 12, light(GREEN, 0.35)))
            b.append(rect(x + 16, 100, 138, 128, 8, light(GREEN, 0.6), False))
            b.append(circle(x + (150 if x == 100 else 20), 210, 7, WOOD_D))
        b.append(rect(*WALL_BOARDS[0]['CupboardLedge'], 18, 8, dark(light(GREEN, 0.35), 0.85)))
        b += window(580, 150, 240, 210, 'square', light(RED, 0.35), defs)
        b.append(rect(840, 250, 170, 12, 6, WOOD_D))
        for i, x in enumerate((865, 920, 975)):
            b.append(line(x, 262, x, 286, O, 3))
        b.append(ellipse(865, 318, 14, 30, light(BLUE, 0.3)))
        b.append(path('M908 286 H932 V330 Q932 350 920 350 Q908 350 908 330 Z', ORANGE))
        b.append(circle(975, 320, 30, dark(RED, 0.85)))
        b.append(circle(975, 320, 20, RED, False))
        b += clock(958, 150, 38)
        # cafe: chalk board, pendant lamps, arched window with awning, cup shelf
        b.append(tr(20, 60, cafe_board()))
        b += pendant(1380, 90, ORANGE)
        b += pendant(1990, 90, GREEN)
        b += window(1610, 240, 200, 230, 'arch', None, defs)
        b += awning(1580, 1840, 220, 40, RED, WHITE)
        b += wall_shelf(*WALL_BOARDS[0]['CafeShelf'], [('cup', RED), ('cup', BLUE)])
        # shop: window, awning, goods shelves behind the counter, hanging sign
        b += window(2300, 150, 180, 170, 'square', None, defs)
        b += awning(2620, 3120, 64, 56, ORANGE, WHITE)
        b += wall_shelf(*WALL_BOARDS[0]['ShopShelfTop'], [('jar', RED), ('jar', GREEN), ('box', YELLOW), ('can', BLUE), ('can', PURPLE), ('jar', ORANGE), ('box', GREEN)])
        b += wall_shelf(*WALL_BOARDS[0]['ShopShelfLow'], [('box', BLUE), ('can', RED), ('can', ORANGE), ('jar', PURPLE), ('box', RED), ('jar', YELLOW), ('can', GREEN)])
    elif n == 1:
        # living room: curtained window, fireplace with pictures, frames over the sofa, music corner
        b += window(250, 150, 260, 230, 'square', None, defs)   # its curtains are props (tools/scene/switches.py)
        fx = 640
        ft = FLOOR_TOP
        b.append(rect(fx, 420, 300, ft - 420, 6, light(RED, 0.4)))
        for k, yy in enumerate(range(440, ft - 10, 36)):
            off = 0 if k % 2 else 30
            ye = min(yy + 36, ft - 2)
            b.append(path(''.join('M%d %dV%d' % (x, yy, ye) for x in range(fx + 30 + off, fx + 300, 60)), 'none', light(RED, 0.2), 3))
            b.append(line(fx + 4, yy, fx + 296, yy, light(RED, 0.2), 3))
        b.append(rect(fx, 420, 300, ft - 420, 6))
        b.append(path('M%g %g V%g A70 70 0 0 1 %g %g V%g Z' % (fx + 80, ft, 540, fx + 220, 540, ft), dark(RED, 0.5)))
        b.append(path('M%g %g Q%g %g %g %g Q%g %g %g %g Q%g %g %g %g Z' % (fx + 110, ft, fx + 120, 584, fx + 140, 594, fx + 150, 554, fx + 160, 590,
                                                                      fx + 185, 579, fx + 190, ft), ORANGE, True, 3))
        b.append(path('M%g %g Q%g %g %g %g Q%g %g %g %g Z' % (fx + 135, ft, fx + 140, 609, fx + 150, 594, fx + 160, 614, fx + 165, ft), YELLOW, False))
        b.append(rect(*WALL_BOARDS[1]['Mantel'], 26, 10, WOOD))
        b += picture(fx + 60, 180, 180, 150, 'hills')
        b += picture(fx - 10, 250, 60, 80, 'heart', ORANGE)
        b += picture(fx + 260, 250, 60, 80, 'flower', BLUE)
        b.append(ellipse(fx + 40, 394, 22, 12, PURPLE))
        b.append(poly(star(fx + 260, 382, 18, 8), YELLOW))
        b += picture(1020, 190, 120, 150, 'boat')
        b += picture(1170, 220, 130, 110, 'heart', ORANGE)
        # music corner
        b.append(rect(1420, 96, 460, 470, 40, light(PURPLE, 0.5)))
        b.append(rect(1440, 116, 420, 430, 30, 'none', light(PURPLE, 0.75), 8))
        for x, y, s, c in ((1500, 260, 1.1, PURPLE), (1620, 200, 0.9, BLUE), (1760, 280, 1.2, RED), (1560, 420, 0.8, GREEN), (1810, 450, 0.8, ORANGE)):
            b += music_note(x, y, s, c)
        b += bunting(1430, 1870, 100, 30, [YELLOW, PURPLE, BLUE, RED])
        for x in (1455, 1845):
            b.append(rect(x - 30, 380, 60, 100, 12, dark(PURPLE, 0.8)))
            b.append(circle(x, 410, 16, light(PURPLE, 0.3)))
            b.append(circle(x, 452, 10, light(PURPLE, 0.3)))
        # ice-cream parlour: awning, cone sign, scoop menu, window
        b += picture(2120, 170, 170, 170, 'cone', WHITE)
        b += awning(2440, 2960, 64, 60, light(RED, 0.35), WHITE)
        b.append(rect(2540, 190, 320, 170, 18, WHITE))
        for i, c in enumerate(['#f3b6c8', light(GREEN, 0.3), '#b98563', light(YELLOW, 0.3)]):
            x = 2590 + i * 74
            b.append(path('M%g %g L%g %g L%g %g Z' % (x - 18, 280, x, 336, x + 18, 280), mix(WOOD, ORANGE, 0.5), True, 3))
            b.append(circle(x, 266, 22, c, True, 3))
            b.append(circle(x, 230, 7, RED, True, 3) if i % 2 == 0 else circle(x, 240, 5, WHITE, True, 3))
        b += window(2990, 180, 160, 220, 'arch', None, defs)
    elif n == 2:
        # bedroom
        b += window(100, 150, 220, 210, 'square', light(BLUE, 0.2), defs)
        b += picture(430, 150, 150, 150, 'moon')
        b += bunting(600, 800, 70, 36, [RED, YELLOW, BLUE])
        b += wall_shelf(*WALL_BOARDS[2]['BedroomShelf'], [('ball', ORANGE), ('toy', BLUE), ('bottle', PURPLE)])
        # wardrobe: oval mirror, hooks, hat shelf
        b.append(ellipse(1100, 330, 92, 170, WOOD))
        b.append(ellipse(1100, 330, 74, 152, light(BLUE, 0.6)))
        b.append(hi(1070, 260, 18, 60, 15, 0.6))
        b.append(path('M1076 190 L1052 300', 'none', '#ffffff', 8, 'opacity="0.6"'))
        b.append(rect(*WALL_BOARDS[2]['HatShelf'], 16, 6, WOOD))
        for x in (1270, 1514):
            b.append(path('M%g 136 V160 H%g Z' % (x, x + 16), WOOD_D, True, 3))
        b.append(path('M1300 120 Q1300 80 1340 80 Q1380 80 1380 120 Z', RED))
        b.append(rect(1286, 112, 108, 12, 6, dark(RED, 0.9)))
        b.append(path('M1440 120 Q1440 90 1480 90 Q1520 90 1520 120 Z', BLUE))
        b.append(ellipse(1480, 118, 56, 8, light(BLUE, 0.3)))
        for x in (1290, 1400, 1510):
            b.append(circle(x, 200, 10, WOOD_D))
        b.append(path('M1290 210 Q1270 260 1282 300 L1300 300 Q1310 260 1290 210 Z', PURPLE))
        b.append(path('M1510 210 L1480 240 Q1470 280 1500 290 H1530 Q1550 280 1540 240 Z', ORANGE))
        # bathroom: porthole, mirror with shelf, towel rail
        b += window(1760, 150, 170, 170, 'round', None, defs)
        b.append(rect(1990, 140, 170, 190, 40, WOOD))
        b.append(rect(2004, 154, 142, 162, 30, light(BLUE, 0.65)))
        b.append(path('M2030 190 L2014 240', 'none', '#ffffff', 8, 'opacity="0.7"'))
        b += wall_shelf(*WALL_BOARDS[2]['BathroomShelf'], [('bottle', GREEN), ('jar', PURPLE), ('bottle', RED)])
        b.append(rect(2186, 420, 120, 12, 6, ORANGE))
        b.append(path('M2200 426 H2292 V540 Q2246 552 2200 540 Z', light(GREEN, 0.3)))
        b.append(path('M2200 510 Q2246 522 2292 510', 'none', GREEN, 10))
        # hair salon: bulb mirrors, shelf with bottles, round sign
        for mx in (2500, 2800):
            b.append(rect(mx, 120, 220, 250, 40, light(YELLOW, 0.4)))
            b.append(rect(mx + 20, 140, 180, 210, 30, light(BLUE, 0.6)))
            b.append(path('M%g 170 L%g 230' % (mx + 60, mx + 44), 'none', '#ffffff', 8, 'opacity="0.7"'))
            for t in range(5):
                b.append(circle(mx + 20 + t * 45, 126, 10, light(YELLOW, 0.6), True, 3))
            for t in range(1, 5):
                b.append(circle(mx + 8, 120 + t * 50, 10, light(YELLOW, 0.6), True, 3))
                b.append(circle(mx + 212, 120 + t * 50, 10, light(YELLOW, 0.6), True, 3))
        b += wall_shelf(*WALL_BOARDS[2]['SalonShelf'], [('bottle', PURPLE), ('bottle', GREEN), ('jar', RED), ('bottle', BLUE), ('can', ORANGE), ('bottle', RED),
                                          ('jar', GREEN), ('bottle', YELLOW), ('bottle', PURPLE)])
        b.append(circle(3110, 220, 50, WHITE))
        b.append(circle(3110, 220, 40, light(RED, 0.6), False))
        b.append(rect(3080, 190, 14, 60, 7, PURPLE, True, 3))
        b.append(rect(3102, 190, 36, 14, 4, WOOD_D, True, 3))
        for t in range(5):
            b.append(line(3106 + t * 7, 204, 3106 + t * 7, 240, WOOD_D, 3))
    elif n == 3:
        # playroom: bunting, window, pictures, photo corner lights
        b += bunting(40, 760, 70, 40, [RED, YELLOW, GREEN, BLUE, PURPLE, ORANGE])
        b += bunting(820, 1520, 70, 40, [BLUE, ORANGE, PURPLE, RED, GREEN, YELLOW])
        b += window(150, 180, 240, 240, 'arch', None, defs)
        b += picture(500, 200, 140, 170, 'rocket')
        b += picture(700, 220, 180, 130, 'rainbow')
        b += picture(1320, 200, 150, 130, 'duck', ORANGE)
        # growth chart: coloured bands, no numbers
        b.append(rect(1560, 170, 56, SKIRT - 170, 14, WHITE))
        for k, c in enumerate([RED, ORANGE, YELLOW, GREEN, BLUE, PURPLE]):
            b.append(rect(1566, 180 + k * 70, 44, 62, 10, light(c, 0.35), False))
            b.append(line(1566, 244 + k * 70, 1590, 244 + k * 70, O, 3))
        b.append(rect(1560, 170, 56, SKIRT - 170, 14))
        b.append(poly(star(1588, 164, 22, 10), YELLOW))
        # photo corner
        b.append(rect(1690, 90, 500, 470, 60, light(YELLOW, 0.55)))
        for i in range(14):
            a = math.radians(i * 360 / 14.0)
            b.append(poly(star(1940 + 205 * math.cos(a), 325 + 205 * math.sin(a) * 1.05, 18, 8), [YELLOW, RED, BLUE, PURPLE][i % 4], True, 3))
        for x, rot in ((1660, 30), (2220, -30)):
            b.append(line(x, BEAM, x, 110, O, 4))
            b.append(g([rect(x - 24, 100, 48, 60, 10, PURPLE), rect(x - 30, 152, 60, 16, 6, dark(PURPLE))],
                       'transform="rotate(%g %g 110)"' % (rot, x)))
        # gift alcove: arched recess with a warm glow, stars and bows
        ax0, ax1 = 2550, 2950
        d = 'M%g %g V%g A%g %g 0 0 1 %g %g V%g Z' % (ax0, FLOOR_TOP, 150 + (ax1 - ax0) / 2, (ax1 - ax0) / 2, (ax1 - ax0) / 2, ax1, 150 + (ax1 - ax0) / 2, FLOOR_TOP)
        b.append(path(d, dark(WALL_PINK, 0.88), O, 32))
        b.append(path(d, 'none', light(RED, 0.45), 24))
        b.append(path(d, 'none'))
        b.append(ellipse(2750, 420, 200, 200, 'url(#glow)', False))
        for x, y, c in ((2450, 180, YELLOW), (3080, 160, BLUE), (2450, 440, PURPLE), (3110, 400, YELLOW), (2750, 250, WHITE)):
            b.append(poly(star(x, y, 22, 9), c, True, 3))
        for x in (2420, 3080):
            b.append(rect(x - 34, 280 - 34, 68, 68, 10, light(GREEN, 0.2)))
            b.append(rect(x - 6, 246, 12, 68, 0, RED, False))
            b.append(path('M%g 246 q-18 -24 -4 -26 q10 0 4 26 q6 -26 16 -26 q14 2 -16 26' % x, RED, True, 3))
            b.append(rect(x - 34, 280 - 34, 68, 68, 10))
    return b


def floor_body(n, defs, pats):
    b = []
    rooms = ROOMS[n]
    for i, (name, x0, x1, tint, kind) in enumerate(rooms):
        pid = 'p%d_%d' % (n, i)
        pats.append(pattern(pid, kind, tint))
        b.append(rect(x0, BEAM, x1 - x0, FLOOR_TOP - BEAM, 0, 'url(#%s)' % pid, False))
        if kind == 'tiles' and name == 'kitchen':
            # plain wall above the tiled splash-back
            b.append(rect(x0, BEAM, x1 - x0, 210, 0, tint, False))
            b.append(line(x0, BEAM + 210, x1, BEAM + 210, dark(tint, 0.85), 6))
        b += skirting(x0, x1, tint)
    b += decor(n, defs)
    for i in range(1, len(rooms)):
        b += doorway(rooms[i][1], rooms[i - 1][3], rooms[i][3])
    b.append(tr(SHAFT_X, 0, shaft_body()))
    b += floor_band(0, FW)
    b += beam()
    b.append(line(-10, BEAM, FW + 10, BEAM))
    return b


def floor_svg(n):
    defs, pats = [], []
    body = floor_body(n, defs, pats)
    return body, SKY_GRAD + DOORSHADE + GLOW + ''.join(pats) + ''.join(defs)


def write_floors():
    for n in range(4):
        body, defs = floor_svg(n)
        write('house/floor%d_back' % n, FW, FH, body, defs)


def shaft_svg():
    b = shaft_body() + floor_band(0, 400)
    b[0:0] = [rect(-10, -10, 420, BEAM + 10, 0, WOOD_D), line(-10, BEAM - 12, 410, BEAM - 12, light(WOOD_D, 0.25), 3)]
    b.append(line(-10, BEAM, 410, BEAM))
    write('elevator/shaft', 400, 700, b)


def thumbs():
    """Miniatures of each floor for the level select: the real floor art with its furniture, scaled to 1/5."""
    for n in range(4):
        body, defs = floor_svg(n)
        for name, x in LAYOUT[n]:
            body.append(FU.draw(name, x, FLOOR_TOP + 6))
        fdefs = ''.join(v[3] for k, v in FU.F.items() if len(v) > 3)
        b = [tr(0, 0, body, 0.2)]
        write('title/level_thumb%d' % n, 720, 140, b, defs + fdefs)
        write('title/level_thumb%d_left' % n, 360, 140, b, defs + fdefs, (0, 0, 360, 140))
        write('title/level_thumb%d_right' % n, 360, 140, b, defs + fdefs, (360, 0, 360, 140))
    # preview of every floor with its furniture (not part of the game)
    return


if __name__ == '__main__':
    write_floors()
    shaft_svg()
    thumbs()
