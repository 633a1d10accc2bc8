"""Dressing up a doll in the house: the scenario that puts floor 2's hat, glasses and shoes on Kofi and
takes them off again, the one that dresses him from the wardrobe rail, and the screenshots of the
family dressed up. build_scenes.py calls these with itself as
`bs` (the layout and the scenario helpers).
"""

FLOOR = 2
DOLL = 'Kofi'                # floor 2's doll (strip_scene.HOUSE_DOLLS)
PROPS = 'House/Floor%d/Props/' % FLOOR
DOLL_PATH = 'House/Floor%d/%s' % (FLOOR, DOLL)
HEAD = DOLL_PATH + '/Body1/Spine1/Spine2/Spine3/Head 1'
FEET = DOLL_PATH + '/Feet'
KIND = {'PartyHat': 'MountRefactor', 'Glasses': 'GlassesMount', 'RedShoes': 'ShoeMount'}


def mounted(name):
    return 'components.%s.m_IsMounted' % KIND[name]


def falling(name):
    return 'components.%s.m_IsFalling' % KIND[name]

# (name, where it is worn, the path it has there, screen px under the zone's point to let go at, px up
# its picture to take hold of it when worn). A picked-up thing hangs 0.4 above the finger (PICK_LIFT),
# so the finger lets go that far under where it should sit.
WEAR = [('PartyHat', HEAD, HEAD + '/PartyHat', [0, -10], 18),
        ('Glasses', HEAD, HEAD + '/Eyes/Glasses', [0, -45], 0),
        ('RedShoes', FEET, FEET + '/RedShoes', [0, -20], 10)]
# Where each is let go when taken off: clear floor boards right of the doll, under no shelf.
OFF_X = {'PartyHat': -3.6, 'Glasses': -2.9, 'RedShoes': -2.2}


# Screen px right of a thing's middle to take hold of it. The shoes stand right under Kofi's feet, and
# a finger there takes the doll (it is drawn in front): only their right end is clear of him.
GRAB_X = {'RedShoes': 32}


def rest_height(bs, name):
    """How far above what it lies on a thing's origin is: the glasses' is their middle."""
    return bs.world_size('mounts/glasses')[1] / 2 if name == 'Glasses' else 0


def grab(bs, name):
    """A drag's start on a thing lying in the house, low on its touch box."""
    return {'object': PROPS + name, 'offset': [GRAB_X.get(name, 0), 12]}


def put_on(bs):
    """The three carried from the shelf and the boards onto the doll, each worn where it belongs."""
    steps = []
    for name, zone, worn, let_go, _ in WEAR:
        steps += [{'log': '%s onto %s' % (name, DOLL)},
                  bs.drag_prop(grab(bs, name), {'object': zone, 'offset': let_go}),
                  bs.until(worn, mounted(name), True, 1)]
    return steps


def scenario_dress_up(bs):
    """Floor 2: the party hat and the glasses from the hat shelf and the red shoes from the boards go on
    Kofi and are worn together; touched, each comes off into the finger and, let go beside him, lands
    back on the floor boards."""
    steps = bs.to_level_select()
    steps += bs.enter_floor('Floor3', FLOOR, False, 'level select: floor 2, left')
    steps += put_on(bs)
    steps += [{'log': 'all three worn at once'}] + [bs.expect(worn, mounted(name), True) for name, _, worn, _, _ in WEAR]
    cam_x, cam_y = -6, bs.camera_height(FLOOR)
    boards = bs.floor_y(FLOOR) + bs.BOARDS
    for name, _, worn, _, hold in WEAR:
        landed = 'House/Floor%d/%s' % (FLOOR, name)
        steps += [{'log': 'take %s off and let it go beside him' % name},
                  bs.drag_prop({'object': worn, 'offset': [0, hold]},
                               bs.world_to_screen(OFF_X[name], boards + 1.0, cam_x, cam_y)),
                  bs.until(landed, mounted(name), False, 1, mayBeMissing=True),
                  bs.until(landed, falling(name), False, 3),
                  bs.expect(landed, 'position.y', boards + rest_height(bs, name), tolerance=0.05),
                  bs.expect(landed, 'position.x', OFF_X[name], tolerance=0.6)]
    return steps


def screenshot_steps(bs, shots):
    """Kofi on floor 2 in the party hat, the glasses and the red shoes."""
    steps = bs.tap(bs.menu_point('Floor3'))
    steps += [bs.until('House', bs.HOUSE_SHOWN, True, 3), {'wait': 1.0}]
    steps += put_on(bs)
    steps += [{'wait': 2.5}, {'screenshot': shots + 'dressed_up.png'}]
    steps += bs.tap(bs.house_point('Home'))
    steps += [bs.until('Menu', 'active', True, 3), {'wait': 0.8}]
    return steps


# ---------------------------------------------------------------- dressing from the rail

# What Kofi takes off the wardrobe rail: the top in front, then the dress now in front, over it.
RAIL_TOP, RAIL_DRESS, RAIL_COSTUME = 'TeeStar', 'FlowerDress', 'Blouse'
# Screen px up a hanging garment's picture from its bottom to take hold of it.
GARMENT_HOLD = 20


def on_rail(name):
    import wardrobe
    return PROPS + 'ClothesRail/Hanger%d/%s' % (wardrobe.ON_RAIL.index(name), name)


def take_from_rail(bs, name):
    """A garment pulled off its hanger and carried onto Kofi, where he wears it."""
    return [{'log': '%s off the rail onto %s' % (name, DOLL)},
            bs.drag_prop({'object': on_rail(name), 'offset': [0, GARMENT_HOLD]}, {'object': DOLL_PATH, 'offset': [0, 0]},
                         1.0),
            bs.until(DOLL_PATH + '/' + name, 'active', False, 2, mayBeMissing=True)]


def scenario_dress_from_rail(bs):
    """Floor 2: the top in front on the wardrobe rail, pulled off its hanger, goes on Kofi over his own
    jeans; the dress in front then goes on over both, and the top drops beside him, folded, onto the
    floor boards; last the blouse with its skirt dresses him in both pieces in one drop, and the dress
    drops."""
    import wardrobe
    ids = 'components.Character.m_Clothes%sID'
    steps = bs.to_level_select()
    steps += bs.enter_floor('Floor3', FLOOR, False, 'level select: floor 2, left')
    steps += take_from_rail(bs, RAIL_TOP)
    steps += [bs.expect(DOLL_PATH, ids % 'Upper', wardrobe.index(RAIL_TOP)),
              bs.expect(DOLL_PATH, ids % 'Lower', wardrobe.index(wardrobe.OUTFITS[DOLL][1])), {'wait': 0.5}]
    steps += take_from_rail(bs, RAIL_DRESS)
    steps += [bs.expect(DOLL_PATH, ids % 'Upper', wardrobe.index(RAIL_DRESS)),
              bs.expect(DOLL_PATH, 'components.Character.m_HasFullBody', True)]
    boards = bs.floor_y(FLOOR) + bs.BOARDS
    dropped = 'House/Floor%d/%s' % (FLOOR, RAIL_TOP)
    steps += [{'log': '%s dropped beside him, folded' % RAIL_TOP},
              bs.until(dropped, 'position.y', boards, 2, tolerance=0.05, mayBeMissing=True),
              bs.expect(dropped, 'components.GravityObject.m_IsFalling', False),
              bs.expect(dropped, 'active', True),
              bs.expect(dropped + '/ClothesPacked', 'active', True),
              bs.expect(dropped + '/Parts', 'active', False),
              {'wait': 1.0}, bs.expect(dropped, 'position.y', boards, tolerance=0.05)]
    # the blouse carries its skirt: both go on in one drop, and the dress comes off
    piece = wardrobe.COSTUMES[RAIL_COSTUME]
    steps += take_from_rail(bs, RAIL_COSTUME)
    steps += [bs.until(DOLL_PATH + '/' + piece, 'active', False, 1, mayBeMissing=True),
              bs.expect(DOLL_PATH, ids % 'Upper', wardrobe.index(RAIL_COSTUME)),
              bs.expect(DOLL_PATH, ids % 'Lower', wardrobe.index(piece)),
              bs.expect(DOLL_PATH, 'components.Character.m_HasFullBody', False),
              bs.until('House/Floor%d/%s' % (FLOOR, RAIL_DRESS), 'position.y', boards, 2, tolerance=0.05,
                       mayBeMissing=True)]
    return steps


# ---------------------------------------------------------------- the family dressed up

FRIEND_X = -7.85             # where the doll out of the strip stands: left of Kofi, clear of the rail (a doll
                             # in front of it would take the touches meant for its garments)
SPINE = '/Body1/Spine1/Spine2/Spine3'
# what the doll out of the strip puts on: (thing, its path at the start, px right of its middle to take
# hold of it, the zone under the doll, let go at); the skates stand by its feet: their right end is clear
FRIEND_WEARS = [('Crown', PROPS + 'ShelfSlot3/Crown', 0, SPINE + '/Head 1', [0, -10]),
                ('StarGlasses', PROPS + 'ShelfSlot2/StarGlasses', 0, SPINE + '/Head 1', [0, -45]),
                ('RollerSkates', PROPS + 'RollerSkates', 28, '/Feet', [0, -20])]


def family_steps(bs, shots):
    """Floor 2, after screenshot_steps: Kofi in the party hat, the glasses, the red shoes and now the top
    from the rail; beside him a
    doll out of the strip in the dress from the rail, the crown and the star glasses from the bedroom
    shelf and the roller skates."""
    import strip_scene
    # the strip's first two dolls went to floor 1 for the family shot before: the third is first now
    friend = strip_scene.STRIP_DOLLS[2]
    friend_path = 'House/Floor%d/%s' % (FLOOR, friend)
    steps = bs.tap(bs.menu_point('Floor3'))
    steps += [bs.until('House', bs.HOUSE_SHOWN, True, 3), {'wait': 1.0}]
    steps += strip_scene.open_strip(bs)
    drop = bs.world_to_screen(FRIEND_X, bs.floor_y(FLOOR) + bs.BOARDS + 1.6, -6, bs.camera_height(FLOOR) - 2)
    steps += [{'drag': {'from': {'at': strip_scene.strip_screen(bs, 0)}, 'to': {'at': drop}}, 'seconds': 0.8},
              {'wait': 1.2}]
    steps += bs.tap(strip_scene.button_point(bs, True), 'close the strip')
    steps += [{'wait': 1.5}]
    # Kofi still wears the hat, the glasses and the shoes of the shot before (the house keeps them).
    steps += take_from_rail(bs, RAIL_TOP)
    steps += [{'log': '%s off the rail onto %s' % (RAIL_DRESS, friend)},
              bs.drag_prop({'object': on_rail(RAIL_DRESS), 'offset': [0, GARMENT_HOLD]},
                           {'object': friend_path, 'offset': [0, 0]}, 1.0),
              {'wait': 0.5}]
    for name, start, grab_x, zone, let_go in FRIEND_WEARS:
        steps += [{'log': '%s onto %s' % (name, friend)},
                  bs.drag_prop({'object': start, 'offset': [grab_x, 12]}, {'object': friend_path + zone, 'offset': let_go}),
                  {'wait': 0.5}]
    steps += [{'wait': 2.5}, {'screenshot': shots + 'family_dressed_up.png'}]
    steps += bs.tap(bs.house_point('Home'))
    steps += [bs.until('Menu', 'active', True, 3), {'wait': 0.8}]
    return steps


SCENARIOS = [('dress_up_kofi', scenario_dress_up), ('dress_kofi_from_the_rail', scenario_dress_from_rail)]
