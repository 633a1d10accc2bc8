"""Art of the things that go on a doll: hats, glasses, beards, shoes, jewellery, the things held up in
a hand, the toys the whole body uses and the instruments. One function per family.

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


def top_hat():
    W, H = 64, 60
    b = [rect(14, 4, 36, 46, 5, '#6d5a7e'),
         rect(14, 34, 36, 9, 0, RED),
         rect(3, 48, 58, 9, 4, '#6d5a7e'),
         hi(22, 16, 3, 9, 0, 0.35)]
    write('mounts/top_hat', W, H, b)
    MANIFEST['mounts/top_hat'] = {'pivot': [0.5, 0.0]}


def crown():
    W, H = 60, 44
    b = [path('M5 40 L5 10 L18 24 L30 4 L42 24 L55 10 L55 40 Z', YELLOW),
         circle(30, 31, 5, RED), circle(16, 32, 4, BLUE), circle(44, 32, 4, GREEN),
         circle(5, 10, 3, WHITE, sw=2), circle(30, 4, 3, WHITE, sw=2), circle(55, 10, 3, WHITE, sw=2),
         hi(12, 24, 2, 6, 0, 0.5)]
    write('mounts/crown', W, H, b)
    MANIFEST['mounts/crown'] = {'pivot': [0.5, 0.0]}


def hats():
    party_hat()
    top_hat()
    crown()


def star_glasses():
    W, H = 70, 30
    b = [path('M29 14 Q35 9 41 14', 'none', True, 3),
         poly(star(16, 15, 14, 7, 5, -90), light(PURPLE, 0.3), sw=3),
         poly(star(54, 15, 14, 7, 5, -90), light(PURPLE, 0.3), sw=3),
         hi(12, 12, 3, 2, -30, 0.7), hi(50, 12, 3, 2, -30, 0.7)]
    write('mounts/star_glasses', W, H, b)
    MANIFEST['mounts/star_glasses'] = {'pivot': [0.5, 0.5]}


BEARDS = {
    # name: (width, height, outline path, colour)
    'moustache': (56, 20, 'M28 6 Q38 2 46 8 Q54 14 52 4 Q56 18 42 17 Q33 16 28 11 Q23 16 14 17 Q0 18 4 4 '
                          'Q2 14 10 8 Q18 2 28 6 Z', '#7a5233'),
    'curly_moustache': (64, 22, 'M32 8 Q42 2 50 10 Q56 16 58 8 Q62 4 60 12 Q56 20 46 17 Q38 15 32 12 '
                                'Q26 15 18 17 Q8 20 4 12 Q2 4 6 8 Q8 16 14 10 Q22 2 32 8 Z', '#3d3a3a'),
    'full_beard': (60, 46, 'M4 4 Q10 14 20 12 Q30 8 40 12 Q50 14 56 4 Q60 30 44 40 Q30 48 16 40 '
                           'Q0 30 4 4 Z M22 22 Q30 26 38 22', '#b06a3b'),
    'white_beard': (62, 52, 'M4 4 Q12 14 22 12 Q31 9 40 12 Q50 14 58 4 Q62 24 54 34 Q52 46 40 48 '
                            'Q31 54 22 48 Q10 46 8 34 Q0 24 4 4 Z M23 22 Q31 27 39 22', '#f3efe6'),
}


BEARD_SIZE = 0.7  # drawn on the large grid above, shown at this share: a beard is about a mouth wide


def beards():
    for name, (w, h, d, c) in BEARDS.items():
        b = [path(d, c, sw=3), hi(w * 0.3, h * 0.35, 4, 2, -20, 0.35)]
        write('mounts/' + name, round(w * BEARD_SIZE, 1), round(h * BEARD_SIZE, 1), b, vb=(0, 0, w, h))
        MANIFEST['mounts/' + name] = {'pivot': [0.5, 0.75]}


def skate():
    W, H = 44, 28
    b = [path('M6 4 H20 Q24 12 34 12 Q40 13 40 18 V20 H6 Z', BLUE, sw=2),
         rect(4, 17, 38, 4, 2, WHITE, sw=2),
         circle(11, 24, 3.5, YELLOW, sw=2), circle(33, 24, 3.5, YELLOW, sw=2),
         line(14, 7, 14, 13, light(BLUE, 0.5), 2), hi(10, 10, 3, 2, -20, 0.5)]
    write('mounts/skate', W, H, b)
    MANIFEST['mounts/skate'] = {'pivot': [0.4, 0.0], 'ppu': DOLL_PPU}


def shoes():
    shoe()
    skate()


def necklace():
    W, H = 54, 40
    b = [path('M6 4 Q27 46 48 4', 'none', light(YELLOW, 0.2), 3)]
    for i, t in enumerate([0.2, 0.35, 0.5, 0.65, 0.8]):
        x = 6 + 42 * t
        y = 4 + 2 * 21 * (1 - (2 * t - 1) ** 2) * 0.9
        b.append(circle(x, y, 5 if i == 2 else 3.5, WHITE if i != 2 else RED, sw=2))
    b.append(hi(26, 24, 2, 1, -30, 0.8))
    write('mounts/necklace', W, H, b)
    MANIFEST['mounts/necklace'] = {'pivot': [0.5, 0.9]}


def ring():
    W, H = 26, 30
    b = [circle(13, 19, 8, 'none', YELLOW, 5), circle(13, 19, 10.5, 'none', True, 1.5),
         path('M8 9 L13 3 L18 9 L13 13 Z', light(BLUE, 0.3), sw=2), hi(11, 7, 1.5, 1, -30, 0.8)]
    write('mounts/ring', W, H, b)
    MANIFEST['mounts/ring'] = {'pivot': [0.5, 0.5]}


def jewellery():
    necklace()
    ring()


def sparkle():
    W, H = 16, 16
    write('mounts/sparkle', W, H, [poly(star(8, 8, 8, 2.5, 4, -90), WHITE, False)])
    MANIFEST['mounts/sparkle'] = {'pivot': [0.5, 0.5]}


def hair_spray():
    W, H = 24, 62
    b = [rect(4, 16, 16, 44, 5, PURPLE), rect(7, 8, 10, 9, 2, WHITE), rect(14, 4, 8, 6, 2, '#c9c0b4', sw=2),
         rect(4, 32, 16, 12, 0, light(PURPLE, 0.5), sw=2), hi(8, 26, 2, 8, 0, 0.5)]
    write('mounts/hair_spray', W, H, b)
    MANIFEST['mounts/hair_spray'] = {'pivot': [0.5, 0.5]}


def perfume():
    W, H = 36, 46
    b = [rect(14, 2, 8, 10, 3, YELLOW), rect(16, 10, 4, 6, 0, light(YELLOW, 0.4), sw=2),
         path('M6 22 Q6 16 12 16 H24 Q30 16 30 22 V38 Q30 44 24 44 H12 Q6 44 6 38 Z', light(RED, 0.45)),
         path('M9 30 Q18 34 27 30', 'none', light(RED, 0.8), 2), hi(12, 24, 2, 5, 0, 0.6)]
    write('mounts/perfume', W, H, b)
    MANIFEST['mounts/perfume'] = {'pivot': [0.5, 0.5]}


def hair_dryer():
    W, H = 62, 52
    b = [rect(14, 28, 12, 22, 5, BLUE), rect(2, 6, 44, 24, 12, BLUE),
         rect(44, 8, 16, 20, 5, dark(BLUE)), circle(14, 18, 6, light(BLUE, 0.5), sw=2),
         rect(16, 34, 8, 4, 2, RED, sw=1.5), hi(18, 11, 10, 3, 0, 0.5)]
    write('mounts/hair_dryer', W, H, b)
    MANIFEST['mounts/hair_dryer'] = {'pivot': [0.3, 0.5]}


def baseball_glove():
    W, H = 48, 50
    b = [path('M8 44 Q2 28 6 16 Q8 8 14 10 L16 22 L18 6 Q20 2 24 4 L26 20 L28 4 Q31 1 34 5 L35 21 '
              'L38 10 Q42 8 43 13 L42 30 Q46 28 46 34 Q42 44 30 46 Z', '#c07b43'),
         rect(6, 40, 26, 8, 3, dark('#c07b43'), sw=2),
         path('M14 30 Q24 36 36 30', 'none', dark('#c07b43'), 2), hi(20, 24, 4, 7, 0, 0.35)]
    write('mounts/baseball_glove', W, H, b)
    MANIFEST['mounts/baseball_glove'] = {'pivot': [0.5, 0.5]}


def shopping_bag():
    W, H = 56, 52
    b = [path('M6 14 H50 L46 50 H10 Z', light(GREEN, 0.1)), path('M8 24 H48', 'none', dark(GREEN), 2),
         hi(16, 30, 3, 8, 0, 0.4)]
    write('mounts/shopping_bag', W, H, b)
    MANIFEST['mounts/shopping_bag'] = {'pivot': [0.5, 0.0]}
    write('mounts/shopping_bag_handle', 36, 24, [path('M4 22 Q4 2 18 2 Q32 2 32 22', 'none', True, 4)])
    MANIFEST['mounts/shopping_bag_handle'] = {'pivot': [0.5, 0.1]}


def handbag():
    """A small handbag with a strap loop: it hangs on a hook by the bedroom door."""
    W, H = 50, 52
    b = [path('M12 22 Q12 4 25 4 Q38 4 38 22', 'none', True, 4),
         path(rrpath(4, 20, 42, 30, 6, 6, 10, 10), light(RED, 0.25)),
         path('M4 30 H46', 'none', dark(light(RED, 0.25), 0.8), 2), circle(25, 32, 4, YELLOW, True, 2),
         hi(13, 38, 3, 6, 0, 0.4)]
    write('mounts/handbag', W, H, b)
    MANIFEST['mounts/handbag'] = {'pivot': [0.5, 0.0]}


def arms_up_things():
    handbag()
    hair_spray()
    perfume()
    hair_dryer()
    baseball_glove()
    shopping_bag()


def jump_rope():
    W, H = 120, 40
    b = [path('M14 24 Q60 44 106 24', 'none', RED, 3),
         rect(2, 6, 12, 26, 5, YELLOW, sw=3), rect(106, 6, 12, 26, 5, YELLOW, sw=3)]
    write('mounts/jump_rope', W, H, b)
    MANIFEST['mounts/jump_rope'] = {'pivot': [0.5, 0.0]}


def hula_hoop():
    W, H = 110, 34
    b = [ellipse(55, 17, 52, 14, 'none', True, 9), ellipse(55, 17, 52, 14, 'none', PURPLE, 5),
         path('M10 12 Q20 6 30 5', 'none', YELLOW, 5), path('M80 28 Q92 26 100 21', 'none', YELLOW, 5)]
    write('mounts/hula_hoop', W, H, b)
    MANIFEST['mounts/hula_hoop'] = {'pivot': [0.5, 0.0]}


def animating_toys():
    jump_rope()
    hula_hoop()


def guitar():
    W, H = 110, 40
    b = [rect(56, 16, 46, 8, 2, WOOD_D), rect(98, 12, 10, 16, 3, WOOD_D),
         path('M8 20 Q8 4 24 6 Q34 8 38 12 Q44 6 52 8 Q62 12 60 20 Q62 28 52 32 Q44 34 38 28 Q34 32 24 34 '
              'Q8 36 8 20 Z', ORANGE),
         circle(38, 20, 6, dark(ORANGE, 0.5), sw=2), rect(14, 15, 4, 10, 1, WOOD_D, sw=1.5),
         line(16, 18, 104, 18, WHITE, 1), line(16, 22, 104, 22, WHITE, 1), hi(20, 12, 6, 3, -10, 0.4)]
    write('mounts/guitar', W, H, b)
    MANIFEST['mounts/guitar'] = {'pivot': [0.4, 0.5]}


def trumpet():
    W, H = 90, 36
    b = [path('M64 18 L84 4 V32 Z', YELLOW), rect(8, 14, 60, 8, 3, YELLOW),
         path('M20 14 Q20 4 34 4 Q48 4 48 14', 'none', True, 4),
         rect(24, 6, 4, 9, 1, light(YELLOW, 0.4), sw=1.5), rect(32, 6, 4, 9, 1, light(YELLOW, 0.4), sw=1.5),
         rect(40, 6, 4, 9, 1, light(YELLOW, 0.4), sw=1.5), rect(2, 15, 8, 6, 2, dark(YELLOW), sw=2),
         hi(40, 16, 14, 1.5, 0, 0.6)]
    write('mounts/trumpet', W, H, b)
    MANIFEST['mounts/trumpet'] = {'pivot': [0.3, 0.5]}


def violin():
    W, H = 90, 34
    b = [rect(48, 14, 34, 6, 2, dark(WOOD_D)), path('M80 11 Q88 11 88 17 Q88 23 80 23 Z', dark(WOOD_D)),
         path('M6 17 Q6 4 18 5 Q24 6 26 10 Q30 6 38 6 Q50 6 50 17 Q50 28 38 28 Q30 28 26 24 Q24 28 18 29 '
              'Q6 30 6 17 Z', '#b8643a'),
         path('M22 12 Q20 17 22 22 M32 12 Q34 17 32 22', 'none', dark('#b8643a', 0.5), 1.5),
         line(10, 15, 84, 15, WHITE, 0.8), line(10, 19, 84, 19, WHITE, 0.8), hi(14, 11, 4, 2, -10, 0.45)]
    write('mounts/violin', W, H, b)
    MANIFEST['mounts/violin'] = {'pivot': [0.4, 0.5]}
    write('mounts/violin_stick', 96, 10, [line(4, 5, 92, 5, WOOD_D, 3), line(8, 8, 88, 8, WHITE, 1.2)])
    MANIFEST['mounts/violin_stick'] = {'pivot': [0.5, 0.5]}


def clapper():
    # two wooden halves, each held in one hand
    W, H = 30, 40
    b = [path('M15 4 Q27 4 27 20 Q27 36 15 36 Q3 36 3 20 Q3 4 15 4 Z', RED),
         rect(11, 34, 8, 6, 2, WOOD_D, sw=2), hi(10, 14, 3, 6, 0, 0.45)]
    write('mounts/clapper', W, H, b)
    MANIFEST['mounts/clapper'] = {'pivot': [0.5, 0.5]}


def instruments():
    guitar()
    trumpet()
    violin()
    clapper()


def write_all():
    hats()
    glasses()
    star_glasses()
    beards()
    shoes()
    jewellery()
    sparkle()
    arms_up_things()
    animating_toys()
    instruments()
