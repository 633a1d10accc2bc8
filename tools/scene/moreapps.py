"""The more-apps page: its objects in the play scene, the title button's components, the bundled seed
document (assets/promo/more_apps.json) with its pictures (drawn by assets/art/_make/promo.py), and the
scripts that open the page. build_scenes.py calls these with itself as `b`.

The page is a canvas like the grown-ups page (they never show together) under the parental gate. Its
scroll content is the main banner on top, then the list of apps (one entry per app, cloned from an
inactive template, kEntryHeight apart), then the footer, which MoreAppsIOS places under the list.
"""
import json
import os

import grownups
import lang_keys  # noqa: E402  (tools/scene/lang_keys.py)

PAGE_ORDER = 40            # above the menu (0), the house GUI (10) and the rate prompt (30), under the gate (50)
INK = '#5b4636'
PAPER = '#fffaf1'
CONTENT_W = 900.0          # fits a 4:3 screen's canvas (933 wide)
VIEW_TOP, VIEW_BOTTOM = 130.0, 40.0
BANNER_H = 300.0           # the main banner row; the list starts under it
ENTRY_W, ENTRY_H = CONTENT_W, 140.0   # MoreAppsIOS::kEntryHeight (150) apart
FOOTER_H = 80.0
ICON = 110.0
SEED_VERSION = 0           # a stored set of this version or newer replaces the seed

ROOT = 'MoreApps'
PANEL = ROOT + '/UI/Panel'
CONTENT = PANEL + '/Scroll View/Content'
TEMPLATE = PANEL + '/Templates/Entry'
SEED_DOCUMENT = 'promo/more_apps'

# The made-up games of the seed: (name, art stem, description, video id or '').
APPS = [('Bubble Bakery', 'bakery', 'Bake layered cakes, top them with cherries and serve the whole street.', 'kivoBakery01'),
        ('Star Garden', 'garden', 'Plant seeds, water them and watch a garden of giant flowers grow.', ''),
        ('Paper Harbour', 'harbour', 'Fold paper boats, paint their sails and race them across the bay.', '')]
STORE_BASE = 'https://kivo.example.com/games/'     # placeholder store pages of the deployment


def slug(name):
    return name.lower().replace(' ', '-')


def seed_document():
    main, stem, text, video = APPS[0]
    return {
        'ImageUrl': '', 'MainBannerImageUrl': STORE_BASE + 'pictures/%s_main.png' % stem,
        'MainBannerIconUrl': STORE_BASE + 'pictures/%s_icon.png' % stem, 'MainBannerClickUrl': STORE_BASE + slug(main),
        'MainBannerAppName': main, 'MainBannerAppDescription': text, 'MainBannerVideoUrl': video,
        'ButtonText': 'Get it', 'IconBinary': '', 'FeaturedText': '', 'NewsLetterText': '', 'RateText': '', 'RateUrl': '',
        'AppList': [{'Name': n, 'Description': d, 'IconUrl': STORE_BASE + 'pictures/%s_icon.png' % s,
                     'ClickUrl': STORE_BASE + slug(n), 'VideoUrl': v, 'ButtonText': 'Get it'} for n, s, d, v in APPS],
    }


def seed_pictures():
    main, stem, _, _ = APPS[0]
    pics = [{'m_Name': 'Main', 'm_Sprite': 'promo/%s_main' % stem}, {'m_Name': 'MainIcon', 'm_Sprite': 'promo/%s_icon' % stem}]
    return pics + [{'m_Name': n, 'm_Sprite': 'promo/%s_icon' % s} for n, s, _, _ in APPS]


def para(b, size, align=3, color=INK, bold=False):
    return grownups.paragraph(b, size, align, color, bold)


def localized(b, name, rect_, key, size, color=INK, align=4):
    return b.ui(name, rect_, [para(b, size, align, color, True), b.comp('LocalizedText', m_TextKey=key)])


def store_button(b, name, rect_):
    return b.ui(name, rect_, [b.image('promo/store'), b.comp('Button'), b.scale_tween(0.1)], [
        b.ui('Text', b.stretch(), [para(b, 28, 4, PAPER, True)]),
    ])


def video_button(b, name, rect_):
    return b.ui(name, rect_, [b.image('promo/video'), b.comp('Button'), b.scale_tween(0.1)])


def main_banner(b):
    pic_w = 520.0
    pic_h = pic_w * 360 / 1000
    right = CONTENT_W - pic_w - 30       # the text column beside the picture
    col_x = pic_w + 30
    return b.ui('MainBanner', b.rect((0, 1), (0, 0), (CONTENT_W, BANNER_H), (0, 1)), [], [
        b.ui('Image', b.rect((0, 1), (0, -20), (pic_w, pic_h), (0, 1)), [b.image(None)]),
        b.ui('Icon', b.rect((0, 1), (col_x, -20), (ICON, ICON), (0, 1)), [b.image(None), b.comp('Button')]),
        b.ui('Name', b.rect((0, 1), (col_x + ICON + 14, -20), (right - ICON - 14, ICON), (0, 1)), [para(b, 32, 3, INK, True)]),
        b.ui('Description', b.rect((0, 1), (col_x, -ICON - 28), (right, 84), (0, 1)), [para(b, 22, 0)]),
        # under the description, beside the bottom of the picture
        store_button(b, 'Button', b.rect((0, 1), (col_x, -ICON - 122), (200, 70), (0, 1))),
        video_button(b, 'Video', b.rect((0, 1), (col_x + 220, -ICON - 120), (74, 74), (0, 1))),
    ])


def entry(b):
    fields = {'m_AppName': TEMPLATE + '/Name#Text', 'm_Description': TEMPLATE + '/Description#Text',
              'm_Icon': TEMPLATE + '/Icon#UIImage', 'm_Open': TEMPLATE + '/Open#Button',
              'm_WatchVideo': TEMPLATE + '/Video#Button'}
    text_x = 20 + ICON + 20
    text_w = ENTRY_W - text_x - 330
    return b.ui('Entry', b.rect((0.5, 1), (0, 0), (ENTRY_W, ENTRY_H), (0.5, 1)), [
        b.image('promo/entry'), b.comp('MoreAppsButton', **fields),
    ], [
        b.ui('Icon', b.rect((0, 0.5), (20 + ICON / 2, 0), (ICON, ICON)), [b.image(None), b.comp('Button')]),
        b.ui('Name', b.rect((0, 1), (text_x, -14), (text_w, 44), (0, 1)), [para(b, 28, 3, INK, True)]),
        b.ui('Description', b.rect((0, 1), (text_x, -60), (text_w, 70), (0, 1)), [para(b, 20, 0)]),
        store_button(b, 'Open', b.rect((1, 0.5), (-210, 0), (200, 70))),
        video_button(b, 'Video', b.rect((1, 0.5), (-60, 0), (74, 74))),
    ], active=False)


def page(b):
    content = b.ui('Content', b.rect((0, 1), (0, 0), (0, BANNER_H + FOOTER_H), (0.5, 1), anchor_max=(1, 1)), [], [
        main_banner(b),
        b.ui('Apps', b.rect((0.5, 1), (0, -BANNER_H), (CONTENT_W, 0), (0.5, 1))),
        localized(b, 'Footer', b.rect((0.5, 1), (0, -BANNER_H), (CONTENT_W, FOOTER_H), (0.5, 1)), 'MoreAppsFooter', 22),
    ])
    view = b.scroll_view(content, CONTENT, CONTENT_W, VIEW_TOP, VIEW_BOTTOM)
    panel = b.ui('Panel', b.stretch(), [
        b.comp('TweenAnchoredPosition', enabled=False, duration=0.45, method=2),
    ], [
        b.ui('Background', b.stretch(), [b.image('promo/page')]),
        localized(b, 'Title', b.rect((0.5, 1), (0, -62), (900, 80)), 'MoreAppsTitle', 46),
        b.ui('Back', b.rect((0, 1), (96, -84), (96, 96)), [b.image('promo/back'), b.comp('Button'), b.scale_tween(0.1)]),
        view,
        b.ui('Preloader', b.rect(size=(400, 200)), [], [
            b.ui('Dots', b.rect((0.5, 0.5), (0, 30), (240, 80)), [b.image('promo/preloader', raycast=False)]),
            localized(b, 'Text', b.rect((0.5, 0.5), (0, -50), (400, 60)), 'MoreAppsLoading', 28),
        ]),
        b.ui('Templates', b.rect(size=(0, 0)), [], [entry(b)], active=False),
    ], active=False)
    banner = CONTENT + '/MainBanner'
    return b.obj(ROOT, [
        b.comp('MoreAppsIOS', m_Info=INFO, m_Preloader=PANEL + '/Preloader',
               m_MainBannerImage=banner + '/Image#UIImage', m_MainBannerIcon=banner + '/Icon#UIImage',
               m_MainBannerName=banner + '/Name#Text', m_MainBannerDescription=banner + '/Description#Text',
               m_MainBannerButton=banner + '/Button#Button', m_MainBannerVideoButton=banner + '/Video#Button',
               m_BannerReference=TEMPLATE, m_BannerParent=CONTENT + '/Apps#RectTransform',
               m_Footer=CONTENT + '/Footer#RectTransform', m_ScrollContent=CONTENT + '#RectTransform',
               m_SeedDocument=SEED_DOCUMENT, m_SeedVersion=SEED_VERSION, m_SeedPictures=seed_pictures()),
    ], [
        # draws nothing itself (the page is an overlay canvas); on only while the page shows
        b.obj('Camera', [b.comp('Camera', enabled=False, m_ClearFlags=1, m_CullingMask=0, m_Depth=5)],
              position=(0, 0, b.CAMERA_Z)),
        b.obj('UI', [b.comp('Canvas', m_SortingOrder=PAGE_ORDER)], [panel]),
    ])


INFO = {'AppName': 'Kivo House', 'OS': 'Desktop'}


def icon_components(b):
    """The title's more-apps button: a button, and the icon owner that shows the stored icon on it."""
    return [b.comp('Button'), b.comp('MoreAppsIcon', m_Info=INFO, m_Button='Menu/GUI/MoreApps#Button',
                                     m_Sprite='Menu/GUI/MoreApps#UIImage', m_MoreAppsWindow=ROOT + '#MoreAppsIOS')]


# ---------------------------------------------------------------- the seed and the words

LANG = {
    'en': {'MoreAppsTitle': 'More games', 'MoreAppsLoading': 'On its way...',
           'MoreAppsFooter': 'All our games are made for children: no chat, no data collected.'},
    'de': {'MoreAppsTitle': 'Mehr Spiele', 'MoreAppsLoading': 'Kommt gleich...',
           'MoreAppsFooter': 'Alle unsere Spiele sind für Kinder gemacht: kein Chat, keine Daten.'},
    'fr': {'MoreAppsTitle': 'Plus de jeux', 'MoreAppsLoading': 'Ça arrive...',
           'MoreAppsFooter': 'Tous nos jeux sont faits pour les enfants : pas de chat, aucune donnée collectée.'},
    'it': {'MoreAppsTitle': 'Altri giochi', 'MoreAppsLoading': 'Sta arrivando...',
           'MoreAppsFooter': 'Tutti i nostri giochi sono fatti per i bambini: niente chat, nessun dato raccolto.'},
    'es': {'MoreAppsTitle': 'Más juegos', 'MoreAppsLoading': 'Ya llega...',
           'MoreAppsFooter': 'Todos nuestros juegos están hechos para niños: sin chat, sin recoger datos.'},
    'pt': {'MoreAppsTitle': 'Mais jogos', 'MoreAppsLoading': 'Está a chegar...',
           'MoreAppsFooter': 'Todos os nossos jogos são feitos para crianças: sem chat, sem recolha de dados.'},
    'ru': {'MoreAppsTitle': 'Другие игры', 'MoreAppsLoading': 'Загружается...',
           'MoreAppsFooter': 'Все наши игры сделаны для детей: без чата и без сбора данных.'},
}


def write_seed(root):
    path = os.path.join(root, 'assets', SEED_DOCUMENT + '.json')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        json.dump(seed_document(), f, ensure_ascii=False, indent=1)
        f.write('\n')
    print('wrote', 'assets/' + SEED_DOCUMENT + '.json')
    lang_keys.add_language_keys(root, LANG)


# ---------------------------------------------------------------- scripts

def open_page(b):
    steps = [{'wait': 0.5}, {'log': 'title: more games'}, {'tap': {'ui': 'Menu/GUI/MoreApps'}}]
    steps += grownups.through_gate(b)
    return steps + [b.until(ROOT, 'components.MoreAppsIOS.m_IsOpened', True, 1),
                    b.expect(ROOT + '/Camera', 'components.Camera.enabled', True),
                    b.until(PANEL, 'position.x', 0, 2, tolerance=0.5),
                    b.until(PANEL + '/Preloader', 'active', False, 2)]


def scenario_page(b):
    """The more-apps page from the title, through the gate, with the bundled seed: the main banner and
    one entry per made-up game, a video button only where the game has a video; a store button asks the
    gate again, and the back key slides the page out."""
    entry = CONTENT + '/Apps/'
    steps = open_page(b)
    steps += [b.expect(ROOT, 'components.MoreAppsIOS.m_AppsLoaded', True),
              b.expect(ROOT, 'components.MoreAppsIOS.m_UseLocal', True),
              b.expect(CONTENT + '/MainBanner/Name', 'components.Text.m_Text', APPS[0][0]),
              b.expect(CONTENT + '/MainBanner/Video', 'active', True)]
    for name, _, _, video in APPS:
        steps += [b.expect(entry + name, 'active', True),
                  b.expect(entry + name + '/Name', 'components.Text.m_Text', name),
                  b.expect(entry + name + '/Video', 'active', bool(video))]
    steps += [{'log': 'more games: a store button'}, {'tap': {'ui': entry + APPS[0][0] + '/Open'}},
              b.until('ParentalGate', 'components.KidLock.m_Opened', True, 2), {'wait': 0.5},
              {'key': 'Escape'}, b.until('ParentalGate', 'components.KidLock.m_Opened', False, 2),
              b.expect(ROOT, 'components.MoreAppsIOS.m_IsOpened', True),
              {'log': 'more games: the back key'}, {'key': 'Escape'},
              b.until(ROOT, 'components.MoreAppsIOS.m_IsOpened', False, 1),
              b.until(PANEL, 'active', False, 2),
              b.expect(ROOT + '/Camera', 'components.Camera.enabled', False)]
    return steps


def screenshot_steps(b, path):
    """From the title: the open page with the seed."""
    steps = open_page(b)
    return steps + [{'wait': 0.6}, {'screenshot': path}, {'key': 'Escape'}, b.until(PANEL, 'active', False, 2)]
