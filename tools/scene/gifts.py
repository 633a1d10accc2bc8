"""The gift alcove of floor 3: the gift machine over the furniture picture 'gift_machine' (x 9.5) with
the belt its gifts ride out on to the left, a wall shelf above the elevator buttons' corner with the
shopping bag and a teddy, and the recycling bin on the boards beside the pot plant. Called by
build_scenes.py for each floor's props; the scenario wraps the teddy and unwraps it.

The right-hand corner buttons cover x 9.4..11.9 up to 2.6 above the floor's bottom (camera at x 6):
nothing starts there. The shelf is above them, the belt and its gifts left of them. Art is
assets/art/_make/giftmachine.py, 100 px per world unit."""

FLOOR = 3
ALCOVE = 'House/Floor%d/Props/' % FLOOR    # what is played with
FIXED = 'House/Floor%d/' % FLOOR            # the machine and the shelf stand with the floor
MASHINE_X = 9.5               # the furniture picture's centre
MASHINE_Y = 2.9               # the machine's origin: the middle of its dome, where things are let go
MASHINE_Z = 9.0               # in front of its picture (furniture is at 10), behind every prop
OPENING = (2.2, 1.7, 0.15)    # the take area over the dome: width, height, y offset from the origin (well above the belt)
WRAP_AT = -1.3                # the wrapping point inside the body, below the origin
CRANK_AT = (-0.36, -1.08)     # over the picture's own crank
BELT_RIGHT = 9.46             # the belt runs from under the chute to the left
BELT_TOP = 0.44               # the belt picture's top above its bottom
CHUTE_RIGHT = 0.5             # the chute's floor reaches this far right of the machine's x
GIFT_END = -1.0               # where a gift's ride ends, from the machine's x
GIFT_SHIFTS = [[0, 0, 0], [0.22, 0, -0.01], [-0.2, 0, -0.02]]   # successive gifts stand apart
RIDE_SECONDS = 1.2
PALETTE = ['#ef6f6c', '#f7b267', '#7fb3d5', '#8fd19e', '#b39ddb', '#f6c85f']
RIGHT_HAND = 5                # MountType: a doll holds a gift up in one hand
DOLL_SCALE = 3.92
KEEP_LAYER = 22

SHELF = (10.45, 12.15, 3.02)  # wall shelf: x from, x to, top above the floor's bottom (its brackets clear the Up button)
BAG_X = 11.65
TEDDY_X = 10.95
BIN_X = 13.5
GIFT_SOUNDS = (16, 17)        # PickPlastic, DropPlastic
BAG_SOUNDS = (76, 6)          # ClothesPick, DropClothes


def _sprite(b, name, position, z, **kw):
    return b.sprite('giftmachine/' + name, position, z, **kw)


def gift_template(b):
    """The inactive template the machine clones for every gift: a box with its ribbon (first child) and
    the burst's sparkle, riding from the chute to the belt's end."""
    w, h = b.world_size('giftmachine/gift_box')
    y = round(BELT_TOP + b.BOARDS - MASHINE_Y, 4)
    start, end = [-0.05, y, -0.05], [GIFT_END, y, -0.05]
    on_doll = round(1 / DOLL_SCALE, 4)
    return b.obj('GiftBox', [
        b.comp('SpriteRenderer', m_Sprite='giftmachine/gift_box'),
        b.comp('BoxCollider2D', m_Size=[round(w * 0.9, 3), round(h * 0.95, 3)], m_Offset=[0, round(h / 2, 3)]),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(w * 0.7, 3)),
        # the mount first: a gift let go on a doll's hand is held up before the tap is looked at
        b.comp('ArmsUpMount', m_Type=RIGHT_HAND, m_Position=[0, 0, 0.05], m_Scale=[on_doll, on_doll, 1],
               m_PickSound=GIFT_SOUNDS[0], m_DropSound=GIFT_SOUNDS[1], m_Mask=b.GROUND_MASK),
        b.comp('GiftBox', m_BoxColors=PALETTE),
        b.comp('TweenLocalPosition', enabled=False, duration=RIDE_SECONDS, method=3, **{'from': start, 'to': end}),
    ], [
        b.sprite('giftmachine/gift_ribbon', (0, 0), -0.001, obj_name='Ribbon'),
        {'prefab': 'Particle_GiftOpen', 'name': 'Particle_flow', 'active': False},
    ], position=start, active=False, layer=KEEP_LAYER)


def mashine(b):
    path = FIXED + 'GiftMashine'
    ow, oh, oy = OPENING
    belt_w = b.world_size('giftmachine/belt')[0]
    belt_x = round(BELT_RIGHT - belt_w / 2 - MASHINE_X, 4)
    belt_y = round(b.BOARDS - MASHINE_Y, 4)
    top = BELT_TOP + b.BOARDS
    rollers = [_sprite(b, 'roller', (belt_x + dx, belt_y + BELT_TOP - 0.08), -0.01, obj_name='Roller%d' % i,
                       components=[b.comp('RotatingElement', enabled=False, m_Speed=-360)])
               for i, dx in enumerate((-belt_w / 2 + 0.12, belt_w / 2 - 0.12))]
    return b.obj('GiftMashine', [
        b.comp('BoxCollider2D', m_Size=[ow, oh], m_Offset=[0, oy], m_IsTrigger=True),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=ow),
        b.comp('Animator', m_Controller='giftmachine/machine'),
        b.comp('GiftMashine', m_CanOrder=False, m_Offsets=GIFT_SHIFTS),
    ], [
        b.obj('MovePosition', position=(0, WRAP_AT, 0)),
        _sprite(b, 'crank', CRANK_AT, -0.02, obj_name='Crank'),
        _sprite(b, 'belt', (belt_x, belt_y), 0.03, obj_name='Track',
                components=[b.comp('MaterialOffsetAnimation', enabled=False, m_XSpeed=-0.5)]),
        # the belt and, under the chute, the chute's floor: a gift starts its ride in there
        b.ground(path, 'BeltGround', round(BELT_RIGHT - belt_w - MASHINE_X + 0.04, 4), CHUTE_RIGHT,
                 round(top - b.GROUND_BAND - MASHINE_Y, 4), round(top - MASHINE_Y, 4)),
        gift_template(b),
    ] + rollers, position=(MASHINE_X, MASHINE_Y, MASHINE_Z))


def shelf(b):
    x0, x1, top = SHELF
    path = FIXED + 'GiftShelf'
    mid = (x0 + x1) / 2
    return b.obj('GiftShelf', [b.comp('SpriteRenderer', m_Sprite='giftmachine/shelf')], [
        b.ground(path, 'Ground', x0 - mid, x1 - mid, -b.GROUND_BAND, 0),
    ], position=(mid, top, b.Z_FURNITURE - 0.5))


def bag(b):
    w, h = b.world_size('giftmachine/bag_front')
    _, _, top = SHELF
    return b.obj('GiftBag', [
        b.comp('SpriteRenderer', m_Sprite='giftmachine/bag_front'),
        b.comp('BoxCollider2D', m_Size=[round(w * 0.9, 3), round(h * 0.9, 3)], m_Offset=[0, round(h * 0.45, 3)]),
        # the opening: what is let go over the bag's top half
        b.comp('BoxCollider2D', m_Size=[round(w * 1.1, 3), round(h * 0.9, 3)], m_Offset=[0, round(h * 0.7, 3)],
               m_IsTrigger=True),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(w * 0.8, 3)),
        b.comp('GiftBag', m_PickSound=BAG_SOUNDS[0], m_DropSound=BAG_SOUNDS[1], m_Mask=b.GROUND_MASK,
               m_FullSprite='giftmachine/bag_front_full', m_FullSpriteBackground='giftmachine/bag_back_full'),
    ], [
        b.sprite('giftmachine/bag_back', (0, 0), 0.02, obj_name='Background'),
        b.obj('MovePosition', position=(0, round(h * 0.45, 3), 0.01)),
    ], position=(BAG_X, top, 0))


def recycling_bin(b):
    w, h = b.world_size('giftmachine/bin')
    return b.obj('RecyclingBin', [
        b.comp('SpriteRenderer', m_Sprite='giftmachine/bin'),
        b.comp('BoxCollider2D', m_Size=[round(w * 1.2, 3), round(h * 1.1, 3)], m_Offset=[0, round(h * 0.6, 3)],
               m_IsTrigger=True),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(w * 0.8, 3)),
        b.comp('RecyclingBin'),
        # the bounce when something goes in
        b.comp('TweenScale', enabled=False, duration=0.3, method=5, **{'from': [1.12, 0.9, 1], 'to': [1, 1, 1]}),
    ], [
        b.obj('MovePosition', position=(0, round(h + 0.35, 3), -0.05)),
        b.obj('MovePosition2', position=(0, round(h * 0.5, 3), 0.05)),
    ], position=(BIN_X, b.BOARDS, 0))


def teddy(b):
    _, _, top = SHELF
    return b.prop('GiftTeddy', 'teddy', 'teddy_lying', TEDDY_X, top)


def floor_gifts(f, b):
    """The gift alcove's things to play with on floor f (b: the scene builder module)."""
    return [bag(b), teddy(b), recycling_bin(b)] if f == FLOOR else []


def floor_fixtures(f, b):
    """What stands with floor f in the alcove: the machine and the wall shelf."""
    return [mashine(b), shelf(b)] if f == FLOOR else []


# ---------------------------------------------------------------- the machine's animation

def controller():
    """The machine's controller: at rest, and the crank's turn on the trigger "Play"."""
    return {
        'parameters': [{'name': 'Play', 'type': 'trigger'}],
        'layers': [{'name': 'Base', 'defaultState': 'Idle', 'states': [
            {'name': 'Idle', 'clip': 'giftmachine/idle'}, {'name': 'Play', 'clip': 'giftmachine/crank'}],
            'transitions': [
                {'from': 'Idle', 'to': 'Play', 'conditions': [{'parameter': 'Play', 'mode': 'If'}]},
                {'from': 'Play', 'to': 'Idle', 'hasExitTime': True, 'exitTime': 1, 'duration': 0}]}],
    }


def clips():
    turn = [[0, 0], [0.4, -180], [0.8, -360]]
    return {
        'idle': {'length': 1, 'loop': True, 'curves': [{'path': 'Crank', 'property': 'localEulerAngles.z', 'keys': [[0, 0]]}]},
        'crank': {'length': 0.8, 'loop': False, 'curves': [
            {'path': 'Crank', 'property': 'localEulerAngles.z', 'keys': turn},
            {'path': 'Crank', 'property': 'localScale.x', 'keys': [[0, 1], [0.4, 1.12], [0.8, 1]]},
            {'path': 'Crank', 'property': 'localScale.y', 'keys': [[0, 1], [0.4, 1.12], [0.8, 1]]}]},
    }


def write_animations(b):
    b.write('assets/animations/giftmachine/machine.controller.json', controller())
    for name, c in clips().items():
        b.write('assets/animations/giftmachine/%s.json' % name, c)


# ---------------------------------------------------------------- the scenario

MASHINE = FIXED + 'GiftMashine'
GIFT = MASHINE + '/Gift'
TEDDY = ALCOVE + 'GiftTeddy'
TEDDY_IN_GIFT = GIFT + '/GiftTeddy'
TEDDY_OUT = 'House/Floor%d/GiftTeddy' % FLOOR
TEDDY_KIND = 'AngleDependingOnGround'


def scenario_wrap_teddy(b):
    """Floor 3: the teddy from the wall shelf is let go over the gift machine, shrinks into it and comes
    out wrapped in a gift on the belt; a tap on the gift bursts it and the teddy falls out where the
    gift stood, at its own size."""
    steps = b.to_level_select()
    steps += b.enter_floor('Floor4', FLOOR, False, 'level select: floor 3')
    steps += [{'log': 'swipe to the gift alcove'}, b.SWIPE_LEFT, {'wait': 0.5}, b.SWIPE_LEFT,
              b.until(b.CAMERA, 'position.x', None, 3, above=10), {'wait': 0.8},
              {'log': 'the teddy onto the machine'},
              {'drag': {'from': {'object': TEDDY, 'offset': [0, 20]}, 'to': {'object': MASHINE, 'offset': [0, 30]}},
               'seconds': 0.8},
              b.until(TEDDY_IN_GIFT, 'active', False, 3, mayBeMissing=True),
              b.expect(TEDDY_IN_GIFT, 'active', False),
              b.expect(MASHINE, 'components.GiftMashine.m_Counter', 1),
              {'wait': 1.5},
              b.expect(GIFT, 'components.TweenLocalPosition.enabled', False),
              {'log': 'tap the gift'},
              {'touch': 'down', 'object': GIFT, 'offset': [0, 20]}, {'frames': 3}, {'touch': 'up'},
              b.until(TEDDY_OUT, 'active', True, 3, mayBeMissing=True),
              b.until(TEDDY_OUT, 'components.%s.m_IsFalling' % TEDDY_KIND, False, 3),
              # it falls out where the gift stood: on the belt
              b.expect(TEDDY_OUT, 'position.y', b.floor_y(FLOOR) + b.BOARDS + BELT_TOP, tolerance=0.05),
              b.expect(TEDDY_OUT, 'scale.x', 1, tolerance=0.001),
              b.expect(TEDDY_OUT, 'components.%s.m_CanInteract' % TEDDY_KIND, True),
              b.expect(TEDDY_OUT, 'components.%s.m_PFloor' % TEDDY_KIND, FLOOR)]
    return steps


SCENARIOS = [('gifts_wrap_teddy', scenario_wrap_teddy)]


def screenshot_steps(b, f, shots):
    """The gift alcove with a gift on the belt (on the way through floor 3)."""
    if f != FLOOR:
        return []
    # two swipes and a slow push, to the alcove's middle
    push = {'drag': {'from': {'at': [900, 420]}, 'to': {'at': [480, 420]}}, 'seconds': 1.2}
    return [b.SWIPE_LEFT, {'wait': 0.5}, b.SWIPE_LEFT, {'wait': 1.0}, push, {'wait': 1.5},
            {'drag': {'from': {'object': TEDDY, 'offset': [0, 20]}, 'to': {'object': MASHINE, 'offset': [0, 30]}},
             'seconds': 0.8}, {'wait': 3.5}, {'screenshot': shots + 'floor3_gifts.png'}]
