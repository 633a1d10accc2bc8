"""The café's drinks on floor 0: two glasses, a little cream pot, a water jug and bottles of juice and
milk around the tray on the left café table, the teapot on the right one (its free end, clear of the
arrow buttons).
Called by build_scenes.py for each floor's props; also writes the drinks' liquid materials and the
scenarios of a doll eating and drinking.

A vessel carries a MountRefactor (a doll holds it in one hand) and its vessel kind: the liquid is the
child "PotWater", a white picture tinted by its material's colour and faded in by the level ("_Alpha").
Receivers have trigger boxes, so that a bottle, a glass and a doll's mouth meet. Art is 100 px per
world unit (assets/art/_make/liquids.py)."""
import json
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))

DOLL_SCALE = 3.92
ON_DOLL = round(1 / DOLL_SCALE, 4)
RIGHT_HAND = 5                 # MountType: one-handed things a doll holds
IN_FRONT = -0.05               # rig units in front of the hand
MIN_TOUCH = 0.45               # world units: the least height of a touch box, for small fingers
PICK_GLASS, DROP_GLASS = 4, 5  # SoundType
POURING_DEPTH = -0.001         # the liquid, the label and the shine, each just in front of the last

# The drinks: the material each liquid is drawn with (its colour is what a pour gives on).
DRINKS = {
    'juice': '#f9a23c',
    'milk': '#fbf8f1',
    'water': '#a9d8ef',
    'empty': '#ffffff',        # a glass before anything is poured into it
}
TEA = [0.69, 0.44, 0.23, 1.0]      # the teapot's own colour: it never runs empty, so it needs no material

CAFE_LEFT, CAFE_RIGHT = 2, 3   # furniture index of the café tables on floor 0
# (name, art, kind, table, x, level, gives, receives, drink)
# Low ones in front (left of the tray's middle, so nearer), tall ones behind it, so that all show and
# the tray can still be picked up by its right end.
VESSELS = [
    ('Glass', 'glass', 'FillableWaterGlass', CAFE_LEFT, -4.78, 0.0, False, True, 'empty'),
    ('Glass2', 'glass', 'FillableWaterGlass', CAFE_LEFT, -4.55, 0.0, False, True, 'empty'),
    ('Pot', 'pot', 'FillableWater', CAFE_LEFT, -4.3, 0.0, False, True, None),
    ('Jug', 'jug', 'FillableWaterGlass', CAFE_LEFT, -4.03, 1.0, True, True, 'water'),
    ('BottleJuice', 'bottle_juice', 'FillableWaterGlass', CAFE_LEFT, -3.82, 1.0, True, False, 'juice'),
    ('BottleMilk', 'bottle_milk', 'FillableWaterGlass', CAFE_LEFT, -3.64, 1.0, True, False, 'milk'),
]
TEAPOT_X = 0.15               # clear of the up arrow, its bottom still on the table's flat top
POT_FULL_RISE = 0.07           # the pot's drink surface rises this far from empty (hidden) to full
WATER_LAYER_MASK = 1 << 0      # the teapot's spout ray: the props' layer


def write_materials():
    for name, colour in DRINKS.items():
        path = os.path.join(ROOT, 'assets', 'materials', 'liquids', name + '.json')
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as f:
            json.dump({'shader': 'Sprite', 'colors': {'_Color': colour}}, f, indent=1)
            f.write('\n')


def _touch_box(b, art, trigger):
    w, h = b.world_size('liquids/' + art)
    touch = max(h, MIN_TOUCH)
    box = b.comp('BoxCollider2D', m_Size=[round(w * 0.9, 3), round(touch, 3)], m_Offset=[0, round(touch / 2, 4)])
    if trigger:
        box['m_IsTrigger'] = True
    return box, w, h


def _layers(b, art, names):
    """The pictures over a vessel's body, each a little nearer."""
    return [b.sprite('liquids/%s_%s' % (art, n), (0, 0), POURING_DEPTH * (i + 1), obj_name=n.capitalize())
            for i, n in enumerate(names)]


def vessel(b, f, entry):
    name, art, kind, table, x, level, gives, receives, drink = entry
    box, w, h = _touch_box(b, art, receives)
    comps = [
        b.comp('SpriteRenderer', m_Sprite='liquids/' + art),
        box,
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(w * 0.7, 3)),
        b.comp('MountRefactor', m_Type=RIGHT_HAND, m_Position=[0, 0, IN_FRONT], m_Scale=[ON_DOLL, ON_DOLL, 1],
               m_PickSound=PICK_GLASS, m_DropSound=DROP_GLASS, m_Mask=b.GROUND_MASK),
        b.comp(kind, m_Value=level, m_CanGiveWater=gives, m_CanRecieveWater=receives),
    ]
    if kind == 'FillableWater':
        # the drink's surface lies hidden behind the pot's front wall until it rises into the opening
        rim = round(h * (22.0 / 30.0), 4)
        comps[-1]['m_Full'] = [0, rim, 0]
        children = [
            b.sprite('liquids/pot_back', (0, 0), -2 * POURING_DEPTH, obj_name='Back'),
            b.sprite('liquids/pot_liquid', (0, round(rim - POT_FULL_RISE, 4)), -POURING_DEPTH,
                     color=[1, 1, 1, 0], obj_name='PotWater'),
        ]
    else:
        water = b.sprite('liquids/%s_liquid' % art, (0, 0), POURING_DEPTH, obj_name='PotWater')
        water['components'][0]['m_Material'] = 'liquids/' + drink
        over = ['label', 'shine'] if art.startswith('bottle') else ['shine']
        children = [water] + [dict(o, position=[0, 0, POURING_DEPTH * (i + 2)]) for i, o in
                              enumerate(_layers(b, art, over))]
    return b.obj(name, comps, children, position=(x, b.top_of(f, table), 0))


def teapot(b, f):
    box, w, h = _touch_box(b, 'teapot', False)
    # the stream leaves the spout's tip (upper left of the picture) and falls in the world
    stream = b.obj('Particle', [{
        'type': 'ParticleSystem', 'm_SortingOrder': 3,
        'main': {'duration': 1.0, 'looping': True, 'playOnAwake': True,
                 'startLifetime': {'min': 0.35, 'max': 0.5}, 'startSpeed': {'min': 0.2, 'max': 0.4},
                 'startSize': {'min': 0.035, 'max': 0.05}, 'startColor': {'color': '#b0703a'},
                 'gravityModifier': 0.35, 'simulationSpace': 1, 'maxParticles': 40, 'randomSeed': 7},
        'emission': {'enabled': False, 'rateOverTime': 40},
        'shape': {'kind': 2, 'radius': 0.01, 'angle': 8, 'direction': [0, -1, 0]},
        'rendering': {'sprite': 'liquids/teapot_drop'}}],
        position=(round(-w * 0.47, 3), round(h * 0.78, 3), POURING_DEPTH))
    comps = [
        b.comp('SpriteRenderer', m_Sprite='liquids/teapot'),
        box,
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(w * 0.35, 3)),
        b.comp('TeaPot', m_Color=TEA, m_MaskWater=WATER_LAYER_MASK, m_PickSound=PICK_GLASS,
               m_DropSound=DROP_GLASS, m_Mask=b.GROUND_MASK),
    ]
    return b.obj('TeaPot', comps, [stream], position=(TEAPOT_X, b.top_of(f, CAFE_RIGHT), 0))


def floor_liquids(f, b):
    """The café's vessels on floor f, as prop objects (b: the scene builder module)."""
    if f != 0:
        return []
    write_materials()
    return [vessel(b, f, e) for e in VESSELS] + [teapot(b, f)]


# ---------------------------------------------------------------- the scenarios

PROPS = 'House/Floor0/Props/'
OTTO = 'House/Floor0/Otto'
MOUTH = OTTO + '/Body1/Spine1/Spine2/Spine3/Head 1/Mouth/MouthZone'
EMOTION = 'components.Character.m_CurrentEmotion'
OPEN, EAT, DRINK, NEUTRAL = 2, 3, 7, 0
ABOVE = 220                    # screen px: high over the table, clear of every vessel on it
# (the bottle is taken by its neck, above the tray, which lies in front of it)


def scenario_eat_apple(b):
    """Floor 0: an apple from the fruit bowl held to Otto's mouth opens it; let go there, he eats it,
    chewing in his own voice with crumbs at his mouth."""
    apple = 'House/Floor0/Props/FruitBowl/Apple'
    steps = b.to_level_select()
    steps += b.enter_floor('Floor1', 0, False, 'level select: floor 0, left')
    steps += [b.expect(OTTO, EMOTION, NEUTRAL), {'log': "an apple from the bowl to Otto's mouth"},
              {'drag': {'from': {'object': apple, 'offset': [0, 12]}, 'to': {'object': MOUTH, 'offset': [0, -10]}},
               'seconds': 0.8, 'hold': True},
              b.until(OTTO, EMOTION, OPEN, 1.5),
              {'log': 'let go at his mouth: he eats it'},
              {'touch': 'up'},
              b.until(OTTO, EMOTION, EAT, 1.5),
              b.expect(MOUTH[:-len('/MouthZone')] + '/Particle_eating', 'components.ParticleSystem.emission.enabled',
                       True),
              {'expectSound': {'clip': 'Voice_Otto_Eat', 'atLeast': 1}},
              {'wait': 1.5},
              b.expect(MOUTH, 'components.MouthOpen.m_HadFood', False)]
    return steps


def scenario_juice_for_otto(b):
    """Floor 0: the juice bottle held over a glass tilts and fills it with juice; the glass held to
    Otto's mouth, he drinks it all."""
    bottle, glass = PROPS + 'BottleJuice', PROPS + 'Glass'
    value = 'components.FillableWaterGlass.m_Value'
    steps = b.to_level_select()
    steps += b.enter_floor('Floor1', 0, False, 'level select: floor 0, left')
    steps += [{'log': 'the juice bottle up and over the first glass'},
              {'drag': {'from': {'object': bottle, 'offset': [0, 50]}, 'to': {'object': glass, 'offset': [-20, ABOVE]}},
               'seconds': 0.6, 'hold': True},
              {'touch': 'move', 'object': glass, 'offset': [-20, 20]},
              b.until(bottle, 'components.FillableWaterGlass.m_Distance', True, 1),
              {'expectSound': {'clip': 'Water', 'atLeast': 1}},
              b.until(glass, value, 1, 2, tolerance=0.001),
              b.expect(bottle, value, 0, tolerance=0.05),
              {'touch': 'up'},
              {'wait': 1.0},
              ] + otto_drinks(b, glass, 'put the empty glass back down by the table')
    return steps


def otto_drinks(b, glass, put_down):
    """A full glass held to Otto's mouth: he drinks it empty with his Drink face and voice, then the
    glass is put down beside him."""
    value = 'components.FillableWaterGlass.m_Value'
    return [{'log': "the glass of juice to Otto's mouth: he drinks"},
            {'drag': {'from': {'object': glass, 'offset': [0, 20]}, 'to': {'object': MOUTH, 'offset': [10, -30]}},
             'seconds': 0.8, 'hold': True},
            b.until(OTTO, EMOTION, DRINK, 1.5),
            {'expectSound': {'clip': 'Voice_Otto_Drink', 'atLeast': 1}},
            b.until(glass, value, 0, 2, tolerance=0.001),
            b.until(OTTO, EMOTION, NEUTRAL, 1),
            {'log': put_down},
            {'touch': 'move', 'object': OTTO, 'offset': [260, 0]},
            {'frames': 3},
            {'touch': 'up'},
            {'wait': 1.0}]


SCENARIOS = [('doll_eats_an_apple', scenario_eat_apple), ('juice_poured_for_a_doll', scenario_juice_for_otto)]
