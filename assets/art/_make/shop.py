"""Art of the shop corner: the cash machine on the wall, its bank notes, the till with its drawer and its
scanner's flash, and the sign post that names the other apps.

    python3 assets/art/_make/make_all.py     (calls write_all and takes MANIFEST into sprites.json)

Drawn at the house's 100 px per unit. The displays are left dark: the game writes on them."""
from lib import *

MANIFEST = {}
CENTRE = [0.5, 0.5]
BOTTOM = [0.5, 0.0]
SCREEN = '#2f4a3a'             # the displays' dark green glass
NOTES = [('note_green', GREEN), ('note_blue', BLUE), ('note_pink', light(RED, 0.35))]


_write = family('shop', MANIFEST, CENTRE)


def atm():
    W, H = 112, 196
    _write('atm', W, H, [
        rect(4, 4, 104, 188, 14, mix(BLUE, PURPLE, 0.3)),
        rect(4, 4, 104, 26, 12, dark(mix(BLUE, PURPLE, 0.3), 0.85), False),
        poly(star(56, 17, 9, 4), YELLOW, False),
        rect(14, 40, 84, 46, 8, SCREEN),                      # the display
        hi(30, 50, 10, 3, -10, 0.25),
    ] + [rect(20 + 26 * (i % 3), 98 + 20 * (i // 3), 20, 14, 4, WHITE) for i in range(9)] + [
        rect(76, 98 + 60, 20, 14, 4, GREEN),
        rect(20, 176, 72, 10, 5, dark(O, 0.8), False),          # the slot the notes come out of
    ])


def note(name, colour):
    W, H = 64, 34
    _write(name, W, H, [
        rect(2, 2, 60, 30, 4, colour),
        rect(7, 7, 50, 20, 3, 'none', dark(colour, 0.7), 2),
        circle(32, 17, 7, light(colour, 0.5), dark(colour, 0.7), 2),
        path(heart(32, 17, 4), dark(colour, 0.75), False),
        circle(14, 17, 2.5, dark(colour, 0.7), False), circle(50, 17, 2.5, dark(colour, 0.7), False),
    ])


def till():
    W, H = 90, 86
    _write('till', W, H, [
        rect(8, 4, 74, 26, 8, dark(RED, 0.9)),                  # the display on top
        rect(14, 9, 62, 16, 4, SCREEN),
        path('M4 34 H86 L80 78 H10 Z', RED),
        rect(12, 40, 66, 6, 3, light(RED, 0.4), False),
    ] + [rect(18 + 14 * (i % 4), 50 + 12 * (i // 4), 10, 8, 2, WHITE) for i in range(8)], BOTTOM)
    _write('till_drawer', 80, 18, [
        rect(2, 2, 76, 14, 4, mix(RED, ORANGE, 0.4)),
        rect(30, 7, 20, 4, 2, dark(RED, 0.7), False)], BOTTOM)
    _write('scan_flash', 40, 40, [
        circle(20, 20, 18, light(RED, 0.55), False, extra='opacity="0.55"'),
        circle(20, 20, 9, '#ffffff', False, extra='opacity="0.9"')])


def sign_post():
    _write('sign_board', 150, 72, [
        rect(4, 6, 142, 60, 10, WOOD),
        rect(10, 12, 130, 48, 7, light(WOOD, 0.35), False),
        circle(12, 12, 3, WOOD_D, False), circle(138, 12, 3, WOOD_D, False)])
    _write('icon_blank', 50, 50, [rect(2, 2, 46, 46, 10, light(WOOD, 0.6), False)])
    _write('sign_post', 24, 300, [
        rect(7, 6, 10, 292, 4, WOOD_D),
        circle(12, 8, 7, WOOD)], [0.5, 1.0])


def write_all():
    atm()
    for name, colour in NOTES:
        note(name, colour)
    till()
    sign_post()
