"""Switches, doors and lights all over the house. Called by build_scenes.py for each floor: the things
go into the floor's "Switches" group (floor_switches), and the living room's toy car gets its back
doors (dress_props). Art: assets/art/_make/switches.py; own sounds: assets/audio/_make/switches.py.

    floor 0  the kitchen's ceiling light over the table (x -12); the kitchen clock rings when tapped
    floor 1  the living-room lamp on the shelf, the curtains at the window (their sill takes things while
             they are gathered), the hills picture that turns to night for a while, the cuckoo clock over
             the sofa's end (the cuckoo pops out, the pendulum swings), the disco ball over the stage,
             the toy car's hatch
    floor 2  the bedroom lamp, the dresser with two drawers and a toy plane on it that noses up while held

Nothing here follows the finger except the plane and the car, so nothing is put in depth: the wall
things sit behind the furniture (WALL), the lamps with the furniture's decoration (STANDING) and the
curtains in front of what stands on their sill (CURTAIN_Z). Art is 100 px per world unit; positions
are floor-local."""

WALL = 15.0                 # z of things on the wall: in front of the floor picture, behind the furniture
STANDING = 9.4              # z of things standing on furniture, with its decoration
CEILING = 6.6               # floor-local height of the ceiling's underside
# The curtains hang in front of whatever stands on their sill (z about -9.2 there) and behind what
# stands on the boards in front of the window (about -12.7).
CURTAIN_Z = -10.0
GROUND_LAYER = 8

# sounds (assets/audio/switches.json)
CURTAIN_SOUNDS = ('Switch_CurtainOpen', 'Switch_CurtainClose')
DRAWER_SOUNDS = ('Switch_DrawerOpen', 'Switch_DrawerClose')
HATCH_SOUNDS = ('Switch_CarHatchOpen', 'Switch_CarHatchClose')

# Lamps: (floor, x, where) with where None for the boards or (furniture index, board). The lamp picture
# itself is the floor's decoration (build_scenes.DECOR); the lamp adds its light and its touch.
LAMPS = [(1, -16.9, (0, 0)), (2, -15.8, None)]

# The living room's window in the floor picture (px): x 250..510, y 150..380, sill 390 px from the top.
WINDOW_X0, WINDOW_X1 = -15.5, -12.9
ROD_Y = 5.9                 # the rod, and the curtains' top edge
SILL_X0, SILL_X1, SILL_TOP = -15.8, -12.6, 3.1
CURTAIN_W, CURTAIN_H = 1.84, 3.04
GATHERED = [0.28, 1, 1]
OVERLAP = 0.05

DRESSER_X = -10.45          # between the bed's foot and the wardrobe doorway
DRESSER_H = 1.7
# drawer centres above the dresser's feet; both above the strip button's corner (1.3 over the floor's
# bottom edge) so that no drawer starts under it
DRAWERS = [('DrawerTop', 1.35, 'drawer_toys'), ('DrawerLow', 0.93, 'drawer_socks')]
DRAWER_PULL = (0, -0.14, -0.3)   # how far a drawer comes out: down and toward the viewer
# wiggle curves (time, value, in tangent, out tangent): a ring of the clock and a pendulum's swing,
# each ending at rest
RING = [(0, 0, 0, 12), (0.12, 1, 0, 0), (0.35, -0.8, 0, 0), (0.58, 0.5, 0, 0), (0.8, -0.2, 0, 0), (1, 0, 0, 0)]
SWING = [(0, 0, 0, 6), (0.15, 1, 0, 0), (0.4, -0.7, 0, 0), (0.62, 0.4, 0, 0), (0.82, -0.15, 0, 0), (1, 0, 0, 0)]
SWEEP = [(0, 0, 6.28, 6.28), (0.25, 1, 0, 0), (0.75, -1, 0, 0), (1, 0, 6.28, 6.28)]   # the ceiling light


def _touch(b, size, offset=(0, 0)):
    return [b.comp('BoxCollider2D', m_Size=[round(size[0], 3), round(size[1], 3)],
                   m_Offset=[round(offset[0], 3), round(offset[1], 3)]),
            b.comp('ObjectBottom', m_Width=round(size[0], 3))]


def _source(b, clip=None, awake=False):
    fields = dict(m_PlayOnAwake=awake, m_Volume=0.9)
    if clip:
        fields['m_Clip'] = clip
    return b.comp('AudioSource', **fields)


def lamp(b, f, x, where, path):
    y = b.BOARDS if where is None else b.top_of(f, *where)
    w, h = b.world_size('props/lamp')
    light = b.obj('Light', children=[
        b.sprite('switches/lamp_glow', (0, h * 0.72), -0.02, obj_name='Glow'),
        b.sprite('switches/lamp_shade_lit', (0, 0), -0.01, obj_name='Shade'),
    ], active=False)
    return b.obj('Lamp', _touch(b, (w * 1.1, h * 1.05), (0, h / 2)) + [
        b.comp('ToggleLamp', m_Enabled=False, m_Target=path + '/Lamp/Light', m_CanOrder=False),
    ], [light], position=(x, y, STANDING - 0.1))


def ceiling_light(b, path):
    head = path + '/CeilingLight/Head'
    return b.obj('CeilingLight', _touch(b, (0.9, 1.1), (0, -0.55)) + [
        b.comp('LightsClick', m_Light=head, m_CanOrder=False),
    ], [
        b.sprite('switches/ceiling_lamp', (0, 0), 0, obj_name='Head', components=[
            b.comp('TweenRotation', enabled=False, duration=3.0, style=1, to=[0, 0, 14],
                   animationCurve=b.ease_curve(SWEEP)),
        ], children=[
            # the beam is the head's first child, hanging from the shade's rim
            b.sprite('switches/ceiling_beam', (0, -1.06), 0.05, obj_name='Beam'),
        ]),
    ], position=(-12.0, CEILING, 9.0))


def kitchen_clock(b):
    # over the clock of the floor picture (958, 150 px); round, so its wobble never shows the one under it
    return b.sprite('switches/kitchen_clock', (-8.42, 5.5), WALL - 1, obj_name='KitchenClock', components=(
        _touch(b, (0.95, 0.95)) + [
            b.comp('TweenRotation', enabled=False, duration=0.9, to=[0, 0, 12], animationCurve=b.ease_curve(RING)),
            b.comp('EnableTweenOnClick', m_CanOrder=False),
            _source(b, 'Switch_ClockChime'),
            b.comp('SoundObject', m_CanOrder=False),
        ]))


def curtains(b, path):
    here = path + '/Curtains'
    mid = (WINDOW_X0 + WINDOW_X1) / 2
    parts = [b.sprite('switches/curtain_rod', (mid, ROD_Y - 0.04), CURTAIN_Z + 0.1, obj_name='Rod')]
    # the halves overlap a little in the middle, so no light shows between them when spread
    for side, x, sign in (('Left', mid - CURTAIN_W + OVERLAP, 1), ('Right', mid + CURTAIN_W - OVERLAP, -1)):
        sill_x0, sill_x1 = (SILL_X0, mid) if side == 'Left' else (mid, SILL_X1)
        parts.append(b.obj('Sill' + side, [
            b.comp('BoxCollider2D', m_Size=[round(sill_x1 - sill_x0, 3), 0.1]),
        ], position=((sill_x0 + sill_x1) / 2, SILL_TOP - 0.05, 0), layer=GROUND_LAYER))
        parts.append(b.obj('Curtain' + side, [
            b.comp('SpriteRenderer', m_Sprite='switches/curtain_' + side.lower()),
        ] + _touch(b, (CURTAIN_W, CURTAIN_H), (sign * CURTAIN_W / 2, -CURTAIN_H / 2)) + [
            _source(b),
            b.comp('TweenScale', enabled=False, duration=0.5, method=3),
            b.comp('Curtains', m_OpenSound=CURTAIN_SOUNDS[0], m_CloseSound=CURTAIN_SOUNDS[1], m_IsShrinked=False,
                   m_ShrinkedScale=GATHERED, m_GroundCollider=here + '/Sill' + side, m_CanOrder=False),
        ], position=(round(x, 4), ROD_Y, CURTAIN_Z)))
    return b.obj('Curtains', children=parts)


def hills_picture(b):
    # over the hills picture above the fireplace (700, 180 px, 180 x 150)
    return b.sprite('switches/hills_day', (-10.1, 4.45), WALL - 1, obj_name='HillsPicture', components=(
        _touch(b, (1.8, 1.5)) + [
            b.comp('SwitchSpriteOnClick', m_IdleSprite='switches/hills_day', m_ClickedSprite='switches/hills_night',
                   m_DeactivateTime=2.0, m_CanOrder=False),
            _source(b, 'Switch_PictureSparkle'),
            b.comp('SoundObject', m_CanOrder=False),
        ]))


def cuckoo_clock(b, path):
    here = path + '/CuckooClock'
    return b.obj('CuckooClock', [b.comp('SpriteRenderer', m_Sprite='switches/cuckoo_clock')] + _touch(b, (1.0, 1.2), (0, 0.6)) + [
        b.comp('EnableObjectOnClick', m_Target=here + '/Bird', m_DeactivateTime=1.5, m_CanOrder=False),
    ], [
        b.sprite('switches/cuckoo_bird', (0, 0.64), -0.02, obj_name='Bird', active=False, components=[
            _source(b, 'Switch_Cuckoo', awake=True),
            b.comp('TweenScale', duration=0.25, method=2, **{'from': [0.2, 0.2, 1], 'to': [1, 1, 1]}),
            b.comp('ResetTween'),
        ]),
        b.sprite('switches/cuckoo_pendulum', (0, 0.06), 0.01, obj_name='Pendulum', components=(
            _touch(b, (0.3, 0.9), (0, -0.45)) + [
                b.comp('TweenRotation', enabled=False, duration=2.4, to=[0, 0, 18], animationCurve=b.ease_curve(SWING)),
                b.comp('EnableTweenOnClick', m_CanOrder=False),
                _source(b, 'Switch_PendulumTick'),
                b.comp('SoundObject', m_CanOrder=False),
            ])),
    ], position=(-4.4, 4.3, WALL))


SPOTS = [(0.75, 10, '#ff8fa3'), (1.1, 45, '#8fd3ff'), (0.9, 85, '#fff08f'), (1.2, 130, '#b7f59b'),
         (0.8, 170, '#d7a8ff'), (1.15, 210, '#ffb870'), (0.95, 250, '#8fd3ff'), (1.2, 290, '#ff8fa3'),
         (0.7, 320, '#fff08f'), (1.05, 350, '#b7f59b')]   # (distance, degrees, colour)


def disco_ball(b, path):
    import math
    spots = [b.sprite('switches/disco_spot', (round(r * math.cos(math.radians(a)), 3),
                                               round(r * math.sin(math.radians(a)), 3)), 0.5,
                      color=c, obj_name='Spot%d' % i, scale=[1.4, 1.4, 1])
             for i, (r, a, c) in enumerate(SPOTS)]
    return b.obj('DiscoBall', _touch(b, (0.9, 0.9), (0, -1.3)) + [
        b.comp('DiscoBallClick', m_Light=path + '/DiscoBall/Ball', m_EnabledColor='#ffffff',
               m_DisabledColor='#8c93a8', m_CanOrder=False),
    ], [
        b.sprite('switches/disco_cord', (0, 0), 0.01, obj_name='Cord'),
        b.sprite('switches/disco_ball', (0, -1.3), 0, obj_name='Ball', components=[
            b.comp('Rotate', m_SpeedY=0.0, m_SpeedZ=40.0),
        ], children=spots),
    ], position=(-1.4, CEILING, 9.0))


def dresser(b, path):
    here = path + '/Dresser'
    drawers = []
    for name, y, contents in DRAWERS:
        drawers.append(b.obj(name, [b.comp('SpriteRenderer', m_Sprite='switches/drawer_front')] + _touch(b, (0.76, 0.36)) + [
            _source(b),
            b.comp('TweenLocalPosition', enabled=False, duration=0.3, method=2),
            b.comp('Drawer', m_OpenSound=DRAWER_SOUNDS[0], m_CloseSound=DRAWER_SOUNDS[1],
                   m_OpenPosition=[DRAWER_PULL[0], round(y + DRAWER_PULL[1], 4), DRAWER_PULL[2] - 0.1],
                   m_CanOrder=False),
        ], [
            b.sprite('switches/' + contents, (0, 0.02), 0.05, obj_name='HoldParent', active=False),
        ], position=(0, y, -0.1)))
    return b.obj('Dresser', children=[
        b.sprite('switches/dresser', (0, 0), 0, obj_name='Body'),
        # things can stand on its top
        b.obj('Top', [b.comp('BoxCollider2D', m_Size=[0.88, 0.1])], position=(0, DRESSER_H - 0.05, 0),
              layer=GROUND_LAYER),
    ] + drawers, position=(DRESSER_X, b.BOARDS, b.Z_FURNITURE - 0.2))


def toy_plane(b):
    """A toy plane on the dresser: held, it noses up; let go it levels out again, unless something takes
    it (a tray, the car's boot), which keeps it flying."""
    w, h = b.world_size('switches/toy_plane')
    return b.obj('ToyPlane', [
        b.comp('SpriteRenderer', m_Sprite='switches/toy_plane'),
        b.comp('BoxCollider2D', m_Size=[round(w * 0.9, 3), round(h, 3)], m_Offset=[0, round(h / 2, 3)]),
        b.comp('ObjectBottom', m_Width=round(w * 0.6, 3)),
        b.comp('GravityObject', m_PickSound=16, m_DropSound=17, m_Mask=b.GROUND_MASK),   # PickPlastic, DropPlastic
        b.comp('RotateOnDown', m_RotateBack=True, m_Rotation=[0, 0, 18]),
    ], position=(DRESSER_X, b.BOARDS + DRESSER_H, 0))


def floor_switches(f, b):
    """The "Switches" group of floor f (b: the scene builder module)."""
    path = 'House/Floor%d/Switches' % f
    things = [lamp(b, f, x, where, path) for lf, x, where in LAMPS if lf == f]
    if f == 0:
        things += [ceiling_light(b, path), kitchen_clock(b)]
    if f == 1:
        things += [curtains(b, path), hills_picture(b), cuckoo_clock(b, path), disco_ball(b, path)]
    if f == 2:
        things += [dresser(b, path)]
    return [b.obj('Switches', children=things)] if things else []


def floor_props(f, b):
    """Props of floor f that belong with the switches (the plane on the dresser)."""
    return [toy_plane(b)] if f == 2 else []


CAR_FLOOR = 1


def dress_props(f, props, b):
    """Gives the toy car of the living room its back doors; the car keeps its name and its place."""
    if f != CAR_FLOOR:
        return props
    for car in props:
        if car['name'] != 'ToyCar':
            continue
        for c in car['components']:
            if c['type'] == 'SpriteRenderer':
                c['m_Sprite'] = 'switches/toy_car_body'
        car['components'].append(b.comp('CarBackdoors', m_OpenSound=HATCH_SOUNDS[0], m_CloseSound=HATCH_SOUNDS[1],
                                        m_IsOpened=False))
        w, h = b.world_size('props/toy_car')
        # the hatch's hinge is the top of the boot's opening (19, 26 px of the 106 x 62 picture)
        hinge = (round(0.19 - w / 2, 3), round(h - 0.26, 3))
        car.setdefault('children', []).extend([
            b.obj('BackDoors', [
                b.comp('SpriteRenderer', m_Sprite='switches/toy_car_hatch'),
                b.comp('BoxCollider2D', m_Size=[0.26, 0.24], m_Offset=[0, 0.11]),
                b.comp('InteractableObject', m_CanOrder=False),
                b.comp('TweenRotation', enabled=False, duration=0.35, method=2),
            ], position=(hinge[0], hinge[1], -0.01), rotation=[-179, 0, 0]),
            b.obj('Collider', [
                b.comp('BoxCollider2D', enabled=False, m_Size=[0.4, 0.45], m_Offset=[0, 0.1], m_IsTrigger=True),
                b.comp('HoldingObject', m_OffsetY=0.0, m_Width=0.3),
            ], position=(hinge[0] + 0.05, 0.3, -0.02)),
        ])
    return props


# ---------------------------------------------------------------- the scenario and the screenshots

LIVING = 'House/Floor1/Switches/'


def _tap_object(path, offset=(0, 0)):
    return [{'touch': 'down', 'object': path, 'offset': list(offset)}, {'frames': 3}, {'touch': 'up'}]


def scenario_living_room(b):
    """The living room's lights and curtains: the disco ball lights up; the lamp on the shelf goes on;
    the left curtain is gathered, the pot plant put on its sill stays there, and when the curtain is
    spread again the plant falls to the boards."""
    ball = LIVING + 'DiscoBall'
    plant = 'House/Floor1/Props/PotPlant'
    curtain = LIVING + 'Curtains/CurtainLeft'
    steps = b.to_level_select()
    steps += b.tap(b.menu_point('Floor2'))
    steps += [b.until('House', b.HOUSE_SHOWN, True, 3), {'wait': 0.6},
              b.expect(ball, 'components.DiscoBallClick.m_Enabled', False),
              b.expect(ball + '/Ball/Spot0', 'activeInHierarchy', False),
              {'log': 'tap the disco ball'}] + _tap_object(ball, (0, -134)) + [
              {'wait': 0.5},
              b.expect(ball, 'components.DiscoBallClick.m_Enabled', True),
              b.expect(ball + '/Ball/Spot0', 'activeInHierarchy', True),
              {'log': 'swipe to the window'}, b.SWIPE_RIGHT,
              b.until(b.CAMERA, 'position.x', None, 3, below=-11), {'wait': 1.0},
              {'log': 'tap the lamp'}] + _tap_object(LIVING + 'Lamp', (0, 60)) + [
              b.expect(LIVING + 'Lamp', 'components.ToggleLamp.m_Enabled', True),
              b.expect(LIVING + 'Lamp/Light', 'activeInHierarchy', True),
              {'log': 'gather the left curtain'}] + _tap_object(curtain, (60, -150)) + [
              {'wait': 0.8},
              b.expect(curtain, 'components.Curtains.m_IsShrinked', True),
              b.expect(LIVING + 'Curtains/SillLeft', 'activeInHierarchy', True),
              {'log': 'put the pot plant on the sill'},
              {'drag': {'from': {'object': plant, 'offset': [0, 20]},
                        'to': {'object': LIVING + 'Curtains/SillLeft', 'offset': [0, 40]}}, 'seconds': 0.8},
              {'wait': 1.5},
              b.expect(plant, 'position.y', None, above=10.4),
              {'log': 'spread the curtain: the plant falls'}] + _tap_object(curtain, (40, -150)) + [
              b.until(plant, 'position.y', None, 3, below=8.5),
              {'wait': 0.5},
              b.expect(curtain, 'components.Curtains.m_IsShrinked', False),
              b.expect(plant, 'components.GravityObject.m_IsFalling', False)]
    return steps


SCENARIOS = [('switches_living_room', scenario_living_room)]


def screenshot_steps(b, f, shots):
    """The kitchen with its ceiling light on; the living-room window with its lamp on and its curtains
    gathered, then the stage under the lit disco ball; the bedroom's dresser with a drawer open."""
    if f == 0:
        return _tap_object('House/Floor0/Switches/CeilingLight', (0, -60)) + [
            {'wait': 1.2}, {'screenshot': shots + 'floor0_ceiling_light.png'}]
    if f == 1:
        return ([b.SWIPE_RIGHT, {'wait': 1.5}] + _tap_object(LIVING + 'Lamp', (0, 60)) + _tap_object(LIVING + 'Curtains/CurtainLeft', (60, -150)) +
                _tap_object(LIVING + 'Curtains/CurtainRight', (-60, -150)) + _tap_object(LIVING + 'HillsPicture') +
                [{'wait': 0.8}, {'screenshot': shots + 'floor1_window.png'}, {'wait': 2.0},
                 b.SWIPE_LEFT, b.until(b.CAMERA, 'position.x', None, 3, above=-6), {'wait': 1.5}] +
                _tap_object(LIVING + 'DiscoBall', (0, -134)) + _tap_object(LIVING + 'CuckooClock', (0, 80)) +
                [{'wait': 0.6}, {'screenshot': shots + 'floor1_disco.png'}])
    if f == 2:
        return ([b.SWIPE_RIGHT, {'wait': 0.5}, b.SWIPE_RIGHT, {'wait': 0.5}, b.SWIPE_RIGHT, {'wait': 1.5}] +
                _tap_object('House/Floor2/Switches/Dresser/DrawerTop') + _tap_object('House/Floor2/Switches/Lamp', (0, 60)) +
                [{'wait': 0.8}, {'screenshot': shots + 'floor2_dresser.png'}])
    return []
