"""The clothes registry and the family's outfits (tools/scene/wardrobe.py).

registry() is the ClothesManager's list on the house's services (build_scenes.py); dress() fits a doll
prefab for the wardrobe and draws the doll's own outfit into it (dolls.py), so that a doll looks
dressed anywhere, and the service draws the same again when the house starts.

Every garment is drawn for the grown-up build (assets/art/_make/clothes.py). A ClothesFit on each
clothing slot scales a garment's placement to this doll's bone, so one registry entry fits
grown-ups, children and the toddler.
"""
import json
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'assets', 'art', '_make'))
import doll_family  # noqa: E402

doll_family.WRITE = False  # the art is written by assets/art/_make; only its names are wanted here
import clothes as clothes_art  # noqa: E402

# Who wears what at the start: (upper or full item, lower item or None).
OUTFITS = {
    'Otto': ('Cardigan', 'Trousers'),
    'Rosa': ('Blouse', 'SkirtDots'),
    'Kofi': ('Shirt', 'Jeans'),
    'Mei': ('FlowerDress', None),
    'Lina': ('JumperHeart', 'SkirtFrill'),
    'Sami': ('TeeStar', 'Shorts'),
    'Ivy': ('Dungarees', None),
    'Bo': ('Romper', None),
}

IDENTITY = {'m_Position': [0, 0, 0], 'm_Rotation': [0, 0, 0], 'm_Scale': [1, 1, 1]}
PLACEMENTS = ['m_Right1', 'm_Right2', 'm_Left1', 'm_Left2', 'm_FullRight1', 'm_FullRight2', 'm_FullLeft1',
              'm_FullLeft2', 'm_Body']
PICTURES = ['m_BodySprite', 'm_BodySprite2', 'm_Sprite1', 'm_Sprite2', 'm_FullSprite1', 'm_FullSprite2']
TEXTURES = ['m_BodyTexture', 'm_FullBodyTexture', 'm_SkirtTexture']

SPINE = 'Body1/Spine1/Spine2/Spine3/'
# slot path -> (limb kind, segment) of the bone it sits on
SLOTS = {
    SPINE + 'RightArm1 1/RightSprite1': ('arm', 1), SPINE + 'RightArm1 1/RightArm2 1/RightSprite2': ('arm', 2),
    SPINE + 'LeftArm1 1/LeftSprite1': ('arm', 1), SPINE + 'LeftArm1 1/LeftArm2 1/LeftSprite2': ('arm', 2),
    'Body1/RightLeg1 1/RightSprite1': ('leg', 1), 'Body1/RightLeg1 1/RightLeg2 1/RightSprite2': ('leg', 2),
    'Body1/LeftLeg1 1/LeftSprite1': ('leg', 1), 'Body1/LeftLeg1 1/LeftLeg2 1/LeftSprite2': ('leg', 2),
    'Body1/BodySprite': ('chest', 0), 'Body1/BodySprite2': ('seat', 0),
}
BODY_PART = {clothes_art.UPPER: 0, clothes_art.LOWER: 1, clothes_art.FULL: 2}

# Drawing order of the pieces the wardrobe adds to a doll (the rest is dolls.py's SORT).
SKIN_LINE_ORDER = 31       # over the skin and its garments, under the near leg
SEAT_ORDER, SKIRT_ORDER, SKIRT_LINE_ORDER = 41, 42, 43

_PICS = None


def pictures():
    global _PICS
    if _PICS is None:
        _PICS = clothes_art.pictures()
    return _PICS


def entry(item):
    pics = pictures()[item['name']]
    e = {'m_Name': item['name'], 'm_BodyPart': BODY_PART[item['part']],
         'm_TexturePriority': item.get('priority', 0), 'm_SkirtPosition': [0, 0, 0],
         'm_Color': item['colour'], 'm_MirrorSprites': True, 'm_CanAddLogo': item.get('logo', True) and item['part'] != clothes_art.LOWER}
    for p in PLACEMENTS:
        e[p] = dict(IDENTITY)
    for k in PICTURES + TEXTURES:
        if pics.get(k):
            e[k] = pics[k]
    return e


def registry():
    """The ClothesManager's m_Clothes."""
    return [entry(i) for i in clothes_art.ITEMS]


def index(name):
    return -1 if name is None else [i['name'] for i in clothes_art.ITEMS].index(name)


def r4(v):
    return round(v, 4)


def fit(doll, kind, segment):
    """The ClothesFit of one slot: this doll's bone over the grown-up bone the garments are drawn for."""
    b, ref = doll_family.build(doll), clothes_art.REF
    if kind in ('arm', 'leg'):
        d, rd = b[kind], ref[kind]
        s = [r4(d[2] / rd[2]), r4(d[segment - 1] / rd[segment - 1]), 1]
    elif kind == 'chest':   # motifs keep their shape and follow the torso's height
        k = r4(b['torso'][0] / ref['torso'][0])
        s = [k, k, 1]
    else:   # the seat spans the hips over the tops of the legs
        s = [r4(b['torso'][2] / ref['torso'][2]), r4(b['leg'][2] / ref['leg'][2]), 1]
    return {'type': 'ClothesFit', 'm_Position': s, 'm_Scale': s}


def find(root, path):
    o = root
    for part in path.split('/'):
        o = next(c for c in o.get('children', []) if c['name'] == part)
    return o


def renderer(o):
    return next(c for c in o['components'] if c['type'] == 'SpriteRenderer')


def set_slot(o, sprite, mirror=False):
    """The prefab side of ClothesManager.SetTransform with an identity placement (the fit stays)."""
    r = renderer(o)
    r['m_Sprite'] = sprite
    o['active'] = sprite is not None
    if sprite is not None:
        r['m_FlipX'] = mirror
        f = next(c for c in o['components'] if c['type'] == 'ClothesFit')
        o['position'], o['scale'] = [0, 0, 0], list(f['m_Scale'])
    if o['active']:
        del o['active']


def draw(root, e, skin, skirt):
    """Draws registry entry `e` like ClothesManager.ApplyClothes; skin and skirt are material dicts."""
    g = e.get
    arm = lambda side, seg: find(root, SPINE + '%sArm1 1/' % side + ('%sArm2 1/' % side if seg == 2 else '') + '%sSprite%d' % (side, seg))
    leg = lambda side, seg: find(root, 'Body1/%sLeg1 1/' % side + ('%sLeg2 1/' % side if seg == 2 else '') + '%sSprite%d' % (side, seg))
    part = e['m_BodyPart']
    mirror = e['m_MirrorSprites']
    if part in (0, 2):
        for side in ('Right', 'Left'):
            set_slot(arm(side, 1), g('m_Sprite1'))
            set_slot(arm(side, 2), g('m_Sprite2'))
        set_slot(find(root, 'Body1/BodySprite'), g('m_BodySprite'))
        skin['_MainTex'] = g('m_BodyTexture')
    if part == 2:
        for side in ('Right', 'Left'):
            set_slot(leg(side, 1), g('m_FullSprite1'), mirror and side == 'Left')
            set_slot(leg(side, 2), g('m_FullSprite2'), mirror and side == 'Left')
        set_slot(find(root, 'Body1/BodySprite2'), g('m_BodySprite2'))
        skin['_MainTex1'] = g('m_FullBodyTexture')
    if part == 1:
        for side in ('Right', 'Left'):
            set_slot(leg(side, 1), g('m_Sprite1'), mirror and side == 'Left')
            set_slot(leg(side, 2), g('m_Sprite2'), mirror and side == 'Left')
        set_slot(find(root, 'Body1/BodySprite2'), g('m_BodySprite2'))
        skin['_MainTex1'] = g('m_BodyTexture')
    else:
        skirt_obj = find(root, 'Skirt')
        skirt['_MainTex'] = g('m_SkirtTexture')
        if g('m_SkirtTexture'):
            skirt_obj.pop('active', None)
        else:
            skirt_obj['active'] = False


def material(textures, floats=None):
    m = {'shader': 'TwoTexture', 'textures': {k: v for k, v in textures.items() if v}}
    if floats:
        m['floats'] = floats
    return m


def dress(root, doll, write_materials=True):
    """Fits the prefab `root` of `doll` for the wardrobe and puts on its outfit; returns root."""
    name = doll['name']
    for path, (kind, segment) in SLOTS.items():
        o = find(root, path)
        o['components'].append(fit(doll, kind, segment))
        set_slot(o, None)
    order = {'Body1/BodySprite2': SEAT_ORDER}
    for path, n in order.items():
        renderer(find(root, path))['m_SortingOrder'] = n
    skin_name, skirt_name = 'doll/%s_skin' % name.lower(), 'doll/%s_skirt' % name.lower()
    body0, skirt_obj = find(root, 'Body0'), find(root, 'Skirt')
    renderer(body0)['m_Material'] = skin_name
    renderer(skirt_obj)['m_Material'] = skirt_name
    renderer(skirt_obj)['m_SortingOrder'] = SKIRT_ORDER
    lines = {'Body0': SKIN_LINE_ORDER, 'Skirt': SKIRT_LINE_ORDER}
    for o in (body0, skirt_obj):
        sprite = renderer(o)['m_Sprite']
        o.setdefault('children', []).append(
            {'name': 'Outline', 'layer': o.get('layer', 14),
             'components': [{'type': 'SpriteRenderer', 'm_Sprite': sprite + '_line', 'm_SortingOrder': lines[o['name']]}]})

    upper, lower = OUTFITS[name]
    entries = {e['m_Name']: e for e in registry()}
    skin, skirt = {}, {}
    draw(root, entries[upper], skin, skirt)
    floats = {}
    if lower:
        draw(root, entries[lower], skin, skirt)
        floats['_LowerInFront'] = 1 if entries[lower]['m_TexturePriority'] > entries[upper]['m_TexturePriority'] else 0
    if write_materials:
        for file, m in ((skin_name, material(skin, floats)), (skirt_name, material(skirt))):
            path = os.path.join(ROOT, 'assets', 'materials', file + '.json')
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w', encoding='utf-8') as f:
                json.dump(m, f, indent=1)
                f.write('\n')

    ids = {'m_ClothesUpperID': index(upper), 'm_ClothesLowerID': index(lower)}
    # The doll's Character (written by the prefab's own components) starts in the outfit drawn here.
    for c in root['components']:
        if c['type'] == 'Character':
            c.update(ids)
    return root


# ---------------------------------------------------------------- the garments in the house

# Every registry item lies somewhere in the house as a garment a child can put on a doll: most hang on
# the wardrobe rail (floor 2, the rail at x -3.8), the rest lie folded under the rail and on the bed.
FLOOR = 2
RAIL_X = -3.8                 # the wardrobe rail's middle (build_scenes FURNITURE)
RAIL_ENDS = (-5.1, -3.0)     # where hangers ride: from the left post to short of the screen buttons' corner
RAIL_BAR = 2.8                # the bar's middle above where the rail's feet stand (furniture art)
# index 0 nearest the rail's end (its right) and in front: the first a finger finds whole
# (the blue shirt is the one on the washing machine in the bathroom: tools/scene/laundry.py)
ON_RAIL = ['TeeStar', 'FlowerDress', 'Blouse', 'Cardigan', 'JumperHeart', 'Romper', 'Dungarees',
           'SkirtFrill']
# folded: (name, x, where: None for the boards or the furniture index it lies on). Under the rail between
# its wheels, and on the bed between the cushion and the teddy. The blouse carries its skirt (COSTUMES).
FOLDED = [('Jeans', -3.85, None), ('Shorts', -3.2, None), ('Trousers', -13.2, 0)]
HANGER_DROP = 0.28            # a garment's shoulders this far under the top of its hanger's hook
Z_RAIL = 9.3                  # hangers in front of the rail, behind the dolls and the props
Z_STEP = 0.02                 # each hanger further right a little further back, so a touch takes one
CLOTHES_PICK, DROP_CLOTHES = 76, 6
SMILE = 1
TAG = 'Clothes'
MIN_TOUCH = 0.45


def _garments():
    return clothes_art.garments()


# A costume: the main item and the piece that is worn with it. The piece waits hidden inside the main
# item, and its picture hangs under the main one's ("CostumeParts") while the main item is laid out.
COSTUMES = {'Blouse': 'SkirtDots'}
COSTUME_OVERLAP = 0.08        # the piece's top tucked this far under the main item's hem


def garment(b, name, x, y, packed, offset, path=None, active=True, parent=None):
    """A registry item as a thing of the house: folded (box collider) or laid out (outline collider).
    `path` is its scene path (for its costume's links), `parent` the path of the item it belongs to."""
    folded_art, flat_art = _garments()[name]
    fw, fh = b.world_size(folded_art)
    w, h = b.world_size(flat_art)
    touch_h = max(fh, MIN_TOUCH)
    low, children, fields = 0.0, [], {}
    piece = COSTUMES.get(name)
    if piece:
        pw, ph = b.world_size(_garments()[piece][1])
        low = -(ph - COSTUME_OVERLAP)
        w = max(w, pw)
        children.append(b.obj('CostumeParts', [b.comp('SpriteRenderer', m_Sprite=_garments()[piece][1])],
                              position=(0, low, 0.01), active=not packed))
        children.append(garment(b, piece, 0, 0, True, hang_offset(b, piece), active=False, parent=path))
        fields['m_Costume'] = '%s/%s#ClothesSnapper' % (path, piece)
    if parent:
        fields['m_CostumeParent'] = parent + '#ClothesSnapper'
    outline = [[round(-w / 2, 3), round(low, 3)], [round(w / 2, 3), round(low, 3)], [round(w / 2, 3), round(h, 3)],
               [round(-w / 2, 3), round(h, 3)]]
    return b.obj(name, [
        b.comp('BoxCollider2D', enabled=packed, m_Size=[round(fw * 0.95, 3), round(touch_h, 3)],
               m_Offset=[0, round(touch_h / 2, 4)]),
        b.comp('PolygonCollider2D', enabled=not packed, m_Paths=[outline]),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(fw * 0.8, 3)),
        b.comp('GravityObject', m_PickSound=CLOTHES_PICK, m_DropSound=DROP_CLOTHES, m_Mask=b.GROUND_MASK),
        b.comp('ClothesSnapper', m_Emotion=SMILE, m_Offset=[0, round(offset, 4), 0], **fields),
    ], [
        b.obj('ClothesPacked', [b.comp('SpriteRenderer', m_Sprite=folded_art)], active=packed),
        b.obj('Parts', [b.comp('SpriteRenderer', m_Sprite=flat_art)], active=not packed),
    ] + children, position=(x, y, 0), tag=TAG, active=active)


def hang_offset(b, name):
    """How far under its hanger's point a garment's bottom hangs (its Snapper offset)."""
    _, h = b.world_size(_garments()[name][1])
    return -(HANGER_DROP + h)


def rail_factors(n):
    """Hanger i's share of the rail at the start: evenly spread, each inside its band."""
    return [round(0.95 - i * 0.9 / max(n - 1, 1), 4) for i in range(n)]


def rail(b):
    """The rail's hangers, each with its garment, and the garments as props of their own."""
    props = 'House/Floor%d/Props/' % FLOOR
    here = props + 'ClothesRail'
    top = b.STAND + RAIL_BAR
    a, e = RAIL_ENDS
    hangers, garments = [], []
    for i, (name, t) in enumerate(zip(ON_RAIL, rail_factors(len(ON_RAIL)))):
        x = a + (e - a) * t
        hname = 'Hanger%d' % i
        hangers.append(b.obj(hname, [
            b.comp('SpriteRenderer', m_Sprite='holders/hanger'),
            b.comp('BoxCollider2D', m_IsTrigger=True, m_Size=[0.7, 0.4], m_Offset=[0, -0.18]),
            b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=0.5),
            b.comp('MovingObject', m_CanDrag=False, m_CanOrder=False),
            b.comp('ClothesSnapperHolder', m_SnapTags=[TAG], m_CanOrder=False,
                   m_SnapObject=props + name + '#ClothesSnapper'),
        ], position=(x - RAIL_X, 0, i * Z_STEP)))
        off = hang_offset(b, name)
        garments.append(garment(b, name, x, top + off, False, off, path=props + name))
    line = b.obj('ClothesRail', [
        b.comp('AudioSource', m_Clip='Prop_RollingLoop', m_Loop=True, m_PlayOnAwake=False, m_Volume=0),
        b.comp('ClothesHolderLine', m_HolderStart=here + '/Start', m_HolderEnd=here + '/End',
               m_Holders=['%s/Hanger%d#ClothesSnapperHolder' % (here, i) for i in range(len(ON_RAIL))],
               m_Audio=here + '#AudioSource'),
    ], [b.obj('Start', position=(a - RAIL_X, 0, 0)), b.obj('End', position=(e - RAIL_X, 0, 0))] + hangers,
        position=(RAIL_X, top, Z_RAIL))
    return [line] + garments


def floor_garments(f, b):
    """The garments of floor f, and the rail that carries most of them."""
    if f != FLOOR:
        return []
    out = rail(b)
    for name, x, on in FOLDED:
        y = b.BOARDS if on is None else b.top_of(f, on)
        out.append(garment(b, name, x, y, True, hang_offset(b, name), path='House/Floor%d/Props/%s' % (f, name)))
    return out
