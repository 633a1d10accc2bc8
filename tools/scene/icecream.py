"""The ice-cream parlour on floor 1 (x 4..14, the counter at x 7.2): a stack of cones and a sprinkles
shaker on the counter's top, the scoop and the chocolate sauce on the glass case, the five tubs in the
case, the broom standing by the counter. Called by build_scenes.py for the floor's props and ground;
it also writes the scoop's animations and the scenario where a doll eats a three-ball ice cream.

A cone is a supply (IceCreamInstanceCreator first, then its GravityObject and its IceCream): its
children "1" to "7" are the ball places, each with its sprinkles. The sixth ball slides off along
slot "7"'s own clip and leaves a splat, a copy of Templates/Fallen. Art is 100 px per world unit."""
import json
import os

FLOOR = 1
COUNTER_X = 7.2                # furniture 'icecream_counter' (build_scenes.FURNITURE[1])
COUNTER = 3                    # its index on the floor
COUNTER_LEFT = COUNTER_X - 2.1  # the counter picture is 4.2 wide
CASE_X0, CASE_X1 = 1.30, 4.06  # the glass case's ends in the counter picture, from its left edge
CASE_TOP = 1.74                # the glass case's top above the counter's feet
TUB_X0, TUB_STEP = 1.68, 0.52  # the painted tubs' middles, from the counter picture's left edge
TUB_BOTTOM, TUB_TOP = 1.16, 1.52
TUB_W = 0.46
# The tubs' colours match the tubs painted in the case (assets/art/_make/furniture.py).
TUBS = [('Strawberry', '#f3b6c8'), ('Vanilla', '#fffaf1'), ('Pistachio', '#bce8c5'), ('Chocolate', '#b98563'),
        ('Lemon', '#f9dd8f')]
SPRINKLE_COLOURS = ['#ef6f6c', '#f6c85f', '#8fd19e', '#7fb3d5', '#b39ddb', '#ffffff']
CHOCOLATE = '#7a4a2e'

CONE_LAYER = 4                 # the layer the sprinkles shakers' rays look for
PICK_ICE, DROP_ICE = 66, 67    # SoundType PickIceCream, DropIceCream
PICK_GLASS, DROP_GLASS = 4, 5
PICK_PLASTIC, DROP_PLASTIC = 16, 17
PICK_WOOD, DROP_WOOD = 8, 9
DOT, CONFETTI = 0, 2            # ParticleTexture
# The small things are drawn at the house's scale and shown this much bigger, so a child sees them
# beside the dolls (colliders, slots and the take area's growth scale with them).
SHOWN = 1.3
MIN_TOUCH = 0.45               # the least size of a touch box, for small fingers

# The cone: its rim, the ball places above it (one ball's height apart, as its take area grows) and
# the take area, a band above the rim that grows with each ball.
CONE_H = 0.44
BALL_Y0, BALL_STEP = 0.48, 0.12
TAKE_W, TAKE_H, TAKE_Y = 0.36, 0.2, 0.46
SPRINKLES = [(-0.09, 0.05, 20), (-0.02, 0.09, -35), (0.06, 0.06, 60), (0.1, 0.0, -10), (-0.12, -0.02, 80),
             (0.02, 0.01, 5)]
SLIDE = 0.45                   # seconds of the slide off a full cone (the code waits 0.5 s)

ANIMATIONS = os.path.join('assets', 'animations', 'icecream')


def _path(rest=''):
    return 'House/Floor%d/Props/%s' % (FLOOR, rest)


def counter_top(b):
    return b.top_of(FLOOR, COUNTER)


def case_top(b):
    return b.STAND + CASE_TOP


# ---------------------------------------------------------------- the cone and its stack

def _slot(b, n):
    y = BALL_Y0 + BALL_STEP * (min(n, 6) - 1)
    comps = [b.comp('SpriteRenderer', m_Sprite='icecream/ball')]
    children = []
    if n == 7:
        # the ball that slides off: it starts on top of a full stack
        y = BALL_Y0 + BALL_STEP * 5
        comps += [b.comp('LegacyAnimation', m_Clip='icecream/ball_slide'),
                  b.comp('ObjectBottom', m_Center=[0, -0.14, 0], m_Width=0.3),
                  b.comp('OrderedObject', m_CanOrder=False)]
    else:
        children = [b.obj('Sprinkle%d' % i, [b.comp('SpriteRenderer', m_Sprite='icecream/sprinkle')],
                          position=(x, sy, -0.001), rotation=[0, 0, r], active=False)
                    for i, (x, sy, r) in enumerate(SPRINKLES)]
    # each ball a little in front of the one under it
    return b.obj(str(n), comps, children, position=(0, y, -0.002 * n), active=False)


def cone(b, name):
    w = b.world_size('icecream/cone')[0]
    touch_w = max(w, MIN_TOUCH)
    return b.obj(name, [
        b.comp('SpriteRenderer', m_Sprite='icecream/cone'),
        b.comp('BoxCollider2D', m_Size=[round(touch_w, 3), CONE_H], m_Offset=[0, CONE_H / 2]),
        b.comp('BoxCollider2D', m_Size=[TAKE_W, TAKE_H], m_Offset=[0, TAKE_Y], m_IsTrigger=True),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=0.2),
        b.comp('IceCreamInstanceCreator', m_CanOrder=False),
        b.comp('GravityObject', m_PickSound=PICK_ICE, m_DropSound=DROP_ICE, m_Mask=b.GROUND_MASK,
               m_UseGravity=False, m_CanOrder=False),
        b.comp('IceCream', m_FallenObject=_path('IceCreamTemplates/Fallen'), m_Colors=SPRINKLE_COLOURS),
    ], [_slot(b, n) for n in range(1, 8)], tag='Food', layer=CONE_LAYER, scale=[SHOWN, SHOWN, 1])


def cone_stack(b, x):
    return b.obj('ConeStack', [b.comp('ObjectInstanceLimiter', m_MaxCount=6)], [
        b.sprite('icecream/cone_stack', (0, 0), 0.05, obj_name='Stack', scale=[SHOWN, SHOWN, 1]),
        dict(cone(b, 'Cone'), position=[0, round(0.12 * SHOWN, 4), 0]),
    ], position=(x, counter_top(b), 9.4))


# ---------------------------------------------------------------- the tubs, the scoop, the shakers

def tubs(b):
    children = []
    for i, (name, colour) in enumerate(TUBS):
        x = COUNTER_LEFT + TUB_X0 + TUB_STEP * i
        children.append(b.obj(name, [
            b.comp('BoxCollider2D', m_Size=[TUB_W, TUB_TOP - TUB_BOTTOM], m_IsTrigger=True),
            b.comp('ObjectColor', m_Color=colour),
            b.comp('IceCreamPot'),
        ], position=(x, b.STAND + (TUB_BOTTOM + TUB_TOP) / 2, 0)))
    return b.obj('IceCreamTubs', children=children)


def _box(b, art, lift=0):
    w, h = b.world_size('icecream/' + art)
    tw, th = max(w, MIN_TOUCH), max(h, MIN_TOUCH)
    return [b.comp('SpriteRenderer', m_Sprite='icecream/' + art),
            b.comp('BoxCollider2D', m_Size=[round(tw, 3), round(th, 3)], m_Offset=[0, round(th / 2 + lift, 3)]),
            b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(w * 0.8, 3))]


def scoop(b, x):
    w, h = b.world_size('icecream/scoop')
    ball = b.obj('IceCream', [b.comp('SpriteRenderer', m_Sprite='icecream/ball')],
                 position=(-0.19, 0.17, -0.01), scale=[0.75, 0.75, 1], active=False)
    return b.obj('Scoop', _box(b, 'scoop') + [
        b.comp('IceCreamPicker', m_PickSound=PICK_ICE, m_DropSound=DROP_ICE, m_Mask=b.GROUND_MASK),
    ], [b.obj('Anim', [b.comp('Animator', m_Controller='icecream/scoop')], [ball])],
        position=(x, case_top(b), 0), scale=[SHOWN, SHOWN, 1])


def _pour(colours, size, texture):
    return {'name': 'Particle', 'position': [0, 0.4, -0.01], 'components': [{
        'type': 'ParticleSystem', 'm_SortingOrder': 60,
        'main': {'duration': 1.0, 'looping': True, 'playOnAwake': False,
                 'startLifetime': {'min': 0.5, 'max': 0.8}, 'startSpeed': {'min': 0.3, 'max': 0.6},
                 'startSize': {'min': size * 0.7, 'max': size}, 'gravityModifier': 0.8,
                 'startColor': {'mode': 2, 'palette': colours} if len(colours) > 1 else {'color': colours[0]},
                 'simulationSpace': 1, 'maxParticles': 40, 'randomSeed': 11},
        'emission': {'enabled': False, 'rateOverTime': 30},
        'shape': {'kind': 2, 'radius': 0.03, 'angle': 20, 'direction': [0, 1, 0]},
        'rendering': {'texture': texture}}]}


def shaker(b, name, art, x, y, colour, pour, sounds):
    return b.obj(name, _box(b, art) + [
        b.comp('Sift', m_Color=colour, m_MaskWater=1 << CONE_LAYER, m_PickSound=sounds[0], m_DropSound=sounds[1],
               m_Mask=b.GROUND_MASK),
    ], [pour], position=(x, y, 0), scale=[SHOWN, SHOWN, 1])


def broom(b, x):
    w, h = b.world_size('icecream/broom')
    brush = 0.45
    return b.obj('Broom', [
        b.comp('SpriteRenderer', m_Sprite='icecream/broom'),
        b.comp('BoxCollider2D', m_Size=[round(max(w, MIN_TOUCH), 3), round(h, 3)], m_Offset=[0, round(h / 2, 3)]),
        b.comp('BoxCollider2D', m_Size=[round(w, 3), brush], m_Offset=[0, brush / 2], m_IsTrigger=True),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(w * 0.8, 3)),
        b.comp('AudioSource', m_Clip='Prop_BroomLoop', m_Loop=True, m_PlayOnAwake=False, m_Volume=0),
        b.comp('GravityObject', m_PickSound=PICK_WOOD, m_DropSound=DROP_WOOD, m_Mask=b.GROUND_MASK),
        b.comp('Broom', m_CanOrder=False),
    ], position=(x, b.BOARDS, 0))


def templates(b):
    w, h = b.world_size('icecream/splat')
    fallen = b.obj('Fallen', [
        b.comp('SpriteRenderer', m_Sprite='icecream/splat'),
        b.comp('BoxCollider2D', m_Size=[round(w, 3), round(max(h, 0.2), 3)], m_Offset=[0, round(h / 2, 3)]),
    ])
    return b.obj('IceCreamTemplates', children=[fallen], active=False)


def floor_props(f, b):
    """The parlour's props on floor f (b: the scene builder module)."""
    if f != FLOOR:
        return []
    left = COUNTER_LEFT
    return [
        cone_stack(b, left + 0.5),
        shaker(b, 'Sprinkles', 'shaker', left + 1.02, counter_top(b), [0, 0, 0, 0],
               _pour(SPRINKLE_COLOURS, 0.06, CONFETTI), (PICK_PLASTIC, DROP_PLASTIC)),
        scoop(b, left + CASE_X0 + 0.55),
        shaker(b, 'Sauce', 'sauce_bottle', left + CASE_X1 - 0.45, case_top(b), CHOCOLATE,
               _pour([CHOCOLATE], 0.05, DOT), (PICK_GLASS, DROP_GLASS)),
        tubs(b),
        broom(b, left - 0.62),
        templates(b),
    ]


def floor_grounds(f, b, path):
    """The glass case's top is ground too: the scoop and the sauce stand on it."""
    if f != FLOOR:
        return []
    left = COUNTER_LEFT
    top = case_top(b)
    return [b.ground(path, 'GlassCaseTop', left + CASE_X0 + 0.08, left + CASE_X1 - 0.08, top - b.GROUND_BAND, top)]


# ---------------------------------------------------------------- animations

def _clip(length, curves, loop=False):
    return {'length': length, 'loop': loop,
            'curves': [{'path': p, 'property': prop, 'keys': keys} for p, prop, keys in curves]}


def _shown(shown):
    return _clip(0.1, [('IceCream', 'active', [[0, 1 if shown else 0]])])


def _scoop_controller():
    def go(a, b_, trigger):
        return {'from': a, 'to': b_, 'conditions': [{'parameter': trigger, 'mode': 'If'}]}
    return {'parameters': [{'name': 'Pick', 'type': 'trigger'}, {'name': 'Put', 'type': 'trigger'}],
            'layers': [{'name': 'Scoop', 'defaultState': 'Empty',
                        'states': [{'name': 'Empty', 'clip': 'icecream/scoop_empty'},
                                   {'name': 'Full', 'clip': 'icecream/scoop_full'}],
                        'transitions': [go('Empty', 'Full', 'Pick'), go('Full', 'Empty', 'Put')]}]}


def _ball_slide():
    top = BALL_Y0 + BALL_STEP * 5
    return _clip(SLIDE, [
        ('', 'localPosition.x', [[0, 0], [SLIDE * 0.5, 0.2], [SLIDE, 0.42]]),
        ('', 'localPosition.y', [[0, top], [SLIDE * 0.5, top + 0.03], [SLIDE, top - 0.16]]),
        ('', 'localEulerAngles.z', [[0, 0], [SLIDE, -50]]),
    ])


def write_animations(root):
    docs = {'scoop.controller.json': _scoop_controller(), 'scoop_empty.json': _shown(False),
            'scoop_full.json': _shown(True), 'ball_slide.json': _ball_slide()}
    for name, doc in docs.items():
        path = os.path.join(root, ANIMATIONS, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as f:
            json.dump(doc, f, indent=1)
            f.write('\n')
        print('wrote', os.path.join(ANIMATIONS, name))


# ---------------------------------------------------------------- the scenario

PROPS = _path()
CONE = PROPS + 'ConeStack/Cone'
SCOOP = PROPS + 'Scoop'
PICKED = 'components.IceCreamPicker.m_Picked'
BALLS = 'components.IceCream.m_Count'
EAT = 3                        # ExpressionType.Eat
# Finger offsets in screen pixels: the scoop is held by its middle; its box then reaches into a tub
# held a little below the tub's middle, and into a cone's take area from just above the cone's tip.
IN_TUB, ON_CONE = [0, -15], [0, 25]
# The finger under the mouth, so that the cone (lifted as it is picked up) reaches it with its top.
TO_MOUTH = [0, -45]


def scenario_three_balls(b):
    """Floor 1: a doll pulled out of the strip waits by the parlour; the scoop takes a strawberry, a
    pistachio and a chocolate ball from their tubs onto the cone on the stack, the cone is taken (an
    empty one stays on the stack) and given to the doll, who eats it."""
    import strip_scene
    steps = b.to_level_select()
    steps += b.enter_floor('Floor2a', FLOOR, True, 'level select: floor 1, right')
    steps += strip_scene.open_strip(b)
    doll_name = strip_scene.STRIP_DOLLS[0]
    doll = 'House/Floor%d/%s' % (FLOOR, doll_name)
    mouth = doll + '/Body1/Spine1/Spine2/Spine3/Head 1/Mouth'
    drop = b.world_to_screen(COUNTER_LEFT - 2.1, b.floor_y(FLOOR) + b.BOARDS + 1.6, 6, b.camera_height(FLOOR) - 2)
    steps += [{'log': 'a doll out of the strip, by the parlour'},
              {'drag': {'from': {'at': strip_screen_point(b)}, 'to': {'at': drop}}, 'seconds': 0.8},
              b.until(doll, 'components.Character.m_InGUI', False, 2, mayBeMissing=True),
              b.until(doll, 'components.Character.m_IsFalling', False, 3),
              {'wait': 1.5}]
    steps += [{'log': 'the scoop is picked up'}] + _balls(b, ('Strawberry', 'Pistachio', 'Chocolate'))
    steps += _sprinkles(b)
    steps += [{'log': 'the cone is taken to the doll'},
              {'drag': {'from': {'object': CONE, 'offset': [0, 15]}, 'to': {'object': mouth, 'offset': TO_MOUTH}}, 'seconds': 1.0,
               'hold': True},
              {'wait': 0.3},
              b.expect(PROPS + 'ConeStack/' + 'stay', BALLS, 0),
              b.expect(CONE, BALLS, 3),
              {'touch': 'up'},
              b.until(doll, 'components.Character.m_CurrentEmotion', EAT, 1.5),
              b.until(PROPS + 'ConeStack', 'components.ObjectInstanceLimiter.m_FruitList', [None], 1.5)]
    return steps


# Finger offsets (px from the cone) that hold the tilted sprinkles shaker, held by its middle, with its
# pour over a cone of two or three balls.
OVER_CONE = [31, 104]


def _balls(b, tubs):
    """The scoop picked up, a ball from each of `tubs` put on the stack's cone, the scoop back on the case."""
    steps = [{'touch': 'down', 'object': SCOOP, 'offset': [0, 10]}, {'frames': 12}]
    for n, tub in enumerate(tubs, 1):
        steps += [{'log': 'ball %d from the %s tub' % (n, tub.lower())},
                  {'touch': 'move', 'object': PROPS + 'IceCreamTubs/' + tub, 'offset': IN_TUB},
                  b.until(SCOOP, PICKED, True, 1.5),
                  {'wait': 1.1},                    # the heavy scoop catches up with the finger
                  {'touch': 'move', 'object': CONE, 'offset': ON_CONE},
                  b.until(CONE, BALLS, n, 1.5),
                  b.expect(SCOOP, PICKED, False)]
    return steps + [{'log': 'the scoop back onto the glass case'},
                    {'touch': 'move', 'object': PROPS + 'Sauce', 'offset': [-140, 40]}, {'frames': 6},
                    {'touch': 'up'}, {'wait': 1.0}]


def _sprinkles(b, shot=None):
    """The sprinkles shaker held over the cone, then put back on the counter."""
    steps = [{'log': 'sprinkles over the cone'},
             {'touch': 'down', 'object': PROPS + 'Sprinkles', 'offset': [0, 25]}, {'frames': 12},
             {'touch': 'move', 'object': CONE, 'offset': OVER_CONE}, {'wait': 0.6},
             b.expect(CONE + '/1/Sprinkle0', 'active', True)]
    if shot:
        steps.append({'screenshot': shot})
    return steps + [{'touch': 'move', 'object': PROPS + 'ConeStack', 'offset': [55, 60]}, {'frames': 6},
                    {'touch': 'up'}, {'wait': 0.8}]


def screenshot_steps(b, f, shots):
    """The parlour with a two-ball ice cream on the stack, sprinkles pouring over it."""
    if f != FLOOR:
        return []
    return _balls(b, ('Strawberry', 'Pistachio')) + _sprinkles(b, shots + 'floor1_parlour.png')


def strip_screen_point(b):
    import strip_scene
    return strip_scene.strip_screen(b, 0)


SCENARIOS = [('icecream_three_balls', scenario_three_balls)]


def scenario_ready(root):
    """The doll's mouth takes food once the doll's prefab carries a mouth zone."""
    import strip_scene
    path = os.path.join(root, 'assets', 'prefabs', 'Doll_%s.json' % strip_scene.STRIP_DOLLS[0])
    with open(path, encoding='utf-8') as f:
        return '"MouthOpen"' in f.read()
