#!/usr/bin/env python3
"""Writes one prefab per doll (assets/prefabs/Doll_<Name>.json) and the viewing scene
assets/scenes/DollLineup.json that stands the whole family on a floor:

    python3 tools/scene/dolls.py
    build/kivo --headless --scene assets/scenes/DollLineup.json --screenshot lineup.png

A doll is a bone hierarchy of sprites: skin pictures on the bones, the clothing slots as their
children, the hand, body, head and feet zones as plain trigger objects. Everything sits at z = 0 and
is drawn in the order of SORT, so the far (left) arm and leg stay behind the body and the near
(right) ones in front. The rig's measures come from the art's family table (assets/art/_make).
"""
import json
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'assets', 'art', '_make'))
import doll_family  # noqa: E402
from doll_family import FAMILY, HOUSE_SCALE, REF_HEAD, build, rig  # noqa: E402

doll_family.WRITE = False  # only the picture names are wanted here
import dolls as doll_art  # noqa: E402
import doll_faces  # noqa: E402
import doll_animation  # noqa: E402
import wardrobe  # noqa: E402

sys.path.insert(0, os.path.join(ROOT, 'assets', 'audio', '_make'))
import voices_family  # noqa: E402

U = 100.0 * HOUSE_SCALE   # art px per rig unit
REST_LAYER = 14           # a character at rest

# Drawing order inside a doll (all parts share one depth). Far side: left; near side: right.
SORT = {
    'hair_back': 8,
    'far_arm2': 10, 'far_sleeve2': 11, 'far_arm1': 12, 'far_sleeve1': 13, 'far_hand': 14,
    'far_leg2': 20, 'far_trousers2': 21, 'far_leg1': 22, 'far_trousers1': 23, 'far_foot': 24,
    'Body0': 30,
    # the near leg is over the skin but under the clothes' waist, which hides its hip joint
    'near_leg2': 31, 'near_trousers2': 32, 'near_leg1': 33, 'near_trousers1': 34, 'near_foot': 35,
    'BodySprite2': 42, 'Skirt': 43, 'BodySprite': 44, 'Logo': 45,
    'head': 50, 'Eyes': 52, 'Mouth': 52, 'hair': 56,
    'near_arm2': 60, 'near_sleeve2': 61, 'near_arm1': 62, 'near_sleeve1': 63, 'near_hand': 64,
}


def r5(v):
    return round(v, 5)


def px(x, y=0.0):
    return [r5(x / U), r5(y / U), 0]


def obj(name, components=(), children=(), position=None, rotation=None, scale=None, active=True, layer=REST_LAYER):
    o = {'name': name, 'layer': layer}
    if not active:
        o['active'] = False
    if position is not None:
        o['position'] = position
    if rotation:
        o['rotation'] = rotation
    if scale is not None:
        o['scale'] = scale
    if components:
        o['components'] = list(components)
    if children:
        o['children'] = list(children)
    return o


def renderer(sprite, order, color=None, flip=False):
    c = {'type': 'SpriteRenderer', 'm_Sprite': sprite, 'm_SortingOrder': order}
    if color:
        c['m_Color'] = color
    if flip:
        c['m_FlipX'] = True
    return c


def slot(name, sprite, order, flip=False):
    """A clothing slot: shown with its starting sprite, hidden (and empty) when the outfit has none."""
    return obj(name, [renderer(sprite, order, flip=flip)], position=[0, 0, 0], active=sprite is not None)


def animator(controller):
    return {'type': 'Animator', 'm_Controller': controller}


def trigger_box(w, h, offset=(0, 0)):
    return {'type': 'BoxCollider2D', 'm_IsTrigger': True, 'm_Size': [r5(w / U), r5(h / U)],
            'm_Offset': [r5(offset[0] / U), r5(offset[1] / U)]}


def trigger_circle(r, offset=(0, 0)):
    return {'type': 'CircleCollider2D', 'm_IsTrigger': True, 'm_Radius': r5(r / U),
            'm_Offset': [r5(offset[0] / U), r5(offset[1] / U)]}


def arm(doll, pics, side):
    """Shoulder -> elbow -> wrist (the hand zone with its drawn "Hand")."""
    b = build(doll)
    au, al, at = b['arm']
    near = side == 'Right'
    pre = 'near_' if near else 'far_'
    sgn = -1 if near else 1   # the right arm hangs on the viewer's left
    hand_r = at * 0.62
    hand = obj('Hand', [renderer(pics['hand'], SORT[pre + 'hand'], flip=not near)], position=[0, 0, 0])
    wrist = obj(side + 'Arm3 1', [trigger_circle(hand_r * 1.7, (0, -hand_r))], [hand], position=px(0, -al))
    elbow = obj(side + 'Arm2 1', [renderer(pics['arm2'], SORT[pre + 'arm2'])],
                [slot(side + 'Sprite2', pics['sleeve2'], SORT[pre + 'sleeve2']), wrist],
                position=px(0, -au), rotation=-sgn * doll_family.FOREARM_BEND_DEG)
    return elbow, sgn


def leg(doll, pics, side, at):
    b = build(doll)
    lu, ll, _ = b['leg']
    pre = 'near_' if side == 'Right' else 'far_'
    ankle = obj(side + 'Leg3 1', [renderer(pics['foot'], SORT[pre + 'foot'])], position=px(0, -ll))
    knee = obj(side + 'Leg2 1', [renderer(pics['leg2'], SORT[pre + 'leg2'])],
               [slot(side + 'Sprite2', pics['trousers2'], SORT[pre + 'trousers2']), ankle], position=px(0, -lu))
    return obj(side + 'Leg1 1', [renderer(pics['leg1'], SORT[pre + 'leg1'])],
               [slot(side + 'Sprite1', pics['trousers1'], SORT[pre + 'trousers1']), knee], position=at)


# The salon's choice on every head, after the doll's own styles: the scissors step through the plain
# ones, the hood dryer picks among the afros (two or more each).
SALON_PLAIN = ['Short', 'Bob', 'Ponytail', 'Curly', 'Spiky']
SALON_AFROS = ['Afro', 'AfroShort', 'AfroPuffs']
SALON_PLAIN_COUNT, SALON_AFRO_COUNT = 4, 2


def hair_styles(doll):
    """The doll's own styles (the first is the one it starts with), then plain styles and afros from
    the salon's choice until it has enough of each."""
    styles = list(doll['styles'])
    for choice, count, is_afro in ((SALON_PLAIN, SALON_PLAIN_COUNT, False), (SALON_AFROS, SALON_AFRO_COUNT, True)):
        for name in choice:
            if sum(('Afro' in n) == is_afro for n in styles) >= count:
                break
            if name not in styles:
                styles.append(name)
    return styles


def hair(doll, shared):
    """"Hair": every style a child, the doll's own first and the only one shown."""
    styles = []
    for i, name in enumerate(hair_styles(doll)):
        front, back = shared['hair'][name]
        kids = [obj('Back', [renderer(back, SORT['hair_back'], doll['hair'])])] if back else []
        styles.append(obj(name, [renderer(front, SORT['hair'], doll['hair'])], kids, active=i == 0))
    return styles


def crumbs():
    """Eating crumbs at the mouth; the doll switches the emission on while it chews."""
    return {'type': 'ParticleSystem', 'm_SortingOrder': 58,
            'main': {'duration': 1.0, 'looping': True, 'playOnAwake': True,
                     'startLifetime': {'min': 0.35, 'max': 0.6}, 'startSpeed': {'min': 0.3, 'max': 0.7},
                     'startSize': {'min': 0.012, 'max': 0.022}, 'startColor': {'color': '#7e6924'},
                     'gravityModifier': 0.25, 'maxParticles': 24, 'randomSeed': 5},
            'emission': {'enabled': False, 'rateOverTime': 24},
            'shape': {'kind': 2, 'radius': 0.01, 'angle': 50, 'direction': [0, -1, 0]}}


def prefab(doll, shared, pics):
    b = build(doll)
    j = rig(doll)
    hw, hh = b['head']
    th, sw, hipw, belly = b['torso']
    au, al, at = b['arm']
    lu, ll, lt = b['leg']
    hip_y = j['Body1'][1]
    s3 = j['Spine3'][1]
    head_y = j['Head 1'][1]
    lift = doll_family.head_lift(doll)
    k = hw / REF_HEAD
    eyes_open = shared['eyes'][doll['eyes']][0]

    mouth = obj('Mouth', [renderer(shared['mouths'][0], SORT['Mouth']), animator('doll/mouth')],
                [obj('Particle_eating', [crumbs()])],
                position=px(0, lift - doll_faces.MOUTH_DY * hh), scale=[r5(k), r5(k), 1])
    eyes_closed = shared['eyes'][doll['eyes']][1]
    eyes = obj('Eyes', [animator('doll/eyes')],
               [obj('Open', [renderer(eyes_open, SORT['Eyes'])]),
                obj('Closed', [renderer(eyes_closed, SORT['Eyes'])], active=False)],
               position=px(0, lift - doll_faces.EYE_DY * hh), scale=[r5(k), r5(k), 1])
    hair_obj = obj('Hair', [], hair(doll, shared), position=px(0, lift), scale=[r5(k), r5(hh / REF_HEAD), 1])
    mouth_y = lift - doll_faces.MOUTH_DY * hh
    # what the salon's tools aim at: the hair over the crown, a beard from the mouth to the chin
    hair_trigger = obj('HairTrigger', [trigger_box(hw * 1.05, hh * 0.45, (0, lift + hh * 0.3))],
                       position=px(0, 0), layer=HAIR_LAYER)
    beard_parent = obj('BeardParent', [trigger_box(hw * 0.7, hh * 0.3, (0, -hh * 0.08))],
                       position=px(0, mouth_y), layer=HAIR_LAYER)
    head = obj('Head 1', [renderer(pics['head'], SORT['head']), trigger_circle(hw * 0.55, (0, lift))],
               [hair_obj, hair_trigger, eyes, mouth, beard_parent], position=px(0, head_y - s3))

    arms = []
    for side in ('Right', 'Left'):
        elbow, sgn = arm(doll, pics, side)
        pre = 'near_' if side == 'Right' else 'far_'
        sx, sy = j[side + 'Arm1 1']
        arms.append(obj(side + 'Arm1 1', [renderer(pics['arm1'], SORT[pre + 'arm1'])],
                        [slot(side + 'Sprite1', pics['sleeve1'], SORT[pre + 'sleeve1']), elbow],
                        position=px(sx, sy - s3), rotation=sgn * doll_family.ARM_OPEN_DEG))

    logos = obj('LogoPositions', [], [
        obj('Logo%d' % i, [renderer('characters/logo_%s' % n, SORT['Logo'])], position=px(0, th * 0.2), active=False)
        for i, n in enumerate(LOGOS)], position=px(0, 0))
    spine3 = obj('Spine3', [], [head] + arms, position=px(0, s3 - j['Spine2'][1]))
    spine2 = obj('Spine2', [], [logos, spine3], position=px(0, j['Spine2'][1] - j['Spine1'][1]))
    spine1 = obj('Spine1', [], [spine2], position=px(0, j['Spine1'][1] - hip_y))
    legs = [leg(doll, pics, side, px(j[side + 'Leg1 1'][0])) for side in ('Right', 'Left')]
    body1 = obj('Body1', [], [slot('BodySprite', pics['BodySprite'], SORT['BodySprite']),
                              slot('BodySprite2', pics['BodySprite2'], SORT['BodySprite2']),
                              obj('BodySkirt', position=px(0, 0))] + legs + [spine1],
                position=px(0, hip_y))

    height = j['top']
    width = max(sw + 2 * belly + 2 * at + 16, hw + 20)
    root = obj('Doll_' + doll['name'], [
        animator('doll/body'),
        # the touch target: the whole doll
        {'type': 'BoxCollider2D', 'm_Size': [r5(width * 0.8 / U), r5(height / U)], 'm_Offset': px(0, height / 2)[:2]},
    ], [
        obj('Body0', [renderer(pics['Body0'], SORT['Body0'])], position=px(0, hip_y)),
        body1,
        obj('BodyTrigger', [trigger_box(sw + 2 * belly, th + lt * 0.5)], position=px(0, hip_y + th / 2)),
        obj('Skirt', [renderer(pics['Skirt'], SORT['Skirt'])], position=px(0, hip_y), active=pics['Skirt'] is not None),
        obj('Feet', [trigger_box(hipw + lt + 8, 26)], position=px(0, b['ankle'])),
    ], scale=[HOUSE_SCALE, HOUSE_SCALE, 1])
    return root


LOGOS = ['star', 'heart', 'flower', 'moon']   # in the washing machine's order

# What makes a prefab a doll to the game: the character on its root, its zones and its mouth.
SPINE = 'Body1/Spine1/Spine2/Spine3/'
HEAD = SPINE + 'Head 1'
# Mount slots as the game numbers them.
HAT, GLASSES, BEARD, SHOES, NECKLACE, RIGHT_HAND, LEFT_HAND, BOTH_HANDS, INSTRUMENT, BODY = range(10)
HAND_TYPES = [RIGHT_HAND, LEFT_HAND, INSTRUMENT]
# The zone objects, and the zones each carries with the slots it takes. The head has one zone a slot,
# so that a hat, glasses, a beard and a necklace are worn together (a zone holds one mount).
ZONES = {
    SPINE + 'RightArm1 1/RightArm2 1/RightArm3 1': [('CharacterTriggerHand', HAND_TYPES)],
    SPINE + 'LeftArm1 1/LeftArm2 1/LeftArm3 1': [('CharacterTriggerHand', HAND_TYPES)],
    'BodyTrigger': [('CharacterTriggerBody', [BOTH_HANDS, BODY])],
    'Feet': [('ShoeTrigger', [SHOES])],
    HEAD: [('HatTrigger', [t]) for t in (HAT, GLASSES, BEARD, NECKLACE)],
}
# The hair and the beards are reached by the salon's sprays and dryer, whose rays look on this layer
# only (the doll's own box would stop them first); a doll's drag leaves objects on it alone.
HAIR_LAYER = 23
HAIR_MASK = 1 << HAIR_LAYER
GROUND_MASK = (1 << 8) | (1 << 9)   # the ground and the cushioned tops, as for every prop
PICK_HAND, DROP_CLOTHES = 2, 6        # SoundType: picked up by hand, lands soft like cloth
MOUTH_ZONE_RADIUS = 0.26 * REF_HEAD   # mouth px: about the mouth and the lips around it
DOLL_TAG = 'Character'
GROWN_UPS = {'grandad', 'grownup_round', 'grownup'}
# Singing voices: the grown-ups sing the tune an octave down or as a soft doo-doo, the children bright.
SINGING = {'Otto': 'Voice_Sing2', 'Kofi': 'Voice_Sing2', 'Rosa': 'Voice_Sing3', 'Mei': 'Voice_Sing3'}


def find(root, path):
    o = root
    for name in path.split('/'):
        o = next(c for c in o.get('children', []) if c['name'] == name)
    return o


def add_components(o, *components):
    o.setdefault('components', []).extend(components)


def character(doll, shared, i):
    grown = doll['build'] in GROWN_UPS
    return {'type': 'Character', 'm_PickSound': PICK_HAND, 'm_DropSound': DROP_CLOTHES, 'm_Mask': GROUND_MASK,
            'm_MouthSprites': list(shared['mouths']),
            'm_EmotionSound': [{'m_Sounds': names} for names in voices_family.VOICE_LISTS[doll['name']]],
            'm_SingingVoice': SINGING.get(doll['name'], 'Voice_Sing1'),
            'm_SinginAnimationIndex': i % 2, 'm_JumpinAnimationIndex': 0 if grown else 1}


def zone(kind, types):
    # a zone moves with its bone; it is never put in depth on its own
    return {'type': kind, 'm_CanOrder': False, 'm_AvailableTypes': list(types)}


def doll_components(root, doll, shared, i):
    """The game's components on a built rig: Character and its bottom on the root, the zones, the mouth."""
    b = build(doll)
    hipw, foot = b['torso'][2], b['leg'][2]
    feet = (hipw + foot) * HOUSE_SCALE / U   # world width of what stands on the ground
    add_components(root, {'type': 'ObjectBottom', 'm_Center': [0, 0, 0], 'm_Width': r5(feet)},
                   character(doll, shared, i), {'type': 'Snapper'})
    # the stations of the house (seats, instruments, the trampoline) take what carries this tag
    root['tag'] = DOLL_TAG
    for path, zones in ZONES.items():
        add_components(find(root, path), *[zone(kind, types) for kind, types in zones])
    mouth = find(root, HEAD + '/Mouth')
    add_components(mouth, {'type': 'CharacterMouth'})
    # what food is held to and drink poured into; it moves with the mouth and is never put in depth
    mouth.setdefault('children', []).append(obj('MouthZone', [
        trigger_circle(MOUTH_ZONE_RADIUS),
        {'type': 'MouthOpen', 'm_CanOrder': False},
        {'type': 'FillableMouth', 'm_CanOrder': False}]))
    return root


def lineup(names):
    """The family in a row on floor 1's boards, tallest first, framed by one camera."""
    spacing, y = 1.8, 0.6
    x0 = -spacing * (len(names) - 1) / 2
    objects = [
        {'name': 'Main Camera', 'position': [0, 3.9, -10], 'tag': 'MainCamera',
         'components': [{'type': 'Camera', 'm_OrthographicSize': 4.4, 'm_BackgroundColor': '#f7e6c4',
                         'm_NearClipPlane': -50.0}]},
        {'name': 'Floor', 'position': [0, 0, 5], 'scale': [1, 1, 1],
         'components': [{'type': 'SpriteRenderer', 'm_Sprite': 'house/floor1_back'}]},
    ]
    for i, n in enumerate(names):
        objects.append({'prefab': 'Doll_' + n, 'name': n, 'position': [r5(x0 + i * spacing), y, 0]})
    return {'objects': objects}


def dump(path, data):
    with open(path, 'w', encoding='utf-8') as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write('\n')


def main():
    voices_family.main()
    shared, pics = doll_art.pictures()
    for i, d in enumerate(FAMILY):
        dressed = wardrobe.dress(doll_components(prefab(d, shared, pics[d['name']]), d, shared, i), d)
        dump(os.path.join(ROOT, 'assets', 'prefabs', 'Doll_%s.json' % d['name']), dressed)
    dump(os.path.join(ROOT, 'assets', 'scenes', 'DollLineup.json'), lineup([d['name'] for d in FAMILY]))
    doll_animation.write_all(ROOT, doll_family.ARM_OPEN_DEG, doll_family.FOREARM_BEND_DEG, shared['mouths'])


if __name__ == '__main__':
    main()
