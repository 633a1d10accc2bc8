"""Art of the stations and the play-room toys: the cafe chair, the music stage's microphone stand,
drum kit (with its two sticks), keyboard and guitar stand, the trampoline, the skateboard, the
basketball hoop with its ring, net and small ball, and the fire extinguisher with its wall holder.
Drawn at the house's 100 px per unit; pivots at the bottom centre unless said otherwise.

    python3 assets/art/_make/make_all.py     (calls write_all and takes MANIFEST into sprites.json)
"""
from lib import *

MANIFEST = {}
BOTTOM = [0.5, 0.0]


def _write(name, w, h, body, pivot=BOTTOM):
    write('stations/' + name, w, h, body)
    MANIFEST['stations/' + name] = {'pivot': pivot}


def chair():
    # seat at 50 px, back up to 110
    _write('chair', 64, 112, [
        rect(8, 6, 10, 100, 4, WOOD_D), rect(46, 46, 10, 60, 4, WOOD_D),
        rect(6, 6, 44, 12, 5, WOOD), rect(6, 22, 44, 10, 5, WOOD),
        rect(4, 54, 56, 12, 5, ORANGE), hi(20, 58, 10, 2, 0, 0.45)])


def mic_stand():
    _write('mic_stand', 26, 170, [
        ellipse(13, 164, 10, 5, '#6d5a7e'), rect(10, 36, 6, 128, 3, '#8e8a99'),
        rect(5, 4, 16, 34, 8, '#6d5a7e'), path('M6 14 H20 M6 22 H20', 'none', light('#6d5a7e', 0.5), 2),
        hi(10, 12, 2, 5, 0, 0.5)])


def drums():
    # a bass drum with its skin to the front, a snare and a tom, a cymbal on its stand
    _write('drums', 130, 100, [
        line(112, 20, 112, 96, True, 3), ellipse(112, 18, 16, 4, YELLOW),
        ellipse(40, 62, 30, 34, WHITE), ellipse(40, 62, 22, 26, light(RED, 0.3)),
        path('M12 62 A28 6 0 0 0 68 62', 'none', light(RED, 0.6), 3),
        rect(74, 50, 30, 20, 4, RED), ellipse(89, 50, 15, 4, WHITE),
        line(89, 70, 89, 96, True, 3), line(80, 96, 98, 96, True, 3),
        rect(20, 18, 26, 18, 4, BLUE), ellipse(33, 18, 13, 4, WHITE), hi(30, 50, 6, 10, 0, 0.35)])


def drum_stick():
    _write('drum_stick', 8, 44, [rect(2, 2, 4, 40, 2, WOOD), circle(4, 4, 3, light(WOOD, 0.4))], [0.5, 0.1])


def keyboard():
    # the keys' top at 70 px; an X stand under it
    keys = [rect(8 + 9 * i, 32, 9, 22, 1, WHITE, sw=1.5) for i in range(9)]
    blacks = [rect(14 + 9 * i, 32, 5, 13, 1, O, sw=1) for i in (0, 1, 3, 4, 5, 7)]
    _write('keyboard', 100, 90, [
        line(20, 88, 80, 56, True, 4), line(80, 88, 20, 56, True, 4),
        rect(4, 22, 92, 36, 6, PURPLE)] + keys + blacks + [rect(10, 25, 30, 5, 2, light(PURPLE, 0.5), sw=1)])


def guitar_stand():
    _write('guitar_stand', 50, 120, [
        path('M8 118 L25 70 L42 118', 'none', True, 4), line(25, 70, 25, 30, True, 3),
        tr(25, 62, [ellipse(0, 22, 17, 20, ORANGE), ellipse(0, -4, 12, 13, ORANGE), circle(0, 12, 5, O),
                    rect(-3, -56, 6, 50, 2, WOOD_D), rect(-5, -64, 10, 10, 2, WOOD_D)])])


def trampoline():
    _write('trampoline', 170, 50, [
        line(20, 20, 10, 48, True, 5), line(150, 20, 160, 48, True, 5), line(85, 22, 85, 48, True, 5),
        ellipse(85, 16, 80, 12, '#6d5a7e'), ellipse(85, 16, 66, 8, BLUE), hi(60, 13, 18, 2, 0, 0.4)])


def skateboard():
    _write('skateboard', 110, 28, [
        path('M8 6 H102 Q108 6 106 12 H4 Q2 6 8 6 Z', GREEN), rect(22, 12, 66, 4, 1, '#8e8a99', sw=1.5),
        circle(28, 20, 7, YELLOW), circle(82, 20, 7, YELLOW)])


def hoop():
    # the backboard hangs on the wall; its centre is the pivot
    _write('hoop_board', 110, 80, [rect(4, 4, 102, 72, 8, WHITE), rect(35, 32, 40, 30, 3, 'none', RED, 4)],
           [0.5, 0.5])
    _write('hoop_ring', 70, 14, [ellipse(35, 7, 31, 5, 'none', ORANGE, 5)], [0.5, 0.5])
    _write('hoop_net', 60, 44, [path('M4 2 L14 42 H46 L56 2 M18 2 L24 42 M42 2 L36 42 M30 2 V42 M8 16 H52 M11 30 H49',
                                     'none', '#f0ede6', 3)], [0.5, 1.0])
    _write('basketball', 34, 34, [circle(17, 17, 15, ORANGE), path('M2 17 H32 M17 2 V32', 'none', True, 2),
                                  path('M7 6 Q17 17 7 28 M27 6 Q17 17 27 28', 'none', True, 2)])


def extinguisher():
    _write('extinguisher', 36, 84, [
        rect(6, 16, 24, 66, 10, RED), rect(12, 4, 12, 14, 3, '#8e8a99'), path('M24 8 Q34 8 34 24', 'none', O, 4),
        rect(8, 40, 20, 14, 3, WHITE), hi(12, 30, 3, 10, 0, 0.45)])
    _write('extinguisher_holder', 50, 20, [rect(2, 4, 46, 12, 4, '#8e8a99'), rect(20, 0, 10, 8, 2, '#6d5a7e')],
           [0.5, 1.0])


def write_all():
    chair()
    mic_stand()
    drums()
    drum_stick()
    keyboard()
    guitar_stand()
    trampoline()
    skateboard()
    hoop()
    extinguisher()
