"""The photo corner of the play room (floor 3): the roller backdrop in its frame (the furniture picture
"photo_backdrop" at x 1.4), the camera on its tripod looking at it, and the corner's own camera that
films the backdrop when a photo is taken. Called by build_scenes.py for floor 3's props and for the
house GUI (the white flash); the scenario takes a photo of two dolls.

The backdrop's five pictures hang from the roller under the frame's top bar (their pivot is the top
edge, so rolling up is a scale about it); the bottom bar rides up with the roll and down with the next
picture. The corner's camera stays off: the photo camera draws it once, when the photo is printed.
Art is 100 px per world unit."""

import strip_scene

FLOOR = 3
BACKDROP_X = 1.4                 # the frame's centre (FURNITURE of floor 3)
FRAME_H = 3.62                   # the frame picture's height
ROLLER_BELOW_TOP = 0.24          # the panel starts under the frame's top bar
CORNER_Z = 9.6                   # in front of the furniture (10), behind everything that moves
PICTURE_Z = 0.2                  # the pictures behind the bottom bar (which rides at +0.15)
BAR_DOWN = [0, -2.68, 0.15]
ROLL_SECONDS, BAR_SECONDS = 0.45, 0.6    # a picture's roll is not slower than the bar's
CAMERA_X = 5.5                   # the tripod, between the backdrop and the gift alcove
BODY_Y = 1.91                    # the camera body's centre above the boards
PRINT_Y = -0.95                  # a printed photo hangs under the body's slot
FILM = dict(x=BACKDROP_X, y=2.4, size=1.85)   # the corner camera: the backdrop and who stands before it
BOB_SECONDS = 0.45
# The corner camera sees from in front of everything (the depth rule puts what moves before the camera's
# plane, as for the main camera) back to the floor's wall (z 20, 30 behind it); the outer frame and the
# sky behind the wall are never seen there and cost most of a photo's drawing.
FILM_FAR = 35.0
PAPER_SOUNDS = dict(m_PickSound=16, m_DropSound=17)   # PickPlastic, DropPlastic
MAX_PHOTOS = 6

CORNER = 'House/Floor3/PhotoCorner'
CAMERA = CORNER + '/PhotoCamera'
BACKDROP = CORNER + '/PhotoBackground'

# there and back again: the tweens' curve, so the body bobs and comes to rest where it was
THERE_AND_BACK = {'keys': [{'time': 0, 'value': 0, 'inTangent': 0, 'outTangent': 4},
                           {'time': 0.35, 'value': 1, 'inTangent': 0, 'outTangent': 0},
                           {'time': 1, 'value': 0, 'inTangent': -1.5, 'outTangent': 0}]}


def backdrop(b):
    top = b.STAND + FRAME_H - ROLLER_BELOW_TOP
    pictures = []
    for i in range(1, 6):
        pictures.append(b.obj('Photo%d' % i, [
            b.comp('SpriteRenderer', m_Sprite='photo/backdrop%d' % i),
            b.comp('TweenScale', enabled=False, duration=ROLL_SECONDS, method=3,
                   **{'from': [1, 1, 1], 'to': [1, 0, 1]}),
        ], position=(0, 0, PICTURE_Z), active=i == 1))
    w, h = b.world_size('photo/backdrop1')
    return b.obj('PhotoBackground', [
        b.comp('BoxCollider2D', m_Size=[round(w, 3), round(h, 3)], m_Offset=[0, round(-h / 2, 3)]),
        b.comp('PhotoBackground', m_CanOrder=False),
    ], [
        b.obj('Photos', children=pictures),
        b.obj('PhotoBackgroundBottom', [
            b.comp('SpriteRenderer', m_Sprite='photo/backdrop_bar'),
            b.comp('TweenLocalPosition', enabled=False, duration=BAR_SECONDS, method=3,
                   **{'from': BAR_DOWN, 'to': BAR_DOWN}),
        ], position=tuple(BAR_DOWN)),
    ], position=(BACKDROP_X, top, CORNER_Z))


def print_template(b):
    w, h = b.world_size('photo/print')
    return b.obj('PhotoReference', [
        b.comp('SpriteRenderer', m_Sprite='photo/print'),
        b.comp('BoxCollider2D', m_Size=[round(w, 3), round(h, 3)]),
        b.comp('ObjectBottom', m_Center=[0, round(-h / 2, 3), 0], m_Width=round(w * 0.8, 3)),
        b.comp('GravityObject', m_UseGravity=False, m_CanOrder=False, m_Mask=b.GROUND_MASK, **PAPER_SOUNDS),
    ], [
        # the picture's place on the card: the game puts the photo's own picture here
        b.obj('Photo', [b.comp('SpriteRenderer', m_Sprite='photo/print_blank')], position=(-0.01, 0.095, -0.001)),
    ], position=(0, BODY_Y + PRINT_Y, -0.05), active=False)


def sparkle(b):
    return b.obj('Particle System', [b.comp('ParticleSystem', m_SortingOrder=60, **{
        'main': {'duration': 1.0, 'looping': True, 'playOnAwake': True, 'startLifetime': {'min': 0.3, 'max': 0.7},
                 'startSpeed': {'min': 0.6, 'max': 1.2}, 'startSize': {'min': 0.06, 'max': 0.12},
                 'startColor': {'color': '#fff6c8'}, 'maxParticles': 40, 'randomSeed': 11},
        'emission': {'enabled': True, 'rateOverTime': 45},
        'shape': {'kind': 2, 'radius': 0.05, 'angle': 70, 'direction': [0, 1, 0]},
        'rendering': {'sprite': 'mounts/sparkle'}})], position=(0.17, BODY_Y + 0.36, -0.1), active=False)


def photo_camera(b):
    bw, bh = b.world_size('photo/camera_body')
    body = b.obj('Camera2', [
        b.comp('SpriteRenderer', m_Sprite='photo/camera_body'),
        b.comp('TweenLocalPosition', enabled=False, duration=BOB_SECONDS, animationCurve=THERE_AND_BACK,
               **{'from': [0, BODY_Y, 0], 'to': [0.12, BODY_Y, 0]}),
        b.comp('TweenScale', enabled=False, duration=BOB_SECONDS, animationCurve=THERE_AND_BACK,
               **{'from': [1, 1, 1], 'to': [1.1, 0.9, 1]}),
    ], position=(0, BODY_Y, 0))
    return b.obj('PhotoCamera', [
        b.comp('BoxCollider2D', m_Size=[round(bw, 3), round(bh, 3)], m_Offset=[0, BODY_Y]),
        b.comp('PhotoCamera', m_CanOrder=False, m_FilmCamera=CORNER + '/FilmCamera#Camera',
               m_MaxPhotos=MAX_PHOTOS),
    ], [
        b.obj('Stand', [b.comp('SpriteRenderer', m_Sprite='photo/camera_stand')], position=(0, 0, 0.05)),
        body,
        print_template(b),
        sparkle(b),
    ], position=(CAMERA_X, b.BOARDS, CORNER_Z - 0.3))


def film_camera(b):
    return b.obj('FilmCamera', [
        b.comp('Camera', enabled=False, m_OrthographicSize=FILM['size'], m_TargetTexture='photo_corner',
               m_BackgroundColor=[0.96, 0.93, 0.88, 1], m_Depth=-5,
               m_NearClipPlane=-50.0, m_FarClipPlane=FILM_FAR),
    ], position=(FILM['x'], FILM['y'], b.CAMERA_Z))


def floor_photo(f, b):
    """The photo corner on floor 3 (b: the scene builder module)."""
    if f != FLOOR:
        return []
    return [b.obj('PhotoCorner', children=[backdrop(b), photo_camera(b), film_camera(b)])]


def blitz(b):
    """The white flash over the whole screen, for the house GUI."""
    return b.ui('Blitz', b.stretch(), [b.comp('BlitzEffect')], [
        b.ui('White', b.stretch(), [
            b.image(None, [1, 1, 1, 0], raycast=False),
            b.comp('TweenTextColor', enabled=False, duration=0.5, method=2,
                   **{'from': [1, 1, 1, 0.9], 'to': [1, 1, 1, 0]}),
        ], active=False),
    ])


# ---------------------------------------------------------------- the scenario

def scenario_photo_of_two_dolls(b):
    """Floor 3 from the right: two dolls come out of the strip and stand before the backdrop; a tap on
    the camera prints a photo of them with the flash; the backdrop rolls on to its next picture."""
    steps = b.to_level_select()
    steps += b.enter_floor('Floor4a', FLOOR, True, 'level select: floor 3, right')
    cam_y = b.camera_height(FLOOR) - 2
    spots = [BACKDROP_X - 0.9, BACKDROP_X + 0.9]
    for i, x in enumerate(spots):
        name = strip_scene.STRIP_DOLLS[i]
        drop = b.world_to_screen(x, b.floor_y(FLOOR) + b.BOARDS + 1.6, 6, cam_y)
        landed = 'House/Floor3/' + name
        steps += strip_scene.open_strip(b) + [
            {'log': 'bring %s out of the strip, before the backdrop' % name},
            {'drag': {'from': {'at': strip_scene.strip_screen(b, 0)}, 'to': {'at': drop}}, 'seconds': 0.8},
            b.until(landed, 'components.Character.m_InGUI', False, 2, mayBeMissing=True),
            b.until(landed, 'components.Character.m_IsFalling', False, 3),
            {'wait': 1.0}]
    steps += [b.until(strip_scene.PANEL, 'components.CharSelectionRefactor.m_Opened', False, 12),
              {'wait': 0.8}]
    cam_point = b.world_to_screen(CAMERA_X, b.floor_y(FLOOR) + b.BOARDS + BODY_Y, 6, b.camera_height(FLOOR))
    steps += b.tap(cam_point, 'tap the camera') + [
        b.until(CAMERA, 'components.PhotoCamera.m_Photos.length', 1, 2),
        b.expect('House/App/GUI/Blitz/White', 'active', True),
        {'expectSound': {'clip': 'PhotoBlitz', 'count': 1}}]
    back_point = b.world_to_screen(BACKDROP_X, b.floor_y(FLOOR) + b.STAND + 3.0, 6, b.camera_height(FLOOR))
    steps += b.tap(back_point, 'tap the backdrop: the next picture') + [
        b.until(BACKDROP, 'components.PhotoBackground.m_Index', 1, 1),
        b.until(BACKDROP, 'components.PhotoBackground.m_CanTween', True, 3),
        b.expect(BACKDROP + '/Photos/Photo2', 'active', True),
        b.expect(BACKDROP + '/Photos/Photo1', 'active', False),
        {'expectLog': {'contains': 'PhotoCamera', 'count': 0}}]
    return steps


SCENARIOS = [('photo_of_two_dolls', scenario_photo_of_two_dolls)]


def shot_steps(b):
    """After the scenario: the photo taken out of the camera and held up before it, then the shot."""
    cam = b.camera_height(FLOOR)
    at = b.world_to_screen(CAMERA_X, b.floor_y(FLOOR) + b.BOARDS + BODY_Y + PRINT_Y, 6, cam)
    up = b.world_to_screen(CAMERA_X - 1.2, b.floor_y(FLOOR) + b.BOARDS + 2.6, 6, cam)
    return [{'drag': {'from': {'at': at}, 'to': {'at': up}}, 'seconds': 0.6, 'hold': True},
            {'wait': 0.3}, {'screenshot': 'docs/screenshots/photo_corner.png'}, {'touch': 'up'}]
