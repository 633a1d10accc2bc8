"""Doll heads (one per doll), and the eyes and mouths all dolls share (scaled to each head)."""
from lib import *
from doll_family import FAMILY, REF_HEAD, build, head_lift, part

BLUSH = '#f49a9a'
IRIS = '#3b2a20'
MOUTH = '#8a3b34'      # inside of the mouth
TONGUE = '#f08a86'
TEETH = '#fffaf1'
EYE_DX = 0.18          # eye centres at +-EYE_DX head widths from the middle
EYE_DY = 0.06          # ... and this far below the head's centre (head heights)
MOUTH_DY = 0.28        # mouth centre below the head's centre (head heights)


def face_path(shape, w, h):
    """Face outline centred on (0, 0)."""
    rx, ry = w / 2, h / 2
    if shape == 'oval':   # a little narrower at the chin
        return ('M0 %g C%g %g %g %g %g 0 C%g %g %g %g 0 %g C%g %g %g %g %g 0 C%g %g %g %g 0 %g Z' % (
            -ry, rx * 0.58, -ry, rx, -ry * 0.6, rx, rx, ry * 0.62, rx * 0.5, ry, ry,
            -rx * 0.5, ry, -rx, ry * 0.62, -rx, -rx, -ry * 0.6, -rx * 0.58, -ry, -ry))
    if shape == 'square':
        return rrpath(-rx, -ry, w, h, rx * 0.8, rx * 0.8, rx * 0.62, rx * 0.62)
    return ('M0 %g C%g %g %g %g %g 0 C%g %g %g %g 0 %g C%g %g %g %g %g 0 C%g %g %g %g 0 %g Z' % (
        -ry, rx * 0.56, -ry, rx, -ry * 0.56, rx, rx, ry * 0.6, rx * 0.6, ry, ry,
        -rx * 0.6, ry, -rx, ry * 0.6, -rx, -rx, -ry * 0.56, -rx * 0.56, -ry, -ry))


def head(doll):
    w, h = build(doll)['head']
    skin = doll['skin']
    cy = -head_lift(doll)          # the head's centre above the neck joint (SVG y is down)
    ex, ey = EYE_DX * w, cy + EYE_DY * h
    brow, brow_w = doll['brows']
    extras = doll['extras']
    b = []
    # ears behind the face
    for s in (-1, 1):
        b.append(circle(s * w * 0.47, cy + h * 0.04, w * 0.11, skin))
        b.append(path('M%g %g q%g %g 0 %g' % (s * w * 0.47, cy - h * 0.01, s * w * 0.05, h * 0.05, h * 0.1),
                      'none', dark(skin, 0.75), 3))
        if 'earrings' in extras:
            b.append(circle(s * w * 0.47, cy + h * 0.17, 4, YELLOW, True, 2.5))
    b.append(tr(0, cy, path(face_path(doll['face'], w, h), skin)))
    b.append(hi(-w * 0.2, cy - h * 0.3, w * 0.13, h * 0.06, -25, 0.45))
    if 'beardshadow' in extras:
        b.append(tr(0, cy, path('M%g %g Q0 %g %g %g Q0 %g %g %g Z' % (
            -w * 0.3, h * 0.2, h * 0.62, w * 0.3, h * 0.2, h * 0.44, -w * 0.3, h * 0.2),
            dark(skin, 0.94), False)))
    cheek = 0.12 if 'bigcheeks' in extras else 0.09
    for s in (-1, 1):
        b.append(ellipse(s * w * 0.29, ey + h * 0.13, w * cheek, w * cheek * 0.62, BLUSH, False, extra='opacity="0.55"'))
    if 'freckles' in extras:
        for s in (-1, 1):
            for dx, dy in ((0.22, 0.1), (0.28, 0.14), (0.33, 0.09), (0.26, 0.18)):
                b.append(circle(s * w * dx, ey + h * dy, 1.4, dark(skin, 0.8), False))
    if 'wrinkles' in extras:
        for s in (-1, 1):
            b.append(path('M%g %g l%g %g M%g %g l%g %g' % (
                s * (ex + w * 0.11), ey - 3, s * 5, -2, s * (ex + w * 0.11), ey + 2, s * 5, 2),
                'none', dark(skin, 0.7), 2.2))
    # brows sit on the head so each doll keeps its own; the shared eyes carry no brows
    for s in (-1, 1):
        b.append(path('M%g %g Q%g %g %g %g' % (s * (ex - w * 0.07), ey - h * 0.13, s * ex, ey - h * 0.17,
                                                s * (ex + w * 0.08), ey - h * 0.13), 'none', brow, brow_w))
    # nose: a soft bump in the skin's shadow
    ny = ey + h * 0.11
    b.append(path('M%g %g Q0 %g %g %g' % (-w * 0.04, ny, ny + w * 0.05, w * 0.04, ny), 'none', dark(skin, 0.72), 3))
    if 'moustache' in extras:
        my = cy + MOUTH_DY * h - 7
        d = ('M0 %g C%g %g %g %g %g %g C%g %g %g %g 0 %g C%g %g %g %g %g %g C%g %g %g %g 0 %g Z' % (
            my - 4, -8, my - 9, -20, my - 6, -21, my + 3, -15, my + 5, -6, my + 2, my + 1,
            6, my + 2, 15, my + 5, 21, my + 3, 20, my - 6, 8, my - 9, my - 4))
        b.append(path(d, doll['hair'], dark(doll['hair'], 0.62), 2.5))
    if 'plaster' in extras:
        b.append(g([rect(-7, -3.5, 14, 7, 3, '#f7d9a8', True, 2), rect(-2.5, -3, 5, 6, 0, '#efc489', False)],
                   'transform="translate(%g %g) rotate(-20)"' % (-w * 0.3, cy - h * 0.26)))
    ears = w * 0.58
    return part(doll['name'].lower() + '/head', (-ears, cy - h / 2, ears, 6), b)


# --- shared eyes: both eyes on one picture, drawn for a REF_HEAD wide head -------------------------

def eye_open(style, s):
    x = s * EYE_DX * REF_HEAD
    if style == 'big':
        rx, ry = 7.5, 9.5
    elif style == 'sleepy':
        rx, ry = 5.5, 6.5
    else:
        rx, ry = 6.5, 8.2
    b = [ellipse(x, 0, rx, ry, IRIS, False), circle(x - rx * 0.32, -ry * 0.38, rx * 0.36, '#ffffff', False)]
    if style == 'big':
        b.append(circle(x + rx * 0.35, ry * 0.35, rx * 0.18, '#ffffff', False))
    if style == 'lashes':
        ox = x + s * rx * 0.6
        b.append(path('M%g %g l%g %g M%g %g l%g %g' % (ox, -ry * 0.7, s * 4.5, -3.5, ox + s * 1.8, -ry * 0.2, s * 5, -1.5),
                      'none', IRIS, 2.4))
    if style == 'sleepy':   # a kind lid over the top of the eye
        b.append(path('M%g %g Q%g %g %g %g' % (x - rx - 2.5, -ry * 0.25, x, -ry - 5, x + rx + 2.5, -ry * 0.25),
                      'none', IRIS, 2.4))
    return b


def eye_closed(style, s):
    x = s * EYE_DX * REF_HEAD
    r = 7.5 if style == 'big' else 6.5
    b = [path('M%g 0 Q%g %g %g 0' % (x - r, x, r * 0.9, x + r), 'none', IRIS, 3.2)]
    if style == 'lashes':
        b.append(path('M%g %g l%g %g' % (x + s * r * 0.9, 0, s * 4, 2.5), 'none', IRIS, 2.4))
    return b


def eyes():
    names = {}
    half = EYE_DX * REF_HEAD + 16
    for style in ('round', 'lashes', 'sleepy', 'big'):
        names[style] = (part('eyes/%s_open' % style, (-half, -16, half, 14), eye_open(style, -1) + eye_open(style, 1)),
                        part('eyes/%s_closed' % style, (-half, -8, half, 10), eye_closed(style, -1) + eye_closed(style, 1)))
    return names


# --- shared mouths: one picture per expression, in ExpressionType order ----------------------------

def mouth_pictures():
    O_ = O
    open_ = lambda d, tongue=None: [path(d, MOUTH, O_, 3)] + (tongue or [])
    m = {
        'Neutral': [path('M-8 -1 Q0 5 8 -1', 'none', O_, 3.2)],
        'Smile': [path('M-11 -4 Q0 -1 11 -4 Q9 9 0 9 Q-9 9 -11 -4 Z', MOUTH, O_, 3),
                  path('M-6 5 Q0 2 6 5 Q3 8 0 8 Q-3 8 -6 5 Z', TONGUE, False),
                  path('M-9 -3 Q0 -0.5 9 -3 L8 0 Q0 2 -8 0 Z', TEETH, False)],
        'Open': open_('M0 -7 C7 -7 9 -1 9 2 C9 7 5 9 0 9 C-5 9 -9 7 -9 2 C-9 -1 -7 -7 0 -7 Z',
                      [path('M-5 6 Q0 3 5 6 Q3 8.5 0 8.5 Q-3 8.5 -5 6 Z', TONGUE, False)]),
        'Eat': [path('M-10 0 Q-5 -4 0 0 Q5 -4 10 0', 'none', O_, 3.2),
                ellipse(-13, 1, 3.5, 2.2, BLUSH, False, extra='opacity="0.7"'),
                ellipse(13, 1, 3.5, 2.2, BLUSH, False, extra='opacity="0.7"')],
        'Laugh': [path('M-14 -6 Q0 -3 14 -6 Q13 13 0 13 Q-13 13 -14 -6 Z', MOUTH, O_, 3),
                  path('M-8 8 Q0 3 8 8 Q4 12 0 12 Q-4 12 -8 8 Z', TONGUE, False),
                  path('M-12 -5 Q0 -2 12 -5 L11 -1 Q0 1 -11 -1 Z', TEETH, False)],
        'Wow': [ellipse(0, 1, 5, 6.5, MOUTH, O_, 3), ellipse(0, 4, 2.6, 1.8, TONGUE, False)],
        'Mad': [path('M-9 4 Q0 -4 9 4', 'none', O_, 3.4)],
        'Drink': [ellipse(0, 0, 4, 3.6, MOUTH, O_, 3), path('M-7 -3 Q-9 0 -7 3 M7 -3 Q9 0 7 3', 'none', O_, 2.2)],
    }
    names = []
    for key in ('Neutral', 'Smile', 'Open', 'Eat', 'Laugh', 'Wow', 'Mad', 'Drink'):
        names.append(part('mouth/' + key.lower(), (-17, -10, 17, 15), m[key]))
    return names
