"""Tiny SVG helpers shared by all the house art (palette, outline, shading)."""
import os, math

ART = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
O = '#5b4636'          # outline
SW = 4                 # outline width per 100 px of art
WALL_CREAM, WALL_BLUE, WALL_PINK, WALL_GREEN = '#f7e6c4', '#d9ecf2', '#f5d3dc', '#e3f0d3'
WOOD, WOOD_D = '#c98f5e', '#a86b43'
RED, ORANGE, BLUE, GREEN, PURPLE = '#ef6f6c', '#f7b267', '#7fb3d5', '#8fd19e', '#b39ddb'
YELLOW = '#f6c85f'
WHITE = '#fffaf1'      # warm paper white used for frames and highlights


def _rgb(c):
    c = c.lstrip('#')
    return [int(c[i:i + 2], 16) for i in (0, 2, 4)]


def _hex(v):
    return '#' + ''.join('%02x' % max(0, min(255, int(round(x)))) for x in v)


def mix(a, b, t):
    a, b = _rgb(a), _rgb(b)
    return _hex([a[i] + (b[i] - a[i]) * t for i in range(3)])


def dark(c, k=0.75):
    """Shadow of the same hue: scale the colour, never mix with grey."""
    return _hex([x * k for x in _rgb(c)])


def light(c, t=0.5):
    return mix(c, '#ffffff', t)


def attrs(fill=None, stroke=True, sw=None, extra=''):
    s = ''
    if fill is not None:
        s += ' fill="%s"' % fill
    if stroke is False:
        s += ' stroke="none"'
    elif isinstance(stroke, str):
        s += ' stroke="%s"' % stroke
    if sw is not None:
        s += ' stroke-width="%g"' % sw
    if extra:
        s += ' ' + extra
    return s


def rect(x, y, w, h, rx=0, fill='none', stroke=True, sw=None, extra=''):
    r = ' rx="%g"' % rx if rx else ''
    return '<rect x="%g" y="%g" width="%g" height="%g"%s%s/>' % (x, y, w, h, r, attrs(fill, stroke, sw, extra))


def circle(cx, cy, r, fill='none', stroke=True, sw=None, extra=''):
    return '<circle cx="%g" cy="%g" r="%g"%s/>' % (cx, cy, r, attrs(fill, stroke, sw, extra))


def ellipse(cx, cy, rx, ry, fill='none', stroke=True, sw=None, extra=''):
    return '<ellipse cx="%g" cy="%g" rx="%g" ry="%g"%s/>' % (cx, cy, rx, ry, attrs(fill, stroke, sw, extra))


def path(d, fill='none', stroke=True, sw=None, extra=''):
    return '<path d="%s"%s/>' % (d, attrs(fill, stroke, sw, extra))


def line(x1, y1, x2, y2, stroke=True, sw=None, extra=''):
    return '<path d="M%g %gL%g %g"%s/>' % (x1, y1, x2, y2, attrs('none', stroke, sw, extra))


def poly(pts, fill='none', stroke=True, sw=None, extra=''):
    return '<polygon points="%s"%s/>' % (' '.join('%g,%g' % p for p in pts), attrs(fill, stroke, sw, extra))


def g(body, extra=''):
    return '<g %s>%s</g>' % (extra, ''.join(body) if isinstance(body, list) else body)


def tr(x, y, body, s=None):
    t = 'translate(%g %g)' % (x, y)
    if s is not None:
        t += ' scale(%g)' % s
    return g(body, 'transform="%s"' % t)


def hi(cx, cy, rx, ry, rot=-30, op=0.55):
    """Soft highlight on a round thing."""
    return '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#ffffff" opacity="%g" stroke="none" transform="rotate(%g %g %g)"/>' % (
        cx, cy, rx, ry, op, rot, cx, cy)


def rrpath(x, y, w, h, tl, tr_=None, br=None, bl=None):
    """Rounded rectangle with separate corner radii as a path."""
    tr_ = tl if tr_ is None else tr_
    br = tl if br is None else br
    bl = tl if bl is None else bl
    return ('M%g %g' % (x + tl, y) + 'H%g' % (x + w - tr_) + ('A%g %g 0 0 1 %g %g' % (tr_, tr_, x + w, y + tr_) if tr_ else '') +
            'V%g' % (y + h - br) + ('A%g %g 0 0 1 %g %g' % (br, br, x + w - br, y + h) if br else '') +
            'H%g' % (x + bl) + ('A%g %g 0 0 1 %g %g' % (bl, bl, x, y + h - bl) if bl else '') +
            'V%g' % (y + tl) + ('A%g %g 0 0 1 %g %g' % (tl, tl, x + tl, y) if tl else '') + 'Z')


ROOT = 'fill="none" stroke="%s" stroke-width="%d" stroke-linejoin="round" stroke-linecap="round"' % (O, SW)

WRITTEN = {}


def write(name, w, h, body, defs='', vb=None):
    """Writes assets/art/<name>.svg; vb overrides the viewBox (x, y, w, h)."""
    vb = vb or (0, 0, w, h)
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g" viewBox="%g %g %g %g">\n' % ((w, h) + tuple(vb)))
    if defs:
        svg += '<defs>%s</defs>\n' % defs
    svg += '<g %s>\n' % ROOT
    svg += '\n'.join(body) if isinstance(body, list) else body
    svg += '\n</g>\n</svg>\n'
    p = os.path.join(ART, name + '.svg')
    os.makedirs(os.path.dirname(p), exist_ok=True)
    with open(p, 'w') as f:
        f.write(svg)
    WRITTEN[name] = (w, h)
    return p


def family(folder, manifest, default_pivot=None):
    """The writer of one family's pictures: assets/art/<folder>/<name>.svg, its pivot recorded in
    `manifest` (a pivot of None leaves the sprite manifest's default, the middle)."""
    def _write(name, w, h, body, pivot=default_pivot, defs=''):
        write(folder + '/' + name, w, h, body, defs)
        if pivot:
            manifest[folder + '/' + name] = {'pivot': pivot}
    return _write


def star(cx, cy, r1, r2, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r2
        a = math.radians(rot + i * 180.0 / n)
        pts.append((round(cx + r * math.cos(a), 2), round(cy + r * math.sin(a), 2)))
    return pts


def heart(cx, cy, s):
    """Heart path centred on (cx, cy), s = half width."""
    return ('M%g %g' % (cx, cy + s * 0.9) +
            'C%g %g %g %g %g %g' % (cx - s * 1.25, cy + s * 0.1, cx - s * 0.95, cy - s * 0.95, cx, cy - s * 0.4) +
            'C%g %g %g %g %g %g' % (cx + s * 0.95, cy - s * 0.95, cx + s * 1.25, cy + s * 0.1, cx, cy + s * 0.9) + 'Z')


def cloud(cx, cy, s, fill='#ffffff', stroke=False, op=1.0):
    parts = [(-0.9, 0.15, 0.55), (-0.35, -0.25, 0.7), (0.35, -0.15, 0.62), (0.95, 0.18, 0.5), (0.0, 0.25, 0.6)]
    body = ''.join(circle(cx + dx * s, cy + dy * s, r * s, fill, stroke) for dx, dy, r in parts)
    body += rect(cx - 1.3 * s, cy + 0.1 * s, 2.6 * s, 0.55 * s, 0.27 * s, fill, stroke)
    return g(body, 'opacity="%g"' % op) if op < 1 else g(body)
