"""The family in the play scene: four dolls standing in the house, one a floor, and the selection strip
with the four others, its camera, its shelf, the teddy button that opens it and the pointing tip.
Used by build_scenes.py, which hands in its own module (`b`) for the shared helpers and measures.

The strip lives in a space of its own, far below the house where no house camera looks: "Rig" at
world RIG, its camera drawing over the house (it clears nothing). Open, the camera shows the strip
in the bottom band of the screen (the lowest 30 %); closed, it looks above the shelf, so the strip
slides in from below while it opens.
"""
import functools

# (floor, name, x): on the floor boards, clear of the props and of the GUI's corner buttons. Floor 1's
# doll is Lina by the fireplace (voices.py), so the family has one on every floor.
HOUSE_DOLLS = [(0, 'Otto', -6.3), (2, 'Kofi', -6.2), (3, 'Mei', -4.1)]
STRIP_DOLLS = ['Rosa', 'Sami', 'Ivy', 'Bo']

PANEL = 'House/App/CharSelectionRefactor'
RIG_PATH = PANEL + '/Rig'
RIG = (6.0, -60.0)          # world; with the slots from -5 the first doll stands at world x 1
SLOT_X0, SLOT_STEP, SLOT_Y = -5.0, 1.5, -0.1
STRIP_SCALE = 2.5
OPENED_H = 3.2              # strip camera heights (Rig-local): open, the view's bottom is 0.2 under the feet
CLOSED_H = 6.0              # closed, the view starts above the shelf's top
CAMERA_SLIDE = 0.5          # seconds
SHELF_W, SHELF_H = 16.0, 2.4
SHELF_LEFT, SHELF_FEET = -7.0, 1.84   # the picture's left edge (strip x) and its feet line below its top

BUTTON_POS = (94.5, 87.5)   # the teddy button, bottom left (canvas units)
BUTTON_OPENED_Y = 459.5
BUTTON_SIZE = 86              # clear of the props that start near the corner (at 4:3 too)
TIP_POS, TIP_NUDGE, TIP_SIZE, TIP_SCALE = (44, 86), 14, (45, 55), 2.0


def slot(i):
    return (SLOT_X0 + SLOT_STEP * i, SLOT_Y, 0)


def house_dolls(b, f):
    """The dolls standing on floor f's boards (floor-local)."""
    return [{'prefab': 'Doll_' + name, 'name': name, 'position': [x, b.BOARDS, 0]}
            for floor, name, x in HOUSE_DOLLS if floor == f]


def panel(b):
    """The strip: the panel component with Rig, its camera, the shelf and the waiting dolls."""
    waiting = {'Character': {'m_InGUI': True, 'm_UseGravity': False, 'm_CanOrder': False,
                             'm_CanOrderWhileDragging': False}}
    dolls = [{'prefab': 'Doll_' + name, 'name': name, 'position': list(slot(i)), 'scale': STRIP_SCALE,
              'overrides': {'': waiting}} for i, name in enumerate(STRIP_DOLLS)]
    camera = b.obj('Camera', [
        b.comp('Camera', m_OrthographicSize=b.CAMERA_SIZE, m_ClearFlags=1, m_Depth=1, m_NearClipPlane=-50.0),
        b.comp('TweenPositionY_NoOrder', enabled=False, duration=CAMERA_SLIDE, method=2),
    ], position=(0, CLOSED_H, b.CAMERA_Z))
    shelf_y = SLOT_Y + SHELF_FEET - SHELF_H / 2
    shelf = b.sprite('gui/strip_shelf', (SHELF_LEFT + SHELF_W / 2, shelf_y), 1.0, obj_name='Shelf')
    rig = b.obj('Rig', children=[camera, shelf] + dolls, position=(RIG[0], RIG[1], 0), active=False)
    return b.obj('CharSelectionRefactor', [
        b.comp('CharSelectionRefactor', m_OpenedHeight=OPENED_H, m_ClosedHeight=CLOSED_H,
               m_CharactersInGUI=['%s/%s#Character' % (RIG_PATH, n) for n in STRIP_DOLLS]),
    ], [rig])


def selection_gui(b):
    """"GUI/Selection": the teddy button that opens the strip, with the tip that points at it."""
    tip = b.ui('Tip', b.rect(pos=TIP_POS, size=TIP_SIZE), [
        b.comp('UIImage', enabled=False, m_Sprite='gui/tip_pointer', m_RaycastTarget=False),
        b.comp('TweenScale', enabled=False, duration=0.45, method=3, style=2,
               **{'from': [TIP_SCALE * 0.9] * 3, 'to': [TIP_SCALE] * 3}),
        b.comp('TweenAnchoredPosition', enabled=False, duration=0.45, method=3, style=2,
               **{'from': [TIP_POS[0], TIP_POS[1], 0], 'to': [TIP_POS[0], TIP_POS[1] + TIP_NUDGE, 0]}),
        b.comp('UITip'),
    ], scale=[TIP_SCALE, TIP_SCALE, 1])
    button = b.ui('Button', b.rect(b.BOTTOM_LEFT, BUTTON_POS, (BUTTON_SIZE, BUTTON_SIZE)), [
        b.image('gui/button_round'), b.comp('Button'), b.comp('EventTrigger'), b.scale_tween(0.1),
        b.comp('TweenAnchoredPosition', enabled=False, duration=0.5, method=3),
    ], [
        b.ui('Icon', b.stretch(18), [b.image('props/teddy', raycast=False, m_PreserveAspect=True)]),
        tip,
    ])
    return b.ui('Selection', b.stretch(), [], [button])


# ---------------------------------------------------------------- scenario helpers

def button_point(b, opened=False):
    return b.screen_point(*b.canvas_point(b.BOTTOM_LEFT, (BUTTON_POS[0], BUTTON_OPENED_Y if opened else BUTTON_POS[1])))


def strip_view_x(b):
    """World x of the strip camera at its left limit on the scripts' screen."""
    return b.CAMERA_SIZE * b.SCREEN_W / b.SCREEN_H


def strip_screen(b, i, up=0.8):
    """Screen pixels of doll i of the open strip, `up` world units above its feet (at strip scale)."""
    x = RIG[0] + SLOT_X0 + SLOT_STEP * i
    y = RIG[1] + SLOT_Y + up * STRIP_SCALE / 3.92
    cam_y = RIG[1] + OPENED_H
    return b.world_to_screen(x, y, strip_view_x(b), cam_y)


def doll_path(name):
    return RIG_PATH + '/' + name


EYES_CLOSED = '/Body1/Spine1/Spine2/Spine3/Head 1/Eyes/Closed'


def open_strip(b):
    return b.tap(button_point(b), 'the teddy button opens the strip') + [
        b.until(PANEL, 'components.CharSelectionRefactor.m_Opened', True, 1),
        b.until(RIG_PATH + '/Camera', 'position.y', RIG[1] + OPENED_H, 2, tolerance=0.01),
        {'wait': 0.5}]


def scenario_pull_out(b):
    """Floor 2: the strip opens, its first doll is pulled up onto the floor boards; it grows to its house
    size, lands on the boards and blinks, and the others close up."""
    steps = b.to_level_select()
    steps += b.enter_floor('Floor3', 2, False, 'level select: floor 2, left')
    steps += open_strip(b)
    first, second = STRIP_DOLLS[0], STRIP_DOLLS[1]
    cam_y = b.camera_height(2) - 2
    drop = b.world_to_screen(-3.0, b.floor_y(2) + b.BOARDS + 1.6, -6, cam_y)
    landed = 'House/Floor2/' + first
    steps += [expect_in_strip(b, first, True),
              {'log': 'pull the first doll up out of the strip'},
              {'drag': {'from': {'at': strip_screen(b, 0)}, 'to': {'at': drop}}, 'seconds': 0.8},
              b.until(landed, 'components.Character.m_InGUI', False, 2, mayBeMissing=True),
              b.until(landed, 'components.Character.m_IsFalling', False, 3),
              b.expect(landed, 'position.y', b.floor_y(2) + b.BOARDS, tolerance=0.02),
              b.expect(landed, 'scale.x', 3.92, tolerance=0.001),
              b.until(landed + EYES_CLOSED, 'active', True, 8),
              {'log': 'the dolls left in the strip close up'},
              b.until(doll_path(second), 'position.x', RIG[0] + SLOT_X0, 2, tolerance=0.01)]
    return steps


def expect_in_strip(b, name, value):
    return b.expect(doll_path(name), 'components.Character.m_InGUI', value)


def scenario_put_in(b):
    """Floor 0: a doll of the house is dragged down onto the open strip between the first two dolls; it
    shrinks to the strip's size, takes the second slot and the dolls after it make room."""
    steps = b.to_level_select()
    steps += b.enter_floor('Floor1', 0, False, 'level select: floor 0, left')
    steps += open_strip(b)
    name, x = HOUSE_DOLLS[0][1], HOUSE_DOLLS[0][2]
    cam_y = b.camera_height(0) - 2
    grab = b.world_to_screen(x, b.BOARDS + 1.2, -6, cam_y)
    between = strip_screen(b, 0.5, 0.6)
    steps += [{'log': 'drag the house doll down onto the strip'},
              {'drag': {'from': {'at': grab}, 'to': {'at': between}}, 'seconds': 0.8},
              b.until(doll_path(name), 'components.Character.m_InGUI', True, 2, mayBeMissing=True),
              b.until(doll_path(name), 'position.x', RIG[0] + SLOT_X0 + SLOT_STEP, 3, tolerance=0.01),
              b.expect(doll_path(name), 'scale.x', STRIP_SCALE, tolerance=0.001),
              b.until(doll_path(STRIP_DOLLS[1]), 'position.x', RIG[0] + SLOT_X0 + 2 * SLOT_STEP, 2, tolerance=0.01),
              b.until(doll_path(STRIP_DOLLS[3]), 'position.x', RIG[0] + SLOT_X0 + 4 * SLOT_STEP, 2, tolerance=0.01),
              b.expect(doll_path(STRIP_DOLLS[0]), 'position.x', RIG[0] + SLOT_X0, tolerance=0.01),
              b.expect(PANEL, 'components.CharSelectionRefactor.m_CharactersInGUI',
                       ['%s/%s#Character' % (RIG_PATH, n) for n in [STRIP_DOLLS[0], name] + STRIP_DOLLS[1:]])]
    return steps


def scenario_auto_close(b):
    """Floor 1: the strip opened and left alone closes itself ten seconds later; the house view and the
    buttons come back down."""
    steps = b.to_level_select()
    steps += b.enter_floor('Floor2a', 1, True, 'level select: floor 1, right')
    steps += open_strip(b)
    steps += [b.expect(b.CAMERA, 'position.y', b.camera_height(1) - 2, tolerance=0.01),
              {'wait': 8.5},
              b.expect(PANEL, 'components.CharSelectionRefactor.m_Opened', True),
              b.until(PANEL, 'components.CharSelectionRefactor.m_Opened', False, 2),
              b.until(RIG_PATH, 'active', False, 2),
              b.until(b.CAMERA, 'position.y', b.camera_height(1), 2, tolerance=0.01)]
    return steps


def screenshot_steps(b, shots):
    """The open strip on floor 1 from the left, then the family in the house: two dolls pulled out
    beside the one standing there."""
    steps = b.tap(b.menu_point('Floor2'))
    steps += [b.until('House', b.HOUSE_SHOWN, True, 3), {'wait': 1.0}]
    steps += open_strip(b) + [{'wait': 0.5}, {'screenshot': shots + 'strip_open.png'}]
    cam_y = b.camera_height(1) - 2
    for i, x in ((0, -4.4), (0, -2.9)):
        steps += [{'drag': {'from': {'at': strip_screen(b, i)},
                            'to': {'at': b.world_to_screen(x, b.floor_y(1) + b.BOARDS + 1.4, -6, cam_y)}},
                   'seconds': 0.8}, {'wait': 1.2}]
    steps += b.tap(button_point(b, True), 'close the strip')
    steps += [{'wait': 1.5}, {'screenshot': shots + 'family.png'}]
    steps += b.tap(b.house_point('Home'))
    steps += [b.until('Menu', 'active', True, 3), {'wait': 0.8}]
    return steps


def scenarios(b):
    """(file name, script maker) of the strip's scenarios, each bound to build_scenes' helpers."""
    def bound(fn):
        return functools.update_wrapper(functools.partial(fn, b), fn)
    return (('strip_pull_out', bound(scenario_pull_out)), ('strip_put_in', bound(scenario_put_in)),
            ('strip_auto_close', bound(scenario_auto_close)))
