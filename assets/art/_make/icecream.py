"""Art of the ice-cream parlour: the cone and its stack, a ball and its sprinkles, the scoop, the
sprinkles shaker and the sauce bottle, the broom and the splat a fallen ball leaves.

    python3 assets/art/_make/make_all.py     (calls write_all and takes MANIFEST into sprites.json)

Drawn at the house's 100 px per unit. The ball, the sprinkle and the splat are drawn light, nearly
white, because the game tints them with the tub's colour. Things that stand have their pivot at the
bottom centre; the ball and the sprinkle turn about their middle."""
from lib import *

MANIFEST = {}
BOTTOM = [0.5, 0.0]
THIN = 2.5                    # outline of the small things

CONE = mix(WOOD, ORANGE, 0.5)
CONE_D = dark(CONE, 0.82)
TINTED = '#ffffff'            # multiplied by the tub's colour
TINTED_SHADE = '#e4e0dc'


_write = family('icecream', MANIFEST, BOTTOM)


def _cone_shape(x, y, w, h, clip_id):
    """A waffle cone whose rim is at y and tip at y + h, as (body, clip defs)."""
    d = 'M%g %g L%g %g L%g %g Z' % (x, y, x + w / 2, y + h, x + w, y)
    grid = ' '.join('M%g %g L%g %g' % (x - 10 + i * 8, y, x + 14 + i * 8, y + h) for i in range(6)) + ' ' + \
           ' '.join('M%g %g L%g %g' % (x + w + 10 - i * 8, y, x + w - 14 - i * 8, y + h) for i in range(6))
    body = [path(d, CONE, True, THIN),
            path(grid, 'none', CONE_D, 1.6, 'clip-path="url(#%s)"' % clip_id),
            path(d, 'none', True, THIN),
            rect(x - 1.5, y - 2, w + 3, 6, 3, light(CONE, 0.25), True, THIN)]
    return body, '<clipPath id="%s"><path d="%s"/></clipPath>' % (clip_id, d)


def cone():
    W, H = 30, 44
    body, defs = _cone_shape(3, 3, 24, 40, 'c')
    _write('cone', W, H, body + [hi(10, 12, 3, 6, -20, 0.45)], defs=defs)


def cone_stack():
    """The cones nested under the top one, in a little wire stand."""
    W, H = 40, 46
    b, defs = [], ''
    for i, y in enumerate((14, 6)):
        body, d = _cone_shape(8, y, 24, 32, 'k%d' % i)
        b += body
        defs += d
    b.append(rect(2, 38, 36, 6, 3, light(PURPLE, 0.3), True, THIN))
    b.append(line(6, 38, 10, 20, True, THIN))
    b.append(line(34, 38, 30, 20, True, THIN))
    _write('cone_stack', W, H, b, defs=defs)


def ball():
    W, H = 34, 28
    _write('ball', W, H, [
        path('M3 18 Q2 4 17 3 Q32 4 31 18 Q28 22 24 19 Q20 24 17 20 Q13 24 10 19 Q6 22 3 18 Z', TINTED, True, THIN),
        path('M8 17 Q12 20 15 17', 'none', TINTED_SHADE, 2),
        hi(11, 8, 4, 2.5, -25, 0.7),
    ], pivot=None)


def sprinkle():
    W, H = 8, 4
    _write('sprinkle', W, H, [rect(0.5, 0.5, 7, 3, 1.5, TINTED, False)], pivot=None)


def splat():
    W, H = 52, 16
    _write('splat', W, H, [
        path('M4 14 Q0 8 8 8 Q10 2 18 5 Q24 0 32 5 Q40 2 42 8 Q52 8 48 14 Z', TINTED, True, THIN),
        circle(47, 5, 2.5, TINTED, True, 1.5),
        circle(5, 4, 2, TINTED, True, 1.5),
        hi(20, 8, 5, 1.5, 0, 0.6),
    ])


def scoop():
    """Lying on its side: the bowl on the left, the handle to the right."""
    W, H = 60, 22
    steel = '#c9d3dc'
    _write('scoop', W, H, [
        rect(22, 9, 36, 8, 4, light(RED, 0.35), True, THIN),
        rect(18, 10, 8, 6, 2, steel, True, THIN),
        path('M3 10 Q3 20 11 20 Q19 20 19 10 Z', steel, True, THIN),
        hi(8, 14, 2.5, 1.5, 0, 0.6),
    ])


def shaker():
    """A jar of sprinkles with a holed cap."""
    W, H = 24, 42
    b = [rect(3, 10, 18, 30, 5, light(BLUE, 0.75), True, THIN)]
    for i, (x, y) in enumerate([(8, 18), (15, 22), (9, 28), (16, 32), (11, 35), (14, 15)]):
        b.append(rect(x, y, 4, 2, 1, [RED, YELLOW, GREEN, PURPLE, BLUE, ORANGE][i], False))
    b.append(rect(2, 3, 20, 8, 3, light(RED, 0.2), True, THIN))
    for x in (7, 12, 17):
        b.append(circle(x, 5.5, 1, O, False))
    b.append(hi(7, 24, 2, 6, 0, 0.5))
    _write('shaker', W, H, b)


def sauce_bottle():
    W, H = 22, 48
    choc = '#8a5a3c'
    _write('sauce_bottle', W, H, [
        path('M9 2 L13 2 L14 10 L8 10 Z', light(RED, 0.2), True, THIN),
        rect(4, 10, 14, 6, 2, light(RED, 0.2), True, THIN),
        rect(2, 15, 18, 31, 6, choc, True, THIN),
        rect(5, 24, 12, 12, 3, WHITE, False),
        path('M8 30 Q11 26 14 30', 'none', choc, 2),
        hi(6, 22, 1.5, 4, 0, 0.4),
    ])


def broom():
    W, H = 44, 150
    straw = mix(YELLOW, WOOD, 0.25)
    b = [rect(19, 2, 6, 104, 3, WOOD, True, THIN),
         path('M12 104 H32 L40 146 Q22 150 4 146 Z', straw, True, THIN)]
    for x in (12, 18, 24, 30):
        b.append(line(x + 1, 112, x + (x - 21) * 0.3 + 1, 144, dark(straw, 0.8), 1.6))
    b.append(rect(10, 102, 24, 8, 3, light(RED, 0.3), True, THIN))
    _write('broom', W, H, b)


def write_all():
    cone(); cone_stack(); ball(); sprinkle(); splat(); scoop(); shaker(); sauce_bottle(); broom()
