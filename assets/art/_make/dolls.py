"""Writes the eight dolls' art under assets/art/characters and their block of sprites.json.

    python3 assets/art/_make/dolls.py

The doll entries stay together at the end of the manifest; other entries are kept as they are."""
import json, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lib
import doll_family, doll_faces, doll_hair, doll_bodies
from doll_family import FAMILY


def logos():
    """Little chest badges that some clothes may show."""
    from lib import poly, star, path, heart, circle, YELLOW, RED, WHITE, PURPLE
    doll_family.part('logo_star', (-9, -9, 9, 9), [poly(star(0, 0.5, 9, 4), YELLOW, True, 2.5)])
    doll_family.part('logo_heart', (-9, -9, 9, 9), [path(heart(0, 0, 8), RED, True, 2.5)])
    doll_family.part('logo_flower', (-9, -9, 9, 9), [circle(4 * dx, 4 * dy, 3.6, WHITE, True, 2)
                                                        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))]
                     + [circle(0, 0, 3, PURPLE, True, 2)])
    doll_family.part('logo_moon', (-9, -9, 9, 9), [path('M4 -8 A8.5 8.5 0 1 0 4 8 A6.5 6.5 0 1 1 4 -8 Z', lib.BLUE, True, 2.5)])


def pictures():
    """Every doll's sprite names by slot, plus the shared eyes, mouths and hair styles."""
    shared = {'eyes': doll_faces.eyes(), 'mouths': doll_faces.mouth_pictures(),
              'hair': doll_hair.write_styles(doll_family.part)}
    logos()
    import clothes   # the wardrobe's pictures share the family's block of the manifest
    clothes.pictures()
    dolls = {}
    for d in FAMILY:
        p = doll_bodies.body(d)
        p['head'] = doll_faces.head(d)
        dolls[d['name']] = p
    return shared, dolls


def write_manifest():
    path = os.path.join(lib.ART, 'sprites.json')
    with open(path, encoding='utf-8') as f:
        old = json.load(f)
    kept = [(k, v) for k, v in old.items() if not k.startswith('characters/')]
    ours = sorted(doll_family.MANIFEST.items())
    with open(path, 'w', encoding='utf-8') as f:
        f.write('{\n' + ',\n'.join('  %s: %s' % (json.dumps(k), json.dumps(v)) for k, v in kept + ours) + '\n}\n')


if __name__ == '__main__':
    pictures()
    write_manifest()
