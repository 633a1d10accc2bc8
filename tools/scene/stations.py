"""Places where the dolls sit, sing, play and jump, and the play room's toys. Called by
build_scenes.py for each floor's props.

    floor 0, cafe:         a chair beside each cafe table
    floor 1, living room:  the sofa seat; on the music stage a guitar stand, the drums, the microphone
                           stand and the keyboard (between the band's instruments)
    floor 3, playroom:     the basketball hoop on the wall with its small ball on the shelf, the
                           skateboard in front of the shelf, the trampoline, the fire extinguisher on
                           its wall holder

A doll is taken by its feet (its origin): a station puts that point on its own position plus its
m_MyOffset. Seated dolls draw their thighs short, so the hips stay where a standing doll has them, a
child's HIP above its feet: a seat puts the feet that far below the seat. Players of the stage stand
or sit just behind their instrument (a positive z offset), so the instrument is drawn in front."""
import json
import os

DOLL_TAG = 'Character'   # dolls.py tags every doll so
HIP = 0.75               # world units from a child doll's feet to its hips
BEHIND = 0.2             # how far behind its instrument a player is drawn
SMILE, LAUGH = 1, 4
PICK_PLASTIC, DROP_PLASTIC, PICK_METAL, DROP_METAL = 16, 17, 25, 24
CHAIR_SEAT = 0.58        # the chair picture's seat above its feet
# Stations stand behind every prop (those are put in depth at z <= 0), so their triggers never catch a
# touch meant for a prop in front; a doll taken sits just in front of its seat.
STATION_Z = 0.5
TOUCH_REACH = 1.5        # a doll let go this near a station (feet to station) is taken


def _path(f, *names):
    return '/'.join(['House/Floor%d/Props' % f] + list(names))


def _art(b, name):
    w, h = b.world_size('stations/' + name)
    return w, h


def _trigger(b, w, h, dy=None):
    return b.comp('BoxCollider2D', m_IsTrigger=True, m_Size=[round(w, 3), round(h, 3)],
                  m_Offset=[0, round(h / 2 if dy is None else dy, 3)])


def _particles(name, colour, rate, speed, direction, active=True, emitting=False):
    """A small effect; the station switches its emission (or, with `emitting`, the object) on."""
    return {'name': name, 'active': active, 'components': [{
        'type': 'ParticleSystem', 'm_SortingOrder': 60,
        'main': {'duration': 1.0, 'looping': True, 'playOnAwake': True,
                 'startLifetime': {'min': 0.3, 'max': 0.6}, 'startSpeed': {'min': speed * 0.5, 'max': speed},
                 'startSize': {'min': 0.04, 'max': 0.09}, 'startColor': {'color': colour}, 'maxParticles': 40,
                 'randomSeed': 11},
        'emission': {'enabled': emitting, 'rateOverTime': rate},
        'shape': {'kind': 2, 'radius': 0.05, 'angle': 30, 'direction': direction}}]}


def _bottom(b, w):
    return b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(w, 3))


def _seat(b, kind, name, x, y, seat, art=None, trigger=(1.2, 1.2), **fields):
    comps = []
    if art:
        comps.append(b.comp('SpriteRenderer', m_Sprite='stations/' + art))
    comps += [_trigger(b, *trigger), _bottom(b, trigger[0]),
              b.comp(kind, m_SnapTags=[DOLL_TAG], m_MinDistance=TOUCH_REACH, m_StateName='Sitting',
                     m_MyOffset=[0, round(seat - HIP, 3), -0.05], m_Emotion=SMILE, m_CanOrder=False, **fields)]
    return b.obj(name, comps, position=(x, y, STATION_Z))


# ---------------------------------------------------------------- the music stage

# name: (art, component, x, the art's scale, the doll's state, its loop, its tap, the player's offset
# (x, y), tag). The stage is shared with the band's instruments and lies under the screen's buttons
# but for two gaps (x -4.0..-2.6 and -1.62..-1.04), so the drums and the keyboard are drawn
# small; the player still plays at full size.
STAGE = {
    'GuitarStand': ('guitar_stand', 'PushOutInstrument', -1.43, 0.75, 'GuitarStand', 'Instrument_Guitar',
                    'Tap_Guitar', (0, 0), None),
    'Drums': ('drums', 'Drums2', -3.5, 0.72, 'Drumming', 'Instrument_Drums', 'Tap_Drums', (0.05, 0.4 - HIP),
              None),
    'Keyboard': ('keyboard', 'PushOutInstrument', -2.815, 0.4, 'Keyboard', 'Instrument_Synth', None, (0, 0), None),
    'MicStand': ('mic_stand', 'PushOutInstrument', -1.16, 0.7, 'Singing', 'Instrument_Microphone', None, (0, 0),
                 'Microphone'),
}
ON_HAND = round(1 / 3.92, 4)   # a stick keeps its size in a doll's hand


def stage_station(b, f, name, top):
    art, kind, x, k, state, loop, tap, (dx, dy), tag = STAGE[name]
    w, h = _art(b, art)
    w, h = w * k, h * k
    fields = dict(m_SnapTags=[DOLL_TAG], m_MinDistance=TOUCH_REACH, m_StateName=state, m_LockAnimation=True,
                  m_Emotion=SMILE, m_MusicSound=loop, m_Source=_path(f, name) + '#AudioSource',
                  m_MyOffset=[dx, round(dy, 3), BEHIND], m_CanOrder=False)
    if tap:
        fields['m_ClickSound'] = tap
    comps = [_trigger(b, max(w, 0.5), min(h, 1.1)), _bottom(b, w),
             b.comp('AudioSource', m_Clip=loop, m_Loop=True, m_PlayOnAwake=False, m_Volume=0.7)]
    children = [b.obj('Art', [b.comp('SpriteRenderer', m_Sprite='stations/' + art)], scale=[k, k, 1])]
    if name == 'Drums':
        hand = dict(m_Position=[0, -0.03, -0.05], m_Rotation=[0, 0, 160], m_Scale=[ON_HAND, ON_HAND, 1])
        fields.update(m_Stick1Transform=hand, m_Stick2Transform=hand)
        children += [b.obj('Stick%d' % i, [b.comp('SpriteRenderer', m_Sprite='stations/drum_stick',
                                                  m_SortingOrder=40)],
                           position=(0.1 * i - 0.05, h * 0.5, -0.02), rotation=[0, 0, -50 + 25 * i],
                           scale=[0.8, 0.8, 1]) for i in (1, 2)]
    comps.append(b.comp(kind, **fields))
    if name == 'MicStand':
        comps += [b.comp('TweenScale', enabled=False, duration=0.45, method=5, **{'from': [1.15, 0.88, 1], 'to': [1, 1, 1]}),
                  b.comp('Microphone2', m_CanOrder=False)]
        children.append(_particles('Particle System', '#fff3b0', 60, 0.9, [0, 1, 0]))
        children[-1]['position'] = [0, round(h * 0.9, 3), -0.01]
    if name == 'Keyboard':
        # the keys answer taps with their note, pitched by where the keyboard is tapped
        keys_w = w * 0.86
        children.append(b.obj('Keys', [
            b.comp('BoxCollider2D', m_Size=[round(keys_w, 3), round(0.3 * k, 3)], m_Offset=[0, 0]), _bottom(b, keys_w),
            b.comp('AudioSource', m_Clip='Synth_Note', m_PlayOnAwake=False, m_Volume=0.8),
            b.comp('Synthesizer', m_CanOrder=False, m_Source=_path(f, name, 'Keys') + '#AudioSource',
                   m_Lowest=_path(f, name, 'Keys', 'Lowest'), m_Highest=_path(f, name, 'Keys', 'Highest')),
            b.comp('SynthesizerCollider')], [
            b.obj('Lowest', position=(round(-keys_w / 2, 3), 0, 0)),
            b.obj('Highest', position=(round(keys_w / 2, 3), 0, 0))], position=(0, round(0.57 * k, 3), -0.01)))
    return b.obj(name, comps, children, position=(x, top, STATION_Z), tag=tag)


# ---------------------------------------------------------------- the play room

JUMP_HEIGHT = 0.7         # how high the trampoline throws its doll
BED = 0.16                # the bed's height above the trampoline's feet
JUMP_SECONDS = 0.9        # one bounce; the dolls' "Jumping" clip is as long


def write_trampoline_controller(root):
    folder = os.path.join(root, 'assets', 'animations', 'stations')
    os.makedirs(folder, exist_ok=True)
    J = JUMP_SECONDS
    keys = [[round(J * i / 8, 4), round(BED + JUMP_HEIGHT * (1 - (2 * i / 8 - 1) ** 2), 4)] for i in range(9)]
    docs = {
        'trampoline_jump.json': {'length': J, 'loop': True,
                                 'curves': [{'path': '', 'property': 'localPosition.y', 'keys': keys}]},
        'trampoline_rest.json': {'length': 1.0, 'loop': True,
                                 'curves': [{'path': '', 'property': 'localPosition.y', 'keys': [[0, BED], [1, BED]]}]},
        'trampoline.controller.json': {
            'parameters': [{'name': 'Jumping', 'type': 'bool'}],
            'layers': [{'name': 'Base', 'weight': 1, 'defaultState': 'Rest', 'states': [
                {'name': 'Rest', 'clip': 'stations/trampoline_rest'}, {'name': 'Jump', 'clip': 'stations/trampoline_jump'}],
                'transitions': [
                    {'from': 'Rest', 'to': 'Jump', 'conditions': [{'parameter': 'Jumping', 'mode': 'If'}]},
                    {'from': 'Jump', 'to': 'Rest', 'conditions': [{'parameter': 'Jumping', 'mode': 'IfNot'}]}]}]},
    }
    for name, d in docs.items():
        with open(os.path.join(folder, name), 'w', encoding='utf-8') as fh:
            json.dump(d, fh, indent=1)
            fh.write('\n')


def trampoline(b, x, y):
    w, _ = _art(b, 'trampoline')
    jumper = b.obj('Jumper', [
        _trigger(b, w * 0.9, 1.2), _bottom(b, w),
        b.comp('Animator', m_Controller='stations/trampoline'),
        b.comp('Trampoline', m_SnapTags=[DOLL_TAG], m_StateName='Jumping', m_Emotion=LAUGH, m_MyOffset=[0, 0, -0.05],
               m_CanOrder=False),
    ], [_particles('Particle1', '#f7b267', 30, 0.8, [-1, 1, 0], active=False, emitting=True),
        _particles('Particle2', '#7fb3d5', 30, 0.8, [1, 1, 0], active=False, emitting=True)], position=(0, BED, 0))
    return b.obj('Trampoline', [b.comp('SpriteRenderer', m_Sprite='stations/trampoline')], [jumper],
                 position=(x, y, STATION_Z))


def skateboard(b, f, x, y):
    w, h = _art(b, 'skateboard')
    name = 'Skateboard'
    return b.obj(name, [
        b.comp('SpriteRenderer', m_Sprite='stations/skateboard'),
        b.comp('BoxCollider2D', m_Size=[round(w * 0.95, 3), 0.45], m_Offset=[0, 0.2]),
        _trigger(b, w, 1.0, 0.5),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(w * 0.7, 3)),
        b.comp('AudioSource', m_Clip='Prop_RollingLoop', m_Loop=True, m_PlayOnAwake=False, m_Volume=0.8),
        b.comp('InertableObject', m_CanSlide=True, m_PickSound=PICK_PLASTIC, m_DropSound=DROP_PLASTIC,
               m_Mask=b.GROUND_MASK),
        b.comp('AnimationSnapper', m_SnapTags=[DOLL_TAG], m_MinDistance=TOUCH_REACH, m_StateName='SkateStand',
               m_Emotion=LAUGH, m_MyOffset=[0, round(h * 0.45, 3), -0.05]),
        b.comp('SkateRide'),
    ], [_particles('Particle2', '#d8c3a5', 40, 0.5, [0, 1, 0])], position=(x, y, 0))


def hoop(b, f, x, y):
    """The hoop on the wall; (x, y) is the ring's centre."""
    bw, bh = _art(b, 'hoop_board')
    ring = b.obj('Basketball2', [b.comp('SpriteRenderer', m_Sprite='stations/hoop_ring', m_SortingOrder=5),
                                 b.comp('TweenScale', enabled=False, duration=0.4, method=5,
                                        **{'from': [1.15, 1.15, 1], 'to': [1, 1, 1]})], [
        b.obj('BasketballNet', [b.comp('SpriteRenderer', m_Sprite='stations/hoop_net'),
                                b.comp('TweenScale', enabled=False, duration=0.5, method=5,
                                       **{'from': [1, 0.75, 1], 'to': [1, 1, 1]})], position=(0, 0, 0.01))])
    return b.obj('BasketballHoop', [
        _trigger(b, 0.8, 0.7, 0.1),
        b.comp('BacketBall'),
    ], [b.obj('Board', [b.comp('SpriteRenderer', m_Sprite='stations/hoop_board')], position=(0, 0.45, 0.05)),
        ring, b.obj('Target', position=(0, -0.3, 0))], position=(x, y, 0))


def basketball(b, x, y):
    w, h = _art(b, 'basketball')
    return b.obj('Basketball', [
        b.comp('SpriteRenderer', m_Sprite='stations/basketball'),
        b.comp('CircleCollider2D', m_Radius=round(max(w, 0.45) / 2, 3), m_Offset=[0, round(h / 2, 3)]),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(w * 0.6, 3)),
        b.comp('InertableObject', m_CanSlide=True, m_PickSound=PICK_PLASTIC, m_DropSound=DROP_PLASTIC,
               m_Mask=b.GROUND_MASK),
        b.comp('AudioSource', m_Clip='Prop_RollingLoop', m_Loop=True, m_PlayOnAwake=False, m_Volume=0.6),
    ], position=(x, y, 0))


def extinguisher(b, f, x, y):
    """The extinguisher hangs with its bottom at y on its holder."""
    w, h = _art(b, 'extinguisher')
    body = b.obj('Fire_Extinguisher1', [b.comp('SpriteRenderer', m_Sprite='stations/extinguisher'),
                                        b.comp('TweenRotation', enabled=False, duration=0.15)],
                 [_particles('Particles', '#f4f4f4', 80, 2.0, [1, 0.4, 0])], position=(0, 0, 0))
    body['children'][0]['position'] = [0.2, round(h * 0.85, 3), -0.01]
    ext = b.obj('FireExtinguisher', [
        b.comp('BoxCollider2D', m_Size=[round(max(w, 0.45), 3), round(h, 3)], m_Offset=[0, round(h / 2, 3)]),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(w * 0.8, 3)),
        b.comp('AudioSource', m_Clip='FireExtinguisher', m_Loop=True, m_PlayOnAwake=False, m_Volume=0.7),
        b.comp('TweenPosition', enabled=False, duration=0.35, method=3),
        b.comp('FireExtinguisher', m_PickSound=PICK_METAL, m_DropSound=DROP_METAL, m_Mask=b.GROUND_MASK),
    ], [body], position=(x, y, 0), tag='FireExtinguisher')
    holder = b.obj('ExtinguisherHolder', [
        b.comp('SpriteRenderer', m_Sprite='stations/extinguisher_holder'),
        b.comp('BoxCollider2D', m_IsTrigger=True, m_Size=[0.8, round(h + 0.4, 3)], m_Offset=[0, round(h / 2 - 0.3, 3)]),
        b.comp('FireExtinguisherHolder'),
    ], position=(x, y + h * 0.6, 0.3))
    return [holder, ext]


# ---------------------------------------------------------------- where they are

def floor_stations(f, b):
    """The stations and toys of floor f, as prop objects (b: the scene builder module)."""
    out = []
    if f == 0:
        out += [_seat(b, 'AnimationSnapper', 'CafeChair%d' % i, x, b.BOARDS, CHAIR_SEAT, art='chair',
                      trigger=(0.8, 1.1)) for i, x in ((1, -5.3), (2, -3.35))]
    if f == 1:
        # the sofa's middle, between the cushion and the teddy
        sofa_top = b.top_of(1, 1)
        out.append(_seat(b, 'AnimationSnapper', 'SofaSeat', -6.5, sofa_top, 0.05, trigger=(1.6, 0.9)))
        stage = b.top_of(1, 2)
        out += [stage_station(b, f, n, stage) for n in STAGE]
    if f == 3:
        out.append(hoop(b, f, -8.9, 2.55))
        out.append(basketball(b, -6.0, b.top_of(3, 1, 2)))
        out.append(skateboard(b, f, -6.9, b.BOARDS))
        out.append(trampoline(b, -4.6, b.BOARDS))
        out += extinguisher(b, f, -2.95, 1.25)
    return out


def write_assets(root, b):
    write_trampoline_controller(root)
    # the stage in play, three moments of it: build/kivo --headless --scene Game --script
    # tools/scene/stations_screenshots.json --frames 1
    import strip_scene
    steps = scenario_sing_and_drum(b)
    steps += b.tap(strip_scene.button_point(b, True), 'the teddy button closes the strip') + [
        {'wait': 1.0}, b.SWIPE_LEFT, {'wait': 1.5}]
    for i in range(3):
        steps += [{'screenshot': 'docs/screenshots/stage_playing%d.png' % (i + 1)}, {'wait': 0.25}]
    with open(os.path.join(root, 'tools', 'scene', 'stations_screenshots.json'), 'w', encoding='utf-8') as fh:
        json.dump({'about': 'The music stage with a singer and a drummer, three pictures a quarter second apart.',
                   'steps': steps}, fh, indent=1)
        fh.write('\n')


# ---------------------------------------------------------------- scenario

def scenario_sing_and_drum(b):
    """Floor 1: Lina is put at the microphone and sings in her own voice; a second doll out of the strip
    is put on the drums, whose loop starts at the singing's playback time."""
    import strip_scene
    steps = b.to_level_select()
    steps += b.enter_floor('Floor2', 1, False, 'level select: floor 1, left')
    lina = 'House/Floor1/Lina'
    mic, drums = _path(1, 'MicStand'), _path(1, 'Drums')
    steps += [{'log': 'Lina to the microphone'},
              b.drag_prop({'object': lina}, {'object': mic, 'offset': [0, 40]}, 1.0),
              b.until(mic, 'components.PushOutInstrument.m_HoldingObject', True, 3),
              {'wait': 1.5}]
    steps += strip_scene.open_strip(b)
    friend = strip_scene.STRIP_DOLLS[0]
    steps += [{'log': 'a second doll out of the strip onto the drums'},
              {'drag': {'from': {'at': strip_scene.strip_screen(b, 0)}, 'to': {'object': drums, 'offset': [0, 40]}},
               'seconds': 1.0},
              b.until(drums, 'components.Drums2.m_HoldingObject', True, 3),
              {'wait': 1.0},
              {'expectSound': {'clip': 'Voice_Sing1', 'atLeast': 1}},
              {'expectSound': {'clip': 'Instrument_Drums', 'atLeast': 1}},
              {'expectLog': {'contains': 'station MicStand plays from 0.0', 'count': 1}},
              {'expectLog': {'contains': 'station Drums plays from ', 'count': 1}},
              {'expectLog': {'contains': 'station Drums plays from 0.000000', 'count': 0}}]
    del friend
    return steps


SCENARIOS = [('doll_sings_while_another_drums', scenario_sing_and_drum)]
