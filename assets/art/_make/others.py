from lib import *
import house as H

EXTRA = {}   # name -> note for the report

# ---------------------------------------------------------------- elevator


def elevator():
    # doors: each covers half of the shaft opening (x 28..372, y 150..640 of the shaft)
    for side in ('left', 'right'):
        W, Hh = 172, 490
        c = light(BLUE, 0.55)
        b = []
        if side == 'left':
            b.append(path(rrpath(2, 2, 170, 486, 6, 0, 0, 6), c))
            b.append(rect(22, 22, 112, 446, 14, light(c, 0.35), False))
            b.append(path('M172 110 A48 48 0 0 0 172 206 Z', light(YELLOW, 0.55)))
            b.append(path('M172 100 A58 58 0 0 0 172 216', 'none', dark(c), 8))
            b.append(line(166, 6, 166, 484, dark(c), 6))
            b.append(line(12, 30, 12, 460, '#ffffff', 5, 'opacity="0.6"'))
            b.append(path(rrpath(2, 2, 170, 486, 6, 0, 0, 6)))
        else:
            b.append(path(rrpath(0, 2, 170, 486, 0, 6, 6, 0), c))
            b.append(rect(38, 22, 112, 446, 14, light(c, 0.35), False))
            b.append(path('M0 110 A48 48 0 0 1 0 206 Z', light(YELLOW, 0.55)))
            b.append(path('M0 100 A58 58 0 0 1 0 216', 'none', dark(c), 8))
            b.append(line(6, 6, 6, 484, dark(c), 6))
            b.append(line(158, 30, 158, 460, '#ffffff', 5, 'opacity="0.6"'))
            b.append(path(rrpath(0, 2, 170, 486, 0, 6, 6, 0)))
        write('elevator/door_' + side, W, Hh, b)
    # cabin
    W, Hh = 340, 540
    b = [rect(18, 30, 304, 454, 0, WALL_CREAM)]
    for x in (94, 170, 246):
        b.append(line(x, 60, x, 470, dark(WALL_CREAM, 0.92), 5))
    b.append(ellipse(170, 60, 90, 40, 'url(#cglow)', False))
    b.append(path('M140 32 Q140 58 170 58 Q200 58 200 32 Z', light(YELLOW, 0.4)))
    b.append(rect(20, 326, 230, 14, 7, ORANGE))
    for x in (40, 230):
        b.append(rect(x - 5, 338, 10, 18, 4, dark(ORANGE)))
    # panel with four sockets for the floor buttons (floor 3 on top)
    b.append(rect(258, 180, 60, 220, 16, light(BLUE, 0.45)))
    for y in (220, 270, 320, 370):
        b.append(circle(288, y, 24, dark(light(BLUE, 0.45), 0.85), True, 3))
    b.append(rect(2, 20, 20, 470, 8, WOOD))
    b.append(rect(318, 20, 20, 470, 8, WOOD))
    b.append(path(rrpath(2, 2, 336, 34, 14, 14, 4, 4), WOOD_D))
    b.append(line(16, 12, 200, 12, light(WOOD_D, 0.3), 4))
    b.append(rect(2, 480, 336, 58, 8, WOOD))
    b.append(rect(2, 480, 336, 12, 6, light(WOOD, 0.25)))
    b.append(line(12, 516, 328, 516, WOOD_D, 3))
    b.append(rect(2, 480, 336, 58, 8))
    write('elevator/cabin', W, Hh, b, '<radialGradient id="cglow"><stop offset="0" stop-color="#fff3c4" stop-opacity="0.9"/>'
                                       '<stop offset="1" stop-color="#fff3c4" stop-opacity="0"/></radialGradient>')
    # call buttons beside the doors
    for name, up, c in (('button_up', True, GREEN), ('button_down', False, ORANGE)):
        b = [rect(2, 2, 60, 60, 18, light(BLUE, 0.45)), circle(32, 32, 21, WHITE)]
        b.append(path('M32 20 L44 40 H20 Z' if up else 'M32 44 L44 24 H20 Z', c, True, 3))
        b.append(hi(24, 22, 5, 3, -30, 0.8))
        write('elevator/' + name, 64, 64, b)
    # floor buttons inside the cabin (digits are drawn on top as text)
    b = [circle(26, 26, 20, light(BLUE, 0.8)), circle(26, 26, 14, 'none', light(BLUE, 0.35), 3), hi(19, 18, 6, 3.5, -35, 0.8)]
    write('elevator/floor_button', 52, 52, b)
    b = [circle(26, 26, 25, YELLOW, False, None, 'opacity="0.45"'), circle(26, 26, 20, light(YELLOW, 0.35)),
         circle(26, 26, 14, 'none', YELLOW, 3), hi(19, 18, 6, 3.5, -35, 0.9)]
    write('elevator/floor_button_lit', 52, 52, b)
    b = [circle(26, 26, 23, 'none', ORANGE, 4)]
    write('elevator/floor_button_outline', 52, 52, b)

# ---------------------------------------------------------------- GUI


def round_button(c, r=56, cx=60, cy=60):
    return [circle(cx, cy + 2, r - 2, dark(c, 0.8)), circle(cx, cy - 3, r - 9, c, False),
            path('M%g %g A%g %g 0 0 1 %g %g' % (cx - r * 0.62, cy - r * 0.3, r * 0.72, r * 0.72, cx + r * 0.1, cy - r * 0.78), 'none', '#ffffff', r * 0.12,
                 'opacity="0.45"')]


def chunky(d, fill=WHITE, w=None):
    """An outlined icon with round corners: outline stroke, then the fill stroke on top."""
    w = w or 14
    return [path(d, O, O, w + 8), path(d, fill, fill, w)]


def arrow(cx, cy, s, direction):
    # an up arrow, rotated
    d = 'M%g %g L%g %g H%g V%g H%g V%g H%g Z' % (cx, cy - s, cx + s * 0.85, cy - s * 0.05, cx + s * 0.38, cy + s * 0.85, cx - s * 0.38,
                                                cy - s * 0.05, cx - s * 0.85)
    rot = {'up': 0, 'down': 180, 'left': -90, 'right': 90}[direction]
    return [g(chunky(d, WHITE, 10), 'transform="rotate(%g %g %g)"' % (rot, cx, cy))]


def gui():
    write('gui/button_up', 120, 120, round_button(ORANGE) + arrow(60, 56, 26, 'up'))
    write('gui/button_down', 120, 120, round_button(ORANGE) + arrow(60, 58, 26, 'down'))
    house_d = 'M60 30 L90 56 H82 V84 H38 V56 H30 Z'
    b = round_button(BLUE) + chunky(house_d, WHITE, 8) + [rect(53, 64, 14, 20, 5, BLUE, False), path(heart(60, 52, 6), RED, False)]
    write('gui/button_home', 120, 120, b)
    b = round_button(GREEN)
    cx, cy, r = 60, 58, 24
    ts, te = math.radians(130), math.radians(50)
    ps = (cx + r * math.cos(ts), cy + r * math.sin(ts))
    pe = (cx + r * math.cos(te), cy + r * math.sin(te))
    d = 'M%g %g A%g %g 0 1 1 %g %g' % (ps[0], ps[1], r, r, pe[0], pe[1])
    tx, ty = -math.sin(te), math.cos(te)     # clockwise tangent where the arrow ends
    nx, ny = math.cos(te), math.sin(te)
    head = 'M%g %g L%g %g L%g %g Z' % (pe[0] + tx * 15, pe[1] + ty * 15, pe[0] + nx * 14 - tx * 3, pe[1] + ny * 14 - ty * 3,
                                      pe[0] - nx * 14 - tx * 3, pe[1] - ny * 14 - ty * 3)
    b += [path(d, 'none', O, 20), path(head, O, O, 12), path(d, 'none', WHITE, 11), path(head, WHITE, WHITE, 4)]
    write('gui/button_reload', 120, 120, b)
    b = [circle(60, 62, 54, dark(ORANGE, 0.9)), circle(60, 57, 46, WHITE), circle(60, 57, 38, 'none', light(ORANGE, 0.5), 5),
         path('M28 44 A36 36 0 0 1 56 22', 'none', '#ffffff', 7, 'opacity="0.8"')]
    write('gui/button_round', 120, 120, b)
    b = [rect(4, 6, 192, 190, 36, dark(WALL_CREAM, 0.85)), rect(4, 4, 192, 184, 36, WHITE), rect(16, 16, 168, 160, 26, 'none', light(ORANGE, 0.45), 4)]
    write('gui/panel', 200, 200, b)
    write('gui/fade', 8, 8, [rect(0, 0, 8, 8, 0, '#ffffff', False)])

def gate():
    """The parental gate: a calm board for grown-ups, purple like the grown-ups button. The
    question, the typed digits and the digits on the keys are texts drawn on top."""
    W, Hh = 900, 520
    face = WHITE
    b = [rect(4, 10, W - 8, Hh - 14, 44, dark(WALL_CREAM, 0.85)), rect(4, 4, W - 8, Hh - 14, 44, face),
         rect(18, 18, W - 36, Hh - 42, 32, 'none', light(PURPLE, 0.55), 4)]
    # the keypad sits on a soft purple field on the right half
    b.append(rect(462, 34, 406, 446, 28, light(PURPLE, 0.8), False))
    b.append(path('M440 64 V450', 'none', light(PURPLE, 0.55), 4, 'stroke-dasharray="2 14"'))
    write('gui/gate_panel', W, Hh, b)
    # a key: a round cream button with a purple rim
    b = [circle(60, 63, 54, dark(PURPLE, 0.8)), circle(60, 57, 52, light(PURPLE, 0.25), False),
         circle(60, 57, 44, WHITE, False), circle(60, 57, 44, 'none', dark(light(PURPLE, 0.25), 0.9), 3),
         path('M30 40 A36 36 0 0 1 56 21', 'none', '#ffffff', 7, 'opacity="0.9"'),
         circle(60, 60, 54)]
    write('gui/gate_key', 120, 120, b)
    # where the typed digits show: a sunken slot
    W, Hh = 240, 110
    slot = light(PURPLE, 0.85)
    b = [rect(4, 4, W - 8, Hh - 8, 28, dark(slot, 0.9)), rect(6, 14, W - 12, Hh - 20, 24, slot, False),
         rect(4, 4, W - 8, Hh - 8, 28)]
    write('gui/gate_answer', W, Hh, b)
    # the close button: a red round button with a cross
    b = round_button(RED) + chunky('M42 39 L78 75 M78 39 L42 75', WHITE, 12)
    write('gui/gate_close', 120, 120, b)
    # a padlock to say "for grown-ups" without words
    b = [path('M36 58 V40 A24 24 0 0 1 84 40 V58', 'none', O, 22), path('M36 58 V40 A24 24 0 0 1 84 40 V58', 'none', light(PURPLE, 0.6), 12),
         rect(20, 54, 80, 60, 16, dark(PURPLE, 0.8)), rect(20, 52, 80, 56, 16, PURPLE),
         hi(36, 64, 9, 4, -20, 0.5), circle(60, 76, 9, WHITE, False), rect(56, 78, 8, 18, 4, WHITE, False)]
    write('gui/gate_lock', 120, 120, b)


def rate():
    """The rate prompt: a warm friendly board with a heart on top, a green and a coral answer
    button. The question and the answers are texts drawn on top."""
    W, Hh = 760, 440
    b = [rect(4, 10, W - 8, Hh - 14, 48, dark(WALL_PINK, 0.8)), rect(4, 4, W - 8, Hh - 14, 48, WHITE),
         rect(18, 18, W - 36, Hh - 42, 36, 'none', light(RED, 0.5), 4),
         path('M120 72 H640', 'none', light(RED, 0.7), 4, 'stroke-dasharray="2 16"')]
    write('gui/rate_panel', W, Hh, b)
    # the heart that sits on the board's top edge
    hd = heart(60, 60, 30)
    b = [circle(60, 64, 54, dark(WALL_PINK, 0.8)), circle(60, 58, 50, WALL_PINK, False), circle(60, 58, 54),
         path(hd, RED), hi(46, 44, 8, 5, -35, 0.6)]
    write('gui/rate_heart', 120, 120, b)
    # the answers: rounded pills, the shadow the same hue darker
    for name, c in (('rate_yes', GREEN), ('rate_no', RED)):
        W, Hh = 240, 110
        b = [rect(4, 12, W - 8, Hh - 16, 44, dark(c, 0.8)), rect(4, 4, W - 8, Hh - 16, 44, c),
             path('M34 30 A30 30 0 0 1 70 16', 'none', '#ffffff', 7, 'opacity="0.5"')]
        write('gui/' + name, W, Hh, b)


# ---------------------------------------------------------------- title


def car(name, c, extra):
    W, Hh = 364, 182
    b = []
    d = ('M10 132 Q4 100 30 90 L84 80 Q110 24 150 16 H236 Q270 18 292 64 L312 82 Q352 90 356 118 Q358 140 344 144 H20 Q10 144 10 132 Z')
    b.append(path(d, c))
    b.append(path('M14 118 H354', 'none', dark(c, 0.85), 6))
    b.append(path('M104 80 Q124 36 152 30 H190 V80 Z', light(BLUE, 0.55)))
    b.append(path('M204 30 H234 Q258 32 276 80 H204 Z', light(BLUE, 0.55)))
    b.append(path('M130 72 L150 40', 'none', '#ffffff', 6, 'opacity="0.7"'))
    b.append(line(197, 30, 197, 118, dark(c, 0.85), 4))
    b.append(rect(212, 92, 26, 8, 4, dark(c, 0.8), False))
    b.append(ellipse(340, 100, 12, 10, light(YELLOW, 0.4)))
    b.append(rect(8, 98, 16, 18, 6, RED if c != RED else dark(RED, 0.8)))
    b.append(rect(2, 124, 40, 20, 10, WHITE))
    b.append(rect(322, 124, 40, 20, 10, WHITE))
    for x in (90, 272):
        b.append(path('M%g 144 A46 46 0 0 1 %g 144 Z' % (x - 46, x + 46), dark(c, 0.55)))
    b.append(hi(60, 100, 30, 6, -8, 0.4))
    b.append(path('M160 24 H226', 'none', light(c, 0.5), 5))
    if extra == 'rack':
        b.append(rect(140, 4, 110, 10, 5, WOOD_D))
        b.append(line(160, 14, 160, 18, O, 4))
        b.append(line(230, 14, 230, 18, O, 4))
        b[0:0] = []
    elif extra == 'stripe':
        b.append(rect(170, 2, 50, 16, 6, ORANGE))
        b.append(path('M130 100 H226', 'none', WHITE, 8))
    elif extra == 'heart':
        b.append(path(heart(250, 104, 10), WHITE, True, 3))
    write('title/' + name, W, Hh, b)
    EXTRA['title/' + name] = 'wheel centres at (90, 142) and (272, 142) px from the top-left; wheel radius 40'


def wheel():
    b = [circle(42, 42, 40, dark(WOOD_D, 0.55)), circle(42, 42, 21, WHITE), circle(42, 42, 7, ORANGE, True, 3)]
    for a in range(0, 360, 90):
        b.append(circle(42 + 14 * math.cos(math.radians(a + 45)), 42 + 14 * math.sin(math.radians(a + 45)), 3, dark(WHITE, 0.7), False))
    b.append(path('M16 30 A28 28 0 0 1 30 16', 'none', '#ffffff', 5, 'opacity="0.35"'))
    write('title/wheel', 84, 84, b)


def play_button():
    b = [circle(130, 134, 124, dark(GREEN, 0.8)), circle(130, 124, 112, GREEN, False),
         path('M52 84 A92 92 0 0 1 126 34', 'none', '#ffffff', 16, 'opacity="0.45"')]
    b += chunky('M104 76 L182 124 L104 172 Z', WHITE, 22)
    write('title/button_play', 260, 260, b)


def grownups():
    b = round_button(PURPLE)
    b += [path('M44 56 V44 A16 16 0 0 1 76 44 V56', 'none', O, 16), path('M44 56 V44 A16 16 0 0 1 76 44 V56', 'none', WHITE, 8)]
    b += [rect(34, 52, 52, 40, 10, WHITE), circle(60, 68, 6, PURPLE, False), rect(57, 70, 6, 12, 3, PURPLE, False)]
    write('title/button_grownups', 120, 120, b)


def moreapps():
    b = []
    for (x, y), c in zip(((4, 4), (64, 4), (4, 64), (64, 64)), (RED, ORANGE, BLUE, GREEN)):
        b += [rect(x, y + 2, 52, 50, 14, dark(c, 0.8)), rect(x, y, 52, 46, 14, c), hi(x + 16, y + 12, 9, 4, -20, 0.5)]
    write('title/button_moreapps', 120, 120, b)


def back_arrows():
    d = 'M6 50 L48 10 V32 H86 Q94 32 94 40 V60 Q94 68 86 68 H48 V90 Z'
    b = [path(d, dark(ORANGE, 0.8), True, None, 'transform="translate(0 4)"'), path(d, ORANGE), path('M20 48 L44 26', 'none', '#ffffff', 6, 'opacity="0.6"')]
    write('title/arrow_left', 100, 100, b, vb=(0, 0, 100, 100))
    write('title/button_back', 120, 120, round_button(BLUE) + arrow(58, 57, 26, 'left'))


def level_entry():
    d = rrpath(4, 4, 392, 172, 24) + rrpath(20, 20, 360, 140, 10)
    b = [path(d, WOOD, True, None, 'fill-rule="evenodd"'), rect(12, 12, 376, 156, 18, 'none', light(WOOD, 0.35), 3)]
    for x, y in ((12, 12), (388, 12), (12, 168), (388, 168)):
        b.append(circle(x, y, 7, ORANGE, True, 3))
    write('title/level_entry', 400, 180, b)
    EXTRA['title/level_entry'] = 'transparent window 360x140 at (20, 20): fits a level_thumbN_left/_right half'


def badge():
    b = []
    for x, rot in ((112, 14), (188, -14)):
        b.append(g(path('M%g 200 V326 L%g 304 L%g 326 V200 Z' % (x - 26, x, x + 26), BLUE), 'transform="rotate(%g %g 200)"' % (rot, x)))
    pts = []
    n = 22
    for i in range(2 * n):
        r = 128 if i % 2 == 0 else 114
        a = math.radians(i * 180.0 / n)
        pts.append((150 + r * math.cos(a), 136 + r * math.sin(a)))
    d = 'M%g %g ' % pts[0] + ''.join('Q%g %g %g %g ' % (pts[i][0], pts[i][1], (pts[i][0] + pts[(i + 1) % len(pts)][0]) / 2,
                                                        (pts[i][1] + pts[(i + 1) % len(pts)][1]) / 2) for i in range(len(pts))) + 'Z'
    b.append(path(d, ORANGE))
    b.append(circle(150, 136, 94, RED))
    b.append(circle(150, 136, 80, 'none', light(RED, 0.55), 5, 'stroke-dasharray="2 14"'))
    b.append(poly(star(150, 140, 58, 26), YELLOW))
    b.append(hi(112, 84, 26, 10, -35, 0.4))
    write('title/badge', 300, 330, b)


def logo():
    W, Hh = 540, 480
    b = [circle(270, 250, 210, light(ORANGE, 0.65), False)]
    for i in range(12):
        a = math.radians(i * 30)
        b.append(path('M270 250 L%g %g L%g %g Z' % (270 + 220 * math.cos(a - 0.12), 250 + 220 * math.sin(a - 0.12), 270 + 220 * math.cos(a + 0.12),
                                                   250 + 220 * math.sin(a + 0.12)), light(ORANGE, 0.45), False))
    b.append(circle(270, 250, 210))
    b.append(ellipse(270, 430, 210, 40, GREEN))
    b.append(rect(350, 70, 42, 90, 10, WOOD_D))
    b.append(cloud(404, 46, 26, WHITE, True))
    b.append(rect(120, 196, 300, 226, 34, WALL_CREAM))
    b.append(path('M80 224 Q66 224 76 210 L250 64 Q270 48 290 64 L464 210 Q474 224 460 224 Z', RED))
    b.append(path('M130 196 L262 86', 'none', light(RED, 0.45), 10))
    b.append(path(heart(270, 312, 76), RED))
    b.append(path(heart(270, 312, 58), light(RED, 0.3), False))
    b.append(circle(270, 296, 16, dark(RED, 0.6), False))
    b.append(path('M262 302 L278 302 L284 344 H256 Z', dark(RED, 0.6), False))
    b.append(hi(236, 276, 14, 8, -40, 0.6))
    # a little golden key leaning on the house
    kc = YELLOW
    b.append(g([circle(430, 330, 26, kc), circle(430, 330, 11, light(RED, 0.6)), rect(424, 354, 12, 80, 6, kc),
                rect(436, 398, 20, 10, 4, kc), rect(436, 416, 14, 10, 4, kc), hi(420, 320, 6, 4, -30, 0.7)], 'transform="rotate(20 430 380)"'))
    for x, y, s, c in ((96, 120, 20, YELLOW), (458, 136, 14, BLUE), (70, 330, 14, PURPLE), (180, 120, 10, GREEN)):
        b.append(poly(star(x, y, s, s * 0.45), c, True, 3))
    write('title/logo', W, Hh, b)


def facade(x0, ground, w, fh):
    """House front for the title screen: four floors, roof, elevator tower."""
    b = []
    top = ground - 4 * fh
    # elevator tower at the right
    tx = x0 + w
    b.append(rect(tx - 6, top + 10, 80, 4 * fh - 10, 12, light(BLUE, 0.35)))
    for i in range(4):
        b.append(line(tx - 6, ground - i * fh, tx + 74, ground - i * fh, BLUE, 6))
    b.append(rect(tx + 8, ground - 2 * fh + 20, 52, fh - 30, 8, ORANGE))
    b.append(rect(tx + 18, ground - 2 * fh + 34, 32, 34, 6, light(YELLOW, 0.5)))
    b.append(rect(tx - 6, top + 10, 80, 4 * fh - 10, 12))
    b.append(rect(x0, top, w, 4 * fh, 14, WALL_CREAM))
    for i in range(1, 4):
        b.append(rect(x0 - 8, ground - i * fh - 8, w + 16, 16, 8, WOOD))
    tints = [WALL_GREEN, WALL_CREAM, WALL_BLUE, WALL_PINK]
    for f in range(4):
        y = ground - (f + 1) * fh
        for k in range(3):
            wx = x0 + 50 + k * (w - 100) / 3 + (w - 100) / 6 - 44
            if f == 0 and k == 1:
                b.append(path('M%g %g V%g A36 36 0 0 1 %g %g V%g Z' % (wx + 8, ground, y + 70, wx + 80, y + 70, ground), RED))
                b.append(circle(wx + 64, ground - 48, 5, YELLOW, True, 3))
                b.append(path('M%g %g A26 26 0 0 1 %g %g' % (wx + 18, y + 70, wx + 70, y + 70), 'none', light(RED, 0.5), 5))
                continue
            kind = 'arch' if f == 3 else 'square'
            b.append(path(rrpath(wx, y + 26, 88, fh - 56, 14) if kind == 'square' else 'M%g %g V%g A44 44 0 0 1 %g %g V%g Z' % (
                wx, y + fh - 30, y + 70, wx + 88, y + 70, y + fh - 30), tints[(f + k) % 4], O, 16))
            b.append(path(rrpath(wx, y + 26, 88, fh - 56, 14) if kind == 'square' else 'M%g %g V%g A44 44 0 0 1 %g %g V%g Z' % (
                wx, y + fh - 30, y + 70, wx + 88, y + 70, y + fh - 30), 'url(#sky)', WHITE, 8))
            b.append(line(wx + 44, y + 30, wx + 44, y + fh - 32, WHITE, 6))
            b.append(rect(wx - 10, y + fh - 32, 108, 12, 6, WOOD))
            if f == 1:
                b.append(rect(wx - 4, y + fh - 24, 96, 18, 6, WOOD_D))
                for t in range(4):
                    b.append(circle(wx + 10 + t * 23, y + fh - 30, 8, [RED, YELLOW, PURPLE, ORANGE][t], True, 3))
        if f == 0:
            for k in (0, 2):
                wx = x0 + 50 + k * (w - 100) / 3 + (w - 100) / 6 - 44
                b += H.awning(wx - 10, wx + 98, y + 12, 18, RED if k == 0 else BLUE, WHITE)
    b.append(rect(x0, top, w, 4 * fh, 14))
    # roof
    b.append(rect(x0 + w - 130, top - 150, 50, 110, 8, WOOD_D))
    b.append(cloud(x0 + w - 90, top - 180, 22, WHITE, False, 0.9))
    rd = 'M%g %g Q%g %g %g %g L%g %g Q%g %g %g %g L%g %g Q%g %g %g %g Z' % (
        x0 - 40, top + 6, x0 - 54, top + 6, x0 - 40, top - 8, x0 + w / 2 - 20, top - 168, x0 + w / 2, top - 182, x0 + w / 2 + 20, top - 168,
        x0 + w + 40, top - 8, x0 + w + 54, top + 6, x0 + w + 40, top + 6)
    b.append(path(rd, RED))
    b.append(g(path(''.join('M%g %g h%g' % (x0 - 60, top - 30 - r * 40, w + 120) for r in range(4)), 'none', dark(RED, 0.85), 5),
               'clip-path="url(#roofclip)"'))
    b.append(path(rd))
    b.append(circle(x0 + w / 2, top - 80, 30, WHITE))
    b.append(circle(x0 + w / 2, top - 80, 20, 'url(#sky)'))
    b.append(path(heart(x0 + w / 2, top - 80, 12), RED, True, 3))
    return b, '<clipPath id="roofclip"><path d="%s"/></clipPath>' % rd


def tree(x, ground, s, c=GREEN):
    return [rect(x - 12 * s, ground - 90 * s, 24 * s, 92 * s, 8 * s, WOOD_D),
            circle(x - 40 * s, ground - 120 * s, 46 * s, dark(c, 0.88)), circle(x + 38 * s, ground - 118 * s, 48 * s, dark(c, 0.88)),
            circle(x, ground - 160 * s, 62 * s, c), hi(x - 22 * s, ground - 190 * s, 20 * s, 12 * s, -30, 0.35)]


def title_background():
    W, Hh = 1920, 1080
    defs = [H.SKY_GRAD.replace('id="sky"', 'id="bgsky"').replace(light(BLUE, 0.75), light(BLUE, 0.85)), H.SKY_GRAD, H.GLOW]
    b = [rect(0, 0, W, Hh, 0, 'url(#bgsky)', False)]
    b.append(circle(250, 190, 170, 'url(#glow)', False))
    b.append(circle(250, 190, 78, YELLOW, True, None, 'stroke="%s"' % dark(YELLOW, 0.85)))
    b.append(hi(226, 166, 24, 14, -30, 0.5))
    for x, y, s in ((560, 150, 60), (1380, 110, 70), (1720, 260, 50), (120, 420, 40), (900, 90, 40)):
        b.append(cloud(x, y, s, '#ffffff', False, 0.95))
    for x, y in ((1480, 300), (1530, 280), (700, 260)):
        b.append(path('M%g %g q10 -10 20 0 q10 -10 20 0' % (x, y), 'none', O, 4))
    # hills
    b.append(path('M0 700 Q240 560 520 640 Q800 720 1080 620 Q1380 520 1640 620 Q1800 680 1920 600 V1080 H0 Z', light(GREEN, 0.45), False))
    b.append(path('M0 760 Q300 660 640 740 Q980 820 1280 720 Q1600 630 1920 720 V1080 H0 Z', light(GREEN, 0.2), False))
    # neighbour houses
    for x, c, r in ((110, WALL_PINK, PURPLE), (1660, WALL_BLUE, ORANGE)):
        b.append(rect(x, 700, 160, 180, 12, c))
        b.append(path('M%g 706 L%g 610 L%g 706 Z' % (x - 20, x + 80, x + 180), r))
        b.append(rect(x + 30, 740, 44, 44, 8, 'url(#sky)'))
        b.append(rect(x + 96, 800, 40, 80, 10, WOOD))
    b += tree(420, 880, 1.25)
    b += tree(1500, 880, 1.1, mix(GREEN, BLUE, 0.2))
    b += tree(300, 900, 0.8, mix(GREEN, YELLOW, 0.3))
    fb, fdefs = facade(700, 880, 520, 140)
    defs.append(fdefs)
    b += fb
    # garden: hedge, fence and flowers in front of the house
    for x in range(0, 1930, 90):
        if 650 < x < 1330:
            continue
        b.append(circle(x, 880, 40, dark(GREEN, 0.92)))
    b.append(rect(-10, 870, 1940, 26, 0, dark(GREEN, 0.92), False))
    for x in (730, 1190):
        b.append(circle(x, 884, 34, dark(GREEN, 0.92)))
        b.append(hi(x - 12, 868, 10, 6, -20, 0.3))
    b.append(rect(888, 880, 144, 16, 6, mix(WALL_CREAM, WOOD, 0.5)))
    for x in range(20, 1920, 46):
        if 680 < x < 1300:
            continue
        b.append(path('M%g 900 V852 L%g 840 L%g 852 V900 Z' % (x - 12, x, x + 12), WHITE, True, 3))
    b.append(path('M0 866 H680 M1300 866 H1920', 'none', O, 12))
    b.append(path('M0 866 H680 M1300 866 H1920', 'none', WHITE, 5))
    for i, x in enumerate(range(30, 1920, 70)):
        if 860 < x < 1060:
            continue
        b.append(circle(x, 886 + (i % 2) * 6, 9, [RED, YELLOW, PURPLE, ORANGE, WHITE][i % 5], True, 3))
    # pavement, road and grass
    pave = mix(WALL_CREAM, WOOD, 0.35)
    b.append(rect(-10, 896, 1940, 44, 0, pave))
    for x in range(0, 1920, 80):
        b.append(line(x, 900, x, 936, dark(pave, 0.9), 3))
    b.append(rect(-10, 936, 1940, 14, 0, light(pave, 0.4)))
    road = dark(mix(BLUE, PURPLE, 0.5), 0.72)
    b.append(rect(-10, 950, 1940, 94, 0, road))
    b.append(path('M0 997 H1920', 'none', light(road, 0.7), 8, 'stroke-dasharray="60 50"'))
    b.append(rect(-10, 1044, 1940, 46, 0, GREEN))
    for x in range(20, 1920, 60):
        b.append(path('M%g 1044 l6 -14 l6 14' % x, 'none', dark(GREEN, 0.85), 4))
    # lamp posts
    for x in (620, 1310):
        b.append(rect(x - 6, 730, 12, 170, 6, PURPLE))
        b.append(circle(x, 722, 20, light(YELLOW, 0.4)))
        b.append(rect(x - 22, 700, 44, 12, 6, PURPLE))
    write('title/background', W, Hh, b, ''.join(defs))
    EXTRA['title/background'] = 'road from y 950 to 1044 (cars drive with wheels touching y ~1030)'


def sky():
    defs = ('<linearGradient id="s" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s"/><stop offset="0.7" stop-color="%s"/>'
            '<stop offset="1" stop-color="%s"/></linearGradient>' % (light(BLUE, 0.2), light(BLUE, 0.7), light(YELLOW, 0.75)))
    b = [rect(0, 0, 1920, 1080, 0, 'url(#s)', False)]
    for x, y, s, op in ((260, 200, 70, 0.9), (820, 120, 50, 0.8), (1400, 260, 80, 0.9), (1750, 110, 45, 0.75), (520, 560, 60, 0.7),
                        (1180, 640, 70, 0.7), (1700, 820, 55, 0.6), (180, 860, 50, 0.6)):
        b.append(cloud(x, y, s, '#ffffff', False, op))
    write('house/sky', 1920, 1080, b, defs)

# ---------------------------------------------------------------- exterior (drawn at 50 px per unit)


def exterior():
    S = 100   # drawing units per world unit inside the scale(0.5) group
    OX = 110  # drawing x of world x = -18
    def X(wx): return OX + (wx + 18) * S
    def Y(wy): return 520 + (30 - wy) * S
    Wd, Hd = 3820, 3680
    frame = light(ORANGE, 0.5)
    b = []
    # outer walls with corner stones
    for x0 in (60, 3710):
        b.append(rect(x0, Y(30) - 4, 50, Y(0) - Y(30) + 40, 0, frame))
        for k, y in enumerate(range(int(Y(30)) + 20, int(Y(0)), 120)):
            b.append(rect(x0 + (4 if k % 2 else 14), y, 32, 80, 10, light(frame, 0.5), True, 3))
    # slabs between floors and above the top floor
    for f in range(4):
        y0, y1 = Y(7.5 * f + 7), Y(7.5 * f + 7.5)
        b.append(rect(60, y1 - 2, 3700, y0 - y1 + 4, 0, frame))
        b.append(line(110, y1 + 8 if f < 3 else y1 + 8, 3710, y1 + 8, light(frame, 0.5), 4))
    # roof
    rt = Y(30)
    rd = 'M%g %g Q0 %g 20 %g L320 %g Q340 %g 380 %g H3440 Q3480 %g 3500 %g L3800 %g Q3820 %g %g %g Z' % (
        30, rt + 30, rt + 30, rt - 10, rt - 420, rt - 440, rt - 440, rt - 440, rt - 420, rt - 10, rt + 30, 3790, rt + 30)
    b.append(rect(2900, rt - 500, 140, 200, 14, WOOD_D))
    b.append(rect(2884, rt - 510, 172, 30, 10, dark(WOOD_D, 0.85)))
    b.append(path(rd, RED))
    tiles = ''.join('M%g %g ' % (0, rt - 40 - r * 70) + ''.join('q35 40 70 0 ' for _ in range(56)) for r in range(6))
    b.append(path(tiles, 'none', dark(RED, 0.85), 6, 'clip-path="url(#xroof)"'))
    b.append(path(rd))
    b.append(rect(10, rt - 14, 3800, 40, 20, WHITE))
    for cx in (900, 1910, 2920):
        b.append(circle(cx, rt - 220, 110, WHITE))
        b.append(circle(cx, rt - 220, 84, 'url(#sky)'))
        b.append(path(heart(cx, rt - 220, 34), light(RED, 0.2), True, 4))
    # garden strip under the ground floor
    gy = Y(0)
    b.append(rect(0, gy - 2, Wd, 60, 0, mix(WOOD, WALL_CREAM, 0.4)))
    for k, x in enumerate(range(0, Wd, 150)):
        b.append(rect(x + (0 if k % 2 else 20), gy + 10, 120, 40, 12, light(mix(WOOD, WALL_CREAM, 0.4), 0.35), True, 3))
    b.append(path('M0 %g ' % (gy + 60) + ''.join('q40 -34 80 0 ' for _ in range(48)) + 'V%g H0 Z' % Hd, GREEN))
    for i, x in enumerate(range(40, Wd, 110)):
        c = [RED, YELLOW, PURPLE, WHITE, ORANGE][i % 5]
        b.append(line(x, gy + 130, x, gy + 92, dark(GREEN), 5))
        b.append(circle(x, gy + 86, 14, c, True, 3))
        b.append(circle(x, gy + 86, 5, YELLOW if c != YELLOW else ORANGE, False))
    defs = H.SKY_GRAD + '<clipPath id="xroof"><path d="%s"/></clipPath>' % rd
    write('house/exterior', Wd / 2, Hd / 2, [tr(0, 0, b, 0.5)], defs)


if __name__ == '__main__':
    elevator(); gui(); gate()
    car('car_red', RED, 'heart'); car('car_blue', BLUE, 'rack'); car('car_yellow', YELLOW, 'stripe')
    wheel(); play_button(); grownups(); moreapps(); back_arrows(); level_entry(); badge(); logo(); title_background(); sky(); exterior()
