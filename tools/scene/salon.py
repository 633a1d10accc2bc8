"""The hair salon on floor 2 (x 8..14, the elevator beyond): the salon chair takes a doll, the hood
dryer hangs over it on its stand, and the scissors and the shaver rest on a trolley by the wall.
Called by build_scenes.py for floor 2's props and scenarios; the art is assets/art/_make/salon.py.

    python3 tools/scene/build_scenes.py

The hood is in front of every resting doll of the floor (it covers the seated doll's head when it is
down), the stand in front of the hood's rod. Nothing touchable stands under the up button's column
(x 9.4..11.9 up to 2.6 above the floor's bottom)."""
import stations

FLOOR = 2
CHAIR_X = 8.4             # the salon chair of the furniture table
CHAIR_INDEX = 3           # its place in FURNITURE[2]
# The hood's rim: raised this far above the floor's bottom, lowered by HOOD_DROP onto the doll's head.
HOOD_RAISED, HOOD_DROP = 3.95, 0.6
HOOD_Z, STAND_Z = -12.0, -12.2
HOOD_SECONDS = 0.6        # the hood's ride, either way
HOOD_SCALE = 1.25         # the hood's picture is drawn for a child's head; afros are bigger
TROLLEY_X = 12.9
TROLLEY_TOP = 0.96        # the tray above the trolley's feet
SCISSORS_X, SHAVER_X = 12.65, 13.25
# sounds (SoundType values) and faces
HAIR_AFRO, PICK_METAL, DROP_METAL, PICK_PLASTIC, DROP_PLASTIC = 75, 25, 24, 16, 17
OPEN, LAUGH, WOW = 2, 4, 5
EASE_IN_OUT, PING_PONG = 3, 2
HAIR_BITS = '#8a6a52'
MIN_TOUCH = 0.45          # world units: the least height of a touch box


def _path(*names):
    return '/'.join(['House/Floor%d/Props' % FLOOR] + list(names))


def _effect(b, name, colour, rate, speed, size, direction, position=(0, 0, 0), active=True, burst=0):
    """Hair bits or hot air. A burst effect (the puff of cut hair) is cloned under a doll's head zone,
    which carries the doll's scale: its sizes and speeds are small."""
    main = {'duration': 0.6 if burst else 1.0, 'looping': not burst, 'playOnAwake': True,
            'startLifetime': {'min': 0.3, 'max': 0.7}, 'startSpeed': {'min': speed * 0.4, 'max': speed},
            'startSize': {'min': size * 0.6, 'max': size}, 'startColor': {'color': colour},
            'gravityModifier': 0.3 if burst else 0.0, 'maxParticles': 40, 'randomSeed': 13}
    emission = {'enabled': bool(burst), 'rateOverTime': rate}
    if burst:
        emission['bursts'] = [{'time': 0.0, 'count': burst}]
    return b.obj(name, [b.comp('ParticleSystem', m_SortingOrder=70, main=main, emission=emission,
                               shape={'kind': 2, 'radius': 0.05, 'angle': 60, 'direction': direction})],
                 position=position, active=active)


def _sources(b, first, second, second_on_enable=False):
    out = [b.comp('AudioSource', m_Clip=first, m_Loop=True, m_PlayOnAwake=False, m_Volume=0.7)]
    out.append(b.comp('AudioSource', enabled=not second_on_enable, m_Clip=second, m_Loop=True,
                      m_PlayOnAwake=second_on_enable, m_Volume=0.7))
    return out


def chair(b):
    """The salon chair's station: a doll let go on it sits down on the seat."""
    seat = b.top_of(FLOOR, CHAIR_INDEX)
    return stations._seat(b, 'ChairDryer', 'SalonChair', CHAIR_X, seat, 0.05, trigger=(1.2, 1.6))


def hood_dryer(b):
    w, h = b.world_size('salon/dryer_hood')
    dome = 0.96
    raised = [CHAIR_X, HOOD_RAISED, HOOD_Z]
    lowered = [CHAIR_X, round(HOOD_RAISED - HOOD_DROP, 3), HOOD_Z]
    hood = b.obj('HoodDryer', [
        b.comp('SpriteRenderer', m_Sprite='salon/dryer_hood'),
        b.comp('BoxCollider2D', m_Size=[round(w * 0.9, 3), dome], m_Offset=[0, round(dome / 2, 3)]),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(w, 3)),
        b.comp('TweenLocalPosition', enabled=False, duration=HOOD_SECONDS, method=EASE_IN_OUT,
               **{'from': raised, 'to': lowered}),
        b.comp('HairDryer', m_CanOrder=False, m_Sound=HAIR_AFRO, m_Emotion=WOW, m_LoweredPosition=lowered,
               m_Chair=_path('SalonChair') + '#ChairDryer'),
    ], [
        # hot air out under the rim, on both sides of the head
        _effect(b, 'Particle', '#fff3d6', 24, 0.8, 0.07, [-0.5, -1, 0], position=(-0.45, 0.1, -0.05)),
        _effect(b, 'Particle2', '#fff3d6', 24, 0.8, 0.07, [0.5, -1, 0], position=(0.45, 0.1, -0.05)),
    ], position=tuple(raised), scale=[HOOD_SCALE, HOOD_SCALE, 1])
    stand = b.obj('HoodDryerStand', [b.comp('SpriteRenderer', m_Sprite='salon/dryer_stand')],
                  position=(CHAIR_X, b.STAND, STAND_Z))
    # the stand's arm holds the rod: its top is where the raised hood's rod enters it
    arm_y = HOOD_RAISED + 1.1 * HOOD_SCALE
    stand['scale'] = [1, round((arm_y - b.STAND) / b.world_size('salon/dryer_stand')[1], 4), 1]
    return [hood, stand]


def trolley(b):
    top = b.STAND + TROLLEY_TOP
    w, _ = b.world_size('salon/trolley')
    return [b.obj('SalonTrolley', [b.comp('SpriteRenderer', m_Sprite='salon/trolley')],
                  position=(TROLLEY_X, b.STAND, b.Z_FURNITURE - 1.0)),
            b.ground('House/Floor%d/Props' % FLOOR, 'SalonTrolleyTop', TROLLEY_X - w * 0.42, TROLLEY_X + w * 0.42,
                     top - b.GROUND_BAND, top)]


def _tool(b, name, art, x, kind, moving, sounds, pick, drop, **fields):
    w, h = b.world_size('salon/' + art)
    _, py = b.pivot('salon/' + art)
    below = h * py                     # the picture's bottom under its position
    top = b.STAND + TROLLEY_TOP
    th = max(h, MIN_TOUCH)
    return b.obj(name, [
        b.comp('SpriteRenderer', m_Sprite='salon/' + art),
        b.comp('BoxCollider2D', m_Size=[round(w, 3), round(th, 3)], m_Offset=[0, round(h / 2 - below, 4)]),
        b.comp('ObjectBottom', m_Center=[0, round(-below, 4), 0], m_Width=round(w * 0.7, 3)),
        b.comp('GravityObject', m_PickSound=pick, m_DropSound=drop, m_Mask=b.GROUND_MASK),
        b.comp(kind, **fields),
    ] + sounds, [moving,
                 _effect(b, 'SoundParticle', HAIR_BITS, 30, 0.6, 0.05, [0, -1, 0]),
                 _effect(b, 'HairParticles', HAIR_BITS, 0, 0.2, 0.02, [0, 1, 0], active=False, burst=24)],
        position=(x, round(top + below, 4), 0))


def scissors(b):
    blade = b.obj('Scizors2', [b.comp('SpriteRenderer', m_Sprite='salon/scissors_blade'),
                               b.comp('TweenRotation', enabled=False, duration=0.12, style=PING_PONG,
                                      **{'from': [0, 0, 11], 'to': [0, 0, -6]})],
                  position=(0, 0, -0.01), rotation=[0, 0, 11])
    return _tool(b, 'Scissors', 'scissors', SCISSORS_X, 'Scizors', blade,
                 _sources(b, 'Prop_Scissors', 'Prop_BladesLoop'), PICK_METAL, DROP_METAL, m_Emotion=LAUGH)


def shaver(b):
    head = b.obj('Shaver1', [b.comp('SpriteRenderer', m_Sprite='salon/shaver_head'),
                             b.comp('TweenLocalPosition', enabled=False, duration=0.05, style=PING_PONG,
                                    **{'from': [-0.015, -0.08, -0.01], 'to': [0.015, -0.08, -0.01]})],
                 position=(0, -0.08, -0.01))
    return _tool(b, 'Shaver', 'shaver', SHAVER_X, 'Shaver', head,
                 _sources(b, 'Prop_ShaverLoop', 'Prop_ShaveLoop', second_on_enable=True), PICK_PLASTIC, DROP_PLASTIC,
                 m_Emotion=OPEN)


def floor_salon(f, b):
    """The salon's things on floor f, as prop objects (b: the scene builder module)."""
    if f != FLOOR:
        return []
    return [chair(b)] + hood_dryer(b) + trolley(b) + [scissors(b), shaver(b)]


# ---------------------------------------------------------------- scenario

HAIR = '/Body1/Spine1/Spine2/Spine3/Head 1/Hair/'
HEAD = '/Body1/Spine1/Spine2/Spine3/Head 1'


def scenario_afro_and_cut(b, shots=None):
    """Floor 2, the salon: a doll out of the strip is put in the salon chair; a tap lowers the hood, it
    blows, and the doll comes out with an afro in her own white hair and the hood rises again. Then the
    scissors snip at her head until the afro gives way to the next plain style."""
    import strip_scene
    steps = b.to_level_select()
    steps += b.enter_floor('Floor3a', FLOOR, True, 'level select: floor 2, right')
    steps += strip_scene.open_strip(b)
    name = strip_scene.STRIP_DOLLS[0]
    doll = _path('SalonChair', name)   # a seated doll is the chair's child
    cam_x, cam_y = 6, b.camera_height(FLOOR) - 2
    seat = b.world_to_screen(CHAIR_X, b.floor_y(FLOOR) + b.top_of(FLOOR, CHAIR_INDEX) + 0.4, cam_x, cam_y)
    steps += [{'log': 'a doll out of the strip into the salon chair'},
              {'drag': {'from': {'at': strip_scene.strip_screen(b, 0)}, 'to': {'at': seat}}, 'seconds': 0.8},
              b.until(_path('SalonChair'), 'components.ChairDryer.m_Character', timeout=3, notEquals=None),
              {'wait': 0.8}]
    steps += [{'log': 'the hood comes down, blows and goes up again'},
              {'touch': 'down', 'object': _path('HoodDryer'), 'offset': [0, 30]}, {'frames': 2}, {'touch': 'up'},
              {'expectSound': {'clip': 'HairAfro', 'atLeast': 1}},
              b.until(_path('HoodDryer'), 'components.HairDryer.makingAfro', True, 2)]
    steps += _shot(shots, 'floor2_salon_dryer.png') + [
              b.until(_path('HoodDryer'), 'components.HairDryer.makingAfro', False, 3),
              b.expect(doll + HAIR + 'Afro', 'active', True),
              b.expect(doll + HAIR + 'Bun', 'active', False),
              b.until(_path('HoodDryer'), 'position.y', b.floor_y(FLOOR) + HOOD_RAISED, 2, tolerance=0.01),
              {'wait': 0.5}] + _shot(shots, 'floor2_salon_afro.png')
    steps += [{'log': 'the scissors snip at her head'},
              {'drag': {'from': {'object': _path('Scissors')}, 'to': {'object': doll + HEAD, 'offset': [0, 20]}},
               'seconds': 0.8, 'hold': True},
              {'wait': 1.0}] + _shot(shots, 'floor2_salon_snip.png') + [
              {'wait': 1.4}, {'touch': 'up'}, {'wait': 1.0},
              b.expect(doll + HAIR + 'Afro', 'active', False),
              b.expect(doll + HAIR + 'Short', 'active', True),
              {'expectSound': {'clip': 'DiscoOn', 'atLeast': 1}}] + _shot(shots, 'floor2_salon_cut.png')
    return steps


def _shot(shots, name):
    return [{'screenshot': shots + name}] if shots else []


def write_assets(root, b):
    """The salon in use, three moments of it: build/kivo --headless --scene Game --script
    tools/scene/salon_screenshots.json --frames 1"""
    import json
    import os
    about = 'Generated by tools/scene/salon.py. ' + scenario_afro_and_cut.__doc__.strip()
    with open(os.path.join(root, 'tools', 'scene', 'salon_screenshots.json'), 'w', encoding='utf-8') as f:
        json.dump({'about': about, 'steps': scenario_afro_and_cut(b, 'docs/screenshots/')}, f, indent=1,
                  ensure_ascii=False)
        f.write('\n')


SCENARIOS = [('salon_afro_and_cut', scenario_afro_and_cut)]
