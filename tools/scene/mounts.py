"""The things that go on a doll, where a child finds them: a party hat and round glasses on the hat
shelf above floor 2's wardrobe rail (in the gaps between the hats painted there), and a pair of red
shoes on the boards under it. Called by build_scenes.py for each floor's props.

Mounted poses are in the local units of the zone they go on. The dolls stand at scale 3.92 in the
house, so a mount keeps its size on a doll with a scale of 1 / 3.92, and a local offset of d rig units
is d * 3.92 world units. Art is 100 px per world unit (the shoe is drawn at the dolls' density)."""

DOLL_SCALE = 3.92
ON_DOLL = round(1 / DOLL_SCALE, 4)
# mount types and expressions as the game numbers them
HAT, GLASSES, SHOES = 0, 1, 3
SMILE, WOW = 1, 5
# sounds: ClothesPick, DropClothes, WearClothes
PICK, DROP = 76, 6
IN_FRONT = -0.05             # rig units in front of the zone it sits on
# Objects on this layer keep it through a doll's drag (the doll puts its own parts on 21 and back on 14).
KEEP_LAYER = 22
MIN_TOUCH = 0.45             # world units: the least height of a touch box, for small fingers

FLOOR = 2
SHELF = 'HatShelf'
# x on the shelf: the gaps beside the painted hats (x -5.0..-4.2 and -3.6..-2.8); the shoes stand below,
# left of the rail (x -5.4..-2.2) so that its feet do not hide them
PLACES = {'PartyHat': -3.9, 'Glasses': -5.28, 'RedShoes': -6.0}


def _box(b, w, h, mid):
    return b.comp('BoxCollider2D', m_Size=[round(w, 3), round(h, 3)], m_Offset=[0, round(mid, 4)])


def _common(b, kind, **fields):
    return b.comp(kind, m_PickSound=PICK, m_DropSound=DROP, m_Mask=b.GROUND_MASK, **fields)


def party_hat(b, x, y):
    w, h = b.world_size('mounts/party_hat')
    return b.obj('PartyHat', [
        b.comp('SpriteRenderer', m_Sprite='mounts/party_hat'),
        _box(b, w * 0.8, h * 0.9, h / 2),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(w * 0.8, 3)),
        # its brim on the crown: the family's heads end 0.19..0.23 rig units above the neck joint
        _common(b, 'MountRefactor', m_Type=HAT, m_Emotion=SMILE, m_Position=[0, 0.19, IN_FRONT],
                m_Scale=[ON_DOLL, ON_DOLL, 1]),
    ], position=(x, y, 0), layer=KEEP_LAYER)


def glasses(b, x, y):
    w, h = b.world_size('mounts/glasses')
    return b.obj('Glasses', [
        b.comp('SpriteRenderer', m_Sprite='mounts/glasses'),
        _box(b, w, max(h, MIN_TOUCH), 0),
        b.comp('ObjectBottom', m_Center=[0, round(-h / 2, 4), 0], m_Width=round(w * 0.8, 3)),
        _common(b, 'GlassesMount', m_Type=GLASSES, m_Emotion=WOW, m_Position=[0, 0, IN_FRONT],
                m_Scale=[ON_DOLL, ON_DOLL, 1]),
    ], position=(x, y + h / 2, 0), layer=KEEP_LAYER)


def red_shoes(b, x, y):
    sw, sh = b.world_size('mounts/shoe')
    sw, sh = sw * DOLL_SCALE, sh * DOLL_SCALE    # each shoe stands at the dolls' scale
    gap = sw * 0.55
    shoe = lambda side, dx: b.obj(side, [b.comp('SpriteRenderer', m_Sprite='mounts/shoe', m_FlipX=side == 'Left')],
                                  position=(dx, 0, 0), scale=[DOLL_SCALE, DOLL_SCALE, 1], layer=KEEP_LAYER)
    return b.obj('RedShoes', [
        _box(b, 2 * gap + sw * 0.9, max(sh, MIN_TOUCH), max(sh, MIN_TOUCH) / 2),
        b.comp('ObjectBottom', m_Center=[0, 0, 0], m_Width=round(2 * gap, 3)),
        _common(b, 'ShoeMount', m_Type=SHOES, m_Emotion=SMILE, m_Scale=[ON_DOLL, ON_DOLL, 1],
                m_LeftMountPosition=[0, 0, IN_FRONT], m_RightMountPosition=[0, 0, IN_FRONT]),
    ], [shoe('Left', -gap), shoe('Right', gap)], position=(x, y, 0), layer=KEEP_LAYER)


def floor_mounts(f, b):
    """The mounts resting on floor f, as prop objects (b: the scene builder module)."""
    if f != FLOOR:
        return []
    _, shelf, _ = b.wall_board_top(f, SHELF)
    return [party_hat(b, PLACES['PartyHat'], shelf), glasses(b, PLACES['Glasses'], shelf),
            red_shoes(b, PLACES['RedShoes'], b.BOARDS)]
