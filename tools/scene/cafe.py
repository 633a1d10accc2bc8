"""The cafe's machines along its back wall (floor 0): the drinks machine by the door to the kitchen, and
behind the cafe tables a bar counter with the coffee machine and the juice press, and a wall shelf above
it with the food exchanger, its plate of cupcakes and the little oven. Called by build_scenes.py for
floor 0's props; the art is assets/art/_make/cafe.py (100 px per unit, pivots at the bottom centre).

Nothing touchable stands under a corner button of the GUI: the counter's top (1.47) and everything on it
is above the columns at x 0.1..2.6 (up to 1.3), and the drinks machine stands left of x -5."""

import liquids   # the dolls drink from a glass as the cafe's vessels are poured


PROPS = 'House/Floor0/Props/'
Z = 9.0                        # in front of the furniture (10) and the counter art, behind every prop
Z_ART = 9.8                    # the counter and the shelf
COUNTER_X, COUNTER_W = 1.5, 2.14
SHELF_TOP = 2.62
MASK_WATER = 1 | (1 << 22)     # vessels lie on the default layer, or keep theirs in a doll's hand
KEEP_LAYER = 22
DRINKS_X = -5.6
COFFEE_X, PRESS_X = 0.85, 1.95
EXCHANGER_X, CAKES_X, OVEN_X = 0.95, 1.55, 2.18
PRODUCTS = [('Donut', 'donut', 2.42), ('Cookie', 'cookie', 2.42), ('Cupcake', 'cupcake', 2.42)]
COFFEE = '#8a5a3c'
SOUNDS = {'cake': (52, 51), 'cup': (4, 5), 'can': (55, 57)}   # (pick, drop) SoundType values


def counter_top(b):
    return b.STAND + 0.93


def particles(name, colour, rate, speed, direction, position, size=(0.03, 0.06), gravity=0.0, active=True):
    return {'name': name, 'active': active, 'position': list(position), 'components': [{
        'type': 'ParticleSystem', 'm_SortingOrder': 40,
        'main': {'duration': 1.0, 'looping': True, 'playOnAwake': True,
                 'startLifetime': {'min': 0.25, 'max': 0.45}, 'startSpeed': {'min': speed * 0.6, 'max': speed},
                 'startSize': {'min': size[0], 'max': size[1]}, 'startColor': {'color': colour},
                 'maxParticles': 60, 'randomSeed': 11, 'gravityModifier': gravity},
        'emission': {'enabled': False, 'rateOverTime': rate},
        'shape': {'kind': 2, 'radius': 0.02, 'angle': 10, 'direction': direction}}]}


def touch_box(w, h, oy, trigger=False):
    return b_comp('BoxCollider2D', m_Size=[round(w, 3), round(h, 3)], m_Offset=[0, round(oy, 3)], m_IsTrigger=trigger)


def b_comp(type_, **fields):
    c = {'type': type_}
    c.update(fields)
    return c


def vessel(b, name, art, liquid, liquid_y, layer_keep=True, active=True, position=(0, 0, 0), extra=(),
           drag=True, gravity=True, pick=SOUNDS['cup']):
    """A glass or a cup: it fills (FillableWaterGlass first), and a doll can hold it."""
    w, h = b.world_size('cafe/' + art)
    comps = [
        b.comp('SpriteRenderer', m_Sprite='cafe/' + art),
        touch_box(w * 0.9, max(h, 0.45), max(h, 0.45) / 2),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(w * 0.7, 3)),
        b.comp('FillableWaterGlass', m_CanRecieveWater=True, m_CanOrder=False, m_PFloor=0),
        b.comp('MountRefactor', m_Type=5, m_Position=[0, 0, -0.05], m_Scale=[0.2551, 0.2551, 1],
               m_PickSound=pick[0], m_DropSound=pick[1], m_Mask=b.GROUND_MASK, m_CanOrder=False,
               m_CanDrag=drag, m_UseGravity=gravity, m_PFloor=0),
    ] + list(extra)
    water = b.obj('PotWater', [b.comp('SpriteRenderer', m_Sprite='cafe/' + liquid, m_SortingOrder=1)],
                  position=(0, liquid_y, -0.001))
    return b.obj(name, comps, [water], position=position, active=active, layer=KEEP_LAYER if layer_keep else None)


def drinks_machine(b):
    path = PROPS + 'DrinksMachine'
    y0 = b.BOARDS - 0.04
    w, h = b.world_size('cafe/drinks_machine')
    cw, ch = b.world_size('cafe/can')
    slots = [(-0.25, 1.02), (0.0, 1.02), (0.25, 1.02)]

    def can(name, x, y, active=True):
        return b.obj(name, [
            b.comp('SpriteRenderer', m_Sprite='cafe/can'),
            b_comp('BoxCollider2D', enabled=False, m_Size=[round(cw * 0.9, 3), 0.45], m_Offset=[0, 0.2]),
            b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(cw * 0.8, 3)),
            b.comp('MountRefactor', m_Type=5, m_Position=[0, 0, -0.05], m_Scale=[0.2551, 0.2551, 1],
                   m_PickSound=SOUNDS['can'][0], m_DropSound=SOUNDS['can'][1], m_Mask=b.GROUND_MASK,
                   m_CanOrder=False, m_UseGravity=False, m_PFloor=0),
        ], position=(x, y - 1.6, -0.02), active=active, tag='Food', layer=KEEP_LAYER)

    queue = b.obj('Queue', [
        touch_box(0.8, 1.2, -0.0),
        b.comp('ObjectBottom'),
        b.comp('DrinkBoxGroup', m_Drinks=['%s/Queue/Drink%d' % (path, i) for i in range(3)], m_CanOrder=False),
    ], [can('DrinkReference', 0.25, 1.02, active=False)] +
        [can('Drink%d' % i, x, y) for i, (x, y) in enumerate(slots)], position=(0, 1.6, -0.01))
    button = b.obj('SpoutButton', [
        b.comp('SpriteRenderer', m_Sprite='cafe/drinks_button'),
        b.comp('CircleCollider2D', m_Radius=0.16),
        b.comp('ObjectBottom'),
        b.comp('DrinksMashineButton', m_Particle=path + '/Spout', m_SoundRun=22, m_CanOrder=False),
    ], position=(0.27, 0.78, -0.02))
    tray_y = 0.2
    return b.obj('DrinksMachine', [
        b.comp('Animator', m_Controller='cafe/drinks_machine'),
    ], [
        b.sprite('cafe/drinks_machine', (0, 0), 0, obj_name='Body'),
        queue, button,
        b.obj('DropTarget', position=(0, tray_y, 0)),
        particles('Spout', '#d9ecf2', 40, 1.2, [0, -1, 0], (0, 0.62, -0.03), gravity=0.3),
        particles('Particle1', '#f6c85f', 30, 1.0, [0, 1, 0], (-0.2, 0.35, -0.03), active=False),
        particles('Particle2', '#ffffff', 30, 1.0, [0, 1, 0], (0.2, 0.35, -0.03), active=False),
    ], position=(DRINKS_X, y0, Z))


def coffee_machine(b, top):
    path = PROPS + 'CoffeeMachine'
    cup = vessel(b, 'CoffeCupReference', 'coffee_cup', 'coffee_liquid', 0.05, active=False,
                 position=(0, 0.18, -0.05), drag=False, gravity=False,
                 extra=[b.comp('TweenLocalPosition', **{'from': [-0.3, 0.18, -0.05], 'to': [0, 0.18, -0.05]},
                               duration=0.35, method=3)])
    return b.obj('CoffeeMachine', [
        b.comp('ObjectInstanceLimiter'),
        b.comp('LegacyAnimation', m_Clip='cafe/coffee_machine', m_PlayAutomatically=False),
    ], [
        b.sprite('cafe/coffee_machine', (0, 0), 0, obj_name='Body'),
        b.obj('Button', [
            b.comp('SpriteRenderer', m_Sprite='cafe/coffee_button'),
            b.comp('CircleCollider2D', m_Radius=0.16),
            b.comp('ObjectBottom'),
            b.comp('CoffeBoxButton', m_Color=COFFEE, m_OnPosition=[0.24, 0.8, -0.06], m_MaskWater=MASK_WATER,
                   m_CanOrder=False),
        ], position=(0.24, 0.82, -0.06)),
        particles('Particle', COFFEE, 50, 1.0, [0, -1, 0], (0, 0.5, -0.04), gravity=0.4),
        cup,
        # the plate a full cup stands on until it is taken
        b.ground(path, 'Plate', -0.2, 0.2, 0.18 - b.GROUND_BAND, 0.18),
    ], position=(COFFEE_X, top, Z))


def juice_press(b, top):
    path = PROPS + 'JuicePress'
    w, h = b.world_size('cafe/juice_press')
    return b.obj('JuicePress', [
        touch_box(0.8, 0.9, h - 0.2, trigger=True),
        b.comp('ObjectBottom'),
        b.comp('JuiceMashine', m_MaskWater=MASK_WATER, m_SoundWork=20, m_SoundRun=22, m_CanOrder=False),
    ], [
        b.sprite('cafe/juice_press', (0, 0), 0, obj_name='Body'),
        b.obj('Pivot', [b.comp('Animator', m_Controller='cafe/juice_press')], [
            b.sprite('cafe/juice_press_top', (0, 0), 0, obj_name='Lid'),
        ], position=(0, h - 0.26, -0.01)),
        b.obj('MovePosition', position=(0, h + 0.15, -0.02)),
        b.obj('MovePosition2', position=(0, h - 0.5, 0.02)),
        particles('Particle', '#ffffff', 50, 1.0, [0, -1, 0], (0, 0.36, -0.04), gravity=0.4),
    ], position=(PRESS_X, top, Z))


def juice_glass(b, top):
    return vessel(b, 'JuiceGlass', 'juice_glass', 'juice_liquid', 0.04, position=(PRESS_X, top, Z - 0.1))


def exchanger(b, top):
    w, h = b.world_size('cafe/exchanger')
    return b.obj('FoodExchanger', [
        touch_box(0.9, 1.0, h / 2, trigger=True),
        b.comp('ObjectBottom'),
        b.comp('ObjectInstanceLimiter', m_MaxCount=6),
        b.comp('LegacyAnimation', m_Clip='cafe/exchanger', m_PlayAutomatically=False),
        b.comp('FoodExchanger', m_Sound=73, m_CanOrder=False, m_Changables=[{
            'Name': 'Cupcake', 'm_Input': 'cafe/cupcake',
            'm_Outputs': [PROPS + 'Products/' + n for n, _, _ in PRODUCTS]}]),
    ], [
        b.sprite('cafe/exchanger', (0, 0), 0, obj_name='Body'),
        b.obj('DestroyPosition', position=(0, h - 0.1, -0.02)),
        b.obj('CreatePosition', position=(0.27, 0.14, -0.02)),
        particles('Particle_flow', '#b39ddb', 60, 0.8, [0, 1, 0], (0, h - 0.05, -0.03)),
        particles('Particle', '#f6c85f', 40, 0.8, [1, 0.3, 0], (0.35, 0.2, -0.03)),
    ], position=(EXCHANGER_X, top, Z))


def cake(b, name, art, x, y, tag, z, active=True, supply=False):
    w, h = b.world_size('cafe/' + art)
    touch = max(h, 0.45)
    comps = [b.comp('SpriteRenderer', m_Sprite='cafe/' + art),
             touch_box(w * 0.9, touch, touch / 2),
             b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(w * 0.7, 3))]
    if supply:
        comps.append(b.comp('ObjectInstanceCreator', m_CanOrder=False, m_PFloor=0))
    comps.append(b.comp('MountRefactor', m_Type=5, m_Position=[0, 0, -0.05], m_Scale=[0.2551, 0.2551, 1],
                        m_PickSound=SOUNDS['cake'][0], m_DropSound=SOUNDS['cake'][1], m_Mask=b.GROUND_MASK,
                        m_UseGravity=not supply, m_CanOrder=not supply, m_PFloor=0))
    comps.append(b.comp('ObjectColor', m_Color={'cupcake': '#f5a3a1', 'donut': '#f7b267', 'cookie': '#d9a066'}[art]))
    return b.obj(name, comps, position=(x, y, z), active=active, tag=tag, layer=KEEP_LAYER)


def oven(b, top):
    return b.obj('Oven', [
        b.comp('AudioSource', enabled=False, m_Clip='Prop_OvenHumLoop', m_Loop=True, m_PlayOnAwake=True,
               m_Volume=0.6),
        b.comp('HamburgerOven', m_Particle=PROPS + 'Oven/Glow', m_Audio=PROPS + 'Oven'),
    ], [
        b.sprite('cafe/oven', (0, 0), 0, obj_name='Body'),
        b.obj('Inside', [touch_box(0.5, 0.4, 0.2, trigger=True)], position=(-0.06, 0.08, 0)),
        particles('Glow', '#f7b267', 20, 0.2, [0, 1, 0], (-0.06, 0.2, -0.03), size=(0.05, 0.1)),
    ], position=(OVEN_X, top, Z))


def floor_cafe(f, b):
    """The cafe's machines on floor f, as prop objects (b: the scene builder module)."""
    if f != 0:
        return []
    top = counter_top(b)
    cakes = b.obj('CakePlate', [b.comp('ObjectInstanceLimiter')], [
        cake(b, 'Cupcake', 'cupcake', 0, 0, 'FoodExchangable', 0, supply=True),
        cake(b, 'Cupcake2', 'cupcake', 0.12, 0, 'FoodExchangable', 0.01, supply=True),
    ], position=(CAKES_X, SHELF_TOP, Z - 0.2))
    products = b.obj('Products', children=[cake(b, n, art, x, top, 'Food', -0.1, active=False)
                                           for n, art, x in PRODUCTS])
    return [drinks_machine(b), coffee_machine(b, top), juice_press(b, top), juice_glass(b, top),
            exchanger(b, SHELF_TOP), cakes, oven(b, SHELF_TOP), products]


def floor_art(f, b):
    """The counter and its shelf (decoration, with their tops as ground)."""
    if f != 0:
        return []
    path = 'House/Floor0/Cafe'
    top = counter_top(b)
    half = COUNTER_W / 2 - 0.05
    return [b.obj('Cafe', children=[
        b.sprite('cafe/counter', (COUNTER_X, b.STAND), Z_ART, obj_name='Counter'),
        b.sprite('cafe/shelf', (COUNTER_X, SHELF_TOP - 0.27), Z_ART, obj_name='Shelf'),
        b.ground(path, 'CounterTop', COUNTER_X - half, COUNTER_X + half, top - b.GROUND_BAND, top),
        b.ground(path, 'ShelfTop', COUNTER_X - half, COUNTER_X + half, SHELF_TOP - b.GROUND_BAND, SHELF_TOP),
    ])]


# ---------------------------------------------------------------- animations

def animations():
    """Clips and controllers under assets/animations/cafe/: {file name: document}."""
    def scale_y(path, keys):
        return {'path': path, 'property': 'localScale.y', 'keys': [[t, v] for t, v in keys]}
    squash = [(0, 1), (0.15, 0.94), (0.3, 1.04), (0.45, 1)]
    return {
        'coffee_machine.json': {'length': 0.45, 'loop': False, 'curves': [scale_y('Body', squash)]},
        'exchanger.json': {'length': 0.9, 'loop': False, 'curves': [
            scale_y('Body', [(0, 1), (0.15, 0.92), (0.3, 1.06), (0.45, 0.96), (0.6, 1.03), (0.9, 1)])]},
        'press_idle.json': {'length': 1.0, 'loop': True, 'curves': [scale_y('Lid', [(0, 1), (1, 1)])]},
        'press_work.json': {'length': 0.5, 'loop': True, 'curves': [scale_y('Lid', [(0, 1), (0.25, 0.7), (0.5, 1)])]},
        'juice_press.controller.json': {'parameters': [], 'layers': [{
            'name': 'Base', 'defaultState': 'Work',
            'states': [{'name': 'Work', 'clip': 'cafe/press_work'}], 'transitions': []}]},
        'drinks_idle.json': {'length': 1.0, 'loop': True, 'curves': [scale_y('Body', [(0, 1), (1, 1)])]},
        'drinks_deliver.json': {'length': 0.8, 'loop': False, 'curves': [
            scale_y('Body', [(0, 1), (0.2, 0.97), (0.4, 1.02), (0.6, 0.99), (0.8, 1)])]},
        'drinks_machine.controller.json': {'parameters': [], 'layers': [{
            'name': 'Base', 'defaultState': 'Idle',
            'states': [{'name': 'Idle', 'clip': 'cafe/drinks_idle'},
                       {'name': 'DrinksMashine', 'clip': 'cafe/drinks_deliver'}], 'transitions': []}]},
    }


def write_animations(root):
    import json
    import os
    out = os.path.join(root, 'assets', 'animations', 'cafe')
    os.makedirs(out, exist_ok=True)
    for name, doc in animations().items():
        with open(os.path.join(out, name), 'w') as f:
            json.dump(doc, f, indent=1)
            f.write('\n')


# ---------------------------------------------------------------- the scenario

def press(path):
    return [{'touch': 'down', 'object': path}, {'frames': 3}, {'touch': 'up', 'object': path}]


def scenario_cafe(b):
    """The cafe at work: the coffee machine's button makes a cup that can be taken only once it is full of
    coffee; the drinks machine drops a can into its tray and is ready again."""
    glass = 'components.FillableWaterGlass.m_Value'
    cup = PROPS + 'CoffeeMachine/CoffeCup'
    steps = b.to_level_select()
    steps += b.tap(b.menu_point('Floor1'))
    steps += [b.until('House', b.HOUSE_SHOWN, True, 3), {'wait': 0.6},
              {'log': 'half a swipe: the counter in the middle of the screen'},
              {'drag': {'from': {'at': [400, 420]}, 'to': {'at': [800, 420]}}, 'seconds': 0.6},
              b.until(b.CAMERA, 'position.x', None, 3, below=4), {'wait': 1.0},
              {'log': 'a cup of coffee'}]
    steps += press(PROPS + 'CoffeeMachine/Button')
    steps += [b.until(cup, 'activeInHierarchy', True, 3),
              b.expect(cup, 'components.MountRefactor.m_CanDrag', False),
              b.until(cup, 'components.MountRefactor.m_CanDrag', True, 6),
              b.expect(cup, glass, 1, tolerance=1e-4),
              {'log': 'a can from the drinks machine'}]
    steps += press(PROPS + 'DrinksMachine/Queue')
    steps += [b.expect(PROPS + 'DrinksMachine/Queue', 'components.DrinkBoxGroup.m_CanCreate', False),
              {'wait': 2.0}, b.expect(PROPS + 'DrinksMachine/Queue', 'components.DrinkBoxGroup.m_CanCreate', True),
              b.expect(PROPS + 'DrinksMachine/Queue/Drink0', 'components.MountRefactor.m_IsFalling', False)]
    return steps


APPLE = 'House/Floor0/Props/FruitBowl/Apple'
APPLE_RGBA = [0.9372549, 0.43529412, 0.42352942, 1.0]   # the apple's #ef6f6c, as the state shows it
# The press and Otto (x -6.3) are both in view with the camera between x -3 and -1.5.
VIEW_BOTH = (-3.0, -1.5)


def scenario_juice(b):
    """Floor 0: an apple from the kitchen's fruit bowl carried to the cafe's juice press (held at the
    screen's edge, the view follows it) and let go in it; the glass under the spout fills with juice the
    apple's colour, and held to Otto's mouth, he drinks it."""
    glass = PROPS + 'JuiceGlass'
    value = 'components.FillableWaterGlass.m_Value'
    steps = b.to_level_select()
    steps += b.enter_floor('Floor1', 0, False, 'level select: floor 0, left')
    steps += [{'log': 'an apple from the bowl, held at the right edge of the screen: the view follows it'},
              {'drag': {'from': {'object': APPLE, 'offset': [0, 12]}, 'to': {'at': [b.SCREEN_W - 4, 460]}},
               'seconds': 0.8, 'hold': True},
              b.until(b.CAMERA, 'position.x', None, 3, above=VIEW_BOTH[0]),
              {'log': 'into the press'},
              {'touch': 'move', 'object': PROPS + 'JuicePress', 'offset': [0, 50]},
              {'frames': 5},
              b.expect(b.CAMERA, 'position.x', None, below=VIEW_BOTH[1]),
              {'touch': 'up'},
              b.until(glass, value, 1, 4, tolerance=1e-4),
              # the juice is the apple's colour (#ef6f6c)
              b.expect(PROPS + 'JuicePress', 'components.JuiceMashine.m_Color', APPLE_RGBA),
              {'wait': 1.0}] + liquids.otto_drinks(b, glass, 'the empty glass down beside him')
    return steps


SCENARIOS = [('cafe_machines', scenario_cafe), ('juice_pressed_for_a_doll', scenario_juice)]


def screenshot_steps(b, f, shots):
    """The cafe's back wall with its machines, from the kitchen end of floor 0."""
    if f != 0:
        return []
    return [b.SWIPE_LEFT, {'wait': 1.5}, {'screenshot': shots + 'floor0_cafe.png'}]
