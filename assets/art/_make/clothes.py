"""The wardrobe: every garment of the clothes registry, drawn once for the grown-up build.

    python3 assets/art/_make/clothes.py   (make_all.py calls it too)

A garment is a few pictures: sleeves for the two arm segments, trouser legs for the two leg segments,
a chest motif (the torso front), a seat piece over the hips (the torso back), and textures that the
wardrobe lays on a doll's own skin and skirt: the body texture covers the torso picture's box (see
doll_bodies: shoulders at TORSO_TOP, hips at 1 - TORSO_BOTTOM of its height) and the skirt texture the
skirt's box. Textures are stretched over each doll's box and kept inside its outline, so they hold
flat colours and bands, never round spots that would turn into ovals. Limb and torso pictures are
fitted to each doll by its bones (tools/scene/clothes.py).
"""
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lib
from lib import O, WHITE, YELLOW, RED, BLUE, GREEN, PURPLE, rect, circle, ellipse, path, line, poly, g, star, heart, rrpath, dark, light, hi
import doll_family
from doll_bodies import TORSO_TOP, TORSO_BOTTOM

REF = doll_family.BUILDS['grownup']   # the build every garment is drawn for

# name, body part, colours and cut. sleeves: none/short/elbow/long; legs: none/shorts/long.
UPPER, LOWER, FULL = 0, 1, 2
ITEMS = [
    dict(name='TeeStar', part=UPPER, colour=RED, sleeves='short', motif='star', neck='round', priority=2),
    dict(name='Cardigan', part=UPPER, colour=GREEN, sleeves='long', motif='buttons', neck='vee', priority=2, logo=False),
    dict(name='Shirt', part=UPPER, colour=BLUE, sleeves='short', motif='pocket', neck='collar', priority=2),
    dict(name='JumperHeart', part=UPPER, colour='#f5a3bd', sleeves='long', motif='heart', neck='round', priority=2),
    dict(name='Blouse', part=UPPER, colour=PURPLE, sleeves='elbow', motif='bow', neck='collar', priority=2),
    dict(name='Trousers', part=LOWER, colour='#a86b43', legs='long', priority=1),
    dict(name='Jeans', part=LOWER, colour='#4f6fa0', legs='long', priority=1, seams=True),
    dict(name='Shorts', part=LOWER, colour='#7fb3d5', legs='shorts', priority=1),
    dict(name='SkirtDots', part=LOWER, colour=PURPLE, skirt='dots', priority=3),
    dict(name='SkirtFrill', part=LOWER, colour='#f5a3bd', skirt='frill', priority=3),
    dict(name='FlowerDress', part=FULL, colour=GREEN, sleeves='short', skirt='flowers', neck='round', motif='flower'),
    dict(name='Dungarees', part=FULL, colour=YELLOW, under=WHITE, sleeves='short', legs='shorts', bib=True,
         neck='round', motif='pocket', logo=False),
    dict(name='Romper', part=FULL, colour='#9fd0e8', sleeves='short', legs='shorts', neck='round', motif='duck'),
]

TEX_W, TEX_H = 100.0, 170.0   # body texture canvas: the torso picture's box
SEAT_TOP = 11   # px above the hips where a hip piece starts: over the round tops of every doll's legs
SKIRT_W, SKIRT_H = 100.0, 100.0


def by_name(name):
    return next(i for i in ITEMS if i['name'] == name)


def picture(name, box, body):
    """A garment picture with its pivot on the bone's joint (SVG origin)."""
    return doll_family.part('clothes/' + name, box, body)


def texture(name, w, h, body, defs=''):
    if doll_family.WRITE:
        lib.write('characters/clothes/' + name, w, h, body, defs=defs)
    return 'characters/clothes/' + name


# ---------------------------------------------------------------- limbs

def sleeve(item, segment):
    """Upper (1) or lower (2) arm sleeve, or None. The top reaches well above the joint, so that on a
    doll whose arm is shorter than the grown-up's the fitted sleeve still hides the round shoulder."""
    c = item.get('under', item['colour']) if item.get('bib') else item['colour']
    au, al, at = REF['arm']
    st = at + 6
    kind = item.get('sleeves', 'none')
    if segment == 1:
        length = {'short': au * 0.62, 'elbow': au + at / 2 + 2, 'long': au + at / 2 + 2}.get(kind)
        if length is None:
            return None
        top = -st / 2 - 6
        body = [path(rrpath(-st / 2, top, st, length - top, st / 2, st / 2, 4, 4), c),
                line(-st / 2 + 3, length - 4, st / 2 - 3, length - 4, dark(c, 0.75), 3)]
        return picture('%s_sleeve1' % item['name'].lower(), (-st / 2, top, st / 2, length), body)
    if kind != 'long':
        return None
    length = al - 2
    body = [path(rrpath(-st / 2, -st / 2, st, length + st / 2, st / 2, st / 2, 4, 4), c),
            rect(-st / 2, length - 9, st, 7, 3, dark(c, 0.85))]
    return picture('%s_sleeve2' % item['name'].lower(), (-st / 2, -st / 2, st / 2, length), body)


def trouser_leg(item, segment):
    c = item['colour']
    lu, ll, lt = REF['leg']
    pt = lt + 6
    kind = item.get('legs', 'none')
    if segment == 1:
        length = {'shorts': lu * 0.55, 'long': lu + lt / 2 + 2}.get(kind)
        if length is None:
            return None
        top = -SEAT_TOP + 1   # the top hides under the hip piece
        body = [path(rrpath(-pt / 2, top, pt, length - top, 4, 4, 3, 3), c)]
        if kind == 'shorts':
            body.append(line(-pt / 2 + 3, length - 4, pt / 2 - 3, length - 4, dark(c, 0.75), 3))
        if item.get('seams'):
            body.append(line(pt * 0.15, top + 4, pt * 0.15, length - 2, light(c, 0.35), 2))
        return picture('%s_leg1' % item['name'].lower(), (-pt / 2, top, pt / 2, length), body)
    if kind != 'long':
        return None
    length = ll - 2
    body = [path(rrpath(-pt / 2, -pt / 2, pt, length + pt / 2, 3, 3, 3, 3), c),
            rect(-pt / 2, length - 7, pt, 6, 2, dark(c, 0.85))]
    if item.get('seams'):
        body.append(line(pt * 0.15, -pt / 2 + 2, pt * 0.15, length - 8, light(c, 0.35), 2))
    return picture('%s_leg2' % item['name'].lower(), (-pt / 2, -pt / 2, pt / 2, length), body)


# ---------------------------------------------------------------- torso pieces (pivot on the hips)

def chest_motif(item):
    """The torso front: a motif on the chest, drawn around its place on the grown-up torso."""
    th = REF['torso'][0]
    kind = item.get('motif')
    y = -th * 0.55
    c = item['colour']
    if kind == 'star':
        body = [poly(star(0, y, 11, 5), YELLOW, True, 2.5)]
    elif kind == 'heart':
        body = [path(heart(0, y, 10), WHITE, True, 2.5)]
    elif kind == 'buttons':
        body = [line(0, -th + 4, 0, -th * 0.12, dark(c, 0.7), 3)] + [circle(5, -th * f, 2.8, WHITE, True, 2) for f in (0.75, 0.5, 0.25)]
    elif kind == 'pocket':
        y = -th * 0.62 if item['part'] == UPPER else -th * 0.5
        body = [path(rrpath(6, y, 16, 13, 2, 2, 5, 5), light(c, 0.25), True, 2.5), line(8, y + 4, 20, y + 4, dark(c, 0.8), 2)]
    elif kind == 'bow':
        y = -th * 0.88
        body = [poly([(0, y), (-9, y - 6), (-9, y + 6)], RED, True, 2.5), poly([(0, y), (9, y - 6), (9, y + 6)], RED, True, 2.5),
                circle(0, y, 3, dark(RED, 0.85), True, 2)]
    elif kind == 'flower':
        body = [circle(7 + 5 * dx, y + 5 * dy, 3.8, WHITE, True, 2) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))]
        body.append(circle(7, y, 3.2, YELLOW, True, 2))
    elif kind == 'duck':
        body = [path('M-9 %g q0 -9 9 -9 q6 0 7 6 l6 -1 l-3 5 q-2 7 -12 7 q-7 0 -7 -8 z' % (y + 6), YELLOW, True, 2.5),
                circle(1, y - 0.5, 1.4, O, False)]
    else:
        return None
    return picture('%s_motif' % item['name'].lower(), (-24, -th - 4, 24, 0), body)


def skirt_piece(item):
    """A lower item's skirt: the torso back, from the waist over the tops of the legs (a skirt of the
    skirt object belongs to dresses)."""
    c, kind = item['colour'], item['skirt']
    th, _, hipw, belly = REF['torso']
    lu, lt = REF['leg'][0], REF['leg'][2]
    top, length = -th * 0.12, lt * 0.75 + lu * 0.6
    w0, w1 = hipw / 2 + belly + 4, hipw / 2 + belly + lu * 0.45
    sp = ('M%g %g C%g %g %g %g %g %g Q0 %g %g %g C%g %g %g %g %g %g Z' % (
        -w0, top, -w0 - 4, top + length * 0.4, -w1, length * 0.7, -w1, length,
        length + 7, w1, length, w1, length * 0.7, w0 + 4, top + length * 0.4, w0, top))
    clip = '<clipPath id="k%s"><path d="%s"/></clipPath>' % (item['name'], sp)
    deco = [rect(-w1 - 4, top, 2 * w1 + 8, 7, 0, dark(c, 0.85), False)]
    if kind == 'dots':
        for i, (fx, fy) in enumerate(((-0.55, 0.4), (0.1, 0.3), (0.6, 0.5), (-0.25, 0.75), (0.35, 0.82), (-0.8, 0.9), (0.85, 0.92))):
            deco.append(circle(fx * w1, top + fy * (length - top), 3.2, WHITE, False))
    else:
        deco.append(rect(-w1 - 4, length - 9, 2 * w1 + 8, 20, 0, light(c, 0.45), False))
        deco += [circle(x, length - 3, 2.2, WHITE, False) for x in range(int(-w1) + 6, int(w1) - 4, 9)]
    body = [path(sp, c), g(deco, 'clip-path="url(#k%s)"' % item['name']), path(sp, 'none')]
    return doll_family.part('clothes/%s_skirt' % item['name'].lower(), (-w1 - 2, top, w1 + 2, length + 8), body, defs=clip)


def seat(item):
    """The torso back: the top of the trousers across both hips, over the tops of the legs."""
    if item.get('skirt') and item['part'] == LOWER:
        return skirt_piece(item)
    if item.get('legs', 'none') == 'none':
        return None
    c = item['colour']
    hipw, lt = REF['torso'][2], REF['leg'][2]
    pb = lt * 0.75
    a = hipw / 2 + 5
    d = 'M%g %g L%g %g L%g %g Q%g %g %g %g Q0 %g 0 %g Q0 %g %g %g Q%g %g %g %g Z' % (
        -a, -SEAT_TOP, a, -SEAT_TOP, a, pb + 4, a, pb + 8, a - 8, pb + 8, pb + 3, pb - 2, pb + 3, -a + 8, pb + 8, -a, pb + 8, -a, pb + 4)
    body = [path(d, c), line(-a + 2, -SEAT_TOP + 5, a - 2, -SEAT_TOP + 5, dark(c, 0.8), 3)]
    return picture('%s_seat' % item['name'].lower(), (-a, -SEAT_TOP, a, pb + 8), body)


# ---------------------------------------------------------------- textures

def tex_y(f):
    """Canvas y of a height on the torso given in torso heights below the shoulders (0) / hips (1)."""
    return (TORSO_TOP + f) / (1 + TORSO_TOP + TORSO_BOTTOM) * TEX_H


def upper_texture(item):
    """The top of the garment on the skin: shoulders to hem, with its neckline."""
    c = item.get('under', item['colour']) if item.get('bib') else item['colour']
    sh, hem = tex_y(-0.06), tex_y(1.04 if item['part'] == FULL else 0.97)
    body = [rect(-5, sh, TEX_W + 10, hem - sh, 0, c, False)]
    neck = item.get('neck', 'round')
    cx, nw = TEX_W / 2, TEX_W * 0.17
    if neck == 'vee':
        body.append(poly([(cx - nw, sh - 1), (cx + nw, sh - 1), (cx, tex_y(0.35))], '#00000000', False))
    if item.get('bib'):   # dungarees: the bib and braces over the tee
        b = item['colour']
        body += [rect(cx - TEX_W * 0.24, tex_y(0.42), TEX_W * 0.48, hem - tex_y(0.42) + 2, 6, b, True, 2.5),
                 rect(cx - TEX_W * 0.3, sh - 2, TEX_W * 0.08, tex_y(0.45) - sh, 0, dark(b, 0.9), False),
                 rect(cx + TEX_W * 0.22, sh - 2, TEX_W * 0.08, tex_y(0.45) - sh, 0, dark(b, 0.9), False)]
    if item['part'] != FULL:
        body.append(rect(-5, hem - 7, TEX_W + 10, 7, 0, dark(c, 0.85), False))
        body.append(line(-5, hem, TEX_W + 5, hem, O, 2.5))
    # the neckline: skin shows through a cut, a collar lies round it
    body.append(line(-5, sh, TEX_W + 5, sh, O, 2.5))
    if neck == 'collar':
        cc = WHITE
        body += [poly([(cx, tex_y(0.12)), (cx - nw * 1.5, sh - 2), (cx - nw * 0.25, sh - 2)], cc, True, 2.5),
                 poly([(cx, tex_y(0.12)), (cx + nw * 1.5, sh - 2), (cx + nw * 0.25, sh - 2)], cc, True, 2.5)]
    elif neck == 'round':
        body.append(path('M%g %g Q%g %g %g %g' % (cx - nw, sh, cx, tex_y(0.14), cx + nw, sh), dark(c, 0.85), True, 2.5))
    elif neck == 'vee':
        body.append(path('M%g %g L%g %g L%g %g' % (cx - nw, sh, cx, tex_y(0.35), cx + nw, sh), 'none', O, 2.5))
    defs = ''
    if neck == 'vee':   # a vee shows the vest: cut it out of the garment
        defs = '<mask id="v%s"><rect x="-10" y="-10" width="%g" height="%g" fill="#fff"/>' \
               '<polygon points="%g,%g %g,%g %g,%g" fill="#000"/></mask>' % (
                   item['name'], TEX_W + 20, TEX_H + 20, cx - nw, sh - 1, cx + nw, sh - 1, cx, tex_y(0.35))
        body = [g(body[:1], 'mask="url(#v%s)"' % item['name'])] + body[2:]
    return texture('%s_body' % item['name'].lower(), TEX_W, TEX_H, body, defs)


def lower_texture(item, top=0.78):
    """The waist of the garment on the skin: waistband down over the pelvis."""
    c = item['colour']
    y0 = tex_y(top)
    body = [rect(-5, y0, TEX_W + 10, TEX_H - y0 + 5, 0, c, False),
            rect(-5, y0, TEX_W + 10, 7, 0, dark(c, 0.85), False), line(-5, y0, TEX_W + 5, y0, O, 2.5)]
    if item.get('skirt') is None and item.get('legs') == 'long':
        body.append(rect(TEX_W / 2 - 4, y0 + 2, 8, 4, 1.5, YELLOW, True, 1.5))   # a buckle
    return texture('%s_%s' % (item['name'].lower(), 'full' if item['part'] == FULL else 'body'), TEX_W, TEX_H, body)


def skirt_texture(item):
    c, kind = item['colour'], item['skirt']
    body = [rect(-5, -5, SKIRT_W + 10, SKIRT_H + 10, 0, c, False), rect(-5, -5, SKIRT_W + 10, 13, 0, dark(c, 0.85), False)]
    if kind == 'dots':   # in rows: they stay round enough on every skirt
        for row, y in enumerate((30, 52, 74)):
            for x in range(8 + row % 2 * 8, 100, 16):
                body.append(circle(x, y, 3.2, WHITE, False))
    elif kind == 'frill':
        body += [rect(-5, 80, SKIRT_W + 10, 25, 0, light(c, 0.45), False), line(-5, 80, SKIRT_W + 5, 80, dark(c, 0.8), 2.5)]
        body += [circle(x, 90, 2.4, WHITE, False) for x in range(6, 100, 11)]
    elif kind == 'flowers':
        for fx, fy in ((22, 45), (62, 38), (42, 72), (80, 70)):
            body += [circle(fx + 5 * dx, fy + 5 * dy, 3.6, WHITE, False) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))]
            body.append(circle(fx, fy, 3, YELLOW, False))
        body.append(rect(-5, 88, SKIRT_W + 10, 20, 0, dark(c, 0.88), False))
    return texture('%s_skirt' % item['name'].lower(), SKIRT_W, SKIRT_H, body)


def pictures():
    """Every garment's picture and texture names by registry field (None where it has none)."""
    out = {}
    for item in ITEMS:
        p = {}
        if item['part'] == LOWER:
            p['m_Sprite1'], p['m_Sprite2'] = trouser_leg(item, 1), trouser_leg(item, 2)
            p['m_BodySprite2'] = seat(item)
            p['m_BodyTexture'] = lower_texture(item, 0.72 if item.get('skirt') else 0.8)
        else:
            p['m_Sprite1'], p['m_Sprite2'] = sleeve(item, 1), sleeve(item, 2)
            p['m_BodySprite'] = chest_motif(item)
            p['m_BodyTexture'] = upper_texture(item)
        if item['part'] == FULL:
            p['m_FullSprite1'], p['m_FullSprite2'] = trouser_leg(item, 1), trouser_leg(item, 2)
            p['m_BodySprite2'] = seat(item)
            p['m_FullBodyTexture'] = lower_texture(item, 0.6)
        if item.get('skirt') and item['part'] != LOWER:
            p['m_SkirtTexture'] = skirt_texture(item)
        out[item['name']] = p
    return out


# ---------------------------------------------------------------- the garments lying about the house

# Every registry item is also a thing in the house: folded where it lies (on the boards, a bed, a
# shelf) and laid out flat when a finger holds it or it hangs on the rail. Both pictures stand on their
# bottom centre; the flat one is at most FLAT_W px wide so that ten fit on the rail with some overlap.
GARMENT_MANIFEST = {}
FOLDED_W, FOLDED_H = 60, 24
FLAT_W = 96
SLEEVE_LENGTH = {'none': 0, 'short': 12, 'elbow': 22, 'long': 32}
LEG_LENGTH = {'shorts': 28, 'long': 64}


def _garment(name, w, h, body):
    if doll_family.WRITE:
        lib.write(name, w, h, body)
    GARMENT_MANIFEST[name] = {'pivot': [0.5, 0.0]}
    return name


def _motif(item, cx, cy):
    kind, c = item.get('motif'), item['colour']
    if kind == 'star':
        return [poly(star(cx, cy, 9, 4), YELLOW, True, 2.5)]
    if kind == 'heart':
        return [path(heart(cx, cy, 8), WHITE, True, 2.5)]
    if kind == 'buttons':
        return [circle(cx, cy + d, 2.6, WHITE, True, 2) for d in (-8, 0, 8)]
    if kind == 'pocket':
        return [path(rrpath(cx + 4, cy - 6, 13, 11, 2, 2, 4, 4), light(c, 0.25), True, 2.5)]
    if kind == 'bow':
        return [poly([(cx, cy - 10), (cx - 8, cy - 15), (cx - 8, cy - 5)], RED, True, 2.5),
                poly([(cx, cy - 10), (cx + 8, cy - 15), (cx + 8, cy - 5)], RED, True, 2.5)]
    if kind == 'flower':
        return [circle(cx + 4 * dx, cy + 4 * dy, 3.2, WHITE, True, 2) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))] + \
            [circle(cx, cy, 2.6, YELLOW, True, 2)]
    if kind == 'duck':
        return [ellipse(cx, cy, 8, 6, YELLOW, True, 2.5), circle(cx + 7, cy - 5, 4, YELLOW, True, 2)]
    return []


def _top(item, top, colour=None):
    """A top laid flat from y `top`: body 52 px wide, 40 high, sleeves by their length. Returns its body
    and its bottom y."""
    c = colour or item['colour']
    s = SLEEVE_LENGTH[item.get('sleeves', 'none')]
    cx = FLAT_W / 2.0
    x0, x1, y1 = cx - 26, cx + 26, top + 40
    b = []
    if s:
        b += [poly([(x0 + 2, top + 2), (x0 - s, top + 6 + s * 0.6), (x0 - s + 6, top + 16 + s * 0.6), (x0, top + 16)], c),
              poly([(x1 - 2, top + 2), (x1 + s, top + 6 + s * 0.6), (x1 + s - 6, top + 16 + s * 0.6), (x1, top + 16)], c)]
    b.append(path(rrpath(x0, top, 52, 40, 6, 6, 3, 3), c))
    neck = item.get('neck', 'round')
    if neck == 'vee':
        b.append(path('M%g %g L%g %g L%g %g' % (cx - 8, top, cx, top + 10, cx + 8, top), 'none', dark(c, 0.7), 3))
    elif neck == 'collar':
        b += [poly([(cx - 10, top), (cx, top + 7), (cx - 4, top + 10)], WHITE, True, 2.5),
              poly([(cx + 10, top), (cx, top + 7), (cx + 4, top + 10)], WHITE, True, 2.5)]
    else:
        b.append(path('M%g %g Q%g %g %g %g' % (cx - 9, top, cx, top + 8, cx + 9, top), 'none', dark(c, 0.7), 3))
    return b, y1


def _legs(item, top, length, colour=None):
    c = colour or item['colour']
    cx = FLAT_W / 2.0
    b = [path('M%g %g H%g L%g %g H%g L%g %g L%g %g H%g Z' % (
        cx - 24, top, cx + 24, cx + 26, top + length, cx + 3, cx, top + 14, cx - 3, top + length, cx - 26), c),
        rect(cx - 24, top, 48, 7, 2, dark(c, 0.85))]
    if item.get('seams'):
        b += [line(cx - 14, top + 12, cx - 14, top + length - 2, light(c, 0.35), 2),
              line(cx + 14, top + 12, cx + 14, top + length - 2, light(c, 0.35), 2)]
    return b


def _skirt(item, top, length, colour=None):
    c = colour or item['colour']
    cx = FLAT_W / 2.0
    b = [path('M%g %g H%g L%g %g Q%g %g %g %g Z' % (cx - 22, top, cx + 22, cx + 36, top + length, cx, top + length + 6,
                                                   cx - 36, top + length), c)]
    kind = item.get('skirt')
    if kind == 'dots':
        b += [circle(cx + dx, top + dy, 3, WHITE, False) for dx, dy in ((-14, 14), (6, 10), (20, 24), (-4, 28), (-24, 32))]
    elif kind == 'frill':
        b.append(path('M%g %g Q%g %g %g %g' % (cx - 34, top + length - 6, cx, top + length, cx + 34, top + length - 6),
                      'none', light(c, 0.5), 5))
    elif kind == 'flowers':
        for dx, dy in ((-16, 16), (8, 12), (20, 30), (-8, 34)):
            b += [circle(cx + dx, top + dy, 3, WHITE, True, 1.5), circle(cx + dx, top + dy, 1.3, YELLOW, False)]
    return b


def flat(item):
    """The garment laid out, as a finger holds it or a hanger carries it."""
    part = item['part']
    b, y = [], 4
    if part == LOWER:
        if item.get('skirt'):
            b, y = _skirt(item, 4, 42), 52
        else:
            n = LEG_LENGTH[item.get('legs', 'long')]
            b, y = _legs(item, 4, n), 4 + n + 4
    else:
        top_colour = item.get('under') if item.get('bib') else None
        tb, y = _top(item, 4, top_colour)
        b += tb
        if item.get('bib'):
            cx = FLAT_W / 2.0
            b.append(path(rrpath(cx - 14, 14, 28, 30, 4, 4, 0, 0), item['colour']))
        if part == FULL and item.get('skirt'):
            b += _skirt(item, y - 2, 40)
            y += 46
        elif part == FULL:
            b += _legs(item, y - 2, LEG_LENGTH[item.get('legs', 'shorts')])
            y += LEG_LENGTH[item.get('legs', 'shorts')] + 2
        b += _motif(item, FLAT_W / 2.0, 26)
    return _garment('clothes/%s_flat' % item['name'].lower(), FLAT_W, y + 4, b)


def folded(item):
    """The garment folded in a small stack, its colour and a hint of its motif on top."""
    c = item['colour']
    W, H = FOLDED_W, FOLDED_H
    b = [path(rrpath(3, 6, W - 6, H - 8, 4, 4, 4, 4), c),
         line(8, 12, W - 8, 12, dark(c, 0.8), 2.5), hi(14, 9, 6, 2, 0, 0.45)]
    if item.get('under'):
        b.append(rect(W / 2.0 - 10, 6, 20, 6, 2, item['under'], True, 2))
    b += [g(m, 'transform="translate(%g %g) scale(0.55)"' % (W / 2.0 * 0.45, 17 * 0.45)) for m in _motif(item, W / 2.0, 17)]
    return _garment('clothes/%s_folded' % item['name'].lower(), W, H, b)


def garments():
    """Both pictures of every registry item: {name: (folded, flat)}."""
    return {i['name']: (folded(i), flat(i)) for i in ITEMS}


if __name__ == '__main__':
    import dolls
    pictures()
    garments()
    dolls.pictures()
    dolls.write_manifest()
