"""The dolls' voices in the house: a doll that stands on floor 1 by the fireplace, the teddy that makes
a doll smile when it is cuddled to the doll's head, and the scenario that hears the doll smile in its
own voice. build_scenes.py calls these with itself as `bs` (the layout and the scenario helpers).
"""

SMILER = 'Lina'       # the doll of the smile scenario
SMILER_FLOOR = 1
# By the fireplace: clear of the props, and of the GUI's bottom-left column at 4:3 and 16:9
# (x -11.9..-9.4 when the floor is entered from the left).
SMILER_X = -8.8
SMILE = 1             # ExpressionType.Smile

# Props that make a doll pull a face when dragged to its head: (floor, prop name) -> expression.
PROP_EMOTIONS = {(1, 'Teddy'): SMILE}


def prop_emotions(bs, f, name):
    """Extra components of a prop: its face-pulling, if it has one."""
    if (f, name) not in PROP_EMOTIONS:
        return []
    return [bs.comp('EmotionOnTrigger', m_Emotion=PROP_EMOTIONS[(f, name)])]


def house_dolls(bs, f):
    """The dolls standing on floor f's boards, under the floor's root."""
    if f != SMILER_FLOOR:
        return []
    return [{'prefab': 'Doll_' + SMILER, 'name': SMILER, 'position': [SMILER_X, bs.BOARDS, 0]}]


def doll_path():
    return 'House/Floor%d/%s' % (SMILER_FLOOR, SMILER)


# Screen pixels beside the head where a held prop does not touch it yet.
BESIDE_HEAD = 170


def cuddle(bs, teddy, grab, side, take):
    """The teddy carried up beside the doll's head, then onto it: she smiles at once with her take."""
    doll = doll_path()
    head = doll + '/Body1/Spine1/Spine2/Spine3/Head 1'
    return [{'drag': {'from': {'object': teddy, 'offset': grab},
                      'to': {'object': head, 'offset': [side * BESIDE_HEAD, 10]}}, 'seconds': 0.8, 'hold': True},
            bs.expect(doll, EMOTION, 0),
            {'touch': 'move', 'object': head, 'offset': [0, 10]},
            bs.until(doll, EMOTION, SMILE, 0.5),
            {'expectSound': {'clip': 'Voice_%s_Smile%d' % (SMILER, take), 'count': 1}}]


EMOTION = 'components.Character.m_CurrentEmotion'


def scenario_smile(bs):
    """Floor 1: the teddy cuddled to Lina's head makes her smile in her own voice, and again with her
    other smile once she has finished the first."""
    doll = doll_path()
    teddy = 'House/Floor%d/Props/Teddy' % SMILER_FLOOR
    cam_x, cam_y = -6, bs.camera_height(SMILER_FLOOR)
    steps = bs.to_level_select()
    steps += bs.enter_floor('Floor2', SMILER_FLOOR, False, 'level select: floor 1, left')
    steps += [bs.expect(doll, EMOTION, 0), {'log': 'the teddy from the sofa to Lina\'s head: she smiles'}]
    steps += cuddle(bs, teddy, [-30, 20], 1, 1)
    steps += [{'expectSound': {'clip': 'Voice_', 'count': 1}},
              {'log': 'let go beside her; she stops smiling when she has said it'},
              {'touch': 'move', 'at': bs.world_to_screen(SMILER_X - 1.8, bs.floor_y(SMILER_FLOOR) + bs.BOARDS + 1.2,
                                                          cam_x, cam_y)},
              {'frames': 2},
              {'touch': 'up'},
              bs.until(teddy, 'components.AngleDependingOnGround.m_IsFalling', False, 3),
              bs.until(doll, EMOTION, 0, 3),
              {'log': 'once more from the other side: her other smile'}]
    steps += cuddle(bs, teddy, [0, 40], -1, 2)
    steps += [{'touch': 'up'}, {'expectSound': {'clip': 'Voice_', 'count': 2}}]
    return steps


SCENARIOS = [('doll_smiles_in_her_own_voice', scenario_smile)]
