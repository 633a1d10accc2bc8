"""The in-house promotions in the play scene: the billboard on floor 3's wall that opens the side banner,
the side banner itself on the house GUI (its card template and the bundled seed of three pretend apps),
the ad rotation service, and the title screen's little carousel panel.

Called by build_scenes.py, which hands over its own module (b) for the object helpers and the art sizes.
The seed's pictures are art names (assets/art/_make/adpanels.py); stored content names files instead."""
import json

GUI = 'House/App/GUI'
BANNER = GUI + '/SideBanner'
BANNER_H = 560                 # canvas units; the width follows the screen's shape
CARD_EXTRA = (34, 182)         # the card frame around its first screenshot
SHOT = (200, 300)              # the seed's screenshot size (px at 1x)
TITLE_H = 64                   # the banner's title band above the cards
# the pretend apps: (name, art key, screenshots); a made-up web page each
SEED = [('Puddle Boats', 'boats', 3), ('Star Bakery', 'bakery', 1), ('Garden Bugs', 'bugs', 2)]

BILLBOARD_FLOOR = 3
BILLBOARD_AT = (-6.35, 5.05)   # floor-local: the free wall between the star mobile and the duck picture
BILLBOARD_Z = 12.0             # in front of the wall, behind every prop (they are at z <= 0)

MENU_PANEL = 'Menu/GUI/MenuAd'
CAROUSEL = (220, 130)
MENU_PANEL_AT = ((1, 0.5), (-134, 80))   # right of the house, above the tree, clear of the level entries


def seed_info():
    return json.dumps([{'AppName': name, 'IconURL': 'adpanels/seed/%s_icon' % key,
                        'ImageURL': ['adpanels/seed/%s_shot%d' % (key, i) for i in range(shots)],
                        'Link': 'https://kivo-house.example/apps/%s' % key} for name, key, shots in SEED])


def card_template(b):
    w, h = SHOT
    ow, oh = w + CARD_EXTRA[0], h + CARD_EXTRA[1]
    top = oh / 2
    return b.ui('Card', b.rect(size=(ow, oh)), [], [
        b.ui('Outline', b.rect(size=(ow, oh)), [b.image('adpanels/card', raycast=False, m_Type=1)], [
            b.ui('Icon', b.rect((0, 1), (57, -57), (80, 80)), [b.image(None, raycast=False)]),
            b.ui('AppName', b.rect((0, 1), (107, -57), (118, 60), (0, 0.5)), [b.text('', 18, '#5b4636', align=3)]),
            b.ui('Button', b.rect((0.5, 0), (0, 38), (170, 50)), [b.image('adpanels/get_button'), b.comp('Button')], [
                b.ui('Label', b.stretch(), [b.text('Get it', 22)]),
            ]),
        ]),
        b.ui('Mask', b.rect(pos=(0, top - 110 - h / 2), size=(w, h)), [b.comp('RectMask2D')]),
    ], active=False)


def side_banner(b):
    """The banner on the house GUI: closed until the billboard opens it; the close gives the house back."""
    return b.ui('SideBanner', b.rect((1, 0.5), (-10, 0), (BANNER_H * 16 / 9, BANNER_H), (1, 0.5)), [
        b.comp('SideBanner', m_BannerReference=BANNER + '/Card', m_Layout=BANNER + '/Panel/Layout',
               m_Panel=BANNER + '/Panel', m_CloseButton=BANNER + '/Panel/Close#Button', m_BundledInfo=seed_info(),
               m_Info={'AppName': 'Kivo House', 'OS': 'Desktop'}),
    ], [
        b.ui('Panel', b.stretch(), [b.image('adpanels/panel', m_Type=1)], [
            b.ui('Title', b.rect((0.5, 1), (0, -TITLE_H / 2 - 6), (500, 40)), [b.text('More fun from Kivo', 30, '#5b4636')]),
            b.ui('Close', b.rect((1, 1), (-40, -40), (60, 60)), [b.image('adpanels/close'), b.comp('Button')]),
            b.ui('Layout', b.rect((0, 0), (0, -TITLE_H / 2), (-40, -TITLE_H - 20), anchor_max=(1, 1)), [
                b.comp('GridLayoutGroup', m_CellSize=[SHOT[0] + CARD_EXTRA[0], SHOT[1] + CARD_EXTRA[1]],
                       m_Spacing=[24, 0], m_ChildAlignment=1),
            ]),
        ], active=False),
        card_template(b),
    ])


def billboard(b, f):
    """Floor f's billboard, if it has one (floor-local)."""
    if f != BILLBOARD_FLOOR:
        return []
    w, h = b.world_size('adpanels/billboard')
    x, y = BILLBOARD_AT
    # The view keeps its height on the floor: only its x goes to the board.
    target = (0, b.CAMERA_SIZE - y, 0)
    return [b.obj('AdBillboard', [
        b.comp('SpriteRenderer', m_Sprite='adpanels/billboard'),
        b.comp('BoxCollider2D', m_Size=[round(w * 0.95, 3), round(h * 0.85, 3)], m_Offset=[0, round(-h * 0.05, 3)]),
        b.comp('ShowAdBanner', m_Banner=BANNER + '#SideBanner', m_CanOrder=False),
    ], [b.obj('TargetCamera', position=target)], position=(x, y, BILLBOARD_Z))]


def service(b):
    """The ad rotation under the App."""
    return b.obj('AdsInitialize', [b.comp('AdsInitialize')])


def menu_panel(b):
    """The title screen's carousel of the pretend apps, with a close button."""
    w, h = CAROUSEL
    anchor, pos = MENU_PANEL_AT
    images = [b.ui('Picture%d' % i, b.rect(pos=(0 if i == 0 else w, 0), size=(w, h)), [
        b.image('adpanels/carousel%d' % i, raycast=False),
        b.comp('TweenAnchoredPosition', enabled=False, duration=0.7, method=2),
    ]) for i in range(len(SEED))]
    return b.ui('MenuAd', b.rect(anchor, pos, (w + 16, h + 16)), [
        b.image('adpanels/panel', m_Type=1),
        b.comp('MenuAd', m_Banner=MENU_PANEL, m_CloseButton=MENU_PANEL + '/Close#Button'),
        b.comp('AdBanner', m_SlideDistance=w,
               m_Tweens=['%s/Image/Picture%d#TweenAnchoredPosition' % (MENU_PANEL, i) for i in range(len(SEED))]),
    ], [
        b.ui('Image', b.rect(size=(w, h)), [b.image(None, [1, 1, 1, 0]), b.comp('Button'), b.comp('RectMask2D')], images),
        b.ui('Close', b.rect((1, 1), (-4, -4), (40, 40)), [b.image('adpanels/close'), b.comp('Button')]),
    ])


def screenshot_steps(b, shots):
    """Floor 3 from the left; a tap on the billboard brings the view to it and opens the side banner."""
    steps = b.to_level_select() + b.enter_floor('Floor4', BILLBOARD_FLOOR, False, 'floor 3, left entry')
    board = 'House/Floor%d/AdBillboard' % BILLBOARD_FLOOR
    steps += [{'touch': 'down', 'object': board}, {'frames': 3}, {'touch': 'up', 'object': board}]
    steps += [b.until(BANNER + '/Panel', 'activeInHierarchy', True, 2), {'wait': 1.0},
              {'screenshot': shots + 'side_banner.png'}]
    steps += b.tap(b.screen_point(*b.canvas_point((1, 0.5), (-10 - 40, BANNER_H / 2 - 40))), 'close the banner')
    steps += [b.until(BANNER + '/Panel', 'activeInHierarchy', False, 2)]
    steps += b.tap(b.house_point('Home'))
    steps += [b.until('Menu', 'active', True, 3), {'wait': 0.8}]
    return steps


def scenario_billboard(b):
    """A tap on floor 3's billboard opens the side banner with the bundled apps and locks the house: the view
    does not swipe, the teddy button and the elevator buttons slide away; the banner's close gives all back."""
    board = 'House/Floor%d/AdBillboard' % BILLBOARD_FLOOR
    drag = 'components.CameraControll.m_EnabledMovement'
    strip = 'House/App/CharSelectionRefactor'
    button = 'components.CharSelectionRefactor.m_ButtonEnabled'
    steps = b.to_level_select() + b.enter_floor('Floor4', BILLBOARD_FLOOR, False, 'floor 3, left entry')
    steps += [{'touch': 'down', 'object': board}, {'frames': 3}, {'touch': 'up', 'object': board}]
    steps += [b.until(BANNER + '/Panel', 'activeInHierarchy', True, 2),
              b.until(BANNER + '/Panel/Layout/Garden Bugs', 'activeInHierarchy', True, 2),
              b.expect(b.CONTROL, drag, False), b.expect(strip, button, False),
              b.expect('House/App/GUI/Up', 'components.TweenAnchoredPosition.to.x', 80), {'wait': 6.0},
              b.expect(b.CONTROL, drag, False)]
    steps += b.tap(b.screen_point(*b.canvas_point((1, 0.5), (-10 - 40, BANNER_H / 2 - 40))), 'close the banner')
    steps += [b.until(BANNER + '/Panel', 'activeInHierarchy', False, 2),
              b.expect(b.CONTROL, drag, True), b.expect(strip, button, True),
              b.expect('House/App/GUI/Up', 'components.TweenAnchoredPosition.to.x', -80)]
    return steps
