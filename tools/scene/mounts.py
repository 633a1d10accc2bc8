"""The things that go on a doll, where a child looks for them. Called by build_scenes.py for each
floor's props.

    floor 0, shop:         the shopping bag in the cart by the counter
    floor 1, living room:  a necklace and a ring on the mantel; the band's instruments standing on the stage

Nothing starts under a button of the screen at the views a floor opens with (the floor's ends at x -6
and 6, on wide and on 4:3 screens), so some places sit between those spots.
    floor 2, bedroom:      a top hat, star glasses and a crown in the bedroom shelf's slots, the handbag
                           on the hook by the door
             wardrobe:     party hat and round glasses on the hat shelf, red shoes under the rail and
                           roller skates
             bathroom:     the beard shelves with their beards on the shelf by the mirror
             salon:        hair spray and perfume on the shelf, the hair dryer on the boards
    floor 3, playroom:     the jump rope on its peg, the hula hoop by the photo corner, the baseball glove
                           on the toy chest

Mounted poses are in the local units of the zone they go on. The dolls stand at scale 3.92 in the
house, so a mount keeps its size on a doll with a scale of 1 / 3.92, and a local offset of d rig units
is d * 3.92 world units. Art is 100 px per world unit (the shoes are drawn at the dolls' density)."""

import holders

DOLL_SCALE = 3.92
ON_DOLL = round(1 / DOLL_SCALE, 4)
# mount types as the game numbers them
HAT, GLASSES, BEARD, SHOES, NECKLACE, RIGHT_HAND, LEFT_HAND, BOTH_HANDS, INSTRUMENT, BODY = range(10)
# expressions
SMILE, OPEN, LAUGH, WOW = 1, 2, 4, 5
# sounds (SoundType values)
PICK, DROP_CLOTHES, WEAR, BLING = 0, 6, 23, 26
PICK_PLASTIC, DROP_PLASTIC, PICK_METAL, DROP_METAL = 16, 17, 25, 24
PICK_WOOD, DROP_WOOD, PICK_GLASS, DROP_GLASS = 8, 9, 4, 5
PICK_SHOE, DROP_SHOE, DROP_SKATE, CLOTHES_PICK = 29, 28, 78, 76
PICK_BOTTLE, DROP_BOTTLE = 55, 57
IN_FRONT = -0.05             # rig units in front of the zone it sits on
# Objects on this layer keep it through a doll's drag (the doll puts its own parts on 21 and back on 14).
KEEP_LAYER = 22
DOLL_LAYER_MASK = 1 << 14    # what the sprays look for: a doll at rest
MIN_TOUCH = 0.45             # world units: the least height of a touch box, for small fingers
BAND_LOCK = True             # an instrument holds the doll's pose for as long as it plays


def _path(f, name):
    return 'House/Floor%d/Props/%s' % (f, name)


def _box(b, w, h, mid):
    return b.comp('BoxCollider2D', m_Size=[round(w, 3), round(max(h, MIN_TOUCH), 3)], m_Offset=[0, round(mid, 4)])


def _mount(b, kind, mount_type, pick, drop, **fields):
    return b.comp(kind, m_Type=mount_type, m_PickSound=pick, m_DropSound=drop, m_Mask=b.GROUND_MASK, **fields)


def _sprite_prop(b, name, art, x, y, kind, mount_type, pick, drop, comps=(), children=(), upright=False,
                 tag=None, **fields):
    """A mount drawn by one picture, standing with its bottom at y (the picture's pivot is respected).
    `upright` stands a long thing on its left end (turned 90 degrees; it keeps that turn when let go)."""
    w, h = b.world_size('mounts/' + art)
    px, py = b.pivot('mounts/' + art)
    mid = h * (0.5 - py)
    if upright:
        # the bottom point is a world offset, the box turns with the object
        bottom, width, lift, rotation = [0, round(-w * px, 4), 0], h * 0.8, w * px, [0, 0, 90]
        box = b.comp('BoxCollider2D', m_Size=[round(max(w, MIN_TOUCH), 3), round(max(h, MIN_TOUCH), 3)],
                     m_Offset=[round(w * (0.5 - px), 4), round(mid, 4)])
    else:
        bottom, width, lift, rotation = [0, round(-h * py, 4), 0], w * 0.8, h * py, None
        box = _box(b, w * 0.9, h, mid)
    return b.obj(name, [
        b.comp('SpriteRenderer', m_Sprite='mounts/' + art),
        box,
        b.comp('ObjectBottom', m_Center=bottom, m_Width=round(width, 3)),
        _mount(b, kind, mount_type, pick, drop, **fields),
    ] + list(comps), children, position=(x, y + lift, 0), rotation=rotation, layer=KEEP_LAYER, tag=tag)


def _snapper(b, hang=0.0):
    """What lets a holder take the thing (tools/scene/holders.py); `hang` is how far below the holder's
    point its bottom hangs."""
    return b.comp('Snapper', m_Offset=[0, round(-hang, 4), 0]) if hang else b.comp('Snapper')


def _loop(clip, volume=0.8, loop=True):
    return {'type': 'AudioSource', 'm_Clip': clip, 'm_Loop': loop, 'm_PlayOnAwake': False, 'm_Volume': volume}


def _particles(name, colour, rate, speed, direction, active=True, sprite=None):
    """A small burst of sparkles or spray; the mount switches its emission on when it needs it."""
    look = {'rendering': {'sprite': sprite}} if sprite else {}
    return {'name': name, 'active': active, 'components': [dict({
        'type': 'ParticleSystem', 'm_SortingOrder': 60,
        'main': {'duration': 1.0, 'looping': True, 'playOnAwake': False,
                 'startLifetime': {'min': 0.3, 'max': 0.6}, 'startSpeed': {'min': speed * 0.5, 'max': speed},
                 'startSize': {'min': 0.04, 'max': 0.08}, 'startColor': {'color': colour}, 'maxParticles': 30,
                 'randomSeed': 7},
        'emission': {'enabled': False, 'rateOverTime': rate},
        'shape': {'kind': 2, 'radius': 0.02, 'angle': 25, 'direction': direction}}, **look)]}


# ---------------------------------------------------------------- hats and glasses

HATS = {  # name: (art, expression, brim height on the head in rig units)
    'PartyHat': ('party_hat', SMILE, 0.19),
    'TopHat': ('top_hat', WOW, 0.19),
    'Crown': ('crown', LAUGH, 0.2),
}


def hat(b, name, x, y):
    art, face, brim = HATS[name]
    # its brim on the crown: the family's heads end 0.19..0.23 rig units above the neck joint
    return _sprite_prop(b, name, art, x, y, 'MountRefactor', HAT, CLOTHES_PICK, DROP_CLOTHES, m_Emotion=face,
                        comps=[_snapper(b)], tag=holders.HAT, m_Position=[0, brim, IN_FRONT],
                        m_Scale=[ON_DOLL, ON_DOLL, 1])


GLASSES_KINDS = {'Glasses': ('glasses', WOW), 'StarGlasses': ('star_glasses', LAUGH)}


def glasses(b, name, x, y):
    art, face = GLASSES_KINDS[name]
    return _sprite_prop(b, name, art, x, y, 'GlassesMount', GLASSES, PICK_GLASS, DROP_GLASS, m_Emotion=face,
                        comps=[_snapper(b)], tag=holders.GLASSES, m_Position=[0, 0, IN_FRONT],
                        m_Scale=[ON_DOLL, ON_DOLL, 1])


# ---------------------------------------------------------------- beards on their shelves

BEARD_PLACES = 7
# which places hold a beard at the start (the others wait for a beard a tool takes off a doll)
BEARDS_AT = {1: 'moustache', 3: 'full_beard', 5: 'curly_moustache', 7: 'white_beard'}
BEARD_FACE = {'moustache': SMILE, 'full_beard': LAUGH, 'curly_moustache': WOW, 'white_beard': OPEN}
BEARD_OFFSET = (-0.2, 0.2)   # where a beard sits from its place's point, as the shelves put it back


def beard_shelves(b, f, x0, x1, top):
    step = (x1 - x0) / BEARD_PLACES
    shelves = _path(f, 'BeardShelves') + '#BeardShelves'
    places, beards = [], []
    for i in range(1, BEARD_PLACES + 1):
        bx = x0 + step * (i - 0.5)
        art = BEARDS_AT.get(i)
        _, h = b.world_size('mounts/' + art) if art else (0, 0.3)
        _, py = b.pivot('mounts/' + art) if art else (0, 0.75)
        by = top + h * py
        place = {'m_ShelvesController': shelves}
        if art:
            name = 'Beard%d' % i
            place['currentBeard'] = _path(f, name) + '#BeardMount'
            beards.append(_sprite_prop(b, name, art, bx, top, 'BeardMount', BEARD, PICK, DROP_CLOTHES,
                                       m_Emotion=BEARD_FACE[art], m_Position=[0, 0.02, IN_FRONT],
                                       m_Scale=[ON_DOLL, ON_DOLL, 1], m_Shelves=shelves))
        places.append(b.obj('ShelfMustashes%d' % i, [
            b.comp('BoxCollider2D', m_IsTrigger=True, m_Size=[round(step, 3), 0.5], m_Offset=[0.2, 0]),
            b.comp('BeardShelf', **place)],
            position=(bx - x0 - BEARD_OFFSET[0], by - top - BEARD_OFFSET[1], 0), layer=KEEP_LAYER))
    return [b.obj('BeardShelves', [b.comp('BeardShelves')], places, position=(x0, top, 0))] + beards


# ---------------------------------------------------------------- shoes

SHOES_KINDS = {  # name: (art, expression, slides, slide sound, pick, drop)
    'RedShoes': ('shoe', SMILE, False, None, PICK_SHOE, DROP_SHOE),
    'RollerSkates': ('skate', LAUGH, True, 'Prop_ShoeSlideLoop', PICK_SHOE, DROP_SKATE),
}


def shoes(b, name, x, y):
    art, face, slides, slide_sound, pick, drop = SHOES_KINDS[name]
    sw, sh = b.world_size('mounts/' + art)
    sw, sh = sw * DOLL_SCALE, sh * DOLL_SCALE    # each shoe stands at the dolls' scale
    gap = sw * 0.55
    shoe = lambda side, dx: b.obj(side, [b.comp('SpriteRenderer', m_Sprite='mounts/' + art, m_FlipX=side == 'Left')],
                                  position=(dx, 0, 0), scale=[DOLL_SCALE, DOLL_SCALE, 1], layer=KEEP_LAYER)
    fields = dict(m_EnableSlide=True, m_SlideSound=slide_sound) if slides else {}
    return b.obj(name, [
        _box(b, 2 * gap + sw * 0.9, sh, max(sh, MIN_TOUCH) / 2),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(2 * gap, 3)),
        _mount(b, 'ShoeMount', SHOES, pick, drop, m_Emotion=face, m_Scale=[ON_DOLL, ON_DOLL, 1],
               m_LeftMountPosition=[0, 0, IN_FRONT], m_RightMountPosition=[0, 0, IN_FRONT], **fields),
    ], [shoe('Left', -gap), shoe('Right', gap)], position=(x, y, 0), layer=KEEP_LAYER)


# ---------------------------------------------------------------- jewellery

JEWELLERY = {  # name: (art, slot, pose on the zone)
    'Necklace': ('necklace', NECKLACE, [0, 0.12, IN_FRONT]),
    'Ring': ('ring', RIGHT_HAND, [0, -0.04, IN_FRONT]),
}


def jewel(b, name, x, y):
    art, slot, pose = JEWELLERY[name]
    return _sprite_prop(b, name, art, x, y, 'JeweleryMount', slot, PICK_METAL, DROP_METAL, m_Emotion=WOW,
                        m_HasMountSound=True, m_SoundType=BLING, m_Position=pose, m_Scale=[ON_DOLL, ON_DOLL, 1],
                        children=[_particles('Particle', '#fffaf1', 40, 0.6, [0, 1, 0], sprite='mounts/sparkle')])


# ---------------------------------------------------------------- things held up in a hand

HAND_POSE = dict(m_Position=[0, -0.06, IN_FRONT], m_Scale=[ON_DOLL, ON_DOLL, 1])


def hair_spray(b, f, x, y):
    name = 'HairSpray'
    return _sprite_prop(b, name, 'hair_spray', x, y, 'HairSpray', RIGHT_HAND, PICK_BOTTLE, DROP_BOTTLE,
                        comps=[_loop('Prop_SprayLoop')], children=[_particles('Particle_spray', '#d6c8f0', 30, 1.2, [1, 0, 0])],
                        m_Emotion=SMILE, m_AudioSource=_path(f, name) + '#AudioSource', m_Color='#b39ddb',
                        m_CharacterLayer=DOLL_LAYER_MASK, **HAND_POSE)


def perfume(b, f, x, y):
    name = 'Perfume'
    return _sprite_prop(b, name, 'perfume', x, y, 'Parfume', RIGHT_HAND, PICK_GLASS, DROP_GLASS,
                        comps=[_loop('Prop_SprayLoop', 0.5)], children=[_particles('Particle_flow', '#f5d3dc', 24, 0.9, [1, 0.3, 0])],
                        m_Emotion=SMILE, m_Loop=True, m_SprayEmotion=LAUGH, m_Audio=_path(f, name) + '#AudioSource',
                        m_CharacterLayer=DOLL_LAYER_MASK, **HAND_POSE)


def hair_dryer(b, f, x, y):
    name = 'HairDryer'
    return _sprite_prop(b, name, 'hair_dryer', x, y, 'HairDryerMovable', RIGHT_HAND, PICK_PLASTIC, DROP_PLASTIC,
                        comps=[_loop('Prop_HairDryerLoop')], children=[_particles('Particle_flow', '#d9ecf2', 30, 1.5, [1, 0, 0])],
                        m_Emotion=SMILE, m_Loop=True, m_SprayEmotion=WOW, m_Audio=_path(f, name) + '#AudioSource',
                        m_CharacterLayer=DOLL_LAYER_MASK, **HAND_POSE)


def baseball_glove(b, x, y):
    return _sprite_prop(b, 'BaseballGlove', 'baseball_glove', x, y, 'BaseBallGlove', LEFT_HAND, PICK_PLASTIC,
                        DROP_CLOTHES, m_Emotion=SMILE, **HAND_POSE)


def shopping_bag(b, f, x, y):
    name = 'ShoppingBag'
    w, h = b.world_size('mounts/shopping_bag')
    handle = b.obj('ShopBagHolder', [b.comp('SpriteRenderer', m_Sprite='mounts/shopping_bag_handle'),
                                     b.comp('TweenRotation', enabled=False, duration=0.25)],
                   position=(0, h * 0.27, 0.01))
    # what a doll holding the bag is given goes in here: the bag swallows it
    inside = b.obj('HoldParent', [b.comp('HoldingObject', m_Width=round(w * 0.6, 3))], position=(0, h * 0.3, -0.01))
    return _sprite_prop(b, name, 'shopping_bag', x, y, 'ArmsUpMount', RIGHT_HAND, CLOTHES_PICK, DROP_CLOTHES,
                        comps=[b.comp('ShopCart', m_RotationTween=_path(f, name) + '/ShopBagHolder#TweenRotation',
                                      m_Offset=[0, -holders.BAG_HANG, 0])],
                        children=[handle, inside], tag=holders.BAG, m_Emotion=SMILE, **HAND_POSE)


HANDBAG_HANG = 0.48          # the handbag hangs by its strap: its bottom this far below the strap's top


def handbag(b, x, y):
    return _sprite_prop(b, 'Handbag', 'handbag', x, y, 'ArmsUpMount', RIGHT_HAND, CLOTHES_PICK, DROP_CLOTHES,
                        comps=[_snapper(b, HANDBAG_HANG)], tag=holders.BAG, m_Emotion=SMILE, **HAND_POSE)


# ---------------------------------------------------------------- toys the whole body uses

def jump_rope(b, x, y):
    return _sprite_prop(b, 'JumpRope', 'jump_rope', x, y, 'RopeJump', BODY, PICK, DROP_CLOTHES,
                        comps=[_loop('JumperLoop'), _snapper(b)], tag=holders.ROPE,
                        children=[_particles('Particle1', '#f7b267', 20, 0.6, [-1, 1, 0], active=False),
                                  _particles('Particle2', '#f7b267', 20, 0.6, [1, 1, 0], active=False)],
                        m_Emotion=LAUGH, m_AnimationStateName='JumpRope', m_LockingAnimation=True,
                        m_LockAnimation=True, m_Position=[0, 0, IN_FRONT], m_Scale=[ON_DOLL, ON_DOLL, 1])


def hula_hoop(b, x, y):
    return _sprite_prop(b, 'HulaHoop', 'hula_hoop', x, y, 'Circle', BODY, PICK_PLASTIC, DROP_PLASTIC,
                        comps=[_loop('Prop_HulaHoopLoop')], m_Emotion=LAUGH, m_AnimationStateName='HulaHoop',
                        m_LockingAnimation=True, m_LockAnimation=True, m_Position=[0, 0.35, IN_FRONT],
                        m_Scale=[ON_DOLL, ON_DOLL, 1])


# ---------------------------------------------------------------- the band

# name: (art, component, the hand it hangs from (2: right; the doll's pose brings the other hand), its
# loop, its tap, the pose state)
BAND = {
    'Guitar': ('guitar', 'InstrumentMount', 2, 'Instrument_Guitar', 'Tap_Guitar', 'Guitar'),
    'Trumpet': ('trumpet', 'InstrumentMount', 2, 'Instrument_Trumpet', 'Tap_Trumpet', 'Trumpet'),
    'Violin': ('violin', 'Violin', 2, 'Instrument_Violin', 'Tap_Violin', 'Violin'),
    'Clapper': ('clapper', 'ClapperMount', 2, 'Instrument_Clapper', 'Tap_Clapper', 'Clapper'),
}


def instrument(b, f, name, x, y):
    art, kind, hand, loop, tap, state = BAND[name]
    fields = dict(m_HandType=hand, m_MusicSound=loop, m_ClickSound=tap, m_AnimationStateName=state,
                  m_LockingAnimation=BAND_LOCK, m_Source=_path(f, name) + '#AudioSource', m_Emotion=SMILE,
                  m_Position=[0, -0.05, IN_FRONT], m_Scale=[ON_DOLL, ON_DOLL, 1])
    children = []
    if name == 'Violin':
        children = [b.obj('Stick', [b.comp('SpriteRenderer', m_Sprite='mounts/violin_stick')],
                          position=(0, 0.2, -0.01), rotation=[0, 0, -20], active=False)]
    if name == 'Clapper':
        # the second half, for the other hand, leaning on the first
        children = [b.obj('ClapperHalf', [b.comp('SpriteRenderer', m_Sprite='mounts/clapper', m_FlipX=True)],
                          position=(-0.04, 0.03, 0.01))]
        fields.update(m_MountPosition=[0, -0.05, IN_FRONT], m_MountRotation=[0, 0, 0])
    return _sprite_prop(b, name, art, x, y, kind, INSTRUMENT, PICK_WOOD, DROP_WOOD, comps=[_loop(loop, 0.7)],
                        children=children, upright=name != 'Clapper', **fields)


# ---------------------------------------------------------------- where they are

RED_SHOES_X = -4.55


def bedroom_shelf(b, f):
    """The hats and glasses standing in the bedroom shelf's slots: (name, x)."""
    x0, _, _ = b.wall_board_top(f, 'BedroomShelf')
    return [('TopHat', x0 + 0.35), ('StarGlasses', x0 + 1.05), ('Crown', x0 + 1.75)]


def floor_mounts(f, b):
    """The mounts resting on floor f, as prop objects (b: the scene builder module)."""
    out = []
    if f == 0:
        out.append(shopping_bag(b, f, *holders.cart_spot(b)))
    if f == 1:
        x0, mantel, _ = b.wall_board_top(f, 'Mantel')
        # between the painted vase and the star
        out += [jewel(b, 'Necklace', x0 + 1.4, mantel), jewel(b, 'Ring', x0 + 2.1, mantel)]
        stage = b.top_of(1, 2)
        out += [instrument(b, f, n, x, stage) for n, x in
                [('Guitar', -3.8), ('Violin', -2.8), ('Trumpet', -1.45), ('Clapper', 0.1)]]
    if f == 2:
        # in the bedroom shelf's slots (tools/scene/holders.py), and the handbag on the hook by the door
        _, shelf, _ = b.wall_board_top(f, 'BedroomShelf')
        makers = {'TopHat': hat, 'StarGlasses': glasses, 'Crown': hat}
        out += [makers[name](b, name, x, shelf) for name, x in bedroom_shelf(b, f)]
        hx, hy = holders.handbag_spot()
        out.append(handbag(b, hx, hy - HANDBAG_HANG))
        # the hat shelf's gaps beside the painted hats (x -5.0..-4.2 and -3.6..-2.8)
        _, shelf, _ = b.wall_board_top(f, 'HatShelf')
        out += [hat(b, 'PartyHat', -3.9, shelf), glasses(b, 'Glasses', -5.28, shelf)]
        # the red shoes under the rail, between its wheels and clear of Kofi; the skates left of him
        out += [shoes(b, 'RedShoes', RED_SHOES_X, b.BOARDS), shoes(b, 'RollerSkates', -7.4, b.BOARDS)]
        x0, shelf, w = b.wall_board_top(f, 'BathroomShelf')
        out += beard_shelves(b, f, x0, x0 + w, shelf)
        # beside the salon chair, and in the gap between where the up button sits on 4:3 and wide screens
        x0, shelf, w = b.wall_board_top(f, 'SalonShelf')
        out += [perfume(b, f, x0 + 0.25, shelf), hair_spray(b, f, 10.6, shelf)]
        out.append(hair_dryer(b, f, 7.2, b.BOARDS))
    if f == 3:
        # by the photo corner, clear of the toys on the boards
        rx, ry = holders.rope_spot()
        out += [jump_rope(b, rx, ry), hula_hoop(b, 5.6, b.BOARDS),
                baseball_glove(b, -11.8, b.top_of(3, 0))]
    return out


# ---------------------------------------------------------------- scenario

HAND = 'Body1/Spine1/Spine2/Spine3/RightArm1 1/RightArm2 1/RightArm3 1'


def dolls_take_instruments(b):
    """Whether the dolls' hand zones accept instruments yet (the zones arrive with the dolls' own work)."""
    import json
    import os
    with open(os.path.join(b.ROOT, 'assets', 'prefabs', 'Doll_Lina.json'), encoding='utf-8') as f:
        text = json.dumps(json.load(f))
    return '"m_AvailableTypes"' in text and 'CharacterTriggerHand' in text


def scenario_band(b):
    """Floor 1: a second doll comes out of the strip beside Lina; Lina is given the guitar and the other
    doll the trumpet, and both loops start, the trumpet at the guitar's playback time."""
    import strip_scene
    steps = b.to_level_select()
    steps += b.enter_floor('Floor2', 1, False, 'level select: floor 1, left')
    steps += strip_scene.open_strip(b)
    friend = strip_scene.STRIP_DOLLS[0]
    cam_y = b.camera_height(1) - 2
    # on the sofa's left end, clear of its seat (which would sit the doll down) and of the stage
    drop = b.world_to_screen(-8.0, b.floor_y(1) + b.BOARDS + 2.2, -6, cam_y)
    landed = 'House/Floor1/' + friend
    lina = 'House/Floor1/Lina'
    steps += [{'log': 'a second doll out of the strip'},
              {'drag': {'from': {'at': strip_scene.strip_screen(b, 0)}, 'to': {'at': drop}}, 'seconds': 0.8},
              b.until(landed, 'components.Character.m_IsFalling', False, 3, mayBeMissing=True),
              {'wait': 1.0}]
    # An instrument stands on its end and hangs PICK_LIFT above the finger: the finger lets go that far
    # under the hand, so that the instrument's end is on the hand (a hand zone is a small circle).
    under = [0, -round(b.PICK_LIFT * b.PX_PER_UNIT, 1)]
    for who, what in ((lina, 'Guitar'), (landed, 'Trumpet')):
        steps += [{'log': what + ' into a hand'},
                  b.drag_prop({'object': _path(1, what)}, {'object': who + '/' + HAND, 'offset': under}, 1.0),
                  b.until(who + '/' + HAND + '/' + what, 'components.InstrumentMount.m_IsMounted', True, 2,
                          mayBeMissing=True),
                  {'wait': 0.5}]
    steps += [{'expectSound': {'clip': 'Instrument_Guitar', 'atLeast': 1}},
              {'expectSound': {'clip': 'Instrument_Trumpet', 'atLeast': 1}},
              {'expectLog': {'contains': 'instrument Guitar plays from 0.0', 'count': 1}},
              {'expectLog': {'contains': 'instrument Trumpet plays from ', 'count': 1}},
              {'expectLog': {'contains': 'instrument Trumpet plays from 0.000000', 'count': 0}}]
    return steps


def scenarios(b):
    """(file name, script maker) of the mounts' scenarios that the house can run now."""
    return [('band_plays_in_time', scenario_band)] if dolls_take_instruments(b) else []
