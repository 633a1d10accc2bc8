"""The end-of-year gifts in the house: the gift button on the house GUI, the XmasEvent service with its
nine box templates (each with the toys it holds), and where the boxes appear on the current floor.

Called by build_scenes.py, which hands over its own module (B) for the object helpers and the art sizes.
"""

GIFT_COUNT = 9                    # one template per calendar day
BOX_SPRITES = ['seasonal/gift_red', 'seasonal/gift_blue', 'seasonal/gift_green', 'seasonal/gift_purple']
# What each box holds, in turn (sprite, pick sound, drop sound: PickPlastic 16 / DropPlastic 17,
# PickWood 8 / DropWood 9, ClothesPick 76 / DropClothes 6).
TOYS = [('seasonal/spinning_top', 8, 9), ('seasonal/star_toy', 16, 17), ('seasonal/toy_drum', 8, 9),
        ('props/ball', 16, 17), ('props/block_blue', 8, 9), ('props/teddy', 76, 6)]
BOX_PICK, BOX_DROP = 76, 6        # the boxes are paper-wrapped
# Where the boxes appear: floor-local height near the ceiling (they drop from there), x from the middle
# of the view, spread so that nine of them fit on a 4:3 screen without landing on each other.
DROP_HEIGHT = 5.6
GIFT_XS = [0.0, -1.6, 1.6, -3.2, 3.2, -0.8, 0.8, -2.4, 2.4]
BUTTON_POS = (-80, -80)           # top right of the house GUI; the home button is top left
BUTTON_SIZE = 96
SERVICE = 'House/App/XmasEvent'


def _grounded(B, name, sprite_name, component, pick, drop, children=(), extra=(), active=True, z=0.0):
    w, h = B.world_size(sprite_name)
    below = h * B.pivot(sprite_name)[1]
    mid = round(h / 2 - below, 4)
    return B.obj(name, [
        B.comp('SpriteRenderer', m_Sprite=sprite_name),
        B.comp('BoxCollider2D', m_Size=[round(w * 0.9, 3), round(h * 0.95, 3)], m_Offset=[0, mid]),
        B.comp('ObjectBottom', m_Center=[0, round(-below, 4), 0], m_Width=round(w * 0.7, 3)),
        B.comp(component, m_PickSound=pick, m_DropSound=drop, m_Mask=B.GROUND_MASK,
               m_DontUseGravityOnStart=False),
    ] + list(extra), children, active=active, position=(0, 0, z))


def _box(B, i):
    path = '%s/Gift%d' % (SERVICE, i)
    toys = [TOYS[(2 * i + k) % len(TOYS)] for k in range(2)]
    children = [_grounded(B, 'Toy%d' % k, s, 'GravityObject', p, d, active=False, z=-0.05)
                for k, (s, p, d) in enumerate(toys)]
    # colours go round from left to right, so neighbours never share one
    rank = sorted(GIFT_XS[:GIFT_COUNT]).index(GIFT_XS[i])
    box = _grounded(B, 'Gift%d' % i, BOX_SPRITES[rank % len(BOX_SPRITES)], 'GravityObject', BOX_PICK, BOX_DROP,
                    children, extra=[B.comp('XmasGiftOpen', m_Gifts=['%s/Toy%d' % (path, k) for k in range(2)])],
                    active=False)
    return box


def gift_button(B):
    """The house GUI's gift button, hidden until the season shows it; its badge carries the count."""
    return B.ui('Gift', B.rect(B.TOP_RIGHT, BUTTON_POS, (BUTTON_SIZE, BUTTON_SIZE)), [
        B.image('gui/button_gift'), B.comp('Button'), B.scale_tween(0.1),
    ], [
        B.ui('Badge', B.rect((1, 0), (-10, 12), (44, 44)), [B.image('gui/gift_badge', raycast=False)], [
            B.ui('Count', B.stretch(), [B.text('', 28)]),
        ]),
    ], active=False)


def event(B):
    """The XmasEvent service under the App, holding its (inactive) box templates."""
    positions = [[x, DROP_HEIGHT, 0] for x in GIFT_XS[:GIFT_COUNT]]
    return B.obj('XmasEvent', [
        B.comp('XmasEvent', m_ButtonObject='House/App/GUI/Gift#Button',
               m_ButtonText='House/App/GUI/Gift/Badge/Count#Text',
               m_Gifts=['%s/Gift%d' % (SERVICE, i) for i in range(GIFT_COUNT)], m_GiftPositions=positions),
    ], [_box(B, i) for i in range(GIFT_COUNT)])


def online_services(B, app_name='Kivo House', os_name='Desktop'):
    """The remote values and the content owners. Nothing is sent unless the deployment names a server. The
    more-apps content is owned by its page and the title's more-apps button (tools/scene/moreapps.py)."""
    info = {'AppName': app_name, 'OS': os_name}
    return B.obj('OnlineServices', [B.comp('InitRemoteConfig')], [
        B.obj(name, [B.comp(kind, m_Info=info)]) for name, kind in (
            ('CrossPromote', 'CrossPromoteVideo'), ('PushBanner', 'CustomPushNotificationOpen'))
    ])


SCENARIO_NOW = '2027-01-10T10:00:00Z'


# The box the scenario taps: one landing clear of the doll who stands in the middle of floor 2's left view
# (the first box lands in front of him, and a touch there picks him up instead).
TAPPED = 4


def scenario_gifts(B):
    """On a January day the gift button in the house shows 9; pressing it drops nine wrapped boxes onto the
    current floor, one after another, and a tapped box bursts into its toys. Run it with
    `--now 2027-01-10T10:00:00Z` (SCENARIO_NOW): on a day outside the season the button stays hidden."""
    count = 'House/App/GUI/Gift/Badge/Count'
    floor = 'House/Floor2'
    steps = B.to_level_select()
    steps += B.enter_floor('Floor3', 2, False, 'floor 2, left entry')
    steps += [B.expect('House/App/GUI/Gift', 'activeInHierarchy', True),
              B.expect(count, 'components.Text.m_Text', '9')]
    steps += B.tap(B.screen_point(*B.canvas_point(B.TOP_RIGHT, BUTTON_POS)), 'the gift button')
    steps += [B.expect(count, 'components.Text.m_Text', '9'),        # one more than the count, at most 9
              B.expect('House/App/GUI/Gift', 'components.Button.m_Interactable', False),
              B.until('%s/Gift%d' % (floor, GIFT_COUNT - 1), 'activeInHierarchy', True, 8),
              B.until('%s/Gift%d' % (floor, TAPPED), 'components.GravityObject.m_IsFalling', False, 5),
              {'wait': 1.0},
              {'log': 'tap a box'}]
    box = {'object': '%s/Gift%d' % (floor, TAPPED), 'offset': [0, 40]}   # the box's middle, not its bottom edge
    steps += [dict(touch='down', **box), {'frames': 3}, dict(touch='up', **box)]
    steps += [B.until('%s/Toy0' % floor, 'activeInHierarchy', True, 3),
              B.expect('%s/Toy1' % floor, 'activeInHierarchy', True),
              {'wait': 1.5},
              B.expect('%s/Toy0' % floor, 'components.GravityObject.m_IsFalling', False)]
    return steps
