"""Hair styles, shared by all dolls and drawn in light greys: the style's sprite colour is the hair
colour (the salon tools read and pass it on), so a tint gives every doll its own.

Drawn for a REF_HEAD wide head centred on (0, 0); a style with hair behind the head and shoulders
has a "Back" picture that the rig draws behind the body."""
from lib import *

HF = '#f4f4f4'   # hair fill (times the tint)
HS = '#cdcdcd'   # strands and shade
HO = '#767676'   # outline: a darker shade of whatever colour the hair is dyed
R = 46           # half the reference head


def cap(fringe):
    """Hair over the top of the head down to the ears; fringe is the path back across the forehead."""
    return ('M%g 8 C%g -34 -30 %g 0 %g C30 %g %g -34 %g 8 ' % (-R - 3, -R - 6, -R - 10, -R - 10, -R - 10, R + 6, R + 3)
            + fringe + ' Z')


SIDE_FRINGE = 'L42 8 C40 -12 26 -24 8 -20 C-6 -30 -28 -22 -38 -4 L-42 8'
STRAIGHT_FRINGE = 'L42 14 C41 -6 38 -16 30 -18 C12 -14 -12 -14 -30 -18 C-38 -16 -41 -6 -42 14'


def strands(*ds):
    return [path(d, 'none', HS, 3) for d in ds]


def puff(cx, cy, r, n=9):
    """A round cloud of curls."""
    import math
    b = []
    for i in range(n):
        a = 2 * math.pi * i / n
        b.append(circle(cx + r * 0.78 * math.cos(a), cy + r * 0.78 * math.sin(a), r * 0.34, HF, HO, 4))
    b.append(circle(cx, cy, r * 0.82, HF, False))
    for i in range(n // 2):
        a = 2 * math.pi * (i + 0.3) / (n // 2)
        b.append(path('M%g %g q3 -4 6 0' % (cx + r * 0.45 * math.cos(a), cy + r * 0.45 * math.sin(a)), 'none', HS, 3))
    return b


def curls_cap():
    b = []
    for x, y, r in ((-40, -8, 13), (-32, -30, 15), (-14, -44, 16), (8, -46, 16), (28, -36, 15), (41, -14, 13),
                    (-44, 8, 9), (45, 8, 9)):
        b.append(circle(x, y, r, HF, HO, 4))
    b.append(path('M-36 -10 C-30 -40 30 -44 38 -10 C20 -22 -20 -22 -36 -10 Z', HF, False))
    for x, y in ((-22, -32), (4, -38), (22, -26), (-34, -14)):
        b.append(path('M%g %g q4 -5 8 0' % (x, y), 'none', HS, 3))
    return b


def styles():
    """name -> (front body, back body or None)."""
    s = {}
    s['Short'] = ([path(cap(SIDE_FRINGE), HF, HO, 4)] + strands('M-20 -40 Q-6 -30 2 -22', 'M14 -44 Q24 -34 26 -22'), None)
    s['Spiky'] = ([path('M-49 8 C-52 -20 -44 -38 -38 -44 L-34 -62 L-20 -50 L-10 -68 L2 -52 L16 -66 L22 -50 L38 -58 '
                        'L38 -40 C46 -30 52 -16 49 8 L42 8 C40 -12 26 -24 8 -20 C-6 -30 -28 -22 -38 -4 L-42 8 Z', HF, HO, 4)]
                  + strands('M-18 -40 Q-8 -32 -2 -24', 'M16 -42 Q22 -34 24 -24'), None)
    s['Bald'] = ([path('M-50 12 C-54 -6 -48 -16 -40 -20 C-40 -8 -42 0 -42 12 Z', HF, HO, 4),
                  path('M50 12 C54 -6 48 -16 40 -20 C40 -8 42 0 42 12 Z', HF, HO, 4),
                  path('M-6 -46 q6 -8 12 -3', 'none', HO, 3.5)], None)
    s['Curly'] = (curls_cap(), None)
    s['Tuft'] = ([path('M-4 -44 C-10 -58 4 -66 10 -58 C14 -52 6 -48 4 -54', HF, HO, 4),
                  path('M-24 -38 C-20 -46 -12 -48 -6 -44 M8 -45 C14 -48 22 -44 26 -38', 'none', HO, 3.5)], None)
    bob_back = [path('M-52 -6 C-60 30 -56 52 -40 58 L40 58 C56 52 60 30 52 -6 Z', HF, HO, 4)]
    s['Bob'] = ([path(cap(STRAIGHT_FRINGE), HF, HO, 4),
                 path('M-50 0 C-54 22 -52 42 -42 50 C-36 40 -38 20 -40 8 Z', HF, HO, 4),
                 path('M50 0 C54 22 52 42 42 50 C36 40 38 20 40 8 Z', HF, HO, 4)]
                + strands('M-10 -40 L-12 -20', 'M12 -40 L14 -20'), bob_back)
    s['Long'] = ([path(cap('L42 10 C40 -10 20 -26 -2 -24 C-18 -22 -32 -14 -42 10'), HF, HO, 4),
                  path('M-49 4 C-56 30 -54 66 -44 86 C-36 70 -38 30 -40 12 Z', HF, HO, 4),
                  path('M49 4 C56 30 54 66 44 86 C36 70 38 30 40 12 Z', HF, HO, 4)]
                 + strands('M-2 -46 Q-20 -36 -30 -14', 'M6 -44 Q22 -34 30 -14'),
                 [path('M-54 -10 C-64 40 -60 80 -46 100 L46 100 C60 80 64 40 54 -10 Z', HF, HO, 4)]
                 + strands('M-30 60 L-28 92', 'M0 64 L0 96', 'M30 60 L28 92'))
    s['Bun'] = ([circle(0, -56, 20, HF, HO, 4), path('M-12 -62 q12 -8 24 0', 'none', HS, 3),
                 path(cap('L42 10 C36 -14 16 -20 0 -22 C-16 -20 -36 -14 -42 10'), HF, HO, 4)]
                + strands('M-6 -44 Q-22 -34 -30 -16', 'M6 -44 Q22 -34 30 -16'), None)
    pig = lambda sx: [path('M%g -8 C%g -20 %g -2 %g 22 C%g 40 %g 52 %g 44 C%g 30 %g 10 %g -8 Z' % (
        sx * 40, sx * 62, sx * 74, sx * 72, sx * 70, sx * 56, sx * 52, sx * 54, sx * 48, sx * 40), HF, HO, 4),
        circle(sx * 48, -6, 6, HF, HO, 3.5), path('M%g 8 q%g 12 %g 26' % (sx * 60, sx * 4, sx * 2), 'none', HS, 3)]
    s['Pigtails'] = ([path(cap(SIDE_FRINGE), HF, HO, 4)] + pig(-1) + pig(1), None)
    s['Ponytail'] = ([path(cap('L42 10 C38 -12 20 -24 0 -22 C-20 -24 -38 -12 -42 10'), HF, HO, 4),
                      circle(36, -40, 6, HF, HO, 3.5)] + strands('M-4 -46 Q-20 -36 -30 -16'),
                     [path('M34 -46 C66 -50 78 -10 70 30 C66 50 56 60 50 56 C58 30 56 0 40 -24 Z', HF, HO, 4)]
                     + strands('M52 -20 Q64 6 60 40'))
    # an afro's volume sits behind the head; in front only its curly hairline shows
    s['Afro'] = (curls_cap(), puff(0, -22, 66, 15))
    s['AfroShort'] = (curls_cap(), puff(0, -26, 50, 13))
    s['AfroPuffs'] = (puff(-46, -40, 28, 9) + puff(46, -40, 28, 9)
                      + [path(cap('L42 10 C38 -12 20 -24 0 -22 C-20 -24 -38 -12 -42 10'), HF, HO, 4)]
                      + strands('M-4 -46 Q-18 -38 -26 -22', 'M4 -46 Q18 -38 26 -22'), None)
    return s


# Tight boxes around each picture (x0, y0, x1, y1) on the reference head: the pictures stay small.
FRONT_BOX = {'Short': (-54, -60, 54, 12), 'Spiky': (-54, -70, 54, 10), 'Bald': (-55, -54, 55, 14),
             'Curly': (-58, -64, 58, 18), 'Tuft': (-28, -68, 28, -34), 'Bob': (-56, -60, 56, 52),
             'Long': (-58, -60, 58, 88), 'Bun': (-54, -78, 54, 12), 'Pigtails': (-78, -60, 78, 54),
             'Ponytail': (-54, -60, 54, 12), 'Afro': (-58, -64, 58, 18), 'AfroShort': (-58, -64, 58, 18),
             'AfroPuffs': (-80, -76, 80, 14)}
BACK_BOX = {'Bob': (-58, -8, 58, 60), 'Long': (-62, -12, 62, 102), 'Ponytail': (32, -54, 80, 60),
            'Afro': (-76, -98, 76, 54), 'AfroShort': (-58, -84, 58, 32)}


def write_styles(part):
    """Writes every style; returns name -> (front sprite, back sprite or None)."""
    out = {}
    for name, (front, back) in styles().items():
        f = part('hair/%s' % name.lower(), FRONT_BOX[name], front)
        bk = part('hair/%s_back' % name.lower(), BACK_BOX[name], back) if back else None
        out[name] = (f, bk)
    return out
