#!/usr/bin/env python3
"""Writes the game's scenes (assets/scenes/Consent.json, Loader.json, Game.json) and the scenario
scripts that drive them (tests/scenarios/*.json, tools/scene/screenshots.json).

    python3 tools/scene/build_scenes.py          # from anywhere; paths are found from this file
    build/kivo --headless --scene Game --script tools/scene/screenshots.json   # from the repo root:
                                                 # docs/screenshots/*.png (1280x720)

Standard library only, plus the floor pictures' own tables (assets/art/_make/house.py: where the wall
shelves are drawn). The generated files are committed: the game never runs this script.

World scale: a floor is the rectangle x -18..18, y 7.5f..7.5f+7 (floor f = 0..3); its boards' top is
0.6 above the bottom. Art is 100 px per world unit (sizes come from the SVGs); UI numbers are canvas
units of a 700-unit-high screen.
"""
import json
import math
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
ART = os.path.join(ROOT, 'assets', 'art')

FLOORS = 4
FLOOR_W, FLOOR_H, FLOOR_GAP = 36.0, 7.0, 0.5
FLOOR_STEP = FLOOR_H + FLOOR_GAP
BOARDS = 0.6          # top of the floor boards above the floor's bottom edge
STAND = 0.54          # where furniture feet meet the boards (as the level thumbnails draw them)
CAMERA_SIZE = 3.5
CAMERA_Z = -10.0

# The screen the scripts and screenshots use, and the canvas it makes.
SCREEN_W, SCREEN_H = 1280, 720
CANVAS_H = 700.0
CANVAS_W = CANVAS_H * SCREEN_W / SCREEN_H

# ---------------------------------------------------------------- art metadata

with open(os.path.join(ART, 'sprites.json'), encoding='utf-8') as f:
    MANIFEST = json.load(f)

# The floor pictures' own tables (where the wall shelves are drawn), so the ground follows the art.
sys.path.insert(0, os.path.join(ART, '_make'))
import house as house_art  # noqa: E402
import voices  # noqa: E402  (the dolls' voices in the house; tools/scene/voices.py)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import consent  # noqa: E402  (the consent screen and its policy panel)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import grownups  # noqa: E402
import wardrobe  # noqa: E402  (the clothes registry; tools/scene/wardrobe.py)

import seasonal  # noqa: E402  (the end-of-year gifts and the online services)
B = sys.modules[__name__]
import strip_scene  # noqa: E402  (the family and the selection strip)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mounts  # noqa: E402
import adpanels  # noqa: E402  (the billboard, the side banner, the title's ad panel)
import moreapps  # noqa: E402  (the more-apps page, its seed and the title button's icon)
import dressup  # noqa: E402  (a doll dressed up in the house; tools/scene/dressup.py)
import supplies  # noqa: E402  (the fruit bowl, the bread basket, the cup stack, the toy box)
import photo  # noqa: E402  (the photo corner of the play room)
import shop  # noqa: E402  (the cash machine, the till, price tags, the sign post)
import switches  # noqa: E402  (lamps, lights, curtains, drawers, tap props; tools/scene/switches.py)
import icecream  # noqa: E402  (the ice-cream parlour on floor 1)
import liquids  # noqa: E402  (the café's bottles, jug, glasses, pot and teapot)
import stations  # noqa: E402  (seats, the music stage, the play room's toys; tools/scene/stations.py)
import gifts  # noqa: E402  (the gift machine, the bag and the bin; tools/scene/gifts.py)
import laundry  # noqa: E402  (the washing machine and its shirt; tools/scene/laundry.py)
import cafe  # noqa: E402  (the cafe's machines)
import kitchen  # noqa: E402  (the kitchen that cooks; the bedroom's jewellery stand)
import holders  # noqa: E402  (hooks, shelf slots, seat, potato basket, rope peg, flag, cart; tools/scene/holders.py)
import salon  # noqa: E402  (the salon chair, the hood dryer, scissors and shaver; tools/scene/salon.py)


def scroll_view(content, content_path, width, top, bottom):
    """A page's 'Scroll View': a masked window `width` wide from `top` (from the canvas top, below 0)
    down to `bottom` over the canvas bottom, scrolling `content` (at `content_path`) up and down."""
    return ui('Scroll View', rect((0.5, 0), (0, (bottom - top) / 2), (width, -top - bottom), anchor_max=(0.5, 1)), [
        image(None, [1, 1, 1, 0]),
        comp('RectMask2D'),
        comp('ScrollRect', m_Content=content_path + '#RectTransform', m_Horizontal=False, m_MovementType=1),
    ], [content])


def svg_size(name):
    """Width and height of the art in px (100 px per world unit, or per 100 canvas units)."""
    path = os.path.join(ART, name + '.svg')
    with open(path, encoding='utf-8') as f:
        head = f.read(600)
    m = re.search(r'width="([0-9.]+)" height="([0-9.]+)"', head)
    if not m:
        raise SystemExit('no size in ' + path)
    w, h = float(m.group(1)), float(m.group(2))
    ppu = MANIFEST.get(name, {}).get('ppu', 200)
    scale = 200.0 / ppu  # a 100-ppu picture is drawn at half the density, so twice the size
    return w * scale, h * scale


def world_size(name):
    w, h = svg_size(name)
    return w / 100.0, h / 100.0


def pivot(name):
    return MANIFEST.get(name, {}).get('pivot', [0.5, 0.5])


def sound_names():
    """The clip table in SoundType order: the enumerators' names are the clips' asset names."""
    with open(os.path.join(ROOT, 'src', 'game', 'core', 'sound_type.h'), encoding='utf-8') as f:
        text = f.read()
    body = text[text.index('enum class SoundType'):]
    body = body[:body.index('};')]
    pairs = re.findall(r'(\w+)\s*=\s*(\d+)\s*,', body)
    names = [None] * len(pairs)
    for name, value in pairs:
        names[int(value)] = name
    if None in names or len(names) != 85:
        raise SystemExit('SoundType is not a dense table of 85 values')
    return names


# ---------------------------------------------------------------- object helpers

def obj(name, components=(), children=(), position=None, scale=None, rotation=None, active=True,
        tag=None, layer=None):
    o = {'name': name}
    if tag:
        o['tag'] = tag
    if layer is not None:
        o['layer'] = layer
    if not active:
        o['active'] = False
    if position is not None:
        o['position'] = [round(v, 5) for v in position]
    if rotation is not None:
        o['rotation'] = rotation
    if scale is not None:
        o['scale'] = scale if isinstance(scale, (int, float)) else [round(v, 5) for v in scale]
    if components:
        o['components'] = list(components)
    if children:
        o['children'] = list(children)
    return o


def comp(type_, enabled=True, **fields):
    c = {'type': type_}
    if not enabled:
        c['enabled'] = False
    c.update(fields)
    return c


def ease_curve(keys):
    return {'keys': [{'time': t, 'value': v, 'inTangent': a, 'outTangent': b} for t, v, a, b in keys]}


def sprite(name, position, z, color=None, order=0, scale=None, flip=False, obj_name=None, components=(),
           children=(), active=True, rotation=None):
    fields = {'m_Sprite': name}
    if color:
        fields['m_Color'] = color
    if order:
        fields['m_SortingOrder'] = order
    if flip:
        fields['m_FlipX'] = True
    return obj(obj_name or name.split('/')[-1], [comp('SpriteRenderer', **fields)] + list(components), children,
               position=(position[0], position[1], z), scale=scale, active=active, rotation=rotation)


# UI ------------------------------------------------------------------------------------------------

def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot_=(0.5, 0.5), anchor_max=None):
    return comp('RectTransform', m_AnchorMin=list(anchor), m_AnchorMax=list(anchor_max or anchor),
                m_Pivot=list(pivot_), m_AnchoredPosition=[round(pos[0], 4), round(pos[1], 4)],
                m_SizeDelta=[round(size[0], 4), round(size[1], 4)])


def stretch(margin=0):
    return rect((0, 0), (0, 0), (-2 * margin, -2 * margin), anchor_max=(1, 1))


def image(sprite_name=None, color=None, raycast=True, **extra):
    fields = {}
    if sprite_name:
        fields['m_Sprite'] = sprite_name
    if color:
        fields['m_Color'] = color
    if not raycast:
        fields['m_RaycastTarget'] = False
    fields.update(extra)
    return comp('UIImage', **fields)


def ui(name, rect_, components=(), children=(), active=True, scale=None, position=None, rotation=None):
    return obj(name, [rect_] + list(components), children, active=active, scale=scale, position=position,
               rotation=rotation)


def text(value, size, color='#ffffff', align=4, bold=True):
    return comp('Text', m_Text=value, m_FontSize=size, m_Color=color, m_Alignment=align,
                m_FontStyle=1 if bold else 0, m_HorizontalOverflow=1, m_VerticalOverflow=1,
                m_RaycastTarget=False)


def scale_tween(duration=0.12, method=2, **extra):
    return comp('TweenScale', enabled=False, duration=duration, method=method, **extra)


def canvas_point(anchor, pos):
    """Canvas point (origin at the centre) of an anchored position with equal anchors."""
    return ((anchor[0] - 0.5) * CANVAS_W + pos[0], (anchor[1] - 0.5) * CANVAS_H + pos[1])


def screen_point(cx, cy):
    """Screen pixels (bottom-left origin) of a canvas point (origin at the centre)."""
    k = SCREEN_H / CANVAS_H
    return [round(SCREEN_W / 2 + cx * k, 1), round(SCREEN_H / 2 + cy * k, 1)]


# ---------------------------------------------------------------- shared pieces

def fader():
    """The fade overlay every scene opens with: a full-screen black image fading to clear."""
    return obj('Fader', [comp('Canvas', m_SortingOrder=100), comp('Fader', m_Tween='Fader/Image#TweenTextColor')], [
        ui('Image', stretch(), [
            image(None, [0, 0, 0, 1], raycast=False),
            comp('TweenTextColor', enabled=False, duration=0.35, method=3, **{'from': [0, 0, 0, 1], 'to': [0, 0, 0, 0]}),
        ]),
    ])


def plain_camera(name, color):
    return obj(name, [comp('Camera', m_OrthographicSize=CAMERA_SIZE, m_BackgroundColor=color, m_Depth=-1)],
               position=(0, 0, CAMERA_Z))


def title_logo(size, pos, name='Logo'):
    w, h = svg_size('title/logo')
    return ui(name, rect(pos=pos, size=(size, size * h / w)), [image('title/logo', raycast=False)])


# ---------------------------------------------------------------- Loader (the consent screen: consent.py)

def loader_scene():
    bar_w, bar_h = 520, 34
    return {'objects': [
        plain_camera('Loader Camera', '#d9ecf2'),
        fader(),
        obj('Loader', [comp('Canvas'), comp('LevelLoader', m_Progress='Loader/Bar/Fill#UIImage',
                                            m_Percentage='Loader/Percent#Text')], [
            title_logo(360, (0, 80)),
            ui('Bar', rect(pos=(0, -170), size=(bar_w + 12, bar_h + 12)), [image(None, '#5b4636', raycast=False)], [
                ui('Track', stretch(3), [image(None, '#f7e6c4', raycast=False)]),
                ui('Fill', stretch(6), [image(None, '#f7b267', raycast=False, m_Type=2, m_FillMethod=0,
                                              m_FillOrigin=0, m_FillAmount=0)]),
            ]),
            ui('Percent', rect(pos=(0, -225), size=(200, 40)), [text('0%', 28, '#5b4636')]),
        ]),
    ]}


# ---------------------------------------------------------------- the title screen

# The background picture is laid out in the background's own units and zoomed as a whole: small on
# the title (so the logo and badge fit beside the corner buttons), large in the level select.
BG_SCALE_OFF, BG_SCALE_ON = 0.8, 1.25
BG_W = 1800.0
BG_H = BG_W * 1080 / 1920
BG_LIFT = 59.0                      # the picture's centre above the background's pivot
BG_PIVOT_Y = 0.5 - BG_LIFT / BG_H   # children anchor at the pivot: their local position is their place
ROAD_Y = BG_LIFT + (540 - 1030) * BG_H / 1080   # where car wheels touch the road
CAR_W = 200.0
CAR_START_X, CAR_END_X = -1000.0, 1000.0
LOGO_W = 286.0
FREE_W = 90.0

ENTRY_SIZE = (170.0, 76.5)
ENTRY_SCALE = 1.80988
ENTRY_X = 162.0
ENTRY_ROW_Y = [-237.0, -79.0, 79.0, 237.0]   # floor 0 at the bottom, like the house
PLAY_POS, PLAY_SIZE = (0.0, -95.0), 190.0
TOP_LEFT, TOP_RIGHT, BOTTOM_RIGHT, BOTTOM_LEFT = (0, 1), (1, 1), (1, 0), (0, 0)
CORNER_BUTTON = 90.0


def car(name, sprite_name, lane_y):
    cw, ch = svg_size('title/' + sprite_name)
    k = CAR_W / cw
    wheel = 84 * k
    wheels = []
    for i, x in enumerate((90, 272)):
        wheels.append(ui('Wheel%d' % (i + 1), rect((0.5, 0), ((x - cw / 2) * k, (ch - 142) * k), (wheel, wheel)), [
            image('title/wheel', raycast=False),
            comp('TweenRotation', duration=0.8, style=1, **{'from': [0, 0, 0], 'to': [0, 0, -360]}),
        ]))
    return ui(name, rect((0.5, BG_PIVOT_Y), (CAR_START_X, lane_y), (CAR_W, ch * k), (0.5, 0)), [
        image('title/' + sprite_name, raycast=False),
        comp('TweenPosition', enabled=False, duration=7.0, worldSpace=True),
    ], wheels)


def level_entry(floor, right):
    name = 'Floor%d%s' % (floor + 1, 'a' if right else '')
    w, h = ENTRY_SIZE
    inset = w * 20 / 400
    return ui(name, rect(pos=((ENTRY_X if right else -ENTRY_X), ENTRY_ROW_Y[floor]), size=ENTRY_SIZE), [
        comp('EventTrigger'),
        scale_tween(0.12),
    ], [
        ui('Thumb', stretch(inset), [image('title/level_thumb%d_%s' % (floor, 'right' if right else 'left'))]),
        ui('Frame', stretch(), [image('title/level_entry', raycast=False)]),
        ui('Number', rect((0, 1) if not right else (1, 1), ((13 if not right else -13), -13), (30, 30)), [
            image('gui/button_round', raycast=False),
        ], [
            ui('Label', stretch(), [text(str(floor + 1), 18, '#5b4636')]),
        ]),
    ], scale=[ENTRY_SCALE, ENTRY_SCALE, 1])


def corner_button(name, anchor, pos, sprite_name, components, active=True, size=CORNER_BUTTON, scale=None):
    return ui(name, rect(anchor, pos, (size, size)), [image(sprite_name)] + components, active=active, scale=scale)


def menu():
    play_off = ease_curve([(0, 0, 0, -1.2), (0.3, -0.12, 0, 0), (1, 1, 2.2, 2.2)])
    play_on = ease_curve([(0, 0, 2.6, 2.6), (0.7, 1.1, 0, 0), (1, 1, 0, 0)])
    bg = ui('Background', rect(pos=(0, 0), size=(BG_W, BG_H), pivot_=(0.5, BG_PIVOT_Y)), [
        image('title/background', raycast=False),
        comp('TweenScale', enabled=False, duration=0.6, method=3,
             **{'from': [BG_SCALE_OFF, BG_SCALE_OFF, 1], 'to': [BG_SCALE_ON, BG_SCALE_ON, 1]}),
        comp('BackgroundCars'),
    ], [
        car('BGCar1', 'car_red', ROAD_Y),
        car('BGCar2', 'car_blue', ROAD_Y),
        car('BGCar3', 'car_yellow', ROAD_Y),
        ui('Destination', rect((0.5, BG_PIVOT_Y), (CAR_END_X, ROAD_Y), (10, 10))),
        ui('Logo', rect((0.5, BG_PIVOT_Y), (32, 342), (LOGO_W, LOGO_W * 480 / 540), (0.5, 1)), [
            image('title/logo', raycast=False),
            comp('TweenLocalPosition', enabled=False, duration=0.45, method=3),
            comp('TweenRotation', duration=2.6, style=2, method=3, **{'from': [0, 0, -2], 'to': [0, 0, 2]}),
        ]),
        ui('Free', rect((0.5, BG_PIVOT_Y), (559, 296), (FREE_W, FREE_W * 330 / 300)), [
            image('title/badge', raycast=False),
            comp('TweenLocalPosition', enabled=False, duration=0.45, method=3),
        ]),
    ], scale=[BG_SCALE_OFF, BG_SCALE_OFF, 1])

    levels = ui('Levels', stretch(), [], [level_entry(f, r) for f in range(FLOORS) for r in (False, True)],
                active=False)
    slide = lambda: comp('TweenAnchoredPosition', enabled=False, duration=0.35, method=3)
    gui = obj('GUI', [comp('Canvas', m_SortingOrder=0)], [
        bg,
        levels,
        ui('Play', rect(pos=PLAY_POS, size=(PLAY_SIZE, PLAY_SIZE)), [
            image('title/button_play'), comp('Button'), comp('EventTrigger'),
            scale_tween(0.45, 0), scale_tween(0.12),
        ]),
        corner_button('MoreApps', BOTTOM_RIGHT, (-70, 70), 'title/button_moreapps',
                      [comp('EventTrigger'), scale_tween()] + (moreapps.icon_components(THIS) if 'MoreAppsIcon' in REGISTERED else []),
                      size=50, scale=[2, 2, 1]),
        corner_button('GrownUps', TOP_LEFT, (250, -100), 'title/button_grownups',
                      [comp('Button'), comp('EventTrigger'), scale_tween(), slide()]),
        corner_button('Back', TOP_LEFT, (100, 100), 'title/button_back',
                      [comp('Button'), comp('EventTrigger'), scale_tween(), slide()], active=False),
        corner_button('Reload', TOP_RIGHT, (-98, 100), 'gui/button_reload',
                      [comp('Button'), comp('EventTrigger'), scale_tween(), slide()]),
    ] + ([adpanels.menu_panel(THIS)] if 'MenuAd' in REGISTERED else []))
    return obj('Menu', [
        comp('Intro', m_GUI='Menu/GUI', m_Game='House', m_App='House/App#App', m_PressButton='UI_Click',
             m_Source='Menu#AudioSource', AppGui='House/App/GUI', m_TweenPlayButtonOn=play_on,
             m_TweenPlayButtonOff=play_off,
             m_BackgroundScaleOff=[BG_SCALE_OFF, BG_SCALE_OFF, 1], m_BackgroundScaleOn=[BG_SCALE_ON, BG_SCALE_ON, 1]),
        comp('AudioSource', m_PlayOnAwake=False),
    ], [
        plain_camera('Menu Camera', '#bfe3f0'),
        gui,
    ])


# ---------------------------------------------------------------- the house

SHAFT_X = 16.0
DOOR_CLOSED_X, DOOR_Y, DOOR_SLIDE = 0.86, 3.05, 1.72
CABIN_SCALE = 0.9
CABIN_LIFT = 0.62                     # the cabin's bottom above the floor's bottom edge
CABIN_BUTTONS = [(3, 3.2), (2, 2.7), (1, 2.2), (0, 1.7)]   # floor, height above the cabin's pivot
CABIN_BUTTON_X = 1.18
CABIN_FLOOR_TOP = 0.61                # the cabin's boards above its bottom edge, cabin-local
CABIN_FLOOR_W = 2.8
FLOOR_COLOURS = ['#8fd19e', '#f7b267', '#ef6f6c', '#7fb3d5']

# z, far to near. Everything a player can touch is put in depth by the floors' depth rule (z <= 0),
# so the decoration stays behind it.
WALL = 0.5                  # the outer wall's width in the exterior picture
PILLAR = 1.5                # and as a corner pillar beside the floors
PILLAR_BOTTOM, PILLAR_TOP = -0.4, 30.04
VIEW_LIMIT = FLOOR_W / 2 + PILLAR

Z_SKY, Z_EXTERIOR, Z_FLOOR, Z_SHAFT, Z_CABIN, Z_DOORS, Z_POCKET, Z_FURNITURE = 60, 40, 20, 18, 16, 14, 12, 10

FURNITURE = {
    0: [('kitchen_counter', -15.3), ('table', -11.0), ('cafe_table', -4.2), ('cafe_table', -0.4), ('shelf', 5.9),
        ('shop_counter', 10.8)],
    1: [('shelf', -16.9), ('sofa', -6.5), ('music_stage', -1.4), ('icecream_counter', icecream.COUNTER_X)],
    2: [('bed', -13.0), ('wardrobe_rail', -3.8), ('bath', 1.0), ('salon_chair', 8.4)],
    3: [('toy_chest', -11.8), ('shelf', -6.5), ('photo_backdrop', 1.4), ('gift_machine', 9.5)],
}

# Where things rest: the top of each piece of furniture above its bottom edge, and the share of the
# picture's width that is flat (sofa arms and a chair's back are not). Shelves have boards inside too.
GROUND_TOPS = {
    'table': [(1.16, 0.92)], 'kitchen_counter': [(1.42, 0.94)], 'shelf': [(2.80, 0.92), (1.86, 0.8), (0.94, 0.8)],
    'sofa': [(0.84, 0.7)], 'bath': [(1.32, 0.9)], 'bed': [(1.06, 0.9)], 'cafe_table': [(1.16, 0.9)],
    'shop_counter': [(1.48, 0.94)], 'toy_chest': [(1.30, 0.9)], 'icecream_counter': [(1.16, 0.92)],
    'music_stage': [(0.68, 0.96)], 'salon_chair': [(1.22, 0.5)],
}
GROUND_LAYER = 8
IGNORE_RAYCAST = 2          # triggers that a touch goes through
SOFT_LAYER = 9              # cushioned tops (sofa, bed): ground too, but teddies lean back on it
SOFT_TOPS = {'sofa', 'bed'}
GROUND_MASK = (1 << GROUND_LAYER) | (1 << SOFT_LAYER)
GROUND_BAND = 0.1           # thickness of a furniture top
SHAFT_LEFT = 14.0           # the boards stop where the shaft begins


def top_of(f, index, board=0):
    """Height above the floor's bottom edge of a furniture top (board 0) or inner board."""
    name, _ = FURNITURE[f][index]
    return STAND + GROUND_TOPS[name][board][0]


# Little things standing on the furniture that nobody picks up: (sprite, x, height above the floor's
# bottom edge). What can be played with is in PROPS.
DECOR = {
    0: [('plate', -11.6, None, (1, 0)), ('cup', -0.4, None, (3, 0))],   # the fruit bowl is beside the plate
    1: [('lamp', -16.9, None, (0, 0))],
    2: [('lamp', -15.8, BOARDS, None)],
    3: [],
}


def floor_y(f):
    return f * FLOOR_STEP


def furniture(f):
    items = []
    for i, (name, x) in enumerate(FURNITURE[f]):
        items.append(sprite('furniture/' + name, (x, STAND), Z_FURNITURE, obj_name='%s%d' % (name, i)))
    for i, (name, x, y, on) in enumerate(DECOR[f]):
        if on:
            # standing on it: the picture's bottom at the top, wherever its pivot is
            y = top_of(f, *on) + world_size('props/' + name)[1] * pivot('props/' + name)[1]
        items.append(sprite('props/' + name, (x, y), Z_FURNITURE - 0.5, obj_name='%s%d' % (name, i)))
    return obj('Furniture', children=items)


def pocket(name, sprite_name, placed_at, x0, x1, y0, y1, parent_y, z):
    """A window (world rectangle x0..x1, y0..y1) of a picture whose pivot sits at `placed_at`, drawn in
    front of the elevator doors so that an open door slides behind the wall. `parent_y` is the world y
    of the object it goes under."""
    sw, sh = world_size(sprite_name)
    px, py = pivot(sprite_name)
    left, bottom = placed_at[0] - sw * px, placed_at[1] - sh * py
    sx, sy = (x1 - x0) / sw, (y1 - y0) / sh
    offset = [round((x0 - left) / sw, 6), round((y0 - bottom) / sh, 6)]
    size = [round(sx, 6), round(sy, 6)]
    # the scaled picture keeps its pivot, so the window's matching point is where the object goes
    pos = (x0 + px * (x1 - x0), y0 + py * (y1 - y0) - parent_y, z)
    return obj(name, [comp('SpriteRenderer', m_Sprite=sprite_name),
                      comp('TexturePlacement', m_Offset=offset, m_Scale=size)],
               position=pos, scale=size + [1])


def door_pockets(f):
    y0, y1 = BOARDS, DOOR_Y + 4.9 / 2
    left_open = SHAFT_X - DOOR_CLOSED_X - DOOR_SLIDE
    return obj('DoorPockets', children=[
        pocket('PocketLeft', 'house/floor%d_back' % f, (0, floor_y(f)), left_open - DOOR_CLOSED_X,
               SHAFT_X - 2 * DOOR_CLOSED_X, floor_y(f) + y0, floor_y(f) + y1, floor_y(f), Z_POCKET),
        pocket('PocketRight', 'house/floor%d_back' % f, (0, floor_y(f)), SHAFT_X + 2 * DOOR_CLOSED_X, FLOOR_W / 2,
               floor_y(f) + y0, floor_y(f) + y1, floor_y(f), Z_POCKET),
    ])


def corner_pillars():
    """The house's outer walls, widened into corner pillars beside the floors: the view may go past the
    shaft (so the cabin's buttons clear the floor buttons of the GUI) and the right elevator door
    slides open behind the right one."""
    ew, eh = world_size('house/exterior')
    px, py = pivot('house/exterior')
    x_wall = FLOOR_W / 2
    out = []
    for name, sign in (('PillarLeft', -1), ('PillarRight', 1)):
        # the wall's strip of the picture, stretched over the pillar's width
        u0 = (min(sign * x_wall, sign * (x_wall + WALL)) + ew * px) / ew
        v0 = (PILLAR_BOTTOM + eh * py) / eh
        su, sv = WALL / ew, (PILLAR_TOP - PILLAR_BOTTOM) / eh
        sx = PILLAR / ew
        x0 = min(sign * x_wall, sign * (x_wall + PILLAR))
        pos = (x0 + px * PILLAR, PILLAR_BOTTOM + py * (PILLAR_TOP - PILLAR_BOTTOM), Z_POCKET)
        out.append(obj(name, [comp('SpriteRenderer', m_Sprite='house/exterior'),
                              comp('TexturePlacement', m_Offset=[round(u0, 6), round(v0, 6)],
                                   m_Scale=[round(su, 6), round(sv, 6)])],
                       position=pos, scale=[round(sx, 6), round(sv, 6), 1]))
    return out


def sound_prop(name, sprite_name, x, y, kind, clip, volume=0.9):
    """A prop that answers a tap with its sound and a wobble you can see (its pivot is its bottom, so it
    squashes onto what it stands on)."""
    w, h = world_size('props/' + sprite_name)
    return obj(name, [
        comp('SpriteRenderer', m_Sprite='props/' + sprite_name),
        comp('AudioSource', m_Clip=clip, m_Volume=volume, m_PlayOnAwake=False),
        comp('BoxCollider2D', m_Size=[round(w * 1.2, 3), round(h * 1.2, 3)], m_Offset=[0, round(h / 2, 3)]),
        comp('ObjectBottom', m_Width=round(w, 3)),
        comp(kind),
        comp('TapFeedback'),
    ], position=(x, y, 0))


def cupboard(name, x0, x1, y0, y1, hinge_left, colour):
    """A kitchen cupboard front over the one drawn on the wall: touching it swings it open on its hinge,
    showing the cups inside."""
    w, h = x1 - x0, y1 - y0
    hinge_x = x0 if hinge_left else x1
    side = 1 if hinge_left else -1
    pw, ph = world_size('gui/panel')
    inside = obj(name + 'Inside', children=[
        sprite('gui/panel', (x0 + w / 2, y0 + h / 2), 9.0, color='#6f9a77', scale=[w / pw, h / ph, 1], obj_name='Back'),
        sprite('props/cup', (x0 + w * 0.32, y0 + 0.2), 8.9, obj_name='Cup'),
        sprite('props/cup', (x0 + w * 0.68, y0 + 0.2), 8.9, obj_name='Cup2', flip=True),
        sprite('props/tray', (x0 + w / 2, y0 + h * 0.5), 8.95, obj_name='Shelf', scale=[w * 0.9 / 1.52, 0.8, 1]),
        sprite('props/plate', (x0 + w / 2, y0 + h * 0.5 + 0.12), 8.9, obj_name='Plate'),
    ])
    door = obj(name, [
        comp('BoxCollider2D', m_Size=[w, h], m_Offset=[side * w / 2, h / 2]),
        comp('TweenRotation', enabled=False, duration=0.35, method=2),
        comp('ToggleDoors', m_OpenRotation=[0, side * 72, 0], m_CanOrder=False),
    ], [
        sprite('gui/panel', (side * w / 2, h / 2), 0, color=colour, scale=[w / pw, h / ph, 1], obj_name='Front'),
    ], position=(hinge_x, y0, 8.0))
    return [inside, door]


# ---------------------------------------------------------------- ground and props

def ground(path, name, x0, x1, y0, y1, layer=GROUND_LAYER):
    """A flat ground polygon from corner children P0..P3 (floor-local corners, counter-clockwise). The
    mesh stays hidden: the furniture art already shows the surface, the collider is what counts.
    Polygon building gives plain ground its collider by itself; other ground layers carry an empty
    one for it to fill."""
    corners = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    here = path + '/' + name
    comps = [
        comp('PolygonBuilding', m_GroundVertexes=['%s/P%d' % (here, i) for i in range(len(corners))],
             m_ShowOutline=False, m_EnabledIcons=False),
        comp('MeshRenderer', enabled=False),
    ]
    if layer != GROUND_LAYER:
        comps.append(comp('PolygonCollider2D'))
    return obj(name, comps, [obj('P%d' % i, position=(x, y, 0)) for i, (x, y) in enumerate(corners)],
               position=(0, 0, 0), layer=layer)


def floor_art_point(x, y):
    """Floor-local world point of a point of a floor picture (px from its top-left corner)."""
    w, h = world_size('house/floor0_back')
    return x / 100.0 - w / 2, h - y / 100.0


def wall_board_top(f, name):
    """Floor-local (left x, top, width) of a wall board of the floor picture."""
    x, y, w = house_art.WALL_BOARDS[f][name]
    x0, top = floor_art_point(x, y)
    return x0, top, w / 100.0


def floor_ground(f):
    path = 'House/Floor%d/Ground' % f
    parts = [ground(path, 'Boards', -FLOOR_W / 2, SHAFT_LEFT, 0.0, BOARDS)]
    for i, (name, x) in enumerate(FURNITURE[f]):
        w, _ = world_size('furniture/' + name)
        for b, (h, flat) in enumerate(GROUND_TOPS.get(name, [])):
            top = STAND + h
            label = '%s%d' % (name, i) + ('' if b == 0 else 'Board%d' % b)
            layer = SOFT_LAYER if name in SOFT_TOPS and b == 0 else GROUND_LAYER
            parts.append(ground(path, label, x - w * flat / 2, x + w * flat / 2, top - GROUND_BAND, top, layer))
    for name, (x, y, w) in house_art.WALL_BOARDS[f].items():
        x0, top = floor_art_point(x, y)
        parts.append(ground(path, name, x0, x0 + w / 100.0, top - GROUND_BAND, top))
    parts += icecream.floor_grounds(f, THIS, path)
    if f == 0:
        # the belt on the shop counter is a step up
        w, surface = belt_size()
        top = top_of(0, 5) + surface
        parts.append(ground(path, 'ConveyorBelt', BELT_X - w / 2, BELT_X + w / 2, top - GROUND_BAND, top))
    return obj('Ground', children=parts)


# What a prop is made of: its component and its pick and drop sounds (SoundType values).
PROP_KINDS = {
    'book': ('GravityObject', 8, 9),        # PickWood, DropWood
    'block': ('GravityObject', 8, 9),
    'cushion': ('GravityObject', 76, 6),    # ClothesPick, DropClothes
    'teddy_lying': ('AngleDependingOnGround', 76, 6),   # sits up on hard ground, lies down on soft
    'plant': ('GravityObject', 14, 15),     # PickClay, DropClay
    'vase': ('GravityObject', 4, 5),        # PickGlass, DropGlass
    'tray': ('GravityObject', 16, 17),      # PickPlastic, DropPlastic
    'ball': ('InertableObject', 16, 17),
    'car': ('InertableObject', 16, 17),
}

FLOOR = None   # on the boards
# Per floor: (object name, sprite, kind, x, where: FLOOR or (furniture index, board)). Nothing starts
# under a corner button of the GUI at 4:3 or 16:9 from either entry (camera x -6 or 6): those columns
# are x -11.9..-9.4 and 0.1..2.6 up to 1.3 above the floor's bottom, and x -2.6..-0.1 and 9.4..11.9
# up to 2.6.
PROPS = {
    0: [('BookRed', 'book_red', 'book', -8.0, FLOOR), ('ToyCar', 'toy_car', 'car', -3.4, FLOOR),
        ('Tray', 'tray', 'tray', -4.2, (2, 0)), ('PotPlant', 'pot_plant', 'plant', -16.4, (0, 0)),
        ('Vase', 'vase', 'vase', 5.9, (4, 0)), ('BookBlue', 'book_blue', 'book', 5.6, (4, 2)),
        ('Block', 'block_yellow', 'block', 13.3, FLOOR)],
    1: [('Book', 'book_blue', 'book', -16.6, (0, 2)), ('PotPlant', 'pot_plant', 'plant', -12.8, FLOOR),
        ('Cushion', 'cushion', 'cushion', -7.3, (1, 0)), ('Teddy', 'teddy', 'teddy_lying', -5.8, (1, 0)),
        ('Ball', 'ball', 'ball', -3.3, (2, 0)), ('ToyCar', 'toy_car', 'car', 3.5, FLOOR),
        ('Vase', 'vase', 'vase', 12.6, FLOOR)],
    2: [('Cushion', 'cushion', 'cushion', -14.0, (0, 0)), ('Teddy', 'teddy', 'teddy_lying', -12.2, (0, 0)),
        ('Block', 'block_red', 'block', -8.4, FLOOR), ('PotPlant', 'pot_plant', 'plant', 4.4, FLOOR),
        ('Ball', 'ball', 'ball', 7.0, FLOOR), ('ToyCar', 'toy_car', 'car', 8.2, FLOOR)],
    3: [('BlockRed', 'block_red', 'block', -12.4, (0, 0)), ('BlockYellow', 'block_yellow', 'block', -11.7, (0, 0)),
        ('BlockBlue', 'block_blue', 'block', -9.0, FLOOR), ('Ball', 'ball', 'ball', -8.1, FLOOR),
        ('ToyCar', 'toy_car', 'car', -6.5, (1, 2)), ('Teddy', 'teddy', 'teddy_lying', -6.6, (1, 0)),
        ('PotPlant', 'pot_plant', 'plant', 12.6, FLOOR)],
}


# Props that change their pose on the ground: the vase tips over where it lands and stands up again
# when picked. (Teddies take their pose from the ground beneath: see teddy_poses.)
PROP_POSES = {
    (1, 'Vase'): [comp('RotateOnGround', m_Rotation=[0, 0, 90], m_RotateBack=True)],
}
def teddy_poses(w, h, below):
    """Ground poses of a teddy: sitting up on plain ground; on a sofa or a bed it lies down on its side
    (a quarter turn about the middle of its bottom edge, the pivot), head to the left, resting on
    what was its left side."""
    upright = dict(m_Angle=[0, 0, 0], m_GroundCenter=[0, round(-below, 4), 0], m_GroundWidth=round(w * 0.7, 3))
    lying = dict(m_Angle=[0, 0, 90], m_GroundCenter=[round(-(h - below) / 2, 4), round(-w / 2, 4), 0],
                 m_GroundWidth=round(h * 0.8, 3))
    return [dict(m_Mask=1 << GROUND_LAYER, **upright), dict(m_Mask=1 << SOFT_LAYER, **lying)]


# The tray's take area, from its carrying surface: the whole tray, from a little below the surface (what
# is put right on it) to this far above it (what is let go over it).
TRAY_TAKE_WIDTH = 1.05        # share of the tray's picture width
TRAY_TAKE_ABOVE, TRAY_TAKE_BELOW = 0.9, 0.15


def rest_height(f, where):
    return BOARDS if where is FLOOR else top_of(f, *where)


def prop(name, sprite_name, kind, x, y, poses=(), soft=False):
    """A prop whose bottom edge rests at height y."""
    w, h = world_size('props/' + sprite_name)
    below = h * pivot('props/' + sprite_name)[1]   # the picture's bottom under its position
    mid = round(h / 2 - below, 4)
    component, pick, drop = PROP_KINDS[kind]
    if kind == 'ball':
        collider = comp('CircleCollider2D', m_Radius=round(w / 2, 3), m_Offset=[0, mid])
    else:
        collider = comp('BoxCollider2D', m_Size=[round(w * 0.9, 3), round(h * 0.95, 3)], m_Offset=[0, mid])
    fields = dict(m_PickSound=pick, m_DropSound=drop, m_Mask=GROUND_MASK)
    bottom = dict(m_Center=[0, round(-below, 4), 0], m_Width=round(w * 0.7, 3))
    rotation = None
    if component == 'AngleDependingOnGround':
        fields['m_Rotations'] = teddy_poses(w, h, below)
        if soft:   # start in the pose it will keep
            lying = fields['m_Rotations'][1]
            bottom = dict(m_Center=lying['m_GroundCenter'], m_Width=lying['m_GroundWidth'])
            rotation = lying['m_Angle']
    comps = [comp('SpriteRenderer', m_Sprite='props/' + sprite_name), collider, comp('ObjectBottom', **bottom)]
    if component == 'InertableObject':
        fields['m_CanSlide'] = True
        comps.append(comp('AudioSource', m_Clip='Prop_RollingLoop', m_Loop=True, m_PlayOnAwake=False, m_Volume=0.8))
    comps.append(comp(component, **fields))
    comps += list(poses)
    children = []
    if kind == 'tray':
        # What is let go on the tray or a little above it rides on it. The holder sits on the carrying
        # surface, so the reach of its take (1 unit) counts from there; its area is the tray's width
        # and a hand's breadth above it.
        surface = round(h * 0.87 - below, 3)
        children.append(obj('Holder', [
            comp('BoxCollider2D', m_Size=[round(w * TRAY_TAKE_WIDTH, 3), TRAY_TAKE_ABOVE + TRAY_TAKE_BELOW],
                 m_Offset=[0, round((TRAY_TAKE_ABOVE - TRAY_TAKE_BELOW) / 2, 4)], m_IsTrigger=True),
            comp('HoldingObject', m_OffsetY=0, m_Width=round(w * 0.85, 3)),
        ], position=(0, surface, 0), layer=IGNORE_RAYCAST))   # no touch of its own: it hides nothing behind
    return obj(name, comps, children, position=(x, y - bottom['m_Center'][1], 0), rotation=rotation)


def floor_props(f):
    return [prop(name, sprite_name, kind, x, rest_height(f, where),
                 list(PROP_POSES.get((f, name), ())) + voices.prop_emotions(THIS, f, name),
                 soft=where is not FLOOR and FURNITURE[f][where[0]][0] in SOFT_TOPS and where[1] == 0)
            for name, sprite_name, kind, x, where in PROPS[f]]


BELT_X, BELT_SCALE = 10.1, 0.75
BELT_SURFACE = 56.0 / 60.0   # the belt's top in its picture
# The push zone is a thin band along the belt's top: it catches what lies on the belt and nothing that
# rests above it (the shop's lower wall shelf is only 0.46 higher).
BELT_ZONE_BELOW, BELT_ZONE_ABOVE = 0.05, 0.2
# It ends this far short of the belt's left end, so that what the belt carries stops while it is still
# on the belt (for things up to twice as wide) instead of being pushed out over the edge.
BELT_END_STOP = 0.5


def belt_size():
    w, h = world_size('props/conveyor_belt')
    return w * BELT_SCALE, h * BELT_SCALE * BELT_SURFACE


def conveyor_belt():
    """The shop's checkout belt, standing on the counter: what lies on it is carried to the left."""
    w, surface = belt_size()
    zone_w, zone_h = w - BELT_END_STOP, BELT_ZONE_BELOW + BELT_ZONE_ABOVE
    return obj('ConveyorBelt', [
        comp('BoxCollider2D', m_Size=[round(zone_w, 3), round(zone_h, 3)],
             m_Offset=[round(BELT_END_STOP / 2, 3), round(surface - BELT_ZONE_BELOW + zone_h / 2, 3)],
             m_IsTrigger=True),
        comp('TriggerDrag', m_Direction=-1),
    ], [
        sprite('props/conveyor_belt', (0, round(world_size('props/conveyor_belt')[1] * BELT_SCALE *
                                                pivot('props/conveyor_belt')[1], 4)), 0,
               obj_name='Belt', scale=[BELT_SCALE, BELT_SCALE, 1]),
    ], position=(BELT_X, top_of(0, 5), Z_FURNITURE - 1.0))


def fish_bowl():
    # a fish wandering in a bowl on the shop shelf's middle board; the water is scaled 0.001 so the
    # wander positions read in pixels of the bowl art
    return obj('FishBowl', [comp('SpriteRenderer', m_Sprite='props/fish_bowl')], [
        obj('Water', children=[
            obj('Fish', [comp('SpriteRenderer', m_Sprite='props/fish'),
                         comp('TweenLocalPosition', enabled=False, method=3),
                         comp('RandomLocalTween', m_Positions=[[-150, -60, 0], [140, 40, 0], [-60, 70, 0],
                                                               [120, -70, 0], [0, 0, 0]])],
                scale=[1000, 1000, 1])],
            position=(0, -0.12, 0.1), scale=[0.001, 0.001, 1])],
        position=(6.2, top_of(0, 4, 1) + 0.35, Z_FURNITURE - 0.5))


def mobile():
    # a star mobile turning slowly under the play-room ceiling, clear of the pictures and the shelf
    return obj('Mobile', [comp('LineRenderer', m_Positions=[[0, 0, 0], [0, -2.3, 0]], m_UseWorldSpace=False,
                               m_StartWidth=0.04, m_EndWidth=0.04, m_StartColor='#5b4636',
                               m_EndColor='#5b4636')],
               [obj('Wheel', [comp('SpriteRenderer', m_Sprite='props/mobile'),
                              comp('RotatingElement', m_Speed=12)], position=(0, -2.3, 0))],
               position=(-8.4, FLOOR_H - 0.4, Z_FURNITURE + 1.0))


def floor_root(f):
    props = []
    extra = []
    if f == 0:
        # the two wall cupboards of the kitchen (drawn at x 100..440, y 84..244 px of the floor art)
        fy0, fy1 = FLOOR_H - 2.44, FLOOR_H - 0.84
        extra += cupboard('CupboardLeft', -17.0, -15.3, fy0, fy1, True, '#c7e9cc')
        extra += cupboard('CupboardRight', -15.3, -13.6, fy0, fy1, False, '#c7e9cc')
        props.append(sound_prop('Bell', 'bell', 12.3, top_of(0, 5), 'SoundObject', 'Bell'))
    if f == 2:
        props.append(sound_prop('SqueakyDuck', 'squeaky_duck', 1.7, 1.32, 'SoundDownObject', 'SqueakyToy'))
    props += floor_props(f)
    props += mounts.floor_mounts(f, sys.modules[__name__])
    props += supplies.floor_supplies(f, THIS)
    props = switches.dress_props(f, props + switches.floor_props(f, THIS), THIS)
    extra += switches.floor_switches(f, THIS)
    props += icecream.floor_props(f, THIS)
    props += liquids.floor_liquids(f, THIS)
    props += stations.floor_stations(f, THIS)
    props += gifts.floor_gifts(f, THIS) + laundry.floor_laundry(f, THIS)
    props += cafe.floor_cafe(f, THIS)
    extra += cafe.floor_art(f, THIS)
    props += kitchen.floor_kitchen(f, THIS)
    props += holders.floor_holders(f, THIS) + wardrobe.floor_garments(f, THIS)
    props += salon.floor_salon(f, THIS)
    if f == 0:
        extra.append(conveyor_belt())
        extra.append(fish_bowl())
    if f == 3:
        extra.append(mobile())
    # the photo corner is a fitting of the room, like the mobile: its prints are what a child carries
    extra += photo.floor_photo(f, THIS) if 'PhotoCamera' in REGISTERED else []
    extra += shop.floor_shop(f, THIS) if 'ATM' in REGISTERED else []
    props = shop.dress_props(props, THIS) if 'PriceObject' in REGISTERED else props
    if 'ShowAdBanner' in REGISTERED:
        extra += adpanels.billboard(THIS, f)
    extra += gifts.floor_fixtures(f, THIS) + laundry.floor_fixtures(f, THIS)
    # Random places on the boards, for things that drop into the house from above.
    extra.append(obj('RandomPlaces', [comp('RandomGroundPosition', m_Center=[0, BOARDS, 0], m_Width=30.0,
                                           m_Height=0.4)]))
    return obj('Floor%d' % f, children=[
        sprite('house/floor%d_back' % f, (0, 0), Z_FLOOR, obj_name='Background'),
        furniture(f),
        floor_ground(f),
        door_pockets(f),
        obj('Props', children=props),
    ] + extra + voices.house_dolls(THIS, f) + strip_scene.house_dolls(THIS, f), position=(0, floor_y(f), 0))


def elevator():
    shafts = []
    for f in range(FLOORS):
        doors = []
        for side, sign in (('Left', -1), ('Right', 1)):
            closed = [sign * DOOR_CLOSED_X, DOOR_Y, Z_DOORS - Z_SHAFT]
            opened = [sign * (DOOR_CLOSED_X + DOOR_SLIDE), DOOR_Y, Z_DOORS - Z_SHAFT]
            doors.append(obj('Door' + side, [
                comp('SpriteRenderer', m_Sprite='elevator/door_' + side.lower()),
                comp('TweenLocalPosition', enabled=False, duration=0.6, method=3, **{'from': closed, 'to': opened}),
            ], position=closed))
        shafts.append(obj('Shaft%d' % f, [comp('SpriteRenderer', m_Sprite='elevator/shaft')], doors,
                          position=(0, floor_y(f), Z_SHAFT)))
    buttons = []
    for floor, y in CABIN_BUTTONS:
        off = [CABIN_BUTTON_X, y, -0.1]
        buttons.append(obj('Button%d' % floor, [
            comp('SpriteRenderer', m_Sprite='elevator/floor_button', m_Color=FLOOR_COLOURS[floor]),
            comp('CircleCollider2D', m_Radius=0.21),
            comp('ElevatorButton', m_FloorNumber=floor, m_OnPosition=[off[0] + 0.02, off[1] - 0.02, off[2]],
                 m_CanOrder=False, m_Outline='House/Elevator/CabinRail/Cabin/Button%d/ElevatorOutline#SpriteRenderer'
                 % floor),
        ], [
            obj('ElevatorOutline', [comp('SpriteRenderer', m_Sprite='elevator/floor_button_outline')],
                position=(0, 0, -0.01)),
        ], position=off))
    # the cabin's own floor boards, so what is put in it rides along (cabin-local units)
    cabin_floor = obj('Floor', [comp('BoxCollider2D', m_Size=[CABIN_FLOOR_W, GROUND_BAND / CABIN_SCALE],
                                     m_Offset=[0, round(CABIN_FLOOR_TOP - GROUND_BAND / CABIN_SCALE / 2, 4)])],
                      layer=GROUND_LAYER)
    cabin = obj('Cabin', [
        comp('SpriteRenderer', m_Sprite='elevator/cabin'),
        comp('TweenLocalPosition', enabled=False, duration=0.7, method=3),
    ], buttons + [cabin_floor], position=(0, 0, Z_CABIN), scale=[CABIN_SCALE, CABIN_SCALE, 1])
    return obj('Elevator', children=shafts + [obj('CabinRail', children=[cabin], position=(0, CABIN_LIFT, 0))],
               position=(SHAFT_X, 0, 0))


def house_gui():
    def floor_button(name, y, sprite_name):
        return ui(name, rect(BOTTOM_RIGHT, (-80, y), (96, 96)), [
            comp('TweenAnchoredPosition', enabled=False, duration=0.3, method=3),
        ], [
            ui(name, stretch(), [image(sprite_name), comp('Button'), comp('EventTrigger'), scale_tween(0.1)]),
            ui(name + '_Deactivated', stretch(), [image(sprite_name, [0.62, 0.6, 0.6, 0.6])], active=False),
        ])

    return obj('GUI', [comp('Canvas', m_SortingOrder=10)], [
        ui('Home', rect(TOP_LEFT, (80, -80), (96, 96)),
           [image('gui/button_home'), comp('Button'), comp('EventTrigger'), scale_tween(0.1)]),
        floor_button('Up', 216, 'gui/button_up'),
        floor_button('Down', 94, 'gui/button_down'),
        strip_scene.selection_gui(THIS),
    ] + ([seasonal.gift_button(B)] if 'XmasEvent' in REGISTERED else [])
      + ([adpanels.side_banner(THIS)] if 'SideBanner' in REGISTERED else [])
      + ([photo.blitz(THIS)] if 'BlitzEffect' in REGISTERED else []))


def registered_components():
    names = set()
    for base, _, files in os.walk(os.path.join(ROOT, 'src')):
        for fn in files:
            if fn.endswith('.cpp'):
                with open(os.path.join(base, fn), encoding='utf-8') as f:
                    names.update(re.findall(r'KIVO_COMPONENT\((\w+)\)', f.read()))
    return names


REGISTERED = registered_components()
THIS = sys.modules[__name__]   # handed to the modules that build parts of the scene from this layout
# App fields whose components are written later: filled in once the component exists.
LATER_SERVICES = [('m_Clothes', 'ClothesManager'), ('m_Gravity', 'GravityManager'),
                  ('m_CharSelectionR', 'CharSelectionRefactor'), ('m_Reposition', 'CharRepositioning')]


def services():
    sounds = sound_names()
    fields = {'ClothesManager': {'m_Clothes': wardrobe.registry()}}
    later = [strip_scene.panel(THIS) if t == 'CharSelectionRefactor' else obj(t, [comp(t, **fields.get(t, {}))])
             for _, t in LATER_SERVICES if t in REGISTERED]
    return later + [
        obj('Zorder', [comp('Zorder')]),
        obj('CameraControll', [comp('CameraControll',
                                    m_MinX=-VIEW_LIMIT, m_MaxX=VIEW_LIMIT, m_SoftOffset=0.5, m_MoveSpeed=10,
                                    m_Tween='House/Main Camera#TweenPosition',
                                    m_ElevatorCollider='House/Elevator/CabinRail/Cabin#TweenLocalPosition',
                                    m_DoorTweens=[{'d1': 'House/Elevator/Shaft%d/DoorLeft#TweenLocalPosition' % f,
                                                   'd2': 'House/Elevator/Shaft%d/DoorRight#TweenLocalPosition' % f}
                                                  for f in range(FLOORS)],
                                    m_FloorRects=[[-FLOOR_W / 2, floor_y(f), FLOOR_W, FLOOR_H] for f in range(FLOORS)],
                                    m_FloorObjects=['House/Floor%d' % f for f in range(FLOORS)],
                                    m_CurrentFloor=0)]),
        obj('InputProcess', [comp('InputProcess')]),
        obj('SoundManager', [comp('SoundManager', m_Sounds=sounds, m_AudioShot='House/App/SoundManager/AudioShot'),
                             comp('AudioSource', m_PlayOnAwake=False)], [
            obj('AudioShot', [comp('AudioSource', m_PlayOnAwake=False)], active=False),
        ]),
        obj('Particles', [comp('Particles', m_Particles=['House/App/Particles/Particle_ClothesWear',
                                                         'House/App/Particles/Particle_GiftOpen'])], [
            {'prefab': 'Particle_ClothesWear', 'active': False},
            {'prefab': 'Particle_GiftOpen', 'active': False},
        ]),
    ] + ([seasonal.event(B)] if 'XmasEvent' in REGISTERED else []) + (
        [adpanels.service(THIS)] if 'AdsInitialize' in REGISTERED else [])


def house():
    sky_w, sky_h = world_size('house/sky')
    refs = {field: 'House/App/%s#%s' % (t, t) for field, t in LATER_SERVICES if t in REGISTERED}
    app = obj('App', [comp('App', m_Zorder='House/App/Zorder#Zorder', m_Camera='House/App/CameraControll#CameraControll',
                           m_Inputs='House/App/InputProcess#InputProcess', m_Sounds='House/App/SoundManager#SoundManager',
                           m_Intro='Menu', m_Particles='House/App/Particles#Particles', **refs)],
              [house_gui()] + services())
    return obj('House', [], [
        obj('Main Camera', [
            comp('Camera', m_OrthographicSize=CAMERA_SIZE, m_BackgroundColor='#cfe8f3', m_NearClipPlane=-50.0),
            comp('TweenPosition', enabled=False, duration=1.0, method=3, worldSpace=True),
        ], position=(-6, floor_y(0) + CAMERA_SIZE, CAMERA_Z), tag='MainCamera'),
        app,
        sprite('house/sky', (-6, CAMERA_SIZE), Z_SKY, scale=[15.0 / sky_w, 15.0 / sky_w, 1], obj_name='Sky',
               components=[comp('CameraAlign', m_AllignType=0)]),
        sprite('house/exterior', (0, 0), Z_EXTERIOR, obj_name='Exterior'),
    ] + corner_pillars() + [floor_root(f) for f in range(FLOORS)] + [elevator()], active=False)


def debug_overlay():
    return obj('Debug', [comp('FPSToggle', m_Target='Debug/FPS')], [
        obj('FPS', [comp('ShowFPS')], active=False),
    ])


# The grown-ups gate. A child who cannot read yet cannot answer; a grown-up can. Answers are two
# digits from 1 to 9 (there is no 0 key).
GATE_NUMBERS = [('forty-seven', '47'), ('eighty-three', '83'), ('twenty-nine', '29'), ('sixty-five', '65'),
                ('thirty-one', '31'), ('ninety-four', '94'), ('fifty-eight', '58'), ('seventy-two', '72'),
                ('sixteen', '16'), ('thirty-eight', '38')]
GATE_QUESTIONS = ['To continue, tap the number %s' % words for words, _ in GATE_NUMBERS]
GATE_ANSWERS = [digits for _, digits in GATE_NUMBERS]
GATE_ORDER = 50                   # above the menu (0) and the house GUI (10), under the fader (100)
GATE_BOARD = (900.0, 520.0)
GATE_DROP = 500.0                 # the panel drops in from this far above
GATE_KEY, GATE_KEY_STEP = 114.0, 130.0
GATE_KEYPAD_X = 215.0             # the keypad's middle column
GATE_LEFT_X = -GATE_KEYPAD_X      # the question column
GATE_CLOSE = (436.0, 246.0)


def gate_key_pos(n):
    """Canvas point of digit key n (1..9): rows 1-2-3 on top, like a phone."""
    row, col = divmod(n - 1, 3)
    return (GATE_KEYPAD_X + (col - 1) * GATE_KEY_STEP, (1 - row) * GATE_KEY_STEP)


def parental_gate():
    for a in GATE_ANSWERS:
        if len(a) != 2 or any(ch not in '123456789' for ch in a):
            raise SystemExit('a gate answer must be two digits from 1 to 9: ' + a)
    ink = '#5b4636'
    keys = [ui(str(n), rect(pos=gate_key_pos(n), size=(GATE_KEY, GATE_KEY)), [
        image('gui/gate_key'), comp('Button'), comp('EventTrigger'), scale_tween(0.1),
    ], [
        ui('Label', rect(pos=(0, 3), size=(GATE_KEY, GATE_KEY)), [text(str(n), 54, ink)]),
    ]) for n in range(1, 10)]
    question = comp('Text', m_Text='', m_FontSize=34, m_Color=ink, m_Alignment=4, m_FontStyle=1,
                    m_HorizontalOverflow=0, m_VerticalOverflow=1, m_LineSpacing=1.1, m_RaycastTarget=False)
    panel = ui('Panel', rect((0, 0), (0, GATE_DROP), (0, 0), anchor_max=(1, 1)), [
        comp('TweenAnchoredPosition', enabled=False, duration=0.4, method=2,
             **{'from': [0, GATE_DROP, 0], 'to': [0, 0, 0]}),
    ], [
        # stretches GATE_DROP further down, so the screen stays dimmed while the panel slides
        ui('BackgroundBack', rect((0, 0), (0, -GATE_DROP / 2 - 10), (40, GATE_DROP + 40), anchor_max=(1, 1)), [
            image(None, [0.23, 0.16, 0.12, 0.55]), comp('Button'),
        ]),
        ui('Board', rect(size=GATE_BOARD), [image('gui/gate_panel')]),
        ui('Lock', rect(pos=(GATE_LEFT_X, 172), size=(96, 96)), [image('gui/gate_lock', raycast=False)]),
        ui('QuestionText', rect(pos=(GATE_LEFT_X, 30), size=(380, 170)), [question]),
        ui('AnswerSlot', rect(pos=(GATE_LEFT_X, -150), size=(240, 110)), [image('gui/gate_answer', raycast=False)]),
        ui('AnswerText', rect(pos=(GATE_LEFT_X, -147), size=(240, 110)), [text('', 64, ink)]),
    ] + keys + [
        ui('Back', rect(pos=GATE_CLOSE, size=(92, 92)), [
            image('gui/gate_close'), comp('Button'), comp('EventTrigger'), scale_tween(0.1),
        ]),
    ], active=False)
    return obj('ParentalGate', [
        comp('KidLock', m_Questions=GATE_QUESTIONS, m_Answers=GATE_ANSWERS, m_PressSound='PickPlastic'),
        comp('AudioSource', m_PlayOnAwake=False),
        comp('Canvas', m_SortingOrder=GATE_ORDER),
    ], [panel])


# The rate prompt. The store and feedback addresses are deployment settings; these are placeholders.
RATE_ORDER = 30                   # above the house GUI (10), under the gate (50) that its answers open
RATE_BOARD = (760.0, 440.0)
RATE_ANSWER = (240.0, 110.0)
RATE_ANSWER_X, RATE_ANSWER_Y = 150.0, -112.0
RATE_URLS = {'m_FeedbackURL': 'https://kivo.example.com/feedback',
             'm_RateAndroidURL': 'https://play.example.com/store/apps/details?id=house.kivo',
             'm_RateAmazonURL': 'https://amazon.example.com/apps/house.kivo'}


def rate_and_review():
    ink = '#5b4636'
    step = 'RateAndReview/Canvas/Rate step 1/'

    def answer(name, x, sprite_name, key):
        return ui(name, rect(pos=(x, RATE_ANSWER_Y), size=RATE_ANSWER), [image(sprite_name), comp('Button')], [
            ui('Label', rect(pos=(0, 4), size=RATE_ANSWER), [text('', 44, '#fffaf1'),
                                                              comp('LocalizedText', m_TextKey=key)]),
        ])

    question = comp('Text', m_Text='', m_FontSize=44, m_Color=ink, m_Alignment=4, m_FontStyle=1,
                    m_HorizontalOverflow=0, m_VerticalOverflow=1, m_LineSpacing=1.1, m_RaycastTarget=False)
    panel = ui('Rate step 1', rect(pos=(0, -10), size=RATE_BOARD), [image('gui/rate_panel'), scale_tween(0.3, 2)], [
        ui('Heart', rect(pos=(0, RATE_BOARD[1] / 2 - 6), size=(120, 120)), [image('gui/rate_heart', raycast=False)]),
        ui('QuestionText', rect(pos=(0, 50), size=(600, 150)), [question, comp('LocalizedText', m_TextKey='RateQuestion')]),
        answer('YesButton', -RATE_ANSWER_X, 'gui/rate_yes', 'RateYes'),
        answer('NoButton', RATE_ANSWER_X, 'gui/rate_no', 'RateNo'),
    ], active=False)
    # the darkened screen also keeps touches off the house while the question is up
    shade = ui('Fader', stretch(), [image(None, [0, 0, 0, 0]),
                                    comp('TweenTextColor', enabled=False, duration=0.3, method=2)], active=False)
    texts = [step + p + '#LocalizedText' for p in ('QuestionText', 'YesButton/Label', 'NoButton/Label')]
    return obj('RateAndReview', [
        comp('RateAndReview', m_Root='RateAndReview', m_Amazon=False, m_TranslateText=texts, **RATE_URLS),
    ], [
        obj('Canvas', [comp('Canvas', m_SortingOrder=RATE_ORDER)], [shade, panel]),
    ])


def game_scene():
    roots = [fader(), menu(), house()]
    if 'InitRemoteConfig' in REGISTERED:
        roots.append(seasonal.online_services(B))
    if 'KidLock' in REGISTERED:
        # the grown-ups gate; the back key asks it whether it is open
        roots.append(parental_gate())
    if 'RateAndReview' in REGISTERED:
        roots.append(rate_and_review())
    if 'GrownUps' in REGISTERED:
        roots.append(grownups.page(sys.modules[__name__]))
    if 'MoreAppsIOS' in REGISTERED:
        roots.append(moreapps.page(THIS))
    return {'objects': roots + [debug_overlay()]}


# ---------------------------------------------------------------- scenario scripts

def menu_point(path):
    """Screen pixels of a menu element, from the layout above."""
    if path == 'Play':
        return screen_point(*PLAY_POS)
    if path == 'Back':
        return screen_point(*canvas_point(TOP_LEFT, (100, -100)))
    if path == 'Reload':
        return screen_point(*canvas_point(TOP_RIGHT, (-98, -100)))
    if path == 'GrownUps':
        return screen_point(*canvas_point(TOP_LEFT, (250, -100)))
    m = re.fullmatch(r'Floor(\d)(a?)', path)
    if m:
        f, right = int(m.group(1)) - 1, m.group(2) == 'a'
        return screen_point(ENTRY_X if right else -ENTRY_X, ENTRY_ROW_Y[f])
    raise KeyError(path)


def house_point(path):
    if path == 'Home':
        return screen_point(*canvas_point(TOP_LEFT, (80, -80)))
    if path == 'Up':
        return screen_point(*canvas_point(BOTTOM_RIGHT, (-80, 216)))
    if path == 'Down':
        return screen_point(*canvas_point(BOTTOM_RIGHT, (-80, 94)))
    raise KeyError(path)


def tap(at, note=None):
    steps = [{'touch': 'down', 'at': at}, {'frames': 3}, {'touch': 'up', 'at': at}]
    if note:
        steps.insert(0, {'log': note})
    return steps


def until(path, field, equals=None, timeout=5.0, null=False, **extra):
    """Waits until the field matches; `null=True` waits for it to be null (an empty reference)."""
    cond = {'object': path, 'field': field}
    if equals is not None or null:
        cond['equals'] = equals
    cond.update(extra)
    return {'until': cond, 'timeout': timeout}


def expect(path, field, equals, **extra):
    cond = {'object': path, 'field': field}
    if equals is not None:
        cond['equals'] = equals
    cond.update(extra)
    return {'expect': cond}


CAMERA = 'House/Main Camera'
CONTROL = 'House/App/CameraControll'
FLOOR_FIELD = 'components.CameraControll.m_CurrentFloor'
HOUSE_SHOWN = 'activeInHierarchy'
BG_LOGO_Y = 342 * BG_SCALE_OFF
RELOAD_SHOWN_Y = CANVAS_H / 2 - 100
RELOAD_HIDDEN_Y = CANVAS_H / 2 + 100


def camera_height(f):
    return floor_y(f) + CAMERA_SIZE


def enter_floor(entry, floor, right, note):
    return tap(menu_point(entry), note) + [
        until('House', HOUSE_SHOWN, True, 3),
        expect('Menu', 'active', False),
        expect(CONTROL, FLOOR_FIELD, floor),
        expect(CAMERA, 'position.x', 6 if right else -6),
        expect(CAMERA, 'position.y', camera_height(floor)),
        {'wait': 0.6},
    ]


def to_level_select():
    """The opening of every script: the title, then Play into the level select."""
    steps = [{'wait': 0.5}]
    steps += tap(menu_point('Play'), 'title: Play')
    return steps + [until('Menu/GUI/Levels', 'activeInHierarchy', True, 3), {'wait': 0.3}]


def scenario_tour():
    steps = [{'wait': 0.5},
             expect('Menu/GUI/Levels', 'active', False),
             expect('Menu/GUI/Reload', 'position.y', RELOAD_HIDDEN_Y, tolerance=0.5)]
    steps += tap(menu_point('Play'), 'title: Play')
    steps += [until('Menu/GUI/Levels', 'activeInHierarchy', True, 3),
              expect('Menu/GUI/Play', 'active', False),
              until('Menu/GUI/Back', 'position.y', CANVAS_H / 2 - 100, 2, tolerance=0.5)]
    steps += enter_floor('Floor2a', 1, True, 'level select: floor 1, right')
    steps += [{'log': 'house: up'}]
    steps += tap(house_point('Up'))
    steps += [expect(CONTROL, FLOOR_FIELD, 2),
              until(CAMERA, 'position.y', camera_height(2), 4, tolerance=0.01),
              until('House/Floor1', 'active', False, 2),
              {'wait': 0.8}]
    steps += tap(house_point('Down'), 'house: down')
    steps += [expect(CONTROL, FLOOR_FIELD, 1),
              until(CAMERA, 'position.y', camera_height(1), 4, tolerance=0.01),
              {'wait': 0.8}]
    steps += tap(house_point('Home'), 'house: home')
    steps += [until('Menu', 'active', True, 3),
              expect('House', 'active', False),
              expect('Menu/GUI/Levels', 'activeInHierarchy', True),
              until('Menu/GUI/Reload', 'position.y', RELOAD_SHOWN_Y, 2, tolerance=0.5),
              {'wait': 0.5}]
    steps += tap(menu_point('Reload'), 'menu: reload')
    # the old menu keeps Reload shown until the play scene is replaced
    steps += [until('Menu/GUI/Reload', 'position.y', RELOAD_HIDDEN_Y, 10, tolerance=0.5, mayBeMissing=True),
              expect('Menu', 'active', True),
              expect('House', 'active', False),
              expect('Menu/GUI/Levels', 'active', False),
              expect('Menu/GUI/Play', 'active', True)]
    return steps


def scenario_back():
    steps = to_level_select()
    steps += tap(menu_point('Back'), 'level select: Back')
    steps += [{'wait': 1.0},
              expect('Menu/GUI/Levels', 'active', False),
              expect('Menu/GUI/Play', 'active', True),
              expect('Menu/GUI/Play', 'scale.x', 1, tolerance=0.001),
              expect('Menu/GUI/Back', 'active', False),
              expect('Menu/GUI/Background/BGCar1', 'active', True),
              expect('Menu/GUI/Background/Logo', 'position.y', BG_LOGO_Y, tolerance=0.5),
              expect('Menu/GUI/Background/Free', 'position.x', 559 * BG_SCALE_OFF, tolerance=0.5),
              expect('Menu/GUI/GrownUps', 'position.y', CANVAS_H / 2 - 100, tolerance=0.5),
              expect('Menu/GUI/Background', 'scale.x', BG_SCALE_OFF, tolerance=0.001)]
    # and the title works again
    steps += tap(menu_point('Play'), 'title: Play again')
    steps += [until('Menu/GUI/Levels', 'activeInHierarchy', True, 3)]
    return steps


def scenario_floors():
    """Every entry once: the left ones put the camera at x -6, the right ones at 6."""
    steps = to_level_select()
    for f in range(FLOORS):
        for right in (False, True):
            entry = 'Floor%d%s' % (f + 1, 'a' if right else '')
            steps += enter_floor(entry, f, right, 'entry ' + entry)
            steps += [expect('House/Floor%d' % f, 'active', True)]
            steps += [expect('House/Floor%d' % g, 'active', False) for g in range(FLOORS) if g != f]
            steps += tap(house_point('Home'), 'home')
            steps += [until('Menu', 'active', True, 3),
                      until('Menu/GUI/Levels', 'activeInHierarchy', True, 1),
                      {'wait': 0.5}]
    return steps


def press(path, frames=3):
    return [{'touch': 'down', 'object': path}, {'frames': frames}, {'touch': 'up', 'object': path}]


SWIPE_LEFT = {'drag': {'from': {'at': [1100, 420]}, 'to': {'at': [300, 420]}}, 'seconds': 0.6}
SWIPE_RIGHT = {'drag': {'from': {'at': [300, 420]}, 'to': {'at': [1100, 420]}}, 'seconds': 0.6}


def scenario_house():
    """The cabin's floor buttons, a double choice in the level select, the bell, a cupboard and F1."""
    cabin = 'House/Elevator/CabinRail/Cabin'
    bell = 'House/Floor0/Props/Bell'
    steps = to_level_select()
    steps += tap(menu_point('Floor1a'), 'floor 0 right, then floor 3 left at once: only the first counts')
    steps += tap(menu_point('Floor4'))
    steps += [until('House', HOUSE_SHOWN, True, 3),
              expect(CONTROL, FLOOR_FIELD, 0),
              expect(CAMERA, 'position.x', 6),
              {'wait': 0.6},
              {'log': 'swipe to the elevator'}, SWIPE_LEFT,
              until(CAMERA, 'position.x', None, 3, above=11),
              {'wait': 0.5},
              {'log': 'the bell'},
              {'touch': 'down', 'object': bell}, {'frames': 2},
              expect(bell, 'components.SoundObject.m_Pressed', True),
              {'touch': 'up', 'object': bell}, {'frames': 2},
              expect(bell, 'components.SoundObject.m_Pressed', False),
              {'log': 'cabin: floor 3'}]
    steps += press(cabin + '/Button3')
    steps += [expect(CONTROL, FLOOR_FIELD, 3),
              until(CAMERA, 'position.y', camera_height(3), 5, tolerance=0.01),
              until(cabin, 'position.y', floor_y(3) + CABIN_LIFT, 3, tolerance=0.01),
              until('House/Elevator/Shaft3/DoorLeft', 'position.x', SHAFT_X - DOOR_CLOSED_X - DOOR_SLIDE, 2,
                    tolerance=0.01),
              expect('House/Elevator/Shaft0/DoorLeft', 'position.x', SHAFT_X - DOOR_CLOSED_X, tolerance=0.01),
              expect('House/Floor0', 'active', False),
              {'wait': 0.3},
              {'log': 'cabin: the floor it is on does nothing'}]
    steps += press(cabin + '/Button3')
    steps += [{'wait': 1.0},
              expect(CONTROL, FLOOR_FIELD, 3),
              expect(CAMERA, 'position.y', camera_height(3), tolerance=0.01),
              {'log': 'F1 shows and hides the frame rate'}, {'key': 'F1'}, expect('Debug/FPS', 'active', True),
              {'key': 'F1'}, expect('Debug/FPS', 'active', False),
              {'log': 'cabin: floor 0'}]
    steps += press(cabin + '/Button0')
    steps += [until(CAMERA, 'position.y', camera_height(0), 5, tolerance=0.01), {'wait': 0.8}]
    steps += tap(house_point('Home'), 'home, then floor 0 on the left')
    steps += [until('Menu', 'active', True, 3), {'wait': 0.5}]
    steps += tap(menu_point('Floor1'))
    steps += [until('House', HOUSE_SHOWN, True, 3),
              expect(CAMERA, 'position.x', -6),
              {'wait': 0.6},
              {'log': 'swipe to the kitchen and open a cupboard'}, SWIPE_RIGHT,
              until(CAMERA, 'position.x', None, 3, below=-11),
              {'wait': 0.5},
              {'touch': 'down', 'object': 'House/Floor0/CupboardLeft', 'offset': [40, 40]}, {'frames': 2},
              {'touch': 'up'}, {'frames': 2},
              expect('House/Floor0/CupboardLeft', 'components.ToggleDoors.m_IsOpened', False),
              {'wait': 0.5}]
    return steps


INERTABLE_STOP = 0.0101    # InertableObject::kSlideStop, and a hair
# A picked-up prop hangs this far above the point it was held by: 0.2 at once, 0.2 more as the pick
# tween runs.
PICK_LIFT = 0.4
PX_PER_UNIT = SCREEN_H / (2 * CAMERA_SIZE)


def world_to_screen(x, y, camera_x, camera_y):
    return [round(SCREEN_W / 2 + (x - camera_x) * PX_PER_UNIT, 1), round(SCREEN_H / 2 + (y - camera_y) * PX_PER_UNIT, 1)]


def prop_spec(f, name):
    for entry in PROPS[f]:
        if entry[0] == name:
            return entry
    raise KeyError(name)


def scenario_props():
    """Floor 0 from the left: a book goes onto the table, a toy car is thrown and rolls to a stop, and a
    block rides the elevator cabin up to floor 1."""
    props = 'House/Floor0/Props/'
    cabin = 'House/Elevator/CabinRail/Cabin'
    cam_x, cam_y = -6, camera_height(0)
    steps = to_level_select()
    steps += enter_floor('Floor1', 0, False, 'level select: floor 0, left')

    _, book_sprite, _, book_x, _ = prop_spec(0, 'BookRed')
    _, book_h = world_size('props/' + book_sprite)
    table = 1   # FURNITURE[0][1] is the table
    table_x, table_top = FURNITURE[0][table][1], top_of(0, table)
    steps += [{'log': 'a book from the floor onto the table'},
              expect(props + 'BookRed', 'position.y', BOARDS, tolerance=0.01),
              {'drag': {'from': {'at': world_to_screen(book_x, BOARDS + book_h / 2, cam_x, cam_y)},
                        'to': {'at': world_to_screen(table_x, table_top + 0.8, cam_x, cam_y)}}, 'seconds': 0.8},
              until(props + 'BookRed', 'position.y', None, 2, above=table_top + 0.3),
              until(props + 'BookRed', 'components.GravityObject.m_IsFalling', False, 3),
              expect(props + 'BookRed', 'position.y', table_top, tolerance=0.02),
              expect(props + 'BookRed', 'position.x', table_x, tolerance=0.6),
              {'wait': 0.5},
              expect(props + 'BookRed', 'position.y', table_top, tolerance=0.02)]

    _, car_sprite, _, car_x, _ = prop_spec(0, 'ToyCar')
    _, car_h = world_size('props/' + car_sprite)
    grab = world_to_screen(car_x, BOARDS + car_h / 2, cam_x, cam_y)
    throw_to = [grab[0] - 160, grab[1] + 30]
    released_x = car_x - 160 / PX_PER_UNIT
    car = props + 'ToyCar'
    steps += [{'log': 'throw the toy car to the left'},
              {'drag': {'from': {'at': grab}, 'to': {'at': throw_to}}, 'seconds': 0.12},
              until(car, 'position.x', None, 3, below=released_x - 0.5),
              until(car, 'components.InertableObject.m_DragPower', None, 6, above=-INERTABLE_STOP),
              until(car, 'position.y', BOARDS, 2, tolerance=0.01),
              {'wait': 1.0},
              expect(car, 'components.InertableObject.m_DragPower', None, above=-INERTABLE_STOP),
              expect(car, 'position.y', BOARDS, tolerance=0.01)]

    _, block_sprite, _, block_x, _ = prop_spec(0, 'Block')
    _, block_h = world_size('props/' + block_sprite)
    cabin_floor = CABIN_LIFT + CABIN_FLOOR_TOP * CABIN_SCALE
    steps += [{'log': 'to the elevator'}, SWIPE_LEFT, {'wait': 0.8}, SWIPE_LEFT, {'wait': 0.8}, SWIPE_LEFT,
              until(CAMERA, 'position.x', None, 3, above=11), {'wait': 1.0},
              {'log': 'a block into the cabin'},
              {'drag': {'from': {'object': props + 'Block', 'offset': [0, round(block_h / 2 * PX_PER_UNIT, 1)]},
                        'to': {'object': cabin, 'offset': [0, round((cabin_floor + 0.9 - CABIN_LIFT) * PX_PER_UNIT, 1)]}},
               'seconds': 0.8},
              until(cabin + '/Block', 'position.y', cabin_floor, 3, tolerance=0.03),
              expect(cabin + '/Block', 'position.x', SHAFT_X, tolerance=1.2),
              expect(cabin + '/Block', 'components.GravityObject.m_PFloor', 0),
              {'log': 'ride up to floor 1'}]
    steps += press(cabin + '/Button1')
    steps += [until(CONTROL, FLOOR_FIELD, 1, 2),
              until(cabin + '/Block', 'components.GravityObject.m_PFloor', 1, 2),
              until(cabin + '/Block', 'position.y', floor_y(1) + cabin_floor, 5, tolerance=0.03),
              until(CAMERA, 'position.y', camera_height(1), 5, tolerance=0.01),
              {'wait': 0.5}]
    return steps


def drag_prop(frm, to, seconds=0.8):
    """A drag between two screen points, or an end given as {'object': path, 'offset': [px, px]}."""
    def end(p):
        return p if isinstance(p, dict) else {'at': p}
    return {'drag': {'from': end(frm), 'to': end(to)}, 'seconds': seconds}


def scenario_carry():
    """Floor 0: a book put on the cafe tray rides along when the tray moves to the big table and comes
    off it again; another book put on the shop's belt is carried to the left with the belt's sound."""
    props = 'House/Floor0/Props/'
    tray, book = props + 'Tray', props + 'BookRed'
    held = tray + '/Holder/BookRed'
    cam_x, cam_y = -6, camera_height(0)
    steps = to_level_select()
    steps += enter_floor('Floor1', 0, False, 'level select: floor 0, left')

    _, book_sprite, _, book_x, _ = prop_spec(0, 'BookRed')
    _, book_h = world_size('props/' + book_sprite)
    _, tray_sprite, _, tray_x, tray_on = prop_spec(0, 'Tray')
    _, tray_h = world_size('props/' + tray_sprite)
    tray_y = top_of(0, *tray_on)
    held_y = tray_y + round(tray_h * 0.87, 3)   # the holder's carrying height
    table_x, table_top = FURNITURE[0][1][1], top_of(0, 1)
    steps += [{'log': 'a book onto the tray'},
              drag_prop(world_to_screen(book_x, BOARDS + book_h / 2, cam_x, cam_y),
                        world_to_screen(tray_x, tray_y + 0.4, cam_x, cam_y)),
              until(held, 'position.y', held_y, 3, tolerance=0.02),
              expect(held, 'position.x', tray_x, tolerance=0.8),
              {'wait': 0.3},
              {'log': 'the tray to the big table, book and all'},
              drag_prop(world_to_screen(tray_x + 0.6, tray_y + 0.05, cam_x, cam_y),
                        world_to_screen(table_x, table_top + 0.6, cam_x, cam_y)),
              until(tray, 'components.GravityObject.m_IsFalling', False, 3),
              until(tray, 'position.y', table_top, 3, tolerance=0.02),
              expect(tray, 'position.x', table_x, tolerance=0.8),
              expect(held, 'position.y', table_top + round(tray_h * 0.87, 3), tolerance=0.03),
              {'wait': 0.3},
              {'log': 'and the book off the tray, back to the floor'}]
    steps += [drag_prop({'object': held, 'offset': [0, round(book_h / 2 * PX_PER_UNIT, 1)]},
                        world_to_screen(-8.0, BOARDS + 0.8, cam_x, cam_y)),
              until('House/Floor0/BookRed', 'position.y', BOARDS, 3, tolerance=0.02),
              expect('House/Floor0/BookRed', 'position.x', -8.0, tolerance=0.6)]

    steps += tap(house_point('Home'), 'home, then floor 0 from the right')
    steps += [until('Menu', 'active', True, 3), {'wait': 0.5}]
    steps += enter_floor('Floor1a', 0, True, 'level select: floor 0, right')
    cam_x = 6
    _, blue_sprite, _, blue_x, blue_on = prop_spec(0, 'BookBlue')
    blue = props + 'BookBlue'
    w, surface = belt_size()
    belt_top = top_of(0, 5) + surface
    drop_x = BELT_X + w / 2 - 0.4
    # let go just above the belt, under the shop's lower wall shelf (which would take it otherwise)
    steps += [{'log': 'a book onto the belt'},
              drag_prop(world_to_screen(blue_x, top_of(0, *blue_on) + book_h / 2, cam_x, cam_y),
                        world_to_screen(drop_x, belt_top + 0.2 + book_h / 2 - PICK_LIFT, cam_x, cam_y)),
              until(blue, 'position.y', belt_top, 3, tolerance=0.02),
              until('House/Floor0/ConveyorBelt', 'components.TriggerDrag.m_Source', None, 1, notEquals=None),
              until(blue, 'position.x', None, 2, below=drop_x - 0.5),
              until('House/Floor0/ConveyorBelt', 'components.TriggerDrag.m_Source', None, 6, null=True),
              {'log': 'it stops at the end of the belt, still lying on it'},
              expect(blue, 'position.y', belt_top, tolerance=0.02),
              expect(blue, 'position.x', None, above=BELT_X - w / 2),
              {'wait': 0.5},
              expect(blue, 'position.y', belt_top, tolerance=0.02)]
    return steps


def scenario_bedroom():
    """Floor 2: the teddy lying on the bed sits up when carried to the floor boards and lies down again
    when put back on the bed."""
    teddy = 'House/Floor2/Props/Teddy'
    cam_y = camera_height(2)
    steps = to_level_select()
    steps += enter_floor('Floor3', 2, False, 'level select: floor 2, left')
    steps += [{'log': 'to the bed'}, SWIPE_RIGHT, until(CAMERA, 'position.x', None, 3, below=-9), {'wait': 1.0}]
    _, _, _, teddy_x, _ = prop_spec(2, 'Teddy')
    bed_x, bed_top = FURNITURE[2][0][1], top_of(2, 0)
    steps += [expect(teddy, 'rotation.z', 90, tolerance=0.5),
              {'log': 'the teddy onto the floor boards: it sits up'},
              {'drag': {'from': {'object': teddy, 'offset': [-30, 20]}, 'to': {'object': CAMERA, 'offset': [150, -240]}},
               'seconds': 0.8},
              until(teddy, 'components.AngleDependingOnGround.m_IsFalling', False, 3),
              until(teddy, 'rotation.z', 0, 1, tolerance=0.5),
              expect(teddy, 'position.y', floor_y(2) + BOARDS, tolerance=0.02),
              {'wait': 0.3},
              {'log': 'back onto the bed: it lies down'},
              {'drag': {'from': {'object': teddy, 'offset': [0, 40]}, 'to': {'object': CAMERA, 'offset': [0, 0]}},
               'seconds': 0.8},
              until(teddy, 'components.AngleDependingOnGround.m_IsFalling', False, 3),
              until(teddy, 'rotation.z', 90, 1, tolerance=0.5)]
    return steps


def from_prop(path, sprite_name, share=0.5):
    """A drag's start on a prop standing on its bottom edge, `share` of its height up."""
    _, h = world_size('props/' + sprite_name)
    return {'object': path, 'offset': [0, round(h * share * PX_PER_UNIT, 1)]}


def rests_on(path, y, x=None, seconds=3):
    """Waits for the prop to land, then checks it lies at height y (and near x) and stays there."""
    steps = [until(path, 'components.GravityObject.m_IsFalling', False, seconds),
             expect(path, 'position.y', y, tolerance=0.02)]
    if x is not None:
        steps.append(expect(path, 'position.x', x, tolerance=0.6))
    return steps + [{'wait': 1.0}, expect(path, 'position.y', y, tolerance=0.02)]


def scenario_places():
    """Where things rest and what a tap shows: wall shelves hold what is put on them (and the belt does not
    push it off the shop's lower one), the tray takes a book let go a little above it, the floor-3 teddy
    sits upright on the boards, and the bell and the duck wobble back exactly to rest; a swipe that starts
    on the duck moves the view."""
    steps = to_level_select()

    # floor 0 from the right: the shop
    steps += enter_floor('Floor1a', 0, True, 'level select: floor 0, right')
    cam_x, cam_y = 6, camera_height(0)
    props = 'House/Floor0/Props/'
    x0, shelf_top, shelf_w = wall_board_top(0, 'ShopShelfLow')
    vase_x = x0 + shelf_w * 0.2
    steps += [{'log': 'the vase onto the shop\'s lower wall shelf: it stays, the belt under it does not push it'},
              drag_prop(from_prop(props + 'Vase', 'vase'), world_to_screen(vase_x, shelf_top + 0.9, cam_x, cam_y))]
    steps += rests_on(props + 'Vase', shelf_top, vase_x)
    steps += [{'wait': 1.0}, expect(props + 'Vase', 'position.x', vase_x, tolerance=0.6),
              expect('House/Floor0/ConveyorBelt', 'components.TriggerDrag.m_DraggingObjects', [])]
    bell = props + 'Bell'
    steps += [{'log': 'the bell wobbles when tapped and comes back to rest'}]
    steps += press(bell, 2)
    steps += [{'frames': 6}, expect(bell, 'scale.x', None, notEquals=1),
              {'wait': 1.0}, expect(bell, 'scale.x', 1, tolerance=1e-6), expect(bell, 'scale.y', 1, tolerance=1e-6)]
    steps += tap(house_point('Home'), 'home')
    steps += [until('Menu', 'active', True, 3), {'wait': 0.5}]

    # floor 0 from the left: the cafe tray
    steps += enter_floor('Floor1', 0, False, 'level select: floor 0, left')
    cam_x = -6
    _, tray_sprite, _, tray_x, tray_on = prop_spec(0, 'Tray')
    _, tray_h = world_size('props/' + tray_sprite)
    surface = top_of(0, *tray_on) + round(tray_h * 0.87, 3)
    # held by its middle: let go, the book's bottom is three quarters of a unit over the tray
    _, book_h = world_size('props/book_red')
    steps += [{'log': 'a book let go a little above the tray is taken'},
              drag_prop(from_prop(props + 'BookRed', 'book_red'),
                        world_to_screen(tray_x + 0.3, surface + 0.75 + book_h / 2 - PICK_LIFT, cam_x, cam_y)),
              until(props + 'Tray/Holder/BookRed', 'position.y', surface, 3, tolerance=0.02, mayBeMissing=True)]
    steps += tap(house_point('Home'), 'home')
    steps += [until('Menu', 'active', True, 3), {'wait': 0.5}]

    # floor 2 from the right: the bathroom shelf and the duck
    steps += enter_floor('Floor3a', 2, True, 'level select: floor 2, right')
    cam_x, cam_y = 6, camera_height(2)
    props = 'House/Floor2/Props/'
    x0, shelf_top, shelf_w = wall_board_top(2, 'BathroomShelf')
    plant_x = x0 + shelf_w / 2
    steps += [{'log': 'the plant onto the bathroom shelf'},
              drag_prop(from_prop(props + 'PotPlant', 'pot_plant'),
                        world_to_screen(plant_x, floor_y(2) + shelf_top + 1.0, cam_x, cam_y))]
    steps += rests_on(props + 'PotPlant', floor_y(2) + shelf_top, plant_x)
    duck = props + 'SqueakyDuck'
    steps += [{'log': 'a swipe that starts on the duck moves the view, and the duck wobbles'},
              {'drag': {'from': {'object': duck, 'offset': [0, 25]}, 'to': {'object': duck, 'offset': [-500, 25]}},
               'seconds': 0.5},
              expect(CAMERA, 'position.x', None, above=7),
              {'wait': 1.0}, expect(duck, 'scale.x', 1, tolerance=1e-6), expect(duck, 'scale.y', 1, tolerance=1e-6)]
    steps += tap(house_point('Home'), 'home')
    steps += [until('Menu', 'active', True, 3), {'wait': 0.5}]

    # floor 2 from the left: the bedroom shelf
    steps += enter_floor('Floor3', 2, False, 'level select: floor 2, left')
    cam_x = -6
    x0, shelf_top, shelf_w = wall_board_top(2, 'BedroomShelf')
    block_x = x0 + shelf_w * 0.7
    steps += [{'log': 'the block onto the bedroom shelf'},
              drag_prop(from_prop(props + 'Block', 'block_red'), world_to_screen(block_x, floor_y(2) + shelf_top + 0.8, cam_x, cam_y))]
    steps += rests_on(props + 'Block', floor_y(2) + shelf_top, block_x)
    steps += tap(house_point('Home'), 'home')
    steps += [until('Menu', 'active', True, 3), {'wait': 0.5}]

    # floor 3 from the left: the teddy
    steps += enter_floor('Floor4', 3, False, 'level select: floor 3, left')
    cam_x, cam_y = -6, camera_height(3)
    teddy = 'House/Floor3/Props/Teddy'
    steps += [{'log': 'the teddy from the shelf onto the boards: it sits upright'},
              drag_prop(from_prop(teddy, 'teddy'), world_to_screen(-3.8, floor_y(3) + BOARDS + 1.2, cam_x, cam_y)),
              until(teddy, 'components.AngleDependingOnGround.m_IsFalling', False, 3),
              expect(teddy, 'position.y', floor_y(3) + BOARDS, tolerance=0.02),
              {'wait': 1.0}, expect(teddy, 'rotation.z', 0, tolerance=0.5)]
    return steps


def screenshot_script():
    shots = 'docs/screenshots/'
    steps = [{'wait': 8.2}, {'screenshot': shots + 'title.png'}]  # a car is on its way by then
    steps += tap(menu_point('Play'))
    steps += [until('Menu/GUI/Levels', 'activeInHierarchy', True, 3), {'wait': 1.0},
              {'screenshot': shots + 'level_select.png'}]
    for f in range(FLOORS):
        right = f in (0, 1)
        entry = 'Floor%d%s' % (f + 1, 'a' if right else '')
        steps += tap(menu_point(entry))
        steps += [until('House', HOUSE_SHOWN, True, 3), {'wait': 1.0},
                  {'screenshot': shots + 'floor%d.png' % f}]
        steps += icecream.screenshot_steps(THIS, f, shots)
        if f == 0:
            # the elevator end of the floor, and the kitchen end with a cupboard open
            steps += [SWIPE_LEFT, {'wait': 1.5}, {'screenshot': shots + 'floor0_elevator.png'},
                      SWIPE_RIGHT, {'wait': 0.5}, SWIPE_RIGHT, {'wait': 0.5}, SWIPE_RIGHT, {'wait': 1.5},
                      {'touch': 'down', 'object': 'House/Floor0/CupboardRight', 'offset': [-40, 40]}, {'frames': 2},
                      {'touch': 'up'}, {'wait': 1.0}, {'screenshot': shots + 'floor0_kitchen.png'}]
        if f == 1:   # the band's stage, then the living room's sofa with its teddy lying on it
            steps += [SWIPE_RIGHT, {'wait': 1.5}, {'screenshot': shots + 'floor1_stage.png'},
                      SWIPE_RIGHT, {'wait': 1.5}, {'screenshot': shots + 'floor1_sofa.png'}]
        if f == 2:   # the bedroom, then the bathroom with the beard shelves, then the salon
            steps += [SWIPE_RIGHT, {'wait': 1.5}, {'screenshot': shots + 'floor2_bed.png'},
                      SWIPE_LEFT, {'wait': 0.5}, SWIPE_LEFT, {'wait': 1.5},
                      {'screenshot': shots + 'floor2_bathroom.png'},
                      SWIPE_LEFT, {'wait': 1.5}, {'screenshot': shots + 'floor2_salon.png'}]
        steps += supplies.screenshot_steps(THIS, f, shots)
        steps += switches.screenshot_steps(THIS, f, shots)
        steps += gifts.screenshot_steps(THIS, f, shots) + laundry.screenshot_steps(THIS, f, shots)
        steps += cafe.screenshot_steps(THIS, f, shots)
        steps += tap(house_point('Home'))
        steps += [until('Menu', 'active', True, 3), {'wait': 0.8}]
    # floor 0 from the left: the props by the cafe tables
    steps += tap(menu_point('Floor1'))
    steps += [until('House', HOUSE_SHOWN, True, 3), {'wait': 1.0}, {'screenshot': shots + 'floor0_left.png'}]
    steps += tap(house_point('Home'))
    steps += [until('Menu', 'active', True, 3), {'wait': 0.8}]
    steps += strip_scene.screenshot_steps(THIS, shots)
    steps += dressup.screenshot_steps(THIS, shots)
    steps += dressup.family_steps(THIS, shots)
    steps += [{'screenshot': shots + 'menu_reload.png'}]
    steps += grownups.screenshot_steps(sys.modules[__name__], shots + 'grown_ups.png')
    if 'SideBanner' in REGISTERED:
        steps += adpanels.screenshot_steps(THIS, shots)
    if 'MoreAppsIOS' in REGISTERED:
        steps += moreapps.screenshot_steps(THIS, shots + 'more_apps.png')
    return {'steps': steps}


# ---------------------------------------------------------------- output

def same_named_siblings(doc):
    """Paths of objects with two children of one name: a path reference ("House/Floor0/Props/Potato")
    finds only the first of them, so the other's wiring silently points at the wrong object."""
    found = []

    def walk(o, path):
        names = [c['name'] for c in o.get('children', []) if 'name' in c]
        found.extend('%s/%s' % (path, n) for n in sorted(set(names)) if names.count(n) > 1)
        for c in o.get('children', []):
            if 'name' in c:
                walk(c, path + '/' + c['name'] if path else c['name'])
    for root in doc.get('objects', []) if isinstance(doc, dict) else []:
        if 'name' in root:
            walk(root, root['name'])
    return found


def write(rel, doc):
    twins = same_named_siblings(doc)
    if twins:
        sys.exit('build_scenes.py: %s has two objects of one name at %s; rename one' % (rel, ', '.join(twins)))
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        json.dump(doc, f, ensure_ascii=False, indent=1)
        f.write('\n')
    print('wrote', rel)


def main():
    missing = [t for _, t in LATER_SERVICES if t not in REGISTERED]
    if missing:
        print('not in the house yet (no such component): ' + ', '.join(missing))
    here = sys.modules[__name__]
    write('assets/scenes/Consent.json', consent.consent_scene(here))
    write('assets/prefabs/PrivacyPanel.json', consent.privacy_panel(here))
    write('assets/scenes/Loader.json', loader_scene())
    write('assets/scenes/Game.json', game_scene())
    icecream.write_animations(ROOT)
    header = 'Generated by tools/scene/build_scenes.py from the scene layout; screen %dx%d.' % (SCREEN_W, SCREEN_H)
    for name, fn in (('menu_tour', scenario_tour), ('menu_back', scenario_back), ('menu_floors', scenario_floors),
                     ('house_elevator', scenario_house), ('house_props', scenario_props),
                     ('house_carry', scenario_carry), ('house_bedroom', scenario_bedroom),
                     ('house_places', scenario_places)) + strip_scene.scenarios(THIS):
        write('tests/scenarios/%s.json' % name, {'about': header + ' ' + (fn.__doc__ or '').strip(), 'steps': fn()})
    for name, fn in mounts.scenarios(THIS):
        write('tests/scenarios/%s.json' % name, {'about': header + ' ' + (fn.__doc__ or '').strip(), 'steps': fn(THIS)})
    gifts.write_animations(THIS)
    laundry.write_animations(THIS)
    # every family's scenarios that run under ctest: one module a line
    scenario_modules = [
        voices,
        dressup,
        supplies,
        photo,
        switches,
        liquids,
        stations,
        gifts,
        laundry,
        cafe,
        kitchen,
        shop,
        salon,
    ]
    cafe.write_animations(ROOT)
    for name, fn in [entry for module in scenario_modules for entry in module.SCENARIOS]:
        write('tests/scenarios/%s.json' % name, {'about': header + ' ' + (fn.__doc__ or '').strip(), 'steps': fn(THIS)})
    # The ice cream waits in tests/data/scripts until the dolls' mouths take food.
    for name, fn in icecream.SCENARIOS:
        folder = 'tests/scenarios' if icecream.scenario_ready(ROOT) else 'tests/data/scripts'
        write('%s/%s.json' % (folder, name), {'about': header + ' ' + (fn.__doc__ or '').strip(), 'steps': fn(THIS)})
    for name, script in consent.scenarios(here):
        write('tests/scenarios/%s.json' % name, script)
    me = sys.modules[__name__]
    write('tests/scenarios/grownups_page.json',
          {'about': header + ' ' + grownups.scenario_page.__doc__.strip(), 'steps': grownups.scenario_page(me)})
    write('tests/data/scripts/grownups_subscribe.json',
          {'about': header + ' ' + grownups.scenario_subscribe.__doc__.strip(), 'steps': grownups.scenario_subscribe(me)})
    grownups.write_texts(ROOT)
    stations.write_assets(ROOT, THIS)
    salon.write_assets(ROOT, THIS)
    if 'MoreAppsIOS' in REGISTERED:
        moreapps.write_seed(ROOT)
        write('tests/scenarios/more_apps_page.json',
              {'about': header + ' ' + moreapps.scenario_page.__doc__.strip(), 'steps': moreapps.scenario_page(me)})
    write('tools/scene/screenshots.json', screenshot_script())
    # the README's printed photo: the photo scenario with a look at the corner at the end
    write('tools/scene/photo_shot.json', {'about': header + ' The photo corner after a photo of two dolls.',
                                          'steps': photo.scenario_photo_of_two_dolls(THIS) + photo.shot_steps(THIS)})
    if 'ShowAdBanner' in REGISTERED:
        write('tests/scenarios/billboard_opens_the_banner.json',
              {'about': header + ' ' + adpanels.scenario_billboard.__doc__.strip(), 'steps': adpanels.scenario_billboard(THIS)})
    if 'XmasEvent' in REGISTERED:
        write('tools/scene/seasonal_gifts.json', {'about': header + ' ' + seasonal.scenario_gifts.__doc__.strip(),
                                                  'steps': seasonal.scenario_gifts(B)})


if __name__ == '__main__':
    main()
