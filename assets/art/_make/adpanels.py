"""Our own made-up promotions for the in-house ad panels: the billboard on floor 3's wall, the title
screen's little carousel, the side banner's frame and buttons, and the bundled seed of three pretend
apps (an icon and phone screenshots each) that the side banner shows while nothing is stored.

Seed pictures bake at 1x (see MANIFEST): the side banner sizes its cards in pixels of its pictures, as
it does for downloaded ones."""
from lib import (write, rect, circle, ellipse, path, poly, g, hi, heart, star, cloud, dark, light, O, WHITE,
                 WOOD, WOOD_D, RED, ORANGE, BLUE, GREEN, PURPLE, YELLOW)

# (art name, title, colour, how many screenshots); the names are the seed's app names in the scene.
APPS = [('boats', 'Puddle Boats', BLUE, 3), ('bakery', 'Star Bakery', ORANGE, 1), ('bugs', 'Garden Bugs', GREEN, 2)]
SHOT_W, SHOT_H = 200, 300
ICON = 96
CAROUSEL_W, CAROUSEL_H = 220, 130
MANIFEST = {}


def _boat(cx, cy, s, colour):
    return [path('M%g %g H%g L%g %g H%g Z' % (cx - 40 * s, cy, cx + 40 * s, cx + 28 * s, cy + 22 * s, cx - 28 * s),
                 colour),
            path('M%g %g V%g L%g %g Z' % (cx, cy - 4 * s, cy - 50 * s, cx + 30 * s, cy - 10 * s), WHITE)]


def _cake(cx, cy, s, colour):
    return [rect(cx - 34 * s, cy - 10 * s, 68 * s, 40 * s, 8 * s, light(colour, 0.3)),
            path('M%g %g Q%g %g %g %g' % (cx - 34 * s, cy + 4 * s, cx, cy - 12 * s, cx + 34 * s, cy + 4 * s), 'none', WHITE, 6 * s),
            poly(star(cx, cy - 30 * s, 16 * s, 7 * s), YELLOW)]


def _bug(cx, cy, s, colour):
    return [ellipse(cx, cy, 30 * s, 24 * s, RED), path('M%g %g V%g' % (cx, cy - 24 * s, cy + 24 * s)),
            circle(cx, cy - 30 * s, 12 * s, O, False),
            circle(cx - 12 * s, cy - 6 * s, 5 * s, O, False), circle(cx + 12 * s, cy + 8 * s, 5 * s, O, False),
            path('M%g %g Q%g %g %g %g' % (cx - 40 * s, cy + 40 * s, cx, cy + 20 * s, cx + 40 * s, cy + 40 * s), 'none', colour, 8 * s)]


DRAW = {'boats': _boat, 'bakery': _cake, 'bugs': _bug}


def icon(key, colour):
    b = [rect(4, 4, ICON - 8, ICON - 8, 22, colour), hi(30, 24, 12, 6)]
    b += [g(''.join(DRAW[key](ICON / 2, ICON / 2 + 6, 0.8, dark(colour, 0.8))))]
    write('adpanels/seed/%s_icon' % key, ICON, ICON, b)
    MANIFEST['adpanels/seed/%s_icon' % key] = {'bake': 1}


def shot(key, colour, n):
    """A pretend phone screenshot: a sky or wall, a ground, the app's thing, and a strip of buttons."""
    skies = [light(BLUE, 0.55), light(PURPLE, 0.6), light(YELLOW, 0.55)]
    b = [rect(0, 0, SHOT_W, SHOT_H, 0, skies[n % 3], False), rect(0, 200, SHOT_W, 100, 0, light(colour, 0.35), False)]
    b += [cloud(50 + 60 * n, 50, 18)]
    xs = [(100, 170, 1.3), (60, 190, 0.9), (140, 160, 1.1)]
    for i in range(n + 1):
        x, y, s = xs[i % 3]
        b += DRAW[key](x, y, s, colour)
    b += [rect(20, 250, 160, 34, 17, WHITE), circle(44, 267, 9, colour), circle(100, 267, 9, colour),
          circle(156, 267, 9, colour), rect(2, 2, SHOT_W - 4, SHOT_H - 4, 10, 'none')]
    name = 'adpanels/seed/%s_shot%d' % (key, n)
    write(name, SHOT_W, SHOT_H, b)
    MANIFEST[name] = {'bake': 1}


def billboard():
    """A wooden board on two hooks with a poster of the three pretend apps and a star."""
    W, H = 260, 130
    b = [path('M70 4 L50 22 M190 4 L210 22', 'none', O, 4), circle(130, 6, 5, O, False),
         rect(6, 20, W - 12, H - 26, 14, WOOD), rect(16, 30, W - 32, H - 46, 8, WHITE)]
    for i, (key, _, colour, _) in enumerate(APPS):
        cx = 62 + 68 * i
        b += [rect(cx - 26, 44, 52, 52, 12, colour), g(''.join(DRAW[key](cx, 74, 0.5, dark(colour, 0.8))))]
    b += [poly(star(236, 30, 16, 7), YELLOW), hi(40, 36, 10, 4)]
    write('adpanels/billboard', W, H, b)


def carousel():
    """Three little posters for the title screen's panel: one per pretend app."""
    for i, (key, title, colour, _) in enumerate(APPS):
        b = [rect(0, 0, CAROUSEL_W, CAROUSEL_H, 0, light(colour, 0.55), False),
             rect(18, 24, 82, 82, 18, colour), g(''.join(DRAW[key](59, 70, 0.75, dark(colour, 0.8)))),
             rect(116, 40, 86, 14, 7, WHITE, False), rect(116, 64, 64, 12, 6, WHITE, False),
             rect(116, 88, 74, 22, 11, dark(GREEN, 0.9))]
        write('adpanels/carousel%d' % i, CAROUSEL_W, CAROUSEL_H, b)
        MANIFEST['adpanels/carousel%d' % i] = {'bake': 1}


def panel_parts():
    write('adpanels/panel', 200, 200, [rect(4, 4, 192, 192, 28, light(PURPLE, 0.85)),
                                       rect(14, 14, 172, 172, 20, 'none', light(PURPLE, 0.5), 4)])
    write('adpanels/card', 120, 120, [rect(4, 4, 112, 112, 18, WHITE)])
    write('adpanels/get_button', 170, 50, [rect(4, 8, 162, 38, 19, dark(GREEN, 0.75)), rect(4, 4, 162, 38, 19, GREEN)])
    write('adpanels/close', 60, 60, [circle(30, 30, 26, RED), path('M20 20 L40 40 M40 20 L20 40', 'none', WHITE, 7)])
    # nine-slice borders (2x pixels): the rounded corners stay round at any size
    MANIFEST['adpanels/panel'] = {'border': [64, 64, 64, 64]}
    MANIFEST['adpanels/card'] = {'border': [48, 48, 48, 48]}


def write_all():
    for key, _, colour, shots in APPS:
        icon(key, colour)
        for n in range(shots):
            shot(key, colour, n)
    billboard()
    carousel()
    panel_parts()
