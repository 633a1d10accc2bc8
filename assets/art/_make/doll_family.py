"""The eight dolls of the house: who they are, how they are built and what they wear.

One table row per doll; the art modules (doll_faces, doll_hair, doll_bodies) draw from it and
tools/scene/dolls.py builds the prefabs from the same rows, so a joint is measured once.

Sizes are px of final art at 100 px per world unit of the house, where a doll stands at scale
HOUSE_SCALE; the baked pictures therefore carry PPU (2x bake) so that the rig is 1/HOUSE_SCALE as big.
"""

HOUSE_SCALE = 3.92           # the dolls' scale in the house
PPU = round(200 * HOUSE_SCALE)  # pixels of the 2x bake per rig unit
REF_HEAD = 92.0              # head width the shared eyes, mouths and hair styles are drawn for

# Body builds (px). head: width, height; neck; torso: height, shoulder width, hip width, belly bulge;
# arm: upper, lower, thickness; leg: upper, lower, thickness; ankle height above the floor.
BUILDS = {
    'grandad': dict(head=(92, 90), neck=5, torso=(72, 66, 66, 7), arm=(38, 36, 17), leg=(40, 38, 20), ankle=10),
    'grownup': dict(head=(92, 94), neck=7, torso=(74, 62, 54, 0), arm=(40, 38, 16), leg=(46, 44, 19), ankle=10),
    'grownup_round': dict(head=(90, 92), neck=5, torso=(70, 62, 62, 4), arm=(38, 36, 17), leg=(42, 40, 20), ankle=10),
    'child': dict(head=(86, 84), neck=5, torso=(54, 50, 46, 0), arm=(30, 28, 14), leg=(34, 32, 17), ankle=9),
    'small': dict(head=(84, 82), neck=4, torso=(48, 48, 46, 2), arm=(26, 24, 14), leg=(28, 26, 16), ankle=8),
    'toddler': dict(head=(80, 76), neck=3, torso=(40, 44, 46, 5), arm=(21, 19, 13), leg=(20, 19, 16), ankle=8),
}

# Hair colours are the styles' sprite colours (the salon keeps the colour through an afro).
FAMILY = [
    dict(name='Otto', build='grandad', skin='#f6d5bc', face='round', eyes='sleepy', brows=('#b9b2aa', 5.5),
         hair='#dcd6d0', styles=['Bald', 'Short', 'Afro'], extras=['moustache', 'wrinkles'],
         outfit=dict(top='#8fd19e', top_kind='cardigan', sleeves='long', bottom='#a86b43', legs='long',
                     shoes='#7a5a44')),
    dict(name='Rosa', build='grownup_round', skin='#e6b48e', face='oval', eyes='lashes', brows=('#bdb6b0', 3.5),
         hair='#ecebea', styles=['Bun', 'Bob', 'Curly', 'Afro'], extras=['wrinkles', 'earrings'],
         outfit=dict(top='#b39ddb', top_kind='collar', sleeves='elbow', skirt='#b39ddb', skirt_kind='dots',
                     legs='tights', tights='#f2e2d2', shoes='#ef6f6c')),
    dict(name='Kofi', build='grownup', skin='#8a5a3e', face='square', eyes='round', brows=('#2a1d17', 4.5),
         hair='#2e2320', styles=['AfroShort', 'Short', 'Spiky', 'Afro'], extras=[],
         outfit=dict(top='#7fb3d5', top_kind='shirt', sleeves='short', bottom='#4f6fa0', legs='long',
                     shoes='#f7b267')),
    dict(name='Mei', build='grownup', skin='#f3d0ac', face='oval', eyes='lashes', brows=('#2b2326', 3.5),
         hair='#2f2629', styles=['Long', 'Bob', 'Bun', 'Afro'], extras=[],
         outfit=dict(top='#ef6f6c', top_kind='round', sleeves='short', skirt='#8fd19e', skirt_kind='flower',
                     legs='bare', shoes='#f6c85f')),
    dict(name='Lina', build='child', skin='#b97d56', face='round', eyes='lashes', brows=('#4d2f1d', 3.5),
         hair='#7a4a2c', styles=['Pigtails', 'Long', 'Ponytail', 'AfroPuffs'], extras=[],
         outfit=dict(top='#f5a3bd', top_kind='heart', sleeves='short', skirt='#f5a3bd', skirt_kind='frill',
                     legs='bare', shoes='#b39ddb')),
    dict(name='Sami', build='child', skin='#c48a60', face='round', eyes='round', brows=('#2e211a', 4),
         hair='#3a2a22', styles=['Curly', 'Short', 'Spiky', 'Afro'], extras=['plaster'],
         outfit=dict(top='#8fd19e', top_kind='star', sleeves='short', bottom='#7fb3d5', legs='shorts',
                     shoes='#ef6f6c')),
    dict(name='Ivy', build='small', skin='#f8dcc6', face='round', eyes='big', brows=('#b8602e', 3.5),
         hair='#d9783f', styles=['Bob', 'Pigtails', 'Ponytail', 'Afro'], extras=['freckles'],
         outfit=dict(top='#f6c85f', top_kind='dungarees', sleeves='short', sleeve_colour='#fffaf1',
                     bottom='#f6c85f', legs='shorts', shoes='#7fb3d5')),
    dict(name='Bo', build='toddler', skin='#a8714d', face='round', eyes='big', brows=('#3a2618', 3),
         hair='#4a3020', styles=['Tuft', 'Curly', 'Short', 'AfroPuffs'], extras=['bigcheeks'],
         outfit=dict(top='#9fd0e8', top_kind='romper', sleeves='short', bottom='#9fd0e8', legs='shorts',
                     shoes='#fffaf1')),
]


def build(doll):
    return BUILDS[doll['build']]


def rig(doll):
    """Joint positions in px, x to the viewer's right, y up, origin between the feet on the floor.

    The doll's right side is on the viewer's left and is the near side (drawn in front)."""
    b = build(doll)
    hw, hh = b['head']
    th, sw, hipw, _ = b['torso']
    au, al, at = b['arm']
    lu, ll, lt = b['leg']
    hip_y = b['ankle'] + lu + ll
    shoulder_y = hip_y + th
    leg_x = hipw / 2 - lt / 2 - 1
    arm_x = sw / 2 - at / 2 + 2
    j = {
        'Body1': (0, hip_y),
        'Spine1': (0, hip_y + th * 0.2),
        'Spine2': (0, hip_y + th * 0.5),
        'Spine3': (0, hip_y + th * 0.82),
        'Head 1': (0, shoulder_y + b['neck']),
        'RightLeg1 1': (-leg_x, hip_y), 'RightLeg2 1': (-leg_x, hip_y - lu), 'RightLeg3 1': (-leg_x, b['ankle']),
        'LeftLeg1 1': (leg_x, hip_y), 'LeftLeg2 1': (leg_x, hip_y - lu), 'LeftLeg3 1': (leg_x, b['ankle']),
        'RightArm1 1': (-arm_x, shoulder_y - at / 2 - SHOULDER_DROP),
        'LeftArm1 1': (arm_x, shoulder_y - at / 2 - SHOULDER_DROP),
        'BodySkirt': (0, hip_y),
    }
    # the arms hang a little open; elbow and wrist follow the upper arm's rest angle
    import math
    a = math.radians(ARM_OPEN_DEG)
    for side, sgn in (('Right', -1), ('Left', 1)):
        sx, sy = j[side + 'Arm1 1']
        ex, ey = sx + sgn * au * math.sin(a), sy - au * math.cos(a)
        j[side + 'Arm2 1'] = (ex, ey)
        a2 = math.radians(ARM_OPEN_DEG - FOREARM_BEND_DEG)
        j[side + 'Arm3 1'] = (ex + sgn * al * math.sin(a2), ey - al * math.cos(a2))
    j['head_centre'] = (0, j['Head 1'][1] + head_lift(doll))
    j['top'] = j['head_centre'][1] + hh / 2
    return j


SHOULDER_DROP = 5       # px: the arms hang from just below the shoulder line, clear of the chin
ARM_OPEN_DEG = 9        # arms hang this far out from the body at rest
FOREARM_BEND_DEG = 5    # and the forearm turns back in a little, like a relaxed arm


def head_lift(doll):
    """Height of the head's centre above the neck joint (the chin overlaps the neck)."""
    return build(doll)['head'][1] / 2 - 7


# ---------------------------------------------------------------- writing one picture per bone

MANIFEST = {}   # sprite name -> manifest entry, for every doll picture written
PAD = 4         # px kept around a picture so that the outline is never cut
WRITE = True    # False: only name the pictures (the prefab builder asks for the names)


def part(name, box, body, pivot=(0, 0), defs=''):
    """Writes characters/<name>.svg covering box (x0, y0, x1, y1, SVG coordinates, y down) around
    the bone's pivot point and records the pivot and density in the manifest."""
    import lib
    x0, y0, x1, y1 = box
    x0, y0, x1, y1 = x0 - PAD, y0 - PAD, x1 + PAD, y1 + PAD
    w, h = x1 - x0, y1 - y0
    if WRITE:
        lib.write('characters/' + name, w, h, body, defs=defs, vb=(x0, y0, w, h))
    px, py = pivot
    MANIFEST['characters/' + name] = {'pivot': [round((px - x0) / w, 4), round(1 - (py - y0) / h, 4)], 'ppu': PPU}
    return 'characters/' + name
