"""The grown-ups page: a calm paper page in the purple of the grown-ups button, its round link
buttons, the e-mail field and the subscribe pill, and four how-to-play pictures drawn in the house
style (thick brown outline, flat colours, a white highlight)."""
import math
from lib import (write, rect, circle, ellipse, path, line, poly, g, tr, hi, heart, star, dark, light, O, WHITE,
                 WALL_CREAM, WALL_BLUE, WOOD, WOOD_D, RED, ORANGE, BLUE, GREEN, PURPLE, YELLOW)
from others import round_button, chunky, arrow


def page():
    W, H = 1280, 720
    b = [rect(0, 0, W, H, 0, light(PURPLE, 0.88), False),
         rect(24, 24, W - 48, H - 48, 40, WHITE), rect(38, 38, W - 76, H - 76, 30, 'none', light(PURPLE, 0.6), 4),
         path('M300 118 H980', 'none', light(PURPLE, 0.6), 4, 'stroke-dasharray="2 16"')]
    # a few quiet stars in the corners, like the night sky of the title
    for x, y, r in ((1180, 96, 16), (96, 640, 12), (1184, 640, 12)):
        b.append(poly(star(x, y, r, r * 0.45), light(YELLOW, 0.3), True, 3))
    write('grownups/page', W, H, b)


def buttons():
    write('grownups/back', 120, 120, round_button(PURPLE) + arrow(58, 57, 26, 'left'))
    # the website: a little house on a globe-blue button
    b = round_button(BLUE) + chunky('M36 62 L60 40 L84 62 V86 H36 Z', WHITE, 8)
    b += [rect(54, 68, 12, 18, 3, dark(BLUE, 0.9), False)]
    write('grownups/website', 120, 120, b)
    # the photo page: a camera outline on a warm button
    body = 'M36 46 H84 Q90 46 90 52 V80 Q90 86 84 86 H36 Q30 86 30 80 V52 Q30 46 36 46 Z'
    b = round_button(ORANGE) + [path(body, 'none', O, 16), path(body, 'none', WHITE, 8)]
    b += [circle(60, 66, 11, 'none', O, 14), circle(60, 66, 11, 'none', WHITE, 7), circle(79, 55, 4, WHITE, False)]
    write('grownups/instagram', 120, 120, b)
    # the friends page: a thumbs-up-like heart on a blue button
    b = round_button(dark(BLUE, 0.85)) + [path(heart(60, 58, 24), WHITE, True, 5)]
    write('grownups/facebook', 120, 120, b)
    W, H = 560, 84
    write('grownups/field', W, H, [rect(4, 4, W - 8, H - 8, 30, dark(light(PURPLE, 0.85), 0.92)),
                                   rect(8, 12, W - 16, H - 18, 26, WHITE, False), rect(4, 4, W - 8, H - 8, 30)])
    W, H = 250, 84
    write('grownups/subscribe', W, H, [rect(4, 10, W - 8, H - 14, 34, dark(GREEN, 0.75)), rect(4, 4, W - 8, H - 14, 34, dark(GREEN, 0.95)),
                                       path('M30 24 A26 26 0 0 1 62 12', 'none', '#ffffff', 6, 'opacity="0.5"')])


def frame(body, bg):
    return [rect(6, 8, 188, 188, 30, dark(bg, 0.85)), rect(6, 4, 188, 186, 30, bg), g(body),
            rect(6, 4, 188, 186, 30)]


def finger(x, y, rot=0):
    """A pointing finger whose tip is at (x, y)."""
    d = 'M0 0 Q-9 0 -9 10 V44 Q-22 40 -24 50 Q-24 58 -14 64 L6 84 H30 Q38 70 38 56 V30 Q38 22 30 22 Q24 22 22 28 V24 Q22 16 14 16 Q8 16 7 22 V10 Q7 0 0 0 Z'
    return g(path(d, '#f6d3b5'), 'transform="translate(%g %g) rotate(%g)"' % (x, y, rot))


def howto():
    # 1: drag and let go: a block travels along a dotted arc down to the boards
    body = [rect(20, 150, 160, 16, 4, WOOD), path('M56 54 Q120 20 132 118', 'none', dark(PURPLE, 0.8), 5, 'stroke-dasharray="2 12"'),
            rect(34, 40, 40, 40, 8, RED), hi(44, 50, 8, 4), rect(116, 110, 40, 40, 8, RED, True, None, 'opacity="0.55"'),
            finger(60, 76, -10)]
    write('grownups/howto1', 200, 200, frame(body, light(BLUE, 0.75)))
    # 2: a hat let go over a doll's head
    body = [circle(100, 120, 36, '#f6d3b5'), circle(88, 116, 4, O, False), circle(112, 116, 4, O, False),
            path('M88 134 Q100 144 112 134', 'none', O, 4), rect(64, 150, 72, 40, 18, BLUE),
            path('M66 74 H134 M80 74 V52 Q80 40 100 40 Q120 40 120 52 V74', YELLOW),
            path('M100 84 V96', 'none', dark(PURPLE, 0.8), 5, 'stroke-dasharray="2 8"')]
    write('grownups/howto2', 200, 200, frame(body, light(PURPLE, 0.75)))
    # 3: swipe along the floor, and the lift between floors
    body = [rect(20, 36, 112, 54, 6, WALL_CREAM), rect(20, 104, 112, 54, 6, light(GREEN, 0.5)),
            rect(140, 36, 40, 122, 6, light(WOOD, 0.4)), rect(148, 84, 24, 30, 4, ORANGE),
            path('M34 176 H118 M104 166 L118 176 L104 186', 'none', O, 6), path('M160 60 V44 M152 52 L160 44 L168 52', 'none', O, 5)]
    write('grownups/howto3', 200, 200, frame(body, light(ORANGE, 0.7)))
    # 4: fruit into the juice press, a glass comes out
    body = [rect(60, 70, 80, 96, 14, GREEN), rect(74, 86, 52, 30, 8, light(BLUE, 0.6)), circle(100, 48, 16, ORANGE),
            path('M100 32 Q106 24 114 26', 'none', O, 4), path('M116 130 H150 L146 172 H120 Z', light(YELLOW, 0.3)),
            path('M120 148 H146', 'none', ORANGE, 8)]
    write('grownups/howto4', 200, 200, frame(body, light(GREEN, 0.7)))


def write_all():
    page()
    buttons()
    howto()
