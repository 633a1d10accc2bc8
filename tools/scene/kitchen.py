"""The kitchen that cooks (floor 0, x -18..-6.5) and the bedroom's jewellery stand (floor 2). Called by
build_scenes.py for each floor's props.

    floor 0:  the pizza oven over its fire on the boards between the counter and the table, three logs
              in front of the counter; a work table right of the dining table with the dough pile, the
              rolling pin and a bowl of toppings; a wall shelf over the counter with the sweets box, the
              sushi mat and two pieces for it; a wall shelf right of the window with a plate carrying two
              stacked cookies, a potato and the fryer.
    floor 2:  the jewellery stand beside the bed's end, a bracelet and earrings on its two hooks.

Nothing stands under a screen button (see the comment above PROPS in build_scenes.py): the work table's
props start right of x -9.4 and everything else stands high or left of the buttons' columns. Art is
100 px per world unit (assets/art/_make/kitchen.py)."""

KITCHEN_PATH = 'House/Floor0/Props/'

# SoundType values
PICK_HAND, DROP_CLAY, PICK_WOOD, DROP_WOOD = 2, 15, 8, 9
PICK_DOUGH, DROP_DOUGH, PICK_PLASTIC, DROP_PLASTIC = 52, 51, 16, 17
PICK_METAL, DROP_METAL = 25, 24
PICK_GLASS, DROP_GLASS = 4, 5

FOOD_LAYER = 22          # keeps its layer while on a dragged doll
MIN_TOUCH = 0.45         # the least height of a touch box, for small fingers

OVEN_X = -12.95
WORK_TABLE_X = -7.95
WORK_TOP = 1.26          # the work table's top above its feet (its picture): a book lifted off the boards below stays clear of it
SHELF_A = (-17.0, -13.8, 3.35)   # over the counter: x0, x1, top above the floor's bottom
SHELF_B = (-9.95, -7.35, 2.95)   # right of the window, under the hanging pans
SHELF_THICK = 0.1
FRYER_OIL = 0.44         # the oil's surface above the fryer's bottom
PIZZA_REACH = 0.6        # a topping is taken within this of the base's middle (the base's half width)
STAND_X = -8.8           # the jewellery stand: right of the teddy button's column at the entry
HOOK_Y = 0.88            # the stand's hooks above its bottom, and their half spread
HOOK_DX = 0.27


def _ground(b, name, x0, x1, top, tag=None, thick=SHELF_THICK):
    """A flat top that things rest on: a box collider on the ground layer (the art draws the surface)."""
    return b.obj(name, [b.comp('BoxCollider2D', m_Size=[round(x1 - x0, 3), thick])],
                 position=((x0 + x1) / 2, top - thick / 2, 0), layer=b.GROUND_LAYER, tag=tag)


def _box(b, art, trigger=False, scale=1.0):
    w, h = b.world_size('kitchen/' + art)
    w, h = w * scale, h * scale
    touch = max(h, MIN_TOUCH)
    return b.comp('BoxCollider2D', m_Size=[round(w * 0.9, 3), round(touch, 3)],
                  m_Offset=[0, round(h * b.pivot('kitchen/' + art)[1] * -1 + touch / 2, 4)], m_IsTrigger=trigger)


def _bottom(b, art):
    w, h = b.world_size('kitchen/' + art)
    return b.comp('ObjectBottom', m_Center=[0, round(-h * b.pivot('kitchen/' + art)[1], 4), 0], m_Width=round(w * 0.7, 3))


def _particles(name, colour, rate, speed, active=True, emitting=False):
    return {'name': name, 'active': active, 'components': [{
        'type': 'ParticleSystem', 'm_SortingOrder': 60,
        'main': {'duration': 1.0, 'looping': True, 'playOnAwake': emitting,
                 'startLifetime': {'min': 0.4, 'max': 0.8}, 'startSpeed': {'min': speed * 0.5, 'max': speed},
                 'startSize': {'min': 0.05, 'max': 0.1}, 'startColor': {'color': colour}, 'maxParticles': 30,
                 'randomSeed': 11},
        'emission': {'enabled': emitting, 'rateOverTime': rate},
        'shape': {'kind': 2, 'radius': 0.1, 'angle': 30, 'direction': [0, 1, 0]}}]}


def _gravity(b, kind, pick, drop, **extra):
    return b.comp(kind, m_PickSound=pick, m_DropSound=drop, m_Mask=b.GROUND_MASK, **extra)


def _food(b, name, art, x, y, kind='GravityObject', pick=PICK_HAND, drop=DROP_CLAY, tag='Food', comps=(),
          children=(), supply=False, z=0.0, **fields):
    """A food item standing with its bottom at (x, y); a supply item when `supply` (then it sits still in
    its group until taken)."""
    lead = [b.comp('ObjectInstanceCreator', m_CanOrder=False)] if supply else []
    still = dict(m_UseGravity=False, m_CanOrder=False) if supply else {}
    body = [b.comp('SpriteRenderer', m_Sprite='kitchen/' + art), _box(b, art, fields.pop('trigger', False)),
            _bottom(b, art)] + lead + list(comps) + [_gravity(b, kind, pick, drop, **still, **fields)]
    return b.obj(name, body, children, position=(x, y, z), tag=tag, layer=FOOD_LAYER)


# ---------------------------------------------------------------- the pizza oven and its fire

def oven(b):
    base = b.BOARDS
    here = KITCHEN_PATH + 'PizzaOven'
    flames = []
    for i, (dx, s) in enumerate([(-0.2, 0.9), (0.0, 1.2), (0.22, 0.8)]):
        flames.append(b.obj('Flame%d' % i, [
            b.comp('SpriteRenderer', m_Sprite='kitchen/flame', m_SortingOrder=2),
            b.comp('TweenScale', style=2, duration=0.5 + 0.1 * i, method=3, **{'from': [s * 0.8] * 3, 'to': [s] * 3}),
        ], position=(dx, 0, -0.01)))
    return b.obj('PizzaOven', [
        b.comp('SpriteRenderer', m_Sprite='kitchen/oven'),
        b.comp('AudioSource', enabled=False, m_Clip='Kitchen_OvenLoop', m_Loop=True, m_PlayOnAwake=True, m_Volume=0.7),
        b.comp('PicaBake', m_Flames=here + '/Fire#FlameResizer', m_Snapper=here + '/Slot#SnapperHolder',
               m_Particle=here + '/Steam#ParticleSystem'),
    ], [
        # the fire in the firebox: a log thrown at it feeds it
        b.obj('Fire', [b.comp('BoxCollider2D', m_Size=[1.0, 0.7], m_Offset=[0, 0.1], m_IsTrigger=True),
                       b.comp('FlameResizer')], flames, position=(0, 0.42, -0.02)),
        # the baking mouth: a pizza let go in it sits on the sill
        b.obj('Slot', [b.comp('BoxCollider2D', m_Size=[1.0, 0.8], m_Offset=[0, 0.3], m_IsTrigger=True),
                       b.comp('SnapperHolder', m_SnapName='Dough', m_CanOrder=False)], position=(0, 0.98, -0.03)),
        _particles('Steam', '#fffaf1', 12, 0.6),
    ], position=(OVEN_X, base, b.Z_FURNITURE - 1.2))


def logs(b):
    return [_food(b, 'Log%d' % i, 'log', x, b.BOARDS, pick=PICK_WOOD, drop=DROP_WOOD, tag='Log')
            for i, x in enumerate([-14.85, -14.3, -13.75])]


# ---------------------------------------------------------------- dough, pin and toppings

def dough_item(b, name, x, y, z):
    return _food(b, name, 'dough', x, y, pick=PICK_DOUGH, drop=DROP_DOUGH, supply=True, z=z, trigger=True,
                 comps=[b.comp('Dough'), b.comp('Snapper'), b.comp('TweenSpriteColor', enabled=False, duration=0.6,
                                                                   **{'from': '#fffaf1', 'to': '#ffffff'}),
                        b.comp('ObjectColor', m_Color='#e9d3a6'),
                        # raw until the oven has baked it
                        b.comp('CanEatFood', m_Eatable=False)],
                 children=[b.sprite('kitchen/pizza_base', (0, 0), -0.002, obj_name='Pizza', active=False),
                           _particles('Particle_Puff', '#fffaf1', 40, 0.8, active=False, emitting=True)])


def topping_item(b, name, art, x, y, z):
    return _food(b, name, art, x, y, supply=True, z=z,
                 comps=[b.comp('PizzaPart', m_MinDistance=PIZZA_REACH, m_CanOrder=False), b.comp('CanEatFood')])


def work_table(b):
    top = b.STAND + WORK_TOP
    w, _ = b.world_size('kitchen/work_table')
    out = [b.sprite('kitchen/work_table', (WORK_TABLE_X, b.STAND), b.Z_FURNITURE, obj_name='WorkTable'),
           _ground(b, 'WorkTableTop', WORK_TABLE_X - w / 2 + 0.05, WORK_TABLE_X + w / 2 - 0.05, top)]
    out.append(b.obj('DoughPile', [b.comp('ObjectInstanceLimiter', m_MaxCount=3)],
                     [dough_item(b, 'Dough', 0, 0, 0)], position=(-8.75, top, 9.4)))
    out.append(_food(b, 'RollingPin', 'rolling_pin', -7.95, top, kind='RollingPin', pick=PICK_WOOD, drop=DROP_WOOD,
                     tag=None, children=[_particles('Particle', '#fffaf1', 25, 0.5)]))
    out.append(b.obj('Toppings', [b.comp('ObjectInstanceLimiter', m_MaxCount=12)], [
        topping_item(b, 'Tomato', 'tomato', -0.25, 0.0, 0.0),
        topping_item(b, 'Mushroom', 'mushroom', 0.05, 0.0, 0.01),
        topping_item(b, 'Cheese', 'cheese', 0.33, 0.0, 0.02),
    ], position=(-7.25, top + 0.14, 9.4)))
    return out


# ---------------------------------------------------------------- the wall shelves

def shelf(b, name, x0, x1, y):
    w = b.world_size('kitchen/shelf_board')[0]
    return [b.sprite('kitchen/shelf_board', ((x0 + x1) / 2, y - 0.1), b.Z_FURNITURE - 0.5, obj_name=name + 'Board',
                     scale=[round((x1 - x0) / w, 4), 1, 1]),
            _ground(b, name, x0, x1, y)]


def sweets_box(b, x, y):
    return b.obj('SweetsBox', [
        b.comp('SpriteRenderer', m_Sprite='kitchen/sweets_box'),
        b.comp('BoxCollider2D', m_Size=[0.7, 0.7], m_Offset=[0, 0.35]),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=0.6),
        b.comp('SweetsBox', m_CanOrder=False),
    ], [
        b.obj('SweetsReference', [
            b.comp('SpriteRenderer', m_Sprite='kitchen/sweets'),
            b.comp('BoxCollider2D', m_Size=[0.4, MIN_TOUCH], m_Offset=[0, MIN_TOUCH / 2]),
            b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=0.3),
            b.comp('GravityObject', m_PickSound=PICK_HAND, m_DropSound=DROP_PLASTIC, m_Mask=b.GROUND_MASK,
                   m_CanOrder=False),
            b.comp('TweenLocalPosition', duration=0.35, method=1, **{'from': [0, 0.2, -0.02], 'to': [0.5, 0, -0.02]}),
        ], position=(0, 0.2, -0.02), active=False, tag='Food', layer=FOOD_LAYER),
    ], position=(x, y, 0))


def sushi_mat(b, x, y):
    shows = [('Cheese', 'mat_cheese'), ('Shrims', 'mat_shrims'), ('Brocol', 'mat_brocol'), ('Mushroom', 'mat_mushroom')]
    return b.obj('SushiMat', [
        b.comp('SpriteRenderer', m_Sprite='kitchen/sushi_mat'),
        b.comp('BoxCollider2D', m_Size=[1.0, 0.5], m_Offset=[0, 0.25], m_IsTrigger=True),
        b.comp('Rice'),
    ], [b.sprite('kitchen/' + art, (0, 0.1), -0.01, obj_name=child, active=child == 'Cheese') for child, art in shows],
        position=(x, y, 0))


def fryer(b, x, y):
    w, _ = b.world_size('kitchen/fryer')
    return b.obj('Fryer', [
        b.comp('SpriteRenderer', m_Sprite='kitchen/fryer'),
        b.comp('AudioSource', m_Clip='Kitchen_FryerLoop', m_Loop=True, m_PlayOnAwake=True, m_Volume=0.35),
    ], [_ground(b, 'Oil', -w / 2 + 0.12, w / 2 - 0.12, FRYER_OIL, tag='Oil')], position=(x, y, 0))


def plate_with_cookies(b, x, y):
    here = KITCHEN_PATH + 'Plate'
    cookie_w, cookie_h = b.world_size('kitchen/cookie')
    up = round(cookie_h * 0.75, 3)
    tops = lambda: [b.obj('SnapPoint', position=(0, up, -0.01))]
    top = _food(b, 'Cookie (2)', 'cookie', 0, up, kind='PlaceSameObjetOnAnother', trigger=True,
                z=-0.01, children=tops(), m_SnappedBelow=here + '/Cookie (1)#PlaceSameObjetOnAnother')
    first = _food(b, 'Cookie (1)', 'cookie', 0, 0, kind='PlaceSameObjetOnAnother', trigger=True, z=-0.8,
                  children=tops() + [top], m_SnappedTop=here + '/Cookie (1)/Cookie (2)#PlaceSameObjetOnAnother')
    w, h = b.world_size('props/plate')
    return b.obj('Plate', [
        b.comp('SpriteRenderer', m_Sprite='props/plate'),
        b.comp('BoxCollider2D', m_Size=[round(w * 0.9, 3), MIN_TOUCH], m_Offset=[0, round(MIN_TOUCH / 2, 3)]),
        # what is let go over it, up to a hand's breadth above it
        b.comp('BoxCollider2D', m_Size=[round(w, 3), 0.8], m_Offset=[0, 0.4], m_IsTrigger=True),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(w * 0.7, 3)),
        b.comp('Plate', m_PickSound=PICK_GLASS, m_DropSound=DROP_GLASS, m_Mask=b.GROUND_MASK),
    ], [first], position=(x, y, 0))


def shelves(b):
    out = shelf(b, 'ShelfCounter', *SHELF_A) + shelf(b, 'ShelfWindow', *SHELF_B)
    ya, yb = SHELF_A[2], SHELF_B[2]
    out += [sweets_box(b, -16.35, ya), sushi_mat(b, -15.2, ya),
            _food(b, 'Sushi', 'sushi', -14.45, ya), _food(b, 'Shrimp', 'shrimp', -14.05, ya)]
    # the plate at the shelf's left end: nothing on the boards below it is caught falling past it
    out += [plate_with_cookies(b, -9.4, yb),
            _food(b, 'Potato', 'potato', -8.7, yb, kind='PotatoBag', tag='Potatoes', pick=PICK_HAND, drop=DROP_CLAY),
            fryer(b, -7.95, yb)]
    return out


# ---------------------------------------------------------------- the bedroom's jewellery stand

def jewellery_stand(b):
    here = 'House/Floor2/Props/JewelleryStand'
    hooks = []
    for i, (side, piece, art) in enumerate([(-1, 'Bracelet', 'bracelet'), (1, 'Earrings', 'earrings')]):
        hook = 'Hook%d' % i
        item = b.obj(piece, [
            b.comp('SpriteRenderer', m_Sprite='kitchen/' + art),
            b.comp('BoxCollider2D', m_Size=[0.35, MIN_TOUCH]),
            b.comp('ObjectBottom', m_Center=[0, -0.15, 0], m_Width=0.25),
            b.comp('JeweleryMountOnly', m_TargetName='Hook', m_IsUnmountable=True, m_CurrentMount=here + '/' + hook,
                   m_Position=[0, -0.16, -0.02], m_MinDistance=0.8, m_CanOrder=False),
            b.comp('Snapper', m_CanOrder=False),
            b.comp('GravityObject', m_PickSound=PICK_METAL, m_DropSound=DROP_METAL, m_Mask=b.GROUND_MASK,
                   m_UseGravity=False, m_CanOrder=False, m_PickOffset=[0, 0, 0]),
        ], position=(0, -0.16, -0.02), layer=FOOD_LAYER)
        hooks.append(b.obj(hook, [
            b.comp('BoxCollider2D', m_Size=[0.3, 0.3], m_IsTrigger=True),
            b.comp('SnapperHolder', m_CanOrder=False, m_HoldingObject=True, m_SnapObject=here + '/%s/%s#Snapper' % (hook, piece)),
        ], [item], position=(side * HOOK_DX, HOOK_Y, -0.01)))
    return b.obj('JewelleryStand', [b.comp('SpriteRenderer', m_Sprite='kitchen/jewel_stand')], hooks,
                 position=(STAND_X, b.BOARDS, b.Z_FURNITURE - 1.0))


def floor_kitchen(f, b):
    """The kitchen's cooking things on floor f, as prop objects (b: the scene builder module)."""
    if f == 0:
        return [oven(b)] + logs(b) + work_table(b) + shelves(b)
    if f == 2:
        return [jewellery_stand(b)]
    return []


# ---------------------------------------------------------------- the scenario

def scenario_pizza(b):
    """Dough from the pile rolled flat with the pin, a tomato and a mushroom on it, into the oven; three
    logs on the fire and the oven bakes."""
    table = KITCHEN_PATH + 'WorkTable'
    board = {'object': table, 'offset': [-60, 150]}        # where the pizza is made, on the table's left
    steps = b.to_level_select()
    steps += b.tap(b.menu_point('Floor1'))
    steps += [b.until('House', b.HOUSE_SHOWN, True, 3), {'wait': 0.6},
              # half a swipe: the work table stays clear of the elevator buttons on the right
              {'log': 'swipe to the kitchen'},
              {'drag': {'from': {'at': [300, 420]}, 'to': {'at': [760, 420]}}, 'seconds': 0.6},
              b.until(b.CAMERA, 'position.x', None, 3, below=-9), {'wait': 1.5},
              {'log': 'take the dough'},
              {'drag': {'from': {'object': KITCHEN_PATH + 'DoughPile/Dough', 'offset': [0, 12]}, 'to': board},
               'seconds': 0.5}, {'wait': 0.8},
              {'log': 'roll it with the pin'},
              {'drag': {'from': {'object': KITCHEN_PATH + 'RollingPin', 'offset': [0, 10]}, 'to': board},
               'seconds': 0.4, 'hold': True}]
    # to and fro, a move every frame: only frames in which the pin moves count toward the 1.3 s
    for i in range(100):
        steps.append({'touch': 'move', 'object': table, 'offset': [-60 + (20 if i % 2 else -20), 125]})
    steps += [{'touch': 'up'}, {'wait': 0.8},
              {'expectSound': {'clip': 'Bling', 'count': 1}},
              {'log': 'toppings on it'},
              {'drag': {'from': {'object': KITCHEN_PATH + 'Toppings/Tomato', 'offset': [0, 5]},
                        'to': {'object': table, 'offset': [-75, 112]}}, 'seconds': 0.5}, {'wait': 0.6},
              {'drag': {'from': {'object': KITCHEN_PATH + 'Toppings/Mushroom', 'offset': [0, 5]},
                        'to': {'object': table, 'offset': [-45, 110]}}, 'seconds': 0.5}, {'wait': 0.6},
              {'expectSound': {'clip': 'WearClothes', 'count': 2}},
              {'log': 'into the oven'},
              {'drag': {'from': board, 'to': {'object': KITCHEN_PATH + 'PizzaOven/Slot', 'offset': [0, 10]}},
               'seconds': 0.8}, {'wait': 1.0},
              b.expect(KITCHEN_PATH + 'PizzaOven/Slot', 'components.SnapperHolder.m_HoldingObject', True),
              {'log': 'three logs on the fire'}]
    for i in range(3):
        steps += [{'drag': {'from': {'object': KITCHEN_PATH + 'Log%d' % i, 'offset': [0, 8]},
                            'to': {'object': KITCHEN_PATH + 'PizzaOven/Fire', 'offset': [0, 0]}}, 'seconds': 0.4},
                  {'wait': 0.3}]
    steps += [{'wait': 0.5},
              b.expect(KITCHEN_PATH + 'PizzaOven', 'components.PicaBake.m_Emision', True),
              {'log': 'it bakes'}, {'wait': 1.0}]
    return steps


SCENARIOS = [('kitchen_pizza', scenario_pizza)]
