"""Holders in the house, where a child looks for them. Called by build_scenes.py for each floor's props
(`floor_holders`), with the scene builder module as `b`.

    floor 0, kitchen:   a potato basket on the boards by the counter, with a potato in it
             shop:      a shopping cart by the end of the counter, the shopping bag in it
    floor 2, bedroom:   a hook board by the door (the handbag on the hook nearest the door, two hooks free
                        for hats and bags), three slots on the bedroom shelf holding its hats and glasses,
                        and a toy seat with a bunny sitting in it
    floor 3, playroom:  a peg on the wall with the jump rope hanging on it, and a flag in its stand

A holder keeps its object in place until the next touch gives it back into the finger, and takes back
what is let go on it (by tag). Holders are still things, at a fixed depth: the wall ones with the
pictures on the wall, the standing ones just in front of the furniture, so that the dolls and the props
pass in front of them. Their trigger is their touch box too, so it is kept tight: a swipe that starts
beside a hook moves the view. Art is 100 px per world unit (assets/art/_make/holders.py)."""
import importlib.util
import os

# The art module has this module's name; it is loaded by its file for the hook board's measures.
_ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'assets', 'art', '_make', 'holders.py')
_spec = importlib.util.spec_from_file_location('holders_art', _ART)
holders_art = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(holders_art)

KEEP_LAYER = 22          # keeps its layer while on a dragged doll (the things that go on one)
Z_WALL = 9.6             # with the pictures on the wall
Z_STANDING = 9.2         # in front of the furniture, behind the dolls and the props on the boards
MIN_TOUCH = 0.45         # world units: the least height of a touch box, for small fingers
# SoundType values: (pick, drop)
SOUNDS = {'potato': (2, 15), 'plush': (76, 6), 'flag': (8, 9)}   # PickHand/DropClay, cloth, wood

# Tags the holders take by (the things carry them; tools/scene/mounts.py tags the hats, glasses and bags)
HAT, GLASSES, BAG, PLUSH, POTATO, FLAG, ROPE = 'Hat', 'Glasses', 'Bag', 'Plush', 'Potatoes', 'Flag', 'Rope'

HOOK_BOARD = (-10.57, 2.35)   # floor 2: the board's middle, under the bedroom shelf, left of the door
HANDBAG_HOOK = 3              # the hook nearest the door holds the handbag
SEAT_X = -17.1                # floor 2: the toy seat, left of the bedside lamp
POTATO_X = -14.4              # floor 0: on the boards in front of the counter's drawers
CART_X = 12.52                # floor 0: past the end of the shop counter, left of the block by the shaft
ROPE_PEG = (-10.0, 2.3)       # floor 3: under the rainbow picture, above the buttons' corner
FLAG_X = -15.7                # floor 3: left of the toy box


def _path(f, *names):
    return '/'.join(['House/Floor%d/Props' % f] + list(names))


def _size(b, art):
    return b.world_size(art)


def _trigger(b, w, h, mid=0.0):
    return b.comp('BoxCollider2D', m_IsTrigger=True, m_Size=[round(w, 3), round(h, 3)], m_Offset=[0, round(mid, 4)])


def holder(b, name, pos, tags, preset=None, kind='SnapperHolder', size=(0.6, 0.5), mid=0.25, sprite=None,
           my_offset=None, children=(), **fields):
    """A holder at `pos` (floor-local, its depth included) taking `tags`; `preset` is the reference of the
    Snapper it starts holding."""
    comps = []
    if sprite:
        comps.append(b.comp('SpriteRenderer', m_Sprite=sprite))
    comps += [_trigger(b, size[0], size[1], mid),
              b.comp(kind, m_SnapTags=list(tags), m_CanOrder=False, **dict(fields, **(
                  {'m_SnapObject': preset} if preset else {}), **({'m_MyOffset': my_offset} if my_offset else {})))]
    return b.obj(name, comps, list(children), position=pos, layer=KEEP_LAYER)


def thing(b, f, name, art, x, y, tag, sounds, snapper='Snapper', extra=(), bottom=(0, 0), offset=None,
          touch=None):
    """A small prop that a holder takes: its picture stands on its bottom edge at (x, y)."""
    w, h = _size(b, art)
    pick, drop = sounds
    tw, th = touch or (w * 0.9, max(h, MIN_TOUCH))
    fields = {'m_Offset': offset} if offset else {}
    return b.obj(name, [
        b.comp('SpriteRenderer', m_Sprite=art),
        b.comp('BoxCollider2D', m_Size=[round(tw, 3), round(th, 3)], m_Offset=[0, round(th / 2, 4)]),
        b.comp('ObjectBottom', m_Center=[bottom[0], bottom[1], 0], m_Width=round(w * 0.7, 3)),
        b.comp('GravityObject', m_PickSound=pick, m_DropSound=drop, m_Mask=b.GROUND_MASK),
        b.comp(snapper, **fields),
    ] + list(extra), position=(x, y, 0), tag=tag)


# ---------------------------------------------------------------- floor 0

def potato_basket(b, f):
    x, y = POTATO_X, b.BOARDS
    pw, ph = _size(b, 'holders/potato')
    potato = b.obj('BasketPotato', [
        b.comp('SpriteRenderer', m_Sprite='holders/potato'),
        # the round one is for the finger; the box goes off while it lies in the basket
        b.comp('CircleCollider2D', m_Radius=round(max(pw, MIN_TOUCH) / 2, 3), m_Offset=[0, round(ph / 2, 4)]),
        b.comp('BoxCollider2D', m_Size=[round(pw * 0.8, 3), round(ph * 0.8, 3)], m_Offset=[0, round(ph / 2, 4)]),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(pw * 0.7, 3)),
        b.comp('GravityObject', m_PickSound=SOUNDS['potato'][0], m_DropSound=SOUNDS['potato'][1], m_Mask=b.GROUND_MASK),
        b.comp('Snapper'),
    ], position=(x, y + 0.2, 0), tag=POTATO)
    bw, bh = _size(b, 'holders/potato_basket')
    # it sits down in the basket, a little above the basket's bottom
    basket = holder(b, 'PotatoBasket', (x, y, Z_STANDING), [POTATO], _path(f, 'BasketPotato') + '#Snapper',
                    kind='PotatoSnapper', size=(bw, max(bh + 0.3, MIN_TOUCH)), mid=(bh + 0.3) / 2,
                    sprite='holders/potato_basket', my_offset=[0, 0.14, 0])
    return [basket, potato]


# The shopping bag hangs from the top of its handle on a hook; in the cart it stands in the basket.
BAG_HANG = 0.62          # the bag's bottom below the top of its handle
CART_BASKET = 0.42       # the cart basket's floor above the boards


def shop_cart(b, f):
    x, y = CART_X, b.BOARDS
    cw, ch = _size(b, 'holders/shop_cart')
    return [holder(b, 'ShopCart', (x, y + CART_BASKET, Z_STANDING), [BAG], _path(f, 'ShoppingBag') + '#ShopCart',
                   size=(cw * 0.8, 0.6), mid=0.3, my_offset=[0, BAG_HANG, 0],
                   children=[b.obj('Cart', [b.comp('SpriteRenderer', m_Sprite='holders/shop_cart')],
                                   position=(0, -CART_BASKET, 0.05))])]


def cart_spot(b):
    """Where the shopping bag starts: in the cart (tools/scene/mounts.py puts it there)."""
    return CART_X, b.BOARDS + CART_BASKET - BAG_HANG


# ---------------------------------------------------------------- floor 2

def hook_board(b, f):
    x, y = HOOK_BOARD
    board_w, _ = _size(b, 'holders/hook_board')
    hooks = []
    for i, px in enumerate(holders_art.HOOK_PEGS, 1):
        hx = (px - holders_art.HOOK_BOARD_W / 2.0) / 100.0
        preset = _path(f, 'Handbag') + '#Snapper' if i == HANDBAG_HOOK else None
        # the knob's top: what hangs there hangs from it, a hat sits on it
        hooks.append(holder(b, 'Hook%d' % i, (hx, -0.11, -0.05), [HAT, BAG], preset, size=(0.5, 0.6), mid=0.0))
    return [b.obj('HookBoard', [b.comp('SpriteRenderer', m_Sprite='holders/hook_board')], hooks,
                  position=(x, y, Z_WALL))]


def hook_spot(i):
    """World x and floor-local y of hook i's knob."""
    px = holders_art.HOOK_PEGS[i - 1]
    return HOOK_BOARD[0] + (px - holders_art.HOOK_BOARD_W / 2.0) / 100.0, HOOK_BOARD[1] - 0.11


def shelf_slots(b, f, things):
    """Slots on the bedroom shelf for `things` [(name, x, component)], each holding one to start."""
    _, top, _ = b.wall_board_top(f, 'BedroomShelf')
    return [holder(b, 'ShelfSlot%d' % i, (x, top, Z_WALL - 0.1), [HAT, GLASSES], _path(f, name) + '#Snapper',
                   size=(0.62, 0.55), mid=0.27)
            for i, (name, x) in enumerate(things, 1)]


def toy_seat(b, f):
    x, y = SEAT_X, b.BOARDS
    sw, sh = _size(b, 'holders/toy_seat')
    cushion = sh * 0.5
    bunny = thing(b, f, 'Bunny', 'holders/bunny', x, y + cushion, PLUSH, SOUNDS['plush'])
    seat = holder(b, 'ToySeat', (x, y + cushion, Z_STANDING), [PLUSH], _path(f, 'Bunny') + '#Snapper',
                  size=(sw * 0.8, 0.7), mid=0.3,
                  children=[b.obj('Seat', [b.comp('SpriteRenderer', m_Sprite='holders/toy_seat')],
                                  position=(0, -cushion, 0.05))])
    return [seat, bunny]


# ---------------------------------------------------------------- floor 3

def rope_peg(b, f):
    x, y = ROPE_PEG
    return [holder(b, 'RopePeg', (x, y, Z_WALL), [ROPE], _path(f, 'JumpRope') + '#Snapper', kind='JumpRopeHolder',
                   size=(1.2, 0.6), mid=0.2,
                   children=[b.obj('Peg', [b.comp('SpriteRenderer', m_Sprite='holders/rope_peg')], position=(0, 0, 0.05))])]


def rope_spot():
    return ROPE_PEG


# The flag stands on the end of its stick, this far left of the picture's middle.
FLAG_STICK = -0.26


def flag(b, f):
    x, y = FLAG_X, b.BOARDS
    _, stand_h = _size(b, 'holders/flag_stand')
    socket = stand_h * 0.6
    fw, fh = _size(b, 'holders/flag')
    flag_obj = thing(b, f, 'Flag', 'holders/flag', x - FLAG_STICK, y + socket, FLAG, SOUNDS['flag'],
                     snapper='FlagSnapper', bottom=(FLAG_STICK, 0), touch=(fw * 0.9, fh))
    stand = holder(b, 'FlagStand', (x, y + socket, Z_STANDING), [FLAG], _path(f, 'Flag') + '#FlagSnapper',
                   size=(0.8, 0.7), mid=0.2,
                   children=[b.obj('Stand', [b.comp('SpriteRenderer', m_Sprite='holders/flag_stand')],
                                   position=(0, -socket, 0.05))])
    return [stand, flag_obj]


# ---------------------------------------------------------------- where they are

def handbag_spot():
    return hook_spot(HANDBAG_HOOK)


def floor_holders(f, b):
    """The holders of floor f (and the small things only they hold), as prop objects."""
    import mounts
    out = []
    if f == 0:
        out += potato_basket(b, f) + shop_cart(b, f)
    if f == 2:
        out += hook_board(b, f) + toy_seat(b, f) + shelf_slots(b, f, mounts.bedroom_shelf(b, f))
    if f == 3:
        out += rope_peg(b, f) + flag(b, f)
    return out
