"""The bundled promotion seed: three made-up games of our own (a bakery, a garden and a boat harbour),
each with an app icon and two screenshots, plus the wide main-banner picture of the first one, and the
more-apps page's frame, preloader and buttons. Drawn in the house style (thick brown outline, flat
pastel colours, a white highlight) so the page looks like part of the game."""
from lib import (write, rect, circle, ellipse, path, poly, g, hi, heart, star, cloud, dark, light, O, WHITE,
                 WALL_CREAM, WALL_BLUE, WALL_GREEN, WOOD, WOOD_D, RED, ORANGE, BLUE, GREEN, PURPLE, YELLOW)
from others import round_button, arrow

# (file stem, background tint, accent): the stems are also the names tools/scene/moreapps.py uses.
APPS = [('bakery', WALL_CREAM, ORANGE), ('garden', WALL_GREEN, GREEN), ('harbour', WALL_BLUE, BLUE)]


def cake(x, y, s=1.0):
    """A layered cake with a cherry, bottom centre at (x, y)."""
    w, h = 90 * s, 34 * s
    return [rect(x - w / 2, y - h, w, h, 10 * s, light(RED, 0.55)),
            rect(x - w * 0.38, y - 2 * h + 4 * s, w * 0.76, h, 10 * s, light(ORANGE, 0.5)),
            path('M%g %g q%g %g %g 0' % (x - w * 0.38, y - 2 * h + 14 * s, w * 0.19, 14 * s, w * 0.38), 'none', WHITE, 6 * s),
            circle(x, y - 2 * h - 4 * s, 9 * s, RED), hi(x - 3 * s, y - 2 * h - 8 * s, 3 * s, 2 * s)]


def flower(x, y, c, s=1.0):
    petals = [circle(x + dx * 13 * s, y + dy * 13 * s, 10 * s, c) for dx, dy in ((0, -1), (1, 0), (0, 1), (-1, 0))]
    return [path('M%g %g V%g' % (x, y + 10 * s, y + 60 * s), 'none', dark(GREEN, 0.8), 6 * s)] + petals + \
           [circle(x, y, 8 * s, YELLOW)]


def boat(x, y, c, s=1.0):
    hull = 'M%g %g H%g L%g %g H%g Z' % (x - 50 * s, y, x + 50 * s, x + 34 * s, y + 26 * s, x - 34 * s)
    sail = [(x, y - 70 * s), (x, y - 6 * s), (x + 40 * s, y - 6 * s)]
    return [path('M%g %g V%g' % (x, y, y - 72 * s), 'none', O, 5 * s), poly(sail, WHITE), path(hull, c),
            hi(x - 24 * s, y + 8 * s, 8 * s, 3 * s)]


def motif(stem, x, y, s=1.0):
    if stem == 'bakery':
        return cake(x, y + 40 * s, s)
    if stem == 'garden':
        return flower(x - 26 * s, y - 20 * s, RED, s * 0.9) + flower(x + 26 * s, y - 10 * s, PURPLE, s * 0.9)
    return boat(x, y + 20 * s, RED, s)


def icon(stem, bg, accent):
    W = 256
    b = [rect(8, 14, W - 16, W - 20, 56, dark(accent, 0.8)), rect(8, 8, W - 16, W - 20, 56, light(accent, 0.35)),
         circle(W / 2, W / 2 - 4, 86, bg, False)]
    b += motif(stem, W / 2, W / 2, 1.4)
    b += [path('M40 60 A60 60 0 0 1 92 26', 'none', '#ffffff', 10, 'opacity="0.5"')]
    write('promo/%s_icon' % stem, W, W, b)


def scene(stem, bg, accent, W, H, variant):
    """A little view of the game, as a screenshot would show it."""
    b = [rect(0, 0, W, H, 0, bg, False)]
    ground = H * 0.78
    if stem == 'harbour':
        b += [rect(0, ground - 10, W, H - ground + 10, 0, light(BLUE, 0.2), False),
              path('M0 %g q40 -14 80 0 t80 0 t80 0 t80 0 t80 0 t80 0 t80 0 t80 0 t80 0 t80 0 t80 0 t80 0 t80 0' % (ground - 10),
                   'none', WHITE, 5)]
        b += [cloud(W * 0.22, H * 0.2, 40), cloud(W * 0.74, H * 0.16, 32)]
        for i, c in enumerate((RED, YELLOW, PURPLE)[:2 + variant]):
            b += boat(W * (0.25 + 0.25 * i), ground - 6, c, 1.1)
    else:
        b += [rect(0, ground, W, H - ground, 0, WOOD if stem == 'bakery' else dark(GREEN, 0.85), False),
              path('M0 %g H%g' % (ground, W), 'none', O, 5)]
        if stem == 'bakery':
            b += [rect(W * 0.08, ground - 120, W * 0.84, 26, 8, WOOD_D), rect(W * 0.1, ground - 94, 20, 94, 4, WOOD_D),
                  rect(W * 0.86, ground - 94, 20, 94, 4, WOOD_D)]
            for i in range(2 + variant):
                b += cake(W * (0.26 + 0.24 * i), ground - 120, 0.9)
            b += [circle(W * 0.86, H * 0.2, 30, YELLOW)]
        else:
            b += [circle(W * 0.84, H * 0.2, 34, YELLOW), cloud(W * 0.3, H * 0.18, 34)]
            colours = (RED, PURPLE, ORANGE, BLUE)
            for i in range(3 + variant):
                b += flower(W * (0.14 + 0.2 * i), ground - 70, colours[i % 4], 1.1)
    b += [rect(2, 2, W - 4, H - 4, 18, 'none', O, 6)]
    return b


def screenshots(stem, bg, accent):
    W, H = 480, 270
    for n in range(2):
        write('promo/%s_shot%d' % (stem, n + 1), W, H, scene(stem, bg, accent, W, H, n))


def main_banner():
    stem, bg, accent = APPS[0]
    W, H = 1000, 360
    write('promo/%s_main' % stem, W, H, scene(stem, bg, accent, W, H, 1))


def page_parts():
    W, H = 1280, 720
    b = [rect(0, 0, W, H, 0, light(ORANGE, 0.85), False), rect(24, 24, W - 48, H - 48, 40, WHITE),
         rect(38, 38, W - 76, H - 76, 30, 'none', light(ORANGE, 0.5), 4)]
    for x, y, r in ((1180, 96, 16), (96, 640, 12), (1184, 640, 12)):
        b.append(poly(star(x, y, r, r * 0.45), light(YELLOW, 0.3), True, 3))
    write('promo/page', W, H, b)
    write('promo/back', 120, 120, round_button(ORANGE) + arrow(58, 57, 26, 'left'))
    # the store button: a green pill; the video button: a round red one with a play triangle
    W, H = 220, 76
    write('promo/store', W, H, [rect(4, 10, W - 8, H - 14, 30, dark(GREEN, 0.75)), rect(4, 4, W - 8, H - 14, 30, dark(GREEN, 0.95)),
                                path('M28 22 A24 24 0 0 1 58 12', 'none', '#ffffff', 6, 'opacity="0.5"')])
    write('promo/video', 120, 120, round_button(RED) + [poly([(48, 36), (48, 84), (86, 60)], WHITE)])
    # the preloader: three dots that say "on its way"
    write('promo/preloader', 240, 80, [circle(40 + 80 * i, 40, 22, c) for i, c in enumerate((RED, ORANGE, BLUE))])
    W, H = 1040, 140
    write('promo/entry', W, H, [rect(4, 8, W - 8, H - 10, 28, dark(light(ORANGE, 0.7), 0.9)),
                                rect(4, 4, W - 8, H - 10, 28, light(ORANGE, 0.88))])


def write_all():
    for stem, bg, accent in APPS:
        icon(stem, bg, accent)
        screenshots(stem, bg, accent)
    main_banner()
    page_parts()
