"""The bathroom's washing machine (floor 2, in front of the arch to the salon) and the shirt that is
washed in it, lying folded on the machine's top. Called by build_scenes.py for each floor's props; the
scenario washes the shirt with a logo and dresses a doll in it.

The machine: its body (animated by the trigger "Animate"), the display "Logos" with the four chest
logos of the dolls (the same pictures, in the dolls' order), the shirt belt "Shirts" behind it, the
drum "SnapperHolder" that takes a garment, the door "DoorSlide", the foam "Particle" and "Particle2",
and three buttons: the arrows and the start button. Art is assets/art/_make/laundry.py, 100 px per
world unit; the machine picture's pixel places are used here as they are drawn."""

FLOOR = 2
ROOM = 'House/Floor%d/Props/' % FLOOR      # the shirt
FIXED = 'House/Floor%d/' % FLOOR           # the machine stands with the floor
X = 5.6                         # the machine's bottom centre
Z = 0.0                         # put in depth by nothing: it stands where it is
W_PX, H_PX = 130, 150           # the machine picture
DRUM_PX = (65, 92)
DISPLAY_PX = (65, 33)
LEFT_PX, RIGHT_PX, START_PX = (19, 33), (111, 33), (112, 128)
BUTTON_TOUCH = 0.34             # world units, a fingertip's size
PRESSED = 0.03                  # how far a pressed button sinks into the machine
LOGOS = ['star', 'heart', 'flower', 'moon']   # dolls.LOGOS: a garment's variants are in this order
LOGO_SCALE = 5.5                # the dolls' logo pictures (drawn at the dolls' density) on the display
ARROW_SOUND = 26                # Bling
DOOR_SLIDE = -0.55              # how far the drum door slides open
SHIRT_X = X - 0.25              # folded on the machine's top
TOP = 1.46                      # the machine's top above its bottom
SHIRT_NAME = 'Shirt'            # the registry's blue shirt; it takes a logo
CLOTHES_PICK, DROP_CLOTHES = 76, 6
LOGO_ON_SHIRT = (0.1, 0.34)     # where the logo sits on the unfolded shirt (its left chest)
LOGO_ON_SHIRT_SCALE = 3.0


def px(p):
    """Machine-local world point of a picture pixel (origin at the bottom centre)."""
    return round((p[0] - W_PX / 2) / 100.0, 4), round((H_PX - p[1]) / 100.0, 4)


def button(b, name, kind, sprite, at, **fields):
    x, y = px(at)
    return b.obj(name, [
        b.comp('SpriteRenderer', m_Sprite='laundry/' + sprite),
        b.comp('BoxCollider2D', m_Size=[BUTTON_TOUCH, BUTTON_TOUCH]),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=0.2),
        b.comp(kind, m_CanOrder=False, m_OnPosition=[x, y - PRESSED, -0.03], **fields),
    ], position=(x, y, -0.03))


def foam(b, name, dx):
    x, y = px(DRUM_PX)
    return b.obj(name, [b.comp('ParticleSystem', m_SortingOrder=5, main={
        'duration': 1.0, 'looping': True, 'playOnAwake': True, 'startLifetime': {'min': 0.8, 'max': 1.3},
        'startSpeed': {'min': 0.4, 'max': 1.0}, 'startSize': {'min': 0.08, 'max': 0.2},
        'startColor': {'mode': 2, 'palette': ['#ffffff', '#e8f6ff', '#d9ecf2']},
        'gravityModifier': -0.05, 'simulationSpace': 1, 'maxParticles': 60, 'randomSeed': 7 + len(name)},
        emission={'enabled': False, 'rateOverTime': 24},
        shape={'kind': 1, 'radius': 0.3}, colorOverLifetime={'enabled': True, 'startColor': '#ffffff',
                                                             'endColor': '#ffffff', 'fadeOut': 0.4},
        rendering={'texture': 0, 'blend': 0})], position=(x + dx, y, -0.25))


def mashine(b):
    dx, dy = px(DISPLAY_PX)
    drum = px(DRUM_PX)
    logos = [b.sprite('characters/logo_' + n, (0, 0), -0.01, obj_name='Logo%d' % i, scale=[LOGO_SCALE, LOGO_SCALE, 1],
                      active=i == 0, components=[b.comp('TweenPosition', enabled=False)])
             for i, n in enumerate(LOGOS)]
    logos_path = FIXED + 'ClothesMashine/Logos#ClothesMashineLogos'
    return b.obj('ClothesMashine', [b.comp('Animator', m_Controller='laundry/machine')], [
        b.sprite('laundry/machine', (0, 0), 0.05, obj_name='Body'),
        b.sprite('laundry/shirts', (dx, dy), 0.04, obj_name='Shirts'),
        b.obj('Logos', [b.comp('ClothesMashineLogos', m_Index=0)], logos, position=(dx, dy, 0.02)),
        b.obj('SnapperHolder', [
            b.comp('BoxCollider2D', m_Size=[0.7, 0.7], m_IsTrigger=True),
            b.comp('ObjectBottom', m_Center=[0, -0.25, 0], m_Width=0.5),
            # a garment sits low in the drum, behind the door's glass
            b.comp('SnapperHolder', m_CanOrder=False, m_SnapTags=['Clothes'], m_MyOffset=[0, -0.42, 0]),
        ], position=(drum[0], drum[1], -0.05)),
        b.obj('DoorSlide', [b.comp('Animator', m_Controller='laundry/door')], [
            b.sprite('laundry/door', (0, 0), 0, obj_name='Door'),
        ], position=(drum[0], drum[1], -0.2)),
        foam(b, 'Particle', -0.12), foam(b, 'Particle2', 0.12),
        b.ground(FIXED + 'ClothesMashine', 'Top', -0.6, 0.6, TOP - b.GROUND_BAND, TOP),
        button(b, 'ArrowLeft', 'ClothesMashineButtonSwitch', 'arrow_left', LEFT_PX, m_Step=-1, m_Sound=ARROW_SOUND,
               m_Logos=logos_path),
        button(b, 'ArrowRight', 'ClothesMashineButtonSwitch', 'arrow_right', RIGHT_PX, m_Step=1, m_Sound=ARROW_SOUND,
               m_Logos=logos_path),
        button(b, 'Start', 'ClothesMashineButtonTurnOn', 'start', START_PX, m_Logos=logos_path,
               m_Snapper=FIXED + 'ClothesMashine/SnapperHolder#SnapperHolder'),
    ], position=(X, b.BOARDS, Z + 9.0))


def shirt(b):
    """The blue shirt, folded on the boards: its unfolded look is its own picture, with a logo variant
    for each of the machine's logos on its chest."""
    fw, fh = b.world_size('laundry/shirt_folded')
    ow, oh = b.world_size('laundry/shirt_open')
    hw = ow / 2
    outline = [[-hw * 0.9, 0], [hw * 0.9, 0], [hw * 0.9, oh * 0.9], [-hw * 0.9, oh * 0.9]]
    lx, ly = LOGO_ON_SHIRT
    variants = [b.sprite('characters/logo_' + n, (lx, ly), -0.01, obj_name='Logo%d' % i,
                         scale=[LOGO_ON_SHIRT_SCALE, LOGO_ON_SHIRT_SCALE, 1], active=False)
                for i, n in enumerate(LOGOS)]
    return b.obj(SHIRT_NAME, [
        b.comp('SpriteRenderer', enabled=False, m_Sprite='laundry/shirt_open'),
        b.comp('BoxCollider2D', m_Size=[round(fw * 0.95, 3), round(max(fh, 0.45), 3)], m_Offset=[0, round(max(fh, 0.45) / 2, 3)]),
        b.comp('PolygonCollider2D', enabled=False, m_Paths=[outline]),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(fw * 0.8, 3)),
        b.comp('GravityObject', m_PickSound=CLOTHES_PICK, m_DropSound=DROP_CLOTHES, m_Mask=b.GROUND_MASK,
               m_PickOffset=[0, 0.2, 0]),
        b.comp('ClothesSnapper'),
        b.comp('InBagPosition', m_Position=[0, 0.3, 0], m_Rotation=[0, 0, 8]),
    ], [
        b.sprite('laundry/shirt_folded', (0, 0), 0, obj_name='ClothesPacked'),
        b.obj('Parts', active=False),
        b.obj('LogoPositions', [b.comp('ClothesMashineLogos', m_Index=-1)], variants, active=False),
    ], position=(SHIRT_X, b.BOARDS + TOP, 0), tag='Clothes')


def floor_laundry(f, b):
    """The laundry corner's things to play with on floor f (b: the scene builder module)."""
    return [shirt(b)] if f == FLOOR else []


def floor_fixtures(f, b):
    """What stands with floor f in the laundry corner: the washing machine."""
    return [mashine(b)] if f == FLOOR else []


# ---------------------------------------------------------------- animations

def controllers():
    machine = {'parameters': [{'name': 'Animate', 'type': 'trigger'}],
               'layers': [{'name': 'Base', 'defaultState': 'Still', 'states': [
                   {'name': 'Still', 'clip': 'laundry/still'}, {'name': 'Wash', 'clip': 'laundry/wash'}],
                   'transitions': [
                       {'from': 'Still', 'to': 'Wash', 'conditions': [{'parameter': 'Animate', 'mode': 'If'}]},
                       {'from': 'Wash', 'to': 'Still', 'hasExitTime': True, 'exitTime': 1, 'duration': 0}]}]}
    door = {'layers': [{'name': 'Base', 'defaultState': 'ClothesMashineDoors', 'states': [
        {'name': 'ClothesMashineDoors', 'clip': 'laundry/door_shut'},
        {'name': 'ClothesMashineDoorsOpen', 'clip': 'laundry/door_open'}]}]}
    return {'machine.controller': machine, 'door.controller': door}


def clips():
    wobble = [[round(t * 0.15, 3), (1.2 if i % 2 else -1.2) if 0 < i < 20 else 0] for i, t in enumerate(range(21))]
    return {
        'still': {'length': 1, 'loop': True, 'curves': [{'path': 'Body', 'property': 'localEulerAngles.z', 'keys': [[0, 0]]}]},
        'wash': {'length': 3.0, 'loop': False, 'curves': [{'path': 'Body', 'property': 'localEulerAngles.z', 'keys': wobble}]},
        'door_shut': {'length': 0.3, 'loop': False, 'curves': [
            {'path': 'Door', 'property': 'localPosition.x', 'keys': [[0, DOOR_SLIDE], [0.3, 0]]}]},
        'door_open': {'length': 0.4, 'loop': False, 'curves': [
            {'path': 'Door', 'property': 'localPosition.x', 'keys': [[0, 0], [0.4, DOOR_SLIDE]]}]},
    }


def write_animations(b):
    for name, c in list(controllers().items()) + list(clips().items()):
        b.write('assets/animations/laundry/%s.json' % name, c)


# ---------------------------------------------------------------- the scenario

MASHINE = FIXED + 'ClothesMashine'
SHIRT = ROOM + SHIRT_NAME
IN_DRUM = MASHINE + '/SnapperHolder/' + SHIRT_NAME
DOLL = 'Rosa'                   # the strip's first doll, pulled out beside the machine
DOLL_PATH = 'House/Floor%d/%s' % (FLOOR, DOLL)
DOLL_LOGO = DOLL_PATH + '/Body1/Spine1/Spine2/LogoPositions/Logo%d'


def press(b, name):
    return [{'touch': 'down', 'object': MASHINE + '/' + name}, {'frames': 3}, {'touch': 'up'}, {'wait': 0.4}]


def scenario_wash_shirt(b):
    """Floor 2: the shirt goes into the washing machine's drum, the left arrow picks the last logo (the
    moon), a wash prints it on the shirt, and Rosa, pulled out of the strip, wears the shirt with the
    moon on her chest."""
    steps = b.to_level_select()
    steps += b.enter_floor('Floor3', FLOOR, False, 'level select: floor 2, left')
    steps += [{'log': 'swipe to the bathroom'}, b.SWIPE_LEFT,
              b.until(b.CAMERA, 'position.x', None, 3, above=1.5), {'wait': 0.8},
              {'log': 'the shirt into the drum'},
              {'drag': {'from': {'object': SHIRT, 'offset': [0, 10]}, 'to': {'object': MASHINE + '/SnapperHolder'}},
               'seconds': 0.8},
              b.until(IN_DRUM, 'active', True, 2, mayBeMissing=True),
              b.expect(MASHINE + '/SnapperHolder', 'components.SnapperHolder.m_HoldingObject', True),
              {'log': 'the left arrow at the first logo gives the last'}]
    steps += press(b, 'ArrowLeft')
    steps += [b.expect(MASHINE + '/Logos', 'components.ClothesMashineLogos.m_Index', 3),
              b.expect(MASHINE + '/Logos/Logo3', 'active', True),
              b.expect(MASHINE + '/Logos/Logo0', 'active', False),
              {'log': 'wash'}]
    steps += press(b, 'Start')
    steps += [{'wait': 3.2},
              b.expect(IN_DRUM + '/LogoPositions', 'components.ClothesMashineLogos.m_Index', 3),
              b.expect(IN_DRUM + '/LogoPositions/Logo3', 'active', True),
              b.expect(MASHINE + '/Start', 'components.ClothesMashineButtonTurnOn.m_Washes', 0),
              {'log': 'Rosa out of the strip, beside the machine'}]
    strip = b.strip_scene
    steps += strip.open_strip(b)
    steps += [{'drag': {'from': {'at': strip.strip_screen(b, 0)}, 'to': {'object': MASHINE, 'offset': [-250, 90]}},
               'seconds': 0.8},
              b.until(DOLL_PATH, 'components.Character.m_IsFalling', False, 3, mayBeMissing=True)]
    steps += b.tap(strip.button_point(b, True), 'close the strip')
    steps += [{'wait': 1.0},
              {'log': 'the shirt out of the drum and onto Rosa'},
              {'drag': {'from': {'object': IN_DRUM, 'offset': [0, 20]}, 'to': {'object': DOLL_PATH, 'offset': [0, 150]}},
               'seconds': 1.0},
              b.until(DOLL_LOGO % 3, 'active', True, 3),
              b.expect(DOLL_PATH, 'components.Character.m_LastLogosID', 3)]
    return steps


SCENARIOS = [('laundry_wash_shirt', scenario_wash_shirt)]


def screenshot_steps(b, f, shots):
    """The washing machine in the bathroom with the shirt in its drum and the heart on the display."""
    if f != FLOOR:
        return []
    return [b.SWIPE_RIGHT, {'wait': 1.5},
            {'drag': {'from': {'object': SHIRT, 'offset': [0, 10]}, 'to': {'object': MASHINE + '/SnapperHolder'}},
             'seconds': 0.8}, {'wait': 1.0}] + press(b, 'ArrowRight') + press(b, 'Start') + [
        {'wait': 1.8}, {'screenshot': shots + 'floor2_laundry.png'}, {'wait': 1.5}]
