"""Dressing up a doll in the house: the scenario that puts floor 2's hat, glasses and shoes on Kofi and
takes them off again, and the screenshot of Kofi dressed up. build_scenes.py calls these with itself as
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


SCENARIOS = [('dress_up_kofi', scenario_dress_up)]
