"""Doll bodies (skin pictures per bone) and the outfit each doll starts in (the clothing slots).

Every picture's origin is its bone's joint; limbs hang down from it (SVG y is down)."""
from lib import *
from doll_family import build, part

VEST = '#fffaf1'       # what a doll wears under its clothes


def capsule(t, length, fill, stroke=True, sw=None):
    return rect(-t / 2, -t / 2, t, length + t, t / 2, fill, stroke, sw)


def torso_path(sw, hipw, th, belly, bottom, grow=0):
    """Torso from the shoulders (y = -th) to the pelvis (y = bottom), hips on y = 0."""
    a, b, r = sw / 2 + grow, hipw / 2 + grow, min(sw, hipw) * 0.28
    top = -th - grow
    return ('M%g %g Q%g %g %g %g L%g %g Q%g %g %g %g C%g %g %g %g %g %g C%g %g %g %g %g %g'
            ' Q%g %g %g %g L%g %g Q%g %g %g %g Z' % (
                -a + r, top, -a, top, -a, top + r, -a - belly * 0.3, -th * 0.45,
                -b - belly, -th * 0.15, -b, 0,
                -b, bottom * 0.7, -b * 0.55, bottom + grow, 0, bottom + grow,
                b * 0.55, bottom + grow, b, bottom * 0.7, b, 0,
                b + belly, -th * 0.15, a + belly * 0.3, -th * 0.45, a, top + r, a, top, a - r, top))


def body(doll):
    """Writes the doll's skin and outfit; returns slot -> sprite name (None where the slot is empty)."""
    b = build(doll)
    n = doll['name'].lower()
    skin, o = doll['skin'], doll['outfit']
    hw, _ = b['head']
    th, sw, hipw, belly = b['torso']
    au, al, at = b['arm']
    lu, ll, lt = b['leg']
    pb = lt * 0.75   # the pelvis reaches this far below the hip joints
    out = {}
    span = sw / 2 + belly + 6

    # skin torso with the vest under the clothes; the neck rises into the head
    neck_w = hw * 0.26
    clip = '<clipPath id="t%s"><path d="%s"/></clipPath>' % (n, torso_path(sw, hipw, th, belly, pb))
    tb = [rect(-neck_w / 2, -th - b['neck'] - 10, neck_w, b['neck'] + 16, 4, skin),
          path(torso_path(sw, hipw, th, belly, pb), skin),
          g([rect(-span, -th * 0.78, 2 * span, th * 0.8, 0, VEST, False),
             rect(-span, -th * 0.1, 2 * span, pb + th, 0, light(doll['outfit'].get('bottom', '#7fb3d5'), 0.55), False),
             path('M%g %g Q0 %g %g %g' % (-sw * 0.2, -th * 0.78, -th * 0.6, sw * 0.2, -th * 0.78), 'none', skin, 6)],
            'clip-path="url(#t%s)"' % n),
          path(torso_path(sw, hipw, th, belly, pb), 'none')]
    out['Body0'] = part(n + '/torso', (-span, -th - b['neck'] - 10, span, pb), tb, defs=clip)

    # limbs: skin on the bones
    out['arm1'] = part(n + '/arm_upper', (-at / 2, -at / 2, at / 2, au + at / 2), [capsule(at, au, skin)])
    out['arm2'] = part(n + '/arm_lower', (-at / 2, -at / 2, at / 2, al + at / 2), [capsule(at, al, skin)])
    r = at * 0.62
    out['hand'] = part(n + '/hand', (-r - 4, -r * 0.3, r + r * 0.5, r * 2.2),
                       [circle(r * 0.75, r * 0.55, r * 0.42, skin), circle(0, r * 0.85, r, skin),
                        hi(-r * 0.3, r * 0.45, r * 0.35, r * 0.2, -30, 0.4)])
    out['leg1'] = part(n + '/leg_upper', (-lt / 2, -lt / 2, lt / 2, lu + lt / 2), [capsule(lt, lu, skin)])
    out['leg2'] = part(n + '/leg_lower', (-lt / 2, -lt / 2, lt / 2, ll + lt / 2), [capsule(lt, ll, skin)])
    shoe, fw = o['shoes'], lt + 12
    out['foot'] = part(n + '/foot', (-fw / 2, -lt * 0.6, fw / 2, 13),
                       [path(rrpath(-fw / 2, -lt * 0.5, fw, lt * 0.5 + 12, 9, 9, 5, 5), shoe),
                        line(-fw / 2 + 3, 7, fw / 2 - 3, 7, dark(shoe, 0.75), 3),
                        hi(-fw * 0.18, -lt * 0.15, fw * 0.16, 3, -10, 0.5)])

    # outfit: sleeves
    sc = o.get('sleeve_colour', o['top'])
    st = at + 6
    # long sleeves reach past the round end of the upper arm so no skin shows at the elbow
    sleeve_len = {'short': au * 0.62, 'elbow': au + at / 2 + 2, 'long': au + at / 2 + 2}[o['sleeves']]
    out['sleeve1'] = part(n + '/sleeve_upper', (-st / 2, -st / 2, st / 2, sleeve_len),
                          [path(rrpath(-st / 2, -st / 2, st, sleeve_len + st / 2, st / 2, st / 2, 4, 4), sc),
                           line(-st / 2 + 3, sleeve_len - 4, st / 2 - 3, sleeve_len - 4, dark(sc, 0.75), 3)])
    out['sleeve2'] = None
    if o['sleeves'] == 'long':
        out['sleeve2'] = part(n + '/sleeve_lower', (-st / 2, -st / 2, st / 2, al - 2),
                              [path(rrpath(-st / 2, -st / 2, st, al - 2 + st / 2, st / 2, st / 2, 4, 4), sc),
                               rect(-st / 2, al - 9, st, 7, 3, dark(sc, 0.85))])

    # trouser legs (or tights)
    out['trousers1'] = out['trousers2'] = None
    if o['legs'] in ('long', 'shorts'):
        c, pt = o['bottom'], lt + 6
        l1 = lu + lt / 2 + 2 if o['legs'] == 'long' else lu * 0.55
        out['trousers1'] = part(n + '/trousers_upper', (-pt / 2, -pt / 2, pt / 2, l1),
                                [path(rrpath(-pt / 2, -pt / 2, pt, l1 + pt / 2, pt / 2, pt / 2, 3, 3), c),
                                 line(-pt / 2 + 3, l1 - 4, pt / 2 - 3, l1 - 4, dark(c, 0.75), 3)]
                                if o['legs'] == 'shorts' else
                                [path(rrpath(-pt / 2, -pt / 2, pt, l1 + pt / 2, pt / 2, pt / 2, 3, 3), c)])
        if o['legs'] == 'long':
            l2 = ll - 2
            out['trousers2'] = part(n + '/trousers_lower', (-pt / 2, -pt / 2, pt / 2, l2),
                                    [path(rrpath(-pt / 2, -pt / 2, pt, l2 + pt / 2, pt / 2, pt / 2, 3, 3), c),
                                     rect(-pt / 2, l2 - 7, pt, 6, 2, dark(c, 0.85))])

    if o['legs'] == 'tights':   # tights are clothes too: they come off with the dress
        c, tt = o['tights'], lt + 2
        out['trousers1'] = part(n + '/tights_upper', (-tt / 2, -tt / 2, tt / 2, lu + tt / 2), [capsule(tt, lu, c)])
        out['trousers2'] = part(n + '/tights_lower', (-tt / 2, -tt / 2, tt / 2, ll + tt / 2), [capsule(tt, ll, c)])

    # torso front (the top) and back/lower (the bottom) slots
    top = o['top']
    kind = o['top_kind']
    tp = torso_path(sw, hipw, th, belly, 4, grow=3)
    tclip = '<clipPath id="o%s"><path d="%s"/></clipPath>' % (n, tp)
    neck_dip = path('M%g %g Q0 %g %g %g' % (-neck_w * 0.9, -th - 4, -th + th * 0.2, neck_w * 0.9, -th - 4), skin, True)
    tb = [path(tp, top)]
    deco = [rect(-span, -2, 2 * span, 10, 0, dark(top, 0.85), False)]      # hem band
    if kind == 'cardigan':
        deco += [line(0, -th, 0, 8, dark(top, 0.7), 3)] + [circle(4, -th * f, 2.6, WHITE, True, 2) for f in (0.7, 0.45, 0.2)]
        deco += [rect(-sw * 0.36, -th * 0.35, sw * 0.22, th * 0.22, 4, dark(top, 0.9), True, 2.5)]
    elif kind == 'shirt':
        deco += [line(0, -th + 8, 0, 6, dark(top, 0.7), 2.5)] + [circle(0, -th * f, 2.2, WHITE, False) for f in (0.6, 0.35, 0.1)]
        deco += [rect(sw * 0.1, -th * 0.62, sw * 0.22, th * 0.2, 3, light(top, 0.2), True, 2.5)]
    elif kind == 'heart':
        deco += [path(heart(0, -th * 0.45, th * 0.18), WHITE, True, 2.5)]
    elif kind == 'star':
        deco += [poly(star(0, -th * 0.48, th * 0.22, th * 0.1), YELLOW, True, 2.5)]
    elif kind == 'romper':
        deco += [circle(-6, -th * 0.55, 2.6, WHITE, True, 2), circle(6, -th * 0.55, 2.6, WHITE, True, 2),
                 path(heart(0, -th * 0.25, 6), light(RED, 0.3), True, 2)]
    elif kind == 'round':
        deco += [circle(-sw * 0.18, -th * 0.5, 3, WHITE, False), circle(sw * 0.12, -th * 0.35, 3, WHITE, False),
                 circle(sw * 0.22, -th * 0.62, 3, WHITE, False), circle(-sw * 0.05, -th * 0.2, 3, WHITE, False)]
    elif kind == 'dungarees':
        tb = [path(tp, o['sleeve_colour'])]
        deco = [rect(-span, -th * 0.75, 2 * span, 6, 0, light(BLUE, 0.45), False),
                rect(-span, -th * 0.5, 2 * span, 6, 0, light(BLUE, 0.45), False),
                path(rrpath(-sw * 0.32, -th * 0.5, sw * 0.64, th * 0.5 + 12, 6, 6, 0, 0), top, True, 3),
                line(-sw * 0.26, -th * 0.48, -sw * 0.34, -th - 2, dark(top, 0.85), 6),
                line(sw * 0.26, -th * 0.48, sw * 0.34, -th - 2, dark(top, 0.85), 6),
                circle(-sw * 0.24, -th * 0.44, 2.6, WHITE, True, 2), circle(sw * 0.24, -th * 0.44, 2.6, WHITE, True, 2),
                rect(-sw * 0.13, -th * 0.35, sw * 0.26, th * 0.18, 3, light(top, 0.25), True, 2.5)]
    tb.append(g(deco, 'clip-path="url(#o%s)"' % n))
    tb.append(path(tp, 'none'))
    if kind in ('collar', 'shirt'):
        cc = WHITE if kind == 'collar' else light(top, 0.35)
        tb += [path('M0 %g L%g %g L%g %g Z' % (-th + 6, -neck_w * 1.3, -th - 3, -neck_w * 0.3, -th + th * 0.28), cc, True, 3),
               path('M0 %g L%g %g L%g %g Z' % (-th + 6, neck_w * 1.3, -th - 3, neck_w * 0.3, -th + th * 0.28), cc, True, 3)]
    else:
        tb.append(neck_dip)
    out['BodySprite'] = part(n + '/top', (-span - 3, -th - 8, span + 3, 10), tb, defs=tclip)

    out['BodySprite2'] = None
    if o['legs'] in ('long', 'shorts'):
        c = o['bottom']
        bp = 'M%g %g L%g %g C%g %g %g %g 0 %g C%g %g %g %g %g %g L%g %g Z' % (
            -hipw / 2 - belly - 2, -th * 0.22, -hipw / 2 - 3, 0, -hipw / 2 - 3, pb + 2, -hipw * 0.25, pb + 6, pb + 4,
            hipw * 0.25, pb + 6, hipw / 2 + 3, pb + 2, hipw / 2 + 3, 0, hipw / 2 + belly + 2, -th * 0.22)
        out['BodySprite2'] = part(n + '/bottom', (-hipw / 2 - belly - 5, -th * 0.22, hipw / 2 + belly + 5, pb + 6),
                                  [path(bp, c), line(-hipw / 2, -th * 0.22 + 5, hipw / 2, -th * 0.22 + 5, dark(c, 0.8), 3)])

    out['Skirt'] = None
    if 'skirt' in o:
        c, kind = o['skirt'], o['skirt_kind']
        top_y, length = -th * 0.2, pb + lu * (0.85 if lu > 38 else 0.7)
        w0, w1 = hipw / 2 + belly + 3, hipw / 2 + belly + lu * 0.5
        sp = ('M%g %g C%g %g %g %g %g %g Q0 %g %g %g C%g %g %g %g %g %g Z' % (
            -w0, top_y, -w0 - 4, top_y + length * 0.4, -w1, length * 0.7, -w1, length,
            length + 8, w1, length, w1, length * 0.7, w0 + 4, top_y + length * 0.4, w0, top_y))
        sclip = '<clipPath id="s%s"><path d="%s"/></clipPath>' % (n, sp)
        deco = [rect(-w1 - 4, top_y, 2 * w1 + 8, 8, 0, dark(c, 0.85), False)]
        if kind == 'dots':
            for i, (fx, fy) in enumerate(((-0.55, 0.4), (0.1, 0.3), (0.6, 0.5), (-0.25, 0.75), (0.35, 0.85), (-0.8, 0.9))):
                deco.append(circle(fx * w1, top_y + fy * (length - top_y), 3.5, WHITE, False))
        elif kind == 'flower':
            for fx, fy in ((-0.45, 0.55), (0.45, 0.7)):
                cx, cy = fx * w1, top_y + fy * (length - top_y)
                deco += [circle(cx + 5 * dx, cy + 5 * dy, 3.6, WHITE, False) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))]
                deco.append(circle(cx, cy, 3, YELLOW, False))
        elif kind == 'frill':
            deco.append(rect(-w1 - 4, length - 10, 2 * w1 + 8, 20, 0, light(c, 0.45), False))
            deco += [circle(x, length - 8, 2.2, WHITE, False) for x in range(int(-w1) + 6, int(w1) - 4, 10)]
        sb = [path(sp, c), g(deco, 'clip-path="url(#s%s)"' % n), path(sp, 'none')]
        out['Skirt'] = part(n + '/skirt', (-w1 - 2, top_y, w1 + 2, length + 8), sb, defs=sclip)
    return out
