"""Doll bodies (skin pictures per bone) and the outfit each doll starts in (the clothing slots).

Every picture's origin is its bone's joint; limbs hang down from it (SVG y is down)."""
from lib import *
from doll_family import build, part

VEST = '#fffaf1'       # what a doll wears under its clothes
PANTS = '#dfeef5'
# The torso picture reaches this many torso heights above the shoulders and below the hips, and
# BOX_MARGIN px beside the widest part.
TORSO_TOP, TORSO_BOTTOM, BOX_MARGIN = 0.35, 0.35, 6


def torso_half_width(b):
    th, sw, hipw, belly = b['torso']
    return max(sw, hipw) / 2 + belly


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

    # skin torso with the vest and pants under the clothes; the neck rises into the head. The picture's
    # box is the same for every doll relative to its torso (TORSO_TOP/TORSO_BOTTOM times the torso
    # height, BOX_MARGIN beside the widest part), so one body texture of the wardrobe fits them all.
    # The outline is a picture of its own, drawn over the garments laid on the skin.
    neck_w = hw * 0.26
    span = torso_half_width(b) + BOX_MARGIN
    tpath = torso_path(sw, hipw, th, belly, pb)
    clip = '<clipPath id="t%s"><path d="%s"/></clipPath>' % (n, tpath)
    box = (-span, -th * (1 + TORSO_TOP), span, th * TORSO_BOTTOM)
    neck = rect(-neck_w / 2, -th - b['neck'] - 10, neck_w, b['neck'] + 16, 4, skin, False)
    tb = [neck, path(tpath, skin, False),
          g([rect(-span, -th * 0.78, 2 * span, th * 0.8, 0, VEST, False),
             rect(-span, -th * 0.1, 2 * span, pb + th, 0, PANTS, False),
             path('M%g %g Q0 %g %g %g' % (-sw * 0.2, -th * 0.78, -th * 0.6, sw * 0.2, -th * 0.78), 'none', skin, 6)],
            'clip-path="url(#t%s)"' % n)]
    out['Body0'] = part(n + '/torso', box, tb, defs=clip)
    out['Body0_line'] = part(n + '/torso_line', box,
                             [rect(-neck_w / 2, -th - b['neck'] - 10, neck_w, b['neck'] + 16, 4, 'none'),
                              path(tpath, 'none'),
                              rect(-neck_w / 2 + 2, -th - b['neck'] - 8, neck_w - 4, b['neck'] + 12, 3, skin, False)])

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

    # the clothing slots start empty: the wardrobe's registry dresses every doll
    for k in ('sleeve1', 'sleeve2', 'trousers1', 'trousers2', 'BodySprite', 'BodySprite2'):
        out[k] = None

    # the skirt: this doll's silhouette, in which the wardrobe lays a skirt texture, and its outline
    top_y, length, w0, w1 = skirt_box(b)
    sp = ('M%g %g C%g %g %g %g %g %g Q0 %g %g %g C%g %g %g %g %g %g Z' % (
        -w0, top_y, -w0 - 4, top_y + length * 0.4, -w1, length * 0.7, -w1, length,
        length + 8, w1, length, w1, length * 0.7, w0 + 4, top_y + length * 0.4, w0, top_y))
    sbox = (-w1 - 2, top_y, w1 + 2, length + 8)
    out['Skirt'] = part(n + '/skirt', sbox, [path(sp, WHITE, False)])
    out['Skirt_line'] = part(n + '/skirt_line', sbox, [path(sp, 'none')])
    return out


def skirt_box(b):
    """Top, length and the half widths at the waist and at the hem of a doll's skirt."""
    th, _, hipw, belly = b['torso']
    lu, _, lt = b['leg']
    pb = lt * 0.75
    return -th * 0.2, pb + lu * (0.85 if lu > 38 else 0.7), hipw / 2 + belly + 3, hipw / 2 + belly + lu * 0.5
