"""The endless supplies, where a child looks for them: a fruit bowl on the kitchen table, a bread
basket and a stack of cups on the kitchen counter (floor 0), a toy box on the play room's boards
(floor 3). Called by build_scenes.py for each floor's props.

Each supply group is one object carrying the ObjectInstanceLimiter, with its back picture, the supply
items and its front rim as children: an item is an ObjectInstanceCreator (first, so that the copy is
made before the press lifts the item) next to the component that carries what is taken. Items sit
still in their group (no gravity, no depth ordering) at the group's depth; a taken one falls and is
put in depth like any prop. Art is 100 px per world unit."""

DOLL_SCALE = 3.92
ON_DOLL = round(1 / DOLL_SCALE, 4)
RIGHT_HAND = 5                 # MountType: one-handed things a doll holds
IN_FRONT = -0.05               # rig units in front of the hand
KEEP_LAYER = 22                # keeps its layer while on a dragged doll
MIN_TOUCH = 0.45               # world units: the least height of a touch box, for small fingers
SOUNDS = {                     # SoundType values: (pick, drop)
    'fruit': (2, 15),          # PickHand, DropClay
    'bread': (52, 51),         # PickDough, DropDough
    'cup': (4, 5),             # PickGlass, DropGlass
    'toy': (16, 17),           # PickPlastic, DropPlastic
}
COLOURS = {'apple': '#ef6f6c', 'pear': '#b5d07c', 'banana': '#f6c85f', 'roll': '#dc9c5d'}
BEHIND, AHEAD = 0.05, -0.05    # depth of a group's back and front pictures around its items
STEP = 0.01                    # items of one group one after another in depth, so a touch picks one

# (group, floor, furniture index or None for the boards, x, back/front art, items)
# an item: (name, art, kind, local x, local y of its bottom, tilt in degrees)
GROUPS = [
    ('FruitBowl', 0, 1, -10.45, 'fruit_bowl', [
        ('Banana', 'banana', 'fruit', -0.3, 0.31, -8),
        ('Apple', 'apple', 'fruit', -0.03, 0.22, 0),
        ('Pear', 'pear', 'fruit', 0.22, 0.2, 6),
        ('Apple2', 'apple', 'fruit', 0.43, 0.27, 10),
    ]),
    ('BreadBasket', 0, 0, -14.4, 'bread_basket', [
        ('Roll', 'roll', 'bread', -0.27, 0.27, -10),
        ('Roll2', 'roll', 'bread', 0.27, 0.27, 9),
        ('Roll3', 'roll', 'bread', 0.0, 0.33, 0),
    ]),
    ('CupStack', 0, 0, -15.5, None, [
        ('Cup', 'cup', 'cup', 0, 0, 0),
        ('Cup2', 'cup', 'cup', 0, 0.12, 0),
        ('Cup3', 'cup', 'cup', 0, 0.24, 0),
    ]),
    ('ToyBox', 3, None, -14.3, 'toy_box', [
        ('Ball', 'toy_ball', 'ball', -0.42, 0.64, 0),
        ('Boat', 'toy_boat', 'toy', 0.02, 0.58, 12),
        ('Star', 'toy_star', 'toy', 0.43, 0.62, -15),
    ]),
]
GROUP_DEPTH = 9.4              # with the things standing on the furniture, in front of it
HANDLE_AT = (0.19, 0.2)        # a cup's handle on its right side, from its bottom centre


def _carrier(b, kind):
    pick, drop = SOUNDS['toy' if kind == 'ball' else kind]
    common = dict(m_PickSound=pick, m_DropSound=drop, m_Mask=b.GROUND_MASK, m_UseGravity=False, m_CanOrder=False)
    if kind == 'ball':
        return [b.comp('AudioSource', m_Clip='Prop_RollingLoop', m_Loop=True, m_PlayOnAwake=False, m_Volume=0.8),
                b.comp('InertableObject', m_CanSlide=True, **common)]
    if kind == 'toy':
        return [b.comp('GravityObject', **common)]
    # food and cups go into a doll's hand
    return [b.comp('MountRefactor', m_Type=RIGHT_HAND, m_Position=[0, 0, IN_FRONT], m_Scale=[ON_DOLL, ON_DOLL, 1],
                   **common)]


def item(b, name, art, kind, x, y, tilt, depth):
    w, h = b.world_size('supplies/' + art)
    touch = max(h, MIN_TOUCH)
    comps = [
        b.comp('SpriteRenderer', m_Sprite='supplies/' + art),
        b.comp('BoxCollider2D', m_Size=[round(w * 0.9, 3), round(touch, 3)], m_Offset=[0, round(touch / 2, 4)]),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(w * 0.7, 3)),
        b.comp('ExpandedInstance' if kind == 'cup' else 'ObjectInstanceCreator', m_CanOrder=False,
               m_ResetRotation=tilt != 0),
    ] + _carrier(b, kind)
    if art in COLOURS:
        comps.append(b.comp('ObjectColor', m_Color=COLOURS[art]))
    if kind in ('fruit', 'bread'):
        comps.append(b.comp('CanEatFood'))
    children = []
    if kind == 'cup':
        # nested in the stack its handle is hidden; a cup taken from it shows it
        children.append(b.obj('Handle', [b.comp('SpriteRenderer', m_Sprite='supplies/cup_handle')],
                              position=(HANDLE_AT[0], HANDLE_AT[1], 0.001), active=False))
    tag = {'fruit': 'Fruit', 'bread': 'Food'}.get(kind)
    layer = KEEP_LAYER if kind in ('fruit', 'bread', 'cup') else None
    return b.obj(name, comps, children, position=(x, y, depth), rotation=[0, 0, tilt] if tilt else None,
                 tag=tag, layer=layer)


def group(b, f, entry):
    name, _, on, x, art, items = entry
    y = b.BOARDS if on is None else b.top_of(f, on)
    children = []
    if art:
        children.append(b.sprite('supplies/%s_back' % art, (0, 0), BEHIND, obj_name='Back'))
    # a stack goes up and back, a heap lies side by side: each item a little behind the one before
    children += [item(b, n, a, k, ix, iy, t, STEP * i) for i, (n, a, k, ix, iy, t) in enumerate(items)]
    if art:
        children.append(b.sprite('supplies/%s_front' % art, (0, 0), AHEAD, obj_name='Front'))
    return b.obj(name, [b.comp('ObjectInstanceLimiter')], children, position=(x, y, GROUP_DEPTH))


def floor_supplies(f, b):
    """The supply groups on floor f, as prop objects (b: the scene builder module)."""
    return [group(b, f, entry) for entry in GROUPS if entry[1] == f]


# ---------------------------------------------------------------- the scenario

KITCHEN = 'House/Floor0/Props/'
BOWL = KITCHEN + 'FruitBowl'
TAKES = ['Apple', 'Pear', 'Banana', 'Apple2'] * 3     # twelve: two more than the bowl keeps
LIMIT = 10


def scenario_fruit_bowl(b):
    """Fruit taken from the bowl on the kitchen table again and again: the bowl never runs out, and no
    more than ten taken fruits are ever kept; the eleventh and the twelfth take the oldest away."""
    limiter = 'components.ObjectInstanceLimiter.m_FruitList.length'
    steps = b.to_level_select()
    steps += b.tap(b.menu_point('Floor1'))
    steps += [b.until('House', b.HOUSE_SHOWN, True, 3), {'wait': 0.6},
              {'log': 'swipe to the kitchen'}, b.SWIPE_RIGHT,
              b.until(b.CAMERA, 'position.x', None, 3, below=-11), {'wait': 0.5}]
    for i, fruit in enumerate(TAKES):
        path = BOWL + '/' + fruit
        # let go in front of the table, each a little further along the boards
        steps += [{'log': 'take %s (%d)' % (fruit, i + 1)},
                  {'drag': {'from': {'object': path, 'offset': [0, 12]},
                            'to': {'object': BOWL, 'offset': [-330 + 45 * i, -90]}}, 'seconds': 0.4},
                  {'wait': 0.6},
                  b.expect(path, 'components.ObjectInstanceCreator.m_Dublicated', False),
                  b.expect(BOWL, limiter, min(i + 1, LIMIT))]
    steps += [b.expect(BOWL + '/Apple', 'components.MountRefactor.m_UseGravity', False),
              {'expectLog': {'contains': 'ObjectInstanceLimiter', 'count': 0}}]
    return steps


STACK = KITCHEN + 'CupStack'
OTTO = 'House/Floor0/Otto'
OTTO_HAND = OTTO + '/Body1/Spine1/Spine2/Spine3/RightArm1 1/RightArm2 1/RightArm3 1'
OTTO_AT = -11.0                # world x: Otto brought to the kitchen, in reach of the cup stack


def scenario_cups(b):
    """Twelve cups from the stack on the kitchen counter: the first is put into Otto's hand, the other
    eleven let go on the boards. Only ten taken cups are kept: the eleventh and the twelfth take the
    oldest cups on the boards away, never the one in Otto's hand."""
    limiter = 'components.ObjectInstanceLimiter.m_FruitList'
    held = OTTO_HAND + '/Cup'
    steps = b.to_level_select()
    steps += b.enter_floor('Floor1', 0, False, 'level select: floor 0, left')
    steps += [{'log': 'Otto to the kitchen'},
              {'drag': {'from': {'object': OTTO, 'offset': [0, 150]},
                        'to': {'at': b.world_to_screen(OTTO_AT, b.BOARDS + 1.6, -6, b.camera_height(0))}},
                        'seconds': 0.8},
              b.until(OTTO, 'components.Character.m_IsFalling', False, 3), {'wait': 0.5},
              {'log': 'swipe to the kitchen'}, b.SWIPE_RIGHT,
              b.until(b.CAMERA, 'position.x', None, 3, below=-11), {'wait': 1.0},
              {'log': "the first cup into Otto's hand"},
              {'drag': {'from': {'object': STACK + '/Cup', 'offset': [0, 12]},
                        'to': {'object': OTTO_HAND, 'offset': [0, -round(b.PICK_LIFT * b.PX_PER_UNIT, 1)]}},
               'seconds': 0.8, 'hold': True},
              {'frames': 10}, {'touch': 'up'},
              b.until(held, 'components.MountRefactor.m_IsMounted', True, 2, mayBeMissing=True),
              {'wait': 0.5}]
    for i in range(1, 12):
        steps += [{'log': 'cup %d to the boards' % (i + 1)},
                  {'drag': {'from': {'object': STACK + '/Cup', 'offset': [0, 12]},
                            'to': {'object': STACK, 'offset': [-160 + 35 * i, -90]}}, 'seconds': 0.4},
                  {'wait': 0.6},
                  b.expect(STACK, limiter + '.length', min(i + 1, LIMIT))]
    # the kept ten, oldest first: the cup in the hand, then the nine newest on the boards
    steps += [b.expect(STACK, limiter, [held] + [STACK + '/Cup'] * (LIMIT - 1)),
              b.expect(held, 'components.MountRefactor.m_IsMounted', True),
              {'expectLog': {'contains': 'ObjectInstanceLimiter', 'count': 0}}]
    return steps


SCENARIOS = [('supplies_fruit_bowl', scenario_fruit_bowl), ('supplies_twelve_cups', scenario_cups)]


def screenshot_steps(b, f, shots):
    """The play room's end of floor 3 with the toy box (the kitchen shot already shows the others)."""
    if f != 3:
        return []
    # half a swipe: the camera stops short of the floor's end
    half = {'drag': {'from': {'at': [300, 420]}, 'to': {'at': [780, 420]}}, 'seconds': 0.6}
    return [half, {'wait': 1.5}, {'screenshot': shots + 'floor3_toys.png'}]
