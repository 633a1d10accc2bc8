"""Regenerates every SVG under assets/art and the sprite manifest sprites.json."""
import json, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lib
import furniture, props, house, others, dolls, consent, grownups, gifts, strip, mounts, adpanels, promo, supplies, photo, switches
import liquids
import icecream
import stations
import giftmachine, laundry
import shop
import cafe
import kitchen
import holders, clothes
import salon

furniture.write_all()
props.write_all()
house.write_floors(); house.shaft_svg(); house.thumbs()
others.elevator(); others.gui(); others.gate(); others.rate()
others.car('car_red', lib.RED, 'heart'); others.car('car_blue', lib.BLUE, 'rack'); others.car('car_yellow', lib.YELLOW, 'stripe')
others.wheel(); others.play_button(); others.grownups(); others.moreapps(); others.back_arrows(); others.level_entry(); others.badge(); others.logo()
others.title_background(); others.sky(); others.exterior()
consent.write_all()
grownups.write_all()
gifts.write_all()
strip.write_all()
mounts.write_all()
adpanels.write_all()
promo.write_all()
supplies.write_all()
photo.write_all()
shop.write_all()
switches.write_all()
icecream.write_all()
liquids.write_all()
stations.write_all()
giftmachine.write_all(); laundry.write_all()
cafe.write_all()
kitchen.write_all()
holders.write_all()
clothes.garments()
salon.write_all()

bottom = {}
for n in range(4):
    bottom['house/floor%d_back' % n] = [0.5, 0.0]
for n in furniture.F:
    bottom['furniture/' + n] = [0.5, 0.0]
for n in sorted(props.GROUND):
    bottom['props/' + n] = [0.5, 0.0]
bottom['elevator/cabin'] = [0.5, 0.0]
consent.write_all()
grownups.write_all()
gifts.write_all()
bottom['elevator/shaft'] = [0.5, 0.0]
manifest = {k: {'pivot': v} for k, v in sorted(bottom.items())}
# the outer frame is drawn at 50 px per unit; its pivot is world (0, 0): floor 0's bottom edge, centred
manifest['house/exterior'] = {'pivot': [0.5, round(80 / 1840.0, 6)], 'ppu': 100}
# big flat pictures bake at 1x: at 2x they cost a phone ~270 MB and look no sharper in the house
for name in ['house/exterior', 'house/sky', 'title/background'] + ['house/floor%d_back' % n for n in range(4)]:
    manifest.setdefault(name, {})['bake'] = 1
manifest.update(mounts.MANIFEST)
manifest.update(adpanels.MANIFEST)
manifest.update(supplies.MANIFEST)
manifest.update(photo.MANIFEST)
manifest.update(shop.MANIFEST)
manifest.update(switches.MANIFEST)
manifest.update(icecream.MANIFEST)
manifest.update(liquids.MANIFEST)
manifest.update(stations.MANIFEST)
manifest.update(giftmachine.MANIFEST); manifest.update(laundry.MANIFEST)
manifest.update(cafe.MANIFEST)
manifest.update(kitchen.MANIFEST)
manifest.update(holders.MANIFEST)
manifest.update(clothes.GARMENT_MANIFEST)
manifest.update(salon.MANIFEST)
manifest = dict(sorted(manifest.items()))
with open(os.path.join(lib.ART, 'sprites.json'), 'w') as f:
    f.write('{\n' + ',\n'.join('  %s: %s' % (json.dumps(k), json.dumps(v)) for k, v in manifest.items()) + '\n}\n')

# the family keeps its own block at the end of the manifest
dolls.pictures()
dolls.write_manifest()
