"""The end-of-year presents in the house: the gift button of the house GUI, the event object with
its box templates (each a wrapped box holding one toy) and where on the current floor the boxes
appear, and the script that presses the button on a January day. build_scenes.py calls these with
itself as `b`.

Positions are local to the current floor's root (its bottom edge, x -18..18): the boxes appear high
in the room, spread along the floor, and drop onto whatever is below them.
"""
ROOT = 'House/App/XmasEvent'
BUTTON = 'House/App/GUI/Gift'
BOX_SPRITES = ['box_red', 'box_blue', 'box_green', 'box_purple']
# What each box holds: (toy name, sprite, prop kind), taken in turn.
TOYS = [('Ball', 'ball', 'ball'), ('Block', 'block_blue', 'block'), ('ToyCar', 'toy_car', 'car'),
        ('Block', 'block_yellow', 'block')]
BOXES = 9
DROP_HEIGHT = 4.2          # above the floor's bottom edge: over the furniture, under the wall cupboards
SPREAD = (-12.5, 13.5)     # the first box on the left, the last on the right
BOX_W = 0.9                # world units


def positions():
    lo, hi = SPREAD
    return [[round(lo + (hi - lo) * i / (BOXES - 1), 3), DROP_HEIGHT, 0] for i in range(BOXES)]


def gift_button(b):
    return b.ui('Gift', b.rect(b.TOP_LEFT, (200, -80), (96, 96)),
                [b.image('gui/button_gift'), b.comp('Button'), b.scale_tween(0.1)], [
        b.ui('Count', b.rect((1, 0), (-12, 14), (50, 50)), [b.text('0', 36, '#ffffff')]),
    ], active=False)


def box(b, i):
    name = 'Box%d' % i
    sprite = BOX_SPRITES[i % len(BOX_SPRITES)]
    w, h = b.world_size('gifts/' + sprite)
    k = BOX_W / w
    w, h = w * k, h * k
    toy_name, toy_sprite, kind = TOYS[i % len(TOYS)]
    toy = b.prop(toy_name, toy_sprite, kind, 0, 0)
    toy['active'] = False
    toy['scale'] = [round(1 / k, 5), round(1 / k, 5), 1]   # the toy keeps its own size inside the small box
    path = ROOT + '/Templates/' + name
    return b.obj(name, [
        b.comp('SpriteRenderer', m_Sprite='gifts/' + sprite),
        b.comp('BoxCollider2D', m_Size=[round(w * 0.95, 3), round(h * 0.9, 3)], m_Offset=[0, round(h * 0.45, 3)]),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(w * 0.8, 3)),
        b.comp('GravityObject', m_PickSound=16, m_DropSound=17, m_Mask=b.GROUND_MASK),
        b.comp('XmasGiftOpen', m_Gifts=[path + '/' + toy_name]),
    ], [toy], scale=[k, k, 1])


def event(b):
    return b.obj('XmasEvent', [
        b.comp('XmasEvent', m_ButtonObject=BUTTON + '#Button', m_ButtonText=BUTTON + '/Count#Text',
               m_Gifts=[ROOT + '/Templates/Box%d' % i for i in range(BOXES)], m_GiftPositions=positions()),
    ], [b.obj('Templates', children=[box(b, i) for i in range(BOXES)], active=False)])


def scenario_january(b):
    """On a January day (the test pins the clock) the house shows the gift button with nine boxes;
    pressing it brings them onto the floor one after another, and a tapped box opens into its toy."""
    floor = 'House/Floor0/'
    steps = b.to_level_select()
    steps += b.tap(b.menu_point('Floor1'), 'level select: floor 0, left')
    steps += [b.until('House', b.HOUSE_SHOWN, True, 3), {'wait': 0.5},
              b.expect(BUTTON, 'active', True), b.expect(BUTTON + '/Count', 'components.Text.m_Text', '9'),
              {'log': 'house: the gift button'}, {'tap': {'ui': BUTTON}},
              b.expect(BUTTON + '/Count', 'components.Text.m_Text', '9'),
              b.expect(BUTTON, 'components.Button.m_Interactable', False),
              b.until(floor + 'Box8', 'active', True, 8, mayBeMissing=True),
              b.until(floor + 'Box1', 'components.GravityObject.m_IsFalling', False, 4),
              {'log': 'a box lies on the boards; a tap opens it'}]
    _, box_h = b.world_size('gifts/' + BOX_SPRITES[1])
    at = {'object': floor + 'Box1', 'offset': [0, round(BOX_W * box_h / b.world_size('gifts/' + BOX_SPRITES[1])[0] * 0.5 * b.PX_PER_UNIT, 1)]}
    steps += [dict(touch='down', **at), {'frames': 3}, {'touch': 'up'}]
    # the toy comes out onto the floor (the test checks that the box is gone)
    steps += [b.until(floor + 'Block', 'active', True, 2, mayBeMissing=True), {'wait': 0.5}]
    return steps
