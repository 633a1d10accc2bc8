"""The shop corner of floor 0: the cash machine on the wall (x 7.75), the till with its drawer at the
counter's left end (goods carried left by the checkout belt reach its scanner), price tags on what a child
would buy, and the sign post by the elevator that names the other apps (a tap opens the side banner).
Called by build_scenes.py for floor 0 (fixtures of the room, like the belt) and to dress the props.

Art is 100 px per world unit; displays are TextMesh children "Text" written by the game."""

import adpanels

FLOOR = 0
Z = 9.0                        # with the belt: in front of the furniture, behind everything that moves
ATM_X, ATM_BOTTOM = 7.75, 1.55
TILL_X = 9.35                  # on the counter's left end, over the belt's stopping end
DRAWER_CLOSED, DRAWER_OPEN = [0.02, 0.06, -0.01], [-0.55, 0.06, -0.01]
SIGN_X, SIGN_TOP, SIGN_SCALE = 13.3, 6.75, 0.8
NOTES = ['shop/note_green', 'shop/note_blue', 'shop/note_pink']
PAPER = dict(m_PickSound=2, m_DropSound=6)      # PickHand, DropClothes: a soft paper landing
DISPLAY = '#9ff0b4'                               # the displays' glowing green

# What things cost, by a word of their picture's name; anything else with a price tag costs 1.99.
PRICES = [('apple', 0.5), ('pear', 0.6), ('banana', 0.4), ('roll', 0.3), ('cup', 1.2), ('book', 4.5),
          ('teddy', 9.99), ('car', 3.25), ('ball', 2.0), ('block', 0.75), ('bottle', 1.1), ('vase', 6.0)]


def price_of(sprite_name):
    for word, price in PRICES:
        if word in sprite_name:
            return price
    return None


def text(b, name, size, pos, anchor=4):
    return b.obj(name, [b.comp('SpriteRenderer', m_SortingOrder=5),
                        b.comp('TextMesh', m_Text='', m_FontSize=size, m_CharacterSize=1.0, m_Anchor=anchor,
                               m_FontStyle=1, m_Color=DISPLAY)], position=pos)


def note_template(b):
    w, h = b.world_size(NOTES[0])
    comps = [b.comp('SpriteRenderer', m_Sprite=NOTES[0]),
             b.comp('BoxCollider2D', m_Size=[round(w, 3), round(max(h, 0.45), 3)]),
             b.comp('ObjectBottom', m_Center=[0, round(-h / 2, 3), 0], m_Width=round(w * 0.8, 3)),
             b.comp('GravityObject', m_Mask=b.GROUND_MASK, **PAPER)]
    if 'MoneyMountOnly' in b.REGISTERED:
        comps.append(b.comp('MoneyMountOnly', m_Sprites=NOTES, m_AvailableTags=['Money'],
                            m_Position=[0.06, 0.03, -0.002], m_Rotation=[0, 0, 8], m_MinDistance=1.0))
    return b.obj('Money', comps, position=(0, -0.78, -0.05), active=False, tag='Money')


def atm(b):
    w, h = b.world_size('shop/atm')
    return b.obj('ATM', [
        b.comp('SpriteRenderer', m_Sprite='shop/atm'),
        b.comp('BoxCollider2D', m_Size=[round(w, 3), round(h, 3)]),
        b.comp('ATM', m_CanOrder=False, m_Sound=64),
    ], [text(b, 'Text', 35, (0, 0.35, -0.01)), note_template(b)],
        position=(ATM_X, ATM_BOTTOM + h / 2, Z))


def till(b):
    w, h = b.world_size('shop/till')
    dw, dh = b.world_size('shop/till_drawer')
    drawer = b.obj('Drawer', [
        b.comp('SpriteRenderer', m_Sprite='shop/till_drawer'),
        b.comp('BoxCollider2D', m_Size=[round(dw, 3), 0.45], m_Offset=[0, round(dh / 2, 3)], m_IsTrigger=True),
        b.comp('CashDrawer', m_CanOrder=False),
        b.comp('TweenLocalPosition', enabled=False, duration=0.3, method=3,
               **{'from': DRAWER_CLOSED, 'to': DRAWER_OPEN}),
    ], [b.obj('Reference', position=(0, round(dh + 0.02, 3), -0.005))], position=tuple(DRAWER_CLOSED))
    scanner_w = 0.55
    return b.obj('Till', [
        b.comp('SpriteRenderer', m_Sprite='shop/till'),
        # the scanner: the glass at the till's right side, where the belt brings the goods
        # (tall: what a finger holds over it hangs a little above the fingertip)
        b.comp('BoxCollider2D', m_Size=[scanner_w, 1.2], m_Offset=[round(w / 2 + scanner_w / 2 - 0.1, 3), 0.6],
               m_IsTrigger=True),
        b.comp('BoxCollider2D', m_Size=[round(w, 3), round(h, 3)], m_Offset=[0, round(h / 2, 3)]),
        b.comp('Cash', m_CanOrder=False, m_CashDrawer='House/Floor0/Till/Drawer#CashDrawer'),
    ], [
        drawer,
        text(b, 'Text', 18, (0, round(h - 0.17, 3), -0.01)),
        b.obj('Light', [b.comp('SpriteRenderer', m_Sprite='shop/scan_flash', m_SortingOrder=6),
                        b.comp('TweenScale', enabled=False, duration=0.35, method=2,
                               **{'from': [0.4, 0.4, 1], 'to': [1.3, 1.3, 1]})],
              position=(round(w / 2 + 0.15, 3), 0.45, -0.02), active=False),
    ], position=(TILL_X, b.top_of(FLOOR, 5), Z - 0.1))


def sign_post(b):
    """Hangs from the ceiling by the elevator; its signs are made from the side banner's cards."""
    sw, sh = b.world_size('shop/sign_board')
    sign = b.obj('SignReference', [b.comp('SpriteRenderer', m_Sprite='shop/sign_board')], [
        b.obj('Icon', [b.comp('SpriteRenderer', m_Sprite='shop/icon_blank', m_SortingOrder=1)], position=(-0.45, 0, -0.01),
              scale=[0.9, 0.9, 1]),
        b.obj('AppName', [b.comp('SpriteRenderer', m_SortingOrder=2),
                          b.comp('TextMesh', m_Text='', m_FontSize=14, m_CharacterSize=1.0, m_Anchor=3,
                                 m_FontStyle=1, m_Color='#5b4636')], position=(-0.16, 0, -0.02)),
    ], active=False)
    return b.obj('SignPost', [
        b.comp('BoxCollider2D', enabled=False, m_Size=[1.5, 0.8]),
        b.comp('SideBannerButton', m_Banner=adpanels.BANNER + '#SideBanner',
               m_SignReference='House/Floor0/SignPost/SignReference'),
        b.comp('ShowAdBanner', m_Banner=adpanels.BANNER + '#SideBanner', m_CanOrder=False),
    ], [
        b.obj('Background', [b.comp('SpriteRenderer', m_Sprite='shop/sign_post')], position=(0.6, 0.4, 0.05),
              active=False),
        sign,
        # the view keeps its height on the floor: only its x goes to the post
        b.obj('TargetCamera', position=(0, b.CAMERA_SIZE - SIGN_TOP + 0.4, 0)),
    ], position=(SIGN_X, SIGN_TOP - 0.4, Z), scale=[SIGN_SCALE, SIGN_SCALE, 1])


def floor_shop(f, b):
    """The shop's fixtures on floor f (b: the scene builder module)."""
    if f != FLOOR:
        return []
    parts = [atm(b), till(b)]
    if 'SideBannerButton' in b.REGISTERED and 'ShowAdBanner' in b.REGISTERED:
        parts.append(sign_post(b))
    return parts


def dress_props(props, b):
    """Price tags on the props a child could buy, wherever they are in the house (a prop is a scene
    object dict; supply groups and other containers are searched too)."""
    def visit(o):
        comps = o.get('components', [])
        sprite = next((c.get('m_Sprite', '') for c in comps if c.get('type') == 'SpriteRenderer'), '')
        movable = any(c.get('type') in ('GravityObject', 'InertableObject', 'MountRefactor', 'AngleDependingOnGround')
                      for c in comps)
        price = price_of(sprite) if movable else None
        if price is not None and not any(c.get('type') == 'PriceObject' for c in comps):
            comps.append(b.comp('PriceObject', m_Price=price))
        for ch in o.get('children', []):
            visit(ch)
    for p in props:
        visit(p)
    return props


# ---------------------------------------------------------------- the scenario

def scenario_pay_at_the_till(b):
    """Floor 0 from the right: the cash machine counts its stars and pays a note that flutters down; a book
    held over the till's scanner shows its price with a flash and a beep; the till's drawer opens and the
    note let go over it goes in."""
    till = 'House/Floor0/Till'
    drawer = till + '/Drawer'
    note = 'House/Floor0/Note 1'
    book = 'House/Floor0/Props/BookBlue'
    cam_x, cam_y = 6, b.camera_height(FLOOR)
    w, h = b.world_size('shop/atm')
    atm_point = b.world_to_screen(ATM_X, ATM_BOTTOM + h * 0.6, cam_x, cam_y)
    till_point = b.world_to_screen(TILL_X, b.top_of(FLOOR, 5) + 0.45, cam_x, cam_y)
    steps = b.to_level_select()
    steps += b.enter_floor('Floor1a', FLOOR, True, 'level select: floor 0, right')
    steps += b.tap(atm_point, 'the cash machine') + [
        b.until('House/Floor0/ATM/Text', 'components.TextMesh.m_Text', '****', 1),
        b.until(note, 'activeInHierarchy', True, 3, mayBeMissing=True),
        b.until(note, 'components.GravityObject.m_IsFalling', False, 3),
        b.until('House/Floor0/ATM', 'components.ATM.isPlaying', False, 2),
        b.expect('House/Floor0/ATM', 'components.ATM.moneyMade', 1),
        {'log': 'hold the book over the scanner'},
        {'drag': {'from': {'object': book, 'offset': [0, 25]}, 'to': {'object': till, 'offset': [62, 40]}}, 'seconds': 0.8,
         'hold': True},
        b.until(till + '/Text', 'components.TextMesh.m_Text', '4.50', 1),
        b.expect(till + '/Light', 'active', True),
        {'expectSound': {'clip': 'CashBeep', 'count': 1}},
        {'touch': 'move', 'object': till, 'offset': [-200, 40]},
        {'touch': 'up', 'object': till, 'offset': [-200, 40]}, {'wait': 1.5}]
    steps += b.tap(till_point, 'open the drawer') + [
        b.until(till, 'components.Cash.m_IsOpened', True, 1), {'wait': 0.5},
        {'log': 'the note into the drawer'},
        {'drag': {'from': {'object': note}, 'to': {'object': drawer, 'offset': [0, 12]}}, 'seconds': 0.8},
        b.until(drawer, 'components.CashDrawer.m_Notes.length', 1, 2),
        {'expectLog': {'contains': 'ATM', 'count': 0}}]
    return steps


SCENARIOS = [('shop_pay_at_the_till', scenario_pay_at_the_till)]
