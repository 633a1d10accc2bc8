"""Art of the things that go on a doll: a party hat, round glasses and a pair of red shoes.

    python3 assets/art/_make/make_all.py     (calls write_all and takes MANIFEST into sprites.json)

Hat and glasses are drawn at the house's 100 px per unit. A shoe is drawn at the dolls' density (it is
worn on a leg bone and stands free at the dolls' scale too), so its entry carries the dolls' ppu."""
from lib import *

DOLL_PPU = 784            # 200 px per rig unit: the dolls' density (their scale in the house is 3.92)
MANIFEST = {}


def party_hat():
    W, H = 56, 68
    b = [poly([(5, 62), (28, 6), (51, 62)], PURPLE),
         path('M12 47 L44 47 M18 33 L38 33 M23 19 L33 19', 'none', light(PURPLE, 0.6), 4),
         rect(2, 57, 52, 9, 4, YELLOW),
         circle(28, 7, 6, RED),
         hi(21, 42, 4, 7, 20, 0.45)]
    write('mounts/party_hat', W, H, b)
    MANIFEST['mounts/party_hat'] = {'pivot': [0.5, 0.0]}


def glasses():
    W, H = 62, 26
    b = [path('M26 13 Q31 8 36 13', 'none', True, 3),
         circle(14, 13, 11, light(BLUE, 0.75), True, 3), circle(48, 13, 11, light(BLUE, 0.75), True, 3),
         hi(10, 9, 4, 2, -30, 0.7), hi(44, 9, 4, 2, -30, 0.7)]
    write('mounts/glasses', W, H, b)
    MANIFEST['mounts/glasses'] = {'pivot': [0.5, 0.5]}


def shoe():
    W, H = 40, 22
    b = [path('M4 4 H20 Q24 12 34 13 Q38 14 38 18 V20 H4 Z', RED, sw=2),
         rect(3, 17, 36, 4, 2, WHITE, sw=2),
         line(12, 7, 12, 14, light(RED, 0.5), 2),
         hi(9, 10, 3, 2, -20, 0.5)]
    write('mounts/shoe', W, H, b)
    MANIFEST['mounts/shoe'] = {'pivot': [0.4, 0.0], 'ppu': DOLL_PPU}


def write_all():
    party_hat()
    glasses()
    shoe()
